// The state blocks of the push button, the tab control and the lever: their
// bytes, what the controls fill in and what applying them restores.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "core/gui_message_array.h"
#include "core/mem_buffer.h"
#include "gui/gui_button.h"
#include "gui/gui_control_blocks.h"
#include "gui/gui_lever.h"
#include "gui/gui_tab_control.h"
#include "gui_controls_support.h"

namespace guitest {
namespace {

using Block = std::unique_ptr<CGUIControlDataBlock>;

// Every block begins with its kind, version 1, the control flags and the control id.
std::string BlockHead(int32_t type, int32_t flags, const std::u16string& id)
{
    return I32(type) + I32(1) + I32(flags) + Str(id);
}

std::string WrittenBlock(CGUIControlDataBlock& block)
{
    CGMemBuffer buf;
    buf.Reserve(64);
    EXPECT_TRUE(RunRecord(buf, CGRecord::Mode::Write, [&](CGRecord& r) { return block.Write(r); }));
    return std::string(reinterpret_cast<const char*>(buf.GetData()), buf.GetSize());
}

// The reserve is one byte more than the input, so it is never zero, even for empty input. A
// successful read that leaves bytes unconsumed fails the test, which catches a block that reads
// less than it writes.
Block ReadBlockFrom(const std::string& bytes)
{
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(bytes.size() + 1));
    if (!bytes.empty())
        buf.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CGRecord r(buf, CGRecord::Mode::Read);
    Block b(CGUIControlDataBlock::ReadBlock(r));
    if (b && r.BytesLeft() != 0)
        ADD_FAILURE() << r.BytesLeft() << " bytes left unread";
    return b;
}

constexpr int32_t kBlockButtonFlags = kGUICtrl_Visible | kGUICtrl_WantUI;

TEST(GUIControlBlocks, EachKindsRecordReadsAndWritesItsBytes)
{
    const std::string withChanel =
        BlockHead(nGUIDB_Button, kBlockButtonFlags, u"btn") + I32(1) + I32(1) + CmdStringChanel(u"go", u"now");
    const std::string withoutChanel = BlockHead(nGUIDB_Button, kBlockButtonFlags, u"btn") + I32(1) + I32(0);
    // This is a tab-control block holding one nested lever block, whose flags are SaveDataBlock,
    // followed by the active sheet name.
    const std::string tabs = BlockHead(nGUIDB_TabControl, kGUICtrl_Visible, u"tabs") + I32(1) +
                             BlockHead(nGUIDB_Lever, kGUICtrl_SaveDataBlock, u"lever") + I32(1) + I32(2) + I32(1) +
                             Str(u"container_options");
    const std::string lever = BlockHead(nGUIDB_Lever, kGUICtrl_Visible, u"lever") + I32(1) + I32(-3);
    for (const std::string& bytes : {withChanel, withoutChanel, tabs, lever}) {
        Block b = ReadBlockFrom(bytes);
        ASSERT_TRUE(b);
        EXPECT_EQ(WrittenBlock(*b), bytes);
        // Each damaged variant is only read and freed, and its result is not checked.
        for (const auto& v : qxtest::Damaged(bytes)) {
            SCOPED_TRACE(v.what);
            CGMemBuffer buf;
            buf.Reserve(static_cast<uint32_t>(v.bytes.size() + 1));
            if (!v.bytes.empty())
                buf.Append(v.bytes.data(), static_cast<uint32_t>(v.bytes.size()));
            CGRecord r(buf, CGRecord::Mode::Read);
            Block damaged(CGUIControlDataBlock::ReadBlock(r));
        }
    }
    Block b = ReadBlockFrom(withChanel);
    auto* button = dynamic_cast<CGUIButtonDataBlock*>(b.get());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->PeekChanel(), nullptr);
    EXPECT_EQ(static_cast<CGCmdStringChanelData*>(button->PeekChanel())->m_strCmd2.Compare(u"now"), 0);
    Block t = ReadBlockFrom(tabs);
    auto* tab = dynamic_cast<CGUITabControlDataBlock*>(t.get());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetChildCount(), 1);
    EXPECT_EQ(std::u16string(tab->m_strActiveSheetName.c_str()), u"container_options");
}

