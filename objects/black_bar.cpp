// The black-bar sender.

#include "objects/black_bar.h"

#include "core/chanel_data.h"
#include "core/edit_params.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"

namespace QX20 {

namespace {

// Editor getter: hands out the held channel event as an object value. The descriptor gives no
// setter.
bool GetSendData(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetObject(static_cast<const CGSendMsgToBlackBarLevelObject*>(self)->m_pChanelData);
    return true;
}

} // namespace

// One group holding only the channel event, chained to the base object's parameters.
constinit const CEditParamDesc CGSendMsgToBlackBarLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"SendChanel"),
    EditParamCustom(u"m_pChanelData", nEPT_Object, u"Send Data", &GetSendData, nullptr),
    QX_EDIT_GROUP_END(u"SendChanel"),
};
QX_DEFINE_EDIT_PARAMS(CGSendMsgToBlackBarLevelObject, &CGLevelObject::s_EditParams);

// Starts with a channel event that already holds a command-string payload, so a fresh object
// always has an event to hand out.
CGSendMsgToBlackBarLevelObject::CGSendMsgToBlackBarLevelObject()
{
    m_nCLSID = LOTID_SendMsgToBlackBar;
    m_nFlags = kFlagEnable;
    m_nAvailableFlags = kFlagEnable;
    m_nInventoryCategory = InvCat_NoArrangeableItems;
    m_pChanelData = new CGChanelDataEvent;
    m_pChanelData->m_pChanelData = new CGCmdStringChanelData;
}

CGSendMsgToBlackBarLevelObject::~CGSendMsgToBlackBarLevelObject()
{
    CGSendMsgToBlackBarLevelObject::Clear();
    // Drops this object's reference to the event and leaves the field null.
    AssignRef<CGChanelDataEvent>(m_pChanelData, nullptr);
}

void CGSendMsgToBlackBarLevelObject::Clear() { CGLevelObject::Clear(); }

CGChanelDataEvent* CGSendMsgToBlackBarLevelObject::GetChanelData() const
{
    // The caller gets its own reference and must release it.
    if (m_pChanelData)
        m_pChanelData->AddRef();
    return m_pChanelData;
}

// Layout after the base record: version, name and a presence word, then, when present, the event's
// kind word and body.
bool CGSendMsgToBlackBarLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    r.String(m_strName);
    // On reading, a presence word of 0 leaves in place the event made by the constructor.
    int32_t present = m_pChanelData ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (!present)
        return true;
    if (r.IsWriting())
        return WriteEvent(r, m_pChanelData);
    // A record may carry an event where none is held, so an empty one is made to read into.
    if (!m_pChanelData)
        m_pChanelData = new CGChanelDataEvent;
    // The kind word must name a channel-data event: any other kind's record
    // would be read as this one's.
    int32_t kind = 0;
    if (!r.Int32(kind))
        return false;
    if (kind != EGLEID_ChanelDataEvent)
        return r.Fail();
    // A failed event read marks the whole record as failed.
    return m_pChanelData->Serialize(r) || r.Fail();
}

} // namespace QX20
