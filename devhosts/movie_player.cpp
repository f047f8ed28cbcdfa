/*
 * Holds one counted movie for a host. Open reads it through the GUI manager with the host's
 * renderer and sound manager, then starts it. Advance steps it until its update reports nMS_Over.
 * DrawFrame clears the screen, fills it black, draws the movie into a 1024x768 rectangle and
 * presents. Close lets the movie go, and the two resource hooks pass device loss and recreation on
 * to it while one is held.
 */
#include "devhosts/movie_player.h"

#include "core/file.h"
#include "core/log.h"
#include "movie/movie.h"
#include "render/renderer.h"

using namespace QX20;

CMoviePlayer::~CMoviePlayer() { Close(); }

bool CMoviePlayer::Open(const char16_t* path, CQXRenderer* renderer, CGSndManager* soundManager,
                        CGUIManager3* manager)
{
    // Any movie already held is let go first, so a second Open replaces it and a failed Open
    // leaves none held.
    Close();
    if (!path || !renderer)
        return false;
    CGFile file;
    if (!file.OpenNoSearch(path, qxplat::GENERIC_READ)) {
        WriteLogLine(nullptr, u"The movie <%s> could not be opened", path);
        return false;
    }
    // The layers find their pictures, emitters and clips in the data folder.
    renderer->SetDataFolder();
    m_pMovie = new CGMovie;
    if (!m_pMovie->ReadForGUIManager(file, renderer, soundManager, manager, nullptr, nullptr, nullptr)) {
        WriteLogLine(nullptr, u"The movie <%s> could not be read", path);
        // Close clears and releases the half-read movie, so m_pMovie ends null.
        Close();
        return false;
    }
    m_pMovie->Play();
    return true;
}

bool CMoviePlayer::Advance(float dt)
{
    if (!m_pMovie)
        return false;
    // A shared reference keeps the movie alive for the whole update, whatever the update sets off.
    CRefPtr<CGMovie> held = CRefPtr<CGMovie>::Share(m_pMovie);
    // Any status other than nMS_Over counts as still running.
    return held->Update(dt) != nMS_Over;
}

void CMoviePlayer::DrawFrame(CQXRenderer* renderer)
{
    if (!renderer)
        return;
    // The screen is cleared even without a movie, and Present runs whether or not BeginScene
    // succeeded.
    renderer->Clear(1.0f);
    if (SUCCEEDED(renderer->BeginScene())) {
        renderer->ApplyTransforms();
        renderer->FillScreen(0xFF000000u);
        if (m_pMovie)
            m_pMovie->DrawInRect(renderer, CGRect{0.0f, 0.0f, 1024.0f, 768.0f});
        renderer->EndScene();
    }
    renderer->Present(false);
}

void CMoviePlayer::Close()
{
    // The movie is broken apart with Clear before its count is dropped and the member nulled.
    if (m_pMovie)
        m_pMovie->Clear();
    ReleaseAndNull(m_pMovie);
}

void CMoviePlayer::OnFreeResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pMovie)
        m_pMovie->OnReleaseResources(renderer, type);
}

void CMoviePlayer::OnRecreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pMovie)
        m_pMovie->OnCreateResources(renderer, type);
}
