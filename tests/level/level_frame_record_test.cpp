// The frame record and the rule record: golden bytes written by hand from the
// record tables, the older versions, progress, and damaged input.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/file.h"
#include "event_bytes.h"
#include "level/event_array.h"
#include "level/level_object_factory.h"
#include "render/renderer.h"
#include "rule_support.h"
#include "support/damaged_input.h"
#include "support/record_files.h"

using namespace QX20;
using namespace ruletest;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;

namespace {

// An event record: the common header for EGLEID_CmdStringEvent with the "cmdstr_event_" prefix,
// then a word 2, the command string and an empty string.
std::string CmdStringRecord(const std::u16string& cmd)
{
    return leveltest::Common(EGLEID_CmdStringEvent, 1, 1, u"cmdstr_event_") + I32(2) + Str(cmd) + Str(u"");
}

// A plain variable record with its kind.
std::string VariableRecord(const std::u16string& name, bool value)
{
    // Version 1: the name, the words 0 and 1, then 1 or 0 for the value.
    return I32(EGLVK_Plain) + I32(1) + Str(name) + I32(0) + I32(1) + I32(value ? 1 : 0);
}

// A simple letter record with its kind.
std::string SimpleLetterRecord(const std::u16string& name, bool negated)
{
    // Version 3 with value word 0, the negated word, hint 0, the word 1 and the name, the same
    // layout the letter records use.
    return I32(EGLetterKind_Simple) + I32(3) + I32(0) + I32(negated ? 1 : 0) + I32(0) + I32(1) + Str(name);
}

// The header of a version 7 frame with the constructor's values.
std::string DefaultHeader(const std::u16string& name)
{
    // In order: version, name, draw-with-parent byte, on-close path, close timer -1, flags 0, fade
    // speeds 0.8 and 2.5, dialog id, lock timer -1, dialog text, two zero words for absent
    // OnActive and OnClose arrays, the on-demand loading byte 1 and the visible word 1.
    return I32(7) + Str(name) + Byte(0) + Str(u"") + F32(-1.0f) + I32(0) + F32(0.8f) + F32(2.5f) + Str(u"") +
           F32(-1.0f) + Str(u"") + I32(0) + I32(0) + Byte(1) + I32(1);
}

// The four counts that end each frame: objects, variables, rules and child frames.
std::string EmptyLists() { return I32(0) + I32(0) + I32(0) + I32(0); }

class FrameRecord : public LogInTempDir {
protected:
    // Object types are registered and a renderer made before any read, since a read without a
    // renderer fails.
    void SetUp() override
    {
        LogInTempDir::SetUp();
        RegisterLevelObjectBase();
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    }

    std::string Bytes(const CGLevelFrame& frame)
    {
        return leveltest::Written(m_dir, [&](CGFile* f) { return WriteRecord(frame, *f); });
    }
    // A frame read from the bytes; null when the read failed (the frame is
    // then cleaned up here, so a failure leaks nothing).
    CRefPtr<CGLevelFrame> Read(const std::string& bytes, CGLevel* level = nullptr, PFNLevelProgress progress = nullptr,
                               int64_t* left = nullptr)
    {
        // Successful frames go to m_read for TearDown; bytes left are taken while the file is
        // still open so callers can see how much the read consumed.
        qxtest::FileWith in(m_dir, bytes);
        auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        // The level and progress routine reach the frame through the record context; the renderer
        // is always the fixture's.
        const bool ok =
            ReadFrame(*frame, in.f, {.pRenderer = m_renderer.Get(), .pLevel = level, .pfnProgress = progress});
        if (left)
            *left = in.f.GetBytesLeft();
        if (!ok) {
            frame->CleanUp(nullptr);
            return nullptr;
        }
        m_read.push_back(frame);
        return frame;
    }
    // Serialize must succeed and the record must still report Ok, so an error the record noticed
    // fails the read too.
    static bool ReadFrame(CGLevelFrame& frame, CGFile& f, const CGRecordContext& context)
    {
        return qxtest::ReadOn(f, [&](CGRecord& r) { return frame.Serialize(r) && r.Ok(); }, context);
    }
    // Frames are cleaned before the renderer is reset, as they were read against it.
    void TearDown() override
    {
        for (auto& f : m_read)
            f->CleanUp(nullptr);
        m_read.clear();
        m_renderer.Reset();
        LogInTempDir::TearDown();
    }

