// The GUI manager: window files into the window stack, activation, the two
// draw passes with the dim quad, the update, device loss and the hosted level.

#include "gui/gui_manager.h"

#include <vector>

#include "core/chanel_data.h"
#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/log.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_control.h"
#include "gui/gui_handlers.h"
#include "gui/gui_wnd.h"
#include "level/level.h"
#include "level/logic_vm.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

// Depths the activation gives: the active window in front of all others,
// which are renumbered behind it in stack order.
constexpr float kActivatingZ = -200.0f;
// The active window's final depth. Activation first sets it to kActivatingZ, which sorts it ahead
// of every window of the same topmost class, then renumbers the stack from kFirstZ in steps of
// kZStep and puts the active one at -100, so three equal windows end at -100, -89 and -79.
constexpr float kActiveZ = -100.0f;
constexpr float kFirstZ = -99.0f;
constexpr float kZStep = 10.0f;
// The dim quad's depth, just behind the active window.
constexpr float kDimZ = -99.0f;
// Starting depth for the hit search: any window that is hit with a smaller depth replaces the
// current best.
constexpr float kFarDepth = 1e38f;

using WindowSnapshot = std::vector<CRefPtr<CGUIWnd3>>;

// Yields 0 when either ID is empty, so unnamed windows fall through to the open-order rule;
// otherwise the string comparison is folded to -1, 0 or 1.
int CompareIDs(const CGString& a, const CGString& b)
{
    if (!a.HasText() || !b.HasText())
        return 0;
    const int c = a.Compare(b.c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

CGUIManager3::CGUIManager3() { m_arrWindows.SetGrowStep(8); }

CGUIManager3::~CGUIManager3() { CleanUp(); }

// ---------------------------------------------------------------- set-up and texts

bool CGUIManager3::Init(CQXRenderer* renderer, CGSndManager* soundManager, const char16_t* rootFolder)
{
    // Re-initialising drops every window, the level and the previous sound manager before the new
    // one is stored and the text resources are set up.
    CleanUp();
    AssignRef(m_pSndManager, soundManager);
    return CGTextResources::Init(renderer, rootFolder);
}

void CGUIManager3::CleanUp()
{
    // The level, active, focus and sound references go first; windows are then taken off from the
    // back, each held while it leaves the array so that Clear still runs on a live window.
    ReleaseAndNull(m_pLevel);
    ReleaseAndNull(m_pActiveWnd);
    ReleaseAndNull(m_pFocusWnd);
    ReleaseAndNull(m_pSndManager);
    while (m_arrWindows.GetCount() > 0) {
        const uint32_t last = m_arrWindows.GetCount() - 1;
        CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Share(m_arrWindows.ObjectAt(last));
        m_arrWindows.RemoveObjectAt(last);
        wnd->Clear();
    }
    m_arrWindows.ReleaseAll();
    CGTextResources::CleanUp();
}

bool CGUIManager3::LoadStringTable(const char16_t* name, bool keep)
{
    if (!CGTextResources::LoadStringTable(name, keep))
        return false;
    // Relocalising runs over held copies of the stack, so a window that leaves the stack meanwhile
    // neither breaks the walk nor dies mid-call.
    WindowSnapshot windows;
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i)
        windows.push_back(CRefPtr<CGUIWnd3>::Share(m_arrWindows.ObjectAt(i)));
    for (CRefPtr<CGUIWnd3>& wnd : windows)
        wnd->Relocalise();
    return true;
}

CGSndManager* CGUIManager3::GetSoundManager() const
{
    // The caller gets its own reference and must release it; null when no sound manager is set.
    if (m_pSndManager)
        m_pSndManager->AddRef();
    return m_pSndManager;
}

// ---------------------------------------------------------------- the stack

int CGUIManager3::CompareWindows(const CGUIWnd3* a, const CGUIWnd3* b)
{
    // A negative result puts a ahead of b, index 0 being the front of the stack: system-topmost
    // windows first, then topmost ones, then the smaller depth, then ID order, then the newer
    // stack serial.
    if (a == b)
        return 0;
    const bool sysA = (a->m_nGUIWndFlags & kGUIWnd_SystemTopmost) != 0;
    const bool sysB = (b->m_nGUIWndFlags & kGUIWnd_SystemTopmost) != 0;
    if (sysA != sysB)
        return sysA ? -1 : 1;
    const bool topA = (a->m_nGUIWndFlags & kGUIWnd_Topmost) != 0;
    const bool topB = (b->m_nGUIWndFlags & kGUIWnd_Topmost) != 0;
    if (topA != topB)
        return topA ? -1 : 1;
    // The depth gap is scaled before it becomes an int so that fractional gaps still order
    // windows: -100 against -89 gives -110000, putting the -100 window first, and a gap of 0.5
    // still gives 5000.
    if (const int dz = SaturatedInt((a->GetZ() - b->GetZ()) * 10000.0f))
        return dz;
    if (const int ids = CompareIDs(a->GetID(), b->GetID()))
        return ids;
    // Two windows never compare equal, or the later one would stay off the
    // stack: the later opened goes first.
    return a->GetStackSerial() > b->GetStackSerial() ? -1 : 1;
}

bool CGUIManager3::InsertWindow(CGUIWnd3* window)
{
    // Binary search for the first window that compares after the new one; as distinct windows
    // never compare equal, the insert keeps the stack sorted. With depths -99, -89, -79 and a new
    // window at -85 of the same class, lo settles at 2.
    int lo = 0, hi = GetWindowCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareWindows(window, m_arrWindows.ObjectAt(static_cast<uint32_t>(mid))) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    // False when the array refuses the insert; ReadWindow then clears the window and returns null.
    return m_arrWindows.InsertObject(static_cast<uint32_t>(lo), window);
}

void CGUIManager3::SortWindows()
{
    // Insertion sort: stable, and sound whatever the depths hold.
    const int n = GetWindowCount();
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0; --j) {
            if (CompareWindows(m_arrWindows.ObjectAt(static_cast<uint32_t>(j - 1)),
                               m_arrWindows.ObjectAt(static_cast<uint32_t>(j))) <= 0)
                break;
            m_arrWindows.Swap(static_cast<uint32_t>(j - 1), static_cast<uint32_t>(j));
        }
}

