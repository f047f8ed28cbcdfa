/*
 * Implements the scene button and helpers shared with other level objects. The mouse handlers set
 * m_nState to one of the four picture slots and send the matching event list through
 * SendEventsAsStored. Draw, GetPosition and SetPosition then work from the slot of the current
 * state. The slots hold counted geometries, read and written by SerializeGeometrySlots, and
 * CGGeometryBounds unites their transformed bounds for GetBoundingRect. HitTest, resource handling
 * and Update act on every filled slot, not just the shown one.
 */
#include "objects/button_object.h"

#include <new>

#include "core/record.h"
#include "level/level_frame.h"
#include "level/list_params.h"
#include "level/logic_vm.h"
#include "core/record_fields.h"
#include "objects/control_geometry.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

bool SendEventsAsStored(const CGLevelObject* owner, const CGEventList& events)
{
    if (!owner)
        return false;
    auto* frame = dynamic_cast<CGLevelFrame*>(owner->GetLevelFrame());
    // The engine pointer is adopted, so the reference GetLogicVM hands out is released on return.
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(frame ? frame->GetLogicVM() : nullptr);
    if (!vm)
        return false;
    // Kept alive here: a receiver may clear the very list being sent.
    CRefPtr<CGLevelFrame> keepFrame = CRefPtr<CGLevelFrame>::Share(frame);
    // The count is read again on each pass, so a list that a receiver shortens ends the loop early
    // rather than overrunning.
    for (int i = 0; i < events.GetCount(); ++i) {
        // Each event is held by its own reference while it is sent, so removing it from the list
        // during SendEvent cannot free it.
        CRefPtr<CGLevelEvent> event = CRefPtr<CGLevelEvent>::Share(events.GetAt(i));
        if (event)
            vm->SendEvent(event.Get(), frame);
    }
    return true;
}

// Each geometry slot is bound to its state index, so the editor's four entries match the states
// that Draw picks.
constinit const CEditParamDesc CGButtonLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Button Level Object"),
    EditParam<&CGButtonLevelObject::m_vPos>(u"m_vPos", u"Position"),
    EditParamGeometrySlot<CGButtonLevelObject, kStateNormal>(u"m_GeometryNormal", u"Normal geometry"),
    EditParamGeometrySlot<CGButtonLevelObject, kStateOver>(u"m_GeometryOver", u"Over geometry"),
    EditParamGeometrySlot<CGButtonLevelObject, kStateClick>(u"m_GeometryClick", u"Click geometry"),
    EditParamGeometrySlot<CGButtonLevelObject, kStateDisable>(u"m_GeometryDisable", u"Disable geometry"),
    EditParamArray(u"m_arrOnClickEvents", u"Events on click",
                   &kEventListAccess<&CGButtonLevelObject::m_arrOnClickEvents>),
    EditParamArray(u"m_arrOnOverEvents", u"Events on over", &kEventListAccess<&CGButtonLevelObject::m_arrOnOverEvents>),
    EditParamArray(u"m_arrOnMouseLeaveEvents", u"Events on mouse leave",
                   &kEventListAccess<&CGButtonLevelObject::m_arrOnMouseLeaveEvents>),
    QX_EDIT_GROUP_END(u"Button Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGButtonLevelObject, &CGLevelObject::s_EditParams);

// Walks both strings while they agree and compares where they stop. For "go" against "gone" the
// walk stops at the end of "go" against 'n', giving false. A null word is compared as "".
bool IsCommandText(const CGString& text, const char16_t* word)
{
    const char16_t* a = text.c_str();
    const char16_t* b = word ? word : u"";
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// ---------------------------------------------------------------- geometry slots

bool SerializeGeometrySlots(CGRecord& r, CGExpSimpleGeometryR** slots, int slotCount)
{
    // Writing sends slotCount entries. Reading takes the count from the stream, so it may differ
    // from the number of slots. Slots beyond a shorter stored count, and slots whose entry has a
    // presence word of 0, keep whatever they held.
    int32_t count = slotCount;
    // Every entry takes at least its presence word.
    if (!r.Count(count, 4))
        return false;
    // The loop also stops as soon as the record reports an error.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGExpSimpleGeometryR* held = (r.IsWriting() && i < slotCount) ? slots[i] : nullptr;
        int32_t present = held ? 1 : 0;
        if (!r.Int32(present) || present == 0)
            continue;
        if (r.IsWriting()) {
            held->SerializeAsGeometry(r);
            continue;
        }
        // The stored geometry is read in its generic form, then turned into a drawable one for the
        // record's renderer.
        auto geometry = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r));
        if (!geometry)
            return r.Fail();
        // Entries past the slots are read so the stream stays in step, then let go.
        if (i >= slotCount)
            continue;
        auto drawable =
            CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(geometry.Get(), r.Renderer(), r.LoadNow()));
        // The slot takes its own reference, and the adopted one is released at the end of the
        // pass.
        AssignRef(slots[i], drawable.Get());
    }
    return r.Ok();
}

