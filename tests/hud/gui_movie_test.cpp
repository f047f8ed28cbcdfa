// The movie control: its record, loading through the manager, the end
// message on the movie clock (every update once the movie has run out, once
// a pass with "Loop"), the next chunk and the skip, hits and copies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/gui_support.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_movie.h"
#include "hud/hud_register.h"
#include "movie/movie_chunk.h"
#include "movie/movie_controller.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

// A movie of chunks lasting the given seconds (a float lerp each, bound to nothing).
bool WriteMovie(const std::string& path, const std::vector<float>& durations)
{
    // Each duration becomes a chunk with one float lerp whose action time is that duration, and
    // time markers at 0 and at half the duration.
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    for (float d : durations) {
        auto chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
        auto lerp = CRefPtr<CGMovieIntervalFloatParamController>::Adopt(new CGMovieIntervalFloatParamController);
        lerp->m_fActionTime = d;
        chunk->AddController(lerp.Get());
        chunk->m_arrTimeMarkers = {0.0f, d / 2.0f};
        movie->AddChunk(chunk.Get());
    }
    CGFile file;
    // The movie is written only if the file could be created.
    const bool written = file.Create(qxtest::Wide(path).c_str()) && movie->Write(file);
    // Clearing the movie before its reference drops lets go of the chunks it holds.
    movie->Clear();
    return written;
}

// Gives a renderer, a manager rooted in the test directory with a 1024x768 screen, a window with a
// recording handler, a full-screen movie control named "movie_2", and two movie files: two.vs with
// chunks of 1.0 and 0.5 seconds, and one.vs with one chunk of 1.0 second.
class MovieControl : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        RegisterGUIControls();
        RegisterHUDControls();
        m_root = qxtest::Wide(m_dir.Path());
        // Both the current folder and the manager's root are the test directory, which is where
        // the movie files are written.
        ASSERT_TRUE(SetCurrentFolder(m_root.c_str(), true));
        ASSERT_NE(Start(1920, 1080), nullptr);
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, m_root.c_str()));
        m_manager->SetScreenRect(0, 0, 1024, 768);
        m_wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
        m_wnd->SetManager(m_manager.Get());
        m_wnd->SetHandler(&m_handler);
        m_movie = CRefPtr<CGUIMovie3>::Adopt(new CGUIMovie3());
        m_movie->SetID(u"movie_2");
        m_movie->m_rcArea.Set(0, 0, 1024, 768);
        ASSERT_TRUE(m_wnd->AddChild(m_movie.Get()));
        ASSERT_TRUE(WriteMovie(m_dir / "two.vs", {1.0f, 0.5f}));
        ASSERT_TRUE(WriteMovie(m_dir / "one.vs", {1.0f}));
    }
    void TearDown() override
    {
        // The window and the movie are cleared and released before the manager cleans up, and the
        // renderer is torn down before the home folder is freed.
        m_wnd->Clear();
        m_movie->Clear();
        m_wnd.Reset();
        m_movie.Reset();
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
        g_HomeFolder.Free();
    }
    // Counts the end messages from "movie_2" in the record without draining it, so EndTicks can
    // compare the counts before and after each update.
    int Ends() const
    {
        int n = 0;
        for (const CGUIMsg3& m : m_handler.m_messages)
            n += m.m_nMsgID == c_nGUIMsg3_MovieCtrlPlayEnd && m.m_strCtrlID.Equals(u"movie_2") ? 1 : 0;
        return n;
    }
    // The ticks on which the end message came, over a run of updates.
    std::vector<int> EndTicks(int ticks, float dt)
    {
        std::vector<int> at;
        for (int tick = 1; tick <= ticks; ++tick) {
            const int before = Ends();
            m_movie->Update(dt);
            if (Ends() > before)
                at.push_back(tick);
        }
        return at;
    }
    // The frames a chunk lets pass after its selection: the movie's and its own.
    int SkippedAfterSelection(int chunk) const
    {
        // The movie's own skip counter is added to the chunk's.
        return m_movie->PeekMovie()->GetSkipCounter() + m_movie->PeekMovie()->PeekChunk(chunk)->GetSkipCounter();
    }

    std::u16string m_root;
    CRefPtr<CGUIManager3> m_manager;
    CRefPtr<CGUIWnd3> m_wnd;
    CRefPtr<CGUIMovie3> m_movie;
    guitest::CRecordingHandler m_handler;
};

} // namespace

