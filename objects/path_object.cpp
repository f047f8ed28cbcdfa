/*
 * Moves its controlled objects along a vector function; each entry holds one object with its start
 * length, delay and time factor. Update advances each entry's elapsed time and turns that time
 * into a distance through the integral of the velocity function. It then places the object at that
 * distance (turning it when asked), updates the child, and lets FireMarkerEvents send the event
 * arrays of the handlers that answer each marker passed. InitObjects puts every object back at its
 * start length; it runs after a record is read, on the Init button, and on reset commands.
 * Children also receive the path's frame, devices, resources, flags and unhandled events, and are
 * drawn and hit-tested in the path's translated space.
 */
#include "objects/path_object.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/scalar_function.h"
#include "core/vector_function.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "level/logic_vm.h"
#include "core/record_fields.h"
#include "objects/pulse_matrix.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using Entry = CGPathLevelObject::CGPathControlledObjectData;
using Handler = CGPathLevelObject::CGPathEventHandler;

// The smallest stored entry: version, four floats and the presence word.
constexpr uint32_t kMinEntryBytes = 24;
// Version, two empty strings and the presence word.
constexpr uint32_t kMinHandlerBytes = 16;
// Visible or fading in or out: the states in which the path moves its objects.
constexpr uint32_t kMovingFlags = kShownFlags;
// The flags that make the frame update an object (WantTU or a fade).
constexpr uint32_t kUpdateFlags = 0x3B000000;
// Used to mirror the acos angle, which only spans 0..π, into π..2π when the tangent points toward
// negative y.
constexpr float kTwoPi = 6.2831855f;

Handler* NewHandler() { return new (std::nothrow) Handler(); }

// Matches when CompareNoCase reports the command and the word equal.
bool StartsCommand(const CGString& command, const char16_t* word) { return command.CompareNoCase(word) == 0; }

} // namespace

// ---------------------------------------------------------------- controlled object

constinit const CEditParamDesc Entry::s_arrEditParams[] = {
    EditParamGroup(u"Controller"),
    EditParam<&Entry::m_fStartLength>(u"m_fStartLength", u"StartLength"),
    EditParam<&Entry::m_fDelay>(u"m_fDelay", u"Delay"),
    EditParam<&Entry::m_fTimeFactor>(u"m_fTimeFactor", u"TimeFactor"),
    EditParamObject<&Entry::m_pLO>(u"m_pLO", u"Object", kEditFlagsHeldClass).ReadOnly(),
    QX_EDIT_GROUP_END(u"Controller"),
};
QX_DEFINE_EDIT_PARAMS(Entry, nullptr);

Entry::~CGPathControlledObjectData() { AssignRef(m_pLO, nullptr); }

void Entry::SetObject(CGLevelObject* object) { AssignRef(m_pLO, object); }

void Entry::ReleaseObject()
{
    // The object is cleared before the reference is dropped, so what it holds is let go even while
    // another holder keeps the object itself.
    if (m_pLO)
        m_pLO->Clear();
    AssignRef(m_pLO, nullptr);
}

// ---------------------------------------------------------------- marker handler

constinit const CEditParamDesc Handler::s_arrEditParams[] = {
    EditParam<&Handler::m_strMarkerID>(u"m_strMarkerID", u"MarkerID"),
    EditParam<&Handler::m_strObjectID>(u"m_strObjectID", u"ObjectID"),
    EditParamObject<&Handler::m_pEventArray>(u"m_pEventArray", u"Events", 1075),
};
QX_DEFINE_EDIT_PARAMS(Handler, nullptr);

// MakeInto can leave the event array null; AddHandler refuses such a handler.
Handler::CGPathEventHandler() { MakeInto(m_pEventArray); }

Handler::~CGPathEventHandler() { AssignRef(m_pEventArray, nullptr); }

