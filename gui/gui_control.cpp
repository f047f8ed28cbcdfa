// The control base: the common record, transforms, fades and zooms, the hit
// logic, the tooltip, paths and copying, and the class table.

#include "gui/gui_control.h"

#include <new>

#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_parts.h"
#include "gui/gui_handlers.h"
#include "gui/gui_manager.h"
#include "gui/gui_messages.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Indexed by class id: the name at index i belongs to id i, which is how ClassNameById reads it.
// Index 0 has a name but can never get a creator, as RegisterGUIControlClass refuses id 0.
constexpr const char16_t* kClassNames[kGUIClassIDCount] = {
    u"CGUIControl3",      u"CGUIContainer3",   u"CGUIWnd3",          u"CGUIStatic3",
    u"CGUIStaticText3",   u"CGUIButton3",      u"CGUILevel3",        u"CGUIAnim3",
    u"CGUIPSRect3",       u"CGUICheckBox3",    u"CGUIHidePanel3",    u"CGUIRangeCtrl3",
    u"CGUIEditString3",   u"CGUIStrList3",     u"CGUIMovie3",        u"CGUIFillButton3",
    u"CGUIBalonMsg3",     u"CGUITabControl3",  u"CGUIInventory3",    u"CGUITargetList3",
    u"CGUIISpyList3",     u"CGUIRect3",        u"CGUIMap3",          u"CGUIBalonContainer3",
    u"CGUIBlackBar3",     u"CGUICmdSender3",   u"CGUILever3",        u"CGUIProgressBar3",
    u"CGUIEffect3",       u"CGUIFileImage3",   u"CGUIMultiStrList3",
};

// Creators by class id, filled only through RegisterGUIControlClass; an empty slot makes
// CreateByClassId return null.
PFNCreateGUIControl s_arrCreate[kGUIClassIDCount] = {};
// The last class id LoadChild could not create, kept until TakeUnknownGUIClassID reads it; -1
// means none is pending.
int32_t s_nUnknownClassID = -1;

// Names and bits are paired by position, so each name list must stay in step with its bit list and
// with the count given to its table below.
constexpr const char16_t* kStateFlagNames[] = {u"Normal", u"MouseOver", u"MousePressed", u"Disabled", u"Checked"};
// Checked takes the top bit, so the unsigned value is cast to fit the int32 flag fields.
constexpr int32_t kStateFlagBits[] = {0x1, 0x2, 0x4, 0x8, static_cast<int32_t>(0x80000000u)};
constexpr const char16_t* kCtrlFlagNames[] = {u"Visible",         u"WantTU",
                                              u"WantUI",          u"Group",
                                              u"Save Data Block", u"Convert LBtnDown to Post Cmd ",
                                              u"CatchUI"};
constexpr int32_t kCtrlFlagBits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40};
constexpr const char16_t* kMsgEventFlagNames[] = {u"NeedMouseClick"};
constexpr int32_t kMsgEventFlagBits[] = {0x1};

const CEditEnumTable kStateFlagTable = {kStateFlagNames, kStateFlagBits, 5};
const CEditEnumTable kCtrlFlagTable = {kCtrlFlagNames, kCtrlFlagBits, 7};
const CEditEnumTable kMsgEventFlagTable = {kMsgEventFlagNames, kMsgEventFlagBits, 1};

// The %d receives the nesting limit and the %s what fails; it is used when a balloon or child
// record nests too deep.
constexpr const char16_t* kControlNestingRefusal = u"GUI controls nest deeper than %d levels: the %s fails";

// Clear wins over set: with old 0x5, clear 0x1 and set 0x3, (0x5 | 0x3) & ~0x1 gives 0x6.
int32_t Modified(int32_t old, int32_t clear, int32_t set) { return (old | set) & ~clear; }

} // namespace

// ---------------------------------------------------------------- reflection accessors

struct GUIControlAccess {
    // The class name comes from m_nCLSID through the class table; an id outside the table shows as
    // an empty string.
    static bool GetClassName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        const char16_t* name = ClassNameById(static_cast<const CGUIControl3*>(self)->m_nCLSID);
        out.SetString(name ? name : u"");
        return true;
    }
    // The editor sees the queue as a bool that is true while one exists.
    static bool GetQueue(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(static_cast<const CGUIControl3*>(self)->m_pMsgQueue != nullptr);
        return true;
    }
    // Turning the bool on creates a queue and turning it off deletes it, so the editor changes the
    // control itself and not only a field.
    static bool SetQueue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* c = static_cast<CGUIControl3*>(self);
        if (in.m_blValue)
            c->CreateMsgQueue();
        else
            c->DeleteMsgQueue();
        return true;
    }
    // Enabling makes the balloon at once and disabling drops it, so the flag and the balloon's
    // existence agree after any edit.
    static bool SetToolTipEnable(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* c = static_cast<CGUIControl3*>(self);
        c->m_blSysToolTipEnable = in.m_blValue;
        if (in.m_blValue)
            c->MakeToolTipBalloon();
        else
            c->DropToolTipBalloon();
        return true;
    }
    static bool GetBalloon(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetObject(static_cast<const CGUIControl3*>(self)->m_pSysToolTipBalon);
        return true;
    }
};

