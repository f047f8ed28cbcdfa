#pragma once
// A control with an ordered list of children: list order is draw order, so
// the later of two equally deep children is drawn on top and wins a hit. It
// routes the mouse to the child under the cursor (its hot child), keys to its
// focus child, and keeps the union rectangle of its children.

#include <cstdint>

#include "core/typed_array.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGUIContainer3 : public CGUIControlClone<CGUIContainer3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;

    CGUIContainer3();
    ~CGUIContainer3() override;

    int GetClassID() const override { return 0x700; }

    void Clear() override;
    // The common record, then int32 version 1 and the children, each a whole
    // control record (class id first). A child that cannot be made or read
    // fails the whole record.
    bool Serialize(CGRecord& r) override;
    void Refresh() override { RecalcRect(); }
    // A container block; with a block that carries children, one block per
    // child flagged SaveDataBlock, in list order. Applying hands each child
    // block to the direct child of its id; other blocks are ignored.
    CGUIControlDataBlock* CreateDataBlock() override;
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    void BindLevelFrame(CGLevelFrame* frame) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    bool DrawOverlay(CQXRenderer* renderer) override;
    void Update(float dt) override;
    void Relocalise() override;
    bool OnChar(uint32_t ch, int32_t repeat, uint32_t flags) override;
    bool OnKeyDown(uint32_t key, int32_t repeat, uint32_t flags) override;
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    int OnRButtonDown(float x, float y, uint32_t keys) override;
    int OnRButtonUp(float x, float y, uint32_t keys) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    int UpdateCursor(float x, float y, uint32_t keys) override;
    void OnActivate() override;
    void OnDeactivate() override;
    bool CanTakeFocus() const override;
    void SetFocus() override;
    void KillFocus() override;
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return static_cast<int>(m_arrChildren.GetCount()); }
    CGUIControl3* GetChild(int index) const override;
    bool AddChild(CGUIControl3* child) override;
    bool InsertChild(int index, CGUIControl3* child) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGUIControl3* child) override;
    bool SwapChildren(int i, int j) override;
    int IndexOfChild(const CGUIControl3* child) const override;
    CGUIControl3* FindChild(const char16_t* id) const override;
    CGUIControl3* ChildAtPoint(float x, float y) override;
    // Stable: children of equal depth (the difference x 10000 truncated, NaN
    // counting as equal) keep their order; then each child sorts its own.
    void SortByZ(bool ascending) override;
    // Any child hit (in list order) hits the container at its own depth.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    virtual bool GetChildRect(const char16_t* id, CGRect& out) const;
    virtual void RecalcRect();
    virtual void OnChildrenChanged() {}

    // Gives the child key focus when it can take it; false, nothing changed, otherwise.
    bool SetFocusChild(CGUIControl3* child);
    void KillFocusChild();
    // The child under a point of this container's space (the later wins a
    // tie), with a new reference, or null.
    CGUIControl3* ChildAtLocalPoint(float x, float y, bool visibleOnly, bool wantUIOnly);
    // Without new references.
    CGUIControl3* PeekHotChild() const { return m_pHotChild; }
    CGUIControl3* PeekFocusChild() const { return m_pFocusChild; }
    CGUIControl3* PeekChild(int index) const
    {
        return index < 0 ? nullptr : m_arrChildren.ObjectAt(static_cast<uint32_t>(index));
    }
    const CGRect& GetContainerRect() const { return m_rcContainerRect; }
    void SetNotifyChildrenChanged(bool on) { m_blNotify = on; }

    QX_DECLARE_EDIT_PARAMS();

protected:
    // A clone of every child of the other appended after this container's
    // own, then the rectangle recomputed.
    void AppendChildClones(const CGUIControl3* other);
    // The children list was changed: notify and recompute the rectangle.
    void ChildrenChanged(bool recalc);
    // Every child, each with a reference: a call may change the list.
    template <class Fn>
    void ForEachChild(Fn fn) const;

    CGRect m_rcContainerRect;

private:
    // Shared by the four button operations.
    int RouteButton(float x, float y, uint32_t keys, int (CGUIControl3::*op)(float, float, uint32_t),
                    int32_t clickMsg);
    void LeaveHotChild(uint32_t keys);
    void DropChildren();

    CGRefArray<CGUIControl3> m_arrChildren;
    CGUIControl3* m_pHotChild = nullptr;    // counted
    CGUIControl3* m_pFocusChild = nullptr;  // counted
    bool m_blNotify = true;
};

} // namespace QX20
