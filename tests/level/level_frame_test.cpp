// Level frames: the tree and its lookups, child operations and order
// numbers, hit tests and depth order, listeners, variables and clean-up.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ptr_array.h"
#include "level/cmd_listener.h"
#include "level/event_array.h"
#include "level/level_object_factory.h"
#include "level/object_interfaces.h"
#include "rule_support.h"

using namespace QX20;
using namespace ruletest;

namespace {

// Records every command it hears as a (code, object) pair in arrival order, so tests can count
// notifications and inspect them; the third argument is ignored.
class RecordingListener : public IGCmdListener {
public:
    void OnLevelCmd(int32_t code, CGLevelObject* object, void*) override { m_Calls.emplace_back(code, object); }
    std::vector<std::pair<int32_t, CGLevelObject*>> m_Calls;
};

// A frame tree built in code: Root with Scene (and its CloseUp) and Map.
class FrameTree : public LogInTempDir {
protected:
    // Scene is added to Root before Map, so Scene is frame 0 and Map is frame 1; the SwapFrames
    // checks rely on that order. CloseUp sits one level deeper, under Scene.
    void SetUp() override
    {
        LogInTempDir::SetUp();
        m_root = NewFrame(u"Root");
        m_scene = AddFrame(m_root.Get(), u"Scene");
        m_closeUp = AddFrame(m_scene.Get(), u"CloseUp");
        m_map = AddFrame(m_root.Get(), u"Map");
    }
    void TearDown() override
    {
        // CleanUp with a null callback takes apart the tree built in SetUp. It runs before the
        // base TearDown, so the base fixture is still in place while it works.
        m_root->CleanUp(nullptr);
        LogInTempDir::TearDown();
    }

    // The fixture keeps its own reference to each frame, so a frame stays alive and can still be
    // cleaned up after it leaves the tree, as m_map does once it is removed.
    CRefPtr<CGLevelFrame> m_root, m_scene, m_closeUp, m_map;
};

// GetChild hands back a reference the caller owns, hence Adopt. A null name becomes an empty
// string, so every child keeps a slot and each index matches the child's position.
std::vector<std::u16string> Names(const CGLevelFrame* frame)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < frame->GetChildCount(); ++i) {
        auto o = CRefPtr<CGLevelObject>::Adopt(frame->GetChild(i));
        out.push_back(o->GetName() ? o->GetName() : u"");
    }
    return out;
}

// Entries are stored as CRefCounter and cast back to level objects. No reference is taken or
// dropped here; the caller empties the list with ReleaseAll.
std::vector<std::u16string> Names(const CGPtrArray& list)
{
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(static_cast<CGLevelObject*>(list.ObjectAt<CRefCounter>(i))->GetName());
    return out;
}

} // namespace

