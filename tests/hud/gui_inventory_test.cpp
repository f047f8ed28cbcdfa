// The HUD inventory over a real root frame: the grid, placement and
// scrolling, the placement query, change messages and the state block,
// which objects are items, the tooltip, the drag cursor, the record and the
// frame's listener registration.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "gui/gui_manager.h"
#include "gui/gui_support.h"
#include "gui/gui_wnd.h"
#include "hud/gui_anim_controls.h"
#include "hud/gui_inventory.h"
#include "hud/hud_register.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "objects/scene_objects.h"
#include "render/renderer_fixture.h"
#include "support/mono_font.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;
using guitest::F32;
using guitest::I32;
using guitest::Byte;
using guitest::Str;

namespace {

// The tooltip font without a manager's cache.
class CInvFontedInventory : public CGUIInventory3 {
public:
    // Ignores the requested name and returns whatever font the test stored, so tooltip measuring
    // and drawing use the test font rather than the manager's cache.
    CGImgFontR* GetFont(const char16_t*) const override { return m_pTestFont.Get(); }
    // Null until the tooltip or drawing test fills it before calling FetchToolTipFont.
    CRefPtr<CGImgFontR> m_pTestFont;
};

// Each list posts one message named after it.
const char16_t* const kInvListNames[] = {u"change", u"add", u"del", u"left_on", u"left_off", u"right_on",
                                          u"right_off"};

// Builds a 1024 x 768 renderer, a GUI manager and window, and a level whose root frame the
// inventory binds to. The inventory sits in the window, and every message it posts lands in
// m_handler, where Fired reads it.
class HUDInventory : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Controls and scene objects are registered before anything is created, so
        // CreateLevelObject and the record reader can build them by type.
        RegisterGUIControls();
        RegisterHUDControls();
        RegisterSceneObjects();
        ASSERT_NE(Start(1024, 768), nullptr);
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, nullptr));
        m_manager->SetScreenRect(0, 0, 1024, 768);
        m_wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
        m_wnd->SetManager(m_manager.Get());
        // Every message the inventory posts is recorded here in posting order, which is what the
        // message tests compare against.
        m_wnd->SetHandler(&m_handler);
        m_level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        m_root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        m_root->SetName(u"Inventory");
        m_level->SetRootFrame(m_root.Get());
        m_inv = CRefPtr<CInvFontedInventory>::Adopt(new CInvFontedInventory());
        m_inv->SetID(u"inventory_hud");
        // A 200 x 40 area with 32-wide cells and a gap of 1 gives one row of six cells. The
        // leftover 200 - (6*32 + 5*1) = 3 is split to 1.5 on each side, and 40 - 32 = 8 is split
        // to 4.
        m_inv->m_rcArea.Set(0, 0, 200, 40);
        // This order matches kInvListNames entry for entry, so the loop below gives each list one
        // message carrying its own name.
        CGUIMessageArray* lists[] = {m_inv->m_pOnChangeCmdMsgArray,
                                     m_inv->m_pOnAddElemCmdMsgArray,
                                     m_inv->m_pOnDelElemCmdMsgArray,
                                     m_inv->m_pOnScrollLeft_Enable_CmdMsgArray,
                                     m_inv->m_pOnScrollLeft_Disable_CmdMsgArray,
                                     m_inv->m_pOnScrollRight_Enable_CmdMsgArray,
                                     m_inv->m_pOnScrollRight_Disable_CmdMsgArray};
        // Seven is the length of both arrays.
        for (int i = 0; i < 7; ++i)
            lists[i]->AddMessage(kInvListNames[i], c_nGUIMsg3_Command, 0, nullptr, 0);
        // The empty list is reached through its accessor rather than a field, and it posts
        // "empty".
        m_inv->PeekOnEmptyMessages()->AddMessage(u"empty", c_nGUIMsg3_Command, 0, nullptr, 0);
        // Once the inventory is a child of the window, its posts are expected to reach m_handler.
        ASSERT_TRUE(m_wnd->AddChild(m_inv.Get()));
    }
    void TearDown() override
    {
        // The window drops its children before the inventory reference goes. The level and the
        // manager are cleaned up before the renderer they were built on is torn down.
        m_wnd->Clear();
        m_wnd.Reset();
        m_inv.Reset();
        m_level->CleanUp(nullptr);
        m_level.Reset();
        m_root.Reset();
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
    }

    // A shown, enabled object of the root frame, hit within 16 of its position.
    CGLevelObject* AddItem(const char16_t* name, int32_t category = InvCat_InventoryItems,
                           int typeID = LOTID_ActiveRect)
    {
        // Adopt takes the new object's single reference. The root's AddChild keeps it alive, so
        // the pointer returned stays usable after this local reference is dropped.
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(typeID));
        EXPECT_TRUE(object);
        object->SetName(name);
        // Visibility is what makes the object an item at all. Enable matters only to the drag
        // cursor.
        object->m_nFlags = kFlagVisible | kFlagEnable;
        object->m_nInventoryCategory = category;
        EXPECT_TRUE(m_root->AddChild(object.Get()));
        return object.Get();
    }
    // Objects of the Default category: what a Default inventory counts for scrolling.
    void AddItems(int n)
    {
        // The names run item_a, item_b and so on, so n can go up to 26. The sparkle test expects a
        // name built from item_b.
        for (int i = 0; i < n; ++i)
            AddItem((u"item_" + std::u16string(1, static_cast<char16_t>(u'a' + i))).c_str(), InvCat_Default);
    }
    // Returns the control IDs posted since the last call, then clears them. A call whose result is
    // discarded therefore just flushes earlier messages.
    std::vector<std::u16string> Fired()
    {
        std::vector<std::u16string> out;
        for (const CGUIMsg3& m : m_handler.m_messages)
            out.emplace_back(m.m_strCtrlID.c_str());
        m_handler.m_messages.clear();
        return out;
    }

    CRefPtr<CGUIManager3> m_manager;
    CRefPtr<CGUIWnd3> m_wnd;
    guitest::CRecordingHandler m_handler;
    CRefPtr<CGLevel> m_level;
    CRefPtr<CGLevelFrame> m_root;
    CRefPtr<CInvFontedInventory> m_inv;
};

} // namespace

