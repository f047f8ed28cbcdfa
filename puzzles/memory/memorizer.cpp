/*
 * Runs a memory pairs puzzle whose tiles are level geometries, paired by grouping their IDs by
 * name stem into a partner map (m_arrPairs) and a count of pairs left. A click on a face-down tile
 * turns it face up. The second pick moves the turn to two-up, and Update then waits out
 * m_fPairDelay before it marks both tiles matched or turns them back down. When no pairs are left
 * it signals the puzzle solved. Each tile holds its own effect bursts and animation clones, and
 * these, with its fade, make up its busy flag. Serialize writes the settings, each tile's geometry
 * and the effect templates, and from version 3 also the play state.
 */
#include "puzzles/memory/memorizer.h"

#include <new>

#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/pointer_tools.h"
#include "puzzles/memory/name_groups.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using M = CGGameMemorizerLevelObject;
using T = CGMemorizerTile;

// The names and values are matched by index, and the count 4 must equal the length of both arrays.
constexpr const char16_t* kGameFlagNames[] = {u"Show Tiles", u"Alpha FadeIn", u"Alpha FadeOut", u"Wait Effect End"};
constexpr int32_t kGameFlagValues[] = {M::kShowTiles, M::kAlphaFadeIn, M::kAlphaFadeOut, M::kWaitEffectEnd};
constexpr CEditEnumTable kGameFlagTable = {kGameFlagNames, kGameFlagValues, 4};

// Four lines for the editor's help pane; the later ones indented as the
// editor's own help texts are.
#define QX_HELP_INDENT u"\n \t\t\t\t\t\t\t\t\t\t\t  "
constexpr char16_t kMemorizerHelp[] =
    u"Тайлы задаются геометриями c помощью сервиса, либо вручную заданием массива геометрий. "
    QX_HELP_INDENT u"Геометрии должны быть выгружены на своих местах."
    QX_HELP_INDENT u"Правило именования геометрий: "
    QX_HELP_INDENT u"\t <имя_группы>_<имя_объекта>";
#undef QX_HELP_INDENT

// An animation template travels to the editor as its ID ("NULL" for none)
// and comes back as an object.
template <CGSpriteAnimation* M::*Slot>
bool GetAnimationId(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The editor passes the object as its CEditParams base, so it is cast back to the puzzle
    // before the member pointer Slot is applied.
    const CGSpriteAnimation* anim = static_cast<const M*>(self)->*Slot;
    out.SetString(anim ? anim->GetID() : u"NULL");
    return true;
}

// Maps each animation entry's edit name to the member it fills. SetParamValue walks this table, so
// its names must match those given to AnimationEntry in s_arrEditParams.
constexpr struct {
    const char16_t* name;
    CGSpriteAnimation* M::*slot;
} kAnimationSlots[] = {
    {u"m_pAnimTileAppear", &M::m_pAnimTileAppear},
    {u"m_pAnimTileDisappear", &M::m_pAnimTileDisappear},
    {u"m_pAnimOpenPair", &M::m_pAnimOpenPair},
};

template <CGSpriteAnimation* M::*Slot>
constexpr CEditParamDesc AnimationEntry(const char16_t* name, const char16_t* caption)
{
    // Only a getter is given (the setter is nullptr), so writes to these entries reach the object
    // through SetParamValue. The entry is tagged with the animation class ID.
    return EditParamCustom(name, nEPT_String, caption, &GetAnimationId<Slot>, nullptr)
        .EditFlags(CGSpriteAnimation::kClassID);
}

bool SameText(const char16_t* a, const char16_t* b)
{
    // Both texts go through CGString::Equals, so its comparison rules decide what counts as the
    // same name.
    return CGString(a).Equals(b);
}

} // namespace

// ---- the tile

constinit const CEditParamDesc CGMemorizerTile::s_arrEditParams[] = {
    EditParamObject<&T::m_pGeom>(u"m_pGeom", u"Geometry", CGExpSimpleGeometryR::kClassID),
};
// No base table is given, so a tile shows only its geometry in the editor.
QX_DEFINE_EDIT_PARAMS(CGMemorizerTile, nullptr);

