/*
 * Checks CStrLocTable, a table of UTF-16 key=value pairs kept sorted by key in code-unit order.
 * ParseText and ParseBytes turn text into pairs, and a flag decides whether they merge into the
 * table or replace it. Load looks through the search folders, falls back from a .loc name to .ctd,
 * and picks the encoding from a byte-order mark. Write puts out the sorted lines. SaveSettings
 * writes settings.cfg scrambled and leaves the earlier file as it was when any write or the rename
 * fails. Contents turns a table into a std::map so that results compare as pairs.
 */
#include "core/str_loc_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "core/ext_fallback.h"
#include "core/file.h"
#include "core/scramble.h"
#include "core/scramble_settings.h"
#include "platform/text_convert.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;
using qxtest::Utf16Bytes;
using Pairs = std::map<std::u16string, std::u16string>;

// Collects every pair by index into a std::map, so comparisons do not depend on how the table
// orders or stores its entries.
Pairs Contents(const CStrLocTable& t) {
    Pairs p;
    for (int i = 0; i < t.GetCount(); ++i)
        p[t.GetKeyAt(i)] = t.GetValueAt(i);
    return p;
}

class StrLocFiles : public qxtest::FileLayerTest {
protected:
    StrLocFiles() : FileLayerTest(true) {}
};

// Covers the parsing rules. Blanks before a key are dropped; blanks after "=" and at the end of a
// value stay. An empty value adds no pair. A line without "=" runs into the next key. Only the
// first "=" splits the pair. The last duplicate wins. A zero unit ends the text. A leading mark is
// skipped once, and U+FFFE means the units are byte-swapped.
TEST(StrLocTableText, LooseTextFormParsesAsTheFormatSays) {
    // 1023 units is the longest key or value kept; at 1024 the whole line is dropped and parsing
    // goes on with the next line.
    const std::u16string k1023(1023, u'k'), k1024(1024, u'k');
    const std::u16string v1023(1023, u'v'), v1024(1024, u'v');
    const struct {
        const char* what;
        std::u16string text;
        Pairs pairs;
    } cases[] = {
        {"blanks after = stay", u"a=1\r\nb= 2\r\n", {{u"a", u"1"}, {u"b", u" 2"}}},
        {"leading blanks go, trailing stay", u"  key =x", {{u"key ", u"x"}}},
        {"no final line end", u"k=v", {{u"k", u"v"}}},
        {"empty value adds nothing", u"k=\r\nm=5", {{u"m", u"5"}}},
        {"line without = starts the next key", u"x\r\nk=v", {{u"x\r\nk", u"v"}}},
        {"last pair wins", u"k=1\nk=2\n", {{u"k", u"2"}}},
        {"byte-order mark is no part of the first key", u"\uFEFFk=v\r\nm=1", {{u"k", u"v"}, {u"m", u"1"}}},
        {"a mark only at the start is skipped", u"\uFEFF\uFEFFk=v", {{u"\uFEFFk", u"v"}}},
        {"big-endian by its mark", u"\uFFFE\u6B00\u3D00\u7600\u0D00\u0A00\u6D00\u3D00\u3100",
         {{u"k", u"v"}, {u"m", u"1"}}},
        {"trailing blanks of values stay", u"k=v \t\r\nm=1  ", {{u"k", u"v \t"}, {u"m", u"1  "}}},
        {"final CR without LF stays", u"k=v\r", {{u"k", u"v\r"}}},
        {"empty lines and tabs before a key", u"\r\n\r\n\t a=1\n\n", {{u"a", u"1"}}},
        {"second = belongs to the value", u"k==v", {{u"k", u"=v"}}},
        {"empty key: its value runs into the next key", u"=v\r\nk=1", {{u"v\r\nk", u"1"}}},
        {"zero unit ends the text", std::u16string(u"k=v\0m=1", 7), {{u"k", u"v"}}},
        {"key of 1023 units", k1023 + u"=1", {{k1023, u"1"}}},
        {"key of 1024 units dropped with its line", k1024 + u"=1\r\nn=2", {{u"n", u"2"}}},
        {"value of 1023 units", u"k=" + v1023, {{u"k", v1023}}},
        {"value of 1024 units dropped with its line", u"k=" + v1024 + u"\r\nn=2", {{u"n", u"2"}}},
        {"nothing to take", u"just text\r\n", {}},
        {"empty text", u"", {}},
    };
    for (const auto& c : cases) {
        // Text that yields no pair is read all the same: it empties an unmerged table.
        CStrLocTable t;
        ASSERT_TRUE(t.SetValue(u"old", u"1"));
        // The false argument means no merge, so the "old" pair must not survive.
        EXPECT_TRUE(t.ParseText(c.text.data(), c.text.size(), false)) << c.what;
        EXPECT_EQ(Contents(t), c.pairs) << c.what;
    }
}

