#pragma once
// One node of a level's frame trees: a scene, a close-up, a dialog or the
// inventory. A frame holds level objects (in drawing order), frame-local logic
// variables, rules and child frames; it knows its parent, its level and the
// level's rule engine, and tells the HUD controls that listen to it when its
// object list changes. Its activity (tick, drawing, fades, switching) lives
// with the frame-activity code.

#include <cstdint>

#include "core/record.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "level/scene_node.h"
#include "render/render_callback.h"

namespace QX20 {

class CGBasicLogicVariable;
class CGEventArray;
class CGImgFontR;
class CGLevel;
class CGLogicPredicate;
class CGLogicVM;
class CGRecord;
class CGSysCommand;
class CGSndManager;
class CQXRenderer;
class IGCmdListener;

// A caller's progress routine: the fraction done (0 to 1) and the caller's
// data; -1 aborts a read.
using PFNLevelProgress = int32_t (*)(float fraction, void* userData);
// Called between the steps of a clean-up, always with 0.
using PFNLevelCleanUp = void (*)(int32_t value);

// The frame flags (m_nFlags).
enum : int32_t {
    kFrameAlphaFadeIn = 0x1,
    kFrameAlphaFadeOut = 0x2,
    kFrameLocked = 0x4,
};

// The fade states (m_nFadeState).
enum : int32_t {
    kFrameFadeNone = 0,
    kFrameFadingIn = 1,
    kFrameFadingOut = 2,
};

class CGLevelFrame : public IGLVCAPI {
public:
    static constexpr int32_t kRecordVersion = 7;
    // Frames (with the objects they hold) nested deeper than this fail the
    // read: a crafted file cannot exhaust the stack.
    static constexpr int kMaxDepth = CGRecordDepth::kMaxObjects;

    CGLevelFrame();
    ~CGLevelFrame() override;
    CGLevelFrame(const CGLevelFrame&) = delete;
    CGLevelFrame& operator=(const CGLevelFrame&) = delete;

    // ---- reflection and controllers
    int GetClassID() const override { return 1024; }
    const char16_t* GetControlName() const override { return m_strName.c_str(); }

    // ---- scene node
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    // Close, lock and unlock commands (every command marked processed),
    // counter and logic-variable events on its variables, I-spy events.
    void OnEvent(CGEvent* event) override;
    bool CollectEventNames(CGStringArray&) override { return false; }
    bool IsContainer() const override { return true; }
    // Counted: the parent frame.
    IGLVCAPI* GetParent() const override;
    int GetChildCount() const override;
    CGLevelObject* GetChild(int index) const override;
    // Appends (counted); an order number other than -1 goes down by one.
    bool AddChild(CGLevelObject* object) override;
    // Index 0..count; an order number other than -1 becomes index x 100 - 1.
    bool InsertChild(int index, CGLevelObject* object) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGLevelObject* object) override;
    // Exchanges the order numbers with the entries.
    bool SwapChildren(int index1, int index2) override;
    int IndexOfChild(const CGLevelObject* object) const override;
    CGVector3 GetWorldPos() const override { return {}; }
    void GetWorldTransform(CGMatrix& out) const override;
    IGLVCAPI* FindFrameByPath(const char16_t* path) override;
    CGLevelObject* FindByPath(const char16_t* path) override;
    CGLevelObject* FindChildExcept(const char16_t* name, uint32_t required, uint32_t excluded) override;
    CGLevelObject* FindChildWithFlags(const char16_t* name, uint32_t required) override;
    CGLevelObject* FindChild(const char16_t* name) override;
    // Ties in depth go to the earlier object.
    CGLevelObject* ChildAtPoint(float x, float y, uint32_t required) override;
    int CollectChildrenAtPoint(CGPtrArray& out, float x, float y, uint32_t required) override;
    int CollectChildren(CGPtrArray& out, uint32_t required) override;
    // The parent's path, the name, a backslash.
    bool GetPath(CGString& out) const override;
    // Stable: equal depths keep their order, so a reload saves the same bytes.
    void SortByZ(bool ascending) override;
    float GetSortZ() const override { return 0.0f; }
    float GetWorldAlpha() const override { return m_nFadeState != kFrameFadeNone ? m_fAlpha : 1.0f; }