// The editor's field list: each group opened here is closed by a matching QX_EDIT_GROUP_END, inner
// group first. Class ID and Balon have no setter, so they are read only.
constinit const CEditParamDesc CGUIControl3::s_arrEditParams[] = {
    EditParamGroup(u"Common properties"),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"Class ID", &GUIControlAccess::GetClassName, nullptr),
    EditParam<&CGUIControl3::m_strID>(u"m_strID", u"ID"),
    EditParamFlags<&CGUIControl3::m_nCtrlStateFlags>(u"m_nCtrlStateFlags", u"CtrlStateFlags", &kStateFlagTable),
    EditParamFlags<&CGUIControl3::m_nGUICtrlFlags>(u"m_nGUICtrlFlags", u"GUICtrlFlags", &kCtrlFlagTable),
    EditParamFlags<&CGUIControl3::m_nMsgEventFlags>(u"m_nMsgEventFlags", u"MsgEventFlags", &kMsgEventFlagTable),
    EditParam<&CGUIControl3::m_vPos>(u"m_vPos", u"vPos"),
    EditParam<&CGUIControl3::m_vScale>(u"m_vScale", u"vScale"),
    EditParamAngle<&CGUIControl3::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    EditParam<&CGUIControl3::m_fAlpha>(u"m_fAlpha", u"Alpha"),
    EditParamCustom(u"m_pMsgQueue", nEPT_Bool, u"Message queue", &GUIControlAccess::GetQueue,
                    &GUIControlAccess::SetQueue),
    EditParam<&CGUIControl3::m_strMouseCurID>(u"m_strMouseCurID", u"Mouse CursorID"),
    EditParamGroup(u"SysToolTip"),
    EditParam<&CGUIControl3::m_blSysToolTipEnable>(u"m_blSysToolTipEnable", u"Enable")
        .WithSet(&GUIControlAccess::SetToolTipEnable),
    EditParam<&CGUIControl3::m_fSysToolTipDelay>(u"m_fSysToolTipDelay", u"Show Delay"),
    EditParam<&CGUIControl3::m_vSysToolTipPlacement>(u"m_vSysToolTipPlacement", u"ToolTip Pos"),
    EditParamCustom(u"m_pSysToolTipBalon", nEPT_Object, u"Balon", &GUIControlAccess::GetBalloon, nullptr)
        .EditFlags(0x710),
    QX_EDIT_GROUP_END(u"SysToolTip"),
    QX_EDIT_GROUP_END(u"Common properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIControl3, nullptr);

// ---------------------------------------------------------------- lifetime

CGUIControl3::CGUIControl3() = default;

// CGUIControl3:: is named so that the base Clear runs, even though the call is virtual.
CGUIControl3::~CGUIControl3()
{
    // Clear is virtual: by now the derived parts are gone, and each derived
    // destructor ran its own Clear already.
    CGUIControl3::Clear();
}

// The balloon goes first, since it holds a reference back to this control. The parent reference is
// released, while the handler is only forgotten and never released here.
void CGUIControl3::Clear()
{
    DropToolTipBalloon();
    ReleaseAndNull(m_pParent);
    m_pHandler = nullptr;
    DeleteMsgQueue();
    m_strID.Free();
    m_strMouseCurID.Free();
}

// Counted: the old parent is released and the new one referenced.
void CGUIControl3::SetParent(CGUIControl3* parent) { AssignRef(m_pParent, parent); }

// The base version only asks for its rectangle and drops it; containers override this to recompute
// theirs.
void CGUIControl3::Refresh()
{
    CGRect rc;
    GetRect(rc);
}

// An empty id on either side compares equal (0), so an unnamed control matches any id and any
// control matches an empty one.
int CGUIControl3::CompareID(const char16_t* id) const
{
    if (!m_strID.HasText() || !id || !*id)
        return 0;
    const int c = m_strID.Compare(id);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------- the record

bool CGUIControl3::Serialize(CGRecord& r)
{
    // The class id goes before the common record, which is what LoadChild reads first to pick the
    // class to create.
    if (!KindWordOnWrite(r, m_nCLSID))
        return false;
    return SerializeCommon(r);
}

// The record grows by version: each block below is read or written only when the version is at
// least its number, so older records load with later fields left at their current values.
bool CGUIControl3::SerializeCommon(CGRecord& r)
{
    int32_t version = 0;
    if (!r.Version(version, kRecordVersion, 0))
        return false;
    if (version >= 1) {
        r.String(m_strID);
        r.String(m_strMouseCurID);
        r.Int32(m_nCtrlStateFlags);
        r.Int32(m_nGUICtrlFlags);
        r.Int32(m_nMsgEventFlags);
        r.Float(m_vPos.x);
        r.Float(m_vPos.y);
        r.Float(m_vPos.z);
        r.Float(m_vScale.x);
        r.Float(m_vScale.y);
        r.Float(m_vScale.z);
        r.Float(m_fAngleZ);
        r.Float(m_fAlpha);
        r.Int32(m_nFadeKind);
        r.Float(m_fFadeValue);
        r.Float(m_fFadeInSpeed);
        r.Float(m_fFadeOutSpeed);
        r.Int32(m_nSavedFlags);
    }
    if (version >= 2) {
        int32_t hasQueue = m_pMsgQueue ? 1 : 0;
        // On reading, a nonzero flag makes a queue and sets WantTU, as the fade and zoom starters
        // also do.
        if (r.Int32(hasQueue) && r.IsReading() && hasQueue != 0) {
            CreateMsgQueue();
            m_nGUICtrlFlags |= kGUICtrl_WantTU;
        }
    }
    if (version >= 3) {
        r.Float(m_fZoomValue);
        r.Float(m_fZoomInSpeed);
        r.Float(m_fZoomOutSpeed);
    }
    if (version >= 4) {
        r.Bool8(m_blSysToolTipEnable);
        r.Float(m_fSysToolTipCountdown);
        r.Float(m_fSysToolTipDelay);
        r.Float(m_vSysToolTipPlacement.x);
        r.Float(m_vSysToolTipPlacement.y);
        r.Bool8(m_blSysToolTipArmed);
        int32_t hasBalloon = m_pSysToolTipBalon ? 1 : 0;
        // The flag is written as 1 only when a balloon exists; on reading, a zero flag leaves
        // whatever balloon the control already has.
        if (r.Int32(hasBalloon) && hasBalloon != 0) {
            if (r.IsWriting()) {
                m_pSysToolTipBalon->Serialize(r);
            } else {
                // The writer's balloon record starts with its class id; the reader discards it and
                // always makes the balloon through MakeToolTipBalloon.
                int32_t ignoredClassID = 0;
                // The balloon's class comes with the HUD: until it is
                // registered, a record that carries one cannot be read.
                if (!r.Int32(ignoredClassID) || !MakeToolTipBalloon())
                    return r.Fail();
                // The guard counts nesting for as long as it lives, so a balloon whose own record
                // holds deeper controls is refused past the limit.
                CGRecordDepth depth(r, ERecordNesting::Controls, kControlNestingRefusal);
                if (depth.TooDeep() || !m_pSysToolTipBalon->Serialize(r))
                    return r.Fail();
            }
        }
    }
    // A read control never resumes a saved fade: it comes back with no fade running and fully
    // faded in, whatever the record held.
    if (r.IsReading()) {
        m_nFadeKind = nGUIFade_None;
        m_fFadeValue = 1.0f;
    }
    return r.Ok();
}

// ---------------------------------------------------------------- services

CGUIManager3* CGUIControl3::GetManager() const { return m_pParent ? m_pParent->GetManager() : nullptr; }

// The base only forwards to the parent, so a control with no parent gets null here and in the two
// neighbours.
CGImgFontR* CGUIControl3::GetFont(const char16_t* name) const
{
    return m_pParent ? m_pParent->GetFont(name) : nullptr;
}

const char16_t* CGUIControl3::GetLocString(const char16_t* id) const
{
    return m_pParent ? m_pParent->GetLocString(id) : nullptr;
}

bool CGUIControl3::GetManagerScreenRect(CGRect& out) const
{
    // GetManager's result is adopted, so the reference it hands out is released when the function
    // returns.
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!manager)
        return false;
    out = manager->GetScreenRect();
    return true;
}

// ---------------------------------------------------------------- device and frame work

void CGUIControl3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pHandler)
        m_pHandler->OnRestoreResources(renderer, kind);
}

