/*
 * Runs a hidden-object scanner. The container's children are targets that appear only inside a
 * radius around the pointer, fading with distance, while a beep animation speeds up as the nearest
 * unfound target comes within range. A click on a shown target sets its found bit. When every
 * shown target is found, the object counts down a delay, hides the found targets and flies
 * completion effects to a set point, then waits for all effects to die before setting the solved
 * bits and sending the end events. m_nState drives Update, input, Draw and Serialize alike; Reset
 * starts a search, and a cleared or cloned object is idle until it runs.
 */
#include "puzzles/memory/scanner.h"

#include <cmath>
#include <new>
#include <utility>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "objects/button_object.h"
#include "objects/mini_game_records.h"
#include "objects/report_variable.h"
#include "platform/gfx/gfx_types.h"
#include "puzzles/kit/mini_game.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

using S = CGGameScannerLevelObject;

// Appended to the object's name to form the report variable that the end of the flight sets to
// true and that CollectEventNames lists.
constexpr char16_t kTargetPointSuffix[] = u".OnEventTargetPointPS";
// Untextured rectangles still take texture coordinates.
const CGRect kScannerUnitUV{0.0f, 0.0f, 1.0f, 1.0f, 0.0f};

// A present particle system, reset after reading.
bool SerializeScannerSystem(CGRecord& r, CParticleSystem*& slot)
{
    // Only a failed presence step answers false; a slot that is null after reading just skips the
    // reset.
    if (!SerializePresentParticleSystem(r, slot))
        return false;
    if (r.IsReading() && slot)
        slot->Reset();
    return true;
}

// An owned array's events through the frame's rule engine, as stored.
void SendScannerEvents(const CGLevelObject* owner, const CGEventArray* events)
{
    // A null array sends nothing; the constructor's arrays can be null if allocation failed, and
    // Clear leaves them null.
    if (events)
        SendEventsAsStored(owner, events->m_arrEvents);
}

// Midpoint of the rectangle; the default (-128,-128)-(128,128) gives (0,0).
CGVector2 RectCentre(const CGRect& rc) { return {(rc.left + rc.right) * 0.5f, (rc.top + rc.bottom) * 0.5f}; }

} // namespace

// The placement without m_fCurScale; GetWorldTransform uses this form.
void BuildRectCentreTransform(CGMatrix& out, const CGGameScannerLevelObject& scanner)
{
    BuildRectCentreTransformScaled(out, scanner, 1.0f);
}

void BuildRectCentreTransformScaled(CGMatrix& out, const CGGameScannerLevelObject& scanner, float k)
{
    // Rows 0 and 1 are the x and y axes rotated by m_fAngleZ about z and scaled by m_vScale and k
    // (k leaves z alone); row 3 moves the origin to m_vPos plus the active rectangle's centre, so
    // local (0,0) is that centre. Example: m_vPos (512,512,512) and rect (0,0)-(256,128) give
    // translation (640,576,512).
    const float c = CosF(scanner.m_fAngleZ);
    const float s = SinF(scanner.m_fAngleZ);
    const CGVector3& sc = scanner.m_vScale;
    const CGVector2 centre = RectCentre(scanner.m_rcActiveRect);
    out.SetIdentity();
    out.m[0][0] = sc.x * c * k;
    out.m[0][1] = sc.x * s * k;
    out.m[1][0] = -sc.y * s * k;
    out.m[1][1] = sc.y * c * k;
    out.m[2][2] = sc.z;
    out.m[3][0] = scanner.m_vPos.x + centre.x;
    out.m[3][1] = scanner.m_vPos.y + centre.y;
    out.m[3][2] = scanner.m_vPos.z;
}

