#pragma once
// What the clone tables share: a stirrer that moves every property of an
// object (and of what it holds) off its value through the property tables,
// the record bytes with the "_clone" endings of copied names taken off, and
// where two records part.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/edit_params.h"
#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "render/renderer.h"
#include "support/white_quad.h"

namespace qxtest {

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
    Stirrer(QX20::CQXRenderer* renderer, PathTest keep, PathTest shallow)
        : m_pRenderer(renderer), m_Keep(std::move(keep)), m_Shallow(std::move(shallow))
    {
    }

    void Stir(QX20::CEditParams& o, int depth = 0, const std::u16string& prefix = {})
    {
        if (depth > 3)
            return;
        if (auto* list = dynamic_cast<QX20::CGUIMessageArray*>(&o)) {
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
    void StirParam(QX20::CEditParams& o, const char16_t* name, int depth, const std::u16string& path)
    {
        const float step = static_cast<float>(++m_nStep);
        QX20::CEditParamValue v;
        const QX20::EEditParamType type = o.GetParamType(name);
        if (type != QX20::nEPT_Object && type != QX20::nEPT_ObjectLink && type != QX20::nEPT_Array && !o.GetParamValue(name, v))
            return;
        QX20::CEditParamValue n;
        switch (type) {
        case QX20::nEPT_Int:
            n.SetInt(v.m_nValue + m_nStep);
            break;
        case QX20::nEPT_Float:
            n.SetFloat(v.m_fValue + 0.25f * step);
            break;
        case QX20::nEPT_Bool:
            n.SetBool(!v.m_blValue);
            break;
        case QX20::nEPT_String:
            n.SetString((std::u16string(u"s") + static_cast<char16_t>(u'a' + m_nStep % 26)).c_str());
            break;
        case QX20::nEPT_Color: {
            QX20::CGColor c;
            v.GetColor(c);
            c.r = c.r > 0.5f ? 0.25f : 0.75f;
            c.a = c.a > 0.5f ? 0.5f : 1.0f;
            n.SetColor(c);
            break;
        }
        case QX20::nEPT_Vector2:
            n.SetVector2({v.m_v2Value.x + step, v.m_v2Value.y + 2.0f * step});
            break;
        case QX20::nEPT_Vector3:
            n.SetVector3({v.m_v3Value.x + step, v.m_v3Value.y + 2.0f * step, v.m_v3Value.z + 0.5f});
            break;
        case QX20::nEPT_Rect: {
            QX20::CGRect rc;
            v.GetRect(rc);
            n.SetRect({rc.left - step, rc.top - 2.0f * step, rc.right + step, rc.bottom + 3.0f * step, rc.z});
            break;
        }
        case QX20::nEPT_Enum: {
            const int values = o.GetEnumCount(name);
            const int32_t* table = o.GetEnumValues(name);
            if (values < 2 || !table)
                return;
            n.SetInt(table[values - 1] != v.m_nValue ? table[values - 1] : table[0]);
            break;
        }
        case QX20::nEPT_Flags: {
            const int flags = o.GetFlagCount(name);
            const int32_t* table = o.GetFlagValues(name);
            n.SetFlags(flags > 0 && table ? v.m_nValue ^ table[flags - 1] : v.m_nValue ^ 0x100);
            break;
        }
        case QX20::nEPT_Object:
            StirObject(o, name, depth, path);
            return;
        case QX20::nEPT_Array:
            for (int k = 0; k < 2; ++k) {
                const int at = o.AddArrayElement(name);
                QX20::CEditParamValue element;
                if (at >= 0 && o.GetArrayElement(name, at, element) && element.PeekObject())
                    Stir(*element.PeekObject(), depth + 1, path + u"/");
            }
            return;
        default:
            return;
        }
        o.SetParamValue(name, n);
    }

    void StirObject(QX20::CEditParams& o, const char16_t* name, int depth, const std::u16string& path)
    {
        QX20::CEditParamValue held;
        o.GetParamValue(name, held);
        if (!held.PeekObject()) {
            if (o.GetObjectKindCount(name) > 0) {
                o.CreateParamObject(name, o.GetObjectKindID(name, 0));
            } else {
                QX20::CEditParamValue quad;
                quad.SetObject(WhiteQuad(m_pRenderer, -4.0f, -3.0f, 5.0f, 6.0f).Get());
                o.SetParamValue(name, quad);
            }
            o.GetParamValue(name, held);
        }
        if (QX20::CEditParams* inner = held.PeekObject(); inner && !m_Shallow(depth, 0, path))
            Stir(*inner, depth + 1, path + u"/");
    }

    QX20::CQXRenderer* m_pRenderer;
    PathTest m_Keep;
    PathTest m_Shallow;
    int m_nStep = 0;
};


// The record with "_clone" taken off the end of every string: each control a
// copy makes (the clone, its children, labels and balloons) takes its
// source's id with that ending. Strings are an int32 count of UTF-16 units,
// then the units.
inline std::string WithoutCloneEndings(std::string bytes)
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
inline std::string FirstDifference(const std::string& source, const std::string& copy)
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

} // namespace qxtest
