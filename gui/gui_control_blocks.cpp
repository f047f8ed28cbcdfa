// The saved states of the push button, the tab control and the lever.

#include "gui/gui_control_blocks.h"

#include "core/chanel_data.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_parts.h"

namespace QX20 {

CGUIButtonDataBlock::~CGUIButtonDataBlock() { ReleaseAndNull(m_pChanelCmd); }

void CGUIButtonDataBlock::SetChanel(CGChanelData* chanel) { AssignRef(m_pChanelCmd, chanel); }

// Writes and reads in one order: the base block's fields, this block's version word, then the
// command chanel; a failure at any step ends the whole record, so a reader never takes a later
// field from a misaligned place.
bool CGUIButtonDataBlock::Serialize(CGRecord& r)
{
    if (!CGUIControlDataBlock::Serialize(r) || !AnyVersionWord(r, kVersion))
        return false;
    return SerializeChanelSlot(r, m_pChanelCmd);
}

// Builds on the container's block, so the children's saved part comes before the version word and
// the active sheet name.
bool CGUITabControlDataBlock::Serialize(CGRecord& r)
{
    if (!CGUIContainerDataBlock::Serialize(r) || !AnyVersionWord(r, kVersion))
        return false;
    return r.String(m_strActiveSheetName);
}

// The lever's current state follows its version word, after the base block's fields.
bool CGUILeverDataBlock::Serialize(CGRecord& r)
{
    if (!CGUIControlDataBlock::Serialize(r) || !AnyVersionWord(r, kVersion))
        return false;
    return r.Int32(m_nCurrentState);
}

} // namespace QX20
