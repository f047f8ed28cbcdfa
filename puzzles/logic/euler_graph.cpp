/*
 * Runs an edge-tracing puzzle. Nodes with neighbour-ID lists are edited through the tables below,
 * and BuildEdges turns them into one edge for each pair that FindEdge does not already match. The
 * player builds a stroke by clicking nodes. The first click sets the current node; each later
 * click on a joined node either traces that untraced edge or, if it is the stroke's last edge,
 * undoes it, and CheckSolved signals once the stroke holds as many edges as were built. Edge ends
 * are node IDs while drawing and clicking index the node list, so a graph plays as laid out when
 * each node's ID equals its index. Serialize stores layout, resources, nodes and stroke, and on
 * reading rebuilds the edges and replays the stroke over them.
 */
#include "puzzles/logic/euler_graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "puzzles/kit/cell_puzzle.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using E = CGGameEulerGraphLevelObject;
using N = CGGameEulerGraphLevelObject::CGGraphNode;

// ---- the node's neighbour list (plain int IDs)

std::vector<int32_t>& Neighbours(CEditParams* self) { return static_cast<N*>(self)->m_arrNeighbours; }
// The const twin serves the count and get callbacks, which the editor calls on a const object.
const std::vector<int32_t>& Neighbours(const CEditParams* self) { return static_cast<const N*>(self)->m_arrNeighbours; }

int NeighbourCount(const CEditParams* self) { return static_cast<int>(Neighbours(self).size()); }
bool GetNeighbour(const CEditParams* self, int i, CEditParamValue& out)
{
    out.SetInt(Neighbours(self)[static_cast<size_t>(i)]);
    return true;
}
bool SetNeighbour(CEditParams* self, int i, const CEditParamValue& in)
{
    Neighbours(self)[static_cast<size_t>(i)] = in.m_nValue;
    return true;
}
int AddNeighbour(CEditParams* self, const CEditParamValue* value)
{
    // With no value given the new neighbour is 0; the return is the new entry's index, the last
    // one.
    Neighbours(self).push_back(value ? value->m_nValue : 0);
    return NeighbourCount(self) - 1;
}
bool InsertNeighbour(CEditParams* self, int i)
{
    auto& v = Neighbours(self);
    // A placeholder 0 goes in at i, pushing the entries from i on up by one.
    v.insert(v.begin() + i, 0);
    return true;
}
bool RemoveNeighbour(CEditParams* self, int i)
{
    auto& v = Neighbours(self);
    v.erase(v.begin() + i);
    return true;
}
bool ClearNeighbours(CEditParams* self)
{
    Neighbours(self).clear();
    return true;
}
bool SwapNeighbours(CEditParams* self, int i, int j)
{
    auto& v = Neighbours(self);
    std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]);
    return true;
}

// Slots follow CEditArrayAccess's order: element type, count, get, set, add, insert, remove,
// clear, swap, then two unused slots.
constexpr CEditArrayAccess kNeighbourAccess = {
    nEPT_Int,        &NeighbourCount,  &GetNeighbour,    &SetNeighbour, &AddNeighbour, &InsertNeighbour,
    &RemoveNeighbour, &ClearNeighbours, &SwapNeighbours, nullptr,       nullptr,
};

// ---- the puzzle's node list: a counted list that also inserts

bool InsertNode(CEditParams* self, int i)
{
    // Adopt takes the new node into the counted list; if allocation or adoption fails, nothing is
    // inserted.
    auto& list = static_cast<E*>(self)->m_arrNodes;
    if (!list.Adopt(new (std::nothrow) N()))
        return false;
    // The new node sits last: walk it down to its index.
    for (int at = list.GetCount() - 1; at > i; --at)
        list.Swap(at, at - 1);
    // Example: four nodes and i = 1. The new node lands at 4, then swaps 4↔3, 3↔2 and 2↔1, so it
    // ends at 1 and the old nodes 1 to 3 move to 2 to 4.
    return true;
}

// Object elements have no set slot; adding builds a fresh node through MakeElement, and inserting
// goes through InsertNode so the position is kept.
constexpr CEditArrayAccess kNodeAccess = {
    nEPT_Object,
    &RefListAccess<&E::m_arrNodes>::Size,
    &RefListAccess<&E::m_arrNodes>::Get,
    nullptr,
    &RefListAccess<&E::m_arrNodes>::Add<&MakeElement<N>>,
    &InsertNode,
    &RefListAccess<&E::m_arrNodes>::Remove,
    &RefListAccess<&E::m_arrNodes>::Clear,
    &RefListAccess<&E::m_arrNodes>::Swap,
    nullptr,
    nullptr,
};

