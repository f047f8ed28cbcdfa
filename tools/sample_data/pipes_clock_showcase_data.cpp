// The pipes-and-clock showcase: a clock face with an hour and a minute hand
// set to show 4:20, a row of three pipe pieces of four sectors, and a row of
// four extended pipe pieces of which the straight one is symmetric. Solved,
// each row's pipe runs on from piece to piece. A level started
// from the file turns every pipe piece away; setting the clock and turning
// every piece home completes it.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/ref_counter.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/placement/clock_puzzle.h"
#include "puzzles/placement/pipe_ext_puzzle.h"
#include "puzzles/placement/pipe_puzzle.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kPipesClockTile = 128;
constexpr int kFace = 256;
// The pipe pieces on the screen.
constexpr float kPipesClockPieceSide = 120.0f;
constexpr float kPipesClockPi = 3.14159265f;

uint32_t PipesArgb(int a, int r, int g, int b)
{
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// The arms a pipe tile has, by edge.
struct Arms {
    bool left, right, top, bottom;
};

// A dark slate tile with a copper pipe from the middle to each arm's edge,
// the pipe shaded across its width, and a green stripe along the top edge so
// that a turned tile shows at a glance.
uint32_t PipeTile(int x, int y, Arms arms)
{
    const int c = kPipesClockTile / 2, half = 18;
    const bool rim = x < 3 || y < 3 || x >= kPipesClockTile - 3 || y >= kPipesClockTile - 3;
    if (rim)
        return PipesArgb(255, 30, 34, 40);
    auto across = [&](int d) { return d < 0 ? -d : d; };
    int depth = -1;  // distance from the pipe's axis, -1 outside
    const bool hub = across(x - c) <= half && across(y - c) <= half;
    if (hub)
        depth = std::max(across(x - c), across(y - c));
    if ((arms.left && x <= c && across(y - c) <= half) || (arms.right && x >= c && across(y - c) <= half))
        depth = depth < 0 ? across(y - c) : std::min(depth, across(y - c));
    if ((arms.top && y <= c && across(x - c) <= half) || (arms.bottom && y >= c && across(x - c) <= half))
        depth = depth < 0 ? across(x - c) : std::min(depth, across(x - c));
    if (depth >= 0) {
        const int shade = 60 - depth * 3;
        return depth >= half - 2 ? PipesArgb(255, 110, 60, 30)
                                 : PipesArgb(255, 190 + shade, 110 + shade, 50 + shade / 2);
    }
    if (y < 12)
        return PipesArgb(255, 60, 150, 80);
    return PipesArgb(255, 52, 58, 68);
}

// The clock face: a cream disc with a dark rim, a tick per minute and a
// heavier one per hour, the quarters heaviest; clear outside the disc.
uint32_t ClockFace(int x, int y)
{
    const float c = static_cast<float>(kFace) / 2.0f;
    const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
    const float d = std::hypot(dx, dy);
    if (d > c - 1.0f)
        return 0;
    if (d > c - 8.0f)
        return PipesArgb(255, 70, 50, 40);
    // Degrees clockwise from 12.
    float a = std::atan2(dx, -dy) * 180.0f / kPipesClockPi;
    if (a < 0.0f)
        a += 360.0f;
    const float toMinute = std::fabs(a / 6.0f - std::round(a / 6.0f)) * 6.0f;
    const float toHour = std::fabs(a / 30.0f - std::round(a / 30.0f)) * 30.0f;
    const float toQuarter = std::fabs(a / 90.0f - std::round(a / 90.0f)) * 90.0f;
    const bool quarter = d > c - 34.0f && toQuarter * d * kPipesClockPi / 180.0f < 4.0f;
    const bool hour = d > c - 26.0f && toHour * d * kPipesClockPi / 180.0f < 2.5f;
    const bool minute = d > c - 16.0f && toMinute * d * kPipesClockPi / 180.0f < 1.0f;
    if (quarter || hour || minute)
        return PipesArgb(255, 40, 40, 50);
    if (d < 9.0f)
        return PipesArgb(255, 60, 60, 70);
    return PipesArgb(255, 240, 228, 200);
}

// A hand picture: its colour with a lighter middle line.
uint32_t Hand(int x, int, int width, int r, int g, int b)
{
    const bool middle = x == width / 2 || x == width / 2 - 1;
    return middle ? PipesArgb(255, r + 60, g + 60, b + 60) : PipesArgb(255, r, g, b);
}

// A picture of the texture over left..right x top..bottom about the
// geometry's own origin, placed by its matrix at home.
CRefPtr<CGExpSimpleGeometryR> PipesPicture(CQXRenderer* holder, const char16_t* texture, float left, float top,
                                      float right, float bottom, const CGVector3& home = {})
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(texture);
    CGMatrix m;
    m.SetIdentity();
    m.SetTranslationVec(home);
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto v = [](float x, float y, float u, float t) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.color = 0xFFFFFFFFu;
        p.u = u;
        p.v = t;
        return p;
    };
    group->AddFace({{v(left, top, 0, 0), v(right, top, 1, 0), v(right, bottom, 1, 1)}});
    group->AddFace({{v(left, top, 0, 0), v(right, bottom, 1, 1), v(left, bottom, 0, 1)}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(texture);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

CRefPtr<CGExpSimpleGeometryR> PipePiece(CQXRenderer* holder, const char16_t* texture, float x, float y)
{
    const float h = kPipesClockPieceSide / 2.0f;
    return PipesPicture(holder, texture, -h, -h, h, h, {x, y, 0.0f});
}

// The face behind the hands: only looked at, never hit.
CGLevelObject* Face(CQXRenderer* holder, float x, float y)
{
    auto* face = new CGStaticLevelObject();
    face->SetGeometry(DrawableSquarePicture(holder, u"clock_face", 180.0f, u"pipes_clock_face.png").Get());
    face->SetPosition(x, y, 20.0f);
    face->m_nFlags = kFlagVisible;
    return face;
}

CGGameClockLevelObject* Clock(CQXRenderer* holder, float x, float y)
{
    auto* c = new CGGameClockLevelObject();
    c->SetPosition(x, y, 10.0f);
    c->m_rcGame.Set(-180.0f, -180.0f, 180.0f, 180.0f, 0.0f);
    c->m_nTrueHour = 4;
    c->m_nTrueMin = 20;
    AssignRef(c->m_pGeomArrowHour, PipesPicture(holder, u"pipes_clock_hour.png", -7, -95, 7, 12).Get());
    AssignRef(c->m_pGeomArrowMin, PipesPicture(holder, u"pipes_clock_minute.png", -4, -150, 4, 14).Get());
    return c;
}

// A tee, a tee and an elbow: one run from the left edge, leaving at the bottom.
CGGamePipeLevelObject* PipesClockPipes(CQXRenderer* holder)
{
    auto* p = new CGGamePipeLevelObject();
    p->SetPosition(520.0f, 150.0f, 10.0f);
    p->m_rcGame.Set(0.0f, 0.0f, 460.0f, 200.0f, 0.0f);
    // Two orientations: the start a level deals is then the same every time
    // (every piece half a turn away), and a click turns a piece half a turn.
    p->m_nSectorsCount = 2;
    const char16_t* tiles[] = {u"pipes_tee.png", u"pipes_tee.png", u"pipes_elbow.png"};
    for (int i = 0; i < 3; ++i)
        p->AddSegment(PipePiece(holder, tiles[i], 100.0f + 130.0f * static_cast<float>(i), 100.0f).Get());
    return p;
}

// A tee, a straight piece (the symmetric one), a tee and an elbow.
CGGamePipeExtLevelObject* ExtendedPipes(CQXRenderer* holder)
{
    auto* x = new CGGamePipeExtLevelObject();
    x->SetPosition(440.0f, 380.0f, 10.0f);
    x->m_rcGame.Set(0.0f, 0.0f, 560.0f, 210.0f, 0.0f);
    const struct {
        const char16_t* texture;
        bool symmetric;
    } pieces[] = {
        {u"pipes_tee.png", false},
        {u"pipes_straight.png", true},
        {u"pipes_tee.png", false},
        {u"pipes_elbow.png", false},
    };
    for (int i = 0; i < 4; ++i) {
        auto* e = new CGGamePipeExtLevelObject::CGPipeElement();
        AssignRef(e->m_pGeometry,
                  PipePiece(holder, pieces[i].texture, 85.0f + 130.0f * static_cast<float>(i), 120.0f).Get());
        e->m_blSymmetry = pieces[i].symmetric;
        x->m_arrPuzzle.Adopt(e);
    }
    return x;
}

bool WritePipesClockPictures()
{
    return WritePicture(u"pipes_tee.png", kPipesClockTile, kPipesClockTile,
                        [](int x, int y) { return PipeTile(x, y, {true, true, false, true}); }) &&
           WritePicture(u"pipes_elbow.png", kPipesClockTile, kPipesClockTile,
                        [](int x, int y) { return PipeTile(x, y, {true, false, false, true}); }) &&
           WritePicture(u"pipes_straight.png", kPipesClockTile, kPipesClockTile,
                        [](int x, int y) { return PipeTile(x, y, {true, true, false, false}); }) &&
           WritePicture(u"pipes_clock_face.png", kFace, kFace, ClockFace) &&
           WritePicture(u"pipes_clock_hour.png", 16, 64, [](int x, int y) { return Hand(x, y, 16, 40, 60, 120); }) &&
           WritePicture(u"pipes_clock_minute.png", 8, 128, [](int x, int y) { return Hand(x, y, 8, 150, 40, 40); });
}

} // namespace

bool WritePipesClockShowcaseData()
{
    if (!WritePipesClockPictures() || !WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_pipes_clock",
                               // The hour hand keeps to whole hours: at 4:20 it lies on the 4.
                               {u"Set the clock to 4:20 (the hour hand stays on the 4) and join every pipe",
                                u"R\u00e9glez l'horloge sur 4:20 (la petite aiguille reste sur le 4) et reliez "
                                u"chaque tuyau"},
                               [](PuzzleShowcase& s) {
        s.AddScenery(Face(s.Holder(), 250.0f, 330.0f), u"clock_face");
        s.AddPuzzle(Clock(s.Holder(), 250.0f, 330.0f), u"clock");
        AddSolvedSign(s, u"clock", 250.0f, 440.0f);
        s.AddPuzzle(PipesClockPipes(s.Holder()), u"pipes");
        s.AddPuzzle(ExtendedPipes(s.Holder()), u"pipes_ext");
    });
}

} // namespace sampledata
