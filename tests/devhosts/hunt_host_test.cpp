// The level host: opening a level as the application sets it up, the tick
// rule, what it does as the level's client handler and as the stand-in
// inventory, and window mouse messages reaching the level.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "devhosts/level_host.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "objects/scene_objects.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/scene_level.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;

// An object that keeps the position the inventory row gives it.
class PlacedObject : public CGLevelObject {
public:
    // The row tests read m_at directly and expect z to stay 7 after placement, so the host passes
    // the object's own depth back in with the new x and y.
    void SetPosition(float x, float y, float z) override { m_at.Set(x, y, z); }
    CGVector3 GetPosition() const override { return m_at; }
    // Starts at (-1, -1, 7), so an item the host never placed still reads -1 for x and y; that is
    // how the hidden, flying and text cases are told apart from placed ones.
    CGVector3 m_at{-1.0f, -1.0f, 7.0f};
};

// Covers the whole screen and keeps the key flags of each move and hover.
class KeyedObject : public CGLevelObject {
public:
    // Visible, enabled and wanting UI input; the last test adds it to the active frame and expects
    // both of its mouse handlers to be called.
    KeyedObject() { m_nFlags = kFlagVisible | kFlagEnable | kFlagWantUI; }
    // Reports a hit at every point with depth 0, so wherever a mouse message maps on the virtual
    // screen it falls on this object; a null depth pointer is skipped.
    bool HitTest(float, float, float* depth) override
    {
        if (depth)
            *depth = 0.0f;
        return true;
    }
    // Each call appends the key flags, so the vector keeps the order in which moves arrived; both
    // handlers return false.
    bool OnMouseMove(float, float, uint32_t keys) override
    {
        m_moves.push_back(keys);
        return false;
    }
    bool OnMouseMoveUnderGUI(float, float, uint32_t keys) override
    {
        m_hovers.push_back(keys);
        return false;
    }
    std::vector<uint32_t> m_moves, m_hovers;
};

// Each test gets a fresh temporary directory, renderer and host; members are destroyed in reverse
// order, so m_host goes before m_renderer and the temporary directory.
class LevelHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory is saved here and restored in TearDown, and the log is pointed
        // into the temporary directory before anything can write to it.
        m_saved = qxplat::GetCurrentDirectory();
        SetLogFolder(qxtest::Wide(m_dir.Path()).c_str());
        // Event kinds and scene objects are registered before any test builds a level, since the
        // tests make events and objects through the factories.
        RegisterEventKinds();
        RegisterSceneObjects();
        // Adopt takes over the reference that new gives, so Reset in TearDown lets the renderer
        // go.
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    }
    void TearDown() override
    {
        // The host closes first, so its level is let go while the renderer and the log still
        // exist; restoring the file layer comes last.
        m_host.Close();
        m_renderer.Reset();
        ShutdownLog();
        qxtest::RestoreFileLayer(m_saved);
    }

    // Builds a PlacedObject under the frame with the given flags, inventory category and order.
    // The Release after AddChild leaves the frame's reference as the only one, so the returned
    // pointer is usable while the frame keeps the child.
    PlacedObject* AddItem(CGLevelFrame* frame, uint32_t flags, int32_t category, int32_t order)
    {
        auto* object = new PlacedObject();
        object->m_nFlags = flags;
        object->m_nInventoryCategory = category;
        object->m_nOrder = order;
        frame->AddChild(object);
        object->Release();
        return object;
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
    CRefPtr<CQXRenderer> m_renderer;
    CLevelHost m_host;
};

