/*
 * Tests of the fish layer, which keeps its children as swimming or waiting fish and moves them in
 * steps. The tests cover launching a fish from a side edge with random height, depth, speed and
 * acceleration, the split between swimming and waiting fish, the "feed" and "go_away" commands,
 * pointer moves and clicks, motion per step with fish taken back once they leave, and the record
 * format. TestFish is a child with a fixed-size rectangle centred on its position that counts its
 * own updates. FishTest builds a layer over 800x600 from such fish, seeds the random source and
 * calls InitFish. Because reseeding with the same value repeats the draws, a test can replay the
 * values that LaunchFish will draw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/crt.h"
#include "objects/container.h"
#include "objects/controls_support.h"
#include "objects/fish_layer.h"
#include "objects/static_object.h"

using namespace controlstest;

namespace {

// A fish: a rectangle of its size centred on its position, counting its updates.
class TestFish : public CGLevelObject {
public:
    TestFish(float w, float h, float z = 0.5f) : m_fW(w), m_fH(h), m_fZ(z) {}
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    void SetScale(float x, float y, float z) override { m_vScale = {x, y, z}; }
    CGVector3 GetScale() const override { return m_vScale; }
    float GetRealZ() const override { return m_fZ; }
    bool GetBoundingRect(CGRect& rc, bool worldSpace) override
    {
        // In world space the base class's world position is added to the local position, so the
        // rectangle moves with its parent.
        const CGVector3 p = worldSpace ? CGLevelObject::GetWorldPos() + m_vPos : m_vPos;
        rc.Set(p.x - m_fW / 2, p.y - m_fH / 2, p.x + m_fW / 2, p.y + m_fH / 2);
        return true;
    }
    int Update(int32_t stamp, float dt) override
    {
        // The count and the last dt let the tests see whether the layer ran the fish's own update
        // and with what time.
        ++m_nUpdates;
        m_fLastDt = dt;
        return CGLevelObject::Update(stamp, dt);
    }
    float m_fW, m_fH, m_fZ;
    CGVector3 m_vPos;
    CGVector3 m_vScale{1, 1, 1};
    int m_nUpdates = 0;
    float m_fLastDt = 0;
};

class FishTest : public ControlsLevel {
protected:
    // A layer over 0..800 x 0..600 with the given fish; count fish launched at once.
    CRefPtr<CGFishLayerLevelObject> NewLayer(int fishCount, int swimming, float w = 100, float h = 20)
    {
        auto layer = Place(new CGFishLayerLevelObject());
        layer->m_rcGame.Set(0, 0, 800, 600);
        for (int i = 0; i < fishCount; ++i) {
            // Each fish gets a distinct depth (0.1 for the first, 0.2 for the second and so on),
            // so depth orderings in the tests are never tied.
            auto fish = CRefPtr<TestFish>::Adopt(new TestFish(w, h, 0.1f * static_cast<float>(i + 1)));
            layer->AddChild(fish.Get());
        }
        // With minimum and maximum equal, the target is exactly 'swimming'. For example,
        // NewLayer(6, 4) leaves 4 swimming and 2 waiting.
        layer->m_nMinFishCount = layer->m_nMaxFishCount = swimming;
        SeedRandom(7);
        layer->InitFish();
        return layer;
    }
    // The cast holds for layers built by NewLayer, whose children are all TestFish.
    static TestFish* Fish(CGFishLayerLevelObject::FishEntry& e) { return static_cast<TestFish*>(e.fish.Get()); }
    // Puts a swimming fish at x heading in the given direction.
    static void Put(CGFishLayerLevelObject::FishEntry& e, float x, float y, float dir, float speed)
    {
        e.fish->SetPosition(x, y, 0.5f);
        e.direction = {dir, 0, 0};
        e.speed = speed;
        // Zeroing the acceleration means any later change of speed comes only from the code under
        // test.
        e.accel = 0;
    }
};

} // namespace

TEST_F(FishTest, LaunchDrawsSideHeightDepthSpeedAndAccelInOrder)
{
    auto layer = NewLayer(1, 0);
    CGFishLayerLevelObject::FishEntry entry;
    entry.fish = CRefPtr<CGLevelObject>::Adopt(layer->GetChild(0));  // a new reference
    bool seenLeft = false, seenRight = false;
    for (uint32_t k = 1; k <= 12; ++k) {
        // Multiplying by the constant spreads the twelve seeds apart, so both sides are expected
        // to come up (checked after the loop).
        const uint32_t seed = k * 0x9E3779B9u;
        SeedRandom(seed);
        float r[5];
        for (float& v : r)
            v = RandomUnit();
        // Reseeding with the same value makes LaunchFish draw the same five values that r now
        // holds, in the order side, height, depth, speed, acceleration.
        SeedRandom(seed);
        layer->LaunchFish(entry);
        // For the 100x20 fish over 0..800 x 0..600, the x range reaches 60 past each side and the
        // y range is inset by half the height, 10.
        EXPECT_FLOAT_EQ(entry.minX, -60);
        EXPECT_FLOAT_EQ(entry.maxX, 860);
        EXPECT_FLOAT_EQ(entry.minY, 10);
        EXPECT_FLOAT_EQ(entry.maxY, 590);
        const CGVector3 p = entry.fish->GetPosition();
        // A first draw above 0.5 starts the fish at the left edge heading +x, with x scale -1.
        // Otherwise it starts at the right edge heading -x with scale 1.
        const bool fromLeft = r[0] > 0.5f;
        (fromLeft ? seenLeft : seenRight) = true;
        EXPECT_FLOAT_EQ(p.x, fromLeft ? -60.0f : 860.0f);
        EXPECT_FLOAT_EQ(entry.direction.x, fromLeft ? 1.0f : -1.0f);
        EXPECT_FLOAT_EQ(entry.fish->GetScale().x, fromLeft ? -1.0f : 1.0f);
        // Height is minY plus the range times the draw. For example, a draw of 0.5 gives 10 + 290
        // = 300.
        EXPECT_FLOAT_EQ(p.y, 10 + 580 * r[1]);
        EXPECT_FLOAT_EQ(p.z, r[2]);
        // Speed is 15 plus 80 times the draw, so it lies in [15, 95). Acceleration is 5 times the
        // fifth draw.
        EXPECT_FLOAT_EQ(entry.speed, 15 + r[3] * 80);
        EXPECT_GE(entry.speed, 15);
        EXPECT_LT(entry.speed, 95);
        EXPECT_FLOAT_EQ(entry.accel, r[4] * 5);
    }
    EXPECT_TRUE(seenLeft);
    EXPECT_TRUE(seenRight);
}

TEST_F(FishTest, TargetCountLiesFromTheMinimumToBelowTheMaximum)
{
    auto layer = NewLayer(6, 4);
    EXPECT_EQ(layer->GetTargetCount(), 4);  // minimum equal to maximum
    EXPECT_EQ(layer->GetSwimmingCount(), 4);
    EXPECT_EQ(layer->GetWaitingCount(), 2);
    // A minimum of 3 and a maximum of 4 give a draw in [3, 4), so every seed must give exactly 3.
    layer->m_nMinFishCount = 3;
    layer->m_nMaxFishCount = 4;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SeedRandom(seed);
        layer->InitFish();
        EXPECT_EQ(layer->GetTargetCount(), 3);
    }
    // Counts of a damaged file lie as far apart as they can: the draw stays
    // between them instead of overflowing.
    layer->m_nMinFishCount = INT32_MIN;
    layer->m_nMaxFishCount = INT32_MAX;
    layer->InitFish();
    // Whatever count is drawn, each of the six fish is still in one of the two lists.
    EXPECT_EQ(layer->GetSwimmingCount() + layer->GetWaitingCount(), 6);
    layer->m_nMinFishCount = 3;
    // After this second init the swimming list is checked to be sorted with the deepest fish
    // first, allowing 0.01 for depths compared as floats.
    layer->InitFish();
    // Deepest first.
    for (int i = 1; i < layer->GetSwimmingCount(); ++i)
        EXPECT_GE(layer->GetSwimming(i - 1).fish->GetPosition().z + 0.01f,
                  layer->GetSwimming(i).fish->GetPosition().z);
}

TEST_F(FishTest, FeedLaunchesAsManyAsSwimWhileAnyWait)
{
    auto layer = NewLayer(3, 2);
    auto feed = Command(u"feed");
    layer->OnEvent(feed.Get());
    EXPECT_TRUE(feed->IsProcessed());
    // Two fish swim and one waits. Feeding launches up to as many fish as are swimming, but only
    // one is waiting, so three swim.
    EXPECT_EQ(layer->GetSwimmingCount(), 3);
    EXPECT_EQ(layer->GetWaitingCount(), 0);
    layer->OnEvent(feed.Get());
    // With none waiting, a second feed changes nothing.
    EXPECT_EQ(layer->GetSwimmingCount(), 3);
    // Other texts are consumed without effect; other kinds are not the fish's.
    auto other = Command(u"Feed");
    layer->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
}

TEST_F(FishTest, GoAwayTurnsFishHeadingToTheMiddleAndSpeedsAllUp)
{
    auto layer = NewLayer(2, 2);
    auto& a = layer->GetSwimming(0);
    auto& b = layer->GetSwimming(1);
    Put(a, 300, 100, 1, 20);
    Put(b, 500, 300, 1, 30);
    const float mirrored = Fish(a)->GetScale().x;
    auto away = Command(u"go_away");
    layer->OnEvent(away.Get());
    // Fish a at x 300 is heading +x toward the middle of the 800-wide rectangle, so it is turned.
    // Fish b at 500 is heading +x away from the middle and keeps its direction.
    EXPECT_FLOAT_EQ(a.direction.x, -1);
    // Each fish gains 7 x 80 = 560 speed, and a's acceleration becomes 12 x 5 = 60.
    EXPECT_FLOAT_EQ(a.speed, 20 + 7 * 80);
    EXPECT_FLOAT_EQ(a.accel, 12 * 5);
    EXPECT_FLOAT_EQ(b.direction.x, 1);
    EXPECT_FLOAT_EQ(b.speed, 30 + 7 * 80);
    EXPECT_FLOAT_EQ(Fish(a)->GetScale().x, mirrored);  // a reversed fish keeps its mirroring
}

TEST_F(FishTest, PointerSpeedsUpAFishAtEveryMoveAndAClickTurnsIt)
{
    auto layer = NewLayer(2, 2);
    auto& a = layer->GetSwimming(0);
    auto& b = layer->GetSwimming(1);
    Put(a, 200, 200, 1, 20);
    Put(b, 600, 400, -1, 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(layer->OnMouseMove(200, 205, 0));
    EXPECT_FLOAT_EQ(a.speed, 20 + 10 * 15);
    EXPECT_FLOAT_EQ(a.accel, 10 * 5);
    EXPECT_FLOAT_EQ(b.speed, 20);
    // The point (400, 300) lies on neither fish, so the move is not handled.
    EXPECT_FALSE(layer->OnMouseMove(400, 300, 0));

    const float scaleBefore = Fish(b)->GetScale().x;
    // Fish b at 600 spans 550..650, so x 640 is on it. The click reverses b from -1 to +1 and
    // flips the sign of its x scale.
    EXPECT_TRUE(layer->OnMouseLBtnDown(640, 400, 1));  // the right edge of b counts
    EXPECT_FLOAT_EQ(b.direction.x, 1);
    EXPECT_FLOAT_EQ(Fish(b)->GetScale().x, -scaleBefore);
    EXPECT_TRUE(layer->IsUIActive());
    EXPECT_FALSE(layer->IsUIActive());  // asking clears the mark
    // A click on no fish is not handled and sets no UI mark.
    EXPECT_FALSE(layer->OnMouseLBtnDown(400, 300, 1));
    EXPECT_FALSE(layer->IsUIActive());
}

TEST_F(FishTest, OverlappingFishGoToTheNearest)
{
    auto layer = NewLayer(2, 2);
    Put(layer->GetSwimming(0), 200, 200, 1, 20);
    Put(layer->GetSwimming(1), 220, 200, 1, 20);
    // The rectangles 150..250 and 170..270 both contain x 210. Which index holds the nearer fish
    // depends on the seeded launch order, so the test compares depths and not indices.
    const int found = layer->FindFishAt(210, 200);
    ASSERT_GE(found, 0);
    const float foundZ = layer->GetSwimming(found).fish->GetRealZ();
    const float otherZ = layer->GetSwimming(1 - found).fish->GetRealZ();
    EXPECT_LT(foundZ, otherZ);
}

TEST_F(FishTest, StepsMoveFishAndTakeBackThoseThatLeave)
{
    auto layer = NewLayer(2, 2);
    auto& a = layer->GetSwimming(0);
    Put(a, 100, 100, 1, 10);
    a.accel = 2;
    // Moving at 10 for half a second takes this fish to 864, past maxX 860, so the step takes it
    // back to waiting.
    Put(layer->GetSwimming(1), 859, 100, 1, 10);  // leaves at once
    layer->m_fUpdatePriod = 100;
    TestFish* fa = Fish(a);
    layer->Update(++m_nStamp, 0.5f);
    EXPECT_EQ(layer->GetSwimmingCount(), 1);
    EXPECT_EQ(layer->GetWaitingCount(), 1);
    // The position uses the speed from before the step: 100 + 10 x 0.5 = 105. The speed then grows
    // by acceleration times dt: 10 + 2 x 0.5 = 11.
    EXPECT_FLOAT_EQ(fa->GetPosition().x, 105);
    EXPECT_FLOAT_EQ(layer->GetSwimming(0).speed, 11);
    // The fish's own update ran with the time scaled by the new speed.
    EXPECT_FLOAT_EQ(fa->m_fLastDt, 0.5f * 11 / 140);
    const int updates = fa->m_nUpdates;
    layer->m_fFishSpeedOne = 0;
    layer->Update(++m_nStamp, 0.5f);
    // With m_fFishSpeedOne at zero, the step no longer calls the fish's own update.
    EXPECT_EQ(fa->m_nUpdates, updates);
}

TEST_F(FishTest, AFishTallerThanTheRectangleReturnsOnItsFirstStep)
{
    // A height of 700 exceeds the 600-high rectangle, so its y range is empty (minY 350 above maxY
    // 250).
    auto layer = NewLayer(1, 1, 100, 700);
    ASSERT_EQ(layer->GetSwimmingCount(), 1);
    layer->m_fUpdatePriod = 100;
    layer->Update(++m_nStamp, 0.01f);
    EXPECT_EQ(layer->GetSwimmingCount(), 0);
    EXPECT_EQ(layer->GetWaitingCount(), 1);
}

TEST_F(FishTest, TheWaveRefillsFromTheWaitingFish)
{
    auto layer = NewLayer(5, 3);
    // Everything back to rest, then one refill at phase pi/2: (1 + 0.9) x 3 = 5.
    for (int i = layer->GetSwimmingCount() - 1; i >= 0; --i)
        Put(layer->GetSwimming(i), 2000, 100, 1, 1);
    layer->m_fTimeFactor = 1.5707964f;
    layer->m_fUpdatePriod = 0.5f;
    layer->Update(++m_nStamp, 1.0f);
    EXPECT_EQ(layer->GetSwimmingCount(), 5);
    EXPECT_EQ(layer->GetWaitingCount(), 0);
}

TEST_F(FishTest, RecordIsWrittenAfterTheContainersAndStartsANewShoal)
{
    auto layer = CRefPtr<CGFishLayerLevelObject>::Adopt(new CGFishLayerLevelObject());
    // The five values set here appear as the five floats after the first word in the layer's own
    // part of the golden bytes.
    layer->m_rcGame.Set(1, 2, 3, 4, 5);
    layer->m_nMinFishCount = 1;
    layer->m_nMaxFishCount = 1;
    auto fish = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    layer->AddChild(fish.Get());
    // The container part by the container's writer.
    auto container = CRefPtr<CGContainerLevelObject>::Adopt(new CGContainerLevelObject());
    container->m_nCLSID = LOTID_FishLayer;
    container->m_nFlags = container->m_nAvailableFlags = 0x60000006;
    container->SetName(u"fish_layer_");
    auto child = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    container->AddChild(child.Get());
    // The layer's record starts with exactly the bytes a plain container writes for the same
    // class, flags, name "fish_layer_" and one child, followed by the layer's own fields.
    const std::string golden = Bytes(m_dir, *container) + I32(1) + F32(1) + F32(2) + F32(3) + F32(4) + F32(5) +
                               I32(1) + I32(1) + F32(15) + F32(80) + F32(0) + F32(5) + F32(140) + F32(0.25f) +
                               F32(2) + F32(1);
    // Clearing releases the container's child now that its bytes have been taken.
    container->Clear();
    EXPECT_EQ(Bytes(m_dir, *layer), golden);
    int64_t left = -1;
    // After a full read, left gives the bytes still unread. Zero means the reader consumed the
    // whole record.
    auto back = ReadObject(m_dir, golden, nullptr, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* read = static_cast<CGFishLayerLevelObject*>(back.Get());
    EXPECT_EQ(read->GetSwimmingCount(), 1);  // a loaded layer launches at once
    EXPECT_EQ(Bytes(m_dir, *read), golden);
    // Dropping the last 4 bytes makes the read fail.
    EXPECT_FALSE(ReadObject(m_dir, golden.substr(0, golden.size() - 4)));
    // The fish layer refuses cloning and returns null.
    EXPECT_EQ(layer->Clone(), nullptr);
    read->Clear();
    layer->Clear();
}

TEST_F(FishTest, ALoadedLayerWritesItsFishWhereTheyWereReadAndInTheirOrder)
{
    // Loading launches the fish at random sides, heights and depths, and a
    // level's load then sorts children by depth: neither may reach the file,
    // or every save and load would move the fish about.
    auto layer = CRefPtr<CGFishLayerLevelObject>::Adopt(new CGFishLayerLevelObject());
    layer->m_rcGame.Set(0, 0, 800, 600);
    layer->m_nMinFishCount = layer->m_nMaxFishCount = 3;
    int i = 0;
    for (const char16_t* name : {u"fish_a", u"fish_b", u"fish_c"}) {
        auto fish = CRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject());
        fish->SetName(name);
        fish->SetRawPosition(10.0f * static_cast<float>(++i), 20.0f, 0.0f);
        layer->AddChild(fish.Get());
    }
    // These bytes are taken before any fish is launched, so they hold the positions and order
    // given above.
    const std::string bytes = Bytes(m_dir, *layer);  // never launched
    for (int round = 0; round < 3; ++round) {
        // A different seed each round gives different launches, yet the written bytes must stay
        // the same.
        SeedRandom(static_cast<uint32_t>(round + 1));
        auto back = ReadObject(m_dir, bytes);
        ASSERT_TRUE(back);
        auto* read = static_cast<CGFishLayerLevelObject*>(back.Get());
        ASSERT_EQ(read->GetSwimmingCount(), 3);
        EXPECT_NE(read->GetSwimming(0).fish->GetPosition().x, 10.0f);  // launched at an edge
        // Sorting and a step stand in for what a level's load does to the children. The bytes
        // written afterwards must still hold the read positions in the read order.
        read->SortByZ(false);
        read->Update(1, 0.5f);
        EXPECT_EQ(Bytes(m_dir, *read), bytes) << round;
        // The fish swim on from where they were.
        EXPECT_NE(read->GetSwimming(0).fish->GetPosition().x, 10.0f);
        read->Clear();
    }
    layer->Clear();
}
