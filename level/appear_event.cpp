/*
 * Describes the appear event's three fields to the editor and reads or writes them after the logic
 * event's part of the record.
 */
#include "level/appear_event.h"

#include "core/record.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

constexpr const char16_t* kAddrNames[] = {u"Default", u"By Object ID"};
constexpr int32_t kAddrValues[] = {SOAT_Default, SOAT_ByObjectID};
// Two addressing modes; names and values pair up by index.
constexpr CEditEnumTable kAddrEnum = {kAddrNames, kAddrValues, 2};

} // namespace

constinit const CEditParamDesc CGAppearLOEvent::s_arrEditParams[] = {
    EditParamGroup(u"AppearLO properties"),
    EditParam<&CGAppearLOEvent::m_blAppear>(u"m_blAppear", u"Appearance"),
    EditParamEnum<&CGAppearLOEvent::m_nSysAppearEffectLOAddr>(u"m_nSysAppearEffectLOAddr", u"Appear Effect Addr",
                                                              &kAddrEnum),
    EditParam<&CGAppearLOEvent::m_strAppearEffectLOID>(u"m_strAppearEffectLOID", u"Appear Effect Name")
        .Hint(u"CGString_TemplateObjectName"),
    QX_EDIT_GROUP_END(u"AppearLO properties"),
};
QX_DEFINE_EDIT_PARAMS(CGAppearLOEvent, &CGLogicEvent::s_EditParams);

bool CGAppearLOEvent::Serialize(CGRecord& r)
{
    // The logic event's part comes first, then a version word that any version passes. The three
    // fields are checked once at the end.
    if (!CGLogicEvent::Serialize(r) || !AnyVersionWord(r, 1))
        return false;
    r.Bool8(m_blAppear);
    r.Int32(m_nSysAppearEffectLOAddr);
    r.String(m_strAppearEffectLOID);
    return r.Ok();
}

} // namespace QX20
