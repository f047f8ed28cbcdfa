// The map: record, the camera with its paths and added zoom, drawing through
// its own projection and viewport, input mapped into map space.

#include "hud/gui_map.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "core/scalar_function.h"
#include "gui/gui_container.h"
#include "gui/gui_control_parts.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Width and height must both be strictly positive. A NaN edge fails too, because its comparisons
// are false. HasView relies on this, so a zero-size draw rect or viewport never reaches the
// divisions in ScreenToMap and Draw.
bool MapRectHasSize(const CGRect& rc) { return rc.right - rc.left > 0.0f && rc.bottom - rc.top > 0.0f; }

// Centre of the rectangle as a map-space point at depth 0. For example, left 0, right 200, top 0,
// bottom 100 gives (100, 50, 0).
CGVector3 MapRectCentre(const CGRect& rc)
{
    const CGVector2 c = RectCenter(rc);
    return {c.x, c.y, 0.0f};
}

// A new empty container with an id, child of the map.
CGUIContainer3* MakeMapContainer(CGUIControl3* map, const char16_t* id)
{
    // With nothrow, a failed allocation leaves the slot null. Every user of the two containers
    // checks for null.
    auto* c = new (std::nothrow) CGUIContainer3();
    if (c) {
        c->SetID(id);
        c->SetParent(map);
    }
    return c;
}

// Cleared first: it links back to the map.
void DropMapContainer(CGUIContainer3*& slot) { ReleaseBackLinked(slot, [](CGUIContainer3& c) { c.Clear(); }); }

} // namespace

// ---------------------------------------------------------------- reflection

struct GUIMapAccess {
    // Only a rect value is accepted. Setting the viewport also moves the view centre to its
    // middle, so the camera sits on the new picture; zoom, paths and the added zoom are left as
    // they are.
    static bool SetInitViewport(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        if (in.m_nType != nEPT_Rect)
            return false;
        auto* map = static_cast<CGUIMap3*>(self);
        map->m_rcInitViewport = in.m_rcValue;
        map->m_vViewCenter = MapRectCentre(map->m_rcInitViewport);
        return true;
    }
    // The table gives this getter no setter, so the editor can show the container but not replace
    // it.
    static bool GetBack(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetObject(static_cast<const CGUIMap3*>(self)->m_pContainerBack);
        return true;
    }
    static bool GetLocations(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetObject(static_cast<const CGUIMap3*>(self)->m_pContainerLocations);
        return true;
    }
};

// The initial viewport goes through SetInitViewport so the view centre follows it. The other
// fields are written directly.
constinit const CEditParamDesc CGUIMap3::s_arrEditParams[] = {
    EditParamGroup(u"Map Control"),
    EditParam<&CGUIMap3::m_rcInitViewport>(u"m_rcInitViewport", u"Init Viewport")
        .WithSet(&GUIMapAccess::SetInitViewport),
    EditParam<&CGUIMap3::m_rcMapDrawRect>(u"m_rcMapDrawRect", u"Map Draw Rect"),
    EditParam<&CGUIMap3::m_fLocationZoom>(u"m_fLocationZoom", u"Location Zoom"),
    EditParam<&CGUIMap3::m_fSpeedZoom2>(u"m_fSpeedZoom2", u"Speed of Zoom 2-points"),
    EditParam<&CGUIMap3::m_fSpeedZoom3>(u"m_fSpeedZoom3", u"Speed of Zoom 3-points"),
    EditParamCustom(u"m_pContainerBack", nEPT_Object, u"Back Container", &GUIMapAccess::GetBack, nullptr)
        .EditFlags(kEditFlagsHeldClass),
    EditParamCustom(u"m_pContainerLocations", nEPT_Object, u"Locations Container", &GUIMapAccess::GetLocations,
                    nullptr)
        .EditFlags(kEditFlagsHeldClass),
    QX_EDIT_GROUP_END(u"Map Control"),
};
QX_DEFINE_EDIT_PARAMS(CGUIMap3, &CGUIControl3::s_EditParams);

// ---------------------------------------------------------------- lifetime

CGUIMap3::CGUIMap3()
{
    m_nCLSID = GUICLSID_Map;
    m_strID.Assign(u"map_");
    // The map asks for ticks and input. Both containers are made here with fixed ids, matching the
    // two children GetChildCount reports, though either slot may be null.
    m_nGUICtrlFlags |= kGUICtrl_WantTU | kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
    m_pContainerBack = MakeMapContainer(this, u"Back");
    m_pContainerLocations = MakeMapContainer(this, u"Locations");
}