    CRefPtr<CQXRenderer> m_renderer;
    // Frames read successfully and still to be cleaned; a test that cleans one early pops it from
    // here.
    std::vector<CRefPtr<CGLevelFrame>> m_read;
};

} // namespace

TEST_F(FrameRecord, CurrentVersionIsWrittenFieldByFieldAndReadBack)
{
    auto frame = NewFrame(u"Scene");
    frame->m_blDrawWithParent = true;
    frame->m_strOnCloseSetActiveFramePath.Assign(u"Root\\Map\\");
    frame->m_fCloseTimer = 2.5f;
    frame->m_nFlags = kFrameAlphaFadeIn | kFrameLocked;
    frame->m_fFadeInAlphaSpeed = 1.5f;
    frame->m_fFadeOutAlphaSpeed = 3.0f;
    frame->m_strLockedDialogId.Assign(u"blmsg");
    frame->m_fLockTimer = 0.5f;
    frame->m_strLockedDialogText.Assign(u"locked");
    frame->m_pOnAciveEvents = new CGEventArray();
    frame->m_pOnAciveEvents->m_arrEvents.Adopt(CreateLevelEvent(EGLEID_CmdStringEvent));
    static_cast<CGCmdStringEvent*>(frame->m_pOnAciveEvents->GetEvent(0))->m_strCmdID.Assign(u"go");
    frame->m_blOnDemandLoading = false;
    frame->m_blVisible = false;
    AddVariable(frame.Get(), u"open", true);
    AddRule(frame.Get(), u"r", {Simple(u"open", true)}, {Simple(u"lamp")}, EGPF_Enable | EGPF_Hint);
    AddFrame(frame.Get(), u"Child");

    // The flags kFrameAlphaFadeIn | kFrameLocked are written as 5; OnActive is present (first word
    // 1) with its one command event and OnClose is absent (word 0); the rule is version 3 with
    // flags word 3, one left and one right letter and no events.
    const std::string expected =
        I32(7) + Str(u"Scene") + Byte(1) + Str(u"Root\\Map\\") + F32(2.5f) + I32(5) + F32(1.5f) + F32(3.0f) +
        Str(u"blmsg") + F32(0.5f) + Str(u"locked") + I32(1) + I32(1) + I32(1) + CmdStringRecord(u"go") + I32(0) +
        Byte(0) + I32(0) +                                             // OnClose absent, loading, visible
        I32(0) +                                                       // objects
        I32(1) + VariableRecord(u"open", true) +                       // variables
        I32(1) + I32(3) + Str(u"r") + I32(3) + I32(1) + SimpleLetterRecord(u"open", true) + I32(1) +
        SimpleLetterRecord(u"lamp", false) + I32(0) +                  // rules
        I32(1) + DefaultHeader(u"Child") + EmptyLists();               // child frames
    EXPECT_EQ(Bytes(*frame), expected);

    // Reading these bytes and writing the frame again gives the same bytes, so the read drops
    // nothing the writer keeps.
    auto back = Read(expected);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->m_blDrawWithParent);
    EXPECT_TRUE(back->m_strOnCloseSetActiveFramePath.Equals(u"Root\\Map\\"));
    EXPECT_EQ(back->m_nFlags, 5);
    EXPECT_FALSE(back->m_blOnDemandLoading);
    // With on-demand loading off, a version 7 frame has no resources pending.
    EXPECT_FALSE(back->m_blResourcesPending);
    EXPECT_FALSE(back->m_blVisible);
    ASSERT_TRUE(back->m_pOnAciveEvents);
    EXPECT_EQ(back->m_pOnAciveEvents->GetCount(), 1);
    EXPECT_EQ(back->m_pOnCloseEvents, nullptr);
    ASSERT_EQ(back->GetPredicateCount(), 1);
    EXPECT_EQ(back->GetPredicate(0)->m_nPredicateFlags, EGPF_Enable | EGPF_Hint);
    EXPECT_TRUE(back->GetPredicate(0)->GetLeft(0)->IsNegated());
    ASSERT_EQ(back->GetFrameCount(), 1);
    // The child's parent pointer is set during the read.
    EXPECT_EQ(back->PeekFrame(0)->PeekParentFrame(), back.Get());
    EXPECT_EQ(Bytes(*back), expected);
    // The built frame is not in m_read, so it is cleaned up by hand.
    frame->CleanUp(nullptr);
}

