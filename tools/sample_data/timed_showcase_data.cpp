// The timed games showcase: a melody of three tones with a "replay" button
// and a button per tone to answer with, each tone lighting a frame around its
// button while it sounds (also on a machine without sound), a red cross for a
// wrong answer and a green tick once the melody is solved; a picture to rub
// clean (a subdivided quad over a striped field, with a cursor picture of a
// sponge) that uncovers a landscape lying under it; two
// flies, each hovering on its spot and waiting long before it dives, and two
// coins hidden under a scanner's shaded field. Answering the melody, rubbing most of the picture
// away, swatting both flies and finding both coins completes the level.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "effects/sprite_anim.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "objects/button_object.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "puzzles/memory/fly_fighters.h"
#include "puzzles/memory/scanner.h"
#include "puzzles/memory/sound_sequence.h"
#include "puzzles/memory/vector_cleaning.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "mono_wave.h"
#include "sample_data.h"
#include "solved_sign.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

// Cells a side of the rubbing mesh: fine enough that the pen's soft edge shows.
constexpr int kTimedCells = 12;
constexpr float kTimedSide = 240.0f;
// The row of the melody's buttons, their lights and its answer signs: the
// lights (the largest) clear the task list above them.
constexpr float kMelodyY = 128.0f;
// Where the picture to rub lies; the landscape it uncovers lies there too.
constexpr float kRubLeft = 40.0f;
constexpr float kRubTop = 170.0f;

// A kTimedSide square cut into kTimedCells x kTimedCells cells, textured with the picture.
CRefPtr<CGExpSimpleGeometryR> Mesh(CQXRenderer* holder, const char16_t* picture)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(u"grime");
    g->SetColor(0xFFFFFFFFu);
    g->SetAlpha(1.0f);
    CGMatrix m;
    m.SetIdentity();
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    const float step = kTimedSide / kTimedCells;
    auto v = [&](int i, int j) {
        CVertexCT1 p{};
        p.x = step * static_cast<float>(i);
        p.y = step * static_cast<float>(j);
        p.color = 0xFFFFFFFFu;
        p.u = static_cast<float>(i) / kTimedCells;
        p.v = static_cast<float>(j) / kTimedCells;
        return p;
    };
    for (int j = 0; j < kTimedCells; ++j)
        for (int i = 0; i < kTimedCells; ++i) {
            group->AddFace({{v(i, j), v(i + 1, j), v(i + 1, j + 1)}});
            group->AddFace({{v(i, j), v(i + 1, j + 1), v(i, j + 1)}});
        }
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(picture);
    group->SetMaterial(material.Get());
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

CGGameVectorCleaningLevelObject* Rubbing(CQXRenderer* holder)
{
    auto* g = new CGGameVectorCleaningLevelObject();
    g->SetPosition(kRubLeft, kRubTop, 10.0f);
    g->m_rcGame.Set(0.0f, 0.0f, kTimedSide, kTimedSide, 0.0f);
    g->m_fPenRadius = 40.0f;
    g->m_fPenAlphaValue = 0.5f;
    g->m_fCompleteValue = 0.8f;
    g->m_strCursorFilename.Assign(u"rub_sponge.png");
    g->m_vCursorHotPoint = {16.0f, 16.0f, 0.0f};
    AssignRef(g->m_pGeom, Mesh(holder, u"rub_grime.png").Get());
    g->m_nAvailableFlags |= kSolvedStateBits;
    return g;
}

// The landscape under the grime, behind it, what rubbing uncovers.
CGStaticLevelObject* RubbedLandscape(CQXRenderer* holder)
{
    auto* o = new CGStaticLevelObject();
    const float half = kTimedSide / 2.0f;
    o->SetGeometry(DrawableSquarePicture(holder, u"rub_landscape", half, u"rub_landscape.png").Get());
    o->SetRawPosition(kRubLeft + half, kRubTop + half, 11.0f);
    o->m_nFlags = kFlagVisible;
    // Only looked at: no solved bits for the level to wait on.
    o->m_nAvailableFlags = kFlagVisible;
    return o;
}

