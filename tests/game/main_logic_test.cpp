// The application object as the renderer's host: folders, device set-up,
// start-up settings with and without a settings file, cursor ids.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/str_loc_table.h"
#include "game/documents/lang_list.h"
#include "game/documents/xml_text.h"
#include "game/main_logic.h"
#include "platform/audio/audio.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_device.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;
using namespace qxplat;

// Function-local static that collects every log line the observer set in SetUp hands over. It
// lives for the whole process, so SetUp clears it for each test, and several tests clear it again
// just before the call under test so that earlier start-up logging is not counted.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

// Records the message boxes asked for instead of running them.
class CBoxRecordingMainLogic : public CMainLogic {
public:
    // Records each box as "text|caption|buttons|flags" and shows nothing. The flags are printed
    // through an unsigned cast, so a value with the top bit set appears as a large positive
    // number, as in the string checked by the low-resolution test.
    int MessageBox(const char16_t* textKey, const char16_t* captionKey, int buttons, int32_t wndFlags) override {
        boxes.push_back(Utf16ToUtf8(textKey) + "|" + Utf16ToUtf8(captionKey) + "|" + std::to_string(buttons) + "|" +
                        std::to_string(static_cast<uint32_t>(wndFlags)));
        // Every box answers 1. The tests only check what was asked for, never how the game reacts
        // to the answer.
        return 1;
    }
    // Kept in call order. It stays empty unless the code under test asked for a box.
    std::vector<std::string> boxes;
};

// The fixture gives each test a fresh temporary tree, a log folder inside it, a log observer, a
// registered window class and one CBoxRecordingMainLogic. A renderer and window exist only after
// Start, and TearDown undoes only what was made.
class MainLogicTest : public testing::Test {
protected:
    static constexpr const char16_t* kClass = u"QX_GAME_TEST";

