#include "platform/audio/vorbis_setup.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/platform_log.h"

namespace qxplat {

namespace {

// Vorbis packs its fields from the low bit of each byte up.
class BitReader {
public:
    BitReader(const uint8_t* p, size_t size) : m_p(p), m_size(size) {}
    // The next n bits (n <= 32); sets the failed flag past the end.
    uint32_t Read(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (m_bit >= m_size * 8) {
                m_failed = true;
                return 0;
            }
            v |= static_cast<uint32_t>((m_p[m_bit >> 3] >> (m_bit & 7)) & 1u) << i;
            ++m_bit;
        }
        return v;
    }
    bool Failed() const { return m_failed; }
    size_t Position() const { return m_bit; }

private:
    const uint8_t* m_p;
    size_t m_size;
    size_t m_bit = 0;
    bool m_failed = false;
};

int ILog(uint32_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// The largest v with v^dimensions <= entries (the Vorbis "lookup1_values").
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions) {
    if (dimensions == 0 || entries == 0)
        return 0;
    uint64_t v = static_cast<uint64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dimensions)));
    auto fits = [&](uint64_t x) {
        uint64_t acc = 1;
        for (uint32_t i = 0; i < dimensions; ++i) {
            acc *= x;
            if (acc > entries)
                return false;
        }
        return true;
    };
    while (v > 0 && !fits(v))
        --v;
    while (fits(v + 1))
        ++v;
    return v;
}

// The Kraft sum of a book's code lengths, in units of 2^-32, and enough about
// its used entries to tell the single-entry code.
struct CodeSpace {
    uint64_t used = 0;      // sum of 2^(32 - length) over used entries
    uint64_t entries = 0;   // used entries
    uint32_t lastLength = 0;

    void Add(uint64_t count, uint32_t length) {
        if (count == 0)
            return;
        used += count << (32 - length);
        entries += count;
        lastLength = length;
    }
    // A whole prefix code, the one-entry code of length 1 (a decoder reads no
    // bit for it), or no code at all: anything else is over-subscribed (two
    // entries would share a code) or leaves codes that decode to nothing.
    bool Complete() const {
        return entries == 0 || (entries == 1 && lastLength == 1) || used == uint64_t{1} << 32;
    }
};

bool ReadBook(BitReader& r, VorbisSetup::Book* book) {
    if (r.Read(24) != 0x564342)
        return false;
    book->dimensions = r.Read(16);
    book->entries = r.Read(24);
    const uint32_t entries = book->entries;
    CodeSpace code;
    if (r.Read(1)) {  // ordered lengths: runs of entries of one length, each run one longer
        uint32_t length = r.Read(5) + 1;
        uint32_t current = 0;
        while (current < entries && !r.Failed()) {
            if (length > 32)
                return false;
            const uint32_t number = r.Read(ILog(entries - current));
            if (number > entries - current)
                return false;
            code.Add(number, length);
            current += number;
            ++length;
        }
    } else {
        const bool sparse = r.Read(1) != 0;
        for (uint32_t i = 0; i < entries && !r.Failed(); ++i)
            if (!sparse || r.Read(1))
                code.Add(1, r.Read(5) + 1);
    }
    book->complete = code.Complete();
    book->lookupType = r.Read(4);
    if (book->lookupType > 2)
        return false;
    if (book->lookupType != 0) {
        r.Read(32);  // minimum
        r.Read(32);  // delta
        const uint32_t valueBits = r.Read(4) + 1;
        r.Read(1);  // sequence flag
        const uint64_t values = book->lookupType == 1 ? Lookup1Values(entries, book->dimensions)
                                                      : uint64_t{entries} * book->dimensions;
        // A count beyond the packet's bits ends the parse at once.
        if (values * valueBits > uint64_t{1} << 32)
            return false;
        for (uint64_t i = 0; i < values && !r.Failed(); ++i)
            r.Read(static_cast<int>(valueBits));
    }
    return !r.Failed();
}

