// What the engine core loads: the data-folder layout and the language's
// string tables, written through the key/value table writer.

#include <initializer_list>
#include <utility>

#include "core/file.h"
#include "core/str_loc_table.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using Pairs = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

bool WriteTable(const char16_t* name, Pairs pairs) {
    QX20::CStrLocTable table;
    for (const auto& [key, value] : pairs)
        if (!table.SetValue(key, value))
            return false;
    QX20::CGFile file;
    return file.Create(name) && table.Write(file);
}

} // namespace

bool WriteCoreData() {
    for (const char16_t* folder : {u"Common\\data", u"Common\\audio", u"Common\\csh\\full_hd", u"Extras",
                                   u"English\\Extras", u"StrategyGuide\\English\\screens"})
        if (!MakeFolder(folder))
            return false;
    return WriteTable(u"English\\strings.loc", {{u"AppWndTitle", u"Vesk Brimmel"}}) &&
           WriteTable(u"English\\fonts.loc", {{u"default", u"default.tf3"}}) &&
           WriteTable(u"English\\txt_hint.loc", {});
}

} // namespace sampledata
