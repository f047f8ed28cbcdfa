/*
 * Runs a school of fish taken from the layer's children inside m_rcGame. InitFish puts every child
 * on a waiting list, draws a target count and launches some. Each Update moves swimming fish in a
 * straight line at a growing speed, returns those that left their bounds to waiting, and on every
 * refill period tops the school up toward a count that rises and falls with a sine wave. Commands
 * feed or scare the school, and the mouse speeds up or turns a fish. Launching rewrites the
 * children's positions and scales, so the editor placements are kept aside and swapped in around
 * sorting and writing.
 */
#include "objects/fish_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/math.h"
#include "core/record.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "objects/button_object.h"

namespace QX20 {

namespace {

// One full wave cycle: m_fWavePhase wraps by this amount, and a new target count is drawn on each
// wrap.
constexpr float kTwoPi = 6.2831855f;

// Counts and depths come from files: out of int's range they saturate.
int Whole(float v) { return SaturatedInt(v); }

} // namespace

CGFishLayerLevelObject::CGFishLayerLevelObject()
{
    m_nCLSID = LOTID_FishLayer;
    m_vPos = {};
    m_strID.Assign(u"fish_layer_");
    // The available flags are the same as the starting flags.
    m_nFlags = m_nAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
}

CGFishLayerLevelObject::~CGFishLayerLevelObject() { DropFish(); }

void CGFishLayerLevelObject::DropFish()
{
    // Both lists hold references; clearing them drops the layer's holds, not the children.
    m_arrSwimming.clear();
    m_arrWaiting.clear();
}

int32_t CGFishLayerLevelObject::DrawTargetCount() const
{
    // The range is taken in 64 bits: stored counts may lie far apart.
    const int64_t range = static_cast<int64_t>(m_nMaxFishCount) - m_nMinFishCount;
    // Uniform between the minimum and maximum count: min 3, max 7 and a draw of 0.5 give 0.5*4+3 =
    // 5.
    return Whole(RandomUnit() * static_cast<float>(range) + static_cast<float>(m_nMinFishCount));
}

void CGFishLayerLevelObject::KeepPlacements()
{
    // Records each child's editor placement once. Later calls add only children not yet listed, so
    // placements taken before any launch are never overwritten.
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* child = PeekChild(i);
        if (!child)
            continue;
        const bool kept = std::any_of(m_arrPlacements.begin(), m_arrPlacements.end(),
                                      [child](const Placement& p) { return p.fish.Get() == child; });
        if (!kept)
            m_arrPlacements.push_back(
                {CRefPtr<CGLevelObject>::Share(child), child->GetPosition(), child->GetRawPosition(), child->GetScale()});
    }
}

void CGFishLayerLevelObject::SwapPlacements()
{
    for (Placement& p : m_arrPlacements) {
        CGLevelObject* fish = p.fish.Get();
        // Placements of objects that are no longer children are kept but not touched.
        if (IndexOfChild(fish) < 0)
            continue;
        // The current state is saved first, so calling again swaps it back.
        const Placement now{p.fish, fish->GetPosition(), fish->GetRawPosition(), fish->GetScale()};
        // The stored position last: where a class keeps one apart from what
        // GetPosition answers, it is the one written.
        fish->SetPosition(p.position.x, p.position.y, p.position.z);
        fish->SetRawPosition(p.raw.x, p.raw.y, p.raw.z);
        fish->SetScale(p.scale.x, p.scale.y, p.scale.z);
        p = now;
    }
}

void CGFishLayerLevelObject::SortByZ(bool ascending)
{
    // Sorting sees the editor placements rather than the swimming positions; the swimming state is
    // then put back.
    SwapPlacements();
    CGContainerLevelObject::SortByZ(ascending);
    SwapPlacements();
}