bool ReadFloor(BitReader& r) {
    const uint32_t type = r.Read(16);
    if (type == 0) {
        r.Read(8);   // order
        r.Read(16);  // rate
        r.Read(16);  // bark map size
        r.Read(6);   // amplitude bits
        r.Read(8);   // amplitude offset
        const uint32_t books = r.Read(4) + 1;
        for (uint32_t i = 0; i < books; ++i)
            r.Read(8);
        return !r.Failed();
    }
    if (type != 1)
        return false;
    const uint32_t partitions = r.Read(5);
    std::vector<uint32_t> partitionClass(partitions);
    int maxClass = -1;
    for (uint32_t& c : partitionClass) {
        c = r.Read(4);
        maxClass = std::max(maxClass, static_cast<int>(c));
    }
    std::vector<uint32_t> classDimensions(static_cast<size_t>(maxClass + 1));
    for (int c = 0; c <= maxClass; ++c) {
        classDimensions[static_cast<size_t>(c)] = r.Read(3) + 1;
        const uint32_t subclasses = r.Read(2);
        if (subclasses)
            r.Read(8);  // master book
        for (uint32_t s = 0; s < (1u << subclasses); ++s)
            r.Read(8);
    }
    r.Read(2);  // multiplier
    const int rangeBits = static_cast<int>(r.Read(4));
    for (uint32_t c : partitionClass)
        for (uint32_t d = 0; d < classDimensions[c]; ++d)
            r.Read(rangeBits);
    return !r.Failed();
}

bool ReadResidue(BitReader& r, size_t origin, VorbisResidueSetup* res) {
    res->type = r.Read(16);
    if (res->type > 2)
        return false;
    res->begin = r.Read(24);
    res->end = r.Read(24);
    res->grouping = r.Read(24) + 1;
    res->partitions = r.Read(6) + 1;
    res->groupBookBit = origin + r.Position();
    res->groupBook = r.Read(8);
    std::vector<uint32_t> cascade(res->partitions);
    for (uint32_t& c : cascade) {
        c = r.Read(3);
        if (r.Read(1))
            c |= r.Read(5) << 3;
    }
    res->books.assign(res->partitions * 8, -1);
    for (uint32_t p = 0; p < res->partitions; ++p)
        for (int stage = 0; stage < 8; ++stage)
            if (cascade[p] & (1u << stage))
                res->books[p * 8 + stage] = static_cast<int>(r.Read(8));
    return !r.Failed();
}

bool ReadMapping(BitReader& r, int channels) {
    if (r.Read(16) != 0)
        return false;
    const uint32_t submaps = r.Read(1) ? r.Read(4) + 1 : 1;
    if (r.Read(1)) {
        const uint32_t steps = r.Read(8) + 1;
        const int bits = ILog(static_cast<uint32_t>(channels - 1));
        for (uint32_t i = 0; i < steps; ++i) {
            r.Read(bits);
            r.Read(bits);
        }
    }
    if (r.Read(2) != 0)
        return false;
    if (submaps > 1)
        for (int c = 0; c < channels; ++c)
            r.Read(4);
    for (uint32_t s = 0; s < submaps; ++s) {
        r.Read(8);  // unused time configuration
        r.Read(8);  // floor
        r.Read(8);  // residue
    }
    return !r.Failed();
}

} // namespace

bool ParseVorbisSetup(const uint8_t* packet, size_t size, int channels, VorbisSetup* out) {
    if (!packet || !out || channels < 1 || size < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0)
        return false;
    *out = VorbisSetup{};
    BitReader r(packet + 7, size - 7);
    const uint32_t books = r.Read(8) + 1;
    out->books.resize(books);
    for (VorbisSetup::Book& book : out->books) {
        book.bit = 7 * 8 + r.Position();
        if (!ReadBook(r, &book))
            return false;
    }
    const uint32_t times = r.Read(6) + 1;
    for (uint32_t i = 0; i < times; ++i)
        if (r.Read(16) != 0)
            return false;
    const uint32_t floors = r.Read(6) + 1;
    for (uint32_t i = 0; i < floors; ++i)
        if (!ReadFloor(r))
            return false;
    const uint32_t residues = r.Read(6) + 1;
    out->residues.resize(residues);
    for (VorbisResidueSetup& res : out->residues)
        if (!ReadResidue(r, 7 * 8, &res))
            return false;
    const uint32_t mappings = r.Read(6) + 1;
    for (uint32_t i = 0; i < mappings; ++i)
        if (!ReadMapping(r, channels))
            return false;
    const uint32_t modes = r.Read(6) + 1;
    for (uint32_t i = 0; i < modes; ++i) {
        r.Read(1);
        r.Read(16);
        r.Read(16);
        r.Read(8);
    }
    return r.Read(1) == 1 && !r.Failed();
}

