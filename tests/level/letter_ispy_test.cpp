// The I-spy letter's list: groups by stem, seeded picks, the text lines in the
// container, the number object's total, the old list and the container that
// is made when missing. Container, text line and number are stand-ins made
// through the object factory, as the real classes live above this layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/ref_counter.h"
#include "core/typed_array.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_vm.h"

using namespace QX20;

namespace {

class NamedObject : public CGLevelObject {
public:
    explicit NamedObject(int32_t type, const char16_t* name = nullptr)
    {
        m_nCLSID = type;
        m_strName.Assign(name);
    }
    const char16_t* GetName() const override { return m_strName.GetBuffer(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }

    CGString m_strName;
};

// A container: children in order, found by exact name.
class ContainerStandIn : public NamedObject {
public:
    ContainerStandIn() : NamedObject(LOTID_Container) {}
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return static_cast<int>(m_arr.GetCount()); }
    CGLevelObject* GetChild(int i) const override
    {
        // Out-of-range indexes give null; a child that is found is returned with a reference
        // added, which the caller must release.
        CGLevelObject* c = i >= 0 && i < GetChildCount() ? m_arr.ObjectAt(static_cast<uint32_t>(i)) : nullptr;
        if (c)
            c->AddRef();
        return c;
    }
    // Null children are refused.
    bool AddChild(CGLevelObject* o) override { return o && m_arr.AddObject(o); }
    bool RemoveChildAt(int i) override
    {
        return i >= 0 && i < GetChildCount() && m_arr.RemoveObjectAt(static_cast<uint32_t>(i));
    }
    CGLevelObject* FindChild(const char16_t* name) override
    {
        for (int i = 0; i < GetChildCount(); ++i) {
            CGLevelObject* c = m_arr.ObjectAt(static_cast<uint32_t>(i));
            // The first match in child order wins, so a same-named child added earlier hides later
            // ones; SetUp relies on this with its decoy "tmpl".
            if (SameLetterName(c->GetName(), name)) {
                c->AddRef();
                return c;
            }
        }
        return nullptr;
    }
    std::vector<std::u16string> Names() const
    {
        // Names are read without taking references; this is only for assertions.
        std::vector<std::u16string> out;
        for (int i = 0; i < GetChildCount(); ++i)
            out.emplace_back(m_arr.ObjectAt(static_cast<uint32_t>(i))->GetName());
        return out;
    }

