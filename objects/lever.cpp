/*
 * A lever steps through an ordered list of states, each with its own offset, scale, angle, normal
 * and hover pictures, and events. Clicks and command-string events move the current index forward
 * or back with wrap-around. After a move it may compare the index with the true state to set or
 * clear the solved logic bits, and may send the state's events or the default ones. Drawing uses
 * the current state's picture, placed under the lever's own transform. Hit testing and bounds
 * merge every state's pictures. Serialisation stores each state behind a presence word and adds
 * fields by version.
 */
#include "objects/lever.h"

#include <new>

#include "core/crt.h"
#include "core/record.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "core/record_fields.h"
#include "objects/button_object.h"
#include "objects/control_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

// ---------------------------------------------------------------- position

namespace {

constexpr int32_t kLeverStateClassID = 1083;
constexpr int32_t kLeverStateKindIDs[] = {kLeverStateClassID};
constexpr const char16_t* kLeverStateKindNames[] = {u"Lever State"};

CGLeverState* NewLeverState() { return new (std::nothrow) CGLeverState(); }

// The one kind, by its id (or its place in the list); nothing for another.
CGLeverState* NewLeverStateOfKind(int32_t kind)
{
    return (kind == kLeverStateClassID || kind == 0) ? NewLeverState() : nullptr;
}

// Adapts the state factory to the editor's kind-table signature.
CEditParams* CreateLeverStateParam(int32_t kind) { return NewLeverStateOfKind(kind); }

constexpr CEditKindTable kLeverStateKinds = {kLeverStateKindIDs, kLeverStateKindNames, 1, &CreateLeverStateParam};

// Read-only editor field: it reports the number of states and has no setter.
bool GetStateCountParam(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetInt(static_cast<const CGLeverLevelObject*>(self)->GetStateCount());
    return true;
}

constexpr const char16_t* kLeverHelp = u"CmdString Event Cmd 1:\n"
                                       u"\n"
                                       u" next_state_with_events\n"
                                       u" prev_state_with_events\n"
                                       u" next_state\n"
                                       u" prev_state\n"
                                       u" set_true_state\n"
                                       u"set_true_state_without_events\n"
                                       u" next_state_with_check\n"
                                       u" prev_state_with_check\n"
                                       u" <number> - номер стейта";

} // namespace

constinit const CEditParamDesc CGLeverState::s_arrEditParams[] = {
    EditParamGroup(u"Lever State Object"),
    EditParam<&CGLeverState::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGLeverState::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&CGLeverState::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    EditParamGeometrySlot<CGLeverState, kNorm>(u"m_GeometryNorm", u"Norm geometry"),
    EditParamGeometrySlot<CGLeverState, kOver>(u"m_GeometryOver", u"Over geometry"),
    EditParamArray(u"m_arrEvents", u"Events", &kEventListAccess<&CGLeverState::m_arrEvents>),
    QX_EDIT_GROUP_END(u"Lever State Object"),
};
QX_DEFINE_EDIT_PARAMS(CGLeverState, nullptr);

constinit const CEditParamDesc CGLeverLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Lever Level Object"),
    EditParam<&CGLeverLevelObject::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGLeverLevelObject::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&CGLeverLevelObject::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    EditParamArray(u"m_arrLeverStates", u"States",
                   &kRefListAccess<&CGLeverLevelObject::m_arrLeverStates, &NewLeverState, &NewLeverStateOfKind,
                                   &kLeverStateKinds>),
    EditParam<&CGLeverLevelObject::m_blAlwaysSendDefaultEvents>(u"m_blAlwaysSendDefaultEvents",
                                                                u"Always Send Default Events"),
    EditParamArray(u"m_arrDefaultEvents", u"Default Events",
                   &kEventListAccess<&CGLeverLevelObject::m_arrDefaultEvents>),
    EditParam<&CGLeverLevelObject::m_nTrueStateID>(u"m_nTrueStateID", u"True State ID"),
    EditParamCustom(u"m_nNumStates[ReadOnly]", nEPT_Int, u"Num States[ReadOnly]", &GetStateCountParam, nullptr),
    EditParamHelp(u"btnHelp", u"Help info", kLeverHelp),
    QX_EDIT_GROUP_END(u"Lever Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGLeverLevelObject, &CGLevelObject::s_EditParams);

CGLeverState::~CGLeverState() { CGLeverState::Clear(); }

void CGLeverState::Clear()
{
    // Assigning null empties each geometry slot before the events are cleared.
    for (auto*& g : m_Geometry)
        AssignRef<CGExpSimpleGeometryR>(g, nullptr);
    m_arrEvents.Clear();
}

void CGLeverState::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (CGExpSimpleGeometryR* g : m_Geometry)
        if (g)
            g->OnCreateResources(renderer, type);
}

