// The sample hunt played through the window's message queue with the HUD, as
// the program plays `--level`: the GUI manager hosts the level, the border
// window opens over it bound to its root frame, and the window's messages
// reach the level through the manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "devhosts/gui_host.h"
#include "gui/gui_data_block.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_black_bar.h"
#include "hud/gui_fill_button.h"
#include "hud/gui_inventory.h"
#include "hud/gui_ispy_list.h"
#include "hud/gui_target_list.h"
#include "hunt_fixture.h"
#include "level/sys_command.h"
#include "objects/number.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/memory/similarity.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/tile_puzzles.h"

namespace {

using namespace hunttest;

class HuntWithHUD : public HuntWithGUI {
protected:
    // Opens the sample hunt with the manager as its text host, as the program does.
    void OpenHosted(const std::u16string& file = kLevelFile)
    {
        ASSERT_TRUE(OpenWithManager(file));
        ASSERT_FALSE(m_host.IsStandInListening()) << "the border window did not open";
    }

    void ClickAt(const CGVector2& at)
    {
        Post(WM_MOUSEMOVE, at, 0);
        Post(WM_LBUTTONDOWN, at, MK_LBUTTON);
        Post(WM_LBUTTONUP, at, 0);
    }

    // The fill button's centre, once it is full.
    CGVector2 FullButton(const char16_t* id)
    {
        auto button = HudControl<CGUIFillButton3>(id);
        EXPECT_TRUE(button);
        if (!button)
            return {};
        while (button->GetFillTime() < button->m_fDelayTime)
            EXPECT_TRUE(m_host.Advance(0.5f));
        CGRect r;
        EXPECT_TRUE(button->GetRect(r));
        const CGVector2 centre{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
        // The pointer comes to rest on it first, as a player's does.
        Post(WM_MOUSEMOVE, centre, 0);
        Turn();
        return centre;
    }

    // The level and the border drawn into the back buffer: its pixels, row by row.
    std::vector<uint32_t> DrawnPixels(int& width)
    {
        std::vector<uint32_t> pixels;
        width = 0;
        m_host.DrawScene(m_renderer);
        GfxSurface* back = nullptr;
        if (FAILED(m_renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
            return pixels;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            width = static_cast<int>(desc.Width);
            const auto* row = static_cast<const uint8_t*>(locked.pBits);
            for (UINT y = 0; y < desc.Height; ++y, row += locked.Pitch) {
                const auto* line = reinterpret_cast<const uint32_t*>(row);
                pixels.insert(pixels.end(), line, line + desc.Width);
            }
            back->UnlockRect();
        }
        back->Release();
        m_renderer->Present(false);
        return pixels;
    }

    // How many of 24 points on a circle of the hint ring's radius round the
    // point are drawn in the ring's pale yellow (the scene there is blue).
    static int RingPoints(const std::vector<uint32_t>& pixels, int width, const CGVector2& at)
    {
        int lit = 0;
        for (int i = 0; i < 24; ++i) {
            const double a = i * 6.283185307 / 24.0;
            const int x = static_cast<int>(at.x + 50.6 * std::cos(a)), y = static_cast<int>(at.y + 50.6 * std::sin(a));
            if (width <= 0 || x < 0 || x >= width || y < 0 || static_cast<size_t>(y) * width + x >= pixels.size())
                continue;
            const uint32_t c = pixels[static_cast<size_t>(y) * width + x];
            const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (r > 200 && g > 190 && b < 170)
                ++lit;
        }
        return lit;
    }
};

// Each found item flies into the border window's inventory and takes a cell
// of its own, the real inventory answering the flights' slot questions.
TEST_F(HuntWithHUD, FoundItemsFlyIntoCellsOfTheInventory)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    auto inventory = HudControl<CGUIInventory3>(u"inventory_border");
    ASSERT_TRUE(inventory);
    EXPECT_EQ(inventory->PeekLevelFrame(), Root());
    EXPECT_EQ(inventory->GetItemCount(), 0);
    const CGRect strip = inventory->m_rcArea;
    const char16_t* const icons[] = {u"key_icon", u"gem_icon"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
        Turn();
        ASSERT_EQ(inventory->GetItemCount(), i + 1);
    }
    // Both are listed (in the inventory's own order) and each stands in a cell of its own.
    std::vector<std::string> listed;
    for (int i = 0; i < 2; ++i)
        listed.push_back(Narrow(inventory->PeekItem(i) ? inventory->PeekItem(i)->GetName() : nullptr));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"gem_icon", "key_icon"}));
    const CGVector3 key = Find(icons[0])->GetWorldPos(), gem = Find(icons[1])->GetWorldPos();
    for (const CGVector3& at : {key, gem})
        EXPECT_TRUE(at.x > strip.left && at.x < strip.right && at.y > strip.top && at.y < strip.bottom)
            << "an item landed at " << at.x << "," << at.y;
    EXPECT_GE(std::abs(key.x - gem.x), static_cast<float>(inventory->m_nItemW)) << "two items share a cell";
    EXPECT_EQ(key.y, gem.y);
}

