/*
 * Runs a swat-the-flies mini-game: a template fly is cloned into a swarm, and each fly weaves
 * inside a wait box until its countdown runs out. It then dives toward the base point at the
 * origin. A click fades out every active fly under the pointer. When no fly is active, the solved
 * bits are set. A dive that reaches the origin, when kick events are set, ends the game as lost.
 * Edit mode plays the template alone and restarts it after each dive. Reading a record drops the
 * flies, and the next Update respawns them unless the stored game was over. The constructor
 * registers a resource walk that reaches every animation and particle system.
 */
#include "puzzles/memory/fly_fighters.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "objects/button_object.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/mini_game.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

using G = CGGameFlyFightersLevelObject;
using Fly = CGGameFlyFightersLevelObject::CGFly;

// Random start phases are this times a unit value, so each phase falls in [0, pi).
constexpr float kFlyPi = 3.1415927f;
// The most flies one swarm spawns: a damaged stored count would otherwise
// clone flies until memory runs out.
constexpr int32_t kMaxSwarmFlies = 256;

// A value in [0, 1) from the runtime's generator, kept as a float.
float FlyRandomUnit() { return static_cast<float>(Random()) / 32768.0f; }

// An owned array's events through the owner's frame and its rule engine, as stored.
void SendFlyEvents(const CGLevelObject* owner, const CGEventArray* events)
{
    // A null array sends nothing, so callers need not check before sending.
    if (events)
        SendEventsAsStored(owner, events->m_arrEvents);
}

// Reading and writing share this code: the six floats go through a local copy in the order min x,
// y, z, then max x, y, z, and the copy is assigned back. On writing, that assignment stores the
// same values again.
bool SerializeBox(CGRecord& r, G::CGBox& box)
{
    float v[6] = {box.vMin.x, box.vMin.y, box.vMin.z, box.vMax.x, box.vMax.y, box.vMax.z};
    for (float& f : v)
        r.Float(f);
    box = {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
    return r.Ok();
}

// The boxes' corners and the ranges are edited as members of their own.
template <G::CGBox G::*Box, bool Max>
bool GetBoxCorner(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The member pointer and the corner flag are template arguments, so two templates give the
    // four corner getters and setters that the edit table names for the two boxes.
    const G::CGBox& b = static_cast<const G*>(self)->*Box;
    out.SetVector3(Max ? b.vMax : b.vMin);
    return true;
}

template <G::CGBox G::*Box, bool Max>
bool SetBoxCorner(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // A value of any other type is refused and the box is left as it was.
    if (in.m_nType != nEPT_Vector3)
        return false;
    G::CGBox& b = static_cast<G*>(self)->*Box;
    (Max ? b.vMax : b.vMin) = in.m_v3Value;
    return true;
}

// A range reaches the editor as one float-range value built from its min and max.
template <G::CGFloatRange G::*Range>
bool GetFloatRange(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const G::CGFloatRange& range = static_cast<const G*>(self)->*Range;
    out.SetFloatRange(range.fMin, range.fMax);
    return true;
}

// As with the corners, a value of the wrong type leaves the range unchanged.
template <G::CGFloatRange G::*Range>
bool SetFloatRange(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    if (in.m_nType != nEPT_FloatRange)
        return false;
    static_cast<G*>(self)->*Range = {in.m_fRangeMin, in.m_fRangeMax};
    return true;
}

} // namespace

namespace {

// The trail's kinds in the editor; made by the fly itself, on its renderer.
constexpr int32_t kTrailKindIDs[] = {nEPSK_General, nEPSK_3State, nEPSK_Ext};
// The names must keep the order of the IDs above. The table below is given a count of 3 for both
// arrays.
constexpr const char16_t* kTrailKindNames[] = {u"General particle system", u"3-State particle system",
                                               u"Extended particle system"};
// Only the trail slot of a fly takes this table. It lists the kinds that the fly's own
// CreateParamObject can build.
constexpr CEditKindTable kTrailKinds{kTrailKindIDs, kTrailKindNames, 3, nullptr};

} // namespace

// ---- one fly

constinit const CEditParamDesc CGGameFlyFightersLevelObject::CGFly::s_arrEditParams[] = {
    EditParam<&Fly::m_vInitPos>(u"m_vInitPos", u"Init Pos"),
    EditParam<&Fly::m_vInitScale>(u"m_vInitScale", u"Init Scale"),
    EditParam<&Fly::m_fInitAngleZ>(u"m_fInitAngleZ", u"Init AngleZ"),
    EditParam<&Fly::m_rcCollis>(u"m_rcCollis", u"Collision Rect"),
    EditParam<&Fly::m_vPos>(u"m_vPos", u"Current Pos"),
    EditParamObject<&Fly::m_pAnimNorm>(u"m_pAnimNorm", u"Anim Norm", 258),
    EditParamObject<&Fly::m_pAnimAttack>(u"m_pAnimAttack", u"Anim Attack", 258),
    EditParam<&Fly::m_blTrailPS_MoveEmitterPos>(u"m_blTrailPS_MoveEmitterPos", u"Trail PS Move Emitter Pos"),
    EditParamObject<&Fly::m_pTrailPS>(u"m_pTrailPS", u"Trail PS", 1, &kTrailKinds),
    EditParam<&Fly::m_blStateAttack>(u"m_blStateAttack", u"State Attack"),
    EditParam<&Fly::m_fAttackSpeed>(u"m_fAttackSpeed", u"Attack Speed"),
    EditParam<&Fly::m_fWaitingSpeed>(u"m_fWaitingSpeed", u"Waiting Speed"),
    EditParam<&Fly::m_vWaitingSinFactors>(u"m_vWaitingSinFactors", u"Waiting Sin Factors"),
    EditParam<&Fly::m_fAlphaSpeedIn>(u"m_fAlphaSpeedIn", u"Alpha Speed In"),
    EditParam<&Fly::m_fAlphaSpeedOut>(u"m_fAlphaSpeedOut", u"Alpha Speed Out"),
    EditParam<&Fly::m_blVisible>(u"m_blVisible", u"Visible"),
    EditParam<&Fly::m_blActive>(u"m_blActive", u"Active"),
    EditParam<&Fly::m_blDrawCollisRect>(u"m_blDrawCollisRect", u"Draw Collision Rect"),
    EditParamObject<&Fly::m_pOnStartAttackEvents>(u"m_pOnStartAttackEvents", u"OnStartAttack Events", 0),
};
// The fly has no base edit table of its own, hence the null parent.
QX_DEFINE_EDIT_PARAMS(CGGameFlyFightersLevelObject::CGFly, nullptr);

