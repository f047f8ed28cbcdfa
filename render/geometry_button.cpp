/*
 * A button holding four counted geometries, one per state, reached by state index through Slot.
 * Mouse handlers set the state from a hit test against every present geometry, each moved by the
 * button's position. Draw renders only the current state's geometry under a pushed translation.
 * Resource and buffer calls pass to each present geometry. Serialize writes or reads the position
 * and the present geometries, and a failed read leaves the button cleared.
 */
#include "render/geometry_button.h"

#include <algorithm>
#include <new>

#include "core/record.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

CGButton::~CGButton()
{
    Clear();
}

// Maps index 0..3 to the four members in state order. There is no range check: SetGeometry,
// GetGeometry and Draw check the index, and every loop stops at kGeometryCount.
CGExpSimpleGeometryR* const& CGButton::Slot(int i) const
{
    CGExpSimpleGeometryR* const* slots[kGeometryCount] = {&m_GeometryNormal, &m_GeometryOver, &m_GeometryClick,
                                                          &m_GeometryDisable};
    return *slots[i];
}

CGExpSimpleGeometryR*& CGButton::Slot(int i)
{
    // The object is non-const here, so casting away the const of the const overload's answer is
    // valid.
    return const_cast<CGExpSimpleGeometryR*&>(static_cast<const CGButton*>(this)->Slot(i));
}

bool CGButton::SetGeometry(int index, CGExpSimpleGeometryR* geometry)
{
    if (index < 0 || index >= kGeometryCount)
        return false;
    AssignRef(Slot(index), geometry);
    return true;
}

CGExpSimpleGeometryR* CGButton::GetGeometry(int index) const
{
    if (index < 0 || index >= kGeometryCount)
        return nullptr;
    CGExpSimpleGeometryR* g = Slot(index);
    if (g)
        g->AddRef();
    return g;
}

void CGButton::Clear()
{
    for (int i = 0; i < kGeometryCount; ++i)
        AssignRef(Slot(i), nullptr);
    m_vPos = {};
    m_nState = nEGBS_Normal;
}

CGButton* CGButton::Duplicate() const
{
    // Only position and geometries are copied; the state stays normal.
    auto* copy = new (std::nothrow) CGButton;
    if (!copy)
        return nullptr;
    copy->m_vPos = m_vPos;
    for (int i = 0; i < kGeometryCount; ++i)
        copy->SetGeometry(i, Slot(i));
    return copy;
}

// A translation only; geometries are drawn and hit-tested offset by m_vPos.
CGMatrix CGButton::Placement() const
{
    CGMatrix t;
    t.SetTranslationVec(m_vPos);
    return t;
}

bool CGButton::Hits(float x, float y) const
{
    const CGMatrix t = Placement();
    // Any present geometry counts, not just the current state's.
    for (int i = 0; i < kGeometryCount; ++i)
        if (Slot(i) && Slot(i)->HitTestTransformed(x, y, nullptr, t))
            return true;
    return false;
}

bool CGButton::HitTest(float x, float y, float* depth) const
{
    if (!Hits(x, y))
        return false;
    if (depth)
        *depth = m_vPos.z;
    return true;
}

bool CGButton::OnMouseDown(float x, float y, uint32_t)
{
    if (m_nState == nEGBS_Disabled)
        return false;
    const bool hit = Hits(x, y);
    // Pressing inside gives click; pressing outside gives normal, even from over.
    m_nState = hit ? nEGBS_Click : nEGBS_Normal;
    return hit;
}

bool CGButton::OnMouseUp(float x, float y, uint32_t)
{
    if (m_nState == nEGBS_Disabled)
        return false;
    const bool hit = Hits(x, y);
    m_nState = hit ? nEGBS_Over : nEGBS_Normal;
    return hit;
}

bool CGButton::OnMouseLeave()
{
    if (m_nState != nEGBS_Disabled)
        m_nState = nEGBS_Normal;
    return true;
}

bool CGButton::OnMouseMove(float x, float y, uint32_t buttons)
{
    // A disabled button ignores the move but still answers true.
    if (m_nState == nEGBS_Disabled)
        return true;
    if (!Hits(x, y))
        m_nState = nEGBS_Normal;
    else
        m_nState = (buttons & 1u) ? nEGBS_Click : nEGBS_Over;
    return true;
}

