// Saved control states: block records against hand-written bytes, the block
// trees windows fill and apply, and the interface-state file with its
// damaged and failed cases.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/scramble.h"
#include "gui/gui_data_block.h"
#include "gui_support.h"
#include "support/core_records.h"

namespace guitest {
namespace {

using Block = std::unique_ptr<CGUIControlDataBlock>;

constexpr int32_t kSaved = kGUICtrl_Visible | kGUICtrl_SaveDataBlock;
constexpr int32_t kNotSaved = kGUICtrl_Visible | kGUICtrl_WantUI;

std::string BlockBytes(int32_t type, int32_t flags, const std::u16string& id, int32_t version = 1)
{
    return I32(type) + I32(version) + I32(flags) + Str(id);
}

std::string WrittenBlock(CGUIControlDataBlock& block)
{
    CGMemBuffer buf;
    buf.Reserve(64);
    EXPECT_TRUE(RunRecord(buf, CGRecord::Mode::Write, [&](CGRecord& r) { return block.Write(r); }));
    return std::string(reinterpret_cast<const char*>(buf.GetData()), buf.GetSize());
}

Block ReadBlockFrom(const std::string& bytes, bool* recordOk = nullptr)
{
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(bytes.size() + 1));
    if (!bytes.empty())
        buf.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CGRecord r(buf, CGRecord::Mode::Read);
    Block b(CGUIControlDataBlock::ReadBlock(r));
    if (recordOk)
        *recordOk = r.Ok();
    return b;
}

// A window "wnd_state.wnd" with a saved panel, an unsaved one, and a saved
// group that holds a saved and an unsaved panel.
ControlTree StateWindow()
{
    const std::string group = CommonRecord(u"group", kSaved | kGUICtrl_WantUI, {}, GUICLSID_Container) + I32(1) +
                              I32(2) + PanelRecord(u"inner", {0, 0, 10, 10, 0}, 0xFF00FF00u, 0, kSaved) +
                              PanelRecord(u"loose", {0, 0, 10, 10, 0}, 0xFF00FF00u, 0, kNotSaved);
    return ReadControl(WindowFile(u"wnd_state.wnd", 0,
                                  {PanelRecord(u"a", {0, 0, 10, 10, 0}, 0xFFFF0000u, 0, kSaved),
                                   PanelRecord(u"b", {0, 0, 10, 10, 0}, 0xFFFF0000u, 0, kNotSaved), group}));
}

// What the window above writes: its block, then its saved children's, in
// list order; the window's block of the version given, the others of 1.
std::string StateWindowTree(int32_t rootVersion = 1)
{
    const int32_t wndFlags = kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI;
    return BlockBytes(3, wndFlags, u"wnd_state.wnd", rootVersion) + I32(2) + BlockBytes(0, kSaved, u"a") +
           BlockBytes(3, kSaved | kGUICtrl_WantUI, u"group") + I32(1) + BlockBytes(0, kSaved, u"inner");
}

CGUIControl3* Child(CGUIControl3* parent, const char16_t* path)
{
    CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(parent->FindByPath(path, nullptr));
    return c.Get();  // the tree keeps it
}

class GUIDataBlocks : public ::testing::Test {
protected:
    ClassLoan m_loan;
};

TEST_F(GUIDataBlocks, AWindowWritesTheBlocksOfItsSavedChildrenAsTheRecordTablesShow)
{
    ControlTree wnd = StateWindow();
    ASSERT_TRUE(wnd);
    Block tree(wnd->CreateDataBlock());
    ASSERT_TRUE(tree);
    const std::string bytes = WrittenBlock(*tree);
    EXPECT_EQ(bytes, StateWindowTree());

    // Read back: the same types, ids, flags and order, written byte for byte again.
    bool ok = false;
    Block back = ReadBlockFrom(bytes, &ok);
    ASSERT_TRUE(back && ok);
    CGUIContainerDataBlock* root = AsContainerDataBlock(back.get());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->PeekChild(0)->GetType(), nGUIDB_Control);
    EXPECT_TRUE(root->PeekChild(1)->m_strControlID.Equals(u"group"));
    EXPECT_EQ(WrittenBlock(*back), bytes);

