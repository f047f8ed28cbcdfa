/*
 * Shows the objects of a bound level frame as a grid of inventory cells, and passes mouse input,
 * scrolling and level commands between that frame and the GUI. Refresh drives the layout:
 * ComputeGrid works out rows, columns and the first cell's centre; the frame children that
 * TakesObject accepts are collected and stable-sorted by m_nOrder; PlaceItems then positions them
 * column by column from m_nFirstIndex. Refresh renumbers their orders in steps of 100 and fires
 * the change, scroll-state and add/delete message arrays only when the name hash changes. Update
 * calls Refresh every frame and also runs the tooltip countdown that TrackToolTip starts and
 * ToolTipPane checks. The seven message arrays share one index order through ListSlots, which
 * Clear, CopyFrom and Serialize all rely on.
 */
#include "hud/gui_inventory.h"

#include <algorithm>
#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "gui/gui_control_parts.h"
#include "gui/gui_manager.h"
#include "hud/gui_anim_controls.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "render/exp_geometry_r.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Command ids that OnSystemMessage, for c_nGUIMsg3_Command messages, maps to ScrollLeft and
// ScrollRight.
constexpr int32_t kSysScrollLeft = 13;
constexpr int32_t kSysScrollRight = 14;
// Number of message-array slots reached through ListSlots, indices 0 to 6.
constexpr int kInvListCount = 7;

// Names pair with kInvCategoryValues by position, and the table's count of 6 must match both
// arrays.
constexpr const char16_t* kInvCategoryNames[] = {u"Default",          u"Text Items",           u"Inventory Items",
                                                 u"Silhouette Items", u"No Arrangeable Items", u"Initial Place Items"};
constexpr int32_t kInvCategoryValues[] = {0, 1, 2, 3, 4, 5};
constexpr CEditEnumTable kInvCategoryTable = {kInvCategoryNames, kInvCategoryValues, 6};
constexpr const char16_t* kInvPlacementNames[] = {u"Top", u"Bottom"};
constexpr int32_t kInvPlacementValues[] = {kInvToolTip_Top, kInvToolTip_Bottom};
constexpr CEditEnumTable kInvPlacementTable = {kInvPlacementNames, kInvPlacementValues, 2};

// True if either fade-out flag is set. PlaceItems skips such items, so a leaving item stays where
// it was instead of being moved.
bool IsFadingOut(const CGLevelObject* object)
{
    return (object->m_nFlags & (kFlagAlphaFadeOut | kFlagScaleFadeOut)) != 0;
}

// Pushes the renderer transform, multiplies a translation onto it and draws, then pops, so later
// draws do not inherit the offset. A null geometry draws nothing.
void DrawGeometryTranslated(CQXRenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y, float z,
                            float alpha)
{
    if (!geometry)
        return;
    CGMatrix at;
    at.SetTranslation(x, y, z);
    renderer->PushTransform();
    renderer->MultWorldTransform(at);
    DrawGeometryAt(renderer, geometry, alpha);
    renderer->PopTransform();
}

} // namespace

// The particle rect switch of the property table.
struct GUIInventoryAccess {
    static bool GetPSRectEnabled(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(static_cast<const CGUIInventory3*>(p)->m_pPSRect != nullptr);
        return true;
    }
    // Rejects non-bool values. False removes the rect, and true keeps an existing rect unchanged,
    // so its settings survive. Otherwise a new rect is made, and a failed nothrow allocation
    // returns false.
    static bool SetPSRectEnabled(CEditParams* p, const CEditParamDesc&, const CEditParamValue& value)
    {
        if (value.m_nType != nEPT_Bool)
            return false;
        auto* self = static_cast<CGUIInventory3*>(p);
        if (!value.m_blValue) {
            self->SetPSRect(nullptr);
            return true;
        }
        if (self->m_pPSRect)
            return true;
        // The RefPtr drops its own reference at scope end, so after SetPSRect the control's
        // reference is the one that keeps the rect.
        auto rect = CRefPtr<CGUIPSRect3>::Adopt(new (std::nothrow) CGUIPSRect3());
        if (!rect)
            return false;
        self->SetPSRect(rect.Get());
        return true;
    }
};

