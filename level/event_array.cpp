/*
 * Clones, copies, stores and sends a counted list of level events. Clone and CopyFrom both end in
 * AppendCopies, which appends a clone of each source event. Serialize moves the list through the
 * shared event-list record without presence words. SendAll hands the events one at a time to the
 * rule engine.
 */
#include "level/event_array.h"

#include <new>

#include "core/record.h"
#include "level/list_params.h"
#include "level/logic_vm.h"
#include "core/record_fields.h"

namespace QX20 {

constinit const CEditParamDesc CGEventArray::s_arrEditParams[] = {
    EditParamArray(u"m_arrEvents", u"LVM Events", &kEventListAccess<&CGEventArray::m_arrEvents>),
};
QX_DEFINE_EDIT_PARAMS(CGEventArray, nullptr);

CGEventArray::~CGEventArray() = default;

CGEventArray* CGEventArray::Clone(const CGEventArray* source)
{
    auto* copy = new (std::nothrow) CGEventArray();
    if (copy && source)
        copy->CopyFrom(source);
    return copy;
}

bool CGEventArray::CopyFrom(const CGEventArray* source)
{
    // Copying onto itself returns before Clear, because Clear would release the very events it is
    // about to copy.
    if (source == this)
        return true;
    m_arrEvents.Clear();
    return AppendCopies(source);
}

bool CGEventArray::AppendCopies(const CGEventArray* source)
{
    if (!source)
        return false;
    // Appending a list to itself adds nothing and still reports true.
    if (source != this)
        m_arrEvents.AppendClones(source->m_arrEvents);
    return true;
}

bool CGEventArray::Serialize(CGRecord& r)
{
    // Any version word is accepted: it gates nothing.
    return AnyVersionWord(r, 1) && SerializeEventList(r, m_arrEvents, false);
}

bool CGEventArray::SendAll(CGLogicVM* vm, CGLevelFrame* frame)
{
    if (!vm)
        return false;
    // Keeps itself alive too: a receiver may release the list's owner.
    CRefPtr<CGEventArray> self = CRefPtr<CGEventArray>::Share(this);
    bool any = false;
    // GetCount is read again on every pass, so a receiver that changes the list during a send
    // changes where the loop stops.
    for (int i = 0; i < GetCount(); ++i) {
        CRefPtr<CGLevelEvent> event = CRefPtr<CGLevelEvent>::Share(GetEvent(i));
        if (event && vm->SendEvent(event.Get(), frame))
            any = true;
    }
    return any;
}

} // namespace QX20