// The angle is edited in degrees and kept in radians.
bool GetAngle(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // 57.29578 is 180/π, so a stored angle of π/2 shows as 90.
    out.SetFloat(static_cast<const E*>(self)->m_fAngleZ * 57.29578f);
    return true;
}
bool SetAngle(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // A non-float value is refused and the angle is left unchanged.
    if (in.m_nType != nEPT_Float)
        return false;
    // 0.017453292 is π/180, so 90 entered is kept as about 1.5708.
    static_cast<E*>(self)->m_fAngleZ = in.m_fValue * 0.017453292f;
    return true;
}

// The edge record: the flag as one byte, three zero bytes, both ends, as one block.
bool EdgeRecord(CGRecord& r, CGEdge& e)
{
    // The zero start keeps bytes 1 to 3 zero when writing; the ends are copied in host byte order.
    uint8_t b[CGEdge::kRecordBytes] = {};
    if (r.IsWriting()) {
        b[0] = e.m_blTraced ? 1 : 0;
        std::memcpy(b + 4, &e.m_nNodeA, 4);
        std::memcpy(b + 8, &e.m_nNodeB, 4);
    }
    // One Bytes call serves both directions; on a failed read the edge is left as it was.
    if (!r.Bytes(b, sizeof b))
        return false;
    if (r.IsReading()) {
        e.m_blTraced = b[0] != 0;
        std::memcpy(&e.m_nNodeA, b + 4, 4);
        std::memcpy(&e.m_nNodeB, b + 8, 4);
    }
    return true;
}

} // namespace

// ---- the node

constinit const CEditParamDesc CGGameEulerGraphLevelObject::CGGraphNode::s_arrEditParams[] = {
    EditParam<&N::m_nID>(u"m_nID", u"ID"),
    EditParam<&N::m_vPos>(u"m_vPos", u"Pos"),
    EditParamArray(u"m_arrNeighbours", u"Neighbours", &kNeighbourAccess),
};
QX_DEFINE_EDIT_PARAMS(CGGameEulerGraphLevelObject::CGGraphNode, nullptr);

// Example: neighbours {2, 5} give " -> 2 5 ", with a space after each ID.
CGString CGGameEulerGraphLevelObject::CGGraphNode::DisplayText() const
{
    CGString s(u" -> ");
    for (int32_t id : m_arrNeighbours) {
        s.AppendInt(id);
        s.Append(u" ");
    }
    return s;
}

const char16_t* CGGameEulerGraphLevelObject::CGGraphNode::GetDisplayText() const
{
    // The text is cached in the node, so the returned pointer holds until the next call or until
    // the node goes.
    m_strDisplay = DisplayText();
    return m_strDisplay.c_str();
}

bool CGGameEulerGraphLevelObject::CGGraphNode::Serialize(CGRecord& r)
{
    AnyVersionWord(r, kVersion);
    r.Int32(m_nID);
    r.Float(m_vPos.x);
    r.Float(m_vPos.y);
    int32_t n = static_cast<int32_t>(m_arrNeighbours.size());
    // Each neighbour takes 4 bytes; if Count fails, the list is not resized and nothing more is
    // read.
    if (!r.Count(n, 4))
        return false;
    if (r.IsReading())
        m_arrNeighbours.assign(static_cast<size_t>(n), 0);
    for (int32_t& id : m_arrNeighbours)
        r.Int32(id);
    // Returns the record's state, so a failed Int32 or Float above surfaces here.
    return r.Ok();
}

// ---- the puzzle

