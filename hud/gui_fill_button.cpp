// The recharging button: record, recharge, the quadrant picture with its
// fill bar, the click, commands from windows and from the level.

#include "hud/gui_fill_button.h"

#include <cmath>
#include <new>

#include "core/chanel_data.h"
#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_parts.h"
#include "gui/gui_manager.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

// Display names for the fill modes, in the same order as their values and as EGUIFillMode, so the
// editor shows a name and stores the matching number.
constexpr const char16_t* kFillModeNames[] = {u"LeftToRight", u"RightToLeft", u"TopToBottom", u"BottomToTop"};
constexpr int32_t kFillModeValues[] = {0, 1, 2, 3};
// The count 4 must match both arrays above.
constexpr CEditEnumTable kFillModeTable = {kFillModeNames, kFillModeValues, 4};

// The type code the editor shows for the label.
constexpr int32_t kLabelTypeCode = 0x703;

// A side of no size divides as 1, so a flat button still draws.
float FillDivisor(float side) { return side > -0.00001f && side < 0.00001f ? 1.0f : side; }

} // namespace

// Works on the normal quadrant only, so the bar drawn over a disabled button shows the ready look
// growing in. Example, LeftToRight, rc from -32 to 32 (w = 64), f = 0.5, texU = 1: c.right =
// trunc(0) = 0, t.right = 32 / 64 * 0.5 = 0.25, so the left half of the button shows the left half
// of the quadrant.
bool FillBarPart(int32_t mode, const CGRect& rc, float f, float texU, float texV, CGRect& cut, CGRect& uv)
{
    const float w = rc.right - rc.left;
    const float h = rc.bottom - rc.top;
    // The quadrant is half the texture's used extent in each direction, so hu and hv are its far
    // edges in texture space.
    const float hu = texU / 2.0f;
    const float hv = texV / 2.0f;
    CGRect c = rc;
    CGRect t{0.0f, 0.0f, hu, hv, 0.0f};
    switch (mode) {
    case nGUIFill_LeftToRight:
        // trunc moves toward zero, so on a rect centred on the origin, negative edges round up and
        // positive edges round down. The texture edge is then taken from the truncated edge, which
        // keeps the picture matched to the pixels actually cut.
        c.right = std::trunc(rc.left + w * f);
        t.right = (c.right - rc.left) / FillDivisor(w) * hu;
        break;
    case nGUIFill_RightToLeft:
        // The moving edge is the left one, and the texture's left edge moves with it; its right
        // edge stays at hu.
        c.left = std::trunc(rc.right - w * f);
        t.left = (1.0f - (rc.right - c.left) / FillDivisor(w)) * hu;
        break;
    case nGUIFill_TopToBottom:
        c.bottom = std::trunc(rc.top + h * f);
        t.bottom = (c.bottom - rc.top) / FillDivisor(h) * hv;
        break;
    case nGUIFill_BottomToTop:
        // Example: rc from -32 to 32 (h = 64), f = 0.25, texV = 1: c.top = trunc(16) = 16, t.top =
        // (1 - 16 / 64) * 0.5 = 0.375, so the bottom quarter shows the bottom quarter of the
        // quadrant.
        c.top = std::trunc(rc.bottom - h * f);
        t.top = (1.0f - (rc.bottom - c.top) / FillDivisor(h)) * hv;
        break;
    // cut and uv are left untouched here, so the caller must test the result before drawing.
    default:
        return false;
    }
    cut = c;
    uv = t;
    return true;
}

// ---------------------------------------------------------------- reflection