// ---------------------------------------------------------------- grid and placement

TEST_F(HUDInventory, TheGridFitsWholeCellsAndCentresThemAndAnAreaSmallerThanACellHasNone)
{
    // Each case gives the area size, the cell size and the gaps, followed by the expected row and
    // column counts and the grid offset.
    struct Case {
        float w, h;
        int32_t item, margin, marginW, marginH;
        int rows, columns;
        float xoff, yoff;
    };
    // Case 2: 100 - (3*32 + 2) = 2 gives an x offset of 1. Likewise 66 - 65 = 1 gives 0.5. Case 3:
    // 10 is taken from each side, leaving 180. Five cells use 164, and the offset is 10 + 16/2 =
    // 18. With no cell the same formula counts -1 gaps: (20 + 1)/2 = 10.5 and (200 + 1)/2 = 100.5.
    const Case cases[] = {
        {200, 40, 32, 1, 0, 0, 1, 6, 1.5f, 4.0f},
        {100, 66, 32, 1, 0, 0, 2, 3, 1.0f, 0.5f},
        {200, 40, 32, 1, 10, 0, 1, 5, 18.0f, 4.0f},
        {20, 40, 32, 1, 0, 0, 0, 0, 10.5f, 20.5f},
        {200, 20, 32, 1, 0, 0, 0, 0, 100.5f, 10.5f},
    };
    AddItems(3);
    m_inv->BindLevelFrame(m_root.Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " margin " << c.marginW);
        m_inv->m_rcArea.Set(0, 0, c.w, c.h);
        m_inv->m_nItemW = m_inv->m_nItemH = c.item;
        m_inv->m_nItemMargin = c.margin;
        m_inv->m_nMarginW = c.marginW;
        m_inv->m_nMarginH = c.marginH;
        // Refresh recomputes the grid from the fields just set and re-places the three items.
        m_inv->Refresh();
        EXPECT_EQ(m_inv->GetRows(), c.rows);
        EXPECT_EQ(m_inv->GetColumns(), c.columns);
        EXPECT_FLOAT_EQ(m_inv->GetGridOffset().x, c.xoff);
        EXPECT_FLOAT_EQ(m_inv->GetGridOffset().y, c.yoff);
        // With zero rows, EnsureVisible still reports success, yet the first index stays at 0.
        if (c.rows == 0) {
            // No cell: every item waits outside, nothing scrolls or moves.
            EXPECT_FLOAT_EQ(m_inv->PeekItem(0)->GetPosition().x, kInvParkedPos);
            EXPECT_FALSE(m_inv->CanScrollRight());
            EXPECT_TRUE(m_inv->EnsureVisible(m_inv->PeekItem(2)));
            EXPECT_EQ(m_inv->GetFirstIndex(), 0);
        }
    }
}

// Sizes a damaged window file can hold: the grid stays empty or bounded, and
// placing and drawing over it stays defined.
TEST_F(HUDInventory, HostileSizesFromAFileGiveAnEmptyOrBoundedGrid)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int32_t big = std::numeric_limits<int32_t>::max();
    const int32_t low = std::numeric_limits<int32_t>::min();
    struct Case {
        float w, h;
        int32_t item, margin, marginW;
        bool empty;
    };
    // NaN widths, huge cell sizes or gaps, and negative cells are expected to give an empty grid.
    // Huge or infinite areas are expected to give a grid that is not empty but is capped.
    const Case cases[] = {
        {1.0e30f, 40, 32, 1, 0, false},
        {inf, inf, 32, 1, 0, false},
        {nan, 40, 32, 1, 0, true},
        {200, 40, big, big, 0, true},
        {200, 40, big, 1, 0, true},
        {200, 40, 32, 1, low, false},
        {200, 40, 32, low, 0, true},
        {200, 40, -40, 8, 0, true},
        {4.0e9f, 4.0e9f, 1, 0, 0, false},
    };
    AddItems(3);
    m_inv->BindLevelFrame(m_root.Get());
    // Filling the backs makes Draw visit every cell of whatever grid results.
    m_inv->m_blDrawInvBack = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " item " << c.item << " gap " << c.margin);
        m_inv->m_rcArea.Set(0, 0, c.w, c.h);
        m_inv->m_nItemW = m_inv->m_nItemH = c.item;
        m_inv->m_nItemMargin = c.margin;
        m_inv->m_nMarginW = c.marginW;
        m_inv->m_nMarginH = 0;
        m_inv->Refresh();
        EXPECT_EQ(m_inv->GetRows() == 0, c.empty);
        // Even a 4e9-wide area with one-pixel cells is expected to yield at most 128 rows and 128
        // columns.
        EXPECT_LE(m_inv->GetRows(), 128);
        EXPECT_LE(m_inv->GetColumns(), 128);
        // EnsureVisible, ScrollRight and Draw must all run and report success on every one of
        // these grids.
        EXPECT_TRUE(m_inv->EnsureVisible(m_inv->PeekItem(2)));
        m_inv->ScrollRight();
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        EXPECT_TRUE(m_inv->Draw(m_r));
        ASSERT_EQ(m_r->EndScene(), S_OK);
    }
}

