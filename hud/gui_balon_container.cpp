// The balloon container: its rectangle around the children, the framed body,
// the clicks that fire, the full-screen switch and the record.

#include "hud/gui_balon_container.h"

#include <algorithm>
#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_text_common.h"
#include "objects/text_object_common.h"
#include "render/renderer.h"

namespace QX20 {

// Static helpers that the edit table points to. Self downcasts the CEditParams without a check, so
// these helpers fit only entries of this class's table.
struct GUIBalonContainerAccess {
    static CGUIBalonContainer3& Self(CEditParams* p) { return *static_cast<CGUIBalonContainer3*>(p); }
    static void Refresh(CEditParams* p) { Self(p).Refresh(); }
    // Reports the button's value as always true, so the editor always has a value to show for it.
    static bool GetTrue(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(true);
        return true;
    }
    // The editor's button: the rectangle again, answered false.
    static bool PressRecalc(CEditParams* p, const CEditParamDesc&, const CEditParamValue&)
    {
        // The value the editor sends is ignored; pressing only rebuilds the rectangle.
        Self(p).Refresh();
        return false;
    }
};

namespace {

using CBlCont = CGUIBalonContainer3;
namespace ed = editparam_detail;

} // namespace

// Only the two margin entries set their member and then refresh, so the body follows a margin
// change at once. Min width and min height are just stored and take effect on the next rectangle
// rebuild.
constinit const CEditParamDesc CGUIBalonContainer3::s_arrEditParams[] = {
    EditParamGroup(u"Balon Container"),
    EditParam<&CBlCont::m_fMinWidth>(u"m_fMinWidth", u"Min Width"),
    EditParam<&CBlCont::m_fMinHeight>(u"m_fMinHeight", u"Min Height"),
    EditParam<&CBlCont::m_fDelayComplete>(u"m_fDelayComplete", u"Delay Complete"),
    EditParamColorWord<&CBlCont::m_dwBackColor>(u"m_dwBackColor", u"Back color"),
    EditParamColorWord<&CBlCont::m_dwBorderColor>(u"m_dwBorderColor", u"Border color"),
    EditParam<&CBlCont::m_fBorderMarginH>(u"m_fBorderMarginH", u"Horisontal margin")
        .WithSet(&SetTextParamThen<&ed::SetMember<&CBlCont::m_fBorderMarginH>, &GUIBalonContainerAccess::Refresh>),
    EditParam<&CBlCont::m_fBorderMarginV>(u"m_fBorderMarginV", u"Verical margin")
        .WithSet(&SetTextParamThen<&ed::SetMember<&CBlCont::m_fBorderMarginV>, &GUIBalonContainerAccess::Refresh>),
    QX_BALLOON_FRAME_EDIT_ENTRIES(CBlCont),
    EditParamObject<&CBlCont::m_pOnCmdMsgArray>(u"m_pOnCmdMsgArray", u"Command GUIMsg Array", kEditFlagsHeldClass),
    EditParamCustom(u"cmd_recalc_layout", nEPT_Button, u"Recalc Rect", &GUIBalonContainerAccess::GetTrue,
                    &GUIBalonContainerAccess::PressRecalc),
    QX_EDIT_GROUP_END(u"Balon Container"),
};
// Chained to the container's table, so the editor lists the container's parameters after these.
QX_DEFINE_EDIT_PARAMS(CGUIBalonContainer3, &CGUIContainer3::s_EditParams);

bool CGUIBalonContainer3::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // A texture name given as a plain string goes to the frame helper; every other name goes to
    // the container.
    if (BalloonFrameParams<CBlCont>::IsPlainTexName(name, value))
        return BalloonFrameParams<CBlCont>::SetTexName(*this, value);
    return CGUIContainer3::SetParamValue(name, value);
}

