// The manager's input routing over two windows and a small hosted level made
// here through level/, the mode mask, and the commands that pass between the
// level's rules and the controls.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "core/gui_message_array.h"
#include "gui_support.h"
#include "level/event_kinds.h"
#include "level/routing_support.h"
#include "platform/virtual_keys.h"

namespace guitest {
namespace {

using routetest::RoutingLevel;
using Journal = std::vector<std::string>;

// A scene object over the whole screen that notes the mouse calls it gets.
class ProbeObject : public ruletest::TestObject {
public:
    // The hit rectangle spans 0 to 1024 by 0 to 768, the same screen rect SetUp gives the manager,
    // so every cursor position in the routing cases lands on this object.
    explicit ProbeObject(Journal* journal)
        : TestObject(u"probe", kFlagVisible | kFlagEnable | kFlagWantUI | kFlagWantTU, 10.0f), m_pJournal(journal)
    {
        m_rcHit = {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    }
    // Each mouse callback only writes one word to the shared journal, so a test compares the order
    // of calls the level made against a list such as {"move", "cursor"}.
    bool OnMouseMove(float, float, uint32_t) override { return Note("move"); }
    bool OnMouseMoveUnderGUI(float, float, uint32_t) override { return Note("hover"); }
    bool UpdateMouseCursor(float, float, uint32_t) override { return Note("cursor"); }

private:
    // Returns false for every call, so writing the journal entry is the probe's only effect on
    // routing.
    bool Note(const char* what)
    {
        m_pJournal->push_back(what);
        return false;
    }
    // Not owned: it points at the fixture's m_levelJournal, and TearDown resets the probe before
    // the fixture itself goes away.
    Journal* m_pJournal;
};

// A panel that takes the level's commands.
class CommandPanel : public CPanel {
public:
    // Keeps the raw pointer and answers true; tests only count the entries and never read through
    // them after the call.
    bool OnLevelCommand(CGChanelData* chanel) override
    {
        m_received.push_back(chanel);
        return true;
    }
    std::vector<CGChanelData*> m_received;
};

// A fixture over the routing level's scene with one probe object, a manager bound to that level,
// and left.wnd written to disk but not opened; each test opens what it needs.
class GUIInput : public RoutingLevel {
protected:
    // Order matters: the base level is set up and its scene activated before the probe joins it,
    // and the manager is initialised over the fixture's renderer and directory before SetLevel
    // binds the level.
    void SetUp() override
    {
        RoutingLevel::SetUp();
        Activate(m_scene.Get());
        m_probe = CRefPtr<ProbeObject>::Adopt(new ProbeObject(&m_levelJournal));
        m_scene->AddChild(m_probe.Get());
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_renderer.Get(), nullptr, qxtest::Wide(m_dir.Path()).c_str()));
        m_manager->SetScreenRect(0, 0, 1024, 768);
        m_manager->SetLevel(m_level.Get());
        // Only the file is written here; left.wnd's panel covers 0 to 200 on both axes, so points
        // such as (100, 100) fall on it and (400, 100) or (700, 500) do not.
        Put("left.wnd", WindowFile(u"left.wnd", 0, {PanelRecord(u"l", {0, 0, 200, 200, 0}, 0xFFFF0000u)}));
    }
    // Handlers are detached first, then the manager cleans up and is dropped, then the probe, and
    // only then the base level, so no window or object outlives what it refers to.
    void TearDown() override
    {
        for (auto& h : m_handlers)
            h->Detach();
        m_manager->CleanUp();
        m_manager.Reset();
        m_probe.Reset();
        RoutingLevel::TearDown();
    }
    void Put(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / name, bytes.data(), bytes.size()));
    }
    // Each handler is held by unique_ptr in m_handlers, so its address stays fixed while the
    // vector grows; EXPECT rather than ASSERT because the helper returns a value, so a failed open
    // still hands back the handler.
    CRecordingHandler* Open(int32_t flags, const char16_t* name)
    {
        m_handlers.push_back(std::make_unique<CRecordingHandler>());
        EXPECT_TRUE(m_manager->OpenWindow(flags, m_handlers.back().get(), name));
        return m_handlers.back().get();
    }
    CGUIWnd3* Window(const char16_t* name)
    {
        // FindWindow's reference is adopted and released at the end of the statement, so the
        // returned pointer is only usable while the window stays open.
        return CRefPtr<CGUIWnd3>::Adopt(m_manager->FindWindow(name)).Get();  // the stack keeps it
    }
    CPanel* Panel(const char16_t* path)
    {
        // Paths name the window, a backslash, then the control id; the cast assumes the control
        // found is a CPanel.
        return static_cast<CPanel*>(CRefPtr<CGUIControl3>::Adopt(m_manager->FindControl(path, nullptr)).Get());
    }
    // Collects window ids from index 0 upward, which the expectations treat as front first, e.g.
    // {"right.wnd", "left.wnd"} after a click brings right.wnd forward.
    std::vector<std::u16string> Stack() const
    {
        std::vector<std::u16string> ids;
        for (int i = 0; i < m_manager->GetWindowCount(); ++i)
            ids.push_back(CRefPtr<CGUIWnd3>::Adopt(m_manager->GetWindow(i))->GetID().c_str());
        return ids;
    }
    // A null window reads as "(none)" so a case can expect that no window is active or focused.
    static std::u16string IdOf(const CGUIWnd3* wnd) { return wnd ? wnd->GetID().c_str() : u"(none)"; }

    ClassLoan m_loan;
    // Shared with the probe, which appends to it; the routing cases compare it whole.
    Journal m_levelJournal;
    CRefPtr<ProbeObject> m_probe;
    CRefPtr<CGUIManager3> m_manager;
    std::vector<std::unique_ptr<CRecordingHandler>> m_handlers;
};