// The Init button runs Reset and the Skip button runs SkipGame; the particle-system entries carry
// kEditFlagsHeldClass, which GetParamEditFlags reads.
constinit const CEditParamDesc CGGameScannerLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameScanner Level Object"),
    EditParam<&S::m_rcActiveRect>(u"m_rcActiveRect", u"Active Rect"),
    EditParam<&S::m_fScanRadius>(u"m_fScanRadius", u"Scanner Radius"),
    EditParam<&S::m_fMinBeepRadius>(u"m_fMinBeepRadius", u"Scanner Beep Radius"),
    EditParam<&S::m_fDistanceDivider>(u"m_fDistanceDivider", u"Scanner Beep Distance Divider"),
    EditParamObject<&S::m_pAnimScanner>(u"m_pAnimScanner", u"Anim Scanner", 258),
    EditParamObject<&S::m_pAnimScannerBeep>(u"m_pAnimScannerBeep", u"Anim Beep", 258),
    EditParamObject<&S::m_pScannerBeepPS>(u"m_pScannerBeepPS", u"PS Beep", kEditFlagsHeldClass),
    EditParamObject<&S::m_pAnimScannerDistance>(u"m_pAnimScannerDistance", u"Anim Distance ID", 258),
    EditParamObject<&S::m_pAnimScannerFound>(u"m_pAnimScannerFound", u"Anim Found", 258),
    EditParamObject<&S::m_pOnFoundEvents>(u"m_pOnFoundEvents", u"OnFound Events", 1075),
    EditParamObject<&S::m_pFoundPS>(u"m_pFoundPS", u"PS Found", kEditFlagsHeldClass),
    EditParam<&S::m_strSndFilename>(u"m_strSndFilename", u"Sound Found"),
    EditParamObject<&S::m_pScannerRectGeom>(u"m_pScannerRectGeom", u"Scanner RC geometry", 768),
    EditParam<&S::m_vScannerRectSize>(u"m_vScannerRectSize", u"Scanner Window Size"),
    EditParam<&S::m_blShadePlaneEnable>(u"m_blShadePlaneEnable", u"ShadePlane Enable"),
    EditParamColorWord<&S::m_vShadePlaneColor>(u"m_vShadePlaneColor", u"ShadePlane Color"),
    EditParamObject<&S::m_pPreCompleteActivatePS>(u"m_pPreCompleteActivatePS", u"PS Activate", kEditFlagsHeldClass),
    EditParamObject<&S::m_pTargetPointPS>(u"m_pTargetPointPS", u"PS Target point", kEditFlagsHeldClass),
    EditParamObject<&S::m_pCompletePS>(u"m_pCompletePS", u"PS Complete", kEditFlagsHeldClass),
    EditParam<&S::m_vCompletePos>(u"m_vCompletePos", u"Complete target"),
    EditParam<&S::m_blShowCompletePos>(u"m_blShowCompletePos", u"Show complete target"),
    EditParam<&S::m_fPreCompleteDelay>(u"m_fPreCompleteDelay", u"PreComplete Delay"),
    EditParam<&S::m_fCompleteFlyingTime>(u"m_fCompleteFlyingTime", u"Complete Flying Time"),
    EditParamObject<&S::m_pOnCompleteEvents>(u"m_pOnCompleteEvents", u"OnComplete Events", 1075),
    EditParamObject<&S::m_pOnEndEvents>(u"m_pOnEndEvents", u"OnEnd Events", 1075),
    EditParamButton<&S::Reset>(u"Init", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&S::SkipGame>(u"Skip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameScanner Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameScannerLevelObject, &CGContainerLevelObject::s_EditParams);

int CGGameScannerLevelObject::GetParamEditFlags(const char16_t* name) const
{
    // Keeps the container's answer unless it is 0 and the name is an object parameter marked
    // kEditFlagsHeldClass (the five particle systems); those answer 1 instead.
    const int flags = CGContainerLevelObject::GetParamEditFlags(name);
    const CEditParamDesc* d = FindEditParam(name);
    if (flags == 0 && d && d->nType == nEPT_Object && d->nEditFlags == kEditFlagsHeldClass)
        return 1;
    return flags;
}

CGGameScannerLevelObject::CGGameScannerLevelObject()
{
    m_nCLSID = LOTID_GameScanner;
    m_strID.Assign(u"game_scanner_");
    m_vPos = {512.0f, 512.0f, 512.0f};
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcActiveRect.Set(-128.0f, -128.0f, 128.0f, 128.0f, 0.0f);
    // Allocated without throwing, so each array may be null; SendScannerEvents and Clone check for
    // that.
    m_pOnFoundEvents = new (std::nothrow) CGEventArray();
    m_pOnCompleteEvents = new (std::nothrow) CGEventArray();
    m_pOnEndEvents = new (std::nothrow) CGEventArray();
    // Slots are registered by address, so m_Resources always sees whatever object each slot holds
    // at the time, including ones replaced by Serialize or Clone.
    for (CGSpriteAnimation** a : {&m_pAnimScanner, &m_pAnimScannerBeep, &m_pAnimScannerFound, &m_pAnimScannerDistance})
        m_Resources.AddAnimation(a);
    m_Resources.AddGeometry(&m_pScannerRectGeom);
    for (CParticleSystem** p :
         {&m_pScannerBeepPS, &m_pFoundPS, &m_pCompletePS, &m_pPreCompleteActivatePS, &m_pTargetPointPS})
        m_Resources.AddParticleSystem(p);
    // m_arrEffects holds the placed clones; registering it brings them into the same resource
    // passes.
    m_Resources.AddPlacedSystems(&m_arrEffects);
}

CGGameScannerLevelObject::~CGGameScannerLevelObject() { Clear(); }

void CGGameScannerLevelObject::Clear()
{
    for (CGSpriteAnimation** a : {&m_pAnimScanner, &m_pAnimScannerBeep, &m_pAnimScannerFound, &m_pAnimScannerDistance})
        ReleaseAndNull(*a);
    AssignRef<CGExpSimpleGeometryR>(m_pScannerRectGeom, nullptr);
    for (CParticleSystem** p :
         {&m_pScannerBeepPS, &m_pFoundPS, &m_pCompletePS, &m_pPreCompleteActivatePS, &m_pTargetPointPS})
        ReleaseAndNull(*p);
    m_arrEffects.Clear();
    m_strSndFilename.Free();
    // Stopped before the reference is dropped, so a find sound that is still playing ends here.
    if (m_pSndFound)
        m_pSndFound->Stop();
    AssignRef<CGBassSound>(m_pSndFound, nullptr);
    // Unlike a new object, a cleared one has no event arrays, so sending events then does nothing.
    for (CGEventArray** e : {&m_pOnFoundEvents, &m_pOnCompleteEvents, &m_pOnEndEvents})
        ReleaseAndNull(*e);
    // Idle means Update only steps the effects until Reset runs.
    m_nState = kIdle;
    CGContainerLevelObject::Clear();
}

CGLevelObject* CGGameScannerLevelObject::Clone() const
{
    auto* copy = new (std::nothrow) CGGameScannerLevelObject();
    if (!copy)
        return nullptr;
    copy->CopyContainerFrom(this);
    copy->m_strID.Append(u"_clone");
    copy->m_rcActiveRect = m_rcActiveRect;
    copy->m_fScanRadius = m_fScanRadius;
    copy->m_fMinBeepRadius = m_fMinBeepRadius;
    copy->m_vScannerRectSize = m_vScannerRectSize;
    copy->m_blShadePlaneEnable = m_blShadePlaneEnable;
    copy->m_vShadePlaneColor = m_vShadePlaneColor;
    copy->m_strSndFilename.Assign(m_strSndFilename.c_str());
    copy->m_fDistanceDivider = m_fDistanceDivider;
    copy->m_vCompletePos = m_vCompletePos;
    copy->m_fPreCompleteDelay = m_fPreCompleteDelay;
    copy->m_fCompleteFlyingTime = m_fCompleteFlyingTime;
    const auto anims = {std::pair{&copy->m_pAnimScanner, m_pAnimScanner},
                        std::pair{&copy->m_pAnimScannerBeep, m_pAnimScannerBeep},
                        std::pair{&copy->m_pAnimScannerFound, m_pAnimScannerFound},
                        std::pair{&copy->m_pAnimScannerDistance, m_pAnimScannerDistance}};
    // Animations, particle systems and event arrays are cloned, so the copy runs its own; only the
    // geometry and the sound are shared.
    for (const auto& [slot, source] : anims)
        *slot = source ? source->Clone() : nullptr;
    const auto systems = {std::pair{&copy->m_pScannerBeepPS, m_pScannerBeepPS}, std::pair{&copy->m_pFoundPS, m_pFoundPS},
                          std::pair{&copy->m_pCompletePS, m_pCompletePS},
                          std::pair{&copy->m_pPreCompleteActivatePS, m_pPreCompleteActivatePS},
                          std::pair{&copy->m_pTargetPointPS, m_pTargetPointPS}};
    for (const auto& [slot, source] : systems)
        *slot = source ? source->Clone() : nullptr;
    const auto events = {std::pair{&copy->m_pOnFoundEvents, m_pOnFoundEvents},
                         std::pair{&copy->m_pOnCompleteEvents, m_pOnCompleteEvents},
                         std::pair{&copy->m_pOnEndEvents, m_pOnEndEvents}};
    for (const auto& [slot, source] : events) {
        // The copy's constructor already made empty arrays; they are released before the clones
        // replace them.
        ReleaseAndNull(*slot);
        *slot = source ? CGEventArray::Clone(source) : nullptr;
    }
    // Geometry and the find sound are shared, one more reference each.
    AssignRef<CGExpSimpleGeometryR>(copy->m_pScannerRectGeom, m_pScannerRectGeom);
    AssignRef<CGBassSound>(copy->m_pSndFound, m_pSndFound);
    // The copy starts idle whatever this object's state, with the complete-target marker hidden.
    copy->m_nState = kIdle;
    copy->m_blShowCompletePos = false;
    return copy;
}

// The find sound is a one-shot and is left to finish.
void CGGameScannerLevelObject::PauseSounds()
{
    for (CGSpriteAnimation* a : {m_pAnimScanner, m_pAnimScannerBeep, m_pAnimScannerFound, m_pAnimScannerDistance})
        if (a)
            a->PauseSounds();
}

void CGGameScannerLevelObject::ResumeSounds()
{
    for (CGSpriteAnimation* a : {m_pAnimScanner, m_pAnimScannerBeep, m_pAnimScannerFound, m_pAnimScannerDistance})
        if (a)
            a->ResumeSounds();
}

bool CGGameScannerLevelObject::IsTargetShown(const CGLevelObject* child)
{
    // A child counts as shown when any bit of the 0x1B000002 mask is set and kFlagInFlight is
    // clear; a null child never counts. Counting, hints, clicks and drawing skip children that
    // fail this; SkipGame does not.
    return child && (child->m_nFlags & 0x1B000002u) != 0 && (child->m_nFlags & kFlagInFlight) == 0;
}

CGVector3 CGGameScannerLevelObject::GetWorldPos() const
{
    // Adds m_vPos and the rectangle's centre to what CGLevelObject::GetWorldPos answers; z takes
    // no part of the rectangle. Example: base (0,0,0), m_vPos (512,512,512), rect (0,0)-(256,128)
    // give (640,576,512).
    const CGVector3 parent = CGLevelObject::GetWorldPos();
    const CGVector2 c = RectCentre(m_rcActiveRect);
    return {parent.x + m_vPos.x + c.x, parent.y + m_vPos.y + c.y, parent.z + m_vPos.z};
}

void CGGameScannerLevelObject::GetWorldTransform(CGMatrix& out) const
{
    // The local placement comes first in the product, then the parent's transform. m_fCurScale and
    // the shake that Draw adds are left out here.
    CGMatrix local;
    BuildRectCentreTransform(local, *this);
    if (!GetParentObject()) {
        out = local;
        return;
    }
    CGMatrix parent;
    parent.SetIdentity();
    GetParentObject()->GetWorldTransform(parent);
    out = local * parent;
}

bool CGGameScannerLevelObject::HasHintInside() const
{
    // True while some shown target is still unfound; with no shown targets it answers false.
    int shown = 0, found = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        const CGLevelObject* c = PeekChild(i);
        if (!IsTargetShown(c))
            continue;
        ++shown;
        found += IsTargetFound(c) ? 1 : 0;
    }
    return found < shown;
}

CGVector3 CGGameScannerLevelObject::GetHintInsidePos() const
{
    // The first shown, unfound child in child order, as its GetPosition, which is the same space
    // the scan point is compared in; (0,0,0) when none remains.
    for (int i = 0; i < GetChildCount(); ++i) {
        const CGLevelObject* c = PeekChild(i);
        if (IsTargetShown(c) && !IsTargetFound(c))
            return c->GetPosition();
    }
    return {};
}

void CGGameScannerLevelObject::SetScanPoint(float x, float y)
{
    // The scan point is the pointer relative to GetWorldPos, that is, to the active rectangle's
    // centre. Example: world pos (640,576) and pointer (650,570) give (10,-6).
    const CGVector3 w = GetWorldPos();
    m_vScanPos = {x - w.x, y - w.y};
    m_blMouseOver = true;
}

bool CGGameScannerLevelObject::OnMouseLeave(float, float, uint32_t)
{
    // With the pointer gone, Draw leaves out the scanner window, its animations and the hole in
    // the shade plane.
    m_blMouseOver = false;
    return true;
}

bool CGGameScannerLevelObject::OnMouseMoveUnderGUI(float, float, uint32_t)
{
    // A pointer over the GUI counts as gone, the same as leaving.
    m_blMouseOver = false;
    return true;
}

bool CGGameScannerLevelObject::OnMouseLeaveUnderGUI(float, float, uint32_t)
{
    m_blMouseOver = false;
    return true;
}

bool CGGameScannerLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    SetScanPoint(x, y);
    // The scan point follows the pointer in every state; the distance is refreshed only while
    // searching.
    if (m_nState != kSearching)
        return true;
    // 1e38 stands for no target in reach: it stays when nothing is shown and unfound, and Update
    // then falls back to a beep factor of 1 for any smaller m_fMinBeepRadius.
    m_fNearestDist = 1e38f;
    for (int i = 0; i < GetChildCount(); ++i) {
        const CGLevelObject* c = PeekChild(i);
        if (!IsTargetShown(c) || IsTargetFound(c))
            continue;
        const CGVector3 p = c->GetPosition();
        const float dx = p.x - m_vScanPos.x, dy = p.y - m_vScanPos.y;
        // Straight-line distance from each shown, unfound target's position to the scan point; the
        // smallest is kept.
        m_fNearestDist = std::fmin(m_fNearestDist, std::sqrt(dx * dx + dy * dy));
    }
    return true;
}

