// Rubbing clean: the pen on a subdivided quad, bursts and sound held to their
// delays, the check at release and on leaving, the skip, and the record
// against golden bytes written by hand, 10016 written back as 10015, and
// damaged copies.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/edit_params.h"
#include "effects/particle_systems.h"
#include "level/event.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "memory_support.h"
#include "puzzles/memory/vector_cleaning.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "support/damaged_input.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;
using memtest::Clock;

namespace {

using Cleaning = CGGameVectorCleaningLevelObject;

class CountingCleaning : public Cleaning {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        m_arrReports.push_back(set);
        Cleaning::OnFlagsChanged(set, cleared);
    }
    // Holds one entry per OnFlagsChanged call, in call order. An empty vector means the puzzle
    // never reported a flag change.
    std::vector<uint32_t> m_arrReports;
};

// A 100 x 100 quad cut into n x n cells of two triangles, every vertex opaque.
CRefPtr<CGExpSimpleGeometryR> Subdivided(CQXRenderer* renderer, int n)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(u"picture");
    CGMatrix m;
    m.SetIdentity();
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    // With the default 4 cells the step is 25, so vertices sit at multiples of 25. That is why
    // AlphaAt can find (50, 50) or (75, 50) by exact float comparison.
    const float step = 100.0f / static_cast<float>(n);
    auto vertex = [&](int i, int j) {
        CVertexCT1 p{};
        p.x = step * static_cast<float>(i);
        p.y = step * static_cast<float>(j);
        // All four colour bytes are set, so AlphaAt reads the top byte, 255, as alpha 1.0 before
        // any rub.
        p.color = 0xFFFFFFFFu;
        return p;
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Each face gets its own three vertex values, split along the diagonal from (i, j) to
            // (i + 1, j + 1). A grid point is passed once for every face that touches it, and
            // AlphaAt reports only the first match it meets.
            group->AddFace({{vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1)}});
            group->AddFace({{vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1)}});
        }
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), renderer, false));
}

// The alpha of the first vertex found at a point of the quad's own space.
float AlphaAt(const CGExpSimpleGeometryR& g, float x, float y)
{
    // Walks the faces in order and compares coordinates exactly. It returns -1 when there are no
    // faces or no vertex lies at the point, and no expectation in these tests accepts that value.
    const TVFG* faces = g.GetFaces();
    for (uint32_t f = 0; faces && f < faces->GetFaceCount(); ++f)
        for (const CVertexCT1& v : faces->GetFaces()[f].v)
            if (v.x == x && v.y == y)
                return static_cast<float>(v.color >> 24) / 255.0f;
    return -1.0f;
}

// A template whose copies live on, so the burst list counts each start.
CRefPtr<CParticleSystem> LastingEffect()
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    ps->SetDeadIfNoAliveParticles(false);
    ps->Reset();
    return CRefPtr<CParticleSystem>::Share(ps.Get());
}

// At (10, 20), the game rectangle over the quad, the solved bits available.
template <class T = Cleaning>
CRefPtr<T> CleaningGame(CQXRenderer* renderer, int cells = 4)
{
    // The position (10, 20) shifts pointer coordinates, so a pointer at (60, 70) lands on (50, 50)
    // of the quad, the centre the tests rub.
    auto g = CRefPtr<T>::Adopt(new T());
    g->m_vPos = {10, 20, 5};
    g->m_rcGame.Set(0, 0, 100, 100, 0);
    // Without the solved bits in the available mask, a solve would report a narrower set. The skip
    // test shows what the constructor's own mask reports.
    g->m_nAvailableFlags |= kSolvedStateBits;
    AssignRef(g->m_pGeom, Subdivided(renderer, cells).Get());
    // InitGame runs after the picture is assigned, so it starts from the fully opaque geometry
    // built above.
    g->InitGame();
    return g;
}

class VectorCleaning : public memtest::PuzzleTest {};

