/*
 * Maps the generic container calls onto the one slot a subclass supplies. Index 0 is the only
 * position, the slot holds a counted reference, and each change to the slot is followed by the
 * subclass's relayout.
 */
#include "objects/held_child_holder.h"

#include "objects/text_object_common.h"

namespace QX20 {

CGLevelObject* CGHeldChildHolder::GetChild(int index) const
{
    CGLevelObject* child = PeekHeldChild();
    if (index != 0 || !child)
        return nullptr;
    // The caller receives its own reference to the child and must release it.
    child->AddRef();
    return child;
}

bool CGHeldChildHolder::AddChild(CGLevelObject* object)
{
    CGLevelObject*& slot = HeldChildSlot();
    // Adding the child already held succeeds at once, so it is not dropped and relaid out first.
    if (object == slot && object)
        return true;
    DropHeldChild(slot);
    if (!object)
        return false;
    object->AddRef();
    slot = object;
    object->SetLevelFrame(GetLevelFrame());
    object->SetParentObject(this);
    OnHeldChildChanged();
    return true;
}

bool CGHeldChildHolder::RemoveChildAt(int index)
{
    CGLevelObject*& slot = HeldChildSlot();
    if (index != 0 || !slot)
        return false;
    DropHeldChild(slot);
    OnHeldChildChanged();
    return true;
}

bool CGHeldChildHolder::RemoveChild(CGLevelObject* object)
{
    return object && object == PeekHeldChild() && RemoveChildAt(0);
}

int CGHeldChildHolder::IndexOfChild(const CGLevelObject* object) const
{
    return object && object == PeekHeldChild() ? 0 : -1;
}

bool CGHeldChildHolder::SetLevelFrame(IGLVCAPI* frame)
{
    if (CGLevelObject* child = PeekHeldChild())
        child->SetLevelFrame(frame);
    return CGLevelObject::SetLevelFrame(frame);
}

void CGHeldChildHolder::Relocalise()
{
    if (CGLevelObject* child = PeekHeldChild())
        child->Relocalise();
    OnHeldChildChanged();
}

} // namespace QX20
