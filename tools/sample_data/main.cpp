// qx-sample-data <data folder>: writes the sample game data.
// qx-sample-data --corpus <folder>: writes the fuzz harnesses' seed corpora.

#include <cstdio>
#include <string>

#include "core/file.h"
#include "core/str_loc_table.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "sample_data.h"

namespace sampledata {

// Returns whatever qxplat::CreateDirectoryTree returns for the relative path; AddToTable and the
// writers rely on false meaning that the folder is missing.
bool MakeFolder(const char16_t* relative) { return qxplat::CreateDirectoryTree(relative); }

// Sets each pair in the named table file, then writes the whole table back. It stops at the first
// key that SetValue refuses, and then writes nothing.
bool AddToTable(const char16_t* name, Pairs pairs)
{
    // A language's folder may not stand yet when its first text is written.
    const std::u16string path(name);
    // The folder is everything before the last backslash. For u"English\\strings.loc", folderEnd
    // is 7 and the folder is "English". A name with no backslash asks for no folder.
    const size_t folderEnd = path.rfind(u'\\');
    if (folderEnd != std::u16string::npos && !MakeFolder(path.substr(0, folderEnd).c_str()))
        return false;
    QX20::CStrLocTable table;
    // The table is read from the same file first, and Load's result is not checked. The pairs are
    // then set on whatever was read, and the write below covers the file with the whole table.
    table.Load(name, false);
    for (const auto& [key, value] : pairs)
        if (!table.SetValue(key, value))
            return false;
    QX20::CGFile file;
    // The file is created only after every pair has been set, so a refused pair leaves the file on
    // disk as it was.
    return file.Create(name) && table.Write(file);
}

} // namespace sampledata

namespace {

// Every step into the root, each from the root as the current folder.
bool WriteSampleData(const char16_t* root) {
    // The result is ignored. If the folder could not be made, SetCurrentFolder below fails and
    // reports it.
    qxplat::CreateDirectoryTree(root);
    if (!QX20::SetCurrentFolder(root, true)) {
        std::fprintf(stderr, "qx-sample-data: cannot enter the data folder\n");
        return false;
    }
    // Each name appears only in the failure message, so a failing step can be named.
    struct Step { const char* name; bool (*write)(); };
    const Step steps[] = {
        {"core", sampledata::WriteCoreData},
        {"sound", sampledata::WriteSoundData},
        {"picture", sampledata::WritePictureData},
        {"font", sampledata::WriteFontData},
        {"effect", sampledata::WriteEffectData},
        {"effect tree", sampledata::WriteEffectTreeData},
        {"level", sampledata::WriteLevelData},
        {"button", sampledata::WriteButtonData},
        {"sprite", sampledata::WriteSpriteData},
        {"text showcase", sampledata::WriteTextShowcaseData},
        {"scene showcase", sampledata::WriteSceneShowcaseData},
        {"controls showcase", sampledata::WriteControlsShowcaseData},
        {"media showcase", sampledata::WriteMediaShowcaseData},
        {"hunt", sampledata::WriteHuntData},
        {"achievements", sampledata::WriteAchievementsData},
        {"documents", sampledata::WriteDocumentsData},
        {"sliding showcase", sampledata::WriteSlidingShowcaseData},
        {"slides showcase", sampledata::WriteSlidesShowcaseData},
        {"gui", sampledata::WriteGUIData},
        {"movie", sampledata::WriteMovieData},
        {"hud controls", sampledata::WriteHUDControlsData},
        {"drag showcase", sampledata::WriteDragShowcaseData},
        {"mazes showcase", sampledata::WriteMazesShowcaseData},
        {"turning showcase", sampledata::WriteTurningShowcaseData},
        {"rings showcase", sampledata::WriteRingsShowcaseData},
        {"tiles showcase", sampledata::WriteTilesShowcaseData},
        {"cells showcase", sampledata::WriteCellsShowcaseData},
        {"grids showcase", sampledata::WriteGridsShowcaseData},
        {"pipes and clock showcase", sampledata::WritePipesClockShowcaseData},
        {"blocks showcase", sampledata::WriteBlocksShowcaseData},
        {"graphs showcase", sampledata::WriteGraphsShowcaseData},
        {"pointer tools showcase", sampledata::WritePointerToolsShowcaseData},
        {"timed showcase", sampledata::WriteTimedShowcaseData},
        {"application shell", sampledata::WriteAppShellData},
        {"dialog windows", sampledata::WriteDialogWindowsData},
        {"reading windows", sampledata::WriteReadingWindowsData},
        {"player windows", sampledata::WritePlayerWindowsData},
        {"game states", sampledata::WriteAppStatesData},
        {"main menu", sampledata::WriteMainMenuData},
        {"menu level", sampledata::WriteMenuLevelData},
        {"scenario", sampledata::WriteScenarioData},
    };
    // The steps run in the array's order, and the first failure stops the run.
    for (const Step& s : steps) {
        // Each step starts from the root again, so a step that changes the current folder cannot
        // move the steps after it.
        QX20::SetCurrentFolder(root, true);
        if (!s.write()) {
            std::fprintf(stderr, "qx-sample-data: writing the %s data failed\n", s.name);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Corpus mode takes exactly three arguments. The folder goes on as the narrow argv string, and
    // WriteSampleData goes with it for the corpus writer to call.
    if (argc == 3 && std::string(argv[1]) == "--corpus") {
        if (!sampledata::WriteFuzzCorpus(argv[2], WriteSampleData)) {
            std::fprintf(stderr, "qx-sample-data: writing the fuzz corpus into %s failed\n", argv[2]);
            return 1;
        }
        return 0;
    }
    // Exit codes: 0 for success, 1 for a failed write, 2 for wrong usage.
    if (argc != 2) {
        std::fprintf(stderr, "usage: qx-sample-data <data folder> | --corpus <folder>\n");
        return 2;
    }
    // The UTF-8 argument becomes UTF-16, and char_traits::length gives its byte count up to the
    // terminator.
    const std::u16string root = qxplat::Utf8ToUtf16(argv[1], std::char_traits<char>::length(argv[1]));
    return WriteSampleData(root.c_str()) ? 0 : 1;
}
