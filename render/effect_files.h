#pragma once
// The effect files the program ships: for each file, the built-in program it
// names, its parameters and its techniques (one pass each). The sample-data
// builder writes the files from this table and tests load them from it.
// Adding an effect file is one entry in the table (effect_files.cpp).

#include <span>
#include <string>

namespace QX20 {

struct CQXREffectParam {
    const char* pszType;  // matrix, texture, vector, float, int, bool
    const char* pszName;
};

struct CQXREffectFile {
    const char16_t* pszFile;  // as the renderer asks for it, e.g. "one_tex_common.fxo"
    const char* pszProgram;
    std::span<const CQXREffectParam> params;
    std::span<const char* const> techniques;  // in the order a search for a valid one tries them
};

// Every effect file, in table order.
std::span<const CQXREffectFile> GetEffectFiles();
// The entry of that file name (exact); null when none.
const CQXREffectFile* FindEffectFile(const char16_t* file);
// The file's text as the effect loader reads it.
std::string BuildEffectFileText(const CQXREffectFile& file);

} // namespace QX20
