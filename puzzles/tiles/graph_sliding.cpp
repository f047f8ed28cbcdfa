/*
 * Runs a sliding-tile puzzle on a graph. Each node holds a current tile number (-1 marks the empty
 * spot), the true number it should hold, a rectangle and a list of neighbour indices. Layout
 * places the nodes evenly around a circle, and Reset can scramble them by walking the empty spot
 * along neighbour links. A click on a node whose neighbour list names the empty node slides its
 * tile there. A count of misplaced nodes is set in Reset, stepped on each move, and signals solved
 * when it reaches zero.
 */
#include "puzzles/tiles/graph_sliding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using G = CGGameGraphLevelObject;
using N = CGGameGraphLevelObject::CGGraphNode;

bool SetNodeTrueID(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Only integer values are accepted; the value reaches the node through SetTrueID.
    if (in.m_nType != nEPT_Int)
        return false;
    static_cast<N*>(self)->SetTrueID(in.m_nValue);
    return true;
}

// The start angle is edited in degrees; a new one lays the circle out again.
bool SetGraphStartAngle(CEditParams* self, const CEditParamDesc& desc, const CEditParamValue& in)
{
    // The kit's angle setter stores the value first; if it fails, the layout is left as it was.
    if (!editparam_detail::SetAngle<&G::m_fStartAngel>(self, desc, in))
        return false;
    static_cast<G*>(self)->Layout();
    return true;
}

// The node list: the kit's counted-element access, where adding and
// inserting lay the circle out again and a swap does not.
int AddGraphNode(CEditParams* self, const CEditParamValue* value)
{
    // Returns the new index, or a negative value on failure, in which case the circle is not laid
    // out again.
    const int at = RefListAccess<&G::m_arrNodes>::Add<&MakeElement<N>>(self, value);
    if (at >= 0)
        static_cast<G*>(self)->Layout();
    return at;
}

bool InsertGraphNode(CEditParams* self, int i)
{
    auto& list = static_cast<G*>(self)->m_arrNodes;
    // i may equal the count, which appends. For example, with three nodes and i = 1 the new node
    // is adopted at index 3, then swapped to 2 and then to 1.
    if (i < 0 || i > list.GetCount() || !list.Adopt(MakeElement<N>()))
        return false;
    // The new node sits last: walk it down to its index.
    for (int at = list.GetCount() - 1; at > i; --at)
        list.Swap(at, at - 1);
    static_cast<G*>(self)->Layout();
    return true;
}

constexpr CEditArrayAccess kGraphNodeAccess = {
    nEPT_Object,
    &RefListAccess<&G::m_arrNodes>::Size,
    &RefListAccess<&G::m_arrNodes>::Get,
    nullptr,
    &AddGraphNode,
    &InsertGraphNode,
    &RefListAccess<&G::m_arrNodes>::Remove,
    &RefListAccess<&G::m_arrNodes>::Clear,
    &RefListAccess<&G::m_arrNodes>::Swap,
    nullptr,
    nullptr,
};

