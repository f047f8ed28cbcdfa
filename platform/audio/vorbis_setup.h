#pragma once
// Our own reading of Vorbis setup headers, so that streams libvorbis would
// decode unsafely are refused before it sees them: a damaged residue setup
// makes libvorbis divide by zero while decoding (an open fault of the library),
// and so does a codebook it refuses to build once: a second try then goes on
// with the books left empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qxplat {

struct VorbisResidueSetup {
    uint32_t type = 0;
    uint32_t begin = 0;
    uint32_t end = 0;
    uint32_t grouping = 0;     // partition size
    uint32_t partitions = 0;   // classifications
    uint32_t groupBook = 0;    // classbook
    size_t groupBookBit = 0;   // where the classbook number lies, in bits from the packet's start
    std::vector<int> books;    // [partition * 8 + stage], -1 where unused
};

struct VorbisSetup {
    struct Book {
        uint32_t dimensions = 0;
        uint32_t entries = 0;
        uint32_t lookupType = 0;
        size_t bit = 0;  // where the book starts, in bits from the packet's start
        // The code the lengths make is a whole prefix code (their Kraft sum
        // is exactly 1), or a single entry of length 1, or no entry at all:
        // the only codes a decoder can build.
        bool complete = false;
    };
    std::vector<Book> books;
    std::vector<VorbisResidueSetup> residues;
};

// Parses a setup header packet (type 5) as the Vorbis I format lays it out;
// false when it is not one or does not parse whole. `channels` comes from the
// identification header.
bool ParseVorbisSetup(const uint8_t* packet, size_t size, int channels, VorbisSetup* out);

// True when every codebook is complete and every residue names books that
// exist and have a dimension: the decoder divides by a residue's class book
// and stage book dimensions. `why` (optional) says what was refused.
bool VorbisSetupIsSafe(const VorbisSetup& setup, std::string* why = nullptr);

// Every Vorbis stream in the Ogg data: false, with a log line, when a setup
// header found in it does not parse, is unsafe, or the decoder cannot be set
// up from its headers. Streams whose headers are missing or cut are left to
// the decoder, which refuses them.
bool VorbisStreamsAreSafe(const uint8_t* data, size_t size);

} // namespace qxplat