bool CGButton::Draw(CQXRenderer* renderer, float alpha)
{
    // SetState stores any value, so the state is checked before it indexes a slot.
    if (m_nState < 0 || m_nState >= kGeometryCount)
        return false;
    CGExpSimpleGeometryR* g = Slot(m_nState);
    if (!g || !renderer)
        return false;
    // Push and pop keep the button's translation out of later draws.
    renderer->PushTransform();
    renderer->MultWorldTransform(Placement());
    // The alpha is stored on the geometry, which Duplicate may share with other buttons; each Draw
    // sets it again.
    g->SetAlpha(alpha);
    const bool drawn = g->Draw(renderer);
    renderer->PopTransform();
    return drawn;
}

void CGButton::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < kGeometryCount; ++i)
        if (Slot(i))
            Slot(i)->OnCreateResources(renderer, type);
}

void CGButton::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < kGeometryCount; ++i)
        if (Slot(i))
            Slot(i)->OnReleaseResources(renderer, type);
}

void CGButton::RecreateBuffers(CQXRenderer* renderer)
{
    for (int i = 0; i < kGeometryCount; ++i)
        if (Slot(i))
            Slot(i)->RecreateBuffers(renderer);
}

bool CGButton::GetBounds(CGRect* out) const
{
    if (!out)
        return false;
    const CGMatrix t = Placement();
    // When no geometry is present, out is left as it was and the answer is still true.
    bool first = true;
    for (int i = 0; i < kGeometryCount; ++i) {
        if (!Slot(i))
            continue;
        CGRect rc;
        Slot(i)->GetBoundsTransformed(&rc, t);
        if (first) {
            *out = rc;
            first = false;
            continue;
        }
        out->left = std::min(out->left, rc.left);
        out->top = std::min(out->top, rc.top);
        out->right = std::max(out->right, rc.right);
        out->bottom = std::max(out->bottom, rc.bottom);
    }
    return true;
}

bool CGButton::Serialize(CGRecord& r)
{
    // Writing answers the record's state. A failed read clears the button and fails the record.
    if (SerializeFields(r) || r.IsWriting())
        return r.Ok();
    Clear();
    return r.Fail();
}

bool CGButton::SerializeFields(CGRecord& r)
{
    // Written as 1; the value read is ignored.
    int32_t version = kVersion;  // not checked
    r.Int32(version);
    r.Float(m_vPos.x);
    r.Float(m_vPos.y);
    r.Float(m_vPos.z);
    int32_t count = kGeometryCount;
    // Writing stores 4. Reading takes the stored count, and slots at or beyond it keep what they
    // held.
    if (!r.Int32(count))
        return false;
    // There are four slots; a count outside them is not a button record.
    if (count < 0 || count > kGeometryCount)
        return r.Fail();
    for (int i = 0; i < count; ++i) {
        // On writing it records whether the slot is occupied; on reading the stream overwrites it,
        // and any non-zero value means present.
        int32_t present = Slot(i) ? 1 : 0;
        if (!r.Int32(present))
            return false;
        if (present == 0)
            continue;
        if (r.IsWriting()) {
            if (!Slot(i)->SerializeAsGeometry(r))
                return false;
            continue;
        }
        // The CRefPtrs release their references when they leave scope. The slot gets its own
        // reference through SetGeometry; a null drawable leaves the slot empty.
        auto geometry = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r));
        if (!geometry)
            return r.Fail();
        auto drawable =
            CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(geometry.Get(), r.Renderer(), r.LoadNow()));
        SetGeometry(i, drawable.Get());
    }
    return r.Ok();
}

// ---------------------------------------------------------------- editor

constinit const CEditParamDesc CGButton::s_arrEditParams[] = {
    EditParamGroup(u"GButton"),
    EditParam<&CGButton::m_vPos>(u"m_vPos", u"Position"),
    EditParamObject<&CGButton::m_GeometryNormal>(u"m_GeometryNormal", u"Normal geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&CGButton::m_GeometryOver>(u"m_GeometryOver", u"Over geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&CGButton::m_GeometryClick>(u"m_GeometryClick", u"Click geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&CGButton::m_GeometryDisable>(u"m_GeometryDisable", u"Disable geometry",
                                                  CGExpSimpleGeometryR::kClassID),
    EditParamGroupEnd(u"__GButton", u"__GButton"),
};
QX_DEFINE_EDIT_PARAMS(CGButton, nullptr);

} // namespace QX20
