// Event routing: frame addresses, handler types, the unprocessed fallback to
// the client, the appear copy, system handlers, nesting and channels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/appear_event.h"
#include "level/cmd_listener.h"
#include "level/level_gui_host.h"
#include "level/sys_handler.h"
#include "routing_support.h"

using namespace QX20;
using namespace routetest;

namespace {

// Scene (a, b enabled; c disabled) under the root (inv), a close-up (d)
// under the scene; the scene is active.
class Routing : public RoutingLevel {
protected:
    // The scene gets a and b (enabled) and c (visible only); the close-up gets d; the root gets
    // inv. The scene is activated, and then the journal and the client record are cleared, so each
    // test compares only what it sends itself.
    void SetUp() override
    {
        RoutingLevel::SetUp();
        m_a = Add(m_scene.Get(), u"a", kFlagEnable | kFlagVisible);
        m_b = Add(m_scene.Get(), u"b", kFlagEnable | kFlagVisible);
        // Without kFlagEnable, c is the disabled object. The cases skip it unless the event sets
        // m_blAvailableForDisabledLO.
        m_c = Add(m_scene.Get(), u"c", kFlagVisible);
        m_d = Add(m_closeUp.Get(), u"d", kFlagEnable);
        // inv sits on the root frame. It is reached by the inventory address, and by the parent
        // address when the active scene is the starting frame.
        m_inv = Add(m_root.Get(), u"inv", kFlagEnable);
        Activate(m_scene.Get());
        m_journal.clear();
        m_client.m_Events.clear();
    }
    // Builds a command-string event named "ev" with the given frame address and handler type.
    // Callers add the LOID, the LOID list, the path and the disabled flag themselves.
    CRefPtr<CGCmdStringEvent> Word(int32_t addr, int32_t handler)
    {
        auto e = Make<CGCmdStringEvent>(EGLEID_CmdStringEvent, u"ev");
        e->m_nFrameAddr = addr;
        e->m_nEventHandler = handler;
        return e;
    }
    // Maps a sender name to a frame. A null name gives no frame. "scene" and "closeUp" give those
    // frames, and any other name, such as "root" in the no-parent case, gives the root frame.
    CGLevelFrame* FrameNamed(const char16_t* name)
    {
        if (!name)
            return nullptr;
        const std::u16string n(name);
        return n == u"scene" ? m_scene.Get() : n == u"closeUp" ? m_closeUp.Get() : m_root.Get();
    }
    CRefPtr<JournalObject> m_a, m_b, m_c, m_d, m_inv;
};

// One row of the routing table. loid is the main target and loids the extra targets. path is used
// only by the frame-path address. receivers is the expected journal in arrival order. clientCalls
// is how many times the client handler should record the event.
struct RouteCase {
    const char* what;
    int32_t addr;
    int32_t handler;
    const char16_t* loid;
    std::vector<const char16_t*> loids;
    bool forDisabled;
    const char16_t* sender;  // "scene", "closeUp" or null
    const char16_t* path;
    const char16_t* taker;   // the object that marks the event processed
    Names receivers;
    // 0 when a taker marks the event processed, 2 for an unprocessed event sent to the user
    // handler, otherwise 1 because the event ends up unprocessed.
    int clientCalls;
};

} // namespace