// The cases show the lookup rules. A path starts with the root's own name, and a trailing
// backslash is optional. Each component must name a direct child, so Root\CloseUp fails. Matching
// is case-sensitive, and empty or null paths find nothing.
TEST_F(FrameTree, PathsFindFramesFromTheRootDown)
{
    struct Case {
        const char16_t* path;
        CGLevelFrame* expected;
    };
    const Case cases[] = {
        {u"Root", m_root.Get()},
        {u"Root\\", m_root.Get()},
        {u"Root\\Scene", m_scene.Get()},
        {u"Root\\Scene\\", m_scene.Get()},
        {u"Root\\Scene\\CloseUp", m_closeUp.Get()},
        {u"Root\\Map\\", m_map.Get()},
        {u"Scene", nullptr},
        {u"Root\\CloseUp", nullptr},
        {u"Root\\Scene\\Nowhere", nullptr},
        {u"root\\scene", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        // FindFrame returns an owned reference or null; Adopt releases it at scope end and holds
        // null without harm.
        auto found = CRefPtr<CGLevelFrame>::Adopt(m_root->FindFrame(c.path));
        // The message narrows each UTF-16 unit to a char, which is enough for these ASCII paths,
        // so a failing case shows which path it was.
        EXPECT_EQ(found.Get(), c.expected) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }
    EXPECT_EQ(m_root->FindFrame(nullptr), nullptr);

    CGString path;
    // GetPath always ends with a backslash, and that form must feed straight back into FindFrame.
    m_closeUp->GetPath(path);
    EXPECT_TRUE(path.Equals(u"Root\\Scene\\CloseUp\\"));
    auto again = CRefPtr<CGLevelFrame>::Adopt(m_root->FindFrame(path.c_str()));
    EXPECT_EQ(again.Get(), m_closeUp.Get());
}

// No named child is called Whatever, so the unnamed frame matches that component. The recursive
// count includes the root itself: Root, Scene, CloseUp, Map and the unnamed frame make 5.
TEST_F(FrameTree, AnUnnamedFrameAnswersAnyComponent)
{
    auto unnamed = AddFrame(m_root.Get(), nullptr);
    auto found = CRefPtr<CGLevelFrame>::Adopt(m_root->FindFrame(u"Root\\Whatever"));
    EXPECT_EQ(found.Get(), unnamed.Get());
    EXPECT_EQ(m_root->CountFramesRecursive(), 5);
}

TEST_F(FrameTree, ChildFramesShareTheLevelAndTheRuleEngine)
{
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    // Setting the level on the root reaches existing descendants two levels down. A frame added
    // afterwards takes the level from its parent when it is attached.
    m_root->SetLevel(level.Get());
    EXPECT_EQ(m_closeUp->PeekLevel(), level.Get());
    auto late = AddFrame(m_scene.Get(), u"Late");
    EXPECT_EQ(late->PeekLevel(), level.Get());
    EXPECT_EQ(late->PeekParentFrame(), m_scene.Get());

    // A frame cannot be added to itself. With two child frames, indices 0 and 1 can be swapped but
    // index 2 is out of range.
    EXPECT_FALSE(m_root->AddFrame(m_root.Get()));
    EXPECT_TRUE(m_root->SwapFrames(0, 1));
    EXPECT_EQ(m_root->PeekFrame(0), m_map.Get());
    EXPECT_FALSE(m_root->SwapFrames(0, 2));
    EXPECT_TRUE(m_root->RemoveFrame(m_map.Get()));
    EXPECT_EQ(m_root->IndexOfFrame(m_map.Get()), -1);
    // The level is detached here, and m_map is cleaned up on its own, because the root's CleanUp
    // in TearDown no longer reaches a removed frame.
    m_root->SetLevel(nullptr);
    m_map->CleanUp(nullptr);
}

// Withdraws itself from the frame on the first command it hears.
class OneShotListener : public RecordingListener {
public:
    // Records the command first and only then withdraws, so the frame's listener list changes
    // while the frame is still notifying it. This is the case the test below exercises.
    void OnLevelCmd(int32_t code, CGLevelObject* object, void* argument) override
    {
        RecordingListener::OnLevelCmd(code, object, argument);
        if (m_pFrame)
            m_pFrame->RemoveCmdListener(this);
    }
    // The frame to withdraw from; while it is null the listener stays registered.
    CGLevelFrame* m_pFrame = nullptr;
};

// Removing a listener in the middle of a notification must not shift the list so that the next
// listener is skipped: last still hears command 3. The later removals, a repeat and a null, are
// no-ops, so the count drops only once more, from 2 to 1.
TEST_F(FrameTree, AWithdrawnListenerHearsNothingAndTheOthersStillHearEachCommand)
{
    RecordingListener first;
    OneShotListener once;
    once.m_pFrame = m_root.Get();
    RecordingListener last;
    m_root->AddCmdListener(&first);
    m_root->AddCmdListener(&once);
    m_root->AddCmdListener(&last);
    m_root->NotifyCmdListeners(3);
    // The one that left while being told did not make its neighbour miss the command.
    EXPECT_EQ(first.m_Calls.size(), 1u);
    EXPECT_EQ(once.m_Calls.size(), 1u);
    EXPECT_EQ(last.m_Calls.size(), 1u);
    EXPECT_EQ(m_root->GetCmdListenerCount(), 2);

    m_root->RemoveCmdListener(&first);
    m_root->RemoveCmdListener(&first);
    m_root->RemoveCmdListener(nullptr);
    m_root->NotifyCmdListeners(4);
    EXPECT_EQ(first.m_Calls.size(), 1u);
    EXPECT_EQ(once.m_Calls.size(), 1u);
    EXPECT_EQ(last.m_Calls.size(), 2u);
    EXPECT_EQ(m_root->GetCmdListenerCount(), 1);
}

TEST_F(FrameTree, ChildOperationsKeepOrderNumbersAndTellListeners)
{
    RecordingListener listener;
    // A second registration of the same listener and a null listener are both ignored, leaving one
    // entry.
    m_root->AddCmdListener(&listener);
    m_root->AddCmdListener(&listener);
    m_root->AddCmdListener(nullptr);
    EXPECT_EQ(m_root->GetCmdListenerCount(), 1);

    auto a = NewObject(u"a", kFlagVisible);
    auto b = NewObject(u"b", kFlagVisible);
    auto c = NewObject(u"c", kFlagVisible);
    // Traced numbers: AddChild leaves a at -1 but lowers b from 5 to 4. InsertChild leaves c at
    // 99, and a swap exchanges the two order numbers, so b takes 99 and c takes 4.
    b->m_nOrder = 5;
    c->m_nOrder = 7;
    EXPECT_TRUE(m_root->AddChild(a.Get()));
    EXPECT_TRUE(m_root->AddChild(b.Get()));
    EXPECT_EQ(a->m_nOrder, -1);  // -1 stays
    EXPECT_EQ(b->m_nOrder, 4);   // others go down by one
    EXPECT_EQ(a->GetLevelFrame(), m_root.Get());

    EXPECT_TRUE(m_root->InsertChild(1, c.Get()));
    EXPECT_EQ(c->m_nOrder, 99);
    EXPECT_EQ(Names(m_root.Get()), (std::vector<std::u16string>{u"a", u"c", u"b"}));
    EXPECT_FALSE(m_root->InsertChild(4, a.Get()));
    EXPECT_FALSE(m_root->InsertChild(-1, a.Get()));

    EXPECT_TRUE(m_root->SwapChildren(1, 2));
    EXPECT_EQ(Names(m_root.Get()), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(b->m_nOrder, 99);
    EXPECT_EQ(c->m_nOrder, 4);
    EXPECT_FALSE(m_root->SwapChildren(0, 3));

    // Clearing m_blNotifyListeners makes this removal silent; it is restored at once so later
    // changes notify again.
    m_root->m_blNotifyListeners = false;
    EXPECT_TRUE(m_root->RemoveChild(a.Get()));
    m_root->m_blNotifyListeners = true;
    EXPECT_EQ(a->GetLevelFrame(), nullptr);
    // The frame has dropped its reference, leaving only the test's, so the count is back to 1. A
    // second removal fails, and so does RemoveChildAt(2) once only two children remain.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(m_root->RemoveChild(a.Get()));
    EXPECT_FALSE(m_root->RemoveChildAt(2));
    EXPECT_FALSE(m_root->AddChild(nullptr));

    // Add, add, insert; the removal above was silent.
    ASSERT_EQ(listener.m_Calls.size(), 3u);
    // Each inventory notification carries EGLC_InventoryChanged and no object.
    for (const auto& [code, object] : listener.m_Calls) {
        EXPECT_EQ(code, EGLC_InventoryChanged);
        EXPECT_EQ(object, nullptr);
    }
}

// Null and empty names are never matched, even when the searched name is empty. The first child in
// list order wins if every required flag is set and no excluded flag is set. For example, Enable
// required with Visible excluded skips shown and returns hidden; Click matches neither object.
// Matching is case-sensitive.
TEST_F(FrameTree, NameLookupsSkipUnnamedObjectsAndTestFlags)
{
    AddObject(m_scene.Get(), nullptr, kFlagVisible);
    AddObject(m_scene.Get(), u"", kFlagVisible);
    auto hidden = AddObject(m_scene.Get(), u"key", kFlagEnable);
    auto shown = AddObject(m_scene.Get(), u"key", kFlagEnable | kFlagVisible | kFlagAutoLogic);

    struct Case {
        const char16_t* name;
        uint32_t required, excluded;
        CGLevelObject* expected;
    };
    const Case cases[] = {
        {u"key", 0, 0, hidden.Get()},
        {u"key", kFlagVisible, 0, shown.Get()},
        {u"key", kFlagEnable, kFlagVisible, hidden.Get()},
        {u"key", kFlagEnable, kFlagAutoLogic | kFlagVisible, hidden.Get()},
        {u"key", kFlagClick, 0, nullptr},
        {u"Key", 0, 0, nullptr},
        {u"", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        auto found = CRefPtr<CGLevelObject>::Adopt(m_scene->FindChildExcept(c.name, c.required, c.excluded));
        EXPECT_EQ(found.Get(), c.expected);
    }
    // A bare name works as a path relative to the frame and returns the first match, without any
    // flag test.
    auto byPath = CRefPtr<CGLevelObject>::Adopt(m_scene->FindByPath(u"key"));
    EXPECT_EQ(byPath.Get(), hidden.Get());
}

TEST_F(FrameTree, TheNearestHitWinsAndEqualDepthsKeepListOrder)
{
    auto far = AddObject(m_scene.Get(), u"far", kFlagVisible, 5.0f);
    auto first = AddObject(m_scene.Get(), u"first", kFlagVisible, 1.0f);
    auto second = AddObject(m_scene.Get(), u"second", kFlagVisible, 1.0f);
    auto disabled = AddObject(m_scene.Get(), u"nearest", 0, 0.5f);
    auto elsewhere = AddObject(m_scene.Get(), u"elsewhere", kFlagVisible, 0.1f);
    // This rectangle does not contain (50, 50), so the object's small depth of 0.1 never wins
    // below. The default rectangle from AddObject covers (50, 50) but not (150, 150).
    elsewhere->m_rcHit = {200.0f, 200.0f, 300.0f, 300.0f, 0.0f};

    // The lowest depth among the hits that pass the flag mask wins, and a tie goes to the earlier
    // child: first beats second at 1.0. With mask 0, the flagless object at 0.5 wins.
    auto hit = CRefPtr<CGLevelObject>::Adopt(m_scene->ChildAtPoint(50.0f, 50.0f, kFlagVisible));
    EXPECT_EQ(hit.Get(), first.Get());
    auto any = CRefPtr<CGLevelObject>::Adopt(m_scene->ChildAtPoint(50.0f, 50.0f, 0));
    EXPECT_EQ(any.Get(), disabled.Get());
    EXPECT_EQ(m_scene->ChildAtPoint(150.0f, 150.0f, 0), nullptr);

    CGPtrArray list;
    // The collected objects come back in ascending depth, with ties kept in child order. The
    // return value is the number added.
    EXPECT_EQ(m_scene->CollectChildrenAtPoint(list, 50.0f, 50.0f, kFlagVisible), 3);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"first", u"second", u"far"}));
    // Releases the references the list took, so it starts empty for the next collection.
    list.ReleaseAll();
    EXPECT_EQ(m_scene->CollectChildren(list, kFlagVisible), 4);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"elsewhere", u"first", u"second", u"far"}));
    list.ReleaseAll();
}