// Each entry binds a member to an editor label. The PS rect switch goes through
// GUIInventoryAccess, and the m_pPSRect entry has a getter but a null setter, so the editor can
// read it but not assign it.
constinit const CEditParamDesc CGUIInventory3::s_arrEditParams[] = {
    EditParamGroup(u"Inventory properties"),
    EditParamEnum<&CGUIInventory3::m_nInventoryCategory>(u"m_nInventoryCategory", u"Inventory Category",
                                                         &kInvCategoryTable),
    EditParam<&CGUIInventory3::m_rcArea>(u"m_rcArea", u"Inventory Rect"),
    EditParam<&CGUIInventory3::m_nMarginH>(u"m_nMarginH", u"Margin Heigth"),
    EditParam<&CGUIInventory3::m_nMarginW>(u"m_nMarginW", u"Margin Width"),
    EditParam<&CGUIInventory3::m_nItemW>(u"m_nItemW", u"Item Width"),
    EditParam<&CGUIInventory3::m_nItemH>(u"m_nItemH", u"Item Height"),
    EditParam<&CGUIInventory3::m_nItemMargin>(u"m_nItemMargin", u"Item Margin"),
    EditParam<&CGUIInventory3::m_blDrawInvBack>(u"m_blDrawInvBack", u"Draw Inv Back"),
    EditParamColorWord<&CGUIInventory3::m_dwInvBackColor>(u"m_dwInvBackColor", u"Inv Back Color"),
    EditParam<&CGUIInventory3::m_strToolTipFontName>(u"m_strToolTipFontName", u"ToolTip font"),
    EditParamColorWord<&CGUIInventory3::m_dwToolTipFontColor>(u"m_dwToolTipFontColor", u"ToolTip font color"),
    EditParamColorWord<&CGUIInventory3::m_dwToolTipBorderColor>(u"m_dwToolTipBorderColor", u"ToolTip border color"),
    EditParamColorWord<&CGUIInventory3::m_dwToolTipPaneColor>(u"m_dwToolTipPaneColor", u"ToolTip background color"),
    EditParam<&CGUIInventory3::m_blShowSilToolTip>(u"m_blShowSilToolTip", u"Show Silhouette ToolTip"),
    EditParamColorWord<&CGUIInventory3::m_dwSilToolTipFontColor>(u"m_dwSilToolTipFontColor", u"Sil ToolTip Font Color"),
    EditParamColorWord<&CGUIInventory3::m_dwSilToolTipBorderColor>(u"m_dwSilToolTipBorderColor",
                                                                   u"Sil ToolTip Border Color"),
    EditParamColorWord<&CGUIInventory3::m_dwSilToolTipPaneColor>(u"m_dwSilToolTipPaneColor", u"Sil ToolTip Pane Color"),
    EditParam<&CGUIInventory3::m_nToolTipMarginW>(u"m_nToolTipMarginW", u"ToolTip margin W"),
    EditParam<&CGUIInventory3::m_nToolTipMarginH>(u"m_nToolTipMarginH", u"ToolTip margin H"),
    EditParam<&CGUIInventory3::m_blToolTipDrawPane>(u"m_blToolTipDrawPane", u"ToolTip draw background"),
    EditParam<&CGUIInventory3::m_fToolTipDelay>(u"m_fToolTipDelay", u"ToolTip delay"),
    EditParamEnum<&CGUIInventory3::m_nToolTipPlacement>(u"m_nToolTipPlacement", u"ToolTip Placement",
                                                        &kInvPlacementTable),
    EditParamObject<&CGUIInventory3::m_pItemBackGeometry>(u"m_pItemBackGeometry", u"Item Back Geometry", 0),
    EditParamObject<&CGUIInventory3::m_pItemSilBackGeometry>(u"m_pItemSilBackGeometry", u"Cell Back Geometry", 0),
    EditParam<&CGUIInventory3::m_blUseLock>(u"m_blUseLock", u"Use Lock"),
    EditParamObject<&CGUIInventory3::m_pItemLockGeometry>(u"m_pItemLockGeometry", u"Item Lock Geometry", 0),
    EditParamCustom(u"blPSRect_enable", nEPT_Bool, u"PS Rect enable", &GUIInventoryAccess::GetPSRectEnabled,
                    &GUIInventoryAccess::SetPSRectEnabled),
    EditParamCustom(u"m_pPSRect", nEPT_Object, u"PS Rect",
                    &editparam_detail::GetObjectMember<&CGUIInventory3::m_pPSRect>, nullptr),
    EditParamObject<&CGUIInventory3::m_pOnChangeCmdMsgArray>(u"m_pOnChangeCmdMsgArray",
                                                             u"OnChange Command GUIMsg Array", 0x718),
    EditParamObject<&CGUIInventory3::m_pOnAddElemCmdMsgArray>(u"m_pOnAddElemCmdMsgArray",
                                                              u"OnAddElem Command GUIMsg Array", 0x718),
    EditParamObject<&CGUIInventory3::m_pOnDelElemCmdMsgArray>(u"m_pOnDelElemCmdMsgArray",
                                                              u"OnDelElem Command GUIMsg Array", 0x718),
    EditParamObject<&CGUIInventory3::m_pOnScrollLeft_Enable_CmdMsgArray>(u"m_pOnScrollLeft_Enable_CmdMsgArray",
                                                                         u"OnScrollLeft ENABLE Cmds", 0x718),
    EditParamObject<&CGUIInventory3::m_pOnScrollLeft_Disable_CmdMsgArray>(u"m_pOnScrollLeft_Disable_CmdMsgArray",
                                                                          u"OnScrollLeft DISABLE Cmds", 0x718),
    EditParamObject<&CGUIInventory3::m_pOnScrollRight_Enable_CmdMsgArray>(u"m_pOnScrollRight_Enable_CmdMsgArray",
                                                                          u"OnScrollRight ENABLE Cmds", 0x718),
    EditParamObject<&CGUIInventory3::m_pOnScrollRight_Disable_CmdMsgArray>(u"m_pOnScrollRight_Disable_CmdMsgArray",
                                                                           u"OnScrollRight DISABLE Cmds", 0x718),
    QX_EDIT_GROUP_END(u"Inventory properties"),
};
// Registers the table with the base inventory's parameters as its parent.
QX_DEFINE_EDIT_PARAMS(CGUIInventory3, &CGUIBaseInventory3::s_EditParams);

// Sets the class id, default id and update/input flags, then asks MakeInto to fill every
// message-array slot. CopyFrom retries MakeInto for any slot that is still null.
CGUIInventory3::CGUIInventory3()
{
    m_nCLSID = GUICLSID_Inventory;
    m_strID.Assign(u"inventory_");
    m_nGUICtrlFlags |= kGUICtrl_WantTU | kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
    for (int i = 0; i < kInvListCount; ++i)
        MakeInto(*ListSlots(i));
}

// The qualified call runs this class's Clear, which ends by chaining to the base Clear.
CGUIInventory3::~CGUIInventory3() { CGUIInventory3::Clear(); }

// Maps 0..6 to the addresses of the change, add, delete, scroll-left enable/disable and
// scroll-right enable/disable members, in that order. i must lie in 0..kInvListCount-1. Serialize
// gates indices 1–2 and 3–6 by different record versions.
CGUIMessageArray** CGUIInventory3::ListSlots(int i)
{
    CGUIMessageArray** slots[kInvListCount] = {
        &m_pOnChangeCmdMsgArray,           &m_pOnAddElemCmdMsgArray,           &m_pOnDelElemCmdMsgArray,
        &m_pOnScrollLeft_Enable_CmdMsgArray, &m_pOnScrollLeft_Disable_CmdMsgArray, &m_pOnScrollRight_Enable_CmdMsgArray,
        &m_pOnScrollRight_Disable_CmdMsgArray,
    };
    return slots[i];
}

bool CGUIInventory3::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // The base stores the value first. Only after it succeeds is the tooltip font fetched again,
    // so the cached font follows the new name.
    if (!CGUIBaseInventory3::SetParamValue(name, value))
        return false;
    if (CGString(name).Equals(u"m_strToolTipFontName"))
        FetchToolTipFont();
    return true;
}

// Switches the level's root drawing and root input hosting together. It does nothing without a
// frame or a level.
void CGUIInventory3::SetHosted(bool on)
{
    if (!m_pLevelFrame)
        return;
    if (CGLevel* level = m_pLevelFrame->PeekLevel()) {
        level->SetRootDrawHosted(on);
        level->SetRootInputHosted(on);
    }
}

void CGUIInventory3::Clear()
{
    // Each message array is cleared as it is released.
    for (int i = 0; i < kInvListCount; ++i)
        ReleaseBackLinked(*ListSlots(i), [](CGUIMessageArray& l) { l.Clear(); });
    ReleaseAndNull(m_pToolTipFont);
    ReleaseAndNull(m_pItemBackGeometry);
    ReleaseAndNull(m_pItemSilBackGeometry);
    ReleaseAndNull(m_pItemLockGeometry);
    SetPSRect(nullptr);
    // SetHosted reads m_pLevelFrame, so it runs before the base Clear.
    SetHosted(false);
    m_arrItems.clear();
    // m_pHovered holds no reference and is only compared, so it is nulled along with the items.
    m_pHovered = nullptr;
    m_strToolTipText.Free();
    CGUIBaseInventory3::Clear();
}

