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
#include "game/windows/gui_wnd_msgbox.h"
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

// The level's data into a new file of the per-user folder, by way of a
// temporary that is synced and renamed into place: the name exists only once
// the whole file does.
bool WriteLevelSaveFile(CGLevel& level, const char16_t* name, const CGRecordContext& context)
{
    CGFile file;
    file.SetScrambled(true);
    if (!file.CreateReplacing(name))
        return false;
    CGRecord r(file, CGRecord::Mode::Write, context);
    if (!level.WriteLevelDataToFile(r) || !r.Ok()) {
        file.Close();  // the temporary goes
        return false;
    }
    return file.Commit();
}

} // namespace

bool CPlayerProgress::WriteLevelSave(CGLevel& level, CLevelSaveSlot& slot, CGUIWndSaving* saving)
{
    if (!EnterUserProfileFolder())
        return false;
    // Leftovers of a save that did not finish, or the files a finished one
    // replaced when the program stopped before it deleted them.
    m_pProfile->DeletePendingFiles();
    // The profile names one leftover of each kind: one that would not go
    // again is named no more once this save's names take its place.
    for (const CGString* left : {&m_pProfile->m_strPendingSave, &m_pProfile->m_strPendingIndex})
        if (left->HasText())
            WriteLogLine(nullptr, u"The file <%s> of an earlier level save is left on disk, named no more: this "
                                  u"save's names take its place", left->c_str());
    const CGString part = SaveNamePart(level.m_strName);
    const CGString newSave = NewSaveName(u"profile_game", part, u"");
    const CGString newIndex = NewSaveName(u"profile_game_index", part, u".gid");
    // The names are on disk before the files, so whatever a kill leaves behind
    // is deleted by the next save.
    m_pProfile->m_strPendingSave = newSave;
    m_pProfile->m_strPendingIndex = newIndex;
    if (!SaveProfile()) {
        m_pProfile->m_strPendingSave.Clear();
        m_pProfile->m_strPendingIndex.Clear();
        return false;
    }

    bool indexWritten = false;
    if (auto window = CRefPtr<CGUIWnd3>::Adopt(m_wndBorder.GetWnd())) {
        indexWritten = EnterUserProfileFolder() &&
                       WriteInterfaceStateFile(window.Get(), newIndex.c_str(), kLevelSaveStateVersion);
        // The level is saved on without it: it resumes with the interface as its layout has it.
        if (!indexWritten)
            WriteLogLine(nullptr, u"The interface state <%s> of the level <%s> could not be written", newIndex.c_str(),
                         level.m_strName.c_str());
    }

    CGRecordContext context{.pRenderer = m_pRenderer, .pSoundManager = m_pSndManager};
    if (saving && saving->PeekControl()) {
        context.pfnProgress = &CGUIWndSaving::OnSaveProgress;
        context.pUserData = saving;
    } else {
        context.pfnProgress = &PumpWhileSaving;
    }
    const bool written = EnterUserProfileFolder() && WriteLevelSaveFile(level, newSave.c_str(), context);
    NoteUserFileWrite(kUserFileLevelSave, written, newSave.c_str());
    if (!written)
        return false;  // the pending names stay: the next save deletes what was written

    // The new files are whole and synced. The profile that names them replaces
    // the old one, carrying the old files' names as the ones to delete: until
    // it is in place the old save is the one on disk, and once it is, a kill
    // before the deletion below leaves the old files to the next save.
    const CGString oldSave = slot.m_strSaveFile;
    const CGString oldIndex = slot.m_strIndexFile;
    slot.TakeFiles(newSave.c_str(), indexWritten ? newIndex.c_str() : nullptr);
    m_pProfile->m_strPendingSave = oldSave;
    m_pProfile->m_strPendingIndex = oldIndex;
    if (!SaveProfile()) {
        // The profile on disk still names the old save: it stays, and the new
        // files, named there as pending, go.
        slot.TakeFiles(oldSave.c_str(), oldIndex.c_str());
        m_pProfile->m_strPendingSave = newSave;
        m_pProfile->m_strPendingIndex = newIndex;
        m_pProfile->DeletePendingFiles();
        return false;
    }
    m_pProfile->DeletePendingFiles();
    return true;
}

bool CPlayerProgress::UserSaveCurLevel(bool showSavingWindow)
{
    return SaveCurLevel(showSavingWindow, u"msgSaveFailed");
}

bool CPlayerProgress::SaveCurLevel(bool showSavingWindow, const char16_t* failureKey)
{
    const double start = GetTimeSeconds();
    if (!m_pProfile || !m_pLevel || m_blLevelLoading || m_blLevelSaving) {
        WriteLogLine(nullptr, u"\n\n UserSaveCurLevel() time = %f\n\n", GetTimeSeconds() - start);
        return false;
    }
    bool tried = false;
    bool result = false;
    m_blLevelSaving = true;
    if (IsLevelEnding()) {
        tried = true;
        result = PassLevelEnd();
    } else {
        // Held for the save: the nested pumps may run a handler that lets go of it.
        CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Share(m_pLevel);
        const CGString levelName(level->m_strName.c_str());
        if (CLevelSaveSlot* slot = m_pProfile->GetSaveSlot(levelName.c_str())) {
            tried = true;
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
            result = WriteLevelSave(*level, *slot, showSavingWindow ? &saving : nullptr);
            if (!result)
                WriteLogLine(nullptr, u"The level <%s> could not be saved", levelName.c_str());
            saving.Close();
            if (m_pGUIManager) {
                m_pGUIManager->EnableGUIInput(true);
                m_pGUIManager->EnableLevelInput(true);
                m_pGUIManager->EnableLevelUpdate(true);
            }
        }
    }
    m_blLevelSaving = false;
    WriteLogLine(nullptr, u"\n\n UserSaveCurLevel() time = %f\n\n", GetTimeSeconds() - start);
    if (tried && result) {
        m_blLeaveSaveFailed = false;
        m_blKeptSaveRefused = false;
    } else if (tried && failureKey && !m_blNoUserFolder) {
        // Without a per-user folder the player has been told once already
        // that nothing is saved. This box says the failed writes of the
        // save: no report of them is left due. It comes once the save is
        // over, so that a close is heard while it stands.
        TakeWriteFailedReport();
        SayWriteFailure(failureKey, CGUIWndMessageBox::kButtonsOk);
    }
    return result;
}