    // A control that is no container writes only its own block.
    Block single(Child(wnd.Get(), u"wnd_state.wnd\\group\\inner")->CreateDataBlock());
    EXPECT_EQ(WrittenBlock(*single), BlockBytes(0, kSaved, u"inner"));
}

// The owner of a tree marks its root with a version of its own: the root's
// record says it, every block below says 1, and a read keeps each one.
TEST_F(GUIDataBlocks, ARootBlockOfAnotherVersionSaysItAndKeepsItWhenReadBack)
{
    ControlTree wnd = StateWindow();
    ASSERT_TRUE(wnd);
    Block tree(wnd->CreateDataBlock());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetVersion(), 1);
    tree->SetVersion(2);
    const std::string bytes = WrittenBlock(*tree);
    EXPECT_EQ(bytes, StateWindowTree(2));

    bool ok = false;
    Block back = ReadBlockFrom(bytes, &ok);
    ASSERT_TRUE(back && ok);
    EXPECT_EQ(back->GetVersion(), 2);
    CGUIContainerDataBlock* root = AsContainerDataBlock(back.get());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->PeekChild(0)->GetVersion(), 1);
    CGUIContainerDataBlock* group = AsContainerDataBlock(root->PeekChild(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetVersion(), 1);
    ASSERT_EQ(group->GetChildCount(), 1);
    EXPECT_EQ(group->PeekChild(0)->GetVersion(), 1);
    EXPECT_EQ(WrittenBlock(*back), bytes);
}

TEST_F(GUIDataBlocks, AWindowWithoutSavedChildrenWritesItsOwnBlockAlone)
{
    ControlTree wnd = ReadControl(WindowFile(u"w.wnd", 0, {PanelRecord(u"p", {}, 0)}));
    ASSERT_TRUE(wnd);
    Block tree(wnd->CreateDataBlock());
    EXPECT_EQ(WrittenBlock(*tree), BlockBytes(3, kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI, u"w.wnd") +
                                       I32(0));
}

TEST_F(GUIDataBlocks, ApplyingGivesEachBlockToTheDirectChildOfItsIdOnly)
{
    ControlTree wnd = StateWindow();
    ASSERT_TRUE(wnd);
    // The window hidden, "a" shown without input, "inner" (deeper down) named
    // at the top level, and a block for a child that does not exist.
    const std::string bytes = BlockBytes(3, kGUICtrl_WantTU, u"wnd_state.wnd") + I32(3) +
                              BlockBytes(0, kGUICtrl_Visible, u"a") + BlockBytes(0, 0, u"inner") +
                              BlockBytes(0, 0, u"nobody");
    Block tree = ReadBlockFrom(bytes);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(wnd->ApplyDataBlock(tree.get()));
    EXPECT_EQ(wnd->m_nGUICtrlFlags, kGUICtrl_WantTU);
    EXPECT_EQ(Child(wnd.Get(), u"wnd_state.wnd\\a")->m_nGUICtrlFlags, kGUICtrl_Visible);
    EXPECT_EQ(Child(wnd.Get(), u"wnd_state.wnd\\group\\inner")->m_nGUICtrlFlags, kSaved);
    EXPECT_EQ(Child(wnd.Get(), u"wnd_state.wnd\\b")->m_nGUICtrlFlags, kNotSaved);
    EXPECT_FALSE(wnd->ApplyDataBlock(nullptr));
    EXPECT_FALSE(wnd->FillDataBlock(nullptr));

    // A plain block given to a container restores its flags and nothing below.
    CGUIControl3* group = Child(wnd.Get(), u"wnd_state.wnd\\group");
    CGUIControlDataBlock plain;
    plain.m_nGUICtrlFlags = kGUICtrl_Visible;
    EXPECT_TRUE(group->ApplyDataBlock(&plain));
    EXPECT_EQ(group->m_nGUICtrlFlags, kGUICtrl_Visible);
}

