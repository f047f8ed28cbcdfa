#pragma once
// The base of every GUI element of the window files: identity, the three flag
// words, the transform, alpha, the fade and zoom animation, the parent and
// handler links, the optional message queue, the mouse cursor name and the
// system tooltip. The manager, the containers and the handlers drive every
// control through its virtual operations; the class table builds controls by
// the class id that opens each control record of a window file.

#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "core/edit_params.h"
#include "core/gui_message_array.h"
#include "core/math.h"
#include "core/string.h"
#include "render/render_callback.h"

namespace QX20 {

class CGChanelData;
class CGImgFontR;
class CGLevelFrame;
class CGRecord;
class CGUICtrlHandler3;
class CGUIControlDataBlock;
class CGUIManager3;
class CGUIMsgQueue;
class CQXRenderer;

// Class ids of the window-file class table (file data).
enum EGUIClassID : int32_t {
    GUICLSID_Control = 0,
    GUICLSID_Container = 1,
    GUICLSID_Wnd = 2,
    GUICLSID_Static = 3,
    GUICLSID_StaticText = 4,
    GUICLSID_Button = 5,
    GUICLSID_Level = 6,
    GUICLSID_Anim = 7,
    GUICLSID_PSRect = 8,
    GUICLSID_CheckBox = 9,
    GUICLSID_HidePanel = 10,
    GUICLSID_RangeCtrl = 11,
    GUICLSID_EditString = 12,
    GUICLSID_StrList = 13,
    GUICLSID_Movie = 14,
    GUICLSID_FillButton = 15,
    GUICLSID_BalonMsg = 16,
    GUICLSID_TabControl = 17,
    GUICLSID_Inventory = 18,
    GUICLSID_TargetList = 19,
    GUICLSID_ISpyList = 20,
    GUICLSID_Rect = 21,
    GUICLSID_Map = 22,
    GUICLSID_BalonContainer = 23,
    GUICLSID_BlackBar = 24,
    GUICLSID_CmdSender = 25,
    GUICLSID_Lever = 26,
    GUICLSID_ProgressBar = 27,
    GUICLSID_Effect = 28,
    GUICLSID_FileImage = 29,
    GUICLSID_MultiStrList = 30,
};
inline constexpr int32_t kGUIClassIDCount = 31;

// m_nCtrlStateFlags
inline constexpr int32_t kGUIState_Normal = 0x1;
inline constexpr int32_t kGUIState_MouseOver = 0x2;
inline constexpr int32_t kGUIState_MousePressed = 0x4;
inline constexpr int32_t kGUIState_Disabled = 0x8;
inline constexpr int32_t kGUIState_Checked = static_cast<int32_t>(0x80000000u);

// m_nGUICtrlFlags
inline constexpr int32_t kGUICtrl_Visible = 0x1;
inline constexpr int32_t kGUICtrl_WantTU = 0x2;
inline constexpr int32_t kGUICtrl_WantUI = 0x4;
inline constexpr int32_t kGUICtrl_Group = 0x8;
inline constexpr int32_t kGUICtrl_SaveDataBlock = 0x10;
inline constexpr int32_t kGUICtrl_LBtnDownPostsCmd = 0x20;
inline constexpr int32_t kGUICtrl_CatchUI = 0x40;

// m_nMsgEventFlags
inline constexpr int32_t kGUIMsgEvent_NeedMouseClick = 0x1;

// m_nHandlerMask
inline constexpr int32_t kGUIHandler_AfterDraw = 0x2;
inline constexpr int32_t kGUIHandler_Update = 0x4;
inline constexpr int32_t kGUIHandler_HoldMessages = 0x8;

// Answers of the mouse operations.
inline constexpr int kGUIMouse_Hit = 1;
inline constexpr int kGUIMouse_Consumed = 2;
inline constexpr int kGUIMouse_CursorSet = 4;

// Fade kinds.
enum EGUIFadeKind : int32_t {
    nGUIFade_None = 0,
    nGUIFade_In = 1,
    nGUIFade_Out = 2,
    nGUIFade_ZoomIn = 3,
    nGUIFade_ZoomOut = 4,
};

// What a control asks of its tooltip balloon (class 16, made by the HUD
// above this layer): where it stands and that it stays on screen.
class IGUIToolTipBalloon {
public:
    virtual void SetBalloonPosition(const CGVector3& position) = 0;
    virtual void FitToScreen() = 0;

protected:
    ~IGUIToolTipBalloon() = default;
};

class CGUIControl3 : public CEditParams, public IGUIMessagePoster {
public:
    static constexpr int32_t kRecordVersion = 4;

