/*
 * Runs a matching puzzle over a list of tiles: tiles are grouped by the name stem of their normal
 * picture, and the player clicks tiles one by one to build a selection. The first pick fixes the
 * current group; a pick from another group returns every selected tile to normal, and a selection
 * that reaches the full size of a group of two or more removes those tiles. Tile state changes go
 * through SetTileState, which also starts that state's particle burst and sound. Update reports
 * solved once no groups remain and the removal effects have died out. Serialize reads older
 * versions by gating later fields on the stored version number.
 */
#include "puzzles/memory/similarity.h"

#include <new>

#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/pointer_tools.h"
#include "puzzles/memory/name_groups.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using S = CGGameSimilarityLevelObject;
using T = CGSimilarityTile;

} // namespace

// ---- the tile

constinit const CEditParamDesc CGSimilarityTile::s_arrEditParams[] = {
    EditParam<&T::m_nGroupId>(u"m_nGroupId", u"Group Id( Read only )").ReadOnly(),
    EditParamObject<&T::m_pNormGeometry>(u"m_pNormGeometry", u"Normal Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&T::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&T::m_pSelectGeometry>(u"m_pSelectGeometry", u"Select Geometry", CGExpSimpleGeometryR::kClassID),
};
QX_DEFINE_EDIT_PARAMS(CGSimilarityTile, nullptr);

// The three pictures are counted references, so each is released through its setter rather than
// deleted.
CGSimilarityTile::~CGSimilarityTile()
{
    SetNormGeometry(nullptr);
    SetOverGeometry(nullptr);
    SetSelectGeometry(nullptr);
}

void CGSimilarityTile::SetNormGeometry(CGExpSimpleGeometryR* g) { AssignRef(m_pNormGeometry, g); }
void CGSimilarityTile::SetOverGeometry(CGExpSimpleGeometryR* g) { AssignRef(m_pOverGeometry, g); }
void CGSimilarityTile::SetSelectGeometry(CGExpSimpleGeometryR* g) { AssignRef(m_pSelectGeometry, g); }

// ---- the puzzle

constinit const CEditParamDesc CGGameSimilarityLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Similarity Level Object"),
    EditParam<&S::m_vPos>(u"m_vPos", u"Position"),
    EditParamColorWord<&S::m_dwSelectedTileColor>(u"m_dwSelectedTileColor", u"Selected Tile Color"),
    EditParamColorWord<&S::m_dwNormalTileColor>(u"m_dwNormalTileColor", u"Normal Tile Color"),
    EditParamObject<&S::m_pPSTileDisappear>(u"m_pPSTileDisappear", u"PS Tile Disappear", 1),
    EditParamObject<&S::m_pPSWrongSelect>(u"m_pPSWrongSelect", u"PS Tile Wrong Select", 1),
    EditParamObject<&S::m_pPSSelectedTile>(u"m_pPSSelectedTile", u"PS Selected Tile", 1),
    EditParamFileName<&S::m_strSndOpenTilesFilename>(u"m_strSndOpenTilesFilename", u"Sound Open Tiles Filename",
                                                     &kEditFilterSound)
        .WithSet(&SetMemberThen<&S::m_strSndOpenTilesFilename, &S::ReloadSounds>),
    EditParamFileName<&S::m_strSndCloseTilesFilename>(u"m_strSndCloseTilesFilename", u"Sound Close Tiles Filename",
                                                      &kEditFilterSound)
        .WithSet(&SetMemberThen<&S::m_strSndCloseTilesFilename, &S::ReloadSounds>),
    EditParamFileName<&S::m_strSndSelectTileFilename>(u"m_strSndSelectTileFilename",
                                                      u"Sound On Select Tile Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&S::m_strSndSelectTileFilename, &S::ReloadSounds>),
    EditParamArray(u"m_arrTiles", u"Tiles", &kElementListAccess<&S::m_arrTiles>),
    QX_EDIT_GROUP_END(u"Similarity Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameSimilarityLevelObject, &CGLevelObject::s_EditParams);

// Every sound, particle-system slot, placed-effect array and each tile's three pictures are
// registered with m_Resources, so device create and release events reach them without a
// hand-written list.
CGGameSimilarityLevelObject::CGGameSimilarityLevelObject() : CGMiniGameObject(u"similarity_", {})
{
    m_nCLSID = LOTID_GameSimilarity;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddSounds({&m_sndClose, &m_sndOpen, &m_sndSelect});
    for (CParticleSystem** s : {&m_pPSTileDisappear, &m_pPSWrongSelect, &m_pPSSelectedTile})
        m_Resources.AddParticleSystem(s);
    m_Resources.AddPlacedSystems(&m_arrSelectEffects);
    m_Resources.AddPlacedSystems(&m_arrRemoveEffects);
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < TileCount(); ++i)
            for (CGExpSimpleGeometryR* g :
                 {TileAt(i)->m_pNormGeometry, TileAt(i)->m_pOverGeometry, TileAt(i)->m_pSelectGeometry})
                visit(g);
    });
}