    void SetUp() override {
        // SetDataFolder and SetEffectFolder change the current directory. The folder in use before
        // the test is kept so TearDown can hand it back to RestoreFileLayer.
        m_saved = GetCurrentDirectory();
        // "csh/full_hd" must exist because SetEffectFolder(false) makes it current in
        // FoldersAreMadeCurrentAndRemembered, and "user" is where settings.cfg is read and
        // written.
        for (const char* folder : {"data", "csh/full_hd", "user", "log"})
            std::filesystem::create_directories(m_dir / folder);
        SetLogFolder(Path("log").c_str());
        Lines().clear();
        // Trailing CR and LF are stripped so tests can compare whole lines. Leading line breaks
        // and tabs are kept, which is why the section lines checked in
        // StartUpAndCleanUpLogTheirSectionsInOrder begin with "\n\t".
        SetLogLineObserver([](const char16_t*, const char16_t* line) {
            std::string text = Utf16ToUtf8(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            Lines().push_back(text);
        });
        // The folders must be set before StartupInit or LoadSettings. Every settings file in these
        // tests lies under the "user" folder given here.
        m_logic.SetFolders(Path("data"), Path("csh"), Path("user"));
        ASSERT_TRUE(InitPlatform());
        // Only the procedure and class name are set. Each window made by Start is of this class
        // and passes its messages to DefWindowProc.
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    // m_r and m_hwnd stay null when a test never called Start, hence the checks. The renderer is
    // released before its window is destroyed, the same order the loop in
    // SettingsFileChoosesTheModeUnlessTheDesktopIsTooSmall keeps.
    void TearDown() override {
        if (m_r)
            m_r->Release();
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        SetDesktopSizeOverride(0, 0);
        ShutdownPlatform();
        // ExitCleanUp writes settings.cfg, as the start-up test shows, so it runs while the
        // temporary folders and the log still exist.
        m_logic.ExitCleanUp();
        ShutdownLog();
        qxtest::RestoreFileLayer(m_saved);
    }

    // Joins a name under the temporary folder and returns it as UTF-16, the form SetFolders,
    // SetLogFolder and SetProgramFolder take.
    std::u16string Path(const std::string& name) const { return Utf8ToUtf16(m_dir / name); }

    // "settings.cfg" in the per-user folder, scrambled as the game saves it.
    void WriteSettings(std::initializer_list<std::pair<const char16_t*, int>> values) {
        // Runs StartupInit first and then saves a separate CStrLocTable that holds only the given
        // keys. Its ASSERTs return only from this helper, so a caller that must stop wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_logic.StartupInit());
        CStrLocTable table;
        for (const auto& [key, value] : values)
            ASSERT_TRUE(table.SetInt(key, value));
        // The table is saved from the current folder, so the per-user folder is made current
        // first.
        ASSERT_TRUE(SetCurrentFolder(Path("user").c_str(), true));
        ASSERT_TRUE(table.SaveSettings());
    }

    // The desktop size is set before the window and renderer are made, because the renderer's
    // choice of windowed mode depends on it. The result may be null, and every caller asserts on
    // it.
    CQXRenderer* Start(int desktopW, int desktopH) {
        SetDesktopSizeOverride(desktopW, desktopH);
        m_hwnd = CreateWindow(kClass, u"Game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, nullptr);
        EXPECT_NE(m_hwnd, nullptr);
        // The window is handed to the logic object before the renderer is created with the same
        // handle. m_logic is passed as the renderer's host.
        m_logic.SetMainWindow(m_hwnd);
        m_r = QXRender_CreateQXRenderer(&m_logic, nullptr, m_hwnd);
        return m_r;
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
    CBoxRecordingMainLogic m_logic;
    HWND m_hwnd = nullptr;
    CQXRenderer* m_r = nullptr;
};

// Names match exactly and by case: "Default", "defaul" and "defaults" give 0, as do the empty
// string and null. "hand" and "drag_object" share one id. The path argument is the same in every
// case.
TEST_F(MainLogicTest, CursorIdsOfTheBuiltInNames) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"default", 147}, {u"penalty", 148}, {u"action", 149}, {u"hand", 150},   {u"drag_object", 150},
        {u"forward", 151}, {u"back", 152},    {u"left", 153},   {u"right", 154},  {u"up", 155},
        {u"down", 156},    {u"lupa", 157},    {u"eye", 158},    {u"Default", 0},  {u"defaul", 0},
        {u"defaults", 0},  {u"", 0},          {nullptr, 0},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(m_logic.GetCursorResourceID(name, u"cursors\\x.ani"), id)
            << (name ? Utf16ToUtf8(name) : std::string("(null)"));
}

// With no settings file, StartupInit leaves an empty table. The renderer then starts full screen
// with wide-screen correction on a 1024x768 client.
TEST_F(MainLogicTest, WithoutASettingsFileTheRendererStartsFullScreenWithCorrection) {
    ASSERT_TRUE(m_logic.StartupInit());
    // An empty table: every key at its default.
    ASSERT_NE(m_logic.GetSettings(), nullptr);
    // GetValue gives null for a key that is absent, not an empty string.
    EXPECT_EQ(m_logic.GetSettings()->GetValue(u"WindowedScreenMode"), nullptr);
    ASSERT_NE(Start(1920, 1080), nullptr);
    const CQXRInitParams& s = m_r->GetSettings();
    EXPECT_FALSE(s.m_blWindowed);
    EXPECT_TRUE(s.m_blWideScreenCorrection);
    EXPECT_FALSE(s.m_blCustomMouseCursor);
    EXPECT_EQ(s.m_nClientWidth, 1024);
    EXPECT_EQ(s.m_nClientHeight, 768);
    EXPECT_EQ(s.m_fmtDepthStencil, D3DFMT_D32);
    EXPECT_EQ(s.m_nBackBufferCount, 2);
    EXPECT_EQ(s.m_dwMinHWVertexShaderVersion, 0xFFFE0200u);
    EXPECT_EQ(m_r->GetDefaultTextureFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(m_r->GetDefaultTextureFilter(), 1u);
    // On the 1920x1080 desktop the viewport is 1440 wide, which equals 1080 × 1024 / 768: the
    // 1024x768 screen's shape at the desktop's full height.
    EXPECT_EQ(m_r->GetViewport().width, 1440);
}

// The settings file asks for a window, no correction and the custom cursor, and on a 1920x1080
// desktop all three are taken.
TEST_F(MainLogicTest, SettingsFileChoosesTheModeUnlessTheDesktopIsTooSmall) {
    WriteSettings({{u"WindowedScreenMode", 1}, {u"WideScreenCorrection", 0}, {u"CustomMouseCursor", 1}});
    ASSERT_TRUE(m_logic.LoadSettings());
    ASSERT_NE(Start(1920, 1080), nullptr);
    EXPECT_TRUE(m_r->GetSettings().m_blWindowed);
    EXPECT_FALSE(m_r->GetSettings().m_blWideScreenCorrection);
    EXPECT_TRUE(m_r->GetSettings().m_blCustomMouseCursor);
    // The windowed style is the style Start gave the window, not a separate value.
    EXPECT_EQ(m_r->GetSettings().m_dwWindowedStyle, static_cast<uint32_t>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));

    // A desktop no larger than the virtual screen has no room for the window.
    for (const auto& [w, h] : {std::pair{1024, 900}, std::pair{1280, 768}}) {
        // Start overwrites m_r and m_hwnd, so the previous renderer and window are given up first.
        // After each pass TearDown sees only the newest pair.
        m_r->Release();
        m_r = nullptr;
        DestroyWindow(m_hwnd);
        ASSERT_NE(Start(w, h), nullptr);
        // Each desktop matches the 1024x768 screen in one dimension, 1024 wide or 768 high, and
        // that is enough to refuse the window.
        EXPECT_FALSE(m_r->GetSettings().m_blWindowed) << w << " x " << h;
    }
}

// The same two pairs are written once as UTF-16 with a byte order mark and once as UTF-8 with one.
// Each must read WindowedScreenMode 1 and WideScreenCorrection 0.
TEST_F(MainLogicTest, ASettingsFileEditedAsTextIsReadInTheEncodingItsMarkSays) {
    ASSERT_TRUE(m_logic.StartupInit());
    const std::u16string text = u"\uFEFFWindowedScreenMode=1\r\nWideScreenCorrection=0\r\n";
    std::string utf16;
    // Builds little-endian UTF-16 by writing the low byte and then the high byte of each unit, the
    // mark included.
    for (char16_t c : text) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-16", utf16},
        {"UTF-8", "\xEF\xBB\xBFWindowedScreenMode=1\r\nWideScreenCorrection=0\r\n"},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, and LoadSettings reads it again each time.
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "user/settings.cfg", c.bytes.data(), c.bytes.size()));
        ASSERT_TRUE(m_logic.LoadSettings()) << c.what;
        ASSERT_NE(m_logic.GetSettings(), nullptr);
        // The defaults passed to GetInt are the opposite of the expected values, so a key that was
        // not read fails the check.
        EXPECT_EQ(m_logic.GetSettings()->GetInt(u"WindowedScreenMode", 0), 1) << c.what;
        EXPECT_EQ(m_logic.GetSettings()->GetInt(u"WideScreenCorrection", 1), 0) << c.what;
    }
}

