// The level object's properties, its place in the scene tree and the local
// transforms and depth order shared by the classes with a position.

#include "level/level_object.h"

#include <cmath>
#include <new>

#include "core/math.h"
#include "level/event_array.h"
#include "level/level_object_factory.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Each name must be at the same index as its bit in kFlagValues, and both arrays must hold exactly
// kLevelObjectFlagCount entries, since the table pairs them by index.
constexpr const char16_t* kFlagNames[kLevelObjectFlagCount] = {
    u"Enable", u"ScaleFadeIn", u"ScaleFadeOut", u"AlphaFadeIn", u"AlphaFadeOut", u"Visible", u"MultiAction",
    u"AutoLogic", u"UILogicClick", u"UILogicDrag", u"Click", u"DragAndDrop", u"DragPair", u"WantUI", u"CatchUI",
    u"WantTU", u"ChangeMouseCursor", u"AdvModeIgnoreChangeMC", u"ConvertDropToClick", u"WantDropObjects",
    u"OnClick_ShowModalDialog", u"OnDrop_DontShowModalDialog", u"Glint", u"GlintOff onClick", u"GlintOff OnDrag",
    u"Hint Inside LO",
};
constexpr int32_t kFlagValues[kLevelObjectFlagCount] = {
    kFlagEnable, kFlagScaleFadeIn, kFlagScaleFadeOut, kFlagAlphaFadeIn, kFlagAlphaFadeOut, kFlagVisible,
    kFlagMultiAction, kFlagAutoLogic, kFlagUILogicClick, kFlagUILogicDrag, kFlagClick, kFlagDragAndDrop,
    kFlagDragPair, kFlagWantUI, kFlagCatchUI, kFlagWantTU, kFlagChangeMouseCursor, kFlagAdvModeIgnoreChangeMC,
    kFlagConvertDropToClick, kFlagWantDropObjects, kFlagOnClickShowModalDialog, kFlagOnDropDontShowModalDialog,
    kFlagGlint, kFlagGlintOffOnClick, kFlagGlintOffOnDrag, kFlagHintInsideLO,
};

// The count 3 in the table must match both arrays, and the same holds for the count 6 in the
// category table.
constexpr const char16_t* kViewModeNames[] = {u"Frame", u"MouseCursor", u"Inventory"};
constexpr int32_t kViewModeValues[] = {LOVM_Frame, LOVM_MouseCursor, LOVM_Inventory};
constexpr CEditEnumTable kViewModeTable = {kViewModeNames, kViewModeValues, 3};

constexpr const char16_t* kCategoryNames[] = {u"Default",          u"Text Items",           u"Inventory Items",
                                              u"Silhouette Items", u"No Arrangeable Items", u"Initial Place Items"};
constexpr int32_t kCategoryValues[] = {InvCat_Default,         InvCat_TextItems,          InvCat_InventoryItems,
                                       InvCat_SilhouetteItems, InvCat_NoArrangeableItems, InvCat_InitialPlaceItems};
constexpr CEditEnumTable kCategoryTable = {kCategoryNames, kCategoryValues, 6};

} // namespace

constinit const CEditEnumTable g_LevelObjectFlagTable = {kFlagNames, kFlagValues, kLevelObjectFlagCount};

namespace {

constexpr const CEditEnumTable& kFlagTable = g_LevelObjectFlagTable;

// The editor callbacks receive only the CEditParams base; the cast holds because these callbacks
// appear only in CGLevelObject's table.
CGLevelObject* Self(CEditParams* self) { return static_cast<CGLevelObject*>(self); }
const CGLevelObject* Self(const CEditParams* self) { return static_cast<const CGLevelObject*>(self); }

bool GetTypeName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The class id is shown as its type name; this parameter has no setter, so it cannot be
    // changed from the editor.
    out.SetString(GetLevelObjectTypeName(Self(self)->m_nCLSID));
    return true;
}

bool GetObjectName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(Self(self)->GetName());
    return true;
}

bool SetObjectName(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Self(self)->SetName(in.m_strValue.c_str());
    return true;
}

// Read only: the value comes from GetRealZ and has no field behind it.
bool GetRealZValue(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetFloat(Self(self)->GetRealZ());
    return true;
}

// Logic flags change within the available ones, and the change is reported.
bool SetFlagsValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Example: available 0111, before 0011, value 1110. The flags become 0110, reported as turned
    // on 0100 and turned off 0001. Bits outside the available set are never stored or reported.
    CGLevelObject* o = Self(self);
    const uint32_t value = static_cast<uint32_t>(in.m_nValue);
    const uint32_t available = o->m_nAvailableFlags;
    const uint32_t before = o->m_nFlags;
    o->m_nFlags = value & available;
    o->OnFlagsChanged(value & available & ~before, available & ~value & before);
    return true;
}

