/*
 * Tests the typed array templates built over the untyped pointer arrays. CGOwnedArray deletes what
 * it holds, CGRefArray keeps one reference per slot, CGBorrowedArray never frees, and each can sit
 * on CGSortedPtrArray with a comparator. Item counts its own destruction through a counter the
 * test owns, and Counted puts CRefCounter second among its bases, so a slot's address differs from
 * the item's. The last test checks that a typed view grows and answers exactly as a CGPtrArray
 * with the same grow step.
 */
#include "core/typed_array.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QX20;

namespace {

// An owned item that counts its deaths and notes how many items its owner
// still held while it died.
struct Item {
    Item(int v, int* deaths, const CGOwnedArray<Item>* owner = nullptr) : value(v), deaths(deaths), owner(owner) {}
    ~Item()
    {
        ++*deaths;
        if (owner)
            seen.push_back(owner->GetCount());
    }
    int value;
    int* deaths;
    const CGOwnedArray<Item>* owner;
    // Shared by every Item across tests, so the test that reads it clears it first.
    static inline std::vector<uint32_t> seen;
};

// A counted item whose counter is not its first base: the slot keeps the
// counter's address, the typed view must give back the item's.
struct Front {
    virtual ~Front() = default;
    int front = 7;
};
// CRefCounter follows Front, so a CRefCounter pointer to a Counted is offset from the Counted
// pointer itself.
struct Counted : Front, CRefCounter {
    Counted(int v, int* deaths) : value(v), deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int value;
    int* deaths;
};

int CompareCounted(const void* keySlot, const void* itemSlot)
{
    // Slots hold CRefCounter pointers; the static_cast down to Counted undoes the base offset
    // before value is read.
    const auto* a = static_cast<const Counted*>(*static_cast<const CRefCounter* const*>(keySlot));
    const auto* b = static_cast<const Counted*>(*static_cast<const CRefCounter* const*>(itemSlot));
    // Yields -1, 0 or 1 by comparing instead of subtracting, so large values cannot overflow.
    return (a->value > b->value) - (a->value < b->value);
}

int CompareItems(const void* keySlot, const void* itemSlot)
{
    const auto* a = *static_cast<const Item* const*>(keySlot);
    const auto* b = *static_cast<const Item* const*>(itemSlot);
    return (a->value > b->value) - (a->value < b->value);
}

} // namespace

TEST(TypedArray, OwnedArrayDeletesEveryItemOnceAndHandsTakenOnesOver) {
    int deaths = 0;
    Item* taken = nullptr;
    {
        CGOwnedArray<Item> a;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(a.Add(new Item(i, &deaths)));
        EXPECT_FALSE(a.Add(nullptr));
        EXPECT_EQ(a.PtrAt(2)->value, 2);
        EXPECT_EQ(a.PtrAt(5), nullptr);
        // Take removes slot 1 and hands the item back undeleted; the count drops to 4, which puts
        // index 4 past the end.
        taken = a.Take(1);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->value, 1);
        EXPECT_EQ(a.Take(4), nullptr);  // out of range after the take
        EXPECT_EQ(a.GetCount(), 4u);
        EXPECT_EQ(deaths, 0);
        // DeleteAll deletes the four items still held and frees the block.
        a.DeleteAll();
        EXPECT_EQ(deaths, 4);
        EXPECT_EQ(a.GetCount(), 0u);
        EXPECT_EQ(a.GetCapacity(), 0u);
        ASSERT_TRUE(a.InsertAt(0, new Item(9, &deaths)));
        // With one item held, index 1 would append but 2 is refused, so taken stays the test's to
        // delete.
        EXPECT_FALSE(a.InsertAt(2, taken)) << "past the end";
    }
    // The five are the four from DeleteAll plus the item valued 9.
    EXPECT_EQ(deaths, 5) << "the array's destructor deletes what it still holds";
    delete taken;
    EXPECT_EQ(deaths, 6);
}