// A settings file from which not one pair reads is not replaced by the first
// save: it is kept beside under a free name, logged and reported once.
struct UnreadSettingsCase {
    // Used as the test's name by the instantiation below.
    const char* name;
    std::string bytes;
    // A file of this name is made beforehand with the content "earlier", so the first free name is
    // already taken.
    const char* earlier;  // a copy kept at an earlier start, or null
    // The name that must hold the original bytes after LoadSettings moves the file aside.
    const char* kept;
};

class MainLogicUnreadSettings : public MainLogicTest, public testing::WithParamInterface<UnreadSettingsCase> {};

TEST_P(MainLogicUnreadSettings, TheFileIsKeptBesideAndReportedOnce) {
    const UnreadSettingsCase& c = GetParam();
    ASSERT_TRUE(m_logic.StartupInit());
    const std::filesystem::path user = m_dir / "user";
    ASSERT_TRUE(qxtest::WriteFileBytes(user / "settings.cfg", c.bytes.data(), c.bytes.size()));
    // With the earlier copy in place, the unread file has to go to the next free name,
    // "settings.cfg.unread_1".
    if (c.earlier)
        ASSERT_TRUE(qxtest::WriteFileBytes(user / c.earlier, "earlier", 7));
    Lines().clear();
    // LoadSettings reports failure yet leaves an empty table, so every key reads at its default.
    EXPECT_FALSE(m_logic.LoadSettings());
    ASSERT_NE(m_logic.GetSettings(), nullptr);
    EXPECT_EQ(m_logic.GetSettings()->GetCount(), 0) << "every key at its default";
    EXPECT_EQ(qxtest::ReadFileBytes(user / c.kept), c.bytes);
    if (c.earlier)
        EXPECT_EQ(qxtest::ReadFileBytes(user / c.earlier), "earlier") << "an earlier copy stays";
    // The report is taken, not peeked. The first call gives the kept file's name and the second
    // gives an empty string.
    EXPECT_EQ(Utf16ToUtf8(m_logic.TakeUnreadSettingsReport()), c.kept);
    EXPECT_EQ(m_logic.TakeUnreadSettingsReport(), u"") << "reported once";
    EXPECT_TRUE(std::any_of(Lines().begin(), Lines().end(), [&](const std::string& line) {
        return line.find("No setting of settings.cfg can be read") != std::string::npos &&
               line.find(c.kept) != std::string::npos;
    }));
    // The settings in use are saved as a new file; the kept one stays.
    EXPECT_TRUE(m_logic.SaveSettings());
    EXPECT_TRUE(m_logic.LoadSettings());
    EXPECT_EQ(qxtest::ReadFileBytes(user / c.kept), c.bytes);
}

// Three cases: UTF-8 text with no byte order mark, 64 bytes of 0xFF, and a one-line file while an
// earlier kept copy exists.
INSTANTIATE_TEST_SUITE_P(
    MainLogic, MainLogicUnreadSettings,
    testing::Values(UnreadSettingsCase{"Utf8WithoutMark", "WindowedScreenMode=1\r\nCurUserProfile=Anna\r\n", nullptr,
                                       "settings.cfg.unread"},
                    UnreadSettingsCase{"NoText", std::string(64, '\xFF'), nullptr, "settings.cfg.unread"},
                    UnreadSettingsCase{"AnEarlierCopyKept", "SoundFX=0.2\n", "settings.cfg.unread",
                                       "settings.cfg.unread_1"}),
    [](const testing::TestParamInfo<UnreadSettingsCase>& info) { return std::string(info.param.name); });

