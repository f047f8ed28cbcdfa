#include "game/profile_list.h"

#include <memory>

#include "core/file.h"
#include "game/user_files.h"
#include "game/user_profile.h"
#include "platform/file_api.h"

using namespace QX20;

int ScanUserProfiles()
{
    FreeUserProfileList();
    ForEachUserFile(u"*.udt", [](const char16_t* file) {
        // The whole profile is read, so a listed profile is one that loads.
        CUserProfile profile;
        if (!profile.Load(file))
            return;
        auto* entry = new CUserProfileEntry;
        entry->m_strName = profile.m_strPlayerName;
        entry->m_strFile.Assign(file);
        qxplat::GetFileLastWriteTime(file, &entry->m_nLastWrite);
        if (!g_arrUserProfiles.Add(entry))
            delete entry;
    });
    return static_cast<int>(g_arrUserProfiles.GetCount());
}

int CountUserProfileFiles()
{
    int files = 0;
    ForEachUserFile(u"*.udt", [&files](const char16_t*) { ++files; });
    return files;
}

CUserProfileEntry* FindUserProfileEntry(const char16_t* name)
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < g_arrUserProfiles.GetCount(); ++i)
        if (g_arrUserProfiles.PtrAt(i)->m_strName.Equals(name))
            return g_arrUserProfiles.PtrAt(i);
    return nullptr;
}

CUserProfileEntry* FindUserProfileFile(const char16_t* file)
{
    if (!file || !*file)
        return nullptr;
    for (uint32_t i = 0; i < g_arrUserProfiles.GetCount(); ++i)
        if (g_arrUserProfiles.PtrAt(i)->m_strFile.Equals(file))
            return g_arrUserProfiles.PtrAt(i);
    return nullptr;
}

bool IsUserProfileNameFree(const char16_t* name)
{
    for (uint32_t i = 0; i < g_arrUserProfiles.GetCount(); ++i)
        if (g_arrUserProfiles.PtrAt(i)->m_strName.CompareNoCase(name) == 0 && name)
            return false;
    return true;
}

// The operations by name copy it first: the scan frees the entries, and a
// caller may well pass an entry's own name.
CUserProfile* CreateUserProfile(const char16_t* nameIn, bool* written)
{
    if (written)
        *written = false;
    const CGString copy(nameIn);
    const char16_t* name = nameIn ? copy.c_str() : nullptr;
    ScanUserProfiles();
    if (!name || FindUserProfileEntry(name))
        return nullptr;
    auto profile = std::make_unique<CUserProfile>();
    profile->m_strPlayerName.Assign(name);
    CGString base(u"Profile");
    base.AppendSortableTimeStamp();
    // Without a usable per-user folder the player still plays, unsaved.
    if (!EnterUserProfileFolder()) {
        profile->m_strProfileFile = base;
        profile->m_strProfileFile.Append(u".udt");
        return profile.release();
    }
    if (!MakeFreeFileName(base, u".udt", &profile->m_strProfileFile))
        return nullptr;
    const bool saved = profile->Save(profile->m_strProfileFile.c_str());
    if (written)
        *written = saved;
    return profile.release();
}

namespace {

// The profile of a listed entry, loaded; null when there is none or it does
// not read (damaged set then).
CUserProfile* LoadListedEntry(const CUserProfileEntry* entry, bool* damaged)
{
    if (entry) {
        auto profile = std::make_unique<CUserProfile>();
        if (profile->Load(entry->m_strFile.c_str()))
            return profile.release();
    }
    if (damaged)
        *damaged = true;
    return nullptr;
}

// Deletes a listed entry's saved levels of both campaigns, then its file.
bool DeleteListedEntry(const CUserProfileEntry* entry)
{
    if (!entry)
        return false;
    const CGString file = entry->m_strFile;
    if (!EnterUserProfileFolder())
        return false;
    {
        // Leftovers of a save that did not finish belong to the profile too;
        // a file that another profile names stays for that one.
        CUserProfile profile;
        if (profile.Load(file.c_str()))
            profile.DeleteLevelFiles();
    }
    if (!EnterUserProfileFolder() || !qxplat::DeleteFile(file.c_str()))
        return false;
    ScanUserProfiles();
    return true;
}

} // namespace

CUserProfile* LoadUserProfile(const char16_t* nameIn, bool* damaged, bool* unknown)
{
    if (damaged)
        *damaged = false;
    if (unknown)
        *unknown = false;
    if (!nameIn)
        return nullptr;
    const CGString name(nameIn);
    const int listed = ScanUserProfiles();
    const CUserProfileEntry* entry = FindUserProfileEntry(name.c_str());
    if (!entry && unknown) {
        // The scan leaves out every file that does not read: with none left
        // out, the name was never a player's here.
        *unknown = CountUserProfileFiles() == listed;
    }
    return LoadListedEntry(entry, damaged);
}

CUserProfile* LoadUserProfileFile(const char16_t* fileIn, bool* damaged)
{
    if (damaged)
        *damaged = false;
    if (!fileIn || !*fileIn)
        return nullptr;
    const CGString file(fileIn);
    ScanUserProfiles();
    return LoadListedEntry(FindUserProfileFile(file.c_str()), damaged);
}

CUserProfile* LoadLastUserProfile(const char16_t* nameIn, const char16_t* fileIn, bool* damaged, bool* unknown)
{
    if (damaged)
        *damaged = false;
    if (unknown)
        *unknown = false;
    if (!nameIn || !fileIn || !*fileIn)
        return LoadUserProfile(nameIn, damaged, unknown);
    const CGString name(nameIn);
    const CGString file(fileIn);
    ScanUserProfiles();
    // A file listed under another name is a key left from before: the name decides.
    const CUserProfileEntry* entry = FindUserProfileFile(file.c_str());
    if (entry && entry->m_strName.Equals(name.c_str()))
        return LoadListedEntry(entry, damaged);
    if (!entry) {
        // Compared with the names the folder lists, so the settings' text
        // itself never reaches the disk.
        bool there = false;
        ForEachUserFile(u"*.udt", [&](const char16_t* found) { there = there || file.Equals(found); });
        if (there) {
            if (damaged)
                *damaged = true;
            return nullptr;
        }
    }
    return LoadUserProfile(name.c_str(), damaged, unknown);
}

bool DeleteUserProfile(const char16_t* nameIn)
{
    if (!nameIn)
        return false;
    const CGString name(nameIn);
    ScanUserProfiles();
    return DeleteListedEntry(FindUserProfileEntry(name.c_str()));
}

bool DeleteUserProfileFile(const char16_t* fileIn)
{
    if (!fileIn)
        return false;
    const CGString file(fileIn);
    ScanUserProfiles();
    return DeleteListedEntry(FindUserProfileFile(file.c_str()));
}