struct GUIFillButtonAccess {
    static bool GetTexFile(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetFileName(static_cast<const CGUIFillButton3*>(self)->m_strTexFilename.c_str(), nullptr, 0);
        return true;
    }
    // A file name or a plain string; the picture loads at once.
    static bool SetTexFile(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Any other value type is refused, and the name and texture stay as they were.
        if (in.m_nType != nEPT_FileName && in.m_nType != nEPT_String)
            return false;
        auto* b = static_cast<CGUIFillButton3*>(self);
        b->m_strTexFilename.Assign(in.m_strValue.c_str());
        b->LoadTexture();
        return true;
    }
    static bool GetLabelEnabled(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        // The checkbox reflects whether a label object exists, not a separate flag.
        out.SetBool(static_cast<const CGUIFillButton3*>(self)->m_pStaticText != nullptr);
        return true;
    }
    static bool SetLabelEnabled(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        static_cast<CGUIFillButton3*>(self)->EnableLabel(in.m_blValue);
        return true;
    }
    static bool GetLabel(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetObject(static_cast<const CGUIFillButton3*>(self)->m_pStaticText);
        return true;
    }
    // Button entries need a getter, and this one always reports true.
    static bool GetTrue(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(true);
        return true;
    }
    static bool DeleteChanel(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
    {
        static_cast<CGUIFillButton3*>(self)->SetChanelData(nullptr);
        return true;
    }
    static bool PressReset(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
    {
        static_cast<CGUIFillButton3*>(self)->Reset();
        return true;
    }
};

// Editor reflection. The custom entries route through GUIFillButtonAccess so that setting the
// texture name loads the picture and toggling the label creates or drops it. The two button
// entries run DeleteChanel and Reset when pressed.
constinit const CEditParamDesc CGUIFillButton3::s_arrEditParams[] = {
    EditParamGroup(u"FillButton properties"),
    EditParam<&CGUIFillButton3::m_blActiveAreaEnable>(u"m_blActiveAreaEnable", u"Active Area Enable"),
    EditParam<&CGUIFillButton3::m_blOnlyActiveAreaCollision>(u"m_blOnlyActiveAreaCollision",
                                                             u"ONLY Active Area Collizion"),
    EditParam<&CGUIFillButton3::m_rcActiveArea>(u"m_rcActiveArea", u"Active Area"),
    EditParam<&CGUIFillButton3::m_rcButtonRect>(u"m_rcButtonRect", u"Button rect"),
    EditParamCustom(u"m_strTexFilename", nEPT_FileName, u"Tex filename", &GUIFillButtonAccess::GetTexFile,
                    &GUIFillButtonAccess::SetTexFile),
    EditParam<&CGUIFillButton3::m_fDelayTime>(u"m_fDelayTime", u"Fill time"),
    EditParamEnum<&CGUIFillButton3::m_nFillMode>(u"m_nFillMode", u"Fill mode", &kFillModeTable),
    EditParam<&CGUIFillButton3::m_fMinFillPercent>(u"m_fMinFillPercent", u"Min Fill Percent"),
    EditParam<&CGUIFillButton3::m_fMaxFillPercent>(u"m_fMaxFillPercent", u"Max Fill Percent"),
    EditParam<&CGUIFillButton3::m_fFillAlpha>(u"m_fFillAlpha", u"Fill Alpha"),
    EditParamColorWord<&CGUIFillButton3::m_dwTextColorN>(u"m_dwTextColorN", u"TextColor Normal"),
    EditParamColorWord<&CGUIFillButton3::m_dwTextColorMO>(u"m_dwTextColorMO", u"TextColor MouseOver"),
    EditParamColorWord<&CGUIFillButton3::m_dwTextColorMC>(u"m_dwTextColorMC", u"TextColor MouseClick"),
    EditParamColorWord<&CGUIFillButton3::m_dwTextColorDis>(u"m_dwTextColorDis", u"TextColor Disabled"),
    EditParamCustom(u"blStaticText_enable", nEPT_Bool, u"Text enable", &GUIFillButtonAccess::GetLabelEnabled,
                    &GUIFillButtonAccess::SetLabelEnabled),
    EditParamCustom(u"m_pStaticText", nEPT_Object, u"Text params", &GUIFillButtonAccess::GetLabel, nullptr)
        .EditFlags(kLabelTypeCode),
    EditParamSysCmd<&CGUIFillButton3::m_nSysCmdID>(),
    EditParam<&CGUIFillButton3::m_strUserCmdID>(u"m_strUserCmdID", u"User Command ID"),
    EditParam<&CGUIFillButton3::m_blOneTime>(u"m_blOneTime", u"One Time"),
    EditParam<&CGUIFillButton3::m_strChanelID>(u"m_strChanelID", u"Command ChanelID"),
    EditParamCustom(u"cmd_del_chanel", nEPT_Button, u"Delete ChanelData", &GUIFillButtonAccess::GetTrue,
                    &GUIFillButtonAccess::DeleteChanel),
    EditParamObject<&CGUIFillButton3::m_pChanelCmd>(u"m_pChanelCmd", u"Command Chanel Data", kEditFlagsHeldClass,
                                                    &g_ChanelDataKinds),
    EditParamObject<&CGUIFillButton3::m_pOnCmdMsgArray>(u"m_pOnCmdMsgArray", u"Command GUIMsg Array",
                                                        kEditFlagsHeldClass),
    EditParamObject<&CGUIFillButton3::m_pOnFillCompleteMsgArray>(u"m_pOnFillCompleteMsgArray",
                                                                 u"OnFillComplete GUIMsg Array", kEditFlagsHeldClass),
    EditParamCustom(u"btn_reset", nEPT_Button, u"Reset", &GUIFillButtonAccess::GetTrue,
                    &GUIFillButtonAccess::PressReset),
    QX_EDIT_GROUP_END(u"FillButton properties"),
};
// Chains this table after the base control's parameters.
QX_DEFINE_EDIT_PARAMS(CGUIFillButton3, &CGUIControl3::s_EditParams);

// ---------------------------------------------------------------- lifetime

CGUIFillButton3::CGUIFillButton3()
{
    m_nCLSID = GUICLSID_FillButton;
    m_strID.Assign(u"fillbtn_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
    // Both message lists exist from construction, so CopyFrom and the record can fill them in
    // place.
    MakeInto(m_pOnCmdMsgArray);
    MakeInto(m_pOnFillCompleteMsgArray);
}

CGUIFillButton3::~CGUIFillButton3() { CGUIFillButton3::Clear(); }

void CGUIFillButton3::Clear()
{
    // Each list is cleared through the back-link helper before it is released, and the pointer is
    // nulled.
    for (CGUIMessageArray** list : {&m_pOnCmdMsgArray, &m_pOnFillCompleteMsgArray})
        ReleaseBackLinked(*list, [](CGUIMessageArray& l) { l.Clear(); });
    ReleaseAndNull(m_pChanelCmd);
    ReleaseAndNull(m_pTexture);
    // The scale goes back to 1 by 1 along with the texture, so nothing drawn later uses an old
    // texture's scale.
    m_vTexScale = {1.0f, 1.0f};
    m_rcButtonRect = {-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
    m_nFillMode = nGUIFill_BottomToTop;
    m_fDelayTime = 35.0f;
    m_fFillTime = 0.0f;
    m_blActiveAreaEnable = false;
    m_blOnlyActiveAreaCollision = false;
    m_rcActiveArea = {};
    CGUILabelled3::Clear();
}

// ---------------------------------------------------------------- the record

bool CGUIFillButton3::Serialize(CGRecord& r)
{
    // The base control's record comes first, and the button's fields follow it in a fixed order
    // that reading and writing share.
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = 0;
    // Later blocks test this version. A record of an older version leaves the newer fields at
    // their current values rather than defaults.
    if (!r.Version(version, kRecordVersion))
        return false;
    r.Bool8(m_blActiveAreaEnable);
    RectAsFiveFloats(r, m_rcActiveArea);
    r.UInt32(m_dwTextColorN);
    r.UInt32(m_dwTextColorMO);
    r.UInt32(m_dwTextColorMC);
    r.UInt32(m_dwTextColorDis);
    RectAsFiveFloats(r, m_rcButtonRect);
    r.Float(m_fDelayTime);
    r.Int32(m_nFillMode);
    r.String(m_strTexFilename);
    r.Float(m_fMinFillPercent);
    r.Float(m_fMaxFillPercent);
    // The label and the later object slots are handled only while the record is still good, so a
    // failed field stops them.
    if (r.Ok())
        SerializeLabelSlot(r, this, m_pStaticText);
    r.Int32(m_nSysCmdID);
    r.String(m_strUserCmdID);
    // Version 2 adds the one-time flag, the fill alpha and the level channel.
    if (version >= 2) {
        r.Bool8(m_blOneTime);
        r.Float(m_fFillAlpha);
        r.String(m_strChanelID);
        if (r.Ok())
            SerializeChanelSlot(r, m_pChanelCmd);
    }
    if (version >= 3) {
        if (r.Ok())
            PresenceThenRecord(r, m_pOnCmdMsgArray);
        if (r.Ok())
            PresenceThenRecord(r, m_pOnFillCompleteMsgArray);
    }
    if (version >= 4)
        r.Bool8(m_blOnlyActiveAreaCollision);
    // Only a good read reloads the picture, since the name may have changed. Writing never touches
    // the texture.
    if (r.IsReading() && r.Ok())
        LoadTexture();
    return r.Ok();
}

// By hand: the picture is shared, not loaded again, the label and the
// channel cloned, and the label takes the colour of the copy's state.
bool CGUIFillButton3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    // A source of another class, or none, gets only the base copy and still counts as success.
    if (!other || other->GetCLSID() != GUICLSID_FillButton)
        return true;
    const auto* b = static_cast<const CGUIFillButton3*>(other);
    m_blActiveAreaEnable = b->m_blActiveAreaEnable;
    m_blOnlyActiveAreaCollision = b->m_blOnlyActiveAreaCollision;
    m_blOneTime = b->m_blOneTime;
    m_dwTextColorN = b->m_dwTextColorN;
    m_dwTextColorMO = b->m_dwTextColorMO;
    m_dwTextColorMC = b->m_dwTextColorMC;
    m_dwTextColorDis = b->m_dwTextColorDis;
    CloneLabel(this, m_pStaticText, b->m_pStaticText);
    AssignRef(m_pTexture, b->m_pTexture);
    m_vTexScale = b->m_vTexScale;
    m_strTexFilename = b->m_strTexFilename;
    m_fDelayTime = b->m_fDelayTime;
    m_nFillMode = b->m_nFillMode;
    m_fFillAlpha = b->m_fFillAlpha;
    m_nSysCmdID = b->m_nSysCmdID;
    m_strUserCmdID = b->m_strUserCmdID;
    m_strChanelID = b->m_strChanelID;
    // Adopt takes the clone's own reference, and SetChanelData counts its own. When chanel goes
    // out of scope, the button holds the only count. A source without a channel clears this one's.
    CRefPtr<CGChanelData> chanel =
        CRefPtr<CGChanelData>::Adopt(b->m_pChanelCmd ? b->m_pChanelCmd->Clone() : nullptr);
    SetChanelData(chanel.Get());
    m_rcActiveArea = b->m_rcActiveArea;
    m_rcButtonRect = b->m_rcButtonRect;
    m_fMinFillPercent = b->m_fMinFillPercent;
    m_fMaxFillPercent = b->m_fMaxFillPercent;
    const CGUIMessageArray* sources[] = {b->m_pOnCmdMsgArray, b->m_pOnFillCompleteMsgArray};
    CGUIMessageArray** targets[] = {&m_pOnCmdMsgArray, &m_pOnFillCompleteMsgArray};
    // A missing target list is made first. If making it fails, that list is skipped.
    for (int i = 0; i < 2; ++i)
        if (*targets[i] || MakeInto(*targets[i]))
            (*targets[i])->CopyFrom(sources[i]);
    // The copied state flags and colours may differ from this button's, so the label is recoloured
    // last.
    UpdateLabelColor();
    return true;
}

// ---------------------------------------------------------------- the state block

CGUIControlDataBlock* CGUIFillButton3::CreateDataBlock()
{
    // The block is created already filled from this button's state.
    return CreateFilledDataBlock<CGUIFillButtonDataBlock>(*this);
}

bool CGUIFillButton3::FillDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::FillDataBlock(block))
        return false;
    // Only a fill-button block carries the channel. Other block types get the base data only.
    if (block->GetType() == nGUIDB_FillButton)
        static_cast<CGUIFillButtonDataBlock*>(block)->SetChanel(m_pChanelCmd);
    return true;
}

bool CGUIFillButton3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::ApplyDataBlock(block))
        return false;
    // A block without a channel keeps the current one instead of clearing it.
    if (block->GetType() == nGUIDB_FillButton)
        if (CGChanelData* chanel = static_cast<CGUIFillButtonDataBlock*>(block)->PeekChanel())
            SetChanelData(chanel);
    return true;
}

