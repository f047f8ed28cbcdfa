#pragma once
// Settings objects of the system handlers. The plain one (type 35) is never
// built by the factory; the replace template (type 36) holds the settings of
// a flight and three event lists (start, flight, drop). Templates live in the
// level's templates frame and are never drawn, hit or placed.

#include <cstdint>

#include "core/edit_params.h"
#include "core/event_base.h"
#include "core/string.h"
#include "level/level_object.h"
#include "level/replace_handler.h"

namespace QX20 {

class CGSysHandlerLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kRecordVersion = 1;
    static constexpr int32_t kTypeID = 35;

    CGSysHandlerLevelObject();
    ~CGSysHandlerLevelObject() override;

    int GetClassID() const override { return 1106; }
    // The plain settings object has no name.
    const char16_t* GetName() const override { return nullptr; }
    void SetName(const char16_t*) override {}
    void CopyCommonProperties(const CGLevelObject* source) override;
    bool Serialize(CGRecord& r) override;

    bool m_blEnable = true;

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGString m_strName{u"sys_"};
};

class CGReplaceLevelObject : public CGSysHandlerLevelObject, public CGFlightTemplate {
public:
    static constexpr int32_t kRecordVersion = 3;

    CGReplaceLevelObject();
    ~CGReplaceLevelObject() override;

    int GetClassID() const override { return 1107; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    // Settings and clones of the event lists; the clone keeps the default name.
    CGLevelObject* Clone() const override;
    void CopyCommonProperties(const CGLevelObject* source) override;
    bool Serialize(CGRecord& r) override;

    QX_DECLARE_EDIT_PARAMS();
};

// Per entry an int32 marker, then (when non-zero) the event's record, kind
// first; zero markers are empty entries. Shared by the event lists of the
// objects of this family.
bool SerializeMarkedEvents(CGRecord& r, CGRefArray<CGEvent>& list);

} // namespace QX20