TEST_F(Routing, AddressesAndHandlerTypesChooseTheReceiversInOrder)
{
    // The whole-tree row expects d, a, b, inv: the close-up's object comes before the scene's
    // objects, and those come before the root's object, so children are reached before their
    // parents.
    const std::vector<RouteCase> cases = {
        {"the LOID list skips a missing name", EGEFA_ToCurrent, EGEHT_ToLOID, u"a", {u"missing", u"b"}, false,
         u"scene", nullptr, nullptr, {u"a", u"b"}, 1},
        {"a disabled object is skipped", EGEFA_ToCurrent, EGEHT_ToLOID, u"c", {}, false, u"scene", nullptr, nullptr,
         {}, 1},
        {"unless the event is for disabled objects too", EGEFA_ToCurrent, EGEHT_ToLOID, u"c", {}, true, u"scene",
         nullptr, nullptr, {u"c"}, 1},
        {"to all skips the disabled", EGEFA_ToCurrent, EGEHT_ToAll, u"", {}, false, u"scene", nullptr, nullptr,
         {u"a", u"b"}, 1},
        {"to all goes on after a taker", EGEFA_ToCurrent, EGEHT_ToAll, u"", {}, false, u"scene", nullptr, u"a",
         {u"a", u"b"}, 0},
        {"the first handler stops the walk", EGEFA_ToCurrent, EGEHT_ToFirstHandler, u"", {}, false, u"scene",
         nullptr, u"a", {u"a"}, 0},
        {"the whole tree: children before parents", EGEFA_ToAllTree, EGEHT_ToAll, u"", {}, false, nullptr, nullptr,
         nullptr, {u"d", u"a", u"b", u"inv"}, 1},
        {"the parent of the sender", EGEFA_ToParent, EGEHT_ToAll, u"", {}, false, u"closeUp", nullptr, nullptr,
         {u"a", u"b"}, 1},
        {"the parent of the active frame", EGEFA_ToParent, EGEHT_ToAll, u"", {}, false, nullptr, nullptr, nullptr,
         {u"inv"}, 1},
        {"the root has no parent", EGEFA_ToParent, EGEHT_ToAll, u"", {}, false, u"root", nullptr, nullptr, {}, 1},
        {"a frame path", EGEFA_ToFramePath, EGEHT_ToAll, u"", {}, false, nullptr, u"Root\\Scene\\CloseUp", nullptr,
         {u"d"}, 1},
        {"a frame path that names nothing", EGEFA_ToFramePath, EGEHT_ToAll, u"", {}, false, nullptr, u"Root\\Nowhere",
         nullptr, {}, 1},
        {"the inventory", EGEFA_ToInventory, EGEHT_ToLOID, u"inv", {}, false, u"scene", nullptr, nullptr, {u"inv"}, 1},
        {"the active frame without a sender", EGEFA_ToCurrent, EGEHT_ToLOID, u"b", {}, false, nullptr, nullptr,
         nullptr, {u"b"}, 1},
        {"the user handler hears an unprocessed event twice", EGEFA_ToUserHandler, EGEHT_ToAll, u"", {}, false,
         u"scene", nullptr, nullptr, {}, 2},
        {"a handler type out of range delivers nothing", EGEFA_ToCurrent, 9, u"a", {}, false, u"scene", nullptr,
         nullptr, {}, 1},
        {"to the current object delivers nothing itself", EGEFA_ToCurrent, EGEHT_ToCurrentObject, u"a", {}, false,
         u"scene", nullptr, nullptr, {}, 1},
        {"a frame address out of range delivers nothing", 42, EGEHT_ToAll, u"", {}, false, u"scene", nullptr, nullptr,
         {}, 1},
    };
    // Each case starts from an empty journal and client record, so one row's receivers never leak
    // into the next.
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_journal.clear();
        m_client.m_Events.clear();
        for (JournalObject* o : {m_a.Get(), m_b.Get(), m_c.Get(), m_d.Get(), m_inv.Get()})
            o->m_blTakes = c.taker && std::u16string(c.taker) == o->m_strName.c_str();
        auto e = Word(c.addr, c.handler);
        // Rows that don't address by LOID pass u"", which leaves the name empty.
        e->m_strLOID.Assign(c.loid);
        for (const char16_t* n : c.loids)
            e->m_arrStrLOIDS.Add(n);
        e->m_blAvailableForDisabledLO = c.forDisabled;
        if (c.path)
            e->m_strFrameID.Assign(c.path);
        // A null sender still routes from the active frame, the scene: the sender-less LOID row
        // reaches b there.
        m_vm->SendEvent(e.Get(), FrameNamed(c.sender));
        EXPECT_EQ(m_journal, c.receivers);
        EXPECT_EQ(static_cast<int>(m_client.m_Events.size()), c.clientCalls);
    }
}

// With m_blMarks the client marks the event processed on its first call. The user-handler address
// then records it once, where the unprocessed row in the table records it twice.
TEST_F(Routing, AClientThatTakesAnEventHearsItOnce)
{
    m_client.m_blMarks = true;
    auto e = Word(EGEFA_ToUserHandler, EGEHT_ToAll);
    m_vm->SendEvent(e.Get(), nullptr);
    EXPECT_EQ(m_client.m_Events, (Names{u"ev"}));
}

