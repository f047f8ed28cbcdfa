// The edit string: entries appended by command strings, the length limit,
// "cmd_clean", the solved bits and the record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/event_bytes.h"
#include "level/object_records.h"
#include "objects/edit_string.h"
#include "platform/text_convert.h"
#include "support/core_records.h"
#include "text_fixture.h"
#include "text_record_bytes.h"

using namespace QX20;
using namespace texttest;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

// Each test gets the text world, with its scene frame and monospaced font host, plus a temporary
// directory, m_dir, that the record test writes into and reads from.
class EditString : public TextWorld {
protected:
    // The factory makes the field and places it in the scene frame. Its fields are assigned
    // directly, so RebuildText runs last to bring the object's text in line with them.
    CGEditStringLevelObject* Field(const char16_t* trueValue, int32_t maxLen)
    {
        auto* f = Add<CGEditStringLevelObject>(LOTID_EditString);
        f->m_strFontName.Assign(u"mono");
        f->m_strTrueValue.Assign(trueValue);
        f->m_nMaxStrLen = maxLen;
        f->RebuildText();
        return f;
    }
    // Every entry, including "cmd_clean" and the empty id, has to mark its event processed.
    static void Type(CGEditStringLevelObject* f, const char16_t* id)
    {
        auto e = CmdString(id);
        f->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
    }
    // Solved only when every bit of kSolvedStateBits is set; a partly set mask counts as unsolved.
    static bool Solved(const CGEditStringLevelObject* f) { return (f->m_nFlags & kSolvedStateBits) == kSolvedStateBits; }
    qxtest::TempDir m_dir;
};

TEST_F(EditString, EntriesAreAppendedCutAndJudged)
{
    struct Step {
        const char16_t* id;
        const char16_t* value;
        bool solved;
    };
    // The true value is "1234" with a limit of 4. After "1234", the entry "5" would make five
    // characters and is cut back to "1234". After "123", the entry "45" appends two characters at
    // once, is cut the same way and solves the field.
    const std::vector<Step> steps = {
        {u"1", u"1", false},    {u"2", u"12", false},  {u"3", u"123", false}, {u"4", u"1234", true},
        {u"5", u"1234", true},  // the extra character is cut
        {u"cmd_clean", u"", false}, {u"123", u"123", false}, {u"45", u"1234", true},
        {u"", u"", false},      // an empty command clears as "cmd_clean" does
    };
    CGEditStringLevelObject* f = Field(u"1234", 4);
    for (const Step& s : steps) {
        Type(f, s.id);
        EXPECT_EQ(Text(f->m_strValue.c_str()), s.value) << qxplat::Utf16ToUtf8(Text(s.id));
        EXPECT_EQ(Solved(f), s.solved) << qxplat::Utf16ToUtf8(Text(s.id));
    }
}

TEST_F(EditString, EmptyTrueValueIsSolvedByTheFirstEntry)
{
    // The limit is -1, the value a version 1 record loads as. With an empty true value, any first
    // entry solves the field and clearing unsolves it.
    CGEditStringLevelObject* f = Field(u"", -1);
    EXPECT_FALSE(Solved(f));
    Type(f, u"anything");
    EXPECT_TRUE(Solved(f));
    Type(f, u"cmd_clean");
    EXPECT_FALSE(Solved(f));
}

TEST_F(EditString, BoxFollowsTheValue)
{
    CGEditStringLevelObject* f = Field(u"x", 0);
    // With the mono font, four characters give a box 40 wide and 20 high, centred on the origin.
    // An empty value keeps the height but has no width.
    f->SetValue(u"abcd");
    EXPECT_EQ(f->m_rcText, (CGRect{-20.0f, -10.0f, 20.0f, 10.0f, 0.0f}));
    f->SetValue(u"");
    EXPECT_EQ(f->m_rcText, (CGRect{0.0f, -10.0f, 0.0f, 10.0f, 0.0f}));
}

TEST_F(EditString, SavedPartialEntryIsJudgedAgainAfterLoading)
{
    // It is built with new rather than the factory and sits outside any frame, so only the fields
    // set here reach the record.
    auto f = CRefPtr<CGEditStringLevelObject>::Adopt(new CGEditStringLevelObject());
    f->m_vPos = {3.0f, 4.0f, 0.0f};
    f->m_strFontName.Assign(u"mono");
    f->SetName(u"code");
    f->m_strValue.Assign(u"12");
    f->m_strTrueValue.Assign(u"12");
    f->m_nMaxStrLen = 4;
    // The version 2 record holds the base record, the version, the position, then font, name,
    // value and true value in that order, with the length limit 4 as the last item.
    const std::string golden = TypedBaseRecord(LOTID_EditString, 0x6, 0x180000C7) + I32(2) + Vec3(3.0f, 4.0f, 0.0f) +
                               F32(1.0f) + Str(u"mono") + Str(u"code") + Str(u"12") + Str(u"12") + I32(0xFFFFFFFF) +
                               I32(3) + I32(4);
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f2) { return leveltest::WriteObject(f2, *f); }), golden);

    // Version 1 has no length limit.
    const std::string v1 = golden.substr(0, TypedBaseRecord(LOTID_EditString, 0x6, 0x180000C7).size()) + I32(1) +
                           golden.substr(TypedBaseRecord(LOTID_EditString, 0x6, 0x180000C7).size() + 4,
                                         golden.size() - TypedBaseRecord(LOTID_EditString, 0x6, 0x180000C7).size() - 8);
    // It starts at -1 so the check below shows ReadObjectBytes really reported what was left. A
    // result of 0 means the version 1 reader took every byte without asking for a limit.
    int64_t left = -1;
    auto old = ReadObjectBytes(m_dir, v1, &left);
    auto* older = dynamic_cast<CGEditStringLevelObject*>(old.Get());
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(older->m_nMaxStrLen, -1);

    auto back = ReadObjectBytes(m_dir, golden);
    auto* read = dynamic_cast<CGEditStringLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Text(read->m_strValue.c_str()), u"12");
    // Only once it sits in a frame and is relocalised is the loaded "12" judged against the true
    // value and its box rebuilt: two characters give width 20.
    Scene()->AddChild(read);
    read->Relocalise();
    EXPECT_TRUE(Solved(read));
    EXPECT_EQ(read->m_rcText.Width(), 20.0f);
}

} // namespace
