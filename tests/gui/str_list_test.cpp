// The string list: keys, clicks and the command they post, the selection
// operations, drawing colours and placement, and rows of no height.

#include <gtest/gtest.h>

#include "gui/gui_str_list.h"
#include "text_controls_support.h"

namespace guitest {
namespace {

// Opens a string list in a window on the software device and drives it with keys, with mouse
// events through the manager, and with direct calls. Each test then checks the selection, the
// hover row, the commands posted to the recording handler, or the boxes that each colour inks. The
// ink boxes come from the mono font, whose glyphs ink 8 pixels and advance 10. kUp and kDown are
// the key codes handed to OnKeyDown.
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kDown = 0x28;

class StrList : public TextControlTest {
protected:
    // A list at (100, 100) with its area from there, in the mono font, opened
    // in the window and filled; the opened list.
    CGUIStrList3* OpenList(std::initializer_list<const char16_t*> entries,
                           const std::function<void(CGUIStrList3&)>& setUp = {})
    {
        // setUp runs on the list before OpenWith, so the fields it sets are the ones the window's
        // list starts with.
        auto* list = new CGUIStrList3();
        ControlTree made(list);
        list->SetID(u"list");
        list->m_vPos = {100, 100, 0};
        list->m_rcListArea = {0, 0, 200, 200, 0};
        list->m_strFontName.Assign(kMonoFontFile);
        if (setUp)
            setUp(*list);
        m_handler = OpenWith({list});
        // Entries go to the list found in the window by its ID, because that is the one the
        // manager drives.
        auto* opened = Find<CGUIStrList3>(u"list");
        for (const char16_t* e : entries) {
            // If the lookup fails, no entries are added and null comes back, so the caller's
            // ASSERT_NE fails.
            if (opened) {
                EXPECT_TRUE(opened->AddString(e));
            }
        }
        return opened;
    }
    // Copies only command messages and never clears the handler, so counts add up over a whole
    // test.
    std::vector<CGUIMsg3> Commands() const
    {
        std::vector<CGUIMsg3> out;
        for (const CGUIMsg3& m : m_handler->m_messages)
            if (m.m_nMsgID == c_nGUIMsg3_Command) {
                out.emplace_back();
                m.CopyTo(out.back());
            }
        return out;
    }
    CRecordingHandler* m_handler = nullptr;
};

TEST_F(StrList, UpAndDownStayWithinTheEntriesAndAnEmptyListGoesToMinusOneAndBack)
{
    CGUIStrList3* list = OpenList({});
    ASSERT_NE(list, nullptr);
    // With no entries, Down leaves the selection at -1 and Up brings it back to 0.
    EXPECT_TRUE(list->OnKeyDown(kDown, 1, 0));
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_TRUE(list->OnKeyDown(kUp, 1, 0));
    EXPECT_EQ(list->GetCurSel(), 0);
    // A key other than Up or Down is not handled, and the call reports false.
    EXPECT_FALSE(list->OnKeyDown(13, 1, 0));

    ASSERT_TRUE(list->AddString(u"A") && list->AddString(u"B") && list->AddString(u"C"));
    const struct {
        uint32_t key;
        int32_t selection;
    } steps[] = {{kDown, 1}, {kDown, 2}, {kDown, 2}, {kUp, 1}, {kUp, 0}, {kUp, 0}};
    for (const auto& s : steps) {
        EXPECT_TRUE(list->OnKeyDown(s.key, 1, 0));
        EXPECT_EQ(list->GetCurSel(), s.selection);
    }
}

TEST_F(StrList, AClickSelectsTheRowAndPostsItsTextAndIndexButNotBelowTheLastRow)
{
    CGUIStrList3* list = OpenList({u"English", u"Deutsch", u"Francais"},
                                  [](CGUIStrList3& l) { l.m_nFlags |= kStrList_OnClickCmd; });
    ASSERT_NE(list, nullptr);
    // Rows are 20 + 2 x 3 + 2 = 28 high from y 100.
    EXPECT_EQ(list->GetRowHeight(), 28);
    // Rows start at y 100 and are 28 high, so y 170 lies in row (170 - 100) / 28 = 2; the command
    // carries the index in its flags.
    m_manager->OnLButtonDown(150, 170, 0);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->GetHover(), 2);
    EXPECT_EQ(U16(list->GetCurSelString()), u"Francais");
    std::vector<CGUIMsg3> posted = Commands();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(U16(posted[0].m_strCtrlID.c_str()), u"list");
    EXPECT_EQ(posted[0].m_nSysCmdID, 1);  // "UserCommand"
    EXPECT_EQ(U16(posted[0].m_strUserCmdID.c_str()), u"Francais");
    EXPECT_EQ(posted[0].m_nFlags, 2);

    // Inside the area, below the third row: nothing changes, nothing is posted.
    m_manager->OnLButtonDown(150, 190, 0);
    m_manager->OnLButtonDown(150, 299, 0);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(Commands().size(), 1u);

