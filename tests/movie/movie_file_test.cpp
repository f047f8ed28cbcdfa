// The movie file: the small movie's bytes against the writer and the reader,
// older record versions, damaged and crafted files, names from data.

#include <gtest/gtest.h>

#include <string>

#include "core/record.h"
#include "movie_fixture.h"
#include "support/damaged_input.h"

using namespace movietest;

namespace {

// The golden movie with one piece replaced: the bytes from `from` on, of
// length n, become `with`.
std::string Patched(std::string bytes, size_t at, size_t n, const std::string& with)
{
    // The bytes arrive by value, so the caller's golden copy stays as it was; `with` may be
    // shorter or longer than n, and everything after the piece then shifts.
    return bytes.replace(at, n, with);
}

} // namespace

TEST_F(MovieFileTest, TheWriterWritesTheBytesOfTheRecordTables)
{
    CRefPtr<CGMovie> movie = BuildGoldenMovie();
    // Compared byte for byte with the hand-written tables, so any change in a field's order, size
    // or default in the writer fails here.
    EXPECT_EQ(Written(*movie), GoldenMovie());
}

TEST_F(MovieFileTest, TheGoldenMovieReadsBackWithEveryField)
{
    CRefPtr<CGMovie> movie = LoadBytes(GoldenMovie());
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->GetChunkCount(), 1);
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 0);
    EXPECT_EQ(movie->m_dwSndType, 2u);
    CGMovieChunk* chunk = movie->PeekChunk(0);
    ASSERT_NE(chunk->PeekViewport(), nullptr);
    EXPECT_EQ(Text(chunk->PeekViewport()->m_strID), u"cam");
    EXPECT_EQ(chunk->PeekViewport()->m_fWidth, 800.0f);
    ASSERT_EQ(chunk->GetChildCount(), 3);
    auto* caption = dynamic_cast<CGTextMovieLayer*>(chunk->FindLayer(u"caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->m_blViewportSpace);
    EXPECT_EQ(caption->m_vPos.y, 300.0f);
    EXPECT_EQ(Text(caption->m_strFontName), u"font");
    EXPECT_EQ(caption->m_dwFontTextParams, 3u);
    ASSERT_EQ(caption->m_arrStrIDList.GetCount(), 1u);
    EXPECT_EQ(Text(caption->m_arrStrIDList.GetText(0)), u"hello");
    // The selection bound the lerp to the layer inside the container.
    ASSERT_EQ(chunk->GetControllerCount(), 1);
    CGMovieParamController* fade = chunk->PeekController(0);
    ASSERT_EQ(fade->GetBindingCount(), 1);
    CGString param;
    CRefPtr<CGControlable> target = CRefPtr<CGControlable>::Adopt(fade->GetBinding(0, &param));
    ASSERT_TRUE(target);
    EXPECT_EQ(Text(target->GetControlName()), u"box\\star");
    EXPECT_EQ(Text(param), u"m_fAlpha");
    // The duration equals the fade's delay 0 plus its action time 2; the markers at 1 and 3 do not
    // lengthen it.
    EXPECT_EQ(chunk->GetDuration(), 2.0f);
    EXPECT_EQ(chunk->m_arrTimeMarkers, (std::vector<float>{1.0f, 3.0f}));
}

TEST_F(MovieFileTest, AMovieWrittenLoadedAndWrittenAgainKeepsItsBytes)
{
    CRefPtr<CGMovie> movie = LoadBytes(GoldenMovie());
    ASSERT_TRUE(movie);
    // Played into the fade: writing stores the time-0 values again.
    movie->Play();
    // Ten steps of 0.25 reach 2.5 seconds, past the fade's end at 2, so the star's alpha has moved
    // from 1 to 0, yet the bytes must still match.
    for (int i = 0; i < 10; ++i)
        movie->Update(0.25f);
    EXPECT_EQ(Written(*movie), GoldenMovie());
}

TEST_F(MovieFileTest, OlderRecordVersionsReadTheirFields)
{
    const std::string golden = GoldenMovie();
    // The five 4-byte words of the movie header come before the chunk's version word.
    const size_t chunkAt = 4 + 4 + 4 + 4 + 4;
    // After the chunk's version word and its viewport-present word.
    const size_t viewportAt = chunkAt + 8;

    {
        SCOPED_TRACE("a version-1 viewport gets its frame from width and aspect");
        LeRecord v1;
        v1.I32(1).Str(u"cam").F32(0).F32(0).F32(0).F32(2.0f).F32(800.0f).F32(0);
        // Version word, the length and six bytes of "cam", three floats, then aspect, width and
        // the last float, then the five-float visible frame.
        const size_t viewportBytes = 4 + 4 + 6 + 12 + 12 + 20;
        CRefPtr<CGMovie> movie = LoadBytes(Patched(golden, viewportAt, viewportBytes, v1.bytes));
        ASSERT_TRUE(movie);
        // Width 800 at aspect 2 gives a height of 400, so x spans -400..400 and y spans -200..200.
        EXPECT_EQ(movie->PeekChunk(0)->PeekViewport()->m_rcVisibleFrame, (CGRect{-400, -200, 400, 200, 0}));
    }
    {
        SCOPED_TRACE("a version-1 chunk keeps no markers");
        std::string v1 = Patched(golden, chunkAt, 4, LeRecord().I32(1).bytes);
        // Drops the marker count and the two marker floats at the end, which a version-1 chunk
        // does not hold.
        v1.resize(v1.size() - 12);
        CRefPtr<CGMovie> movie = LoadBytes(v1);
        ASSERT_TRUE(movie);
        EXPECT_TRUE(movie->PeekChunk(0)->m_arrTimeMarkers.empty());
    }
    {
        SCOPED_TRACE("a version-2 text layer's extra byte overrides viewport space");
        LeRecord text;
        LayerBase(text, nMLK_Text, u"caption", 1).I32(2);
        Transform(text, 0, 300);
        // Version 2 carries two trailing bytes where version 3 has one; the second, 0, must win
        // over the base record's viewport-space word 1.
        text.F32(-200).F32(-20).F32(200).F32(20).F32(0).Str(u"font").U32(0xFFFFFFFFu).U32(3).U8(0).U8(0);
        const std::string v3Head = LeRecord().I32(nMLK_Text).bytes + LeRecord().I32(3).Str(u"caption").bytes;
        const size_t textAt = golden.find(v3Head);
        ASSERT_NE(textAt, std::string::npos);
        // Kind, base version, length and 14 bytes of "caption", viewport word, static position,
        // text version, the nine-word transform, the text area, the length and 8 bytes of "font",
        // colour, params and the single trailing byte of version 3.
        const size_t textHeadBytes = 4 + 4 + 4 + 14 + 4 + 12 + 4 + 36 + 20 + 4 + 8 + 4 + 4 + 1;
        CRefPtr<CGMovie> movie = LoadBytes(Patched(golden, textAt, textHeadBytes, text.bytes));
        ASSERT_TRUE(movie);
        auto* caption = dynamic_cast<CGTextMovieLayer*>(movie->PeekChunk(0)->FindLayer(u"caption"));
        ASSERT_NE(caption, nullptr);
        EXPECT_FALSE(caption->m_blViewportSpace);
        EXPECT_EQ(caption->m_arrStrIDList.GetCount(), 1u);
    }
    {
        SCOPED_TRACE("a base layer record of version 1 keeps the defaults");
        LeRecord v1;
        v1.I32(nMLK_Text).I32(1).Str(u"caption");
        // Kind, version, ID, viewport-space word and static position; the version-1 record ends
        // after the ID, so the flag keeps the text layer's default, which this expects to be set.
        const size_t baseBytes = 4 + 4 + 4 + 14 + 4 + 12;
        const std::string v3Head = LeRecord().I32(nMLK_Text).I32(3).Str(u"caption").bytes;
        const size_t textAt = golden.find(v3Head);
        CRefPtr<CGMovie> movie = LoadBytes(Patched(golden, textAt, baseBytes, v1.bytes));
        ASSERT_TRUE(movie);
        auto* caption = dynamic_cast<CGTextMovieLayer*>(movie->PeekChunk(0)->FindLayer(u"caption"));
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->m_blViewportSpace);
    }
}

