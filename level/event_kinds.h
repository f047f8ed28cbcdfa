#pragma once
// The payloads of the event kinds that command objects, frames, variables and
// rules directly, create objects, show dialogs, and carry channels and lists.
// Each class lists its fields once; its Serialize moves them in record order,
// which is not always the field order.

#include <cstdint>

#include "core/chanel_data.h"
#include "core/math.h"
#include "level/event.h"

namespace QX20 {

// The commands of command events.
enum EGCEC : int32_t {
    EGCEC_None = 0,
    EGCEC_SetActiveFrame = 1,
    EGCEC_SetMouseCursor = 2,
    EGCEC_DeleteObject = 3,
    EGCEC_LevelComplete = 4,
    EGCEC_DropDraggedObject = 5,
    EGCEC_AddTarget = 6,
    EGCEC_DelTarget = 7,
    EGCEC_Unused8 = 8,
    EGCEC_DisableUILogic = 9,
    EGCEC_EnableUILogic = 10,
    EGCEC_SendMouseLBtnDown = 11,
    EGCEC_CloseFrame = 12,
    EGCEC_Skip = 13,
    EGCEC_Hint = 14,
    EGCEC_LockFrame = 15,
    EGCEC_UnlockFrame = 16,
    EGCEC_CloseAllModalDialogs = 17,
    EGCEC_SetTextHint = 18,
    EGCEC_UpdateInventory = 19,
    EGCEC_SetCursorObjectFromInventory = 20,
    EGCEC_SetCursorObjectFromActiveFrame = 21,
    EGCEC_AutoHintDisable = 22,
    EGCEC_AutoHintEnable = 23,
    EGCEC_ArrangeInventoryObjects = 24,
    EGCEC_DoHelp = 25,
    EGCEC_Back = 26,
    EGCEC_ForceFirstAutoHintMode = 27,
    EGCEC_DelTextHint = 28,
};

enum EGSoundCmd : int32_t { GSound_Cmd_Play = 1, GSound_Cmd_Stop = 2, GSound_Cmd_Pause = 3 };

enum EGAnimCmd : int32_t {
    GAnim_Cmd_Play = 1,
    GAnim_Cmd_Stop = 2,
    GAnim_Cmd_Pause = 3,
    GAnim_Cmd_Reverse = 4,
    GAnim_Cmd_Forward = 5,
    GAnim_Cmd_Reset = 6,
    GAnim_Cmd_DisableParticleBorn = 7,
    GAnim_Cmd_EnableParticleBorn = 8,
    GAnim_Cmd_ResetAndPlay = 9,
};

enum EGLogicVarOp : int32_t { EGLVO_Set = 0, EGLVO_OR = 1, EGLVO_AND = 2, EGLVO_XOR = 3, EGLVO_NOT = 4 };

// Position sources of the creating and dialog kinds.
enum EGPosSrc : int32_t {
    vPos_Coords = 1,
    vPos_LastMousePos = 2,
    vPos_LastMouseClick = 3,
    vPos_ObjectCenter = 4,
    vPos_Default = 5,
};

// Kind 0: a numbered system command with two text arguments and a number.
class CGCmdEvent : public CGEventKind<CGCmdEvent> {
public:
    CGCmdEvent() : CGEventKind(EGLEID_CmdEvent) {}
    // A command event that starts with "SetActiveFrame" (count 1).
    static CGCmdEvent* MakeSetActiveFrame();
    bool Serialize(CGRecord& r) override;

    int32_t m_nCmdID = EGCEC_None;
    CGString m_strArg1;
    CGString m_strArg2;
    float m_fFloatArg = 0.0f;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 1: sets and clears logic flags and available flags of objects.
class CGLogicEvent : public CGEventKind<CGLogicEvent> {
public:
    CGLogicEvent() : CGEventKind(EGLEID_LogicEvent) {}
    bool Serialize(CGRecord& r) override;

    int32_t m_nOn = 0;
    int32_t m_nOff = 0;
    int32_t m_nAvailableOn = 0;
    int32_t m_nAvailableOff = 0;

    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGLogicEvent(int kind) : CGEventKind(kind) {}
};

// A new logic event (count 1) with the common part of any event and, from a
// logic or appear event, its four masks; null for a null source.
CGLogicEvent* MakeLogicEventCopy(const CGEvent* event);

// Masks stored with bit 31 by older files mean the mask without it plus the
// click and drag bits.
int32_t ReadLegacyFlagMask(int32_t mask);

// Kind 2: starts or stops a sound object or a named sound of a palette.
class CGSoundEvent : public CGEventKind<CGSoundEvent> {
public:
    CGSoundEvent() : CGEventKind(EGLEID_SoundEvent) {}
    bool Serialize(CGRecord& r) override;
    // This kind captions the frame path "Frame ID".
    const char16_t* GetParamCaption(const char16_t* name) const override;

