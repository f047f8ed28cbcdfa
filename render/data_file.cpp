/*
 * Each step of the && chain runs only if the one before it succeeded, and foundInSearchPath is
 * false whenever the read failed.
 */
#include "render/data_file.h"

namespace QX20 {

bool ReadDataFile(const char16_t* name, CGMemBuffer& bytes, bool* foundInSearchPath) {
    CGFile file;
    const bool ok = name && CheckDataFileName(name) && file.OpenWithFallback(name) && file.ReadAll(bytes);
    if (foundInSearchPath)
        *foundInSearchPath = ok && file.WasFoundInSearchPath();
    return ok;
}

} // namespace QX20