CGGameSimilarityLevelObject::~CGGameSimilarityLevelObject() { Clear(); }

// Tiles are cleared last; the destructor relies on this same routine.
void CGGameSimilarityLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_arrRemoveEffects.Clear();
    m_arrSelectEffects.Clear();
    for (CParticleSystem** s : {&m_pPSTileDisappear, &m_pPSWrongSelect, &m_pPSSelectedTile})
        AssignRef<CParticleSystem>(*s, nullptr);
    m_sndClose.Release();
    m_sndOpen.Release();
    m_sndSelect.Release();
    m_arrTiles.Clear();
}

// Hit tests pass this translation so that the tile pictures, which are laid out around the puzzle
// origin, are tested at m_vPos.
CGMatrix CGGameSimilarityLevelObject::Translation() const
{
    CGMatrix m;
    m.SetTranslationVec(m_vPos);
    return m;
}

int32_t CGGameSimilarityLevelObject::TileFromPoint(float x, float y) const
{
    const CGMatrix at = Translation();
    // Selected and removed tiles are passed over: a click reaches a normal tile under them.
    return FirstPieceAt(TileCount(), [&](int32_t i, float* z) {
        const CGSimilarityTile* t = TileAt(i);
        return t->m_nState == CGSimilarityTile::kNormal && t->m_pNormGeometry &&
               t->m_pNormGeometry->HitTestTransformed(x, y, z, at);
    });
}

// Unlike TileFromPoint, any tile with a normal picture counts here, whatever its state, and the
// reported depth is the puzzle's own z rather than the tile's.
bool CGGameSimilarityLevelObject::HitTest(float x, float y, float* outZ)
{
    const CGMatrix at = Translation();
    const int32_t hit = FirstPieceAt(TileCount(), [&](int32_t i, float* z) {
        const CGSimilarityTile* t = TileAt(i);
        return t->m_pNormGeometry && t->m_pNormGeometry->HitTestTransformed(x, y, z, at);
    });
    if (hit < 0)
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

bool CGGameSimilarityLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    // A tile without a normal picture counts as the empty rectangle at the origin.
    CGRect all;
    bool any = false;
    for (int32_t i = 0; i < TileCount(); ++i) {
        CGRect b;
        const CGSimilarityTile* t = TileAt(i);
        if (!t->m_pNormGeometry || !t->m_pNormGeometry->GetBounds(&b))
            b = CGRect();
        UniteRect(all, any, b);
    }
    // Bounds are unions of local picture bounds, then moved by the world position or by m_vPos
    // depending on the requested space.
    all.Offset(worldSpace ? GetWorldPos() : m_vPos);
    rect = all;
    return true;
}

// Tiles without a normal picture pass a null name. Each tile listed in group g gets id g,
// m_arrGroupSizes[g] holds that group's size, and only groups of more than one tile add to
// m_nGroupsLeft; for example groups of sizes 2, 2 and 1 give three ids and two groups left.
void CGGameSimilarityLevelObject::BuildGroups()
{
    std::vector<const char16_t*> names(static_cast<size_t>(TileCount()), nullptr);
    for (int32_t i = 0; i < TileCount(); ++i) {
        const CGSimilarityTile* t = TileAt(i);
        names[static_cast<size_t>(i)] = t->m_pNormGeometry ? t->m_pNormGeometry->GetID() : nullptr;
    }
    m_nGroupsLeft = 0;
    m_arrGroupSizes.clear();
    const auto groups = GroupByNameStem(names);
    for (size_t g = 0; g < groups.size(); ++g) {
        for (int32_t i : groups[g])
            TileAt(i)->m_nGroupId = static_cast<int32_t>(g);
        m_arrGroupSizes.push_back(static_cast<int32_t>(groups[g].size()));
        if (groups[g].size() > 1)
            ++m_nGroupsLeft;
    }
}

