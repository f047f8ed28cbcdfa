#pragma once
// Counted engine objects. A new object holds one reference, owned by its
// creator; whoever keeps it adds one and releases it when letting go.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace QX20 {

class CRefCounter {
public:
    CRefCounter() = default;
    virtual ~CRefCounter();

    // Containers and setters add references directly; this is the one way to do it.
    int AddRef() { return ++m_nRefCount; }
    // Destroys the object when the count reaches 0 (or below); answers the new count.
    int Release();
    int GetRefCount() const { return m_nRefCount; }

protected:
    // A copy is a new object with its own single reference.
    CRefCounter(const CRefCounter&) : m_nRefCount(1) {}
    CRefCounter& operator=(const CRefCounter&) { return *this; }

private:
    int m_nRefCount = 1;
};

// Replaces a counted pointer kept in a raw slot: adds a reference to the new
// object before releasing the old one, so assigning an object to itself is safe.
// The slot alone decides T, so null and derived pointers need no cast.
template <class T>
void AssignRef(T*& slot, std::type_identity_t<T>* p)
{
    if (p)
        p->AddRef();
    T* old = std::exchange(slot, p);
    if (old)
        old->Release();
}

// Releases what the slot holds and sets it to null first, so a release that
// reaches back to the slot's owner finds it empty.
template <class T>
void ReleaseAndNull(T*& slot)
{
    if (T* p = std::exchange(slot, nullptr))
        p->Release();
}

// Releases a counted object that holds counted links back to the slot's owner
// (its parent, its frame): the slot is emptied, `unlink` makes the object drop
// those back-links, then the owner's reference goes. Without the unlink the
// two counts would keep each other alive.
template <class T, class Unlink>
void ReleaseBackLinked(T*& slot, Unlink unlink)
{
    if (T* p = std::exchange(slot, nullptr)) {
        unlink(*p);
        p->Release();
    }
}

// Intrusive holder for our own code: holds exactly one reference.
template <class T>
class CRefPtr {
public:
    CRefPtr() = default;
    CRefPtr(std::nullptr_t) {}
    // Takes over the caller's reference (a freshly created object, or a getter's new reference).
    static CRefPtr Adopt(T* p) { CRefPtr r; r.m_p = p; return r; }
    // Adds a reference of its own.
    static CRefPtr Share(T* p) { if (p) p->AddRef(); return Adopt(p); }

    CRefPtr(const CRefPtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    CRefPtr(CRefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    CRefPtr& operator=(CRefPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }
    ~CRefPtr() { Reset(); }

    void Reset() { if (T* p = std::exchange(m_p, nullptr)) p->Release(); }
    // Gives the held reference to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

} // namespace QX20