TEST_F(HUDInventory, TenItemsOnSixColumnsFillTheCellsParkTheRestAndScrollByOneUntilTheLastColumnShows)
{
    // The area's origin moves to (100, 700). Cell centres are then 100 + 1.5 + 16 across and 700 +
    // 4 + 16 = 720 down.
    m_inv->m_vPos = {100, 700, 0};
    AddItems(10);
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    ASSERT_EQ(m_inv->GetItemCount(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const CGVector3 at = m_inv->PeekItem(i)->GetPosition();
        if (i < 6) {
            // Area at (100, 700): first centre 100 + 1.5 + 16, columns 33 apart.
            EXPECT_FLOAT_EQ(at.x, static_cast<float>(static_cast<int>(117.5f + 33.0f * static_cast<float>(i))));
            EXPECT_FLOAT_EQ(at.y, 720.0f);
        } else {
            EXPECT_FLOAT_EQ(at.x, kInvParkedPos);
            EXPECT_FLOAT_EQ(at.y, kInvParkedPos);
        }
        // Items are given orders 100 apart by index, which leaves room to slot a new order between
        // two neighbours.
        EXPECT_EQ(m_inv->PeekItem(i)->m_nOrder, i * 100);
        EXPECT_EQ(m_inv->PeekItem(i)->GetViewMode(), LOVM_Inventory);
    }
    // 10 >= 7, 8, 9, 10 + first index: four steps, the fifth refused.
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        m_handler.m_messages.clear();
        // Command 14 scrolls right by one column. Scrolling right is allowed while the count
        // reaches first index + 6 cells + 1. At index 3 that is 10, so a step to 4 is allowed. At
        // index 4 the limit is 11, so the step is refused.
        m_inv->SendMessage(u"inventory_hud", c_nGUIMsg3_Command, 14, nullptr, 0);
        EXPECT_EQ(m_inv->GetFirstIndex(), step < 5 ? step : 4);
        // Every step posts left_on, since the index is above 0. right_off comes once index 4
        // leaves nothing beyond the last cell, and it is posted again on the refused step.
        EXPECT_EQ(Fired(), (std::vector<std::u16string>{u"left_on", step < 4 ? u"right_on" : u"right_off"}));
    }
    m_inv->Refresh();
    // With the first index at 4, item 3 is parked. Items 4 to 9 fill the six cells, ending at 117
    // + 165 = 282.
    EXPECT_FLOAT_EQ(m_inv->PeekItem(3)->GetPosition().x, kInvParkedPos);
    EXPECT_FLOAT_EQ(m_inv->PeekItem(4)->GetPosition().x, 117.0f);
    EXPECT_FLOAT_EQ(m_inv->PeekItem(9)->GetPosition().x, 117.0f + 5 * 33.0f);
    // Command 13 scrolls left by one.
    m_inv->SendMessage(u"inventory_hud", c_nGUIMsg3_Command, 13, nullptr, 0);
    EXPECT_EQ(m_inv->GetFirstIndex(), 3);
}

TEST_F(HUDInventory, TwoRowsOfThreeColumnsScrollByTwoWhileAFourthColumnIsShown)
{
    m_inv->m_rcArea.Set(0, 0, 100, 66);
    AddItems(9);
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    // Rows are 2*32 + 1 = 65 high within 66, and columns are 3*32 + 2 = 98 wide within 100.
    ASSERT_EQ(m_inv->GetRows(), 2);
    ASSERT_EQ(m_inv->GetColumns(), 3);
    // Column by column, top to bottom.
    EXPECT_FLOAT_EQ(m_inv->PeekItem(1)->GetPosition().x, m_inv->PeekItem(0)->GetPosition().x);
    EXPECT_FLOAT_EQ(m_inv->PeekItem(1)->GetPosition().y, m_inv->PeekItem(0)->GetPosition().y + 33.0f);
    EXPECT_FLOAT_EQ(m_inv->PeekItem(2)->GetPosition().x, m_inv->PeekItem(0)->GetPosition().x + 33.0f);
    // With two rows a step moves two items. The first step needs 9 >= 0 + 6 + 2.
    m_inv->ScrollRight();
    EXPECT_EQ(m_inv->GetFirstIndex(), 2);  // 9 >= 8 + 0
    // Refused: 2 + 6 + 2 = 10 is more than the 9 items.
    m_inv->ScrollRight();
    EXPECT_EQ(m_inv->GetFirstIndex(), 2);  // 9 < 8 + 2
    m_inv->ScrollLeft();
    m_inv->ScrollLeft();
    EXPECT_EQ(m_inv->GetFirstIndex(), 0);
}