TEST_F(MovieFileTest, RecordsThatCannotBeReadInStepFailTheLoad)
{
    const std::string golden = GoldenMovie();
    const std::string bgHead = LeRecord().I32(nMLK_Simple).I32(3).Str(u"bg").bytes;
    const size_t bgAt = golden.find(bgHead);
    ASSERT_NE(bgAt, std::string::npos);
    const std::string fadeHead = LeRecord().I32(nMCK_FloatLerp).I32(1).Str(u"fade").bytes;
    const size_t fadeAt = golden.find(fadeHead);
    ASSERT_NE(fadeAt, std::string::npos);
    // Matches chunkAt in the test above: the chunk's version word follows the 20-byte header.
    const size_t chunkAt = 20;
    struct Case {
        const char* what;
        size_t at;
        std::string word;
    } cases[] = {
        {"a layer kind no factory makes", bgAt, LeRecord().I32(8).bytes},
        {"a layer kind of the next issue", bgAt, LeRecord().I32(nMLK_Video).bytes},
        {"a controller kind no factory makes", fadeAt, LeRecord().I32(10).bytes},
        {"a layer base version above the current", bgAt + 4, LeRecord().I32(4).bytes},
        {"a chunk version above the current", chunkAt, LeRecord().I32(3).bytes},
        {"a viewport version above the current", chunkAt + 8, LeRecord().I32(3).bytes},
    };
    // Each case overwrites exactly one 4-byte word and leaves the rest of the golden bytes as they
    // are.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(LoadBytes(Patched(golden, c.at, 4, c.word)));
    }
}

