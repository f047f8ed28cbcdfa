// The sliding panel: its record, slide, timer, commands and state block.

#include "gui/gui_hide_panel.h"

#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"

namespace QX20 {

namespace {

constexpr const char16_t* kVAnchorNames[] = {u"Center", u"Top", u"Bottom"};
constexpr const char16_t* kHAnchorNames[] = {u"Center", u"Left", u"Right"};
// Both anchor tables share the values 0, 1 and 2, which AnchorOffset reads as centre, top or left,
// and bottom or right.
constexpr int32_t kAnchorValues[] = {0, 1, 2};
const CEditEnumTable kVAnchorTable = {kVAnchorNames, kAnchorValues, 3};
const CEditEnumTable kHAnchorTable = {kHAnchorNames, kAnchorValues, 3};
constexpr const char16_t* kUIMaskNames[] = {u"OnMouseLBtn_Activate", u"OnMouseLBtn_Invert", u"OnMouseMove_Activate"};
// These bits are the kGUIHidePanel_ mask constants from the header.
constexpr int32_t kUIMaskBits[] = {0x1, 0x2, 0x4};
const CEditEnumTable kUIMaskTable = {kUIMaskNames, kUIMaskBits, 3};

// System commands the panel answers.
constexpr int32_t kCmdFixHidePanel = 2;
// Show, hide and invert; the fix command above sets or frees the panel from its flags.
constexpr int32_t kCmdShow = 5;
constexpr int32_t kCmdHide = 6;
constexpr int32_t kCmdInvert = 11;

// The offset of an anchor: 1 adds half the extent for "Top" (down the
// screen) and takes it for "Left"; 2 the other way; anything else none.
float AnchorOffset(int32_t anchor, float half, bool vertical)
{
    // Example: a container 200 tall gives half 100, so a "Top" anchor yields +100 on y; 80 wide
    // gives half 40, so "Left" yields -40 on x.
    const float sign = vertical ? 1.0f : -1.0f;
    if (anchor == 1)
        return sign * half;
    if (anchor == 2)
        return -sign * half;
    return 0.0f;
}

CGVector3 Blend(const CGVector3& from, const CGVector3& to, float t)
{
    // A linear mix: t of 0 gives from, 1 gives to; from x 0 to x 100 at t 0.25 gives x 25.
    return {from.x * (1.0f - t) + to.x * t, from.y * (1.0f - t) + to.y * t, from.z * (1.0f - t) + to.z * t};
}

CGVector3 Sum(const CGVector3& a, const CGVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

bool Vector3(CGRecord& r, CGVector3& v)
{
    r.Float(v.x);
    r.Float(v.y);
    // Only the last read's result comes back; callers ignore it and check r.Ok() at the end.
    return r.Float(v.z);
}

} // namespace

// ---------------------------------------------------------------- the block

bool CGUIHidePanelDataBlock::Serialize(CGRecord& r)
{
    // The container block goes first, then a version word of 1 ahead of the panel's four fields.
    if (!CGUIContainerDataBlock::Serialize(r) || !AnyVersionWord(r, 1))
        return false;
    r.Float(m_fSlide);
    r.Bool8(m_blFixed);
    r.Int32(m_nState);
    r.Float(m_fTimer);
    return r.Ok();
}

// ---------------------------------------------------------------- editor

struct GUIHidePanelAccess {
    // Anchors: stored, then the offsets again.
    template <int32_t CGUIHidePanel3::*M>
    static bool SetAnchor(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* p = static_cast<CGUIHidePanel3*>(self);
        p->*M = in.m_nValue;
        // Refresh recomputes both offsets from the anchors, so a changed anchor moves the panel at
        // once.
        p->Refresh();
        return true;
    }
    static bool SetFixed(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* p = static_cast<CGUIHidePanel3*>(self);
        p->m_blFixed = in.m_blValue;
        // Fixing slides the panel in; unfixing starts a slide out.
        p->StartSlide(p->m_blFixed);
        return true;
    }
    static bool GetMask(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetInt(static_cast<int32_t>(static_cast<const CGUIHidePanel3*>(self)->m_nUIMask));
        return true;
    }
    // Toggling wins over activating: setting it clears the other.
    static bool SetMask(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        uint32_t mask = static_cast<uint32_t>(in.m_nValue);
        // Example: a mask of 0x3 (activate and invert) is stored as 0x2.
        if (mask & kGUIHidePanel_LBtnInvert)
            mask &= ~kGUIHidePanel_LBtnActivate;
        static_cast<CGUIHidePanel3*>(self)->m_nUIMask = mask;
        return true;
    }
};

template <int32_t CGUIHidePanel3::*M>
constexpr CEditParamDesc Anchor(const char16_t* name, const char16_t* caption, const CEditEnumTable* table)
{
    // The anchor editors read the field directly but write through SetAnchor, which refreshes the
    // offsets.
    return EditParamEnumCustom(name, caption, &editparam_detail::GetIntMember<M>,
                               &GUIHidePanelAccess::SetAnchor<M>, table);
}

// The edit table: plain fields are set directly; anchors, the fixed flag and the mask go through
// the access helpers above.
constinit const CEditParamDesc CGUIHidePanel3::s_arrEditParams[] = {
    EditParamGroup(u"HidePanel properties"),
    EditParam<&CGUIHidePanel3::m_vPosActive>(u"m_vPosActive", u"Active position"),
    EditParam<&CGUIHidePanel3::m_vPosHide>(u"m_vPosHide", u"Hide position"),
    Anchor<&CGUIHidePanel3::m_nAnchorActiveV>(u"m_nAnchorActiveV", u"AnchorActiveV", &kVAnchorTable),
    Anchor<&CGUIHidePanel3::m_nAnchorHideV>(u"m_nAnchorHideV", u"AnchorHideV", &kVAnchorTable),
    Anchor<&CGUIHidePanel3::m_nAnchorActiveH>(u"m_nAnchorActiveH", u"AnchorActiveH", &kHAnchorTable),
    Anchor<&CGUIHidePanel3::m_nAnchorHideH>(u"m_nAnchorHideH", u"AnchorHideH", &kHAnchorTable),
    EditParam<&CGUIHidePanel3::m_fAlphaActive>(u"m_fAlphaActive", u"Active alpha"),
    EditParam<&CGUIHidePanel3::m_fAlphaHide>(u"m_fAlphaHide", u"Hide alpha"),
    EditParam<&CGUIHidePanel3::m_fHideSpeed>(u"m_fHideSpeed", u"Hide Speed"),
    EditParam<&CGUIHidePanel3::m_fShowDelay>(u"m_fShowDelay", u"Show Delay"),
    EditParam<&CGUIHidePanel3::m_blFixed>(u"m_blFixed", u"Fixed").WithSet(&GUIHidePanelAccess::SetFixed),
    EditParam<&CGUIHidePanel3::m_blFirstHide>(u"m_blFirstHide", u"First Hide"),
    EditParamEnum<&CGUIHidePanel3::m_nOnHideSysCmdID>(u"m_nOnHideSysCmdID", u"OnHide SysCmdID", &g_GUISysCmdEnum),
    EditParam<&CGUIHidePanel3::m_strOnHideUserCmdID>(u"m_strOnHideUserCmdID", u"OnHide UserCmdID"),
    EditParamObject<&CGUIHidePanel3::m_pOnShowCmdMsgArray>(u"m_pOnShowCmdMsgArray", u"OnShow GUIMsg Array", 0x718),
    EditParamObject<&CGUIHidePanel3::m_pOnHideCmdMsgArray>(u"m_pOnHideCmdMsgArray", u"OnHide GUIMsg Array", 0x718),
    EditParamCustom(u"m_nUIMask", nEPT_Flags, u"UIMask", &GUIHidePanelAccess::GetMask, &GUIHidePanelAccess::SetMask)
        .EnumTable(&kUIMaskTable),
    QX_EDIT_GROUP_END(u"HidePanel properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIHidePanel3, &CGUIContainer3::s_EditParams);

// ---------------------------------------------------------------- lifetime and the record

CGUIHidePanel3::CGUIHidePanel3()
{
    m_nCLSID = GUICLSID_HidePanel;
    m_strID.Assign(u"hidepanel_");
    m_nGUICtrlFlags |= kGUICtrl_WantTU | kGUICtrl_WantUI;
    // The lists exist from construction on; a failed make is not reported here and leaves that
    // list null.
    MakeMessageLists();
}

CGUIHidePanel3::~CGUIHidePanel3() { CGUIHidePanel3::Clear(); }

bool CGUIHidePanel3::MakeMessageLists()
{
    // Existing lists are kept; each missing one is made, and both attempts run even if the first
    // fails.
    const bool show = m_pOnShowCmdMsgArray || MakeInto(m_pOnShowCmdMsgArray);
    const bool hide = m_pOnHideCmdMsgArray || MakeInto(m_pOnHideCmdMsgArray);
    return show && hide;
}

void CGUIHidePanel3::Clear()
{
    // Each list is emptied, released and nulled, then the container's own Clear runs.
    for (CGUIMessageArray** list : {&m_pOnHideCmdMsgArray, &m_pOnShowCmdMsgArray}) {
        if (*list)
            (*list)->Clear();
        ReleaseAndNull(*list);
    }
    CGUIContainer3::Clear();
}

bool CGUIHidePanel3::Serialize(CGRecord& r)
{
    if (!CGUIContainer3::Serialize(r) || !SerializeOwn(r))
        return false;
    // Only after a read: the offsets depend on the container rectangle, so they are refreshed once
    // the whole record is in; a first-hide panel then starts sliding out, any other in.
    if (r.IsReading()) {
        Refresh();
        StartSlide(!m_blFirstHide);
    }
    return true;
}

bool CGUIHidePanel3::SerializeOwn(CGRecord& r)
{
    int32_t version = 0;
    // Older records leave later fields at their current values; for example version 4 stops after
    // the first-hide flag, keeping the default mask of 0x3 and the centre anchors.
    if (!r.Version(version, kRecordVersion))
        return false;
    Vector3(r, m_vPosActive);
    Vector3(r, m_vPosHide);
    r.Float(m_fHideSpeed);
    r.Float(m_fShowDelay);
    r.Bool8(m_blFixed);
    if (version >= 2) {
        r.Float(m_fAlphaActive);
        r.Float(m_fAlphaHide);
    }
    if (version >= 3) {
        r.Int32(m_nOnHideSysCmdID);
        r.String(m_strOnHideUserCmdID);
    }
    if (version >= 4)
        r.Bool8(m_blFirstHide);
    if (version >= 5) {
        r.UInt32(m_nUIMask);
        // The hide list is read or written before the show list, and a failed list fails the whole
        // part.
        if (!PresenceThenRecord(r, m_pOnHideCmdMsgArray) || !PresenceThenRecord(r, m_pOnShowCmdMsgArray))
            return false;
    }
    if (version >= 6) {
        r.Int32(m_nAnchorHideV);
        r.Int32(m_nAnchorActiveV);
    }
    if (version >= 7) {
        r.Int32(m_nAnchorHideH);
        r.Int32(m_nAnchorActiveH);
    }
    // Any failed read or write above shows in the record's state here.
    return r.Ok();
}

bool CGUIHidePanel3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIContainer3::CopyFrom(other))
        return false;
    const auto* p = dynamic_cast<const CGUIHidePanel3*>(other);
    // A control of another class gets only the container copy and still succeeds.
    if (!p)
        return true;
    // Both lists must exist, since the copied record part reads into them.
    if (!MakeMessageLists())
        return false;
    // A read appends to the lists: they are emptied first, so the copy replaces them.
    m_pOnShowCmdMsgArray->Clear();
    m_pOnHideCmdMsgArray->Clear();
    // Runs SerializeOwn to carry the panel's recorded fields across; the slide, state and timer
    // are not copied.
    CopyRecordPart(*this, *p, &CGUIHidePanel3::SerializeOwn);
    // The offsets are worked out from the anchors, not recorded.
    m_vActiveOffset = p->m_vActiveOffset;
    m_vHideOffset = p->m_vHideOffset;
    return true;
}

void CGUIHidePanel3::Refresh()
{
    CGUIContainer3::Refresh();
    const CGRect& rc = GetContainerRect();
    // Half the height and half the width, fed to AnchorOffset; a 300 by 100 rectangle gives 50 and
    // 150.
    const float hh = (rc.bottom - rc.top) / 2.0f;
    const float hw = (rc.right - rc.left) / 2.0f;
    // x comes from the horizontal anchors, y from the vertical ones, and z is always zero.
    m_vHideOffset = {AnchorOffset(m_nAnchorHideH, hw, false), AnchorOffset(m_nAnchorHideV, hh, true), 0.0f};
    m_vActiveOffset = {AnchorOffset(m_nAnchorActiveH, hw, false), AnchorOffset(m_nAnchorActiveV, hh, true), 0.0f};
}

// ---------------------------------------------------------------- the block

CGUIControlDataBlock* CGUIHidePanel3::CreateDataBlock()
{
    return CreateFilledDataBlock<CGUIHidePanelDataBlock>(*this);
}

bool CGUIHidePanel3::FillDataBlock(CGUIControlDataBlock* block)
{
    // The type check is what makes the static cast below valid.
    if (!block || block->GetType() != nGUIDB_HidePanel || !CGUIContainer3::FillDataBlock(block))
        return false;
    auto* mine = static_cast<CGUIHidePanelDataBlock*>(block);
    mine->m_fSlide = m_fSlide;
    mine->m_blFixed = m_blFixed;
    mine->m_nState = m_nState;
    mine->m_fTimer = m_fTimer;
    return true;
}

bool CGUIHidePanel3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!block || block->GetType() != nGUIDB_HidePanel || !CGUIContainer3::ApplyDataBlock(block))
        return false;
    const auto* mine = static_cast<CGUIHidePanelDataBlock*>(block);
    m_fSlide = mine->m_fSlide;
    m_blFixed = mine->m_blFixed;
    m_nState = mine->m_nState;
    m_fTimer = mine->m_fTimer;
    // The position is rebuilt from the slide without the anchor offsets; the next Update in a
    // moving state puts them back.
    m_vPos = Blend(m_vPosHide, m_vPosActive, m_fSlide);
    return true;
}