TEST_F(VectorCleaning, OneRubTakesTheSoftPensShareFromEachVertexItReaches)
{
    auto g = CleaningGame(m_renderer.Get());
    // With radius 40 and alpha 0.5, a vertex at distance d < 40 loses (1600 - d^2) / 1600 * 0.5 of
    // its alpha. For (75, 50), d = 25 gives 975 / 1600 * 0.5 ≈ 0.305, leaving alpha ≈ 0.695. The
    // points (100, 50) at d = 50 and (0, 0) lie outside the pen and stay at 1.
    g->m_fPenRadius = 40.0f;
    g->m_fPenAlphaValue = 0.5f;
    // The pen at (50, 50) of the quad, the level point moved by the position.
    EXPECT_TRUE(g->OnMouseLBtnDown(60, 70, 1));
    const struct {
        float x, y;
        float distance;
    } vertices[] = {{50, 50, 0}, {75, 50, 25}, {25, 25, std::sqrt(1250.0f)}, {100, 50, 50}, {0, 0, std::sqrt(5000.0f)}};
    for (const auto& v : vertices) {
        SCOPED_TRACE(v.distance);
        const float r2 = 40.0f * 40.0f;
        const float taken = v.distance < 40.0f ? (r2 - v.distance * v.distance) / r2 * 0.5f : 0.0f;
        // Vertex alpha is kept in a byte.
        EXPECT_NEAR(AlphaAt(*g->m_pGeom, v.x, v.y), 1.0f - taken, 1.0f / 255.0f + 1e-4f);
    }
    // A move without the button rubs nothing.
    const float before = g->m_pGeom->GetAverageVertexAlpha();
    // Button flag 0 means no stroke. The move returns false and the average alpha stays
    // bit-identical, yet the pointer still counts as hovering.
    EXPECT_FALSE(g->OnMouseMove(60, 70, 0));
    EXPECT_EQ(g->m_pGeom->GetAverageVertexAlpha(), before);
    EXPECT_TRUE(g->IsHover());
}

TEST_F(VectorCleaning, BurstsStartAtMostOncePerDelayAndOnlyAfterARub)
{
    auto g = CleaningGame(m_renderer.Get());
    AssignRef(g->m_pEffectPS, LastingEffect().Get());
    // The delay is 0.1 s, and each Clock frame is 1/60 s, as the count of 5/60 s below shows.
    g->m_fPSEffectDelay = 0.1f;
    Clock clock;
    // The press itself rubs and starts the first burst, placed at the rubbed point in quad space,
    // (50, 50).
    g->OnMouseLBtnDown(60, 70, 1);
    EXPECT_EQ(g->GetBursts().GetCount(), 1);
    EXPECT_EQ(g->GetBursts().GetPosition(0).x, 50.0f);
    EXPECT_EQ(g->GetBursts().GetPosition(0).y, 50.0f);
    for (int i = 0; i < 5; ++i) {
        g->OnMouseMove(61, 70, 1);
        clock.Run(*g, 1);
    }
    // 5/60 s is below the delay: still the first burst only.
    EXPECT_EQ(g->GetBursts().GetCount(), 1);
    // Two more frames bring the time since the first burst to 7/60 ≈ 0.117 s, past the 0.1 s
    // delay. The next rub then starts the second burst.
    clock.Run(*g, 2);
    g->OnMouseMove(62, 70, 1);
    EXPECT_EQ(g->GetBursts().GetCount(), 2);

    // Without a picture nothing is rubbed and no burst starts, however long.
    auto bare = CleaningGame(m_renderer.Get());
    AssignRef(bare->m_pEffectPS, LastingEffect().Get());
    // With the picture dropped, moves with the button held still return true, but 20 moves over
    // 200 frames start no burst.
    ReleaseAndNull(bare->m_pGeom);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(bare->OnMouseMove(60, 70, 1));
        clock.Run(*bare, 10);
    }
    EXPECT_EQ(bare->GetBursts().GetCount(), 0);
}

