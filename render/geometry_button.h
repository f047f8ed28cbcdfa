#pragma once
// The small push button that puzzles draw within a scene: four drawable
// geometries (normal, over, click, disabled) at one position and a state that
// follows the mouse. It is not a GUI control: its owner passes mouse events
// and draw calls to it and reacts to the answers.
//
// Record, within the owner's record (little-endian): int32 version (1, not
// checked); position 3 x float32; int32 geometry count (4; 0 to 4 read);
// per geometry in state order an int32 present word (1, any non-zero value
// read as present) and, when present, the geometry record with its kind.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "render/render_callback.h"

namespace QX20 {

class CGRecord;
class CGExpSimpleGeometryR;
class CQXRenderer;

enum EGButtonState : int32_t {
    nEGBS_Normal = 0,
    nEGBS_Over = 1,
    nEGBS_Click = 2,
    // No operation of the button sets it; its owner does, and the mouse then leaves it alone.
    nEGBS_Disabled = 3,
};

class CGButton : public CEditParams {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int kGeometryCount = 4;

    CGButton() = default;
    ~CGButton() override;
    CGButton(const CGButton&) = delete;
    CGButton& operator=(const CGButton&) = delete;

    int GetClassID() const override { return 0; }

    // Keeps the drawable of that state (null empties it); false for an index outside 0..3.
    virtual bool SetGeometry(int index, CGExpSimpleGeometryR* geometry);
    // With a new reference; null when empty or for an index outside 0..3.
    virtual CGExpSimpleGeometryR* GetGeometry(int index) const;
    // Lets go of the geometries; position (0, 0, 0), state normal.
    virtual void Clear();
    // A new button (count 1) at the same position sharing the same
    // geometries, in the normal state.
    virtual CGButton* Duplicate() const;
    // Pressed on the button: click state, true; elsewhere: normal, false.
    virtual bool OnMouseDown(float x, float y, uint32_t buttons);
    // Released on the button: over state and true, which the owner takes as
    // the click; elsewhere: normal, false.
    virtual bool OnMouseUp(float x, float y, uint32_t buttons);
    virtual bool OnMouseLeave();
    // Over the button: click while bit 0 (left button) is held, else over.
    virtual bool OnMouseMove(float x, float y, uint32_t buttons);
    // The current state's geometry at the position, with the alpha; false when it is missing.
    virtual bool Draw(CQXRenderer* renderer, float alpha);
    virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType type);
    virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type);
    virtual float GetZ() const { return m_vPos.z; }
    // The union of the four pictures, whatever the state; depth = position z.
    virtual bool HitTest(float x, float y, float* depth) const;
    // The union of the present geometries' bounds (depth from the first);
    // false for a null rect, which is left untouched when no geometry is present.
    virtual bool GetBounds(CGRect* out) const;
    virtual void RecreateBuffers(CQXRenderer* renderer);

    // Reading makes the drawables on the record's renderer, building their
    // buffers at once when the record loads now. The owner clears the button
    // first; a geometry count outside 0..4, an unreadable geometry or a
    // record cut short fail the read and leave the button cleared.
    bool Serialize(CGRecord& r);

    int32_t GetState() const { return m_nState; }
    void SetState(int32_t state) { m_nState = state; }
    const CGVector3& GetPos() const { return m_vPos; }
    void SetPos(const CGVector3& pos) { m_vPos = pos; }

    QX_DECLARE_EDIT_PARAMS();

private:
    CGMatrix Placement() const;
    bool Hits(float x, float y) const;
    bool SerializeFields(CGRecord& r);

    CGVector3 m_vPos;
    int32_t m_nState = nEGBS_Normal;
    CGExpSimpleGeometryR* m_GeometryNormal = nullptr;   // counted
    CGExpSimpleGeometryR* m_GeometryOver = nullptr;     // counted
    CGExpSimpleGeometryR* m_GeometryClick = nullptr;    // counted
    CGExpSimpleGeometryR* m_GeometryDisable = nullptr;  // counted

    // Slot i of state i.
    CGExpSimpleGeometryR* const& Slot(int i) const;
    CGExpSimpleGeometryR*& Slot(int i);
};

} // namespace QX20
