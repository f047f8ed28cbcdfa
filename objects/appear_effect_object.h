#pragma once
// The template that decorates an object's appearing or disappearing: two
// event lists that an appear event sends for the object, retargeting those
// that name "var_appear_obj" at it. It has no timing of its own; the level
// finds it by the name "appear_default" in the templates frame.

#include "core/string.h"
#include "level/event.h"
#include "level/level_object.h"
#include "level/object_interfaces.h"

namespace QX20 {

class CGAppearEffectLevelObject : public CGLevelObject, public IGAppearEffect {
public:
    static constexpr int32_t kRecordVersion = 1;

    CGAppearEffectLevelObject();
    ~CGAppearEffectLevelObject() override;

    int GetClassID() const override { return 1110; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    // The base's clear, then both lists let go.
    void Clear() override;
    // Its own clones of every event; named after this one with "_clone".
    CGLevelObject* Clone() const override;
    bool Serialize(CGRecord& r) override;

    // Sends the template's on-appear (or on-disappear) events for an object,
    // each "var_appear_obj" event through a clone aimed at the object; false
    // when the template hangs in no frame or its frame has no rule engine.
    static bool Run(CGAppearEffectLevelObject* effect, CGLevelObject* object, bool appear);
    bool RunAppearEffect(CGLevelObject* object, bool appear) override { return Run(this, object, appear); }

    CGString m_strName{u"appear_"};
    CGEventList m_arrOnAppearEvents;
    CGEventList m_arrOnDisappearEvents;

    QX_DECLARE_EDIT_PARAMS();
};

} // namespace QX20