// The default collision rect is 64 by 64, centred on the fly. The event array is allocated without
// throwing, so it may be null; CloneFly and Serialize both check for that.
CGGameFlyFightersLevelObject::CGFly::CGFly()
{
    m_rcCollis.Set(-32.0f, -32.0f, 32.0f, 32.0f, 0.0f);
    m_pOnStartAttackEvents = new (std::nothrow) CGEventArray();
}

// The destructor and Clear share one release path, so a fly dropped from a swarm frees its
// animations, trail, renderer reference and events.
CGGameFlyFightersLevelObject::CGFly::~CGFly() { Clear(); }

// Each owned pointer is released and nulled, so calling Clear twice releases nothing twice.
void CGGameFlyFightersLevelObject::CGFly::Clear()
{
    ReleaseAndNull(m_pTrailPS);
    ReleaseAndNull(m_pAnimNorm);
    ReleaseAndNull(m_pAnimAttack);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    ReleaseAndNull(m_pOnStartAttackEvents);
}

// Deep copy for spawning: the animations and the trail are cloned, the renderer is shared by
// reference and the events are copied into the clone's own array. The attack countdown is not
// copied; SpawnSwarm sets it right after cloning.
Fly* CGGameFlyFightersLevelObject::CGFly::CloneFly() const
{
    auto* f = new (std::nothrow) CGFly();
    if (!f)
        return nullptr;
    f->m_vInitPos = m_vInitPos;
    f->m_vInitScale = m_vInitScale;
    f->m_fInitAngleZ = m_fInitAngleZ;
    f->m_rcCollis = m_rcCollis;
    f->m_vPos = m_vPos;
    f->m_pAnimNorm = m_pAnimNorm ? m_pAnimNorm->Clone() : nullptr;
    f->m_pAnimAttack = m_pAnimAttack ? m_pAnimAttack->Clone() : nullptr;
    f->m_pTrailPS = m_pTrailPS ? m_pTrailPS->Clone() : nullptr;
    // The clone needs the renderer too, so that a trail later created in the editor can be built
    // on it.
    f->SetRenderer(m_pRenderer);
    f->m_blTrailPS_MoveEmitterPos = m_blTrailPS_MoveEmitterPos;
    f->m_blStateAttack = m_blStateAttack;
    f->m_vAttackTarget = m_vAttackTarget;
    f->m_fWaitPhase = m_fWaitPhase;
    f->m_fAttackSpeed = m_fAttackSpeed;
    f->m_fWaitingSpeedInit = m_fWaitingSpeedInit;
    f->m_fWaitingSpeed = m_fWaitingSpeed;
    f->m_vWaitingSinFactors = m_vWaitingSinFactors;
    f->m_blActive = m_blActive;
    f->m_nFadeState = m_nFadeState;
    f->m_fAlphaSpeedIn = m_fAlphaSpeedIn;
    f->m_fAlphaSpeedOut = m_fAlphaSpeedOut;
    f->m_fAlpha = m_fAlpha;
    f->m_blVisible = m_blVisible;
    // The array comes from the clone's constructor. If that allocation failed, the clone keeps no
    // events.
    if (f->m_pOnStartAttackEvents)
        f->m_pOnStartAttackEvents->CopyFrom(m_pOnStartAttackEvents);
    return f;
}

// Only the trail slot is built here; every other name goes to the base. The old trail is released
// first, so a failed build leaves the slot empty. Without a renderer the answer is false.
bool CGGameFlyFightersLevelObject::CGFly::CreateParamObject(const char16_t* name, int kind)
{
    if (!name || !CGString(name).Equals(u"m_pTrailPS"))
        return CEditParams::CreateParamObject(name, kind);
    ReleaseAndNull(m_pTrailPS);
    if (!m_pRenderer)
        return false;
    m_pTrailPS = CreateParticleSystem(kind, m_pRenderer);
    return m_pTrailPS != nullptr;
}

// The renderer reference is counted and released in Clear.
void CGGameFlyFightersLevelObject::CGFly::SetRenderer(CQXRenderer* renderer) { AssignRef(m_pRenderer, renderer); }

