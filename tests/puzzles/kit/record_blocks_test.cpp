// The effects block of the boards a marker moves on: both systems behind
// their presence words, then both sound names, each read back into its own
// slot.

#include <gtest/gtest.h>

#include <string>

#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/event_bytes.h"
#include "puzzles/kit/record_blocks.h"
#include "support/whole_records.h"

using namespace QX20;

namespace {

struct BoardEffects {
    CParticleSystem* effect = nullptr;
    CParticleSystem* select = nullptr;
    CGString sound;
    CGString reset;

    ~BoardEffects()
    {
        AssignRef<CParticleSystem>(effect, nullptr);
        AssignRef<CParticleSystem>(select, nullptr);
    }
    bool Serialize(CGRecord& r) { return SerializeBoardEffects(r, effect, select, sound, reset); }
};

TEST(RecordBlocks, BoardEffectsKeepTheirOrderAndEachSystemItsSlot)
{
    using leveltest::I32;
    using leveltest::Str;
    BoardEffects source;
    source.sound.Assign(u"step");
    source.reset.Assign(u"again");
    EXPECT_EQ(qxtest::WrittenBy([&](CGRecord& r) { return source.Serialize(r); }), I32(0) + I32(0) + Str(u"step") + Str(u"again"));

    // Only the select effect held: its presence word is the second.
    source.select = CreateParticleSystem(nEPSK_General, nullptr);
    ASSERT_NE(source.select, nullptr);
    const std::string bytes = qxtest::WrittenBy([&](CGRecord& r) { return source.Serialize(r); });
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), I32(0) + I32(1));
    EXPECT_EQ(bytes.substr(bytes.size() - 26), Str(u"step") + Str(u"again"));

    BoardEffects read;
    int64_t left = -1;
    ASSERT_TRUE(qxtest::ReadBy(bytes, [&](CGRecord& r) { return read.Serialize(r); }, &left));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(read.effect, nullptr);
    EXPECT_NE(read.select, nullptr);
    EXPECT_EQ(std::u16string(read.sound.c_str()), u"step");
    EXPECT_EQ(std::u16string(read.reset.c_str()), u"again");

    BoardEffects cut;
    EXPECT_FALSE(qxtest::ReadBy(bytes.substr(0, bytes.size() - 2), [&](CGRecord& r) { return cut.Serialize(r); }));
}

} // namespace
