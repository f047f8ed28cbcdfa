#pragma once
// Graphics tests run once per span-loop variant: each case selects its
// variant (skipped where the processor lacks it) and puts the machine's
// choice back afterwards.

#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/gfx_span.h"

namespace qxtest {

class SpanIsaTest : public ::testing::TestWithParam<qxplat::gfxspan::SpanIsa> {
protected:
    void SetUp() override {
        m_saved = qxplat::gfxspan::ActiveSpanIsa();
        if (!qxplat::gfxspan::SelectSpanIsa(GetParam()))
            GTEST_SKIP() << qxplat::gfxspan::SpanIsaName(GetParam()) << " not available here";
    }
    void TearDown() override { qxplat::gfxspan::SelectSpanIsa(m_saved); }

private:
    qxplat::gfxspan::SpanIsa m_saved = qxplat::gfxspan::SpanIsa::kScalar;
};

inline std::string SpanIsaParamName(const ::testing::TestParamInfo<qxplat::gfxspan::SpanIsa>& info) {
    return qxplat::gfxspan::SpanIsaName(info.param);
}

// Every variant, the plain loops first.
inline auto EverySpanIsa() {
    using qxplat::gfxspan::SpanIsa;
    return ::testing::Values(SpanIsa::kScalar, SpanIsa::kSse2, SpanIsa::kAvx2, SpanIsa::kAvx512);
}

} // namespace qxtest
