#pragma once
// The flight of one object onto another (or into the inventory): the handler
// that the replace and fly-to-inventory executors start. The flying object
// leaves its place, may pulse, flies in a straight line to its target while it
// turns and scales, lands, and then the target, the new object and the flying
// object are shown, hidden, swapped, counted or deleted as the event asked.

#include <cstdint>

#include "core/event_base.h"
#include "core/math.h"
#include "core/typed_array.h"
#include "level/sys_handler.h"

namespace QX20 {

class CGLevelObject;
class CGLogicVM;
class CGString;
class IGLVCAPI;

// The settings of a flight, as the replace template (a level object of the
// layer above) carries them. The handler reads them while it runs.
class CGFlightTemplate {
public:
    virtual ~CGFlightTemplate() = default;

    CGRefArray<CGEvent> m_arrOnStartEvents;
    CGRefArray<CGEvent> m_arrOnFlyEvents;
    CGRefArray<CGEvent> m_arrOnDropEvents;
    bool m_blFlySin = true;
    float m_fFlyingSpeed = 0.5f;
    float m_fAngleSpeed = 6.28f;
    uint32_t m_nFlyLOFlagsOn = 0;
    uint32_t m_nFlyLOFlagsOff = 0;
    uint32_t m_nFlyLOAvailableFlagsOn = 0;
    uint32_t m_nFlyLOAvailableFlagsOff = 0;
    bool m_blScale = true;
    bool m_blFly = true;
};

// The settings of a level object that is a flight template; null otherwise.
CGFlightTemplate* AsFlightTemplate(CGLevelObject* object);

enum EGReplaceStage : int32_t {
    EGRS_New = 0,
    EGRS_Start = 2,
    EGRS_Fly = 3,
    EGRS_Drop = 4,
    EGRS_Done = 5,
};

class CGReplaceHandler : public CGSysHandler {
public:
    static constexpr float kDropTime = 1.5f;

    CGReplaceHandler() : CGSysHandler(EGSHK_Replace) {}
    ~CGReplaceHandler() override;

    void CleanUp() override;
    // The flying object while it flies (or a shown clone), then the held objects.
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, int index, float dt) override;
    bool IsFinished() const override { return m_nStage == EGRS_Done; }
    void Finish(int index) override;
    CGLevelObject* GetFlyObject() const override;

    // Each keeps a counted reference and lets the previous object go.
    void SetReplacedObject(CGLevelObject* target);
    // Also keeps the flying object's parent alive for the flight.
    void SetFlyObject(CGLevelObject* object);
    void SetNewObject(CGLevelObject* object);
    // The template: a level object that carries flight settings.
    void SetSysReplaceObject(CGLevelObject* templateObject);
    void SetStage(int stage, int index);

    int GetStage() const { return m_nStage; }
    // Without new references.
    CGLevelObject* PeekTarget() const { return m_pTarget; }
    CGLevelObject* PeekNewObject() const { return m_pNewObject; }
    CGFlightTemplate* GetTemplate() const { return m_pSettings; }

    CGVector3 m_vStartPos;
    float m_fFlyTime = 0.0f;
    float m_fAngle = 0.0f;
    float m_fTargetScale = 0.0f;
    bool m_blDelTarget = false;
    bool m_blDelFlyObject = false;
    bool m_blFlyObjectIsClone = false;
    bool m_blRotate = false;
    bool m_blScale = false;
    int32_t m_nOnFlyEventExec = 0;
    int32_t m_nOnDropEventExec = 0;
    CGRefArray<CGEvent> m_arrOnFlyEvents;
    CGRefArray<CGEvent> m_arrOnDropEvents;
    float m_fDropTimer = 3.0f;

private:
    void EnterStart();
    void EnterFly(int index);
    void EnterDrop(int index);
    void EnterDone();
    // The target's place, read again every tick so that the flight follows a
    // moving target; a target is needed.
    CGVector3 Destination(const CGLevelObject* fly) const;
    // The rule engine of the target's frame, counted; null without one.
    CGLogicVM* FindVM() const;
    void SendEvents(const CGRefArray<CGEvent>& list, int index);
    void SendByMode(int mode, const CGRefArray<CGEvent>& own, const CGRefArray<CGEvent>* templateList, int index);

    int32_t m_nStage = EGRS_New;
    CGLevelObject* m_pTarget = nullptr;        // counted
    CGLevelObject* m_pFlyObject = nullptr;     // counted
    CGLevelObject* m_pNewObject = nullptr;     // counted
    IGLVCAPI* m_pFlyObjectParent = nullptr;    // counted
    CGLevelObject* m_pTemplate = nullptr;      // counted
    CGFlightTemplate* m_pSettings = nullptr;   // the template's settings
};

// The id without its last underscore segment; with cutPrefix only the part
// after the last underscore of what remains. a_b_c: a_b, or b; b_c: b.
void GetIDStem(CGString& out, const char16_t* id, bool cutPrefix);

} // namespace QX20