    CGRefArray<CGLevelObject> m_arr;
};

// A text line: its counter is set through the property table, which rebuilds the text.
class TextLineStandIn : public NamedObject {
public:
    TextLineStandIn() : NamedObject(LOTID_TextString) {}
    // The counter is copied but the rebuild count is not, so a fresh clone starts at 0 rebuilds
    // and one counter write leaves it at 1.
    CGLevelObject* Clone() const override
    {
        auto* c = new TextLineStandIn;
        c->m_strName = m_strName;
        c->m_nCounter = m_nCounter;
        return c;
    }
    bool SetParamValue(const char16_t* name, const CEditParamValue& v) override
    {
        // Any other property name is refused and triggers no rebuild.
        if (!SameLetterName(name, u"m_nCounter"))
            return false;
        m_nCounter = v.m_nValue;
        ++m_nRebuilds;
        return true;
    }
    int32_t m_nCounter = 1;
    int m_nRebuilds = 0;
};

class NumberStandIn : public NamedObject {
public:
    explicit NumberStandIn(const char16_t* name) : NamedObject(LOTID_Number, name) {}
    bool SetParamValue(const char16_t* name, const CEditParamValue& v) override
    {
        if (!SameLetterName(name, u"m_nTrueValue"))
            return false;
        m_nTrueValue = v.m_nValue;
        return true;
    }
    // Starts at -1 so a test can tell that no total was ever written.
    int32_t m_nTrueValue = -1;
};

// Factory function that SetUp registers, so a missing list container is created as a
// ContainerStandIn.
CGLevelObject* NewContainer() { return new ContainerStandIn; }

template <class T>
T* Child(ContainerStandIn& c, int i)
{
    // No reference is added and the cast is unchecked; it is only used on children whose type the
    // test knows.
    return static_cast<T*>(c.m_arr.ObjectAt(static_cast<uint32_t>(i)));
}

class ISpyList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterLevelObjectType(LOTID_Container, &NewContainer));
        auto* line = new TextLineStandIn;
        line->SetName(u"tmpl");
        // A text line of another name and an object of another type with the name come first.
        m_templates->AddChild(CRefPtr<CGLevelObject>::Adopt(new TextLineStandIn).Get());
        m_templates->AddChild(CRefPtr<CGLevelObject>::Adopt(new NamedObject(LOTID_Static, u"tmpl")).Get());
        m_templates->AddChild(line);
        // Drops the creation reference, leaving the templates frame as the line's only owner.
        line->Release();
        // Before any run the root holds only the number, so the child counts of 2 seen later mean
        // number plus one other object.
        m_root->AddChild(m_number.Get());
        for (const char16_t* n : {u"key_1", u"key_2", u"lamp_1", u"coin_1", u"coin_2", u"coin_3", u"compass"})
            m_letter.GetFullSet().Insert(n);
    }
    void TearDown() override { RegisterLevelObjectType(LOTID_Container, nullptr); }

    bool Run(int pickCount, const char16_t* container = u"list", const char16_t* tmpl = u"tmpl")
    {
        // The number ID is always "total", matching m_number.
        return m_letter.Materialize(m_root.Get(), m_templates.Get(), pickCount, container, tmpl, u"total");
    }
    ContainerStandIn* List()
    {
        CGLevelObject* c = m_root->FindChild(u"list");
        if (c)
            c->Release();  // the root keeps it
        return static_cast<ContainerStandIn*>(c);
    }
    std::vector<std::u16string> Set() const
    {
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < m_letter.GetSet().GetCount(); ++i)
            out.emplace_back(m_letter.GetSet().GetAt(i));
        return out;
    }

    CRefPtr<ContainerStandIn> m_root = CRefPtr<ContainerStandIn>::Adopt(new ContainerStandIn);
    CRefPtr<ContainerStandIn> m_templates = CRefPtr<ContainerStandIn>::Adopt(new ContainerStandIn);
    CRefPtr<NumberStandIn> m_number = CRefPtr<NumberStandIn>::Adopt(new NumberStandIn(u"total"));
    CGISpyLetter m_letter;
};

} // namespace

TEST_F(ISpyList, ThreeGroupsOfSixNamesAreAllTakenInTheGeneratorsOrder)
{
    // Groups in sorted order of the full set: coin (3), key (2), lamp (1);
    // "compass" has no '_' and belongs to none.
    const char16_t* stems[] = {u"coin_i", u"key_i", u"lamp_i"};
    const int sizes[] = {3, 2, 1};
    SeedRandom(4242);
    // Mirrors a draw without replacement: each step takes Random() % remaining, so if the first
    // draw gives 1, the key group comes first and {0, 2} remain.
    std::vector<int> candidates = {0, 1, 2};
    std::vector<int> order;
    while (!candidates.empty()) {
        const size_t j = static_cast<size_t>(Random()) % candidates.size();
        order.push_back(candidates[j]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(j));
    }

    // Reseeding replays the same sequence for Materialize, so the predicted order must match the
    // lines.
    SeedRandom(4242);
    ASSERT_TRUE(Run(3));
    // The set lists names in sorted group order whatever the draw order; only the lines follow the
    // draw.
    EXPECT_EQ(Set(), (std::vector<std::u16string>{u"coin_1", u"coin_2", u"coin_3", u"key_1", u"key_2", u"lamp_1"}));
    ContainerStandIn* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::u16string(list->GetName()), u"list");
    // Laid out by the hidden-object list, never taken as an inventory item.
    EXPECT_EQ(list->m_nInventoryCategory, InvCat_TextItems);
    ASSERT_EQ(list->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* line = Child<TextLineStandIn>(*list, i);
        EXPECT_EQ(std::u16string(line->GetName()), stems[order[static_cast<size_t>(i)]]);
        EXPECT_EQ(line->m_nCounter, sizes[order[static_cast<size_t>(i)]]);
        EXPECT_EQ(line->m_nRebuilds, 1);
    }
    // 3 coins + 2 keys + 1 lamp = 6.
    EXPECT_EQ(m_number->m_nTrueValue, 6);
    // The root holds the number and the one container it was given.
    EXPECT_EQ(m_root->GetChildCount(), 2);
}

