// The graphs showcase played as a player plays it: the house traced in one
// stroke from an odd node, three rings moved in seven drags, and 8, 5, 3
// bottles brought to 4 in seven pours, all by level mouse input on fixed
// level-clock ticks, with a save and a reload in the middle; then the level
// completes.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <map>
#include <utility>
#include <vector>

#include "puzzles/logic/euler_graph.h"
#include "puzzles/logic/hanoi_tower.h"
#include "puzzles/logic/pour.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

using Euler = CGGameEulerGraphLevelObject;
using Hanoi = CGGameHanoiTowerLevelObject;
using Pour = CGGamePourLevelObject;

class GraphsShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_graphs"));
    }

    Euler* House() const { return FindAs<Euler>(u"euler_house"); }
    Hanoi* Towers() const { return FindAs<Hanoi>(u"hanoi_three"); }
    Pour* Bottles() const { return FindAs<Pour>(u"pour_853"); }

    // A node's centre in the level (the house is neither scaled nor turned).
    void ClickNode(int32_t node)
    {
        Euler* e = House();
        ASSERT_NE(e, nullptr);
        const CGVector2& p = e->GetNode(node)->m_vPos;
        Click(e->m_vPos.x + p.x, e->m_vPos.y + p.y);
        Tick(1);
    }

    // The top ring of one tower dragged, the button held, onto another.
    void MoveRing(int32_t from, int32_t to)
    {
        Hanoi* h = Towers();
        ASSERT_NE(h, nullptr);
        const auto& tower = h->Tower(from);
        ASSERT_GT(tower.GetCount(), 0);
        const CGVector2 a = tower.GetAt(tower.GetCount() - 1)->m_vPos;
        const CGRect& rc = h->TowerRect(to);
        const CGVector2 b{(rc.left + rc.right) * 0.5f, (rc.top + rc.bottom) * 0.5f};
        const float x0 = h->m_vPos.x + a.x, y0 = h->m_vPos.y + a.y;
        const float x1 = h->m_vPos.x + b.x, y1 = h->m_vPos.y + b.y;
        m_level->OnMouseMove(x0, y0, 0);
        m_level->OnMouseLBtnDown(x0, y0, 1);
        for (int step = 1; step <= 4; ++step) {
            const float t = static_cast<float>(step) / 4.0f;
            m_level->OnMouseMove(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1);
            Tick(1);
        }
        m_level->OnMouseLBtnUp(x1, y1, 0);
        Tick(1);
        ASSERT_EQ(h->GetDraggedRing(), nullptr);
    }

    // A click on the source, one on the target, and ticks until the pour ends.
    void PourInto(int32_t from, int32_t to)
    {
        for (int32_t i : {from, to}) {
            Pour* p = Bottles();
            ASSERT_NE(p, nullptr);
            const auto* b = p->GetBottle(i);
            Click(p->m_vPos.x + b->m_vPos.x, p->m_vPos.y + b->m_vPos.y);
        }
        ASSERT_TRUE(Bottles()->IsPouring()) << from << " -> " << to;
        for (int i = 0; i < 600 && Bottles()->IsPouring(); ++i)
            Tick(1);
        Tick(1);
    }
};

TEST_F(GraphsShowcase, AllThreeStartUnsolvedAndDraw)
{
    ASSERT_NE(House(), nullptr);
    ASSERT_NE(Towers(), nullptr);
    ASSERT_NE(Bottles(), nullptr);
    EXPECT_FALSE(House()->IsSolved());
    EXPECT_EQ(Towers()->Tower(Hanoi::kTowerStart).GetCount(), 3);
    EXPECT_FALSE(Bottles()->IsSolved());
    for (const char16_t* name : {u"euler_house", u"hanoi_three", u"pour_853"})
        EXPECT_GT(PixelsDrawnBy(name), 500) << "nothing drawn";
}