void CGFishLayerLevelObject::InitFish()
{
    // Must run before DropFish and LaunchFish rewrite the children, or the editor placements would
    // be lost.
    KeepPlacements();
    m_fRefillTimer = 0.0f;
    m_fWavePhase = 0.0f;
    m_nTargetCount = DrawTargetCount();
    DropFish();
    for (int i = 0; i < GetChildCount(); ++i) {
        FishEntry entry;
        // Every non-null child starts out waiting, including fish that were swimming before.
        entry.fish = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        if (entry.fish)
            m_arrWaiting.push_back(std::move(entry));
    }
    SpawnFish(m_nTargetCount);
}

void CGFishLayerLevelObject::SpawnFish(int n)
{
    for (int k = 0; k < n && !m_arrWaiting.empty(); ++k) {
        // A random waiting index, clamped in case the draw reaches the list's size.
        auto i = static_cast<size_t>(Whole(RandomUnit() * static_cast<float>(m_arrWaiting.size())));
        if (i >= m_arrWaiting.size())
            i = m_arrWaiting.size() - 1;
        LaunchFish(m_arrWaiting[i]);
        // Moved out before the erase, so the slot that is erased is already empty.
        m_arrSwimming.push_back(std::move(m_arrWaiting[i]));
        m_arrWaiting.erase(m_arrWaiting.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Deepest first, depths within 0.01 counted equal. An insertion sort: the
    // comparison is not a strict ordering, and the list is short.
    for (size_t i = 1; i < m_arrSwimming.size(); ++i) {
        for (size_t j = i; j > 0; --j) {
            const float za = m_arrSwimming[j - 1].fish->GetPosition().z;
            const float zb = m_arrSwimming[j].fish->GetPosition().z;
            // Moves a fish forward while it is more than 0.01 deeper than the one before it. With
            // za 0.2 and zb 0.5, (0.3*100) > 0 swaps them; a difference of 0.004 gives 0.4,
            // counted equal, and stops.
            if (Whole((zb - za) * 100.0f) <= 0)
                break;
            std::swap(m_arrSwimming[j - 1], m_arrSwimming[j]);
        }
    }
}

void CGFishLayerLevelObject::LaunchFish(FishEntry& entry)
{
    const CGRect& R = m_rcGame;
    CGRect own;
    entry.fish->GetBoundingRect(own, false);
    const float W = own.Width();
    const float H = own.Height();
    // Horizontal bounds let the fish start fully outside the rect, by half its width plus 10.
    // Vertical bounds keep the whole fish within the rect's height.
    entry.minX = R.left - W / 2.0f - 10.0f;
    entry.maxX = R.right + W / 2.0f + 10.0f;
    entry.minY = R.top + H / 2.0f;
    entry.maxY = R.bottom - H / 2.0f;

    const float r1 = RandomUnit();
    float x = 0.0f;
    // A draw above 0.5 starts the fish at the left bound, mirrored by a negative x scale;
    // otherwise it starts at the right bound.
    if (r1 > 0.5f) {
        x = entry.minX;
        entry.fish->SetScale(-m_fScaleFactor, m_fScaleFactor, m_fScaleFactor);
    } else {
        x = entry.maxX;
        entry.fish->SetScale(m_fScaleFactor, m_fScaleFactor, m_fScaleFactor);
    }
    const float y = entry.minY + (entry.maxY - entry.minY) * RandomUnit();
    // The depth is a fresh random draw, and the sort in SpawnFish orders fish by it.
    const float z = RandomUnit();
    entry.fish->SetPosition(x, y, z);

    // Heads horizontally toward the rect's centre; a fish starting at minX, left of centre, gets
    // direction (1,0,0).
    entry.direction = {(R.left + R.right) / 2.0f - x, 0.0f, 0.0f};
    entry.direction.Normalize();
    // Speed is min plus draw times max: min 10, max 20 and a draw of 0.5 give 20. Acceleration is
    // formed the same way.
    entry.speed = m_fFishMinSpeed + RandomUnit() * m_fFishMaxSpeed;
    entry.accel = m_fFishMinAccel + RandomUnit() * m_fFishMaxAccel;
}

bool CGFishLayerLevelObject::StepFish(FishEntry& entry, int32_t stamp, float dt)
{
    CGVector3 p = entry.fish->GetPosition();
    p += entry.direction * (entry.speed * dt);
    entry.fish->SetPosition(p.x, p.y, p.z);
    // Speed grows only after the move, so each step uses the speed from the previous tick.
    entry.speed += entry.accel * dt;
    // The fish's own animation runs at a rate scaled by speed over m_fFishSpeedOne, so speed 2
    // with a speed-one of 1 runs it at double time. A speed-one of zero skips the fish's own
    // update.
    if (m_fFishSpeedOne != 0.0f)
        entry.fish->Update(stamp, dt * entry.speed / m_fFishSpeedOne);
    // True once the new position leaves the entry's bounds.
    return p.x < entry.minX || p.x > entry.maxX || p.y < entry.minY || p.y > entry.maxY;
}

int CGFishLayerLevelObject::Update(int32_t stamp, float dt)
{
    if (const int done = CGContainerLevelObject::Update(stamp, dt))
        return done;
    m_fRefillTimer += dt;
    m_fWavePhase += dt * m_fTimeFactor;
    // Walks backwards and checks the size each step, because erasing and events may shrink the
    // list.
    for (size_t i = m_arrSwimming.size(); i-- > 0;) {
        if (i >= m_arrSwimming.size())
            continue;
        // Stepped as a copy: the fish's own update may send events that change the lists.
        FishEntry entry = m_arrSwimming[i];
        const bool left = StepFish(entry, stamp, dt);
        // If the list changed during the step, slot i no longer holds this fish; the copy is
        // dropped along with its speed change, while the moved position stands.
        if (i >= m_arrSwimming.size() || m_arrSwimming[i].fish.Get() != entry.fish.Get())
            continue;
        // Erasing and then reinserting writes the copy's new speed back. A fish that left goes to
        // waiting instead.
        m_arrSwimming.erase(m_arrSwimming.begin() + static_cast<std::ptrdiff_t>(i));
        if (left)
            m_arrWaiting.push_back(std::move(entry));
        else
            m_arrSwimming.insert(m_arrSwimming.begin() + static_cast<std::ptrdiff_t>(i), std::move(entry));
    }
    if (m_fWavePhase > kTwoPi) {
        m_fWavePhase -= kTwoPi;
        m_nTargetCount = DrawTargetCount();
    }
    // m_fUpdatePriod is in the same units as dt; the timer restarts from zero rather than carrying
    // over the excess.
    if (m_fRefillTimer > m_fUpdatePriod) {
        m_fRefillTimer = 0.0f;
        RefillFish(false);
    }
    return 0;
}

void CGFishLayerLevelObject::RefillFish(bool feed)
{
    if (feed) {
        // Feeding launches as many fish as are already swimming, doubling the school while waiting
        // fish last.
        SpawnFish(GetSwimmingCount());
        return;
    }
    // The wanted count follows the wave: (sin + 0.9) runs from -0.1 to 1.9 times the target, so a
    // target of 10 wants 19 at a quarter cycle and none at three quarters.
    const int wanted = Whole((std::sin(m_fWavePhase) + 0.9f) * static_cast<float>(m_nTargetCount));
    if (GetSwimmingCount() < wanted)
        SpawnFish(wanted - GetSwimmingCount());
}

int CGFishLayerLevelObject::FindFishAt(float x, float y) const
{
    int found = -1;
    float nearest = 0.0f;
    for (size_t i = 0; i < m_arrSwimming.size(); ++i) {
        CGLevelObject* fish = m_arrSwimming[i].fish.Get();
        CGRect rc;
        if (!fish->GetBoundingRect(rc, true) || !rc.ContainsPoint(CGVector2{x, y}))
            continue;
        const float z = fish->GetRealZ();
        // Among the fish under the point, the smallest real z wins; the first hit always sets
        // nearest.
        if (found < 0 || z < nearest) {
            found = static_cast<int>(i);
            nearest = z;
        }
    }
    return found;
}

void CGFishLayerLevelObject::TurnFish(FishEntry& entry)
{
    // Reverses the horizontal heading and mirrors the fish by negating its x scale, matching the
    // flip used at launch.
    entry.direction.x = -entry.direction.x;
    const CGVector3 s = entry.fish->GetScale();
    entry.fish->SetScale(-s.x, s.y, s.z);
}

void CGFishLayerLevelObject::ScareFish()
{
    for (FishEntry& entry : m_arrSwimming) {
        const CGVector3 p = entry.fish->GetPosition();
        // A fish heading toward x = 400, or standing still in x, is turned away from it. At x 100
        // with direction +1, (300)(1) >= 0 flips it to -1. Its scale is left as it is.
        if ((400.0f - p.x) * entry.direction.x >= 0.0f)
            entry.direction.x = -entry.direction.x;
        // Speed and acceleration jump by 7 and 12 times the maximum values.
        entry.speed += 7.0f * m_fFishMaxSpeed;
        entry.accel += 12.0f * m_fFishMaxAccel;
    }
}

void CGFishLayerLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    if (event->GetEventID() != EGLEID_CmdStringEvent) {
        // The fish do not hear the layer's events.
        CGLevelObject::OnEvent(event);
        return;
    }
    event->SetProcessed(true);
    // The cast guards against an event whose id does not match its class.
    auto* cmd = dynamic_cast<CGCmdStringEvent*>(event);
    if (!cmd)
        return;
    // Other command strings are taken but do nothing.
    if (IsCommandText(cmd->m_strCmdID, u"feed"))
        RefillFish(true);
    else if (IsCommandText(cmd->m_strCmdID, u"go_away"))
        ScareFish();
}

void CGFishLayerLevelObject::Clear()
{
    DropFish();
    // The placements go too, so the next InitFish records fresh ones.
    m_arrPlacements.clear();
    CGContainerLevelObject::Clear();
}

bool CGFishLayerLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    const int i = FindFishAt(x, y);
    if (i < 0)
        return false;
    // Each move event over a fish adds the minimum speed and the maximum acceleration to it.
    m_arrSwimming[static_cast<size_t>(i)].speed += m_fFishMinSpeed;
    m_arrSwimming[static_cast<size_t>(i)].accel += m_fFishMaxAccel;
    return true;
}