TEST_F(HUDInventory, APlacementQueryAtFirstIndexSixAnswers599AndTheNewItemTakesTheFirstVisibleCell)
{
    AddItems(13);
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    // Moves the view so that item 6 occupies the first cell. The refresh that follows re-places
    // the items.
    m_inv->SetFirstIndex(6);
    m_inv->Refresh();
    const float firstCellX = m_inv->PeekItem(6)->GetPosition().x;

    InventoryPlaceQuery query;
    // Only kind 2 is answered, as the kind 3 query below shows.
    query.m_nQueryKind = 2;
    m_root->NotifyCmdListeners(EGLC_PlaceItem, nullptr, &query);
    // 599 sits one below the 600 carried by item 6, the first visible item. Any object given that
    // order sorts after item 5 (500) and before item 6.
    EXPECT_EQ(query.m_nOrder, 599);
    EXPECT_EQ(query.m_nChildIndex, 6);
    // The slot is one 32 x 32 cell centred on the origin.
    EXPECT_FLOAT_EQ(query.m_rcSlot.left, -16.0f);
    EXPECT_FLOAT_EQ(query.m_rcSlot.bottom, 16.0f);

    // Another kind of query is left alone.
    InventoryPlaceQuery other;
    other.m_nQueryKind = 3;
    m_root->NotifyCmdListeners(EGLC_PlaceItem, nullptr, &other);
    EXPECT_EQ(other.m_nOrder, 0);

    auto placeholder = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_ActiveRect));
    placeholder->SetName(u"new_item");
    // Visible alone is enough to make it an item. It carries no enable flag.
    placeholder->m_nFlags = kFlagVisible;
    placeholder->m_nInventoryCategory = InvCat_InventoryItems;
    placeholder->m_nOrder = query.m_nOrder;
    // Appended at the frame's end, it still sorts before the first visible item.
    m_root->AddChild(placeholder.Get());
    m_inv->Refresh();
    // The new object sorts by order, not by its position among the frame's children, so it becomes
    // item 6 and pushes the old item 6 along.
    EXPECT_EQ(m_inv->PeekItem(6), placeholder.Get());
    EXPECT_FLOAT_EQ(placeholder->GetPosition().x, firstCellX);
}

// ---------------------------------------------------------------- change messages

TEST_F(HUDInventory, TheFirstItemAnnouncesItselfOnceAndTheLastLeavingAnnouncesTheEmptyStrip)
{
    m_inv->BindLevelFrame(m_root.Get());
    // An empty inventory that has never had content posts nothing.
    m_inv->Update(0.01f);
    EXPECT_TRUE(Fired().empty());
    // The bound inventory reacts to AddChild on the frame straight away, without waiting for an
    // Update.
    CGLevelObject* key = AddItem(u"key");
    EXPECT_EQ(Fired(), (std::vector<std::u16string>{u"change", u"left_off", u"right_off", u"add"}));
    EXPECT_TRUE(m_inv->HasContent());
    // Content that has not changed keeps the same hash, so later updates stay quiet.
    m_inv->Update(0.01f);
    m_inv->Update(0.01f);
    EXPECT_TRUE(Fired().empty());

    m_root->RemoveChild(key);
    // "empty" comes before the usual change and button messages, and the removal ends with "del".
    // An empty strip hashes to 0.
    EXPECT_EQ(Fired(), (std::vector<std::u16string>{u"empty", u"change", u"left_off", u"right_off", u"del"}));
    EXPECT_FALSE(m_inv->HasContent());
    EXPECT_EQ(m_inv->GetContentHash(), 0u);
}

TEST_F(HUDInventory, AStateBlockHoldingTheCurrentHashSilencesTheFirstPass)
{
    AddItems(2);
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    // The block captures the current content hash.
    std::unique_ptr<CGUIControlDataBlock> saved(m_inv->CreateDataBlock());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetType(), nGUIDB_Inventory);
    // Flushes the messages from the first Refresh so that only the resumed control's messages are
    // counted.
    Fired();

    auto resumed = CRefPtr<CGUIInventory3>::Adopt(new CGUIInventory3());
    resumed->SetID(u"inventory_hud");
    resumed->m_pOnChangeCmdMsgArray->AddMessage(u"change", c_nGUIMsg3_Command, 0, nullptr, 0);
    ASSERT_TRUE(m_wnd->AddChild(resumed.Get()));
    // The block is applied before binding, so the first Refresh compares against the saved hash
    // and finds nothing new.
    ASSERT_TRUE(resumed->ApplyDataBlock(saved.get()));
    resumed->BindLevelFrame(m_root.Get());
    resumed->Refresh();
    EXPECT_TRUE(Fired().empty());
    EXPECT_EQ(resumed->GetContentHash(), m_inv->GetContentHash());
}