TEST_F(GUIDataBlocks, TheFactoryMakesRegisteredTypesOnly)
{
    // Types 1, 4 and 5 belong to the HUD's recharging button, inventory and list, which register them.
    for (int32_t type : {-1, 11, 1000})
        EXPECT_EQ(CGUIControlDataBlock::CreateByType(type), nullptr) << type;
    Block plain(CGUIControlDataBlock::CreateByType(0));
    Block container(CGUIControlDataBlock::CreateByType(3));
    ASSERT_TRUE(plain && container);
    EXPECT_EQ(plain->GetType(), 0);
    EXPECT_EQ(AsContainerDataBlock(plain.get()), nullptr);
    EXPECT_NE(AsContainerDataBlock(container.get()), nullptr);
}

// Trees that must not be applied: the reader answers null and fails the record.
TEST_F(GUIDataBlocks, DamagedTreesReadAsNothing)
{
    const std::string good = StateWindowTree();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in a child", good.substr(0, good.size() - 3)},
        {"unknown type at the top", BlockBytes(77, 0, u"x")},
        {"unknown type among children",
         BlockBytes(3, 0, u"w") + I32(2) + BlockBytes(99, 0, u"odd") + BlockBytes(0, 0, u"a")},
        {"count beyond the bytes", BlockBytes(3, 0, u"w") + I32(1000000) + BlockBytes(0, 0, u"a")},
        {"string beyond the bytes", I32(0) + I32(1) + I32(0) + I32(500)},
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_EQ(ReadBlockFrom(c.bytes, &ok), nullptr) << c.what;
        EXPECT_FALSE(ok) << c.what;
    }
    // The version word is not checked: it is kept as read.
    Block b = ReadBlockFrom(BlockBytes(0, 5, u"v", 9));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->m_nGUICtrlFlags, 5);
    EXPECT_EQ(b->GetVersion(), 9);
}

TEST_F(GUIDataBlocks, NestingPastTheBoundIsRefusedWithALogLine)
{
    static std::vector<std::u16string> lines;
    lines.clear();
    SetLogLineObserver([](const char16_t*, const char16_t* line) { lines.push_back(line); });
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += BlockBytes(3, 0, u"c") + I32(1);
    deep += BlockBytes(0, 0, u"leaf");
    EXPECT_EQ(ReadBlockFrom(deep), nullptr);
    SetLogLineObserver(nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(u"nest"), std::u16string::npos);
}

// ---------------------------------------------------------------- the file

class InterfaceStateFile : public qxtest::FileLayerTest {
protected:
    ClassLoan m_loan;
};

TEST_F(InterfaceStateFile, IsWrittenScrambledAndAppliedWithOrWithoutTheHeader)
{
    ControlTree wnd = StateWindow();
    ASSERT_TRUE(wnd);
    const std::u16string gid = Path("profile_game_index_1_level.gid");
    ASSERT_TRUE(WriteInterfaceStateFile(wnd.Get(), gid.c_str()));
    {
        CGFile f;
        ASSERT_TRUE(f.OpenNoSearch(gid.c_str(), qxplat::GENERIC_READ));
        EXPECT_TRUE(f.IsScrambled());
    }
    EXPECT_NE(Get("profile_game_index_1_level.gid"), StateWindowTree());

    // Changed after the save, restored by the apply.
    CGUIControl3* a = Child(wnd.Get(), u"wnd_state.wnd\\a");
    a->m_nGUICtrlFlags = 0;
    wnd->m_nGUICtrlFlags = 0;
    EXPECT_TRUE(ApplyInterfaceStateFile(wnd.Get(), gid.c_str()));
    EXPECT_EQ(a->m_nGUICtrlFlags, kSaved);
    EXPECT_EQ(wnd->m_nGUICtrlFlags, kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI);

    // The same tree in plain bytes.
    Put("plain.gid", StateWindowTree());
    a->m_nGUICtrlFlags = 0;
    EXPECT_TRUE(ApplyInterfaceStateFile(wnd.Get(), Path("plain.gid").c_str()));
    EXPECT_EQ(a->m_nGUICtrlFlags, kSaved);
}

