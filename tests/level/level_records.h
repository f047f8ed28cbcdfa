#pragma once
// Whole levels on files, as the program opens and saves them: one record over
// the file with the context a test gives.

#include <string>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level.h"
#include "support/core_records.h"
#include "support/record_files.h"

namespace leveltest {

// The level read from an open file; null when it does not load.
inline QX20::CRefPtr<QX20::CGLevel> ReadLevel(QX20::CGFile& f, const QX20::CGRecordContext& context = {})
{
    return QX20::CRefPtr<QX20::CGLevel>::Adopt(qxtest::ReadOn(
        f, [](QX20::CGRecord& r) { return QX20::CGLevel::CreateFromRecord(r, nullptr); }, context));
}

// The bytes the level saves; empty when the save fails.
inline std::string SavedLevel(const qxtest::TempDir& dir, QX20::CGLevel& level)
{
    return qxtest::Written(dir, [&](QX20::CGFile* f) {
        return qxtest::WriteOn(*f, [&](QX20::CGRecord& r) { return level.WriteLevelDataToFile(r); });
    });
}

} // namespace leveltest