TEST_F(FrameTree, SortByZIsStableAndReachesChildFrames)
{
    AddObject(m_scene.Get(), u"a", 0, 2.0f);
    AddObject(m_scene.Get(), u"b", 0, 1.0f);
    AddObject(m_scene.Get(), u"c", 0, 2.0f);
    AddObject(m_scene.Get(), u"d", 0, 2.00001f);  // closer than 0.0001: equal
    AddObject(m_scene.Get(), u"e", 0, 3.0f);
    AddObject(m_closeUp.Get(), u"x", 0, 1.0f);
    AddObject(m_closeUp.Get(), u"y", 0, 9.0f);
    // A far object at the default depth sorts first without overflowing.
    auto farthest = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    m_scene->AddChild(farthest.Get());

    // Called on the root, the sort also reaches Scene and CloseUp. false puts the largest depth
    // first. It is stable, and depths within 0.0001 count as equal, so a, c and d keep their
    // original order.
    m_root->SortByZ(false);
    auto names = Names(m_scene.Get());
    names.erase(names.begin());  // the unnamed far object, checked below
    EXPECT_EQ(names, (std::vector<std::u16string>{u"e", u"a", u"c", u"d", u"b"}));
    auto front = CRefPtr<CGLevelObject>::Adopt(m_scene->GetChild(0));
    EXPECT_EQ(front.Get(), farthest.Get());
    EXPECT_EQ(Names(m_closeUp.Get()), (std::vector<std::u16string>{u"y", u"x"}));

    // Sorting from Scene ascending gives b (1), then a, c and d unchanged (2), then e (3). The
    // default-depth object moves to the end, and CloseUp is reordered too.
    m_scene->SortByZ(true);
    names = Names(m_scene.Get());
    names.pop_back();
    EXPECT_EQ(names, (std::vector<std::u16string>{u"b", u"a", u"c", u"d", u"e"}));
    EXPECT_EQ(Names(m_closeUp.Get()), (std::vector<std::u16string>{u"x", u"y"}));
}

