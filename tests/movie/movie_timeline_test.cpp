// The timeline: durations, seeks, markers, the controllers' writes and the
// movie's frame statuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie_fixture.h"
#include "render/renderer.h"

using namespace movietest;

namespace {

// Keeps the log in a function-local static, so every LoggingSoundLayer and the static Logged
// callback, which gets no layer, append to one shared list; each test clears it after its setup
// and before the calls it checks.
std::vector<std::string>& SoundLog()
{
    static std::vector<std::string> log;
    return log;
}

// A sound layer that logs what the sound controller sends it.
class LoggingSoundLayer : public CGSndMovieLayer {
public:
    // Only float-typed values are logged, as "seek" plus the value cut to an int, so a position of
    // 4.0 becomes "seek 4"; the value is then passed on so the base layer still takes it.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override
    {
        if (value.m_nType == nEPT_Float)
            SoundLog().push_back("seek " + std::to_string(static_cast<int>(value.m_fValue)));
        return CGSndMovieLayer::SetParamValue(name, value);
    }
    // Every controllable parameter, whatever its name, is routed to Logged, which is how the sound
    // controller's play and stop writes reach the log.
    ControlParamCallback GetControllableParamCallback(const char16_t*) override { return &Logged; }
    static void Logged(CEditParams*, const void* value)
    {
        // The value is read as a 32-bit play state; anything but nMSP_Play or nMSP_Stop is logged
        // as "other", so a stray state shows up as a mismatch against the expected log.
        const int32_t play = *static_cast<const int32_t*>(value);
        SoundLog().push_back(play == nMSP_Play ? "play" : play == nMSP_Stop ? "stop" : "other");
    }
};

// The controller is built with no binding, so on its own it only stretches the chunk's duration to
// delay plus action; a test binds it to make it write values running from 'from' to 'to' over the
// action time.
CRefPtr<CGMovieIntervalFloatParamController> FloatLerp(float delay, float action, float from, float to)
{
    auto c = CRefPtr<CGMovieIntervalFloatParamController>::Adopt(new CGMovieIntervalFloatParamController);
    c->m_fStartDelay = delay;
    c->m_fActionTime = action;
    c->m_fStartValue = from;
    c->m_fEndValue = to;
    return c;
}

// A chunk that clears itself (its layers link back to it).
struct Chunk {
    Chunk() : chunk(CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk)) {}
    ~Chunk() { chunk->Clear(); }
    // Lets a test call chunk methods as chunk->Method(); chunk.chunk.Get() gives the raw pointer
    // where one is needed.
    CGMovieChunk* operator->() const { return chunk.Get(); }
    CRefPtr<CGMovieChunk> chunk;
};

// The layer is added as a child of the chunk, and the returned pointer lets the test read the
// members that controllers write.
CRefPtr<CGSimpleMovieLayer> AddPicture(CGMovieChunk* chunk, const char16_t* id)
{
    auto layer = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    layer->SetID(id);
    chunk->AddChild(layer.Get());
    return layer;
}

} // namespace

TEST(MovieChunkTimeline, TheDurationIsTheLatestControllerEndAndTheChunkEndsThere)
{
    struct Case {
        std::vector<std::pair<float, float>> controllers;  // delay, action
        float duration;
    } cases[] = {
        {{{1, 2}, {0, 4}}, 4.0f},
        {{}, 0.0f},
        {{{-3, 1}}, 0.0f},
        {{{2, 0.5f}}, 2.5f},
    };
    for (const Case& c : cases) {
        Chunk chunk;
        for (auto [delay, action] : c.controllers)
            chunk->AddController(FloatLerp(delay, action, 0, 1).Get());
        // The duration is the largest delay plus action: {1,2} and {0,4} give max(3, 4) = 4,
        // {2,0.5} gives 2.5, and both no controllers and {-3,1}, which ends at -2, give 0.
        EXPECT_EQ(chunk->UpdateDuration(), c.duration);
        int updates = 0;
        // Counts the half-second steps that answer 1; the cap of 100 ends the loop even if a chunk
        // never stops answering 1.
        while (chunk->Update(0.5f) == 1 && updates < 100)
            ++updates;
        // A chunk of duration d must answer 1 for exactly d / 0.5 steps, e.g. 8 steps for 4, and a
        // duration of 0 answers otherwise on the first step.
        EXPECT_EQ(updates, static_cast<int>(c.duration / 0.5f)) << "duration " << c.duration;
    }
}

