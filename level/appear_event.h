#pragma once
// Kind 12: changes an object's logic flags like a logic event, then asks the
// level's appear-effect template to send its on-appear or on-disappear events.

#include <cstdint>

#include "level/event_kinds.h"
#include "level/replace_events.h"

namespace QX20 {

class CGAppearLOEvent : public CGEventKind<CGAppearLOEvent, CGLogicEvent> {
public:
    CGAppearLOEvent() : CGEventKind(EGLEID_AppearLOEvent) {}
    bool Serialize(CGRecord& r) override;

    bool m_blAppear = true;
    // Stored, copied and edited; the receiver always uses "appear_default".
    int32_t m_nSysAppearEffectLOAddr = SOAT_Default;
    CGString m_strAppearEffectLOID;

    QX_DECLARE_EDIT_PARAMS();
};

} // namespace QX20
