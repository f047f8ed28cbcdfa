#pragma once
// Field shapes that records of every layer share, each moved through one
// CGRecord in either direction. Each name says the bytes it moves and in how
// many calls: scrambled files restart their key at every call, so a shape's
// calls are part of its bytes (a 12-byte block is not three floats).

#include <cstdint>
#include <new>

#include "core/math.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {

// An int32 version word that no reader interprets: `written` goes out,
// whatever is stored comes back (so a later version still reads).
bool AnyVersionWord(CGRecord& r, int32_t written);

// The int32 kind word that opens a family's record: written here, while the
// family's reader takes it before the object exists (ReadKindAndRecord).
bool KindWordOnWrite(CGRecord& r, int32_t kind);

// A vector's x, y and z as one 12-byte block in one call.
bool Vector3As12ByteBlock(CGRecord& r, CGVector3& v);
// A rectangle's left, top, right, bottom and depth, one float call each.
bool RectAsFiveFloats(CGRecord& r, CGRect& rc);

// An int32 count, then one string record per entry; an empty slot goes as an
// empty string. Reading appends.
bool CountedStrings(CGRecord& r, CGStringArray& list);
// An int32 count, then per entry an int32 presence word and, when it is not
// 0, a string record; written 1 for a slot with a string, 0 for an empty slot.
// Reading appends the entries that have a string.
bool CountedPresentStrings(CGRecord& r, CGStringArray& list);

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

// An int32 presence word (1 when written, any other value than 0 when read),
// then the held object's own record: read into the object held (made when
// missing) or written from it; a word of 0 leaves the slot as it is.
template <class T>
bool PresenceThenRecord(CGRecord& r, T*& held)
{
    int32_t present = held ? 1 : 0;
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    if (r.IsReading() && !held && !MakeInto(held))
        return r.Fail();
    return held->Serialize(r);
}

// An int32 count (each item at least minItemBytes), then the items, each its
// kind and record. Writing lets each item write its own record, kind first;
// reading takes each item from read (the family's ReadKindAndRecord reader)
// and appends it to the list, which takes over its one reference. An item the
// reader cannot make (an unknown kind, a damaged record) fails the whole list:
// records carry no length, so the bytes after it cannot be found.
template <class T, class List>
bool CountedKindRecords(CGRecord& r, List& list, uint32_t minItemBytes, T* (*read)(CGRecord&))
{
    int32_t n = static_cast<int32_t>(list.GetCount());
    if (!r.Count(n, minItemBytes))
        return false;
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < list.GetCount(); ++i) {
            T* item = list.template PtrAt<T>(i);
            if (!item || !item->Serialize(r))
                return r.Fail();
        }
        return r.Ok();
    }
    for (int32_t i = 0; i < n; ++i) {
        T* item = read(r);
        if (!item)
            return r.Fail();
        if (!list.Add(item)) {
            item->Release();
            return r.Fail();
        }
    }
    return true;
}

} // namespace QX20
