// Message delivery: a control's own system messages, its queue, its handler,
// then up the parent chain and, at the top, the manager's routing by path.

#include "gui/gui_messages.h"

#include <new>

#include "core/log.h"
#include "core/ref_counter.h"
#include "gui/gui_control.h"
#include "gui/gui_handlers.h"
#include "gui/gui_manager.h"

namespace QX20 {

// ---------------------------------------------------------------- queue

CGUIMsgQueue::CGUIMsgQueue() { m_arrMessages.SetGrowStep(8); }

// A record exists only once the array takes it, so a failed Add deletes it here rather than
// leaking it, and the queue keeps only whole messages.
bool CGUIMsgQueue::Push(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                        int32_t flags)
{
    auto* m = new (std::nothrow) CGUIMsg3();
    if (!m)
        return false;
    m->m_nMsgID = msgID;
    m->m_nSysCmdID = sysCmdID;
    m->m_nFlags = flags;
    m->m_strCtrlID.Assign(ctrlID);
    m->m_strUserCmdID.Assign(userCmd);
    if (!m_arrMessages.Add(m)) {
        delete m;
        return false;
    }
    return true;
}

// Push appends at the end and Take(0) removes the front, so records leave first in, first out. The
// answer points at m_Current, which the next Pop overwrites; a caller that needs the message past
// another Pop must copy it.
const CGUIMsg3* CGUIMsgQueue::Pop()
{
    CGUIMsg3* oldest = m_arrMessages.Take(0);
    if (!oldest)
        return nullptr;
    oldest->CopyTo(m_Current);
    delete oldest;
    return &m_Current;
}

void CGUIMsgQueue::TakeFor(const char16_t* ctrlID, int32_t msgID, std::vector<CGUIMsg3>* taken)
{
    // i advances only past records that stay; after Take(i) the next record moves into index i and
    // is tested on the next pass. For example, with A (match), B, C (match): A is taken at 0, B is
    // skipped, C is taken at 1, and taken holds A then C.
    for (uint32_t i = 0; i < m_arrMessages.GetCount();) {
        const CGUIMsg3* m = m_arrMessages.PtrAt(i);
        if (m->m_nMsgID != msgID || !m->m_strCtrlID.Equals(ctrlID)) {
            ++i;
            continue;
        }
        CGUIMsg3* record = m_arrMessages.Take(i);
        record->CopyTo(taken->emplace_back());
        delete record;
    }
}

void CGUIMsgQueue::RemoveAll()
{
    // Taking from the end moves no other record, and the array's storage stays for later pushes.
    while (m_arrMessages.GetCount() > 0)
        delete m_arrMessages.Take(m_arrMessages.GetCount() - 1);
}

void CGUIMsgQueue::Free()
{
    m_arrMessages.DeleteAll();
    m_Current.Free();
}

// ---------------------------------------------------------------- depth

CGUIDeliveryDepth::CGUIDeliveryDepth()
{
    // The counter rises even for a refused guard, because the destructor always lowers it. With
    // kMaxDepth 16, the seventeenth guard alive at once is too deep. The count is static, so every
    // control's deliveries share it.
    if (++s_nDepth <= kMaxDepth)
        return;
    m_blTooDeep = true;
    WriteLogLine(nullptr, u"GUI message dropped: delivery nests deeper than %d levels\n", kMaxDepth);
}

// ---------------------------------------------------------------- the control's side

bool CGUIControl3::CreateMsgQueue()
{
    // An existing queue and its pending records are kept; true whenever a queue exists afterwards.
    if (!m_pMsgQueue)
        m_pMsgQueue = new (std::nothrow) CGUIMsgQueue();
    return m_pMsgQueue != nullptr;
}

void CGUIControl3::DeleteMsgQueue()
{
    // Records still queued are deleted with the queue and never delivered.
    delete m_pMsgQueue;
    m_pMsgQueue = nullptr;
}

int CGUIControl3::GetQueuedMessageCount() const { return m_pMsgQueue ? m_pMsgQueue->GetCount() : 0; }

const CGUIMsg3* CGUIControl3::PopQueuedMessage() { return m_pMsgQueue ? m_pMsgQueue->Pop() : nullptr; }

std::vector<CGUIMsg3> CGUIControl3::TakeQueuedMessages(const char16_t* ctrlID, int32_t msgID)
{
    std::vector<CGUIMsg3> taken;
    if (m_pMsgQueue)
        m_pMsgQueue->TakeFor(ctrlID, msgID, &taken);
    return taken;
}

void CGUIControl3::ClearMessageQueue()
{
    if (m_pMsgQueue)
        m_pMsgQueue->RemoveAll();
}

// True only when the handler answers 1, which stops delivery. Any other answer lets the callers
// pass the message on to the parent or the manager.
bool CGUIControl3::OfferToHandler(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                  int32_t flags)
{
    if (!m_pHandler)
        return false;
    CGUIMsg3 msg;
    msg.m_nMsgID = msgID;
    msg.m_nSysCmdID = sysCmdID;
    msg.m_nFlags = flags;
    msg.m_strCtrlID.Assign(ctrlID);
    msg.m_strUserCmdID.Assign(userCmd);
    // The guard lives through OnGUIMessage, so a message the handler sends in turn counts one
    // level deeper.
    CGUIDeliveryDepth depth;
    if (depth.TooDeep())
        return true;  // dropped: nothing further may see it
    return m_pHandler->OnGUIMessage(msg) == 1;
}

bool CGUIControl3::RouteThroughManager(const char16_t* path, int32_t msgID, int32_t sysCmdID,
                                       const char16_t* userCmd, int32_t flags)
{
    // False without a manager; otherwise the manager's delivery by path.
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    return manager && manager->SendMessageToControl(path, msgID, sysCmdID, userCmd, flags);
}

bool CGUIControl3::SendMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                               int32_t flags)
{
    // The handler may close this control's window: it stays alive for the call.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    {
        // This scope closes before the handler or the parent is reached. Walking up the parent
        // chain therefore adds no depth; only sends nested inside a handler do.
        CGUIDeliveryDepth depth;
        if (depth.TooDeep())
            return false;
        if (OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags))
            return true;
    }
    if (!m_pHandler) {
        if (m_pParent)
            return CRefPtr<CGUIControl3>::Share(m_pParent)->SendMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
        return RouteThroughManager(ctrlID, msgID, sysCmdID, userCmd, flags);
    }
    // A holding handler is not called now. PostMessage keeps the message in this control's queue;
    // without a queue, PostMessage passes it to the parent or the manager.
    if (m_nHandlerMask & kGUIHandler_HoldMessages)
        return PostMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
    // The parent's answer is ignored: once this handler has been offered the message, the answer
    // is true, consumed or not.
    if (!OfferToHandler(ctrlID, msgID, sysCmdID, userCmd, flags) && m_pParent)
        CRefPtr<CGUIControl3>::Share(m_pParent)->SendMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
    return true;
}

