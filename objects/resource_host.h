#pragma once
// A level object that holds one resource (a particle system, an effect, a
// sprite animation, a sound palette): the device's resource events and the
// level's sound pause and resume go to the resource, and a placed holder draws
// it under its draw matrix. The resources take the same calls with their own
// signatures (with or without the renderer, an alpha set or forced, sounds
// paused or suspended): the host makes the call the resource declares, and an
// event it declares nothing for stays the base's.
//
// A class names its resource through GetHostedResource and builds its host
// once, in its own source where the resource is complete; its header declares
// the host `extern template`, so that no source that sees only a forward
// declaration builds it (and would choose no calls).

#include <concepts>

#include "level/level_object.h"
#include "objects/placed_object.h"
#include "objects/pulse_matrix.h"
#include "render/renderer.h"

namespace QX20 {

template <class T, class Base = CGPlacedLevelObject>
class CGResourceHost : public Base {
public:
    using Base::Base;

    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void PauseSounds() override;
    void ResumeSounds() override;
    // Under the draw matrix with the vibration added, at the world alpha; false
    // without a renderer or a resource, else the resource's answer. A holder
    // without a placement draws nothing.
    bool Draw(CQXRenderer* renderer) override;

protected:
    // Without a new reference; null while there is none.
    virtual T* GetHostedResource() const = 0;

private:
    T* Hosted() const
    {
        static_assert(sizeof(T) > 0, "the host is built where its resource is complete");
        return GetHostedResource();
    }
};

template <class T, class Base>
void CGResourceHost<T, Base>::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    T* r = Hosted();
    if constexpr (requires { r->OnCreateResources(renderer, type); }) {
        if (r)
            r->OnCreateResources(renderer, type);
    } else if constexpr (requires { r->OnCreateResources(type); }) {
        if (r)
            r->OnCreateResources(type);
    } else {
        Base::OnCreateResources(renderer, type);
    }
}

template <class T, class Base>
void CGResourceHost<T, Base>::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    T* r = Hosted();
    if constexpr (requires { r->OnReleaseResources(renderer, type); }) {
        if (r)
            r->OnReleaseResources(renderer, type);
    } else if constexpr (requires { r->OnReleaseResources(type); }) {
        if (r)
            r->OnReleaseResources(type);
    } else {
        Base::OnReleaseResources(renderer, type);
    }
}

template <class T, class Base>
void CGResourceHost<T, Base>::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    T* r = Hosted();
    if constexpr (requires { r->CreateDeviceResources(renderer); }) {
        if (r)
            r->CreateDeviceResources(renderer);
    } else if constexpr (requires { r->CreateDeviceResources(); }) {
        if (r)
            r->CreateDeviceResources();
    } else {
        Base::CreateDeviceResources(renderer, soundManager);
    }
}

template <class T, class Base>
void CGResourceHost<T, Base>::PauseSounds()
{
    T* r = Hosted();
    if constexpr (requires { r->PauseSounds(); }) {
        if (r)
            r->PauseSounds();
    } else if constexpr (requires { r->SuspendAll(); }) {
        if (r)
            r->SuspendAll();
    } else {
        Base::PauseSounds();
    }
}

template <class T, class Base>
void CGResourceHost<T, Base>::ResumeSounds()
{
    T* r = Hosted();
    if constexpr (requires { r->ResumeSounds(); }) {
        if (r)
            r->ResumeSounds();
    } else if constexpr (requires { r->ResumeAll(); }) {
        if (r)
            r->ResumeAll();
    } else {
        Base::ResumeSounds();
    }
}

template <class T, class Base>
bool CGResourceHost<T, Base>::Draw(CQXRenderer* renderer)
{
    if constexpr (!std::derived_from<Base, CGPlacedLevelObject>) {
        return Base::Draw(renderer);
    } else {
        T* r = Hosted();
        if (!renderer || !r)
            return false;
        CGMatrix m = this->GetDrawMatrix();
        ApplyVibration(this, m);
        renderer->PushTransform();
        renderer->MultWorldTransform(m);
        const float alpha = this->GetWorldAlpha();
        if constexpr (requires { r->SetAlpha(alpha); })
            r->SetAlpha(alpha);
        else
            r->m_fForcedAlpha = alpha;
        bool drawn = false;
        if constexpr (requires { r->Draw(renderer); })
            drawn = r->Draw(renderer);
        else
            drawn = r->Draw();
        renderer->PopTransform();
        return drawn;
    }
}

} // namespace QX20