// ---------------------------------------------------------------- sliding

void CGUIHidePanel3::StartSlide(bool show)
{
    // Any slide request cancels the auto-hide countdown; Update arms it again when the panel
    // arrives shown.
    m_fTimer = -1.0f;
    // A fixed panel that is already shown ignores the request entirely.
    if (m_blFixed && m_nState == nGUIHP_Shown)
        return;
    // A fixed panel always slides in, even when asked to hide.
    m_nState = (m_blFixed || show) ? nGUIHP_Showing : nGUIHP_Hiding;
}

void CGUIHidePanel3::Toggle()
{
    m_fTimer = -1.0f;
    if (m_blFixed) {
        // Fixed: it can only move toward shown.
        if (m_nState != nGUIHP_Shown)
            m_nState = nGUIHP_Showing;
        return;
    }
    // Showing or shown turns to hiding and the other way round; Idle is left as it is.
    if (m_nState == nGUIHP_Showing || m_nState == nGUIHP_Shown)
        m_nState = nGUIHP_Hiding;
    else if (m_nState == nGUIHP_Hiding || m_nState == nGUIHP_Hidden)
        m_nState = nGUIHP_Showing;
}

void CGUIHidePanel3::Show()
{
    if (m_nState != nGUIHP_Shown)
        StartSlide(true);
}