void CGGameSimilarityLevelObject::ResetGame()
{
    // The selection's own effects are left to run out.
    m_arrRemoveEffects.Clear();
    // Each tile first takes its own index as group id, so a tile that BuildGroups does not list
    // still has an id no other tile shares.
    for (int32_t i = 0; i < TileCount(); ++i) {
        TileAt(i)->m_nState = CGSimilarityTile::kNormal;
        TileAt(i)->m_nGroupId = i;
    }
    BuildGroups();
    m_nSelectedCount = 0;
    m_blSolved = false;
    m_nCurGroup = -1;
}

// Tiles are set to removed directly instead of through SetTileState, so no removal bursts or
// sounds start.
void CGGameSimilarityLevelObject::SkipGame()
{
    SignalSolved();
    m_nGroupsLeft = 0;
    for (int32_t i = 0; i < TileCount(); ++i)
        TileAt(i)->m_nState = CGSimilarityTile::kRemoved;
}

// The effect point is the centre of the normal picture's bounds, in puzzle space; bounds of left
// 10, right 50, top 20, bottom 60 give (30, 40, z). A tile with no picture or no bounds gets the
// zero vector.
CGVector3 CGGameSimilarityLevelObject::EffectPos(const CGSimilarityTile* tile) const
{
    CGRect b;
    if (!tile->m_pNormGeometry || !tile->m_pNormGeometry->GetBounds(&b))
        return {};
    return {(b.left + b.right) / 2.0f, (b.top + b.bottom) / 2.0f, m_vPos.z};
}

void CGGameSimilarityLevelObject::SetTileState(int32_t i, int32_t state)
{
    CGSimilarityTile* t = TileAt(i);
    if (!t)
        return;
    t->m_nState = state;
    // Clearing the flags drops the hover mark on every state change.
    t->m_nTileFlags = 0;
    const CGVector3 p = EffectPos(t);
    switch (state) {
    case CGSimilarityTile::kSelected:
        AddBurst(m_arrSelectEffects, m_pPSSelectedTile, p);
        m_sndSelect.Play();
        break;
    case CGSimilarityTile::kRemoved:
        AddBurst(m_arrRemoveEffects, m_pPSTileDisappear, p);
        break;
    // Going back to normal means a wrong pick, so its burst joins the removal list and the win in
    // Update waits for it as well.
    case CGSimilarityTile::kNormal:
        AddBurst(m_arrRemoveEffects, m_pPSWrongSelect, p);
        break;
    default:
        break;
    }
}

// With no current group the tile's group is adopted, so the first pick of a selection always
// matches.
bool CGGameSimilarityLevelObject::CheckGroup(int32_t i)
{
    const CGSimilarityTile* t = TileAt(i);
    if (!t)
        return false;
    if (m_nCurGroup == -1)
        m_nCurGroup = t->m_nGroupId;
    return t->m_nGroupId == m_nCurGroup;
}

void CGGameSimilarityLevelObject::RemoveSelected()
{
    for (int32_t i = 0; i < TileCount(); ++i)
        if (TileAt(i)->m_nState == CGSimilarityTile::kSelected)
            SetTileState(i, CGSimilarityTile::kRemoved);
    // The selection bursts are reset and dropped at once instead of being left to finish.
    m_arrSelectEffects.ResetAll();
    m_arrSelectEffects.Clear();
    --m_nGroupsLeft;
    m_nCurGroup = -1;
    m_nSelectedCount = 0;
}

