/*
 * Helpers for whole-object checks of level events through the CEditParams editor interface.
 * SetEveryParam walks an object's properties by index and gives each one a value chosen by its
 * type. It descends into held objects and list elements until depth 3, sharing one seed counter by
 * reference across the recursion. ExpectSameParams walks two objects the same way, comparing class
 * ids, property counts, list sizes and every readable value. It hands each value to
 * ExpectSameValue, which recurses into held objects one level deeper.
 */
#pragma once
// Sets every named property of an object (and of the objects and lists it
// holds) to a value other than its default, and compares two objects property
// by property: a round trip or a clone that loses a field shows here.

#include <gtest/gtest.h>

#include <string>

#include "core/edit_params.h"

namespace leveltest {

// Two characters: "s" and a letter picked by n mod 26, so seed 27 gives "sb"; values repeat every
// 26 seeds.
inline std::u16string Text(int n)
{
    std::u16string s = u"s";
    s += static_cast<char16_t>(u'a' + n % 26);
    return s;
}

// seed makes each value differ from the others.
inline void SetEveryParam(QX20::CEditParams* p, int depth, int& seed)
{
    using namespace QX20;
    // A null pointer comes from an object property that holds nothing. The depth cap ends
    // recursion through events that hold channels or lists of events.
    if (!p || depth > 3)
        return;
    for (int i = 0; i < p->GetParamCount(); ++i) {
        const char16_t* name = p->GetParamName(i);
        CEditParamValue v;
        // The seed rises for every entry, including group markers and lists, so neighbouring
        // values differ.
        ++seed;
        switch (p->GetParamType(name)) {
        case nEPT_Int:
            v.SetInt(seed + 2);
            break;
        case nEPT_Float:
            v.SetFloat(static_cast<float>(seed) + 0.25f);
            break;
        // The current value is flipped, so the new value differs from the default whatever that
        // default is.
        case nEPT_Bool: {
            CEditParamValue now;
            p->GetParamValue(name, now);
            v.SetBool(!now.m_blValue);
            break;
        }
        case nEPT_String:
            v.SetString(Text(seed).c_str());
            break;
        case nEPT_FileName:
            v.SetFileName(Text(seed).c_str(), nullptr, 0);
            break;
        case nEPT_Vector3:
            v.SetVector3({static_cast<float>(seed), 2.5f, -1.0f});
            break;
        case nEPT_Color:
            v.SetColor({0.2f, 0.4f, 0.6f, 0.8f});
            break;
        // The second listed value when there is more than one, otherwise the only one; for
        // m_nFrameAddr this is EGEFA_ToInventory.
        case nEPT_Enum: {
            const int n = p->GetEnumCount(name);
            v.SetInt(p->GetEnumValues(name)[n > 1 ? 1 : 0]);
            break;
        }
        // The first and last flag values ORed together; with a single flag, this is that flag
        // alone.
        case nEPT_Flags: {
            const int n = p->GetFlagCount(name);
            const int32_t* values = p->GetFlagValues(name);
            v.SetFlags(values[0] | values[n - 1]);
            break;
        }
        // A kind at index 2 is created only when more than two kinds exist. Whatever object is
        // then held is filled in place, and continue skips the SetParamValue call at the bottom.
        case nEPT_Object: {
            if (p->GetObjectKindCount(name) > 2)
                p->CreateParamObject(name, p->GetObjectKindID(name, 2));
            CEditParamValue held;
            if (p->GetParamValue(name, held))
                SetEveryParam(held.PeekObject(), depth + 1, seed);
            continue;
        }
        case nEPT_Array:
            if (p->GetArrayElementType(name) == nEPT_String) {
                for (int k = 0; k < 2; ++k) {
                    CEditParamValue s;
                    s.SetString(Text(seed + k).c_str());
                    p->AddArrayValue(name, s);
                }
            } else {
                // Events of two kinds that hold no lists of their own, or plain elements.
                for (int kind : {4, 22}) {
                    const bool added = p->GetArrayKindCount(name) > 0 ? p->AddArrayElementOfKind(name, kind)
                                                                      : p->AddArrayElement(name) >= 0;
                    if (!added)
                        continue;
                    CEditParamValue element;
                    // The last element is the one just added.
                    if (p->GetArrayElement(name, p->GetArraySize(name) - 1, element))
                        SetEveryParam(element.PeekObject(), depth + 1, seed);
                }
            }
            continue;
        default:
            continue;
        }
        // The result is ignored because some entries refuse every value, such as m_nEventID.
        p->SetParamValue(name, v);
    }
}

// Declared ahead because it and ExpectSameParams call each other.
inline void ExpectSameValue(const QX20::CEditParamValue& a, const QX20::CEditParamValue& b, int depth);

// The depth cutoff of 4 lies past SetEveryParam's 3, so every level that was filled is compared.
inline void ExpectSameParams(const QX20::CEditParams* a, const QX20::CEditParams* b, int depth = 0)
{
    using namespace QX20;
    // Both must be null or both non-null; an ASSERT here returns from this function only, not from
    // the test.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a || depth > 4)
        return;
    EXPECT_EQ(a->GetClassID(), b->GetClassID());
    ASSERT_EQ(a->GetParamCount(), b->GetParamCount());
    for (int i = 0; i < a->GetParamCount(); ++i) {
        const char16_t* name = a->GetParamName(i);
        const std::u16string n16 = name;
        // Each UTF-16 unit is narrowed to a char for the trace, which keeps ASCII names readable.
        SCOPED_TRACE(std::string(n16.begin(), n16.end()));
        if (a->GetParamType(name) == nEPT_Array) {
            ASSERT_EQ(a->GetArraySize(name), b->GetArraySize(name));
            for (int k = 0; k < a->GetArraySize(name); ++k) {
                CEditParamValue va, vb;
                ASSERT_TRUE(a->GetArrayElement(name, k, va));
                ASSERT_TRUE(b->GetArrayElement(name, k, vb));
                ExpectSameValue(va, vb, depth);
            }
            continue;
        }
        CEditParamValue va, vb;
        // Whether a value can be read at all must agree as well; only then are the two values
        // compared.
        const bool got = a->GetParamValue(name, va);
        ASSERT_EQ(got, b->GetParamValue(name, vb));
        if (got)
            ExpectSameValue(va, vb, depth);
    }
}

inline void ExpectSameValue(const QX20::CEditParamValue& a, const QX20::CEditParamValue& b, int depth)
{
    using namespace QX20;
    ASSERT_EQ(a.m_nType, b.m_nType);
    // Ints and flags compare the int field, while strings, file names and help text compare their
    // text. Types with no case here are not compared.
    switch (a.m_nType) {
    case nEPT_Int:
    case nEPT_Flags:
        EXPECT_EQ(a.m_nValue, b.m_nValue);
        break;
    case nEPT_Float:
        EXPECT_EQ(a.m_fValue, b.m_fValue);
        break;
    case nEPT_Bool:
        EXPECT_EQ(a.m_blValue, b.m_blValue);
        break;
    case nEPT_String:
    case nEPT_FileName:
    case nEPT_HelpText:
        EXPECT_EQ(std::u16string(a.m_strValue.c_str()), std::u16string(b.m_strValue.c_str()));
        break;
    case nEPT_Vector3:
        EXPECT_EQ(a.m_v3Value.x, b.m_v3Value.x);
        EXPECT_EQ(a.m_v3Value.y, b.m_v3Value.y);
        EXPECT_EQ(a.m_v3Value.z, b.m_v3Value.z);
        break;
    case nEPT_Color:
        EXPECT_EQ(a.m_Color.r, b.m_Color.r);
        EXPECT_EQ(a.m_Color.a, b.m_Color.a);
        break;
    case nEPT_Object:
        // Held objects recurse one level deeper.
        ExpectSameParams(a.PeekObject(), b.PeekObject(), depth + 1);
        break;
    default:
        break;
    }
}

} // namespace leveltest
