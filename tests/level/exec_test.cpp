// The system executor: the command table, deletes by address, targets,
// placement by position source, template lookup, rule and system-command
// events, created and cloned objects, and dialogs from templates.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/file.h"
#include "core/record.h"
#include "core/str_loc_table.h"
#include "effects/particle_system.h"
#include "level/cmd_listener.h"
#include "level/event_array.h"
#include "level/level_gui_host.h"
#include "level/sys_command.h"
#include "level/sys_handler.h"
#include "level/target_string.h"
#include "routing_support.h"
#include "support/current_folder.h"

using namespace QX20;
using namespace routetest;

namespace {

class CodeListener : public IGCmdListener {
public:
    // Keeps every code in arrival order, duplicates included, so Listened can tell whether a code
    // came at all.
    void OnLevelCmd(int32_t code, CGLevelObject*, void*) override { m_Codes.push_back(code); }
    std::vector<int32_t> m_Codes;
};

// Adds the object "a" to the scene and "inv" to the root, registers a listener for command codes
// on the root and makes the scene active. Every test built on this fixture starts from that state.
class Executor : public RoutingLevel {
protected:
    void SetUp() override
    {
        RoutingLevel::SetUp();
        m_a = Add(m_scene.Get(), u"a", kFlagEnable | kFlagVisible);
        m_inv = Add(m_root.Get(), u"inv", kFlagEnable | kFlagVisible);
        // The listener is registered on the root, so it hears the codes the executor reports
        // there, such as a frame switch or an inventory arrangement.
        m_root->AddCmdListener(&m_listener);
        // Activation comes last, so the two objects already exist when the scene becomes the
        // active frame.
        Activate(m_scene.Get());
    }
    // When no frame is given, the event goes to the scene, which is also the frame that SetUp made
    // active. The result is whatever SendEvent returns; most tests check the event's processed
    // mark instead.
    bool Exec(CGLevelEvent* e, CGLevelFrame* frame = nullptr)
    {
        return m_vm->SendEvent(e, frame ? frame : m_scene.Get());
    }
    // Returns true as soon as one recorded code matches and false when none does, so a code
    // reported twice counts the same as once.
    bool Listened(int32_t code) const
    {
        for (int32_t c : m_listener.m_Codes)
            if (c == code)
                return true;
        return false;
    }

    CodeListener m_listener;
    CRefPtr<JournalObject> m_a, m_inv;
};

// One row of the command table. setup runs before the event is built and check runs after it is
// sent; either may be null. processed is the mark the event must carry afterwards.
struct CmdCase {
    const char* what;
    int32_t cmd;
    // The two texts are optional and are assigned only when they are not null. A row that needs
    // the empty string passes u"" rather than null.
    const char16_t* arg1;
    const char16_t* arg2;
    std::function<void(Executor&)> setup;
    std::function<void(Executor&)> check;
    bool processed;
};

} // namespace

// Grants the table rows the fixture's members.
class ExecutorCommands : public Executor {
public:
    using Executor::AddBalloon;
    using Executor::m_a;
    using Executor::m_balloons;
    using Executor::m_closeUp;
    using Executor::m_client;
    using Executor::m_inv;
    using Executor::m_level;
    using Executor::m_renderer;
    using Executor::m_root;
    using Executor::m_scene;
    using Executor::m_vm;
    using Executor::Listened;
};

