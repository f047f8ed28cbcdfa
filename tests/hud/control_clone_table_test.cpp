// Every control class of the window-file class table cloned after each of its
// properties (and those of what it holds: labels, message lists, positions,
// children) was moved off its default: the clone writes the very bytes the
// source writes, but for the ids, which gain "_clone", and the fields a class
// leaves out of its copy on purpose. A copy that forgets a field shows here.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
#include "gui/gui_register.h"
#include "hud/hud_register.h"
#include "render/renderer.h"
#include "support/whole_records.h"
#include "support/white_quad.h"

namespace {

using namespace QX20;

std::string ControlBytes(CGUIControl3& control)
{
    CGMemBuffer b;
    b.Reserve(1024);
    b.SetSize(0);
    CGRecord r(b, CGRecord::Mode::Write);
    EXPECT_TRUE(control.Serialize(r));
    return qxtest::BufferBytes(b);
}

// Moves every property of an object off its value: numbers, flags, words,
// strings, rectangles and vectors by a step that differs per entry, switches
// flipped, enums to another value; empty object slots take a quad (the slots
// that hold a geometry accept it), chosen kinds get their first kind, held
// objects are stirred in turn, message lists gain a message and object lists
// two new elements.
class Stirrer {
public:
    // `keep` names the entries to leave alone, by their index in the
    // outermost object and their path ("m_pStaticText/m_dwFontColor");
    // `shallow` the object entries whose object is made but not stirred.
    using PathTest = std::function<bool(int depth, int index, const std::u16string& path)>;
    Stirrer(CQXRenderer* renderer, PathTest keep, PathTest shallow)
        : m_pRenderer(renderer), m_Keep(std::move(keep)), m_Shallow(std::move(shallow))
    {
    }

    void Stir(CEditParams& o, int depth = 0, const std::u16string& prefix = {})
    {
        if (depth > 3)
            return;
        if (auto* list = dynamic_cast<CGUIMessageArray*>(&o)) {
            list->AddMessage(u"ctrl", 7, 3, u"user", 0x55);
            return;
        }
        const int count = o.GetParamCount();
        for (int i = 0; i < count; ++i) {
            const char16_t* name = o.GetParamName(i);
            // No copy takes a message queue: it stays as the control made it.
            if (!name || std::u16string_view(name) == u"m_pMsgQueue")
                continue;
            const std::u16string path = prefix + name;
            if (!m_Keep(depth, i, path))
                StirParam(o, name, depth, path);
        }
    }

private:
    void StirParam(CEditParams& o, const char16_t* name, int depth, const std::u16string& path)
    {
        const float step = static_cast<float>(++m_nStep);
        CEditParamValue v;
        const EEditParamType type = o.GetParamType(name);
        if (type != nEPT_Object && type != nEPT_ObjectLink && type != nEPT_Array && !o.GetParamValue(name, v))
            return;
        CEditParamValue n;
        switch (type) {
        case nEPT_Int:
            n.SetInt(v.m_nValue + m_nStep);
            break;
        case nEPT_Float:
            n.SetFloat(v.m_fValue + 0.25f * step);
            break;
        case nEPT_Bool:
            n.SetBool(!v.m_blValue);
            break;
        case nEPT_String:
            n.SetString((std::u16string(u"s") + static_cast<char16_t>(u'a' + m_nStep % 26)).c_str());
            break;
        case nEPT_Color: {
            CGColor c;
            v.GetColor(c);
            c.r = c.r > 0.5f ? 0.25f : 0.75f;
            c.a = c.a > 0.5f ? 0.5f : 1.0f;
            n.SetColor(c);
            break;
        }
        case nEPT_Vector2:
            n.SetVector2({v.m_v2Value.x + step, v.m_v2Value.y + 2.0f * step});
            break;
        case nEPT_Vector3:
            n.SetVector3({v.m_v3Value.x + step, v.m_v3Value.y + 2.0f * step, v.m_v3Value.z + 0.5f});
            break;
        case nEPT_Rect: {
            CGRect rc;
            v.GetRect(rc);
            n.SetRect({rc.left - step, rc.top - 2.0f * step, rc.right + step, rc.bottom + 3.0f * step, rc.z});
            break;
        }
        case nEPT_Enum: {
            const int values = o.GetEnumCount(name);
            const int32_t* table = o.GetEnumValues(name);
            if (values < 2 || !table)
                return;
            n.SetInt(table[values - 1] != v.m_nValue ? table[values - 1] : table[0]);
            break;
        }
        case nEPT_Flags: {
            const int flags = o.GetFlagCount(name);
            const int32_t* table = o.GetFlagValues(name);
            n.SetFlags(flags > 0 && table ? v.m_nValue ^ table[flags - 1] : v.m_nValue ^ 0x100);
            break;
        }
        case nEPT_Object:
            StirObject(o, name, depth, path);
            return;
        case nEPT_Array:
            for (int k = 0; k < 2; ++k) {
                const int at = o.AddArrayElement(name);
                CEditParamValue element;
                if (at >= 0 && o.GetArrayElement(name, at, element) && element.PeekObject())
                    Stir(*element.PeekObject(), depth + 1, path + u"/");
            }
            return;
        default:
            return;
        }
        o.SetParamValue(name, n);
    }

