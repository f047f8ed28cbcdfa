#pragma once
// The HUD inventory: a strip of equal cells in the border window that shows
// the items of the level's root frame column after column, scrolls by whole
// columns, shows the hovered item's name in a tooltip, sparkles items the
// level unlocks, and passes its mouse to the frame so that the level's logic
// picks items up and puts them back. It answers the frame's commands and
// tells the window through message lists when the contents change.

#include <cstdint>
#include <vector>

#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "hud/gui_base_inventory.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

class CGImgFontR;
class CGUIPSRect3;

// m_nToolTipPlacement.
inline constexpr int32_t kInvToolTip_Top = 1;
inline constexpr int32_t kInvToolTip_Bottom = 2;
// Where items that have no visible cell wait.
inline constexpr float kInvParkedPos = -10000.0f;
// m_nUserExecFlags bit of a silhouette item whose object is not in the scene.
inline constexpr int32_t kInvItemLocked = 0x1;

class CGUIInventory3 : public CGUIControlClone<CGUIInventory3, CGUIBaseInventory3> {
public:
    static constexpr int32_t kRecordVersion = 9;

    CGUIInventory3();
    ~CGUIInventory3() override;

    int GetClassID() const override { return 0x711; }
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;

    // The lists, font, pictures and particle rect let go, the level told it
    // draws its root frame again, the items released, then the base Clear.
    void Clear() override;
    // The base record, then the inventory's fields up to version 9 (the
    // vertical margin stands before the horizontal one). A read fetches the
    // tooltip font and arranges.
    bool Serialize(CGRecord& r) override;
    bool CopyFrom(const CGUIControl3* other) override;
    // The base binding; a frame with a level is then hosted: the level no
    // longer draws it nor passes it the mouse.
    void BindLevelFrame(CGLevelFrame* frame) override;
    void OnLevelCmd(int32_t code, CGLevelObject* object, void* argument) override;

