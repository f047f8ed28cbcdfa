#pragma once
// Whole data files for the renderer's loaders (pictures, compiled effects):
// the name through the search folders, else once more under its extension
// fallback name, read in one piece with scrambling undone.

#include "core/file.h"
#include "core/mem_buffer.h"

namespace QX20 {

// The whole file into bytes; foundInSearchPath (when given) tells whether a
// search folder held it. False when it cannot be opened or read.
bool ReadDataFile(const char16_t* name, CGMemBuffer& bytes, bool* foundInSearchPath);

} // namespace QX20