TEST(TypedArray, OwnedItemsLeaveTheArrayBeforeTheyDie) {
    int deaths = 0;
    Item::seen.clear();
    {
        CGOwnedArray<Item> a;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(a.Add(new Item(i, &deaths, &a)));
    }
    EXPECT_EQ(deaths, 3);
    // The counts 2, 1, 0 show that each item left the array before its destructor ran.
    EXPECT_EQ(Item::seen, (std::vector<uint32_t>{2, 1, 0}));
}

TEST(TypedArray, CountedArrayHoldsOneReferencePerSlot) {
    int deaths = 0;
    auto* a = new Counted(1, &deaths);
    auto* b = new Counted(2, &deaths);
    {
        CGRefArray<Counted> arr;
        ASSERT_TRUE(arr.AddObject(a));
        ASSERT_TRUE(arr.InsertObject(0, b));
        ASSERT_TRUE(arr.AddObject(a));
        EXPECT_FALSE(arr.AddObject(nullptr));
        EXPECT_FALSE(arr.InsertObject(4, b));
        // a sits in two slots, so its own reference plus 2 makes 3; b sits in one, making 2.
        EXPECT_EQ(a->GetRefCount(), 3);
        EXPECT_EQ(b->GetRefCount(), 2);
        // The typed view answers the item, not its counter's address.
        EXPECT_EQ(arr.ObjectAt(0), b);
        EXPECT_EQ(arr.ObjectAt(1)->value, 1);
        // front is read through the Front base, which shows that ObjectAt returned the adjusted
        // Counted pointer.
        EXPECT_EQ(arr.ObjectAt(1)->front, 7);
        EXPECT_EQ(arr.ObjectAt(3), nullptr);
        EXPECT_EQ(b->GetRefCount(), 2) << "ObjectAt adds no reference";
        // GetObject adds a reference, which the caller must release.
        Counted* got = arr.GetObject(0);
        EXPECT_EQ(got, b);
        EXPECT_EQ(b->GetRefCount(), 3);
        got->Release();
        EXPECT_TRUE(arr.Swap(0, 2));
        EXPECT_EQ(arr.ObjectAt(2), b);
        // RemoveObjectAt releases b's slot reference; the second call fails because only two slots
        // remain.
        EXPECT_TRUE(arr.RemoveObjectAt(2));
        EXPECT_FALSE(arr.RemoveObjectAt(2));
        EXPECT_EQ(b->GetRefCount(), 1);
    }
    EXPECT_EQ(a->GetRefCount(), 1) << "the array's destructor releases what it still holds";
    EXPECT_EQ(deaths, 0);
    a->Release();
    b->Release();
    EXPECT_EQ(deaths, 2);

    // The last reference held by the array: clearing it destroys the item.
    CGRefArray<Counted> arr;
    auto* c = new Counted(3, &deaths);
    ASSERT_TRUE(arr.AddObject(c));
    // After the test's own Release the array holds the only reference, so ReleaseObjects destroys
    // c.
    c->Release();
    arr.ReleaseObjects();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(arr.GetCount(), 0u);
    // One add left 8 slots allocated; ReleaseAll frees those too.
    EXPECT_EQ(arr.GetCapacity(), 8u) << "ReleaseObjects keeps the block";
    arr.ReleaseAll();
    EXPECT_EQ(arr.GetCapacity(), 0u);
}

