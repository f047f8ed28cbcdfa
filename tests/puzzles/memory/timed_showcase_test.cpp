// The timed games showcase played as a player plays it, on a mixer without a
// device: the melody is asked for with its "replay" button, answered wrong
// once, played again, saved and reloaded while it plays, and answered right
// with its buttons; the picture is rubbed with the button held through the
// level's own mouse calls, a save and a reload in the middle bringing the
// whole picture back; the scanner's coins are found by clicks where they
// hide; the flies are swatted where they hover, across a save and a reload,
// and the last one completes the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <cmath>

#include "platform/audio/audio.h"
#include "platform/messages.h"
#include "puzzles/memory/fly_fighters.h"
#include "puzzles/memory/scanner.h"
#include "puzzles/memory/sound_sequence.h"
#include "puzzles/memory/vector_cleaning.h"
#include "render/exp_geometry_r.h"
#include "render/sound/snd_manager.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

constexpr uint32_t kTimedMixRate = 44100;

class TimedShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        qxtest::PuzzleShowcaseTest::SetUp();
        // Start-up without a device keeps the folder; the test pulls the mixer.
        StartSampleSounds();
        ASSERT_TRUE(qxplat::AudioInitNoDevice(kTimedMixRate));
        ASSERT_TRUE(OpenShowcase("showcase_timed"));
    }

    // One tick of the level and its length of mixed sound.
    void TickAndMix(int n)
    {
        std::vector<float> out(2 * kTimedMixRate / 60);
        for (int i = 0; i < n; ++i) {
            Tick(1);
            qxplat::AudioRender(out.data(), kTimedMixRate / 60);
        }
    }

    // Plays on until the melody is idle again; false when it never gets there.
    bool ListenToTheEnd()
    {
        for (int i = 0; i < 600; ++i) {
            auto* g = FindAs<CGGameSoundLevelObject>(u"melody");
            if (!g)
                return false;
            if (g->GetState() == CGGameSoundLevelObject::kIdle)
                return true;
            TickAndMix(1);
        }
        return false;
    }

    // The centre of a button of the scene.
    void Press(const char16_t* name)
    {
        auto o = Find(name);
        ASSERT_NE(o.Get(), nullptr) << "no button";
        const CGVector3 p = o->GetPosition();
        Click(p.x, p.y);
        Tick(1);
    }

    // The swat takes the pointer from the frame, that is from the host's
    // window: the pointer is put there first, then the level is clicked.
    void SwatAt(float x, float y)
    {
        float bx = 0, by = 0, ax = 0, ay = 0;
        m_r->ClientToVirtual(0, 0, &bx, &by);
        m_r->ClientToVirtual(1, 1, &ax, &ay);
        qxplat::POINT client{};
        client.x = static_cast<decltype(client.x)>(std::lround((x - bx) / (ax - bx)));
        client.y = static_cast<decltype(client.y)>(std::lround((y - by) / (ay - by)));
        qxplat::NoteMousePosition(m_hwnd, client);
        Click(x, y);
    }

    // Strokes across the picture, row by row, with the button held, then the release.
    void Rub(const CGGameVectorCleaningLevelObject& g, float step)
    {
        const CGVector3 p = g.GetPosition();
        const CGRect& rc = g.m_rcGame;
        m_level->OnMouseMove(p.x + rc.left + 1, p.y + rc.top + 1, 0);
        m_level->OnMouseLBtnDown(p.x + rc.left + 1, p.y + rc.top + 1, 1);
        for (float y = rc.top + 1; y < rc.bottom; y += step)
            for (float x = rc.left + 1; x < rc.right; x += step) {
                m_level->OnMouseMove(p.x + x, p.y + y, 1);
                Tick(1);
            }
        m_level->OnMouseLBtnUp(p.x + rc.left + 1, p.y + rc.top + 1, 0);
        Tick(1);
    }
};