constinit const CEditParamDesc CGGameEulerGraphLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameEulerGraph LevelObject"),
    EditParam<&E::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&E::m_vScale>(u"m_vScale", u"Scale"),
    EditParamCustom(u"m_fAngleZ", nEPT_Float, u"Angel", &GetAngle, &SetAngle),
    EditParam<&E::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&E::m_fNodeRadius>(u"m_fNodeRadius", u"Node Radius"),
    EditParamFileName<&E::m_strSndEffectFilename>(u"m_strSndEffectFilename", u"Move sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&E::m_strSndEffectFilename, &E::ReloadSounds>),
    EditParamFileName<&E::m_strCantMoveSndEffectFilename>(u"m_strCantMoveSndEffectFilename", u"Can't move sound",
                                                          &kEditFilterSound)
        .WithSet(&SetMemberThen<&E::m_strCantMoveSndEffectFilename, &E::ReloadSounds>),
    EditParamFileName<&E::m_strTexTrueFilename>(u"m_strTexTrueFilename", u"True Edge Filename", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&E::m_strTexTrueFilename, &E::ReloadTextures>),
    EditParamFileName<&E::m_strTexFalseFilename>(u"m_strTexFalseFilename", u"False Edge Filename",
                                                 &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&E::m_strTexFalseFilename, &E::ReloadTextures>),
    EditParamFileName<&E::m_strTexDisableFilename>(u"m_strTexDisableFilename", u"Back Edge Filename",
                                                   &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&E::m_strTexDisableFilename, &E::ReloadTextures>),
    EditParamFileName<&E::m_strTexSelectedFilename>(u"m_strTexSelectedFilename", u"Selected Edge Filename",
                                                    &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&E::m_strTexSelectedFilename, &E::ReloadTextures>),
    EditParamObject<&E::m_pGeomVertNormal>(u"m_pGeomVertNormal", u"Geom Vertex Normal", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&E::m_pGeomVertOverTrue>(u"m_pGeomVertOverTrue", u"Geom Vertex OverTrue",
                                             CGExpSimpleGeometryR::kClassID),
    EditParamObject<&E::m_pGeomVertOverFalse>(u"m_pGeomVertOverFalse", u"Geom Vertex OverFalse",
                                              CGExpSimpleGeometryR::kClassID),
    EditParamObject<&E::m_pGeomVertSelected>(u"m_pGeomVertSelected", u"Geom Vertex Selected",
                                             CGExpSimpleGeometryR::kClassID),
    EditParamArray(u"m_arrNodes", u"Nodes", &kNodeAccess),
    EditParam<&E::m_blEditingMode>(u"m_blEditingMode", u"Editing Mode"),
    EditParamButton<&E::ResetGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&E::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameEulerGraph LevelObject"),
};
// The puzzle's table is chained to the base level object's table.
QX_DEFINE_EDIT_PARAMS(CGGameEulerGraphLevelObject, &CGLevelObject::s_EditParams);

namespace {

// Command 13 and the two skip strings (exact) skip; "reset" in any case resets.
constexpr CGMiniGameWord kEulerWords[] = {
    {u"skip_btn", kMiniGameSkip, false},
    {u"btn_skip", kMiniGameSkip, false},
    {u"reset", kMiniGameReset, true},
};
constexpr CGMiniGameEventRules kEulerRules = MiniGameRules(kEulerWords);

} // namespace

CGGameEulerGraphLevelObject::CGGameEulerGraphLevelObject() : CGMiniGameObject(u"euler_graph_", {}, kEulerRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameEulerGraph;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The default play area is a 256 by 256 square centred on the local origin.
    m_rcGame.Set(-128.0f, -128.0f, 128.0f, 128.0f, 0.0f);
    for (CGExpSimpleGeometryR** slot :
         {&m_pGeomVertNormal, &m_pGeomVertOverTrue, &m_pGeomVertOverFalse, &m_pGeomVertSelected})
        m_Resources.AddGeometry(slot);
    // The renderer is kept as the object the four texture holders are loaded with.
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_texDisable, &m_texTrue, &m_texFalse, &m_texSelected});
    m_Resources.AddSounds({&m_sndMove, &m_sndCantMove});
}

CGGameEulerGraphLevelObject::~CGGameEulerGraphLevelObject() { Clear(); }

// Releases every counted resource and sets play back to no current or hovered node (-1), an empty
// stroke and unsolved.
void CGGameEulerGraphLevelObject::Clear()
{
    CGLevelObject::Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_sndMove.Release();
    m_sndCantMove.Release();
    for (CGExpSimpleGeometryR** slot :
         {&m_pGeomVertNormal, &m_pGeomVertOverTrue, &m_pGeomVertOverFalse, &m_pGeomVertSelected})
        AssignRef<CGExpSimpleGeometryR>(*slot, nullptr);
    for (CGTextureHolder* t : {&m_texDisable, &m_texTrue, &m_texFalse, &m_texSelected})
        t->Release();
    m_arrNodes.Clear();
    m_arrEdges.clear();
    m_arrTracedEdges.clear();
    m_blSolved = false;
    m_blOverValid = false;
    m_nOverNode = -1;
    m_nCurNode = -1;
    m_vMouseLocal = {};
    m_blMouseOver = false;
}

