/*
 * Checks the extension fallback table and the name swap built on it. Filling the table gives
 * thirteen one-way pairs, even when it is filled twice. Lookups match case exactly and accept
 * null, and a pair can be replaced. Once the file layer is released, a lookup hands back the
 * caller's own pointer. GetFallbackFileName swaps only the last extension, and it returns the
 * caller's pointer whenever no swap applies.
 */
#include "core/ext_fallback.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_layer.h"
#include "platform/text_convert.h"

namespace {

using namespace QX20;

// The table is filled before each test and dropped with the file layer afterwards, so a change
// such as png to b does not carry into the next test.
class ExtFallback : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitExtFallbackTable()); }
    void TearDown() override { ReleaseFileLayer(); }
};

TEST_F(ExtFallback, TableHoldsTheThirteenOneWayPairs) {
    const std::pair<std::u16string, std::u16string> pairs[] = {
        {u"png", u"a"},   {u"jpg", u"r"},  {u"xml", u"ctf"},  {u"loc", u"ctd"},  {u"map", u"csf"},
        {u"fxo", u"csh"}, {u"gef", u"fx"}, {u"gui3", u"wnd"}, {u"glv2", u"dat"}, {u"mov", u"vs"},
        {u"ogv", u"vd"},  {u"ogg", u"sd"}, {u"tf3", u"fn"},
    };
    // A second fill must still leave exactly 13 entries, so filling has to start from an empty
    // table rather than append.
    ASSERT_TRUE(InitExtFallbackTable());  // again: refilled, not doubled
    ASSERT_NE(g_ExtFallbackTable, nullptr);
    EXPECT_EQ(g_ExtFallbackTable->GetCount(), 13);
    for (const auto& [ext, fallback] : pairs) {
        const char16_t* got = GetExtFallback(ext.c_str());
        ASSERT_NE(got, nullptr) << qxplat::Utf16ToUtf8(ext);
        EXPECT_EQ(std::u16string(got), fallback);
        // The pairs run one way only: a fallback extension has no fallback of its own.
        EXPECT_EQ(GetExtFallback(fallback.c_str()), nullptr) << qxplat::Utf16ToUtf8(fallback);
    }
    EXPECT_EQ(GetExtFallback(nullptr), nullptr);
    // Matching is case-sensitive, so the upper-case form finds nothing.
    EXPECT_EQ(GetExtFallback(u"PNG"), nullptr);
    EXPECT_TRUE(SetExtFallback(u"png", u"b"));
    EXPECT_EQ(std::u16string(GetExtFallback(u"png")), u"b");
    EXPECT_FALSE(SetExtFallback(nullptr, u"x"));
    EXPECT_FALSE(SetExtFallback(u"x", nullptr));

    ReleaseFileLayer();
    EXPECT_EQ(g_ExtFallbackTable, nullptr);
    const char16_t* ext = u"png";
    // Without a table the lookup returns the very pointer it was given, not null and not a copy.
    EXPECT_EQ(GetExtFallback(ext), ext);  // no table: the extension itself
}

TEST_F(ExtFallback, FallbackNameReplacesTheLastExtension) {
    const struct {
        const char16_t* name;
        const char16_t* answer;  // null: the caller's own text
    } cases[] = {
        {u"data\\level1.glv2", u"data\\level1.dat"},
        {u"Textures\\Sky.jpg", u"Textures\\Sky.r"},
        {u"ui\\main.wnd", nullptr},
        {u"picture.PNG", nullptr},
        {u"readme", nullptr},
        {u"levels.v2\\readme", nullptr},
        {u"trailing.", nullptr},
        {u"two.png.png", u"two.png.a"},
    };
    for (const auto& c : cases) {
        // In "levels.v2\\readme" the only dot lies in a folder name, and "trailing." has an empty
        // extension. Neither has an entry, so both come back as the caller's pointer.
        // "two.png.png" changes only its final extension.
        const char16_t* got = GetFallbackFileName(c.name);
        ASSERT_NE(got, nullptr);
        if (c.answer) {
            EXPECT_EQ(std::u16string(got), c.answer) << qxplat::Utf16ToUtf8(c.name);
        } else {
            EXPECT_EQ(got, c.name) << qxplat::Utf16ToUtf8(c.name);
        }
    }
    EXPECT_EQ(GetFallbackFileName(nullptr), nullptr);
    // The shared answer handed back in: a fallback has no fallback of its own.
    const char16_t* first = GetFallbackFileName(u"a.ogg");
    EXPECT_EQ(std::u16string(first), u"a.sd");
    EXPECT_EQ(std::u16string(GetFallbackFileName(first)), u"a.sd");
}

} // namespace
