// The path mover: delays, the travelled distance with and without the
// velocity correction, turning along the tangent, markers and their
// handlers, commands, the child operations, clones and the record.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/scalar_function.h"
#include "core/vector_function.h"
#include "level/event_array.h"
#include "level/event_bytes.h"
#include "level/level_frame.h"
#include "level/level_object_support.h"
#include "motion_support.h"
#include "objects/path_object.h"

using namespace QX20;
using namespace motiontest;
using namespace leveltest;

namespace {

// The circle paths here have radius 100, so their length is 200 times this, about 628.3; the
// expected angles and corrected distances are written in multiples of it.
constexpr float kPi = 3.14159265f;

// A moved object that can be cloned.
class Mover : public RecordingObject {
public:
    explicit Mover(const char16_t* name) { m_strName.Assign(name); }
    // The copy takes only the name, with "_clone" added, and the position; the path clone test
    // expects its child to come back named "m_clone".
    CGLevelObject* Clone() const override
    {
        auto* copy = new Mover(m_strName.c_str());
        copy->m_strName.Append(u"_clone");
        copy->m_vPos = m_vPos;
        return copy;
    }
};

// A straight path from the origin along a direction whose tangent the test sets.
class StubPath : public CGBaseVectorFunction {
public:
    // A straight line stands in for a curve: GetPoint scales m_vDir by s, while GetTangent returns
    // m_vTangent whatever s is, so an angle test sets the direction directly, even to zero or NaN.
    StubPath() : CGBaseVectorFunction(nVFK_Circle) {}
    int GetClassID() const override { return 0; }
    CGVector3 GetPoint(float s) override { return m_vDir * s; }
    CGVector3 GetTangent(float) override { return m_vTangent; }
    // Reports a fixed length of 100 and marks it valid, without looking at the points.
    void UpdateLength() override
    {
        m_fLength = 100.0f;
        m_blLengthValid = true;
    }
    CGVector3 m_vDir{1.0f, 0.0f, 0.0f};
    CGVector3 m_vTangent{1.0f, 0.0f, 0.0f};
};

// A velocity v(x) = k x + b over [xmin, xmax]; with k = 0 the speed is b throughout the range.
CRefPtr<CGLinearScalarFinction> Velocity(float k, float b, float xmin, float xmax)
{
    auto v = CRefPtr<CGLinearScalarFinction>::Adopt(new CGLinearScalarFinction());
    v->SetXRange(xmin, xmax);
    v->SetKB(k, b);
    return v;
}

CRefPtr<CGCircleVectorFinction> Circle(float radius)
{
    auto c = CRefPtr<CGCircleVectorFinction>::Adopt(new CGCircleVectorFinction());
    c->SetRadius(radius);
    return c;
}

// Paths made here either join m_scene or are kept in m_loose. Every mover is added through
// AddChild, so entry i of a path belongs to its i-th child.
class PathMover : public MotionLevel {
protected:
    // Loose paths are not children of the scene, so each is cleared here before the level is torn
    // down; paths still in the scene are not cleared here.
    void TearDown() override
    {
        for (auto& p : m_loose)
            p->Clear();  // the objects point back at their path
        m_loose.clear();
        MotionLevel::TearDown();
    }
    // A path in the scene (or loose) on a circle of radius 100 at a constant speed.
    CRefPtr<CGPathLevelObject> NewPath(bool inScene = true, float speed = 50.0f)
    {
        // With k = 0 the speed is constant: the default 50 covers 50 of the circle per second of
        // travel.
        auto path = CRefPtr<CGPathLevelObject>::Adopt(new CGPathLevelObject());
        path->SetName(u"path");
        path->SetPathFunction(Circle(100.0f).Get());
        path->SetVelocityFunction(Velocity(0.0f, speed, 0.0f, 10.0f).Get());
        // A loose path is kept in m_loose so that TearDown can clear it.
        if (inScene)
            m_scene->AddChild(path.Get());
        else
            m_loose.push_back(path);
        return path;
    }
    // The new child's entry is the last one, at GetChildCount() - 1, so the delay and start length
    // are set only after AddChild succeeded.
    CRefPtr<Mover> AddMover(CGPathLevelObject* path, const char16_t* name, float delay = 0.0f, float start = 0.0f)
    {
        auto m = CRefPtr<Mover>::Adopt(new Mover(name));
        EXPECT_TRUE(path->AddChild(m.Get()));
        CGPathLevelObject::CGPathControlledObjectData* entry = path->GetEntry(path->GetChildCount() - 1);
        entry->m_fDelay = delay;
        entry->m_fStartLength = start;
        return m;
    }
    // An empty marker or object id acts as a wildcard in the tests that follow. The single event's
    // name is what m_trace.m_Events records, and the ASSERT only leaves this helper.
    static void AddHandler(CGPathLevelObject* path, const char16_t* marker, const char16_t* object,
                           const char16_t* eventName)
    {
        CGPathLevelObject::CGPathEventHandler* h = path->AddHandler();
        ASSERT_NE(h, nullptr);
        h->m_strMarkerID.Assign(marker);
        h->m_strObjectID.Assign(object);
        h->m_pEventArray->AddEvent(TracedEvent(eventName).Get());
    }
    // The stamp is pre-incremented, so the first tick runs with stamp 1 and every tick gets a new
    // stamp; an Update that repeats a stamp moves nothing.
    int Tick(CGPathLevelObject* path, float dt) { return path->Update(++m_stamp, dt); }