int32_t ClampedSum(int32_t count, int64_t step)
{
    // The sum is taken in 64 bits and clamped to the int32 range, so a step at either end of the
    // range does not overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} + step, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- a node

constinit const CEditParamDesc N::s_arrEditParams[] = {
    EditParam<&N::m_nTrueID>(u"m_nTrueID", u"True ID").WithSet(&SetNodeTrueID),
    EditParamArray(u"m_arrNeighbours", u"Neighbours", &kInt32ListAccess<&N::m_arrNeighbours>),
};
QX_DEFINE_EDIT_PARAMS(N, nullptr);

const char16_t* N::GetDisplayText() const
{
    // Builds text such as " -> 2 4 " from the neighbour indices. The text is kept in a member so
    // the returned pointer stays valid after the call, until the next call.
    CGString s(u" -> ");
    for (int32_t index : m_arrNeighbours) {
        s.AppendInt(index);
        s.Append(u" ");
    }
    m_strDisplay = s;
    return m_strDisplay.c_str();
}

bool N::Serialize(CGRecord& r)
{
    // Each node record holds a version word, the current and true numbers, the rectangle, then the
    // counted neighbour list, whose result is returned.
    AnyVersionWord(r, kVersion);
    r.Int32(m_nCurID);
    r.Int32(m_nTrueID);
    RectAs20ByteBlock(r, m_rcNode);
    return CountedInt32Block(r, m_arrNeighbours);
}

// ---- the puzzle

constinit const CEditParamDesc CGGameGraphLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameGraph Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&G::m_fAngleZ>(u"m_fAngleZ", u"Angel"),
    EditParamFileName<&G::m_strTexFilename>(u"m_strTexFilename", u"Texture Filename", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strTexFilename, &G::ReloadTextures>),
    EditParam<&G::m_vTexTileSize>(u"m_vTexTileSize", u"Tex Tile Size"),
    EditParam<&G::m_vRealTileSize>(u"m_vRealTileSize", u"Real Tile Size"),
    EditParam<&G::m_fRadius>(u"m_fRadius", u"Radius"),
    EditParamAngle<&G::m_fStartAngel>(u"m_fStartAngel", u"Start Angel").WithSet(&SetGraphStartAngle),
    EditParamFileName<&G::m_strSndEffectFilename>(u"m_strSndEffectFilename", u"Move sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndEffectFilename, &G::ReloadSounds>),
    EditParamFileName<&G::m_strCantMoveSndEffectFilename>(u"m_strCantMoveSndEffectFilename", u"San't move sound",
                                                          &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strCantMoveSndEffectFilename, &G::ReloadSounds>),
    EditParam<&G::m_nGenerateShift>(u"m_nGenerateShift", u"Generate Shift"),
    EditParamArray(u"m_arrNodes", u"Nodes", &kGraphNodeAccess),
    EditParam<&G::m_blEditingMode>(u"m_blEditingMode", u"Editing Mode"),
    EditParamButton<&G::Reset>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameGraph Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameGraphLevelObject, &CGLevelObject::s_EditParams);

CGGameGraphLevelObject::CGGameGraphLevelObject() : CGMiniGameObject(u"graph_", {})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameGraph;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_tex});
    m_Resources.AddSounds({&m_sndMove, &m_sndCantMove});
}

CGGameGraphLevelObject::~CGGameGraphLevelObject() { m_Resources.Release(); }

void CGGameGraphLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    // Drops the texture, the counted renderer link, both sounds and every node, then resets hover
    // and slide state so no index names a node that is gone.
    m_tex.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_sndMove.Release();
    m_sndCantMove.Release();
    m_arrNodes.Clear();
    m_nHoverNode = m_nSlideNode = -1;
    m_fSlideTime = 0.0f;
}

CGGameGraphLevelObject::CGGraphNode* CGGameGraphLevelObject::AddNode(int32_t trueID,
                                                                     const std::vector<int32_t>& neighbours)
{
    // Returns null when the node can't be made or adopted; otherwise the circle is laid out again
    // with the new node last.
    N* node = MakeElement<N>();
    if (!node)
        return nullptr;
    node->SetTrueID(trueID);
    node->m_arrNeighbours = neighbours;
    if (!m_arrNodes.Adopt(node))
        return nullptr;
    Layout();
    return node;
}

std::vector<int32_t> CGGameGraphLevelObject::CurrentTiles() const
{
    std::vector<int32_t> tiles;
    // Current tile numbers in node order, with -1 marking the empty node.
    for (int32_t i = 0; i < NodeCount(); ++i)
        tiles.push_back(Node(i)->m_nCurID);
    return tiles;
}

void CGGameGraphLevelObject::Layout()
{
    const int32_t n = NodeCount();
    constexpr float kTwoPi = 6.2831853f;
    for (int32_t i = 0; i < n; ++i) {
        // Node i sits at angle 2pi i / n past the start angle, at distance m_fRadius. With four
        // nodes and a start of 0, they land at 0, 90, 180 and 270 degrees, each rectangle centred
        // there with the real tile size.
        const float a = kTwoPi / static_cast<float>(n) * static_cast<float>(i) + m_fStartAngel;
        Node(i)->m_rcNode.SetCentered({m_fRadius * std::cos(a), m_fRadius * std::sin(a)}, m_vRealTileSize.x / 2.0f,
                                      m_vRealTileSize.y / 2.0f, 0.0f);
    }
}

