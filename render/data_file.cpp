#include "render/data_file.h"

#include "core/ext_fallback.h"

namespace QX20 {

bool OpenWithFallback(CGFile& file, const char16_t* name) {
    if (!name)
        return false;
    if (file.Open(name))
        return true;
    const char16_t* fallback = GetFallbackFileName(name);
    return fallback && file.Open(fallback);
}

bool ReadDataFile(const char16_t* name, CGMemBuffer& bytes, bool* foundInSearchPath) {
    CGFile file;
    const bool ok = OpenWithFallback(file, name) && file.ReadAll(bytes);
    if (foundInSearchPath)
        *foundInSearchPath = ok && file.WasFoundInSearchPath();
    return ok;
}

} // namespace QX20
