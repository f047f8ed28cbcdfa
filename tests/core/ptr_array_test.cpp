/*
 * Checks the reference-counting base class, its holder and `AssignRef`, and the pointer-array
 * family: the plain array of raw or integer slots, its counted-object forms, the sorted array
 * built on `BinarySearch`, and the fixed-size value array. Each test drives one container through
 * a scripted sequence and checks counts, capacities and reference counts after each step. Growth
 * expectations follow one rule: a block grows by a step of 8, or by half of itself once that half
 * is larger. `Probe` objects record their destruction in a shared counter, so a test can tell a
 * released reference from a destroyed object.
 */
#include "core/ptr_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace QX20;

namespace {

// A counted object that reports its destruction.
struct Probe : CRefCounter {
    // `deaths` may be null, in which case destruction is simply not reported.
    explicit Probe(int v, int* deaths = nullptr) : value(v), deaths(deaths) {}
    ~Probe() override { if (deaths) ++*deaths; }
    int value;
    int* deaths;
};

// Both comparators receive the addresses of slots, not the items, so each dereferences once to
// reach the stored pointer or value.
int CompareProbes(const void* keySlot, const void* itemSlot) {
    const auto* a = *static_cast<Probe* const*>(keySlot);
    const auto* b = *static_cast<Probe* const*>(itemSlot);
    // Subtracting the two values could overflow for extreme ints; the two comparisons yield
    // exactly -1, 0 or 1 instead.
    return (a->value > b->value) - (a->value < b->value);
}

int CompareInts(const void* keySlot, const void* itemSlot) {
    const auto a = *static_cast<const int*>(keySlot);
    const auto b = *static_cast<const int*>(itemSlot);
    return (a > b) - (a < b);
}

} // namespace

TEST(RefCounter, ReleaseDestroysAtZero) {
    int deaths = 0;
    // A new object starts with a count of 1, owned by this test.
    auto* p = new Probe(1, &deaths);
    EXPECT_EQ(p->GetRefCount(), 1);
    p->AddRef();
    // `Release` answers the count left after dropping one; at 1 the object still lives.
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounter, HolderKeepsExactlyOneReference) {
    int deaths = 0;
    auto* p = new Probe(1, &deaths);
    {
        // `Share` takes a new reference, so the test's own and the holder's make 2; copying the
        // holder adds a third.
        auto shared = CRefPtr<Probe>::Share(p);
        EXPECT_EQ(p->GetRefCount(), 2);
        CRefPtr<Probe> copy = shared;
        EXPECT_EQ(p->GetRefCount(), 3);
    }
    // Both holders gave back their references on leaving the scope, leaving only the test's.
    EXPECT_EQ(p->GetRefCount(), 1);
    { auto adopted = CRefPtr<Probe>::Adopt(p); }
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounter, AssignRefSwapsReferencesSafelyEvenForTheSameObject) {
    int deaths = 0;
    auto* a = new Probe(1, &deaths);
    auto* b = new Probe(2, &deaths);
    Probe* slot = nullptr;
    // The slot takes its own reference to `a`: 1 for the test plus 1 for the slot.
    AssignRef(slot, a);
    EXPECT_EQ(a->GetRefCount(), 2);
    AssignRef(slot, a);  // the only other holder must not lose it in between
    EXPECT_EQ(a->GetRefCount(), 2);
    // Replacing the slot's object releases `a` and references `b`, moving one count from one to
    // the other.
    AssignRef(slot, b);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 2);
    // Assigning null releases the slot's reference and leaves the slot empty.
    AssignRef(slot, static_cast<Probe*>(nullptr));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(b->GetRefCount(), 1);
    a->Release();
    b->Release();
    EXPECT_EQ(deaths, 2);
}