// Keys in descending order, every one twice: the whole table moves on each
// insert when pairs are put in one by one.
TEST(StrLocTableText, ReversedTableComesOutSortedWithTheLastValueOfEachKey) {
    // Two descending passes of 20000 keys give 40000 lines, and the second pass repeats every key
    // with a new value.
    constexpr int kKeys = 20000;
    std::u16string text;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = kKeys - 1; i >= 0; --i) {
            char key[16];
            // Zero padding to six digits makes code-unit order match numeric order, from k000000
            // to k019999.
            std::snprintf(key, sizeof(key), "k%06d", i);
            for (const char* c = key; *c; ++c)
                text += static_cast<char16_t>(*c);
            text += pass == 0 ? u"=first\r\n" : u"=second\r\n";
        }
    CStrLocTable t;
    ASSERT_TRUE(t.SetValue(u"k000005", u"before"));
    ASSERT_TRUE(t.SetValue(u"zz", u"kept"));
    // The true argument merges, so pairs already in the table stay unless the text sets the same
    // key.
    ASSERT_TRUE(t.ParseText(text.data(), text.size(), true));
    // 20000 k-keys plus "zz": k000005 was overwritten, not added a second time.
    ASSERT_EQ(t.GetCount(), kKeys + 1);
    for (int i = 1; i < t.GetCount(); ++i)
        ASSERT_LT(CGString(t.GetKeyAt(i - 1)).Compare(t.GetKeyAt(i)), 0) << i;
    // Indices 0 to 19999 are the k-keys, because "z" sorts after "k" and leaves "zz" last.
    for (int i = 0; i < kKeys; ++i)
        ASSERT_TRUE(CGString(t.GetValueAt(i)).Equals(u"second")) << i;
    EXPECT_TRUE(CGString(t.GetValue(u"zz")).Equals(u"kept"));
    // Merged over a pair the table held, the file's value wins.
    EXPECT_TRUE(CGString(t.GetValue(u"k000005")).Equals(u"second"));
}

