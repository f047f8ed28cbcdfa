/*
 * Plays a movie inside a control. The movie is loaded through the manager's renderer and sound
 * manager, ticked with the control, and drawn into m_rcArea with the control's world alpha. A
 * play-end message is posted whenever it finishes, and the movie restarts when the loop flag is
 * set. The record holds the file name, area and flags after the common control record, and reading
 * it loads the movie. Copies share the very same movie object.
 */
#include "hud/gui_movie.h"

#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "gui/gui_manager.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

constexpr const char16_t* kMovieFlagNames[] = {u"Loop"};
constexpr int32_t kMovieFlagValues[] = {static_cast<int32_t>(kGUIMovie_Loop)};
// A one-entry table, Loop, for the editor's flag field.
constexpr CEditEnumTable kMovieFlagTable = {kMovieFlagNames, kMovieFlagValues, 1};

} // namespace

constinit const CEditParamDesc CGUIMovie3::s_arrEditParams[] = {
    EditParamGroup(u"Movie properties"),
    // Setting the name does not load the movie: Load does.
    EditParam<&CGUIMovie3::m_strFilename>(u"m_strFilename", u"Filename"),
    EditParam<&CGUIMovie3::m_rcArea>(u"m_rcArea", u"Movie rect"),
    EditParamFlags<&CGUIMovie3::m_dwMovieFlags>(u"m_dwMovieFlags", u"Movie flags", &kMovieFlagTable),
    QX_EDIT_GROUP_END(u"Movie properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIMovie3, &CGUIControl3::s_EditParams);

CGUIMovie3::CGUIMovie3()
{
    m_nCLSID = GUICLSID_Movie;
    m_strID.Assign(u"movie_");
    // The control wants ticks but not input, since the input flag is cleared.
    m_nGUICtrlFlags = (m_nGUICtrlFlags | kGUICtrl_WantTU) & ~kGUICtrl_WantUI;
}

CGUIMovie3::~CGUIMovie3() { CGUIMovie3::Clear(); }

void CGUIMovie3::Clear()
{
    // The movie is cleared before its reference is let go.
    if (m_pMovie)
        m_pMovie->Clear();
    ReleaseAndNull(m_pMovie);
    CGUIControl3::Clear();
}

bool CGUIMovie3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r) || !SerializeOwn(r))
        return false;
    // The window file names a movie from data: LoadMovieFile checks the name.
    if (r.IsReading())
        LoadMovie(m_strFilename.c_str(), nullptr, nullptr);
    return r.Ok();
}

// Version word, name, area as five floats, then flags. CopyFrom reuses this to copy the same
// fields.
bool CGUIMovie3::SerializeOwn(CGRecord& r)
{
    if (!AnyVersionWord(r, kRecordVersion) || !r.String(m_strFilename))
        return false;
    RectAsFiveFloats(r, m_rcArea);
    return r.UInt32(m_dwMovieFlags);
}

bool CGUIMovie3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    // Only another movie control supplies its own fields and movie; otherwise only the common
    // state is copied.
    if (other && other->GetCLSID() == GUICLSID_Movie) {
        const auto* source = static_cast<const CGUIMovie3*>(other);
        CopyRecordPart(*this, *source, &CGUIMovie3::SerializeOwn);
        // The very same movie, shared, not loaded again.
        AssignRef(m_pMovie, source->m_pMovie);
    }
    return true;
}

bool CGUIMovie3::LoadMovie(const char16_t* fileName, MovieProgressFn progress, void* user)
{
    if (!fileName || !*fileName)
        return false;
    const CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    CQXRenderer* renderer = manager ? manager->PeekRenderer() : nullptr;
    if (!renderer)
        return false;
    renderer->SetDataFolder();
    const CRefPtr<CGSndManager> sound = CRefPtr<CGSndManager>::Adopt(manager->GetSoundManager());
    // The old movie is dropped before loading, so a failed load leaves the control with no movie.
    if (m_pMovie)
        m_pMovie->Clear();
    ReleaseAndNull(m_pMovie);
    m_pMovie = LoadMovieFile(fileName, renderer, sound.Get(), manager.Get(), progress, user);
    if (!m_pMovie)
        return false;
    m_pMovie->Play();
    return true;
}

// The message is posted on every end, including each loop. Looping restarts the movie with Stop
// followed by Play.
void CGUIMovie3::OnMovieEnd()
{
    PostMessage(m_strID.c_str(), c_nGUIMsg3_MovieCtrlPlayEnd, 0, nullptr, 0);
    if ((m_dwMovieFlags & kGUIMovie_Loop) && m_pMovie) {
        m_pMovie->Stop();
        m_pMovie->Play();
    }
}

void CGUIMovie3::Update(float dt)
{
    CGUIControl3::Update(dt);
    if (!m_pMovie)
        return;
    // Holds a reference to the movie across its update and the end handling.
    const CRefPtr<CGMovie> movie = CRefPtr<CGMovie>::Share(m_pMovie);
    if (movie->Update(dt) == nMS_Over)
        OnMovieEnd();
}

bool CGUIMovie3::NextChunk()
{
    if (!m_pMovie)
        return false;
    // A chunk result of 0 counts as the end. The return is true whenever a movie exists.
    if (m_pMovie->NextChunk() == 0)
        OnMovieEnd();
    return true;
}

bool CGUIMovie3::Skip() { return m_pMovie && m_pMovie->SkipForward(); }

bool CGUIMovie3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    if (m_pMovie) {
        m_pMovie->SetAlpha(GetWorldAlpha());
        m_pMovie->DrawInRect(renderer, m_rcArea);
    }
    return true;
}

bool CGUIMovie3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // Without a movie the control is never hit. Edges count as inside.
    if ((visibleOnly && !IsVisible()) || !m_pMovie)
        return false;
    CGMatrix local;
    GetLocalTransform(local);
    CGRect area = m_rcArea;
    area.Transform(local);
    if (x < area.left || x > area.right || y < area.top || y > area.bottom)
        return false;
    if (depth)
        *depth = GetZ();
    return true;
}

bool CGUIMovie3::GetRect(CGRect& out) const
{
    LocalRectBounds(m_rcArea, out);
    return true;
}

void CGUIMovie3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pMovie)
        m_pMovie->OnCreateResources(renderer, kind);
    // Create runs the movie before the base; release runs the base before the movie.
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUIMovie3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    if (m_pMovie)
        m_pMovie->OnReleaseResources(renderer, kind);
}

} // namespace QX20
