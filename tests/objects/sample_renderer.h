#pragma once
// A renderer whose host sets the built sample data's folders, as the game's
// host does: effects from "Common/csh", pictures from "Common/data" (or a
// data folder of the test's own). Each becomes the file layer's home folder,
// which the fixture forgets when the test ends.

#include <functional>
#include <string>

#include "core/file.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

namespace objtest {

class SampleDataHost : public rendertest::RecordingHost {
public:
    void SetEffectFolder(bool) override { QX20::SetCurrentFolder(m_strEffects.c_str(), true); }
    void SetDataFolder() override { QX20::SetCurrentFolder(m_strData.c_str(), true); }
    // A device reset's events, handed on as the game's host hands them to its level.
    void OnFreeResources(QX20::CQXRenderer* r, QX20::EDXResourceType type) override
    {
        RecordingHost::OnFreeResources(r, type);
        if (onFree)
            onFree(r, type);
    }
    void OnRecreateResources(QX20::CQXRenderer* r, QX20::EDXResourceType type) override
    {
        RecordingHost::OnRecreateResources(r, type);
        if (onRecreate)
            onRecreate(r, type);
    }

    std::function<void(QX20::CQXRenderer*, QX20::EDXResourceType)> onFree;
    std::function<void(QX20::CQXRenderer*, QX20::EDXResourceType)> onRecreate;

    std::u16string m_strEffects = qxtest::Wide(QX_SAMPLE_DATA_DIR "/Common/csh");
    std::u16string m_strData = qxtest::Wide(QX_SAMPLE_DATA_DIR "/Common/data");
};

class SampleRendererTest : public rendertest::RendererTest {
protected:
    void TearDown() override
    {
        rendertest::RendererTest::TearDown();
        QX20::g_HomeFolder.Free();
    }
    // A window and a renderer on the sample host (released by the fixture).
    QX20::CQXRenderer* StartOnSampleData() { return StartWith(&m_sampleHost); }

    SampleDataHost m_sampleHost;
};

} // namespace objtest
