/*
 * Edits, plays, draws and serializes a chain of gear wheels. ResetGame makes one axis slot per
 * gear at its axis position. Fixed gears start seated, and so do draggable gears whose default
 * place lies within m_fPosEpsilon of their axis. In play the player lifts draggable gears with
 * m_Held and drops them on a free slot. CheckChain then tests each seated gear against the one
 * before it, by teeth and module, and signals solved when all of them mesh. Update turns the first
 * gear and drives every meshed gear from it. Three editing modes, chosen by m_nMode, move axis
 * positions, default positions or default angles instead, and LayOutChain rebuilds axis positions
 * from the list order.
 */
#include "puzzles/placement/gear_chain.h"

#include <cmath>

#include "core/record.h"
#include "core/record_fields.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using W = CGGameGearWheelLevelObject;
using G = CGGearWheel;

constexpr int32_t kGeometryEditFlags = 0x300;
// Used only to get half a tooth's angle: pi over the tooth count.
constexpr float kPi = 3.14159265f;
// Pointer travel, in units, that turns a gear by one radian while editing.
constexpr float kEditTurnTravel = 50.0f;
// A held gear is drawn a little larger, over a pale glow of its own shape.
constexpr float kHeldLift = 1.08f;
constexpr float kHeldGlowScale = 1.25f;
constexpr uint32_t kHeldGlowColor = 0xFFFFE070u;
constexpr float kHeldGlowAlpha = 0.7f;
// How far the pointer moves, with the button held, before a press turns into a drag.
constexpr float kDragStart = 6.0f;
// The bit of OnMouseMove's flags that says the left button is still down.
constexpr uint32_t kLeftButtonDown = 0x1;

// Names and values run in the same order, four of each, to match the count given to kModes.
constexpr const char16_t* kModeNames[] = {u"Plaing", u"Set Axis Pos", u"Set Default Pos", u"Set Default Angle"};
constexpr int32_t kModeValues[] = {W::kModePlaying, W::kModeSetAxisPos, W::kModeSetDefaultPos,
                                   W::kModeSetDefaultAngle};
constexpr CEditEnumTable kModes = {kModeNames, kModeValues, 4};

// A mode change moves every gear at once to where that mode shows it.
bool SetMode(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* w = static_cast<W*>(self);
    w->m_nMode = in.m_nValue;
    w->PlaceForMode();
    return true;
}

// The gear list: every change but a clear lays the chain out again.
using Gears = RefListAccess<&W::m_arrWheels>;
int AddGear(CEditParams* self, const CEditParamValue* value)
{
    const int i = Gears::Add<&MakeElement<G>>(self, value);
    static_cast<W*>(self)->LayOutChain();
    return i;
}
bool RemoveGear(CEditParams* self, int i)
{
    const bool removed = Gears::Remove(self, i);
    static_cast<W*>(self)->LayOutChain();
    return removed;
}
bool SwapGears(CEditParams* self, int i, int j)
{
    // A failed swap leaves the chain as it was.
    if (!Gears::Swap(self, i, j))
        return false;
    static_cast<W*>(self)->LayOutChain();
    return true;
}
constexpr CEditArrayAccess kGearListAccess = {
    nEPT_Object, &Gears::Size, &Gears::Get, nullptr, &AddGear, nullptr, &RemoveGear, &Gears::Clear, &SwapGears,
    nullptr,     nullptr,
};

// The teeth sum the meshing distance counts: unsigned, then a float.
float TeethSum(uint32_t a, uint32_t b) { return static_cast<float>(a + b); }

} // namespace

// ---- the gear

G::~CGGearWheel() { AssignRef(m_pGeometry, nullptr); }

constinit const CEditParamDesc G::s_arrEditParams[] = {
    EditParam<&G::m_nTooth>(u"m_nTooth", u"Amount of Tooth"),
    EditParam<&G::m_vAxisPos>(u"m_vAxisPos", u"Axis Position"),
    EditParam<&G::m_vDefPos>(u"m_vDefPos", u"Default Position"),
    EditParam<&G::m_blDrag>(u"m_blDrag", u"Drag"),
    EditParamObject<&G::m_pGeometry>(u"m_pGeometry", u"Geometry", kGeometryEditFlags),
};
// Gear parameters chain to no parent table.
QX_DEFINE_EDIT_PARAMS(G, nullptr);