void CGGameSimilarityLevelObject::DeselectAll()
{
    for (int32_t i = 0; i < TileCount(); ++i)
        if (TileAt(i)->m_nState == CGSimilarityTile::kSelected)
            SetTileState(i, CGSimilarityTile::kNormal);
    m_arrSelectEffects.ResetAll();
    m_arrSelectEffects.Clear();
    m_nCurGroup = -1;
    m_nSelectedCount = 0;
}

// The tile is marked selected before the group check, so on a mismatch DeselectAll returns it to
// normal along with the rest. A single tile group reaches its size at one pick but stays selected,
// since removal needs more than one tile.
void CGGameSimilarityLevelObject::SelectTile(int32_t i)
{
    SetTileState(i, CGSimilarityTile::kSelected);
    if (!CheckGroup(i)) {
        DeselectAll();
        m_sndOpen.Play();
        return;
    }
    ++m_nSelectedCount;
    // The group id is checked against the size table before indexing, as ids given in ResetGame
    // can lie beyond it.
    const bool known = m_nCurGroup >= 0 && static_cast<size_t>(m_nCurGroup) < m_arrGroupSizes.size();
    if (known && m_arrGroupSizes[static_cast<size_t>(m_nCurGroup)] == m_nSelectedCount && m_nSelectedCount > 1) {
        RemoveSelected();
        m_sndClose.Play();
    }
}

bool CGGameSimilarityLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // The hover mark is removed from the previous tile only while it is still normal; a tile that
    // changed state had its flags cleared by SetTileState.
    if (m_nOverTile != -1) {
        CGSimilarityTile* t = TileAt(m_nOverTile);
        if (t && t->m_pNormGeometry && t->m_nState == CGSimilarityTile::kNormal)
            t->ModifyFlags(CGSimilarityTile::kTileOver, 0);
        m_nOverTile = -1;
    }
    // TileFromPoint hits only normal tiles, so selected or removed tiles never get the hover mark.
    const int32_t i = TileFromPoint(x, y);
    if (CGSimilarityTile* t = TileAt(i)) {
        m_nOverTile = i;
        t->ModifyFlags(0, CGSimilarityTile::kTileOver);
    }
    return true;
}

bool CGGameSimilarityLevelObject::OnMouseLeave(float, float, uint32_t)
{
    if (m_nOverTile != -1) {
        CGSimilarityTile* t = TileAt(m_nOverTile);
        if (t && t->m_nState == CGSimilarityTile::kNormal)
            t->ModifyFlags(CGSimilarityTile::kTileOver, 0);
        m_nOverTile = -1;
    }
    return true;
}

bool CGGameSimilarityLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // Once no groups are left, clicks are refused.
    if (m_nGroupsLeft == 0)
        return false;
    const int32_t i = TileFromPoint(x, y);
    if (i >= 0)
        SelectTile(i);
    return true;
}

int CGGameSimilarityLevelObject::Update(int32_t stamp, float dt)
{
    // A non-zero result from the base returns before the effects advance.
    const int base = CGLevelObject::Update(stamp, dt);
    if (base != 0)
        return base;
    m_arrSelectEffects.Update(dt);
    m_arrRemoveEffects.Update(dt);
    // The win waits for the last removal's (and wrong pick's) effects to die.
    if (!m_blSolved && m_nGroupsLeft == 0 && m_arrRemoveEffects.GetCount() == 0) {
        SignalSolved();
        m_blSolved = true;
    }
    return 0;
}

bool CGGameSimilarityLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The draw scope places drawing at m_vPos, so tiles and effects are drawn in puzzle space.
    // Removed tiles draw nothing.
    const CGMiniGameDrawScope scope(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    for (int32_t i = 0; i < TileCount(); ++i) {
        CGSimilarityTile* t = TileAt(i);
        if (t->m_nState == CGSimilarityTile::kNormal) {
            if (!t->m_pNormGeometry)
                continue;
            // The hover picture is drawn untinted; without one, the normal picture takes the
            // normal tile colour.
            if ((t->m_nTileFlags & CGSimilarityTile::kTileOver) && t->m_pOverGeometry) {
                t->m_pOverGeometry->SetAlpha(alpha);
                t->m_pOverGeometry->Draw(renderer);
            } else {
                t->m_pNormGeometry->SetAlpha(alpha);
                t->m_pNormGeometry->SetColor(m_dwNormalTileColor);
                t->m_pNormGeometry->Draw(renderer);
            }
        } else if (t->m_nState == CGSimilarityTile::kSelected) {
            // A selected tile without its own picture falls back to the normal picture tinted with
            // the selected colour.
            if (t->m_pSelectGeometry) {
                t->m_pSelectGeometry->SetAlpha(alpha);
                t->m_pSelectGeometry->Draw(renderer);
            } else if (t->m_pNormGeometry) {
                t->m_pNormGeometry->SetAlpha(alpha);
                t->m_pNormGeometry->SetColor(m_dwSelectedTileColor);
                t->m_pNormGeometry->Draw(renderer);
            }
        }
    }
    m_arrSelectEffects.Draw(renderer, 1.0f);
    m_arrRemoveEffects.Draw(renderer, 1.0f);
    return true;
}

