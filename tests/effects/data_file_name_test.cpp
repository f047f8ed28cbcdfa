// Every loader of a file named by data refuses names that leave the data
// folders before it opens anything: the refusal is logged and the load fails
// as for a missing file.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "render/img_font.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "render/video/video_system.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

class DataFileNames : public qxtest::FileLayerTest {};

TEST_F(DataFileNames, EveryLoaderRefusesNamesOutsideTheDataFoldersWithALogLine)
{
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    const struct {
        const char* loader;
        std::function<bool(const char16_t*)> load;  // true when something loaded
    } loaders[] = {
        {"emitter", [&](const char16_t* n) { return CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(n, nullptr)).Get() != nullptr; }},
        {"animation", [&](const char16_t* n) { return CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(renderer.Get(), n)).Get() != nullptr; }},
        {"font", [](const char16_t* n) { return CRefPtr<CGImgFont>::Adopt(new CGImgFont)->LoadFromFile(n); }},
        {"video", [](const char16_t* n) {
             VideoSystemAddRef();
             VideoClipInfo info;
             const bool opened = VideoClipOpen(&info, n, false);
             if (opened)
                 VideoClipClose(info.clip);
             VideoSystemRelease();
             return opened;
         }},
        {"sound", [](const char16_t* n) {
             auto manager = CRefPtr<CGSndManager>::Adopt(new CGSndManager);
             auto sound = CRefPtr<CGBassSound>::Adopt(new CGBassSound(manager.Get(), 0));
             return sound->Load(n);
         }},
    };
    // The file exists one folder up, so only the check can stop the loader.
    Put("inner/.keep", "");
    Put("outside.bin", std::string(64, '\x01'));
    ASSERT_TRUE(SetCurrentFolder(Path("inner").c_str(), true));
    for (const auto& l : loaders) {
        for (const char16_t* name : {u"..\\outside.bin", u"inner\\..\\..\\outside.bin", u"C:\\outside.bin"}) {
            SCOPED_TRACE(std::string(l.loader) + " " + qxplat::Utf16ToUtf8(name));
            const std::string before = Get("inner/log.txt");
            EXPECT_FALSE(l.load(name));
            const std::string log = Get("inner/log.txt");
            ASSERT_GT(log.size(), before.size());
            EXPECT_NE(log.find(qxtest::Utf16Bytes(u"Refused data file name <" + std::u16string(name) + u">"), before.size()),
                      std::string::npos);
        }
    }
}

} // namespace
