// The sample windows' buttons in both languages: a label that wraps shows
// only its first line inside the button, the rest cut off, so every
// button's label must stay on one line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/gui_button.h"
#include "gui/gui_static_text.h"
#include "gui_window_fixture.h"

namespace {

std::string ButtonLabelsNarrow(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string(); }

class SampleButtonLabels : public guiwindowtest::GUIWindow, public ::testing::WithParamInterface<const char16_t*> {
protected:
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

INSTANTIATE_TEST_SUITE_P(Sample, SampleButtonLabels, ::testing::Values(u"English", u"French"),
                         [](const auto& info) { return ButtonLabelsNarrow(info.param); });

} // namespace
