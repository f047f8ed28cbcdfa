// The effect files, from the renderer's table, into Common/csh (windowed) and
// Common/csh/full_hd (full screen).

#include <string>

#include "core/file.h"
#include "render/effect_files.h"
#include "sample_data.h"

namespace sampledata {

bool WriteEffectData() {
    for (const char16_t* folder : {u"Common\\csh\\", u"Common\\csh\\full_hd\\"}) {
        if (!MakeFolder(folder))
            return false;
        for (const QX20::CQXREffectFile& f : QX20::GetEffectFiles()) {
            const std::string text = QX20::BuildEffectFileText(f);
            const std::u16string name = std::u16string(folder) + f.pszFile;
            QX20::CGFile file;
            if (!file.Create(name.c_str()) ||
                !file.WriteBytes(text.data(), static_cast<uint32_t>(text.size())))
                return false;
        }
    }
    return true;
}

} // namespace sampledata
