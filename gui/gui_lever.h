#pragma once
// The lever switch: an ordered list of positions, each with a normal and an
// over look and a message list. Every click moves to the next position,
// wrapping to the first, and fires the new position's list; the position
// survives saves in its state block.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/typed_array.h"
#include "gui/gui_press_control.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CGUIMessageArray;

class CGUILever3 : public CGUIControlClone<CGUILever3, CGUIPressControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;

    // One position of the lever.
    class CGUILeverState : public CEditParams {
    public:
        static constexpr int32_t kRecordVersion = 1;
        // The least a stored position takes: its version and three presence words.
        static constexpr uint32_t kMinRecordBytes = 16;

        CGUILeverState();
        ~CGUILeverState() override;

        int GetClassID() const override { return 0x71B; }

        virtual void Clear();
        virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind);
        virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind);
        // int32 version 1, then both looks and the list, each behind a presence word.
        virtual bool Serialize(CGRecord& r);
        // A new position sharing both looks, with a copy of the list.
        CGUILeverState* CloneState() const;

        CGExpSimpleGeometryR* m_pNormGeometry = nullptr;  // counted
        CGExpSimpleGeometryR* m_pOverGeometry = nullptr;  // counted
        CGUIMessageArray* m_pOnCmdMsgArray = nullptr;     // counted

        QX_DECLARE_EDIT_PARAMS();
    };

    CGUILever3();
    ~CGUILever3() override;

    int GetClassID() const override { return 0x71C; }

    void Clear() override;
    bool Serialize(CGRecord& r) override;
    // A type-9 block keeps the position; applying it fires nothing.
    CGUIControlDataBlock* CreateDataBlock() override;
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    // The release answers as the control's press does, command included.
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // Fires the current position's list; nothing when the index names no position.
    virtual void FireStateMessages();

    int32_t GetCurrentState() const { return m_nCurrentState; }
    // Without firing anything; any index is kept (one that names no position
    // draws and fires nothing until the next click brings it to 0).
    void SetCurrentState(int32_t index) { m_nCurrentState = index; }
    int GetStateCount() const { return static_cast<int>(m_arrStates.GetCount()); }
    // Without a new reference; null out of range.
    CGUILeverState* PeekState(int index) const;
    // The current position, or null when the index names none.
    CGUILeverState* PeekCurrentState() const { return PeekState(m_nCurrentState); }
    // Appends a position (taking a reference); false for null.
    bool AddState(CGUILeverState* state);

    bool m_blActiveAreaEnable = true;
    CGRect m_rcActiveArea;

    QX_DECLARE_EDIT_PARAMS();

protected:
    // The press moves to the next position and fires its list.
    int OnPointerHit(EGUIPointer event, float x, float y, uint32_t keys, int result) override;

private:
    friend struct GUILeverAccess;

    int32_t m_nCurrentState = 0;
    CGRefArray<CGUILeverState> m_arrStates;
};

} // namespace QX20