void CGGameScannerLevelObject::PlaceEffect(const CParticleSystem* templateSystem, const CGVector3& at,
                                           const char16_t* name)
{
    if (!templateSystem)
        return;
    // The template itself is never placed, so it can be cloned again; a null template or a failed
    // clone places nothing.
    auto copy = CRefPtr<CParticleSystem>::Adopt(templateSystem->Clone());
    // A name such as u"fly" marks the effects that the flight phase moves; unnamed ones stay where
    // they were placed.
    if (copy)
        m_arrEffects.Add(copy.Get(), at, name, false);
}

bool CGGameScannerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // Clicks outside the search phase only move the scan point.
    SetScanPoint(x, y);
    if (m_nState != kSearching)
        return true;
    // The beep slows after every click until the next move.
    m_fNearestDist = 1e38f;
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* c = PeekChild(i);
        // Every shown, unfound target whose HitTest holds the scan point is found by this click,
        // so overlapping targets each play the find animation, sound, effect and events.
        if (!IsTargetShown(c) || IsTargetFound(c) || !c->HitTest(m_vScanPos.x, m_vScanPos.y, nullptr))
            continue;
        // Found is just kFoundBit in m_nUserExecFlags; Reset clears it again.
        c->m_nUserExecFlags = static_cast<int32_t>(static_cast<uint32_t>(c->m_nUserExecFlags) | kFoundBit);
        if (m_pAnimScannerFound) {
            m_blFoundAnimRunning = true;
            // Restart replays the animation from the start even if an earlier find is still
            // running; Update then steps it until it ends.
            m_pAnimScannerFound->Restart();
        }
        if (m_pSndFound)
            m_pSndFound->Play(false);
        // The effect is placed at the scan point with z 0, in the container's space.
        PlaceEffect(m_pFoundPS, {m_vScanPos.x, m_vScanPos.y, 0.0f}, nullptr);
        SendScannerEvents(this, m_pOnFoundEvents);
    }
    // Runs after every click, hit or not.
    CheckAllFound();
    return true;
}

