/*
 * Shared record helpers for mini-game objects: fixed byte blocks, counted int arrays, a grid-size
 * limit, and presence-word routines for optional or listed sub-objects. Each optional object is
 * preceded by an int32 word that is nonzero when the object follows. Writing sets that word from
 * whether the slot holds anything; reading uses it to decide whether to read the object. Made
 * objects, particle systems and geometry go into their slot only after reading whole, so a failed
 * read keeps the old slot value. Geometry is made drawable on the record's renderer as it loads. A
 * list entry that reads but cannot be drawn is dropped without failing the record.
 */
#include "objects/mini_game_records.h"

#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/particle_system_list.h"
#include "effects/sprite_anim.h"
#include "level/event_array.h"
#include "objects/env_geometry.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/geometry_button.h"

namespace QX20 {

bool RectAs20ByteBlock(CGRecord& r, CGRect& rect)
{
    // The five floats are written and read as one raw 20-byte block in the order left, top, right,
    // bottom, z. A failed read leaves the rect unchanged.
    float v[5] = {rect.left, rect.top, rect.right, rect.bottom, rect.z};
    if (!r.Bytes(v, sizeof v))
        return false;
    rect.Set(v[0], v[1], v[2], v[3], v[4]);
    return true;
}

bool CountedInt32Block(CGRecord& r, std::vector<int32_t>& values)
{
    int32_t n = static_cast<int32_t>(values.size());
    if (!r.Count(n, sizeof(int32_t)))
        return false;
    // Reading resizes to the count with every value zeroed before the bytes are copied in.
    if (r.IsReading())
        values.assign(static_cast<size_t>(n), 0);
    // An empty array returns before Bytes, so no block follows a zero count.
    if (n == 0)
        return true;
    return r.Bytes(values.data(), static_cast<uint32_t>(n) * sizeof(int32_t));
}

bool IsGridSizeAllowed(int32_t columns, int32_t rows)
{
    // Negative sides fail, as does either side over kMaxGridSide.
    if (columns < 0 || rows < 0 || columns > kMaxGridSide || rows > kMaxGridSide)
        return false;
    // The cell count is multiplied in 64 bits, so two allowed sides cannot overflow before the
    // compare with kMaxGridCells.
    return static_cast<int64_t>(columns) * rows <= kMaxGridCells;
}

namespace {

// The presence word: true when an object follows (written when one is held).
bool PresenceWord(CGRecord& r, bool held, bool& present)
{
    int32_t word = held ? 1 : 0;
    if (!r.Int32(word))
        return false;
    // On reading, any nonzero word counts as present, not only 1.
    present = word != 0;
    return true;
}

// A geometry record read and made drawable on the record's renderer; null
// with the record failed when it cannot be read, null with the record whole
// when it reads but cannot be drawn.
CGExpSimpleGeometryR* ReadDrawable(CGRecord& r)
{
    // The read geometry is held only for this call; its local reference goes on return, after the
    // drawable is made.
    auto geometry = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r));
    if (!geometry) {
        r.Fail();
        return nullptr;
    }
    return CreateRenderableGeometry(geometry.Get(), r.Renderer(), r.LoadNow());
}

// The presence word, then the object's own record; reading makes a new object
// by its constructor and puts it in the slot only once it has read whole.
template <class T>
bool SerializePresentMade(CGRecord& r, T*& slot)
{
    bool present = false;
    // An absent object writes or reads nothing more and leaves the slot as it was.
    if (!PresenceWord(r, slot != nullptr, present) || !present)
        return r.Ok();
    if (r.IsWriting())
        return slot->Serialize(r);
    auto made = CRefPtr<T>::Adopt(new (std::nothrow) T());
    // A failed allocation or read fails the record, and the slot keeps its old object.
    if (!made || !made->Serialize(r) || !r.Ok())
        return r.Fail();
    AssignRef(slot, made.Get());
    return true;
}

// An int32 count, then the entries: writing passes each held entry to
// writeEntry; reading empties the list and calls readEntry once per counted
// entry, which adds what it keeps. Either failing fails the list.
template <class T, class WriteEntry, class ReadEntry>
bool SerializeCountedList(CGRecord& r, CGRefList<T>& list, WriteEntry writeEntry, ReadEntry readEntry)
{
    int32_t n = list.GetCount();
    if (!r.Count(n, sizeof(int32_t)))
        return false;
    if (r.IsWriting()) {
        // Writing walks the list's live count, which is the count just written.
        for (int i = 0; i < list.GetCount(); ++i)
            if (!writeEntry(list.GetAt(i)))
                return false;
        return r.Ok();
    }
    // Reading replaces the list. A failing entry stops the loop at once and keeps the entries read
    // so far.
    list.Clear();
    for (int32_t i = 0; i < n; ++i)
        if (!readEntry())
            return false;
    return true;
}