TEST_F(LevelHostTest, OpensTheSampleLevelAsTheApplicationSetsItUp)
{
    const std::u16string file = qxtest::Wide(QX_SAMPLE_DATA_DIR "/Common/data/sample_level.dat");
    // Open alone, with the two trailing arguments null, must set up the screen rectangle, logic
    // VM, hint timings and single root command listener checked below.
    ASSERT_TRUE(m_host.Open(file.c_str(), m_renderer.Get(), nullptr, nullptr));
    CGLevel* level = m_host.PeekLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(std::u16string(level->m_strName.c_str()), file);
    // The screen rectangle runs from (12, 60) to (1012, 670), which is 1000 by 610 virtual units.
    const CGRect& r = level->m_rcScreen;
    EXPECT_EQ(r.left, 12.0f);
    EXPECT_EQ(r.top, 60.0f);
    EXPECT_EQ(r.right, 1012.0f);
    EXPECT_EQ(r.bottom, 670.0f);
    ASSERT_NE(level->PeekLogicVM(), nullptr);
    // The host becomes the logic VM's user handler, and advanced mode starts off both in the VM
    // and in the level variable.
    EXPECT_EQ(level->PeekLogicVM()->GetUserHandler(), &m_host);
    EXPECT_FALSE(level->PeekLogicVM()->IsAdvancedMode());
    EXPECT_FALSE(level->GetLevelVariable(kSysVarAdvancedMode));
    EXPECT_EQ(level->PeekLogicVM()->m_fAutoHintDelay, 40.0f);
    EXPECT_EQ(level->PeekLogicVM()->m_fAutoHintInterval, 10.0f);
    EXPECT_EQ(level->PeekRootFrame()->GetCmdListenerCount(), 1);

    // It ticks and draws without a device, and lets the level go on close.
    for (int i = 0; i < 5; ++i)
        m_host.Tick(0.02f);
    // Each of the five 0.02 s ticks is above the shortest step (0.01 s already ticks below), so
    // each one counts. Drawing afterwards is no update, which leaves the stamp at 5.
    m_host.DrawFrame(m_renderer.Get());
    EXPECT_EQ(level->m_nUpdateStamp, 5);
    // Close lets the level go, and PeekLevel then returns null.
    m_host.Close();
    EXPECT_EQ(m_host.PeekLevel(), nullptr);
}

TEST_F(LevelHostTest, AFileThatIsMissingOrDamagedIsRefused)
{
    // A few bytes written into the temporary directory stand for a damaged level. Both it and a
    // name that was never written must be refused and leave no level held.
    const std::string damaged = m_dir / "damaged.dat";
    const char bytes[] = {6, 0, 0, 0, 1, 0};
    ASSERT_TRUE(qxtest::WriteFileBytes(damaged, bytes, sizeof bytes));
    for (const std::string& name : {m_dir / "missing.dat", damaged}) {
        EXPECT_FALSE(m_host.Open(qxtest::Wide(name).c_str(), m_renderer.Get(), nullptr, nullptr)) << name;
        EXPECT_EQ(m_host.PeekLevel(), nullptr);
    }
    // A null path and a null level are refused as well.
    EXPECT_FALSE(m_host.Open(nullptr, m_renderer.Get(), nullptr, nullptr));
    EXPECT_FALSE(m_host.Attach(nullptr));
    // Without a level every entry is harmless.
    EXPECT_FALSE(m_host.Advance(1.0f));
    EXPECT_FALSE(m_host.OnWindowMessage(qxplat::WM_LBUTTONDOWN, 0, 0));
    m_host.DrawFrame(m_renderer.Get());
}

TEST_F(LevelHostTest, TicksOnceAtLeastTheShortestStepHasGathered)
{
    auto level = qxtest::InventorySceneLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    struct Step {
        float dt;
        bool ticks;
        int stamp;
    };
    const Step steps[] = {
        {0.004f, false, 0}, {0.004f, false, 0}, {0.004f, true, 1},  // 0.012 s gathered
        {0.01f, true, 2},   {-5.0f, false, 2},  {0.0f, false, 2},    // a clock going back adds nothing
        {0.25f, true, 3},                                             // a long pause is one tick
    };
    // Advance returns whether it ticked, and each tick raises the level's update stamp by one, so
    // the two are checked together.
    for (const Step& s : steps) {
        EXPECT_EQ(m_host.Advance(s.dt), s.ticks) << s.dt;
        EXPECT_EQ(level->m_nUpdateStamp, s.stamp) << s.dt;
    }
    // Three ticks in all: -5 and 0 add nothing, and 0.25 s is one tick rather than many.
    EXPECT_EQ(m_host.GetTickCount(), 3);
}