    CGString m_strSoundID;
    int32_t m_nCmdID = GSound_Cmd_Play;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 3: runs animations, emitters, effects, videos and path movers.
class CGAnimationEvent : public CGEventKind<CGAnimationEvent> {
public:
    CGAnimationEvent() : CGEventKind(EGLEID_AnimationEvent) {}
    bool Serialize(CGRecord& r) override;

    CGString m_strAnimID;
    int32_t m_nCmdID = GAnim_Cmd_Play;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 4: a command word and a second word.
class CGCmdStringEvent : public CGEventKind<CGCmdStringEvent> {
public:
    CGCmdStringEvent() : CGEventKind(EGLEID_CmdStringEvent) {}
    bool Serialize(CGRecord& r) override;

    CGString m_strCmdID;
    CGString m_strSecondCmdID;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 5: creates a particle-system object from an emitter file.
class CGCreatePSLOEvent : public CGEventKind<CGCreatePSLOEvent> {
public:
    CGCreatePSLOEvent() : CGEventKind(EGLEID_CreatePSLOEvent) {}
    bool Serialize(CGRecord& r) override;

    CGString m_strCreatedLOID = u"new PS";
    CGString m_strEmitterFilename;
    int32_t m_nPosSrc = vPos_LastMouseClick;
    CGVector3 m_vPos;
    bool m_blPaused = false;
    bool m_blSortFrameObjByZ = false;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 6: adds to or sets a counter.
class CGCounterEvent : public CGEventKind<CGCounterEvent> {
public:
    CGCounterEvent() : CGEventKind(EGLEID_CounterEvent) {}
    bool Serialize(CGRecord& r) override;

    int32_t m_nOpCode = 0;  // 0 "Add", 1 "Set"
    int32_t m_nValue = 1;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 7: a logic operation on named variables.
class CGLogicVarEvent : public CGEventKind<CGLogicVarEvent> {
public:
    CGLogicVarEvent() : CGEventKind(EGLEID_LogicVarEvent) {}
    bool Serialize(CGRecord& r) override;

    int32_t m_nCmdID = EGLVO_Set;
    bool m_blValue = true;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 8: sets or shifts position, scale, angle and vibration time.
class CGMoveEvent : public CGEventKind<CGMoveEvent> {
public:
    enum : int32_t { kFieldPos = 1, kFieldScale = 2, kFieldAngleZ = 4, kFieldVibroTime = 8 };

    CGMoveEvent() : CGEventKind(EGLEID_MoveEvent) {}
    bool Serialize(CGRecord& r) override;

    int32_t m_nCmdID = 0;  // 0 "Set", 1 "Add"
    int32_t m_nFieldMask = kFieldPos;
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;  // radians
    float m_fVibroTime = 0.0f;
    bool m_blSortByZ = false;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 9: clones a template object into the frame.
class CGCloneTemplateLOEvent : public CGEventKind<CGCloneTemplateLOEvent> {
public:
    CGCloneTemplateLOEvent() : CGEventKind(EGLEID_CloneTemplateLOEvent) {}
    bool Serialize(CGRecord& r) override;

    CGString m_strCreatedLOID = u"Cloned Object";
    CGString m_strTemplateID;
    int32_t m_nPosSrc = vPos_LastMouseClick;
    bool m_blSortFrameObjByZ = false;
    CGVector3 m_vPos;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 13: replaces cursors, dialogs, click sounds and the inventory category.
class CGChangePropertyEvent : public CGEventKind<CGChangePropertyEvent> {
public:
    enum : int32_t {
        kFieldMouseCur = 1,
        kFieldMouseCurDisable = 2,
        kFieldDisableModalDialog = 4,
        kFieldEnableModalDialog = 8,
        kFieldEnableModalDlgVar = 16,
        kFieldDisableModalDlgVar = 32,
        kFieldInventoryCategory = 64,
        kFieldDisableSound = 128,
        kFieldEnableSound = 256,
    };

