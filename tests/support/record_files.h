#pragma once
// Records on files, as the program's entry points make them: one record over
// an open file, carrying the context the test gives, run through a reader or
// writer that takes the CGRecord&. Only tests that link core include it.

#include <utility>

#include "core/file.h"
#include "core/record.h"

namespace qxtest {

// What read (any callable taking the CGRecord&) answers over one record
// reading the file.
template <class Read>
auto ReadOn(QX20::CGFile& file, Read&& read, const QX20::CGRecordContext& context = {})
{
    QX20::CGRecord r(file, QX20::CGRecord::Mode::Read, context);
    return std::forward<Read>(read)(r);
}

// True when write (any callable taking the CGRecord&) answered true over one
// record writing the file and every field moved.
template <class Write>
bool WriteOn(QX20::CGFile& file, Write&& write, const QX20::CGRecordContext& context = {})
{
    QX20::CGRecord r(file, QX20::CGRecord::Mode::Write, context);
    return std::forward<Write>(write)(r) && r.Ok();
}

} // namespace qxtest
