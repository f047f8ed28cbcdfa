// Loading a key/value table whose lines stand in descending key order, the
// worst order for a table kept sorted while it is read (a settings.cfg or a
// .loc edited by hand or by another tool). The text is built once per size;
// each iteration parses it into a fresh table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/str_loc_table.h"

using namespace QX20;

namespace {

std::u16string ReversedTable(int lines)
{
    std::u16string text;
    text.reserve(static_cast<size_t>(lines) * 20);
    for (int i = lines - 1; i >= 0; --i) {
        char line[32];
        const int n = std::snprintf(line, sizeof(line), "key%07d=%d\r\n", i, i);
        for (int k = 0; k < n; ++k)
            text += static_cast<char16_t>(line[k]);
    }
    return text;
}

void ReversedTableLoad(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const std::u16string text = ReversedTable(lines);
    for (auto _ : state) {
        auto* table = new CStrLocTable;
        table->ParseText(text.data(), text.size(), false);
        if (table->GetCount() != lines)
            state.SkipWithError("pairs lost");
        table->Release();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

BENCHMARK(ReversedTableLoad)->Arg(320000)->Arg(640000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
