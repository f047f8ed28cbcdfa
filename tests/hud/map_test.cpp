// The map: screen points in map space at zoom 1 and 2, clicks reaching a
// location, the reset that hides every location, the camera on its two- and
// three-point paths, the added zoom's two messages, a map without a view
// that draws and maps nothing, its pixels on the software device and its
// record.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "gui/gui_container.h"
#include "gui/gui_controls_support.h"
#include "gui/gui_manager.h"
#include "hud/gui_map.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

namespace guitest {
namespace {

constexpr CGRect kMapViewport{0, 0, 2048, 1536, 0};
constexpr CGRect kMapScreen{0, 0, 1024, 768, 0};

CRefPtr<CPanel> MapPanel(const char16_t* id, CGRect rc, uint32_t color = 0xFFFF0000u)
{
    auto p = CRefPtr<CPanel>::Adopt(new CPanel());
    p->SetID(id);
    p->m_rc = rc;
    p->m_dwColor = color;
    return p;
}

// A map over the whole screen with a background covering its space and
// three locations; reset, so every location is hidden.
CRefPtr<CGUIMap3> MapWithPlaces(std::vector<CPanel*>* locations = nullptr)
{
    auto map = CRefPtr<CGUIMap3>::Adopt(new CGUIMap3());
    map->SetID(u"map_world");
    map->m_rcInitViewport = kMapViewport;
    map->m_rcMapDrawRect = kMapScreen;
    EXPECT_TRUE(map->PeekBack()->AddChild(MapPanel(u"back", kMapViewport, 0xFF202020u).Get()));
    const CGRect places[] = {{100, 100, 300, 300, 0}, {974, 718, 1074, 818, 0}, {1800, 1200, 2000, 1400, 0}};
    const char16_t* ids[] = {u"loc_mill", u"loc_square", u"loc_harbour"};
    for (int i = 0; i < 3; ++i) {
        auto p = MapPanel(ids[i], places[i]);
        EXPECT_TRUE(map->PeekLocations()->AddChild(p.Get()));
        if (locations)
            locations->push_back(p.Get());
    }
    map->Reset();
    return map;
}

TEST(MapCamera, ScreenPointsLandInMapSpaceByTheZoom)
{
    auto map = MapWithPlaces();
    float x = 512;
    float y = 384;
    ASSERT_TRUE(map->ScreenToMap(x, y));
    EXPECT_FLOAT_EQ(x, 1024);
    EXPECT_FLOAT_EQ(y, 768);
    // Zoom 2 about the home: the screen's corner shows a quarter of the way in.
    const CGVector3 home{1024, 768, 0};
    map->StartPath(nGUIMapPath_TwoPoint, home, 2.0f, home, 2.0f);
    map->Update(0.0f);
    EXPECT_FLOAT_EQ(map->GetZoom(), 2.0f);
    x = 0;
    y = 0;
    ASSERT_TRUE(map->ScreenToMap(x, y));
    EXPECT_FLOAT_EQ(x, 512);
    EXPECT_FLOAT_EQ(y, 384);
    map->Clear();
}

TEST(MapCamera, TheThreePointPathPassesTheWholeViewAndEndsOnItsLastStep)
{
    auto map = MapWithPlaces();
    map->m_fSpeedZoom3 = 0.5f;
    const CGVector3 start{200, 200, 0};
    const CGVector3 end{1800, 1200, 0};
    map->StartPath(nGUIMapPath_ThreePoint, start, 2.0f, end, 2.0f);
    map->Update(1.0f);  // the camera at t = 0, then t = 0.5
    EXPECT_FLOAT_EQ(map->GetViewCenter().x, 200);
    map->Update(1.0f);  // the camera at t = 0.5, then the path ends
    const CGVector3 m{1024, 768, 0};
    EXPECT_FLOAT_EQ(map->GetViewCenter().x, start.x * 0.25f + m.x * 0.5f + end.x * 0.25f);
    EXPECT_FLOAT_EQ(map->GetViewCenter().y, start.y * 0.25f + m.y * 0.5f + end.y * 0.25f);
    EXPECT_FLOAT_EQ(map->GetZoom(), 1.5f);
    EXPECT_EQ(map->GetPathKind(), nGUIMapPath_None);
    EXPECT_EQ(map->GetPathParameter(), CGUIMap3::kPathEnded);
    // The straight path: linear in place and zoom.
    map->m_fSpeedZoom2 = 0.25f;
    map->StartPath(nGUIMapPath_TwoPoint, start, 1.0f, end, 3.0f);
    map->Update(2.0f);
    map->Update(0.0f);
    EXPECT_FLOAT_EQ(map->GetViewCenter().x, 1000);
    EXPECT_FLOAT_EQ(map->GetZoom(), 2.0f);
    map->Clear();
}

TEST(MapCamera, AViewCentreInsideKeepsTheViewOnThePictureAndPathsBetweenSuchCentresToo)
{
    auto map = MapWithPlaces();
    const struct {
        CGVector3 point;
        float zoom;
        CGVector3 centre;
    } cases[] = {
        {{1000, 700, 0}, 2.0f, {1000, 700, 0}},   // far enough from every edge: kept
        {{100, 100, 0}, 2.0f, {512, 384, 0}},     // the top-left corner: half a view in
        {{2000, 1500, 0}, 2.0f, {1536, 1152, 0}}, // the bottom-right corner
        {{100, 1400, 0}, 4.0f, {256, 1344, 0}},   // a deeper zoom goes nearer the edge
        {{100, 1400, 0}, 1.0f, {1024, 768, 0}},   // the whole picture: only its middle
        {{100, 1400, 0}, 0.5f, {1024, 768, 0}},
    };
    for (const auto& c : cases) {
        const CGVector3 got = map->ViewCenterInside(c.point, c.zoom);
        EXPECT_FLOAT_EQ(got.x, c.centre.x) << c.point.x << "," << c.point.y << " at " << c.zoom;
        EXPECT_FLOAT_EQ(got.y, c.centre.y) << c.point.x << "," << c.point.y << " at " << c.zoom;
    }
    // A curved path from one corner's centre to the other's, with an added
    // zoom growing on the way, shows only the picture at every step.
    const CGVector3 from = map->ViewCenterInside({0, 0, 0}, 1.5f);
    const CGVector3 to = map->ViewCenterInside({2048, 1536, 0}, 1.5f);
    map->StartPath(nGUIMapPath_ThreePoint, from, 1.5f, to, 1.5f);
    map->StartAddedZoom(0.5f, 0.2f, 0.5f);
    for (int step = 0; step < 400 && map->GetPathKind() != nGUIMapPath_None; ++step) {
        map->Update(0.01f);
        const float z = map->GetEffectiveZoom();
        const CGVector3& c = map->GetViewCenter();
        const float hw = 1024.0f / z, hh = 768.0f / z;
        EXPECT_GE(c.x - hw, -0.01f) << "step " << step;
        EXPECT_GE(c.y - hh, -0.01f) << "step " << step;
        EXPECT_LE(c.x + hw, 2048.01f) << "step " << step;
        EXPECT_LE(c.y + hh, 1536.01f) << "step " << step;
    }
    EXPECT_EQ(map->GetPathKind(), nGUIMapPath_None);
    map->Clear();
}

TEST(MapCamera, TheAddedZoomPostsOnceEarlyAndOnceOnArrival)
{
    ControlWindow w;
    CGUIMap3* map = w.Add(MapWithPlaces());
    map->StartAddedZoom(1.0f, 1.2f, 0.5f);
    std::vector<int> ticks;
    for (int tick = 1; tick <= 60; ++tick) {
        const size_t before = w.Count(c_nGUIMsg3_MapOnAddZoomPercent);
        map->Update(0.02f);
        if (w.Count(c_nGUIMsg3_MapOnAddZoomPercent) > before)
            ticks.push_back(tick);
    }
    // 0.42 s and 0.84 s: the first steps at or after 0.417 s and 0.833 s.
    EXPECT_EQ(ticks, (std::vector<int>{21, 42}));
    EXPECT_FALSE(map->IsAddedZoomActive());
    EXPECT_EQ(map->GetAddedZoom(), 1.0f);
    EXPECT_EQ(map->GetEffectiveZoom(), 2.0f);
    EXPECT_TRUE(w.Messages().back().m_strCtrlID.Equals(u"map_world"));
}

TEST(MapLocations, AResetHidesEveryLocationAndAClickReachesTheOneUnderIt)
{
    std::vector<CPanel*> places;
    ControlWindow w;
    CGUIMap3* map = w.Add(MapWithPlaces(&places));
    for (CPanel* p : places)
        EXPECT_FALSE(p->GetGUICtrlFlags() & kGUICtrl_Visible);
    map->SetCurrentLocation(1);
    EXPECT_TRUE(places[1]->GetGUICtrlFlags() & kGUICtrl_Visible);
    EXPECT_EQ(places[1]->GetFadeKind(), nGUIFade_In);
    EXPECT_FALSE(places[0]->GetGUICtrlFlags() & kGUICtrl_Visible);
    // The screen's centre is the map's centre: the square's location.
    w.Click(512, 384);
    const std::vector<std::string>& calls = places[1]->m_calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "down"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "up"), calls.end());
    EXPECT_TRUE(places[0]->m_calls.empty());
    map->Reset();
    for (CPanel* p : places)
        EXPECT_FALSE(p->GetGUICtrlFlags() & kGUICtrl_Visible);
    EXPECT_EQ(map->GetCurrentLocation(), -1);
}