    // ---- frames
    int GetFrameCount() const { return static_cast<int>(m_arrFrames.GetCount()); }
    // 1 + every descendant.
    int CountFramesRecursive() const;
    // Counted; null out of range.
    CGLevelFrame* GetFrame(int index) const;
    // Without a new reference; null out of range.
    CGLevelFrame* PeekFrame(int index) const;
    // The child gets this frame as parent and this frame's level.
    bool AddFrame(CGLevelFrame* frame);
    bool RemoveFrameAt(int index);
    bool RemoveFrame(CGLevelFrame* frame);
    int IndexOfFrame(const CGLevelFrame* frame) const;
    bool SwapFrames(int index1, int index2);
    // The frame itself as a frame, when the node is one.
    CGLevelFrame* FindFrame(const char16_t* path);

    // ---- variables (an unnamed variable answers every name)
    CGBasicLogicVariable* FindVariable(const char16_t* name) const;
    CGBasicLogicVariable* FindTrueVariable(const char16_t* name) const;
    CGBasicLogicVariable* FindFalseVariable(const char16_t* name) const;
    // Appends with a reference of its own; false for null.
    bool AddVariable(CGBasicLogicVariable* variable);
    int GetVariableCount() const { return static_cast<int>(m_arrVariables.GetCount()); }
    CGBasicLogicVariable* PeekVariable(int index) const;
    // An EGLogicVarOp: Set, OR, AND, XOR with the value, or NOT; false
    // without the variable.
    bool ApplyVariableOp(const char16_t* name, int32_t operation, bool value);

    // ---- rules (owned by the frame, never counted)
    CGLogicPredicate* FindPredicate(const char16_t* name) const;
    // Takes the rule over; false (and the rule deleted) when it cannot be kept.
    bool AddPredicate(CGLogicPredicate* rule);
    int GetPredicateCount() const { return static_cast<int>(m_arrRules.GetCount()); }
    CGLogicPredicate* GetPredicate(int index) const;
    // The first searchable rule with a left letter for the object whose other
    // left letters hold in this frame; returned with its letters resolved.
    CGLogicPredicate* FindClickPredicate(CGLevelObject* object);
    // The same with one left letter for each object.
    CGLogicPredicate* FindDragPredicate(CGLevelObject* dropped, CGLevelObject* target);

    // ---- the HUD's questions
    // Shown objects (visible or fading, not in flight) of an inventory category.
    int CountShownObjects(int32_t category) const;
    // Closes the modal balloons among the objects; how many said they closed.
    int CloseModalDialogs();
    bool HasCursorObject() const;

    // ---- links
    // Keeps the level (counted) and hands it to every child frame.
    void SetLevel(CGLevel* level);
    // Counted.
    CGLevel* GetLevel() const;
    CGLevel* PeekLevel() const { return m_pLevel; }
    // The same for the rule engine; whether the whole tree took it.
    bool SetLogicVM(CGLogicVM* vm);
    CGLogicVM* GetLogicVM() const;
    CGLogicVM* PeekLogicVM() const { return m_pLogicVM; }
    void SetParentFrame(CGLevelFrame* parent);
    CGLevelFrame* GetParentFrame() const;
    CGLevelFrame* PeekParentFrame() const { return m_pParentFrame; }

    // ---- through the level; nothing, null, 0 or the input without one
    const char16_t* GetLocString(const char16_t* id) const;
    CGImgFontR* GetFont(const char16_t* name) const;
    CQXRenderer* GetRenderer() const;
    CGSndManager* GetSoundManager() const;
    void GetMousePos(float* x, float* y) const;
    void SetMouseCursor(const char16_t* name);
    void SetMouseCursorName(const char16_t* name);

    // ---- mouse for a HUD control that hosts this frame: the rule engine's
    // per-frame step while the level is enabled, else false
    bool OnMouseMove(float x, float y, uint32_t keys);
    bool OnMouseLBtnDown(float x, float y, uint32_t keys);
    bool OnMouseLBtnUp(float x, float y, uint32_t keys);
    bool OnMouseRBtnDown(float x, float y, uint32_t keys);
    bool OnMouseRBtnUp(float x, float y, uint32_t keys);

    // ---- listeners (not counted; registered once each)
    void AddCmdListener(IGCmdListener* listener);
    // A listener that goes away withdraws itself; nothing for one not registered.
    void RemoveCmdListener(IGCmdListener* listener);
    void NotifyCmdListeners(int32_t code, CGLevelObject* object = nullptr, void* argument = nullptr);
    int GetCmdListenerCount() const { return static_cast<int>(m_arrListeners.GetCount()); }