// ---- the puzzle

constinit const CEditParamDesc W::s_arrEditParams[] = {
    EditParamGroup(u"GearWheel Level Object"),
    EditParamEnum<&W::m_nMode>(u"m_nMode", u"Editing Mode", &kModes).WithSet(&SetMode),
    EditParam<&W::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&W::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&W::m_fModule>(u"m_fModule", u"Module"),
    EditParamFileName<&W::m_strAxisTexFilename>(u"m_strAxisTexFilename", u"Axis Texture Filename",
                                                 &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&W::m_strAxisTexFilename, &W::ReloadTextures>),
    EditParam<&W::m_rcAxis>(u"m_rcAxis", u"Game Axis"),
    EditParamArray(u"m_arrWheels", u"Gear Wheels", &kGearListAccess),
    EditParam<&W::m_fPosEpsilon>(u"m_fPosEpsilon", u"Pos Epsilon"),
    EditParam<&W::m_fHookEpsilon>(u"m_fHookEpsilon", u"Hook Epsilon"),
    EditParamFileName<&W::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&W::m_strSndFilename, &W::ReloadSounds>),
    EditParamButton<&W::LayOutChain>(u"m_btnRecalcPos", u"Recalc Positions").WithGet(&GetEditorButton),
    EditParamButton<&W::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&W::SkipGame>(u"m_btnSkip", u"Skip Game").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GearWheel Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameGearWheelLevelObject, &CGLevelObject::s_EditParams);

CGGameGearWheelLevelObject::CGGameGearWheelLevelObject() : CGMiniGameObject(u"gearwheel_", {0.0f, 0.0f, 0.0f})
{
    m_nCLSID = LOTID_GameGearWheel;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // Textures keep the renderer through m_pRenderer; the walk hands each gear's geometry to a
    // resource visit, so resource passes reach geometries held inside the list.
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_texAxis});
    m_Resources.AddSound(&m_snd);
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < m_arrWheels.GetCount(); ++i)
            visit(m_arrWheels.GetAt(i)->m_pGeometry);
    });
}

// The destructor clears, which releases textures, the sound, the renderer link and the gears.
CGGameGearWheelLevelObject::~CGGameGearWheelLevelObject() { Clear(); }

void CGGameGearWheelLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The held gear is dropped before the list is cleared, so m_Held keeps no index into an empty
    // list.
    m_Held.Drop();
    m_texAxis.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_snd.Release();
    m_arrWheels.Clear();
    // The axis slots go with the gears; ResetGame or a version 3 record rebuilds them.
    m_arrAxes.clear();
    m_blComplete = false;
}

bool CGGameGearWheelLevelObject::HitTest(float x, float y, float* outZ)
{
    // The whole game rectangle counts as a hit, not only the gears, so presses between gears still
    // reach OnMouseLBtnDown.
    const bool hit = MiniGameHitTest(m_vPos, m_rcGame, x, y, nullptr);
    if (hit && outZ)
        *outZ = m_vPos.z;
    return hit;
}

W::CGAxis* CGGameGearWheelLevelObject::AxisAt(int32_t i)
{
    // Null for any index outside the slot list, -1 included.
    return i >= 0 && static_cast<size_t>(i) < m_arrAxes.size() ? &m_arrAxes[static_cast<size_t>(i)] : nullptr;
}

CGGearWheel* CGGameGearWheelLevelObject::OccupantOf(int32_t axis) const
{
    if (axis < 0 || static_cast<size_t>(axis) >= m_arrAxes.size())
        return nullptr;
    CGGearWheel* g = m_arrWheels.GetAt(m_arrAxes[static_cast<size_t>(axis)].nOccupant);
    // An empty gear on a slot counts as no occupant.
    return g && !g->m_blEmpty ? g : nullptr;
}

bool CGGameGearWheelLevelObject::Meshes(const G& a, const G& b) const
{
    if (a.m_blEmpty || b.m_blEmpty)
        return false;
    // Centres must stand half the summed teeth times the module apart. Example: 10 and 20 teeth
    // with module 2 expect 30; a distance of 30.4 meshes when m_fHookEpsilon is 0.5.
    const float expected = TeethSum(a.Teeth(), b.Teeth()) * m_fModule * 0.5f;
    const float actual = (a.m_vPosition - b.m_vPosition).Length();
    return std::fabs(expected - actual) < m_fHookEpsilon;
}

