// The target list: its lines kept in step with the level's targets, the
// fades, numbering and automatic layout, the change messages, drawing with
// the priority and line limits, the state block and the record.

#include "hud/gui_target_list.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_text_common.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/target_string.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using CTList = CGUITargetList3;

// Tolerance for comparing rectangle edges, widths and the min/max width gap. Differences at or
// below it count as equal, so the automatic layout and the recalc-layout message ignore rounding
// noise.
constexpr float kTargetListEpsilon = 0.00001f;

// True when any of the five values (four edges and z) differs by more than the tolerance.
// RecalcLayout uses this to decide whether to fire the recalc-layout list.
bool TargetRectMoved(const CGRect& a, const CGRect& b)
{
    return std::fabs(a.left - b.left) > kTargetListEpsilon || std::fabs(a.top - b.top) > kTargetListEpsilon ||
           std::fabs(a.right - b.right) > kTargetListEpsilon || std::fabs(a.bottom - b.bottom) > kTargetListEpsilon ||
           std::fabs(a.z - b.z) > kTargetListEpsilon;
}

// The hash is taken from a local copy. Update adds these per-line hashes into one unsigned sum and
// compares it with m_dwHashCode to notice a change in the set of ids.
uint32_t TargetIDHash(const CGString& id)
{
    CGString copy = id;
    return copy.UpdateHash();
}

} // namespace