// Where the file cannot be moved aside, it is not written over either.
TEST_F(MainLogicTest, AnUnreadSettingsFileThatCannotBeMovedIsNotSavedOver) {
    ASSERT_TRUE(m_logic.StartupInit());
    const std::string bytes = "SoundMusic=0.9\r\n";
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "user/settings.cfg", bytes.data(), bytes.size()));
    // failRename makes the move aside fail, so the report names "settings.cfg" itself and not a
    // kept copy.
    FileFaults faults;
    faults.failRename = true;
    SetFileFaults(faults);
    EXPECT_FALSE(m_logic.LoadSettings());
    // The faults are cleared before SaveSettings, so its refusal comes from what LoadSettings left
    // in m_logic, not from a fault still in force.
    ClearFileFaults();
    EXPECT_EQ(m_logic.TakeUnreadSettingsReport(), u"settings.cfg");
    EXPECT_FALSE(m_logic.SaveSettings());
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "user/settings.cfg"), bytes);
    // No partial copy is left under the name the move would have used.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "user/settings.cfg.unread"));
}

// A settings file that is there but does not open or read just now (its
// rights, which do not stop a test run as root: the file layer's hooks stand
// in; a device error; a link into a drive not mounted) is no first start: it
// is held, not written over in this run, logged and reported once, and reads
// as it was once it opens again. Only a file that is not there starts afresh.
enum class SettingsBreak { Missing, OpenRefused, ReadFails, DanglingLink };

struct HeldSettingsCase {
    const char* name;
    SettingsBreak how;
    // True where the file exists but cannot be used, false where it is missing and a first start
    // writes afresh.
    bool held;
};

// Answers false only for a path ending in "/settings.cfg" and true for any other path.
// "…/user/settings.cfg.tmp" is allowed, since its ending differs. The second argument is not used.
bool MainLogicRefuseSettings(const std::u16string& path, void*) {
    const std::u16string end = u"/settings.cfg";
    // The length check comes first, because on a path shorter than the ending, size() - end.size()
    // would wrap around as an unsigned value.
    return path.size() < end.size() || path.compare(path.size() - end.size(), end.size(), end) != 0;
}

class MainLogicHeldSettings : public MainLogicTest, public testing::WithParamInterface<HeldSettingsCase> {};

TEST_P(MainLogicHeldSettings, ASettingsFileThatDoesNotOpenIsKeptAsItIs) {
    const HeldSettingsCase& c = GetParam();
    // WriteSettings asserts inside a void helper, so its failure has to be caught here to stop the
    // test.
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{u"WindowedScreenMode", 1}, {u"CustomMouseCursor", 1}}));
    const std::filesystem::path file = m_dir / "user/settings.cfg";
    // The exact bytes of the player's file, compared at the end with what settings.cfg reads.
    const std::string bytes = qxtest::ReadFileBytes(file);
    ASSERT_FALSE(bytes.empty());
    FileFaults faults;
    switch (c.how) {
    case SettingsBreak::Missing: std::filesystem::remove(file); break;
    case SettingsBreak::OpenRefused: faults.pfnMayOpen = &MainLogicRefuseSettings; break;
    case SettingsBreak::ReadFails: faults.pfnMayRead = &MainLogicRefuseSettings; break;
    // The real file is moved to away.cfg, and settings.cfg becomes a link into "drive", a folder
    // that does not exist yet.
    case SettingsBreak::DanglingLink:
        std::filesystem::rename(file, m_dir / "away.cfg");
        std::filesystem::create_symlink(m_dir / "drive/settings.cfg", file);
        break;
    }
    // For Missing and DanglingLink, faults stays as default-constructed, and the break lies in the
    // files themselves.
    SetFileFaults(faults);
    Lines().clear();
    EXPECT_FALSE(m_logic.LoadSettings());
    ASSERT_NE(m_logic.GetSettings(), nullptr);
    EXPECT_EQ(m_logic.GetSettings()->GetCount(), 0) << "every key at its default";
    // TakeRefusedSettingsReport gives true once for a held file. A missing file gives false.
    EXPECT_EQ(m_logic.TakeRefusedSettingsReport(), c.held);
    EXPECT_FALSE(m_logic.TakeRefusedSettingsReport()) << "reported once";
    EXPECT_EQ(m_logic.TakeUnreadSettingsReport(), u"");
    EXPECT_EQ(std::any_of(Lines().begin(), Lines().end(),
                          [](const std::string& line) { return line.find("cannot be opened or read") != std::string::npos; }),
              c.held);
    // Every write of the settings goes through this one.
    EXPECT_EQ(m_logic.SaveSettings(), !c.held);
    // Cleared before the second save, which still fails: the hold lasts for the run rather than
    // depending on the faults.
    ClearFileFaults();
    if (!c.held) {
        EXPECT_TRUE(std::filesystem::exists(file)) << "a first start writes its settings at once";
        return;
    }
    EXPECT_FALSE(m_logic.SaveSettings()) << "held for the whole run";
    EXPECT_FALSE(std::filesystem::exists(m_dir / "user/settings.cfg.unread"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "user/settings.cfg.tmp"));
    // Making the drive folder and moving the original into it lets the link resolve again to the
    // same bytes.
    if (c.how == SettingsBreak::DanglingLink) {
        EXPECT_TRUE(std::filesystem::is_symlink(file)) << "the link is replaced";
        std::filesystem::create_directories(m_dir / "drive");
        std::filesystem::rename(m_dir / "away.cfg", m_dir / "drive/settings.cfg");
    }
    // The read goes through settings.cfg, following the link in that case, and must give the bytes
    // captured before the break.
    EXPECT_TRUE(qxtest::ReadFileBytes(file) == bytes) << "the player's settings are written over";
    // Once it opens again, the player's settings are back.
    EXPECT_TRUE(m_logic.LoadSettings());
    EXPECT_EQ(m_logic.GetSettings()->GetInt(u"WindowedScreenMode", 0), 1);
    EXPECT_EQ(m_logic.GetSettings()->GetInt(u"CustomMouseCursor", 0), 1);
    EXPECT_TRUE(m_logic.SaveSettings());
}