bool CGGameGearWheelLevelObject::CheckChain()
{
    // The loop checks slots in order, each occupant against the last occupant found before it.
    // Once a link fails, m_blComplete stops the Meshes test, so every later gear is marked
    // unmeshed.
    m_blComplete = true;
    G* reference = OccupantOf(0);
    // With no gear on slot 0 the check ends here, and the meshed flags of the other gears stay as
    // they were.
    if (!reference) {
        m_blComplete = false;
        return false;
    }
    reference->m_blMeshed = true;
    for (int32_t i = 1; i < m_arrWheels.GetCount(); ++i) {
        G* g = OccupantOf(i);
        // A free slot makes the chain incomplete, but the reference stays on the last gear found.
        if (!g) {
            m_blComplete = false;
            continue;
        }
        if (m_blComplete && Meshes(*g, *reference)) {
            g->m_blMeshed = true;
        } else {
            g->m_blMeshed = false;
            m_blComplete = false;
        }
        reference = g;
    }
    // SignalSolved runs on every check that finds the chain complete, not only the first.
    if (m_blComplete)
        SignalSolved();
    return m_blComplete;
}

void CGGameGearWheelLevelObject::PlaceForMode()
{
    for (int32_t i = 0; i < m_arrWheels.GetCount(); ++i) {
        G* g = m_arrWheels.GetAt(i);
        // Play and default-position modes show draggable gears at their default place and the
        // others on their axis. Axis and angle modes seat every gear; play zeroes angles and the
        // angle mode restores each default angle.
        switch (m_nMode) {
        case kModePlaying:
            g->m_vPosition = g->m_blDrag ? g->m_vDefPos : g->m_vAxisPos;
            g->m_fAngle = 0.0f;
            break;
        case kModeSetAxisPos: g->m_vPosition = g->m_vAxisPos; break;
        case kModeSetDefaultPos: g->m_vPosition = g->m_blDrag ? g->m_vDefPos : g->m_vAxisPos; break;
        case kModeSetDefaultAngle:
            g->m_vPosition = g->m_vAxisPos;
            g->m_fAngle = g->m_fDefAngle;
            break;
        default: break;
        }
    }
}

void CGGameGearWheelLevelObject::LayOutChain()
{
    // Gear 0 never moves. Each later axis is set at the meshing distance from the gear before it,
    // in the direction of that gear's angle. Example: module 2, 10 then 20 teeth, the first gear
    // at (0,0) with angle 0: the second axis lands at (30,0).
    for (int32_t i = 1; i < m_arrWheels.GetCount(); ++i) {
        G* before = m_arrWheels.GetAt(i - 1);
        G* g = m_arrWheels.GetAt(i);
        const float d = TeethSum(before->Teeth(), g->Teeth()) * m_fModule * 0.5f;
        CGMatrix turn;
        turn.SetRotationZ(before->m_fAngle);
        CGVector3 step{d, 0.0f, 0.0f};
        step.TransformCoord(turn);
        g->m_vAxisPos = before->m_vAxisPos + step;
        g->m_vPosition = g->m_vAxisPos;
    }
}

void CGGameGearWheelLevelObject::ResetGame()
{
    m_arrAxes.clear();
    m_arrAxes.reserve(static_cast<size_t>(m_arrWheels.GetCount()));
    for (int32_t i = 0; i < m_arrWheels.GetCount(); ++i) {
        G* g = m_arrWheels.GetAt(i);
        const bool fixed = !g->m_blDrag && !g->m_blEmpty;
        // Slot i always stands at gear i's axis. Fixed gears occupy their own slot, and slots of
        // draggable or empty gears start free.
        m_arrAxes.push_back({g->m_vAxisPos.x, g->m_vAxisPos.y, g->m_vAxisPos.z, fixed ? i : -1, g->m_fDefAngle});
        g->m_nAxis = fixed ? i : -1;
        g->m_fAngle = 0.0f;
        // A gear left connected by a skip would go on turning where it lies.
        g->m_blMeshed = false;
    }
    // Gears then go where the current mode shows them, before the near-axis check seats some
    // draggable gears.
    PlaceForMode();
    for (int32_t i = 0; i < m_arrWheels.GetCount(); ++i) {
        G* g = m_arrWheels.GetAt(i);
        // Both x and y must be within m_fPosEpsilon. Example: with epsilon 2, an offset of 1.5 on
        // x and 0 on y seats the gear; 2.0 on x does not.
        if (!g->m_blDrag || g->m_blEmpty || std::fabs(g->m_vDefPos.x - g->m_vAxisPos.x) >= m_fPosEpsilon ||
            std::fabs(g->m_vDefPos.y - g->m_vAxisPos.y) >= m_fPosEpsilon)
            continue;
        m_arrAxes[static_cast<size_t>(i)].nOccupant = i;
        g->m_nAxis = i;
        g->m_vPosition = g->m_vAxisPos;
    }
    // Run last, so a chain that starts complete signals solved at once.
    CheckChain();
}