// Rows hold the axes, as in row-vector math: scale and a z rotation in the upper block, and the
// translation in row 3 as the start point plus the current offset. Example: angle 0, scale 1,
// start (10,0,0) and offset (5,2,0) place the fly at (15,2,0).
CGMatrix CGGameFlyFightersLevelObject::CGFly::GetMatrix() const
{
    const float c = std::cos(m_fInitAngleZ);
    const float s = std::sin(m_fInitAngleZ);
    CGMatrix m;
    m.SetIdentity();
    m.m[0][0] = m_vInitScale.x * c;
    m.m[0][1] = m_vInitScale.x * s;
    m.m[1][0] = -m_vInitScale.y * s;
    m.m[1][1] = m_vInitScale.y * c;
    m.m[2][2] = m_vInitScale.z;
    m.m[3][0] = m_vInitPos.x + m_vPos.x;
    m.m[3][1] = m_vInitPos.y + m_vPos.y;
    m.m[3][2] = m_vInitPos.z + m_vPos.z;
    return m;
}

// Depth shows as a uniform x/y scale of nearZ divided by the fly's depth. With nearZ 100, depth
// 200 gives 0.5 and depth 50 gives 2. A depth of exactly zero gives 1 rather than a division by
// zero.
CGMatrix CGGameFlyFightersLevelObject::CGFly::GetPerspective(float nearZ) const
{
    const float z = m_vInitPos.z + m_vPos.z;
    const float s = z == 0.0f ? 1.0f : nearZ / z;
    CGMatrix m;
    m.SetScaling(s, s, 1.0f);
    return m;
}

// Each axis swings about the box centre with half the box extent as amplitude; x and z use sine
// and y uses cosine, so the paths differ per axis. Example: box x from -100 to 100, factor 2,
// phase pi/4 gives sin(pi/2) = 1, so x = 100.
void CGGameFlyFightersLevelObject::CGFly::Weave(const CGBox& box)
{
    const float p = m_fWaitPhase;
    const CGVector3& f = m_vWaitingSinFactors;
    m_vPos.x = std::sin(f.x * p) * (box.vMax.x - box.vMin.x) * 0.5f + (box.vMin.x + box.vMax.x) * 0.5f;
    m_vPos.y = std::cos(f.y * p) * (box.vMax.y - box.vMin.y) * 0.5f + (box.vMin.y + box.vMax.y) * 0.5f;
    m_vPos.z = std::sin(f.z * p) * (box.vMax.z - box.vMin.z) * 0.5f + (box.vMin.z + box.vMax.z) * 0.5f;
}

// Fade state 1 raises alpha toward 1, -1 lowers it toward 0, and 0 holds it.
void CGGameFlyFightersLevelObject::CGFly::StartFadeIn()
{
    m_fAlpha = 0.0f;
    m_nFadeState = 1;
    m_blVisible = true;
}

void CGGameFlyFightersLevelObject::CGFly::StartFadeOut()
{
    // A fly caught while fading in jumps to full alpha.
    m_fAlpha = 1.0f;
    // Update turns the fly invisible when this fade reaches zero, and only visible flies are
    // updated or drawn.
    m_nFadeState = -1;
    m_blVisible = true;
}

// Answers true only on the step where a dive ends. The fade advances first, then the trail and the
// state logic, and the position is clamped into the area last.
bool CGGameFlyFightersLevelObject::CGFly::Update(float dt, const CGBox& wait, const CGBox& area, bool gameOver,
                                                  const CGLevelObject* owner)
{
    if (m_nFadeState == 1) {
        m_fAlpha += dt * m_fAlphaSpeedIn;
        if (m_fAlpha >= 1.0f) {
            m_fAlpha = 1.0f;
            m_nFadeState = 0;
        }
    } else if (m_nFadeState == -1) {
        m_fAlpha -= dt * m_fAlphaSpeedOut;
        if (m_fAlpha <= 0.0f) {
            m_fAlpha = 0.0f;
            m_nFadeState = 0;
            m_blVisible = false;
        }
    }
    if (m_pTrailPS) {
        // A trail that follows the fly has its emitter moved to the fly's level-space point.
        // Otherwise it stays at the origin, and Draw places it with the fly's matrix instead.
        m_pTrailPS->SetEmitterPos(m_blTrailPS_MoveEmitterPos ? m_vInitPos + m_vPos : CGVector3{});
        m_pTrailPS->Update(dt, nullptr, nullptr);
    }
    bool ended = false;
    if (m_blStateAttack) {
        if (m_pAnimAttack)
            m_pAnimAttack->Update(dt, nullptr, nullptr);
        // The dive aims at the base point.
        m_vAttackTarget = {};
        // The direction is normalized, so each step has length attack speed times dt whatever the
        // distance.
        CGVector3 dir = m_vAttackTarget - m_vPos;
        dir.Normalize();
        m_vPos += dir * (m_fAttackSpeed * dt);
        // The end is judged before the clamp into the area.
        if (m_vPos.z <= 0.0f || gameOver) {
            // An ended dive also clears the active flag, so CheckSolved counts it like a swatted
            // fly.
            m_blStateAttack = false;
            m_blActive = false;
            StartFadeOut();
            ended = true;
        }
    } else {
        if (m_pAnimNorm)
            m_pAnimNorm->Update(dt, nullptr, nullptr);
        // Only active flies advance their phase and countdown. A swatted fly that was not diving
        // stays where it was while it fades.
        if (m_blActive) {
            m_fWaitPhase += dt * m_fWaitingSpeed;
            Weave(wait);
            m_fAttackCountdown -= dt;
            if (m_fAttackCountdown <= 0.0f) {
                // The countdown is pinned below zero. The attack flag now skips this branch, and
                // when the game is over the branch sends nothing.
                m_fAttackCountdown = -1.0f;
                // A finished game keeps its waiting flies weaving.
                if (!gameOver) {
                    m_blStateAttack = true;
                    // The start-attack events fire once per dive, through the owner's frame.
                    SendFlyEvents(owner, m_pOnStartAttackEvents);
                }
            }
        }
    }
    // Taking the larger bound as the upper limit keeps std::clamp's lower-not-above-upper rule.
    // With min.x 10 and max.x 5 the range becomes [10, 10].
    m_vPos.x = std::clamp(m_vPos.x, area.vMin.x, std::max(area.vMin.x, area.vMax.x));
    m_vPos.y = std::clamp(m_vPos.y, area.vMin.y, std::max(area.vMin.y, area.vMax.y));
    m_vPos.z = std::clamp(m_vPos.z, area.vMin.z, std::max(area.vMin.z, area.vMax.z));
    return ended;
}

