// The report variables through which scene objects tell the rules what happened.

#include <gtest/gtest.h>

#include <string>

#include "core/ref_counter.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_variable.h"
#include "objects/report_variable.h"

using namespace QX20;

namespace {

// Makes a variable under the given name and sets it to FALSE before it joins the frame, so any
// TRUE seen later comes from a report. The returned pointer holds its own reference, so the test
// can still read the value.
CRefPtr<CGLogicVariable> AddVariable(CGLevelFrame* frame, const char16_t* name)
{
    auto variable = CRefPtr<CGLogicVariable>::Adopt(new CGLogicVariable());
    variable->SetName(name);
    variable->SetValue(false);
    frame->AddVariable(variable.Get());
    return variable;
}

} // namespace

TEST(ReportVariable, SetsTheFullNameInTheObjectsOwnFrameOnly)
{
    auto parent = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    parent->AddFrame(frame.Get());
    auto object = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    frame->AddChild(object.Get());

    // The three variables are the exact name in the object's own frame, an OnDead in the parent
    // frame, and a name one character short of the marker's.
    auto marker = AddVariable(frame.Get(), u"anim.OnFrameMarker.hit");
    auto dead = AddVariable(parent.Get(), u"ps.OnDead");
    auto prefix = AddVariable(frame.Get(), u"anim.OnFrameMarker.hi");

    // The name is joined as "anim" + ".OnFrameMarker" + ".hit", and TRUE comes back because a
    // variable of exactly that name was found and set.
    EXPECT_TRUE(SetReportVariable(object.Get(), u"anim", kReportOnFrameMarker, u"hit", true));
    EXPECT_TRUE(marker->GetValue());
    EXPECT_FALSE(prefix->GetValue());  // exact names only

    // A variable of the parent frame is never touched, and none is created.
    EXPECT_FALSE(SetReportVariable(object.Get(), u"ps", kReportOnDead, nullptr, true));
    EXPECT_FALSE(dead->GetValue());
    // Two variables were added to this frame, so a count of two shows that the failed report added
    // none.
    EXPECT_EQ(frame->GetVariableCount(), 2);

    // Going back to FALSE is reported too (external effect variables).
    EXPECT_TRUE(SetReportVariable(object.Get(), u"anim", kReportOnFrameMarker, u"hit", false));
    EXPECT_FALSE(marker->GetValue());
    frame->RemoveChild(object.Get());
    parent->RemoveFrame(frame.Get());
}

TEST(ReportVariable, StaysSilentWithoutObjectNameOrFrame)
{
    auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    // ".OnDead" is the name that an empty object name joins to, so a report from the unnamed
    // object would find this variable if it made the name.
    auto variable = AddVariable(frame.Get(), u".OnDead");
    auto loose = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    // Both a null object and an object in no frame make the call return FALSE.
    EXPECT_FALSE(SetReportVariable(nullptr, u"x", kReportOnDead, nullptr, true));
    EXPECT_FALSE(SetReportVariable(loose.Get(), u"x", kReportOnDead, nullptr, true));

    // The base object has no name: no report, not even ".OnDead".
    auto placed = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    frame->AddChild(placed.Get());
    // This overload takes no object name and no detail; on the new object it returns FALSE and
    // leaves the variable at FALSE.
    EXPECT_FALSE(SetReportVariable(placed.Get(), kReportOnDead, true));
    EXPECT_FALSE(variable->GetValue());
    frame->RemoveChild(placed.Get());
}

TEST(ReportVariable, NamesJoinWithoutSeparators)
{
    // Each piece is appended as it stands. A missing or null detail adds nothing, and a null
    // object name leaves the name starting with the dot.
    EXPECT_EQ(std::u16string(MakeReportVariableName(u"fx", kReportOnExtVarChanged, u"lit").c_str()), u"fx.OnExtVarChanged.lit");
    EXPECT_EQ(std::u16string(MakeReportVariableName(u"v", kReportOnVideoEnd).c_str()), u"v.OnVideoEnd");
    EXPECT_EQ(std::u16string(MakeReportVariableName(nullptr, kReportOnComplete, nullptr).c_str()), u".OnComplete");
}
