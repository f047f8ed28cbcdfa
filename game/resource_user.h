#pragma once
// Something the program shows that holds device resources of its own: it
// lets go of a class of them before the renderer's device is reset (a mode
// switch, a lost device) and makes them again after. The application object
// passes the renderer's resource events on to every user it knows.

#include "render/render_callback.h"

namespace QX20 {
class CQXRenderer;
}

class IResourceUser {
public:
    virtual void OnFreeResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) = 0;
    virtual void OnRecreateResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) = 0;

protected:
    ~IResourceUser() = default;
};
