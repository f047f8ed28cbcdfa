// A level names its pictures in its own data: a material that names a file
// above the data folder is refused and never read, while the level and its
// other pictures load as usual.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "container_support.h"
#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "objects/scene_objects.h"
#include "objects/static_object.h"
#include "platform/gfx/gfx_device.h"
#include "platform/image_encode.h"
#include "render/renderer.h"
#include "sample_renderer.h"
#include "support/core_records.h"
#include "support/record_files.h"

using namespace QX20;

namespace {

// These are the two picture colours. The test expects the allowed picture's colour on screen and
// the refused picture's colour nowhere at its place.
constexpr uint32_t kOkColour = 0xFFD02020u;
constexpr uint32_t kSecretColour = 0xFF00FF00u;

class LevelPictureNames : public objtest::SampleRendererTest {
protected:
    void PutPicture(const std::string& path, uint32_t argb)
    {
        // Writes an 8x8 picture of one colour (64 pixels) as PNG bytes at path.
        std::vector<uint8_t> png;
        ASSERT_TRUE(qxplat::EncodePng(std::vector<uint32_t>(64, argb).data(), 8, 8, false, &png));
        ASSERT_TRUE(qxtest::WriteFileBytes(path, png.data(), png.size()));
    }
    static CRefPtr<CGStaticLevelObject> Picture(CQXRenderer* r, const char16_t* name, const char16_t* texture, float x)
    {
        // Builds a visible, enabled static object at (x, 300, 10) with an 80x80 quad centred on
        // it, textured by the given file name.
        auto s = CRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject);
        s->SetName(name);
        s->SetGeometry(objtest::Quad(r, -40.0f, -40.0f, 40.0f, 40.0f, name, {}, texture).Get());
        s->SetRawPosition(x, 300.0f, 10.0f);
        s->m_nFlags = kFlagVisible | kFlagEnable;
        return s;
    }
    // The colour at the centre of the object's rectangle on the screen.
    uint32_t CentreOf(CGLevelFrame* scene, const char16_t* name)
    {
        // FindChild's result is adopted as a new reference. The world-space rectangle is used
        // because BackPixel reads screen pixels.
        auto o = CRefPtr<CGLevelObject>::Adopt(scene->FindChild(name));
        EXPECT_TRUE(o);
        CGRect rc{};
        if (!o || !o->GetBoundingRect(rc, true))
            return 0;
        return BackPixel(static_cast<int>((rc.left + rc.right) / 2), static_cast<int>((rc.top + rc.bottom) / 2));
    }
};

} // namespace

TEST_F(LevelPictureNames, AMaterialNamingAFileAboveTheDataFolderIsRefusedAndNeverRead)
{
    RegisterEventKinds();
    RegisterSceneObjects();
    // The data folder is two levels below m_dir, so "..\\..\\secret.png" from it names
    // m_dir/secret.png.
    std::filesystem::create_directories(std::filesystem::path(m_dir / "a/b"));
    PutPicture(m_dir / "secret.png", kSecretColour);
    PutPicture(m_dir / "a/b/ok.png", kOkColour);
    // The level's data folder holds the picture it may show; the secret lies two above.
    m_sampleHost.m_strData = qxtest::Wide(m_dir / "a/b");
    ASSERT_NE(StartOnSampleData(), nullptr);
    // Pointed at the data folder only after StartOnSampleData has returned a host.
    m_r->SetDataFolder();
    {
        auto level = CRefPtr<CGLevel>::Adopt(new CGLevel);
        auto scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
        scene->SetName(u"Scene");
        scene->AddChild(Picture(m_r, u"ok", u"ok.png", 300.0f).Get());
        // This texture name climbs two folders above the data folder, out of it.
        scene->AddChild(Picture(m_r, u"secret", u"..\\..\\secret.png", 700.0f).Get());
        level->SetRootFrame(scene.Get());
        level->InitLogic();
        level->SetActiveFrame(scene.Get());
        CGFile out;
        ASSERT_TRUE(out.Create(u"level.dat"));
        ASSERT_TRUE(WriteRecord(*level, out, &CGLevel::WriteLevelDataToFile));
        // The level is cleaned up before the read, so the only copy that can be drawn is the one
        // read from level.dat.
        level->CleanUp(nullptr);
    }

    // The trace is cleared so that only messages from this load are counted.
    rendertest::Trace().clear();
    auto level = CRefPtr<CGLevel>::Adopt(CGLevel::CreateFromFile(u"level.dat", m_r, nullptr, nullptr));
    ASSERT_TRUE(level);
    int refusals = 0;
    for (const std::string& line : rendertest::Trace())
        refusals += line.rfind("Refused data file name <..\\..\\secret.png>", 0) == 0 ? 1 : 0;
    // At least one refusal for the climbing name must appear, and the load must still succeed.
    EXPECT_GE(refusals, 1);

    // The loaded level is drawn into the back buffer so that the pixels at both objects' centres
    // can be read.
    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    level->Draw(m_r);
    m_r->EndScene();
    CGLevelFrame* scene = level->PeekActiveFrame();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(CentreOf(scene, u"ok"), kOkColour);
    // The refused texture is never read, so whatever is drawn there cannot carry its colour.
    EXPECT_NE(CentreOf(scene, u"secret"), kSecretColour);
    level->CleanUp(nullptr);
}
