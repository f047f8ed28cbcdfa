// The device's counted slots: replacing what a slot holds keeps the counts exact.

#include <gtest/gtest.h>

#include "platform/gfx/gfx_resources.h"

using namespace qxplat;

namespace {

struct Counted : GfxObject {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

} // namespace

TEST(GfxAssignRef, SlotHoldsOneReferenceAndSurvivesSelfAssignment) {
    int deaths = 0;
    auto* a = new Counted(&deaths);
    auto* b = new Counted(&deaths);
    Counted* slot = nullptr;
    GfxAssignRef(slot, a);
    EXPECT_EQ(a->RefCount(), 2u);
    a->Release();  // the slot holds the last reference now
    GfxAssignRef(slot, a);
    EXPECT_EQ(deaths, 0) << "assigning the held object must not free it in between";
    EXPECT_EQ(a->RefCount(), 1u);
    GfxAssignRef(slot, b);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(b->RefCount(), 2u);
    GfxAssignRef(slot, nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(b->RefCount(), 1u);
    b->Release();
    EXPECT_EQ(deaths, 2);
}
