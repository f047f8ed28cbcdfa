/*
 * Picks an unused file name, screens names for separators and control characters, and walks the
 * per-user folder's matching files with the platform find calls, handing only bare file names to
 * the visitor.
 */
#include "game/user_files.h"

#include "game/user_profile.h"
#include "platform/file_api.h"

bool MakeFreeFileName(const QX20::CGString& head, const char16_t* tail, QX20::CGString* name)
{
    // n = 0 tries head + tail alone; then "a_1.udt" up to "a_1000.udt" for head "a" and tail
    // ".udt".
    for (int n = 0; n <= 1000; ++n) {
        *name = head;
        if (n > 0) {
            name->AppendChar(u'_');
            name->AppendInt(n);
        }
        name->Append(tail);
        // Any attributes at all, a folder's included, mean the name is taken.
        if (qxplat::GetFileAttributes(name->c_str()) == qxplat::INVALID_FILE_ATTRIBUTES)
            return true;
    }
    return false;
}

bool IsBareNameUnit(char16_t c) { return c >= 0x20 && c != u'/' && c != u'\\' && c != u':'; }

bool IsBareFileName(const char16_t* name)
{
    if (!name || !*name)
        return false;
    for (; *name; ++name)
        if (!IsBareNameUnit(*name))
            return false;
    return true;
}

bool ForEachUserFile(const char16_t* pattern, const std::function<void(const char16_t* name)>& visit)
{
    if (!EnterUserProfileFolder())
        return false;
    qxplat::FindData data;
    qxplat::FindHandle find = qxplat::FindFirstFile(pattern, &data);
    // No match is not a failure: true, with nothing visited.
    if (find == qxplat::INVALID_FIND_HANDLE)
        return true;
    do {
        if (!(data.dwFileAttributes & qxplat::FILE_ATTRIBUTE_DIRECTORY) && IsBareFileName(data.cFileName))
            visit(data.cFileName);
    } while (qxplat::FindNextFile(find, &data));
    qxplat::FindClose(find);
    return true;
}
