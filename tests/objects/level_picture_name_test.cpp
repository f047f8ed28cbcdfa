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
#include "render/renderer_fixture.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

constexpr uint32_t kOkColour = 0xFFD02020u;
constexpr uint32_t kSecretColour = 0xFF00FF00u;

// Effects from the sample data, pictures from the level's own data folder,
// each made the file layer's home as the game's host does.
class DataHost : public rendertest::RecordingHost {
public:
    void SetEffectFolder(bool) override { SetCurrentFolder(qxtest::Wide(QX_SAMPLE_DATA_DIR "/Common/csh").c_str(), true); }
    void SetDataFolder() override { SetCurrentFolder(m_strData.c_str(), true); }
    std::u16string m_strData;
};

class LevelPictureNames : public rendertest::RendererTest {
protected:
    void TearDown() override
    {
        rendertest::RendererTest::TearDown();
        g_HomeFolder.Free();
    }
    CQXRenderer* StartOnData(const std::string& data)
    {
        m_dataHost.m_strData = qxtest::Wide(data);
        qxplat::SetDesktopSizeOverride(1920, 1080);  // windowed, 1024 x 768
        m_hwnd = qxplat::CreateWindow(kClass, u"Test", qxplat::WS_OVERLAPPEDWINDOW | qxplat::WS_VISIBLE, 0, 0, 640,
                                      480, nullptr);
        EXPECT_NE(m_hwnd, nullptr);
        m_r = QXRender_CreateQXRenderer(&m_dataHost, nullptr, m_hwnd);
        if (m_r)
            m_r->SetDataFolder();
        return m_r;
    }

    void PutPicture(const std::string& path, uint32_t argb)
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(qxplat::EncodePng(std::vector<uint32_t>(64, argb).data(), 8, 8, false, &png));
        ASSERT_TRUE(qxtest::WriteFileBytes(path, png.data(), png.size()));
    }
    static CRefPtr<CGStaticLevelObject> Picture(CQXRenderer* r, const char16_t* name, const char16_t* texture, float x)
    {
        auto s = CRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject);
        s->SetName(name);
        s->SetGeometry(objtest::Quad(r, -40.0f, -40.0f, 40.0f, 40.0f, name, {}, texture).Get());
        s->SetRawPosition(x, 300.0f, 10.0f);
        s->m_nFlags = kFlagVisible | kFlagEnable;
        return s;
    }
    DataHost m_dataHost;

    uint32_t Pixel(int x, int y)
    {
        qxplat::GfxSurface* back = nullptr;
        EXPECT_EQ(m_r->GetDevice()->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back), qxplat::D3D_OK);
        const uint32_t c = back->Image().ReadArgb(static_cast<unsigned>(x), static_cast<unsigned>(y));
        back->Release();
        return c;
    }
    // The colour at the centre of the object's rectangle on the screen.
    uint32_t CentreOf(CGLevelFrame* scene, const char16_t* name)
    {
        auto o = CRefPtr<CGLevelObject>::Adopt(scene->FindChild(name));
        EXPECT_TRUE(o);
        CGRect rc{};
        if (!o || !o->GetBoundingRect(rc, true))
            return 0;
        return Pixel(static_cast<int>((rc.left + rc.right) / 2), static_cast<int>((rc.top + rc.bottom) / 2));
    }
};

} // namespace

TEST_F(LevelPictureNames, AMaterialNamingAFileAboveTheDataFolderIsRefusedAndNeverRead)
{
    RegisterEventKinds();
    RegisterSceneObjects();
    std::filesystem::create_directories(std::filesystem::path(m_dir / "a/b"));
    PutPicture(m_dir / "secret.png", kSecretColour);
    PutPicture(m_dir / "a/b/ok.png", kOkColour);
    ASSERT_NE(StartOnData(m_dir / "a/b"), nullptr);
    {
        auto level = CRefPtr<CGLevel>::Adopt(new CGLevel);
        auto scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
        scene->SetName(u"Scene");
        scene->AddChild(Picture(m_r, u"ok", u"ok.png", 300.0f).Get());
        scene->AddChild(Picture(m_r, u"secret", u"..\\..\\secret.png", 700.0f).Get());
        level->SetRootFrame(scene.Get());
        level->InitLogic();
        level->SetActiveFrame(scene.Get());
        CGFile out;
        ASSERT_TRUE(out.Create(u"level.dat"));
        ASSERT_TRUE(level->WriteLevelDataToFile(&out, nullptr, nullptr));
        level->CleanUp(nullptr);
    }

    rendertest::Trace().clear();
    auto level = CRefPtr<CGLevel>::Adopt(CGLevel::CreateFromFile(u"level.dat", m_r, nullptr, nullptr));
    ASSERT_TRUE(level);
    int refusals = 0;
    for (const std::string& line : rendertest::Trace())
        refusals += line.rfind("Refused data file name <..\\..\\secret.png>", 0) == 0 ? 1 : 0;
    EXPECT_GE(refusals, 1);

    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    level->Draw(m_r);
    m_r->EndScene();
    CGLevelFrame* scene = level->PeekActiveFrame();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(CentreOf(scene, u"ok"), kOkColour);
    EXPECT_NE(CentreOf(scene, u"secret"), kSecretColour);
    level->CleanUp(nullptr);
}
