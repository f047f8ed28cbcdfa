// The base part of every level object's record. Each field has a version gate;
// older records leave the fields they lack at the constructor's values.

#include <cstdint>

#include "core/record.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "core/record_fields.h"

namespace QX20 {

bool CGLevelObject::Serialize(CGRecord& r)
{
    // A newer record has fields this reader does not know, before the class's own part.
    int32_t version = 1;
    if (!r.Version(version, kRecordVersion, INT32_MIN))
        return false;
    if (version >= 1)
        r.UInt32(m_nFlags);
    if (version >= 2)
        r.UInt32(m_nAvailableFlags);
    if (version >= 3)
        r.String(m_strMouseCur);
    if (version >= 4) {
        r.Float(m_fFadeAlphaSpeedIn);
        r.Float(m_fFadeScaleSpeedIn);
    }
    if (version >= 5)
        r.Int32(m_nViewMode);
    if (version >= 6)
        r.Float(m_fVibroTime);
    if (version >= 7) {
        r.Float(m_fMinAlphaValue);
        r.Float(m_fMaxAlphaValue);
    }
    if (version >= 8)
        r.Int32(m_nInventoryCategory);
    if (version >= 9) {
        Vector3As12ByteBlock(r, m_vHintPos);
        r.Bool32(m_blHintPosEnable);
    }
    if (version >= 16) {
        r.Float(m_fFadeAlphaSpeedOut);
        r.Float(m_fFadeScaleSpeedOut);
    }
    if (version >= 17)
        r.String(m_strDisableModalDialog);
    if (version >= 18)
        r.String(m_strMouseCurDisable);
    if (version >= 19)
        r.String(m_strEnableModalDialog);
    if (version >= 20) {
        r.String(m_strEnableModalDlgOnCloseVarName);
        r.String(m_strDisableModalDlgOnCloseVarName);
    }
    if (version >= 21) {
        r.String(m_strEnableSound);
        r.String(m_strDisableSound);
    }
    if (version >= 22)
        r.Int32(m_nUserExecFlags);
    if (version >= 23)
        Vector3As12ByteBlock(r, m_vInitialPos);
    if (version >= 24)
        r.String(m_strInitialPosFramePath);
    if (version >= 25) {
        PresenceThenRecord(r, m_pArrOnSetToCursorEvents);
        PresenceThenRecord(r, m_pArrOnDropFromCursorEvents);
    }
    if (version >= 32)
        Vector3As12ByteBlock(r, m_vDragPosDelta);
    if (version >= 33)
        PresenceThenRecord(r, m_pArrOnClickEvents);
    if (!r.Ok() || r.IsWriting())
        return r.Ok();

    // Before the fade-out speeds had fields of their own they were the fade-in ones.
    if (version >= 4 && version < 16) {
        m_fFadeAlphaSpeedOut = m_fFadeAlphaSpeedIn;
        m_fFadeScaleSpeedOut = m_fFadeScaleSpeedIn;
    }
    // A read object is shown at once, at its full alpha: no fade starts.
    if (version >= 7)
        m_fCurAlpha = m_fMaxAlphaValue;
    m_nAvailableFlags = static_cast<uint32_t>(ReadLegacyFlagMask(static_cast<int32_t>(m_nAvailableFlags)));
    m_nFlags = static_cast<uint32_t>(ReadLegacyFlagMask(static_cast<int32_t>(m_nFlags)));
    return true;
}

} // namespace QX20
