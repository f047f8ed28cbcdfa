// The scene showcase from the built sample data: its objects come back with
// their classes, pictures and places, and the click rule's flight carries the
// apple into the inventory (the test answers the inventory's question).

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "level/cmd_listener.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_predicate.h"
#include "level/logic_vm.h"
#include "level/replace_events.h"
#include "objects/active_rect.h"
#include "objects/container.h"
#include "objects/scene_objects.h"
#include "objects/static_object.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/record_files.h"

using namespace QX20;

namespace {

// Answers the inventory's place-item question for the apple's flight: it fills in a fixed 48 by 48
// slot at (936, 676), child index 0 and order 7, and counts how many times it was asked.
class ShowcaseInventory : public IGCmdListener {
public:
    void OnLevelCmd(int32_t code, CGLevelObject*, void* argument) override
    {
        // Other command codes and a null argument are ignored, so m_nAsked counts only place-item
        // queries that came with a query to fill.
        if (code != EGLC_PlaceItem || !argument)
            return;
        auto* query = static_cast<InventoryPlaceQuery*>(argument);
        query->m_rcSlot = {936.0f, 676.0f, 984.0f, 724.0f, 0.0f};
        query->m_nChildIndex = 0;
        query->m_nOrder = 7;
        // The flight test expects exactly one question per executed add-to-inventory event.
        ++m_nAsked;
    }
    int m_nAsked = 0;
};

// Reads the showcase scene from the built sample data for each test. The event kinds and scene
// objects are registered before the read, and the renderer is handed to the reader through
// pRenderer.
class SceneShowcase : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEventKinds();
        RegisterSceneObjects();
        m_renderer = new CQXRenderer();
        const std::string path = QX_SAMPLE_DATA_DIR "/Common/data/showcase_scene.dat";
        CGFile file;
        // An ASSERT inside SetUp only leaves SetUp, so a failed open or read leaves m_level null;
        // TearDown checks for that.
        ASSERT_TRUE(file.Open(qxtest::Wide(path).c_str()));
        m_level = qxtest::ReadOn(
            file, [](CGRecord& r) { return CGLevel::CreateFromRecord(r, nullptr); }, {.pRenderer = m_renderer});
        ASSERT_NE(m_level, nullptr);
        m_scene = m_level->PeekActiveFrame();
        ASSERT_NE(m_scene, nullptr);
    }
    void TearDown() override
    {
        if (m_level) {
            // The level is cleaned up before its own reference is released; the renderer is
            // released after the level.
            m_level->CleanUp(nullptr);
            m_level->Release();
        }
        // The renderer is created first in SetUp, so it exists whenever TearDown runs.
        m_renderer->Release();
    }

    // Adopts the reference FindChild returns; an unknown name gives an empty pointer, which the
    // tests check before using it.
    CRefPtr<CGLevelObject> Find(CGLevelFrame* frame, const char16_t* name)
    {
        return CRefPtr<CGLevelObject>::Adopt(frame->FindChild(name));
    }

    CQXRenderer* m_renderer = nullptr;
    CGLevel* m_level = nullptr;
    CGLevelFrame* m_scene = nullptr;
};

} // namespace

TEST_F(SceneShowcase, ObjectsComeBackWithTheirClassesPicturesAndPlaces)
{
    // One row per named scene object: its expected type id and a point that must both hit it and
    // lie inside its bounding rectangle.
    struct Row {
        const char16_t* name;
        int32_t type;
        float x, y;  // a point inside it
    } rows[] = {
        {u"backdrop", LOTID_Static, 150.0f, 150.0f}, {u"apple", LOTID_Static, 500.0f, 300.0f},
        {u"pair", LOTID_Container, 670.0f, 200.0f},  {u"zone", LOTID_ActiveRect, 300.0f, 500.0f},
        {u"shape", LOTID_ActiveMesh, 600.0f, 500.0f},
    };
    int row = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(row++);
        CRefPtr<CGLevelObject> o = Find(m_scene, r.name);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->GetTypeID(), r.type);
        EXPECT_TRUE(o->HitTest(r.x, r.y, nullptr)) << o->GetTypeID();
        CGRect bounds{};
        EXPECT_TRUE(o->GetBoundingRect(bounds, true));
        EXPECT_TRUE(bounds.left <= r.x && r.x <= bounds.right && bounds.top <= r.y && r.y <= bounds.bottom);
    }
    // Names in a path are separated by a backslash; this reaches a child inside the container.
    auto pair = CRefPtr<CGLevelObject>::Adopt(m_scene->FindByPath(u"pair\\pair_right"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->GetWorldPos(), (CGVector3{730.0f, 200.0f, 5.0f}));

    // The templates frame holds the default objects, found by their default names.
    CGLevelFrame* templates = m_level->PeekTemplatesFrame();
    ASSERT_NE(templates, nullptr);
    for (auto [name, type] : {std::pair{u"replace_default", LOTID_Replace},
                              std::pair{u"SendToBlackBar_default", LOTID_SendMsgToBlackBar},
                              std::pair{u"hint_default", LOTID_Hint}}) {
        CRefPtr<CGLevelObject> t = Find(templates, name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetTypeID(), type);
    }
}

TEST_F(SceneShowcase, TheClickRulesFlightCarriesTheAppleIntoTheInventory)
{
    ShowcaseInventory inventory;
    CGLevelFrame* root = m_level->PeekRootFrame();
    root->AddCmdListener(&inventory);
    CRefPtr<CGLevelObject> apple = Find(m_scene, u"apple");
    CRefPtr<CGLevelObject> icon = Find(root, u"apple_icon");
    ASSERT_TRUE(apple && icon);
    // The icon starts hidden and shows only once the flight has ended.
    EXPECT_FALSE(icon->m_nFlags & kFlagVisible);

    // The rule's event, as the click would send it.
    CGLogicPredicate* rule = m_scene->FindPredicate(u"take_apple");
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->m_arrPredicateEvents.GetCount(), 1);
    // The dynamic_cast gives null when the rule's single event is of another kind.
    auto* take = dynamic_cast<CGAddToInventoryEvent*>(rule->m_arrPredicateEvents.GetAt(0));
    ASSERT_NE(take, nullptr);
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(m_level->GetLogicVM());
    // Executing the event asks the inventory for its slot at once, before any time passes.
    ASSERT_TRUE(vm->ExecAddToInventoryEvent(take));
    EXPECT_EQ(inventory.m_nAsked, 1);

    // Ticks of 0.02 s, at most 600 of them (12 s of level time), until the flight's system
    // handlers are gone; a flight that never ends fails the expectations instead of hanging.
    int ticks = 0;
    while (vm->GetSysHandlerCount() > 0 && ticks++ < 600)
        m_level->OnTimeUpdate(0.02f);
    EXPECT_EQ(vm->GetSysHandlerCount(), 0);
    EXPECT_TRUE(icon->m_nFlags & kFlagVisible);
    // The apple has left the scene, and the root's only child is now the icon.
    EXPECT_EQ(m_scene->IndexOfChild(apple.Get()), -1);
    EXPECT_EQ(root->GetChildCount(), 1);  // the placeholder made way for the icon
}
