// The graph sliding puzzle: a ring of five shuffled and played as a player
// plays it, clicks counted against the true tiles with their sounds, the
// circle layout and the local transform, skip and editing mode, the editor
// tables, and its record against bytes written by hand, older versions and
// damaged copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "puzzles/tiles/graph_sliding.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "support/damaged_input.h"
#include "blocks_support.h"
#include "support/whole_records.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

using GraphTiles = std::vector<int32_t>;
using GraphPuzzle = CGGameGraphLevelObject;
using blockstest::Playing;

// Counts each flag change that sets any solved-state bit before passing it on, so tests can check
// that solving signals exactly once.
class CountingGraph : public GraphPuzzle {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if (set & kSolvedStateBits)
            ++m_nSolvedSignals;
        GraphPuzzle::OnFlagsChanged(set, cleared);
    }
    int m_nSolvedSignals = 0;
};

constexpr float kGraphPi = 3.14159265f;
// Tile i is home on node i and node 4 is empty when solved, matching GraphRing's true tiles.
const GraphTiles kGraphSolved = {0, 1, 2, 3, -1};

// Five nodes on a circle of radius 100 around (200, 200), each 40 x 40 and
// listing its two ring neighbours; true tiles 0-3, the last node empty.
template <class T = GraphPuzzle>
CRefPtr<T> GraphRing()
{
    // Node i lists (i + 4) % 5 and (i + 1) % 5 as neighbours, so node 0 neighbours nodes 4 and 1,
    // and every node has exactly its two ring neighbours.
    auto g = CRefPtr<T>::Adopt(new T());
    g->m_vPos = {200, 200, 5};
    g->m_fRadius = 100;
    g->m_vRealTileSize = {40, 40};
    for (int32_t i = 0; i < 5; ++i)
        g->AddNode(i == 4 ? -1 : i, {(i + 4) % 5, (i + 1) % 5});
    return g;
}

CGVector2 GraphNodePoint(int32_t node)
{
    // The world point of a node when the start angle is 0, the scale is 1 and there is no
    // rotation. Node 0 is at (300, 200), and node 1 is 72 degrees further round.
    const float a = 2 * kGraphPi / 5 * static_cast<float>(node);
    return {200 + 100 * std::cos(a), 200 + 100 * std::sin(a)};
}

bool ClickGraphNode(GraphPuzzle& g, int32_t node)
{
    const CGVector2 p = GraphNodePoint(node);
    return g.OnMouseLBtnDown(p.x, p.y, 1);
}

void SetGraphTiles(GraphPuzzle& g, const GraphTiles& tiles)
{
    // The empty node and the misplaced count are set by hand rather than left to Reset. The count
    // compares every node, the empty one included, with its true tile.
    int32_t misplaced = 0;
    for (int32_t i = 0; i < g.NodeCount(); ++i) {
        g.Node(i)->m_nCurID = tiles[static_cast<size_t>(i)];
        if (tiles[static_cast<size_t>(i)] != g.Node(i)->m_nTrueID)
            ++misplaced;
    }
    // The empty node is the index of -1; with no -1 that index is the list's size. The tile list
    // must hold at least NodeCount entries.
    g.SetState(static_cast<int32_t>(std::find(tiles.begin(), tiles.end(), -1) - tiles.begin()), misplaced);
}

class GraphSliding : public blockstest::BlocksSoundTest {
protected:
    template <class T = GraphPuzzle>
    CRefPtr<T> SoundedRing()
    {
        auto g = GraphRing<T>();
        // Sounds go through the fixture's manager, so Playing can tell which of the two sounds a
        // move started.
        g->SetDevices(nullptr, m_mgr);
        g->m_strSndEffectFilename.Assign(u"move.wav");
        g->m_strCantMoveSndEffectFilename.Assign(u"reset.wav");
        g->LoadSounds();
        return g;
    }
};

// ---- play