CGMemorizerTile::~CGMemorizerTile()
{
    // Drops this tile's counted links. The shirt and over links may point at the puzzle's shared
    // geometries (see ResetGame), so only this tile's count is released.
    AssignRef<CGExpSimpleGeometryR>(m_pGeom, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pOver, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pShirt, nullptr);
}

void CGMemorizerTile::StartFadeIn(float t)
{
    // A length of zero or less starts no fade. Otherwise the timer and length are both t, so the
    // fade's share starts at 1.
    if (t <= 0.0f)
        return;
    m_fFadeTimer = m_fFadeDuration = t;
    m_nTileFlags |= kTileFadingIn;
}

void CGMemorizerTile::StartFadeOut(float t)
{
    if (t <= 0.0f)
        return;
    m_fFadeTimer = m_fFadeDuration = t;
    m_nTileFlags |= kTileFadingOut;
}

void CGMemorizerTile::Update(float dt)
{
    // The effects advance before the busy test, so a burst that ends in this step no longer counts
    // as busy.
    m_arrPS.Update(dt);
    m_arrAnims.Update(dt);
    // The fade's bit goes one update after its timer ran out.
    if (m_fFadeTimer > 0.0f) {
        // Example: t = 0.5 and dt = 0.2 take the timer to 0.3, then 0.1, then -0.1; the update
        // after that sets it to 0 and clears the fade bits.
        m_fFadeTimer -= dt;
    } else {
        m_fFadeTimer = 0.0f;
        m_nTileFlags &= ~(kTileFadingIn | kTileFadingOut);
    }
    const bool busy = m_fFadeTimer > 0.0f || m_arrPS.GetCount() > 0 || m_arrAnims.GetCount() > 0;
    // ModifyFlags takes the bits to clear first and the bits to set second, so kTileBusy is set
    // while busy and cleared otherwise.
    ModifyFlags(busy ? 0u : uint32_t{kTileBusy}, busy ? uint32_t{kTileBusy} : 0u);
}

