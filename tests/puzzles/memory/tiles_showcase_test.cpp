// The tiles showcase played as a player plays it: all four games drawn,
// each played with the mouse through the level on fixed ticks (a save and a
// reload in the middle of a memory turn), and the level completes.

#include <gtest/gtest.h>

#include <utility>

#include "puzzles/logic/dice.h"
#include "puzzles/memory/catalog.h"
#include "puzzles/memory/memorizer.h"
#include "puzzles/memory/similarity.h"
#include "render/renderer.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

class TilesShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_tiles"));
    }
    void ClickTicked(float x, float y, int ticks = 1)
    {
        Click(x, y);
        Tick(ticks);
    }
    // Whether the arrow on the button centred there (60 x 40) points right: its
    // head, the wider end, holds more of the arrow's pale pixels than its shaft.
    bool ArrowPointsRight(int x, int y, int* pale) const
    {
        int left = 0, right = 0;
        for (int py = y - 20; py < y + 20; ++py)
            for (int px = x - 30; px < x + 30; ++px) {
                const uint32_t c = BackPixel(px, py);
                if ((c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200)
                    ++(px < x ? left : right);
            }
        *pale = left + right;
        return right > left;
    }
};

// Centres of the showcase's pieces.
float MemoryX(int i) { return 60.0f + 100.0f * static_cast<float>(i) + 45.0f; }
constexpr float kMemoryY = 195.0f;
float GroupsX(int i) { return 560.0f + 85.0f * static_cast<float>(i) + 37.0f; }
constexpr float kGroupsY = 187.0f;
float CatalogX(int col) { return 60.0f + 100.0f * static_cast<float>(col) + 50.0f; }
float CatalogY(int row) { return 320.0f + 100.0f * static_cast<float>(row) + 50.0f; }

TEST_F(TilesShowcase, AllFourStartDealtAndDrawn)
{
    auto* memory = FindAs<CGGameMemorizerLevelObject>(u"memory");
    auto* groups = FindAs<CGGameSimilarityLevelObject>(u"groups");
    auto* catalog = FindAs<CGCatalogLevelObject>(u"catalog");
    auto* dice = FindAs<CGGameDiceLevelObject>(u"dice");
    ASSERT_TRUE(memory && groups && catalog && dice);
    EXPECT_EQ(memory->GetPairsLeft(), 2);
    EXPECT_EQ(groups->GetGroupsLeft(), 2);
    EXPECT_EQ(catalog->GetRemaining(), 8);
    EXPECT_EQ(catalog->m_nAvailableFlags & kSolvedStateBits, kSolvedStateBits);
    EXPECT_EQ(dice->GetStep(), CGGameDiceLevelObject::kIdle);
    ASSERT_NE(catalog->PeekStateTexture(), nullptr) << "the atlas did not load";
    EXPECT_EQ(catalog->GetTexWidth(), 256.0f);  // 192 texels rounded up to the surface
    for (const char16_t* name : {u"memory", u"groups", u"catalog"})
        EXPECT_GT(PixelsDrawnBy(name), 1000) << "nothing drawn by " << std::u16string(name).size();
    // The catalogue gives what is drawn after it its world matrix back.
    CGMatrix world;
    world.SetTranslation(3, 4, 0);
    m_r->SetWorldTransform(world);
    catalog->Draw(m_r);
    EXPECT_FLOAT_EQ(m_r->GetWorldMatrix().m[3][0], 3.0f);
}

TEST_F(TilesShowcase, EachCatalogueArrowPointsWhereItsClickTakesTheView)
{
    auto* catalog = FindAs<CGCatalogLevelObject>(u"catalog");
    ASSERT_NE(catalog, nullptr);
    // The upper button first: at the start only the later columns are to see.
    for (const auto& [x, y] : {std::pair{310, 370}, std::pair{310, 450}}) {
        SCOPED_TRACE(testing::Message() << "the button at " << x << ", " << y);
        DrawFrame();
        int pale = 0;
        const bool pointsRight = ArrowPointsRight(x, y, &pale);
        EXPECT_GT(pale, 100) << "no arrow drawn";
        const int32_t before = catalog->GetFirstCol();
        ClickTicked(static_cast<float>(x), static_cast<float>(y), 2);
        const int32_t after = catalog->GetFirstCol();
        ASSERT_NE(after, before) << "the click moved nothing";
        EXPECT_EQ(pointsRight, after > before) << "the view went the other way";
    }
}