    CGUIControl3();
    ~CGUIControl3() override;

    // ---- the class
    int32_t GetCLSID() const { return m_nCLSID; }

    // ---- lifetime and the record
    // Drops the balloon (cleared first), the parent and handler links and the
    // queue, and empties the id and cursor name: breaks every cycle so the
    // tree can be freed; a cleared control can be loaded again.
    virtual void Clear();
    // The class id (written only: the reader takes it before the control
    // exists), then the common record and each derived class's fields. Reading
    // ends with no fade running and the fade value 1.
    virtual bool Serialize(CGRecord& r);
    // A new control of the same class copied by CopyFrom; the base makes none.
    virtual CGUIControl3* CloneControl() const { return nullptr; }
    virtual void Refresh();
    // The state block saved with a game: a new block of the control's kind
    // filled by FillDataBlock (null when it cannot be made); the fill stores
    // the id and the behaviour flags, the apply takes the flags back. False
    // for a null block.
    virtual CGUIControlDataBlock* CreateDataBlock();
    virtual bool FillDataBlock(CGUIControlDataBlock* block);
    virtual bool ApplyDataBlock(CGUIControlDataBlock* block);

    // ---- services up the parent chain (the window answers)
    // With a new reference, or null.
    virtual CGUIManager3* GetManager() const;
    // Not counted for the caller: the manager's cache keeps it.
    virtual CGImgFontR* GetFont(const char16_t* name) const;
    virtual const char16_t* GetLocString(const char16_t* id) const;
    virtual void BindLevelFrame(CGLevelFrame*) {}
    virtual bool SetText(const char16_t*) { return false; }
    virtual const char16_t* GetText() const { return nullptr; }

