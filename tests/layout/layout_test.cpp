// The source tree's layering, read from the files themselves: a folder
// includes only folders below it, and only platform/ includes SDL, POSIX or
// codec headers. The build refuses most upward includes already (each library
// sees only the headers it may use); this also catches relative paths and
// outside headers, which every library can see.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders in their order, lowest first. A folder may include its own
// headers and those of lower ranks; folders of one rank never include each
// other (render/sound and render/video, the puzzle families). The renderer
// drives the video system each frame, so render/video lies below render. The
// puzzles' kit stands on the scene objects alone, beside gui, below the families.
// The developer hosts stand on the game; the game never reaches them. The
// program's entry stands on both, since it chooses between them.
struct Rank {
    const char* folder;
    int rank;
};
constexpr Rank kRanks[] = {
    {"platform", 0},     {"platform/gfx", 1},  {"platform/audio", 1}, {"platform/video", 1},
    {"core", 2},         {"render/sound", 3},  {"render/video", 3},   {"render", 4},
    {"effects", 5},      {"level", 6},         {"objects", 7},        {"gui", 8},
    {"puzzles/kit", 8},  {"movie", 9},         {"hud", 10},           {"puzzles", 11},
    {"game", 12},        {"devhosts", 13},      {"program", 14},
};

// The ranked folder a path lies in (its longest ranked prefix, puzzles/* each
// its own folder), or nothing for tools, tests and benchmarks.
std::optional<std::pair<std::string, int>> FolderOf(const std::string& dir)
{
    std::optional<std::pair<std::string, int>> best;
    for (const Rank& r : kRanks) {
        const std::string f = r.folder;
        if ((dir == f || dir.starts_with(f + "/")) && (!best || f.size() > best->first.size()))
            best = std::pair{f, r.rank};
    }
    if (best && best->first == "puzzles") {
        const size_t end = dir.find('/', 8);
        best->first = dir.substr(0, end);
    }
    return best;
}

bool Under(const std::string& path, const std::string& folder) { return path.starts_with(folder + "/"); }

// Headers that belong to the platform layer alone: SDL, POSIX and the codecs.
bool IsPlatformOnlyHeader(const std::string& name)
{
    static const char* const kPrefixes[] = {"SDL", "sys/", "ogg/", "vorbis/", "theora/", "stb", "mpg123",
                                            "netinet/", "arpa/"};
    static const char* const kNames[] = {"unistd.h", "pthread.h", "dirent.h", "fcntl.h", "poll.h",
                                         "pwd.h",    "grp.h",     "sched.h",  "dlfcn.h", "semaphore.h",
                                         "termios.h", "spawn.h",  "netdb.h",  "syslog.h", "libgen.h",
                                         "fnmatch.h", "glob.h",   "mqueue.h", "strings.h", "utime.h"};
    for (const char* p : kPrefixes)
        if (name.starts_with(p))
            return true;
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// What is wrong with one include line of the file at `path` (relative to the
// source root, with slashes); empty when nothing is.
std::string CheckInclude(const std::string& path, const std::string& line)
{
    const size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#')
        return {};
    const size_t word = line.find_first_not_of(" \t", hash + 1);
    if (word == std::string::npos || line.compare(word, 7, "include") != 0)
        return {};
    const size_t open = line.find_first_of("\"<", word + 7);
    if (open == std::string::npos)
        return {};
    const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
    if (close == std::string::npos)
        return {};
    const std::string name = line.substr(open + 1, close - open - 1);
    const std::string dir = fs::path(path).parent_path().generic_string();

    const bool platformTests = Under(path, "tests/platform") || Under(path, "bench");
    if (IsPlatformOnlyHeader(name) && !Under(path, "platform") && !platformTests)
        return path + " includes " + name + ", which only platform/ may include";

    if (line[open] != '"')
        return {};
    const auto own = FolderOf(dir);
    if (!own)
        return {};  // tools, tests and benchmarks may include anything
    // Paths are from the source root; a relative one is taken from the file's folder.
    std::string target = name;
    if (name.starts_with("./") || name.starts_with("../") || name.find('/') == std::string::npos)
        target = (fs::path(dir) / name).lexically_normal().generic_string();
    const std::string targetDir = fs::path(target).parent_path().generic_string();
    const auto other = FolderOf(targetDir);
    if (!other)
        return path + " includes " + name + ", outside the engine's folders";
    if (other->first == own->first)
        return {};
    if (other->second >= own->second)
        return path + " (" + own->first + ") includes " + name + " from " + other->first +
               ", which is not below it";
    return {};
}

fs::path SourceRoot() { return fs::path(QX_TEST_DATA_DIR).parent_path().parent_path(); }

bool IsSource(const fs::path& p)
{
    static const char* const kExt[] = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    const std::string ext = p.extension().string();
    return std::find(std::begin(kExt), std::end(kExt), ext) != std::end(kExt);
}

// Every finding of the tree's source files (build folders and hidden ones aside).
std::vector<std::string> CheckTree(const fs::path& root)
{
    std::vector<std::string> findings;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        const std::string leaf = it->path().filename().string();
        if (it->is_directory()) {
            if (leaf.starts_with(".") || (it.depth() == 0 && leaf.starts_with("build")))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !IsSource(it->path()))
            continue;
        std::ifstream in(it->path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string f = CheckInclude(rel, line);
            if (!f.empty())
                findings.push_back(f + " (line " + std::to_string(n) + ")");
        }
    }
    return findings;
}

