#pragma once
// The base of every object that lives in a level frame: the logic flags that
// rules read and write, the fade and pulse state that lets objects appear and
// disappear smoothly, the click, cursor and drop vocabulary (cursors, dialogs,
// sounds, three event arrays), the inventory attributes, and the virtual
// operations through which frames, containers, the rule engine and the input
// logic drive objects. A plain CGLevelObject (type 0) draws nothing and is
// never hit; it only carries flags, strings and event arrays.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/scene_node.h"
#include "render/render_callback.h"

namespace QX20 {

class CGEventArray;
class CGLogicVM;
class CGRecord;
class CGSndManager;
class CQXRenderer;

// Logic flags (m_nFlags, m_nAvailableFlags), in the order of the editor's table.
enum : uint32_t {
    kFlagEnable = 0x4,
    kFlagScaleFadeIn = 0x1000000,
    kFlagScaleFadeOut = 0x2000000,
    kFlagAlphaFadeIn = 0x8000000,
    kFlagAlphaFadeOut = 0x10000000,
    kFlagVisible = 0x2,
    kFlagMultiAction = 0x100,
    kFlagAutoLogic = 0x1,
    kFlagUILogicClick = 0x40,
    kFlagUILogicDrag = 0x80,
    kFlagClick = 0x20,
    kFlagDragAndDrop = 0x8,
    kFlagDragPair = 0x10,
    kFlagWantUI = 0x40000000,
    kFlagCatchUI = 0x200,
    kFlagWantTU = 0x20000000,
    kFlagChangeMouseCursor = 0x4000000,
    kFlagAdvModeIgnoreChangeMC = 0x100000,
    kFlagConvertDropToClick = 0x80000,
    kFlagWantDropObjects = 0x400,
    kFlagOnClickShowModalDialog = 0x400000,
    kFlagOnDropDontShowModalDialog = 0x200000,
    kFlagGlint = 0x40000,
    kFlagGlintOffOnClick = 0x10000,
    kFlagGlintOffOnDrag = 0x20000,
    kFlagHintInsideLO = 0x8000,
    // Set on an object that flies to the inventory: its world alpha ignores the
    // parent, and containers and frames do not draw it.
    kFlagInFlight = 0x800000,
};
inline constexpr int kLevelObjectFlagCount = 26;
// The names and bits of the level-object flags, as the editor lists them.
struct CEditEnumTable;
extern const CEditEnumTable g_LevelObjectFlagTable;
// What a rule consumes of the objects on its left side.
inline constexpr uint32_t kActualStateBits = 0xC3;
// What a puzzle sets when it is solved or skipped.
inline constexpr uint32_t kSolvedStateBits = kFlagAutoLogic | kFlagUILogicClick | kFlagUILogicDrag;
// The fresh object's available flags.
inline constexpr uint32_t kDefaultAvailableFlags = kFlagVisible | kFlagEnable | kFlagAlphaFadeIn | kFlagAlphaFadeOut;
// Visible or fading in or out.
inline constexpr uint32_t kShownFlags = kFlagVisible | kFlagScaleFadeIn | kFlagScaleFadeOut | kFlagAlphaFadeIn | kFlagAlphaFadeOut;

enum LevelObjectViewMode : int32_t {
    LOVM_Frame = 0,
    LOVM_MouseCursor = 1,
    LOVM_Inventory = 2,
};

enum InventoryCategory : int32_t {
    InvCat_Default = 0,
    InvCat_TextItems = 1,
    InvCat_InventoryItems = 2,
    InvCat_SilhouetteItems = 3,
    InvCat_NoArrangeableItems = 4,
    InvCat_InitialPlaceItems = 5,
};

// What OnDropObject asks the input logic to do next.
enum EGLevObjOnDropRet : int32_t {
    EGLevObjOnDropRet_None = 0,
    EGLevObjOnDropRet_FindClickPredicate = 1,
    EGLevObjOnDropRet_FindDragPredicate = 2,
    EGLevObjOnDropRet_DropCursorObjectToInventory = 3,
};

class CGLevelObject : public IGLVCAPI {
public:
    static constexpr int32_t kRecordVersion = 33;