// The editor's fields for the list. m_dwHashCode is not among them; it is reached only by name,
// through SetParamValue and GetParamValue below.
constinit const CEditParamDesc CGUITargetList3::s_arrEditParams[] = {
    EditParamGroup(u"TargetList properties"),
    EditParam<&CTList::m_rcArea>(u"m_rcArea", u"Target Rect"),
    EditParam<&CTList::m_blFixedRect>(u"m_blFixedRect", u"Fixed Rect"),
    EditParam<&CTList::m_fMinWidth>(u"m_fMinWidth", u"Min Width"),
    EditParam<&CTList::m_fMaxWidth>(u"m_fMaxWidth", u"Max Width"),
    // Stored only: the next Relocalise or Load fetches the font.
    EditParam<&CTList::m_strFontName>(u"m_strFontName", u"Font Name"),
    EditParamColorWord<&CTList::m_dwFontColor>(u"m_dwFontColor", u"Font Color"),
    EditParamColorWord<&CTList::m_dwShadowFontColor>(u"m_dwShadowFontColor", u"Shadow Font Color"),
    EditParamFlags<&CTList::m_dwFontTextParams>(u"m_dwFontTextParams", u"Font Text Params", &kTextFlagsTable),
    EditParam<&CTList::m_fFadeInAlphaSpeed>(u"m_fFadeInAlphaSpeed", u"FadeIn Speed"),
    EditParam<&CTList::m_fFadeOutAlphaSpeed>(u"m_fFadeOutAlphaSpeed", u"FadeOut Speed"),
    EditParam<&CTList::m_nMaxPriority>(u"m_nMaxPriority", u"Max Priority"),
    EditParamEnum<&CTList::m_nSysCmdID>(u"m_nSysCmdID", u"OnChange Command ID", &g_GUISysCmdEnum),
    EditParam<&CTList::m_strUserCmdID>(u"m_strUserCmdID", u"OnChange User Command ID"),
    EditParamObject<&CTList::m_pOnChangeCmdMsgArray>(u"m_pOnChangeCmdMsgArray", u"OnChange Command GUIMsg Array",
                                                     kEditFlagsHeldClass),
    EditParamObject<&CTList::m_pOnRecalcLayoutMsgArray>(u"m_pOnRecalcLayoutMsgArray", u"OnRecalcLayout GUIMsg Array",
                                                        kEditFlagsHeldClass),
    EditParam<&CTList::m_nMaxStringCount>(u"m_nMaxStringCount", u"MaxStringCount"),
    QX_EDIT_GROUP_END(u"TargetList properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUITargetList3, &CGUIControl3::s_EditParams);

namespace {

// Descriptor used only by the by-name accessors, with int get and set functions bound to
// m_dwHashCode.
constexpr CEditParamDesc kTargetListHashParam =
    EditParamCustom(u"m_dwHashCode", nEPT_Int, u"Hash Code", &editparam_detail::GetIntMember<&CTList::m_dwHashCode>,
                    &editparam_detail::SetIntMember<&CTList::m_dwHashCode>);

// A null name never matches. Otherwise the whole text must equal the field name.
bool IsTargetListHashName(const char16_t* name) { return name && CGString(name).Equals(u"m_dwHashCode"); }

} // namespace

// The hash accepts only an int value; any other type returns false without calling the setter.
// Every other name goes to the common control.
bool CGUITargetList3::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    if (IsTargetListHashName(name))
        return value.m_nType == nEPT_Int && kTargetListHashParam.pfnSet(this, kTargetListHashParam, value);
    return CGUIControl3::SetParamValue(name, value);
}

// The hash is read through its own descriptor; every other name is looked up by the common
// control.
bool CGUITargetList3::GetParamValue(const char16_t* name, CEditParamValue& value) const
{
    if (IsTargetListHashName(name))
        return kTargetListHashParam.pfnGet(this, kTargetListHashParam, value);
    return CGUIControl3::GetParamValue(name, value);
}

// Both message arrays are made at construction so the editor and the change paths find them. Clear
// lets go of them again.
CGUITargetList3::CGUITargetList3()
{
    m_nCLSID = GUICLSID_TargetList;
    m_strID.Assign(u"targetlist_");
    m_nGUICtrlFlags |= kGUICtrl_WantTU | kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
    MakeInto(m_pOnChangeCmdMsgArray);
    MakeInto(m_pOnRecalcLayoutMsgArray);
}

// The qualified call runs this class's Clear, which ends by running the common Clear.
CGUITargetList3::~CGUITargetList3() { CGUITargetList3::Clear(); }

void CGUITargetList3::Clear()
{
    // Each array is emptied before this control's reference is dropped, so its messages are
    // cleared even if another holder keeps the array alive.
    for (CGUIMessageArray** list : {&m_pOnChangeCmdMsgArray, &m_pOnRecalcLayoutMsgArray}) {
        if (*list)
            (*list)->Clear();
        ReleaseAndNull(*list);
    }
    ReleaseAndNull(m_pSource);
    ReleaseAndNull(m_pFont);
    // The lines are owned through unique_ptr, so clearing the vector deletes them.
    m_Lines.clear();
    CGUIControl3::Clear();
}

bool CGUITargetList3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    // Writing stores version 7. On reading, the record's version replaces it and decides which
    // later fields exist. For example, a version-3 record stops after the OnChange array, and the
    // min/max widths keep their defaults of 100.
    int32_t version = kRecordVersion;
    if (!r.Int32(version) || !RectAsFiveFloats(r, m_rcArea))
        return false;
    // These reads and writes are not checked one by one; the single r.Ok() below catches any
    // failure among them.
    r.String(m_strFontName);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    // Stored twice; the later copy is the one kept.
    r.UInt32(m_dwFontColor);
    r.Float(m_fFadeInAlphaSpeed);
    r.Float(m_fFadeOutAlphaSpeed);
    if (version >= 2) {
        r.Int32(m_nMaxPriority);
        // The state block restores the hash; the record's copy is not taken.
        uint32_t hash = m_dwHashCode;
        r.UInt32(hash);
        r.Bool8(m_blFixedRect);
        r.Int32(m_nSysCmdID);
        r.String(m_strUserCmdID);
    }
    if (version >= 3 && !PresenceThenRecord(r, m_pOnChangeCmdMsgArray))
        return false;
    if (version >= 4) {
        r.Float(m_fMinWidth);
        r.Float(m_fMaxWidth);
    }
    // On reading, the wrap width is taken from the area just read, the same way SetArea sets it.
    if (r.IsReading())
        m_fCurWidth = m_rcArea.right - m_rcArea.left;
    if (version >= 5 && !PresenceThenRecord(r, m_pOnRecalcLayoutMsgArray))
        return false;
    if (version >= 6)
        r.Int32(m_nMaxStringCount);
    if (version >= 7)
        r.UInt32(m_dwShadowFontColor);
    if (!r.Ok())
        return false;
    // After reading, the font is fetched by name and the layout rerun. RecalcLayout returns early
    // without a source, so a freshly read list keeps its recorded area until it is bound to a
    // level.
    if (r.IsReading()) {
        UpdateFont();
        RecalcLayout();
    }
    return true;
}

