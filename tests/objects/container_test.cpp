// Containers and hint objects: paths, hit tests, depth, alive rules, clones,
// and their records (golden bytes written by hand).

#include <gtest/gtest.h>

#include <string>

#include "container_support.h"
#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "objects/container.h"
#include "objects/hint_object.h"
#include "objects/scene_objects.h"
#include "render/renderer.h"
#include "support/core_records.h"

using namespace QX20;
using namespace objtest;

namespace {

// Adopt takes over the sole reference held by the fresh object, so the CRefPtr alone owns it.
template <class T>
CRefPtr<T> ContainerMake()
{
    return CRefPtr<T>::Adopt(new T);
}

// Wraps a fresh Box the same way, with its hit rectangle and depth.
CRefPtr<Box> MakeBox(const char16_t* name, float left, float top, float right, float bottom, float z)
{
    return CRefPtr<Box>::Adopt(new Box(name, left, top, right, bottom, z));
}

// Children hold their container: the owner breaks the links before letting go.
struct Cleared {
    // Declared after the CRefPtr it guards, it is destroyed first, so Clear breaks the child links
    // before that last reference is released.
    explicit Cleared(CGLevelObject* o) : p(o) {}
    ~Cleared() { p->Clear(); }
    CGLevelObject* p;
};

// Prints "(none)" for a null pointer, so a failed lookup still gives a readable message.
std::u16string NameOf(const CGLevelObject* o) { return o ? std::u16string(o->GetName()) : u"(none)"; }

class ContainerRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEventKinds();
        RegisterSceneObjects();
    }

    // Writes the object to a file in the temporary directory and returns the bytes that land
    // there.
    std::string Bytes(const CGLevelObject& o)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, o); });
    }
    // Reads with blLoadNow set and, when asked, reports how many bytes the read left unconsumed.
    CRefPtr<CGLevelObject> ReadObject(const std::string& bytes, int64_t* left = nullptr)
    {
        qxtest::FileWith in(m_dir, bytes);
        auto o = leveltest::ReadObject(in.f, {.blLoadNow = true});
        if (left)
            *left = in.f.GetBytesLeft();
        return o;
    }

    qxtest::TempDir m_dir;
};

} // namespace

// Paths are backslash-separated and start with the container's own name. A trailing backslash is
// accepted and names match exactly. An empty or null path finds nothing.
TEST(Container, PathsNameTheContainerItsChildrenAndGrandchildren)
{
    auto outer = ContainerMake<CGContainerLevelObject>();
    Cleared c1(outer.Get());
    auto inner = ContainerMake<CGContainerLevelObject>();
    outer->SetName(u"a");
    inner->SetName(u"b");
    auto leaf = MakeBox(u"c", 0, 0, 1, 1, 0);
    inner->AddChild(leaf.Get());
    outer->AddChild(inner.Get());

    struct Row {
        const char16_t* path;
        const CGLevelObject* expected;
    } rows[] = {
        {u"a", outer.Get()},
        {u"a\\", outer.Get()},
        {u"a\\b", inner.Get()},
        {u"a\\b\\", inner.Get()},
        {u"a\\b\\c", leaf.Get()},
        {u"a\\x", nullptr},
        {u"a\\b\\x", nullptr},
        {u"x\\b", nullptr},
        {u"b\\c", nullptr},  // a path starts at the container itself
        {u"A", nullptr},     // exact code units
        {u"", nullptr},
        {nullptr, nullptr},
    };
    int row = 0;
    for (const Row& r : rows) {
        // FindByPath hands back a reference that is adopted here and released after the row.
        CRefPtr<CGLevelObject> found = CRefPtr<CGLevelObject>::Adopt(outer->FindByPath(r.path));
        EXPECT_EQ(found.Get(), r.expected) << "row " << row;
        ++row;
    }
}

