// Saved control states: the block records, the factory by block type, how
// a control fills and applies its block (containers: gui_container.cpp), and
// the interface-state file.

#include "gui/gui_data_block.h"

#include <memory>

#include "core/file.h"
#include "core/log.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"

namespace QX20 {

namespace {

// The refusal text a container's record uses when its children nest past the record's
// control-nesting limit.
constexpr const char16_t* kBlockNestingRefusal = u"GUI state blocks nest deeper than %d levels: the %s fails";

// One maker per block type, indexed by type; the slots are empty until registered, and
// CreateByType answers null for an empty slot.
PFNCreateGUIDataBlock s_arrBlockMakers[kGUIDataBlockTypeCount] = {};

} // namespace

// ---------------------------------------------------------------- blocks

CGUIControlDataBlock::~CGUIControlDataBlock() = default;

bool CGUIControlDataBlock::Serialize(CGRecord& r)
{
    // On a write this emits the type word first; on a read the type has already been taken by
    // ReadBlock. The flags and id reads are not checked one by one: r.Ok() afterwards reports a
    // failure of either.
    if (!KindWordOnWrite(r, m_nType) || !r.Int32(m_nVersion))
        return false;
    r.Int32(m_nGUICtrlFlags);
    r.String(m_strControlID);
    return r.Ok();
}

bool CGUIContainerDataBlock::Serialize(CGRecord& r)
{
    if (!CGUIControlDataBlock::Serialize(r))
        return false;
    // On writing, the count comes from the children; on reading, it is replaced by the stored
    // count. Count also gets the least size of one child record.
    int32_t count = GetChildCount();
    if (!r.Count(count, kMinRecordBytes))
        return false;
    // The depth guard covers the whole child loop, so each nested container adds one level before
    // its children are read.
    CGRecordDepth depth(r, ERecordNesting::Controls, kBlockNestingRefusal);
    if (depth.TooDeep())
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < count; ++i)
            if (!PeekChild(i)->Serialize(r))
                return false;
        return r.Ok();
    }
    for (int i = 0; i < count; ++i) {
        // Each child reads its own type word through ReadBlock. AddChild deletes a block it cannot
        // store, so a failure here leaks nothing.
        CGUIControlDataBlock* child = ReadBlock(r);
        if (!child || !AddChild(child))
            return r.Fail();
    }
    return r.Ok();
}

bool CGUIContainerDataBlock::AddChild(CGUIControlDataBlock* block)
{
    if (!block)
        return false;
    if (!m_arrChildren.Add(block)) {
        delete block;
        return false;
    }
    return true;
}

CGUIContainerDataBlock* AsContainerDataBlock(CGUIControlDataBlock* block)
{
    return dynamic_cast<CGUIContainerDataBlock*>(block);
}

PFNCreateGUIDataBlock RegisterGUIDataBlockType(int32_t type, PFNCreateGUIDataBlock create)
{
    if (type < 0 || type >= kGUIDataBlockTypeCount)
        return nullptr;
    PFNCreateGUIDataBlock old = s_arrBlockMakers[type];
    s_arrBlockMakers[type] = create;
    return old;
}

// Types outside 0..10 and types whose slot is empty both answer null.
CGUIControlDataBlock* CGUIControlDataBlock::CreateByType(int32_t type)
{
    if (type < 0 || type >= kGUIDataBlockTypeCount || !s_arrBlockMakers[type])
        return nullptr;
    return s_arrBlockMakers[type]();
}

CGUIControlDataBlock* CGUIControlDataBlock::ReadBlock(CGRecord& r)
{
    int32_t type = -1;
    // A record that is writing answers null without touching the record.
    if (!r.IsReading() || !r.Int32(type))
        return nullptr;
    CGUIControlDataBlock* block = CreateByType(type);
    if (!block) {
        WriteLogLine(nullptr, u"GUI state block of unknown type %d: the block tree is not read\n", type);
        r.Fail();
        return nullptr;
    }
    // Both checks are needed: Serialize can return true while the record has still failed.
    if (!block->Serialize(r) || !r.Ok()) {
        delete block;
        r.Fail();
        return nullptr;
    }
    return block;
}

// ---------------------------------------------------------------- filling and applying

CGUIControlDataBlock* CGUIControl3::CreateDataBlock()
{
    return CreateFilledDataBlock<CGUIControlDataBlock>(*this);
}

bool CGUIControl3::FillDataBlock(CGUIControlDataBlock* block)
{
    if (!block)
        return false;
    // Only the id and the flags go into the base block; each derived control adds its own fields.
    block->m_strControlID.Assign(m_strID.c_str());
    block->m_nGUICtrlFlags = m_nGUICtrlFlags;
    return true;
}

bool CGUIControl3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!block)
        return false;
    // Applying takes back only the flags; the control's id is left as it is.
    m_nGUICtrlFlags = block->m_nGUICtrlFlags;
    return true;
}

// ---------------------------------------------------------------- the interface-state file

bool WriteInterfaceStateFile(CGUIControl3* window, const char16_t* fileName, int32_t rootVersion)
{
    // A missing or empty file name is refused before any block is made.
    if (!window || !fileName || !*fileName)
        return false;
    // The unique_ptr deletes the block tree on every return path.
    std::unique_ptr<CGUIControlDataBlock> tree(window->CreateDataBlock());
    if (!tree)
        return false;
    tree->SetVersion(rootVersion);
    CGFile file;
    file.SetScrambled(true);
    // Per the header, this writes to a temporary file beside the name; Commit below moves it over
    // the old file.
    if (!file.CreateReplacing(fileName))
        return false;
    if (!RunRecord(file, CGRecord::Mode::Write, [&](CGRecord& r) { return tree->Write(r); })) {
        file.Close();  // the temporary goes; the old file stays
        return false;
    }
    return file.Commit();
}

bool ApplyInterfaceStateFile(CGUIControl3* window, const char16_t* fileName, int32_t* rootVersion)
{
    if (!window || !fileName || !*fileName)
        return false;
    CGFile file;
    // Only the given name is tried; no other location is searched.
    if (!file.OpenNoSearch(fileName, qxplat::GENERIC_READ))
        return false;
    std::unique_ptr<CGUIControlDataBlock> tree;
    const bool read = RunRecord(file, CGRecord::Mode::Read, [&](CGRecord& r) {
        tree.reset(CGUIControlDataBlock::ReadBlock(r));
        return tree != nullptr;
    });
    if (!read) {
        WriteLogLine(nullptr, u"Interface state <%s> could not be read: not applied\n", fileName);
        return false;
    }
    // The version is taken only after the whole tree has been read, so a failed read leaves the
    // caller's value unchanged.
    if (rootVersion)
        *rootVersion = tree->GetVersion();
    // The window is held through a shared reference for the length of the apply.
    return CRefPtr<CGUIControl3>::Share(window)->ApplyDataBlock(tree.get());
}

} // namespace QX20