// Narrowing the available flags drops the flags outside them, unreported.
bool SetAvailableFlagsValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // The flags are masked before the new available set is stored, and no OnFlagsChanged call is
    // made for the bits this drops.
    CGLevelObject* o = Self(self);
    const uint32_t value = static_cast<uint32_t>(in.m_nValue);
    o->m_nFlags &= value;
    o->m_nAvailableFlags = value;
    return true;
}

// Goes through SetViewMode so the object can react; the value is not written to the field
// directly.
bool SetViewModeValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Self(self)->SetViewMode(in.m_nValue);
    return true;
}

// Likewise goes through SetInventoryCategory rather than writing the field.
bool SetCategoryValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Self(self)->SetInventoryCategory(in.m_nValue);
    return true;
}

// The "bool_" switches: whether an event array exists.
template <CGEventArray* CGLevelObject::*M>
bool GetArraySwitch(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(Self(self)->*M != nullptr);
    return true;
}

// Switching creates an empty array or deletes the one there is. The write
// answers false even when it switched; a switch to the state the array is
// already in is refused, and callers tell the two apart by reading it back.
template <CGEventArray* CGLevelObject::*M>
bool SetArraySwitch(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // A reference to the member itself, so both creation and release change the object's own
    // pointer.
    CGEventArray*& slot = Self(self)->*M;
    if (in.m_blValue == (slot != nullptr))
        return false;
    if (in.m_blValue) {
        // A failed allocation leaves the slot null, so reading the switch back shows it still off.
        slot = new (std::nothrow) CGEventArray();
    } else {
        // The events are emptied before the reference is dropped, so any other holder of the array
        // is left with an empty array.
        slot->m_arrEvents.Clear();
        AssignRef<CGEventArray>(slot, nullptr);
    }
    return false;
}

// Each switch is one Bool parameter whose getter and setter are tied to the same member.
template <CGEventArray* CGLevelObject::*M>
constexpr CEditParamDesc ArraySwitch(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Bool, caption, &GetArraySwitch<M>, &SetArraySwitch<M>);
}

// The array is the object's own: the editor edits it in place, never replaces it.
template <CGEventArray* CGLevelObject::*M>
constexpr CEditParamDesc ArrayObject(const char16_t* name, const char16_t* caption)
{
    return EditParamObject<M>(name, caption, 0).ReadOnly();
}

} // namespace