TEST(MovieChunkTimeline, ASeekResetsToTheEarliestControllerThenAppliesEveryStartedOne)
{
    Chunk chunk;
    CRefPtr<CGSimpleMovieLayer> pic = AddPicture(chunk.chunk.Get(), u"pic");
    CRefPtr<CGMovieIntervalFloatParamController> a = FloatLerp(0, 2, 0, 1);
    // a writes alpha 0 to 1 over 0..2 s and b writes 10 to 20 over 5..6 s, both on the same
    // member.
    CRefPtr<CGMovieIntervalFloatParamController> b = FloatLerp(5, 1, 10, 20);
    ASSERT_TRUE(a->Bind(pic.Get(), u"m_fAlpha"));
    ASSERT_TRUE(b->Bind(pic.Get(), u"m_fAlpha"));
    chunk->AddController(a.Get());
    chunk->AddController(b.Get());
    chunk->UpdateDuration();
    // At 1 only a has started and is halfway, 0.5; at 7 both are done and b's end value 20
    // remains; seeking back to 1 gives 0.5 again and to 0 gives 0, so a backward seek undoes b; at
    // 5.5 b is halfway, 15.
    const std::pair<float, float> seeks[] = {{1.0f, 0.5f}, {7.0f, 20.0f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {5.5f, 15.0f}};
    for (auto [time, alpha] : seeks) {
        chunk->SetTime(time);
        EXPECT_FLOAT_EQ(pic->m_fAlpha, alpha) << "seek to " << time;
    }
}

TEST(MovieChunkTimeline, AFloatLerpWritesFromItsDelayAndHoldsItsEndValue)
{
    Chunk chunk;
    CRefPtr<CGSimpleMovieLayer> pic = AddPicture(chunk.chunk.Get(), u"pic");
    CRefPtr<CGMovieIntervalFloatParamController> lerp = FloatLerp(1, 2, 10, 20);
    ASSERT_TRUE(lerp->Bind(pic.Get(), u"m_fAlpha"));
    chunk->AddController(lerp.Get());
    // A second controller keeps the chunk running past the lerp's end.
    chunk->AddController(FloatLerp(0, 10, 0, 0).Get());
    chunk->UpdateDuration();
    // A value no controller writes, so it shows whether the lerp touched the member before its
    // delay.
    pic->m_fAlpha = -1.0f;
    // 0.5 s is before the 1 s delay, so alpha stays -1; 1.5 more reaches 2 s, halfway through
    // 1..3, giving 15; 1 more reaches the end at 3 s, 20; 4 more reaches 7 s and 20 is held.
    const std::pair<float, float> steps[] = {{0.5f, -1.0f}, {1.5f, 15.0f}, {1.0f, 20.0f}, {4.0f, 20.0f}};
    for (auto [dt, alpha] : steps) {
        chunk->Update(dt);
        EXPECT_FLOAT_EQ(pic->m_fAlpha, alpha);
    }
    // Without an action time nothing is written, a seek included, but the start value.
    lerp->m_fActionTime = 0.0f;
    pic->m_fAlpha = -1.0f;
    // The duration is not recomputed after the action time changes; the 0..10 s controller keeps
    // the 2 s seek inside the chunk either way.
    chunk->SetTime(2.0f);
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 10.0f);
}

TEST(MovieChunkTimeline, MarkersMoveToTheNeighbourMarkerOrAnswerFalse)
{
    struct Case {
        float time;
        bool next;
        float afterNext;
        bool prev;
        float afterPrev;
    } cases[] = {
        {1.0f, false, 1.0f, false, 1.0f},  // before the first marker
        {2.0f, false, 2.0f, false, 2.0f},  // on the first marker
        {3.0f, true, 5.0f, true, 2.0f},    // between them
        {5.0f, false, 5.0f, true, 2.0f},   // on the last marker
        {6.0f, false, 6.0f, true, 5.0f},   // after the last marker
    };
    for (const Case& c : cases) {
        Chunk chunk;
        chunk->AddController(FloatLerp(0, 10, 0, 0).Get());
        chunk->UpdateDuration();
        // The markers go straight into the array after the duration, which the 0..10 s controller
        // makes long enough for every case time.
        chunk->m_arrTimeMarkers = {2.0f, 5.0f};
        // Each direction starts from a fresh seek to the case time, so a move made by
        // NextTimeMarker does not change where PrevTimeMarker starts.
        chunk->SetTime(c.time);
        EXPECT_EQ(chunk->NextTimeMarker(), c.next) << "next at " << c.time;
        EXPECT_EQ(chunk->GetTime(), c.afterNext) << "next at " << c.time;
        chunk->SetTime(c.time);
        EXPECT_EQ(chunk->PrevTimeMarker(), c.prev) << "prev at " << c.time;
        EXPECT_EQ(chunk->GetTime(), c.afterPrev) << "prev at " << c.time;
    }
    // Times 0.00005 apart compare equal, and a smaller first time compares below zero.
    EXPECT_EQ(CompareTimeMarkers(2.00005f, 2.0f), 0);
    EXPECT_LT(CompareTimeMarkers(1.0f, 2.0f), 0);
}