TEST(Container, ChildrenTakeTheFrameAndParentAndLoseThemOnRemoval)
{
    // A container serves as the frame link, since the frame pointer only has to be passed through.
    auto frame = ContainerMake<CGContainerLevelObject>();  // any node serves as the frame link
    Cleared c0(frame.Get());
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c1(cont.Get());
    cont->SetLevelFrame(frame.Get());
    auto box = MakeBox(u"b", 0, 0, 1, 1, 0);
    // A null child is refused. A real child takes the container's frame and becomes the child's
    // parent.
    EXPECT_FALSE(cont->AddChild(nullptr));
    ASSERT_TRUE(cont->AddChild(box.Get()));
    EXPECT_EQ(box->GetLevelFrame(), frame.Get());
    EXPECT_EQ(box->GetParentObject(), cont.Get());
    EXPECT_EQ(cont->IndexOfChild(box.Get()), 0);

    auto stranger = MakeBox(u"s", 0, 0, 1, 1, 0);
    // A non-child or an out-of-range index is refused, and the real child stays in place until its
    // own removal.
    EXPECT_FALSE(cont->RemoveChild(stranger.Get()));
    EXPECT_FALSE(cont->RemoveChildAt(5));
    EXPECT_TRUE(cont->RemoveChild(box.Get()));
    EXPECT_EQ(box->GetLevelFrame(), nullptr);
    EXPECT_EQ(box->GetParentObject(), nullptr);
    EXPECT_EQ(cont->GetChildCount(), 0);
}

// At container position (100, 50), the point (105, 55) becomes local (5, 5), inside both boxes.
// The smaller z is nearer: row 2 picks the box at 3, row 3 the box at 2. Equal depths keep the
// earlier child. World (5, 5) becomes local (-95, -45) and misses both boxes.
TEST(Container, ChildAtPointPicksTheNearestAndTheEarlierOnEqualDepths)
{
    struct Row {
        float z1, z2;
        const char16_t* expected;
    } rows[] = {
        {5.0f, 5.0f, u"first"},
        {5.0f, 3.0f, u"second"},
        {2.0f, 3.0f, u"first"},
    };
    for (const Row& r : rows) {
        auto cont = ContainerMake<CGContainerLevelObject>();
        Cleared c(cont.Get());
        cont->SetPosition(100.0f, 50.0f, 0.0f);
        cont->AddChild(MakeBox(u"first", 0, 0, 10, 10, r.z1).Get());
        cont->AddChild(MakeBox(u"second", 0, 0, 10, 10, r.z2).Get());
        CRefPtr<CGLevelObject> hit = CRefPtr<CGLevelObject>::Adopt(cont->ChildAtPoint(105.0f, 55.0f, 0));
        EXPECT_EQ(NameOf(hit.Get()), r.expected) << r.z1 << " " << r.z2;
        // The point is moved into the container's space.
        CRefPtr<CGLevelObject> miss = CRefPtr<CGLevelObject>::Adopt(cont->ChildAtPoint(5.0f, 5.0f, 0));
        EXPECT_EQ(miss.Get(), nullptr);
    }
}

// The nearer box lacks kFlagEnable, so only the farther box at z 9 qualifies.
TEST(Container, ChildAtPointSkipsChildrenWithoutTheRequiredFlags)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c(cont.Get());
    auto nearer = MakeBox(u"near", 0, 0, 10, 10, 1.0f);
    auto farther = MakeBox(u"far", 0, 0, 10, 10, 9.0f);
    farther->m_nFlags |= kFlagEnable;
    cont->AddChild(nearer.Get());
    cont->AddChild(farther.Get());
    CRefPtr<CGLevelObject> hit = CRefPtr<CGLevelObject>::Adopt(cont->ChildAtPoint(5.0f, 5.0f, kFlagEnable));
    EXPECT_EQ(hit.Get(), farther.Get());
}

// With no children, the depth is 1e38 plus the container's own z of 3. HitTest still writes that
// depth while returning false.
TEST(Container, EmptyContainerHasFarDepthNoHitNoBoundsAndAliveByItsSwitch)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    cont->SetPosition(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(cont->GetRealZ(), 1e38f + 3.0f);
    float depth = 0.0f;
    EXPECT_FALSE(cont->HitTest(0.0f, 0.0f, &depth));
    EXPECT_EQ(depth, 1e38f + 3.0f);
    CGRect rc{};
    EXPECT_FALSE(cont->GetBoundingRect(rc, false));
    EXPECT_TRUE(cont->IsAlive());
    // Once removal of dead children is switched on, having no children at all makes the container
    // dead.
    cont->m_blRemoveIfDeadChilds = true;
    EXPECT_FALSE(cont->IsAlive());

    auto hint = ContainerMake<CGHintLevelObject>();
    EXPECT_FALSE(hint->IsAlive());  // a hint with nothing to show is dead whatever the switch
}

