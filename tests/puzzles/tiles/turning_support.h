#pragma once
// What the turning puzzles' tests share: a whole object written and read
// through the factory, the base part of a fresh object by the base writer,
// command events as a level sends them, and a subclass that counts solved
// signals.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "puzzles/tiles/tile_puzzles.h"

namespace turningtest {

using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

inline std::string Rect(float l, float t, float r, float b, float z)
{
    return F32(l) + F32(t) + F32(r) + F32(b) + F32(z);
}

inline std::string WriteWhole(const QX20::CGLevelObject& o)
{
    QX20::CGMemBuffer b;
    b.Reserve(64);
    b.SetSize(0);
    QX20::CGRecord r(b, QX20::CGRecord::Mode::Write);
    EXPECT_TRUE(QX20::WriteLevelObject(r, o));
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}

// The whole object through the factory; *left gets the bytes not read.
inline QX20::CRefPtr<QX20::CGLevelObject> ReadWhole(const std::string& bytes, int64_t* left = nullptr)
{
    QX20::CGMemBuffer b;
    b.SetSize(static_cast<uint32_t>(bytes.size()));
    b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    QX20::CGRecord r(b, QX20::CGRecord::Mode::Read);
    auto o = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(QX20::ReadLevelObject(r));
    if (left)
        *left = r.BytesLeft();
    return o;
}

// The base part of a fresh object of the type with these flags, by the base writer.
inline std::string BasePart(int32_t typeID, uint32_t flags, uint32_t available)
{
    auto base = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(new QX20::CGLevelObject());
    base->m_nCLSID = typeID;
    base->m_nFlags = flags;
    base->m_nAvailableFlags = available;
    return WriteWhole(*base);
}

// Sends a command string to the object as a level does; answers whether it
// was marked processed.
inline bool SendWord(QX20::CGLevelObject& o, const char16_t* text)
{
    auto* s = static_cast<QX20::CGCmdStringEvent*>(QX20::CreateLevelEvent(QX20::EGLEID_CmdStringEvent));
    s->m_strCmdID.Assign(text);
    auto e = QX20::CRefPtr<QX20::CGLevelEvent>::Adopt(s);
    o.OnEvent(e.Get());
    return e->IsProcessed();
}

inline bool SendCommand(QX20::CGLevelObject& o, int32_t command)
{
    auto* c = static_cast<QX20::CGCmdEvent*>(QX20::CreateLevelEvent(QX20::EGLEID_CmdEvent));
    c->m_nCmdID = command;
    auto e = QX20::CRefPtr<QX20::CGLevelEvent>::Adopt(c);
    o.OnEvent(e.Get());
    return e->IsProcessed();
}

// The puzzle with its solved signals counted.
template <class T>
class Counting : public T {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if (set & QX20::kSolvedStateBits)
            ++m_nSolvedSignals;
        T::OnFlagsChanged(set, cleared);
    }
    int m_nSolvedSignals = 0;
};

template <class T>
QX20::CRefPtr<Counting<T>> MakeCounting()
{
    auto g = QX20::CRefPtr<Counting<T>>::Adopt(new Counting<T>());
    g->m_nAvailableFlags |= QX20::kSolvedStateBits;
    return g;
}

class TurningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QX20::RegisterEventKinds();
        QX20::RegisterTilePuzzles();
    }
    void TearDown() override { QX20::SeedRandom(1); }
};

} // namespace turningtest