// The colour of one pixel of the drawn frame (virtual point = back-buffer
// pixel: the test window is 1024 x 768), as 0xRRGGBB; 0 when it cannot be read.
uint32_t PixelAt(CQXRenderer* renderer, int x, int y)
{
    GfxSurface* back = nullptr;
    if (FAILED(renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
        return 0;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    uint32_t rgb = 0;
    D3DLOCKED_RECT locked{};
    if (x >= 0 && y >= 0 && static_cast<UINT>(x) < desc.Width && static_cast<UINT>(y) < desc.Height &&
        SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + static_cast<size_t>(x) * 4u, 4);
        rgb = pixel & 0xFFFFFFu;
        back->UnlockRect();
    }
    back->Release();
    return rgb;
}

// What a player sees: the found gem's green icon is drawn in the strip's
// first cell (the strip's frame is never drawn by itself, so its pictures
// must still be made), where before the find the cell was empty.
TEST_F(HuntWithHUD, AFoundItemsIconIsDrawnInItsCell)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    // The first cell's centre, read off the strip as it is drawn.
    constexpr int kCellX = 222, kCellY = 726;
    auto greenish = [](uint32_t rgb) {
        const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
                  b = static_cast<int>(rgb & 0xFF);
        return g > 150 && g > r + 40 && g > b + 20;
    };
    Turn();
    m_host.DrawScene(m_renderer);
    const uint32_t before = PixelAt(m_renderer, kCellX, kCellY);
    m_renderer->Present(false);
    EXPECT_FALSE(greenish(before)) << std::hex << before;
    ASSERT_NO_FATAL_FAILURE(FindItem(u"it_gem_1", u"gem_icon"));
    Turn();
    m_host.DrawScene(m_renderer);
    const uint32_t after = PixelAt(m_renderer, kCellX, kCellY);
    m_renderer->Present(false);
    EXPECT_TRUE(greenish(after)) << "the cell shows " << std::hex << after << " instead of the gem";
}

// The number at the top right counts the finds a player has made: three
// after the scene's three items, six at the end.
TEST_F(HuntWithHUD, TheTopRightNumberCountsTheFinds)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    auto shown = [&] {
        auto object = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(u"ispy_count"));
        auto* number = dynamic_cast<CGNumberLevelObject*>(object.Get());
        return number ? number->GetValue() : -1;
    };
    EXPECT_EQ(shown(), 0);
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
        EXPECT_EQ(shown(), i + 1);
    }
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    EXPECT_EQ(shown(), 3) << "opening the close-up is no find";
    ASSERT_NO_FATAL_FAILURE(Finish());
    EXPECT_EQ(shown(), 6);
}

