/*
 * Records a frame's clears and screen-space primitives in call order, keeping a pixel box for
 * each, then sorts them into horizontal bands for replay. It can also compare the record with the
 * previous frame's record to find tiles that need no redraw. BeginDraw takes a snapshot of the
 * draw state and takes references on its textures and program holder. Triangle, Rect and Line then
 * append commands that point at the latest draw, so BeginDraw must come before them. Bin builds a
 * counting-sort index (m_binStart, m_binned) from the boxes, and ReplayBand, ReplayBandColumns and
 * FindChangedTiles all read that index, so each needs a Bin after the last command is added. Run
 * copies each command's target with the pass's row and column limits and a per-pass depth range,
 * then calls the rasterizer or GfxClearRows.
 */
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

// Intersects rect with the pass limits carried in the target: a rect over rows 10..49 replayed by
// a band of rows 32..63 clears rows 32..49 only. An empty column span returns at once, while an
// empty row span just skips the loop.
void GfxClearRows(const GfxTarget& tg, const RECT& rect, DWORD flags, uint32_t color, float z) {
    GfxImage& img = *tg.color;
    const LONG top = std::max(rect.top, tg.rowFirst), bottom = std::min(rect.bottom, tg.rowEnd);
    const LONG left = std::max(rect.left, tg.colFirst), right = std::min(rect.right, tg.colEnd);
    if (left >= right) return;
    // The pass's depth range hears of the clear only when depth is cleared, a depth buffer exists
    // and rows remain; Of is given this colour and depth pair before Clear records the rectangle
    // and value.
    if ((flags & D3DCLEAR_ZBUFFER) && tg.depth && tg.depthRange && top < bottom) {
        tg.depthRange->Of(tg.color, tg.depth);
        tg.depthRange->Clear(RECT{left, top, right, bottom}, z);
    }
    for (LONG y = top; y < bottom; ++y) {
        // Colour words and depth values share one row-major layout of width entries per row, so
        // this offset addresses both.
        size_t row = static_cast<size_t>(y) * img.width;
        if (flags & D3DCLEAR_TARGET)
            gfxspan::SolidRow(img.ArgbMutable() + row + left, static_cast<int>(right - left), color, gfxspan::kOpaque);
        if ((flags & D3DCLEAR_ZBUFFER) && tg.depth) std::fill(tg.depth + row + left, tg.depth + row + right, z);
    }
}

// Reset releases every texture and program-holder reference BeginDraw took.
GfxRecord::~GfxRecord() { Reset(); }

// Each bound texture gets a reference and its current stamp is stored in the draw. The stamp still
// tells contents apart after DropReferences has nulled the pointers. Stages without a texture keep
// stamp 0 from the value-initialised array.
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

// A clear's index points into m_clears, not m_draws, and its box is the rect as given; BandsOf and
// each pass's limits clip it later.
void GfxRecord::Clear(const GfxTarget& target, const RECT& rect, DWORD flags, uint32_t color, float z) {
    m_clears.push_back(ClearOp{target, rect, flags, color, z});
    Command c;
    c.kind = Kind::kClear;
    c.index = static_cast<uint32_t>(m_clears.size() - 1);
    Push(c, Box{rect.left, rect.top, rect.right, rect.bottom});
}

// Needs an earlier BeginDraw: the command's index is the last draw, so m_draws must not be empty.
// Only the first count slots of c.v are written, and SameVertices reads only those.
void GfxRecord::Add(Kind kind, const GfxScreenVertex* v, int count) {
    Command c;
    c.kind = kind;
    c.index = static_cast<uint32_t>(m_draws.size() - 1);
    // std::fmin and std::fmax return the number when one argument is NaN, so a NaN coordinate
    // drops out of the bounds unless every vertex is NaN there.
    double top = v[0].y, bottom = v[0].y, left = v[0].x, right = v[0].x;
    for (int i = 0; i < count; ++i) {
        c.v[i] = v[i];
        top = std::fmin(top, v[i].y);
        bottom = std::fmax(bottom, v[i].y);
        left = std::fmin(left, v[i].x);
        right = std::fmax(right, v[i].x);
    }
    // A pixel's centre must lie inside to be drawn; one pixel of margin either side is plenty.
    auto low = [](double lo, double hi) {
        // For x from 10.4 to 20.6, low gives floor(10.4) - 1 = 9 and high gives ceil(20.6) + 2 =
        // 23, so columns 9..22 are in the box. A bound at or beyond kFarRow on either side widens
        // both edges to the far limits.
        return lo > -kFarRow && hi < kFarRow ? static_cast<LONG>(std::floor(lo)) - 1 : -static_cast<LONG>(kFarRow);
    };
    auto high = [](double lo, double hi) {
        return lo > -kFarRow && hi < kFarRow ? static_cast<LONG>(std::ceil(hi)) + 2 : static_cast<LONG>(kFarRow);
    };
    // Nothing is drawn outside the draw's viewport.
    const RECT& clip = m_draws[c.index].target.clip;
    // Intersecting with the clip can leave left >= right or top >= bottom, and BandsOf then puts
    // the command in no band.
    Push(c, Box{std::max(low(left, right), clip.left), std::max(low(top, bottom), clip.top),
                std::min(high(left, right), clip.right), std::min(high(top, bottom), clip.bottom)});
}

