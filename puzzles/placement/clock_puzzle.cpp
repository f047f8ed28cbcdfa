/*
 * Runs the clock mini game. The edit table and Serialize set the true time, the tolerance and the
 * hand geometry. Mouse handlers turn pointer angles into a current hour or minute. CheckSolved
 * compares that with the true time after every change, whether it comes from dragging, editing or
 * SkipGame. m_nDragState links the handlers: a press picks the hand that later moves will drag, a
 * release or leave returns to idle, and once CheckSolved sets kDragSolved every mouse handler
 * ignores input.
 */
#include "puzzles/placement/clock_puzzle.h"

#include <algorithm>
#include <cmath>

#include "core/record.h"
#include "core/record_fields.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "puzzles/kit/pointer_tools.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using C = CGGameClockLevelObject;

// The tolerance stays within an hour's minutes.
bool SetMinEpsilon(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* c = static_cast<C*>(self);
    // Negative input becomes 0 and larger values wrap, so 75 gives 15 and -5 gives 0. The check
    // runs at once, so a new tolerance can solve or unsolve the clock.
    c->m_nTrueMinEpsilon = std::max(in.m_nValue, 0) % 60;
    c->CheckSolved();
    return true;
}

} // namespace

// Each time setter stores the value and then runs CheckSolved again, so the solved bits follow
// every edit to the true or current time.
constinit const CEditParamDesc CGGameClockLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameClock Level Object"),
    EditParam<&C::m_vPos>(u"m_vPos", u"Position"),
    EditParamObject<&C::m_pGeomArrowHour>(u"m_pGeomArrowHour", u"Hour arrow", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&C::m_pGeomArrowMin>(u"m_pGeomArrowMin", u"Min arrow", CGExpSimpleGeometryR::kClassID),
    EditParam<&C::m_nTrueHour>(u"m_nTrueHour", u"True Hour").WithSet(&SetMemberThen<&C::m_nTrueHour, &C::CheckSolved>),
    EditParam<&C::m_nTrueMin>(u"m_nTrueMin", u"True Min").WithSet(&SetMemberThen<&C::m_nTrueMin, &C::CheckSolved>),
    EditParam<&C::m_nTrueMinEpsilon>(u"m_nTrueMinEpsilon", u"True Min Epsilon").WithSet(&SetMinEpsilon),
    EditParam<&C::m_nCurHour>(u"m_nCurHour", u"Current Hour").WithSet(&SetMemberThen<&C::m_nCurHour, &C::CheckSolved>),
    EditParam<&C::m_nCurMin>(u"m_nCurMin", u"Current Min").WithSet(&SetMemberThen<&C::m_nCurMin, &C::CheckSolved>),
    EditParam<&C::m_rcGame>(u"m_rcActiveRect", u"Active Rect"),
    QX_EDIT_GROUP_END(u"GameClock Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameClockLevelObject, &CGLevelObject::s_EditParams);

CGGameClockLevelObject::CGGameClockLevelObject() : CGMiniGameObject(u"game_clock_", {100.0f, 100.0f, 100.0f})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameClock;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddGeometry(&m_pGeomArrowHour);
    m_Resources.AddGeometry(&m_pGeomArrowMin);
}

CGGameClockLevelObject::~CGGameClockLevelObject() { Clear(); }

void CGGameClockLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent. A
    // cleared clock has no solved bits available.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kFlags;
    m_strName.Free();
    m_vPos = {};
    m_nTrueHour = 1;
    m_nTrueMin = 5;
    m_nTrueMinEpsilon = 2;
    m_nCurHour = 0;
    m_nCurMin = 0;
    AssignRef(m_pGeomArrowHour, nullptr);
    AssignRef(m_pGeomArrowMin, nullptr);
}

bool CGGameClockLevelObject::HitTest(float x, float y, float* outZ)
{
    // Only the depth of m_vPos is reported, and the hand geometries play no part in where the
    // clock is hit.
    if (outZ)
        *outZ = m_vPos.z;
    return MiniGameHitTest(m_vPos, m_rcGame, x, y, nullptr);
}

CGMatrix CGGameClockLevelObject::HandMatrix(float angle) const
{
    CGMatrix turn;
    turn.SetRotationZ(angle);
    CGMatrix move;
    move.SetTranslationVec(m_vPos);
    // The rotation comes before the translation, so a hand turns about its own model origin before
    // it is carried to the centre. That origin must therefore be the pivot.
    return turn * move;
}

float CGGameClockLevelObject::PointerAngle(float x, float y) const
{
    // Because y grows downwards, atan2 grows clockwise from 3 o'clock. Its negative results, the
    // upper half of the face, are shifted into (pi, 2 pi).
    float e = std::atan2(y - m_vPos.y, x - m_vPos.x);
    if (e < 0.0f)
        e += kFullTurn;
    return e;
}

void CGGameClockLevelObject::CheckSolved()
{
    // Widened: a record may hold any minute and tolerance.
    const int64_t low = int64_t{m_nTrueMin} - m_nTrueMinEpsilon, high = int64_t{m_nTrueMin} + m_nTrueMinEpsilon;
    // Example: a true time of 1:05 with a tolerance of 2 accepts 1:03 through 1:07, while 1:08 or
    // 2:05 fail. The snap makes the hands show exactly 1:05, and kDragSolved then blocks the mouse
    // handlers.
    if (m_nCurHour == m_nTrueHour && low <= m_nCurMin && m_nCurMin <= high) {
        m_nCurHour = m_nTrueHour;
        m_nCurMin = m_nTrueMin;
        m_nDragState = kDragSolved;
        SignalSolved();
        return;
    }
    ClearSolved();
}