void CGLeverState::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (CGExpSimpleGeometryR* g : m_Geometry)
        if (g)
            g->OnReleaseResources(renderer, type);
}

bool CGLeverState::RecreateBuffers(CQXRenderer* renderer)
{
    bool ok = true;
    // ok sits on the right of &&, so every geometry rebuilds its buffers even after one fails. The
    // result is false if any of them failed.
    for (CGExpSimpleGeometryR* g : m_Geometry)
        if (g)
            ok = g->RecreateBuffers(renderer) && ok;
    return ok;
}

CGExpSimpleGeometryR* CGLeverState::GetGeometry(int slot) const
{
    // A slot out of range reads as no geometry, so callers can pass the hover index without
    // checking it.
    return (slot >= 0 && slot < kGeometryCount) ? m_Geometry[slot] : nullptr;
}

void CGLeverState::SetGeometry(int slot, CGExpSimpleGeometryR* geometry)
{
    if (slot >= 0 && slot < kGeometryCount)
        AssignRef(m_Geometry[slot], geometry);
}

CGLeverState* CGLeverState::Copy() const
{
    auto* copy = new (std::nothrow) CGLeverState();
    if (!copy)
        return nullptr;
    copy->m_vPos = m_vPos;
    copy->m_vScale = m_vScale;
    copy->m_fAngleZ = m_fAngleZ;
    for (int i = 0; i < kGeometryCount; ++i)
        copy->SetGeometry(i, m_Geometry[i]);
    copy->m_arrEvents.AppendClones(m_arrEvents);
    return copy;
}

bool CGLeverState::Serialize(CGRecord& r)
{
    int32_t version = 1;
    // A version 1 record holds geometries and events only. Version 2 appends position, scale and
    // angle, so reading an older record leaves them at their defaults.
    if (!r.Version(version, kVersion))
        return false;
    if (!SerializeGeometrySlots(r, m_Geometry, kGeometryCount))
        return false;
    SerializeEventList(r, m_arrEvents, true);
    if (version >= 2) {
        Vector3As12ByteBlock(r, m_vPos);
        Vector3As12ByteBlock(r, m_vScale);
        r.Float(m_fAngleZ);
    }
    return r.Ok();
}

// ---------------------------------------------------------------- lever

CGLeverLevelObject::CGLeverLevelObject()
{
    m_nCLSID = LOTID_Lever;
    // The same flag set is used for both the enabled flags and the available flags.
    m_nFlags = m_nAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagCatchUI | kFlagEnable | kFlagVisible;
}

CGLeverLevelObject::~CGLeverLevelObject()
{
    m_arrLeverStates.Clear();
    m_arrDefaultEvents.Clear();
}

void CGLeverLevelObject::StepForward()
{
    const auto n = static_cast<uint32_t>(GetStateCount());
    ++m_nCurrentState;
    // Wraps to 0 past the last state. With 3 states the index goes 1, 2, 0. With no states, n is 0
    // and the index always becomes 0.
    if (static_cast<uint32_t>(m_nCurrentState) >= n)
        m_nCurrentState = 0;
}