// A tone's length in frames at 44.1 kHz: a fifth of a second.
constexpr int kToneRate = 44100;
constexpr int kToneFrames = kToneRate / 5;

// A mono 16-bit sine of the pitch, faded at both ends so it does not click.
bool WriteTone(const char16_t* name, double hz)
{
    std::vector<int16_t> samples;
    samples.reserve(kToneFrames);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < kToneFrames; ++i) {
        const double edge = std::fmin(1.0, std::fmin(i, kToneFrames - i) / 400.0);
        const double v = edge * 0.5 * std::sin(2.0 * pi * hz * i / kToneRate);
        samples.push_back(static_cast<int16_t>(std::lround(v * 16000.0)));
    }
    const std::vector<uint8_t> wav = MonoWave(samples, kToneRate);
    CGString path(u"Common\\audio\\");
    path.Append(name);
    CGFile file;
    return file.Create(path.c_str()) && file.WriteBytes(wav.data(), static_cast<uint32_t>(wav.size()));
}


// The lights of the tone buttons, the wrong answer's cross and the solved tick.
constexpr const char16_t* kToneLights[] = {u"melody_light_0", u"melody_light_1", u"melody_light_2"};
constexpr const char16_t* kMelodyWrong = u"melody_wrong";
constexpr const char16_t* kMelodyDone = u"melody_done";

// The melody 0, 2, 1 of three tones, with a wrong-answer tone. Each tone
// lights its button while it sounds; a wrong answer shows the cross until
// the melody has been played again.
CGGameSoundLevelObject* Melody()
{
    auto* g = new CGGameSoundLevelObject();
    const char16_t* files[] = {u"tone_low.wav", u"tone_mid.wav", u"tone_high.wav"};
    for (int i = 0; i < 3; ++i) {
        auto* d = new CGSndDescriptor();
        d->m_strSndFilename.Assign(files[i]);
        d->m_arrStartEvents.Adopt(ShowEvent(kToneLights[i], true));
        d->m_arrStopEvents.Adopt(ShowEvent(kToneLights[i], false));
        g->m_arrSndStates.Adopt(d);
    }
    g->SetSequenceText(u"0,2,1");
    g->m_strWrongSndFilename.Assign(u"tone_wrong.wav");
    g->m_arrOnErrorEvents.Adopt(ShowEvent(kMelodyWrong, true));
    g->m_arrOnStopAutoPlayEvents.Adopt(ShowEvent(kMelodyWrong, false));
    g->m_fDelayBeforeReplay = 0.5f;
    g->m_nAvailableFlags |= kSolvedStateBits;
    return g;
}

// A picture that a melody event shows: hidden at the start, never clicked,
// switched at once (a tone is too short for a fade).
void AddMelodySign(PuzzleShowcase& s, const char16_t* name, const char16_t* picture, float half, float x, float z)
{
    auto* o = new CGStaticLevelObject();
    o->SetGeometry(DrawableSquarePicture(s.Holder(), name, half, picture).Get());
    o->SetRawPosition(x, kMelodyY, z);
    o->m_nFlags = 0;
    // Only shown and hidden: no fade, and no solved bits for the level to wait on.
    o->m_nAvailableFlags = kFlagVisible;
    s.AddScenery(o, name);
}

// A button that sends the melody a command string.
void AddMelodyButton(PuzzleShowcase& s, const char16_t* name, const char16_t* picture, float x, const char16_t* text)
{
    auto* b = new CGButtonLevelObject();
    b->SetRawPosition(x, kMelodyY, 10.0f);
    b->SetGeometry(CGButtonLevelObject::kStateNormal, DrawableSquarePicture(s.Holder(), picture, 32, picture).Get());
    b->SetGeometry(CGButtonLevelObject::kStateOver, DrawableSquarePicture(s.Holder(), picture, 36, picture).Get());
    b->SetGeometry(CGButtonLevelObject::kStateClick, DrawableSquarePicture(s.Holder(), picture, 28, picture).Get());
    b->m_arrOnClickEvents.Adopt(CommandTo(u"melody", text));
    s.AddScenery(b, name);
}

