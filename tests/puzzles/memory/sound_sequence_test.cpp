// The sound sequence on a mixer without a device: sounds end by rendered
// frames. Its events go through a test level's rule engine to the client
// handler, so their order is what a level sees. Answers idle and while
// playing, the replay after its delay, the melody text, a save while
// playing, the record against golden bytes written by hand, each older
// version, and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/rule_support.h"
#include "memory_support.h"
#include "puzzles/memory/sound_sequence.h"
#include "render/sound/snd_manager.h"
#include "support/damaged_input.h"
#include "tests/render/sound/sound_fixture.h"

using namespace QX20;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;

namespace {

using Seq = CGGameSoundLevelObject;
using Names = std::vector<std::u16string>;

// A tenth of a second of each tone: a sound ends after that many frames.
constexpr size_t kToneFrames = soundtest::kRate / 10;

// A command-string event named after its text, addressed to the client
// handler, so the handler's list shows what was sent and in which order.
CGLevelEvent* SeqTold(const char16_t* name)
{
    // Name and command id carry the same text. The raw pointer is returned so the event arrays can
    // adopt it.
    auto* e = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    e->m_strEventName.Assign(name);
    e->m_strCmdID.Assign(name);
    e->m_nFrameAddr = EGEFA_ToUserHandler;
    return e;
}

// Gives an answer event whose command id is the text. A null text leaves the id unset.
CRefPtr<CGCmdStringEvent> SeqWord(const char16_t* text)
{
    auto e = CRefPtr<CGCmdStringEvent>::Adopt(static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent)));
    if (text)
        e->m_strCmdID.Assign(text);
    return e;
}

class SoundSequence : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        RegisterEventKinds();
        RegisterMemoryPuzzles();
        // Each wave file is a level lasting kToneFrames frames, so rendering that many frames ends
        // any tone.
        for (const char* name : {"audio/s0.wav", "audio/s1.wav", "audio/s2.wav", "audio/wrong.wav"})
            Put(name, soundtest::Level(0.1, kToneFrames));
        m_level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        m_root = ruletest::NewFrame(u"Root");
        m_scene = ruletest::AddFrame(m_root.Get(), u"Scene");
        m_templates = ruletest::NewFrame(u"Templates");
        m_level->SetRootFrame(m_root.Get());
        m_level->SetTemplatesFrame(m_templates.Get());
        // InitLogic must succeed before the handler is set. The puzzle's events reach the handler
        // through the level's rule engine from the scene frame.
        ASSERT_TRUE(m_level->InitLogic());
        m_level->SetUserHandler(&m_handler);
    }
    void TearDown() override
    {
        // The level is cleaned up while its frames still exist, and only then are the references
        // dropped.
        m_level->CleanUp(nullptr);
        m_level.Reset();
        m_scene.Reset();
        m_root.Reset();
        m_templates.Reset();
        SoundTest::TearDown();
    }

    // Three tones 0, 1, 2 with start and stop events, the melody 0,1,2, the
    // wrong tone, the autoplay and error events, placed in the scene.
    CRefPtr<Seq> Game(bool autoReplay = true, float delay = 2.0f)
    {
        auto g = CRefPtr<Seq>::Adopt(new Seq());
        // Solving can set only the bits that are available, and Solved requires all of
        // kSolvedStateBits.
        g->m_nAvailableFlags |= kSolvedStateBits;
        for (int i = 0; i < 3; ++i) {
            auto* d = new CGSndDescriptor();
            const std::u16string n(1, static_cast<char16_t>(u'0' + i));
            d->m_strSndFilename.Assign((u"s" + n + u".wav").c_str());
            d->m_arrStartEvents.Adopt(SeqTold((u"start" + n).c_str()));
            d->m_arrStopEvents.Adopt(SeqTold((u"stop" + n).c_str()));
            g->m_arrSndStates.Adopt(d);
        }
        g->SetSequenceText(u"0,1,2");
        g->m_strWrongSndFilename.Assign(u"wrong.wav");
        g->m_arrOnStartAutoPlayEvents.Adopt(SeqTold(u"autostart"));
        g->m_arrOnStopAutoPlayEvents.Adopt(SeqTold(u"autostop"));
        g->m_arrOnErrorEvents.Adopt(SeqTold(u"error"));
        g->m_blAutoReplay = autoReplay;
        g->m_fDelayBeforeReplay = delay;
        // The sound manager is given before Reset so that each descriptor and the wrong tone have
        // a loaded sound for PeekSound and PeekWrongSound.
        g->SetDevices(nullptr, m_mgr);
        // The puzzle joins the scene before Reset so its events go through the level to the
        // handler.
        m_scene->AddChild(g.Get());
        g->Reset();
        return g;
    }

    // Every update gets a fresh, increasing stamp.
    void Step(Seq& g, float dt = 1.0f / 60.0f) { g.Update(++m_nStamp, dt); }
    // Plays the mixer on until every tone has ended.
    void ToneEnds() { Render(kToneFrames + 512); }
    // Hands back the names the handler has received so far, then clears its list, so each call
    // sees only what was sent since the last one.
    Names Sent()
    {
        Names out;
        for (const std::u16string& n : m_handler.m_Events)
            out.push_back(n);
        m_handler.m_Events.clear();
        return out;
    }
    // The result is whether the puzzle marked the answer processed, which is false while the
    // melody plays.
    bool Answer(Seq& g, const char16_t* text)
    {
        auto e = SeqWord(text);
        g.OnEvent(e.Get());
        return e->IsProcessed();
    }

    ruletest::FakeUserHandler m_handler;
    CRefPtr<CGLevel> m_level;
    CRefPtr<CGLevelFrame> m_root, m_scene, m_templates;
    int32_t m_nStamp = 0;
};

