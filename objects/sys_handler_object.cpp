// The settings objects of the system handlers.

#include "objects/sys_handler_object.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/event_array_params.h"

namespace QX20 {

namespace {

// Appends to `to` a clone of each event in `from`, skipping null entries and clones that come back
// null, so the copy can be shorter than the source. Entries already in `to` stay. Adopt takes over
// the reference Clone returns, and the smart pointer gives it up at the end of each pass.
void CloneEvents(CGRefArray<CGEvent>& to, const CGRefArray<CGEvent>& from)
{
    for (uint32_t i = 0; i < from.GetCount(); ++i) {
        const CGEvent* event = from.ObjectAt(i);
        CRefPtr<CGEvent> copy = CRefPtr<CGEvent>::Adopt(event ? event->Clone() : nullptr);
        if (copy)
            to.AddObject(copy.Get());
    }
}

// The flight settings are members of the handler-side base; the template's
// table reaches them through the template.
template <auto M>
auto& Flight(CEditParams* self)
{
    // self must point into a CGReplaceLevelObject. Casting to it first lets the compiler adjust
    // the pointer to the CGFlightTemplate base, which sits beside CEditParams in the multiple
    // inheritance.
    return static_cast<CGFlightTemplate&>(*static_cast<CGReplaceLevelObject*>(self)).*M;
}
// The same cast for the getters, which only see a const object.
template <auto M>
const auto& Flight(const CEditParams* self)
{
    return static_cast<const CGFlightTemplate&>(*static_cast<const CGReplaceLevelObject*>(self)).*M;
}

template <auto M>
bool GetFlight(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // Store converts the member into the edit value according to the member's type; reading never
    // fails.
    editparam_detail::Store(out, Flight<M>(self));
    return true;
}
template <auto M>
bool SetFlight(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // The result is whatever Load reports, so a value it cannot convert fails the edit.
    return editparam_detail::Load(in, Flight<M>(self));
}
template <auto M>
bool GetFlightFlags(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // Flag words travel as int32 and come back from m_nValue cast to uint32, so bit 31 survives
    // the round trip.
    out.SetInt(static_cast<int32_t>(Flight<M>(self)));
    return true;
}
template <auto M>
bool SetFlightFlags(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Flight<M>(self) = static_cast<uint32_t>(in.m_nValue);
    return true;
}

template <auto M>
constexpr CEditParamDesc FlightParam(const char16_t* name, const char16_t* caption)
{
    using T = editparam_detail::Value<M>;
    // The edit type is chosen from the member's type, so one template serves the bools and the
    // floats alike.
    return EditParamCustom(name, editparam_detail::TypeOf<T>(), caption, &GetFlight<M>, &SetFlight<M>);
}
template <auto M>
constexpr CEditParamDesc FlightFlags(const char16_t* name, const char16_t* caption)
{
    // The level object flag table lets the editor show and set the bits one by one.
    return EditParamCustom(name, nEPT_Flags, caption, &GetFlightFlags<M>, &SetFlightFlags<M>)
        .EnumTable(&g_LevelObjectFlagTable);
}
template <auto M>
inline constexpr const CEditArrayAccess* kFlightEvents = &kEventArrayAccess<M, CGReplaceLevelObject>;

} // namespace

constinit const CEditParamDesc CGSysHandlerLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"SysHandler Level Object"),
    EditParam<&CGSysHandlerLevelObject::m_blEnable>(u"m_blEnable", u"Enable"),
    QX_EDIT_GROUP_END(u"SysHandler Level Object"),
};
// Chains to the level object's table, so its properties are listed after Enable.
QX_DEFINE_EDIT_PARAMS(CGSysHandlerLevelObject, &CGLevelObject::s_EditParams);

