/*
 * Exercises the name-keyed parameter interface of CEditParams. Two test classes each publish a
 * constinit descriptor table, and QX_DEFINE_EDIT_PARAMS chains the derived table to its parent's.
 * The tests then query types, captions, values, enum/flag/kind tables, nested objects and arrays
 * purely by entry name. Every test builds its own object, so only the file-scope tables are
 * shared. The checks cover entry order (base entries first), exact case-sensitive lookup, refused
 * writes that leave fields untouched, reference counts that balance as objects pass through
 * CEditParamValue, and the defaults a class without a table must give.
 */
#include "core/edit_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace QX20;

namespace {

// A nested object a parameter may hold; two kinds.
class CTestChild : public CEditParams {
public:
    // The class ID carries the kind: kind 2 gives 902, which the nested-object test reads back
    // through GetParamEditFlags.
    explicit CTestChild(int kind) : m_nKind(kind) {}
    int GetClassID() const override { return 900 + m_nKind; }
    int m_nKind;
};

// Its ID of 7 matches neither test child, so the held-class entry refuses it while the link entry
// accepts it.
class CTestOther : public CEditParams {
public:
    int GetClassID() const override { return 7; }
};

// Only kinds 1 and 2 produce an object; any other ID yields null, which is why CreateParamObject
// with kind 3 fails and leaves the held child in place.
CEditParams* CreateChild(int32_t kind) { return (kind == 1 || kind == 2) ? new CTestChild(kind) : nullptr; }

// Parallel arrays: position i of the IDs pairs with position i of the names, and the count 2 below
// must match both. Index 1 therefore answers ID 2, and index 2 is past the end.
const int32_t kChildIDs[] = {1, 2};
const char16_t* const kChildNames[] = {u"Child One", u"Child Two"};
const CEditKindTable kChildKinds{kChildIDs, kChildNames, 2, &CreateChild};

// Names and values are parallel, and values need not be consecutive: "Fast" stores 9, not 2, so
// the round-trip test writes 9.
const char16_t* const kModeNames[] = {u"Off", u"Slow", u"Fast"};
const int32_t kModeValues[] = {0, 5, 9};
const CEditEnumTable kModes{kModeNames, kModeValues, 3};
// Each mask is a single bit, so the value 3 means both Visible and Active.
const char16_t* const kFlagNames[] = {u"Visible", u"Active"};
const int32_t kFlagMasks[] = {1, 2};
const CEditEnumTable kFlags{kFlagNames, kFlagMasks, 2};

// Its table has five entries: group begin, class name, two fields and group end. The list test
// counts these ahead of the derived entries.
class CTestBase : public CEditParams {
public:
    int GetClassID() const override { return 100; }

    int32_t m_nCount = 0;
    float m_fAlpha = 1.0f;

    // Adds the static descriptor members defined below, s_arrEditParams among them.
    QX_DECLARE_EDIT_PARAMS();
};

// The class-name entry is read under the name m_nCLSID as the string "Test Base" and refuses
// writes. The group end is listed as "__Base Test".
constinit const CEditParamDesc CTestBase::s_arrEditParams[] = {
    EditParamGroup(u"Base Test"),
    EditParamClassName(u"Test Base"),
    EditParam<&CTestBase::m_nCount>(u"m_nCount", u"Count"),
    EditParam<&CTestBase::m_fAlpha>(u"m_fAlpha", u"Alpha"),
    QX_EDIT_GROUP_END(u"Base Test"),
};
// A null parent ends the table chain here.
QX_DEFINE_EDIT_PARAMS(CTestBase, nullptr);

class CTestParams : public CTestBase {
public:
    // Drops the single reference the holder keeps for each pointer field. The nested-object test
    // relies on this to end with balanced counts after SetParamValue has added references.
    ~CTestParams() override
    {
        if (m_pChild)
            m_pChild->Release();
        if (m_pLink)
            m_pLink->Release();
    }
    int GetClassID() const override { return 101; }

    // Target of the cmd_reset button; the counter records how many times a set on that entry ran.
    void Reset() { ++m_nResets; }

