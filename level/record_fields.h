#pragma once
// Field shapes that several records of this layer share, each moved through
// one CGRecord in either direction.

#include "core/math.h"
#include "core/record.h"
#include "core/string.h"

namespace QX20 {

// A three-float vector in one call, as the writers always stored it.
bool SerializeVector3(CGRecord& r, CGVector3& v);

// A string list: int32 count, then per entry (after an int32 presence word
// when withPresence) a string. Reading appends; an entry whose presence word
// is 0 has no string and is not added. Writers store presence 1.
bool SerializeStrings(CGRecord& r, CGStringArray& list, bool withPresence);

// The version word of a record whose readers accept any value (it gates nothing).
bool SerializeAnyVersion(CGRecord& r, int32_t current);

} // namespace QX20