// The drawn alpha is the fly's fade times the owner's world alpha. The perspective scale is
// applied to the fly's local shape before its own matrix places it.
bool CGGameFlyFightersLevelObject::CGFly::Draw(CQXRenderer* renderer, const CGMatrix& s, float alpha)
{
    if (!renderer)
        return false;
    const float a = m_fAlpha * alpha;
    const CGMatrix f = s * GetMatrix();
    if (m_pTrailPS) {
        // The trail gets its own push and pop, so its transform does not leak into the sprite's.
        renderer->PushTransform();
        // A trail that does not follow the fly stays in its local space.
        if (!m_blTrailPS_MoveEmitterPos)
            renderer->MultWorldTransform(f);
        renderer->ApplyTransforms();
        m_pTrailPS->SetAlpha(a);
        m_pTrailPS->Draw();
        renderer->PopTransform();
    }
    renderer->PushTransform();
    renderer->MultWorldTransform(f);
    // The attack animation is shown while diving and the normal one otherwise. A missing animation
    // draws nothing, but the collision rect can still be drawn.
    if (CGSpriteAnimation* anim = m_blStateAttack ? m_pAnimAttack : m_pAnimNorm) {
        anim->SetAlpha(a);
        anim->Draw(renderer);
    }
    if (m_blDrawCollisRect) {
        renderer->ApplyTransforms();
        // The rect is drawn in white and black, so it shows against light and dark backgrounds.
        renderer->DrawDoubleRect(m_rcCollis, 0xFFFFFFFFu, 0xFF000000u);
    }
    renderer->PopTransform();
    // Applied again after the pop, so the next object draws with the restored transform.
    renderer->ApplyTransforms();
    return true;
}

