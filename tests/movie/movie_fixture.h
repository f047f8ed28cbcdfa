#pragma once
// The movie tests' shared pieces: the small movie's bytes written by hand
// from the record tables, the same movie built through the engine's own
// objects, and a folder where movies are written and loaded by name.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "movie/movie.h"
#include "movie/movie_chunk.h"
#include "movie/movie_controller.h"
#include "movie/movie_layers.h"
#include "render/exp_test_records.h"
#include "support/core_records.h"

namespace movietest {

using namespace QX20;
using qxtest::LeRecord;

// Texts compared as standard strings.
inline std::u16string Text(const CGString& s) { return s.c_str(); }
inline std::u16string Text(const char16_t* s) { return s ? s : u""; }

// The transform block: position, scale, angle, visible, alpha.
inline LeRecord& Transform(LeRecord& r, float x = 0, float y = 0, float alpha = 1.0f)
{
    return r.F32(x).F32(y).F32(0).F32(1).F32(1).F32(1).F32(0).I32(1).F32(alpha);
}

// A layer's base record: kind, version 3, ID, viewport-space word, static position.
inline LeRecord& LayerBase(LeRecord& r, int32_t kind, const std::u16string& id, int32_t viewportSpace)
{
    return r.I32(kind).I32(3).Str(id).I32(viewportSpace).F32(0).F32(0).F32(0);
}

// A simple layer without geometry.
inline LeRecord& SimpleLayer(LeRecord& r, const std::u16string& id, float alpha = 1.0f)
{
    LayerBase(r, nMLK_Simple, id, 0).I32(1);
    return Transform(r, 0, 0, alpha).I32(0);
}

// The small movie: one chunk with a viewport "cam" (width 800, aspect 1), a
// simple layer "bg", a text layer "caption" (font "font", one ID "hello"),
// a container "box" holding the simple layer "star", a float lerp "fade"
// (delay 0, action 2, 1 -> 0) bound to box\star's alpha, markers 1 and 3.
inline std::string GoldenMovie()
{
    LeRecord r;
    r.I32(1).Str(u"").U32(0).U32(2).I32(1);
    // The chunk: version 2, viewport present.
    r.I32(2).I32(1);
    r.I32(2).Str(u"cam").F32(0).F32(0).F32(0).F32(1.0f).F32(800.0f).F32(0);
    r.F32(-400).F32(-400).F32(400).F32(400).F32(0);
    r.I32(3);
    SimpleLayer(r, u"bg");
    LayerBase(r, nMLK_Text, u"caption", 1).I32(3);
    Transform(r, 0, 300);
    r.F32(-200).F32(-20).F32(200).F32(20).F32(0).Str(u"font").U32(0xFFFFFFFFu).U32(3).U8(0);
    r.I32(1).Str(u"hello");
    LayerBase(r, nMLK_Container, u"box", 0).I32(1);
    Transform(r, 10, 20);
    r.I32(1);
    SimpleLayer(r, u"star");
    // One controller with one binding.
    r.I32(1);
    r.I32(nMCK_FloatLerp).I32(1).Str(u"fade").F32(0).F32(2).I32(1).I32(1);
    r.I32(1).Str(u"box\\star").Str(u"m_fAlpha").I32(nEPT_Float);
    r.I32(1).F32(1).F32(0);
    // Markers.
    r.I32(2).F32(1).F32(3);
    return r.bytes;
}

// The same movie made through the engine's objects.
inline CRefPtr<CGMovie> BuildGoldenMovie()
{
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    auto chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
    chunk->PeekViewport()->m_strID.Assign(u"cam");
    auto bg = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    bg->SetID(u"bg");
    chunk->AddChild(bg.Get());
    auto caption = CRefPtr<CGTextMovieLayer>::Adopt(new CGTextMovieLayer);
    caption->SetID(u"caption");
    caption->m_vPos.Set(0, 300, 0);
    caption->m_rcTextArea.Set(-200, -20, 200, 20);
    caption->m_strFontName.Assign(u"font");
    caption->m_dwFontTextParams = 3;
    caption->m_arrStrIDList.Add(u"hello");
    chunk->AddChild(caption.Get());
    auto box = CRefPtr<CGContainerMovieLayer>::Adopt(new CGContainerMovieLayer);
    box->SetID(u"box");
    box->m_vPos.Set(10, 20, 0);
    chunk->AddChild(box.Get());
    auto star = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    star->SetID(u"star");
    box->AddChild(star.Get());
    auto fade = CRefPtr<CGMovieIntervalFloatParamController>::Adopt(new CGMovieIntervalFloatParamController);
    fade->SetID(u"fade");
    fade->m_fActionTime = 2.0f;
    fade->m_fStartValue = 1.0f;
    fade->m_fEndValue = 0.0f;
    EXPECT_TRUE(fade->Bind(star.Get(), u"m_fAlpha"));
    chunk->AddController(fade.Get());
    chunk->m_arrTimeMarkers = {1.0f, 3.0f};
    movie->AddChunk(chunk.Get());
    return movie;
}

// The bytes a movie writes.
inline std::string BytesOf(CGMovie& movie, const qxtest::TempDir& dir)
{
    return qxtest::Written(dir, [&](CGFile* f) { return movie.Write(*f); });
}

// A folder as the current one, the extension fallback on, where movies are loaded by name.
class MovieFileTest : public qxtest::FileLayerTest {
protected:
    MovieFileTest() : qxtest::FileLayerTest(true) {}

    // Loaded by name from the folder; null when the load failed.
    CRefPtr<CGMovie> Load(const std::string& name, CQXRenderer* renderer = nullptr, MovieProgressFn progress = nullptr,
                          void* user = nullptr)
    {
        const std::u16string wide = qxtest::Wide(name);
        return CRefPtr<CGMovie>::Adopt(LoadMovieFile(wide.c_str(), renderer, nullptr, nullptr, progress, user));
    }
    CRefPtr<CGMovie> LoadBytes(const std::string& bytes, CQXRenderer* renderer = nullptr)
    {
        Put("movie.vs", bytes);
        return Load("movie.vs", renderer);
    }
    std::string Written(CGMovie& movie) { return BytesOf(movie, m_out); }

    qxtest::TempDir m_out;
};

} // namespace movietest
