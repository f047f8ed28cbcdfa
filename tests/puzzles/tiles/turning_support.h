#pragma once
// What the turning puzzles' tests share: a whole object written and read
// through the factory, the base part of a fresh object by the base writer,
// command events as a level sends them, a subclass that counts solved
// signals, drawable squares and their geometry bytes, and a solver of the
// rotating groups.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "core/crt.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "support/whole_records.h"

namespace turningtest {

using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

// Records through the factory and counted solved signals, shared with the
// placement puzzles' tests.
using qxtest::BasePart;
using qxtest::Counting;
using qxtest::GeometryBytes;
using qxtest::MakeCounting;
using qxtest::ReadWhole;
using qxtest::Rect;
using qxtest::WriteWhole;

// A square of half side half around its own origin, drawable on the holder
// (a renderer without a device).
inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> Square(QX20::CQXRenderer* holder, float half)
{
    using namespace QX20;
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(u"square");
    CGMatrix m;
    m.SetIdentity();
    g->SetMatrix(m);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto v = [](float x, float y) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.color = 0xFFFFFFFFu;
        return p;
    };
    group->AddFace({{v(-half, -half), v(half, -half), v(half, half)}});
    group->AddFace({{v(-half, -half), v(half, half), v(-half, half)}});
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder, false));
}

// Sends a command string to the object as a level does; answers whether it
// was marked processed.
inline bool SendWord(QX20::CGLevelObject& o, const char16_t* text)
{
    auto* s = static_cast<QX20::CGCmdStringEvent*>(QX20::CreateLevelEvent(QX20::EGLEID_CmdStringEvent));
    s->m_strCmdID.Assign(text);
    auto e = QX20::CRefPtr<QX20::CGLevelEvent>::Adopt(s);
    o.OnEvent(e.Get());
    return e->IsProcessed();
}

inline bool SendCommand(QX20::CGLevelObject& o, int32_t command)
{
    auto* c = static_cast<QX20::CGCmdEvent*>(QX20::CreateLevelEvent(QX20::EGLEID_CmdEvent));
    c->m_nCmdID = command;
    auto e = QX20::CRefPtr<QX20::CGLevelEvent>::Adopt(c);
    o.OnEvent(e.Get());
    return e->IsProcessed();
}

// The rotating groups by the group labels of their slots (piece / 4), which
// is all solving depends on: a button's turn of the labels.
using Labels = std::vector<int8_t>;

inline Labels Turned(Labels l, int32_t b)
{
    auto cycle = [&](int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
        const int8_t last = l[static_cast<size_t>(a3)];
        l[static_cast<size_t>(a3)] = l[static_cast<size_t>(a2)];
        l[static_cast<size_t>(a2)] = l[static_cast<size_t>(a1)];
        l[static_cast<size_t>(a1)] = l[static_cast<size_t>(a0)];
        l[static_cast<size_t>(a0)] = last;
    };
    if (b < 4)
        cycle(b * 4, b * 4 + 1, b * 4 + 2, b * 4 + 3);
    else
        cycle(0, 4, 8, 12);
    return l;
}

// Presses that solve the board, by a breadth-first search from both ends
// (the solved labelling is one state), each at most depth presses deep;
// {-1} when none is found.
inline std::vector<int32_t> SolvingPresses(const std::vector<int32_t>& slots, int depth)
{
    Labels start, goal;
    for (int32_t s : slots)
        start.push_back(static_cast<int8_t>(s / 4));
    for (int8_t i = 0; i < 16; ++i)
        goal.push_back(static_cast<int8_t>(i / 4));
    // From each state near the goal: the press that leads one step closer, and where to.
    std::map<Labels, std::pair<int32_t, Labels>> toGoal{{goal, {-1, goal}}};
    std::vector<Labels> ring{goal};
    for (int d = 0; d < depth; ++d) {
        std::vector<Labels> next;
        for (const Labels& l : ring)
            for (int32_t b = 0; b < 5; ++b) {
                const Labels back = Turned(Turned(Turned(l, b), b), b);
                if (toGoal.emplace(back, std::pair{b, l}).second)
                    next.push_back(back);
            }
        ring = std::move(next);
    }
    std::map<Labels, std::pair<Labels, int32_t>> from{{start, {start, -1}}};
    std::queue<std::pair<Labels, int>> open;
    open.push({start, 0});
    while (!open.empty()) {
        auto [l, d] = open.front();
        open.pop();
        if (auto meet = toGoal.find(l); meet != toGoal.end()) {
            std::vector<int32_t> presses;
            for (Labels s = l; s != start; s = from[s].first)
                presses.insert(presses.begin(), from[s].second);
            for (Labels s = l; s != goal; s = toGoal[s].second)
                presses.push_back(toGoal[s].first);
            return presses;
        }
        if (d == depth)
            continue;
        for (int32_t b = 0; b < 5; ++b) {
            Labels n = Turned(l, b);
            if (from.emplace(n, std::pair{l, b}).second)
                open.push({n, d + 1});
        }
    }
    return {-1};
}

class TurningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QX20::RegisterEventKinds();
        QX20::RegisterTilePuzzles();
        m_holder = QX20::CRefPtr<QX20::CQXRenderer>::Adopt(new QX20::CQXRenderer());
    }
    void TearDown() override
    {
        m_holder.Reset();
        QX20::SeedRandom(1);
    }

    // Holds the drawables a test makes.
    QX20::CRefPtr<QX20::CQXRenderer> m_holder;
};

} // namespace turningtest