    float m_fAngle = 0.0f;
    uint32_t m_dwColor = 0;
    int32_t m_nMode = 0;
    uint32_t m_nFlags = 0;
    bool m_blOn = false;
    CGVector2 m_vSize;
    CGVector3 m_vPos;
    CGMatrix m_mtrx;
    CGRect m_rc;
    CGString m_strName;
    CGString m_strFile;
    // Typed as CTestChild, so the held-class entry accepts only that class; m_pLink below takes
    // any CEditParams.
    CTestChild* m_pChild = nullptr;
    CEditParams* m_pLink = nullptr;
    CEditIntRect m_rcPixels;
    CEditTriangle m_Face;
    CGStringArray m_arrNames;
    // These two fields are exposed together as a single range entry named m_fRange, not under
    // their own names.
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    CGColorLine m_ColorLine;
    // Not bound by member pointer; reached only through kValuesAccess below.
    std::vector<float> m_arrValues;
    int m_nResets = 0;

    QX_DECLARE_EDIT_PARAMS();
};

// The float array, through the element operations.
const CEditArrayAccess kValuesAccess{
    nEPT_Float,
    [](const CEditParams* s) { return static_cast<int>(static_cast<const CTestParams*>(s)->m_arrValues.size()); },
    [](const CEditParams* s, int i, CEditParamValue& v) {
        // Indices are not checked here. The array test expects -1 and an index equal to the size
        // to fail, so those checks are expected before the callback runs.
        v.SetFloat(static_cast<const CTestParams*>(s)->m_arrValues[static_cast<size_t>(i)]);
        return true;
    },
    [](CEditParams* s, int i, const CEditParamValue& v) {
        // Reads m_fValue without looking at the tag; the array test expects an int-tagged value to
        // be refused before it gets here.
        static_cast<CTestParams*>(s)->m_arrValues[static_cast<size_t>(i)] = v.m_fValue;
        return true;
    },
    [](CEditParams* s, const CEditParamValue* v) {
        auto& a = static_cast<CTestParams*>(s)->m_arrValues;
        // With no value, the callback appends -1.0. AddArrayElement and AddArrayElementOfKind both
        // end up here, which is why the array test's final contents start with -1.0.
        a.push_back(v ? v->m_fValue : -1.0f);
        // Returns the new element's index: 0 for the first add, 1 for the second.
        return static_cast<int>(a.size()) - 1;
    },
    [](CEditParams* s, int i) {
        auto& a = static_cast<CTestParams*>(s)->m_arrValues;
        // An index equal to the size appends. The test expects index 5 on a size-4 array to be
        // refused.
        a.insert(a.begin() + i, 0.0f);
        return true;
    },
    [](CEditParams* s, int i) {
        auto& a = static_cast<CTestParams*>(s)->m_arrValues;
        a.erase(a.begin() + i);
        return true;
    },
    [](CEditParams* s) {
        static_cast<CTestParams*>(s)->m_arrValues.clear();
        return true;
    },
    [](CEditParams* s, int i, int j) {
        auto& a = static_cast<CTestParams*>(s)->m_arrValues;
        std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
        return true;
    },
    nullptr,
    nullptr,
};

// Holds 24 entries from group begin to group end, listed after the base's five for a total of 29.
// The second m_fAlpha entry shadows the base entry of the same name for lookups.
constinit const CEditParamDesc CTestParams::s_arrEditParams[] = {
    EditParamGroup(u"Test Object"),
    EditParamAngle<&CTestParams::m_fAngle>(u"m_fAngle", u"Angle"),
    EditParamColorWord<&CTestParams::m_dwColor>(u"m_dwColor", u"Colour"),
    EditParamEnum<&CTestParams::m_nMode>(u"m_nMode", u"Mode", &kModes),
    EditParamFlags<&CTestParams::m_nFlags>(u"m_nFlags", u"Flags", &kFlags),
    EditParam<&CTestParams::m_blOn>(u"m_blOn", u"On"),
    EditParam<&CTestParams::m_vSize>(u"m_vSize", u"Size"),
    EditParam<&CTestParams::m_vPos>(u"m_vPos", u"Position").Controllable(),
    EditParam<&CTestParams::m_mtrx>(u"m_mtrx", u"Matrix"),
    EditParam<&CTestParams::m_rc>(u"m_rc", u"Rect"),
    EditParam<&CTestParams::m_strName>(u"m_strName", u"Name").Hint(u"CGString_ObjectName"),
    EditParamFileName<&CTestParams::m_strFile>(u"m_strFile", u"Sound", &kEditFilterSound),
    EditParamObject<&CTestParams::m_pChild>(u"m_pChild", u"Child", kEditFlagsHeldClass, &kChildKinds),
    EditParamObjectLink<&CTestParams::m_pLink>(u"m_pLink", u"Link"),
    EditParam<&CTestParams::m_rcPixels>(u"m_rcPixels", u"Pixels"),
    EditParam<&CTestParams::m_Face>(u"m_Face", u"Face"),
    EditParamStringList<&CTestParams::m_arrNames>(u"m_arrNames", u"Names"),
    EditParamRange<&CTestParams::m_fMin, &CTestParams::m_fMax>(u"m_fRange", u"Range"),
    EditParam<&CTestParams::m_ColorLine>(u"m_ColorLine", u"Colour Line"),
    EditParamArray(u"m_arrValues", u"Values", &kValuesAccess),
    EditParamButton<&CTestParams::Reset>(u"cmd_reset", u"Reset"),
    EditParamHelp(u"str_help", u"Help", u"Drag the thing."),
    EditParam<&CTestParams::m_fAlpha>(u"m_fAlpha", u"Own Alpha").ReadOnly(),  // shadows the base entry
    QX_EDIT_GROUP_END(u"Test Object"),
};
// Chains to CTestBase's descriptor so a CTestParams also answers for m_nCount and the base
// m_fAlpha, whose entries come first in the list.
QX_DEFINE_EDIT_PARAMS(CTestParams, &CTestBase::s_EditParams);

// Overrides nothing but the required operation.
class CBare : public CEditParams {
public:
    int GetClassID() const override { return 1; }
};

// Maps null to "<null>" so null and non-null captions can both be compared as strings and print
// readably on failure.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

// Truncates each UTF-16 unit to one char, which gives a usable trace label for ASCII names only.
std::string Narrow(const char16_t* s)
{
    const std::u16string w = Str(s);
    return std::string(w.begin(), w.end());
}

} // namespace