// By hand: the source and the font are shared, and the recorded fixed
// rectangle, line count and hash stay the copy's own.
bool CGUITargetList3::CopyFrom(const CGUIControl3* other)
{
    // If the other control is not a target list, only the common part is copied and the call still
    // succeeds.
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* source = dynamic_cast<const CGUITargetList3*>(other);
    if (!source)
        return true;
    // The source and the font are shared by counted reference, not duplicated.
    AssignRef(m_pSource, source->m_pSource);
    AssignRef(m_pFont, source->m_pFont);
    m_rcArea = source->m_rcArea;
    m_strFontName = source->m_strFontName;
    m_dwFontColor = source->m_dwFontColor;
    m_dwShadowFontColor = source->m_dwShadowFontColor;
    m_dwFontTextParams = source->m_dwFontTextParams;
    m_fFadeInAlphaSpeed = source->m_fFadeInAlphaSpeed;
    m_fFadeOutAlphaSpeed = source->m_fFadeOutAlphaSpeed;
    m_nMaxPriority = source->m_nMaxPriority;
    m_nSysCmdID = source->m_nSysCmdID;
    m_strUserCmdID = source->m_strUserCmdID;
    m_fMinWidth = source->m_fMinWidth;
    m_fMaxWidth = source->m_fMaxWidth;
    // The width is copied along with the area, so the wrap width matches the copied rectangle.
    m_fCurWidth = source->m_fCurWidth;
    // An array missing here is made on demand. If making it fails, that array is skipped.
    if (m_pOnChangeCmdMsgArray || MakeInto(m_pOnChangeCmdMsgArray))
        m_pOnChangeCmdMsgArray->CopyFrom(source->m_pOnChangeCmdMsgArray);
    if (m_pOnRecalcLayoutMsgArray || MakeInto(m_pOnRecalcLayoutMsgArray))
        m_pOnRecalcLayoutMsgArray->CopyFrom(source->m_pOnRecalcLayoutMsgArray);
    return true;
}

// ---------------------------------------------------------------- saved state

bool CGUITargetListDataBlock::Serialize(CGRecord& r)
{
    // The common block comes first, then a version word that any version passes, then the hash.
    if (!CGUIControlDataBlock::Serialize(r) || !AnyVersionWord(r, 1))
        return false;
    return r.UInt32(m_dwHashCode);
}

CGUIControlDataBlock* CGUITargetList3::CreateDataBlock()
{
    return CreateFilledDataBlock<CGUITargetListDataBlock>(*this);
}

bool CGUITargetList3::FillDataBlock(CGUIControlDataBlock* block)
{
    // The type is checked before the static_cast below. A block of another type, or a failing
    // common fill, returns false and leaves the block's hash untouched.
    if (!block || block->GetType() != nGUIDB_TargetList || !CGUIControl3::FillDataBlock(block))
        return false;
    static_cast<CGUITargetListDataBlock*>(block)->m_dwHashCode = m_dwHashCode;
    return true;
}

bool CGUITargetList3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!block || block->GetType() != nGUIDB_TargetList || !CGUIControl3::ApplyDataBlock(block))
        return false;
    // Update compares the line-hash sum against this restored value, so if the current lines sum
    // to it, no change message posts after a restore.
    m_dwHashCode = static_cast<CGUITargetListDataBlock*>(block)->m_dwHashCode;
    return true;
}

// ---------------------------------------------------------------- source and lines

void CGUITargetList3::BindLevelFrame(CGLevelFrame* frame)
{
    // A frame without a level leaves the current source in place.
    if (frame && frame->PeekLevel())
        SetTargetSource(frame->PeekLevel());
}

// Adds a reference for the caller, who must release it.
CGLevel* CGUITargetList3::GetTargetSource() const
{
    if (m_pSource)
        m_pSource->AddRef();
    return m_pSource;
}

