#pragma once
// What the drag-and-drop puzzles' tests share: square pieces placed at a
// home by their own matrix, records through the factory in both directions,
// the bytes of one geometry record, events, and a puzzle that counts its
// solved signals.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/rule_support.h"
#include "puzzles/placement/placement_puzzles.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "support/whole_records.h"

namespace placementtest {

using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

// The renderer without a device that holds the pieces' drawables (a
// drawable is made only on a renderer); each test's fixture makes its own.
inline QX20::CQXRenderer*& Holder()
{
    static QX20::CQXRenderer* holder = nullptr;
    return holder;
}

// A w x h rectangle around its own origin (vertices at depth 0), placed at
// home by the translation of its matrix: its depth is home.z.
inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> Piece(float w, float h, QX20::CGVector3 home,
                                                      const char16_t* name = u"piece")
{
    using namespace QX20;
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(name);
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
    const float l = -w / 2, t = -h / 2, r = w / 2, b = h / 2;
    group->AddFace({{v(l, t), v(r, t), v(r, b)}});
    group->AddFace({{v(l, t), v(r, b), v(l, b)}});
    g->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), Holder(), false));
}

// Records through the factory and counted solved signals, shared with the
// turning puzzles' tests.
using qxtest::BasePart;
using qxtest::Counting;
using qxtest::GeometryBytes;
using qxtest::Rect;
using qxtest::WriteWhole;

// The whole object through the factory, its geometries made drawable on the
// fixture's holder; *left gets the bytes not read.
inline QX20::CRefPtr<QX20::CGLevelObject> ReadHeld(const std::string& bytes, int64_t* left = nullptr)
{
    return qxtest::ReadWhole(bytes, left, Holder());
}

inline QX20::CRefPtr<QX20::CGLevelEvent> Command(int32_t command)
{
    auto* e = static_cast<QX20::CGCmdEvent*>(QX20::CreateLevelEvent(QX20::EGLEID_CmdEvent));
    e->m_nCmdID = command;
    return QX20::CRefPtr<QX20::CGLevelEvent>::Adopt(e);
}

inline QX20::CRefPtr<QX20::CGLevelEvent> Words(const char16_t* text)
{
    auto* e = static_cast<QX20::CGCmdStringEvent*>(QX20::CreateLevelEvent(QX20::EGLEID_CmdStringEvent));
    e->m_strCmdID.Assign(text);
    return QX20::CRefPtr<QX20::CGLevelEvent>::Adopt(e);
}

// The pieces' picture loads log: into the fixture's folder, never the folder
// the tests run in.
class PlacementTest : public ruletest::LogInTempDir {
protected:
    void SetUp() override
    {
        LogInTempDir::SetUp();
        QX20::RegisterEventKinds();
        QX20::RegisterPlacementPuzzles();
        m_holder = QX20::CRefPtr<QX20::CQXRenderer>::Adopt(new QX20::CQXRenderer());
        Holder() = m_holder.Get();
    }
    void TearDown() override
    {
        Holder() = nullptr;
        m_holder.Reset();
        LogInTempDir::TearDown();
    }

    QX20::CRefPtr<QX20::CQXRenderer> m_holder;
};

} // namespace placementtest