TEST(PtrArray, PlainFormsAnswerAsFixed) {
    CGPtrArray a;
    // An array that never allocated answers null for any index rather than failing.
    EXPECT_EQ(a.GetAt(0), nullptr);  // never grew
    EXPECT_EQ(a.GetItemPtr(0), nullptr);
    EXPECT_FALSE(a.Add(nullptr));
    EXPECT_EQ(a.GetCount(), 0u);
    // `Add` allocates its first block of 8 before it checks the item, so the refused null still
    // leaves a block behind.
    EXPECT_EQ(a.GetCapacity(), 8u);  // grew before refusing the null item

    EXPECT_TRUE(a.AddItem(0));  // zero is a value like any other
    EXPECT_TRUE(a.AddItem(5));
    EXPECT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(a.IntAt(1), 5);
    EXPECT_EQ(a.GetAt(2), nullptr);
    // The index is unsigned, so -1 becomes the largest value and fails the range check.
    EXPECT_EQ(a.GetAt(static_cast<uint32_t>(-1)), nullptr);  // negative index is out of range

    EXPECT_TRUE(a.InsertValueAt(1, 7));  // 0 7 5
    EXPECT_TRUE(a.InsertValueAt(3, 9));  // at count appends: 0 7 5 9
    // Insertion is allowed at positions 0 through count (here 4); 5 lies beyond and is refused.
    EXPECT_FALSE(a.InsertValueAt(5, 1));
    EXPECT_TRUE(a.Swap(0, 3));  // 9 7 5 0
    EXPECT_FALSE(a.Swap(0, 4));
    EXPECT_TRUE(a.RemoveAt(1));  // 9 5 0
    EXPECT_FALSE(a.RemoveAt(3));
    std::vector<int> got;
    for (uint32_t i = 0; i < a.GetCount(); ++i)
        got.push_back(a.IntAt(i));
    EXPECT_EQ(got, (std::vector<int>{9, 5, 0}));

    for (int i = 0; i < 6; ++i)
        a.AddItem(i);
    // Trace: 3 items plus 6 makes 9, past the block of 8; half of 8 is 4, less than the step, so
    // the block grows by 8 to 16.
    EXPECT_EQ(a.GetCapacity(), 16u);  // the step, while it is more than half the block

    // Only the count is reset; the block and its capacity stay for reuse.
    a.ClearNoRelease();
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a.GetCapacity(), 16u);
}

TEST(PtrArray, AppendItemsRaisesCapacityToOtherCountPlusStep) {
    CGPtrArray from, to;
    for (int i = 1; i <= 5; ++i)
        from.AddItem(i);
    to.AppendItems(from);
    // `to` was empty, so its capacity becomes the other array's 5 items plus the step of 8: 13.
    EXPECT_EQ(to.GetCapacity(), 13u);
    EXPECT_EQ(to.GetCount(), 5u);
    EXPECT_EQ(to.IntAt(4), 5);

    // Appending more than the spare room still grows as needed.
    for (int round = 0; round < 4; ++round)
        to.AppendItems(from);
    EXPECT_EQ(to.GetCount(), 25u);
    EXPECT_LE(to.GetCount(), to.GetCapacity());
}

TEST(PtrArray, CountedFormsKeepOneReferencePerSlot) {
    int deaths = 0;
    auto* a = new Probe(1, &deaths);
    auto* b = new Probe(2, &deaths);
    CGPtrArray arr;
    // A null object is refused and no slot is used.
    EXPECT_FALSE(arr.AddObject(nullptr));
    EXPECT_TRUE(arr.AddObject(a));
    EXPECT_TRUE(arr.InsertObject(0, b));
    // Inserting at 3 when the count is 2 lies beyond the end and is refused, so `a` gains no extra
    // reference.
    EXPECT_FALSE(arr.InsertObject(3, a));
    // One reference is the test's, the other the array's slot.
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(arr.ObjectAt<Probe>(0), b);

    // `GetObject` returns the item with a reference added for the caller, who must release it; the
    // count reaches 3 here.
    CRefCounter* got = arr.GetObject(1);
    EXPECT_EQ(got, a);
    EXPECT_EQ(a->GetRefCount(), 3);
    got->Release();
    // Past the end, `GetObject` answers null and adds no reference.
    EXPECT_EQ(arr.GetObject(2), nullptr);

    CGPtrArray copy;
    // Each appended object gets its own reference for the new slot: `a` goes from 2 back to 3.
    copy.AppendObjects(arr);
    EXPECT_EQ(a->GetRefCount(), 3);
    copy.ReleaseAll();
    // `ReleaseAll` drops every slot's reference and frees the block as well.
    EXPECT_EQ(copy.GetCapacity(), 0u);

    EXPECT_TRUE(arr.RemoveObjectAt(0));  // b: the array held a second reference
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(arr.GetCount(), 1u);
    // `ReleaseObjects` drops the references and empties the array but keeps its block, unlike
    // `ReleaseAll`.
    arr.ReleaseObjects();
    EXPECT_EQ(arr.GetCount(), 0u);
    EXPECT_GT(arr.GetCapacity(), 0u);  // the block stays
    EXPECT_EQ(deaths, 0);
    a->Release();
    b->Release();
    EXPECT_EQ(deaths, 2);
}