// Object a gets a logic-event copy before the appear event itself, so its kinds read LogicEvent
// then AppearLOEvent. b isn't named by the LOID and gets neither.
TEST_F(Routing, AnAppearEventReachesObjectsFirstAsALogicCopy)
{
    auto e = Make<CGAppearLOEvent>(EGLEID_AppearLOEvent);
    e->m_nFrameAddr = EGEFA_ToCurrent;
    e->m_nEventHandler = EGEHT_ToLOID;
    e->m_strLOID.Assign(u"a");
    m_vm->SendEvent(e.Get(), m_scene.Get());
    EXPECT_EQ(m_a->m_Kinds, (std::vector<int>{EGLEID_LogicEvent, EGLEID_AppearLOEvent}));
    EXPECT_EQ(m_b->m_Kinds, std::vector<int>{});
}

namespace {

// The appear template of the object layer: writes for whom it ran into the
// objects' journal.
class AppearStandIn : public JournalObject, public IGAppearEffect {
public:
    AppearStandIn(const char16_t* name, Names* journal) : JournalObject(name, 0, journal) {}
    // Journals "appear <name>" or "disappear <name>" for the object it ran for, and reports
    // success.
    bool RunAppearEffect(CGLevelObject* object, bool appear) override
    {
        m_pJournal->push_back((appear ? u"appear " : u"disappear ") + std::u16string(object->GetName()));
        return true;
    }
};

// Writes "listeners" into the journal whenever the root tells its listeners.
class JournalListener : public IGCmdListener {
public:
    explicit JournalListener(Names* journal) : m_pJournal(journal) {}
    void OnLevelCmd(int32_t, CGLevelObject*, void*) override { m_pJournal->push_back(u"listeners"); }
    Names* m_pJournal;
};

// Registers the journal listener on the root, so root notifications show up as "listeners" between
// the object's own entry and the template's entry.
class AppearTemplate : public Routing {
protected:
    void SetUp() override
    {
        Routing::SetUp();
        m_root->AddCmdListener(&m_listener);
    }
    // Calls the object's OnEvent directly, without routing through the VM. The journal is cleared
    // first, so the result holds only this call's entries.
    Names Appear(JournalObject* object, bool appear)
    {
        auto e = Make<CGAppearLOEvent>(EGLEID_AppearLOEvent);
        e->m_blAppear = appear;
        m_journal.clear();
        object->OnEvent(e.Get());
        return m_journal;
    }
    void AddTemplate(const char16_t* name)
    {
        m_templates->AddChild(CRefPtr<AppearStandIn>::Adopt(new AppearStandIn(name, &m_journal)).Get());
    }

    // m_journal belongs to the base fixture, which is built before this member, so the pointer is
    // valid here.
    JournalListener m_listener{&m_journal};
};

} // namespace

TEST_F(AppearTemplate, OnlyAnAppearEffectNamedAppearDefaultRunsAndTheRootHearsFirst)
{
    EXPECT_EQ(Appear(m_a.Get(), true), (Names{u"a"}));
    // Another name, and the right name on another class, are passed over.
    AddTemplate(u"appear_other");
    Add(m_templates.Get(), u"appear_default", 0);
    EXPECT_EQ(Appear(m_a.Get(), true), (Names{u"a"}));

    AddTemplate(u"appear_default");
    EXPECT_EQ(Appear(m_a.Get(), false), (Names{u"a", u"disappear a"}));
    // An inventory object tells the root's listeners before the template runs.
    EXPECT_EQ(Appear(m_inv.Get(), true), (Names{u"inv", u"listeners", u"appear inv"}));
}

// An event that is already processed is still delivered to a and stays processed, and the client
// is not called. Switched to first-handler, it reaches nobody, because the walk finds it already
// processed.
TEST_F(Routing, RoutingNeverClearsTheProcessedFlag)
{
    auto e = Word(EGEFA_ToCurrent, EGEHT_ToLOID);
    e->m_strLOID.Assign(u"a");
    e->SetProcessed(true);
    m_vm->SendEvent(e.Get(), m_scene.Get());
    EXPECT_EQ(m_journal, (Names{u"a"}));
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_TRUE(m_client.m_Events.empty());

    // The first-handler walk has nothing to do for it.
    m_journal.clear();
    e->m_nEventHandler = EGEHT_ToFirstHandler;
    m_vm->SendEvent(e.Get(), m_scene.Get());
    EXPECT_TRUE(m_journal.empty());
}