// All solved bits must be set, not just any of them.
bool Solved(const Seq& g) { return (g.m_nFlags & kSolvedStateBits) == kSolvedStateBits; }

TEST_F(SoundSequence, ReplayPlaysEachToneInTurnWithItsEventsAsItStartsAndEnds)
{
    auto g = Game();
    ASSERT_NE(g->PeekSound(2), nullptr);
    // The replay sends autostart and the first tone's start within the same call, before any
    // update.
    EXPECT_TRUE(Answer(*g, u"replay"));
    EXPECT_EQ(g->GetState(), Seq::kPlaying);
    EXPECT_EQ(Sent(), (Names{u"autostart", u"start0"}));
    EXPECT_TRUE(g->PeekSound(0)->IsPlaying());
    // Nothing moves while the tone sounds.
    Step(*g);
    EXPECT_TRUE(Sent().empty());
    ToneEnds();
    // Once the mixer has rendered past the tone's end, the next update sends that tone's stop and
    // then the next tone's start, in that order.
    Step(*g);
    EXPECT_EQ(Sent(), (Names{u"stop0", u"start1"}));
    ToneEnds();
    Step(*g);
    EXPECT_EQ(Sent(), (Names{u"stop1", u"start2"}));
    ToneEnds();
    Step(*g);
    EXPECT_EQ(Sent(), (Names{u"stop2"}));
    // After the last stop, one more update is needed to send autostop and return to idle at place
    // 0.
    Step(*g);
    EXPECT_EQ(Sent(), (Names{u"autostop"}));
    EXPECT_EQ(g->GetState(), Seq::kIdle);
    EXPECT_EQ(g->GetPlace(), 0);
    // The marks stayed set through the playing: idle, the ended tones are
    // reported once more, and then never again.
    Step(*g);
    EXPECT_EQ(Sent(), (Names{u"stop0", u"stop1", u"stop2"}));
    Step(*g);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SoundSequence, AnswersWhileIdleMoveOnSolveOrCountAsWrong)
{
    const struct {
        const char* what;
        bool autoReplay;
        std::vector<const char16_t*> answers;
        Names lastSent;
        int32_t position, state, pending;
        bool solved, wrongSounds;
    } cases[] = {
        {"a right first answer plays its tone", true, {u"0"}, {u"stop1", u"stop2", u"start0"}, 1, 0, -1, false, false},
        {"blanks before the number are skipped", true, {u"  0"}, {u"stop1", u"stop2", u"start0"}, 1, 0, -1, false, false},
        {"the right last answer solves", true, {u"0", u"1", u"2"}, {u"stop0", u"stop1", u"start2"}, 2, 0, -1, true,
         false},
        {"a wrong answer waits to replay", true, {u"2"}, {u"stop0", u"stop1", u"start2", u"error"}, 0, 2, 2, false,
         true},
        {"without replay the place stays to answer again", false, {u"0", u"2"},
         {u"stop0", u"stop1", u"start2", u"error"}, 1, 0, 2, false, true},
        {"then the right answer goes on from there", false, {u"0", u"2", u"1"}, {u"stop0", u"stop2", u"start1"}, 2,
         0, 2, false, false},
        {"\"reset\" is the answer -1", true, {u"reset"}, {u"stop0", u"stop1", u"stop2", u"error"}, 0, 2, -1, false,
         true},
        {"\"skip_btn\" is a wrong answer too", true, {u"skip_btn"}, {u"stop0", u"stop1", u"stop2", u"error"}, 0, 2, -1,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Game(c.autoReplay);
        Sent();
        for (const char16_t* a : c.answers)
            EXPECT_TRUE(Answer(*g, a));
        // Events from every answer pile up, so the list can only be checked for a lower bound on
        // its size; the exact events are checked on a second puzzle below.
        EXPECT_EQ(Sent().size() >= c.lastSent.size(), true);
        EXPECT_EQ(g->GetPlace(), c.position);
        EXPECT_EQ(g->GetState(), c.state);
        EXPECT_EQ(g->GetPendingChoice(), c.pending);
        EXPECT_EQ(Solved(*g), c.solved);
        EXPECT_EQ(g->PeekWrongSound()->IsPlaying(), c.wrongSounds);
        // The last answer's events alone.
        auto again = Game(c.autoReplay);
        for (size_t i = 0; i + 1 < c.answers.size(); ++i)
            Answer(*again, c.answers[i]);
        Sent();
        Answer(*again, c.answers.back());
        EXPECT_EQ(Sent(), c.lastSent);
        // Both puzzles leave the scene and their tones are let run out, so the next case starts
        // quiet and sends nothing left over.
        m_scene->RemoveChild(g.Get());
        m_scene->RemoveChild(again.Get());
        ToneEnds();
    }
}

TEST_F(SoundSequence, WhilePlayingAnswersAreIgnoredAndLeftUnprocessedButTheSkipSolves)
{
    auto g = Game();
    Answer(*g, u"replay");
    Sent();
    EXPECT_FALSE(Answer(*g, u"0"));
    EXPECT_EQ(g->GetPlace(), 0);
    EXPECT_TRUE(Sent().empty());
    // This command solves even while the melody plays, which an answer cannot do.
    auto skip = CRefPtr<CGCmdEvent>::Adopt(static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent)));
    skip->m_nCmdID = 13;
    g->OnEvent(skip.Get());
    EXPECT_TRUE(skip->IsProcessed());
    EXPECT_TRUE(Solved(*g));
    // Every tone stopped, its stop events sent; the state goes on.
    EXPECT_EQ(Sent(), (Names{u"stop0", u"stop1", u"stop2"}));
    EXPECT_EQ(g->GetState(), Seq::kPlaying);
    // Another command is marked and does nothing.
    auto other = CRefPtr<CGCmdEvent>::Adopt(static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent)));
    other->m_nCmdID = 12;
    g->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
}

