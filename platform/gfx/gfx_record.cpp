#include "platform/gfx/gfx_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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
    Draw d{state, target, {}};
    for (DWORD k = 0; k < kStageCount; ++k)
        if (GfxTexture* t = state.texture[k]) {
            t->AddRef();
            d.stamps[k] = t->Stamp();
        }
    if (state.programHolder) state.programHolder->AddRef();
    m_draws.push_back(d);
}

void GfxRecord::Clear(const GfxTarget& target, const RECT& rect, DWORD flags, uint32_t color, float z) {
    m_clears.push_back(ClearOp{target, rect, flags, color, z});
    Command c;
    c.kind = Kind::kClear;
    c.index = static_cast<uint32_t>(m_clears.size() - 1);
    Push(c, rect.top, rect.bottom);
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

void GfxRecord::BandRows(int band, LONG* first, LONG* end) const {
    *first = band * m_bandRows;
    *end = std::min<LONG>(*first + m_bandRows, m_height);
}

void GfxRecord::ReplayBand(int band) const {
    if (band < 0 || band >= m_bands) return;
    LONG rowFirst = 0, rowEnd = 0;
    BandRows(band, &rowFirst, &rowEnd);
    for (uint32_t i = m_binStart[band]; i < m_binStart[static_cast<size_t>(band) + 1]; ++i)
        Run(m_commands[m_binned[i]], rowFirst, rowEnd);
}

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameTarget(const GfxTarget& a, const GfxTarget& b) {
    return a.color == b.color && a.depth == b.depth && SameRect(a.clip, b.clip);
}

// Every field the rasterizer reads, but the textures (compared by their stamps).
bool SameState(const GfxDrawState& a, const GfxDrawState& b) {
    if (a.raster.fillMode != b.raster.fillMode || a.raster.shadeMode != b.raster.shadeMode ||
        a.raster.cullMode != b.raster.cullMode || a.depth.enable != b.depth.enable || a.depth.write != b.depth.write ||
        a.depth.func != b.depth.func || a.blend.enable != b.blend.enable || a.blend.src != b.blend.src ||
        a.blend.dst != b.blend.dst || a.blend.op != b.blend.op || a.alphaTest.enable != b.alphaTest.enable ||
        a.alphaTest.func != b.alphaTest.func || a.alphaTest.ref != b.alphaTest.ref ||
        a.textureFactor != b.textureFactor || a.fastPaths != b.fastPaths)
        return false;
    for (DWORD k = 0; k < kStageCount; ++k) {
        const GfxStageConfig &s = a.stage[k], &t = b.stage[k];
        if (s.colorOp != t.colorOp || s.colorArg1 != t.colorArg1 || s.colorArg2 != t.colorArg2 ||
            s.alphaOp != t.alphaOp || s.alphaArg1 != t.alphaArg1 || s.alphaArg2 != t.alphaArg2 ||
            s.texCoordIndex != t.texCoordIndex || s.constant != t.constant)
            return false;
        const GfxSamplerConfig &m = a.sampler[k], &n = b.sampler[k];
        if (m.addressU != n.addressU || m.addressV != n.addressV || m.magFilter != n.magFilter ||
            m.minFilter != n.minFilter || m.mipFilter != n.mipFilter)
            return false;
    }
    return true;
}

// Bit for bit: the same bits rasterize to the same pixels, NaNs included.
bool SameVertices(const GfxScreenVertex* a, const GfxScreenVertex* b, int n) {
    return std::memcmp(a, b, sizeof(GfxScreenVertex) * static_cast<size_t>(n)) == 0;
}

constexpr uint32_t kNoDraw = 0xFFFFFFFFu;

} // namespace

bool GfxRecord::SameDraw(uint32_t mine, const GfxRecord& last, uint32_t theirs) {
    if (m_sameAs[mine] == theirs) return true;
    const Draw &a = m_draws[mine], &b = last.m_draws[theirs];
    // A pixel program's context is known only to its caller: its draws never count as the same.
    if (a.state.program || b.state.program) return false;
    if (!SameTarget(a.target, b.target) || !SameState(a.state, b.state)) return false;
    for (DWORD k = 0; k < kStageCount; ++k)
        if (a.stamps[k] != b.stamps[k]) return false;
    m_sameAs[mine] = theirs;
    return true;
}

