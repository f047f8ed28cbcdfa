// The jump-into-the-gap row: jumps of one and two slots as a player makes
// them, with their sounds and the wrong count; the solved signal at the end
// of the last slide; highlight and overlap; the slot layout and the reset;
// commands, the editor tables, and the record against bytes written by hand
// and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edit_params.h"
#include "core/ref_counter.h"
#include "puzzles/placement/triplets_ext.h"
#include "support/damaged_input.h"
#include "tests/render/sound/sound_fixture.h"
#include "placement_support.h"

using namespace QX20;
using placementtest::Counting;
using placementtest::F32;
using placementtest::I32;
using placementtest::Str;
using placementtest::Vec3;

namespace {

using GapSlotList = std::vector<int32_t>;
using GapPuzzle = CGGameTripletsExtLevelObject;

// Five tiles 80 x 80 in six slots of 100 across a 600 x 100 rectangle at the
// origin: slot k is centred on (50 + 100 k, 50). Tile i belongs on slot i.
template <class T = GapPuzzle>
CRefPtr<T> GapRow(const GapSlotList& starts)
{
    auto g = CRefPtr<T>::Adopt(new T());
    g->m_vPos = {0, 0, 4};
    g->m_rcGame.Set(0, 0, 600, 100, 0);
    auto square = placementtest::Piece(80, 80, {});
    for (size_t i = 0; i < starts.size(); ++i)
        g->AddTile(square.Get(), nullptr, starts[i], static_cast<int32_t>(i));
    g->Reset();
    return g;
}

// Slot k is centred at x = 50 + 100k, so slot 5 gives 550; clicks use y = 50, the middle of the
// 100-high row.
float GapSlotX(int32_t slot) { return 50.0f + 100.0f * static_cast<float>(slot); }
// Returns whether the row took the click; a refused jump that plays the wrong sound still counts
// as taken.
bool ClickGapSlot(GapPuzzle& g, int32_t slot) { return g.OnMouseLBtnDown(GapSlotX(slot), 50, 1); }

// Lists each tile's current slot in tile order, so the result compares directly with a start list
// such as kGapStart.
GapSlotList GapSlots(const GapPuzzle& g)
{
    GapSlotList s;
    for (int32_t i = 0; i < g.TileCount(); ++i)
        s.push_back(g.Tile(i)->m_nCurIndex);
    return s;
}

// Peek can be null when no sound is held, so it is checked before asking whether the sound plays.
bool GapPlaying(const CGSoundHolder& s) { return s.Peek() && s.Peek()->IsPlaying(); }

class TripletsExt : public soundtest::SoundTest {
protected:
    // Event kinds and puzzle kinds are registered before any row is built, and both wav files are
    // put in place so that LoadSounds in SoundedRow finds audio to play.
    void SetUp() override
    {
        SoundTest::SetUp();
        RegisterEventKinds();
        RegisterPlacementPuzzles();
        m_holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
        placementtest::Holder() = m_holder.Get();
        Put("audio/move.wav", soundtest::Level(0.1));
        Put("audio/wrong.wav", soundtest::Level(0.1));
    }
    void TearDown() override
    {
        // The shared holder pointer is cleared before m_holder releases the renderer, so it never
        // points at a freed object.
        placementtest::Holder() = nullptr;
        m_holder.Reset();
        SoundTest::TearDown();
    }
    template <class T = GapPuzzle>
    CRefPtr<T> SoundedRow(const GapSlotList& starts)
    {
        // Devices and both sound names are set before LoadSounds; the play test relies on this to
        // see the move and wrong sounds start.
        auto g = GapRow<T>(starts);
        g->SetDevices(nullptr, m_mgr);
        g->m_strSndFilename.Assign(u"move.wav");
        g->m_strWrongActionSndFilename.Assign(u"wrong.wav");
        g->LoadSounds();
        return g;
    }

