#pragma once
// The growable block of slots that nearly every collection of the engine is.
// One untyped block serves four ownership styles, chosen by the operations the
// owner calls: plain values, counted objects, owned objects and owned strings.
// Slots are pointer-sized; plain 32-bit values are stored widened.

#include <cstdint>
#include <cstring>
#include <new>

#include "core/ref_counter.h"

namespace QX20 {

class CGPtrArray {
public:
    CGPtrArray() { Init(); }
    explicit CGPtrArray(int growStep) : m_nGrowStep(growStep) {}
    // Frees the block only: the owner releases or deletes items by its style first.
    ~CGPtrArray() { Free(); }
    CGPtrArray(const CGPtrArray&) = delete;
    CGPtrArray& operator=(const CGPtrArray&) = delete;

    // Plain forms: no reference touched.
    void Init();
    bool Grow();
    void* GetAt(uint32_t i) const;
    void** GetItemPtr(uint32_t i) const;
    bool Add(void* p);
    bool AddItem(intptr_t value);
    bool InsertValueAt(uint32_t i, intptr_t value);
    bool RemoveAt(uint32_t i);
    // Drops every null slot in one pass, the others keeping their order;
    // answers how many went.
    uint32_t RemoveEmptySlots();
    bool Swap(uint32_t i, uint32_t j);
    void AppendItems(const CGPtrArray& other);
    void ClearNoRelease();
    void Free();
    uint32_t GetCount() const { return m_nCount; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    int GetGrowStep() const { return m_nGrowStep; }
    void SetGrowStep(int step) { m_nGrowStep = step; }
    void** GetItems() const { return m_pItems; }

    // Typed reading of plain slots.
    template <class T> T* PtrAt(uint32_t i) const { return static_cast<T*>(GetAt(i)); }
    int32_t IntAt(uint32_t i) const { return static_cast<int32_t>(reinterpret_cast<intptr_t>(GetAt(i))); }

    // Counted forms: one reference per slot.
    bool AddObject(CRefCounter* obj);
    bool InsertObject(uint32_t i, CRefCounter* obj);
    CRefCounter* GetObject(uint32_t i) const;  // with a new reference for the caller
    bool RemoveObjectAt(uint32_t i);
    void AppendObjects(const CGPtrArray& other);
    void ReleaseObjects();
    void ReleaseAll();
    // The counted item without a new reference; null when out of range or empty.
    template <class T> T* ObjectAt(uint32_t i) const {
        return static_cast<T*>(static_cast<CRefCounter*>(GetAt(i)));
    }

    // Owned form: deletes every item as a T (through its virtual destructor where T has one).
    template <class T> void DeleteAll() {
        for (uint32_t i = 0; m_pItems && i < m_nCount; ++i)
            delete static_cast<T*>(m_pItems[i]);
        Free();
    }

protected:
    // Raises the capacity before an append of n items, as the bulk appends do.
    void ReserveForAppend(uint32_t n);

    int m_nGrowStep = 8;
    uint32_t m_nCapacity = 0;
    uint32_t m_nCount = 0;
    void** m_pItems = nullptr;
};

// The slots a full block grows by: the grow step, or half the capacity when
// that is more, so that filling an array item by item copies each slot a few
// times at most (a fixed step copies the whole block every few items); 0 when
// no larger block can be counted.
inline uint32_t GrowthAfter(uint32_t capacity, int growStep) {
    constexpr uint32_t kMaxSlots = UINT32_MAX / sizeof(void*);
    uint32_t add = growStep > 0 ? static_cast<uint32_t>(growStep) : 0u;
    if (add < capacity / 2)
        add = capacity / 2;
    return capacity >= kMaxSlots || add > kMaxSlots - capacity ? 0u : add;
}

// Key and item are addresses of slots: the first holds the key item, the second an array slot.
using PtrArrayCompare = int (*)(const void* keySlot, const void* itemSlot);

// 1: equal slot found, out = its index; 2: not found, out = insertion index; 3: bad arguments.
int BinarySearch(const void* key, const void* base, uint32_t n, size_t itemSize, PtrArrayCompare cmp, int* out);

class CGSortedPtrArray : public CGPtrArray {
public:
    explicit CGSortedPtrArray(PtrArrayCompare cmp = nullptr) : m_pCompare(cmp) {}
    void SetCompare(PtrArrayCompare cmp) { m_pCompare = cmp; }
    PtrArrayCompare GetCompare() const { return m_pCompare; }

    void* Find(const void* key) const;
    // Index where p stands (or the equal item's index); -1 on failure.
    int Insert(void* p);
    // For a bulk read, where inserting item by item moves the items after
    // each one: items appended in any order (Add) are put in order at once,
    // as inserting them in turn would, and each item equal to one before it
    // is left out and handed to drop (owned items are the caller's).
    void SortKeepingFirst(void (*drop)(void*));
    bool InsertObject(CRefCounter* obj);
    void InsertAll(const CGPtrArray& other);
    // Index of the equal item, -1 when none.
    int FindIndex(const void* key) const;

private:
    int InsertSlot(void* p, bool counted);

    PtrArrayCompare m_pCompare = nullptr;
};

// Arrays of values kept by value (pairs of ints or floats and the like): the same
// four words as a pointer array, growing the same way.
template <class T>
class CGValueArray8 {
public:
    CGValueArray8() = default;
    ~CGValueArray8() { Free(); }
    CGValueArray8(const CGValueArray8&) = delete;
    CGValueArray8& operator=(const CGValueArray8&) = delete;

    bool Grow() {
        const uint32_t add = GrowthAfter(m_nCapacity, m_nGrowStep);
        if (add == 0)
            return false;
        const uint32_t cap = m_nCapacity + add;
        T* block = new (std::nothrow) T[cap]();
        if (!block)
            return false;
        for (uint32_t i = 0; i < m_nCount; ++i)
            block[i] = m_pItems[i];
        delete[] m_pItems;
        m_pItems = block;
        m_nCapacity = cap;
        return true;
    }
    bool Add(const T& v) {
        if (m_nCount >= m_nCapacity && !Grow())
            return false;
        m_pItems[m_nCount++] = v;
        return true;
    }
    bool RemoveAt(uint32_t i) {
        if (i >= m_nCount || !m_pItems)
            return false;
        for (uint32_t k = i; k + 1 < m_nCount; ++k)
            m_pItems[k] = m_pItems[k + 1];
        --m_nCount;
        return true;
    }
    T* GetAt(uint32_t i) const { return (m_pItems && i < m_nCount) ? &m_pItems[i] : nullptr; }
    uint32_t GetCount() const { return m_nCount; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    void Clear() { m_nCount = 0; }
    void Free() { delete[] m_pItems; m_pItems = nullptr; m_nCapacity = m_nCount = 0; }

private:
    int m_nGrowStep = 8;
    uint32_t m_nCapacity = 0;
    uint32_t m_nCount = 0;
    T* m_pItems = nullptr;
};

} // namespace QX20