    CGLevelObject();
    ~CGLevelObject() override;
    CGLevelObject(const CGLevelObject&) = delete;
    CGLevelObject& operator=(const CGLevelObject&) = delete;

    // ---- reflection and controllers
    int GetClassID() const override { return 1078; }
    const char16_t* GetControlName() const override { return GetName(); }
    bool IsControllableParam(const char16_t*) const override { return false; }
    bool AcceptsParamType(EEditParamType) const override { return false; }
    CGControlable* GetBinding(int, CGString*) const override { return nullptr; }
    void* GetControllableParamPtr(const char16_t*) override { return nullptr; }
    ControlParamCallback GetControllableParamCallback(const char16_t*) override { return nullptr; }

    // ---- scene node
    const char16_t* GetName() const override { return nullptr; }
    void SetName(const char16_t*) override {}
    // Logic, move, appear and change-property events; others are left to the classes.
    void OnEvent(CGEvent* event) override;
    // Appends "OnSetObjToCursor_" and the name.
    bool CollectEventNames(CGStringArray& list) override;
    bool IsContainer() const override { return false; }
    // Counted: the container, else the frame, else null.
    IGLVCAPI* GetParent() const override;
    int GetChildCount() const override { return 0; }
    CGLevelObject* GetChild(int) const override { return nullptr; }
    bool AddChild(CGLevelObject*) override { return false; }
    bool InsertChild(int, CGLevelObject*) override { return false; }
    bool RemoveChildAt(int) override { return false; }
    bool RemoveChild(CGLevelObject*) override { return false; }
    bool SwapChildren(int, int) override { return false; }
    int IndexOfChild(const CGLevelObject*) const override { return -1; }
    // The parent's; classes with a position add theirs.
    CGVector3 GetWorldPos() const override;
    // The parent's; untouched without a parent.
    void GetWorldTransform(CGMatrix& out) const override;
    IGLVCAPI* FindFrameByPath(const char16_t*) override { return nullptr; }
    // Counted: this object when the path is its name exactly.
    CGLevelObject* FindByPath(const char16_t* path) override;
    CGLevelObject* FindChildExcept(const char16_t*, uint32_t, uint32_t) override { return nullptr; }
    CGLevelObject* FindChildWithFlags(const char16_t*, uint32_t) override { return nullptr; }
    CGLevelObject* FindChild(const char16_t*) override { return nullptr; }
    CGLevelObject* ChildAtPoint(float, float, uint32_t) override { return nullptr; }
    int CollectChildrenAtPoint(CGPtrArray&, float, float, uint32_t) override { return 0; }
    int CollectChildren(CGPtrArray&, uint32_t) override { return 0; }
    bool GetPath(CGString&) const override { return false; }
    void SortByZ(bool) override {}
    float GetSortZ() const override { return GetRealZ(); }
    // Factor x fade alpha, x the parent's unless the object is in flight.
    float GetWorldAlpha() const override;

