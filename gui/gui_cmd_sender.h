#pragma once
// An invisible control holding two message lists, the on list and the off
// list, that it fires when told: window files bundle a set of GUI messages
// under one name that game windows, other controls' messages ("Command <On>",
// "Command <Off>") and the level's rules ("Command String" records) trigger.

#include <cstdint>

#include "core/gui_message_array.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGUICmdSender3 : public CGUIControlClone<CGUICmdSender3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;
    // Far behind everything: it never draws and is never hit.
    static constexpr float kDepth = -10000.0f;

    CGUICmdSender3();
    ~CGUICmdSender3() override;

    int GetClassID() const override { return 0x71A; }
    // Empties and releases both lists.
    void Clear() override;
    // The common record, then int32 version 1 and each list behind a
    // presence word (a reader makes a missing list first).
    bool Serialize(CGRecord& r) override;
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    // A "Command String" record (true; false for any other kind): its second
    // string "CmdOn" (or none) fires the on list, "CmdOff" the off list; the
    // letter case counts, other texts do nothing.
    bool OnLevelCommand(CGChanelData* chanel) override;
    bool CopyFrom(const CGUIControl3* other) override;

    // Each message is posted with the sender as its source.
    virtual bool FireCmdOn();
    virtual bool FireCmdOff();
    // The off list becomes copies of the on list's messages.
    void CopyOnToOff();

    CGUIMessageArray* PeekOnMessages() const { return m_pOnCmdOnMsgArray; }
    CGUIMessageArray* PeekOffMessages() const { return m_pOnCmdOffMsgArray; }

    QX_DECLARE_EDIT_PARAMS();

private:
    bool Fire(CGUIMessageArray* list);
    // The sender's part of the record: both lists.
    bool SerializeOwn(CGRecord& r);

    CGUIMessageArray* m_pOnCmdOnMsgArray = nullptr;   // counted
    CGUIMessageArray* m_pOnCmdOffMsgArray = nullptr;  // counted
};

} // namespace QX20
