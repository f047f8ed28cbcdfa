// The Euler path: clicks as a player makes them on a triangle and on a
// five-node house, edge building, picking through the local transform, the
// commands, and the record against bytes written by hand, a saved stroke
// going on and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "logic_support.h"
#include "puzzles/logic/euler_graph.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;
using leveltest::Byte;

namespace {

using Euler = CGGameEulerGraphLevelObject;
using Node = CGGameEulerGraphLevelObject::CGGraphNode;
using Lists = std::vector<std::vector<int32_t>>;

// Node i stands at 100 * i on x; its neighbour IDs are lists[i].
template <class T = Euler>
CRefPtr<T> Graph(const Lists& lists)
{
    // Node i gets ID i and sits at (100 * i, 0), so ClickNode can reach any node from its index
    // alone.
    auto g = CRefPtr<T>::Adopt(new T());
    for (size_t i = 0; i < lists.size(); ++i) {
        auto* n = new Node();
        n->m_nID = static_cast<int32_t>(i);
        n->m_vPos = {100.0f * static_cast<float>(i), 0.0f};
        n->m_arrNeighbours = lists[i];
        // The object takes ownership of each raw node.
        g->m_arrNodes.Adopt(n);
    }
    // The edges are built from the neighbour lists here, so the lists must be filled in before
    // this call.
    g->ResetGame();
    return g;
}

// Each edge is listed at one end only, giving 0-1, 0-2 and 1-2.
const Lists kTriangle = {{1, 2}, {2}, {}};
// A square 0-1-2-3 with a roof 4 over 0 and 1: nodes 0 and 1 are odd.
const Lists kHouse = {{1, 3, 4}, {2, 4}, {3}, {}, {}};

void ClickNode(Euler& g, int32_t node)
{
    // -1 clicks where no node is.
    const float x = node < 0 ? 50.0f : 100.0f * static_cast<float>(node);
    // The -1 point (50, 60) lies between nodes 0 and 1 and 60 below them, where the picking test
    // expects no node.
    g.OnMouseLBtnDown(x, node < 0 ? 60.0f : 0.0f, 1);
}

std::vector<std::pair<int32_t, int32_t>> Stroke(const Euler& g)
{
    std::vector<std::pair<int32_t, int32_t>> s;
    // The traced edges come back in stroke order, each as its stored pair of node IDs.
    for (const CGEdge& e : g.GetTracedEdges())
        s.emplace_back(e.m_nNodeA, e.m_nNodeB);
    return s;
}

class EulerGraph : public CellPuzzles {};

TEST_F(EulerGraph, ClicksTraceUndoAndLetGoAsAPlayerSeesThem)
{
    const struct {
        const char* name;
        const Lists* graph;
        std::vector<int32_t> clicks;
        int32_t cur;
        std::vector<std::pair<int32_t, int32_t>> stroke;
        bool solved;
    } cases[] = {
        {"the first click selects", &kTriangle, {2}, 2, {}, false},
        {"a click on no node changes nothing", &kTriangle, {-1, 0, -1}, 0, {}, false},
        {"the current node with an empty stroke is let go", &kTriangle, {0, 0}, -1, {}, false},
        {"a joined node traces the edge", &kTriangle, {0, 1}, 1, {{0, 1}}, false},
        {"an edge from either end", &kTriangle, {1, 0}, 0, {{0, 1}}, false},
        {"the far end of the last edge undoes it", &kTriangle, {0, 1, 2, 1}, 1, {{0, 1}}, false},
        {"undone to the start, then let go", &kTriangle, {0, 1, 0, 0}, -1, {}, false},
        {"the current node with a stroke stays", &kTriangle, {0, 1, 1}, 1, {{0, 1}}, false},
        {"every edge solves", &kTriangle, {0, 1, 2, 0}, -1, {{0, 1}, {1, 2}, {0, 2}}, true},
        {"no edge: can't move, nothing changes", &kHouse, {0, 2}, 0, {}, false},
        {"a traced edge other than the last changes nothing", &kHouse, {0, 4, 1, 0, 4}, 0, {{0, 4}, {1, 4}, {0, 1}},
         false},
        {"the house from an odd node", &kHouse, {0, 4, 1, 0, 3, 2, 1}, -1,
         {{0, 4}, {1, 4}, {0, 1}, {0, 3}, {2, 3}, {1, 2}}, true},
        {"the house from an even node sticks", &kHouse, {2, 3, 0, 1, 4, 0}, 0, {{2, 3}, {0, 3}, {0, 1}, {1, 4}, {0, 4}},
         false},
    };
    // Each case starts from a new graph, so the clicks of one case never carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Graph<Counting<Euler>>(*c.graph);
        for (int32_t n : c.clicks)
            ClickNode(*g, n);
        EXPECT_EQ(g->GetCurNode(), c.cur);
        EXPECT_EQ(Stroke(*g), c.stroke);
        EXPECT_EQ(g->IsSolved(), c.solved);
        // Counts how often the solved state was set: once for a solve, never otherwise.
        EXPECT_EQ(g->m_nSolvedSet, c.solved ? 1 : 0);
        // The edges' own marks follow the stroke.
        int marked = 0;
        for (const CGEdge& e : g->GetEdges())
            marked += e.m_blTraced ? 1 : 0;
        EXPECT_EQ(marked, static_cast<int>(c.stroke.size()));
    }
}