// An object counts if it is in the category and has Visible, AlphaFadeOut or ScaleFadeIn set.
// Visible together with InFlight does not count, nor does Enable alone, so the inventory category
// gives 3.
TEST_F(FrameTree, ShownObjectsAreCountedByCategory)
{
    struct Case {
        uint32_t flags;
        int32_t category;
    };
    const Case objects[] = {
        {kFlagVisible, InvCat_InventoryItems},
        {kFlagAlphaFadeOut, InvCat_InventoryItems},
        {kFlagScaleFadeIn, InvCat_InventoryItems},
        {kFlagVisible | kFlagInFlight, InvCat_InventoryItems},
        {kFlagEnable, InvCat_InventoryItems},
        {kFlagVisible, InvCat_TextItems},
    };
    for (const Case& c : objects)
        AddObject(m_root.Get(), u"item", c.flags)->m_nInventoryCategory = c.category;
    EXPECT_EQ(m_root->CountShownObjects(InvCat_InventoryItems), 3);
    EXPECT_EQ(m_root->CountShownObjects(InvCat_TextItems), 1);
    EXPECT_EQ(m_root->CountShownObjects(InvCat_SilhouetteItems), 0);
}

TEST_F(FrameTree, ModalDialogsCloseThroughTheirInterfaceAndOnlyTheOpenOnesCount)
{
    struct Dialog : TestObject, IGModalDialog {
        Dialog(bool open) : TestObject(u"balloon", kFlagVisible), m_blOpen(open) {}
        // Returns whether the dialog was open and closes it, so a second sweep finds nothing to
        // close.
        bool CloseModal() override { return std::exchange(m_blOpen, false); }
        bool m_blOpen;
    };
    for (bool open : {true, false, true})
        m_scene->AddChild(CRefPtr<Dialog>::Adopt(new Dialog(open)).Get());
    // Another class is not asked, whatever its type id.
    AddObject(m_scene.Get(), u"other", kFlagVisible)->m_nCLSID = LOTID_BalonMsg;
    EXPECT_EQ(m_scene->CloseModalDialogs(), 2);
    EXPECT_EQ(m_scene->CloseModalDialogs(), 0);
}

