// Frogs and toads: forward-only jumps as a player makes them with their
// sounds, the row's layout, skip and reset, the editor table, and its record
// against golden bytes written by hand, the older version and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "puzzles/kit/jump_row.h"
#include "puzzles/placement/direct_triplets.h"
#include "puzzles/placement/placement_puzzles.h"
#include "render/sound/snd_manager.h"
#include "support/damaged_input.h"
#include "support/whole_records.h"
#include "tests/render/sound/sound_fixture.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

using DirectKinds = std::vector<int32_t>;
using DirectGame = CGGameDirectTripletsLevelObject;

// Tests the frogs and toads row by pressing at cell centres and reading the cell kinds back.
// DirectRow builds a 760 by 100 game of seven cells, DirectClick presses at a cell's centre, and
// KindsOf and SetKinds read and write each cell's kind from left to right. The move cases also
// load move and wrong sounds from files put into the sound fixture, and check which sound plays.
// The other tests play the fifteen-move solution, check the cell layout and commands, read the
// editor table, and compare records of versions 1 and 2 with hand-built bytes and damaged copies.
// CountingDirect counts the flag changes that set any solved-state bit.
class CountingDirect : public DirectGame {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if (set & kSolvedStateBits)
            ++m_nSolvedSignals;
        DirectGame::OnFlagsChanged(set, cleared);
    }
    // The counter rises once per flag change whose set mask holds a solved bit. Pressing again
    // after the solution sets no new bit, so the count stays at 1.
    int m_nSolvedSignals = 0;
};

// A 760 x 100 rectangle, margin 10: cells 100 wide at 110-unit steps, centred
// on 50 + 110 i, 50; pieces drawn 80 x 80.
template <class T = DirectGame>
CRefPtr<T> DirectRow()
{
    auto g = CRefPtr<T>::Adopt(new T());
    g->m_vPos = {0, 0, 3};
    g->m_rcGame.Set(0, 0, 760, 100, 0);
    g->m_fTileMargin = 10;
    g->m_fTileWidth = 80;
    g->m_fTileHeight = 80;
    return g;
}

// Cell 2 is centred at 50 + 220 = 270, which matches the rect that the layout test expects.
float DirectCellX(int32_t cell) { return 50.0f + 110.0f * static_cast<float>(cell); }
// Only a press is sent, with no move or release before it; the result says whether the row took
// it.
bool DirectClick(DirectGame& g, int32_t cell) { return g.OnMouseLBtnDown(DirectCellX(cell), 50, 1); }

DirectKinds KindsOf(const DirectGame& g)
{
    DirectKinds k;
    for (const CGJumpRowCell& c : g.Row().arrCells)
        k.push_back(c.nKind);
    return k;
}

void SetKinds(DirectGame& g, const DirectKinds& kinds)
{
    // Writes only as many cells as the vector holds, starting at cell 0.
    for (size_t i = 0; i < kinds.size(); ++i)
        g.Row().arrCells[i].nKind = kinds[i];
}

// With no sound loaded, Peek gives null and this reports false; version 1 records rely on that.
bool Playing(const CGSoundHolder& s) { return s.Peek() && s.Peek()->IsPlaying(); }

// Three kind-1 pieces on the left, the gap in cell 3, and three kind-2 pieces on the right. A
// fresh row starts this way, and Reset brings it back.
const DirectKinds kDirectStart = {1, 1, 1, 0, 2, 2, 2};
const std::vector<int32_t> kDirectSolution = {2, 4, 5, 3, 1, 0, 2, 4, 6, 5, 3, 1, 2, 4, 3};

class DirectTriplets : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        RegisterEventKinds();
        RegisterPlacementPuzzles();
        // Both files must be present so that LoadSounds in the move cases finds them.
        Put("audio/move.wav", soundtest::Level(0.1));
        Put("audio/wrong.wav", soundtest::Level(0.1));
    }
};

// ---- moves