    // ---- messages
    // Moves the oldest queued message into the queue's current record and
    // answers that, or null.
    virtual const CGUIMsg3* PopQueuedMessage();
    virtual void ClearMessageQueue();
    // Immediate delivery: this control, then the handler, then up the chain.
    virtual bool SendMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                             int32_t flags);
    // Deferred or upward delivery: this control, the queue, the handler, then up.
    bool PostMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                     int32_t flags) override;
    // Messages addressed to this control; true when handled.
    virtual bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                 int32_t flags);
    // A message naming another control, which this one leaves alone: a name
    // given, not empty, and not this control's; a control without an id
    // takes every message.
    bool NamesOtherControl(const char16_t* ctrlID) const
    {
        return ctrlID && *ctrlID && m_strID.HasText() && !m_strID.Equals(ctrlID);
    }

    // ---- device and frame work
    virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind);
    virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind);
    virtual bool Draw(CQXRenderer*) { return false; }
    virtual bool DrawOverlay(CQXRenderer* renderer);
    virtual void Update(float dt);
    virtual void Relocalise();

    // ---- input: points in the parent's space; answers kGUIMouse_* bits
    virtual bool OnChar(uint32_t, int32_t, uint32_t) { return false; }
    virtual bool OnKeyDown(uint32_t, int32_t, uint32_t) { return false; }
    virtual int OnLButtonDown(float x, float y, uint32_t keys);
    virtual int OnLButtonUp(float x, float y, uint32_t keys);
    virtual int OnRButtonDown(float x, float y, uint32_t keys);
    virtual int OnRButtonUp(float x, float y, uint32_t keys);
    virtual int OnMouseMove(float x, float y, uint32_t keys);
    virtual void OnMouseLeave(uint32_t keys);
    virtual int UpdateCursor(float x, float y, uint32_t keys);
    virtual void OnActivate() {}
    virtual void OnDeactivate();
    virtual bool CanTakeFocus() const { return false; }
    virtual void SetFocus() {}
    virtual void KillFocus() {}
    // A command from the hosted level; the controls that act on one override it.
    virtual bool OnLevelCommand(CGChanelData*) { return false; }

    // ---- tree
    virtual bool IsContainer() const { return false; }
    virtual bool IsVisible() const;
    virtual int GetChildCount() const { return 0; }
    // With a new reference; null out of range.
    virtual CGUIControl3* GetChild(int) const { return nullptr; }
    virtual bool AddChild(CGUIControl3*) { return false; }
    virtual bool InsertChild(int, CGUIControl3*) { return false; }
    virtual bool RemoveChildAt(int) { return false; }
    virtual bool RemoveChild(CGUIControl3*) { return false; }
    virtual bool SwapChildren(int, int) { return false; }
    virtual int IndexOfChild(const CGUIControl3*) const { return -1; }
    virtual void GetWorldTransform(CGMatrix& out) const;
    virtual float GetWorldAlpha() const;
    // With a new reference, or null.
    virtual CGUIControl3* FindChild(const char16_t*) const { return nullptr; }
    virtual CGUIControl3* ChildAtPoint(float, float) { return nullptr; }
    // "wnd\panel\btn" from this control down; with a child id, that direct
    // child of the control the path names. With a new reference, or null.
    virtual CGUIControl3* FindByPath(const char16_t* path, const char16_t* childID);
    virtual void SortByZ(bool) {}
    virtual float GetZ() const { return m_vPos.z; }
    virtual bool HitTest(float, float, float*, bool) { return false; }
    virtual bool GetRect(CGRect&) const { return false; }
    // The parent's path, this id and "\".
    virtual void GetPath(CGString& out) const;
    virtual bool SetChildText(const char16_t* id, const char16_t* text);
    virtual const char16_t* GetChildText(const char16_t* id) const;
    // The child and path forms take (set, clear) and answer the new flag
    // word, 0 when the control is missing.
    virtual int32_t ModifyChildGUICtrlFlags(const char16_t* id, int32_t set, int32_t clear);
    virtual int32_t ModifyGUICtrlFlagsByPath(const char16_t* path, int32_t set, int32_t clear);
    virtual int32_t ModifyChildCtrlStateFlags(const char16_t* id, int32_t set, int32_t clear);
    virtual int32_t ModifyCtrlStateFlagsByPath(const char16_t* path, int32_t set, int32_t clear);
    virtual int32_t ModifyChildMsgEventFlags(const char16_t* id, int32_t set, int32_t clear);
    virtual bool ShowChild(const char16_t* id, bool show);
    virtual bool IsChildVisible(const char16_t* id) const;
    // The common state (not the parent, handler or queue); the id gets "_clone".
    virtual bool CopyFrom(const CGUIControl3* other);

    // ---- plain operations
    const CGString& GetID() const { return m_strID; }
    void SetID(const char16_t* id) { m_strID.Assign(id); }
    // Ordinal, -1 / 0 / 1; 0 when either is missing.
    int CompareID(const char16_t* id) const;
    // Without a new reference.
    CGUIControl3* PeekParent() const { return m_pParent; }
    // Holds the new parent (counted), lets the old go.
    void SetParent(CGUIControl3* parent);
    CGUICtrlHandler3* GetHandler() const { return m_pHandler; }
    void SetHandler(CGUICtrlHandler3* handler) { m_pHandler = handler; }
    int32_t GetHandlerMask() const { return m_nHandlerMask; }
    void SetHandlerMask(int32_t mask) { m_nHandlerMask = mask; }
    int32_t GetCtrlStateFlags() const { return m_nCtrlStateFlags; }
    int32_t GetGUICtrlFlags() const { return m_nGUICtrlFlags; }
    int32_t GetMsgEventFlags() const { return m_nMsgEventFlags; }
    void SetCtrlStateFlags(int32_t v) { m_nCtrlStateFlags = v; }
    // Own flags take (clear, set): new = (old | set) & ~clear, answered.
    int32_t ModifyGUICtrlFlags(int32_t clear, int32_t set);
    int32_t ModifyCtrlStateFlags(int32_t clear, int32_t set);
    int32_t ModifyMsgEventFlags(int32_t clear, int32_t set);
    void FadeIn(float speed);
    void FadeOut(float speed);
    void ZoomIn(float speed);
    void ZoomOut(float speed);
    int32_t GetFadeKind() const { return m_nFadeKind; }
    float GetFadeValue() const { return m_fFadeValue; }
    float GetZoomValue() const { return m_fZoomValue; }
    int32_t GetSavedFlags() const { return m_nSavedFlags; }
    bool CreateMsgQueue();
    void DeleteMsgQueue();
    bool HasMsgQueue() const { return m_pMsgQueue != nullptr; }
    int GetQueuedMessageCount() const;
    // The queued messages of that id naming that control, taken out oldest
    // first, for their handling now; the others keep their places.
    std::vector<CGUIMsg3> TakeQueuedMessages(const char16_t* ctrlID, int32_t msgID);
    // Scale x zoom, rotation, translation (the zoom folds into x and y).
    void GetLocalTransform(CGMatrix& out) const;
    // A rectangle of the control's own space through the local transform:
    // whether it holds the point, and its bounds.
    bool LocalRectHolds(const CGRect& rc, float x, float y) const;
    void LocalRectBounds(const CGRect& rc, CGRect& out) const;
    // The hit test of a control whose area is such a rectangle: a control
    // shown (when only those count) whose area holds the point, at the
    // depth m_vPos.z.
    bool HitLocalRect(const CGRect& rc, float x, float y, float* depth, bool visibleOnly) const;
    // The point mapped through the inverse local transform; false, and the
    // point left alone, when the transform has no inverse (scale or zoom 0).
    bool ToLocalPoint(float& x, float& y) const;
    bool GetManagerScreenRect(CGRect& out) const;
    // Without a new reference; null when none.
    CGUIControl3* PeekToolTipBalloon() const { return m_pSysToolTipBalon; }
    bool IsToolTipArmed() const { return m_blSysToolTipArmed; }
    float GetToolTipCountdown() const { return m_fSysToolTipCountdown; }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_nCtrlStateFlags = 0;
    int32_t m_nGUICtrlFlags = kGUICtrl_Visible;
    int32_t m_nMsgEventFlags = 0;
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    float m_fAlpha = 1.0f;
    CGString m_strMouseCurID;
    bool m_blSysToolTipEnable = false;
    float m_fSysToolTipDelay = 0.75f;
    CGVector2 m_vSysToolTipPlacement{0.0f, 32.0f};

