#pragma once
// UTF-8 <-> UTF-16 conversion. The engine's text is UTF-16; the system's
// "ANSI" code page and every POSIX path are UTF-8 here.

#include <cstddef>
#include <string>

namespace qxplat {

// Ill-formed input never fails: a lone surrogate becomes U+FFFD, and so does
// each maximal start of a UTF-8 sequence that cannot be completed (a bad lead
// or stray continuation byte alone, or a valid start cut short), as Python and
// ICU decode.
std::u16string Utf8ToUtf16(const char* text, size_t length);
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const char16_t* text, size_t length);
std::string Utf16ToUtf8(const std::u16string& text);
// Zero-terminated input; null gives "".
std::string Utf16ToUtf8(const char16_t* text);

} // namespace qxplat
