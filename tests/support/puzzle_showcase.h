#pragma once
// Plays a built puzzle showcase level (tools/sample_data/puzzle_showcase.h)
// as the game plays it: opened from the sample data on a renderer whose host
// sets the data folders, with the level's texts, seeded and reset once as a
// level start does, driven through the level's own mouse calls and fixed
// ticks, saved and read back mid-play, and watched for LevelComplete.
//
// A puzzle's showcase test derives from PuzzleShowcaseTest, opens its level
// in SetUp and plays it; only tests that link the puzzle libraries and the
// built data (QX_SAMPLE_DATA_DIR) include it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_predicate.h"
#include "level/text_resources.h"
#include "level/user_handler.h"
#include "platform/audio/audio.h"
#include "render/sound/snd_manager.h"
#include "objects/sample_renderer.h"
#include "objects/scene_objects.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/tile_puzzles.h"

namespace qxtest {

// The "showcase_*" levels of the built data, without their ".dat", in order.
inline std::vector<std::string> SampleShowcaseLevels()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(QX_SAMPLE_DATA_DIR "/Common/data", ec)) {
        const std::string name = entry.path().stem().string();
        if (entry.is_regular_file() && entry.path().extension() == ".dat" && name.starts_with("showcase_"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Hears what the level reports: LevelComplete, and the names of the rules
// that ran, in order.
class ShowcaseHandler : public QX20::IUserHandler {
public:
    void HandleEvent(QX20::CGEvent* event) override
    {
        auto* cmd = dynamic_cast<QX20::CGCmdEvent*>(event);
        if (cmd && cmd->m_nCmdID == QX20::EGCEC_LevelComplete)
            ++m_nCompleted;
    }
    void OnHintInsideObject(QX20::CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float, float, uint32_t) override {}
    void OnPredicateExecuted(QX20::CGLogicPredicate* rule) override
    {
        m_arrRules.push_back(rule && rule->GetName() ? rule->GetName() : u"");
    }
    int CountRuns(const char16_t* rule) const
    {
        return static_cast<int>(std::count(m_arrRules.begin(), m_arrRules.end(), std::u16string(rule)));
    }

    int m_nCompleted = 0;
    std::vector<std::u16string> m_arrRules;
};

class PuzzleShowcaseTest : public objtest::SampleRendererTest {
protected:
    static constexpr float kTick = 1.0f / 60.0f;

    void SetUp() override
    {
        SampleRendererTest::SetUp();
        QX20::RegisterEventKinds();
        QX20::RegisterSceneObjects();
        QX20::RegisterTilePuzzles();
        QX20::RegisterPlacementPuzzles();
        QX20::RegisterLogicPuzzles();
        QX20::RegisterMemoryPuzzles();
        ASSERT_NE(StartOnSampleData(), nullptr);
        UseLanguage("English");
    }

    // The texts of a language of the sample (its folder's name): the folder
    // holds the string and font tables, as the game sets it. A level opened
    // after this shows them.
    void UseLanguage(const char* folder)
    {
        QX20::ClearSearchPaths();
        QX20::AddSearchPath(Wide(std::string(QX_SAMPLE_DATA_DIR "/") + folder).c_str());
        m_texts = QX20::CRefPtr<QX20::CGTextResources>::Adopt(new QX20::CGTextResources);
        m_texts->Init(m_r, Wide(QX_SAMPLE_DATA_DIR "/Common/data").c_str());
        m_texts->LoadStringTable(u"strings.loc", false);
        m_texts->LoadStringTable(u"fonts.loc", true);
    }
    void TearDown() override
    {
        CloseLevel();
        if (m_pSoundManager) {
            m_pSoundManager->CleanUp();
            m_pSoundManager->Release();
            m_pSoundManager = nullptr;
        }
        m_texts.Reset();
        QX20::ClearSearchPaths();
        QX20::SeedRandom(1);
        SampleRendererTest::TearDown();
    }

    // Opens "Common/data/<level>.dat" of the built data as a level start
    // does: read with its resources, the seed set, every object reset.
    bool OpenShowcase(const char* level, uint32_t seed = 1)
    {
        CloseLevel();
        QX20::CGFile file;
        const std::u16string path = Wide(std::string(QX_SAMPLE_DATA_DIR "/Common/data/") + level + ".dat");
        if (!file.Open(path.c_str()))
            return false;
        QX20::CGRecord r(file, QX20::CGRecord::Mode::Read, {.pRenderer = m_r, .pSoundManager = m_pSoundManager, .blLoadNow = true});
        if (!Adopt(QX20::CGLevel::CreateFromRecord(r, m_texts.Get())))
            return false;
        QX20::SeedRandom(seed);
        m_level->ResetObjects();
        return true;
    }

    // The object of that name in the active frame, or null.
    QX20::CRefPtr<QX20::CGLevelObject> Find(const char16_t* name) const
    {
        QX20::CGLevelFrame* frame = m_level ? m_level->PeekActiveFrame() : nullptr;
        return QX20::CRefPtr<QX20::CGLevelObject>::Adopt(frame ? frame->FindChild(name) : nullptr);
    }
    // Whether the object of that name in the active frame is shown.
    bool IsShown(const char16_t* name) const
    {
        auto o = Find(name);
        return o && (o->m_nFlags & QX20::kFlagVisible) != 0;
    }
    template <class T>
    T* FindAs(const char16_t* name) const
    {
        return dynamic_cast<T*>(Find(name).Get());
    }

    // Fixed ticks of the level, at most n; stops early once the level is complete.
    void Tick(int n = 10)
    {
        for (int i = 0; i < n && m_handler.m_nCompleted == 0; ++i)
            m_level->OnTimeUpdate(kTick);
    }

    // The pointer to the point, a press and a release, through the level.
    void Click(float x, float y)
    {
        m_level->OnMouseMove(x, y, 0);
        m_level->OnMouseLBtnDown(x, y, 1);
        m_level->OnMouseLBtnUp(x, y, 0);
    }

    // Draws the level into a black back buffer.
    void DrawFrame()
    {
        m_r->Clear(1.0f);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        m_r->ApplyTransforms();
        m_r->FillScreen(0xFF000000u);
        m_level->Draw(m_r);
        m_r->EndScene();
    }

    // Pixels of the object's bounds that change when it is hidden: what it draws there.
    int PixelsDrawnBy(const char16_t* name)
    {
        auto o = Find(name);
        QX20::CGRect rc;
        if (!o || !o->GetBoundingRect(rc, true))
            return -1;
        const int x0 = std::max(0, static_cast<int>(rc.left)), x1 = std::min(1024, static_cast<int>(rc.right));
        const int y0 = std::max(0, static_cast<int>(rc.top)), y1 = std::min(768, static_cast<int>(rc.bottom));
        std::vector<uint32_t> shown;
        DrawFrame();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                shown.push_back(BackPixel(x, y));
        const uint32_t flags = o->m_nFlags;
        o->m_nFlags &= ~QX20::kShownFlags;
        DrawFrame();
        o->m_nFlags = flags;
        int changed = 0;
        size_t i = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                changed += BackPixel(x, y) != shown[i++] ? 1 : 0;
        return changed;
    }

    // The gap between two objects' rectangles on the screen, the larger of
    // the two axes' (0 when they touch or cross); -1 when either is missing.
    float GapBetween(const char16_t* a, const char16_t* b) const
    {
        auto oa = Find(a), ob = Find(b);
        QX20::CGRect ra, rb;
        if (!oa || !ob || !oa->GetBoundingRect(ra, true) || !ob->GetBoundingRect(rb, true))
            return -1.0f;
        const float gx = std::max({0.0f, ra.left - rb.right, rb.left - ra.right});
        const float gy = std::max({0.0f, ra.top - rb.bottom, rb.top - ra.bottom});
        return std::max(gx, gy);
    }

    // For each goal shown beside a puzzle (a label or a picture): it draws,
    // and it lies within `near` screen pixels of the puzzle it belongs to.
    struct GoalBeside {
        const char16_t* goal;
        const char16_t* puzzle;
        float near;
    };
    void ExpectGoalsBeside(std::initializer_list<GoalBeside> goals)
    {
        Tick(2);
        for (const GoalBeside& g : goals) {
            std::string name;
            for (const char16_t* c = g.goal; *c; ++c)
                name += static_cast<char>(*c);  // the ids are ASCII
            SCOPED_TRACE(name);
            EXPECT_GT(PixelsDrawnBy(g.goal), 20) << "the goal is not drawn";
            const float gap = GapBetween(g.goal, g.puzzle);
            EXPECT_GE(gap, 0.0f);
            EXPECT_LE(gap, g.near) << "the goal lies away from its puzzle";
        }
    }

    // Saves the level as a saved game holds it and reads it back in its
    // place, without a reset (a resumed game goes on where it was).
    bool SaveAndReload()
    {
        QX20::CGMemBuffer saved;
        saved.Reserve(4096);
        saved.SetSize(0);
        {
            QX20::CGRecord w(saved, QX20::CGRecord::Mode::Write);
            if (!m_level->WriteLevelDataToFile(w) || !w.Ok())
                return false;
        }
        CloseLevel();
        saved.SetReadPos(0);
        QX20::CGRecord r(saved, QX20::CGRecord::Mode::Read, {.pRenderer = m_r, .pSoundManager = m_pSoundManager, .blLoadNow = true});
        return Adopt(QX20::CGLevel::CreateFromRecord(r, m_texts.Get()));
    }

    bool IsComplete() const { return m_handler.m_nCompleted > 0; }
    int CompletedCount() const { return m_handler.m_nCompleted; }

    // A sound manager on the sample sounds whose start finds no output device,
    // as on a machine without sound; it keeps its folder and cache. Answers
    // what the start answered. The fixture releases it.
    bool StartSampleSounds()
    {
        m_pSoundManager = new QX20::CGSndManager;
        qxplat::AudioSetFailInit(true);
        const bool started = m_pSoundManager->Initialize(Wide(QX_SAMPLE_DATA_DIR "/Common/audio").c_str(), nullptr);
        qxplat::AudioSetFailInit(false);
        return started;
    }

    void CloseLevel()
    {
        if (m_level)
            m_level->CleanUp(nullptr);
        m_level.Reset();
    }

    QX20::CRefPtr<QX20::CGLevel> m_level;
    QX20::CRefPtr<QX20::CGTextResources> m_texts;
    // Given by a showcase whose puzzles play sounds (StartSampleSounds); none by default.
    QX20::CGSndManager* m_pSoundManager = nullptr;
    ShowcaseHandler m_handler;

private:
    // Keeps a level just read (its reference taken over); false, cleaned up, for a failed read.
    bool Adopt(QX20::CGLevel* level)
    {
        if (!level)
            return false;
        m_level = QX20::CRefPtr<QX20::CGLevel>::Adopt(level);
        m_level->SetUserHandler(&m_handler);
        // As the game's level control does once the level has its texts: the
        // lines lay out in their fonts.
        m_level->UpdateTargetTexts();
        return true;
    }
};

} // namespace qxtest
