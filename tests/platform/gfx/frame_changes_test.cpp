// SeqFrames that change little: a present draws only the bands whose work, or what
// the work reads, differs from the last frame's. Whatever a sequence of frames
// does, every presented frame and the target after it must be the bytes a full
// redraw gives, on any number of raster threads.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_device.h"
#include "support/gfx_fixture.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

constexpr UINT kSeqW = 97, kSeqH = 83;

std::vector<uint32_t> SeqNoise(size_t n, uint32_t seed) {
    std::vector<uint32_t> v(n);
    for (uint32_t& p : v) p = seed = seed * 1664525u + 1013904223u;
    return v;
}

// What happens before (and in) one frame of a sequence.
enum class SeqStep {
    kStill,           // the same frame again
    kMoveSprite,      // a small sprite moves
    kTextureInPlace,  // the background's texels change through a lock
    kStateOnly,       // the same vertices, another filter and blend
    kTargetWritten,   // a caller writes into the target between frames
    kReset,           // the device is reset
    kNoClear,         // the frame adds onto what the last one left
    kProgram,         // a pixel program whose values change behind the same pointers
    kViewport,        // the last quad is drawn through a smaller viewport
    kDepthKept,       // a depth-tested quad over depth the frame does not clear
    kReadBack,        // the target is read between frames
    kThreads,         // the raster threads change between frames
    kNudge,           // the sprite moves a fraction of a pixel, within its band
    kSecondSprite,    // a second sprite, scaled and turned, moves in another part of the sprite's band
    kAcrossTile,      // the sprite moves onto the next tile of the narrowest ones
};

struct SeqPainter {
    uint32_t xorMask = 0;
};

class SeqPainterHolder final : public GfxObject {
public:
    SeqPainter values;
};

void SeqPaint(const GfxPixelChunk& c, const void* context) {
    const uint32_t mask = static_cast<const SeqPainter*>(context)->xorMask;
    for (int i = 0; i < c.n; ++i) c.out[i] = c.texel[0][i] ^ mask;
}

struct SeqFrames {
    std::vector<std::vector<uint32_t>> presented, target;
    std::vector<int> changedBands, bands, changedTiles, tiles;
    std::vector<std::vector<RECT>> rects;  // what each present drew and sent
};

// Where the sprites are in one frame of a sequence.
struct SeqPlaces {
    float spriteX = 10.3f;
    float secondX = 60.2f;
    float turn = 0.3f;
};

// A quad of the texture bound, turned by `turn` radians about its centre and scaled.
void SeqTurnedQuad(GfxDevice* dev, float cx, float cy, float half, float turn) {
    const float c = std::cos(turn) * half, s = std::sin(turn) * half;
    const CVertexCT1 v[4] = {{cx - c + s, cy + s + c, 0, 0xFFFFFFFFu, 0, 1},
                             {cx - c - s, cy + s - c, 0, 0xFFFFFFFFu, 0, 0},
                             {cx + c + s, cy - s + c, 0, 0xFFFFFFFFu, 1, 1},
                             {cx + c - s, cy - s - c, 0, 0xFFFFFFFFu, 1, 0}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexCT1));
}