    int32_t m_stamp = 0;
    std::vector<CRefPtr<CGPathLevelObject>> m_loose;
};

} // namespace

// The delay is 2 s. InitObjects puts the mover at length 0 of the circle, (100, 0). Four ticks of
// 0.5 s spend the delay, and the fifth moves it 0.5 × 50 = 25 along, an arc of 0.25 rad: about
// (96.9, 24.7).
TEST_F(PathMover, AnObjectWaitsOutItsDelayAtItsStartThenTravels)
{
    auto path = NewPath();
    auto m = AddMover(path.Get(), u"m", 2.0f);
    path->InitObjects();
    EXPECT_NEAR(m->m_vPos.x, 100.0f, 1e-3f);
    // The depth is set after InitObjects, so its survival shows the path never writes z.
    m->m_vPos.z = 7.0f;
    for (int i = 0; i < 4; ++i)
        Tick(path.Get(), 0.5f);  // 2 s: the delay has just run out
    EXPECT_NEAR(m->m_vPos.x, 100.0f, 1e-3f);
    EXPECT_NEAR(m->m_vPos.y, 0.0f, 1e-3f);
    Tick(path.Get(), 0.5f);  // 0.5 s of travel at 50: 25 along the circle
    EXPECT_NEAR(path->GetEntry(0)->m_fCurLength, 25.0f, 1e-3f);
    EXPECT_NEAR(m->m_vPos.x, 100.0f * std::cos(0.25f), 1e-2f);
    EXPECT_NEAR(m->m_vPos.y, 100.0f * std::sin(0.25f), 1e-2f);
    EXPECT_EQ(m->m_vPos.z, 7.0f);  // the depth is the object's own
    // The moved object runs its own update only when it asks for ticks.
    EXPECT_EQ(m->m_nUpdateCalls, 0);
    // Only with kFlagWantTU does the path call the mover's own update; a tick of 0 s triggers that
    // call without moving the mover.
    m->m_nFlags |= kFlagWantTU;
    Tick(path.Get(), 0.0f);
    EXPECT_EQ(m->m_nUpdateCalls, 1);
    // The same stamp twice moves nothing.
    EXPECT_EQ(path->Update(m_stamp, 0.5f), 1);
    EXPECT_NEAR(path->GetEntry(0)->m_fCurLength, 25.0f, 1e-3f);
}

