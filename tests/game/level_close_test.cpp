// Closing the program window while a level runs, through the program's own
// window procedure and queue: the level is saved and the program quits; a
// second close while that is under way, and a close during a save, are not
// heard; without an in-game window the close still saves and quits.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/ref_counter.h"
#include "game/app_main.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/user_profile.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "level/level.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/app_harness.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace qxplat;

constexpr const char16_t* kCloseLevel = u"sample_hunt.dat";

std::vector<std::string>& LevelCloseLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void RecordLevelCloseLine(const char16_t*, const char16_t* line) { LevelCloseLines().push_back(Utf16ToUtf8(line)); }

class LevelClose : public qxtest::AppFixture {
protected:
    // Frames of 50 ms: the fades take a few turns each.
    LevelClose() { m_stepNs = 50000000; }

    void SetUp() override
    {
        LevelCloseLines().clear();
        m_beforeStart = [] { QX20::SetLogLineObserver(RecordLevelCloseLine); };
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        auto* profile = new CUserProfile;
        profile->m_strPlayerName.Assign(u"Wren");
        profile->m_strProfileFile.Assign(u"Profile_close.udt");
        Logic()->AdoptProfile(profile);
        ASSERT_TRUE(Logic()->StartLevel(true, kCloseLevel));
        ASSERT_EQ(Logic()->m_nGameState, c_nGameState_Level);
        ASSERT_FALSE(Logic()->m_blQuit);
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        QX20::SetLogLineObserver(nullptr);
    }

    static int Count(const std::string& part)
    {
        return static_cast<int>(std::count_if(LevelCloseLines().begin(), LevelCloseLines().end(),
                                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    const CLevelSaveSlot* Slot() const { return Logic()->PeekProfile()->GetSaveSlot(kCloseLevel); }
    bool SaveWritten() const
    {
        const CLevelSaveSlot* slot = Slot();
        if (!slot || !slot->m_strSaveFile.HasText())
            return false;
        const std::filesystem::path file = m_dir / Utf16ToUtf8(slot->m_strSaveFile.c_str());
        return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0;
    }
    void PostClose() { PostMessage(Window(), WM_CLOSE, 0, 0); }
};

TEST_F(LevelClose, ClosingTheWindowSavesTheLevelAndQuitsOnceHoweverOftenItComes)
{
    // Two close requests before the in-game window has taken the first.
    Later([this] {
        PostClose();
        PostClose();
    });
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the quit after the close"));
    EXPECT_TRUE(Logic()->m_blClosing);
    EXPECT_TRUE(Logic()->m_wndBorder.m_blExitRequested);
    EXPECT_TRUE(SaveWritten());
    EXPECT_EQ(Count("OnExit()"), 1);
    EXPECT_EQ(Count("UserSaveCurLevel() time = "), 1);
    EXPECT_TRUE(Logic()->m_blScreenFaded) << "quitting fades the screen out";
}

TEST_F(LevelClose, ACloseDuringASaveIsIgnoredAndALaterOneWorks)
{
    // The save pumps the queue while it writes: the close arrives then.
    PostClose();
    ASSERT_TRUE(Logic()->UserSaveCurLevel(true));
    EXPECT_FALSE(Logic()->m_wndBorder.m_blExitRequested);
    Turns(20);
    EXPECT_FALSE(Logic()->m_blQuit);
    EXPECT_FALSE(Logic()->m_blClosing);
    EXPECT_TRUE(IsWindow(Window()));
    EXPECT_EQ(Count("OnExit()"), 0);
    EXPECT_EQ(Logic()->m_nGameState, c_nGameState_Level);

    Later([this] { PostClose(); });
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the quit after the later close"));
    EXPECT_EQ(Count("OnExit()"), 1);
    EXPECT_EQ(Count("UserSaveCurLevel() time = "), 2);
}

TEST_F(LevelClose, WithoutTheInGameWindowTheCloseStillSavesAndQuits)
{
    Logic()->m_wndBorder.Close();
    Later([this] { PostClose(); });
    ASSERT_TRUE(RunUntil([this] { return Logic()->m_blQuit; }, "the quit after the close"));
    EXPECT_TRUE(SaveWritten());
    EXPECT_EQ(Count("OnExit()"), 1);
}

} // namespace
