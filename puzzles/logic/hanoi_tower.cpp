/*
 * A Tower of Hanoi mini-game with three towers, each a list of rings whose index 0 is the bottom
 * and whose last entry is the top. A press takes the top ring under the pointer, a move carries it
 * by its centre, and a release puts it on the first tower whose rectangle holds that centre if it
 * is no wider than that tower's top ring; otherwise it goes back to its source tower. Ring and
 * pointer positions are relative to m_vPos. After every release CheckSolved looks for all rings on
 * the target tower and then calls SkipGame, which raises the solved signal.
 */
#include "puzzles/logic/hanoi_tower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

using H = CGGameHanoiTowerLevelObject;
using Ring = CGGameHanoiTowerLevelObject::CRing;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// A new normal picture gives the ring its size.
bool SetNormalPicture(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
{
    // The generic setter runs first; when it fails the size is left alone. When there is no
    // picture, or its bounds cannot be read, the ring keeps its old size.
    if (!editparam_detail::SetObjectMember<&Ring::m_pNorm>(self, d, in))
        return false;
    auto* ring = static_cast<Ring*>(self);
    CGRect b;
    if (ring->m_pNorm && ring->m_pNorm->GetBounds(&b))
        ring->m_vRingSize = {b.right - b.left, b.bottom - b.top};
    return true;
}

// Edges are inclusive, so a point exactly on a border is inside. With the default tower
// rectangles, which share the edges x = -64 and x = 64, such a point lies in two of them.
bool Contains(const CGRect& rc, const CGVector2& p)
{
    return rc.left <= p.x && p.x <= rc.right && rc.top <= p.y && p.y <= rc.bottom;
}

} // namespace

// ---- the ring

constinit const CEditParamDesc CGGameHanoiTowerLevelObject::CRing::s_arrEditParams[] = {
    EditParam<&Ring::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParam<&Ring::m_vPos>(u"m_vPos", u"Pos"),
    EditParam<&Ring::m_vRingSize>(u"m_vRingSize", u"Size"),
    EditParam<&Ring::m_blOverState>(u"m_blOverState", u"Over State"),
    EditParamObject<&Ring::m_pNorm>(u"m_pNorm", u"Normal", CGExpSimpleGeometryR::kClassID).WithSet(&SetNormalPicture),
    EditParamObject<&Ring::m_pOver>(u"m_pOver", u"Over", CGExpSimpleGeometryR::kClassID),
};
// A ring has no parent edit parameter table.
QX_DEFINE_EDIT_PARAMS(CGGameHanoiTowerLevelObject::CRing, nullptr);

CGGameHanoiTowerLevelObject::CRing::~CRing()
{
    AssignRef<CGExpSimpleGeometryR>(m_pNorm, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pOver, nullptr);
}

// The rectangle is centred on m_vPos. For example, pos (0,100) and size (80,20) give left -40, top
// 90, right 40, bottom 110.
CGRect CGGameHanoiTowerLevelObject::CRing::Rect() const
{
    CGRect rc;
    rc.Set(m_vPos.x - m_vRingSize.x * 0.5f, m_vPos.y - m_vRingSize.y * 0.5f, m_vPos.x + m_vRingSize.x * 0.5f,
           m_vPos.y + m_vRingSize.y * 0.5f, 0.0f);
    return rc;
}

bool CGGameHanoiTowerLevelObject::CRing::HitTest(const CGVector2& p) const { return Contains(Rect(), p); }

// The picture is drawn about the ring's centre by translating to m_vPos. The over picture is used
// only while hovered and only when it exists; otherwise the normal one is drawn. The outline uses
// local coordinates, so it matches Rect() moved to the origin.
bool CGGameHanoiTowerLevelObject::CRing::Draw(CQXRenderer* renderer, float alpha)
{
    if (!renderer)
        return false;
    CGMatrix at;
    at.SetTranslation(m_vPos.x, m_vPos.y, 0.0f);
    renderer->PushTransform();
    renderer->MultWorldTransform(at);
    renderer->ApplyTransforms();
    CGExpSimpleGeometryR* g = m_blOverState && m_pOver ? m_pOver : m_pNorm;
    if (g) {
        g->SetAlpha(alpha);
        g->Draw(renderer);
    }
    if (m_blDrawRect) {
        renderer->ApplyTransforms();
        CGRect rc;
        rc.Set(-m_vRingSize.x * 0.5f, -m_vRingSize.y * 0.5f, m_vRingSize.x * 0.5f, m_vRingSize.y * 0.5f, 0.0f);
        renderer->DrawDoubleRect(rc, kWhite, kBlack);
    }
    // Balances the PushTransform above, so later draws are not shifted by this ring's position.
    renderer->PopTransform();
    return true;
}

