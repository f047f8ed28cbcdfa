/*
 * Sets a target line's HUD state and moves the line through a record in either direction.
 */
#include "level/target_string.h"

#include "core/record.h"

namespace QX20 {

void CGTargetString::SetType(int32_t type)
{
    m_nType = type;
    if (type == kTypeShown)
        m_fValue = 1.0f;
    else if (type == kTypeLeaving)
        m_fValue = 0.0f;
}

bool CGTargetString::Serialize(CGRecord& r)
{
    // Any stored version reads; the counter came with version 2.
    int32_t version = kRecordVersion;
    if (!r.Int32(version) || !r.Int32(m_nType) || !r.Float(m_fValue) || !r.String(m_strTextID))
        return false;
    // Example: a version-1 record ends after the text id, so reading one sets the counter to 0 and
    // no earlier value survives.
    if (version >= 2)
        return r.Int32(m_nTargetCounter);
    if (r.IsReading())
        m_nTargetCounter = 0;
    return true;
}

} // namespace QX20
