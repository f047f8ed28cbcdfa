/*
 * Gives each kind shown here its editor property list and its record layout. Each list is chained
 * through QX_DEFINE_EDIT_PARAMS to the common part's list. Each kind's Serialize first moves the
 * common part and then a kind version word, and it returns false at once if either fails. After
 * that come the kind's fields, and later fields are gated on the stored version. Value tables in
 * the anonymous namespace pair each editor name with the number stored for it, position by
 * position. The colour kind holds a counted list of elements, each with its own record and clone.
 * The channel kind holds one nested channel object that is cloned on copy and read through
 * ReadChanelData.
 */
#include "level/event_kinds.h"

#include <iterator>
#include <new>

#include "core/record.h"
#include "level/list_params.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

// ---------------------------------------------------------------- value tables

constexpr const char16_t* kCmdNames[] = {
    u"None",           u"SetActiveFrame",   u"DeleteObject",
    u"LevelComplete",  u"DropDraggedObject", u"AddTarget",
    u"DelTarget",      u"DisableUILogic",   u"EnableUILogic",
    u"SendMouseLBtnDown", u"Close Frame",   u"Skip",
    u"Hint",           u"AutoHint Disable", u"AutoHint Enable",
    u"Lock Frame",     u"Unlock Frame",     u"Close all Modal Dialogs",
    u"Set TextHint",   u"Update Inventory", u"Set Cursor Object From Inventory",
    u"Set Cursor Object From Active Frm", u"Arrange Inventory Objects", u"DoHelp",
    u"Back",           u"ForceFirstAutoHintMode", u"DelTextHint",
};
// Stored command numbers, paired by position with kCmdNames: name i is stored as value i. So
// "DeleteObject" stores 3, "AutoHint Disable" at index 13 stores 22, and "Lock Frame" at index 15
// stores 15. The values are not ascending and skip 2 and 8, so a new command must go into both
// arrays at the same index.
constexpr int32_t kCmdValues[] = {0, 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 22, 23, 15, 16, 17, 18, 19, 20, 21,
                                  24, 25, 26, 27, 28};
// Fails the build when the two arrays differ in length. The literal 27 in kCmdEnum must still be
// kept equal to that length by hand.
static_assert(std::size(kCmdNames) == std::size(kCmdValues));
constexpr CEditEnumTable kCmdEnum = {kCmdNames, kCmdValues, 27};

// Shown as a help property in the command group. The \r\n starts the second line.
constexpr char16_t kCmdHelp[] =
    u" <Close Frame> : Arg1 - active frame path; FloatArg - delay time. \r\n<SetCursorObjectFrom_XXX> : Arg1 - ObjectID";

// The object logic flags, in the editor's order.
constexpr const char16_t* kLogicFlagNames[] = {
    u"Enable",        u"ScaleFadeIn",      u"ScaleFadeOut",     u"AlphaFadeIn",      u"AlphaFadeOut",
    u"Visible",       u"MultiAction",      u"AutoLogic",        u"UILogicClick",     u"UILogicDrag",
    u"Click",         u"DragAndDrop",      u"DragPair",         u"WantUI",           u"CatchUI",
    u"WantTU",        u"ChangeMouseCursor", u"AdvModeIgnoreChangeMC", u"ConvertDropToClick", u"WantDropObjects",
    u"OnClick_ShowModalDialog", u"OnDrop_DontShowModalDialog", u"Glint", u"GlintOff onClick", u"GlintOff OnDrag",
    u"Hint Inside LO",
};
// Flag bits paired by position with kLogicFlagNames, so the editor's order is not bit order:
// "Enable" is 0x4 and "AutoLogic" is 0x1. Each value is a single distinct bit, which lets the flag
// editor combine them into the On, Off and Available masks. None of them uses the top bit, which
// kLegacyUIBit keeps for old records.
constexpr int32_t kLogicFlagValues[] = {
    0x4,     0x1000000, 0x2000000, 0x8000000, 0x10000000, 0x2,      0x100,   0x1,     0x40,
    0x80,    0x20,      0x8,       0x10,      0x40000000, 0x200,    0x20000000, 0x4000000, 0x100000,
    0x80000, 0x400,     0x400000,  0x200000,  0x40000,    0x10000,  0x20000, 0x8000,
};
// Pins both lengths to the 26 that kLogicFlags is given.
static_assert(std::size(kLogicFlagNames) == 26 && std::size(kLogicFlagValues) == 26);
constexpr CEditEnumTable kLogicFlags = {kLogicFlagNames, kLogicFlagValues, 26};

constexpr const char16_t* kSoundCmdNames[] = {u"GSound_Cmd_Play", u"GSound_Cmd_Stop", u"GSound_Cmd_Pause"};
// Sound commands start at 1, so a stored 0 matches no entry in this table.
constexpr int32_t kSoundCmdValues[] = {1, 2, 3};
constexpr CEditEnumTable kSoundCmdEnum = {kSoundCmdNames, kSoundCmdValues, 3};

