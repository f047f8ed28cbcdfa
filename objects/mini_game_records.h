#pragma once
// The record shapes the puzzles share, each moved through one CGRecord in
// either direction, and the editor pieces their property tables share.
//
// A nested object is an int32 presence word (written 1; any value other than
// 0 read as present) and then its record; a list is an int32 count checked by
// CGRecord::Count against the bytes left, then its entries. Readers never
// trust a count or a size: a board's size from a record is checked with
// IsGridSizeAllowed before anything is sized from it.

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/record.h"
#include "level/list_params.h"
#include "level/ref_list.h"
#include "objects/static_object.h"  // SerializeGeometrySlot: presence word, then a drawable geometry

namespace QX20 {

class CGButton;
class CGEventArray;
class CGEnvGeometry;
class CGExpSimpleGeometryR;
class CGSpriteAnimation;
class CParticleSystem;

// ---- plain fields

// Left, top, right, bottom and z as one 20-byte block in one call.
bool RectAs20ByteBlock(CGRecord& r, CGRect& rect);

// An int32 count, then that many int32 values in one block. Reading replaces
// the values; a count beyond the bytes left fails the record (a negative
// count reads as none). The stored count is what is kept, whatever the board
// says, so that a record read and written again is the same bytes.
bool CountedInt32Block(CGRecord& r, std::vector<int32_t>& values);

// The largest board a record may ask for.
inline constexpr int32_t kMaxGridSide = 1024;
inline constexpr int32_t kMaxGridCells = 65536;
// 0..1024 a side and at most 65,536 cells.
bool IsGridSizeAllowed(int32_t columns, int32_t rows);

// ---- nested objects behind a presence word

// The presence word, then an event array's record; reading keeps the array
// held (made when there is none) and replaces its events.
bool SerializePresentEvents(CGRecord& r, CGEventArray*& slot);
// The presence word, then the system's kind and record; read on the record's
// renderer (a new system replaces the one held), not reset.
bool SerializePresentParticleSystem(CGRecord& r, CParticleSystem*& slot);
// The presence word, then the animation's record, read into a new animation
// that replaces the one held.
bool SerializePresentAnimation(CGRecord& r, CGSpriteAnimation*& slot);
// The presence word, then the button's record, read into a new button that
// replaces the one held.
bool SerializePresentButton(CGRecord& r, CGButton*& slot);
// The presence word, then a geometry record made drawable, as
// SerializeGeometrySlot moves them; present says whether the word announced
// one, so a reader can tell an absent entry from one whose geometry read but
// could not be made drawable (the slot is null in both).
bool SerializePresentGeometry(CGRecord& r, CGExpSimpleGeometryR*& slot, bool& present);

// ---- lists

// An int32 count, then per entry a presence word and a geometry record.
// Reading replaces the list; an entry that is absent, or whose geometry reads
// but cannot be made drawable, is dropped (the stream stays in step).
bool SerializeGeometryList(CGRecord& r, CGRefList<CGExpSimpleGeometryR>& list);
// An int32 count, then per entry a presence word and, when present, the
// geometry record and the position (a 12-byte block). Written: every entry
// with a geometry present, every entry without one as a lone 0. Reading
// replaces the list: a lone 0 is dropped, and so is an entry whose geometry
// reads but cannot be made drawable (its position is read and let go).
bool SerializeEnvGeometryList(CGRecord& r, CGRefList<CGEnvGeometry>& list);
// An int32 count, then per entry a presence word and a particle system.
bool SerializeParticleSystemList(CGRecord& r, CGRefList<CParticleSystem>& list);
// An int32 count, then per entry a presence word and a button record.
bool SerializeButtonList(CGRecord& r, CGRefList<CGButton>& list);

// An int32 count (each entry at least minItemBytes), then each element's own
// record through its Serialize. Reading replaces the list with new elements
// made by their constructor; one that cannot be read fails the record.
template <class T>
bool SerializeElementList(CGRecord& r, CGRefList<T>& list, uint32_t minItemBytes)
{
    int32_t n = list.GetCount();
    if (!r.Count(n, minItemBytes))
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (!list.GetAt(i)->Serialize(r))
                return r.Fail();
        return r.Ok();
    }
    list.Clear();
    for (int32_t i = 0; i < n; ++i) {
        T* element = new (std::nothrow) T();
        if (!element)
            return r.Fail();
        if (!element->Serialize(r) || !r.Ok()) {
            element->Release();
            return r.Fail();
        }
        list.Adopt(element);
    }
    return true;
}

