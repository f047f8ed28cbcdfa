/*
 * Runs the two-ring ball puzzle as a mini-game object. Command words from buttons map to actions,
 * and OnGameAction turns them into Turn calls. Turn changes both ring lists at once through
 * ApplyTurn, then leaves an angle that Update winds down and Draw uses to show the rotation. Ring
 * 1 is drawn at its own centre, and Shuffle works out ring 2's centre so that ring 2's two shared
 * balls sit on ring 1's shared positions. A home count of first-colour balls on ring 1 is kept
 * step by step and decides when the puzzle signals solved.
 */
#include "puzzles/tiles/game_eight.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/pulse_matrix.h"
#include "puzzles/kit/cycle_cells.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using G = CGGameEightLevelObject;

// A turn's action: its number past the puzzle's own actions.
constexpr int32_t TurnAction(int32_t turn) { return static_cast<int32_t>(kMiniGameOwnAction) + turn; }
// Turn numbers 1 to 4 become actions just past kMiniGameOwnAction; OnGameAction subtracts the same
// base to get the turn back.
constexpr int32_t kActionCircle1Left = TurnAction(G::kCircle1Left);
constexpr int32_t kActionCircle1Right = TurnAction(G::kCircle1Right);
constexpr int32_t kActionCircle2Left = TurnAction(G::kCircle2Left);
constexpr int32_t kActionCircle2Right = TurnAction(G::kCircle2Right);

// Each command word a button may send, with the action it raises; skip_btn goes to the base's skip
// action instead of a turn.
constexpr CGMiniGameWord kEightWords[] = {
    {u"skip_btn", kMiniGameSkip, false},
    {u"circle1_left", kActionCircle1Left, false},
    {u"circle1_right", kActionCircle1Right, false},
    {u"circle2_left", kActionCircle2Left, false},
    {u"circle2_right", kActionCircle2Right, false},
};
constexpr CGMiniGameEventRules kEightRules = MiniGameRules(kEightWords);

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The cell list 0..n-1 in order, so CycleCells works on every position of a ring.
std::vector<int32_t> RingCells(size_t n)
{
    std::vector<int32_t> cells(n);
    std::iota(cells.begin(), cells.end(), 0);
    return cells;
}

} // namespace

constinit const CEditParamDesc CGGameEightLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Game Eight Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&G::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    EditParamFileName<&G::m_strTexFilename>(u"m_strTexFilename", u"Texture Filename", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strTexFilename, &G::ReloadTextures>),
    EditParam<&G::m_rcBall>(u"m_rcBall", u"Ball Rect"),
    EditParam<&G::m_vCircle1Pos>(u"m_vCircle1Pos", u"Circle1 Position"),
    EditParam<&G::m_nBallsCount>(u"m_nBallsCount", u"Balls Count").WithSet(&SetMemberThen<&G::m_nBallsCount, &G::Shuffle>),
    EditParam<&G::m_fCircleRad>(u"m_fCircleRad", u"Radius"),
    EditParam<&G::m_nIntersectID1>(u"m_nIntersectID1", u"Intersect Index 1")
        .WithSet(&SetMemberThen<&G::m_nIntersectID1, &G::Shuffle>),
    EditParam<&G::m_nIntersectID2>(u"m_nIntersectID2", u"Intersect Index 2")
        .WithSet(&SetMemberThen<&G::m_nIntersectID2, &G::Shuffle>),
    EditParamButton<&G::Shuffle>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Game Eight Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameEightLevelObject, &CGLevelObject::s_EditParams);

CGGameEightLevelObject::CGGameEightLevelObject() : CGMiniGameObject(u"game8_", {}, kEightRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameEight;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_tex});
}

CGGameEightLevelObject::~CGGameEightLevelObject() { m_Resources.Release(); }

void CGGameEightLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent, which
    // would otherwise keep a cycle alive.
    CGLevelObject::Clear();
    m_tex.Release();
    // The renderer pointer is counted, so it is let go through AssignRef rather than simply
    // overwritten.
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
}

void CGGameEightLevelObject::OnGameAction(int32_t action)
{
    // Actions above the base's own number are turns: kMiniGameOwnAction + 3 becomes Turn(3), a
    // left turn of ring 2. Numbers past 4 reach Turn too and are refused there.
    if (action > kMiniGameOwnAction)
        Turn(action - kMiniGameOwnAction);
    else
        CGMiniGameObject::OnGameAction(action);
}