bool CGFishLayerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // The mark is reset on every press, so a press that misses clears it.
    m_blClickMark = false;
    const int i = FindFishAt(x, y);
    if (i < 0)
        return false;
    m_blClickMark = true;
    TurnFish(m_arrSwimming[static_cast<size_t>(i)]);
    return true;
}

bool CGFishLayerLevelObject::IsUIActive() const
{
    // Reports the last press only once: reading the mark also clears it, which needs the mark to
    // be mutable.
    const bool mark = m_blClickMark;
    m_blClickMark = false;
    return mark;
}

bool CGFishLayerLevelObject::Draw(CQXRenderer* renderer)
{
    // A fish's draw may not change the list, but hold each while it draws.
    for (size_t i = 0; i < m_arrSwimming.size(); ++i) {
        // Only swimming fish are drawn; waiting children are not, and the container's own drawing
        // is not called.
        CRefPtr<CGLevelObject> fish = m_arrSwimming[i].fish;
        fish->Draw(renderer);
    }
    return true;
}

bool CGFishLayerLevelObject::HitTest(float x, float y, float* outZ)
{
    // The rect is offset by the layer's local position only, and points on the edges count as
    // hits.
    const bool hit = m_vPos.x + m_rcGame.left <= x && x <= m_vPos.x + m_rcGame.right &&
                     m_vPos.y + m_rcGame.top <= y && y <= m_vPos.y + m_rcGame.bottom;
    if (hit && outZ)
        *outZ = m_vPos.z;
    return hit;
}

