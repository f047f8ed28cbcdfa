// Textures a puzzle loads through the renderer it keeps: the resource set
// loads them on the managed kind whatever renderer the device event names,
// lets them go on the release event and on its own release, and answers
// whether every one is held.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/string.h"
#include "objects/sample_renderer.h"
#include "platform/image_encode.h"
#include "puzzles/kit/mini_game_resources.h"
#include "support/temp_dir.h"

using namespace QX20;

namespace {

class KeptRendererTextures : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        SampleRendererTest::SetUp();
        const std::string data = m_dir / "keptdata";
        ASSERT_TRUE(std::filesystem::create_directories(data));
        for (const char* name : {"/a.png", "/b.png"}) {
            const std::vector<uint32_t> pixels(16, 0xFF102030u);
            std::vector<uint8_t> png;
            ASSERT_TRUE(qxplat::EncodePng(pixels.data(), 4, 4, true, &png));
            ASSERT_TRUE(qxtest::WriteFileBytes(data + name, png.data(), png.size()));
        }
        m_sampleHost.m_strData = qxtest::Wide(data);
        ASSERT_NE(StartOnSampleData(), nullptr);
    }
};

TEST_F(KeptRendererTextures, TheyLoadThroughTheKeptRendererWhateverTheEventNames)
{
    const CGString a(u"a.png"), b(u"b.png"), missing(u"none.png");
    CGTextureHolder first(a), second(b), absent(missing);
    CQXRenderer* kept = nullptr;
    CGDeviceResourceSet set;
    set.AddTexture(&first);
    set.AddTexture(&second);
    set.LoadTexturesThrough(&kept);
    auto held = [&] { return std::vector<bool>{first.Peek() != nullptr, second.Peek() != nullptr}; };

    // No kept renderer: nothing loads, not even through the event's.
    set.OnCreateResources(m_r, nEDXRT_Managed);
    EXPECT_EQ(held(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(set.LoadTextures());

    kept = m_r;
    set.OnCreateResources(nullptr, nEDXRT_Pure);
    EXPECT_EQ(held(), (std::vector<bool>{false, false}));  // only the managed kind loads
    set.OnCreateResources(nullptr, nEDXRT_Managed);
    EXPECT_EQ(held(), (std::vector<bool>{true, true}));
    set.OnReleaseResources(nullptr, nEDXRT_Managed);
    EXPECT_EQ(held(), (std::vector<bool>{false, false}));
    set.CreateDeviceResources(nullptr);
    EXPECT_EQ(held(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(set.LoadTextures());

    // A texture that cannot load makes the answer false; the others still load.
    set.AddTexture(&absent);
    EXPECT_FALSE(set.LoadTextures());
    EXPECT_EQ(held(), (std::vector<bool>{true, true}));

    // A kept renderer that goes away lets every texture go.
    kept = nullptr;
    EXPECT_FALSE(set.LoadTextures());
    EXPECT_EQ(held(), (std::vector<bool>{false, false}));

    // The set's release lets go of the textures and of the renderer it keeps.
    kept = m_r;
    set.LoadTextures();
    ASSERT_NE(first.Peek(), nullptr);
    CQXRenderer* counted = m_r;
    counted->AddRef();
    set.KeepRenderer(&counted);
    set.Release();
    EXPECT_EQ(counted, nullptr);
    EXPECT_EQ(held(), (std::vector<bool>{false, false}));
}

} // namespace
