/*
 * Base behaviour of an engine-run handler: it holds its own references to level objects and passes
 * events on to them, while the plain kind draws nothing, reports stage 0 and counts as finished at
 * once.
 */
#include "level/sys_handler.h"

#include "level/level_object.h"

namespace QX20 {

CGSysHandler::~CGSysHandler() { m_arrObjects.ReleaseAll(); }

void CGSysHandler::CleanUp() { m_arrObjects.ReleaseAll(); }

bool CGSysHandler::AddObject(CGLevelObject* object) { return object && m_arrObjects.AddObject(object); }

void CGSysHandler::RemoveAllObjects() { m_arrObjects.ReleaseObjects(); }

bool CGSysHandler::Draw(CQXRenderer*) { return false; }

int CGSysHandler::Update(int32_t, int, float) { return 0; }

void CGSysHandler::OnEvent(CGEvent* event)
{
    // A receiver may drop the handler's objects while it reacts: walk a copy
    // of the references.
    const int n = GetObjectCount();
    // n caps the walk at the starting count, and the live count ends it early if a receiver shrank
    // the array.
    for (int i = 0; i < n && i < GetObjectCount(); ++i) {
        // Share takes a reference of its own, so the object stays alive through its OnEvent even
        // if the array releases it meanwhile.
        CRefPtr<CGLevelObject> object = CRefPtr<CGLevelObject>::Share(GetObjectAt(i));
        if (object)
            object->OnEvent(event);
    }
}

void CGSysHandler::Finish(int) {}

CGLevelObject* CGSysHandler::GetObjectAt(int i) const
{
    // Negative indices answer null without touching the array.
    return i >= 0 ? m_arrObjects.ObjectAt(static_cast<uint32_t>(i)) : nullptr;
}

} // namespace QX20