// Draws the sequence, a frame per step, in tiles of tileCols columns (0: the
// device's own); kThreads switches between 1 and 4 threads.
SeqFrames DrawSequence(const std::vector<SeqStep>& steps, int threads, bool findChanges, int tileCols = 0,
                       std::vector<SeqPlaces>* places = nullptr) {
    SeqFrames out;
    GfxFixture f(kSeqW, kSeqH, true);
    GfxDevice* dev = f.Dev();
    dev->EndScene();
    dev->SetRasterThreads(threads);
    dev->SetChangeDetection(findChanges);
    dev->SetChangeTileColumns(tileCols);
    GfxTexture* back = f.Texture(32, 32, SeqNoise(32 * 32, 3));
    GfxTexture* sprite = f.Texture(8, 8, SeqNoise(64, 9));
    SeqPainterHolder* holder = new SeqPainterHolder;
    SeqPlaces at;
    uint32_t sparkle = 1;
    DWORD filter = D3DTEXF_LINEAR;
    bool clear = true, smallViewport = false, keepDepth = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const SeqStep step = steps[i];
        clear = step != SeqStep::kNoClear;
        smallViewport = step == SeqStep::kViewport;
        keepDepth = step == SeqStep::kDepthKept;
        switch (step) {
        case SeqStep::kMoveSprite: at.spriteX += 9.0f; break;
        case SeqStep::kNudge: at.spriteX += 0.37f; break;
        case SeqStep::kSecondSprite:
            at.secondX += 2.6f;
            at.turn += 0.2f;
            break;
        case SeqStep::kAcrossTile:
            // Its right edge onto the next tile of 16 columns.
            at.spriteX = 16.0f * std::ceil((at.spriteX + 12.5f) / 16.0f) - 11.2f;
            break;
        case SeqStep::kTextureInPlace: {
            D3DLOCKED_RECT lr;
            EXPECT_EQ(back->LockRect(0, &lr, nullptr, 0), D3D_OK);
            static_cast<uint32_t*>(lr.pBits)[5 * 32 + 7] ^= 0x00FFFFFFu;
            back->UnlockRect(0);
            break;
        }
        case SeqStep::kStateOnly: filter = filter == D3DTEXF_LINEAR ? D3DTEXF_POINT : D3DTEXF_LINEAR; break;
        case SeqStep::kTargetWritten: {
            GfxSurface* bb = nullptr;
            dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
            D3DLOCKED_RECT lr;
            EXPECT_EQ(bb->LockRect(&lr, nullptr, 0), D3D_OK);
            static_cast<uint32_t*>(lr.pBits)[40 * kSeqW + 50] = 0xFF123456u;
            bb->UnlockRect();
            bb->Release();
            break;
        }
        case SeqStep::kReset: {
            dev->SetTexture(0, nullptr);
            D3DPRESENT_PARAMETERS pp = dev->PresentParameters();
            EXPECT_EQ(dev->Reset(&pp), D3D_OK);
            f.SetPixelProjection(kSeqW, kSeqH);
            dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            dev->SetRenderState(D3DRS_LIGHTING, FALSE_);
            dev->SetFVF(kFvfCT1);
            break;
        }
        case SeqStep::kProgram: holder->values.xorMask = sparkle = sparkle * 0x9E3779B1u; break;
        case SeqStep::kReadBack: f.Pixels(); break;
        case SeqStep::kThreads: dev->SetRasterThreads(dev->RasterThreads() == 1 ? 4 : 1); break;
        default: break;
        }
        if (clear) dev->Clear(0, nullptr, D3DCLEAR_TARGET | (keepDepth ? 0 : D3DCLEAR_ZBUFFER), 0xFF203040, 1.0f, 0);
        dev->BeginScene();
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        f.TextureTimesDiffuse();
        f.Filter(filter);
        dev->SetTexture(0, back);
        f.Blend(D3DBLEND_SRCALPHA, filter == D3DTEXF_LINEAR ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
        // A scaled background over every band, then a sprite, a program's quad and a depth-tested quad.
        f.Quad(-3.2f, -2.7f, kSeqW + 4.1f, kSeqH + 3.3f, 0xC0FFFFFF, 0.1f, 0.05f, 0.9f, 1.1f);
        dev->SetTexture(0, sprite);
        f.Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        f.Quad(at.spriteX, 30.6f, at.spriteX + 12.5f, 43.1f, 0xFFFFFFFF);
        // The same picture at its own size on whole pixels: texels copied as they are.
        const float ownX = std::floor(at.spriteX) + 14.5f;
        f.Quad(ownX, 31.5f, ownX + 8.0f, 39.5f, 0xFFFFFFFF);
        // Turned and scaled: the sampler's general path, whose runs cross tiles.
        SeqTurnedQuad(dev, at.secondX, 36.0f, 7.3f, at.turn);
        if (places) places->push_back(at);
        if (step == SeqStep::kProgram) {
            dev->SetPixelProgram(SeqPaint, &holder->values, holder);
            f.Quad(60.5f, 5.5f, 90.5f, 20.5f, 0xFFFFFFFF);
            dev->SetPixelProgram(nullptr, nullptr);
        }
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        f.Untextured();
        f.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        f.Quad(20.5f, 50.5f, 70.5f, 75.5f, 0x80FF8000u, 0, 0, 1, 1, 0.5f);
        if (smallViewport) {
            D3DVIEWPORT9 vp{11, 13, 40, 30, 0.0f, 1.0f};
            dev->SetViewport(&vp);
        }
        f.Quad(-0.5f, 60.5f, kSeqW - 0.5f, 70.5f, 0x6000FF00u, 0, 0, 1, 1, 0.25f);
        D3DVIEWPORT9 whole{0, 0, kSeqW, kSeqH, 0.0f, 1.0f};
        dev->SetViewport(&whole);
        dev->EndScene();
        EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        out.presented.push_back(dev->PresentedFrame(nullptr, nullptr));
        int bands = 0;
        out.changedBands.push_back(dev->ChangedBandsOfLastPresent(&bands));
        out.bands.push_back(bands);
        int tiles = 0;
        out.changedTiles.push_back(dev->ChangedTilesOfLastPresent(&tiles));
        out.tiles.push_back(tiles);
        out.rects.push_back(dev->ChangedRectsOfLastPresent());
        out.target.push_back(f.Pixels());
    }
    dev->SetTexture(0, nullptr);
    back->Release();
    sprite->Release();
    holder->Release();
    dev->BeginScene();
    return out;
}

