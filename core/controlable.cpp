/*
 * Implements the two ends of a controller binding. A controller owns binding records, and each one
 * holds a counted reference to its target; the target owns link records, and each one holds a
 * counted reference back to its controller. Bind adds the binding first and then asks the target
 * for a link, while the removal paths drop the link before they delete the binding. After loading,
 * bindings carry only names and type, and ResolveBindings turns them into live bindings through
 * Bind. Calls that can drop references first take a CSelfHold on the object, and update walks
 * follow links to controllers, stopped by a stamp or a flag.
 */
#include "core/controlable.h"

#include "core/record.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

// Keeps an object alive across calls that release references to it (a link
// dropping its controller may drop the last reference to the caller's object).
// Does nothing while the object is being destroyed.
class CSelfHold {
public:
    // A count of zero takes no reference, so a hold made inside the destructor neither adds nor
    // releases one.
    explicit CSelfHold(CRefCounter* p) : m_p(p->GetRefCount() > 0 ? p : nullptr) { if (m_p) m_p->AddRef(); }
    ~CSelfHold() { if (m_p) m_p->Release(); }
    CSelfHold(const CSelfHold&) = delete;
    CSelfHold& operator=(const CSelfHold&) = delete;

private:
    CRefCounter* m_p;
};

using editparam_detail::ValueTypes;

// The value record's member that carries a value of this type, for direct writes;
// null for types a controller cannot write directly.
const void* ValueMember(const CEditParamValue& v, int32_t type)
{
    const void* member = nullptr;
    // The lambda runs only for a type VisitDirect handles as direct; decltype(e)::kMember is then
    // the value record's pointer-to-member, and for any other type member stays null.
    ValueTypes::VisitDirect(type, [&](auto e) { member = &(v.*decltype(e)::kMember); });
    return member;
}

// Copies the record's member into dst, read as that member's storage type; for a type that is not
// direct nothing is written, which is why callers check ValueMember first.
void StoreDirect(void* dst, const CEditParamValue& v, int32_t type)
{
    ValueTypes::VisitDirect(type, [&](auto e) {
        using E = decltype(e);
        *static_cast<typename E::Type*>(dst) = v.*E::kMember;
    });
}

// Reads the member into the value record (int, enum and flags travel as int).
bool LoadDirect(const void* src, CEditParamValue& out, int32_t type)
{
    // Answers VisitDirect's result, so a type that is not direct gives false and lets the caller
    // fall back on the parameter table.
    return ValueTypes::VisitDirect(type, [&](auto e) {
        editparam_detail::Store(out, *static_cast<const typename decltype(e)::Type*>(src));
    });
}

} // namespace

// ---------------------------------------------------------------- binding records

void CGControlBinding::Reset()
{
    // m_pValue points into the target's member, so it is cleared together with the target it
    // belongs to.
    AssignRef(m_pTarget, nullptr);
    m_pValue = nullptr;
    m_pfnCallback = nullptr;
    m_nParamType = nEPT_None;
}

void CGControlBinding::SetTarget(CGControlable* target)
{
    // A null target leaves the old control name in place, so the record can still be resolved by
    // name later.
    AssignRef(m_pTarget, target);
    if (target)
        m_strControlName.Assign(target->GetControlName());
}

CGControlable* CGControlBinding::GetTarget() const
{
    // The caller owns the reference added here and must release it; PeekTarget adds none.
    if (m_pTarget)
        m_pTarget->AddRef();
    return m_pTarget;
}

bool CGControlBinding::Serialize(CGRecord& r)
{
    AnyVersionWord(r, 1);
    r.String(m_strControlName);
    r.String(m_strParamName);
    return r.Int32(m_nParamType);
}

bool CGControlBinding::WriteValue(const CEditParamValue& value) const
{
    // The tag check comes before all three write paths, so a value of the wrong kind is never
    // written through the raw member pointer.
    if (!m_pTarget || !CEditParams::IsTagAccepted(static_cast<EEditParamType>(m_nParamType), value.m_nType))
        return false;
    // Holding the target keeps it alive while a callback or SetParamValue releases references to
    // it.
    const CRefPtr<CGControlable> target = CRefPtr<CGControlable>::Share(m_pTarget);
    // src is null for a type that is not direct; both fast paths are then skipped and the write
    // goes through SetParamValue by name, even when m_pValue is set.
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
    // For a type that is not direct LoadDirect fails, so a set m_pValue still falls back on
    // GetParamValue.
    if (m_pValue && LoadDirect(m_pValue, out, m_nParamType))
        return true;
    return target->GetParamValue(m_strParamName.c_str(), out);
}

void CGControlLink::Reset() { AssignRef(m_pController, nullptr); }

void CGControlLink::SetController(CGControlable* controller)
{
    AssignRef(m_pController, controller);
}

// ---------------------------------------------------------------- controllable

CGControlable::~CGControlable() { ReleaseAllRecords(); }

void CGControlable::ReleaseAllRecords()
{
    // Each record leaves its array before it is deleted: releasing a reference
    // may reach back into this object.
    m_arrBindings.DeleteAll();
    m_arrLinks.DeleteAll();
}

