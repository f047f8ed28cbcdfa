/*
 * Keeps one counted level and drives it one of two ways, chosen in Attach. Without a usable GUI
 * manager, window mouse messages are mapped to the virtual screen and go straight to the level,
 * Tick calls the level's own time update, and Draw draws the scene and overlay; the host also
 * listens to the root frame's commands and lays out the items and list lines itself. With a
 * manager, messages, updates and drawing go through the manager instead. Either way, the level
 * reports completion, clicks and rules through the IUserHandler methods, and Close must run before
 * the level is dropped.
 */
#include "devhosts/level_host.h"

#include <algorithm>
#include <utility>

#include "core/event_base.h"
#include "core/gui_message_array.h"
#include "core/log.h"
#include "core/math.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "devhosts/gui_host.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_gui_host.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_predicate.h"
#include "level/logic_vm.h"
#include "objects/text_string.h"
#include "platform/messages.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

// Drawn when there is no text host or it has no "level_complete" string.
constexpr const char16_t* kCompleteText = u"Level complete";

} // namespace

CLevelHost::~CLevelHost()
{
    // Close runs first, so the border window and the manager drop the level before the counted
    // text host is let go.
    Close();
    AssignRef(m_pTextHost, static_cast<IGLevelGUIHost*>(nullptr));
}

bool CLevelHost::Open(const char16_t* fileName, CQXRenderer* renderer, CGSndManager* soundManager,
                      IGLevelGUIHost* textHost)
{
    // A failed open still leaves no level open, because the old one is closed before the checks.
    Close();
    if (!fileName || !renderer)
        return false;
    // The name is the program's own (its command line), not one read from data.
    CGLevel* level = nullptr;
    // The level stays null when the file cannot be read or its record builds no level, and that
    // null is the only failure test below.
    ReadRecordFile(fileName, {.pRenderer = renderer, .pSoundManager = soundManager}, [&](CGRecord& r) {
        level = CGLevel::CreateFromRecord(r, textHost);
        return level != nullptr;
    });
    if (!level) {
        WriteLogLine(nullptr, u"The level %s could not be loaded", fileName);
        return false;
    }
    level->m_strName.Assign(fileName);
    AssignRef(m_pTextHost, textHost);
    // Attach takes its own reference, and the one from CreateFromRecord is released, so only the
    // host's reference remains.
    Attach(level);
    level->Release();
    WriteLogLine(nullptr, u"Playing the level %s", fileName);
    return true;
}

bool CLevelHost::Attach(CGLevel* level)
{
    if (!level)
        return false;
    // Reattaching the same level must not go through Close, which would release the level just
    // before AddRef takes it.
    if (level == m_pLevel)
        return true;
    Close();
    level->AddRef();
    m_pLevel = level;
    // As the application sets a level up for difficulty 0: the dialog area,
    // the handler, no advanced mode and the slow hint timer.
    m_pLevel->m_rcScreen.SetCentered(CGVector2{512.0f, 365.0f}, 500.0f, 305.0f, 0.0f);
    m_pLevel->SetUserHandler(this);
    m_pLevel->SetAdvancedMode(false);
    m_pLevel->SetAutoHintDelay(kAutoHintDelay);
    m_pLevel->SetAutoHintInterval(kAutoHintInterval);
    // HostInManager reads m_pLevel, so it runs only once the level is stored. It is false without
    // a GUI host, without a manager, or when the border window fails to open; the host then
    // listens to the root frame itself.
    m_blStandIn = !HostInManager();
    if (CGLevelFrame* root = m_pLevel->PeekRootFrame(); root && m_blStandIn)
        root->AddCmdListener(this);
    // The per-level counters start over; m_nHintRequests is not reset here, so it counts across
    // levels.
    m_fPending = 0.0f;
    m_blComplete = false;
    m_nTicks = 0;
    m_nRulesInTick = 0;
    m_nMostRulesInTick = 0;
    m_nClicks = 0;
    m_arrRulesRun.clear();
    if (m_blStandIn) {
        ArrangeItems();
        ArrangeList();
    }
    return true;
}

