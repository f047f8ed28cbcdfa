// The public texel sampler that pixel programs use for a third texture or
// moved coordinates, and the counted contexts that let recorded draws keep
// their own program values.

#include <atomic>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_sampler.h"
#include "support/gfx_fixture.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

// Two distinct opaque markers the program writes for each pixel it shades; the test counts them
// afterwards, so a pixel holding neither was not reached by the program.
constexpr uint32_t kSame = 0xFF00FF00u, kDiffers = 0xFFFF0000u;

// Writes kSame where the sampler agrees with the stage's own sample of the pixel.
void CompareWithStage(const GfxPixelChunk& c, const void* context) {
    // The context is the sampler built on the test's stack, so it has to stay in scope until the
    // draw that uses it has run.
    const auto& sampler = *static_cast<const GfxTexelSampler*>(context);
    uint32_t mine[kGfxChunk];
    // Samples stage 0's coordinates for the chunk's n pixels in one call; texel[0] holds what the
    // stage itself sampled for the same pixels, so equality means the public sampler and the stage
    // agree.
    GfxSampleTexels(sampler, c.u[0], c.v[0], c.n, mine);
    for (int i = 0; i < c.n; ++i)
        c.out[i] = mine[i] == c.texel[0][i] ? kSame : kDiffers;
}

// Parameters are a filter and an address mode; the instantiation below combines 2 filters with 3
// modes into 6 cases.
class TexelSampler : public ::testing::TestWithParam<std::tuple<DWORD, DWORD>> {};

TEST_P(TexelSampler, GivesTheStagesOwnSamplesForEveryFilterAndAddressMode) {
    const auto [filter, address] = GetParam();
    GfxFixture f(24, 20);
    std::vector<uint32_t> px(4 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F1D37u);
    GfxTexture* tex = f.Texture(4, 4, px);
    GfxDevice* dev = f.Dev();
    f.SetPixelProjection(24, 20);
    dev->SetFVF(kFvfCT1);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE_);
    dev->SetTexture(0, tex);
    f.Filter(filter);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
    // Built with the same texture, filter and address modes as stage 0, so every pixel should
    // match exactly; only D3DTEXF_LINEAR selects bilinear, anything else point sampling.
    const GfxTexelSampler sampler = GfxMakeTexelSampler(tex, filter == D3DTEXF_LINEAR, address, address);
    dev->SetPixelProgram(CompareWithStage, &sampler);
    // Coordinates well outside 0..1 and not on texel centres.
    f.Quad(0.5f, 0.5f, 23.5f, 19.5f, 0xFFFFFFFFu, -0.63f, -0.41f, 1.77f, 1.38f);
    // Cleared before reading the pixels so no later draw runs the program.
    dev->SetPixelProgram(nullptr, nullptr);
    int same = 0;
    for (uint32_t p : f.Pixels()) {
        EXPECT_NE(p, kDiffers);
        same += p == kSame;
    }
    // Of the 24 x 20 = 480 pixels, more than 400 must be marked kSame, so a quad that drew almost
    // nothing cannot pass on the absence of kDiffers alone.
    EXPECT_GT(same, 400);
    dev->SetTexture(0, nullptr);
    tex->Release();
}

INSTANTIATE_TEST_SUITE_P(Modes, TexelSampler,
                         ::testing::Combine(::testing::Values(D3DTEXF_POINT, D3DTEXF_LINEAR),
                                            ::testing::Values(D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP,
                                                              D3DTADDRESS_MIRROR)));

// The 2 x 1 texture has texel centres at u 0.25 and 0.75; bilinear at 0.5 lies halfway between
// them, so each colour byte is about 255 / 2 = 127.5, rounded either way, hence the tolerance of
// 1.
TEST(TexelSamplerValues, PointHitsTexelCentresAndBilinearAveragesNeighbours) {
    GfxFixture f(4, 4);
    GfxTexture* tex = f.Texture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    const GfxTexelSampler point = GfxMakeTexelSampler(tex, false, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    const GfxTexelSampler linear = GfxMakeTexelSampler(tex, true, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    EXPECT_EQ(GfxSampleTexel(point, 0.25f, 0.5f), 0xFF000000u);
    EXPECT_EQ(GfxSampleTexel(point, 0.75f, 0.5f), 0xFFFFFFFFu);
    EXPECT_EQ(GfxSampleTexel(point, 7.0f, 0.5f), 0xFFFFFFFFu);  // clamped
    const uint32_t mid = GfxSampleTexel(linear, 0.5f, 0.5f);
    EXPECT_NEAR(static_cast<int>(mid & 0xFF), 128, 1);
    EXPECT_EQ(mid >> 24, 0xFFu);
    // Without address modes the sampler must wrap: u 1.25 lands on 0.25, the black texel, where
    // clamping would give white.
    const GfxTexelSampler wrap = GfxMakeTexelSampler(tex, false);
    EXPECT_EQ(GfxSampleTexel(wrap, 1.25f, 0.5f), 0xFF000000u);
    // No texture reads as opaque white.
    EXPECT_EQ(GfxSampleTexel(GfxMakeTexelSampler(nullptr, true), 0.3f, 0.3f), 0xFFFFFFFFu);
    tex->Release();
}

// A program context counted by the device and by the recorded draws.
class ColourHolder final : public GfxObject {
public:
    explicit ColourHolder(uint32_t c) : colour(c) {}
    uint32_t colour;
    // Static, so it is reset at the start of each test that reads it.
    static inline std::atomic<int> s_destroyed{0};

private:
    // Private, so the holder is destroyed only through its reference count, never by delete.
    ~ColourHolder() override { ++s_destroyed; }
};

void Paint(const GfxPixelChunk& c, const void* context) {
    // The context is the colour field of a ColourHolder.
    const uint32_t colour = *static_cast<const uint32_t*>(context);
    for (int i = 0; i < c.n; ++i)
        c.out[i] = colour;
}

TEST(ProgramHolder, RecordedDrawsKeepTheirContextUntilTheyAreDrawn) {
    ColourHolder::s_destroyed = 0;
    GfxFixture f(64, 48);
    GfxDevice* dev = f.Dev();
    // Four raster threads, so the quads are recorded and replayed later rather than drawn at once.
    dev->SetRasterThreads(4);
    f.SetPixelProjection(64, 48);
    dev->SetFVF(kFvfCT1);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE_);
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int i = 0; i < 3; ++i) {
        auto* holder = new ColourHolder(colours[i]);
        // The holder passed last is counted by the device and by each draw recorded while this
        // program is set.
        dev->SetPixelProgram(Paint, &holder->colour, holder);
        holder->Release();  // the device keeps it
        // Each quad fills rows 16i to 16i + 16, so the reads below at rows 8, 24 and 40 fall
        // inside one band each.
        f.Quad(0, static_cast<float>(16 * i), 64, static_cast<float>(16 * i + 16), 0xFFFFFFFFu);
    }
    dev->SetPixelProgram(nullptr, nullptr);
    EXPECT_EQ(f.Pixel(30, 8), colours[0]);
    EXPECT_EQ(f.Pixel(30, 24), colours[1]);
    EXPECT_EQ(f.Pixel(30, 40), colours[2]);
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    dev->BeginScene();
    // The device's references went with the program change, and the recorded draws' references go
    // once the frame has been presented, so all three holders are destroyed by now.
    EXPECT_EQ(ColourHolder::s_destroyed, 3);
}

} // namespace