// ---------------------------------------------------------------- routing

enum class Ev { Move, Down, Up, RDown, Escape };
// Coordinates default to 0 for Escape, whose dispatch passes a key code and ignores them.
struct Step {
    Ev ev;
    float x = 0, y = 0;
};

// One routing scenario: the setup flags, the input steps, and every outcome the test checks
// afterwards.
struct RoutingCase {
    const char* what;
    int32_t leftWndFlags;       // flags left.wnd is opened with
    int32_t rightPanelFlags;    // the right window's panel
    int32_t modeClear;          // mode bits cleared before the steps
    std::vector<Step> steps;
    Journal level;              // what the scene object heard
    int levelClicks;            // presses the level's click logic saw
    Journal rightPanel;         // what the right window's panel heard
    std::u16string active, focus;
    std::vector<std::u16string> stack;
    // The right window's z after the steps: 0 while it was never re-sorted, -100 once a click
    // brought it to the front.
    float rightZ;
    std::u16string escTo;       // the window whose handler got KeyEsc
};

// The two flag sets differ only in the CatchUI bit; in the table a press on a hit-only panel still
// raises the level's click count to 1, while the same press on a catching panel leaves it at 0.
constexpr int32_t kHitOnly = kGUICtrl_Visible | kGUICtrl_WantUI;
constexpr int32_t kCatches = kGUICtrl_Visible | kGUICtrl_WantUI | kGUICtrl_CatchUI;