TEST_F(DirectTriplets, PiecesMoveForwardByKindAndAWrongClickSoundsSo)
{
    const struct {
        const char* name;
        DirectKinds start;
        int32_t click;
        DirectKinds kinds;
        bool moves, wrong;
    } cases[] = {
        {"kind 1 in cell 5 steps only to 6", {0, 1, 1, 2, 2, 1, 0}, 5, {0, 1, 1, 2, 2, 0, 1}, true, false},
        {"kind 1 in cell 6 cannot move", {0, 1, 1, 2, 2, 2, 1}, 6, {0, 1, 1, 2, 2, 2, 1}, false, true},
        {"kind 2 in cell 0 cannot move", {2, 1, 1, 0, 1, 2, 2}, 0, {2, 1, 1, 0, 1, 2, 2}, false, true},
        {"kind 1 never moves back", {1, 0, 1, 1, 2, 2, 2}, 2, {1, 0, 1, 1, 2, 2, 2}, false, true},
        {"kind 1 jumps over kind 2", kDirectStart, 4, {1, 1, 1, 2, 0, 2, 2}, true, false},
        {"kind 1 jumps over kind 1", kDirectStart, 1, {1, 0, 1, 1, 2, 2, 2}, true, false},
        {"kind 2 jumps over kind 1", {1, 1, 0, 1, 2, 2, 2}, 4, {1, 1, 2, 1, 0, 2, 2}, true, false},
        {"the gap plays the wrong sound", kDirectStart, 3, kDirectStart, false, true},
        {"off every cell nothing at all", kDirectStart, -1, kDirectStart, false, false},
    };
    // Kind 1 moves only right and kind 2 only left, each into the next cell if it is the gap or
    // over one piece of either kind into the gap. Every other click plays the wrong sound.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = DirectRow();
        g->SetDevices(nullptr, m_mgr);
        g->m_strSndFilename.Assign(u"move.wav");
        g->m_strWrongActionSndFilename.Assign(u"wrong.wav");
        g->LoadSounds();
        SetKinds(*g, c.start);
        // Case -1 presses at y 95, below cell 3's tile, which spans 10 to 90. The press is still
        // taken, but nothing moves or sounds.
        EXPECT_TRUE(c.click >= 0 ? DirectClick(*g, c.click) : g->OnMouseLBtnDown(DirectCellX(3), 95, 1));
        EXPECT_EQ(KindsOf(*g), c.kinds);
        EXPECT_EQ(Playing(g->MoveSound()), c.moves);
        EXPECT_EQ(Playing(g->WrongSound()), c.wrong);
        Render(2 * soundtest::kRate);
    }
}