// ---------------------------------------------------------------- the fill

bool CGUIFillButton3::SetFillTime(float elapsed, float total)
{
    m_fDelayTime = total;
    m_fFillTime = elapsed;
    bool turnedFull = false;
    // Without a positive time there is nothing to wait for.
    const float f = total > 0.0f ? elapsed / total : m_fMaxFillPercent;
    // f comes from the elapsed time as given, so raising the time to the minimum does not change
    // the state chosen below. Example: total 35, elapsed 7, minimum 0.3 gives f = 0.2, so the fill
    // time becomes 10.5 and the button stays disabled.
    if (f < m_fMinFillPercent)
        m_fFillTime = m_fMinFillPercent * total;
    // With total 0 or less, f is the maximum itself, so this branch always runs and the fill time
    // becomes total.
    if (f >= m_fMaxFillPercent) {
        m_fFillTime = total;
        // Only a disabled button can turn full. Calling again once it is normal returns false,
        // which is why the fill-complete event fires once per recharge.
        if (m_nCtrlStateFlags & kGUIState_Disabled) {
            SetCtrlStateFlags(kGUIState_Normal);
            turnedFull = true;
        }
    } else if (!(m_nCtrlStateFlags & kGUIState_Disabled)) {
        SetCtrlStateFlags(kGUIState_Disabled);
    }
    UpdateLabelColor();
    return turnedFull;
}

