/*
 * Keeps a growable block of pointer-sized slots, in which the first count slots are in use and
 * every slot past them is kept null. The plain methods store raw values. The Object methods treat
 * slots as CRefCounter pointers and hold one reference per stored object, taking it on insertion
 * and giving it back on removal. CGSortedPtrArray keeps its slots ordered by a comparator that
 * receives pointers to two slots, and BinarySearch gives it both match and insertion positions.
 */
#include "core/ptr_array.h"

#include <algorithm>
#include <utility>

namespace QX20 {

void CGPtrArray::Init() {
    m_nGrowStep = 8;
    m_nCapacity = 0;
    m_nCount = 0;
    m_pItems = nullptr;
}

bool CGPtrArray::Grow() {
    // The added room is what GrowthAfter answers for the current capacity and grow step; an answer
    // of 0 stops the array from growing.
    const uint32_t add = GrowthAfter(m_nCapacity, m_nGrowStep);
    if (add == 0)
        return false;
    const uint32_t cap = m_nCapacity + add;
    // The trailing () zero-fills the block, which keeps the slots past the count null.
    void** block = new (std::nothrow) void*[cap]();
    if (!block)
        return false;
    if (m_pItems && m_nCount)
        std::memcpy(block, m_pItems, m_nCount * sizeof(void*));
    delete[] m_pItems;
    m_pItems = block;
    m_nCapacity = cap;
    return true;
}

void* CGPtrArray::GetAt(uint32_t i) const {
    return (m_pItems && i < m_nCount) ? m_pItems[i] : nullptr;
}

void** CGPtrArray::GetItemPtr(uint32_t i) const {
    return (m_pItems && i < m_nCount) ? &m_pItems[i] : nullptr;
}

bool CGPtrArray::Add(void* p) {
    // A failed Grow leaves the capacity unchanged, so the check below catches it.
    if (m_nCount >= m_nCapacity)
        Grow();
    if (!p || !m_pItems || m_nCount >= m_nCapacity)
        return false;
    m_pItems[m_nCount++] = p;
    return true;
}

// Unlike Add, any value is stored, zero included.
bool CGPtrArray::AddItem(intptr_t value) {
    if (m_nCount >= m_nCapacity)
        Grow();
    if (!m_pItems || m_nCount >= m_nCapacity)
        return false;
    m_pItems[m_nCount++] = reinterpret_cast<void*>(value);
    return true;
}

bool CGPtrArray::InsertValueAt(uint32_t i, intptr_t value) {
    // An i equal to the count appends.
    if (i > m_nCount)
        return false;
    if (m_nCount >= m_nCapacity)
        Grow();
    if (!m_pItems || m_nCount >= m_nCapacity)
        return false;
    // Shifts the tail up one slot: with 3 items and i = 1, slots 1 and 2 move to 2 and 3.
    std::memmove(&m_pItems[i + 1], &m_pItems[i], (m_nCount - i) * sizeof(void*));
    m_pItems[i] = reinterpret_cast<void*>(value);
    ++m_nCount;
    return true;
}

bool CGPtrArray::RemoveAt(uint32_t i) {
    if (!m_pItems || i >= m_nCount)
        return false;
    std::memmove(&m_pItems[i], &m_pItems[i + 1], (m_nCount - i - 1) * sizeof(void*));
    --m_nCount;
    // Clearing the freed last slot keeps every slot past the count null.
    m_pItems[m_nCount] = nullptr;
    return true;
}

uint32_t CGPtrArray::RemoveEmptySlots() {
    // Compacts in place, keeping order, and answers the removed count: [a, 0, b, 0] becomes [a, b]
    // and answers 2.
    uint32_t kept = 0;
    for (uint32_t i = 0; m_pItems && i < m_nCount; ++i)
        if (m_pItems[i])
            m_pItems[kept++] = m_pItems[i];
    const uint32_t gone = m_nCount - kept;
    for (uint32_t i = kept; i < m_nCount; ++i)
        m_pItems[i] = nullptr;
    m_nCount = kept;
    return gone;
}

bool CGPtrArray::Swap(uint32_t i, uint32_t j) {
    if (!m_pItems || i >= m_nCount || j >= m_nCount)
        return false;
    std::swap(m_pItems[i], m_pItems[j]);
    return true;
}

void CGPtrArray::ReserveForAppend(uint32_t n) {
    if (m_nCapacity >= n)
        return;
    const uint32_t old = m_nCapacity;
    // Grow adds its step to the current capacity, so raising the capacity to n first gives a block
    // of n plus one step.
    m_nCapacity = n;
    if (!Grow())
        m_nCapacity = old;  // the capacity never exceeds the block
}

void CGPtrArray::AppendItems(const CGPtrArray& other) {
    const uint32_t n = other.m_nCount;
    ReserveForAppend(m_nCount + n);
    // Values are copied as they are, without taking references, and copying stops at the first
    // slot that cannot be added.
    for (uint32_t i = 0; i < n; ++i)
        if (!AddItem(reinterpret_cast<intptr_t>(other.m_pItems[i])))
            return;
}

void CGPtrArray::ClearNoRelease() {
    // The slots are nulled without releasing anything; the block and its capacity stay.
    if (m_pItems && m_nCount)
        std::memset(m_pItems, 0, m_nCount * sizeof(void*));
    m_nCount = 0;
}

void CGPtrArray::Free() {
    delete[] m_pItems;
    m_pItems = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
}

bool CGPtrArray::AddObject(CRefCounter* obj) {
    // Add refuses null, so a reference is taken only for an object that was actually stored.
    if (!Add(obj))
        return false;
    obj->AddRef();
    return true;
}

bool CGPtrArray::InsertObject(uint32_t i, CRefCounter* obj) {
    if (!obj || !InsertValueAt(i, reinterpret_cast<intptr_t>(obj)))
        return false;
    obj->AddRef();
    return true;
}

CRefCounter* CGPtrArray::GetObject(uint32_t i) const {
    CRefCounter* obj = ObjectAt<CRefCounter>(i);
    // The caller receives its own reference and has to release it.
    if (obj)
        obj->AddRef();
    return obj;
}

bool CGPtrArray::RemoveObjectAt(uint32_t i) {
    if (!m_pItems || i >= m_nCount)
        return false;
    CRefCounter* obj = ObjectAt<CRefCounter>(i);
    // Out of the array first: the release may run a destructor that looks at it.
    RemoveAt(i);
    if (obj)
        obj->Release();
    return true;
}

void CGPtrArray::AppendObjects(const CGPtrArray& other) {
    const uint32_t n = other.m_nCount;
    ReserveForAppend(m_nCount + n);
    for (uint32_t i = 0; i < n; ++i)
        if (CRefCounter* obj = other.ObjectAt<CRefCounter>(i))
            if (!AddObject(obj))
                return;
}

void CGPtrArray::ReleaseObjects() {
    for (uint32_t i = 0; m_pItems && i < m_nCount; ++i) {
        if (auto* obj = static_cast<CRefCounter*>(m_pItems[i])) {
            // The slot is nulled before the release, so code run by the release never finds the
            // freed object in the array. The block is kept.
            m_pItems[i] = nullptr;
            obj->Release();
        }
    }
    m_nCount = 0;
}

void CGPtrArray::ReleaseAll() {
    ReleaseObjects();
    Free();
}

// Answers 1 with *out set to the index of a match, 2 with *out set to the insertion position, and
// 3 with *out set to -1 on bad arguments; cmp gets the key and a pointer to an item. For example,
// with items 10, 20, 30 and key 25, the search passes 20 and moves to 30 with *out at 2; then 25 <
// 30 answers 2.
int BinarySearch(const void* key, const void* base, uint32_t n, size_t itemSize, PtrArrayCompare cmp, int* out) {
    if (!key || !cmp || !out) {
        if (out)
            *out = -1;
        return 3;
    }
    if (!base) {
        *out = n == 0 ? 0 : -1;
        return n == 0 ? 2 : 3;
    }
    *out = 0;
    const auto* p = static_cast<const uint8_t*>(base);
    for (;;) {
        if (n == 0) {
            *out = 0;
            return 2;
        }
        if (n == 1) {
            const int c = cmp(key, p);
            if (c > 0)
                *out += 1;
            return c == 0 ? 1 : 2;
        }
        const uint32_t h = n / 2;
        const uint8_t* mid = p + h * itemSize;
        const int c = cmp(key, mid);
        // A match answers the index where it was met, which among equal items need not be the
        // first.
        if (c < 0) {
            n = h;
        } else if (c == 0) {
            *out += static_cast<int>(h);
            return 1;
        } else if (n == h + 1) {
            *out += static_cast<int>(n);
            return 2;
        } else {
            p = mid + itemSize;
            *out += static_cast<int>(h + 1);
            n -= h + 1;
        }
    }
}

void* CGSortedPtrArray::Find(const void* key) const {
    const int i = FindIndex(key);
    return i < 0 ? nullptr : m_pItems[i];
}

int CGSortedPtrArray::FindIndex(const void* key) const {
    if (!m_pItems || m_nCount == 0)
        return -1;
    int index = -1;
    // The comparator reads both arguments as pointers to slots, so the key is passed by its
    // address in the same way.
    const void* keySlot = &key;
    return BinarySearch(keySlot, m_pItems, m_nCount, sizeof(void*), m_pCompare, &index) == 1 ? index : -1;
}

int CGSortedPtrArray::InsertSlot(void* p, bool counted) {
    if (m_nCount >= m_nCapacity)
        Grow();
    if (!p || !m_pItems)
        return -1;
    int index = -1;
    // An item equal to one already present is answered by the existing index, with no insertion
    // and no reference taken.
    const int found = BinarySearch(&p, m_pItems, m_nCount, sizeof(void*), m_pCompare, &index);
    if (found == 1)
        return index;
    // Bad arguments, or no room after Grow, answer -1.
    if (found != 2 || m_nCount >= m_nCapacity)
        return -1;
    InsertValueAt(static_cast<uint32_t>(index), reinterpret_cast<intptr_t>(p));
    if (counted)
        static_cast<CRefCounter*>(p)->AddRef();
    return index;
}

int CGSortedPtrArray::Insert(void* p) { return InsertSlot(p, false); }

void CGSortedPtrArray::SortKeepingFirst(void (*drop)(void*)) {
    if (!m_pItems || !m_pCompare || m_nCount < 2)
        return;
    const PtrArrayCompare cmp = m_pCompare;
    // Stable, so of equal items the one that came first stays, as when each
    // is inserted in turn.
    std::stable_sort(m_pItems, m_pItems + m_nCount, [cmp](void* a, void* b) { return cmp(&a, &b) < 0; });
    uint32_t kept = 1;
    for (uint32_t i = 1; i < m_nCount; ++i) {
        // Each item is compared with the last one kept; duplicates go to drop when it is given,
        // and the freed tail slots are nulled.
        if (cmp(&m_pItems[i], &m_pItems[kept - 1]) == 0) {
            if (drop)
                drop(m_pItems[i]);
            continue;
        }
        m_pItems[kept++] = m_pItems[i];
    }
    for (uint32_t i = kept; i < m_nCount; ++i)
        m_pItems[i] = nullptr;
    m_nCount = kept;
}

bool CGSortedPtrArray::InsertObject(CRefCounter* obj) {
    return InsertSlot(obj, true) >= 0;
}

void CGSortedPtrArray::InsertAll(const CGPtrArray& other) {
    ReserveForAppend(m_nCount + other.GetCount());
    // Null slots are skipped, and objects equal to one already present are not added.
    for (uint32_t i = 0; i < other.GetCount(); ++i) {
        CRefCounter* obj = other.ObjectAt<CRefCounter>(i);
        if (!obj)
            continue;
        // Held around the call so a comparator or insertion cannot drop the last reference.
        obj->AddRef();
        InsertObject(obj);
        obj->Release();
    }
}

} // namespace QX20
