#pragma once
// The hidden-object list: lays out the text lines the level's hidden-object
// event puts in the root frame (directly or in containers of "Text Items")
// in columns within its rectangle, draws them, and tells the window when the
// set of lines or their counters change. The frame is shown, not hosted.

#include <cstdint>

#include "core/math.h"
#include "hud/gui_base_inventory.h"

namespace QX20 {

class CGLevelObject;

class CGUIISpyList3 : public CGUIControlClone<CGUIISpyList3, CGUIBaseInventory3> {
public:
    static constexpr int32_t kRecordVersion = 2;

    CGUIISpyList3();
    ~CGUIISpyList3() override;

    int GetClassID() const override { return 0x713; }
    // The OnChange messages let go after the base Clear.
    void Clear() override;
    // The base record, the version, the area, the text width and margin and,
    // since version 2, the OnChange messages behind a presence word.
    bool Serialize(CGRecord& r) override;
    bool CopyFrom(const CGUIControl3* other) override;

    // The layout pass.
    void Refresh() override;
    // While shown, the layout pass; then the control's own update.
    void Update(float dt) override;
    // The lines where they stand, in frame order, without the control's transform.
    bool Draw(CQXRenderer* renderer) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    // Consumed on a hit and never passed on.
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    int OnRButtonDown(float x, float y, uint32_t keys) override;
    int OnRButtonUp(float x, float y, uint32_t keys) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    CGUIControlDataBlock* CreateDataBlock() override;

    // Columns the area holds; one when the column step is not positive.
    int GetColumnCount() const;

    CGRect m_rcArea;
    float m_fTextWidth = 0.0f;
    float m_fTextMarginW = 0.0f;
    CGUIMessageArray* m_pOnChangeCmdMsgArray = nullptr;  // counted, made empty by the constructor

    QX_DECLARE_EDIT_PARAMS();

protected:
    int32_t ContentHashBlockType() const override { return nGUIDB_ISpyList; }

private:
    // The list's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);

    struct LayoutCursor {
        float x = 0.0f;
        float y = 0.0f;
        int column = 0;
        int columns = 1;
        float rowHeight = 0.0f;
        uint32_t hash = 0;
    };
    void LayOut(CGLevelObject* object, LayoutCursor& cursor, int depth);
    void DrawObject(CQXRenderer* renderer, CGLevelObject* object);
};

} // namespace QX20