TEST_F(DirectTriplets, TheFifteenMoveSolutionSignalsOnceAndTheRowStaysPlayable)
{
    auto g = DirectRow<CountingDirect>();
    for (int32_t cell : kDirectSolution) {
        // Checked before each move, so the signal can come only from the last of the fifteen.
        ASSERT_EQ(g->m_nSolvedSignals, 0);
        DirectClick(*g, cell);
    }
    EXPECT_EQ(KindsOf(*g), (DirectKinds{2, 2, 2, 0, 1, 1, 1}));
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    DirectClick(*g, 2);  // kind 2 cannot go left of cell 0 or 1: taken, no new bits
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // Reset restores the starting kinds but leaves the solved bits set.
    g->Reset();
    EXPECT_EQ(KindsOf(*g), kDirectStart);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(DirectTriplets, TheRowIsLaidAcrossTheRectangleAndZeroTilesAreUnclickablePoints)
{
    auto g = DirectRow();
    const CGRect rc = g->CellRect(2);
    // Cell 2's centre is 270 and half the tile width is 40, so the tile spans 230 to 310. Its
    // height runs 10 to 90 about y 50.
    EXPECT_FLOAT_EQ(rc.left, 270.0f - 40.0f);
    EXPECT_FLOAT_EQ(rc.right, 270.0f + 40.0f);
    EXPECT_FLOAT_EQ(rc.top, 10.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 90.0f);
    EXPECT_TRUE(g->OnMouseMove(DirectCellX(2), 90, 0));  // bounds included
    EXPECT_EQ(g->GetHoverCell(), 2);
    // x 320 falls between cell 2's tile, which ends at 310, and cell 3's, which starts at 340, so
    // no cell is hovered.
    EXPECT_FALSE(g->OnMouseMove(DirectCellX(2) + 50, 50, 0));  // between two cells
    EXPECT_EQ(g->GetHoverCell(), -1);
    float z = 0;
    EXPECT_TRUE(g->HitTest(DirectCellX(6), 50, &z));
    // The hit depth is m_vPos.z, set to 3 in DirectRow.
    EXPECT_FLOAT_EQ(z, 3.0f);

    // With a zero tile size, each cell's rect shrinks to a point that never hits, so a click moves
    // nothing.
    g->m_fTileWidth = g->m_fTileHeight = 0;
    for (int32_t i = 0; i < kJumpRowCells; ++i) {
        const CGRect point = g->CellRect(i);
        EXPECT_EQ(point.left, point.right);
        EXPECT_EQ(point.top, point.bottom);
        EXPECT_FALSE(g->HitTest(point.left, point.top, nullptr));
    }
    DirectClick(*g, 2);
    EXPECT_EQ(KindsOf(*g), kDirectStart);
}

// ---- commands

TEST_F(DirectTriplets, SkipAndResetCommandsAreTakenAndEveryCommandIsMarked)
{
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        DirectKinds kinds;
        int signals;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, {2, 2, 2, 0, 1, 1, 1}, 1},
        {false, EGCEC_LevelComplete, nullptr, {1, 1, 0, 1, 2, 2, 2}, 0},
        {true, 0, u"skip_btn", {2, 2, 2, 0, 1, 1, 1}, 1},
        {true, 0, u"reset", kDirectStart, 0},
        {true, 0, u"jump", {1, 1, 0, 1, 2, 2, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto g = DirectRow<CountingDirect>();
        // Cell 2 holds kind 1 and steps into the gap, giving {1, 1, 0, 1, 2, 2, 2}. Each case then
        // starts from that row.
        DirectClick(*g, 2);
        CRefPtr<CGLevelEvent> e;
        if (c.isString) {
            auto* s = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
            s->m_strCmdID.Assign(c.text);
            e = CRefPtr<CGLevelEvent>::Adopt(s);
        } else {
            auto* cmd = static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent));
            cmd->m_nCmdID = c.command;
            e = CRefPtr<CGLevelEvent>::Adopt(cmd);
        }
        ASSERT_TRUE(e);
        // Both skip forms solve the row with one signal and "reset" restores the start.
        // LevelComplete and "jump" leave the row as it was, yet the event is marked processed in
        // every case.
        g->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(KindsOf(*g), c.kinds);
        EXPECT_EQ(g->m_nSolvedSignals, c.signals);
    }
}

TEST_F(DirectTriplets, TheEditorTable)
{
    auto g = DirectRow();
    EXPECT_EQ(g->GetClassID(), 1042);
    // The puzzle's own 14 entries begin at index 36, from the header name to the closing name with
    // the two underscores.
    EXPECT_EQ(g->GetParamCount(), 36 + 14);
    const char16_t* names[] = {u"GameDirectTriplets Level Object", u"m_vPos", u"m_rcGame", u"m_fTileWidth",
                               u"m_fTileHeight", u"m_fTileMargin", u"m_strTexFilename", u"m_nTexType", u"m_fSpeed",
                               u"m_strSndFilename", u"m_strWrongActionSndFilename", u"m_btnSkip", u"m_btnReset",
                               u"__GameDirectTriplets Level Object"};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(std::u16string(g->GetParamName(36 + i)), names[i]) << i;
    EXPECT_EQ(std::u16string(g->GetParamCaption(u"m_strWrongActionSndFilename")), u"Wrong Action Snd Filename");
    EXPECT_EQ(g->GetEnumCount(u"m_nTexType"), 2);
    EXPECT_EQ(std::u16string(g->GetEnumNames(u"m_nTexType")[0]), u"Square");
    auto fresh = CRefPtr<DirectGame>::Adopt(new DirectGame());
    EXPECT_EQ(fresh->m_nFlags, 0x40000006u);
    EXPECT_EQ(fresh->m_nAvailableFlags, 0x400000C7u);
    EXPECT_EQ(std::u16string(fresh->GetName()), u"direct_triplets_");
}

// ---- record

std::string DirectBasePart()
{
    return qxtest::BasePart(LOTID_GameDirectTriplets, DirectGame::kFlags, DirectGame::kAvailableFlags);
}