TEST_F(HUDInventory, AFadingItemKeepsItsPlaceWhileTheItemsAfterItCloseUpAndAnItemInFlightIsNone)
{
    AddItems(3);
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    CGLevelObject* b = m_inv->PeekItem(1);
    CGLevelObject* c = m_inv->PeekItem(2);
    const CGVector3 bAt = b->GetPosition();
    // A fading item is still counted and still drawn in its own cell. The item after it is placed
    // into that same cell, as the next check shows.
    b->m_nFlags |= kFlagAlphaFadeOut;
    m_inv->Refresh();
    EXPECT_EQ(m_inv->GetItemCount(), 3);
    EXPECT_FLOAT_EQ(b->GetPosition().x, bAt.x);
    EXPECT_FLOAT_EQ(c->GetPosition().x, bAt.x);

    // An item in flight is dropped from the count, so this refresh reads as a removal.
    c->m_nFlags |= kFlagInFlight;
    m_inv->Refresh();
    EXPECT_EQ(m_inv->GetItemCount(), 2);
    // The first four messages come from the Refresh at the start. The fade posts nothing, and the
    // flight posts the removal set ending in "del".
    EXPECT_EQ(Fired(), (std::vector<std::u16string>{u"change", u"left_off", u"right_off", u"add", u"change",
                                                    u"left_off", u"right_off", u"del"}));
}

TEST_F(HUDInventory, ShowingAnItemScrollsItsColumnIntoViewAndAlwaysRefreshesTheButtons)
{
    AddItems(10);
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    Fired();
    // Item 8 is brought in as the last of six cells, which needs first index 8 - 5 = 3.
    m_root->NotifyCmdListeners(EGLC_HighlightItem, m_inv->PeekItem(8));
    EXPECT_EQ(m_inv->GetFirstIndex(), 3);
    EXPECT_EQ(Fired(), (std::vector<std::u16string>{u"change", u"left_on", u"right_on"}));
    // Item 1 lies left of the view, so it becomes the first cell.
    m_root->NotifyCmdListeners(EGLC_HighlightItem, m_inv->PeekItem(1));
    EXPECT_EQ(m_inv->GetFirstIndex(), 1);
    m_root->NotifyCmdListeners(EGLC_HighlightItem, nullptr);
    EXPECT_EQ(m_inv->GetFirstIndex(), 1);
    // These two notifications post six messages between them, although the null one leaves the
    // index where it was.
    EXPECT_EQ(Fired().size(), 6u);
    // A switched frame and a flight to a shown item change nothing here.
    m_root->NotifyCmdListeners(EGLC_ActiveFrameSwitched);
    m_root->NotifyCmdListeners(EGLC_ItemReceivesFlight, m_inv->PeekItem(8));
    EXPECT_EQ(m_inv->GetFirstIndex(), 1);
    EXPECT_TRUE(Fired().empty());
}

// ---------------------------------------------------------------- items, tooltip, cursor

TEST_F(HUDInventory, WhichObjectsAreItemsFollowsTheCategories)
{
    struct Case {
        int32_t control, object;
        int type;
        bool taken;
    };
    // A Default control takes ActiveRect objects of the Default, InventoryItems and
    // SilhouetteItems categories, but never text strings. Any other control takes only objects of
    // its own category.
    const Case cases[] = {
        {InvCat_Default, InvCat_Default, LOTID_ActiveRect, true},
        {InvCat_Default, InvCat_Default, LOTID_TextString, false},
        {InvCat_Default, InvCat_TextItems, LOTID_ActiveRect, false},
        {InvCat_Default, InvCat_InventoryItems, LOTID_ActiveRect, true},
        {InvCat_Default, InvCat_SilhouetteItems, LOTID_ActiveRect, true},
        {InvCat_Default, InvCat_NoArrangeableItems, LOTID_ActiveRect, false},
        {InvCat_Default, InvCat_InitialPlaceItems, LOTID_ActiveRect, false},
        {InvCat_InventoryItems, InvCat_InventoryItems, LOTID_ActiveRect, true},
        {InvCat_InventoryItems, InvCat_Default, LOTID_ActiveRect, false},
        {InvCat_InventoryItems, InvCat_SilhouetteItems, LOTID_ActiveRect, false},
        {InvCat_TextItems, InvCat_TextItems, LOTID_TextString, true},
        {InvCat_InitialPlaceItems, InvCat_InitialPlaceItems, LOTID_ActiveRect, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " takes " << c.object << " of type " << c.type);
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(c.type));
        ASSERT_TRUE(object);
        object->m_nFlags = kFlagVisible;
        object->m_nInventoryCategory = c.object;
        m_inv->m_nInventoryCategory = c.control;
        EXPECT_EQ(m_inv->TakesObject(object.Get()), c.taken);
        // Without the visible flag an object is never taken, whatever its category.
        object->m_nFlags = 0;
        EXPECT_FALSE(m_inv->TakesObject(object.Get()));
    }
}