void CGGameGraphLevelObject::Reset()
{
    Layout();
    // With no generate shift, the current numbers are kept and only counted below.
    if (m_nGenerateShift > 0) {
        m_nEmptyNode = -1;
        // The walk starts from the solved state, and the node whose true number is -1 becomes the
        // empty one. If no node has that number, the walk below does not run.
        for (int32_t i = 0; i < NodeCount(); ++i) {
            N* node = Node(i);
            node->m_nCurID = node->m_nTrueID;
            if (node->m_nTrueID == -1)
                m_nEmptyNode = i;
        }
        const int32_t moves = std::min(m_nGenerateShift, kMaxShuffleMoves);
        // Each move pulls in the tile from a random neighbour of the empty node, up to
        // kMaxShuffleMoves moves. The tile lands on a node whose neighbour list names the node it
        // left, so a click there can always move it back. An empty node with no neighbours still
        // uses up the moves.
        for (int32_t k = 0; k < moves && m_nEmptyNode != -1; ++k) {
            N* empty = Node(m_nEmptyNode);
            if (!empty || empty->m_arrNeighbours.empty())
                continue;
            const auto count = static_cast<int32_t>(empty->m_arrNeighbours.size());
            const int32_t from = empty->m_arrNeighbours[static_cast<size_t>(Random() % count)];
            // A neighbour naming no node is passed over.
            if (N* source = Node(from)) {
                empty->m_nCurID = source->m_nCurID;
                source->m_nCurID = -1;
                m_nEmptyNode = from;
            }
        }
    }
    // Every node is counted, the empty one included, when -1 sits away from the node whose true
    // number is -1.
    m_nMisplacedCount = 0;
    for (int32_t i = 0; i < NodeCount(); ++i)
        if (Node(i)->m_nCurID != Node(i)->m_nTrueID)
            ++m_nMisplacedCount;
    m_nHoverNode = m_nSlideNode = -1;
    m_fSlideTime = 0.0f;
}

int32_t CGGameGraphLevelObject::NodeAt(float x, float y) const
{
    CGMatrix inverse = LocalTransform();
    // A flattened space (a zero scale) has no point under the pointer.
    if (!inverse.Invert())
        return -1;
    CGVector2 p{x, y};
    p.Transform(inverse);
    // Nodes are tested in index order, so where rectangles overlap the lowest index wins.
    for (int32_t i = 0; i < NodeCount(); ++i)
        if (Node(i)->m_rcNode.ContainsPoint(p))
            return i;
    return -1;
}

bool CGGameGraphLevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_nHoverNode = -1;
    return true;
}

bool CGGameGraphLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // Once the puzzle is solved, the hover no longer moves.
    if (m_nMisplacedCount == 0)
        return true;
    const int32_t node = NodeAt(x, y);
    // Over the node a tile slides to, the hover stays where it was.
    if (node == -1)
        m_nHoverNode = -1;
    else if (node != m_nSlideNode)
        m_nHoverNode = node;
    return true;
}

bool CGGameGraphLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // A solved puzzle ignores clicks unless editing mode is on. In editing mode tiles still move,
    // but the count and the solved signal are left alone.
    if (m_nMisplacedCount == 0 && !m_blEditingMode)
        return true;
    const int32_t q = NodeAt(x, y);
    N* clicked = Node(q);
    if (!clicked)
        return true;
    // The first neighbour found empty takes the tile. Indices that name no node, and occupied
    // nodes, are passed over.
    for (int32_t p : clicked->m_arrNeighbours) {
        N* empty = Node(p);
        if (!empty || empty->m_nCurID != -1)
            continue;
        if (!m_blEditingMode) {
            const int32_t t = clicked->m_nCurID;
            // The step is the change in misplaced nodes. The empty node's side adds one if it was
            // correct while holding -1, or the clicked node's side takes one away if it becomes
            // correct by holding -1. Then one is added if the tile leaves its own node, or taken
            // away if it arrives at its own. For example, tile 3 sliding from node 2 to empty node
            // 3, with true numbers 2 and 3, gives -1.
            int64_t step = 0;
            if (empty->m_nTrueID == -1)
                step += 1;
            else if (clicked->m_nTrueID == -1)
                step -= 1;
            if (t == clicked->m_nTrueID)
                step += 1;
            else if (t == empty->m_nTrueID)
                step -= 1;
            m_nMisplacedCount = ClampedSum(m_nMisplacedCount, step);
            if (m_nMisplacedCount == 0)
                SignalSolved();
        }
        empty->m_nCurID = clicked->m_nCurID;
        clicked->m_nCurID = -1;
        m_nEmptyNode = q;
        // The slide is drawn on the node the tile now sits on, starting offset back toward the
        // clicked node.
        m_nSlideNode = p;
        m_fSlideTime = kSlideTime;
        const CGVector2 from = RectCenter(clicked->m_rcNode);
        const CGVector2 to = RectCenter(empty->m_rcNode);
        // Draw offsets the tile by 2 · time left · this delta, so the offset shrinks to nothing as
        // the slide time runs out.
        m_vSlideDelta = {from.x - to.x, from.y - to.y};
        m_sndMove.Play();
        return true;
    }
    // No neighbour of the clicked node is empty, so nothing moves.
    m_sndCantMove.Play();
    return true;
}