// Passing the current rect is a no-op, so the rect is not released and then re-taken. The old rect
// is cleared and released. A new rect is referenced and parented to this control, and null just
// removes the old one.
void CGUIInventory3::SetPSRect(CGUIPSRect3* rect)
{
    if (rect == m_pPSRect)
        return;
    if (m_pPSRect)
        ReleaseBackLinked(m_pPSRect, [](CGUIPSRect3& r) { r.Clear(); });
    if (rect) {
        AssignRef(m_pPSRect, rect);
        rect->SetParent(this);
    }
}

// The old frame's level is unhosted only when the frame actually changes. Rebinding the same frame
// skips that step and hosts its level again.
void CGUIInventory3::BindLevelFrame(CGLevelFrame* frame)
{
    if (frame != m_pLevelFrame)
        SetHosted(false);
    CGUIBaseInventory3::BindLevelFrame(frame);
    SetHosted(true);
}

void CGUIInventory3::FetchToolTipFont()
{
    // An empty name gives a null font, and ToolTipPane shows no tooltip without a font.
    CGImgFontR* font = m_strToolTipFontName.HasText() ? GetFont(m_strToolTipFontName.c_str()) : nullptr;
    AssignRef(m_pToolTipFont, font);
}

void CGUIInventory3::Relocalise()
{
    // The font is fetched by name again before the base relocalises.
    FetchToolTipFont();
    CGUIBaseInventory3::Relocalise();
}

// ---------------------------------------------------------------- the record

bool CGUIInventory3::Serialize(CGRecord& r)
{
    // The base class's fields come first in the record, and a failure there stops before this
    // class's block.
    if (!CGUIBaseInventory3::Serialize(r))
        return false;
    // On writing this is kRecordVersion. On reading it becomes the stored number, which gates each
    // later block, so a record of version 4 skips blocks 5 to 9.
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    // The area rectangle is stored as five floats, z included.
    RectAsFiveFloats(r, m_rcArea);
    r.Int32(m_nInventoryCategory);
    r.Int32(m_nMarginH);
    r.Int32(m_nMarginW);
    r.Int32(m_nItemW);
    r.Int32(m_nItemH);
    r.Int32(m_nItemMargin);
    r.UInt32(m_dwInvBackColor);
    // The bool travels as an int32 through a temporary. On reading, any non-zero value becomes
    // true.
    int32_t drawBack = m_blDrawInvBack ? 1 : 0;
    r.Int32(drawBack);
    m_blDrawInvBack = drawBack != 0;
    r.UInt32(m_dwToolTipFontColor);
    // m_nReserved is kept only for the record layout and CopyFrom; nothing else here reads it.
    r.Int32(m_nReserved);
    r.String(m_strToolTipFontName);
    r.UInt32(m_dwToolTipBorderColor);
    r.UInt32(m_dwToolTipPaneColor);
    r.Float(m_fToolTipDelay);
    r.Bool8(m_blToolTipDrawPane);
    r.Int32(m_nToolTipMarginW);
    r.Int32(m_nToolTipMarginH);
    r.Int32(m_nToolTipPlacement);
    // Records older than version 2 leave the silhouette tooltip fields as they were before the
    // read.
    if (version >= 2) {
        r.Bool8(m_blShowSilToolTip);
        r.UInt32(m_dwSilToolTipFontColor);
        r.UInt32(m_dwSilToolTipBorderColor);
        r.UInt32(m_dwSilToolTipPaneColor);
    }
    // The blocks that make or load objects are guarded by r.Ok(), so they do not run after an
    // earlier failure.
    if (version >= 3 && r.Ok()) {
        SerializeLookSlot(r, m_pItemBackGeometry);
        if (r.Ok())
            SerializeLookSlot(r, m_pItemLockGeometry);
    }
    if (version >= 4)
        r.Bool8(m_blUseLock);
    // Version 5 stores a presence flag and, when it is set, the particle rect's own record. A zero
    // flag on reading leaves any current rect in place.
    if (version >= 5 && r.Ok()) {
        int32_t present = m_pPSRect ? 1 : 0;
        if (!r.Int32(present))
            return false;
        if (present && r.IsWriting() && !m_pPSRect->Serialize(r))
            return false;
        if (present && r.IsReading()) {
            // The stored class id is not consulted: the slot holds a particle rect.
            int32_t classID = 0;
            // The rect is built and parented before its own Serialize runs. It replaces the
            // current rect only after a complete read, and on failure it is cleared and the record
            // is failed.
            auto rect = CRefPtr<CGUIPSRect3>::Adopt(new (std::nothrow) CGUIPSRect3());
            if (!r.Int32(classID) || !rect)
                return r.Fail();
            rect->SetParent(this);
            if (!rect->Serialize(r)) {
                rect->Clear();
                return r.Fail();
            }
            SetPSRect(rect.Get());
        }
    }
    // Each message array is written as presence followed by its record.
    if (version >= 6 && r.Ok())
        PresenceThenRecord(r, m_pOnChangeCmdMsgArray);
    if (version >= 7 && r.Ok())
        SerializeLookSlot(r, m_pItemSilBackGeometry);
    // Index 0 was handled above at version 6. Indices 1–2 (add, delete) need version 8 and 3–6
    // (scroll lists) need version 9, so a version 8 record reads the add and delete lists but not
    // the four scroll lists.
    for (int i = 1; i < kInvListCount; ++i) {
        if (version >= (i < 3 ? 8 : 9) && r.Ok())
            PresenceThenRecord(r, *ListSlots(i));
    }
    // Failures in the unguarded field reads above only surface here.
    if (!r.Ok())
        return false;
    // After a read, the font follows the loaded name and the grid and item layout are rebuilt.
    if (r.IsReading()) {
        FetchToolTipFont();
        Refresh();
    }
    return true;
}

