/*
 * Plays a movie made of chunks shown one after the other, with one soundtrack that runs across all
 * of them. Reading sets the renderer, sound manager and text sources, reads the header and the
 * chunks, then selects chunk 0. After that, Play, Update and DrawInRect drive playback.
 * m_nCurrentChunk is the shared cursor for selection, updating, skipping and drawing.
 * m_nSkipFrames holds the timeline still for kSkipFrames updates after a load, a chunk change or
 * re-created device resources. The services are counted references that the chunks' layers reach
 * through the movie.
 */
#include "movie/movie.h"

#include <algorithm>
#include <new>

#include "core/file.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/str_loc_table.h"
#include "gui/gui_manager.h"
#include "level/text_resources.h"
#include "movie/movie_chunk.h"
#include "movie/movie_layers.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "render/sound/sound_palette.h"

namespace QX20 {

namespace {

// A chunk record takes at least its version, presence word and two counts.
constexpr uint32_t kMinChunkRecordBytes = 16;

// Calls the progress callback only while reading, and only when a callback is set. A callback
// answer of -1 fails the record, and every caller treats that as the end of the load.
bool ReportProgress(CGRecord& r)
{
    const CGRecordContext& c = r.Context();
    if (!r.IsReading() || !c.pfnProgress)
        return r.Ok();
    if (c.pfnProgress(r.ReadProgress(), c.pUserData) == -1)
        return r.Fail();
    return r.Ok();
}

// Adds a reference before handing out a service pointer, so each getter returns a reference that
// the caller must release. Null passes through unchanged.
template <class T>
T* Shared(T* p)
{
    if (p)
        p->AddRef();
    return p;
}

} // namespace

// Editor setters for the three soundtrack fields. Each one stores the new value and then rebuilds
// the soundtrack, so an edit is heard on the next Play.
struct MovieParams {
    template <class Set>
    static bool ThenLoad(CEditParams* self, Set set)
    {
        auto* movie = static_cast<CGMovie*>(self);
        set(*movie);
        movie->LoadSoundtrack();
        return true;
    }
    static bool SetFilename(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        return ThenLoad(self, [&](CGMovie& m) { m.m_strFilename.Assign(in.m_strValue.c_str()); });
    }
    static bool SetFlags(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        return ThenLoad(self, [&](CGMovie& m) { m.m_dwSndFlags = static_cast<uint32_t>(in.m_nValue); });
    }
    static bool SetType(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        return ThenLoad(self, [&](CGMovie& m) { m.m_dwSndType = static_cast<uint32_t>(in.m_nValue); });
    }
};

// Property table for the editor: the three soundtrack fields, plus Play and Stop buttons that call
// the soundtrack methods directly.
constinit const CEditParamDesc CGMovie::s_arrEditParams[] = {
    EditParamGroup(u"Movie properties"),
    EditParamFileName<&CGMovie::m_strFilename>(u"m_strFilename", u"File name", &kEditFilterSound)
        .WithSet(&MovieParams::SetFilename),
    EditParamFlags<&CGMovie::m_dwSndFlags>(u"m_dwSndFlags", u"Sound flags", &kMovieSndFlagTable)
        .WithSet(&MovieParams::SetFlags),
    EditParamEnum<&CGMovie::m_dwSndType>(u"m_dwSndType", u"Sound type", &kMovieSndTypeTable)
        .WithSet(&MovieParams::SetType),
    EditParamButton<&CGMovie::PlaySoundtrack>(u"m_blPlay", u"Play"),
    EditParamButton<&CGMovie::StopSoundtrack>(u"m_blStop", u"Stop"),
    QX_EDIT_GROUP_END(u"Movie properties"),
};
QX_DEFINE_EDIT_PARAMS(CGMovie, nullptr);

CGMovie::CGMovie() = default;

CGMovie::~CGMovie() { Clear(); }

// Only the edit-params interface is answered. The caller gets this object with one added
// reference, and every other id gives null.
CEditParams* CGMovie::QueryInterface(int id)
{
    if (id != nEIID_EditParams)
        return nullptr;
    AddRef();
    return this;
}

// The soundtrack is stopped at once before it is released. Sound type and flags go back to
// SndType_FX and 0.
void CGMovie::Clear()
{
    if (m_pSoundtrack)
        m_pSoundtrack->StopNow();
    ReleaseAndNull(m_pSoundtrack);
    m_nCurrentChunk = -1;
    m_nSkipFrames = 0;
    m_dwSndType = SndType_FX;
    m_dwSndFlags = 0;
    // Chunks' layers link back to their chunks: each chunk breaks its cycles first.
    for (uint32_t i = 0; i < m_arrChunks.GetCount(); ++i)
        if (CGMovieChunk* chunk = m_arrChunks.ObjectAt(i))
            chunk->Clear();
    m_arrChunks.ReleaseAll();
    ReleaseAndNull(m_pStringTable);
    ReleaseAndNull(m_pRenderer);
    ReleaseAndNull(m_pSoundManager);
    ReleaseAndNull(m_pTextResources);
    ReleaseAndNull(m_pGUIManager);
}

uint32_t CGMovie::ConvertSndFlags(uint32_t flags) const { return CGSoundCPI::ConvertSndFlags(flags); }

CGTextResources* CGMovie::SetTextResources(CGTextResources* resources)
{
    // Returns the pointer it was given, not a new reference. The movie keeps its own reference
    // through AssignRef.
    AssignRef(m_pTextResources, resources);
    return resources;
}

CGUIManager3* CGMovie::SetGUIManager(CGUIManager3* manager)
{
    AssignRef(m_pGUIManager, manager);
    return manager;
}

CQXRenderer* CGMovie::SetRenderer(CQXRenderer* renderer)
{
    AssignRef(m_pRenderer, renderer);
    return renderer;
}

CGSndManager* CGMovie::SetSoundManager(CGSndManager* manager)
{
    AssignRef(m_pSoundManager, manager);
    return manager;
}

CGTextResources* CGMovie::GetTextResources() const { return Shared(m_pTextResources); }
CGUIManager3* CGMovie::GetGUIManager() const { return Shared(m_pGUIManager); }
CQXRenderer* CGMovie::GetRenderer() const { return Shared(m_pRenderer); }
CGSndManager* CGMovie::GetSoundManager() const { return Shared(m_pSoundManager); }

// A negative index, such as the -1 of "no chunk selected", gives null instead of being cast to a
// huge unsigned index.
CGMovieChunk* CGMovie::PeekChunk(int i) const
{
    return i < 0 ? nullptr : m_arrChunks.ObjectAt(static_cast<uint32_t>(i));
}

// A null chunk, or one the array refuses, is not given this movie as its owner.
bool CGMovie::AddChunk(CGMovieChunk* chunk)
{
    if (!chunk || !m_arrChunks.AddObject(chunk))
        return false;
    chunk->SetMovie(this);
    return true;
}

// ---------------------------------------------------------------- texts

CGImgFontR* CGMovie::GetFont(const char16_t* name) const
{
    // When text resources are set, they alone decide, even if they lack the font. The GUI manager
    // is asked only when there are no text resources.
    if (m_pTextResources)
        return m_pTextResources->GetFont(name);
    return m_pGUIManager ? m_pGUIManager->GetFont(name) : nullptr;
}

bool CGMovie::LoadStringTable(const char16_t* name, int32_t mode)
{
    // The table is created on the first call and reused after that. A failed creation is the only
    // false answer. Mode 0 loads with false and any other value with true.
    if (!m_pStringTable && !MakeInto(m_pStringTable))
        return false;
    // A missing or unnamed table leaves it empty: strings then come from outside.
    if (name && *name)
        m_pStringTable->Load(name, mode != 0);
    return true;
}

const char16_t* CGMovie::GetString(const char16_t* id) const
{
    // A null id gives null. An id the own table lacks falls through to the outside sources, and
    // finally to the id itself.
    if (!id)
        return id;
    if (m_pStringTable)
        if (const char16_t* own = m_pStringTable->GetValue(id))
            return own;
    // Both outside sources answer the id itself for a key they do not hold,
    // so the first one present decides.
    if (m_pTextResources)
        return m_pTextResources->GetLocString(id);
    if (m_pGUIManager)
        return m_pGUIManager->GetLocString(id);
    return id;
}

// ---------------------------------------------------------------- soundtrack

void CGMovie::LoadSoundtrack()
{
    // The old sound is stopped and dropped first. Without a sound manager or a file name the movie
    // ends up with no soundtrack at all.
    if (m_pSoundtrack)
        m_pSoundtrack->StopNow();
    ReleaseAndNull(m_pSoundtrack);
    if (m_pSoundManager && m_strFilename.HasText())
        m_pSoundtrack = m_pSoundManager->CreateSound(m_strFilename.c_str(), ConvertSndFlags(m_dwSndFlags),
                                                     static_cast<int32_t>(m_dwSndType));
}

void CGMovie::PlaySoundtrack()
{
    // An already playing soundtrack is started again only when SndFlag_PlayMulti is set. Without
    // it, repeated Play calls do not stack copies.
    if (!m_pSoundtrack || (m_pSoundtrack->IsPlaying() && !(m_dwSndFlags & SndFlag_PlayMulti)))
        return;
    m_pSoundtrack->Play(false);
}

void CGMovie::StopSoundtrack()
{
    if (m_pSoundtrack)
        m_pSoundtrack->Stop();
}

// ---------------------------------------------------------------- file

bool CGMovie::Serialize(CGRecord& r)
{
    // Field order in the record: version word, file name, sound flags, sound type. Both reading
    // and writing follow this order.
    if (!AnyVersionWord(r, 1) || !r.String(m_strFilename) || !r.UInt32(m_dwSndFlags) || !r.UInt32(m_dwSndType))
        return false;
    if (r.IsReading()) {
        if (!ReportProgress(r))
            return false;
        // On reading, the soundtrack is built as soon as its fields are known. That uses the sound
        // manager, which ReadRecord sets beforehand.
        LoadSoundtrack();
    }
    int32_t count = GetChunkCount();
    // The count is passed with the least size of one chunk record. When writing, it is the real
    // chunk count.
    if (!r.Count(count, kMinChunkRecordBytes))
        return false;
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < m_arrChunks.GetCount(); ++i) {
            CGMovieChunk* chunk = m_arrChunks.ObjectAt(i);
            // A null slot fails the whole write, so a written count never disagrees with the
            // chunks that follow it.
            if (!chunk || !chunk->Serialize(r))
                return r.Fail();
        }
        return r.Ok();
    }
    // Progress is reported once before each chunk and once after the last, so a callback can abort
    // between chunks.
    for (int32_t i = 0; i < count; ++i) {
        if (!ReportProgress(r))
            return false;
        const CRefPtr<CGMovieChunk> chunk = CRefPtr<CGMovieChunk>::Adopt(new (std::nothrow) CGMovieChunk);
        if (!chunk)
            return r.Fail();
        // The chunk gets its movie before its own record is read, so its layers can reach fonts,
        // strings and the renderer while loading.
        chunk->SetMovie(this);
        if (!chunk->Serialize(r) || !AddChunk(chunk.Get())) {
            // A chunk that failed is cleared to break its layer cycles before the CRefPtr drops
            // it.
            chunk->Clear();
            return r.Fail();
        }
    }
    return ReportProgress(r);
}