TEST_F(LevelHostTest, CountsTheRulesEachTickRuns)
{
    auto level = qxtest::InventorySceneLevel();
    CGLevelFrame* scene = level->PeekActiveFrame();
    // Two plain variables set true, and two predicates whose left side is a simple letter of the
    // same name, are added to the active frame before attaching.
    for (const char16_t* name : {u"first", u"second"}) {
        auto v = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
        v->SetName(name);
        v->SetValue(true);
        scene->AddVariable(v.Get());
        auto* rule = new CGLogicPredicate();
        rule->m_strPredicateName.Assign(name);
        CGLetter* letter = CreateLetter(EGLetterKind_Simple);
        static_cast<CGSimpleLetter*>(letter)->SetName(name);
        rule->AddLeft(letter);
        scene->AddPredicate(rule);
    }
    ASSERT_TRUE(m_host.Attach(level.Get()));
    // A rule run at once by a click is heard but is no tick's.
    m_host.OnPredicateExecuted(nullptr);
    // The null predicate is recorded under an empty name, outside any tick, so the most-per-tick
    // count stays 0.
    EXPECT_EQ(m_host.GetMostRulesInATick(), 0);
    for (int i = 0; i < 4; ++i)
        m_host.Tick(0.01f);
    // The list holds the null call's empty name first and then each rule. No tick ran both rules,
    // so the most in one tick is 1.
    const std::vector<std::u16string> expected = {u"", u"first", u"second"};
    EXPECT_EQ(m_host.GetRulesRun(), expected);
    EXPECT_EQ(m_host.GetMostRulesInATick(), 1);
}

TEST_F(LevelHostTest, LevelCompleteEndsPlayAndOtherEventsAreLeft)
{
    auto level = qxtest::InventorySceneLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    auto other = CRefPtr<CGCmdEvent>::Adopt(static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent)));
    other->m_nCmdID = EGCEC_LevelComplete + 1;
    // A command event with any ID but LevelComplete, a string event and a null event are all left
    // unprocessed, and the level stays enabled.
    m_host.HandleEvent(other.Get());
    auto user = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdStringEvent));
    m_host.HandleEvent(user.Get());
    m_host.HandleEvent(nullptr);
    EXPECT_FALSE(other->IsProcessed());
    EXPECT_FALSE(user->IsProcessed());
    EXPECT_FALSE(m_host.IsComplete());
    EXPECT_TRUE(level->m_blEnabled);

    auto done = CRefPtr<CGCmdEvent>::Adopt(static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent)));
    done->m_nCmdID = EGCEC_LevelComplete;
    // LevelComplete is marked processed, sets the host complete and disables the level; with
    // nothing in flight the host counts as finished too.
    m_host.HandleEvent(done.Get());
    EXPECT_TRUE(done->IsProcessed());
    EXPECT_TRUE(m_host.IsComplete());
    EXPECT_FALSE(level->m_blEnabled);
    EXPECT_TRUE(m_host.IsFinished()) << "no flight under way";
}

TEST_F(LevelHostTest, TheStandInInventoryAnswersSlotQueriesOfKindTwoOnly)
{
    auto level = qxtest::InventorySceneLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    CGLevelFrame* root = level->PeekRootFrame();
    // Two items with no flags and order -1 are added to the root before querying.
    AddItem(root, 0, InvCat_InventoryItems, -1);
    AddItem(root, 0, InvCat_InventoryItems, -1);

    InventoryPlaceQuery query;
    // A default-built query is answered with an 80-unit slot centred on the origin (-40 to 40),
    // child index 2 and order 199.
    root->NotifyCmdListeners(EGLC_PlaceItem, nullptr, &query);
    EXPECT_EQ(query.m_rcSlot.left, -40.0f);
    EXPECT_EQ(query.m_rcSlot.top, -40.0f);
    EXPECT_EQ(query.m_rcSlot.right, 40.0f);
    EXPECT_EQ(query.m_rcSlot.bottom, 40.0f);
    EXPECT_EQ(query.m_nChildIndex, 2);
    EXPECT_EQ(query.m_nOrder, 199);

    InventoryPlaceQuery other;
    // With the kind set to 1 the query stays as built, with index 0 and an empty slot. A null
    // query is ignored.
    other.m_nQueryKind = 1;
    root->NotifyCmdListeners(EGLC_PlaceItem, nullptr, &other);
    EXPECT_EQ(other.m_nChildIndex, 0);
    EXPECT_EQ(other.m_rcSlot.right, 0.0f);
    root->NotifyCmdListeners(EGLC_PlaceItem, nullptr, nullptr);  // no query: nothing
}