bool CGUIFillButton3::SetFillFraction(float fraction)
{
    // The fraction is taken of the current delay time. For example, 0.5 with a delay of 35 sets an
    // elapsed time of 17.5.
    return SetFillTime(fraction * m_fDelayTime, m_fDelayTime);
}

void CGUIFillButton3::Reset()
{
    m_blUsed = false;
    // Restarts from zero, so the button is disabled again unless the delay is 0 or less.
    SetFillTime(0.0f, m_fDelayTime);
}

void CGUIFillButton3::Update(float dt)
{
    // The handlers run from OnFillComplete may release the button, and this reference keeps it
    // alive until Update returns.
    CRefPtr<CGUIFillButton3> self = CRefPtr<CGUIFillButton3>::Share(this);
    CGUIControl3::Update(dt);
    // A used one-time button, or a hidden one, stops filling. Its fill time stays where it was.
    if ((m_blOneTime && m_blUsed) || !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return;
    // Time keeps accumulating after the fill is full, but SetFillTime clamps it back to the total.
    if (SetFillTime(m_fFillTime + dt, m_fDelayTime))
        OnFillComplete();
}

// ---------------------------------------------------------------- parts

void CGUIFillButton3::SetChanelData(CGChanelData* chanel) { AssignRef(m_pChanelCmd, chanel); }

bool CGUIFillButton3::EnableLabel(bool on)
{
    if (on) {
        // The new label is coloured at once for the current state. The result reports whether it
        // was made.
        const bool made = MakeLabel(this, m_pStaticText);
        UpdateLabelColor();
        return made;
    }
    // Turning the label off always succeeds.
    DropLabel(m_pStaticText);
    return true;
}

void CGUIFillButton3::UpdateLabelColor()
{
    // Pressed wins over mouse-over, and mouse-over wins over disabled, so a hovered disabled
    // button shows the hover colour.
    uint32_t color = m_dwTextColorN;
    if (m_nCtrlStateFlags & kGUIState_MousePressed)
        color = m_dwTextColorMC;
    else if (m_nCtrlStateFlags & kGUIState_MouseOver)
        color = m_dwTextColorMO;
    else if (m_nCtrlStateFlags & kGUIState_Disabled)
        color = m_dwTextColorDis;
    SetLabelColor(m_pStaticText, color);
}

void CGUIFillButton3::LoadTexture()
{
    // GetManager's reference is adopted and released when the function returns.
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    CQXRenderer* renderer = manager ? manager->PeekRenderer() : nullptr;
    // Without a renderer the old texture and scale stay. Only the label colour is refreshed.
    if (renderer) {
        ReleaseAndNull(m_pTexture);
        m_vTexScale = {1.0f, 1.0f};
        // A name read from a window file stays inside the data folder.
        if (m_strTexFilename.HasText() && CheckDataFileName(m_strTexFilename.c_str())) {
            renderer->SetDataFolder();
            const uint32_t filter = renderer->GetDefaultTextureFilter();
            m_pTexture = renderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true,
                                                         m_strTexFilename.c_str(), nullptr, filter, filter);
            if (m_pTexture)
                m_pTexture->GetUVScale(&m_vTexScale.x, &m_vTexScale.y);
        }
    }
    UpdateLabelColor();
}