protected:
    // The hit logic every mouse operation starts with: 3 or 1 on a hit, 2 when
    // a catching control is only touched, else 0.
    int MouseHitResult(float x, float y);
    // The handler's OnGUIMessage on a record of the five values; true when it
    // answered 1. The record is the handler's for the call only.
    bool OfferToHandler(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                        int32_t flags);
    // The manager's routing by path at the top of a chain; false without one.
    bool RouteThroughManager(const char16_t* path, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                             int32_t flags);
    // Delivers at most one queued message (oldest first).
    void DrainOneQueuedMessage();
    void RunFade(float dt);
    // Makes the balloon of class 16 when missing; false when none can be made.
    bool MakeToolTipBalloon();
    void DropToolTipBalloon();

    int32_t m_nCLSID = GUICLSID_Control;
    CGString m_strID;
    CGUIControl3* m_pParent = nullptr;        // counted
    CGUICtrlHandler3* m_pHandler = nullptr;   // not counted: the handler holds the control
    int32_t m_nHandlerMask = 0;
    CGUIMsgQueue* m_pMsgQueue = nullptr;      // owned
    int32_t m_nFadeKind = nGUIFade_None;
    int32_t m_nSavedFlags = 0;
    float m_fFadeValue = 1.0f;
    float m_fFadeInSpeed = 1.0f;
    float m_fFadeOutSpeed = 1.0f;
    float m_fZoomValue = 1.0f;
    float m_fZoomInSpeed = 1.0f;
    float m_fZoomOutSpeed = 1.0f;
    float m_fSysToolTipCountdown = 0.75f;
    bool m_blSysToolTipArmed = false;
    CGUIControl3* m_pSysToolTipBalon = nullptr;  // counted; its parent is this control