// Uncorrected, the distance is the integral of v: 3 × 4 = 12 and 3 × 5 = 15. Corrected, v is
// stretched so that the range covers the path, a factor of 200π / 12: 200π after 4 s, and 15 of
// the unstretched distance times that factor, or 250π, after 5 s. For v = x − 2 the integral over
// [0, 4] is 8 − 8 = 0, so nothing is stretched, and after 5 s it is 12.5 − 10 = 2.5.
TEST_F(PathMover, TheCorrectedVelocityCoversThePathExactlyByTheRangesEnd)
{
    const struct {
        float k, b;       // v(x) = k x + b on [0, 4]
        bool corrected;
        float atFour;     // distance after 4 s
        float atFive;     // and after 5 s: the time is not clamped
    } cases[] = {
        {0.0f, 3.0f, false, 12.0f, 15.0f},
        {0.0f, 3.0f, true, 200.0f * kPi, 250.0f * kPi},
        // A velocity whose whole integral is 0 cannot be stretched: k stays 1.
        {1.0f, -2.0f, true, 0.0f, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corrected);
        auto path = NewPath();
        path->SetVelocityFunction(Velocity(c.k, c.b, 0.0f, 4.0f).Get());
        path->m_blCorrectVelocityByPath = c.corrected;
        // Turning is switched off, so only the distance is checked.
        path->m_blUseDirection = false;
        auto m = AddMover(path.Get(), u"m");
        path->InitObjects();
        for (int i = 0; i < 8; ++i)
            Tick(path.Get(), 0.5f);
        EXPECT_NEAR(path->GetEntry(0)->m_fCurLength, c.atFour, 1e-2f);
        // The position must stay finite, even for the unstretched velocity that goes negative.
        EXPECT_TRUE(std::isfinite(m->m_vPos.x) && std::isfinite(m->m_vPos.y));
        Tick(path.Get(), 1.0f);
        EXPECT_NEAR(path->GetEntry(0)->m_fCurLength, c.atFive, 1e-2f);
        // Each case takes its path out of the scene and clears it, so the next case starts with a
        // scene that holds no path.
        m_scene->RemoveChild(path.Get());
        path->Clear();
    }
}

// The expected angle is minus the tangent's turn counterclockwise from +x, taken in [0, 2π): (0,
// 1) gives −π/2 and (0, −1) gives −3π/2. Lengths that round just past 1 must not produce NaN, and
// a zero or NaN tangent leaves the 0.5 set before InitObjects.
TEST_F(PathMover, ObjectsTurnAlongTheTangentAndKeepTheirAngleWithoutOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        CGVector3 tangent;
        float angle;
    } cases[] = {
        {{1.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 1.0f, 0.0f}, -kPi / 2},
        {{-1.0f, 0.0f, 0.0f}, -kPi},
        {{0.0f, -1.0f, 0.0f}, -(6.2831855f - kPi / 2)},  // straight down
        {{1.0000002f, 0.0f, 0.0f}, 0.0f},                  // rounding past 1 is clamped
        {{-1.0000002f, -0.0001f, 0.0f}, -(6.2831855f - kPi)},
        {{0.0f, 0.0f, 0.0f}, 0.5f},  // no direction: the angle stays
        {{nan, 0.0f, 0.0f}, 0.5f},
    };
    for (const auto& c : cases) {
        // The path is left loose because its circle is swapped for the stub.
        auto path = NewPath(false);
        auto stub = CRefPtr<StubPath>::Adopt(new StubPath());
        stub->m_vTangent = c.tangent;
        path->SetPathFunction(stub.Get());
        auto m = AddMover(path.Get(), u"m");
        m->m_fAngle = 0.5f;
        path->InitObjects();
        // InitObjects alone sets the angle; no tick is run.
        EXPECT_NEAR(m->m_fAngle, c.angle, 1e-4f) << c.tangent.x << ", " << c.tangent.y;
        EXPECT_FALSE(std::isnan(m->m_fAngle));
    }
}

