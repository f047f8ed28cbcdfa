#pragma once
// The sample hunt played through the window's message queue, as a person
// plays it: the program's application object, window and renderer, the level
// host, the mouse posted where the objects' pictures lie, a fixed step and a
// fixed seed; saves, reloads and back-buffer checksums.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/file.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "devhosts/gui_host.h"
#include "devhosts/level_host.h"
#include "game/main_logic.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "level/text_resources.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_resources.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/record_files.h"
#include "support/temp_dir.h"

#include "support/app_harness.h"

namespace hunttest {

using namespace QX20;
using namespace qxplat;

inline constexpr float kStep = 1.0f / 60.0f;
inline constexpr int kTickBound = 1200;  // 20 s of play for any one step of the script
inline constexpr const char16_t* kLevelFile = u"sample_hunt.dat";
inline constexpr const char16_t* kWindowClass = u"QX_HUNT_TEST";
inline const char16_t* const kSceneItems[] = {u"it_key_1", u"it_gem_1", u"it_coin_1"};

// The window procedure hands the mouse to the host being played.
inline CLevelHost* g_pPlayed = nullptr;

inline LRESULT HuntWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_pPlayed && g_pPlayed->OnWindowMessage(message, wParam, lParam))
        return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

using qxtest::Narrow;

class HuntPlaythrough : public qxtest::ProgramWindow {
protected:
    HuntPlaythrough() : ProgramWindow(HuntWndProc, kWindowClass, u"Hunt") {}

    void SetUp() override
    {
        ProgramWindow::SetUp();
        if (HasFatalFailure())
            return;
        const std::string data = DataFolder();
        m_text = CRefPtr<CGTextResources>::Adopt(new CGTextResources());
        m_text->Init(m_renderer, qxtest::Wide(data + "/Common/data").c_str());
        m_text->LoadStringTable(u"strings.loc", false);
        m_text->LoadStringTable(u"fonts.loc", true);
    }

    void TearDown() override
    {
        g_pPlayed = nullptr;
        m_host.Close();
        m_text.Reset();
        ProgramWindow::TearDown();
    }

    // Opens a level file (the sample by its name, a save by its full path) and
    // plays it from a fixed seed.
    void Open(const std::u16string& file)
    {
        SeedRandom(20261214u);
        m_renderer->SetDataFolder();
        ASSERT_TRUE(m_host.Open(file.c_str(), m_renderer, nullptr, m_text.Get())) << Narrow(file.c_str());
        g_pPlayed = &m_host;
    }

    CGLevel* Level() const { return m_host.PeekLevel(); }
    CGLevelFrame* Root() const { return Level()->PeekRootFrame(); }

