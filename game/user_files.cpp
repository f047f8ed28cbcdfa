#include "game/user_files.h"

#include "platform/file_api.h"

bool MakeFreeFileName(const QX20::CGString& head, const char16_t* tail, QX20::CGString* name)
{
    for (int n = 0; n <= 1000; ++n) {
        *name = head;
        if (n > 0) {
            name->AppendChar(u'_');
            name->AppendInt(n);
        }
        name->Append(tail);
        if (qxplat::GetFileAttributes(name->c_str()) == qxplat::INVALID_FILE_ATTRIBUTES)
            return true;
    }
    return false;
}