// The markers are added out of order, b at 20, a at 10 and c at 400. A tick of 0.6 s moves 30
// along the path, past a and b but not c. Each marker passed fires its matching handlers in the
// order they were added: A and the wildcard at a, then B and the wildcard at b; the handler tied
// to "someone else" never answers for m.
TEST_F(PathMover, MarkersPassedInOneTickFireInPathOrderOnceEach)
{
    auto path = NewPath();
    auto* circle = dynamic_cast<CGCircleVectorFinction*>(path->GetPathFunction());
    circle->AddMarker(u"b", 20.0f);
    circle->AddMarker(u"a", 10.0f);
    circle->AddMarker(u"c", 400.0f);
    AddHandler(path.Get(), u"a", u"", u"A");
    AddHandler(path.Get(), u"b", u"m", u"B");
    AddHandler(path.Get(), u"b", u"someone else", u"never");
    AddHandler(path.Get(), u"", u"", u"any");
    AddMover(path.Get(), u"m");
    path->InitObjects();

    Tick(path.Get(), 0.6f);  // 30 along: past a and b
    EXPECT_EQ(m_trace.m_Events, (std::vector<std::u16string>{u"A", u"any", u"B", u"any"}));
    // The next 0.1 s reaches 35, which passes no new marker. m_nLastMarker is 1, the index of b in
    // path order, where a is 0.
    Tick(path.Get(), 0.1f);
    EXPECT_EQ(m_trace.m_Events.size(), 4u);
    EXPECT_EQ(path->GetEntry(0)->m_nLastMarker, 1);
    // After a restart they fire again.
    path->InitObjects();
    Tick(path.Get(), 0.6f);
    EXPECT_EQ(m_trace.m_Events.size(), 8u);
}

// The markers are at 0 and 50. The first mover starts at 0, and the unnamed one starts at 60, past
// both.
TEST_F(PathMover, AWildcardHandlerAnswersEveryMarkerOfEveryObject)
{
    auto path = NewPath();
    auto* circle = dynamic_cast<CGCircleVectorFinction*>(path->GetPathFunction());
    circle->AddMarker(u"start", 0.0f);
    circle->AddMarker(u"mid", 50.0f);
    AddHandler(path.Get(), u"", u"", u"any");
    AddMover(path.Get(), u"first");
    AddMover(path.Get(), u"", 0.0f, 60.0f);  // unnamed, already past both
    path->InitObjects();

    // Markers at or before the start fire on the first update.
    Tick(path.Get(), 0.0f);
    EXPECT_EQ(m_trace.m_Events.size(), 3u);
    Tick(path.Get(), 1.0f);
    EXPECT_EQ(m_trace.m_Events.size(), 4u);
}