TEST(TypedArray, SortedCountedArrayFindsByItemAndAddsNoDoubleReference) {
    int deaths = 0;
    // The sorted base orders by CompareCounted, so inserting 5, 1, 3 yields 1, 3, 5.
    CGRefArray<Counted, CGSortedPtrArray> arr(CompareCounted);
    Counted* items[] = {new Counted(5, &deaths), new Counted(1, &deaths), new Counted(3, &deaths)};
    for (Counted* c : items)
        ASSERT_TRUE(arr.InsertObject(c));
    // probe is never inserted; Find matches it by value 3 and returns the stored item.
    Counted probe(3, &deaths);
    EXPECT_EQ(arr.Find(&probe), items[2]);
    EXPECT_EQ(arr.FindIndex(&probe), 1);
    ASSERT_TRUE(arr.InsertObject(items[2])) << "an equal item is found, not added";
    EXPECT_EQ(arr.GetCount(), 3u);
    // One reference comes from creation and one from the single slot; the repeated insert added
    // none.
    EXPECT_EQ(items[2]->GetRefCount(), 2);
    EXPECT_EQ(arr.ObjectAt(0)->value, 1);
    EXPECT_EQ(arr.ObjectAt(2)->value, 5);
    for (Counted* c : items)
        c->Release();
    EXPECT_EQ(deaths, 0);
    arr.ReleaseAll();
    EXPECT_EQ(deaths, 3);
}

TEST(TypedArray, BorrowedArrayNeverFreesItsItems) {
    int deaths = 0;
    std::vector<Item> items;
    // Reserving keeps the items' addresses fixed while the arrays hold pointers to them.
    items.reserve(3);
    for (int v : {4, 2, 8})
        items.emplace_back(v, &deaths);
    {
        CGBorrowedArray<Item, CGSortedPtrArray> sorted(CompareItems);
        CGBorrowedArray<Item> plain;
        for (Item& it : items) {
            EXPECT_GE(sorted.Insert(&it), 0);
            EXPECT_TRUE(plain.Add(&it));
        }
        // The sorted order is 2, 4, 8, so inserting the 4 again returns its index 1 and adds
        // nothing.
        EXPECT_EQ(sorted.Insert(&items[0]), 1) << "the equal item's index";
        EXPECT_EQ(sorted.PtrAt(0)->value, 2);
        EXPECT_EQ(sorted.Find(&items[2]), &items[2]);
        EXPECT_EQ(sorted.FindIndex(&items[2]), 2);
        EXPECT_TRUE(sorted.RemoveAt(0));
        EXPECT_EQ(sorted.FindIndex(&items[1]), -1);
        EXPECT_EQ(plain.PtrAt(1), &items[1]);
        // Index 3 equals the count, which appends.
        EXPECT_TRUE(plain.InsertAt(3, &items[1]));
        EXPECT_EQ(plain.GetCount(), 4u);
    }
    EXPECT_EQ(deaths, 0);
    items.clear();
    EXPECT_EQ(deaths, 3);
}

TEST(TypedArray, TypedViewsGrowAndAnswerLikeTheUntypedArray) {
    int deaths = 0;
    Item one(1, &deaths);
    // Both arrays use a grow step of 3, so their capacities must agree after every add and insert.
    CGPtrArray raw(3);
    CGBorrowedArray<Item> typed(3);
    EXPECT_EQ(typed.GetGrowStep(), 3);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(typed.Add(&one), raw.Add(&one));
        EXPECT_EQ(typed.GetCapacity(), raw.GetCapacity()) << "after add " << i;
    }
    const uint32_t positions[] = {0, 4, 7, 9};
    for (uint32_t at : positions) {
        // Over these inserts the count runs from 7 to 11, so each position lies within range when
        // it is used.
        EXPECT_EQ(typed.InsertAt(at, &one), raw.InsertValueAt(at, reinterpret_cast<intptr_t>(&one))) << at;
        EXPECT_EQ(typed.GetCapacity(), raw.GetCapacity()) << at;
    }
    for (uint32_t at : positions)
        EXPECT_EQ(typed.RemoveAt(at), raw.RemoveAt(at)) << at;
    EXPECT_EQ(typed.Swap(0, 8), raw.Swap(0, 8));
    EXPECT_EQ(typed.GetCount(), raw.GetCount());
    typed.Free();
    EXPECT_EQ(typed.GetCapacity(), 0u);
}
