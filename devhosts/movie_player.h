#pragma once
// Plays one movie file over the whole virtual screen, on a GUI host's
// manager (fonts and strings) with the host's renderer and sound manager:
// one movie step and one frame a tick, until the movie has run out.

#include <cstdint>

#include "game/resource_user.h"

namespace QX20 {
class CGMovie;
class CGSndManager;
class CGUIManager3;
class CQXRenderer;
} // namespace QX20

class CMoviePlayer final : public IResourceUser {
public:
    CMoviePlayer() = default;
    ~CMoviePlayer();
    CMoviePlayer(const CMoviePlayer&) = delete;
    CMoviePlayer& operator=(const CMoviePlayer&) = delete;

    // The program's own path (not a name from data) read through the manager
    // and started; false when it cannot be opened or read.
    bool Open(const char16_t* path, QX20::CQXRenderer* renderer, QX20::CGSndManager* soundManager,
              QX20::CGUIManager3* manager);
    // One step of the movie: false once it has run out (its update answered 0).
    bool Advance(float dt);
    // The movie's current chunk over the whole screen, presented.
    void DrawFrame(QX20::CQXRenderer* renderer);
    void Close();
    QX20::CGMovie* PeekMovie() const { return m_pMovie; }

    void OnFreeResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnRecreateResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;

private:
    QX20::CGMovie* m_pMovie = nullptr;  // counted
};