// The same showcase on a machine without sound: the manager has no output
// and no mixer runs at all, as in a game that started silent.
class SilentTimedShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        qxtest::PuzzleShowcaseTest::SetUp();
        EXPECT_FALSE(StartSampleSounds());
        ASSERT_TRUE(OpenShowcase("showcase_timed"));
    }

    CGVector3 At(const char16_t* name) const
    {
        auto o = Find(name);
        return o ? o->GetPosition() : CGVector3{-100.0f, -100.0f, 0.0f};
    }
    void Press(const char16_t* name)
    {
        const CGVector3 p = At(name);
        Click(p.x, p.y);
        Tick(1);
    }
    // Which tone buttons show their light in the drawn frame: the light is a
    // frame just around the button, so a point a little left of the button.
    std::vector<bool> LitButtons()
    {
        DrawFrame();
        std::vector<bool> lit;
        for (const char16_t* button : {u"melody_0", u"melody_1", u"melody_2"}) {
            const CGVector3 p = At(button);
            const uint32_t c = BackPixel(static_cast<int>(p.x) - 38, static_cast<int>(p.y));
            lit.push_back(((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xA0);
        }
        return lit;
    }
    // Ticks until the melody is idle, noting the order in which the buttons
    // light up and for how many ticks each stays lit.
    bool Listen(std::vector<int>& order, std::vector<int>& ticksLit)
    {
        ticksLit.assign(3, 0);
        std::vector<bool> before(3, false);
        for (int t = 0; t < 600; ++t) {
            const std::vector<bool> now = LitButtons();
            for (int i = 0; i < 3; ++i) {
                if (now[i] && !before[i])
                    order.push_back(i);
                ticksLit[i] += now[i] ? 1 : 0;
            }
            before = now;
            auto* g = FindAs<CGGameSoundLevelObject>(u"melody");
            if (!g)
                return false;
            if (g->GetState() == CGGameSoundLevelObject::kIdle && !now[0] && !now[1] && !now[2]) {
                Tick(2);  // the idle puzzle lets go of the sounds it played
                return true;
            }
            Tick(1);
        }
        return false;
    }
};

} // namespace

// Without a sound output the tones still last their length: "replay" lights
// the buttons one after another in the melody's order, a wrong answer shows
// the cross until the melody has been played again, and the right answers
// show the tick.
TEST_F(SilentTimedShowcase, TheMelodyLightsItsButtonsAndShowsTheAnswersWithoutSound)
{
    auto* melody = FindAs<CGGameSoundLevelObject>(u"melody");
    ASSERT_NE(melody, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(melody->PeekSound(i), nullptr) << "a tone is missing without an output";
        EXPECT_NEAR(melody->PeekSound(i)->GetLength(), 0.2f, 0.001f);
    }
    EXPECT_EQ(LitButtons(), std::vector<bool>(3, false));

    Press(u"melody_replay");
    std::vector<int> order, ticksLit;
    ASSERT_TRUE(Listen(order, ticksLit)) << "the melody never ended";
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1}));
    for (int i = 0; i < 3; ++i)  // a fifth of a second at 60 ticks a second
        EXPECT_TRUE(ticksLit[i] >= 10 && ticksLit[i] <= 14) << "button " << i << " lit " << ticksLit[i];

    // The wrong answer: its button lights, the cross shows through the replay.
    EXPECT_EQ(PixelsDrawnBy(u"melody_wrong"), 0);
    Press(u"melody_1");
    EXPECT_GT(PixelsDrawnBy(u"melody_wrong"), 200) << "a wrong answer shows nothing";
    EXPECT_TRUE(LitButtons()[1]);
    order.clear();
    Tick(30);
    EXPECT_GT(PixelsDrawnBy(u"melody_wrong"), 200);
    ASSERT_TRUE(Listen(order, ticksLit));
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1})) << "the replay";
    EXPECT_EQ(PixelsDrawnBy(u"melody_wrong"), 0) << "the cross stays after the replay";

    // The right answers each light their button; the last one shows the tick.
    EXPECT_EQ(PixelsDrawnBy(u"melody_done"), 0);
    for (const char16_t* answer : {u"melody_0", u"melody_2", u"melody_1"}) {
        Press(answer);
        const int n = answer[7] - u'0';
        EXPECT_TRUE(LitButtons()[static_cast<size_t>(n)]) << "answer " << n;
        Tick(20);
    }
    Tick(5);
    EXPECT_GT(PixelsDrawnBy(u"melody_done"), 200) << "the solved melody shows nothing";
}

// The flies stand out from the dark field, their bodies, not only their
// wings; each hovers on its own spot whatever weave the start drew, so a
// player (and a script) finds it there.
TEST_F(SilentTimedShowcase, TheFliesHoverOnTheirSpotsAndTheirBodiesShowOnTheDarkField)
{
    Tick(1);
    for (const char16_t* name : {u"flies", u"flies_b"}) {
        auto* flies = FindAs<CGGameFlyFightersLevelObject>(name);
        ASSERT_NE(flies, nullptr);
        ASSERT_EQ(flies->GetFlyCount(), 1);
    }
    Tick(70);  // faded in
    DrawFrame();
    for (const char16_t* name : {u"flies", u"flies_b"}) {
        auto* flies = FindAs<CGGameFlyFightersLevelObject>(name);
        const CGVector3 p = flies->GetPosition();
        const CGGameFlyFightersLevelObject::CGFly* f = flies->GetFly(0);
        EXPECT_NEAR(f->m_vInitPos.x + f->m_vPos.x, 0.0f, 0.01f);
        EXPECT_NEAR(f->m_vInitPos.y + f->m_vPos.y, 0.0f, 0.01f);
        const uint32_t c = BackPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        const uint32_t brightest = std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu});
        EXPECT_GT(brightest, 0x70u) << "fly body " << std::hex << c;
    }
}

