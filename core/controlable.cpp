#include "core/controlable.h"

#include "core/file.h"
#include "core/record.h"

namespace QX20 {

namespace {

// Keeps an object alive across calls that release references to it (a link
// dropping its controller may drop the last reference to the caller's object).
// Does nothing while the object is being destroyed.
class CSelfHold {
public:
    explicit CSelfHold(CRefCounter* p) : m_p(p->GetRefCount() > 0 ? p : nullptr) { if (m_p) m_p->AddRef(); }
    ~CSelfHold() { if (m_p) m_p->Release(); }
    CSelfHold(const CSelfHold&) = delete;
    CSelfHold& operator=(const CSelfHold&) = delete;

private:
    CRefCounter* m_p;
};

// The value record's member that carries a value of this type, for direct writes.
const void* ValueMember(const CEditParamValue& v, int32_t type)
{
    switch (type) {
    case nEPT_Int:
    case nEPT_Enum:
    case nEPT_Flags:
        return &v.m_nValue;
    case nEPT_Float:
        return &v.m_fValue;
    case nEPT_Bool:
        return &v.m_blValue;
    case nEPT_Color:
        return &v.m_Color;
    case nEPT_Vector2:
        return &v.m_v2Value;
    case nEPT_Vector3:
        return &v.m_v3Value;
    case nEPT_Matrix:
        return &v.m_mtrxValue;
    case nEPT_Rect:
        return &v.m_rcValue;
    default:
        return nullptr;
    }
}

void StoreDirect(void* dst, const CEditParamValue& v, int32_t type)
{
    switch (type) {
    case nEPT_Int:
    case nEPT_Enum:
    case nEPT_Flags:
        *static_cast<int32_t*>(dst) = v.m_nValue;
        break;
    case nEPT_Float:
        *static_cast<float*>(dst) = v.m_fValue;
        break;
    case nEPT_Bool:
        *static_cast<bool*>(dst) = v.m_blValue;
        break;
    case nEPT_Color:
        *static_cast<CGColor*>(dst) = v.m_Color;
        break;
    case nEPT_Vector2:
        *static_cast<CGVector2*>(dst) = v.m_v2Value;
        break;
    case nEPT_Vector3:
        *static_cast<CGVector3*>(dst) = v.m_v3Value;
        break;
    case nEPT_Matrix:
        *static_cast<CGMatrix*>(dst) = v.m_mtrxValue;
        break;
    case nEPT_Rect:
        *static_cast<CGRect*>(dst) = v.m_rcValue;
        break;
    default:
        break;
    }
}

} // namespace

// ---------------------------------------------------------------- binding records

void CGControlBinding::Reset()
{
    if (CGControlable* t = m_pTarget) {
        m_pTarget = nullptr;
        t->Release();
    }
    m_pValue = nullptr;
    m_pfnCallback = nullptr;
    m_nParamType = nEPT_None;
}

void CGControlBinding::SetTarget(CGControlable* target)
{
    if (target)
        target->AddRef();
    CGControlable* old = m_pTarget;
    m_pTarget = target;
    if (target)
        m_strControlName.Assign(target->GetControlName());
    if (old)
        old->Release();
}

CGControlable* CGControlBinding::GetTarget() const
{
    if (m_pTarget)
        m_pTarget->AddRef();
    return m_pTarget;
}

bool CGControlBinding::Serialize(CGRecord& r)
{
    int32_t version = 1;
    r.Int32(version);
    r.String(m_strControlName);
    r.String(m_strParamName);
    return r.Int32(m_nParamType);
}

bool CGControlBinding::Write(CGFile* stream) const { return stream && stream->IsOpen() && WriteRecord(*this, *stream); }

bool CGControlBinding::Read(CGFile* stream) { return stream && stream->IsOpen() && ReadRecord(*this, *stream); }

bool CGControlBinding::WriteValue(const CEditParamValue& value) const
{
    if (!m_pTarget || !CEditParams::IsTagAccepted(static_cast<EEditParamType>(m_nParamType), value.m_nType))
        return false;
    const CRefPtr<CGControlable> target = CRefPtr<CGControlable>::Share(m_pTarget);
    const void* src = ValueMember(value, m_nParamType);
    if (m_pValue && src) {
        StoreDirect(m_pValue, value, m_nParamType);
        return true;
    }
    if (m_pfnCallback && src) {
        m_pfnCallback(target->GetThis(), src);
        return true;
    }
    return target->SetParamValue(m_strParamName.c_str(), value);
}

bool CGControlBinding::ReadValue(CEditParamValue& out) const
{
    if (!m_pTarget)
        return false;
    const CRefPtr<CGControlable> target = CRefPtr<CGControlable>::Share(m_pTarget);
    if (m_pValue && ValueMember(out, m_nParamType)) {
        const void* p = m_pValue;
        switch (m_nParamType) {
        case nEPT_Float: out.SetFloat(*static_cast<const float*>(p)); break;
        case nEPT_Bool: out.SetBool(*static_cast<const bool*>(p)); break;
        case nEPT_Color: out.SetColor(*static_cast<const CGColor*>(p)); break;
        case nEPT_Vector2: out.SetVector2(*static_cast<const CGVector2*>(p)); break;
        case nEPT_Vector3: out.SetVector3(*static_cast<const CGVector3*>(p)); break;
        case nEPT_Matrix: out.SetMatrix(*static_cast<const CGMatrix*>(p)); break;
        case nEPT_Rect: out.SetRect(*static_cast<const CGRect*>(p)); break;
        default: out.SetInt(*static_cast<const int32_t*>(p)); break;  // int, enum and flags travel as int
        }
        return true;
    }
    return target->GetParamValue(m_strParamName.c_str(), out);
}

void CGControlLink::Reset()
{
    if (CGControlable* c = m_pController) {
        m_pController = nullptr;
        c->Release();
    }
}

void CGControlLink::SetController(CGControlable* controller)
{
    if (controller)
        controller->AddRef();
    CGControlable* old = m_pController;
    m_pController = controller;
    if (old)
        old->Release();
}

// ---------------------------------------------------------------- controllable

CGControlable::~CGControlable() { ReleaseAllRecords(); }

void CGControlable::ReleaseAllRecords()
{
    // Taken off the arrays before deletion: releasing a reference may reach
    // back into this object.
    while (m_arrBindings.GetCount() > 0) {
        const uint32_t last = m_arrBindings.GetCount() - 1;
        auto* b = m_arrBindings.PtrAt<CGControlBinding>(last);
        m_arrBindings.RemoveAt(last);
        delete b;
    }
    m_arrBindings.Free();
    while (m_arrLinks.GetCount() > 0) {
        const uint32_t last = m_arrLinks.GetCount() - 1;
        auto* l = m_arrLinks.PtrAt<CGControlLink>(last);
        m_arrLinks.RemoveAt(last);
        delete l;
    }
    m_arrLinks.Free();
}

void CGControlable::ClearBindings()
{
    CSelfHold hold(this);
    ReleaseAllRecords();
}

bool CGControlable::SerializeBindings(CGRecord& r)
{
    int32_t version = 1;
    r.Int32(version);
    // A binding record takes at least 16 bytes: version, two string counts, type.
    int32_t count = static_cast<int32_t>(m_arrBindings.GetCount());
    if (!r.Count(count, 16))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (r.IsWriting()) {
            auto* b = m_arrBindings.PtrAt<CGControlBinding>(static_cast<uint32_t>(i));
            if (!b || !b->Serialize(r))
                return r.Fail();
            continue;
        }
        auto* b = new (std::nothrow) CGControlBinding;
        if (!b)
            return r.Fail();
        if (!b->Serialize(r) || !m_arrBindings.Add(b)) {
            delete b;
            return r.Fail();
        }
    }
    return true;
}

