// The text line: the composed text, its layout box, counter and colour
// events, the hit box, and its record.

#include <gtest/gtest.h>

#include <string>

#include "level/event_bytes.h"
#include "level/object_records.h"
#include "objects/text_string.h"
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

// Line adds a text line to the world, named by the text id it shows, using the "mono" font. The
// record tests use the temporary folder.
class TextLine : public TextWorld {
protected:
    CGTextStringLevelObject* Line(const char16_t* id)
    {
        auto* line = Add<CGTextStringLevelObject>(LOTID_TextString);
        line->SetName(id);
        line->m_strFontName.Assign(u"mono");
        return line;
    }
    qxtest::TempDir m_dir;
};

// In these cases an empty prefix puts a single space before the number, and a non-empty prefix
// replaces that space. Counts 0 and 1 show the bare text unless forced. The count 3 shows with or
// without forcing.
TEST_F(TextLine, ComposesTheTextWithItsCounter)
{
    SetText(u"apples", u"Apples");
    struct Case {
        int32_t counter;
        bool force;
        const char16_t* prefix;
        const char16_t* expected;
    } cases[] = {
        {1, false, u"", u"Apples"},         {1, true, u"", u"Apples 1"},     {0, true, u"", u"Apples 0"},
        {0, false, u"", u"Apples"},         {3, false, u"", u"Apples 3"},    {3, false, u": x", u"Apples: x3"},
        {-2, true, u"", u"Apples -2"},      {1, true, u"#", u"Apples#1"},
    };
    CGTextStringLevelObject* line = Line(u"apples");
    for (const Case& c : cases) {
        line->m_nCounter = c.counter;
        line->m_blForceShowNumber = c.force;
        line->m_strCounterPrefix.Assign(c.prefix);
        EXPECT_EQ(std::u16string(line->ComposeText().c_str()), c.expected) << c.counter << " " << c.force;
    }
}

TEST_F(TextLine, UnknownIdIsShownAsItself)
{
    CGTextStringLevelObject* line = Line(u"no such id");
    line->RebuildText();
    ASSERT_EQ(line->GetLayout().GetLineCount(), 1);
    EXPECT_EQ(Text(line->GetLayout().GetLine(0)), u"no such id");
}

// "Hi" is 20 pixels wide, but the stored width rises to 100. The box is centred on the position:
// half the width either side, and half the 20-pixel line height above and below.
TEST_F(TextLine, NarrowWidthIsStoredBackAsTheMinimumAndTheBoxIsFullWidth)
{
    SetText(u"hi", u"Hi");
    CGTextStringLevelObject* line = Line(u"hi");
    line->m_fTextWidth = 50.0f;
    line->SetPosition(300.0f, 200.0f, 5.0f);
    line->RebuildText();
    EXPECT_EQ(line->m_fTextWidth, 100.0f);
    EXPECT_EQ(line->m_rcText, (CGRect{-50.0f, -10.0f, 50.0f, 10.0f, 0.0f}));
    // "Hi" is 20 pixels wide, yet the whole wrap width hits, edges included.
    float z = 0.0f;
    // The corner at (250, 190) is on the edge and still hits. The depth returned is the line's z
    // of 5.
    EXPECT_TRUE(line->HitTest(250.0f, 190.0f, &z));
    EXPECT_EQ(z, 5.0f);
    EXPECT_TRUE(line->HitTest(350.0f, 210.0f, nullptr));
    EXPECT_FALSE(line->HitTest(350.5f, 200.0f, nullptr));
    EXPECT_FALSE(line->HitTest(300.0f, 210.5f, nullptr));
}

TEST_F(TextLine, WithoutAFrameNothingIsRebuiltAndWithoutAFontTheBoxIsFlat)
{
    // This line was never added to the world. RebuildText leaves its width at 10 instead of
    // raising it to 100.
    auto loose = CRefPtr<CGTextStringLevelObject>::Adopt(new CGTextStringLevelObject());
    loose->m_fTextWidth = 10.0f;
    loose->RebuildText();
    EXPECT_EQ(loose->m_fTextWidth, 10.0f);

    CGTextStringLevelObject* line = Line(u"x");
    line->m_strFontName.Assign(u"missing");
    line->RebuildText();
    // An unknown font name leaves no font, no lines and a zero-height box.
    EXPECT_EQ(line->PeekFont(), nullptr);
    EXPECT_EQ(line->GetLayout().GetLineCount(), 0);
    EXPECT_EQ(line->m_rcText.Height(), 0.0f);
}