TEST_F(EulerGraph, SolvedIgnoresClicksUnlessEditingAndAGraphWithoutEdgesSolvesAtTheSecondClick)
{
    // With no edges, the second distinct node click solves at once, since there is nothing left to
    // trace.
    auto g = Graph<Counting<Euler>>({{}, {}});
    ClickNode(*g, 0);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->GetCurNode(), 0);
    ClickNode(*g, 1);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSet, 1);
    // A solved puzzle ignores the click, and the current node stays cleared from the solve.
    ClickNode(*g, 1);
    EXPECT_EQ(g->GetCurNode(), -1);  // solved: ignored
    // Editing mode lets clicks through after the solve; the next solve must not set the solved
    // state a second time.
    g->m_blEditingMode = true;
    ClickNode(*g, 1);
    EXPECT_EQ(g->GetCurNode(), 1);
    ClickNode(*g, 0);  // solved again, nothing newly set
    EXPECT_EQ(g->m_nSolvedSet, 1);
}

TEST_F(EulerGraph, HoverSaysWhetherAClickWouldMove)
{
    auto g = Graph(kHouse);
    g->OnMouseMove(200, 0, 0);
    EXPECT_TRUE(g->IsMouseOver());
    EXPECT_EQ(g->GetOverNode(), 2);
    EXPECT_TRUE(g->IsOverValid());  // no start yet: any node
    // After the stroke 0-4-1 the current node is 1. Edges 1-2 and 0-1 are untraced, 4 undoes the
    // last edge, and there is no edge 1-3.
    for (int32_t n : {0, 4, 1})
        ClickNode(*g, n);
    const struct {
        int32_t node;
        bool valid;
    } hovers[] = {{2, true}, {4, true}, {0, true}, {3, false}, {-1, false}};
    for (const auto& h : hovers) {
        SCOPED_TRACE(h.node);
        g->OnMouseMove(h.node < 0 ? 50.0f : 100.0f * static_cast<float>(h.node), h.node < 0 ? 60.0f : 0.0f, 0);
        EXPECT_EQ(g->GetOverNode(), h.node);
        EXPECT_EQ(g->IsOverValid(), h.valid);
    }
    ClickNode(*g, 0);
    // After the click on 0 the stroke ends 1-0, so hovering 4 would reach 0-4, which is traced but
    // is no longer the last edge.
    g->OnMouseMove(400, 0, 0);  // 0-4 is traced but no longer the last
    EXPECT_FALSE(g->IsOverValid());
    g->OnMouseLeave(0, 0, 0);
    EXPECT_FALSE(g->IsMouseOver());
}