int32_t CGGameGearWheelLevelObject::GearAt(float x, float y) const
{
    // Pointer coordinates are made relative to Origin, and each gear is tested at its current
    // position and angle.
    const CGVector3 o = Origin();
    // NearestPieceAt chooses among the gears whose geometry is hit, using the depth each test
    // reports.
    return NearestPieceAt(m_arrWheels.GetCount(), [&](int32_t i, float* depth) {
        const G& g = *m_arrWheels.GetAt(i);
        if (!g.m_pGeometry || g.m_blEmpty)
            return false;
        CGMatrix m;
        m.SetTransform({1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, g.m_fAngle}, g.m_vPosition);
        return g.m_pGeometry->HitTestTransformed(x - o.x, y - o.y, depth, m);
    });
}

bool CGGameGearWheelLevelObject::DropOnAxis(int32_t index)
{
    G* g = m_arrWheels.GetAt(index);
    if (!g)
        return false;
    // Looks for a free slot within m_fPosEpsilon of where the gear lies now.
    const int32_t a = FirstSlotNear(
        static_cast<int32_t>(m_arrAxes.size()), {g->m_vPosition.x, g->m_vPosition.y}, m_fPosEpsilon,
        [&](int32_t i) { return CGVector2{m_arrAxes[static_cast<size_t>(i)].x, m_arrAxes[static_cast<size_t>(i)].y}; },
        [&](int32_t i) { return OccupantOf(i) == nullptr; });
    CGAxis* axis = AxisAt(a);
    // When AxisAt finds no slot for that answer, the gear and the slots stay unchanged.
    if (!axis)
        return false;
    // Seating snaps the gear exactly onto the slot and zeroes its angle before the chain is
    // checked again.
    g->m_vPosition = {axis->x, axis->y, axis->z};
    g->m_nAxis = a;
    g->m_fAngle = 0.0f;
    axis->nOccupant = index;
    CheckChain();
    return true;
}

bool CGGameGearWheelLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // In play, once the chain is complete, presses are ignored.
    if (m_nMode == kModePlaying && m_blComplete)
        return false;
    if (!m_Held.IsCarrying()) {
        m_Held.See(x, y);
        const int32_t i = GearAt(x, y);
        G* g = m_arrWheels.GetAt(i);
        if (!g)
            return false;
        // Editing modes can lift any gear; play can lift only draggable ones, and lifting also
        // frees the slot and unmeshes the gear.
        if (m_nMode != kModePlaying || g->m_blDrag) {
            g->m_fAngle = 0.0f;
            if (m_nMode == kModePlaying) {
                if (CGAxis* a = AxisAt(g->m_nAxis))
                    a->nOccupant = -1;
                g->m_nAxis = -1;
                g->m_blMeshed = false;
            }
            m_Held.nIndex = i;
            m_vPressAt = {x, y};
            // Only a pickup in play can later become a press-and-drag drop in OnMouseLBtnUp.
            m_blPressHeld = m_nMode == kModePlaying;
            m_blDragged = false;
            // Checked again because lifting a gear can break the chain.
            CheckChain();
        }
        // The press counts as handled even when the gear under it cannot be lifted.
        return true;
    }
    // Editing modes drop the gear on button up, so a press while carrying is not handled there.
    if (m_nMode != kModePlaying)
        return false;
    m_blPressHeld = false;
    const int32_t i = m_Held.Drop();
    // A second press drops the carried gear on a free slot nearby, or sends it back to its default
    // place.
    if (DropOnAxis(i))
        m_snd.Play();
    else if (G* g = m_arrWheels.GetAt(i))
        g->m_vPosition = g->m_vDefPos;
    return true;
}

