// The push button: record, looks, the click and hover logic, blinking and
// the fade of the over look, level commands.

#include "gui/gui_button.h"

#include <cmath>
#include <new>

#include "core/chanel_data.h"
#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_blocks.h"
#include "gui/gui_control_parts.h"
#include "gui/gui_manager.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

// ---------------------------------------------------------------- reflection

struct GUIButtonAccess {
    // Read side of the "Delete ChanelData" button entry; it always reports true.
    static bool GetTrue(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(true);
        return true;
    }
    static bool DeleteChanel(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
    {
        // Drops the channel through SetChanelCmd, the same path the copy and data blocks use.
        static_cast<CGUIButton3*>(self)->SetChanelCmd(nullptr);
        return true;
    }
    static bool SetBlink(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* b = static_cast<CGUIButton3*>(self);
        // Passes the current speed, so only the mode changes; the blink value is reset as
        // SetBlinkMode does.
        return b->SetBlinkMode(in.m_blValue, b->m_fDA);
    }
    // The hover delay and the fade run in the frame update.
    static bool SetFadeTime(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* b = static_cast<CGUIButton3*>(self);
        b->m_fFadeMouseOverTime = in.m_fValue;
        // WantTU is only added here, never removed, so the frame update keeps running for the
        // delay.
        b->m_nGUICtrlFlags |= kGUICtrl_WantTU;
        return true;
    }
    static bool SetDelay(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* b = static_cast<CGUIButton3*>(self);
        b->m_fOnMouseOverExecCmdDelay = in.m_fValue;
        b->m_nGUICtrlFlags |= kGUICtrl_WantTU;
        return true;
    }
};

// Entries are edited in this order; the setters on the delay, fade time and blink mode make the
// change take effect at once. QX_DEFINE_EDIT_PARAMS chains this table after CGUIControl3's.
constinit const CEditParamDesc CGUIButton3::s_arrEditParams[] = {
    EditParamGroup(u"Button properties"),
    EditParam<&CGUIButton3::m_blActiveAreaEnable>(u"m_blActiveAreaEnable", u"Active Area Enable"),
    EditParam<&CGUIButton3::m_blOnlyActiveAreaCollision>(u"m_blOnlyActiveAreaCollision",
                                                         u"ONLY Active Area Collizion"),
    EditParam<&CGUIButton3::m_blDrawActiveRect>(u"m_blDrawActiveRect", u"Draw Active Area"),
    EditParam<&CGUIButton3::m_rcActiveArea>(u"m_rcActiveArea", u"Active Area"),
    EditParamSysCmd<&CGUIButton3::m_nSysCmdID>(),
    EditParam<&CGUIButton3::m_strUserCmdID>(u"m_strUserCmdID", u"User Command ID"),
    EditParamObject<&CGUIButton3::m_pNormalGeometry>(u"m_pNormalGeometry", u"Normal Geometry", kEditFlagsHeldClass),
    EditParamObject<&CGUIButton3::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry", kEditFlagsHeldClass),
    EditParamObject<&CGUIButton3::m_pPressGeometry>(u"m_pPressGeometry", u"Click Geometry", kEditFlagsHeldClass),
    EditParamObject<&CGUIButton3::m_pDisableGeometry>(u"m_pDisableGeometry", u"Disable Geometry",
                                                      kEditFlagsHeldClass),
    EditParamColorWord<&CGUIButton3::m_dwTextColorN>(u"m_dwTextColorN", u"TextColor Normal"),
    EditParamColorWord<&CGUIButton3::m_dwTextColorMO>(u"m_dwTextColorMO", u"TextColor MouseOver"),
    EditParamColorWord<&CGUIButton3::m_dwTextColorMC>(u"m_dwTextColorMC", u"TextColor MouseClick"),
    EditParamColorWord<&CGUIButton3::m_dwTextColorDis>(u"m_dwTextColorDis", u"TextColor Disabled"),
    EditParamLabelEnable<CGUIButton3>(),
    EditParamLabel<CGUIButton3>(),
    EditParam<&CGUIButton3::m_strChanelID>(u"m_strChanelID", u"Command ChanelID"),
    EditParamCustom(u"cmd_del_chanel", nEPT_Button, u"Delete ChanelData", &GUIButtonAccess::GetTrue,
                    &GUIButtonAccess::DeleteChanel),
    EditParamObject<&CGUIButton3::m_pChanelCmd>(u"m_pChanelCmd", u"Command Chanel Data", kEditFlagsHeldClass,
                                                &g_ChanelDataKinds),
    EditParamObject<&CGUIButton3::m_pOnCmdMsgArray>(u"m_pOnCmdMsgArray", u"Command GUIMsg Array",
                                                    kEditFlagsHeldClass),
    EditParam<&CGUIButton3::m_fOnMouseOverExecCmdDelay>(u"m_fOnMouseOverExecCmdDelay", u"OnMouseOver ExecCmd Delay")
        .WithSet(&GUIButtonAccess::SetDelay),
    EditParamObject<&CGUIButton3::m_pOnMouseOverCmdMsgArray>(u"m_pOnMouseOverCmdMsgArray",
                                                             u"OnMouseOver GUIMsg Array", kEditFlagsHeldClass),
    EditParamObject<&CGUIButton3::m_pOnMouseLeaveCmdMsgArray>(u"m_pOnMouseLeaveCmdMsgArray",
                                                              u"OnMouseLeave GUIMsg Array", kEditFlagsHeldClass),
    EditParam<&CGUIButton3::m_blEnableFadeMouseOver>(u"m_blEnableFadeMouseOver", u"Enable FadeMouseOver"),
    EditParam<&CGUIButton3::m_fFadeMouseOverTime>(u"m_fFadeMouseOverTime", u"FadeMouseOver Time")
        .WithSet(&GUIButtonAccess::SetFadeTime),
    EditParam<&CGUIButton3::m_blBlinkMode>(u"m_blBlinkMode", u"Blink Mode").WithSet(&GUIButtonAccess::SetBlink),
    EditParam<&CGUIButton3::m_fDA>(u"m_fDA", u"Blink Speed"),
    QX_EDIT_GROUP_END(u"Button properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIButton3, &CGUIControl3::s_EditParams);

// ---------------------------------------------------------------- lifetime

CGUIButton3::CGUIButton3()
{
    // New buttons take the "btn_" ID, want pointer input and start in the Normal state.
    m_nCLSID = GUICLSID_Button;
    m_strID.Assign(u"btn_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
    // The three message lists exist from the start, so firing and copying find them; CopyFrom
    // creates any that are missing.
    MakeInto(m_pOnCmdMsgArray);
    MakeInto(m_pOnMouseOverCmdMsgArray);
    MakeInto(m_pOnMouseLeaveCmdMsgArray);
}

// Qualified so the button's own Clear runs, which in turn calls the labelled base's Clear.
CGUIButton3::~CGUIButton3() { CGUIButton3::Clear(); }

void CGUIButton3::Clear()
{
    // Each list is emptied before it is released.
    for (CGUIMessageArray** list : {&m_pOnCmdMsgArray, &m_pOnMouseOverCmdMsgArray, &m_pOnMouseLeaveCmdMsgArray})
        ReleaseBackLinked(*list, [](CGUIMessageArray& l) { l.Clear(); });
    ReleaseAndNull(m_pChanelCmd);
    // Setting each look to null releases the four geometries.
    for (int i = 0; i < kLookCount; ++i)
        SetLook(i, nullptr);
    m_strUserCmdID.Free();
    // The base clears last, after the button's own references are gone.
    CGUILabelled3::Clear();
}

// ---------------------------------------------------------------- the record

bool CGUIButton3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = 0;
    // Fields are gated by the record's version: a version 4 record holds commands, channel, looks,
    // label and the command list, but no fade, delay or blink speed, which keep their constructor
    // values.
    if (!r.Version(version, kRecordVersion))
        return false;
    r.UInt32(m_dwTextColorN);
    r.UInt32(m_dwTextColorMO);
    r.UInt32(m_dwTextColorMC);
    r.UInt32(m_dwTextColorDis);
    r.Bool8(m_blActiveAreaEnable);
    RectAsFiveFloats(r, m_rcActiveArea);
    if (version >= 2) {
        r.Int32(m_nSysCmdID);
        r.String(m_strUserCmdID);
    }
    if (version >= 3) {
        r.String(m_strChanelID);
        // Each nested record is only attempted while the stream is still good, so one failure
        // skips the rest.
        if (r.Ok())
            SerializeChanelSlot(r, m_pChanelCmd);
    }
    // Looks go in index order: normal, over, pressed, disabled.
    for (CGExpSimpleGeometryR** look : {&m_pNormalGeometry, &m_pOverGeometry, &m_pPressGeometry, &m_pDisableGeometry})
        if (r.Ok())
            SerializeLookSlot(r, *look);
    if (r.Ok())
        SerializeLabelSlot(r, this, m_pStaticText);
    if (version >= 4 && r.Ok())
        PresenceThenRecord(r, m_pOnCmdMsgArray);
    if (version >= 5) {
        r.Bool8(m_blEnableFadeMouseOver);
        r.Float(m_fFadeMouseOverTime);
    }
    if (version >= 6)
        r.Bool8(m_blOnlyActiveAreaCollision);
    if (version >= 7) {
        r.Float(m_fOnMouseOverExecCmdDelay);
        if (r.Ok())
            PresenceThenRecord(r, m_pOnMouseOverCmdMsgArray);
    }
    // The leave list came with version 9 but stands before the blink speed
    // of version 8, so both forms load.
    if (version >= 9 && r.Ok())
        PresenceThenRecord(r, m_pOnMouseLeaveCmdMsgArray);
    if (version >= 8)
        r.Float(m_fDA);
    // The plain field reads are not checked one by one; any failure among them shows up here.
    return r.Ok();
}

// By hand: the looks are shared, the label and the channel cloned, and the
// blink and fade state is not recorded.
bool CGUIButton3::CopyFrom(const CGUIControl3* other)
{
    // A source that is not a button still counts as copied, with only the base fields taken.
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* b = dynamic_cast<const CGUIButton3*>(other);
    if (!b)
        return true;
    m_blActiveAreaEnable = b->m_blActiveAreaEnable;
    m_blOnlyActiveAreaCollision = b->m_blOnlyActiveAreaCollision;
    m_rcActiveArea = b->m_rcActiveArea;
    m_dwTextColorN = b->m_dwTextColorN;
    m_dwTextColorMO = b->m_dwTextColorMO;
    m_dwTextColorMC = b->m_dwTextColorMC;
    m_dwTextColorDis = b->m_dwTextColorDis;
    for (int i = 0; i < kLookCount; ++i)
        SetLook(i, b->PeekLook(i));
    CloneLabel(this, m_pStaticText, b->m_pStaticText);
    m_blBlinkMode = b->m_blBlinkMode;
    m_fBlinkValue = b->m_fBlinkValue;
    m_fDA = b->m_fDA;
    m_nSysCmdID = b->m_nSysCmdID;
    m_strUserCmdID = b->m_strUserCmdID;
    m_strChanelID = b->m_strChanelID;
    // SetChanelCmd holds the clone through AssignRef, so the reference returned by Clone is
    // released here; a source without a channel clears the button's.
    CGChanelData* chanel = b->m_pChanelCmd ? b->m_pChanelCmd->Clone() : nullptr;
    SetChanelCmd(chanel);
    if (chanel)
        chanel->Release();
    const CGUIMessageArray* sources[] = {b->m_pOnCmdMsgArray, b->m_pOnMouseOverCmdMsgArray,
                                         b->m_pOnMouseLeaveCmdMsgArray};
    CGUIMessageArray** targets[] = {&m_pOnCmdMsgArray, &m_pOnMouseOverCmdMsgArray, &m_pOnMouseLeaveCmdMsgArray};
    // A missing target list is created first; if that fails, that list is left out of the copy.
    for (int i = 0; i < 3; ++i)
        if (*targets[i] || MakeInto(*targets[i]))
            (*targets[i])->CopyFrom(sources[i]);
    m_fOnMouseOverExecCmdDelay = b->m_fOnMouseOverExecCmdDelay;
    m_blEnableFadeMouseOver = b->m_blEnableFadeMouseOver;
    m_fFadeMouseOverTime = b->m_fFadeMouseOverTime;
    m_fFadeRemaining = b->m_fFadeRemaining;
    return true;
}

// ---------------------------------------------------------------- the state block

CGUIControlDataBlock* CGUIButton3::CreateDataBlock() { return CreateFilledDataBlock<CGUIButtonDataBlock>(*this); }

bool CGUIButton3::FillDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::FillDataBlock(block))
        return false;
    // Only button data blocks carry the channel; other block types get the base state alone.
    if (block->GetType() == nGUIDB_Button)
        static_cast<CGUIButtonDataBlock*>(block)->SetChanel(m_pChanelCmd);
    return true;
}

bool CGUIButton3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    // A failed base apply stops before the channel is touched.
    if (!CGUIControl3::ApplyDataBlock(block))
        return false;
    // A block without a channel leaves the button's own.
    if (block->GetType() == nGUIDB_Button)
        if (CGChanelData* chanel = static_cast<CGUIButtonDataBlock*>(block)->PeekChanel())
            SetChanelCmd(chanel);
    return true;
}

