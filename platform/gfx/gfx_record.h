#pragma once
// Recorded raster work: the screen-space primitives and clears of a frame, in
// call order, each with the state and target of its draw. Bands of the target
// replay the whole record, each drawing only its own rows, so the pixels are
// the same whatever the number of bands. A record holds a reference on every
// texture its draws read until it is emptied.

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_raster.h"

namespace qxplat {

// Hands primitives straight to the rasterizer.
class GfxDirectSink final : public GfxPrimitiveSink {
public:
    GfxDirectSink(const GfxDrawState& state, const GfxTarget& target) : m_state(state), m_target(target) {}
    void Triangle(const GfxScreenVertex& a, const GfxScreenVertex& b, const GfxScreenVertex& c) override {
        GfxDrawTriangle(m_state, m_target, a, b, c);
    }
    void Rect(const GfxScreenVertex& tl, const GfxScreenVertex& br) override { GfxDrawRect(m_state, m_target, tl, br); }
    void Line(const GfxScreenVertex& a, const GfxScreenVertex& b) override { GfxDrawLine(m_state, m_target, a, b); }

private:
    const GfxDrawState& m_state;
    const GfxTarget& m_target;
};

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

    bool Empty() const { return m_commands.empty(); }
    size_t Size() const { return m_commands.size(); }
    // Draws everything recorded, in order, into rows rowFirst..rowEnd-1 only.
    void Replay(LONG rowFirst, LONG rowEnd) const;
    // Forgets the work and lets go of the textures.
    void Reset();
    void Swap(GfxRecord& other) noexcept;

private:
    enum class Kind : uint8_t { kClear, kTriangle, kRect, kLine };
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
    struct Command {
        Kind kind;
        uint32_t index;     // into m_draws, or m_clears for a clear
        LONG top, bottom;   // rows it may touch (bottom exclusive)
        GfxScreenVertex v[3];
    };
    void Add(Kind kind, const GfxScreenVertex* v, int count);

    std::vector<Draw> m_draws;
    std::vector<ClearOp> m_clears;
    std::vector<Command> m_commands;
};

} // namespace qxplat