TEST_F(VectorCleaning, AReleaseBelowTheShareDoesNothingAndAtItSolves)
{
    auto g = CleaningGame<CountingCleaning>(m_renderer.Get(), 1);
    // A radius of 1000 reaches all four corners of the single cell. The farthest corner lies at
    // d^2 = 5000, so each loses (1e6 - 5000) / 1e6 * 0.25 ≈ 0.249. That is why m_fCurValue is near
    // 0.25 after one press.
    g->m_fPenRadius = 1000.0f;
    g->m_fPenAlphaValue = 0.25f;
    g->m_fCompleteValue = 0.5f;
    // Each rub takes almost a quarter from every vertex of the single cell.
    g->OnMouseLBtnDown(60, 70, 1);
    // A release at a share of 0.25, when 0.5 is needed, neither solves nor reports.
    g->OnMouseLBtnUp(60, 70, 0);
    EXPECT_FALSE(g->IsSolved());
    EXPECT_NEAR(g->m_fCurValue, 0.25f, 0.01f);
    EXPECT_TRUE(g->m_arrReports.empty());
    g->OnMouseLBtnDown(60, 70, 1);
    // Past the share the stroke goes on rubbing until the release.
    EXPECT_TRUE(g->OnMouseMove(60, 70, 1));
    EXPECT_FALSE(g->IsSolved());
    g->OnMouseLBtnUp(60, 70, 0);
    // Solving sets the share to 1, clears every vertex's alpha and reports the solved bits exactly
    // once.
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_fCurValue, 1.0f);
    EXPECT_EQ(g->m_pGeom->GetAverageVertexAlpha(), 0.0f);
    EXPECT_EQ(g->m_arrReports, (std::vector<uint32_t>{kSolvedStateBits}));
    // Solved: rubbing does nothing.
    EXPECT_FALSE(g->OnMouseLBtnDown(60, 70, 1));
}

TEST_F(VectorCleaning, LeavingChecksAndHidesTheCursor)
{
    // Each case rubs once with the button held (about 0.25 with a picture, 0 without) and then
    // leaves. The share needed decides the outcome, and a needed share of 0 is met even by an
    // untouched share of 0.
    const struct {
        const char* what;
        float complete;
        bool geometry;
        bool solved;
    } cases[] = {
        {"below the share", 0.9f, true, false},
        {"at the share", 0.1f, true, true},
        {"no picture keeps the share at 0", 0.1f, false, false},
        {"a share of 0 solves even without one", 0.0f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = CleaningGame<CountingCleaning>(m_renderer.Get(), 1);
        if (!c.geometry)
            ReleaseAndNull(g->m_pGeom);
        g->m_fPenRadius = 1000.0f;
        g->m_fPenAlphaValue = 0.25f;
        g->m_fCompleteValue = c.complete;
        g->OnMouseMove(60, 70, 1);
        // Leaving is handled (it returns true), drops the hover, and runs the completion check
        // just as a release does.
        EXPECT_TRUE(g->OnMouseLeave(200, 200, 1));
        EXPECT_FALSE(g->IsHover());
        EXPECT_EQ(g->IsSolved(), c.solved);
        // A solve on leaving reports once; a leave that does not solve reports nothing.
        EXPECT_EQ(g->m_arrReports.size(), c.solved ? 1u : 0u);
    }
}

TEST_F(VectorCleaning, TheSkipComesByCommandOrItsWordAndASecondSetsNothingNew)
{
    RegisterEventKinds();
    auto g = CleaningGame<CountingCleaning>(m_renderer.Get());
    auto word = CRefPtr<CGCmdStringEvent>::Adopt(new CGCmdStringEvent());
    // The word "reset" is taken as processed but does not solve the puzzle.
    word->m_strCmdID.Assign(u"reset");
    g->OnEvent(word.Get());
    EXPECT_TRUE(word->IsProcessed());
    EXPECT_FALSE(g->IsSolved());
    auto cmd = CRefPtr<CGCmdEvent>::Adopt(new CGCmdEvent());
    // Command id 13 skips the game: the puzzle is solved and every vertex alpha is cleared.
    cmd->m_nCmdID = 13;
    g->OnEvent(cmd.Get());
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_pGeom->GetAverageVertexAlpha(), 0.0f);
    // SetProcessed(false) lets the same event object be dispatched again. The second skip still
    // reports, but with a set mask of 0 because the solved bits are already on.
    word->m_strCmdID.Assign(u"skip_btn");
    word->SetProcessed(false);
    g->OnEvent(word.Get());
    EXPECT_EQ(g->m_arrReports, (std::vector<uint32_t>{kSolvedStateBits, 0u}));

    // With the constructor's mask only AutoLogic is set.
    auto plain = CRefPtr<CountingCleaning>::Adopt(new CountingCleaning());
    plain->SkipGame();
    EXPECT_EQ(plain->m_arrReports, (std::vector<uint32_t>{kSolvedStateBits & Cleaning::kAvailableFlags}));
}

