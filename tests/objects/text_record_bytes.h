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
#include "objects/object_bytes.h"
#include "support/core_records.h"

namespace texttest {

// The type id and the base record (version 33) of an object with default
// state apart from its two flag words.
inline std::string TypedBaseRecord(int typeId, uint32_t flags, uint32_t available)
{
    return leveltest::I32(typeId) + objtest::BaseRecord(flags, available);
}

// One whole object (type id first) through the factory.
inline QX20::CRefPtr<QX20::CGLevelObject> ReadObjectBytes(const qxtest::TempDir& dir, const std::string& bytes,
                                                         int64_t* left = nullptr)
{
    return objtest::ReadObjectWith(dir, bytes, {}, left);
}

} // namespace texttest
