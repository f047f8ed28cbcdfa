// The effects block of the boards a marker moves on: both systems behind
// their presence words, then both sound names, each read back into its own
// slot.

#include <gtest/gtest.h>

#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/event_bytes.h"
#include "puzzles/kit/record_blocks.h"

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

std::string WrittenBoardEffects(BoardEffects& e)
{
    CGMemBuffer b;
    b.Reserve(256);
    b.SetSize(0);
    CGRecord r(b, CGRecord::Mode::Write);
    EXPECT_TRUE(e.Serialize(r));
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}

bool ReadBoardEffects(const std::string& bytes, BoardEffects& e, int64_t& left)
{
    CGMemBuffer b;
    b.SetSize(static_cast<uint32_t>(bytes.size()));
    b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    CGRecord r(b, CGRecord::Mode::Read);
    const bool ok = e.Serialize(r) && r.Ok();
    left = r.BytesLeft();
    return ok;
}

TEST(RecordBlocks, BoardEffectsKeepTheirOrderAndEachSystemItsSlot)
{
    using leveltest::I32;
    using leveltest::Str;
    BoardEffects source;
    source.sound.Assign(u"step");
    source.reset.Assign(u"again");
    EXPECT_EQ(WrittenBoardEffects(source), I32(0) + I32(0) + Str(u"step") + Str(u"again"));

    // Only the select effect held: its presence word is the second.
    source.select = CreateParticleSystem(nEPSK_General, nullptr);
    ASSERT_NE(source.select, nullptr);
    const std::string bytes = WrittenBoardEffects(source);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), I32(0) + I32(1));
    EXPECT_EQ(bytes.substr(bytes.size() - 26), Str(u"step") + Str(u"again"));

    BoardEffects read;
    int64_t left = -1;
    ASSERT_TRUE(ReadBoardEffects(bytes, read, left));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(read.effect, nullptr);
    EXPECT_NE(read.select, nullptr);
    EXPECT_EQ(std::u16string(read.sound.c_str()), u"step");
    EXPECT_EQ(std::u16string(read.reset.c_str()), u"again");

    BoardEffects cut;
    EXPECT_FALSE(ReadBoardEffects(bytes.substr(0, bytes.size() - 2), cut, left));
}

} // namespace