bool CGMovie::ReadRecord(CGRecord& r, const char16_t* stringTable)
{
    // The services come from the record's context. Both calls also replace any services held from
    // an earlier load.
    SetRenderer(r.Renderer());
    SetSoundManager(r.SoundManager());
    if (m_pRenderer)
        m_pRenderer->SetDataFolder();
    LoadStringTable(stringTable, 0);
    if (!Serialize(r) || !r.Ok())
        return false;
    // After a good read, chunk 0 is selected, the fade-out is re-armed and the first kSkipFrames
    // updates are held.
    SelectChunk(0);
    m_blFadeOutArmed = true;
    m_nSkipFrames = kSkipFrames;
    return true;
}

bool CGMovie::Write(CGFile& file)
{
    return file.IsOpen() && WriteRecord(*this, file);
}

bool CGMovie::ReadForGUIManager(CGFile& file, CQXRenderer* renderer, CGSndManager* soundManager,
                                CGUIManager3* manager, MovieProgressFn progress, void* user,
                                const char16_t* stringTable)
{
    // Both readers differ only in which text source they set; a closed file gives false before
    // anything changes.
    if (!file.IsOpen())
        return false;
    SetGUIManager(manager);
    CGRecord r(file, CGRecord::Mode::Read,
               {.pRenderer = renderer, .pSoundManager = soundManager, .pfnProgress = progress, .pUserData = user});
    return ReadRecord(r, stringTable);
}

