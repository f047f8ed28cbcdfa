// Two sample movies:
// - "sample_movie.vs": one chunk with its camera, a picture, a caption, a
//   container holding a second picture that fades out, and two time markers;
// - "showcase_movie.vs": two chunks with time markers and the chime as its
//   soundtrack, holding every layer kind and every controller kind (below),
//   with the clip "movie_clip.ogv" it encodes.

#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/scalar_function.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "movie/movie.h"
#include "movie/movie_chunk.h"
#include "movie/movie_controller.h"
#include "movie/movie_layers.h"
#include "movie/movie_media_layers.h"
#include "movie/movie_spline_controllers.h"
#include "platform/video/video_encode.h"
#include "render/renderer.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

using namespace QX20;

namespace {

constexpr const char16_t* kMovieClipFile = u"Common\\data\\movie_clip.ogv";
constexpr int kMovieClipW = 64, kMovieClipH = 48, kMovieClipFrames = 48;  // two seconds at 24 frames

// A square of light climbing a field whose colour shifts frame by frame, so
// that every frame differs from the one before.
bool WriteMovieClip()
{
    qxplat::VideoEncodeSettings s;
    s.width = kMovieClipW;
    s.height = kMovieClipH;
    s.fpsNumerator = 24;
    std::vector<uint8_t> bytes;
    const bool encoded = qxplat::EncodeTheoraClip(s, kMovieClipFrames, [](int index, uint8_t* rgb) {
        // The 16-pixel square rises from the bottom row to the top row. Index 0 gives top 32 (rows
        // 32 to 47) and index 47 gives 0. With integer division, index 24 gives 48 - 16 - 768 / 47
        // = 16.
        const int top = kMovieClipH - 16 - index * (kMovieClipH - 16) / (kMovieClipFrames - 1);
        for (int y = 0; y < kMovieClipH; ++y)
            for (int x = 0; x < kMovieClipW; ++x) {
                // Columns 24 to 39 put the 16-wide square in the middle of the 64-pixel width.
                const bool lit = x >= 24 && x < 40 && y >= top && y < top + 16;
                uint8_t* p = rgb + (y * kMovieClipW + x) * 3;
                // The field's red grows by 4 and its blue drops by 3 each frame, and both stay
                // within a byte: frame 47 gives red 228 and blue 59.
                p[0] = lit ? 240 : static_cast<uint8_t>(40 + 4 * index);
                p[1] = lit ? 230 : 60;
                p[2] = lit ? 90 : static_cast<uint8_t>(200 - 3 * index);
            }
    }, &bytes);
    CGFile file;
    // The file is created only if encoding succeeded, so a failed encode leaves no file behind.
    return encoded && file.Create(kMovieClipFile) && file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

CRefPtr<CParticleSystem> ReadEmitterFile(const char16_t* name, CQXRenderer* holder)
{
    CParticleSystem* system = nullptr;
    // The lambda reports whether a particle system came out of the record.
    ReadRecordFile(name, {.pRenderer = holder}, [&system](CGRecord& r) {
        system = ReadParticleSystem(r);
        return system != nullptr;
    });
    // If nothing was read this is an empty pointer; BuildFirstChunk checks for that through
    // PeekParticleSystem.
    return CRefPtr<CParticleSystem>::Adopt(system);
}

// Serves layers and controllers alike, since both are given their ID through SetID.
template <class T>
CRefPtr<T> MakeMovie(const char16_t* id)
{
    auto made = CRefPtr<T>::Adopt(new T);
    made->SetID(id);
    return made;
}

template <class T>
CRefPtr<T> AddLayer(CGMovieChunk* chunk, const char16_t* id)
{
    // The layer goes into the chunk at once; the caller sets it up afterwards through the returned
    // pointer.
    CRefPtr<T> layer = MakeMovie<T>(id);
    chunk->AddChild(layer.Get());
    return layer;
}

CRefPtr<CGSimpleMovieLayer> MoviePicture(CQXRenderer* holder, const char16_t* id, float half, const char16_t* texture)
{
    CRefPtr<CGSimpleMovieLayer> layer = MakeMovie<CGSimpleMovieLayer>(id);
    // The geometry is named after the layer's ID, so the drawable and the layer share one name.
    layer->SetGeometry(DrawableSquarePicture(holder, id, half, texture).Get());
    return layer;
}

void AddFloatKey(CGMovieFloatSplineController* c, float time, float value)
{
    auto key = CRefPtr<CGMFSplineKey>::Adopt(new CGMFSplineKey);
    key->m_fKeyTime = time;
    key->m_fValue = value;
    c->AppendKey(key.Get());
}

void AddVectorKey(CGMovieVectorSplineController* c, float time, float x, float y)
{
    auto key = CRefPtr<CGMVSplineKey>::Adopt(new CGMVSplineKey);
    key->m_fKeyTime = time;
    key->m_vPos.Set(x, y, 0.0f);
    c->AppendKey(key.Get());
}

void AddCameraKey(CGMovieViewportController* c, float time, float x, float y, float width)
{
    // Unlike the other key helpers, the camera key is created inside the controller by growing its
    // m_arrPoints array by name, then fetched by its index. If the key or its viewport is missing,
    // nothing is filled in and nothing is reported.
    const int i = c->AddArrayElement(u"m_arrPoints");
    auto* key = static_cast<CGMVPSplineKey*>(c->PeekKey(i));
    if (!key || !key->PeekViewport())
        return;
    key->m_fKeyTime = time;
    key->PeekViewport()->m_vCenterPoint.Set(x, y, 0.0f);
    key->PeekViewport()->m_fWidth = width;
    key->PeekViewport()->m_fAspectRatio = 4.0f / 3.0f;
    // Needed because the key was edited in place rather than handed over through AppendKey.
    c->OnParamsChanged();
}

void AddCommandKey(CGMoviePSAnimController* c, float time, int32_t cmd)
{
    auto key = CRefPtr<CGMPSAnimKey>::Adopt(new CGMPSAnimKey);
    key->m_fKeyTime = time;
    key->m_nCmd = cmd;
    c->AppendKey(key.Get());
}

// Chunk 0, four seconds: the camera glides over a floor with a caption fading
// in, the chime, sparks that pause and start again, a swinging hand, and a
// box sliding across with a star that dims and brightens.
bool BuildFirstChunk(CGMovieChunk* chunk, CQXRenderer* holder)
{
    // Every view in this chunk is 4:3, matching the aspect ratio that AddCameraKey gives each
    // camera key.
    chunk->PeekViewport()->m_fAspectRatio = 4.0f / 3.0f;
    // Wider than every view the camera takes of it (800 across at most, 60
    // right of the middle at 640 across): no black, nor its rim, at the edges.
    chunk->AddChild(MoviePicture(holder, u"floor", 500.0f, u"showcase_floor.png").Get());

    // The caption shows the text of the string ID AppWndTitle. Its m_fAlpha is driven from 0 to 1
    // by caption_in over one second of action time.
    CRefPtr<CGTextMovieLayer> caption = AddLayer<CGTextMovieLayer>(chunk, u"caption");
    caption->m_vPos.Set(0.0f, 240.0f, 0.0f);
    caption->m_rcTextArea.Set(-300.0f, -20.0f, 300.0f, 20.0f);
    caption->m_strFontName.Assign(u"default");
    caption->m_arrStrIDList.Add(u"AppWndTitle");

    CRefPtr<CGSndMovieLayer> chime = AddLayer<CGSndMovieLayer>(chunk, u"chime");
    chime->m_strFilename.Assign(u"chime");

    CRefPtr<CGPSMovieLayer> sparks = AddLayer<CGPSMovieLayer>(chunk, u"sparks");
    sparks->m_vPos.Set(200.0f, -100.0f, 0.0f);
    sparks->m_blMoveEmitterPos = true;
    // The emitter is read from its record file. If the read fails, the layer gets an empty system,
    // and the check further down catches it.
    sparks->SetParticleSystem(ReadEmitterFile(u"Common\\data\\sparks.psf2", holder).Get());

    CRefPtr<CGAnimMovieLayer> hand = AddLayer<CGAnimMovieLayer>(chunk, u"hand");
    hand->m_vPos.Set(-220.0f, 60.0f, 0.0f);
    hand->m_vScale.Set(2.0f, 2.0f, 1.0f);
    hand->SetAnimation(
        CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(holder, u"Common\\data\\hand.sat")).Get());

    CRefPtr<CGContainerMovieLayer> box = AddLayer<CGContainerMovieLayer>(chunk, u"box");
    CRefPtr<CGSimpleMovieLayer> star = MoviePicture(holder, u"star", 40.0f, u"showcase_apple.png");
    box->AddChild(star.Get());
    // This check runs only after every layer is in the chunk. A missing emitter or animation makes
    // the chunk report failure, so WriteShowcaseMovie writes no .vs file.
    if (!sparks->PeekParticleSystem() || !hand->PeekAnimation())
        return false;

    // Because the Binds are chained with &&, the remaining Binds are skipped after the first
    // failure. Every controller is still added to the chunk below.
    bool bound = true;
    auto camera = MakeMovie<CGMovieViewportController>(u"camera");
    // The key times 2, 2 and 0 add up to the chunk's four seconds. The star's keys (1.5, 1.5, 1)
    // also add up to four. In the second chunk, the pan (3, 0) and the path (1, 1, 1, 0) each add
    // up to three.
    AddCameraKey(camera.Get(), 2.0f, 0.0f, 0.0f, 800.0f);
    // This view is 640 across at 4:3, so 480 high, centred at (60, -20). It reaches x from -260 to
    // 380 and y from -260 to 220, inside the floor's ±500 if half is taken as half its side.
    AddCameraKey(camera.Get(), 2.0f, 60.0f, -20.0f, 640.0f);
    AddCameraKey(camera.Get(), 0.0f, 0.0f, 0.0f, 720.0f);
    bound = bound && camera->Bind(chunk, u"m_pMovieViewport");

    auto fadeIn = MakeMovie<CGMovieIntervalFloatParamController>(u"caption_in");
    fadeIn->m_fActionTime = 1.0f;
    fadeIn->m_fStartValue = 0.0f;
    fadeIn->m_fEndValue = 1.0f;
    bound = bound && fadeIn->Bind(caption.Get(), u"m_fAlpha");

    auto sound = MakeMovie<CGMovieSndController>(u"chime_ctrl");
    sound->m_fStartDelay = 0.5f;
    sound->m_fActionTime = 1.0f;
    bound = bound && sound->Bind(chime.Get(), u"m_dwSndPlay");

    auto sparkKeys = MakeMovie<CGMoviePSAnimController>(u"sparks_keys");
    // The sparks pause at 1.5 s, play again at 2.5 s and reset at 3.5 s, all within the
    // four-second chunk.
    AddCommandKey(sparkKeys.Get(), 1.5f, nMLC_Pause);
    AddCommandKey(sparkKeys.Get(), 2.5f, nMLC_Play);
    AddCommandKey(sparkKeys.Get(), 3.5f, nMLC_Reset);
    bound = bound && sparkKeys->Bind(sparks.Get(), u"cmdCtrlInput");

    // A ramp of one turn a second feeds the sine that swings the hand.
    auto clock = MakeMovie<CGMovieAlphaTimeController>(u"swing_clock");
    // 6.2832 is 2π.
    clock->m_fAlpha = 6.2832f;
    clock->m_fActionTime = 4.0f;
    auto swing = MakeMovie<CGMovieFloatFuncController>(u"swing");
    swing->m_nFuncID = nMF_Sin;
    swing->m_fA = 0.35f;
    swing->m_fActionTime = 4.0f;
    // The clock is bound to the sine controller's own m_fX rather than to a layer; only the sine
    // drives the hand's m_fAngleZ.
    bound = bound && clock->Bind(swing.Get(), u"m_fX") && swing->Bind(hand.Get(), u"m_fAngleZ");

    auto slide = MakeMovie<CGMovieLinePathController>(u"slide");
    slide->m_fActionTime = 4.0f;
    slide->m_vStartPos.Set(-250.0f, -150.0f, 0.0f);
    slide->m_vEndPos.Set(250.0f, -150.0f, 0.0f);
    bound = bound && slide->Bind(box.Get(), u"m_vPos");

    auto twinkle = MakeMovie<CGMovieFloatSplineController>(u"star_alpha");
    twinkle->m_nSplineType = nGST_BezierQuadratic;
    AddFloatKey(twinkle.Get(), 1.5f, 1.0f);
    AddFloatKey(twinkle.Get(), 1.5f, 0.0f);
    AddFloatKey(twinkle.Get(), 1.0f, 1.0f);
    bound = bound && twinkle->Bind(star.Get(), u"m_fAlpha");

    // Controllers that only feed another controller are added like the rest. Here that is the
    // clock; in the second chunk it is drift_x and drift_y.
    for (CGMovieParamController* c : std::vector<CGMovieParamController*>{
             camera.Get(), fadeIn.Get(), sound.Get(), sparkKeys.Get(), swing.Get(), clock.Get(), slide.Get(),
             twinkle.Get()})
        chunk->AddController(c);
    // The second marker falls at 2 s, where the camera's first two-second span ends.
    chunk->m_arrTimeMarkers = {0.0f, 2.0f};
    return bound;
}

// Chunk 1, three seconds: a parallax pair under a panning camera, the clip
// climbing along a curve, played, paused and played again by its keys, and
// a badge drifting on a vector put together from two float controllers.
bool BuildSecondChunk(CGMovieChunk* chunk, CQXRenderer* holder)
{
    chunk->PeekViewport()->m_fAspectRatio = 4.0f / 3.0f;
    CRefPtr<CGParallaxMovieLayer> hills = AddLayer<CGParallaxMovieLayer>(chunk, u"hills");
    // Taking half as half the side, the far picture spans ±640. The pan's 800-wide views centred
    // from -120 to 120 reach ±520 across and ±300 high, so they stay inside it.
    hills->AddChild(MoviePicture(holder, u"far", 640.0f, u"showcase_floor.png").Get());
    CRefPtr<CGSimpleMovieLayer> near = MoviePicture(holder, u"near", 60.0f, u"showcase_leaf.png");
    near->m_vPos.Set(0.0f, 180.0f, 0.0f);
    // The near picture sits in the same parallax layer as far, offset 180 along y.
    hills->AddChild(near.Get());

    CRefPtr<CGVideoMovieLayer> clip = AddLayer<CGVideoMovieLayer>(chunk, u"clip");
    clip->m_strVideoFile.Assign(u"movie_clip.ogv");
    // 256 by 192 is the 64 by 48 clip at four times its size, keeping the 4:3 shape.
    clip->m_rcOutput.Set(-128.0f, -96.0f, 128.0f, 96.0f, 0.0f);

    CRefPtr<CGSimpleMovieLayer> badge = AddLayer<CGSimpleMovieLayer>(chunk, u"badge");
    badge->SetGeometry(DrawableSquarePicture(holder, u"badge", 32.0f, u"showcase_apple.png").Get());

    bool bound = true;
    auto camera = MakeMovie<CGMovieViewportController>(u"pan");
    AddCameraKey(camera.Get(), 3.0f, -120.0f, 0.0f, 800.0f);
    AddCameraKey(camera.Get(), 0.0f, 120.0f, 0.0f, 800.0f);
    bound = bound && camera->Bind(chunk, u"m_pMovieViewport");

    auto path = MakeMovie<CGMovieVectorSplineController>(u"clip_path");
    path->m_nSplineType = nGST_BezierCubic;
    AddVectorKey(path.Get(), 1.0f, -200.0f, 80.0f);
    AddVectorKey(path.Get(), 1.0f, -60.0f, -160.0f);
    AddVectorKey(path.Get(), 1.0f, 60.0f, 160.0f);
    AddVectorKey(path.Get(), 0.0f, 200.0f, -40.0f);
    bound = bound && path->Bind(clip.Get(), u"m_vPos");

    auto clipKeys = MakeMovie<CGMoviePSAnimController>(u"clip_keys");
    AddCommandKey(clipKeys.Get(), 1.0f, nMLC_Pause);
    AddCommandKey(clipKeys.Get(), 1.5f, nMLC_Play);
    // The same command-key controller kind used for the sparks drives the video through
    // cmdCtrlInput: it pauses at 1 s and plays again at 1.5 s.
    bound = bound && clipKeys->Bind(clip.Get(), u"cmdCtrlInput");

    auto driftX = MakeMovie<CGMovieAlphaTimeController>(u"drift_x");
    driftX->m_fAlpha = 60.0f;
    driftX->m_fActionTime = 3.0f;
    auto driftY = MakeMovie<CGMovieIntervalFloatParamController>(u"drift_y");
    driftY->m_fActionTime = 3.0f;
    driftY->m_fStartValue = -200.0f;
    driftY->m_fEndValue = 200.0f;
    auto drift = MakeMovie<CGMovieVectorComposerController>(u"drift");
    drift->m_fActionTime = 3.0f;
    // The composer's x and y are bound by name, as m_vValue.x and m_vValue.y. The composed vector
    // then moves the badge, while y runs from -200 to 200 over the three seconds.
    bound = bound && driftX->Bind(drift.Get(), u"m_vValue.x") && driftY->Bind(drift.Get(), u"m_vValue.y") &&
            drift->Bind(badge.Get(), u"m_vPos");

    for (CGMovieParamController* c : std::vector<CGMovieParamController*>{
             camera.Get(), path.Get(), clipKeys.Get(), drift.Get(), driftX.Get(), driftY.Get()})
        chunk->AddController(c);
    // The second marker falls at 1.5 s, when the clip's keys start it playing again.
    chunk->m_arrTimeMarkers = {0.0f, 1.5f};
    return bound;
}

bool WriteShowcaseMovie(CQXRenderer* holder)
{
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    // The soundtrack is named chime. Both chunks are attached before they are built, so they are
    // filled in place inside the movie.
    movie->m_strFilename.Assign(u"chime");
    auto first = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
    auto second = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
    movie->AddChunk(first.Get());
    movie->AddChunk(second.Get());
    CGFile file;
    // The clip is encoded first, so a failed encode stops before any chunk is built. The .vs file
    // is created only once both chunks have been built with all their Binds succeeding.
    const bool written = WriteMovieClip() && BuildFirstChunk(first.Get(), holder) &&
                         BuildSecondChunk(second.Get(), holder) &&
                         file.Create(u"Common\\data\\showcase_movie.vs") && movie->Write(file);
    // Clear is called whether or not the write succeeded.
    movie->Clear();
    return written;
}

} // namespace