TEST_F(GraphSliding, AShuffledRingLeavesOneEmptyNodeAndANeighbourSlidesInHalfASecond)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        auto g = SoundedRing();
        g->Reset();
        GraphTiles tiles = g->CurrentTiles();
        EXPECT_EQ(std::count(tiles.begin(), tiles.end(), -1), 1);
        const int32_t empty = g->GetEmptyNode();
        ASSERT_GE(empty, 0);
        EXPECT_EQ(tiles[static_cast<size_t>(empty)], -1);
        int32_t misplaced = 0;
        for (size_t i = 0; i < tiles.size(); ++i)
            misplaced += tiles[i] != kGraphSolved[i] ? 1 : 0;
        EXPECT_EQ(g->GetMisplacedCount(), misplaced);
        std::sort(tiles.begin(), tiles.end());
        EXPECT_EQ(tiles, (GraphTiles{-1, 0, 1, 2, 3}));
        // A shuffle can land back on the solved ring. Then there is nothing to slide, and the rest
        // of the loop would test the wrong thing.
        if (misplaced == 0)
            continue;  // a shuffle back home is kept: nothing to play

        // On this ring the node after the empty one is always its neighbour, so the click must
        // move.
        const int32_t from = (empty + 1) % 5;
        const int32_t tile = g->Node(from)->m_nCurID;
        EXPECT_TRUE(ClickGraphNode(*g, from));
        EXPECT_EQ(g->Node(empty)->m_nCurID, tile);
        EXPECT_EQ(g->Node(from)->m_nCurID, -1);
        EXPECT_EQ(g->GetEmptyNode(), from);
        EXPECT_EQ(g->GetSlideNode(), empty);
        EXPECT_TRUE(Playing(g->MoveSound()));
        // The slide starts with the tile drawn at the node it left: the delta is that node's point
        // minus the empty node's point.
        const CGVector2 d = g->GetSlideDelta();
        const CGVector2 a = GraphNodePoint(from), b = GraphNodePoint(empty);
        EXPECT_NEAR(d.x, a.x - b.x, 1e-3);
        EXPECT_NEAR(d.y, a.y - b.y, 1e-3);
        // After 0.3 s the slide is still running; 0.2 s more reaches the half second and clears
        // it.
        g->Update(1, 0.3f);
        EXPECT_EQ(g->GetSlideNode(), empty);
        g->Update(2, 0.2f);
        EXPECT_EQ(g->GetSlideNode(), -1);
        EXPECT_FLOAT_EQ(g->GetSlideTime(), 0.0f);
        // Stopping the sounds lets the next seed's Playing checks see only its own move.
        Silence();
    }
}

TEST_F(GraphSliding, ClicksMoveAlongTheClickedNodesListAndKeepTheCount)
{
    const struct {
        const char* name;
        GraphTiles start;
        int32_t click;  // -1: the circle's middle, on no node
        GraphTiles tiles;
        int32_t misplaced;
        bool moves, cantMove, solved;
    } cases[] = {
        {"a tile leaves home: +1", {0, 1, -1, 2, 3}, 1, {0, -1, 1, 2, 3}, 4, true, false, false},
        {"a tile comes home: -1", {0, 1, -1, 2, 3}, 3, {0, 1, 2, -1, 3}, 2, true, false, false},
        {"between two wrong nodes: 0", {1, 0, -1, 2, 3}, 1, {1, -1, 0, 2, 3}, 5, true, false, false},
        {"onto the node that is empty when solved", {0, 2, 1, 3, -1}, 0, {-1, 2, 1, 3, 0}, 4, true, false, false},
        {"the last move signals at the click", {0, 1, 2, -1, 3}, 4, kGraphSolved, 0, true, false, true},
        {"no empty neighbour", {0, 2, 1, 3, -1}, 2, {0, 2, 1, 3, -1}, 2, false, true, false},
        {"the empty node itself", {0, 2, 1, 3, -1}, 4, {0, 2, 1, 3, -1}, 2, false, true, false},
        {"on no node", {0, 2, 1, 3, -1}, -1, {0, 2, 1, 3, -1}, 2, false, false, false},
    };
    // The counts include the empty node. From {0, 1, -1, 2, 3}, nodes 2, 3 and 4 differ from {0,
    // 1, 2, 3, -1}, making 3. Moving tile 1 onto node 2 makes node 1 differ too, so the count
    // becomes 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = SoundedRing<CountingGraph>();
        SetGraphTiles(*g, c.start);
        // A click in the circle's middle hits no node. It is still reported as handled but plays
        // neither sound.
        EXPECT_TRUE(c.click >= 0 ? ClickGraphNode(*g, c.click) : g->OnMouseLBtnDown(200, 200, 1));
        EXPECT_EQ(g->CurrentTiles(), c.tiles);
        EXPECT_EQ(g->GetMisplacedCount(), c.misplaced);
        EXPECT_EQ(Playing(g->MoveSound()), c.moves);
        EXPECT_EQ(Playing(g->CantMoveSound()), c.cantMove);
        EXPECT_EQ(g->m_nSolvedSignals, c.solved ? 1 : 0);
        if (c.solved) {
            // Signalled while the last slide still runs.
            EXPECT_EQ(g->GetSlideNode(), 3);
            EXPECT_FALSE(g->IsUIActive());
        }
        Silence();
    }
}

