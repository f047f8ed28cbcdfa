/*
 * UTF-16 string helpers, a CRC-32, and CGString's growable buffer, plus the comparator and string
 * array built on it. A CGString keeps m_nLength units in a buffer of m_nCapacity units with a zero
 * after the last one. Growth always goes through Grow, which allocates a larger zeroed block and
 * copies the used units over. Every mutator clears m_blHashValid, so UpdateHash recomputes the
 * cached CRC of the units only when it is asked for again.
 */
#include "core/string.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/crt.h"
#include "platform/text_convert.h"

namespace QX20 {

namespace {

// Built at compile time: entry i is byte i put through eight shift steps of the reflected CRC-32
// polynomial.
struct Crc32Table {
    uint32_t v[256];
    constexpr Crc32Table() : v{} {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[i] = c;
        }
    }
};
constexpr Crc32Table kCrcTable;

// Folds only ASCII A-Z; every other unit, accented letters included, is compared as it stands.
char16_t FoldAsciiCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

} // namespace

// Starts with all bits set, does one table lookup per byte, and inverts at the end; n = 0 gives 0,
// since the two inversions cancel, and null bytes give 0 too.
uint32_t Crc32(const void* bytes, size_t n) {
    if (!bytes)
        return 0;
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        crc = kCrcTable.v[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

size_t StrLen16(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

char16_t* DuplicateString(const char16_t* text) {
    if (!text)
        return nullptr;
    const size_t n = StrLen16(text);
    // Four extra zeroed units past the text, so the copy always ends in a zero; null when
    // allocation fails.
    char16_t* copy = new (std::nothrow) char16_t[n + 4]();
    if (copy)
        std::memcpy(copy, text, n * sizeof(char16_t));
    return copy;
}

// A source with an empty buffer makes AssignN fail, so Assign(u"") still allocates an empty
// buffer; a source with no buffer leaves this one without any.
CGString::CGString(const CGString& other) : m_nGrowStep(other.m_nGrowStep) {
    if (other.m_pBuffer)
        AssignN(other.m_nLength, other.m_pBuffer) || Assign(u"");
}

CGString& CGString::operator=(const CGString& other) {
    if (this != &other) {
        if (!other.m_pBuffer)
            Free();
        else if (!AssignN(other.m_nLength, other.m_pBuffer))
            Assign(u"");
    }
    return *this;
}

void CGString::Free() {
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nCapacity = 0;
    m_nLength = 0;
    m_blHashValid = false;
}

bool CGString::Grow(int n) {
    // New capacity is the step plus the old capacity plus n plus 2 units; for example, step 16,
    // capacity 0 and n 6 give 24. A result past INT32_MAX / 2 is refused, so a byte count of twice
    // the units still fits an int.
    const int64_t cap = int64_t(m_nGrowStep) + m_nCapacity + n + 2;
    if (cap <= m_nCapacity || cap > INT32_MAX / 2)
        return false;
    // Zero-filled, so every unit past the copied length already reads as a terminator.
    char16_t* block = new (std::nothrow) char16_t[static_cast<size_t>(cap)]();
    if (!block)
        return false;
    if (m_pBuffer)
        std::memcpy(block, m_pBuffer, static_cast<size_t>(m_nLength) * sizeof(char16_t));
    delete[] m_pBuffer;
    m_pBuffer = block;
    m_nCapacity = static_cast<int>(cap);
    return true;
}

// Answers false without growing when the capacity already reaches n.
bool CGString::Reserve(int n) {
    if (m_nCapacity >= n)
        return false;
    return Grow(n - m_nCapacity + 1);
}

CGString* CGString::Clone() const {
    auto* copy = new (std::nothrow) CGString(*this);
    return copy;
}

char16_t CGString::GetAt(int i) const {
    return (m_pBuffer && i >= 0 && i < m_nLength) ? m_pBuffer[i] : 0;
}

int CGString::FindBackslash() const { 
    for (int i = 0; m_pBuffer && i < m_nLength; ++i)
        if (m_pBuffer[i] == u'\\')
            return i;
    return -1;
}

int CGString::ReverseFind(char16_t c) const {
    for (int i = m_pBuffer ? m_nLength - 1 : -1; i >= 0; --i)
        if (m_pBuffer[i] == c)
            return i;
    return -1;
}

// Ordinal comparison of units up to the first zero; a string without a buffer, or a null text,
// compares equal.
int CGString::Compare(const char16_t* text) const {
    if (!m_pBuffer || !text)
        return 0;
    for (const char16_t* a = m_pBuffer;; ++a, ++text) {
        if (*a != *text)
            return *a < *text ? -1 : 1;
        if (!*a)
            return 0;
    }
}

// Answers the difference of the folded units, so only its sign carries meaning.
int CGString::CompareNoCase(const char16_t* text) const {
    if (!m_pBuffer || !text)
        return 0;
    for (const char16_t* a = m_pBuffer;; ++a, ++text) {
        const int ca = FoldAsciiCase(*a), cb = FoldAsciiCase(*text);
        if (ca != cb)
            return ca - cb;
        if (!ca)
            return 0;
    }
}

// A null or empty text equals exactly the strings of length 0, whether they have a buffer or not.
bool CGString::Equals(const char16_t* text) const {
    if (!text || !*text)
        return m_nLength == 0;
    return m_pBuffer && Compare(text) == 0;
}

// Answers -1 both on failure and for the text "-1".
int CGString::ToInt() const {
    int v = -1;
    if (!HasText() || !ScanInt(m_pBuffer, &v))
        return -1;
    return v;
}

float CGString::ToFloat(const char16_t* format, float def) const {
    float v = 0.0f;
    if (!HasText() || ScanFormat(m_pBuffer, format ? format : u"%f", &v) != 1)
        return def;
    return v;
}

void CGString::Clear() {
    m_nLength = 0;
    if (m_pBuffer)
        m_pBuffer[0] = 0;
    m_blHashValid = false;
}

bool CGString::Assign(const char16_t* text) {
    Clear();
    return Append(text);
}

char16_t* CGString::AssignAndGetBuffer(const char16_t* text) {
    Assign(text);
    return m_pBuffer;
}

bool CGString::AssignN(int n, const char16_t* text) {
    Clear();
    // A null text or n of 0 or less leaves the string empty and answers false.
    if (!text || n <= 0)
        return false;
    if (n + m_nLength >= m_nCapacity && !Grow(n + 1))
        return false;
    // Copies exactly n units, padding with zeros where the text is shorter.
    int i = 0;
    for (; i < n && text[i]; ++i)
        m_pBuffer[i] = text[i];
    for (; i < n; ++i)
        m_pBuffer[i] = 0;
    m_nLength = n;
    m_pBuffer[n] = 0;
    return true;
}

bool CGString::AssignSubString(const char16_t* text, int first, int last) {
    if (!text)
        return false;
    const int len = static_cast<int>(StrLen16(text));
    if (last == -1)
        last = len - 1;
    // first and last are inclusive unit indexes, and last = -1 means the end: "abcd" with 1 and -1
    // gives k = 3, "bcd". A bad range answers false before Clear, so the string keeps its text.
    const int k = last - first + 1;
    if (k <= 0 || first < 0 || first >= len || last >= len)
        return false;
    Clear();
    if (k >= m_nCapacity && !Grow(k + 1))
        return false;
    std::memcpy(m_pBuffer, text + first, static_cast<size_t>(k) * sizeof(char16_t));
    m_nLength = k;
    m_pBuffer[k] = 0;
    return true;
}

bool CGString::AssignBytes(int byteCount, const void* block) {
    if (!block || byteCount < 0)
        return false;
    // Takes whole units only, so an odd last byte is dropped, and writes no zero after them.
    const int units = byteCount / 2;
    if (units >= m_nCapacity && !Grow(units + 1))
        return false;
    if (!m_pBuffer)
        return false;
    std::memcpy(m_pBuffer, block, static_cast<size_t>(units) * sizeof(char16_t));
    m_nLength = units;
    m_blHashValid = false;
    return true;
}

bool CGString::SetLength(int n) {
    if (n <= 0)
        return false;
    // n must be positive; lengthening exposes the buffer's units up to n, which are zero when Grow
    // had to allocate.
    if (n >= m_nCapacity && !Grow(n - m_nCapacity + 1))
        return false;
    m_nLength = n;
    m_pBuffer[n] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::Truncate(int n) {
    // A negative n counts as 0; the call only ever shortens the string.
    if (n < 0)
        n = 0;
    if (n >= m_nLength || !m_pBuffer)
        return false;
    m_nLength = n;
    m_pBuffer[n] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::RemoveLastChar() {
    if (m_nLength <= 0 || !m_pBuffer)
        return false;
    m_pBuffer[--m_nLength] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::AppendUnits(const char16_t* text, int n) {
    // Every append passes through here: the buffer grows when n units plus the terminator would
    // not fit, and a zero is written after them.
    if (n + m_nLength >= m_nCapacity && !Grow(n + 1))
        return false;
    std::memmove(m_pBuffer + m_nLength, text, static_cast<size_t>(n) * sizeof(char16_t));
    m_nLength += n;
    m_pBuffer[m_nLength] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::Append(const char16_t* text) {
    if (!text)
        return false;
    return AppendUnits(text, static_cast<int>(StrLen16(text)));
}

bool CGString::AppendChar(char16_t c) {
    // Grows by 8 spare units plus the step when the terminator would not fit.
    if (m_nLength + 1 >= m_nCapacity && !Grow(8))
        return false;
    m_pBuffer[m_nLength++] = c;
    m_pBuffer[m_nLength] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::AppendInt(int v) {
    char16_t digits[16];
    const int n = FormatInt(v, digits, 16);
    return n > 0 && AppendUnits(digits, n);
}

bool CGString::AppendFloat(double v, int digits) {
    char narrow[349];
    // Formats with the given number of significant digits into narrow text, then widens it as
    // UTF-8.
    if (!FormatGcvt(v, digits, narrow, sizeof narrow))
        return false;
    return AppendAnsi(narrow);
}

bool CGString::AppendAnsi(const char* text) {
    if (!text)
        return false;
    const std::u16string wide = qxplat::Utf8ToUtf16(text, std::strlen(text));
    return AppendUnits(wide.data(), static_cast<int>(wide.size()));
}


namespace {
// The current UTC time, with milliseconds taken from the same clock reading as the seconds.
CGTimeFields StringUtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms};
}
} // namespace

bool CGString::AppendSortableTimeStamp() { return AppendSortableTimeStamp(StringUtcNow()); }

bool CGString::AppendSortableTimeStamp(const CGTimeFields& t) {
    const struct {
        int value, width;
    } parts[] = {{t.year, 4}, {t.month, 2}, {t.day, 2}, {t.hour, 2}, {t.minute, 2}, {t.second, 2}, {t.millisecond, 3}};
    // An underscore, then fixed widths of 4, 2, 2, 2, 2, 2 and 3 digits, so stamps whose fields
    // are in range are 18 units long and sort as text in time order.
    if (!AppendChar(u'_'))
        return false;
    for (const auto& p : parts) {
        // Out-of-range fields (a negative one, a year past 9999) keep their digits unpadded.
        char digits[16];
        const int n = std::snprintf(digits, sizeof digits, "%0*d", p.width, p.value);
        if (n <= 0 || !AppendAnsi(digits))
            return false;
    }
    return true;
}

bool CGString::AppendTimeStamp() { return AppendTimeStamp(StringUtcNow()); }

bool CGString::AppendTimeStamp(const CGTimeFields& t) {
    // No padding and no separators: the day of the week is the one field left out.
    const int parts[] = {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond};
    // Fields vary in width here, so these stamps neither sort as text nor split back apart: month
    // 1, day 12 and month 11, day 2 both give "112".
    if (!AppendChar(u'_'))
        return false;
    for (int p : parts)
        if (!AppendInt(p))
            return false;
    return true;
}

bool CGString::Prepend(const char16_t* text) {
    if (!text)
        return false;
    const int n = static_cast<int>(StrLen16(text));
    if (n + m_nLength >= m_nCapacity && !Grow(n + 1))
        return false;
    // Moves the existing units and their terminator right by n, then copies the text to the front.
    std::memmove(m_pBuffer + n, m_pBuffer, static_cast<size_t>(m_nLength + 1) * sizeof(char16_t));
    std::memcpy(m_pBuffer, text, static_cast<size_t>(n) * sizeof(char16_t));
    m_nLength += n;
    m_blHashValid = false;
    return true;
}

bool CGString::PrependDot() {
    if (m_nLength + 1 >= m_nCapacity && !Grow(8))
        return false;
    std::memmove(m_pBuffer + 1, m_pBuffer, static_cast<size_t>(m_nLength + 1) * sizeof(char16_t));
    m_pBuffer[0] = u'.';
    ++m_nLength;
    m_blHashValid = false;
    return true;
}

uint32_t CGString::UpdateHash() {
    // Hashes length × 2 bytes, leaving out the terminator; the result stays cached until a mutator
    // clears the flag.
    m_dwHash = m_pBuffer ? Crc32(m_pBuffer, static_cast<size_t>(m_nLength) * 2) : 0;
    m_blHashValid = true;
    return m_dwHash;
}

int CompareByNameKey(const void* keySlot, const void* itemSlot) {
    // Both arguments are array slots holding pointers, and each pointed-to item is read as a
    // CGString, so items must begin with one; a null on either side compares equal.
    const auto* key = *static_cast<const CGString* const*>(keySlot);
    const auto* item = *static_cast<const CGString* const*>(itemSlot);
    if (!key || !item)
        return 0;
    return key->Compare(item->c_str());
}

bool CGStringArray::Add(const char16_t* text) {
    auto* s = new (std::nothrow) CGString;
    if (!s)
        return false;
    // A null text is stored as an empty string; the array owns the new string, which is deleted
    // again if adding fails.
    s->Assign(text ? text : u"");
    if (!CGPtrArray::Add(s)) {
        delete s;
        return false;
    }
    return true;
}

const char16_t* CGStringArray::GetText(uint32_t i) const {
    const CGString* s = GetString(i);
    return s ? s->c_str() : nullptr;
}

void CGStringArray::Clear() {
    // Deletes every string and nulls its slot; the count drops to 0 and the slot storage is kept.
    for (uint32_t i = 0; m_pItems && i < m_nCount; ++i) {
        delete static_cast<CGString*>(m_pItems[i]);
        m_pItems[i] = nullptr;
    }
    m_nCount = 0;
}

void CGStringArray::DeleteAllStrings() { DeleteAll<CGString>(); }

} // namespace QX20
