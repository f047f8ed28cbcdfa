// Flights on a small level: the replace template, the flight handler's stages
// and the four executors, with the inventory answered by a test listener.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "container_support.h"
#include "core/ref_counter.h"
#include "level/cmd_listener.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "level/replace_events.h"
#include "level/replace_handler.h"
#include "level/rule_support.h"
#include "objects/active_rect.h"
#include "objects/scene_objects.h"
#include "objects/sys_handler_object.h"
#include "support/core_records.h"

using namespace QX20;
using namespace ruletest;

namespace {

// The inventory: answers where an item goes and records what it hears.
class FlightInventory : public IGCmdListener {
public:
    // Records every code and object it hears. Only a place-item query with an argument is
    // answered: the listener remembers what was asked and writes back the test's slot, child index
    // and order.
    void OnLevelCmd(int32_t code, CGLevelObject* object, void* argument) override
    {
        m_Codes.push_back(code);
        m_Objects.push_back(object);
        if (code == EGLC_PlaceItem && argument) {
            auto* query = static_cast<InventoryPlaceQuery*>(argument);
            m_nAskedPos = query->m_nPosType;
            m_nAskedKind = query->m_nQueryKind;
            query->m_rcSlot = m_rcSlot;
            query->m_nChildIndex = m_nIndex;
            query->m_nOrder = m_nOrder;
        }
    }
    std::vector<int32_t> m_Codes;
    std::vector<CGLevelObject*> m_Objects;
    CGRect m_rcSlot{900.0f, 700.0f, 916.0f, 716.0f, 0.0f};  // half the item's size
    int32_t m_nIndex = 0;
    int32_t m_nOrder = 42;
    int32_t m_nAskedPos = -1, m_nAskedKind = -1;
};

class Flights : public RuleLevel {
protected:
    // Event kinds and scene objects are registered before the scene is activated. The inventory
    // listens on the root frame. A default template with a speed of 1000 units a second is added
    // to the templates frame. Removing that template makes both executors fail, as a later test
    // shows.
    void SetUp() override
    {
        RuleLevel::SetUp();
        RegisterEventKinds();
        RegisterSceneObjects();
        Activate(m_scene.Get());
        m_root->AddCmdListener(&m_inventory);
        m_template = CRefPtr<CGReplaceLevelObject>::Adopt(new CGReplaceLevelObject);
        m_template->SetName(u"replace_default");
        m_template->m_fFlyingSpeed = 1000.0f;
        m_templates->AddChild(m_template.Get());
    }

    // A clickable rectangle of 32 x 32 around the point.
    CGActiveRectLevelObject* AddRect(CGLevelFrame* frame, const char16_t* name, float x, float y, bool visible = true)
    {
        auto rc = CRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject);
        rc->SetName(name);
        rc->SetPosition(x, y, 0.0f);
        if (!visible)
            rc->m_nFlags &= ~kFlagVisible;
        frame->AddChild(rc.Get());
        return rc.Get();
    }

    // Returns null when the i-th system handler is of another kind.
    CGReplaceHandler* Handler(int i = 0) { return dynamic_cast<CGReplaceHandler*>(m_vm->GetSysHandler(i)); }

    // Ticks until every handler is gone (at most the given count); the ticks taken.
    int RunFlights(float dt = 0.05f, int most = 400)
    {
        int ticks = 0;
        while (m_vm->GetSysHandlerCount() > 0 && ticks < most)
            m_vm->OnTimeUpdate(++m_nStamp, dt), ++ticks;
        return ticks;
    }

    // Builds a replace event from three ids: the object that flies, the object it replaces, and
    // the object that appears at the drop. An empty last id means no new object.
    CRefPtr<CGReplaceLOEvent> Replace(const char16_t* fly, const char16_t* target, const char16_t* fresh)
    {
        auto e = CRefPtr<CGReplaceLOEvent>::Adopt(new CGReplaceLOEvent);
        e->m_strFlyLOID.Assign(fly);
        e->m_strReplacedLOID.Assign(target);
        e->m_strNewLOID.Assign(fresh);
        return e;
    }

    FlightInventory m_inventory;
    CRefPtr<CGReplaceLevelObject> m_template;
    int32_t m_nStamp = 0;
};