bool CLevelHost::HostInManager()
{
    CGUIManager3* manager = m_pGUIHost ? m_pGUIHost->PeekManager() : nullptr;
    if (!manager)
        return false;
    // The manager takes the level before the window opens; if the open fails it keeps the level,
    // and Close clears it later because PeekLevel still matches.
    manager->SetLevel(m_pLevel);
    if (!m_pGUIHost->OpenWindow(kBorderWindow, &m_BorderHandler, 0)) {
        WriteLogLine(nullptr, u"The window %s could not be opened: the level keeps its stand-in inventory",
                     kBorderWindow);
        return false;
    }
    CRefPtr<CGUIWnd3> border = CRefPtr<CGUIWnd3>::Adopt(m_BorderHandler.GetWnd());
    if (border)
        border->BindLevelFrame(m_pLevel->PeekRootFrame());
    // True only when the handler actually holds an open window.
    return static_cast<bool>(border);
}

CGUIWnd3* CLevelHost::GetBorderWindow() const { return m_BorderHandler.GetWnd(); }

int CLevelHost::CBorderHandler::OnGUIMessage(const CGUIMsg3& msg)
{
    // Only the hint button's command is taken (1); every other message returns 0.
    if (msg.m_nMsgID != c_nGUIMsg3_Command || !msg.m_strCtrlID.Equals(u"fillbtn_hint"))
        return 0;
    // After Close the level is null, so a late press asks for nothing but still counts as taken.
    if (CGLevel* level = m_pHost->m_pLevel) {
        ++m_pHost->m_nHintRequests;
        // Any object held on the cursor is let go before the hint runs.
        level->DetachCursorObject();
        level->DoHint();
    }
    return 1;
}

void CLevelHost::Close()
{
    // The border window lets go of the root frame before the level goes.
    if (m_BorderHandler.PeekControl())
        m_BorderHandler.Close();
    // The manager is cleared only while it still hosts this level, so a level set there by other
    // code is left alone.
    CGUIManager3* manager = m_pGUIHost ? m_pGUIHost->PeekManager() : nullptr;
    if (manager && m_pLevel && manager->PeekLevel() == m_pLevel)
        manager->SetLevel(nullptr);
    m_blStandIn = false;
    // m_pLevel is null before CleanUp runs, so calls into this host made during the cleanup find
    // no level.
    if (CGLevel* level = std::exchange(m_pLevel, nullptr)) {
        level->CleanUp(nullptr);
        level->Release();
    }
}

bool CLevelHost::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pLevel)
        return false;
    CQXRenderer* renderer = m_pLevel->PeekRenderer();
    // With a manager, every message goes to ForwardWindowMessage, and the switch below is not
    // reached.
    if (CGUIManager3* manager = m_pGUIHost ? m_pGUIHost->PeekManager() : nullptr)
        return ForwardWindowMessage(manager, renderer, message, wParam, lParam);
    // cx and cy are client pixels for the cursor; x and y are virtual-screen units.
    const auto [cx, cy, x, y] = MapWindowMessagePoint(renderer, lParam);
    const auto keys = static_cast<uint32_t>(wParam);
    switch (message) {
    case qxplat::WM_MOUSEMOVE:
        // The renderer keeps the cursor position the level asks for.
        if (renderer)
            renderer->OnMouseMove(cx, cy);
        MouseMove(x, y, keys);
        return true;
    case qxplat::WM_LBUTTONDOWN:
        LButtonDown(x, y, keys);
        return true;
    case qxplat::WM_LBUTTONUP:
        LButtonUp(x, y, keys);
        return true;
    case qxplat::WM_RBUTTONDOWN:
        RButtonDown(x, y, keys);
        return true;
    case qxplat::WM_RBUTTONUP:
        RButtonUp(x, y, keys);
        return true;
    default:
        return false;
    }
}