    CRefPtr<CQXRenderer> m_holder;
};

// Slot 3 empty; tile 3 waits on slot 5, two from the gap.
const GapSlotList kGapStart = {0, 1, 2, 5, 4};

// ---- play

TEST_F(TripletsExt, TilesJumpOneOrTwoSlotsIntoTheGapAndTheWrongCountFollows)
{
    // The wrong count is the number of tiles off their own slot. From kGapStart (gap 3, tile 3 on
    // slot 5, wrong 1), clicking slot 4 moves tile 4 into the gap, giving {0,1,2,5,3}: tiles 3 and
    // 4 are now wrong, so the count is 2 and the gap moves to 4.
    const struct {
        const char* name;
        GapSlotList start;
        int32_t click;
        GapSlotList slots;
        int32_t gap, wrong;
        bool taken, moves, wrongSound;
    } cases[] = {
        {"two slots away jumps home over its neighbour", kGapStart, 5, {0, 1, 2, 3, 4}, 5, 0, true, true, false},
        {"one slot away steps off home: +1", kGapStart, 4, {0, 1, 2, 5, 3}, 4, 2, true, true, false},
        {"two slots away leaves home: +1", {0, 1, 5, 3, 4}, 0, {2, 1, 5, 3, 4}, 0, 2, true, true, false},
        {"between two wrong slots: 0", {1, 0, 2, 5, 4}, 1, {3, 0, 2, 5, 4}, 1, 3, true, true, false},
        {"three slots away is refused", kGapStart, 0, kGapStart, 3, 1, true, false, true},
        {"the gap holds no tile", kGapStart, 3, kGapStart, 3, 1, false, false, false},
    };
    // Each case gets a fresh row, and two seconds of audio are rendered afterwards so the sounds
    // of one case do not carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = SoundedRow(c.start);
        EXPECT_EQ(ClickGapSlot(*g, c.click), c.taken);
        EXPECT_EQ(GapSlots(*g), c.slots);
        EXPECT_EQ(g->m_nEmptyTileIndex, c.gap);
        EXPECT_EQ(g->GetWrongCount(), c.wrong);
        EXPECT_EQ(GapPlaying(g->MoveSound()), c.moves);
        EXPECT_EQ(GapPlaying(g->WrongSound()), c.wrongSound);
        EXPECT_EQ(g->IsSliding(), c.moves);
        Render(2 * soundtest::kRate);
    }
}

TEST_F(TripletsExt, TheLastCorrectMoveSignalsWhenItsSlideEndsAndClicksWaitForIt)
{
    auto g = GapRow<Counting<GapPuzzle>>(kGapStart);
    ASSERT_TRUE(ClickGapSlot(*g, 5));
    EXPECT_EQ(g->GetWrongCount(), 0);
    EXPECT_EQ(g->m_nSolvedSignals, 0);
    EXPECT_EQ(g->GetSlidingTile(), 3);
    // The offset is (5 - 3) slots of 100 = 200, the distance tile 3 still has to travel back from
    // its old slot.
    EXPECT_FLOAT_EQ(g->GetSlideOffset().x, 200.0f);  // from slot 5 back to slot 3
    g->Update(1, 0.2f);
    EXPECT_TRUE(g->IsSliding());
    EXPECT_EQ(g->m_nSolvedSignals, 0);
    // A repeated frame stamp is not counted again, so the slide has run only 0.2 s here.
    g->Update(1, 0.2f);  // the same frame stamp: nothing more
    EXPECT_TRUE(g->IsSliding());
    // After 0.35 s in all the slide is over, and only now is the single solved signal sent.
    g->Update(2, 0.15f);
    EXPECT_FALSE(g->IsSliding());
    EXPECT_EQ(g->GetSlidingTile(), -1);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_FALSE(g->IsUIActive());
    EXPECT_FALSE(ClickGapSlot(*g, 4));  // solved: no more clicks
    g->Reset();
    EXPECT_EQ(GapSlots(*g), kGapStart);
    // After Reset the solved-state bits that the row allows come down to the auto-logic flag
    // alone.
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits & g->m_nAvailableFlags, kFlagAutoLogic);

    // While a tile slides, another click is not taken.
    auto busy = GapRow(kGapStart);
    // Tile 4 jumps into gap 3 and starts sliding; tile 2 is then one slot from the new gap at 4,
    // yet its click is refused while the slide runs.
    ASSERT_TRUE(ClickGapSlot(*busy, 4));
    EXPECT_FALSE(ClickGapSlot(*busy, 2));
    EXPECT_EQ(GapSlots(*busy), (GapSlotList{0, 1, 2, 5, 3}));
}