bool CGMovie::ReadForTextResources(CGFile& file, CQXRenderer* renderer, CGSndManager* soundManager,
                                   CGTextResources* resources, MovieProgressFn progress, void* user,
                                   const char16_t* stringTable)
{
    if (!file.IsOpen())
        return false;
    SetTextResources(resources);
    CGRecord r(file, CGRecord::Mode::Read,
               {.pRenderer = renderer, .pSoundManager = soundManager, .pfnProgress = progress, .pUserData = user});
    return ReadRecord(r, stringTable);
}

CGMovie* LoadMovieFile(const char16_t* path, CQXRenderer* renderer, CGSndManager* soundManager,
                       CGUIManager3* manager, MovieProgressFn progress, void* user)
{
    // The name comes from data: it may not leave the data folders.
    if (!path || !CheckDataFileName(path))
        return nullptr;
    CGFile file;
    if (!file.OpenWithFallback(path))
        return nullptr;
    auto* movie = new (std::nothrow) CGMovie;
    if (!movie)
        return nullptr;
    if (!movie->ReadForGUIManager(file, renderer, soundManager, manager, progress, user, nullptr)) {
        // The movie starts with one reference, so this Release frees a movie that failed to load.
        movie->Release();
        return nullptr;
    }
    return movie;
}