void CGGameScannerLevelObject::CheckAllFound()
{
    if (m_nState != kSearching)
        return;
    int shown = 0, found = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        const CGLevelObject* c = PeekChild(i);
        if (!IsTargetShown(c))
            continue;
        ++shown;
        found += IsTargetFound(c) ? 1 : 0;
    }
    // This also holds with no shown targets, so an empty scanner moves to the delay on its first
    // check. Example: 3 shown and 3 found give kDelay with m_fTimer = m_fPreCompleteDelay.
    if (found >= shown) {
        m_fTimer = m_fPreCompleteDelay;
        m_nState = kDelay;
    }
}

void CGGameScannerLevelObject::SkipGame()
{
    // Acts only while searching. Every child, shown or not, gets the found bit, and CheckAllFound
    // then starts the same delay, flight and end as a real finish.
    if (m_nState != kSearching)
        return;
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* c = PeekChild(i);
        c->m_nUserExecFlags = static_cast<int32_t>(static_cast<uint32_t>(c->m_nUserExecFlags) | kFoundBit);
    }
    CheckAllFound();
}

void CGGameScannerLevelObject::Reset()
{
    // Each child is made visible again (SetLogicFlags sets its first mask and clears its second,
    // as the hiding in the delay phase shows) and loses its found bit; m_blMouseOver starts true
    // so the window shows before the pointer moves.
    CGContainerLevelObject::Reset();
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* c = PeekChild(i);
        SetLogicFlags(c, kFlagVisible, 0);
        c->m_nUserExecFlags = static_cast<int32_t>(static_cast<uint32_t>(c->m_nUserExecFlags) & ~kFoundBit);
    }
    m_nState = kSearching;
    // -1 marks that no countdown is running.
    m_fTimer = -1.0f;
    m_blMouseOver = true;
}