TEST_F(ISpyList, FewerPicksTakeTheDrawnGroupsOnly)
{
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        // One pick uses only the first draw; for example, a result of 0 picks the coins and gives
        // a total of 3.
        const int first = Random() % 3;
        const std::vector<std::vector<std::u16string>> groups = {
            {u"coin_1", u"coin_2", u"coin_3"}, {u"key_1", u"key_2"}, {u"lamp_1"}};
        SeedRandom(seed);
        ASSERT_TRUE(Run(1));
        EXPECT_EQ(Set(), groups[static_cast<size_t>(first)]);
        EXPECT_EQ(m_number->m_nTrueValue, static_cast<int>(groups[static_cast<size_t>(first)].size()));
    }
    // More picks than groups take every group once.
    ASSERT_TRUE(Run(50));
    // 50 picks against 3 groups still yield each of the six grouped names once.
    EXPECT_EQ(Set().size(), 6u);
    EXPECT_EQ(m_number->m_nTrueValue, 6);
}

TEST_F(ISpyList, TheNextEventFindsTheContainerAndClearsTheOldList)
{
    ASSERT_TRUE(Run(3));
    ContainerStandIn* list = List();
    ASSERT_NE(list, nullptr);
    // Something named like a member of the current set sits in the container.
    list->AddChild(CRefPtr<CGLevelObject>::Adopt(new NamedObject(LOTID_Static, u"coin_2")).Get());
    list->AddChild(CRefPtr<CGLevelObject>::Adopt(new NamedObject(LOTID_Static, u"other")).Get());

    // A pick count of 0 empties the set and adds no line; the earlier lines stay.
    ASSERT_TRUE(Run(0));
    EXPECT_TRUE(Set().empty());
    EXPECT_EQ(m_root->GetChildCount(), 2);  // the same container, not a second one
    EXPECT_EQ(List(), list);
    const std::vector<std::u16string> names = list->Names();
    // 3 old lines + coin_2 + other = 5 children; removing coin_2 leaves 4, with "other" last at
    // index 3.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[3], u"other");
    for (const auto& n : names)
        EXPECT_NE(n, u"coin_2");
    // An empty pick still writes the total, here 0.
    EXPECT_EQ(m_number->m_nTrueValue, 0);
}

TEST_F(ISpyList, MissingPiecesStopTheListAfterTheSetIsEmptied)
{
    struct Row {
        const char16_t* container;
        const char16_t* tmpl;
        bool makesContainer;
    };
    const Row rows[] = {
        {u"", u"tmpl", false},     // no container id
        {u"list", u"", false},     // no template name
        {nullptr, nullptr, false},
        {u"list", u"nope", true},  // no such template: the container is made, nothing added
    };
    // Rows run in order and only the last one creates the container, so the earlier rows find no
    // list.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.container ? "c" : "null") << (row.tmpl ? "t" : "null"));
        // Each row starts with a non-empty set, to show that a failing run still empties it.
        m_letter.GetSet().Insert(u"key_1");
        EXPECT_FALSE(Run(3, row.container, row.tmpl));
        EXPECT_TRUE(Set().empty());
        EXPECT_EQ(List() != nullptr, row.makesContainer);
        if (List()) {
            EXPECT_EQ(List()->GetChildCount(), 0);
        }
        // No failing run writes the total.
        EXPECT_EQ(m_number->m_nTrueValue, -1);
    }
    // Without a root frame nothing is made either.
    m_letter.GetSet().Insert(u"key_1");
    EXPECT_FALSE(m_letter.Materialize(nullptr, m_templates.Get(), 3, u"list", u"tmpl", u"total"));
    EXPECT_TRUE(Set().empty());
}