TEST_F(FrameRecord, OlderVersionsKeepTheDefaultsOfAbsentFields)
{
    // Each version adds its fields behind the gates of the record table.
    auto header = [](int v) {
        // Version 1 holds only the name; each later version appends its fields after those of the
        // versions before it.
        std::string b = I32(v) + Str(u"F");
        if (v >= 2)
            b += Byte(1);
        if (v >= 3)
            b += Str(u"P") + F32(4.0f);
        if (v >= 4)
            b += I32(2) + F32(0.5f) + F32(0.25f);
        if (v >= 5)
            b += Str(u"D") + F32(1.0f) + Str(u"T");
        if (v >= 6)
            b += I32(0) + I32(1) + I32(1) + I32(0);  // OnClose: an empty list
        if (v >= 7)
            b += Byte(0);
        return b + I32(7) + EmptyLists();  // any non-zero word is visible
    };
    for (int v = 1; v <= 7; ++v) {
        auto f = Read(header(v));
        ASSERT_TRUE(f) << v;
        EXPECT_TRUE(f->m_strName.Equals(u"F"));
        EXPECT_TRUE(f->m_blVisible);
        // Absent fields keep the constructor's values: close and lock timers -1, flags 0, fade-out
        // speed 2.5.
        EXPECT_EQ(f->m_blDrawWithParent, v >= 2) << v;
        EXPECT_EQ(f->m_fCloseTimer, v >= 3 ? 4.0f : -1.0f) << v;
        EXPECT_EQ(f->m_nFlags, v >= 4 ? 2 : 0) << v;
        EXPECT_EQ(f->m_fFadeOutAlphaSpeed, v >= 4 ? 0.25f : 2.5f) << v;
        EXPECT_EQ(f->m_fLockTimer, v >= 5 ? 1.0f : -1.0f) << v;
        EXPECT_EQ(f->m_strLockedDialogText.Equals(u"T"), v >= 5) << v;
        EXPECT_EQ(f->m_pOnCloseEvents != nullptr, v >= 6) << v;
        // Before version 7 objects wait for the frame to be shown.
        EXPECT_EQ(f->m_blOnDemandLoading, v < 7) << v;
        EXPECT_EQ(f->m_blResourcesPending, v < 7) << v;
    }
}

TEST_F(FrameRecord, ReadingNeedsARendererAndAnOpenFile)
{
    // The bytes are a valid frame, so each failure below comes from the missing renderer or the
    // closed file.
    qxtest::FileWith in(m_dir, DefaultHeader(u"F") + EmptyLists());
    auto frame = NewFrame(u"x");
    // An empty context carries no renderer.
    EXPECT_FALSE(ReadFrame(*frame, in.f, {}));
    CGFile closed;
    EXPECT_FALSE(ReadFrame(*frame, closed, {.pRenderer = m_renderer.Get()}));
    EXPECT_FALSE(WriteRecord(*frame, closed));
}