// ---- editor

// Texture names: "Image files (*.jpg, *.png)" then "All files *.*".
inline constexpr CEditFileFilter kEditFilterPuzzleImage =
    MakeEditFileFilter(u"Image files (*.jpg, *.png)\0*.jpg;*.png\0All files *.*\0*.*\0");
// Sound names use kEditFilterSound.

// A new element (count 1) made by its constructor.
template <class T>
T* MakeElement()
{
    return new (std::nothrow) T();
}

// A counted-element array (a CGRefList member): size, read, remove, clear,
// swap, and add (a given element, or a new one made by its constructor).
template <auto M>
inline constexpr const CEditArrayAccess& kElementListAccess =
    kRefListAccess<M, &MakeElement<typename editparam_detail::Value<M>::Item>>;

// A plain int32 list (a std::vector<int32_t> member): size, read, write, add
// (the value given, or 0), insert 0 at an index, remove, clear, swap; every
// index is checked.
template <auto M>
struct Int32ListAccess {
    static std::vector<int32_t>& List(CEditParams* self) { return editparam_detail::Ref<M>(self); }
    static const std::vector<int32_t>& List(const CEditParams* self) { return editparam_detail::Ref<M>(self); }
    static bool Has(const CEditParams* self, int i) { return i >= 0 && static_cast<size_t>(i) < List(self).size(); }

    static int Size(const CEditParams* self) { return static_cast<int>(List(self).size()); }
    static bool Get(const CEditParams* self, int i, CEditParamValue& out)
    {
        if (!Has(self, i))
            return false;
        out.SetInt(List(self)[static_cast<size_t>(i)]);
        return true;
    }
    static bool Set(CEditParams* self, int i, const CEditParamValue& in)
    {
        if (!Has(self, i) || in.m_nType != nEPT_Int)
            return false;
        List(self)[static_cast<size_t>(i)] = in.m_nValue;
        return true;
    }
    static int Add(CEditParams* self, const CEditParamValue* value)
    {
        List(self).push_back(value && value->m_nType == nEPT_Int ? value->m_nValue : 0);
        return Size(self) - 1;
    }
    static bool Insert(CEditParams* self, int i)
    {
        if (i < 0 || i > Size(self))
            return false;
        List(self).insert(List(self).begin() + i, 0);
        return true;
    }
    static bool Remove(CEditParams* self, int i)
    {
        if (!Has(self, i))
            return false;
        List(self).erase(List(self).begin() + i);
        return true;
    }
    static bool Clear(CEditParams* self)
    {
        List(self).clear();
        return true;
    }
    static bool Swap(CEditParams* self, int i, int j)
    {
        if (!Has(self, i) || !Has(self, j))
            return false;
        std::swap(List(self)[static_cast<size_t>(i)], List(self)[static_cast<size_t>(j)]);
        return true;
    }
};

template <auto M>
inline constexpr CEditArrayAccess kInt32ListAccess = {
    nEPT_Int,
    &Int32ListAccess<M>::Size,
    &Int32ListAccess<M>::Get,
    &Int32ListAccess<M>::Set,
    &Int32ListAccess<M>::Add,
    &Int32ListAccess<M>::Insert,
    &Int32ListAccess<M>::Remove,
    &Int32ListAccess<M>::Clear,
    &Int32ListAccess<M>::Swap,
    nullptr,
    nullptr,
};

// A setter that stores the member and then runs the owner's follow-up
// (reload a texture, reshuffle): EditParam<M>(...).WithSet(&SetMemberThen<M, &C::Fn>).
template <auto M, auto After>
bool SetMemberThen(CEditParams* self, const CEditParamDesc& desc, const CEditParamValue& in)
{
    if (!editparam_detail::SetMember<M>(self, desc, in))
        return false;
    using C = std::remove_pointer_t<decltype(editparam_detail::OwnerOfMethod(After))>;
    (static_cast<C*>(self)->*After)();
    return true;
}

// An editor button's reading: the bool true.
bool GetEditorButton(const CEditParams* self, const CEditParamDesc& desc, CEditParamValue& out);

} // namespace QX20
