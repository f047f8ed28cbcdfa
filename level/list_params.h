#pragma once
// Editor access to the lists that events keep: counted object lists
// (CGRefList members) and owned string lists (CGStringArray members). Each
// builds the CEditArrayAccess of one member, named by its member pointer.

#include <type_traits>

#include "core/edit_params.h"
#include "core/string.h"
#include "level/event.h"
#include "level/ref_list.h"

namespace QX20 {

template <auto M>
struct RefListAccess {
    using Item = typename editparam_detail::Value<M>::Item;

    static auto& List(CEditParams* self) { return editparam_detail::Ref<M>(self); }
    static const auto& List(const CEditParams* self) { return editparam_detail::Ref<M>(self); }

    static int Size(const CEditParams* self) { return List(self).GetCount(); }
    static bool Get(const CEditParams* self, int i, CEditParamValue& out)
    {
        Item* item = List(self).GetAt(i);
        if (!item)
            return false;
        out.SetObject(item);
        return true;
    }
    static bool Remove(CEditParams* self, int i) { return List(self).RemoveAt(i); }
    static bool Clear(CEditParams* self)
    {
        List(self).Clear();
        return true;
    }
    static bool Swap(CEditParams* self, int i, int j) { return List(self).Swap(i, j); }
    // Takes over the item's reference; the new index or -1.
    static int Append(CEditParams* self, Item* item) { return List(self).Adopt(item) ? Size(self) - 1 : -1; }
    // The given object when it is an item; without a value, a new item made by
    // Make (which may answer null: the list then adds nothing).
    template <Item* (*Make)()>
    static int Add(CEditParams* self, const CEditParamValue* value)
    {
        Item* item = value ? dynamic_cast<Item*>(value->PeekObject()) : Make();
        if (item && value)
            item->AddRef();
        return item ? Append(self, item) : -1;
    }
    template <Item* (*MakeOfKind)(int32_t)>
    static int AddOfKind(CEditParams* self, int32_t kind)
    {
        return Append(self, MakeOfKind(kind));
    }
};

template <auto M, auto MakeOfKind>
constexpr int (*AddOfKindFunction())(CEditParams*, int32_t)
{
    if constexpr (std::is_null_pointer_v<decltype(MakeOfKind)>)
        return nullptr;
    else
        return &RefListAccess<M>::template AddOfKind<MakeOfKind>;
}

// A counted list whose elements are added by value or, without one, made by
// Make; with a kind table, also made of a kind by MakeOfKind.
template <auto M, auto Make, auto MakeOfKind = nullptr, const CEditKindTable* Kinds = nullptr>
inline constexpr CEditArrayAccess kRefListAccess = {
    nEPT_Object,
    &RefListAccess<M>::Size,
    &RefListAccess<M>::Get,
    nullptr,
    &RefListAccess<M>::template Add<Make>,
    nullptr,
    &RefListAccess<M>::Remove,
    &RefListAccess<M>::Clear,
    &RefListAccess<M>::Swap,
    Kinds,
    AddOfKindFunction<M, MakeOfKind>(),
};

inline CGLevelEvent* NoNewEvent() { return nullptr; }

// An event list: elements are added by value or as a new event of one of the
// twenty-four kinds; read, removed, swapped and cleared; never inserted.
template <auto M>
inline constexpr const CEditArrayAccess& kEventListAccess =
    kRefListAccess<M, &NoNewEvent, &CreateLevelEvent, &g_EventKinds>;

template <auto M>
struct StringListAccess {
    static CGStringArray& List(CEditParams* self) { return editparam_detail::Ref<M>(self); }
    static const CGStringArray& List(const CEditParams* self) { return editparam_detail::Ref<M>(self); }

    static int Size(const CEditParams* self) { return static_cast<int>(List(self).GetCount()); }
    static bool Get(const CEditParams* self, int i, CEditParamValue& out)
    {
        out.SetString(List(self).GetText(static_cast<uint32_t>(i)));
        return true;
    }
    static bool Set(CEditParams* self, int i, const CEditParamValue& in)
    {
        CGString* s = List(self).GetString(static_cast<uint32_t>(i));
        return s && editparam_detail::Load(in, *s);
    }
    // Appends the given text, or an empty one.
    static int Add(CEditParams* self, const CEditParamValue* value)
    {
        if (!List(self).Add(value ? value->m_strValue.c_str() : u""))
            return -1;
        return Size(self) - 1;
    }
    static bool Remove(CEditParams* self, int i)
    {
        delete List(self).GetString(static_cast<uint32_t>(i));
        return List(self).RemoveAt(static_cast<uint32_t>(i));
    }
    static bool Clear(CEditParams* self)
    {
        List(self).Clear();
        return true;
    }
    static bool Swap(CEditParams* self, int i, int j)
    {
        return List(self).Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
};

// An owned string list: read, set, append (empty or given), remove, swap and
// clear; no insertion.
template <auto M>
inline constexpr CEditArrayAccess kStringListAccess = {
    nEPT_String,
    &StringListAccess<M>::Size,
    &StringListAccess<M>::Get,
    &StringListAccess<M>::Set,
    &StringListAccess<M>::Add,
    nullptr,
    &StringListAccess<M>::Remove,
    &StringListAccess<M>::Clear,
    &StringListAccess<M>::Swap,
    nullptr,
    nullptr,
};

} // namespace QX20