TEST(GUIControlBlocks, AButtonKeepsTheChannelALevelOrderGaveIt)
{
    auto button = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    button->SetID(u"btn");
    auto order = CRefPtr<CGGUIButtonChanelData>::Adopt(new CGGUIButtonChanelData());
    order->m_nCmdFlags = nCDF_SetVisible | nCDF_SetChanelData;
    auto chanel = CRefPtr<CGCmdStringChanelData>::Adopt(new CGCmdStringChanelData());
    chanel->m_strCmd.Assign(u"go");
    ASSERT_TRUE(order->SetReturnChanelData(chanel.Get()));
    EXPECT_TRUE(button->OnLevelCommand(order.Get()));

    Block saved(button->CreateDataBlock());
    ASSERT_TRUE(saved);
    // The order hid the button, so the saved flags hold only the UI flag, and the block carries
    // the channel "go".
    EXPECT_EQ(WrittenBlock(*saved), BlockHead(nGUIDB_Button, kGUICtrl_WantUI, u"btn") + I32(1) + I32(1) +
                                         CmdStringChanel(u"go", u""));

    // A restored game: the fresh button takes the flags and the channel.
    auto fresh = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    // Applying the block to a fresh button hides it and gives it the same channel object.
    EXPECT_TRUE(fresh->ApplyDataBlock(saved.get()));
    EXPECT_FALSE(fresh->GetGUICtrlFlags() & kGUICtrl_Visible);
    EXPECT_EQ(fresh->PeekChanelCmd(), chanel.Get());
    // A block without a channel leaves the button's own.
    CGUIButtonDataBlock empty;
    empty.m_nGUICtrlFlags = kBlockButtonFlags;
    // A block with no channel still sets the flags, making the button visible again, but leaves
    // the channel the button already had.
    EXPECT_TRUE(fresh->ApplyDataBlock(&empty));
    EXPECT_EQ(fresh->PeekChanelCmd(), chanel.Get());
    EXPECT_TRUE(fresh->GetGUICtrlFlags() & kGUICtrl_Visible);
    fresh->Clear();
    button->Clear();
}

TEST(GUIControlBlocks, ARestoredLeverTakesItsPositionWithoutFiring)
{
    ControlWindow w;
    auto made = CRefPtr<CGUILever3>::Adopt(new CGUILever3());
    made->SetID(u"lever");
    made->m_rcActiveArea = CGRect{0, 0, 30, 60, 0};
    // There are three states, each posting a "pos" message when reached.
    for (int i = 0; i < 3; ++i) {
        auto state = CRefPtr<CGUILever3::CGUILeverState>::Adopt(new CGUILever3::CGUILeverState());
        state->m_pOnCmdMsgArray->AddMessage(u"", c_nGUIMsg3_PlayFx, 0, u"pos", 0);
        made->AddState(state.Get());
    }
    CGUILever3* lever = w.Add(made);
    // Two presses move the lever from state 0 to state 2, the value saved in the block. A third
    // press moves it on before the restore.
    w.Down(10, 10);
    w.Down(10, 10);
    Block saved(lever->CreateDataBlock());
    ASSERT_TRUE(saved);
    EXPECT_EQ(WrittenBlock(*saved), BlockHead(nGUIDB_Lever, kGUICtrl_Visible | kGUICtrl_WantUI, u"lever") + I32(1) +
                                         I32(2));
    w.Down(10, 10);
    w.Messages().clear();
    // Applying the block restores state 2 but posts none of the states' messages.
    EXPECT_TRUE(lever->ApplyDataBlock(saved.get()));
    EXPECT_EQ(lever->GetCurrentState(), 2);
    EXPECT_TRUE(w.Messages().empty());
}

TEST(GUIControlBlocks, ATabControlSavesItsActiveSheetAndSavedChildren)
{
    auto tabs = CRefPtr<CGUITabControl3>::Adopt(new CGUITabControl3());
    tabs->SetID(u"tabs");
    tabs->m_strActiveSheetName.Assign(u"a");
    for (const char16_t* id : {u"a", u"b"}) {
        auto sheet = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
        sheet->SetID(id);
        // Both sheets are made groups and marked to save their own blocks, so the tab block holds
        // two children.
        sheet->ModifyGUICtrlFlags(0, kGUICtrl_Group | kGUICtrl_SaveDataBlock);
        tabs->AddChild(sheet.Get());
    }
    tabs->SetActiveSheet(u"b");
    Block saved(tabs->CreateDataBlock());
    ASSERT_TRUE(saved);
    auto* block = dynamic_cast<CGUITabControlDataBlock*>(saved.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetChildCount(), 2);
    EXPECT_EQ(std::u16string(block->m_strActiveSheetName.c_str()), u"b");

    // Switching back to sheet a before applying checks that the block itself restores b as the
    // visible sheet and hides a.
    tabs->SetActiveSheet(u"a");
    EXPECT_FALSE(tabs->IsChildVisible(u"b"));
    EXPECT_TRUE(tabs->ApplyDataBlock(saved.get()));
    EXPECT_EQ(std::u16string(tabs->m_strActiveSheetName.c_str()), u"b");
    EXPECT_TRUE(tabs->IsChildVisible(u"b"));
    EXPECT_FALSE(tabs->IsChildVisible(u"a"));
    tabs->Clear();
}

} // namespace
} // namespace guitest
