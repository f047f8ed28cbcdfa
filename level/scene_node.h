#pragma once
// The scene-node operations that level objects and level frames share: the
// tree (parent, children, lookups by name, path and point), the world position,
// transform and alpha that children inherit, and the event entry. Frames and
// objects implement the same block, so an object's parent may be either.

#include <cstdint>

#include "core/controlable.h"
#include "core/math.h"

namespace QX20 {

class CGEvent;
class CGLevelObject;
class CGPtrArray;
class CGString;
class CGStringArray;

// What rules, frames and objects send each other events through.
class CGEventListener : public CGControlable {
public:
    // A receiver that acts on the event marks it processed.
    virtual void OnEvent(CGEvent* event) = 0;
};

// Every result named "counted" carries a new reference for the caller.
class IGLVCAPI : public CGEventListener {
public:
    virtual const char16_t* GetName() const = 0;
    virtual void SetName(const char16_t* name) = 0;
    // Appends the names of the events the node offers; whether the list is non-empty.
    virtual bool CollectEventNames(CGStringArray& list) = 0;
    virtual bool IsContainer() const = 0;
    // Counted: the node this one hangs in, or null.
    virtual IGLVCAPI* GetParent() const = 0;
    virtual int GetChildCount() const = 0;
    // Counted; null out of range.
    virtual CGLevelObject* GetChild(int index) const = 0;
    virtual bool AddChild(CGLevelObject* object) = 0;
    virtual bool InsertChild(int index, CGLevelObject* object) = 0;
    virtual bool RemoveChildAt(int index) = 0;
    virtual bool RemoveChild(CGLevelObject* object) = 0;
    virtual bool SwapChildren(int index1, int index2) = 0;
    virtual int IndexOfChild(const CGLevelObject* object) const = 0;
    virtual CGVector3 GetWorldPos() const = 0;
    virtual void GetWorldTransform(CGMatrix& out) const = 0;
    // Counted: the frame at a backslash-separated path of frame names.
    virtual IGLVCAPI* FindFrameByPath(const char16_t* path) = 0;
    // Counted: the object at the path.
    virtual CGLevelObject* FindByPath(const char16_t* path) = 0;
    // Counted: a child by name with all required and none of the excluded flags.
    virtual CGLevelObject* FindChildExcept(const char16_t* name, uint32_t required, uint32_t excluded) = 0;
    virtual CGLevelObject* FindChildWithFlags(const char16_t* name, uint32_t required) = 0;
    virtual CGLevelObject* FindChild(const char16_t* name) = 0;
    // Counted: the nearest child with the required flags hit at the point.
    virtual CGLevelObject* ChildAtPoint(float x, float y, uint32_t required) = 0;
    // Append (counted) the children with the required flags (hit at the point),
    // sorted nearest first; answer the array's count.
    virtual int CollectChildrenAtPoint(CGPtrArray& out, float x, float y, uint32_t required) = 0;
    virtual int CollectChildren(CGPtrArray& out, uint32_t required) = 0;
    virtual bool GetPath(CGString& out) const = 0;
    virtual void SortByZ(bool ascending) = 0;
    virtual float GetSortZ() const = 0;
    virtual float GetWorldAlpha() const = 0;
};

} // namespace QX20
