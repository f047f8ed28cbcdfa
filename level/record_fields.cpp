/*
 * Moves field shapes several records share through one CGRecord, the same code serving reading and
 * writing. It covers a vector as twelve raw bytes, a counted string list with optional presence
 * words, and a version word that is moved but never checked.
 */
#include "level/record_fields.h"

namespace QX20 {

bool SerializeVector3(CGRecord& r, CGVector3& v)
{
    static_assert(sizeof(CGVector3) == 12, "x, y, z as stored");
    return r.Bytes(&v, sizeof v);
}

bool SerializeStrings(CGRecord& r, CGStringArray& list, bool withPresence)
{
    int32_t count = static_cast<int32_t>(list.GetCount());
    if (!r.Count(count, 4))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < count; ++i) {
            int32_t present = 1;
            if (withPresence)
                r.Int32(present);
            CGString* s = list.GetString(static_cast<uint32_t>(i));
            // A null entry is written as an empty string, so the number of strings still matches
            // the stored count.
            CGString empty;
            r.String(s ? *s : empty);
        }
        return r.Ok();
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        int32_t present = 1;
        if (withPresence && (!r.Int32(present) || present == 0))
            continue;
        CGString text;
        // A failed read adds nothing, and the loop's Ok check then ends the read.
        if (r.String(text) && !list.Add(text.c_str()))
            return r.Fail();
    }
    return r.Ok();
}

bool SerializeAnyVersion(CGRecord& r, int32_t current)
{
    // On reading, the stored value overwrites this and is then thrown away.
    int32_t version = current;
    return r.Int32(version);
}

} // namespace QX20