CGUIWnd3* CGUIManager3::GetWindow(int index) const
{
    // A negative index gives null rather than turning into a huge unsigned index.
    return index < 0 ? nullptr : m_arrWindows.GetObject(static_cast<uint32_t>(index));
}

CGUIWnd3* CGUIManager3::FindWindow(const char16_t* name) const
{
    // Matches the first window in stack order whose non-empty ID equals the name and returns it
    // with a reference the caller owns; windows without an ID never match.
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        CGUIWnd3* wnd = m_arrWindows.ObjectAt(i);
        if (wnd->GetID().HasText() && wnd->GetID().Equals(name)) {
            wnd->AddRef();
            return wnd;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- opening

bool CGUIManager3::OpenWindow(int32_t wndFlags, CGUICtrlHandler3* handler, const char16_t* fileName)
{
    if (!handler)
        return false;
    // Notes whether the file was open before this call; LoadWindowFile hands back that same window
    // rather than reading it again.
    CRefPtr<CGUIWnd3> open = CRefPtr<CGUIWnd3>::Adopt(FindWindow(fileName));
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(LoadWindowFile(fileName, wndFlags));
    if (!wnd)
        return false;
    if (handler->Attach(wnd.Get()))
        return true;
    // A window read for this call stays only with its handler: a modal one
    // left without would lock all input.
    if (!open)
        CloseWindow(wnd.Get());
    return false;
}

CGUIWnd3* CGUIManager3::LoadWindowFile(const char16_t* fileName, int32_t wndFlags)
{
    // Needs a non-empty name and a renderer; an already open window is returned as it is, so
    // wndFlags is not applied to it.
    if (!fileName || !*fileName || !PeekRenderer())
        return nullptr;
    if (CGUIWnd3* open = FindWindow(fileName))
        return open;
    // The name check comes before the root folder is entered and the file opened; a missing file
    // is logged and yields null.
    if (!CheckDataFileName(fileName))
        return nullptr;
    EnterRootFolder();
    CGFile file;
    if (!file.OpenWithFallback(fileName)) {
        WriteLogLine(nullptr, u"Window file <%s> not found\n", fileName);
        return nullptr;
    }
    return ReadWindow(file, wndFlags, fileName);
}

CGUIWnd3* CGUIManager3::ReadWindow(CGFile& file, int32_t wndFlags, const char16_t* nameForLog)
{
    // The nothrow allocation yields null on failure instead of throwing; Adopt takes the new
    // object's first reference, which Detach later hands to the caller.
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(new (std::nothrow) CGUIWnd3());
    if (!wnd)
        return nullptr;
    wnd->SetManager(this);
    // The read gets the renderer and the sound manager through the record context.
    CGRecordContext context;
    context.pRenderer = PeekRenderer();
    context.pSoundManager = m_pSndManager;
    CGRecord r(file, CGRecord::Mode::Read, context);
    // Taking the unknown class id before the read discards one left by an earlier read, so the
    // value taken afterwards belongs to this file; 0 or more names a control class the read did
    // not know.
    TakeUnknownGUIClassID();
    int32_t classID = -1;
    // The leading class id must be the window's, the window must read itself, and the record must
    // report no error; a wrong id stops before Serialize is called.
    const bool read = r.Int32(classID) && classID == GUICLSID_Wnd && wnd->Serialize(r) && r.Ok();
    const int32_t unknown = TakeUnknownGUIClassID();
    if (!read) {
        const char16_t* name = nameForLog ? nameForLog : u"";
        if (classID != GUICLSID_Wnd)
            WriteLogLine(nullptr, u"Window file <%s> does not hold a window (class id %d)\n", name, classID);
        else if (unknown >= 0)
            WriteLogLine(nullptr, u"Window file <%s> could not be read: unknown control class id %d\n", name,
                         unknown);
        else
            WriteLogLine(nullptr, u"Window file <%s> could not be read\n", name);
        // The half-read tree holds links back to its parents: cleared first.
        wnd->Clear();
        return nullptr;
    }
    // After a good read the controls are ordered by depth, and a non-zero wndFlags argument
    // replaces the flags the file stored.
    wnd->SortByZ(false);
    if (wndFlags != 0)
        wnd->m_nGUIWndFlags = wndFlags;
    if (!InsertWindow(wnd.Get())) {
        wnd->Clear();
        return nullptr;
    }
    // A centred window's position is set to the offset that centres it on the current screen rect,
    // with depth 0.
    if (wnd->m_nGUIWndFlags & kGUIWnd_ScreenCentered) {
        wnd->m_vPos = CentringOffset(wnd.Get());
        wnd->m_vPos.z = 0.0f;
    }
    // Modal and topmost windows are activated at once, which also renumbers the depths of the
    // whole stack.
    if (wnd->m_nGUIWndFlags & (kGUIWnd_ModalMode | kGUIWnd_Topmost))
        ActivateWindow(wnd.Get());
    // Detach passes the creation reference to the caller, so the window is held both by the stack
    // and by the caller.
    return wnd.Detach();
}

CGVector3 CGUIManager3::CentringOffset(CGUIWnd3* window) const
{
    CGRect r;
    window->GetRect(r);
    const CGRect& s = m_rcScreen;
    // Centres the window's rect within the screen's width and height, measured from the origin: on
    // an 800-wide screen a rect spanning 100 to 300 gets x offset (800 - 200) / 2 - 100 = 200,
    // moving it to 300..500.
    CGVector3 offset{(s.right - s.left - (r.right - r.left)) / 2.0f - r.left,
                     (s.bottom - s.top - (r.bottom - r.top)) / 2.0f - r.top, 0.0f};
    offset.Truncate();
    return offset;
}

// ---------------------------------------------------------------- activation and closing

bool CGUIManager3::SetActiveWindow(CGUIWnd3* window)
{
    if (!window)
        return false;
    // The held reference keeps the window alive should deactivating the old window drop the last
    // other reference to it.
    CRefPtr<CGUIWnd3> held = CRefPtr<CGUIWnd3>::Share(window);
    if (CGUIWnd3* old = m_pActiveWnd) {
        // The field is cleared before OnDeactivate runs, so anything it calls sees no active
        // window; the new window is activated before it is stored, focus follows it, and unlike
        // ActivateWindow the stack order and depths stay as they are.
        m_pActiveWnd = nullptr;
        old->OnDeactivate();
        old->Release();
    }
    window->OnActivate();
    AssignRef(m_pActiveWnd, window);
    AssignRef(m_pFocusWnd, window);
    return true;
}

bool CGUIManager3::ActivateWindow(CGUIWnd3* window)
{
    if (!window)
        return false;
    CRefPtr<CGUIWnd3> held = CRefPtr<CGUIWnd3>::Share(window);
    // Activates, then gives the window kActivatingZ so it sorts in front of its class, sorts, and
    // renumbers every depth by stack index.
    SetActiveWindow(window);
    window->m_vPos.z = kActivatingZ;
    SortWindows();
    for (int i = 0; i < GetWindowCount(); ++i)
        m_arrWindows.ObjectAt(static_cast<uint32_t>(i))->m_vPos.z = kFirstZ + kZStep * static_cast<float>(i);
    if (m_pActiveWnd)
        m_pActiveWnd->m_vPos.z = kActiveZ;
    return true;
}

bool CGUIManager3::CloseWindow(CGUIWnd3* window)
{
    if (!window)
        return false;
    CRefPtr<CGUIWnd3> held = CRefPtr<CGUIWnd3>::Share(window);
    // When the closed window was active, active and focus are dropped before Clear; a focus held
    // by another window is left alone.
    const bool wasActive = window == m_pActiveWnd;
    if (wasActive) {
        ReleaseAndNull(m_pActiveWnd);
        ReleaseAndNull(m_pFocusWnd);
    }
    window->Clear();
    // Removes only the first match; a window not in the stack is still cleared and true is
    // returned.
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i)
        if (m_arrWindows.ObjectAt(i) == window) {
            m_arrWindows.RemoveObjectAt(i);
            break;
        }
    // After the active window closes, the stack is resorted and its front window, index 0, is
    // activated.
    if (wasActive) {
        SortWindows();
        if (GetWindowCount() > 0)
            ActivateWindow(m_arrWindows.ObjectAt(0));
    }
    return true;
}

CGUIWnd3* CGUIManager3::WindowAtPoint(float x, float y) const
{
    // Among visible windows hit with visibleOnly set, the one reporting the smallest depth wins;
    // on equal depth the earlier in the stack stays. The winner comes with a reference for the
    // caller.
    CGUIWnd3* best = nullptr;
    float bestDepth = kFarDepth;
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        CGUIWnd3* wnd = m_arrWindows.ObjectAt(i);
        if (!(wnd->m_nGUICtrlFlags & kGUICtrl_Visible))
            continue;
        float depth = kFarDepth;
        if (wnd->HitTest(x, y, &depth, true) && depth < bestDepth) {
            best = wnd;
            bestDepth = depth;
        }
    }
    if (best)
        best->AddRef();
    return best;
}

