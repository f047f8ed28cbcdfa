#pragma once
// Geometry and material records written by hand, field by field, as their
// record tables show them, and the fixture the geometry and material tests
// share: a temporary folder, the bytes a writer leaves there, and a file open
// on given bytes.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "platform/file_api.h"
#include "support/core_records.h"
#include "support/record_files.h"

namespace qxtest {

struct LeRecord {
    std::string bytes;

    LeRecord& U32(uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<char>(v >> (8 * k)));
        return *this;
    }
    LeRecord& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    LeRecord& F32(float f) { return U32(std::bit_cast<uint32_t>(f)); }
    LeRecord& U8(int b)
    {
        bytes.push_back(static_cast<char>(b));
        return *this;
    }
    // The string record: int32 count of UTF-16 units, then the units.
    LeRecord& Str(const std::u16string& s)
    {
        I32(static_cast<int32_t>(s.size()));
        bytes += Utf16Bytes(s);
        return *this;
    }
    LeRecord& Color(float r, float g, float b, float a) { return F32(r).F32(g).F32(b).F32(a); }
    // A vertex: x, y, z, ARGB, u, v.
    LeRecord& Vertex(float x, float y, float z, uint32_t argb, float u, float v)
    {
        return F32(x).F32(y).F32(z).U32(argb).F32(u).F32(v);
    }
    // A matrix row by row.
    LeRecord& Matrix(const float (&m)[16])
    {
        for (float f : m)
            F32(f);
        return *this;
    }
    LeRecord& Raw(const std::string& more)
    {
        bytes += more;
        return *this;
    }
};

class ExpRecordTest : public ::testing::Test {
protected:
    // The bytes that write leaves in a fresh file.
    std::string WrittenBy(const std::function<bool(QX20::CGFile*)>& write) { return Written(m_dir, write); }
    // A writer given room for fewer than its size bytes must answer false.
    void ExpectShortWritesFail(const std::function<bool(QX20::CGFile*)>& write, size_t size, const char* what)
    {
        for (size_t budget = 0; budget < size; ++budget) {
            qxplat::FileFaults faults;
            faults.writeBudget = static_cast<int64_t>(budget);
            qxplat::SetFileFaults(faults);
            QX20::CGFile f;
            EXPECT_TRUE(f.Create(Wide(m_dir / "cut.bin").c_str()));
            EXPECT_FALSE(write(&f)) << what << " with room for " << budget << " bytes";
            qxplat::ClearFileFaults();
        }
    }
    // What read makes of these bytes, which must consume exactly used of them.
    template <class T>
    QX20::CRefPtr<T> ReadBack(T* (*read)(QX20::CGRecord&), const std::string& bytes, int64_t used)
    {
        FileWith in(m_dir, bytes);
        auto object = QX20::CRefPtr<T>::Adopt(ReadOn(in.f, read));
        EXPECT_EQ(in.f.GetPosition(), used);
        return object;
    }

    TempDir m_dir;
};

} // namespace qxtest