// Writes the one-chunk sample movie first, then the showcase movie with the same holder. The
// showcase is attempted only if the sample movie was written.
bool WriteMovieData()
{
    // Holds the pictures' drawables while they are written.
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    auto chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
    chunk->PeekViewport()->m_fAspectRatio = 4.0f / 3.0f;

    auto backdrop = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    backdrop->SetID(u"backdrop");
    backdrop->SetGeometry(DrawableSquarePicture(holder.Get(), u"backdrop", 200.0f, u"showcase_floor.png").Get());
    chunk->AddChild(backdrop.Get());

    auto caption = CRefPtr<CGTextMovieLayer>::Adopt(new CGTextMovieLayer);
    caption->SetID(u"caption");
    caption->m_vPos.Set(0.0f, 300.0f, 0.0f);
    caption->m_rcTextArea.Set(-300.0f, -20.0f, 300.0f, 20.0f);
    caption->m_strFontName.Assign(u"default");
    caption->m_arrStrIDList.Add(u"AppWndTitle");
    chunk->AddChild(caption.Get());

    auto box = CRefPtr<CGContainerMovieLayer>::Adopt(new CGContainerMovieLayer);
    box->SetID(u"box");
    box->m_vPos.Set(150.0f, 0.0f, 0.0f);
    chunk->AddChild(box.Get());
    auto badge = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    badge->SetID(u"badge");
    badge->SetGeometry(DrawableSquarePicture(holder.Get(), u"badge", 48.0f, u"showcase_apple.png").Get());
    box->AddChild(badge.Get());

    auto fade = CRefPtr<CGMovieIntervalFloatParamController>::Adopt(new CGMovieIntervalFloatParamController);
    fade->SetID(u"fade");
    // The fade runs from 1 s to 3 s (a delay of 1 plus an action time of 2), which is the span
    // that the time markers below mark.
    fade->m_fStartDelay = 1.0f;
    fade->m_fActionTime = 2.0f;
    fade->m_fStartValue = 1.0f;
    fade->m_fEndValue = 0.0f;
    auto slide = CRefPtr<CGMovieLinePathController>::Adopt(new CGMovieLinePathController);
    slide->SetID(u"slide");
    slide->m_fActionTime = 4.0f;
    // The slide starts at 150, the same position the box was given above, and moves it to -150
    // over four seconds.
    slide->m_vStartPos.Set(150.0f, 0.0f, 0.0f);
    slide->m_vEndPos.Set(-150.0f, 0.0f, 0.0f);
    // If a Bind fails, the controllers are still added to the chunk, but the file is never
    // created.
    const bool bound = fade->Bind(badge.Get(), u"m_fAlpha") && slide->Bind(box.Get(), u"m_vPos");
    chunk->AddController(fade.Get());
    chunk->AddController(slide.Get());
    chunk->m_arrTimeMarkers = {1.0f, 3.0f};
    movie->AddChunk(chunk.Get());

    CGFile file;
    const bool written = bound && file.Create(u"Common\\data\\sample_movie.vs") && movie->Write(file);
    movie->Clear();
    return written && WriteShowcaseMovie(holder.Get());
}

} // namespace sampledata