TEST_F(GraphSliding, NeighboursNamingNoNodeArePassedOverByTheClickAndTheShuffle)
{
    auto g = SoundedRing();
    // Entries naming no node, 9 and -3, are skipped, and node 4 is still found as the empty
    // neighbour.
    g->Node(0)->m_arrNeighbours = {9, -3, 4};
    SetGraphTiles(*g, {0, 2, 1, 3, -1});
    EXPECT_TRUE(ClickGraphNode(*g, 0));
    EXPECT_EQ(g->CurrentTiles(), (GraphTiles{-1, 2, 1, 3, 0}));
    Silence();

    // An empty node that lists only missing nodes never moves.
    auto lone = GraphRing();
    // Every neighbour of the empty node names no node, so a shuffle cannot move it, and Reset
    // leaves the ring solved with nothing misplaced.
    lone->Node(4)->m_arrNeighbours = {5, 100, -1};
    lone->Reset();
    EXPECT_EQ(lone->CurrentTiles(), kGraphSolved);
    EXPECT_EQ(lone->GetMisplacedCount(), 0);
    EXPECT_EQ(lone->GetEmptyNode(), 4);
}

TEST_F(GraphSliding, AHugeShiftIsCutShortAndShiftZeroOnlyLaysOutAndCounts)
{
    auto huge = GraphRing();
    // The largest shift must still finish and leave one of each tile with one empty node.
    huge->m_nGenerateShift = 0x7FFFFFFF;
    huge->Reset();
    GraphTiles shuffled = huge->CurrentTiles();
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (GraphTiles{-1, 0, 1, 2, 3}));

    auto g = GraphRing();
    g->m_nGenerateShift = 0;
    SetGraphTiles(*g, {1, 0, 2, 3, -1});
    // Empty node 7 names no node. The test shows that a reset with no shift leaves it alone and
    // only recounts and lays out.
    g->SetState(7, 0);
    g->m_fStartAngel = kGraphPi / 2;
    g->Reset();
    EXPECT_EQ(g->CurrentTiles(), (GraphTiles{1, 0, 2, 3, -1}));
    EXPECT_EQ(g->GetMisplacedCount(), 2);
    EXPECT_EQ(g->GetEmptyNode(), 7);  // left as it was
    const CGRect& rc = g->Node(0)->m_rcNode;
    // With a start angle of π/2, node 0's centre lies at (0, 100) from the puzzle's position. A 40
    // by 40 tile gives the rect (-20, 80, 20, 120), in coordinates that do not include the
    // position.
    EXPECT_NEAR(rc.left, -20, 1e-3);
    EXPECT_NEAR(rc.top, 80, 1e-3);
    EXPECT_NEAR(rc.right, 20, 1e-3);
    EXPECT_NEAR(rc.bottom, 120, 1e-3);
}