TEST_F(HUDInventory, TheTooltipShowsForItemsAndAllowedSilhouettesAboveOrBelowThePointAndNeverLeftOfTheArea)
{
    m_inv->m_pTestFont = qxtest::MakeMonoFont(m_r);
    m_inv->m_strToolTipFontName.Assign(u"mono");
    m_inv->FetchToolTipFont();
    // The area spans the screen's width. The tooltip checks below rely on this width for room, and
    // on its left edge at 0.
    m_inv->m_rcArea.Set(0, 600, 1000, 680);
    m_inv->m_fToolTipDelay = 0.5f;
    CGLevelObject* item = AddItem(u"lamp");
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    const CGVector3 at = item->GetPosition();
    const int line = m_inv->m_pTestFont->GetLineHeight();
    // The line height is halved by integer division before the margin is added, so an odd height
    // loses its half pixel. The pane is twice this value tall.
    const float half = static_cast<float>(line / 2 + m_inv->m_nToolTipMarginH);

    struct Case {
        int32_t category;
        bool silhouettes;
        int32_t placement;
        float dx;
        bool shown;
    };
    const Case cases[] = {
        {InvCat_InventoryItems, false, kInvToolTip_Top, 0, true},
        {InvCat_InventoryItems, false, kInvToolTip_Bottom, 0, true},
        {InvCat_SilhouetteItems, false, kInvToolTip_Top, 0, false},
        {InvCat_SilhouetteItems, true, kInvToolTip_Top, 0, true},
        {InvCat_Default, false, kInvToolTip_Top, 0, false},
        {InvCat_NoArrangeableItems, true, kInvToolTip_Top, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " placement " << c.placement);
        item->m_nInventoryCategory = c.category;
        m_inv->m_blShowSilToolTip = c.silhouettes;
        m_inv->m_nToolTipPlacement = c.placement;
        // Leaving resets the hover, so each case waits out the 0.5 delay again.
        m_inv->OnMouseLeave(0);
        m_inv->OnMouseMove(at.x + 3, at.y + 2, 0);
        // The text follows the hovered object even in cases where the pane is never shown.
        EXPECT_EQ(std::u16string(m_inv->GetToolTipText().c_str()), u"lamp");
        CGRect pane;
        CGVector2 centre;
        EXPECT_FALSE(m_inv->ToolTipPane(pane, centre));  // the delay first
        m_inv->Update(0.6f);
        // 0.6 passes the 0.5 delay. After that the pane shows for ordinary items, and for
        // silhouettes only when their flag is set. It never shows for Default or NoArrangeable
        // objects.
        ASSERT_EQ(m_inv->ToolTipPane(pane, centre), c.shown);
        if (!c.shown)
            continue;
        if (c.placement == kInvToolTip_Top)
            EXPECT_FLOAT_EQ(pane.bottom, at.y + 2);
        else
            EXPECT_FLOAT_EQ(pane.top, at.y + 2 + 32);
        EXPECT_FLOAT_EQ(pane.bottom - pane.top, 2 * half);
    }

    // Near the area's left edge the pane moves right to start at it.
    item->m_nInventoryCategory = InvCat_InventoryItems;
    m_inv->OnMouseLeave(0);
    // Ten pixels left of the item centre would push a centred pane past x = 0. The pane is shifted
    // so that its left edge sits at 0.
    m_inv->OnMouseMove(at.x - 10, at.y, 0);
    m_inv->Update(0.6f);
    CGRect pane;
    CGVector2 centre;
    ASSERT_TRUE(m_inv->ToolTipPane(pane, centre));
    EXPECT_FLOAT_EQ(pane.left, 0.0f);
    EXPECT_GT(centre.x, at.x - 10);
    // Off every object, the tooltip goes.
    m_inv->OnMouseMove(900, 670, 0);
    EXPECT_FALSE(m_inv->GetToolTipText().HasText());
}

TEST_F(HUDInventory, TheDragCursorShowsOverEnabledItemsOfTheInventorysOwnKinds)
{
    m_inv->m_rcArea.Set(0, 0, 1000, 100);
    CGLevelObject* item = AddItem(u"rope");
    m_inv->BindLevelFrame(m_root.Get());
    // Placed by hand after binding, so the hit test at (50, 50) finds the item there.
    item->SetPosition(50, 50, 0);
    struct Case {
        int32_t control, object;
        bool enabled;
        int answer;
    };
    // A Default control shows the cursor over enabled InventoryItems and Default objects but not
    // over silhouettes. A Silhouette control shows it over silhouettes. An InventoryItems control
    // does not show it over Default objects.
    const Case cases[] = {
        {InvCat_Default, InvCat_InventoryItems, true, kGUIMouse_CursorSet},
        {InvCat_Default, InvCat_InventoryItems, false, 0},
        {InvCat_Default, InvCat_SilhouetteItems, true, 0},
        {InvCat_Default, InvCat_Default, true, kGUIMouse_CursorSet},
        {InvCat_SilhouetteItems, InvCat_SilhouetteItems, true, kGUIMouse_CursorSet},
        {InvCat_InventoryItems, InvCat_Default, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " over " << c.object << " enabled " << c.enabled);
        m_inv->m_nInventoryCategory = c.control;
        item->m_nInventoryCategory = c.object;
        item->m_nFlags = kFlagVisible | (c.enabled ? kFlagEnable : 0u);
        EXPECT_EQ(m_inv->UpdateCursor(50, 50, 0), c.answer);
    }
    // Off the items the control's own cursor, when it names one.
    EXPECT_EQ(m_inv->UpdateCursor(500, 50, 0), 0);
    m_inv->m_strMouseCurID.Assign(u"hand");
    // Away from any item, the answer depends only on whether the control names a cursor of its
    // own.
    EXPECT_EQ(m_inv->UpdateCursor(500, 50, 0), kGUIMouse_CursorSet);
}

// ---------------------------------------------------------------- sparkles