TEST(EditParams, ListPutsBaseEntriesFirstAndLooksNamesUpExactly)
{
    CTestParams p;
    const int count = p.GetParamCount();
    // Five base entries plus 24 derived ones.
    ASSERT_EQ(count, 5 + 24);
    EXPECT_EQ(Str(p.GetParamName(0)), u"Base Test");
    EXPECT_EQ(Str(p.GetParamName(4)), u"__Base Test");
    EXPECT_EQ(Str(p.GetParamName(5)), u"Test Object");
    EXPECT_EQ(Str(p.GetParamName(count - 1)), u"__Test Object");
    // Both an index equal to the count and a negative index answer null.
    EXPECT_EQ(p.GetParamName(count), nullptr);
    EXPECT_EQ(p.GetParamName(-1), nullptr);
    EXPECT_EQ(p.GetParamType(u"Base Test"), nEPT_GroupBegin);
    EXPECT_EQ(p.GetParamType(u"__Test Object"), nEPT_GroupEnd);

    struct Case {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    };
    // An unknown or null name answers nEPT_None with a null caption.
    const Case cases[] = {
        {u"m_nCount", nEPT_Int, u"Count"},          {u"m_fAngle", nEPT_Float, u"Angle"},
        {u"m_dwColor", nEPT_Color, u"Colour"},      {u"m_nMode", nEPT_Enum, u"Mode"},
        {u"m_strFile", nEPT_FileName, u"Sound"},    {u"m_pLink", nEPT_ObjectLink, u"Link"},
        {u"m_fAlpha", nEPT_Float, u"Own Alpha"},    // the derived entry answers first
        {u"m_fangle", nEPT_None, nullptr},          // letter case differs: unknown
        {nullptr, nEPT_None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(p.GetParamType(c.name), c.type);
        EXPECT_EQ(Str(p.GetParamCaption(c.name)), Str(c.caption));
    }
    // A failed get leaves the value at its empty nEPT_None state, as checked two lines below.
    CEditParamValue v;
    EXPECT_FALSE(p.GetParamValue(u"m_fangle", v));
    EXPECT_FALSE(p.GetParamValue(u"Base Test", v));  // group markers carry no value
    EXPECT_EQ(v.m_nType, nEPT_None);
    EXPECT_EQ(Str(p.GetParamEditHint(u"m_strName")), u"CGString_ObjectName");
    // Entries declared without Hint answer null.
    EXPECT_EQ(p.GetParamEditHint(u"m_nCount"), nullptr);
}

TEST(EditParams, EveryValueTypeRoundTripsThroughSetAndGet)
{
    struct Case {
        const char16_t* name;
        std::function<void(CEditParamValue&)> fill;
        EEditParamType readTag;
        std::function<void(const CEditParamValue&, const CTestParams&)> check;
    };
    CGMatrix m;
    m.SetTranslation(1, 2, 3);
    // Three vertices of six numbers each; the first carries a packed colour word and two
    // fractional values.
    const CEditTriangle face{{{1, 2, 3, 0xFF00FF00u, 0.5f, 0.25f}, {4, 5, 6, 7, 8, 9}, {0, 0, 0, 1, 0, 1}}};
    CGColorLine line;
    line.AddKey(0.0f, {1, 0, 0, 1});
    line.AddKey(1.0f, {0, 1, 0, 1});
    // Each case fills a value, sets it, reads it back, then checks the tag the read reports and
    // the stored field.
    const Case cases[] = {
        {u"m_nCount", [](auto& v) { v.SetInt(-42); }, nEPT_Int,
         [](auto& v, auto& p) { EXPECT_EQ(v.m_nValue, -42); EXPECT_EQ(p.m_nCount, -42); }},
        {u"m_blOn", [](auto& v) { v.SetBool(true); }, nEPT_Bool, [](auto& v, auto& p) { EXPECT_TRUE(v.m_blValue); EXPECT_TRUE(p.m_blOn); }},
        {u"m_vSize", [](auto& v) { v.SetVector2({3, 4}); }, nEPT_Vector2,
         [](auto& v, auto&) { EXPECT_EQ(v.m_v2Value, (CGVector2{3, 4})); }},
        {u"m_vPos", [](auto& v) { v.SetVector3({1, 2, 3}); }, nEPT_Vector3,
         [](auto& v, auto&) { EXPECT_EQ(v.m_v3Value, (CGVector3{1, 2, 3})); }},
        {u"m_mtrx", [&](auto& v) { v.SetMatrix(m); }, nEPT_Matrix, [&](auto& v, auto&) { EXPECT_TRUE(v.m_mtrxValue == m); }},
        {u"m_rc", [](auto& v) { v.SetRect({1, 2, 3, 4, 5}); }, nEPT_Rect,
         [](auto& v, auto&) { CGRect r; v.GetRect(r); EXPECT_EQ(r, (CGRect{1, 2, 3, 4, 5})); }},
        {u"m_strName", [](auto& v) { v.SetString(u"door"); }, nEPT_String,
         [](auto& v, auto& p) { EXPECT_TRUE(v.m_strValue.Equals(u"door")); EXPECT_TRUE(p.m_strName.Equals(u"door")); }},
        {u"m_rcPixels", [](auto& v) { v.SetIntRect({-1, 2, 300, 400}); }, nEPT_IntRect,
         [](auto& v, auto&) { CEditIntRect r; v.GetIntRect(r); EXPECT_EQ(r, (CEditIntRect{-1, 2, 300, 400})); }},
        {u"m_Face", [&](auto& v) { v.SetTriangle(face); }, nEPT_Triangle, [&](auto& v, auto&) { EXPECT_EQ(v.m_Triangle, face); }},
        {u"m_fRange", [](auto& v) { v.SetFloatRange(0.5f, 2.5f); }, nEPT_FloatRange,
         [](auto& v, auto& p) { EXPECT_EQ(v.m_fRangeMin, 0.5f); EXPECT_EQ(v.m_fRangeMax, 2.5f); EXPECT_EQ(p.m_fMax, 2.5f); }},
        {u"m_ColorLine", [&](auto& v) { v.SetColorLine(line); }, nEPT_ColorLine,
         [](auto& v, auto&) { ASSERT_EQ(v.m_ColorLine.GetCount(), 2); EXPECT_EQ(v.m_ColorLine.GetKey(1)->m_fPos, 1.0f); }},
        // Angles are kept in radians and shown in degrees.
        {u"m_fAngle", [](auto& v) { v.SetFloat(90.0f); }, nEPT_Float,
         [](auto& v, auto& p) { EXPECT_NEAR(v.m_fValue, 90.0f, 1e-4f); EXPECT_NEAR(p.m_fAngle, 1.5707964f, 1e-6f); }},
        // ARGB words are shown as float colours.
        {u"m_dwColor", [](auto& v) { v.SetColor({1, 0.5f, 0, 1}); }, nEPT_Color,
         [](auto& v, auto& p) { EXPECT_EQ(p.m_dwColor, 0xFFFF7F00u); EXPECT_FLOAT_EQ(v.m_Color.g, 127.0f / 255.0f); }},
        // Enum and flags travel as ints; flags also accept their own tag.
        {u"m_nMode", [](auto& v) { v.SetInt(9); }, nEPT_Int, [](auto& v, auto& p) { EXPECT_EQ(v.m_nValue, 9); EXPECT_EQ(p.m_nMode, 9); }},
        {u"m_nFlags", [](auto& v) { v.SetFlags(3); }, nEPT_Int, [](auto& v, auto& p) { EXPECT_EQ(v.m_nValue, 3); EXPECT_EQ(p.m_nFlags, 3u); }},
        {u"m_strFile", [](auto& v) { v.SetFileName(u"a.ogg", kEditFilterSound); }, nEPT_FileName,
         [](auto& v, auto& p) {
             EXPECT_TRUE(p.m_strFile.Equals(u"a.ogg"));
             EXPECT_EQ(v.m_strFilter.GetLength(), 71);  // 142 bytes, terminators included
             EXPECT_EQ(v.m_strFilter.GetBuffer()[33], u'\0');
             EXPECT_EQ(v.m_strFilter.GetBuffer()[34], u'*');
         }},
    };
    // A fresh object per case keeps an earlier set from affecting a later check.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        CTestParams p;
        CEditParamValue in;
        c.fill(in);
        ASSERT_TRUE(p.SetParamValue(c.name, in));
        CEditParamValue out;
        ASSERT_TRUE(p.GetParamValue(c.name, out));
        EXPECT_EQ(out.m_nType, c.readTag);
        c.check(out, p);
    }

    // The class name reads as text; help texts read with their own tag; a string list is the owner's array.
    CTestParams p;
    CEditParamValue v;
    // No entry is declared under this name; the EditParamClassName entry answers to it.
    ASSERT_TRUE(p.GetParamValue(u"m_nCLSID", v));
    EXPECT_EQ(v.m_nType, nEPT_String);
    EXPECT_TRUE(v.m_strValue.Equals(u"Test Base"));
    ASSERT_TRUE(p.GetParamValue(u"str_help", v));
    EXPECT_EQ(v.m_nType, nEPT_HelpText);
    ASSERT_TRUE(p.GetParamValue(u"m_arrNames", v));
    EXPECT_EQ(v.m_nType, nEPT_StringList);
    // The value points at the owner's own array rather than holding a copy.
    EXPECT_EQ(v.m_pStringList, &p.m_arrNames);
}

