/*
 * Runs the jump-into-the-gap row. Each tile keeps a current slot; SlotCentre turns a slot into a
 * point of the game rectangle, and TileAt hit-tests each tile's geometry moved to that point. A
 * press on a tile that can reach the gap moves it there and changes the wrong count by whether it
 * left or entered its true slot. It also starts a slide, which Update counts down and Draw
 * interpolates, and solved is signalled only when a slide ends with no wrong tile. Reset rebuilds
 * slots, wrong count and gap from the start slots, and Serialize clears the slide and hover state
 * on reading.
 */
#include "puzzles/placement/triplets_ext.h"

#include <algorithm>
#include <climits>
#include <new>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/jump_row.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using X = CGGameTripletsExtLevelObject;
using XE = CGGameTripletsExtLevelObject::CGTripletsElement;

constexpr int32_t kTripletsExtGeometryFlags = 0x300;

// A pure translation. Tiles are modelled around their origin, so the same matrix places a tile at
// its slot centre both for hit testing and for drawing.
CGMatrix TripletsExtTranslation(const CGVector3& v)
{
    CGMatrix m;
    m.SetIdentity();
    m.SetTranslationVec(v);
    return m;
}

// The sum is taken in 64 bits and clamped to the int32 range, so a count of INT32_MAX with a step
// of +1 stays INT32_MAX instead of wrapping.
int32_t TripletsExtClampedSum(int32_t count, int64_t step)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} + step, INT32_MIN, INT32_MAX));
}

// Each tile is drawn inside its own push/pop, and the transforms are applied again after the pop,
// so the next tile starts from the same frame. A null geometry draws nothing.
void DrawTripletsExtGeometry(CQXRenderer* renderer, CGExpSimpleGeometryR* g, const CGVector3& at, float alpha)
{
    if (!g)
        return;
    renderer->PushTransform();
    renderer->MultWorldTransform(TripletsExtTranslation(at));
    renderer->ApplyTransforms();
    g->SetAlpha(alpha);
    g->Draw(renderer);
    renderer->PopTransform();
    renderer->ApplyTransforms();
}

} // namespace

// ---- a tile

constinit const CEditParamDesc XE::s_arrEditParams[] = {
    EditParamObject<&XE::m_pGeometry>(u"m_pGeometry", u"Normal Geometry", kTripletsExtGeometryFlags),
    EditParamObject<&XE::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry", kTripletsExtGeometryFlags),
    EditParam<&XE::m_nTrueIndex>(u"m_nTrueIndex", u"True Index"),
    EditParam<&XE::m_nStartIndex>(u"m_nStartIndex", u"Start Index"),
};
QX_DEFINE_EDIT_PARAMS(XE, nullptr);

XE::~CGTripletsElement()
{
    AssignRef(m_pGeometry, nullptr);
    AssignRef(m_pOverGeometry, nullptr);
}

bool XE::Serialize(CGRecord& r)
{
    // Each geometry is preceded by its presence word, which is why kMinRecordBytes counts two
    // words. The slots follow in the order current, start, true.
    bool present = false;
    if (!SerializePresentGeometry(r, m_pGeometry, present) || !SerializePresentGeometry(r, m_pOverGeometry, present))
        return r.Fail();
    r.Int32(m_nCurIndex);
    r.Int32(m_nStartIndex);
    r.Int32(m_nTrueIndex);
    return r.Ok();
}

// ---- the row

constinit const CEditParamDesc CGGameTripletsExtLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"TripletsExt Level Object"),
    EditParam<&X::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&X::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&X::m_fTileMargin>(u"m_fTileMargin", u"Tile Margin"),
    EditParam<&X::m_nEmptyTileIndex>(u"m_nEmptyTileIndex", u"Empty Tile Index [Read Only]").ReadOnly(),
    EditParamFileName<&X::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&X::m_strSndFilename, &X::ReloadSounds>),
    EditParamFileName<&X::m_strWrongActionSndFilename>(u"m_strWrongActionSndFilename", u"Wrong Action Snd Filename",
                                                       &kEditFilterSound)
        .WithSet(&SetMemberThen<&X::m_strWrongActionSndFilename, &X::ReloadSounds>),
    EditParamArray(u"m_arrTiles", u"Array Tiles", &kElementListAccess<&X::m_arrTiles>),
    EditParamButton<&X::Reset>(u"btn_init", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&X::SkipGame>(u"btn_skip", u"Skip").WithGet(&GetEditorButton),
    EditParamHelp(u"str_object_help", u"Minigame Help",
                  u"Выгружаем Norm( без суфикса ) и Over( с суфиксом _over ) геометрии центром в 0."),
    QX_EDIT_GROUP_END(u"TripletsExt Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameTripletsExtLevelObject, &CGLevelObject::s_EditParams);

CGGameTripletsExtLevelObject::CGGameTripletsExtLevelObject() : CGMiniGameObject(u"triplets_ext_", {})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameTripletsExt;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddSounds({&m_sndMove, &m_sndWrong});
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        // Both geometries of every tile are visited, including null ones, so the resource pass
        // covers all of them.
        for (int32_t i = 0; i < TileCount(); ++i) {
            visit(Tile(i)->m_pGeometry);
            visit(Tile(i)->m_pOverGeometry);
        }
    });
}