void CGMemorizerTile::Draw(CQXRenderer* renderer, uint32_t gameFlags, uint32_t selectedColor, uint32_t openedColor)
{
    // A fade's share of its length; whole when no length is known.
    auto share = [this] { return m_fFadeDuration > 0.0f ? m_fFadeTimer / m_fFadeDuration : 0.0f; };
    // In the designer's view every face is drawn white and opaque whatever its state, with no
    // backs; Draw also skips the effects then.
    if (gameFlags & M::kShowTiles) {
        if (m_pGeom) {
            m_pGeom->SetColor(0xFFFFFFFFu);
            m_pGeom->SetAlpha(1.0f);
            m_pGeom->Draw(renderer);
        }
        return;
    }
    // When the game waits for effects, a busy tile is not drawn at all until its fade and effects
    // are done.
    if ((m_nTileFlags & kTileBusy) && (gameFlags & M::kWaitEffectEnd))
        return;
    switch (m_nState) {
    case kFaceUp:
        if (m_pGeom) {
            m_pGeom->SetColor(selectedColor);
            // Fading in, the alpha is 1 - share: 0 at the start, rising to 1 as the timer runs
            // down.
            m_pGeom->SetAlpha((m_nTileFlags & kTileFadingIn) ? 1.0f - share() : 1.0f);
            m_pGeom->Draw(renderer);
        }
        return;
    case kMatched:
        if (m_pGeom) {
            m_pGeom->SetColor(openedColor);
            m_pGeom->SetAlpha(1.0f);
            m_pGeom->Draw(renderer);
        }
        return;
    case kFaceDown:
        break;
    // A state the switch does not know draws nothing.
    default:
        return;
    }
    // A tile that has just gone face down shows its face fading with alpha = share until the fade
    // ends, instead of its back.
    if (m_pGeom && (m_nTileFlags & kTileFadingOut)) {
        m_pGeom->SetAlpha(share());
        m_pGeom->Draw(renderer);
        return;
    }
    // The back at the centre of the face, at its nearest depth.
    CGVector3 c;
    CGRect bounds;
    // Example: bounds of left 100, right 200, top 50 and bottom 150 put the back at (150, 100,
    // nearest z). Without geometry or bounds, c keeps its default value.
    if (m_pGeom && m_pGeom->GetBounds(&bounds))
        c = {(bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f, m_pGeom->GetMinZ()};
    CGMatrix at;
    at.SetTranslationVec(c);
    // The push and pop keep this tile's move from carrying over to the next tile drawn.
    renderer->PushTransform();
    renderer->MultWorldTransform(at);
    // The hover picture replaces the shirt only while kTileOver is set and an over geometry
    // exists.
    if (m_pOver && (m_nTileFlags & kTileOver)) {
        m_pOver->Draw(renderer);
    } else if (m_pShirt) {
        m_pShirt->SetAlpha(1.0f);
        m_pShirt->Draw(renderer);
    }
    renderer->PopTransform();
}

// ---- the puzzle

constinit const CEditParamDesc CGGameMemorizerLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Memorizer Level Object"),
    EditParam<&M::m_vPos>(u"m_vPos", u"Position"),
    EditParamObject<&M::m_pShirtGeometry>(u"m_pShirtGeometry", u"Shirt Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&M::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamFlags<&M::m_nGameFlags>(u"m_nGameFlags", u"Game Flags", &kGameFlagTable),
    EditParam<&M::m_fDelayAfterSecondSelect>(u"m_fDelayAfterSecondSelect", u"Delay After Second Select"),
    EditParamColorWord<&M::m_dwSelectedTileColor>(u"m_dwSelectedTileColor", u"Selected Tile Color"),
    EditParamColorWord<&M::m_dwOpenedTileColor>(u"m_dwOpenedTileColor", u"Opened Tile Color"),
    EditParamObject<&M::m_pPSTileAppear>(u"m_pPSTileAppear", u"PS Tile Appear", 1),
    EditParamObject<&M::m_pPSTileDisappear>(u"m_pPSTileDisappear", u"PS Tile Disappear", 1),
    EditParamObject<&M::m_pPSOpenPair>(u"m_pPSOpenPair", u"PS Open Pair", 1),
    AnimationEntry<&M::m_pAnimTileAppear>(u"m_pAnimTileAppear", u"Anim Tile Appear"),
    AnimationEntry<&M::m_pAnimTileDisappear>(u"m_pAnimTileDisappear", u"Anim Tile Disappear"),
    AnimationEntry<&M::m_pAnimOpenPair>(u"m_pAnimOpenPair", u"Anim Open Pair"),
    EditParam<&M::m_nAnimTileAppearCycles>(u"m_nAnimTileAppearCycles", u"Anim Appear Cycles"),
    EditParam<&M::m_nAnimTileDisappearCycles>(u"m_nAnimTileDisappearCycles", u"Anim Disappear Cycles"),
    EditParam<&M::m_nAnimOpenPairCycles>(u"m_nAnimOpenPairCycles", u"Anim Open Pair Cycles"),
    EditParamFileName<&M::m_strSndOpenTilesFilename>(u"m_strSndOpenTilesFilename", u"Sound Open Tiles Filename",
                                                     &kEditFilterSound)
        .WithSet(&SetMemberThen<&M::m_strSndOpenTilesFilename, &M::ReloadSounds>),
    EditParamFileName<&M::m_strSndCloseTilesFilename>(u"m_strSndCloseTilesFilename", u"Sound Close Tiles Filename",
                                                      &kEditFilterSound)
        .WithSet(&SetMemberThen<&M::m_strSndCloseTilesFilename, &M::ReloadSounds>),
    EditParamFileName<&M::m_strSndSelectTileFilename>(u"m_strSndSelectTileFilename", u"Sound Select Tile Filename",
                                                      &kEditFilterSound)
        .WithSet(&SetMemberThen<&M::m_strSndSelectTileFilename, &M::ReloadSounds>),
    EditParamArray(u"m_arrTiles", u"Tiles", &kElementListAccess<&M::m_arrTiles>),
    EditParamHelp(u"str_object_help", u"Minigame Help", kMemorizerHelp),
    QX_EDIT_GROUP_END(u"Memorizer Level Object"),
};
// The puzzle's table chains to the level object's table, so the base entries follow these.
QX_DEFINE_EDIT_PARAMS(CGGameMemorizerLevelObject, &CGLevelObject::s_EditParams);

// The "memorizer_" text goes to the mini-game base together with an empty list.
CGGameMemorizerLevelObject::CGGameMemorizerLevelObject() : CGMiniGameObject(u"memorizer_", {})
{
    m_nCLSID = LOTID_GameMemorizer;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // Registering the sounds, geometries, effects and animations here lets the device events reach
    // them through m_Resources.
    m_Resources.AddSounds({&m_sndClose, &m_sndOpen, &m_sndSelect});
    m_Resources.AddGeometry(&m_pShirtGeometry);
    m_Resources.AddGeometry(&m_pOverGeometry);
    for (CParticleSystem** s : {&m_pPSTileAppear, &m_pPSTileDisappear, &m_pPSOpenPair})
        m_Resources.AddParticleSystem(s);
    for (CGSpriteAnimation** a : {&m_pAnimTileAppear, &m_pAnimTileDisappear, &m_pAnimOpenPair})
        m_Resources.AddAnimation(a);
    // The walk runs when an event arrives, so it covers whatever tiles exist at that moment. Each
    // tile's shirt and over pictures are not visited here; OnCreateResources and
    // OnReleaseResources handle them.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < TileCount(); ++i) {
            CGMemorizerTile* t = TileAt(i);
            visit(t->m_pGeom);
            visit(&t->m_arrPS);
            visit(&t->m_arrAnims);
        }
    });
}