// The four collision corners are run through the same matrix as Draw, and the point is tested
// against their axis-aligned bounds, so a rotated fly is hit over its bounding box. Example: rect
// ±32, perspective 0.5, angle 0 and position (100,0) give x from 84 to 116.
bool CGGameFlyFightersLevelObject::CGFly::HitTest(float x, float y, const CGMatrix& s) const
{
    const CGMatrix f = s * GetMatrix();
    const CGRect& rc = m_rcCollis;
    const CGVector3 corners[4] = {{rc.left, rc.top, 0.0f}, {rc.right, rc.top, 0.0f}, {rc.right, rc.bottom, 0.0f},
                                  {rc.left, rc.bottom, 0.0f}};
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (int i = 0; i < 4; ++i) {
        CGVector3 p;
        corners[i].TransformCoordTo(p, f);
        // The first corner seeds the bounds, and later corners widen them.
        minX = i == 0 ? p.x : std::min(minX, p.x);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

// One routine reads and writes: the version word comes first, then a fixed field order that both
// directions must keep. The owned animations, trail and events follow, each behind a presence
// marker.
bool CGGameFlyFightersLevelObject::CGFly::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    Vector3As12ByteBlock(r, m_vInitPos);
    Vector3As12ByteBlock(r, m_vInitScale);
    r.Float(m_fInitAngleZ);
    Vector3As12ByteBlock(r, m_vPos);
    RectAs20ByteBlock(r, m_rcCollis);
    r.Bool8(m_blTrailPS_MoveEmitterPos);
    r.Bool8(m_blStateAttack);
    r.Float(m_fWaitingSpeed);
    r.Float(m_fAttackSpeed);
    Vector3As12ByteBlock(r, m_vWaitingSinFactors);
    r.Bool8(m_blActive);
    Vector3As12ByteBlock(r, m_vAttackTarget);
    r.Float(m_fWaitPhase);
    r.Float(m_fWaitingSpeedInit);
    r.Int32(m_nFadeState);
    r.Float(m_fAlphaSpeedIn);
    r.Float(m_fAlphaSpeedOut);
    r.Float(m_fAlpha);
    r.Bool8(m_blVisible);
    r.Float(m_fAttackCountdown);
    // A failure in the plain fields stops the routine before any owned object is touched.
    if (!r.Ok())
        return false;
    // Normal first, then attack. Both are read or written the same way, and read animations are
    // set to filtered drawing.
    for (CGSpriteAnimation** a : {&m_pAnimNorm, &m_pAnimAttack}) {
        if (!SerializePresentAnimation(r, *a))
            return r.Fail();
        if (r.IsReading() && *a)
            (*a)->SetDrawFiltered(true);
    }
    if (!SerializePresentParticleSystem(r, m_pTrailPS))
        return r.Fail();
    // A trail just read is reset, so it starts empty instead of replaying a stored state.
    if (r.IsReading() && m_pTrailPS)
        m_pTrailPS->Reset();
    // Only streams of version 2 or later hold the start-attack events. Older ones keep the
    // constructor's array.
    if (version >= 2 && !SerializePresentEvents(r, m_pOnStartAttackEvents))
        return r.Fail();
    // After a read the fly always has an array again, even when the stream had none.
    if (r.IsReading() && !m_pOnStartAttackEvents)
        m_pOnStartAttackEvents = new (std::nothrow) CGEventArray();
    return r.Ok();
}

// ---- the game

constinit const CEditParamDesc CGGameFlyFightersLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Game Fly Fighters"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamFileName<&G::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndMoveFilename, &G::LoadMoveSound>),
    EditParam<&G::m_rcFlyEmitter>(u"m_rcFlyEmitter", u"Emitter Rect"),
    EditParamCustom(u"m_pFlyTemplate", nEPT_Object, u"Fly template", &editparam_detail::GetObjectMember<&G::m_pFlyTemplate>,
                    nullptr),
    EditParam<&G::m_fNearZ>(u"m_fNearZ", u"Near Z"),
    EditParam<&G::m_fFarZ>(u"m_fFarZ", u"Far Z"),
    EditParamCustom(u"m_boxArea.vMin", nEPT_Vector3, u"BoxArea.vMin", &GetBoxCorner<&G::m_boxArea, false>,
                    &SetBoxCorner<&G::m_boxArea, false>),
    EditParamCustom(u"m_boxArea.vMax", nEPT_Vector3, u"BoxArea.vMax", &GetBoxCorner<&G::m_boxArea, true>,
                    &SetBoxCorner<&G::m_boxArea, true>),
    EditParamCustom(u"m_boxWaitArea.vMin", nEPT_Vector3, u"WaitArea.vMin", &GetBoxCorner<&G::m_boxWaitArea, false>,
                    &SetBoxCorner<&G::m_boxWaitArea, false>),
    EditParamCustom(u"m_boxWaitArea.vMax", nEPT_Vector3, u"WaitArea.vMax", &GetBoxCorner<&G::m_boxWaitArea, true>,
                    &SetBoxCorner<&G::m_boxWaitArea, true>),
    EditParamCustom(u"m_pOnFlyClickEvents", nEPT_Object, u"OnFlyClick Events",
                    &editparam_detail::GetObjectMember<&G::m_pOnFlyClickEvents>, nullptr),
    EditParamCustom(u"m_pOnFlyKickEvents", nEPT_Object, u"OnFlyKick Events",
                    &editparam_detail::GetObjectMember<&G::m_pOnFlyKickEvents>, nullptr),
    EditParam<&G::m_nInitFlyCount>(u"m_nInitFlyCount", u"Fly Count"),
    EditParamCustom(u"m_vAttackWaitingMinMax", nEPT_FloatRange, u"Attack Waiting",
                    &GetFloatRange<&G::m_vAttackWaitingMinMax>, &SetFloatRange<&G::m_vAttackWaitingMinMax>),
    EditParamCustom(u"m_vWaitingSpeedMinMax", nEPT_FloatRange, u"Waiting Speed",
                    &GetFloatRange<&G::m_vWaitingSpeedMinMax>, &SetFloatRange<&G::m_vWaitingSpeedMinMax>),
    EditParam<&G::m_fAttackSpeed>(u"m_fAttackSpeed", u"Attack Speed"),
    EditParamObject<&G::m_pAppearFlyPS>(u"m_pAppearFlyPS", u"Appear Fly PS", 1),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"Edit Mode"),
    EditParamButton<&G::PressInit>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::PressSkip>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Game Fly Fighters"),
};
// The game's table chains to the level object's, so the base members stay editable.
QX_DEFINE_EDIT_PARAMS(CGGameFlyFightersLevelObject, &CGLevelObject::s_EditParams);

// Defaults: a 600 by 600 game rect centred on the object, a fresh template and two empty event
// arrays. The resource walk set up here serves all three device-resource calls further down.
CGGameFlyFightersLevelObject::CGGameFlyFightersLevelObject() : m_strName(u"mg_fly_fighters_")
{
    m_nCLSID = LOTID_GameFlyFighters;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcGame.Set(-300.0f, -300.0f, 300.0f, 300.0f, 0.0f);
    m_rcFlyEmitter.Set(-32.0f, -32.0f, 32.0f, 32.0f, 50.0f);
    m_pFlyTemplate = new (std::nothrow) CGFly();
    m_pOnFlyClickEvents = new (std::nothrow) CGEventArray();
    m_pOnFlyKickEvents = new (std::nothrow) CGEventArray();
    // The walk reaches the template and every fly, then the live appear effects and the
    // appear-effect source.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        auto fly = [&visit](const CGFly* f) {
            if (!f)
                return;
            visit(f->m_pAnimNorm);
            visit(f->m_pAnimAttack);
            visit(f->m_pTrailPS);
        };
        fly(m_pFlyTemplate);
        for (int i = 0; i < m_arrFlies.GetCount(); ++i)
            fly(m_arrFlies.GetAt(i));
        visit(&m_arrAppearPS);
        visit(m_pAppearFlyPS);
    });
}

