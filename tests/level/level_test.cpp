// The level as a whole: its file (every version, progress, aborts, the round
// trip), creating it from a file name, the tick with closing frames and close
// timers, frame events, targets, system commands and texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ext_fallback.h"
#include "core/file.h"
#include "core/str_loc_table.h"
#include "event_bytes.h"
#include "level/event_array.h"
#include "level/level_gui_host.h"
#include "level/level_object_factory.h"
#include "level/sys_command.h"
#include "level/target_string.h"
#include "level/txt_help_array.h"
#include "render/renderer.h"
#include "rule_support.h"
#include "support/current_folder.h"
#include "support/record_files.h"

using namespace QX20;
using namespace ruletest;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;

namespace {

// Null maps to "(null)", so a null text and an empty text fail differently in the expectations.
std::u16string Text(const char16_t* s) { return s ? s : u"(null)"; }

// A null frame gives an empty path. Paths end in a backslash, as in "Root\\Scene\\".
std::u16string PathOf(const CGLevelFrame* frame)
{
    CGString path;
    if (frame)
        frame->GetPath(path);
    return path.c_str();
}

// Builds a system command with one user event per name, ready to add to or merge into a level.
CRefPtr<CGSysCommand> NewCommand(const char16_t* id, int32_t flags, std::initializer_list<const char16_t*> events)
{
    auto c = CRefPtr<CGSysCommand>::Adopt(new CGSysCommand());
    // An empty id as a file leaves it: no text at all.
    if (*id)
        c->m_strCmdID.Assign(id);
    else
        c->m_strCmdID.Free();
    c->m_nCmdFlags = flags;
    for (const char16_t* name : events)
        c->m_pEventsArray->AddEvent(UserEvent(name).Get());
    return c;
}

// The level file tests: a bare renderer (no device) lets frames be read.
class LevelFile : public LogInTempDir {
protected:
    // Level object types are registered before any level is read. The renderer has no device but
    // is enough for frames to load.
    void SetUp() override
    {
        LogInTempDir::SetUp();
        RegisterLevelObjectBase();
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    }
    void TearDown() override
    {
        // Every kept level is cleaned up before the references are dropped and before the renderer
        // goes.
        for (auto& level : m_levels)
            level->CleanUp(nullptr);
        m_levels.clear();
        m_renderer.Reset();
        LogInTempDir::TearDown();
    }

    // The level is kept in m_levels so TearDown cleans it up.
    CRefPtr<CGLevel> NewLevel()
    {
        auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        m_levels.push_back(level);
        return level;
    }

    // Saves the whole level. The optional callback receives progress while writing.
    std::string Bytes(CGLevel* level, PFNLevelProgress progress = nullptr, void* user = nullptr)
    {
        return leveltest::Written(m_dir, [&](CGFile* f) {
            return qxtest::WriteOn(*f, [&](CGRecord& r) { return level->WriteLevelDataToFile(r); },
                                   {.pfnProgress = progress, .pUserData = user});
        });
    }
    // One frame record on its own, for splicing into hand-made level files.
    std::string FrameBytes(const CGLevelFrame* frame)
    {
        return leveltest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*frame, *f); });
    }

    // A level read from the bytes, or null (then cleaned up: nothing leaks).
    CRefPtr<CGLevel> Load(const std::string& bytes, PFNLevelProgress progress = nullptr, void* user = nullptr)
    {
        qxtest::FileWith in(m_dir, bytes);
        auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        // The renderer travels in the record context, which frame reading uses.
        CGRecord r(in.f, CGRecord::Mode::Read,
                   {.pRenderer = m_renderer.Get(), .pfnProgress = progress, .pUserData = user});
        if (!level->Load(nullptr, r)) {
            level->CleanUp(nullptr);
            return nullptr;
        }
        // Only a level that loaded is kept for TearDown. A failed one was already cleaned up
        // above.
        m_levels.push_back(level);
        return level;
    }

    // Inventory root with a scene and a close-up drawn with it, objects,
    // variables, a rule, templates, targets, commands, hints and a start frame.
    CRefPtr<CGLevel> BuildSample()
    {
        auto level = NewLevel();
        auto root = NewFrame(u"Inventory");
        auto scene = AddFrame(root.Get(), u"Scene");
        auto closeUp = AddFrame(scene.Get(), u"CloseUp");
        closeUp->m_blDrawWithParent = true;
        auto templates = NewFrame(u"Templates");
        // Objects go in as b, a, c, so a saved file shows whatever order the scene keeps.
        for (const char16_t* name : {u"b", u"a", u"c"}) {
            auto o = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(0));
            o->SetName(name);
            scene->AddChild(o.Get());
        }
        AddVariable(scene.Get(), u"door_open", true);
        AddRule(scene.Get(), u"open", {Simple(u"door_open")}, {Simple(u"door_open", true)});
        auto t = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(0));
        t->SetName(u"blmsg_default");
        templates->AddChild(t.Get());
        level->SetRootFrame(root.Get());
        level->SetTemplatesFrame(templates.Get());
        level->InitLogic();
        level->SetActiveFrame(closeUp.Get());
        // Each target is added with true. find_coin, added last, is expected at index 0 after a
        // reload.
        for (const char16_t* id : {u"find_key", u"find_coin"}) {
            auto target = CRefPtr<CGTargetString>::Adopt(new CGTargetString());
            target->m_strTextID.Assign(id);
            level->AddTarget(target.Get(), true);
        }
        level->SetDefaultTextHint(u"hint_default");
        // The skip command is one-time. The help command has no flags.
        level->AddSysCommand(NewCommand(u"SysCmd_BtnSkip", CGSysCommand::kFlagOneTime, {u"skipped"}).Get());
        level->AddSysCommand(NewCommand(u"SysCmd_BtnHelp", 0, {u"help"}).Get());
        return level;
    }

    CRefPtr<CQXRenderer> m_renderer;
    std::vector<CRefPtr<CGLevel>> m_levels;
};

