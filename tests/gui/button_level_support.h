#pragma once
// A button's channel on its way to a hosted level: the fixture the push
// button's and the fill button's tests share.

#include <gtest/gtest.h>

#include <memory>

#include "core/chanel_data.h"
#include "gui/gui_controls_support.h"
#include "level/event_kinds.h"
#include "level/routing_support.h"

namespace guitest {

// A button of kind B (an active area of 40 x 20 at the origin) in a window
// whose manager hosts the rule level.
template <class B>
class ButtonLevelTest : public routetest::RoutingLevel {
protected:
    void SetUp() override
    {
        RoutingLevel::SetUp();
        Activate(m_scene.Get());
        m_client.m_blMarks = true;  // a client that takes an event hears it once
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_renderer.Get(), nullptr, qxtest::Wide(m_dir.Path()).c_str()));
        m_manager->SetLevel(m_level.Get());
        m_window = std::make_unique<ControlWindow>();
        m_window->Wnd()->SetManager(m_manager.Get());
        auto made = CRefPtr<B>::Adopt(new B());
        made->m_blActiveAreaEnable = true;
        made->m_rcActiveArea = CGRect{0, 0, 40, 20, 0};
        m_button = m_window->Add(made);
    }
    void TearDown() override
    {
        m_window.reset();
        m_manager->CleanUp();
        m_manager.Reset();
        RoutingLevel::TearDown();
    }
    // Rule events in a channel the level runs: one word to the client.
    CRefPtr<CGLVMEventChanelData> Words(const char16_t* name)
    {
        auto e = Make<CGCmdStringEvent>(EGLEID_CmdStringEvent, name);
        e->m_nFrameAddr = EGEFA_ToUserHandler;
        e->m_nEventHandler = EGEHT_ToAll;
        auto chanel = CRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData());
        chanel->AddEvent(e.Get());
        return chanel;
    }

    qxtest::TempDir m_dir;
    CRefPtr<CGUIManager3> m_manager;
    std::unique_ptr<ControlWindow> m_window;
    B* m_button = nullptr;
};

} // namespace guitest