// A highlight attached to an object holds a child that links back to it:
// detaching it (a hint taken away, or a new one over it) must free it all the
// same, not leave the two keeping each other alive.
TEST(Container, ADetachedHintWithAChildIsLetGo)
{
    // Round 0 detaches the hint; round 1 replaces it with another box. Either way the hint and its
    // child must end up held only by this test's pointers, which is a count of 1.
    auto holder = MakeBox(u"item", 0, 0, 1, 1, 0);
    for (int round = 0; round < 2; ++round) {
        auto hint = ContainerMake<CGHintLevelObject>();
        auto ring = MakeBox(u"ring", 0, 0, 1, 1, 0);
        ASSERT_TRUE(hint->AddChild(ring.Get()));
        holder->AttachObject(hint.Get());
        EXPECT_EQ(holder->GetAttachedObject(), hint.Get());
        // Taken away in the first round; replaced by nothing new in the second.
        if (round == 0)
            holder->DetachObject();
        else
            holder->AttachObject(MakeBox(u"other", 0, 0, 1, 1, 0).Get());
        EXPECT_EQ(hint->GetRefCount(), 1) << "round " << round << ": something still holds the hint";
        EXPECT_EQ(ring->GetRefCount(), 1) << "round " << round << ": the hint still holds its child";
    }
    // Releases the box attached in the last round, which would otherwise stay held.
    holder->DetachObject();
}

// With the switch on, the container stays alive while at least one child is.
TEST(Container, AliveWhileAnyChildIsWhenAsked)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c(cont.Get());
    cont->m_blRemoveIfDeadChilds = true;
    auto a = MakeBox(u"a", 0, 0, 1, 1, 0);
    auto b = MakeBox(u"b", 0, 0, 1, 1, 0);
    cont->AddChild(a.Get());
    cont->AddChild(b.Get());
    a->m_blAlive = false;
    EXPECT_TRUE(cont->IsAlive());
    b->m_blAlive = false;
    EXPECT_FALSE(cont->IsAlive());
}

// Container at (10, 20, 1). Box a spans 0..4 x 0..4 at z 7; box b spans 2..6 x -3..2 at z 5. Local
// (3, 1) is inside both, and the nearer b gives 5 + 1 = 6.
TEST(Container, HitDepthAndBoundsAddThePosition)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c(cont.Get());
    cont->SetPosition(10.0f, 20.0f, 1.0f);
    cont->AddChild(MakeBox(u"a", 0, 0, 4, 4, 7.0f).Get());
    cont->AddChild(MakeBox(u"b", 2, -3, 6, 2, 5.0f).Get());

    float depth = 0.0f;
    EXPECT_TRUE(cont->HitTest(13.0f, 21.0f, &depth));
    EXPECT_EQ(depth, 6.0f);  // nearest child, plus the container's z
    EXPECT_EQ(cont->GetRealZ(), 6.0f);

    CGRect local{};
    ASSERT_TRUE(cont->GetBoundingRect(local, false));
    // Bounds are min and max over the children plus the position. Left is min(0, 2) + 10 = 10, top
    // min(0, -3) + 20 = 17, right max(4, 6) + 10 = 16, and bottom max(4, 2) + 20 = 24. Depth is 7
    // + 1 = 8.
    EXPECT_EQ(local.left, 10.0f);
    EXPECT_EQ(local.top, 17.0f);
    EXPECT_EQ(local.right, 16.0f);
    EXPECT_EQ(local.bottom, 24.0f);
    EXPECT_EQ(local.z, 8.0f);  // the first child's depth
    CGRect world{};
    ASSERT_TRUE(cont->GetBoundingRect(world, true));
    // Box adds its world position, which already includes the container's, so the world rectangle
    // equals the local one.
    EXPECT_EQ(world.left, 10.0f);  // the children's world rectangles are final
    EXPECT_EQ(world.bottom, 24.0f);
}

// The drag delta is added only in the mouse-cursor view mode: 100 + 10 and 100 + 20.
TEST(Container, PositionTakesTheDragDeltaInCursorMode)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    cont->m_vDragPosDelta = {10.0f, 20.0f, 0.0f};
    cont->SetPosition(100.0f, 100.0f, 0.0f);
    EXPECT_EQ(cont->GetPosition(), (CGVector3{100.0f, 100.0f, 0.0f}));
    cont->SetViewMode(LOVM_MouseCursor);
    cont->SetPosition(100.0f, 100.0f, 0.0f);
    EXPECT_EQ(cont->GetPosition(), (CGVector3{110.0f, 120.0f, 0.0f}));
}

