/*
 * Implements a table-driven parameter protocol in which each CEditParams object exposes a chain of
 * CEditParamTable descriptors through GetEditParamTable. Every name-based query first finds the
 * descriptor, searching this table and then each pBase. It then answers from the descriptor's
 * static metadata or calls its get and set callbacks. CEditParamValue carries a typed value
 * between callers and callbacks, such as text, help text, a file name with a filter, or an object
 * reference. Setters and adds check the value's tag with IsTagAccepted before any callback runs,
 * and array calls check indices against the size callback first.
 */
#include "core/edit_params.h"

namespace QX20 {

namespace {

// Compares two zero-terminated texts exactly, unit by unit and case-sensitively. A null on either
// side never matches, so two nulls are unequal. The loop stops at the end of a or at the first
// difference, so "ab" against "abc" compares the terminator with 'c' and fails.
bool SameName(const char16_t* a, const char16_t* b)
{
    if (!a || !b)
        return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

// ---------------------------------------------------------------- value

CEditParamValue::~CEditParamValue()
{
    // Drops the object reference that SetObject stored, if there is one.
    if (m_pObject)
        m_pObject->Release();
}

void CEditParamValue::SetString(const char16_t* text)
{
    m_nType = nEPT_String;
    // The text is cleared first so that the new text replaces any earlier value instead of
    // extending it.
    m_strValue.Clear();
    m_strValue.Append(text);
}

void CEditParamValue::SetHelpText(const char16_t* text)
{
    m_nType = nEPT_HelpText;
    m_strValue.Clear();
    m_strValue.Append(text);
}

void CEditParamValue::SetFileName(const char16_t* text, const void* filterBytes, int byteCount)
{
    m_nType = nEPT_FileName;
    m_strValue.Clear();
    m_strValue.Append(text);
    m_strFilter.Clear();
    // The byte count is rounded down to whole 2-byte units, so 7 bytes keep 6. With fewer than 2
    // bytes or no bytes, the filter stays empty.
    if (filterBytes && byteCount >= 2)
        m_strFilter.AssignBytes(byteCount & ~1, filterBytes);
}

void CEditParamValue::SetObject(CEditParams* obj)
{
    m_nType = nEPT_Object;
    // Switches the tag even if the value held text before; m_strValue is left as it was.
    AssignRef(m_pObject, obj);
}

CEditParams* CEditParamValue::GetObject() const
{
    // Returns with an added reference that the caller must Release. An empty value gives null and
    // adds nothing.
    if (m_pObject)
        m_pObject->AddRef();
    return m_pObject;
}

// ---------------------------------------------------------------- tables

int CEditParamTable::GetTotalCount() const
{
    // Counts the entries of this table and of every base in the chain, so a base with 3 entries
    // and a derived table with 2 give 5.
    int n = 0;
    for (const CEditParamTable* t = this; t; t = t->pBase)
        n += t->nCount;
    return n;
}

const CEditParamDesc* CEditParamTable::GetEntry(int index) const
{
    if (index < 0)
        return nullptr;
    // Base entries come first. With 3 base entries and 2 of its own, index 4 becomes local index 1
    // here, while index 2 recurses into the base. GetTotalCount walks the chain again at each
    // level.
    const int baseCount = pBase ? pBase->GetTotalCount() : 0;
    if (index < baseCount)
        return pBase->GetEntry(index);
    index -= baseCount;
    // Indexes past the last entry give null.
    return index < nCount ? &pEntries[index] : nullptr;
}

const CEditParamDesc* CEditParamTable::Find(const char16_t* name) const
{
    if (!name)
        return nullptr;
    // Derived entries are searched before base entries, so a derived descriptor shadows a base one
    // with the same name, although GetEntry still lists both.
    for (const CEditParamTable* t = this; t; t = t->pBase)
        for (int i = 0; i < t->nCount; ++i)
            if (SameName(t->pEntries[i].pszName, name))
                return &t->pEntries[i];
    return nullptr;
}

namespace editparam_detail {

// Getter for descriptors whose pUser points at fixed text. It ignores the object and always
// succeeds.
bool GetUserText(const CEditParams*, const CEditParamDesc& d, CEditParamValue& out)
{
    out.SetString(static_cast<const char16_t*>(d.pUser));
    return true;
}

bool GetUserHelpText(const CEditParams*, const CEditParamDesc& d, CEditParamValue& out)
{
    out.SetHelpText(static_cast<const char16_t*>(d.pUser));
    return true;
}

} // namespace editparam_detail

// ---------------------------------------------------------------- protocol

CEditParams::~CEditParams() = default;

const CEditParamDesc* CEditParams::FindEditParam(const char16_t* name) const
{
    const CEditParamTable* table = GetEditParamTable();
    return table ? table->Find(name) : nullptr;
}

// Enums take plain ints, flags take ints or flags, object links take objects, and buttons take any
// tag. None and group markers take nothing. Every other type takes only its own tag.
bool CEditParams::IsTagAccepted(EEditParamType type, EEditParamType tag)
{
    switch (type) {
    case nEPT_None:
    case nEPT_GroupBegin:
    case nEPT_GroupEnd:
        return false;
    case nEPT_Enum:
        return tag == nEPT_Int;
    case nEPT_Flags:
        return tag == nEPT_Int || tag == nEPT_Flags;
    case nEPT_ObjectLink:
        return tag == nEPT_Object;
    case nEPT_Button:
        return true;
    default:
        return tag == type;
    }
}

int CEditParams::GetParamCount() const
{
    const CEditParamTable* table = GetEditParamTable();
    return table ? table->GetTotalCount() : 0;
}

const char16_t* CEditParams::GetParamName(int index) const
{
    const CEditParamTable* table = GetEditParamTable();
    const CEditParamDesc* d = table ? table->GetEntry(index) : nullptr;
    return d ? d->pszName : nullptr;
}

int CEditParams::GetParamEditFlags(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    // Only object and object-link parameters carry edit flags; every other type answers 0.
    if (!d || (d->nType != nEPT_Object && d->nType != nEPT_ObjectLink))
        return 0;
    // The kEditFlagsHeldClass value makes the answer the class ID of the object currently held,
    // read through the getter. A missing or failing getter, or an empty value, gives 0.
    if (d->nEditFlags != kEditFlagsHeldClass)
        return d->nEditFlags;
    CEditParamValue v;
    if (!d->pfnGet || !d->pfnGet(this, *d, v))
        return 0;
    const CEditParams* held = v.PeekObject();
    return held ? held->GetClassID() : 0;
}

const char16_t* CEditParams::GetParamEditHint(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return d ? d->pszEditHint : nullptr;
}

EEditParamType CEditParams::GetParamType(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return d ? d->nType : nEPT_None;
}

const char16_t* CEditParams::GetParamCaption(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return d ? d->pszCaption : nullptr;
}

bool CEditParams::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    const CEditParamDesc* d = FindEditParam(name);
    // Rejects unknown names, descriptors without a setter, and values whose tag the descriptor
    // type does not accept, all before the setter sees them.
    if (!d || !d->pfnSet || !IsTagAccepted(d->nType, value.m_nType))
        return false;
    return d->pfnSet(this, *d, value);
}

bool CEditParams::GetParamValue(const char16_t* name, CEditParamValue& value) const
{
    const CEditParamDesc* d = FindEditParam(name);
    if (!d || !d->pfnGet)
        return false;
    return d->pfnGet(this, *d, value);
}

int CEditParams::GetEnumCount(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return (d && d->nType == nEPT_Enum && d->pEnum) ? d->pEnum->nCount : 0;
}

EEditParamType CEditParams::GetEnumValueType(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    // An enum's values are always reported as Int.
    return (d && d->nType == nEPT_Enum) ? nEPT_Int : nEPT_None;
}

const char16_t* const* CEditParams::GetEnumNames(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return (d && d->nType == nEPT_Enum && d->pEnum) ? d->pEnum->ppNames : nullptr;
}

const int32_t* CEditParams::GetEnumValues(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return (d && d->nType == nEPT_Enum && d->pEnum) ? d->pEnum->pValues : nullptr;
}

int CEditParams::GetFlagCount(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    // Flags share the pEnum table layout with enums. The type test keeps enum queries from
    // answering for flags, and flag queries from answering for enums.
    return (d && d->nType == nEPT_Flags && d->pEnum) ? d->pEnum->nCount : 0;
}

const char16_t* const* CEditParams::GetFlagNames(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return (d && d->nType == nEPT_Flags && d->pEnum) ? d->pEnum->ppNames : nullptr;
}

const int32_t* CEditParams::GetFlagValues(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    return (d && d->nType == nEPT_Flags && d->pEnum) ? d->pEnum->pValues : nullptr;
}

int CEditParams::GetObjectKindCount(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    // Kind queries do not check the parameter type; any descriptor with a pKinds table answers.
    return (d && d->pKinds) ? d->pKinds->nCount : 0;
}

int CEditParams::GetObjectKindID(const char16_t* name, int index) const
{
    const CEditParamDesc* d = FindEditParam(name);
    // Out-of-range indices or a missing ID array give 0 rather than reading past the table.
    if (!d || !d->pKinds || index < 0 || index >= d->pKinds->nCount || !d->pKinds->pIDs)
        return 0;
    return d->pKinds->pIDs[index];
}

const char16_t* CEditParams::GetObjectKindName(const char16_t* name, int index) const
{
    const CEditParamDesc* d = FindEditParam(name);
    if (!d || !d->pKinds || index < 0 || index >= d->pKinds->nCount || !d->pKinds->ppNames)
        return nullptr;
    return d->pKinds->ppNames[index];
}

bool CEditParams::CreateParamObject(const char16_t* name, int kind)
{
    const CEditParamDesc* d = FindEditParam(name);
    // Only nEPT_Object descriptors that have both a factory and a setter can create an object. The
    // kind goes to the factory unchanged.
    if (!d || !d->pKinds || !d->pKinds->pfnCreate || !d->pfnSet || d->nType != nEPT_Object)
        return false;
    CEditParams* obj = d->pKinds->pfnCreate(kind);
    if (!obj)
        return false;
    CEditParamValue v;
    v.SetObject(obj);
    obj->Release();  // the value holds it until the setter has taken its own reference
    return d->pfnSet(this, *d, v);
}

const CEditParamDesc* CEditParams::FindArray(const char16_t* name) const
{
    const CEditParamDesc* d = FindEditParam(name);
    // Answers a descriptor only when it is an array with pArray metadata, so the callers below can
    // use pArray without testing it.
    return (d && d->nType == nEPT_Array && d->pArray) ? d : nullptr;
}

EEditParamType CEditParams::GetArrayElementType(const char16_t* name) const
{
    const CEditParamDesc* d = FindArray(name);
    return d ? d->pArray->nElementType : nEPT_None;
}

int CEditParams::GetArraySize(const char16_t* name) const
{
    const CEditParamDesc* d = FindArray(name);
    // Without a size callback the size is 0, which makes every index-checked operation below fail.
    return (d && d->pArray->pfnSize) ? d->pArray->pfnSize(this) : 0;
}

bool CEditParams::SetArrayElement(const char16_t* name, int index, const CEditParamValue& value)
{
    const CEditParamDesc* d = FindArray(name);
    // The index is checked against the current size. GetArraySize repeats the name lookup.
    if (!d || !d->pArray->pfnSet || index < 0 || index >= GetArraySize(name) ||
        !IsTagAccepted(d->pArray->nElementType, value.m_nType))
        return false;
    return d->pArray->pfnSet(this, index, value);
}

bool CEditParams::GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const
{
    const CEditParamDesc* d = FindArray(name);
    if (!d || !d->pArray->pfnGet || index < 0 || index >= GetArraySize(name))
        return false;
    return d->pArray->pfnGet(this, index, value);
}

int CEditParams::AddArrayValue(const char16_t* name, const CEditParamValue& value)
{
    const CEditParamDesc* d = FindArray(name);
    if (!d || !d->pArray->pfnAdd || !IsTagAccepted(d->pArray->nElementType, value.m_nType))
        return -1;
    // Answers whatever pfnAdd returns, or -1 when the array, the callback or the tag is rejected.
    return d->pArray->pfnAdd(this, &value);
}

int CEditParams::AddArrayElement(const char16_t* name)
{
    const CEditParamDesc* d = FindArray(name);
    // Passes no value, so unlike AddArrayValue there is no tag check.
    return (d && d->pArray->pfnAdd) ? d->pArray->pfnAdd(this, nullptr) : -1;
}

bool CEditParams::InsertArrayElement(const char16_t* name, int index)
{
    const CEditParamDesc* d = FindArray(name);
    // Insertion also accepts index equal to the size, so a size of 4 allows 0 through 4, with 4
    // adding at the end.
    if (!d || !d->pArray->pfnInsert || index < 0 || index > GetArraySize(name))
        return false;
    return d->pArray->pfnInsert(this, index);
}

bool CEditParams::RemoveArrayElement(const char16_t* name, int index)
{
    const CEditParamDesc* d = FindArray(name);
    if (!d || !d->pArray->pfnRemove || index < 0 || index >= GetArraySize(name))
        return false;
    return d->pArray->pfnRemove(this, index);
}

bool CEditParams::ClearArray(const char16_t* name)
{
    const CEditParamDesc* d = FindArray(name);
    // An array without a clear callback answers false.
    return (d && d->pArray->pfnClear) ? d->pArray->pfnClear(this) : false;
}

bool CEditParams::SwapArrayElements(const char16_t* name, int index1, int index2)
{
    const CEditParamDesc* d = FindArray(name);
    // The size is read before d is tested. An unknown name gives 0, so every index test fails.
    // Equal indices still reach the callback.
    const int n = GetArraySize(name);
    if (!d || !d->pArray->pfnSwap || index1 < 0 || index2 < 0 || index1 >= n || index2 >= n)
        return false;
    return d->pArray->pfnSwap(this, index1, index2);
}

int CEditParams::GetArrayKindCount(const char16_t* name) const
{
    const CEditParamDesc* d = FindArray(name);
    return (d && d->pArray->pKinds) ? d->pArray->pKinds->nCount : 0;
}

int CEditParams::GetArrayKindID(const char16_t* name, int index) const
{
    const CEditParamDesc* d = FindArray(name);
    const CEditKindTable* k = d ? d->pArray->pKinds : nullptr;
    // Uses the same bounds rule as the object-kind queries: a bad index or a missing array gives
    // 0.
    return (k && k->pIDs && index >= 0 && index < k->nCount) ? k->pIDs[index] : 0;
}

const char16_t* CEditParams::GetArrayKindName(const char16_t* name, int index) const
{
    const CEditParamDesc* d = FindArray(name);
    const CEditKindTable* k = d ? d->pArray->pKinds : nullptr;
    return (k && k->ppNames && index >= 0 && index < k->nCount) ? k->ppNames[index] : nullptr;
}

bool CEditParams::AddArrayElementOfKind(const char16_t* name, int kind)
{
    const CEditParamDesc* d = FindArray(name);
    // Without a kind-aware add, this falls back to AddArrayElement and the kind is ignored.
    // Success means a non-negative result.
    if (d && d->pArray->pfnAddOfKind)
        return d->pArray->pfnAddOfKind(this, kind) >= 0;
    return AddArrayElement(name) >= 0;
}

} // namespace QX20
