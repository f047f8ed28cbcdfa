// The scene showcase drawn on a headless device: every visible picture of
// the scene changes the pixels of its bounding rectangle.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "objects/scene_objects.h"
#include "platform/gfx/gfx_device.h"
#include "sample_renderer.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/record_files.h"

using namespace QX20;

namespace {

class SceneShowcaseDrawing : public objtest::SampleRendererTest {
protected:
    // Whether any pixel of the rectangle differs from the cleared colour.
    bool Changed(const CGRect& rc, uint32_t cleared)
    {
        // The rectangle and the pixel around it (outlines lie on and beyond its edges).
        for (int y = static_cast<int>(rc.top) - 1; y <= static_cast<int>(rc.bottom) + 1; ++y)
            for (int x = static_cast<int>(rc.left) - 1; x <= static_cast<int>(rc.right) + 1; ++x)
                if (x >= 0 && y >= 0 && x < 1024 && y < 768 && BackPixel(x, y) != cleared)
                    return true;
        return false;
    }
};

} // namespace

TEST_F(SceneShowcaseDrawing, EveryVisibleObjectChangesThePixelsOfItsRectangle)
{
    RegisterEventKinds();
    RegisterSceneObjects();
    const std::u16string data = qxtest::Wide(QX_SAMPLE_DATA_DIR);
    ASSERT_NE(StartOnSampleData(), nullptr);
    CGFile file;
    ASSERT_TRUE(file.Open((data + u"/Common/data/showcase_scene.dat").c_str()));
    CGLevel* level =
        qxtest::ReadOn(file, [](CGRecord& r) { return CGLevel::CreateFromRecord(r, nullptr); }, {.pRenderer = m_r});
    ASSERT_NE(level, nullptr);

    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    const uint32_t cleared = BackPixel(1000, 20);
    level->Draw(m_r);
    m_r->EndScene();

    CGLevelFrame* scene = level->PeekActiveFrame();
    ASSERT_NE(scene, nullptr);
    int checked = 0;
    for (int i = 0; i < scene->GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> o = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(i));
        // The captions draw in the level's fonts, which a level read without texts has not.
        if (!(o->m_nFlags & kFlagVisible) || o->GetTypeID() == LOTID_TextString)
            continue;
        CGRect rc{};
        ASSERT_TRUE(o->GetBoundingRect(rc, true)) << i;
        EXPECT_TRUE(Changed(rc, cleared)) << "object " << i << " (type " << o->GetTypeID() << ")";
        ++checked;
    }
    EXPECT_EQ(checked, 5);
    level->CleanUp(nullptr);
    level->Release();
}
