// Hint objects: containers with the events that run when a hint is shown.

#include "objects/hint_object.h"

#include "core/edit_params.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "objects/event_array_params.h"
#include "objects/sys_handler_object.h"

namespace QX20 {

namespace {

// Matches only this exact name. A level event whose object id is a variable with this name goes to
// the hinted object instead of the rule engine.
bool IsHintObjectName(const CGString& name) { return name.Equals(u"var_hint_obj"); }

void CloneEvents(CGRefArray<CGEvent>& to, const CGRefArray<CGEvent>& from)
{
    for (uint32_t i = 0; i < from.GetCount(); ++i) {
        const CGEvent* event = from.ObjectAt(i);
        // Adopt takes the reference that Clone returns. Events that fail to clone are skipped, so
        // the copy can hold fewer events than the source.
        CRefPtr<CGEvent> copy = CRefPtr<CGEvent>::Adopt(event ? event->Clone() : nullptr);
        if (copy)
            to.AddObject(copy.Get());
    }
}

} // namespace

constinit const CEditParamDesc CGHintLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Hint Level Object"),
    EditParamHelp(u"str_object_help", u"Object Help",
                  u"Для обращения к подсвечиваемому объекту используйте переменную: var_hint_obj"),
    EditParam<&CGHintLevelObject::m_blAutoHintObject>(u"m_blAutoHintObject", u"Is AutoHint Object"),
    EditParam<&CGHintLevelObject::m_nMinLettersCount>(u"m_nMinLettersCount", u"Min Letters Count"),
    EditParam<&CGHintLevelObject::m_nMaxLettersCount>(u"m_nMaxLettersCount", u"Max Letters Count"),
    EditParamArray(u"m_arrOnActivateEventsCommon", u"On Activate Common Events",
                   &kEventArrayFullAccess<&CGHintLevelObject::m_arrOnActivateEventsCommon>),
    EditParamArray(u"m_arrOnActivateEvents", u"On Activate Events",
                   &kEventArrayFullAccess<&CGHintLevelObject::m_arrOnActivateEvents>),
    QX_EDIT_GROUP_END(u"Hint Level Object"),
};
// The hint's editor parameters follow those of its container parent.
QX_DEFINE_EDIT_PARAMS(CGHintLevelObject, &CGContainerLevelObject::s_EditParams);

CGHintLevelObject::CGHintLevelObject()
{
    m_nCLSID = LOTID_Hint;
    m_strID.Assign(u"hint_");
    m_nInventoryCategory = InvCat_NoArrangeableItems;
}

CGHintLevelObject::~CGHintLevelObject() = default;

bool CGHintLevelObject::Matches(uint32_t letters, bool automatic) const
{
    // Both bounds are compared as unsigned numbers. For example, min 3 and max 10 accept a request
    // of 3 to 10 letters, but only when the automatic flag is equal as well.
    return static_cast<uint32_t>(m_nMinLettersCount) <= letters &&
           letters <= static_cast<uint32_t>(m_nMaxLettersCount) && m_blAutoHintObject == automatic;
}

CGLevelObject* CGHintLevelObject::Clone() const
{
    auto* copy = new CGHintLevelObject;
    copy->CopyContainerFrom(this);
    // The clone's id is the source id with "_clone" appended; CopyContainerFrom has already copied
    // the container part.
    copy->m_strID.Append(u"_clone");
    copy->m_blAutoHintObject = m_blAutoHintObject;
    copy->m_nMinLettersCount = m_nMinLettersCount;
    copy->m_nMaxLettersCount = m_nMaxLettersCount;
    CloneEvents(copy->m_arrOnActivateEvents, m_arrOnActivateEvents);
    CloneEvents(copy->m_arrOnActivateEventsCommon, m_arrOnActivateEventsCommon);
    return copy;
}

void CGHintLevelObject::Clear()
{
    CGContainerLevelObject::Clear();
    m_arrOnActivateEvents.ReleaseObjects();
    m_arrOnActivateEventsCommon.ReleaseObjects();
}

bool CGHintLevelObject::FireList(const CGRefArray<CGEvent>& list, CGLevelObject* hinted)
{
    auto* frame = dynamic_cast<CGLevelFrame*>(GetLevelFrame());
    // The rule engine comes with a reference, which Adopt takes over. Without a frame or an
    // engine, no event in the list is sent.
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(GetLogicVM());
    if (!frame || !vm)
        return false;
    // The frame is held by a reference of its own for the whole loop, so it stays alive while
    // events run against it.
    CRefPtr<CGLevelFrame> keepFrame = CRefPtr<CGLevelFrame>::Share(frame);
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        // Each event is shared for its turn, so it stays valid even if handling it changes the
        // list.
        CRefPtr<CGEvent> event = CRefPtr<CGEvent>::Share(list.ObjectAt(i));
        if (!event)
            continue;
        auto* level = dynamic_cast<CGLevelEvent*>(event.Get());
        // Only a level event with a variable object id named "var_hint_obj" is handed straight to
        // the hinted object. Every other event, and all events when no object is hinted, goes
        // through the rule engine with this frame.
        if (hinted && level && level->m_blLOIDVariable && IsHintObjectName(level->m_strLOID))
            hinted->OnEvent(event.Get());
        else
            vm->SendEvent(event.Get(), frame);
    }
    return true;
}

bool CGHintLevelObject::FireActivateEvents(CGLevelObject* hinted) { return FireList(m_arrOnActivateEvents, hinted); }

bool CGHintLevelObject::FireCommonActivateEvents() { return FireList(m_arrOnActivateEventsCommon, nullptr); }

bool CGHintLevelObject::Serialize(CGRecord& r)
{
    if (!CGContainerLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    // Records are read as the version they hold. The letter bounds come first. Version 3 adds the
    // automatic flag after them, the activate events follow, and version 2 adds the common events
    // at the end.
    if (!r.Version(version, kRecordVersion))
        return false;
    r.Int32(m_nMinLettersCount);
    r.Int32(m_nMaxLettersCount);
    if (version >= 3)
        r.Bool8(m_blAutoHintObject);
    // A failed read of the bounds or the flag is caught here, before the event lists are parsed.
    if (!r.Ok() || !SerializeMarkedEvents(r, m_arrOnActivateEvents))
        return r.Fail();
    if (version >= 2 && !SerializeMarkedEvents(r, m_arrOnActivateEventsCommon))
        return r.Fail();
    return r.Ok();
}

} // namespace QX20
