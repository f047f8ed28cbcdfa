// The debug outline the cell puzzles draw on request: each round its own
// rectangle (the cell matrix or the whole game), nothing when not asked.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "objects/sample_renderer.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/logic/chain_reaction.h"
#include "puzzles/logic/number_pipes.h"
#include "puzzles/logic/x_invert.h"

using namespace QX20;

namespace {

class CellBoardOutlines : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        SampleRendererTest::SetUp();
        ASSERT_NE(StartOnSampleData(), nullptr);
    }

    // The columns of row y drawn in the outline's colour.
    std::vector<int> OutlineColumns(CGLevelObject& g, int y)
    {
        m_r->Clear(1.0f);
        EXPECT_EQ(m_r->BeginScene(), S_OK);
        m_r->ApplyTransforms();
        m_r->FillScreen(0xFF000000u);
        g.Draw(m_r);
        m_r->EndScene();
        std::vector<int> columns;
        for (int x = 0; x < 640; ++x)
            if ((BackPixel(x, y) & 0xFFFFFFu) == kBoardOutlineRGB)
                columns.push_back(x);
        return columns;
    }
};

TEST_F(CellBoardOutlines, EachPuzzleOutlinesItsOwnRectangleOnlyWhenAsked)
{
    auto chain = CRefPtr<CGChainReactionPuzzleLevelObject>::Adopt(new CGChainReactionPuzzleLevelObject());
    chain->m_rcCellMatrix.Set(100, 50, 300, 250, 0);
    auto pipes = CRefPtr<CGGameNumberPipesLevelObject>::Adopt(new CGGameNumberPipesLevelObject());
    auto invert = CRefPtr<CGXInvertPuzzleLevelObject>::Adopt(new CGXInvertPuzzleLevelObject());
    const struct {
        const char* name;
        CGMiniGameObject* puzzle;
        bool* shown;
        int row;
        std::vector<int> columns;  // with the game rectangle (0, 0, 400, 300) at (20, 20)
    } cases[] = {
        {"chain reaction: the cell matrix", chain.Get(), &chain->m_blDrawRect, 170, {120, 320}},
        {"number pipes: the game", pipes.Get(), &pipes->m_blDrawRect, 170, {20, 420}},
        // Drawn from the game's centre.
        {"x invert: the game", invert.Get(), &invert->m_blDrawRect, 320, {220, 620}},
    };
    for (const auto& c : cases) {
        c.puzzle->SetPosition(20, 20, 0);
        c.puzzle->m_rcGame.Set(0, 0, 400, 300, 0);
        EXPECT_TRUE(OutlineColumns(*c.puzzle, c.row).empty()) << c.name;
        *c.shown = true;
        EXPECT_EQ(OutlineColumns(*c.puzzle, c.row), c.columns) << c.name;
    }
}

} // namespace