    // Counted: the object of that name in the active frame, its parents or the inventory.
    CRefPtr<CGLevelObject> Find(const char16_t* name) const
    {
        for (CGLevelFrame* frame = Level()->PeekActiveFrame(); frame; frame = frame->PeekParentFrame())
            if (CGLevelObject* object = frame->FindChild(name))
                return CRefPtr<CGLevelObject>::Adopt(object);
        return CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(name));
    }

    // The centre of the object's picture on the screen.
    CGVector2 Centre(const char16_t* name) const
    {
        CRefPtr<CGLevelObject> object = Find(name);
        CGRect r;
        EXPECT_TRUE(object && object->GetBoundingRect(r, true)) << Narrow(name);
        return CGVector2{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
    }

    void Post(UINT message, const CGVector2& at, WPARAM keys)
    {
        PostMessage(m_hwnd, message, keys, MAKELPARAM(static_cast<int>(at.x), static_cast<int>(at.y)));
    }

    void Click(const char16_t* name)
    {
        const CGVector2 at = Centre(name);
        Post(WM_MOUSEMOVE, at, 0);
        Post(WM_LBUTTONDOWN, at, MK_LBUTTON);
        Post(WM_LBUTTONUP, at, 0);
    }

    // A press takes the object onto the cursor, the cursor carries it and a
    // press on the target drops it there.
    void Drag(const char16_t* from, const char16_t* to)
    {
        const CGVector2 a = Centre(from), b = Centre(to);
        Click(from);
        Post(WM_MOUSEMOVE, CGVector2{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}, 0);
        Click(to);
    }

    // One turn of the loop: the queue, then a tick of the fixed step.
    void Turn()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        ASSERT_TRUE(m_host.Advance(kStep));
        if (m_onTick)
            m_onTick(m_host.GetTickCount());
    }

    // Turns until the condition holds; false at the bound.
    bool RunUntil(const std::function<bool()>& done, const char* what)
    {
        for (int i = 0; i < kTickBound; ++i) {
            Turn();
            if (done())
                return true;
        }
        ADD_FAILURE() << "not reached within " << kTickBound << " ticks: " << what;
        return false;
    }

    int FoundCount() const
    {
        auto v = CRefPtr<CGBasicLogicVariable>::Adopt(Root()->FindVariable(u"found_count"));
        auto* counter = dynamic_cast<CGRefCounterLogicVariable*>(v.Get());
        return counter ? counter->GetCounter() : -1;
    }

    // The icon is in the inventory, shown and no longer flying.
    bool IconArrived(const char16_t* icon) const
    {
        auto object = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(icon));
        return object && (object->m_nFlags & kFlagVisible) && !(object->m_nFlags & kFlagInFlight) &&
               Level()->PeekLogicVM()->GetSysHandlerCount() == 0;
    }

    bool ActiveFrameIs(const char16_t* name) const
    {
        CGLevelFrame* active = Level()->PeekActiveFrame();
        return active && CGString(name).Compare(active->GetName()) == 0;
    }

    // Finds one item: clicked, flown into the inventory, counted.
    void FindItem(const char16_t* item, const char16_t* icon)
    {
        const int before = FoundCount();
        Click(item);
        ASSERT_TRUE(RunUntil([&] { return IconArrived(icon); }, Narrow(icon).c_str()));
        EXPECT_EQ(FoundCount(), before + 1) << Narrow(item);
        auto gone = Find(item);
        EXPECT_TRUE(!gone || !(gone->m_nFlags & kFlagVisible)) << Narrow(item) << " is still in the scene";
    }

    void OpenCloseUp()
    {
        Drag(u"key_icon", u"chest");
        ASSERT_TRUE(RunUntil([&] { return ActiveFrameIs(u"CloseUp"); }, "the close-up"));
    }

    // Finds one of the close-up's hidden objects: it flies onto its line and is counted.
    void FindHidden(const char16_t* name)
    {
        const int before = FoundCount();
        Click(name);
        ASSERT_TRUE(RunUntil(
            [&] {
                auto o = Find(name);
                return (!o || !(o->m_nFlags & kFlagVisible)) && FoundCount() == before + 1 &&
                       Level()->PeekLogicVM()->GetSysHandlerCount() == 0;
            },
            Narrow(name).c_str()));
    }

    // The close-up lists its two kinds; the shells, then the star that completes the level.
    void Finish()
    {
        auto list = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(u"ispy_list"));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetChildCount(), 2);
        ASSERT_NO_FATAL_FAILURE(FindHidden(u"shell_1"));
        ASSERT_NO_FATAL_FAILURE(FindHidden(u"shell_2"));
        Click(u"star_1");
        ASSERT_TRUE(RunUntil([&] { return m_host.IsComplete(); }, "LevelComplete"));
        EXPECT_EQ(FoundCount(), 6);
    }

    // The whole script from a fresh start.
    void PlayAll()
    {
        ASSERT_NO_FATAL_FAILURE(Open(kLevelFile));
        ASSERT_TRUE(ActiveFrameIs(u"Scene"));
        const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
        ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
        ASSERT_NO_FATAL_FAILURE(Finish());
    }

    // The level saved to a file of the temporary folder; its bytes.
    std::string Save(CGLevel* level, const std::string& name)
    {
        const std::string path = m_dir / name;
        CGFile file;
        EXPECT_TRUE(file.Create(qxtest::Wide(path).c_str()));
        EXPECT_TRUE(WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile));
        file.Close();
        return qxtest::ReadFileBytes(path);
    }

    // Saves the level, loads the save into a fresh level and saves that: the
    // two files must be the same bytes. Answers the first save's path.
    std::string CheckSaveRoundTrip(const std::string& name)
    {
        const std::string first = Save(Level(), name + "_1.sav");
        EXPECT_FALSE(first.empty());
        m_renderer->SetDataFolder();
        CGFile saved;
        EXPECT_TRUE(saved.Open(qxtest::Wide(m_dir / (name + "_1.sav")).c_str())) << name;
        CGLevel* again = qxtest::ReadOn(
            saved, [&](CGRecord& r) { return CGLevel::CreateFromRecord(r, m_text.Get()); }, {.pRenderer = m_renderer});
        EXPECT_NE(again, nullptr) << name;
        if (!again)
            return {};
        const std::string second = Save(again, name + "_2.sav");
        again->CleanUp(nullptr);
        again->Release();
        EXPECT_TRUE(first == second) << name << ": the reloaded level saves other bytes (" << first.size() << " / "
                                     << second.size() << ")";
        return m_dir / (name + "_1.sav");
    }

    // CRC-32 of the back buffer after drawing the level into it.
    uint32_t FrameCrc()
    {
        m_host.DrawScene(m_renderer);
        GfxSurface* back = nullptr;
        if (FAILED(m_renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
            return 0;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        uint32_t crc = 0;
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            std::string bytes;
            const auto* row = static_cast<const char*>(locked.pBits);
            for (UINT y = 0; y < desc.Height; ++y, row += locked.Pitch)
                bytes.append(row, desc.Width * 4u);
            crc = Crc32(bytes.data(), bytes.size());
            back->UnlockRect();
        }
        back->Release();
        m_renderer->Present(false);
        return crc;
    }

    CRefPtr<CGTextResources> m_text;
    CLevelHost m_host;
    std::function<void(int)> m_onTick;
};

// The hunt hosted as the program hosts `--level`: the GUI manager is the
// level's text host, and the border window opens over the level.
class HuntWithGUI : public HuntPlaythrough {
protected:
    void SetUp() override
    {
        HuntPlaythrough::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_gui.Init(m_renderer, nullptr, qxtest::Wide(DataFolder() + "/Common/data").c_str()));
        m_host.SetGUIHost(&m_gui);
    }

    void TearDown() override
    {
        g_pPlayed = nullptr;
        m_host.Close();
        m_gui.CleanUp();
        HuntPlaythrough::TearDown();
    }

    // Opens a level with the manager as its text host, from the fixed seed, and
    // plays it; whether it opened.
    bool OpenWithManager(const std::u16string& file)
    {
        SeedRandom(20261214u);
        m_renderer->SetDataFolder();
        const bool opened = m_host.Open(file.c_str(), m_renderer, nullptr, m_gui.PeekManager());
        g_pPlayed = &m_host;
        return opened;
    }

    // Counted: the border window's control of that id and class, or null.
    template <class T>
    CRefPtr<T> HudControl(const char16_t* id) const
    {
        CRefPtr<CGUIWnd3> border = CRefPtr<CGUIWnd3>::Adopt(m_host.GetBorderWindow());
        CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(border ? border->FindChild(id) : nullptr);
        return CRefPtr<T>::Share(dynamic_cast<T*>(found.Get()));
    }

    CGUIHost m_gui;
};

} // namespace hunttest