TEST(EditParams, WrongTagsAndReadOnlyEntriesChangeNothing)
{
    struct Case {
        const char16_t* name;
        std::function<void(CEditParamValue&)> fill;
    };
    // Every case uses either a tag the entry does not take, an entry that refuses writes, a
    // marker, a mis-cased name or a null name.
    const Case cases[] = {
        {u"m_nCount", [](auto& v) { v.SetFloat(2.0f); }},
        {u"m_fAngle", [](auto& v) { v.SetInt(2); }},
        {u"m_vPos", [](auto& v) { v.SetVector2({1, 1}); }},
        {u"m_nMode", [](auto& v) { v.SetFlags(5); }},   // enums take ints only
        {u"m_strFile", [](auto& v) { v.SetString(u"x.ogg"); }},
        {u"m_nCLSID", [](auto& v) { v.SetString(u"Other"); }},
        {u"str_help", [](auto& v) { v.SetHelpText(u"x"); }},
        {u"m_fAlpha", [](auto& v) { v.SetFloat(0.5f); }},  // read-only in the derived class
        {u"Base Test", [](auto& v) { v.SetInt(1); }},
        {u"m_nmode", [](auto& v) { v.SetInt(1); }},
        {nullptr, [](auto& v) { v.SetInt(1); }},
    };
    // After each refused set, the sampled fields must still hold their defaults.
    for (const Case& c : cases) {
        CTestParams p;
        CEditParamValue v;
        c.fill(v);
        EXPECT_FALSE(p.SetParamValue(c.name, v)) << Narrow(c.name);
        EXPECT_EQ(p.m_nCount, 0);
        EXPECT_EQ(p.m_fAngle, 0.0f);
        EXPECT_EQ(p.m_vPos, CGVector3{});
        EXPECT_EQ(p.m_nMode, 0);
        EXPECT_FALSE(p.m_strFile.HasText());
        EXPECT_EQ(p.m_fAlpha, 1.0f);
    }

    // An editor button acts whatever the value.
    CTestParams p;
    CEditParamValue any;
    any.SetVector3({1, 2, 3});
    // The button runs even for a value whose tag means nothing to it, and again for an empty
    // temporary, so the count reaches 2.
    EXPECT_TRUE(p.SetParamValue(u"cmd_reset", any));
    EXPECT_TRUE(p.SetParamValue(u"cmd_reset", CEditParamValue{}));
    EXPECT_EQ(p.m_nResets, 2);
}

