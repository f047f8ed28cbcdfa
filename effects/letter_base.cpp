#include "effects/letter_base.h"

#include <new>

namespace QX20 {

namespace {

constexpr uint32_t kMinStringBytes = 4;  // an empty string record

const char16_t* Text(const char16_t* s) { return s ? s : u""; }

} // namespace

// ---------------------------------------------------------------- name set

CGLetterNameSet::CGLetterNameSet() : m_arr(&CompareByNameKey)
{
    m_arr.SetGrowStep(8);
}

CGLetterNameSet& CGLetterNameSet::operator=(const CGLetterNameSet& other)
{
    if (this != &other) {
        Clear();
        for (uint32_t i = 0; i < other.GetCount(); ++i)
            Insert(other.GetAt(i));
    }
    return *this;
}

bool CGLetterNameSet::Insert(const char16_t* name)
{
    // Every member has text (an empty one too), so the comparator sees no null.
    auto* s = new (std::nothrow) CGString(Text(name));
    if (!s)
        return false;
    if (s->GetBuffer() == nullptr && !s->Assign(u"")) {
        delete s;
        return false;
    }
    const int at = m_arr.Insert(s);
    if (at < 0 || m_arr.PtrAt<CGString>(static_cast<uint32_t>(at)) != s) {
        delete s;  // refused, or the name is there already
        return at >= 0;
    }
    return true;
}

bool CGLetterNameSet::Contains(const char16_t* name) const
{
    // Binary search on the members' own order, without making a key: set
    // letters match in every rule step. Members and the name both have text,
    // so an order of 0 is the same name.
    const char16_t* text = Text(name);
    int lo = 0;
    int hi = static_cast<int>(m_arr.GetCount()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int order = m_arr.PtrAt<CGString>(static_cast<uint32_t>(mid))->Compare(text);
        if (order == 0)
            return true;
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return false;
}

void CGLetterNameSet::Clear()
{
    m_arr.DeleteAll<CGString>();
}

const char16_t* CGLetterNameSet::GetAt(uint32_t i) const
{
    const CGString* s = i < m_arr.GetCount() ? m_arr.PtrAt<CGString>(i) : nullptr;
    return s ? s->c_str() : nullptr;
}

void CGLetterNameSet::AppendJoined(CGString& out) const
{
    for (uint32_t i = 0; i < GetCount(); ++i) {
        if (i > 0)
            out.Append(u", ");
        out.Append(GetAt(i));
    }
}

bool CGLetterNameSet::Serialize(CGRecord& r)
{
    int32_t n = static_cast<int32_t>(GetCount());
    if (!r.Count(n, kMinStringBytes))
        return false;
    if (r.IsWriting()) {
        for (uint32_t i = 0; i < GetCount(); ++i) {
            CGString* s = m_arr.PtrAt<CGString>(i);
            if (!r.String(*s))
                return false;
        }
        return true;
    }
    Clear();
    // Appended as read and put in order once: inserting each in order would
    // move the names after it, and a long list read in reverse order would
    // take time by the square of its length.
    bool ok = true;
    for (int32_t i = 0; i < n && ok; ++i) {
        CGString name;
        if (!r.String(name)) {
            ok = false;
            break;
        }
        // Every member has text (an empty one too), so the comparator sees no null.
        auto* s = new (std::nothrow) CGString(name.c_str());
        if (s && s->GetBuffer() == nullptr && !s->Assign(u"")) {
            delete s;
            s = nullptr;
        }
        if (!s || !m_arr.Add(s)) {
            delete s;
            ok = r.Fail();
        }
    }
    m_arr.SortKeepingFirst([](void* s) { delete static_cast<CGString*>(s); });
    return ok;
}

// ---------------------------------------------------------------- text

bool ComposeSimpleLetterText(CGString* out, bool negated, const char16_t* name)
{
    if (!out)
        return false;
    out->Clear();
    if (negated)
        out->Append(u" NOT ");
    out->Append(name);
    return true;
}

bool ComposeSetLetterText(CGString* out, bool negated, const char16_t* label, const CGLetterNameSet& set)
{
    if (!out)
        return false;
    out->Clear();
    if (negated)
        out->Append(u" NOT ");
    out->Append(u"<");
    out->Append(label);
    out->Append(u"> one of { ");
    set.AppendJoined(*out);
    out->Append(u" }");
    return true;
}

} // namespace QX20