// Qualified call, so the map's own Clear runs and drops the containers even during destruction.
CGUIMap3::~CGUIMap3() { CGUIMap3::Clear(); }

void CGUIMap3::Clear()
{
    DropMapContainer(m_pContainerBack);
    DropMapContainer(m_pContainerLocations);
    CGUIControl3::Clear();
}

// A presence word comes first: 1 when a container follows, 0 for an empty slot. Reading 0 leaves
// the current slot as it is. Reading 1 loads a child with the map as parent. The old container is
// dropped only after a container has been read, so a failed read keeps it.
bool CGUIMap3::SerializeContainer(CGRecord& r, CGUIContainer3*& slot)
{
    int32_t present = slot ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (present == 0)
        return true;
    if (r.IsWriting())
        return slot->Serialize(r);
    CGUIControl3* read = LoadChild(this, r);
    // The cast yields null both when nothing was read and when another class was read.
    auto* container = dynamic_cast<CGUIContainer3*>(read);
    if (!container) {
        // Another class in a container's place: the map cannot hold it.
        if (read) {
            read->Clear();
            read->Release();
        }
        return r.Fail();
    }
    DropMapContainer(slot);
    slot = container;
    return true;
}

bool CGUIMap3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r) || !AnyVersionWord(r, kRecordVersion))
        return false;
    RectAsFiveFloats(r, m_rcInitViewport);
    RectAsFiveFloats(r, m_rcMapDrawRect);
    r.Float(m_fLocationZoom);
    r.Float(m_fSpeedZoom2);
    if (!r.Float(m_fSpeedZoom3) || !SerializeContainer(r, m_pContainerBack) ||
        !SerializeContainer(r, m_pContainerLocations))
        return r.Fail();
    // Reset after reading puts the camera on the centre of the viewport just read, ends any path
    // or added zoom, and hides every location.
    if (r.IsReading())
        Reset();
    return r.Ok();
}

// The common state only: the map's own fields and containers stay the copy's own.
bool CGUIMap3::CopyFrom(const CGUIControl3* other) { return CGUIControl3::CopyFrom(other); }

// ---------------------------------------------------------------- the camera

void CGUIMap3::Reset()
{
    m_vViewCenter = MapRectCentre(m_rcInitViewport);
    m_fZoom = 1.0f;
    m_nPathKind = nGUIMapPath_None;
    m_fPathT = 0.0f;
    m_fStartZoom = m_fEndZoom = 1.0f;
    m_vPathStart = m_vPathEnd = m_vViewCenter;
    m_blAddZoomActive = false;
    m_fAddZoom = 0.0f;
    // No child has index -1, so every location is hidden.
    SetCurrentLocation(-1);
}

// The index is stored even without a locations container. Example with three children and index 1:
// child 1 is made visible and fades in at 0.8, while children 0 and 2 are hidden. An index out of
// range hides them all.
void CGUIMap3::SetCurrentLocation(int32_t index)
{
    m_nCurLocation = index;
    if (!m_pContainerLocations)
        return;
    // Holds a reference on the container for the whole loop.
    const CRefPtr<CGUIContainer3> locations = CRefPtr<CGUIContainer3>::Share(m_pContainerLocations);
    for (int i = 0; i < locations->GetChildCount(); ++i) {
        CGUIControl3* child = locations->PeekChild(i);
        if (!child)
            continue;
        if (i == index) {
            child->ModifyGUICtrlFlags(0, kGUICtrl_Visible);
            child->FadeIn(kLocationFadeSpeed);
        } else {
            child->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
        }
    }
}

void CGUIMap3::StartPath(int32_t kind, const CGVector3& from, float fromZoom, const CGVector3& to, float toZoom)
{
    // An unknown kind becomes None, so Update moves nothing. The endpoints and a parameter of 0
    // are stored anyway.
    m_nPathKind = kind == nGUIMapPath_TwoPoint || kind == nGUIMapPath_ThreePoint ? kind : nGUIMapPath_None;
    m_vPathStart = from;
    m_vPathEnd = to;
    m_fStartZoom = fromZoom;
    m_fEndZoom = toZoom;
    m_fPathT = 0.0f;
}