TEST_F(FrameRecord, ObjectsJoinTheFrameAndRoundTrip)
{
    auto frame = NewFrame(u"Scene");
    auto o = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_LevelObject));
    o->m_nFlags = kFlagVisible;
    // The same object added twice counts as two children, and both are written.
    frame->AddChild(o.Get());
    frame->AddChild(o.Get());
    const std::string bytes = Bytes(*frame);
    // The source frame is cleaned before the read so the read builds its objects afresh.
    frame->CleanUp(nullptr);

    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    auto back = Read(bytes, level.Get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetChildCount(), 2);
    // GetChild hands out a reference, adopted here so it is released.
    auto first = CRefPtr<CGLevelObject>::Adopt(back->GetChild(0));
    EXPECT_EQ(first->GetLevelFrame(), back.Get());
    EXPECT_EQ(first->m_nFlags, kFlagVisible);
    // The level given in the context becomes the frame's level.
    EXPECT_EQ(back->PeekLevel(), level.Get());
    EXPECT_EQ(Bytes(*back), bytes);
}

TEST_F(FrameRecord, ProgressIsReportedAndAMinusOneStopsTheRead)
{
    // Static because the progress routine is a captureless lambda used as a function pointer.
    static int s_nCalls = 0;
    static int s_nAnswer = 0;
    s_nCalls = 0;
    s_nAnswer = 0;
    auto progress = [](float fraction, void*) -> int32_t {
        EXPECT_GE(fraction, 0.0f);
        EXPECT_LE(fraction, 1.0f);
        ++s_nCalls;
        return s_nAnswer;
    };
    const std::string bytes = DefaultHeader(u"Root") + I32(0) + I32(0) + I32(0) + I32(1) + DefaultHeader(u"Child") +
                              EmptyLists();
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    EXPECT_TRUE(Read(bytes, level.Get(), progress));
    // A root with one child makes two frames, three calls each.
    EXPECT_EQ(s_nCalls, 6);  // three per frame
    // Without a level the routine is not asked.
    s_nCalls = 0;
    EXPECT_TRUE(Read(bytes, nullptr, progress));
    EXPECT_EQ(s_nCalls, 0);
    s_nAnswer = -1;
    // The first call answers -1, so the read stops there: one call and a failed read.
    EXPECT_FALSE(Read(bytes, level.Get(), progress));
    EXPECT_EQ(s_nCalls, 1);

    // Writing counts four steps per frame.
    auto tree = NewFrame(u"Root");
    AddFrame(tree.Get(), u"Child");
    // Starting at 3, two frames add four steps each: 3 + 8 = 11, within the total of 20.
    int steps = 3;
    leveltest::Written(m_dir, [&](CGFile* f) {
        return qxtest::WriteOn(
            *f,
            [&](CGRecord& r) {
                const bool ok = tree->Serialize(r);
                steps = r.Context().nSteps;
                return ok;
            },
            {.nTotalSteps = 20, .nSteps = steps});
    });
    EXPECT_EQ(steps, 11);
    tree->CleanUp(nullptr);
}