void CGUIControl3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pHandler)
        m_pHandler->OnReleaseResources(renderer, kind);
}

void CGUIControl3::Relocalise()
{
    if (m_pHandler)
        m_pHandler->OnRelocalise();
}

bool CGUIControl3::DrawOverlay(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The balloon is drawn only when the tooltip is enabled and armed, the balloon exists and the
    // countdown has reached zero; Share keeps it alive during Draw.
    if (m_blSysToolTipEnable && m_blSysToolTipArmed && m_pSysToolTipBalon && m_fSysToolTipCountdown <= 0.0f)
        CRefPtr<CGUIControl3>::Share(m_pSysToolTipBalon)->Draw(renderer);
    if ((m_nHandlerMask & kGUIHandler_AfterDraw) && m_pHandler)
        m_pHandler->OnAfterDraw(renderer);
    return true;
}

void CGUIControl3::Update(float dt)
{
    // A handler may close this control's window from here: the control stays
    // alive for the rest of the call.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    // The fade runs first, so the update handler already sees this frame's fade value and any
    // OnFadeDone it caused.
    RunFade(dt);
    if ((m_nHandlerMask & kGUIHandler_Update) && m_pHandler)
        m_pHandler->OnUpdate(dt);
    // One queued message is handled per update, not the whole queue.
    DrainOneQueuedMessage();
    // The countdown keeps falling past zero while armed. With a delay of 0.5 and dt of 0.2 it
    // reads 0.3, 0.1, then -0.1, so the balloon shows from the third update.
    if (m_blSysToolTipArmed && m_blSysToolTipEnable)
        m_fSysToolTipCountdown -= dt;
}

