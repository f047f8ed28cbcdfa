/*
 * Carries out the shared field shapes as short runs of CGRecord calls in stored order. Both
 * string-list shapes go through one routine that writes the list's own count and then each slot,
 * with or without a presence word, and when reading appends each entry it takes.
 */
#include "core/record_fields.h"

namespace QX20 {

namespace {

// Each entry takes at least its string count or its presence word.
constexpr uint32_t kMinEntryBytes = 4;

bool StringEntries(CGRecord& r, CGStringArray& list, bool withPresence)
{
    int32_t count = static_cast<int32_t>(list.GetCount());
    if (!r.Count(count, kMinEntryBytes))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < count; ++i) {
            CGString* s = list.GetString(static_cast<uint32_t>(i));
            int32_t present = s ? 1 : 0;
            // When writing, an empty slot or a presence word that failed skips the string record.
            if (withPresence && (!r.Int32(present) || !present))
                continue;
            CGString empty;
            r.String(s ? *s : empty);
        }
        return r.Ok();
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        int32_t present = 1;
        // A presence word of 0 leaves that entry out, so reading may append fewer entries than the
        // count.
        if (withPresence && (!r.Int32(present) || present == 0))
            continue;
        CGString text;
        if (r.String(text) && !list.Add(text.c_str()))
            return r.Fail();
    }
    return r.Ok();
}

} // namespace

bool AnyVersionWord(CGRecord& r, int32_t written)
{
    int32_t version = written;
    return r.Int32(version);
}

bool KindWordOnWrite(CGRecord& r, int32_t kind)
{
    return !r.IsWriting() || r.Int32(kind);
}

bool Vector3As12ByteBlock(CGRecord& r, CGVector3& v)
{
    static_assert(sizeof(CGVector3) == 12, "x, y, z as stored");
    return r.Bytes(&v, sizeof v);
}

bool RectAsFiveFloats(CGRecord& r, CGRect& rc)
{
    r.Float(rc.left);
    r.Float(rc.top);
    r.Float(rc.right);
    r.Float(rc.bottom);
    // Only the last answer is returned; because failure sticks, it is false when any float before
    // it failed.
    return r.Float(rc.z);
}

bool CountedStrings(CGRecord& r, CGStringArray& list) { return StringEntries(r, list, false); }

bool CountedPresentStrings(CGRecord& r, CGStringArray& list) { return StringEntries(r, list, true); }

} // namespace QX20