bool CGGameSimilarityLevelObject::SerializeState(CGRecord& r)
{
    // Each tile's state and group id are stored in order; the loop stops early once the record has
    // failed.
    for (int32_t i = 0; i < TileCount() && r.Ok(); ++i) {
        r.Int32(TileAt(i)->m_nState);
        r.Int32(TileAt(i)->m_nGroupId);
    }
    CountedInt32Block(r, m_arrGroupSizes);
    r.Bool32(m_blSolved);
    r.Int32(m_nCurGroup);
    r.Int32(m_nSelectedCount);
    r.Int32(m_nGroupsLeft);
    // Counts play cannot give (below zero, more selected than tiles) would
    // only run further away.
    if (r.IsReading() && r.Ok() && (m_nGroupsLeft < 0 || m_nSelectedCount < 0 || m_nSelectedCount > TileCount()))
        return r.Fail();
    return r.Ok();
}

bool CGGameSimilarityLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.UInt32(m_dwSelectedTileColor);
    r.UInt32(m_dwNormalTileColor);
    int32_t n = TileCount();
    // The count is taken with 12 bytes per tile from version 5, which stores three picture slots,
    // and 4 before, which stores one.
    if (!r.Count(n, version >= 5 ? 12u : 4u))
        return false;
    auto pictures = [&](CGSimilarityTile* t) {
        if (!SerializeGeometrySlot(r, t->m_pNormGeometry))
            return false;
        return version < 5 ||
               (SerializeGeometrySlot(r, t->m_pOverGeometry) && SerializeGeometrySlot(r, t->m_pSelectGeometry));
    };
    if (r.IsWriting()) {
        for (int32_t i = 0; i < TileCount(); ++i)
            if (!pictures(TileAt(i)))
                return false;
    } else {
        m_arrTiles.Clear();
        for (int32_t i = 0; i < n; ++i) {
            // Each new tile is adopted before its pictures are read, so a failed read leaves it
            // owned by m_arrTiles.
            auto* tile = new (std::nothrow) CGSimilarityTile();
            if (!tile)
                return r.Fail();
            m_arrTiles.Adopt(tile);
            if (!pictures(tile))
                return false;
        }
    }
    auto system = [&](CParticleSystem*& slot) {
        if (!SerializePresentParticleSystem(r, slot))
            return false;
        // Particle systems read from the record are reset before use.
        if (r.IsReading() && slot)
            slot->Reset();
        return true;
    };
    if (!system(m_pPSTileDisappear) || !system(m_pPSWrongSelect))
        return false;
    // Version 2 adds the close and open sound names; version 3 adds the selected-tile system and
    // the select sound name.
    if (version >= 2) {
        r.String(m_strSndCloseTilesFilename);
        r.String(m_strSndOpenTilesFilename);
    }
    if (version >= 3) {
        if (!system(m_pPSSelectedTile))
            return false;
        r.String(m_strSndSelectTileFilename);
    }
    if (r.IsReading() && r.Ok()) {
        // Devices are set and sounds loaded once every sound name has been read, and before the
        // saved play state.
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
    }
    if (version >= 4)
        SerializeState(r);
    // The hover index refers to tiles that no longer exist after reading, so it is cleared.
    if (r.IsReading())
        m_nOverTile = -1;
    return r.Ok();
}

} // namespace QX20
