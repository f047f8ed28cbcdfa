#pragma once
// The concentric rings puzzle: a picture cut into rings, each turned about
// the common centre by clicks and drags until all stand at one angle. Its
// rings are plain records read from the level, not editor objects; a skip
// ends play at once.

#include <cstdint>
#include <vector>

#include "core/ref_counter.h"
#include "puzzles/kit/ring_puzzle.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

class CGGameRingsLevelObject : public CGRingPuzzleObject {
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kClassID = 1098;

    struct CGRing {
        CRefPtr<CGExpSimpleGeometryR> pNormal;
        CRefPtr<CGExpSimpleGeometryR> pOver;
        float fAngle = 0.0f;
    };

    CGGameRingsLevelObject();
    ~CGGameRingsLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to no rings; the base's links are dropped too.
    void Clear() override;
    bool Serialize(CGRecord& r) override;
    // Every ring to 0 and the solved signal; nothing once solved.
    void SkipGame() override;

    int32_t GetRingCount() const override { return static_cast<int32_t>(m_arrRings.size()); }
    CGExpSimpleGeometryR* RingNormal(int32_t i) const override;
    CGExpSimpleGeometryR* RingOver(int32_t i) const override;
    float* RingAngle(int32_t i) override;
    void SwapRings(int32_t i, int32_t j) override;

    // A ring added by tools and tests (the record is the only other source).
    void AddRing(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over, float angle = 0.0f);

    QX_DECLARE_EDIT_PARAMS();

private:
    bool SerializeRings(CGRecord& r, std::vector<bool>& kept);

    std::vector<CGRing> m_arrRings;
};

} // namespace QX20
