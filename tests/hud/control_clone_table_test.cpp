// Every control class of the window-file class table cloned after each of its
// properties (and those of what it holds: labels, message lists, positions,
// children) was moved off its default, and so was what the record carries
// beyond the properties (the fade, zoom and tooltip state, a lever's state,
// the inventory's reserved word): the clone writes the very bytes the source
// writes, but for the ids, which gain "_clone", and the fields a class leaves
// out of its copy on purpose. A copy that forgets a field shows here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/gui_message_array.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_control.h"
#include "gui/gui_lever.h"
#include "gui/gui_register.h"
#include "hud/gui_inventory.h"
#include "hud/hud_register.h"
#include "render/renderer.h"
#include "support/whole_records.h"
#include "support/clone_records.h"

namespace {

using namespace QX20;
using qxtest::FirstDifference;
using qxtest::Stirrer;
using qxtest::WithoutCloneEndings;

std::string ControlBytes(CGUIControl3& control)
{
    CGMemBuffer b;
    b.Reserve(1024);
    b.SetSize(0);
    CGRecord r(b, CGRecord::Mode::Write);
    EXPECT_TRUE(control.Serialize(r));
    return qxtest::BufferBytes(b);
}

// The common part alone, to count the properties every control has.
class CBareControl : public CGUIControl3 {
public:
    int GetClassID() const override { return 0x700; }
};

// The common state a record carries that no property reaches: the fade and
// zoom speeds and values, the flags a fade saved, the tooltip's countdown.
// Public operations move most of it; the tooltip's arming is the control's own.
struct CloneTableStateAccess : CGUIControl3 {
    static constexpr bool CGUIControl3::*kArmed = &CloneTableStateAccess::m_blSysToolTipArmed;
    static constexpr float CGUIControl3::*kCountdown = &CloneTableStateAccess::m_fSysToolTipCountdown;
};

void MoveRecordedState(CGUIControl3& control)
{
    // Each start sets its own speed; the last one leaves its kind and a value
    // of 0, and the flags of the first start stay saved.
    control.FadeOut(1.5f);
    control.ZoomOut(2.5f);
    control.ZoomIn(3.5f);
    control.FadeIn(4.5f);
    control.*CloneTableStateAccess::kArmed = true;
    control.*CloneTableStateAccess::kCountdown = 0.125f;
}

struct CloneCase {
    int32_t classId;
    // Properties the class's copy leaves alone on purpose; they keep their
    // defaults in the source.
    std::vector<std::u16string> notCopied;
    // The copy takes only the common state of every control.
    bool commonOnly = false;
    // Held objects that are made but not stirred: their own copies leave
    // parts behind by their own rules.
    std::vector<std::u16string> madeOnly = {};
    // Properties of the held label that the copy sets anew.
    std::vector<std::u16string> labelNotCopied = {};
    // Moves what the class's record carries beyond its properties.
    void (*moveOwnState)(CGUIControl3&) = nullptr;
};

void MoveLeverState(CGUIControl3& control) { static_cast<CGUILever3&>(control).SetCurrentState(1); }

void MoveInventoryReserved(CGUIControl3& control) { static_cast<CGUIInventory3&>(control).m_nReserved = 77; }

const CloneCase kCloneCases[] = {
    {GUICLSID_Container, {}},
    {GUICLSID_Static, {}},
    {GUICLSID_StaticText, {}},
    {GUICLSID_Button, {}},
    {GUICLSID_Level, {}},
    {GUICLSID_Anim, {}},
    {GUICLSID_PSRect, {}},
    {GUICLSID_CheckBox, {}},
    {GUICLSID_HidePanel, {}},
    {GUICLSID_RangeCtrl, {}},
    {GUICLSID_EditString, {}},
    // The selection is recorded but not copied: nothing here moves it.
    {GUICLSID_StrList, {}},
    {GUICLSID_Movie, {}},
    // The copy sets the label's colour from the button's state.
    {GUICLSID_FillButton, {}, false, {}, {u"m_dwFontColor"}},
    {GUICLSID_BalonMsg, {}},
    {GUICLSID_TabControl, {u"m_fShowTabSheetTime"}},
    // The recorded content flag stays the copy's own (nothing here moves it).
    {GUICLSID_Inventory, {}, false, {}, {}, &MoveInventoryReserved},
    // The recorded hash stays the copy's own too (it is no property: nothing moves it).
    {GUICLSID_TargetList, {u"m_blFixedRect", u"m_nMaxStringCount"}},
    {GUICLSID_ISpyList, {}},
    {GUICLSID_Rect, {}},
    {GUICLSID_Map, {}, true},
    {GUICLSID_BalonContainer, {}},
    {GUICLSID_BlackBar, {}},
    {GUICLSID_CmdSender, {}},
    {GUICLSID_Lever, {}, false, {}, {}, &MoveLeverState},
    {GUICLSID_ProgressBar, {}},
    // The effect tree copies by the effects' own rules, which leave parts behind.
    {GUICLSID_Effect, {}, false, {u"m_pEffect"}},
    {GUICLSID_FileImage, {}},
    {GUICLSID_MultiStrList, {}},
};

void PrintTo(const CloneCase& c, std::ostream* os) { *os << "class id " << c.classId; }

class ControlCloneTable : public ::testing::TestWithParam<CloneCase> {
protected:
    static void SetUpTestSuite()
    {
        RegisterGUIControls();
        RegisterHUDControls();
    }
};

// Controls link back to their parents: a tree is cleared before it goes.
struct BrokenApartAtEnd {
    CGUIControl3* pControl;
    ~BrokenApartAtEnd() { pControl->Clear(); }
};

std::string CaseName(const ::testing::TestParamInfo<CloneCase>& info)
{
    std::string name;
    for (const char16_t* c = ClassNameById(info.param.classId); c && *c; ++c)
        name += static_cast<char>(*c);
    return name;
}

TEST_P(ControlCloneTable, CloneWritesTheSourcesBytes)
{
    const CloneCase& c = GetParam();
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto source = CRefPtr<CGUIControl3>::Adopt(CreateByClassId(c.classId));
    ASSERT_TRUE(source);
    BrokenApartAtEnd sourceTree{source.Get()};
    const int commonCount = CBareControl().GetParamCount();
    auto listed = [](const std::vector<std::u16string>& list, const std::u16string& path) {
        for (const auto& entry : list)
            if (entry == path)
                return true;
        return false;
    };
    Stirrer stirrer(
        renderer.Get(),
        [&](int depth, int index, const std::u16string& path) {
            if (depth == 0)
                return (c.commonOnly && index >= commonCount) || listed(c.notCopied, path);
            return path.starts_with(u"m_pStaticText/") && listed(c.labelNotCopied, path.substr(14));
        },
        [&](int, int, const std::u16string& path) { return listed(c.madeOnly, path); });
    stirrer.Stir(*source);
    MoveRecordedState(*source);
    if (c.moveOwnState)
        c.moveOwnState(*source);
    // A container's children are cloned with it.
    if (source->IsContainer()) {
        auto child = CRefPtr<CGUIControl3>::Adopt(CreateByClassId(GUICLSID_StaticText));
        ASSERT_TRUE(child);
        child->SetID(u"child");
        stirrer.Stir(*child, 1, u"child/");
        // A control that holds no children (the map) leaves it to be broken apart here.
        if (!source->AddChild(child.Get()))
            child->Clear();
    }
    const std::string before = ControlBytes(*source);
    {
        auto fresh = CRefPtr<CGUIControl3>::Adopt(CreateByClassId(c.classId));
        BrokenApartAtEnd freshTree{fresh.Get()};
        ASSERT_NE(before, ControlBytes(*fresh)) << "the stirring changed nothing that is written";
    }

    auto clone = CRefPtr<CGUIControl3>::Adopt(source->CloneControl());
    ASSERT_TRUE(clone);
    BrokenApartAtEnd cloneTree{clone.Get()};
    EXPECT_EQ(clone->GetCLSID(), c.classId);
    EXPECT_EQ(std::u16string(clone->GetID().c_str()), std::u16string(source->GetID().c_str()) + u"_clone");
    const std::string copied = WithoutCloneEndings(ControlBytes(*clone));
    EXPECT_EQ(ControlBytes(*source), before) << "cloning changed the source";
    EXPECT_TRUE(copied == before) << FirstDifference(before, copied);

    // A second copy into the clone replaces what the first made (the lists
    // read back, the label cloned), but where the class's copy appends to
    // what the copy holds: children, a lever's states, particle systems.
    const int32_t appending[] = {GUICLSID_Container, GUICLSID_HidePanel, GUICLSID_TabControl,
                                 GUICLSID_BalonContainer, GUICLSID_Lever, GUICLSID_PSRect};
    if (std::find(std::begin(appending), std::end(appending), c.classId) == std::end(appending)) {
        // A replaced child (the balloon's icon) is let go as the child
        // operations let go, its own tooltip balloon still linked to it: it
        // is broken apart here.
        std::vector<CRefPtr<CGUIControl3>> held;
        for (int i = 0; i < clone->GetChildCount(); ++i)
            held.push_back(CRefPtr<CGUIControl3>::Adopt(clone->GetChild(i)));
        EXPECT_TRUE(clone->CopyFrom(source.Get()));
        for (const auto& child : held)
            if (child && clone->IndexOfChild(child.Get()) < 0)
                child->Clear();
        const std::string again = WithoutCloneEndings(ControlBytes(*clone));
        EXPECT_TRUE(again == before) << "a second copy: " << FirstDifference(before, again);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, ControlCloneTable, ::testing::ValuesIn(kCloneCases), CaseName);

// A class added to the class table comes into the table above (the window's
// clone is its own case, below).
TEST(ControlClones, TableHoldsEveryRegisteredClass)
{
    RegisterGUIControls();
    RegisterHUDControls();
    for (int32_t id = 1; id < kGUIClassIDCount; ++id) {
        auto control = CRefPtr<CGUIControl3>::Adopt(CreateByClassId(id));
        if (!control || id == GUICLSID_Wnd)
            continue;
        BrokenApartAtEnd tree{control.Get()};
        bool listed = false;
        for (const auto& c : kCloneCases)
            listed = listed || c.classId == id;
        EXPECT_TRUE(listed) << "class id " << id;
    }
}

// A window clones as a plain container: the copy takes the common state and
// none of the window's children.
TEST(ControlClones, WindowClonesAsAnEmptyContainer)
{
    RegisterGUIControls();
    auto wnd = CRefPtr<CGUIControl3>::Adopt(CreateByClassId(GUICLSID_Wnd));
    ASSERT_TRUE(wnd);
    auto child = CRefPtr<CGUIControl3>::Adopt(CreateByClassId(GUICLSID_StaticText));
    ASSERT_TRUE(wnd->AddChild(child.Get()));
    wnd->m_vPos = {3.0f, 4.0f, 0.5f};
    auto clone = CRefPtr<CGUIControl3>::Adopt(wnd->CloneControl());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetCLSID(), GUICLSID_Container);
    EXPECT_EQ(clone->GetChildCount(), 0);
    EXPECT_EQ(clone->m_vPos.x, 3.0f);
    clone->Clear();
    wnd->Clear();
}

} // namespace