TEST_F(GraphSliding, HoverFollowsThePointerButNotOntoTheSlidingNode)
{
    auto g = GraphRing();
    SetGraphTiles(*g, {0, 2, 1, 3, -1});
    const CGVector2 p1 = GraphNodePoint(1), p0 = GraphNodePoint(0);
    EXPECT_TRUE(g->OnMouseMove(p1.x, p1.y, 0));
    EXPECT_EQ(g->GetHoverNode(), 1);
    ClickGraphNode(*g, 0);  // slides to node 4
    const CGVector2 p4 = GraphNodePoint(4);
    // Node 4 is now the sliding node, so the hover stays on node 1 rather than moving onto it.
    g->OnMouseMove(p4.x, p4.y, 0);
    EXPECT_EQ(g->GetHoverNode(), 1);
    g->OnMouseMove(p0.x, p0.y, 0);
    EXPECT_EQ(g->GetHoverNode(), 0);
    g->OnMouseMove(200, 200, 0);
    EXPECT_EQ(g->GetHoverNode(), -1);
    g->OnMouseMove(p1.x, p1.y, 0);
    EXPECT_TRUE(g->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(g->GetHoverNode(), -1);
}

TEST_F(GraphSliding, TheLocalTransformPlacesTheNodesAndAFlatScaleHitsNothing)
{
    auto g = GraphRing();
    SetGraphTiles(*g, {0, 2, 1, 3, -1});
    g->m_vScale = {2, 2, 1};
    g->m_fAngleZ = kGraphPi / 2;
    // Node 0 at (100, 0), doubled and turned a quarter: 200 below the position.
    EXPECT_EQ(g->NodeAt(200, 400), 0);
    EXPECT_EQ(g->NodeAt(200 + 200, 200), -1);
    CGRect rc;
    ASSERT_TRUE(g->GetBoundingRect(rc, false));
    float z = 0;
    // The 40 by 40 node doubles to 80, so the bounds reach 40 past node 0's centre: 440 hits and
    // 441 misses. The hit depth is the position's z, 5.
    EXPECT_TRUE(g->HitTest(200, 400 + 40, &z));  // the bounds' edge
    EXPECT_FLOAT_EQ(z, 5.0f);
    EXPECT_FALSE(g->HitTest(200, 400 + 41, &z));

    g->m_vScale = {0, 0, 1};
    g->m_fAngleZ = 0;
    EXPECT_EQ(g->NodeAt(200, 200), -1);
    // With a flat scale the click hits no node. It is still taken, but no tile moves.
    EXPECT_TRUE(ClickGraphNode(*g, 0));
    EXPECT_EQ(g->CurrentTiles(), (GraphTiles{0, 2, 1, 3, -1}));

    auto none = CRefPtr<GraphPuzzle>::Adopt(new GraphPuzzle());
    // A puzzle with no nodes hits nothing.
    EXPECT_FALSE(none->HitTest(0, 0, nullptr));
}

TEST_F(GraphSliding, AfterASkipOnlyEditingModeMovesTilesAndItCountsNothing)
{
    auto g = SoundedRing<CountingGraph>();
    SetGraphTiles(*g, {0, 2, 1, 3, -1});
    g->SkipGame();
    EXPECT_EQ(g->CurrentTiles(), kGraphSolved);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_FALSE(g->IsUIActive());
    // After the skip a click is taken but moves nothing and plays neither sound.
    EXPECT_TRUE(ClickGraphNode(*g, 0));
    EXPECT_EQ(g->CurrentTiles(), kGraphSolved);
    EXPECT_FALSE(Playing(g->MoveSound()));
    EXPECT_FALSE(Playing(g->CantMoveSound()));

    g->m_blEditingMode = true;
    // In editing mode the click moves tile 0 onto the empty node 4, but neither the misplaced
    // count nor the solved signals change.
    EXPECT_TRUE(ClickGraphNode(*g, 0));
    EXPECT_EQ(g->CurrentTiles(), (GraphTiles{-1, 1, 2, 3, 0}));
    EXPECT_EQ(g->GetMisplacedCount(), 0);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // The next start counts again; the flags stay.
    g->m_blEditingMode = false;
    g->m_nGenerateShift = 0;
    g->Reset();
    // A reset with no shift recounts {-1, 1, 2, 3, 0}. Nodes 0 and 4 differ from their true tiles,
    // giving 2, while the solved bits set by the skip remain.
    EXPECT_EQ(g->GetMisplacedCount(), 2);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    Silence();
}

TEST_F(GraphSliding, OnlyCommand13AndSkipBtnSkipButEveryCommandIsTaken)
{
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        bool skips;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, true}, {false, EGCEC_LevelComplete, nullptr, false},
        {true, 0, u"skip_btn", true},       {true, 0, u"reset", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto g = GraphRing<CountingGraph>();
        SetGraphTiles(*g, {0, 2, 1, 3, -1});
        CRefPtr<CGLevelEvent> e;
        if (c.isString) {
            auto* s = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
            s->m_strCmdID.Assign(c.text);
            e = CRefPtr<CGLevelEvent>::Adopt(s);
        } else {
            auto* cmd = static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent));
            cmd->m_nCmdID = c.command;
            e = CRefPtr<CGLevelEvent>::Adopt(cmd);
        }
        ASSERT_TRUE(e);
        g->OnEvent(e.Get());
        // Each event is marked processed, whether or not it skips.
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(g->m_nSolvedSignals, c.skips ? 1 : 0);
        EXPECT_EQ(g->CurrentTiles(), c.skips ? kGraphSolved : (GraphTiles{0, 2, 1, 3, -1}));
    }
}