// ---------------------------------------------------------------- playing

void CGMovie::Play()
{
    // Resumes from the current chunk and time. Re-arming lets the last chunk fade the soundtrack
    // out again.
    m_blPlaying = true;
    m_blFadeOutArmed = true;
    PlaySoundtrack();
}

void CGMovie::Stop()
{
    // Stop rewinds to chunk 0, unlike Pause, which keeps the position and the fade-out state.
    SelectChunk(0);
    m_blPlaying = false;
    StopSoundtrack();
    m_blFadeOutArmed = true;
}

void CGMovie::Pause()
{
    m_blPlaying = false;
    StopSoundtrack();
}

bool CGMovie::SelectChunk(int index)
{
    // Any index outside 0..count-1 is refused, and the current chunk stays as it was.
    if (index < 0 || index >= GetChunkCount())
        return false;
    // The outgoing chunk frees both kinds of device resources, and the renderer drops unused ones,
    // before the new chunk creates its own.
    if (CGMovieChunk* current = PeekChunk(m_nCurrentChunk)) {
        current->OnReleaseResources(m_pRenderer, nEDXRT_Managed);
        current->OnReleaseResources(m_pRenderer, nEDXRT_Pure);
        if (m_pRenderer)
            m_pRenderer->FreeUnusedResources();
    }
    m_nCurrentChunk = index;
    PrepareChunk(index);
    m_nSkipFrames = kSkipFrames;
    CGMovieChunk* chunk = PeekChunk(index);
    // Texts and fonts are looked up again; top-level layers only.
    for (int i = 0; i < chunk->GetChildCount(); ++i)
        if (const CRefPtr<CGMovieLayer> layer = CRefPtr<CGMovieLayer>::Adopt(chunk->GetChild(i)))
            layer->Refresh();
    chunk->SetTime(0.0f);
    return true;
}

bool CGMovie::PrepareChunk(int index)
{
    CGMovieChunk* chunk = PeekChunk(index);
    if (!chunk)
        return false;
    // Order matters here: device resources first, then controllers, then the clock is rewound.
    // Update(0) then places every layer at time 0 before the first draw.
    chunk->CreateDeviceResources(m_pRenderer);
    chunk->BindControllers();
    chunk->RewindClock();
    chunk->Update(0.0f);
    return true;
}