TEST(StrLocTableText, SettersGettersAndNumbers) {
    CStrLocTable t;
    // A null key, a null value or an empty key is refused. An empty value is stored, so GetValue
    // finds it as non-null.
    EXPECT_FALSE(t.SetValue(nullptr, u"x"));
    EXPECT_FALSE(t.SetValue(u"k", nullptr));
    EXPECT_FALSE(t.SetValue(u"", u"x"));
    EXPECT_TRUE(t.SetValue(u"empty", u""));
    EXPECT_NE(t.GetValue(u"empty"), nullptr);
    EXPECT_EQ(t.GetValue(u"absent"), nullptr);
    EXPECT_EQ(t.GetValue(nullptr), nullptr);
    // An index outside 0 to GetCount()-1 returns null.
    EXPECT_EQ(t.GetKeyAt(-1), nullptr);
    EXPECT_EQ(t.GetValueAt(1), nullptr);

    // Integers take C-style prefixes: "010" is octal 8 and "0x10" is 16. A leading blank and a
    // sign are allowed, and parsing stops at the first non-digit, so "12abc" gives 12. Without
    // digits GetInt returns the default, and QueryInt returns false and leaves its output at 77.
    const struct {
        const char16_t* value;
        int asInt;  // with default -1
        bool queried;
    } ints[] = {
        {u"010", 8, true}, {u"0x10", 16, true}, {u" -12", -12, true}, {u"12abc", 12, true},
        {u"abc", -1, false}, {u"", -1, false},
    };
    for (const auto& c : ints) {
        ASSERT_TRUE(t.SetValue(u"n", c.value));
        EXPECT_EQ(t.GetInt(u"n", -1), c.asInt) << qxplat::Utf16ToUtf8(c.value);
        int out = 77;
        EXPECT_EQ(t.QueryInt(u"n", &out), c.queried);
        EXPECT_EQ(out, c.queried ? c.asInt : 77);
    }
    EXPECT_EQ(t.GetInt(u"missing", 4), 4);
    EXPECT_EQ(t.GetInt(nullptr, 4), 4);
    EXPECT_EQ(t.GetFloat(u"missing", 2.5f), 2.5f);
    ASSERT_TRUE(t.SetValue(u"f", u"x1"));
    // "x1" does not start with a number, so the default comes back.
    EXPECT_EQ(t.GetFloat(u"f", 2.5f), 2.5f);

    // Floats stored as text must read back equal, including a very small value and one above 2^24.
    for (float v : {0.1f, -1234.5678f, 3.0e-20f, 16777217.0f}) {
        ASSERT_TRUE(t.SetFloat(u"f", v));
        EXPECT_EQ(t.GetFloat(u"f", 0.0f), v);
    }
    ASSERT_TRUE(t.SetInt(u"i", -5));
    // SetInt stores the value as decimal text.
    EXPECT_TRUE(CGString(t.GetValue(u"i")).Equals(u"-5"));
    EXPECT_FALSE(t.SetInt(nullptr, 1));
    EXPECT_FALSE(t.SetFloat(nullptr, 1.0f));

    // Keys compare by code unit, with case.
    ASSERT_TRUE(t.SetValue(u"B", u"upper"));
    ASSERT_TRUE(t.SetValue(u"b", u"lower"));
    EXPECT_TRUE(CGString(t.GetValue(u"B")).Equals(u"upper"));
    // 'B' is 0x42 and 'b' is 0x62, so the uppercase key sorts first.
    EXPECT_TRUE(CGString(t.GetKeyAt(0)).Equals(u"B"));
}

TEST_F(StrLocFiles, WriterPutsOutSortedLinesInOneWrite) {
    CStrLocTable t;
    ASSERT_TRUE(t.SetValue(u"b", u"2"));
    ASSERT_TRUE(t.SetValue(u"a", u"1"));
    // 20 bytes: the lines "a=1\r\n" and "b=2\r\n", five UTF-16 units each at two bytes per unit.
    EXPECT_EQ(t.GetTextSize(), 20u);
    CGFile f;
    ASSERT_TRUE(f.Create(u"t.loc"));
    ASSERT_TRUE(t.Write(f));
    f.Close();
    // Little-endian UTF-16 with no byte-order mark, sorted by key although "b" was set first.
    EXPECT_EQ(Get("t.loc"), std::string("a\0=\0" "1\0\r\0\n\0b\0=\0" "2\0\r\0\n\0", 20));
    EXPECT_FALSE(t.Write(f));  // closed

    // A full disk is a failed write.
    ASSERT_TRUE(f.Create(u"t.loc"));
    qxplat::FileFaults faults;
    // A budget of 10 bytes is less than the 20 the text needs.
    faults.writeBudget = 10;
    qxplat::SetFileFaults(faults);
    EXPECT_FALSE(t.Write(f));
}

