#pragma once
// A fresh folder per test, removed with everything in it when the test ends.
// Tests run in parallel processes, so nothing may share a fixed path.

#include <string>

namespace qxtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a file or folder inside the temporary folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Whole-file helpers for fixtures.
bool WriteFileBytes(const std::string& path, const void* data, size_t size);
std::string ReadFileBytes(const std::string& path);

} // namespace qxtest
