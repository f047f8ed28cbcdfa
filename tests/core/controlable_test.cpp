/*
 * Tests how controllers bind to parameters of a driven object through CGControlable, and how those
 * bindings are written to and read from a file. A CTarget exposes four parameters, and each one
 * reaches its member by a different route. A CController accepts a single parameter type and
 * counts its updates and applies. Binding is two-sided: the controller keeps a binding record and
 * the target keeps a link back to the controller, and each side holds a reference to the other.
 * That is why every test clears both ends before reference counts return to one. Serialized blocks
 * store only names, and ResolveBindings turns them back into live bindings through a lookup
 * callback.
 */
#include "core/controlable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

using namespace QX20;

namespace {

using qxtest::Wide;

// A driven object: one parameter per write route.
class CTarget : public CGControlable {
public:
    explicit CTarget(const char16_t* name) { m_strName.Assign(name); }
    ~CTarget() override { ClearBindings(); }
    int GetClassID() const override { return 500; }
    const char16_t* GetControlName() const override { return m_strName.c_str(); }
    // Only m_fAlpha gets a callback, so only that descriptor is reached through SetAlpha; any
    // other name returns null and the binding falls back to a pointer or to SetParamValue.
    ControlParamCallback GetControllableParamCallback(const char16_t* name) override
    {
        return CGString(name).Equals(u"m_fAlpha") ? &SetAlpha : nullptr;
    }
    // Called with the target as the context, so the cast back to CTarget is what lets the callback
    // write the member; m_nAlphaCalls shows the write came through this route and happened exactly
    // once.
    static void SetAlpha(CEditParams* self, const void* value)
    {
        auto* t = static_cast<CTarget*>(self);
        t->m_fAlpha = *static_cast<const float*>(value);
        ++t->m_nAlphaCalls;
    }

    CGString m_strName;
    CGVector3 m_vPos;
    float m_fTurn = 0.0f;
    float m_fAngle = 0.0f;
    float m_fAlpha = 1.0f;
    int m_nAlphaCalls = 0;

    QX_DECLARE_EDIT_PARAMS();
};

// The route each binding takes is chosen from these descriptors: Controllable() entries expose the
// member for direct writes, m_fAlpha is matched by the callback above, and m_fAngle has neither.
constinit const CEditParamDesc CTarget::s_arrEditParams[] = {
    EditParam<&CTarget::m_vPos>(u"m_vPos", u"Position").Controllable(),  // direct pointer
    EditParamAngle<&CTarget::m_fTurn>(u"m_fTurn", u"Turn").Controllable(),  // pointer, in radians
    EditParamAngle<&CTarget::m_fAngle>(u"m_fAngle", u"Angle"),  // through SetParamValue, in degrees
    EditParam<&CTarget::m_fAlpha>(u"m_fAlpha", u"Alpha"),  // through the callback
};
QX_DEFINE_EDIT_PARAMS(CTarget, nullptr);

// A controller of one parameter type that writes a fixed value on every update.
class CController : public CGControlable {
public:
    // m_nAccepts decides which parameters Bind allows, as AcceptsParamType compares against it
    // exactly.
    CController(const char16_t* name, EEditParamType accepts) : m_nAccepts(accepts) { m_strName.Assign(name); }
    ~CController() override { ClearBindings(); }
    int GetClassID() const override { return 600; }
    const char16_t* GetControlName() const override { return m_strName.c_str(); }
    bool AcceptsParamType(EEditParamType type) const override { return type == m_nAccepts; }
    // The base call returns false when this round's stamp has already been handled, so m_nUpdates
    // counts only rounds that were accepted.
    bool UpdateControllers(int32_t stamp, float time) override
    {
        if (!CGControlable::UpdateControllers(stamp, time))
            return false;
        ++m_nUpdates;
        m_fLastTime = time;
        return true;
    }
    void ApplyControllers() override
    {
        // The count is taken before the base call, so every entry is counted, including a re-entry
        // that the base then stops in a cycle.
        ++m_nApplies;
        CGControlable::ApplyControllers();
    }