// The handler records the name of each event it runs in m_handler.m_Events. These named events let
// the tests check the order in which the lists ran.
CRefPtr<CGLevelEvent> Named(const char16_t* name) { return UserEvent(name); }

} // namespace

TEST(FlightNames, IdStemsCutTheLastSegmentAndOptionallyThePrefix)
{
    // The stem drops the last "_" segment. Cutting also drops the first one: a_b_c gives a_b, and
    // with cut it gives b. b_c gives b either way. A name without "_" is kept whole. "_x" gives an
    // empty stem.
    struct Row {
        const char16_t* id;
        bool cut;
        const char16_t* stem;
    } rows[] = {
        {u"a_b_c", false, u"a_b"}, {u"a_b_c", true, u"b"}, {u"b_c", false, u"b"},
        {u"b_c", true, u"b"},      {u"abc", false, u"abc"}, {u"abc", true, u"abc"},
        {u"_x", true, u""},        {u"", true, u""},
    };
    int row = 0;
    for (const Row& r : rows) {
        CGString out;
        GetIDStem(out, r.id, r.cut);
        EXPECT_EQ(std::u16string(out.c_str()), r.stem) << "row " << row++;
    }
}

TEST_F(Flights, ReplaceWithTheDefaultTemplatePulsesFliesAndSwapsAtTheDrop)
{
    CGActiveRectLevelObject* item = AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
    CGActiveRectLevelObject* slot = AddRect(m_scene.Get(), u"slot", 400.0f, 100.0f);
    // A 16 x 16 slot for a 32 x 32 item gives the target scale of 0.5 checked below.
    slot->m_rcActiveRect = {-8.0f, -8.0f, 8.0f, 8.0f, 0.0f};
    CGActiveRectLevelObject* icon = AddRect(m_scene.Get(), u"icon", 0.0f, 0.0f, false);
    // The extra references keep item and slot readable after the flight takes them out of the
    // scene.
    CRefPtr<CGLevelObject> keepItem = CRefPtr<CGLevelObject>::Share(item);
    CRefPtr<CGLevelObject> keepSlot = CRefPtr<CGLevelObject>::Share(slot);

    auto event = Replace(u"item", u"slot", u"icon");
    ASSERT_TRUE(m_vm->ExecReplaceLOEvent(event.Get()));
    ASSERT_EQ(m_vm->GetSysHandlerCount(), 1);
    CGReplaceHandler* h = Handler();
    EXPECT_EQ(h->GetStage(), EGRS_Start);
    EXPECT_FLOAT_EQ(h->m_fTargetScale, 0.5f);
    // From the start the flying object is marked in flight and disabled, and the scale fade-out
    // flag drives the pulse.
    EXPECT_TRUE(item->m_nFlags & kFlagInFlight);
    EXPECT_FALSE(item->m_nFlags & kFlagEnable);
    EXPECT_TRUE(item->m_nFlags & kFlagScaleFadeOut);  // the pulse

    // The pulse ends, then the flight runs in a straight line towards the slot.
    int ticks = 0;
    // The loop is bounded, so a pulse that never ends fails at the assert instead of hanging.
    while (h->GetStage() == EGRS_Start && ticks++ < 200)
        m_vm->OnTimeUpdate(++m_nStamp, 0.05f);
    ASSERT_EQ(h->GetStage(), EGRS_Fly);
    m_vm->OnTimeUpdate(++m_nStamp, 0.1f);
    const CGVector3 mid = item->GetPosition();
    EXPECT_GT(mid.x, 100.0f);
    EXPECT_LT(mid.x, 400.0f);
    // Item and slot share y = 100, so the flight moves along x only.
    EXPECT_FLOAT_EQ(mid.y, 100.0f);

    // Counts the 0.1 s tick above plus every 0.05 s tick until the stage leaves Fly.
    float flown = 0.1f;
    while (h->GetStage() == EGRS_Fly && ticks++ < 400) {
        m_vm->OnTimeUpdate(++m_nStamp, 0.05f);
        flown += 0.05f;
    }
    ASSERT_EQ(h->GetStage(), EGRS_Drop);
    // 300 units at 1000 a second: the landing comes in the tick that passes 0.3 s.
    EXPECT_GE(flown, 0.3f);
    // The flight takes 0.3 s, so with 0.05 s steps the landing tick lies between 0.3 and 0.35 s.
    // The 0.36 bound leaves room for float rounding.
    EXPECT_LT(flown, 0.36f);
    // At the drop the icon takes the slot's place; the slot is hidden and gone.
    EXPECT_TRUE(icon->m_nFlags & kFlagVisible);
    EXPECT_FALSE(slot->m_nFlags & kFlagVisible);
    EXPECT_EQ(m_scene->IndexOfChild(slot), -1);
    // Before the drop the scene held item, slot and icon at 0, 1 and 2. With the slot removed, the
    // icon is expected at 1.
    EXPECT_EQ(m_scene->IndexOfChild(icon), 1);

    RunFlights();
    EXPECT_EQ(m_vm->GetSysHandlerCount(), 0);
    // The flying object is deleted by default.
    EXPECT_EQ(m_scene->IndexOfChild(item), -1);
    EXPECT_FALSE(item->m_nFlags & kFlagInFlight);
}