// Fields are read back in the order they are written: version, position, size, over state, then
// the normal and over pictures.
bool CGGameHanoiTowerLevelObject::CRing::Serialize(CGRecord& r)
{
    AnyVersionWord(r, kVersion);
    r.Float(m_vPos.x);
    r.Float(m_vPos.y);
    r.Float(m_vRingSize.x);
    r.Float(m_vRingSize.y);
    r.Bool8(m_blOverState);
    // The short-circuit skips a picture slot once the record has already failed.
    r.Ok() && SerializeGeometrySlot(r, m_pNorm);
    r.Ok() && SerializeGeometrySlot(r, m_pOver);
    return r.Ok();
}

// ---- the puzzle

constinit const CEditParamDesc CGGameHanoiTowerLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Hanoi Tower Level Object"),
    EditParam<&H::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&H::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamFileName<&H::m_strMoveSndFilename>(u"m_strMoveSndFilename", u"Move sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&H::m_strMoveSndFilename, &H::ReloadSounds>),
    EditParamFileName<&H::m_strCantMoveSndEffectFilename>(u"m_strCantMoveSndEffectFilename", u"Can't Move sound",
                                                          &kEditFilterSound)
        .WithSet(&SetMemberThen<&H::m_strCantMoveSndEffectFilename, &H::ReloadSounds>),
    EditParam<&H::m_blDrawTowersRects>(u"m_blDrawTowersRects", u"Draw Towers Rects"),
    EditParam<&H::m_rcTowerStart>(u"m_rcTowerStart", u"RECT Tower Start"),
    EditParam<&H::m_rcTowerMiddle>(u"m_rcTowerMiddle", u"RECT Tower Middle"),
    EditParam<&H::m_rcTowerTarget>(u"m_rcTowerTarget", u"RECT Tower Target"),
    EditParamArray(u"m_arrTowerStart", u"Array Tower Start", &kElementListAccess<&H::m_arrTowerStart>),
    EditParamArray(u"m_arrTowerMiddle", u"Array Tower Middle", &kElementListAccess<&H::m_arrTowerMiddle>),
    EditParamArray(u"m_arrTowerTarget", u"Array Tower Target", &kElementListAccess<&H::m_arrTowerTarget>),
    EditParamObject<&H::m_pDraggedRing>(u"m_pDraggedRing", u"Dragged Ring", 0).ReadOnly(),
    EditParamButton<&H::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&H::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Hanoi Tower Level Object"),
};
// The edit table chains to the level object's parameters.
QX_DEFINE_EDIT_PARAMS(CGGameHanoiTowerLevelObject, &CGLevelObject::s_EditParams);

// The default layout is a 512 x 512 game rectangle about the origin with three towers side by
// side, each 128 wide and 256 tall. The resource walk visits both pictures of the held ring and of
// every ring on every tower.
CGGameHanoiTowerLevelObject::CGGameHanoiTowerLevelObject() : CGMiniGameObject(u"hanoi_", {}, kSkipResetButtonRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameHanoiTower;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcGame.Set(-256.0f, -256.0f, 256.0f, 256.0f, 0.0f);
    m_rcTowerStart.Set(-192.0f, -128.0f, -64.0f, 128.0f, 0.0f);
    m_rcTowerMiddle.Set(-64.0f, -128.0f, 64.0f, 128.0f, 0.0f);
    m_rcTowerTarget.Set(64.0f, -128.0f, 192.0f, 128.0f, 0.0f);
    m_Resources.AddSounds({&m_sndMove, &m_sndCantMove});
    m_Resources.SetSoundDevices(EGSoundDevices::KeepWithoutManager);
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (const CRing* ring : {m_pDraggedRing})
            if (ring) {
                visit(ring->m_pNorm);
                visit(ring->m_pOver);
            }
        for (int32_t t = 0; t < kTowerCount; ++t)
            for (int32_t i = 0; i < Tower(t).GetCount(); ++i) {
                visit(Tower(t).GetAt(i)->m_pNorm);
                visit(Tower(t).GetAt(i)->m_pOver);
            }
    });
}