constexpr const char16_t* kAnimCmdNames[] = {
    u"GAnim_Cmd_Play",    u"GAnim_Cmd_Stop",  u"GAnim_Cmd_Pause",
    u"GAnim_Cmd_Reverse", u"GAnim_Cmd_Forward", u"GAnim_Cmd_Reset",
    u"GAnim_Cmd_DisableParticleBorn", u"GAnim_Cmd_EnableParticleBorn", u"GAnim_Cmd_ResetAndPlay",
};
// Animation commands are numbered 1 to 9 in name order.
constexpr int32_t kAnimCmdValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr CEditEnumTable kAnimCmdEnum = {kAnimCmdNames, kAnimCmdValues, 9};

constexpr const char16_t* kCounterOpNames[] = {u"Add", u"Set"};
// Shared by three two-choice tables whose names come in different orders. A counter's "Add" stores
// 0, while a move's "Add" stores 1, and "Set" is the other value in each.
constexpr int32_t kZeroOne[] = {0, 1};
constexpr CEditEnumTable kCounterOpEnum = {kCounterOpNames, kZeroOne, 2};

constexpr const char16_t* kLogicVarOpNames[] = {u"Set", u"OR", u"AND", u"NOT", u"XOR"};
// Taken from the EGLVO constants, so these values follow that enum rather than their position
// here.
constexpr int32_t kLogicVarOpValues[] = {EGLVO_Set, EGLVO_OR, EGLVO_AND, EGLVO_NOT, EGLVO_XOR};
constexpr CEditEnumTable kLogicVarOpEnum = {kLogicVarOpNames, kLogicVarOpValues, 5};

constexpr const char16_t* kMoveOpNames[] = {u"Set", u"Add"};
constexpr CEditEnumTable kMoveOpEnum = {kMoveOpNames, kZeroOne, 2};
constexpr const char16_t* kMoveFieldNames[] = {u"Pos", u"Scale", u"AngleZ", u"Vibro Time"};
// Bits from CGMoveEvent's own constants. The editor combines them as flags into m_nFieldMask.
constexpr int32_t kMoveFieldValues[] = {CGMoveEvent::kFieldPos, CGMoveEvent::kFieldScale, CGMoveEvent::kFieldAngleZ,
                                        CGMoveEvent::kFieldVibroTime};
constexpr CEditEnumTable kMoveFields = {kMoveFieldNames, kMoveFieldValues, 4};

constexpr const char16_t* kChangeOpNames[] = {u"Set", u"Set if empty"};
constexpr CEditEnumTable kChangeOpEnum = {kChangeOpNames, kZeroOne, 2};
constexpr const char16_t* kChangeFieldNames[] = {
    u"Mouse Cur", u"Mouse Cur Disable", u"Enable Modal Dialog", u"Disable Modal Dialog",
    u"OnClose Enable Modal Dialog Var", u"OnClose Disable Modal Dialog Var", u"Inventory Category",
    u"Enable Sound", u"Disable Sound",
};
// Paired by position and not sorted: "Enable Modal Dialog" is 8 and "Disable Modal Dialog" is 4,
// "Enable Sound" is 256 and "Disable Sound" is 128.
constexpr int32_t kChangeFieldValues[] = {1, 2, 8, 4, 16, 32, 64, 256, 128};
constexpr CEditEnumTable kChangeFields = {kChangeFieldNames, kChangeFieldValues, 9};
constexpr const char16_t* kInvCategoryNames[] = {u"Default",          u"Text Items",           u"Inventory Items",
                                                 u"Silhouette Items", u"No Arrangeable Items", u"Initial Place Items"};
// Categories 0 to 5 in name order, kept in the change kind's m_nInventoryCategory.
constexpr int32_t kInvCategoryValues[] = {0, 1, 2, 3, 4, 5};
constexpr CEditEnumTable kInvCategoryEnum = {kInvCategoryNames, kInvCategoryValues, 6};

constexpr const char16_t* kPosSrcNames[] = {u"vPos_Coords", u"vPos_LastMousePos", u"vPos_LastMouseClick",
                                            u"vPos_ObjectCenter", u"vPos_Default"};
// Position sources 1 to 5, shared by the create, clone-template and dialog kinds.
constexpr int32_t kPosSrcValues[] = {1, 2, 3, 4, 5};
constexpr CEditEnumTable kPosSrcEnum = {kPosSrcNames, kPosSrcValues, 5};

constexpr const char16_t* kRuleFlagNames[] = {u"Hint", u"Enable", u"OneTime"};
// Single bits that combine in the rule kind's On and Off masks.
constexpr int32_t kRuleFlagValues[] = {1, 2, 4};
constexpr CEditEnumTable kRuleFlags = {kRuleFlagNames, kRuleFlagValues, 3};

constexpr const char16_t* kTargetCmdNames[] = {u"Add Target List", u"Del Target List"};
constexpr int32_t kTargetCmdValues[] = {1, 2};
constexpr CEditEnumTable kTargetCmdEnum = {kTargetCmdNames, kTargetCmdValues, 2};

