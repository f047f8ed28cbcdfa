#pragma once
// What the button and the lever share about their pictures: the record of a
// fixed number of geometry slots and the merged bounds of several pictures.

#include "core/math.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CGRecord;
class CQXRenderer;

// int32 count, then per entry an int32 presence word and a geometry record.
// Writing stores slotCount entries; reading keeps the first slotCount and
// reads and lets go of the rest, so the stream stays in step. A count beyond
// the bytes left, or a geometry that cannot be read, fails the record.
bool SerializeGeometrySlots(CGRecord& r, CGExpSimpleGeometryR** slots, int slotCount, CQXRenderer* renderer,
                            bool loadNow);

// Smallest left and top, largest right and bottom.
void MergeRect(CGRect& into, const CGRect& other);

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

} // namespace QX20
