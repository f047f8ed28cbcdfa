#include "game/user_profile.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/profile_buffer.h"
#include "core/record.h"
#include "game/user_files.h"
#include "platform/file_api.h"

using namespace QX20;

CGOwnedArray<CUserProfileEntry> g_arrUserProfiles;

void FreeUserProfileList() { g_arrUserProfiles.DeleteAll(); }

namespace {

CGString g_strUserProfileFolder;

// prefix, "_" and at least one digit, "_", then at least one unit of a bare
// name; the name must end with suffix (which the level part cannot be alone).
bool MatchesOwnName(const char16_t* name, const char16_t* prefix, const char16_t* suffix)
{
    if (!name)
        return false;
    const size_t n = StrLen16(name);
    const size_t pre = StrLen16(prefix);
    const size_t suf = StrLen16(suffix);
    if (n <= pre + suf || std::memcmp(name, prefix, pre * 2) != 0 || std::memcmp(name + n - suf, suffix, suf * 2) != 0)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!IsBareNameUnit(name[i]))
            return false;
    size_t i = pre;
    if (name[i++] != u'_')
        return false;
    const size_t digits = i;
    while (i < n && name[i] >= u'0' && name[i] <= u'9')
        ++i;
    if (i == digits || i >= n || name[i++] != u'_')
        return false;
    return i < n - suf;
}

// A name read from a profile that is not of the game's own making is dropped.
void KeepOwnName(CGString& name, bool index)
{
    if (!name.HasText() || (index ? IsLevelIndexFileName(name.c_str()) : IsLevelSaveFileName(name.c_str())))
        return;
    WriteLogLine(nullptr, u"Refused level save file name <%s>", name.c_str());
    name.Clear();
}

bool SlotList(CGRecord& r, CGOwnedArray<CLevelSaveSlot>& list, const CUserProfile* owner)
{
    // Three string records of at least their count each.
    int32_t k = static_cast<int32_t>(list.GetCount());
    if (!r.Count(k, 12))
        return false;
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            if (!list.PtrAt(i)->Serialize(r))
                return false;
        return r.Ok();
    }
    for (int32_t i = 0; i < k; ++i) {
        auto* slot = new CLevelSaveSlot;
        slot->m_pOwner = owner;
        if (!slot->Serialize(r) || !list.Add(slot)) {
            delete slot;
            return r.Fail();
        }
    }
    return true;
}

} // namespace

void SetUserProfileFolder(const char16_t* folder) { g_strUserProfileFolder.Assign(folder ? folder : u""); }

const char16_t* GetUserProfileFolder() { return g_strUserProfileFolder.c_str(); }

bool EnterUserProfileFolder()
{
    return g_strUserProfileFolder.HasText() && SetCurrentFolder(g_strUserProfileFolder.c_str(), false);
}

int DeleteLeftoverTemporaries()
{
    int deleted = 0;
    ForEachUserFile(u"*.tmp", [&deleted](const char16_t* file) {
        CGString stem(file);
        stem.Truncate(static_cast<int>(StrLen16(file)) - 4);
        const char16_t* name = stem.c_str();
        const size_t length = StrLen16(name);
        const bool profile = length > 4 && std::memcmp(name + length - 4, u".udt", 8) == 0;
        const bool ours = profile || stem.Equals(u"settings.cfg") || IsLevelSaveFileName(name) || IsLevelIndexFileName(name);
        if (!ours)
            return;
        CGString path(g_strUserProfileFolder.c_str());
        path.AppendChar(u'/');
        path.Append(file);
        if (qxplat::DeleteFile(path.c_str())) {
            WriteLogLine(nullptr, u"Deleted <%s>, left by a save that was cut short", file);
            ++deleted;
        }
    });
    return deleted;
}

bool IsLevelSaveFileName(const char16_t* name) { return MatchesOwnName(name, u"profile_game", u""); }

bool IsLevelIndexFileName(const char16_t* name) { return MatchesOwnName(name, u"profile_game_index", u".gid"); }

