/*
 * Holds one process-wide scrambling state: the version word, the key and marker bytes copied from
 * the settings constants, and a scratch buffer. Blocks are XORed with the loaded key, and file
 * headers are read and written with it. The header calls switch the file's own scrambling off for
 * the header bytes, so the header is stored plain, and restore it before returning. With no marker
 * loaded, writing a header fails and reading one never matches.
 */
#include "core/scramble.h"

#include <cstring>

#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/scramble_settings.h"

namespace QX20 {

namespace {
int32_t g_nScrambleVersion = ScrambleSettings::kVersion;
CGMemBuffer g_ScrambleKey;
CGMemBuffer g_ScrambleMarker;
// Holds the would-be marker while a header is checked.
CGMemBuffer g_HeaderScratch;

// Frees the buffer, sizes it to n and zeroes it, then copies in the bytes; true only when all n
// bytes were taken.
bool LoadConstant(CGMemBuffer& target, const uint8_t* bytes, uint32_t n) {
    target.Free();
    if (!target.SetSize(n))
        return false;
    std::memset(target.GetData(), 0, n);
    return target.Assign(n, bytes) == n;
}
} // namespace

void InitScrambleVersion() { g_nScrambleVersion = ScrambleSettings::kVersion; }

bool LoadScrambleKey() {
    return LoadConstant(g_ScrambleKey, ScrambleSettings::kKey, ScrambleSettings::kKeySize);
}

bool LoadScrambleMarker() {
    return LoadConstant(g_ScrambleMarker, ScrambleSettings::kMarker, ScrambleSettings::kMarkerSize);
}

void FreeScrambleState() {
    g_ScrambleKey.Free();
    g_ScrambleMarker.Free();
    g_HeaderScratch.Free();
}

int32_t GetScrambleVersion() { return g_nScrambleVersion; }

uint32_t GetScrambleHeaderSize() { return g_ScrambleMarker.GetSize() + 4; }

bool XorScramble(void* block, uint32_t n, const uint8_t* key, uint32_t keyLength) {
    if (!block || n == 0)
        return false;
    auto* p = static_cast<uint8_t*>(block);
    if (!key || keyLength == 0) {
        for (uint32_t i = 0; i < n; ++i)
            p[i] ^= ScrambleSettings::kSubstituteByte;
        return true;
    }
    // The key index restarts at 0 on every call, so data must be descrambled in the same chunks it
    // was scrambled in; with a key of length 3 and n = 5, key bytes 0, 1, 2, 0, 1 are used.
    for (uint32_t i = 0, k = 0; i < n; ++i) {
        const uint8_t kb = key[k];
        p[i] ^= kb ? kb : ScrambleSettings::kSubstituteByte;
        if (++k == keyLength)
            k = 0;
    }
    return true;
}

bool ScrambleBuffer(void* block, uint32_t n) {
    return XorScramble(block, n, g_ScrambleKey.GetData(), g_ScrambleKey.GetSize());
}

int CompareScrambleMarker(uint32_t n, const void* bytes) {
    const uint32_t m = g_ScrambleMarker.GetSize();
    if (n != m)
        return n < m ? -1 : 1;
    if (!bytes || !g_ScrambleMarker.GetData())
        return 1;
    return std::memcmp(bytes, g_ScrambleMarker.GetData(), m);
}

bool ReadScrambledHeader(CGFile& file) {
    if (!file.IsOpen())
        return false;
    const bool scrambled = file.IsScrambled();
    // The version word and marker are stored unscrambled whatever the file's setting.
    file.SetScrambled(false);
    int32_t version = -1;
    uint32_t consumed = file.Read(4, &version);
    const uint32_t m = g_ScrambleMarker.GetSize();
    if (consumed == 4 && version == g_nScrambleVersion && m > 0 && g_HeaderScratch.SetSize(m)) {
        std::memset(g_HeaderScratch.GetData(), 0, m);
        const uint32_t got = file.Read(m, g_HeaderScratch.GetData());
        consumed += got;
        if (got == m && CompareScrambleMarker(m, g_HeaderScratch.GetData()) == 0) {
            file.SetScrambled(scrambled);
            return true;
        }
    }
    // On any mismatch, steps back over exactly the bytes read, so the data is read from where the
    // call began.
    file.Seek(1, -static_cast<int32_t>(consumed));
    file.SetScrambled(scrambled);
    return false;
}

bool WriteScrambledHeader(CGFile& file) {
    if (!file.IsOpen())
        return false;
    const bool scrambled = file.IsScrambled();
    file.SetScrambled(false);
    const int32_t version = g_nScrambleVersion;
    bool ok = file.Write(4, &version) == 4;
    const uint32_t m = g_ScrambleMarker.GetSize();
    ok = ok && m > 0 && file.Write(m, g_ScrambleMarker.GetData()) == m;
    file.SetScrambled(scrambled);
    return ok;
}

} // namespace QX20