TEST_F(SoundSequence, AWrongAnswerReplaysAfterTheDelayAndOwesItsStopEventsUntilTheWrongToneEnds)
{
    auto g = Game(true, 2.0f);
    Answer(*g, u"2");
    Sent();
    // The wrong tone sounds: tone 2's stop events wait for it.
    Step(*g, 0.5f);
    EXPECT_TRUE(Sent().empty());
    ToneEnds();
    // Tone 2's stop was owed until the wrong tone ended. Once sent, the pending choice goes back
    // to -1.
    Step(*g, 0.5f);
    EXPECT_EQ(Sent(), (Names{u"stop2"}));
    EXPECT_EQ(g->GetPendingChoice(), -1);
    Step(*g, 0.5f);
    Step(*g, 0.5f);
    // 2 s have been counted off: the next update replays from the start.
    EXPECT_EQ(g->GetState(), Seq::kWaitingToReplay);
    EXPECT_TRUE(Sent().empty());
    Step(*g, 0.5f);
    EXPECT_EQ(g->GetState(), Seq::kPlaying);
    // The replay first reports every tone's stop, because the marks were still set, then sends
    // autostart and restarts at tone 0.
    EXPECT_EQ(Sent(), (Names{u"stop0", u"stop1", u"stop2", u"autostart", u"start0"}));
    EXPECT_TRUE(g->PeekSound(0)->IsPlaying());
}