// A fly's two wing beats: the body picture, then the same picture a little higher.
CGSpriteAnimation* Buzzing(CQXRenderer* holder)
{
    auto* anim = new CGSpriteAnimation();
    auto body = DrawableSquarePicture(holder, u"fly_body", 20.0f, u"fly_body.png");
    anim->AddGeometry(body.Get());
    for (int i = 0; i < 2; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = 0.08f;
        frame->m_vPos = {0.0f, i == 0 ? 0.0f : -2.0f, 0.0f};
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
        layer->SetGeometry(body.Get());
        frame->AddLayer(layer.Get());
        anim->AddFrame(frame.Get());
    }
    anim->SetFlags(SpriteAnim_PlayLooping);
    return anim;
}

// A fly to the right of the picture that hovers in place: its wait box has
// no width or height, so whatever weave the reset draws it stays on its
// spot (a player, and a script, find it there every time) and only comes
// nearer and goes back (its depth still weaves). It waits ten minutes and
// more before diving, so a player has all the time to swat it.
CGGameFlyFightersLevelObject* HoveringFly(CQXRenderer* holder, float x, float y)
{
    auto* g = new CGGameFlyFightersLevelObject();
    g->SetPosition(x, y, 5.0f);
    g->m_rcGame.Set(-60.0f, -60.0f, 60.0f, 60.0f, 0.0f);
    g->m_nInitFlyCount = 1;
    g->m_vAttackWaitingMinMax = {600.0f, 900.0f};
    g->m_boxWaitArea = {{0.0f, 0.0f, -40.0f}, {0.0f, 0.0f, 40.0f}};
    CGGameFlyFightersLevelObject::CGFly* t = g->m_pFlyTemplate;
    t->m_vInitPos = {0.0f, 0.0f, 200.0f};
    t->m_rcCollis.Set(-20.0f, -20.0f, 20.0f, 20.0f, 0.0f);
    t->m_pAnimNorm = Buzzing(holder);
    t->m_pAnimAttack = Buzzing(holder);
    // The constructor's flags ask for no tick: a level object that moves on
    // its own says so.
    g->m_nFlags |= kFlagWantTU;
    g->m_nAvailableFlags |= kSolvedStateBits;
    return g;
}

// Two coins hidden under a shaded field below the rubbed picture; the scanner window
// shows them near the pointer.
CGGameScannerLevelObject* Search(CQXRenderer* holder)
{
    auto* g = new CGGameScannerLevelObject();
    g->SetPosition(300.0f, 525.0f, 20.0f);
    g->m_rcActiveRect.Set(-200.0f, -100.0f, 200.0f, 100.0f, 0.0f);
    g->m_fScanRadius = 90.0f;
    g->m_vScannerRectSize = {60.0f, 60.0f};
    g->m_blShadePlaneEnable = true;
    g->m_vShadePlaneColor = 0xFF283048u;
    g->m_fPreCompleteDelay = 0.5f;
    g->m_fCompleteFlyingTime = 1.0f;
    for (const CGVector2& at : {CGVector2{-110.0f, -30.0f}, CGVector2{120.0f, 50.0f}}) {
        auto* coin = new CGStaticLevelObject();
        coin->SetGeometry(DrawableSquarePicture(holder, u"scan_coin", 22.0f, u"scan_coin.png").Get());
        coin->SetRawPosition(at.x, at.y, 0.0f);
        coin->m_nFlags = kFlagVisible | kFlagEnable;
        coin->m_nAvailableFlags |= kFlagVisible;
        coin->SetName(at.x < 0.0f ? u"coin_a" : u"coin_b");
        g->AddChild(coin);
        coin->Release();
    }
    g->m_nAvailableFlags |= kSolvedStateBits;
    return g;
}

} // namespace