TEST_F(TripletsExt, TheHighlightStaysOnAMovableTileAndTheEarlierOfOverlappingTilesWins)
{
    auto g = GapRow(kGapStart);
    // Slot 4 holds tile 4, one slot from gap 3, so it can be highlighted.
    EXPECT_TRUE(g->OnMouseMove(GapSlotX(4), 50, 0));
    EXPECT_EQ(g->GetHoverTile(), 4);
    g->OnMouseMove(GapSlotX(0), 50, 0);  // too far to move: the highlight stays
    EXPECT_EQ(g->GetHoverTile(), 4);
    g->OnMouseMove(GapSlotX(3), 50, 0);  // the gap: no tile
    EXPECT_EQ(g->GetHoverTile(), -1);
    g->OnMouseMove(GapSlotX(5), 50, 0);
    EXPECT_EQ(g->GetHoverTile(), 3);
    // Tile 2 is one slot from gap 3; the jump clears the highlight.
    ClickGapSlot(*g, 2);
    EXPECT_EQ(g->GetHoverTile(), -1);
    g->OnMouseMove(GapSlotX(1), 50, 0);  // a slide runs: nothing changes
    EXPECT_EQ(g->GetHoverTile(), -1);

    // Two wide tiles: index 0 stands on slot 1, index 1 on slot 0.
    auto wide = CRefPtr<GapPuzzle>::Adopt(new GapPuzzle());
    wide->m_rcGame.Set(0, 0, 300, 100, 0);
    auto big = placementtest::Piece(180, 80, {});
    wide->AddTile(big.Get(), nullptr, 1, 0);
    wide->AddTile(big.Get(), nullptr, 0, 1);
    wide->Reset();
    EXPECT_EQ(wide->TileAt(100, 50), 0);
    EXPECT_EQ(wide->TileAt(10, 50), 1);
    // Without a geometry a tile is never hit.
    wide->AddTile(nullptr, nullptr, 2, 2);
    EXPECT_EQ(wide->TileAt(250, 50), -1);
}