// Only handler index 0, whose system handler holds d, delivers to d. Indexes 7 and -1 deliver
// nothing, yet every send ends processed. The three AddTarget commands carry the LOIDs first,
// other, other, and the level's target count ends at 2.
TEST_F(Routing, TheSystemHandlerAddressAlsoReachesTheExecutor)
{
    auto* handler = new CGSysHandler();
    ASSERT_TRUE(handler->AddObject(m_d.Get()));
    ASSERT_TRUE(m_vm->AddSysHandler(handler));

    for (const int32_t index : {0, 7, -1}) {
        SCOPED_TRACE(index);
        m_journal.clear();
        auto e = Command(EGCEC_AddTarget);
        e->m_nFrameAddr = EGEFA_ToLVMHandler;
        e->m_nLVMHandlerIndex = index;
        e->m_strLOID.Assign(index == 0 ? u"first" : u"other");
        m_vm->SendEvent(e.Get(), m_scene.Get());
        EXPECT_EQ(m_journal, index == 0 ? Names{u"d"} : Names{});
        EXPECT_TRUE(e->IsProcessed());
    }
    EXPECT_EQ(m_level->GetTargetCount(), 2);
}

namespace {

// Sends every event it gets once more to itself: level data can loop so.
class Echo : public JournalObject {
public:
    using JournalObject::JournalObject;
    // Counts the arrival, then sends the same event again with no sender, so it comes back here
    // one send level deeper each time.
    void OnEvent(CGEvent* event) override
    {
        ++m_nReceived;
        if (CGLogicVM* vm = GetLogicVM()) {
            vm->SendEvent(event, nullptr);
            vm->Release();
        }
    }
    int m_nReceived = 0;
};

} // namespace

// The echo receives the event kMaxSendDepth times. The send one level deeper is dropped, with
// exactly one "nest too deep" line in the scenario log. Every level that delivered also handed the
// event to the client, so the client count equals kMaxSendDepth.
TEST_F(Routing, NestedSendsAreBoundedAndTheDeepestIsDropped)
{
    LogCapture log;
    m_vm->SetLogging(true);
    // A null journal: this object's arrivals are counted in m_nReceived instead.
    auto echo = CRefPtr<Echo>::Adopt(new Echo(u"echo", kFlagEnable, nullptr));
    m_scene->AddChild(echo.Get());
    auto e = Word(EGEFA_ToCurrent, EGEHT_ToLOID);
    e->m_strLOID.Assign(u"echo");
    m_vm->SendEvent(e.Get(), nullptr);
    EXPECT_EQ(echo->m_nReceived, CGLogicVM::kMaxSendDepth);
    int dropped = 0;
    for (const std::u16string& line : log.Lines(kScenarioLog))
        dropped += line.find(u"events nest too deep") != std::u16string::npos;
    EXPECT_EQ(dropped, 1);
    // Each level that delivered hands the unprocessed event on to the client.
    EXPECT_EQ(static_cast<int>(m_client.m_Events.size()), CGLogicVM::kMaxSendDepth);
}

