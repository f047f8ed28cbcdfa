// The lever switch: its positions, record, clicks and looks.

#include "gui/gui_lever.h"

#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_blocks.h"
#include "gui/gui_control_parts.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

using CGUILeverState = CGUILever3::CGUILeverState;

// ---------------------------------------------------------------- a position

constinit const CEditParamDesc CGUILeverState::s_arrEditParams[] = {
    EditParamObject<&CGUILeverState::m_pNormGeometry>(u"m_pNormGeometry", u"Norm Geometry", kEditFlagsHeldClass),
    EditParamObject<&CGUILeverState::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry", kEditFlagsHeldClass),
    EditParamObject<&CGUILeverState::m_pOnCmdMsgArray>(u"m_pOnCmdMsgArray", u"OnCmdMsgArray", 0x718),
};
// States have no base table of their own.
QX_DEFINE_EDIT_PARAMS(CGUILeverState, nullptr);

// Every state gets its message list at construction, so a clone can copy into it.
CGUILeverState::CGUILeverState() { MakeInto(m_pOnCmdMsgArray); }

CGUILeverState::~CGUILeverState() { CGUILeverState::Clear(); }

void CGUILeverState::Clear()
{
    ReleaseAndNull(m_pNormGeometry);
    ReleaseAndNull(m_pOverGeometry);
    // The message list is emptied before its reference is dropped.
    ReleaseBackLinked(m_pOnCmdMsgArray, [](CGUIMessageArray& l) { l.Clear(); });
}

void CGUILeverState::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // Null looks are skipped; the normal look gets device events before the over look.
    for (CGExpSimpleGeometryR* g : {m_pNormGeometry, m_pOverGeometry})
        if (g)
            g->OnCreateResources(renderer, kind);
}

void CGUILeverState::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    for (CGExpSimpleGeometryR* g : {m_pNormGeometry, m_pOverGeometry})
        if (g)
            g->OnReleaseResources(renderer, kind);
}

bool CGUILeverState::Serialize(CGRecord& r)
{
    int32_t version = 0;
    if (!r.Version(version, kRecordVersion))
        return false;
    SerializeLookSlot(r, m_pNormGeometry);
    // Each later slot is handled only while the record is still good, so a failure stops the rest.
    if (r.Ok())
        SerializeLookSlot(r, m_pOverGeometry);
    if (r.Ok())
        PresenceThenRecord(r, m_pOnCmdMsgArray);
    return r.Ok();
}

CGUILeverState* CGUILeverState::CloneState() const
{
    // Null when allocation fails.
    auto* copy = new (std::nothrow) CGUILeverState();
    if (!copy)
        return nullptr;
    // The looks are shared with the source through counted references, not duplicated.
    AssignRef(copy->m_pNormGeometry, m_pNormGeometry);
    AssignRef(copy->m_pOverGeometry, m_pOverGeometry);
    // The message list is copied into the clone's own list made by its constructor.
    if (copy->m_pOnCmdMsgArray)
        copy->m_pOnCmdMsgArray->CopyFrom(m_pOnCmdMsgArray);
    return copy;
}

// ---------------------------------------------------------------- reflection

