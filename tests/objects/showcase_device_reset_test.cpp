// Every showcase level of the sample data draws the same picture after a
// device reset as before it, and keeps its sounds: the reset's events reach
// the level as the game's host hands them on, frames that load on demand
// among them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "objects/fish_layer.h"
#include "platform/audio/audio.h"
#include "platform/gfx/gfx_device.h"
#include "render/sound/snd_manager.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

// A sound of the manager's cache: its name and whether it holds decoded data.
struct CachedSound {
    std::u16string name;
    bool loaded = false;
    bool operator==(const CachedSound&) const = default;
};

class ShowcaseDeviceReset : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        qxtest::PuzzleShowcaseTest::SetUp();
        // Sounds decode without an output device; the mixer is pulled by nobody.
        StartSampleSounds();
        ASSERT_TRUE(qxplat::AudioInitNoDevice(44100));
        // The level's fonts come from the text resources, which get the events too.
        m_sampleHost.onFree = [this](CQXRenderer* r, EDXResourceType type) {
            if (m_level)
                m_level->OnFreeResources(r, type);
            m_texts->OnReleaseResources(type);
        };
        m_sampleHost.onRecreate = [this](CQXRenderer* r, EDXResourceType type) {
            m_texts->OnCreateResources(type);
            if (m_level)
                m_level->OnRecreateResources(r, type);
        };
    }
    void TearDown() override
    {
        m_sampleHost.onFree = nullptr;
        m_sampleHost.onRecreate = nullptr;
        qxtest::PuzzleShowcaseTest::TearDown();
    }

    std::vector<uint32_t> DrawnPicture()
    {
        DrawFrame();
        qxplat::GfxSurface* back = nullptr;
        if (FAILED(m_r->GetDevice()->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back)))
            return {};
        const qxplat::GfxImage& image = back->Image();
        std::vector<uint32_t> pixels(image.Argb(), image.Argb() + size_t{image.width} * image.height);
        back->Release();
        return pixels;
    }

    // The fish layers' bands of rows: a layer starts a new shoal when its
    // resources are made again, as it does when read, so its fish may differ
    // (they swim in from beyond the layer's sides, so the whole rows).
    std::vector<CGRect> NewShoalAreas() const
    {
        std::vector<CGRect> areas;
        CGLevelFrame* scene = m_level->PeekActiveFrame();
        for (int i = 0; scene && i < scene->GetChildCount(); ++i) {
            auto child = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(i));
            CGRect rc;
            if (dynamic_cast<CGFishLayerLevelObject*>(child.Get()) && child->GetBoundingRect(rc, true))
                areas.push_back(rc);
        }
        return areas;
    }

    std::vector<CachedSound> CachedSounds() const
    {
        std::vector<CachedSound> sounds;
        const CSoundCache& cache = m_pSoundManager->GetCache();
        for (int i = 0; i < cache.GetCount(); ++i) {
            const CSoundCacheEntry* e = cache.GetEntry(i);
            sounds.push_back({e->m_pszName ? e->m_pszName : u"", e->m_pSound && e->m_pSound->GetHandle() != 0});
        }
        return sounds;
    }
};

} // namespace

TEST_F(ShowcaseDeviceReset, EveryShowcaseDrawsTheSamePictureAndKeepsItsSoundsAfterAReset)
{
    const std::vector<std::string> levels = qxtest::SampleShowcaseLevels();
    ASSERT_FALSE(levels.empty());
    for (const std::string& name : levels) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(OpenShowcase(name.c_str()));
        Tick(3);
        const std::vector<uint32_t> before = DrawnPicture();
        const std::vector<CachedSound> soundsBefore = CachedSounds();
        ASSERT_FALSE(before.empty());

        m_r->GetDevice()->SimulateDeviceLost(1);
        EXPECT_EQ(m_r->Present(false), S_OK) << "the device is reset within the present";

        const std::vector<uint32_t> after = DrawnPicture();
        ASSERT_EQ(after.size(), before.size());
        const std::vector<CGRect> shoals = NewShoalAreas();
        auto inShoal = [&](size_t i) {
            const float y = static_cast<float>(i / 1024);
            return std::any_of(shoals.begin(), shoals.end(), [&](const CGRect& rc) {
                return rc.top <= y && y < rc.bottom;
            });
        };
        size_t changed = 0, first = before.size();
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i] && !inShoal(i)) {
                ++changed;
                first = std::min(first, i);
            }
        EXPECT_EQ(changed, 0u) << "first at x " << first % 1024 << ", y " << first / 1024;
        EXPECT_EQ(CachedSounds(), soundsBefore);
        CloseLevel();
    }
}