// Keeps m_commands and m_boxes in step: box i always belongs to command i, which Bin and
// SameRegion rely on.
void GfxRecord::Push(const Command& c, const Box& box) {
    m_commands.push_back(c);
    m_boxes.push_back(box);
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

// Copies the recorded target and overrides only the limits and the depth-range pointer, so several
// passes can draw the same command with different limits while the record stays const. Any kind
// other than clear, triangle or rect is drawn as a line.
void GfxRecord::Run(const Command& c, LONG rowFirst, LONG rowEnd, LONG colFirst, LONG colEnd,
                    GfxDepthRange* depths) const {
    if (c.kind == Kind::kClear) {
        const ClearOp& op = m_clears[c.index];
        GfxTarget tg = op.target;
        tg.rowFirst = rowFirst;
        tg.rowEnd = rowEnd;
        tg.colFirst = colFirst;
        tg.colEnd = colEnd;
        tg.depthRange = depths;
        GfxClearRows(tg, op.rect, op.flags, op.color, op.z);
        return;
    }
    const Draw& d = m_draws[c.index];
    GfxTarget tg = d.target;
    tg.rowFirst = rowFirst;
    tg.rowEnd = rowEnd;
    tg.colFirst = colFirst;
    tg.colEnd = colEnd;
    tg.depthRange = depths;
    switch (c.kind) {
    case Kind::kTriangle: GfxDrawTriangle(d.state, tg, c.v[0], c.v[1], c.v[2]); break;
    case Kind::kRect: GfxDrawRect(d.state, tg, c.v[0], c.v[1]); break;
    default: GfxDrawLine(d.state, tg, c.v[0], c.v[1]); break;
    }
}

// An empty box yields first = 1 and last = 0, so a loop from first to last runs no times. With
// 64-row bands and height 200, a box with rows 60..129 gives first 60 / 64 = 0 and last 129 / 64 =
// 2. Rows above 0 or at and below m_height are clamped away first.
void GfxRecord::BandsOf(const Box& r, int* first, int* last) const {
    LONG top = std::max<LONG>(r.top, 0), bottom = std::min<LONG>(r.bottom, m_height);
    *first = 1;
    *last = 0;
    if (top >= bottom || r.left >= r.right) return;
    *first = static_cast<int>(top / m_bandRows);
    *last = static_cast<int>((bottom - 1) / m_bandRows);
}

// Negative sizes become 0 and band or tile sizes below 1 become 1, so the divisions never divide
// by zero. The counts round up in 64 bits: height 200 with bandRows 64 gives 4 bands, the last
// holding rows 192..199.
void GfxRecord::Bin(LONG width, LONG height, LONG bandRows, LONG tileCols) {
    m_width = std::max<LONG>(width, 0);
    m_height = std::max<LONG>(height, 0);
    m_bandRows = std::max<LONG>(bandRows, 1);
    m_tileCols = std::max<LONG>(tileCols, 1);
    m_bands = static_cast<int>((int64_t(m_height) + m_bandRows - 1) / m_bandRows);
    m_tiles = static_cast<int>((int64_t(m_width) + m_tileCols - 1) / m_tileCols);
    // Counted first, then filled in call order: one array for all the bands.
    m_binStart.assign(static_cast<size_t>(m_bands) + 1, 0);
    int first = 0, last = 0;
    for (const Box& r : m_boxes) {
        BandsOf(r, &first, &last);
        for (int b = first; b <= last; ++b) ++m_binStart[static_cast<size_t>(b) + 1];
    }
    for (int b = 0; b < m_bands; ++b) m_binStart[static_cast<size_t>(b) + 1] += m_binStart[b];
    m_binned.resize(m_binStart.back());
    // next[b] is band b's write cursor, starting at its slice start; walking boxes in index order
    // keeps each band's list in call order.
    std::vector<uint32_t> next(m_binStart.begin(), m_binStart.end() - 1);
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        BandsOf(m_boxes[i], &first, &last);
        for (int b = first; b <= last; ++b) m_binned[next[b]++] = static_cast<uint32_t>(i);
    }
}

