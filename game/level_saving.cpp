// The save of the running level: the level and the in-game interface go to
// two new files of the per-user folder, whose names reach the profile before
// the files are written, so that a save cut short leaves names the next save
// deletes; the slot lets go of its old files only once the new ones are whole.

#include <string>

#include "core/file.h"
#include "core/log.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "game/frame_loop.h"
#include "game/player_progress.h"
#include "game/user_files.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_saving.h"
#include "gui/gui_data_block.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "level/level.h"
#include "platform/file_api.h"
#include "game/frame_timer.h"

using namespace QX20;

namespace {

int32_t PumpWhileSaving(float, void*)
{
    PumpMessagesNoAccel();
    return 0;
}

// The level's name as one bare file-name part: a separator or a drive colon
// would put the save outside the per-user folder.
CGString SaveNamePart(const CGString& level)
{
    CGString part;
    for (const char16_t* p = level.c_str(); *p; ++p)
        part.AppendChar(*p == u'/' || *p == u'\\' || *p == u':' || *p < 0x20 ? u'_' : *p);
    return part;
}

// prefix + time suffix + "_" + level part + extension; a counter after the
// time suffix keeps two saves of one millisecond apart.
CGString NewSaveName(const char16_t* prefix, const CGString& levelPart, const char16_t* extension)
{
    CGString head(prefix);
    head.AppendSortableTimeStamp();
    CGString tail(u"_");
    tail.Append(levelPart.c_str());
    tail.Append(extension);
    // With every counter taken the last name is used.
    CGString name;
    MakeFreeFileName(head, tail.c_str(), &name);
    return name;
}

} // namespace

bool CPlayerProgress::UserSaveCurLevel(bool showSavingWindow)
{
    const double start = GetTimeSeconds();
    bool result = false;
    if (m_pProfile && m_pLevel && !m_blLevelLoading && !m_blLevelSaving) {
        m_blLevelSaving = true;
        // Held for the save: the nested pumps may run a handler that lets go of it.
        CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Share(m_pLevel);
        const CGString levelName(level->m_strName.c_str());
        if (CLevelSaveSlot* slot = m_pProfile->GetSaveSlot(levelName.c_str())) {
            if (m_pGUIManager) {
                m_pGUIManager->EnableGUIInput(false);
                m_pGUIManager->EnableLevelInput(false);
                m_pGUIManager->EnableLevelUpdate(false);
            }
            SetDataFolder();
            CGUIWndSaving saving(this);
            if (showSavingWindow) {
                saving.Run(m_pGUIManager);
                Draw();
            }

            EnterUserProfileFolder();
            m_pProfile->DeletePendingFiles();
            const CGString part = SaveNamePart(levelName);
            m_pProfile->m_strPendingSave = NewSaveName(u"profile_game", part, u"");
            m_pProfile->m_strPendingIndex = NewSaveName(u"profile_game_index", part, u".gid");
            m_pProfile->Save();

            EnterUserProfileFolder();
            bool indexWritten = false;
            if (auto window = CRefPtr<CGUIWnd3>::Adopt(m_wndBorder.GetWnd()))
                indexWritten = WriteInterfaceStateFile(window.Get(), m_pProfile->m_strPendingIndex.c_str());

            EnterUserProfileFolder();
            CGFile file;
            file.SetScrambled(true);
            if (file.Create(m_pProfile->m_strPendingSave.c_str())) {
                CGRecordContext context{.pRenderer = m_pRenderer, .pSoundManager = m_pSndManager};
                if (showSavingWindow && saving.PeekControl()) {
                    context.pfnProgress = &CGUIWndSaving::OnSaveProgress;
                    context.pUserData = &saving;
                } else {
                    context.pfnProgress = &PumpWhileSaving;
                }
                CGRecord r(file, CGRecord::Mode::Write, context);
                result = level->WriteLevelDataToFile(r) && r.Ok();
            }
            file.Close();

            if (result) {
                EnterUserProfileFolder();
                slot->SetSaveFile(m_pProfile->m_strPendingSave.c_str());
                slot->SetIndexFile(indexWritten ? m_pProfile->m_strPendingIndex.c_str() : nullptr);
                m_pProfile->m_strPendingSave.Clear();
                m_pProfile->m_strPendingIndex.Clear();
                m_pProfile->Save();
            } else {
                WriteLogLine(nullptr, u"The level <%s> could not be saved", levelName.c_str());
            }

            saving.Close();
            if (m_pGUIManager) {
                m_pGUIManager->EnableGUIInput(true);
                m_pGUIManager->EnableLevelInput(true);
                m_pGUIManager->EnableLevelUpdate(true);
            }
        }
        m_blLevelSaving = false;
    }
    WriteLogLine(nullptr, u"\n\n UserSaveCurLevel() time = %f\n\n", GetTimeSeconds() - start);
    return result;
}
