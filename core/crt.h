#pragma once
// The few C runtime services the engine depends on, with the results the
// game was built against: the runtime's random generator, wide scanf and
// printf on UTF-16 text, gcvt and decimal integers, always in the "C" locale.
//
// Numbers are converted through the host C library's narrow strtof/strtod
// and snprintf, which are locale-sensitive; the program never leaves the
// "C" locale (nothing calls setlocale), so their results are the C locale's.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace QX20 {

// Program-wide generator: state := state * 214013 + 2531011 (mod 2^32),
// draw := (state >> 16) & 0x7FFF. Starts from seed 1. Main thread only.
void SeedRandom(uint32_t seed);
int Random();
uint32_t GetRandomState();
// Random() / 32768: 0 <= u < 1, one draw.
float RandomFraction();
// min + (max - min) * RandomFraction(), one draw.
float RandomRange(float min, float max);

// vswscanf-like on zero-terminated UTF-16 text. Supported: whitespace
// (skips any), literals, %d %i %u %x %X %o, %f %g %e %a (float*, with "l"
// double*), %s and %c (char16_t*), %n, %%, '*' suppression, field widths,
// and the length modifiers hh (8-bit), h (16-bit), l (32-bit, as on the
// original platform) and ll (64-bit) on integers; plain int* is int32.
// Answers the number of assigned conversions, or -1 when the input ends
// before anything was assigned (C's EOF); -1 too for a null text or format.
// Integers follow glibc: a field is converted like strtol/strtoul into
// 64 bits (saturating there) and then cut to the target's width, so
// "4294967297" read by %d gives 1 and an out-of-range 64-bit value wraps.
// Whitespace is ASCII space and TAB..CR; digits are ASCII.
int ScanFormat(const char16_t* text, const char16_t* format, ...);
int ScanFormatV(const char16_t* text, const char16_t* format, va_list args);
// "%d": leading blanks, sign, decimal digits. False (out untouched) when nothing converts.
bool ScanInt(const char16_t* text, int* out);
// "%i": as "%d", with "0x"/"0X" for hexadecimal and a leading "0" for octal.
bool ScanIntAuto(const char16_t* text, int* out);
// "%f": decimal and hexadecimal floats, "inf", "infinity", "nan", as glibc's strtof.
bool ScanFloat(const char16_t* text, float* out);

// gcvt: value in "%.*g" form with max(digits, 1) significant digits into a
// narrow buffer. False (buffer emptied when size > 0) when it does not fit.
bool FormatGcvt(double value, int digits, char* buffer, size_t size);

// vswprintf-like on UTF-16 with the original platform's wide meanings:
// %s is a char16_t* ("(null)" for null), %S a UTF-8 char*, %c a char16_t
// passed as int (%hs / %hc narrow, %ls / %lc wide). Integers take hh, h,
// l (64-bit here), ll, z, j, t; floats are double (L: long double). Flags
// - + space # 0, width and precision with '*'. Numbers are exactly what the
// C library's printf gives. Always terminates when capacity > 0; answers
// the units written without the terminator, or -1 when the text did not
// fit (the buffer then holds the cut text) or the format is unusable.
int FormatString(char16_t* buffer, size_t capacity, const char16_t* format, ...);
int FormatStringV(char16_t* buffer, size_t capacity, const char16_t* format, va_list args);
// Unbounded form for tools and tests.
std::u16string FormatToString(const char16_t* format, ...);

// Decimal integer ("-" for negatives, no padding); results as FormatString.
int FormatInt(int value, char16_t* buffer, size_t capacity);

} // namespace QX20