// ---------------------------------------------------------------- fades and zooms

void CGUIControl3::StartFade(int32_t kind)
{
    // A fade that replaces a running one keeps the flags saved by the first,
    // so that the flags of the fade's start come back at its end.
    if (m_nFadeKind == nGUIFade_None)
        m_nSavedFlags = m_nGUICtrlFlags;
    // A new fade simply replaces the running one; only its kind changes here, and the caller sets
    // the value and speed.
    m_nFadeKind = kind;
}

// Runs from 0 to 1 at speed per second: speed 2 with dt 0.3 gives 0.6, then 1.2, clamped to 1, so
// it ends on the second update.
void CGUIControl3::FadeIn(float speed)
{
    StartFade(nGUIFade_In);
    m_fFadeValue = 0.0f;
    m_fFadeInSpeed = speed;
    m_nGUICtrlFlags |= kGUICtrl_WantTU;
}

void CGUIControl3::FadeOut(float speed)
{
    StartFade(nGUIFade_Out);
    m_fFadeValue = 1.0f;
    m_fFadeOutSpeed = speed;
    // Visible is forced on for the fade; RunFade restores the saved flags at the end and then
    // clears Visible.
    m_nGUICtrlFlags |= kGUICtrl_Visible | kGUICtrl_WantTU;
}

void CGUIControl3::ZoomIn(float speed)
{
    StartFade(nGUIFade_ZoomIn);
    m_fZoomValue = 0.0f;
    m_fZoomInSpeed = speed;
    m_nGUICtrlFlags |= kGUICtrl_WantTU;
}

void CGUIControl3::ZoomOut(float speed)
{
    StartFade(nGUIFade_ZoomOut);
    m_fZoomValue = 1.0f;
    m_fZoomOutSpeed = speed;
    m_nGUICtrlFlags |= kGUICtrl_WantTU;
}

// Steps the running fade or zoom by dt times its speed and clamps it at 0 or 1. done carries the
// finished kind to OnFadeDone: 0 fade in, 1 fade out, 2 zoom in, 3 zoom out, and -1 while still
// running.
void CGUIControl3::RunFade(float dt)
{
    int32_t done = -1;
    switch (m_nFadeKind) {
    case nGUIFade_In:
        m_fFadeValue += dt * m_fFadeInSpeed;
        if (m_fFadeValue >= 1.0f) {
            m_fFadeValue = 1.0f;
            done = 0;
        }
        break;
    case nGUIFade_Out:
        m_fFadeValue -= dt * m_fFadeOutSpeed;
        if (m_fFadeValue <= 0.0f) {
            m_fFadeValue = 0.0f;
            done = 1;
        }
        break;
    case nGUIFade_ZoomIn:
        m_fZoomValue += dt * m_fZoomInSpeed;
        if (m_fZoomValue >= 1.0f) {
            m_fZoomValue = 1.0f;
            done = 2;
        }
        break;
    case nGUIFade_ZoomOut:
        m_fZoomValue -= dt * m_fZoomOutSpeed;
        if (m_fZoomValue <= 0.0f) {
            m_fZoomValue = 0.0f;
            done = 3;
        }
        break;
    default:
        break;
    }
    if (done < 0)
        return;
    // Restoring the saved flags drops the WantTU and Visible bits the starters added, unless they
    // were already set when the first fade began.
    m_nGUICtrlFlags = m_nSavedFlags;
    m_nFadeKind = nGUIFade_None;
    // Only a finished fade out hides the control; the other three leave the saved Visible bit as
    // it was.
    if (done == 1)
        m_nGUICtrlFlags &= ~kGUICtrl_Visible;
    if (m_pHandler)
        m_pHandler->OnFadeDone(done);
}