TEST(EditParams, EnumFlagAndKindTablesAnswerOnlyForTheirEntries)
{
    CTestParams p;
    EXPECT_EQ(p.GetEnumCount(u"m_nMode"), 3);
    EXPECT_EQ(p.GetEnumValueType(u"m_nMode"), nEPT_Int);
    EXPECT_EQ(Str(p.GetEnumNames(u"m_nMode")[2]), u"Fast");
    EXPECT_EQ(p.GetEnumValues(u"m_nMode")[1], 5);
    // An enum entry answers no flags, and a flags entry answers no enum values (checked at the
    // next lines).
    EXPECT_EQ(p.GetFlagCount(u"m_nMode"), 0);
    EXPECT_EQ(p.GetFlagCount(u"m_nFlags"), 2);
    EXPECT_EQ(p.GetFlagValues(u"m_nFlags")[1], 2);
    EXPECT_EQ(Str(p.GetFlagNames(u"m_nFlags")[0]), u"Visible");
    EXPECT_EQ(p.GetEnumCount(u"m_nFlags"), 0);
    EXPECT_EQ(p.GetEnumValueType(u"m_nCount"), nEPT_None);

    EXPECT_EQ(p.GetObjectKindCount(u"m_pChild"), 2);
    EXPECT_EQ(p.GetObjectKindID(u"m_pChild", 1), 2);
    EXPECT_EQ(Str(p.GetObjectKindName(u"m_pChild", 0)), u"Child One");
    // Index 2 is one past the two kinds, so the ID answers 0; index -1 gives a null name.
    EXPECT_EQ(p.GetObjectKindID(u"m_pChild", 2), 0);
    EXPECT_EQ(p.GetObjectKindName(u"m_pChild", -1), nullptr);
    EXPECT_EQ(p.GetObjectKindCount(u"m_nMode"), 0);
}