TEST_F(TextLine, CounterEventAddsWhateverItsOpcodeAndHidesTheLineAtZero)
{
    CGTextStringLevelObject* line = Line(u"t");
    line->m_nCounter = 3;
    // The line starts in its solved state, limited to the flags available to it.
    line->m_nFlags |= kSolvedStateBits & line->m_nAvailableFlags;
    // The second argument is the event's opcode. Whatever the opcode, the value is added: 3 + (-1)
    // = 2.
    auto set = CounterEvent(-1, 1);  // "Set" still adds
    line->OnEvent(set.Get());
    EXPECT_TRUE(set->IsProcessed());
    EXPECT_EQ(line->m_nCounter, 2);
    EXPECT_TRUE(line->m_nFlags & kFlagVisible);

    line->m_nCounter = 1;
    // 1 + (-1) = 0 hides the line. The text is rebuilt without the number, leaving the bare "t".
    line->OnEvent(CounterEvent(-1).Get());
    EXPECT_EQ(line->m_nCounter, 0);
    EXPECT_EQ(line->m_nFlags & kFlagVisible, 0u);
    EXPECT_EQ(Text(line->GetLayout().GetLine(0)), u"t");
    // The default alpha fade is available: the line fades out rather than vanishing.
    EXPECT_TRUE(line->m_nFlags & kFlagAlphaFadeOut);
}

TEST_F(TextLine, CommandStringRenamesAndRebuilds)
{
    SetText(u"pear", u"Pear");
    CGTextStringLevelObject* line = Line(u"apple");
    // The command's string becomes the line's new name. The text is looked up again under that id,
    // giving "Pear" in place of "apple".
    auto e = CmdString(u"pear");
    line->OnEvent(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_EQ(Text(line->GetName()), u"pear");
    EXPECT_EQ(Text(line->GetLayout().GetLine(0)), u"Pear");
}

TEST_F(TextLine, ColourEventElementsRecolourByType)
{
    struct Case {
        int32_t type;
        const char16_t* name;
        uint32_t font, grey;
    } cases[] = {
        {0, u"", 0xFF00FF00u, 0xFFFFFFFFu},               // Normal
        {1, u"", 0xFFFFFFFFu, 0xFFFFFFFFu},               // Over: nothing
        {2, u"", 0xFFFFFFFFu, 0xFFFFFFFFu},               // Click: nothing
        {3, u"", 0xFFFFFFFFu, 0xFF00FF00u},               // Disable: the grey colour only
        {4, u"Font color", 0xFF00FF00u, 0xFFFFFFFFu},     // by name
        {4, u"Grey Font color", 0xFFFFFFFFu, 0xFF00FF00u},
        {4, u"", 0xFF00FF00u, 0xFFFFFFFFu},               // a name without text matches the first
        {4, u"Back color", 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        CGTextStringLevelObject* line = Line(u"c");
        auto e = Event<CGColorEvent>();
        auto element = CRefPtr<CGColorEvent::CGColorEventElement>::Adopt(new CGColorEvent::CGColorEventElement());
        element->m_nPropertyType = c.type;
        element->m_strPropertyName.Assign(c.name);
        element->m_dwColor = 0xFF00FF00u;
        e->m_arrColors.Add(element.Get());
        line->OnEvent(e.Get());
        EXPECT_EQ(line->m_dwFontColor, c.font) << c.type;
        EXPECT_EQ(line->m_dwGreyFontColor, c.grey) << c.type;
        EXPECT_FALSE(e->IsProcessed());
    }
}

TEST_F(TextLine, CloneSharesTheFontAndTakesTheNameWithClone)
{
    CGTextStringLevelObject* line = Line(u"a");
    line->m_nCounter = 4;
    line->RebuildText();
    auto copy = CRefPtr<CGLevelObject>::Adopt(line->Clone());
    auto* clone = static_cast<CGTextStringLevelObject*>(copy.Get());
    EXPECT_EQ(clone->GetTypeID(), LOTID_TextString);
    // The clone's name is the source's name with "_clone" appended. It holds the same font object
    // and copies the counter and the laid-out line.
    EXPECT_EQ(Text(clone->GetName()), u"a_clone");
    EXPECT_EQ(clone->PeekFont(), line->PeekFont());
    EXPECT_EQ(clone->m_nCounter, 4);
    EXPECT_EQ(clone->GetLayout().GetLineCount(), 1);
}

// The text line's record after the base, current version, written by hand.
std::string LineRecord()
{
    // In order: version 5, position, alpha, font name, name (the text id), text width, font
    // colour, text params, counter, the force byte, grey colour and counter prefix. These match
    // the fields set in the test below.
    return I32(5) + Vec3(10.0f, 20.0f, 3.0f) + F32(0.5f) + Str(u"mono") + Str(u"greeting") + F32(240.0f) +
           I32(0xFF102030) + I32(0x3) + I32(7) + leveltest::Byte(1) + I32(0xFF404040) + Str(u"x");
}

TEST_F(TextLine, WritesTheGoldenRecordAndReadsItBack)
{
    auto line = CRefPtr<CGTextStringLevelObject>::Adopt(new CGTextStringLevelObject());
    line->m_vPos = {10.0f, 20.0f, 3.0f};
    line->m_fAlpha = 0.5f;
    line->m_strFontName.Assign(u"mono");
    line->SetName(u"greeting");
    line->m_fTextWidth = 240.0f;
    line->m_dwFontColor = 0xFF102030u;
    line->m_dwFontTextParams = 3;
    line->m_nCounter = 7;
    line->m_blForceShowNumber = true;
    line->m_dwGreyFontColor = 0xFF404040u;
    line->m_strCounterPrefix.Assign(u"x");
    // The type id comes first, then base record version 33 with the given flag words, then the
    // line's own part.
    const std::string golden = TypedBaseRecord(LOTID_TextString, 0x6, 0x18000006) + LineRecord();
    // The written bytes must match the golden record exactly, byte for byte.
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *line); }), golden);

    auto back = ReadObjectBytes(m_dir, golden);
    auto* read = dynamic_cast<CGTextStringLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_vPos, (CGVector3{10.0f, 20.0f, 3.0f}));
    EXPECT_EQ(Text(read->GetName()), u"greeting");
    EXPECT_EQ(read->m_nCounter, 7);
    EXPECT_TRUE(read->m_blForceShowNumber);
    EXPECT_EQ(read->m_dwGreyFontColor, 0xFF404040u);
    EXPECT_EQ(Text(read->m_strCounterPrefix.c_str()), u"x");
}