// A press on the key's cell (the third: the newest find takes the first)
// takes its icon onto the pointer, and the next move carries it there at
// once, with no click between; the cell is left empty.
TEST_F(HuntWithHUD, TheHeldIconFollowsThePointerAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
    auto yellowish = [](uint32_t rgb) {
        const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
                  b = static_cast<int>(rgb & 0xFF);
        return r > 180 && g > 150 && b < g - 40;
    };
    auto drawnAt = [&](int x, int y) {
        m_host.DrawScene(m_renderer);
        const uint32_t rgb = PixelAt(m_renderer, x, y);
        m_renderer->Present(false);
        return rgb;
    };
    constexpr int kKeyCellX = 222 + 2 * 68, kCellY = 726;
    Turn();
    EXPECT_TRUE(yellowish(drawnAt(kKeyCellX, kCellY))) << "the key is not in the third cell";
    // An empty spot of the scene, where the key then shows.
    const CGVector2 spot{700.0f, 330.0f};
    EXPECT_FALSE(yellowish(drawnAt(700, 330)));
    Post(WM_MOUSEMOVE, CGVector2{kKeyCellX, kCellY}, 0);
    Post(WM_LBUTTONDOWN, CGVector2{kKeyCellX, kCellY}, MK_LBUTTON);
    Post(WM_LBUTTONUP, CGVector2{kKeyCellX, kCellY}, 0);
    Turn();
    ASSERT_TRUE(Level()->PeekLogicVM()->HasCursorObject());
    Post(WM_MOUSEMOVE, spot, 0);
    Turn();
    EXPECT_TRUE(yellowish(drawnAt(700, 330))) << "the held key is not under the pointer";
    EXPECT_FALSE(yellowish(drawnAt(kKeyCellX, kCellY))) << "the key still shows in its cell";
}

// The key's icon is taken from the HUD inventory onto the chest; the
// close-up's list lines are laid out in the border window's hidden-object
// list, and a find changes what the list holds.
TEST_F(HuntWithHUD, TheListLinesStandInTheHUDListAndFollowTheFinds)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    auto list = HudControl<CGUIISpyList3>(u"ispylist_border");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->PeekLevelFrame(), Root());
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    Turn();
    auto lines = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(u"ispy_list"));
    ASSERT_TRUE(lines);
    const CGRect area = list->m_rcArea;
    for (const char16_t* name : {u"shell_i", u"star_i"}) {
        auto line = CRefPtr<CGLevelObject>::Adopt(lines->FindChild(name));
        ASSERT_TRUE(line) << Narrow(name);
        const CGVector3 at = line->GetWorldPos();
        EXPECT_TRUE(at.x >= area.left && at.x < area.right && at.y >= area.top && at.y < area.bottom)
            << Narrow(name) << " stands at " << at.x << "," << at.y;
    }
    const uint32_t before = list->GetContentHash();
    ASSERT_NO_FATAL_FAILURE(FindHidden(u"shell_1"));
    Turn();
    EXPECT_NE(list->GetContentHash(), before) << "the shells' count went down";
}

// The interface state written in the close-up and applied over a fresh start
// from the level's save: the lists resume with the content they had, so the
// first pass finds nothing changed and fires no change message (a list fires
// one only when its content hash moves).
TEST_F(HuntWithHUD, TheInterfaceStateResumesWithoutAChange)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    ASSERT_NO_FATAL_FAILURE(FindHidden(u"shell_1"));
    Turn();
    const std::u16string statePath = qxtest::Wide(m_dir / "hud_resume.state");
    {
        CRefPtr<CGUIWnd3> border = CRefPtr<CGUIWnd3>::Adopt(m_host.GetBorderWindow());
        ASSERT_TRUE(WriteInterfaceStateFile(border.Get(), statePath.c_str()));
    }
    const uint32_t listHash = HudControl<CGUIISpyList3>(u"ispylist_border")->GetContentHash();
    const uint32_t itemsHash = HudControl<CGUIInventory3>(u"inventory_border")->GetContentHash();
    ASSERT_FALSE(Save(Level(), "hud_resume.sav").empty());
    m_host.Close();

    // Without the state the fresh lists would see their content as new.
    ASSERT_NO_FATAL_FAILURE(OpenHosted(qxtest::Wide(m_dir / "hud_resume.sav")));
    auto list = HudControl<CGUIISpyList3>(u"ispylist_border");
    auto items = HudControl<CGUIInventory3>(u"inventory_border");
    ASSERT_TRUE(list && items);
    EXPECT_NE(list->GetContentHash(), listHash);
    {
        CRefPtr<CGUIWnd3> border = CRefPtr<CGUIWnd3>::Adopt(m_host.GetBorderWindow());
        ASSERT_TRUE(ApplyInterfaceStateFile(border.Get(), statePath.c_str()));
    }
    EXPECT_EQ(list->GetContentHash(), listHash);
    EXPECT_EQ(items->GetContentHash(), itemsHash);
    Turn();
    EXPECT_EQ(list->GetContentHash(), listHash) << "the first pass saw the list change";
    EXPECT_EQ(items->GetContentHash(), itemsHash) << "the first pass saw the inventory change";
}

