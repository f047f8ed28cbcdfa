// The records of the label, the string list, the multi-line list and the
// edit field: hand-written bytes for the writer, the same bytes back through
// the reader, older versions, and every cut-short record failing cleanly.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/gui_edit_string.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_static_text.h"
#include "gui/gui_str_list.h"
#include "text_controls_support.h"

namespace guitest {
namespace {

// Five 32-bit floats in the order left, top, right, bottom, z: the byte form every record here
// uses for a rectangle with its depth.
std::string Area(float l, float t, float r, float b, float z) { return F32(l) + F32(t) + F32(r) + F32(b) + F32(z); }

// ---------------------------------------------------------------- label

ControlTree Label()
{
    // Each field gets its own value, so a field written in the wrong place or read into the wrong
    // member shows up in the byte comparison.
    auto* label = new CGUIStaticText3();
    label->SetID(u"title");
    label->m_vPos = {10, 20, 0};
    label->SetTextArea({-50, -10, 50, 10, 0.5f});
    label->m_strFontName.Assign(u"mono.tf3");
    label->m_strTextID.Assign(u"greet");
    label->m_dwFontColor = 0xFF112233u;
    label->m_dwFontShadowColor = 0xFF445566u;
    label->m_dwFontTextParams = 0x402;
    label->m_dwBackColor = 0x80AABBCCu;
    label->m_blDrawBack = true;
    label->m_nBackMarginH = 6;
    label->m_nBackMarginV = 7;
    // The box anchors differ from the text flags (0x402) on purpose, so the version-1 test can
    // tell which of the two the reader copied.
    label->m_dwTextBoxAlignParams = 0x8;
    return ControlTree(label);
}

// The field order of the label record after the common part: version word, text area, font name,
// text id, font and shadow colours, text flags, back colour, the draw-back byte, then the
// horizontal and vertical back margins.
std::string LabelBytes(int32_t version)
{
    std::string s = CommonRecord(u"title", kGUICtrl_Visible, {10, 20, 0}, GUICLSID_StaticText) + I32(version) +
                    Area(-50, -10, 50, 10, 0.5f) + Str(u"mono.tf3") + Str(u"greet") + I32(0xFF112233u) +
                    I32(0xFF445566u) + I32(0x402) + I32(0x80AABBCCu) + Byte(1) + I32(6) + I32(7);
    // Only version 2 and later end with the box anchors; a version-1 record stops after the
    // vertical margin.
    return version >= 2 ? s + I32(0x8) : s;
}

TEST(TextRecords, TheLabelWritesItsFieldsAndReadsThemBack)
{
    ClassLoan loan;
    ControlTree label = Label();
    std::string bytes;
    // RoundTrip also expects the reader to consume every written byte.
    ControlTree back = RoundTrip(*label.Get(), &bytes);
    // The writer always emits the newest version, 2.
    EXPECT_EQ(bytes, LabelBytes(2));
    ASSERT_TRUE(back);
    auto* read = dynamic_cast<CGUIStaticText3*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTextArea(), (CGRect{-50, -10, 50, 10, 0.5f}));
    EXPECT_EQ(read->m_dwTextBoxAlignParams, 0x8u);
    // The reader rebuilds the layout from the area it read: wrap width 100 is 50 - (-50).
    EXPECT_EQ(read->GetLayout().GetWrapWidth(), 100.0f);
    // Writing the read copy again must give the same bytes, so no field is lost or changed on the
    // way through.
    EXPECT_EQ(Written(*read), bytes);
}

TEST(TextRecords, AVersionOneLabelTakesItsTextFlagsForTheBoxAnchors)
{
    ClassLoan loan;
    ControlTree back = ReadControl(LabelBytes(1));
    ASSERT_TRUE(back);
    auto* read = dynamic_cast<CGUIStaticText3*>(back.Get());
    ASSERT_NE(read, nullptr);
    // With no anchors in a version-1 record, the reader takes the text flags 0x402 as the anchors.
    EXPECT_EQ(read->m_dwTextBoxAlignParams, 0x402u);
    // Written again, it is a version-2 record with those anchors.
    EXPECT_EQ(Written(*read), LabelBytes(2).substr(0, LabelBytes(1).size()) + I32(0x402));
}

// ---------------------------------------------------------------- string list

ControlTree StrList()
{
    auto* list = new CGUIStrList3();
    list->SetID(u"langs");
    list->m_strFontName.Assign(u"mono.tf3");
    list->m_rcListArea = {0, 0, 200, 120, 0.25f};
    list->m_dwFontColor = 0xFF010203u;
    list->m_dwFontShadowColor = 0xFF040506u;
    list->m_dwFontTextParams = 0x41;
    list->SetCurSel(-1);  // raised to 0 on an empty list
    list->m_nMaxStrCount = 7;
    list->m_nBorderLinesCount = 2;
    list->m_dwSelBorderColors_0 = 0xFF0000AAu;
    list->m_dwSelBorderColors_1 = 0xFF0000BBu;
    list->m_dwSelBorderColors_2 = 0xFF0000CCu;
    list->m_dwSelStringColor = 0xFFDDDD00u;
    list->m_dwSelStringShadowColor = 0xFF000011u;
    // These two flags reach the record as the word 0xA, as StrListBytes shows for version 2 and
    // later.
    list->m_nFlags = kStrList_HCenter | kStrList_OnClickCmd;
    list->m_dwMouseOverStringColor = 0xFF00EE00u;
    list->m_nStringMarginV = 3;
    return ControlTree(list);
}

// Unlike the label, the list writes its font name before its area; after the colours and text
// flags come the current selection (0 here), the maximum string count, the border line count and
// the three border colours.
std::string StrListBytes(int32_t version)
{
    // The list's common flags include kGUICtrl_WantUI; the label's hold only kGUICtrl_Visible.
    std::string s = CommonRecord(u"langs", kGUICtrl_Visible | kGUICtrl_WantUI, {}, GUICLSID_StrList) + I32(version) +
                    Str(u"mono.tf3") + Area(0, 0, 200, 120, 0.25f) + I32(0xFF010203u) + I32(0xFF040506u) +
                    I32(0x41) + I32(0) + I32(7) + I32(2) + I32(0xFF0000AAu) + I32(0xFF0000BBu) + I32(0xFF0000CCu);
    // Version 2 adds the selected string's colour, its shadow colour and the flags.
    if (version >= 2)
        s += I32(0xFFDDDD00u) + I32(0xFF000011u) + I32(0xA);
    // Version 3 adds the mouse-over colour and the vertical string margin.
    if (version >= 3)
        s += I32(0xFF00EE00u) + I32(3);
    return s;
}

TEST(TextRecords, TheStringListWritesItsFieldsAndReadsEveryVersion)
{
    ClassLoan loan;
    ControlTree list = StrList();
    std::string bytes;
    ControlTree back = RoundTrip(*list.Get(), &bytes);
    EXPECT_EQ(bytes, StrListBytes(3));
    ASSERT_TRUE(back);
    EXPECT_EQ(Written(*back.Get()), bytes);

    // Older records end earlier and leave the later fields at their defaults.
    struct Case {
        int32_t version;
        uint32_t flags;
        uint32_t hoverColor;
        int32_t margin;
    } cases[] = {{1, kStrList_ShowNumbers, 0xFFFFFFFFu, 0}, {2, 0xA, 0xFFFFFFFFu, 0}, {3, 0xA, 0xFF00EE00u, 3}};
    for (const Case& c : cases) {
        ControlTree old = ReadControl(StrListBytes(c.version));
        ASSERT_TRUE(old) << c.version;
        auto* read = dynamic_cast<CGUIStrList3*>(old.Get());
        ASSERT_NE(read, nullptr);
        // The border line count is in every version, so it always reads back as 2.
        EXPECT_EQ(read->m_nBorderLinesCount, 2) << c.version;
        EXPECT_EQ(read->m_nFlags, c.flags) << c.version;
        EXPECT_EQ(read->m_dwMouseOverStringColor, c.hoverColor) << c.version;
        EXPECT_EQ(read->m_nStringMarginV, c.margin) << c.version;
    }
}

// ---------------------------------------------------------------- multi-line list and edit field

TEST(TextRecords, TheMultiLineListAndTheEditFieldWriteTheirFields)
{
    ClassLoan loan;
    auto* multi = new CGUIMultiStrList3();
    ControlTree multiTree(multi);
    multi->SetID(u"guide");
    multi->m_strFontName.Assign(u"mono.tf3");
    multi->m_rcListArea = {-10, -20, 30, 40, 0};
    multi->m_dwFontColor = 0xFF102030u;
    multi->m_dwFontShadowColor = 0xFF405060u;
    multi->m_dwFontTextParams = 0x800;
    multi->m_nMaxStrCount = 9;
    multi->m_nFlags = 0;
    multi->m_nStringMarginV = -4;
    // The expected bytes hold no test string, so the writer must leave it out.
    multi->m_strTestString.Assign(u"not stored");
    // The multi-line list writes version 1, font name, area, two colours, text flags, maximum
    // count, flags and the vertical margin; it has no selection, border or mouse-over fields.
    const std::string multiBytes = CommonRecord(u"guide", kGUICtrl_Visible, {}, GUICLSID_MultiStrList) + I32(1) +
                                   Str(u"mono.tf3") + Area(-10, -20, 30, 40, 0) + I32(0xFF102030u) +
                                   I32(0xFF405060u) + I32(0x800) + I32(9) + I32(0) + I32(-4);

    auto* edit = new CGUIEditString3();
    ControlTree editTree(edit);
    edit->SetID(u"name");
    edit->m_rcTextArea = {0, 0, 160, 20, 0.5f};
    edit->m_strFontName.Assign(u"mono.tf3");
    edit->m_dwFontColor = 0xFFABCDEFu;
    edit->m_dwFontShadowColor = 0xFF123456u;
    edit->m_dwFontTextParams = 0x2;
    edit->m_nMaxChars = 12;
    // The edit's text is set but, as the expected bytes show, never written.
    edit->SetText(u"not stored");
    // The edit field writes its area before its font name and ends with the maximum character
    // count.
    const std::string editBytes = CommonRecord(u"name", kGUICtrl_Visible | kGUICtrl_WantUI, {}, GUICLSID_EditString) +
                                  I32(1) + Area(0, 0, 160, 20, 0.5f) + Str(u"mono.tf3") + I32(0xFFABCDEFu) +
                                  I32(0xFF123456u) + I32(0x2) + I32(12);

    std::string bytes;
    ControlTree back = RoundTrip(*multi, &bytes);
    EXPECT_EQ(bytes, multiBytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(Written(*back.Get()), multiBytes);
    back = RoundTrip(*edit, &bytes);
    EXPECT_EQ(bytes, editBytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(Written(*back.Get()), editBytes);
    // The field's version word is read and not used.
    std::string other = editBytes;
    // CommonRecord is called here only for its length, which the test takes to be the same
    // whatever flags are passed; the four bytes after it are the version word, overwritten with 7.
    other.replace(CommonRecord(u"name", 5, {}, GUICLSID_EditString).size(), 4, I32(7));
    // The reader still succeeds with version 7, since it does not act on the word.
    EXPECT_TRUE(ReadControl(other));
}

// Every prefix of a record, from the empty one up to one byte short, must make the read fail and
// return an empty tree.
TEST(TextRecords, EveryCutShortRecordFailsWithoutALeak)
{
    ClassLoan loan;
    const std::string records[] = {LabelBytes(2), LabelBytes(1), StrListBytes(3)};
    for (const std::string& record : records) {
        for (size_t n = 0; n < record.size(); ++n) {
            ControlTree c = ReadControl(record.substr(0, n));
            EXPECT_FALSE(c) << n << " of " << record.size();
        }
    }
    // Strings whose counts run past the record's end fail too.
    std::string huge = LabelBytes(2);
    // Offset of the font name's count: the common part, the 4-byte version word and the 20-byte
    // area (five floats).
    const size_t fontAt = CommonRecord(u"title", 1, {}, GUICLSID_StaticText).size() + 4 + 20;
    // A count of 0x7FFFFFFF characters goes far past the end of the record, and the reader must
    // reject it.
    huge.replace(fontAt, 4, I32(0x7FFFFFFF));
    EXPECT_FALSE(ReadControl(huge));
}

} // namespace
} // namespace guitest