namespace {

// Where a level save file of the game's own naming lies in the per-user
// folder; false (logged for a foreign name) for any other name, and without
// a folder, where the name would resolve wherever is current.
bool LevelSaveFilePath(const char16_t* name, bool index, CGString* path)
{
    if (!name || !*name)
        return false;
    if (!(index ? IsLevelIndexFileName(name) : IsLevelSaveFileName(name))) {
        WriteLogLine(nullptr, u"Refused level save file name <%s>", name);
        return false;
    }
    if (!g_strUserProfileFolder.HasText())
        return false;
    path->Assign(g_strUserProfileFolder.c_str());
    path->AppendChar(u'/');
    path->Append(name);
    return true;
}

// The level files that the other profile files of the per-user folder name,
// in a slot of either campaign or as pending, read once when first asked for.
// A profile copied by hand names the same files as the original, and each of
// the two must be able to let go of them without taking them from the other.
class CNamedElsewhere {
public:
    // Without a profile nothing is read and nothing is named elsewhere.
    explicit CNamedElsewhere(const CUserProfile* profile) : m_pProfile(profile) {}
    // The profile file that names the level file; null when none does.
    const CGString* FindNamer(const char16_t* name)
    {
        if (!m_pProfile)
            return nullptr;
        if (!m_blRead)
            Read();
        for (const Named& named : m_arrNamed)
            if (named.level.CompareNoCase(name) == 0)  // a name in other letter case may open the same file
                return &named.profile;
        return nullptr;
    }
    // A profile file that is there but could not be opened or read just now,
    // and so may name any level file; null when every other one was read or
    // its bytes are damaged (those name nothing).
    const CGString* FindUnread()
    {
        if (!m_pProfile)
            return nullptr;
        if (!m_blRead)
            Read();
        return m_strUnread.HasText() ? &m_strUnread : nullptr;
    }

private:
    struct Named {
        CGString level;
        CGString profile;
    };

    void Read()
    {
        m_blRead = true;
        // The walk enters the per-user folder; the caller's current folder comes back.
        const std::u16string current = qxplat::GetCurrentDirectory();
        ForEachUserFile(u"*.udt", [this](const char16_t* file) {
            if (m_pProfile->m_strProfileFile.Equals(file))
                return;
            // Only a profile that reads whole names anything; the scan reports the others.
            // One refused rather than gone (its rights, a drive out of reach),
            // or whose bytes did not arrive (a device error), is told apart
            // as a saved level is: it may read at another start.
            CUserProfile other;
            CGFile stream;
            if (!stream.OpenNoSearch(file, qxplat::GENERIC_READ)) {
                if (!m_strUnread.HasText() && !qxplat::IsMissingFile(file))
                    m_strUnread.Assign(file);
                return;
            }
            if (!other.Read(stream)) {
                if (!m_strUnread.HasText() && stream.HasReadFailed())
                    m_strUnread.Assign(file);
                return;
            }
            other.ForEachLevelFile([&](const CGString& level) { m_arrNamed.push_back({level, CGString(file)}); });
        });
        SetCurrentFolder(current.c_str(), false);
    }

    const CUserProfile* m_pProfile;
    bool m_blRead = false;
    std::vector<Named> m_arrNamed;
    CGString m_strUnread;  // the first profile file that is there and did not read
};

// A level file a profile lets go of, deleted unless another profile names it,
// or another profile file that may name it cannot be read just now (it stays
// then, logged). False only when it is a file of the game's own that could
// not be deleted and is still there.
bool LetGoOfLevelFile(const char16_t* name, bool index, CNamedElsewhere& others)
{
    CGString path;
    if (!LevelSaveFilePath(name, index, &path) || qxplat::IsMissingFile(path.c_str()))
        return true;
    if (const CGString* namer = others.FindNamer(name)) {
        WriteLogLine(nullptr, u"The level save file <%s> stays: the player file <%s> names it too", name,
                     namer->c_str());
        return true;
    }
    // A save deleted on the guess that the unread file does not name it would
    // be gone for her once it reads again.
    if (const CGString* unread = others.FindUnread()) {
        WriteLogLine(nullptr, u"The level save file <%s> stays: the player file <%s> cannot be read just now and "
                              u"may name it", name, unread->c_str());
        return true;
    }
    return qxplat::DeleteFile(path.c_str()) || qxplat::IsMissingFile(path.c_str());
}

// The slot's file let go of and its name replaced. A file that stays loses
// this slot's name all the same: the profile that names it deletes it when it
// lets go in turn, once no other profile names it and every one reads; one
// that no profile names any more stays on disk, as nothing sweeps the folder.
void ReplaceSlotFile(CGString& slotName, const char16_t* name, bool index, CNamedElsewhere& others)
{
    if (slotName.HasText()) {
        LetGoOfLevelFile(slotName.c_str(), index, others);
        slotName.Clear();
    }
    slotName.Assign(name ? name : u"");
    KeepOwnName(slotName, index);
}

void DeleteSlotFiles(CGOwnedArray<CLevelSaveSlot>& list, CNamedElsewhere& others)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        ReplaceSlotFile(list.PtrAt(i)->m_strSaveFile, nullptr, false, others);
        ReplaceSlotFile(list.PtrAt(i)->m_strIndexFile, nullptr, true, others);
    }
}

