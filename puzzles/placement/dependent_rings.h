#pragma once
// The dependent rings puzzle: concentric rings turned by clicks and drags
// until all stand at one angle, where a dragged ring takes the rings named in
// its dependences along, each by its own factor. Clicks turn one ring only.
// Its skip turns every ring to 0 and signals solved, yet leaves play open
// until a release or leave finds the rings aligned.

#include <cstdint>

#include "core/edit_params.h"
#include "level/ref_list.h"
#include "puzzles/kit/ring_puzzle.h"

namespace QX20 {

class CGGameDependentRingsLevelObject : public CGRingPuzzleObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 1123;

    // A ring that follows a drag of the ring holding it.
    class CGDependentRingElementData : public CEditParams {
    public:
        static constexpr int kClassID = 1126;
        // Index and factor.
        static constexpr uint32_t kRecordBytes = 8;

        int GetClassID() const override { return kClassID; }
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        int32_t m_nRingIndex = 0;
        float m_fRotationFactor = 1.0f;
    };

    class CGRingElement : public CEditParams {
    public:
        static constexpr int kClassID = 1124;
        // Angle, two presence words and the dependence count.
        static constexpr uint32_t kMinRecordBytes = 16;

        CGRingElement() = default;
        ~CGRingElement() override;
        CGRingElement(const CGRingElement&) = delete;
        CGRingElement& operator=(const CGRingElement&) = delete;

        int GetClassID() const override { return kClassID; }
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        CGExpSimpleGeometryR* m_pGeometryNorm = nullptr;  // counted
        CGExpSimpleGeometryR* m_pGeometryOver = nullptr;  // counted
        CGRefList<CGDependentRingElementData> m_arrDependences;
        float m_fAngle = 0.0f;
    };

    CGGameDependentRingsLevelObject();
    ~CGGameDependentRingsLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to no rings; the base's links are dropped too.
    void Clear() override;
    bool Serialize(CGRecord& r) override;
    // Every ring to 0 and the solved signal; play stays open.
    void SkipGame() override;

    int32_t GetRingCount() const override { return m_arrRings.GetCount(); }
    CGExpSimpleGeometryR* RingNormal(int32_t i) const override;
    CGExpSimpleGeometryR* RingOver(int32_t i) const override;
    float* RingAngle(int32_t i) override;
    void SwapRings(int32_t i, int32_t j) override { m_arrRings.Swap(i, j); }

    // A ring added by tools and tests; the element it answers is the list's.
    CGRingElement* AddRing(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over, float angle = 0.0f);
    // The ring `ring` takes `other` along by factor.
    bool AddDependence(int32_t ring, int32_t other, float factor);

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<CGRingElement> m_arrRings;

protected:
    void OnRingDragged(int32_t ring, float delta, float sign, float widthInverse360) override;
};

} // namespace QX20