bool CGGameGearWheelLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    // Follow is called on every move, carrying or not; the step it gives is applied to the held
    // gear below.
    const CGVector3 step = m_Held.Follow(x, y);
    G* g = m_arrWheels.GetAt(m_Held.nIndex);
    if (!g)
        return true;
    if (m_blPressHeld) {
        if (!(flags & kLeftButtonDown))
            m_blPressHeld = false;  // released where this object did not hear it
        else if (std::fabs(x - m_vPressAt.x) > kDragStart || std::fabs(y - m_vPressAt.y) > kDragStart)
            m_blDragged = true;
    }
    switch (m_nMode) {
    case kModePlaying: g->m_vPosition += step; break;
    case kModeSetAxisPos:
    case kModeSetDefaultAngle: {
        // Travel turns the gear at one radian per kEditTurnTravel units, with the sign taken from
        // x. Example: a step of (30,40) is 50 long and turns it by +1.
        const float turn = step.Length() / kEditTurnTravel;
        g->m_fAngle += step.x > 0.0f ? turn : -turn;
        // Axis mode lays the chain out again, so later gears swing with the new angle.
        if (m_nMode == kModeSetAxisPos)
            LayOutChain();
        // The edited angle is also stored as the default, and that is what ResetGame uses for the
        // slot angle.
        g->m_fDefAngle = g->m_fAngle;
        break;
    }
    case kModeSetDefaultPos:
        g->m_vDefPos += step;
        g->m_vPosition = g->m_vDefPos;
        break;
    default: break;
    }
    return true;
}

bool CGGameGearWheelLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    if (m_nMode != kModePlaying) {
        m_Held.Drop();
        return true;
    }
    // A gear dragged with the button held drops where it is released, as a
    // second click there would drop it; off an axis it stays on the pointer.
    const bool dragged = m_blPressHeld && m_blDragged && m_Held.IsCarrying();
    m_blPressHeld = false;
    m_blDragged = false;
    // When no slot is near, the gear stays carried and a later press or leave settles it.
    if (dragged && DropOnAxis(m_Held.nIndex)) {
        m_Held.Drop();
        m_snd.Play();
    }
    return true;
}

bool CGGameGearWheelLevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_blPressHeld = false;
    // Leaving drops any carried gear: onto a free slot in play, or else back to its default place.
    // No sound plays here.
    const int32_t i = m_Held.Drop();
    if (m_nMode == kModePlaying && i >= 0 && !DropOnAxis(i))
        if (G* g = m_arrWheels.GetAt(i))
            g->m_vPosition = g->m_vDefPos;
    return true;
}

void CGGameGearWheelLevelObject::SkipGame()
{
    for (int32_t i = 0; i < m_arrWheels.GetCount(); ++i) {
        G* g = m_arrWheels.GetAt(i);
        // Only gears that have a slot are seated on their own axis. Slot occupants and
        // m_blComplete are left untouched.
        if (static_cast<size_t>(i) < m_arrAxes.size()) {
            g->m_vPosition = g->m_vAxisPos;
            g->m_nAxis = i;
        }
        // Every non-empty gear is marked meshed, so Update turns them from the next frame.
        g->m_blMeshed = !g->m_blEmpty;
    }
    SignalSolved();
}

int CGGameGearWheelLevelObject::Update(int32_t stamp, float dt)
{
    // A false from RunBaseUpdate ends the frame with 1; every other path answers 0.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    G* driver = m_arrWheels.GetAt(0);
    if (!driver)
        return 0;
    driver->m_fAngle += dt;
    // Each meshed gear turns by the driver's teeth over its own, and the sign flips on odd slots.
    // Example: a 10-tooth driver at 0.6 gives 6, so a 20-tooth gear on slot 1 gets -0.3.
    const float driven = static_cast<float>(driver->Teeth()) * driver->m_fAngle;
    for (int32_t i = 1; i < m_arrWheels.GetCount(); ++i) {
        G* g = m_arrWheels.GetAt(i);
        if (!g->m_blMeshed)
            continue;
        const float s = (g->m_nAxis & 1) == 0 ? 1.0f : -1.0f;
        // A gear with no teeth stays at 0 instead of dividing by zero.
        g->m_fAngle = g->Teeth() == 0 ? 0.0f : s * driven / static_cast<float>(g->Teeth());
    }
    return 0;
}