// ---- editor tables

TEST_F(GraphSliding, TheEditorTablesOfThePuzzleAndItsNodes)
{
    auto g = CRefPtr<GraphPuzzle>::Adopt(new GraphPuzzle());
    EXPECT_EQ(g->GetClassID(), 1121);
    EXPECT_EQ(g->GetParamCount(), 36 + 17);
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } rows[] = {
        {u"GameGraph Level Object", nEPT_GroupBegin, u"GameGraph Level Object"},
        {u"m_vPos", nEPT_Vector3, u"Position"},
        {u"m_vScale", nEPT_Vector3, u"Scale"},
        {u"m_fAngleZ", nEPT_Float, u"Angel"},
        {u"m_strTexFilename", nEPT_FileName, u"Texture Filename"},
        {u"m_vTexTileSize", nEPT_Vector2, u"Tex Tile Size"},
        {u"m_vRealTileSize", nEPT_Vector2, u"Real Tile Size"},
        {u"m_fRadius", nEPT_Float, u"Radius"},
        {u"m_fStartAngel", nEPT_Float, u"Start Angel"},
        {u"m_strSndEffectFilename", nEPT_FileName, u"Move sound"},
        {u"m_strCantMoveSndEffectFilename", nEPT_FileName, u"San't move sound"},
        {u"m_nGenerateShift", nEPT_Int, u"Generate Shift"},
        {u"m_arrNodes", nEPT_Array, u"Nodes"},
        {u"m_blEditingMode", nEPT_Bool, u"Editing Mode"},
        {u"m_btnInit", nEPT_Button, u"Init"},
        {u"m_btnSkip", nEPT_Button, u"Skip"},
        {u"__GameGraph Level Object", nEPT_GroupEnd, u"GameGraph Level Object"},
    };
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        // The puzzle's own editor rows follow the 36 rows it shares, in this order, with these
        // captions.
        EXPECT_EQ(std::u16string(g->GetParamName(36 + i)), rows[i].name);
        EXPECT_EQ(g->GetParamType(rows[i].name), rows[i].type);
        EXPECT_EQ(std::u16string(g->GetParamCaption(rows[i].name)), rows[i].caption);
    }
    EXPECT_EQ(g->m_nFlags, 0x60000006u);
    EXPECT_EQ(g->m_nAvailableFlags, 0x600000C7u);
    EXPECT_EQ(std::u16string(g->GetName()), u"graph_");
    EXPECT_EQ(g->m_nGenerateShift, 10);

    // Nodes added and inserted lay the circle out; a swap does not.
    EXPECT_EQ(g->GetArrayElementType(u"m_arrNodes"), nEPT_Object);
    // Two added nodes lie at angles 0 and π on the default circle, putting node 1's centre at x =
    // -50.
    EXPECT_EQ(g->AddArrayElement(u"m_arrNodes"), 0);
    EXPECT_EQ(g->AddArrayElement(u"m_arrNodes"), 1);
    EXPECT_NEAR(RectCenter(g->Node(1)->m_rcNode).x, -50, 1e-3);
    // The insert lays three nodes 120 degrees apart, so the new node 0 sits at x = 50 and node 2
    // at 50 cos(4π/3) = -25.
    ASSERT_TRUE(g->InsertArrayElement(u"m_arrNodes", 0));
    EXPECT_EQ(g->NodeCount(), 3);
    EXPECT_NEAR(RectCenter(g->Node(0)->m_rcNode).x, 50, 1e-3);
    EXPECT_NEAR(RectCenter(g->Node(2)->m_rcNode).x, 50 * std::cos(4 * kGraphPi / 3), 1e-3);
    CEditParamValue v;
    // The start angle is edited in degrees and kept in radians. Setting 90 stores π/2, lays node 0
    // out at y = 50, and reads back as 90.
    v.SetFloat(90);
    ASSERT_TRUE(g->SetParamValue(u"m_fStartAngel", v));
    EXPECT_NEAR(g->m_fStartAngel, kGraphPi / 2, 1e-5);
    EXPECT_NEAR(RectCenter(g->Node(0)->m_rcNode).y, 50, 1e-3);
    ASSERT_TRUE(g->GetParamValue(u"m_fStartAngel", v));
    EXPECT_NEAR(v.m_fValue, 90, 1e-3);
    GraphPuzzle::CGGraphNode* first = g->Node(0);
    // A swap moves the node object but does not lay the circle out again, so it keeps y = 50 at
    // its new index.
    ASSERT_TRUE(g->SwapArrayElements(u"m_arrNodes", 0, 2));
    EXPECT_EQ(g->Node(2), first);
    EXPECT_NEAR(RectCenter(first->m_rcNode).y, 50, 1e-3);
    // Index 3 is past the three nodes, so the remove is refused.
    EXPECT_FALSE(g->RemoveArrayElement(u"m_arrNodes", 3));
    ASSERT_TRUE(g->RemoveArrayElement(u"m_arrNodes", 0));
    EXPECT_EQ(g->GetArraySize(u"m_arrNodes"), 2);

    // A node: setting the true tile puts it on the node; the neighbours are ints.
    GraphPuzzle::CGGraphNode* node = g->Node(0);
    EXPECT_EQ(node->GetClassID(), 1122);
    EXPECT_EQ(node->GetParamCount(), 2);
    v.SetInt(3);
    // Setting the true tile also puts that tile on the node.
    ASSERT_TRUE(node->SetParamValue(u"m_nTrueID", v));
    EXPECT_EQ(node->m_nCurID, 3);
    EXPECT_EQ(std::u16string(node->GetParamCaption(u"m_arrNeighbours")), u"Neighbours");
    EXPECT_EQ(node->GetArrayElementType(u"m_arrNeighbours"), nEPT_Int);
    EXPECT_EQ(node->AddArrayElement(u"m_arrNeighbours"), 0);
    v.SetInt(4);
    ASSERT_TRUE(node->SetArrayElement(u"m_arrNeighbours", 0, v));
    // The neighbours go from {4} to {0, 4}: the new entry is inserted as 0. Index 5 is past the
    // end and is refused.
    ASSERT_TRUE(node->InsertArrayElement(u"m_arrNeighbours", 0));
    EXPECT_FALSE(node->InsertArrayElement(u"m_arrNeighbours", 5));
    EXPECT_EQ(node->m_arrNeighbours, (GraphTiles{0, 4}));
    EXPECT_EQ(std::u16string(node->GetDisplayText()), u" -> 0 4 ");
    // The swap gives {4, 0}, and removing index 1 leaves {4}.
    ASSERT_TRUE(node->SwapArrayElements(u"m_arrNeighbours", 0, 1));
    ASSERT_TRUE(node->RemoveArrayElement(u"m_arrNeighbours", 1));
    EXPECT_FALSE(node->GetArrayElement(u"m_arrNeighbours", 1, v));
    ASSERT_TRUE(node->GetArrayElement(u"m_arrNeighbours", 0, v));
    EXPECT_EQ(v.m_nValue, 4);
    ASSERT_TRUE(node->ClearArray(u"m_arrNeighbours"));
    EXPECT_EQ(std::u16string(node->GetDisplayText()), u" -> ");
}