// The table order is the order the editor shows; each bool_ switch comes directly before the array
// it creates or removes.
constinit const CEditParamDesc CGLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Common properties"),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"Object class", &GetTypeName, nullptr),
    EditParamCustom(u"m_nOBJID", nEPT_String, u"Object ID", &GetObjectName, &SetObjectName),
    EditParamFlags<&CGLevelObject::m_nFlags>(u"m_nFlags", u"Logic flags", &kFlagTable).WithSet(&SetFlagsValue),
    EditParamFlags<&CGLevelObject::m_nAvailableFlags>(u"m_nAvailableFlags", u"Available flags", &kFlagTable)
        .WithSet(&SetAvailableFlagsValue),
    EditParam<&CGLevelObject::m_strMouseCur>(u"m_strMouseCur", u"Mouse cursor"),
    EditParam<&CGLevelObject::m_strMouseCurDisable>(u"m_strMouseCurDisable", u"Disable Mouse cursor"),
    EditParamCustom(u"m_real_Z", nEPT_Float, u"(read only) Real Z", &GetRealZValue, nullptr),
    EditParam<&CGLevelObject::m_fFadeAlphaSpeedIn>(u"m_fFadeAlphaSpeedIn", u"Alpha speed FadeIn"),
    EditParam<&CGLevelObject::m_fFadeAlphaSpeedOut>(u"m_fFadeAlphaSpeedOut", u"Alpha speed FadeOut"),
    EditParam<&CGLevelObject::m_fFadeScaleSpeedIn>(u"m_fFadeScaleSpeedIn", u"Scale speed FadeIn"),
    EditParam<&CGLevelObject::m_fFadeScaleSpeedOut>(u"m_fFadeScaleSpeedOut", u"Scale speed FadeOut"),
    EditParamEnum<&CGLevelObject::m_nViewMode>(u"m_nViewMode", u"View mode", &kViewModeTable)
        .WithSet(&SetViewModeValue),
    EditParam<&CGLevelObject::m_fVibroTime>(u"m_fVibroTime", u"Vibro Time"),
    EditParam<&CGLevelObject::m_fMinAlphaValue>(u"m_fMinAlphaValue", u"MinAlphaValue"),
    EditParam<&CGLevelObject::m_fMaxAlphaValue>(u"m_fMaxAlphaValue", u"MaxAlphaValue"),
    EditParamEnum<&CGLevelObject::m_nInventoryCategory>(u"m_nInventoryCategory", u"Inventory Category",
                                                         &kCategoryTable)
        .WithSet(&SetCategoryValue),
    EditParam<&CGLevelObject::m_blHintPosEnable>(u"m_blHintPosEnable", u"Hint Position Enable"),
    EditParam<&CGLevelObject::m_vHintPos>(u"m_vHintPos", u"Hint Position"),
    EditParam<&CGLevelObject::m_strEnableModalDialog>(u"m_strEnableModalDialog", u"Enable Modal Dialog Name")
        .Hint(u"CGString_TemplateObjectName"),
    EditParam<&CGLevelObject::m_strDisableModalDialog>(u"m_strDisableModalDialog", u"Disable Modal Dialog Name")
        .Hint(u"CGString_TemplateObjectName"),
    EditParam<&CGLevelObject::m_strEnableModalDlgOnCloseVarName>(u"m_strEnableModalDlgOnCloseVarName",
                                                                  u"OnClose Enable Modal Dialog Var")
        .Hint(u"CGString_ObjectName"),
    EditParam<&CGLevelObject::m_strDisableModalDlgOnCloseVarName>(u"m_strDisableModalDlgOnCloseVarName",
                                                                   u"OnClose Disable Modal Dialog Var")
        .Hint(u"CGString_ObjectName"),
    EditParam<&CGLevelObject::m_strEnableSound>(u"m_strEnableSound", u"OnClick Enable Sound"),
    EditParam<&CGLevelObject::m_strDisableSound>(u"m_strDisableSound", u"OnClick Disable Sound"),
    EditParam<&CGLevelObject::m_nUserExecFlags>(u"m_nUserExecFlags", u"UserExec Flags"),
    EditParam<&CGLevelObject::m_strInitialPosFramePath>(u"m_strInitialPosFramePath", u"Initial Pos Frame"),
    EditParam<&CGLevelObject::m_vInitialPos>(u"m_vInitialPos", u"Initial Pos"),
    EditParam<&CGLevelObject::m_vDragPosDelta>(u"m_vDragPosDelta", u"OnCursor Drag Delta"),
    ArraySwitch<&CGLevelObject::m_pArrOnClickEvents>(u"bool_m_pArrOnClickEvents", u"Enable OnClickEvents"),
    ArrayObject<&CGLevelObject::m_pArrOnClickEvents>(u"m_pArrOnClickEvents", u"OnClickEvents"),
    ArraySwitch<&CGLevelObject::m_pArrOnSetToCursorEvents>(u"bool_m_pArrOnSetToCursorEvents",
                                                           u"Enable OnSetToCursorEvents"),
    ArrayObject<&CGLevelObject::m_pArrOnSetToCursorEvents>(u"m_pArrOnSetToCursorEvents", u"OnSetToCursorEvents"),
    ArraySwitch<&CGLevelObject::m_pArrOnDropFromCursorEvents>(u"bool_m_pArrOnDropFromCursorEvents",
                                                              u"Enable OnDropFromCursorEvents"),
    ArrayObject<&CGLevelObject::m_pArrOnDropFromCursorEvents>(u"m_pArrOnDropFromCursorEvents",
                                                              u"OnDropFromCursorEvents"),
    QX_EDIT_GROUP_END(u"Common properties"),
};
QX_DEFINE_EDIT_PARAMS(CGLevelObject, nullptr);

CGLevelObject::CGLevelObject() = default;

// The qualified call runs CGLevelObject's own Clear, which is also what a virtual call would reach
// during destruction.
CGLevelObject::~CGLevelObject() { CGLevelObject::Clear(); }

// ---------------------------------------------------------------- scene node

bool CGLevelObject::CollectEventNames(CGStringArray& list)
{
    // Adds exactly one name: the prefix followed by the object's name. The answer counts names the
    // caller had already put in the list.
    CGString name(u"OnSetObjToCursor_");
    name.Append(GetName());
    list.Add(name.c_str());
    return list.GetCount() > 0;
}

// A parent object takes precedence over the frame, and the result comes back counted.
IGLVCAPI* CGLevelObject::GetParent() const
{
    IGLVCAPI* parent = m_pParentObject ? static_cast<IGLVCAPI*>(m_pParentObject) : m_pLevelFrame;
    if (parent)
        parent->AddRef();
    return parent;
}