// ---------------------------------------------------------------- commands

void CGUIFillButton3::OnCommand(uint32_t keys)
{
    // A handler may close the window from any of the three steps.
    CRefPtr<CGUIFillButton3> self = CRefPtr<CGUIFillButton3>::Share(this);
    // Copies, so the posted message keeps its id and command text even if a handler changes or
    // frees the button's strings.
    const CGString id = m_strID;
    const CGString userCmd = m_strUserCmdID;
    PostMessage(id.c_str(), c_nGUIMsg3_Command, m_nSysCmdID, userCmd.c_str(), static_cast<int32_t>(keys));
    // The list is shared for the call, so it stays alive while it fires even if the button drops
    // it.
    if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnCmdMsgArray))
        list->Fire(this);
    // The channel goes to the level last, after the GUI message and the list.
    SendChanelToLevel(*this, m_strChanelID, m_pChanelCmd);
}

void CGUIFillButton3::OnFillComplete()
{
    CRefPtr<CGUIFillButton3> self = CRefPtr<CGUIFillButton3>::Share(this);
    const CGString id = m_strID;
    // This message carries no command id, user text or flags.
    PostMessage(id.c_str(), c_nGUIMsg3_FillComplete, 0, nullptr, 0);
    if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnFillCompleteMsgArray))
        list->Fire(this);
}