TEST(EditParams, NestedObjectsAreCreatedByKindAndHeldWithOneReference)
{
    CTestParams p;
    // For an object entry, the edit flags report the held object's class ID, so an empty slot
    // answers 0.
    EXPECT_EQ(p.GetParamEditFlags(u"m_pChild"), 0);  // empty: no class to name
    ASSERT_TRUE(p.CreateParamObject(u"m_pChild", 2));
    ASSERT_NE(p.m_pChild, nullptr);
    // The holder keeps the only reference to an object it created.
    EXPECT_EQ(p.m_pChild->GetRefCount(), 1);
    EXPECT_EQ(p.m_pChild->m_nKind, 2);
    EXPECT_EQ(p.GetParamEditFlags(u"m_pChild"), 902);  // the held object's class
    EXPECT_EQ(p.GetParamEditFlags(u"m_nCount"), 0);
    // The factory returns null for kind 3, so the call fails and the kind-2 child is kept.
    EXPECT_FALSE(p.CreateParamObject(u"m_pChild", 3));
    EXPECT_EQ(p.m_pChild->m_nKind, 2);
    EXPECT_FALSE(p.CreateParamObject(u"m_nCount", 1));

    // Setting through a value: the old object is released, the new one referenced.
    CTestChild* other = new CTestChild(1);
    {
        CEditParamValue v;
        // new gives 1 reference and the value adds one, making 2. The set adds the holder's
        // reference (3) and releases the old kind-2 child. Leaving the block drops the value's
        // reference, leaving 2.
        v.SetObject(other);
        EXPECT_EQ(other->GetRefCount(), 2);
        ASSERT_TRUE(p.SetParamValue(u"m_pChild", v));
        EXPECT_EQ(other->GetRefCount(), 3);
    }
    EXPECT_EQ(other->GetRefCount(), 2);
    // An object of a foreign class is refused; an object link takes any object.
    CTestOther* foreign = new CTestOther;
    {
        CEditParamValue v;
        v.SetObject(foreign);
        // The refused set leaves the held child as it was.
        EXPECT_FALSE(p.SetParamValue(u"m_pChild", v));
        EXPECT_EQ(p.m_pChild, other);
        EXPECT_TRUE(p.SetParamValue(u"m_pLink", v));
        CEditParamValue out;
        ASSERT_TRUE(p.GetParamValue(u"m_pLink", out));
        EXPECT_EQ(out.m_nType, nEPT_Object);
        EXPECT_EQ(out.PeekObject(), foreign);
    }
    // The test's own reference plus the link's makes 2. The releases below leave each object with
    // only the holder's reference, which p's destructor drops.
    EXPECT_EQ(foreign->GetRefCount(), 2);
    foreign->Release();
    other->Release();
}