constexpr const char16_t* kColorTypeNames[] = {u"Normal", u"Over", u"Click", u"Disable", u"Property Name"};
constexpr int32_t kColorTypeValues[] = {0, 1, 2, 3, 4};
constexpr CEditEnumTable kColorTypeEnum = {kColorTypeNames, kColorTypeValues, 5};

// Label and pattern pairs, each ending in a null character, with one more closing the list. The
// first pair limits the picker to .psf2 files.
constexpr CEditFileFilter kEmitterFilter = MakeEditFileFilter(u"PS Emitter *.psf2\0*.psf2\0All files *.*\0*.*\0");

// Both bits are set together when a mask with the legacy bit is read.
constexpr int32_t kUILogicBits = 0x40 | 0x80;  // UILogicClick | UILogicDrag
// The top bit as a signed value. The cast lets 0x80000000 initialise an int32_t.
constexpr int32_t kLegacyUIBit = static_cast<int32_t>(0x80000000u);

using Element = CGColorEvent::CGColorEventElement;
// Uses nothrow new, so it gives null when allocation fails. It serves both the editor's list
// access and the colour kind's reading.
Element* NewColorElement() { return new (std::nothrow) Element(); }

} // namespace

// ---------------------------------------------------------------- kind 0

constinit const CEditParamDesc CGCmdEvent::s_arrEditParams[] = {
    EditParamGroup(u"Command params"),
    EditParamEnum<&CGCmdEvent::m_nCmdID>(u"m_nCmdID", u"Command", &kCmdEnum),
    EditParam<&CGCmdEvent::m_strArg1>(u"m_strArg1", u"Arg 1"),
    EditParam<&CGCmdEvent::m_strArg2>(u"m_strArg2", u"Arg 2"),
    EditParam<&CGCmdEvent::m_fFloatArg>(u"m_fFloatArg", u"Float Arg"),
    EditParamHelp(u"str_help", u"Help", kCmdHelp),
    QX_EDIT_GROUP_END(u"Command params"),
};
QX_DEFINE_EDIT_PARAMS(CGCmdEvent, &CGLevelEvent::s_EditParams);

// A command event preset to set the active frame. Every other field keeps its constructor default.
// Null when allocation fails.
CGCmdEvent* CGCmdEvent::MakeSetActiveFrame()
{
    auto* event = new (std::nothrow) CGCmdEvent();
    if (event)
        event->m_nCmdID = EGCEC_SetActiveFrame;
    return event;
}

bool CGCmdEvent::Serialize(CGRecord& r)
{
    // Holds 3 when writing. On reading, r.Version replaces it with the stored number, and that
    // number gates the later fields. A version-1 record holds only m_nCmdID and leaves both
    // strings and the float as they were.
    int32_t version = 3;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 3))
        return false;
    r.Int32(m_nCmdID);
    if (version >= 2) {
        r.String(m_strArg1);
        r.String(m_strArg2);
    }
    if (version >= 3)
        r.Float(m_fFloatArg);
    // Field moves are not checked one by one. The record's state after the last one is the result.
    return r.Ok();
}

// ---------------------------------------------------------------- kind 1

constinit const CEditParamDesc CGLogicEvent::s_arrEditParams[] = {
    EditParamGroup(u"Logic properties"),
    EditParamFlags<&CGLogicEvent::m_nOn>(u"m_nOn", u"Flags ON", &kLogicFlags),
    EditParamFlags<&CGLogicEvent::m_nOff>(u"m_nOff", u"Flags OFF", &kLogicFlags),
    EditParamFlags<&CGLogicEvent::m_nAvailableOn>(u"m_nAvailableOn", u"Available flags ON", &kLogicFlags),
    EditParamFlags<&CGLogicEvent::m_nAvailableOff>(u"m_nAvailableOff", u"Available flags OFF", &kLogicFlags),
    QX_EDIT_GROUP_END(u"Logic properties"),
};
QX_DEFINE_EDIT_PARAMS(CGLogicEvent, &CGLevelEvent::s_EditParams);

int32_t ReadLegacyFlagMask(int32_t mask)
{
    // Old masks stand for both UI logic flags with the top bit alone. When that bit is set, it is
    // cleared and both UILogic bits are set instead. Example: 0x80000004 becomes 0x000000C4. A
    // mask without the top bit comes back unchanged.
    return (mask & kLegacyUIBit) ? ((mask & ~kLegacyUIBit) | kUILogicBits) : mask;
}

bool CGLogicEvent::Serialize(CGRecord& r)
{
    int32_t version = 2;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 2))
        return false;
    r.Int32(m_nOn);
    r.Int32(m_nOff);
    if (version >= 2) {
        r.Int32(m_nAvailableOn);
        r.Int32(m_nAvailableOff);
    }
    // Only reading converts, so a loaded event no longer carries the top bit when it is written
    // again. All four masks pass through, including the Available ones that a version-1 record did
    // not touch. Those have no top bit, so they come through unchanged.
    if (r.IsReading()) {
        for (int32_t* mask : {&m_nOn, &m_nOff, &m_nAvailableOn, &m_nAvailableOff})
            *mask = ReadLegacyFlagMask(*mask);
    }
    return r.Ok();
}