bool Handler::Serialize(CGRecord& r)
{
    // Field order: version word, marker id, object id, then the event array behind a presence
    // word.
    if (!AnyVersionWord(r, kRecordVersion))
        return false;
    r.String(m_strMarkerID);
    r.String(m_strObjectID);
    return PresenceThenRecord(r, m_pEventArray) && r.Ok();
}

bool Handler::Answers(const char16_t* markerID, const char16_t* objectName) const
{
    // An empty marker id answers every marker. A handler with marker "A" and no object id answers
    // marker A for any object; a handler with both ids empty answers everything.
    if (m_strMarkerID.HasText() && !m_strMarkerID.Equals(markerID))
        return false;
    // An object without a name is answered by every handler.
    if (m_strObjectID.HasText() && objectName && *objectName && !m_strObjectID.Equals(objectName))
        return false;
    return true;
}

// ---------------------------------------------------------------- path

// The controlled objects are read here and filled through the child operations.
template <auto M>
inline constexpr CEditArrayAccess kEntryListAccess = {
    nEPT_Object, &RefListAccess<M>::Size, &RefListAccess<M>::Get, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,     nullptr,
};

// Handlers: added new and empty, read, removed, cleared and swapped.
template <auto M>
inline constexpr CEditArrayAccess kHandlerListAccess = {
    nEPT_Object,
    &RefListAccess<M>::Size,
    &RefListAccess<M>::Get,
    nullptr,
    &RefListAccess<M>::template Add<&NewHandler>,
    nullptr,
    &RefListAccess<M>::Remove,
    &RefListAccess<M>::Clear,
    &RefListAccess<M>::Swap,
    nullptr,
    nullptr,
};

constinit const CEditParamDesc CGPathLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Path Level Object"),
    EditParam<&CGPathLevelObject::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGPathLevelObject::m_blUseDirection>(u"m_blUseDirection", u"Use Direction"),
    EditParam<&CGPathLevelObject::m_blCorrectVelocityByPath>(u"m_blCorrectVelocityByPath", u"CorrectVelocityByPath"),
    EditParam<&CGPathLevelObject::m_fVelocityFactor>(u"m_fVelocityFactor", u"VelocityFactor"),
    EditParamObject<&CGPathLevelObject::m_pVelocity>(u"m_pVelocity", u"Velocity", kEditFlagsHeldClass,
                                                      &g_ScalarFunctionKinds)
        .Hint(u"CEditParams_ScalarFunction"),
    EditParamObject<&CGPathLevelObject::m_pPath>(u"m_pPath", u"Path Function", kEditFlagsHeldClass,
                                                  &g_VectorFunctionKinds)
        .Hint(u"CEditParams_TimeFunction"),
    EditParamArray(u"m_arrObjects", u"Controlled Objects", &kEntryListAccess<&CGPathLevelObject::m_arrObjects>),
    EditParamArray(u"m_arrHandlers", u"Event Handlers", &kHandlerListAccess<&CGPathLevelObject::m_arrHandlers>),
    EditParamButton<&CGPathLevelObject::InitObjects>(u"cmd_init", u"Init"),
    QX_EDIT_GROUP_END(u"Path Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGPathLevelObject, &CGLevelObject::s_EditParams);

CGPathLevelObject::CGPathLevelObject()
{
    m_nCLSID = LOTID_Path;
    // WantTU is both set and allowed, so the frame calls Update, which moves the objects.
    m_nFlags |= kFlagVisible | kFlagWantTU;
    m_nAvailableFlags |= kFlagVisible | kFlagWantTU;
}

CGPathLevelObject::~CGPathLevelObject()
{
    // Clear leaves the handlers alone, so they are emptied only here.
    CGPathLevelObject::Clear();
    m_arrHandlers.Clear();
}

void CGPathLevelObject::SetPathFunction(IGVectorFunction* path) { AssignRef(m_pPath, path); }

void CGPathLevelObject::SetVelocityFunction(IGScalarFunction* velocity) { AssignRef(m_pVelocity, velocity); }

CGPathLevelObject::CGPathEventHandler* CGPathLevelObject::AddHandler()
{
    auto* handler = new (std::nothrow) CGPathEventHandler();
    // Null when allocation fails, when the handler has no event array, or when the list does not
    // take it.
    if (!handler || !handler->m_pEventArray || !m_arrHandlers.Adopt(handler))
        return nullptr;
    return handler;
}

// ---------------------------------------------------------------- children

CGLevelObject* CGPathLevelObject::GetChild(int index) const
{
    // GetAt gives null past either end of the list. The object comes back with a reference that
    // the caller must release.
    Entry* entry = m_arrObjects.GetAt(index);
    CGLevelObject* object = entry ? entry->m_pLO : nullptr;
    if (object)
        object->AddRef();
    return object;
}

bool CGPathLevelObject::AddChild(CGLevelObject* object)
{
    if (!object)
        return false;
    auto* entry = new (std::nothrow) Entry();
    if (!entry)
        return false;
    // Frame and parent are set before the entry is adopted; if the entry is refused, the parent
    // link is undone.
    object->SetLevelFrame(GetLevelFrame());
    object->SetParentObject(this);
    entry->SetObject(object);
    if (!m_arrObjects.Adopt(entry)) {
        object->SetParentObject(nullptr);
        return false;
    }
    return true;
}

bool CGPathLevelObject::RemoveChildAt(int index)
{
    Entry* entry = m_arrObjects.GetAt(index);
    if (!entry)
        return false;
    // The object is unlinked from the path and the frame before ReleaseObject clears it.
    if (CGLevelObject* object = entry->m_pLO) {
        object->SetParentObject(nullptr);
        object->SetLevelFrame(nullptr);
    }
    entry->ReleaseObject();
    return m_arrObjects.RemoveAt(index);
}

bool CGPathLevelObject::RemoveChild(CGLevelObject* object)
{
    // Null is refused here because IndexOfChild would match the first entry that holds no object.
    const int index = object ? IndexOfChild(object) : -1;
    return index >= 0 && RemoveChildAt(index);
}

int CGPathLevelObject::IndexOfChild(const CGLevelObject* object) const
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (m_arrObjects.GetAt(i)->m_pLO == object)
            return i;
    return -1;
}