void CGUIHidePanel3::FireList(CGUIMessageArray* list)
{
    // The list is held for the firing, which runs with the panel as sender.
    if (list)
        CRefPtr<CGUIMessageArray>::Share(list)->Fire(this);
}

void CGUIHidePanel3::Update(float dt)
{
    // The panel holds itself for the frame, since fired lists and posted commands may release it.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    const int32_t state = m_nState;
    if (state == nGUIHP_Showing) {
        // Slide advances by dt times speed; at the default speed of 8 a full slide from 0 to 1
        // takes 0.125 of dt's units.
        m_fSlide += dt * m_fHideSpeed;
        if (m_fSlide >= 1.0f) {
            m_fSlide = 1.0f;
            m_nState = nGUIHP_Shown;
            // Arriving shown arms the auto-hide timer with the show delay (0.8 by default).
            m_fTimer = m_fShowDelay;
            FireList(m_pOnShowCmdMsgArray);
        }
    } else if (state == nGUIHP_Hiding) {
        m_fSlide -= dt * m_fHideSpeed;
        if (m_fSlide <= 0.0f) {
            m_fSlide = 0.0f;
            m_nState = nGUIHP_Hidden;
            // The hide command is posted only when a system command or user command is set.
            if (m_nOnHideSysCmdID != 0 || m_strOnHideUserCmdID.HasText()) {
                CGString cmd = m_strOnHideUserCmdID;
                PostMessage(nullptr, c_nGUIMsg3_Command, m_nOnHideSysCmdID, cmd.c_str(), 0);
            }
            FireList(m_pOnHideCmdMsgArray);
        }
    }
    // The state read at the frame's start decides: a frame that ends a slide still places the
    // panel at the clamped end, while Shown and Hidden leave the position untouched.
    if (state == nGUIHP_Showing || state == nGUIHP_Idle || state == nGUIHP_Hiding) {
        m_vPos = Blend(Sum(m_vPosHide, m_vHideOffset), Sum(m_vPosActive, m_vActiveOffset), m_fSlide);
    } else if (!m_blFixed && m_fTimer >= 0.0f) {
        // Example: delay 0.8 with frames of 0.5 leaves 0.3, then -0.2, which starts a slide out; a
        // fixed panel never counts down.
        m_fTimer -= dt;
        if (m_fTimer <= 0.0f)
            StartSlide(false);
    }
    CGUIContainer3::Update(dt);
}