TEST(MovieChunkTimeline, TheSoundControllerPlaysAfterItsDelayAndStopsAtItsEnd)
{
    struct Case {
        const char* what;
        std::vector<float> steps;
        std::vector<std::string> log;
    } cases[] = {
        {"one second at a time", {1, 1, 1, 1, 1}, {"play", "stop"}},
        {"exactly at the delay there is no play yet", {2}, {}},
        {"one huge step", {6}, {"play", "stop"}},
    };
    // With 1 s steps, play comes in the step that leaves 2 s behind and stop by the step that
    // reaches 5 s; a single step to exactly 2 s logs nothing, and one 6 s step logs play then
    // stop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chunk chunk;
        auto layer = CRefPtr<LoggingSoundLayer>::Adopt(new LoggingSoundLayer);
        layer->SetID(u"snd");
        chunk->AddChild(layer.Get());
        auto sound = CRefPtr<CGMovieSndController>::Adopt(new CGMovieSndController);
        // The sound plays from 2 s and ends at 2 + 3 = 5 s.
        sound->m_fStartDelay = 2.0f;
        sound->m_fActionTime = 3.0f;
        ASSERT_TRUE(sound->Bind(layer.Get(), u"m_dwSndPlay"));
        chunk->AddController(sound.Get());
        // A controller running to 100 s keeps the chunk alive past the sound's end, so the stop
        // comes from the sound controller and not from the chunk ending.
        chunk->AddController(FloatLerp(0, 100, 0, 0).Get());
        chunk->UpdateDuration();
        // Drops whatever the binding and setup logged, so only the updates below are compared.
        SoundLog().clear();
        for (float dt : c.steps)
            chunk->Update(dt);
        EXPECT_EQ(SoundLog(), c.log);
    }
}

TEST(MovieChunkTimeline, ASeekSendsStopThenPlayThenThePosition)
{
    Chunk chunk;
    auto layer = CRefPtr<LoggingSoundLayer>::Adopt(new LoggingSoundLayer);
    layer->SetID(u"snd");
    chunk->AddChild(layer.Get());
    auto sound = CRefPtr<CGMovieSndController>::Adopt(new CGMovieSndController);
    sound->m_fStartDelay = 2.0f;
    sound->m_fActionTime = 3.0f;
    ASSERT_TRUE(sound->Bind(layer.Get(), u"m_dwSndPlay"));
    chunk->AddController(sound.Get());
    // Only the sound controller sets the duration here, 5 s, so the seek to 4 s lands inside the
    // sound's window.
    chunk->UpdateDuration();
    SoundLog().clear();
    chunk->SetTime(4.0f);
    // The seek first stops the sound, then plays it, then sends the position as a float, which the
    // layer logs as 4.
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"stop", "play", "seek 4"}));
    // Play and stop went through the Logged callback, and after the seek the layer's own member
    // reads nMSP_None.
    EXPECT_EQ(layer->m_dwSndPlay, nMSP_None);
}

