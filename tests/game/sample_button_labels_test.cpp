// The sample windows' buttons in both languages: a label that wraps shows
// only its first line inside the button, the rest cut off, so every
// button's label must stay on one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/gui_button.h"
#include "gui/gui_static_text.h"
#include "support/gui_window.h"

namespace {

std::string ButtonLabelsNarrow(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string(); }

class SampleButtonLabels : public guiwindowtest::GUIWindow, public ::testing::WithParamInterface<const char16_t*> {
protected:
    // The labels under the control whose text comes closer than the margin
    // to either side of the button's label area.
    static void CollectTight(QX20::CGUIControl3* control, const std::string& path, float margin,
                             std::vector<std::string>* out)
    {
        if (auto* button = dynamic_cast<QX20::CGUIButton3*>(control)) {
            auto* label = dynamic_cast<QX20::CGUIStaticText3*>(button->PeekLabel());
            const QX20::CGRect& area = label ? label->GetTextArea() : QX20::CGRect{};
            if (label && label->GetText() && label->GetText()[0] &&
                static_cast<float>(label->GetLayout().GetWidestLine()) + 2.0f * margin > area.right - area.left)
                out->push_back(path + " \"" + ButtonLabelsNarrow(label->GetText()) + "\" " +
                               std::to_string(label->GetLayout().GetWidestLine()) + " in " +
                               std::to_string(static_cast<int>(area.right - area.left)));
        }
        for (int i = 0; i < control->GetChildCount(); ++i) {
            auto child = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(control->GetChild(i));
            if (child)
                CollectTight(child.Get(), path + "\\" + ButtonLabelsNarrow(child->GetID().c_str()), margin, out);
        }
    }

    // The button labels under the control that wrap to more than one line.
    static void CollectWrapped(QX20::CGUIControl3* control, const std::string& path, std::vector<std::string>* out)
    {
        if (auto* button = dynamic_cast<QX20::CGUIButton3*>(control)) {
            auto* label = dynamic_cast<QX20::CGUIStaticText3*>(button->PeekLabel());
            if (label && label->GetLayout().GetLineCount() > 1)
                out->push_back(path + " \"" + ButtonLabelsNarrow(label->GetText()) + "\"");
        }
        for (int i = 0; i < control->GetChildCount(); ++i) {
            auto child = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(control->GetChild(i));
            if (child)
                CollectWrapped(child.Get(), path + "\\" + ButtonLabelsNarrow(child->GetID().c_str()), out);
        }
    }
};

TEST_P(SampleButtonLabels, EveryButtonLabelStaysOnOneLine)
{
    m_logic.SetLanguage(GetParam());
    std::vector<std::u16string> layouts;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder() + "/Common/data"))
        if (entry.path().extension() == ".wnd")
            layouts.push_back(qxtest::Wide(entry.path().filename().string()));
    ASSERT_FALSE(layouts.empty());
    std::vector<std::string> wrapped;
    for (const std::u16string& layout : layouts) {
        Open(layout.c_str());
        auto wnd = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(m_handler.GetWnd());
        ASSERT_TRUE(wnd) << ButtonLabelsNarrow(layout.c_str());
        CollectWrapped(wnd.Get(), ButtonLabelsNarrow(layout.c_str()), &wrapped);
        Manager()->CloseWindow(wnd.Get());
        m_handler.Detach();
    }
    EXPECT_TRUE(wrapped.empty()) << ::testing::PrintToString(wrapped);
}

// The game's dialog buttons keep some of their face on both sides of the
// label, or a long title ("Quitter le niveau") fills its button edge to edge.
TEST_P(SampleButtonLabels, DialogButtonLabelsKeepAMargin)
{
    m_logic.SetLanguage(GetParam());
    std::vector<std::string> tight;
    for (const char16_t* layout :
         {u"wnd_pause.wnd", u"wnd_mainmenu.wnd", u"wnd_story.wnd", u"wnd_achievements.wnd", u"wnd_border.wnd"}) {
        Open(layout);
        auto wnd = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(m_handler.GetWnd());
        ASSERT_TRUE(wnd) << ButtonLabelsNarrow(layout);
        CollectTight(wnd.Get(), ButtonLabelsNarrow(layout), 12.0f, &tight);
        Manager()->CloseWindow(wnd.Get());
        m_handler.Detach();
    }
    EXPECT_TRUE(tight.empty()) << ::testing::PrintToString(tight);
}

// WCAG's contrast ratio of two colours (1 to 21).
double ButtonLabelsContrast(uint32_t a, uint32_t b)
{
    auto luminance = [](uint32_t argb) {
        auto channel = [](uint32_t v) {
            const double c = static_cast<double>(v & 0xFFu) / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A disabled button shows its grey look; its label must still read on it:
// the selected tab of the extras (the tab control disables it) and the
// book's Back button on the first page (the book disables it).
TEST_P(SampleButtonLabels, DisabledLabelReadsOnItsLook)
{
    m_logic.SetLanguage(GetParam());
    const struct {
        const char16_t* layout;
        const char16_t* button;
    } cases[] = {{u"wnd_extras.wnd", u"wnd_extras\\tabctrl_pages\\tab_art"},
                 {u"wnd_story.wnd", u"wnd_story\\tabctrl_tabs\\container_story\\btn_left"}};
    for (const auto& c : cases) {
        Open(c.layout);
        auto button = Control<QX20::CGUIButton3>(c.button);
        ASSERT_TRUE(button) << ButtonLabelsNarrow(c.button);
        button->ModifyCtrlStateFlags(0, QX20::kGUIState_Disabled);
        Frames(2);
        QX20::CGRect r;
        ASSERT_TRUE(button->GetRect(r));
        // The middle rows of the face, inside its rim: the face's own grey at
        // the left, then the label's ink, the colour that differs most from it.
        const int x0 = static_cast<int>(r.left) + 6, x1 = static_cast<int>(r.right) - 6;
        const int y0 = static_cast<int>((r.top + r.bottom) / 2) - 4, y1 = y0 + 8;
        const std::vector<uint32_t> block = DrawnBlock(x0, y0, x1, y1);
        ASSERT_EQ(block.size(), static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1)));
        double best = 1.0;
        for (int y = 0; y <= y1 - y0; ++y) {
            const uint32_t face = block[static_cast<size_t>(y * (x1 - x0 + 1))];
            for (int x = 0; x <= x1 - x0; ++x)
                best = std::max(best, ButtonLabelsContrast(face, block[static_cast<size_t>(y * (x1 - x0 + 1) + x)]));
        }
        EXPECT_GE(best, 3.0) << ButtonLabelsNarrow(c.button);
        auto wnd = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(m_handler.GetWnd());
        Manager()->CloseWindow(wnd.Get());
        m_handler.Detach();
    }
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleButtonLabels, ::testing::Values(u"English", u"French"),
                         [](const auto& info) { return ButtonLabelsNarrow(info.param); });

} // namespace