TEST_F(Flights, ExecTypesChooseWhichFlightAndDropListsGoAndInWhatOrder)
{
    m_template->m_arrOnStartEvents.AddObject(Named(u"tStart").Get());
    m_template->m_arrOnFlyEvents.AddObject(Named(u"tFly").Get());
    m_template->m_arrOnDropEvents.AddObject(Named(u"tDrop").Get());
    // Without the pulse the handler starts directly in Fly, which gives tFly its place before
    // tStart.
    m_template->m_blScale = false;
    struct Row {
        int32_t mode;
        std::vector<std::u16string> expected;
    } rows[] = {
        // The first stage (Fly, without the pulse) is entered before the start events go.
        {EEET_NotExecute, {u"tFly", u"tStart", u"tDrop"}},
        {EEET_AddEvents, {u"eFly", u"tFly", u"tStart", u"eStart", u"eDrop", u"tDrop"}},
        {EEET_ReplaceEvents, {u"eFly", u"eStart", u"eDrop"}},
    };
    for (const Row& r : rows) {
        AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
        AddRect(m_scene.Get(), u"slot", 110.0f, 100.0f);
        auto event = Replace(u"item", u"slot", u"");
        // Each row sets one mode for all three lists. NotExecute runs only the template's events,
        // ReplaceEvents only the event's own, and AddEvents both, in exactly the order listed.
        event->m_nOnStartEventExec = event->m_nOnFlyEventExec = event->m_nOnDropEventExec = r.mode;
        event->m_arrOnStartEventsExt.Add(Named(u"eStart").Get());
        event->m_arrOnFlyEventsExt.Add(Named(u"eFly").Get());
        event->m_arrOnDropEventsExt.Add(Named(u"eDrop").Get());
        // Cleared per row, so each row compares only its own flight's events.
        m_handler.m_Events.clear();
        ASSERT_TRUE(m_vm->ExecReplaceLOEvent(event.Get()));
        RunFlights();
        EXPECT_EQ(m_handler.m_Events, r.expected) << "mode " << r.mode;
    }
}

