/*
 * Holds one global random generator and UTF-16 versions of scanf and printf that follow glibc's
 * rules. Every caller shares the single random state, and each call advances it. Scanning walks
 * the format: integers are parsed by ScanInteger, and floating fields are collected as ASCII and
 * converted with strtod or strtof, with results stored through the argument list and a count of
 * assignments returned. Formatting rebuilds a narrow printf spec for each number, formats it with
 * snprintf and widens the text into Output, which either fills a bounded buffer while counting the
 * full length or grows a string. Strings and characters are handled directly as UTF-16.
 */
#include "core/crt.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/text_convert.h"

namespace QX20 {

// ---------------------------------------------------------------------------
// Random numbers

namespace {
// Starts at 1, so without SeedRandom every run produces the same sequence.
uint32_t g_randomState = 1;
} // namespace

void SeedRandom(uint32_t seed) {
    g_randomState = seed;
}

int Random() {
    // The state wraps modulo 2^32. From state 1 it becomes 214013 + 2531011 = 2745024, and 2745024
    // >> 16 = 41 is returned.
    g_randomState = g_randomState * 214013u + 2531011u;
    // Bits 16 to 30 of the state, so the result lies in 0..32767.
    return static_cast<int>((g_randomState >> 16) & 0x7FFFu);
}

uint32_t GetRandomState() {
    return g_randomState;
}

float RandomFraction() {
    // Ranges from 0 to 32767/32768, so it never reaches 1.
    return static_cast<float>(Random()) / 32768.0f;
}

float RandomRange(float min, float max) {
    // Lies in [min, max); for example, 16384 with min 2 and max 4 gives 2 + 2 x 0.5 = 3.
    return min + (max - min) * RandomFraction();
}

// ---------------------------------------------------------------------------
// Scanning

namespace {

bool IsSpace(int c) {
    // A blank or codes 9 to 13 (tab, newline, vertical tab, form feed and carriage return).
    return c == ' ' || (c >= 9 && c <= 13);
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// Letters give 10 to 35; 99 lies above every base, so for any other unit the digit loop stops.
int DigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

int ToLower(int c) {
    // Only ASCII upper-case letters change; any other value, including -1, comes back unchanged.
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// The input text with the count of units consumed (for %n).
struct Input {
    // p must point at zero-terminated text; Peek answers -1 at the terminator, so the terminator
    // is never taken.
    const char16_t* p;
    int consumed = 0;

    int Peek() const { return *p ? static_cast<int>(*p) : -1; }
    void Take() {
        ++p;
        ++consumed;
    }
    void SkipSpace() {
        while (IsSpace(Peek())) Take();
    }
};

// Field width; a width of 0 (or none) is unlimited, as in glibc.
struct Width {
    long left;
    // ScanImpl turns "no width" into -1, which stays open because Use never lowers a negative
    // value; a positive width counts down to 0 and then closes.
    bool Open() const { return left != 0; }
    void Use() {
        if (left > 0) --left;
    }
};

enum class Size { Char, Short, Int, Long, LongLong };

// Collects an integer field the way glibc's scanf does (sign, the "0x"
// prefix for bases 0 and 16, a leading 0 choosing octal for base 0, then
// digits of the base) and converts it like strtol / strtoul into 64 bits.
// False when no digit was read.
bool ScanInteger(Input& in, Width width, int base, bool isSigned, uint64_t* bits) {
    bool negative = false;
    bool gotDigit = false;
    // A sign uses up one unit of the width, as a digit does.
    if (width.Open() && (in.Peek() == '+' || in.Peek() == '-')) {
        negative = in.Peek() == '-';
        in.Take();
        width.Use();
    }
    // A leading 0 already counts as a digit, so "0" alone, or "0x" with no hex digit after it,
    // succeeds with 0.
    if (width.Open() && in.Peek() == '0') {
        in.Take();
        width.Use();
        gotDigit = true;
        // For base 10 or 8 the x is left unread; "0x1" read with %d gives 0 and stops at the x.
        if (width.Open() && ToLower(in.Peek()) == 'x') {
            if (base == 0) base = 16;
            if (base == 16) {
                in.Take();
                width.Use();
            }
        } else if (base == 0) {
            base = 8;
        }
    }
    // For base 0 with no leading 0 the field is decimal.
    if (base == 0) base = 10;

    uint64_t magnitude = 0;
    bool overflow = false;
    while (width.Open()) {
        const int d = DigitValue(in.Peek());
        // Units beyond the base stop the field; with base 8, the unit '9' gives 9 >= 8 and ends
        // it.
        if (d >= base) break;
        in.Take();
        width.Use();
        gotDigit = true;
        // Tests whether magnitude x base + d would pass UINT64_MAX. After an overflow the
        // remaining digits are still consumed but no longer added.
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
            overflow = true;
        } else {
            magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        }
    }
    if (!gotDigit) return false;

    // The result is negated in unsigned arithmetic, so "-5" gives the bits 2^64 - 5, which
    // StoreInteger cuts to the int32 -5.
    if (isSigned) {
        // strtol: saturate at the 64-bit limits.
        const uint64_t limit = negative ? (uint64_t{1} << 63) : static_cast<uint64_t>(INT64_MAX);
        // Unsigned fields wrap as strtoul does: "-1" gives UINT64_MAX, and an overflow gives
        // UINT64_MAX even with a minus sign.
        if (overflow || magnitude > limit) magnitude = limit;
        *bits = negative ? uint64_t{0} - magnitude : magnitude;
    } else {
        // strtoul: saturate at the maximum, then negate for a minus sign.
        if (overflow) {
            *bits = UINT64_MAX;
        } else {
            *bits = negative ? uint64_t{0} - magnitude : magnitude;
        }
    }
    return true;
}

// Collects a floating-point field as glibc's scanf does and converts the
// collected characters with strtof / strtod. False on a matching failure.
bool ScanFloatingField(Input& in, Width width, bool asDouble, double* outDouble, float* outFloat) {
    // Every unit taken is ASCII (sign, letters of nan and inf, digits, dot, exponent), so
    // narrowing it to char keeps its value.
    std::string token;
    // Each unit taken goes into the token and uses up one unit of the width.
    auto take = [&](int c) {
        token.push_back(static_cast<char>(c));
        in.Take();
        width.Use();
    };
    // Reads the exact lower-case word after what was already taken.
    auto expect = [&](const char* word) {
        // Compares without regard to case but keeps the units as typed. On a mismatch the units
        // already matched stay consumed: "nax" consumes "na" and then fails.
        for (; *word; ++word) {
            if (!width.Open() || ToLower(in.Peek()) != *word) return false;
            take(in.Peek());
        }
        return true;
    };

    if (width.Open() && (in.Peek() == '+' || in.Peek() == '-')) take(in.Peek());

    bool special = false;
    if (width.Open() && ToLower(in.Peek()) == 'n') {
        if (!expect("nan")) return false;
        special = true;
    } else if (width.Open() && ToLower(in.Peek()) == 'i') {
        if (!expect("inf")) return false;
        // After "inf", an i must begin "inity"; "infx" keeps "inf" and leaves the x unread.
        if (width.Open() && ToLower(in.Peek()) == 'i' && !expect("inity")) return false;
        special = true;
    }

    if (!special) {
        bool hex = false;
        bool gotDigit = false;
        bool gotDot = false;
        bool gotExp = false;
        // A leading 0 followed by x starts a hex number; otherwise the 0 counts as a digit.
        if (width.Open() && in.Peek() == '0') {
            take('0');
            if (width.Open() && ToLower(in.Peek()) == 'x') {
                take('x');
                hex = true;
            } else {
                gotDigit = true;
            }
        }
        // The exponent letter is p for hex numbers and e for decimal ones.
        const int expChar = hex ? 'p' : 'e';
        while (width.Open()) {
            const int c = in.Peek();
            // The terminator (-1) and any non-ASCII unit end the field.
            if (c < 0 || c > 0x7F) break;
            // Hex digits are accepted only before a hex exponent; after the exponent only decimal
            // digits follow.
            if (IsDigit(c) || (hex && !gotExp && DigitValue(c) < 16)) {
                take(c);
                gotDigit = true;
            } else if (gotExp && ToLower(token.back()) == expChar && (c == '+' || c == '-')) {
                take(c);
            } else if (gotDigit && !gotExp && ToLower(c) == expChar) {
                take(c);
                gotExp = gotDot = true;
            } else if (c == '.' && !gotDot) {
                take(c);
                gotDot = true;
            } else {
                break;
            }
        }
        // A bare "0x" is no number for glibc's scanf, though strtof would read its "0".
        if (token.empty()) return false;
        const size_t signLength = (token[0] == '+' || token[0] == '-') ? 1 : 0;
        // Rejects "0x" and "-0x" when no hex digit followed.
        if (hex && token.size() == signLength + 2) return false;
    }

    char* end = nullptr;
    // l and L both convert as double; a long double target later receives that double value.
    if (asDouble) {
        *outDouble = std::strtod(token.c_str(), &end);
    } else {
        *outFloat = std::strtof(token.c_str(), &end);
    }
    // strtod may read only a prefix of the token, and only a token it cannot read at all fails.
    // With "1ex", the units "1e" are consumed and the value is 1.
    return end != token.c_str();
}

template <typename T>
void Store(va_list& args, uint64_t bits) {
    *va_arg(args, T*) = static_cast<T>(bits);
}

void StoreInteger(va_list& args, Size size, bool isSigned, uint64_t bits) {
    // Cutting to the target's width keeps the low bits, as a C cast does.
    switch (size) {
    case Size::Char:
        isSigned ? Store<int8_t>(args, bits) : Store<uint8_t>(args, bits);
        break;
    case Size::Short:
        isSigned ? Store<int16_t>(args, bits) : Store<uint16_t>(args, bits);
        break;
    case Size::Int:
    case Size::Long:
        isSigned ? Store<int32_t>(args, bits) : Store<uint32_t>(args, bits);
        break;
    case Size::LongLong:
        isSigned ? Store<int64_t>(args, bits) : Store<uint64_t>(args, bits);
        break;
    }
}

int ScanImpl(const char16_t* text, const char16_t* format, va_list& args) {
    // consumed counts every unit taken, which %n then reports.
    Input in{text};
    int done = 0;
    // glibc: an input failure answers the assignments so far, or EOF when none.
    const int inputError = -1;
    // At the end of input with nothing assigned the answer is -1; otherwise it is the number of
    // assignments so far.
    auto fail = [&](bool atEnd) { return (atEnd && done == 0) ? inputError : done; };

    const char16_t* f = format;
    while (*f) {
        // Whitespace in the format skips any amount of input whitespace, including none.
        if (IsSpace(*f)) {
            in.SkipSpace();
            ++f;
            continue;
        }
        if (*f != u'%') {
            // A literal unit at the end of input is an input failure.
            if (in.Peek() < 0) return fail(true);
            // On a mismatch the input unit stays unread and the count so far is returned.
            if (in.Peek() != *f) return done;
            in.Take();
            ++f;
            continue;
        }
        ++f;

        bool suppress = false;
        // With '*' the field is read but neither stored nor counted, and no argument is taken.
        if (*f == u'*') {
            suppress = true;
            ++f;
        }
        long widthValue = 0;
        while (IsDigit(*f)) {
            // Width digits after the value reaches INT_MAX are skipped without changing it.
            if (widthValue < INT_MAX) widthValue = widthValue * 10 + (*f - u'0');
            ++f;
        }
        // l also selects double for floating fields. L selects LongLong for integers and long
        // double for floats, and q selects LongLong.
        Size size = Size::Int;
        bool wide = false;        // l: double for floats
        bool longDouble = false;  // L: long double for floats
        if (f[0] == u'h' && f[1] == u'h') {
            size = Size::Char;
            f += 2;
        } else if (*f == u'h') {
            size = Size::Short;
            ++f;
        } else if (f[0] == u'l' && f[1] == u'l') {
            size = Size::LongLong;
            f += 2;
        } else if (*f == u'l') {
            size = Size::Long;
            wide = true;
            ++f;
        } else if (*f == u'L' || *f == u'q') {
            size = Size::LongLong;
            longDouble = *f == u'L';
            ++f;
        }
        const char16_t conv = *f;
        // A format that ends after the modifiers stops the scan.
        if (conv == 0) return done;
        ++f;
        // A missing or zero width becomes -1, which is unlimited; %c reads widthValue directly
        // instead.
        const Width width{widthValue == 0 ? -1 : widthValue};

        // %c and %n do not skip leading whitespace; every other conversion does.
        if (conv != u'c' && conv != u'n') in.SkipSpace();

        switch (conv) {
        case u'%':
            if (in.Peek() < 0) return fail(true);
            if (in.Peek() != u'%') return done;
            in.Take();
            break;
        case u'n':
            // %n stores the count of units consumed but does not add to done.
            if (!suppress) StoreInteger(args, size, true, static_cast<uint64_t>(in.consumed));
            break;
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            // End of input before the field is an input failure, not a matching failure.
            if (in.Peek() < 0) return fail(true);
            // d and u use base 10, i takes the base from the prefix (0), o uses 8, and x and X use
            // 16.
            const int base = conv == u'd' || conv == u'u' ? 10 : conv == u'i' ? 0 : conv == u'o' ? 8 : 16;
            const bool isSigned = conv == u'd' || conv == u'i';
            uint64_t bits = 0;
            // A matching failure returns the count so far; any sign or prefix already read stays
            // consumed.
            if (!ScanInteger(in, width, base, isSigned, &bits)) return done;
            if (!suppress) {
                StoreInteger(args, size, isSigned, bits);
                ++done;
            }
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            if (in.Peek() < 0) return fail(true);
            double d = 0.0;
            float fl = 0.0f;
            // Converts as double for l or L and as float otherwise.
            if (!ScanFloatingField(in, width, wide || longDouble, &d, &fl)) return done;
            if (!suppress) {
                if (longDouble) {
                    *va_arg(args, long double*) = d;
                } else if (wide) {
                    *va_arg(args, double*) = d;
                } else {
                    *va_arg(args, float*) = fl;
                }
                ++done;
            }
            break;
        }
        case u's': {
            if (in.Peek() < 0) return fail(true);
            // The run is copied up to whitespace, the end of input or the width, and a terminator
            // follows. Without a width the destination must hold the whole run plus one unit.
            char16_t* out = suppress ? nullptr : va_arg(args, char16_t*);
            Width w = width;
            while (w.Open() && in.Peek() >= 0 && !IsSpace(in.Peek())) {
                if (out) *out++ = static_cast<char16_t>(in.Peek());
                in.Take();
                w.Use();
            }
            if (out) {
                *out = 0;
                ++done;
            }
            break;
        }
        case u'c': {
            if (in.Peek() < 0) return fail(true);
            char16_t* out = suppress ? nullptr : va_arg(args, char16_t*);
            // Reads one unit by default or width units, and writes no terminator. The field stops
            // early at the end of input but is still counted.
            long count = widthValue == 0 ? 1 : widthValue;
            while (count-- > 0 && in.Peek() >= 0) {
                if (out) *out++ = static_cast<char16_t>(in.Peek());
                in.Take();
            }
            if (out) ++done;
            break;
        }
        default:
            // Unsupported conversion: a matching failure.
            return done;
        }
    }
    return done;
}

} // namespace

int ScanFormatV(const char16_t* text, const char16_t* format, va_list args) {
    // A null text or format answers -1, the same answer as an input failure.
    if (!text || !format) return -1;
    va_list copy;
    // ScanImpl takes its list by reference and advances it; the copy gives it its own list, which
    // is ended here.
    va_copy(copy, args);
    const int result = ScanImpl(text, format, copy);
    va_end(copy);
    return result;
}

int ScanFormat(const char16_t* text, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = ScanFormatV(text, format, args);
    va_end(args);
    return result;
}

bool ScanInt(const char16_t* text, int* out) {
    int value = 0;
    // Both 0 (no match) and -1 (empty or null text) fail, and out is left unchanged: "abc" and ""
    // both give false.
    if (!out || ScanFormat(text, u"%d", &value) != 1) return false;
    *out = value;
    return true;
}

bool ScanIntAuto(const char16_t* text, int* out) {
    int value = 0;
    // %i takes the base from the prefix: "0x1F" gives 31 and "017" gives 15.
    if (!out || ScanFormat(text, u"%i", &value) != 1) return false;
    *out = value;
    return true;
}

bool ScanFloat(const char16_t* text, float* out) {
    float value = 0.0f;
    // %f without l stores a float, so value is a float.
    if (!out || ScanFormat(text, u"%f", &value) != 1) return false;
    *out = value;
    return true;
}

// ---------------------------------------------------------------------------
// gcvt

bool FormatGcvt(double value, int digits, char* buffer, size_t size) {
    if (!buffer || size == 0) return false;
    // A digit count below 1 becomes 1; value 1234.5 with 3 digits gives "1.23e+03".
    const int n = std::snprintf(buffer, size, "%.*g", digits < 1 ? 1 : digits, value);
    // A result of size or more was cut off, so the buffer is emptied and false is answered.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = 0;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Formatting

namespace {

// Output that either fills a bounded buffer (counting what does not fit) or
// grows a string.
class Output {
public:
    Output(char16_t* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}
    explicit Output(std::u16string* text) : m_text(text) {}

    void Put(char16_t c) {
        if (m_text) {
            m_text->push_back(c);
        } else if (m_total + 1 < m_capacity) {
            m_buffer[m_total] = c;
        }
        ++m_total;
    }
    void Put(const char16_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(s[i]);
    }
    void PutNarrow(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(static_cast<char16_t>(static_cast<unsigned char>(s[i])));
    }
    void Pad(size_t n) {
        // Once the buffer is full, padding only adds to the count, so a huge width costs no loop.
        if (!m_text && m_total + 1 >= m_capacity) {
            m_total += n;  // nothing more fits; only count
            return;
        }
        for (size_t i = 0; i < n; ++i) Put(u' ');
    }
    // Units that can still be stored (unbounded: no limit).
    size_t Room() const {
        if (m_text) return SIZE_MAX;
        // With capacity 4 and one unit stored, two more can be stored.
        return m_total + 1 < m_capacity ? m_capacity - 1 - m_total : 0;
    }
    void Terminate() {
        // The terminator goes after the text, or into the last slot when the text was cut off.
        if (!m_text && m_capacity > 0) m_buffer[m_total < m_capacity ? m_total : m_capacity - 1] = 0;
    }
    size_t Total() const { return m_total; }
    // With capacity 4 a total of 3 fits; a total of 4 leaves no slot for the terminator and does
    // not fit.
    bool Fits() const { return m_text || m_total < m_capacity; }

private:
    char16_t* m_buffer = nullptr;
    size_t m_capacity = 0;
    std::u16string* m_text = nullptr;
    size_t m_total = 0;
};

// Formats one number through the C library and widens it; false when the
// library refuses (a result beyond INT_MAX).
template <typename T>
bool PutNumber(Output& out, const std::string& spec, T value) {
    char local[256];
    // spec holds exactly one conversion, and it matches T.
    const int n = std::snprintf(local, sizeof local, spec.c_str(), value);
    if (n < 0) return false;
    if (static_cast<size_t>(n) < sizeof local) {
        out.PutNarrow(local, static_cast<size_t>(n));
        return true;
    }
    // Long results (wide fields): only what can still be stored is produced.
    const size_t room = out.Room();
    const size_t keep = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
    std::string big(keep + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.PutNarrow(big.data(), keep);
    out.Pad(static_cast<size_t>(n) - keep);  // the buffer is full: only counted
    return true;
}

// Text with width (units) and '-' justification; padding with blanks, as
// glibc does for strings even with the '0' flag.
void PutPadded(Output& out, const char16_t* s, size_t n, long width, bool left) {
    // A width of 0, or -1 when none was given, adds no padding; width 5 with "ab" adds three
    // blanks.
    const size_t pad = width > 0 && static_cast<size_t>(width) > n ? static_cast<size_t>(width) - n : 0;
    if (!left) out.Pad(pad);
    out.Put(s, n);
    if (left) out.Pad(pad);
}

size_t BoundedLength(const char16_t* s, long precision) {
    // s must not be null. A precision of -1 reads up to the terminator; otherwise at most
    // precision units are read.
    size_t n = 0;
    while ((precision < 0 || n < static_cast<size_t>(precision)) && s[n]) ++n;
    return n;
}

enum class Length { None, Char, Short, Long, LongLong, Size, Max, Diff, LongDouble, Wide };

bool FormatImpl(Output& out, const char16_t* format, va_list& args) {
    const char16_t* f = format;
    while (*f) {
        if (*f != u'%') {
            out.Put(*f++);
            continue;
        }
        // specStart lets a cut-off or unknown conversion be written exactly as it stands.
        const char16_t* specStart = f;
        ++f;

        // The flags are kept as narrow text so the spec can be rebuilt for snprintf.
        std::string flags;
        bool left = false;
        while (*f == u'-' || *f == u'+' || *f == u' ' || *f == u'#' || *f == u'0') {
            if (*f == u'-') left = true;
            flags.push_back(static_cast<char>(*f));
            ++f;
        }
        long width = -1;
        if (*f == u'*') {
            // A negative '*' width means left justification with its magnitude, as in C; -5
            // becomes "-" with width 5.
            const int w = va_arg(args, int);
            if (w < 0) {
                left = true;
                flags.push_back('-');
                width = -static_cast<long>(w);
            } else {
                width = w;
            }
            ++f;
        } else if (IsDigit(*f)) {
            width = 0;
            while (IsDigit(*f)) {
                width = width * 10 + (*f - u'0');
                // A width above INT_MAX fails the whole format.
                if (width > INT_MAX) return false;
                ++f;
            }
        }
        if (width > INT_MAX) return false;
        long precision = -1;
        if (*f == u'.') {
            ++f;
            precision = 0;
            if (*f == u'*') {
                const int p = va_arg(args, int);
                // A negative '*' precision counts as none.
                precision = p < 0 ? -1 : p;
                ++f;
            } else {
                while (IsDigit(*f)) {
                    precision = precision * 10 + (*f - u'0');
                    if (precision > INT_MAX) return false;
                    ++f;
                }
            }
        }

        // w is taken as a wide modifier; it only matters for %c, %C, %s and %S.
        Length length = Length::None;
        switch (*f) {
        case u'h':
            length = f[1] == u'h' ? Length::Char : Length::Short;
            f += length == Length::Char ? 2 : 1;
            break;
        case u'l':
            length = f[1] == u'l' ? Length::LongLong : Length::Long;
            f += length == Length::LongLong ? 2 : 1;
            break;
        case u'q':
            length = Length::LongLong;
            ++f;
            break;
        case u'z':
            length = Length::Size;
            ++f;
            break;
        case u'j':
            length = Length::Max;
            ++f;
            break;
        case u't':
            length = Length::Diff;
            ++f;
            break;
        case u'L':
            length = Length::LongDouble;
            ++f;
            break;
        case u'w':
            length = Length::Wide;
            ++f;
            break;
        default:
            break;
        }

        const char16_t conv = *f;
        // A format such as "%-5" that ends inside a spec is copied out unchanged.
        if (conv == 0) {
            // A cut-off conversion is written as it stands.
            out.Put(specStart, static_cast<size_t>(f - specStart));
            break;
        }
        ++f;

        // The rebuilt spec has no length modifier; each case appends its own, for example "%-05.3"
        // + "lld".
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);

        switch (conv) {
        case u'%':
            out.Put(u'%');
            break;
        case u'd':
        case u'i': {
            long long v = 0;
            switch (length) {
            // Small types arrive promoted to int and are cut back here; 300 with %hhd prints 44.
            case Length::Char: v = static_cast<signed char>(va_arg(args, int)); break;
            case Length::Short: v = static_cast<short>(va_arg(args, int)); break;
            case Length::Long: v = va_arg(args, long); break;
            case Length::LongLong: v = va_arg(args, long long); break;
            case Length::Size: v = static_cast<std::make_signed_t<size_t>>(va_arg(args, size_t)); break;
            case Length::Max: v = va_arg(args, intmax_t); break;
            case Length::Diff: v = va_arg(args, ptrdiff_t); break;
            default: v = va_arg(args, int); break;
            }
            // Every signed value is printed as long long, so one spec suffix serves every length.
            if (!PutNumber(out, spec + "lld", v)) return false;
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            unsigned long long v = 0;
            switch (length) {
            case Length::Char: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            case Length::Short: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case Length::Long: v = va_arg(args, unsigned long); break;
            case Length::LongLong: v = va_arg(args, unsigned long long); break;
            case Length::Size: v = va_arg(args, size_t); break;
            case Length::Max: v = va_arg(args, uintmax_t); break;
            case Length::Diff: v = static_cast<std::make_unsigned_t<ptrdiff_t>>(va_arg(args, ptrdiff_t)); break;
            default: v = va_arg(args, unsigned); break;
            }
            // Unsigned values are printed as unsigned long long with the original conversion
            // letter.
            if (!PutNumber(out, spec + "ll" + static_cast<char>(conv), v)) return false;
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            // Only L reads a long double; every other floating conversion reads a double, since
            // float arguments arrive promoted.
            if (length == Length::LongDouble) {
                if (!PutNumber(out, spec + "L" + static_cast<char>(conv), va_arg(args, long double))) return false;
            } else {
                if (!PutNumber(out, spec + static_cast<char>(conv), va_arg(args, double))) return false;
            }
            break;
        case u'p':
            if (!PutNumber(out, spec + "p", va_arg(args, void*))) return false;
            break;
        case u'c':
        case u'C': {
            // Wide by default for %c, narrow for %C; h and l/w choose explicitly.
            const bool narrow = length == Length::Short || (conv == u'C' && length != Length::Long && length != Length::Wide);
            const int v = va_arg(args, int);
            const char16_t c = narrow ? static_cast<char16_t>(static_cast<unsigned char>(v)) : static_cast<char16_t>(v);
            PutPadded(out, &c, 1, width, left);
            break;
        }
        case u's':
        case u'S': {
            // Narrow text is read as UTF-8 and converted to UTF-16, so the precision counts UTF-16
            // units after conversion. A null pointer prints "(null)" in both cases.
            const bool narrow = length == Length::Short || (conv == u'S' && length != Length::Long && length != Length::Wide);
            if (narrow) {
                const char* s = va_arg(args, const char*);
                const std::u16string text = qxplat::Utf8ToUtf16(s ? s : "(null)", s ? std::strlen(s) : 6);
                PutPadded(out, text.data(), BoundedLength(text.c_str(), precision), width, left);
            } else {
                const char16_t* s = va_arg(args, const char16_t*);
                if (!s) s = u"(null)";
                PutPadded(out, s, BoundedLength(s, precision), width, left);
            }
            break;
        }
        case u'n':
            // Never written through: taking the pointer keeps later arguments in step.
            (void)va_arg(args, void*);
            break;
        default:
            // Unknown conversion: written as it stands, as glibc does.
            out.Put(specStart, static_cast<size_t>(f - specStart));
            break;
        }
    }
    return true;
}

} // namespace

int FormatStringV(char16_t* buffer, size_t capacity, const char16_t* format, va_list args) {
    // A null buffer counts as capacity 0, and buffer[0] is cleared first so the caller sees empty
    // text on any failure.
    if (!buffer) capacity = 0;
    if (capacity > 0) buffer[0] = 0;
    if (!format || capacity == 0) return -1;
    Output out(buffer, capacity);
    va_list copy;
    va_copy(copy, args);
    // FormatImpl fails on a width or precision above INT_MAX or when snprintf refuses a number.
    const bool ok = FormatImpl(out, format, copy);
    va_end(copy);
    // The text is terminated even on failure or truncation.
    out.Terminate();
    // Truncation answers -1 and leaves the cut text in place: "hello" with capacity 4 leaves
    // "hel".
    if (!ok || !out.Fits() || out.Total() > static_cast<size_t>(INT_MAX)) return -1;
    return static_cast<int>(out.Total());
}

int FormatString(char16_t* buffer, size_t capacity, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = FormatStringV(buffer, capacity, format, args);
    va_end(args);
    return result;
}

std::u16string FormatToString(const char16_t* format, ...) {
    std::u16string text;
    // A null format gives an empty string. A failure inside FormatImpl is not reported, and the
    // text produced up to that point is returned.
    if (!format) return text;
    Output out(&text);
    va_list args;
    va_start(args, format);
    FormatImpl(out, format, args);
    va_end(args);
    return text;
}

int FormatInt(int value, char16_t* buffer, size_t capacity) {
    // Answers FormatString's result: the unit count, or -1 when the buffer is too small.
    return FormatString(buffer, capacity, u"%d", value);
}

} // namespace QX20
