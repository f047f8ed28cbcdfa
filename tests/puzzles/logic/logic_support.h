#pragma once
// What the cell-puzzle tests share: whole records through the factory, the
// base part of a fresh puzzle by the base writer, a puzzle that counts its
// solved signals, a square picture to hit, command events, and the table of
// commands every puzzle here answers the same way.

#include <gtest/gtest.h>

#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "puzzles/kit/cell_puzzle.h"
#include "puzzles/logic/logic_puzzles.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "support/whole_records.h"

namespace logictest {

using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

using qxtest::ReadWhole;
using qxtest::Rect;
using qxtest::WriteWhole;
inline constexpr auto& Bytes = qxtest::BufferBytes;

// The base part of a fresh puzzle of the kind, by the base writer.
inline std::string BasePart(int32_t typeId)
{
    return qxtest::BasePart(typeId, QX20::CGCellPuzzleObject::kFlags, QX20::CGCellPuzzleObject::kAvailableFlags);
}

// A puzzle that keeps what its flag reports said.
template <class Base>
class Counting : public Base {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        ++m_nReports;
        m_nSolvedSet += (set & QX20::kSolvedStateBits) ? 1 : 0;
        m_nSolvedCleared += (cleared & QX20::kSolvedStateBits) ? 1 : 0;
        m_nLastSet = set;
        Base::OnFlagsChanged(set, cleared);
    }
    int m_nReports = 0;
    int m_nSolvedSet = 0;
    int m_nSolvedCleared = 0;
    uint32_t m_nLastSet = 0;
};

// A square of half side `half` round its own origin, with faces to hit and
// nothing to draw with.
inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> Square(float half)
{
    using namespace QX20;
    auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
    auto v = [](float x, float y) {
        CVertexCT1 p{};
        p.x = x;
        p.y = y;
        p.color = 0xFFFFFFFFu;
        return p;
    };
    faces->AddFace(CGExpFace{{v(-half, -half), v(half, -half), v(half, half)}});
    faces->AddFace(CGExpFace{{v(-half, -half), v(half, half), v(-half, half)}});
    auto group = CRefPtr<TVFGR>::Adopt(new TVFGR);
    group->Init(faces.Get(), nullptr, false);
    auto g = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    g->SetFaceGroupR(group.Get());
    return g;
}

// A command event (kind 0) or a command string (kind 4).
inline QX20::CRefPtr<QX20::CGLevelEvent> Command(bool isString, int32_t command, const char16_t* text)
{
    using namespace QX20;
    if (isString) {
        auto* s = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
        if (s && text)
            s->m_strCmdID.Assign(text);
        return CRefPtr<CGLevelEvent>::Adopt(s);
    }
    auto* cmd = static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent));
    if (cmd)
        cmd->m_nCmdID = command;
    return CRefPtr<CGLevelEvent>::Adopt(cmd);
}

// Every puzzle here: command 13 and "skip_btn" skip, "reset" restarts while
// playing, every other command and text is taken and does nothing. A string
// that never held text equals every word, so it is the first one, the skip;
// one emptied after it held text is just another word.
struct CommandCase {
    bool isString;
    int32_t command;
    const char16_t* text;
    bool skips;
    bool resets;
};
inline constexpr CommandCase kCommandCases[] = {
    {false, QX20::EGCEC_Skip, nullptr, true, false},
    {false, QX20::EGCEC_LevelComplete, nullptr, false, false},
    {true, 0, u"skip_btn", true, false},
    {true, 0, u"btn_skip", false, false},
    {true, 0, u"SKIP_BTN", false, false},
    {true, 0, u"reset", false, true},
    {true, 0, u"reset_btn", false, false},
    {true, 0, u"btn_reset", false, false},
    {true, 0, u"", false, false},
    {true, 0, nullptr, true, false},
};

class CellPuzzles : public ::testing::Test {
protected:
    void SetUp() override
    {
        QX20::RegisterEventKinds();
        QX20::RegisterLogicPuzzles();
    }
};

} // namespace logictest