TEST_F(TripletsExt, SlotsAreLaidAcrossTheRectangleAndTheGapComesFromTheStartsAsStored)
{
    auto g = GapRow(kGapStart);
    g->m_fTileMargin = 10;
    // Six slots share the width left after five 10-unit margins: (600 - 50) / 6 ≈ 91.67. Slot 2 is
    // therefore centred at 2 × 101.67 + 45.83 ≈ 249.17.
    const float slot = (600.0f - 50.0f) / 6.0f;
    EXPECT_FLOAT_EQ(g->SlotCentre(2).x, (10 + slot) * 2 + slot / 2);
    EXPECT_FLOAT_EQ(g->SlotCentre(2).y, 50.0f);
    // With the position at (1000, 200) the rectangle covers x 1000..1600 and y 200..300; z comes
    // back as the position's z.
    g->m_vPos = {1000, 200, 4};
    float z = 0;
    EXPECT_TRUE(g->HitTest(1600, 300, &z));  // edges included
    EXPECT_FLOAT_EQ(z, 4.0f);
    EXPECT_FALSE(g->HitTest(1601, 300, &z));

    // Starts that repeat a slot give a gap no slot is: nothing can jump.
    auto odd = GapRow({0, 0, 1, 2, 3});
    // The gap is the sum of all slot indices less the sum of the starts: (0+1+2+3+4+5) -
    // (0+0+1+2+3) = 9, which is no slot. Tiles 1 to 4 stand on slots 0 to 3, so four are wrong.
    EXPECT_EQ(odd->m_nEmptyTileIndex, 15 - 6);
    EXPECT_EQ(odd->GetWrongCount(), 4);
    // Tile 4 on slot 3 is taken, but no tile is next to slot 9, so nothing moves.
    EXPECT_TRUE(ClickGapSlot(*odd, 3));
    EXPECT_EQ(GapSlots(*odd), (GapSlotList{0, 0, 1, 2, 3}));
    EXPECT_FALSE(odd->IsSliding());

    // A fresh row takes no click before its first reset.
    auto fresh = CRefPtr<GapPuzzle>::Adopt(new GapPuzzle());
    auto square = placementtest::Piece(80, 80, {});
    fresh->m_rcGame.Set(0, 0, 600, 100, 0);
    fresh->AddTile(square.Get(), nullptr, 1, 0);
    EXPECT_FALSE(fresh->IsUIActive());
    EXPECT_FALSE(fresh->OnMouseLBtnDown(GapSlotX(0), 50, 1));
}

TEST_F(TripletsExt, TheSkipCommandsSolveAndEveryCommandIsMarked)
{
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        bool skips;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, true},
        {false, EGCEC_LevelComplete, nullptr, false},
        {true, 0, u"skip_btn", true},
        {true, 0, u"reset", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        // The click on slot 4 starts a slide before the command arrives, so the case checks how a
        // skip behaves mid-slide.
        auto g = SoundedRow<Counting<GapPuzzle>>(kGapStart);
        ClickGapSlot(*g, 4);
        auto e = c.isString ? placementtest::Words(c.text) : placementtest::Command(c.command);
        g->OnEvent(e.Get());
        // Every command is marked processed, whether or not it skips.
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(g->m_nSolvedSignals, c.skips ? 1 : 0);
        EXPECT_EQ(GapSlots(*g), c.skips ? (GapSlotList{0, 1, 2, 3, 4}) : (GapSlotList{0, 1, 2, 5, 3}));
        EXPECT_EQ(g->GetWrongCount(), c.skips ? 0 : 2);
        // The skip leaves the gap and the running slide as they were.
        EXPECT_EQ(g->m_nEmptyTileIndex, 4);
        EXPECT_TRUE(g->IsSliding());
        // Two seconds of audio are rendered after each case so its sounds do not reach the next
        // case.
        Render(2 * soundtest::kRate);
    }
}

// ---- editor tables

