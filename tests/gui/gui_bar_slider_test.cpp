// The progress bar (its record, range and fill in pixels on the software
// device) and the slider (its record, the value from presses and drags, the
// posted values and a slider moved by its own position).

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "core/file.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "gui_controls_support.h"
#include "platform/image_encode.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

namespace guitest {
namespace {

// ---------------------------------------------------------------- progress bar

std::string BarRecord(const std::u16string& texture)
{
    // The record is the common control header, then version 1, the texture name, the bar
    // rectangle, fill mode 4, two colours, a zero outline byte, the fill range 0.2 to 0.8 and the
    // picture rectangle (16, 0, 32, 1). The test below reads mode 4 back as nFill_CenterToLR and
    // 32 as the picture's right edge.
    return CommonRecord(u"progress", kGUICtrl_Visible, {}, GUICLSID_ProgressBar, kGUIState_Normal) + I32(1) +
           Str(texture) + F32(-50) + F32(-5) + F32(50) + F32(5) + F32(0) +  // bar
           I32(4) + I32(0xFF00FF00) + I32(0xFFFFFFFF) + Byte(0) +          // mode, colours, no outline
           F32(0.2f) + F32(0.8f) +                                         // range
           I32(16) + I32(0) + I32(32) + I32(1);                            // picture rectangle
}

TEST(GUIProgressBarRecord, RoundTripsAndStartsEmpty)
{
    const std::string bytes = BarRecord(u"bar.png");
    ControlTree t = ReadControl(bytes);
    ASSERT_TRUE(t);
    auto* bar = dynamic_cast<CGUIProgressBar3*>(t.Get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->m_nFillMode, CGUIProgressBar3::nFill_CenterToLR);
    EXPECT_EQ(bar->m_rcTexCoordInPixels.right, 32);
    // The stored range 0.2 to 0.8 does not move the starting position: a freshly read bar reports
    // 0.
    EXPECT_EQ(bar->GetPos(), 0.0f);
    EXPECT_EQ(bar->PeekTexture(), nullptr);  // no renderer while reading
    EXPECT_EQ(Written(*bar), bytes);
    SweepDamaged(bytes);
}

TEST(GUIProgressBarRecord, TheFillStaysInItsRange)
{
    auto bar = CRefPtr<CGUIProgressBar3>::Adopt(new CGUIProgressBar3());
    // Each pair is a value given to SetPos and the value GetPos must return under the default
    // range. 1.5 is held at 1.0, -1.0 at 0.0, and 0.25 passes unchanged.
    const std::pair<float, float> defaults[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (auto [set, held] : defaults) {
        bar->SetPos(set);
        EXPECT_EQ(bar->GetPos(), held) << set;
    }
    bar->m_fFillMin = 0.2f;
    bar->m_fFillMax = 0.8f;
    // With the range set to 0.2 to 0.8, command 4 with no control id moves the position to the top
    // of the range. Command 12 addressed to "progress_" moves it to the bottom. A command
    // addressed to "other" is refused and returns false.
    EXPECT_TRUE(bar->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 4, nullptr, 0));  // "DoFill"
    EXPECT_EQ(bar->GetPos(), 0.8f);
    EXPECT_TRUE(bar->OnSystemMessage(u"progress_", c_nGUIMsg3_Command, 12, nullptr, 0));  // "Reset"
    EXPECT_EQ(bar->GetPos(), 0.2f);
    EXPECT_FALSE(bar->OnSystemMessage(u"other", c_nGUIMsg3_Command, 4, nullptr, 0));
    // A range upside down holds its maximum.
    bar->m_fFillMin = 0.9f;
    bar->m_fFillMax = 0.1f;
    bar->SetPos(0.5f);
    EXPECT_EQ(bar->GetPos(), 0.1f);
    bar->Clear();
}

// These are the four ARGB colours of the test picture, one for each 16-texel band. The probes
// compare back-buffer pixels against them.
constexpr uint32_t kBands[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

class GUIProgressBarPixels : public rendertest::RendererTest {
protected:
    // The order matters. The fixture is set up first, then the temporary directory becomes the
    // current folder so that the bare name "bands.png" resolves. Then the device is started, and
    // only then is the 64 x 1 picture written there. The bar has no border and a white fill
    // colour, under which the textured cases expect the band colours unchanged.
    void SetUp() override
    {
        RendererTest::SetUp();
        m_root = qxtest::Wide(m_dir.Path());
        ASSERT_TRUE(SetCurrentFolder(m_root.c_str(), true));
        ASSERT_NE(Start(1920, 1080), nullptr);
        // 64 x 1: four bands of 16 texels, red, green, blue, yellow.
        std::vector<uint32_t> pixels(64);
        for (int i = 0; i < 64; ++i)
            pixels[static_cast<size_t>(i)] = kBands[i / 16];
        std::vector<uint8_t> png;
        ASSERT_TRUE(qxplat::EncodePng(pixels.data(), 64, 1, true, &png));
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "bands.png", png.data(), png.size()));
        m_bar = CRefPtr<CGUIProgressBar3>::Adopt(new CGUIProgressBar3());
        m_bar->m_blShowBorder = false;
        m_bar->m_dwColor = 0xFFFFFFFFu;
    }
    // The bar, which may hold a texture loaded through m_r, is cleared and released before the
    // renderer fixture is torn down. The home folder global is freed last.
    void TearDown() override
    {
        m_bar->Clear();
        m_bar.Reset();
        RendererTest::TearDown();
        g_HomeFolder.Free();
    }
    // Each call clears the whole frame before drawing, so a probe sees only the case just drawn. A
    // false return from Draw fails the test.
    void DrawBar()
    {
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        EXPECT_TRUE(m_bar->Draw(m_r));
        ASSERT_EQ(m_r->EndScene(), S_OK);
    }
    // Only an exact match with the bar colour counts. A textured or blended pixel reads as
    // unfilled.
    bool Filled(int x, int y) const { return BackPixel(x, y) == m_bar->m_dwColor; }

