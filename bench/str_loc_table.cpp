// Loading a key/value table whose lines stand in descending key order, the
// worst order for a table kept sorted while it is read (a settings.cfg or a
// .loc edited by hand or by another tool), and the same for the attributes of
// one tag of the game's documents (a story book, the guide, the language
// list), with one very long attribute value beside it. The text is built once
// per size; each iteration parses it into a fresh table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/str_loc_table.h"
#include "game/documents/xml_text.h"
#include "level/text_resources.h"
#include "platform/text_convert.h"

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

// The text after a tag's name: name="value" pairs in descending name order, then '>'.
std::u16string ReversedAttributes(int count)
{
    std::u16string text;
    text.reserve(static_cast<size_t>(count) * 22 + 1);
    for (int i = count - 1; i >= 0; --i) {
        char pair[40];
        const int n = std::snprintf(pair, sizeof(pair), " a%07d=\"%d\"", i, i);
        for (int k = 0; k < n; ++k)
            text += static_cast<char16_t>(pair[k]);
    }
    text += u'>';
    return text;
}

void ReversedAttributesLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::u16string text = ReversedAttributes(count);
    for (auto _ : state) {
        auto* table = new CStrLocTable;
        if (ParseXmlAttributes(text.data(), static_cast<int>(text.size()), table) != static_cast<int>(text.size()) ||
            table->GetCount() != count)
            state.SkipWithError("attributes lost");
        table->Release();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(ReversedAttributesLoad)->Arg(160000)->Arg(320000)->Unit(benchmark::kMillisecond)->UseRealTime();

void LongAttributeValueLoad(benchmark::State& state)
{
    const int units = static_cast<int>(state.range(0));
    std::u16string text(u"text=\"");
    text.append(static_cast<size_t>(units), u'x');
    text.append(u"\">");
    for (auto _ : state) {
        auto* table = new CStrLocTable;
        ParseXmlAttributes(text.data(), static_cast<int>(text.size()), table);
        const char16_t* value = table->GetValue(u"text");
        if (!value || std::u16string(value).size() != static_cast<size_t>(units))
            state.SkipWithError("value lost");
        table->Release();
    }
    state.SetBytesProcessed(state.iterations() * units * 2);
}

BENCHMARK(LongAttributeValueLoad)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keys key0000000, key0000002, ... (from 0) or key0000001, key0000003, ...
// (from 1), as the UTF-16 little-endian bytes of a .loc file.
std::string InterleavedTableBytes(int lines, int from)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(lines) * 40);
    for (int i = 0; i < lines; ++i) {
        char line[32];
        const int n = std::snprintf(line, sizeof(line), "key%07d=%d\r\n", 2 * i + from, i);
        for (int k = 0; k < n; ++k) {
            bytes += line[k];
            bytes += '\0';
        }
    }
    return bytes;
}

// A folder of its own holding "a.loc" and "b.loc" with `lines` keys each.
class MergeFiles {
public:
    explicit MergeFiles(int lines)
    {
        char name[] = "/tmp/qx_bench_loc_XXXXXX";
        if (!mkdtemp(name))
            return;
        m_dir = name;
        m_ok = Write("a.loc", InterleavedTableBytes(lines, 0)) && Write("b.loc", InterleavedTableBytes(lines, 1));
    }
    ~MergeFiles()
    {
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    std::u16string Folder() const { return qxplat::Utf8ToUtf16(m_dir + "/"); }

private:
    bool Write(const char* file, const std::string& bytes) const
    {
        std::FILE* f = std::fopen((m_dir + "/" + file).c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }

    std::string m_dir;
    bool m_ok = false;
};

// Arguments: keys per file; 1 merges b.loc into a.loc's table, 0 loads the
// two files each into an emptied table. Only the second load is timed.
void MergedLanguageTableLoad(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const bool merge = state.range(1) != 0;
    MergeFiles files(lines);
    if (!files.Ok()) {
        state.SkipWithError("the files could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto* texts = new CGTextResources;
        texts->Init(nullptr, files.Folder().c_str());
        texts->LoadStringTable(u"a.loc", false);
        state.ResumeTiming();
        texts->LoadStringTable(u"b.loc", merge);
        state.PauseTiming();
        if (texts->PeekStringTable()->GetCount() != (merge ? 2 * lines : lines))
            state.SkipWithError("pairs lost");
        texts->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

BENCHMARK(MergedLanguageTableLoad)
    ->Args({160000, 0})
    ->Args({160000, 1})
    ->Args({320000, 0})
    ->Args({320000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