// The flight settings are members of CGFlightTemplate rather than of this class, so each goes
// through the custom accessors above instead of a plain member entry.
constinit const CEditParamDesc CGReplaceLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Replace Level Object"),
    EditParamArray(u"m_arrOnStartEvents", u"Array of start events", kFlightEvents<&CGFlightTemplate::m_arrOnStartEvents>),
    EditParamArray(u"m_arrOnFlyEvents", u"Array of flight events", kFlightEvents<&CGFlightTemplate::m_arrOnFlyEvents>),
    EditParamArray(u"m_arrOnDropEvents", u"Array of drop events", kFlightEvents<&CGFlightTemplate::m_arrOnDropEvents>),
    FlightParam<&CGFlightTemplate::m_blFlySin>(u"m_blFlySin", u"Sin change speed"),
    FlightParam<&CGFlightTemplate::m_fFlyingSpeed>(u"m_fFlyingSpeed", u"Flying Speed"),
    FlightParam<&CGFlightTemplate::m_fAngleSpeed>(u"m_fAngleSpeed", u"Angle Speed"),
    FlightParam<&CGFlightTemplate::m_blScale>(u"m_blScale", u"Enable Scale State"),
    FlightParam<&CGFlightTemplate::m_blFly>(u"m_blFly", u"Enable Fly State"),
    FlightFlags<&CGFlightTemplate::m_nFlyLOFlagsOn>(u"m_nFlyLOFlagsOn", u"On Drop FlyLO flags ON"),
    FlightFlags<&CGFlightTemplate::m_nFlyLOFlagsOff>(u"m_nFlyLOFlagsOff", u"On Drop FlyLO flags OFF"),
    FlightFlags<&CGFlightTemplate::m_nFlyLOAvailableFlagsOn>(u"m_nFlyLOAvailableFlagsOn",
                                                              u"On Drop FlyLO available flags ON"),
    FlightFlags<&CGFlightTemplate::m_nFlyLOAvailableFlagsOff>(u"m_nFlyLOAvailableFlagsOff",
                                                               u"On Drop FlyLO available flags OFF"),
    EditParamHelp(u"str_help", u"Help", u"Имя по умолчанию replace_default"),
    QX_EDIT_GROUP_END(u"Replace Level Object"),
};
// Chains to the plain handler's table, so Enable and the level object properties follow these.
QX_DEFINE_EDIT_PARAMS(CGReplaceLevelObject, &CGSysHandlerLevelObject::s_EditParams);

// Reading appends to the list without clearing it, so it should start empty. Null entries do not
// survive a round trip: [A, null, B] is written as count 3 with markers 1, 0, 1, and it reads back
// as [A, B].
bool SerializeMarkedEvents(CGRecord& r, CGRefArray<CGEvent>& list)
{
    int32_t count = static_cast<int32_t>(list.GetCount());
    if (!r.Count(count, 4))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < count; ++i) {
            CGEvent* event = list.ObjectAt(static_cast<uint32_t>(i));
            int32_t marker = event ? 1 : 0;
            if (!r.Int32(marker))
                return false;
            if (event && !WriteEvent(r, event))
                return r.Fail();
        }
        return true;
    }
    // On reading, count now holds the value taken from the record.
    for (int32_t i = 0; i < count; ++i) {
        int32_t marker = 0;
        if (!r.Int32(marker))
            return false;
        if (!marker)
            continue;
        // An event that cannot be made fails the list: its record has no
        // length, so what follows could not be found.
        CRefPtr<CGEvent> event = CRefPtr<CGEvent>::Adopt(ReadEvent(r));
        if (!event)
            return r.Fail();
        list.AddObject(event.Get());
    }
    return true;
}

// ---------------------------------------------------------------- plain settings

CGSysHandlerLevelObject::CGSysHandlerLevelObject() { m_nCLSID = kTypeID; }

CGSysHandlerLevelObject::~CGSysHandlerLevelObject() = default;