TEST_F(LevelFile, ReadThenWriteGivesTheSameBytes)
{
    auto level = BuildSample();
    // A level is saved, loaded and saved again, and the second save must equal the first byte for
    // byte.
    const std::string first = Bytes(level.Get());
    ASSERT_FALSE(first.empty());
    auto read = Load(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(PathOf(read->PeekActiveFrame()), u"Inventory\\Scene\\CloseUp\\");
    ASSERT_EQ(read->GetTargetCount(), 2);
    // GetTarget returns a reference that the caller adopts.
    auto target = CRefPtr<CGTargetString>::Adopt(read->GetTarget(0));
    EXPECT_EQ(Text(target->m_strTextID.c_str()), u"find_coin");
    EXPECT_EQ(Text(read->GetDefaultTextHint().c_str()), u"hint_default");
    EXPECT_EQ(read->GetSysCommandCount(), 2);
    // A loaded level with a root frame has a logic VM.
    ASSERT_TRUE(read->PeekLogicVM());
    EXPECT_EQ(Bytes(read.Get()), first);
}

TEST_F(LevelFile, EveryVersionReadsItsOwnSections)
{
    auto root = NewFrame(u"Root");
    AddFrame(root.Get(), u"Scene");
    const std::string rootBytes = FrameBytes(root.Get());
    // A start path of count 1 and text. The targets section holds count 1 and one version-2 target
    // record.
    const std::string start = I32(1) + Str(u"Root\\Scene\\");
    const std::string targets = I32(1) + I32(2) + I32(1) + F32(1.0f) + Str(u"t") + I32(0);
    const std::string commands = I32(1) + I32(1) + Str(u"SysCmd_BtnBack") + I32(0) + I32(0);
    const std::string hints = I32(1) + I32(1) + I32(1) + I32(4) + Str(u"h") + Str(u"hint text");
    struct Case {
        int version;
        std::string bytes;
        int targets, commands;
        const char16_t* defaultHint;
        const char16_t* currentHint;
    };
    // Each version adds one section after those of the version before: 3 adds targets, 4 a default
    // hint after the start frame, 5 commands, 6 text hints. Versions 2 and up carry an extra
    // I32(0) after the root frame.
    const Case cases[] = {
        {1, I32(1) + I32(1) + rootBytes + start, 0, 0, u"", u""},
        {2, I32(2) + I32(1) + rootBytes + I32(0) + start, 0, 0, u"", u""},
        {3, I32(3) + I32(1) + rootBytes + I32(0) + targets + start, 1, 0, u"", u""},
        {4, I32(4) + I32(1) + rootBytes + I32(0) + targets + start + Str(u"def"), 1, 0, u"def", u"def"},
        {5, I32(5) + I32(1) + rootBytes + I32(0) + targets + start + Str(u"def") + commands, 1, 1, u"def", u"def"},
        {6, I32(6) + I32(1) + rootBytes + I32(0) + targets + start + Str(u"def") + commands + hints, 1, 1, u"def",
         u"hint text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto level = Load(c.bytes);
        ASSERT_TRUE(level);
        // None of these files holds a templates frame, yet each load ends with one named
        // "Templates".
        ASSERT_TRUE(level->PeekTemplatesFrame());
        EXPECT_EQ(Text(level->PeekTemplatesFrame()->GetName()), u"Templates");
        EXPECT_EQ(PathOf(level->PeekActiveFrame()), u"Root\\Scene\\");
        EXPECT_EQ(level->GetTargetCount(), c.targets);
        EXPECT_EQ(level->GetSysCommandCount(), c.commands);
        EXPECT_EQ(Text(level->GetDefaultTextHint().c_str()), c.defaultHint);
        // Without hints the current hint is the default one (versions 4 and 5). With one hint in
        // version 6 it is that hint's text.
        EXPECT_EQ(Text(level->GetCurTextHint()), c.currentHint);
        ASSERT_TRUE(level->PeekLogicVM());
        // The system variables are there, FALSE, after every load.
        EXPECT_TRUE(CRefPtr<CGBasicLogicVariable>::Adopt(level->FindFalseVariable(kSysVarAdvancedMode)));
    }
    // A child holds its parent: the tree is cleaned up to let go.
    root->CleanUp(nullptr);
}

TEST_F(LevelFile, StartFrameFallsBackToTheRootAndNoRootMeansNoEngine)
{
    auto root = NewFrame(u"Root");
    const std::string rootBytes = FrameBytes(root.Get());
    // No start frame, and one that names nothing: both start in the root.
    for (const std::string& start : {I32(0), I32(1) + Str(u"Root\\Nowhere\\")}) {
        auto level = Load(I32(2) + I32(1) + rootBytes + I32(0) + start);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->PeekActiveFrame(), level->PeekRootFrame());
    }
    // Without a root frame the rest is still read, but there is no engine.
    auto bare = Load(I32(5) + I32(0) + I32(0) + I32(0) + I32(0) + Str(u"") + I32(1) + I32(1) + Str(u"SysCmd_BtnSkip") +
                     I32(0) + I32(0));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->PeekLogicVM());
    EXPECT_EQ(bare->GetSysCommandCount(), 1);
    // Even with a skip command present, skip, clicks and hint do nothing without an engine, and
    // the logic counts as idle.
    EXPECT_FALSE(bare->DoSkip());
    EXPECT_FALSE(bare->OnMouseLBtnDown(1, 1, 0));
    EXPECT_FALSE(bare->DoHint());
    EXPECT_TRUE(bare->IsLogicIdle());
}