struct GUILeverAccess {
    static CGRefArray<CGUILeverState>& States(CEditParams* p) { return static_cast<CGUILever3*>(p)->m_arrStates; }
    static int Count(const CEditParams* p) { return static_cast<const CGUILever3*>(p)->GetStateCount(); }
    static bool Get(const CEditParams* p, int i, CEditParamValue& out)
    {
        out.SetObject(static_cast<const CGUILever3*>(p)->PeekState(i));
        return true;
    }
    static int Add(CEditParams* p, const CEditParamValue* value)
    {
        // Only empty adds: a supplied value is refused with -1.
        if (value)
            return -1;
        auto state = CRefPtr<CGUILeverState>::Adopt(new (std::nothrow) CGUILeverState());
        if (!state || !States(p).AddObject(state.Get()))
            return -1;
        // The new state always lands last, so its index is the count minus one.
        return Count(p) - 1;
    }
    static bool Remove(CEditParams* p, int i) { return States(p).RemoveObjectAt(static_cast<uint32_t>(i)); }
    static bool Clear(CEditParams* p)
    {
        States(p).ReleaseAll();
        return true;
    }
    static bool Swap(CEditParams* p, int i, int j)
    {
        return States(p).Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
};

namespace {

// Array access for the editor's state list: count, get, add, remove, clear and swap.
constexpr CEditArrayAccess kStateAccess = {
    nEPT_Object,          &GUILeverAccess::Count, &GUILeverAccess::Get,  nullptr, &GUILeverAccess::Add, nullptr,
    &GUILeverAccess::Remove, &GUILeverAccess::Clear, &GUILeverAccess::Swap, nullptr, nullptr,
};

} // namespace

constinit const CEditParamDesc CGUILever3::s_arrEditParams[] = {
    EditParamGroup(u"Lever properties"),
    EditParam<&CGUILever3::m_blActiveAreaEnable>(u"m_blActiveAreaEnable", u"Active Area Enable"),
    EditParam<&CGUILever3::m_rcActiveArea>(u"m_rcActiveArea", u"Active Area"),
    EditParamArray(u"m_arrStates", u"Lever States", &kStateAccess),
    QX_EDIT_GROUP_END(u"Lever properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUILever3, &CGUIControl3::s_EditParams);

// ---------------------------------------------------------------- the lever

CGUILever3::CGUILever3()
{
    m_nCLSID = GUICLSID_Lever;
    m_strID.Assign(u"lever_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
}

CGUILever3::~CGUILever3() { CGUILever3::Clear(); }

void CGUILever3::Clear()
{
    // Each state is cleared before the array lets go of them all.
    for (uint32_t i = 0; i < m_arrStates.GetCount(); ++i)
        if (CGUILeverState* state = m_arrStates.ObjectAt(i))
            state->Clear();
    m_arrStates.ReleaseAll();
    CGUIControl3::Clear();
}

bool CGUILever3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = 0;
    if (!r.Version(version, kRecordVersion))
        return false;
    r.Int32(m_nCurrentState);
    r.Bool8(m_blActiveAreaEnable);
    RectAsFiveFloats(r, m_rcActiveArea);
    // On write this is the current number of states.
    int32_t count = GetStateCount();
    if (!r.Count(count, CGUILeverState::kMinRecordBytes))
        return false;
    if (r.IsWriting()) {
        // Writing stops at the first failure.
        for (int32_t i = 0; i < count && r.Ok(); ++i)
            m_arrStates.ObjectAt(static_cast<uint32_t>(i))->Serialize(r);
        return r.Ok();
    }
    // A read appends to the states already held; any state that fails to load, read or add fails
    // the record.
    for (int32_t i = 0; i < count; ++i) {
        auto state = CRefPtr<CGUILeverState>::Adopt(new (std::nothrow) CGUILeverState());
        if (!state || !state->Serialize(r) || !r.Ok() || !m_arrStates.AddObject(state.Get()))
            return r.Fail();
    }
    return r.Ok();
}

// By hand: the states are cloned by their own copies, which share their looks.
bool CGUILever3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* lever = dynamic_cast<const CGUILever3*>(other);
    if (!lever)
        return true;
    // The current index is copied as it stands.
    m_nCurrentState = lever->m_nCurrentState;
    m_blActiveAreaEnable = lever->m_blActiveAreaEnable;
    m_rcActiveArea = lever->m_rcActiveArea;
    // Clones are appended to this lever's existing states; a state that cannot be cloned is
    // skipped, so later indexes shift down.
    for (int i = 0; i < lever->GetStateCount(); ++i) {
        CGUILeverState* source = lever->PeekState(i);
        auto copy = CRefPtr<CGUILeverState>::Adopt(source ? source->CloneState() : nullptr);
        if (copy)
            m_arrStates.AddObject(copy.Get());
    }
    return true;
}

CGUIControlDataBlock* CGUILever3::CreateDataBlock() { return CreateFilledDataBlock<CGUILeverDataBlock>(*this); }

bool CGUILever3::FillDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::FillDataBlock(block))
        return false;
    // The base may accept other block types; the current index is stored only in a lever block.
    if (block->GetType() == nGUIDB_Lever)
        static_cast<CGUILeverDataBlock*>(block)->m_nCurrentState = m_nCurrentState;
    return true;
}