// Runs each command row on a freshly built fixture and checks its processed mark. A row that stays
// unprocessed must also have reached the client as exactly one event named "cmd".
TEST_F(ExecutorCommands, CommandsActAndMarkAsTheirRowSays)
{
    using E = Executor;
    // Rows receive the base fixture type, so this cast reaches the members that ExecutorCommands
    // re-exports. It is valid because the object under test is this ExecutorCommands.
    auto self = [](E& e) -> ExecutorCommands& { return static_cast<ExecutorCommands&>(e); };
    const std::vector<CmdCase> cases = {
        {"a switch into a locked frame shows its lock", EGCEC_SetActiveFrame, nullptr, nullptr,
         [&](E& e) {
             // Locking the close-up and giving it a child named "_lock" is what lets the switch
             // show a lock.
             self(e).m_closeUp->m_nFlags |= kFrameLocked;
             AddObject(self(e).m_closeUp.Get(), u"_lock", 0);
         },
         [&](E& e) {
             EXPECT_EQ(self(e).m_vm->PeekActiveFrame(), self(e).m_closeUp.Get());
             auto lock = CRefPtr<CGLevelObject>::Adopt(self(e).m_closeUp->FindChild(u"_lock"));
             // The switch sets all of these bits on the lock object, and the check masks out any
             // others.
             EXPECT_EQ(lock->m_nFlags & 0x206u, 0x206u);
             EXPECT_TRUE(self(e).Listened(EGLC_ActiveFrameSwitched));
         },
         true},
        {"advanced mode keeps the lock hidden", EGCEC_SetActiveFrame, nullptr, nullptr,
         [&](E& e) {
             self(e).m_closeUp->m_nFlags |= kFrameLocked;
             AddObject(self(e).m_closeUp.Get(), u"_lock", 0);
             // With advanced mode on, the switch still happens but the lock's flags stay exactly
             // zero.
             self(e).m_vm->SetAdvancedMode(true);
         },
         [&](E& e) {
             EXPECT_EQ(self(e).m_vm->PeekActiveFrame(), self(e).m_closeUp.Get());
             auto lock = CRefPtr<CGLevelObject>::Adopt(self(e).m_closeUp->FindChild(u"_lock"));
             EXPECT_EQ(lock->m_nFlags, 0u);
         },
         true},
        {"a cursor by name", EGCEC_SetMouseCursor, nullptr, nullptr, nullptr,
         [&](E& e) { EXPECT_EQ(std::u16string(self(e).m_level->GetMouseCursorName().c_str()), u"hand"); }, true},
        {"level complete reaches the client once", EGCEC_LevelComplete, nullptr, nullptr, nullptr,
         [&](E& e) { EXPECT_EQ(self(e).m_client.m_Events, (Names{u"cmd"})); }, true},
        {"the held object goes back", EGCEC_DropDraggedObject, nullptr, nullptr,
         [&](E& e) { self(e).m_vm->AttachCursorObject(self(e).m_inv.Get(), self(e).m_root.Get()); },
         [&](E& e) {
             EXPECT_FALSE(self(e).m_vm->HasCursorObject());
             // Dropping returns the held object to its place as the root's first child and leaves
             // the cursor empty.
             EXPECT_EQ(self(e).m_root->IndexOfChild(self(e).m_inv.Get()), 0);
         },
         true},
        {"UI logic off: default cursor, changes switched off", EGCEC_DisableUILogic, nullptr, nullptr, nullptr,
         [&](E& e) {
             EXPECT_FALSE(self(e).m_vm->m_blUILogicEnabled);
             // Turning UI logic off also resets the cursor name to "default" and switches off
             // cursor changes in the renderer.
             EXPECT_EQ(std::u16string(self(e).m_level->GetMouseCursorName().c_str()), u"default");
             EXPECT_FALSE(self(e).m_renderer->IsCursorChangeEnabled());
         },
         true},
        {"UI logic on again", EGCEC_EnableUILogic, nullptr, nullptr,
         [&](E& e) {
             // Both switches start off, so the check shows that enabling turns both of them back
             // on.
             self(e).m_vm->m_blUILogicEnabled = false;
             self(e).m_renderer->SetCursorChangeEnabled(false);
         },
         [&](E& e) {
             EXPECT_TRUE(self(e).m_vm->m_blUILogicEnabled);
             EXPECT_TRUE(self(e).m_renderer->IsCursorChangeEnabled());
         },
         true},
        {"a press from texts that are not numbers", EGCEC_SendMouseLBtnDown, u"left", u"", nullptr,
         [&](E& e) {
             ASSERT_EQ(self(e).m_client.m_Clicks.size(), 1u);
             // Arguments that do not parse as numbers give the sentinel position -1000, -1000 with
             // no button bits, and the press is still sent once.
             EXPECT_EQ(self(e).m_client.m_Clicks[0].x, -1000.0f);
             EXPECT_EQ(self(e).m_client.m_Clicks[0].y, -1000.0f);
             EXPECT_EQ(self(e).m_client.m_Clicks[0].bits, 0u);
         },
         true},
        {"a press from numbers", EGCEC_SendMouseLBtnDown, u"12.5", u"40", nullptr,
         [&](E& e) {
             ASSERT_EQ(self(e).m_client.m_Clicks.size(), 1u);
             // "12.5" and "40" parse to 12.5 and 40.0, so the text arguments carry the press
             // position.
             EXPECT_EQ(self(e).m_client.m_Clicks[0].x, 12.5f);
             EXPECT_EQ(self(e).m_client.m_Clicks[0].y, 40.0f);
         },
         true},
        {"close frame is a frame's business", EGCEC_CloseFrame, nullptr, nullptr, nullptr, nullptr, false},
        {"lock frame is a frame's business", EGCEC_LockFrame, nullptr, nullptr, nullptr, nullptr, false},
        {"unlock frame is a frame's business", EGCEC_UnlockFrame, nullptr, nullptr, nullptr, nullptr, false},
        {"none", EGCEC_None, nullptr, nullptr, nullptr, nullptr, false},
        {"the unnamed command 8", EGCEC_Unused8, nullptr, nullptr, nullptr, nullptr, false},
        {"skip runs the level's skip command", EGCEC_Skip, nullptr, nullptr,
         [&](E& e) {
             // Builds a level system command named "SysCmd_BtnSkip" whose one event adds the
             // target "skipped". The skip command runs that event, so the check finds exactly one
             // target.
             auto command = CRefPtr<CGSysCommand>::Adopt(new CGSysCommand());
             command->m_strCmdID.Assign(u"SysCmd_BtnSkip");
             auto target = CRefPtr<CGCmdEvent>::Adopt(CGCmdEvent::MakeSetActiveFrame());
             // The factory's event is turned into an add-target command by overwriting its command
             // id.
             target->m_nCmdID = EGCEC_AddTarget;
             target->m_strLOID.Assign(u"skipped");
             command->m_pEventsArray->AddEvent(target.Get());
             self(e).m_level->AddSysCommand(command.Get());
         },
         [&](E& e) { EXPECT_EQ(self(e).m_level->GetTargetCount(), 1); }, true},
        {"every modal dialog closes, scene and inventory", EGCEC_CloseAllModalDialogs, nullptr, nullptr,
         [&](E& e) {
             // Puts one visible balloon in the scene and one in the root, so closing every modal
             // dialog counts two.
             for (CGLevelFrame* f : {self(e).m_scene.Get(), self(e).m_root.Get()})
                 self(e).AddBalloon(f, u"dlg", kFlagVisible);
         },
         [&](E& e) { EXPECT_EQ(self(e).m_balloons.closed, 2); }, true},
        {"the default text hint", EGCEC_SetTextHint, u"hint_1", nullptr, nullptr,
         [&](E& e) { EXPECT_EQ(std::u16string(self(e).m_level->GetDefaultTextHint().c_str()), u"hint_1"); }, true},
        {"update inventory acts and stays unprocessed", EGCEC_UpdateInventory, nullptr, nullptr, nullptr, nullptr,
         false},
        {"the cursor object from the inventory", EGCEC_SetCursorObjectFromInventory, u"inv", nullptr, nullptr,
         [&](E& e) { EXPECT_EQ(self(e).m_vm->PeekCursorObject(), self(e).m_inv.Get()); }, true},
        {"the cursor object from the active frame", EGCEC_SetCursorObjectFromActiveFrame, u"a", nullptr, nullptr,
         [&](E& e) {
             EXPECT_EQ(self(e).m_vm->PeekCursorObject(), self(e).m_a.Get());
             // A cursor object taken from the active frame is removed from the scene, and index -1
             // means it is no longer a child there.
             EXPECT_EQ(self(e).m_scene->IndexOfChild(self(e).m_a.Get()), -1);
         },
         true},
        {"auto hints off", EGCEC_AutoHintDisable, nullptr, nullptr,
         [&](E& e) {
             // The timer and the glint turn start at other values, so the check shows that
             // disabling resets the timer to 0 and sets the glint turn to true.
             self(e).m_vm->m_fAutoHintTimer = 3.0f;
             self(e).m_vm->m_blGlintTurn = false;
         },
         [&](E& e) {
             EXPECT_FALSE(self(e).m_vm->m_blAutoHintEnabled);
             EXPECT_EQ(self(e).m_vm->m_fAutoHintTimer, 0.0f);
             EXPECT_TRUE(self(e).m_vm->m_blGlintTurn);
         },
         true},
        {"auto hints on", EGCEC_AutoHintEnable, nullptr, nullptr,
         [&](E& e) { self(e).m_vm->m_blAutoHintEnabled = false; },
         [&](E& e) { EXPECT_TRUE(self(e).m_vm->m_blAutoHintEnabled); }, true},
        {"the first auto hint comes soon", EGCEC_ForceFirstAutoHintMode, nullptr, nullptr,
         [&](E& e) { self(e).m_vm->m_nAutoHintState = kAutoHintInRound; },
         [&](E& e) { EXPECT_EQ(self(e).m_vm->m_nAutoHintState, kAutoHintWaitShort); }, true},
        {"arranging tells the inventory and stays unprocessed", EGCEC_ArrangeInventoryObjects, nullptr, nullptr,
         nullptr, [&](E& e) { EXPECT_TRUE(self(e).Listened(EGLC_ArrangeItems)); }, false},
        {"a text hint removed stays unprocessed", EGCEC_DelTextHint, u"x", nullptr, nullptr, nullptr, false},
        {"a command out of range", 99, nullptr, nullptr, nullptr, nullptr, false},
    };
    // Each row tears the fixture down and sets it up again. Rows therefore never see each other's
    // objects, flags or registered commands.
    for (const CmdCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The client's records are cleared after SetUp, so the later checks count only what this
        // row's event produced.
        m_client.m_Events.clear();
        m_client.m_Clicks.clear();
        if (c.setup)
            c.setup(*this);
        auto e = Command(c.cmd);
        // Two commands need fields that the table does not carry: the frame switch gets the
        // close-up path, and the cursor command gets the name "hand".
        if (c.cmd == EGCEC_SetActiveFrame)
            e->m_strFrameID.Assign(u"Root\\Scene\\CloseUp");
        if (c.cmd == EGCEC_SetMouseCursor)
            e->m_strLOID.Assign(u"hand");
        if (c.arg1)
            e->m_strArg1.Assign(c.arg1);
        if (c.arg2)
            e->m_strArg2.Assign(c.arg2);
        Exec(e.Get());
        // The processed mark is checked before the row's own check, and for every row.
        EXPECT_EQ(e->IsProcessed(), c.processed);
        if (!c.processed) {
            // An unprocessed event is also passed to the client exactly once, under the name that
            // Command gives it.
            EXPECT_EQ(m_client.m_Events, (Names{u"cmd"}));
        }
        if (c.check)
            c.check(*this);
    }
}