TEST_F(HUDInventory, AnUnlockedItemSparklesAndTheSparkleFollowsItsItem)
{
    auto rect = CRefPtr<CGUIPSRect3>::Adopt(new CGUIPSRect3());
    auto entry = CRefPtr<CGUIPS3>::Adopt(new CGUIPS3());
    // The entry takes ownership of the particle system.
    entry->m_pPS = efftest::StillSystem(3, 1.0f).Detach();
    rect->AddEntry(entry.Get());
    rect->AddEntry(CRefPtr<CGUIPS3>::Adopt(new CGUIPS3()).Get());  // no template: no sparkle
    m_inv->SetPSRect(rect.Get());
    AddItems(2);
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    CGLevelObject* b = m_inv->PeekItem(1);
    // A locked item gets no sparkle when its state change is announced.
    b->m_nUserExecFlags |= kInvItemLocked;
    m_root->NotifyCmdListeners(EGLC_ItemStateChanged, b);
    EXPECT_EQ(rect->m_arrInstances.GetCount(), 0);
    b->m_nUserExecFlags = 0;
    m_root->NotifyCmdListeners(EGLC_ItemStateChanged, b);
    // Only the entry with a particle template produces an instance, so unlocking adds one, not
    // two.
    ASSERT_EQ(rect->m_arrInstances.GetCount(), 1);
    EXPECT_EQ(std::u16string(rect->m_arrInstances.GetName(0)), u"item_b_0");
    // The first item goes: the sparkle moves with its item to the first cell.
    m_root->RemoveChildAt(0);
    m_inv->Refresh();
    EXPECT_FLOAT_EQ(rect->m_arrInstances.GetPosition(0).x, b->GetPosition().x);
    EXPECT_FLOAT_EQ(b->GetPosition().x, 17.0f);
}

// ---------------------------------------------------------------- the record

namespace {

// An empty message list in the form these records write it.
std::string InvEmptyList() { return I32(1) + I32(0); }

// The common record and the base part of a fresh inventory with this id.
std::string InvHead(int32_t baseVersion)
{
    std::string s = guitest::CommonRecord(u"inv_a", kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI, {0, 0, 0},
                                          GUICLSID_Inventory, kGUIState_Normal) +
                    I32(baseVersion);
    // From base version 3 on, three more values follow the base version.
    if (baseVersion >= 3)
        s += Byte(0) + I32(1) + InvEmptyList();
    return s;
}

// Version 1's fields with the margins told apart: vertical 3, horizontal 5.
std::string InvVersion1Fields(int32_t version)
{
    // The area (10, 20, 210, 60) follows the version. The later 3 and 5 are the only values that
    // tell the vertical and horizontal margins apart.
    return I32(version) + F32(10) + F32(20) + F32(210) + F32(60) + F32(0) + I32(2) + I32(3) + I32(5) + I32(32) +
           I32(30) + I32(1) + I32(static_cast<int32_t>(0xA0000000u)) + I32(1) + I32(-1) + I32(7) + Str(u"tip") +
           I32(static_cast<int32_t>(0xFF5B4129u)) + I32(static_cast<int32_t>(0xA0000000u)) + F32(1) + Byte(1) +
           I32(10) + I32(2) + I32(2);
}

} // namespace

TEST_F(HUDInventory, TheVersionNineRecordIsWrittenFieldByFieldWithTheVerticalMarginFirst)
{
    auto inv = CRefPtr<CGUIInventory3>::Adopt(new CGUIInventory3());
    inv->SetID(u"inv_a");
    inv->m_rcArea.Set(10, 20, 210, 60);
    inv->m_nInventoryCategory = InvCat_InventoryItems;
    inv->m_nMarginH = 3;
    inv->m_nMarginW = 5;
    inv->m_nItemH = 30;
    inv->m_blDrawInvBack = true;
    inv->m_nReserved = 7;
    inv->m_strToolTipFontName.Assign(u"tip");
    inv->m_nToolTipPlacement = kInvToolTip_Bottom;
    const std::string expected = InvHead(3) + InvVersion1Fields(9) + Byte(0) + I32(-1) +
                                 I32(static_cast<int32_t>(0xFF5B4129u)) + I32(static_cast<int32_t>(0xA0000000u)) +
                                 I32(0) + I32(0) +  // no item back, no lock picture
                                 Byte(1) + I32(0) +  // use lock, no particle rect
                                 I32(1) + InvEmptyList() + I32(0) +  // OnChange, no cell picture
                                 I32(1) + InvEmptyList() + I32(1) + InvEmptyList() +  // add, delete
                                 I32(1) + InvEmptyList() + I32(1) + InvEmptyList() + I32(1) + InvEmptyList() +
                                 I32(1) + InvEmptyList();
    // The writer must reproduce the expected bytes exactly.
    EXPECT_EQ(guitest::Written(*inv), expected);

    guitest::ControlTree read = guitest::ReadControl(expected);
    ASSERT_TRUE(read);
    auto* back = dynamic_cast<CGUIInventory3*>(read.Get());
    ASSERT_NE(back, nullptr);
    // Reading back must put 3 and 5 into the right margin fields. Writing the result again must
    // produce the same bytes.
    EXPECT_EQ(back->m_nMarginH, 3);
    EXPECT_EQ(back->m_nMarginW, 5);
    EXPECT_EQ(guitest::Written(*back), expected);
}