CGVector3 CGUIMap3::ViewCenterInside(const CGVector3& point, float zoom) const
{
    const CGRect& v = m_rcInitViewport;
    // Example: viewport left 0, right 200, zoom 2. Then half is 100, mid is 100 and room is 100 -
    // 50 = 50, so x is clamped to [50, 150]. A view centred at 50 is 50 wide on each side and
    // spans exactly 0..100.
    const auto axis = [zoom](float at, float low, float high) {
        const float half = (high - low) * 0.5f;
        const float mid = low + half;
        // A view at zoom 1 or below covers the whole axis: only its middle keeps it on the picture.
        if (!(zoom > 1.0f) || !(half > 0.0f))
            return mid;
        // How far the centre may stray from the middle before a view half/zoom wide on each side
        // crosses the viewport's edge.
        const float room = half - half / zoom;
        return at < mid - room ? mid - room : (at > mid + room ? mid + room : at);
    };
    return {axis(point.x, v.left, v.right), axis(point.y, v.top, v.bottom), point.z};
}

void CGUIMap3::StartAddedZoom(float target, float speed, float threshold)
{
    m_fAddZoomTarget = target;
    m_fAddZoomSpeed = speed;
    m_fAddZoomThreshold = threshold;
    // The added zoom restarts from 0 on every call. A negative threshold means no early message.
    m_fAddZoom = 0.0f;
    m_blAddZoomActive = true;
}

void CGUIMap3::GetOffsetMatrix(CGMatrix& out) const
{
    out.SetIdentity();
    // Draw inverts this matrix, so the world shifts by minus the view centre and the centre lands
    // on the origin.
    out.SetTranslationVec(m_vViewCenter);
}

bool CGUIMap3::HasView() const { return MapRectHasSize(m_rcMapDrawRect) && MapRectHasSize(m_rcInitViewport); }

bool CGUIMap3::ScreenToMap(float& x, float& y) const
{
    const float z = GetEffectiveZoom();
    // Zero and NaN zoom are refused here as well.
    if (!HasView() || !(z != 0.0f))
        return false;
    const float w = m_rcMapDrawRect.right - m_rcMapDrawRect.left;
    const float h = m_rcMapDrawRect.bottom - m_rcMapDrawRect.top;
    const float dx = (x - m_rcMapDrawRect.left) - w / 2.0f;
    const float dy = (y - m_rcMapDrawRect.top) - h / 2.0f;
    // Example: draw rect 100..300 by 0..100, viewport 0..400 by 0..200, centre (200, 100), zoom 2.
    // Point (250, 75) gives dx 50 and dy 25, so x = 200 + 50*2/2 = 250 and y = 100 + 25*2/2 = 125.
    x = m_vViewCenter.x + dx * ((m_rcInitViewport.right - m_rcInitViewport.left) / w) / z;
    y = m_vViewCenter.y + dy * ((m_rcInitViewport.bottom - m_rcInitViewport.top) / h) / z;
    return true;
}

void CGUIMap3::Update(float dt)
{
    // Keeps the map alive while containers tick and messages are posted.
    CRefPtr<CGUIMap3> self = CRefPtr<CGUIMap3>::Share(this);
    CGUIControl3::Update(dt);
    for (CGUIContainer3* c : {m_pContainerBack, m_pContainerLocations})
        if (c && (c->GetGUICtrlFlags() & kGUICtrl_WantTU))
            CRefPtr<CGUIContainer3>::Share(c)->Update(dt);
    // The camera is set from the parameter before it advances, so the first tick after StartPath
    // puts it exactly at the start.
    const float t = m_fPathT;
    if (m_nPathKind == nGUIMapPath_TwoPoint) {
        LerpVec3(m_vPathEnd, m_vPathStart, m_vViewCenter, t);
        m_fZoom = m_fStartZoom * (1.0f - t) + m_fEndZoom * t;
        // At speed 0.5 and dt 0.1 the parameter gains 0.05 a tick and reaches 1 after about 20
        // ticks.
        m_fPathT += dt * m_fSpeedZoom2;
    } else if (m_nPathKind == nGUIMapPath_ThreePoint) {
        // Through the whole initial viewport (zoom 1) on the way.
        BezierQuadraticVec3(m_vPathEnd, MapRectCentre(m_rcInitViewport), m_vPathStart, m_vViewCenter, t);
        m_fZoom = BezierQuadratic(1.0f, m_fStartZoom, m_fEndZoom, t);
        m_fPathT += dt * m_fSpeedZoom3;
    }
    if (m_nPathKind != nGUIMapPath_None && m_fPathT >= 1.0f) {
        m_nPathKind = nGUIMapPath_None;
        // Ending sets the parameter to kPathEnded (-10). GetPathParameter can then tell an ended
        // path from a fresh one, which starts at 0.
        m_fPathT = kPathEnded;
    }
    if (m_blAddZoomActive) {
        m_fAddZoom += dt * m_fAddZoomSpeed;
        // The ratio uses absolute values, so a negative target with a negative speed works the
        // same way.
        const float r = std::fabs(m_fAddZoom) / std::fabs(m_fAddZoomTarget);
        const CGString id = m_strID;
        // Example: target 0.5, speed 1.2, threshold 0.5. Near 0.21 s the added zoom reaches 0.25,
        // r is 0.5, and the first message goes out. Near 0.42 s r reaches 1: the value is clamped
        // to the target, the zoom stops and the second message goes out.
        if (r >= 1.0f) {
            m_fAddZoom = m_fAddZoomTarget;
            m_blAddZoomActive = false;
            PostMessage(id.c_str(), c_nGUIMsg3_MapOnAddZoomPercent, 0, nullptr, 0);
        } else if (m_fAddZoomThreshold >= 0.0f && r >= m_fAddZoomThreshold) {
            // Setting the threshold to -1 makes the early message fire once only.
            m_fAddZoomThreshold = -1.0f;
            PostMessage(id.c_str(), c_nGUIMsg3_MapOnAddZoomPercent, 0, nullptr, 0);
        }
    }
}