TEST_F(MovieControl, TheEndComesOnTheTickTheDurationsAndSkipCountersGiveAndOnEveryLaterOne)
{
    ASSERT_TRUE(m_movie->LoadMovie(u"two.vs", nullptr, nullptr));
    ASSERT_TRUE(m_movie->PeekMovie()->IsPlaying());
    // Quarter seconds are exact in binary: chunk 0 runs 4 ticks, chunk 1 two.
    const int first = SkippedAfterSelection(0);
    // The tick after chunk 0's last moves on: chunk 1's skip counters then run.
    int tick = 0;
    for (; tick < first + 4; ++tick)
        m_movie->Update(0.25f);
    EXPECT_EQ(m_movie->PeekMovie()->GetCurrentChunkIndex(), 0);
    m_movie->Update(0.25f);
    ++tick;
    EXPECT_EQ(m_movie->PeekMovie()->GetCurrentChunkIndex(), 1);
    const int second = SkippedAfterSelection(1);
    // Counted from the switch, the end comes after chunk 1's skip counters, its 2 ticks and one
    // more; with skip counters of 0 that is tick 3. It then fires again on every later tick while
    // the chunk stays at 1.
    const int endTick = second + 2 + 1;
    EXPECT_EQ(EndTicks(endTick + 3, 0.25f), (std::vector<int>{endTick, endTick + 1, endTick + 2, endTick + 3}));
    EXPECT_EQ(m_movie->PeekMovie()->GetCurrentChunkIndex(), 1);
}

TEST_F(MovieControl, WithLoopTheEndComesOncePerPassAndTheMovieStartsOver)
{
    m_movie->m_dwMovieFlags = kGUIMovie_Loop;
    ASSERT_TRUE(m_movie->LoadMovie(u"one.vs", nullptr, nullptr));
    // One pass is the skip counters, 4 ticks and one more; with counters of 0 that is 5, so the
    // ends land on ticks 5, 10 and 15.
    const int pass = SkippedAfterSelection(0) + 4 + 1;
    EXPECT_EQ(EndTicks(3 * pass, 0.25f), (std::vector<int>{pass, 2 * pass, 3 * pass}));
    EXPECT_EQ(m_movie->PeekMovie()->GetCurrentChunkIndex(), 0);
    EXPECT_TRUE(m_movie->PeekMovie()->IsPlaying());
}

TEST_F(MovieControl, NextChunkOnTheLastIsTheEndAndSkipGoesByMarkers)
{
    // With no movie loaded, both calls return false.
    EXPECT_FALSE(m_movie->NextChunk());
    EXPECT_FALSE(m_movie->Skip());
    ASSERT_TRUE(m_movie->LoadMovie(u"two.vs", nullptr, nullptr));
    CGMovie* movie = m_movie->PeekMovie();
    const int skipped = SkippedAfterSelection(0);
    // After the skip counters and one more tick, chunk 0 has started to run.
    for (int i = 0; i < skipped + 1; ++i)
        m_movie->Update(0.25f);
    // The marker half way first; past the last marker, the next chunk.
    EXPECT_TRUE(m_movie->Skip());
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 0);
    EXPECT_FLOAT_EQ(movie->PeekChunk(0)->GetTime(), 0.5f);
    m_movie->Update(0.25f);
    EXPECT_TRUE(m_movie->Skip());
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 1);
    EXPECT_EQ(Ends(), 0);
    // NextChunk on the last chunk posts the end and stays on chunk 1; with Loop set, it posts the
    // end and starts over at chunk 0.
    EXPECT_TRUE(m_movie->NextChunk());
    EXPECT_EQ(Ends(), 1);
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 1);
    m_movie->m_dwMovieFlags = kGUIMovie_Loop;
    EXPECT_TRUE(m_movie->NextChunk());
    EXPECT_EQ(Ends(), 2);
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 0);
}

TEST_F(MovieControl, LoadingKeepsOrDropsTheOldMovie)
{
    ASSERT_TRUE(m_movie->LoadMovie(u"one.vs", nullptr, nullptr));
    CGMovie* first = m_movie->PeekMovie();
    // No name: the old movie stays.
    EXPECT_FALSE(m_movie->LoadMovie(u"", nullptr, nullptr));
    EXPECT_EQ(m_movie->PeekMovie(), first);
    // A file that does not load: the old movie is gone.
    EXPECT_FALSE(m_movie->LoadMovie(u"missing.vs", nullptr, nullptr));
    EXPECT_EQ(m_movie->PeekMovie(), nullptr);
    // A callback answering -1 aborts the load.
    EXPECT_FALSE(m_movie->LoadMovie(u"one.vs", [](float, void*) { return -1; }, nullptr));
    EXPECT_EQ(m_movie->PeekMovie(), nullptr);
    // Without a manager nothing loads.
    auto alone = CRefPtr<CGUIMovie3>::Adopt(new CGUIMovie3());
    EXPECT_FALSE(alone->LoadMovie(u"one.vs", nullptr, nullptr));
}