    CGChangePropertyEvent() : CGEventKind(EGLEID_ChangePropertyEvent) {}
    bool Serialize(CGRecord& r) override;

    int32_t m_nCmdID = 1;  // 0 "Set", 1 "Set if empty"
    int32_t m_nFieldMask = kFieldMouseCur;
    CGString m_strMouseCur;
    CGString m_strMouseCurDisable;
    CGString m_strEnableModalDialog;
    CGString m_strDisableModalDialog;
    CGString m_strEnableModalDlgOnCloseVarName;
    CGString m_strDisableModalDlgOnCloseVarName;
    CGString m_strDisableSound;
    CGString m_strEnableSound;
    int32_t m_nInventoryCategory = 0;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 14: shows a balloon dialog with a localised text.
class CGShowDialogEvent : public CGEventKind<CGShowDialogEvent> {
public:
    CGShowDialogEvent() : CGEventKind(EGLEID_ShowDialogEvent) {}
    bool Serialize(CGRecord& r) override;

    int32_t m_nPosSrc = vPos_LastMouseClick;
    CGVector3 m_vPos;
    bool m_blPosByAppendix = true;
    CGString m_strLocID;
    CGString m_strOnCloseVarName;
    CGString m_strTemplateDlgName = u"blmsg_default";

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 15: sets or clears the Hint flag of named rules.
class CGSetHintRuleEvent : public CGEventKind<CGSetHintRuleEvent> {
public:
    CGSetHintRuleEvent() : CGEventKind(EGLEID_SetHintRuleEvent) {}
    bool Serialize(CGRecord& r) override;

    bool m_blValue = false;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 18: sets and clears flags of named rules.
class CGRuleParamsEvent : public CGEventKind<CGRuleParamsEvent> {
public:
    CGRuleParamsEvent() : CGEventKind(EGLEID_RuleParamsEvent) {}
    bool Serialize(CGRecord& r) override;

    int32_t m_nOn = 0;
    int32_t m_nOff = 0;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 19: hands a message channel to the GUI.
class CGChanelDataEvent : public CGLevelEvent {
public:
    CGChanelDataEvent() : CGLevelEvent(EGLEID_ChanelDataEvent) {}
    ~CGChanelDataEvent() override;
    // From a channel-data source: a clone of its channel (or none).
    void CopyFrom(const CGEvent* source) override;
    bool Serialize(CGRecord& r) override;

    CGString m_strChanelID;
    CGChanelData* m_pChanelData = nullptr;  // counted

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 20: a command with a list of targets.
class CGTargetListEvent : public CGLevelEvent {
public:
    CGTargetListEvent() : CGLevelEvent(EGLEID_TargetListEvent) {}
    // From a target-list source: the command, and its targets appended.
    void CopyFrom(const CGEvent* source) override;
    bool Serialize(CGRecord& r) override;

    int32_t m_nCmd = 1;  // 1 "Add Target List", 2 "Del Target List"
    CGStringArray m_arrTargets;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 21: (re)builds the hidden-object lists of named rules.
class CGISpyEvent : public CGEventKind<CGISpyEvent> {
public:
    CGISpyEvent() : CGEventKind(EGLEID_ISpyEvent) {}
    bool Serialize(CGRecord& r) override;

    int32_t m_nSubSetElementsCount = 0;
    bool m_blGenerateRootStrings = true;
    CGString m_strISpyContainerID;
    CGString m_strTemplateStringName;
    CGString m_strNumberObjectID;

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 22: recolours text lines, one element per colour.
class CGColorEvent : public CGEventKind<CGColorEvent> {
public:
    class CGColorEventElement : public CEditParams {
    public:
        int GetClassID() const override { return 1074; }
        CGColorEventElement* Clone() const override;
        bool Serialize(CGRecord& r);

        int32_t m_nPropertyType = 0;  // 0 Normal, 1 Over, 2 Click, 3 Disable, 4 Property Name
        CGString m_strPropertyName;
        uint32_t m_dwColor = 0xFFFFFFFFu;

        QX_DECLARE_EDIT_PARAMS();
    };

    CGColorEvent() : CGEventKind(EGLEID_ColorEvent) {}
    bool Serialize(CGRecord& r) override;

    CGRefList<CGColorEventElement> m_arrColors;

    QX_DECLARE_EDIT_PARAMS();
};

} // namespace QX20