bool CGControlable::WriteBindings(CGFile* stream) const
{
    return stream && stream->IsOpen() && WriteRecord(*this, *stream, &CGControlable::SerializeBindings);
}

bool CGControlable::ReadBindings(CGFile* stream)
{
    return stream && stream->IsOpen() && ReadRecord(*this, *stream, &CGControlable::SerializeBindings);
}

void CGControlable::ApplyControllers()
{
    // Controllers that drive each other would otherwise recurse without end.
    if (m_blApplying)
        return;
    CSelfHold hold(this);
    m_blApplying = true;
    for (uint32_t i = 0; i < m_arrLinks.GetCount(); ++i) {
        const auto* l = m_arrLinks.PtrAt<CGControlLink>(i);
        if (!l || !l->PeekController())
            continue;
        const CRefPtr<CGControlable> c = CRefPtr<CGControlable>::Share(l->PeekController());
        c->ApplyControllers();
    }
    m_blApplying = false;
}

bool CGControlable::IsControllableParam(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return d && (d->dwFlags & kEditParamControllable) != 0;
}

bool CGControlable::AcceptsParamType(EEditParamType) const { return false; }

bool CGControlable::HasBinding(const CGControlable* target, const char16_t* name) const
{
    if (!target || !name)
        return false;
    for (uint32_t i = 0; i < m_arrBindings.GetCount(); ++i) {
        const auto* b = m_arrBindings.PtrAt<CGControlBinding>(i);
        if (b && b->PeekTarget() == target && b->m_strParamName.Equals(name))
            return true;
    }
    return false;
}