void CGGameScannerLevelObject::OnEvent(CGEvent* event)
{
    // The skip action and the pass to the container are checked separately, so one event can do
    // both.
    const CGMiniGameEventStep step = StepMiniGameEvent(event, kSkipRules);
    if (step.nAction == kMiniGameSkip)
        SkipGame();
    if (step.blToBase)
        CGContainerLevelObject::OnEvent(event);
}

bool CGGameScannerLevelObject::CollectEventNames(CGStringArray& list)
{
    CGLevelObject::CollectEventNames(list);
    // Adds the report variable's name (the object's name plus kTargetPointSuffix); the answer is
    // whether the list holds anything.
    list.Add(MakeReportVariableName(GetName(), kTargetPointSuffix).c_str());
    return list.GetCount() > 0;
}

int CGGameScannerLevelObject::Update(int32_t stamp, float dt)
{
    // A nonzero answer from the container ends this update before effects or phases step.
    const int base = CGContainerLevelObject::Update(stamp, dt);
    if (base != 0)
        return base;
    // Effects step in every state, idle included, so the finishing effects keep playing.
    m_arrEffects.Update(dt);
    if (m_nState == kWaitEffects) {
        // An effect that never dies holds the signal back for good.
        if (m_arrEffects.GetCount() > 0)
            return 0;
        // The solved bits are set only after every placed effect has gone; the end events are then
        // sent once, and the idle state keeps them from repeating.
        SetLogicFlags(this, kSolvedStateBits, 0);
        m_nState = kIdle;
        SendScannerEvents(this, m_pOnEndEvents);
        return 0;
    }
    if (m_nState == kIdle)
        return 0;
    // The beep jumps up at once and relaxes by 2.5 % of the gap per update.
    const float s = m_fNearestDist < m_fMinBeepRadius ? m_fMinBeepRadius / (m_fNearestDist + m_fDistanceDivider) : 1.0f;
    if (s > m_fBeepSpeed)
        m_fBeepSpeed = s;
    else
        m_fBeepSpeed -= (m_fBeepSpeed - s) * 0.025f;
    if (m_fBeepSpeed < 1.0f)
        m_fBeepSpeed = 1.0f;
    if (m_nState == kSearching || m_nState == kDelay) {
        // The scanner, beep and distance animations and the beep system run at dt times the speed,
        // so they pulse faster near a target; the find animation keeps real time and stops being
        // stepped once it ends.
        const float beat = dt * m_fBeepSpeed;
        for (CGSpriteAnimation* a : {m_pAnimScanner, m_pAnimScannerBeep, m_pAnimScannerDistance})
            if (a)
                a->Update(beat, nullptr, nullptr);
        if (m_pScannerBeepPS)
            m_pScannerBeepPS->Update(beat, nullptr, nullptr);
        if (m_blFoundAnimRunning && m_pAnimScannerFound) {
            m_pAnimScannerFound->Update(dt, nullptr, nullptr);
            if (m_pAnimScannerFound->GetFlags() & SpriteAnim_Ended)
                m_blFoundAnimRunning = false;
        }
    }
    if (m_nState == kDelay) {
        // Example: a 1.5 s delay at 0.5 s per update ends on the third update.
        m_fTimer -= dt;
        if (m_fTimer <= 0.0f) {
            m_fTimer = -1.0f;
            // Each shown, found target is hidden and gets a flying completion effect named u"fly"
            // plus an activation effect at its position; shown targets that are still unfound
            // stay.
            for (int i = 0; i < GetChildCount(); ++i) {
                CGLevelObject* c = PeekChild(i);
                if (!IsTargetShown(c) || !IsTargetFound(c))
                    continue;
                SetLogicFlags(c, 0, kFlagVisible);
                const CGVector3 p = c->GetPosition();
                PlaceEffect(m_pCompletePS, p, u"fly");
                PlaceEffect(m_pPreCompleteActivatePS, p, nullptr);
            }
            // The flight counts up from 0.
            m_fTimer = 0.0f;
            m_nState = kFlight;
            SendScannerEvents(this, m_pOnCompleteEvents);
        }
        return 0;
    }
    if (m_nState == kFlight) {
        // Each named effect's emitter is offset by (m_vCompletePos − placed position)·t. Example:
        // placed at (100,40), target (300,40), flying time 2 s and timer 1 s give t 0.5 and offset
        // (100,0). A zero flying time jumps straight to t 1.
        if (m_fTimer <= m_fCompleteFlyingTime) {
            m_fTimer += dt;
            const float t = m_fCompleteFlyingTime > 0.0f ? std::fmin(m_fTimer / m_fCompleteFlyingTime, 1.0f) : 1.0f;
            for (int i = 0; i < m_arrEffects.GetCount(); ++i) {
                auto ps = CRefPtr<CParticleSystem>::Adopt(m_arrEffects.GetPS(i));
                if (!ps || !m_arrEffects.GetName(i))
                    continue;
                const CGVector3 at = m_arrEffects.GetPosition(i);
                ps->SetEmitterPos({(m_vCompletePos.x - at.x) * t, (m_vCompletePos.y - at.y) * t, 0.0f});
            }
        }
        // The end is seen in the same update that passes it.
        if (m_fTimer <= m_fCompleteFlyingTime)
            return 0;
        // Past the flight, every placed effect stops emitting and dies once its particles are
        // gone, which lets kWaitEffects finish; then the target-point effect is placed and the
        // report variable is set.
        for (int i = 0; i < m_arrEffects.GetCount(); ++i) {
            auto ps = CRefPtr<CParticleSystem>::Adopt(m_arrEffects.GetPS(i));
            if (!ps)
                continue;
            ps->SetEnableParticleBorn(false);
            ps->SetDeadIfNoAliveParticles(true);
        }
        PlaceEffect(m_pTargetPointPS, {m_vCompletePos.x, m_vCompletePos.y, 0.0f}, nullptr);
        SetReportVariable(this, kTargetPointSuffix, true);
        m_nState = kWaitEffects;
    }
    return 0;
}