// A new logic event filled by CopyFrom from any event, even one of another kind. Null for a null
// source or when allocation fails.
CGLogicEvent* MakeLogicEventCopy(const CGEvent* event)
{
    if (!event)
        return nullptr;
    auto* copy = new (std::nothrow) CGLogicEvent();
    if (copy)
        copy->CopyFrom(event);
    return copy;
}

// ---------------------------------------------------------------- kind 2

constinit const CEditParamDesc CGSoundEvent::s_arrEditParams[] = {
    EditParamGroup(u"Sound properties"),
    EditParam<&CGSoundEvent::m_strSoundID>(u"m_strSoundID", u"Sound ID"),
    EditParamEnum<&CGSoundEvent::m_nCmdID>(u"m_nCmdID", u"Command", &kSoundCmdEnum),
    QX_EDIT_GROUP_END(u"Sound properties"),
};
QX_DEFINE_EDIT_PARAMS(CGSoundEvent, &CGLevelEvent::s_EditParams);

// Changes only the frame id's caption for this kind. Every other name, and a null one, goes to the
// common part's caption lookup.
const char16_t* CGSoundEvent::GetParamCaption(const char16_t* name) const
{
    if (name && CGString(u"m_strFrameID").Equals(name))
        return u"Frame ID";
    return CGLevelEvent::GetParamCaption(name);
}

bool CGSoundEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    // The command comes before the sound id in the record, the reverse of the editor's order.
    r.Int32(m_nCmdID);
    r.String(m_strSoundID);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 3

constinit const CEditParamDesc CGAnimationEvent::s_arrEditParams[] = {
    EditParamGroup(u"Animation properties"),
    EditParam<&CGAnimationEvent::m_strAnimID>(u"m_strAnimID", u"Animation ID"),
    EditParamEnum<&CGAnimationEvent::m_nCmdID>(u"m_nCmdID", u"Command", &kAnimCmdEnum),
    QX_EDIT_GROUP_END(u"Animation properties"),
};
QX_DEFINE_EDIT_PARAMS(CGAnimationEvent, &CGLevelEvent::s_EditParams);

bool CGAnimationEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    // As with the sound kind, the command is stored before the id.
    r.Int32(m_nCmdID);
    r.String(m_strAnimID);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 4

constinit const CEditParamDesc CGCmdStringEvent::s_arrEditParams[] = {
    EditParamGroup(u"Command string properties"),
    EditParam<&CGCmdStringEvent::m_strCmdID>(u"m_strCmdID", u"Command String"),
    EditParam<&CGCmdStringEvent::m_strSecondCmdID>(u"m_strSecondCmdID", u"Command 2 String"),
    QX_EDIT_GROUP_END(u"Command string properties"),
};
QX_DEFINE_EDIT_PARAMS(CGCmdStringEvent, &CGLevelEvent::s_EditParams);

bool CGCmdStringEvent::Serialize(CGRecord& r)
{
    int32_t version = 2;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 2))
        return false;
    r.String(m_strCmdID);
    // Version 1 held only the first command string, so the second is read only from version 2 on.
    if (version >= 2)
        r.String(m_strSecondCmdID);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 5

constinit const CEditParamDesc CGCreatePSLOEvent::s_arrEditParams[] = {
    EditParamGroup(u"CreatePSLO properties"),
    EditParam<&CGCreatePSLOEvent::m_strCreatedLOID>(u"m_strCreatedLOID", u"Created Object ID"),
    EditParamFileName<&CGCreatePSLOEvent::m_strEmitterFilename>(u"m_strEmitterFilename", u"Emitter filename",
                                                                &kEmitterFilter),
    EditParamEnum<&CGCreatePSLOEvent::m_nPosSrc>(u"m_nPosSrc", u"Position source", &kPosSrcEnum),
    EditParam<&CGCreatePSLOEvent::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGCreatePSLOEvent::m_blPaused>(u"m_blPaused", u"Paused"),
    EditParam<&CGCreatePSLOEvent::m_blSortFrameObjByZ>(u"m_blSortFrameObjByZ", u"Resort Frame Objects By Z"),
    QX_EDIT_GROUP_END(u"CreatePSLO properties"),
};
QX_DEFINE_EDIT_PARAMS(CGCreatePSLOEvent, &CGLevelEvent::s_EditParams);

bool CGCreatePSLOEvent::Serialize(CGRecord& r)
{
    int32_t version = 2;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 2))
        return false;
    r.String(m_strCreatedLOID);
    r.String(m_strEmitterFilename);
    r.Int32(m_nPosSrc);
    // The position is stored as a 12-byte block. The paused flag is a 32-bit bool, unlike the
    // 8-bit flags of the move, clone-template and dialog kinds.
    Vector3As12ByteBlock(r, m_vPos);
    r.Bool32(m_blPaused);
    if (version >= 2)
        r.Bool32(m_blSortFrameObjByZ);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 6