    CGString m_strName;
    EEditParamType m_nAccepts;
    int m_nUpdates = 0;
    int m_nApplies = 0;
    float m_fLastTime = 0.0f;
};

// Both ends hold each other: clearing both ends the cycle.
void ClearBoth(CGControlable& a, CGControlable& b)
{
    // Either call alone leaves the other object's reference in place, so both are needed before a
    // count can fall back to one.
    a.ClearBindings();
    b.ClearBindings();
}

} // namespace

TEST(ControlBindings, EachRouteWritesTheTargetsMember)
{
    // Built on the heap because these objects are reference counted; the three Release calls at
    // the end drop the references made here.
    CTarget* target = new CTarget(u"door");
    CController* floats = new CController(u"fc", nEPT_Float);
    CController* vectors = new CController(u"vc", nEPT_Vector3);

    struct Case {
        CController* controller;
        const char16_t* param;
        bool expectPointer;
        bool expectCallback;
    };
    const Case cases[] = {
        {vectors, u"m_vPos", true, false},
        {floats, u"m_fTurn", true, false},
        {floats, u"m_fAlpha", false, true},
        {floats, u"m_fAngle", false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.controller->Bind(target, c.param));
        // The newest record is the last index, because each successful Bind appends one.
        CGControlBinding* b = c.controller->GetBindingRecord(c.controller->GetBindingCount() - 1);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_pValue != nullptr, c.expectPointer);
        EXPECT_EQ(b->m_pfnCallback != nullptr, c.expectCallback);
        EXPECT_TRUE(b->m_strControlName.Equals(u"door"));
        EXPECT_EQ(b->m_nParamType, target->GetParamType(c.param));
    }
    // The four cases add four bindings to the target, one link for each.
    EXPECT_EQ(target->GetLinkCount(), 4);
    EXPECT_EQ(target->GetRefCount(), 5);  // ours and one per binding
    // floats binds three of the cases, so the target holds three links back to it: 1 + 3 = 4.
    EXPECT_EQ(floats->GetRefCount(), 4);  // ours and one per link

    CEditParamValue v3, f;
    v3.SetVector3({1, 2, 3});
    EXPECT_TRUE(vectors->GetBindingRecord(0)->WriteValue(v3));
    EXPECT_EQ(target->m_vPos, (CGVector3{1, 2, 3}));
    f.SetFloat(0.5f);
    EXPECT_TRUE(floats->GetBindingRecord(0)->WriteValue(f));  // pointer: the member's own unit
    EXPECT_EQ(target->m_fTurn, 0.5f);
    EXPECT_TRUE(floats->GetBindingRecord(1)->WriteValue(f));  // callback with the target as context
    EXPECT_EQ(target->m_fAlpha, 0.5f);
    EXPECT_EQ(target->m_nAlphaCalls, 1);
    f.SetFloat(90.0f);
    EXPECT_TRUE(floats->GetBindingRecord(2)->WriteValue(f));  // SetParamValue: degrees converted
    EXPECT_NEAR(target->m_fAngle, 1.5707964f, 1e-6f);
    // The binding expects a float, so a vector value is refused.
    EXPECT_FALSE(floats->GetBindingRecord(2)->WriteValue(v3));  // a value of another type

    // Reading back: the pointer gives the member as stored, the fallback the presented value.
    CEditParamValue r;
    ASSERT_TRUE(vectors->GetBindingRecord(0)->ReadValue(r));
    EXPECT_EQ(r.m_nType, nEPT_Vector3);
    EXPECT_EQ(r.m_v3Value, (CGVector3{1, 2, 3}));
    ASSERT_TRUE(floats->GetBindingRecord(2)->ReadValue(r));
    EXPECT_EQ(r.m_nType, nEPT_Float);
    EXPECT_NEAR(r.m_fValue, 90.0f, 1e-4f);

    CGString name;
    // A found binding comes back with an added reference, which is why each successful lookup is
    // paired with Release.
    CGControlable* got = floats->GetBinding(1, &name);
    EXPECT_EQ(got, target);
    EXPECT_TRUE(name.Equals(u"m_fAlpha"));
    got->Release();
    got = target->GetLink(0, &name);
    EXPECT_EQ(got, vectors);
    EXPECT_TRUE(name.Equals(u"m_vPos"));
    got->Release();
    // A null name pointer gives null even when the index is valid, and index 3 is past the three
    // bindings.
    EXPECT_EQ(floats->GetBinding(0, nullptr), nullptr);
    EXPECT_EQ(floats->GetBinding(3, &name), nullptr);
    EXPECT_EQ(target->GetLink(0, nullptr), nullptr);
    EXPECT_EQ(target->GetLink(4, &name), nullptr);

    // floats and target are cleared as a pair because each holds the other; vectors still holds
    // the target until its own clear.
    ClearBoth(*floats, *target);
    vectors->ClearBindings();
    EXPECT_EQ(target->GetRefCount(), 1);
    EXPECT_EQ(floats->GetRefCount(), 1);
    EXPECT_EQ(vectors->GetRefCount(), 1);
    target->Release();
    floats->Release();
    vectors->Release();
}