// The field-by-field record of a puzzle without template or picture.
std::string CleaningPart(int32_t version, int32_t solved)
{
    // The fields are in stored order. The test ties 0.25 and 0.5 to the sound and burst delays,
    // 0.75 to the share needed, 20 to the pen radius, (3, 4, 1) to the cursor hot point, and the
    // final int to the solved state.
    return I32(version) + Str(u"rub") + Vec3(1, 2, 3) + F32(4) + F32(5) + F32(6) + F32(7) + F32(8) + F32(0.25f) +
           F32(0.5f) + Str(u"scrub") + F32(0.75f) + F32(20) + F32(0.125f) + I32(0) + Vec3(3, 4, 1) +
           Str(u"hand.png") + I32(0) + I32(solved);
}

TEST_F(VectorCleaning, TheRecordIsTheHandWrittenBytesBothWaysAndRaysAreWrittenAs10015)
{
    // BasePart supplies the bytes shared by all level objects, including the class id and both
    // flag masks. The cleaning part follows it.
    const std::string base = memtest::BasePart(LOTID_GameVectorCleaning, Cleaning::kFlags, Cleaning::kAvailableFlags);
    // Any non-zero solved value reads as solved with share 1 and is written back as 1, so 7
    // round-trips to a record ending in 1.
    for (int32_t solved : {0, 1, 7}) {
        SCOPED_TRACE(solved);
        // Starts at -1 so a reader that never sets it fails the check; 0 means every byte was
        // consumed.
        int64_t left = -1;
        auto read = memtest::ReadWhole(base + CleaningPart(1, solved), &left);
        auto* r = dynamic_cast<Cleaning*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(std::u16string(r->GetName()), u"rub");
        EXPECT_EQ(r->m_fSndEffectDelay, 0.25f);
        EXPECT_EQ(r->m_fPSEffectDelay, 0.5f);
        EXPECT_EQ(r->m_fCompleteValue, 0.75f);
        EXPECT_EQ(r->m_fPenRadius, 20.0f);
        EXPECT_EQ(r->m_vCursorHotPoint.x, 3.0f);
        EXPECT_EQ(r->IsSolved(), solved != 0);
        EXPECT_EQ(r->m_fCurValue, solved != 0 ? 1.0f : 0.0f);
        EXPECT_EQ(memtest::WriteWhole(*r), base + CleaningPart(1, solved != 0 ? 1 : 0));
    }
    // Any stored version reads the one layout.
    EXPECT_NE(memtest::ReadWhole(base + CleaningPart(9, 0)).Get(), nullptr);

    // The same fields under the rays class id read as a vector cleaning puzzle. Writing then uses
    // the cleaning id, so the output differs from the input only in the base part.
    const std::string rays = memtest::BasePart(LOTID_GameRays, Cleaning::kFlags, Cleaning::kAvailableFlags);
    auto read = memtest::ReadWhole(rays + CleaningPart(1, 0));
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_EQ(read->m_nCLSID, LOTID_GameVectorCleaning);
    EXPECT_EQ(memtest::WriteWhole(*read), base + CleaningPart(1, 0));
}

