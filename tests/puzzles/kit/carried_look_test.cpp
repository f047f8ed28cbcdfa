// A piece carried from one click to the next is drawn apart from the lying
// ones, in every puzzle that carries so: a light frame round it and its
// shape's shadow below and to the right, while the piece keeps its own
// colours in that frame and the next.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "objects/sample_renderer.h"
#include "platform/image_encode.h"
#include "puzzles/kit/pointer_tools.h"
#include "puzzles/logic/four_numbers.h"
#include "puzzles/placement/anchored_puzzle.h"
#include "puzzles/placement/construct_puzzle.h"
#include "render/exp_geometry_r.h"
#include "support/temp_dir.h"
#include "support/white_quad.h"

using namespace QX20;

namespace {

constexpr uint32_t kCarryGround = 0xFF808080u;
constexpr float kCarryHalf = 20.0f;

class CarriedLook : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        SampleRendererTest::SetUp();
        const std::string data = m_dir / "carrydata";
        ASSERT_TRUE(std::filesystem::create_directories(data));
        const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
        std::vector<uint8_t> png;
        ASSERT_TRUE(qxplat::EncodePng(pixels.data(), 4, 4, true, &png));
        ASSERT_TRUE(qxtest::WriteFileBytes(data + "/carry_white.png", png.data(), png.size()));
        m_sampleHost.m_strData = qxtest::Wide(data);
        ASSERT_NE(StartOnSampleData(), nullptr);
    }

    // A white 40 x 40 square round its own origin, placed at home, with its picture loaded.
    CRefPtr<CGExpSimpleGeometryR> WhiteSquare(const CGVector3& home)
    {
        qxtest::WhiteQuadLooks looks;
        looks.offset = home;
        looks.texture = u"carry_white.png";
        auto g = qxtest::WhiteQuad(m_r, -kCarryHalf, -kCarryHalf, kCarryHalf, kCarryHalf, looks);
        // Its material with the picture; so small a group keeps no buffer, whatever the answer says.
        if (g)
            g->RecreateBuffers(m_r);
        return g;
    }

    void DrawOnGround(CGLevelObject& g)
    {
        m_r->Clear(1.0f);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        m_r->ApplyTransforms();
        m_r->FillScreen(kCarryGround);
        g.Draw(m_r);
        m_r->EndScene();
    }

    // The piece's middle, a point of its frame just right of it, and one of
    // its shadow further right and lower, as drawn.
    struct Look {
        uint32_t middle, frame, shadow;
    };
    Look LookAt(CGLevelObject& g, float x, float y)
    {
        DrawOnGround(g);
        const int right = static_cast<int>(x + kCarryHalf), mid = static_cast<int>(y);
        return {BackPixel(static_cast<int>(x), mid) & 0xFFFFFFu, BackPixel(right + 1, mid) & 0xFFFFFFu,
                BackPixel(right + 5, mid + 10) & 0xFFFFFFu};
    }
};

bool CarryNear(uint32_t rgb, uint32_t want, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

TEST_F(CarriedLook, ACarriedPieceHasAFrameAndAShadowAndKeepsItsColours)
{
    struct Kind {
        const char* name;
        CRefPtr<CGLevelObject> puzzle;
        float x, y;  // where its piece lies, taken or not
    };
    std::vector<Kind> kinds;
    {
        // A tray tile at (100, 100).
        auto f = CRefPtr<CGFourNumbersPuzzleLevelObject>::Adopt(new CGFourNumbersPuzzleLevelObject());
        f->m_rcGame.Set(0, 0, 600, 400, 0);
        f->m_pTileGeometry = WhiteSquare({}).Detach();
        auto* t = new CGFourNumbersPuzzleElement();
        t->m_vDefaultPos = t->m_vCurPos = {100, 100, 0};
        f->m_arrPuzzle.Adopt(t);
        kinds.push_back({"edge-matching tile", CRefPtr<CGLevelObject>::Share(f.Get()), 100, 100});
    }
    {
        // A piece at its home (200, 100), which is its start.
        auto l = CRefPtr<CGLogicPuzzleLevelObject>::Adopt(new CGLogicPuzzleLevelObject());
        l->m_rcGame.Set(0, 0, 600, 400, 0);
        auto* e = new CGLogicPuzzleElement();
        AssignRef(e->m_pGeometry, WhiteSquare({200, 100, 0}).Get());
        l->m_arrPuzzle.Adopt(e);
        l->Reset();
        kinds.push_back({"anchored piece", CRefPtr<CGLevelObject>::Share(l.Get()), 200, 100});
    }
    {
        // A block at its source (300, 100), carried in the same form.
        auto c = CRefPtr<CGGameConstructLevelObject>::Adopt(new CGGameConstructLevelObject());
        c->m_rcGame.Set(0, 0, 600, 400, 0);
        auto* e = new CGGameConstructLevelObject::CGConstructElement();
        AssignRef(e->m_pSourceGeometry, WhiteSquare({300, 100, 0}).Get());
        AssignRef(e->m_pCollisSourceGeometry, WhiteSquare({300, 100, 0}).Get());
        AssignRef(e->m_pCursorGeometry, WhiteSquare({}).Get());
        AssignRef(e->m_pSlotGeometry, WhiteSquare({300, 300, 0}).Get());
        c->m_arrPuzzle.Adopt(e);
        c->Reset();
        kinds.push_back({"construction block", CRefPtr<CGLevelObject>::Share(c.Get()), 300, 100});
    }
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        CGLevelObject& g = *k.puzzle;
        const Look lying = LookAt(g, k.x, k.y);
        EXPECT_TRUE(CarryNear(lying.middle, 0xFFFFFF, 4)) << std::hex << lying.middle;
        EXPECT_TRUE(CarryNear(lying.frame, kCarryGround, 4)) << std::hex << lying.frame;
        EXPECT_TRUE(CarryNear(lying.shadow, kCarryGround, 4)) << std::hex << lying.shadow;

        // Taken by a click: it lies where it lay, drawn as carried.
        g.OnMouseMove(k.x, k.y, 0);
        g.OnMouseLBtnDown(k.x, k.y, 1);
        g.OnMouseLBtnUp(k.x, k.y, 0);
        const Look carried = LookAt(g, k.x, k.y);
        EXPECT_TRUE(CarryNear(carried.middle, 0xFFFFFF, 4)) << std::hex << carried.middle;
        EXPECT_TRUE(CarryNear(carried.frame, kCarryFrameArgb, 8)) << std::hex << carried.frame;
        // The ground under the shadow, darkened by about its alpha.
        EXPECT_TRUE(CarryNear(carried.shadow, 0x464646, 10)) << std::hex << carried.shadow;

        // Drawing the shadow leaves the piece its own colours for the next frame.
        const Look again = LookAt(g, k.x, k.y);
        EXPECT_TRUE(CarryNear(again.middle, 0xFFFFFF, 4)) << std::hex << again.middle;
    }
}

} // namespace