TEST_F(TripletsExt, TheEditorTablesOfTheRowAndItsTiles)
{
    auto g = CRefPtr<GapPuzzle>::Adopt(new GapPuzzle());
    EXPECT_EQ(g->GetClassID(), 1115);
    // The row's own twelve entries follow the 36 that come before them, so row i is parameter 36 +
    // i.
    EXPECT_EQ(g->GetParamCount(), 36 + 12);
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } rows[] = {
        {u"TripletsExt Level Object", nEPT_GroupBegin, u"TripletsExt Level Object"},
        {u"m_vPos", nEPT_Vector3, u"Position"},
        {u"m_rcGame", nEPT_Rect, u"Game Rect"},
        {u"m_fTileMargin", nEPT_Float, u"Tile Margin"},
        {u"m_nEmptyTileIndex", nEPT_Int, u"Empty Tile Index [Read Only]"},
        {u"m_strSndFilename", nEPT_FileName, u"Effect sound"},
        {u"m_strWrongActionSndFilename", nEPT_FileName, u"Wrong Action Snd Filename"},
        {u"m_arrTiles", nEPT_Array, u"Array Tiles"},
        {u"btn_init", nEPT_Button, u"Init"},
        {u"btn_skip", nEPT_Button, u"Skip"},
        {u"str_object_help", nEPT_HelpText, u"Minigame Help"},
        {u"__TripletsExt Level Object", nEPT_GroupEnd, u"TripletsExt Level Object"},
    };
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(g->GetParamName(36 + i)), rows[i].name);
        EXPECT_EQ(g->GetParamType(rows[i].name), rows[i].type);
        EXPECT_EQ(std::u16string(g->GetParamCaption(rows[i].name)), rows[i].caption);
    }
    EXPECT_EQ(g->m_nFlags, 0x60000006u);
    EXPECT_EQ(g->m_nAvailableFlags, 0x60000007u);
    EXPECT_EQ(std::u16string(g->GetName()), u"triplets_ext_");
    CEditParamValue v;
    v.SetInt(2);
    // The empty-slot index is read only, so setting it is refused.
    EXPECT_FALSE(g->SetParamValue(u"m_nEmptyTileIndex", v));
    ASSERT_TRUE(g->GetParamValue(u"str_object_help", v));
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()),
              u"Выгружаем Norm( без суфикса ) и Over( с суфиксом _over ) геометрии центром в 0.");

    // Tiles come and go through the array; the gap waits for the next reset.
    EXPECT_EQ(g->AddArrayElement(u"m_arrTiles"), 0);
    EXPECT_EQ(g->AddArrayElement(u"m_arrTiles"), 1);
    EXPECT_EQ(g->m_nEmptyTileIndex, -1);
    GapPuzzle::CGTripletsElement* tile = g->Tile(1);
    EXPECT_EQ(tile->GetParamCount(), 4);
    v.SetInt(2);
    ASSERT_TRUE(tile->SetParamValue(u"m_nStartIndex", v));
    // The true index does not accept an empty value.
    EXPECT_FALSE(tile->SetParamValue(u"m_nTrueIndex", CEditParamValue{}));
    EXPECT_EQ(std::u16string(tile->GetParamCaption(u"m_pOverGeometry")), u"Over Geometry");
    v.SetBool(true);
    ASSERT_TRUE(g->SetParamValue(u"btn_init", v));
    // Init recomputes the gap as for the odd starts: the slots 0+1+2 sum to 3, less the starts 0
    // and 2, leaves slot 1.
    EXPECT_EQ(g->m_nEmptyTileIndex, 3 - 2);
    // With only two tiles, index 2 does not exist, so the swap is refused.
    EXPECT_FALSE(g->SwapArrayElements(u"m_arrTiles", 0, 2));
    ASSERT_TRUE(g->RemoveArrayElement(u"m_arrTiles", 0));
    EXPECT_EQ(g->GetArraySize(u"m_arrTiles"), 1);
}

// ---- record

std::string GapBasePart()
{
    // The shared base record, carrying this class's type id and its flag constants.
    return placementtest::BasePart(LOTID_GameTripletsExt, GapPuzzle::kFlags, GapPuzzle::kAvailableFlags);
}

// Two tiles: one with its normal geometry on slot 2 (start 0, true 1), one
// without geometries on slot 0 (start 2, true 0); the gap at 1.
std::string GapOwnPart(int32_t version, const std::string& geometry)
{
    // Only the leading version word varies; the fields after it match those set by hand in the
    // round-trip test below.
    return I32(version) + Str(u"gap") + Vec3(5, 6, 7) + placementtest::Rect(0, 0, 300, 90, 0) + F32(4) + I32(1) +
           I32(2) + Str(u"move") + Str(u"miss") + I32(2) + I32(1) + geometry + I32(0) + I32(2) + I32(0) + I32(1) +
           I32(0) + I32(0) + I32(0) + I32(2) + I32(0);
}