std::string DirectTripletsPart(int32_t version)
{
    // Version word, name and position, then the game rect as five floats, the tile width, height
    // and margin, a 50.0 float, the texture name and texture type 2.
    std::string s = I32(version) + Str(u"ft") + Vec3(0, 0, 3) + F32(0) + F32(0) + F32(760) + F32(100) + F32(0) +
                    F32(80) + F32(80) + F32(10) + F32(50) + Str(u"frogs.png") + I32(2);
    const int32_t kinds[] = {1, 1, 0, 1, 2, 2, 2};
    // Each cell writes its kind and its offset; only cell 0 carries the -2 offset.
    for (int i = 0; i < 7; ++i)
        s += I32(kinds[i]) + F32(i == 0 ? -2.0f : 0.0f);
    // Version 2 appends both sound file names; version 1 ends after the cells.
    if (version >= 2)
        s += Str(u"move.wav") + Str(u"wrong.wav");
    return s;
}

TEST_F(DirectTriplets, TheRecordIsTheHandWrittenBytesAndVersion1IsSilent)
{
    auto g = DirectRow();
    g->SetName(u"ft");
    g->m_strTexFilename.Assign(u"frogs.png");
    g->m_nTexType = 2;
    g->m_strSndFilename.Assign(u"move.wav");
    g->m_strWrongActionSndFilename.Assign(u"wrong.wav");
    // The click moves kind 1 from cell 2 into the gap, giving the kinds written in
    // DirectTripletsPart.
    DirectClick(*g, 2);
    g->Row().arrCells[0].fOffset = -2.0f;
    const std::string golden = DirectBasePart() + DirectTripletsPart(2);
    EXPECT_EQ(qxtest::WriteWhole(*g), golden);
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        CGMemBuffer b;
        const std::string bytes = DirectBasePart() + DirectTripletsPart(version);
        b.SetSize(static_cast<uint32_t>(bytes.size()));
        b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
        CGRecordContext context;
        // The context carries the fixture's sound manager, so sound names read from a version 2
        // record can load.
        context.pSoundManager = m_mgr;
        CGRecord r(b, CGRecord::Mode::Read, context);
        auto read = CRefPtr<CGLevelObject>::Adopt(ReadLevelObject(r));
        auto* t = dynamic_cast<DirectGame*>(read.Get());
        ASSERT_NE(t, nullptr);
        // The reader must consume every byte of either version.
        EXPECT_EQ(r.BytesLeft(), 0);
        EXPECT_EQ(KindsOf(*t), (DirectKinds{1, 1, 0, 1, 2, 2, 2}));
        EXPECT_FLOAT_EQ(t->Row().arrCells[0].fOffset, -2.0f);
        EXPECT_EQ(t->MoveSound().Peek() != nullptr, version >= 2);
        if (version == 2) {
            EXPECT_EQ(qxtest::WriteWhole(*t), golden);
        }
        // The kind 1 piece in cell 1 steps right into the gap in cell 2; only version 2 has a move
        // sound to play.
        DirectClick(*t, 1);  // kind 1 steps right into the gap
        EXPECT_EQ(Playing(t->MoveSound()), version >= 2);
        Render(2 * soundtest::kRate);
    }
}

TEST_F(DirectTriplets, DamagedRecordsFailCleanlyOrGiveARowThatPlaysAndSaves)
{
    for (const auto& v : qxtest::Damaged(DirectBasePart() + DirectTripletsPart(2))) {
        SCOPED_TRACE(v.what);
        auto read = qxtest::ReadWhole(v.bytes);
        auto* g = dynamic_cast<DirectGame*>(read.Get());
        if (!g)
            continue;
        for (int32_t cell = 0; cell < 7; ++cell) {
            // Points are offset by m_vPos because a damaged position moves the whole row.
            g->OnMouseMove(g->m_vPos.x + DirectCellX(cell), g->m_vPos.y + 50, 0);
            g->OnMouseLBtnDown(g->m_vPos.x + DirectCellX(cell), g->m_vPos.y + 50, 1);
        }
        g->Update(5, 1.0f);
        g->SkipGame();
        EXPECT_FALSE(qxtest::WriteWhole(*g).empty());
    }
}

} // namespace