// Clear releases every template, effect, animation and sound before the members go.
CGGameMemorizerLevelObject::~CGGameMemorizerLevelObject() { Clear(); }

bool CGGameMemorizerLevelObject::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // The animation entries read as text but take an animation object.
    for (const auto& a : kAnimationSlots) {
        if (!SameText(name, a.name))
            continue;
        // A value that is not an object leaves the loop and falls through to the base's handling
        // of the name.
        if (value.m_nType != nEPT_Object)
            break;
        CEditParams* given = value.PeekObject();
        auto* anim = given ? dynamic_cast<CGSpriteAnimation*>(given) : nullptr;
        // A null object empties the slot, but an object that is not an animation is refused with
        // false.
        if (given && !anim)
            return false;
        AssignRef(this->*a.slot, anim);
        return true;
    }
    return CGMiniGameObject::SetParamValue(name, value);
}

void CGGameMemorizerLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    AssignRef<CGExpSimpleGeometryR>(m_pShirtGeometry, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pOverGeometry, nullptr);
    for (CParticleSystem** s : {&m_pPSTileAppear, &m_pPSTileDisappear, &m_pPSOpenPair})
        AssignRef<CParticleSystem>(*s, nullptr);
    for (CGSpriteAnimation** a : {&m_pAnimTileAppear, &m_pAnimTileDisappear, &m_pAnimOpenPair})
        AssignRef<CGSpriteAnimation>(*a, nullptr);
    m_sndOpen.Release();
    m_sndClose.Release();
    m_sndSelect.Release();
}

CGMatrix CGGameMemorizerLevelObject::Translation() const
{
    CGMatrix m;
    m.SetTranslationVec(m_vPos);
    return m;
}

// Each tile is hit-tested with its geometry moved to m_vPos; FirstPieceAt gives a negative index
// on a miss. Callers check the returned tile for null before they use it.
int32_t CGGameMemorizerLevelObject::TileFromPoint(float x, float y) const
{
    const CGMatrix at = Translation();
    return FirstPieceAt(TileCount(), [&](int32_t i, float* z) {
        const CGMemorizerTile* t = TileAt(i);
        return t->m_pGeom && t->m_pGeom->HitTestTransformed(x, y, z, at);
    });
}