// Example, third case: the move to (100, 100) lands on left.wnd's panel and the probe hears
// "move", "cursor", "hover"; the press at (400, 100) falls inside right.wnd's panel (300 to 500 by
// 0 to 200), which records "down", and right.wnd becomes active and moves to the front at z -100.
const RoutingCase kRoutingCases[] = {
    {"a modal window keeps clicks from other windows and the scene; the level still picks the cursor",
     kGUIWnd_ModalMode, kCatches, 0,
     {{Ev::Down, 400, 100}, {Ev::Up, 400, 100}, {Ev::RDown, 700, 500}, {Ev::Move, 700, 500}},
     {"cursor"}, 0, {}, u"left.wnd", u"left.wnd", {u"left.wnd", u"right.wnd"}, 0.0f, u""},
    {"a move onto another window activates it without re-sorting",
     0, kCatches, 0,
     {{Ev::Move, 100, 100}, {Ev::Move, 400, 100}},
     {"move", "cursor", "hover", "cursor"}, 0, {"move"}, u"right.wnd", u"right.wnd",
     {u"left.wnd", u"right.wnd"}, 0.0f, u""},
    {"a click on another window re-sorts it to the front at z -100",
     0, kCatches, 0,
     {{Ev::Move, 100, 100}, {Ev::Down, 400, 100}},
     {"move", "cursor", "hover"}, 0, {"down"}, u"right.wnd", u"right.wnd", {u"right.wnd", u"left.wnd"}, -100.0f,
     u""},
    {"leaving every window drops the active one but keys still reach the key-focus window",
     0, kCatches, 0,
     {{Ev::Move, 100, 100}, {Ev::Move, 700, 500}, {Ev::Escape}},
     {"move", "cursor", "move", "cursor"}, 0, {}, u"(none)", u"left.wnd", {u"left.wnd", u"right.wnd"}, 0.0f,
     u"left.wnd"},
    {"a click that a window only hits reaches the level as well",
     0, kHitOnly, 0,
     {{Ev::Down, 400, 100}},
     {}, 1, {"down"}, u"right.wnd", u"right.wnd", {u"right.wnd", u"left.wnd"}, -100.0f, u""},
    {"a click a window consumes does not reach the level's click logic",
     0, kCatches, 0,
     {{Ev::Down, 400, 100}},
     {"hover"}, 0, {"down"}, u"right.wnd", u"right.wnd", {u"right.wnd", u"left.wnd"}, -100.0f, u""},
    {"with GUI input off no window hears anything and the level gets the mouse",
     0, kCatches, kGUIMode_GUIInput,
     {{Ev::Move, 400, 100}, {Ev::Down, 400, 100}, {Ev::Escape}},
     {"move", "cursor"}, 1, {}, u"(none)", u"(none)", {u"left.wnd", u"right.wnd"}, 0.0f, u""},
    {"with level input off the level hears nothing",
     0, kHitOnly, kGUIMode_LevelInput,
     {{Ev::Move, 700, 500}, {Ev::Down, 400, 100}},
     {}, 0, {"down"}, u"right.wnd", u"right.wnd", {u"right.wnd", u"left.wnd"}, -100.0f, u""},
};

// Runs the shared body once per row of kRoutingCases.
class GUIInputRouting : public GUIInput, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(GUIInputRouting, FollowsTheActiveWindowThenTheWindowUnderTheCursorThenTheLevel)
{
    const RoutingCase& c = GetParam();
    // Written per case because the right panel's flags vary; it sits at x 300 to 500 so it never
    // overlaps left.wnd's panel.
    Put("right.wnd", WindowFile(u"right.wnd", 0, {PanelRecord(u"r", {300, 0, 500, 200, 0}, 0xFF00FF00u, 0,
                                                                 c.rightPanelFlags)}));
    // left.wnd is opened first, and the cases that do not click keep it ahead of right.wnd on the
    // stack.
    CRecordingHandler* left = Open(c.leftWndFlags, u"left.wnd");
    CRecordingHandler* right = Open(0, u"right.wnd");
    // The first argument holds the bits to clear, so a case with modeClear 0 keeps the full mask.
    m_manager->ModifyModeMask(c.modeClear, 0);
    // Opening the window may already have reached the panel, so its record is cleared so that only
    // the steps' calls are compared.
    Panel(u"right.wnd\\r")->m_calls.clear();
    for (const Step& s : c.steps) {
        switch (s.ev) {
        case Ev::Move: m_manager->OnMouseMove(s.x, s.y, 0); break;
        // A press carries MK_LBUTTON and a release carries no key flags.
        case Ev::Down: m_manager->OnLButtonDown(s.x, s.y, qxplat::MK_LBUTTON); break;
        case Ev::Up: m_manager->OnLButtonUp(s.x, s.y, 0); break;
        case Ev::RDown: m_manager->OnRButtonDown(s.x, s.y, qxplat::MK_RBUTTON); break;
        case Ev::Escape: m_manager->OnKeyDown(qxplat::VK_ESCAPE, 1, 0); break;
        }
    }
    EXPECT_EQ(m_levelJournal, c.level);
    // m_client's click list comes from the routing level and counts only presses its click logic
    // received.
    EXPECT_EQ(static_cast<int>(m_client.m_Clicks.size()), c.levelClicks);
    EXPECT_EQ(Panel(u"right.wnd\\r")->m_calls, c.rightPanel);
    EXPECT_EQ(IdOf(m_manager->PeekActiveWindow()), c.active);
    EXPECT_EQ(IdOf(m_manager->PeekFocusWindow()), c.focus);
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_FLOAT_EQ(Window(u"right.wnd")->GetZ(), c.rightZ);
    // True when any message the handler recorded is KeyEsc; the row's escTo names the one handler
    // expected to have it, and an empty escTo means neither.
    auto gotEsc = [](const CRecordingHandler* h) {
        for (const CGUIMsg3& m : h->m_messages)
            if (m.m_nMsgID == c_nGUIMsg3_KeyEsc)
                return true;
        return false;
    };
    EXPECT_EQ(gotEsc(left), c.escTo == u"left.wnd");
    EXPECT_EQ(gotEsc(right), c.escTo == u"right.wnd");
}