TEST(ControlBindings, RefusedBindsLeaveNothingAndUnbindRemovesEveryMatch)
{
    CTarget target(u"door");
    CController floats(u"fc", nEPT_Float);
    // Each of these is refused for a different reason: wrong type, unknown name, null target, null
    // name. None leaves a binding, a link or a reference behind.
    EXPECT_FALSE(floats.Bind(&target, u"m_vPos"));  // a vector parameter
    EXPECT_FALSE(floats.Bind(&target, u"m_nMissing"));
    EXPECT_FALSE(floats.Bind(nullptr, u"m_fAlpha"));
    EXPECT_FALSE(floats.Bind(&target, nullptr));
    EXPECT_EQ(floats.GetBindingCount(), 0);
    EXPECT_EQ(target.GetLinkCount(), 0);
    EXPECT_EQ(target.GetRefCount(), 1);

    // The same parameter twice: two bindings and two links, all removed by one Unbind.
    ASSERT_TRUE(floats.Bind(&target, u"m_fAlpha"));
    // A duplicate Bind is not merged: it adds a second record and a second link.
    ASSERT_TRUE(floats.Bind(&target, u"m_fAlpha"));
    ASSERT_TRUE(floats.Bind(&target, u"m_fTurn"));
    EXPECT_EQ(floats.GetBindingCount(), 3);
    EXPECT_EQ(target.GetLinkCount(), 3);
    EXPECT_TRUE(floats.HasBinding(&target, u"m_fAlpha"));
    // Parameter names are matched with case.
    EXPECT_FALSE(floats.HasBinding(&target, u"m_falpha"));
    EXPECT_FALSE(floats.Unbind(nullptr, u"m_fAlpha"));
    // One call removes both m_fAlpha records and their links, leaving only m_fTurn: 3 becomes 1.
    EXPECT_TRUE(floats.Unbind(&target, u"m_fAlpha"));
    EXPECT_FALSE(floats.HasBinding(&target, u"m_fAlpha"));
    EXPECT_EQ(floats.GetBindingCount(), 1);
    EXPECT_EQ(target.GetLinkCount(), 1);

    CTarget other(u"window");
    ASSERT_TRUE(floats.Bind(&other, u"m_fAlpha"));
    // Only bindings to target go; the binding to other survives, so the count stays at one.
    EXPECT_TRUE(floats.UnbindAll(&target));
    EXPECT_EQ(floats.GetBindingCount(), 1);
    EXPECT_EQ(target.GetLinkCount(), 0);
    EXPECT_EQ(other.GetLinkCount(), 1);
    EXPECT_FALSE(floats.UnbindAll(nullptr));
    // target controls nothing, so there is nothing to remove and the answer is true at once.
    EXPECT_TRUE(target.UnbindAll(&other));  // nothing bound: true at once
    EXPECT_TRUE(floats.UnbindAll(&other));
    EXPECT_EQ(other.GetRefCount(), 1);
    EXPECT_EQ(floats.GetRefCount(), 1);
    // Null arguments are refused at the link level as well.
    EXPECT_FALSE(target.AddLink(nullptr, u"x"));
    EXPECT_FALSE(target.RemoveLink(&floats, nullptr));
}