TEST_F(FrameRecord, UnknownKindsHugeCountsAndDeepNestingFailTheRead)
{
    const std::string header = DefaultHeader(u"F");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case starts from a valid header and breaks one thing, e.g. letter kind 4 inside a rule,
    // or event kind 99 inside the OnActive array.
    const Case cases[] = {
        {"unknown object type", header + I32(1) + I32(35) + I32(0) + I32(0) + I32(0) + I32(0)},
        {"object type beyond the table", header + I32(1) + I32(99999) + EmptyLists()},
        {"unknown variable kind", header + I32(0) + I32(1) + I32(3) + I32(1) + Str(u"v") + I32(0) + I32(0) + I32(0)},
        {"unknown letter kind", header + I32(0) + I32(0) + I32(1) + I32(3) + Str(u"r") + I32(2) + I32(1) + I32(4) +
                                    I32(3) + I32(0) + I32(0) + I32(0) + I32(1) + Str(u"x") + I32(0) + I32(0) +
                                    I32(0)},
        {"unknown event kind", I32(7) + Str(u"F") + Byte(0) + Str(u"") + F32(-1.0f) + I32(0) + F32(0.8f) +
                                   F32(2.5f) + Str(u"") + F32(-1.0f) + Str(u"") + I32(1) + I32(1) + I32(1) +
                                   I32(99) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0)},
        {"huge object count", header + I32(0x7FFFFFFF) + EmptyLists()},
        {"huge variable count", header + I32(0) + I32(0x10000000) + I32(0) + I32(0)},
        {"huge rule count", header + I32(0) + I32(0) + I32(0x7FFFFFFF) + I32(0)},
        {"huge frame count", header + I32(0) + I32(0) + I32(0) + I32(0x7FFFFFFF)},
        {"huge letter count", header + I32(0) + I32(0) + I32(1) + I32(3) + Str(u"r") + I32(2) + I32(0x7FFFFFFF) +
                                  I32(0) + I32(0) + I32(0)},
        {"child frame cut short", header + I32(0) + I32(0) + I32(0) + I32(1) + DefaultHeader(u"C") + I32(0)},
    };
    // Read cleans up each failed frame, so these cases leak nothing.
    for (const Case& c : cases)
        EXPECT_FALSE(Read(c.bytes)) << c.what;

    // A chain of frames, each the only child of the one before.
    auto nested = [&](int depth) {
        std::string b;
        for (int i = 0; i < depth; ++i)
            b += DefaultHeader(u"N") + I32(0) + I32(0) + I32(0) + I32(1);
        return b + DefaultHeader(u"Leaf") + EmptyLists();
    };
    // kMaxDepth frames above the leaf still read; one more fails and logs one line.
    EXPECT_TRUE(Read(nested(CGLevelFrame::kMaxDepth)));
    LogCapture log;
    EXPECT_FALSE(Read(nested(CGLevelFrame::kMaxDepth + 1)));
    EXPECT_EQ(log.Lines(u""), std::vector<std::u16string>{u"CGLevelFrame::Read() frames nested deeper than 64 levels\r\n"});
}

TEST_F(FrameRecord, ObjectsNestOneLevelBelowTheFrameThatHoldsThem)
{
    auto o = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_LevelObject));
    // One object's bytes from WriteLevelObject, reused inside the leaf frame.
    const std::string object = leveltest::Written(
        m_dir, [&](CGFile* f) { return qxtest::WriteOn(*f, [&](CGRecord& r) { return WriteLevelObject(r, *o); }); });
    // A chain of frames whose last holds the object.
    auto nested = [&](int depth) {
        std::string b;
        for (int i = 0; i < depth; ++i)
            b += DefaultHeader(u"N") + I32(0) + I32(0) + I32(0) + I32(1);
        // The leaf holds that one object, then empty variable, rule and frame lists.
        return b + DefaultHeader(u"Leaf") + I32(1) + object + I32(0) + I32(0) + I32(0);
    };
    // The object counts one level deeper than its frame, so the leaf can sit one level shallower
    // than the frame-only limit.
    EXPECT_TRUE(Read(nested(CGLevelFrame::kMaxDepth - 1)));
    LogCapture log;
    EXPECT_FALSE(Read(nested(CGLevelFrame::kMaxDepth)));
    EXPECT_EQ(log.Lines(u""),
              std::vector<std::u16string>{u"ReadLevelObject() objects nested deeper than 64 levels\r\n"});
}

