#pragma once
// What the media-object tests share: a frame with report variables, the base
// part of a level-object record as the base writer stores it (each test
// writes its own part by hand after it), and the round trip through a file.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_variable.h"
#include "level/object_records.h"
#include "render/exp_test_records.h"
#include "support/core_records.h"

namespace mediatest {

using namespace QX20;

// A frame that holds an object and the variables it may report to.
struct FrameWithVariables {
    CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());

    CRefPtr<CGLogicVariable> Add(const char16_t* name)
    {
        auto v = CRefPtr<CGLogicVariable>::Adopt(new CGLogicVariable());
        v->SetName(name);
        v->SetValue(false);
        frame->AddVariable(v.Get());
        return v;
    }
    void Hold(CGLevelObject* object) { frame->AddChild(object); }
    ~FrameWithVariables()
    {
        while (frame->GetChildCount() > 0)
            frame->RemoveChildAt(0);
    }
};

// The type id and base record an object of this type id and these base
// fields starts with, as the base writer stores them.
inline std::string BasePart(const qxtest::TempDir& dir, const CGLevelObject& like)
{
    auto base = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    base->m_nCLSID = like.m_nCLSID;
    base->m_nFlags = like.m_nFlags;
    base->m_nAvailableFlags = like.m_nAvailableFlags;
    base->m_nInventoryCategory = like.m_nInventoryCategory;
    return qxtest::Written(dir, [&](CGFile* f) { return leveltest::WriteObject(f, *base); });
}

// The bytes after the int32 type id, open for an object's Read.
struct RecordFile {
    RecordFile(const qxtest::TempDir& dir, const std::string& withTypeId) : file(dir, withTypeId.substr(4)) {}
    CGFile* operator->() { return &file.f; }
    CGFile* Get() { return &file.f; }
    qxtest::FileWith file;
};

} // namespace mediatest
