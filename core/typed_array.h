#pragma once
// Typed pointer arrays, one per ownership style, so a member's type says who
// frees its items and its callers never cast:
//   CGOwnedArray<T>     owns its items and deletes them as T;
//   CGRefArray<T>       holds one reference per slot (T derives from CRefCounter);
//   CGBorrowedArray<T>  holds plain pointers that others own.
// Each is the engine's pointer array underneath (the same answers, the same
// growth); Base picks the plain or the sorted array. The item accessors keep
// the array's names: PtrAt / ObjectAt take no type, or only the element type.

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "core/ptr_array.h"

namespace QX20 {

namespace typed_array_detail {

template <class Base> constexpr bool kSorted = std::is_base_of_v<CGSortedPtrArray, Base>;

// What the three styles share: size, growth and order.
template <class Base>
class CTypedSlots : protected Base {
public:
    using Base::Base;

    using Base::GetCapacity;
    using Base::GetCount;
    using Base::Grow;
    using Base::GetGrowStep;
    using Base::SetGrowStep;
    using Base::Swap;
};

// Slots that hold the item's own address: the owned and the borrowed styles.
template <class T, class Base>
class CPlainSlots : public CTypedSlots<Base> {
public:
    using CTypedSlots<Base>::CTypedSlots;

    template <class U = T>
        requires std::same_as<U, T>
    T* PtrAt(uint32_t i) const { return static_cast<T*>(Base::GetAt(i)); }

    // An owned array takes p over only when these answer true.
    bool Add(T* p) { return Base::Add(p); }
    bool InsertAt(uint32_t i, T* p) { return Base::InsertValueAt(i, reinterpret_cast<intptr_t>(p)); }

    // The sorted array's forms: key is an item of the array's order.
    T* Find(const T* key) const
        requires kSorted<Base>
    {
        return static_cast<T*>(Base::Find(key));
    }
    int FindIndex(const T* key) const
        requires kSorted<Base>
    {
        return Base::FindIndex(key);
    }
    // The index where p stands, or the equal item's index (p not taken); -1 on failure.
    int Insert(T* p)
        requires kSorted<Base>
    {
        return Base::Insert(p);
    }
};

} // namespace typed_array_detail

// Items created for the array and deleted with it (through T's virtual destructor where it has one).
template <class T, class Base = CGPtrArray>
class CGOwnedArray : public typed_array_detail::CPlainSlots<T, Base> {
public:
    using typed_array_detail::CPlainSlots<T, Base>::CPlainSlots;
    ~CGOwnedArray() { DeleteAll(); }

    // Hands item i to the caller, out of the array; null out of range.
    T* Take(uint32_t i)
    {
        T* p = this->PtrAt(i);
        return Base::RemoveAt(i) ? p : nullptr;
    }
    // Each item leaves the array before it is deleted, last first: a destructor
    // that reaches back into the owner sees only the items still alive.
    template <class U = T>
        requires std::same_as<U, T>
    void DeleteAll()
    {
        while (this->GetCount() > 0)
            delete Take(this->GetCount() - 1);
        Base::Free();
    }
};

// Counted items: adding takes a reference, removing and clearing release it.
template <class T, class Base = CGPtrArray>
class CGRefArray : public typed_array_detail::CTypedSlots<Base> {
    using Slots = typed_array_detail::CTypedSlots<Base>;

public:
    using Slots::Slots;
    // T may be only declared where the array is: the conversions to and from
    // CRefCounter in the members a caller uses check that T is counted.
    ~CGRefArray() { Base::ReleaseAll(); }

    // The item without a new reference; null when out of range.
    template <class U = T>
        requires std::same_as<U, T>
    T* ObjectAt(uint32_t i) const { return static_cast<T*>(Base::template ObjectAt<CRefCounter>(i)); }
    // The item with a new reference for the caller.
    T* GetObject(uint32_t i) const { return static_cast<T*>(Base::GetObject(i)); }

    bool AddObject(T* obj) { return Base::AddObject(obj); }
    // At position i, whatever the sorted array's order.
    bool InsertObject(uint32_t i, T* obj) { return CGPtrArray::InsertObject(i, obj); }
    bool RemoveObjectAt(uint32_t i) { return Base::RemoveObjectAt(i); }
    // Releases every item and keeps the block.
    void ReleaseObjects() { Base::ReleaseObjects(); }
    // Releases every item and frees the block.
    void ReleaseAll() { Base::ReleaseAll(); }

    T* Find(const T* key) const
        requires typed_array_detail::kSorted<Base>
    {
        return static_cast<T*>(static_cast<CRefCounter*>(Base::Find(static_cast<const CRefCounter*>(key))));
    }
    int FindIndex(const T* key) const
        requires typed_array_detail::kSorted<Base>
    {
        return Base::FindIndex(static_cast<const CRefCounter*>(key));
    }
    // In the array's order; an item equal to one held is not added (true all the same).
    bool InsertObject(T* obj)
        requires typed_array_detail::kSorted<Base>
    {
        return Base::InsertObject(obj);
    }
};

// Pointers to items that others own: nothing is deleted or released.
template <class T, class Base = CGPtrArray>
class CGBorrowedArray : public typed_array_detail::CPlainSlots<T, Base> {
public:
    using typed_array_detail::CPlainSlots<T, Base>::CPlainSlots;

    bool RemoveAt(uint32_t i) { return Base::RemoveAt(i); }
    void Free() { Base::Free(); }
};

} // namespace QX20