// ---------------------------------------------------------------- parts

int CGUIButton3::GetLookIndex() const
{
    // Disabled wins over every other flag and Normal over hover and press: Disabled with MouseOver
    // gives 3. With no state flag the result is -1, for which PeekLook returns null and no base
    // look is drawn.
    if (m_nCtrlStateFlags & kGUIState_Disabled)
        return 3;
    if (m_nCtrlStateFlags & kGUIState_Normal)
        return 0;
    if (m_nCtrlStateFlags & kGUIState_MouseOver)
        return 1;
    if (m_nCtrlStateFlags & kGUIState_MousePressed)
        return 2;
    return -1;
}

// Indices match the record order and Looks(): 0 normal, 1 over, 2 pressed, 3 disabled.
CGExpSimpleGeometryR* CGUIButton3::PeekLook(int index) const
{
    switch (index) {
    case 0:
        return m_pNormalGeometry;
    case 1:
        return m_pOverGeometry;
    case 2:
        return m_pPressGeometry;
    case 3:
        return m_pDisableGeometry;
    default:
        return nullptr;
    }
}

void CGUIButton3::SetLook(int index, CGExpSimpleGeometryR* geometry)
{
    CGExpSimpleGeometryR** slots[] = {&m_pNormalGeometry, &m_pOverGeometry, &m_pPressGeometry, &m_pDisableGeometry};
    // Indices outside 0 to kLookCount-1 are ignored.
    if (index >= 0 && index < kLookCount)
        AssignRef(*slots[index], geometry);
}