// After 1 s the mover is at 50.
TEST_F(PathMover, CommandsRestartAcceptOrPassOnAndHidingStopsTheMotion)
{
    auto path = NewPath();
    auto m = AddMover(path.Get(), u"m");
    path->InitObjects();
    Tick(path.Get(), 1.0f);
    ASSERT_NEAR(path->GetEntry(0)->m_fCurLength, 50.0f, 1e-3f);

    const struct {
        int kind;
        int cmd;
        const char16_t* text;
        bool processed, restarts;
    } cases[] = {
        {EGLEID_AnimationEvent, GAnim_Cmd_Play, nullptr, true, false},
        {EGLEID_AnimationEvent, GAnim_Cmd_Pause, nullptr, true, false},
        {EGLEID_AnimationEvent, GAnim_Cmd_Reverse, nullptr, false, false},
        {EGLEID_AnimationEvent, GAnim_Cmd_Stop, nullptr, true, true},
        {EGLEID_AnimationEvent, GAnim_Cmd_Reset, nullptr, true, true},
        {EGLEID_AnimationEvent, GAnim_Cmd_ResetAndPlay, nullptr, true, true},
        {EGLEID_CmdStringEvent, 0, u"INIT", true, true},
        {EGLEID_CmdStringEvent, 0, u"reset", true, true},
        {EGLEID_CmdStringEvent, 0, nullptr, true, true},
        {EGLEID_CmdStringEvent, 0, u"jump", true, false},
    };
    // Each case first ticks another second, so a restart shows as a length of exactly 0 and an
    // elapsed time of 0. In the table, Reverse is the one command left unprocessed, "jump" is
    // processed without a restart, and a command string left as created restarts like "INIT" and
    // "reset".
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.cmd);
        Tick(path.Get(), 1.0f);
        const float before = path->GetEntry(0)->m_fCurLength;
        // CreateLevelEvent gives a new event of the kind, owned through Adopt; each dynamic_cast
        // then sets only the fields of its own kind.
        auto e = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(c.kind));
        if (auto* anim = dynamic_cast<CGAnimationEvent*>(e.Get()))
            anim->m_nCmdID = c.cmd;
        if (auto* str = dynamic_cast<CGCmdStringEvent*>(e.Get()); str && c.text)
            str->m_strCmdID.Assign(c.text);
        path->OnEvent(e.Get());
        EXPECT_EQ(e->IsProcessed(), c.processed);
        EXPECT_EQ(path->GetEntry(0)->m_fCurLength, c.restarts ? 0.0f : before);
        EXPECT_EQ(path->GetEntry(0)->m_fElapsedTime == 0.0f, c.restarts);
    }

    // Hiding the path hides its objects and stops them.
    SetLogicFlags(path.Get(), 0, kFlagVisible);
    EXPECT_EQ(m->m_nFlags & kFlagVisible, 0u);
    const float stopped = path->GetEntry(0)->m_fCurLength;
    EXPECT_EQ(Tick(path.Get(), 1.0f), 0);
    EXPECT_EQ(path->GetEntry(0)->m_fCurLength, stopped);
}