TEST_F(MovieControl, HitsTheAreaOnlyWithAMovieAndCopiesShareIt)
{
    // The x offset of 10 shifts the area to 110..310, so x = 310 hits at the edge while x = 105
    // misses, and the depth comes from the z of 2.
    m_movie->m_rcArea.Set(100, 100, 300, 200, 0);
    m_movie->m_vPos.Set(10, 0, 2);
    float depth = 0.0f;
    EXPECT_FALSE(m_movie->HitTest(150, 150, &depth, false));
    ASSERT_TRUE(m_movie->LoadMovie(u"one.vs", nullptr, nullptr));
    EXPECT_TRUE(m_movie->HitTest(310, 200, &depth, false));
    EXPECT_FLOAT_EQ(depth, 2.0f);
    EXPECT_FALSE(m_movie->HitTest(105, 150, &depth, false));
    CGRect rc;
    EXPECT_TRUE(m_movie->GetRect(rc));
    EXPECT_EQ(rc, (CGRect{110, 100, 310, 200, 0}));
    m_movie->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    // Once the control is hidden, a hit test with the last argument true fails.
    EXPECT_FALSE(m_movie->HitTest(150, 150, &depth, true));
    auto copy = CRefPtr<CGUIControl3>::Adopt(m_movie->CloneControl());
    ASSERT_TRUE(copy);
    // The clone points at the same movie object as the original.
    EXPECT_EQ(static_cast<CGUIMovie3*>(copy.Get())->PeekMovie(), m_movie->PeekMovie());
    copy->Clear();
}

TEST_F(MovieControl, TheWindowFileRecordLoadsItsMovie)
{
    m_movie->m_strFilename.Assign(u"one.vs");
    m_movie->m_rcArea.Set(-1, -2, 3, 4, 5);
    m_movie->m_dwMovieFlags = kGUIMovie_Loop;
    // The record is the common control record, an int32 version of 1, the file name, five floats
    // for the area, and the movie flags as an int32.
    const std::string want =
        guitest::CommonRecord(u"movie_2", kGUICtrl_Visible | kGUICtrl_WantTU, {}, GUICLSID_Movie) +
        guitest::I32(1) + guitest::Str(u"one.vs") + guitest::F32(-1) + guitest::F32(-2) + guitest::F32(3) +
        guitest::F32(4) + guitest::F32(5) + guitest::I32(1);
    EXPECT_EQ(guitest::Written(*m_movie), want);
    // The control adds five edit parameters to the base set.
    EXPECT_EQ(m_movie->GetParamCount(), CGUIControl3::s_EditParams.GetTotalCount() + 5);
    EXPECT_EQ(m_movie->GetClassID(), 0x705);

    // Read inside the window: the manager is there, so the movie loads and plays.
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(want.size()));
    buf.Append(want.data(), static_cast<uint32_t>(want.size()));
    CGRecord r(buf, CGRecord::Mode::Read);
    // Read as a child of the window, the control reaches the manager, loads its movie and starts
    // it, and it writes back the same bytes.
    auto read = CRefPtr<CGUIControl3>::Adopt(LoadChild(m_wnd.Get(), r));
    ASSERT_TRUE(read);
    auto* movie = static_cast<CGUIMovie3*>(read.Get());
    ASSERT_NE(movie->PeekMovie(), nullptr);
    EXPECT_TRUE(movie->PeekMovie()->IsPlaying());
    EXPECT_EQ(guitest::Written(*movie), want);
    read->Clear();

    // An empty name loads nothing and hits nothing.
    guitest::ControlTree empty = guitest::ReadControl(
        guitest::CommonRecord(u"m", kGUICtrl_Visible, {}, GUICLSID_Movie) + guitest::I32(1) + guitest::Str(u"") +
        guitest::F32(0) + guitest::F32(0) + guitest::F32(100) + guitest::F32(100) + guitest::F32(0) + guitest::I32(0));
    ASSERT_TRUE(empty.Get());
    EXPECT_EQ(static_cast<CGUIMovie3*>(empty.Get())->PeekMovie(), nullptr);
    float depth = 0.0f;
    EXPECT_FALSE(empty.Get()->HitTest(50, 50, &depth, false));
}