void CLevelHost::MouseMove(float x, float y, uint32_t keys)
{
    if (!m_pLevel)
        return;
    // As the GUI manager does: the engine keeps the last mouse position.
    if (CGLogicVM* vm = m_pLevel->PeekLogicVM())
        vm->SetMousePos(x, y);
    m_pLevel->OnMouseMove(x, y, keys);
    m_pLevel->UpdateMouseCursor(x, y, keys);
}

void CLevelHost::LButtonDown(float x, float y, uint32_t keys)
{
    if (m_pLevel)
        m_pLevel->OnMouseLBtnDown(x, y, keys);
}

void CLevelHost::LButtonUp(float x, float y, uint32_t keys)
{
    if (m_pLevel)
        m_pLevel->OnMouseLBtnUp(x, y, keys);
}

void CLevelHost::RButtonDown(float x, float y, uint32_t keys)
{
    if (m_pLevel)
        m_pLevel->OnMouseRBtnDown(x, y, keys);
}

void CLevelHost::RButtonUp(float x, float y, uint32_t keys)
{
    if (m_pLevel)
        m_pLevel->OnMouseRBtnUp(x, y, keys);
}

// The step collects time until it reaches kMinTickStep. For example, three calls of 0.004 give
// 0.004 and then 0.008 with no tick; the third reaches 0.012, ticks once with 0.012 and resets the
// pending time to 0. A NaN step fails the test below and adds nothing.
bool CLevelHost::Advance(float dt)
{
    if (!m_pLevel)
        return false;
    // A negative or broken step (a clock going back) adds nothing.
    if (dt > 0.0f)
        m_fPending += dt;
    if (m_fPending < kMinTickStep)
        return false;
    Tick(std::exchange(m_fPending, 0.0f));
    return true;
}

void CLevelHost::Tick(float dt)
{
    if (!m_pLevel)
        return;
    // A placeholder inserted for a flight gets its cell before the flight reads it.
    if (std::exchange(m_blArrangePending, false))
        ArrangeItems();
    // Rules run by a click fire at once, outside the tick; only the tick's own count.
    m_nRulesInTick = 0;
    // OnPredicateExecuted counts a rule into m_nRulesInTick only while this flag is set.
    m_blInTick = true;
    ++m_nTicks;
    if (CGUIManager3* manager = m_pGUIHost ? m_pGUIHost->PeekManager() : nullptr)
        CRefPtr<CGUIManager3>::Share(manager)->Update(dt);
    else
        m_pLevel->OnTimeUpdate(dt);
    m_blInTick = false;
    m_nMostRulesInTick = std::max(m_nMostRulesInTick, m_nRulesInTick);
    // A finished level runs no rules; the flights of its last finds still
    // land, so that the end is seen.
    CGLogicVM* vm = m_pLevel->PeekLogicVM();
    // m_blEnabled is cleared by HandleEvent on completion.
    if (!m_pLevel->m_blEnabled && vm && vm->GetSysHandlerCount() > 0)
        vm->UpdateSysHandlers(m_pLevel->m_nUpdateStamp, dt);
    // Counts a landing changed show at once, as the list control's update does.
    if (m_blStandIn)
        ArrangeList();
}

bool CLevelHost::IsFinished() const
{
    const CGLogicVM* vm = m_pLevel ? m_pLevel->PeekLogicVM() : nullptr;
    // Without a VM, completion alone counts as finished.
    return m_blComplete && (!vm || vm->GetSysHandlerCount() == 0);
}

void CLevelHost::Draw(CQXRenderer* renderer)
{
    if (!m_pLevel || !renderer)
        return;
    if (CGUIManager3* manager = m_pGUIHost ? m_pGUIHost->PeekManager() : nullptr) {
        // The level under the windows, its overlay over them, then the topmost windows.
        CRefPtr<CGUIManager3> held = CRefPtr<CGUIManager3>::Share(manager);
        held->Draw();
        held->DrawSystemTopmost();
    } else {
        m_pLevel->Draw(renderer);
        m_pLevel->DrawOverlay(renderer);
    }
    // The note is drawn last, over the level, its overlay and any windows.
    if (m_blComplete)
        DrawCompleteNote(renderer);
}