TEST(Container, DrawsShownChildrenUnderItsTransformButNotThoseInFlight)
{
    CQXRenderer renderer;
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c(cont.Get());
    cont->SetPosition(30.0f, 40.0f, 0.0f);
    auto shown = MakeBox(u"shown", 0, 0, 1, 1, 0);
    auto hidden = MakeBox(u"hidden", 0, 0, 1, 1, 0);
    hidden->m_nFlags = 0;
    auto fading = MakeBox(u"fading", 0, 0, 1, 1, 0);
    fading->m_nFlags = kFlagAlphaFadeOut;
    auto flying = MakeBox(u"flying", 0, 0, 1, 1, 0);
    flying->m_nFlags |= kFlagInFlight;
    for (Box* b : {shown.Get(), hidden.Get(), fading.Get(), flying.Get()})
        cont->AddChild(b);

    // Drawing without a renderer fails before any child is touched.
    EXPECT_FALSE(cont->Draw(nullptr));
    EXPECT_TRUE(cont->Draw(&renderer));
    // Box "hidden" has no flags and is skipped. Box "fading" has only kFlagAlphaFadeOut, yet it is
    // drawn. Box "flying" is visible but in flight and is skipped. A child sees the container's
    // translation of (30, 40), and afterwards the world matrix is back to zero.
    EXPECT_EQ(shown->m_nDraws, 1);
    EXPECT_EQ(hidden->m_nDraws, 0);
    EXPECT_EQ(fading->m_nDraws, 1);
    EXPECT_EQ(flying->m_nDraws, 0);
    EXPECT_EQ(shown->m_DrawnAt.m[3][0], 30.0f);
    EXPECT_EQ(shown->m_DrawnAt.m[3][1], 40.0f);
    EXPECT_EQ(renderer.GetWorldMatrix().m[3][0], 0.0f);  // popped
}

TEST(Container, FlagChangesReachTheChildrenWithinTheirAvailableFlags)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c(cont.Get());
    auto box = MakeBox(u"b", 0, 0, 1, 1, 0);
    box->m_nAvailableFlags = kFlagVisible | kFlagEnable;
    cont->AddChild(box.Get());
    cont->m_nAvailableFlags |= kFlagClick;
    // Enable and Click are set and Visible is cleared. The child's available flags keep only
    // Visible and Enable, so Visible goes and Enable arrives.
    SetLogicFlags(cont.Get(), kFlagEnable | kFlagClick, kFlagVisible);
    EXPECT_EQ(box->m_nFlags, kFlagEnable);  // Click is not available to the child
}

TEST(Container, SortByZOrdersChildrenAndKeepsEqualDepthsInOrder)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c(cont.Get());
    cont->AddChild(MakeBox(u"a", 0, 0, 1, 1, 5.0f).Get());
    cont->AddChild(MakeBox(u"b", 0, 0, 1, 1, 1.0f).Get());
    cont->AddChild(MakeBox(u"c", 0, 0, 1, 1, 5.00001f).Get());  // closer than 0.0001: equal
    cont->AddChild(MakeBox(u"d", 0, 0, 1, 1, 3.0f).Get());
    auto order = [&] {
        std::u16string s;
        for (int i = 0; i < cont->GetChildCount(); ++i) {
            CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Adopt(cont->GetChild(i));
            s += child->GetName();
        }
        return s;
    };
    // Ascending order gives b (1), d (3), then a and c. These two differ by less than 0.0001, so
    // they count as equal and keep their insertion order.
    cont->SortByZ(true);
    EXPECT_EQ(order(), u"bdac");
    // Descending order also keeps a ahead of c: equal depths are not reversed.
    cont->SortByZ(false);
    EXPECT_EQ(order(), u"acdb");
}