bool CGGameEightLevelObject::IsPlayable() const
{
    const int32_t n = m_nBallsCount;
    // n must lie in 3..kMaxBallsCount, and the shared indices must be two different values in
    // 0..n-1. The defaults, n = 10 with indices 1 and 5, are playable; indices 5 and 5 are not.
    return n >= 3 && n <= kMaxBallsCount && m_nIntersectID1 >= 0 && m_nIntersectID1 < n && m_nIntersectID2 >= 0 &&
           m_nIntersectID2 < n && m_nIntersectID1 != m_nIntersectID2;
}

float CGGameEightLevelObject::Step() const
{
    // Zero balls gives a zero step instead of a division by zero; n = 10 gives about 0.628 rad, or
    // 36 degrees.
    return m_nBallsCount > 0 ? kTwoPi / static_cast<float>(m_nBallsCount) : 0.0f;
}

int32_t CGGameEightLevelObject::CountHomeBalls() const
{
    // Only ring 1's list is read, so each shared position is counted once.
    return static_cast<int32_t>(std::count(m_arrCircle1.begin(), m_arrCircle1.end(), 0));
}

void CGGameEightLevelObject::SetRings(const std::vector<int32_t>& ring1, const std::vector<int32_t>& ring2,
                                      int32_t home)
{
    // Nothing is checked here. For later turns to keep a true count, the caller must give equal
    // shared positions in both lists and a home value equal to ring 1's zeros.
    m_arrCircle1 = ring1;
    m_arrCircle2 = ring2;
    m_nHomeBallCount = home;
}

void CGGameEightLevelObject::ApplyTurn(int32_t turn)
{
    const auto n = static_cast<size_t>(m_nBallsCount);
    // Lists out of step with the ball count are left as they are, so no index below runs past
    // their end.
    if (!IsPlayable() || m_arrCircle1.size() != n || m_arrCircle2.size() != n)
        return;
    const std::vector<int32_t> cells = RingCells(n);
    const auto a = static_cast<size_t>(m_nIntersectID1), b = static_cast<size_t>(m_nIntersectID2);
    switch (turn) {
    case kCircle1Left:
    case kCircle1Right:
        // Ring 1 left and ring 2 right both cycle Forward, since ring 2 numbers its positions the
        // other way round. A ring 1 turn keeps the number of zeros on ring 1, so the home count
        // stays as it is. The shared positions are then copied into ring 2 so both lists agree
        // there.
        CycleCells(m_arrCircle1, cells, turn == kCircle1Left ? ECycleWay::Forward : ECycleWay::Back);
        m_arrCircle2[a] = m_arrCircle1[a];
        m_arrCircle2[b] = m_arrCircle1[b];
        break;
    case kCircle2Left:
    case kCircle2Right:
        CycleCells(m_arrCircle2, cells, turn == kCircle2Right ? ECycleWay::Forward : ECycleWay::Back);
        // The shared positions are copied back into ring 1, and the home count follows each
        // change. A 1 replaced by a 0 adds one, and a 0 replaced by a 1 takes one away. A 0
        // replaced by a 0 adds one and takes one, leaving the count unchanged.
        for (size_t p : {a, b}) {
            const int32_t was = m_arrCircle1[p], now = m_arrCircle2[p];
            m_arrCircle1[p] = now;
            if (now == 0)
                ++m_nHomeBallCount;
            if (was == 0)
                --m_nHomeBallCount;
        }
        break;
    default: break;
    }
}

bool CGGameEightLevelObject::Turn(int32_t turn)
{
    // Numbers outside 1..4 and turns on an inert puzzle are refused before anything changes.
    if (turn < kCircle1Left || turn > kCircle2Right || !IsPlayable())
        return false;
    // While a turn is shown, only the same turn is accepted. It changes the lists at once and adds
    // another step to the angle still to show, so quick repeated clicks become one longer
    // rotation.
    if (m_nTurnState != kIdle && m_nTurnState != turn)
        return false;
    ApplyTurn(turn);
    m_nTurnState = turn;
    // This is the angle left to show, which Update winds down to zero; for n = 10 each turn adds
    // 0.628 rad.
    m_fTurnAngle += Step();
    // Ring 1 turns only move its balls along it: only a ring 2 turn can
    // bring the last first-colour ball home.
    if ((turn == kCircle2Left || turn == kCircle2Right) && m_nHomeBallCount == m_nBallsCount)
        SignalSolved();
    return true;
}

