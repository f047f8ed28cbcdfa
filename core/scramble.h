#pragma once
// Scrambled files: a header of the version word and a marker, then the data
// XORed with a key that restarts at every read or write call. Settings,
// profiles and saves are written this way; every open detects the header.

#include <cstdint>

namespace QX20 {

class CGFile;

// Start-up, in this order, before the first file is opened.
void InitScrambleVersion();
bool LoadScrambleKey();
bool LoadScrambleMarker();
// Frees the key and marker (at exit, through ReleaseFileLayer).
void FreeScrambleState();

int32_t GetScrambleVersion();
// Marker length + 4.
uint32_t GetScrambleHeaderSize();

// XORs the block with the key from key position 0, wrapping; a key byte of 0
// (or no key at all) uses the substitute byte. False for no block or n = 0.
bool XorScramble(void* block, uint32_t n, const uint8_t* key, uint32_t keyLength);
// XorScramble with the loaded key; the same call scrambles and descrambles.
bool ScrambleBuffer(void* block, uint32_t n);
// 0 when the bytes are the loaded marker (length first, then the bytes unsigned).
int CompareScrambleMarker(uint32_t n, const void* bytes);

// True with the position after the header when the file is scrambled;
// otherwise false with the position where it was.
bool ReadScrambledHeader(CGFile& file);
// The version word, then the marker (two calls); false without a marker.
bool WriteScrambledHeader(CGFile& file);

} // namespace QX20
