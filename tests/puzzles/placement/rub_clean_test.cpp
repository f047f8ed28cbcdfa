// The rub-clean picture on a renderer with a device and the sample effects,
// so that the mask blend runs: the share measured only on release or leave,
// dust only for a gain (and at least a twentieth of the template), the sound
// on its own timer, the cursor that follows a move with the button up, the
// editor's percent, the drawn picture, the self-skip without the mask blend,
// and the record against golden bytes, older versions and damaged copies.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/edit_params.h"
#include "objects/mini_game_records.h"
#include "effects/particle_systems.h"
#include "objects/sample_renderer.h"
#include "platform/image_encode.h"
#include "puzzles/placement/rub_clean.h"
#include "placement_support.h"
#include "render/exp_material.h"
#include "render/fx_manager.h"
#include "render/img.h"
#include "render/material.h"
#include "render/material_kinds.h"
#include "support/damaged_input.h"
#include "support/temp_dir.h"

using namespace QX20;
using namespace placementtest;

namespace {

using Rub = Counting<CGGameCleaningLevelObject>;

constexpr uint32_t kRubTop = 0xFFD02020u;     // red: dirty
constexpr uint32_t kRubBottom = 0xFF2040D0u;  // blue: rubbed clean
constexpr uint32_t kRubCursor = 0xFF20C040u;  // green

// The picture is 100 x 10 around (200, 100): column c of the mask lies
// under the level x 150.5 + c, and every row under y 95 .. 105.
constexpr float kRubX = 200.0f;
constexpr float kRubY = 100.0f;
float RubColumnX(int c) { return kRubX - 50.0f + static_cast<float>(c) + 0.5f; }

class RubCleanTest : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        SampleRendererTest::SetUp();
        RegisterEventKinds();
        RegisterPlacementPuzzles();
        const std::string data = m_dir / "rubdata";
        ASSERT_TRUE(std::filesystem::create_directories(data));
        PutRubPicture(data + "/top.png", std::vector<uint32_t>(1000, kRubTop), 100, 10);
        PutRubPicture(data + "/bottom.png", std::vector<uint32_t>(1000, kRubBottom), 100, 10);
        // One column of ten full pixels: a stroke at a column cleans it whole.
        PutRubPicture(data + "/pen_column.png", std::vector<uint32_t>(10, 0xFFFFFFFFu), 1, 10);
        // Two pixels, the upper one a little less than full: the lower one
        // laid over it gains only a little.
        PutRubPicture(data + "/pen_step.png", {0xFFFAFAFAu, 0xFFFFFFFFu}, 1, 2);
        PutRubPicture(data + "/cursor.png", std::vector<uint32_t>(16, kRubCursor), 4, 4);
        m_sampleHost.m_strData = qxtest::Wide(data);
        ASSERT_NE(StartOnSampleData(), nullptr);
        Holder() = m_r;
    }
    void TearDown() override
    {
        Holder() = nullptr;
        SampleRendererTest::TearDown();
    }

    static void PutRubPicture(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h)
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(qxplat::EncodePng(pixels.data(), w, h, true, &png));
        ASSERT_TRUE(qxtest::WriteFileBytes(path, png.data(), png.size()));
    }

    static CRefPtr<CGMaskExpMaterial> RubDescription()
    {
        auto d = CRefPtr<CGMaskExpMaterial>::Adopt(new CGMaskExpMaterial);
        d->m_pTexTop.Assign(u"top.png");
        d->m_pTexBtm.Assign(u"bottom.png");
        return d;
    }

    // A puzzle on the device renderer with the two pictures and a pen, reset.
    CRefPtr<Rub> RubGame(const char16_t* pen = u"pen_column.png")
    {
        auto g = CRefPtr<Rub>::Adopt(new Rub());
        g->m_vPos = {kRubX, kRubY, 5.0f};
        g->m_strPenFilename.Assign(pen);
        auto d = RubDescription();
        g->m_pMaterial = CreateRendererMaterial(d.Get(), m_r, true);
        g->SetDevices(m_r, nullptr);
        g->ResetGame();
        return g;
    }

    // Strokes over columns from .. to - 1 with the button held, then a release.
    static void Stroke(CGGameCleaningLevelObject& g, int from, int to, bool release = true)
    {
        g.OnMouseLBtnDown(RubColumnX(from), kRubY, 1);
        for (int c = from + 1; c < to; ++c)
            g.OnMouseMove(RubColumnX(c), kRubY, 1);
        if (release)
            g.OnMouseLBtnUp(RubColumnX(to - 1), kRubY, 0);
    }

    static void RubTick(CGLevelObject& g, int steps, float dt = 1.0f / 60.0f)
    {
        static int32_t stamp = 0;
        for (int i = 0; i < steps; ++i)
            g.Update(++stamp, dt);
    }

    // A dust template of count particles whose copies live on.
    static CRefPtr<CParticleSystem> Dust(int count)
    {
        auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
        ps->SetDeadIfNoAliveParticles(false);
        ps->SetParticlesCount(count);
        ps->Reset();
        return CRefPtr<CParticleSystem>::Share(ps.Get());
    }

    void DrawRub(CGLevelObject& g)
    {
        m_r->Clear(1.0f);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        m_r->ApplyTransforms();
        m_r->FillScreen(0xFF000000u);
        g.Draw(m_r);
        m_r->EndScene();
    }
};

