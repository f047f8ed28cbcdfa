/*
 * Holds the event lists and the handlers that use them. CGEffectEventArray owns its events in a
 * CGPtrArray. It copies by cloning them, stores them as kind-plus-record entries, and delivers
 * them one by one to an effect in SendAll. A handler pairs such an array with a bit mask of
 * actions, some variable and procedure names, logic variables and predicates. Execute performs the
 * masked actions in a fixed order. The handler creates its array in the constructor and frees
 * everything in Clear, which the destructor calls. Clone builds a deep copy, and
 * ReadEffectEventHandler builds a handler straight from a record.
 */
#include "effects/effect_event_handler.h"

#include <new>

#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_event.h"
#include "effects/effect_predicate.h"
#include "effects/effect_record.h"

namespace QX20 {

// ---------------------------------------------------------------- event array

CGEffectEventArray::~CGEffectEventArray()
{
    Clear();
}

const char16_t* CGEffectEventArray::GetParamCaption(const char16_t* name) const
{
    return CaptionOrName(*this, name);
}

void CGEffectEventArray::Clear()
{
    m_arrEvents.ReleaseAll();
}

bool CGEffectEventArray::CopyFrom(const CGEffectEventArray* other)
{
    // The array is cleared even when the source is null, so a null source leaves it empty and
    // reports failure.
    Clear();
    if (!other)
        return false;
    AppendClones<CGEffectEvent>(other->m_arrEvents, m_arrEvents);
    return true;
}

bool CGEffectEventArray::Add(CGEffectEvent* event)
{
    // A null event is refused. When the add succeeds the array keeps the reference passed in. When
    // it fails the caller still holds it and must release it, as AddOfKind does.
    return event && m_arrEvents.Add(event);
}

CGEffectEvent* CGEffectEventArray::GetAt(uint32_t i) const
{
    return m_arrEvents.ObjectAt<CGEffectEvent>(i);
}

bool CGEffectEventArray::Serialize(CGRecord& r)
{
    // Each event is stored as its kind word plus record and read back through ReadEffectEvent.
    return AnyVersionWord(r, 1) && CountedKindRecords(r, m_arrEvents, kMinEffectEventBytes, &ReadEffectEvent);
}

bool CGEffectEventArray::SendAll(CGEffect* effect, const CGEffectEventArray* array, const CGEffectEventContext* context)
{
    // A null effect gives false. A null or empty array runs no iterations and also gives false.
    // Otherwise the result is true when at least one SendEvent accepted its event.
    if (!effect)
        return false;
    bool any = false;
    // GetCount is re-read on every pass, so events removed during a send end the loop early, and
    // events appended during a send are delivered too.
    for (uint32_t i = 0; array && i < array->GetCount(); ++i) {
        // Held for the call: what the event sets off may change the array.
        auto held = CRefPtr<CGEffectEvent>::Share(array->GetAt(i));
        if (held && effect->SendEvent(held.Get(), context))
            any = true;
    }
    return any;
}

// The event list, edited element by element as objects of the three kinds.
struct CGEffectEventArray::Access {
    static CGPtrArray& Events(CEditParams* p) { return static_cast<CGEffectEventArray*>(p)->m_arrEvents; }
    static const CGPtrArray& Events(const CEditParams* p)
    {
        return static_cast<const CGEffectEventArray*>(p)->m_arrEvents;
    }