    // ---- activity (frame_activity.cpp)
    // Nothing when hidden or without a level. Objects last to first (the dead
    // dropped when asked and the level is enabled), variables, children when
    // asked, the lock timer, the fade, the close timer.
    void OnTimeUpdate(int32_t stamp, float dt, bool recurse, bool dropDead);
    // The parent first when drawn with it; shown objects, then what they hold.
    void Draw(CQXRenderer* renderer);
    void ResetObjects();
    void PauseSounds(bool withChildren);
    void ResumeSounds(bool withChildren);
    // Objects relocalised, children too.
    void RefreshObjects();
    void OnFreeResources(CQXRenderer* renderer, EDXResourceType kind);
    void OnRecreateResources(CQXRenderer* renderer, EDXResourceType kind);
    // An on-demand frame's objects get their device resources once pending.
    void LoadResources();
    void OnActivate() { LoadResources(); }
    void StartFadeIn(float speed);
    void StartFadeOut(float speed);
    // Sends the command that activates m_strOnCloseSetActiveFramePath.
    void CloseNow();
    void ShowLock();
    void HideLock();
    void ShowLockedDialog();
    // The level's system commands, changed by rules (false without a level).
    bool AddSysCommand(const CGSysCommand* command);
    bool MergeSysCommand(const CGSysCommand* command);
    bool DeleteSysCommand(const char16_t* id);

    // ---- record
    // The whole record in file order: header, objects, variables, rules, child
    // frames (recursively), with the record's context: reading gives the
    // frames its level and reports progress to its routine when both are set;
    // writing adds four steps per frame to its step count and reports
    // steps / total. Reading fails without the context's renderer, for an
    // object, variable, rule or child frame that cannot be read, past the
    // nesting bound or when the progress routine answers -1.
    bool Serialize(CGRecord& r);

    // Releases events, links, objects, rules, variables and child frames,
    // calling the routine (when given) between the steps.
    void CleanUp(PFNLevelCleanUp callback);

    bool m_blVisible = true;
    bool m_blNotifyListeners = true;
    bool m_blOnDemandLoading = true;
    bool m_blResourcesPending = true;
    bool m_blDrawWithParent = false;
    CGString m_strOnCloseSetActiveFramePath;
    float m_fCloseTimer = -1.0f;
    int32_t m_nFlags = 0;
    int32_t m_nFadeState = kFrameFadeNone;
    float m_fAlpha = 1.0f;
    CGString m_strLockedDialogId;
    CGString m_strLockedDialogText;
    float m_fLockTimer = -1.0f;
    CGString m_strName;
    float m_fFadeInAlphaSpeed = 0.8f;
    float m_fFadeOutAlphaSpeed = 2.5f;
    // Counted, null while the frame has no such events.
    CGEventArray* m_pOnAciveEvents = nullptr;
    CGEventArray* m_pOnCloseEvents = nullptr;

    QX_DECLARE_EDIT_PARAMS();

private:
    template <class Fn>
    void ForEachObject(Fn&& fn, bool withChildren);

    bool SerializeObjects(CGRecord& r);
    bool SerializeVariables(CGRecord& r);
    bool SerializeRules(CGRecord& r);
    bool SerializeFrames(CGRecord& r);
    bool ReportProgress(CGRecord& r, int steps) const;
    CGLogicPredicate* FindPairOrClick(CGLevelObject* first, CGLevelObject* second, uint32_t mask);
    CGLevelObject* FindChildMasked(const char16_t* name, uint32_t required, uint32_t excluded) const;

    CGLogicVM* m_pLogicVM = nullptr;       // counted
    CGLevelFrame* m_pParentFrame = nullptr;  // counted
    CGLevel* m_pLevel = nullptr;           // counted
    CGBorrowedArray<IGCmdListener> m_arrListeners;
    CGRefArray<CGLevelFrame> m_arrFrames;
    CGRefArray<CGLevelObject> m_arrObjects;
    CGOwnedArray<CGLogicPredicate> m_arrRules;
    CGRefArray<CGBasicLogicVariable> m_arrVariables;
};

// How variables, rules and frame-path components compare with a name: an
// empty own name answers every name, others must equal it exactly.
inline bool NameAnswers(const CGString& own, const char16_t* name)
{
    return name && (!own.HasText() || own.Compare(name) == 0);
}

// Answers the frame held in the variable (counted; null for null) and moves
// the variable on to that frame's parent: the walk from a frame to the top.
CGLevelFrame* NextFrameUp(CGLevelFrame*& frame);

} // namespace QX20
