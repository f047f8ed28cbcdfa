#pragma once
// The black-bar sender: a template object holding one message-channel event.
// When the rule engine shows a default dialog in the HUD's black message bar,
// it takes this event, puts the dialog text into its command string and sends
// it to the GUI. The template is never placed in a scene.

#include <cstdint>

#include "core/string.h"
#include "level/level_object.h"
#include "level/object_interfaces.h"

namespace QX20 {

class CGChanelDataEvent;

class CGSendMsgToBlackBarLevelObject : public CGLevelObject, public IGBlackBarSender {
public:
    static constexpr int32_t kRecordVersion = 1;

    CGSendMsgToBlackBarLevelObject();
    ~CGSendMsgToBlackBarLevelObject() override;

    int GetClassID() const override { return 1050; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    // The channel event stays.
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    // Counted; null when there is none.
    CGChanelDataEvent* GetChanelData() const override;

    CGString m_strName{u"SendToBlackBar_default"};
    CGChanelDataEvent* m_pChanelData = nullptr;  // counted

    QX_DECLARE_EDIT_PARAMS();
};





} // namespace QX20
