#pragma once
// Whole level objects written and read through the factory, as the puzzle
// tests check them: one copy that the folders' support headers share, so a
// batched build that sees two of them finds one function, not two alike.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_bytes.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace qxtest {

// A rectangle's bytes: left, top, right, bottom and depth.
inline std::string Rect(float l, float t, float r, float b, float z)
{
    using leveltest::F32;
    return F32(l) + F32(t) + F32(r) + F32(b) + F32(z);
}

inline std::string BufferBytes(const QX20::CGMemBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}

// The bytes write (any callable taking the CGRecord&) puts on a memory
// record; it is expected to answer true.
template <class Write>
std::string WrittenBy(Write&& write)
{
    QX20::CGMemBuffer b;
    b.Reserve(256);
    b.SetSize(0);
    QX20::CGRecord r(b, QX20::CGRecord::Mode::Write);
    EXPECT_TRUE(write(r));
    return BufferBytes(b);
}

// True when read (any callable taking the CGRecord&) answers true over a
// memory record of the bytes and every field moved; *left gets the bytes not
// read.
template <class Read>
bool ReadBy(const std::string& bytes, Read&& read, int64_t* left = nullptr)
{
    QX20::CGMemBuffer b;
    b.SetSize(static_cast<uint32_t>(bytes.size()));
    b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    QX20::CGRecord r(b, QX20::CGRecord::Mode::Read);
    const bool ok = read(r) && r.Ok();
    if (left)
        *left = r.BytesLeft();
    return ok;
}

inline std::string WriteWhole(const QX20::CGLevelObject& o)
{
    return WrittenBy([&o](QX20::CGRecord& r) { return QX20::WriteLevelObject(r, o); });
}

// The whole object through the factory; *left gets the bytes not read.
// Geometries are made drawable on the holder, when one is given.
inline QX20::CRefPtr<QX20::CGLevelObject> ReadWhole(const std::string& bytes, int64_t* left = nullptr,
                                                   QX20::CQXRenderer* holder = nullptr)
{
    QX20::CGMemBuffer b;
    b.SetSize(static_cast<uint32_t>(bytes.size()));
    b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    QX20::CGRecord r(b, QX20::CGRecord::Mode::Read, {.pRenderer = holder});
    auto o = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(QX20::ReadLevelObject(r));
    if (left)
        *left = r.BytesLeft();
    return o;
}

// The base part of a fresh object of the type with these flags, by the base writer.
inline std::string BasePart(int32_t typeId, uint32_t flags, uint32_t available)
{
    auto base = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(new QX20::CGLevelObject());
    base->m_nCLSID = typeId;
    base->m_nFlags = flags;
    base->m_nAvailableFlags = available;
    return WriteWhole(*base);
}

// The geometry record (kind first) of a drawable, by the geometry writer: the
// puzzles nest it whole, and its own tests hold its bytes.
inline std::string GeometryBytes(const QX20::CGExpSimpleGeometryR& g)
{
    return WrittenBy([&g](QX20::CGRecord& r) { return g.SerializeAsGeometry(r); });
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

} // namespace qxtest
