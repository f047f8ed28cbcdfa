#include "platform/gfx/gfx_record.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/gfx_span.h"

namespace qxplat {

namespace {

// Rows beyond any target; a primitive with a coordinate out here (or NaN) is
// replayed in every band and left to the rasterizer to refuse.
constexpr double kFarRow = 1 << 30;

} // namespace

void GfxClearRows(const GfxTarget& tg, const RECT& rect, DWORD flags, uint32_t color, float z) {
    GfxImage& img = *tg.color;
    LONG top = std::max(rect.top, tg.rowFirst), bottom = std::min(rect.bottom, tg.rowEnd);
    for (LONG y = top; y < bottom; ++y) {
        size_t row = static_cast<size_t>(y) * img.width;
        if (flags & D3DCLEAR_TARGET)
            gfxspan::SolidRow(img.ArgbMutable() + row + rect.left, static_cast<int>(rect.right - rect.left), color,
                              gfxspan::kOpaque);
        if ((flags & D3DCLEAR_ZBUFFER) && tg.depth) std::fill(tg.depth + row + rect.left, tg.depth + row + rect.right, z);
    }
}

GfxRecord::~GfxRecord() { Reset(); }

void GfxRecord::BeginDraw(const GfxDrawState& state, const GfxTarget& target) {
    for (GfxTexture* t : state.texture)
        if (t) t->AddRef();
    if (state.programHolder) state.programHolder->AddRef();
    m_draws.push_back(Draw{state, target});
}

void GfxRecord::Clear(const GfxTarget& target, const RECT& rect, DWORD flags, uint32_t color, float z) {
    m_clears.push_back(ClearOp{target, rect, flags, color, z});
    Command c;
    c.kind = Kind::kClear;
    c.index = static_cast<uint32_t>(m_clears.size() - 1);
    Push(c, rect.top, rect.bottom);
}

void GfxRecord::CopyOut(const GfxTarget& target, uint32_t* out, bool opaque) {
    m_copies.push_back(CopyOp{target, out, opaque});
    Command c;
    c.kind = Kind::kCopyOut;
    c.index = static_cast<uint32_t>(m_copies.size() - 1);
    Push(c, target.clip.top, target.clip.bottom);
}

void GfxRecord::Add(Kind kind, const GfxScreenVertex* v, int count) {
    Command c;
    c.kind = kind;
    c.index = static_cast<uint32_t>(m_draws.size() - 1);
    double lo = v[0].y, hi = v[0].y;
    for (int i = 0; i < count; ++i) {
        c.v[i] = v[i];
        lo = std::fmin(lo, v[i].y);
        hi = std::fmax(hi, v[i].y);
    }
    // A row's pixel centre must lie inside to be drawn; one row of margin either side is plenty.
    bool near = lo > -kFarRow && hi < kFarRow;
    Push(c, near ? static_cast<LONG>(std::floor(lo)) - 1 : -static_cast<LONG>(kFarRow),
         near ? static_cast<LONG>(std::ceil(hi)) + 2 : static_cast<LONG>(kFarRow));
}

void GfxRecord::Push(const Command& c, LONG top, LONG bottom) {
    m_commands.push_back(c);
    m_rows.push_back(Rows{top, bottom});
}

void GfxRecord::Triangle(const GfxScreenVertex& a, const GfxScreenVertex& b, const GfxScreenVertex& c) {
    const GfxScreenVertex v[3] = {a, b, c};
    Add(Kind::kTriangle, v, 3);
}

void GfxRecord::Rect(const GfxScreenVertex& tl, const GfxScreenVertex& br) {
    const GfxScreenVertex v[2] = {tl, br};
    Add(Kind::kRect, v, 2);
}

void GfxRecord::Line(const GfxScreenVertex& a, const GfxScreenVertex& b) {
    const GfxScreenVertex v[2] = {a, b};
    Add(Kind::kLine, v, 2);
}

void GfxRecord::Run(const Command& c, LONG rowFirst, LONG rowEnd) const {
    if (c.kind == Kind::kCopyOut) {
        const CopyOp& op = m_copies[c.index];
        const GfxImage& img = *op.target.color;
        const RECT& r = op.target.clip;
        const LONG top = std::max(r.top, rowFirst), bottom = std::min(r.bottom, rowEnd);
        for (LONG y = top; y < bottom; ++y) {
            const uint32_t* src = img.Argb() + static_cast<size_t>(y) * img.width + r.left;
            uint32_t* dst = op.out + static_cast<size_t>(y) * img.width + r.left;
            const size_t n = static_cast<size_t>(r.right - r.left);
            if (op.opaque)
                for (size_t i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
            else
                std::copy(src, src + n, dst);
        }
        return;
    }
    if (c.kind == Kind::kClear) {
        const ClearOp& op = m_clears[c.index];
        GfxTarget tg = op.target;
        tg.rowFirst = rowFirst;
        tg.rowEnd = rowEnd;
        GfxClearRows(tg, op.rect, op.flags, op.color, op.z);
        return;
    }
    const Draw& d = m_draws[c.index];
    GfxTarget tg = d.target;
    tg.rowFirst = rowFirst;
    tg.rowEnd = rowEnd;
    switch (c.kind) {
    case Kind::kTriangle: GfxDrawTriangle(d.state, tg, c.v[0], c.v[1], c.v[2]); break;
    case Kind::kRect: GfxDrawRect(d.state, tg, c.v[0], c.v[1]); break;
    default: GfxDrawLine(d.state, tg, c.v[0], c.v[1]); break;
    }
}

void GfxRecord::BandsOf(const Rows& r, int* first, int* last) const {
    LONG top = std::max<LONG>(r.top, 0), bottom = std::min<LONG>(r.bottom, m_height);
    *first = 1;
    *last = 0;
    if (top >= bottom) return;
    *first = static_cast<int>(top / m_bandRows);
    *last = static_cast<int>((bottom - 1) / m_bandRows);
}

void GfxRecord::Bin(LONG height, LONG bandRows) {
    m_height = std::max<LONG>(height, 0);
    m_bandRows = std::max<LONG>(bandRows, 1);
    m_bands = static_cast<int>((int64_t(m_height) + m_bandRows - 1) / m_bandRows);
    // Counted first, then filled in call order: one array for all the bands.
    m_binStart.assign(static_cast<size_t>(m_bands) + 1, 0);
    int first = 0, last = 0;
    for (const Rows& r : m_rows) {
        BandsOf(r, &first, &last);
        for (int b = first; b <= last; ++b) ++m_binStart[static_cast<size_t>(b) + 1];
    }
    for (int b = 0; b < m_bands; ++b) m_binStart[static_cast<size_t>(b) + 1] += m_binStart[b];
    m_binned.resize(m_binStart.back());
    std::vector<uint32_t> next(m_binStart.begin(), m_binStart.end() - 1);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        BandsOf(m_rows[i], &first, &last);
        for (int b = first; b <= last; ++b) m_binned[next[b]++] = static_cast<uint32_t>(i);
    }
}

void GfxRecord::ReplayBand(int band) const {
    if (band < 0 || band >= m_bands) return;
    const LONG rowFirst = band * m_bandRows, rowEnd = std::min<LONG>(rowFirst + m_bandRows, m_height);
    for (uint32_t i = m_binStart[band]; i < m_binStart[static_cast<size_t>(band) + 1]; ++i)
        Run(m_commands[m_binned[i]], rowFirst, rowEnd);
}

void GfxRecord::Reset() {
    for (Draw& d : m_draws) {
        for (GfxTexture* t : d.state.texture)
            if (t) t->Release();
        if (d.state.programHolder) d.state.programHolder->Release();
    }
    m_draws.clear();
    m_clears.clear();
    m_copies.clear();
    m_commands.clear();
    m_rows.clear();
    m_bands = 0;
    m_binStart.clear();
    m_binned.clear();
}

void GfxRecord::Swap(GfxRecord& other) noexcept {
    m_draws.swap(other.m_draws);
    m_clears.swap(other.m_clears);
    m_copies.swap(other.m_copies);
    m_commands.swap(other.m_commands);
    m_rows.swap(other.m_rows);
    std::swap(m_height, other.m_height);
    std::swap(m_bandRows, other.m_bandRows);
    std::swap(m_bands, other.m_bands);
    m_binStart.swap(other.m_binStart);
    m_binned.swap(other.m_binned);
}

} // namespace qxplat
