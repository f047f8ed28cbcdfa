/*
 * Keeps an owned list of entries, each pairing a counted particle system with a position, an
 * optional name and a keep flag. Add takes a reference to the system, and the entry's destructor
 * gives it back when RemoveAt, Clear or the list's destructor deletes the entry. Update advances
 * every system and removes finished ones that are not kept. Draw places each system inside its own
 * pushed transform. The resource calls hand each notice on to every system unchanged. Accessors
 * check the entry At returns before they touch it.
 */
#include "effects/particle_system_list.h"

#include <new>

#include "core/record.h"
#include "render/renderer.h"

namespace QX20 {

bool CGPSInstanceArray::Add(CParticleSystem* system, const CGVector3& position, const char16_t* name, bool keep)
{
    if (!system)
        return false;
    // A nothrow allocation, so running out of memory makes Add return false instead of throwing.
    auto* entry = new (std::nothrow) CGPSInstance;
    if (!entry)
        return false;
    AssignRef(entry->m_pPS, system);
    entry->m_vPos = position;
    if (name)
        entry->m_strName.Assign(name);
    entry->m_blKeep = keep;
    // If the array cannot take the entry, deleting it runs the destructor, which releases the
    // reference taken above, so a failed Add leaves the system's count where it was.
    if (!m_arrEntries.Add(entry)) {
        delete entry;
        return false;
    }
    return true;
}

void CGPSInstanceArray::Update(float dt)
{
    // Backwards, so removing an entry leaves the indices still to visit valid.
    for (int i = GetCount() - 1; i >= 0; --i) {
        CGPSInstance* entry = At(i);
        entry->m_pPS->Update(dt, nullptr, nullptr);
        // A kept entry stays in the list even after its system has stopped being alive, so Draw
        // keeps drawing it.
        if (!entry->m_pPS->IsAlive() && !entry->m_blKeep)
            RemoveAt(i);
    }
}

void CGPSInstanceArray::Draw(CQXRenderer* renderer, float alpha)
{
    if (!renderer)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        CGPSInstance* entry = At(i);
        // Pushing before the multiply lets PopTransform undo this entry's translation, so each
        // entry starts from the same world transform.
        renderer->PushTransform();
        CGMatrix at;
        at.SetTranslationVec(entry->m_vPos);
        renderer->MultWorldTransform(at);
        // Drawing without a material's own transform step sees the placement too.
        renderer->ApplyTransforms();
        entry->m_pPS->SetAlpha(alpha);
        entry->m_pPS->Draw();
        renderer->PopTransform();
    }
    if (GetCount() > 0)
        renderer->ApplyTransforms();  // the device's transform back to the world's
}

void CGPSInstanceArray::ResetAll()
{
    for (int i = 0; i < GetCount(); ++i)
        At(i)->m_pPS->Reset();
}

void CGPSInstanceArray::CreateDeviceResources()
{
    for (int i = 0; i < GetCount(); ++i)
        At(i)->m_pPS->CreateDeviceResources();
}

void CGPSInstanceArray::OnCreateResources(EDXResourceType type)
{
    for (int i = 0; i < GetCount(); ++i)
        At(i)->m_pPS->OnCreateResources(type);
}

void CGPSInstanceArray::OnReleaseResources(EDXResourceType type)
{
    for (int i = 0; i < GetCount(); ++i)
        At(i)->m_pPS->OnReleaseResources(type);
}

bool CGPSInstanceArray::SetPosition(int i, const CGVector3& position)
{
    CGPSInstance* entry = At(i);
    if (!entry)
        return false;
    entry->m_vPos = position;
    return true;
}

CGVector3 CGPSInstanceArray::GetPosition(int i) const
{
    const CGPSInstance* entry = At(i);
    return entry ? entry->m_vPos : CGVector3{};
}

CParticleSystem* CGPSInstanceArray::GetPS(int i) const
{
    const CGPSInstance* entry = At(i);
    if (!entry)
        return nullptr;
    // The caller owns the added reference and must release it.
    entry->m_pPS->AddRef();
    return entry->m_pPS;
}

const char16_t* CGPSInstanceArray::GetName(int i) const
{
    const CGPSInstance* entry = At(i);
    return entry && entry->m_strName.HasText() ? entry->m_strName.c_str() : nullptr;
}

int CGPSInstanceArray::FindByName(const char16_t* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (!At(i)->m_strName.HasText() || At(i)->m_strName.Compare(name) == 0)
            return i;
    return -1;
}

bool CGPSInstanceArray::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount())
        return false;
    // Take hands over ownership of the entry, and deleting it releases the system through
    // CGPSInstance's destructor.
    delete m_arrEntries.Take(static_cast<uint32_t>(i));
    return true;
}

bool WriteParticleSystem(CGRecord& r, const CParticleSystem* system)
{
    // The record must be in writing mode, and its Ok state is checked after Serialize as well.
    // Serialize is called through const_cast because it is not const.
    return system && r.IsWriting() && const_cast<CParticleSystem*>(system)->Serialize(r) && r.Ok();
}

} // namespace QX20