TEST_F(SoundSequence, AMissingToneHoldsTheMelodyAtItsPlace)
{
    auto g = Game();
    // Tone 7 has no descriptor. Once the first tone ends, the melody moves to place 1 and stays
    // there while playing, however many updates pass.
    g->SetSequenceText(u"0,7,1");
    Answer(*g, u"replay");
    ToneEnds();
    for (int i = 0; i < 5; ++i)
        Step(*g);
    EXPECT_EQ(g->GetPlace(), 1);
    EXPECT_EQ(g->GetState(), Seq::kPlaying);
    // An empty melody ends in the next update.
    g->SetSequenceText(u"");
    Sent();
    Answer(*g, u"replay");
    Step(*g);
    // Autostart comes from the answer itself and autostop from the following update.
    EXPECT_EQ(Sent(), (Names{u"autostart", u"autostop"}));
    EXPECT_EQ(g->GetState(), Seq::kIdle);
}

TEST_F(SoundSequence, TheMelodyTextReadsNumbersAndSkipsTheRest)
{
    const struct {
        const char16_t* text;
        std::vector<int32_t> numbers;
        const char16_t* back;
    } cases[] = {
        {u"0, 2,x,-1", {0, 2, -1}, u"0,2,-1"},
        {u"", {}, u""},
        {u"3x,+4,,  5 ", {3, 4, 5}, u"3,4,5"},
    };
    auto g = CRefPtr<Seq>::Adopt(new Seq());
    for (const auto& c : cases) {
        g->SetSequenceText(c.text);
        CEditParamValue v;
        ASSERT_TRUE(g->GetParamValue(u"m_strSndIndexes", v));
        EXPECT_EQ(std::u16string(v.m_strValue.c_str()), c.back);
        CEditParamValue in;
        in.SetString(c.text);
        EXPECT_TRUE(g->SetParamValue(u"m_strSndIndexes", in));
        EXPECT_EQ(std::u16string(g->GetSequenceText().c_str()), c.back);
    }
}

// The puzzle's own part: the name, descriptors without events (their files
// given), the melody, then the fields each version adds.
std::string SeqOwnPart(int32_t version, const std::string& autoReplayWord = Byte(1) + Byte(0) + Byte(0) + Byte(0))
{
    // Each descriptor is written with a file name and with zero start and zero stop events.
    auto descriptor = [](const std::u16string& file) { return I32(1) + I32(1) + Str(file) + I32(0) + I32(0); };
    // There are three entries, the middle one written as a lone zero, and then a melody of three
    // tones 1, 0, 1.
    std::string s = I32(version) + Str(u"tune") + I32(3) + descriptor(u"s0.wav") + I32(0) + descriptor(u"s1.wav") +
                    I32(3) + I32(1) + I32(0) + I32(1);
    if (version >= 2)
        s += F32(1.5f) + I32(0);
    // From version 3 the auto-replay flag takes a whole four-byte word, and only its first byte is
    // read.
    if (version >= 3)
        s += autoReplayWord + I32(0) + I32(0);
    if (version >= 4)
        s += Str(u"wrong.wav");
    // The test reads these version 5 fields as a replay timer of 0.25, place 2 and the playing
    // state.
    if (version >= 5)
        s += F32(0.25f) + I32(2) + I32(1) + I32(-1);
    return s;
}

