// Message delivery (send, post, queues, handlers, routing by path) and the
// container's routing of the mouse and keys to its children.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "gui/gui_messages.h"
#include "gui_support.h"
#include "support/core_records.h"

namespace guitest {
namespace {

// A manager whose stack holds windows read from bytes, each with a handler.
class GUIDelivery : public ::testing::Test {
protected:
    // Handlers are detached from their windows before the manager clears its stack. The fixture's
    // vector of handlers is destroyed right after this, before the manager, so no window is still
    // attached to a handler that is already freed.
    void TearDown() override
    {
        for (auto& h : m_handlers)
            h->Detach();
        m_manager->CleanUp();
    }
    // Reads one window from the bytes through a temporary file in the test's directory and gives
    // it a fresh recording handler. The raw pointer it returns stays valid while the manager's
    // stack holds the window. If the read fails, the test gets a failed expectation and null, and
    // no handler is made.
    CGUIWnd3* Open(const std::string& bytes, CRecordingHandler** handler = nullptr)
    {
        qxtest::FileWith in(m_dir, bytes);
        CGUIWnd3* wnd = m_manager->ReadWindow(in.f, 0);
        EXPECT_NE(wnd, nullptr);
        if (!wnd)
            return nullptr;
        // The fixture owns each handler through a unique_ptr, so the pointer handed out stays put
        // when the vector grows, and it lasts to the end of the test.
        m_handlers.push_back(std::make_unique<CRecordingHandler>());
        EXPECT_TRUE(m_handlers.back()->Attach(wnd));
        if (handler)
            *handler = m_handlers.back().get();
        wnd->Release();  // the stack and the handler hold it
        return wnd;
    }
    // FindChild hands back a reference that Adopt takes over and drops at the end of this scope;
    // the window still holds the child, so the raw pointer stays usable. The result is null when
    // the child is not a CPanel.
    CPanel* Panel(CGUIWnd3* wnd, const char16_t* id)
    {
        CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(id));
        return dynamic_cast<CPanel*>(c.Get());
    }