// By hand: the looks and the tooltip font are shared and the particle
// rectangle cloned, where a record would make new ones.
bool CGUIInventory3::CopyFrom(const CGUIControl3* other)
{
    // The base copy comes first. A null, self or non-inventory source returns true with only the
    // base state copied.
    if (!CGUIBaseInventory3::CopyFrom(other))
        return false;
    if (!other || other == this || other->GetCLSID() != GUICLSID_Inventory)
        return true;
    const auto* s = static_cast<const CGUIInventory3*>(other);
    // The geometries go through their setters, and the font reference below is shared rather than
    // fetched again by name.
    SetItemBackGeometry(s->m_pItemBackGeometry);
    SetCellBackGeometry(s->m_pItemSilBackGeometry);
    SetItemLockGeometry(s->m_pItemLockGeometry);
    m_rcArea = s->m_rcArea;
    m_nInventoryCategory = s->m_nInventoryCategory;
    m_nMarginW = s->m_nMarginW;
    m_nMarginH = s->m_nMarginH;
    m_nItemW = s->m_nItemW;
    m_nItemH = s->m_nItemH;
    m_nItemMargin = s->m_nItemMargin;
    m_dwInvBackColor = s->m_dwInvBackColor;
    m_blDrawInvBack = s->m_blDrawInvBack;
    m_blUseLock = s->m_blUseLock;
    m_strToolTipFontName = s->m_strToolTipFontName;
    AssignRef(m_pToolTipFont, s->m_pToolTipFont);
    m_dwToolTipFontColor = s->m_dwToolTipFontColor;
    m_dwToolTipBorderColor = s->m_dwToolTipBorderColor;
    m_dwToolTipPaneColor = s->m_dwToolTipPaneColor;
    m_blShowSilToolTip = s->m_blShowSilToolTip;
    m_dwSilToolTipFontColor = s->m_dwSilToolTipFontColor;
    m_dwSilToolTipBorderColor = s->m_dwSilToolTipBorderColor;
    m_dwSilToolTipPaneColor = s->m_dwSilToolTipPaneColor;
    m_nToolTipMarginW = s->m_nToolTipMarginW;
    m_nToolTipMarginH = s->m_nToolTipMarginH;
    m_blToolTipDrawPane = s->m_blToolTipDrawPane;
    m_fToolTipDelay = s->m_fToolTipDelay;
    m_nToolTipPlacement = s->m_nToolTipPlacement;
    m_nReserved = s->m_nReserved;
    // The clone comes back with its own reference, which is released once SetPSRect has taken one.
    CGUIPSRect3* rect = s->m_pPSRect ? static_cast<CGUIPSRect3*>(s->m_pPSRect->CloneControl()) : nullptr;
    SetPSRect(rect);
    if (rect)
        rect->Release();
    // ListSlots is non-const, hence the cast on the source.
    auto* source = const_cast<CGUIInventory3*>(s);
    for (int i = 0; i < kInvListCount; ++i) {
        CGUIMessageArray** slot = ListSlots(i);
        // A slot that is still null gets another MakeInto attempt, and it is copied only if that
        // succeeds.
        if (*slot || MakeInto(*slot))
            (*slot)->CopyFrom(*source->ListSlots(i));
    }
    return true;
}

// ---------------------------------------------------------------- state block

CGUIControlDataBlock* CGUIInventory3::CreateDataBlock() { return CreateFilledDataBlock<CGUIInventoryDataBlock>(*this); }

// ---------------------------------------------------------------- arrangement

bool CGUIInventory3::TakesObject(const CGLevelObject* object) const
{
    // Null and hidden objects are never taken.
    if (!object || !IsObjectShown(object))
        return false;
    const int32_t category = object->m_nInventoryCategory;
    // A non-default inventory takes exactly its own category; for example, a Text Items inventory
    // takes only category 1. A default inventory takes inventory and silhouette items, plus
    // default-category objects that are not text strings.
    if (category == m_nInventoryCategory && (m_nInventoryCategory != InvCat_Default))
        return true;
    if (m_nInventoryCategory != InvCat_Default)
        return false;
    return category == InvCat_InventoryItems || category == InvCat_SilhouetteItems ||
           (category == InvCat_Default && object->GetTypeID() != LOTID_TextString);
}

namespace {

// The sizes and margins come from files: spans are worked out wide so that no
// value a file can hold overflows, and a side never holds more cells than a
// screen could show.
constexpr int64_t kMaxCellsASide = 128;

// Distance between neighbouring cell origins, worked out in 64 bits. A negative gap can shrink it
// to zero or below, which CellsAcross treats as no cells.
int64_t CellPitch(int32_t item, int32_t gap)
{
    return static_cast<int64_t>(item) + gap;
}

// Whole cells across an extent: the extent less the outer margins, plus one
// gap (the last cell has none after it), over the pitch.
int CellsAcross(float extent, int32_t item, int32_t gap, int32_t margin)
{
    const int64_t pitch = CellPitch(item, gap);
    // The negated comparison also rejects a NaN extent.
    if (pitch <= 0 || !(extent > 0.0f))
        return 0;
    // Example: extent 300, item 64, gap 8, margin 10 gives (300 + 8 − 20) / 72 = 4 cells, and 4·64
    // + 3·8 + 2·10 = 300 fills the extent exactly.
    const int64_t cells = (static_cast<int64_t>(SaturatedInt(extent)) + gap - 2 * static_cast<int64_t>(margin)) / pitch;
    // The result is clamped to 0..kMaxCellsASide.
    return static_cast<int>(std::clamp<int64_t>(cells, 0, kMaxCellsASide));
}

// The width of `cells` cells with the gaps between them.
float CellSpan(int cells, int32_t item, int32_t gap)
{
    // Example: 4 cells of 64 with gap 8 give 4·72 − 8 = 280. Zero cells give −gap.
    return static_cast<float>(cells * CellPitch(item, gap) - gap);
}

} // namespace

void CGUIInventory3::ComputeGrid()
{
    // Rows and columns are counted from the world-transformed bounds (m_rcScreenArea), and items
    // are later placed in that screen space.
    CGMatrix world;
    GetWorldTransform(world);
    TransformRectBounds(m_rcScreenArea, m_rcArea, world);
    const CGRect& a = m_rcScreenArea;
    m_nRows = CellsAcross(a.bottom - a.top, m_nItemH, m_nItemMargin, m_nMarginH);
    m_nColumns = CellsAcross(a.right - a.left, m_nItemW, m_nItemMargin, m_nMarginW);
    // An area smaller than a cell holds no cell at all.
    if (m_nRows <= 0 || m_nColumns <= 0) {
        // Zeroing both makes m_nRows·m_nColumns zero, so PlaceItems parks every item.
        m_nRows = 0;
        m_nColumns = 0;
    }
    const float gridW = CellSpan(m_nColumns, m_nItemW, m_nItemMargin);
    const float gridH = CellSpan(m_nRows, m_nItemH, m_nItemMargin);
    // Centres the grid in the local area and never goes negative. For example, width 300 and grid
    // 280 give an offset of 10.
    m_vGridOffset.x = std::max(0.0f, ((m_rcArea.right - m_rcArea.left) - gridW) * 0.5f);
    m_vGridOffset.y = std::max(0.0f, ((m_rcArea.bottom - m_rcArea.top) - gridH) * 0.5f);
    // Whole columns scrolled past; 3 rows with first index 6 give 2.
    const int scrolledColumns = m_nRows > 0 ? m_nFirstIndex / m_nRows : 0;
    // Shifts the first cell left by the scrolled columns. Example: left 0, offset 10, item 64,
    // pitch 72, 2 scrolled give −102, and the item at ordinal 6 (column 2) lands at −102 + 144 =
    // 42, the first visible centre.
    m_vFirstCell.x = a.left + m_vGridOffset.x + static_cast<float>(m_nItemW) * 0.5f -
                     static_cast<float>(scrolledColumns * CellPitch(m_nItemW, m_nItemMargin));
    m_vFirstCell.y = a.top + m_vGridOffset.y + static_cast<float>(m_nItemH) * 0.5f;
}

