// The opening the puzzle records share (base record, devices, version word,
// name), their frame and board size, the editor's setter of a board side, and finding a
// cell by index or under a point.

#include <gtest/gtest.h>

#include <string>

#include "core/edit_params.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "level/event_bytes.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/grid_cells.h"
#include "puzzles/kit/mini_game.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

// The version SerializeHead is given. Per the cases below, with Checked a stored word from 1 up to
// this value is accepted, while 0 and kHeadVersion + 1 are refused.
constexpr int32_t kHeadVersion = 3;

// A puzzle whose record is the shared opening, the frame and one int32.
class HeadPuzzle : public CGMiniGameObject {
public:
    // The word and devices settings decide how SerializeHead treats the stored version word and
    // whether a read calls SetDevices, so each case builds its own puzzle.
    HeadPuzzle(EGVersionWord word, EGHeadDevices devices)
        : CGMiniGameObject(u"head_", {}), m_eWord(word), m_eDevices(devices) {}

    // Counts calls so the tests can tell whether SerializeHead asked for devices. The cases expect
    // one call on a First read, even one that is refused, and none on a Later read or on any
    // write.
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override
    {
        ++m_nDeviceCalls;
        CGMiniGameObject::SetDevices(renderer, soundManager);
    }
    // The record is head, frame, then tail, in that order. A refused head returns before the frame
    // and tail, which is why a cut record leaves m_nTail as it was.
    bool Serialize(CGRecord& r) override
    {
        // On read, m_nVersion receives the stored word. With Any that word may be negative or far
        // above kHeadVersion.
        if (!SerializeHead(r, kHeadVersion, m_eWord, m_eDevices, &m_nVersion))
            return false;
        SerializeFrame(r);
        r.Int32(m_nTail);
        // SerializeFrame and Int32 are not checked one by one, so r.Ok() is what reports a frame
        // or tail that ran past the end.
        return r.Ok();
    }

    EGVersionWord m_eWord;
    EGHeadDevices m_eDevices;
    // -1 until a successful read stores the version word, so a stored 0 or 1 can be told from no
    // read at all.
    int32_t m_nVersion = -1;
    int32_t m_nTail = 0;
    int m_nDeviceCalls = 0;
};

// Copies the buffer's bytes into a string so they can be compared with the I32/F32/Str builders.
std::string HeadBytes(const CGMemBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}

// With baseOnly, the call goes to CGLevelObject::Serialize directly, skipping the override. This
// gives the base record prefix that every expected byte string starts with.
std::string HeadWrite(HeadPuzzle& p, bool baseOnly = false)
{
    CGMemBuffer b;
    // Capacity is reserved, then the size is set to 0, so the write starts into an empty buffer.
    b.Reserve(256);
    b.SetSize(0);
    CGRecord r(b, CGRecord::Mode::Write);
    // The failure is reported here, but the bytes are returned either way, so a test still sees
    // what was written.
    EXPECT_TRUE(baseOnly ? p.CGLevelObject::Serialize(r) : p.Serialize(r));
    return HeadBytes(b);
}

// A read passes only if Serialize returns true and the record is still Ok afterwards.
bool HeadRead(HeadPuzzle& p, const std::string& bytes)
{
    CGMemBuffer b;
    b.SetSize(static_cast<uint32_t>(bytes.size()));
    b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    CGRecord r(b, CGRecord::Mode::Read);
    return p.Serialize(r) && r.Ok();
}

TEST(PuzzleHead, TheOpeningIsTheBaseRecordTheCurrentVersionTheNameAndTheFrame)
{
    HeadPuzzle p(EGVersionWord::Checked, EGHeadDevices::First);
    p.SetName(u"board");
    p.m_vPos = {1, 2, 3};
    p.m_rcGame.Set(-4, -5, 6, 7, 8);
    p.m_nTail = 42;
    // The base record alone, taken from the same object, so the expectation does not depend on its
    // layout.
    const std::string base = HeadWrite(p, true);
    const std::string frame = Vec3(1, 2, 3) + F32(-4) + F32(-5) + F32(6) + F32(7) + F32(8);
    // The version word sits between the base record and the name. The frame is the position
    // followed by the five floats of m_rcGame.
    EXPECT_EQ(HeadWrite(p), base + I32(kHeadVersion) + Str(u"board") + frame + I32(42));
    EXPECT_EQ(p.m_nDeviceCalls, 0);  // writing takes no devices
}

