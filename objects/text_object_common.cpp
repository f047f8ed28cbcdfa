/*
 * Helpers shared by the text objects, each a free function that works on the object and the fields
 * passed to it. Fonts and localised strings come through the object's level frame, so they resolve
 * to nothing useful until the object belongs to one. Drawing wraps each font call in a
 * PushObjectTransform and PopObjectTransform pair, using the matrix from BuildTextObjectMatrix.
 * The holder classes and hit tests use the held-child, solved-bit and text-box helpers.
 */
#include "objects/text_object_common.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "core/ref_counter.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Each name pairs with the value at the same index; the first two both map to 0, so choosing them
// sets no bit.
constexpr const char16_t* kTextFlagNames[] = {
    u"<left>",          u"<top>",          u"<hcenter>",       u"<vcenter>",         u"<right>",
    u"<bottom>",        u"<top_baseline>", u"<bottom_baseline>", u"<draw_filtered>", u"<draw_z_enable>",
    u"<draw_shadow>",   u"<draw_bright>",  u"<draw_stroke_4>", u"<draw_stroke_8>",
};
constexpr int32_t kTextFlagValues[] = {0,    0,    0x1,   0x2,   0x4,   0x8,   0x10,
                                       0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800};
// The table is built from both arrays with one count, and this check keeps the two counts equal.
static_assert(std::size(kTextFlagNames) == std::size(kTextFlagValues));

// rand() % 32768 / 32768 lies in [0, 1); doubled and shifted, it lies in [-1, 1), so a draw of
// 16384 gives 0 and a draw of 0 gives -1.
float VibrationOffset() { return static_cast<float>(std::rand() % 32768) / 32768.0f * 2.0f - 1.0f; }

} // namespace

const CEditEnumTable kTextFlagsTable{kTextFlagNames, kTextFlagValues, static_cast<int>(std::size(kTextFlagNames))};

CEditParams* QueryTextObjectInterface(CGLevelObject* object, int id)
{
    // For any other interface id, or with no object, the answer is null and the count is not
    // touched.
    if (!object || (id != nEIID_EditParams && id != nEIID_Controllable))
        return nullptr;
    // The caller receives a counted reference and must release it.
    object->AddRef();
    return object;
}

CGLevelFrame* PeekObjectFrame(const CGLevelObject* object)
{
    return object ? dynamic_cast<CGLevelFrame*>(object->GetLevelFrame()) : nullptr;
}

bool UpdateObjectFont(const CGLevelObject* object, CGImgFontR*& slot, const CGString& name)
{
    CGLevelFrame* frame = PeekObjectFrame(object);
    // Without a frame, the slot keeps whatever font it already held.
    if (!frame)
        return false;
    // The frame's answer is not counted (the font cache keeps it); the slot counts its own.
    AssignRef(slot, name.HasText() ? frame->GetFont(name.c_str()) : nullptr);
    return true;
}

const char16_t* ObjectLocString(const CGLevelObject* object, const CGString& id)
{
    CGLevelFrame* frame = PeekObjectFrame(object);
    // Without a frame, the id text itself is shown; a null answer from the frame becomes an empty
    // string, so callers can always wrap the result in a CGString.
    const char16_t* text = frame ? frame->GetLocString(id.c_str()) : id.c_str();
    return text ? text : u"";
}

uint32_t ObjectTextColor(const CGLevelObject* object, uint32_t argb, float alpha)
{
    // The two alphas multiply: a world alpha of 0.5 and an own alpha of 0.5 leave a quarter of the
    // colour's alpha.
    return ScaleColorAlpha(argb, object->GetWorldAlpha() * alpha);
}

CGMatrix BuildTextObjectMatrix(const CGLevelObject* object, const CGVector3& position, bool vibrate)
{
    CGMatrix m;
    m.SetIdentity();
    // Only x and y take the pulse scale, and z stays 1; the translation sits in the fourth row.
    m.m[0][0] = object->m_fCurScale;
    m.m[1][1] = object->m_fCurScale;
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    // Vibration moves x and y by up to one unit each, drawn fresh on every call, and only when
    // vibrate is asked for and the timer is positive.
    if (vibrate && object->m_fVibroTime > 0.0f) {
        m.m[3][0] += VibrationOffset();
        m.m[3][1] += VibrationOffset();
    }
    return m;
}