// Clear also lets go of the rings and the sounds.
CGGameHanoiTowerLevelObject::~CGGameHanoiTowerLevelObject() { Clear(); }

void CGGameHanoiTowerLevelObject::OnGameAction(int32_t action)
{
    // No command while solved.
    if (!m_blSolved)
        CGMiniGameObject::OnGameAction(action);
}

// Resets the play state and drops every ring and sound. The tower rectangles and sound file names
// stay.
void CGGameHanoiTowerLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_blSolved = false;
    m_nDragSource = -1;
    AssignRef<CRing>(m_pDraggedRing, nullptr);
    for (int32_t t = 0; t < kTowerCount; ++t)
        Tower(t).Clear();
    m_sndMove.Release();
    m_sndCantMove.Release();
}

CGRefList<H::CRing>& CGGameHanoiTowerLevelObject::Tower(int32_t t)
{
    // Any index other than start or middle maps to the target tower.
    return t == kTowerStart ? m_arrTowerStart : (t == kTowerMiddle ? m_arrTowerMiddle : m_arrTowerTarget);
}

const CGRefList<H::CRing>& CGGameHanoiTowerLevelObject::Tower(int32_t t) const
{
    return t == kTowerStart ? m_arrTowerStart : (t == kTowerMiddle ? m_arrTowerMiddle : m_arrTowerTarget);
}

const CGRect& CGGameHanoiTowerLevelObject::TowerRect(int32_t t) const
{
    return t == kTowerStart ? m_rcTowerStart : (t == kTowerMiddle ? m_rcTowerMiddle : m_rcTowerTarget);
}

void CGGameHanoiTowerLevelObject::PlayMove()
{
    // When Peek gives no sound, nothing plays.
    if (CGBassSound* s = m_sndMove.Peek())
        s->Play(true);
}

void CGGameHanoiTowerLevelObject::PlayCantMove()
{
    if (CGBassSound* s = m_sndCantMove.Peek())
        s->Play(true);
}

void CGGameHanoiTowerLevelObject::SetDragged(CRing* ring, int32_t source)
{
    // The drag source is recorded only when there is a ring; otherwise it becomes -1.
    AssignRef(m_pDraggedRing, ring);
    m_nDragSource = ring ? source : -1;
}

// Stacks the rings upward from the rectangle's bottom, centred on its x. Each ring's centre sits
// half its height above a running y, which then rises by the full height. For example, bottom 128
// with heights 20 and 16 puts centres at 118 and 100 and ends y at 92.
void CGGameHanoiTowerLevelObject::LayoutTower(int32_t t)
{
    const CGRect& rc = TowerRect(t);
    const float x = rc.left + (rc.right - rc.left) * 0.5f;
    float y = rc.bottom;
    const CGRefList<CRing>& tower = Tower(t);
    for (int32_t i = 0; i < tower.GetCount(); ++i) {
        CRing* ring = tower.GetAt(i);
        ring->m_vPos = {x, y - ring->m_vRingSize.y * 0.5f};
        y -= ring->m_vRingSize.y;
    }
}

// An empty tower accepts any ring. Otherwise the held ring must be no wider than the current top,
// so equal widths are allowed; heights are ignored.
bool CGGameHanoiTowerLevelObject::CanPlaceOn(int32_t t) const
{
    if (!m_pDraggedRing)
        return false;
    const CGRefList<CRing>& tower = Tower(t);
    if (tower.GetCount() == 0)
        return true;
    return m_pDraggedRing->m_vRingSize.x <= tower.GetAt(tower.GetCount() - 1)->m_vRingSize.x;
}

// Add runs before the held reference is let go. The ring is appended as the new top, but the tower
// is not laid out again, so callers do that.
void CGGameHanoiTowerLevelObject::PutHeldOn(int32_t t)
{
    Tower(t).Add(m_pDraggedRing);
    AssignRef<CRing>(m_pDraggedRing, nullptr);
    m_nDragSource = -1;
}

