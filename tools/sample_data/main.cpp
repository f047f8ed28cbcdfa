// qx-sample-data <data folder>: writes the sample game data.

#include <cstdio>
#include <string>

#include "core/file.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "sample_data.h"

namespace sampledata {

bool MakeFolder(const char16_t* relative) { return qxplat::CreateDirectoryTree(relative); }

} // namespace sampledata

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qx-sample-data <data folder>\n");
        return 2;
    }
    const std::u16string root = qxplat::Utf8ToUtf16(argv[1], std::char_traits<char>::length(argv[1]));
    qxplat::CreateDirectoryTree(root.c_str());
    if (!QX20::SetCurrentFolder(root.c_str(), true)) {
        std::fprintf(stderr, "qx-sample-data: cannot enter %s\n", argv[1]);
        return 1;
    }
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
    };
    for (const Step& s : steps) {
        QX20::SetCurrentFolder(root.c_str(), true);
        if (!s.write()) {
            std::fprintf(stderr, "qx-sample-data: writing the %s data failed\n", s.name);
            return 1;
        }
    }
    return 0;
}
