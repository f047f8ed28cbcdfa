/*
 * Reads or writes a guide reading position: version, chapter, page.
 */
#include "core/guide_position.h"

#include "core/record.h"
#include "core/record_fields.h"

namespace QX20 {

bool CGSGPosition::Serialize(CGRecord& r) { return AnyVersionWord(r, 1) && r.Int32(m_nChapter) && r.Int32(m_nPage); }

} // namespace QX20
