#pragma once
// A level object that holds one child in a slot of its own: the framed
// message's icon, the counter's anchor. The child shares its holder's frame
// and counts it as its parent; the holder lays itself out again whenever the
// child comes, goes or is relocalised.

#include "level/level_object.h"

namespace QX20 {

class CGHeldChildHolder : public CGLevelObject {
public:
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return PeekHeldChild() ? 1 : 0; }
    // Counted child at index 0, null otherwise.
    CGLevelObject* GetChild(int index) const override;
    // Replaces the child held; null is refused (the slot is then empty).
    bool AddChild(CGLevelObject* object) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGLevelObject* object) override;
    int IndexOfChild(const CGLevelObject* object) const override;
    // The child shares the holder's frame, whenever the holder gets one.
    bool SetLevelFrame(IGLVCAPI* frame) override;
    // The child first, so that its box is known to the layout.
    void Relocalise() override;

protected:
    // The class's own member that holds the child (counted).
    virtual CGLevelObject*& HeldChildSlot() = 0;
    // The relayout that follows a change of the child.
    virtual void OnHeldChildChanged() = 0;
    CGLevelObject* PeekHeldChild() const { return const_cast<CGHeldChildHolder*>(this)->HeldChildSlot(); }
};

} // namespace QX20
