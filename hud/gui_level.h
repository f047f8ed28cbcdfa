#pragma once
// A control that hosts a level of its own in a window (the menus' animated
// backgrounds): it loads the level file, runs it ahead when asked, ticks it
// with the control, draws it in the control's transform and, when asked,
// hands it the mouse that hits the control. This level is not the game's
// current level that the manager runs.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGLevel;
class CGUIHostedLevel;

// The steps of kForcedStep a run-ahead of that many seconds takes: while the
// float sum is below the time, at least one for any positive time, ending
// where the sum stops growing and at a bound of its own.
int CountForcedLevelSteps(float forcedTime);

class CGUILevel3 : public CGUIControlClone<CGUILevel3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;
    // The step the level is run ahead in after loading.
    static constexpr float kForcedStep = 0.04f;

    CGUILevel3();
    ~CGUILevel3() override;

    // The type code of the level, movie and rectangle controls.
    int GetClassID() const override { return 0x705; }
    // The level let go (cleaned up by its last holder), then the control's own Clear.
    void Clear() override;
    // The common record, then int32 version 1, the forced time, the mouse
    // flag, the area and the file name; reading loads the level.
    bool Serialize(CGRecord& r) override;
    bool CopyFrom(const CGUIControl3* other) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    void Relocalise() override;
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    int OnRButtonDown(float x, float y, uint32_t keys) override;
    int OnRButtonUp(float x, float y, uint32_t keys) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    // The area's bounding box under the local transform, edges included, at
    // the control's depth; never without a level.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;

    // (Re)loads m_strFileName through the manager's devices and runs it ahead
    // by the forced time; false, the previous level kept, when it cannot be
    // read (a name that leaves the data folders is refused).
    bool LoadLevel();
    // With a new reference, or null.
    CGLevel* GetLevel() const;
    // Holds the level (null drops it); the one replaced is cleaned up when
    // no copy of this control shares it any more.
    void SetLevel(CGLevel* level);
    // Without a new reference.
    CGLevel* PeekLevel() const;
    // How many steps the last load ran the level ahead.
    int GetForcedSteps() const { return m_nForcedSteps; }

    bool m_blNeedMouseInput = false;
    CGRect m_rcArea;
    CGString m_strFileName;
    float m_fForcedTime = 0.0f;

    QX_DECLARE_EDIT_PARAMS();

private:
    // The level control's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);
    // The base's press test, then the level gets the event when asked to.
    int PassMouse(float x, float y, uint32_t keys, bool (CGLevel::*op)(float, float, uint32_t));

    friend struct GUILevelAccess;

    // The level, shared with the copies of this control (counted).
    CGUIHostedLevel* m_pShared = nullptr;
    int m_nForcedSteps = 0;
};

} // namespace QX20