// The band spans the full 1024-wide screen from y 344 to 424 and is drawn under an identity world
// transform, so whatever transform the level left does not move it. The text's top is (344 + 424 -
// line height) / 2; a 32-pixel line starts at 368 and is centred on 384, the band's middle.
// Without a font only the band is drawn.
void CLevelHost::DrawCompleteNote(CQXRenderer* renderer)
{
    CGImgFontR* font = m_pTextHost ? m_pTextHost->GetFont(u"default") : nullptr;
    const char16_t* text = m_pTextHost ? m_pTextHost->FindLocString(u"level_complete") : nullptr;
    CGMatrix identity;
    identity.SetIdentity();
    renderer->SetWorldTransform(identity);
    renderer->ApplyTransforms();
    constexpr float kTop = 344.0f, kBottom = 424.0f;
    renderer->DrawTexturedRect(nullptr, CGRect{0.0f, kTop, 1024.0f, kBottom, 0.0f}, 0xC0000000u,
                               CGRect{0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
    renderer->DrawRect(CGRect{0.0f, kTop, 1024.0f, kBottom, 0.0f}, 0xFFFFE080u);
    if (font)
        font->DrawText(renderer, text ? text : kCompleteText, 0, 512.0f,
                       (kTop + kBottom - static_cast<float>(font->GetLineHeight())) / 2.0f, 0.0f, 0xFFFFE080u,
                       kFontHCenter | kFontDrawShadow);
}

void CLevelHost::DrawScene(CQXRenderer* renderer)
{
    if (!renderer)
        return;
    renderer->Clear(1.0f);
    // When BeginScene fails nothing is drawn and EndScene is not called.
    if (SUCCEEDED(renderer->BeginScene())) {
        renderer->ApplyTransforms();
        renderer->FillScreen(0xFF000000u);
        Draw(renderer);
        renderer->EndScene();
    }
}

void CLevelHost::DrawFrame(CQXRenderer* renderer)
{
    if (!renderer)
        return;
    DrawScene(renderer);
    // Present runs even when the scene could not begin.
    renderer->Present(false);
}

void CLevelHost::HandleEvent(CGEvent* event)
{
    if (!event)
        return;
    // Only the level-complete command is handled; other events stay unprocessed.
    auto* command = dynamic_cast<CGCmdEvent*>(event);
    if (!command || command->m_nCmdID != EGCEC_LevelComplete)
        return;
    // The log line is written once, however many completion events arrive.
    if (!m_blComplete) {
        WriteLogLine(nullptr, u"The level %s is complete",
                     m_pLevel ? m_pLevel->m_strName.c_str() : u"");
    }
    m_blComplete = true;
    // As the application does: a finished level no longer reacts (its flights
    // under way still land, Tick).
    if (m_pLevel)
        m_pLevel->m_blEnabled = false;
    event->SetProcessed(true);
}

void CLevelHost::OnHintInsideObject(CGLevelObject*, bool) {}

void CLevelHost::OnMouseClick(uint32_t, float, float, uint32_t) { ++m_nClicks; }

// Every rule is recorded, whether a tick or a click ran it; a null rule or a missing name is
// recorded as an empty string.
void CLevelHost::OnPredicateExecuted(CGLogicPredicate* rule)
{
    if (m_blInTick)
        ++m_nRulesInTick;
    m_arrRulesRun.emplace_back(rule && rule->m_strPredicateName.c_str() ? rule->m_strPredicateName.c_str() : u"");
}

void CLevelHost::OnFreeResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pLevel)
        m_pLevel->OnFreeResources(renderer, type);
}

void CLevelHost::OnRecreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pLevel)
        m_pLevel->OnRecreateResources(renderer, type);
}