CGGameTripletsExtLevelObject::~CGGameTripletsExtLevelObject()
{
    m_sndMove.Release();
    m_sndWrong.Release();
}

void CGGameTripletsExtLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_nHoverTile = -1;
    m_sndMove.Release();
    m_sndWrong.Release();
    m_arrTiles.Clear();
    m_nSliding = 0;
    m_nSlidingTile = -1;
}

CGGameTripletsExtLevelObject::CGTripletsElement* CGGameTripletsExtLevelObject::AddTile(CGExpSimpleGeometryR* normal,
                                                                                     CGExpSimpleGeometryR* over,
                                                                                     int32_t start, int32_t trueSlot)
{
    // Returns null when the element cannot be made or the list does not adopt it. The current slot
    // starts on the start slot.
    XE* tile = MakeElement<XE>();
    if (!tile)
        return nullptr;
    AssignRef(tile->m_pGeometry, normal);
    AssignRef(tile->m_pOverGeometry, over);
    tile->m_nStartIndex = tile->m_nCurIndex = start;
    tile->m_nTrueIndex = trueSlot;
    return m_arrTiles.Adopt(tile) ? tile : nullptr;
}

CGVector3 CGGameTripletsExtLevelObject::SlotCentre(int32_t slot) const
{
    const float n = static_cast<float>(TileCount());
    const float g = (m_rcGame.Width() - m_fTileMargin * n) / (n + 1.0f);
    return {(m_fTileMargin + g) * static_cast<float>(slot) + g / 2.0f, m_rcGame.Height() / 2.0f, 0.0f};
}

int32_t CGGameTripletsExtLevelObject::TileAt(float x, float y) const
{
    // Moves the level point into puzzle coordinates. Tiles are then tested in list order, so the
    // first hit wins, and a tile without geometry is never hit.
    const float px = x - m_vPos.x - m_rcGame.left, py = y - m_vPos.y - m_rcGame.top;
    for (int32_t i = 0; i < TileCount(); ++i) {
        const XE* tile = Tile(i);
        float z = 0.0f;
        if (tile->m_pGeometry &&
            tile->m_pGeometry->HitTestTransformed(px, py, &z, TripletsExtTranslation(SlotCentre(tile->m_nCurIndex))))
            return i;
    }
    return -1;
}

namespace {

// The gap a tile may jump into: one or two slots either way, on the row.
int32_t TripletsExtReach(const X& row, const XE& tile)
{
    // Nearer slots are tried first, left before right. For example, a tile on slot 2 with the gap
    // on 0 tries 1, then 3, then 0, and returns 0. The callers treat -1 as no reachable gap.
    static constexpr int32_t kReach[] = {-1, 1, -2, 2};
    const int32_t gap = row.m_nEmptyTileIndex;
    return FirstEmptyInReach(tile.m_nCurIndex, kReach, 4, row.TileCount() + 1,
                             [gap](int32_t slot) { return slot == gap; });
}

} // namespace

bool CGGameTripletsExtLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // No hover while solved or sliding. A tile under the pointer that cannot reach the gap leaves
    // the earlier hover as it was.
    if (m_nWrongCount == 0 || m_nSliding)
        return true;
    const int32_t i = TileAt(x, y);
    if (i == -1)
        m_nHoverTile = -1;
    else if (i != m_nHoverTile && TripletsExtReach(*this, *Tile(i)) != -1)
        m_nHoverTile = i;
    return true;
}

bool CGGameTripletsExtLevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_nHoverTile = -1;
    return true;
}

bool CGGameTripletsExtLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_nWrongCount == 0 || m_nSliding)
        return false;
    const int32_t i = TileAt(x, y);
    // A miss gives -1, which Tile's checked access turns into null.
    XE* tile = Tile(i);
    if (!tile)
        return false;
    const int32_t c = tile->m_nCurIndex;
    const int32_t e = TripletsExtReach(*this, *tile);
    if (e != -1) {
        // Leaving the true slot adds 1 and entering it subtracts 1. A tile whose true slot is 2
        // that jumps from 0 into the gap on 2 lowers the count by one.
        int64_t step = 0;
        if (c == tile->m_nTrueIndex)
            step += 1;
        if (e == tile->m_nTrueIndex)
            step -= 1;
        m_nWrongCount = TripletsExtClampedSum(m_nWrongCount, step);
        // The slot the tile left becomes the new gap.
        m_nEmptyTileIndex = c;
        tile->m_nCurIndex = e;
        m_sndMove.Play();
        m_fSlideTimer = kSlideTime;
        m_nSliding = 1;
        const CGVector3 from = SlotCentre(c), to = SlotCentre(e);
        // The offset runs from the new slot back to the old one, so Draw starts the tile on its
        // old slot and brings it to the new one.
        m_vSlideOffset = {from.x - to.x, from.y - to.y, from.z - to.z};
        m_nSlidingTile = i;
    } else {
        // A tile out of reach still takes the press: it plays the wrong sound and clears the
        // hover.
        m_sndWrong.Play();
    }
    m_nHoverTile = -1;
    return true;
}

