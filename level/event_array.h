#pragma once
// A list of events sent together (on click, on activation, a system command's
// events), with its own record and editor property.

#include "core/edit_params.h"
#include "level/event.h"

namespace QX20 {

class CGLevelFrame;
class CGLogicVM;

class CGEventArray : public CEditParams {
public:
    CGEventArray() = default;
    ~CGEventArray() override;

    int GetClassID() const override { return 1075; }
    // A new array (count 1) with clones of this one's events.
    CGEventArray* Clone() const override { return Clone(this); }
    // A new array (count 1) with clones of the source's events; empty for null.
    static CGEventArray* Clone(const CGEventArray* source);
    // Releases this list's events, then appends clones of the source's; false
    // (list left empty) for a null source.
    bool CopyFrom(const CGEventArray* source);
    // Appends clones of the source's events; false for a null source.
    bool AppendCopies(const CGEventArray* source);

    // int32 version 1, int32 count, the event records. Reading appends, and
    // fails on an event of an unknown kind or one that cannot be read.
    bool Serialize(CGRecord& r);

    // Sends every event in order through the rule engine with the frame as
    // the sender's, each kept alive while it is sent; whether any send
    // answered true. Nothing without an engine.
    bool SendAll(CGLogicVM* vm, CGLevelFrame* frame);

    int GetCount() const { return m_arrEvents.GetCount(); }
    CGLevelEvent* GetEvent(int index) const { return m_arrEvents.GetAt(index); }
    bool AddEvent(CGLevelEvent* event) { return m_arrEvents.Add(event); }

    CGEventList m_arrEvents;

    QX_DECLARE_EDIT_PARAMS();
};

} // namespace QX20