TEST_F(FrameTree, VariablesAnswerByNameValueAndOperation)
{
    AddVariable(m_scene.Get(), u"door", false);
    AddVariable(m_scene.Get(), u"door", true);
    AddVariable(m_scene.Get(), u"lamp", true);
    // FindVariable returns the first door. The true and false lookups return the first door
    // holding that value, so each can pick a different one.
    auto first = CRefPtr<CGBasicLogicVariable>::Adopt(m_scene->FindVariable(u"door"));
    auto yes = CRefPtr<CGBasicLogicVariable>::Adopt(m_scene->FindTrueVariable(u"door"));
    auto no = CRefPtr<CGBasicLogicVariable>::Adopt(m_scene->FindFalseVariable(u"door"));
    EXPECT_EQ(first.Get(), m_scene->PeekVariable(0));
    EXPECT_EQ(yes.Get(), m_scene->PeekVariable(1));
    EXPECT_EQ(no.Get(), m_scene->PeekVariable(0));
    EXPECT_EQ(m_scene->FindFalseVariable(u"lamp"), nullptr);
    EXPECT_EQ(m_scene->FindVariable(u"Lamp"), nullptr);

    struct Case {
        bool start;
        int32_t op;
        bool value;
        bool expected;
    };
    const Case cases[] = {
        {false, EGLVO_Set, true, true},  {true, EGLVO_Set, false, false}, {false, EGLVO_OR, true, true},
        {true, EGLVO_AND, false, false}, {true, EGLVO_XOR, true, false},  {false, EGLVO_NOT, false, true},
        {true, 9, false, true},
    };
    for (const Case& c : cases) {
        // Index 2 is lamp, the third variable added. PeekVariable returns a borrowed pointer, so
        // nothing is adopted.
        m_scene->PeekVariable(2)->SetValue(c.start);
        // NOT ignores the operand and flips the start value. The unknown op 9 leaves the value
        // unchanged yet still reports success; only an unknown name fails.
        EXPECT_TRUE(m_scene->ApplyVariableOp(u"lamp", c.op, c.value));
        EXPECT_EQ(m_scene->PeekVariable(2)->GetValue(), c.expected) << c.op;
    }
    EXPECT_FALSE(m_scene->ApplyVariableOp(u"missing", EGLVO_Set, true));

    // An unnamed variable answers every name.
    auto unnamed = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    unnamed->SetName(nullptr);
    m_map->AddVariable(unnamed.Get());
    auto any = CRefPtr<CGBasicLogicVariable>::Adopt(m_map->FindVariable(u"anything"));
    EXPECT_EQ(any.Get(), unnamed.Get());
}

