/*
 * Lays out the level frame's text lines in columns inside the list's area, draws them, and fires
 * the OnChange messages when the set of counted lines changes. Refresh walks the root frame's
 * children, and LayOut recurses into "Text Items" containers. Each line gets a slot from a shared
 * cursor, which also folds each line's name and counter into a hash. Refresh compares that hash
 * with the stored one. The mouse is tested by the base control's move logic, and moves, left
 * releases and right buttons also go to the frame.
 */
#include "hud/gui_ispy_list.h"

#include <algorithm>
#include <new>

#include "core/gui_message_array.h"
#include "core/math.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_parts.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "objects/text_string.h"

namespace QX20 {

namespace {

// Containers of text lines inside one another: deeper ones are not walked.
constexpr int kISpyMaxNesting = 16;

// Lines of the default category or of "Text Items" take a slot.
bool IsISpyTextCategory(int32_t category)
{
    return category == InvCat_Default || category == InvCat_TextItems;
}

} // namespace

constinit const CEditParamDesc CGUIISpyList3::s_arrEditParams[] = {
    EditParamGroup(u"ISpyList properties"),
    EditParam<&CGUIISpyList3::m_rcArea>(u"m_rcArea", u"List Rect"),
    EditParam<&CGUIISpyList3::m_fTextWidth>(u"m_fTextWidth", u"Text Width"),
    EditParam<&CGUIISpyList3::m_fTextMarginW>(u"m_fTextMarginW", u"Margin"),
    EditParamObject<&CGUIISpyList3::m_pOnChangeCmdMsgArray>(u"m_pOnChangeCmdMsgArray",
                                                            u"OnChange Command GUIMsg Array", 0x718),
    QX_EDIT_GROUP_END(u"ISpyList properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIISpyList3, &CGUIBaseInventory3::s_EditParams);

CGUIISpyList3::CGUIISpyList3()
{
    m_nCLSID = GUICLSID_ISpyList;
    m_strID.Assign(u"ispylist_");
    m_nGUICtrlFlags |= kGUICtrl_WantTU | kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
    MakeInto(m_pOnChangeCmdMsgArray);
}

CGUIISpyList3::~CGUIISpyList3() { CGUIISpyList3::Clear(); }

void CGUIISpyList3::Clear()
{
    CGUIBaseInventory3::Clear();
    ReleaseBackLinked(m_pOnChangeCmdMsgArray, [](CGUIMessageArray& l) { l.Clear(); });
}

bool CGUIISpyList3::Serialize(CGRecord& r) { return CGUIBaseInventory3::Serialize(r) && SerializeOwn(r); }

bool CGUIISpyList3::SerializeOwn(CGRecord& r)
{
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    RectAsFiveFloats(r, m_rcArea);
    r.Float(m_fTextWidth);
    r.Float(m_fTextMarginW);
    // A version-1 record leaves the OnChange list as it stands.
    if (version >= 2 && r.Ok())
        PresenceThenRecord(r, m_pOnChangeCmdMsgArray);
    return r.Ok();
}

bool CGUIISpyList3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIBaseInventory3::CopyFrom(other))
        return false;
    // A null, self or other-class source keeps only the base copy and still succeeds.
    if (!other || other == this || other->GetCLSID() != GUICLSID_ISpyList)
        return true;
    // A read appends to the list: it is emptied first, so the copy replaces it.
    if (m_pOnChangeCmdMsgArray)
        m_pOnChangeCmdMsgArray->Clear();
    CopyRecordPart(*this, *static_cast<const CGUIISpyList3*>(other), &CGUIISpyList3::SerializeOwn);
    return true;
}

CGUIControlDataBlock* CGUIISpyList3::CreateDataBlock() { return CreateFilledDataBlock<CGUIISpyListDataBlock>(*this); }

// ---------------------------------------------------------------- layout

int CGUIISpyList3::GetColumnCount() const
{
    // n columns need n widths and n−1 margins, so n = (width + margin) / (text width + margin),
    // rounded down. For example, an area 300 wide with text width 90 and margin 15 gives 315 / 105
    // = 3 columns.
    const float step = m_fTextWidth + m_fTextMarginW;
    if (!(step > 0.0f))
        return 1;
    const float columns = (m_rcArea.right - m_rcArea.left + m_fTextMarginW) / step;
    // At least one (also where the area is not a number), and no more than a float converts safely.
    if (!(columns >= 1.0f))
        return 1;
    // The float is truncated toward zero, so 3.9 columns gives 3.
    return static_cast<int>(std::min(columns, 65536.0f));
}

void CGUIISpyList3::LayOut(CGLevelObject* object, LayoutCursor& cursor, int depth)
{
    // Hidden objects take no slot and add nothing to the hash.
    if (!object || !IsObjectShown(object))
        return;
    if (object->GetTypeID() == LOTID_Container && object->m_nInventoryCategory == InvCat_TextItems) {
        // Containers nested deeper than the limit are skipped with all their lines.
        if (depth >= kISpyMaxNesting)
            return;
        for (int i = 0; i < object->GetChildCount(); ++i) {
            auto child = CRefPtr<CGLevelObject>::Adopt(object->GetChild(i));
            LayOut(child.Get(), cursor, depth + 1);
        }
        return;
    }
    auto* line = dynamic_cast<CGTextStringLevelObject*>(object);
    // Only text strings of a list category are laid out; any other object is ignored here.
    if (!line || object->GetTypeID() != LOTID_TextString || !IsISpyTextCategory(object->m_nInventoryCategory))
        return;
    // The width is set before the rebuild, so the height read below is that of the text at the
    // list's width.
    line->m_fTextWidth = m_fTextWidth;
    line->RebuildText();
    CGRect bounds;
    // A line without bounds is 0 high, so it adds no height to its row.
    const float h = line->GetBoundingRect(bounds, true) ? bounds.bottom - bounds.top : 0.0f;
    // Whole pixels; the widths and the area come from a file, so held to int's range.
    line->SetPosition(static_cast<float>(SaturatedInt(cursor.x + m_fTextWidth * 0.5f)),
                      static_cast<float>(SaturatedInt(cursor.y + h * 0.5f)), 0.0f);
    // Never reset at a row break: each row advances by the tallest line so far.
    cursor.rowHeight = std::max(cursor.rowHeight, h);
    // The cursor moves one cell right. After the last column, it goes back to the area's left edge
    // and down by rowHeight. With 3 columns, the fourth line starts the second row.
    if (++cursor.column < cursor.columns) {
        cursor.x += m_fTextWidth + m_fTextMarginW;
    } else {
        cursor.column = 0;
        cursor.x = m_rcArea.left;
        cursor.y += cursor.rowHeight;
    }
    // A leaving line keeps its slot but no longer counts.
    if (!(line->m_nFlags & (kFlagAlphaFadeOut | kFlagScaleFadeOut))) {
        // The counter is part of the key, so a changed counter changes the hash just as an added
        // line does.
        CGString key(line->GetName() ? line->GetName() : u"");
        key.AppendInt(line->m_nCounter);
        cursor.hash = AddTextHash(cursor.hash, key.c_str());
    }
}

void CGUIISpyList3::Refresh()
{
    // Without a frame, nothing is laid out and no messages fire.
    if (!m_pLevelFrame)
        return;
    LayoutCursor cursor;
    cursor.x = m_rcArea.left;
    cursor.y = m_rcArea.top;
    cursor.columns = GetColumnCount();
    const CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Share(m_pLevelFrame);
    for (int i = 0; i < frame->GetChildCount(); ++i) {
        auto object = CRefPtr<CGLevelObject>::Adopt(frame->GetChild(i));
        LayOut(object.Get(), cursor, 0);
    }
    // The messages fire before the new hash is stored.
    if (!ContentHashChanges(cursor.hash))
        return;
    FireList(m_pOnChangeCmdMsgArray);
    m_dwContentHash = cursor.hash;
}

void CGUIISpyList3::Update(float dt)
{
    // A hidden list neither lays out nor fires its messages.
    if (IsVisible())
        Refresh();
    CGUIBaseInventory3::Update(dt);
}

bool CGUIISpyList3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // Having no frame means nothing to draw, which is not a failure.
    if (!m_pLevelFrame)
        return true;
    const CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Share(m_pLevelFrame);
    for (int i = 0; i < frame->GetChildCount(); ++i) {
        auto object = CRefPtr<CGLevelObject>::Adopt(frame->GetChild(i));
        // This test is looser than the layout's. A text string of any category draws here, even
        // though it got no slot. Only the frame's direct children are visited.
        if (object && IsObjectShown(object.Get()) &&
            (object->GetTypeID() == LOTID_TextString || object->m_nInventoryCategory == InvCat_TextItems))
            object->Draw(renderer);
    }
    return true;
}