void CLevelHost::OnLevelCmd(int32_t code, CGLevelObject*, void* argument)
{
    switch (code) {
    case EGLC_PlaceItem: {
        auto* query = static_cast<InventoryPlaceQuery*>(argument);
        // A query of any other kind is left unanswered.
        if (!query || query->m_nQueryKind != 2)
            return;
        // A cell around the placeholder's own position, which the row gives it;
        // new items go after the root frame's other objects.
        const float half = static_cast<float>(static_cast<int>(kCellSize / 2.0f));
        query->m_rcSlot.Set(-half, -half, half, half, 0.0f);
        CGLevelFrame* root = m_pLevel ? m_pLevel->PeekRootFrame() : nullptr;
        query->m_nChildIndex = root ? root->GetChildCount() : 0;
        query->m_nOrder = query->m_nChildIndex * 100 - 1;
        // The next Tick arranges the row before its update, so the placeholder has its cell before
        // the flight reads it.
        m_blArrangePending = true;
        return;
    }
    case EGLC_InventoryChanged:
    case EGLC_ItemStateChanged:
    case EGLC_ArrangeItems:
        ArrangeItems();
        return;
    case EGLC_HighlightItem:
        // Highlighting also waits for the next tick rather than arranging now.
        m_blArrangePending = true;
        return;
    default:
        return;
    }
}

// GetChild hands back a reference that each path releases: non-items right away, items after they
// are placed. Objects in flight are skipped, so a flight is not pulled into the row.
void CLevelHost::ArrangeItems()
{
    CGLevelFrame* root = m_pLevel ? m_pLevel->PeekRootFrame() : nullptr;
    if (!root)
        return;
    struct Item {
        int32_t order;
        int index;
        CGLevelObject* object;
    };
    std::vector<Item> items;
    const int count = root->GetChildCount();
    for (int i = 0; i < count; ++i) {
        CGLevelObject* object = root->GetChild(i);
        if (!object)
            continue;
        // Any bit of kShownFlags counts as shown, unless the in-flight flag is set.
        const bool shown = (object->m_nFlags & kShownFlags) && !(object->m_nFlags & kFlagInFlight);
        if (shown && object->m_nInventoryCategory == InvCat_InventoryItems)
            items.push_back({object->m_nOrder, i, object});
        else
            object->Release();
    }
    // A stable sort keeps items with equal order numbers in child order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
    float x = kRowLeft;
    for (Item& item : items) {
        const CGVector3 at = item.object->GetPosition();
        item.object->SetPosition(x, kRowY, at.z);
        // Cells are 90 apart, so item x positions run 80, 170, 260, and so on; y is fixed and z is
        // kept.
        x += kCellSize + 10.0f;
        item.object->Release();
    }
}

void CLevelHost::ArrangeList()
{
    CGLevelFrame* root = m_pLevel ? m_pLevel->PeekRootFrame() : nullptr;
    if (!root)
        return;
    // y carries across containers, so several shown lists stack in one column.
    float y = kListTop;
    const int count = root->GetChildCount();
    for (int i = 0; i < count; ++i) {
        CRefPtr<CGLevelObject> list = CRefPtr<CGLevelObject>::Adopt(root->GetChild(i));
        if (!list || list->GetTypeID() != LOTID_Container || list->m_nInventoryCategory != InvCat_TextItems ||
            !IsObjectShown(list.Get()))
            continue;
        // The lines are placed in the container, wherever it stands.
        const CGVector3 origin = list->GetWorldPos();
        for (int k = 0; k < list->GetChildCount(); ++k) {
            CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Adopt(list->GetChild(k));
            auto* line = dynamic_cast<CGTextStringLevelObject*>(child.Get());
            if (!line || !IsObjectShown(line))
                continue;
            // The width is set and the text rebuilt before measuring, so the height reflects
            // wrapping at 200 and the current count.
            line->m_fTextWidth = kListWidth;
            line->RebuildText();
            CGRect box;
            // When the bounding rect fails, h is 0 and the next line lands at the same y.
            const float h = line->GetBoundingRect(box, true) ? box.bottom - box.top : 0.0f;
            // Whole pixels; the container's place comes from the level file, so held to int's range.
            line->SetPosition(static_cast<float>(SaturatedInt(kListLeft + kListWidth / 2.0f - origin.x)),
                              static_cast<float>(SaturatedInt(y + h / 2.0f - origin.y)), line->GetPosition().z);
            y += h;
        }
    }
}