// Opening the chest sends the level's message to the border window's bar: it
// shows the text, stays for its show time and then fades out and hides.
TEST_F(HuntWithHUD, TheBlackBarShowsTheLevelsMessageAndHidesAfterItsTime)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    auto bar = HudControl<CGUIBlackBar3>(u"blackbar_");
    ASSERT_TRUE(bar);
    // The welcome shown as the window opens goes first.
    ASSERT_TRUE(RunUntil([&] { return bar->GetState() == CGUIBlackBar3::nState_Idle; }, "the welcome's end"));
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    EXPECT_NE(bar->GetState(), CGUIBlackBar3::nState_Idle);
    EXPECT_EQ(Narrow(bar->GetText()), "The chest creaks open");
    int ticks = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            ++ticks;
            return bar->GetState() == CGUIBlackBar3::nState_Idle;
        },
        "the message's end"));
    EXPECT_GE(ticks * hunttest::kStep, bar->m_fShowTime) << "hidden before its show time";
    EXPECT_LE(ticks * hunttest::kStep, bar->m_fAppearTime + bar->m_fShowTime + bar->m_fDisappearTime + 0.1f);
}

// The pointer resting on an item of the HUD inventory: its tooltip names the
// item and shows once the delay has run out, not before.
TEST_F(HuntWithHUD, AnInventoryTooltipShowsAfterItsDelay)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    auto inventory = HudControl<CGUIInventory3>(u"inventory_border");
    ASSERT_TRUE(inventory);
    ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[0], u"key_icon"));
    Turn();
    Post(WM_MOUSEMOVE, Centre(u"key_icon"), 0);
    Turn();
    EXPECT_TRUE(inventory->GetToolTipText().HasText());
    EXPECT_GT(inventory->GetToolTipCountdown(), 0.0f) << "shown at once";
    int ticks = 1;
    ASSERT_TRUE(RunUntil(
        [&] {
            ++ticks;
            return inventory->GetToolTipCountdown() <= 0.0f;
        },
        "the tooltip"));
    EXPECT_NEAR(ticks * hunttest::kStep, inventory->m_fToolTipDelay, 2.0f * hunttest::kStep);
    EXPECT_TRUE(inventory->GetToolTipText().HasText()) << "the tooltip went with the wait";
}

// The border window's target list follows the level's targets: the chest's
// line is listed while it is shut and leaves the list once it is open.
TEST_F(HuntWithHUD, TheTargetListFollowsTheLevelsTargets)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    auto targets = HudControl<CGUITargetList3>(u"targetlist_hunt");
    ASSERT_TRUE(targets);
    auto texts = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < targets->GetLineCount(); ++i)
            out.push_back(Narrow(targets->PeekLine(i)->m_strText.c_str()));
        return out;
    };
    auto lists = [&](const std::string& text) {
        const std::vector<std::string> all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    Turn();
    EXPECT_TRUE(lists("Open the chest"));
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    EXPECT_TRUE(RunUntil([&] { return !lists("Open the chest"); }, "the chest's line leaving"));
    EXPECT_TRUE(lists("Find the shells"));
}

