/*
 * Shared helpers for puzzles that keep a fixed set of counted buttons. They copy a template button
 * onto a point, draw one state's geometry of a button at a point, and make, clear, release or
 * record a span of button slots in one pass each.
 */
#include "puzzles/tiles/cell_buttons.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "objects/mini_game_records.h"
#include "render/exp_geometry_r.h"
#include "render/geometry_button.h"
#include "render/renderer.h"

namespace QX20 {

bool AddButtonCopy(const CGButton* templateButton, const CGVector2& at, CGRefList<CGButton>& list)
{
    // A null template or a failed Duplicate leaves the list untouched and answers false.
    CGButton* copy = templateButton ? templateButton->Duplicate() : nullptr;
    if (!copy)
        return false;
    copy->SetPos({at.x, at.y, 0.0f});
    return list.Adopt(copy);
}

bool DrawButtonLook(CQXRenderer* renderer, const CGButton* button, int32_t state, const CGVector2& at)
{
    if (!renderer || !button)
        return false;
    auto look = CRefPtr<CGExpSimpleGeometryR>::Adopt(button->GetGeometry(state));
    return DrawGeometryAt(renderer, look.Get(), at.x, at.y);
}

void MakeButtonSlots(CGButtonSlots slots)
{
    for (CGButton** slot : slots)
        if (!*slot)
            MakeInto(*slot);
}

void ClearButtonSlots(CGButtonSlots slots)
{
    for (CGButton** slot : slots)
        if (*slot)
            (*slot)->Clear();
}

void ReleaseButtonSlots(CGButtonSlots slots)
{
    for (CGButton** slot : slots)
        AssignRef<CGButton>(*slot, nullptr);
}

bool SerializeButtonSlots(CGRecord& r, CGButtonSlots slots)
{
    for (CGButton** slot : slots) {
        if (r.IsReading()) {
            // On reading, missing buttons are made and each is cleared before its fields are read,
            // so nothing from before the read survives in it.
            MakeButtonSlots(slots);
            if (*slot)
                (*slot)->Clear();
        }
        if (!SerializePresentButton(r, *slot))
            return r.Fail();
    }
    return true;
}

} // namespace QX20
