/*
 * Defines Release, which deletes the object once its count falls to zero or below.
 */
#include "core/ref_counter.h"

namespace QX20 {

CRefCounter::~CRefCounter() = default;

int CRefCounter::Release() {
    // The new count is kept in a local, so the answer reads nothing from a deleted object.
    const int count = --m_nRefCount;
    if (count <= 0)
        delete this;
    return count;
}

} // namespace QX20