CGVector3 CGPathLevelObject::GetWorldPos() const { return PlacementWorldPos(this, m_vPos); }

void CGPathLevelObject::GetWorldTransform(CGMatrix& out) const
{
    CGMatrix translation;
    translation.SetTranslationVec(m_vPos);
    PlacementWorldTransform(this, translation, out);
}

CGLevelObject* CGPathLevelObject::FindByPath(const char16_t* path)
{
    if (CGLevelObject* found = CGLevelObject::FindByPath(path))
        return found;
    if (!path)
        return nullptr;
    const char16_t* slash = path;
    while (*slash && *slash != u'\\')
        ++slash;
    if (!*slash)
        return nullptr;
    CGString head;
    head.AssignN(static_cast<int>(slash - path), path);
    if (!head.Equals(m_strID.c_str()))
        return nullptr;
    const char16_t* rest = slash + 1;
    if (!*rest) {
        AddRef();
        return this;
    }
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO)
            if (CGLevelObject* found = object->FindByPath(rest))
                return found;
    return nullptr;
}

CGLevelObject* CGPathLevelObject::FindChildExcept(const char16_t* name, uint32_t required, uint32_t excluded)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        // Children that fail the flag test, and unnamed children, are skipped. The first match in
        // list order is returned with a reference.
        if (!object || (object->m_nFlags & required) != required || (object->m_nFlags & excluded) != 0)
            continue;
        const char16_t* own = object->GetName();
        if (own && *own && CGString(own).Equals(name)) {
            object->AddRef();
            return object;
        }
    }
    return nullptr;
}

CGLevelObject* CGPathLevelObject::FindChildWithFlags(const char16_t* name, uint32_t required)
{
    return FindChildExcept(name, required, 0);
}

CGLevelObject* CGPathLevelObject::FindChild(const char16_t* name) { return FindChildExcept(name, 0, 0); }