// The destructor calls this class's Clear, which leaves the base's links alone, so the base Clear
// is called as well.
CGGameFlyFightersLevelObject::~CGGameFlyFightersLevelObject()
{
    Clear();
    // The base's links go too; Clear keeps them, as the class's own clear does.
    CGLevelObject::Clear();
}

// The flags go back to their defaults, the move sound is stopped before its reference is dropped,
// and the devices, events, template and flies are released. After this, ResetGame has no template
// to work with.
void CGGameFlyFightersLevelObject::Clear()
{
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_arrAppearPS.Clear();
    ReleaseAndNull(m_pAppearFlyPS);
    if (m_pSndMove)
        m_pSndMove->Stop();
    AssignRef<CGBassSound>(m_pSndMove, nullptr);
    AssignRef<CGSndManager>(m_pSndManager, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    ReleaseAndNull(m_pOnFlyClickEvents);
    ReleaseAndNull(m_pOnFlyKickEvents);
    ReleaseAndNull(m_pFlyTemplate);
    ReleaseFlies();
}

// The game's own offset is added to the base's world position.
CGVector3 CGGameFlyFightersLevelObject::GetWorldPos() const { return CGLevelObject::GetWorldPos() + m_vPos; }

// The template gets the renderer too, so that flies cloned later share it.
void CGGameFlyFightersLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    AssignRef(m_pRenderer, renderer);
    AssignRef(m_pSndManager, soundManager);
    if (m_pFlyTemplate)
        m_pFlyTemplate->SetRenderer(renderer);
}

// The old sound is always stopped and dropped first. With no manager or an empty name, no sound is
// left. The filename's edit setter calls this, and so does a read.
void CGGameFlyFightersLevelObject::LoadMoveSound()
{
    if (m_pSndMove)
        m_pSndMove->Stop();
    AssignRef<CGBassSound>(m_pSndMove, nullptr);
    if (!m_pSndManager || !m_strSndMoveFilename.HasText())
        return;
    m_pSndMove = m_pSndManager->CreateSound(m_strSndMoveFilename.c_str(), SndPlay_Static, SndType_FX);
}

// Only the solved bits this object offers are cleared, and exactly those that were set are
// reported as cleared. Example: if solved bit A was on and offered, cleared is A.
void CGGameFlyFightersLevelObject::ResetGame()
{
    const uint32_t cleared = m_nFlags & m_nAvailableFlags & kSolvedStateBits;
    m_nFlags &= ~(m_nAvailableFlags & kSolvedStateBits);
    m_blGameOver = false;
    OnFlagsChanged(0, cleared);
    // Edit mode restarts only the template and never spawns a swarm.
    if (m_blEditMode) {
        if (CGFly* t = m_pFlyTemplate) {
            t->m_blVisible = true;
            t->m_blActive = true;
            t->m_blStateAttack = false;
            // The sine factors each fall in [0, 10). The speed and the countdown come from their
            // ranges' At with fresh unit values.
            const float r1 = FlyRandomUnit(), r2 = FlyRandomUnit(), r3 = FlyRandomUnit(), r4 = FlyRandomUnit();
            t->m_fWaitPhase = r1 * kFlyPi;
            t->m_vWaitingSinFactors = {10.0f * r4, 10.0f * r3, 10.0f * r2};
            t->m_fAttackSpeed = m_fAttackSpeed;
            t->m_fWaitingSpeed = t->m_fWaitingSpeedInit = m_vWaitingSpeedMinMax.At(FlyRandomUnit());
            t->m_fAttackCountdown = m_vAttackWaitingMinMax.At(FlyRandomUnit());
            t->StartFadeIn();
        }
        return;
    }
    SpawnSwarm();
}

// The pending flag is cleared first, so Update does not spawn twice. The count is capped at 256,
// and a count of zero or less spawns no flies. If a clone fails, the loop stops and keeps the
// flies made so far.
void CGGameFlyFightersLevelObject::SpawnSwarm()
{
    m_blSpawnPending = false;
    m_arrAppearPS.Clear();
    ReleaseFlies();
    if (!m_pFlyTemplate)
        return;
    const int32_t count = std::min(m_nInitFlyCount, kMaxSwarmFlies);
    for (int32_t i = 0; i < count; ++i) {
        CGFly* f = m_pFlyTemplate->CloneFly();
        if (!f)
            return;
        f->m_blStateAttack = false;
        f->m_blActive = true;
        f->m_blVisible = true;
        f->StartFadeIn();
        const float r1 = FlyRandomUnit(), r2 = FlyRandomUnit(), r3 = FlyRandomUnit(), r4 = FlyRandomUnit();
        // Each fly gets its own factors and phase, so the swarm does not move in step.
        f->m_vWaitingSinFactors = {10.0f * r3, 10.0f * r2, 10.0f * r1};
        f->m_fWaitPhase = r4 * kFlyPi;
        f->m_fAttackSpeed = m_fAttackSpeed;
        f->m_fWaitingSpeed = f->m_fWaitingSpeedInit = m_vWaitingSpeedMinMax.At(FlyRandomUnit());
        f->m_fAttackCountdown = m_vAttackWaitingMinMax.At(FlyRandomUnit());
        // Weaving once places the fly at its start point before the appear effect is placed there.
        f->Weave(m_boxWaitArea);
        if (m_pAppearFlyPS)
            if (CParticleSystem* copy = m_pAppearFlyPS->Clone()) {
                // The effect starts at the fly's start point in game space. The clone's own
                // reference is released once it has been added.
                m_arrAppearPS.Add(copy, f->m_vPos, nullptr, false);
                copy->Release();
            }
        // The list takes ownership, and ReleaseFlies later frees the flies.
        m_arrFlies.Adopt(f);
    }
}

