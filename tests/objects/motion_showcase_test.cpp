// The moving part of the media showcase as the sample builder wrote it: the
// video plays to its end and reports it, the path mover takes its object
// round the circle, and the templates hold "appear_default".

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "core/ref_counter.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_variable.h"
#include "motion_support.h"
#include "support/puzzle_showcase.h"
#include "objects/appear_effect_object.h"
#include "objects/path_object.h"
#include "objects/video_object.h"
#include "core/file.h"
#include "core/log.h"
#include "platform/file_api.h"
#include "render/video/video_system.h"

using namespace QX20;
using namespace motiontest;

namespace {

// The showcase file's path inside the built data folder; empty when it was not written.
std::string FindShowcase()
{
    std::error_code ec;
    const std::filesystem::path root(QX_SAMPLE_DATA_DIR);
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == "showcase_media.dat")
            return std::filesystem::relative(it->path(), root).string();
    }
    return {};
}

// The first object of that name in the frame or below it, with a new reference.
CGLevelObject* FindObject(CGLevelFrame* frame, const char16_t* name)
{
    if (!frame)
        return nullptr;
    if (CGLevelObject* found = frame->FindChild(name))
        return found;
    for (int i = 0; i < frame->GetFrameCount(); ++i)
        if (CGLevelObject* found = FindObject(frame->PeekFrame(i), name))
            return found;
    return nullptr;
}

// The file layer set up as the program has it, the log in a temporary folder.
class MotionShowcase : public qxtest::FileLayerTest {
protected:
    MotionShowcase() : FileLayerTest(true) {}
    void SetUp() override
    {
        FileLayerTest::SetUp();
        SetLogFolder(qxtest::Wide(m_dir.Path()).c_str());
        RegisterEventKinds();
        RegisterSceneObjects();
    }
    void TearDown() override
    {
        ShutdownLog();
        FileLayerTest::TearDown();
    }
};

} // namespace

TEST_F(MotionShowcase, TheVideoEndsThePathTurnsAndTheTemplateIsThere)
{
    const std::string name = FindShowcase();
    if (name.empty())
        GTEST_SKIP() << "showcase_media.dat is not among the built data";
    RendererWindow window;
    ASSERT_NE(window.Get(), nullptr);
    // Declared before the level, which keeps a plain pointer to it.
    qxtest::ShowcaseHandler handler;
    // As the program loads a level: from the folder the level lies in, which
    // also holds the files it names.
    const std::filesystem::path file = std::filesystem::path(QX_SAMPLE_DATA_DIR) / name;
    ASSERT_TRUE(SetCurrentFolder(qxtest::Wide(file.parent_path().string()).c_str(), true));
    std::u16string fileName = qxtest::Wide(file.filename().string());
    auto level = CRefPtr<CGLevel>::Adopt(CGLevel::CreateFromFile(fileName.c_str(), window.Get(), nullptr, nullptr));
    ASSERT_TRUE(level) << name;

    auto videoObject = CRefPtr<CGLevelObject>::Adopt(FindObject(level->PeekRootFrame(), u"showcase_video"));
    auto pathObject = CRefPtr<CGLevelObject>::Adopt(FindObject(level->PeekRootFrame(), u"showcase_path"));
    auto* video = dynamic_cast<CGVideoLevelObject*>(videoObject.Get());
    auto* path = dynamic_cast<CGPathLevelObject*>(pathObject.Get());
    ASSERT_NE(video, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(VideoClipIsValid(video->GetClip()));
    EXPECT_FALSE(video->IsClipPaused());  // saved playing: loading starts it
    ASSERT_EQ(path->GetChildCount(), 1);
    {
        // The object going round has a picture to be seen by.
        auto orbiter = CRefPtr<CGLevelObject>::Adopt(path->GetChild(0));
        CGRect box;
        ASSERT_TRUE(orbiter && orbiter->GetBoundingRect(box, true));
        EXPECT_GE(box.right - box.left, 16.0f);
        EXPECT_TRUE(IsObjectShown(orbiter.Get()));
    }
    auto appear = CRefPtr<CGLevelObject>::Adopt(level->PeekTemplatesFrame()->FindChild(u"appear_default"));
    // The builder adds it when the scene is already in the level that holds the templates.
    EXPECT_TRUE(appear) << "no appear_default in the templates";
    if (appear) {
        EXPECT_EQ(appear->GetTypeID(), LOTID_AppearEffect);
    }

    auto* frame = dynamic_cast<CGLevelFrame*>(video->GetLevelFrame());
    ASSERT_NE(frame, nullptr);
    auto end = CRefPtr<CGBasicLogicVariable>::Adopt(frame->FindVariable(u"showcase_video.OnVideoEnd"));
    ASSERT_TRUE(end);
    // Tick the level that shows the objects, and the video system, at a fixed step.
    level->SetActiveFrame(frame);
    const float start = path->GetEntry(0)->m_fCurLength;
    // A rule plays the clip again each time it reports its end, and takes
    // the report back in the same tick: its runs count the ends.
    level->SetUserHandler(&handler);
    for (int i = 0; i < 60; ++i) {  // three seconds: past the clip's end twice and half the circle
        VideoSystemUpdate(0.05f);
        video->GetClip()->WaitForFrames(qxplat::VideoManager::kDefaultPrecached, 2000);
        level->OnTimeUpdate(0.05f);
    }
    EXPECT_GE(handler.CountRuns(u"video_again"), 2) << "the clip ends, plays again and ends again";
    level->SetUserHandler(nullptr);
    EXPECT_GT(path->GetEntry(0)->m_fCurLength, start);
    EXPECT_GE(path->GetEntry(0)->m_nLastMarker, 0);  // the half-way marker was passed
    videoObject.Reset();
    pathObject.Reset();
    appear.Reset();
    level->CleanUp(nullptr);
}