void CGGameGearWheelLevelObject::DrawAxisRect(CQXRenderer* renderer, const CGAxis& a, uint32_t color,
                                              bool textured) const
{
    CGRect rc = m_rcAxis;
    // The axis rectangle is moved to the slot; the UVs span the texture's usable scale.
    rc.Offset({a.x, a.y, a.z});
    CGRect uv;
    uv.Set(0.0f, 0.0f, m_texAxis.UVScaleU(), m_texAxis.UVScaleV());
    // An untextured draw, or a missing texture, passes a null texture.
    CQXRTexture* t = textured ? m_texAxis.Peek() : nullptr;
    renderer->ApplyTransforms();
    renderer->DrawTexturedRect(t ? t->GetD3DTexture() : nullptr, rc, color, uv);
}

void CGGameGearWheelLevelObject::DrawGear(CQXRenderer* renderer, const G& g, const CGMatrix& m, float alpha,
                                          bool withAlpha) const
{
    // The push and pop keep the gear's matrix from reaching later draws.
    renderer->PushTransform();
    renderer->MultWorldTransform(m);
    if (withAlpha)
        g.m_pGeometry->SetAlpha(alpha);
    g.m_pGeometry->Draw(renderer);
    renderer->PopTransform();
}

void CGGameGearWheelLevelObject::DrawHeldGear(CQXRenderer* renderer, const G& g, float alpha) const
{
    CGMatrix m;
    m.SetTransform({kHeldGlowScale, kHeldGlowScale, 1.0f}, {0.0f, 0.0f, g.m_fAngle}, g.m_vPosition);
    // The glow is drawn first, larger and tinted; the colour then goes back to white for the
    // lifted gear itself.
    g.m_pGeometry->SetColor(kHeldGlowColor);
    DrawGear(renderer, g, m, alpha * kHeldGlowAlpha, true);
    g.m_pGeometry->SetColor(0xFFFFFFFFu);
    m.SetTransform({kHeldLift, kHeldLift, 1.0f}, {0.0f, 0.0f, g.m_fAngle}, g.m_vPosition);
    DrawGear(renderer, g, m, alpha, true);
}

bool CGGameGearWheelLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, Origin());
    // Half a tooth, so that neighbouring gears stand tooth into gap.
    auto halfTooth = [](const G& g) { return g.Teeth() == 0 ? 0.0f : kPi / static_cast<float>(g.Teeth()); };
    // Play draws the axis caps, then every gear that is not held, then the held gear on top.
    if (m_nMode == kModePlaying) {
        const float alpha = GetWorldAlpha();
        const uint32_t color = ScaleColorAlpha(0xFFFFFFFFu, alpha);
        if (m_texAxis.Peek())
            for (const CGAxis& a : m_arrAxes)
                DrawAxisRect(renderer, a, color, true);
        for (int32_t i = 0; i < m_arrWheels.GetCount(); ++i) {
            const G& g = *m_arrWheels.GetAt(i);
            if (!g.m_pGeometry || g.m_blEmpty || i == m_Held.nIndex)
                continue;
            const CGAxis* a = g.m_nAxis >= 0 && static_cast<size_t>(g.m_nAxis) < m_arrAxes.size()
                                  ? &m_arrAxes[static_cast<size_t>(g.m_nAxis)]
                                  : nullptr;
            CGMatrix m;
            // A gear on no slot is drawn unrotated at its position.
            if (!a) {
                m.SetTranslationVec(g.m_vPosition);
            } else {
                // A seated gear adds its slot's default angle and, on odd slots, half a tooth, so
                // meshing neighbours interlock.
                const float angle = g.m_fAngle + a->fAngle + ((g.m_nAxis & 1) != 0 ? halfTooth(g) : 0.0f);
                m.SetTransform({1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, angle}, g.m_vPosition);
            }
            DrawGear(renderer, g, m, alpha, true);
            // The cap over the gear's axis, untextured when there is no picture.
            if (a)
                DrawAxisRect(renderer, *a, color, true);
        }
        if (const G* held = m_arrWheels.GetAt(m_Held.nIndex); held && held->m_pGeometry && !held->m_blEmpty)
            DrawHeldGear(renderer, *held, alpha);
        return true;
    }
    // Editing modes draw at full alpha, at axis or default places. The half-tooth turn follows
    // list position, because slot i matches gear i.
    for (int32_t i = 0; i < m_arrWheels.GetCount(); ++i) {
        const G& g = *m_arrWheels.GetAt(i);
        if (!g.m_pGeometry || g.m_blEmpty)
            continue;
        CGMatrix m;
        if (m_nMode == kModeSetAxisPos || m_nMode == kModeSetDefaultAngle) {
            const float angle = g.m_fAngle + ((i & 1) != 0 ? halfTooth(g) : 0.0f);
            m.SetTransform({1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, angle}, g.m_vAxisPos);
        } else if (m_nMode == kModeSetDefaultPos) {
            m.SetTranslationVec(g.m_vDefPos);
        } else {
            continue;
        }
        DrawGear(renderer, g, m, 1.0f, false);
    }
    return true;
}