TEST(Layout, TheRulesFlagUpwardAndOutsideIncludes)
{
    struct Case {
        const char* path;
        const char* line;
        bool flagged;
    };
    const Case cases[] = {
        {"core/file.cpp", "#include \"core/file.h\"", false},
        {"core/file.cpp", "#include \"platform/file_api.h\"", false},
        {"core/file.cpp", "#include \"render/sound/snd_manager.h\"", true},
        {"core/file.cpp", "#include \"../render/sound/snd_manager.h\"", true},
        {"core/file.cpp", "#include \"file.h\"", false},
        {"platform/window.cpp", "#include \"platform/gfx/gfx_device.h\"", true},
        {"platform/gfx/gfx_d3dx.cpp", "#include \"platform/window.h\"", false},
        {"platform/gfx/gfx_d3dx.cpp", "#include \"core/file.h\"", true},
        {"render/sound/snd_manager.cpp", "#include \"render/video/video_system.h\"", true},
        {"render/video/video_system.cpp", "#include \"platform/video/video_manager.h\"", false},
        {"render/renderer.cpp", "#include \"render/video/video_system.h\"", false},
        {"render/video/video_system.cpp", "#include \"render/renderer.h\"", true},
        {"render/sound/snd_manager.cpp", "#include \"render/img.h\"", true},
        {"objects/door.cpp", "  #  include \"gui/window.h\"", true},
        {"game/app.cpp", "#include \"puzzles/tiles/board.h\"", false},
        {"game/main.cpp", "#include \"devhosts/gui_host.h\"", true},
        {"program/main.cpp", "#include \"devhosts/developer_hosts.h\"", false},
        {"devhosts/level_host.cpp", "#include \"program/main.h\"", true},
        {"devhosts/level_host.cpp", "#include \"game/main_logic.h\"", false},
        {"puzzles/tiles/board.cpp", "#include \"puzzles/logic/rule.h\"", true},
        {"puzzles/tiles/board.cpp", "#include \"puzzles/tiles/tile.h\"", false},
        {"puzzles/tiles/board.cpp", "#include \"objects/door.h\"", false},
        {"puzzles/tiles/board.cpp", "#include \"puzzles/kit/mini_game.h\"", false},
        {"puzzles/kit/mini_game.cpp", "#include \"puzzles/tiles/board.h\"", true},
        {"puzzles/kit/mini_game.cpp", "#include \"gui/window.h\"", true},
        {"puzzles/kit/mini_game.cpp", "#include \"objects/door.h\"", false},
        {"core/file.cpp", "#include \"tests/support/temp_dir.h\"", true},
        {"core/file.cpp", "#include <SDL.h>", true},
        {"render/video/video_system.cpp", "#include <theora/theoradec.h>", true},
        {"core/file.cpp", "#include <unistd.h>", true},
        {"core/file.cpp", "#include <sys/stat.h>", true},
        {"game/main.cpp", "#include <stb_image.h>", true},
        {"tools/sample_data/main.cpp", "#include <vorbis/vorbisenc.h>", true},
        {"tests/core/file_test.cpp", "#include <dirent.h>", true},
        {"tests/core/file_test.cpp", "#include \"render/sound/snd_manager.h\"", false},
        {"tests/platform/window_test.cpp", "#include <SDL.h>", false},
        {"bench/video_decode.cpp", "#include <theora/theoradec.h>", false},
        {"platform/file_api.cpp", "#include <dirent.h>", false},
        {"core/file.cpp", "#include <cstdio>", false},
        {"core/file.cpp", "// #include <SDL.h> is not an include", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!CheckInclude(c.path, c.line).empty(), c.flagged) << c.path << ": " << c.line;
}

TEST(Layout, TheTreeIncludesOnlyDownward)
{
    const fs::path root = SourceRoot();
    ASSERT_TRUE(fs::exists(root / "platform")) << root;
    for (const std::string& finding : CheckTree(root))
        ADD_FAILURE() << finding;
}

} // namespace
