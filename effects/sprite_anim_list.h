#pragma once
// Placed sprite animations: short-lived animations that puzzles and controls
// show at run-time positions, each dropped after it has played a given number
// of times. The owner embeds the list; it has no record of its own.

#include <cstdint>

#include "core/math.h"
#include "core/typed_array.h"
#include "effects/sprite_anim.h"

namespace QX20 {

struct CGSpriteAnimInstance {
    CGSpriteAnimInstance() = default;
    ~CGSpriteAnimInstance() { AssignRef(m_pAnim, nullptr); }
    CGSpriteAnimInstance(const CGSpriteAnimInstance&) = delete;
    CGSpriteAnimInstance& operator=(const CGSpriteAnimInstance&) = delete;

    // The entry's animation with a new reference, or null.
    CGSpriteAnimation* GetAnim() const
    {
        if (m_pAnim)
            m_pAnim->AddRef();
        return m_pAnim;
    }

    CGVector3 m_vPos;
    CGSpriteAnimation* m_pAnim = nullptr;  // counted
    // 0 removes the entry at the next update; a negative count never reaches 0.
    int m_nPlayCount = 0;
};

class CGSpriteAnimInstanceArray {
public:
    CGSpriteAnimInstanceArray() = default;
    ~CGSpriteAnimInstanceArray() { Clear(); }
    CGSpriteAnimInstanceArray(const CGSpriteAnimInstanceArray&) = delete;
    CGSpriteAnimInstanceArray& operator=(const CGSpriteAnimInstanceArray&) = delete;

    // Appends an entry holding a new reference to the animation itself (not a
    // copy, not restarted); false for null.
    bool Add(CGSpriteAnimation* anim, const CGVector3& position, int playCount);
    // Advances every entry, last to first, and drops those whose plays are used up.
    void Update(float dt);
    // Each animation moved to its entry's position; no alpha is applied here.
    void Draw(CQXRenderer* renderer);
    void CreateDeviceResources(CQXRenderer* renderer);
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type);
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type);
    bool RemoveAt(int i);
    void Clear() { m_arrEntries.DeleteAll(); }

    int GetCount() const { return static_cast<int>(m_arrEntries.GetCount()); }
    // Null out of range.
    CGSpriteAnimInstance* GetAt(int i) const { return i >= 0 ? m_arrEntries.PtrAt(static_cast<uint32_t>(i)) : nullptr; }

private:
    CGOwnedArray<CGSpriteAnimInstance> m_arrEntries;
};

} // namespace QX20
