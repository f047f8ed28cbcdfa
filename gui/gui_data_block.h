#pragma once
// Saved control states: a small block per control that the control fills from
// its run-time state and can apply back to itself, so that a saved game
// restores its interface (which panels show, what the HUD lists hold). The
// blocks of a window form a tree through the container blocks; the tree of
// the in-game border window is the interface-state file beside a saved level.
// Blocks are plain objects: whoever makes one deletes it.

#include <cstdint>
#include <new>

#include "core/string.h"
#include "core/typed_array.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGRecord;

// Block types (file data): one per kind of saved state.
enum EGUIDataBlockType : int32_t {
    nGUIDB_Control = 0,
    nGUIDB_FillButton = 1,
    nGUIDB_Button = 2,
    nGUIDB_Container = 3,
    nGUIDB_Inventory = 4,
    nGUIDB_ISpyList = 5,
    nGUIDB_TargetList = 6,
    nGUIDB_TabControl = 7,
    nGUIDB_HidePanel = 8,
    nGUIDB_Lever = 9,
    nGUIDB_StaticText = 10,
};
inline constexpr int32_t kGUIDataBlockTypeCount = 11;

class CGUIControlDataBlock {
public:
    static constexpr int32_t kVersion = 1;
    // Type, version, flags and an empty id: the least a block record holds.
    static constexpr uint32_t kMinRecordBytes = 16;

    explicit CGUIControlDataBlock(int32_t type = nGUIDB_Control) : m_nType(type) {}
    virtual ~CGUIControlDataBlock();
    CGUIControlDataBlock(const CGUIControlDataBlock&) = delete;
    CGUIControlDataBlock& operator=(const CGUIControlDataBlock&) = delete;

    int32_t GetType() const { return m_nType; }
    // The base record's version word: kVersion unless the block's owner sets
    // another; a read keeps whatever the record holds, refusing none.
    int32_t GetVersion() const { return m_nVersion; }
    void SetVersion(int32_t version) { m_nVersion = version; }

    // Both directions of the block's record: writing starts with the block
    // type, reading comes after it (ReadBlock takes it). The base fields, then
    // each kind's own.
    virtual bool Serialize(CGRecord& r);
    bool Write(CGRecord& r) { return Serialize(r); }

    // A new block of a registered type; null for any other.
    static CGUIControlDataBlock* CreateByType(int32_t type);
    // An int32 type, then the block made for it reads its record. Null, the
    // record failed and one log line, for a type nobody registered and for a
    // block that cannot be read: records carry no length, so nothing after it
    // could be found in step.
    static CGUIControlDataBlock* ReadBlock(CGRecord& r);

    CGString m_strControlID;
    int32_t m_nGUICtrlFlags = 0;

private:
    int32_t m_nType;
    int32_t m_nVersion = kVersion;
};

// A block with the blocks of the control's saved children, owned and deleted
// with it. The tab-control and sliding-panel blocks carry such a list too.
class CGUIContainerDataBlock : public CGUIControlDataBlock {
public:
    explicit CGUIContainerDataBlock(int32_t type = nGUIDB_Container) : CGUIControlDataBlock(type)
    {
        m_arrChildren.SetGrowStep(8);
    }

    // The base record, the int32 child count and each child's whole record;
    // a child that cannot be read fails the whole tree.
    bool Serialize(CGRecord& r) override;

    int GetChildCount() const { return static_cast<int>(m_arrChildren.GetCount()); }
    // Without handing it over; null out of range.
    CGUIControlDataBlock* PeekChild(int index) const
    {
        return index < 0 ? nullptr : m_arrChildren.PtrAt(static_cast<uint32_t>(index));
    }
    // Takes the block over; false (and the block deleted) when it cannot be stored.
    bool AddChild(CGUIControlDataBlock* block);

private:
    CGOwnedArray<CGUIControlDataBlock> m_arrChildren;
};

// The container block of a block, or null (types 3, 7 and 8 carry children).
CGUIContainerDataBlock* AsContainerDataBlock(CGUIControlDataBlock* block);

// A new block (or null) of a type.
using PFNCreateGUIDataBlock = CGUIControlDataBlock* (*)();
// Sets the maker of a block type 0..10 (null removes it); answers the one it
// replaces. Null for types outside the table.
PFNCreateGUIDataBlock RegisterGUIDataBlockType(int32_t type, PFNCreateGUIDataBlock create);

// A new block of T made by a control and filled by it; null when it cannot be
// made or filled.
template <class T>
T* CreateFilledDataBlock(CGUIControl3& control)
{
    T* block = new (std::nothrow) T();
    if (block && !control.FillDataBlock(block)) {
        delete block;
        return nullptr;
    }
    return block;
}

// The game's save and restore of its in-game interface. The window's block
// tree is written scrambled to a temporary file beside the name and moved
// over the old file: false, the old file kept, when anything fails. The
// tree's root block carries the version given, every other block kVersion.
bool WriteInterfaceStateFile(CGUIControl3* window, const char16_t* fileName,
                             int32_t rootVersion = CGUIControlDataBlock::kVersion);
// Reads a block tree (scrambled or not) and applies it to the window; false,
// nothing applied, when the file is missing or any part of the tree cannot
// be read. Once the tree has been read, *rootVersion (when given) takes the
// version its root block holds; otherwise it is left as it was.
bool ApplyInterfaceStateFile(CGUIControl3* window, const char16_t* fileName, int32_t* rootVersion = nullptr);

} // namespace QX20
