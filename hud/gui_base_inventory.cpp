/*
 * Implements the shared base of the HUD lists: it binds to a level frame as that frame's command
 * listener, records the has-content flag and the OnEmpty messages, and carries the content hash
 * through state blocks. BindLevelFrame and DropFrame keep m_blListening true only while this
 * control is registered with m_pLevelFrame; CopyFrom holds a frame without registering. A subclass
 * builds a hash, for example with AddTextHash sums, calls ContentHashChanges, fires its own lists
 * and then calls SetContentHash. FillDataBlock and ApplyDataBlock move the hash only for blocks
 * whose type equals ContentHashBlockType, which is -1 in this base.
 */
#include "hud/gui_base_inventory.h"

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "level/level_frame.h"

namespace QX20 {

// The list is the control's own: the editor edits it in place, never replaces it.
constinit const CEditParamDesc CGUIBaseInventory3::s_arrEditParams[] = {
    EditParamGroup(u"CGUIBaseInventory3 properties"),
    EditParamCustom(u"m_pOnEmptyMsgArray", nEPT_Object, u"OnEmpty GUIMsg Array",
                    &editparam_detail::GetObjectMember<&CGUIBaseInventory3::m_pOnEmptyMsgArray>, nullptr)
        .EditFlags(0x718),
    QX_EDIT_GROUP_END(u"CGUIBaseInventory3 properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIBaseInventory3, &CGUIControl3::s_EditParams);

// A null text hashes as the empty string. The sum wraps modulo 2^32, so the result does not depend
// on the order the texts are added in.
uint32_t AddTextHash(uint32_t sum, const char16_t* text)
{
    CGString s(text ? text : u"");
    return sum + s.UpdateHash();
}

// The OnEmpty list is created at construction, so Serialize and the editor find an object to fill.
CGUIBaseInventory3::CGUIBaseInventory3() { MakeInto(m_pOnEmptyMsgArray); }

// This class's Clear withdraws the control from its frame before the object goes away.
CGUIBaseInventory3::~CGUIBaseInventory3() { CGUIBaseInventory3::Clear(); }

void CGUIBaseInventory3::DropFrame()
{
    // A frame never calls a listener that has gone.
    if (m_pLevelFrame && m_blListening)
        m_pLevelFrame->RemoveCmdListener(this);
    // Reset even when there was no frame, so a later bind starts with the control not registered.
    m_blListening = false;
    ReleaseAndNull(m_pLevelFrame);
}

void CGUIBaseInventory3::Clear()
{
    DropFrame();
    ReleaseBackLinked(m_pOnEmptyMsgArray, [](CGUIMessageArray& l) { l.Clear(); });
    CGUIControl3::Clear();
}

void CGUIBaseInventory3::BindLevelFrame(CGLevelFrame* frame)
{
    // Returns early only when the same frame is already listened to, or when both frames are null.
    // A frame that was copied in (held, not listened to) falls through: DropFrame releases it, and
    // it is held and registered again.
    if (frame == m_pLevelFrame && (m_blListening || !frame))
        return;
    DropFrame();
    if (!frame)
        return;
    AssignRef(m_pLevelFrame, frame);
    frame->AddCmdListener(this);
    m_blListening = true;
}

CGLevelFrame* CGUIBaseInventory3::GetLevelFrame() const
{
    // The caller owns the returned reference and must release it. PeekLevelFrame returns the frame
    // without adding one.
    if (m_pLevelFrame)
        m_pLevelFrame->AddRef();
    return m_pLevelFrame;
}

bool CGUIBaseInventory3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = kBaseRecordVersion;
    if (!r.Version(version, kBaseRecordVersion))
        return false;
    // Records older than version 3 carry neither field; the current values stay and reading
    // reports success.
    if (version < 3)
        return r.Ok();
    r.Bool8(m_blHasContent);
    // The OnEmpty list goes through only if the flag did. The presence word lets the record hold a
    // missing list.
    if (r.Ok())
        PresenceThenRecord(r, m_pOnEmptyMsgArray);
    return r.Ok();
}

bool CGUIBaseInventory3::HitStrip(const CGRect& area, float x, float y, float* depth, bool visibleOnly) const
{
    if (visibleOnly && !IsVisible())
        return false;
    if (!LocalRectHolds(area, x, y))
        return false;
    if (depth)
        *depth = GetZ();
    return true;
}

// By hand: the level frame is shared, and the recorded content flag stays
// the copy's own.
bool CGUIBaseInventory3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* source = dynamic_cast<const CGUIBaseInventory3*>(other);
    // A source of another class, or this control itself, gives only the base part, and the copy
    // still reports success.
    if (!source || source == this || source->GetCLSID() != GetCLSID())
        return true;
    // Shown, not heard: the copy's frame calls only the bound control.
    DropFrame();
    AssignRef(m_pLevelFrame, source->m_pLevelFrame);
    // If the list is missing and cannot be made, the copy keeps no OnEmpty messages but still
    // succeeds.
    if (m_pOnEmptyMsgArray || MakeInto(m_pOnEmptyMsgArray))
        m_pOnEmptyMsgArray->CopyFrom(source->m_pOnEmptyMsgArray);
    return true;
}

bool CGUIBaseInventory3::ContentHashChanges(uint32_t hash)
{
    // A hash of 0 means empty. For example, with a stored 0x12, has-content true and a new hash 0,
    // the flag clears, OnEmpty fires and the call returns true. The caller then stores 0, so a
    // second 0 returns false and OnEmpty fires once per emptying.
    if (hash == m_dwContentHash)
        return false;
    if (hash == 0) {
        if (m_blHasContent) {
            m_blHasContent = false;
            FireList(m_pOnEmptyMsgArray);
        }
    } else {
        m_blHasContent = true;
    }
    return true;
}

void CGUIBaseInventory3::FireList(CGUIMessageArray* list)
{
    // The shared reference keeps the list alive while it fires, even if one of its messages clears
    // this control.
    if (CRefPtr<CGUIMessageArray> held = CRefPtr<CGUIMessageArray>::Share(list))
        held->Fire(this);
}

bool CGUIContentHashDataBlock::Serialize(CGRecord& r)
{
    if (!CGUIControlDataBlock::Serialize(r))
        return false;
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    r.UInt32(m_dwContentHash);
    return r.Ok();
}

bool CGUIBaseInventory3::FillDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::FillDataBlock(block))
        return false;
    // The cast relies on the type check: only a block of the subclass's hash type is treated as a
    // CGUIContentHashDataBlock.
    if (block->GetType() == ContentHashBlockType())
        static_cast<CGUIContentHashDataBlock*>(block)->m_dwContentHash = m_dwContentHash;
    return true;
}

bool CGUIBaseInventory3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::ApplyDataBlock(block))
        return false;
    if (block->GetType() == ContentHashBlockType())
        m_dwContentHash = static_cast<CGUIContentHashDataBlock*>(block)->m_dwContentHash;
    return true;
}

} // namespace QX20
