#pragma once
// The reading windows run through the application object on the sample data:
// the GUI window fixture's program window and GUI host, the application object
// made the process-wide one (active and started), a player profile saved in
// the test's folder, the manual clock and a loop-turn hook that runs the
// test's script: on each turn of a window's modal loop, the steps due then
// post their input to the window's queue.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/user_profile.h"
#include "gui/gui_str_list.h"
#include "support/gui_window.h"
#include "platform/time.h"

namespace readingtest {

// One step of a script: on loop turn `turn` (from 1) run `act`.
struct ReadingStep {
    int turn;
    std::function<void()> act;
};

// The application object with the message box recorded instead of shown
// (the sample data has no message-box layout), answering as the test says.
class CReadingLogic : public CMainLogic {
public:
    int MessageBox(const char16_t* textKey, const char16_t* captionKey, int, int32_t) override
    {
        m_boxes.push_back(guiwindowtest::Narrow(textKey) + "|" + guiwindowtest::Narrow(captionKey));
        if (m_onBox)
            m_onBox();
        return m_nBoxAnswer;
    }
    std::vector<std::string> m_boxes;
    std::function<void()> m_onBox;  // as each box would show
    int m_nBoxAnswer = 4;  // "No"
};

class ReadingWindows : public guiwindowtest::GUIWindowOn<> {
protected:
    static constexpr uint64_t kReadingStepNs = 16666667;  // one 1/60 s tick per turn
    static constexpr int kReadingTurnBound = 3000;

    void SetUp() override
    {
        GUIWindowOn::SetUp();
        if (HasFatalFailure())
            return;
        // The fixture's own application object stays the renderer's host; the
        // windows reach the game through this one.
        m_reader.SetFolders(qxtest::Wide(DataFolder() + "/Common/data"), qxtest::Wide(DataFolder() + "/Common/csh"),
                            qxtest::Wide(m_dir.Path()));
        m_reader.SetProgramFolder(qxtest::Wide(DataFolder()));
        m_reader.SetRenderer(m_renderer);
        m_reader.SetGUIManager(Manager());
        m_reader.SetLanguage(u"English");  // the Extras folder the extras window pages through
        m_reader.m_blAppActive = true;
        m_reader.m_blStarted = true;
        QX20::SetLogFolder(qxtest::Wide(m_dir.Path()).c_str());
        SetUserProfileFolder(qxtest::Wide(m_dir.Path()).c_str());
        g_pMainLogic = &m_reader;
        qxtest::StartLoopTurns(&ReadingWindows::Turn, this);
    }

    void TearDown() override
    {
        qxtest::StopLoopTurns();
        g_pMainLogic = nullptr;
        PumpMessagesNoAccel();  // nothing of this test stays queued
        SetUserProfileFolder(nullptr);
        m_reader.SetCurrentProfile(nullptr);
        QX20::ReleaseAndNull(m_reader.m_pStrategyGuide);
        m_reader.SetGUIManager(nullptr);
        m_reader.SetRenderer(nullptr);
        GUIWindowOn::TearDown();
    }

    // A new profile saved as "reader.dat" in the test's folder becomes current.
    CUserProfile* GiveProfile()
    {
        auto* profile = new CUserProfile;
        profile->m_strPlayerName.Assign(u"Reader");
        profile->m_strProfileFile.Assign(u"reader.dat");
        m_reader.SetCurrentProfile(profile);
        return profile;
    }

    // The profile as its file holds it now.
    std::unique_ptr<CUserProfile> SavedProfile()
    {
        auto profile = std::make_unique<CUserProfile>();
        const std::u16string path = qxtest::Wide(m_dir.Path()) + u"/reader.dat";
        if (!profile->Load(path.c_str()))
            return nullptr;
        return profile;
    }

    // The script: steps run on their turn; a step past the last one ends
    // nothing by itself, so each script closes its window.
    void Script(std::vector<ReadingStep> steps) { m_steps = std::move(steps); }

    // The escape key, as the window's queue gets it.
    void PressEscape() { Key(qxplat::VK_ESCAPE); }
    // Where the window of a path stands: a control's rectangle is in its
    // window's space, and a centred window is moved on the screen.
    QX20::CGVector2 WindowOffset(const char16_t* path)
    {
        std::u16string root(path);
        root = root.substr(0, root.find(u'\\'));
        auto wnd = Control(root.c_str());
        return wnd ? QX20::CGVector2{wnd->m_vPos.x, wnd->m_vPos.y} : QX20::CGVector2{0, 0};
    }
    // A click on a control found by its path, once the window has laid it out.
    void ClickAt(const char16_t* path)
    {
        const QX20::CGVector2 at = Centre(path), offset = WindowOffset(path);
        Click(QX20::CGVector2{at.x + offset.x, at.y + offset.y});
    }

    // A click on row `row` of a string list (its screen point found through the list's own hit test).
    void ClickRow(const char16_t* path, int row)
    {
        auto list = Control<QX20::CGUIStrList3>(path);
        QX20::CGRect r;
        ASSERT_TRUE(list && list->GetRect(r)) << guiwindowtest::Narrow(path);
        const float x = (r.left + r.right) / 2.0f;
        for (float y = r.top; y < r.bottom; y += 1.0f) {
            if (list->RowAtPoint(x, y) == row) {
                const QX20::CGVector2 offset = WindowOffset(path);
                Click(QX20::CGVector2{x + offset.x, y + 3.0f + offset.y});
                return;
            }
        }
        ADD_FAILURE() << "no row " << row << " in " << guiwindowtest::Narrow(path);
    }

    static void Turn(void* context)
    {
        auto* self = static_cast<ReadingWindows*>(context);
        ++self->m_nTurn;
        qxplat::AdvanceManualClock(kReadingStepNs);
        if (self->m_nTurn > kReadingTurnBound) {
            qxplat::PostQuitMessage(0);  // a window that never closes fails, not hangs
            return;
        }
        for (const ReadingStep& s : self->m_steps)
            if (s.turn == self->m_nTurn)
                s.act();
    }

    CReadingLogic m_reader;
    int m_nTurn = 0;
    std::vector<ReadingStep> m_steps;
};

} // namespace readingtest