TEST(MovieControllers, BindingsFollowBackslashPathsAndRefuseOtherTypes)
{
    Chunk chunk;
    auto box = CRefPtr<CGContainerMovieLayer>::Adopt(new CGContainerMovieLayer);
    box->SetID(u"box");
    chunk->AddChild(box.Get());
    auto star = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    star->SetID(u"star");
    box->AddChild(star.Get());
    // A nested layer's control name joins its parent's ID and its own with a backslash.
    EXPECT_EQ(Text(star->GetControlName()), u"box\\star");

    struct Case {
        const char16_t* name;
        const CGControlable* found;
    } cases[] = {
        {u"box\\star", star.Get()}, {u"star", nullptr},        {u"box", box.Get()},
        {u"GMovieChunk", chunk.chunk.Get()}, {u"Viewport", chunk->PeekViewport()}, {u"box\\", nullptr},
        {u"\\star", nullptr},        {u"Box\\star", nullptr},
    };
    // Only full paths match: a bare child name, a leading or trailing backslash and a different
    // case find nothing, while "GMovieChunk" gives the chunk itself and "Viewport" the chunk's
    // viewport.
    for (const Case& c : cases) {
        CRefPtr<CGControlable> found = CRefPtr<CGControlable>::Adopt(chunk->FindControllable(c.name));
        EXPECT_EQ(found.Get(), c.found);
    }

    // Stored bindings are resolved by their names; the wrong names and types vanish.
    CRefPtr<CGMovieIntervalFloatParamController> alpha = FloatLerp(0, 1, 0, 1);
    CRefPtr<CGMovieLinePathController> move = CRefPtr<CGMovieLinePathController>::Adopt(new CGMovieLinePathController);
    auto stored = [](CGControlable& c, const char16_t* control, const char16_t* param) {
        // Each call stores one binding, the control path then the parameter name between I32
        // fields, in a temporary file and reads it into the controller through SerializeBindings.
        LeRecord r;
        r.I32(1).I32(1).I32(1).Str(control).Str(param).I32(0);
        qxtest::TempDir dir;
        qxtest::FileWith file(dir, r.bytes);
        EXPECT_TRUE(qxtest::ReadOn(file.f, [&](CGRecord& rec) { return c.SerializeBindings(rec); }));
    };
    // Of the three stored on alpha only box\star with m_fAlpha survives, since a bare name is not
    // found and m_vPos is not a float; of the three on move, box\star m_vPos and Viewport
    // m_vCenterPoint survive and m_fAlpha is refused.
    stored(*alpha, u"box\\star", u"m_fAlpha");
    stored(*alpha, u"star", u"m_fAlpha");
    stored(*alpha, u"box\\star", u"m_vPos");
    stored(*move, u"box\\star", u"m_vPos");
    stored(*move, u"box\\star", u"m_fAlpha");
    stored(*move, u"Viewport", u"m_vCenterPoint");
    chunk->AddController(alpha.Get());
    chunk->AddController(move.Get());
    ASSERT_TRUE(chunk->BindControllers());
    ASSERT_EQ(alpha->GetBindingCount(), 1);
    ASSERT_EQ(move->GetBindingCount(), 2);
    CGString param;
    // Bindings keep the order they were stored in: alpha's first is the star, move's second is the
    // viewport.
    EXPECT_EQ(CRefPtr<CGControlable>::Adopt(alpha->GetBinding(0, &param)).Get(), star.Get());
    EXPECT_EQ(CRefPtr<CGControlable>::Adopt(move->GetBinding(1, &param)).Get(), chunk->PeekViewport());
    // Binding again (a second selection) keeps the same bindings.
    ASSERT_TRUE(chunk->BindControllers());
    EXPECT_EQ(alpha->GetBindingCount(), 1);
    EXPECT_EQ(move->GetBindingCount(), 2);
    // One link from each controller bound to the star, so the second BindControllers added none.
    EXPECT_EQ(star->GetLinkCount(), 2);
    // A vector lerp writes the raw vector straight into the members.
    move->m_vStartPos.Set(1, 2, 3);
    move->ApplyControllers();
    // Both targets of move, the star's position and the viewport's centre, receive the same start
    // vector.
    EXPECT_EQ(star->m_vPos, (CGVector3{1, 2, 3}));
    EXPECT_EQ(chunk->PeekViewport()->m_vCenterPoint, (CGVector3{1, 2, 3}));
}

TEST(MovieControllers, ARepeatedStampChangesNothing)
{
    Chunk chunk;
    CRefPtr<CGSimpleMovieLayer> pic = AddPicture(chunk.chunk.Get(), u"pic");
    CRefPtr<CGMovieIntervalFloatParamController> lerp = FloatLerp(0, 4, 0, 4);
    ASSERT_TRUE(lerp->Bind(pic.Get(), u"m_fAlpha"));
    // The first call with stamp 7 advances the elapsed time by 1 s, and a 0..4 s lerp from 0 to 4
    // writes 1.
    EXPECT_TRUE(lerp->UpdateControllers(7, 1.0f));
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 1.0f);
    // A second call with the same stamp answers false and neither advances time nor writes; the
    // new stamp 8 moves on to 2 s and alpha 2.
    EXPECT_FALSE(lerp->UpdateControllers(7, 1.0f));
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 1.0f);
    EXPECT_FLOAT_EQ(lerp->GetElapsed(), 1.0f);
    EXPECT_TRUE(lerp->UpdateControllers(8, 1.0f));
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 2.0f);
}