// A pending file of a level save let go of, its name cleared; one that could
// not be deleted and is still there keeps its name, so that the next save
// tries again instead of leaving it on disk named by nothing. A name with no
// place (foreign, or no folder) is cleared: no save could delete it either;
// so is the name of one that stays for another profile, as a slot's is.
void DeletePendingFile(CGString& name, bool index, CNamedElsewhere& others)
{
    if (!LetGoOfLevelFile(name.c_str(), index, others)) {
        WriteLogLine(nullptr, u"The file <%s> of an earlier level save could not be deleted: it stays named for the "
                              u"next save to delete", name.c_str());
        return;
    }
    name.Clear();
}

} // namespace

bool DeleteLevelSaveFile(const char16_t* name, bool index)
{
    CGString path;
    return LevelSaveFilePath(name, index, &path) && qxplat::DeleteFile(path.c_str());
}

// ---- Save slots ---------------------------------------------------------------

void CLevelSaveSlot::SetSaveFile(const char16_t* name)
{
    CNamedElsewhere others(m_pOwner);
    ReplaceSlotFile(m_strSaveFile, name, false, others);
}

void CLevelSaveSlot::SetIndexFile(const char16_t* name)
{
    CNamedElsewhere others(m_pOwner);
    ReplaceSlotFile(m_strIndexFile, name, true, others);
}

void CLevelSaveSlot::DeleteFiles()
{
    CNamedElsewhere others(m_pOwner);
    ReplaceSlotFile(m_strSaveFile, nullptr, false, others);
    ReplaceSlotFile(m_strIndexFile, nullptr, true, others);
}

void CLevelSaveSlot::TakeFiles(const char16_t* save, const char16_t* index)
{
    m_strSaveFile.Assign(save ? save : u"");
    KeepOwnName(m_strSaveFile, false);
    m_strIndexFile.Assign(index ? index : u"");
    KeepOwnName(m_strIndexFile, true);
}

bool CLevelSaveSlot::Serialize(CGRecord& r)
{
    if (!r.String(m_strLevel) || !r.String(m_strSaveFile) || !r.String(m_strIndexFile))
        return false;
    if (r.IsReading()) {
        KeepOwnName(m_strSaveFile, false);
        KeepOwnName(m_strIndexFile, true);
    }
    return true;
}

// ---- The profile ----------------------------------------------------------------

CUserProfile::CUserProfile()
{
    m_book.m_blByList = true;
    RestartBook();
}

CUserProfile::~CUserProfile()
{
    m_arrMainSlots.DeleteAll();
    m_arrBonusSlots.DeleteAll();
    m_arrPending.Free();
}

void CUserProfile::RestartBook()
{
    m_book.m_arrChapters.Free();
    m_book.AddChapter(0);
    m_book.m_nCurPage = 0;
}

void CUserProfile::FreeLists()
{
    FreeUserProfileList();
    m_arrMainSlots.DeleteAll();
    m_arrBonusSlots.DeleteAll();
    m_arrPending.Free();
}

bool CUserProfile::AddPending(int32_t mask, float delay) { return m_arrPending.Add({mask, delay}); }