// ---- record

std::string GraphBasePart()
{
    return qxtest::BasePart(LOTID_GameGraph, GraphPuzzle::kFlags, GraphPuzzle::kAvailableFlags);
}

// Left, top, right and bottom, then a fifth float of 0, the five values CGRect::Set takes here.
std::string GraphRect(float l, float t, float r, float b) { return F32(l) + F32(t) + F32(r) + F32(b) + F32(0); }

// Two nodes laid on a circle of 30 from a start of 0: tile 1 on node 0, node 1 empty.
std::string GraphOwnPart(int32_t version)
{
    // Version, name, position, scale, angle, texture and move sound come first. Version 3 adds the
    // can't-move sound. Tile sizes, radius, shift 7, empty node 1 and misplaced count 2 follow.
    // Version 2 adds the start angle. Then come two nodes, each written as node version, current
    // tile, true tile, rect, neighbour count and neighbours.
    std::string s = I32(version) + Str(u"gr") + Vec3(10, 20, 30) + Vec3(1, 2, 1) + F32(0.5f) + Str(u"atlas.png") +
                    Str(u"move");
    if (version >= 3)
        s += Str(u"cant");
    s += F32(32) + F32(16) + F32(20) + F32(10) + F32(30) + I32(7) + I32(1) + I32(2);
    if (version >= 2)
        s += F32(0);
    s += I32(2);
    s += I32(1) + I32(1) + I32(0) + GraphRect(20, -5, 40, 5) + I32(1) + I32(1);
    s += I32(1) + I32(-1) + I32(1) + GraphRect(-40, -5, -20, 5) + I32(2) + I32(0) + I32(9);
    return s;
}