TEST(MapLocations, AMapWithoutAViewDrawsAndMapsNothing)
{
    const CGRect flat[] = {{0, 0, 0, 768, 0}, {0, 0, 1024, -5, 0}};
    for (const CGRect& rc : flat) {
        for (bool drawRect : {true, false}) {
            std::vector<CPanel*> places;
            ControlWindow w;
            CGUIMap3* map = w.Add(MapWithPlaces(&places));
            (drawRect ? map->m_rcMapDrawRect : map->m_rcInitViewport) = rc;
            map->SetCurrentLocation(1);
            float x = 512;
            float y = 384;
            EXPECT_FALSE(map->ScreenToMap(x, y));
            EXPECT_EQ(x, 512);
            w.Click(512, 384);
            EXPECT_TRUE(places[1]->m_calls.empty());
            auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
            EXPECT_FALSE(map->Draw(renderer.Get()));
        }
    }
}

class MapPixels : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_NE(Start(1920, 1080), nullptr);
    }
};

TEST_F(MapPixels, TheMapDrawsThroughItsCameraIntoItsRectangleOnly)
{
    auto map = MapWithPlaces();
    // The left half of the map red, drawn into the screen's bottom-right quarter.
    map->PeekBack()->AddChild(MapPanel(u"west", {0, 0, 1024, 1536, 0}, 0xFFFF0000u).Get());
    map->m_rcMapDrawRect = {512, 384, 1024, 768, 0};
    ASSERT_EQ(m_r->Clear(1.0f), S_OK);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(map->Draw(m_r));
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_EQ(BackPixel(600, 500), 0xFFFF0000u);
    EXPECT_EQ(BackPixel(900, 500), 0xFF202020u);
    EXPECT_NE(BackPixel(100, 100), 0xFFFF0000u);
    EXPECT_NE(BackPixel(500, 500), 0xFFFF0000u);
    // The device viewport and the projection are back as they were.
    EXPECT_EQ(m_r->GetViewport().x, 0);
    EXPECT_EQ(m_r->GetViewport().width, 1024);
    EXPECT_EQ(m_r->GetProjectionDepth(), 0);
    map->Clear();
}