bool CGUIFillButton3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID,
                                      const char16_t* userCmd, int32_t flags)
{
    // A message addressed to another control is declined here, before any command is handled.
    if (NamesOtherControl(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_Command) {
        switch (sysCmdID) {
        case 4:  // "DoFill"
            SetFillFraction(1.0f);
            return true;
        // Unlike the other cases, Reset falls through to the base handler afterwards.
        case 12:  // "Reset"
            Reset();
            break;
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

bool CGUIFillButton3::OnLevelCommand(CGChanelData* chanel)
{
    // Returns null for a channel this button does not handle, which is reported as not handled.
    // Visibility is applied inside that call.
    const CGGUIButtonChanelData* order = ApplyButtonVisibleOrder(*this, chanel);
    if (!order)
        return false;
    // The new channel is the order's return channel, and a null one drops the current channel.
    if (order->m_nCmdFlags & nCDF_SetChanelData)
        SetChanelData(order->GetReturnChanelData());
    if (order->m_nCmdFlags & nCDF_Reset)
        Reset();
    return true;
}

// ---------------------------------------------------------------- device and frame work

void CGUIFillButton3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // The label gets the event first. The texture is reloaded only for managed resources, then the
    // base control runs.
    if (m_pStaticText)
        m_pStaticText->OnCreateResources(renderer, kind);
    if (kind == nEDXRT_Managed)
        LoadTexture();
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUIFillButton3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // Release runs in the reverse order of creation: base, label, then the managed texture.
    CGUIControl3::OnReleaseResources(renderer, kind);
    if (m_pStaticText)
        m_pStaticText->OnReleaseResources(renderer, kind);
    if (kind == nEDXRT_Managed)
        ReleaseAndNull(m_pTexture);
}

bool CGUIFillButton3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The scope covers the picture, the fill bar and the label drawn below.
    CGUIControlDrawScope scope(renderer, *this);
    const float a = GetWorldAlpha();
    renderer->ApplyTransforms();
    // Without a texture, only the label is drawn.
    if (m_pTexture) {
        const float u = m_vTexScale.x;
        const float v = m_vTexScale.y;
        CGRect uv;
        bool look = true;
        // Quadrants: normal top-left, mouse-over top-right, pressed bottom-left and disabled
        // bottom-right. Disabled is tested first, so a recharging button always shows the disabled
        // look. With no state flag set, nothing is drawn.
        if (m_nCtrlStateFlags & kGUIState_Disabled)
            uv = {u / 2, v / 2, u, v, 0.0f};
        else if (m_nCtrlStateFlags & kGUIState_MousePressed)
            uv = {0.0f, v / 2, u / 2, v, 0.0f};
        else if (m_nCtrlStateFlags & kGUIState_MouseOver)
            uv = {u / 2, 0.0f, u, v / 2, 0.0f};
        else if (m_nCtrlStateFlags & kGUIState_Normal)
            uv = {0.0f, 0.0f, u / 2, v / 2, 0.0f};
        else
            look = false;
        if (look)
            renderer->DrawTexturedRect(m_pTexture->GetD3DTexture(), m_rcButtonRect, ScaleColorAlpha(0xFFFFFFFFu, a),
                                       uv);
        // The bar is drawn only during a recharge with a positive delay. Once the fill reaches the
        // delay, the normal look takes over.
        if ((m_nCtrlStateFlags & kGUIState_Disabled) && m_fFillTime < m_fDelayTime && m_fDelayTime > 0.0f) {
            // f is clamped to the minimum and maximum fill, matching the limits SetFillTime
            // applies.
            float f = m_fFillTime / m_fDelayTime;
            f = f < m_fMinFillPercent ? m_fMinFillPercent : f;
            f = f > m_fMaxFillPercent ? m_fMaxFillPercent : f;
            CGRect cut;
            CGRect barUV;
            // The bar uses the fill alpha times the control's alpha. An unknown fill mode draws no
            // bar.
            if (FillBarPart(m_nFillMode, m_rcButtonRect, f, u, v, cut, barUV))
                renderer->DrawTexturedRect(m_pTexture->GetD3DTexture(), cut,
                                           ScaleColorAlpha(0xFFFFFFFFu, m_fFillAlpha * a), barUV);
        }
    }
    // The label is shared for the call and drawn over the picture.
    if (m_pStaticText)
        CRefPtr<CGUIControl3>::Share(m_pStaticText)->Draw(renderer);
    return true;
}

// ---------------------------------------------------------------- mouse

void CGUIFillButton3::ResetToNormal()
{
    // A disabled button keeps its disabled state through mouse changes until the fill completes.
    if ((m_nGUICtrlFlags & kGUICtrl_WantUI) && !(m_nCtrlStateFlags & kGUIState_Disabled))
        SetCtrlStateFlags(kGUIState_Normal);
}

int CGUIFillButton3::OnLButtonDown(float x, float y, uint32_t keys)
{
    int result = CGUIControl3::OnLButtonDown(x, y, keys);
    if (result & kGUIMouse_Hit) {
        // The press is remembered, so the release counts as a click only if it began on this
        // button.
        m_blPressed = true;
        SetCtrlStateFlags(kGUIState_MousePressed);
        result |= kGUIMouse_Consumed;
    } else {
        m_blPressed = false;
        ResetToNormal();
    }
    UpdateLabelColor();
    return result;
}

int CGUIFillButton3::OnMouseMove(float x, float y, uint32_t keys)
{
    int result = CGUIControl3::OnMouseMove(x, y, keys);
    if (result & kGUIMouse_Hit) {
        // With bit 0 of keys set, moving onto the button counts as a press.
        if (keys & 0x1) {
            m_blPressed = true;
            SetCtrlStateFlags(kGUIState_MousePressed);
        } else {
            SetCtrlStateFlags(kGUIState_MouseOver);
        }
        result |= kGUIMouse_Consumed;
    } else {
        ResetToNormal();
    }
    UpdateLabelColor();
    return result;
}

int CGUIFillButton3::OnLButtonUp(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIFillButton3> self = CRefPtr<CGUIFillButton3>::Share(this);
    int result = CGUIControl3::OnLButtonUp(x, y, keys);
    if (result & kGUIMouse_Hit) {
        // Both the pressed state and the remembered press are needed, so a press that started
        // elsewhere and was dragged in only turns the button to mouse-over.
        if ((m_nCtrlStateFlags & kGUIState_MousePressed) && m_blPressed) {
            OnCommand(keys);
            // The click restarts the recharge, after the command has run. The used mark is then
            // set for one-time buttons.
            SetFillTime(0.0f, m_fDelayTime);
            m_blUsed = true;
        } else {
            SetCtrlStateFlags(kGUIState_MouseOver);
        }
        m_blPressed = false;
        result |= kGUIMouse_Consumed;
    } else {
        ResetToNormal();
    }
    UpdateLabelColor();
    return result;
}

// Leaving also forgets any press, so coming back and releasing does not click.
void CGUIFillButton3::OnMouseLeave(uint32_t keys)
{
    CGUIControl3::OnMouseLeave(keys);
    ResetToNormal();
    m_blPressed = false;
    UpdateLabelColor();
}

void CGUIFillButton3::OnDeactivate() { OnMouseLeave(0); }

// ---------------------------------------------------------------- geometry

bool CGUIFillButton3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // Hidden controls fail the test only when the caller asks for visible ones.
    if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    if (!ToLocalPoint(x, y))
        return false;
    const float z = GetZ();
    // The active area is tested first and returns its own depth. It is tested only when enabled.
    if (m_blActiveAreaEnable && RectHolds(m_rcActiveArea, x, y)) {
        if (depth)
            *depth = m_rcActiveArea.z + z;
        return true;
    }
    // In this mode only the active area counts, so the label and the picture are never hit.
    if (m_blOnlyActiveAreaCollision)
        return false;
    float labelDepth = 0.0f;
    // The label reports its depth relative to the button, and the button's z is added to it.
    if (m_pStaticText && CRefPtr<CGUIControl3>::Share(m_pStaticText)->HitTest(x, y, &labelDepth, visibleOnly)) {
        if (depth)
            *depth = labelDepth + z;
        return true;
    }
    if (RectHolds(m_rcButtonRect, x, y)) {
        if (depth)
            *depth = m_rcButtonRect.z + z;
        return true;
    }
    return false;
}

bool CGUIFillButton3::GetRect(CGRect& out) const
{
    CGRect sum;
    bool any = false;
    CGRect rc;
    // The union starts empty, and each part that has a rect widens it. The button rect is always
    // included, so the result is never empty.
    if (m_pStaticText && m_pStaticText->GetRect(rc))
        UniteRect(sum, any, rc);
    if (m_blActiveAreaEnable)
        UniteRect(sum, any, m_rcActiveArea);
    UniteRect(sum, any, m_rcButtonRect);
    // The local union is converted by LocalRectBounds, and the call reports true in every case.
    LocalRectBounds(sum, out);
    return true;
}

} // namespace QX20
