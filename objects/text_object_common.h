#pragma once
// What the text classes (text line, framed and balloon messages, number,
// counter, edit string) do alike: the font and text lookups through the
// object's frame, the alpha-scaled colour, the object matrix with its pulse
// and vibration, the half-extent text box, the solved bits, and the text-flag
// list the property tables show.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/string.h"

namespace QX20 {

class CGImgFontR;
class CGLevelFrame;
class CGLevelObject;
class CQXRenderer;

// The 14 text flags by name ("<left>" ... "<draw_stroke_8>").
extern const CEditEnumTable kTextFlagsTable;

// A property setter that stores through Store and, when that succeeded, runs
// After on the object (a rebuild, a relayout, the value applied again).
template <EditParamSetFn Store, void (*After)(CEditParams*)>
bool SetTextParamThen(CEditParams* self, const CEditParamDesc& desc, const CEditParamValue& in)
{
    if (!Store(self, desc, in))
        return false;
    After(self);
    return true;
}

// The object itself (counted) for the property and controllable interfaces.
CEditParams* QueryTextObjectInterface(CGLevelObject* object, int id);

// The frame the object belongs to, when it is a level frame; not counted.
CGLevelFrame* PeekObjectFrame(const CGLevelObject* object);

// With a frame: releases the font held in the slot and takes (counted) the
// frame's font of that name, null when none has it. Without a frame nothing
// changes. Answers whether the object has a frame.
bool UpdateObjectFont(const CGLevelObject* object, CGImgFontR*& slot, const CGString& name);

// The frame's localised text of the id (the id itself when no table has it,
// or when the object has no frame).
const char16_t* ObjectLocString(const CGLevelObject* object, const CGString& id);

// The colour with its alpha scaled by the object's world alpha x its own alpha.
uint32_t ObjectTextColor(const CGLevelObject* object, uint32_t argb, float alpha);

// Translation to the position with x and y scaled by the current pulse; while
// the vibration timer runs, a random offset in [-1, 1) on x and on y.
CGMatrix BuildTextObjectMatrix(const CGLevelObject* object, const CGVector3& position, bool vibrate);

// Pushes the world transform, multiplies the matrix in, applies it and
// switches depth testing off; PopObjectTransform undoes the push.
void PushObjectTransform(CQXRenderer* renderer, const CGMatrix& matrix);
void PopObjectTransform(CQXRenderer* renderer);

// (-(w >> 1), -(h >> 1), w >> 1, h >> 1, 0): the box of one line of text
// centred on its origin, halves by arithmetic shift.
CGRect HalfExtentTextBox(int width, int height);
// The box of the text as the font measures it (width, line height); false
// without a font, leaving the box alone.
bool MeasureTextBox(CGImgFontR* font, const CGString& text, CGRect& box);

// Whether the point is in the text box placed at the position (x and y only).
bool TextBoxHolds(const CGRect& box, const CGVector3& position, float x, float y);

// One line of text drawn at the object's origin under its vibrating object
// matrix, in the alpha-scaled colour; false without a renderer or font.
bool DrawObjectTextLine(CQXRenderer* renderer, const CGLevelObject* object, CGImgFontR* font,
                        const CGVector3& position, const CGString& text, uint32_t argb, float alpha, uint32_t flags);

// The slot in which a message (its icon) or a counter (its anchor) holds its
// one child (CGHeldChildHolder). Empties the slot: the child loses its
// parent, its frame and the reference.
void DropHeldChild(CGLevelObject*& slot);
// What the holder's own Clear does: the child is cleared, then dropped, so
// that links inside it (its own icon holding it as parent) cannot keep it
// alive, as frames and containers clear what they hold.
void ClearHeldChild(CGLevelObject*& slot);

// The available bits of 0xC1 set (solved) or cleared, with OnFlagsChanged
// told of the bits that really changed.
void ApplySolvedBits(CGLevelObject* object, bool solved);

// a + b held within the int32 range.
int32_t SaturatedAdd(int32_t a, int32_t b);

// True when the id has no text or equals the text exactly: the engine's
// comparison, in which a name without text matches every name.
bool TextAnswers(const CGString& id, const char16_t* text);

} // namespace QX20