TEST_F(SoundSequence, TheRecordIsTheHandWrittenBytesInEveryVersion)
{
    const std::string base = memtest::BasePart(LOTID_GameSound, Seq::kFlags, Seq::kAvailableFlags);
    for (int32_t version = 1; version <= Seq::kVersion; ++version) {
        SCOPED_TRACE(version);
        CGMemBuffer b;
        // The three spare bytes beside the replay flag carry nothing.
        const std::string bytes = base + SeqOwnPart(version, Byte(1) + Byte(0x55) + Byte(0x66) + Byte(0x77));
        b.SetSize(static_cast<uint32_t>(bytes.size()));
        b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
        // The record gets the sound manager so the descriptors load their sounds on reading.
        CGRecord r(b, CGRecord::Mode::Read, {.pSoundManager = m_mgr});
        auto read = CRefPtr<CGLevelObject>::Adopt(ReadLevelObject(r));
        auto* g = dynamic_cast<Seq*>(read.Get());
        ASSERT_NE(g, nullptr);
        // No bytes left shows that each version's reader takes exactly the fields that version
        // holds.
        EXPECT_EQ(r.BytesLeft(), 0);
        EXPECT_EQ(std::u16string(g->GetName()), u"tune");
        // An absent entry makes no descriptor: two sounds, numbered 0 and 1.
        ASSERT_EQ(g->m_arrSndStates.GetCount(), 2);
        EXPECT_NE(g->PeekSound(1), nullptr);
        EXPECT_EQ(std::u16string(g->GetSequenceText().c_str()), u"1,0,1");
        EXPECT_EQ(g->m_fDelayBeforeReplay, version >= 2 ? 1.5f : 0.0f);
        EXPECT_TRUE(g->m_blAutoReplay);
        EXPECT_EQ(g->PeekWrongSound() != nullptr, version >= 4);
        EXPECT_EQ(g->GetPlace(), version >= 5 ? 2 : 0);
        EXPECT_EQ(g->GetState(), version >= 5 ? Seq::kPlaying : Seq::kIdle);
        EXPECT_EQ(g->GetReplayTimer(), version >= 5 ? 0.25f : 0.0f);
        if (version == Seq::kVersion) {
            // Written back: the two descriptors kept, the spare bytes zero.
            const auto descriptor = [](const std::u16string& file) {
                return I32(1) + I32(1) + Str(file) + I32(0) + I32(0);
            };
            std::string own = SeqOwnPart(version);
            const std::string stored = I32(3) + descriptor(u"s0.wav") + I32(0) + descriptor(u"s1.wav");
            // Only the descriptors that exist are written back, so the count becomes 2 and the
            // lone zero drops out. The default flag word carries zero spare bytes.
            own.replace(own.find(stored), stored.size(), I32(2) + descriptor(u"s0.wav") + descriptor(u"s1.wav"));
            EXPECT_EQ(memtest::WriteWhole(*g), base + own);
        }
    }
    // Automatic replay off in the flag byte.
    const std::string off = base + SeqOwnPart(3, Byte(0) + Byte(1) + Byte(1) + Byte(1));
    // The flag byte is 0 while the spare bytes are not, which shows that only the first byte
    // decides replay.
    auto read = memtest::ReadWhole(off);
    ASSERT_NE(dynamic_cast<Seq*>(read.Get()), nullptr);
    EXPECT_FALSE(dynamic_cast<Seq*>(read.Get())->m_blAutoReplay);
}

TEST_F(SoundSequence, DescriptorEventsTravelWithTheRecord)
{
    auto g = Game();
    const std::string bytes = memtest::WriteWhole(*g);
    // Start, stop, error and autoplay events are written as full records inside the puzzle's
    // record, and they read back byte for byte.
    auto read = memtest::ReadWhole(bytes);
    auto* r = dynamic_cast<Seq*>(read.Get());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->m_arrSndStates.GetCount(), 3);
    const CGSndDescriptor* d = r->m_arrSndStates.GetAt(2);
    ASSERT_EQ(d->m_arrStopEvents.GetCount(), 1);
    EXPECT_EQ(std::u16string(d->m_arrStopEvents.GetAt(0)->m_strEventName.c_str()), u"stop2");
    EXPECT_EQ(r->m_arrOnErrorEvents.GetCount(), 1);
    EXPECT_EQ(memtest::WriteWhole(*r), bytes);
}