void CGGameScannerLevelObject::DrawShadePlane(CQXRenderer* renderer, const CGMatrix& window)
{
    qxplat::GfxDevice* device = renderer->GetDevice();
    const auto flatZ = [&]() {
        // The plane lies flat at its own depths: z scale 1, no z move.
        CGMatrix m = renderer->GetWorldMatrix();
        m.m[2][2] = 1.0f;
        m.m[3][2] = 0.0f;
        renderer->SetWorldTransform(m);
        renderer->ApplyTransforms();
    };
    renderer->PushTransform();
    // With the pointer over the object, the window shape is drawn at the scan point with depth
    // writes on, before the plane.
    if (m_blMouseOver) {
        renderer->PushTransform();
        renderer->MultWorldTransform(window);
        flatZ();
        if (device) {
            device->SetRenderState(qxplat::D3DRS_ZENABLE, 1);
            device->SetRenderState(qxplat::D3DRS_ZWRITEENABLE, 1);
        }
        // The window writes depth only: it is drawn in a transparent colour.
        if (m_pScannerRectGeom) {
            // Without geometry, a rectangle of ±m_vScannerRectSize around the scan point is used:
            // a size of (40,30) gives an 80×60 window.
            m_pScannerRectGeom->Draw(renderer);
        } else {
            CGRect rc;
            rc.Set(-m_vScannerRectSize.x, -m_vScannerRectSize.y, m_vScannerRectSize.x, m_vScannerRectSize.y, 0.0f);
            renderer->DrawTexturedRect(nullptr, rc, 0x00FFFFFFu, kScannerUnitUV);
        }
        if (device)
            device->SetRenderState(qxplat::D3DRS_ZWRITEENABLE, 0);
        renderer->PopTransform();
    }
    flatZ();
    // Drawn from a copy at depth 100: the stored rectangle keeps its own z.
    CGRect plane = m_rcActiveRect;
    plane.z = 100.0f;
    const CGVector2 c = RectCentre(m_rcActiveRect);
    // Shifted by the centre because the transform already moves there: rect (0,0)-(256,128) draws
    // as (-128,-64)-(128,64).
    plane.left -= c.x;
    plane.right -= c.x;
    plane.top -= c.y;
    plane.bottom -= c.y;
    // Depth testing is still on and the window has already written its depth, so the depth test
    // can reject the plane's pixels where the window lies.
    renderer->DrawTexturedRect(nullptr, plane, m_vShadePlaneColor, kScannerUnitUV);
    if (device) {
        // Depth testing is turned off and depth writes back on for whatever draws next.
        device->SetRenderState(qxplat::D3DRS_ZENABLE, 0);
        device->SetRenderState(qxplat::D3DRS_ZWRITEENABLE, 1);
    }
    renderer->PopTransform();
    renderer->ApplyTransforms();
}