TEST_F(TripletsExt, TheRecordIsTheHandWrittenBytesBothWaysWhateverItsVersionWord)
{
    auto square = placementtest::Piece(40, 40, {});
    const std::string geometry = placementtest::GeometryBytes(*square);
    auto g = CRefPtr<GapPuzzle>::Adopt(new GapPuzzle());
    g->SetName(u"gap");
    g->m_vPos = {5, 6, 7};
    g->m_rcGame.Set(0, 0, 300, 90, 0);
    g->m_fTileMargin = 4;
    g->m_strSndFilename.Assign(u"move");
    g->m_strWrongActionSndFilename.Assign(u"miss");
    g->AddTile(square.Get(), nullptr, 0, 1);
    g->AddTile(nullptr, nullptr, 2, 0);
    g->Reset();
    // The current slots are set after Reset, so the record holds a game in progress, not the
    // starting layout.
    g->Tile(0)->m_nCurIndex = 2;
    g->Tile(1)->m_nCurIndex = 0;
    const std::string golden = GapBasePart() + GapOwnPart(1, geometry);
    EXPECT_EQ(placementtest::WriteWhole(*g), golden);
    // Reading accepts version word 1 or 9, and writing back always gives the golden bytes, which
    // carry word 1.
    for (int32_t version : {1, 9}) {
        SCOPED_TRACE(version);
        // Starting at -1 means a 0 afterwards shows that the read consumed every byte.
        int64_t left = -1;
        auto read = placementtest::ReadHeld(GapBasePart() + GapOwnPart(version, geometry), &left);
        auto* t = dynamic_cast<GapPuzzle*>(read.Get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(GapSlots(*t), (GapSlotList{2, 0}));
        EXPECT_EQ(t->m_nEmptyTileIndex, 1);
        EXPECT_EQ(t->GetWrongCount(), 2);
        EXPECT_NE(t->Tile(0)->m_pGeometry, nullptr);
        EXPECT_EQ(t->Tile(1)->m_pGeometry, nullptr);
        EXPECT_EQ(placementtest::WriteWhole(*t), golden);
        // The saved game resumes: tile 0 jumps from slot 2 to the gap.
        EXPECT_TRUE(t->OnMouseLBtnDown(5 + t->SlotCentre(2).x, 6 + 45, 1));
        EXPECT_EQ(GapSlots(*t), (GapSlotList{1, 0}));
    }
}

TEST_F(TripletsExt, DamagedRecordsFailCleanlyOrGiveARowThatPlaysAndSaves)
{
    auto square = placementtest::Piece(40, 40, {});
    // Damaged copies that fail to read yield no row and are skipped; any row that does load must
    // survive play, reset, skip and a save.
    for (const auto& v : qxtest::Damaged(GapBasePart() + GapOwnPart(1, placementtest::GeometryBytes(*square)))) {
        SCOPED_TRACE(v.what);
        auto read = placementtest::ReadHeld(v.bytes);
        auto* g = dynamic_cast<GapPuzzle*>(read.Get());
        if (!g)
            continue;
        // This visits one slot past the last tile (a row has one more slot than tiles), capped at
        // 8 in case a damaged tile count is large.
        for (int32_t slot = 0; slot <= g->TileCount() && slot < 8; ++slot) {
            const CGVector3 c = g->SlotCentre(slot);
            // Slot centres are relative to the rectangle, so the position and the rectangle's
            // corner are added to get screen coordinates.
            const float x = g->m_vPos.x + g->m_rcGame.left + c.x, y = g->m_vPos.y + g->m_rcGame.top + c.y;
            g->OnMouseMove(x, y, 0);
            g->OnMouseLBtnDown(x, y, 1);
            // Each pass uses a new frame stamp and a full second, so any slide started by the
            // click finishes before the next slot.
            g->Update(slot + 1, 1.0f);
        }
        g->Reset();
        g->SkipGame();
        EXPECT_FALSE(placementtest::WriteWhole(*g).empty());
    }
}

} // namespace