bool CUserProfile::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!r.Version(version, kVersion, 1))
        return false;
    r.String(m_strPlayerName);
    r.Int32(m_nMainStep);
    r.Int32(m_nBonusStep);
    r.Bool8(m_blGameSkipped);
    r.Bool8(m_blSceneHintUsed);
    r.Int32(m_nSceneMisclicks);
    r.Int32(m_nMainHintFree);
    r.Int32(m_nMainSkipFree);
    r.Int32(m_nAnimals);
    r.Int32(m_nNotes);
    r.Bool8(m_blMainDialogSkipped);
    r.Bool8(m_blHintUsed);
    r.Bool8(m_blAmuletHint);
    r.UInt32(m_nAchievements);
    r.Float(m_fSceneTime);

    int32_t pending = static_cast<int32_t>(m_arrPending.GetCount());
    if (!r.Count(pending, 8))
        return false;
    if (r.IsReading())
        m_arrPending.Clear();
    for (int32_t i = 0; i < pending; ++i) {
        CProfilePendingAchievement item;
        if (r.IsWriting())
            item = *m_arrPending.GetAt(static_cast<uint32_t>(i));
        if (!r.Int32(item.m_nMask) || !r.Float(item.m_fDelay))
            return false;
        if (r.IsReading() && !m_arrPending.Add(item))
            return r.Fail();
    }

    r.Float(m_fPlayTime);
    r.Float(m_fMovieTime);
    r.Float(m_fLevelTime);
    r.Bool8(m_blMainCompleted);
    r.Int32(m_nGameDifficulty);
    r.Bool8(m_blChooseDifficulty);
    r.Bool8(m_blSceneActive);
    if (!r.Ok() || !m_book.Serialize(r))
        return false;
    if (version >= 2 && !m_guidePosition.Serialize(r))
        return false;
    if (version >= 3) {
        r.Bool8(m_blBonusCampaign);
        r.Bool8(m_blBonusCompleted);
        r.Bool8(m_blBonusOffered);
        if (!r.Ok() || !SlotList(r, m_arrBonusSlots, this))
            return false;
    }
    if (!SlotList(r, m_arrMainSlots, this))
        return false;
    if (version >= 4) {
        if (!r.String(m_strPendingSave) || !r.String(m_strPendingIndex))
            return false;
        if (r.IsReading()) {
            KeepOwnName(m_strPendingSave, false);
            KeepOwnName(m_strPendingIndex, true);
        }
    }
    if (version >= 5) {
        r.Int32(m_nBonusHintFree);
        r.Int32(m_nBonusSkipFree);
        r.Int32(m_nMainGamesDone);
        r.Int32(m_nBonusGamesDone);
        r.Int32(m_nMainScenesDone);
        r.Int32(m_nBonusScenesDone);
    }
    if (version >= 6) {
        r.Bool8(m_blBonusDialogSkipped);
        r.Bool8(m_blMainDialogPassed);
        r.Bool8(m_blBonusDialogPassed);
    }
    return r.Ok();
}

bool CUserProfile::Write(CGFile& file)
{
    if (!file.IsOpen())
        return false;
    CGMemBuffer& buffer = g_ProfileWriteBuffer;
    if (!buffer.Reserve(4096) || !buffer.SetSize(0))
        return false;
    CGRecord r(buffer, CGRecord::Mode::Write);
    uint32_t check = 0;
    if (!r.UInt32(check) || !Serialize(r) || !r.Ok())
        return false;
    // The check value covers every byte after it.
    check = Crc32(buffer.GetData() + 4, buffer.GetSize() - 4);
    std::memcpy(buffer.GetData(), &check, 4);
    return buffer.WriteToFile(file) == buffer.GetSize();
}

bool CUserProfile::Read(CGFile& file)
{
    if (!file.IsOpen() || !file.IsScrambled())
        return false;
    const int64_t size = file.GetSize(true);
    if (size < 8 || size > kMaxFileBytes)
        return false;
    CGMemBuffer& buffer = g_ProfileReadBuffer;
    if (!file.ReadAll(buffer) || buffer.GetSize() < 8)
        return false;
    uint32_t stored = 0;
    std::memcpy(&stored, buffer.GetData(), 4);
    if (stored != Crc32(buffer.GetData() + 4, buffer.GetSize() - 4))
        return false;
    buffer.SetReadPos(4);
    CGRecord r(buffer, CGRecord::Mode::Read);
    return Serialize(r) && r.Ok();
}

