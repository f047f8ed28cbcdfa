#pragma once
// What the memory puzzles' tests share: whole objects through the factory's
// writer and reader, the base part by the base writer, tiles as quads in a
// row, and the level clock in fixed steps.

#include <cstdint>
#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/event_kinds.h"
#include "objects/container_support.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "support/whole_records.h"

namespace memtest {

using qxtest::BasePart;
using qxtest::ReadWhole;
using qxtest::WriteWhole;
inline constexpr auto& Bytes = qxtest::BufferBytes;

// Tile i of a row: an 80 x 80 quad at x = 100 i, named, drawable on the renderer.
inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> RowQuad(QX20::CQXRenderer* renderer, int i, const char16_t* name)
{
    const float x = 100.0f * static_cast<float>(i);
    return objtest::Quad(renderer, x, 0.0f, x + 80.0f, 80.0f, name);
}

// A renderer without a device: enough to make pictures drawable.
class PuzzleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QX20::RegisterEventKinds();
        QX20::RegisterMemoryPuzzles();
        QX20::RegisterLogicPuzzles();
    }
    QX20::CRefPtr<QX20::CQXRenderer> m_renderer = QX20::CRefPtr<QX20::CQXRenderer>::Adopt(new QX20::CQXRenderer());
};
inline float RowX(int i) { return 100.0f * static_cast<float>(i) + 40.0f; }
inline constexpr float kRowY = 40.0f;

// Steps of the level clock: a fresh stamp each, 1/60 s.
struct Clock {
    int32_t stamp = 0;
    template <class T>
    void Run(T& object, int steps)
    {
        for (int i = 0; i < steps; ++i)
            object.Update(++stamp, 1.0f / 60.0f);
    }
};

} // namespace memtest