void CGGameEightLevelObject::Shuffle()
{
    if (!IsPlayable())
        return;
    const auto n = static_cast<size_t>(m_nBallsCount);
    // The lists start from the solved layout: ring 1 all first colour, and ring 2 second colour
    // except its two shared positions, which match ring 1's zeros.
    m_arrCircle1.assign(n, 0);
    m_arrCircle2.assign(n, 1);
    m_arrCircle2[static_cast<size_t>(m_nIntersectID1)] = 0;
    m_arrCircle2[static_cast<size_t>(m_nIntersectID2)] = 0;
    m_nHomeBallCount = m_nBallsCount;
    // Random() % 4 + kCircle1Left picks one of the four turns. Each is applied through ApplyTurn,
    // so no rotation is shown and no solved signal fires. The check recounts ring 1's zeros and
    // reports whether ring 1 still holds only them.
    ShuffleUntilMixed(
        4 * m_nBallsCount, [this] { ApplyTurn(kCircle1Left + Random() % 4); },
        [this] {
            m_nHomeBallCount = CountHomeBalls();
            return m_nHomeBallCount == m_nBallsCount;
        });
    // Ring 2's centre is ring 1's centre moved by the sum of both shared offsets. Both offsets
    // have length m_fCircleRad, so the new centre lies that same distance from each shared point.
    // With n = 10 and indices 1 and 5, the offsets are r(0.809, -0.588) and r(-1, 0), which puts
    // ring 2's centre at r(-0.191, -0.588) from ring 1's.
    const CGVector2 p1 = SharedOffset(m_nIntersectID1), p2 = SharedOffset(m_nIntersectID2);
    m_vCircle2Pos = {m_vCircle1Pos.x + p1.x + p2.x, m_vCircle1Pos.y + p1.y + p2.y, m_vCircle1Pos.z};
}

void CGGameEightLevelObject::SkipGame()
{
    // Whatever the shared positions, a skip puts ring 1 home and signals, so
    // a level never waits on a puzzle its data broke.
    if (m_nBallsCount < 0 || m_nBallsCount > kMaxBallsCount)
        return;
    const auto n = static_cast<size_t>(m_nBallsCount);
    m_arrCircle1.assign(n, 0);
    m_arrCircle2.assign(n, 1);
    // Shared indices out of range are passed over, so a skip never writes past ring 2's end.
    for (int32_t id : {m_nIntersectID1, m_nIntersectID2})
        if (id >= 0 && static_cast<size_t>(id) < n)
            m_arrCircle2[static_cast<size_t>(id)] = 0;
    m_nHomeBallCount = m_nBallsCount;
    SignalSolved();
}

CGVector2 CGGameEightLevelObject::SharedOffset(int32_t id) const
{
    // Ring 1's ball id sits at angle -id times the step, the same angle Draw and BallPos use. For
    // id 5 of 10 that angle is -pi, giving an offset of (-r, 0).
    const float a = -Step() * static_cast<float>(id);
    return {m_fCircleRad * std::cos(a), m_fCircleRad * std::sin(a)};
}

CGVector2 CGGameEightLevelObject::BallPos(int ring, int32_t i) const
{
    const float s = Step();
    if (ring == 1) {
        const float a = -static_cast<float>(i) * s;
        return {m_vCircle1Pos.x + m_fCircleRad * std::cos(a), m_vCircle1Pos.y + m_fCircleRad * std::sin(a)};
    }
    // Ring 2 numbers its balls the other way round, from ring 1's first
    // shared ball.
    const CGVector2 p1 = SharedOffset(m_nIntersectID1);
    // q is the vector from ring 2's centre to the first shared ball, and rotating it by (i - ID1)
    // steps in the positive sense walks along ring 2. Ball ID1 gets no rotation and lands on the
    // first shared point. With the centre set by Shuffle, ball ID2 is rotated (ID2 - ID1) steps
    // and lands on the second shared point.
    const float qx = m_vCircle1Pos.x + p1.x - m_vCircle2Pos.x, qy = m_vCircle1Pos.y + p1.y - m_vCircle2Pos.y;
    const float b = static_cast<float>(i - m_nIntersectID1) * s;
    return {m_vCircle2Pos.x + qx * std::cos(b) - qy * std::sin(b), m_vCircle2Pos.y + qx * std::sin(b) + qy * std::cos(b)};
}

