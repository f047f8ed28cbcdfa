// The main menu's texts: the version label and the welcome line, which
// greets the guest until a player profile is current.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/ref_counter.h"
#include "game/main_logic.h"
#include "gui/gui_container.h"
#include "gui/gui_static_text.h"
#include "gui/gui_wnd.h"
#include "platform/text_convert.h"

namespace {

using namespace QX20;

CGUIStaticText3* AddMainTextsLabel(CGUIControl3* parent, const char16_t* id) {
    auto* label = new CGUIStaticText3;
    label->SetID(id);
    EXPECT_TRUE(parent->AddChild(label));
    label->Release();
    return label;
}

// A window whose string table knows the guest greeting; any other text is
// shown as it is, as the table answers for names that are no key.
class CMainTextsWnd : public CGUIWnd3 {
public:
    const char16_t* GetLocString(const char16_t* id) const override {
        if (id && std::u16string_view(id) == u"WELCOME_GUEST")
            return u"Welcome, guest";
        return id;
    }
};

TEST(MainMenuTexts, TheVersionAndTheGuestGreetingWithoutAProfile) {
    CMainLogic logic;
    // Nothing to fill before the window is there.
    logic.m_wndMain.UpdateTexts();

    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CMainTextsWnd);
    wnd->SetID(u"wnd_mainmenu");
    CGUIStaticText3* version = AddMainTextsLabel(wnd.Get(), u"stext_version");
    auto buttons = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3);
    buttons->SetID(u"container_buttons");
    ASSERT_TRUE(wnd->AddChild(buttons.Get()));
    CGUIStaticText3* welcome = AddMainTextsLabel(buttons.Get(), u"stext_welcome");

    ASSERT_TRUE(logic.m_wndMain.Attach(wnd.Get()));
    logic.m_wndMain.UpdateTexts();
    EXPECT_EQ(qxplat::Utf16ToUtf8(version->GetText()), "v.1.35");
    EXPECT_EQ(qxplat::Utf16ToUtf8(welcome->GetText()), "Welcome, guest");
    logic.m_wndMain.Detach();
    wnd->Clear();  // the children link back to their parents
}

} // namespace
