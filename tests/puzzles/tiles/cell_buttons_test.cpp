// The fixed set of buttons a tile puzzle holds: stored one after another
// behind presence words, and read into cleared buttons so that a slot stored
// absent keeps an empty one.

#include <gtest/gtest.h>

#include <string>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/event_bytes.h"
#include "puzzles/tiles/cell_buttons.h"
#include "render/geometry_button.h"
#include "support/whole_records.h"

using namespace QX20;

namespace {

struct CellButtonsPair {
    CGButton* first = nullptr;
    CGButton* second = nullptr;
    CGButton** const slots[2] = {&first, &second};

    ~CellButtonsPair() { ReleaseButtonSlots(slots); }
};

std::string CellButtonsBytes(float x, float y, float z)
{
    using leveltest::F32;
    using leveltest::I32;
    return I32(1) + F32(x) + F32(y) + F32(z) + I32(4) + I32(0) + I32(0) + I32(0) + I32(0);
}

TEST(CellButtons, SlotsAreStoredInOrderAndReadIntoClearedButtons)
{
    using leveltest::I32;
    CellButtonsPair source;
    MakeInto(source.first);
    source.first->SetPos({1, 2, 3});
    EXPECT_EQ(qxtest::WrittenBy([&](CGRecord& r) { return SerializeButtonSlots(r, source.slots); }),
              I32(1) + CellButtonsBytes(1, 2, 3) + I32(0));

    // The first held and moved, the second missing: the first is stored
    // absent and the second present.
    CellButtonsPair read;
    MakeInto(read.first);
    read.first->SetPos({9, 9, 9});
    const std::string bytes = I32(0) + I32(1) + CellButtonsBytes(4, 5, 6);
    int64_t left = -1;
    ASSERT_TRUE(qxtest::ReadBy(bytes, [&](CGRecord& r) { return SerializeButtonSlots(r, read.slots); }, &left));
    EXPECT_EQ(left, 0);
    ASSERT_NE(read.first, nullptr);
    EXPECT_FLOAT_EQ(read.first->GetPos().x, 0.0f);
    ASSERT_NE(read.second, nullptr);
    EXPECT_FLOAT_EQ(read.second->GetPos().y, 5.0f);

    ClearButtonSlots(read.slots);
    ASSERT_NE(read.second, nullptr);
    EXPECT_FLOAT_EQ(read.second->GetPos().y, 0.0f);
}

} // namespace