TEST_F(Flights, AddToInventoryFliesIntoAPlaceholderTheInventoryPlaces)
{
    AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
    AddRect(m_root.Get(), u"first", 0.0f, 0.0f);
    CGActiveRectLevelObject* icon = AddRect(m_root.Get(), u"icon", 0.0f, 0.0f, false);
    // The inventory asks for child index 1, between "first" and "icon" in the root.
    m_inventory.m_nIndex = 1;

    auto event = CRefPtr<CGAddToInventoryEvent>::Adopt(new CGAddToInventoryEvent);
    event->m_strFlyLOID.Assign(u"item");
    event->m_strNewLOID.Assign(u"icon");
    event->m_nInvPosType = IPT_Last;
    m_inventory.m_Codes.clear();
    ASSERT_TRUE(m_vm->ExecAddToInventoryEvent(event.Get()));
    // A flight begins, where does it go, and the placeholder changes the list.
    EXPECT_EQ(m_inventory.m_Codes, (std::vector<int32_t>{EGLC_HighlightItem, EGLC_PlaceItem, EGLC_InventoryChanged}));
    EXPECT_EQ(m_inventory.m_nAskedPos, IPT_Last);
    EXPECT_EQ(m_inventory.m_nAskedKind, 2);

    CGReplaceHandler* h = Handler();
    ASSERT_NE(h, nullptr);
    // The placeholder is an active rect inserted where the inventory said. It takes the
    // inventory's order of 42 and the items category, and it is disabled and not drawn. The
    // answered slot is 16 x 16 against the item's 32, hence the scale of 0.5.
    CGLevelObject* place = h->PeekTarget();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->GetTypeID(), LOTID_ActiveRect);
    EXPECT_EQ(m_root->IndexOfChild(place), 1);
    EXPECT_EQ(place->m_nOrder, 42);
    EXPECT_EQ(place->m_nInventoryCategory, InvCat_InventoryItems);
    EXPECT_FALSE(place->m_nFlags & kFlagEnable);
    EXPECT_FALSE(static_cast<CGActiveRectLevelObject*>(place)->m_blEnableDrawing);
    EXPECT_FLOAT_EQ(h->m_fTargetScale, 0.5f);

    RunFlights();
    EXPECT_TRUE(icon->m_nFlags & kFlagVisible);
    EXPECT_EQ(m_root->IndexOfChild(icon), 1);  // in the placeholder's place
    // Root held first, placeholder and icon. After the drop the placeholder is removed and the
    // icon, now shown, sits at index 1.
    EXPECT_EQ(m_root->GetChildCount(), 2);     // the placeholder is gone
}

TEST_F(Flights, AnIconAlreadyShownReceivesTheFlightItself)
{
    AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
    CGActiveRectLevelObject* icon = AddRect(m_root.Get(), u"icon", 500.0f, 500.0f);
    auto event = CRefPtr<CGAddToInventoryEvent>::Adopt(new CGAddToInventoryEvent);
    event->m_strFlyLOID.Assign(u"item");
    event->m_strNewLOID.Assign(u"icon");
    m_inventory.m_Codes.clear();
    ASSERT_TRUE(m_vm->ExecAddToInventoryEvent(event.Get()));
    // An icon already visible in the root gets no placement query and no placeholder. The
    // inventory is told that this icon receives the flight, and the icon itself becomes the
    // target.
    EXPECT_EQ(m_inventory.m_Codes, (std::vector<int32_t>{EGLC_HighlightItem, EGLC_ItemReceivesFlight}));
    EXPECT_EQ(m_inventory.m_Objects.back(), icon);
    EXPECT_EQ(Handler()->PeekTarget(), icon);
    RunFlights();
    EXPECT_TRUE(icon->m_nFlags & kFlagVisible);
    // A target that is an inventory icon stays in place after the drop.
    EXPECT_EQ(m_root->IndexOfChild(icon), 0);  // not deleted
}

TEST_F(Flights, FinishFromStartWithoutFlyingRunsTheDropOnce)
{
    m_template->m_blFly = false;
    m_template->m_arrOnFlyEvents.AddObject(Named(u"tFly").Get());
    m_template->m_arrOnDropEvents.AddObject(Named(u"tDrop").Get());
    AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
    AddRect(m_scene.Get(), u"slot", 300.0f, 100.0f);
    ASSERT_TRUE(m_vm->ExecReplaceLOEvent(Replace(u"item", u"slot", u"").Get()));
    ASSERT_EQ(Handler()->GetStage(), EGRS_Start);
    // Preparing to save while the flight is still in Start finishes it at once. With flying
    // switched off only the drop list runs, once, and the fly list never runs.
    m_vm->PrepareSave();
    EXPECT_TRUE(Handler()->IsFinished());
    EXPECT_EQ(m_handler.m_Events, (std::vector<std::u16string>{u"tDrop"}));
    RunFlights();
    EXPECT_EQ(m_vm->GetSysHandlerCount(), 0);
}