bool WriteTimedShowcaseData()
{
    // Brown grime with darker stripes; a yellow sponge with a dark rim.
    if (!WritePicture(u"rub_grime.png", 64, 64,
                      [](int x, int y) { return ((x + y) / 8) % 2 ? 0xFF6A4A2Au : 0xFF4A3018u; }) ||
        !WritePicture(u"rub_sponge.png", 32, 32, [](int x, int y) {
            const bool rim = x < 2 || y < 2 || x >= 30 || y >= 30;
            return rim ? 0xFF806010u : 0xFFF0D040u;
        }))
        return false;
    // A gold coin with a darker rim.
    if (!WritePicture(u"scan_coin.png", 32, 32, [](int x, int y) {
            const int dx = x - 16, dy = y - 16;
            const int d = dx * dx + dy * dy;
            return d <= 144 ? 0xFFF0C030u : d <= 225 ? 0xFFA07010u : 0x00000000u;
        }))
        return false;
    // A fly that reads on the dark field: a grey-brown body with a pale rim,
    // red eyes and pale wings.
    if (!WritePicture(u"fly_body.png", 32, 32, [](int x, int y) {
            const int dx = x - 16, dy = y - 16;
            const int d = dx * dx + dy * dy;
            if ((x - 13) * (x - 13) + (y - 13) * (y - 13) <= 2 || (x - 19) * (x - 19) + (y - 13) * (y - 13) <= 2)
                return 0xFFE03020u;
            if (d <= 36)
                return 0xFFA08C70u;
            if (d <= 56)
                return 0xFFE8DCC8u;
            return (dx * dx / 2 + dy * dy * 2 <= 200 && dy < 4) ? 0xFFD8E8F0u : 0x00000000u;
        }))
        return false;
    // The landscape under the grime: sky, a sun, green hills and a path.
    if (!WritePicture(u"rub_landscape.png", 64, 64, [](int x, int y) {
            const int sx = x - 46, sy = y - 14;
            if (sx * sx + sy * sy <= 49)
                return 0xFFFFE040u;
            const double hill = 38.0 + 6.0 * std::sin(x / 9.0) + 3.0 * std::sin(x / 4.0 + 1.0);
            if (y < hill)
                return y < 20 ? 0xFF70B8F0u : 0xFF98D0F8u;
            if (std::abs(x - 32 + (y - 64) / 2) <= (y - 36) / 6)
                return 0xFFD8C088u;
            return (x + y) % 7 == 0 ? 0xFF3C9A3Cu : 0xFF4CB04Cu;
        }))
        return false;
    // The melody's tones and its buttons: a grey replay button with a round
    // arrow and a colour per tone.
    if (!WriteTone(u"tone_low.wav", 440.0) || !WriteTone(u"tone_mid.wav", 554.37) ||
        !WriteTone(u"tone_high.wav", 659.25) || !WriteTone(u"tone_wrong.wav", 155.56))
        return false;
    const struct {
        const char16_t* picture;
        uint32_t argb;
    } buttons[] = {{u"tone_replay.png", 0xFFB0B0B0u},
                   {u"tone_low.png", 0xFFD04040u},
                   {u"tone_mid.png", 0xFF40B050u},
                   {u"tone_high.png", 0xFF4060D0u}};
    for (const auto& b : buttons)
        if (!WritePicture(b.picture, 32, 32, [&](int x, int y) {
                if (x < 2 || y < 2 || x >= 30 || y >= 30)
                    return 0xFFFFFFFFu;
                // Replay: a dark arrow round a circle, its head at the top.
                if (b.argb == 0xFFB0B0B0u) {
                    const int dx = x - 16, dy = y - 16, d2 = dx * dx + dy * dy;
                    const bool gap = dy < 0 && dx > 0 && dx < 6;
                    const bool ring = d2 >= 7 * 7 && d2 <= 10 * 10 && !gap;
                    const bool head = x >= 16 && x <= 22 && y >= 3 && y <= 13 && std::abs(y - 8) <= (22 - x);
                    if (ring || head)
                        return 0xFF303038u;
                }
                return b.argb;
            }))
            return false;
    // A tone's light: pale yellow, brightest at its rim. The wrong answer: a
    // red cross. The solved melody: a green tick.
    if (!WritePicture(u"tone_light.png", 32, 32, [](int x, int y) {
            const int edge = std::min(std::min(x, y), std::min(31 - x, 31 - y));
            return edge < 2 ? 0xFFFFFFD0u : 0xFFFFE060u;
        }) ||
        !WritePicture(u"tone_wrong.png", 32, 32, [](int x, int y) {
            const bool bar = std::abs(x - y) <= 3 || std::abs(x + y - 31) <= 3;
            return bar && x >= 3 && x <= 28 ? 0xFFE03030u : 0x00000000u;
        }) ||
        !WritePicture(u"tone_done.png", 32, 32, [](int x, int y) {
            // Short stroke down to (12, 26), long stroke up to (29, 6).
            const bool shortStroke = x >= 3 && x <= 12 && std::abs((y - 26) + (12 - x)) <= 3;
            const bool longStroke = x >= 12 && x <= 29 && std::abs(26 - y - (x - 12) * 20 / 17) <= 3;
            return shortStroke || longStroke ? 0xFF30C040u : 0x00000000u;
        }))
        return false;
    if (!WriteSolvedSignPicture())
        return false;
    return WritePuzzleShowcase(u"showcase_timed",
                               {u"Repeat the tune, rub, swat the flies, find the coins",
                                u"R\u00e9p\u00e9tez l'air, frottez, \u00e9crasez, trouvez les pi\u00e8ces"},
                               [](PuzzleShowcase& s) {
        s.AddPuzzle(Melody(), u"melody");
        AddMelodyButton(s, u"melody_replay", u"tone_replay.png", 100.0f, u"replay");
        AddMelodyButton(s, u"melody_0", u"tone_low.png", 200.0f, u"0");
        AddMelodyButton(s, u"melody_1", u"tone_mid.png", 280.0f, u"1");
        AddMelodyButton(s, u"melody_2", u"tone_high.png", 360.0f, u"2");
        // A light is a bright frame just around its button, behind it.
        for (int i = 0; i < 3; ++i)
            AddMelodySign(s, kToneLights[i], u"tone_light.png", 40.0f, 200.0f + 80.0f * static_cast<float>(i), 12.0f);
        AddMelodySign(s, kMelodyWrong, u"tone_wrong.png", 24.0f, 440.0f, 10.0f);
        AddMelodySign(s, kMelodyDone, u"tone_done.png", 24.0f, 440.0f, 10.0f);
        s.AddSolvedEvents(u"melody", {ShowEvent(kMelodyWrong, false), ShowEvent(kMelodyDone, true)});
        s.AddScenery(RubbedLandscape(s.Holder()), u"rub_landscape");
        s.AddPuzzle(Rubbing(s.Holder()), u"rubbing");
        s.AddPuzzle(HoveringFly(s.Holder(), 680.0f, 300.0f), u"flies");
        s.AddPuzzle(HoveringFly(s.Holder(), 840.0f, 420.0f), u"flies_b");
        s.AddPuzzle(Search(s.Holder()), u"scanner");
        AddSolvedSign(s, u"flies", 680.0f, 300.0f);
        AddSolvedSign(s, u"flies_b", 840.0f, 420.0f);
        AddSolvedSign(s, u"scanner", 300.0f, 525.0f);
    });
}

} // namespace sampledata