// Four movers, of which the third is removed.
TEST_F(PathMover, RemovingTheThirdObjectKeepsTheOthersMoving)
{
    auto path = NewPath();
    auto a = AddMover(path.Get(), u"a");
    auto b = AddMover(path.Get(), u"b");
    auto c = AddMover(path.Get(), u"c");
    auto d = AddMover(path.Get(), u"d");
    EXPECT_EQ(c->GetParentObject(), path.Get());
    EXPECT_EQ(c->GetLevelFrame(), m_scene.Get());
    // Removal clears both the parent and the frame. A second removal fails, and so does
    // RemoveChildAt(3), since only indices 0 to 2 remain; d moves from index 3 to 2.
    ASSERT_TRUE(path->RemoveChild(c.Get()));
    EXPECT_EQ(c->GetParentObject(), nullptr);
    EXPECT_EQ(c->GetLevelFrame(), nullptr);
    EXPECT_FALSE(path->RemoveChild(c.Get()));
    EXPECT_FALSE(path->RemoveChildAt(3));
    ASSERT_EQ(path->GetChildCount(), 3);
    EXPECT_EQ(path->IndexOfChild(d.Get()), 2);

    // The entries follow the removal: each of the three left moves 50 in 1 s.
    path->InitObjects();
    Tick(path.Get(), 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(path->GetEntry(i)->m_fCurLength, 50.0f, 1e-3f);
    // Each Find result is taken with Adopt, as a reference the caller must release. A path is the
    // path's own name, a backslash and a child's name; with nothing after the backslash it names
    // the path itself.
    auto found = CRefPtr<CGLevelObject>::Adopt(path->FindChild(u"d"));
    EXPECT_EQ(found.Get(), d.Get());
    auto byPath = CRefPtr<CGLevelObject>::Adopt(path->FindByPath(u"path\\b"));
    EXPECT_EQ(byPath.Get(), b.Get());
    auto self = CRefPtr<CGLevelObject>::Adopt(path->FindByPath(u"path\\"));
    EXPECT_EQ(self.Get(), path.Get());
}

TEST_F(PathMover, AClonePlaysItsOwnClonesOnTheSameFunctionsWithoutHandlers)
{
    // The clone gets its own m_loose entry, shared from the adopted Clone result, so TearDown
    // clears it as well.
    auto path = NewPath(false);
    AddHandler(path.Get(), u"", u"", u"any");
    auto m = AddMover(path.Get(), u"m", 1.5f, 10.0f);
    path->GetEntry(0)->m_fTimeFactor = 2.0f;
    path->m_vPos = {5.0f, 6.0f, 7.0f};
    path->m_fVelocityFactor = 3.0f;

    auto cloned = CRefPtr<CGLevelObject>::Adopt(path->Clone());
    auto* clone = dynamic_cast<CGPathLevelObject*>(cloned.Get());
    ASSERT_NE(clone, nullptr);
    m_loose.push_back(CRefPtr<CGPathLevelObject>::Share(clone));
    EXPECT_EQ(std::u16string(clone->GetName()), u"path_clone");
    // The clone shares the very same path and velocity functions, takes no handlers, and resets
    // the velocity factor to 1. Its child comes from the mover's own Clone, while the entry's
    // start length, delay and time factor are copied.
    EXPECT_EQ(clone->m_vPos, path->m_vPos);
    EXPECT_EQ(clone->GetPathFunction(), path->GetPathFunction());
    EXPECT_EQ(clone->GetVelocityFunction(), path->GetVelocityFunction());
    EXPECT_EQ(clone->GetHandlerCount(), 0);
    EXPECT_EQ(clone->m_fVelocityFactor, 1.0f);  // not a common property
    ASSERT_EQ(clone->GetChildCount(), 1);
    auto child = CRefPtr<CGLevelObject>::Adopt(clone->GetChild(0));
    EXPECT_NE(child.Get(), m.Get());
    EXPECT_EQ(std::u16string(child->GetName()), u"m_clone");
    EXPECT_EQ(clone->GetEntry(0)->m_fStartLength, 10.0f);
    EXPECT_EQ(clone->GetEntry(0)->m_fDelay, 1.5f);
    EXPECT_EQ(clone->GetEntry(0)->m_fTimeFactor, 2.0f);
}

TEST_F(PathMover, ItDrawsHitsAndBoundsItsObjectsInItsOwnSpace)
{
    auto path = NewPath(false);
    path->m_vPos = {10.0f, 20.0f, 3.0f};
    // The 99 planted in world must vanish, so GetWorldTransform writes the whole matrix instead of
    // multiplying into it.
    CGMatrix world;
    world.m[0][0] = 99.0f;
    path->GetWorldTransform(world);  // without a parent: the translation alone
    CGMatrix expected;
    expected.SetTranslation(10.0f, 20.0f, 3.0f);
    EXPECT_EQ(world, expected);
    EXPECT_EQ(path->GetWorldPos(), (CGVector3{10.0f, 20.0f, 3.0f}));

    float depth = 0.0f;
    // With no objects, the path has nothing to hit or bound.
    EXPECT_FALSE(path->HitTest(10.0f, 20.0f, &depth));
    CGRect rc;
    EXPECT_FALSE(path->GetBoundingRect(rc, false));
}

// The own part follows the base record. It holds the position and name, two bytes and the velocity
// factor, the velocity and curve records each led by an I32, and the object list. Each entry gives
// start length, elapsed time, time factor and delay, and then the object's whole bytes. Last comes
// the handler list: marker id, object id and events.
TEST_F(PathMover, RecordIsWrittenAsTheTableShowsAndReadBack)
{
    auto path = NewPath(false);
    path->m_vPos = {1.0f, 2.0f, 3.0f};
    path->m_blUseDirection = false;
    path->m_fVelocityFactor = 2.0f;
    auto* circle = dynamic_cast<CGCircleVectorFinction*>(path->GetPathFunction());
    circle->AddMarker(u"mk", 30.0f);
    auto plain = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    ASSERT_TRUE(path->AddChild(plain.Get()));
    path->GetEntry(0)->m_fStartLength = 5.0f;
    path->GetEntry(0)->m_fElapsedTime = 4.0f;
    path->GetEntry(0)->m_fTimeFactor = 0.5f;
    path->GetEntry(0)->m_fDelay = 1.0f;
    AddHandler(path.Get(), u"mk", u"", u"ev");

    const std::string velocity =
        qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*path->GetVelocityFunction(), *f); });
    const std::string curve = qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*circle, *f); });
    const std::string object = ObjectBytes(m_dir, *plain);
    const std::string events =
        qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*path->GetHandler(0)->m_pEventArray, *f); });
    const std::string base = WrittenBase(m_dir, *path);
    const std::string own = I32(1) + Vec3(1.0f, 2.0f, 3.0f) + Str(u"path") + qxtest::Bytes({0, 0}) + F32(2.0f) +
                            I32(1) + velocity + I32(1) + curve + I32(1) + I32(1) + F32(5.0f) + F32(4.0f) +
                            F32(0.5f) + F32(1.0f) + I32(1) + object + I32(1) + I32(1) + Str(u"mk") + Str(u"") +
                            I32(1) + events;
    const std::string bytes = ObjectBytes(m_dir, *path);
    ASSERT_EQ(bytes, base + own);

    // The -1 shows that LoadObject writes left, and 0 means the reader used every byte.
    int64_t left = -1;
    auto back = LoadObject(m_dir, bytes, nullptr, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* read = dynamic_cast<CGPathLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    m_loose.push_back(CRefPtr<CGPathLevelObject>::Share(read));
    // Only the size is compared: the elapsed time reads back as 0, not 4, so the bytes differ in
    // value but not in length.
    EXPECT_EQ(ObjectBytes(m_dir, *read).size(), bytes.size());
    ASSERT_EQ(read->GetChildCount(), 1);
    EXPECT_EQ(read->GetEntry(0)->m_fElapsedTime, 0.0f);  // the clock restarts
    // The length restarts at the entry's start length, 5.
    EXPECT_EQ(read->GetEntry(0)->m_fCurLength, 5.0f);
    auto child = CRefPtr<CGLevelObject>::Adopt(read->GetChild(0));
    EXPECT_EQ(child->GetParentObject(), read);
    // Read before the path had a frame, the object joins the frame with it.
    EXPECT_EQ(child->GetLevelFrame(), nullptr);
    // The path read back is loose; adding it to the scene gives its child the same frame, and
    // removing it again returns it to m_loose alone.
    m_scene->AddChild(read);
    EXPECT_EQ(child->GetLevelFrame(), m_scene.Get());
    m_scene->RemoveChild(read);
    EXPECT_EQ(read->GetHandlerCount(), 1);
    EXPECT_EQ(read->GetHandler(0)->m_pEventArray->GetCount(), 1);
    EXPECT_EQ(read->GetPathFunction()->GetMarkerCount(), 1);
}