// A switch to a path that names no frame leaves the scene active, yet it still marks the event
// processed and writes a failure line to the scenario log.
TEST_F(Executor, ASwitchToAMissingFrameIsLoggedAndStillProcessed)
{
    LogCapture log;
    // Logging must be switched on, or no line would be captured.
    m_vm->SetLogging(true);
    auto e = Command(EGCEC_SetActiveFrame);
    e->m_strFrameID.Assign(u"Root\\Nowhere");
    Exec(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_EQ(m_vm->PeekActiveFrame(), m_scene.Get());
    const auto lines = log.Lines(kScenarioLog);
    bool found = false;
    // Looks for the failure text anywhere in each captured line, so any prefix on the line does
    // not matter.
    for (const auto& l : lines)
        found |= l.find(u"SetActiveFrame ) FAILED: Can't set active frame to <Root\\Nowhere>") != std::u16string::npos;
    EXPECT_TRUE(found);
}

// Each row deletes by a frame address from a given sender and checks that exactly one child left
// the three frames, or none did. The return value and the processed mark must both say the same.
TEST_F(Executor, DeletesFindTheirFrameByAddress)
{
    struct Case {
        const char* what;
        int32_t addr;
        const char16_t* path;
        const char16_t* name;
        const char16_t* sender;
        // Only whether this is null is checked. The total child count of the three frames shows
        // whether an object was removed, not which frame lost it.
        const char16_t* removedFrom;  // "scene", "closeUp", "root" or null
    };
    const std::vector<Case> cases = {
        {"the given frame", EGEFA_ToCurrent, nullptr, u"a", u"scene", u"scene"},
        {"the given frame for the system", EGEFA_ToSystem, nullptr, u"a", u"scene", u"scene"},
        {"the parent", EGEFA_ToParent, nullptr, u"a", u"closeUp", u"scene"},
        {"a frame path", EGEFA_ToFramePath, u"Root\\Scene\\CloseUp", u"d", u"scene", u"closeUp"},
        {"the inventory", EGEFA_ToInventory, nullptr, u"inv", u"scene", u"root"},
        {"a path that names nothing", EGEFA_ToFramePath, u"Root\\Nowhere", u"a", u"scene", nullptr},
        {"a name that is missing", EGEFA_ToCurrent, nullptr, u"nobody", u"scene", nullptr},
        {"the root has no parent", EGEFA_ToParent, nullptr, u"inv", u"root", nullptr},
        {"an address the delete does not serve", EGEFA_ToAllTree, nullptr, u"a", u"scene", nullptr},
        {"a name inside a container is no direct child", EGEFA_ToCurrent, nullptr, u"", u"scene", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Each rebuilt fixture gets "d" in the close-up, so the frame-path row has an object to
        // remove.
        auto d = Add(m_closeUp.Get(), u"d", kFlagEnable);
        auto e = Command(EGCEC_DeleteObject);
        e->m_nFrameAddr = c.addr;
        if (c.path)
            e->m_strFrameID.Assign(c.path);
        e->m_strLOID.Assign(c.name);
        const std::u16string sender(c.sender);
        // Maps the sender text to its frame; any other text means the root.
        CGLevelFrame* from = sender == u"scene" ? m_scene.Get() : sender == u"closeUp" ? m_closeUp.Get() : m_root.Get();
        // Sums the children of all three frames before and after, so a removal from any one of
        // them counts.
        const int before = m_scene->GetChildCount() + m_closeUp->GetChildCount() + m_root->GetChildCount();
        const bool removed = m_vm->ExecDeleteObjectEvent(from, e.Get());
        const int after = m_scene->GetChildCount() + m_closeUp->GetChildCount() + m_root->GetChildCount();
        EXPECT_EQ(removed, c.removedFrom != nullptr);
        EXPECT_EQ(e->IsProcessed(), c.removedFrom != nullptr);
        EXPECT_EQ(before - after, c.removedFrom ? 1 : 0);
    }
}

// The main name and each listed name are deleted in turn. The listed name "missing" is skipped
// without stopping the rest, so "a" and "b" both go, the event is processed, and the client hears
// nothing.
TEST_F(Executor, ADeleteNamesEveryListedObject)
{
    auto b = Add(m_scene.Get(), u"b", kFlagEnable);
    auto e = Command(EGCEC_DeleteObject);
    e->m_nFrameAddr = EGEFA_ToSystem;
    e->m_strLOID.Assign(u"a");
    e->m_arrStrLOIDS.Add(u"missing");
    e->m_arrStrLOIDS.Add(u"b");
    Exec(e.Get());
    EXPECT_EQ(m_scene->GetChildCount(), 0);
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_TRUE(m_client.m_Events.empty());
}

// Holds a child that counts it as its parent, as containers and messages do.
class HolderObject : public TestObject {
public:
    using TestObject::TestObject;
    // Releases the child on destruction as well, so the child's parent link never outlives the
    // holder.
    ~HolderObject() override { Drop(); }
    // Takes a reference to the child and records this object as its parent. This is the cycle that
    // only Clear or destruction breaks.
    void Hold(CGLevelObject* child)
    {
        AssignRef(m_pChild, child);
        child->SetParentObject(this);
    }
    // Clear drops the child first, so a delete that clears the object breaks the parent link even
    // while other references keep the holder alive.
    void Clear() override
    {
        Drop();
        TestObject::Clear();
    }

private:
    // The parent link is reset before the reference is released, while the child is still held.
    void Drop()
    {
        if (m_pChild)
            m_pChild->SetParentObject(nullptr);
        AssignRef(m_pChild, nullptr);
    }
    CGLevelObject* m_pChild = nullptr;
};

// A deleted object is cleared: one whose child counts it as its parent would
// otherwise keep itself alive after the frame lets go of it.
TEST_F(Executor, ADeletedObjectLetsGoOfWhatItHolds)
{
    // The test keeps its own reference to the child, so the child can still be inspected after the
    // holder is deleted.
    auto child = CRefPtr<TestObject>::Adopt(new TestObject(u"child", kFlagEnable));
    {
        auto holder = CRefPtr<HolderObject>::Adopt(new HolderObject(u"holder", kFlagEnable));
        holder->Hold(child.Get());
        // At the end of the block the test's reference to the holder is released, and the scene is
        // left holding it.
        ASSERT_TRUE(m_scene->AddChild(holder.Get()));
    }
    auto e = Command(EGCEC_DeleteObject);
    e->m_nFrameAddr = EGEFA_ToCurrent;
    e->m_strLOID.Assign(u"holder");
    Exec(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    // A null parent shows that the delete ran Clear on the holder.
    EXPECT_EQ(child->GetParentObject(), nullptr);
}

// Adds "t_old" and then "t_key" twice. The duplicate is still marked processed but adds nothing,
// so there are two targets with "t_key" in front. Its text is looked up in the level's string
// table.
TEST_F(Executor, TargetsAreAddedOnceAtTheFrontAndRemovedByTextId)
{
    auto* table = new CStrLocTable();
    table->SetValue(u"t_key", u"Find the key");
    m_level->SetStringTable(table);
    for (const char16_t* id : {u"t_old", u"t_key", u"t_key"}) {
        auto e = Command(EGCEC_AddTarget);
        e->m_strLOID.Assign(id);
        Exec(e.Get());
        EXPECT_TRUE(e->IsProcessed());
    }
    ASSERT_EQ(m_level->GetTargetCount(), 2);
    auto first = CRefPtr<CGTargetString>::Adopt(m_level->GetTarget(0));
    EXPECT_EQ(std::u16string(first->m_strTextID.c_str()), u"t_key");
    EXPECT_EQ(std::u16string(first->m_strText.c_str()), u"Find the key");

    // Removal matches on the text id and leaves the other target in place.
    auto del = Command(EGCEC_DelTarget);
    del->m_strLOID.Assign(u"t_old");
    Exec(del.Get());
    EXPECT_EQ(m_level->GetTargetCount(), 1);
    EXPECT_TRUE(del->IsProcessed());
}

TEST_F(Executor, PositionSourcesPlaceObjects)
{
    auto box = Add(m_scene.Get(), u"box", kFlagVisible);
    box->m_blHasBounds = true;
    box->m_rcBounds = {100.0f, 200.0f, 140.0f, 260.0f, 0.0f};
    m_vm->m_vMousePos = {10.0f, 20.0f};
    m_vm->m_vLastClickPos = {30.0f, 40.0f};
    struct Case {
        const char* what;
        int32_t src;
        const char16_t* name;
        CGVector3 expected;
        bool result;
    };
    // The result flag and the position are checked apart from each other. An object that is
    // missing, or has no name, still gets the given coordinates 1, 2, 3 but makes the call return
    // false, while an unknown source moves nothing.
    const std::vector<Case> cases = {
        {"coordinates", vPos_Coords, nullptr, {1.0f, 2.0f, 3.0f}, true},
        {"the last mouse position", vPos_LastMousePos, nullptr, {10.0f, 20.0f, 3.0f}, true},
        {"the last press", vPos_LastMouseClick, nullptr, {30.0f, 40.0f, 3.0f}, true},
        {"an object's centre", vPos_ObjectCenter, u"box", {120.0f, 230.0f, 3.0f}, true},
        {"a missing object", vPos_ObjectCenter, u"ghost", {1.0f, 2.0f, 3.0f}, false},
        {"no name", vPos_ObjectCenter, nullptr, {1.0f, 2.0f, 3.0f}, false},
        {"the object's own place", vPos_Default, nullptr, {7.0f, 7.0f, 7.0f}, true},
        {"an unknown source", 0, nullptr, {7.0f, 7.0f, 7.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = NewObject(u"o", 0);
        o->SetPosition(7.0f, 7.0f, 7.0f);
        EXPECT_EQ(m_vm->ExecSysEventSetObjectPos(c.src, m_scene.Get(), o.Get(), 1.0f, 2.0f, 3.0f, c.name), c.result);
        EXPECT_EQ(o->m_vPos.x, c.expected.x);
        EXPECT_EQ(o->m_vPos.y, c.expected.y);
        EXPECT_EQ(o->m_vPos.z, c.expected.z);
    }
    // Without a frame the call fails even for plain coordinates.
    EXPECT_FALSE(m_vm->ExecSysEventSetObjectPos(vPos_Coords, nullptr, box.Get(), 0, 0, 0, nullptr));
}

// Looks templates up by type. With no name, or an empty one, a type falls back to its own default
// name. A name of the wrong type, an explicit request with no name, and a default whose template
// has another type all find nothing.
TEST_F(Executor, TemplatesAreFoundByTypeAndNameWithDefaults)
{
    auto addTemplate = [&](const char16_t* name, int type) {
        auto t = Add(m_templates.Get(), name, 0);
        t->m_nType = type;
        return t;
    };
    auto balloon = addTemplate(u"blmsg_default", LOTID_BalonMsg);
    auto custom = addTemplate(u"custom", LOTID_BalonMsg);
    auto replace = addTemplate(u"replace_default", LOTID_Replace);
    addTemplate(u"SendToBlackBar_default", LOTID_Static);
    struct Case {
        int32_t type;
        bool nameGiven;
        const char16_t* name;
        CGLevelObject* expected;
    };
    const std::vector<Case> cases = {
        {LOTID_BalonMsg, false, nullptr, balloon.Get()},
        {LOTID_BalonMsg, false, u"", balloon.Get()},
        {LOTID_BalonMsg, false, u"custom", custom.Get()},
        {LOTID_BalonMsg, true, nullptr, nullptr},
        {LOTID_Replace, false, nullptr, replace.Get()},
        {LOTID_Replace, false, u"custom", nullptr},
        {LOTID_SendMsgToBlackBar, false, nullptr, nullptr},
        {LOTID_Static, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto found = CRefPtr<CGLevelObject>::Adopt(m_vm->FindTemplateObject(c.type, c.nameGiven, c.name));
        EXPECT_EQ(found.Get(), c.expected);
    }
}

// Rule events reach only the named rules of the frame they are addressed to. A rule with the same
// name in another frame is left alone.
TEST_F(Executor, RuleEventsChangeTheNamedRulesOfTheFrame)
{
    CGLogicPredicate* r1 = AddRule(m_scene.Get(), u"r1", {Simple(u"x")}, {});
    CGLogicPredicate* r2 = AddRule(m_scene.Get(), u"r2", {Simple(u"x")}, {});
    CGLogicPredicate* other = AddRule(m_closeUp.Get(), u"r1", {Simple(u"x")}, {});

    auto hint = Make<CGSetHintRuleEvent>(EGLEID_SetHintRuleEvent);
    hint->m_nFrameAddr = EGEFA_ToCurrent;
    hint->m_nEventHandler = EGEHT_ToSystem;
    hint->m_blValue = true;
    hint->m_strLOID.Assign(u"r1");
    // The main name and the listed names are both changed, so r1 and r2 both get the hint flag.
    hint->m_arrStrLOIDS.Add(u"r2");
    Exec(hint.Get());
    EXPECT_TRUE(hint->IsProcessed());
    EXPECT_EQ(r1->m_nPredicateFlags & EGPF_Hint, EGPF_Hint);
    EXPECT_EQ(r2->m_nPredicateFlags & EGPF_Hint, EGPF_Hint);
    EXPECT_EQ(other->m_nPredicateFlags & EGPF_Hint, 0);

    auto params = Make<CGRuleParamsEvent>(EGLEID_RuleParamsEvent);
    params->m_nFrameAddr = EGEFA_ToCurrent;
    params->m_nEventHandler = EGEHT_ToSystem;
    // The same bit is both set and cleared here, and r2 ends up disabled, so clearing wins. r1 is
    // not named and stays enabled.
    params->m_nOn = EGPF_Enable;
    params->m_nOff = EGPF_Enable;
    params->m_strLOID.Assign(u"r2");
    Exec(params.Get());
    EXPECT_FALSE(r2->IsEnabled());
    EXPECT_TRUE(r1->IsEnabled());

    // "To System" through no frame changes nothing and reaches the client.
    auto lost = Make<CGSetHintRuleEvent>(EGLEID_SetHintRuleEvent, u"lost");
    lost->m_nFrameAddr = EGEFA_ToSystem;
    lost->m_strLOID.Assign(u"r1");
    lost->m_blValue = false;
    // Sent with no frame, the hint is not applied, so r1 keeps its flag and the client receives
    // the event.
    m_vm->SendEvent(lost.Get(), nullptr);
    EXPECT_EQ(r1->m_nPredicateFlags & EGPF_Hint, EGPF_Hint);
    EXPECT_EQ(m_client.m_Events, (Names{u"lost"}));
}

// Registers, removes and merges level system commands by id, then calls a rule as a sub-routine.
// Its conditions are tested against the call frame's variables, and its actions are applied there.
TEST_F(Executor, SystemCommandEventsChangeTheRegistryAndRunSubRoutines)
{
    // Builds a system-command event with the given operation and command id; the other fields are
    // filled in by each step.
    auto op = [&](int32_t code, const char16_t* id) {
        auto e = Make<CGSysCommandEvent>(EGLEID_SysCommandEvent);
        e->m_nOpCode = code;
        e->m_pSysCmd->m_strCmdID.Assign(id);
        return e;
    };
    auto set = op(CGSysCommandEvent::kOpSetSysCommand, u"SysCmd_A");
    Exec(set.Get());
    EXPECT_EQ(m_level->GetSysCommandCount(), 1);
    // The executor leaves these events to the client.
    EXPECT_FALSE(set->IsProcessed());
    auto del = op(CGSysCommandEvent::kOpDeleteSysCommand, u"SysCmd_A");
    Exec(del.Get());
    EXPECT_EQ(m_level->GetSysCommandCount(), 0);
    // Merging events into an id that is not registered creates an entry, so the count goes back to
    // 1.
    auto merge = op(CGSysCommandEvent::kOpAddSysCommandEvents, u"SysCmd_B");
    Exec(merge.Get());
    EXPECT_EQ(m_level->GetSysCommandCount(), 1);

    // A rule left out of the searches still runs as a sub-routine, in the
    // call frame, while its letters hold there.
    AddVariable(m_closeUp.Get(), u"ready", false);
    // The rule lives in the scene but is called with the close-up as its call frame.
    AddRule(m_scene.Get(), u"sub", {Simple(u"ready")}, {Simple(u"ran")}, EGPF_Enable | EGPF_NoSearch);
    auto call = op(CGSysCommandEvent::kOpExecSubRoutine, u"");
    call->m_strSubRoutineID.Assign(u"sub");
    call->m_strSubRoutineFrame.Assign(u"Root\\Scene");
    call->m_strCallFrame.Assign(u"Root\\Scene\\CloseUp");
    Exec(call.Get());
    // With "ready" false in the call frame the rule does not fire, and no "ran" variable appears.
    EXPECT_EQ(m_closeUp->FindVariable(u"ran"), nullptr);
    // Adding "ready" again, now as true, lets the second call fire the rule, which sets "ran" in
    // the close-up. The client records the rule name once.
    AddVariable(m_closeUp.Get(), u"ready", true);
    Exec(call.Get());
    EXPECT_TRUE(VariableValue(m_closeUp.Get(), u"ran"));
    EXPECT_EQ(m_client.m_Rules, (Names{u"sub"}));

    // An empty frame path means the active frame; a name that matches nothing does nothing.
    auto miss = op(CGSysCommandEvent::kOpExecSubRoutine, u"");
    miss->m_strSubRoutineID.Assign(u"nosuch");
    Exec(miss.Get());
    EXPECT_EQ(m_client.m_Rules, (Names{u"sub"}));
}

TEST_F(Executor, LevelVariableEventsActOnTheLevelsOwnVariables)
{
    // A level variable and a scene variable share the name "lv". A set sent to the system changes
    // only the level's own variable.
    m_level->SetLevelVariable(u"lv", false, false);
    AddVariable(m_scene.Get(), u"lv", false);
    auto e = Make<CGLogicVarEvent>(EGLEID_LogicVarEvent);
    e->m_nFrameAddr = EGEFA_ToSystem;
    e->m_nCmdID = EGLVO_Set;
    e->m_blValue = true;
    e->m_strLOID.Assign(u"lv");
    Exec(e.Get());
    EXPECT_TRUE(m_level->GetLevelVariable(u"lv"));
    EXPECT_FALSE(VariableValue(m_scene.Get(), u"lv"));
    EXPECT_TRUE(e->IsProcessed());

    // A name that matches no level variable leaves the event unprocessed and passes it to the
    // client.
    auto missing = Make<CGLogicVarEvent>(EGLEID_LogicVarEvent, u"missing");
    missing->m_nFrameAddr = EGEFA_ToSystem;
    missing->m_strLOID.Assign(u"nothing");
    Exec(missing.Get());
    EXPECT_FALSE(missing->IsProcessed());
    EXPECT_EQ(m_client.m_Events, (Names{u"missing"}));
}

// A clone gets the created name and the given coordinates in the current frame and is made
// visible. For a handler address it goes to that handler instead, and a missing handler or
// template creates nothing but is still processed.
TEST_F(Executor, ClonesOfTemplatesAreNamedPlacedAndShown)
{
    auto tpl = Add(m_templates.Get(), u"tpl", 0);
    auto e = Make<CGCloneTemplateLOEvent>(EGLEID_CloneTemplateLOEvent);
    e->m_nFrameAddr = EGEFA_ToCurrent;
    e->m_nEventHandler = EGEHT_ToSystem;
    e->m_strTemplateID.Assign(u"tpl");
    e->m_strCreatedLOID.Assign(u"copy");
    e->m_nPosSrc = vPos_Coords;
    e->m_vPos = {5.0f, 6.0f, 0.5f};
    Exec(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    auto copy = CRefPtr<CGLevelObject>::Adopt(m_scene->FindChild(u"copy"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetPosition().x, 5.0f);
    EXPECT_EQ(copy->GetPosition().y, 6.0f);
    EXPECT_TRUE(copy->m_nFlags & kFlagVisible);

    // For a running handler: at its flying object, held by the handler.
    auto* handler = new CGSysHandler();
    ASSERT_TRUE(m_vm->AddSysHandler(handler));
    // The processed mark is reset so the same event can be sent again and checked.
    e->ResetProcessed();
    e->m_nFrameAddr = EGEFA_ToLVMHandler;
    e->m_nLVMHandlerIndex = 0;
    e->m_strCreatedLOID.Assign(u"flown");
    Exec(e.Get());
    EXPECT_EQ(handler->GetObjectCount(), 1);
    // The clone lands at x 0 and not at the event's x of 5, and it does not appear in the scene.
    EXPECT_EQ(handler->GetObjectAt(0)->GetPosition().x, 0.0f);
    EXPECT_EQ(m_scene->FindChild(u"flown"), nullptr);

    // A handler index with no handler: the clone belongs to nobody and goes.
    e->ResetProcessed();
    // Index 4 matches no handler: the event is processed, and the one handler still holds only its
    // first clone.
    e->m_nLVMHandlerIndex = 4;
    Exec(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_EQ(handler->GetObjectCount(), 1);

    // A missing template is processed and makes nothing.
    auto none = Make<CGCloneTemplateLOEvent>(EGLEID_CloneTemplateLOEvent);
    // This event's frame address is left unset, and the missing template is still marked processed
    // without adding a child.
    none->m_nEventHandler = EGEHT_ToSystem;
    none->m_strTemplateID.Assign(u"absent");
    const int before = m_scene->GetChildCount();
    Exec(none.Get());
    EXPECT_TRUE(none->IsProcessed());
    EXPECT_EQ(m_scene->GetChildCount(), before);
}

namespace {

// Objects built by a plain constructor get no context, so the particle host reports into this
// global log; each test resets it before use.
struct PSHostLog {
    int hosted = 0;
    std::vector<bool> paused;
};
PSHostLog g_PSHost;

// The particle host of the object layer, as type 3 builds it.
class ParticleHostStandIn : public TestObject, public IGParticleHost {
public:
    ParticleHostStandIn() : TestObject(u"ps", 0) {}
    // Refuses a null system; every other system is counted as hosted.
    bool HostParticleSystem(CParticleSystem* system) override
    {
        if (!system)
            return false;
        ++g_PSHost.hosted;
        return true;
    }
    void SetPaused(bool paused) override { g_PSHost.paused.push_back(paused); }
};

CGLevelObject* NewParticleHost() { return new ParticleHostStandIn(); }
CGLevelObject* NewPlainObject() { return new TestObject(u"plain", 0); }

// A type id builds with the given constructor while the guard lives.
class TypeRegistration {
public:
    // Registers the constructor for the id at construction and registers null for it at
    // destruction, so the override ends with the guard's scope.
    TypeRegistration(int32_t id, PFNCreateLevelObject create) : m_nID(id) { RegisterLevelObjectType(id, create); }
    ~TypeRegistration() { RegisterLevelObjectType(m_nID, nullptr); }
    TypeRegistration(const TypeRegistration&) = delete;
    TypeRegistration& operator=(const TypeRegistration&) = delete;

private:
    int32_t m_nID;
};

} // namespace

// Writes an emitter file into the test folder and creates a particle object from it through the
// registered host. It also checks a missing file, a type whose object is no particle host, and a
// level with no renderer.
TEST_F(Executor, ParticleObjectsComeFromEmitterFilesThroughTheHost)
{
    TypeRegistration host(LOTID_PS, &NewParticleHost);
    g_PSHost = {};

    // Emitter file names come from data: relative to the current folder.
    qxtest::InFolder inDir(m_dir.Path());
    ASSERT_TRUE(inDir.Ok());
    const std::u16string file = u"sparks.psf2";
    {
        // A default particle system is written as a record, and this file is what the create event
        // reads back.
        auto system = CRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(0, nullptr));
        ASSERT_TRUE(system);
        CGFile out;
        ASSERT_TRUE(out.Create(file.c_str()));
        ASSERT_TRUE(WriteRecord(*system, out));
    }
    auto e = Make<CGCreatePSLOEvent>(EGLEID_CreatePSLOEvent);
    e->m_nEventHandler = EGEHT_ToSystem;
    e->m_strEmitterFilename.Assign(file.c_str());
    e->m_strCreatedLOID.Assign(u"sparks");
    e->m_nPosSrc = vPos_Coords;
    e->m_vPos = {3.0f, 4.0f, 0.0f};
    // The paused flag reaches the host as one call to SetPaused(true).
    e->m_blPaused = true;
    Exec(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_EQ(g_PSHost.hosted, 1);
    EXPECT_EQ(g_PSHost.paused, std::vector<bool>{true});
    auto made = CRefPtr<CGLevelObject>::Adopt(m_scene->FindChild(u"sparks"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetPosition().x, 3.0f);
    EXPECT_TRUE(made->m_nFlags & kFlagVisible);

    // A missing file is processed and creates nothing.
    e->ResetProcessed();
    e->m_strEmitterFilename.Assign(u"missing.psf2");
    Exec(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    // A missing file still marks the event processed, and the host's count stays at 1.
    EXPECT_EQ(g_PSHost.hosted, 1);

    // A type 3 that builds no particle host inserts nothing (and leaks nothing).
    {
        // Inside this scope the type builds a plain object, which is no particle host, and the
        // scene gains no child. When the scope ends, the id is registered with no constructor, and
        // the outer guard does the same at the end of the test.
        TypeRegistration plain(LOTID_PS, &NewPlainObject);
        e->ResetProcessed();
        e->m_strEmitterFilename.Assign(file.c_str());
        e->m_strCreatedLOID.Assign(u"plain");
        const int before = m_scene->GetChildCount();
        Exec(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(m_scene->GetChildCount(), before);
    }

    // Without a renderer nothing happens and the client hears of it.
    m_level->SetRenderer(nullptr);
    auto idle = Make<CGCreatePSLOEvent>(EGLEID_CreatePSLOEvent, u"idle");
    idle->m_nEventHandler = EGEHT_ToSystem;
    Exec(idle.Get());
    EXPECT_FALSE(idle->IsProcessed());
    EXPECT_EQ(m_client.m_Events, (Names{u"idle"}));
}

namespace {

CGLevelObject* MakeProbe() { return new TestObject(u"probe", 0); }

// Returns ids as their own text and finds no strings or fonts. Only command-string channel data is
// recorded; every channel is reported as handled.
class BarHost : public IGLevelGUIHost {
public:
    const char16_t* GetLocString(const char16_t* id) override { return id; }
    const char16_t* FindLocString(const char16_t*) override { return nullptr; }
    int32_t GetLocInt(const char16_t*) override { return 0; }
    CGImgFontR* GetFont(const char16_t*) override { return nullptr; }
    bool OnLevelCommand(CGChanelData* chanel) override
    {
        if (chanel && chanel->GetKind() == nCDK_CmdString)
            m_Texts.push_back(static_cast<CGCmdStringChanelData*>(chanel)->m_strCmd.c_str());
        return true;
    }
    Names m_Texts;
};

// A balloon template 100 x 40 around its position, texts for the default
// dialogs, and a dialog area of the virtual screen.
class Dialogs : public Executor {
protected:
    void SetUp() override
    {
        Executor::SetUp();
        m_balloon = AddBalloon(m_templates.Get(), u"blmsg_default");
        m_balloon->m_blHasBounds = true;
        // These bounds make the template 100 wide and 40 high, centred on its position.
        m_balloon->m_rcBounds = {-50.0f, -20.0f, 50.0f, 20.0f, 0.0f};
        auto* table = new CStrLocTable();
        table->SetValue(u"known", u"Known text");
        table->SetValue(u"def_dlg_drag_count", u"3");
        table->SetValue(u"def_dlg_drag_0", u"drag 0");
        table->SetValue(u"def_dlg_drag_1", u"drag 1");
        table->SetValue(u"def_dlg_drag_2", u"drag 2");
        m_level->SetStringTable(table);
        // The dialog area is 1024 by 768 from the origin; balloons are pushed back inside it.
        m_level->m_rcScreen = {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    }
    // Adopts the child that FindChild returns under the name, or a null pointer when the scene has
    // no such child.
    CRefPtr<CGLevelObject> Shown(const char16_t* name)
    {
        return CRefPtr<CGLevelObject>::Adopt(m_scene->FindChild(name));
    }

    // The balloon template, kept so that single tests can change its bounds.
    CRefPtr<BalloonStandIn> m_balloon;
};

} // namespace

TEST_F(Dialogs, ABalloonCloneCarriesTheTextAndReplacesOpenDialogs)
{
    // The call returns false here even though a balloon is shown under the given name, at 300,
    // 200, with the looked-up text, the close variable and the appendix flag.
    EXPECT_FALSE(m_vm->ShowDefaultDialog(u"known", nullptr, 300.0f, 200.0f, u"closed", false, true, u"named"));
    auto shown = Shown(u"named");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetPosition().x, 300.0f);
    EXPECT_EQ(shown->GetPosition().y, 200.0f);
    EXPECT_EQ(m_balloons.ids, (Names{u"known"}));
    EXPECT_EQ(m_balloons.texts, (Names{u"Known text"}));
    EXPECT_EQ(m_balloons.vars, (Names{u"closed"}));
    EXPECT_EQ(m_balloons.byAppendix, std::vector<bool>{true});
    // The open dialogs of the active frame are closed first (the template's
    // clone is the frame's one balloon then).
    EXPECT_EQ(m_balloons.closed, 0);
    // A second call with no name first closes the open balloon in the active frame, which raises
    // the closed count to 1.
    m_vm->ShowDefaultDialog(u"known", nullptr, 300.0f, 200.0f, nullptr, false, false, nullptr);
    EXPECT_EQ(m_balloons.closed, 1);
}

TEST_F(Dialogs, TheDragDialogPicksItsTextWithTheGenerator)
{
    // Each seed is drawn once to predict the choice among the three drag texts and then set again,
    // so the dialog draws the same number. For example, Random() % 3 == 2 selects "drag 2".
    for (const uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        const int expected = Random() % 3;
        SeedRandom(seed);
        m_balloons = {};
        m_vm->ShowDefaultDialog(nullptr, nullptr, 100.0f, 100.0f, nullptr, true, true, nullptr);
        ASSERT_EQ(m_balloons.texts.size(), 1u);
        std::u16string text = u"drag ";
        // The expected text is built from the index, which is a single digit since there are three
        // texts.
        text += static_cast<char16_t>(u'0' + expected);
        EXPECT_EQ(m_balloons.texts[0], text);
    }
}

TEST_F(Dialogs, AMissingTextWithoutDefaultsShowsNothing)
{
    const int before = m_scene->GetChildCount();
    // An id with no text in the table, without the drag default, adds no child and passes no text.
    m_vm->ShowDefaultDialog(u"unknown", nullptr, 100.0f, 100.0f, nullptr, false, true, nullptr);
    EXPECT_EQ(m_scene->GetChildCount(), before);
    EXPECT_TRUE(m_balloons.texts.empty());
}

TEST_F(Dialogs, TheBalloonIsMovedIntoTheDialogArea)
{
    struct Case {
        const char* what;
        float x, y;
        CGRect bounds;
        float ex, ey;
    };
    // Each edge is fixed by moving the centre. For x = 1000 with a half-width of 50, the right
    // edge at 1050 is past 1024, so x becomes 974. For y = 760 with a half-height of 20, y becomes
    // 748. For a half-width of 600 no position fits, and the left edge is kept at 0, which gives x
    // = 600.
    const std::vector<Case> cases = {
        {"inside stays", 500.0f, 400.0f, {-50, -20, 50, 20, 0}, 500.0f, 400.0f},
        {"past the right edge moves left", 1000.0f, 400.0f, {-50, -20, 50, 20, 0}, 974.0f, 400.0f},
        {"past the left edge moves right", 10.0f, 400.0f, {-50, -20, 50, 20, 0}, 50.0f, 400.0f},
        {"past the top moves down", 500.0f, 5.0f, {-50, -20, 50, 20, 0}, 500.0f, 20.0f},
        {"past the bottom moves up", 500.0f, 760.0f, {-50, -20, 50, 20, 0}, 500.0f, 748.0f},
        {"wider than the area: the left edge wins", 500.0f, 400.0f, {-600, -20, 600, 20, 0}, 600.0f, 400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_balloon->m_rcBounds = c.bounds;
        m_vm->ShowDefaultDialog(u"known", nullptr, c.x, c.y, nullptr, false, true, u"fit");
        auto shown = Shown(u"fit");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->GetPosition().x, c.ex);
        EXPECT_EQ(shown->GetPosition().y, c.ey);
        // Removes the balloon so that the next row finds only its own "fit".
        m_scene->RemoveChild(shown.Get());
    }
}

// Naming a black-bar sender sends the looked-up text to the GUI host as a command string, and no
// balloon is shown.
TEST_F(Dialogs, WithoutABalloonTemplateTheTextGoesToTheBlackBar)
{
    auto host = CRefPtr<BarHost>::Adopt(new BarHost());
    m_level->SetGUIManager(host.Get());
    auto sender = CRefPtr<BlackBarStandIn>::Adopt(new BlackBarStandIn(u"bar", &m_journal));
    m_templates->AddChild(sender.Get());
    sender->m_pEvent = Make<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
    sender->m_pEvent->m_pChanelData = CreateChanelData(nCDK_CmdString);
    // The sender's event is marked processed beforehand, so the cleared mark afterwards shows that
    // the event was used again.
    sender->m_pEvent->SetProcessed(true);
    m_vm->ShowDefaultDialog(u"known", u"bar", 10.0f, 10.0f, nullptr, false, true, nullptr);
    EXPECT_EQ(host->m_Texts, (Names{u"Known text"}));
    EXPECT_FALSE(sender->m_pEvent->IsProcessed());
    EXPECT_TRUE(m_balloons.texts.empty());
}

TEST_F(Dialogs, AShowDialogEventPlacesItsBalloonThroughARectangle)
{
    // After the event is sent the type is registered with null again, so the probe constructor
    // stays in effect only for this test.
    const PFNCreateLevelObject saved = nullptr;
    ASSERT_TRUE(RegisterLevelObjectType(LOTID_ActiveRect, &MakeProbe));
    auto e = Make<CGShowDialogEvent>(EGLEID_ShowDialogEvent);
    e->m_nFrameAddr = EGEFA_ToSystem;
    e->m_nPosSrc = vPos_Coords;
    e->m_vPos = {200.0f, 300.0f, 0.0f};
    e->m_strLocID.Assign(u"known");
    e->m_blPosByAppendix = false;
    e->m_strOnCloseVarName.Assign(u"done");
    Exec(e.Get());
    RegisterLevelObjectType(LOTID_ActiveRect, saved);
    EXPECT_TRUE(e->IsProcessed());
    // No name is given, so the shown balloon keeps the template's name.
    auto shown = Shown(u"blmsg_default");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetPosition().x, 200.0f);
    EXPECT_EQ(shown->GetPosition().y, 300.0f);
    EXPECT_EQ(m_balloons.vars, (Names{u"done"}));
    EXPECT_EQ(m_balloons.byAppendix, std::vector<bool>{false});
}

TEST_F(Dialogs, ADelayedCloseSwitchesFramesAfterThatManyTicks)
{
    // The close is sent to the close-up while it is active. It waits 0.5 of time before switching
    // to the frame in its first argument.
    Activate(m_closeUp.Get());
    auto close = Command(EGCEC_CloseFrame);
    close->m_nFrameAddr = EGEFA_ToCurrent;
    close->m_nEventHandler = EGEHT_ToFrame;
    close->m_strArg1.Assign(u"Root\\Scene");
    close->m_fFloatArg = 0.5f;
    m_vm->SendEvent(close.Get(), m_closeUp.Get());
    EXPECT_TRUE(close->IsProcessed());
    // Four ticks of 0.1 add up to 0.4, which is still short of the delay, so the close-up stays
    // active. Two more bring the total to 0.6, and by then the scene is active.
    for (int i = 0; i < 4; ++i)
        m_level->OnTimeUpdate(0.1f);
    EXPECT_EQ(m_vm->PeekActiveFrame(), m_closeUp.Get());
    m_level->OnTimeUpdate(0.1f);
    m_level->OnTimeUpdate(0.1f);
    EXPECT_EQ(m_vm->PeekActiveFrame(), m_scene.Get());
}

TEST_F(Dialogs, ALockedFrameShowsItsLockThenItsDialogThenCloses)
{
    auto* table = new CStrLocTable();
    table->SetValue(u"locked_txt", u"It is locked");
    m_level->SetStringTable(table);
    // A locked close-up with a lock text and a close path: opening it shows the lock, then the
    // dialog at the lock's position, and closes once the dialog is gone.
    m_closeUp->m_nFlags |= kFrameLocked;
    m_closeUp->m_strLockedDialogText.Assign(u"locked_txt");
    m_closeUp->m_strOnCloseSetActiveFramePath.Assign(u"Root\\Scene");
    auto lock = Add(m_closeUp.Get(), u"_lock", 0);
    lock->SetPosition(400.0f, 300.0f, 0.0f);

    auto open = Command(EGCEC_SetActiveFrame);
    open->m_strFrameID.Assign(u"Root\\Scene\\CloseUp");
    Exec(open.Get());
    ASSERT_EQ(m_vm->PeekActiveFrame(), m_closeUp.Get());
    EXPECT_EQ(lock->m_nFlags & 0x206u, 0x206u);

    // The dialog comes once the lock has faded in.
    for (int i = 0; i < 20 && m_balloons.texts.empty(); ++i)
        m_level->OnTimeUpdate(0.1f);
    EXPECT_EQ(m_balloons.texts, (Names{u"It is locked"}));
    // The lock dialog is added to the close-up under a fixed name, at the lock's x of 400.
    auto balloon = CRefPtr<CGLevelObject>::Adopt(m_closeUp->FindChild(u"__blmsg_lock"));
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->GetPosition().x, 400.0f);
    EXPECT_EQ(m_vm->PeekActiveFrame(), m_closeUp.Get());

    // When the dialog has gone the frame closes.
    static_cast<JournalObject*>(balloon.Get())->m_blAlive = false;
    m_level->OnTimeUpdate(0.1f);
    EXPECT_EQ(m_vm->PeekActiveFrame(), m_scene.Get());
}
