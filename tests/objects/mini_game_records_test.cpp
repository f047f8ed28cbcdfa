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
#include "render/geometry_button.h"
#include "support/whole_records.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;

namespace {

TEST(MiniGameRecords, CountsPastTheBytesLeftAndBoardsTooLargeAreRefused)
{
    std::vector<int32_t> cells;
    int64_t left = -1;
    EXPECT_TRUE(qxtest::ReadBy(I32(2) + I32(7) + I32(8), [&](CGRecord& r) { return CountedInt32Block(r, cells); }, &left));
    EXPECT_EQ(cells, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(qxtest::ReadBy(I32(3) + I32(7) + I32(8), [&](CGRecord& r) { return CountedInt32Block(r, cells); }));
    EXPECT_FALSE(qxtest::ReadBy(I32(0x40000000), [&](CGRecord& r) { return CountedInt32Block(r, cells); }));

    CGRefList<CGEnvGeometry> env;
    EXPECT_FALSE(qxtest::ReadBy(I32(5) + I32(0), [&](CGRecord& r) { return SerializeEnvGeometryList(r, env); }));
    // Lone zeros are entries without a picture, dropped.
    EXPECT_TRUE(qxtest::ReadBy(I32(2) + I32(0) + I32(0), [&](CGRecord& r) { return SerializeEnvGeometryList(r, env); }));
    EXPECT_EQ(env.GetCount(), 0);
    // A geometry of a kind that cannot be drawn fails the list: nothing after it could be found.
    EXPECT_FALSE(qxtest::ReadBy(I32(1) + I32(1) + I32(7) + I32(0),
                           [&](CGRecord& r) { return SerializeEnvGeometryList(r, env); }));

    const struct {
        int32_t cols, rows;
        bool ok;
    } sizes[] = {{0, 0, true}, {1024, 64, true}, {256, 256, true}, {1025, 1, false}, {257, 256, false}, {-1, 4, false}};
    for (const auto& s : sizes)
        EXPECT_EQ(IsGridSizeAllowed(s.cols, s.rows), s.ok) << s.cols << " x " << s.rows;
}

// The two presence-word lists differ only in what each entry is: a button list
// holds button records, a particle list a system's kind and record, so the
// same bytes are one list's entry and the other's failure.
TEST(MiniGameRecords, ButtonAndParticleListsEachReadTheirOwnEntries)
{
    const std::string fields = F32(3) + F32(4) + F32(5) + I32(4) + I32(0) + I32(0) + I32(0) + I32(0);
    const std::string button = I32(1) + fields;
    // The version word is not checked; 7 is no particle system's kind.
    const std::string list = I32(2) + I32(1) + I32(7) + fields + I32(0);

    CGRefList<CGButton> buttons;
    auto b = CRefPtr<CGButton>::Adopt(new CGButton());
    b->SetPos(CGVector3{3, 4, 5});
    buttons.Add(b.Get());
    EXPECT_EQ(qxtest::WrittenBy([&](CGRecord& r) { return SerializeButtonList(r, buttons); }), I32(1) + I32(1) + button);

    int64_t left = -1;
    ASSERT_TRUE(qxtest::ReadBy(list, [&](CGRecord& r) { return SerializeButtonList(r, buttons); }, &left));
    EXPECT_EQ(left, 0);
    ASSERT_EQ(buttons.GetCount(), 1);  // the absent entry is dropped
    EXPECT_FLOAT_EQ(buttons.GetAt(0)->GetPos().y, 4.0f);
    EXPECT_FALSE(qxtest::ReadBy(I32(2) + I32(1) + button, [&](CGRecord& r) { return SerializeButtonList(r, buttons); }));

    CGRefList<CParticleSystem> systems;
    EXPECT_EQ(qxtest::WrittenBy([&](CGRecord& r) { return SerializeParticleSystemList(r, systems); }), I32(0));
    EXPECT_TRUE(qxtest::ReadBy(I32(2) + I32(0) + I32(0),
                          [&](CGRecord& r) { return SerializeParticleSystemList(r, systems); }, &left));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(systems.GetCount(), 0);
    EXPECT_FALSE(qxtest::ReadBy(list, [&](CGRecord& r) { return SerializeParticleSystemList(r, systems); }));
}

} // namespace