bool CGGameClockLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_nDragState == kDragSolved)
        return false;
    // The hour hand is tested first, so where both hands cover the point the hour hand is taken. A
    // press on neither hand still returns true and leaves the state idle.
    if (m_pGeomArrowHour && m_pGeomArrowHour->HitTestTransformed(x, y, nullptr, HandMatrix(HourAngle())))
        m_nDragState = kDragHour;
    else if (m_pGeomArrowMin && m_pGeomArrowMin->HitTestTransformed(x, y, nullptr, HandMatrix(MinuteAngle())))
        m_nDragState = kDragMinute;
    else
        m_nDragState = kDragIdle;
    return true;
}

bool CGGameClockLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    // Bit 1 of flags is read as the left button. A move without it, with no hand taken, or after
    // solving changes nothing.
    if (m_nDragState == kDragIdle || m_nDragState == kDragSolved || (flags & 1u) == 0)
        return false;
    const float e = PointerAngle(x, y);
    // A NaN angle would make the integer casts below undefined, so such a move is dropped.
    if (!std::isfinite(e))
        return false;
    if (m_nDragState == kDragHour) {
        // Cut toward zero: the hour hand moves on only once the pointer has
        // passed the mark, or lies on it within kHourMarkSlack.
        m_nCurHour = 3 + static_cast<int32_t>((e + kHourMarkSlack) / kHourAngle);
        // The offset 3 exists because angle 0 points at 3 o'clock. Example: a pointer straight
        // down gives e = 1.5708, and (1.5708 + 0.0262) / 0.5236 = 3.05 is cut to 3, so the hour is
        // 6. Near a full turn the sum reaches 15 and wraps to 3, which keeps hours in 1..12.
        if (m_nCurHour > 12)
            m_nCurHour -= 12;
    } else {
        // The minute nearest the pointer: a pointer let go on a mark lies a
        // pixel or so either side of it, and takes that minute, never the
        // one before.
        m_nCurMin = 15 + static_cast<int32_t>(e / kMinuteAngle + 0.5f);
        // The offset of 15 minutes also stands for 3 o'clock. Example: e = 1.5708 gives 15.0 +
        // 0.5, cut to 15, so the minute is 30. The largest e gives at most 75, so one subtraction
        // keeps minutes in 0..59.
        if (m_nCurMin >= 60)
            m_nCurMin -= 60;
    }
    CheckSolved();
    return false;
}

bool CGGameClockLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    if (m_nDragState == kDragSolved)
        return false;
    m_nDragState = kDragIdle;
    return true;
}

// Leaving the clock ends a drag just as a release does, so a hand is not still taken when the
// pointer comes back.
bool CGGameClockLevelObject::OnMouseLeave(float x, float y, uint32_t flags) { return OnMouseLBtnUp(x, y, flags); }

void CGGameClockLevelObject::SkipGame()
{
    // With a tolerance of 0 or more, the check then finds the true time and solves.
    m_nCurHour = m_nTrueHour;
    m_nCurMin = m_nTrueMin;
    CheckSolved();
}

int CGGameClockLevelObject::Update(int32_t stamp, float dt)
{
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    for (CGExpSimpleGeometryR* hand : {m_pGeomArrowHour, m_pGeomArrowMin})
        if (hand)
            hand->SetAlpha(m_fCurAlpha);
    return 0;
}

bool CGGameClockLevelObject::DrawHand(CQXRenderer* renderer, CGExpSimpleGeometryR* hand, float angle, float alpha)
{
    // The pulse scales the hand's own x and y for this draw only.
    CGMatrix pulsed = hand->GetMatrix();
    pulsed.m[0][0] *= m_fCurScale;
    pulsed.m[1][1] *= m_fCurScale;
    CGScopedGeometryTransform scaled(hand, pulsed);
    CGMatrix turn;
    turn.SetRotationZ(angle);
    // The push and pop bracket the turn, so the next hand starts from the scope's translation and
    // not from this hand's rotation.
    renderer->PushTransform();
    renderer->MultWorldTransform(turn);
    hand->SetAlpha(alpha);
    const bool drawn = hand->Draw(renderer);
    renderer->PopTransform();
    return drawn;
}

bool CGGameClockLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return true;
    // The scope moves to m_vPos (shaken while the object vibrates); each hand turns under it.
    CGMiniGameDrawScope scope(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    bool drawn = true;
    if (m_pGeomArrowHour)
        drawn = DrawHand(renderer, m_pGeomArrowHour, HourAngle(), alpha);
    if (m_pGeomArrowMin)
        drawn = DrawHand(renderer, m_pGeomArrowMin, MinuteAngle(), alpha);
    return drawn;
}

bool CGGameClockLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.Int32(m_nTrueHour);
    r.Int32(m_nTrueMin);
    r.Int32(m_nCurHour);
    r.Int32(m_nCurMin);
    // A version 1 record holds no tolerance, so reading one leaves m_nTrueMinEpsilon as it was.
    if (version >= 2)
        r.Int32(m_nTrueMinEpsilon);
    SerializeGeometrySlot(r, m_pGeomArrowHour);
    SerializeGeometrySlot(r, m_pGeomArrowMin);
    RectAs20ByteBlock(r, m_rcGame);
    if (r.IsReading())
        m_nDragState = kDragIdle;
    return r.Ok();
}

} // namespace QX20
