// The placement the media objects share: the world transform through a
// parent and the drag offset.

#include <gtest/gtest.h>

#include "core/ref_counter.h"
#include "objects/placed_object.h"

using namespace QX20;

namespace {

constexpr float kHalfPi = 1.57079633f;

class Placed : public CGPlacedLevelObject {
public:
    explicit Placed(PulseAxes axes) : CGPlacedLevelObject(u"placed_", axes) {}
};

CGVector3 Through(const CGMatrix& m, CGVector3 p)
{
    p.TransformCoord(m);
    return p;
}

void ExpectNear(const CGVector3& got, const CGVector3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

} // namespace

TEST(PlacedObject, WorldTransformIsThePulsedLocalMatrixUnderTheParents)
{
    struct Case {
        PulseAxes axes;
        float worldZ;  // of the local point (0, 0, 1): the pulse enters depth only on XYZ
    } cases[] = {{PulseAxes::XY, 1.0f}, {PulseAxes::XYZ, 2.0f}};
    for (const Case& c : cases) {
        auto parent = CRefPtr<Placed>::Adopt(new Placed(c.axes));
        parent->SetPosition(100.0f, 50.0f, 0.0f);
        parent->SetScale(2.0f, 2.0f, 1.0f);
        parent->SetAngleZ(kHalfPi);
        auto child = CRefPtr<Placed>::Adopt(new Placed(c.axes));
        child->SetPosition(10.0f, 0.0f, 0.0f);
        child->SetScale(3.0f, 1.0f, 1.0f);
        child->m_fCurScale = 2.0f;
        child->SetParentObject(parent.Get());

        CGMatrix world;
        child->GetWorldTransform(world);
        // The child first (x 3, pulse x 2, moved by 10), then the parent
        // (x 2, a quarter turn, moved by (100, 50)).
        ExpectNear(Through(world, {1.0f, 0.0f, 0.0f}), {100.0f, 82.0f, 0.0f});
        EXPECT_NEAR(Through(world, {0.0f, 0.0f, 1.0f}).z, c.worldZ, 1e-4f);
        // The world position adds the parent's position alone.
        EXPECT_EQ(child->GetWorldPos(), (CGVector3{110.0f, 50.0f, 0.0f}));

        child->SetParentObject(nullptr);
        child->GetWorldTransform(world);
        ExpectNear(Through(world, {1.0f, 0.0f, 0.0f}), {16.0f, 0.0f, 0.0f});
    }
}

TEST(PlacedObject, PositionTakesTheDragOffsetOnlyOnTheCursor)
{
    auto object = CRefPtr<Placed>::Adopt(new Placed(PulseAxes::XY));
    object->m_vDragPosDelta = {5.0f, 6.0f, 7.0f};
    object->SetPosition(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(object->GetPosition(), (CGVector3{1.0f, 2.0f, 3.0f}));
    object->SetViewMode(LOVM_MouseCursor);
    object->SetPosition(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(object->GetPosition(), (CGVector3{6.0f, 8.0f, 10.0f}));
}