// ---------------------------------------------------------------- controls by path

CGUIControl3* CGUIManager3::FindControl(const char16_t* path, const char16_t* childID) const
{
    // Windows are searched in stack order and the first control found wins; each window is held
    // during its search, and callers adopt the result as an owned reference.
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i) {
        CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Share(m_arrWindows.ObjectAt(i));
        if (CGUIControl3* found = wnd->FindByPath(path, childID))
            return found;
    }
    return nullptr;
}

bool CGUIManager3::SendMessageToControl(const char16_t* path, int32_t msgID, int32_t sysCmdID,
                                        const char16_t* userCmd, int32_t flags)
{
    // Re-entry guard: a send started while another is being delivered returns false and delivers
    // nothing. The manager holds itself for the whole delivery.
    if (m_blRouting)
        return false;
    CRefPtr<CGUIManager3> self = CRefPtr<CGUIManager3>::Share(this);
    m_blRouting = true;
    CRefPtr<CGUIControl3> control = CRefPtr<CGUIControl3>::Adopt(FindControl(path, nullptr));
    if (control) {
        // The target sees its own id; the text is copied, as delivery may
        // clear the control.
        CGString id = control->GetID();
        CGString cmd(userCmd);
        control->SendMessage(id.c_str(), msgID, sysCmdID, cmd.c_str(), flags);
    }
    m_blRouting = false;
    // True means a control was found, not that it acted on the message.
    return control.Get() != nullptr;
}