bool VorbisSetupIsSafe(const VorbisSetup& setup, std::string* why) {
    auto refuse = [&](const char* what, size_t index) {
        if (why)
            *why = what + std::to_string(index);
        return false;
    };
    // libvorbis builds every book when decoding starts; one it cannot build
    // fails that once and leaves the books empty for the next try.
    for (size_t i = 0; i < setup.books.size(); ++i)
        if (!setup.books[i].complete)
            return refuse("lengths that make no whole code in codebook ", i);
    // The decoder divides by a class book's dimension (the partitions one
    // class word covers) and by a stage book's (the values one entry gives).
    auto usable = [&](int book) {
        return book >= 0 && static_cast<size_t>(book) < setup.books.size() && setup.books[book].dimensions > 0;
    };
    for (size_t i = 0; i < setup.residues.size(); ++i) {
        const VorbisResidueSetup& res = setup.residues[i];
        if (!usable(static_cast<int>(res.groupBook)))
            return refuse("a class book it cannot use in residue ", i);
        for (int book : res.books)
            if (book >= 0 && !usable(book))
                return refuse("a stage book it cannot use in residue ", i);
    }
    return true;
}

namespace {

// The headers of one stream, kept until the third arrives: libvorbis is asked
// to set its decoder up from them, so that a setup our reading passes and the
// library still refuses fails here, once, and not on the mixing thread.
bool DecoderSetsUp(const std::vector<uint8_t> (&headers)[3]) {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    bool read = true;
    for (int i = 0; i < 3 && read; ++i) {
        ogg_packet op{};
        op.packet = const_cast<unsigned char*>(headers[i].data());
        op.bytes = static_cast<long>(headers[i].size());
        op.b_o_s = i == 0 ? 1 : 0;
        op.packetno = i;
        read = vorbis_synthesis_headerin(&vi, &vc, &op) == 0;
    }
    // Headers the library does not take are the decoder's to refuse.
    bool ok = true;
    if (read) {
        vorbis_dsp_state vd;
        ok = vorbis_synthesis_init(&vd, &vi) == 0;
        if (ok)
            vorbis_dsp_clear(&vd);
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return ok;
}

} // namespace

bool VorbisStreamsAreSafe(const uint8_t* data, size_t size) {
    struct Stream {
        ogg_stream_state state{};
        int packets = 0;
        int channels = 0;
        std::vector<uint8_t> headers[3];
    };
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::map<int, Stream> streams;
    bool safe = true;
    size_t pos = 0;
    ogg_page page;
    while (safe) {
        const int got = ogg_sync_pageout(&sync, &page);
        if (got < 0)
            continue;  // skipped bytes before a page
        if (got == 0) {
            if (pos >= size)
                break;
            const size_t chunk = std::min<size_t>(size - pos, 65536);
            char* buffer = ogg_sync_buffer(&sync, static_cast<long>(chunk));
            if (!buffer)
                break;
            std::memcpy(buffer, data + pos, chunk);
            ogg_sync_wrote(&sync, static_cast<long>(chunk));
            pos += chunk;
            continue;
        }
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            auto old = streams.find(serial);
            if (old != streams.end()) {
                ogg_stream_clear(&old->second.state);
                streams.erase(old);
            }
            Stream& s = streams[serial];
            ogg_stream_init(&s.state, serial);
        }
        auto it = streams.find(serial);
        if (it == streams.end() || it->second.packets >= 3)
            continue;
        Stream& s = it->second;
        ogg_stream_pagein(&s.state, &page);
        ogg_packet op;
        while (s.packets < 3 && ogg_stream_packetout(&s.state, &op) == 1) {
            const auto* p = static_cast<const uint8_t*>(op.packet);
            const size_t n = static_cast<size_t>(op.bytes);
            const bool vorbis = n >= 7 && std::memcmp(p + 1, "vorbis", 6) == 0;
            if (!vorbis || p[0] != 2 * s.packets + 1) {
                s.packets = 3;  // not a Vorbis stream, or damaged headers: the decoder decides
                break;
            }
            if (s.packets == 0)
                s.channels = n >= 12 ? p[11] : 0;
            s.headers[s.packets].assign(p, p + n);
            if (s.packets == 2) {
                VorbisSetup setup;
                std::string why;
                if (!ParseVorbisSetup(p, n, s.channels, &setup))
                    why = "a setup header that does not parse";
                else if (!VorbisSetupIsSafe(setup, &why) || !DecoderSetsUp(s.headers))
                    why = why.empty() ? "a setup the decoder refuses" : why;
                safe = why.empty();
                if (!safe)
                    PlatformLog("audio: Vorbis stream %d refused: %s", serial, why.c_str());
                for (std::vector<uint8_t>& h : s.headers)
                    std::vector<uint8_t>().swap(h);
            }
            ++s.packets;
        }
    }
    for (auto& [serial, s] : streams)
        ogg_stream_clear(&s.state);
    ogg_sync_clear(&sync);
    return safe;
}

} // namespace qxplat