bool CGGameMemorizerLevelObject::HitTest(float x, float y, float* outZ)
{
    if (TileFromPoint(x, y) < 0)
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

bool CGGameMemorizerLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    bool any = false;
    CGRect all;
    for (int32_t i = 0; i < TileCount(); ++i) {
        CGRect b;
        const CGMemorizerTile* t = TileAt(i);
        if (t->m_pGeom && t->m_pGeom->GetBounds(&b))
            UniteRect(all, any, b);
    }
    // The result is true even when no tile has bounds; the default rect is then offset to the
    // position.
    all.Offset(worldSpace ? GetWorldPos() : m_vPos);
    rect = all;
    return true;
}

void CGGameMemorizerLevelObject::BuildPairs()
{
    // The names are tile IDs in index order, and a tile without geometry contributes a null name.
    std::vector<const char16_t*> names(static_cast<size_t>(TileCount()), nullptr);
    for (int32_t i = 0; i < TileCount(); ++i) {
        const CGMemorizerTile* t = TileAt(i);
        names[static_cast<size_t>(i)] = t->m_pGeom ? t->m_pGeom->GetID() : nullptr;
    }
    // m_arrPairs is read as a partner map (IsPairOfFirst compares m_arrPairs[first] with the
    // second), and m_nPairsLeft takes the count that PairInwards returns.
    m_nPairsLeft = PairInwards(GroupByNameStem(names), m_arrPairs);
}

void CGGameMemorizerLevelObject::ResetGame()
{
    m_nTurnState = kWaitFirst;
    for (int32_t i = 0; i < TileCount(); ++i) {
        CGMemorizerTile* t = TileAt(i);
        t->m_nState = CGMemorizerTile::kFaceDown;
        // Without a shirt or over template, a tile keeps whatever it had before.
        if (m_pShirtGeometry)
            AssignRef(t->m_pShirt, m_pShirtGeometry);
        if (m_pOverGeometry)
            AssignRef(t->m_pOver, m_pOverGeometry);
        t->m_nTileFlags = 0;
    }
    // Every tile starts as its own partner before BuildPairs fills in the pairing.
    m_arrPairs.resize(static_cast<size_t>(TileCount()));
    for (size_t i = 0; i < m_arrPairs.size(); ++i)
        m_arrPairs[i] = static_cast<int32_t>(i);
    m_nFirstTile = m_nSecondTile = m_nOverTile = -1;
    BuildPairs();
}

// Every tile goes face up and is its own partner, with state set directly, so no fades, effects or
// sounds start.
void CGGameMemorizerLevelObject::SkipGame()
{
    SignalSolved();
    m_nPairsLeft = 0;
    m_nTurnState = kOver;
    m_arrPairs.resize(static_cast<size_t>(TileCount()));
    for (int32_t i = 0; i < TileCount(); ++i) {
        TileAt(i)->m_nState = CGMemorizerTile::kFaceUp;
        m_arrPairs[static_cast<size_t>(i)] = i;
    }
}

bool CGGameMemorizerLevelObject::IsPairOfFirst(int32_t i) const
{
    // The unsigned cast turns -1 (no first tile) into a value above any size, so the answer is
    // false.
    return static_cast<uint32_t>(m_nFirstTile) < m_arrPairs.size() &&
           m_arrPairs[static_cast<size_t>(m_nFirstTile)] == i;
}

CGVector3 CGGameMemorizerLevelObject::EffectPos(const CGMemorizerTile* tile) const
{
    CGRect b;
    // A tile without geometry or bounds puts its effects at the origin; otherwise they go at the
    // face's centre at the puzzle's depth.
    if (!tile->m_pGeom || !tile->m_pGeom->GetBounds(&b))
        return {};
    return {(b.left + b.right) / 2.0f, (b.top + b.bottom) / 2.0f, m_vPos.z};
}

void CGGameMemorizerLevelObject::AddTileEffects(CGMemorizerTile* tile, const CGVector3& at,
                                                const CParticleSystem* system, const CGSpriteAnimation* anim,
                                                int32_t cycles)
{
    AddBurst(tile->m_arrPS, system, at);
    if (anim) {
        // The local handle adopts the clone, so this function's own reference ends when it
        // returns.
        auto copy = CRefPtr<CGSpriteAnimation>::Adopt(anim->Clone());
        tile->m_arrAnims.Add(copy.Get(), at, cycles);
    }
}

