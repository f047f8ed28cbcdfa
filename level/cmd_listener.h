#pragma once
// What the root (inventory) frame tells the HUD controls that show it.

#include <cstdint>

#include "core/math.h"

namespace QX20 {

class CGLevelObject;

// The listener codes as the engine sends them.
enum EGLevelCmd : int32_t {
    EGLC_InventoryChanged = 0,     // the object list changed: refresh
    EGLC_PlaceItem = 1,            // argument: an InventoryPlaceQuery to fill in
    EGLC_ActiveFrameSwitched = 2,  // a command switched the active frame
    EGLC_ItemStateChanged = 3,     // a silhouette item's object is in the scene again
    EGLC_HighlightItem = 4,        // with an item: highlight it; without: a flight begins
    EGLC_ItemReceivesFlight = 5,   // an item already shown is about to receive a flight
    EGLC_ArrangeItems = 6,
};

// The question of an add-to-inventory flight: the executor fills the first two
// fields and zeroes the rest, an inventory answers the last three.
struct InventoryPlaceQuery {
    int32_t m_nPosType = 0;
    int32_t m_nQueryKind = 2;
    CGRect m_rcSlot;
    int32_t m_nChildIndex = 0;
    int32_t m_nOrder = 0;
};

class IGCmdListener {
public:
    virtual void OnLevelCmd(int32_t code, CGLevelObject* object, void* argument) = 0;

protected:
    ~IGCmdListener() = default;
};

} // namespace QX20