TEST_F(RubCleanTest, TheMaskBlendRunsSoThePictureStartsDirty)
{
    auto g = RubGame();
    ASSERT_NE(g->PeekMaskMaterial(), nullptr);
    EXPECT_FALSE(g->PeekMaskMaterial()->UsesFallbackTechnique());
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 0);
    // The rectangle and the mask take the bottom picture's size.
    EXPECT_FLOAT_EQ(g->m_rcGame.left, -50.0f);
    EXPECT_FLOAT_EQ(g->m_rcGame.bottom, 5.0f);
    ASSERT_NE(g->PeekCoverage(), nullptr);
    EXPECT_EQ(g->PeekCoverage()->GetWidth(), 100);
    EXPECT_EQ(g->PeekCoverage()->GetHeight(), 10);
    EXPECT_NE(g->PeekMaskCopy(), nullptr);
    ASSERT_NE(g->PeekPen(), nullptr);
    EXPECT_EQ(g->PeekPen()->GetHeight(), 10);
}

TEST_F(RubCleanTest, TheShareCountsOnlyOnReleaseOrLeaveAndTheLastStrokeCleansTheRest)
{
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leave" : "release");
        auto g = RubGame();
        EXPECT_FLOAT_EQ(g->m_fCompleteValue, 0.8f);
        Stroke(*g, 0, 79, false);
        EXPECT_EQ(g->m_fCurValue, 0.0f);  // not measured while the button is held
        auto end = [&](float x) {
            if (leave)
                g->OnMouseLeave(x, kRubY, 0);
            else
                g->OnMouseLBtnUp(x, kRubY, 0);
        };
        end(RubColumnX(78));
        EXPECT_NEAR(g->m_fCurValue, 0.79f, 1e-5f);
        EXPECT_FALSE(g->IsSolved());
        EXPECT_EQ(g->m_nSolvedSignals, 0);
        g->OnMouseLBtnDown(RubColumnX(79), kRubY, 1);
        EXPECT_FALSE(g->IsSolved());
        end(RubColumnX(79));
        EXPECT_TRUE(g->IsSolved());
        EXPECT_EQ(g->m_nSolvedSignals, 1);
        EXPECT_EQ(g->m_fCurValue, 1.0f);
        EXPECT_EQ(g->PeekCoverage()->GetCoverage(), 1.0f);
        EXPECT_EQ(g->m_nFlags & kSolvedStateBits, g->m_nAvailableFlags & kSolvedStateBits);
        // A clean picture takes no more rubbing and solves once.
        EXPECT_FALSE(g->OnMouseLBtnDown(RubColumnX(90), kRubY, 1));
        end(RubColumnX(90));
        EXPECT_EQ(g->m_nSolvedSignals, 1);
    }
}

