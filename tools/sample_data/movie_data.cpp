// A small sample movie: one chunk with its camera, a picture, a caption, a
// container holding a second picture that fades out, and two time markers.
// The next movie step writes the full sample movie beside it.

#include "core/file.h"
#include "core/ref_counter.h"
#include "movie/movie.h"
#include "movie/movie_chunk.h"
#include "movie/movie_controller.h"
#include "movie/movie_layers.h"
#include "render/renderer.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

using namespace QX20;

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
    fade->m_fStartDelay = 1.0f;
    fade->m_fActionTime = 2.0f;
    fade->m_fStartValue = 1.0f;
    fade->m_fEndValue = 0.0f;
    auto slide = CRefPtr<CGMovieLinePathController>::Adopt(new CGMovieLinePathController);
    slide->SetID(u"slide");
    slide->m_fActionTime = 4.0f;
    slide->m_vStartPos.Set(150.0f, 0.0f, 0.0f);
    slide->m_vEndPos.Set(-150.0f, 0.0f, 0.0f);
    const bool bound = fade->Bind(badge.Get(), u"m_fAlpha") && slide->Bind(box.Get(), u"m_vPos");
    chunk->AddController(fade.Get());
    chunk->AddController(slide.Get());
    chunk->m_arrTimeMarkers = {1.0f, 3.0f};
    movie->AddChunk(chunk.Get());

    CGFile file;
    const bool written = bound && file.Create(u"Common\\data\\sample_movie.vs") && movie->Write(file);
    movie->Clear();
    return written;
}

} // namespace sampledata