TEST(EditParamValue, StartsEmptyAndCountsItsObject)
{
    const CEditParamValue fresh;
    EXPECT_EQ(fresh.m_nType, nEPT_None);
    EXPECT_FALSE(fresh.m_blValue);
    EXPECT_EQ(fresh.m_nValue, 0);
    // A fresh matrix is all zeros rather than the identity.
    EXPECT_EQ(fresh.m_mtrxValue.m[0][0], 0.0f);  // all zero, not the identity
    EXPECT_EQ(fresh.m_mtrxValue.m[3][3], 0.0f);
    EXPECT_EQ(fresh.m_ColorLine.GetCount(), 0);
    EXPECT_EQ(fresh.GetObject(), nullptr);
    EXPECT_EQ(fresh.m_pStringList, nullptr);

    CTestOther* obj = new CTestOther;
    {
        CEditParamValue v;
        v.SetObject(obj);
        // Setting the same pointer again does not add a second reference: 1 owned by the test plus
        // 1 held by the value makes 2.
        v.SetObject(obj);  // the same object again keeps it alive with one reference
        EXPECT_EQ(obj->GetRefCount(), 2);
        // GetObject hands out a new reference (the count goes to 3), which the caller must
        // release.
        CEditParams* got = v.GetObject();
        EXPECT_EQ(got, obj);
        EXPECT_EQ(obj->GetRefCount(), 3);
        got->Release();
        // Clearing drops the value's reference but keeps the object tag.
        v.SetObject(nullptr);
        EXPECT_EQ(v.m_nType, nEPT_Object);
        EXPECT_EQ(obj->GetRefCount(), 1);
        v.SetObject(obj);
    }
    EXPECT_EQ(obj->GetRefCount(), 1);  // destroying the value released exactly one
    obj->Release();

    CEditParamValue f;
    // Three bytes hold one whole UTF-16 unit; the trailing byte is dropped. A null filter gives an
    // empty one whatever the count.
    f.SetFileName(u"x", u"ab", 3);  // an odd byte count keeps whole units only
    EXPECT_EQ(f.m_strFilter.GetLength(), 1);
    f.SetFileName(u"x", nullptr, 10);
    EXPECT_EQ(f.m_strFilter.GetLength(), 0);
}

