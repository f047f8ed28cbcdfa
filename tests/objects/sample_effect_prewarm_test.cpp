// The sample effect trees draw the same frames whether the pre-warm bound of
// their read and their updates holds or every pre-warm runs whole: an
// ordinary tree stays within the bound, so the bound changes none of its
// pictures.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crt.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_container.h"
#include "effects/effect_particle.h"
#include "effects/particle_system.h"
#include "platform/gfx/gfx_device.h"
#include "sample_renderer.h"

using namespace QX20;

namespace {

class SampleEffectPrewarm : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        SampleRendererTest::SetUp();
        ASSERT_NE(StartOnSampleData(), nullptr);
    }

    // The tree that `read` gives, reset and then updated and drawn for 40
    // frames at the screen's middle: a hash of each frame's pixels.
    std::vector<uint64_t> Frames(const std::function<CGEffect*()>& read, int64_t budget)
    {
        const int64_t before = CPrewarmScope::SetBudget(budget);
        SeedRandom(7);
        auto root = CRefPtr<CGEffect>::Adopt(read());
        std::vector<uint64_t> frames;
        if (root) {
            root->Reset();
            CGMatrix middle;
            middle.SetTranslation(512.0f, 384.0f, 0.0f);
            for (int frame = 0; frame < 40; ++frame) {
                root->Update(1.0f / 60.0f);
                m_r->Clear(1.0f);
                EXPECT_EQ(m_r->BeginScene(), S_OK);
                m_r->ApplyTransforms();
                m_r->FillScreen(0xFF000000u);
                m_r->SetWorldTransform(middle);
                root->Draw();
                m_r->EndScene();
                qxplat::GfxSurface* back = nullptr;
                if (FAILED(m_r->GetDevice()->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back)))
                    break;
                const qxplat::GfxImage& image = back->Image();
                const std::string_view bytes(reinterpret_cast<const char*>(image.Argb()),
                                             size_t{image.width} * image.height * sizeof(uint32_t));
                const uint64_t hash = std::hash<std::string_view>{}(bytes);
                frames.push_back(hash);
                // Bytes other than those of black and white: something was drawn.
                const std::string_view blackAndWhite("\x00\xFF", 2);
                m_blDrawn = m_blDrawn || bytes.find_first_not_of(blackAndWhite) != std::string_view::npos;
                back->Release();
            }
            root->Clear();
        }
        CPrewarmScope::SetBudget(before);
        return frames;
    }

    CGEffect* LoadSample(const char* name)
    {
        const std::u16string path = qxtest::Wide(std::string(QX_SAMPLE_DATA_DIR "/Common/data/") + name);
        return LoadEffectFile(path.c_str(), {.pRenderer = m_r, .blLoadNow = true});
    }

    // Three sample flames with a pre-warm of 30 s under one container,
    // written and read back as a tree file holds them.
    CGEffect* WarmFlames()
    {
        m_sampleHost.SetDataFolder();
        auto tree = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
        tree->SetID(u"flames");
        for (int i = 0; i < 3; ++i) {
            auto system = CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(u"flame.psf2", m_r));
            if (!system)
                return nullptr;
            system->SetOnResetForceTimeUpdateTime(30.0f);
            auto flame = CRefPtr<CGParticleEffect>::Adopt(new CGParticleEffect);
            flame->SetID(u"flame");
            flame->m_vPos = {static_cast<float>(i - 1) * 60.0f, 0.0f, 0.0f};
            flame->SetSystem(system.Get());
            tree->AddChild(flame.Get());
        }
        CGMemBuffer bytes;
        bytes.Reserve(4096);
        bytes.SetSize(0);
        bool written = false;
        {
            CGRecord w(bytes, CGRecord::Mode::Write);
            written = tree->Serialize(w) && w.Ok();
        }
        tree->Clear();
        if (!written)
            return nullptr;
        bytes.SetReadPos(0);
        CGRecord r(bytes, CGRecord::Mode::Read, {.pRenderer = m_r, .blLoadNow = true});
        return ReadEffect(r);
    }

    bool m_blDrawn = false;  // a frame held a colour beside black and white
};

} // namespace

TEST_F(SampleEffectPrewarm, OrdinaryTreesDrawTheSameFramesWithAndWithoutThePreWarmBound)
{
    struct Case {
        const char* name;
        std::function<CGEffect*()> read;
    };
    for (const Case& c : {Case{"demo.gef", [&] { return LoadSample("demo.gef"); }},
                          Case{"click_penalty.gef", [&] { return LoadSample("click_penalty.gef"); }},
                          Case{"warm flames", [&] { return WarmFlames(); }}}) {
        SCOPED_TRACE(c.name);
        m_blDrawn = false;
        const std::vector<uint64_t> whole = Frames(c.read, INT64_MAX);
        ASSERT_EQ(whole.size(), 40u);
        EXPECT_TRUE(m_blDrawn) << "the tree draws something";
        EXPECT_EQ(Frames(c.read, CParticleSystem::kPrewarmParticleStepsPerScope), whole);
    }
}