void CGGameEulerGraphLevelObject::PlayMove()
{
    if (CGBassSound* s = m_sndMove.Peek())
        s->Play(true);
}

void CGGameEulerGraphLevelObject::PlayCantMove()
{
    if (CGBassSound* s = m_sndCantMove.Peek())
        s->Play(true);
}

// A linear scan that returns the first edge SameEdge matches to a probe with ends a and b, or -1.
// The probe's traced flag is false.
int32_t CGGameEulerGraphLevelObject::FindEdge(int32_t a, int32_t b) const
{
    const CGEdge probe{false, a, b};
    for (size_t i = 0; i < m_arrEdges.size(); ++i)
        if (m_arrEdges[i].SameEdge(probe))
            return static_cast<int32_t>(i);
    return -1;
}

// Rebuilding leaves every edge untraced, so a caller that keeps a stroke must mark its edges
// again, as Serialize does.
void CGGameEulerGraphLevelObject::BuildEdges()
{
    m_arrEdges.clear();
    const int32_t n = m_arrNodes.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const CGGraphNode* node = m_arrNodes.GetAt(i);
        // An ID that names no node has nothing to draw to or click.
        if (node->m_nID < 0 || node->m_nID >= n)
            continue;
        // Example: with three nodes, a neighbour 3 or -1 is skipped, and a pair FindEdge already
        // finds adds nothing.
        for (int32_t id : node->m_arrNeighbours)
            if (id >= 0 && id < n && FindEdge(node->m_nID, id) < 0)
                m_arrEdges.push_back({false, node->m_nID, id});
    }
}

// Returns the index of the first node whose centre lies strictly within m_fNodeRadius of the
// pointer, so the lower index wins where nodes overlap. Once the transform inverts, the local
// pointer is stored for Draw's line even when no node is hit.
int32_t CGGameEulerGraphLevelObject::NodeFromPoint(float x, float y)
{
    CGMatrix inverse = LocalTransform();
    // A flattened space (a zero scale) has no point under the pointer.
    if (!inverse.Invert())
        return -1;
    CGVector2 p{x, y};
    p.Transform(inverse);
    m_vMouseLocal = p;
    for (int32_t i = 0; i < m_arrNodes.GetCount(); ++i) {
        const CGVector2& c = m_arrNodes.GetAt(i)->m_vPos;
        const float dx = p.x - c.x, dy = p.y - c.y;
        // Example: radius 10 and a pointer offset (6, 8) from a centre gives distance 10, which
        // does not count as inside.
        if (std::sqrt(dx * dx + dy * dy) < m_fNodeRadius)
            return i;
    }
    return -1;
}

bool CGGameEulerGraphLevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_blMouseOver = false;
    return true;
}

// Recomputes the hover state on every move. Once solved, the state cleared by CheckSolved is left
// alone.
bool CGGameEulerGraphLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    if (m_blSolved)
        return true;
    m_blMouseOver = true;
    m_blOverValid = false;
    m_nOverNode = -1;
    const int32_t n = NodeFromPoint(x, y);
    if (n < 0)
        return true;
    m_nOverNode = n;
    // With no stroke begun, any node is a valid start.
    if (m_nCurNode == -1) {
        m_blOverValid = true;
        return true;
    }
    const int32_t e = FindEdge(m_nCurNode, n);
    if (e >= 0) {
        const CGEdge& edge = m_arrEdges[static_cast<size_t>(e)];
        // The hover is valid for an untraced edge, or for the stroke's last edge, which a click
        // would undo. A node with no edge to the current one stays invalid.
        m_blOverValid = !edge.m_blTraced || (!m_arrTracedEdges.empty() && m_arrTracedEdges.back().SameEdge(edge));
    }
    return true;
}