bool CGUIButton3::SetBlinkMode(bool on, float speed)
{
    // Turning blink off removes WantTU even when the fade or hover delay had set it.
    ModifyGUICtrlFlags(on ? 0 : kGUICtrl_WantTU, on ? kGUICtrl_WantTU : 0);
    m_blBlinkMode = on;
    m_fDA = speed;
    // On starts the over look invisible and rising; off leaves 1, which Draw does not use while
    // blink is off.
    m_fBlinkValue = on ? 0.0f : 1.0f;
    return true;
}

void CGUIButton3::SetChanelCmd(CGChanelData* chanel) { AssignRef(m_pChanelCmd, chanel); }

uint32_t CGUIButton3::StateTextColor() const
{
    // The order differs from GetLookIndex: Disabled with MousePressed draws the disabled look but
    // with the pressed text colour.
    if (m_nCtrlStateFlags & kGUIState_MousePressed)
        return m_dwTextColorMC;
    if (m_nCtrlStateFlags & kGUIState_MouseOver)
        return m_dwTextColorMO;
    if (m_nCtrlStateFlags & kGUIState_Disabled)
        return m_dwTextColorDis;
    return m_dwTextColorN;
}

// Run before each draw and after each pointer event, so the label follows the state.
void CGUIButton3::UpdateLabelColor() { SetLabelColor(m_pStaticText, StateTextColor()); }