INSTANTIATE_TEST_SUITE_P(Cases, GUIInputRouting, ::testing::ValuesIn(kRoutingCases));

// The scene object named "held" is attached as the level's cursor object; even when right.wnd's
// catching panel takes the move at (420, 120), the object follows x and y and keeps its own z of
// 3.
TEST_F(GUIInput, AMoveAWindowConsumesStillMovesTheObjectOnTheLevelsCursor)
{
    Put("right.wnd", WindowFile(u"right.wnd", 0, {PanelRecord(u"r", {300, 0, 500, 200, 0}, 0xFF00FF00u, 0, kCatches)}));
    Open(0, u"right.wnd");
    auto held = ruletest::AddObject(m_scene.Get(), u"held", kFlagVisible | kFlagEnable);
    held->SetPosition(5, 5, 3);
    ASSERT_TRUE(m_vm->AttachCursorObject(held.Get(), m_scene.Get()));
    EXPECT_TRUE(m_manager->OnMouseMove(420, 120, 0));
    EXPECT_EQ(held->GetPosition().x, 420.0f);
    EXPECT_EQ(held->GetPosition().y, 120.0f);
    EXPECT_EQ(held->GetPosition().z, 3.0f);
    // Only "hover" reached the probe, so the window kept the move itself while the cursor object
    // still followed.
    EXPECT_EQ(m_levelJournal, (Journal{"hover"}));
    // A modal window stops it.
    m_manager->CloseWindow(Window(u"right.wnd"));
    Open(kGUIWnd_ModalMode, u"left.wnd");
    m_manager->OnMouseMove(600, 600, 0);
    EXPECT_EQ(held->GetPosition().x, 420.0f);
}

TEST_F(GUIInput, ModeMaskSettersTouchTheirOwnBitOnly)
{
    // 127 sets all seven low bits; the setters below cover five of them.
    EXPECT_EQ(m_manager->GetModeMask(), 127);
    struct {
        void (CGUIManager3::*set)(bool);
        int32_t bit;
    } setters[] = {{&CGUIManager3::EnableLevelInput, 0x1},    {&CGUIManager3::EnableGUIInput, 0x2},
                   {&CGUIManager3::EnableLevelUpdate, 0x4},   {&CGUIManager3::EnableLevelUnderlay, 0x10},
                   {&CGUIManager3::EnableLevelOverlay, 0x20}};
    // Each setter is turned off and then on again, e.g. EnableLevelUnderlay(false) gives 127 &
    // ~0x10 = 111 and turning it back on restores 127.
    for (const auto& s : setters) {
        ((*m_manager).*s.set)(false);
        EXPECT_EQ(m_manager->GetModeMask(), 127 & ~s.bit) << s.bit;
        ((*m_manager).*s.set)(true);
        EXPECT_EQ(m_manager->GetModeMask(), 127) << s.bit;
    }
    // A bit in both masks ends cleared.
    EXPECT_EQ(m_manager->ModifyModeMask(0x41, 0x41), 127 & ~0x41);
}

TEST_F(GUIInput, TheHostedLevelIsUpdatedAsTheModeMaskSays)
{
    // The probe's update count is read before and after one Update of 0.02 so the test proves the
    // level was stepped.
    const int before = m_probe->m_nUpdates;
    m_manager->Update(0.02f);
    EXPECT_GT(m_probe->m_nUpdates, before);
    const int updated = m_probe->m_nUpdates;
    // With the level-update bit cleared the next Update leaves the probe's count unchanged.
    m_manager->EnableLevelUpdate(false);
    m_manager->Update(0.02f);
    EXPECT_EQ(m_probe->m_nUpdates, updated);
    // Replacing the level releases the old one; it keeps its link to the manager.
    m_manager->SetLevel(nullptr);
    EXPECT_EQ(m_manager->PeekLevel(), nullptr);
    EXPECT_EQ(m_level->PeekGUIManager(), m_manager.Get());
}