TEST_F(StrLocFiles, SettingsAreSavedScrambledAndReplacedOnlyWhenComplete) {
    CStrLocTable t;
    ASSERT_TRUE(t.SetValue(u"Music", u"0.5"));
    ASSERT_TRUE(t.SetValue(u"Lang", u"de"));
    ASSERT_TRUE(t.SaveSettings());
    // Header, then the whole text scrambled as one write call.
    std::string data = Utf16Bytes(u"Lang=de\r\nMusic=0.5\r\n");
    for (size_t i = 0; i < data.size(); ++i) {
        const uint8_t k = ScrambleSettings::kKey[i % 128];
        data[i] = static_cast<char>(data[i] ^ (k ? k : ScrambleSettings::kSubstituteByte));
    }
    const std::string saved = Get("settings.cfg");
    ASSERT_EQ(saved.size(), 132 + data.size());
    EXPECT_EQ(saved.substr(132), data);

    CStrLocTable back;
    ASSERT_TRUE(back.Load(u"settings.cfg", false));
    EXPECT_EQ(Contents(back), Contents(t));

    ASSERT_TRUE(t.SetValue(u"Lang", u"fr"));
    // A budget of 140 lets the 132-byte header through and stops 8 bytes into the data. A budget
    // of 2 stops inside the header. The third case fails at the rename.
    const struct {
        const char* what;
        int64_t writeBudget;
        bool failRename;
    } failures[] = {{"disk full in the data", 140, false}, {"disk full in the header", 2, false},
                    {"rename refused", -1, true}};
    for (const auto& c : failures) {
        qxplat::FileFaults faults;
        faults.writeBudget = c.writeBudget;
        faults.failRename = c.failRename;
        qxplat::SetFileFaults(faults);
        EXPECT_FALSE(t.SaveSettings()) << c.what;
        qxplat::ClearFileFaults();
        // After each failure settings.cfg still holds the earlier bytes and no temporary file is
        // left.
        EXPECT_EQ(Get("settings.cfg"), saved) << c.what;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "settings.cfg.tmp")) << c.what;
    }
}

// "strings" has a .ctd fallback in lang and its own name in the test folder. "fonts" exists only
// as a .ctd fallback in the second search folder.
TEST_F(StrLocFiles, LoadSearchesFoldersThenTriesTheFallbackName) {
    Put("lang/strings.ctd", Utf16Bytes(u"s=fallback in search folder"));
    Put("strings.loc", Utf16Bytes(u"s=home"));
    Put("extras/fonts.ctd", Utf16Bytes(u"f=second folder fallback"));
    Put("a.loc", Utf16Bytes(u"x=1\r\ny=1"));
    Put("b.loc", Utf16Bytes(u"y=2\r\nz=2"));
    ASSERT_TRUE(AddSearchPath(Path("lang").c_str()));
    ASSERT_TRUE(AddSearchPath(Path("extras").c_str()));
    const struct {
        const char16_t* name;
        bool ok;
        Pairs pairs;
    } cases[] = {
        {u"strings.loc", true, {{u"s", u"home"}}},  // the own name anywhere beats a fallback
        {u"fonts.LOC", false, {}},                  // fallback keys have case: ".loc" only
        {u"fonts.loc", true, {{u"f", u"second folder fallback"}}},
        {u"missing.loc", false, {}},
    };
    for (const auto& c : cases) {
        CStrLocTable t;
        EXPECT_EQ(t.Load(c.name, false), c.ok) << qxplat::Utf16ToUtf8(c.name);
        EXPECT_EQ(Contents(t), c.pairs) << qxplat::Utf16ToUtf8(c.name);
    }
    CStrLocTable merged;
    ASSERT_TRUE(merged.Load(u"a.loc", false));
    // Merging b over a: "y" takes b's value 2, "x" stays and "z" is added.
    ASSERT_TRUE(merged.Load(u"b.loc", true));
    EXPECT_EQ(Contents(merged), (Pairs{{u"x", u"1"}, {u"y", u"2"}, {u"z", u"2"}}));
    EXPECT_FALSE(merged.Load(u"missing.loc", false));  // a failed load leaves the table
    EXPECT_EQ(merged.GetCount(), 3);
    // Without merge the load replaces the table with b's pairs.
    ASSERT_TRUE(merged.Load(u"b.loc", false));
    EXPECT_EQ(Contents(merged), (Pairs{{u"y", u"2"}, {u"z", u"2"}}));
}