TEST_F(RubCleanTest, TheSameSpotAgainAddsNoDustWhileTheSoundFollowsItsTimer)
{
    auto g = RubGame();
    AssignRef(g->m_pEffectPS, Dust(40).Get());
    g->OnMouseLBtnDown(RubColumnX(3), kRubY, 1);
    ASSERT_EQ(g->DustCount(), 1);
    EXPECT_EQ(g->SoundWait(), 0.5f);
    const CGVector3 at = g->Dust().GetPosition(0);
    EXPECT_FLOAT_EQ(at.x, RubColumnX(3) - kRubX);  // in the picture's own coordinates
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    RubTick(*g, 1, 0.2f);
    EXPECT_FLOAT_EQ(g->SoundWait(), 0.3f);
    EXPECT_LE(g->DustWait(), 0.0f);
    g->OnMouseMove(RubColumnX(3), kRubY, 1);
    EXPECT_EQ(g->DustCount(), 1);           // nothing gained, no dust
    EXPECT_FLOAT_EQ(g->SoundWait(), 0.3f);  // the sound still waits
    RubTick(*g, 1, 0.35f);
    g->OnMouseMove(RubColumnX(3), kRubY, 1);
    EXPECT_EQ(g->DustCount(), 1);
    EXPECT_EQ(g->SoundWait(), 0.5f);  // and starts again once its time is up
    // A new column within the dust delay waits for it; its gain comes with the next burst.
    g->OnMouseMove(RubColumnX(4), kRubY, 1);
    EXPECT_EQ(g->DustCount(), 1);
    EXPECT_GT(g->GetRubAmount(), 0.0f);
}

TEST_F(RubCleanTest, ASmallGainStillRaisesATwentiethOfTheTemplatesDust)
{
    auto g = RubGame(u"pen_step.png");
    ASSERT_NE(g->PeekPen(), nullptr);
    AssignRef(g->m_pEffectPS, Dust(100).Get());
    // The pen's two rows at rows 0 and 1: a whole gain, the whole template.
    g->OnMouseLBtnDown(RubColumnX(10), kRubY - 4.0f, 1);
    ASSERT_EQ(g->DustCount(), 1);
    EXPECT_EQ(CRefPtr<CParticleSystem>::Adopt(g->Dust().GetPS(0))->GetParticleCount(), 100);
    RubTick(*g, 1, 0.2f);
    // One row up: only its full row lands, on the row the lighter one left.
    g->OnMouseMove(RubColumnX(10), kRubY - 5.0f, 1);
    ASSERT_EQ(g->DustCount(), 2);
    EXPECT_EQ(CRefPtr<CParticleSystem>::Adopt(g->Dust().GetPS(1))->GetParticleCount(), 5);
    EXPECT_EQ(g->GetRubAmount(), 0.0f);
    EXPECT_EQ(g->m_pEffectPS->GetParticleCount(), 100);  // the template keeps its own
}

TEST_F(RubCleanTest, AMoveWithTheButtonUpOnlyMovesTheCursor)
{
    auto g = RubGame();
    g->m_strCursorFilename.Assign(u"cursor.png");
    g->m_vCursorHotPoint = {2.0f, 2.0f, 0.0f};
    g->RebuildResources();
    ASSERT_NE(g->PeekCursorTexture(), nullptr);
    EXPECT_FALSE(g->IsCursorShown());
    EXPECT_FALSE(g->OnMouseMove(RubColumnX(20), kRubY, 0));
    EXPECT_TRUE(g->IsCursorShown());
    EXPECT_EQ(g->PeekCoverage()->GetCoverage(), 0.0f);
    EXPECT_EQ(g->SoundWait(), 0.0f);
    EXPECT_EQ(g->DustWait(), 0.0f);
    DrawRub(*g);
    EXPECT_EQ(BackPixel(static_cast<int>(RubColumnX(20)), 100), kRubCursor);
    EXPECT_EQ(BackPixel(static_cast<int>(RubColumnX(30)), 100), kRubTop);
    g->OnMouseLeave(RubColumnX(20), kRubY, 0);
    EXPECT_FALSE(g->IsCursorShown());
    DrawRub(*g);
    EXPECT_EQ(BackPixel(static_cast<int>(RubColumnX(20)), 100), kRubTop);
}

