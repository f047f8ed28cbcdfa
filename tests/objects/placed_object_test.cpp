// The placement the media objects share (world transform through a parent,
// the drag offset) and the host of their one resource: which of the
// resource's calls each event reaches, and the draw under the draw matrix.

#include <gtest/gtest.h>

#include <string>

#include "core/ref_counter.h"
#include "objects/placed_object.h"
#include "objects/resource_host.h"
#include "render/renderer.h"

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

// Takes the calls with the renderer and sets its alpha, as the sprite animation does.
struct WithRenderer {
    void OnCreateResources(CQXRenderer* r, EDXResourceType type) { Log("create", r, type); }
    void OnReleaseResources(CQXRenderer* r, EDXResourceType type) { Log("release", r, type); }
    void CreateDeviceResources(CQXRenderer* r) { Log("device", r, -1); }
    void PauseSounds() { log += "pause;"; }
    void ResumeSounds() { log += "resume;"; }
    void SetAlpha(float a) { alpha = a; }
    bool Draw(CQXRenderer* r)
    {
        seen = r->GetWorldMatrix();
        return answer;
    }
    void Log(const char* what, CQXRenderer* r, int type)
    {
        log += what;
        log += r ? "(renderer" : "(none";
        log += type >= 0 ? "," + std::to_string(type) + ");" : ");";
    }
    std::string log;
    float alpha = 0.0f;
    CGMatrix seen;
    bool answer = true;
};

// Takes them without the renderer, is told its alpha and suspends its sounds,
// as the effect and the sound palette do.
struct Bare {
    void OnCreateResources(EDXResourceType type) { log += "create(" + std::to_string(type) + ");"; }
    void OnReleaseResources(EDXResourceType type) { log += "release(" + std::to_string(type) + ");"; }
    void CreateDeviceResources() { log += "device;"; }
    void SuspendAll() { log += "suspend;"; }
    void ResumeAll() { log += "resume;"; }
    bool Draw() { return true; }
    std::string log;
    float m_fForcedAlpha = 0.0f;
};

template <class T>
class Host : public CGResourceHost<T> {
public:
    Host() : CGResourceHost<T>(u"host_", PulseAxes::XY) {}
    T* GetHostedResource() const override { return held; }
    T* held = nullptr;
};

// The five events, in order, sent to a host of the resource.
template <class T>
std::string Forwarded(CQXRenderer* renderer)
{
    T resource;
    auto host = CRefPtr<Host<T>>::Adopt(new Host<T>());
    host->held = &resource;
    CGLevelObject* object = host.Get();
    object->OnCreateResources(renderer, nEDXRT_Pure);
    object->OnReleaseResources(renderer, nEDXRT_Managed);
    object->CreateDeviceResources(renderer, nullptr);
    object->PauseSounds();
    object->ResumeSounds();
    return resource.log;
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

TEST(ResourceHost, EventsReachTheCallTheResourceHas)
{
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    EXPECT_EQ(Forwarded<WithRenderer>(renderer.Get()),
              "create(renderer,17);release(renderer,16);device(renderer);pause;resume;");
    EXPECT_EQ(Forwarded<Bare>(renderer.Get()), "create(17);release(16);device;suspend;resume;");

    // Without a resource every event is dropped and nothing is drawn.
    auto empty = CRefPtr<Host<WithRenderer>>::Adopt(new Host<WithRenderer>());
    empty->OnCreateResources(renderer.Get(), nEDXRT_Pure);
    empty->PauseSounds();
    EXPECT_FALSE(empty->Draw(renderer.Get()));
}

TEST(ResourceHost, DrawsUnderThePulsedMatrixAtTheWorldAlphaAndRestoresTheWorld)
{
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    CGMatrix outer;
    outer.SetTranslation(1000.0f, 0.0f, 0.0f);
    renderer->SetWorldTransform(outer);

    WithRenderer resource;
    auto host = CRefPtr<Host<WithRenderer>>::Adopt(new Host<WithRenderer>());
    host->held = &resource;
    host->SetPosition(10.0f, 20.0f, 0.0f);
    host->SetScale(2.0f, 1.0f, 1.0f);
    host->m_fCurScale = 1.5f;
    host->m_fCurAlpha = 0.5f;
    host->m_fAlphaFactor = 0.5f;

    EXPECT_TRUE(host->Draw(renderer.Get()));
    // (1, 0) x 2 x 1.5 + (10, 20), then the outer translation.
    ExpectNear(Through(resource.seen, {1.0f, 0.0f, 0.0f}), {1013.0f, 20.0f, 0.0f});
    EXPECT_FLOAT_EQ(resource.alpha, 0.25f);
    EXPECT_EQ(renderer->GetWorldMatrix(), outer);

    resource.answer = false;
    EXPECT_FALSE(host->Draw(renderer.Get())) << "the resource's answer";
    EXPECT_FALSE(host->Draw(nullptr));

    Bare bare;
    auto forced = CRefPtr<Host<Bare>>::Adopt(new Host<Bare>());
    forced->held = &bare;
    forced->m_fCurAlpha = 0.75f;
    EXPECT_TRUE(forced->Draw(renderer.Get()));
    EXPECT_FLOAT_EQ(bare.m_fForcedAlpha, 0.75f);
}