TEST_F(ISpyList, AnObjectOfTheContainerIdThatIsNoContainerStopsTheList)
{
    // A non-container already holds the container ID, so nothing is made and the root keeps only
    // the number and this object.
    m_root->AddChild(CRefPtr<CGLevelObject>::Adopt(new NamedObject(LOTID_Static, u"list")).Get());
    EXPECT_FALSE(Run(3));
    EXPECT_TRUE(Set().empty());
    EXPECT_EQ(m_root->GetChildCount(), 2);
    EXPECT_EQ(m_number->m_nTrueValue, -1);
}

TEST_F(ISpyList, OnlyAnISpyLetterActsAndOnlyOnAnISpyEvent)
{
    auto ispyEvent = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_ISpyEvent));
    auto other = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdEvent));
    ASSERT_TRUE(ispyEvent);
    ASSERT_TRUE(other);
    m_letter.GetSet().Insert(u"key_1");
    // A non-I-spy event returns false and leaves the set untouched; a null event also returns
    // false.
    EXPECT_FALSE(m_letter.OnISpyEvent(nullptr, other.Get()));
    EXPECT_EQ(Set().size(), 1u);
    EXPECT_FALSE(m_letter.OnISpyEvent(nullptr, nullptr));
    // Without an engine the event still empties the set.
    EXPECT_TRUE(m_letter.OnISpyEvent(nullptr, ispyEvent.Get()));
    EXPECT_TRUE(Set().empty());

    CGSimpleLetter simple;
    CGSetLetter set;
    // Only the I-spy letter handles the event; the simple and set letters return false.
    EXPECT_FALSE(simple.OnISpyEvent(nullptr, ispyEvent.Get()));
    EXPECT_FALSE(set.OnISpyEvent(nullptr, ispyEvent.Get()));
}

TEST_F(ISpyList, TheEngineSuppliesItsFramesAndTheTestModeTakesEveryGroup)
{
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel);
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    auto line = CRefPtr<TextLineStandIn>::Adopt(new TextLineStandIn);
    line->SetName(u"tmpl");
    ASSERT_TRUE(templates->AddChild(line.Get()));
    auto number = CRefPtr<NumberStandIn>::Adopt(new NumberStandIn(u"total"));
    ASSERT_TRUE(root->AddChild(number.Get()));
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    ASSERT_TRUE(level->InitLogic());
    CGLogicVM* vm = level->PeekLogicVM();
    ASSERT_NE(vm, nullptr);

    auto event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_ISpyEvent));
    auto* ispy = static_cast<CGISpyEvent*>(event.Get());
    // One pick takes a single group, and the largest group has 3 names, hence at most 3.
    ispy->m_nSubSetElementsCount = 1;
    ispy->m_strISpyContainerID.Assign(u"list");
    ispy->m_strTemplateStringName.Assign(u"tmpl");
    ispy->m_strNumberObjectID.Assign(u"total");

    EXPECT_TRUE(m_letter.OnISpyEvent(vm, event.Get()));
    EXPECT_LE(Set().size(), 3u);
    EXPECT_EQ(number->m_nTrueValue, static_cast<int>(Set().size()));
    CGLevelObject* list = root->FindChild(u"list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetChildCount(), 1);
    list->Release();

    // The hidden-object test mode takes the whole full set.
    ASSERT_TRUE(level->SetLevelVariable(u"SysVar_HOTestMode", true, false));
    // With test mode on, the same one-pick event takes all six grouped names; "compass" stays out,
    // as it is in no group.
    EXPECT_TRUE(m_letter.OnISpyEvent(vm, event.Get()));
    EXPECT_EQ(Set().size(), 6u);
    EXPECT_EQ(number->m_nTrueValue, 6);
    level->CleanUp(nullptr);
}
