#pragma once
// A data file that is missing under its own name is tried once more under a
// name whose extension comes from a fixed table (".png" -> ".a" and so on).

#include "core/str_loc_table.h"

namespace QX20 {

// Extensions without the dot, compared with case; null until first filled.
extern CStrLocTable* g_ExtFallbackTable;

// Fills the table with its thirteen pairs (at start-up, after the scramble set-up).
bool InitExtFallbackTable();
// At exit (through ReleaseFileLayer): frees the table and the shared fallback name.
void FreeExtFallbackTable();
bool SetExtFallback(const char16_t* extension, const char16_t* fallback);
// Null for a null extension or one without fallback; the extension itself while no table exists.
const char16_t* GetExtFallback(const char16_t* extension);
// The name with its last extension replaced by the fallback, or the name itself.
// The answer may live in a shared string that the next call overwrites.
const char16_t* GetFallbackFileName(const char16_t* name);

} // namespace QX20