// ---------------------------------------------------------------- commands

void CGUIButton3::OnCommand(uint32_t keys)
{
    // A handler may close the window from any of the three steps.
    CRefPtr<CGUIButton3> self = CRefPtr<CGUIButton3>::Share(this);
    // Local copies keep the posted strings valid if a handler changes or frees the button's own;
    // the keys travel as the message flags.
    const CGString id = m_strID;
    const CGString userCmd = m_strUserCmdID;
    PostMessage(id.c_str(), c_nGUIMsg3_Command, m_nSysCmdID, userCmd.c_str(), static_cast<int32_t>(keys));
    // The list is held by its own reference while it fires.
    if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnCmdMsgArray))
        list->Fire(this);
    // The channel goes to the level last, after the message and the list.
    SendChanelToLevel(*this, m_strChanelID, m_pChanelCmd);
}

// The keys are not used; Update calls this with 0.
void CGUIButton3::OnMouseOverCommand(uint32_t)
{
    if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnMouseOverCmdMsgArray))
        list->Fire(this);
}

bool CGUIButton3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                  int32_t flags)
{
    // A message naming another control is refused at once, before the base sees it.
    if (NamesOtherControl(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_Command) {
        switch (sysCmdID) {
        case 17:  // "Set Blink Mode On"
            return SetBlinkMode(true, m_fDA);
        case 18:  // "Set Blink Mode Off"
            return SetBlinkMode(false, m_fDA);
        // On and Off run the same command, with the message flags passed as keys.
        case 19:  // "Command <On>"
        case 20:  // "Command <Off>"
            OnCommand(static_cast<uint32_t>(flags));
            return true;
        default:
            break;
        }
    }
    return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

bool CGUIButton3::OnLevelCommand(CGChanelData* chanel)
{
    // False when ApplyButtonVisibleOrder yields no order; the channel is only replaced when that
    // order carries nCDF_SetChanelData.
    const CGGUIButtonChanelData* order = ApplyButtonVisibleOrder(*this, chanel);
    if (!order)
        return false;
    if (order->m_nCmdFlags & nCDF_SetChanelData)
        SetChanelCmd(order->GetReturnChanelData());
    return true;
}

// ---------------------------------------------------------------- device and frame work

CGUILooks CGUIButton3::Looks() const
{
    // Same index order as PeekLook.
    return {m_pNormalGeometry, m_pOverGeometry, m_pPressGeometry, m_pDisableGeometry};
}

bool CGUIButton3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    const float a = GetWorldAlpha();
    DrawGeometryAt(renderer, PeekLook(GetLookIndex()), a);
    // While hovered the over look is already the base look, so blink and fade only overlay it in
    // the other states.
    if (!(m_nCtrlStateFlags & kGUIState_MouseOver) && m_pOverGeometry) {
        if (m_blBlinkMode)
            DrawGeometryAt(renderer, m_pOverGeometry, m_fBlinkValue * a);
        if (m_blEnableFadeMouseOver && m_fFadeRemaining > 0.0f) {
            const bool instant = m_fFadeMouseOverTime > -0.00001f && m_fFadeMouseOverTime < 0.00001f;
            // Fade alpha falls linearly: time 0.5, 0.25 remaining and world alpha 1 give 0.5. A
            // fade time within 0.00001 of zero draws at full 1.0.
            DrawGeometryAt(renderer, m_pOverGeometry, instant ? 1.0f : m_fFadeRemaining * a / m_fFadeMouseOverTime);
        }
    }
    if (m_pStaticText) {
        // The label colour is refreshed before drawing, since the state may have changed without a
        // pointer event.
        UpdateLabelColor();
        CRefPtr<CGUIControl3>::Share(m_pStaticText)->Draw(renderer);
    }
    if (m_blDrawActiveRect) {
        renderer->ApplyTransforms();
        // The outline uses the normal text colour scaled by the world alpha.
        renderer->DrawRect(m_rcActiveArea, ScaleColorAlpha(m_dwTextColorN, a));
    }
    return true;
}

void CGUIButton3::Update(float dt)
{
    // Keeps the button alive through the update, since the hover command fires message lists.
    CRefPtr<CGUIButton3> self = CRefPtr<CGUIButton3>::Share(this);
    CGUIControl3::Update(dt);
    if (m_blBlinkMode) {
        // The blink value swings between 0 and 1 at m_fDA per second: at 0.8 with speed 2 and dt
        // 0.3 it reaches 1.4, is clamped to 1 and the speed turns to -2. A negative speed at the
        // start is clamped at 0 and turned positive the same way.
        m_fBlinkValue += dt * m_fDA;
        if (m_fBlinkValue >= 1.0f) {
            m_fBlinkValue = 1.0f;
            m_fDA = -m_fDA;
        }
        if (m_fBlinkValue <= 0.0f) {
            m_fBlinkValue = 0.0f;
            m_fDA = -m_fDA;
        }
    }
    // The countdown stops once below zero; it can pass zero by one step, and Draw only overlays
    // while it is above zero.
    if (m_blEnableFadeMouseOver && m_fFadeRemaining >= 0.0f)
        m_fFadeRemaining -= dt;
    // Stage 1 times the hover; once the delay is reached while still hovered, stage 2 fires the
    // hover command exactly once.
    if (m_nMouseOverStage == 1) {
        m_fMouseOverTimer += dt;
        if (m_fOnMouseOverExecCmdDelay <= m_fMouseOverTimer && (m_nCtrlStateFlags & kGUIState_MouseOver)) {
            m_nMouseOverStage = 2;
            OnMouseOverCommand(0);
        }
    }
}

// ---------------------------------------------------------------- mouse

void CGUIButton3::ResetToNormal()
{
    // Buttons without pointer input and disabled buttons keep their state.
    if (!(m_nGUICtrlFlags & kGUICtrl_WantUI) || (m_nCtrlStateFlags & kGUIState_Disabled))
        return;
    // The fade only starts when leaving hover or press, not from Normal.
    if (m_blEnableFadeMouseOver && (m_nCtrlStateFlags & (kGUIState_MouseOver | kGUIState_MousePressed)))
        m_fFadeRemaining = m_fFadeMouseOverTime;
    // Every state flag is replaced by Normal alone.
    m_nCtrlStateFlags = kGUIState_Normal;
}

int CGUIButton3::OnPointerHit(EGUIPointer event, float, float, uint32_t keys, int result)
{
    switch (event) {
    // A press sets stage 2, so no hover command fires until the stage is reset.
    case nGUIPointer_Press:
        m_blPressed = true;
        // No hover messages until the cursor leaves (or drags).
        m_nMouseOverStage = 2;
        m_nCtrlStateFlags = kGUIState_MousePressed;
        break;
    case nGUIPointer_Release:
        // Only a press that began on this button fires: a press started elsewhere and released
        // here does nothing.
        if ((m_nCtrlStateFlags & kGUIState_MousePressed) && m_blPressed)
            OnCommand(keys);
        m_blPressed = false;
        // A disabled button keeps its state flags on release.
        if (!(m_nCtrlStateFlags & kGUIState_Disabled))
            m_nCtrlStateFlags = kGUIState_MouseOver;
        break;
    default:
        // With bit 0x1 of keys set the button shows pressed and the hover count goes back to stage
        // 0, so it starts again later.
        if (keys & 0x1) {
            m_nMouseOverStage = 0;
            m_nCtrlStateFlags = kGUIState_MousePressed;
        } else {
            m_nCtrlStateFlags = kGUIState_MouseOver;
            // The first move starts the timer; a later move fires once the delay has passed, as
            // does Update. With a delay of 0 the command fires on the next move or frame.
            if (m_nMouseOverStage == 0) {
                m_nMouseOverStage = 1;
                m_fMouseOverTimer = 0.0f;
            } else if (m_nMouseOverStage == 1 && m_fOnMouseOverExecCmdDelay <= m_fMouseOverTimer) {
                m_nMouseOverStage = 2;
                OnMouseOverCommand(keys);
            }
        }
        break;
    }
    UpdateLabelColor();
    return result | kGUIMouse_Consumed;
}

void CGUIButton3::OnPointerMiss(EGUIPointer event)
{
    switch (event) {
    // A press elsewhere cancels any press held on this button.
    case nGUIPointer_Press:
        m_blPressed = false;
        ResetToNormal();
        break;
    case nGUIPointer_Release:
        ResetToNormal();
        break;
    case nGUIPointer_Move:
        // Moving off an active button resets the hover count so the next entry times afresh.
        if ((m_nGUICtrlFlags & kGUICtrl_WantUI) && !(m_nCtrlStateFlags & kGUIState_Disabled)) {
            m_nMouseOverStage = 0;
            ResetToNormal();
        }
        break;
    case nGUIPointer_Leave:
        // Also while disabled: the press and the hover count end with the cursor's leaving.
        m_nMouseOverStage = 0;
        ResetToNormal();
        UpdateLabelColor();
        m_blPressed = false;
        // The leave list fires after the state and colour are reset; the early return skips the
        // colour update already done.
        if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnMouseLeaveCmdMsgArray))
            list->Fire(this);
        return;
    }
    UpdateLabelColor();
}