// Four cases, of which only Missing is not held.
INSTANTIATE_TEST_SUITE_P(
    MainLogic, MainLogicHeldSettings,
    testing::Values(HeldSettingsCase{"Missing", SettingsBreak::Missing, false},
                    HeldSettingsCase{"OpenRefused", SettingsBreak::OpenRefused, true},
                    HeldSettingsCase{"ReadFails", SettingsBreak::ReadFails, true},
                    HeldSettingsCase{"DanglingLink", SettingsBreak::DanglingLink, true}),
    [](const testing::TestParamInfo<HeldSettingsCase>& info) { return std::string(info.param.name); });

// After Start, six render states are read back from the device, and the projection is checked
// against an orthographic one over the 1024x768 screen.
TEST_F(MainLogicTest, DeviceReadySetsTheStatesAndTheVirtualScreenProjection) {
    ASSERT_TRUE(m_logic.StartupInit());
    ASSERT_NE(Start(1920, 1080), nullptr);
    GfxDevice* d = m_r->GetDevice();
    const std::pair<DWORD, DWORD> states[] = {
        {D3DRS_LIGHTING, 0},       {D3DRS_SPECULARENABLE, 0},           {D3DRS_DITHERENABLE, 0},
        {D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRS_CULLMODE, D3DCULL_NONE},
    };
    for (const auto& [state, value] : states) {
        // Preset to a value none of the expected ones has, so a state the device never wrote still
        // fails.
        DWORD v = 0xDEAD;
        d->GetRenderState(state, &v);
        EXPECT_EQ(v, value) << state;
    }
    CGMatrix ortho;
    ortho.SetOrthoOffCenter(0, 0, 1024, 768, -1000, 1000);
    // Both the view-projection and the combined matrix must equal the plain orthographic matrix
    // with depth from -1000 to 1000.
    EXPECT_EQ(m_r->GetViewProjMatrix(), ortho);
    EXPECT_EQ(m_r->GetCombinedMatrix(), ortho);

    // A null device is accepted without effect.
    m_logic.OnDeviceReady(nullptr);  // nothing to do, nothing breaks
}

// SetDataFolder makes the data folder current and stores it in g_HomeFolder. SetEffectFolder(true)
// points g_HomeFolder at csh, and only the current directory it leaves behind is not checked.
TEST_F(MainLogicTest, FoldersAreMadeCurrentAndRemembered) {
    m_logic.SetDataFolder();
    EXPECT_EQ(Utf16ToUtf8(GetCurrentDirectory()), m_dir / "data");
    EXPECT_EQ(Utf16ToUtf8(g_HomeFolder.c_str()), m_dir / "data");
    m_logic.SetEffectFolder(true);
    EXPECT_EQ(Utf16ToUtf8(g_HomeFolder.c_str()), m_dir / "csh");
    // Full screen: its own folder, remembered so that a plain name is found there.
    m_logic.SetEffectFolder(false);
    EXPECT_EQ(Utf16ToUtf8(GetCurrentDirectory()), m_dir / "csh/full_hd");
    EXPECT_EQ(Utf16ToUtf8(g_HomeFolder.c_str()), m_dir / "csh/full_hd");
}

