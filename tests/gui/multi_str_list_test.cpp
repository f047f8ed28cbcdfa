// The multi-line list: paragraphs wrapped once when added, drawn down the
// area until it is full, numbers left of the area, and its capacity; both
// string lists filled with the editor's test string.

#include <gtest/gtest.h>

#include "gui/gui_multi_str_list.h"
#include "gui/gui_str_list.h"
#include "text_controls_support.h"

namespace guitest {
namespace {

class MultiStrList : public TextControlTest {
protected:
    // A list at (100, 100) with the area from there, opened in the window.
    CGUIMultiStrList3* OpenList(CGRect area, uint32_t flags, int32_t margin)
    {
        auto* list = new CGUIMultiStrList3();
        ControlTree made(list);
        list->SetID(u"guide");
        list->m_vPos = {100, 100, 0};
        list->m_rcListArea = area;
        list->m_strFontName.Assign(kMonoFontFile);
        list->m_nFlags = flags;
        list->m_nStringMarginV = margin;
        list->m_dwFontTextParams = 0;
        m_handler = OpenWith({list});
        return Find<CGUIMultiStrList3>(u"guide");
    }
    CRecordingHandler* m_handler = nullptr;
};

TEST_F(MultiStrList, ParagraphsOfTwoTwoAndThreeLinesInAnAreaOfFiveLinesDrawTheFirstTwo)
{
    // Four-letter words, one a line at a width of 60; an area 100 high.
    CGUIMultiStrList3* list = OpenList({0, 0, 60, 100, 0}, 0, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddString(u"ABCD EFGH") && list->AddString(u"IJKL MNOP") &&
                list->AddString(u"QRST UVWX YZAB"));
    ASSERT_EQ(list->GetParagraph(2)->GetLineCount(), 3);
    DrawFrame();
    // After the second, y is 180 and 180 + 20 is not below 200: the third is not drawn.
    EXPECT_EQ(Ink(0, 0, 400, 300), (InkBox{100, 100, 137, 175}));
}

TEST_F(MultiStrList, NumbersEndAtTheAreasLeftEdgeAndAnEmptyParagraphAddsOnlyItsMargin)
{
    CGUIMultiStrList3* list = OpenList({0, 0, 200, 100, 0}, kMultiStrList_ShowNumbers, 5);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddString(u"") && list->AddString(u"AB"));
    DrawFrame();
    // "1. " and "2. " are 30 wide: 70 to 97; the second paragraph starts at 100 + 0 + 5.
    EXPECT_EQ(Ink(0, 0, 99, 300), (InkBox{70, 100, 97, 120}));
    EXPECT_EQ(Ink(100, 0, 400, 300), (InkBox{100, 105, 117, 120}));
}

TEST_F(MultiStrList, ANarrowAreaWrapsAtSixteenAndTheCapacityHolds)
{
    CGUIMultiStrList3* list = OpenList({0, 0, 10, 100, 0}, 0, 0);
    ASSERT_NE(list, nullptr);
    list->m_nMaxStrCount = 2;
    ASSERT_TRUE(list->AddString(u"A B"));
    EXPECT_EQ(list->GetParagraph(0)->GetWrapWidth(), 16.0f);
    EXPECT_EQ(list->GetParagraph(0)->GetLineCount(), 2);
    EXPECT_FALSE(list->AddString(nullptr));
    EXPECT_TRUE(list->AddString(u"C"));
    EXPECT_FALSE(list->AddString(u"D"));
    // Later area changes do not wrap again.
    list->m_rcListArea.right = 200;
    EXPECT_EQ(list->GetParagraph(0)->GetLineCount(), 2);
    list->RemoveAllStrings();
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(MultiStrList, ParagraphsAddedWithoutAFontStayEmpty)
{
    auto* list = new CGUIMultiStrList3();
    ControlTree made(list);
    EXPECT_TRUE(list->AddString(u"ABC"));
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetParagraph(0)->GetLineCount(), 0);
    EXPECT_FALSE(list->Draw(m_r));
}

// The editor's test string fills either list to its capacity, again each
// time the string or the capacity changes; the old entries go first.
TEST(StrListTestFill, BothListsFillWithTheTestStringUpToTheirCapacity)
{
    auto check = [](auto* list, const char* kind) {
        SCOPED_TRACE(kind);
        ControlTree held(list);
        list->m_nMaxStrCount = 3;
        ASSERT_TRUE(list->AddString(u"old"));
        CEditParamValue v;
        v.SetString(u"ab");
        ASSERT_TRUE(list->SetParamValue(u"m_strTestString", v));
        EXPECT_EQ(list->GetCount(), 3);
        v.SetInt(5);
        ASSERT_TRUE(list->SetParamValue(u"m_nMaxStrCount", v));
        EXPECT_EQ(list->GetCount(), 5);
        v.SetInt(0);
        ASSERT_TRUE(list->SetParamValue(u"m_nMaxStrCount", v));
        EXPECT_EQ(list->GetCount(), 0);
    };
    check(new CGUIStrList3(), "single-line");
    check(new CGUIMultiStrList3(), "multi-line");
}

} // namespace
} // namespace guitest