TEST_F(Flights, AFlightWithoutSpeedOrDistanceLandsAtTheFirstFlyUpdate)
{
    m_template->m_blScale = false;
    // A zero, negative, NaN or infinite speed cannot produce a normal flight. Each must still land
    // at the first fly update, at a finite position.
    const float speeds[] = {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), 1000.0f};
    for (float speed : speeds) {
        m_template->m_fFlyingSpeed = speed;
        CGActiveRectLevelObject* item = AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
        // The last row: a target at the start position.
        const float x = std::isfinite(speed) && speed > 100.0f ? 100.0f : 300.0f;
        AddRect(m_scene.Get(), u"slot", x, 100.0f);
        CRefPtr<CGLevelObject> keep = CRefPtr<CGLevelObject>::Share(item);
        ASSERT_TRUE(m_vm->ExecReplaceLOEvent(Replace(u"item", u"slot", u"").Get()));
        // Without the pulse the executor starts the handler straight in Fly.
        ASSERT_EQ(Handler()->GetStage(), EGRS_Fly);
        m_vm->OnTimeUpdate(++m_nStamp, 0.05f);
        EXPECT_EQ(Handler()->GetStage(), EGRS_Drop) << speed;
        const CGVector3 at = item->GetPosition();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << speed;
        RunFlights();
    }
}

// The flight ends where the target is drawn, also when the target or the
// flying object hangs in a container (a hidden-object list's line, an item of
// a group): the destination is the target's world position, taken into the
// flying object's own parent.
TEST_F(Flights, AFlightLandsOnItsTargetWhateverContainerHoldsEither)
{
    m_template->m_blScale = false;
    struct Row {
        const char* what;
        bool flyInGroup;
        bool targetInGroup;
    } rows[] = {{"both in the frame", false, false},
                {"the target in a container", false, true},
                {"the flying object in a container", true, false},
                {"both in containers", true, true}};
    const CGVector3 start{260.0f, 340.0f, 0.0f}, goal{880.0f, 110.0f, 0.0f};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Groups away from the origin, as a list on the right and a pair in the scene are.
        auto placed = [&](const char16_t* name, bool inGroup, float gx, float gy, const CGVector3& world) {
            auto rc = CRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject);
            rc->SetName(name);
            if (!inGroup) {
                rc->SetPosition(world.x, world.y, 0.0f);
                m_scene->AddChild(rc.Get());
                return CRefPtr<CGLevelObject>::Share(rc.Get());
            }
            auto group = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_Container));
            group->SetPosition(gx, gy, 0.0f);
            m_scene->AddChild(group.Get());
            rc->SetPosition(world.x - gx, world.y - gy, 0.0f);
            group->AddChild(rc.Get());
            return CRefPtr<CGLevelObject>::Share(rc.Get());
        };
        CRefPtr<CGLevelObject> item = placed(u"item", r.flyInGroup, 200.0f, 300.0f, start);
        CRefPtr<CGLevelObject> line = placed(u"line", r.targetInGroup, 880.0f, 90.0f, goal);
        // Both world positions must come out equal to the intended points before the flight is
        // judged.
        ASSERT_EQ(item->GetWorldPos().x, start.x);
        ASSERT_EQ(line->GetWorldPos().x, goal.x);

        // As the executors start one, with the flying object's own position as the start.
        auto h = std::make_unique<CGReplaceHandler>();
        h->SetSysReplaceObject(m_template.Get());
        h->SetFlyObject(item.Get());
        h->SetReplacedObject(line.Get());
        h->m_vStartPos = item->GetPosition();
        h->SetStage(EGRS_Fly, 0);
        int ticks = 0;
        while (h->GetStage() == EGRS_Fly && ticks++ < 400) {
            h->Update(++m_nStamp, 0, 0.01f);
            // On the way the object stays on the straight line between the two places on screen.
            const CGVector3 at = item->GetWorldPos();
            // The cross product of (at - start) with (goal - start), divided by the length of the
            // path, is the object's distance from the straight line. It must stay within half a
            // unit on every tick.
            const float cross = (at.x - start.x) * (goal.y - start.y) - (at.y - start.y) * (goal.x - start.x);
            ASSERT_NEAR(cross / std::hypot(goal.x - start.x, goal.y - start.y), 0.0f, 0.5f) << "tick " << ticks;
        }
        ASSERT_EQ(h->GetStage(), EGRS_Drop);
        // The last step before landing is at most 10 units (1000 a second for 0.01 s).
        const CGVector3 landed = item->GetWorldPos();
        EXPECT_NEAR(landed.x, goal.x, 11.0f);
        EXPECT_NEAR(landed.y, goal.y, 11.0f);
        // The handler is finished and cleaned up before the scene is emptied for the next row.
        h->Finish(0);
        h->CleanUp();
        // The groups' children link back to them: cleared first, they go.
        while (m_scene->GetChildCount() > 0) {
            CRefPtr<CGLevelObject>::Adopt(m_scene->GetChild(0))->Clear();
            m_scene->RemoveChildAt(0);
        }
    }
}

