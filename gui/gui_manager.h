#pragma once
// The one GUI manager: the stack of open windows read from window files, the
// active and key-focus windows, the two draw passes with the dim quad, the
// frame update, and the level it hosts under and over the windows. It is the
// text and font source of the GUI and of the levels (the string table and
// the font cache of CGTextResources).

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "level/text_resources.h"

namespace QX20 {

class CGFile;
class CGLevel;
class CGSndManager;
class CGUIControl3;
class CGUICtrlHandler3;
class CGUIWnd3;
class CQXRenderer;

// Mode mask bits.
inline constexpr int32_t kGUIMode_LevelInput = 0x1;
inline constexpr int32_t kGUIMode_GUIInput = 0x2;
inline constexpr int32_t kGUIMode_LevelUpdate = 0x4;
inline constexpr int32_t kGUIMode_GUIUpdate = 0x8;
inline constexpr int32_t kGUIMode_LevelUnderlay = 0x10;
inline constexpr int32_t kGUIMode_LevelOverlay = 0x20;
inline constexpr int32_t kGUIMode_GUIDraw = 0x40;
inline constexpr int32_t kGUIMode_All = 0x7F;

// The dim quad's colour before the active window's alpha scales it.
inline constexpr uint32_t kGUIDimColor = 0xB0000000u;

class CGUIManager3 : public CGTextResources {
public:
    CGUIManager3();
    ~CGUIManager3() override;

    // ---- set-up and texts
    // CleanUp, then holds the devices, enters the root folder and makes an
    // empty string table.
    bool Init(CQXRenderer* renderer, CGSndManager* soundManager, const char16_t* rootFolder);
    // Releases the level, the active and key-focus windows and the sound
    // manager, clears and releases every window, then the texts and fonts
    // and the renderer. The destructor runs it.
    void CleanUp();
    // The base's loading; on success every window re-localises.
    bool LoadStringTable(const char16_t* name, bool keep);
    // With a new reference, or null.
    CGSndManager* GetSoundManager() const;
    CQXRenderer* PeekRenderer() const { return CGTextResources::PeekRenderer(); }

    // ---- windows
    // Reads (or finds) the window and attaches the handler; the handler's
    // answer. A window read for this call is closed again when the handler
    // refuses it; a window open before stays.
    bool OpenWindow(int32_t wndFlags, CGUICtrlHandler3* handler, const char16_t* fileName);
    // The open window of that name unchanged, else the file read from the
    // root folder (or under its fallback name). Null without a name or a
    // renderer, or when the file cannot be read (one log line). With the
    // caller's reference.
    CGUIWnd3* LoadWindowFile(const char16_t* fileName, int32_t wndFlags);
    // An int32 class id 2, then the window's record: sorted by depth, flags
    // applied, stacked, centred and activated as its flags say. Null, the
    // stack unchanged, when the file holds anything else. The name is only
    // for the log line.
    CGUIWnd3* ReadWindow(CGFile& file, int32_t wndFlags, const char16_t* nameForLog = nullptr);
    // With a new reference, or null.
    CGUIWnd3* FindWindow(const char16_t* name) const;
    bool CloseWindow(CGUIWnd3* window);
    int GetWindowCount() const { return static_cast<int>(m_arrWindows.GetCount()); }
    // With a new reference; null out of range.
    CGUIWnd3* GetWindow(int index) const;
    // Deactivates the old, activates this one, moves it to the front of its
    // rank and renumbers the depths of the stack.
    bool ActivateWindow(CGUIWnd3* window);
    // The same without re-sorting or renumbering.
    bool SetActiveWindow(CGUIWnd3* window);
    // Without new references.
    CGUIWnd3* PeekActiveWindow() const { return m_pActiveWnd; }
    CGUIWnd3* PeekFocusWindow() const { return m_pFocusWnd; }
    // The visible window hit nearest at a point, with a new reference, or null.
    CGUIWnd3* WindowAtPoint(float x, float y) const;
    // Stack order: SystemTopmost, then Topmost, then nearer z (the difference
    // x 10000 truncated; NaN counts as equal), then the ids; two different
    // windows never compare equal (the later opened goes first).
    static int CompareWindows(const CGUIWnd3* a, const CGUIWnd3* b);