TEST_F(LevelFile, DamagedFilesFailWithoutLeaks)
{
    auto level = BuildSample();
    const std::string good = Bytes(level.Get());
    // Every cut of the file fails (the sections carry no lengths).
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(Load(good.substr(0, cut)));
    }
    // A target or command count that the bytes cannot hold.
    auto root = NewFrame(u"Root");
    // The target count 0x7FFFFFFF, and below it the command count 100000, each have no bytes after
    // them, and both loads must fail.
    EXPECT_FALSE(Load(I32(3) + I32(1) + FrameBytes(root.Get()) + I32(0) + I32(0x7FFFFFFF)));
    EXPECT_FALSE(Load(I32(5) + I32(0) + I32(0) + I32(0) + I32(0) + Str(u"") + I32(100000)));
}

// The fractions seen, one per call, and the index of the first call that cancels. -1 never
// cancels.
struct ProgressLog {
    std::vector<float> fractions;
    int abortAt = -1;
};

int32_t RecordProgress(float fraction, void* user)
{
    // Once the player cancels, every later call says so too.
    auto* log = static_cast<ProgressLog*>(user);
    log->fractions.push_back(fraction);
    // With abortAt 2, calls 0 and 1 return 0, and call 2 and every later call return -1.
    return log->abortAt >= 0 && static_cast<int>(log->fractions.size()) - 1 >= log->abortAt ? -1 : 0;
}

