#pragma once
// A short-lived process that the rule engine runs beside its rules (a flight
// of one object onto another). The engine owns the running handlers, updates
// them every tick, draws them over the scene and deletes them once finished.
// Handlers have no record: they are never saved.

#include <cstdint>

#include "core/typed_array.h"

namespace QX20 {

class CGEvent;
class CGLevelObject;
class CQXRenderer;

enum EGSysHandlerKind : int32_t {
    EGSHK_Plain = 0,
    EGSHK_Replace = 1,
};

class CGSysHandler {
public:
    CGSysHandler() = default;
    virtual ~CGSysHandler();
    CGSysHandler(const CGSysHandler&) = delete;
    CGSysHandler& operator=(const CGSysHandler&) = delete;

    // Releases every held object and frees the block.
    virtual void CleanUp();
    // Appends with a reference of its own; false for null.
    virtual bool AddObject(CGLevelObject* object);
    // Releases every held object and keeps the block.
    virtual void RemoveAllObjects();
    // The plain handler draws nothing.
    virtual bool Draw(CQXRenderer* renderer);
    // The stage after the update; the plain handler has none.
    virtual int Update(int32_t stamp, int index, float dt);
    // A plain handler is done after its first update.
    virtual bool IsFinished() const { return true; }
    // Gives the event to every held object.
    virtual void OnEvent(CGEvent* event);
    // Runs the remaining stages at once; the plain handler has none.
    virtual void Finish(int index);
    // Counted: the object that the handler moves, for the name-stem search of
    // the rule engine; a plain handler moves nothing.
    virtual CGLevelObject* GetFlyObject() const { return nullptr; }

    int GetKind() const { return m_nKind; }
    int GetObjectCount() const { return static_cast<int>(m_arrObjects.GetCount()); }
    CGLevelObject* GetObjectAt(int i) const;

protected:
    explicit CGSysHandler(int32_t kind) : m_nKind(kind) {}

    int32_t m_nKind = EGSHK_Plain;
    CGRefArray<CGLevelObject> m_arrObjects;
};

} // namespace QX20