bool CGGameEulerGraphLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // After solving, clicks are ignored unless Editing Mode is on.
    if (m_blSolved && !m_blEditingMode)
        return true;
    m_blMouseOver = true;
    const int32_t n = NodeFromPoint(x, y);
    if (n < 0)
        return true;
    if (m_nCurNode == -1) {
        m_nCurNode = n;
        PlayMove();
        return true;
    }
    const int32_t e = FindEdge(m_nCurNode, n);
    if (e >= 0) {
        CGEdge& edge = m_arrEdges[static_cast<size_t>(e)];
        // Stepping back along the stroke's last edge undoes it and returns the current node to
        // that edge's other end.
        if (!m_arrTracedEdges.empty() && m_arrTracedEdges.back().SameEdge(edge)) {
            m_arrTracedEdges.pop_back();
            edge.m_blTraced = false;
            PlayMove();
            m_nCurNode = n;
        } else if (!edge.m_blTraced) {
            edge.m_blTraced = true;
            // The stroke keeps a copy of the edge with its traced flag set, which is what
            // Serialize writes.
            m_arrTracedEdges.push_back(edge);
            PlayMove();
            m_nCurNode = n;
        }
    } else {
        PlayCantMove();
        // Clicking the current node again, with nothing traced, drops the start so another node
        // can be chosen.
        if (n == m_nCurNode && m_arrTracedEdges.empty())
            m_nCurNode = -1;
    }
    CheckSolved();
    return true;
}

// Traced edges are never pushed twice, so equal counts mean every edge is traced. Example: 5 edges
// and 5 in the stroke solves it. With no edges, 0 equals 0 and the first check solves it.
bool CGGameEulerGraphLevelObject::CheckSolved()
{
    if (m_arrTracedEdges.size() != m_arrEdges.size())
        return m_blSolved;
    // Clearing the cursor state stops Draw from showing a line or a highlight on the solved graph.
    m_nOverNode = -1;
    m_nCurNode = -1;
    m_blMouseOver = false;
    m_blOverValid = false;
    m_blSolved = true;
    SignalSolved();
    return m_blSolved;
}

void CGGameEulerGraphLevelObject::ResetGame()
{
    m_nCurNode = -1;
    m_blSolved = false;
    m_blOverValid = false;
    m_nOverNode = -1;
    m_arrTracedEdges.clear();
    // Rebuilding the edges also clears every traced flag the stroke had set.
    BuildEdges();
}

void CGGameEulerGraphLevelObject::SkipGame()
{
    // The copied edges make the counts equal, so CheckSolved always solves and signals here.
    m_arrTracedEdges = m_arrEdges;
    CheckSolved();
}

// Returns false when GetAt yields no node; Draw relies on this to skip edges with bad ends and the
// line when no node is current. The z of 0 is the local plane.
bool CGGameEulerGraphLevelObject::NodeCentre(int32_t i, CGVector3& out) const
{
    const CGGraphNode* node = m_arrNodes.GetAt(i);
    if (!node)
        return false;
    out = {node->m_vPos.x, node->m_vPos.y, 0.0f};
    return true;
}

bool CGGameEulerGraphLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    renderer->PushTransform();
    // Node positions are local, so the object's transform goes on top of the world transform until
    // PopTransform.
    renderer->MultWorldTransform(LocalTransform());
    renderer->ApplyTransforms();
    const float a = GetWorldAlpha();
    const uint32_t colour = PackARGB(CGColor{1.0f, 1.0f, 1.0f, a});
    // Every line is white tinted by the world alpha; a holder with no texture draws with a null
    // texture.
    auto line = [&](const CGTextureHolder& t, const CGVector3& from, const CGVector3& to) {
        renderer->DrawTexturedLine(t.Peek() ? t.Peek()->GetD3DTexture() : nullptr, from, to, colour, kEdgeWidth,
                                   kEdgeWidth);
    };
    auto edgeLine = [&](const CGTextureHolder& t, const CGEdge& e) {
        CGVector3 from, to;
        if (NodeCentre(e.m_nNodeA, from) && NodeCentre(e.m_nNodeB, to))
            line(t, from, to);
    };
    // Untraced and traced edges are drawn in turn, the stroke over the back texture, so traced
    // edges show in the selected texture.
    for (const CGEdge& e : m_arrEdges)
        edgeLine(m_texDisable, e);
    for (const CGEdge& e : m_arrTracedEdges)
        edgeLine(m_texSelected, e);
    CGVector3 current;
    if (m_blMouseOver && NodeCentre(m_nCurNode, current)) {
        const CGTextureHolder* t = &m_texSelected;
        CGExpSimpleGeometryR* cap = m_pGeomVertSelected;
        // Over another node, the line and the cap show whether a click there would move. Over
        // empty space or the current node, they use the selected look.
        if (m_nOverNode >= 0 && m_nOverNode != m_nCurNode) {
            t = m_blOverValid ? &m_texTrue : &m_texFalse;
            cap = m_blOverValid ? m_pGeomVertOverTrue : m_pGeomVertOverFalse;
        }
        const CGVector3 pointer{m_vMouseLocal.x, m_vMouseLocal.y, 0.0f};
        line(*t, pointer, current);
        DrawGeometryAt(renderer, cap, pointer, a);
    }
    // Nodes are drawn last so they sit over the lines; the current node's look wins over the hover
    // look.
    for (int32_t i = 0; i < m_arrNodes.GetCount(); ++i) {
        CGExpSimpleGeometryR* g = m_pGeomVertNormal;
        if (i == m_nCurNode)
            g = m_pGeomVertSelected;
        else if (i == m_nOverNode)
            g = m_blOverValid ? m_pGeomVertOverTrue : m_pGeomVertOverFalse;
        CGVector3 at;
        NodeCentre(i, at);
        DrawGeometryAt(renderer, g, at, a);
    }
    renderer->PopTransform();
    renderer->ApplyTransforms();
    return true;
}