// A mark says the encoding. Only an empty file fails; one that yields no
// pair is read, and without merge the table is emptied either way.
TEST_F(StrLocFiles, FilesAreReadInTheEncodingTheirMarkSaysAndOnlyAnEmptyOneFails) {
    // An odd trailing byte is ignored, and a single byte reads as no units. A UTF-16 mark of
    // either order sets the byte order. A UTF-8 mark switches to UTF-8, where each ill-formed byte
    // becomes U+FFFD and a zero byte ends the text.
    const struct {
        const char* what;
        std::string bytes;
        Pairs pairs;
    } cases[] = {
        {"empty file", "", {}},
        {"odd byte count", Utf16Bytes(u"k=v") + "Z", {{u"k", u"v"}}},
        {"single byte", "k", {}},
        {"zero units only", std::string(8, '\0'), {}},
        {"text without =", Utf16Bytes(u"just text\r\n"), {}},
        {"only an empty value", Utf16Bytes(u"k=\r\n"), {}},
        {"unpaired surrogate kept as it stands", Utf16Bytes(u"k=\xD800"), {{u"k", u"\xD800"}}},
        // As iconv -t UTF-16 and text editors save them.
        {"little-endian mark", std::string("\xFF\xFE" "k\0=\0v\0\r\0\n\0", 12), {{u"k", u"v"}}},
        {"big-endian mark", std::string("\xFE\xFF\0k\0=\0v\0\r\0\n\0m\0=\0" "1", 18), {{u"k", u"v"}, {u"m", u"1"}}},
        {"big-endian mark alone", std::string("\xFE\xFF", 2), {}},
        {"UTF-8 mark", "\xEF\xBB\xBF" "k=v\r\nname=Caf\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80\r\n",
         {{u"k", u"v"}, {u"name", u"Caf\u00E9 \u4E2D\U0001F600"}}},
        {"UTF-8 mark, last line without its end", "\xEF\xBB\xBF" "a=1\nb=2", {{u"a", u"1"}, {u"b", u"2"}}},
        {"UTF-8 mark, ill-formed bytes replaced", "\xEF\xBB\xBF" "k=\xC0\xAFx", {{u"k", u"\uFFFD\uFFFDx"}}},
        {"UTF-8 mark, zero byte ends the text", std::string("\xEF\xBB\xBF" "k=v\r\n\0m=1", 11), {{u"k", u"v"}}},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", {}},
        {"UTF-8 mark, text without =", "\xEF\xBB\xBF" "just text\r\n", {}},
        // Without its mark UTF-8 is read as UTF-16: units with no "=" among them.
        {"UTF-8 without a mark", "k=v\r\nm=1\r\n", {}},
    };
    for (const auto& c : cases) {
        Put("d.loc", c.bytes);
        CStrLocTable t;
        ASSERT_TRUE(t.SetValue(u"old", u"1"));
        // Only an empty file fails, whatever pairs the others give.
        const bool read = !c.bytes.empty();
        EXPECT_EQ(t.Load(u"d.loc", false), read) << c.what;
        EXPECT_EQ(Contents(t), c.pairs) << c.what;

        // Merged, a file without pairs leaves the table as it was.
        CStrLocTable merged;
        ASSERT_TRUE(merged.SetValue(u"old", u"1"));
        // Merged loads expect the file's pairs plus "old", since no case sets that key.
        Pairs expected = c.pairs;
        expected.emplace(u"old", u"1");
        EXPECT_EQ(merged.Load(u"d.loc", true), read) << c.what;
        EXPECT_EQ(Contents(merged), expected) << c.what;

        // The same bytes in memory, at an odd address too.
        for (const size_t shift : {size_t{0}, size_t{1}}) {
            std::string copy(shift, '\0');
            copy += c.bytes;
            CStrLocTable fromBytes;
            EXPECT_EQ(fromBytes.ParseBytes(copy.data() + shift, c.bytes.size(), false), read)
                << c.what << " at +" << shift;
            EXPECT_EQ(Contents(fromBytes), c.pairs) << c.what << " at +" << shift;
        }
    }
}

} // namespace