bool CGFishLayerLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    rect = m_rcGame;
    rect.Offset(worldSpace ? GetWorldPos() : m_vPos);
    return true;
}

void CGFishLayerLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    CGContainerLevelObject::CreateDeviceResources(renderer, soundManager);
    // Every device setup restarts the school from the current children.
    InitFish();
}

bool CGFishLayerLevelObject::Serialize(CGRecord& r)
{
    // The container writes the editor placements, not the swimming state; the second swap restores
    // that state even when the write failed.
    if (r.IsWriting())
        SwapPlacements();
    const bool container = CGContainerLevelObject::Serialize(r);
    if (r.IsWriting())
        SwapPlacements();
    if (!container)
        return false;
    int32_t version = 1;
    if (!r.Version(version, kVersion))
        return false;
    // The fields follow in a fixed order, with no version check on any of them.
    r.Float(m_rcGame.left);
    r.Float(m_rcGame.top);
    r.Float(m_rcGame.right);
    r.Float(m_rcGame.bottom);
    r.Float(m_rcGame.z);
    r.Int32(m_nMinFishCount);
    r.Int32(m_nMaxFishCount);
    r.Float(m_fFishMinSpeed);
    r.Float(m_fFishMaxSpeed);
    r.Float(m_fFishMinAccel);
    r.Float(m_fFishMaxAccel);
    r.Float(m_fFishSpeedOne);
    r.Float(m_fTimeFactor);
    r.Float(m_fUpdatePriod);
    r.Float(m_fScaleFactor);
    // A layer read whole starts its school at once.
    if (r.IsReading() && r.Ok())
        InitFish();
    return r.Ok();
}

