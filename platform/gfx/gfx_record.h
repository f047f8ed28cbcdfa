#pragma once
// Recorded raster work: the screen-space primitives and clears of a frame, in
// call order, each with the state and target of its draw. Bands of the target
// replay the record, each drawing only its own rows, so the pixels are the same
// whatever the number of bands. Bands are thin enough for their rows to stay
// in a core's cache while every draw of the frame passes over them: a frame of
// full-screen layers then costs one trip to memory, not one per layer. A
// record holds a reference on every texture its draws read until it is emptied
// or lets go of them; what it keeps then serves to tell which bands of the next
// frame's record would draw the same pixels again.

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_raster.h"

namespace qxplat {

// Fills a rectangle of the target (clipped to the pass's rows and columns) with a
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

    bool Empty() const { return m_commands.empty(); }
    size_t Size() const { return m_commands.size(); }
    // Splits rows 0..height-1 into bands of bandRows (the last may be shorter) and
    // sorts the work into them, each band keeping the call order. Each band is
    // cut into tiles of tileCols columns of 0..width-1 (the last may be narrower),
    // by which changes are found and drawn.
    void Bin(LONG width, LONG height, LONG bandRows, LONG tileCols);
    int Bands() const { return m_bands; }
    int Tiles() const { return m_tiles; }  // per band
    // Draws the work of one band, in call order, into its rows only. Bands share
    // no pixels, so they may run at once on different threads.
    void ReplayBand(int band) const;
    // The same, into columns colFirst .. colEnd - 1 of the band only: the work
    // that may touch them, each pixel as the whole band's replay draws it.
    void ReplayBandColumns(int band, LONG colFirst, LONG colEnd) const;
    // Rows of a band: first .. end - 1; columns of a tile: first .. end - 1.
    void BandRows(int band, LONG* first, LONG* end) const;
    void TileColumns(int tile, LONG* first, LONG* end) const;
    // With this record and `last` binned alike, where `last` is the work that
    // drew the target as it is now: changed[b * Tiles() + t] = 0 for each tile t
    // of band b whose work would draw again exactly the pixels it holds (the same
    // work as last's there, which does not depend on what the tile held before
    // it), else 1.
    void FindChangedTiles(const GfxRecord& last, std::vector<uint8_t>* changed);
    // Lets go of the textures and pixel-program contexts but keeps what tells
    // this work from another's (textures by their stamps).
    void DropReferences();
    // Forgets the work and lets go of the textures.
    void Reset();
    void Swap(GfxRecord& other) noexcept;

private:
    enum class Kind : uint8_t { kClear, kTriangle, kRect, kLine };
    struct Draw {
        GfxDrawState state;
        GfxTarget target;
        uint64_t stamps[kStageCount];  // of the textures' contents when drawn (0: none)
    };
    struct ClearOp {
        GfxTarget target;
        RECT rect;
        DWORD flags;
        uint32_t color;
        float z;
    };
    struct Command {
        Kind kind;
        uint32_t index;  // into m_draws, m_clears for a clear
        GfxScreenVertex v[3];
    };
    // Pixels a command may touch (right and bottom exclusive), kept apart from the
    // commands so that sorting them into bands reads little memory.
    struct Box {
        LONG left, top, right, bottom;
    };
    void Add(Kind kind, const GfxScreenVertex* v, int count);
    void Push(const Command& c, const Box& box);
    // Draws one command into the pass's rows and columns, keeping `depths` (what
    // the pass knows of its depths) up to date.
    void Run(const Command& c, LONG rowFirst, LONG rowEnd, LONG colFirst, LONG colEnd, GfxDepthRange* depths) const;
    // Bands that a box touches: first..last, none when last < first.
    void BandsOf(const Box& r, int* first, int* last) const;
    bool SameDraw(uint32_t mine, const GfxRecord& last, uint32_t theirs);
    bool SameCommand(const Command& mine, const GfxRecord& last, const Command& theirs);
    // True when the work of columns colFirst .. colEnd - 1 of a band is the same
    // as last's there and covers whatever it writes with a clear first.
    bool SameRegion(const GfxRecord& last, int band, LONG colFirst, LONG colEnd);

    std::vector<Draw> m_draws;
    std::vector<ClearOp> m_clears;
    std::vector<Command> m_commands;
    std::vector<Box> m_boxes;  // one per command
    // The bands of the last Bin: band b replays m_binned[m_binStart[b] .. m_binStart[b + 1]).
    LONG m_width = 0, m_height = 0, m_bandRows = 1, m_tileCols = 1;
    int m_bands = 0, m_tiles = 0;
    std::vector<uint32_t> m_binStart, m_binned;
    // FindChangedTiles' memory: the draw of `last` each draw was found equal to.
    std::vector<uint32_t> m_sameAs;
};

} // namespace qxplat