void CGUIInventory3::PlaceItems()
{
    // Cells still free. Once it reaches zero, the remaining items are parked.
    int visibleLeft = m_nRows * m_nColumns;
    int row = 0, column = 0, ordinal = 0;
    const int entries = m_pPSRect ? m_pPSRect->GetEntryCount() : 0;
    // Fading items are skipped without advancing ordinal, row or column, so the items after them
    // close up at once.
    for (const CRefPtr<CGLevelObject>& item : m_arrItems) {
        // A leaving item keeps its place; the others close up at once.
        if (IsFadingOut(item.Get()))
            continue;
        item->SetViewMode(LOVM_Inventory);
        // Items before m_nFirstIndex also advance row and column. That is why m_vFirstCell is
        // shifted by the scrolled columns.
        if (ordinal < m_nFirstIndex || visibleLeft <= 0) {
            item->SetPosition(kInvParkedPos, kInvParkedPos, 0.0f);
        } else {
            const float x = m_vFirstCell.x + static_cast<float>(column * CellPitch(m_nItemW, m_nItemMargin));
            const float y = m_vFirstCell.y + static_cast<float>(row * CellPitch(m_nItemH, m_nItemMargin));
            // Positions are snapped to whole units.
            item->SetPosition(static_cast<float>(SaturatedInt(x)), static_cast<float>(SaturatedInt(y)), 0.0f);
            --visibleLeft;
        }
        ++ordinal;
        // Cells fill top to bottom and then move to the next column. With no rows, the counters
        // never advance.
        if (m_nRows > 0 && ++row >= m_nRows) {
            row = 0;
            ++column;
        }
        // Particle instances named "<item name>_<k>", as made by Sparkle, follow their item,
        // parked ones included; for example, "key" with two entries moves "key_0" and "key_1".
        for (int k = 0; k < entries; ++k) {
            CGString name(item->GetName() ? item->GetName() : u"");
            name.Append(u"_");
            name.AppendInt(k);
            const int found = m_pPSRect->m_arrInstances.FindByName(name.c_str());
            if (found >= 0)
                m_pPSRect->m_arrInstances.SetPosition(found, item->GetPosition());
        }
    }
}

void CGUIInventory3::Refresh()
{
    // The grid is recomputed even without a frame, so the scroll and hit code sees current row and
    // column counts.
    ComputeGrid();
    if (!m_pLevelFrame)
        return;
    // The old count decides between the add and delete lists below.
    const size_t before = m_arrItems.size();
    m_arrItems.clear();
    uint32_t hash = 0;
    // Holds its own reference to the frame for the loop, while Adopt takes over each child
    // reference that GetChild hands out.
    const CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Share(m_pLevelFrame);
    for (int i = 0; i < frame->GetChildCount(); ++i) {
        auto object = CRefPtr<CGLevelObject>::Adopt(frame->GetChild(i));
        if (!TakesObject(object.Get()))
            continue;
        // The hash covers the names of the taken objects in frame order.
        hash = AddTextHash(hash, object->GetName());
        m_arrItems.push_back(object);
    }
    // Equal keys (never arranged) keep the frame's order.
    std::stable_sort(m_arrItems.begin(), m_arrItems.end(),
                     [](const CRefPtr<CGLevelObject>& a, const CRefPtr<CGLevelObject>& b) {
                         // Ascending m_nOrder. stable_sort keeps the frame's order for equal keys.
                         return a->m_nOrder < b->m_nOrder;
                     });
    PlaceItems();
    // Renumbering to 0, 100, 200… leaves gaps. AnswerPlacement's m_nFirstIndex·100 − 1 (599 for
    // first index 6) sorts a new item between items 5 and 6.
    for (size_t i = 0; i < m_arrItems.size(); ++i)
        m_arrItems[i]->m_nOrder = static_cast<int32_t>(i * 100);
    // The lists fire only when ContentHashChanges reports a change for this hash. m_dwContentHash
    // is stored only after they have fired.
    if (!ContentHashChanges(hash))
        return;
    FireList(m_pOnChangeCmdMsgArray);
    FireScrollState();
    // A count that is not smaller fires the add list, so an equal count, as with a rename, counts
    // as an add.
    FireList(m_arrItems.size() >= before ? m_pOnAddElemCmdMsgArray : m_pOnDelElemCmdMsgArray);
    m_dwContentHash = hash;
}

CGLevelObject* CGUIInventory3::PeekItem(int i) const
{
    // Out-of-range indices give null.
    return i >= 0 && i < GetItemCount() ? m_arrItems[static_cast<size_t>(i)].Get() : nullptr;
}

// ---------------------------------------------------------------- scrolling

bool CGUIInventory3::CanScrollLeft() const { return m_nRows > 0 && m_nFirstIndex >= m_nRows; }

bool CGUIInventory3::CanScrollRight() const
{
    if (!m_pLevelFrame || m_nRows <= 0)
        return false;
    // Counts the frame's shown objects of this category, not m_arrItems. With 3 rows, 4 columns
    // and first index 0, scrolling needs 15 objects.
    return m_pLevelFrame->CountShownObjects(m_nInventoryCategory) >= (m_nColumns + 1) * m_nRows + m_nFirstIndex;
}

void CGUIInventory3::FireScrollState()
{
    // Exactly one list of each pair fires.
    FireList(CanScrollLeft() ? m_pOnScrollLeft_Enable_CmdMsgArray : m_pOnScrollLeft_Disable_CmdMsgArray);
    FireList(CanScrollRight() ? m_pOnScrollRight_Enable_CmdMsgArray : m_pOnScrollRight_Disable_CmdMsgArray);
}