TEST_F(VectorCleaning, AReloadedUnsolvedPuzzleShowsTheWholePictureAgain)
{
    auto g = CleaningGame(m_renderer.Get());
    AssignRef(g->m_pEffectPS, LastingEffect().Get());
    g->m_fPenRadius = 1000.0f;
    g->OnMouseLBtnDown(60, 70, 1);
    ASSERT_LT(g->m_pGeom->GetAverageVertexAlpha(), 1.0f);
    // A rubbed picture, written and read back, comes up fully opaque and unsolved, and the effect
    // template is restored as well.
    auto read = memtest::ReadWhole(memtest::WriteWhole(*g), nullptr, m_renderer.Get());
    auto* r = dynamic_cast<Cleaning*>(read.Get());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->m_pGeom, nullptr);
    ASSERT_NE(r->m_pEffectPS, nullptr);
    EXPECT_EQ(r->m_pGeom->GetAverageVertexAlpha(), 1.0f);
    EXPECT_FALSE(r->IsSolved());
}

TEST_F(VectorCleaning, APictureReadWithoutItsResourcesGetsItsMaterialWhenTheyAreMade)
{
    // A picture with a material description, as a level's picture has one.
    auto g = CleaningGame(m_renderer.Get(), 2);
    {
        // The face group is held only inside this block, long enough to give it a material before
        // the record is written.
        auto faces = CRefPtr<TVFGR>::Adopt(g->m_pGeom->GetFaceGroupR());
        ASSERT_NE(faces.Get(), nullptr);
        auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
        faces->GetFaceGroup()->SetMaterial(material.Get());
    }
    // A frame that loads on demand reads its objects without resources and
    // makes them when it is first shown: then the picture must be drawable.
    auto read = memtest::ReadWhole(memtest::WriteWhole(*g), nullptr, m_renderer.Get());
    auto* r = dynamic_cast<Cleaning*>(read.Get());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->m_pGeom, nullptr);
    // The same face group object is checked before and after the resources are made, so the
    // material must appear on this object rather than on a replacement.
    auto faces = CRefPtr<TVFGR>::Adopt(r->m_pGeom->GetFaceGroupR());
    ASSERT_NE(faces.Get(), nullptr);
    EXPECT_EQ(faces->GetMaterial(), nullptr) << "read without resources";
    r->CreateDeviceResources(m_renderer.Get(), nullptr);
    EXPECT_NE(faces->GetMaterial(), nullptr) << "the picture has nothing to draw with";
    // A lost and restored device keeps it.
    r->OnReleaseResources(m_renderer.Get(), nEDXRT_Managed);
    r->OnCreateResources(m_renderer.Get(), nEDXRT_Managed);
    EXPECT_NE(faces->GetMaterial(), nullptr);
}