// ---------------------------------------------------------------- editor table

namespace {

// The "Init" button reads as true.
bool GetInitButton(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(true);
    return true;
}

} // namespace

// The Init button restarts the school through InitFish.
constinit const CEditParamDesc CGFishLayerLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Fish Layer Level Object"),
    EditParam<&CGFishLayerLevelObject::m_rcGame>(u"m_rcGame", u"Fish Layer Rect"),
    EditParam<&CGFishLayerLevelObject::m_nMinFishCount>(u"m_nMinFishCount", u"Min Fish Count"),
    EditParam<&CGFishLayerLevelObject::m_nMaxFishCount>(u"m_nMaxFishCount", u"Max Fish Count"),
    EditParam<&CGFishLayerLevelObject::m_fFishMinSpeed>(u"m_fFishMinSpeed", u"Fish Min Speed"),
    EditParam<&CGFishLayerLevelObject::m_fFishMaxSpeed>(u"m_fFishMaxSpeed", u"Fish Max Speed"),
    EditParam<&CGFishLayerLevelObject::m_fFishMinAccel>(u"m_fFishMinAccel", u"Fish Min Accel"),
    EditParam<&CGFishLayerLevelObject::m_fFishMaxAccel>(u"m_fFishMaxAccel", u"Fish Max Accel"),
    EditParam<&CGFishLayerLevelObject::m_fFishSpeedOne>(u"m_fFishSpeedOne", u"Fish Speed One"),
    EditParam<&CGFishLayerLevelObject::m_fTimeFactor>(u"m_fTimeFactor", u"Time Factor"),
    EditParam<&CGFishLayerLevelObject::m_fUpdatePriod>(u"m_fUpdatePriod", u"Update Priod"),
    EditParam<&CGFishLayerLevelObject::m_fScaleFactor>(u"m_fScaleFactor", u"Scale Factor"),
    EditParamButton<&CGFishLayerLevelObject::InitFish>(u"m_btnInit", u"Init").WithGet(&GetInitButton),
    QX_EDIT_GROUP_END(u"Fish Layer Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGFishLayerLevelObject, &CGContainerLevelObject::s_EditParams);

} // namespace QX20
