#pragma once
// Whole level-object records on files, as a frame reads and writes them: one
// record over the file, the type id first, read with the context a test gives
// (the devices and whether resources are made now).

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"

namespace leveltest {

// The type id, then the object's record.
inline bool WriteObject(QX20::CGFile* f, const QX20::CGLevelObject& o)
{
    if (!f)
        return false;
    QX20::CGRecord r(*f, QX20::CGRecord::Mode::Write);
    return QX20::WriteLevelObject(r, o);
}

// A whole object (type id first) from the file; null when the factory refuses it.
inline QX20::CRefPtr<QX20::CGLevelObject> ReadObject(QX20::CGFile& f, const QX20::CGRecordContext& context = {})
{
    QX20::CGRecord r(f, QX20::CGRecord::Mode::Read, context);
    return QX20::CRefPtr<QX20::CGLevelObject>::Adopt(QX20::ReadLevelObject(r));
}

// The record after the type id into an object already made.
inline bool ReadInto(QX20::CGLevelObject& o, QX20::CGFile& f, const QX20::CGRecordContext& context = {})
{
    QX20::CGRecord r(f, QX20::CGRecord::Mode::Read, context);
    return o.Serialize(r) && r.Ok();
}

} // namespace leveltest