TEST(PuzzleHead, TheVersionWordIsCheckedOrTakenAsStoredAndTheDevicesComeWhereAsked)
{
    HeadPuzzle model(EGVersionWord::Any, EGHeadDevices::Later);
    const std::string base = HeadWrite(model, true);
    // Everything after the version word: the name "n", a zero frame and a tail of 7. Each case
    // inserts only the stored version between base and rest.
    const std::string rest = Str(u"n") + Vec3(0, 0, 0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + I32(7);
    const struct {
        const char* what;
        EGVersionWord word;
        EGHeadDevices devices;
        int32_t stored;
        bool ok;
        int deviceCalls;
    } cases[] = {
        {"checked, the current version", EGVersionWord::Checked, EGHeadDevices::Later, kHeadVersion, true, 0},
        {"checked, an older one", EGVersionWord::Checked, EGHeadDevices::Later, 1, true, 0},
        {"checked, a newer one", EGVersionWord::Checked, EGHeadDevices::Later, kHeadVersion + 1, false, 0},
        {"checked, version 0", EGVersionWord::Checked, EGHeadDevices::Later, 0, false, 0},
        {"any word", EGVersionWord::Any, EGHeadDevices::Later, 99, true, 0},
        {"any negative word", EGVersionWord::Any, EGHeadDevices::Later, -5, true, 0},
        {"devices first", EGVersionWord::Any, EGHeadDevices::First, 1, true, 1},
        {"devices first, a refused version", EGVersionWord::Checked, EGHeadDevices::First, 9, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadPuzzle p(c.word, c.devices);
        EXPECT_EQ(HeadRead(p, base + I32(c.stored) + rest), c.ok);
        EXPECT_EQ(p.m_nDeviceCalls, c.deviceCalls);
        if (c.ok) {
            EXPECT_EQ(p.m_nVersion, c.stored);
            EXPECT_EQ(std::u16string(p.GetName()), u"n");
            EXPECT_EQ(p.m_nTail, 7);
        }
    }
    // A record that ends inside the opening fails before the puzzle's own fields.
    for (size_t cut : {base.size() + 2, base.size() + 4, base.size() + 6}) {
        HeadPuzzle p(EGVersionWord::Any, EGHeadDevices::Later);
        p.m_nTail = 5;
        EXPECT_FALSE(HeadRead(p, (base + I32(1) + rest).substr(0, cut))) << cut;
        // Still 5, which shows the read stopped before r.Int32(m_nTail).
        EXPECT_EQ(p.m_nTail, 5);
    }
}

TEST(PuzzleHead, TheBoardSizeIsRowsThenColumnsAndARecordRefusesABoardItMayNotHold)
{
    int32_t rows = 3, columns = 4;
    CGMemBuffer out;
    out.Reserve(16);
    out.SetSize(0);
    {
        CGRecord w(out, CGRecord::Mode::Write);
        EXPECT_TRUE(SerializeBoardSize(w, rows, columns));
    }
    // Rows are written before columns: 3 then 4.
    EXPECT_EQ(HeadBytes(out), I32(3) + I32(4));

    const struct {
        const char* what;
        std::string bytes;
        bool ok;
        int32_t rows, columns;
    } cases[] = {
        {"a board", I32(6) + I32(5), true, 6, 5},
        {"an empty board", I32(0) + I32(0), true, 0, 0},
        {"too many columns", I32(1) + I32(1025), false, 1, 1025},
        {"too many cells", I32(257) + I32(256), false, 257, 256},
        {"negative rows", I32(-1) + I32(2), false, -1, 2},
        {"cut short", I32(6), false, 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The start values are 9 and 4. In the cut-short case the rows word was read, giving 6,
        // and the missing columns word leaves c0 at 4. Refused sizes still store what was read,
        // e.g. 1 and 1025.
        int32_t r0 = 9, c0 = 4;
        CGMemBuffer b;
        b.SetSize(static_cast<uint32_t>(c.bytes.size()));
        b.Assign(static_cast<uint32_t>(c.bytes.size()), c.bytes.data());
        CGRecord r(b, CGRecord::Mode::Read);
        // A refusal is reported both by the return value and by the record's Ok state. For
        // example, 257 x 256 gives 65792 cells, which is refused.
        const bool taken = SerializeBoardSize(r, r0, c0);
        EXPECT_EQ(taken && r.Ok(), c.ok);
        // A refused size fails the record; a cut one fails it as it reads.
        EXPECT_EQ(r.Ok(), c.ok);
        EXPECT_EQ(r0, c.rows);
        EXPECT_EQ(c0, c.columns);
    }
}

// A board whose sides the editor sets, counting the rebuilds and resizes.
struct SideBoard : CEditParams {
    int GetClassID() const override { return 0; }
    int32_t m_nCols = 4;
    int32_t m_nRows = 3;
    // Counts the callback given to SetBoardSide, whether it is Rebuild or Resize. An accepted side
    // gives exactly one call, a refused one none.
    int m_nRebuilds = 0;
    void Rebuild() { ++m_nRebuilds; }
    // In this form the setter passes both sides and the owner stores them itself, rather than the
    // setter writing the member.
    void Resize(int32_t rows, int32_t columns)
    {
        m_nRows = rows;
        m_nCols = columns;
        ++m_nRebuilds;
    }
};

TEST(PuzzleBoardSide, TheEditorTakesASideOnlyForABoardARecordMayHold)
{
    using B = SideBoard;
    const struct {
        const char* what;
        // The template arguments are the columns member, the rows member, the member being set,
        // the callback, and, in one case, a least value.
        EditParamSetFn set;
        int32_t value;
        bool ok;
        int32_t cols, rows;
    } cases[] = {
        {"columns", &SetBoardSide<&B::m_nCols, &B::m_nRows, &B::m_nCols, &B::Rebuild>, 9, true, 9, 3},
        {"rows", &SetBoardSide<&B::m_nCols, &B::m_nRows, &B::m_nRows, &B::Rebuild>, 0, true, 4, 0},
        {"too wide", &SetBoardSide<&B::m_nCols, &B::m_nRows, &B::m_nCols, &B::Rebuild>, 1025, false, 4, 3},
        {"too many cells", &SetBoardSide<&B::m_nCols, &B::m_nRows, &B::m_nRows, &B::Rebuild>, 16385, false, 4, 3},
        {"negative", &SetBoardSide<&B::m_nCols, &B::m_nRows, &B::m_nCols, &B::Rebuild>, -1, false, 4, 3},
        {"below the least", &SetBoardSide<&B::m_nCols, &B::m_nRows, &B::m_nRows, &B::Rebuild, 1>, 0, false, 4, 3},
        {"the owner stores both", &SetBoardSide<&B::m_nCols, &B::m_nRows, &B::m_nRows, &B::Resize>, 5, true, 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        B board;
        CEditParamValue v;
        v.SetInt(c.value);
        // An empty description is enough here. The result and the two sides depend only on the
        // value and the template arguments.
        EXPECT_EQ(c.set(&board, CEditParamDesc{}, v), c.ok);
        EXPECT_EQ(board.m_nCols, c.cols);
        EXPECT_EQ(board.m_nRows, c.rows);
        EXPECT_EQ(board.m_nRebuilds, c.ok ? 1 : 0);
    }
}

// CellIndex is row * columns + column. For example, (3, 2) on a 4 x 3 board gives 2 * 4 + 3 = 11.
// Anything off the board, or a board with 0 columns, gives -1.
TEST(PuzzleCells, AnIndexIsOnTheBoardOrMinusOne)
{
    const struct {
        int64_t columns, rows, column, row, index;
    } cases[] = {
        {4, 3, 0, 0, 0},   {4, 3, 3, 2, 11}, {4, 3, 4, 0, -1}, {4, 3, 0, 3, -1},
        {4, 3, -1, 1, -1}, {4, 3, 1, -1, -1}, {0, 3, 0, 0, -1}, {4294967295, 2, 4294967294, 1, 8589934589},
    };
    // The last case, 1 * 4294967295 + 4294967294 = 8589934589, needs 64-bit arithmetic to come out
    // right.
    for (const auto& c : cases)
        EXPECT_EQ(CellIndex(c.columns, c.rows, c.column, c.row), c.index)
            << c.columns << "x" << c.rows << " (" << c.column << ", " << c.row << ")";
}

TEST(PuzzleCells, ThePointFindsTheFirstRectangleWithSizeThatHoldsIt)
{
    // Set takes left, top, right, bottom, and the cases show every edge is included.
    CGRect rects[3];
    rects[0].Set(0, 0, 10, 10, 0);
    rects[1].Set(20, 0, 20, 10, 0);  // no width: never hit
    rects[2].Set(5, 0, 30, 10, 0);   // overlaps the first
    auto rectOf = [&](int32_t i) { return rects[i]; };
    const struct {
        float x, y;
        int32_t cell;
    } cases[] = {{0, 0, 0}, {10, 10, 0}, {7, 5, 0}, {20, 5, 2}, {30, 10, 2}, {31, 5, -1}, {5, 11, -1}, {-1, 5, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CellUnder(3, c.x, c.y, rectOf), c.cell) << c.x << ", " << c.y;
    // A count of 0 finds no cell.
    EXPECT_EQ(CellUnder(0, 5, 5, rectOf), -1);
}

} // namespace