TEST_F(LevelHostTest, ShownItemsLineUpAlongTheBottomByTheirOrder)
{
    auto level = qxtest::InventorySceneLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    CGLevelFrame* root = level->PeekRootFrame();
    // Each of the six items differs in one respect: shown with order 300 or 100, no flags, visible
    // but in flight, text category, or fading in without the visible flag.
    PlacedObject* late = AddItem(root, kFlagVisible, InvCat_InventoryItems, 300);
    PlacedObject* hidden = AddItem(root, 0, InvCat_InventoryItems, 0);
    PlacedObject* first = AddItem(root, kFlagVisible, InvCat_InventoryItems, 100);
    PlacedObject* flying = AddItem(root, kFlagVisible | kFlagInFlight, InvCat_InventoryItems, 0);
    PlacedObject* text = AddItem(root, kFlagVisible, InvCat_TextItems, 0);
    PlacedObject* fading = AddItem(root, kFlagAlphaFadeIn, InvCat_InventoryItems, 200);

    // The change notice lays the row out at once. Only shown or fading, not in flight,
    // inventory-category items are placed, sorted by order: first (100), fading (200), late (300).
    root->NotifyCmdListeners(EGLC_InventoryChanged);
    // Cells are kCellSize apart plus a 10-unit gap, so the third item stands at kRowLeft + 2 *
    // step.
    const float step = CLevelHost::kCellSize + 10.0f;
    struct Case {
        PlacedObject* object;
        float x, y;
    };
    const Case cases[] = {
        {first, CLevelHost::kRowLeft, CLevelHost::kRowY},
        {fading, CLevelHost::kRowLeft + step, CLevelHost::kRowY},
        {late, CLevelHost::kRowLeft + 2 * step, CLevelHost::kRowY},
        {hidden, -1.0f, -1.0f},
        {flying, -1.0f, -1.0f},
        {text, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->m_at.x, c.x) << c.object->m_nOrder;
        EXPECT_EQ(c.object->m_at.y, c.y) << c.object->m_nOrder;
        EXPECT_EQ(c.object->m_at.z, 7.0f);  // the depth stays
    }

    // A placed item joins the row on the next tick.
    hidden->m_nFlags = kFlagVisible;
    // The query alone does not move the newly shown item. On the tick its order of 0 sorts before
    // 100, so it takes the first cell at kRowLeft.
    InventoryPlaceQuery query;
    root->NotifyCmdListeners(EGLC_PlaceItem, nullptr, &query);
    EXPECT_EQ(hidden->m_at.x, -1.0f);
    m_host.Tick(0.01f);
    EXPECT_EQ(hidden->m_at.x, CLevelHost::kRowLeft);
}