constinit const CEditParamDesc CGCounterEvent::s_arrEditParams[] = {
    EditParamGroup(u"CounterEvent properties"),
    EditParamEnum<&CGCounterEvent::m_nOpCode>(u"m_nOpCode", u"Operation", &kCounterOpEnum),
    EditParam<&CGCounterEvent::m_nValue>(u"m_nValue", u"Value"),
    QX_EDIT_GROUP_END(u"CounterEvent properties"),
};
QX_DEFINE_EDIT_PARAMS(CGCounterEvent, &CGLevelEvent::s_EditParams);

bool CGCounterEvent::Serialize(CGRecord& r)
{
    int32_t version = 2;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 2))
        return false;
    // The value comes before the operation. A version-1 record has no operation word, so m_nOpCode
    // keeps its prior value.
    r.Int32(m_nValue);
    if (version >= 2)
        r.Int32(m_nOpCode);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 7

constinit const CEditParamDesc CGLogicVarEvent::s_arrEditParams[] = {
    EditParamGroup(u"LogicVar properties"),
    EditParamEnum<&CGLogicVarEvent::m_nCmdID>(u"m_nCmdID", u"Operation", &kLogicVarOpEnum),
    EditParam<&CGLogicVarEvent::m_blValue>(u"m_blValue", u"Value"),
    QX_EDIT_GROUP_END(u"LogicVar properties"),
};
QX_DEFINE_EDIT_PARAMS(CGLogicVarEvent, &CGLevelEvent::s_EditParams);

bool CGLogicVarEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    r.Int32(m_nCmdID);
    r.Bool32(m_blValue);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 8

// The move event shares its group name with the logic-variable event.
constinit const CEditParamDesc CGMoveEvent::s_arrEditParams[] = {
    EditParamGroup(u"LogicVar properties"),
    EditParamEnum<&CGMoveEvent::m_nCmdID>(u"m_nCmdID", u"Operation", &kMoveOpEnum),
    EditParamFlags<&CGMoveEvent::m_nFieldMask>(u"m_nFieldMask", u"Field Mask", &kMoveFields),
    EditParam<&CGMoveEvent::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGMoveEvent::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&CGMoveEvent::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    EditParam<&CGMoveEvent::m_fVibroTime>(u"m_fVibroTime", u"Vibro Time"),
    EditParam<&CGMoveEvent::m_blSortByZ>(u"m_blSortByZ", u"Sort By Z"),
    QX_EDIT_GROUP_END(u"LogicVar properties"),
};
QX_DEFINE_EDIT_PARAMS(CGMoveEvent, &CGLevelEvent::s_EditParams);

bool CGMoveEvent::Serialize(CGRecord& r)
{
    int32_t version = 3;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 3))
        return false;
    // Both vectors and the angle are always stored. m_nFieldMask is stored beside them and does
    // not cause any of them to be skipped.
    r.Int32(m_nCmdID);
    r.Int32(m_nFieldMask);
    Vector3As12ByteBlock(r, m_vPos);
    Vector3As12ByteBlock(r, m_vScale);
    r.Float(m_fAngleZ);
    // The vibration time comes from version 2 on and the 8-bit sort flag from version 3 on. An
    // older record leaves them unchanged.
    if (version >= 2)
        r.Float(m_fVibroTime);
    if (version >= 3)
        r.Bool8(m_blSortByZ);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 9

constinit const CEditParamDesc CGCloneTemplateLOEvent::s_arrEditParams[] = {
    EditParamGroup(u"CloneTemplateObj properties"),
    EditParam<&CGCloneTemplateLOEvent::m_strCreatedLOID>(u"m_strCreatedLOID", u"Created Object ID"),
    EditParam<&CGCloneTemplateLOEvent::m_strTemplateID>(u"m_strTemplateID", u"Template Object ID")
        .Hint(u"CGString_TemplateObjectName"),
    EditParamEnum<&CGCloneTemplateLOEvent::m_nPosSrc>(u"m_nPosSrc", u"Position source", &kPosSrcEnum),
    EditParam<&CGCloneTemplateLOEvent::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGCloneTemplateLOEvent::m_blSortFrameObjByZ>(u"m_blSortFrameObjByZ", u"Resort Frame Objects By Z"),
    QX_EDIT_GROUP_END(u"CloneTemplateObj properties"),
};
QX_DEFINE_EDIT_PARAMS(CGCloneTemplateLOEvent, &CGLevelEvent::s_EditParams);

bool CGCloneTemplateLOEvent::Serialize(CGRecord& r)
{
    int32_t version = 2;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 2))
        return false;
    // Unlike the create kind, this kind stores a template id instead of an emitter and has no
    // paused flag. Its resort flag is 8 bits wide.
    r.String(m_strCreatedLOID);
    r.String(m_strTemplateID);
    r.Int32(m_nPosSrc);
    Vector3As12ByteBlock(r, m_vPos);
    if (version >= 2)
        r.Bool8(m_blSortFrameObjByZ);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 13