CGLevelObject* CGPathLevelObject::ChildAtPoint(float x, float y, uint32_t required)
{
    CGLevelObject* best = nullptr;
    float bestDepth = 0.0f;
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        if (!object || (object->m_nFlags & required) != required)
            continue;
        float depth = 0.0f;
        // The point is moved into the path's space by its x and y. The smallest depth wins, and
        // ties keep the earlier child.
        if (!object->HitTest(x - m_vPos.x, y - m_vPos.y, &depth))
            continue;
        if (!best || depth < bestDepth) {
            best = object;
            bestDepth = depth;
        }
    }
    if (best)
        best->AddRef();
    return best;
}

bool CGPathLevelObject::GetPath(CGString& out) const
{
    CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (parent)
        parent->GetPath(out);
    out.Append(m_strID.c_str());
    out.Append(u"\\");
    return true;
}

// ---------------------------------------------------------------- life

void CGPathLevelObject::Clear()
{
    // Handlers are kept. The position, the objects and both functions are reset before the level
    // object's own Clear runs.
    m_vPos = CGVector3{};
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        m_arrObjects.GetAt(i)->ReleaseObject();
    m_arrObjects.Clear();
    AssignRef(m_pVelocity, nullptr);
    AssignRef(m_pPath, nullptr);
    CGLevelObject::Clear();
}

bool CGPathLevelObject::SetLevelFrame(IGLVCAPI* frame)
{
    const bool kept = CGLevelObject::SetLevelFrame(frame);
    // Each child follows the path's frame; the value returned is the level object's own result.
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO)
            object->SetLevelFrame(frame);
    return kept;
}

CGLevelObject* CGPathLevelObject::Clone() const
{
    auto* clone = new (std::nothrow) CGPathLevelObject();
    if (!clone)
        return nullptr;
    clone->CopyCommonProperties(this);
    // Appended after CopyCommonProperties has copied the source id, so a path with id rail clones
    // as rail_clone.
    clone->m_strID.Append(u"_clone");
    return clone;
}

void CGPathLevelObject::CopyCommonProperties(const CGLevelObject* source)
{
    CGLevelObject::CopyCommonProperties(source);
    // Only another path gives more than the common properties: its id, its position, both
    // functions (shared, not copied) and a clone of each controlled object with its timing. An
    // entry that cannot be allocated is skipped.
    if (!source || source == this || source->GetTypeID() != LOTID_Path)
        return;
    const auto* path = dynamic_cast<const CGPathLevelObject*>(source);
    if (!path)
        return;
    m_strID = path->m_strID;
    m_vPos = path->m_vPos;
    SetPathFunction(path->m_pPath);
    SetVelocityFunction(path->m_pVelocity);
    for (int i = 0; i < path->m_arrObjects.GetCount(); ++i) {
        const Entry* from = path->m_arrObjects.GetAt(i);
        auto* entry = new (std::nothrow) Entry();
        if (!entry)
            continue;
        if (from->m_pLO) {
            CGLevelObject* copy = from->m_pLO->Clone();
            entry->SetObject(copy);
            // The clone's own reference is released once the entry holds one.
            if (copy)
                copy->Release();
        }
        entry->m_fStartLength = from->m_fStartLength;
        entry->m_fDelay = from->m_fDelay;
        entry->m_fElapsedTime = from->m_fElapsedTime;
        entry->m_fTimeFactor = from->m_fTimeFactor;
        m_arrObjects.Adopt(entry);
    }
}

void CGPathLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO)
            object->SetDevices(renderer, soundManager);
}

void CGPathLevelObject::Relocalise()
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO)
            object->Relocalise();
}

void CGPathLevelObject::Reset()
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO)
            object->Reset();
}

void CGPathLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO)
            object->OnCreateResources(renderer, type);
}

void CGPathLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO)
            object->OnReleaseResources(renderer, type);
}

void CGPathLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO)
            object->CreateDeviceResources(renderer, soundManager);
}