// When the source is out of range, the ring is only let go and ends up on no tower.
void CGGameHanoiTowerLevelObject::ReturnDraggedRing()
{
    if (!m_pDraggedRing)
        return;
    m_pDraggedRing->m_blOverState = false;
    const int32_t source = m_nDragSource;
    if (source >= 0 && source < kTowerCount) {
        PutHeldOn(source);
        LayoutTower(source);
    } else {
        AssignRef<CRing>(m_pDraggedRing, nullptr);
        m_nDragSource = -1;
    }
}

// Appends the source rings in their order on top of the destination, then empties the source.
void CGGameHanoiTowerLevelObject::MoveAll(int32_t from, int32_t to)
{
    CGRefList<CRing>& source = Tower(from);
    for (int32_t i = 0; i < source.GetCount(); ++i)
        Tower(to).Add(source.GetAt(i));
    source.Clear();
}

// The shared references in the vector keep the rings alive across tower.Clear(). Sorting widest
// first puts the widest ring at index 0, the bottom, and the stable sort keeps rings of equal
// width in their order.
void CGGameHanoiTowerLevelObject::SortByWidth(int32_t t)
{
    CGRefList<CRing>& tower = Tower(t);
    std::vector<CRefPtr<CRing>> rings;
    for (int32_t i = 0; i < tower.GetCount(); ++i)
        rings.push_back(CRefPtr<CRing>::Share(tower.GetAt(i)));
    // A width that is not a number (a damaged record) sorts as the narrowest,
    // so the order stays a strict one.
    auto width = [](const CRefPtr<CRing>& r) {
        const float w = r->m_vRingSize.x;
        return std::isnan(w) ? -std::numeric_limits<float>::infinity() : w;
    };
    std::stable_sort(rings.begin(), rings.end(),
                     [&](const CRefPtr<CRing>& a, const CRefPtr<CRing>& b) { return width(a) > width(b); });
    tower.Clear();
    for (const CRefPtr<CRing>& r : rings)
        tower.Add(r.Get());
}

// Returns true only on the change to solved. The order of rings on the target tower is not checked
// here.
bool CGGameHanoiTowerLevelObject::CheckSolved()
{
    if (m_pDraggedRing || m_blSolved || m_arrTowerStart.GetCount() != 0 || m_arrTowerMiddle.GetCount() != 0 ||
        m_arrTowerTarget.GetCount() == 0)
        return false;
    SkipGame();
    return true;
}

// Every ring, the held one included, is gathered on the start tower, sorted and laid out. The
// other two towers end up empty.
void CGGameHanoiTowerLevelObject::ResetGame()
{
    ClearSolved();
    m_blSolved = false;
    MoveAll(kTowerMiddle, kTowerStart);
    MoveAll(kTowerTarget, kTowerStart);
    if (m_pDraggedRing) {
        m_pDraggedRing->m_blOverState = false;
        PutHeldOn(kTowerStart);
    }
    SortByWidth(kTowerStart);
    LayoutTower(kTowerStart);
}

// The mirror of ResetGame, gathering every ring on the target tower. The solved signal is raised
// before the rings move.
void CGGameHanoiTowerLevelObject::SkipGame()
{
    SignalSolved();
    m_blSolved = true;
    MoveAll(kTowerMiddle, kTowerTarget);
    MoveAll(kTowerStart, kTowerTarget);
    if (m_pDraggedRing) {
        m_pDraggedRing->m_blOverState = false;
        PutHeldOn(kTowerTarget);
    }
    SortByWidth(kTowerTarget);
    LayoutTower(kTowerTarget);
}

// A ring carried out of the area goes back to its source.
bool CGGameHanoiTowerLevelObject::OnMouseLeave(float, float, uint32_t)
{
    ReturnDraggedRing();
    return true;
}

// While holding, the ring's centre follows the pointer directly, with no offset for the grab
// point. Otherwise only each tower's top ring updates its hover state, and rings below keep
// theirs.
bool CGGameHanoiTowerLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    if (m_blSolved)
        return true;
    const CGVector2 p{x - m_vPos.x, y - m_vPos.y};
    if (m_pDraggedRing) {
        m_pDraggedRing->m_vPos = p;
        m_pDraggedRing->m_blOverState = true;
        return true;
    }
    for (int32_t t = 0; t < kTowerCount; ++t) {
        const CGRefList<CRing>& tower = Tower(t);
        if (tower.GetCount() > 0) {
            CRing* top = tower.GetAt(tower.GetCount() - 1);
            top->m_blOverState = top->HitTest(p);
        }
    }
    return true;
}

