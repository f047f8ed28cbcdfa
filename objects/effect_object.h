#pragma once
// An effect tree placed in a scene. Besides placing, running and drawing the
// effect and obeying the animation commands as play, pause and reset, it links
// the effect's own logic to the level's rules: a "Complete" command the
// effect sends outward sets "<name>.OnComplete", and every change of an
// effect variable flagged External sets "<name>.OnExtVarChanged.<variable>"
// to the new value.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "effects/effect.h"
#include "level/level_object.h"
#include "objects/resource_host.h"

namespace QX20 {

extern template class CGResourceHost<CGEffect>;

class CGEffectLevelObject : public CGResourceHost<CGEffect>, public IGEffectExternalHandler {
public:
    // The particle-system object answers the same number.
    static constexpr int32_t kClassID = 1045;
    static constexpr int32_t kVersion = 1;

    CGEffectLevelObject();
    ~CGEffectLevelObject() override;

    int GetClassID() const override { return kClassID; }
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    bool CreateParamObject(const char16_t* name, int kind) override;

    void OnEvent(CGEvent* event) override;
    bool CollectEventNames(CGStringArray& list) override;
    void Clear() override;
    // The clone keeps the placement; its effect is not linked to the rules.
    CGLevelObject* Clone() const override;
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    int Update(int32_t stamp, float dt) override;
    bool IsAlive() const override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    bool Serialize(CGRecord& r) override;

    // The effect's outward events.
    void OnDetach() override {}
    void OnEffectEvent(CGEffect* sender, CGEffectEvent* event) override;

    // Without a new reference.
    CGEffect* GetEffect() const { return m_pEffect; }
    // Clears and lets go of the held effect, keeps the given one (a reference
    // of its own) and links it to the rules.
    void SetEffect(CGEffect* effect);

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGEffect* GetHostedResource() const override { return m_pEffect; }

private:
    static void RelayExtVar(const char16_t* name, void* user, bool value);
    void Connect();
    // Unlinks (when still linked to this object), clears and lets go of the effect.
    void DropEffect();
    void SetPaused(bool paused);

    CGEffect* m_pEffect = nullptr;          // counted
    CQXRenderer* m_pRenderer = nullptr;     // counted
    CGSndManager* m_pSndManager = nullptr;  // counted
};

} // namespace QX20