    // The arrangement pass.
    void Refresh() override;
    void Update(float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    void Relocalise() override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    // "Scroll Left" and "Scroll Right" commands.
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    int OnRButtonDown(float x, float y, uint32_t keys) override;
    int OnRButtonUp(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    int UpdateCursor(float x, float y, uint32_t keys) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    CGUIControlDataBlock* CreateDataBlock() override;

    // Whether an object of the frame is an item of this inventory.
    bool TakesObject(const CGLevelObject* object) const;
    void ScrollLeft();
    void ScrollRight();
    bool CanScrollLeft() const;
    bool CanScrollRight() const;
    // Scrolls so that the item's column shows; false when it is no item.
    bool EnsureVisible(const CGLevelObject* item);

    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    CGVector2 GetGridOffset() const { return m_vGridOffset; }
    int GetFirstIndex() const { return m_nFirstIndex; }
    void SetFirstIndex(int index) { m_nFirstIndex = index; }
    int GetItemCount() const { return static_cast<int>(m_arrItems.size()); }
    // Without a new reference; null out of range.
    CGLevelObject* PeekItem(int i) const;
    const CGString& GetToolTipText() const { return m_strToolTipText; }
    CGVector2 GetToolTipCentre() const { return m_vToolTipCentre; }
    int32_t GetToolTipKind() const { return m_nToolTipKind; }
    float GetToolTipCountdown() const { return m_fToolTipCountdown; }
    // Whether a tooltip is due, and its pane and text centre after the push
    // off the area's left edge; false when none shows.
    bool ToolTipPane(CGRect& pane, CGVector2& centre) const;
    CGUIPSRect3* PeekPSRect() const { return m_pPSRect; }
    // Holds a new particle rect (parent this control), or drops it for null.
    void SetPSRect(CGUIPSRect3* rect);
    void SetItemBackGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pItemBackGeometry, geometry); }
    void SetCellBackGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pItemSilBackGeometry, geometry); }
    void SetItemLockGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pItemLockGeometry, geometry); }
    // The tooltip font fetched again by name.
    void FetchToolTipFont();

    CGRect m_rcArea;
    int32_t m_nInventoryCategory = 0;
    int32_t m_nMarginW = 0;
    int32_t m_nMarginH = 0;
    int32_t m_nItemW = 32;
    int32_t m_nItemH = 32;
    int32_t m_nItemMargin = 1;
    bool m_blDrawInvBack = false;
    uint32_t m_dwInvBackColor = 0xA0000000u;
    bool m_blUseLock = true;
    CGString m_strToolTipFontName;
    uint32_t m_dwToolTipFontColor = 0xFFFFFFFFu;
    uint32_t m_dwToolTipBorderColor = 0xFF5B4129u;
    uint32_t m_dwToolTipPaneColor = 0xA0000000u;
    bool m_blShowSilToolTip = false;
    uint32_t m_dwSilToolTipFontColor = 0xFFFFFFFFu;
    uint32_t m_dwSilToolTipBorderColor = 0xFF5B4129u;
    uint32_t m_dwSilToolTipPaneColor = 0xA0000000u;
    int32_t m_nToolTipMarginW = 10;
    int32_t m_nToolTipMarginH = 2;
    bool m_blToolTipDrawPane = true;
    float m_fToolTipDelay = 1.0f;
    int32_t m_nToolTipPlacement = kInvToolTip_Top;
    int32_t m_nReserved = 0;

    // Each counted, made empty by the constructor.
    CGUIMessageArray* m_pOnChangeCmdMsgArray = nullptr;
    CGUIMessageArray* m_pOnAddElemCmdMsgArray = nullptr;
    CGUIMessageArray* m_pOnDelElemCmdMsgArray = nullptr;
    CGUIMessageArray* m_pOnScrollLeft_Enable_CmdMsgArray = nullptr;
    CGUIMessageArray* m_pOnScrollLeft_Disable_CmdMsgArray = nullptr;
    CGUIMessageArray* m_pOnScrollRight_Enable_CmdMsgArray = nullptr;
    CGUIMessageArray* m_pOnScrollRight_Disable_CmdMsgArray = nullptr;

    QX_DECLARE_EDIT_PARAMS();

protected:
    int32_t ContentHashBlockType() const override { return nGUIDB_Inventory; }

private:
    friend struct GUIInventoryAccess;
    void ComputeGrid();
    void PlaceItems();
    void FireScrollState();
    void TrackToolTip(float x, float y);
    void ForgetToolTip();
    void Sparkle(CGLevelObject* object);
    void AnswerPlacement(InventoryPlaceQuery* query) const;
    void SetHosted(bool on);
    CGUIMessageArray** ListSlots(int i);
    bool PassesMouse(int result) const;
    // A button's hit logic (the base's move), then, when the frame takes the
    // mouse, the frame's own operation for it; the mouse is consumed.
    int PassButtonToFrame(float x, float y, uint32_t keys, bool (CGLevelFrame::*pass)(float, float, uint32_t));

    CGExpSimpleGeometryR* m_pItemBackGeometry = nullptr;     // counted
    CGExpSimpleGeometryR* m_pItemSilBackGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pItemLockGeometry = nullptr;     // counted
    CGUIPSRect3* m_pPSRect = nullptr;                        // counted; its parent is this control
    CGImgFontR* m_pToolTipFont = nullptr;                    // counted

    CGString m_strToolTipText;
    float m_fToolTipCountdown = 0.0f;
    CGVector2 m_vToolTipCentre;
    int32_t m_nToolTipKind = 0;
    CGLevelObject* m_pHovered = nullptr;  // not counted: compared, never called

    int m_nRows = 0;
    int m_nColumns = 0;
    int m_nFirstIndex = 0;
    CGVector2 m_vGridOffset;    // within the unscaled area, 0 or more
    CGVector2 m_vFirstCell;     // centre of the column that holds item 0, on screen
    CGRect m_rcScreenArea;      // the area through the world transform
    std::vector<CRefPtr<CGLevelObject>> m_arrItems;
};

} // namespace QX20