int CGGameEightLevelObject::Update(int32_t stamp, float dt)
{
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    if (m_nTurnState != kIdle) {
        // A step of 2 pi / n is shown in half a second.
        if (m_fTurnAngle > 0.0f && m_nBallsCount > 0) {
            // The angle left falls at 2 · 2pi / n per second, so one step of 2pi / n takes half a
            // second; for n = 10 that rate is 1.257 rad/s. Once the angle reaches zero or below,
            // the next update clears it and returns to idle, which lets a different turn start.
            m_fTurnAngle -= dt * 2.0f * kTwoPi / static_cast<float>(m_nBallsCount);
        } else {
            m_fTurnAngle = 0.0f;
            m_nTurnState = kIdle;
        }
    }
    return 0;
}

CGRect CGGameEightLevelObject::LocalBounds() const
{
    // Half the ball rectangle's size is added to the radius so that balls on the outer edge of
    // either ring fit inside; z stays 0.
    const float hx = m_fCircleRad + (m_rcBall.right - m_rcBall.left) * 0.5f;
    const float hy = m_fCircleRad + (m_rcBall.bottom - m_rcBall.top) * 0.5f;
    return {std::min(m_vCircle1Pos.x, m_vCircle2Pos.x) - hx, std::min(m_vCircle1Pos.y, m_vCircle2Pos.y) - hy,
            std::max(m_vCircle1Pos.x, m_vCircle2Pos.x) + hx, std::max(m_vCircle1Pos.y, m_vCircle2Pos.y) + hy, 0.0f};
}

bool CGGameEightLevelObject::GetBoundingRect(CGRect& rect, bool)
{
    rect = LocalBounds();
    // The world offset is applied whatever the world-space flag asks for.
    rect.Offset(GetWorldPos());
    return true;
}

bool CGGameEightLevelObject::HitTest(float x, float y, float* outZ)
{
    CGRect rc;
    // Only the whole box around both rings is tested, not the balls themselves.
    GetBoundingRect(rc, true);
    if (!rc.ContainsPoint({x, y}))
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

bool CGGameEightLevelObject::Draw(CQXRenderer* renderer)
{
    CQXRTexture* tex = m_tex.Peek();
    if (!renderer)
        return false;
    CGMatrix local = BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ);
    ApplyVibration(this, local);
    renderer->PushTransform();
    renderer->MultWorldTransform(local);
    renderer->ApplyTransforms();
    const uint32_t color = WorldColor(0xFFFFFFFFu);
    const float halfU = m_tex.UVScaleU() * 0.5f;
    const auto n = static_cast<int32_t>(std::min(m_arrCircle1.size(), m_arrCircle2.size()));
    const bool ring2Turning = m_nTurnState == kCircle2Left || m_nTurnState == kCircle2Right;
    auto ball = [&](int32_t value, const CGVector2& at, float z) {
        CGRect rc = m_rcBall;
        rc.Offset({at.x, at.y, z});
        // Value 0 takes the left half of the texture's used width, and any other value takes the
        // right half.
        const float u0 = value == 0 ? 0.0f : halfU;
        renderer->DrawTexturedRect(tex->GetD3DTexture(), rc, color, {u0, 0.0f, u0 + halfU, m_tex.UVScaleV(), 0.0f});
    };
    // Nothing is drawn while the lists are empty or out of step with the ball count. The tex check
    // also keeps the lambda from touching a null texture.
    if (tex && n == m_nBallsCount && n > 0) {
        const float s = Step();
        for (int32_t i = 0; i < n; ++i) {
            const bool shared = i == m_nIntersectID1 || i == m_nIntersectID2;
            // Each shared ball is drawn once. While ring 2 turns it comes from ring 2; otherwise
            // it comes from ring 1, so it moves with whichever ring is turning.
            if (shared && ring2Turning)
                continue;
            float a = -static_cast<float>(i) * s;
            // The lists already hold the turned state. Each ball therefore starts displaced by the
            // angle left and settles on its rest angle as Update brings that angle to zero; a left
            // turn adds the angle and a right turn takes it away.
            if (m_nTurnState == kCircle1Left)
                a += m_fTurnAngle;
            else if (m_nTurnState == kCircle1Right)
                a -= m_fTurnAngle;
            ball(m_arrCircle1[static_cast<size_t>(i)],
                 {m_vCircle1Pos.x + m_fCircleRad * std::cos(a), m_vCircle1Pos.y + m_fCircleRad * std::sin(a)},
                 m_vCircle1Pos.z);
        }
        const CGVector2 p1 = SharedOffset(m_nIntersectID1);
        const float qx = m_vCircle1Pos.x + p1.x - m_vCircle2Pos.x, qy = m_vCircle1Pos.y + p1.y - m_vCircle2Pos.y;
        for (int32_t j = 0; j < n; ++j) {
            const bool shared = j == m_nIntersectID1 || j == m_nIntersectID2;
            if (shared && !ring2Turning)
                continue;
            // Ring 2 balls are placed as in BallPos, with the remaining angle added for a left
            // turn and taken away for a right one.
            float b = static_cast<float>(j - m_nIntersectID1) * s;
            if (m_nTurnState == kCircle2Left)
                b += m_fTurnAngle;
            else if (m_nTurnState == kCircle2Right)
                b -= m_fTurnAngle;
            ball(m_arrCircle2[static_cast<size_t>(j)],
                 {m_vCircle2Pos.x + qx * std::cos(b) - qy * std::sin(b), m_vCircle2Pos.y + qx * std::sin(b) + qy * std::cos(b)},
                 m_vCircle2Pos.z);
        }
    }
    renderer->PopTransform();
    renderer->ApplyTransforms();
    return true;
}