int CGControlable::GetBindingCount() const { return static_cast<int>(m_arrBindings.GetCount()); }

CGControlBinding* CGControlable::GetBindingRecord(int index) const
{
    if (index < 0)
        return nullptr;
    return m_arrBindings.PtrAt<CGControlBinding>(static_cast<uint32_t>(index));
}

bool CGControlable::RemoveBindingAt(int index)
{
    CGControlBinding* b = GetBindingRecord(index);
    if (!b)
        return false;
    CSelfHold hold(this);
    m_arrBindings.RemoveAt(static_cast<uint32_t>(index));
    if (CGControlable* t = b->PeekTarget())
        t->RemoveLink(this, b->m_strParamName.c_str());
    delete b;
    return true;
}

void CGControlable::ResolveBindings(ControlFindFn find, void* context)
{
    CSelfHold hold(this);
    // Take the unresolved records off first: Bind appends the resolved ones.
    CGPtrArray pending;
    for (uint32_t i = 0; i < m_arrBindings.GetCount();) {
        auto* b = m_arrBindings.PtrAt<CGControlBinding>(i);
        if (b && !b->PeekTarget() && pending.Add(b)) {
            m_arrBindings.RemoveAt(i);
            continue;
        }
        ++i;
    }
    for (uint32_t i = 0; i < pending.GetCount(); ++i) {
        auto* b = pending.PtrAt<CGControlBinding>(i);
        CGControlable* target = find ? find(context, b->m_strControlName.c_str()) : nullptr;
        if (target) {
            Bind(target, b->m_strParamName.c_str());
            target->Release();
        }
        delete b;
    }
    pending.Free();
}

CGControlable* CGControlable::GetBinding(int index, CGString* outName) const
{
    const CGControlBinding* b = GetBindingRecord(index);
    if (!outName || !b || !b->PeekTarget())
        return nullptr;
    outName->Assign(b->m_strParamName.c_str());
    return b->GetTarget();
}

bool CGControlable::Bind(CGControlable* target, const char16_t* name)
{
    if (!target || !name)
        return false;
    const EEditParamType type = target->GetParamType(name);
    if (!AcceptsParamType(type))
        return false;
    auto* b = new (std::nothrow) CGControlBinding;
    if (!b)
        return false;
    b->SetTarget(target);
    b->m_strParamName.Assign(name);
    b->m_nParamType = type;
    b->m_pValue = target->GetControllableParamPtr(name);
    b->m_pfnCallback = target->GetControllableParamCallback(name);
    if (!m_arrBindings.Add(b)) {
        delete b;
        return false;
    }
    if (!target->AddLink(this, name)) {
        m_arrBindings.RemoveAt(m_arrBindings.GetCount() - 1);
        delete b;
        return false;
    }
    return true;
}

