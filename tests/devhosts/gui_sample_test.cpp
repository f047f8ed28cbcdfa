// The sample window of --gui driven through the platform's message queue as
// a player drives it: posted clicks move the key focus, posted characters
// type a name into the edit field, Backspace and Enter arrive as key presses
// (translated as the main loop translates them), and the list of places is
// picked by a click and by the arrow keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/ref_counter.h"
#include "devhosts/gui_sample_handler.h"
#include "gui/gui_edit_string.h"
#include "gui/gui_manager.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_str_list.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

#include "support/gui_window.h"

namespace {

using namespace QX20;
using namespace qxplat;
using guiwindowtest::kSampleWindow;

std::u16string Text(const char16_t* s) { return s ? s : u""; }

// The places the log says were chosen, in order: the text of each line the
// handler writes for a command of the places list.
std::vector<std::u16string> g_toldPlaces;
void KeepToldPlace(const char16_t*, const char16_t* line)
{
    const std::u16string text = line ? line : u"";
    const std::u16string from = u"control <strlist_places>, user command <";
    const size_t at = text.find(from);
    if (at == std::u16string::npos)
        return;
    const size_t start = at + from.size();
    g_toldPlaces.push_back(text.substr(start, text.find(u'>', start) - start));
}

// The sample window on the --gui entry's own handler; every posted message is
// pumped and followed by a frame, as a player's input arrives between frames.
class GUISample : public guiwindowtest::GUIWindowOn<CGUISampleHandler> {
protected:
    void SetUp() override
    {
        GUIWindowOn::SetUp();
        if (HasFatalFailure())
            return;
        Open();
        Frame();
    }

    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        ASSERT_TRUE(PostMessage(m_hwnd, message, wParam, lParam));
        Frame();
    }
    void Click(int x, int y)
    {
        Post(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Post(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // A key press with its repeat count in the low word of lParam.
    void Key(UINT vk, int repeat = 1) { Post(WM_KEYDOWN, vk, repeat); }
    void Type(const std::u16string& units, int repeat = 1)
    {
        for (char16_t u : units)
            Post(WM_CHAR, u, repeat);
    }
    // Counted: a control of the sample window by its id, or null.
    template <class T>
    CRefPtr<T> Control(const char16_t* id)
    {
        CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(Manager()->FindControl(kSampleWindow, id));
        return CRefPtr<T>::Share(dynamic_cast<T*>(c.Get()));
    }
};

TEST_F(GUISample, AClickedNameFieldTakesTypedUnitsBackspaceAndEnter)
{
    CRefPtr<CGUIEditString3> field = Control<CGUIEditString3>(u"edit_name");
    CRefPtr<CGUIStrList3> places = Control<CGUIStrList3>(u"strlist_places");
    ASSERT_TRUE(field && places);
    // The list holds the key focus first: typing does not reach the field.
    Click(200, 425);
    Type(u"Bo");
    EXPECT_EQ(Text(field->GetText()), u"");
    EXPECT_FALSE(field->HasFocus());

    Click(250, 341);
    EXPECT_TRUE(field->HasFocus());
    Type(u"Ren\u00e9e");
    Type(u"x", 3);
    EXPECT_EQ(Text(field->GetText()), u"Ren\u00e9exxx");
    // Backspace comes as a key press; its translated character is not typed.
    Key(VK_BACK, 3);
    EXPECT_EQ(Text(field->GetText()), u"Ren\u00e9e");
    EXPECT_EQ(m_handler.GetReturnCount(), 0);
    Key(VK_RETURN);
    EXPECT_EQ(m_handler.GetReturnCount(), 1);
    EXPECT_EQ(Text(m_handler.GetLastEnteredText()), u"Ren\u00e9e");
    EXPECT_EQ(Text(field->GetText()), u"Ren\u00e9e");
}

TEST_F(GUISample, APlaceIsPickedByAClickAndByTheArrowKeys)
{
    CRefPtr<CGUIStrList3> places = Control<CGUIStrList3>(u"strlist_places");
    CRefPtr<CGUIMultiStrList3> notes = Control<CGUIMultiStrList3>(u"multistrlist_notes");
    ASSERT_TRUE(places && notes);
    // The handler filled both lists from the string table.
    ASSERT_EQ(places->GetCount(), 4);
    EXPECT_EQ(Text(places->GetString(2)), u"Caf\u00e9 du Port");
    EXPECT_EQ(notes->GetCount(), 3);
    // Every choice goes to the log alike, the keys' as the click's, once
    // each; a key that moves nothing tells nothing.
    g_toldPlaces.clear();
    SetLogLineObserver(KeepToldPlace);
    // Rows are 28 high from y 410: the second row.
    Click(200, 452);
    EXPECT_EQ(places->GetCurSel(), 1);
    EXPECT_EQ(Text(places->GetCurSelString()), u"Lighthouse");
    const struct {
        UINT key;
        int32_t selection;
    } steps[] = {{VK_DOWN, 2}, {VK_DOWN, 3}, {VK_DOWN, 3}, {VK_UP, 2}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(places->GetCurSel(), s.selection);
    }
    Frame();
    SetLogLineObserver(nullptr);
    EXPECT_EQ(Text(places->GetCurSelString()), u"Caf\u00e9 du Port");
    const std::vector<std::u16string> told = {u"Lighthouse", u"Caf\u00e9 du Port", u"T\u00fcr am H\u00fcgel",
                                              u"Caf\u00e9 du Port"};
    EXPECT_EQ(g_toldPlaces, told);
}

} // namespace