bool CGGameEightLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    // On reading, version receives the stored version. Fields are then read or written in one
    // fixed order, and later fields appear only in records new enough to hold them.
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    if (version >= 2) {
        Vector3As12ByteBlock(r, m_vScale);
        r.Float(m_fAngleZ);
    }
    r.String(m_strTexFilename);
    RectAs20ByteBlock(r, m_rcBall);
    Vector3As12ByteBlock(r, m_vCircle1Pos);
    r.Int32(m_nBallsCount);
    r.Float(m_fCircleRad);
    r.Int32(m_nIntersectID1);
    r.Int32(m_nIntersectID2);
    // Devices are set right after the layout fields; textures load only when the record asks to
    // load now.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
    }
    // The rings are written as one count of entries, each entry two int32 values, one per ring. On
    // writing, ring 2 is padded or cut to ring 1's size with second-colour values, so both blocks
    // hold n entries.
    if (version >= 4) {
        // One count for both rings; the stored count is what is kept.
        int32_t n = static_cast<int32_t>(m_arrCircle1.size());
        if (!r.Count(n, 2 * sizeof(int32_t)))
            return false;
        if (r.IsWriting())
            m_arrCircle2.resize(m_arrCircle1.size(), 1);
        else {
            // On reading, both lists are sized from the stored count, then filled from two blocks
            // of n × 4 bytes, ring 1 first.
            m_arrCircle1.assign(static_cast<size_t>(n), 0);
            m_arrCircle2.assign(static_cast<size_t>(n), 0);
        }
        const auto bytes = static_cast<uint32_t>(n) * sizeof(int32_t);
        if (n > 0 && (!r.Bytes(m_arrCircle1.data(), bytes) || !r.Bytes(m_arrCircle2.data(), bytes)))
            return false;
    }
    if (version >= 3) {
        // The fields from version 3 come after the version 4 ring blocks in the stream.
        r.Int32(m_nTurnState);
        r.Int32(m_nHomeBallCount);
        Vector3As12ByteBlock(r, m_vCircle2Pos);
        r.Float(m_fTurnAngle);
        // A turn number no command gives would block every turn for good.
        if (r.IsReading() && (m_nTurnState < kIdle || m_nTurnState > kCircle2Right || !std::isfinite(m_fTurnAngle))) {
            m_nTurnState = kIdle;
            m_fTurnAngle = 0.0f;
        }
        // A count no ring holds is counted again, so turns step it from a true value.
        if (r.IsReading() && (m_nHomeBallCount < 0 || static_cast<size_t>(m_nHomeBallCount) > m_arrCircle1.size()))
            m_nHomeBallCount = CountHomeBalls();
    }
    return r.Ok();
}

} // namespace QX20