// ---------------------------------------------------------------- flags

int32_t CGUIControl3::ModifyGUICtrlFlags(int32_t clear, int32_t set)
{
    // The new value is both stored and returned.
    return m_nGUICtrlFlags = Modified(m_nGUICtrlFlags, clear, set);
}

int32_t CGUIControl3::ModifyCtrlStateFlags(int32_t clear, int32_t set)
{
    return m_nCtrlStateFlags = Modified(m_nCtrlStateFlags, clear, set);
}

int32_t CGUIControl3::ModifyMsgEventFlags(int32_t clear, int32_t set)
{
    return m_nMsgEventFlags = Modified(m_nMsgEventFlags, clear, set);
}

// Visible only when this control and every parent up to the root have the Visible bit.
bool CGUIControl3::IsVisible() const
{
    if (!(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    return !m_pParent || m_pParent->IsVisible();
}

// ---------------------------------------------------------------- transforms

void CGUIControl3::GetLocalTransform(CGMatrix& out) const
{
    // Zoom scales x and y but not z: scale (2, 2, 1) at zoom 0.5 becomes (1, 1, 1), so a zoom of 0
    // flattens the control to nothing.
    const CGVector3 scale{m_vScale.x * m_fZoomValue, m_vScale.y * m_fZoomValue, m_vScale.z};
    out = BuildLocalTransform(m_vPos, scale, m_fAngleZ);
}

bool CGUIControl3::LocalRectHolds(const CGRect& rc, float x, float y) const
{
    CGMatrix local;
    GetLocalTransform(local);
    // The rectangle is moved into the parent's space and tested there, so x and y are points in
    // the parent's space.
    return RectHolds(TransformedRect(rc, local), x, y);
}

bool CGUIControl3::HitLocalRect(const CGRect& rc, float x, float y, float* depth, bool visibleOnly) const
{
    if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    if (!LocalRectHolds(rc, x, y))
        return false;
    // The reported depth is this control's own z, whatever was hit.
    if (depth)
        *depth = m_vPos.z;
    return true;
}

void CGUIControl3::LocalRectBounds(const CGRect& rc, CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    TransformRectBounds(out, rc, local);
}

void CGUIControl3::GetWorldTransform(CGMatrix& out) const
{
    // Recurses to the root: the local transform goes on the left of the parent's world transform
    // in the product.
    GetLocalTransform(out);
    if (m_pParent) {
        CGMatrix parent;
        m_pParent->GetWorldTransform(parent);
        out = out * parent;
    }
}

float CGUIControl3::GetWorldAlpha() const
{
    // Fade value and alpha multiply down the chain: fade 0.5 and alpha 0.8 under a parent of world
    // alpha 0.5 give 0.2.
    const float own = m_fFadeValue * m_fAlpha;
    return m_pParent ? own * m_pParent->GetWorldAlpha() : own;
}

bool CGUIControl3::ToLocalPoint(float& x, float& y) const
{
    CGMatrix m;
    GetLocalTransform(m);
    // A transform with no inverse, such as a zoom of 0, fails the call and leaves x and y
    // unchanged.
    if (!m.Invert())
        return false;
    CGVector2 p{x, y};
    p.Transform(m);
    x = p.x;
    y = p.y;
    return true;
}

// ---------------------------------------------------------------- mouse

int CGUIControl3::MouseHitResult(float x, float y)
{
    // A control that wants input, is not disabled and is hit returns Hit, plus Consumed when it
    // has CatchUI. A CatchUI control that is disabled or lacks WantUI still returns Consumed on a
    // hit, so the click goes no further. Anything else gives 0.
    const bool catches = (m_nGUICtrlFlags & kGUICtrl_CatchUI) != 0;
    if ((m_nGUICtrlFlags & kGUICtrl_WantUI) && !(m_nCtrlStateFlags & kGUIState_Disabled) &&
        HitTest(x, y, nullptr, true))
        return catches ? kGUIMouse_Hit | kGUIMouse_Consumed : kGUIMouse_Hit;
    if (catches && HitTest(x, y, nullptr, true))
        return kGUIMouse_Consumed;
    return 0;
}

int CGUIControl3::OnLButtonDown(float x, float y, uint32_t)
{
    const int result = MouseHitResult(x, y);
    // The command is posted under the control's id and only on a hit, never on a bare Consumed.
    if ((result & kGUIMouse_Hit) && (m_nGUICtrlFlags & kGUICtrl_LBtnDownPostsCmd)) {
        CGString id = m_strID;
        PostMessage(id.c_str(), c_nGUIMsg3_Command, 0, nullptr, 0);
    }
    return result;
}

int CGUIControl3::OnLButtonUp(float x, float y, uint32_t) { return MouseHitResult(x, y); }

int CGUIControl3::OnRButtonDown(float x, float y, uint32_t) { return MouseHitResult(x, y); }

int CGUIControl3::OnRButtonUp(float x, float y, uint32_t) { return MouseHitResult(x, y); }

int CGUIControl3::OnMouseMove(float x, float y, uint32_t)
{
    const int result = MouseHitResult(x, y);
    if (result & kGUIMouse_Hit) {
        // Arming happens only on the first hit move, so further moves over the control do not
        // restart the delay.
        if (!m_blSysToolTipArmed) {
            m_blSysToolTipArmed = true;
            m_fSysToolTipCountdown = m_fSysToolTipDelay;
        }
        if (m_blSysToolTipEnable && m_pSysToolTipBalon) {
            if (IGUIToolTipBalloon* balloon = AsToolTipBalloon(m_pSysToolTipBalon)) {
                // The balloon follows the cursor at the placement offset and is then kept inside
                // the screen.
                balloon->SetBalloonPosition(
                    CGVector3{x + m_vSysToolTipPlacement.x, y + m_vSysToolTipPlacement.y, 0.0f});
                balloon->FitToScreen();
            }
        }
    }
    return result;
}

// Leaving or deactivating disarms the tooltip, which stops both the countdown and the overlay
// drawing.
void CGUIControl3::OnMouseLeave(uint32_t) { m_blSysToolTipArmed = false; }

void CGUIControl3::OnDeactivate() { m_blSysToolTipArmed = false; }

int CGUIControl3::UpdateCursor(float, float, uint32_t)
{
    // A disabled control or one with no cursor id leaves the cursor to others by returning 0.
    if ((m_nCtrlStateFlags & kGUIState_Disabled) || !m_strMouseCurID.HasText())
        return 0;
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    if (manager)
        manager->SetMouseCursor(m_strMouseCurID.c_str());
    // CursorSet is returned even when no manager was reached to take the cursor.
    return kGUIMouse_CursorSet;
}

// ---------------------------------------------------------------- tooltip balloon

bool CGUIControl3::MakeToolTipBalloon()
{
    // Calling again with a balloon already present does nothing and succeeds.
    if (m_pSysToolTipBalon)
        return true;
    CGUIControl3* balloon = CreateByClassId(GUICLSID_BalonMsg);
    if (!balloon)
        return false;
    // A created object that is not an IGUIToolTipBalloon is released and counts as failure, so a
    // held balloon can always be positioned in OnMouseMove.
    if (!AsToolTipBalloon(balloon)) {
        balloon->Release();
        return false;
    }
    // The balloon takes a counted reference to this control as its parent, which is why Clear
    // drops it first.
    balloon->SetParent(this);
    m_pSysToolTipBalon = balloon;
    return true;
}

void CGUIControl3::DropToolTipBalloon()
{
    // The balloon links back to this control: cleared before it goes.
    ReleaseBackLinked(m_pSysToolTipBalon, [](CGUIControl3& balloon) { balloon.Clear(); });
}

// ---------------------------------------------------------------- paths and children

CGUIControl3* CGUIControl3::FindByPath(const char16_t* path, const char16_t* childID)
{
    // Path segments end in backslashes, as GetPath writes them. For "W\Btn\" at W the head "W"
    // matches and "Btn\" goes to each child in turn; at Btn nothing remains, so Btn itself is
    // returned, or its child childID when one is given. The result carries a new reference.
    const char16_t* rest = nullptr;
    // With no path, only this control is matched, and only by childID.
    if (!path || !*path) {
        if (childID && m_strID.HasText() && m_strID.Equals(childID)) {
            AddRef();
            return this;
        }
        return nullptr;
    }
    const char16_t* slash = path;
    while (*slash && *slash != u'\\')
        ++slash;
    if (*slash) {
        CGString head;
        head.AssignN(static_cast<int>(slash - path), path);
        // A segment must equal a nonempty id; the first child that resolves the rest wins.
        if (!m_strID.Equals(head.c_str()) || !m_strID.HasText())
            return nullptr;
        rest = slash + 1;
        if (*rest) {
            if (!IsContainer())
                return nullptr;
            for (int i = 0; i < GetChildCount(); ++i) {
                CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Adopt(GetChild(i));
                if (!child)
                    continue;
                if (CGUIControl3* found = child->FindByPath(rest, childID))
                    return found;
            }
            return nullptr;
        }
    } else if (!m_strID.HasText() || !m_strID.Equals(path)) {
        return nullptr;
    }
    if (!childID) {
        AddRef();
        return this;
    }
    // A control that is not a container has no children to search, so it returns null for any
    // childID.
    return IsContainer() ? FindChild(childID) : nullptr;
}

// The root clears out first and every level appends its id and a backslash: root W with child Btn
// gives "W\Btn\".
void CGUIControl3::GetPath(CGString& out) const
{
    if (m_pParent)
        m_pParent->GetPath(out);
    else
        out.Free();
    out.Append(m_strID.c_str());
    out.Append(u"\\");
}

// False when no child has the id or the child refuses the text.
bool CGUIControl3::SetChildText(const char16_t* id, const char16_t* text)
{
    CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Adopt(FindChild(id));
    return child && child->SetText(text);
}

const char16_t* CGUIControl3::GetChildText(const char16_t* id) const
{
    CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Adopt(FindChild(id));
    return child ? child->GetText() : nullptr;
}

namespace {

// The modify operation of the found control (taken over with its reference),
// or 0 when none was found.
int32_t ModifyFoundFlags(CGUIControl3* found, int32_t (CGUIControl3::*modify)(int32_t, int32_t), int32_t set,
                         int32_t clear)
{
    CRefPtr<CGUIControl3> held = CRefPtr<CGUIControl3>::Adopt(found);
    return held ? (held.Get()->*modify)(clear, set) : 0;
}

} // namespace

int32_t CGUIControl3::ModifyChildGUICtrlFlags(const char16_t* id, int32_t set, int32_t clear)
{
    return ModifyFoundFlags(FindChild(id), &CGUIControl3::ModifyGUICtrlFlags, set, clear);
}

int32_t CGUIControl3::ModifyGUICtrlFlagsByPath(const char16_t* path, int32_t set, int32_t clear)
{
    return ModifyFoundFlags(FindByPath(path, nullptr), &CGUIControl3::ModifyGUICtrlFlags, set, clear);
}

int32_t CGUIControl3::ModifyChildCtrlStateFlags(const char16_t* id, int32_t set, int32_t clear)
{
    return ModifyFoundFlags(FindChild(id), &CGUIControl3::ModifyCtrlStateFlags, set, clear);
}

int32_t CGUIControl3::ModifyCtrlStateFlagsByPath(const char16_t* path, int32_t set, int32_t clear)
{
    return ModifyFoundFlags(FindByPath(path, nullptr), &CGUIControl3::ModifyCtrlStateFlags, set, clear);
}

int32_t CGUIControl3::ModifyChildMsgEventFlags(const char16_t* id, int32_t set, int32_t clear)
{
    return ModifyFoundFlags(FindChild(id), &CGUIControl3::ModifyMsgEventFlags, set, clear);
}

bool CGUIControl3::ShowChild(const char16_t* id, bool show)
{
    CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Adopt(FindChild(id));
    if (!child)
        return false;
    // Only the Visible bit changes, set to show and cleared to hide.
    child->ModifyGUICtrlFlags(show ? 0 : kGUICtrl_Visible, show ? kGUICtrl_Visible : 0);
    return true;
}

// Reads the child's own Visible bit, without the parent chain that IsVisible checks.
bool CGUIControl3::IsChildVisible(const char16_t* id) const
{
    CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Adopt(FindChild(id));
    return child && (child->m_nGUICtrlFlags & kGUICtrl_Visible);
}

// ---------------------------------------------------------------- copying

// By hand: the handler mask and the running fade's kind and value are state
// the record does not keep (a reader resets the fade), and a copy takes no
// message queue where the record would make one.
bool CGUIControl3::CopyFrom(const CGUIControl3* other)
{
    // A null source or copying onto itself returns false with nothing changed.
    if (!other || other == this)
        return false;
    m_strID = other->m_strID;
    // The copy never gets the same id as its source, so id lookups still find the original.
    m_strID.Append(u"_clone");
    m_nHandlerMask = other->m_nHandlerMask;
    m_nCtrlStateFlags = other->m_nCtrlStateFlags;
    m_nGUICtrlFlags = other->m_nGUICtrlFlags;
    m_nMsgEventFlags = other->m_nMsgEventFlags;
    m_vPos = other->m_vPos;
    m_vScale = other->m_vScale;
    m_fAngleZ = other->m_fAngleZ;
    m_fAlpha = other->m_fAlpha;
    m_strMouseCurID = other->m_strMouseCurID;
    m_nFadeKind = other->m_nFadeKind;
    m_nSavedFlags = other->m_nSavedFlags;
    m_fFadeValue = other->m_fFadeValue;
    m_fFadeInSpeed = other->m_fFadeInSpeed;
    m_fFadeOutSpeed = other->m_fFadeOutSpeed;
    m_fZoomValue = other->m_fZoomValue;
    m_fZoomInSpeed = other->m_fZoomInSpeed;
    m_fZoomOutSpeed = other->m_fZoomOutSpeed;
    m_blSysToolTipEnable = other->m_blSysToolTipEnable;
    m_fSysToolTipCountdown = other->m_fSysToolTipCountdown;
    m_fSysToolTipDelay = other->m_fSysToolTipDelay;
    m_vSysToolTipPlacement = other->m_vSysToolTipPlacement;
    m_blSysToolTipArmed = other->m_blSysToolTipArmed;
    // The balloon is copied only when the source has one; an existing balloon stays when the
    // source has none. The parent is not copied.
    if (other->m_pSysToolTipBalon && MakeToolTipBalloon())
        m_pSysToolTipBalon->CopyFrom(other->m_pSysToolTipBalon);
    return true;
}

// Push and pop pair across the scope's lifetime, so the local transform applies to everything
// drawn inside it and is undone at its end.
CGUIControlDrawScope::CGUIControlDrawScope(CQXRenderer* renderer, const CGUIControl3& control)
    : m_pRenderer(renderer)
{
    CGMatrix local;
    control.GetLocalTransform(local);
    m_pRenderer->PushTransform();
    m_pRenderer->MultWorldTransform(local);
}

CGUIControlDrawScope::~CGUIControlDrawScope() { m_pRenderer->PopTransform(); }

// Copies state by writing a record into memory and reading it back. The writer sits in its own
// block, so it is finished before reading starts at position 0.
bool CopyThroughRecord(const std::function<bool(CGRecord&)>& write, const std::function<bool(CGRecord&)>& read)
{
    CGMemBuffer buffer;
    // Appending needs a block to grow.
    if (!buffer.Reserve(256) || !buffer.SetSize(0))
        return false;
    {
        CGRecord r(buffer, CGRecord::Mode::Write);
        if (!write(r) || !r.Ok())
            return false;
    }
    buffer.SetReadPos(0);
    CGRecord r(buffer, CGRecord::Mode::Read);
    return read(r) && r.Ok();
}

// ---------------------------------------------------------------- class table

PFNCreateGUIControl RegisterGUIControlClass(int32_t id, PFNCreateGUIControl create)
{
    // Id 0 and ids past the table are refused with null. For a valid id the previous creator is
    // returned, possibly null, so a caller can put it back.
    if (id < 1 || id >= kGUIClassIDCount)
        return nullptr;
    PFNCreateGUIControl old = s_arrCreate[id];
    s_arrCreate[id] = create;
    return old;
}

CGUIControl3* CreateByClassId(int32_t id)
{
    // Null for id 0, an id out of range or an id with no creator yet.
    if (id < 1 || id >= kGUIClassIDCount || !s_arrCreate[id])
        return nullptr;
    return s_arrCreate[id]();
}

// Unlike creation, id 0 has a name here.
const char16_t* ClassNameById(int32_t id)
{
    if (id < 0 || id >= kGUIClassIDCount)
        return nullptr;
    return kClassNames[id];
}

// Only for reading: it reads the class id, makes the control and reads the rest of its record into
// it. A new reference is returned, or null with the record failed.
CGUIControl3* LoadChild(CGUIControl3* parent, CGRecord& r)
{
    int32_t id = -1;
    if (!r.IsReading() || !r.Int32(id))
        return nullptr;
    CGUIControl3* child = CreateByClassId(id);
    if (!child) {
        // The id is kept so a caller can ask which class was missing.
        s_nUnknownClassID = id;
        r.Fail();
        return nullptr;
    }
    CGRecordDepth depth(r, ERecordNesting::Controls, kControlNestingRefusal);
    // The parent is set before reading, so the child can already reach it while its record is
    // read.
    child->SetParent(parent);
    if (depth.TooDeep() || !child->Serialize(r) || !r.Ok()) {
        // Children and parents hold each other: the half-read tree is
        // cleared before the last reference goes.
        child->Clear();
        child->Release();
        r.Fail();
        return nullptr;
    }
    return child;
}

// Read once: the pending id is returned and reset to -1.
int32_t TakeUnknownGUIClassID()
{
    const int32_t id = s_nUnknownClassID;
    s_nUnknownClassID = -1;
    return id;
}

IGUIToolTipBalloon* AsToolTipBalloon(CGUIControl3* control)
{
    // Null for a null control or for one that does not implement the balloon interface.
    return control ? dynamic_cast<IGUIToolTipBalloon*>(control) : nullptr;
}

} // namespace QX20