bool CGGameScannerLevelObject::Draw(CQXRenderer* renderer)
{
    // A null renderer draws nothing but still answers true.
    if (!renderer)
        return true;
    CGMatrix local;
    BuildRectCentreTransformScaled(local, *this, m_fCurScale);
    // While m_fVibroTime is positive, each draw adds a fresh random offset to x and y, so the
    // object shakes.
    if (m_fVibroTime > 0.0f) {
        local.m[3][0] += static_cast<float>(Random()) / 32768.0f * 2.0f - 1.0f;
        local.m[3][1] += static_cast<float>(Random()) / 32768.0f * 2.0f - 1.0f;
    }
    CGMatrix window;
    window.SetIdentity();
    window.m[3][0] = m_vScanPos.x;
    window.m[3][1] = m_vScanPos.y;
    renderer->PushTransform();
    renderer->MultWorldTransform(local);
    renderer->ApplyTransforms();
    // The shade plane shows only while searching or during the delay.
    if (m_blShadePlaneEnable && (m_nState == kSearching || m_nState == kDelay))
        DrawShadePlane(renderer, window);
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* c = PeekChild(i);
        if (!IsTargetShown(c))
            continue;
        // Found targets draw fully opaque; unfound ones draw only inside m_fScanRadius of the scan
        // point, fading linearly with distance. Example: radius 100 and distance 25 give alpha
        // 0.75; a distance of 100 or more, or a NaN distance, is skipped.
        if (IsTargetFound(c)) {
            c->m_fAlphaFactor = 1.0f;
        } else {
            const CGVector3 p = c->GetPosition();
            const float dx = p.x - m_vScanPos.x, dy = p.y - m_vScanPos.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (!(d < m_fScanRadius))
                continue;
            c->m_fAlphaFactor = (m_fScanRadius - d) / m_fScanRadius;
        }
        c->Draw(renderer);
        renderer->ApplyTransforms();
    }
    m_arrEffects.Draw(renderer, 1.0f);
    // A 16×16 double rectangle marks the complete target while m_blShowCompletePos is set.
    if (m_blShowCompletePos) {
        renderer->ApplyTransforms();
        CGRect rc;
        rc.Set(m_vCompletePos.x - 8.0f, m_vCompletePos.y - 8.0f, m_vCompletePos.x + 8.0f, m_vCompletePos.y + 8.0f, 0.0f);
        renderer->DrawDoubleRect(rc, 0xFFFFFFFFu, 0xFF202020u);
    }
    // Scanner parts are drawn at the scan point with the object's world alpha, in this order:
    // scanner, beep, beep particles, distance, then the find animation while it runs.
    if ((m_nState == kSearching || m_nState == kDelay) && m_blMouseOver) {
        const float a = GetWorldAlpha();
        renderer->MultWorldTransform(window);
        renderer->ApplyTransforms();
        for (CGSpriteAnimation* anim : {m_pAnimScanner, m_pAnimScannerBeep})
            if (anim) {
                anim->SetAlpha(a);
                anim->Draw(renderer);
            }
        if (m_pScannerBeepPS) {
            m_pScannerBeepPS->SetAlpha(a);
            m_pScannerBeepPS->Draw();
        }
        for (CGSpriteAnimation* anim : {m_pAnimScannerDistance, m_blFoundAnimRunning ? m_pAnimScannerFound : nullptr})
            if (anim) {
                anim->SetAlpha(a);
                anim->Draw(renderer);
            }
    }
    renderer->PopTransform();
    renderer->ApplyTransforms();
    return true;
}