// ---------------------------------------------------------------- level commands

class GUILevelCommands : public GUIInput {
protected:
    // Opens left.wnd and adds a CommandPanel with id "target" under it, so "left.wnd\\target" and
    // the pair ("left.wnd", "target") both resolve to it.
    void SetUp() override
    {
        GUIInput::SetUp();
        m_left = Open(0, u"left.wnd");
        m_target = CRefPtr<CommandPanel>::Adopt(new CommandPanel());
        m_target->SetID(u"target");
        Window(u"left.wnd")->AddChild(m_target.Get());
    }
    // The test's reference to the panel is dropped before the base TearDown closes the windows.
    void TearDown() override
    {
        m_target.Reset();
        GUIInput::TearDown();
    }
    // A chanel-data event the scene's rules send, as a rule's result would.
    bool SendFromRule(CGChanelData* chanel, const char16_t* chanelID = nullptr)
    {
        // The event carries the chanel data and targets the current frame; a chanel id is set only
        // when one is given, so null leaves it at its default.
        auto e = Make<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
        AssignRef(e->m_pChanelData, chanel);
        e->m_nFrameAddr = EGEFA_ToCurrent;
        if (chanelID)
            e->m_strChanelID.Assign(chanelID);
        return m_vm->SendEvent(e.Get(), m_scene.Get());
    }
    // Builds a command-string record with the ToObject handler, the given method, the window path
    // and the child id used for addressing.
    static CRefPtr<CGChanelData> ToObject(int32_t method, const char16_t* path, const char16_t* child)
    {
        auto c = CRefPtr<CGChanelData>::Adopt(CreateChanelData(nCDK_CmdString));
        c->m_nHdl = nCDH_ToObject;
        c->m_nMethod = method;
        c->m_strAddrPath.Assign(path);
        c->m_strAddrObj.Assign(child);
        return c;
    }

    CRecordingHandler* m_left = nullptr;
    CRefPtr<CommandPanel> m_target;
};

TEST_F(GUILevelCommands, RulesReachTheAddressedControlOnlyWhenSentWithoutAChanelID)
{
    struct {
        const char* what;
        int32_t method;
        const char16_t* path;
        const char16_t* child;
        const char16_t* chanelID;
        size_t received;
    } cases[] = {
        {"sent by path", nCDM_Send, u"left.wnd\\target", u"", nullptr, 1},
        {"sent to a child id", nCDM_Send, u"left.wnd", u"target", nullptr, 1},
        {"posted: found, not called", nCDM_Post, u"left.wnd\\target", u"", nullptr, 0},
        {"with a chanel id: dropped by the level", nCDM_Send, u"left.wnd\\target", u"", u"named", 0},
        {"to a missing control", nCDM_Send, u"left.wnd\\nobody", u"", nullptr, 0},
    };
    // Only a Send without a chanel id reaches the target once; a Post finds the control without
    // calling it, a named chanel is dropped, and a missing control is never called.
    for (const auto& c : cases) {
        m_target->m_received.clear();
        CRefPtr<CGChanelData> chanel = ToObject(c.method, c.path, c.child);
        SendFromRule(chanel.Get(), c.chanelID);
        EXPECT_EQ(m_target->m_received.size(), c.received) << c.what;
        // The manager's own answer: true for any "To Object" record.
        EXPECT_TRUE(m_manager->OnLevelCommand(chanel.Get())) << c.what;
    }
    // A null record is the only input here the manager answers false.
    EXPECT_FALSE(m_manager->OnLevelCommand(nullptr));
}

