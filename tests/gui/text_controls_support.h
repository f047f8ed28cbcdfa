#pragma once
// The world of the text-control tests: a GUI manager on a headless software
// device whose root folder holds the text effect, the shared monospaced font
// as "mono.tf3" (with a few Latin-1 letters and one surrogate pair beside
// ASCII) and a string table. Controls built in a test are written into a
// window file with the engine's writer and opened through the manager, so
// they come back through the real reader with their font and texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "core/str_loc_table.h"
#include "gui_support.h"
#include "render/effect_files.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"
#include "support/mono_font.h"

namespace guitest {

using qxtest::kMonoAdvance;
using qxtest::kMonoGlyphHeight;
using qxtest::kMonoGlyphWidth;
using qxtest::kMonoLineHeight;

// The font's name in the window files, and the pair it draws besides ASCII.
inline constexpr const char16_t* kMonoFontFile = u"mono.tf3";
inline constexpr char16_t kHighHalf = 0xD83D;
inline constexpr char16_t kLowHalf = 0xDE00;

// The inked pixels' bounding box; empty (right < left) when nothing is inked.
struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    bool operator==(const InkBox&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const InkBox& b)
{
    return os << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

inline std::u16string U16(const char16_t* s) { return s ? s : u""; }

class TextControlTest : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_root = qxtest::Wide(m_dir.Path());
        ASSERT_TRUE(SetCurrentFolder(m_root.c_str(), true));
        const CQXREffectFile* fx = FindEffectFile(kTextRenderFxFile);
        ASSERT_NE(fx, nullptr);
        const std::string effect = BuildEffectFileText(*fx);
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "text_render.fxo", effect.data(), effect.size()));
        ASSERT_TRUE(qxtest::MakeMonoFontFile({{0xE9, 0xE9}, {0xFC, 0xFC}, {kHighHalf, kHighHalf}, {kLowHalf, kLowHalf}})
                        ->SaveToFile(kMonoFontFile));
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_NE(Start(1920, 1080), nullptr);
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, m_root.c_str()));
        m_manager->SetScreenRect(0, 0, 1024, 768);
    }
    void TearDown() override
    {
        for (auto& h : m_handlers)
            h->Detach();
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
        g_HomeFolder.Free();
    }

    // A string table file of key / text pairs, loaded into the manager.
    void LoadStrings(const char16_t* file, std::initializer_list<std::pair<const char16_t*, const char16_t*>> texts)
    {
        CStrLocTable table;
        for (const auto& t : texts)
            table.SetValue(t.first, t.second);
        {
            CGFile out;
            ASSERT_TRUE(out.Create(file));
            ASSERT_TRUE(table.Write(out));
        }
        ASSERT_TRUE(m_manager->LoadStringTable(file, false));
    }

    // The controls written as the window file "t.wnd" and opened as a modal
    // window at the screen's origin; its handler, or null.
    CRecordingHandler* OpenWith(std::initializer_list<CGUIControl3*> controls)
    {
        {
            ControlTree wnd(new CGUIWnd3());
            wnd->SetID(u"t.wnd");
            for (CGUIControl3* c : controls)
                EXPECT_TRUE(wnd->AddChild(c));
            CGFile file;
            EXPECT_TRUE(file.Create(u"t.wnd"));
            EXPECT_TRUE(RunRecord(file, CGRecord::Mode::Write, [&](CGRecord& r) { return wnd->Serialize(r); }));
        }
        m_handlers.push_back(std::make_unique<CRecordingHandler>());
        if (!m_manager->OpenWindow(kGUIWnd_ModalMode, m_handlers.back().get(), u"t.wnd"))
            return nullptr;
        return m_handlers.back().get();
    }

    // The opened window's control of that id (the stack keeps it).
    template <class T>
    T* Find(const char16_t* id)
    {
        CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(m_manager->FindControl(u"t.wnd", id));
        return dynamic_cast<T*>(c.Get());
    }

    // One frame of both passes on a black screen.
    void DrawFrame()
    {
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        m_r->ApplyTransforms();
        m_r->FillScreen(0xFF000000u);
        EXPECT_TRUE(m_manager->Draw());
        EXPECT_TRUE(m_manager->DrawSystemTopmost());
        ASSERT_EQ(m_r->EndScene(), S_OK);
    }

    // Pixels in the rectangle (edges included) whose colour (alpha aside) is
    // not black, or is the given colour.
    InkBox Ink(int l, int t, int r, int b, uint32_t rgb = 0) const
    {
        qxplat::GfxSurface* back = nullptr;
        if (FAILED(m_r->GetDevice()->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back)))
            return {};
        InkBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                const uint32_t c =
                    back->Image().ReadArgb(static_cast<unsigned>(x), static_cast<unsigned>(y)) & 0xFFFFFFu;
                if (rgb ? c != rgb : c == 0)
                    continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        back->Release();
        return box.right < box.left ? InkBox{} : box;
    }

    std::u16string m_root;
    CRefPtr<CGUIManager3> m_manager;
    std::vector<std::unique_ptr<CRecordingHandler>> m_handlers;
};

// Whatever this control class writes, read back by the registered class.
template <class T>
ControlTree RoundTrip(T& control, std::string* bytes = nullptr)
{
    const std::string written = Written(control);
    if (bytes)
        *bytes = written;
    int64_t left = -1;
    ControlTree back = ReadControl(written, &left);
    EXPECT_EQ(left, 0);
    return back;
}

} // namespace guitest