std::unique_ptr<CGUITargetList3::Line> CGUITargetList3::MakeLine(const CGString& textID, const CGString& text,
                                                                 int32_t priority, int32_t state)
{
    // Uses the nothrow form, so a failed allocation returns null; callers skip that target.
    std::unique_ptr<Line> line(new (std::nothrow) Line());
    if (!line)
        return nullptr;
    line->m_strTextID = textID;
    line->m_strText = text;
    line->m_nPriority = priority;
    // SetState also sets the starting alpha.
    line->SetState(state);
    return line;
}

void CGUITargetList3::SetTargetSource(CGLevel* level)
{
    // A null level releases the source but leaves the existing lines as they are. Any other level
    // rebuilds the lines from scratch.
    AssignRef(m_pSource, level);
    if (!level)
        return;
    m_Lines.clear();
    for (int i = 0; i < level->GetTargetCount(); ++i) {
        auto target = CRefPtr<CGTargetString>::Adopt(level->GetTarget(i));
        if (!target)
            continue;
        // The lines follow the target order, start fully shown, and take their priority from the
        // target counter.
        if (auto line = MakeLine(target->m_strTextID, target->m_strText, target->m_nTargetCounter, nLine_Shown))
            m_Lines.push_back(std::move(line));
    }
    NumberAndLayout();
}

void CGUITargetList3::UpdateFont() { FetchControlFont(*this, m_strFontName, m_pFont); }

void CGUITargetList3::NumberAndLayout()
{
    // Numbering is 1-based and covers every line, including those fading out or hidden by
    // priority. For example, the third line reads "3) " followed by its text.
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        Line& line = *m_Lines[i];
        line.m_strNumbered.Clear();
        line.m_strNumbered.AppendInt(static_cast<int>(i + 1));
        line.m_strNumbered.Append(u") ");
        line.m_strNumbered.Append(line.m_strText.c_str());
        // Without a font only the strings are built; the layouts stay as they were.
        if (m_pFont) {
            line.m_Layout.SetWrapWidth(m_fCurWidth);
            line.m_Layout.SetText(m_pFont, line.m_strNumbered.c_str());
        }
    }
    // A fixed rectangle is never resized here.
    if (m_pFont && !m_blFixedRect)
        RecalcLayout();
}

void CGUITargetList3::RecalcLayout()
{
    // Both the font and the source are required; otherwise the area stays as it is.
    if (!m_pFont || !m_pSource)
        return;
    // Counts the lines that pass the priority limit and measures the widest numbered text among
    // them. A limit of -1 lets every line pass.
    int shown = 0;
    float widest = 0.0f;
    for (const auto& line : m_Lines) {
        if (!PassesPriority(*line))
            continue;
        ++shown;
        widest = std::max(widest, static_cast<float>(m_pFont->GetTextWidth(line->m_strNumbered.c_str(), 0)));
    }
    // The width adapts only when the rectangle is not fixed and the min/max widths differ. The
    // bounds are ordered first, so swapped values still work. For example, with min 100 and max
    // 300, a widest text of 420 gives 300 and a widest of 50 gives 100.
    if (!m_blFixedRect && std::fabs(m_fMaxWidth - m_fMinWidth) > kTargetListEpsilon) {
        const float w = std::clamp(widest, std::min(m_fMinWidth, m_fMaxWidth), std::max(m_fMinWidth, m_fMaxWidth));
        // The lines are rewrapped only when the width actually changed.
        if (std::fabs(w - m_fCurWidth) > kTargetListEpsilon) {
            m_fCurWidth = w;
            for (const auto& line : m_Lines) {
                line->m_Layout.SetWrapWidth(m_fCurWidth);
                line->m_Layout.SetText(m_pFont, line->m_strNumbered.c_str());
            }
        }
    }
    // The height adds up the first `shown` lines by index. Each line counts height divided by line
    // height text lines, and once the running count passes a positive limit, no more height is
    // added. For example, with line height 20, limit 3 and heights 40, 20, 40, the counts run 2,
    // 3, 5 and the total is 60.
    const int lineHeight = m_pFont->GetLineHeight();
    float total = 0.0f;
    int count = 0;
    for (int i = 0; i < shown && i < GetLineCount(); ++i) {
        const int h = m_Lines[static_cast<size_t>(i)]->m_Layout.GetHeight(m_pFont);
        // With a zero line height the count stays 0, so the line limit never applies.
        if (lineHeight > 0)
            count += h / lineHeight;
        if (m_nMaxStringCount <= 0 || count <= m_nMaxStringCount)
            total += static_cast<float>(h);
    }
    // The rectangle keeps its centre and z. For example, an area of x 0..200 and y 0..100 with
    // width 150 and total 60 becomes x 25..175 and y 20..80.
    const CGRect before = m_rcArea;
    const float cx = (m_rcArea.left + m_rcArea.right) / 2.0f, cy = (m_rcArea.top + m_rcArea.bottom) / 2.0f;
    m_rcArea.Set(cx - m_fCurWidth / 2.0f, cy - total / 2.0f, cx + m_fCurWidth / 2.0f, cy + total / 2.0f, before.z);
    if (TargetRectMoved(before, m_rcArea)) {
        // Share holds a reference to the array while Fire runs.
        if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnRecalcLayoutMsgArray))
            list->Fire(this);
    }
}