bool CGUIControl3::PostMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                               int32_t flags)
{
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    {
        CGUIDeliveryDepth depth;
        if (depth.TooDeep())
            return false;
        if (OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags))
            return true;
    }
    // With a queue, every message that no system message handles waits there, even when the
    // handler would take it now. DrainOneQueuedMessage later delivers it.
    if (m_pMsgQueue)
        return m_pMsgQueue->Push(ctrlID, msgID, sysCmdID, userCmd, flags);
    if (m_pHandler && !(m_nHandlerMask & kGUIHandler_HoldMessages) &&
        OfferToHandler(ctrlID, msgID, sysCmdID, userCmd, flags))
        return true;
    // Unlike SendMessage, the parent's (or manager's) answer is passed back.
    if (m_pParent)
        return CRefPtr<CGUIControl3>::Share(m_pParent)->PostMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
    return RouteThroughManager(ctrlID, msgID, sysCmdID, userCmd, flags);
}

void CGUIControl3::DrainOneQueuedMessage()
{
    // While the handler holds messages, the records stay queued in order. Each call delivers at
    // most one record.
    if (!m_pMsgQueue || (m_nHandlerMask & kGUIHandler_HoldMessages))
        return;
    // The handler gets a copy of its own: it may run a modal loop that drains
    // this queue again, which reuses the queue's current record.
    const CGUIMsg3* popped = m_pMsgQueue->Pop();
    if (!popped)
        return;
    CGUIMsg3 msg;
    popped->CopyTo(msg);
    // id and cmd point into the local copy, which outlives every call below.
    const char16_t* id = msg.m_strCtrlID.c_str();
    const char16_t* cmd = msg.m_strUserCmdID.c_str();
    if (OfferToHandler(id, msg.m_nMsgID, msg.m_nSysCmdID, cmd, msg.m_nFlags))
        return;
    // An unconsumed record is posted to the parent, whose queue may keep it in turn, or routed by
    // path through the manager at the top.
    if (m_pParent)
        CRefPtr<CGUIControl3>::Share(m_pParent)->PostMessage(id, msg.m_nMsgID, msg.m_nSysCmdID, cmd, msg.m_nFlags);
    else
        RouteThroughManager(id, msg.m_nMsgID, msg.m_nSysCmdID, cmd, msg.m_nFlags);
}

bool CGUIControl3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                   int32_t flags)
{
    // A message that NamesOtherControl reports as meant for another control is left to the
    // handlers. True means handled and stops delivery.
    if (NamesOtherControl(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_SetText) {
        SetText(userCmd);
        return true;
    }
    if (msgID != c_nGUIMsg3_Command)
        return false;
    switch (sysCmdID) {
    case 5:  // "Show"
        ModifyGUICtrlFlags(0, kGUICtrl_Visible);
        return true;
    case 6:  // "Hide"
        ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
        return true;
    case 7:  // "RecalcLayout": handled, yet others may want it too
        Refresh();
        return false;
    case 11:  // "Invert Show//Hide"
        m_nGUICtrlFlags ^= kGUICtrl_Visible;
        return true;
    case 21:  // "Visible"
        // flags chooses the state: nonzero sets Visible, zero clears it. For example, flags 0
        // gives ModifyGUICtrlFlags(Visible, 0).
        ModifyGUICtrlFlags(flags ? 0 : kGUICtrl_Visible, flags ? kGUICtrl_Visible : 0);
        return true;
    case 22:  // "Enable"
        ModifyCtrlStateFlags(kGUIState_Disabled, 0);
        return true;
    case 23:  // "Disable"
        ModifyCtrlStateFlags(0, kGUIState_Disabled);
        return true;
    case 28:  // "WantUI_On"
        ModifyGUICtrlFlags(0, kGUICtrl_WantUI);
        return true;
    case 29:  // "WantUI_Off"
        ModifyGUICtrlFlags(kGUICtrl_WantUI, 0);
        return true;
    case 30:  // "WantTU_On"
        ModifyGUICtrlFlags(0, kGUICtrl_WantTU);
        return true;
    case 31:  // "WantTU_Off"
        ModifyGUICtrlFlags(kGUICtrl_WantTU, 0);
        return true;
    default:
        return false;
    }
}

} // namespace QX20