TEST(EditParams, ArrayElementsAreCheckedByIndexAndTag)
{
    CTestParams p;
    const char16_t* a = u"m_arrValues";
    EXPECT_EQ(p.GetArrayElementType(a), nEPT_Float);
    EXPECT_EQ(p.GetArraySize(a), 0);
    CEditParamValue f;
    f.SetFloat(1.5f);
    // Trace: add 1.5 gives [1.5], then [1.5,-1], then [1.5,-1,-1]; set index 2 gives [1.5,-1,7];
    // swap 0 and 2 gives [7,-1,1.5]; insert at 3 gives [7,-1,1.5,0]; remove 0 gives [-1,1.5,0].
    EXPECT_EQ(p.AddArrayValue(a, f), 0);
    EXPECT_EQ(p.AddArrayElement(a), 1);
    EXPECT_TRUE(p.AddArrayElementOfKind(a, 77));  // no kinds: a plain element
    CEditParamValue i;
    i.SetInt(1);
    // An int value is refused with -1 and nothing is appended, so the size stays 3.
    EXPECT_EQ(p.AddArrayValue(a, i), -1);
    EXPECT_FALSE(p.SetArrayElement(a, 0, i));
    EXPECT_EQ(p.GetArraySize(a), 3);

    f.SetFloat(7.0f);
    EXPECT_TRUE(p.SetArrayElement(a, 2, f));
    EXPECT_FALSE(p.SetArrayElement(a, 3, f));
    EXPECT_FALSE(p.SetArrayElement(a, -1, f));
    CEditParamValue out;
    EXPECT_FALSE(p.GetArrayElement(a, 3, out));
    EXPECT_TRUE(p.SwapArrayElements(a, 0, 2));
    EXPECT_FALSE(p.SwapArrayElements(a, 0, 3));
    ASSERT_TRUE(p.GetArrayElement(a, 0, out));
    EXPECT_EQ(out.m_nType, nEPT_Float);
    EXPECT_EQ(out.m_fValue, 7.0f);
    EXPECT_TRUE(p.InsertArrayElement(a, 3));  // at the end
    EXPECT_FALSE(p.InsertArrayElement(a, 5));
    EXPECT_TRUE(p.RemoveArrayElement(a, 0));
    EXPECT_FALSE(p.RemoveArrayElement(a, 3));
    EXPECT_EQ(p.m_arrValues, (std::vector<float>{-1.0f, 1.5f, 0.0f}));
    EXPECT_TRUE(p.ClearArray(a));
    EXPECT_EQ(p.GetArraySize(a), 0);

    // Not an array.
    EXPECT_EQ(p.GetArrayElementType(u"m_nCount"), nEPT_None);
    EXPECT_EQ(p.AddArrayElement(u"m_nCount"), -1);
    EXPECT_FALSE(p.ClearArray(u"m_nCount"));
}

TEST(EditParams, AClassWithoutATableAnswersTheDefaults)
{
    // CBare defines no table, so every name lookup misses and each query answers its empty
    // default.
    CBare b;
    CEditParamValue v;
    v.SetInt(1);
    EXPECT_EQ(b.GetParamCount(), 0);
    EXPECT_EQ(b.GetParamName(0), nullptr);
    // By default GetThis returns the object itself, while Clone and QueryInterface answer null.
    EXPECT_EQ(b.GetThis(), &b);
    EXPECT_EQ(b.GetDisplayText(), nullptr);
    EXPECT_EQ(b.Clone(), nullptr);
    EXPECT_EQ(b.GetParamType(u"x"), nEPT_None);
    EXPECT_EQ(b.GetParamCaption(u"x"), nullptr);
    EXPECT_EQ(b.GetParamEditFlags(u"x"), 0);
    EXPECT_FALSE(b.SetParamValue(u"x", v));
    EXPECT_FALSE(b.GetParamValue(u"x", v));
    EXPECT_EQ(b.GetEnumNames(u"x"), nullptr);
    EXPECT_EQ(b.GetFlagValues(u"x"), nullptr);
    EXPECT_EQ(b.GetObjectKindCount(u"x"), 0);
    EXPECT_FALSE(b.CreateParamObject(u"x", 0));
    EXPECT_EQ(b.QueryInterface(nEIID_EditParams), nullptr);
    EXPECT_EQ(b.GetArraySize(u"x"), 0);
    EXPECT_FALSE(b.GetArrayElement(u"x", 0, v));
    EXPECT_EQ(b.AddArrayValue(u"x", v), -1);
    EXPECT_FALSE(b.InsertArrayElement(u"x", 0));
    EXPECT_FALSE(b.SwapArrayElements(u"x", 0, 0));
    EXPECT_EQ(b.GetArrayKindCount(u"x"), 0);
    EXPECT_EQ(b.GetArrayKindName(u"x", 0), nullptr);
    EXPECT_FALSE(b.AddArrayElementOfKind(u"x", 1));
    // The default change notification must be callable on a bare object without failing.
    b.OnParamsChanged();
}
