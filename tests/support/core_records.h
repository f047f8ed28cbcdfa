#pragma once
// Helpers for tests of records and of anything that opens files through
// CGFile: bytes written by hand, the bytes a writer leaves in a file, a file
// open on given bytes, and a temporary folder made current with the file
// layer set up. Header-only: the support library also serves platform tests,
// which do not link core.

#include <gtest/gtest.h>

#include <filesystem>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/ext_fallback.h"
#include "core/file_layer.h"
#include "core/file.h"
#include "core/record.h"
#include "core/scramble.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "support/record_files.h"
#include "support/temp_dir.h"

namespace qxtest {

// A path (UTF-8) as the UTF-16 text the engine takes.
inline std::u16string Wide(const std::string& s) { return qxplat::Utf8ToUtf16(s); }

// Bytes written by hand, one int each (only the low eight bits count).
inline std::string Bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v)
        s.push_back(static_cast<char>(b));
    return s;
}

// UTF-16 little-endian bytes of a text, as text files store it.
inline std::string Utf16Bytes(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// The bytes a writer puts into a fresh file; write takes the open CGFile*
// and answers whether it succeeded.
template <class Write>
std::string Written(const TempDir& dir, Write&& write)
{
    const std::string path = dir / "out.bin";
    {
        QX20::CGFile f;
        EXPECT_TRUE(f.Create(Wide(path).c_str()));
        EXPECT_TRUE(write(&f));
    }
    return ReadFileBytes(path);
}

// A file holding exactly these bytes, open for reading.
struct FileWith {
    FileWith(const TempDir& dir, const std::string& bytes)
    {
        const std::string path = dir / "in.bin";
        EXPECT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
        EXPECT_TRUE(f.OpenNoSearch(Wide(path).c_str(), qxplat::GENERIC_READ));
    }
    QX20::CGFile f;
};

// Puts back what a test changed in the file layer: search folders, home
// folder, scramble key and marker, injected faults, the current folder.
inline void RestoreFileLayer(const std::u16string& savedFolder)
{
    QX20::ClearSearchPaths();
    QX20::g_HomeFolder.Free();
    QX20::ReleaseFileLayer();
    qxplat::ClearFileFaults();
    qxplat::SetCurrentDirectory(savedFolder.c_str());
}

// A temporary folder as the current and home folder, scrambling set up and no
// search folders; with the extension fallback table too when asked.
class FileLayerTest : public ::testing::Test {
protected:
    explicit FileLayerTest(bool withExtFallback = false) : m_blExtFallback(withExtFallback) {}

    void SetUp() override
    {
        m_saved = qxplat::GetCurrentDirectory();
        ASSERT_TRUE(QX20::SetCurrentFolder(Wide(m_dir.Path()).c_str(), true));
        QX20::InitScrambleVersion();
        ASSERT_TRUE(QX20::LoadScrambleKey());
        ASSERT_TRUE(QX20::LoadScrambleMarker());
        if (m_blExtFallback) {
            ASSERT_TRUE(QX20::InitExtFallbackTable());
        }
    }
    void TearDown() override { RestoreFileLayer(m_saved); }

    std::u16string Path(const std::string& name) const { return Wide(m_dir / name); }
    // A file of these bytes in the folder; missing folders on its way are made.
    // Text takes strings and literals; an empty {} picks the byte vector.
    template <class Text>
        requires std::convertible_to<const Text&, std::string_view>
    void Put(const std::string& name, const Text& bytes) const
    {
        const std::string_view v = bytes;
        PutBytes(name, v.data(), v.size());
    }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        PutBytes(name, bytes.data(), bytes.size());
    }
    std::string Get(const std::string& name) const { return ReadFileBytes(m_dir / name); }

    TempDir m_dir;
    std::u16string m_saved;

private:
    void PutBytes(const std::string& name, const void* data, size_t size) const
    {
        std::filesystem::create_directories(std::filesystem::path(m_dir / name).parent_path());
        ASSERT_TRUE(WriteFileBytes(m_dir / name, data, size));
    }

    bool m_blExtFallback;
};

} // namespace qxtest
