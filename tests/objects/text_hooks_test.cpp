// The hooks through which the level reaches the text classes, against the
// real objects, and their refusals for other classes.

#include <gtest/gtest.h>

#include <string>

#include "level/text_object_hooks.h"
#include "objects/balloon.h"
#include "objects/counter.h"
#include "objects/text_string.h"
#include "render/renderer_fixture.h"
#include "text_fixture.h"

using namespace QX20;
using namespace texttest;

namespace {

// These tests reach the objects through the wrapper functions, on objects the factory places in
// the text world.
class TextHooks : public TextWorld {};

TEST_F(TextHooks, DialogSetupLaysOutMakesModalAndShows)
{
    // The table holds different text for "dlg". The layout shows pszText, so the given text is
    // laid out, while the id is still kept in m_strLocID.
    SetText(u"dlg", u"ignored by the text");
    auto* b = Add<CGBalonMsgLevelObject>(LOTID_BalonMsg);
    b->m_strFontName.Assign(u"mono");
    b->m_fDelayComplete = 1.0f;
    CGBalloonDialogSetup setup;
    setup.pszTextID = u"dlg";
    setup.pszText = u"Shown text";
    setup.x = 300.0f;
    setup.y = 200.0f;
    setup.pszOnCloseVarName = u"closed";
    ASSERT_TRUE(SetupBalloonDialog(b, setup));
    EXPECT_EQ(Text(b->m_strLocID.c_str()), u"dlg");
    ASSERT_EQ(b->GetLayout().GetLineCount(), 1);
    EXPECT_EQ(Text(b->GetLayout().GetLine(0)), u"Shown text");
    EXPECT_EQ(b->m_vPos, (CGVector3{300.0f, 200.0f, 0.0f}));
    EXPECT_EQ(Text(b->m_strOnCloseVarName.c_str()), u"closed");
    EXPECT_TRUE(b->m_blModalDialog);
    // Setup leaves the balloon both modal and visible.
    EXPECT_TRUE(b->m_nFlags & kFlagVisible);
    // Shown again: the countdown runs.
    EXPECT_EQ(b->m_fDelayTimer, 1.0f);

    // In the second setup the position comes from the template, so x = 10 is ignored and the
    // position stays at 300. The null close variable clears the stored name.
    setup.pszOnCloseVarName = nullptr;
    b->m_blModalDialogPosByTemplate = true;
    EXPECT_TRUE(IsBalloonPosByTemplate(b));
    setup.x = 10.0f;
    ASSERT_TRUE(SetupBalloonDialog(b, setup));
    EXPECT_EQ(b->m_vPos.x, 300.0f);
    EXPECT_FALSE(b->m_strOnCloseVarName.HasText());
}

TEST_F(TextHooks, CounterAndTextLineValues)
{
    auto* counter = Add<CGCounterLevelObject>(LOTID_Counter);
    // Because m_blInvisibleWhenZero is set, setting 0 through the wrapper clears the visible flag.
    // The value 3 is also written out as the counter's text.
    counter->m_blInvisibleWhenZero = true;
    EXPECT_TRUE(SetCounterObjectValue(counter, 3));
    EXPECT_EQ(GetCounterObjectValue(counter), 3);
    EXPECT_EQ(Text(counter->m_strText.c_str()), u"3");
    EXPECT_TRUE(SetCounterObjectValue(counter, 0));
    EXPECT_EQ(counter->m_nFlags & kFlagVisible, 0u);

    auto* line = Add<CGTextStringLevelObject>(LOTID_TextString);
    EXPECT_TRUE(SetTextLineCounter(line, 5));
    EXPECT_EQ(GetTextLineCounter(line), 5);
    EXPECT_EQ(line->m_nCounter, 5);

    // Other classes are refused.
    EXPECT_FALSE(SetCounterObjectValue(line, 1));
    // A refused getter answers 0 rather than failing.
    EXPECT_EQ(GetCounterObjectValue(line), 0);
    EXPECT_FALSE(SetTextLineCounter(counter, 1));
    EXPECT_FALSE(RenameTextLine(counter, u"x"));
    EXPECT_FALSE(SetupBalloonDialog(line, CGBalloonDialogSetup{}));
    // A null object is refused like any other class.
    EXPECT_FALSE(SetupBalloonDialog(nullptr, CGBalloonDialogSetup{}));
}

TEST_F(TextHooks, RenameRebuildsTheLine)
{
    // The new name is the table id, so the line shows the table's text, "Found it", rather than
    // the id.
    SetText(u"found", u"Found it");
    auto* line = Add<CGTextStringLevelObject>(LOTID_TextString);
    line->m_strFontName.Assign(u"mono");
    ASSERT_TRUE(RenameTextLine(line, u"found"));
    EXPECT_EQ(Text(line->GetName()), u"found");
    EXPECT_EQ(Text(line->GetLayout().GetLine(0)), u"Found it");
}

TEST_F(TextHooks, HiddenObjectTestLineUsesTheSystemFont)
{
    // It is made outside any frame. The settings checked below come from CreateHOTestLine itself,
    // and the name is the text given.
    auto made = CRefPtr<CGLevelObject>::Adopt(CreateHOTestLine(u"key = Key"));
    auto* line = dynamic_cast<CGTextStringLevelObject*>(made.Get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_fTextWidth, 800.0f);
    EXPECT_EQ(line->m_dwFontColor, 0xFFFFFFFFu);
    EXPECT_EQ(line->m_dwGreyFontColor, 0xFF404040u);
    EXPECT_EQ(line->m_dwFontTextParams, 1091u);
    EXPECT_EQ(Text(line->m_strFontName.c_str()), u"Font_system");
    EXPECT_EQ(Text(line->GetName()), u"key = Key");
    // Once it has a frame, renaming lays it out with the system font.
    m_world->m_host->m_strFontName = u"Font_system";
    // The host hands out a font only for the name held in m_strFontName, so that name is switched
    // to "Font_system" first. Otherwise PeekFont would stay null.
    Scene()->AddChild(line);
    ASSERT_TRUE(RenameTextLine(line, u"key = Key"));
    EXPECT_NE(line->PeekFont(), nullptr);
    EXPECT_EQ(line->GetLayout().GetLineCount(), 1);
}

TEST(TextHooksUninstalled, WrappersAnswerNothingWithoutHooks)
{
    // SetTextObjectHooks returns the hooks it replaces. With empty hooks, each wrapper called here
    // answers false or null and the counter keeps 0. The saved hooks are put back so later tests
    // still have them.
    const CGTextObjectHooks saved = SetTextObjectHooks(CGTextObjectHooks{});
    auto counter = CRefPtr<CGCounterLevelObject>::Adopt(new CGCounterLevelObject());
    EXPECT_FALSE(SetCounterObjectValue(counter.Get(), 2));
    EXPECT_EQ(counter->GetValue(), 0);
    EXPECT_EQ(CreateHOTestLine(u"x"), nullptr);
    SetTextObjectHooks(saved);
}

} // namespace