void CGControlable::ClearBindings()
{
    // Deleting a link can release the last controller, which in turn releases its binding to this
    // object; the hold keeps this alive until the call returns.
    CSelfHold hold(this);
    ReleaseAllRecords();
}

bool CGControlable::SerializeBindings(CGRecord& r)
{
    AnyVersionWord(r, 1);
    // A binding record takes at least 16 bytes: version, two string counts, type.
    int32_t count = static_cast<int32_t>(m_arrBindings.GetCount());
    // count starts as the array's size for writing and is filled from the record on reading; the
    // loop then runs over that count.
    if (!r.Count(count, 16))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (r.IsWriting()) {
            auto* b = m_arrBindings.PtrAt(static_cast<uint32_t>(i));
            if (!b || !b->Serialize(r))
                return r.Fail();
            continue;
        }
        auto* b = new (std::nothrow) CGControlBinding;
        if (!b)
            return r.Fail();
        // A record that fails to read or to be stored is deleted here; the bindings appended
        // before it stay.
        if (!b->Serialize(r) || !m_arrBindings.Add(b)) {
            delete b;
            return r.Fail();
        }
    }
    return true;
}

void CGControlable::ApplyControllers()
{
    // Controllers that drive each other would otherwise recurse without end.
    if (m_blApplying)
        return;
    // The flag is set only after the hold is taken, and it is cleared once every link has been
    // visited. With A linked to B and B linked to A, A sets its flag and calls B, and B's call
    // back into A returns at the guard.
    CSelfHold hold(this);
    m_blApplying = true;
    for (uint32_t i = 0; i < m_arrLinks.GetCount(); ++i) {
        const auto* l = m_arrLinks.PtrAt(i);
        if (!l || !l->PeekController())
            continue;
        // The shared reference keeps the controller alive while its own ApplyControllers runs and
        // possibly changes links.
        const CRefPtr<CGControlable> c = CRefPtr<CGControlable>::Share(l->PeekController());
        c->ApplyControllers();
    }
    m_blApplying = false;
}

bool CGControlable::IsControllableParam(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    // An unknown name gives a null descriptor and so false.
    return d && (d->dwFlags & kEditParamControllable) != 0;
}

// The base accepts no type, so Bind fails on any object that does not override this.
bool CGControlable::AcceptsParamType(EEditParamType) const { return false; }

bool CGControlable::HasBinding(const CGControlable* target, const char16_t* name) const
{
    if (!target || !name)
        return false;
    for (uint32_t i = 0; i < m_arrBindings.GetCount(); ++i) {
        const auto* b = m_arrBindings.PtrAt(i);
        // Matches by target pointer and exact parameter name; an unresolved record has a null
        // target and never matches the non-null target required above.
        if (b && b->PeekTarget() == target && b->m_strParamName.Equals(name))
            return true;
    }
    return false;
}

int CGControlable::GetBindingCount() const { return static_cast<int>(m_arrBindings.GetCount()); }

CGControlBinding* CGControlable::GetBindingRecord(int index) const
{
    // Rejected before the unsigned cast, which would turn -1 into a huge index.
    if (index < 0)
        return nullptr;
    return m_arrBindings.PtrAt(static_cast<uint32_t>(index));
}

bool CGControlable::RemoveBindingAt(int index)
{
    if (!GetBindingRecord(index))
        return false;
    CSelfHold hold(this);
    // Take removes the record and hands it over, so it has already left the array before
    // RemoveLink runs and before delete releases the target.
    CGControlBinding* b = m_arrBindings.Take(static_cast<uint32_t>(index));
    // An unresolved binding has no link on any target to remove.
    if (CGControlable* t = b->PeekTarget())
        t->RemoveLink(this, b->m_strParamName.c_str());
    delete b;
    return true;
}

void CGControlable::ResolveBindings(ControlFindFn find, void* context)
{
    CSelfHold hold(this);
    // Take the unresolved records off first: Bind appends the resolved ones.
    CGOwnedArray<CGControlBinding> pending;
    for (uint32_t i = 0; i < m_arrBindings.GetCount();) {
        auto* b = m_arrBindings.PtrAt(i);
        // The record leaves m_arrBindings only after pending has taken it, and the next record
        // then sits at index i, so i is not advanced.
        if (b && !b->PeekTarget() && pending.Add(b)) {
            m_arrBindings.Take(i);  // pending owns it now
            continue;
        }
        ++i;
    }
    for (uint32_t i = 0; i < pending.GetCount(); ++i) {
        const CGControlBinding* b = pending.PtrAt(i);
        // find answers a new reference, released once Bind has taken its own. A null find binds
        // nothing, and every pending record is deleted when pending goes out of scope.
        CGControlable* target = find ? find(context, b->m_strControlName.c_str()) : nullptr;
        if (target) {
            // Bind's result is not checked, so a failed bind simply leaves the binding dropped.
            Bind(target, b->m_strParamName.c_str());
            target->Release();
        }
    }
}