TEST_F(LevelFile, ProgressStaysInRangeAndMinusOneAbortsAtEveryCall)
{
    auto level = BuildSample();
    ProgressLog writeLog;
    const std::string bytes = Bytes(level.Get(), &RecordProgress, &writeLog);
    ASSERT_FALSE(writeLog.fractions.empty());
    // Writing reports from exactly 0 up to exactly 1 and never goes back.
    EXPECT_EQ(writeLog.fractions.front(), 0.0f);
    EXPECT_EQ(writeLog.fractions.back(), 1.0f);
    for (size_t i = 1; i < writeLog.fractions.size(); ++i)
        EXPECT_LE(writeLog.fractions[i - 1], writeLog.fractions[i]);

    ProgressLog readLog;
    ASSERT_TRUE(Load(bytes, &RecordProgress, &readLog));
    ASSERT_FALSE(readLog.fractions.empty());
    EXPECT_EQ(readLog.fractions.back(), 1.0f);
    for (float f : readLog.fractions) {
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    for (int i = 0; i < static_cast<int>(readLog.fractions.size()); ++i) {
        SCOPED_TRACE(i);
        ProgressLog abort;
        abort.abortAt = i;
        EXPECT_FALSE(Load(bytes, &RecordProgress, &abort));
        // Cancelling at read call i fails the load and makes exactly i + 1 calls, so loading stops
        // at the first -1.
        EXPECT_EQ(static_cast<int>(abort.fractions.size()), i + 1);
    }
    for (int i = 0; i < static_cast<int>(writeLog.fractions.size()); ++i) {
        SCOPED_TRACE(i);
        ProgressLog abort;
        abort.abortAt = i;
        bool written = true;
        // The lambda returns true so the file is still handled. Only WriteOn's own result is
        // checked.
        leveltest::Written(m_dir, [&](CGFile* f) {
            written = qxtest::WriteOn(*f, [&](CGRecord& r) { return level->WriteLevelDataToFile(r); },
                                      {.pfnProgress = &RecordProgress, .pUserData = &abort});
            return true;
        });
        EXPECT_FALSE(written);
    }
}

TEST_F(LevelFile, WithoutAnEngineTheFramesStillCountTowardsTheTotal)
{
    auto level = NewLevel();
    auto templates = NewFrame(u"Templates");
    AddFrame(templates.Get(), u"One");
    level->SetTemplatesFrame(templates.Get());
    ASSERT_FALSE(level->PeekLogicVM());
    int steps = -5;
    // With no engine, PrepareWrite fails and leaves the step count untouched at -5.
    EXPECT_FALSE(level->PrepareWrite(&steps));
    EXPECT_EQ(steps, -5);
    ProgressLog log;
    Bytes(level.Get(), &RecordProgress, &log);
    // The templates frames still count towards the total, so the fractions stay at or below 1 and
    // end at 1.
    for (float f : log.fractions)
        EXPECT_LE(f, 1.0f);
    EXPECT_EQ(log.fractions.back(), 1.0f);
}

TEST_F(LevelFile, CreateFromFileTriesTheFallbackName)
{
    auto level = BuildSample();
    const std::string bytes = Bytes(level.Get());
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "hunt.dat", bytes.data(), bytes.size()));
    // Names are resolved in the current folder, which is switched to the temporary folder here.
    qxtest::InFolder inDir(m_dir.Path());
    ASSERT_TRUE(inDir.Ok());
    ASSERT_TRUE(InitExtFallbackTable());
    // With no such file and no fallback that exists, the result is null.
    EXPECT_EQ(CGLevel::CreateFromFile(u"missing.dat", m_renderer.Get(), nullptr, nullptr), nullptr);
    // A ".glv2" name that is missing is read under ".dat".
    CGLevel* loaded = CGLevel::CreateFromFile(u"hunt.glv2", m_renderer.Get(), nullptr, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTargetCount(), 2);
    // A level from CreateFromFile belongs to the caller, who cleans it up and then releases it.
    loaded->CleanUp(nullptr);
    loaded->Release();
    // A file that cannot be read gives null too.
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "bad.dat", bytes.data(), 9));
    EXPECT_EQ(CGLevel::CreateFromFile(u"bad.dat", m_renderer.Get(), nullptr, nullptr), nullptr);
    FreeExtFallbackTable();
}

