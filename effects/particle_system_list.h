#pragma once
// Placed particle systems: short-lived emitters that puzzles and controls show
// at run-time positions (a burst where a piece lands), each with a name and a
// keep flag. The list updates them, draws each moved to its position and
// drops those that have finished unless they are kept. The owner embeds the
// list; the systems it wants to keep go into its own record through
// WriteParticleSystem.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "effects/particle_system.h"

namespace QX20 {

class CGRecord;
class CQXRenderer;

struct CGPSInstance {
    CGPSInstance() = default;
    ~CGPSInstance() { AssignRef(m_pPS, nullptr); }
    CGPSInstance(const CGPSInstance&) = delete;
    CGPSInstance& operator=(const CGPSInstance&) = delete;

    CGString m_strName;  // may have no text
    CGVector3 m_vPos;
    bool m_blKeep = false;  // stays in the list after its system has finished
    CParticleSystem* m_pPS = nullptr;  // counted
};

class CGPSInstanceArray {
public:
    CGPSInstanceArray() = default;
    ~CGPSInstanceArray() { Clear(); }
    CGPSInstanceArray(const CGPSInstanceArray&) = delete;
    CGPSInstanceArray& operator=(const CGPSInstanceArray&) = delete;

    // Appends an entry holding a new reference to the system; false for null.
    bool Add(CParticleSystem* system, const CGVector3& position, const char16_t* name, bool keep);
    // Updates every system, last to first, and drops each that is no longer
    // alive afterwards unless it is kept.
    void Update(float dt);
    // Each system with the given alpha (which it keeps), moved to its entry's position.
    void Draw(CQXRenderer* renderer, float alpha);
    void ResetAll();
    // Each system's device resources, with the renderer's resource type.
    void CreateDeviceResources();
    void OnCreateResources(EDXResourceType type);
    void OnReleaseResources(EDXResourceType type);

    bool SetPosition(int i, const CGVector3& position);
    // The zero vector out of range.
    CGVector3 GetPosition(int i) const;
    // With a new reference, or null.
    CParticleSystem* GetPS(int i) const;
    // Null out of range or for a name without text.
    const char16_t* GetName(int i) const;
    // The first entry whose name equals the text (exactly); an entry without
    // a name equals any text, as strings compare everywhere. -1 for none or null.
    int FindByName(const char16_t* name) const;
    bool RemoveAt(int i);
    void Clear() { m_arrEntries.DeleteAll(); }
    int GetCount() const { return static_cast<int>(m_arrEntries.GetCount()); }

private:
    CGPSInstance* At(int i) const { return i >= 0 ? m_arrEntries.PtrAt(static_cast<uint32_t>(i)) : nullptr; }

    CGOwnedArray<CGPSInstance> m_arrEntries;
};

// The system's record (kind first) for an owner's own record; false for null
// or when the write fails.
bool WriteParticleSystem(CGRecord& r, const CParticleSystem* system);

} // namespace QX20