constinit const CEditParamDesc CGChangePropertyEvent::s_arrEditParams[] = {
    EditParamGroup(u"Change properties"),
    EditParamEnum<&CGChangePropertyEvent::m_nCmdID>(u"m_nCmdID", u"Operation", &kChangeOpEnum),
    EditParamFlags<&CGChangePropertyEvent::m_nFieldMask>(u"m_nFieldMask", u"Field Mask", &kChangeFields),
    EditParam<&CGChangePropertyEvent::m_strMouseCur>(u"m_strMouseCur", u"Mouse Cur"),
    EditParam<&CGChangePropertyEvent::m_strMouseCurDisable>(u"m_strMouseCurDisable", u"Mouse Cur Disable"),
    EditParam<&CGChangePropertyEvent::m_strEnableModalDialog>(u"m_strEnableModalDialog", u"Enable Modal Dialog")
        .Hint(u"CGString_TemplateObjectName"),
    EditParam<&CGChangePropertyEvent::m_strDisableModalDialog>(u"m_strDisableModalDialog", u"Disable Modal Dialog")
        .Hint(u"CGString_TemplateObjectName"),
    EditParam<&CGChangePropertyEvent::m_strEnableModalDlgOnCloseVarName>(u"m_strEnableModalDlgOnCloseVarName",
                                                                        u"OnClose Enable Modal Dialog Var ")
        .Hint(u"CGString_ObjectName"),
    EditParam<&CGChangePropertyEvent::m_strDisableModalDlgOnCloseVarName>(u"m_strDisableModalDlgOnCloseVarName",
                                                                         u"OnClose Disable Modal Dialog Var")
        .Hint(u"CGString_ObjectName"),
    EditParam<&CGChangePropertyEvent::m_strEnableSound>(u"m_strEnableSound", u"Enable Sound")
        .Hint(u"CGString_ObjectName"),
    EditParam<&CGChangePropertyEvent::m_strDisableSound>(u"m_strDisableSound", u"Disable Sound")
        .Hint(u"CGString_ObjectName"),
    EditParamEnum<&CGChangePropertyEvent::m_nInventoryCategory>(u"m_nInventoryCategory", u"Inventory Category",
                                                                &kInvCategoryEnum),
    QX_EDIT_GROUP_END(u"Change properties"),
};
QX_DEFINE_EDIT_PARAMS(CGChangePropertyEvent, &CGLevelEvent::s_EditParams);

bool CGChangePropertyEvent::Serialize(CGRecord& r)
{
    int32_t version = 5;
    // Fields follow the order in which versions added them, not the editor's order. The
    // disable-dialog name comes before the enable one because version 1 had only the former. Each
    // version appends at the end, so a new field must follow the sound pair under a higher
    // version.
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 5))
        return false;
    r.Int32(m_nCmdID);
    r.Int32(m_nFieldMask);
    r.String(m_strMouseCur);
    r.String(m_strMouseCurDisable);
    r.String(m_strDisableModalDialog);
    if (version >= 2)
        r.String(m_strEnableModalDialog);
    if (version >= 3) {
        r.String(m_strEnableModalDlgOnCloseVarName);
        r.String(m_strDisableModalDlgOnCloseVarName);
    }
    if (version >= 4)
        r.Int32(m_nInventoryCategory);
    if (version >= 5) {
        r.String(m_strEnableSound);
        r.String(m_strDisableSound);
    }
    return r.Ok();
}

// ---------------------------------------------------------------- kind 14

constinit const CEditParamDesc CGShowDialogEvent::s_arrEditParams[] = {
    EditParamGroup(u"ShowDialog properties"),
    EditParamEnum<&CGShowDialogEvent::m_nPosSrc>(u"m_nPosSrc", u"Position source", &kPosSrcEnum),
    EditParam<&CGShowDialogEvent::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGShowDialogEvent::m_blPosByAppendix>(u"m_blPosByAppendix", u"Pos By Appendix"),
    EditParam<&CGShowDialogEvent::m_strLocID>(u"m_strLocID", u"Loc String ID"),
    EditParam<&CGShowDialogEvent::m_strOnCloseVarName>(u"m_strOnCloseVarName", u"OnClose Var Name")
        .Hint(u"CGString_ObjectName"),
    EditParam<&CGShowDialogEvent::m_strTemplateDlgName>(u"m_strTemplateDlgName", u"Template Dialog Name")
        .Hint(u"CGString_TemplateObjectName"),
    QX_EDIT_GROUP_END(u"ShowDialog properties"),
};
QX_DEFINE_EDIT_PARAMS(CGShowDialogEvent, &CGLevelEvent::s_EditParams);