CGUIBalonContainer3::CGUIBalonContainer3()
{
    m_nCLSID = GUICLSID_BalonContainer;
    m_strID.Assign(u"blcont_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
    // The command list exists from construction. CopyFrom makes it again the same way if Clear has
    // dropped it.
    MakeInto(m_pOnCmdMsgArray);
}

// Qualified, so the balloon's own Clear runs here.
CGUIBalonContainer3::~CGUIBalonContainer3() { CGUIBalonContainer3::Clear(); }

void CGUIBalonContainer3::Clear()
{
    m_Sheet.Release();
    ResetBalloonFrameFields(*this);
    m_vPos = {};
    if (m_pOnCmdMsgArray)
        m_pOnCmdMsgArray->Clear();
    ReleaseAndNull(m_pOnCmdMsgArray);
    CGUIContainer3::Clear();
}

bool CGUIBalonContainer3::Serialize(CGRecord& r)
{
    if (!CGUIContainer3::Serialize(r))
        return false;
    // When writing, this puts out kRecordVersion. When reading, it takes the stored number, which
    // gates the later fields. For example, a version 3 record reads the appendix and the centre
    // but no list, and the minimum size keeps its current values.
    int32_t version = kRecordVersion;
    if (!r.Int32(version))
        return false;
    // The plain field reads below are not checked one by one; a failure among them is caught by
    // the Ok test at the end.
    r.Float(m_fAlpha);
    r.UInt32(m_dwBackColor);
    r.UInt32(m_dwBorderColor);
    r.Float(m_fBorderMarginH);
    r.Float(m_fBorderMarginV);
    r.Bool8(m_blFullScreenRect);
    BalloonTileRecord(r, *this);
    if (version >= 2)
        BalloonAppendixRecord(r, *this);
    if (version >= 3)
        BalloonCentreRecord(r, *this);
    // The list is the only field whose failure ends the record at once.
    if (version >= 4 && !PresenceThenRecord(r, m_pOnCmdMsgArray))
        return false;
    if (version >= 5) {
        r.Float(m_fMinWidth);
        r.Float(m_fMinHeight);
    }
    if (!r.Ok())
        return false;
    // Only a read loads the texture and rebuilds the rectangle; a write leaves both alone.
    if (r.IsReading())
        LoadResources();
    return true;
}

// By hand: the frame's picture is shared, not loaded again.
bool CGUIBalonContainer3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIContainer3::CopyFrom(other))
        return false;
    // For a control of another class, only the base part is copied, and the call still succeeds.
    if (!other || other->GetCLSID() != GUICLSID_BalonContainer)
        return true;
    const auto* source = dynamic_cast<const CGUIBalonContainer3*>(other);
    if (!source)
        return true;
    m_fAlpha = source->m_fAlpha;
    CopyBalloonFrameFields(*this, *source);
    m_Sheet.ShareFrom(source->m_Sheet);
    // Remakes the list if Clear dropped it, then copies the source's messages into it.
    if (m_pOnCmdMsgArray || MakeInto(m_pOnCmdMsgArray))
        m_pOnCmdMsgArray->CopyFrom(source->m_pOnCmdMsgArray);
    m_fMinWidth = source->m_fMinWidth;
    m_fMinHeight = source->m_fMinHeight;
    // The container's copy clones the children of its own kinds only; a
    // balloon's copy keeps its contents too, laid out with its own margins.
    AppendChildClones(source);
    return true;
}

bool CGUIBalonContainer3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID,
                                          const char16_t* userCmd, int32_t flags)
{
    if (msgID == c_nGUIMsg3_Command) {
        // Compared as texts: an empty id never matches a given one.
        const bool addressed = !ctrlID || !*ctrlID || (m_strID.HasText() && m_strID.Equals(ctrlID));
        // A command for another id is refused here and never reaches the container.
        if (!addressed)
            return false;
        if (sysCmdID == kBalonSysCmd_SetFullScreenRect) {
            m_blFullScreenRect = true;
            return true;
        }
        if (sysCmdID == kBalonSysCmd_SetNormalRect) {
            m_blFullScreenRect = false;
            return true;
        }
    }
    // Other messages, and commands other than the two switches, go to the container.
    return CGUIContainer3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

void CGUIBalonContainer3::Fire()
{
    // The container is held by a reference during the post and the list's firing, and its id is
    // copied first. Neither step then depends on the container's state staying put while handlers
    // run.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    CGString id = m_strID;
    PostMessage(id.c_str(), c_nGUIMsg3_Command, 0, nullptr, 0);
    // The list is shared too, so it lives through its own firing even if it is replaced meanwhile.
    if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnCmdMsgArray))
        list->Fire(this);
}

