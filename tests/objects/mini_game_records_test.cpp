// The record shapes the puzzles and the scene objects share, refusing what
// does not fit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "level/event_bytes.h"
#include "objects/env_geometry.h"
#include "objects/mini_game_records.h"

using namespace QX20;
using leveltest::I32;

namespace {

template <class Routine>
bool ReadBytes(const std::string& bytes, Routine routine, int64_t* left = nullptr)
{
    CGMemBuffer b;
    b.SetSize(static_cast<uint32_t>(bytes.size()));
    b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    CGRecord r(b, CGRecord::Mode::Read);
    const bool ok = routine(r) && r.Ok();
    if (left)
        *left = r.BytesLeft();
    return ok;
}

TEST(MiniGameRecords, CountsPastTheBytesLeftAndBoardsTooLargeAreRefused)
{
    std::vector<int32_t> cells;
    int64_t left = -1;
    EXPECT_TRUE(ReadBytes(I32(2) + I32(7) + I32(8), [&](CGRecord& r) { return CountedInt32Block(r, cells); }, &left));
    EXPECT_EQ(cells, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(ReadBytes(I32(3) + I32(7) + I32(8), [&](CGRecord& r) { return CountedInt32Block(r, cells); }));
    EXPECT_FALSE(ReadBytes(I32(0x40000000), [&](CGRecord& r) { return CountedInt32Block(r, cells); }));

    CGRefList<CGEnvGeometry> env;
    EXPECT_FALSE(ReadBytes(I32(5) + I32(0), [&](CGRecord& r) { return SerializeEnvGeometryList(r, env); }));
    // Lone zeros are entries without a picture, dropped.
    EXPECT_TRUE(ReadBytes(I32(2) + I32(0) + I32(0), [&](CGRecord& r) { return SerializeEnvGeometryList(r, env); }));
    EXPECT_EQ(env.GetCount(), 0);
    // A geometry of a kind that cannot be drawn fails the list: nothing after it could be found.
    EXPECT_FALSE(ReadBytes(I32(1) + I32(1) + I32(7) + I32(0),
                           [&](CGRecord& r) { return SerializeEnvGeometryList(r, env); }));

    const struct {
        int32_t cols, rows;
        bool ok;
    } sizes[] = {{0, 0, true}, {1024, 64, true}, {256, 256, true}, {1025, 1, false}, {257, 256, false}, {-1, 4, false}};
    for (const auto& s : sizes)
        EXPECT_EQ(IsGridSizeAllowed(s.cols, s.rows), s.ok) << s.cols << " x " << s.rows;
}

} // namespace