    // ---- level object
    // Releases the event arrays and the links, and resets the state that
    // belongs to a placement (flags, fades' limits, positions, category).
    virtual void Clear();
    // Keeps a counted reference to the frame; false, and no frame kept, for null.
    virtual bool SetLevelFrame(IGLVCAPI* frame);
    virtual bool HasHintInside() const { return false; }
    virtual CGVector3 GetHintInsidePos() const { return {}; }
    virtual bool IsSysHandler() const { return false; }
    virtual bool UpdateMouseCursor(float x, float y, uint32_t flags);
    virtual bool OnMouseLeave(float, float, uint32_t) { return false; }
    virtual bool OnMouseMove(float, float, uint32_t) { return false; }
    virtual bool OnMouseLBtnDown(float, float, uint32_t) { return false; }
    virtual bool OnMouseLBtnUp(float, float, uint32_t) { return false; }
    virtual bool OnMouseRBtnDown(float, float, uint32_t) { return false; }
    virtual bool OnMouseRBtnUp(float, float, uint32_t) { return false; }
    // True while the object consumes clicks itself.
    virtual bool IsUIActive() const { return false; }
    virtual bool OnMouseMoveUnderGUI(float, float, uint32_t) { return false; }
    virtual bool OnMouseLeaveUnderGUI(float, float, uint32_t) { return false; }
    virtual int OnDropObject(CGLevelObject*, float, float, uint32_t) { return EGLevObjOnDropRet_None; }
    virtual void SetViewMode(int mode) { m_nViewMode = mode; }
    virtual int GetViewMode() const { return m_nViewMode; }
    virtual void SetPosition(float, float, float) {}
    virtual void SetRawPosition(float, float, float) {}
    virtual CGVector3 GetPosition() const { return {}; }
    virtual CGVector3 GetRawPosition() const { return {}; }
    virtual void SetScale(float, float, float) {}
    virtual CGVector3 GetScale() const { return {1.0f, 1.0f, 1.0f}; }
    virtual void SetAngleZ(float) {}
    virtual float GetAngleZ() const { return 0.0f; }
    // Detaches the previous object, then keeps a counted reference to this one
    // (null, or the object itself, attaches nothing); answers what is attached.
    virtual CGLevelObject* AttachObject(CGLevelObject* object);
    virtual void DetachObject();
    // The attached object drawn at this object's world position.
    virtual void DrawAttachedObject(CQXRenderer* renderer);
    virtual int GetTypeID() const { return m_nCLSID; }
    // Classes answer a new object of their own class; the base cannot copy.
    CGLevelObject* Clone() const override { return nullptr; }
    virtual void SetDevices(CQXRenderer*, CGSndManager*) {}
    virtual void Relocalise() {}
    virtual void Reset() {}
    // Sends one of the object's own event arrays through the frame's rule engine.
    virtual bool FireEvents(CGEventArray* events);
    virtual void PauseSounds() {}
    virtual void ResumeSounds() {}
    virtual bool Draw(CQXRenderer*) { return false; }
    // 1 when the object was already updated under this stamp, else 0.
    virtual int Update(int32_t stamp, float dt);
    virtual bool IsAlive() const { return true; }
    virtual void OnCreateResources(CQXRenderer*, EDXResourceType) {}
    virtual void OnReleaseResources(CQXRenderer*, EDXResourceType) {}
    // Depth grows away from the viewer; the base is the farthest.
    virtual float GetRealZ() const { return 1e38f; }
    virtual bool HitTest(float, float, float*) { return false; }
    virtual bool GetBoundingRect(CGRect&, bool) { return false; }
    // Chosen by Enable; null when the chosen text is empty.
    virtual const char16_t* GetModalDialogTemplateName() const;
    virtual const char16_t* GetClickSoundName() const;
    virtual void CreateDeviceResources(CQXRenderer*, CGSndManager*) {}
    // Starts the fades and pulses of a visibility change.
    virtual void OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared);
    // The base part of every clone: state, strings and clones of the event arrays.
    virtual void CopyCommonProperties(const CGLevelObject* source);

    // The record after the type id (ReadLevelObject and WriteLevelObject move
    // the whole object): version, then the fields by version gates; each
    // class appends its own part after calling its base. Reading takes the
    // devices from the record's context; classes with device resources make
    // them at once when the record loads now.
    virtual bool Serialize(CGRecord& r);

    // ---- non-virtual
    void MoveToInitialPos();
    // Stores the category; "Initial Place Items" also records the frame's path.
    void SetInventoryCategory(int category);
    // Counted: the owning frame's rule engine; null without one.
    CGLogicVM* GetLogicVM() const;
    // The object's name with "_e" (Enable set) or "_d".
    CGString MakeModalDialogTextID() const;
    const char16_t* GetModalDlgOnCloseVarName() const;
    // The container's way to set (counted) or clear the parent link.
    void SetParentObject(CGLevelObject* parent);

