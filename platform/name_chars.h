#pragma once
// The letter-or-digit test of player names. The process locale is left as the
// program found it (the C locale knows only ASCII), so the test classifies
// through a UTF-8 locale object of its own: "é", "Ж" and "中" are letters, a
// blank, '-' and '_' are not. One UTF-16 unit at a time, as names are checked:
// a surrogate half is neither, so a character beyond the BMP is refused.

namespace qxplat {

bool IsCharAlphaNumeric(char16_t ch);

} // namespace qxplat