// Rubbing the grime away uncovers the landscape that lies under it.
TEST_F(SilentTimedShowcase, RubbingUncoversTheLandscapeUnderTheGrime)
{
    auto* g = FindAs<CGGameVectorCleaningLevelObject>(u"rubbing");
    ASSERT_NE(g, nullptr);
    CGRect rc;
    ASSERT_TRUE(g->GetBoundingRect(rc, true));
    for (int pass = 0; pass < 4 && !g->IsSolved(); ++pass) {
        m_level->OnMouseMove(rc.left + 1, rc.top + 1, 0);
        m_level->OnMouseLBtnDown(rc.left + 1, rc.top + 1, 1);
        for (float y = rc.top + 1; y < rc.bottom; y += 20.0f)
            for (float x = rc.left + 1; x < rc.right; x += 20.0f) {
                m_level->OnMouseMove(x, y, 1);
                Tick(1);
            }
        m_level->OnMouseLBtnUp(rc.right - 1, rc.bottom - 1, 0);
        Tick(1);
    }
    ASSERT_TRUE(g->IsSolved());
    m_level->OnMouseMove(10.0f, 10.0f, 0);  // the sponge off the picture
    Tick(1);
    DrawFrame();
    int black = 0, sky = 0, grass = 0, total = 0;
    for (int y = static_cast<int>(rc.top) + 4; y < static_cast<int>(rc.bottom) - 4; y += 2)
        for (int x = static_cast<int>(rc.left) + 4; x < static_cast<int>(rc.right) - 4; x += 2) {
            const uint32_t c = BackPixel(x, y);
            const uint32_t r = (c >> 16) & 0xFF, gr = (c >> 8) & 0xFF, b = c & 0xFF;
            ++total;
            black += std::max({r, gr, b}) < 0x30 ? 1 : 0;
            sky += b > 0xC0 && b > r ? 1 : 0;
            grass += gr > 0x80 && gr > r + 0x30 && gr > b + 0x30 ? 1 : 0;
        }
    EXPECT_LT(black, total / 50) << "the rubbed picture uncovers black";
    EXPECT_GT(sky, total / 5);
    EXPECT_GT(grass, total / 5);
}

