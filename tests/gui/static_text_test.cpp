// The label on the software device: where the box anchors and text flags
// put its lines, wrapping and the cut at the area's bottom, the back fill,
// a language switch, and level commands.

#include <gtest/gtest.h>

#include <memory>

#include "core/chanel_data.h"
#include "core/mem_buffer.h"
#include "gui/gui_static_text.h"
#include "text_controls_support.h"

namespace guitest {
namespace {

class StaticText : public TextControlTest {
protected:
    // A label at (100, 100) with its area from there, in the mono font.
    CGUIStaticText3* NewLabel(const char16_t* id, CGRect area)
    {
        auto* label = new CGUIStaticText3();
        m_made.emplace_back(label);
        label->SetID(id);
        label->m_vPos = {100, 100, 0};
        label->SetTextArea(area);
        label->m_strFontName.Assign(kMonoFontFile);
        return label;
    }
    std::vector<ControlTree> m_made;
};

// A text of three glyphs inks 28 pixels (three 8-pixel blocks 10 apart), 16 high.
TEST_F(StaticText, TheBoxAnchorsPlaceTheBlockAndTheTextFlagsEachLine)
{
    struct Case {
        const char* what;
        CGRect area;
        uint32_t box;
        uint32_t text;
        InkBox ink;
        bool columnsOnly = false;
    } cases[] = {
        {"top left", {0, 0, 200, 100, 0}, 0, 0, {100, 100, 127, 115}},
        {"lines centred on the block", {0, 0, 200, 100, 0}, 0, kFontHCenter, {185, 100, 212, 115}},
        {"lines ending at the block's right", {0, 0, 200, 100, 0}, 0, kFontRight, {270, 100, 297, 115}},
        {"block centred vertically", {0, 0, 200, 100, 0}, kTextBlockVCenter, 0, {100, 140, 127, 155}},
        {"block at the bottom", {0, 0, 200, 100, 0}, kTextBlockBottom, 0, {100, 180, 127, 195}},
        {"lines by their vertical centre", {0, 0, 200, 100, 0}, 0, kFontVCenter, {100, 100, 127, 115}},
        {"lines by their bottom", {0, 0, 200, 100, 0}, kTextBlockBottom, kFontBottom, {100, 170, 127, 185}},
        // The block is as wide as the wrap width: only an area narrower than
        // 8 lets the horizontal anchors move it (the wrapper then gives each
        // glyph, wider than the width, a line of its own: only the columns count).
        {"narrow area, block at its right", {0, 0, 4, 100, 0}, kTextBlockRight, 0, {96, 0, 103, 0}, true},
        {"narrow area, block centred", {0, 0, 4, 100, 0}, kTextBlockHCenter, 0, {98, 0, 105, 0}, true},
    };
    LoadStrings(u"strings.loc", {{u"abc", u"ABC"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGUIStaticText3* label = NewLabel(u"l", c.area);
        label->m_strTextID.Assign(u"abc");
        label->m_dwTextBoxAlignParams = c.box;
        label->m_dwFontTextParams = c.text;
        CRecordingHandler* h = OpenWith({label});
        ASSERT_NE(h, nullptr);
        DrawFrame();
        InkBox ink = Ink(0, 0, 400, 300);
        if (c.columnsOnly)
            ink.top = ink.bottom = 0;
        EXPECT_EQ(ink, c.ink);
        EXPECT_TRUE(h->Close());
    }
}

TEST_F(StaticText, WordsWrapToTheAreaAndLinesPastItsBottomAreCut)
{
    LoadStrings(u"strings.loc", {{u"long", u"ABCD EFGH IJKL"}});
    // 60 wide: one four-letter word a line; 50 high: the third line would end
    // 10 below the bottom, so two are drawn.
    CGUIStaticText3* label = NewLabel(u"l", {0, 0, 60, 50, 0});
    label->m_strTextID.Assign(u"long");
    ASSERT_NE(OpenWith({label}), nullptr);
    auto* read = Find<CGUIStaticText3>(u"l");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLayout().GetLineCount(), 3);
    EXPECT_EQ(U16(read->GetLayout().GetLine(1)), u"EFGH");
    EXPECT_EQ(read->GetTextHeight(), 60);
    DrawFrame();
    EXPECT_EQ(Ink(0, 0, 400, 300), (InkBox{100, 100, 137, 135}));
}

TEST_F(StaticText, TheBackFillRunsFromTheAreasLeftEdgeToTheWidestLinePlusMargins)
{
    LoadStrings(u"strings.loc", {{u"abc", u"ABC"}});
    CGUIStaticText3* label = NewLabel(u"l", {0, 0, 200, 100, 0});
    label->m_strTextID.Assign(u"abc");
    label->m_dwFontTextParams = kFontHCenter;  // the lines move, the fill does not
    label->m_blDrawBack = true;
    label->m_dwBackColor = 0xFFFF0000u;
    label->m_nBackMarginH = 4;
    label->m_nBackMarginV = 3;
    ASSERT_NE(OpenWith({label}), nullptr);
    DrawFrame();
    // The widest line is 30 (three advances): 100 - 4 to 100 + 30 + 4.
    EXPECT_EQ(Ink(0, 0, 400, 300, 0xFF0000u), (InkBox{96, 97, 133, 202}));
    EXPECT_EQ(Ink(150, 0, 400, 300, 0xFFFFFFu), (InkBox{185, 100, 212, 115}));
}

TEST_F(StaticText, ALanguageSwitchShowsTheKeysNewTextAndKeepsRunTimeTextOnlyWithoutAKey)
{
    LoadStrings(u"strings.loc", {{u"greet", u"Hello"}});
    CGUIStaticText3* keyed = NewLabel(u"keyed", {0, 0, 200, 20, 0});
    keyed->m_strTextID.Assign(u"greet");
    CGUIStaticText3* free = NewLabel(u"free", {0, 30, 200, 50, 0});
    ASSERT_NE(OpenWith({keyed, free}), nullptr);
    auto* k = Find<CGUIStaticText3>(u"keyed");
    auto* f = Find<CGUIStaticText3>(u"free");
    ASSERT_TRUE(k && f);
    EXPECT_EQ(U16(k->GetText()), u"Hello");
    EXPECT_TRUE(k->SetText(u"Typed"));
    EXPECT_TRUE(f->SetText(u"Typed"));
    // A key set at run time shows its translation.
    EXPECT_TRUE(f->SetText(u"greet"));
    EXPECT_EQ(U16(f->GetText()), u"Hello");
    EXPECT_TRUE(f->SetText(u"Typed"));

    LoadStrings(u"strings2.loc", {{u"greet", u"Bonjour"}});
    EXPECT_EQ(U16(k->GetText()), u"Bonjour");
    EXPECT_EQ(U16(k->GetLayout().GetLine(0)), u"Bonjour");
    EXPECT_EQ(U16(f->GetText()), u"Typed");
    EXPECT_EQ(U16(f->GetLayout().GetLine(0)), u"Typed");
}

TEST_F(StaticText, OnlyACommandStringFromTheLevelSetsTheText)
{
    CGUIStaticText3* label = NewLabel(u"l", {0, 0, 200, 20, 0});
    ASSERT_NE(OpenWith({label}), nullptr);
    auto* l = Find<CGUIStaticText3>(u"l");
    ASSERT_NE(l, nullptr);
    auto command = CRefPtr<CGCmdStringChanelData>::Adopt(new CGCmdStringChanelData());
    command->m_strCmd.Assign(u"Door open");
    command->m_strCmd2.Assign(u"ignored");
    EXPECT_TRUE(l->OnLevelCommand(command.Get()));
    EXPECT_EQ(U16(l->GetText()), u"Door open");
    auto button = CRefPtr<CGGUIButtonChanelData>::Adopt(new CGGUIButtonChanelData());
    button->m_strChanelID.Assign(u"Other");
    EXPECT_FALSE(l->OnLevelCommand(button.Get()));
    EXPECT_FALSE(l->OnLevelCommand(nullptr));
    EXPECT_EQ(U16(l->GetText()), u"Door open");
}

TEST_F(StaticText, WithoutAFontNothingIsLaidOutAndTheNextLanguageSwitchTriesAgain)
{
    LoadStrings(u"strings.loc", {{u"greet", u"Hello"}});
    CGUIStaticText3* label = NewLabel(u"l", {0, 0, 200, 20, 0});
    label->m_strFontName.Assign(u"missing.tf3");
    label->m_strTextID.Assign(u"greet");
    ASSERT_NE(OpenWith({label}), nullptr);
    auto* l = Find<CGUIStaticText3>(u"l");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->PeekFont(), nullptr);
    EXPECT_FALSE(l->SetText(u"greet"));
    EXPECT_EQ(l->GetLayout().GetLineCount(), 0);
    // The name now resolves through the string table to the font file.
    LoadStrings(u"strings2.loc", {{u"greet", u"Hi"}, {u"missing.tf3", kMonoFontFile}});
    EXPECT_NE(l->PeekFont(), nullptr);
    EXPECT_EQ(U16(l->GetLayout().GetLine(0)), u"Hi");
}

TEST_F(StaticText, ACopyDrawsTheSameTextWithTheSharedFont)
{
    LoadStrings(u"strings.loc", {{u"greet", u"Hello"}});
    CGUIStaticText3* label = NewLabel(u"l", {0, 0, 200, 20, 0});
    label->m_strTextID.Assign(u"greet");
    ASSERT_NE(OpenWith({label}), nullptr);
    auto* l = Find<CGUIStaticText3>(u"l");
    ASSERT_NE(l, nullptr);
    ControlTree copy(l->CloneControl());
    ASSERT_TRUE(copy);
    auto* c = dynamic_cast<CGUIStaticText3*>(copy.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(U16(c->GetID().c_str()), u"l_clone");
    EXPECT_EQ(c->PeekFont(), l->PeekFont());
    EXPECT_EQ(U16(c->GetText()), u"Hello");
    EXPECT_EQ(U16(c->GetLayout().GetLine(0)), u"Hello");
    CGRect rc;
    EXPECT_TRUE(c->GetRect(rc));
    EXPECT_EQ(rc, (CGRect{100, 100, 300, 120, 0}));
}

// The type-10 block: the control block, int32 version 1 and the shown text.
TEST_F(StaticText, TheSavedBlockHoldsTheShownTextAndAppliesItThroughTheTable)
{
    LoadStrings(u"strings.loc", {{u"greet", u"Hello"}});
    CGUIStaticText3* label = NewLabel(u"l", {0, 0, 200, 20, 0});
    label->m_nGUICtrlFlags = kGUICtrl_Visible | kGUICtrl_SaveDataBlock;
    ASSERT_NE(OpenWith({label}), nullptr);
    auto* l = Find<CGUIStaticText3>(u"l");
    ASSERT_NE(l, nullptr);
    l->SetText(u"Saved words");
    std::unique_ptr<CGUIControlDataBlock> block(l->CreateDataBlock());
    ASSERT_NE(block, nullptr);
    CGMemBuffer buf;
    buf.Reserve(64);
    ASSERT_TRUE(RunRecord(buf, CGRecord::Mode::Write, [&](CGRecord& r) { return block->Write(r); }));
    const std::string bytes(reinterpret_cast<const char*>(buf.GetData()), buf.GetSize());
    EXPECT_EQ(bytes, I32(10) + I32(1) + I32(kGUICtrl_Visible | kGUICtrl_SaveDataBlock) + Str(u"l") + I32(1) +
                         Str(u"Saved words"));

    // Read back through the block table, with another version word, and applied.
    std::string other = bytes;
    other.replace(4 + 4 + 4 + 4 + 2, 4, I32(5));
    CGMemBuffer in;
    in.Reserve(static_cast<uint32_t>(other.size()));
    in.Append(other.data(), static_cast<uint32_t>(other.size()));
    CGRecord r(in, CGRecord::Mode::Read);
    std::unique_ptr<CGUIControlDataBlock> read(CGUIControlDataBlock::ReadBlock(r));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.BytesLeft(), 0);
    ASSERT_EQ(read->GetType(), nGUIDB_StaticText);
    EXPECT_EQ(U16(static_cast<CGUIStaticTextDataBlock*>(read.get())->m_strText.c_str()), u"Saved words");
    l->SetText(u"Changed");
    l->m_nGUICtrlFlags = 0;
    EXPECT_TRUE(l->ApplyDataBlock(read.get()));
    EXPECT_EQ(U16(l->GetText()), u"Saved words");
    EXPECT_EQ(l->m_nGUICtrlFlags, kGUICtrl_Visible | kGUICtrl_SaveDataBlock);

    // A saved key shows its translation; blocks of another type are refused.
    static_cast<CGUIStaticTextDataBlock*>(read.get())->m_strText.Assign(u"greet");
    EXPECT_TRUE(l->ApplyDataBlock(read.get()));
    EXPECT_EQ(U16(l->GetText()), u"Hello");
    CGUIControlDataBlock plain;
    EXPECT_FALSE(l->FillDataBlock(&plain));
    EXPECT_FALSE(l->ApplyDataBlock(&plain));
    EXPECT_FALSE(l->ApplyDataBlock(nullptr));
    EXPECT_EQ(U16(l->GetText()), u"Hello");
}

} // namespace
} // namespace guitest
