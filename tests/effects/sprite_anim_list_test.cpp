#include "effects/sprite_anim_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QX20;

namespace {

// A non-looping animation of two 0.1 s frames, or a looping one.
CRefPtr<CGSpriteAnimation> TwoFrames(bool looping)
{
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    for (int i = 0; i < 2; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = 0.1f;
        anim->AddFrame(frame.Get());
    }
    anim->SetFlags(looping ? SpriteAnim_PlayLooping : 0);
    return anim;
}

TEST(SpriteAnimList, PlayCountsEndEntries)
{
    struct Case {
        const char* name;
        bool looping;
        int plays;
        std::vector<int> counts;  // entries left after each update of 0.13 s
    };
    // Non-looping: the animation ends in the second update and counts down
    // once per update from then on. Looping: it wraps in the second update,
    // loses the ended bit at the step to frame 1 in the third, and wraps again
    // in the fourth.
    const std::vector<Case> cases = {
        {"one play ends in the update that ends it", false, 1, {1, 0}},
        {"two plays: one update later", false, 2, {1, 1, 0}},
        {"zero: removed at the next update", false, 0, {0}},
        {"negative: stays", false, -1, {1, 1, 1, 1}},
        {"looping, two plays", true, 2, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        auto anim = TwoFrames(c.looping);
        CGSpriteAnimInstanceArray list;
        ASSERT_TRUE(list.Add(anim.Get(), {1, 2, 3}, c.plays));
        EXPECT_EQ(anim->GetRefCount(), 2) << "the list holds the animation itself";
        for (size_t step = 0; step < c.counts.size(); ++step) {
            list.Update(0.13f);
            EXPECT_EQ(list.GetCount(), c.counts[step]) << c.name << ", update " << step + 1;
        }
        EXPECT_EQ(anim->GetRefCount(), list.GetCount() + 1) << c.name;
    }
}

TEST(SpriteAnimList, EntriesRemovedDuringAnUpdateSkipNone)
{
    CGSpriteAnimInstanceArray list;
    std::vector<CRefPtr<CGSpriteAnimation>> anims;
    for (int plays : {1, 0, 1, -1, 0, 1}) {
        anims.push_back(TwoFrames(false));
        ASSERT_TRUE(list.Add(anims.back().Get(), {}, plays));
    }
    list.Update(0.25f);  // every animation ends in this update
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->m_nPlayCount, -1);
    EXPECT_EQ(list.GetAt(0)->m_pAnim, anims[3].Get());
    EXPECT_EQ(anims[1]->GetCurrentFrame(), 0) << "a zero count is removed without an update";
}

TEST(SpriteAnimList, AccessorsAndBadArguments)
{
    CGSpriteAnimInstanceArray list;
    EXPECT_FALSE(list.Add(nullptr, {}, 1));
    EXPECT_EQ(list.GetCount(), 0);
    auto anim = TwoFrames(false);
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(list.Add(anim.Get(), {static_cast<float>(i), 0, 0}, 1));
    EXPECT_EQ(list.GetAt(8)->m_vPos.x, 8.0f);
    EXPECT_EQ(list.GetAt(9), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    CGSpriteAnimation* got = list.GetAt(0)->GetAnim();
    EXPECT_EQ(got, anim.Get());
    got->Release();
    EXPECT_FALSE(list.RemoveAt(9));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(list.GetAt(0)->m_vPos.x, 1.0f) << "the gap closes";
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(anim->GetRefCount(), 1);
}

} // namespace