// A level name read from data never leaves the data folders, even when the
// file it names is there to be read; the program's own path still opens.
TEST_F(LevelFile, CreateFromFileRefusesNamesThatLeaveTheDataFolder)
{
    auto level = BuildSample();
    const std::string bytes = Bytes(level.Get());
    std::filesystem::create_directories(std::filesystem::path(m_dir / "data"));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "outside.dat", bytes.data(), bytes.size()));
    qxtest::InFolder inData(m_dir / "data");
    ASSERT_TRUE(inData.Ok());
    const std::u16string absolute = qxtest::Wide(m_dir / "outside.dat");
    // Relative names with either slash kind, and the absolute path of the same file, are each
    // refused, even though the file exists.
    for (const char16_t* name : {u"..\\outside.dat", u"../outside.dat", absolute.c_str()}) {
        // SCOPED_TRACE takes a narrow string, hence the UTF-8 conversion.
        SCOPED_TRACE(qxplat::Utf16ToUtf8(name));
        LogCapture log;
        EXPECT_EQ(CGLevel::CreateFromFile(name, m_renderer.Get(), nullptr, nullptr), nullptr);
        // Every refusal must log this line with the name between angle brackets.
        const std::u16string refused = u"Refused data file name <" + std::u16string(name) + u">";
        const auto lines = log.Lines(u"");
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::u16string& l) { return l.find(refused) != std::u16string::npos; }));
    }
    CGFile own;
    // The absolute path opened directly as a CGFile, then read through CreateFromRecord, loads
    // fine.
    ASSERT_TRUE(own.Open(absolute.c_str()));
    CGRecord r(own, CGRecord::Mode::Read, {.pRenderer = m_renderer.Get()});
    CGLevel* opened = CGLevel::CreateFromRecord(r, nullptr);
    ASSERT_NE(opened, nullptr);
    opened->CleanUp(nullptr);
    opened->Release();
}

// ---------------------------------------------------------------- the running level

class RunningLevel : public RuleLevel {
protected:
    // One tick of the level, advancing time by dt seconds.
    void Step(float dt = 0.1f) { m_level->OnTimeUpdate(dt); }
};

TEST_F(RunningLevel, ClosingFrameFadesOverTheNewOneUntilItsAlphaIsZero)
{
    Activate(m_closeUp.Get());
    m_closeUp->m_blDrawWithParent = true;
    // The fade-out speed is in alpha per second: 2.5 × 0.2 s = 0.5 per step.
    m_closeUp->m_nFlags |= kFrameAlphaFadeOut;
    m_closeUp->m_fFadeOutAlphaSpeed = 2.5f;
    m_scene->m_nFlags |= kFrameAlphaFadeIn;
    m_level->SetActiveFrame(m_scene.Get());
    // Leaving a frame drawn with its parent for that parent puts it on the closing list. The new
    // frame starts fading in from alpha 0.
    ASSERT_EQ(m_level->GetClosingFrameCount(), 1);
    EXPECT_EQ(m_closeUp->m_nFadeState, kFrameFadingOut);
    EXPECT_EQ(m_scene->m_nFadeState, kFrameFadingIn);
    EXPECT_EQ(m_scene->m_fAlpha, 0.0f);
    Step(0.2f);
    EXPECT_EQ(m_level->GetClosingFrameCount(), 1);
    // After one step the close-up is at 1 − 0.5 = 0.5 and still closing.
    EXPECT_NEAR(m_closeUp->m_fAlpha, 0.5f, 1e-5f);
    Step(0.2f);
    // The second step takes alpha to 0, and the frame leaves the closing list.
    EXPECT_EQ(m_level->GetClosingFrameCount(), 0);
    EXPECT_EQ(m_closeUp->m_fAlpha, 0.0f);
}

TEST_F(RunningLevel, WithoutDrawWithParentALeftFrameVanishesAtOnce)
{
    Activate(m_scene.Get());
    m_scene->m_nFlags |= kFrameAlphaFadeOut;
    m_level->SetActiveFrame(m_closeUp.Get());
    // The fade-out flag alone does not keep a left frame on the closing list.
    EXPECT_EQ(m_level->GetClosingFrameCount(), 0);
}