void CGGameTripletsExtLevelObject::Reset()
{
    // The start slots are summed in 64 bits so that large values cannot overflow.
    int64_t sum = 0;
    int32_t wrong = 0;
    for (int32_t i = 0; i < TileCount(); ++i) {
        XE* tile = Tile(i);
        tile->m_nCurIndex = tile->m_nStartIndex;
        sum += tile->m_nStartIndex;
        if (tile->m_nStartIndex != tile->m_nTrueIndex)
            ++wrong;
    }
    m_nWrongCount = wrong;
    // The one slot of 0..n that no start names, when the starts are sound.
    const double n = TileCount();
    // The gap is the total of 0..n minus the sum of the start slots. For example, with 3 tiles
    // starting on 0, 1 and 3, the total is 6 and the sum is 4, giving a gap of 2.
    const auto all = static_cast<int64_t>(n * (n + 1.0) / 2.0);
    m_nEmptyTileIndex = static_cast<int32_t>(std::clamp<int64_t>(all - sum, INT32_MIN, INT32_MAX));
}

void CGGameTripletsExtLevelObject::SkipGame()
{
    for (int32_t i = 0; i < TileCount(); ++i)
        Tile(i)->m_nCurIndex = Tile(i)->m_nTrueIndex;
    EndSkip(m_sndMove, m_nWrongCount);
}

int CGGameTripletsExtLevelObject::Update(int32_t stamp, float dt)
{
    // While the base update declines, the slide does not advance.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    if (m_nSliding) {
        m_fSlideTimer -= dt;
        if (m_fSlideTimer <= 0.0f) {
            m_fSlideTimer = 0.0f;
            m_nSliding = 0;
            m_nSlidingTile = -1;
            m_vSlideOffset = {};
            // The solved flags are set only here, after the slide ends, so a winning move is
            // signalled once its animation has finished.
            if (m_nWrongCount == 0)
                SetLogicFlags(this, kSolvedStateBits, 0);
        }
    }
    return 0;
}

bool CGGameTripletsExtLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, {m_rcGame.left + m_vPos.x, m_rcGame.top + m_vPos.y, m_vPos.z});
    const float alpha = GetWorldAlpha();
    // The sliding tile is skipped in the loop and drawn last, above the others, and always with
    // its normal geometry.
    const XE* sliding = m_nSliding ? Tile(m_nSlidingTile) : nullptr;
    for (int32_t i = 0; i < TileCount(); ++i) {
        const XE* tile = Tile(i);
        if (tile == sliding)
            continue;
        CGExpSimpleGeometryR* g =
            i == m_nHoverTile && tile->m_pOverGeometry ? tile->m_pOverGeometry : tile->m_pGeometry;
        DrawTripletsExtGeometry(renderer, g, SlotCentre(tile->m_nCurIndex), alpha);
    }
    if (sliding) {
        // k falls from 1 to 0. With the timer at 0.15 of 0.3, k is 0.5 and the tile is drawn
        // halfway between the two slots.
        const float k = m_fSlideTimer / kSlideTime;
        CGVector3 at = SlotCentre(sliding->m_nCurIndex);
        at = {at.x + m_vSlideOffset.x * k, at.y + m_vSlideOffset.y * k, at.z + m_vSlideOffset.z * k};
        DrawTripletsExtGeometry(renderer, sliding->m_pGeometry, at, alpha);
    }
    return true;
}

bool CGGameTripletsExtLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    SerializeFrame(r);
    r.Float(m_fTileMargin);
    r.Int32(m_nEmptyTileIndex);
    r.Int32(m_nWrongCount);
    r.String(m_strSndFilename);
    r.String(m_strWrongActionSndFilename);
    // The devices are set after the sound names are read and before the tile list.
    if (r.IsReading() && r.Ok())
        SetDevices(r.Renderer(), r.SoundManager());
    if (!r.Ok() || !SerializeElementList(r, m_arrTiles, XE::kMinRecordBytes))
        return r.Fail();
    if (r.IsReading()) {
        // Hover and slide are not stored, so a record read back starts still and not hovered.
        m_nHoverTile = -1;
        m_nSliding = 0;
        m_nSlidingTile = -1;
        m_fSlideTimer = 0.0f;
        m_vSlideOffset = {};
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
