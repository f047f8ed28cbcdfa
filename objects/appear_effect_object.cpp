/*
 * Implements the appear-effect template: editor descriptors for its two event lists, clearing,
 * cloning, saving, and Run, which pushes one list through the frame's logic VM. Run never edits
 * the stored events. Any event whose target is a variable that is empty or equal to the
 * placeholder goes out as a clone carrying the object's name. With no object, every event goes out
 * unchanged and without a frame.
 */
#include "objects/appear_effect_object.h"

#include <new>

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "level/logic_vm.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

// The placeholder name that event lists use for the appearing or disappearing object; the help
// text below shows editors this name.
constexpr const char16_t* kAppearObjectVariable = u"var_appear_obj";

} // namespace

constinit const CEditParamDesc CGAppearEffectLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Appear Effect Level Object"),
    EditParamArray(u"m_arrOnAppearEvents", u"On Appear Events",
                   &kEventListAccess<&CGAppearEffectLevelObject::m_arrOnAppearEvents>),
    EditParamArray(u"m_arrOnDisappearEvents", u"On Disappear Events",
                   &kEventListAccess<&CGAppearEffectLevelObject::m_arrOnDisappearEvents>),
    EditParamHelp(u"str_object_help", u"Object Help",
                  u"В событиях для обращения к появляющемуся/исчезающему объекту используйте имя переменной: "
                  u"var_appear_obj.\n Имя CGAppearEffectLevelObject-объекта по умолчанию в Templates-фрейме: "
                  u"appear_default"),
    QX_EDIT_GROUP_END(u"Appear Effect Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGAppearEffectLevelObject, &CGLevelObject::s_EditParams);

CGAppearEffectLevelObject::CGAppearEffectLevelObject() { m_nCLSID = LOTID_AppearEffect; }

CGAppearEffectLevelObject::~CGAppearEffectLevelObject() { CGAppearEffectLevelObject::Clear(); }

void CGAppearEffectLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_arrOnAppearEvents.Clear();
    m_arrOnDisappearEvents.Clear();
}

CGLevelObject* CGAppearEffectLevelObject::Clone() const
{
    // A failed allocation returns null instead of throwing, so callers must check the result.
    auto* clone = new (std::nothrow) CGAppearEffectLevelObject();
    if (!clone)
        return nullptr;
    clone->CopyCommonProperties(this);
    clone->m_strName = m_strName;
    // For example, "appear_default" becomes "appear_default_clone"; cloning a clone appends the
    // suffix again.
    clone->m_strName.Append(u"_clone");
    clone->m_arrOnAppearEvents.AppendClones(m_arrOnAppearEvents);
    clone->m_arrOnDisappearEvents.AppendClones(m_arrOnDisappearEvents);
    return clone;
}

bool CGAppearEffectLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    // The version gates nothing: every record has the same fields.
    if (!AnyVersionWord(r, kRecordVersion))
        return false;
    r.String(m_strName);
    SerializeEventList(r, m_arrOnAppearEvents, true);
    SerializeEventList(r, m_arrOnDisappearEvents, true);
    return r.Ok();
}

bool CGAppearEffectLevelObject::Run(CGAppearEffectLevelObject* effect, CGLevelObject* object, bool appear)
{
    if (!effect)
        return false;
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(effect->GetLogicVM());
    if (!vm)
        return false;
    // Keep the list's events alive even when an event removes the template.
    auto hold = CRefPtr<CGAppearEffectLevelObject>::Share(effect);
    const CGEventList& list = appear ? effect->m_arrOnAppearEvents : effect->m_arrOnDisappearEvents;
    // An object with no level frame, or a frame of another type, leaves frame null, and its events
    // are then sent without a frame.
    CGLevelFrame* frame = object ? dynamic_cast<CGLevelFrame*>(object->GetLevelFrame()) : nullptr;
    auto holdFrame = CRefPtr<CGLevelFrame>::Share(frame);
    for (int i = 0; i < list.GetCount(); ++i) {
        auto event = CRefPtr<CGLevelEvent>::Share(list.GetAt(i));
        if (!event)
            continue;
        // Without an object there is no name to aim at, so even placeholder events are sent as
        // stored.
        if (!object) {
            vm->SendEvent(event.Get(), nullptr);
            continue;
        }
        // An empty name stands for every name, the placeholder's too.
        if (event->m_blLOIDVariable &&
            (!event->m_strLOID.HasText() || event->m_strLOID.Compare(kAppearObjectVariable) == 0)) {
            // The template's own event stays as it is; a clone goes out aimed at the object.
            CRefPtr<CGLevelEvent> aimed = CRefPtr<CGLevelEvent>::Adopt(event->Clone());
            // A failed clone skips only this event; the rest of the list still runs.
            if (!aimed)
                continue;
            aimed->m_strLOID.Assign(object->GetName());
            vm->SendEvent(aimed.Get(), frame);
        } else {
            // Events that name a fixed object, or that do not target a variable, go out as stored,
            // in the object's frame.
            vm->SendEvent(event.Get(), frame);
        }
    }
    // True even when the list is empty or every event was skipped.
    return true;
}

} // namespace QX20