TEST(ControlBindings, OneStampUpdatesEachControllerOnceAndApplyStopsAtCycles)
{
    CTarget target(u"door");
    CController a(u"a", nEPT_Float);
    CController b(u"b", nEPT_Float);
    ASSERT_TRUE(a.Bind(&target, u"m_fAlpha"));
    ASSERT_TRUE(a.Bind(&target, u"m_fTurn"));  // a is linked twice
    ASSERT_TRUE(b.Bind(&target, u"m_fAngle"));

    // a holds two links on the target but is updated once for stamp 1.
    EXPECT_TRUE(target.UpdateControllers(1, 0.25f));
    EXPECT_EQ(a.m_nUpdates, 1);
    EXPECT_EQ(b.m_nUpdates, 1);
    EXPECT_EQ(a.m_fLastTime, 0.25f);
    // A repeated stamp is refused and updates nobody, whatever the time.
    EXPECT_FALSE(target.UpdateControllers(1, 0.5f));  // same round
    EXPECT_EQ(a.m_nUpdates, 1);
    EXPECT_TRUE(target.UpdateControllers(2, 0.5f));
    EXPECT_EQ(a.m_nUpdates, 2);
    EXPECT_EQ(target.GetUpdateStamp(), 2);

    // Unlike updating, applying walks every link, so a, linked twice, applies twice.
    target.ApplyControllers();
    EXPECT_EQ(a.m_nApplies, 2);  // once per link
    EXPECT_EQ(b.m_nApplies, 1);

    // Two controllers that drive each other: applying ends instead of recursing.
    CController x(u"x", nEPT_None), y(u"y", nEPT_None);
    // Each adds itself as a link of the other, by hand, with no binding records, so the pair forms
    // a cycle.
    ASSERT_TRUE(x.AddLink(&y, u"p"));
    ASSERT_TRUE(y.AddLink(&x, u"p"));
    // x counts 1, applies its link y (y counts 1), which applies its link x again (x counts 2);
    // the base stops there instead of recursing.
    x.ApplyControllers();
    EXPECT_EQ(y.m_nApplies, 1);
    EXPECT_EQ(x.m_nApplies, 2);
    EXPECT_TRUE(x.RemoveLink(&y, u"p"));
    EXPECT_TRUE(y.RemoveLink(&x, u"p"));

    // The links made by Bind are cleared from both sides; the hand-made cycle was already undone
    // by RemoveLink.
    ClearBoth(a, target);
    b.ClearBindings();
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(target.GetRefCount(), 1);
}