// With a null device, each call logs exactly a start line and an "ended" line with its time. The
// rfind(…, 0) == 0 checks test for a prefix.
TEST_F(MainLogicTest, ResourceEventsAreLoggedWithTheirTime) {
    m_logic.OnFreeResources(nullptr, nEDXRT_Pure);
    m_logic.OnRecreateResources(nullptr, nEDXRT_Managed);
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[0], "CMainLogic::OnFreeResources()");
    EXPECT_EQ(Lines()[1].rfind("CMainLogic::OnFreeResources() ended;\t time = ", 0), 0u);
    EXPECT_EQ(Lines()[2], "CMainLogic::OnRecreateResources()");
    EXPECT_EQ(Lines()[3].rfind("CMainLogic::OnRecreateResources() ended;\t time = ", 0), 0u);
}

// A language list of (folder, default) entries, built as "languages.xml" reads.
CLangXmlParser* MakeStartupLanguageList(std::initializer_list<std::pair<const char*, bool>> entries) {
    // Builds the XML text and parses it into a new list. The caller owns the list and calls
    // Release on it. Folder strings go into the attribute as they are, and every title is "t".
    std::string xml = "<LANGUAGES>";
    for (const auto& [folder, def] : entries)
        xml += std::string("<LANG title=\"t\" folder=\"") + folder + "\" default=\"" + (def ? "1" : "0") + "\"/>";
    xml += "</LANGUAGES>";
    const std::u16string text = Utf8ToUtf16(xml);
    CGXmlText doc;
    // The length is given in UTF-16 units.
    EXPECT_TRUE(doc.Assign(text.c_str(), static_cast<int>(text.size())));
    auto* list = new CLangXmlParser;
    list->ParseText(doc);
    return list;
}

struct LanguageFolderCase {
    const char16_t* wanted;
    std::initializer_list<std::pair<const char*, bool>> list;
    const char* expected;
    // Whether PickLanguageFolder is expected to write any log line for this case.
    bool logged;
};

// A wanted name is taken only when it is one plain component. "..", ".", names with either slash,
// a drive prefix or a leading backslash are refused and logged, and the default entry is used
// instead.
TEST_F(MainLogicTest, TheLanguageFolderIsOnePlainComponentElseTheFirstUsableLanguage) {
    const LanguageFolderCase cases[] = {
        {u"French", {{"English", true}, {"French", false}}, "French", false},
        {nullptr, {{"English", false}, {"French", true}}, "French", false},
        {u"", {{"English", false}, {"French", true}}, "French", false},
        {u"..", {{"English", false}, {"French", true}}, "English", true},
        {u".", {{"English", false}}, "English", true},
        {u"..\\..\\Windows", {{"English", false}}, "English", true},
        {u"a/b", {{"English", false}}, "English", true},
        {u"C:English", {{"English", false}}, "English", true},
        {u"\\English", {{"English", false}}, "English", true},
        // No default at all: the first language.
        {nullptr, {{"German", false}, {"French", false}}, "German", true},
        // A refused default falls to the first usable entry.
        {nullptr, {{"../up", true}, {"German", false}}, "German", true},
        // Nothing usable anywhere.
        {nullptr, {}, "", true},
    };
    for (const LanguageFolderCase& c : cases) {
        // Labels each failure with the wanted name, or "(null)".
        SCOPED_TRACE(c.wanted ? Utf16ToUtf8(c.wanted) : std::string("(null)"));
        CLangXmlParser* list = MakeStartupLanguageList(c.list);
        Lines().clear();
        EXPECT_EQ(Utf16ToUtf8(CMainLogic::PickLanguageFolder(c.wanted, list)), c.expected);
        // Null or empty requests fall to the default without logging. A refused name, a missing
        // default or an empty list does log.
        EXPECT_EQ(!Lines().empty(), c.logged);
        list->Release();
    }
    // With no list, a plain wanted name is returned as it is.
    EXPECT_EQ(Utf16ToUtf8(CMainLogic::PickLanguageFolder(u"English", nullptr)), "English");
}

