// The rule engine's sample level from the built sample data: a save of the
// loaded file gives its bytes back, and what it holds is seen on the screen
// (its objects are pictures at places of their own, and a line says what the
// level is). It is read here because its objects are scene classes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "core/string.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/level_records.h"
#include "level/target_string.h"
#include "objects/scene_objects.h"
#include "platform/text_convert.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/temp_dir.h"
#include "tools/sample_data/puzzle_showcase.h"

using namespace QX20;

namespace {

class SampleLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEventKinds();
        RegisterSceneObjects();
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
        m_shipped = qxtest::ReadFileBytes(QX_SAMPLE_DATA_DIR "/Common/data/sample_level.dat");
        ASSERT_FALSE(m_shipped.empty());
        qxtest::FileWith in(m_dir, m_shipped);
        m_level = leveltest::ReadLevel(in.f, {.pRenderer = m_renderer.Get()});
        ASSERT_TRUE(m_level);
    }
    void TearDown() override
    {
        if (m_level)
            m_level->CleanUp(nullptr);
        m_level.Reset();
        m_renderer.Reset();
    }

    qxtest::TempDir m_dir;
    CRefPtr<CQXRenderer> m_renderer;
    CRefPtr<CGLevel> m_level;
    std::string m_shipped;
};

} // namespace

TEST_F(SampleLevel, SavesAsItWasShipped)
{
    CGString path;
    m_level->PeekActiveFrame()->GetPath(path);
    EXPECT_EQ(std::u16string(path.c_str()), u"Inventory\\Scene\\");
    EXPECT_EQ(m_level->GetTargetCount(), 2);
    const std::string saved = leveltest::SavedLevel(m_dir, *m_level);
    EXPECT_EQ(saved, m_shipped);
}

TEST_F(SampleLevel, ItsObjectsArePicturesOfTheirOwnAndALineSaysWhatItIs)
{
    CGLevelFrame* scene = m_level->PeekActiveFrame();
    std::vector<CGRect> places;
    for (const char16_t* name : {u"key", u"coin", u"lamp", u"chest"}) {
        SCOPED_TRACE(qxplat::Utf16ToUtf8(name));
        auto object = CRefPtr<CGLevelObject>::Adopt(scene->FindChild(name));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetTypeID(), LOTID_Static);
        EXPECT_TRUE(IsObjectShown(object.Get()));
        CGRect r;
        ASSERT_TRUE(object->GetBoundingRect(r, true));
        EXPECT_GE(r.right - r.left, 32.0f);
        EXPECT_TRUE(r.left >= 0.0f && r.right <= 1024.0f && r.top >= 0.0f && r.bottom <= 768.0f);
        for (const CGRect& other : places)
            EXPECT_TRUE(r.right <= other.left || other.right <= r.left || r.bottom <= other.top ||
                        other.bottom <= r.top)
                << "over another object";
        places.push_back(r);
    }
    auto note = CRefPtr<CGLevelObject>::Adopt(scene->FindChild(u"sample_level_note"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->GetTypeID(), LOTID_TextString);
    EXPECT_TRUE(IsObjectShown(note.Get()));
}

// Under the in-game frame the level's targets are listed at the top left:
// each reads as words of the language, not as its raw id, and the line that
// says what the level is stands below that list and the frame's other parts
// at the top, so that neither prints over the other.
TEST_F(SampleLevel, ItsTargetsReadAsWordsAndItsLineStandsBelowTheFramesTopParts)
{
    for (const char* language : {"English", "French"}) {
        CStrLocTable table;
        const std::string file = std::string(QX_SAMPLE_DATA_DIR "/") + language + "/strings.loc";
        ASSERT_TRUE(table.Load(qxplat::Utf8ToUtf16(file.c_str(), file.size()).c_str(), false)) << language;
        ASSERT_EQ(m_level->GetTargetCount(), 2);
        for (int i = 0; i < m_level->GetTargetCount(); ++i) {
            auto target = CRefPtr<CGTargetString>::Adopt(m_level->GetTarget(i));
            ASSERT_TRUE(target);
            const char16_t* words = table.GetValue(target->m_strTextID.c_str());
            EXPECT_NE(words, nullptr) << language << ": no text for " << qxplat::Utf16ToUtf8(target->m_strTextID.c_str());
        }
    }
    auto note = CRefPtr<CGLevelObject>::Adopt(m_level->PeekActiveFrame()->FindChild(u"sample_level_note"));
    ASSERT_TRUE(note);
    const float top = note->GetPosition().y;
    for (const sampledata::ShowcaseFramePart& part : sampledata::kShowcaseFrameParts)
        if (part.rect.top < 384)  // the parts along the top of the screen
            EXPECT_GE(top, part.rect.bottom) << "the line starts over " << part.what;
}