// ---------------------------------------------------------------- drawing

bool CGUIMap3::Draw(CQXRenderer* renderer)
{
    const float z = GetEffectiveZoom();
    // Unlike ScreenToMap, a negative zoom is refused here too.
    if (!renderer || !HasView() || !(z > 0.0f))
        return false;
    CRefPtr<CGUIMap3> self = CRefPtr<CGUIMap3>::Share(this);
    CGUIControlDrawScope scope(renderer, *this);
    renderer->PushProjectionMatrix();
    CGMatrix offset;
    GetOffsetMatrix(offset);
    // If the offset cannot be inverted it is not applied, and the map draws uncentred.
    if (offset.Invert())
        renderer->MultWorldTransform(offset);
    // Half extents of the view. Example: a 400 by 200 viewport at zoom 2 gives an ortho box of
    // -100..100 by -50..50.
    const float hw = (m_rcInitViewport.right - m_rcInitViewport.left) / 2.0f / z;
    const float hh = (m_rcInitViewport.bottom - m_rcInitViewport.top) / 2.0f / z;
    CGMatrix projection;
    projection.SetOrthoOffCenter(-hw, -hh, hw, hh, -1000.0f, 1000.0f);
    renderer->SetViewProjTransform(projection);

    // The current viewport is saved and put back after the containers draw, so later drawing gets
    // the full viewport again. The draw rect is converted from logical to device coordinates, and
    // a negative width or height becomes 0.
    const CQXRViewport saved = renderer->GetViewport();
    const CGVector2 topLeft = LogicalToViewportPoint({m_rcMapDrawRect.left, m_rcMapDrawRect.top}, renderer);
    const CGVector2 bottomRight = LogicalToViewportPoint({m_rcMapDrawRect.right, m_rcMapDrawRect.bottom}, renderer);
    CQXRViewport target;
    target.x = SaturatedInt(topLeft.x);
    target.y = SaturatedInt(topLeft.y);
    target.width = std::max(0, SaturatedInt(bottomRight.x - topLeft.x));
    target.height = std::max(0, SaturatedInt(bottomRight.y - topLeft.y));
    target.fMinZ = 0.0f;
    target.fMaxZ = 1.0f;
    renderer->SetViewport(target);
    // The back is drawn first, so locations appear on top of it.
    for (CGUIContainer3* c : {m_pContainerBack, m_pContainerLocations})
        if (c)
            CRefPtr<CGUIContainer3>::Share(c)->Draw(renderer);
    renderer->SetViewport(saved);
    renderer->PopProjectionMatrix();
    return true;
}

void CGUIMap3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnCreateResources(renderer, kind);
    // The base first, then each container that exists. Release below keeps the same order.
    for (CGUIContainer3* c : {m_pContainerBack, m_pContainerLocations})
        if (c)
            c->OnCreateResources(renderer, kind);
}

void CGUIMap3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    for (CGUIContainer3* c : {m_pContainerBack, m_pContainerLocations})
        if (c)
            c->OnReleaseResources(renderer, kind);
}