// ---------------------------------------------------------------- motion

void CGPathLevelObject::TurnObject(CGLevelObject* object, float distance)
{
    // Precondition: m_pPath is set; both callers check it.
    const CGVector3 t = m_pPath->GetTangent(distance);
    // A zero or broken tangent has no direction: the object keeps its angle.
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || (t.x == 0.0f && t.y == 0.0f))
        return;
    // x is limited to -1..1 for acos. For example, tangent (0, -1) gives acos(0) = π/2, which is
    // mirrored to 3π/2 because y is negative, so the angle set is -3π/2.
    const float c = t.x < -1.0f ? -1.0f : (t.x > 1.0f ? 1.0f : t.x);
    float theta = std::acos(c);
    if (t.y < 0.0f)
        theta = kTwoPi - theta;
    object->SetAngleZ(-theta);
}

void CGPathLevelObject::PlaceObject(CGLevelObject* object, float distance)
{
    const CGVector3 point = m_pPath->GetPoint(distance);
    const CGVector3 current = object->GetPosition();
    // Only x and y follow the path; the object keeps its own z.
    object->SetPosition(point.x, point.y, current.z);
}

void CGPathLevelObject::InitObjects()
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        Entry* entry = m_arrObjects.GetAt(i);
        CGLevelObject* object = entry->m_pLO;
        if (!object)
            continue;
        // Timing and marker progress restart for each entry that has an object. Without a path the
        // timing is still reset, but nothing is moved.
        entry->m_fCurLength = entry->m_fStartLength;
        entry->m_fElapsedTime = 0.0f;
        entry->m_nLastMarker = -1;
        if (!m_pPath)
            continue;
        if (m_blUseDirection)
            TurnObject(object, entry->m_fStartLength);
        PlaceObject(object, entry->m_fStartLength);
    }
}

int CGPathLevelObject::Update(int32_t stamp, float dt)
{
    const int handled = CGLevelObject::Update(stamp, dt);
    // A nonzero result from the level object's Update is returned as it is, and nothing moves in
    // this frame.
    if (handled)
        return handled;
    // Objects move only while the path is visible or fading, and not while it is in flight.
    if ((m_nFlags & kMovingFlags) == 0 || (m_nFlags & kFlagInFlight))
        return 0;
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        // Shared references keep the entry and its object alive in case an update changes the
        // list.
        auto entry = CRefPtr<Entry>::Share(m_arrObjects.GetAt(i));
        auto object = CRefPtr<CGLevelObject>::Share(entry->m_pLO);
        if (!object)
            continue;
        if (m_pVelocity) {
            entry->m_fElapsedTime += dt;
            // Velocity time example: elapsed 1.5 s, delay 0.5 s and time factor 2 give s = 2.
            // Until s reaches the start of the velocity function's x range, the object stays where
            // it is.
            const float s = (entry->m_fElapsedTime - entry->m_fDelay) * entry->m_fTimeFactor;
            float xmin = 0.0f, xmax = 0.0f;
            m_pVelocity->GetXRange(xmin, xmax);
            if (xmin <= s && m_pPath) {
                float k = 1.0f;
                if (m_blCorrectVelocityByPath) {
                    // A velocity that covers no distance cannot be stretched onto the path.
                    const float whole = m_pVelocity->GetIntegral(xmax);
                    if (whole != 0.0f && std::isfinite(whole))
                        k = m_pPath->GetLength() / whole;
                }
                // The distance is the start length plus the integral up to s, times k and the
                // velocity factor: start 10, integral 60, k 2 and factor 1 give 130.
                entry->m_fCurLength = entry->m_fStartLength + m_pVelocity->GetIntegral(s) * k * m_fVelocityFactor;
                if (m_blUseDirection)
                    TurnObject(object.Get(), entry->m_fCurLength);
                PlaceObject(object.Get(), entry->m_fCurLength);
            }
        }
        // A child is updated only when it wants updates or is fading, vibrating, or has an
        // attached object.
        if ((object->m_nFlags & kUpdateFlags) || object->m_fVibroTime > 0.0f || object->GetAttachedObject())
            object->Update(stamp, dt);
    }
    FireMarkerEvents();
    return 0;
}

