// The edit field: typing with repeat counts up to the maximum, characters
// the font lacks, Backspace and Enter, surrogate pairs kept whole, the
// caret's place, and a field without a font.

#include <gtest/gtest.h>

#include <string>

#include "gui/gui_edit_string.h"
#include "text_controls_support.h"

namespace guitest {
namespace {

constexpr uint32_t kBackspace = 8;
constexpr uint32_t kEnter = 13;

const std::u16string kPair{kHighHalf, kLowHalf};

class EditString : public TextControlTest {
protected:
    // A field at (100, 100) with its area from there, in the mono font.
    CGUIEditString3* OpenField(int32_t maxChars, uint32_t textFlags = 0)
    {
        auto* field = new CGUIEditString3();
        ControlTree made(field);
        field->SetID(u"name");
        field->m_vPos = {100, 100, 0};
        field->m_rcTextArea = {0, 0, 200, 40, 0};
        field->m_strFontName.Assign(kMonoFontFile);
        field->m_nMaxChars = maxChars;
        field->m_dwFontTextParams = textFlags;
        m_handler = OpenWith({field});
        return Find<CGUIEditString3>(u"name");
    }
    int Returns() const
    {
        int n = 0;
        for (const CGUIMsg3& m : m_handler->m_messages)
            n += m.m_nMsgID == c_nGUIMsg3_KeyReturn;
        return n;
    }
    CRecordingHandler* m_handler = nullptr;
};

TEST_F(EditString, TypingRepeatsUpToTheMaximumAndStopsAtACharacterTheFontLacks)
{
    struct Case {
        const char* what;
        int32_t maxChars;
        const char16_t* before;
        uint32_t ch;
        int32_t repeat;
        std::u16string after;
    } cases[] = {
        {"three repeats", 8, u"ab", u'x', 3, u"abxxx"},
        {"repeats up to the maximum", 4, u"ab", u'x', 3, u"abxx"},
        {"a full field", 2, u"ab", u'x', 1, u"ab"},
        {"a Latin-1 letter of the font", 8, u"", 0xE9, 2, u"\u00e9\u00e9"},
        {"a character the font lacks", 8, u"ab", 0x4E2D, 3, u"ab"},
        {"a control character", 8, u"ab", u'\t', 1, u"ab"},
        {"a repeat of 0", 8, u"ab", u'x', 0, u"ab"},
        {"a negative maximum", -1, u"", u'x', 1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGUIEditString3* field = OpenField(c.maxChars);
        ASSERT_NE(field, nullptr);
        field->SetText(c.before);
        EXPECT_TRUE(field->OnChar(c.ch, c.repeat, 0));
        EXPECT_EQ(U16(field->GetText()), c.after);
        EXPECT_TRUE(m_handler->Close());
    }
}

TEST_F(EditString, BackspaceRemovesFromTheEndAndEnterPostsEveryTimeUnhandled)
{
    CGUIEditString3* field = OpenField(8);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->OnKeyDown(kEnter, 1, 0x1C));
    EXPECT_FALSE(field->OnKeyDown(kEnter, 1, 0));
    ASSERT_EQ(Returns(), 2);
    EXPECT_EQ(U16(m_handler->m_messages[0].m_strCtrlID.c_str()), u"name");
    EXPECT_EQ(m_handler->m_messages[0].m_nFlags, 0x1C);

    field->SetText(u"abcd");
    EXPECT_TRUE(field->OnKeyDown(kBackspace, 0, 0));
    EXPECT_EQ(U16(field->GetText()), u"abcd");
    EXPECT_TRUE(field->OnKeyDown(kBackspace, 3, 0));
    EXPECT_EQ(U16(field->GetText()), u"a");
    EXPECT_TRUE(field->OnKeyDown(kBackspace, 5, 0));
    EXPECT_EQ(U16(field->GetText()), u"");
    EXPECT_FALSE(field->OnKeyDown(0x41, 1, 0));
}

TEST_F(EditString, ASurrogatePairIsTypedCutAndRemovedWhole)
{
    CGUIEditString3* field = OpenField(3);
    ASSERT_NE(field, nullptr);
    // Shortening to 3 units would keep half the pair.
    field->SetText((u"ab" + kPair).c_str());
    EXPECT_EQ(U16(field->GetText()), u"ab");
    // Typed: no room for both halves, so neither goes in.
    field->OnChar(kHighHalf, 1, 0);
    field->OnChar(kLowHalf, 1, 0);
    EXPECT_EQ(U16(field->GetText()), u"ab");
    // With room, both halves; a low half alone is dropped.
    field->m_nMaxChars = 4;
    field->OnChar(kLowHalf, 1, 0);
    EXPECT_EQ(U16(field->GetText()), u"ab");
    field->OnChar(kHighHalf, 1, 0);
    field->OnChar(kLowHalf, 1, 0);
    EXPECT_EQ(U16(field->GetText()), u"ab" + kPair);
    EXPECT_TRUE(field->OnKeyDown(kBackspace, 1, 0));
    EXPECT_EQ(U16(field->GetText()), u"ab");
    // A high half whose low half never came does not stay behind.
    field->OnChar(kHighHalf, 1, 0);
    field->OnChar(u'c', 1, 0);
    EXPECT_EQ(U16(field->GetText()), u"abc");
    field->OnChar(kHighHalf, 1, 0);
    EXPECT_FALSE(field->OnKeyDown(kEnter, 1, 0));
    EXPECT_EQ(U16(field->GetText()), u"abc");
    // A negative maximum keeps nothing.
    field->m_nMaxChars = -2;
    field->SetText(u"xyz");
    EXPECT_EQ(U16(field->GetText()), u"");
}

TEST_F(EditString, TheCaretStandsAfterTheTextWhileTheFieldHasFocus)
{
    // "AB" is 20 wide; the caret line runs the line's height, 20, below the
    // glyphs' 16: rows 117 to 119 hold the caret alone.
    struct Case {
        const char* what;
        uint32_t flags;
        InkBox text;
        int caretX;
    } cases[] = {
        {"left: one right of the text's advance", 0, {100, 100, 117, 115}, 121},
        {"<right>: one right of the anchor", kFontRight, {280, 100, 297, 115}, 301},
        {"<hcenter>: half of 1 + the width right of the centre", kFontHCenter, {190, 100, 207, 115}, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGUIEditString3* field = OpenField(8, c.flags);
        ASSERT_NE(field, nullptr);
        field->SetText(u"AB");
        ASSERT_TRUE(field->HasFocus());
        DrawFrame();
        EXPECT_EQ(Ink(0, 100, 400, 116), (InkBox{c.text.left, 100, std::max(c.text.right, c.caretX), 116}));
        EXPECT_EQ(Ink(0, 117, 400, 119), (InkBox{c.caretX, 117, c.caretX, 119}));
        field->KillFocus();
        DrawFrame();
        EXPECT_TRUE(Ink(0, 117, 400, 119).Empty());
        EXPECT_EQ(Ink(0, 100, 400, 119), c.text);
        EXPECT_TRUE(m_handler->Close());
    }
}

TEST_F(EditString, WithoutAFontCharactersAreConsumedAndNothingIsDrawn)
{
    auto* field = new CGUIEditString3();
    ControlTree made(field);
    EXPECT_TRUE(field->OnChar(u'a', 3, 0));
    EXPECT_EQ(U16(field->GetText()), u"");
    EXPECT_FALSE(field->Draw(m_r));
    EXPECT_TRUE(field->CanTakeFocus());
    EXPECT_EQ(field->m_nGUICtrlFlags, kGUICtrl_Visible | kGUICtrl_WantUI);
}

} // namespace
} // namespace guitest