// The root block's version goes into the file as the writer gives it and
// comes back from it, scrambled or plain.
TEST_F(InterfaceStateFile, TellsTheVersionItsRootBlockWasWrittenWith)
{
    ControlTree wnd = StateWindow();
    ASSERT_TRUE(wnd);
    const std::u16string gid = Path("profile_game_index_2_level.gid");
    int32_t version = 0;
    ASSERT_TRUE(WriteInterfaceStateFile(wnd.Get(), gid.c_str()));
    EXPECT_TRUE(ApplyInterfaceStateFile(wnd.Get(), gid.c_str(), &version));
    EXPECT_EQ(version, 1);
    ASSERT_TRUE(WriteInterfaceStateFile(wnd.Get(), gid.c_str(), 2));
    EXPECT_TRUE(ApplyInterfaceStateFile(wnd.Get(), gid.c_str(), &version));
    EXPECT_EQ(version, 2);
    Put("plain.gid", StateWindowTree(5));
    EXPECT_TRUE(ApplyInterfaceStateFile(wnd.Get(), Path("plain.gid").c_str(), &version));
    EXPECT_EQ(version, 5);
}

TEST_F(InterfaceStateFile, ADamagedOrMissingFileAppliesNothing)
{
    ControlTree wnd = StateWindow();
    ASSERT_TRUE(wnd);
    CGUIControl3* a = Child(wnd.Get(), u"wnd_state.wnd\\a");
    a->m_nGUICtrlFlags = 0;
    // The window's block is whole; a later child is not.
    const std::string good = StateWindowTree();
    Put("cut.gid", good.substr(0, good.size() - 2));
    Put("odd.gid", BlockBytes(3, 0, u"wnd_state.wnd") + I32(2) + BlockBytes(0, kSaved, u"a") +
                       BlockBytes(42, 0, u"group"));
    for (const char* name : {"cut.gid", "odd.gid", "missing.gid"}) {
        int32_t version = -7;
        EXPECT_FALSE(ApplyInterfaceStateFile(wnd.Get(), Path(name).c_str(), &version)) << name;
        EXPECT_EQ(version, -7) << name << ": no version was read";
        EXPECT_EQ(a->m_nGUICtrlFlags, 0) << name;
        EXPECT_EQ(wnd->m_nGUICtrlFlags, kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI) << name;
    }
}

TEST_F(InterfaceStateFile, AFailedWriteKeepsTheOldFile)
{
    ControlTree wnd = StateWindow();
    ASSERT_TRUE(wnd);
    Put("save.gid", "old");
    const std::u16string gid = Path("save.gid");
    for (const qxplat::FileFaults& faults :
         {qxplat::FileFaults{.failRename = true}, qxplat::FileFaults{.writeBudget = 20}}) {
        qxplat::SetFileFaults(faults);
        EXPECT_FALSE(WriteInterfaceStateFile(wnd.Get(), gid.c_str()));
        qxplat::ClearFileFaults();
        EXPECT_EQ(Get("save.gid"), "old");
        EXPECT_FALSE(std::filesystem::exists(m_dir / "save.gid.tmp"));
    }
    EXPECT_TRUE(WriteInterfaceStateFile(wnd.Get(), gid.c_str()));
    EXPECT_NE(Get("save.gid"), "old");
}

} // namespace
} // namespace guitest