void CGGameMemorizerLevelObject::SetTileState(int32_t i, int32_t state)
{
    CGMemorizerTile* t = TileAt(i);
    if (!t)
        return;
    t->m_nState = state;
    const CGVector3 p = EffectPos(t);
    switch (state) {
    case CGMemorizerTile::kFaceDown:
        // Going face down: an optional fade-out, the disappear effects, and the hover bit cleared
        // so the back shows the shirt.
        if (m_nGameFlags & kAlphaFadeOut)
            t->StartFadeOut(m_fTileFadeTime);
        AddTileEffects(t, p, m_pPSTileDisappear, m_pAnimTileDisappear, m_nAnimTileDisappearCycles);
        t->ModifyFlags(CGMemorizerTile::kTileOver, 0);
        break;
    case CGMemorizerTile::kFaceUp:
        if (m_nGameFlags & kAlphaFadeIn)
            t->StartFadeIn(m_fTileFadeTime);
        AddTileEffects(t, p, m_pPSTileAppear, m_pAnimTileAppear, m_nAnimTileAppearCycles);
        // Turning face up plays the select sound here; SelectTile plays it once more.
        m_sndSelect.Play();
        break;
    case CGMemorizerTile::kMatched:
        AddTileEffects(t, p, m_pPSOpenPair, m_pAnimOpenPair, m_nAnimOpenPairCycles);
        break;
    default:
        break;
    }
}

void CGGameMemorizerLevelObject::SelectTile(int32_t i)
{
    SetTileState(i, CGMemorizerTile::kFaceUp);
    // A second start of the select sound on every pick, as the game has always done.
    m_sndSelect.Play();
    if (m_nTurnState == kWaitFirst) {
        m_nFirstTile = i;
        m_nTurnState = kOneUp;
        return;
    }
    m_nSecondTile = i;
    m_nTurnState = kTwoUp;
    // The pair count drops at the second pick, before the delay in Update resolves the turn.
    if (IsPairOfFirst(i))
        --m_nPairsLeft;
}

void CGGameMemorizerLevelObject::CloseSelectedTiles()
{
    // A slot holding -1 is skipped; both slots end at -1.
    if (m_nFirstTile > -1)
        SetTileState(m_nFirstTile, CGMemorizerTile::kFaceDown);
    if (m_nSecondTile > -1)
        SetTileState(m_nSecondTile, CGMemorizerTile::kFaceDown);
    m_nFirstTile = m_nSecondTile = -1;
}

bool CGGameMemorizerLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // Hover is off while two tiles are up or the game is over; the move is then not taken (false).
    if (m_nTurnState == kTwoUp || m_nTurnState == kOver)
        return false;
    if (m_nOverTile != -1) {
        CGMemorizerTile* t = TileAt(m_nOverTile);
        // The old hover bit is cleared only on a tile still face down; a picked tile keeps its
        // flags.
        if (t && t->m_pGeom && t->m_nState == CGMemorizerTile::kFaceDown && (t->m_nTileFlags & CGMemorizerTile::kTileOver))
            t->ModifyFlags(CGMemorizerTile::kTileOver, 0);
        m_nOverTile = -1;
    }
    const int32_t i = TileFromPoint(x, y);
    CGMemorizerTile* t = TileAt(i);
    if (t && t->m_nState == CGMemorizerTile::kFaceDown) {
        m_nOverTile = i;
        t->ModifyFlags(0, CGMemorizerTile::kTileOver);
    }
    return true;
}

bool CGGameMemorizerLevelObject::OnMouseLeave(float, float, uint32_t)
{
    if (m_nOverTile != -1) {
        CGMemorizerTile* t = TileAt(m_nOverTile);
        if (t && t->m_nState == CGMemorizerTile::kFaceDown)
            t->ModifyFlags(CGMemorizerTile::kTileOver, 0);
        m_nOverTile = -1;
    }
    return true;
}