void CGPathLevelObject::FireMarkerEvents()
{
    // Markers come only from a CGBaseVectorFunction path, which is held while handlers run.
    auto* path = dynamic_cast<CGBaseVectorFunction*>(m_pPath);
    if (!path)
        return;
    auto hold = CRefPtr<CGBaseVectorFunction>::Share(path);
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        auto entry = CRefPtr<Entry>::Share(m_arrObjects.GetAt(i));
        if (!entry)
            break;  // a handler's events emptied the list
        // Markers are taken as ordered by length: the scan stops at the first marker beyond the
        // current length. m_nLastMarker makes each marker fire once until InitObjects sets it back
        // to -1.
        for (int m = entry->m_nLastMarker + 1; m < path->GetMarkerCount(); ++m) {
            auto marker = CRefPtr<CGBaseVectorFunction::CGVFMarker>::Share(path->MarkerAt(m));
            if (!marker || marker->m_fLength > entry->m_fCurLength)
                break;
            // An entry without an object does not advance, so it fires nothing.
            if (!entry->m_pLO)
                continue;
            entry->m_nLastMarker = m;
            const CGString objectName(entry->m_pLO->GetName());
            SendMarkerEvents(marker->m_strMarkerID.c_str(), objectName.c_str());
        }
    }
}

void CGPathLevelObject::SendMarkerEvents(const char16_t* markerID, const char16_t* objectName)
{
    // The reference from GetLogicVM is adopted. frame is null when the level frame is not a
    // CGLevelFrame.
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(GetLogicVM());
    auto* frame = dynamic_cast<CGLevelFrame*>(GetLevelFrame());
    auto holdFrame = CRefPtr<CGLevelFrame>::Share(frame);
    for (int i = 0; i < m_arrHandlers.GetCount(); ++i) {
        auto handler = CRefPtr<Handler>::Share(m_arrHandlers.GetAt(i));
        // Every answering handler sends its events, in list order.
        if (!handler || !handler->Answers(markerID, objectName) || !handler->m_pEventArray)
            continue;
        auto events = CRefPtr<CGEventArray>::Share(handler->m_pEventArray);
        events->SendAll(vm.Get(), frame);
    }
}

// ---------------------------------------------------------------- drawing and hits

bool CGPathLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMatrix m;
    m.SetTranslationVec(m_vPos);
    // The scale goes on the diagonal of the translation matrix, so the children's x and y are
    // scaled along with the move to the path's position.
    m.m[0][0] = m_fCurScale;
    m.m[1][1] = m_fCurScale;
    if (m_fVibroTime > 0.0f) {
        // While vibrating, each axis is shifted by rand() % 32768 / 32768 * 2 - 1, a value in
        // -1..1; for example, 16384 gives 0.
        m.m[3][0] += static_cast<float>(std::rand() % 32768) / 32768.0f * 2.0f - 1.0f;
        m.m[3][1] += static_cast<float>(std::rand() % 32768) / 32768.0f * 2.0f - 1.0f;
    }
    renderer->PushTransform();
    renderer->MultWorldTransform(m);
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        // Hidden children are skipped. The push and pop keep the path's transform from leaking
        // into later drawing.
        if (object && IsObjectShown(object))
            object->Draw(renderer);
    }
    renderer->PopTransform();
    return true;
}

bool CGPathLevelObject::HitTest(float x, float y, float* depth)
{
    bool hit = false;
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        float d = 0.0f;
        // Every child is tested, without stopping at the first hit. The depth reported is the
        // path's own z, not the child's.
        if (object && object->HitTest(x - m_vPos.x, y - m_vPos.y, &d))
            hit = true;
    }
    if (depth)
        *depth = m_vPos.z;
    return hit;
}