// A text list's container stands where its level file put it: its lines are
// placed on whole pixels however far off that is.
TEST_F(LevelHostTest, TheStandInListPlacesLinesOnWholePixelsWhereverItsContainerStands)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        float lineX;  // where the line lands across
    };
    // At the origin the line is centred across the list. The expected x runs against the
    // container: 3e38 gives INT32_MIN, -3e38 gives INT32_MAX, infinities likewise, and NaN gives
    // 0.
    const Case cases[] = {
        {0.0f, 0.0f, CLevelHost::kListLeft + CLevelHost::kListWidth / 2.0f},
        {3.0e38f, -3.0e38f, static_cast<float>(INT32_MIN)},
        {-3.0e38f, 3.0e38f, static_cast<float>(INT32_MAX)},
        {inf, -inf, static_cast<float>(INT32_MIN)},
        {nan, nan, 0.0f},
    };
    auto level = qxtest::InventorySceneLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    // A visible container in the text category holding one visible text line is what the host lays
    // out as a list here.
    auto list = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_Container));
    list->m_nFlags = kFlagVisible;
    list->m_nInventoryCategory = InvCat_TextItems;
    ASSERT_TRUE(level->PeekRootFrame()->AddChild(list.Get()));
    auto line = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_TextString));
    line->m_nFlags = kFlagVisible;
    ASSERT_TRUE(list->AddChild(line.Get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        list->SetPosition(c.x, c.y, 0.0f);
        // One tick of exactly kMinTickStep is enough to lay the line out again for each case.
        m_host.Tick(CLevelHost::kMinTickStep);
        const CGVector3 at = line->GetPosition();
        EXPECT_EQ(at.x, c.lineX);
        // In every case y must be a number and whole.
        EXPECT_FALSE(std::isnan(at.y));
        EXPECT_EQ(at.y, std::trunc(at.y));
    }
}

TEST_F(LevelHostTest, MouseMessagesReachTheLevelOnTheVirtualScreen)
{
    auto level = qxtest::InventorySceneLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    // The level is given the renderer, and the expected point is that renderer's ClientToVirtual
    // of the same client pixel.
    level->SetRenderer(m_renderer.Get());
    // MAKELPARAM packs x 300 in the low word and y 200 in the high word, as window mouse messages
    // carry them.
    const LPARAM at = qxplat::MAKELPARAM(300, 200);
    EXPECT_TRUE(m_host.OnWindowMessage(qxplat::WM_MOUSEMOVE, 0, at));
    float x = 0, y = 0;
    level->GetMousePos(&x, &y);
    float vx = 0, vy = 0;
    m_renderer->ClientToVirtual(300.0f, 200.0f, &vx, &vy);
    EXPECT_EQ(x, vx);
    EXPECT_EQ(y, vy);
    // The logic VM's mouse position receives the same virtual point as the level.
    EXPECT_EQ(level->PeekLogicVM()->m_vMousePos.x, vx);
    EXPECT_EQ(level->PeekLogicVM()->m_vMousePos.y, vy);
    // All four button messages are handled; a key message is not.
    for (UINT message : {qxplat::WM_LBUTTONDOWN, qxplat::WM_LBUTTONUP, qxplat::WM_RBUTTONDOWN, qxplat::WM_RBUTTONUP})
        EXPECT_TRUE(m_host.OnWindowMessage(message, qxplat::MK_LBUTTON, at)) << message;
    EXPECT_FALSE(m_host.OnWindowMessage(qxplat::WM_KEYDOWN, 0, 0));
}

TEST_F(LevelHostTest, MovesAndHoversCarryTheHeldButtonsToTheObjects)
{
    auto level = qxtest::InventorySceneLevel();
    ASSERT_TRUE(m_host.Attach(level.Get()));
    level->SetRenderer(m_renderer.Get());
    // After Release, the active frame's reference keeps the object alive.
    auto* object = new KeyedObject();
    level->PeekLogicVM()->PeekActiveFrame()->AddChild(object);
    object->Release();
    const LPARAM at = qxplat::MAKELPARAM(300, 200);
    // A drag holds the left button; a plain move holds none.
    m_host.OnWindowMessage(qxplat::WM_MOUSEMOVE, qxplat::MK_LBUTTON, at);
    m_host.OnWindowMessage(qxplat::WM_MOUSEMOVE, 0, at);
    // The key flags sent with each move reach the object's move handler unchanged: the drag's
    // MK_LBUTTON first, then 0.
    EXPECT_EQ(object->m_moves, (std::vector<uint32_t>{qxplat::MK_LBUTTON, 0u}));
    // Hovers sent to the level directly reach the object's hover handler with their key flags
    // unchanged.
    level->OnMouseHover(10.0f, 10.0f, qxplat::MK_RBUTTON);
    level->OnMouseHover(10.0f, 10.0f, 0);
    EXPECT_EQ(object->m_hovers, (std::vector<uint32_t>{qxplat::MK_RBUTTON, 0u}));
}

} // namespace