float CGUIHidePanel3::GetWorldAlpha() const
{
    // The panel's alpha mixes the two alphas by slide; hide 0.2 and active 1.0 at slide 0.5 give
    // 0.6, times the container's.
    return CGUIContainer3::GetWorldAlpha() * (m_fAlphaHide * (1.0f - m_fSlide) + m_fAlphaActive * m_fSlide);
}

// ---------------------------------------------------------------- input and commands

int CGUIHidePanel3::OnLButtonDown(float x, float y, uint32_t keys)
{
    // Held against release by whatever the click triggers.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    const int r = CGUIContainer3::OnLButtonDown(x, y, keys);
    // Only a hit counts, and the invert bit wins over the activate bit.
    if (r & kGUIMouse_Hit) {
        if (m_nUIMask & kGUIHidePanel_LBtnInvert)
            Toggle();
        else if (m_nUIMask & kGUIHidePanel_LBtnActivate)
            StartSlide(true);
    }
    return r;
}

int CGUIHidePanel3::OnMouseMove(float x, float y, uint32_t keys)
{
    const int r = CGUIContainer3::OnMouseMove(x, y, keys);
    // Hovering only ever slides the panel in, never out.
    if ((r & kGUIMouse_Hit) && (m_nUIMask & kGUIHidePanel_MoveActivate))
        StartSlide(true);
    return r;
}

bool CGUIHidePanel3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                     int32_t flags)
{
    if (msgID == c_nGUIMsg3_Command) {
        // A null or empty control ID reaches every panel; otherwise it must match this panel's ID.
        if (ctrlID && *ctrlID && !m_strID.Equals(ctrlID))
            return false;
        switch (sysCmdID) {
        case kCmdFixHidePanel:
            // Any nonzero flags fix the panel; zero frees it and starts it sliding out.
            m_blFixed = flags != 0;
            StartSlide(m_blFixed);
            return true;
        case kCmdShow:
            if (m_nState != nGUIHP_Shown)
                StartSlide(true);
            return true;
        case kCmdHide:
            if (m_nState != nGUIHP_Hidden)
                StartSlide(false);
            return true;
        case kCmdInvert:
            Toggle();
            return true;
        // Unknown commands and every other message fall to the container.
        default:
            break;
        }
    }
    return CGUIContainer3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

} // namespace QX20