int32_t CGMovie::NextChunk()
{
    // Without a renderer the cursor does not move, and the answer 2 equals nMS_NoRenderer.
    if (!m_pRenderer)
        return 2;
    if (m_nCurrentChunk >= GetChunkCount())
        return 0;
    // At the last chunk SelectChunk refuses the next index, so the answer is 0 (nMS_Over). A move
    // answers 1 (nMS_Running).
    return SelectChunk(m_nCurrentChunk + 1) ? 1 : 0;
}

int32_t CGMovie::PrevChunk()
{
    if (!m_pRenderer)
        return 2;
    if (m_nCurrentChunk == 0)
        return 3;
    return SelectChunk(m_nCurrentChunk - 1) ? 1 : 2;
}

bool CGMovie::SkipForward()
{
    CGMovieChunk* chunk = PeekChunk(m_nCurrentChunk);
    if (chunk && chunk->NextTimeMarker())
        return true;
    // Any nonzero answer counts as a skip, including 2 for no renderer.
    return NextChunk() != 0;
}

bool CGMovie::SkipBack()
{
    CGMovieChunk* chunk = PeekChunk(m_nCurrentChunk);
    if (chunk && chunk->PrevTimeMarker())
        return true;
    // A chunk's time markers are tried first. SkipBack answers true whatever PrevChunk does.
    PrevChunk();
    return true;
}

int32_t CGMovie::Update(float dt)
{
    // Held frames are spent even while paused and report nMS_Running. For example, with
    // kSkipFrames = 2, the first two updates after SelectChunk return 1 without calling the chunk.
    if (m_nSkipFrames > 0) {
        --m_nSkipFrames;
        return nMS_Running;
    }
    if (!m_blPlaying)
        return nMS_NotPlaying;
    // The movie keeps its own reference for the rest of the update, so a release made during the
    // chunk's update cannot free it mid-call.
    const CRefPtr<CGMovie> hold = CRefPtr<CGMovie>::Share(this);
    int32_t status = nMS_NotPlaying;
    if (CGMovieChunk* chunk = PeekChunk(m_nCurrentChunk)) {
        status = chunk->Update(dt);
        // A chunk that ends moves playback on. NextChunk's answers 1, 0 and 2 are the statuses
        // Running, Over and NoRenderer.
        if (status == 0)
            status = NextChunk();
    }
    // The soundtrack fades out with the last chunk's end, once per play.
    const int last = GetChunkCount() - 1;
    CGMovieChunk* current = PeekChunk(m_nCurrentChunk);
    if (m_blFadeOutArmed && m_pSoundtrack && (m_dwSndFlags & SndFlag_OnStopFadeOut) && current &&
        m_nCurrentChunk == last) {
        // Worked example: with a 2 s fade time, a 10 s last chunk at time 8.5 s has 1.5 s
        // remaining. Since 2 >= 1.5, the soundtrack is stopped now, and the flag keeps this from
        // repeating until Play, Stop or a load re-arms it.
        const float remaining = current->GetDuration() - current->GetTime();
        if (m_pSoundtrack->GetFadeTime() >= remaining) {
            m_blFadeOutArmed = false;
            StopSoundtrack();
        }
    }
    return status;
}

// ---------------------------------------------------------------- drawing