    // ---- controls by path
    // The first window of the stack, top first, that finds the path; with a
    // new reference, or null.
    CGUIControl3* FindControl(const char16_t* path, const char16_t* childID) const;
    // Delivery by path to the control's own SendMessage; a routing that runs
    // inside another is refused (false).
    bool SendMessageToControl(const char16_t* path, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                              int32_t flags);

    // ---- frame work
    bool Draw();
    bool DrawSystemTopmost();
    void DrawWindow(CGUIWnd3* window);
    void Update(float dt);
    void SetScreenRect(int x, int y, int width, int height);
    CGRect GetScreenRect() const { return m_rcScreen; }
    void SetMouseCursor(const char16_t* name);
    void SetDragObjectCursor();
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind);
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind);

    // ---- the hosted level and the mode mask
    // Holds the level (null drops it) and tells it its manager.
    void SetLevel(CGLevel* level);
    CGLevel* PeekLevel() const { return m_pLevel; }
    int32_t GetModeMask() const { return m_nModeMask; }
    int32_t ModifyModeMask(int32_t clear, int32_t set);
    void EnableLevelInput(bool on) { EnableMode(kGUIMode_LevelInput, on); }
    void EnableGUIInput(bool on) { EnableMode(kGUIMode_GUIInput, on); }
    void EnableLevelUpdate(bool on) { EnableMode(kGUIMode_LevelUpdate, on); }
    void EnableLevelUnderlay(bool on) { EnableMode(kGUIMode_LevelUnderlay, on); }
    void EnableLevelOverlay(bool on) { EnableMode(kGUIMode_LevelOverlay, on); }
    // A command from the hosted level's rules (it drops those that carry a
    // chanel id). "To Object": the control at the address path (and child
    // id) is looked up and, for "Method Send" only, given the command; true,
    // found or not. A "GUI Message" list to the system: each message goes to
    // the control its path names; false. Anything else: false.
    bool OnLevelCommand(CGChanelData* chanel) override;
    // A control's chanel data to the hosted level, which runs only commands
    // without a chanel id; false without a level or with an id.
    bool SendChanelDataToLevel(const char16_t* chanelID, CGChanelData* chanel);

    // ---- input: the active window first, then the window under the
    // cursor, then the hosted level, as the mode mask lets them
    bool OnChar(uint32_t ch, int32_t repeat, uint32_t flags);
    bool OnKeyDown(uint32_t key, int32_t repeat, uint32_t flags);
    bool OnMouseMove(float x, float y, uint32_t keys);
    bool OnLButtonDown(float x, float y, uint32_t keys);
    bool OnLButtonUp(float x, float y, uint32_t keys);
    bool OnRButtonDown(float x, float y, uint32_t keys);
    bool OnRButtonUp(float x, float y, uint32_t keys);
    bool UpdateCursor(CGUIWnd3* window, float x, float y, uint32_t keys);

private:
    void EnableMode(int32_t bit, bool on) { ModifyModeMask(on ? 0 : bit, on ? bit : 0); }
    // Stack insertion at the sorted place (bisection); false when it cannot grow.
    bool InsertWindow(CGUIWnd3* window);
    // Stable re-sort after depths changed.
    void SortWindows();
    void DrawDimQuad(const CGUIWnd3* active);
    // The translation that centres a window on the screen rect, whole numbers.
    CGVector3 CentringOffset(CGUIWnd3* window) const;
    bool DrawPass(bool systemTopmost);
    // The releases and the right press: the active window, then the level.
    bool RouteToActive(float x, float y, uint32_t keys, int (CGUIControl3::*op)(float, float, uint32_t),
                       bool (CGLevel::*levelOp)(float, float, uint32_t));

    CGSndManager* m_pSndManager = nullptr;  // counted
    CGRefArray<CGUIWnd3> m_arrWindows;       // index 0 is the top
    CGRect m_rcScreen;
    CGUIWnd3* m_pActiveWnd = nullptr;  // counted
    CGUIWnd3* m_pFocusWnd = nullptr;   // counted
    int32_t m_nModeMask = kGUIMode_All;
    CGLevel* m_pLevel = nullptr;  // counted
    bool m_blRouting = false;
};

} // namespace QX20