// The clone gets "_clone" appended to the name and keeps the position and the switch, while scale
// goes back to 1. The copied child hangs under the clone, so its world position is the clone's (1,
// 2, 3).
TEST(Container, CloneCopiesChildrenThatHangInTheClone)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c(cont.Get());
    cont->SetName(u"box");
    cont->SetPosition(1.0f, 2.0f, 3.0f);
    cont->SetScale(2.0f, 2.0f, 1.0f);
    cont->m_blRemoveIfDeadChilds = true;
    cont->AddChild(MakeBox(u"x", 0, 0, 1, 1, 0).Get());

    auto copy = CRefPtr<CGContainerLevelObject>::Adopt(static_cast<CGContainerLevelObject*>(cont->Clone()));
    ASSERT_TRUE(copy);
    Cleared c2(copy.Get());
    EXPECT_EQ(std::u16string(copy->GetName()), u"box_clone");
    EXPECT_EQ(copy->GetPosition(), (CGVector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(copy->GetScale(), (CGVector3{1.0f, 1.0f, 1.0f}));  // scale is not copied
    EXPECT_TRUE(copy->m_blRemoveIfDeadChilds);
    ASSERT_EQ(copy->GetChildCount(), 1);
    CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Adopt(copy->GetChild(0));
    EXPECT_NE(child.Get(), nullptr);
    EXPECT_EQ(child->GetParentObject(), copy.Get());
    EXPECT_EQ(child->GetWorldPos(), (CGVector3{1.0f, 2.0f, 3.0f}));
}

TEST(HintObject, MatchesItsLetterRangeAndAutomaticFlag)
{
    auto hint = ContainerMake<CGHintLevelObject>();
    hint->m_nMinLettersCount = 1;
    hint->m_nMaxLettersCount = 1;
    // The letter range is inclusive. A request marked automatic fails while m_blAutoHintObject is
    // off.
    EXPECT_TRUE(hint->Matches(1, false));
    EXPECT_FALSE(hint->Matches(0, false));
    EXPECT_FALSE(hint->Matches(2, false));
    EXPECT_FALSE(hint->Matches(1, true));
    hint->m_nMinLettersCount = -1;  // compared unsigned: no count reaches it
    hint->m_nMaxLettersCount = 10000;
    EXPECT_FALSE(hint->Matches(5, false));
}

TEST(HintObject, EventsNeedAFrameAndRuleEngine)
{
    auto hint = ContainerMake<CGHintLevelObject>();
    auto event = CRefPtr<CGLevelEvent>::Adopt(NewLevelEvent(EGLEID_CmdStringEvent));
    hint->m_arrOnActivateEvents.AddObject(event.Get());
    // With no frame passed and none set, neither list can be fired, and both calls return false.
    EXPECT_FALSE(hint->FireActivateEvents(nullptr));
    EXPECT_FALSE(hint->FireCommonActivateEvents());
}

TEST_F(ContainerRecord, ContainerWithANestedChildIsWrittenAsTheBytesSay)
{
    auto cont = ContainerMake<CGContainerLevelObject>();
    Cleared c(cont.Get());
    cont->SetName(u"cx");
    cont->SetPosition(1.0f, 2.0f, 3.0f);
    cont->SetScale(2.0f, 3.0f, 1.0f);
    cont->SetAngleZ(0.5f);
    cont->m_blRemoveIfDeadChilds = true;
    auto child = ContainerMake<CGLevelObject>();
    child->m_nFlags = kFlagVisible;
    cont->AddChild(child.Get());

    // Record layout: the type id and the base record, then version 3, position, scale, angle,
    // name, a one-byte switch and the child count. The child's whole record follows, led by its
    // own type id.
    const std::string golden = I32(LOTID_Container) + BaseRecord(0x20000002, 0x38000006) +
                               I32(3) + Vec3(1.0f, 2.0f, 3.0f) + Vec3(2.0f, 3.0f, 1.0f) + F32(0.5f) + Str(u"cx") +
                               leveltest::Byte(1) + I32(1) +                  // flag, one child
                               I32(LOTID_LevelObject) + BaseRecord(0x2, 0x18000006);
    EXPECT_EQ(Bytes(*cont), golden);

    int64_t left = -1;
    CRefPtr<CGLevelObject> back = ReadObject(golden, &left);
    ASSERT_TRUE(back);
    Cleared c2(back.Get());
    EXPECT_EQ(left, 0);
    auto* read = dynamic_cast<CGContainerLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->GetName()), u"cx");
    EXPECT_EQ(read->GetScale(), (CGVector3{2.0f, 3.0f, 1.0f}));
    EXPECT_TRUE(read->m_blRemoveIfDeadChilds);
    ASSERT_EQ(read->GetChildCount(), 1);
    CRefPtr<CGLevelObject> readChild = CRefPtr<CGLevelObject>::Adopt(read->GetChild(0));
    // Reading restores the parent link, and writing the read object reproduces the golden bytes.
    EXPECT_EQ(readChild->GetParentObject(), read);
    EXPECT_EQ(Bytes(*back), golden);
}