bool CGPathLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    bool any = false;
    CGRect all;
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        CGRect one;
        if (!object || !object->GetBoundingRect(one, world))
            continue;
        // The first child rectangle seeds the union, including its z; later rectangles widen only
        // left, top, right and bottom.
        if (!any) {
            all = one;
            any = true;
            continue;
        }
        all.left = one.left < all.left ? one.left : all.left;
        all.top = one.top < all.top ? one.top : all.top;
        all.right = one.right > all.right ? one.right : all.right;
        all.bottom = one.bottom > all.bottom ? one.bottom : all.bottom;
    }
    // With no child rectangle the result is false and rect is left untouched.
    if (!any)
        return false;
    // Local rectangles are moved by the path's position: a child spanning 0..10 with the path at x
    // 5 gives 5..15.
    if (!world) {
        all.left += m_vPos.x;
        all.right += m_vPos.x;
        all.top += m_vPos.y;
        all.bottom += m_vPos.y;
        all.z += m_vPos.z;
    }
    rect = all;
    return true;
}

// ---------------------------------------------------------------- events and flags

void CGPathLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    // Held so that handling the event cannot free it during this call.
    auto hold = CRefPtr<CGEvent>::Share(event);
    switch (event->GetEventID()) {
    case EGLEID_AnimationEvent: {
        auto* anim = dynamic_cast<CGAnimationEvent*>(event);
        if (!anim)
            break;
        switch (anim->m_nCmdID) {
        // Play and pause are accepted without any effect; the objects move whenever the path is
        // shown.
        case GAnim_Cmd_Play:
        case GAnim_Cmd_Pause:
            event->SetProcessed(true);
            break;
        case GAnim_Cmd_Stop:
        case GAnim_Cmd_Reset:
        case GAnim_Cmd_ResetAndPlay:
            InitObjects();
            event->SetProcessed(true);
            break;
        default:
            break;
        }
        break;
    }
    case EGLEID_CmdStringEvent: {
        auto* command = dynamic_cast<CGCmdStringEvent*>(event);
        if (!command)
            break;
        // An empty command, reset or init puts the objects back at their start. Every command
        // string is marked processed, so none reaches the children.
        if (!command->m_strCmdID.HasText() || StartsCommand(command->m_strCmdID, u"reset") ||
            StartsCommand(command->m_strCmdID, u"init"))
            InitObjects();
        event->SetProcessed(true);
        break;
    }
    default:
        CGLevelObject::OnEvent(event);
        break;
    }
    if (event->IsProcessed())
        return;
    // An event that is still unprocessed goes to every child in order, held by reference, whether
    // or not an earlier child processes it.
    for (int i = 0; i < m_arrObjects.GetCount(); ++i)
        if (auto object = CRefPtr<CGLevelObject>::Share(m_arrObjects.GetAt(i) ? m_arrObjects.GetAt(i)->m_pLO : nullptr))
            object->OnEvent(event);
}

void CGPathLevelObject::OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared)
{
    for (int i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        if (!object)
            continue;
        const uint32_t available = object->m_nAvailableFlags;
        const uint32_t before = object->m_nFlags;
        // Each child takes only the changes its available mask allows, and is told what really
        // changed. For example, newlySet 0x3 with available 0x1 on a child holding 0 sets just
        // 0x1.
        object->m_nFlags = (before | (newlySet & available)) & ~(newlyCleared & available);
        const uint32_t set = object->m_nFlags & ~before;
        const uint32_t cleared = before & ~object->m_nFlags;
        object->OnFlagsChanged(set, cleared);
    }
    // The path's own flags change after its children's.
    CGLevelObject::OnFlagsChanged(newlySet, newlyCleared);
}

// ---------------------------------------------------------------- record

bool CGPathLevelObject::Serialize(CGRecord& r)
{
    // A failed write still returns the stream's state through r.Ok().
    if (SerializeFields(r) || r.IsWriting())
        return r.Ok();
    // The objects read so far point back at the path; let them go now, or
    // the references would keep the failed path alive.
    Clear();
    return r.Fail();
}