// ---------------------------------------------------------------- geometry

bool CGUIButton3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // Hidden buttons only miss when the caller asks for visible ones.
    if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    CGMatrix local;
    GetLocalTransform(local);
    // The active area is tested first; with m_blOnlyActiveAreaCollision it is the only test.
    bool hit = m_blActiveAreaEnable && RectHolds(TransformedRect(m_rcActiveArea, local), x, y);
    if (!hit) {
        if (m_blOnlyActiveAreaCollision)
            return false;
        float lx = x;
        float ly = y;
        // The label is tested in local coordinates from ToLocalPoint, while the look is tested in
        // the caller's coordinates through the local transform.
        if (m_pStaticText && ToLocalPoint(lx, ly))
            hit = CRefPtr<CGUIControl3>::Share(m_pStaticText)->HitTest(lx, ly, nullptr, visibleOnly);
        if (!hit) {
            const CGExpSimpleGeometryR* look = PeekLook(GetLookIndex());
            hit = look && look->HitTestTransformed(x, y, nullptr, local);
        }
    }
    // The depth reported is the button's own z position.
    if (hit && depth)
        *depth = m_vPos.z;
    return hit;
}

// Unites all four looks, the label and the enabled active area, each through the local transform.
// With none of them it returns false and leaves out untouched.
bool CGUIButton3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    CGRect sum;
    bool any = false;
    for (int i = 0; i < kLookCount; ++i)
        UniteGeometryBounds(sum, any, PeekLook(i), local);
    CGRect rc;
    if (m_pStaticText && m_pStaticText->GetRect(rc))
        UniteRect(sum, any, TransformedRect(rc, local));
    if (m_blActiveAreaEnable)
        UniteRect(sum, any, TransformedRect(m_rcActiveArea, local));
    if (any)
        out = sum;
    return any;
}

} // namespace QX20