bool CUserProfile::Save(const char16_t* name)
{
    CGString target;
    if (name) {
        target.Assign(name);
    } else {
        if (!EnterUserProfileFolder())
            return false;
        target = m_strProfileFile;
    }
    if (!target.HasText())
        return false;
    CGFile file;
    file.SetScrambled(true);
    if (!file.CreateReplacing(target.c_str()))
        return false;
    if (!Write(file)) {
        file.Close();  // the temporary goes; the old profile stays
        return false;
    }
    return file.Commit();
}

bool CUserProfile::Load(const char16_t* name)
{
    if (name)
        m_strProfileFile.Assign(name);
    if (!EnterUserProfileFolder())
        return false;
    CGFile file;
    if (file.OpenNoSearch(m_strProfileFile.c_str(), qxplat::GENERIC_READ) && Read(file))
        return true;
    WriteLogLine(nullptr, u"Refused profile file <%s>", m_strProfileFile.c_str());
    return false;
}

CLevelSaveSlot* CUserProfile::GetSaveSlot(const char16_t* level)
{
    CGOwnedArray<CLevelSaveSlot>& list = m_blBonusCampaign ? m_arrBonusSlots : m_arrMainSlots;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list.PtrAt(i)->m_strLevel.Equals(level))
            return list.PtrAt(i);
    auto* slot = new CLevelSaveSlot;
    slot->m_strLevel.Assign(level ? level : u"");
    slot->m_pOwner = this;
    if (!list.Add(slot)) {
        delete slot;
        return nullptr;
    }
    return slot;
}

void CUserProfile::ResetMainCampaign()
{
    m_nMainStep = 0;
    m_blHintUsed = m_blAmuletHint = false;
    m_nMainHintFree = m_nMainSkipFree = m_nMainGamesDone = m_nMainScenesDone = m_nAnimals = 0;
    m_blMainDialogSkipped = m_blMainDialogPassed = false;
    RestartBook();
    m_guidePosition = CGSGPosition();
    m_blMainCompleted = false;
    m_nGameDifficulty = 0;
    m_blChooseDifficulty = true;
    m_blSceneActive = false;
    CNamedElsewhere others(this);
    DeleteSlotFiles(m_arrMainSlots, others);
    m_arrMainSlots.DeleteAll();
}

void CUserProfile::ResetBonusCampaign()
{
    m_nBonusStep = 100;
    m_blHintUsed = m_blAmuletHint = false;
    m_nBonusHintFree = m_nBonusSkipFree = m_nBonusGamesDone = m_nBonusScenesDone = m_nAnimals = 0;
    m_blBonusDialogSkipped = m_blBonusDialogPassed = false;
    m_guidePosition = CGSGPosition();
    m_blBonusCompleted = false;
    m_blSceneActive = false;
    CNamedElsewhere others(this);
    DeleteSlotFiles(m_arrBonusSlots, others);
    m_arrBonusSlots.DeleteAll();
}

void CUserProfile::DeletePendingFiles()
{
    CNamedElsewhere others(this);
    DeletePendingFile(m_strPendingSave, false, others);
    DeletePendingFile(m_strPendingIndex, true, others);
}

void CUserProfile::ForEachLevelFile(const std::function<void(const CGString& name)>& visit) const
{
    for (const CGOwnedArray<CLevelSaveSlot>* list : {&m_arrMainSlots, &m_arrBonusSlots})
        for (uint32_t i = 0; i < list->GetCount(); ++i)
            for (const CGString* name : {&list->PtrAt(i)->m_strSaveFile, &list->PtrAt(i)->m_strIndexFile})
                if (name->HasText())
                    visit(*name);
    for (const CGString* name : {&m_strPendingSave, &m_strPendingIndex})
        if (name->HasText())
            visit(*name);
}

void CUserProfile::DeleteLevelFiles()
{
    // One reading of the other profiles for all of the files.
    CNamedElsewhere others(this);
    DeleteSlotFiles(m_arrMainSlots, others);
    DeleteSlotFiles(m_arrBonusSlots, others);
    DeletePendingFile(m_strPendingSave, false, others);
    DeletePendingFile(m_strPendingIndex, true, others);
}