bool CGPathLevelObject::SerializeEntry(CGRecord& r, Entry*& entry)
{
    if (r.IsReading()) {
        // Reading makes the entry here, and the caller adopts it whatever the outcome.
        entry = new (std::nothrow) Entry();
        if (!entry)
            return r.Fail();
    }
    if (!AnyVersionWord(r, Entry::kRecordVersion))
        return false;
    // Field order: start length, elapsed time, time factor, delay, then the object behind a
    // presence word.
    r.Float(entry->m_fStartLength);
    r.Float(entry->m_fElapsedTime);
    r.Float(entry->m_fTimeFactor);
    r.Float(entry->m_fDelay);
    int32_t present = entry->m_pLO ? 1 : 0;
    // A zero presence word gives an entry without an object.
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    if (r.IsWriting())
        return WriteLevelObject(r, *entry->m_pLO) || r.Fail();
    // An object that cannot be read fails the path: nothing records its length.
    CGLevelObject* object = ReadLevelObject(r);
    if (!object)
        return r.Fail();
    object->SetLevelFrame(GetLevelFrame());
    object->SetParentObject(this);
    entry->SetObject(object);
    // The reference from ReadLevelObject is given up once the entry holds one. Elapsed time
    // restarts at zero, so the stored value is not used after a read.
    object->Release();
    entry->m_fElapsedTime = 0.0f;
    return true;
}

bool CGPathLevelObject::SerializeFields(CGRecord& r)
{
    // Record order: the level object's fields, the version word, the position (a 12-byte block),
    // the id, the two direction flags, the velocity factor, the two functions, the entries and the
    // handlers.
    if (!CGLevelObject::Serialize(r))
        return false;
    if (!AnyVersionWord(r, kRecordVersion))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.String(m_strID);
    r.Bool8(m_blUseDirection);
    r.Bool8(m_blCorrectVelocityByPath);
    r.Float(m_fVelocityFactor);
    if (!r.Ok())
        return false;

    // The two functions: presence word, then kind and record.
    int32_t present = m_pVelocity ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (present) {
        if (r.IsWriting()) {
            if (!m_pVelocity->Serialize(r))
                return r.Fail();
        } else {
            IGScalarFunction* read = ReadScalarFunction(r);
            if (!read)
                return r.Fail();
            SetVelocityFunction(read);
            read->Release();
        }
    }
    present = m_pPath ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (present) {
        if (r.IsWriting()) {
            if (!m_pPath->Serialize(r))
                return r.Fail();
        } else {
            IGVectorFunction* read = ReadVectorFunction(r);
            if (!read)
                return r.Fail();
            SetPathFunction(read);
            read->Release();
        }
    }

    int32_t count = m_arrObjects.GetCount();
    // The count is checked against 24 bytes per entry before any entry is read.
    if (!r.Count(count, kMinEntryBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        Entry* entry = r.IsWriting() ? m_arrObjects.GetAt(i) : nullptr;
        const bool ok = SerializeEntry(r, entry);
        if (r.IsReading()) {
            // The entry joins the list even half read, so Clear takes its object back.
            m_arrObjects.Adopt(entry);
        }
        if (!ok || !r.Ok())
            return r.Fail();
    }

    count = m_arrHandlers.GetCount();
    // Each handler needs at least 16 bytes.
    if (!r.Count(count, kMinHandlerBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (r.IsWriting()) {
            if (!m_arrHandlers.GetAt(i)->Serialize(r))
                return r.Fail();
            continue;
        }
        auto* handler = new (std::nothrow) Handler();
        if (!handler)
            return r.Fail();
        const bool ok = handler->Serialize(r);
        // Adopted even when half read, so the list owns it either way.
        m_arrHandlers.Adopt(handler);
        if (!ok || !r.Ok())
            return r.Fail();
    }
    if (r.IsReading())
        InitObjects();
    return r.Ok();
}

} // namespace QX20