// No range check: band must be in 0..Bands() - 1. The last band ends at m_height, so band 3 of
// 64-row bands over 200 rows is rows 192..199.
void GfxRecord::BandRows(int band, LONG* first, LONG* end) const {
    *first = band * m_bandRows;
    *end = std::min<LONG>(*first + m_bandRows, m_height);
}

void GfxRecord::TileColumns(int tile, LONG* first, LONG* end) const {
    *first = tile * m_tileCols;
    *end = std::min<LONG>(*first + m_tileCols, m_width);
}

// Out-of-range bands are ignored. 0x7FFFFFFF is the largest LONG, so the pass adds no column limit
// of its own. Run hands the band's own depth range to every command, so each pass tracks depths
// apart from every other.
void GfxRecord::ReplayBand(int band) const {
    if (band < 0 || band >= m_bands) return;
    LONG rowFirst = 0, rowEnd = 0;
    BandRows(band, &rowFirst, &rowEnd);
    GfxDepthRange depths;  // nothing known of the depths the band starts with
    for (uint32_t i = m_binStart[band]; i < m_binStart[static_cast<size_t>(band) + 1]; ++i)
        Run(m_commands[m_binned[i]], rowFirst, rowEnd, 0, 0x7FFFFFFF, &depths);
}

// Commands whose box misses the columns are skipped; those that run are limited to the columns by
// Run, so each pixel gets the same commands in the same order as in a whole-band replay.
void GfxRecord::ReplayBandColumns(int band, LONG colFirst, LONG colEnd) const {
    if (band < 0 || band >= m_bands || colFirst >= colEnd) return;
    LONG rowFirst = 0, rowEnd = 0;
    BandRows(band, &rowFirst, &rowEnd);
    GfxDepthRange depths;
    for (uint32_t i = m_binStart[band]; i < m_binStart[static_cast<size_t>(band) + 1]; ++i) {
        const uint32_t k = m_binned[i];
        if (m_boxes[k].left < colEnd && m_boxes[k].right > colFirst)
            Run(m_commands[k], rowFirst, rowEnd, colFirst, colEnd, &depths);
    }
}

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Targets match by colour and depth pointers and clip rect; pass limits and depth range are set
// per replay and not compared.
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
    // Stage and sampler settings are compared for every stage, even stages with no texture bound.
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

// Marks a draw of this record not yet matched to any draw of last in m_sameAs.
constexpr uint32_t kNoDraw = 0xFFFFFFFFu;

} // namespace

// A match is remembered in m_sameAs, so a draw shared by many commands is compared in full once.
// Mismatches are not stored and are checked again each time, and a match with another theirs
// overwrites the entry. Textures count only by stamp, so a texture written since the last frame
// makes the draw differ even when the pointer is the same.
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
        // The clear depth is compared bit for bit, so a NaN equals the same NaN bits, and 0.0
        // differs from -0.0.
        const ClearOp &a = m_clears[mine.index], &b = last.m_clears[theirs.index];
        return SameTarget(a.target, b.target) && SameRect(a.rect, b.rect) && a.flags == b.flags && a.color == b.color &&
               std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
    }
    case Kind::kTriangle:
        // The vertex memcmp comes first, so SameDraw and its memo are reached only for commands
        // whose vertices already match.
        return SameVertices(mine.v, theirs.v, 3) && SameDraw(mine.index, last, theirs.index);
    default: return SameVertices(mine.v, theirs.v, 2) && SameDraw(mine.index, last, theirs.index);
    }
}