// ---------------------------------------------------------------- frame work

void CGUIManager3::DrawDimQuad(const CGUIWnd3* active)
{
    // Draws an untextured full-screen rect at kDimZ whose dim colour has its alpha scaled by the
    // active window's world alpha, so the quad fades with that window.
    CQXRenderer* renderer = PeekRenderer();
    CGRect rc = m_rcScreen;
    rc.z = kDimZ;
    renderer->ApplyTransforms();
    renderer->DrawTexturedRect(nullptr, rc, ScaleColorAlpha(kGUIDimColor, active->GetWorldAlpha()),
                               CGRect{0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
}

void CGUIManager3::DrawWindow(CGUIWnd3* window)
{
    CQXRenderer* renderer = PeekRenderer();
    if (!renderer || !window)
        return;
    CRefPtr<CGUIWnd3> held = CRefPtr<CGUIWnd3>::Share(window);
    // Each window draws inside its own pushed transform; a centred window is translated by the
    // offset for the current screen rect at every draw, then drawn and overlaid before the
    // transform is popped.
    renderer->PushTransform();
    if (window->m_nGUIWndFlags & kGUIWnd_ScreenCentered) {
        const CGVector3 offset = CentringOffset(window);
        CGMatrix move;
        move.SetTranslation(offset.x, offset.y, offset.z);
        renderer->MultWorldTransform(move);
    }
    window->Draw(renderer);
    window->DrawOverlay(renderer);
    renderer->PopTransform();
}

bool CGUIManager3::DrawPass(bool systemTopmost)
{
    CQXRenderer* renderer = PeekRenderer();
    CGMatrix identity;
    identity.SetIdentity();
    // Every pass starts from the identity world transform.
    renderer->SetWorldTransform(identity);
    CRefPtr<CGUIWnd3> active = CRefPtr<CGUIWnd3>::Share(m_pActiveWnd);
    // The dim quad needs an active window that is visible and asks to shade the others.
    const bool dim = active && (active->m_nGUICtrlFlags & kGUICtrl_Visible) &&
                     (active->m_nGUIWndFlags & kGUIWnd_ShadeOther);
    auto inPass = [systemTopmost](const CGUIWnd3* wnd) {
        return (wnd->m_nGUICtrlFlags & kGUICtrl_Visible) &&
               ((wnd->m_nGUIWndFlags & kGUIWnd_SystemTopmost) != 0) == systemTopmost;
    };
    // A view-only active window suppresses every other window in both passes; only it, dimmed if
    // asked, is drawn, and only in the pass it belongs to.
    if (active && (active->m_nGUIWndFlags & kGUIWnd_ViewOnly)) {
        if (inPass(active.Get())) {
            if (dim)
                DrawDimQuad(active.Get());
            DrawWindow(active.Get());
        }
        return true;
    }
    WindowSnapshot windows;
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i)
        windows.push_back(CRefPtr<CGUIWnd3>::Share(m_arrWindows.ObjectAt(i)));
    // Drawn back to front: the last stack entry first and index 0 last, so on top; the dim quad
    // goes down right before the active window, covering everything drawn earlier.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        CGUIWnd3* wnd = it->Get();
        if (!inPass(wnd))
            continue;
        if (dim && wnd == active.Get())
            DrawDimQuad(wnd);
        DrawWindow(wnd);
    }
    return true;
}