TEST_F(TextLine, VersionOneRecordKeepsTheNewerFieldsAtTheirDefaults)
{
    // A version-1 record stops after the text params. The counter, force flag, grey colour and
    // prefix all come from later versions.
    const std::string v1 = TypedBaseRecord(LOTID_TextString, 0x6, 0x18000006) + I32(1) + Vec3(1.0f, 2.0f, 0.0f) +
                           F32(1.0f) + Str(u"") + Str(u"old") + F32(100.0f) + I32(0xFFFFFFFF) + I32(0);
    int64_t left = -1;
    auto back = ReadObjectBytes(m_dir, v1, &left);
    auto* read = dynamic_cast<CGTextStringLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    // Zero bytes left means the reader consumed exactly the version-1 fields and read no further.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(read->m_nCounter, 1);
    EXPECT_FALSE(read->m_blForceShowNumber);
    EXPECT_EQ(read->m_dwGreyFontColor, 0xFFFFFFFFu);
}

TEST_F(TextLine, TruncatedOrNewerRecordFailsWithoutLeaking)
{
    const std::string whole = TypedBaseRecord(LOTID_TextString, 0x6, 0x18000006) + LineRecord();
    // Three cut points: one byte short, nine bytes short, and half the record.
    for (size_t cut : {whole.size() - 1, whole.size() - 9, whole.size() / 2}) {
        qxtest::FileWith in(m_dir, whole.substr(0, cut));
        auto o = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_TextString));
        int32_t id = 0;
        // The type id is consumed first, because ReadInto starts reading after it.
        ASSERT_TRUE(in.f.ReadInt32(id));
        EXPECT_FALSE(leveltest::ReadInto(*o, in.f)) << cut;
    }
    std::string newer = whole;
    // The line's own part starts right after the typed base record, so its first four bytes are
    // the class version. Raising 5 to 6 makes a version the reader refuses.
    const size_t classVersionAt = TypedBaseRecord(LOTID_TextString, 0x6, 0x18000006).size();
    newer.replace(classVersionAt, 4, I32(6));
    qxtest::FileWith in(m_dir, newer);
    auto o = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_TextString));
    int32_t id = 0;
    ASSERT_TRUE(in.f.ReadInt32(id));
    EXPECT_FALSE(leveltest::ReadInto(*o, in.f));
}

} // namespace
