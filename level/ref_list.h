#pragma once
// An ordered list of counted objects (events, colour elements): one reference
// per entry, released when the entry leaves or the list dies. Assigning a list
// gives the target clones of the source's entries, which is how every owner in
// this layer copies its lists, so a copy never shares an entry with its source.

#include <cstdint>

#include "core/typed_array.h"

namespace QX20 {

template <class T>
class CGRefList {
public:
    using Item = T;

    CGRefList() = default;
    ~CGRefList() { Clear(); }
    CGRefList(const CGRefList&) = delete;
    CGRefList& operator=(const CGRefList& other)
    {
        if (this != &other) {
            Clear();
            AppendClones(other);
        }
        return *this;
    }

    int GetCount() const { return static_cast<int>(m_arr.GetCount()); }
    // The entry without a new reference; null out of range.
    T* GetAt(int i) const
    {
        return (i >= 0 && i < GetCount()) ? m_arr.ObjectAt(static_cast<uint32_t>(i)) : nullptr;
    }
    // Appends with a reference of its own; false for null.
    bool Add(T* item) { return item && m_arr.AddObject(item); }
    // Appends and takes over the caller's reference (a new object), which is
    // released when the entry cannot be added.
    bool Adopt(T* item)
    {
        const bool added = Add(item);
        if (item)
            item->Release();
        return added;
    }
    bool RemoveAt(int i) { return i >= 0 && i < GetCount() && m_arr.RemoveObjectAt(static_cast<uint32_t>(i)); }
    bool Swap(int i, int j)
    {
        return i >= 0 && j >= 0 && i < GetCount() && j < GetCount() &&
               m_arr.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
    // Releases every entry and frees the block.
    void Clear() { m_arr.ReleaseAll(); }
    // Appends a clone of every entry of the source, in order; an entry that
    // cannot be cloned is left out.
    void AppendClones(const CGRefList& source)
    {
        for (int i = 0; i < source.GetCount(); ++i)
            Adopt(source.GetAt(i)->Clone());
    }

private:
    CGRefArray<T> m_arr;  // grow step 8
};

} // namespace QX20
