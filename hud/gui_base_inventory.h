#pragma once
// What the inventory and the hidden-object list share: the level frame they
// show (bound through the border window, heard as its command listener), the
// has-content flag with its "OnEmpty" messages, the content hash that tells a
// change of what they show, and the state blocks that carry that hash into a
// saved game.

#include <cstdint>

#include "core/edit_params.h"
#include "gui/gui_control.h"
#include "gui/gui_data_block.h"
#include "level/cmd_listener.h"

namespace QX20 {

class CGLevelFrame;
class CGLevelObject;
class CGUIMessageArray;

class CGUIBaseInventory3 : public CGUIControl3, public IGCmdListener {
public:
    static constexpr int32_t kBaseRecordVersion = 3;

    CGUIBaseInventory3();
    ~CGUIBaseInventory3() override;

    // Withdraws from the frame and lets it go, drops the OnEmpty messages,
    // then the control's own Clear.
    void Clear() override;
    // The common record, then the version, has-content and the OnEmpty
    // messages behind a presence word.
    bool Serialize(CGRecord& r) override;
    // The base part; from another control of the same class also the frame
    // (held, not listened to) and copies of the OnEmpty messages.
    bool CopyFrom(const CGUIControl3* other) override;
    // Withdraws from the old frame, holds the new one and listens to it.
    void BindLevelFrame(CGLevelFrame* frame) override;
    void OnLevelCmd(int32_t, CGLevelObject*, void*) override {}
    // The control's state, then the content hash in a block of the list's
    // own hash type (ContentHashBlockType).
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;

    // With a new reference, or null.
    virtual CGLevelFrame* GetLevelFrame() const;
    CGLevelFrame* PeekLevelFrame() const { return m_pLevelFrame; }
    bool HasContent() const { return m_blHasContent; }
    uint32_t GetContentHash() const { return m_dwContentHash; }
    void SetContentHash(uint32_t hash) { m_dwContentHash = hash; }
    CGUIMessageArray* PeekOnEmptyMessages() const { return m_pOnEmptyMsgArray; }

    QX_DECLARE_EDIT_PARAMS();

protected:
    // The hit test of both strips: shown up the parent chain and the point in
    // the area. A window routes the mouse to the nearest child hit: without a
    // depth the strip would never be picked and its items never reached.
    bool HitStrip(const CGRect& area, float x, float y, float* depth, bool visibleOnly) const;
    // A new hash different from the stored one: has-content follows it and
    // OnEmpty fires when the contents became empty. False when the hash is
    // the stored one (nothing changes); the caller fires its own lists and
    // then stores the hash.
    bool ContentHashChanges(uint32_t hash);
    // The list through this control; nothing for null.
    void FireList(CGUIMessageArray* list);
    // The type of the state block that carries the content hash; none here.
    virtual int32_t ContentHashBlockType() const { return -1; }

    CGLevelFrame* m_pLevelFrame = nullptr;  // counted; listened to unless copied
    bool m_blHasContent = false;
    uint32_t m_dwContentHash = 0;
    CGUIMessageArray* m_pOnEmptyMsgArray = nullptr;  // counted

private:
    void DropFrame();
    bool m_blListening = false;
};

// The wrapping sum of CRC-32 hashes the HUD lists detect changes by: adds the
// hash of a text.
uint32_t AddTextHash(uint32_t sum, const char16_t* text);

// The state block of the two lists: after the base block an int32 version 1
// and the content hash.
class CGUIContentHashDataBlock : public CGUIControlDataBlock {
public:
    static constexpr int32_t kVersion = 1;

    explicit CGUIContentHashDataBlock(int32_t type) : CGUIControlDataBlock(type) {}
    bool Serialize(CGRecord& r) override;

    uint32_t m_dwContentHash = 0;
};

// Type 4.
class CGUIInventoryDataBlock : public CGUIContentHashDataBlock {
public:
    CGUIInventoryDataBlock() : CGUIContentHashDataBlock(nGUIDB_Inventory) {}
};

// Type 5.
class CGUIISpyListDataBlock : public CGUIContentHashDataBlock {
public:
    CGUIISpyListDataBlock() : CGUIContentHashDataBlock(nGUIDB_ISpyList) {}
};

} // namespace QX20