private:
    bool SerializeCommon(CGRecord& r);
    void StartFade(int32_t kind);

    friend struct GUIControlAccess;
};

// The one clone of every control class: a new control of the class, filled by
// its CopyFrom. A class names itself and its direct base:
//     class CGUIFoo3 : public CGUIControlClone<CGUIFoo3, CGUIControl3> { ... };
// A class that derives from such a class without naming itself again (the
// window from the container) clones as that class.
template <class Derived, class Base>
class CGUIControlClone : public Base {
public:
    CGUIControl3* CloneControl() const override
    {
        auto* copy = new (std::nothrow) Derived();
        if (copy)
            copy->CopyFrom(this);
        return copy;
    }
};

// Every control draws in its own space: the scope pushes the world transform
// and multiplies the control's local transform in, and pops it at its end.
class CGUIControlDrawScope {
public:
    CGUIControlDrawScope(CQXRenderer* renderer, const CGUIControl3& control);
    ~CGUIControlDrawScope();
    CGUIControlDrawScope(const CGUIControlDrawScope&) = delete;
    CGUIControlDrawScope& operator=(const CGUIControlDrawScope&) = delete;

private:
    CQXRenderer* m_pRenderer;
};

// The part of a copy that a class's record carries: the source writes its
// part of the record and the copy reads it back, so no recorded field can be
// left out of the copy. The part names the fields only; what reading builds
// from them (fonts, pictures, layouts) stays with the class's Serialize, and
// what a copy shares or keeps beyond the record stays hand-written beside it.
// The source is not changed: a record only reads fields while it writes.
bool CopyThroughRecord(const std::function<bool(CGRecord&)>& write, const std::function<bool(CGRecord&)>& read);

template <class C>
bool CopyRecordPart(C& copy, const C& source, bool (C::*part)(CGRecord&))
{
    return CopyThroughRecord([&](CGRecord& r) { return (const_cast<C&>(source).*part)(r); },
                             [&](CGRecord& r) { return (copy.*part)(r); });
}

// ---------------------------------------------------------------- class table

// A new control (count 1) of a class, or null.
using PFNCreateGUIControl = CGUIControl3* (*)();
// The constructor a class-table entry names: a new control of the class, or null.
template <class T>
CGUIControl3* MakeGUIControl()
{
    return new (std::nothrow) T();
}

// Sets the constructor of a class id 1..30 (null removes it); answers the one
// it replaces. False-like null for ids outside the table.
PFNCreateGUIControl RegisterGUIControlClass(int32_t id, PFNCreateGUIControl create);
// A new control (count 1) of a registered class id 1..30; null otherwise.
CGUIControl3* CreateByClassId(int32_t id);
// The class name of ids 0..30 ("CGUIWnd3"); null otherwise.
const char16_t* ClassNameById(int32_t id);
// An int32 class id, then the control made for it, its parent set, reads its
// record. Null, with the record failed, nothing leaked and one log line, when
// the id is not registered, the record cannot be read or controls nest
// deeper than their bound: records carry no length, so nothing after a bad
// child can be found.
CGUIControl3* LoadChild(CGUIControl3* parent, CGRecord& r);
// The class id of the last child LoadChild could not make, taken (-1 when
// none since the last call): the window reader names it in its log line.
int32_t TakeUnknownGUIClassID();

// The balloon interface of a control, or null.
IGUIToolTipBalloon* AsToolTipBalloon(CGUIControl3* control);

} // namespace QX20