bool CGUIManager3::Draw()
{
    CQXRenderer* renderer = PeekRenderer();
    if (!renderer)
        return false;
    CGMatrix identity;
    identity.SetIdentity();
    // Order: level underlay, the non-system GUI pass, then the level overlay, each gated by its
    // mode bit; system-topmost windows are drawn only by DrawSystemTopmost.
    if (m_pLevel && (m_nModeMask & kGUIMode_LevelUnderlay)) {
        renderer->SetWorldTransform(identity);
        CRefPtr<CGLevel>::Share(m_pLevel)->Draw(renderer);
    }
    if (m_nModeMask & kGUIMode_GUIDraw)
        DrawPass(false);
    if (m_pLevel && (m_nModeMask & kGUIMode_LevelOverlay)) {
        renderer->SetWorldTransform(identity);
        CRefPtr<CGLevel>::Share(m_pLevel)->DrawOverlay(renderer);
    }
    return true;
}

bool CGUIManager3::DrawSystemTopmost()
{
    if (!PeekRenderer())
        return false;
    // Draws only the system-topmost windows, under the same GUI draw bit.
    if (m_nModeMask & kGUIMode_GUIDraw)
        DrawPass(true);
    return true;
}

void CGUIManager3::Update(float dt)
{
    // Windows update first, only those flagged to want time updates, then the hosted level if its
    // update bit is set.
    if (m_nModeMask & kGUIMode_GUIUpdate) {
        // A handler may close windows from its update: the stack is walked
        // over a copy, each window held.
        WindowSnapshot windows;
        for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i)
            windows.push_back(CRefPtr<CGUIWnd3>::Share(m_arrWindows.ObjectAt(i)));
        for (CRefPtr<CGUIWnd3>& wnd : windows)
            if (wnd->m_nGUICtrlFlags & kGUICtrl_WantTU)
                wnd->Update(dt);
    }
    if (m_pLevel && (m_nModeMask & kGUIMode_LevelUpdate))
        CRefPtr<CGLevel>::Share(m_pLevel)->OnTimeUpdate(dt);
}