TEST_F(HUDInventory, AVersionOneRecordLeavesTheNewerFieldsAtTheirDefaults)
{
    int64_t left = -1;
    // left reports the bytes the reader did not consume. 0 means the version 1 record was read to
    // its end.
    guitest::ControlTree read = guitest::ReadControl(InvHead(1) + InvVersion1Fields(1), &left);
    ASSERT_TRUE(read);
    EXPECT_EQ(left, 0);
    auto* inv = dynamic_cast<CGUIInventory3*>(read.Get());
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->m_nItemH, 30);
    EXPECT_TRUE(inv->m_blDrawInvBack);
    EXPECT_FALSE(inv->m_blShowSilToolTip);
    // Fields that came after version 1 take their defaults. The seven message lists still exist
    // but hold nothing.
    EXPECT_EQ(inv->m_dwSilToolTipFontColor, 0xFFFFFFFFu);
    EXPECT_EQ(inv->m_dwSilToolTipBorderColor, 0xFF5B4129u);
    EXPECT_EQ(inv->m_dwSilToolTipPaneColor, 0xA0000000u);
    EXPECT_TRUE(inv->m_blUseLock);
    EXPECT_EQ(inv->PeekPSRect(), nullptr);
    for (CGUIMessageArray* list : {inv->m_pOnChangeCmdMsgArray, inv->m_pOnAddElemCmdMsgArray,
                                   inv->m_pOnDelElemCmdMsgArray, inv->m_pOnScrollLeft_Enable_CmdMsgArray,
                                   inv->m_pOnScrollLeft_Disable_CmdMsgArray, inv->m_pOnScrollRight_Enable_CmdMsgArray,
                                   inv->m_pOnScrollRight_Disable_CmdMsgArray}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 0);
    }
}

TEST_F(HUDInventory, ACutRecordFailsCleanlyAtEveryLength)
{
    auto inv = CRefPtr<CGUIInventory3>::Adopt(new CGUIInventory3());
    auto rect = CRefPtr<CGUIPSRect3>::Adopt(new CGUIPSRect3());
    inv->SetPSRect(rect.Get());
    // A particle rect and a non-empty list make the record carry nested data, which gives more
    // places to cut it.
    inv->m_pOnDelElemCmdMsgArray->AddMessage(u"del", c_nGUIMsg3_Command, 3, u"cmd", 0);
    const std::string bytes = guitest::Written(*inv);
    inv->Clear();
    // Every third length from 0 up to one short of the whole is expected to fail to read.
    for (size_t n = 0; n < bytes.size(); n += 3) {
        guitest::ControlTree read = guitest::ReadControl(bytes.substr(0, n));
        EXPECT_FALSE(read) << n;
    }
    guitest::ControlTree whole = guitest::ReadControl(bytes);
    ASSERT_TRUE(whole);
    auto* back = static_cast<CGUIInventory3*>(whole.Get());
    ASSERT_NE(back->PeekPSRect(), nullptr);
    // The full record must give back the particle rect with the read control as its parent, along
    // with the one message.
    EXPECT_EQ(back->PeekPSRect()->PeekParent(), back);
    EXPECT_EQ(back->m_pOnDelElemCmdMsgArray->GetCount(), 1);
}

// ---------------------------------------------------------------- drawing

TEST_F(HUDInventory, TheCellsAreFilledAndTheTooltipPaneDrawnAboveTheHoveredItem)
{
    m_inv->m_pTestFont = qxtest::MakeMonoFont(m_r);
    m_inv->m_strToolTipFontName.Assign(u"mono");
    m_inv->FetchToolTipFont();
    // The area is 200 x 40 at (100, 600), so cell 0 spans x 101.5 to 133.5. Cell 1 starts at
    // 134.5, and cell 5 spans 266.5 to 298.5.
    m_inv->m_rcArea.Set(100, 600, 300, 640);
    m_inv->m_blDrawInvBack = true;
    m_inv->m_dwInvBackColor = 0xFFFF0000u;
    m_inv->m_dwToolTipPaneColor = 0xFF00FF00u;
    // With no delay, one Update after the move is enough to show the pane.
    m_inv->m_fToolTipDelay = 0.0f;
    CGLevelObject* item = AddItem(u"lamp");
    m_inv->BindLevelFrame(m_root.Get());
    m_inv->Refresh();
    const CGVector3 at = item->GetPosition();
    m_inv->OnMouseMove(at.x, at.y, 0);
    m_inv->Update(0.01f);

    ASSERT_EQ(m_r->Clear(1.0f), S_OK);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(m_inv->Draw(m_r));
    ASSERT_EQ(m_r->EndScene(), S_OK);
    // Cells start 1.5 in and are 33 apart; the gaps between them stay clear.
    EXPECT_EQ(BackPixel(120, 625), 0xFFFF0000u);
    EXPECT_EQ(BackPixel(285, 625), 0xFFFF0000u);
    // x = 134 falls in the one-pixel gap between cells 0 and 1.
    EXPECT_NE(BackPixel(134, 625), 0xFFFF0000u);
    EXPECT_NE(BackPixel(120, 590 - 30), 0xFFFF0000u);
    // The pane ends at the cursor's height, above the strip.
    EXPECT_EQ(BackPixel(static_cast<int>(at.x) + 5, static_cast<int>(at.y) - 3), 0xFF00FF00u);
    EXPECT_NE(BackPixel(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 3), 0xFF00FF00u);
}