TEST_F(GUILevelCommands, AMessageListIsDeliveredByPathAndAnsweredFalse)
{
    // The record is created as the GUI-message kind, so the static cast gives access to its
    // message array.
    auto chanel = CRefPtr<CGChanelData>::Adopt(CreateChanelData(nCDK_GUIMessage));
    CGUIMessageArray* list = static_cast<CGGUIMsgChanelData*>(chanel.Get())->GetMessageArray();
    list->AddMessage(u"left.wnd\\l", c_nGUIMsg3_Command, 6, nullptr, 0);  // "Hide"
    // This user command climbs to the window's handler, so m_left records exactly one message, the
    // one carrying "hello".
    list->AddMessage(u"left.wnd\\l", c_nGUIMsg3_Command, 1, u"hello", 0);
    // An entry for a control that does not exist adds no message and does not stop the entries
    // before it from taking effect.
    list->AddMessage(u"left.wnd\\missing", c_nGUIMsg3_Command, 6, nullptr, 0);
    SendFromRule(chanel.Get());
    EXPECT_FALSE(Panel(u"left.wnd\\l")->m_nGUICtrlFlags & kGUICtrl_Visible);
    ASSERT_EQ(m_left->m_messages.size(), 1u);
    EXPECT_TRUE(m_left->m_messages[0].m_strUserCmdID.Equals(u"hello"));

    // The panel is shown again so the direct call below can be seen hiding it once more.
    Panel(u"left.wnd\\l")->ModifyGUICtrlFlags(0, kGUICtrl_Visible);
    // The manager answers false yet still delivers the list, as the panel ends hidden.
    EXPECT_FALSE(m_manager->OnLevelCommand(chanel.Get()));
    EXPECT_FALSE(Panel(u"left.wnd\\l")->m_nGUICtrlFlags & kGUICtrl_Visible);

    // Any other record to the system: nothing.
    auto words = CRefPtr<CGChanelData>::Adopt(CreateChanelData(nCDK_CmdString));
    // A command-string record without the ToObject handler is answered false and never reaches the
    // target, even with a matching path.
    words->m_strAddrPath.Assign(u"left.wnd\\target");
    EXPECT_FALSE(m_manager->OnLevelCommand(words.Get()));
    EXPECT_TRUE(m_target->m_received.empty());
}

TEST_F(GUILevelCommands, ControlsSendChanelDataToTheLevelOnlyWithoutAnID)
{
    // An event list holding one command-string event addressed by LOID to the probe in the current
    // frame.
    auto order = CRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData());
    auto word = Make<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    word->m_nFrameAddr = EGEFA_ToCurrent;
    word->m_nEventHandler = EGEHT_ToLOID;
    word->m_strLOID.Assign(u"probe");
    order->AddEvent(word.Get());
    // A named chanel id makes the manager refuse, and the probe gets no event.
    EXPECT_FALSE(m_manager->SendChanelDataToLevel(u"named", order.Get()));
    EXPECT_TRUE(m_probe->m_Events.empty());
    EXPECT_TRUE(m_manager->SendChanelDataToLevel(nullptr, order.Get()));
    EXPECT_EQ(m_probe->m_Events.size(), 1u);
    // An empty id is treated like null: the event is delivered again, giving 2.
    EXPECT_TRUE(m_manager->SendChanelDataToLevel(u"", order.Get()));
    EXPECT_EQ(m_probe->m_Events.size(), 2u);
    m_manager->SetLevel(nullptr);
    // With no level bound the manager cannot send and answers false.
    EXPECT_FALSE(m_manager->SendChanelDataToLevel(nullptr, order.Get()));
}

TEST_F(GUIInput, AWindowItsHandlerRefusesIsClosedUnlessItWasOpenBefore)
{
    // A handler whose Attach always refuses, so any window it is given fails to open.
    struct Refusing : CGUIWndHandler3 {
        bool Attach(CGUIControl3*) override { return false; }
    } refusing;
    Put("modal.wnd", WindowFile(u"modal.wnd", kGUIWnd_ModalMode, {PanelRecord(u"m", {0, 0, 50, 50, 0}, 0xFFFFFFFFu)}));
    // The refused modal window leaves neither a stack entry nor an active window behind.
    EXPECT_FALSE(m_manager->OpenWindow(0, &refusing, u"modal.wnd"));
    EXPECT_EQ(Stack(), std::vector<std::u16string>{});
    EXPECT_EQ(m_manager->PeekActiveWindow(), nullptr);
    // The scene gets clicks again.
    m_manager->OnLButtonDown(700, 500, 0);
    EXPECT_EQ(m_client.m_Clicks.size(), 1u);

    Open(0, u"left.wnd");
    // left.wnd is already open, so the refusing handler's failure does not close it and the stack
    // still holds it.
    EXPECT_FALSE(m_manager->OpenWindow(0, &refusing, u"left.wnd"));
    EXPECT_EQ(Stack(), std::vector<std::u16string>{u"left.wnd"});
}

} // namespace
} // namespace guitest