void CGUIInventory3::ScrollLeft()
{
    // Moves by one column (m_nRows items). The items move on the next Refresh, which Update runs
    // each frame, and the state lists fire even when nothing moved.
    if (CanScrollLeft())
        m_nFirstIndex -= m_nRows;
    FireScrollState();
}

void CGUIInventory3::ScrollRight()
{
    if (CanScrollRight())
        m_nFirstIndex += m_nRows;
    FireScrollState();
}

bool CGUIInventory3::EnsureVisible(const CGLevelObject* item)
{
    // The linear search keeps the last match.
    int index = -1;
    for (size_t i = 0; i < m_arrItems.size(); ++i)
        if (m_arrItems[i].Get() == item)
            index = static_cast<int>(i);
    // An item that is not found gives false. Without a grid, a found item gives true with no
    // scroll.
    if (index < 0 || m_nRows <= 0 || m_nColumns <= 0)
        return index >= 0;
    int first = m_nFirstIndex;
    // Before the window, first becomes the start of the item's column (rows 3, index 4 gives 3).
    // After the window, the item's column becomes the last visible one (rows 3, columns 4, index
    // 20 gives 9, showing 9..20).
    if (index < m_nFirstIndex)
        first = m_nRows * (index / m_nRows);
    else if (index >= m_nFirstIndex + m_nRows * m_nColumns)
        first = m_nRows * (index / m_nRows - m_nColumns + 1);
    if (first != m_nFirstIndex) {
        m_nFirstIndex = first;
        // Refresh repositions the items for the new first index.
        Refresh();
    }
    return true;
}

// ---------------------------------------------------------------- level commands

void CGUIInventory3::AnswerPlacement(InventoryPlaceQuery* query) const
{
    // Only queries for inventory items are answered, and any other query is left untouched.
    if (!query || query->m_nQueryKind != InvCat_InventoryItems)
        return;
    // A cell-sized slot centred on the origin, using integer halves: an item width of 65 gives
    // −32..32.
    query->m_rcSlot = CGRect{static_cast<float>(-(m_nItemW / 2)), static_cast<float>(-(m_nItemH / 2)),
                             static_cast<float>(m_nItemW / 2), static_cast<float>(m_nItemH / 2), 0.0f};
    query->m_nChildIndex = m_nFirstIndex;
    // Puts the new item just before the first visible item, as explained at the renumbering in
    // Refresh.
    query->m_nOrder = m_nFirstIndex * 100 - 1;
}

void CGUIInventory3::Sparkle(CGLevelObject* object)
{
    // Null or locked objects and a missing particle rect get no sparkle.
    if (!object || (object->m_nUserExecFlags & kInvItemLocked) || !m_pPSRect)
        return;
    // Each entry with a particle system adds a clone at the object, named "<name>_<n>". Skipped
    // entries still use up their index n, so the names match the k that PlaceItems looks up.
    for (int n = 0; n < m_pPSRect->GetEntryCount(); ++n) {
        const CGUIPS3* entry = m_pPSRect->GetEntry(n);
        if (!entry || !entry->m_pPS)
            continue;
        auto clone = CRefPtr<CParticleSystem>::Adopt(entry->m_pPS->Clone());
        if (!clone)
            continue;
        CGString name(object->GetName() ? object->GetName() : u"");
        name.Append(u"_");
        name.AppendInt(n);
        m_pPSRect->m_arrInstances.Add(clone.Get(), object->GetPosition(), name.c_str(), false);
    }
}

void CGUIInventory3::OnLevelCmd(int32_t code, CGLevelObject* object, void* argument)
{
    switch (code) {
    case EGLC_InventoryChanged:
    case EGLC_ArrangeItems: Refresh(); break;
    // A null query is ignored by AnswerPlacement.
    case EGLC_PlaceItem: AnswerPlacement(static_cast<InventoryPlaceQuery*>(argument)); break;
    case EGLC_ItemStateChanged: Sparkle(object); break;
    // The item is scrolled into view if given. The change and scroll-state lists fire even when
    // there is no object or it is not found.
    case EGLC_HighlightItem:
        if (object)
            EnsureVisible(object);
        // The window's scroll buttons are right before a flight starts.
        FireList(m_pOnChangeCmdMsgArray);
        FireScrollState();
        break;
    default: break;
    }
}

bool CGUIInventory3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                     int32_t flags)
{
    // Messages naming another control are refused, while a null or empty id is accepted.
    if (ctrlID && *ctrlID && !m_strID.Equals(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_Command && sysCmdID == kSysScrollLeft) {
        ScrollLeft();
        return true;
    }
    if (msgID == c_nGUIMsg3_Command && sysCmdID == kSysScrollRight) {
        ScrollRight();
        return true;
    }
    // Everything else goes to the base.
    return CGUIBaseInventory3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

// ---------------------------------------------------------------- frame work

void CGUIInventory3::Update(float dt)
{
    // The countdown runs only while something is hovered. ToolTipPane shows the tooltip once it
    // reaches zero.
    if (m_pHovered)
        m_fToolTipCountdown -= dt;
    if (m_pPSRect)
        m_pPSRect->Update(dt);
    // Refresh runs every frame. The hash check keeps the message lists quiet unless the content
    // changed.
    Refresh();
    CGUIBaseInventory3::Update(dt);
}

void CGUIInventory3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // The resources are created as geometries, then particle rect, then base. Release runs in the
    // opposite order.
    for (CGExpSimpleGeometryR* g : {m_pItemBackGeometry, m_pItemSilBackGeometry, m_pItemLockGeometry})
        if (g)
            g->OnCreateResources(renderer, kind);
    // The particle rect is no child of a container: device loss reaches it only through here.
    if (m_pPSRect)
        m_pPSRect->OnCreateResources(renderer, kind);
    CGUIBaseInventory3::OnCreateResources(renderer, kind);
}

void CGUIInventory3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIBaseInventory3::OnReleaseResources(renderer, kind);
    if (m_pPSRect)
        m_pPSRect->OnReleaseResources(renderer, kind);
    for (CGExpSimpleGeometryR* g : {m_pItemBackGeometry, m_pItemSilBackGeometry, m_pItemLockGeometry})
        if (g)
            g->OnReleaseResources(renderer, kind);
}

