#pragma once
// Recorded raster work: the screen-space primitives and clears of a frame, in
// call order, each with the state and target of its draw. Bands of the target
// replay the record, each drawing only its own rows, so the pixels are the same
// whatever the number of bands. Bands are thin enough for their rows to stay
// in a core's cache while every draw of the frame passes over them: a frame of
// full-screen layers then costs one trip to memory, not one per layer. A
// record holds a reference on every texture its draws read until it is emptied.

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_raster.h"

namespace qxplat {

// Fills a rectangle of the target (clipped to rows rowFirst..rowEnd-1) with a
// colour and / or a depth, by the D3DCLEAR flags.
void GfxClearRows(const GfxTarget& target, const RECT& rect, DWORD flags, uint32_t color, float z);

class GfxRecord final : public GfxPrimitiveSink {
public:
    GfxRecord() = default;
    ~GfxRecord();
    GfxRecord(const GfxRecord&) = delete;
    GfxRecord& operator=(const GfxRecord&) = delete;

    // The primitives that follow belong to a draw with this state and target.
    void BeginDraw(const GfxDrawState& state, const GfxTarget& target);
    void Clear(const GfxTarget& target, const RECT& rect, DWORD flags, uint32_t color, float z);
    void Triangle(const GfxScreenVertex& a, const GfxScreenVertex& b, const GfxScreenVertex& c) override;
    void Rect(const GfxScreenVertex& tl, const GfxScreenVertex& br) override;
    void Line(const GfxScreenVertex& a, const GfxScreenVertex& b) override;
    // Copies the target's rows (target.clip) to out, width words a row, with the
    // alpha byte set when opaque; out must stay put until the work is done.
    void CopyOut(const GfxTarget& target, uint32_t* out, bool opaque);

    bool Empty() const { return m_commands.empty(); }
    size_t Size() const { return m_commands.size(); }
    // Splits rows 0..height-1 into bands of bandRows (the last may be shorter) and
    // sorts the work into them, each band keeping the call order.
    void Bin(LONG height, LONG bandRows);
    int Bands() const { return m_bands; }
    // Draws the work of one band, in call order, into its rows only. Bands share
    // no pixels, so they may run at once on different threads.
    void ReplayBand(int band) const;
    // Forgets the work and lets go of the textures.
    void Reset();
    void Swap(GfxRecord& other) noexcept;

private:
    enum class Kind : uint8_t { kClear, kTriangle, kRect, kLine, kCopyOut };
    struct Draw {
        GfxDrawState state;
        GfxTarget target;
    };
    struct ClearOp {
        GfxTarget target;
        RECT rect;
        DWORD flags;
        uint32_t color;
        float z;
    };
    struct CopyOp {
        GfxTarget target;
        uint32_t* out;
        bool opaque;
    };
    struct Command {
        Kind kind;
        uint32_t index;  // into m_draws, m_clears for a clear, m_copies for a copy
        GfxScreenVertex v[3];
    };
    // Rows a command may touch (bottom exclusive), kept apart from the commands so
    // that sorting them into bands reads little memory.
    struct Rows {
        LONG top, bottom;
    };
    void Add(Kind kind, const GfxScreenVertex* v, int count);
    void Push(const Command& c, LONG top, LONG bottom);
    void Run(const Command& c, LONG rowFirst, LONG rowEnd) const;
    // Bands that rows r touch: first..last, none when last < first.
    void BandsOf(const Rows& r, int* first, int* last) const;

    std::vector<Draw> m_draws;
    std::vector<ClearOp> m_clears;
    std::vector<CopyOp> m_copies;
    std::vector<Command> m_commands;
    std::vector<Rows> m_rows;  // one per command
    // The bands of the last Bin: band b replays m_binned[m_binStart[b] .. m_binStart[b + 1]).
    LONG m_height = 0, m_bandRows = 1;
    int m_bands = 0;
    std::vector<uint32_t> m_binStart, m_binned;
};

} // namespace qxplat