TEST_F(ContainerRecord, OlderContainerVersionsLackTheirLaterFields)
{
    // Version 1: position, name, count.
    const std::string v1 = I32(LOTID_Container) + BaseRecord(0x2, 0x18000006) + I32(1) + Vec3(4.0f, 5.0f, 6.0f) +
                           Str(u"old") + I32(0);
    int64_t left = -1;
    CRefPtr<CGLevelObject> back = ReadObject(v1, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* read = static_cast<CGContainerLevelObject*>(back.Get());
    EXPECT_EQ(read->GetPosition(), (CGVector3{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(read->GetScale(), (CGVector3{1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(read->m_blRemoveIfDeadChilds);
}

TEST_F(ContainerRecord, DamagedContainerRecordsFailCleanly)
{
    const std::string head = I32(LOTID_Container) + BaseRecord(0x2, 0x18000006) + I32(3) + Vec3(0, 0, 0) +
                             Vec3(1, 1, 1) + F32(0) + Str(u"c") + leveltest::Byte(0);
    const std::string cases[] = {
        head + I32(1),                          // a child announced, none there
        head + I32(1000000),                    // a count beyond the bytes left
        head + I32(1) + I32(35),                // a child of an id that builds nothing
        head + I32(1) + I32(LOTID_LevelObject),  // a child's record cut short
        I32(LOTID_Container) + BaseRecord(0x2, 0x18000006) + I32(4),  // a newer version
        head.substr(0, head.size() - 3),        // cut inside the container's own part
    };
    // Every damaged case must yield no object; a partly read container does not count as success.
    for (const std::string& bytes : cases)
        EXPECT_FALSE(ReadObject(bytes)) << bytes.size();
}

TEST_F(ContainerRecord, NestingBeyondTheFrameBoundFails)
{
    // Each level is a container with one child except the innermost, which has none, so depth
    // counts the nested records.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += I32(LOTID_Container) + BaseRecord(0x2, 0x18000006) + I32(3) + Vec3(0, 0, 0) + Vec3(1, 1, 1) +
                 F32(0) + Str(u"n") + leveltest::Byte(0) + I32(i + 1 < depth ? 1 : 0);
        return s;
    };
    CRefPtr<CGLevelObject> ok = ReadObject(nested(CGLevelFrame::kMaxDepth));
    EXPECT_TRUE(ok);
    // The chain is cleared before the pointer releases it, which breaks the parent links.
    if (ok)
        ok->Clear();
    // One level past the frame's bound fails the whole read.
    EXPECT_FALSE(ReadObject(nested(CGLevelFrame::kMaxDepth + 1)));
}

TEST_F(ContainerRecord, HintRecordOfVersionOneHasNoAutomaticFlagOrCommonEvents)
{
    auto hint = ContainerMake<CGHintLevelObject>();
    const std::string containerPart = I32(3) + Vec3(0, 0, 0) + Vec3(1, 1, 1) + F32(0) + Str(u"hint_") +
                                      leveltest::Byte(0) + I32(0);
    const std::string event = leveltest::Common(EGLEID_CmdStringEvent, 1, 1, u"cmdstr_event_") + I32(2) +
                              Str(u"go") + Str(u"");
    // After the container part come version 1, the letter bounds 2 and 5, and the activate list.
    // There is no automatic-flag byte and no common list.
    const std::string v1 = I32(LOTID_Hint) + BaseRecord(0x20000002, 0x38000006, InvCat_NoArrangeableItems) +
                           containerPart + I32(1) + I32(2) + I32(5) +  // version, letters 2..5
                           I32(1) + I32(1) + event;                   // one present event
    int64_t left = -1;
    CRefPtr<CGLevelObject> back = ReadObject(v1, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* read = static_cast<CGHintLevelObject*>(back.Get());
    EXPECT_EQ(read->m_nMinLettersCount, 2);
    EXPECT_EQ(read->m_nMaxLettersCount, 5);
    EXPECT_FALSE(read->m_blAutoHintObject);
    EXPECT_EQ(read->m_arrOnActivateEvents.GetCount(), 1u);
    EXPECT_EQ(read->m_arrOnActivateEventsCommon.GetCount(), 0u);

    // Written back at the current version: the flag and the common list follow.
    read->m_blAutoHintObject = true;
    // The same object written at version 3 puts the flag byte after the letter bounds and ends
    // with an empty common list.
    const std::string v3 = I32(LOTID_Hint) + BaseRecord(0x20000002, 0x38000006, InvCat_NoArrangeableItems) +
                           containerPart + I32(3) + I32(2) + I32(5) + leveltest::Byte(1) + I32(1) + I32(1) + event +
                           I32(0);
    EXPECT_EQ(Bytes(*back), v3);
    (void)hint;
}