bool CGGameGearWheelLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    // The game rectangle is stored twice; the second copy is the one kept.
    CGRect first = m_rcGame;
    RectAs20ByteBlock(r, first);
    r.Float(m_fModule);
    RectAs20ByteBlock(r, m_rcGame);
    RectAs20ByteBlock(r, m_rcAxis);
    r.String(m_strAxisTexFilename);
    r.Float(m_fPosEpsilon);
    r.Float(m_fHookEpsilon);
    r.String(m_strSndFilename);
    int32_t count = m_arrWheels.GetCount();
    if (!r.Count(count, 4))
        return false;
    // On read, the carried gear is dropped before its list is replaced.
    if (r.IsReading()) {
        m_Held.Drop();
        m_arrWheels.Clear();
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Writing shares each existing gear and reading adopts a new one, so both directions go
        // through the same field calls.
        CRefPtr<G> g = r.IsReading() ? CRefPtr<G>::Adopt(new G()) : CRefPtr<G>::Share(m_arrWheels.GetAt(i));
        int32_t present = g->m_blEmpty ? 0 : 1;
        r.Int32(present);
        if (r.IsReading())
            g->m_blEmpty = present == 0;
        // An empty gear records only its presence word.
        if (present) {
            SerializeGeometrySlot(r, g->m_pGeometry);
            r.Int32(g->m_nTooth);
            Vector3As12ByteBlock(r, g->m_vAxisPos);
            Vector3As12ByteBlock(r, g->m_vDefPos);
            r.Float(g->m_fDefAngle);
            r.Bool32(g->m_blDrag);
        }
        // Only gears read in full join the list.
        if (r.IsReading() && r.Ok())
            m_arrWheels.Add(g.Get());
    }
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
        LoadSounds();
    }
    // Version 2 adds each gear's play state and the complete flag; version 3 also adds the axis
    // slots. Older records leave m_arrAxes as it was.
    if (version >= 2) {
        for (int32_t i = 0; i < m_arrWheels.GetCount() && r.Ok(); ++i) {
            G* g = m_arrWheels.GetAt(i);
            r.Float(g->m_fAngle);
            r.Bool32(g->m_blMeshed);
            r.Int32(g->m_nAxis);
            Vector3As12ByteBlock(r, g->m_vPosition);
            // An empty gear is never meshed, whatever a record says.
            if (g->m_blEmpty)
                g->m_blMeshed = false;
        }
        int32_t axes = static_cast<int32_t>(m_arrAxes.size());
        if (version >= 3) {
            if (!r.Count(axes, 20))
                return false;
            // On read, the slot list is resized to the stored count before the loop fills it.
            if (r.IsReading())
                m_arrAxes.assign(static_cast<size_t>(axes), CGAxis{});
            for (CGAxis& a : m_arrAxes) {
                r.Float(a.x);
                r.Float(a.y);
                r.Float(a.z);
                r.Int32(a.nOccupant);
                r.Float(a.fAngle);
            }
        }
        r.Bool32(m_blComplete);
    }
    return r.Ok();
}

} // namespace QX20
