#pragma once
// What the turned-piece tests (the clock and both pipe puzzles) share: a
// rectangle of any extent about a geometry's own origin, so that a turn of
// an asymmetric piece can be seen in a point test, and a puzzle that keeps
// every flag report it is given.

#include <cstdint>
#include <vector>

#include "placement_support.h"

namespace placementtest {

// A drawable whose triangles cover left..right x top..bottom about its own
// origin (depth 0), placed by its matrix at home (home.z its depth).
inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> Box(float left, float top, float right, float bottom,
                                                    QX20::CGVector3 home = {})
{
    using namespace QX20;
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(u"box");
    CGMatrix m;
    m.SetIdentity();
    m.SetTranslationVec(home);
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto v = [](float x, float y) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.color = 0xFFFFFFFFu;
        return p;
    };
    group->AddFace({{v(left, top), v(right, top), v(right, bottom)}});
    group->AddFace({{v(left, top), v(right, bottom), v(left, bottom)}});
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), Holder(), false));
}

// One flags report: the bits newly set and newly cleared.
struct FlagReport {
    uint32_t set;
    uint32_t cleared;
    bool operator==(const FlagReport&) const = default;
};

// A puzzle that keeps every flags report.
template <class T>
class Reporting : public T {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        m_arrReports.push_back({set, cleared});
        T::OnFlagsChanged(set, cleared);
    }
    int SolvedSignals() const
    {
        int n = 0;
        for (const FlagReport& r : m_arrReports)
            n += (r.set & QX20::kSolvedStateBits) != 0 ? 1 : 0;
        return n;
    }
    std::vector<FlagReport> m_arrReports;
};

} // namespace placementtest
