#pragma once
// What the button and the lever share about their pictures: the record of a
// fixed number of geometry slots, the merged bounds of several pictures and
// the position of the picture shown.

#include "core/edit_params.h"
#include "core/math.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

class CGRecord;

// int32 count, then per entry an int32 presence word and a geometry record.
// Writing stores slotCount entries; reading keeps the first slotCount, made
// on the record's renderer (built at once when the record loads now), and
// reads and lets go of the rest, so the stream stays in step. A count beyond
// the bytes left, or a geometry that cannot be read, fails the record.
bool SerializeGeometrySlots(CGRecord& r, CGExpSimpleGeometryR** slots, int slotCount);

// The merged transformed bounds of the pictures added, starting from the first
// one that has bounds.
class CGGeometryBounds {
public:
    void Add(const CGExpSimpleGeometryR* geometry, const CGMatrix& m);
    bool Any() const { return m_blAny; }
    // The merged rectangle; with no picture, an empty one at the origin.
    CGRect Result(const CGVector3& origin) const;

private:
    CGRect m_Rect;
    bool m_blAny = false;
};

// The position a control reports: its position moved by the origin of the
// picture it shows now (where the picture's matrix puts the point 0), its
// position alone without one.
CGVector3 ShownPicturePosition(const CGVector3& pos, const CGExpSimpleGeometryR* shown);

// Editor accessors of one picture slot of an owner C with GetGeometry(slot)
// and SetGeometry(slot, geometry): reading gives the held picture (null
// allowed); setting lets go of it and keeps the given one, refusing an object
// that is not a drawable geometry.
template <class C, int Slot>
bool GetGeometrySlotParam(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetObject(static_cast<const C*>(self)->GetGeometry(Slot));
    return true;
}
template <class C, int Slot>
bool SetGeometrySlotParam(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    CEditParams* given = in.PeekObject();
    auto* typed = given ? dynamic_cast<CGExpSimpleGeometryR*>(given) : nullptr;
    if (given && !typed)
        return false;
    static_cast<C*>(self)->SetGeometry(Slot, typed);
    return true;
}
template <class C, int Slot>
constexpr CEditParamDesc EditParamGeometrySlot(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Object, caption, &GetGeometrySlotParam<C, Slot>, &SetGeometrySlotParam<C, Slot>)
        .EditFlags(CGExpSimpleGeometryR::kClassID);
}

} // namespace QX20