// The first send, by LOID, logs the disabled c and the missing "gone". The second send, to all
// objects of the scene, logs c as disabled again. Because neither send is taken, the event is also
// logged as redirected to the client.
TEST_F(Routing, MissingAndDisabledReceiversAreLogged)
{
    LogCapture log;
    m_vm->SetLogging(true);
    auto e = Word(EGEFA_ToCurrent, EGEHT_ToLOID);
    e->m_strLOID.Assign(u"c");
    e->m_arrStrLOIDS.Add(u"gone");
    m_vm->SendEvent(e.Get(), m_scene.Get());
    e->m_nEventHandler = EGEHT_ToAll;
    m_vm->SendEvent(e.Get(), m_scene.Get());
    const auto lines = log.Lines(kScenarioLog);
    auto has = [&](const std::u16string& text) {
        for (const auto& l : lines)
            if (l.find(text) != std::u16string::npos)
                return true;
        return false;
    };
    // The expected text doubles each backslash of the frame path, and the object path shows an
    // empty part before the name.
    EXPECT_TRUE(has(u"SendEventToFrameLOID( <ev>, ToLOID ) FAILED: Object <Root\\Scene\\\\c> is disabled..."));
    EXPECT_TRUE(has(u"SendEventToFrameLOID( <ev> ) FAILED: Object <gone> not found in frame <Root\\Scene\\>..."));
    EXPECT_TRUE(has(u"SendEventToFrame( <ev>, ToAll ) FAILED: Object <Root\\Scene\\\\c> is disabled..."));
    EXPECT_TRUE(has(u"SendEvent( <ev> ) info: event was not processed, and redirected to client code part..."));
}

namespace {

// A GUI host that returns ids as their own texts, has no strings, numbers or fonts, and records
// every channel it is given, accepting each one.
class RecordingGuiHost : public IGLevelGUIHost {
public:
    const char16_t* GetLocString(const char16_t* id) override { return id; }
    const char16_t* FindLocString(const char16_t*) override { return nullptr; }
    int32_t GetLocInt(const char16_t*) override { return 0; }
    CGImgFontR* GetFont(const char16_t*) override { return nullptr; }
    bool OnLevelCommand(CGChanelData* chanel) override
    {
        m_Received.push_back(chanel);
        return true;
    }
    std::vector<CGChanelData*> m_Received;
};

} // namespace

// A channel-data event with no channel id goes to the GUI and to no object or client. With an id,
// the send fails and the GUI is not called.
TEST_F(Routing, ChannelEventsGoToTheGuiAndGuiChannelsBringEvents)
{
    auto host = CRefPtr<RecordingGuiHost>::Adopt(new RecordingGuiHost());
    m_level->SetGUIManager(host.Get());

    auto bar = Make<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
    bar->m_pChanelData = CreateChanelData(nCDK_CmdString);
    bar->m_nFrameAddr = EGEFA_ToCurrent;
    EXPECT_TRUE(m_vm->SendEvent(bar.Get(), m_scene.Get()));
    ASSERT_EQ(host->m_Received.size(), 1u);
    EXPECT_EQ(host->m_Received[0], bar->m_pChanelData);
    // Not routed by its address, never handed to the client.
    EXPECT_TRUE(m_journal.empty());
    EXPECT_TRUE(m_client.m_Events.empty());
    // The GUI takes only channels without an id.
    bar->m_strChanelID.Assign(u"named");
    EXPECT_FALSE(m_vm->SendEvent(bar.Get(), m_scene.Get()));
    EXPECT_EQ(host->m_Received.size(), 1u);

    // An LVM event channel carries first (to b) and second (to a). Only argument 0 is accepted,
    // and it routes the events in the order they were added, so the journal reads b then a.
    auto order = CRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData());
    auto first = Word(EGEFA_ToCurrent, EGEHT_ToLOID);
    first->m_strLOID.Assign(u"b");
    auto second = Word(EGEFA_ToCurrent, EGEHT_ToLOID);
    second->m_strLOID.Assign(u"a");
    order->AddEvent(first.Get());
    order->AddEvent(second.Get());
    EXPECT_FALSE(m_level->OnChanelData(order.Get(), 1));
    EXPECT_TRUE(m_journal.empty());
    EXPECT_TRUE(m_level->OnChanelData(order.Get(), 0));
    EXPECT_EQ(m_journal, (Names{u"b", u"a"}));

    // Other channels are accepted and do nothing.
    m_journal.clear();
    // Switched to the post method, the same channel is accepted but routes nothing. So is a plain
    // command-string channel. A null channel is refused.
    order->m_nMethod = nCDM_Post;
    EXPECT_TRUE(m_level->OnChanelData(order.Get(), 0));
    auto words = CRefPtr<CGChanelData>::Adopt(CreateChanelData(nCDK_CmdString));
    EXPECT_TRUE(m_level->OnChanelData(words.Get(), 0));
    EXPECT_FALSE(m_level->OnChanelData(nullptr, 0));
    EXPECT_TRUE(m_journal.empty());
}
