#pragma once
// Bytes of the text objects' records written by hand: the base part every
// record starts with, and a reader of one whole object from bytes.

#include <cstdint>
#include <string>

#include "core/ref_counter.h"
#include "level/event_bytes.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "support/core_records.h"

namespace texttest {

// The type id and the base record (version 33) of an object with default
// state apart from its two flag words.
inline std::string BaseRecord(int typeId, uint32_t flags, uint32_t available)
{
    using namespace leveltest;
    std::string s = I32(typeId) + I32(33) + I32(flags) + I32(available) + Str(u"") + F32(1.7f) + F32(1.025f) +
                    I32(0) + F32(0.0f) + F32(0.0f) + F32(1.0f) + I32(0) + Vec3(0.0f, 0.0f, 0.0f) + I32(0) +
                    F32(1.7f) + F32(1.025f);
    for (int i = 0; i < 7; ++i)
        s += Str(u"");  // dialogs, disabled cursor, on-close names, sounds
    return s + I32(0) + Vec3(-10000.0f, -10000.0f, 0.0f) + Str(u"") + I32(0) + I32(0) + Vec3(0.0f, 0.0f, 0.0f) +
           I32(0);
}

// One whole object (type id first) through the factory.
inline QX20::CRefPtr<QX20::CGLevelObject> ReadObjectBytes(const qxtest::TempDir& dir, const std::string& bytes,
                                                         int64_t* left = nullptr)
{
    qxtest::FileWith in(dir, bytes);
    auto o = leveltest::ReadObject(in.f);
    if (left)
        *left = in.f.GetBytesLeft();
    return o;
}

} // namespace texttest