    void StirObject(CEditParams& o, const char16_t* name, int depth, const std::u16string& path)
    {
        CEditParamValue held;
        o.GetParamValue(name, held);
        if (!held.PeekObject()) {
            if (o.GetObjectKindCount(name) > 0) {
                o.CreateParamObject(name, o.GetObjectKindID(name, 0));
            } else {
                CEditParamValue quad;
                quad.SetObject(qxtest::WhiteQuad(m_pRenderer, -4.0f, -3.0f, 5.0f, 6.0f).Get());
                o.SetParamValue(name, quad);
            }
            o.GetParamValue(name, held);
        }
        if (CEditParams* inner = held.PeekObject(); inner && !m_Shallow(depth, 0, path))
            Stir(*inner, depth + 1, path + u"/");
    }

    CQXRenderer* m_pRenderer;
    PathTest m_Keep;
    PathTest m_Shallow;
    int m_nStep = 0;
};

// The common part alone, to count the properties every control has.
class CBareControl : public CGUIControl3 {
public:
    int GetClassID() const override { return 0x700; }
};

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
};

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
    {GUICLSID_StrList, {}},
    {GUICLSID_Movie, {}},
    // The copy sets the label's colour from the button's state.
    {GUICLSID_FillButton, {}, false, {}, {u"m_dwFontColor"}},
    {GUICLSID_BalonMsg, {}},
    {GUICLSID_TabControl, {u"m_fShowTabSheetTime"}},
    {GUICLSID_Inventory, {}},
    {GUICLSID_TargetList, {u"m_blFixedRect", u"m_nMaxStringCount"}},
    {GUICLSID_ISpyList, {}},
    {GUICLSID_Rect, {}},
    {GUICLSID_Map, {}, true},
    {GUICLSID_BalonContainer, {}},
    {GUICLSID_BlackBar, {}},
    {GUICLSID_CmdSender, {}},
    {GUICLSID_Lever, {}},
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

// The record with "_clone" taken off the end of every string: each control a
// copy makes (the clone, its children, labels and balloons) takes its
// source's id with that ending. Strings are an int32 count of UTF-16 units,
// then the units.
std::string WithoutCloneEndings(std::string bytes)
{
    static const std::string ending("_\0c\0l\0o\0n\0e\0", 12);
    auto count = [&bytes](size_t at) {
        uint32_t n = 0;
        for (int k = 3; k >= 0; --k)
            n = (n << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
        return n;
    };
    size_t from = 0;
    for (size_t p; (p = bytes.find(ending, from)) != std::string::npos;) {
        const size_t end = p + ending.size();
        from = end;
        // The shortest string that ends here: its count stands just before its units.
        for (uint32_t n = 6; 2 * static_cast<size_t>(n) + 4 <= end && n <= 1024; ++n) {
            const size_t at = end - 2 * static_cast<size_t>(n) - 4;
            if (count(at) != n)
                continue;
            const uint32_t kept = n - 6;
            for (int k = 0; k < 4; ++k)
                bytes[at + static_cast<size_t>(k)] = static_cast<char>((kept >> (8 * k)) & 0xFF);
            bytes.erase(p, ending.size());
            from = p;
            break;
        }
    }
    return bytes;
}

// Where two records part, with the bytes of each around it.
std::string FirstDifference(const std::string& source, const std::string& copy)
{
    size_t at = 0;
    while (at < source.size() && at < copy.size() && source[at] == copy[at])
        ++at;
    auto hex = [at](const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (size_t i = at >= 8 ? at - 8 : 0; i < bytes.size() && i < at + 24; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            out += i == at ? '[' : ' ';
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    };
    return "the records part at byte " + std::to_string(at) + " (source " + std::to_string(source.size()) +
           " bytes, copy " + std::to_string(copy.size()) + ")\n  source:" + hex(source) + "\n  copy:  " + hex(copy);
}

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
