/*
 * Builds report-variable names by plain concatenation and sets the matching variable of an
 * object's own frame, returning false and changing nothing when a piece is missing.
 */
#include "objects/report_variable.h"

#include "core/ref_counter.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_variable.h"

namespace QX20 {

// Each non-null part is appended in order, so u"door", u".OnDead" and null give "door.OnDead".
CGString MakeReportVariableName(const char16_t* name, const char16_t* suffix, const char16_t* tail)
{
    CGString text;
    if (name)
        text.Append(name);
    if (suffix)
        text.Append(suffix);
    if (tail)
        text.Append(tail);
    return text;
}

bool SetReportVariable(const CGLevelObject* object, const char16_t* name, const char16_t* suffix,
                       const char16_t* tail, bool value)
{
    if (!object)
        return false;
    if (!name)
        name = object->GetName();
    if (!name)
        return false;
    // Objects held by a container belong to no frame: their reports stay silent.
    auto* frame = dynamic_cast<CGLevelFrame*>(object->GetLevelFrame());
    if (!frame)
        return false;
    const CGString full = MakeReportVariableName(name, suffix, tail);
    // The found variable is adopted, so the reference FindVariable returns is released when this
    // function returns.
    CRefPtr<CGBasicLogicVariable> variable = CRefPtr<CGBasicLogicVariable>::Adopt(frame->FindVariable(full.c_str()));
    if (!variable)
        return false;
    variable->SetValue(value);
    return true;
}

} // namespace QX20