bool CGGameHanoiTowerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_blSolved)
        return true;
    const CGVector2 p{x - m_vPos.x, y - m_vPos.y};
    // The loop stops once a ring is taken, so at most one is picked up per press. Towers are
    // checked start, middle, target.
    for (int32_t t = 0; t < kTowerCount && !m_pDraggedRing; ++t) {
        CGRefList<CRing>& tower = Tower(t);
        const int32_t n = tower.GetCount();
        if (n > 0 && tower.GetAt(n - 1)->HitTest(p)) {
            SetDragged(tower.GetAt(n - 1), t);
            // The ring is removed from the tower only after SetDragged holds a reference to it.
            tower.RemoveAt(n - 1);
        }
    }
    if (m_pDraggedRing)
        m_pDraggedRing->m_blOverState = true;
    return true;
}

// The destination is the first tower, in the order start, middle, target, whose rectangle holds
// the ring's centre. For example, a centre at x = -64 lands on start, not middle. A refused or
// missed drop returns the ring and plays the can't-move sound.
bool CGGameHanoiTowerLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    if (m_blSolved || !m_pDraggedRing)
        return true;
    m_pDraggedRing->m_blOverState = false;
    const CGVector2 centre = m_pDraggedRing->m_vPos;
    int32_t onto = -1;
    for (int32_t t = 0; t < kTowerCount && onto < 0; ++t)
        if (Contains(TowerRect(t), centre))
            onto = t;
    if (onto >= 0 && CanPlaceOn(onto)) {
        PlayMove();
        PutHeldOn(onto);
        LayoutTower(onto);
    } else {
        ReturnDraggedRing();
        PlayCantMove();
    }
    CheckSolved();
    return true;
}

bool CGGameHanoiTowerLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The draw scope is placed at the game rectangle's centre in world space.
    const CGMiniGameDrawScope scope(renderer, this,
                                    {m_vPos.x + (m_rcGame.left + m_rcGame.right) * 0.5f,
                                     m_vPos.y + (m_rcGame.top + m_rcGame.bottom) * 0.5f, m_vPos.z});
    const float a = GetWorldAlpha();
    // Towers draw in order with the bottom ring first. The held ring draws last so it appears
    // above the rings and the outlines.
    for (int32_t t = 0; t < kTowerCount; ++t)
        for (int32_t i = 0; i < Tower(t).GetCount(); ++i)
            Tower(t).GetAt(i)->Draw(renderer, a);
    if (m_blDrawTowersRects) {
        renderer->ApplyTransforms();
        for (int32_t t = 0; t < kTowerCount; ++t)
            renderer->DrawDoubleRect(TowerRect(t), kWhite, kBlack);
    }
    if (m_pDraggedRing)
        m_pDraggedRing->Draw(renderer, a);
    return true;
}

// A failed head stops the read at once. After the frame come the solved flag, the two sound names,
// the three rectangles, a held flag with the source and the held ring, and then the three tower
// lists.
bool CGGameHanoiTowerLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    SerializeFrame(r);
    r.Bool8(m_blSolved);
    r.String(m_strMoveSndFilename);
    r.String(m_strCantMoveSndEffectFilename);
    RectAs20ByteBlock(r, m_rcTowerStart);
    RectAs20ByteBlock(r, m_rcTowerMiddle);
    RectAs20ByteBlock(r, m_rcTowerTarget);
    // Written as 1 or 0; when reading, any non-zero value counts as a held ring. A ring written
    // mid-drag keeps its pointer position.
    int32_t held = m_pDraggedRing ? 1 : 0;
    if (r.Int32(held) && held != 0) {
        r.Int32(m_nDragSource);
        if (r.IsReading() && r.Ok() && !MakeInto(m_pDraggedRing))
            return r.Fail();
        r.Ok() && m_pDraggedRing->Serialize(r);
    }
    for (int32_t t = 0; t < kTowerCount; ++t)
        r.Ok() && SerializeElementList(r, Tower(t), CRing::kMinRecordBytes);
    // Devices are set and sounds loaded only after a read that succeeded.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