// A counted list whose entries each go through one presence-word routine;
// an absent entry read is dropped.
template <class T, bool (*Entry)(CGRecord&, T*&)>
bool SerializePresentList(CGRecord& r, CGRefList<T>& list)
{
    return SerializeCountedList(
        r, list, [&r](T* entry) { return Entry(r, entry); },
        [&r, &list] {
            // Each entry is read into an empty slot, and the list adopts whatever the slot ends up
            // holding.
            T* entry = nullptr;
            if (!Entry(r, entry))
                return false;
            if (entry)
                list.Adopt(entry);
            return true;
        });
}

} // namespace

bool SerializePresentEvents(CGRecord& r, CGEventArray*& slot)
{
    bool present = false;
    if (!PresenceWord(r, slot != nullptr, present) || !present)
        return r.Ok();
    if (r.IsReading()) {
        // Reading reuses an array already in the slot after emptying it, and makes one only when
        // the slot is empty. Unlike the made objects, this array stays in the slot even if its
        // read then fails.
        if (!slot)
            slot = new (std::nothrow) CGEventArray();
        if (!slot)
            return r.Fail();
        slot->m_arrEvents.Clear();
    }
    return slot->Serialize(r) || r.Fail();
}

bool SerializePresentParticleSystem(CGRecord& r, CParticleSystem*& slot)
{
    bool present = false;
    if (!PresenceWord(r, slot != nullptr, present) || !present)
        return r.Ok();
    if (r.IsWriting())
        return WriteParticleSystem(r, slot) || r.Fail();
    CParticleSystem* read = ReadParticleSystem(r);
    if (!read)
        return r.Fail();
    // After AssignRef, the read's own reference is released so that the slot is what keeps the
    // system.
    AssignRef(slot, read);
    read->Release();
    return true;
}

bool SerializePresentAnimation(CGRecord& r, CGSpriteAnimation*& slot)
{
    return SerializePresentMade(r, slot);
}

bool SerializePresentButton(CGRecord& r, CGButton*& slot)
{
    return SerializePresentMade(r, slot);
}

// present goes back to the caller, which can tell an absent geometry from one that read but could
// not be drawn.
bool SerializePresentGeometry(CGRecord& r, CGExpSimpleGeometryR*& slot, bool& present)
{
    if (!PresenceWord(r, slot != nullptr, present) || !present)
        return r.Ok();
    if (r.IsWriting())
        return slot->SerializeAsGeometry(r) || r.Fail();
    auto drawable = CRefPtr<CGExpSimpleGeometryR>::Adopt(ReadDrawable(r));
    if (!r.Ok())
        return false;
    // A geometry that reads but cannot be drawn still replaces the slot, leaving it null.
    AssignRef(slot, drawable.Get());
    return true;
}

bool SerializeGeometryList(CGRecord& r, CGRefList<CGExpSimpleGeometryR>& list)
{
    return SerializeCountedList(
        r, list, [&r](CGExpSimpleGeometryR* g) { return SerializeGeometrySlot(r, g); },
        [&r, &list] {
            bool present = false;
            if (!PresenceWord(r, false, present))
                return false;
            if (!present)
                return true;
            // An entry that reads but cannot be drawn is dropped, so the list may end up shorter
            // than its count.
            CGExpSimpleGeometryR* drawable = ReadDrawable(r);
            if (!r.Ok())
                return false;
            if (drawable)
                list.Adopt(drawable);
            return true;
        });
}

bool SerializeEnvGeometryList(CGRecord& r, CGRefList<CGEnvGeometry>& list)
{
    return SerializeCountedList(
        r, list,
        [&r](CGEnvGeometry* e) {
            CGExpSimpleGeometryR* g = e->GetGeometry();
            if (!SerializeGeometrySlot(r, g))
                return false;
            CGVector3 pos = e->GetPos();
            // The position is written only after a held geometry; an empty entry is the presence
            // word alone.
            return !g || Vector3As12ByteBlock(r, pos);
        },
        [&r, &list] {
            bool present = false;
            if (!PresenceWord(r, false, present))
                return false;
            if (!present)
                return true;
            auto drawable = CRefPtr<CGExpSimpleGeometryR>::Adopt(ReadDrawable(r));
            CGVector3 pos;
            // The position is read whenever a geometry was present, even one that cannot be drawn,
            // so the next entry starts at the right place.
            if (!r.Ok() || !Vector3As12ByteBlock(r, pos))
                return false;
            if (!drawable)
                return true;
            auto entry = CRefPtr<CGEnvGeometry>::Adopt(new (std::nothrow) CGEnvGeometry());
            if (!entry)
                return r.Fail();
            entry->SetGeometry(drawable.Get());
            entry->SetPos(pos);
            list.Add(entry.Get());
            return true;
        });
}

bool SerializeParticleSystemList(CGRecord& r, CGRefList<CParticleSystem>& list)
{
    return SerializePresentList<CParticleSystem, &SerializePresentParticleSystem>(r, list);
}

bool SerializeButtonList(CGRecord& r, CGRefList<CGButton>& list)
{
    return SerializePresentList<CGButton, &SerializePresentButton>(r, list);
}

bool GetEditorButton(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    // Always reports true, whatever the object.
    out.SetBool(true);
    return true;
}

} // namespace QX20