bool CGControlable::Unbind(CGControlable* target, const char16_t* name)
{
    if (!target || !name)
        return false;
    RemoveBindings(target, name);
    return true;
}

bool CGControlable::UnbindAll(CGControlable* target)
{
    if (!target)
        return false;
    RemoveBindings(target, nullptr);
    return true;
}

void CGControlable::RemoveBindings(CGControlable* target, const char16_t* name)
{
    CSelfHold hold(this);
    const CRefPtr<CGControlable> keep = CRefPtr<CGControlable>::Share(target);
    for (uint32_t i = m_arrBindings.GetCount(); i-- > 0;) {
        if (i >= m_arrBindings.GetCount())
            continue;
        auto* b = m_arrBindings.PtrAt<CGControlBinding>(i);
        if (!b || b->PeekTarget() != target || (name && !b->m_strParamName.Equals(name)))
            continue;
        target->RemoveLink(this, b->m_strParamName.c_str());
        m_arrBindings.RemoveAt(i);
        delete b;
    }
}

bool CGControlable::AddLink(CGControlable* controller, const char16_t* name)
{
    if (!controller || !name)
        return false;
    auto* l = new (std::nothrow) CGControlLink;
    if (!l)
        return false;
    l->SetController(controller);
    l->m_strParamName.Assign(name);
    if (!m_arrLinks.Add(l)) {
        delete l;
        return false;
    }
    return true;
}

bool CGControlable::RemoveLink(CGControlable* controller, const char16_t* name)
{
    if (!controller || !name)
        return false;
    CSelfHold hold(this);
    for (uint32_t i = m_arrLinks.GetCount(); i-- > 0;) {
        if (i >= m_arrLinks.GetCount())
            continue;
        auto* l = m_arrLinks.PtrAt<CGControlLink>(i);
        if (!l || l->PeekController() != controller || !l->m_strParamName.Equals(name))
            continue;
        m_arrLinks.RemoveAt(i);
        delete l;
    }
    return true;
}

int CGControlable::GetLinkCount() const { return static_cast<int>(m_arrLinks.GetCount()); }

CGControlable* CGControlable::GetLink(int index, CGString* outName) const
{
    if (!outName || index < 0)
        return nullptr;
    const auto* l = m_arrLinks.PtrAt<CGControlLink>(static_cast<uint32_t>(index));
    if (!l)
        return nullptr;
    outName->Assign(l->m_strParamName.c_str());
    CGControlable* c = l->PeekController();
    if (c)
        c->AddRef();
    return c;
}

void* CGControlable::GetControllableParamPtr(const char16_t* name)
{
    const CEditParamDesc* d = FindEditParam(name);
    if (!d || !(d->dwFlags & kEditParamControllable) || !d->pfnPtr)
        return nullptr;
    return d->pfnPtr(this);
}

ControlParamCallback CGControlable::GetControllableParamCallback(const char16_t*) { return nullptr; }

bool CGControlable::UpdateControllers(int32_t stamp, float time)
{
    if (stamp == m_nUpdateStamp)
        return false;
    m_nUpdateStamp = stamp;
    CSelfHold hold(this);
    for (uint32_t i = 0; i < m_arrLinks.GetCount(); ++i) {
        const auto* l = m_arrLinks.PtrAt<CGControlLink>(i);
        if (!l || !l->PeekController())
            continue;
        const CRefPtr<CGControlable> c = CRefPtr<CGControlable>::Share(l->PeekController());
        c->UpdateControllers(stamp, time);
    }
    return true;
}

} // namespace QX20