bool CGShowDialogEvent::Serialize(CGRecord& r)
{
    int32_t version = 2;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 2))
        return false;
    // The appendix flag, third in the editor, is last in the record because version 2 added it.
    r.Int32(m_nPosSrc);
    Vector3As12ByteBlock(r, m_vPos);
    r.String(m_strLocID);
    r.String(m_strOnCloseVarName);
    r.String(m_strTemplateDlgName);
    if (version >= 2)
        r.Bool8(m_blPosByAppendix);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 15

constinit const CEditParamDesc CGSetHintRuleEvent::s_arrEditParams[] = {
    EditParamGroup(u"SetHintRule properties"),
    EditParam<&CGSetHintRuleEvent::m_blValue>(u"m_blValue", u"Value"),
    QX_EDIT_GROUP_END(u"SetHintRule properties"),
};
QX_DEFINE_EDIT_PARAMS(CGSetHintRuleEvent, &CGLevelEvent::s_EditParams);

bool CGSetHintRuleEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    // Nothing follows the version: the record ends with one 8-bit flag, and the result of moving
    // it is the return value.
    return r.Bool8(m_blValue);
}

// ---------------------------------------------------------------- kind 18

constinit const CEditParamDesc CGRuleParamsEvent::s_arrEditParams[] = {
    EditParamGroup(u"Rule properties"),
    EditParamFlags<&CGRuleParamsEvent::m_nOn>(u"m_nOn", u"Flags ON", &kRuleFlags),
    EditParamFlags<&CGRuleParamsEvent::m_nOff>(u"m_nOff", u"Flags OFF", &kRuleFlags),
    QX_EDIT_GROUP_END(u"Rule properties"),
};
QX_DEFINE_EDIT_PARAMS(CGRuleParamsEvent, &CGLevelEvent::s_EditParams);

bool CGRuleParamsEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    // The On mask comes before the Off mask. Both are single-bit combinations from kRuleFlags.
    r.Int32(m_nOn);
    r.Int32(m_nOff);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 19

constinit const CEditParamDesc CGChanelDataEvent::s_arrEditParams[] = {
    EditParamGroup(u"ChanelData properties"),
    EditParam<&CGChanelDataEvent::m_strChanelID>(u"m_strChanelID", u"Chanel ID"),
    EditParamObject<&CGChanelDataEvent::m_pChanelData>(u"m_pChanelData", u"Chanel Data", kEditFlagsHeldClass,
                                                       &g_ChanelDataKinds),
    QX_EDIT_GROUP_END(u"ChanelData properties"),
};
QX_DEFINE_EDIT_PARAMS(CGChanelDataEvent, &CGLevelEvent::s_EditParams);

// Drops the channel reference through AssignRef, the same call that CopyFrom and Serialize use to
// set it.
CGChanelDataEvent::~CGChanelDataEvent() { AssignRef<CGChanelData>(m_pChanelData, nullptr); }

void CGChanelDataEvent::CopyFrom(const CGEvent* source)
{
    // The common part always comes first. The id and channel are copied only from another
    // channel-data event.
    CGLevelEvent::CopyFrom(source);
    const auto* src = dynamic_cast<const CGChanelDataEvent*>(source);
    if (!src || src == this)
        return;
    m_strChanelID = src->m_strChanelID;
    // A source without a channel clears this one's. Clone hands back a new reference, and it is
    // released after AssignRef so that the field's reference is the one left.
    CGChanelData* clone = src->m_pChanelData ? src->m_pChanelData->Clone() : nullptr;
    AssignRef(m_pChanelData, clone);
    if (clone)
        clone->Release();
}

bool CGChanelDataEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    r.String(m_strChanelID);
    // The presence word is 1 when writing a channel and 0 otherwise. On reading, the stored word
    // replaces it, and a 0 ends the record with the current channel kept.
    int32_t present = m_pChanelData ? 1 : 0;
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    // A channel that no reader knows, or one that cannot be moved, fails the
    // event (nothing after it could be found).
    if (r.IsWriting())
        return m_pChanelData->Serialize(r) || r.Fail();
    // ReadChanelData makes the channel from the record. Its reference is released after AssignRef,
    // the same pattern CopyFrom uses.
    CGChanelData* chanel = ReadChanelData(r);
    if (!chanel)
        return r.Fail();
    AssignRef(m_pChanelData, chanel);
    chanel->Release();
    return r.Ok();
}

// ---------------------------------------------------------------- kind 20

constinit const CEditParamDesc CGTargetListEvent::s_arrEditParams[] = {
    EditParamGroup(u"TargetList properties"),
    EditParamEnum<&CGTargetListEvent::m_nCmd>(u"m_nCmd", u"Command", &kTargetCmdEnum),
    EditParamArray(u"m_arrTargets", u"TargetList", &kStringListAccess<&CGTargetListEvent::m_arrTargets>),
    QX_EDIT_GROUP_END(u"TargetList properties"),
};
QX_DEFINE_EDIT_PARAMS(CGTargetListEvent, &CGLevelEvent::s_EditParams);

