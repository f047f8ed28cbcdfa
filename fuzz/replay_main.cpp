// Replays saved inputs through a harness's entry point in the ordinary
// sanitizer build: every file named, and every file in every folder named
// (in name order). A folder that does not exist holds no inputs.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

bool Replay(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("replaying %s (%zu bytes)\n", path.string().c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files)
                replayed += Replay(f) ? 1 : 0;
        } else if (std::filesystem::exists(arg, ec)) {
            if (!Replay(arg)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            ++replayed;
        }
    }
    // A harness runs at least once, on no bytes, so each replay test exercises it.
    if (replayed == 0)
        LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