// The hint button recharges while the level plays; a click while it fills is
// ignored, a click once full is taken, asks the level for one hint (the button
// sends the level no command of its own, so the host's is the only one) and
// the button starts to recharge again.
TEST_F(HuntWithHUD, TheFullHintButtonHintsOnceAndRecharges)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    auto hint = HudControl<CGUIFillButton3>(u"fillbtn_hint");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->PeekChanelData(), nullptr);
    CGRect r;
    ASSERT_TRUE(hint->GetRect(r));
    const CGVector2 centre{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
    // A click while it fills does not start it over.
    for (int i = 0; i < 30; ++i)
        Turn();
    const float filling = hint->GetFillTime();
    ASSERT_GT(filling, 0.0f);
    ClickAt(centre);
    Turn();
    EXPECT_GT(hint->GetFillTime(), filling);
    EXPECT_FALSE(hint->IsUsed());
    EXPECT_EQ(m_host.GetHintRequestCount(), 0);
    while (hint->GetFillTime() < hint->m_fDelayTime)
        ASSERT_TRUE(m_host.Advance(0.5f));
    ClickAt(centre);
    Turn();
    EXPECT_TRUE(hint->IsUsed()) << "the full button took the click";
    EXPECT_LT(hint->GetFillTime(), 1.0f) << "the button recharges from empty";
    // It fills again as the level plays on; the press reached the host once.
    const float restarted = hint->GetFillTime();
    for (int i = 0; i < 3; ++i)
        Turn();
    EXPECT_GT(hint->GetFillTime(), restarted);
    EXPECT_EQ(m_host.GetHintRequestCount(), 1);
}

} // namespace

namespace {

// A full hint press shows the player where to look: a ring is drawn round one
// of the items still to find, and round none before the press; finding that
// item takes the ring away with it.
TEST_F(HuntWithHUD, AFullHintPressRingsAnItemToFind)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    // No automatic hint rings anything while the button fills.
    Level()->SetAdvancedMode(true);
    const CGVector2 button = FullButton(u"fillbtn_hint");
    std::vector<CGVector2> items;
    for (const char16_t* item : kSceneItems)
        items.push_back(Centre(item));
    int width = 0;
    std::vector<uint32_t> frame = DrawnPixels(width);
    ASSERT_GT(width, 0);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_LT(RingPoints(frame, width, items[i]), 4) << Narrow(kSceneItems[i]) << " is ringed before any hint";
    ClickAt(button);
    // The ring fades in.
    for (int i = 0; i < 90; ++i)
        Turn();
    EXPECT_EQ(m_host.GetHintRequestCount(), 1);
    frame = DrawnPixels(width);
    int ringed = -1, rings = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (RingPoints(frame, width, items[i]) >= 18) {
            ringed = static_cast<int>(i);
            ++rings;
        }
    }
    ASSERT_EQ(rings, 1) << "one item is pointed at";
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[ringed], icons[ringed]));
    frame = DrawnPixels(width);
    EXPECT_LT(RingPoints(frame, width, items[static_cast<size_t>(ringed)]), 4) << "the ring stayed behind";
}

// In the close-up a hint rings one of the hidden objects left to find.
TEST_F(HuntWithHUD, AHintInTheCloseUpRingsAHiddenObject)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    Level()->SetAdvancedMode(true);
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    ASSERT_NO_FATAL_FAILURE(FindHidden(u"shell_1"));
    const CGVector2 button = FullButton(u"fillbtn_hint");
    ClickAt(button);
    for (int i = 0; i < 90; ++i)
        Turn();
    int width = 0;
    const std::vector<uint32_t> frame = DrawnPixels(width);
    int rings = 0;
    for (const char16_t* name : {u"shell_2", u"star_1"})
        rings += RingPoints(frame, width, Centre(name)) >= 18 ? 1 : 0;
    EXPECT_EQ(rings, 1) << "one hidden object left is pointed at";
}