TEST_F(FrameRecord, DamagedCopiesOfAFullFrameReturnWithoutLeaks)
{
    auto frame = NewFrame(u"Scene");
    frame->m_pOnCloseEvents = new CGEventArray();
    frame->m_pOnCloseEvents->m_arrEvents.Adopt(CreateLevelEvent(EGLEID_CmdStringEvent));
    auto o = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_LevelObject));
    frame->AddChild(o.Get());
    AddVariable(frame.Get(), u"v", true);
    AddRule(frame.Get(), u"r", {Simple(u"v"), Set(u"s", {u"a", u"b"})}, {Simple(u"w", true)});
    AddFrame(frame.Get(), u"Child");
    const std::string valid = Bytes(*frame);
    frame->CleanUp(nullptr);

    // These limits bound how many cut, integer-changed and flipped variants are tried.
    qxtest::DamageLimits limits;
    limits.maxCuts = 60;
    limits.intPositions = 60;
    limits.denseInts = 16;
    limits.flips = 8;
    for (const auto& variant : qxtest::Damaged(valid, limits)) {
        auto f = Read(variant.bytes);
        // A variant that still reads is cleaned here and removed from m_read so TearDown does not
        // clean it a second time.
        if (f) {
            f->CleanUp(nullptr);
            m_read.pop_back();
        }
    }
    // The undamaged bytes still read after all the variants.
    EXPECT_TRUE(Read(valid));
}

TEST_F(FrameRecord, RuleRecordsOfEveryVersion)
{
    auto rule = std::make_unique<CGLogicPredicate>();
    rule->m_strPredicateName.Assign(u"pair");
    rule->m_nPredicateFlags = EGPF_Enable | EGPF_OneTime;
    rule->AddLeft(Set(u"keys", {u"key_2", u"key_1"}));
    rule->AddRight(Simple(u"door", true));
    rule->m_arrPredicateEvents.Adopt(CreateLevelEvent(EGLEID_CmdStringEvent));
    static_cast<CGCmdStringEvent*>(rule->m_arrPredicateEvents.GetAt(0))->m_strCmdID.Assign(u"go");
    // Version 3: the name, flags word 6, one left set letter with members written sorted (key_1
    // first), one right simple letter and one command event.
    const std::string expected = I32(3) + Str(u"pair") + I32(6) + I32(1) + I32(EGLetterKind_Set) + I32(3) + I32(1) +
                                 I32(0) + I32(0) + I32(1) + Str(u"keys") + I32(2) + Str(u"key_1") + Str(u"key_2") +
                                 I32(1) + SimpleLetterRecord(u"door", true) + I32(1) + CmdStringRecord(u"go");
    EXPECT_EQ(leveltest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*rule, *f); }), expected);

    struct Case {
        std::string bytes;
        int32_t flags;
    };
    const Case cases[] = {
        {expected, EGPF_Enable | EGPF_OneTime},
        // Version 1 has no flags: Enable only.
        {I32(1) + Str(u"old") + I32(0) + I32(0) + I32(0), EGPF_Enable},
        // Version 2 keeps its flags and gains Enable.
        {I32(2) + Str(u"mid") + I32(EGPF_Hint | EGPF_NoSearch) + I32(0) + I32(0) + I32(0),
         EGPF_Hint | EGPF_NoSearch | EGPF_Enable},
        // Version 3 keeps its flags as they stand.
        {I32(3) + Str(u"off") + I32(EGPF_Hint) + I32(0) + I32(0) + I32(0), EGPF_Hint},
    };
    // Each read must consume every byte of its record.
    for (const Case& c : cases) {
        qxtest::FileWith in(m_dir, c.bytes);
        CGLogicPredicate back;
        ASSERT_TRUE(ReadRecord(back, in.f));
        EXPECT_EQ(back.m_nPredicateFlags, c.flags);
        EXPECT_EQ(in.f.GetBytesLeft(), 0);
    }
    qxtest::FileWith in(m_dir, expected);
    CGLogicPredicate back;
    ASSERT_TRUE(ReadRecord(back, in.f));
    ASSERT_EQ(back.GetLeftCount(), 1);
    // The set letter read back matches its member key_1.
    EXPECT_TRUE(back.GetLeft(0)->Match(u"key_1"));
    EXPECT_TRUE(back.GetRight(0)->IsNegated());
    EXPECT_EQ(back.m_arrPredicateEvents.GetCount(), 1);
}