    ClassLoan m_loan;
    qxtest::TempDir m_dir;
    CRefPtr<CGUIManager3> m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
    std::vector<std::unique_ptr<CRecordingHandler>> m_handlers;
};

// One delivery scenario. The two queue flags give the panel or the window a message queue; wndMask
// becomes the window's handler mask; send picks SendMessage over PostMessage; posts counts the
// messages sent from the panel.
struct DeliveryCase {
    const char* what;
    bool panelQueue;
    bool wndQueue;
    int32_t wndMask;
    bool send;
    int posts;
    size_t seen[3];  // by the handler at once, after one update, after two
};

TEST_F(GUIDelivery, SendPostQueuesAndHeldMessages)
{
    // In the queued case, two posts wait in the panel's queue and the handler's count goes 0, 1, 2
    // across two updates. In the held case, the one send lands in the window's queue and stays
    // there, so the handler sees nothing.
    const DeliveryCase cases[] = {
        {"send reaches the handler at once", false, false, 0, true, 1, {1, 1, 1}},
        {"post without a queue reaches it at once", false, false, 0, false, 1, {1, 1, 1}},
        {"a queue hands on one message per update, oldest first", true, false, 0, false, 2, {0, 1, 2}},
        {"held messages: a send is posted and the queue is not drained", false, true, kGUIHandler_HoldMessages,
         true, 1, {0, 0, 0}},
    };
    // Each case opens its own window and closes it through its handler at the end of the case.
    for (const DeliveryCase& c : cases) {
        CRecordingHandler* handler = nullptr;
        CGUIWnd3* wnd = Open(WindowFile(u"w.wnd", 0, {PanelRecord(u"p", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}), &handler);
        ASSERT_NE(wnd, nullptr);
        CPanel* p = Panel(wnd, u"p");
        if (c.panelQueue)
            p->CreateMsgQueue();
        if (c.wndQueue)
            wnd->CreateMsgQueue();
        wnd->SetHandlerMask(c.wndMask);
        for (int i = 0; i < c.posts; ++i) {
            // The first message carries "first" and every later one "second", so the order check
            // below can tell which arrived first.
            const std::u16string cmd = i == 0 ? u"first" : u"second";
            if (c.send)
                p->SendMessage(nullptr, c_nGUIMsg3_Command, 1, cmd.c_str(), 0);
            else
                p->PostMessage(nullptr, c_nGUIMsg3_Command, 1, cmd.c_str(), 0);
        }
        EXPECT_EQ(handler->m_messages.size(), c.seen[0]) << c.what;
        m_manager->Update(0.01f);
        EXPECT_EQ(handler->m_messages.size(), c.seen[1]) << c.what;
        m_manager->Update(0.01f);
        EXPECT_EQ(handler->m_messages.size(), c.seen[2]) << c.what;
        // Only the cases where both messages reached the handler can check their order.
        if (c.seen[2] == 2) {
            EXPECT_EQ(handler->m_messages[0].m_strUserCmdID.Compare(u"first"), 0) << c.what;
        }
        // With held messages, the sent message is still waiting in the window's queue after two
        // updates.
        if (c.wndQueue) {
            EXPECT_EQ(wnd->GetQueuedMessageCount(), 1) << c.what;
        }
        handler->Close();
    }
}

TEST_F(GUIDelivery, ClimbingMessagesReachTheirTargetByPathNotByBareId)
{
    CGUIWnd3* target = Open(WindowFile(u"w.wnd", 0, {PanelRecord(u"p", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}));
    CRecordingHandler* senderHandler = nullptr;
    CGUIWnd3* sender = Open(WindowFile(u"s.wnd", 0, {PanelRecord(u"q", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}),
                            &senderHandler);
    CPanel* p = Panel(target, u"p");
    CPanel* q = Panel(sender, u"q");
    // A bare id names only a top-level window.
    EXPECT_FALSE(q->PostMessage(u"p", c_nGUIMsg3_Command, 6, nullptr, 0));
    EXPECT_TRUE(p->GetGUICtrlFlags() & kGUICtrl_Visible);
    // The sender's handler is offered the message first; it declines, and the
    // manager delivers it by path: the target sees its own id.
    EXPECT_TRUE(q->PostMessage(u"w.wnd\\p", c_nGUIMsg3_Command, 6, nullptr, 0));
    // Both posts were offered to the sender's handler: the failed one by bare id and the one by
    // path. That makes two records, even though only the second one reached its target.
    EXPECT_EQ(senderHandler->m_messages.size(), 2u);
    EXPECT_FALSE(p->GetGUICtrlFlags() & kGUICtrl_Visible);
    // A path that is just the window's id reaches the window itself, which hides as the panel did.
    EXPECT_TRUE(q->PostMessage(u"w.wnd", c_nGUIMsg3_Command, 6, nullptr, 0));
    EXPECT_FALSE(target->GetGUICtrlFlags() & kGUICtrl_Visible);
    // A handler that takes the message ends its way.
    senderHandler->m_nAnswer = 1;
    EXPECT_TRUE(q->PostMessage(u"w.wnd", c_nGUIMsg3_Command, 5, nullptr, 0));
    EXPECT_FALSE(target->GetGUICtrlFlags() & kGUICtrl_Visible);
}

TEST_F(GUIDelivery, RoutingByPathInsideARoutingIsRefused)
{
    CRecordingHandler* targetHandler = nullptr;
    CGUIWnd3* target = Open(WindowFile(u"w.wnd", 0, {PanelRecord(u"p", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}),
                            &targetHandler);
    CGUIWnd3* other = Open(WindowFile(u"o.wnd", 0, {PanelRecord(u"r", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}));
    // Starts at true, so the check below shows that the nested call really ran and answered false.
    bool nested = true;
    targetHandler->onMessage = [&](const CGUIMsg3&) {
        nested = m_manager->SendMessageToControl(u"o.wnd\\r", c_nGUIMsg3_Command, 6, nullptr, 0);
        return 1;
    };
    // A user command is not the target's own: it climbs to its window's handler.
    EXPECT_TRUE(m_manager->SendMessageToControl(u"w.wnd\\p", c_nGUIMsg3_Command, 1, u"go", 0));
    ASSERT_EQ(targetHandler->m_messages.size(), 1u);
    EXPECT_EQ(targetHandler->m_messages[0].m_strCtrlID.Compare(u"p"), 0);
    EXPECT_FALSE(nested);
    EXPECT_TRUE(Panel(other, u"r")->GetGUICtrlFlags() & kGUICtrl_Visible);
    // Once the routing is over, the next one goes through.
    EXPECT_TRUE(m_manager->SendMessageToControl(u"o.wnd\\r", c_nGUIMsg3_Command, 6, nullptr, 0));
    EXPECT_FALSE(Panel(other, u"r")->GetGUICtrlFlags() & kGUICtrl_Visible);
    EXPECT_FALSE(m_manager->SendMessageToControl(u"o.wnd\\none", c_nGUIMsg3_Command, 6, nullptr, 0));
    (void)target;
}

// Two queued messages and a handler that updates the panel from inside its first call.
TEST_F(GUIDelivery, AHandlerMayDrainTheQueueAgainFromItsMessage)
{
    CRecordingHandler* handler = nullptr;
    CGUIWnd3* wnd = Open(WindowFile(u"w.wnd", 0, {PanelRecord(u"p", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}), &handler);
    CPanel* p = Panel(wnd, u"p");
    p->CreateMsgQueue();
    p->PostMessage(nullptr, c_nGUIMsg3_Command, 1, u"one", 0);
    p->PostMessage(nullptr, c_nGUIMsg3_Command, 1, u"two", 0);
    std::vector<std::u16string> seen;
    handler->onMessage = [&](const CGUIMsg3& msg) {
        // The outer call handles "one" and drains again, which hands "two" to an inner call. Since
        // seen is still empty there, the inner call drains once more, finds the queue empty, and
        // records "two" before the outer call records "one".
        if (seen.empty())
            p->Update(0.0f);  // a modal loop inside the handler drains the queue again
        seen.push_back(msg.m_strUserCmdID.c_str());
        return 1;
    };
    m_manager->Update(0.01f);
    // The outer message kept its own copy while the inner one was popped.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"two", u"one"}));
    EXPECT_EQ(p->GetQueuedMessageCount(), 0);
}

// Messages of one control taken out of the queue for handling now: the rest
// stay, in their order, for the updates to hand on.
TEST_F(GUIDelivery, TakingAControlsQueuedMessagesLeavesTheOthersInOrder)
{
    // Five posts, three of them naming "skip". Only the two Command ones, "two" and "five", match
    // the take. "three" is a KeyEsc and stays queued.
    CRecordingHandler* handler = nullptr;
    CGUIWnd3* wnd = Open(WindowFile(u"w.wnd", 0, {PanelRecord(u"p", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}), &handler);
    CPanel* p = Panel(wnd, u"p");
    p->CreateMsgQueue();
    p->PostMessage(u"a", c_nGUIMsg3_Command, 1, u"one", 0);
    p->PostMessage(u"skip", c_nGUIMsg3_Command, 1, u"two", 0);
    p->PostMessage(u"skip", c_nGUIMsg3_KeyEsc, 1, u"three", 0);
    p->PostMessage(u"b", c_nGUIMsg3_Command, 1, u"four", 0);
    p->PostMessage(u"skip", c_nGUIMsg3_Command, 1, u"five", 0);
    std::vector<std::u16string> taken;
    for (const CGUIMsg3& msg : p->TakeQueuedMessages(u"skip", c_nGUIMsg3_Command))
        taken.push_back(msg.m_strUserCmdID.c_str());
    EXPECT_EQ(taken, (std::vector<std::u16string>{u"two", u"five"}));
    // A second take finds nothing left to match.
    EXPECT_TRUE(p->TakeQueuedMessages(u"skip", c_nGUIMsg3_Command).empty());
    // One message is handed on per update, so three updates empty the queue and the fourth finds
    // it empty.
    for (int i = 0; i < 4; ++i)
        m_manager->Update(0.01f);
    std::vector<std::u16string> handed;
    for (const CGUIMsg3& msg : handler->m_messages)
        handed.push_back(msg.m_strUserCmdID.c_str());
    EXPECT_EQ(handed, (std::vector<std::u16string>{u"one", u"three", u"four"}));
}

// A message list fired through a control posts its entries from that control in list order.
TEST_F(GUIDelivery, AFiredListPostsEachMessageInOrderThroughTheControl)
{
    CRecordingHandler* handler = nullptr;
    CGUIWnd3* wnd = Open(WindowFile(u"w.wnd", 0, {PanelRecord(u"p", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}), &handler);
    CPanel* p = Panel(wnd, u"p");
    CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray());
    list->AddMessage(u"", c_nGUIMsg3_Command, 1, u"first", 0);
    // This entry names p itself and is not offered to the handler, so the handler records two
    // messages, not three.
    list->AddMessage(u"p", c_nGUIMsg3_Command, 6, nullptr, 0);  // the control's own: it hides
    list->AddMessage(u"", c_nGUIMsg3_Command, 1, u"last", 3);
    EXPECT_TRUE(list->Fire(p));
    ASSERT_EQ(handler->m_messages.size(), 2u);
    EXPECT_EQ(handler->m_messages[0].m_strUserCmdID.Compare(u"first"), 0);
    EXPECT_EQ(handler->m_messages[1].m_strUserCmdID.Compare(u"last"), 0);
    EXPECT_EQ(handler->m_messages[1].m_nFlags, 3);
    EXPECT_FALSE(p->GetGUICtrlFlags() & kGUICtrl_Visible);
    // Firing with no control is refused.
    EXPECT_FALSE(list->Fire(nullptr));
}

// A control whose own command makes it fire the same command again.
class CEcho : public CPanel {
public:
    // A Command with system code 19 counts a run and posts the same command to the control's own
    // id. Without a limit on delivery depth this would recurse without end. Every other message
    // falls through to CPanel.
    bool OnSystemMessage(const char16_t* id, int32_t msg, int32_t sys, const char16_t* user, int32_t flags) override
    {
        if (msg == c_nGUIMsg3_Command && sys == 19) {
            ++m_nRuns;
            PostMessage(m_strID.c_str(), c_nGUIMsg3_Command, 19, user, flags);
            return true;
        }
        return CPanel::OnSystemMessage(id, msg, sys, user, flags);
    }
    int m_nRuns = 0;
};

// The echo control has no window or manager, so each post is delivered at once and nests inside
// the previous one. The runs stop at exactly kMaxDepth, a single log line is written, and the
// depth counter is back at 0 once the calls unwind.
TEST_F(GUIDelivery, DeliveryThatFeedsItselfStopsAtAFixedDepth)
{
    // The observer lambda captures nothing, so the count lives in a static that is reset for each
    // run.
    static int logged = 0;
    logged = 0;
    SetLogLineObserver([](const char16_t*, const char16_t*) { ++logged; });
    CRefPtr<CEcho> echo = CRefPtr<CEcho>::Adopt(new CEcho());
    echo->SetID(u"btn");
    EXPECT_TRUE(echo->PostMessage(u"btn", c_nGUIMsg3_Command, 19, nullptr, 0));
    EXPECT_EQ(echo->m_nRuns, CGUIDeliveryDepth::kMaxDepth);
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(CGUIDeliveryDepth::Current(), 0);
    SetLogLineObserver(nullptr);
}

// The handler closes its own window from inside the manager's update loop.
TEST_F(GUIDelivery, AHandlerThatClosesItsWindowFromItsUpdateFreesNothingInUse)
{
    CRecordingHandler* handler = nullptr;
    CGUIWnd3* wnd = Open(WindowFile(u"w.wnd", 0, {PanelRecord(u"p", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}), &handler);
    // A second window stays open, so the count afterwards shows that exactly one window went away.
    Open(WindowFile(u"x.wnd", 0, {}));
    wnd->SetHandlerMask(kGUIHandler_Update);
    handler->onUpdate = [&] { handler->Close(); };
    m_manager->Update(0.01f);
    EXPECT_EQ(m_manager->GetWindowCount(), 1);
    CRefPtr<CGUIWnd3> gone = CRefPtr<CGUIWnd3>::Adopt(m_manager->FindWindow(u"w.wnd"));
    EXPECT_FALSE(gone);
}

// ---------------------------------------------------------------- container routing

class ContainerRouting : public ::testing::Test {
protected:
    // The box catches input and holds two panels: a over x 0 to 100 and b over x 50 to 150,
    // overlapping between 50 and 100. Every panel writes its events to the journal.
    void SetUp() override
    {
        m_box = ControlTree(new CGUIWnd3());
        m_box->SetID(u"box");
        m_box->m_nGUICtrlFlags |= kGUICtrl_CatchUI;
        ASSERT_TRUE(m_handler.Attach(m_box.Get()));
        m_a = Add(u"a", {0, 0, 100, 100, 0});
        m_b = Add(u"b", {50, 0, 150, 100, 0});
        // Cleared in TearDown before the journal vector is destroyed.
        CPanel::s_journal = &m_journal;
    }
    void TearDown() override
    {
        CPanel::s_journal = nullptr;
        m_handler.Detach();
    }
    // The box keeps the new child after the creator's reference is released. The returned pointer
    // lives as long as the box holds the child.
    CPanel* Add(const char16_t* id, CGRect rc)
    {
        auto* p = new CPanel();
        p->SetID(id);
        p->m_rc = rc;
        m_box->AddChild(p);
        p->Release();
        return p;
    }

    ClassLoan m_loan;
    ControlTree m_box;
    CRecordingHandler m_handler;
    CPanel* m_a = nullptr;
    CPanel* m_b = nullptr;
    std::vector<std::string> m_journal;
};

// The point (10,10) is over a only, (120,10) over b only, and (500,10) over neither. The journal
// shows a leaving before b gets its first move.
TEST_F(ContainerRouting, MovingOntoAnotherChildLeavesTheFirstBeforeEntering)
{
    m_box->OnMouseMove(10, 10, 0);
    m_box->OnMouseMove(120, 10, 0);
    m_box->OnMouseMove(500, 10, 0);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"a move", "a leave", "b move", "b leave"}));
}

// The point (75,50) lies in both panels. At equal depth the later child, b, is the hit.
TEST_F(ContainerRouting, EqualDepthsGoToTheLaterChild)
{
    CRefPtr<CGUIControl3> hit =
        CRefPtr<CGUIControl3>::Adopt(static_cast<CGUIContainer3*>(m_box.Get())->ChildAtLocalPoint(75, 50, true, true));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.Get(), m_b);
    // A nearer earlier child wins.
    m_a->m_vPos.z = -1.0f;
    hit = CRefPtr<CGUIControl3>::Adopt(static_cast<CGUIContainer3*>(m_box.Get())->ChildAtLocalPoint(75, 50, true, true));
    EXPECT_EQ(hit.Get(), m_a);
}

// A press at (10,10) is over a, which does not catch, so only the hit bit comes back. Once a
// catches input, the consumed bit is added.
TEST_F(ContainerRouting, TheChildsAnswerReplacesTheContainersOwn)
{
    // The container catches input, the child does not: the click still
    // reaches the level behind.
    EXPECT_EQ(m_box->OnLButtonDown(10, 10, 0), kGUIMouse_Hit);
    EXPECT_EQ(m_box->OnLButtonDown(500, 500, 0), 0);
    m_a->m_nGUICtrlFlags |= kGUICtrl_CatchUI;
    EXPECT_EQ(m_box->OnLButtonDown(10, 10, 0), kGUIMouse_Hit | kGUIMouse_Consumed);
}

// Releases at (10,10) over a, at (120,10) over b with the right button, and again over b after b
// stops wanting input. They post MouseClicked for "a", MouseRClicked for "b", and MouseClicked
// with an empty id.
TEST_F(ContainerRouting, NeedMouseClickPostsTheChildUnderTheCursorOrNone)
{
    m_box->ModifyMsgEventFlags(0, kGUIMsgEvent_NeedMouseClick);
    m_box->OnLButtonUp(10, 10, 0);
    m_box->OnRButtonUp(120, 10, 0);
    m_b->m_nGUICtrlFlags &= ~kGUICtrl_WantUI;
    m_box->OnLButtonUp(120, 10, 0);  // the container hits b, but b takes no mouse
    ASSERT_EQ(m_handler.m_messages.size(), 3u);
    EXPECT_EQ(m_handler.m_messages[0].m_nMsgID, c_nGUIMsg3_MouseClicked);
    EXPECT_EQ(m_handler.m_messages[0].m_strCtrlID.Compare(u"a"), 0);
    EXPECT_EQ(m_handler.m_messages[1].m_nMsgID, c_nGUIMsg3_MouseRClicked);
    EXPECT_EQ(m_handler.m_messages[1].m_strCtrlID.Compare(u"b"), 0);
    EXPECT_EQ(m_handler.m_messages[2].m_nMsgID, c_nGUIMsg3_MouseClicked);
    EXPECT_FALSE(m_handler.m_messages[2].m_strCtrlID.HasText());
    // Without the flag nothing is posted.
    m_box->ModifyMsgEventFlags(kGUIMsgEvent_NeedMouseClick, 0);
    m_box->OnLButtonUp(10, 10, 0);
    EXPECT_EQ(m_handler.m_messages.size(), 3u);
}

// Key 27 is not handled, yet a KeyEsc message is still posted. A press on a focusable child
// focuses it first. Moving to b makes a leave and lose focus before b gains focus and gets the
// press.
TEST_F(ContainerRouting, EscapePostsAndPressesMoveKeyFocus)
{
    EXPECT_FALSE(m_box->OnKeyDown(27, 0, 0));
    ASSERT_EQ(m_handler.m_messages.size(), 1u);
    EXPECT_EQ(m_handler.m_messages[0].m_nMsgID, c_nGUIMsg3_KeyEsc);
    m_a->m_blFocusable = true;
    m_b->m_blFocusable = true;
    m_box->OnLButtonDown(10, 10, 0);
    m_box->OnLButtonDown(120, 10, 0);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"a focus", "a down", "a leave", "a unfocus", "b focus", "b down"}));
    EXPECT_EQ(static_cast<CGUIContainer3*>(m_box.Get())->PeekFocusChild(), m_b);
}

// With z values a 5, b 1, c 5.00001 and d NaN, the descending sort gives a, c, b, d: a and c count
// as equal, and d keeps the last place. The ascending sort gives b, a, c, d.
TEST_F(ContainerRouting, SortingByDepthIsStableAndCountsNaNAsEqual)
{
    auto* box = static_cast<CGUIContainer3*>(m_box.Get());
    CPanel* c = Add(u"c", {0, 0, 1, 1, 0});
    CPanel* d = Add(u"d", {0, 0, 1, 1, 0});
    m_a->m_vPos.z = 5.0f;
    m_b->m_vPos.z = 1.0f;
    c->m_vPos.z = 5.00001f;  // within 0.0001 of a: equal
    d->m_vPos.z = std::nanf("");
    box->SortByZ(false);
    // Farther first; a and c keep their order; NaN stays where it stood.
    std::vector<CGUIControl3*> order;
    for (int i = 0; i < box->GetChildCount(); ++i)
        order.push_back(box->PeekChild(i));
    EXPECT_EQ(order, (std::vector<CGUIControl3*>{m_a, c, m_b, d}));
    box->SortByZ(true);
    order.clear();
    for (int i = 0; i < box->GetChildCount(); ++i)
        order.push_back(box->PeekChild(i));
    EXPECT_EQ(order, (std::vector<CGUIControl3*>{m_b, m_a, c, d}));
}

// The container's rect starts as the union of a and b, 0,0 to 150,100. Enlarging b and swapping
// leaves the rect unchanged. Removing a brings it to b's 300 by 300. With one child left, the swap
// of 0 and 1 is refused, and so is an insert at index 5.
TEST_F(ContainerRouting, AddingAndRemovingRecomputeTheRectSwappingDoesNot)
{
    auto* box = static_cast<CGUIContainer3*>(m_box.Get());
    EXPECT_EQ(box->GetContainerRect(), (CGRect{0, 0, 150, 100, 0}));
    m_b->m_rc = {0, 0, 300, 300, 0};
    EXPECT_TRUE(box->SwapChildren(0, 1));
    EXPECT_EQ(box->GetContainerRect(), (CGRect{0, 0, 150, 100, 0}));
    EXPECT_TRUE(box->RemoveChild(m_a));
    EXPECT_EQ(box->GetContainerRect(), (CGRect{0, 0, 300, 300, 0}));
    EXPECT_FALSE(box->SwapChildren(0, 1));
    EXPECT_FALSE(box->InsertChild(5, m_b));
}

} // namespace
} // namespace guitest
