#include "platform/name_chars.h"

#include <locale.h>
#include <wctype.h>

namespace qxplat {

namespace {

// Made once and kept for the process: freeing it at exit could race a late caller.
locale_t NameCharsLocale()
{
    static const locale_t s_locale = [] {
        locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return loc;
    }();
    return s_locale;
}

} // namespace

bool IsCharAlphaNumeric(char16_t ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return false;
    const locale_t loc = NameCharsLocale();
    if (loc == static_cast<locale_t>(0)) {
        // Without the UTF-8 locale only ASCII can be judged.
        return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
    }
    return iswalnum_l(static_cast<wint_t>(ch), loc) != 0;
}

} // namespace qxplat