// Walks both records' band lists in step, skipping in each the commands whose boxes miss the
// columns, and pairs the n-th touching command of one with the n-th of the other. The region is
// the same only when both lists end together, every pair matches, and the first command clears
// colour. Each later box within the region must lie inside that clear's rect, and a depth-using
// draw also needs that clear to have reset depth.
bool GfxRecord::SameRegion(const GfxRecord& last, int band, LONG colFirst, LONG colEnd) {
    LONG rowFirst = 0, rowEnd = 0;
    BandRows(band, &rowFirst, &rowEnd);
    auto touches = [colFirst, colEnd](const Box& r) { return r.left < colEnd && r.right > colFirst; };
    uint32_t i = m_binStart[band], j = last.m_binStart[band];
    const uint32_t end = m_binStart[static_cast<size_t>(band) + 1];
    const uint32_t lastEnd = last.m_binStart[static_cast<size_t>(band) + 1];
    const ClearOp* clear = nullptr;
    for (bool first = true;; first = false) {
        while (i < end && !touches(m_boxes[m_binned[i]])) ++i;
        while (j < lastEnd && !touches(last.m_boxes[last.m_binned[j]])) ++j;
        if (i == end || j == lastEnd) return i == end && j == lastEnd;  // nothing drawn: the region keeps what it holds
        const Command& c = m_commands[m_binned[i]];
        if (!SameCommand(c, last, last.m_commands[last.m_binned[j]])) return false;
        if (first) {
            // The region's work must begin with a clear of the colours...
            if (c.kind != Kind::kClear || !(m_clears[c.index].flags & D3DCLEAR_TARGET)) return false;
            clear = &m_clears[c.index];
        } else {
            // ...that covers whatever the work after it may write there.
            const Box& r = m_boxes[m_binned[i]];
            // The box is cut to the band and region: with band rows 64..127, columns 0..63 and a
            // box of left 10, top 50, right 90, bottom 70, rows 64..69 and columns 10..63 must lie
            // in the clear's rect.
            const LONG top = std::max(r.top, rowFirst), bottom = std::min(r.bottom, rowEnd);
            const LONG left = std::max(r.left, colFirst), right = std::min(r.right, colEnd);
            if (top < bottom && left < right &&
                (left < clear->rect.left || right > clear->rect.right || top < clear->rect.top ||
                 bottom > clear->rect.bottom))
                return false;
            // Depth read or written carries over from frame to frame unless the clear resets it.
            if (c.kind != Kind::kClear) {
                const Draw& d = m_draws[c.index];
                if (d.state.depth.enable && d.target.depth && !(clear->flags & D3DCLEAR_ZBUFFER)) return false;
            }
        }
        // Both walks step past the matched pair together, keeping the n-th-with-n-th pairing.
        ++i;
        ++j;
    }
}

// Every tile starts marked changed and stays so unless both records were binned with the same
// sizes and counts. m_sameAs is refilled with kNoDraw so matches found against an earlier last are
// not reused. A band is tried whole first; only when that fails is each tile tried alone, so a
// tile can be unchanged inside a band that changed elsewhere.
void GfxRecord::FindChangedTiles(const GfxRecord& last, std::vector<uint8_t>* changed) {
    const size_t tiles = static_cast<size_t>(m_tiles);
    changed->assign(static_cast<size_t>(m_bands) * tiles, 1);
    if (last.m_bands != m_bands || last.m_bandRows != m_bandRows || last.m_height != m_height ||
        last.m_tiles != m_tiles || last.m_tileCols != m_tileCols || last.m_width != m_width)
        return;
    m_sameAs.assign(m_draws.size(), kNoDraw);
    for (int b = 0; b < m_bands; ++b) {
        uint8_t* row = changed->data() + static_cast<size_t>(b) * tiles;
        // Most bands of a still frame are the same throughout: one walk settles them.
        if (SameRegion(last, b, 0, m_width)) {
            std::fill(row, row + tiles, uint8_t(0));
            continue;
        }
        for (int t = 0; t < m_tiles; ++t) {
            LONG first = 0, end = 0;
            TileColumns(t, &first, &end);
            if (SameRegion(last, b, first, end)) row[t] = 0;
        }
    }
}

// Pointers are nulled as they are released, so a later Reset or the destructor releases nothing
// twice. programContext is only nulled, not released. Stamps, state values and targets stay for
// SameDraw.
void GfxRecord::DropReferences() {
    for (Draw& d : m_draws) {
        for (GfxTexture*& t : d.state.texture)
            if (t) std::exchange(t, nullptr)->Release();
        if (d.state.programHolder) std::exchange(d.state.programHolder, nullptr)->Release();
        d.state.programContext = nullptr;
    }
}

// The bins are dropped too, so Bands() reports 0 until the next Bin; the sizes and m_sameAs are
// left as they were.
void GfxRecord::Reset() {
    DropReferences();
    m_draws.clear();
    m_clears.clear();
    m_commands.clear();
    m_boxes.clear();
    m_bands = 0;
    m_tiles = 0;
    m_binStart.clear();
    m_binned.clear();
}

// Every member is exchanged, bins and sizes included, so a binned record stays ready to serve as
// the other's last after the swap.
void GfxRecord::Swap(GfxRecord& other) noexcept {
    m_draws.swap(other.m_draws);
    m_clears.swap(other.m_clears);
    m_commands.swap(other.m_commands);
    m_boxes.swap(other.m_boxes);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_bandRows, other.m_bandRows);
    std::swap(m_tileCols, other.m_tileCols);
    std::swap(m_bands, other.m_bands);
    std::swap(m_tiles, other.m_tiles);
    m_binStart.swap(other.m_binStart);
    m_binned.swap(other.m_binned);
    m_sameAs.swap(other.m_sameAs);
}

} // namespace qxplat
