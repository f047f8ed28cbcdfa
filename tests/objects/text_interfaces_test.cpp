// The interfaces through which the level reaches the text classes, against
// the real objects, and the wrappers' refusals for other classes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "level/level_object_factory.h"
#include "level/object_interfaces.h"
#include "objects/balloon.h"
#include "objects/counter.h"
#include "objects/edit_string.h"
#include "objects/number.h"
#include "objects/scene_objects.h"
#include "objects/text_string.h"
#include "render/renderer_fixture.h"
#include "text_fixture.h"

using namespace QX20;
using namespace texttest;

namespace {

// The same checks run through the object interfaces, plus the starting state of the one-line
// classes and every wrapper against every class.
class TextInterfaces : public TextWorld {};

TEST_F(TextInterfaces, DialogSetupLaysOutMakesModalAndShows)
{
    // "dlg" maps to other text in the table. The layout shows pszText, so the given text wins and
    // only the id is stored.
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
    EXPECT_TRUE(b->m_nFlags & kFlagVisible);
    // Shown again: the countdown runs.
    EXPECT_EQ(b->m_fDelayTimer, 1.0f);

    // With m_blModalDialogPosByTemplate set, the second setup keeps x at 300 despite x = 10. The
    // null close variable empties the stored name.
    setup.pszOnCloseVarName = nullptr;
    b->m_blModalDialogPosByTemplate = true;
    EXPECT_TRUE(IsBalloonPosByTemplate(b));
    setup.x = 10.0f;
    ASSERT_TRUE(SetupBalloonDialog(b, setup));
    EXPECT_EQ(b->m_vPos.x, 300.0f);
    EXPECT_FALSE(b->m_strOnCloseVarName.HasText());
}

TEST_F(TextInterfaces, CounterAndTextLineValues)
{
    auto* counter = Add<CGCounterLevelObject>(LOTID_Counter);
    // Zero hides the counter only because m_blInvisibleWhenZero is set; the value also becomes the
    // counter's text, "3".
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
    // A getter called on the wrong class answers 0.
    EXPECT_EQ(GetCounterObjectValue(line), 0);
    EXPECT_FALSE(SetTextLineCounter(counter, 1));
    EXPECT_FALSE(RenameTextLine(counter, u"x"));
    EXPECT_FALSE(SetupBalloonDialog(line, CGBalloonDialogSetup{}));
    EXPECT_FALSE(SetupBalloonDialog(nullptr, CGBalloonDialogSetup{}));
}

TEST_F(TextInterfaces, RenameRebuildsTheLine)
{
    // Renaming to a table id lays out the table's text, not the id.
    SetText(u"found", u"Found it");
    auto* line = Add<CGTextStringLevelObject>(LOTID_TextString);
    line->m_strFontName.Assign(u"mono");
    ASSERT_TRUE(RenameTextLine(line, u"found"));
    EXPECT_EQ(Text(line->GetName()), u"found");
    EXPECT_EQ(Text(line->GetLayout().GetLine(0)), u"Found it");
}

TEST_F(TextInterfaces, HiddenObjectTestLineUsesTheSystemFont)
{
    // CreateHOTestLine returns a line not yet in any frame, with a fixed width, colours, params
    // and the "Font_system" font name.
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
    // The host returns a font only for the name it holds. That is why the name switches to
    // "Font_system" before the line joins the scene and is renamed.
    Scene()->AddChild(line);
    ASSERT_TRUE(RenameTextLine(line, u"key = Key"));
    EXPECT_NE(line->PeekFont(), nullptr);
    EXPECT_EQ(line->GetLayout().GetLineCount(), 1);
}

// The two one-line text classes start with their own type and default name,
// shown and enabled, and may set the solved bits.
TEST_F(TextInterfaces, NumberAndEditStringStartWithTheirOwnTypeAndName)
{
    // The type-id factory makes each kind. The type id must also be stored in m_nCLSID, and
    // SetName must replace the default name.
    const struct {
        int32_t type;
        std::u16string name;
    } kinds[] = {{LOTID_Number, u"number_"}, {LOTID_EditString, u"edit_string_"}};
    for (const auto& k : kinds) {
        auto o = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(k.type));
        ASSERT_TRUE(o) << k.type;
        EXPECT_EQ(o->m_nCLSID, k.type);
        EXPECT_EQ(Text(o->GetName()), k.name);
        EXPECT_EQ(o->m_nFlags & (kFlagVisible | kFlagEnable), kFlagVisible | kFlagEnable) << k.type;
        EXPECT_EQ(o->m_nAvailableFlags & kSolvedStateBits, kSolvedStateBits) << k.type;
        o->SetName(u"renamed");
        EXPECT_EQ(Text(o->GetName()), u"renamed");
    }
}