TEST_F(VectorCleaning, TheEditorShowsSharesAsPercentagesAndItsButtonsActWhateverTheValue)
{
    auto g = CleaningGame(m_renderer.Get(), 1);
    // The base class contributes the first 36 parameters. The cleaning puzzle's 17 rows follow,
    // opened and closed by group markers.
    const int base = 36;
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
        int32_t editFlags;
    } rows[] = {
        {u"GameCleaning Level Object", nEPT_GroupBegin, u"GameCleaning Level Object", 0},
        {u"m_vPos", nEPT_Vector3, u"Position", 0},
        {u"m_rcGame", nEPT_Rect, u"Game Rect", 0},
        {u"m_fCompleteValue", nEPT_Float, u"Complete %", 0},
        {u"m_fCurValue", nEPT_Float, u"Current %", 0},
        {u"m_vCursorHotPoint", nEPT_Vector3, u"Cursor HotPoint", 0},
        {u"m_strCursorFilename", nEPT_FileName, u"Cursor filename", 0},
        {u"m_pGeom", nEPT_Object, u"Geometry", 0x300},
        {u"m_fPSEffectDelay", nEPT_Float, u"PS Effect delay", 0},
        {u"m_fSndEffectDelay", nEPT_Float, u"Sound Effect delay", 0},
        {u"m_strSndFilename", nEPT_FileName, u"Effect sound", 0},
        {u"m_fPenRadius", nEPT_Float, u"Pen radius", 0},
        {u"m_fPenAlphaValue", nEPT_Float, u"Pen alpha", 0},
        {u"m_pEffectPS", nEPT_Object, u"Effect PS", 1},
        {u"m_btnInit", nEPT_Button, u"Init Game", 0},
        {u"m_btnSkip", nEPT_Button, u"Skip", 0},
        {u"__GameCleaning Level Object", nEPT_GroupEnd, nullptr, 0},
    };
    ASSERT_EQ(g->GetParamCount(), base + 17);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(g->GetParamName(base + i)), rows[i].name);
        EXPECT_EQ(g->GetParamType(rows[i].name), rows[i].type);
        if (rows[i].caption) {
            EXPECT_EQ(std::u16string(g->GetParamCaption(rows[i].name)), rows[i].caption);
        }
        EXPECT_EQ(g->GetParamEditFlags(rows[i].name), rows[i].editFlags);
    }

    // Shares travel as percentages; the current one is only shown.
    CEditParamValue v;
    // Stored shares are fractions, and the editor sees them multiplied by 100. So 0.5 reads as 50,
    // and writing 80 stores 0.8.
    g->m_fCompleteValue = 0.5f;
    ASSERT_TRUE(g->GetParamValue(u"m_fCompleteValue", v));
    EXPECT_FLOAT_EQ(v.m_fValue, 50.0f);
    v.SetFloat(80.0f);
    ASSERT_TRUE(g->SetParamValue(u"m_fCompleteValue", v));
    EXPECT_FLOAT_EQ(g->m_fCompleteValue, 0.8f);
    g->m_fCurValue = 0.25f;
    ASSERT_TRUE(g->GetParamValue(u"m_fCurValue", v));
    EXPECT_FLOAT_EQ(v.m_fValue, 25.0f);
    v.SetFloat(90.0f);
    // The current share is read-only: the set fails and the field keeps 0.25.
    EXPECT_FALSE(g->SetParamValue(u"m_fCurValue", v));
    EXPECT_EQ(g->m_fCurValue, 0.25f);

    // The buttons read true and act on any value: skip solves, init starts over.
    ASSERT_TRUE(g->GetParamValue(u"m_btnSkip", v));
    EXPECT_EQ(v.m_nType, nEPT_Bool);
    EXPECT_TRUE(v.m_blValue);
    // The value written to a button is ignored. False on skip still solves, and false on init
    // still restarts with an opaque picture.
    v.SetBool(false);
    ASSERT_TRUE(g->SetParamValue(u"m_btnSkip", v));
    EXPECT_TRUE(g->IsSolved());
    ASSERT_TRUE(g->SetParamValue(u"m_btnInit", v));
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_pGeom->GetAverageVertexAlpha(), 1.0f);
}

TEST_F(VectorCleaning, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    auto g = CleaningGame(m_renderer.Get(), 2);
    AssignRef(g->m_pEffectPS, LastingEffect().Get());
    g->m_strCursorFilename.Assign(u"hand.png");
    const std::string valid = memtest::WriteWhole(*g);
    // The particle template's record makes most of the bytes: spread thinner.
    qxtest::DamageLimits limits;
    limits.maxCuts = 150;
    limits.denseInts = 128;
    limits.intPositions = 150;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = memtest::ReadWhole(v.bytes, nullptr, m_renderer.Get());
        auto* r = dynamic_cast<Cleaning*>(read.Get());
        // Copies that fail to read are skipped. Each copy that does read must survive a rub, three
        // frames, a leave and a skip, and still write a non-empty record.
        if (!r)
            continue;
        r->OnMouseLBtnDown(60, 70, 1);
        Clock clock;
        clock.Run(*r, 3);
        r->OnMouseLeave(0, 0, 0);
        r->SkipGame();
        EXPECT_FALSE(memtest::WriteWhole(*r).empty());
    }
}

} // namespace