TEST(PtrArray, DeleteAllDeletesOwnedItems) {
    int deaths = 0;
    CGPtrArray arr;
    arr.Add(new Probe(1, &deaths));
    arr.Add(new Probe(2, &deaths));
    // `DeleteAll` deletes each item as the given type instead of releasing it, then frees the
    // block.
    arr.DeleteAll<Probe>();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(arr.GetCount(), 0u);
    EXPECT_EQ(arr.GetCapacity(), 0u);
}

TEST(BinarySearch, AnswersAndIndicesAsFixed) {
    const int items[] = {10, 20, 30, 40, 50};
    // `answer` is 1 for a match with `index` at it, 2 for no match with `index` at the insertion
    // point; `n` searches only the first `n` items, e.g. 45 in {10,20,30,40} lands at index 4.
    struct Case { int key; uint32_t n; int answer; int index; };
    const Case cases[] = {
        {25, 0, 2, 0},  {5, 1, 2, 0},   {15, 1, 2, 1},  {10, 1, 1, 0},
        {30, 5, 1, 2},  {50, 5, 1, 4},  {10, 5, 1, 0},  {5, 5, 2, 0},
        {35, 5, 2, 3},  {55, 5, 2, 5},  {45, 4, 2, 4},  {20, 2, 1, 1},
    };
    for (const Case& c : cases) {
        // -7 shows whether the search wrote the out value at all.
        int out = -7;
        EXPECT_EQ(BinarySearch(&c.key, items, c.n, sizeof(int), CompareInts, &out), c.answer) << c.key << " n=" << c.n;
        EXPECT_EQ(out, c.index) << c.key << " n=" << c.n;
    }
    int out = -7;
    const int key = 1;
    // An empty search succeeds with no items, answering not found at position 0.
    EXPECT_EQ(BinarySearch(&key, nullptr, 0, 4, CompareInts, &out), 2);
    EXPECT_EQ(out, 0);
    // A null array with a nonzero count is answered 3 and the out index set to -1.
    EXPECT_EQ(BinarySearch(&key, nullptr, 3, 4, CompareInts, &out), 3);
    EXPECT_EQ(out, -1);
    // A null comparator or null key is refused the same way, with answer 3.
    EXPECT_EQ(BinarySearch(&key, items, 3, 4, nullptr, &out), 3);
    EXPECT_EQ(BinarySearch(nullptr, items, 3, 4, CompareInts, &out), 3);
}

TEST(SortedPtrArray, KeepsOrderAndRefusesEqualItems) {
    int deaths = 0;
    // Slots hold `Probe` pointers, ordered by `value`.
    CGSortedPtrArray arr(CompareProbes);
    Probe* probes[] = {new Probe(30, &deaths), new Probe(10, &deaths), new Probe(20, &deaths)};
    for (Probe* p : probes)
        EXPECT_TRUE(arr.InsertObject(p));
    EXPECT_EQ(arr.ObjectAt<Probe>(0)->value, 10);
    EXPECT_EQ(arr.ObjectAt<Probe>(2)->value, 30);

    auto* twin = new Probe(20, &deaths);
    // An item equal to a present one counts as success but is not stored, so its reference count
    // stays at the test's 1.
    EXPECT_TRUE(arr.InsertObject(twin));  // present already: true, nothing added
    EXPECT_EQ(twin->GetRefCount(), 1);
    EXPECT_EQ(arr.GetCount(), 3u);
    EXPECT_EQ(arr.Insert(twin), 1);  // plain form answers the equal item's index
    // `Find` answers the stored equal item, not the key passed in.
    EXPECT_EQ(arr.Find(twin), probes[2]);
    EXPECT_FALSE(arr.InsertObject(nullptr));
    EXPECT_EQ(arr.Insert(nullptr), -1);

    // InsertAll: counts end one higher exactly where the item went in.
    CGPtrArray more;
    auto* fresh = new Probe(15, &deaths);
    more.AddObject(fresh);
    more.AddObject(twin);
    arr.InsertAll(more);
    // `fresh` holds the test's, `more`'s and `arr`'s references: 3. `twin` equals the stored 20
    // and is skipped, keeping 2.
    EXPECT_EQ(fresh->GetRefCount(), 3);
    EXPECT_EQ(twin->GetRefCount(), 2);
    EXPECT_EQ(arr.GetCount(), 4u);
    // Order is now 10, 15, 20, 30, so `fresh` sits at index 1.
    EXPECT_EQ(arr.ObjectAt<Probe>(1), fresh);

    more.ReleaseAll();
    arr.ReleaseAll();
    for (Probe* p : probes)
        p->Release();
    fresh->Release();
    twin->Release();
    EXPECT_EQ(deaths, 5);
}