TEST_F(Flights, AFlyingObjectWithoutExtentKeepsItsScale)
{
    CGActiveRectLevelObject* item = AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
    // The active rect has zero width. The target scale must then stay 1 rather than be derived
    // from an empty extent.
    item->m_rcActiveRect = {0.0f, -5.0f, 0.0f, 5.0f, 0.0f};
    AddRect(m_scene.Get(), u"slot", 300.0f, 100.0f);
    ASSERT_TRUE(m_vm->ExecReplaceLOEvent(Replace(u"item", u"slot", u"").Get()));
    EXPECT_EQ(Handler()->m_fTargetScale, 1.0f);
    RunFlights();
}

TEST_F(Flights, AddToInventoryWithoutItsIconStillFliesIntoAPlaceholder)
{
    LogCapture log;
    m_vm->SetLogging(true);
    AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
    auto event = CRefPtr<CGAddToInventoryEvent>::Adopt(new CGAddToInventoryEvent);
    event->m_strFlyLOID.Assign(u"item");
    // No object carries this name, so the icon is missing.
    event->m_strNewLOID.Assign(u"nowhere");
    ASSERT_TRUE(m_vm->ExecAddToInventoryEvent(event.Get()));
    ASSERT_NE(Handler(), nullptr);
    // A placeholder target is still created, and the missing name appears in the scenario log.
    EXPECT_NE(Handler()->PeekTarget(), nullptr);
    bool logged = false;
    for (const std::u16string& line : log.Lines(kScenarioLog))
        logged |= line.find(u"<nowhere>") != std::u16string::npos;
    EXPECT_TRUE(logged);
    RunFlights();
    // After the drop, the placeholder is gone and no icon takes its place, so the root is empty.
    EXPECT_EQ(m_root->GetChildCount(), 0);
}

TEST_F(Flights, WithoutATemplateOrObjectsNothingFliesAndTheExecutorsSaySo)
{
    AddRect(m_scene.Get(), u"item", 100.0f, 100.0f);
    AddRect(m_scene.Get(), u"slot", 300.0f, 100.0f);
    {
        // No object of either name: no handler, false.
        EXPECT_FALSE(m_vm->ExecReplaceLOEvent(Replace(u"ghost", u"slot", u"").Get()));
        // An unknown flying object or an unknown target each make the executor return false, and
        // no handler is created.
        EXPECT_FALSE(m_vm->ExecReplaceLOEvent(Replace(u"item", u"ghost", u"").Get()));
        EXPECT_EQ(m_vm->GetSysHandlerCount(), 0);
    }
    LogCapture log;
    // With the template removed, both executors fail, and so does a null event, all leaving no
    // handler behind.
    m_templates->RemoveChild(m_template.Get());
    EXPECT_FALSE(m_vm->ExecReplaceLOEvent(Replace(u"item", u"slot", u"").Get()));
    auto add = CRefPtr<CGAddToInventoryEvent>::Adopt(new CGAddToInventoryEvent);
    add->m_strFlyLOID.Assign(u"item");
    EXPECT_FALSE(m_vm->ExecAddToInventoryEvent(add.Get()));
    EXPECT_FALSE(m_vm->ExecReplaceLOEvent(nullptr));
    EXPECT_EQ(m_vm->GetSysHandlerCount(), 0);
    // Only the replace kind reports a missing template with logging off.
    const auto lines = log.Lines(kScenarioLog);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(u"ExecReplaceLOEvent( <replace_obj_event_> ) FAILED: SysReplace Object is not found"),
              std::u16string::npos);
}