bool CGGameMemorizerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // Only the first or second pick takes a click. A tile already up is not face down, so a second
    // click on it is ignored.
    if (m_nTurnState != kWaitFirst && m_nTurnState != kOneUp)
        return false;
    const int32_t i = TileFromPoint(x, y);
    const CGMemorizerTile* t = TileAt(i);
    if (t && t->m_nState == CGMemorizerTile::kFaceDown)
        SelectTile(i);
    return false;
}

int CGGameMemorizerLevelObject::Update(int32_t stamp, float dt)
{
    // A non-zero result from the base returns at once, and the tiles do not advance in that step.
    const int base = CGLevelObject::Update(stamp, dt);
    if (base != 0)
        return base;
    bool busy = false;
    for (int32_t i = 0; i < TileCount(); ++i) {
        TileAt(i)->Update(dt);
        busy = busy || TileAt(i)->IsBusy();
    }
    if (m_nTurnState != kTwoUp)
        return 0;
    if (m_fPairDelay > 0.0f) {
        // With kWaitEffectEnd, the delay pauses while any tile is busy. Example: a delay of 0.5 at
        // dt = 0.2 goes 0.3, 0.1, -0.1, and the next update resolves the turn.
        if (!(busy && (m_nGameFlags & kWaitEffectEnd)))
            m_fPairDelay -= dt;
        return 0;
    }
    // The countdown is armed again only here: the first comparison of a new
    // object waits its preset 0.5 s, whatever the setting.
    m_fPairDelay = m_fDelayAfterSecondSelect;
    // The partner test uses m_nFirstTile before it is cleared, so it must run before either
    // SetTileState below.
    if (IsPairOfFirst(m_nSecondTile)) {
        if (m_nFirstTile != -1) {
            SetTileState(m_nFirstTile, CGMemorizerTile::kMatched);
            m_nFirstTile = -1;
        }
        if (m_nSecondTile != -1) {
            SetTileState(m_nSecondTile, CGMemorizerTile::kMatched);
            m_nSecondTile = -1;
        }
        m_sndOpen.Play();
    } else {
        CloseSelectedTiles();
        m_sndClose.Play();
    }
    // m_nPairsLeft was already lowered in SelectTile, so reaching 0 here ends the game and signals
    // it solved.
    if (m_nPairsLeft != 0) {
        m_nTurnState = kWaitFirst;
    } else {
        m_nTurnState = kOver;
        SignalSolved();
    }
    return 0;
}

bool CGGameMemorizerLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const CGMiniGameDrawScope scope(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    // The tile colours take the object's world alpha, so the whole puzzle fades with it.
    const uint32_t selected = ScaleColorAlpha(m_dwSelectedTileColor, alpha);
    const uint32_t opened = ScaleColorAlpha(m_dwOpenedTileColor, alpha);
    for (int32_t i = 0; i < TileCount(); ++i)
        TileAt(i)->Draw(renderer, m_nGameFlags, selected, opened);
    // Every effect over every tile.
    if (!(m_nGameFlags & kShowTiles)) {
        for (int32_t i = 0; i < TileCount(); ++i) {
            TileAt(i)->m_arrPS.Draw(renderer, 1.0f);
            TileAt(i)->m_arrAnims.Draw(renderer);
        }
    }
    return true;
}

bool CGGameMemorizerLevelObject::SerializeState(CGRecord& r)
{
    // The tile loop runs over the tiles that Serialize has already rebuilt, so the tile count must
    // be read first.
    for (int32_t i = 0; i < TileCount() && r.Ok(); ++i) {
        CGMemorizerTile* t = TileAt(i);
        if (!SerializeGeometrySlot(r, t->m_pOver) || !SerializeGeometrySlot(r, t->m_pShirt))
            return false;
        r.Int32(t->m_nState);
        r.UInt32(t->m_nTileFlags);
        r.Float(t->m_fFadeTimer);
        r.Float(t->m_fFadeDuration);
    }
    // The pair map is stored with its count, followed by the two picks, the delay, the pairs left
    // and the turn.
    CountedInt32Block(r, m_arrPairs);
    r.Int32(m_nFirstTile);
    r.Int32(m_nSecondTile);
    r.Float(m_fPairDelay);
    r.Int32(m_nPairsLeft);
    r.Int32(m_nTurnState);
    // A count below zero never comes from play: it would only run further away.
    if (r.IsReading() && r.Ok() && m_nPairsLeft < 0)
        return r.Fail();
    return r.Ok();
}

