#pragma once
// What the level-object clone tables share: a case (a type and the fields its
// clone leaves out on purpose), the check that the clone of a stirred object
// writes the source's bytes, and the types the factory can clone that a table
// lacks.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "render/renderer.h"
#include "support/clone_records.h"
#include "support/whole_records.h"

namespace qxtest {

struct LevelObjectCloneCase {
    int32_t typeId;
    // Properties the class's clone leaves at the new object's values on
    // purpose; they keep their defaults in the source.
    std::vector<std::u16string> notCopied;
    // Held objects that are made but not stirred: their own copies leave
    // parts behind by their own rules.
    std::vector<std::u16string> madeOnly = {};
};

inline void PrintTo(const LevelObjectCloneCase& c, std::ostream* os) { *os << "type " << c.typeId; }

inline bool ListedPath(const std::vector<std::u16string>& list, const std::u16string& path)
{
    for (const auto& entry : list)
        if (entry == path)
            return true;
    return false;
}

// A new object of the case's type, every property moved off its default (the
// game's free bits apart: no clone takes them), cloned: the clone writes the
// source's bytes but for the "_clone" endings of names.
inline void ExpectCloneWritesTheSourcesBytes(const LevelObjectCloneCase& c)
{
    using namespace QX20;
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto source = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(c.typeId));
    ASSERT_TRUE(source);
    Stirrer stirrer(
        renderer.Get(),
        [&c](int depth, int, const std::u16string& path) {
            return depth == 0 && (path == u"m_nUserExecFlags" || ListedPath(c.notCopied, path));
        },
        [&c](int, int, const std::u16string& path) { return ListedPath(c.madeOnly, path); });
    stirrer.Stir(*source);
    const std::string before = WriteWhole(*source);
    {
        auto fresh = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(c.typeId));
        EXPECT_NE(before, WriteWhole(*fresh)) << "the stirring changed nothing that is written";
        fresh->Clear();
    }
    auto clone = CRefPtr<CGLevelObject>::Adopt(source->Clone());
    ASSERT_TRUE(clone);
    const std::string copied = WithoutCloneEndings(WriteWhole(*clone));
    EXPECT_TRUE(copied == before) << FirstDifference(before, copied);
    clone->Clear();
    source->Clear();
}

// Takes the types 1..lastId out of the type table, so that a table's own
// registration alone fills it, whatever an earlier test in the process
// registered.
inline void ClearLevelObjectTypes(int32_t lastId)
{
    for (int32_t id = 1; id <= lastId; ++id)
        QX20::RegisterLevelObjectType(id, nullptr);
}

// The types 1..lastId the factory makes and can clone that no case names.
template <size_t N>
std::vector<int32_t> UnlistedClonableTypes(int32_t lastId, const LevelObjectCloneCase (&cases)[N])
{
    using namespace QX20;
    std::vector<int32_t> unlisted;
    for (int32_t id = 1; id <= lastId; ++id) {
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(id));
        if (!object)
            continue;
        auto clone = CRefPtr<CGLevelObject>::Adopt(object->Clone());
        if (clone) {
            bool listed = false;
            for (const auto& c : cases)
                listed = listed || c.typeId == id;
            if (!listed)
                unlisted.push_back(id);
            clone->Clear();
        }
        object->Clear();
    }
    return unlisted;
}

} // namespace qxtest