TEST_F(FrameTree, RulesAreFoundByNameInFileOrder)
{
    // FindPredicate returns a borrowed pointer to the first rule with that name. A duplicate name
    // is kept, so the count is 2.
    CGLogicPredicate* first = AddRule(m_scene.Get(), u"open", {}, {});
    AddRule(m_scene.Get(), u"open", {}, {});
    EXPECT_EQ(m_scene->FindPredicate(u"open"), first);
    EXPECT_EQ(m_scene->FindPredicate(u"close"), nullptr);
    EXPECT_EQ(m_scene->GetPredicateCount(), 2);
}

TEST_F(FrameTree, CleanUpClearsObjectsReportsHeldOnesAndCallsBack)
{
    // The callback is a lambda without captures, so it can only count through a static. The reset
    // keeps repeated runs of the test independent.
    static int s_nCalls = 0;
    s_nCalls = 0;
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    m_root->SetLevel(level.Get());
    auto kept = AddObject(m_scene.Get(), u"kept", kFlagVisible);
    AddObject(m_scene.Get(), u"dropped", kFlagVisible);
    AddObject(m_closeUp.Get(), u"deep", kFlagVisible);
    AddVariable(m_scene.Get(), u"v", true);
    AddRule(m_scene.Get(), u"r", {Simple(u"v")}, {});
    // The frame takes over this array; after CleanUp the pointer must be null.
    m_scene->m_pOnAciveEvents = new CGEventArray();
    RecordingListener listener;
    m_root->AddCmdListener(&listener);

    LogCapture log;
    m_root->CleanUp([](int32_t value) {
        EXPECT_EQ(value, 0);
        ++s_nCalls;
    });
    // Two per frame and one per object.
    EXPECT_EQ(s_nCalls, 4 * 2 + 3);
    EXPECT_EQ(kept->GetLevelFrame(), nullptr);
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(m_scene->GetChildCount(), 0);
    EXPECT_EQ(m_scene->GetVariableCount(), 0);
    EXPECT_EQ(m_scene->GetPredicateCount(), 0);
    EXPECT_EQ(m_scene->m_pOnAciveEvents, nullptr);
    EXPECT_EQ(m_root->GetFrameCount(), 0);
    EXPECT_EQ(m_scene->PeekLevel(), nullptr);
    EXPECT_EQ(m_root->GetCmdListenerCount(), 0);
    EXPECT_FALSE(m_scene->m_blVisible);
    // A count of 1 means every frame has dropped its reference to the level.
    EXPECT_EQ(level->GetRefCount(), 1);
    bool reported = false;
    // Only kept is still held elsewhere (by the test), so it is the object the Scene frame must
    // report with its reference count.
    for (const auto& [file, line] : log.m_Lines)
        reported = reported || line.starts_with(u"CGLevelFrame::CleanUp(Scene) [GLevelObject].kept, n_refs = 1 ");
    EXPECT_TRUE(reported);
}