void CGUIManager3::SetScreenRect(int x, int y, int width, int height)
{
    // For example x 10, y 20, width 800, height 600 give left 10, top 20, right 810, bottom 620.
    m_rcScreen.left = static_cast<float>(x);
    m_rcScreen.top = static_cast<float>(y);
    m_rcScreen.right = static_cast<float>(x + width);
    m_rcScreen.bottom = static_cast<float>(y + height);
}

void CGUIManager3::SetMouseCursor(const char16_t* name)
{
    if (CQXRenderer* renderer = PeekRenderer())
        renderer->SetMouseCursorByString(CGString(name));
}

void CGUIManager3::SetDragObjectCursor() { SetMouseCursor(u"drag_object"); }

void CGUIManager3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // Windows release their resources before the text resources; creation runs the other way, text
    // resources first, then windows.
    WindowSnapshot windows;
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i)
        windows.push_back(CRefPtr<CGUIWnd3>::Share(m_arrWindows.ObjectAt(i)));
    for (CRefPtr<CGUIWnd3>& wnd : windows)
        wnd->OnReleaseResources(renderer, kind);
    CGTextResources::OnReleaseResources(kind);
}

void CGUIManager3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGTextResources::OnCreateResources(kind);
    WindowSnapshot windows;
    for (uint32_t i = 0; i < m_arrWindows.GetCount(); ++i)
        windows.push_back(CRefPtr<CGUIWnd3>::Share(m_arrWindows.ObjectAt(i)));
    for (CRefPtr<CGUIWnd3>& wnd : windows)
        wnd->OnCreateResources(renderer, kind);
}

// ---------------------------------------------------------------- level and mode

void CGUIManager3::SetLevel(CGLevel* level)
{
    // The level is held and told its manager; a null level just drops the old one, which is not
    // told.
    AssignRef(m_pLevel, level);
    if (level)
        level->SetGUIManager(this);
}

bool CGUIManager3::OnLevelCommand(CGChanelData* chanel)
{
    CRefPtr<CGUIManager3> self = CRefPtr<CGUIManager3>::Share(this);
    // Both control routes look up the addressed control by path and optional child ID, but only
    // nCGR_ToControl delivers the command; either way true is returned, found or not.
    const EGChanelGUIRoute route = GetChanelGUIRoute(chanel);
    switch (route) {
    case nCGR_ToControl:
    case nCGR_ToControlNoSend: {
        CRefPtr<CGChanelData> held = CRefPtr<CGChanelData>::Share(chanel);
        const CGString& child = chanel->m_strAddrObj;
        CRefPtr<CGUIControl3> control = CRefPtr<CGUIControl3>::Adopt(
            FindControl(chanel->m_strAddrPath.c_str(), child.HasText() ? child.c_str() : nullptr));
        if (control && route == nCGR_ToControl)
            control->OnLevelCommand(chanel);
        return true;
    }
    case nCGR_MessagesToControls: {
        // The route is taken to mean the channel is a message channel; the cast makes no type
        // check.
        CGUIMessageArray* list = static_cast<CGGUIMsgChanelData*>(chanel)->GetMessageArray();
        if (!list)
            return false;
        // Delivery may change the list's owner: each message is held and
        // copied before it goes.
        CRefPtr<CGUIMessageArray> heldList = CRefPtr<CGUIMessageArray>::Share(list);
        std::vector<CRefPtr<CGUIMessage3CPI>> messages;
        for (int i = 0; i < list->GetCount(); ++i)
            messages.push_back(CRefPtr<CGUIMessage3CPI>::Share(list->GetMessage(i)));
        // Each message is sent in list order through SendMessageToControl, so the re-entry guard
        // applies; this route returns false even after sending.
        for (CRefPtr<CGUIMessage3CPI>& m : messages) {
            CGUIMsg3 msg;
            m->m_Msg.CopyTo(msg);
            SendMessageToControl(msg.m_strCtrlID.c_str(), msg.m_nMsgID, msg.m_nSysCmdID,
                                 msg.m_strUserCmdID.c_str(), msg.m_nFlags);
        }
        return false;
    }
    default:
        return false;
    }
}