TEST_F(RunningLevel, CloseTimerCountsOnlyWhileItsFrameTicks)
{
    Activate(m_scene.Get());
    auto close = CRefPtr<CGCmdEvent>::Adopt(new CGCmdEvent());
    close->m_nCmdID = EGCEC_CloseFrame;
    close->m_fFloatArg = 0.25f;
    close->m_strArg1.Assign(u"Root\\Scene\\CloseUp\\");
    // A close timer of 0.25 s, with the path to activate when it ends.
    m_closeUp->OnEvent(close.Get());
    EXPECT_TRUE(close->IsProcessed());
    EXPECT_EQ(Text(m_closeUp->m_strOnCloseSetActiveFramePath.c_str()), u"Root\\Scene\\CloseUp\\");
    // The close-up is neither active, nor the root, nor closing: it stands still.
    for (int i = 0; i < 5; ++i)
        Step(0.1f);
    EXPECT_NEAR(m_closeUp->m_fCloseTimer, 0.25f, 1e-6f);
    // A zero argument closes at once to the stored path, not to the argument.
    close->m_fFloatArg = 0.0f;
    close->m_strArg1.Assign(u"elsewhere");
    close->SetProcessed(false);
    m_scene->OnEvent(close.Get());
    // The timer ends at -1, and the scene's stored path stays empty because none was set on it.
    EXPECT_EQ(m_scene->m_fCloseTimer, -1.0f);
    EXPECT_EQ(Text(m_scene->m_strOnCloseSetActiveFramePath.c_str()), u"");
}

TEST_F(RunningLevel, DeadObjectsAreDroppedWithoutNoticeExceptFromTemplates)
{
    // Mortal lets a test choose whether IsAlive reports the object as alive.
    struct Mortal : TestObject {
        using TestObject::TestObject;
        bool IsAlive() const override { return m_blAlive; }
        bool m_blAlive = true;
    };
    Activate(m_scene.Get());
    auto dead = CRefPtr<Mortal>::Adopt(new Mortal(u"dead", kFlagVisible));
    dead->m_blAlive = false;
    m_scene->AddChild(dead.Get());
    auto inTemplates = CRefPtr<Mortal>::Adopt(new Mortal(u"tmpl", kFlagVisible));
    inTemplates->m_blAlive = false;
    m_templates->AddChild(inTemplates.Get());
    Step();
    // The dead child of the active scene is removed by one tick, and the templates frame keeps its
    // own dead object.
    EXPECT_EQ(m_scene->GetChildCount(), 0);
    // Disabled levels keep their dead.
    m_scene->AddChild(dead.Get());
    m_level->m_blEnabled = false;
    Step();
    EXPECT_EQ(m_scene->GetChildCount(), 1);
    m_level->m_blEnabled = true;
    // The templates frame ticked as the active frame keeps its dead objects.
    Activate(m_templates.Get());
    Step();
    EXPECT_EQ(m_templates->GetChildCount(), 1);
}

TEST_F(RunningLevel, CounterAndVariableEventsAtAFrame)
{
    // A counter variable next to two plain ones, so counter events can be tried on each kind.
    auto counter = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Counter));
    counter->SetName(u"found");
    m_scene->AddVariable(counter.Get());
    AddVariable(m_scene.Get(), u"plain", false);
    AddVariable(m_scene.Get(), u"second", false);

    auto add = CRefPtr<CGCounterEvent>::Adopt(new CGCounterEvent());
    add->m_strLOID.Assign(u"found");
    add->m_nValue = 3;
    // The default op adds: 0 + 3 = 3. Op code 1 below sets the value outright, so it becomes 1.
    m_scene->OnEvent(add.Get());
    EXPECT_TRUE(add->IsProcessed());
    EXPECT_EQ(static_cast<CGRefCounterLogicVariable*>(counter.Get())->GetCounter(), 3);
    auto set = CRefPtr<CGCounterEvent>::Adopt(new CGCounterEvent());
    set->m_strLOID.Assign(u"found");
    set->m_nOpCode = 1;
    set->m_nValue = 1;
    m_scene->OnEvent(set.Get());
    EXPECT_EQ(static_cast<CGRefCounterLogicVariable*>(counter.Get())->GetCounter(), 1);
    // A counter event on a plain variable is not processed.
    auto onPlain = CRefPtr<CGCounterEvent>::Adopt(new CGCounterEvent());
    onPlain->m_strLOID.Assign(u"plain");
    m_scene->OnEvent(onPlain.Get());
    EXPECT_FALSE(onPlain->IsProcessed());

    auto logic = CRefPtr<CGLogicVarEvent>::Adopt(new CGLogicVarEvent());
    logic->m_strLOID.Assign(u"plain");
    logic->m_arrStrLOIDS.Add(u"second");
    logic->m_arrStrLOIDS.Add(u"nothing_of_that_name");
    // The named variable and each listed one are set to true. An unknown name in the list does not
    // stop the event from being processed.
    m_scene->OnEvent(logic.Get());
    EXPECT_TRUE(logic->IsProcessed());
    EXPECT_TRUE(VariableValue(m_scene.Get(), u"plain"));
    EXPECT_TRUE(VariableValue(m_scene.Get(), u"second"));
}

