#pragma once
// Editor access to the counted event arrays of the level objects that keep
// them directly (CGRefArray<CGEvent> members): size, read, replace, remove,
// clear, swap, append a given event or a new event of one of the twenty-four
// kinds. There is no default event, so nothing is inserted.

#include <cstdint>

#include "core/edit_params.h"
#include "core/event_base.h"
#include "core/typed_array.h"

namespace QX20 {

// M names the array member; Owner is the class whose table lists it (by
// default the class that declares it).
template <auto M, class Owner = editparam_detail::Owner<M>>
struct EventArrayAccess {
    static CGRefArray<CGEvent>& List(CEditParams* self) { return static_cast<Owner*>(self)->*M; }
    static const CGRefArray<CGEvent>& List(const CEditParams* self) { return static_cast<const Owner*>(self)->*M; }

    static int Size(const CEditParams* self) { return static_cast<int>(List(self).GetCount()); }
    static bool InRange(const CEditParams* self, int i) { return i >= 0 && i < Size(self); }
    static bool Get(const CEditParams* self, int i, CEditParamValue& out)
    {
        CGEvent* event = InRange(self, i) ? List(self).ObjectAt(static_cast<uint32_t>(i)) : nullptr;
        if (!event)
            return false;
        out.SetObject(event);
        return true;
    }
    // Only an event replaces the entry; the previous one is released.
    static bool Set(CEditParams* self, int i, const CEditParamValue& in)
    {
        auto* event = dynamic_cast<CGEvent*>(in.PeekObject());
        if (!event || !InRange(self, i))
            return false;
        auto& list = List(self);
        const auto at = static_cast<uint32_t>(i);
        if (list.ObjectAt(at) == event)
            return true;
        if (!list.InsertObject(at, event))
            return false;
        return list.RemoveObjectAt(at + 1);
    }
    static int Append(CEditParams* self, CGEvent* event)
    {
        return event && List(self).AddObject(event) ? Size(self) - 1 : -1;
    }
    // A given event only: there is no default event kind.
    static int Add(CEditParams* self, const CEditParamValue* value)
    {
        return Append(self, value ? dynamic_cast<CGEvent*>(value->PeekObject()) : nullptr);
    }
    static int AddOfKind(CEditParams* self, int32_t kind)
    {
        CGEvent* event = CreateEvent(kind);
        const int index = Append(self, event);
        if (event)
            event->Release();
        return index;
    }
    static bool Remove(CEditParams* self, int i)
    {
        return InRange(self, i) && List(self).RemoveObjectAt(static_cast<uint32_t>(i));
    }
    static bool Clear(CEditParams* self)
    {
        List(self).ReleaseObjects();
        return true;
    }
    static bool Swap(CEditParams* self, int i, int j)
    {
        return InRange(self, i) && InRange(self, j) && List(self).Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
};

// Every operation, replacement of an entry included.
template <auto M, class Owner = editparam_detail::Owner<M>>
inline constexpr CEditArrayAccess kEventArrayFullAccess = {
    nEPT_Object,
    &EventArrayAccess<M, Owner>::Size,
    &EventArrayAccess<M, Owner>::Get,
    &EventArrayAccess<M, Owner>::Set,
    &EventArrayAccess<M, Owner>::Add,
    nullptr,
    &EventArrayAccess<M, Owner>::Remove,
    &EventArrayAccess<M, Owner>::Clear,
    &EventArrayAccess<M, Owner>::Swap,
    &g_EventKinds,
    &EventArrayAccess<M, Owner>::AddOfKind,
};

// Read, remove, clear, swap and add; no replacement or insertion.
template <auto M, class Owner = editparam_detail::Owner<M>>
inline constexpr CEditArrayAccess kEventArrayAccess = {
    nEPT_Object,
    &EventArrayAccess<M, Owner>::Size,
    &EventArrayAccess<M, Owner>::Get,
    nullptr,
    &EventArrayAccess<M, Owner>::Add,
    nullptr,
    &EventArrayAccess<M, Owner>::Remove,
    &EventArrayAccess<M, Owner>::Clear,
    &EventArrayAccess<M, Owner>::Swap,
    &g_EventKinds,
    &EventArrayAccess<M, Owner>::AddOfKind,
};

} // namespace QX20