// Each wrapper acts on its own class only: for null, the base class and every
// other text class it answers false or 0 and changes nothing.
TEST_F(TextInterfaces, EveryWrapperServesOnlyItsOwnClass)
{
    SetText(u"dlg", u"Dialog");
    // The starting state lets each wrapper's call answer true on its own class. The balloon takes
    // its position from its template, the counter holds 3 and the line's counter holds 4, the
    // values the getters compare with.
    auto* balloon = Add<CGBalonMsgLevelObject>(LOTID_BalonMsg);
    balloon->m_blModalDialogPosByTemplate = true;
    auto* counter = Add<CGCounterLevelObject>(LOTID_Counter);
    counter->SetValue(3);
    auto* line = Add<CGTextStringLevelObject>(LOTID_TextString);
    line->m_nCounter = 4;
    auto* number = Add<CGNumberLevelObject>(LOTID_Number);
    auto base = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());

    CGBalloonDialogSetup setup;
    setup.pszTextID = u"dlg";
    setup.pszText = u"Dialog";
    // accepts is the one type id on which call must return true.
    struct Wrapper {
        const char* name;
        int32_t accepts;
        std::function<bool(CGLevelObject*)> call;  // whether it answered anything
    };
    const Wrapper wrappers[] = {
        {"SetupBalloonDialog", LOTID_BalonMsg, [&](CGLevelObject* o) { return SetupBalloonDialog(o, setup); }},
        {"IsBalloonPosByTemplate", LOTID_BalonMsg, [](CGLevelObject* o) { return IsBalloonPosByTemplate(o); }},
        {"GetCounterObjectValue", LOTID_Counter, [](CGLevelObject* o) { return GetCounterObjectValue(o) == 3; }},
        {"SetCounterObjectValue", LOTID_Counter, [](CGLevelObject* o) { return SetCounterObjectValue(o, 3); }},
        {"GetTextLineCounter", LOTID_TextString, [](CGLevelObject* o) { return GetTextLineCounter(o) == 4; }},
        {"SetTextLineCounter", LOTID_TextString, [](CGLevelObject* o) { return SetTextLineCounter(o, 4); }},
        {"RenameTextLine", LOTID_TextString, [](CGLevelObject* o) { return RenameTextLine(o, u"txtstr_"); }},
    };
    // Null, the base class and the number are served by no wrapper. The balloon, the counter and
    // the line are each served by some.
    for (CGLevelObject* object : {static_cast<CGLevelObject*>(nullptr), base.Get(), static_cast<CGLevelObject*>(number),
                                  static_cast<CGLevelObject*>(balloon), static_cast<CGLevelObject*>(counter),
                                  static_cast<CGLevelObject*>(line)}) {
        // Null gets -1, which matches no accepts value.
        const int32_t type = object ? object->GetTypeID() : -1;
        for (const Wrapper& w : wrappers)
            EXPECT_EQ(w.call(object), type == w.accepts) << w.name << " on type " << type;
    }
    EXPECT_EQ(counter->GetValue(), 3);
    EXPECT_EQ(line->m_nCounter, 4);
}

// The test line is made by the type-id factory: without a text line behind
// type 8 there is none, and an object of another class made there is let go.
TEST(TextInterfacesFactory, TheTestLineNeedsATextLineBehindTypeEight)
{
    // Its destructor registers the scene objects again, so the factory is restored on every return
    // from the test.
    struct Restore {
        ~Restore() { RegisterSceneObjects(); }
    } restore;
    // With no builder behind the text-string type, there is nothing to make a test line from.
    RegisterLevelObjectType(LOTID_TextString, nullptr);
    EXPECT_EQ(CreateHOTestLine(u"x"), nullptr);
    // This builder makes a counter for the text-string type. The object made is not a text line,
    // so the result is still null.
    RegisterLevelObjectType(LOTID_TextString, [] () -> CGLevelObject* { return new CGCounterLevelObject(); });
    EXPECT_EQ(CreateHOTestLine(u"x"), nullptr);
    // Once the scene objects are registered again, LOTID_TextString builds a text line and the
    // test line is one.
    RegisterSceneObjects();
    auto made = CRefPtr<CGLevelObject>::Adopt(CreateHOTestLine(u"x"));
    EXPECT_TRUE(dynamic_cast<CGTextStringLevelObject*>(made.Get()));
}

} // namespace