    std::u16string m_root;
    CRefPtr<CGUIProgressBar3> m_bar;
};

// The fractional rectangle (10.7, 20.9, 100.2, 28.5) is cut to (10, 20, 100, 28), with the right
// and bottom edges exclusive. Pixels x 10..99 and y 20..27 are filled, while x 100 and y 28 are
// not.
TEST_F(GUIProgressBarPixels, TheBarRectangleIsCutToWholePixels)
{
    m_bar->m_rcBarRect = CGRect{10.7f, 20.9f, 100.2f, 28.5f, 0};
    m_bar->m_dwColor = 0xFFFF0000u;
    m_bar->SetPos(1.0f);
    DrawBar();
    // Drawn as (10, 20, 100, 28).
    EXPECT_TRUE(Filled(10, 20));
    EXPECT_TRUE(Filled(99, 27));
    EXPECT_FALSE(Filled(9, 24));
    EXPECT_FALSE(Filled(100, 24));
    EXPECT_FALSE(Filled(50, 28));
    EXPECT_FALSE(Filled(50, 19));
}

TEST_F(GUIProgressBarPixels, ModesFillTheirShareWithoutStretchingThePicture)
{
    m_bar->m_strTexFilename.Assign(u"bands.png");
    m_bar->m_rcTexCoordInPixels = CEditIntRect{0, 0, 64, 1};
    m_bar->LoadTexture(m_r);
    ASSERT_NE(m_bar->PeekTexture(), nullptr);
    // The pixel rectangle is divided by the texture size: 64 / 64 and 1 / 1 give (0, 0, 1, 1).
    EXPECT_EQ(m_bar->GetTexCoords(), (CGRect{0, 0, 1, 1, 0}));
    m_bar->m_rcBarRect = CGRect{100, 100, 200, 110, 0};

    struct Probe {
        int x;
        uint32_t seen;  // 0: not filled
    };
    struct Case {
        const char* what;
        int32_t mode;
        float fill;
        std::vector<Probe> probes;
    };
    // The bar spans x 100..200, so the full 64 texels span 100 units. Left to right at 0.5 fills
    // 100..150 with texels 0..32: x 110 hits texel 10 and x 140 hits texel 25.6. Right to left
    // fills 150..200 with texels 32..64. The centre mode fills 125..175 with texels 16..48: x 130
    // hits texel 19.2 (green) and x 170 hits texel 44.8 (blue). In every case the picture keeps
    // its full-bar scale instead of being squeezed.
    const Case cases[] = {
        {"left to right, half: the left half of the picture", 0, 0.5f,
         {{110, kBands[0]}, {140, kBands[1]}, {160, 0}}},
        {"right to left, half: the right half", 1, 0.5f, {{140, 0}, {160, kBands[2]}, {190, kBands[3]}}},
        {"from the centre, half: the middle 50 units show the middle half", 4, 0.5f,
         {{120, 0}, {130, kBands[1]}, {170, kBands[2]}, {180, 0}}},
        {"full", 0, 1.0f, {{105, kBands[0]}, {195, kBands[3]}}},
        {"an unknown mode draws no fill", 9, 1.0f, {{150, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_bar->m_nFillMode = c.mode;
        m_bar->SetPos(c.fill);
        DrawBar();
        for (const Probe& p : c.probes) {
            const uint32_t px = BackPixel(p.x, 105);
            // A probe with seen 0 must match none of the four bands. The cleared background is not
            // compared to a fixed value.
            if (p.seen)
                EXPECT_EQ(px, p.seen) << p.x;
            else
                EXPECT_TRUE(px != kBands[0] && px != kBands[1] && px != kBands[2] && px != kBands[3]) << p.x;
        }
    }
}

// Both a name leading out of the current folder and a file that is not there leave the bar with no
// texture and all-zero texture coordinates.
TEST_F(GUIProgressBarPixels, ANameTheLoaderRefusesLeavesAPlainFill)
{
    for (const char16_t* name : {u"../bands.png", u"missing.png"}) {
        m_bar->m_strTexFilename.Assign(name);
        m_bar->m_rcTexCoordInPixels = CEditIntRect{0, 0, 64, 1};
        m_bar->LoadTexture(m_r);
        EXPECT_EQ(m_bar->PeekTexture(), nullptr);
        EXPECT_EQ(m_bar->GetTexCoords(), CGRect{});
    }
    m_bar->m_rcBarRect = CGRect{0, 0, 0, 10, 0};  // no width: the share divides by 1
    m_bar->m_nFillMode = CGUIProgressBar3::nFill_CenterToLR;
    m_bar->SetPos(1.0f);
    // A bar with no width and a centre fill must still draw without failing.
    DrawBar();
    m_bar->m_rcBarRect = CGRect{100, 100, 200, 110, 0};
    m_bar->m_dwColor = 0xFF123456u;
    // Bottom to top at 0.5 on the rows 100..110 fills the lower half, 105..110. So y 108 carries
    // the plain colour and y 102 does not.
    m_bar->m_nFillMode = CGUIProgressBar3::nFill_BottomToTop;
    m_bar->SetPos(0.5f);
    DrawBar();
    EXPECT_TRUE(Filled(150, 108));
    EXPECT_FALSE(Filled(150, 102));
}

// ---------------------------------------------------------------- slider

std::string SliderRecord()
{
    // The record is the common header with the UI flag, version 1, the track (0, 0, 200, 20, 0),
    // three absent looks as zeros and an absent label.
    return CommonRecord(u"range", kGUICtrl_Visible | kGUICtrl_WantUI, {}, GUICLSID_RangeCtrl, kGUIState_Normal) +
           I32(1) + F32(0) + F32(0) + F32(200) + F32(20) + F32(0) +  // track
           I32(0) + I32(0) + I32(0) +                                 // thumb, normal and over looks
           I32(0);                                                    // label
}

TEST(GUISliderRecord, RoundTripsWithItsLooks)
{
    const std::string bytes = SliderRecord();
    ControlTree t = ReadControl(bytes);
    ASSERT_TRUE(t);
    auto* slider = dynamic_cast<CGUIRangeCtrl3*>(t.Get());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->m_rcSliderArea.right, 200.0f);
    EXPECT_EQ(Written(*slider), bytes);
    EXPECT_FALSE(slider->SetText(u"label"));  // no label
    EXPECT_EQ(slider->GetText(), nullptr);

    // The middle look is left empty, so the rewritten record mixes present and absent looks. That
    // record is then read back with a renderer, as records with looks are everywhere in these
    // tests.
    slider->SetGeometries(Quad(0, 0, 200, 20).Get(), nullptr, Quad(-5, -5, 5, 25).Get());
    const std::string withLooks = Written(*slider);
    ControlTree again = ReadControlWithRenderer(withLooks);
    ASSERT_TRUE(again);
    EXPECT_EQ(Written(*again.Get()), withLooks);
    SweepDamaged(withLooks);
}

// The track is 200 x 20 in the slider's own space. The position shifts it and the scale widens it,
// which lets the input tests press in window coordinates.
struct SliderWindow : ControlWindow {
    explicit SliderWindow(CGVector3 pos = {}, float scale = 1.0f)
    {
        auto made = CRefPtr<CGUIRangeCtrl3>::Adopt(new CGUIRangeCtrl3());
        made->SetID(u"range");
        made->m_rcSliderArea = CGRect{0, 0, 200, 20, 0};
        made->m_vPos = pos;
        made->m_vScale = CGVector3{scale, scale, 1};
        slider = Add(made);
    }
    // The values of the posted messages of one id, in order.
    std::vector<float> Posted(int32_t msgID)
    {
        std::vector<float> out;
        for (const CGUIMsg3& m : Messages())
            if (m.m_nMsgID == msgID)
                out.push_back(std::bit_cast<float>(m.m_nFlags));
        return out;
    }
    CGUIRangeCtrl3* slider = nullptr;
};

TEST(GUISliderInput, PressesAtTheEdgesAndTheCentre)
{
    struct Case {
        const char* what;
        CGVector3 pos;
        float scale;
        float x;
        float value;
    };
    // The value is (x - pos.x) / (200 * scale). Moved to 300, a press at 350 gives 50 / 200 =
    // 0.25. Scaled by 2 at 100, a press at 300 gives 200 / 400 = 0.5. Every press is 10 below
    // pos.y, in the middle of the track's height.
    const Case cases[] = {
        {"left edge", {}, 1, 0, 0.0f},
        {"centre", {}, 1, 100, 0.5f},
        {"right edge", {}, 1, 200, 1.0f},
        {"a slider moved by its position maps its own track", {300, 50, 0}, 1, 350, 0.25f},
        {"moved, at its right edge", {300, 50, 0}, 1, 500, 1.0f},
        {"scaled by two: the centre of its wider track", {100, 0, 0}, 2, 300, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SliderWindow w(c.pos, c.scale);
        w.Down(c.x, c.pos.y + 10);
        EXPECT_FLOAT_EQ(w.slider->GetValue(), c.value);
        ASSERT_EQ(w.Posted(c_nGUIMsg3_RangeCtrlChangePos).size(), 1u);
        EXPECT_EQ(w.Posted(c_nGUIMsg3_RangeCtrlChangePos)[0], w.slider->GetValue());
        EXPECT_TRUE(w.slider->GetCtrlStateFlags() & kGUIState_MouseOver);
    }
}

// The press at 20 gives 0.1, and the held moves to 50, 150 and 180 give 0.25, 0.75 and 0.9. The
// move with button flag 0 and the move to x 300 past the track's end post nothing. The release
// adds no change message and posts the final value once as a mouse-up message.
TEST(GUISliderInput, ADragPostsEveryMoveAndTheReleaseOnce)
{
    SliderWindow w;
    w.Down(20, 10);
    w.Move(50, 10, 1);
    w.Move(150, 10, 1);
    w.Move(160, 10, 0);  // not held: no change
    w.Move(300, 10, 1);  // off the track: no change
    w.Move(180, 10, 1);
    w.Up(180, 10);
    EXPECT_EQ(w.Posted(c_nGUIMsg3_RangeCtrlChangePos), (std::vector<float>{0.1f, 0.25f, 0.75f, 0.9f}));
    EXPECT_EQ(w.Posted(c_nGUIMsg3_RangeCtrlChangePosMouseUp), std::vector<float>{0.9f});

    // A release away from the track posts nothing and resets the look.
    w.Messages().clear();
    w.slider->OnLButtonUp(500, 500, 0);
    EXPECT_TRUE(w.Messages().empty());
    // After the release off the track, the over state is cleared and the normal state is set.
    EXPECT_EQ(w.slider->GetCtrlStateFlags() & (kGUIState_MouseOver | kGUIState_Normal), kGUIState_Normal);
}

// A track with zero width (left = right = 50) avoids dividing by zero. Points at or left of 50
// give 0, and points right of it give 1.
TEST(GUISliderInput, ATrackWithoutWidthAnswersZeroOrOne)
{
    auto slider = CRefPtr<CGUIRangeCtrl3>::Adopt(new CGUIRangeCtrl3());
    slider->m_rcSliderArea = CGRect{50, 0, 50, 20, 0};
    EXPECT_EQ(slider->ValueAt(40, 5), 0.0f);
    EXPECT_EQ(slider->ValueAt(50, 5), 0.0f);
    EXPECT_EQ(slider->ValueAt(60, 5), 1.0f);
    slider->Clear();
}

} // namespace
} // namespace guitest