TEST_F(RubCleanTest, TheDrawnPictureShowsTheTopWhereDirtyAndTheBottomWhereRubbed)
{
    auto g = RubGame();
    DrawRub(*g);
    EXPECT_EQ(BackPixel(155, 100), kRubTop);
    Stroke(*g, 0, 10);
    DrawRub(*g);
    EXPECT_EQ(BackPixel(155, 100), kRubBottom);
    EXPECT_EQ(BackPixel(155, 96), kRubBottom);
    EXPECT_EQ(BackPixel(175, 100), kRubTop);
    EXPECT_EQ(BackPixel(245, 100), kRubTop);
    // The skip shows the whole bottom picture.
    auto skip = Words(u"skip_btn");
    g->OnEvent(skip.Get());
    EXPECT_TRUE(skip->IsProcessed());
    DrawRub(*g);
    EXPECT_EQ(BackPixel(245, 100), kRubBottom);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
}

TEST_F(RubCleanTest, WhatWasRubbedSurvivesTheDeviceLosingItsResources)
{
    auto g = RubGame();
    g->m_strCursorFilename.Assign(u"cursor.png");
    g->RebuildResources();
    Stroke(*g, 0, 10);
    for (EDXResourceType type : {nEDXRT_Pure, nEDXRT_Managed})
        g->OnReleaseResources(m_r, type);
    EXPECT_EQ(g->PeekMaskCopy(), nullptr);
    EXPECT_EQ(g->PeekCursorTexture(), nullptr);
    for (EDXResourceType type : {nEDXRT_Pure, nEDXRT_Managed})
        g->OnCreateResources(m_r, type);
    EXPECT_NE(g->PeekMaskCopy(), nullptr);
    EXPECT_NE(g->PeekCursorTexture(), nullptr);
    DrawRub(*g);
    EXPECT_EQ(BackPixel(155, 100), kRubBottom);
    EXPECT_EQ(BackPixel(175, 100), kRubTop);
    // Rubbing goes on into the new mask.
    Stroke(*g, 20, 30);
    DrawRub(*g);
    EXPECT_EQ(BackPixel(175, 100), kRubBottom);
    EXPECT_EQ(BackPixel(155, 100), kRubBottom);
}