void CGGeometryBounds::Add(const CGExpSimpleGeometryR* geometry, const CGMatrix& m)
{
    CGRect rc;
    // Geometries that are missing or give no bounds are skipped. The first rectangle found starts
    // the union.
    if (geometry && geometry->GetBoundsTransformed(&rc, m))
        UniteRect(m_Rect, m_blAny, rc);
}

CGRect CGGeometryBounds::Result(const CGVector3& origin) const
{
    // With no bounds added, the result is a zero-size rectangle at the origin that keeps the
    // stored z.
    if (m_blAny)
        return m_Rect;
    CGRect empty;
    empty.Set(origin.x, origin.y, origin.x, origin.y, m_Rect.z);
    return empty;
}

// ---------------------------------------------------------------- button

CGButtonLevelObject::CGButtonLevelObject()
{
    m_nCLSID = LOTID_Button;
    // Every flag the button may carry starts set.
    m_nFlags = m_nAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagCatchUI | kFlagEnable | kFlagVisible;
}

CGButtonLevelObject::~CGButtonLevelObject()
{
    for (auto*& g : m_Geometry.m_p)
        AssignRef<CGExpSimpleGeometryR>(g, nullptr);
}

CGExpSimpleGeometryR* CGButtonLevelObject::GetGeometry(int slot) const
{
    return (slot >= 0 && slot < kGeometryCount) ? m_Geometry.m_p[slot] : nullptr;
}

void CGButtonLevelObject::SetGeometry(int slot, CGExpSimpleGeometryR* geometry)
{
    if (slot >= 0 && slot < kGeometryCount)
        AssignRef(m_Geometry.m_p[slot], geometry);
}

CGVector3 CGButtonLevelObject::GetWorldPos() const { return CGLevelObject::GetWorldPos() + m_vPos; }

void CGButtonLevelObject::Clear()
{
    for (auto*& g : m_Geometry.m_p)
        AssignRef<CGExpSimpleGeometryR>(g, nullptr);
    m_arrOnClickEvents.Clear();
    m_arrOnOverEvents.Clear();
    m_arrOnMouseLeaveEvents.Clear();
    m_vPos = {};
    m_nState = kStateNormal;
    CGLevelObject::Clear();
}

// Only the first move after entering acts. It picks a picture, sends the over events once and
// holds them back until OnMouseLeave clears m_blHover.
bool CGButtonLevelObject::OnMouseMove(float, float, uint32_t flags)
{
    if (m_blHover)
        return true;
    m_blHover = true;
    // Bit 0 of the flags selects the pressed picture instead of the over one.
    m_nState = (flags & 1u) ? kStateClick : kStateOver;
    SendEventsAsStored(this, m_arrOnOverEvents);
    return true;
}

bool CGButtonLevelObject::OnMouseLBtnDown(float, float, uint32_t)
{
    m_nState = kStateClick;
    // Click events go out on the press, not on the release.
    SendEventsAsStored(this, m_arrOnClickEvents);
    return true;
}

bool CGButtonLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    // The release only restores the over picture and sends nothing.
    m_nState = kStateOver;
    return true;
}

bool CGButtonLevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_nState = kStateNormal;
    m_blHover = false;
    SendEventsAsStored(this, m_arrOnMouseLeaveEvents);
    return true;
}

CGVector3 ShownPicturePosition(const CGVector3& pos, const CGExpSimpleGeometryR* shown)
{
    if (!shown)
        return pos;
    CGVector3 origin;
    // Transforming the zero vector by the picture's matrix yields that matrix's translation. A
    // picture moved by (10, 5, 0) on a button at (100, 100, 100) reports (110, 105, 100).
    CGVector3{}.TransformCoordTo(origin, shown->GetMatrix());
    return pos + origin;
}

// Follows the current state's picture, so the reported position can change as the state changes.
CGVector3 CGButtonLevelObject::GetPosition() const { return ShownPicturePosition(m_vPos, GetGeometry(m_nState)); }

void CGButtonLevelObject::SetPosition(float x, float y, float z)
{
    // Subtracts the shown picture's offset so that GetPosition then returns (x, y, z). With an
    // offset of (10, 5, 0), setting (200, 200, 0) stores (190, 195, 0).
    const CGVector3 offset = GetPosition() - m_vPos;
    m_vPos = CGVector3{x, y, z} - offset;
}