TEST_F(SoundSequence, AClonePlaysItsOwnCopyOfTheMelodyFromIdle)
{
    auto g = Game();
    g->SetName(u"tune");
    Answer(*g, u"replay");
    // Although the source is playing, the clone starts idle. Its descriptors and their events are
    // new objects rather than shared pointers, and the clone's name gets the _clone suffix.
    auto copy = CRefPtr<Seq>::Adopt(dynamic_cast<Seq*>(g->Clone()));
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_EQ(std::u16string(copy->GetName()), u"tune_clone");
    EXPECT_EQ(copy->GetState(), Seq::kIdle);
    EXPECT_EQ(std::u16string(copy->GetSequenceText().c_str()), u"0,1,2");
    ASSERT_EQ(copy->m_arrSndStates.GetCount(), 3);
    EXPECT_NE(copy->m_arrSndStates.GetAt(0), g->m_arrSndStates.GetAt(0));
    ASSERT_EQ(copy->m_arrSndStates.GetAt(0)->m_arrStartEvents.GetCount(), 1);
    EXPECT_NE(copy->m_arrSndStates.GetAt(0)->m_arrStartEvents.GetAt(0),
              g->m_arrSndStates.GetAt(0)->m_arrStartEvents.GetAt(0));
    EXPECT_NE(copy->PeekSound(2), nullptr);
    EXPECT_NE(copy->PeekWrongSound(), nullptr);
    EXPECT_EQ(copy->m_fDelayBeforeReplay, 2.0f);
}

TEST_F(SoundSequence, ASaveWhilePlayingResumesAtTheNextPlace)
{
    auto g = Game();
    Answer(*g, u"replay");
    Sent();
    const std::string saved = memtest::WriteWhole(*g);
    // The original leaves the scene so that only the read copy sends events to the handler.
    m_scene->RemoveChild(g.Get());
    CGMemBuffer b;
    b.SetSize(static_cast<uint32_t>(saved.size()));
    b.Assign(static_cast<uint32_t>(saved.size()), saved.data());
    CGRecord rec(b, CGRecord::Mode::Read, {.pSoundManager = m_mgr});
    auto read = CRefPtr<CGLevelObject>::Adopt(ReadLevelObject(rec));
    auto* r = dynamic_cast<Seq*>(read.Get());
    ASSERT_NE(r, nullptr);
    // The read copy is put into the scene so its events reach the handler as the original's did.
    m_scene->AddChild(r);
    EXPECT_EQ(r->GetState(), Seq::kPlaying);
    // The saved place's tone counts as ended: the next one starts at once.
    Step(*r);
    EXPECT_EQ(Sent(), (Names{u"stop0", u"start1"}));
    EXPECT_EQ(r->GetPlace(), 1);
    EXPECT_TRUE(r->PeekSound(1)->IsPlaying());
}

TEST_F(SoundSequence, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    auto g = Game();
    const std::string valid = memtest::WriteWhole(*g);
    // Nine event records make most of the bytes: spread thinner over them.
    qxtest::DamageLimits limits;
    limits.maxCuts = 80;
    limits.denseInts = 48;
    limits.intPositions = 80;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = memtest::ReadWhole(v.bytes);
        auto* r = dynamic_cast<Seq*>(read.Get());
        if (!r)
            continue;
        // The answers include a tone past the last one and a negative number, as well as the
        // replay.
        for (const char16_t* a : {u"replay", u"0", u"9", u"-3"})
            Answer(*r, a);
        Step(*r, 0.5f);
        // This step is longer than the default two-second delay, so a waiting replay would start
        // in it.
        Step(*r, 3.0f);
        EXPECT_FALSE(memtest::WriteWhole(*r).empty());
    }
}

} // namespace