bool CGGameEulerGraphLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    // Starts from the play area and grows it to each node's centre. Node radius is not added.
    // Example: the default area with a node at (200, 0) gives a right edge of 200.
    rect = m_rcGame;
    for (int32_t i = 0; i < m_arrNodes.GetCount(); ++i) {
        const CGVector2& p = m_arrNodes.GetAt(i)->m_vPos;
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
    rect.Transform(LocalTransform());
    // The world position is added as a plain offset after the local transform.
    if (worldSpace)
        rect.Offset(CGLevelObject::GetWorldPos());
    return true;
}

bool CGGameEulerGraphLevelObject::HitTest(float x, float y, float* outZ)
{
    CGRect rc;
    // Tested against the local-space rectangle with edges included; the depth given is m_vPos.z.
    GetBoundingRect(rc, false);
    if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom)
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

bool CGGameEulerGraphLevelObject::Serialize(CGRecord& r)
{
    // Fields follow in this fixed order in both directions; changing it breaks existing records.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    Vector3As12ByteBlock(r, m_vScale);
    r.Float(m_fAngleZ);
    r.Float(m_fNodeRadius);
    RectAs20ByteBlock(r, m_rcGame);
    r.String(m_strSndEffectFilename);
    r.String(m_strCantMoveSndEffectFilename);
    r.String(m_strTexDisableFilename);
    r.String(m_strTexTrueFilename);
    r.String(m_strTexFalseFilename);
    r.String(m_strTexSelectedFilename);
    for (CGExpSimpleGeometryR** slot :
         {&m_pGeomVertNormal, &m_pGeomVertOverTrue, &m_pGeomVertOverFalse, &m_pGeomVertSelected})
        r.Ok() && SerializeGeometrySlot(r, *slot);
    r.Ok() && SerializeElementList(r, m_arrNodes, CGGraphNode::kMinRecordBytes);
    r.Bool8(m_blSolved);
    int32_t traced = static_cast<int32_t>(m_arrTracedEdges.size());
    // Each stroke entry takes kRecordBytes. On reading, the stroke is sized first and filled in
    // place.
    if (r.Ok() && r.Count(traced, CGEdge::kRecordBytes)) {
        if (r.IsReading())
            m_arrTracedEdges.assign(static_cast<size_t>(traced), CGEdge{});
        for (CGEdge& e : m_arrTracedEdges)
            r.Ok() && EdgeRecord(r, e);
    }
    r.Int32(m_nCurNode);
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        // Textures load only when the record asks for it now, while sounds always load.
        if (r.LoadNow())
            LoadTextures();
        LoadSounds();
        BuildEdges();
        // A stored stroke goes on under the same rules: its edges are marked
        // traced; an entry that names no built edge, or one already in the
        // stroke, is dropped, so the stroke can never outnumber the edges.
        std::vector<CGEdge> kept;
        for (const CGEdge& t : m_arrTracedEdges) {
            const int32_t e = FindEdge(t.m_nNodeA, t.m_nNodeB);
            if (e < 0 || m_arrEdges[static_cast<size_t>(e)].m_blTraced)
                continue;
            m_arrEdges[static_cast<size_t>(e)].m_blTraced = true;
            kept.push_back(t);
        }
        m_arrTracedEdges = std::move(kept);
        // The stored current node is kept only when it is -1 or a valid index; hover state always
        // starts cleared.
        if (m_nCurNode < -1 || m_nCurNode >= m_arrNodes.GetCount())
            m_nCurNode = -1;
        m_nOverNode = -1;
        m_blOverValid = false;
        m_blMouseOver = false;
    }
    return r.Ok();
}

} // namespace QX20
