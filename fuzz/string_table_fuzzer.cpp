// Key/value string tables (".loc" files, the scrambled settings file) read
// through the file layer, merged into a table that already holds keys, and
// written back.

#include "core/file.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "fuzz/fuzz_common.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const uint8_t pick = in.TakeByte();
    if (!qxfuzz::PutFile(u"table.loc", in.data, in.size))
        return 0;
    auto table = CRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    if (pick & 1)
        table->Load(u"table.loc", false);
    if (table->Load(u"table.loc", (pick & 2) != 0)) {
        for (int i = 0; i < table->GetCount(); ++i)
            table->GetValue(table->GetKeyAt(i));
    }
    return 0;
}
