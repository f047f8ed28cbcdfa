// Every level the sample-data builder writes saves, loads and saves again to
// the same bytes: loading sorts frames and containers by depth, and a sort
// that moved children of equal depth would change the file at every save.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_object_factory.h"
#include "level/level_records.h"
#include "level/rule_support.h"
#include "objects/scene_objects.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "render/renderer.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

std::vector<std::string> SampleLevels()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(QX_SAMPLE_DATA_DIR "/Common/data", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".dat")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SampleLevelResave : public ruletest::LogInTempDir {
protected:
    void SetUp() override
    {
        LogInTempDir::SetUp();
        RegisterEventKinds();
        RegisterSceneObjects();
        // The puzzle showcases are sample levels too.
        RegisterTilePuzzles();
        RegisterPlacementPuzzles();
        RegisterLogicPuzzles();
        RegisterMemoryPuzzles();
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    }
    void TearDown() override
    {
        m_renderer.Reset();
        LogInTempDir::TearDown();
    }

    // The bytes of the level read from `bytes`, written again; empty when it
    // does not load.
    std::string Resaved(const std::string& bytes)
    {
        qxtest::FileWith in(m_dir, bytes);
        CRefPtr<CGLevel> level = leveltest::ReadLevel(in.f, {.pRenderer = m_renderer.Get()});
        if (!level)
            return {};
        const std::string out = leveltest::SavedLevel(m_dir, *level);
        level->CleanUp(nullptr);
        return out;
    }

    CRefPtr<CQXRenderer> m_renderer;
};

} // namespace

TEST_F(SampleLevelResave, EverySampleLevelSavesLoadsAndSavesToTheSameBytes)
{
    const std::vector<std::string> levels = SampleLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_NE(std::find(levels.begin(), levels.end(), "showcase_controls.dat"), levels.end());
    for (const std::string& name : levels) {
        SCOPED_TRACE(name);
        const std::string shipped = qxtest::ReadFileBytes(QX_SAMPLE_DATA_DIR "/Common/data/" + name);
        ASSERT_FALSE(shipped.empty());
        const std::string first = Resaved(shipped);
        ASSERT_FALSE(first.empty()) << "does not load";
        const std::string second = Resaved(first);
        EXPECT_EQ(second.size(), first.size());
        EXPECT_TRUE(second == first) << "the second save differs";
    }
}
