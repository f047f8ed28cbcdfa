/*
 * Keeps placed sprite animations: Add gives each entry a counted reference to a shared animation,
 * a position and a play count. Update advances each animation and counts down plays, and Draw
 * moves each animation to its position. The resource calls pass straight to each animation, so an
 * animation added twice is advanced twice per Update.
 */
#include "effects/sprite_anim_list.h"

#include <new>

#include "render/renderer.h"

namespace QX20 {

bool CGSpriteAnimInstanceArray::Add(CGSpriteAnimation* anim, const CGVector3& position, int playCount)
{
    if (!anim)
        return false;
    auto* entry = new (std::nothrow) CGSpriteAnimInstance;
    if (!entry)
        return false;
    AssignRef(entry->m_pAnim, anim);
    entry->m_vPos = position;
    entry->m_nPlayCount = playCount;
    // On refusal, deleting the entry drops the reference just taken through its destructor.
    if (!m_arrEntries.Add(entry)) {
        delete entry;
        return false;
    }
    return true;
}

void CGSpriteAnimInstanceArray::Update(float dt)
{
    // Backwards, so removing an entry leaves the indices still to visit valid.
    for (int i = GetCount() - 1; i >= 0; --i) {
        CGSpriteAnimInstance* entry = GetAt(i);
        // An entry added with a count of 0 is removed before its animation is ever advanced.
        if (entry->m_nPlayCount == 0) {
            RemoveAt(i);
            continue;
        }
        entry->m_pAnim->Update(dt, nullptr, nullptr);
        // Ended is raised only in the update that passes the end, so each pass uses one play: a
        // count of 2 is removed at the second.
        if (!(entry->m_pAnim->GetFlags() & SpriteAnim_Ended))
            continue;
        // A negative count stays negative: the entry plays until the owner clears it.
        if (entry->m_nPlayCount > 0 && --entry->m_nPlayCount == 0)
            RemoveAt(i);
    }
}

void CGSpriteAnimInstanceArray::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        CGSpriteAnimInstance* entry = GetAt(i);
        // Push and pop keep one entry's translation from reaching the next entry.
        renderer->PushTransform();
        CGMatrix at;
        at.SetTranslationVec(entry->m_vPos);
        renderer->MultWorldTransform(at);
        entry->m_pAnim->Draw(renderer);
        renderer->PopTransform();
    }
}

void CGSpriteAnimInstanceArray::CreateDeviceResources(CQXRenderer* renderer)
{
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->m_pAnim->CreateDeviceResources(renderer);
}

void CGSpriteAnimInstanceArray::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->m_pAnim->OnCreateResources(renderer, type);
}

void CGSpriteAnimInstanceArray::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->m_pAnim->OnReleaseResources(renderer, type);
}

bool CGSpriteAnimInstanceArray::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount())
        return false;
    // Take hands the entry back out of the array, and its destructor releases the animation.
    delete m_arrEntries.Take(static_cast<uint32_t>(i));
    return true;
}

} // namespace QX20