TEST(MapRecord, VersionOneReadsWritesBackAndResets)
{
    ClassLoan loan;
    const int32_t containerFlags = kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI;
    const std::string back = CommonRecord(u"Back", containerFlags, {}, GUICLSID_Container) + I32(1) + I32(1) +
                             PanelRecord(u"back", kMapViewport, 0xFF202020u);
    // Stored hidden, as a reset leaves it.
    const std::string locations = CommonRecord(u"Locations", containerFlags, {}, GUICLSID_Container) + I32(1) +
                                  I32(1) + PanelRecord(u"loc_mill", {100, 100, 300, 300, 0}, 0xFFFF0000u, 0,
                                                       kGUICtrl_WantUI | kGUICtrl_WantTU);
    const std::string bytes =
        CommonRecord(u"map_world", kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI, {}, GUICLSID_Map,
                     kGUIState_Normal) +
        I32(1) + F32(0) + F32(0) + F32(2048) + F32(1536) + F32(0) + F32(0) + F32(0) + F32(1024) + F32(768) + F32(0) +
        F32(1.5f) + F32(0.5f) + F32(0.35f) + I32(1) + back + I32(1) + locations;
    int64_t left = -1;
    ControlTree t = ReadControl(bytes, &left);
    ASSERT_TRUE(t);
    EXPECT_EQ(left, 0);
    auto* map = dynamic_cast<CGUIMap3*>(t.Get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetClassID(), 0x715);
    EXPECT_EQ(map->GetChildCount(), 2);
    EXPECT_EQ(map->PeekLocations()->GetChildCount(), 1);
    EXPECT_EQ(map->PeekLocations()->PeekParent(), map);
    EXPECT_EQ(map->GetViewCenter().x, 1024);
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(map->FindChild(u"loc_mill"));
    EXPECT_TRUE(found);
    EXPECT_EQ(Written(*map), bytes);
    // Absent containers are written as a presence word of 0.
    const std::string bare = CommonRecord(u"map_", kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI, {},
                                          GUICLSID_Map, kGUIState_Normal) +
                             I32(1) + std::string(40, '\0') + F32(1.5f) + F32(0.5f) + F32(0.35f) + I32(0) + I32(0);
    ControlTree b = ReadControl(bare, &left);
    ASSERT_TRUE(b);
    EXPECT_EQ(left, 0);
    // A class that is no container in a container's place fails the record.
    std::string wrong = bytes;
    wrong.replace(wrong.find(back), back.size(), PanelRecord(u"Back", kMapViewport, 0));
    EXPECT_FALSE(ReadControl(wrong));
    SweepDamaged(bytes);
}

} // namespace
} // namespace guitest