// Solves once per game. Any active fly keeps it open, and an empty swarm solves at the first
// click. Only the solved bits set by this call are reported.
void CGGameFlyFightersLevelObject::CheckSolved()
{
    if (m_blGameOver)
        return;
    for (int i = 0; i < m_arrFlies.GetCount(); ++i)
        if (m_arrFlies.GetAt(i)->m_blActive)
            return;
    const uint32_t before = m_nFlags;
    m_nFlags |= m_nAvailableFlags & kSolvedStateBits;
    m_blGameOver = true;
    OnFlagsChanged(m_nFlags & ~before & kSolvedStateBits, 0);
}

// Skipping removes every fly and sets the offered solved bits. A game already over, won or lost,
// is left as it is.
void CGGameFlyFightersLevelObject::SkipGame()
{
    if (m_blGameOver)
        return;
    ReleaseFlies();
    const uint32_t before = m_nFlags;
    m_nFlags |= m_nAvailableFlags & kSolvedStateBits;
    OnFlagsChanged(m_nFlags & ~before & kSolvedStateBits, 0);
    m_blGameOver = true;
}

// When the level has a renderer, the frame's pointer position replaces the given coordinates. The
// CRefPtr holders drop the level and renderer references at return.
CGVector2 CGGameFlyFightersLevelObject::PointerAt(float x, float y) const
{
    // The frame's pointer is the host's: a level without a renderer has none.
    auto* frame = dynamic_cast<CGLevelFrame*>(GetLevelFrame());
    auto level = CRefPtr<CGLevel>::Adopt(frame ? frame->GetLevel() : nullptr);
    auto renderer = CRefPtr<CQXRenderer>::Adopt(level ? level->GetRenderer() : nullptr);
    if (!renderer)
        return {x, y};
    CGVector2 p;
    frame->GetMousePos(&p.x, &p.y);
    return p;
}

// The pointer is made local to the game by subtracting its offset. Every answer is true, so the
// click is always consumed, even after the game ends.
bool CGGameFlyFightersLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    const CGVector2 at = PointerAt(x, y);
    const float lx = at.x - m_vPos.x;
    const float ly = at.y - m_vPos.y;
    if (m_blGameOver)
        return true;
    if (m_blEditMode) {
        // In edit mode a hit on the template sends the click events, so they can be tried without
        // a swarm.
        if (m_pFlyTemplate && m_pFlyTemplate->HitTest(lx, ly, m_pFlyTemplate->GetPerspective(m_fNearZ)))
            SendFlyEvents(this, m_pOnFlyClickEvents);
        return true;
    }
    bool swatted = false;
    const int n = m_arrFlies.GetCount();
    for (int i = 0; i < n; ++i) {
        CGFly* f = m_arrFlies.GetAt(i);
        // Invisible or inactive flies are skipped, so a fading fly cannot be swatted twice.
        // Overlapping active flies under the point are all swatted by one click.
        if (!f || !f->m_blVisible || !f->m_blActive || !f->HitTest(lx, ly, f->GetPerspective(m_fNearZ)))
            continue;
        // A diving fly keeps diving while it fades.
        f->m_blActive = false;
        f->StartFadeOut();
        swatted = true;
    }
    // Solving is checked before the click events fire, and the events fire once per click however
    // many flies were hit.
    CheckSolved();
    if (swatted)
        SendFlyEvents(this, m_pOnFlyClickEvents);
    return true;
}

// A nonzero base result or a hidden object skips the game step. The appear effects update even in
// edit mode.
int CGGameFlyFightersLevelObject::Update(int32_t stamp, float dt)
{
    const int base = CGLevelObject::Update(stamp, dt);
    if (base != 0 || (m_nFlags & kFlagVisible) == 0)
        return base;
    m_arrAppearPS.Update(dt);
    if (m_blEditMode) {
        CGFly* t = m_pFlyTemplate;
        // The template never sees a game over. When its dive ends it starts over at once with a
        // new phase, speed and countdown, but it keeps its sine factors.
        if (t && t->Update(dt, m_boxWaitArea, m_boxArea, false, this)) {
            t->m_blVisible = true;
            t->m_blActive = true;
            t->m_blStateAttack = false;
            t->m_fWaitPhase = FlyRandomUnit() * kFlyPi;
            t->m_fAttackSpeed = m_fAttackSpeed;
            t->m_fWaitingSpeed = t->m_fWaitingSpeedInit = m_vWaitingSpeedMinMax.At(FlyRandomUnit());
            t->m_fAttackCountdown = m_vAttackWaitingMinMax.At(FlyRandomUnit());
            t->StartFadeIn();
        }
        return 0;
    }
    // A spawn deferred by a read happens here, once devices and resources exist.
    if (m_blSpawnPending && !m_blGameOver)
        SpawnSwarm();
    const int n = m_arrFlies.GetCount();
    for (int i = 0; i < n; ++i) {
        CGFly* f = m_arrFlies.GetAt(i);
        // Flies still fading out are updated until they turn invisible.
        if (!f || !f->m_blVisible)
            continue;
        // Once the game is over, every following update passes that flag, so diving flies end
        // their dive and the kick events fire only once.
        if (f->Update(dt, m_boxWaitArea, m_boxArea, m_blGameOver, this) && m_pOnFlyKickEvents && !m_blGameOver) {
            // Lost: the solved bits stay clear and the level's rules take over.
            m_blGameOver = true;
            SendFlyEvents(this, m_pOnFlyKickEvents);
        }
    }
    return 0;
}

