#pragma once
// The graphics harness for tests: device creation and release are checked,
// the drawn coverage reads as a picture, and span-loop variants print by name.

#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_span.h"
#include "support/gfx_harness.h"

namespace qxplat::gfxspan {
inline void PrintTo(SpanIsa isa, std::ostream* os) { *os << SpanIsaName(isa); }
} // namespace qxplat::gfxspan

namespace qxtest {

class GfxFixture : public GfxHarness {
public:
    explicit GfxFixture(UINT w = 16, UINT h = 16, bool depth = false) : GfxHarness(w, h, depth) {
        EXPECT_EQ(Created(), qxplat::D3D_OK);
        Dev()->Clear(0, nullptr, qxplat::D3DCLEAR_TARGET | (depth ? qxplat::D3DCLEAR_ZBUFFER : 0), 0, 1.0f, 0);
        Dev()->BeginScene();
    }
    ~GfxFixture() {
        Dev()->EndScene();
        EXPECT_EQ(Close(), 0u);
    }

    // A managed texture; a failure to make it fails the test.
    qxplat::GfxTexture* Texture(UINT w, UINT h, const std::vector<uint32_t>& px,
                                qxplat::D3DPOOL pool = qxplat::D3DPOOL_MANAGED) {
        qxplat::GfxTexture* t = GfxHarness::Texture(w, h, px, pool);
        EXPECT_NE(t, nullptr);
        return t;
    }

    // The set of covered pixels as a string picture ('#' covered, '.' not) of the target.
    std::string Coverage() {
        std::string s;
        for (UINT y = 0; y < Height(); ++y) {
            for (UINT x = 0; x < Width(); ++x)
                s += Pixel(static_cast<int>(x), static_cast<int>(y)) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

} // namespace qxtest