void CGSysHandlerLevelObject::CopyCommonProperties(const CGLevelObject* source)
{
    CGLevelObject::CopyCommonProperties(source);
    // The enable switch is copied only when the source is itself a system handler object.
    if (const auto* other = dynamic_cast<const CGSysHandlerLevelObject*>(source))
        m_blEnable = other->m_blEnable;
}

bool CGSysHandlerLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    // A version the record cannot accept stops the read or write before any field.
    if (!r.Version(version, kRecordVersion))
        return false;
    r.String(m_strName);
    // The fields are not checked one by one; the result is r.Ok() after all of them.
    r.Bool32(m_blEnable);
    return r.Ok();
}

// ---------------------------------------------------------------- replace template

CGReplaceLevelObject::CGReplaceLevelObject()
{
    m_nCLSID = LOTID_Replace;
    // The default name is "replace_" with nothing after it.
    m_strName.Assign(u"replace_");
    m_arrOnStartEvents.SetGrowStep(8);
    m_arrOnFlyEvents.SetGrowStep(8);
    m_arrOnDropEvents.SetGrowStep(8);
}

CGReplaceLevelObject::~CGReplaceLevelObject() = default;

CGLevelObject* CGReplaceLevelObject::Clone() const
{
    // The clone starts from the constructor's defaults, and CopyCommonProperties here does not
    // touch m_strName, so the clone keeps "replace_".
    auto* copy = new CGReplaceLevelObject;
    copy->CopyCommonProperties(this);
    return copy;
}

void CGReplaceLevelObject::CopyCommonProperties(const CGLevelObject* source)
{
    CGSysHandlerLevelObject::CopyCommonProperties(source);
    const auto* other = dynamic_cast<const CGReplaceLevelObject*>(source);
    // A self-copy is refused: CloneEvents would append to the very list it walks, and since it
    // reads GetCount on every pass, the loop would never end.
    if (!other || other == this)
        return;
    // The cloned events are appended to the lists the target already has; they do not replace
    // them.
    CloneEvents(m_arrOnStartEvents, other->m_arrOnStartEvents);
    CloneEvents(m_arrOnFlyEvents, other->m_arrOnFlyEvents);
    CloneEvents(m_arrOnDropEvents, other->m_arrOnDropEvents);
    m_blFlySin = other->m_blFlySin;
    m_fFlyingSpeed = other->m_fFlyingSpeed;
    m_fAngleSpeed = other->m_fAngleSpeed;
    m_nFlyLOFlagsOn = other->m_nFlyLOFlagsOn;
    m_nFlyLOFlagsOff = other->m_nFlyLOFlagsOff;
    m_nFlyLOAvailableFlagsOn = other->m_nFlyLOAvailableFlagsOn;
    m_nFlyLOAvailableFlagsOff = other->m_nFlyLOAvailableFlagsOff;
    m_blScale = other->m_blScale;
    m_blFly = other->m_blFly;
}

bool CGReplaceLevelObject::Serialize(CGRecord& r)
{
    if (!CGSysHandlerLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    // The first list that fails stops the rest and marks the record failed.
    if (!SerializeMarkedEvents(r, m_arrOnStartEvents) || !SerializeMarkedEvents(r, m_arrOnFlyEvents) ||
        !SerializeMarkedEvents(r, m_arrOnDropEvents))
        return r.Fail();
    r.Bool8(m_blFlySin);
    r.Float(m_fFlyingSpeed);
    r.Float(m_fAngleSpeed);
    r.UInt32(m_nFlyLOFlagsOn);
    r.UInt32(m_nFlyLOFlagsOff);
    r.UInt32(m_nFlyLOAvailableFlagsOn);
    r.UInt32(m_nFlyLOAvailableFlagsOff);
    // Older records leave the newer fields at their current values. A version 1 record stops after
    // m_nFlyLOAvailableFlagsOff, and a version 2 record adds m_blScale but not m_blFly.
    if (version > 1)
        r.Bool8(m_blScale);
    if (version > 2)
        r.Bool8(m_blFly);
    return r.Ok();
}

} // namespace QX20