// After StartupInit, the volume keys are absent, NotFirstTimeRun already reads 1, and no file is
// written yet. SetLanguage is what writes it.
TEST_F(MainLogicTest, SettingsStartAtTheirDefaultsAndALanguageSwitchWritesThemAtOnce) {
    ASSERT_TRUE(m_logic.StartupInit());
    CStrLocTable* settings = m_logic.GetSettings();
    ASSERT_NE(settings, nullptr);
    // Only the options window stores the volumes: at start they are absent.
    EXPECT_EQ(settings->GetValue(u"SoundFX"), nullptr);
    EXPECT_EQ(settings->GetValue(u"SoundMusic"), nullptr);
    EXPECT_EQ(settings->GetInt(u"NotFirstTimeRun", 0), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "user/settings.cfg"));

    // The play time is set on the member, and the reload below finds it in the file as
    // TotalPlayTime.
    m_logic.m_fTotalPlayTime = 12.5f;
    m_logic.SetProgramFolder(Path("prog"));
    m_logic.SetLanguage(u"French");
    ASSERT_TRUE(std::filesystem::exists(m_dir / "user/settings.cfg"));

    // A new start reads what the switch wrote.
    CMainLogic again;
    again.SetFolders(Path("data"), Path("csh"), Path("user"));
    ASSERT_TRUE(again.LoadSettings());
    ASSERT_NE(again.GetSettings()->GetValue(u"LocalFolder"), nullptr);
    EXPECT_EQ(Utf16ToUtf8(again.GetSettings()->GetValue(u"LocalFolder")), "French");
    EXPECT_FLOAT_EQ(again.GetSettings()->GetFloat(u"TotalPlayTime", 0.0f), 12.5f);
    EXPECT_EQ(again.GetSettings()->GetInt(u"NotFirstTimeRun", 0), 1);
    again.ExitCleanUp();

    // Still absent, the volumes start at their defaults.
    std::filesystem::create_directories(m_dir / "audio");
    // Making audio start fail takes StartSound down the silent path. The failure is turned off
    // straight after so nothing later inherits it.
    AudioSetFailInit(true);
    CGSndManager* sound = m_logic.StartSound(nullptr, Path("audio"));
    AudioSetFailInit(false);
    ASSERT_NE(sound, nullptr);
    // With no stored volumes, the defaults are 0.5 for effects and 0.25 for music.
    EXPECT_FLOAT_EQ(sound->GetGroupVolume(SndType_FX), 0.5f);
    EXPECT_FLOAT_EQ(sound->GetGroupVolume(SndType_Music), 0.25f);
}

// Each folder holds "where.txt" containing its own path, so reading the file shows which folder
// the lookup chose.
TEST_F(MainLogicTest, AfterALanguageSwitchFilesAreFoundInTheLanguageFoldersInOrder) {
    ASSERT_TRUE(m_logic.StartupInit());
    m_logic.SetProgramFolder(Path("prog"));
    // The same name in every folder of the list, each saying where it lies.
    const char* folders[] = {"prog/StrategyGuide/French/screens", "prog/StrategyGuide/French", "prog/Extras",
                             "prog/French/Extras", "prog/French"};
    for (const char* folder : folders) {
        std::filesystem::create_directories(m_dir / folder);
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / (std::string(folder) + "/where.txt"), folder, std::strlen(folder)));
    }
    m_logic.SetLanguage(u"French");
    // The extras folder is joined with backslashes: the program folder, then "\French\Extras".
    EXPECT_EQ(Utf16ToUtf8(m_logic.GetLangExtrasFolder()), Utf16ToUtf8(Path("prog")) + "\\French\\Extras");
    // Each folder taken away in turn shows the next in the order.
    for (int i = 4; i >= 0; --i) {
        CGFile file;
        ASSERT_TRUE(file.Open(u"where.txt", GENERIC_READ)) << folders[i];
        CGMemBuffer bytes;
        ASSERT_TRUE(file.ReadAll(bytes));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), folders[i]);
        // The file is closed before its copy is removed, so the next pass opens the next folder's
        // file.
        file.Close();
        std::filesystem::remove(m_dir / (std::string(folders[i]) + "/where.txt"));
    }
}

TEST_F(MainLogicTest, StartUpAndCleanUpLogTheirSectionsInOrder) {
    ASSERT_TRUE(m_logic.StartupInit());
    ASSERT_TRUE(m_logic.OnGameStart());
    EXPECT_TRUE(m_logic.m_blStarted);
    m_logic.OnGameExit();
    EXPECT_FALSE(m_logic.m_blStarted);
    EXPECT_TRUE(m_logic.m_blTearDown);
    m_logic.ExitCleanUp();
    std::vector<std::string> sections;
    // Keeps the dashed section headers, the plus rules and the time lines, and drops everything
    // else.
    for (const std::string& line : Lines())
        if (line.find("-----CMainLogic::") != std::string::npos || line.find("++++") != std::string::npos ||
            line.find("time = ") != std::string::npos)
            sections.push_back(line);
    const std::string plus59 = "\t" + std::string(59, '+');
    const std::string plus58 = "\t" + std::string(58, '+');
    // Exactly ten, so no other section or timed line appears between start-up and clean-up.
    ASSERT_EQ(sections.size(), 10u);
    EXPECT_EQ(sections[0], "\n\t-----------------CMainLogic::StartupInit()-----------------");
    EXPECT_EQ(sections[1], "\n" + plus59);
    EXPECT_EQ(sections[2], "\n\t-----------------CMainLogic::OnGameStart()-----------------");
    EXPECT_EQ(sections[3], "\n" + plus59);
    EXPECT_EQ(sections[4], "\n\t-----------------CMainLogic::OnGameExit()-----------------");
    EXPECT_EQ(sections[5].rfind("\n\t\tOnGameExit(): time = ", 0), 0u);
    // After OnGameExit the closing rule is 58 plus signs. Every other rule has 59.
    EXPECT_EQ(sections[6], "\n" + plus58);
    EXPECT_EQ(sections[7], "\n\t-----------------CMainLogic::ExitCleanUp()-----------------");
    EXPECT_EQ(sections[8].rfind("\n\t\tExitCleanUp(): time = ", 0), 0u);
    EXPECT_EQ(sections[9], "\n" + plus59);
    // The clean-up wrote the settings.
    EXPECT_TRUE(std::filesystem::exists(m_dir / "user/settings.cfg"));
}