// Each case changes one part of a valid record; the last one is the whole record cut short by one
// byte.
TEST_F(PathMover, DamagedRecordsGiveNoPath)
{
    auto path = NewPath(false);
    auto plain = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    path->AddChild(plain.Get());
    const std::string base = WrittenBase(m_dir, *path);
    const std::string head = I32(1) + Vec3(0, 0, 0) + Str(u"p") + qxtest::Bytes({1, 0}) + F32(1.0f) + I32(0) + I32(0);
    const std::string entry = I32(1) + F32(0) + F32(0) + F32(1) + F32(0) + I32(1);
    const std::string whole = ObjectBytes(m_dir, *path);

    const std::string cases[] = {
        // A controlled object of a kind nobody builds: its record cannot be skipped.
        base + head + I32(1) + entry + I32(35) + I32(0),
        // A controlled object whose own record is cut.
        base + head + I32(1) + entry + I32(0) + I32(33),
        // Counts larger than what is left.
        base + head + I32(100000) + entry,
        base + head + I32(0) + I32(0x7FFFFFFF),
        // A handler whose events cannot be read.
        base + head + I32(0) + I32(1) + I32(1) + Str(u"") + Str(u"") + I32(1) + I32(1) + I32(1) + I32(99),
        // Presence of a function that is not there.
        base + I32(1) + Vec3(0, 0, 0) + Str(u"p") + qxtest::Bytes({1, 0}) + F32(1.0f) + I32(1) + I32(9),
        whole.substr(0, whole.size() - 1),
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(LoadObject(m_dir, bytes)) << bytes.size();
    // The empty lists are a whole path.
    EXPECT_TRUE(LoadObject(m_dir, base + head + I32(0) + I32(0)));
}

TEST_F(PathMover, TheEditorReadsObjectsEditsHandlersAndRestartsWithInit)
{
    auto path = NewPath();
    auto m = AddMover(path.Get(), u"m");
    path->InitObjects();
    Tick(path.Get(), 1.0f);

    // m_arrObjects can be read but not grown from the editor, so AddArrayElement answers −1 and
    // objects come only through AddChild. Handlers can be added, swapped, removed and cleared by
    // index.
    EXPECT_EQ(path->GetArraySize(u"m_arrObjects"), 1);
    EXPECT_EQ(path->AddArrayElement(u"m_arrObjects"), -1);  // objects come through AddChild
    CEditParamValue entry;
    ASSERT_TRUE(path->GetArrayElement(u"m_arrObjects", 0, entry));
    EXPECT_EQ(entry.PeekObject(), path->GetEntry(0));

    EXPECT_EQ(path->AddArrayElement(u"m_arrHandlers"), 0);
    EXPECT_EQ(path->AddArrayElement(u"m_arrHandlers"), 1);
    ASSERT_EQ(path->GetHandlerCount(), 2);
    EXPECT_EQ(path->GetHandler(0)->m_pEventArray->GetCount(), 0);  // new handlers are empty
    path->GetHandler(1)->m_strMarkerID.Assign(u"second");
    EXPECT_TRUE(path->SwapArrayElements(u"m_arrHandlers", 0, 1));
    EXPECT_EQ(std::u16string(path->GetHandler(0)->m_strMarkerID.c_str()), u"second");
    EXPECT_TRUE(path->RemoveArrayElement(u"m_arrHandlers", 1));
    EXPECT_TRUE(path->ClearArray(u"m_arrHandlers"));
    EXPECT_EQ(path->GetHandlerCount(), 0);

    // The Init button and any property change put every object back at its start.
    ASSERT_NEAR(path->GetEntry(0)->m_fCurLength, 50.0f, 1e-3f);
    // Pressing the cmd_init button restarts the mover like the INIT command, and OnParamsChanged
    // resets the elapsed time as well.
    CEditParamValue press;
    press.SetButton();
    EXPECT_TRUE(path->SetParamValue(u"cmd_init", press));
    EXPECT_EQ(path->GetEntry(0)->m_fCurLength, 0.0f);
    Tick(path.Get(), 1.0f);
    path->OnParamsChanged();
    EXPECT_EQ(path->GetEntry(0)->m_fElapsedTime, 0.0f);
    EXPECT_EQ(path->GetClassID(), 1030);
    EXPECT_EQ(path->GetEntry(0)->GetClassID(), 1028);
    EXPECT_EQ(path->AddHandler()->GetClassID(), 1029);
}