TEST(FrameProperties, TheEditorTableListsSixteenEntriesAndSwitchesTheEventLists)
{
    auto frame = NewFrame(u"Scene");
    const char16_t* names[] = {u"Common properties",
                               u"m_strName",
                               u"m_blVisible",
                               u"m_blDrawWithParent",
                               u"m_blOnDemandLoading",
                               u"m_nFlags",
                               u"m_fFadeInAlphaSpeed",
                               u"m_fFadeOutAlphaSpeed",
                               u"m_strLockedDialogId",
                               u"m_strLockedDialogText",
                               u"m_strOnCloseSetActiveFramePath",
                               u"bl_OnActiveEvents",
                               u"m_pOnAciveEvents",
                               u"bl_OnCloseEvents",
                               u"m_pOnCloseEvents",
                               u"__Common properties"};
    // The table must hold exactly sixteen entries in this order, opening with Common properties
    // and closing with __Common properties.
    ASSERT_EQ(frame->GetParamCount(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(CGString(frame->GetParamName(i)).Equals(names[i])) << i;
    // Captions are separate text from parameter names, looked up by name.
    EXPECT_TRUE(CGString(frame->GetParamCaption(u"m_strName")).Equals(u"Frame Name"));
    EXPECT_TRUE(CGString(frame->GetParamCaption(u"bl_OnCloseEvents")).Equals(u"Enable OnCloseEvents"));
    EXPECT_TRUE(frame->GetControlName() == frame->GetName());

    CEditParamValue on;
    on.SetBool(true);
    // Turning the flag on creates the event array. Turning it on again keeps the same array rather
    // than replacing it, and turning it off leaves the pointer null.
    EXPECT_TRUE(frame->SetParamValue(u"bl_OnActiveEvents", on));
    ASSERT_TRUE(frame->m_pOnAciveEvents);
    CGEventArray* kept = frame->m_pOnAciveEvents;
    EXPECT_TRUE(frame->SetParamValue(u"bl_OnActiveEvents", on));
    EXPECT_EQ(frame->m_pOnAciveEvents, kept);
    CEditParamValue read;
    EXPECT_TRUE(frame->GetParamValue(u"bl_OnActiveEvents", read));
    EXPECT_TRUE(read.m_blValue);
    CEditParamValue off;
    off.SetBool(false);
    EXPECT_TRUE(frame->SetParamValue(u"bl_OnActiveEvents", off));
    EXPECT_EQ(frame->m_pOnAciveEvents, nullptr);
    CEditParamValue flags;
    flags.SetFlags(kFrameAlphaFadeOut);
    EXPECT_TRUE(frame->SetParamValue(u"m_nFlags", flags));
    EXPECT_EQ(frame->m_nFlags, kFrameAlphaFadeOut);
}
