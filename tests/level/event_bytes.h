#pragma once
// Bytes of event records written by hand, and the events' files in a
// temporary folder.

#include <cstdint>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "support/core_records.h"
#include "support/le_bytes.h"
#include "support/temp_dir.h"

namespace leveltest {

inline std::string I32(int64_t v)
{
    std::string s;
    qxtest::PutLe32(s, static_cast<uint32_t>(v));
    return s;
}

inline std::string F32(float f)
{
    std::string s;
    qxtest::PutLeFloat(s, f);
    return s;
}

inline std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// A string record: count, then the UTF-16 units.
inline std::string Str(const std::u16string& s)
{
    return I32(static_cast<int64_t>(s.size())) + qxtest::Utf16Bytes(s);
}

inline std::string Vec3(float x, float y, float z) { return F32(x) + F32(y) + F32(z); }

// The common part at version 3 with a kind's default address and name, no
// object ids: kind, version, LOID variable, address, frame path, object id,
// name, disabled switch, empty list.
inline std::string Common(int kind, int frameAddr, int handler, const std::u16string& name)
{
    return I32(kind) + I32(3) + I32(0) + I32(frameAddr) + I32(handler) + Str(u"") + Str(u"") + Str(name) + I32(0) +
           I32(0);
}

// The bytes an event (or any writer) leaves in a file.
template <class Write>
std::string Written(const qxtest::TempDir& dir, Write&& write)
{
    return qxtest::Written(dir, std::forward<Write>(write));
}

inline std::string EventBytes(const qxtest::TempDir& dir, const QX20::CGEvent& e)
{
    return qxtest::Written(dir, [&](QX20::CGFile* f) {
        return QX20::RunRecord(*f, QX20::CGRecord::Mode::Write,
                               [&](QX20::CGRecord& r) { return QX20::WriteEvent(r, &e); });
    });
}

// Reads one event from the bytes; also answers whether the whole file was used.
inline QX20::CRefPtr<QX20::CGLevelEvent> ReadEventBytes(const qxtest::TempDir& dir, const std::string& bytes,
                                                          bool* usedAll = nullptr)
{
    qxtest::FileWith in(dir, bytes);
    auto e = QX20::CRefPtr<QX20::CGLevelEvent>::Adopt(QX20::AsLevelEvent(qxtest::ReadOn(in.f, &QX20::ReadEvent)));
    if (usedAll)
        *usedAll = in.f.GetBytesLeft() == 0;
    return e;
}

template <class T>
QX20::CRefPtr<T> New(int kind)
{
    return QX20::CRefPtr<T>::Adopt(static_cast<T*>(QX20::NewLevelEvent(kind)));
}

} // namespace leveltest
