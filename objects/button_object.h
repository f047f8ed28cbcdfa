#pragma once
// The clickable scene button: four pictures (normal, over, pressed, disabled)
// chosen by the mouse, and three event lists sent as the pointer comes over
// it, presses on it and leaves it. The button consumes its clicks itself, so
// no click rule runs for it.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/event.h"
#include "level/level_object_factory.h"
#include "level/level_object.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CGLevelFrame;

// Hands each event of the list, in order and as stored (no object name filled
// in), to the owning frame's rule engine with that frame; false, nothing sent,
// when the owner has no frame or the frame no engine. The button, the lever
// and the lights trigger all send this way.
bool SendEventsAsStored(const CGLevelObject* owner, const CGEventList& events);

// True when the text is exactly the word (an empty text equals only "").
bool IsCommandText(const CGString& text, const char16_t* word);

// The four picture slots of a button and a lever state's two, as one small
// owner: counted references, released together.
template <int N>
struct CGGeometrySlots {
    CGExpSimpleGeometryR* m_p[N] = {};
};

class CGButtonLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int kGeometryCount = 4;
    enum : int32_t { kStateNormal = 0, kStateOver = 1, kStateClick = 2, kStateDisable = 3 };

    CGButtonLevelObject();
    ~CGButtonLevelObject() override;

    int GetClassID() const override { return 1031; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    CGVector3 GetWorldPos() const override;
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void SetPosition(float x, float y, float z) override;
    void SetRawPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override;
    CGVector3 GetRawPosition() const override { return m_vPos; }
    CGLevelObject* Clone() const override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;

    // Without a new reference; null for an empty slot or an index out of 0..3.
    CGExpSimpleGeometryR* GetGeometry(int slot) const;
    // Keeps a reference to the geometry (null empties the slot).
    void SetGeometry(int slot, CGExpSimpleGeometryR* geometry);
    int32_t GetState() const { return m_nState; }
    bool IsHovered() const { return m_blHover; }
    QX_DECLARE_EDIT_PARAMS();

    CGString m_strName{u"btn_"};
    CGVector3 m_vPos{100.0f, 100.0f, 100.0f};
    CGEventList m_arrOnClickEvents;
    CGEventList m_arrOnOverEvents;
    CGEventList m_arrOnMouseLeaveEvents;

private:
    CGGeometrySlots<kGeometryCount> m_Geometry;  // normal, over, click, disable
    int32_t m_nState = kStateNormal;
    bool m_blHover = false;
};

} // namespace QX20