TEST_F(RunningLevel, TargetsBumpAndRemove)
{
    auto first = CRefPtr<CGTargetString>::Adopt(new CGTargetString());
    first->m_strTextID.Assign(u"one");
    auto second = CRefPtr<CGTargetString>::Adopt(new CGTargetString());
    second->m_strTextID.Assign(u"two");
    ASSERT_TRUE(m_level->AddTarget(first.Get(), true));
    ASSERT_TRUE(m_level->AddTarget(second.Get(), true));
    // After both adds, the first target sits at index 1 with counter 1 and the added type.
    EXPECT_EQ(first->m_nTargetCounter, 1);
    EXPECT_EQ(m_level->IndexOfTarget(first.Get()), 1);
    EXPECT_EQ(first->m_nType, CGTargetString::kTypeAdded);
    // FindTarget returns a reference that the caller adopts. An empty or null id finds nothing.
    auto found = CRefPtr<CGTargetString>::Adopt(m_level->FindTarget(u"one"));
    EXPECT_EQ(found.Get(), first.Get());
    EXPECT_FALSE(m_level->FindTarget(u""));
    EXPECT_FALSE(m_level->FindTarget(nullptr));
    // The front target's counter is 0: nothing is raised on removal.
    EXPECT_TRUE(m_level->RemoveTarget(second.Get()));
    EXPECT_EQ(first->m_nTargetCounter, 1);
    // Now the front has a counter: every counter rises first.
    EXPECT_TRUE(m_level->RemoveTargetAt(0));
    EXPECT_EQ(first->m_nTargetCounter, 2);
    // The list is empty now, so removing at index 0 fails.
    EXPECT_FALSE(m_level->RemoveTargetAt(0));
    EXPECT_FALSE(m_level->AddTarget(nullptr, false));
}

TEST_F(RunningLevel, SystemCommandsRunOnceReplaceAndMerge)
{
    ASSERT_TRUE(m_level->AddSysCommand(NewCommand(u"SysCmd_BtnSkip", CGSysCommand::kFlagOneTime, {u"skip"}).Get()));
    EXPECT_TRUE(m_level->DoSkip());
    // The one-time command runs once. The second call fails and sends no event.
    EXPECT_FALSE(m_level->DoSkip());
    EXPECT_EQ(m_handler.m_Events, (std::vector<std::u16string>{u"skip"}));

    // Merging keeps the existing flags: the used command stays disabled.
    ASSERT_TRUE(m_level->MergeSysCommand(NewCommand(u"SysCmd_BtnSkip", 0, {u"more"}).Get()));
    auto skip = CRefPtr<CGSysCommand>::Adopt(m_level->FindSysCommand(u"SysCmd_BtnSkip"));
    ASSERT_TRUE(skip);
    // Merging appends the new events to the existing ones: skip + more = 2.
    EXPECT_EQ(skip->m_pEventsArray->GetCount(), 2);
    EXPECT_FALSE(m_level->DoSkip());
    // Adding replaces; the old command is cleared.
    ASSERT_TRUE(m_level->AddSysCommand(NewCommand(u"SysCmd_BtnSkip", 0, {u"again"}).Get()));
    // The replaced command's events array is set to null, and the count stays at 1.
    EXPECT_EQ(skip->m_pEventsArray, nullptr);
    EXPECT_EQ(m_level->GetSysCommandCount(), 1);
    EXPECT_TRUE(m_level->DoSkip());
    // Merging into a missing id adds it; disabled levels run nothing.
    ASSERT_TRUE(m_level->MergeSysCommand(NewCommand(u"SysCmd_BtnHelp", 0, {u"help"}).Get()));
    m_level->m_blEnabled = false;
    EXPECT_FALSE(m_level->DoHelp());
    m_level->m_blEnabled = true;
    EXPECT_TRUE(m_level->DoHelp());
    // Only the runs that succeeded sent events. The failed skips and the disabled help call are
    // missing from the list.
    EXPECT_EQ(m_handler.m_Events, (std::vector<std::u16string>{u"skip", u"again", u"help"}));

    // An empty id matches every id it is compared with.
    ASSERT_TRUE(m_level->AddSysCommand(NewCommand(u"", 0, {}).Get()));
    // The empty-id command is added as a third one, not as a replacement.
    EXPECT_EQ(m_level->GetSysCommandCount(), 3);
    auto any = CRefPtr<CGSysCommand>::Adopt(m_level->FindSysCommand(u"whatever"));
    EXPECT_TRUE(any);
    EXPECT_TRUE(m_level->DeleteSysCommand(u"whatever"));
    EXPECT_FALSE(m_level->FindSysCommand(nullptr));
    EXPECT_FALSE(m_level->AddSysCommand(nullptr));
}