void CGGameGraphLevelObject::SkipGame()
{
    // Every node gets its true number, so a count of zero is exact before the signal.
    for (int32_t i = 0; i < NodeCount(); ++i)
        Node(i)->m_nCurID = Node(i)->m_nTrueID;
    m_nMisplacedCount = 0;
    SignalSolved();
}

int CGGameGraphLevelObject::Update(int32_t stamp, float dt)
{
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    // The slide timer counts down; at zero the slide node is cleared so the hover can show on that
    // node again.
    if (m_fSlideTime > 0.0f) {
        m_fSlideTime -= dt;
        if (m_fSlideTime <= 0.0f) {
            m_fSlideTime = 0.0f;
            m_nSlideNode = -1;
        }
    }
    return 0;
}

bool CGGameGraphLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    rect = {};
    bool any = false;
    // Takes the union of every node rectangle in local space, then applies the local transform.
    // The result is false when there are no nodes.
    for (int32_t i = 0; i < NodeCount(); ++i)
        UniteRect(rect, any, Node(i)->m_rcNode);
    rect.Transform(LocalTransform());
    if (worldSpace)
        rect.Offset(CGLevelObject::GetWorldPos());
    return any;
}

bool CGGameGraphLevelObject::HitTest(float x, float y, float* outZ)
{
    CGRect rc;
    // The rectangle is taken with worldSpace false, and nothing is hit while there are no nodes.
    if (!GetBoundingRect(rc, false) || !rc.ContainsPoint({x, y}))
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

bool CGGameGraphLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CQXRTexture* tex = m_tex.Peek();
    // Without a texture nothing is drawn, but the call still returns true.
    if (!tex)
        return true;
    // The shake every puzzle shows while it vibrates, under the local transform.
    CGMiniGameDrawScope shake(renderer, this, {});
    renderer->PushTransform();
    renderer->MultWorldTransform(LocalTransform());
    renderer->ApplyTransforms();
    const uint32_t color = WorldColor(0xFFFFFFFFu);
    const bool sliding = m_fSlideTime > 0.0f;
    for (int32_t i = 0; i < NodeCount(); ++i) {
        const N* node = Node(i);
        const int32_t t = node->m_nCurID;
        // The empty node draws nothing.
        if (t == -1)
            continue;
        CGRect rc = node->m_rcNode;
        const bool slides = sliding && i == m_nSlideNode;
        if (slides)
            rc.Offset2D({2.0f * m_fSlideTime * m_vSlideDelta.x, 2.0f * m_fSlideTime * m_vSlideDelta.y}, 0.0f);
        // Tile number t and the row pick the atlas cell; row 1 is used for the hovered node, but
        // never for the node that is sliding.
        const int32_t row = i == m_nHoverNode && i != m_nSlideNode ? 1 : 0;
        const CGRect uv = AtlasCellByTexels(t, row, m_vTexTileSize.x, m_vTexTileSize.y, m_tex.SurfaceWidth(),
                                            m_tex.SurfaceHeight());
        renderer->DrawTexturedRect(tex->GetD3DTexture(), rc, color, uv);
    }
    renderer->PopTransform();
    renderer->ApplyTransforms();
    return true;
}

bool CGGameGraphLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    Vector3As12ByteBlock(r, m_vScale);
    r.Float(m_fAngleZ);
    r.String(m_strTexFilename);
    r.String(m_strSndEffectFilename);
    // Version 3 adds the can't-move sound, and version 2 adds the start angle, which is stored
    // after the counts.
    if (version >= 3)
        r.String(m_strCantMoveSndEffectFilename);
    r.Float(m_vTexTileSize.x);
    r.Float(m_vTexTileSize.y);
    r.Float(m_vRealTileSize.x);
    r.Float(m_vRealTileSize.y);
    r.Float(m_fRadius);
    r.Int32(m_nGenerateShift);
    r.Int32(m_nEmptyNode);
    r.Int32(m_nMisplacedCount);
    if (version >= 2)
        r.Float(m_fStartAngel);
    // Node records are read or written with a least size per node; any failure marks the whole
    // record failed.
    if (!r.Ok() || !SerializeElementList(r, m_arrNodes, N::kMinRecordBytes))
        return r.Fail();
    // Reading resets the hover and slide state, which is not stored, then sets devices. Textures
    // load only when the record asks to load now; sounds load every time.
    if (r.IsReading()) {
        m_nHoverNode = m_nSlideNode = -1;
        m_fSlideTime = 0.0f;
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