    IGLVCAPI* GetLevelFrame() const { return m_pLevelFrame; }
    CGLevelObject* GetParentObject() const { return m_pParentObject; }
    CGLevelObject* GetAttachedObject() const { return m_pAttachedObject; }

    int32_t m_nCLSID = 0;
    uint32_t m_nFlags = 0;
    uint32_t m_nAvailableFlags = kDefaultAvailableFlags;
    int32_t m_nUserExecFlags = 0;
    float m_fVibroTime = 0.0f;
    float m_fMinAlphaValue = 0.0f;
    float m_fMaxAlphaValue = 1.0f;
    float m_fCurAlpha = 1.0f;
    float m_fFadeAlphaSpeedIn = 1.7f;
    float m_fFadeAlphaSpeedOut = 1.7f;
    float m_fCurScale = 1.0f;
    float m_fFadeScaleSpeedIn = 1.025f;
    float m_fFadeScaleSpeedOut = 1.025f;
    int32_t m_nScalePulseCount = 0;
    CGString m_strMouseCur;
    CGString m_strMouseCurDisable;
    CGString m_strDisableModalDialog;
    CGString m_strEnableModalDialog;
    CGString m_strEnableModalDlgOnCloseVarName;
    CGString m_strDisableModalDlgOnCloseVarName;
    CGString m_strDisableSound;
    CGString m_strEnableSound;
    int32_t m_nViewMode = LOVM_Frame;
    int32_t m_nInventoryCategory = InvCat_Default;
    CGVector3 m_vHintPos;
    bool m_blHintPosEnable = false;
    int32_t m_nLastUpdateStamp = -1;
    CGVector3 m_vDragPosDelta;
    CGVector3 m_vInitialPos{-10000.0f, -10000.0f, 0.0f};
    CGString m_strInitialPosFramePath;
    float m_fAlphaFactor = 1.0f;
    // Order number in a frame's list; the HUD's inventory sorts by it.
    int32_t m_nOrder = -1;
    // Owned; null while the object has no such events.
    CGEventArray* m_pArrOnClickEvents = nullptr;
    CGEventArray* m_pArrOnSetToCursorEvents = nullptr;
    CGEventArray* m_pArrOnDropFromCursorEvents = nullptr;
    // The hint round in which the automatic hints listed the object; 0 once highlighted.
    int32_t m_nGlintRound = -1;

    QX_DECLARE_EDIT_PARAMS();

private:
    IGLVCAPI* m_pLevelFrame = nullptr;         // counted: the owning frame
    CGLevelObject* m_pParentObject = nullptr;  // counted: the holding container
    CGLevelObject* m_pAttachedObject = nullptr;  // counted
};

// Sets and clears flags within the available ones, then reports the bits that
// really changed to OnFlagsChanged; answers the new flags. A bit in both masks
// ends cleared.
uint32_t SetLogicFlags(CGLevelObject* object, uint32_t set, uint32_t clear);

// The local matrix with the pulse factor k on the first two rows.
CGMatrix BuildPulsedLocalTransform(const CGVector3& position, const CGVector3& scale, float angle, float k);
// Scale and rotation only, k on the first three rows, no translation.
CGMatrix BuildPulsedScaleRotation(const CGVector3& scale, float angle, float k);

// The frames' depth order: nearer first, depths closer than 0.00001 equal; 0
// with a null side.
int CompareLevelObjectDepth(const CGLevelObject* a, const CGLevelObject* b);

// Visible or fading, and not in flight.
inline bool IsObjectShown(const CGLevelObject* object)
{
    return (object->m_nFlags & kShownFlags) != 0 && (object->m_nFlags & kFlagInFlight) == 0;
}

} // namespace QX20
