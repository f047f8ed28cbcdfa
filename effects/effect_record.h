#pragma once
// Pieces shared by the families of the effect logic (variables, letters,
// events, procs, predicates, handlers): the smallest sizes of their records,
// copies and clones, and the caption rule of the effect editors. Their field
// shapes live in core/record_fields.h.

#include <cstdint>
#include <new>

#include "core/edit_params.h"
#include "core/ptr_array.h"
#include "core/record.h"

namespace QX20 {

// The smallest records of the logic families, for checking counts against
// the bytes left.
inline constexpr uint32_t kMinEffectVariableBytes = 28;
inline constexpr uint32_t kMinEffectLetterBytes = 24;
inline constexpr uint32_t kMinEffectEventBytes = 32;
inline constexpr uint32_t kMinEffectPredicateBytes = 36;
inline constexpr uint32_t kMinEffectHandlerBytes = 40;
inline constexpr uint32_t kMinEffectProcBytes = 42;

// A new object of the source's class made a copy with CopyFrom (Clone's shape).
template <class T>
T* NewCopyOf(const T* source)
{
    T* copy = new (std::nothrow) T;
    if (copy)
        copy->CopyFrom(source);
    return copy;
}

// Appends a clone of every item of source (each family's Clone; Release lets
// a clone go when the list cannot take it).
template <class T>
void AppendClones(const CGPtrArray& source, CGPtrArray& target)
{
    for (uint32_t i = 0; i < source.GetCount(); ++i) {
        const T* item = static_cast<const T*>(source.GetAt(i));
        T* copy = item ? item->Clone() : nullptr;
        if (copy && !target.Add(copy))
            copy->Release();
    }
}

// The effect editors caption a name their tables do not list with the name itself.
inline const char16_t* CaptionOrName(const CEditParams& self, const char16_t* name)
{
    const char16_t* caption = self.CEditParams::GetParamCaption(name);
    return caption ? caption : name;
}

// A group marker whose caption is its own name (openings and "__" closings alike).
constexpr CEditParamDesc EditParamMarker(const char16_t* name, EEditParamType type)
{
    return EditParamCustom(name, type, name, nullptr, nullptr);
}

// An entry with another caption or name than its builder gave it.
constexpr CEditParamDesc Renamed(CEditParamDesc d, const char16_t* name, const char16_t* caption)
{
    d.pszName = name;
    d.pszCaption = caption;
    return d;
}

} // namespace QX20
