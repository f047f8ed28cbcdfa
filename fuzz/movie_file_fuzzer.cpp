// Whole movie files: CGMovie read with a renderer on the headless device and a
// sound manager that has no device. A movie that loads is played for a few
// frames, skipped through and drawn once into a rectangle and once in the
// authoring view, as the movie control and the application use it.

#include "core/file.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/headless_renderer.h"
#include "fuzz/sound_manager.h"
#include "movie/movie.h"
#include "render/renderer.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    CGFile file;
    if (!qxfuzz::OpenInput(file, data, size))
        return 0;
    CQXRenderer* renderer = qxfuzz::HeadlessRenderer();
    auto bare = CRefPtr<CQXRenderer>::Adopt(renderer ? nullptr : new CQXRenderer);
    qxfuzz::SoundManager sound;
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    if (movie->ReadForGUIManager(file, renderer ? renderer : bare.Get(), sound.Get(), nullptr, nullptr, nullptr,
                                 nullptr)) {
        movie->Play();
        for (int i = 0; i < 8; ++i)
            movie->Update(0.25f);
        movie->SkipForward();
        movie->SkipBack();
        movie->Update(0.25f);
        qxfuzz::DrawOnce([&](CQXRenderer* r) {
            movie->DrawInRect(r, CGRect{0, 0, 512, 384});
            movie->Draw(r);
        });
    }
    // Loaded or not, the chunks hold cycles with their layers until cleared.
    movie->Clear();
    movie.Reset();
    qxfuzz::FreeUnused();
    return 0;
}