TEST_F(Flights, AutomaticKindsDeriveTheirObjectsFromTheEventsObjectName)
{
    // The object a_b_c has the stem b when cut and a_b when not. The suffixes _s and _i are
    // appended to the stem to name the target and the new object.
    struct Row {
        bool cut;
        const char16_t* replaced;
        const char16_t* fresh;
    } rows[] = {{true, u"b_s", u"b_i"}, {false, u"a_b_s", u"a_b_i"}};
    for (const Row& r : rows) {
        AddRect(m_scene.Get(), u"a_b_c", 100.0f, 100.0f);
        CGActiveRectLevelObject* target = AddRect(m_scene.Get(), r.replaced, 300.0f, 100.0f);
        CGActiveRectLevelObject* fresh = AddRect(m_scene.Get(), r.fresh, 0.0f, 0.0f, false);
        auto e = CRefPtr<CGAutoReplaceLOEvent>::Adopt(new CGAutoReplaceLOEvent);
        e->m_strLOID.Assign(u"a_b_c");
        e->m_blCutPrefix = r.cut;
        e->m_strReplacedLOIDSuff.Assign(u"_s");
        e->m_strNewLOIDSuff.Assign(u"_i");
        ASSERT_TRUE(m_vm->ExecAutoReplaceLOEvent(e.Get()));
        EXPECT_EQ(Handler()->PeekTarget(), target);
        EXPECT_EQ(Handler()->PeekNewObject(), fresh);
        RunFlights();
        // The shown new object is taken out so the next row starts from a scene without it.
        m_scene->RemoveChild(fresh);
    }

    // The automatic add always cuts the prefix.
    AddRect(m_scene.Get(), u"a_b_c", 100.0f, 100.0f);
    CGActiveRectLevelObject* icon = AddRect(m_root.Get(), u"b_i", 0.0f, 0.0f, false);
    auto add = CRefPtr<CGAutoAddToInventoryEvent>::Adopt(new CGAutoAddToInventoryEvent);
    add->m_strLOID.Assign(u"a_b_c");
    add->m_strNewLOIDSuff.Assign(u"_i");
    // The automatic add always cuts the prefix, so a_b_c with the suffix _i finds the icon b_i in
    // the root.
    ASSERT_TRUE(m_vm->ExecAutoAddToInventoryEvent(add.Get()));
    EXPECT_EQ(Handler()->PeekNewObject(), icon);
    RunFlights();
}

TEST_F(Flights, ReplaceTemplateRecordKeepsTheSwitchesOfOlderVersions)
{
    using leveltest::Byte;
    using leveltest::F32;
    using leveltest::I32;
    using leveltest::Str;
    // The template's system part: the base record with its flags, then a word, the name and
    // another word.
    const std::string sysPart = objtest::BaseRecord(0x0, 0x18000006) + I32(1) + Str(u"replace_x") + I32(1);
    // Version 1 stores its list section as five words and has none of the later switch bytes.
    // After the first byte come the speed of 2, a second float, and four words, the last of which
    // (16) is read into the fly-off flags.
    const std::string v1 = I32(LOTID_Replace) + sysPart + I32(1) +  // version
                           I32(0) + I32(2) + I32(0) + I32(0) + I32(0) +  // lists: the flight list's entries empty
                           Byte(0) + F32(2.0f) + F32(3.0f) + I32(2) + I32(4) + I32(8) + I32(16);
    std::string bytes = v1;
    qxtest::FileWith in(m_dir, bytes);
    auto o = leveltest::ReadObject(in.f);
    ASSERT_TRUE(o);
    // The reader must consume every byte of the version-1 record.
    EXPECT_EQ(in.f.GetBytesLeft(), 0);
    auto* t = dynamic_cast<CGReplaceLevelObject*>(o.Get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::u16string(t->GetName()), u"replace_x");
    EXPECT_FALSE(t->m_blFlySin);
    EXPECT_EQ(t->m_fFlyingSpeed, 2.0f);
    EXPECT_EQ(t->m_nFlyLOAvailableFlagsOff, 16u);
    // Switches missing from version 1 read as true.
    EXPECT_TRUE(t->m_blScale);
    EXPECT_TRUE(t->m_blFly);

    // Changing one switch shows which of the two trailing bytes carries it when the record is
    // written.
    t->m_blFly = false;
    // The writer always emits version 3. It writes three list words and the same tail, then the
    // scale switch (1) and the fly switch (0, after the change above).
    const std::string v3 = I32(LOTID_Replace) + sysPart + I32(3) + I32(0) + I32(0) + I32(0) + Byte(0) + F32(2.0f) +
                           F32(3.0f) + I32(2) + I32(4) + I32(8) + I32(16) + Byte(1) + Byte(0);
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *o); }), v3);
}
