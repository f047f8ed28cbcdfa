#pragma once
// Buttons on a grid of cells centred on its owner's origin (CentredGrid):
// copies of a template button placed at cell centres, one state's picture of
// a button drawn at a cell, and the fixed set of buttons (templates, looks)
// the owner always holds.

#include <cstdint>
#include <span>

#include "core/math.h"
#include "level/ref_list.h"
#include "puzzles/kit/board_grid.h"

namespace QX20 {

class CGButton;
class CGRecord;
class CQXRenderer;

// Empties the list, then appends count copies of the template (none without
// one), copy i at at(i) with depth 0, in the normal state. The count is a
// row or column count that IsGridSizeAllowed has passed.
template <class At>
void PlaceButtonCopies(const CGButton* templateButton, int32_t count, CGRefList<CGButton>& list, At at);

// One copy of the template at a point; false when none could be made.
bool AddButtonCopy(const CGButton* templateButton, const CGVector2& at, CGRefList<CGButton>& list);

// The button's picture of one state at a point under the current world,
// with the picture's own alpha; false when the button or that picture is missing.
bool DrawButtonLook(CQXRenderer* renderer, const CGButton* button, int32_t state, const CGVector2& at);

// The owner's fixed set of buttons, one slot each.
using CGButtonSlots = std::span<CGButton** const>;

// A new button in every empty slot.
void MakeButtonSlots(CGButtonSlots slots);
// Every held button cleared; the slots keep them.
void ClearButtonSlots(CGButtonSlots slots);
// Every held button let go of.
void ReleaseButtonSlots(CGButtonSlots slots);
// Each slot's button behind a presence word. A button is read into a cleared
// one, so a slot stored absent is left with an empty button. False once the
// record has failed.
bool SerializeButtonSlots(CGRecord& r, CGButtonSlots slots);

template <class At>
void PlaceButtonCopies(const CGButton* templateButton, int32_t count, CGRefList<CGButton>& list, At at)
{
    list.Clear();
    if (!templateButton)
        return;
    for (int32_t i = 0; i < count; ++i)
        if (!AddButtonCopy(templateButton, at(i), list))
            return;
}

} // namespace QX20