TEST_F(GraphsShowcase, EachBottleSaysWhatItHoldsAndTheFirstWhatItIsToKeep)
{
    const char16_t* labels[] = {u"graphs_bottle_8", u"graphs_bottle_5", u"graphs_bottle_3"};
    ExpectGoalsBeside({{labels[0], u"pour_853", 20.0f}, {labels[1], u"pour_853", 20.0f}, {labels[2], u"pour_853", 20.0f}});
    Pour* p = Bottles();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->m_arrBottles.GetCount(), 3);
    for (int i = 0; i < p->m_arrBottles.GetCount(); ++i) {
        const auto* bottle = p->m_arrBottles.GetAt(i);
        // The label under the bottle: the one whose middle lies nearest across.
        const float x = p->m_vPos.x + bottle->m_vPos.x;
        const char16_t* under = nullptr;
        float best = 1e9f;
        for (const char16_t* label : labels) {
            CGRect rc;
            if (!Find(label) || !Find(label)->GetBoundingRect(rc, true))
                continue;
            const float d = std::abs((rc.left + rc.right) / 2 - x);
            if (d < best) {
                best = d;
                under = label;
            }
        }
        ASSERT_NE(under, nullptr);
        const std::u16string text = m_texts->GetLocString(under);
        const std::u16string holds = std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(bottle->m_fMaxVolume)));
        EXPECT_NE(text.find(holds), std::u16string::npos) << "bottle " << i << " is not named by its size";
        if (i == 0) {
            const std::u16string keep(1, static_cast<char16_t>(u'0' + static_cast<int>(p->m_fTargetFirstBottleVolume)));
            EXPECT_NE(text.find(keep, 1), std::u16string::npos) << "the first bottle's goal is not said";
        }
    }
}

TEST_F(GraphsShowcase, TheHouseHasExactlyTwoOddNodes)
{
    ASSERT_NE(House(), nullptr);
    std::map<int32_t, int> degree;
    for (const CGEdge& e : House()->GetEdges()) {
        ++degree[e.m_nNodeA];
        ++degree[e.m_nNodeB];
    }
    std::vector<int32_t> odd;
    for (const auto& [node, d] : degree)
        if (d % 2)
            odd.push_back(node);
    // The stroke below starts at node 0.
    EXPECT_EQ(odd, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(House()->GetEdges().size(), 6u);
}

TEST_F(GraphsShowcase, SolvingAllThreeByMouseCompletesTheLevelAcrossASaveAndReload)
{
    const std::vector<int32_t> stroke = {0, 4, 1, 0, 3, 2, 1};
    const std::pair<int32_t, int32_t> rings[] = {{0, 2}, {0, 1}, {2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}};
    const std::pair<int32_t, int32_t> pours[] = {{0, 1}, {1, 2}, {2, 0}, {1, 2}, {0, 1}, {1, 2}, {2, 0}};

    // Halfway through each puzzle...
    for (size_t i = 0; i < 3; ++i)
        ClickNode(stroke[i]);
    for (size_t i = 0; i < 3; ++i)
        MoveRing(rings[i].first, rings[i].second);
    for (size_t i = 0; i < 3; ++i)
        PourInto(pours[i].first, pours[i].second);
    EXPECT_EQ(House()->GetTracedEdges().size(), 2u);
    EXPECT_EQ(Towers()->Tower(Hanoi::kTowerMiddle).GetCount(), 2);
    EXPECT_FLOAT_EQ(Bottles()->GetBottle(0)->m_fCurVolume, 6.0f);

    // ...a saved game goes on where it stopped.
    ASSERT_TRUE(SaveAndReload());
    ASSERT_NE(House(), nullptr);
    EXPECT_EQ(House()->GetTracedEdges().size(), 2u);
    EXPECT_EQ(House()->GetCurNode(), 1);
    EXPECT_EQ(Towers()->Tower(Hanoi::kTowerMiddle).GetCount(), 2);
    EXPECT_FLOAT_EQ(Bottles()->GetBottle(0)->m_fCurVolume, 6.0f);

    for (size_t i = 3; i < stroke.size(); ++i)
        ClickNode(stroke[i]);
    EXPECT_TRUE(House()->IsSolved());
    for (size_t i = 3; i < std::size(rings); ++i)
        MoveRing(rings[i].first, rings[i].second);
    EXPECT_TRUE(Towers()->IsSolved());
    Tick(30);
    EXPECT_FALSE(IsComplete());  // two of three solved
    for (size_t i = 3; i < std::size(pours); ++i)
        PourInto(pours[i].first, pours[i].second);
    EXPECT_TRUE(Bottles()->IsSolved());
    EXPECT_FLOAT_EQ(Bottles()->GetBottle(0)->m_fCurVolume, 4.0f);
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    // The finished puzzles stay on screen.
    EXPECT_GT(PixelsDrawnBy(u"hanoi_three"), 500);
}

} // namespace