bool CGUIManager3::SendChanelDataToLevel(const char16_t* chanelID, CGChanelData* chanel)
{
    // Only unnamed channels go to the level: a non-empty channel ID, or no level, gives false.
    if (!m_pLevel || (chanelID && *chanelID))
        return false;
    return CRefPtr<CGLevel>::Share(m_pLevel)->OnChanelData(chanel, 0);
}

int32_t CGUIManager3::ModifyModeMask(int32_t clear, int32_t set)
{
    // Bits are set first and then cleared, so a bit in both arguments ends clear: mask 0101 with
    // set 0010 and clear 0100 gives 0011. The new mask is returned.
    return m_nModeMask = (m_nModeMask | set) & ~clear;
}

// ---------------------------------------------------------------- input

bool CGUIManager3::OnChar(uint32_t ch, int32_t repeat, uint32_t flags)
{
    // Keys go only to the focus window, and only while GUI input is on.
    if (!(m_nModeMask & kGUIMode_GUIInput) || !m_pFocusWnd)
        return false;
    return CRefPtr<CGUIWnd3>::Share(m_pFocusWnd)->OnChar(ch, repeat, flags);
}

bool CGUIManager3::OnKeyDown(uint32_t key, int32_t repeat, uint32_t flags)
{
    if (!(m_nModeMask & kGUIMode_GUIInput) || !m_pFocusWnd)
        return false;
    return CRefPtr<CGUIWnd3>::Share(m_pFocusWnd)->OnKeyDown(key, repeat, flags);
}

bool CGUIManager3::OnMouseMove(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIManager3> self = CRefPtr<CGUIManager3>::Share(this);
    int r = 0;
    bool modalStop = false;
    CRefPtr<CGUIWnd3> handled;
    // The active window sees the move first; a modal one keeps it from going anywhere else, the
    // level included.
    if (m_nModeMask & kGUIMode_GUIInput) {
        CRefPtr<CGUIWnd3> active = CRefPtr<CGUIWnd3>::Share(m_pActiveWnd);
        if (active) {
            r = active->OnMouseMove(x, y, keys);
            handled = active;
            modalStop = (active->m_nGUIWndFlags & kGUIWnd_ModalMode) != 0;
        }
        // When the move is not consumed, a different window under the pointer becomes active
        // without reordering the stack and gets the move too; with nothing under the pointer the
        // active window is dropped while focus stays.
        if (!modalStop && !(r & kGUIMouse_Consumed)) {
            CRefPtr<CGUIWnd3> under = CRefPtr<CGUIWnd3>::Adopt(WindowAtPoint(x, y));
            if (under && under.Get() != active.Get()) {
                SetActiveWindow(under.Get());
                r = under->OnMouseMove(x, y, keys);
                handled = under;
            } else if (!under) {
                if (CGUIWnd3* old = m_pActiveWnd) {
                    m_pActiveWnd = nullptr;
                    old->OnDeactivate();
                    old->Release();
                }
                handled = nullptr;
            }
        }
    }
    // The level sees the move only without a modal stop: as a hover when a window consumed it,
    // otherwise as a move whose result joins the return value.
    bool level = false;
    CRefPtr<CGLevel> hosted = CRefPtr<CGLevel>::Share(m_pLevel);
    if (hosted && (m_nModeMask & kGUIMode_LevelInput) && !modalStop) {
        if (r & kGUIMouse_Consumed) {
            // The window keeps the move, yet the object held on the
            // level's cursor follows the mouse.
            hosted->OnMouseHover(x, y, keys);
            if (CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(hosted->GetLogicVM()))
                vm->SetMousePos(x, y);
        } else {
            level = hosted->OnMouseMove(x, y, keys);
        }
    }
    // The cursor is settled by the window that handled the move, or by the level when no window
    // did.
    UpdateCursor(handled.Get(), x, y, keys);
    return level || (r & kGUIMouse_Consumed);
}