int CGUIBalonContainer3::OnLButtonDown(float x, float y, uint32_t keys)
{
    int result = CGUIContainer3::OnLButtonDown(x, y, keys);
    if (result & kGUIMouse_Hit) {
        Fire();
        result |= kGUIMouse_Consumed;
    }
    return result;
}

int CGUIBalonContainer3::OnLButtonUp(float x, float y, uint32_t keys)
{
    const int result = CGUIContainer3::OnLButtonUp(x, y, keys);
    if (result & kGUIMouse_Hit)
        Fire();
    return result;
}

bool CGUIBalonContainer3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // Full screen ignores x and y: any point hits at the container's own depth.
    if (m_blFullScreenRect) {
        // The visibility test is made only on the full-screen path; the container applies its own
        // on the other.
        if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
            return false;
        if (depth)
            *depth = m_vPos.z;
        return true;
    }
    return CGUIContainer3::HitTest(x, y, depth, visibleOnly);
}

CGRect CGUIBalonContainer3::GetBodyRect() const
{
    // For example, a container rectangle of 0,0,100,50 with margins 8 and 4 gives a body of
    // -8,-4,108,54.
    CGRect body = m_rcContainerRect;
    body.left -= m_fBorderMarginH;
    body.right += m_fBorderMarginH;
    body.top -= m_fBorderMarginV;
    body.bottom += m_fBorderMarginV;
    return body;
}

bool CGUIBalonContainer3::GetRect(CGRect& out) const
{
    AreaRect(*this, GetBodyRect(), out);
    return true;
}

void CGUIBalonContainer3::RecalcRect()
{
    // Children that report no rectangle are skipped, and the first rectangle seeds the union. With
    // no such child the union stays zero-sized at the origin, so the body is just the minimum size
    // centred there.
    CGRect sum{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool any = false;
    for (int i = 0; i < GetChildCount(); ++i) {
        CGUIControl3* child = PeekChild(i);
        CGRect rc;
        if (!child || !child->GetRect(rc))
            continue;
        if (!any) {
            sum = rc;
            any = true;
            continue;
        }
        sum.left = std::min(sum.left, rc.left);
        sum.top = std::min(sum.top, rc.top);
        sum.right = std::max(sum.right, rc.right);
        sum.bottom = std::max(sum.bottom, rc.bottom);
    }
    // For example, children spanning x from -10 to 30 with a min width of 60 give width 60 about
    // centre 10, that is -20 to 40.
    const float width = std::max(m_fMinWidth, sum.right - sum.left);
    const float height = std::max(m_fMinHeight, sum.bottom - sum.top);
    const float cx = (sum.left + sum.right) / 2.0f, cy = (sum.top + sum.bottom) / 2.0f;
    m_rcContainerRect.Set(cx - width / 2.0f, cy - height / 2.0f, cx + width / 2.0f, cy + height / 2.0f, 0.0f);
}

void CGUIBalonContainer3::LoadResources()
{
    m_Sheet.LoadFor(*this, m_strTexName);
    // The texture is loaded before the rectangle is rebuilt.
    Refresh();
}

void CGUIBalonContainer3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // The frame's texture is created before the children's resources; OnReleaseResources undoes
    // them in the reverse order.
    m_Sheet.OnCreateResources(renderer, kind, m_strTexName);
    CGUIContainer3::OnCreateResources(renderer, kind);
}

void CGUIBalonContainer3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIContainer3::OnReleaseResources(renderer, kind);
    m_Sheet.OnReleaseResources(kind);
}

void CGUIBalonContainer3::CollectFrameQuads(float alpha, std::vector<CGBalloonQuad>& out) const
{
    CollectBalloonFrameQuads(GetBodyRect(), BalloonFrameStyle(*this, m_Sheet, alpha), out);
}

bool CGUIBalonContainer3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    {
        // The frame is drawn in its own scope, which closes before the container draws its
        // children, so the children appear over the frame.
        CGUIControlDrawScope scope(renderer, *this);
        DrawBalloonFrame(renderer, GetBodyRect(), BalloonFrameStyle(*this, m_Sheet, GetWorldAlpha()), m_Sheet);
    }
    return CGUIContainer3::Draw(renderer);
}

} // namespace QX20