const char* SeqStepName(SeqStep s) {
    switch (s) {
    case SeqStep::kStill: return "still";
    case SeqStep::kMoveSprite: return "sprite moved";
    case SeqStep::kTextureInPlace: return "texture changed in place";
    case SeqStep::kStateOnly: return "state changed";
    case SeqStep::kTargetWritten: return "target written";
    case SeqStep::kReset: return "reset";
    case SeqStep::kNoClear: return "no clear";
    case SeqStep::kProgram: return "program values changed";
    case SeqStep::kViewport: return "viewport";
    case SeqStep::kDepthKept: return "depth not cleared";
    case SeqStep::kReadBack: return "target read";
    case SeqStep::kNudge: return "sprite nudged";
    case SeqStep::kSecondSprite: return "second sprite moved";
    case SeqStep::kAcrossTile: return "sprite moved across a tile edge";
    default: return "threads changed";
    }
}

const std::vector<SeqStep> kSequence = {
    SeqStep::kStill,     SeqStep::kStill,   SeqStep::kMoveSprite, SeqStep::kStill,     SeqStep::kTextureInPlace, SeqStep::kStill,
    SeqStep::kStateOnly, SeqStep::kStill,   SeqStep::kTargetWritten, SeqStep::kStill,  SeqStep::kReset,          SeqStep::kStill,
    SeqStep::kNoClear,   SeqStep::kNoClear, SeqStep::kStill,      SeqStep::kProgram,   SeqStep::kProgram,        SeqStep::kStill,
    SeqStep::kViewport,  SeqStep::kStill,   SeqStep::kDepthKept,  SeqStep::kDepthKept, SeqStep::kStill,          SeqStep::kReadBack,
    SeqStep::kStill,     SeqStep::kThreads, SeqStep::kStill,      SeqStep::kThreads,   SeqStep::kStill,
    SeqStep::kNudge,     SeqStep::kStill,   SeqStep::kNudge,      SeqStep::kSecondSprite, SeqStep::kStill,
    SeqStep::kAcrossTile, SeqStep::kStill,  SeqStep::kSecondSprite, SeqStep::kNudge,   SeqStep::kAcrossTile,
    SeqStep::kDepthKept, SeqStep::kNudge,   SeqStep::kSecondSprite, SeqStep::kStill,
};

TEST(GfxFrameChanges, EveryFrameIsTheFullRedrawsAtAnyThreadCountAndTileWidth) {
    const SeqFrames full = DrawSequence(kSequence, 1, false);
    ASSERT_EQ(full.presented.size(), kSequence.size());
    // Tiles narrower than a run of pixels, a width that is no power of two, and the device's own.
    for (int tileCols : {16, 37, 0})
        for (int threads : {1, 2, 4}) {
            const SeqFrames found = DrawSequence(kSequence, threads, true, tileCols);
            ASSERT_EQ(found.presented.size(), kSequence.size());
            for (size_t i = 0; i < kSequence.size(); ++i) {
                const std::string at = std::to_string(threads) + " threads, tiles of " + std::to_string(tileCols) +
                                       ", frame " + std::to_string(i) + " (" + SeqStepName(kSequence[i]) + ")";
                EXPECT_EQ(found.presented[i], full.presented[i]) << at << ": presented";
                EXPECT_EQ(found.target[i], full.target[i]) << at << ": target";
            }
        }
}