bool CGUIInventory3::ToolTipPane(CGRect& pane, CGVector2& centre) const
{
    // A tooltip needs a font, text, an elapsed delay and a hovered object.
    if (!m_pToolTipFont || !m_strToolTipText.HasText() || m_fToolTipCountdown > 0.0f || !m_pHovered)
        return false;
    // Silhouette tooltips show only when enabled, and categories other than inventory and
    // silhouette items get none.
    const bool silhouette = m_blShowSilToolTip && m_nToolTipKind == InvCat_SilhouetteItems;
    if (!silhouette && m_nToolTipKind != InvCat_InventoryItems)
        return false;
    centre = m_vToolTipCentre;
    // Half the text width plus the margin. For example, a width of 100 with margin 6 gives 56.
    const float halfW =
        static_cast<float>(m_pToolTipFont->GetTextWidth(m_strToolTipText.c_str(), 0) / 2 + m_nToolTipMarginW);
    const float halfH = static_cast<float>(m_pToolTipFont->GetLineHeight() / 2 + m_nToolTipMarginH);
    pane = CGRect{centre.x - halfW, centre.y - halfH, centre.x + halfW, centre.y + halfH, 0.0f};
    // Never out on the inventory's left.
    if (m_rcScreenArea.left >= pane.left) {
        // The pane is shifted right so its left edge sits on the screen area's left. Only the left
        // side is corrected.
        const float shift = m_rcScreenArea.left - pane.left;
        pane.left += shift;
        pane.right += shift;
        centre.x += shift;
    }
    return true;
}

bool CGUIInventory3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const float alpha = GetWorldAlpha();
    CGUIControlDrawScope scope(renderer, *this);
    // Column and row pitch, shared by both cell-background passes.
    const float step = static_cast<float>(CellPitch(m_nItemW, m_nItemMargin));
    const float stepY = static_cast<float>(CellPitch(m_nItemH, m_nItemMargin));
    if (m_blDrawInvBack && m_nRows > 0) {
        const float gridW = CellSpan(m_nColumns, m_nItemW, m_nItemMargin);
        const float gridH = CellSpan(m_nRows, m_nItemH, m_nItemMargin);
        // The backgrounds are drawn in local area coordinates and centred like ComputeGrid's
        // offsets, with one untextured rectangle per cell.
        const float left = m_rcArea.left + ((m_rcArea.right - m_rcArea.left) - gridW) * 0.5f;
        const float top = m_rcArea.top + ((m_rcArea.bottom - m_rcArea.top) - gridH) * 0.5f;
        const uint32_t color = ScaleColorAlpha(m_dwInvBackColor, alpha);
        // Transforms are applied before the direct rectangle draws.
        renderer->ApplyTransforms();
        for (int c = 0; c < m_nColumns; ++c)
            for (int r = 0; r < m_nRows; ++r) {
                const float x = left + static_cast<float>(c) * step;
                const float y = top + static_cast<float>(r) * stepY;
                renderer->DrawTexturedRect(nullptr,
                                           CGRect{x, y, x + static_cast<float>(m_nItemW),
                                                  y + static_cast<float>(m_nItemH), m_rcArea.z},
                                           color, CGRect{});
            }
    }
    // Cell geometry sits at each cell centre and ignores scrolling, so the cells stay fixed while
    // items move.
    if (m_pItemSilBackGeometry)
        for (int c = 0; c < m_nColumns; ++c)
            for (int r = 0; r < m_nRows; ++r)
                DrawGeometryTranslated(renderer, m_pItemSilBackGeometry,
                                       m_rcArea.left + m_vGridOffset.x + static_cast<float>(m_nItemW) * 0.5f +
                                           static_cast<float>(c) * step,
                                       m_rcArea.top + m_vGridOffset.y + static_cast<float>(m_nItemH) * 0.5f +
                                           static_cast<float>(r) * stepY,
                                       0.0f, alpha);
    // Item positions from PlaceItems are in screen space, so the world transform is reset before
    // items are drawn.
    CGMatrix identity;
    identity.SetIdentity();
    renderer->SetWorldTransform(identity);
    if (m_pLevelFrame) {
        // The frame is drawn here instead of by itself: its objects get the
        // pictures it would have loaded on its first draw.
        m_pLevelFrame->LoadResources();
        // m_nFirstIndex items are skipped and at most rows·columns are drawn: back geometry, then
        // item, then attached object, then the lock on top.
        int visibleLeft = m_nRows * m_nColumns;
        int count = 0;
        for (const CRefPtr<CGLevelObject>& item : m_arrItems) {
            if (visibleLeft > 0 && count++ >= m_nFirstIndex) {
                const CGVector3 at = item->GetPosition();
                DrawGeometryTranslated(renderer, m_pItemBackGeometry, at.x, at.y, at.z, alpha);
                item->Draw(renderer);
                if (item->GetAttachedObject())
                    item->DrawAttachedObject(renderer);
                // The lock is drawn only with a lock geometry, Use Lock on and the item's lock
                // flag set.
                if (m_pItemLockGeometry && m_blUseLock && (item->m_nUserExecFlags & kInvItemLocked))
                    DrawGeometryTranslated(renderer, m_pItemLockGeometry, at.x, at.y, at.z, alpha);
                --visibleLeft;
            }
        }
        // No Arrangeable Items objects are drawn at their own positions, outside the grid.
        const CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Share(m_pLevelFrame);
        for (int i = 0; i < frame->GetChildCount(); ++i) {
            auto object = CRefPtr<CGLevelObject>::Adopt(frame->GetChild(i));
            if (object && IsObjectShown(object.Get()) && object->m_nInventoryCategory == InvCat_NoArrangeableItems)
                object->Draw(renderer);
        }
    }
    // Particles are drawn after the items so sparkles appear over them.
    if (m_pPSRect)
        m_pPSRect->Draw(renderer);
    CGRect pane;
    CGVector2 centre;
    // The tooltip is drawn last, in an identity world transform inside a push/pop.
    if (ToolTipPane(pane, centre)) {
        // Kind alone picks the colours here, because ToolTipPane already refused silhouette
        // tooltips when they are disabled.
        const bool silhouette = m_nToolTipKind == InvCat_SilhouetteItems;
        renderer->PushTransform();
        renderer->SetWorldTransform(identity);
        renderer->ApplyTransforms();
        // The pane and border are optional; the text is always drawn at the pane centre.
        if (m_blToolTipDrawPane) {
            renderer->DrawTexturedRect(
                nullptr, pane, ScaleColorAlpha(silhouette ? m_dwSilToolTipPaneColor : m_dwToolTipPaneColor, alpha),
                CGRect{});
            renderer->DrawRect(pane,
                               ScaleColorAlpha(silhouette ? m_dwSilToolTipBorderColor : m_dwToolTipBorderColor, alpha));
        }
        m_pToolTipFont->DrawText(renderer, m_strToolTipText.c_str(), 0, centre.x, centre.y, 0.0f,
                                 ScaleColorAlpha(silhouette ? m_dwSilToolTipFontColor : m_dwToolTipFontColor, alpha),
                                 3);
        renderer->PopTransform();
    }
    return true;
}