// A GUI host stub. Texts fall back to their id, only "from_host" is known, every number is 42, and
// each command is counted and accepted.
class FakeGuiHost : public IGLevelGUIHost {
public:
    const char16_t* GetLocString(const char16_t* id) override
    {
        const char16_t* found = FindLocString(id);
        return found ? found : id;
    }
    const char16_t* FindLocString(const char16_t* id) override
    {
        return id && std::u16string_view(id) == u"from_host" ? u"Host text" : nullptr;
    }
    int32_t GetLocInt(const char16_t*) override { return 42; }
    CGImgFontR* GetFont(const char16_t*) override { return nullptr; }
    bool OnLevelCommand(CGChanelData*) override { return ++m_nCommands > 0; }
    int m_nCommands = 0;
};

TEST_F(RunningLevel, TextsFallThroughTheLevelTableToTheHost)
{
    // With no host and no table, GetLocString returns the id itself, FindLocString gives null,
    // numbers are 0 and nothing can be sent.
    EXPECT_EQ(Text(m_level->GetLocString(u"from_host")), u"from_host");
    EXPECT_EQ(m_level->FindLocString(u"from_host"), nullptr);
    EXPECT_EQ(m_level->GetLocInt(u"n"), 0);
    EXPECT_FALSE(m_level->SendChanelDataToGUI(nullptr, 0));

    auto host = CRefPtr<FakeGuiHost>::Adopt(new FakeGuiHost());
    m_level->SetGUIManager(host.Get());
    auto* table = new CStrLocTable();
    table->SetValue(u"own", u"Level text");
    table->SetValue(u"from_host", u"Overridden");
    table->SetValue(u"n", u"7");
    m_level->SetStringTable(table);
    EXPECT_EQ(Text(m_level->GetLocString(u"own")), u"Level text");
    // The level's own table wins over the host for the same id.
    EXPECT_EQ(Text(m_level->GetLocString(u"from_host")), u"Overridden");
    EXPECT_EQ(Text(m_level->GetLocString(u"nowhere")), u"nowhere");
    EXPECT_EQ(m_level->FindLocString(u"nowhere"), nullptr);
    // "7" from the table is read as 7. An id missing from the table goes to the host, which gives
    // 42.
    EXPECT_EQ(m_level->GetLocInt(u"n"), 7);
    EXPECT_EQ(m_level->GetLocInt(u"other"), 42);
    EXPECT_TRUE(m_level->SendChanelDataToGUI(nullptr, 0));
    m_level->SetStringTable(nullptr);
    // With the table gone, the host answers again.
    EXPECT_EQ(Text(m_level->GetLocString(u"from_host")), u"Host text");
}

TEST_F(RunningLevel, AdvancedModeSetsTheConstantSystemVariable)
{
    m_level->SetAdvancedMode(true);
    EXPECT_TRUE(m_vm->IsAdvancedMode());
    // The system variable follows the VM's advanced mode.
    EXPECT_TRUE(m_level->GetLevelVariable(kSysVarAdvancedMode));
    // Constant: a plain set does not change it.
    m_level->SetLevelVariable(kSysVarAdvancedMode, false, false);
    EXPECT_TRUE(m_level->GetLevelVariable(kSysVarAdvancedMode));
}

} // namespace