    // Without the option a click selects and posts nothing.
    list->m_nFlags &= ~kStrList_OnClickCmd;
    // y 101 is row 0, so the click still selects it.
    m_manager->OnLButtonDown(150, 101, 0);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(StrList, RowsOfNoHeightHaveNoRowUnderAnyPoint)
{
    // Each margin makes the row height zero or less; INT32_MIN is the extreme case.
    for (int32_t margin : {-28, -40, INT32_MIN}) {
        SCOPED_TRACE(margin);
        CGUIStrList3* list = OpenList({u"A", u"B"}, [&](CGUIStrList3& l) { l.m_nStringMarginV = margin; });
        ASSERT_NE(list, nullptr);
        list->SetCurSel(1);
        EXPECT_LE(list->GetRowHeight(), 0);
        EXPECT_EQ(list->RowAtPoint(150, 110), -1);
        m_manager->OnMouseMove(150, 110, 0);
        m_manager->OnLButtonDown(150, 110, 0);
        // No row can be found under the point, so the earlier selection of 1 stays and the hover
        // is cleared.
        EXPECT_EQ(list->GetCurSel(), 1);
        EXPECT_EQ(list->GetHover(), -1);
        DrawFrame();
        EXPECT_TRUE(m_handler->Close());
    }
}

TEST_F(StrList, SelectionOperations)
{
    CGUIStrList3* list = OpenList({u"A", u"B"}, [](CGUIStrList3& l) { l.m_nMaxStrCount = 3; });
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->CanAddString());
    EXPECT_FALSE(list->AddString(nullptr));
    EXPECT_TRUE(list->AddString(u"C"));
    EXPECT_FALSE(list->AddString(u"D"));
    EXPECT_EQ(list->GetCount(), 3);

    const struct {
        int32_t asked, selection;
    } clamps[] = {{1, 1}, {7, 2}, {-5, 0}};
    for (const auto& c : clamps) {
        list->SetCurSel(c.asked);
        EXPECT_EQ(list->GetCurSel(), c.selection);
        EXPECT_EQ(list->GetHover(), c.selection);
    }
    EXPECT_TRUE(list->SelectString(u"B"));
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_FALSE(list->SelectString(u"Z"));
    EXPECT_FALSE(list->SelectString(nullptr));
    list->ResetCurSel();
    EXPECT_EQ(list->GetCurSelString(), nullptr);

    list->RemoveAllStrings();
    // Emptying the list resets the selection to 0 and the hover to -1; SetCurSel then clamps any
    // index to 0.
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(list->GetHover(), -1);
    EXPECT_EQ(list->GetCurSelString(), nullptr);
    EXPECT_FALSE(list->SelectString(u"A"));
    list->SetCurSel(4);
    EXPECT_EQ(list->GetCurSel(), 0);

    // An entry made from an empty text has no text and compares equal to any.
    ASSERT_TRUE(list->AddString(u"A") && list->AddString(u"") && list->AddString(u"B"));
    EXPECT_TRUE(list->SelectString(u"B"));
    // The empty entry at index 1 matches first, so the search never reaches "B" at index 2.
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->GetString(1), nullptr);
}

TEST_F(StrList, TheSelectedColourWinsOverTheMouseOverColour)
{
    CGUIStrList3* list = OpenList({u"AB", u"CD", u"EF"}, [](CGUIStrList3& l) {
        l.m_nFlags = 0;
        l.m_nBorderLinesCount = 0;  // no outline; rows 22 high, text 1 below each row's top
        l.m_dwFontColor = 0xFFFFFFFFu;
        l.m_dwSelStringColor = 0xFFFF0000u;
        l.m_dwMouseOverStringColor = 0xFF00FF00u;
    });
    ASSERT_NE(list, nullptr);
    list->SetCurSel(1);
    // Rows are 22 high from y 100, so y 125 falls in row 1 and its text starts at y 123.
    m_manager->OnMouseMove(150, 125, 0);  // over the selected row
    EXPECT_EQ(list->GetHover(), 1);
    DrawFrame();
    EXPECT_EQ(Ink(0, 0, 400, 300, 0xFF0000u), (InkBox{104, 123, 121, 138}));
    EXPECT_TRUE(Ink(0, 0, 400, 300, 0x00FF00u).Empty());
    m_manager->OnMouseMove(150, 150, 0);  // over the third row
    EXPECT_EQ(list->GetHover(), 2);
    DrawFrame();
    EXPECT_EQ(Ink(0, 0, 400, 300, 0xFF0000u), (InkBox{104, 123, 121, 138}));
    // The third row starts at y 144, with its text at 145; row 0 stays in the plain font colour.
    EXPECT_EQ(Ink(0, 0, 400, 300, 0x00FF00u), (InkBox{104, 145, 121, 160}));
    EXPECT_EQ(Ink(0, 0, 400, 300, 0xFFFFFFu), (InkBox{104, 101, 121, 116}));
    m_manager->OnMouseMove(600, 600, 0);
    EXPECT_EQ(list->GetHover(), -1);
}

TEST_F(StrList, NumbersStandBeforeTheEntryAndCentringShiftsBothByHalfTheNumber)
{
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t borders;
        InkBox ink;
    } cases[] = {
        {"plain, after the border room", 0, 2, {112, 103, 129, 118}},
        {"numbered", kStrList_ShowNumbers, 2, {112, 103, 159, 118}},
        // Centre 200: "AB" is 20 wide, "1. " 30: 200 - 10 - 15.
        {"centred and numbered", kStrList_ShowNumbers | kStrList_HCenter, 0, {175, 101, 222, 116}},
        {"centred", kStrList_HCenter, 0, {190, 101, 207, 116}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGUIStrList3* list = OpenList({u"AB"}, [&](CGUIStrList3& l) {
            l.m_nFlags = c.flags;
            l.m_nBorderLinesCount = c.borders;
            // Blue selection borders are left out of the white ink box, so only text is measured.
            l.m_dwSelBorderColors_0 = l.m_dwSelBorderColors_1 = 0xFF0000FFu;
        });
        ASSERT_NE(list, nullptr);
        DrawFrame();
        EXPECT_EQ(Ink(0, 0, 400, 300, 0xFFFFFFu), c.ink);
        EXPECT_TRUE(m_handler->Close());
    }
}

} // namespace
} // namespace guitest