// The command is overwritten. The source's targets are appended after any this event already
// holds, just as the common part appends LOID entries.
void CGTargetListEvent::CopyFrom(const CGEvent* source)
{
    CGLevelEvent::CopyFrom(source);
    const auto* src = dynamic_cast<const CGTargetListEvent*>(source);
    if (!src || src == this)
        return;
    m_nCmd = src->m_nCmd;
    for (uint32_t i = 0; i < src->m_arrTargets.GetCount(); ++i)
        m_arrTargets.Add(src->m_arrTargets.GetText(i));
}

bool CGTargetListEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    r.Int32(m_nCmd);
    // The targets follow the command as a counted string list, and the result of moving them is
    // the event's result.
    return CountedStrings(r, m_arrTargets);
}

// ---------------------------------------------------------------- kind 21

constinit const CEditParamDesc CGISpyEvent::s_arrEditParams[] = {
    EditParamGroup(u"ISpy properties"),
    EditParam<&CGISpyEvent::m_nSubSetElementsCount>(u"m_nSubSetElementsCount", u"Subset Elements Count"),
    EditParam<&CGISpyEvent::m_blGenerateRootStrings>(u"m_blGenerateRootStrings", u"Generate Root TextString"),
    EditParam<&CGISpyEvent::m_strISpyContainerID>(u"m_strISpyContainerID", u"ISpy Container ID"),
    EditParam<&CGISpyEvent::m_strTemplateStringName>(u"m_strTemplateStringName", u"Template TextString Name"),
    EditParam<&CGISpyEvent::m_strNumberObjectID>(u"m_strNumberObjectID", u"Number Object ID")
        .Hint(u"CGString_ObjectName"),
    QX_EDIT_GROUP_END(u"ISpy properties"),
};
QX_DEFINE_EDIT_PARAMS(CGISpyEvent, &CGLevelEvent::s_EditParams);

bool CGISpyEvent::Serialize(CGRecord& r)
{
    int32_t version = 4;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 4))
        return false;
    // The flag and template name that version 1 held come first. The count, container id and
    // number object id follow from versions 2, 3 and 4, an order unlike the editor's.
    r.Bool8(m_blGenerateRootStrings);
    r.String(m_strTemplateStringName);
    if (version >= 2)
        r.Int32(m_nSubSetElementsCount);
    if (version >= 3)
        r.String(m_strISpyContainerID);
    if (version >= 4)
        r.String(m_strNumberObjectID);
    return r.Ok();
}

// ---------------------------------------------------------------- kind 22

constinit const CEditParamDesc Element::s_arrEditParams[] = {
    EditParamEnum<&Element::m_nPropertyType>(u"m_nPropertyType", u"Property Type", &kColorTypeEnum),
    EditParam<&Element::m_strPropertyName>(u"m_strPropertyName", u"Property Name"),
    EditParamColorWord<&Element::m_dwColor>(u"m_dwColor", u"Color"),
};
QX_DEFINE_EDIT_PARAMS(Element, nullptr);

// Copies the three fields one by one. Null when allocation fails.
Element* Element::Clone() const
{
    auto* copy = new (std::nothrow) Element();
    if (copy) {
        copy->m_nPropertyType = m_nPropertyType;
        copy->m_strPropertyName = m_strPropertyName;
        copy->m_dwColor = m_dwColor;
    }
    return copy;
}

bool Element::Serialize(CGRecord& r)
{
    // Any version word is accepted. Type, colour and name then follow, a different order from the
    // editor's.
    AnyVersionWord(r, 1);
    r.Int32(m_nPropertyType);
    r.UInt32(m_dwColor);
    r.String(m_strPropertyName);
    return r.Ok();
}

constinit const CEditParamDesc CGColorEvent::s_arrEditParams[] = {
    EditParamGroup(u"Color Event"),
    EditParamArray(u"m_arrColors", u"Colors", &kRefListAccess<&CGColorEvent::m_arrColors, &NewColorElement>),
    QX_EDIT_GROUP_END(u"Color Event"),
};
QX_DEFINE_EDIT_PARAMS(CGColorEvent, &CGLevelEvent::s_EditParams);

bool CGColorEvent::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 1))
        return false;
    // Holds the list size when writing. On reading, r.Count replaces it with the stored count.
    // Reading appends to the list and does not clear it first.
    int32_t count = m_arrColors.GetCount();
    // An element record takes at least its version, type, colour and string count.
    if (!r.Count(count, 16))
        return false;
    // r.Ok() in the condition ends writing after the first element that fails, because the writing
    // branch does not check each element's result.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        if (r.IsWriting()) {
            m_arrColors.GetAt(i)->Serialize(r);
            continue;
        }
        // Each element is made, read and then adopted. A failed read releases it and fails the
        // whole record, and elements already adopted stay in the list.
        Element* element = NewColorElement();
        if (!element)
            return r.Fail();
        if (!element->Serialize(r)) {
            element->Release();
            return r.Fail();
        }
        // Adopt takes the count given by NewColorElement. A refusal fails the record.
        if (!m_arrColors.Adopt(element))
            return r.Fail();
    }
    return r.Ok();
}

} // namespace QX20