// Everything is drawn in the game's space, moved by its offset. The appear effects are drawn
// first, so the flies show on top.
bool CGGameFlyFightersLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMatrix m;
    m.SetIdentity();
    m.m[3][0] = m_vPos.x;
    m.m[3][1] = m_vPos.y;
    m.m[3][2] = m_vPos.z;
    renderer->PushTransform();
    renderer->MultWorldTransform(m);
    renderer->ApplyTransforms();
    const float alpha = GetWorldAlpha();
    m_arrAppearPS.Draw(renderer, alpha);
    if (m_blEditMode) {
        if (m_pFlyTemplate)
            m_pFlyTemplate->Draw(renderer, m_pFlyTemplate->GetPerspective(m_fNearZ), alpha);
    } else {
        for (int i = 0; i < m_arrFlies.GetCount(); ++i) {
            CGFly* f = m_arrFlies.GetAt(i);
            if (f && f->m_blVisible)
                f->Draw(renderer, f->GetPerspective(m_fNearZ), alpha);
        }
    }
    renderer->PopTransform();
    renderer->ApplyTransforms();
    return true;
}

// StepMiniGameEvent decides both the action and whether the event also goes to the base.
void CGGameFlyFightersLevelObject::OnEvent(CGEvent* event)
{
    const CGMiniGameEventStep step = StepMiniGameEvent(event, kSkipResetCaselessRules);
    if (step.nAction == kMiniGameSkip)
        SkipGame();
    else if (step.nAction == kMiniGameReset)
        ResetGame();
    if (step.blToBase)
        CGLevelObject::OnEvent(event);
}

// The hit area is the game rect at the game's offset and depth.
bool CGGameFlyFightersLevelObject::HitTest(float x, float y, float* outZ)
{
    return MiniGameHitTest({m_vPos.x, m_vPos.y, 0.0f}, {m_rcGame.left, m_rcGame.top, m_rcGame.right, m_rcGame.bottom,
                                                          m_vPos.z},
                           x, y, outZ);
}

// World space adds the base's position; local space uses the offset alone.
bool CGGameFlyFightersLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    rect = MiniGameRectAt(m_rcGame, worldSpace ? GetWorldPos() : m_vPos);
    return true;
}

// The three resource calls all go to the holder and reach the objects through the constructor's
// walk.
void CGGameFlyFightersLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    m_Resources.OnCreateResources(renderer, type);
}

void CGGameFlyFightersLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    m_Resources.OnReleaseResources(renderer, type);
}

void CGGameFlyFightersLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    m_Resources.CreateDeviceResources(renderer, soundManager);
}

// The head checks the version and leaves devices for the end. The fields after it follow one fixed
// order that reading and writing share.
bool CGGameFlyFightersLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializePuzzleHead(r, *this, m_strName, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    r.String(m_strSndMoveFilename);
    SerializePuzzleFrame(r, m_vPos, m_rcGame);
    r.Bool8(m_blGameOver);
    r.Float(m_fNearZ);
    r.Float(m_fFarZ);
    SerializeBox(r, m_boxArea);
    SerializeBox(r, m_boxWaitArea);
    RectAs20ByteBlock(r, m_rcFlyEmitter);
    r.Int32(m_nInitFlyCount);
    r.Float(m_fAttackSpeed);
    r.Float(m_vAttackWaitingMinMax.fMin);
    r.Float(m_vAttackWaitingMinMax.fMax);
    r.Float(m_vWaitingSpeedMinMax.fMin);
    r.Float(m_vWaitingSpeedMinMax.fMax);
    if (!r.Ok())
        return false;
    // The presence word is written from the template. When reading, the stored value replaces it.
    int32_t present = m_pFlyTemplate ? 1 : 0;
    if (!r.Int32(present))
        return false;
    // Reading a zero keeps whatever template the object already has.
    if (present != 0) {
        if (r.IsReading()) {
            // Read into a cleared template.
            ReleaseAndNull(m_pFlyTemplate);
            m_pFlyTemplate = new (std::nothrow) CGFly();
            if (!m_pFlyTemplate)
                return r.Fail();
            // The template gets the record's renderer before its own read, so its trail can be
            // created on it.
            m_pFlyTemplate->SetRenderer(r.Renderer());
        }
        if (!m_pFlyTemplate->Serialize(r))
            return r.Fail();
    }
    if (!SerializePresentEvents(r, m_pOnFlyClickEvents) || !SerializePresentEvents(r, m_pOnFlyKickEvents))
        return r.Fail();
    // Streams older than version 2 hold no appear effect.
    if (version >= 2) {
        if (!SerializePresentParticleSystem(r, m_pAppearFlyPS))
            return r.Fail();
        if (r.IsReading() && m_pAppearFlyPS)
            m_pAppearFlyPS->Reset();
    }
    // After a read, the devices and the move sound come back and stored flies are dropped. A game
    // stored as over comes back with no flies; otherwise the next Update spawns a new swarm.
    if (r.IsReading()) {
        SetDevices(r.Renderer(), r.SoundManager());
        LoadMoveSound();
        ReleaseFlies();
        m_blSpawnPending = !m_blGameOver;
    }
    return r.Ok();
}

} // namespace QX20