CRefPtr<GraphPuzzle> RecordedGraph()
{
    auto g = CRefPtr<GraphPuzzle>::Adopt(new GraphPuzzle());
    g->SetName(u"gr");
    g->m_vPos = {10, 20, 30};
    g->m_vScale = {1, 2, 1};
    g->m_fAngleZ = 0.5f;
    g->m_strTexFilename.Assign(u"atlas.png");
    g->m_strSndEffectFilename.Assign(u"move");
    g->m_strCantMoveSndEffectFilename.Assign(u"cant");
    g->m_vTexTileSize = {32, 16};
    g->m_vRealTileSize = {20, 10};
    g->m_fRadius = 30;
    g->m_nGenerateShift = 7;
    g->AddNode(0, {1});
    g->AddNode(1, {0, 9});
    g->Node(0)->m_nCurID = 1;
    g->Node(1)->m_nCurID = -1;
    // As laid out, without the rounding of the sine of pi.
    g->Node(0)->m_rcNode.Set(20, -5, 40, 5);
    g->Node(1)->m_rcNode.Set(-40, -5, -20, 5);
    // Node 1 is empty. Both nodes hold the wrong tile, so the misplaced count is 2.
    g->SetState(1, 2);
    return g;
}

TEST_F(GraphSliding, TheRecordIsTheHandWrittenBytesBothWays)
{
    const std::string golden = GraphBasePart() + GraphOwnPart(3);
    EXPECT_EQ(qxtest::WriteWhole(*RecordedGraph()), golden);
    int64_t left = -1;
    auto read = qxtest::ReadWhole(golden, &left);
    auto* g = dynamic_cast<GraphPuzzle*>(read.Get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(g->CurrentTiles(), (GraphTiles{1, -1}));
    EXPECT_EQ(g->Node(1)->m_arrNeighbours, (GraphTiles{0, 9}));
    EXPECT_EQ(g->GetEmptyNode(), 1);
    EXPECT_EQ(g->GetMisplacedCount(), 2);
    EXPECT_EQ(qxtest::WriteWhole(*g), golden);
}

TEST_F(GraphSliding, OlderVersionsKeepTheFieldsTheyLackAndTheNodeVersionIsNotRead)
{
    const struct {
        int32_t version;
        const char16_t* cantMove;
        float startAngle;
    } cases[] = {{1, u"", 0.25f}, {2, u"", 0.0f}, {3, u"cant", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A start angle that a version 1 record cannot replace.
        auto g = CRefPtr<GraphPuzzle>::Adopt(new GraphPuzzle());
        // The start angle is set before reading because a version 1 record has no start angle and
        // must leave it at 0.25.
        g->m_fStartAngel = 0.25f;
        CGMemBuffer b;
        const std::string bytes = GraphBasePart() + GraphOwnPart(c.version);
        b.SetSize(static_cast<uint32_t>(bytes.size()));
        b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
        CGRecord r(b, CGRecord::Mode::Read);
        int32_t type = 0;
        // The object type at the front of the base part is read off first, so Serialize starts at
        // the puzzle's own bytes.
        ASSERT_TRUE(r.Int32(type));
        ASSERT_TRUE(g->Serialize(r));
        EXPECT_EQ(r.BytesLeft(), 0);
        EXPECT_EQ(std::u16string(g->m_strCantMoveSndEffectFilename.c_str()), c.cantMove);
        EXPECT_FLOAT_EQ(g->m_fStartAngel, c.startAngle);
        EXPECT_EQ(g->NodeCount(), 2);
    }
    std::string odd = GraphBasePart() + GraphOwnPart(3);
    // Node 1 is three ints, a five-float rect, a count and two neighbours: 44 bytes. Node 0, with
    // one neighbour, is 40. So this offset is node 0's version.
    const size_t firstNode = odd.size() - 44 - 40;  // node 0 holds one neighbour, node 1 two
    odd.replace(firstNode, 4, I32(77));  // any node version reads
    EXPECT_TRUE(qxtest::ReadWhole(odd));
    std::string later = GraphBasePart() + GraphOwnPart(3);
    // The four bytes after the base part are the version, and version 4 is refused.
    later.replace(GraphBasePart().size(), 4, I32(4));
    EXPECT_FALSE(qxtest::ReadWhole(later));
}

TEST_F(GraphSliding, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    for (const auto& v : qxtest::Damaged(GraphBasePart() + GraphOwnPart(3))) {
        SCOPED_TRACE(v.what);
        auto read = qxtest::ReadWhole(v.bytes);
        auto* g = dynamic_cast<GraphPuzzle*>(read.Get());
        if (!g)
            continue;
        for (int32_t i = 0; i < g->NodeCount(); ++i) {
            // Each node is clicked at its rect's centre carried through the local transform, so
            // the clicks land wherever a damaged record put the nodes.
            const CGVector2 c = RectCenter(g->Node(i)->m_rcNode);
            CGVector2 p = c;
            p.Transform(g->LocalTransform());
            g->OnMouseMove(p.x, p.y, 0);
            g->OnMouseLBtnDown(p.x, p.y, 1);
        }
        g->Update(3, 1.0f);
        // The shift is capped at 40 to bound the reset's shuffle, whatever value the damaged
        // record held.
        g->m_nGenerateShift = std::min(g->m_nGenerateShift, 40);
        g->Reset();
        g->SkipGame();
        EXPECT_FALSE(qxtest::WriteWhole(*g).empty());
    }
}

} // namespace