    static int Size(const CEditParams* p) { return static_cast<int>(Events(p).GetCount()); }
    static bool Get(const CEditParams* p, int i, CEditParamValue& out)
    {
        CGEffectEvent* e = Events(p).ObjectAt<CGEffectEvent>(static_cast<uint32_t>(i));
        if (!e)
            return false;
        out.SetObject(e);
        return true;
    }
    static bool Remove(CEditParams* p, int i) { return Events(p).RemoveObjectAt(static_cast<uint32_t>(i)); }
    static bool Clear(CEditParams* p)
    {
        Events(p).ReleaseAll();
        return true;
    }
    static bool Swap(CEditParams* p, int i, int j)
    {
        return Events(p).Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
    static int AddOfKind(CEditParams* p, int32_t kind)
    {
        // Unknown kinds come back null from CreateEffectEvent.
        CGEffectEvent* e = CreateEffectEvent(kind);
        // A kind that makes no event adds nothing, and that is no failure.
        if (!e)
            return 0;
        // A failed add releases the new event so it is not leaked, and reports -1.
        if (!static_cast<CGEffectEventArray*>(p)->Add(e)) {
            e->Release();
            return -1;
        }
        // The new event is the last element, so its index is one less than the size.
        return Size(p) - 1;
    }
};

// Elements are objects, so there is no by-value Set or Add. New elements come from
// kEffectEventKinds through AddOfKind, one of the three event kinds at a time.
constinit const CEditArrayAccess CGEffectEventArray::s_EventsAccess = {
    nEPT_Object,     &Access::Size,  &Access::Get,  nullptr, nullptr,           nullptr,
    &Access::Remove, &Access::Clear, &Access::Swap, &kEffectEventKinds, &Access::AddOfKind,
};

constinit const CEditParamDesc CGEffectEventArray::s_arrEditParams[] = {
    EditParamArray(u"m_arrEvents", u"Events", &s_EventsAccess),
};
QX_DEFINE_EDIT_PARAMS(CGEffectEventArray, nullptr);

// ---------------------------------------------------------------- handler

CGEffectEventHandler::CGEffectEventHandler()
{
    m_strHandlerID.Assign(u"hdl_");
    // Allocation may fail and leave this null. Execute, Clone and Clear all check the pointer
    // before use.
    m_pArrEvents = new (std::nothrow) CGEffectEventArray;
}

CGEffectEventHandler::~CGEffectEventHandler()
{
    Clear();
}

const char16_t* CGEffectEventHandler::GetParamCaption(const char16_t* name) const
{
    return CaptionOrName(*this, name);
}

void CGEffectEventHandler::Clear()
{
    m_strHandlerID.Clear();
    m_nFieldMask = 0;
    // The member is nulled before the array is released, so anything reached during the release
    // finds no array. A run inside Execute holds its own reference, so the array is not destroyed
    // under it. The mask resets to 0 but m_nExecType is kept.
    if (CGEffectEventArray* events = m_pArrEvents) {
        m_pArrEvents = nullptr;
        events->Clear();
        events->Release();
    }
    m_strVarName.Clear();
    m_strToParentVarName.Clear();
    m_strParentProcName.Clear();
    m_arrVariables.ReleaseAll();
    DeleteEffectPredicates(m_arrPredicates);
}

CGEffectEventHandler* CGEffectEventHandler::Clone() const
{
    // The new handler already owns an empty event array from its constructor, and the events are
    // cloned into it.
    auto* h = new (std::nothrow) CGEffectEventHandler;
    if (!h)
        return nullptr;
    h->m_nFieldMask = m_nFieldMask;
    h->m_strHandlerID = m_strHandlerID;
    // E.g. "hdl_" becomes "hdl__clone".
    h->m_strHandlerID.Append(u"_clone");
    h->m_strVarName = m_strVarName;
    h->m_strToParentVarName = m_strToParentVarName;
    h->m_strParentProcName = m_strParentProcName;
    if (m_pArrEvents && h->m_pArrEvents)
        h->m_pArrEvents->CopyFrom(m_pArrEvents);
    h->m_nExecType = m_nExecType;
    CloneEffectVariables(m_arrVariables, h->m_arrVariables);
    CloneEffectPredicates(m_arrPredicates, h->m_arrPredicates);
    return h;
}

bool CGEffectEventHandler::Execute(CGEffect* effect, const CGEffectEventContext* context,
                                   PFNEffectExtVarCallback callback, void* user)
{
    if (!effect)
        return false;
    // Actions run in this order, not in bit order. SetVar (4) runs first, then SetParentVar (2),
    // SendEvents (1), ExecParentProc (16) and ExecProc (8). With mask 5 the variable is set before
    // the events are sent. The result is true for any non-null effect, even when the mask is 0.
    if (m_nFieldMask & kSetVar)
        effect->SetVariableTrue(m_strVarName.GetBuffer());
    if (m_nFieldMask & kSetParentVar) {
        auto parent = CRefPtr<CGEffect>::Adopt(effect->GetParent());
        if (parent)
            parent->SetVariableTrue(m_strToParentVarName.GetBuffer());
    }
    if ((m_nFieldMask & kSendEvents) && m_pArrEvents) {
        // Held for the run: an event may clear this handler.
        auto events = CRefPtr<CGEffectEventArray>::Share(m_pArrEvents);
        CGEffectEventArray::SendAll(effect, events.Get(), context);
    }
    if (m_nFieldMask & kExecParentProc) {
        auto parent = CRefPtr<CGEffect>::Adopt(effect->GetParent());
        if (parent)
            parent->ExecHandler(m_strParentProcName.GetBuffer(), context);
    }
    // m_nExecType picks between the "Only First proc" and "All proc" modes of the predicate run.
    if (m_nFieldMask & kExecProc)
        RunEffectPredicates(m_arrPredicates, m_nExecType, effect, &m_arrVariables, context, callback, user);
    return true;
}

bool CGEffectEventHandler::Serialize(CGRecord& r)
{
    // The record opens with a kind word that is read into this local and then ignored; writing
    // emits 0. Unlike the event family, the reader of a handler does not consume this word first.
    int32_t kindWord = 0;
    if (!(r.Int32(kindWord) && AnyVersionWord(r, 1) && r.Int32(m_nFieldMask) && r.String(m_strHandlerID) &&
          r.String(m_strVarName) && r.String(m_strToParentVarName) && r.String(m_strParentProcName) &&
          PresenceThenRecord(r, m_pArrEvents)))
        return false;
    return r.Int32(m_nExecType) &&
           CountedKindRecords(r, m_arrVariables, kMinEffectVariableBytes, &ReadEffectLogicVariable) &&
           CountedKindRecords(r, m_arrPredicates, kMinEffectPredicateBytes, &ReadEffectPredicate);
}

CGEffectEventHandler* ReadEffectEventHandler(CGRecord& r)
{
    auto* h = new (std::nothrow) CGEffectEventHandler;
    if (!h) {
        // Marking the record failed makes an allocation failure look like a damaged record to the
        // caller.
        r.Fail();
        return nullptr;
    }
    if (!h->Serialize(r) || !r.Ok()) {
        // A partly read handler is released so nothing leaks, and the record is failed so later
        // reads by the caller stop too.
        h->Release();
        r.Fail();
        return nullptr;
    }
    return h;
}

struct CGEffectEventHandler::Access {
    static bool SetID(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Editor writes go through SetID instead of assigning the field directly.
        static_cast<CGEffectEventHandler*>(self)->SetID(in.m_strValue.c_str());
        return true;
    }
};

namespace {
constexpr const char16_t* kMaskNames[] = {u"SendEvents", u"SetParentVar", u"SetVar", u"ExecProc", u"ExecParentProc"};
// Each action is its own bit, so the flags editor can combine them; these are the bits Execute
// tests.
constexpr int32_t kMaskValues[] = {1, 2, 4, 8, 16};
constexpr CEditEnumTable kMaskTable = {kMaskNames, kMaskValues, 5};

constexpr const char16_t* kExecNames[] = {u"Only First proc", u"All proc"};
constexpr int32_t kExecValues[] = {0, 1};
constexpr CEditEnumTable kExecTable = {kExecNames, kExecValues, 2};
} // namespace

// The events row is read-only: the array object cannot be replaced from the editor, only edited
// through its own table.
constinit const CEditParamDesc CGEffectEventHandler::s_arrEditParams[] = {
    EditParamMarker(u"Handler properties", nEPT_GroupBegin),
    EditParam<&CGEffectEventHandler::m_strHandlerID>(u"m_strHandlerID", u"HandlerID").WithSet(&Access::SetID),
    EditParamFlags<&CGEffectEventHandler::m_nFieldMask>(u"m_nFieldMask", u"Mask", &kMaskTable),
    EditParam<&CGEffectEventHandler::m_strVarName>(u"m_strVarName", u"Var"),
    EditParam<&CGEffectEventHandler::m_strToParentVarName>(u"m_strToParentVarName", u"Parent Var"),
    EditParam<&CGEffectEventHandler::m_strParentProcName>(u"m_strParentProcName", u"Parent HandlerID"),
    EditParamObject<&CGEffectEventHandler::m_pArrEvents>(u"m_pArrEvents", u"Events", CGEffectEventArray::kClassID)
        .ReadOnly(),
    EditParamEnum<&CGEffectEventHandler::m_nExecType>(u"m_nExecType", u"Execution Type", &kExecTable),
    EditParamMarker(u"__Handler properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGEffectEventHandler, nullptr);

} // namespace QX20