// When audio fails to start, the manager is still made and kept, m_blNoSoundCard is set, and the
// volumes are still applied.
TEST_F(MainLogicTest, AFailedSoundStartKeepsTheManagerAndGoesOnSilent) {
    std::filesystem::create_directories(m_dir / "audio");
    ASSERT_TRUE(m_logic.StartupInit());
    // Set before StartSound, so the music volume comes from the settings while effects fall to
    // their default.
    m_logic.GetSettings()->SetFloat(u"SoundMusic", 0.75f);
    AudioSetFailInit(true);
    CGSndManager* sound = m_logic.StartSound(nullptr, Path("audio"));
    AudioSetFailInit(false);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(m_logic.PeekSoundManager(), sound);
    EXPECT_TRUE(m_logic.m_blNoSoundCard);
    EXPECT_FLOAT_EQ(sound->GetGroupVolume(SndType_Music), 0.75f);
    EXPECT_FLOAT_EQ(sound->GetGroupVolume(SndType_FX), 0.5f);
    // Sounds of a silent manager are asked for as usual and fail quietly.
    if (CGBassSound* missing = sound->CreateSound(u"Interface\\cursor_appear", SndPlay_Static, SndType_FX)) {
        missing->Play(false);
        missing->Release();
    }
    EXPECT_TRUE(std::find_if(Lines().begin(), Lines().end(), [](const std::string& line) {
                    return line.find("Sound output could not start") != std::string::npos;
                }) != Lines().end());
    m_logic.ExitCleanUp();
    // ExitCleanUp gives up the sound manager, so TearDown's second ExitCleanUp finds none.
    EXPECT_EQ(m_logic.PeekSoundManager(), nullptr);
}

// On a 1920x1080 desktop, Alt+Enter switches to a window and back. Each switch stores
// WindowedScreenMode at once, and -1 as the default makes an absent key fail.
TEST_F(MainLogicTest, AltEnterSwitchesBothWaysAndStoresTheMode) {
    ASSERT_TRUE(m_logic.StartupInit());
    ASSERT_NE(Start(1920, 1080), nullptr);
    m_logic.SetRenderer(m_r);
    ASSERT_FALSE(m_r->IsWindowed());
    EXPECT_TRUE(m_logic.CanRunWindowed());
    ASSERT_TRUE(m_logic.ToggleFullScreen());
    EXPECT_TRUE(m_r->IsWindowed());
    EXPECT_EQ(m_logic.GetSettings()->GetInt(u"WindowedScreenMode", -1), 1);
    ASSERT_TRUE(m_logic.ToggleFullScreen());
    EXPECT_FALSE(m_r->IsWindowed());
    EXPECT_EQ(m_logic.GetSettings()->GetInt(u"WindowedScreenMode", -1), 0);
    EXPECT_TRUE(m_logic.boxes.empty());
    // The renderer is detached before TearDown releases it.
    m_logic.SetRenderer(nullptr);
}

// On a 1024x768 desktop the window is refused and one warning box is asked for. Reading 0 rather
// than the -1 default shows the key was stored as zero despite the refusal.
TEST_F(MainLogicTest, AltEnterOnADesktopOfTheVirtualScreensSizeShowsTheLowResolutionMessage) {
    ASSERT_TRUE(m_logic.StartupInit());
    ASSERT_NE(Start(1024, 768), nullptr);
    m_logic.SetRenderer(m_r);
    EXPECT_FALSE(m_logic.CanRunWindowed());
    EXPECT_FALSE(m_logic.ToggleFullScreen());
    EXPECT_FALSE(m_r->IsWindowed());
    ASSERT_EQ(m_logic.boxes.size(), 1u);
    EXPECT_EQ(m_logic.boxes[0], "msgLowResError|MsgBoxCap_warning|1|2147483671");
    EXPECT_EQ(m_logic.GetSettings()->GetInt(u"WindowedScreenMode", -1), 0);
    m_logic.SetRenderer(nullptr);
}

} // namespace