bool GfxRecord::SameCommand(const Command& mine, const GfxRecord& last, const Command& theirs) {
    if (mine.kind != theirs.kind) return false;
    switch (mine.kind) {
    case Kind::kClear: {
        const ClearOp &a = m_clears[mine.index], &b = last.m_clears[theirs.index];
        return SameTarget(a.target, b.target) && SameRect(a.rect, b.rect) && a.flags == b.flags && a.color == b.color &&
               std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
    }
    case Kind::kTriangle:
        return SameVertices(mine.v, theirs.v, 3) && SameDraw(mine.index, last, theirs.index);
    default: return SameVertices(mine.v, theirs.v, 2) && SameDraw(mine.index, last, theirs.index);
    }
}

bool GfxRecord::BandStartsClear(int band) const {
    const uint32_t begin = m_binStart[band], end = m_binStart[static_cast<size_t>(band) + 1];
    if (begin == end) return true;  // nothing drawn: the band keeps what it holds
    const Command& first = m_commands[m_binned[begin]];
    if (first.kind != Kind::kClear) return false;
    const ClearOp& clear = m_clears[first.index];
    if (!(clear.flags & D3DCLEAR_TARGET)) return false;
    LONG rowFirst = 0, rowEnd = 0;
    BandRows(band, &rowFirst, &rowEnd);
    // What a command may write of the band must lie within what the clear covers of it.
    auto covered = [&](const RECT& r) {
        const LONG top = std::max(r.top, rowFirst), bottom = std::min(r.bottom, rowEnd);
        if (top >= bottom || r.left >= r.right) return true;
        return r.left >= clear.rect.left && r.right <= clear.rect.right && top >= std::max(clear.rect.top, rowFirst) &&
               bottom <= std::min(clear.rect.bottom, rowEnd);
    };
    for (uint32_t i = begin + 1; i < end; ++i) {
        const Command& c = m_commands[m_binned[i]];
        if (c.kind == Kind::kClear) {
            if (!covered(m_clears[c.index].rect)) return false;
            continue;
        }
        const Draw& d = m_draws[c.index];
        if (!covered(d.target.clip)) return false;
        // Depth read or written carries over from frame to frame unless the clear resets it.
        if (d.state.depth.enable && d.target.depth && !(clear.flags & D3DCLEAR_ZBUFFER)) return false;
    }
    return true;
}

void GfxRecord::FindChangedBands(const GfxRecord& last, std::vector<uint8_t>* changed) {
    changed->assign(static_cast<size_t>(m_bands), 1);
    if (last.m_bands != m_bands || last.m_bandRows != m_bandRows || last.m_height != m_height) return;
    m_sameAs.assign(m_draws.size(), kNoDraw);
    for (int b = 0; b < m_bands; ++b) {
        const uint32_t begin = m_binStart[b], end = m_binStart[static_cast<size_t>(b) + 1];
        const uint32_t lastBegin = last.m_binStart[b], lastEnd = last.m_binStart[static_cast<size_t>(b) + 1];
        if (end - begin != lastEnd - lastBegin || !BandStartsClear(b)) continue;
        bool same = true;
        for (uint32_t i = 0; same && i < end - begin; ++i)
            same = SameCommand(m_commands[m_binned[begin + i]], last, last.m_commands[last.m_binned[lastBegin + i]]);
        if (same) (*changed)[static_cast<size_t>(b)] = 0;
    }
}

void GfxRecord::DropReferences() {
    for (Draw& d : m_draws) {
        for (GfxTexture*& t : d.state.texture)
            if (t) std::exchange(t, nullptr)->Release();
        if (d.state.programHolder) std::exchange(d.state.programHolder, nullptr)->Release();
        d.state.programContext = nullptr;
    }
}

void GfxRecord::Reset() {
    DropReferences();
    m_draws.clear();
    m_clears.clear();
    m_commands.clear();
    m_rows.clear();
    m_bands = 0;
    m_binStart.clear();
    m_binned.clear();
}

void GfxRecord::Swap(GfxRecord& other) noexcept {
    m_draws.swap(other.m_draws);
    m_clears.swap(other.m_clears);
    m_commands.swap(other.m_commands);
    m_rows.swap(other.m_rows);
    std::swap(m_height, other.m_height);
    std::swap(m_bandRows, other.m_bandRows);
    std::swap(m_bands, other.m_bands);
    m_binStart.swap(other.m_binStart);
    m_binned.swap(other.m_binned);
    m_sameAs.swap(other.m_sameAs);
}

} // namespace qxplat