// ---------------------------------------------------------------- input

bool CGUIInventory3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    return HitStrip(m_rcArea, x, y, depth, visibleOnly);
}

bool CGUIInventory3::GetRect(CGRect& out) const
{
    // Reports the local area's bounds, always successfully.
    LocalRectBounds(m_rcArea, out);
    return true;
}

void CGUIInventory3::ForgetToolTip()
{
    m_pHovered = nullptr;
    // Resetting the countdown makes the next hover wait the full delay.
    m_fToolTipCountdown = m_fToolTipDelay;
    m_strToolTipText.Free();
}

void CGUIInventory3::TrackToolTip(float x, float y)
{
    // m_pLevelFrame must be bound, which both callers check just before.
    auto candidate = CRefPtr<CGLevelObject>::Adopt(m_pLevelFrame->ChildAtPoint(x, y, kFlagVisible));
    if (!candidate) {
        ForgetToolTip();
        return;
    }
    // A new object restarts the countdown and records its category, while the same object keeps
    // counting.
    if (candidate.Get() != m_pHovered) {
        m_pHovered = candidate.Get();
        m_fToolTipCountdown = m_fToolTipDelay;
        m_nToolTipKind = candidate->m_nInventoryCategory;
    }
    const char16_t* name = candidate->GetName();
    const char16_t* text = name ? GetLocString(name) : nullptr;
    // Uses the localised string for the name if it is non-empty, otherwise the raw name, otherwise
    // empty.
    m_strToolTipText.Assign(text && *text ? text : (name ? name : u""));
    // With line height 20 and margin 4, a top tooltip centres 14 above the cursor and a bottom one
    // 46 below it.
    const float half = m_pToolTipFont ? static_cast<float>(m_pToolTipFont->GetLineHeight() / 2) : 0.0f;
    m_vToolTipCentre.x = x;
    m_vToolTipCentre.y = m_nToolTipPlacement == kInvToolTip_Bottom
                             ? y + 32.0f + (half + static_cast<float>(m_nToolTipMarginH))
                             : y - (half + static_cast<float>(m_nToolTipMarginH));
}

// Input goes to the frame only when the base reported a hit and a frame is bound.
bool CGUIInventory3::PassesMouse(int result) const { return (result & kGUIMouse_Hit) && m_pLevelFrame; }

int CGUIInventory3::OnMouseMove(float x, float y, uint32_t keys)
{
    int result = CGUIBaseInventory3::OnMouseMove(x, y, keys);
    if (PassesMouse(result)) {
        // Holds a frame reference across the frame's handler.
        const CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Share(m_pLevelFrame);
        frame->OnMouseMove(x, y, keys);
        // Checked again because TrackToolTip dereferences m_pLevelFrame.
        if (m_pLevelFrame)
            TrackToolTip(x, y);
        result |= kGUIMouse_Consumed;
    }
    return result;
}

int CGUIInventory3::OnLButtonDown(float x, float y, uint32_t keys)
{
    // The hit result comes from the base's mouse-move handling, as in PassButtonToFrame.
    int result = CGUIBaseInventory3::OnMouseMove(x, y, keys);
    if (PassesMouse(result)) {
        // When the frame does not handle the press, the logic VM drops the object held on the
        // cursor.
        const CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Share(m_pLevelFrame);
        // A click on an empty spot puts the held item back.
        if (!frame->OnMouseLBtnDown(x, y, keys))
            if (CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(frame->GetLogicVM()))
                vm->DetachCursorObject();
        if (m_pLevelFrame)
            TrackToolTip(x, y);
        result |= kGUIMouse_Consumed;
    }
    return result;
}

// The shared path for the other buttons. The caller picks the frame handler, and the frame's
// return value is ignored.
int CGUIInventory3::PassButtonToFrame(float x, float y, uint32_t keys,
                                      bool (CGLevelFrame::*pass)(float, float, uint32_t))
{
    int result = CGUIBaseInventory3::OnMouseMove(x, y, keys);
    // The frame reference lives for the duration of the call.
    if (PassesMouse(result)) {
        (CRefPtr<CGLevelFrame>::Share(m_pLevelFrame).Get()->*pass)(x, y, keys);
        result |= kGUIMouse_Consumed;
    }
    return result;
}

int CGUIInventory3::OnLButtonUp(float x, float y, uint32_t keys)
{
    return PassButtonToFrame(x, y, keys, &CGLevelFrame::OnMouseLBtnUp);
}

int CGUIInventory3::OnRButtonDown(float x, float y, uint32_t keys)
{
    return PassButtonToFrame(x, y, keys, &CGLevelFrame::OnMouseRBtnDown);
}

int CGUIInventory3::OnRButtonUp(float x, float y, uint32_t keys)
{
    return PassButtonToFrame(x, y, keys, &CGLevelFrame::OnMouseRBtnUp);
}

void CGUIInventory3::OnMouseLeave(uint32_t keys)
{
    // The tooltip is dropped before the base handles the leave.
    ForgetToolTip();
    CGUIBaseInventory3::OnMouseLeave(keys);
}

int CGUIInventory3::UpdateCursor(float x, float y, uint32_t keys)
{
    (void)keys;
    // Without a manager the cursor is left alone.
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!manager)
        return 0;
    bool drag = false;
    if (m_pLevelFrame) {
        const CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Share(m_pLevelFrame);
        CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(frame->GetLogicVM());
        // Shows the drag cursor while the VM holds a cursor object, or over an enabled object this
        // inventory would drag.
        drag = vm && vm->HasCursorObject();
        if (!drag) {
            auto object = CRefPtr<CGLevelObject>::Adopt(frame->ChildAtPoint(x, y, kFlagVisible));
            if (object && (object->m_nFlags & kFlagEnable)) {
                const int32_t category = object->m_nInventoryCategory;
                // Unlike TakesObject, silhouette items do not count here for a default inventory,
                // and the object is not checked with IsObjectShown.
                drag = category == m_nInventoryCategory ||
                       (m_nInventoryCategory == InvCat_Default &&
                        (category == InvCat_InventoryItems ||
                         (category == InvCat_Default && object->GetTypeID() != LOTID_TextString)));
            }
        }
    }
    if (drag) {
        manager->SetDragObjectCursor();
        return kGUIMouse_CursorSet;
    }
    // Otherwise the control's own cursor id applies if set, and 0 leaves the cursor unchanged.
    if (m_strMouseCurID.HasText()) {
        manager->SetMouseCursor(m_strMouseCurID.c_str());
        return kGUIMouse_CursorSet;
    }
    return 0;
}

} // namespace QX20