namespace {

// A movie of chunks without controllers on a renderer without a device.
CRefPtr<CGMovie> MovieOfEmptyChunks(int chunks, CQXRenderer* renderer)
{
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    movie->SetRenderer(renderer);
    for (int i = 0; i < chunks; ++i) {
        auto chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
        movie->AddChunk(chunk.Get());
    }
    // Starts the movie on its first chunk.
    movie->SelectChunk(0);
    return movie;
}

} // namespace

TEST(MovieFrames, UpdateAnswersOneWhileSkippingFourWhenStoppedThenMovesOn)
{
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    CRefPtr<CGMovie> movie = MovieOfEmptyChunks(2, renderer.Get());
    // The skip counter starts at kSkipFrames.
    ASSERT_EQ(movie->GetSkipCounter(), CGMovie::kSkipFrames);
    // While stopped, the first two updates answer 1 and later ones answer 4.
    EXPECT_EQ(movie->Update(0.1f), 1);
    EXPECT_EQ(movie->Update(0.1f), 1);
    EXPECT_EQ(movie->Update(0.1f), 4);
    EXPECT_EQ(movie->Update(0.1f), 4);
    movie->Play();
    // The chunk's own skipped frames, then it ends at once and the movie moves on in the same call.
    std::vector<int> statuses;
    // Updates until the movie leaves chunk 0, at most 12 times; the last status is 1 because an
    // empty chunk ends right after its skipped frames and the movie moves to the next chunk in the
    // same call.
    for (int i = 0; i < 12 && movie->GetCurrentChunkIndex() == 0; ++i)
        statuses.push_back(movie->Update(0.1f));
    EXPECT_EQ(statuses.back(), 1);
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 1);
    // The last chunk ends: 0 from then on, and it stays current.
    int status = 1;
    for (int i = 0; i < 12 && status != 0; ++i)
        status = movie->Update(0.1f);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(movie->Update(0.1f), 0);
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 1);
    // At the last chunk there is nowhere to skip forward to.
    EXPECT_FALSE(movie->SkipForward());
    movie->Stop();
    // Stop returns to the first chunk, and SkipBack there answers true while the index stays 0.
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 0);
    EXPECT_TRUE(movie->SkipBack());
    EXPECT_EQ(movie->GetCurrentChunkIndex(), 0);
}

TEST(MovieFrames, WithoutARendererTheEndOfAChunkAnswersTwo)
{
    CRefPtr<CGMovie> movie = MovieOfEmptyChunks(2, nullptr);
    movie->Play();
    int status = 1;
    for (int i = 0; i < 12 && status == 1; ++i)
        status = movie->Update(0.1f);
    // With no renderer the end of a chunk answers 2 instead of moving on, and NextChunk and
    // PrevChunk answer 2 as well.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(movie->NextChunk(), 2);
    EXPECT_EQ(movie->PrevChunk(), 2);
    CRefPtr<CGMovie> empty = CRefPtr<CGMovie>::Adopt(new CGMovie);
    empty->Play();
    // A movie with no chunks answers 4 even while playing, and draws nothing.
    EXPECT_EQ(empty->Update(0.1f), 4);
    EXPECT_FALSE(empty->DrawInRect(nullptr, CGRect{0, 0, 512, 384}));
}

TEST(MovieFrames, AlphaAndColourReachEveryChunk)
{
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    CRefPtr<CGTextMovieLayer> texts[2];
    for (auto& text : texts) {
        auto chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
        text = CRefPtr<CGTextMovieLayer>::Adopt(new CGTextMovieLayer);
        chunk->AddChild(text.Get());
        movie->AddChunk(chunk.Get());
    }
    movie->SelectChunk(0);
    // Set after selecting chunk 0, yet the text layers of both chunks take the alpha and the
    // colour.
    movie->SetAlpha(0.5f);
    movie->SetColor(0xFFFF0000u);
    for (auto& text : texts) {
        EXPECT_EQ(text->GetAlphaFactor(), 0.5f);
        EXPECT_EQ(text->m_dwFontColor, 0xFFFF0000u);
    }
}