// ---------------------------------------------------------------- input

bool CGUIISpyList3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    return HitStrip(m_rcArea, x, y, depth, visibleOnly);
}

bool CGUIISpyList3::GetRect(CGRect& out) const
{
    LocalRectBounds(m_rcArea, out);
    return true;
}

int CGUIISpyList3::OnMouseMove(float x, float y, uint32_t keys)
{
    int result = CGUIBaseInventory3::OnMouseMove(x, y, keys);
    if ((result & kGUIMouse_Hit) && m_pLevelFrame) {
        CRefPtr<CGLevelFrame>::Share(m_pLevelFrame)->OnMouseMove(x, y, keys);
        result |= kGUIMouse_Consumed;
    }
    return result;
}

int CGUIISpyList3::OnLButtonDown(float x, float y, uint32_t keys)
{
    // Only the hit test runs; the frame never sees the left press.
    int result = CGUIBaseInventory3::OnMouseMove(x, y, keys);
    if (result & kGUIMouse_Hit)
        result |= kGUIMouse_Consumed;
    return result;
}

int CGUIISpyList3::OnLButtonUp(float x, float y, uint32_t keys)
{
    int result = CGUIBaseInventory3::OnMouseMove(x, y, keys);
    // The release is consumed only when the control holds the pressed state. The frame gets it,
    // hit or not, so a press begun elsewhere still ends.
    if ((result & kGUIMouse_Hit) && (m_nCtrlStateFlags & kGUIState_MousePressed))
        result |= kGUIMouse_Consumed;
    if (m_pLevelFrame)
        CRefPtr<CGLevelFrame>::Share(m_pLevelFrame)->OnMouseLBtnUp(x, y, keys);
    return result;
}

int CGUIISpyList3::OnRButtonDown(float x, float y, uint32_t keys)
{
    // Right buttons are never consumed, and they reach the frame hit or not.
    const int result = CGUIBaseInventory3::OnMouseMove(x, y, keys);
    if (m_pLevelFrame)
        CRefPtr<CGLevelFrame>::Share(m_pLevelFrame)->OnMouseRBtnDown(x, y, keys);
    return result;
}

int CGUIISpyList3::OnRButtonUp(float x, float y, uint32_t keys)
{
    const int result = CGUIBaseInventory3::OnMouseMove(x, y, keys);
    if (m_pLevelFrame)
        CRefPtr<CGLevelFrame>::Share(m_pLevelFrame)->OnMouseRBtnUp(x, y, keys);
    return result;
}

} // namespace QX20