void PushObjectTransform(CQXRenderer* renderer, const CGMatrix& matrix)
{
    renderer->PushTransform();
    renderer->MultWorldTransform(matrix);
    // ApplyTransforms puts the multiplied matrix into effect for the draws that follow.
    renderer->ApplyTransforms();
    renderer->SetDepthTest(false);
}

void PopObjectTransform(CQXRenderer* renderer)
{
    renderer->PopTransform();
    // The transforms are applied again so that later draws use the restored matrix.
    renderer->ApplyTransforms();
}

bool TextBoxHolds(const CGRect& box, const CGVector3& position, float x, float y)
{
    // The box is copied, so the stored box stays relative to the object.
    CGRect placed = box;
    placed.Offset({position.x, position.y, 0.0f});
    return placed.ContainsPoint({x, y});
}

bool DrawObjectTextLine(CQXRenderer* renderer, const CGLevelObject* object, CGImgFontR* font,
                        const CGVector3& position, const CGString& text, uint32_t argb, float alpha, uint32_t flags)
{
    if (!renderer || !font)
        return false;
    // The transform is pushed and popped even for empty text, and the call still answers true.
    PushObjectTransform(renderer, BuildTextObjectMatrix(object, position, true));
    if (text.HasText())
        font->DrawText(renderer, text.c_str(), text.GetLength(), 0.0f, 0.0f, 0.0f,
                       ObjectTextColor(object, argb, alpha), flags);
    PopObjectTransform(renderer);
    return true;
}

void DropHeldChild(CGLevelObject*& slot)
{
    // The callback runs on the child and cuts its links to the holder and the frame as the slot is
    // emptied.
    ReleaseBackLinked(slot, [](CGLevelObject& child) {
        child.SetParentObject(nullptr);
        child.SetLevelFrame(nullptr);
    });
}

void ClearHeldChild(CGLevelObject*& slot)
{
    // Clearing first empties the child's own held slots, so nothing inside it points back once it
    // is dropped.
    if (slot)
        slot->Clear();
    DropHeldChild(slot);
}

CGRect HalfExtentTextBox(int width, int height)
{
    CGRect box;
    // The halves come from shifting the ints: width 101 and height 24 give (-50, -12, 50, 12),
    // dropping the odd pixel.
    box.Set(static_cast<float>(-(width >> 1)), static_cast<float>(-(height >> 1)), static_cast<float>(width >> 1),
            static_cast<float>(height >> 1), 0.0f);
    return box;
}

bool MeasureTextBox(CGImgFontR* font, const CGString& text, CGRect& box)
{
    if (!font)
        return false;
    // Empty text measures a width of 0 but still takes the full line height.
    const int width = text.HasText() ? font->GetTextWidth(text.c_str(), text.GetLength()) : 0;
    box = HalfExtentTextBox(width, font->GetLineHeight());
    return true;
}

void ApplySolvedBits(CGLevelObject* object, bool solved)
{
    // Only bits that the object makes available are touched.
    const uint32_t bits = kSolvedStateBits & object->m_nAvailableFlags;
    // The old flags let OnFlagsChanged hear only real changes: if one of two bits was already set,
    // solving reports just the other one.
    const uint32_t before = object->m_nFlags;
    if (solved) {
        object->m_nFlags |= bits;
        object->OnFlagsChanged(bits & ~before, 0);
    } else {
        object->m_nFlags &= ~bits;
        object->OnFlagsChanged(0, bits & before);
    }
}

int32_t SaturatedAdd(int32_t a, int32_t b)
{
    // The sum is taken in 64 bits, where two int32 values cannot overflow; INT32_MAX + 1 comes
    // back as INT32_MAX.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum));
}

// An id without text answers true for every text, so an unnamed rule applies to all of them.
bool TextAnswers(const CGString& id, const char16_t* text) { return !id.HasText() || id.Compare(text) == 0; }

} // namespace QX20