void CGUITargetList3::Synchronise()
{
    // Lines already fading out count as present. This keeps the final pass from calling SetState
    // on them again, which would reset their alpha to full.
    for (const auto& line : m_Lines)
        line->m_blPresent = line->m_nState == nLine_FadingOut;
    bool added = false;
    // Targets are walked last to first and each new one is inserted at the front. For example, new
    // targets B then C (indices 1 and 2) end up as B, C ahead of the older lines.
    for (int i = m_pSource->GetTargetCount() - 1; i >= 0; --i) {
        auto target = CRefPtr<CGTargetString>::Adopt(m_pSource->GetTarget(i));
        if (!target)
            continue;
        // Ids compare as texts: an empty id matches only an empty id.
        auto same = std::find_if(m_Lines.begin(), m_Lines.end(), [&](const std::unique_ptr<Line>& line) {
            return line->m_strTextID.Equals(target->m_strTextID.c_str());
        });
        // A matched line keeps its current state and only has its priority refreshed.
        if (same != m_Lines.end()) {
            (*same)->m_blPresent = true;
            (*same)->m_nPriority = target->m_nTargetCounter;
            continue;
        }
        // A new line starts fading in from alpha 0.
        auto line = MakeLine(target->m_strTextID, target->m_strText, target->m_nTargetCounter, nLine_FadingIn);
        if (!line)
            continue;
        line->m_blPresent = true;
        m_Lines.insert(m_Lines.begin(), std::move(line));
        added = true;
    }
    // Lines no target matched start fading out from full alpha.
    for (const auto& line : m_Lines)
        if (!line->m_blPresent)
            line->SetState(nLine_FadingOut);
    // Lines are renumbered here only when one was added. A removal renumbers later, through the
    // hash change in Update.
    if (added)
        NumberAndLayout();
}