CGControlable* CGControlable::GetBinding(int index, CGString* outName) const
{
    const CGControlBinding* b = GetBindingRecord(index);
    if (!outName || !b || !b->PeekTarget())
        return nullptr;
    outName->Assign(b->m_strParamName.c_str());
    // GetTarget adds the reference that the caller must release.
    return b->GetTarget();
}

bool CGControlable::Bind(CGControlable* target, const char16_t* name)
{
    if (!target || !name)
        return false;
    // The type comes from the target's own table at bind time and is stored with the record for
    // later writes.
    const EEditParamType type = target->GetParamType(name);
    if (!AcceptsParamType(type))
        return false;
    auto* b = new (std::nothrow) CGControlBinding;
    if (!b)
        return false;
    b->SetTarget(target);
    b->m_strParamName.Assign(name);
    b->m_nParamType = type;
    // Both fast paths are fixed now; m_pValue stays valid only while the record holds the target.
    b->m_pValue = target->GetControllableParamPtr(name);
    b->m_pfnCallback = target->GetControllableParamCallback(name);
    if (!m_arrBindings.Add(b)) {
        delete b;
        return false;
    }
    if (!target->AddLink(this, name)) {
        // Add appended b, so the last record is b, and it is removed and deleted when the target
        // refuses the link.
        delete m_arrBindings.Take(m_arrBindings.GetCount() - 1);
        return false;
    }
    return true;
}

bool CGControlable::Unbind(CGControlable* target, const char16_t* name)
{
    if (!target || !name)
        return false;
    // Returns true whether or not any binding matched.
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
    // Keeps the target alive while RemoveLink runs and the deletes release references to it.
    const CRefPtr<CGControlable> keep = CRefPtr<CGControlable>::Share(target);
    // The walk runs backwards so that Take never shifts a record that has not been visited yet
    // (count 3 visits 2, 1, 0). The bound check skips indices that fall past the end when a
    // re-entrant call shrinks the array.
    for (uint32_t i = m_arrBindings.GetCount(); i-- > 0;) {
        if (i >= m_arrBindings.GetCount())
            continue;
        auto* b = m_arrBindings.PtrAt(i);
        // A null name matches every parameter of the target.
        if (!b || b->PeekTarget() != target || (name && !b->m_strParamName.Equals(name)))
            continue;
        target->RemoveLink(this, b->m_strParamName.c_str());
        delete m_arrBindings.Take(i);
    }
}

bool CGControlable::AddLink(CGControlable* controller, const char16_t* name)
{
    if (!controller || !name)
        return false;
    // No check for an existing link is made, so the same controller and name can be added twice;
    // RemoveLink deletes every match.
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
    // Uses the same backward walk as RemoveBindings and removes every link for this controller and
    // name; it answers true even when none matched.
    for (uint32_t i = m_arrLinks.GetCount(); i-- > 0;) {
        if (i >= m_arrLinks.GetCount())
            continue;
        auto* l = m_arrLinks.PtrAt(i);
        if (!l || l->PeekController() != controller || !l->m_strParamName.Equals(name))
            continue;
        delete m_arrLinks.Take(i);
    }
    return true;
}

int CGControlable::GetLinkCount() const { return static_cast<int>(m_arrLinks.GetCount()); }

CGControlable* CGControlable::GetLink(int index, CGString* outName) const
{
    // outName is checked first, and a negative index is rejected before the unsigned cast.
    if (!outName || index < 0)
        return nullptr;
    const auto* l = m_arrLinks.PtrAt(static_cast<uint32_t>(index));
    if (!l)
        return nullptr;
    outName->Assign(l->m_strParamName.c_str());
    // The caller releases the reference added here.
    CGControlable* c = l->PeekController();
    if (c)
        c->AddRef();
    return c;
}

void* CGControlable::GetControllableParamPtr(const char16_t* name)
{
    const CEditParamDesc* d = FindEditParam(name);
    // The entry needs the controllable flag and an accessor; pfnPtr answers the member's address
    // inside this object.
    if (!d || !(d->dwFlags & kEditParamControllable) || !d->pfnPtr)
        return nullptr;
    return d->pfnPtr(this);
}

// The base offers no callbacks, so its bindings write through the member pointer or SetParamValue.
ControlParamCallback CGControlable::GetControllableParamCallback(const char16_t*) { return nullptr; }

bool CGControlable::UpdateControllers(int32_t stamp, float time)
{
    // With 5 already stored, a second call with stamp 5 answers false. So each object updates once
    // per stamp, even when several links or a cycle reach it.
    if (stamp == m_nUpdateStamp)
        return false;
    // The stamp is stored before the walk, so a cycle that leads back here stops at the check
    // above.
    m_nUpdateStamp = stamp;
    CSelfHold hold(this);
    for (uint32_t i = 0; i < m_arrLinks.GetCount(); ++i) {
        const auto* l = m_arrLinks.PtrAt(i);
        if (!l || !l->PeekController())
            continue;
        const CRefPtr<CGControlable> c = CRefPtr<CGControlable>::Share(l->PeekController());
        c->UpdateControllers(stamp, time);
    }
    return true;
}

} // namespace QX20