CGLevelObject* CGButtonLevelObject::Clone() const
{
    // Allocation failure gives null rather than an exception.
    auto* copy = new (std::nothrow) CGButtonLevelObject();
    if (!copy)
        return nullptr;
    copy->m_strName.Assign(m_strName.c_str());
    copy->m_strName.Append(u"_clone");
    copy->m_vPos = m_vPos;
    // Geometries are shared by reference, while the event lists are cloned. State and hover start
    // fresh.
    for (int i = 0; i < kGeometryCount; ++i)
        copy->SetGeometry(i, m_Geometry.m_p[i]);
    copy->m_arrOnClickEvents.AppendClones(m_arrOnClickEvents);
    copy->m_arrOnOverEvents.AppendClones(m_arrOnOverEvents);
    copy->m_arrOnMouseLeaveEvents.AppendClones(m_arrOnMouseLeaveEvents);
    copy->CopyCommonProperties(this);
    return copy;
}

bool CGButtonLevelObject::Draw(CQXRenderer* renderer)
{
    // Only the picture of the current state is drawn. An empty slot draws nothing and returns
    // false.
    CGExpSimpleGeometryR* g = GetGeometry(m_nState);
    if (!g || !renderer)
        return false;
    CGMatrix m;
    m.SetTranslationVec(m_vPos);
    // The shake of a vibrating button: a fresh offset each frame.
    if (m_fVibroTime > 0.0f) {
        m.m[3][0] += RandomUnit() * 2.0f - 1.0f;
        m.m[3][1] += RandomUnit() * 2.0f - 1.0f;
    }
    renderer->PushTransform();
    renderer->MultWorldTransform(m);
    // Alpha is set on the shown geometry before each draw, from the object's world alpha.
    g->SetAlpha(GetWorldAlpha());
    const bool drawn = g->Draw(renderer);
    renderer->PopTransform();
    return drawn;
}

int CGButtonLevelObject::Update(int32_t stamp, float dt)
{
    const int handled = CGLevelObject::Update(stamp, dt);
    // A nonzero result from the base update ends the update before the alphas are touched.
    if (handled)
        return handled;
    // All four slots take the current alpha, so switching state shows the right fade at once.
    for (CGExpSimpleGeometryR* g : m_Geometry.m_p)
        if (g)
            g->SetAlpha(m_fCurAlpha);
    return 0;
}

void CGButtonLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    // Forwards to every filled slot, whether shown or not.
    for (CGExpSimpleGeometryR* g : m_Geometry.m_p)
        if (g)
            g->OnCreateResources(renderer, type);
}

void CGButtonLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (CGExpSimpleGeometryR* g : m_Geometry.m_p)
        if (g)
            g->OnReleaseResources(renderer, type);
}

void CGButtonLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager*)
{
    for (CGExpSimpleGeometryR* g : m_Geometry.m_p)
        if (g)
            g->RecreateBuffers(renderer);
}

bool CGButtonLevelObject::HitTest(float x, float y, float* outZ)
{
    CGMatrix m;
    m.SetTranslationVec(m_vPos);
    // Tests all four slots in slot order, not only the shown one. Any hit reports the button's own
    // z.
    for (const CGExpSimpleGeometryR* g : m_Geometry.m_p) {
        if (g && g->HitTestTransformed(x, y, nullptr, m)) {
            if (outZ)
                *outZ = m_vPos.z;
            return true;
        }
    }
    return false;
}

bool CGButtonLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    // In local space the origin is the raw position, in world space the world position.
    const CGVector3 origin = worldSpace ? GetWorldPos() : m_vPos;
    CGMatrix m;
    m.SetTranslationVec(origin);
    CGGeometryBounds bounds;
    for (const CGExpSimpleGeometryR* g : m_Geometry.m_p)
        bounds.Add(g, m);
    // Always reports success, even when no slot has bounds.
    rect = bounds.Result(origin);
    return true;
}

bool CGButtonLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = 1;
    if (!r.Version(version, kVersion))
        return false;
    // A stored version of 1 carries only click events, version 2 adds over events and version 3
    // adds leave events.
    r.String(m_strName);
    Vector3As12ByteBlock(r, m_vPos);
    if (!SerializeGeometrySlots(r, m_Geometry.m_p, kGeometryCount))
        return false;
    SerializeEventList(r, m_arrOnClickEvents, true);
    if (version > 1)
        SerializeEventList(r, m_arrOnOverEvents, true);
    if (version > 2)
        SerializeEventList(r, m_arrOnMouseLeaveEvents, true);
    return r.Ok();
}

} // namespace QX20
