#pragma once
// Records of scene objects as the object tests check them, one copy for all
// their support headers: the base record every object starts with, written by
// hand and by the base writer, an object's whole bytes, and one whole object
// read back through the factory.

#include <cstdint>
#include <string>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_bytes.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace objtest {

using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

// The current base record (after the type id) of an object whose fields hold
// the constructor's values except the flags and the category.
inline std::string BaseRecord(uint32_t flags, uint32_t available, int32_t category = 0)
{
    return I32(33) + I32(flags) + I32(available) + Str(u"") +  // version, flags, cursor
           F32(1.7f) + F32(1.025f) + I32(0) + F32(0.0f) +       // fade-in speeds, view mode, vibration
           F32(0.0f) + F32(1.0f) + I32(category) +               // alpha range, category
           Vec3(0.0f, 0.0f, 0.0f) + I32(0) +                     // hint position
           F32(1.7f) + F32(1.025f) +                             // fade-out speeds
           Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"") +
           I32(0) + Vec3(-10000.0f, -10000.0f, 0.0f) + Str(u"") +  // user flags, initial place
           I32(0) + I32(0) + Vec3(0.0f, 0.0f, 0.0f) + I32(0);    // no event lists, drag delta
}

// The bytes an object's writer leaves, type id first.
inline std::string ObjectBytes(const qxtest::TempDir& dir, const QX20::CGLevelObject& o)
{
    return qxtest::Written(dir, [&](QX20::CGFile* f) { return leveltest::WriteObject(f, o); });
}

// The base part that a fresh object of the type with these flags writes, by
// the base writer, so a golden record states only a class's own part by hand.
inline std::string WrittenBase(const qxtest::TempDir& dir, int32_t typeId, uint32_t flags, uint32_t available)
{
    auto base = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(new QX20::CGLevelObject());
    base->m_nCLSID = typeId;
    base->m_nFlags = flags;
    base->m_nAvailableFlags = available;
    return ObjectBytes(dir, *base);
}

// The base part of an object of o's type id and flags: what precedes its own part.
inline std::string WrittenBase(const qxtest::TempDir& dir, const QX20::CGLevelObject& o)
{
    return WrittenBase(dir, o.m_nCLSID, o.m_nFlags, o.m_nAvailableFlags);
}

// One whole object (type id first) through the factory in the context given;
// *left receives the bytes not used.
inline QX20::CRefPtr<QX20::CGLevelObject> ReadObjectWith(const qxtest::TempDir& dir, const std::string& bytes,
                                                        const QX20::CGRecordContext& context = {},
                                                        int64_t* left = nullptr)
{
    qxtest::FileWith in(dir, bytes);
    auto o = leveltest::ReadObject(in.f, context);
    if (left)
        *left = in.f.GetBytesLeft();
    return o;
}

} // namespace objtest