// ---------------------------------------------------------------- input

int CGUIMap3::OnLButtonDown(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIMap3> self = CRefPtr<CGUIMap3>::Share(this);
    // Only when the base reports a hit is the point converted to map space and handed to the
    // locations; the back container never gets input. Parameters are by value, so the conversion
    // does not touch what the base saw.
    const int result = CGUIControl3::OnLButtonDown(x, y, keys);
    if ((result & kGUIMouse_Hit) && m_pContainerLocations && ScreenToMap(x, y))
        CRefPtr<CGUIContainer3>::Share(m_pContainerLocations)->OnLButtonDown(x, y, keys);
    return result;
}

int CGUIMap3::OnLButtonUp(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIMap3> self = CRefPtr<CGUIMap3>::Share(this);
    const int result = CGUIControl3::OnLButtonUp(x, y, keys);
    if ((result & kGUIMouse_Hit) && m_pContainerLocations && ScreenToMap(x, y))
        CRefPtr<CGUIContainer3>::Share(m_pContainerLocations)->OnLButtonUp(x, y, keys);
    return result;
}

int CGUIMap3::OnMouseMove(float x, float y, uint32_t keys)
{
    CRefPtr<CGUIMap3> self = CRefPtr<CGUIMap3>::Share(this);
    const int result = CGUIControl3::OnMouseMove(x, y, keys);
    if ((result & kGUIMouse_Hit) && m_pContainerLocations && ScreenToMap(x, y))
        CRefPtr<CGUIContainer3>::Share(m_pContainerLocations)->OnMouseMove(x, y, keys);
    return result;
}

void CGUIMap3::OnMouseLeave(uint32_t keys)
{
    CRefPtr<CGUIMap3> self = CRefPtr<CGUIMap3>::Share(this);
    // Leave goes to the locations first, whether or not the pointer was over the map, then to the
    // base.
    if (m_pContainerLocations)
        CRefPtr<CGUIContainer3>::Share(m_pContainerLocations)->OnMouseLeave(keys);
    CGUIControl3::OnMouseLeave(keys);
}

// ---------------------------------------------------------------- tree

CGUIControl3* CGUIMap3::GetChild(int index) const
{
    // Index 0 is the back and 1 the locations; any other index gives null. A returned child
    // carries a new reference.
    CGUIControl3* child = index == 0 ? m_pContainerBack : index == 1 ? m_pContainerLocations : nullptr;
    if (child)
        child->AddRef();
    return child;
}

int CGUIMap3::IndexOfChild(const CGUIControl3* child) const
{
    if (!child)
        return -1;
    if (child == m_pContainerBack)
        return 0;
    if (child == m_pContainerLocations)
        return 1;
    return -1;
}

CGUIControl3* CGUIMap3::FindChild(const char16_t* id) const
{
    // The back is searched before the locations.
    CGUIControl3* found = m_pContainerBack ? m_pContainerBack->FindChild(id) : nullptr;
    if (!found && m_pContainerLocations)
        found = m_pContainerLocations->FindChild(id);
    return found;
}

CGUIControl3* CGUIMap3::ChildAtPoint(float x, float y)
{
    // The locations come first because they are drawn over the back.
    CGUIControl3* found = m_pContainerLocations ? m_pContainerLocations->ChildAtPoint(x, y) : nullptr;
    if (!found && m_pContainerBack)
        found = m_pContainerBack->ChildAtPoint(x, y);
    return found;
}

void CGUIMap3::SortByZ(bool ascending)
{
    for (CGUIContainer3* c : {m_pContainerBack, m_pContainerLocations})
        if (c)
            c->SortByZ(ascending);
}

bool CGUIMap3::GetRect(CGRect& out) const
{
    CGRect sum;
    bool any = false;
    for (CGUIContainer3* c : {m_pContainerBack, m_pContainerLocations}) {
        CGRect rc;
        // A missing container, or one whose rect fails, counts as the zero rectangle.
        if (!c || !c->GetRect(rc))
            rc = {};
        UniteRect(sum, any, rc);
    }
    LocalRectBounds(sum, out);
    return true;
}

bool CGUIMap3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    CGRect rc;
    // GetRect always returns true, so its result is not checked.
    GetRect(rc);
    if (!RectHolds(rc, x, y))
        return false;
    // Depth comes from the map's own position, not from a child.
    if (depth)
        *depth = m_vPos.z;
    return true;
}

} // namespace QX20