void CGLeverLevelObject::StepBack()
{
    // Unsigned arithmetic as stored levels expect: from -1 the lever goes to -2.
    if (m_nCurrentState == 0)
        m_nCurrentState = GetStateCount();
    // With 3 states the index goes 1, 0, 2. With no states, 0 becomes 0 and then 0 - 1u, which is
    // stored as -1.
    m_nCurrentState = static_cast<int32_t>(static_cast<uint32_t>(m_nCurrentState) - 1u);
}

void CGLeverLevelObject::CheckSolved()
{
    // A true state of -1 means the lever has no solution, and its logic bits are left untouched.
    if (m_nTrueStateID == -1)
        return;
    // Both branches use the same bits in opposite masks, so leaving the true state undoes what
    // reaching it did.
    if (m_nCurrentState == m_nTrueStateID)
        SetLogicFlags(this, kSolvedStateBits, 0);
    else
        SetLogicFlags(this, 0, kSolvedStateBits);
}

void CGLeverLevelObject::SendStateEvents()
{
    // An index out of range, such as -1 when there are no states, yields no state. The default
    // events are then sent.
    const CGLeverState* state = IsValidState(m_nCurrentState) ? GetState(m_nCurrentState) : nullptr;
    if (state)
        SendEventsAsStored(this, state->m_arrEvents);
    // When the flag is set, the defaults follow the state's own events. Otherwise they stand in
    // only for a missing state or one with no events.
    if (m_blAlwaysSendDefaultEvents || !state || state->m_arrEvents.GetCount() == 0)
        SendEventsAsStored(this, m_arrDefaultEvents);
}

void CGLeverLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    // Only command-string events are handled here. Every event, handled or not, still goes on to
    // the base class.
    auto* cmd = event->GetEventID() == EGLEID_CmdStringEvent ? dynamic_cast<CGCmdStringEvent*>(event) : nullptr;
    if (cmd) {
        const CGString& text = cmd->m_strCmdID;
        bool processed = true;
        // An empty command does the same as a click: step forward, check, send.
        if (!text.HasText() || IsCommandText(text, u"next_state_with_events")) {
            StepForward();
            CheckSolved();
            SendStateEvents();
        } else if (IsCommandText(text, u"prev_state_with_events")) {
            StepBack();
            CheckSolved();
            SendStateEvents();
        } else if (IsCommandText(text, u"next_state")) {
            StepForward();
        } else if (IsCommandText(text, u"prev_state")) {
            StepBack();
        } else if (IsCommandText(text, u"set_true_state") || IsCommandText(text, u"set_true_state_without_events")) {
            // Both commands jump to the true state, and only the first also sends events. With a
            // true state of -1 the index becomes -1, and no bits are set.
            m_nCurrentState = m_nTrueStateID;
            if (m_nTrueStateID != -1)
                SetLogicFlags(this, kSolvedStateBits, 0);
            if (IsCommandText(text, u"set_true_state"))
                SendStateEvents();
        } else if (IsCommandText(text, u"next_state_with_check")) {
            StepForward();
            CheckSolved();
        } else if (IsCommandText(text, u"prev_state_with_check")) {
            StepBack();
            CheckSolved();
        } else {
            // Any other text is read as a state number. The lever jumps there and checks the
            // solution, but sends no events. Text that does not parse, or a number out of range
            // (for example "5" on a three-state lever), leaves the event unprocessed and the index
            // unchanged.
            int number = -1;
            if (!ScanInt(text.c_str(), &number))
                number = -1;
            processed = IsValidState(number);
            if (processed) {
                m_nCurrentState = number;
                CheckSolved();
            }
        }
        if (processed)
            event->SetProcessed(true);
    }
    CGLevelObject::OnEvent(event);
}

// m_vPos is an offset in the lever's own frame, so it is added to the base world position.
CGVector3 CGLeverLevelObject::GetWorldPos() const { return CGLevelObject::GetWorldPos() + m_vPos; }

void CGLeverLevelObject::GetWorldTransform(CGMatrix& out) const
{
    const CGMatrix local = GetLocalMatrix();
    // The parent comes with a reference, which Adopt takes. Without a parent the local matrix is
    // the world transform. With one, the local matrix is multiplied on the left of the parent's
    // world matrix.
    CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (!parent) {
        out = local;
        return;
    }
    CGMatrix parentWorld;
    parentWorld.SetIdentity();
    parent->GetWorldTransform(parentWorld);
    out = local * parentWorld;
}