bool CGMovie::DrawInRect(CQXRenderer* renderer, const CGRect& rect)
{
    // The index is range-checked here because it is -1 before any selection.
    if (!renderer || m_nCurrentChunk < 0 || m_nCurrentChunk >= GetChunkCount())
        return false;
    CGMovieChunk* chunk = PeekChunk(m_nCurrentChunk);
    if (!chunk)
        return true;
    const CGMovieViewport* viewport = chunk->PeekViewport();
    if (!viewport) {
        Draw(renderer);
        return true;
    }
    renderer->PushTransform();
    renderer->PushProjectionMatrix();
    // The camera's inverse becomes the world transform, so the scene is seen from the camera. A
    // matrix that cannot be inverted falls back to identity.
    CGMatrix toCamera = viewport->GetMatrix();
    if (!toCamera.Invert())
        toCamera.SetIdentity();
    renderer->MultWorldTransform(toCamera);
    // The camera rectangle fills the target rectangle whatever their shapes: no bars.
    const float w = viewport->m_fWidth, h = w / viewport->m_fAspectRatio;
    CGMatrix projection;
    projection.SetOrthoOffCenter(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f, -1000.0f, 1000.0f);
    renderer->SetViewProjTransform(projection);

    // The caller's viewport is saved and restored after the chunk draws, together with the pushed
    // transform and projection.
    const CQXRViewport saved = renderer->GetViewport();
    const CGVector2 topLeft = LogicalToViewportPoint({rect.left, rect.top}, renderer);
    const CGVector2 bottomRight = LogicalToViewportPoint({rect.right, rect.bottom}, renderer);
    CQXRViewport target;
    // The rect corners are converted from logical units to viewport pixels, and each value is
    // saturated into the int range.
    target.x = SaturatedInt(topLeft.x);
    target.y = SaturatedInt(topLeft.y);
    // An inverted rectangle gives an empty viewport, not a huge unsigned one.
    target.width = std::max(0, SaturatedInt(bottomRight.x - topLeft.x));
    target.height = std::max(0, SaturatedInt(bottomRight.y - topLeft.y));
    target.fMinZ = 0.0f;
    target.fMaxZ = 1.0f;
    renderer->SetViewport(target);

    chunk->DrawInRect(renderer, rect);

    renderer->SetViewport(saved);
    renderer->PopProjectionMatrix();
    renderer->PopTransform();
    return true;
}

bool CGMovie::Draw(CQXRenderer* renderer)
{
    if (!renderer || m_nCurrentChunk < 0 || m_nCurrentChunk >= GetChunkCount())
        return false;
    CGMovieChunk* chunk = PeekChunk(m_nCurrentChunk);
    if (!chunk)
        return true;
    // The layers are drawn first. The camera outlines follow only when the chunk has a viewport.
    chunk->Draw(renderer);
    const CGMovieViewport* viewport = chunk->PeekViewport();
    if (!viewport)
        return true;
    renderer->PushTransform();
    renderer->MultWorldTransform(viewport->GetMatrix());
    renderer->ApplyTransforms();
    renderer->SetDepthTest(false);
    renderer->DrawDoubleRect(viewport->GetVisibleRect(), 0xFFFFFFFFu, 0xFF000000u);
    const CGRect& frame = viewport->m_rcVisibleFrame;
    // A zero-width frame is skipped because it would divide by zero. For example, viewport width
    // 800 and frame width 400 give k = 2, so every frame edge is doubled.
    if (frame.Width() != 0.0f) {
        const float k = viewport->m_fWidth / frame.Width();
        const CGRect scaled{frame.left * k, frame.top * k, frame.right * k, frame.bottom * k, frame.z};
        renderer->DrawDoubleRect(scaled, 0xFFFFFFFFu, 0xFF000000u);
    }
    renderer->PopTransform();
    return true;
}

// ---------------------------------------------------------------- forwarding

void CGMovie::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // Only the current chunk holds device resources, so only it is told.
    if (CGMovieChunk* chunk = PeekChunk(m_nCurrentChunk))
        chunk->OnCreateResources(renderer, kind);
    // Freshly re-created resources hold the timeline still for kSkipFrames updates.
    m_nSkipFrames = kSkipFrames;
}

void CGMovie::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (CGMovieChunk* chunk = PeekChunk(m_nCurrentChunk))
        chunk->OnReleaseResources(renderer, kind);
}

void CGMovie::SetAlpha(float alpha)
{
    // Applied to every chunk, so chunks selected later show the same alpha and colour.
    for (uint32_t i = 0; i < m_arrChunks.GetCount(); ++i)
        if (CGMovieChunk* chunk = m_arrChunks.ObjectAt(i))
            chunk->SetAlpha(alpha);
}

void CGMovie::SetColor(uint32_t argb)
{
    for (uint32_t i = 0; i < m_arrChunks.GetCount(); ++i)
        if (CGMovieChunk* chunk = m_arrChunks.ObjectAt(i))
            chunk->SetColor(argb);
}

} // namespace QX20