TEST_F(TilesShowcase, TheDiceSayWhoseRowIsWhoseAndWhatAThrowDecides)
{
    auto* dice = FindAs<CGGameDiceLevelObject>(u"dice");
    ASSERT_NE(dice, nullptr);
    // Each side's five marks in one line: a fourth won turn does not wrap under the others.
    for (int side : {0, 5})
        for (int i = 1; i < 5; ++i) {
            EXPECT_EQ(dice->m_arrCheckRects[side + i].top, dice->m_arrCheckRects[side].top) << side + i;
            EXPECT_GT(dice->m_arrCheckRects[side + i].left, dice->m_arrCheckRects[side + i - 1].left) << side + i;
        }
    ExpectGoalsBeside({{u"tiles_dice_rule", u"dice", 60.0f},
                       {u"tiles_dice_you", u"dice", 16.0f},
                       {u"tiles_dice_computer", u"dice", 16.0f}});
    // Each row's name lies just above that row, clear of the other.
    const float top = dice->m_vPos.y;
    auto centreY = [&](const char16_t* name) {
        CGRect rc;
        return Find(name) && Find(name)->GetBoundingRect(rc, true) ? (rc.top + rc.bottom) / 2 : -1.0f;
    };
    const float you = centreY(u"tiles_dice_you"), computer = centreY(u"tiles_dice_computer");
    EXPECT_LT(you, top + dice->m_rcUser.top + 10.0f);
    EXPECT_GT(computer, top + dice->m_rcUser.bottom);
    EXPECT_LT(computer, top + dice->m_rcComp.top + 10.0f);
}

TEST_F(TilesShowcase, PlayingAllFourWithTheMouseCompletesTheLevelAcrossASaveAndReload)
{
    // Memory: a pair, a save while it waits to be compared, the other pair.
    ClickTicked(MemoryX(0), kMemoryY);
    ClickTicked(MemoryX(1), kMemoryY);
    EXPECT_EQ(FindAs<CGGameMemorizerLevelObject>(u"memory")->GetTurnState(), CGGameMemorizerLevelObject::kTwoUp);
    ASSERT_TRUE(SaveAndReload());
    auto* memory = FindAs<CGGameMemorizerLevelObject>(u"memory");
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetTurnState(), CGGameMemorizerLevelObject::kTwoUp);
    Tick(40);
    EXPECT_EQ(memory->TileAt(1)->m_nState, CGMemorizerTile::kMatched);
    ClickTicked(MemoryX(2), kMemoryY);
    ClickTicked(MemoryX(3), kMemoryY, 40);
    EXPECT_EQ(memory->GetTurnState(), CGGameMemorizerLevelObject::kOver);
    EXPECT_GT(PixelsDrawnBy(u"memory"), 1000);

    // Groups: a wrong pick first, then the coins and the gems.
    for (int i : {0, 1, 0, 2, 3, 1, 4})
        ClickTicked(GroupsX(i), kGroupsY);
    Tick(5);
    auto* groups = FindAs<CGGameSimilarityLevelObject>(u"groups");
    EXPECT_EQ(groups->GetGroupsLeft(), 0);
    EXPECT_TRUE(groups->IsSolved());

    // Catalogue: the window's four tiles, the button that scrolls, four more.
    auto* catalog = FindAs<CGCatalogLevelObject>(u"catalog");
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                ClickTicked(CatalogX(col), CatalogY(row));
        if (pass == 0) {
            EXPECT_EQ(catalog->GetRemaining(), 4);
            ClickTicked(310, 370, 2);  // "left": the later columns
            EXPECT_EQ(catalog->GetFirstCol(), 2);
        }
    }
    EXPECT_EQ(catalog->GetRemaining(), 0);
    EXPECT_FALSE(IsComplete());  // the dice game is still to play

    // Dice: "start" and the reveal until the third win.
    auto* dice = FindAs<CGGameDiceLevelObject>(u"dice");
    for (int turn = 0; turn < 5 && dice->GetUserWins() < 3; ++turn) {
        ClickTicked(680, 570, 45);
        if (IsComplete())
            break;  // the final variable completed the level; the ticks stopped
        EXPECT_EQ(dice->GetStep(), CGGameDiceLevelObject::kComputerShown);
        EXPECT_GT(PixelsDrawnBy(u"dice"), 50);
    }
    EXPECT_EQ(dice->GetUserWins(), 3);
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
}

} // namespace