namespace {

// A tile's own shirt and over pictures: they take the device events but are
// not rebuilt with the deferred load.
template <class F>
void MemorizerTileCovers(const CGGameMemorizerLevelObject& g, const F& f)
{
    // For each tile the shirt comes before the over, and null links are skipped. When tiles share
    // the puzzle's templates, the same object gets the event once for each tile.
    for (int32_t i = 0; i < g.TileCount(); ++i)
        for (CGExpSimpleGeometryR* p : {g.TileAt(i)->m_pShirt, g.TileAt(i)->m_pOver})
            if (p)
                f(p);
}

} // namespace

void CGGameMemorizerLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    CGMiniGameObject::OnCreateResources(renderer, type);
    MemorizerTileCovers(*this, [&](CGExpSimpleGeometryR* g) { g->OnCreateResources(renderer, type); });
}

void CGGameMemorizerLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    CGMiniGameObject::OnReleaseResources(renderer, type);
    MemorizerTileCovers(*this, [&](CGExpSimpleGeometryR* g) { g->OnReleaseResources(renderer, type); });
}

// The order of fields is the on-disk format: position, shirt and over templates, flags, delay,
// colours, cycle counts and sound names.
bool CGGameMemorizerLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    if (!SerializeGeometrySlot(r, m_pShirtGeometry) || !SerializeGeometrySlot(r, m_pOverGeometry))
        return false;
    r.UInt32(m_nGameFlags);
    // The designer's view never comes back with a level.
    if (r.IsReading())
        m_nGameFlags &= ~kShowTiles;
    r.Float(m_fDelayAfterSecondSelect);
    r.UInt32(m_dwSelectedTileColor);
    r.UInt32(m_dwOpenedTileColor);
    r.Int32(m_nAnimTileAppearCycles);
    r.Int32(m_nAnimTileDisappearCycles);
    r.Int32(m_nAnimOpenPairCycles);
    r.String(m_strSndCloseTilesFilename);
    r.String(m_strSndOpenTilesFilename);
    // The select sound's file name is stored only from version 2.
    if (version >= 2)
        r.String(m_strSndSelectTileFilename);
    int32_t n = TileCount();
    if (!r.Count(n, 4))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < TileCount(); ++i)
            if (!SerializeGeometrySlot(r, TileAt(i)->m_pGeom))
                return false;
    } else {
        // On reading, the tiles are built from scratch. A failed allocation fails the record, and
        // a tile already adopted stays in the list.
        m_arrTiles.Clear();
        for (int32_t i = 0; i < n; ++i) {
            auto* tile = new (std::nothrow) CGMemorizerTile();
            if (!tile)
                return r.Fail();
            m_arrTiles.Adopt(tile);
            if (!SerializeGeometrySlot(r, tile->m_pGeom))
                return false;
        }
    }
    // The effects are stored as disappear, appear, open pair, which differs from the edit order;
    // readers depend on this order.
    for (CParticleSystem** s : {&m_pPSTileDisappear, &m_pPSTileAppear, &m_pPSOpenPair}) {
        if (!SerializePresentParticleSystem(r, *s))
            return false;
        if (r.IsReading() && *s)
            (*s)->Reset();
    }
    for (CGSpriteAnimation** a : {&m_pAnimTileDisappear, &m_pAnimTileAppear, &m_pAnimOpenPair})
        if (!SerializePresentAnimation(r, *a))
            return false;
    if (r.IsReading()) {
        // Devices and sounds are set up only after every file name and template has been read.
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
    }
    // The play state exists only from version 3; older data keeps the state of a freshly read
    // object.
    if (version >= 3)
        SerializeState(r);
    // Hover never survives a load.
    if (r.IsReading())
        m_nOverTile = -1;
    return r.Ok();
}

} // namespace QX20