// A frame where only small things moved draws and sends only the tiles under
// where they were and are; a still frame after it, nothing.
TEST(GfxFrameChanges, ASmallMoveDrawsAndSendsOnlyTheTilesItTouches) {
    constexpr int kTile = 16;
    const std::vector<SeqStep> steps = {SeqStep::kStill, SeqStep::kStill,        SeqStep::kNudge,      SeqStep::kStill,
                                        SeqStep::kSecondSprite, SeqStep::kStill, SeqStep::kAcrossTile, SeqStep::kStill};
    struct Area {
        float left, top, right, bottom;
    };
    auto sprite = [](const SeqPlaces& p) { return Area{p.spriteX, 30.6f, std::floor(p.spriteX) + 22.5f, 43.1f}; };
    auto second = [](const SeqPlaces& p) {
        const float r = 7.3f * 1.4143f;
        return Area{p.secondX - r, 36.0f - r, p.secondX + r, 36.0f + r};
    };
    for (int threads : {1, 4}) {
        std::vector<SeqPlaces> places;
        const SeqFrames found = DrawSequence(steps, threads, true, kTile, &places);
        ASSERT_EQ(places.size(), steps.size());
        for (size_t i = 1; i < steps.size(); ++i) {
            const std::string at = std::to_string(threads) + " threads, frame " + std::to_string(i) + " (" +
                                   SeqStepName(steps[i]) + ")";
            if (steps[i] == SeqStep::kStill) {
                EXPECT_EQ(found.changedTiles[i], 0) << at;
                EXPECT_TRUE(found.rects[i].empty()) << at;
                continue;
            }
            const bool first = steps[i] != SeqStep::kSecondSprite;
            const Area was = first ? sprite(places[i - 1]) : second(places[i - 1]);
            const Area is = first ? sprite(places[i]) : second(places[i]);
            const Area moved{std::min(was.left, is.left), std::min(was.top, is.top), std::max(was.right, is.right),
                             std::max(was.bottom, is.bottom)};
            // Whole tiles around what moved (with the record's margin); rows go by whole bands, so they only
            // have to meet what moved.
            const LONG left = static_cast<LONG>(std::floor((moved.left - 2) / kTile)) * kTile;
            const LONG right = static_cast<LONG>(std::ceil((moved.right + 3) / kTile)) * kTile;
            EXPECT_GT(found.changedTiles[i], 0) << at;
            EXPECT_LT(found.changedTiles[i], found.tiles[i]) << at;
            ASSERT_FALSE(found.rects[i].empty()) << at;
            for (const RECT& r : found.rects[i]) {
                EXPECT_GE(r.left, left) << at;
                EXPECT_LE(r.right, right) << at;
                EXPECT_LT(r.top, moved.bottom + 2) << at;
                EXPECT_GT(r.bottom, moved.top - 2) << at;
            }
        }
    }
}

TEST(GfxFrameChanges, AStillFrameDrawsNothingAndASmallChangeOnlyItsBands) {
    const std::vector<SeqStep> steps = {SeqStep::kStill, SeqStep::kStill, SeqStep::kMoveSprite, SeqStep::kStateOnly,
                                     SeqStep::kTargetWritten, SeqStep::kNoClear, SeqStep::kNoClear, SeqStep::kStill,
                                     SeqStep::kDepthKept, SeqStep::kDepthKept, SeqStep::kStill, SeqStep::kStill};
    // One thread draws a target this narrow in one band; two and four split it.
    for (int threads : {2, 4}) {
        const SeqFrames found = DrawSequence(steps, threads, true);
        const int bands = found.bands[0];
        ASSERT_GT(bands, 3) << threads << " threads";
        // Frame by frame: how many bands the present drew (-1: some, not all). Depth
        // kept from the last frame makes only the bands of the depth-tested quads draw.
        const std::vector<int> want = {bands, 0, -1, bands, bands, bands, bands, bands, bands, -1, bands, 0};
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string at = std::to_string(threads) + " threads, frame " + std::to_string(i) + " (" +
                                   SeqStepName(steps[i]) + ")";
            if (want[i] >= 0) {
                EXPECT_EQ(found.changedBands[i], want[i]) << at;
            } else {
                EXPECT_GT(found.changedBands[i], 0) << at;
                EXPECT_LT(found.changedBands[i], bands) << at;
            }
        }
    }
    // Off, every present draws every band.
    const SeqFrames full = DrawSequence({SeqStep::kStill, SeqStep::kStill}, 1, false);
    EXPECT_EQ(full.changedBands[1], full.bands[1]);
}

} // namespace