TEST(ControlBindings, BlockIsWrittenByNamesAndResolvedAfterReading)
{
    qxtest::TempDir dir;
    CTarget target(u"door");
    CController vectors(u"vc", nEPT_Vector3);
    ASSERT_TRUE(vectors.Bind(&target, u"m_vPos"));
    const std::string path = dir / "bindings.bin";
    {
        CGFile f;
        ASSERT_TRUE(f.Create(Wide(path).c_str()));
        // SerializeBindings is passed as the member to run inside the record, the same one used
        // for reading below.
        EXPECT_TRUE(WriteRecord<CGControlable>(vectors, f, &CGControlable::SerializeBindings));
    }
    const unsigned char golden[] = {
        0x01, 0x00, 0x00, 0x00,  // block version
        0x01, 0x00, 0x00, 0x00,  // count
        0x01, 0x00, 0x00, 0x00,  // binding version
        0x04, 0x00, 0x00, 0x00, 'd', 0, 'o', 0, 'o', 0, 'r', 0,
        0x06, 0x00, 0x00, 0x00, 'm', 0, '_', 0, 'v', 0, 'P', 0, 'o', 0, 's', 0,
        0x07, 0x00, 0x00, 0x00,  // parameter type: 3D vector
    };
    const std::string bytes(reinterpret_cast<const char*>(golden), sizeof golden);
    EXPECT_EQ(qxtest::ReadFileBytes(path), bytes);
    // Both ends are cleared so the file stays the only source for the read below.
    vectors.ClearBindings();
    target.ClearBindings();

    // A second binding to a control that does not exist disappears on resolving.
    std::string two = bytes;
    // Changes the count field named in the golden layout to 2, so the reader expects the appended
    // record as well.
    two[4] = 2;
    const unsigned char ghost[] = {1, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 6, 0, 0, 0, 'm', 0, '_', 0, 'v', 0, 'P', 0, 'o', 0, 's', 0,
                                   7, 0, 0, 0};
    two.append(reinterpret_cast<const char*>(ghost), sizeof ghost);
    const std::string in = dir / "in.bin";
    ASSERT_TRUE(qxtest::WriteFileBytes(in, two.data(), two.size()));
    CController loaded(u"vc", nEPT_Vector3);
    {
        CGFile f;
        ASSERT_TRUE(f.OpenNoSearch(Wide(in).c_str(), qxplat::GENERIC_READ));
        // Reading only restores names and types; nothing is looked up yet.
        ASSERT_TRUE(ReadRecord<CGControlable>(loaded, f, &CGControlable::SerializeBindings));
    }
    ASSERT_EQ(loaded.GetBindingCount(), 2);
    CGString name;
    // A read binding has no target, so lookup by index gives null even with a name buffer.
    EXPECT_EQ(loaded.GetBinding(0, &name), nullptr);  // read: names only, no target
    const CGControlBinding* rec = loaded.GetBindingRecord(1);
    EXPECT_TRUE(rec->m_strControlName.Equals(u"x"));
    EXPECT_EQ(rec->m_nParamType, nEPT_Vector3);

    struct Finder {
        // Gives the target with an added reference only when the name matches; the "x" record
        // matches nothing, and Resolve drops it.
        static CGControlable* Find(void* ctx, const char16_t* controlName)
        {
            auto* t = static_cast<CTarget*>(ctx);
            if (!t->m_strName.Equals(controlName))
                return nullptr;
            t->AddRef();
            return t;
        }
    };
    // After this the binding record points straight at target.m_vPos, and the target gains a link,
    // as the checks below show.
    loaded.ResolveBindings(&Finder::Find, &target);
    ASSERT_EQ(loaded.GetBindingCount(), 1);
    CGControlable* got = loaded.GetBinding(0, &name);
    EXPECT_EQ(got, &target);
    EXPECT_TRUE(name.Equals(u"m_vPos"));
    got->Release();
    EXPECT_EQ(loaded.GetBindingRecord(0)->m_pValue, &target.m_vPos);
    EXPECT_EQ(target.GetLinkCount(), 1);
    // Removing by index also removes the target's link; a second call fails because index 0 no
    // longer exists.
    EXPECT_TRUE(loaded.RemoveBindingAt(0));
    EXPECT_EQ(target.GetLinkCount(), 0);
    // One means no reference from the Finder or from the binding was left behind.
    EXPECT_FALSE(loaded.RemoveBindingAt(0));
    EXPECT_EQ(target.GetRefCount(), 1);
}

TEST(ControlBindings, DamagedBlocksFailAndEmptyOnesReadAsNothing)
{
    qxtest::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        int bindings;
    };
    // A 16-byte binding record with empty names, used to build the cases below.
    const std::string binding("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00", 16);
    const Case cases[] = {
        {"no bindings", std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8), true, 0},
        {"one binding with empty names", std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8) + binding, true, 1},
        {"count beyond the bytes left", std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8) + binding, false, 0},
        {"huge count", std::string("\x01\x00\x00\x00\xFF\xFF\xFF\x7F", 8), false, 0},
        {"name longer than the file",
         std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\x00\x00\x00\x00\x00\x00", 20), false, 0},
        {"no version", std::string("\x01\x00", 2), false, 0},
    };
    // Every case reads the same file name again and gets a fresh controller, so counts never carry
    // over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "b.bin";
        ASSERT_TRUE(qxtest::WriteFileBytes(path, c.bytes.data(), c.bytes.size()));
        CGFile f;
        ASSERT_TRUE(f.OpenNoSearch(Wide(path).c_str(), qxplat::GENERIC_READ));
        CController ctl(u"c", nEPT_Float);
        // A failed read leaves no bindings at all: the count past the bytes left yields zero, not
        // one.
        EXPECT_EQ(ReadRecord<CGControlable>(ctl, f, &CGControlable::SerializeBindings), c.ok);
        EXPECT_EQ(ctl.GetBindingCount(), c.bindings);
    }
    // A CGFile that was never opened fails both ways, for reading and for writing.
    CGFile closed;
    CController ctl(u"c", nEPT_Float);
    EXPECT_FALSE(ReadRecord<CGControlable>(ctl, closed, &CGControlable::SerializeBindings));
    EXPECT_FALSE(WriteRecord<CGControlable>(ctl, closed, &CGControlable::SerializeBindings));
}