bool CGUIManager3::UpdateCursor(CGUIWnd3* window, float x, float y, uint32_t keys)
{
    int c = 0;
    // The window gets first say; the level sets the cursor only when the window's result lacks the
    // cursor-set bit. True means the GUI set it.
    if ((m_nModeMask & kGUIMode_GUIInput) && window)
        c = CRefPtr<CGUIWnd3>::Share(window)->UpdateCursor(x, y, keys);
    if (!(c & kGUIMouse_CursorSet) && m_pLevel && (m_nModeMask & kGUIMode_LevelInput))
        CRefPtr<CGLevel>::Share(m_pLevel)->UpdateMouseCursor(x, y, keys);
    return (c & kGUIMouse_CursorSet) != 0;
}

bool CGUIManager3::OnLButtonDown(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIManager3> self = CRefPtr<CGUIManager3>::Share(this);
    int r = 0;
    // Like the move, but a modal active window returns before the level sees the press, and a
    // window under the pointer is brought to the front with ActivateWindow.
    if (m_nModeMask & kGUIMode_GUIInput) {
        CRefPtr<CGUIWnd3> active = CRefPtr<CGUIWnd3>::Share(m_pActiveWnd);
        if (active) {
            r = active->OnLButtonDown(x, y, keys);
            if (active->m_nGUIWndFlags & kGUIWnd_ModalMode)
                return (r & kGUIMouse_Consumed) != 0;
        }
        if (!(r & kGUIMouse_Consumed)) {
            CRefPtr<CGUIWnd3> under = CRefPtr<CGUIWnd3>::Adopt(WindowAtPoint(x, y));
            if (under && under.Get() != active.Get()) {
                ActivateWindow(under.Get());
                r = under->OnLButtonDown(x, y, keys);
            } else if (!under) {
                if (CGUIWnd3* old = m_pActiveWnd) {
                    m_pActiveWnd = nullptr;
                    old->OnDeactivate();
                    old->Release();
                }
            }
        }
    }
    CRefPtr<CGLevel> hosted = CRefPtr<CGLevel>::Share(m_pLevel);
    if (hosted && (m_nModeMask & kGUIMode_LevelInput)) {
        // A press a window consumed reaches the level only as a hover.
        if (r & kGUIMouse_Consumed)
            hosted->OnMouseHover(x, y, keys);
        else
            hosted->OnMouseLBtnDown(x, y, keys);
    }
    return (r & kGUIMouse_Consumed) != 0;
}

bool CGUIManager3::RouteToActive(float x, float y, uint32_t keys, int (CGUIControl3::*op)(float, float, uint32_t),
                                 bool (CGLevel::*levelOp)(float, float, uint32_t))
{
    // Releases and right presses go only to the active window, with no hit search, wherever the
    // pointer now is. A modal window returns at once; otherwise the level gets the event only if
    // it was not consumed.
    CRefPtr<CGUIManager3> self = CRefPtr<CGUIManager3>::Share(this);
    int r = 0;
    CRefPtr<CGUIWnd3> active = CRefPtr<CGUIWnd3>::Share(m_pActiveWnd);
    if ((m_nModeMask & kGUIMode_GUIInput) && active) {
        // Calls through the member pointer on the window seen as a CGUIControl3, so the window's
        // own overrides still run.
        r = (static_cast<CGUIControl3&>(*active).*op)(x, y, keys);
        if (active->m_nGUIWndFlags & kGUIWnd_ModalMode)
            return (r & kGUIMouse_Consumed) != 0;
    }
    CRefPtr<CGLevel> hosted = CRefPtr<CGLevel>::Share(m_pLevel);
    if (hosted && (m_nModeMask & kGUIMode_LevelInput) && !(r & kGUIMouse_Consumed))
        return ((*hosted).*levelOp)(x, y, keys);
    return false;
}

bool CGUIManager3::OnLButtonUp(float x, float y, uint32_t keys)
{
    return RouteToActive(x, y, keys, &CGUIControl3::OnLButtonUp, &CGLevel::OnMouseLBtnUp);
}

bool CGUIManager3::OnRButtonDown(float x, float y, uint32_t keys)
{
    return RouteToActive(x, y, keys, &CGUIControl3::OnRButtonDown, &CGLevel::OnMouseRBtnDown);
}

bool CGUIManager3::OnRButtonUp(float x, float y, uint32_t keys)
{
    return RouteToActive(x, y, keys, &CGUIControl3::OnRButtonUp, &CGLevel::OnMouseRBtnUp);
}

} // namespace QX20