// The skip button in the scene has nothing to skip: the black bar says what
// it skips and the button keeps its charge. In the close-up a full press
// counts its search as done, once, spends the charge, and the level completes.
TEST_F(HuntWithHUD, TheSkipSaysWhatItSkipsAndSkipsTheCloseUp)
{
    ASSERT_NO_FATAL_FAILURE(OpenHosted());
    auto bar = HudControl<CGUIBlackBar3>(u"blackbar_");
    auto skipButton = HudControl<CGUIFillButton3>(u"fillbtn_skip");
    ASSERT_TRUE(bar && skipButton);
    auto charged = [&] {
        return skipButton->GetFillTime() >= skipButton->m_fDelayTime &&
               !(skipButton->GetCtrlStateFlags() & kGUIState_Disabled);
    };
    ClickAt(FullButton(u"fillbtn_skip"));
    Turn();
    EXPECT_EQ(Narrow(bar->GetText()), "Nothing to skip here: the skip button skips the chest's close-up");
    EXPECT_EQ(FoundCount(), 0);
    // A few frames, far less than a recharge: the charge is back.
    for (int i = 0; i < 5; ++i)
        Turn();
    EXPECT_TRUE(charged()) << "the skip that skipped nothing kept its charge";
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    ASSERT_NO_FATAL_FAILURE(FindHidden(u"shell_1"));
    ASSERT_FALSE(m_host.IsComplete());
    ClickAt(FullButton(u"fillbtn_skip"));
    ASSERT_TRUE(RunUntil([&] { return m_host.IsComplete(); }, "the skipped close-up's completion"));
    EXPECT_EQ(FoundCount(), 6);
    EXPECT_EQ(Narrow(bar->GetText()), "Close-up skipped: its objects count as found");
    EXPECT_FALSE(charged()) << "the skip that skipped spent its charge";
    // The skip runs once: the command is spent.
    auto skip = CRefPtr<CGSysCommand>::Adopt(Level()->FindSysCommand(u"SysCmd_BtnSkip"));
    ASSERT_TRUE(skip);
    EXPECT_TRUE(skip->m_nCmdFlags & CGSysCommand::kFlagDisabled);
}

} // namespace

// A showcase played in the in-game frame: the groups puzzle lies clear of the
// frame's hidden-object list in the top right corner, so each of its tiles
// takes its click, and clicking the coins and then the gems clears it.
TEST_F(HuntWithHUD, EveryTileOfTheGroupsShowcaseTakesItsClickInTheFrame)
{
    RegisterTilePuzzles();
    RegisterPlacementPuzzles();
    RegisterLogicPuzzles();
    RegisterMemoryPuzzles();
    ASSERT_NO_FATAL_FAILURE(OpenHosted(u"showcase_tiles.dat"));
    Level()->ResetObjects();  // as the game's level start does
    auto object = Find(u"groups");
    auto* groups = dynamic_cast<CGGameSimilarityLevelObject*>(object.Get());
    ASSERT_NE(groups, nullptr);
    CGRect row;
    ASSERT_TRUE(groups->GetBoundingRect(row, true));
    ASSERT_EQ(groups->GetGroupsLeft(), 2) << "the level did not start the puzzle";
    // Five tiles of 75 a row, 85 apart: coins at 0, 2 and 3, gems at 1 and 4.
    const float y = (row.top + row.bottom) / 2.0f;
    for (int i : {0, 2, 3, 1, 4}) {
        const int32_t left = groups->GetGroupsLeft();
        const int32_t selected = groups->GetSelectedCount();
        ClickAt({row.left + 37.0f + 85.0f * static_cast<float>(i), y});
        EXPECT_TRUE(RunUntil(
            [&] { return groups->GetSelectedCount() == selected + 1 || groups->GetGroupsLeft() == left - 1; },
            "the tile's selection"))
            << "tile " << i << " did not take its click";
    }
    EXPECT_EQ(groups->GetGroupsLeft(), 0);
}
