/*
 * Gives every harness a private temporary folder, made on first use and removed at exit, which is
 * emptied and made current before each input so bytes reach readers as real files through CGFile.
 * MakeFolderOnce also performs the one-time scramble and extension-fallback setup. BeginInput
 * resets search paths, random seed and log indent. PutFile and OpenInput write bytes into that
 * folder.
 */
#include "fuzz/fuzz_common.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "core/crt.h"
#include "core/ext_fallback.h"
#include "core/file.h"
#include "core/log.h"
#include "core/scramble.h"
#include "platform/text_convert.h"

namespace qxfuzz {

namespace {

std::filesystem::path g_folder;
std::u16string g_folder16;

void RemoveFolder()
{
    std::error_code ec;
    if (!g_folder.empty())
        std::filesystem::remove_all(g_folder, ec);
}

void MakeFolderOnce()
{
    if (!g_folder.empty())
        return;
    std::random_device random;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // Up to 100 random names are tried under the temp folder, and create_directory returns false
    // for a name that already exists.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path p = base / ("qx-fuzz-" + std::to_string(random()));
        if (std::filesystem::create_directory(p, ec)) {
            g_folder = p;
            break;
        }
    }
    if (g_folder.empty())
        std::abort();  // nowhere to put the inputs: nothing could run
    g_folder16 = qxplat::Utf8ToUtf16(g_folder.string());
    // The exit cleanup is registered only once a folder exists.
    std::atexit(RemoveFolder);
    QX20::InitScrambleVersion();
    QX20::LoadScrambleKey();
    QX20::LoadScrambleMarker();
    QX20::InitExtFallbackTable();
}

} // namespace

void BeginInput()
{
    MakeFolderOnce();
    std::error_code ec;
    // Everything the previous input left in the folder is removed before the next one starts.
    for (const auto& entry : std::filesystem::directory_iterator(g_folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    QX20::ClearSearchPaths();
    QX20::SetCurrentFolder(g_folder16.c_str(), true);
    QX20::SeedRandom(1);
    while (QX20::GetLogIndent() > 0)
        QX20::LogUnindent();
}

const char16_t* DataFolder()
{
    MakeFolderOnce();
    return g_folder16.c_str();
}

bool PutFile(const char16_t* name, const uint8_t* data, size_t size)
{
    QX20::CGFile file;
    if (!file.Create(name))
        return false;
    // An empty input creates an empty file and succeeds without calling Write.
    return size == 0 || file.Write(static_cast<uint32_t>(size), data) == size;
}

bool OpenInput(QX20::CGFile& file, const uint8_t* data, size_t size)
{
    return PutFile(u"input.bin", data, size) && file.OpenNoSearch(u"input.bin", qxplat::GENERIC_READ);
}

} // namespace qxfuzz