bool CGGameScannerLevelObject::HitTest(float x, float y, float* depth)
{
    if (depth)
        *depth = m_vPos.z;
    // The active rectangle moved by the container position.
    const float lx = x - m_vPos.x;
    const float ly = y - m_vPos.y;
    return lx >= m_rcActiveRect.left && lx <= m_rcActiveRect.right && ly >= m_rcActiveRect.top &&
           ly <= m_rcActiveRect.bottom;
}

bool CGGameScannerLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    // World space offsets the rectangle by GetWorldPos and local space by m_vPos; z comes from
    // that offset.
    const CGVector3 by = world ? GetWorldPos() : m_vPos;
    rect.Set(m_rcActiveRect.left + by.x, m_rcActiveRect.top + by.y, m_rcActiveRect.right + by.x,
             m_rcActiveRect.bottom + by.y, by.z);
    return true;
}

void CGGameScannerLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    // This object's resources come before the container's, and release keeps the same order.
    m_Resources.OnCreateResources(renderer, type);
    CGContainerLevelObject::OnCreateResources(renderer, type);
}

void CGGameScannerLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    m_Resources.OnReleaseResources(renderer, type);
    CGContainerLevelObject::OnReleaseResources(renderer, type);
}

void CGGameScannerLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    m_Resources.CreateDeviceResources(renderer, soundManager);
    CGContainerLevelObject::CreateDeviceResources(renderer, soundManager);
}

bool CGGameScannerLevelObject::Serialize(CGRecord& r)
{
    // Container data comes first. The fields below follow in a fixed order that is the stored
    // layout, so reordering them breaks existing records.
    if (!CGContainerLevelObject::Serialize(r))
        return false;
    int32_t version = kVersion;
    // Later blocks are gated on version, so each is read or written only when the record's version
    // reaches its number.
    if (!r.Version(version, kVersion))
        return false;
    RectAs20ByteBlock(r, m_rcActiveRect);
    r.Float(m_fScanRadius);
    r.Float(m_fMinBeepRadius);
    r.Float(m_fPreCompleteDelay);
    r.Float(m_fCompleteFlyingTime);
    // The phase is stored, so a loaded scanner resumes where it was; its timers are set at the
    // end.
    r.Int32(m_nState);
    r.UInt32(m_vShadePlaneColor);
    r.Bool8(m_blShadePlaneEnable);
    r.Float(m_vCompletePos.x);
    r.Float(m_vCompletePos.y);
    r.String(m_strSndFilename);
    if (!r.Ok())
        return false;
    if (r.IsReading()) {
        // On reading, any old find sound is stopped and dropped, then rebuilt from the file name
        // as a static FX sound when both a sound manager and a name are present.
        if (m_pSndFound)
            m_pSndFound->Stop();
        AssignRef<CGBassSound>(m_pSndFound, nullptr);
        if (r.SoundManager() && m_strSndFilename.HasText())
            m_pSndFound = r.SoundManager()->CreateSound(m_strSndFilename.c_str(), SndPlay_Static, SndType_FX);
    }
    // Only three animations are stored here; the distance animation follows in the version 4
    // block.
    for (CGSpriteAnimation** a : {&m_pAnimScanner, &m_pAnimScannerBeep, &m_pAnimScannerFound})
        if (!SerializePresentAnimation(r, *a))
            return r.Fail();
    bool present = false;
    if (!SerializePresentGeometry(r, m_pScannerRectGeom, present))
        return r.Fail();
    for (CParticleSystem** p : {&m_pFoundPS, &m_pCompletePS, &m_pPreCompleteActivatePS})
        if (!SerializeScannerSystem(r, *p))
            return r.Fail();
    if (version >= 2 && !SerializePresentEvents(r, m_pOnFoundEvents))
        return r.Fail();
    if (version >= 3) {
        r.Float(m_vScannerRectSize.x);
        r.Float(m_vScannerRectSize.y);
    }
    if (version >= 4) {
        if (!r.Ok() || !SerializePresentEvents(r, m_pOnCompleteEvents) || !SerializePresentEvents(r, m_pOnEndEvents) ||
            !SerializeScannerSystem(r, m_pScannerBeepPS) || !SerializePresentAnimation(r, m_pAnimScannerDistance))
            return r.Fail();
    }
    if (version >= 5)
        r.Float(m_fDistanceDivider);
    if (version >= 6 && (!r.Ok() || !SerializeScannerSystem(r, m_pTargetPointPS)))
        return r.Fail();
    if (!r.Ok())
        return false;
    if (r.IsReading()) {
        // Every loaded scanner gets kHintInside in both its flags and its available flags.
        m_nFlags |= kHintInside;
        m_nAvailableFlags |= kHintInside;
        // The delay and the wait for effects restart their timer at 0, so a loaded delay ends on
        // its next update.
        if (m_nState == kDelay || m_nState == kWaitEffects)
            m_fTimer = 0.0f;
        else if (m_nState == kFlight)
            m_fTimer = m_fCompleteFlyingTime;  // a resumed flight ends at once
    }
    return true;
}

} // namespace QX20