TEST_F(TimedShowcase, AllFourPuzzlesCompleteTheLevelAcrossSavesAndReloads)
{
    auto* melody = FindAs<CGGameSoundLevelObject>(u"melody");
    ASSERT_NE(melody, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_NE(melody->PeekSound(i), nullptr) << "a tone did not load";
    EXPECT_NE(melody->PeekWrongSound(), nullptr);

    // The melody is asked for, played, and answered wrong at once: it plays again.
    Press(u"melody_replay");
    EXPECT_EQ(melody->GetState(), CGGameSoundLevelObject::kPlaying);
    ASSERT_TRUE(ListenToTheEnd());
    Press(u"melody_1");
    melody = FindAs<CGGameSoundLevelObject>(u"melody");
    EXPECT_EQ(melody->GetState(), CGGameSoundLevelObject::kWaitingToReplay);
    TickAndMix(40);
    EXPECT_EQ(melody->GetState(), CGGameSoundLevelObject::kPlaying);
    // Saved while it plays, it goes on after the reload.
    TickAndMix(3);
    ASSERT_TRUE(SaveAndReload());
    melody = FindAs<CGGameSoundLevelObject>(u"melody");
    ASSERT_NE(melody, nullptr);
    EXPECT_EQ(melody->GetState(), CGGameSoundLevelObject::kPlaying);
    ASSERT_TRUE(ListenToTheEnd());
    // 0, 2, 1: each right answer moves on, the last one solves (the level's
    // rule takes the solved bits and the level waits for the picture).
    Press(u"melody_0");
    Press(u"melody_2");
    melody = FindAs<CGGameSoundLevelObject>(u"melody");
    EXPECT_EQ(melody->GetPlace(), 2);
    Press(u"melody_1");
    TickAndMix(10);
    EXPECT_EQ(melody->GetState(), CGGameSoundLevelObject::kIdle);
    EXPECT_FALSE(IsComplete()) << "the picture is still to rub";

    auto* g = FindAs<CGGameVectorCleaningLevelObject>(u"rubbing");
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->m_pGeom, nullptr);
    EXPECT_EQ(g->m_pGeom->GetAverageVertexAlpha(), 1.0f);
    EXPECT_NE(g->GetCursor().texture.Peek(), nullptr) << "the cursor picture did not load";
    // The frame loads on demand: the picture gets its resources when shown.
    EXPECT_GT(PixelsDrawnBy(u"rubbing"), 240 * 240 * 9 / 10) << "the picture draws nothing";

    // A coarse pass takes part of the picture and does not finish it.
    g->m_fPenAlphaValue = 0.1f;
    Rub(*g, 80.0f);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_GT(g->m_fCurValue, 0.0f);
    // The rubbing is not saved: the picture comes back whole.
    ASSERT_TRUE(SaveAndReload());
    g = FindAs<CGGameVectorCleaningLevelObject>(u"rubbing");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_pGeom->GetAverageVertexAlpha(), 1.0f);
    EXPECT_FALSE(IsComplete());

    for (int pass = 0; pass < 4 && !g->IsSolved(); ++pass)
        Rub(*g, 20.0f);
    EXPECT_TRUE(g->IsSolved());
    Tick(30);
    EXPECT_FALSE(IsComplete()) << "the flies are still to swat";

    // The scanner: the shade covers the field, the pointer shows a coin
    // through the window, a click at each coin finds it, and after the delay
    // and the flight the search is solved.
    auto* scanner = FindAs<CGGameScannerLevelObject>(u"scanner");
    ASSERT_NE(scanner, nullptr);
    ASSERT_EQ(scanner->GetState(), CGGameScannerLevelObject::kSearching);
    const CGVector3 centre = scanner->GetWorldPos();
    for (int i = 0; i < scanner->GetChildCount(); ++i) {
        auto coin = CRefPtr<CGLevelObject>::Adopt(scanner->GetChild(i));
        const CGVector3 at = coin->GetPosition();
        m_level->OnMouseMove(centre.x + at.x, centre.y + at.y, 0);
        Tick(1);
        if (i == 0) {
            // The shade fills the field but for the window around the pointer,
            // where the coin under it shows in gold.
            EXPECT_GT(PixelsDrawnBy(u"scanner"), 400 * 240 / 2) << "the shaded field is not filled";
            DrawFrame();
            const uint32_t gold = BackPixel(static_cast<int>(centre.x + at.x), static_cast<int>(centre.y + at.y));
            EXPECT_GT((gold >> 16) & 0xFF, 0xC0u) << std::hex << gold;
            EXPECT_GT((gold >> 8) & 0xFF, 0x90u) << std::hex << gold;
            // The plane is drawn at depth 100 from a copy: the stored rectangle keeps its z.
            EXPECT_EQ(scanner->m_rcActiveRect.z, 0.0f);
        }
        Click(centre.x + at.x, centre.y + at.y);
        Tick(1);
        EXPECT_TRUE(CGGameScannerLevelObject::IsTargetFound(coin.Get())) << "the click missed the coin";
    }
    EXPECT_EQ(scanner->GetState(), CGGameScannerLevelObject::kDelay);
    Tick(120);
    EXPECT_EQ(scanner->GetState(), CGGameScannerLevelObject::kIdle);
    EXPECT_FALSE(IsComplete()) << "the flies are still to swat";

    // Each fly is swatted where it hovers, across a save and a reload (the
    // resumed game spawns a new fly at its first update).
    for (const char16_t* name : {u"flies", u"flies_b"})
        EXPECT_GT(PixelsDrawnBy(name), 100) << "a fly draws nothing";
    const auto swat = [&](const char16_t* name) {
        auto* flies = FindAs<CGGameFlyFightersLevelObject>(name);
        ASSERT_NE(flies, nullptr);
        ASSERT_EQ(flies->GetFlyCount(), 1);
        const CGGameFlyFightersLevelObject::CGFly* f = flies->GetFly(0);
        const CGVector3 p = flies->GetPosition();
        SwatAt(p.x + f->m_vInitPos.x + f->m_vPos.x, p.y + f->m_vInitPos.y + f->m_vPos.y);
        EXPECT_FALSE(flies->GetFly(0)->m_blActive) << "the swat missed";
    };
    swat(u"flies");
    ASSERT_TRUE(SaveAndReload());
    Tick(21);
    // The game already won stays won; the other one's fly is swatted now.
    EXPECT_FALSE(IsComplete());
    swat(u"flies_b");
    Tick(30);
    EXPECT_EQ(CompletedCount(), 1);
}
