/*
 * Maps file extensions to fallback extensions through a string table created on first insertion,
 * and builds a fallback file name by swapping the last extension of a name. InitExtFallbackTable
 * fills the table from a fixed list of pairs, SetExtFallback adds single pairs, and
 * FreeExtFallbackTable releases both the table and the shared name string. GetFallbackFileName
 * answers in that one shared string, so each call overwrites the previous answer.
 */
#include "core/ext_fallback.h"

#include <new>

namespace QX20 {

// Created by SetExtFallback with nothrow new, and given back through Release rather than delete.
CStrLocTable* g_ExtFallbackTable = nullptr;

namespace {
// The answer of GetFallbackFileName; created on first use, freed at exit.
CGString* g_pFallbackName = nullptr;

// Each row pairs an extension with its fallback, both without the dot.
const char16_t* const kFallbackPairs[][2] = {
    {u"png", u"a"},   {u"jpg", u"r"},   {u"xml", u"ctf"},  {u"loc", u"ctd"}, {u"map", u"csf"},
    {u"fxo", u"csh"}, {u"gef", u"fx"},  {u"gui3", u"wnd"}, {u"glv2", u"dat"}, {u"mov", u"vs"},
    {u"ogv", u"vd"},  {u"ogg", u"sd"},  {u"tf3", u"fn"},
};
} // namespace

bool InitExtFallbackTable() {
    // Clearing first means a second call drops pairs added since the last fill.
    if (g_ExtFallbackTable)
        g_ExtFallbackTable->Clear();
    bool ok = true;
    for (const auto& pair : kFallbackPairs)
        ok = SetExtFallback(pair[0], pair[1]) && ok;
    return ok;
}

void FreeExtFallbackTable() {
    if (g_ExtFallbackTable) {
        g_ExtFallbackTable->Clear();
        g_ExtFallbackTable->Release();
        g_ExtFallbackTable = nullptr;
    }
    delete g_pFallbackName;
    g_pFallbackName = nullptr;
}

bool SetExtFallback(const char16_t* extension, const char16_t* fallback) {
    if (!extension || !fallback)
        return false;
    if (!g_ExtFallbackTable) {
        g_ExtFallbackTable = new (std::nothrow) CStrLocTable;
        if (!g_ExtFallbackTable)
            return false;
    }
    return g_ExtFallbackTable->SetValue(extension, fallback);
}

const char16_t* GetExtFallback(const char16_t* extension) {
    if (!extension)
        return nullptr;
    if (!g_ExtFallbackTable)
        return extension;
    return g_ExtFallbackTable->GetValue(extension);
}

const char16_t* GetFallbackFileName(const char16_t* name) {
    if (!name)
        return nullptr;
    if (!g_pFallbackName) {
        g_pFallbackName = new (std::nothrow) CGString;
        if (!g_pFallbackName)
            return name;
    }
    // Assign would overwrite its own source here. For example, after "a.png" has become "a.a",
    // passing "a.a" back recurses on a copy; the lookup of "a" finds nothing, the recursion
    // answers the copy, and the buffer is restored to "a.a".
    if (name == g_pFallbackName->c_str()) {
        // The caller passed the previous answer back: work on a copy of it.
        const CGString previous(name);
        if (GetFallbackFileName(previous.c_str()) == previous.c_str())
            g_pFallbackName->Assign(previous.c_str());
        return g_pFallbackName->c_str();
    }
    if (!g_pFallbackName->Assign(name))
        return name;
    // The last dot, so "x.tar.png" has only "png" replaced.
    const int dot = g_pFallbackName->ReverseFind(u'.');
    if (dot < 0)
        return name;
    // Keeps the dot; name + dot + 1 indexes the caller's string, which has the same offsets as the
    // copy.
    g_pFallbackName->Truncate(dot + 1);
    const char16_t* fallback = GetExtFallback(name + dot + 1);
    // On failure the caller gets its own pointer back, whatever state the shared buffer is left
    // in.
    if (!fallback || !g_pFallbackName->Append(fallback))
        return name;
    return g_pFallbackName->c_str();
}

} // namespace QX20
