// qx-sample-data <data folder>: writes the sample game data.

#include <cstdio>
#include <string>

#include "core/file.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "sample_data.h"

namespace sampledata {

bool MakeFolder(const char16_t* relative) {
    std::u16string path;
    for (const char16_t* p = relative;; ++p) {
        if (*p == u'\\' || *p == u'/' || *p == 0) {
            if (!path.empty())
                qxplat::CreateDirectory(path.c_str());  // fails harmlessly when it exists
            if (*p == 0)
                break;
        }
        path.push_back(*p);
    }
    return qxplat::GetFileAttributes(relative) != qxplat::INVALID_FILE_ATTRIBUTES;
}

} // namespace sampledata

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qx-sample-data <data folder>\n");
        return 2;
    }
    const std::u16string root = qxplat::Utf8ToUtf16(argv[1], std::char_traits<char>::length(argv[1]));
    qxplat::CreateDirectory(root.c_str());
    if (!QX20::SetCurrentFolder(root.c_str(), true)) {
        std::fprintf(stderr, "qx-sample-data: cannot enter %s\n", argv[1]);
        return 1;
    }
    struct Step { const char* name; bool (*write)(); };
    const Step steps[] = {
        {"core", sampledata::WriteCoreData},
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