void CGLeverLevelObject::Clear()
{
    m_arrLeverStates.Clear();
    m_arrDefaultEvents.Clear();
    // Only the offset is reset here; scale, angle and true state keep their values.
    m_vPos = {};
    m_nCurrentState = 0;
    m_nHoverIndex = 0;
    CGLevelObject::Clear();
}

bool CGLeverLevelObject::OnMouseLeave(float, float, uint32_t)
{
    // The hover index also serves as the geometry slot. Leaving shows slot 0, and any mouse move
    // shows slot 1.
    m_nHoverIndex = 0;
    return true;
}

bool CGLeverLevelObject::OnMouseMove(float, float, uint32_t)
{
    m_nHoverIndex = 1;
    return true;
}

bool CGLeverLevelObject::OnMouseLBtnDown(float, float, uint32_t)
{
    StepForward();
    CheckSolved();
    SendStateEvents();
    return true;
}

CGVector3 CGLeverLevelObject::GetPosition() const
{
    const CGLeverState* state = IsValidState(m_nCurrentState) ? GetState(m_nCurrentState) : nullptr;
    // The reported position follows the picture currently shown, as worked out by
    // ShownPicturePosition from m_vPos and that geometry.
    return ShownPicturePosition(m_vPos, state ? state->GetGeometry(m_nHoverIndex) : nullptr);
}

void CGLeverLevelObject::SetPosition(float x, float y, float z)
{
    // The gap between the reported position and m_vPos is kept. For example, with a gap of
    // (5,0,0), setting (100,0,0) stores m_vPos (95,0,0), so GetPosition returns (100,0,0) while
    // the same picture shows.
    const CGVector3 offset = GetPosition() - m_vPos;
    m_vPos = CGVector3{x, y, z} - offset;
}

CGLevelObject* CGLeverLevelObject::Clone() const
{
    auto* copy = new (std::nothrow) CGLeverLevelObject();
    if (!copy)
        return nullptr;
    copy->m_strName.Assign(m_strName.c_str());
    copy->m_strName.Append(u"_clone");
    copy->m_vPos = m_vPos;
    copy->m_vScale = m_vScale;
    copy->m_fAngleZ = m_fAngleZ;
    copy->m_nCurrentState = m_nCurrentState;
    copy->m_nHoverIndex = m_nHoverIndex;
    // Carried over so that a cloned lever can still report its solution.
    copy->m_nTrueStateID = m_nTrueStateID;
    // Each state is copied by CGLeverState::Copy, so the clone's states share the source's
    // geometry objects.
    for (int i = 0; i < GetStateCount(); ++i)
        copy->m_arrLeverStates.Adopt(GetState(i)->Copy());
    copy->m_arrDefaultEvents.AppendClones(m_arrDefaultEvents);
    copy->m_blAlwaysSendDefaultEvents = m_blAlwaysSendDefaultEvents;
    copy->CopyCommonProperties(this);
    return copy;
}

bool CGLeverLevelObject::FireEvents(CGEventArray* events)
{
    if (!events)
        return false;
    // Events passed in from outside are sent the same way as the state and default events.
    return SendEventsAsStored(this, events->m_arrEvents);
}

bool CGLeverLevelObject::Draw(CQXRenderer* renderer)
{
    const CGLeverState* state = IsValidState(m_nCurrentState) ? GetState(m_nCurrentState) : nullptr;
    CGExpSimpleGeometryR* g = state ? state->GetGeometry(m_nHoverIndex) : nullptr;
    // Nothing is drawn, and false is returned, when the index names no state or the slot for the
    // hover index is empty.
    if (!g || !renderer)
        return false;
    renderer->PushTransform();
    // The lever's matrix is applied first, then the state's own offset, scale and angle within it.
    renderer->MultWorldTransform(GetLocalMatrix());
    renderer->MultWorldTransform(state->GetLocalMatrix());
    // Alpha is set on each draw because cloned states share their geometry objects.
    g->SetAlpha(GetWorldAlpha());
    const bool drawn = g->Draw(renderer);
    renderer->PopTransform();
    return drawn;
}

void CGLeverLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < GetStateCount(); ++i)
        GetState(i)->OnCreateResources(renderer, type);
}

void CGLeverLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < GetStateCount(); ++i)
        GetState(i)->OnReleaseResources(renderer, type);
}

void CGLeverLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager*)
{
    // Buffers are rebuilt for every state; the results are ignored.
    for (int i = 0; i < GetStateCount(); ++i)
        GetState(i)->RecreateBuffers(renderer);
}

bool CGLeverLevelObject::MergedBounds(const CGMatrix& lever, CGRect& out) const
{
    CGGeometryBounds bounds;
    for (int i = 0; i < GetStateCount(); ++i) {
        const CGLeverState* state = GetState(i);
        // Every slot of every state is merged under the given lever matrix. The bounds therefore
        // do not change with the current state or the hover.
        const CGMatrix m = state->GetLocalMatrix() * lever;
        for (int slot = 0; slot < CGLeverState::kGeometryCount; ++slot)
            bounds.Add(state->GetGeometry(slot), m);
    }
    // The translation row of the lever matrix is passed to Result together with the merged boxes.
    out = bounds.Result(CGVector3{lever.m[3][0], lever.m[3][1], lever.m[3][2]});
    return bounds.Any();
}

bool CGLeverLevelObject::HitTest(float x, float y, float* outZ)
{
    CGRect area;
    if (outZ)
        *outZ = GetRealZ();
    // No picture anywhere: nothing to hit.
    if (!MergedBounds(GetLocalMatrix(), area))
        return false;
    // Local-matrix bounds are used, and the edges count as hits.
    return area.left <= x && x <= area.right && area.top <= y && y <= area.bottom;
}

bool CGLeverLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    CGMatrix lever = GetLocalMatrix();
    // For world space the full world transform replaces the local matrix. True is returned even
    // when no picture exists.
    if (worldSpace)
        GetWorldTransform(lever);
    MergedBounds(lever, rect);
    return true;
}

bool CGLeverLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = 1;
    if (!r.Version(version, kVersion))
        return false;
    // The name is stored in the lever's own record, in addition to what the base class writes.
    r.String(m_strName);
    Vector3As12ByteBlock(r, m_vPos);
    // Fields arrive by version: 2 adds scale and angle, 3 the true state, 4 the current state, 5
    // the default-events flag. Older records leave those fields as they were.
    if (version >= 2) {
        Vector3As12ByteBlock(r, m_vScale);
        r.Float(m_fAngleZ);
    }
    int32_t count = GetStateCount();
    // Every position takes at least its presence word.
    if (!r.Count(count, 4))
        return false;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        int32_t present = 1;
        // Writing always stores 1. On reading, a zero word skips the position without adding a
        // state, so the later states move down one index.
        if (!r.Int32(present) || present == 0)
            continue;
        if (r.IsWriting()) {
            GetState(i)->Serialize(r);
            continue;
        }
        auto state = CRefPtr<CGLeverState>::Adopt(new (std::nothrow) CGLeverState());
        if (!state)
            return r.Fail();
        // A state that fails to read is dropped. The loop goes on while the record stays good.
        if (state->Serialize(r))
            m_arrLeverStates.Add(state.Get());
    }
    SerializeEventList(r, m_arrDefaultEvents, true);
    if (version >= 3)
        r.Int32(m_nTrueStateID);
    if (version >= 4)
        r.Int32(m_nCurrentState);
    if (version >= 5) {
        int32_t always = m_blAlwaysSendDefaultEvents ? 1 : 0;
        // The flag is stored as a 32-bit word, and any nonzero value read back means true.
        r.Int32(always);
        m_blAlwaysSendDefaultEvents = always != 0;
    }
    return r.Ok();
}

} // namespace QX20