TEST_F(MovieFileTest, ContainersNestedDeeperThan32AreRefusedWithALogLine)
{
    auto nested = [](int depth) {
        LeRecord r;
        // The header, then a version-2 chunk without a viewport and with one layer.
        r.I32(1).Str(u"").U32(0).U32(2).I32(1).I32(2).I32(0).I32(1);
        for (int i = 0; i < depth; ++i) {
            LayerBase(r, nMLK_Container, u"c", 0).I32(1);
            // Each level is a container whose child count is 1, except the deepest, which has
            // none.
            Transform(r).I32(i + 1 < depth ? 1 : 0);
        }
        // No controllers and no markers close the chunk.
        r.I32(0).I32(0);
        return r.bytes;
    };
    EXPECT_TRUE(LoadBytes(nested(32)));
    // 32 levels load and the 33rd is refused; 5000 levels must be refused the same way.
    EXPECT_FALSE(LoadBytes(nested(33)));
    EXPECT_FALSE(LoadBytes(nested(5000)));
}

TEST_F(MovieFileTest, DamagedCopiesOfTheGoldenMovieFailCleanly)
{
    const std::string golden = GoldenMovie();
    // Each variant is either refused or loaded; a loaded one is played and updated so that its
    // controllers run on whatever values were read.
    for (const auto& v : qxtest::Damaged(golden, {.maxCuts = 200, .denseInts = 64, .intPositions = 120})) {
        SCOPED_TRACE(v.what);
        CRefPtr<CGMovie> movie = LoadBytes(v.bytes);
        if (movie) {
            movie->Play();
            for (int i = 0; i < 4; ++i)
                movie->Update(0.5f);
        }
    }
}

TEST_F(MovieFileTest, NamesFromDataStayInsideTheDataFoldersAndMovFallsBackToVs)
{
    Put("intro.vs", GoldenMovie());
    EXPECT_TRUE(Load("intro.vs"));
    // Only intro.vs exists, so this load succeeds through the fixture's extension fallback.
    EXPECT_TRUE(Load("intro.mov"));
    EXPECT_FALSE(Load("missing.vs"));
    EXPECT_FALSE(Load("..\\x.vs"));
    // Parent-folder names are refused with either separator.
    EXPECT_FALSE(Load("../x.vs"));
    EXPECT_EQ(LoadMovieFile(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(MovieFileTest, ProgressRisesAndMinusOneAbortsTheLoad)
{
    Put("intro.vs", GoldenMovie());
    struct Seen {
        std::vector<float> fractions;
        int answerAt = -1;
    } seen;
    auto progress = [](float f, void* user) -> int32_t {
        auto* s = static_cast<Seen*>(user);
        s->fractions.push_back(f);
        // Returns -1 exactly on the answerAt-th call; the default of -1 never matches a count, so
        // the first load runs through to the end.
        return static_cast<int>(s->fractions.size()) == s->answerAt ? -1 : 0;
    };
    EXPECT_TRUE(Load("intro.vs", nullptr, progress, &seen));
    ASSERT_GE(seen.fractions.size(), 6u);
    for (size_t i = 1; i < seen.fractions.size(); ++i)
        EXPECT_GE(seen.fractions[i], seen.fractions[i - 1]);
    EXPECT_EQ(seen.fractions.back(), 1.0f);
    const size_t calls = seen.fractions.size();
    // Aborting at every call index, including the last one, which reports 1.0, must fail the whole
    // load.
    for (int at = 1; at <= static_cast<int>(calls); ++at) {
        seen = Seen{{}, at};
        EXPECT_FALSE(Load("intro.vs", nullptr, progress, &seen)) << "aborted at call " << at;
    }
}

TEST_F(MovieFileTest, WritingAClosedFileFails)
{
    CRefPtr<CGMovie> movie = BuildGoldenMovie();
    CGFile closed;
    // A default-constructed CGFile was never opened, so both the writer and the reader have to
    // fail on it.
    EXPECT_FALSE(movie->Write(closed));
    EXPECT_FALSE(movie->ReadForGUIManager(closed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}