// The object adds no offset of its own here; without a parent the position is the origin.
CGVector3 CGLevelObject::GetWorldPos() const
{
    CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(GetParent());
    return parent ? parent->GetWorldPos() : CGVector3{};
}

// Without a parent, out is left exactly as the caller passed it.
void CGLevelObject::GetWorldTransform(CGMatrix& out) const
{
    CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (parent)
        parent->GetWorldTransform(out);
}

// Compares the whole string: a name "Key" matches the path "Key". The path "Keys" fails, because
// the name ends where the path still has an 's'. A path with a separator never matches. The result
// is counted.
CGLevelObject* CGLevelObject::FindByPath(const char16_t* path)
{
    const char16_t* name = GetName();
    if (!name || !path)
        return nullptr;
    while (*name && *name == *path) {
        ++name;
        ++path;
    }
    if (*name != *path)
        return nullptr;
    AddRef();
    return this;
}

float CGLevelObject::GetWorldAlpha() const
{
    // Example: factor 0.5, current 0.8 and parent 0.5 give 0.2. An object in flight takes no alpha
    // from its parent.
    float alpha = m_fAlphaFactor * m_fCurAlpha;
    if (!(m_nFlags & kFlagInFlight)) {
        CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(GetParent());
        if (parent)
            alpha *= parent->GetWorldAlpha();
    }
    return alpha;
}

// ---------------------------------------------------------------- links

bool CGLevelObject::SetLevelFrame(IGLVCAPI* frame)
{
    // AssignRef handles the references; the answer only says whether a frame is now set.
    AssignRef(m_pLevelFrame, frame);
    return frame != nullptr;
}

void CGLevelObject::SetParentObject(CGLevelObject* parent)
{
    // An object never holds itself: the reference would keep it alive forever.
    AssignRef(m_pParentObject, parent == this ? nullptr : parent);
}

// Attaching the object that is already attached keeps it untouched. Otherwise the old one is
// detached first, and attaching the object itself leaves nothing attached. The pointer comes back
// without a new reference.
CGLevelObject* CGLevelObject::AttachObject(CGLevelObject* object)
{
    if (object != nullptr && object == m_pAttachedObject)
        return m_pAttachedObject;
    DetachObject();
    if (object != this)
        AssignRef(m_pAttachedObject, object);
    return m_pAttachedObject;
}

void CGLevelObject::DetachObject()
{
    // What is attached is a hint's highlight made for this object alone; its
    // children link back to it (and it to its frame), so it is cleared as it
    // goes, or they would keep each other alive.
    ReleaseBackLinked(m_pAttachedObject, [](CGLevelObject& attached) { attached.Clear(); });
}

void CGLevelObject::DrawAttachedObject(CQXRenderer* renderer)
{
    // Only the world position is applied, with no rotation or scale; the push and pop leave the
    // renderer's transform as it was.
    if (!renderer || !m_pAttachedObject)
        return;
    CGMatrix translation;
    translation.SetTranslationVec(GetWorldPos());
    renderer->PushTransform();
    renderer->MultWorldTransform(translation);
    m_pAttachedObject->Draw(renderer);
    renderer->PopTransform();
}

// ---------------------------------------------------------------- transforms

CGMatrix BuildPulsedLocalTransform(const CGVector3& position, const CGVector3& scale, float angle, float k)
{
    // Only rows 0 and 1 are multiplied by k, so rows 2 and 3 keep their values; with k 1.1 those
    // first two rows grow by a tenth.
    CGMatrix m = BuildLocalTransform(position, scale, angle);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            m.m[row][col] *= k;
    return m;
}

CGMatrix BuildPulsedScaleRotation(const CGVector3& scale, float angle, float k)
{
    // Built at the origin, with all of rows 0 to 2 scaled by k and row 3 untouched.
    CGMatrix m = BuildLocalTransform(CGVector3{}, scale, angle);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            m.m[row][col] *= k;
    return m;
}

int CompareLevelObjectDepth(const CGLevelObject* a, const CGLevelObject* b)
{
    // A null on either side compares equal. The difference is scaled by 100000, so 0.3 against 0.1
    // gives 20000, and depths closer than 0.00001 count as equal.
    if (!a || !b)
        return 0;
    // Far objects sit at 1e38: the scaled difference saturates instead of
    // overflowing the int, so the farthest still sorts last.
    return SaturatedInt((a->GetSortZ() - b->GetSortZ()) * 100000.0f);
}

} // namespace QX20