// Edges are expected in node order, then in each node's list order, with one edge per pair of
// nodes whatever its direction.
TEST_F(EulerGraph, EdgesAreBuiltOnceFromTheNodesThatExist)
{
    const struct {
        const char* name;
        Lists lists;
        std::vector<std::pair<int32_t, int32_t>> edges;
    } cases[] = {
        {"both ends listing", {{1}, {0}}, {{0, 1}}},
        {"a repeated ID", {{1, 1}, {}}, {{0, 1}}},
        {"a self loop", {{0}, {}}, {{0, 0}}},
        {"list order", {{2, 1}, {2}, {}}, {{0, 2}, {0, 1}, {1, 2}}},
        {"an ID beyond the nodes and a negative one are left out", {{5, -1, 1}, {}}, {{0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Graph(c.lists);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const CGEdge& e : g->GetEdges())
            got.emplace_back(e.m_nNodeA, e.m_nNodeB);
        EXPECT_EQ(got, c.edges);
    }
    // A node whose own ID names no node gives no edge.
    auto g = Graph({{1}, {}});
    // The edges are matched by the nodes' IDs, not their indexes. Once node 0 is named 9, the ID 1
    // in its list still finds node 1, but the expected result has no edge at all.
    g->GetNode(0)->m_nID = 9;
    g->ResetGame();
    EXPECT_TRUE(g->GetEdges().empty());
}

TEST_F(EulerGraph, NodesArePickedThroughTheInverseOfTheLocalTransform)
{
    auto g = Graph({{1}, {}});
    g->GetNode(0)->m_vPos = {10.0f, 0.0f};
    // At (10, 5) node 1 lies inside node 0's radius. The picking expects node 0, the lower index,
    // wherever both nodes hit.
    g->GetNode(1)->m_vPos = {10.0f, 5.0f};  // overlaps node 0: the lower index wins
    g->m_vPos = {100.0f, 50.0f, 3.0f};
    g->m_vScale = {2.0f, 2.0f, 1.0f};
    // 1.5707964 radians is a quarter turn, so local x maps to world y.
    g->m_fAngleZ = 1.5707964f;
    // Local (10, 0): scaled to (20, 0), turned to (0, 20), moved to (100, 70).
    EXPECT_EQ(g->NodeFromPoint(100.0f, 70.0f), 0);
    EXPECT_NEAR(g->GetMouseLocal().x, 10.0f, 1e-4f);
    EXPECT_NEAR(g->GetMouseLocal().y, 0.0f, 1e-4f);
    // 16 local units are 32 here: 31 away still hits, 33 away does not.
    EXPECT_EQ(g->NodeFromPoint(100.0f, 70.0f - 31.0f), 0);
    EXPECT_EQ(g->NodeFromPoint(100.0f, 70.0f - 33.0f), -1);
    // Local (10, 5) lies at (90, 70): node 0 is 5 local units away too.
    EXPECT_EQ(g->NodeFromPoint(90.0f, 70.0f), 0);
    // A flattened space hits nothing.
    g->m_vScale = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(g->NodeFromPoint(100.0f, 50.0f), -1);
    g->OnMouseLBtnDown(100.0f, 50.0f, 1);
    EXPECT_EQ(g->GetCurNode(), -1);
}

TEST_F(EulerGraph, BoundsHoldTheNodesThroughTheLocalTransform)
{
    // Nodes sit at x 0..300 and m_rcGame spans -10..10 by -20..20. Their union, -10..300 by
    // -20..20, moved by (5, 6), gives -5..305 by -14..26. Node 3's centre sets the right edge; its
    // radius adds nothing to it.
    auto g = Graph({{}, {}, {}, {}});  // nodes out to x = 300
    g->m_rcGame.Set(-10, -20, 10, 20, 0);
    g->m_vPos = {5, 6, 7};
    CGRect rc;
    ASSERT_TRUE(g->GetBoundingRect(rc, true));
    EXPECT_FLOAT_EQ(rc.left, -5.0f);
    EXPECT_FLOAT_EQ(rc.right, 305.0f);
    EXPECT_FLOAT_EQ(rc.top, -14.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 26.0f);
    float z = 0;
    // The bounds' corner counts as a hit and reports m_vPos.z as the depth; half a unit past the
    // right edge does not.
    EXPECT_TRUE(g->HitTest(305.0f, 26.0f, &z));
    EXPECT_FLOAT_EQ(z, 7.0f);
    EXPECT_FALSE(g->HitTest(305.5f, 0.0f, nullptr));
    EXPECT_FLOAT_EQ(g->GetWorldPos().x, 5.0f);
}

TEST_F(EulerGraph, CommandsSkipExactlyResetInAnyCaseAndAreAllTaken)
{
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        bool skips, resets;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, true, false},   {false, EGCEC_LevelComplete, nullptr, false, false},
        {true, 0, u"skip_btn", true, false},         {true, 0, u"btn_skip", true, false},
        {true, 0, u"SKIP_BTN", false, false},        {true, 0, u"reset", false, true},
        {true, 0, u"ReSeT", false, true},            {true, 0, u"reset_btn", false, false},
        {true, 0, u"", false, false},                {true, 0, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto g = Graph<Counting<Euler>>(kTriangle);
        // Every case starts from the stroke 0-1 with node 1 current, so a skip, a reset and no
        // change can each be told apart.
        ClickNode(*g, 0);
        ClickNode(*g, 1);
        auto e = Command(c.isString, c.command, c.text);
        ASSERT_TRUE(e);
        g->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(g->IsSolved(), c.skips);
        EXPECT_EQ(g->m_nSolvedSet, c.skips ? 1 : 0);
        EXPECT_EQ(g->GetTracedEdges().size(), c.skips ? 3u : (c.resets ? 0u : 1u));
        EXPECT_EQ(g->GetCurNode(), c.skips || c.resets ? -1 : 1);
    }
    // A skip on a solved puzzle reports nothing new; a reset keeps the flags.
    auto g = Graph<Counting<Euler>>(kTriangle);
    g->SkipGame();
    // The second skip finds the puzzle solved already, sets nothing and leaves the solved bits out
    // of m_nLastSet.
    g->SkipGame();
    EXPECT_EQ(g->m_nSolvedSet, 1);
    EXPECT_EQ(g->m_nLastSet & kSolvedStateBits, 0u);
    // Resetting clears the game, but the flags keep the solved bits.
    g->ResetGame();
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(EulerGraph, TheNodeEditsItsNeighboursAndShowsThem)
{
    auto n = CRefPtr<Node>::Adopt(new Node());
    EXPECT_EQ(n->GetParamCount(), 3);
    EXPECT_EQ(n->GetArrayElementType(u"m_arrNeighbours"), nEPT_Int);
    EXPECT_EQ(n->AddArrayElement(u"m_arrNeighbours"), 0);
    CEditParamValue v;
    v.SetInt(4);
    EXPECT_TRUE(n->SetArrayElement(u"m_arrNeighbours", 0, v));
    // Inserting at 0 pushes the 4 back and puts a 0 in front.
    EXPECT_TRUE(n->InsertArrayElement(u"m_arrNeighbours", 0));
    EXPECT_EQ(n->m_arrNeighbours, (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(std::u16string(n->GetDisplayText()), u" -> 0 4 ");
    auto other = CRefPtr<Node>::Adopt(new Node());
    // This pointer is read after another node builds its own text; it must still hold node n's
    // text, so each node keeps its own buffer.
    const char16_t* first = n->GetDisplayText();
    other->GetDisplayText();
    EXPECT_EQ(std::u16string(first), u" -> 0 4 ");  // each node keeps its own text
    v.SetFloat(1.0f);
    // m_nID is an int parameter, and a float value is refused.
    EXPECT_FALSE(n->SetParamValue(u"m_nID", v));

    auto g = Graph({});
    EXPECT_EQ(g->GetParamCount(), 36 + 21);
    EXPECT_EQ(g->AddArrayElement(u"m_arrNodes"), 0);
    EXPECT_EQ(g->AddArrayElement(u"m_arrNodes"), 1);
    g->GetNode(1)->m_nID = 7;
    // Inserting at index 1 moves the node with ID 7 to index 2.
    EXPECT_TRUE(g->InsertArrayElement(u"m_arrNodes", 1));
    EXPECT_EQ(g->GetNode(2)->m_nID, 7);
    v.SetFloat(90.0f);
    // The value set is in degrees; it is stored in radians.
    ASSERT_TRUE(g->SetParamValue(u"m_fAngleZ", v));
    EXPECT_NEAR(g->m_fAngleZ, 1.5707964f, 1e-6f);
    EXPECT_EQ(g->GetParamEditFlags(u"m_pGeomVertNormal"), 0x300);
}

// ---- record

// Three nodes of the triangle, the stroke 0 -> 1, no pictures.
CRefPtr<Euler> RecordedGraph()
{
    auto g = Graph(kTriangle);
    g->GetNode(2)->m_vPos = {200.0f, 30.0f};
    ClickNode(*g, 0);
    ClickNode(*g, 1);
    g->SetName(u"eg");
    g->m_vPos = {1, 2, 3};
    g->m_vScale = {2, 2, 1};
    g->m_fAngleZ = 0.5f;
    g->m_fNodeRadius = 20;
    g->m_rcGame.Set(-50, -40, 250, 40, 0);
    g->m_strSndEffectFilename.Assign(u"mv");
    g->m_strTexSelectedFilename.Assign(u"s.png");
    return g;
}

std::string NodeBytes(int32_t id, float x, float y, std::initializer_list<int32_t> neighbours)
{
    // A leading 1, then the ID, the position, and the neighbour count followed by the IDs.
    std::string s = I32(1) + I32(id) + F32(x) + F32(y) + I32(static_cast<int32_t>(neighbours.size()));
    for (int32_t n : neighbours)
        s += I32(n);
    return s;
}

// One flag byte and three zero bytes, then the two node IDs.
std::string Edge(bool traced, int32_t a, int32_t b) { return Byte(traced ? 1 : 0) + std::string(3, '\0') + I32(a) + I32(b); }

std::string EulerPart(const std::string& stroke, int32_t cur)
{
    // The transform, the radius, m_rcGame, the sound and picture names, and four zeros come first.
    // The three nodes, a zero byte, the stroke and the current node follow.
    return I32(1) + Str(u"eg") + Vec3(1, 2, 3) + Vec3(2, 2, 1) + F32(0.5f) + F32(20) + Rect(-50, -40, 250, 40, 0) +
           Str(u"mv") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"s.png") + I32(0) + I32(0) + I32(0) + I32(0) +
           I32(3) + NodeBytes(0, 0, 0, {1, 2}) + NodeBytes(1, 100, 0, {2}) + NodeBytes(2, 200, 30, {}) + Byte(0) +
           stroke + I32(cur);
}

TEST_F(EulerGraph, TheRecordIsTheHandWrittenBytesAndAStrokeGoesOn)
{
    // The stroke holds one traced edge, 0-1, and node 1 is current, matching RecordedGraph.
    const std::string golden = BasePart(LOTID_GameEulerGraph) + EulerPart(I32(1) + Edge(true, 0, 1), 1);
    EXPECT_EQ(WriteWhole(*RecordedGraph()), golden);
    int64_t left = -1;
    auto read = ReadWhole(golden, &left);
    auto* g = dynamic_cast<Euler*>(read.Get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(WriteWhole(*g), golden);
    EXPECT_EQ(g->GetCurNode(), 1);
    EXPECT_EQ(g->GetEdges().size(), 3u);
    // The traced flag comes back on the graph's own edge list as well as in the stroke.
    EXPECT_TRUE(g->GetEdges()[0].m_blTraced);
    EXPECT_EQ(std::u16string(g->GetNode(0)->GetDisplayText()), u" -> 1 2 ");
}

TEST_F(EulerGraph, ASavedStrokeKeepsItsTracedMarks)
{
    auto g = Graph(kHouse);
    for (int32_t n : {0, 4, 1, 0})
        ClickNode(*g, n);
    auto read = ReadWhole(WriteWhole(*g));
    auto* r = dynamic_cast<Euler*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetCurNode(), 0);
    // After reading, the stroke 0-4-1-0 still behaves as saved. The click on 4 is refused because
    // 0-4 is traced but not last, and the click on 1 undoes the last edge, 1-0.
    ClickNode(*r, 4);  // 0-4 is traced and not the last
    EXPECT_EQ(r->GetCurNode(), 0);
    EXPECT_EQ(r->GetTracedEdges().size(), 3u);
    ClickNode(*r, 1);  // the last edge undoes
    EXPECT_EQ(r->GetCurNode(), 1);
    EXPECT_EQ(Stroke(*r), (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {1, 4}}));
}

TEST_F(EulerGraph, AStoredStrokeOrCurrentNodeThatNamesNoNodeIsLeftOut)
{
    const struct {
        const char* name;
        std::string stroke;
        int32_t cur;
        size_t wantStroke;
        int32_t wantCur;
    } cases[] = {
        {"an edge the graph lacks", I32(2) + Edge(true, 0, 9) + Edge(true, 1, 0), 1, 1, 1},
        {"the same edge twice", I32(3) + Edge(true, 0, 1) + Edge(true, 1, 0) + Edge(false, 2, 0), 0, 2, 0},
        {"a current node beyond the nodes", I32(0), 3, 0, -1},
        {"a negative current node", I32(0), -5, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = ReadWhole(BasePart(LOTID_GameEulerGraph) + EulerPart(c.stroke, c.cur));
        auto* g = dynamic_cast<Euler*>(read.Get());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetTracedEdges().size(), c.wantStroke);
        EXPECT_EQ(g->GetCurNode(), c.wantCur);
        EXPECT_FALSE(g->IsSolved());
    }
}

TEST_F(EulerGraph, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlays)
{
    // The same record as the golden one: one traced edge, 0-1, with node 1 current.
    const std::string valid = BasePart(LOTID_GameEulerGraph) + EulerPart(I32(1) + Edge(true, 0, 1), 1);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<Euler*>(read.Get());
        if (!g)
            continue;
        EXPECT_LE(g->GetTracedEdges().size(), g->GetEdges().size());
        // Puts the transform back to identity, so ClickNode's coordinates land on the nodes
        // whatever the damaged copy held.
        g->m_vScale = {1, 1, 1};
        g->m_fAngleZ = 0;
        g->m_vPos = {};
        for (int32_t n : {0, 1, 2, 0, -1}) {
            g->OnMouseMove(100.0f * static_cast<float>(n), 0, 0);
            ClickNode(*g, n);
        }
        // A skip must solve any graph that was read, even one with a damaged stroke, and it must
        // still save afterwards.
        g->SkipGame();
        EXPECT_TRUE(g->IsSolved());
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