void CGUITargetList3::Update(float dt)
{
    // Synchronise uses m_pSource without checking it, so this check is its precondition.
    if (!m_pSource)
        return;
    // A handler reached by the change message may close the window.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    CRefPtr<CGLevel> source = CRefPtr<CGLevel>::Share(m_pSource);
    Synchronise();
    const bool hadLines = !m_Lines.empty();
    uint32_t sum = 0;
    // Walking backwards lets a line be erased without shifting the lines still to visit. A line
    // erased in this pass is still counted in this pass's sum.
    for (size_t i = m_Lines.size(); i-- > 0;) {
        Line& line = *m_Lines[i];
        sum += TargetIDHash(line.m_strTextID);
        if (line.m_nState == nLine_FadingIn) {
            // For example, with a speed of 1 and dt of 0.25, four updates bring alpha to 1. At
            // that point SetState sets it to exactly 1 and the level's target is marked shown.
            line.m_fAlpha += dt * m_fFadeInAlphaSpeed;
            if (line.m_fAlpha >= 1.0f) {
                line.SetState(nLine_Shown);
                if (auto target = CRefPtr<CGTargetString>::Adopt(source->FindTarget(line.m_strTextID.c_str())))
                    target->SetType(CGTargetString::kTypeShown);
            }
        } else if (line.m_nState == nLine_FadingOut) {
            // Once alpha reaches 0 or below, the line is deleted.
            line.m_fAlpha -= dt * m_fFadeOutAlphaSpeed;
            if (line.m_fAlpha <= 0.0f)
                m_Lines.erase(m_Lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The sum ignores line order and wraps, so a reordering alone posts nothing. The first update
    // of an empty list sums to 0, which equals the default hash.
    if (sum == m_dwHashCode)
        return;
    m_dwHashCode = sum;
    // hadLines was sampled after Synchronise but before any erasing. If there were no lines, the
    // new hash is stored but nothing is announced.
    if (hadLines) {
        NumberAndLayout();
        // The id and user command are copied before posting.
        CGString id = m_strID, user = m_strUserCmdID;
        PostMessage(id.c_str(), c_nGUIMsg3_Command, m_nSysCmdID, user.c_str(), 0);
        if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnChangeCmdMsgArray))
            list->Fire(this);
    }
    // The width follows the contents after any hash change, whether or not anything was announced.
    if (!m_blFixedRect && std::fabs(m_fMaxWidth - m_fMinWidth) > kTargetListEpsilon)
        RecalcLayout();
}

void CGUITargetList3::Relocalise()
{
    if (m_pSource) {
        // Lines are matched to targets by id and take the target's new text and priority. Lines
        // with no matching target keep their old text.
        for (int i = m_pSource->GetTargetCount() - 1; i >= 0; --i) {
            auto target = CRefPtr<CGTargetString>::Adopt(m_pSource->GetTarget(i));
            if (!target)
                continue;
            for (const auto& line : m_Lines) {
                if (!line->m_strTextID.Equals(target->m_strTextID.c_str()))
                    continue;
                line->m_strTextID = target->m_strTextID;
                line->m_strText = target->m_strText;
                line->m_nPriority = target->m_nTargetCounter;
                break;
            }
        }
    }
    // Renumbering runs first with the new texts, then the font is fetched again, then the layout
    // is rerun, and finally the common relocalise.
    NumberAndLayout();
    UpdateFont();
    RecalcLayout();
    CGUIControl3::Relocalise();
}

bool CGUITargetList3::Draw(CQXRenderer* renderer)
{
    // Returns false when there is nothing to draw.
    if (!renderer || !m_pFont || !m_pSource || m_Lines.empty())
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    // Each line's fade alpha is multiplied by the control's world alpha.
    const float a = GetWorldAlpha();
    const int lineHeight = m_pFont->GetLineHeight();
    // Lines stack downwards from the top and stop once y reaches the bottom edge.
    float y = m_rcArea.top;
    int count = 0;
    for (const auto& line : m_Lines) {
        if (y >= m_rcArea.bottom)
            break;
        // Once the line limit is reached, every later line is skipped without moving y.
        if (m_nMaxStringCount > 0 && count >= m_nMaxStringCount)
            continue;
        if (!PassesPriority(*line))
            continue;
        const int h = line->m_Layout.GetHeight(m_pFont);
        if (lineHeight > 0)
            count += h / lineHeight;
        // A line that pushes the count past the limit is not drawn, but y still advances. For
        // example, with line height 20, limit 3 and heights 40, 40, the counts run 2, 4, so the
        // second line is not drawn.
        if (m_nMaxStringCount <= 0 || count <= m_nMaxStringCount) {
            // Each line's box spans the current width and its own height; the text is centred
            // vertically inside it.
            const CGRect rc{m_rcArea.left, y, m_rcArea.left + m_fCurWidth, y + static_cast<float>(h), m_rcArea.z};
            const float lineAlpha = line->m_fAlpha * a;
            line->m_Layout.Draw(renderer, m_pFont, rc, kTextBlockVCenter, m_dwFontTextParams,
                                ScaleColorAlpha(m_dwFontColor, lineAlpha),
                                ScaleColorAlpha(m_dwShadowFontColor, lineAlpha));
        }
        y += static_cast<float>(h);
    }
    return true;
}

bool CGUITargetList3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    return AreaHitTest(*this, m_rcArea, x, y, depth, visibleOnly);
}

bool CGUITargetList3::GetRect(CGRect& out) const
{
    // Always succeeds.
    AreaRect(*this, m_rcArea, out);
    return true;
}

} // namespace QX20