bool CGUILever3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::ApplyDataBlock(block))
        return false;
    if (block->GetType() == nGUIDB_Lever)
        m_nCurrentState = static_cast<CGUILeverDataBlock*>(block)->m_nCurrentState;
    return true;
}

CGUILeverState* CGUILever3::PeekState(int index) const
{
    // A negative index gives null.
    return index < 0 ? nullptr : m_arrStates.ObjectAt(static_cast<uint32_t>(index));
}

bool CGUILever3::AddState(CGUILeverState* state) { return state && m_arrStates.AddObject(state); }

void CGUILever3::FireStateMessages()
{
    CGUILeverState* state = PeekCurrentState();
    // No current state, or a state without a list, fires nothing.
    if (!state || !state->m_pOnCmdMsgArray)
        return;
    // The list is held while it fires with the lever as sender.
    CRefPtr<CGUIMessageArray>::Share(state->m_pOnCmdMsgArray)->Fire(this);
}

// ---------------------------------------------------------------- input

int CGUILever3::OnPointerHit(EGUIPointer event, float x, float y, uint32_t keys, int result)
{
    if (event == nGUIPointer_Press) {
        // An index that names no position (a damaged or hand-made record, or a
        // negative one) comes back to the first position, as a wrap does.
        const int32_t count = GetStateCount();
        const int32_t next = m_nCurrentState + 1;
        // Example: with 3 positions, index 2 gives 3, which wraps to 0; index -1 also gives 0, and
        // with no positions the index stays 0.
        m_nCurrentState = (m_nCurrentState < 0 || next >= count) ? 0 : next;
    }
    // The index moves before the base handler runs, and the messages fire after it, for the new
    // position.
    result = CGUIPressControl3::OnPointerHit(event, x, y, keys, result);
    if (event == nGUIPointer_Press)
        FireStateMessages();
    return result;
}

int CGUILever3::OnLButtonUp(float x, float y, uint32_t keys) { return CGUIControl3::OnLButtonDown(x, y, keys); }

bool CGUILever3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // The depth is written before the visibility check, so it is set even when the test fails.
    if (depth)
        *depth = m_vPos.z;
    if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    CGMatrix local;
    GetLocalTransform(local);
    // The active area wins first; otherwise only the current state's normal look is tested, never
    // its over look.
    if (m_blActiveAreaEnable && RectHolds(TransformedRect(m_rcActiveArea, local), x, y))
        return true;
    const CGUILeverState* state = PeekCurrentState();
    return state && state->m_pNormGeometry && state->m_pNormGeometry->HitTestTransformed(x, y, nullptr, local);
}

bool CGUILever3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    CGRect sum;
    bool any = false;
    // The bounds unite the active area with both looks of every state, not just the current one.
    if (m_blActiveAreaEnable)
        UniteRect(sum, any, TransformedRect(m_rcActiveArea, local));
    for (int i = 0; i < GetStateCount(); ++i)
        if (const CGUILeverState* state = PeekState(i)) {
            UniteGeometryBounds(sum, any, state->m_pNormGeometry, local);
            UniteGeometryBounds(sum, any, state->m_pOverGeometry, local);
        }
    // With nothing to unite, out is left untouched and the result is false.
    if (any)
        out = sum;
    return any;
}

// ---------------------------------------------------------------- device and drawing

void CGUILever3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // States get the device first on creation; on release the control's own part goes first and
    // the states after.
    for (int i = 0; i < GetStateCount(); ++i)
        if (CGUILeverState* state = PeekState(i))
            state->OnCreateResources(renderer, kind);
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUILever3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    for (int i = 0; i < GetStateCount(); ++i)
        if (CGUILeverState* state = PeekState(i))
            state->OnReleaseResources(renderer, kind);
}

bool CGUILever3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    // The looks keep their own alpha.
    if (const CGUILeverState* state = PeekCurrentState()) {
        // The over look is chosen while the mouse is over; if the chosen look is missing nothing
        // is drawn, without falling back to the normal one.
        CGExpSimpleGeometryR* look =
            (m_nCtrlStateFlags & kGUIState_MouseOver) ? state->m_pOverGeometry : state->m_pNormGeometry;
        if (look)
            look->Draw(renderer);
    }
    return true;
}

} // namespace QX20