TEST_F(RubCleanTest, CommandsSkipOrAreConsumedAndTheLevelResetLeavesThePicture)
{
    const struct {
        const char* what;
        CRefPtr<CGLevelEvent> event;
        bool skips;
    } cases[] = {
        {"command 13", Command(13), true},
        {"another command", Command(12), false},
        {"skip_btn", Words(u"skip_btn"), true},
        {"another word", Words(u"reset_btn"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = RubGame();
        Stroke(*g, 0, 5);
        g->OnEvent(c.event.Get());
        EXPECT_TRUE(c.event->IsProcessed());
        EXPECT_EQ(g->IsSolved(), c.skips);
        EXPECT_EQ(g->m_nSolvedSignals, c.skips ? 1 : 0);
        g->Reset();
        EXPECT_EQ(g->IsSolved(), c.skips);
        EXPECT_NEAR(g->PeekCoverage()->GetCoverage(), c.skips ? 1.0f : 0.05f, 1e-5f);
    }
}

TEST_F(RubCleanTest, WithoutThePenImageTheSquareCleans)
{
    auto g = RubGame(u"absent.png");
    EXPECT_EQ(g->PeekPen(), nullptr);
    AssignRef(g->m_pEffectPS, Dust(100).Get());
    g->OnMouseLBtnDown(RubColumnX(50), kRubY, 1);
    // 48 columns by the whole height of 10 rows, and a tenth of the dust.
    EXPECT_NEAR(g->PeekCoverage()->GetCoverage(), 0.48f, 1e-5f);
    ASSERT_EQ(g->DustCount(), 1);
    EXPECT_EQ(CRefPtr<CParticleSystem>::Adopt(g->Dust().GetPS(0))->GetParticleCount(), 10);
    // Within the dust delay the square's gain waits for the next burst.
    g->OnMouseMove(RubColumnX(10), kRubY, 1);
    EXPECT_NEAR(g->PeekCoverage()->GetCoverage(), 0.74f, 1e-5f);  // columns 0 .. 25 join 26 .. 73
    EXPECT_FLOAT_EQ(g->GetRubAmount(), CGGameCleaningLevelObject::kSquareGain);
}

TEST_F(RubCleanTest, AMaterialWithoutItsMaskBlendStartsSolvedButARendererWithoutADeviceDoesNot)
{
    // An effect whose mask technique does not validate: the material falls back.
    const std::string fx = m_dir / "rubfx";
    ASSERT_TRUE(std::filesystem::create_directories(fx));
    const std::string text = "qxfx 1\nprogram qx_material_mask\nparam matrix g_mtrxWVP\n"
                             "technique RenderScene_norm invalid\npass P0\n";
    ASSERT_TRUE(qxtest::WriteFileBytes(fx + "/two_tex_mask_blend.fxo", text.data(), text.size()));
    m_sampleHost.m_strEffects = qxtest::Wide(fx);
    m_r->GetFxManager()->ReleaseUnused();
    auto g = RubGame();
    ASSERT_NE(g->PeekMaskMaterial(), nullptr);
    EXPECT_TRUE(g->PeekMaskMaterial()->UsesFallbackTechnique());
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_FALSE(g->OnMouseLBtnDown(RubColumnX(5), kRubY, 1));

    // Without a device nothing can tell: the picture stays dirty and rubbing changes nothing.
    auto bare = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto s = CRefPtr<Rub>::Adopt(new Rub());
    s->SetDevices(bare.Get(), nullptr);
    s->ResetGame();
    EXPECT_NE(s->PeekMaterial(), nullptr);
    EXPECT_FALSE(s->IsSolved());
    EXPECT_TRUE(s->OnMouseLBtnDown(0, 0, 1));
    s->OnMouseLBtnUp(0, 0, 0);
    EXPECT_FALSE(s->IsSolved());
    EXPECT_EQ(s->m_nSolvedSignals, 0);
    s->Clear();
}

TEST_F(RubCleanTest, TheEditorShowsTheSharesInPercent)
{
    auto g = RubGame();
    CEditParamValue v;
    v.SetFloat(80.0f);
    EXPECT_TRUE(g->SetParamValue(u"m_fCompleteValue", v));
    EXPECT_FLOAT_EQ(g->m_fCompleteValue, 0.8f);
    CEditParamValue out;
    ASSERT_TRUE(g->GetParamValue(u"m_fCompleteValue", out));
    EXPECT_FLOAT_EQ(out.m_fValue, 80.0f);
    Stroke(*g, 0, 25);
    ASSERT_TRUE(g->GetParamValue(u"m_fCurValue", out));
    EXPECT_NEAR(out.m_fValue, 25.0f, 1e-3f);
    EXPECT_FALSE(g->SetParamValue(u"m_fCurValue", v));
    CEditParamValue rect;
    rect.SetRect(CGRect{0, 0, 1, 1});
    EXPECT_FALSE(g->SetParamValue(u"m_rcGame", rect));
    EXPECT_EQ(g->GetParamEditFlags(u"m_pEffectPS"), 1);
    EXPECT_EQ(g->GetParamEditFlags(u"m_pMaterial"), 0);
    // Both pictures take the image filter, the sound the sound filter.
    const struct {
        const char16_t* name;
        const CEditFileFilter* filter;
    } files[] = {{u"m_strPenFilename", &kEditFilterPuzzleImage},
                 {u"m_strCursorFilename", &kEditFilterPuzzleImage},
                 {u"m_strSndFilename", &kEditFilterSound}};
    for (const auto& f : files) {
        CEditParamValue name;
        ASSERT_TRUE(g->GetParamValue(f.name, name));
        CEditParamValue expected;
        expected.SetFileName(u"", *f.filter);
        EXPECT_EQ(std::u16string(name.m_strFilter.c_str(), name.m_strFilter.GetLength()),
                  std::u16string(expected.m_strFilter.c_str(), expected.m_strFilter.GetLength()));
    }
    auto base = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    EXPECT_EQ(g->GetParamCount(), base->GetParamCount() + 16);
    // The button runs the reset: dirty again.
    CEditParamValue press;
    press.SetButton();
    EXPECT_TRUE(g->SetParamValue(u"m_btnInit", press));
    EXPECT_EQ(g->PeekCoverage()->GetCoverage(), 0.0f);
}

// ---- record

constexpr uint32_t kRubFlags = CGGameCleaningLevelObject::kFlags;
constexpr uint32_t kRubAvailable = CGGameCleaningLevelObject::kAvailableFlags;

// The mask description: kind 3, version 1, colour, then bottom, bottom
// alpha, mask, top and top alpha names.
std::string RubMaterialBytes()
{
    return I32(3) + I32(1) + F32(1) + F32(1) + F32(1) + F32(1) + Str(u"bottom.png") + Str(u"") + Str(u"") +
           Str(u"top.png") + Str(u"");
}

// The class's own part of a record of a version, field by field.
std::string RubOwnPart(int32_t version, bool solved)
{
    std::string s = I32(version) + Str(u"rub") + Vec3(kRubX, kRubY, 5);
    if (version >= 7)
        s += F32(0.25f);
    s += F32(0.125f) + Str(u"scrub");
    if (version >= 2)
        s += Str(u"pen_column.png");
    if (version >= 3)
        s += F32(0.5f);
    s += I32(0);  // no dust template
    s += I32(1) + RubMaterialBytes();
    if (version >= 4)
        s += Vec3(2, 3, 0) + Str(u"cursor.png");
    if (version >= 5)
        s += I32(solved ? 1 : 0);
    return s;
}

std::string RubRecord(int32_t version, bool solved = false)
{
    return BasePart(LOTID_GameCleaning, kRubFlags, kRubAvailable) + RubOwnPart(version, solved);
}

TEST_F(RubCleanTest, TheRecordIsTheHandWrittenBytesBothWays)
{
    const std::string golden = RubRecord(7);
    int64_t left = -1;
    auto read = ReadHeld(golden, &left);
    auto* r = dynamic_cast<CGGameCleaningLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(std::u16string(r->GetName()), u"rub");
    EXPECT_FLOAT_EQ(r->m_fSndEffectDelay, 0.25f);
    EXPECT_FLOAT_EQ(r->m_fPSEffectDelay, 0.125f);
    EXPECT_FLOAT_EQ(r->m_fCompleteValue, 0.5f);
    EXPECT_EQ(r->m_vCursorHotPoint.y, 3.0f);
    EXPECT_NE(r->PeekPen(), nullptr);
    EXPECT_NE(r->PeekCursorTexture(), nullptr);
    EXPECT_FALSE(r->IsSolved());
    EXPECT_EQ(r->PeekCoverage()->GetWidth(), 100);
    EXPECT_EQ(WriteWhole(*r), golden);

    // What the class writes from its own fields.
    auto g = RubGame();
    g->SetName(u"rub");
    g->m_fSndEffectDelay = 0.25f;
    g->m_fPSEffectDelay = 0.125f;
    g->m_strSndFilename.Assign(u"scrub");
    g->m_fCompleteValue = 0.5f;
    g->m_vCursorHotPoint = {2, 3, 0};
    g->m_strCursorFilename.Assign(u"cursor.png");
    EXPECT_EQ(WriteWhole(*g), golden);
}

TEST_F(RubCleanTest, OlderVersionsReadAndComeBackAsTheCurrentOne)
{
    const struct {
        int32_t version;
        float sndDelay, complete;
        const char16_t* pen;
        const char16_t* cursor;
    } cases[] = {
        {1, 0.5f, 0.8f, u"", u""},
        {2, 0.5f, 0.8f, u"pen_column.png", u""},
        {4, 0.5f, 0.5f, u"pen_column.png", u"cursor.png"},
        {6, 0.5f, 0.5f, u"pen_column.png", u"cursor.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        int64_t left = -1;
        auto read = ReadHeld(RubRecord(c.version), &left);
        auto* r = dynamic_cast<CGGameCleaningLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_FLOAT_EQ(r->m_fSndEffectDelay, c.sndDelay);
        EXPECT_FLOAT_EQ(r->m_fCompleteValue, c.complete);
        EXPECT_EQ(std::u16string(r->m_strPenFilename.c_str()), c.pen);
        EXPECT_EQ(std::u16string(r->m_strCursorFilename.c_str()), c.cursor);
        EXPECT_FALSE(r->IsSolved());
        std::string expected = BasePart(LOTID_GameCleaning, kRubFlags, kRubAvailable) + I32(7) + Str(u"rub") +
                               Vec3(kRubX, kRubY, 5) + F32(c.sndDelay) + F32(0.125f) + Str(u"scrub") + Str(c.pen) +
                               F32(c.complete) + I32(0) + I32(1) + RubMaterialBytes() +
                               (c.version >= 4 ? Vec3(2, 3, 0) : Vec3(0, 0, 0)) + Str(c.cursor) + I32(0);
        EXPECT_EQ(WriteWhole(*r), expected);
    }
    EXPECT_EQ(ReadHeld(RubRecord(8)).Get(), nullptr);
}

TEST_F(RubCleanTest, ASolvedRecordReadsBackCleanWithoutASecondSignal)
{
    auto read = ReadHeld(RubRecord(7, true));
    auto* r = dynamic_cast<CGGameCleaningLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsSolved());
    EXPECT_EQ(r->m_fCurValue, 1.0f);
    EXPECT_EQ(r->PeekCoverage()->GetCoverage(), 1.0f);
    // The base record's flags are what they were; no signal was sent on reading.
    EXPECT_EQ(r->m_nFlags, kRubFlags);
    EXPECT_EQ(WriteWhole(*r), RubRecord(7, true));
    // A dirty record read back starts over, whatever was rubbed before the save.
    auto g = RubGame();
    Stroke(*g, 0, 30);
    auto again = ReadHeld(WriteWhole(*g));
    auto* a = dynamic_cast<CGGameCleaningLevelObject*>(again.Get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->PeekCoverage()->GetCoverage(), 0.0f);
}

TEST_F(RubCleanTest, DamagedRecordsFailCleanlyOrGiveAPictureThatRubsAndSaves)
{
    auto g = RubGame();
    AssignRef(g->m_pEffectPS, Dust(4).Get());
    g->m_strCursorFilename.Assign(u"cursor.png");
    const std::string valid = WriteWhole(*g);
    qxtest::DamageLimits limits;
    limits.maxCuts = 60;
    limits.denseInts = 64;
    limits.intPositions = 60;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* r = dynamic_cast<CGGameCleaningLevelObject*>(read.Get());
        if (!r)
            continue;
        r->OnMouseLBtnDown(RubColumnX(5), kRubY, 1);
        r->OnMouseMove(RubColumnX(6), kRubY, 1);
        r->OnMouseLBtnUp(RubColumnX(6), kRubY, 0);
        RubTick(*r, 2);
        r->Draw(nullptr);
        r->OnMouseLeave(0, 0, 0);
        r->SkipGame();
        r->ResetGame();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