TEST(SortedPtrArray, SortKeepingFirstEndsAsInsertingOneByOneWould) {
    // Plain values in the slots, many repeated, in a scrambled order: the
    // bulk form keeps the first of equal values (told apart by their tens)
    // and hands the rest over, as inserting in turn keeps the first.
    auto compareUnits = [](const void* keySlot, const void* itemSlot) {
        const auto a = *static_cast<const intptr_t*>(keySlot) % 10, b = *static_cast<const intptr_t*>(itemSlot) % 10;
        return static_cast<int>((a > b) - (a < b));
    };
    CGSortedPtrArray one(compareUnits), bulk(compareUnits);
    // The value 5 is placed first in both arrays, so it must survive ahead of every later value
    // with units digit 5.
    bulk.Add(reinterpret_cast<void*>(intptr_t{5}));  // already there: it stays
    one.Insert(reinterpret_cast<void*>(intptr_t{5}));
    uint32_t state = 7;
    for (int i = 0; i < 500; ++i) {
        // A linear congruential step gives a repeatable scramble without a library generator.
        state = state * 1103515245u + 12345u;
        // `10 * (i + 1)` makes each value's tens unique and rising with arrival order, so a kept
        // item shows which of the equal values survived.
        const auto value = static_cast<intptr_t>(10 * (i + 1) + (state >> 16) % 10);
        one.Insert(reinterpret_cast<void*>(value));
        bulk.Add(reinterpret_cast<void*>(value));
    }
    // Static so the capture-free callback can reach it without a capture.
    static std::vector<intptr_t> dropped;
    dropped.clear();
    bulk.SortKeepingFirst([](void* p) { dropped.push_back(reinterpret_cast<intptr_t>(p)); });
    ASSERT_EQ(bulk.GetCount(), one.GetCount());
    for (uint32_t i = 0; i < one.GetCount(); ++i)
        EXPECT_EQ(bulk.GetAt(i), one.GetAt(i)) << i;
    // Each of the 501 values is either kept or handed to the callback, never both or neither.
    EXPECT_EQ(dropped.size() + bulk.GetCount(), 501u);
}

TEST(PtrArray, FillingItemByItemCopiesEachSlotAFewTimesAtMost) {
    // A block grows by half of itself once that is more than the step: the
    // number of new blocks, and so of copies, grows with the log of the count.
    CGPtrArray arr;
    CGValueArray8<int> values;
    int blocks = 0, valueBlocks = 0;
    void** last = nullptr;
    uint32_t lastCapacity = 0;
    for (int i = 0; i < 200000; ++i) {
        ASSERT_TRUE(arr.AddItem(i));
        ASSERT_TRUE(values.Add(i));
        // A changed block address means a new block, and so a copy of every slot.
        if (arr.GetItems() != last)
            ++blocks;
        if (values.GetCapacity() != lastCapacity)
            ++valueBlocks;
        last = arr.GetItems();
        lastCapacity = values.GetCapacity();
    }
    EXPECT_LE(blocks, 32);
    EXPECT_LE(valueBlocks, 32);
    EXPECT_EQ(arr.IntAt(199999), 199999);
    EXPECT_EQ(*values.GetAt(123456), 123456);

    // Appending reserves for what is there plus what comes.
    CGPtrArray to;
    for (int round = 0; round < 3; ++round) {
        const uint32_t before = to.GetCapacity();
        to.AppendItems(arr);
        EXPECT_GE(to.GetCapacity(), to.GetCount());
        // Each append may reserve up to the existing count plus the incoming count, plus the step;
        // the bound allows this slack.
        EXPECT_LE(to.GetCapacity(), before + 2 * arr.GetCount() + 8) << round;
    }
    EXPECT_EQ(to.GetCount(), 600000u);
}

TEST(ValueArray8, GrowsByStepAndRemovesInPlace) {
    struct Pair { int a, b; };
    CGValueArray8<Pair> arr;
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(arr.Add({i, -i}));
    // Nine items overflow the first block of 8, which grows by the step to 16.
    EXPECT_EQ(arr.GetCapacity(), 16u);
    EXPECT_TRUE(arr.RemoveAt(0));
    // After the first removal the count is 8, so index 8 is out of range.
    EXPECT_FALSE(arr.RemoveAt(8));
    EXPECT_EQ(arr.GetCount(), 8u);
    // Removal shifts the later items down in the same block: the item once at 1 is now at 0.
    EXPECT_EQ(arr.GetAt(0)->a, 1);
    EXPECT_EQ(arr.GetAt(7)->b, -8);
    EXPECT_EQ(arr.GetAt(8), nullptr);
}
