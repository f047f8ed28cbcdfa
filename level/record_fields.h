#pragma once
// Field shapes that several records of this layer share, each moved through
// one CGRecord in either direction.

#include <new>

#include "core/math.h"
#include "core/record.h"
#include "core/ref_counter.h"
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

// A counted object made with its constructor; the slot takes the reference.
template <class T>
bool MakeInto(T*& slot)
{
    T* made = new (std::nothrow) T();
    AssignRef(slot, made);
    if (made)
        made->Release();
    return made != nullptr;
}

// An optional nested record after an int32 presence word (1 when written, any
// non-zero value when read): read into the object held (made when missing) or
// written from it; a zero word leaves the slot as it is.
template <class T>
bool SerializePresent(CGRecord& r, T*& held)
{
    int32_t present = held ? 1 : 0;
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    if (r.IsReading() && !held && !MakeInto(held))
        return r.Fail();
    return held->Serialize(r);
}

} // namespace QX20
