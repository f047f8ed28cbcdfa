#pragma once
// Named-property reflection: an object lists its editable parameters and reads
// and writes each by its member-name string ("m_fAlpha", "m_vPos" ...). The
// property editor and the controller bindings use it; persistence does not.
//
// A class lists its parameters once, in a static table of CEditParamDesc
// entries (name, type, caption, accessors, enum/flag/kind tables), chained to
// its base class's table. Count, name, type, caption, get, set and the enum,
// flag, object-kind and array operations all answer from that chain: the base
// class's entries come first in index order, and a by-name lookup tries the
// derived class's entries first. A class that computes entries from its content
// overrides the virtual operations and falls back on the table.
//
// Adding a class:
//     class CGFoo : public CGBar {
//         ...
//     public:
//         QX_DECLARE_EDIT_PARAMS();
//     };
//     constinit const CEditParamDesc CGFoo::s_arrEditParams[] = {
//         EditParamGroup(u"Foo"),
//         EditParamClassName(u"Foo"),
//         EditParam<&CGFoo::m_fAlpha>(u"m_fAlpha", u"Alpha").Controllable(),
//         EditParamAngle<&CGFoo::m_fAngle>(u"m_fAngle", u"Angle"),
//         EditParamEnum<&CGFoo::m_nMode>(u"m_nMode", u"Mode", &s_ModeTable),
//         QX_EDIT_GROUP_END(u"Foo"),
//     };
//     QX_DEFINE_EDIT_PARAMS(CGFoo, &CGBar::s_EditParams);
// The table sits in class scope, so it may name protected members.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "core/color_line.h"
#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {

// Type codes; the numbers are stored in binding records. There is no code 20.
enum EEditParamType : int32_t {
    nEPT_None = 0,
    nEPT_GroupBegin = 1,
    nEPT_GroupEnd = 2,
    nEPT_Int = 3,
    nEPT_Float = 4,
    nEPT_Color = 5,
    nEPT_Vector2 = 6,
    nEPT_Vector3 = 7,
    nEPT_Matrix = 8,
    nEPT_Rect = 9,
    nEPT_String = 10,
    nEPT_Object = 11,
    nEPT_Enum = 12,      // travels as nEPT_Int
    nEPT_Flags = 13,     // travels as nEPT_Int (and is accepted as itself)
    nEPT_Bool = 14,
    nEPT_FileName = 15,
    nEPT_Button = 16,
    nEPT_IntRect = 17,
    nEPT_StringList = 18,
    nEPT_Array = 19,
    nEPT_Triangle = 21,
    nEPT_ObjectLink = 22,  // travels as nEPT_Object
    nEPT_FloatRange = 23,
    nEPT_ColorLine = 24,
    nEPT_HelpText = 25,
};

// Interface ids of CEditParams::QueryInterface.
enum EEditInterfaceID : int32_t {
    nEIID_EditParams = 0,
    nEIID_Controllable = 1,  // level objects, level frames, the movie viewport
    nEIID_VectorFunction = 2,
    nEIID_ScalarFunction = 3,
};

// A rectangle in pixels.
struct CEditIntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const CEditIntRect&) const = default;
};

// One vertex of a drawable geometry's face: position, ARGB colour, texture u, v.
struct CEditTriVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t color = 0;
    float u = 0.0f, v = 0.0f;
    bool operator==(const CEditTriVertex&) const = default;
};

struct CEditTriangle {
    CEditTriVertex v[3];
    bool operator==(const CEditTriangle&) const = default;
};

// A Win32 file-dialog filter: (description, pattern) pairs of NUL-terminated
// UTF-16 strings, the list ended by an extra NUL; size in bytes with all terminators.
struct CEditFileFilter {
    const char16_t* pUnits;
    int nBytes;
};

template <size_t N>
constexpr CEditFileFilter MakeEditFileFilter(const char16_t (&units)[N])
{
    return {units, static_cast<int>(N * sizeof(char16_t))};
}

// The filters the engine's file parameters use.
inline constexpr CEditFileFilter kEditFilterSound =
    MakeEditFileFilter(u"Sound files (*.ogg, *.mp3, *.wav)\0*.ogg;*.mp3;*.wav\0All files *.*\0*.*\0");
inline constexpr CEditFileFilter kEditFilterImageJpgPng = MakeEditFileFilter(u"Image files (*.jpg, *.png)\0*.jpg;*.png\0");
inline constexpr CEditFileFilter kEditFilterImage =
    MakeEditFileFilter(u"Image file *.jpg,*.bmp,*.png,*.tga\0*.jpg;*.bmp;*.png;*.tga\0");
inline constexpr CEditFileFilter kEditFilterEmitter = MakeEditFileFilter(u"PS Emitter *.psf2\0*.psf2\0");

class CEditParams;

// The tagged value of a get or set call: a local of the caller, built for one
// call and never shared. Only the member that belongs to the tag is meaningful.
class CEditParamValue {
public:
    CEditParamValue() = default;
    ~CEditParamValue();
    CEditParamValue(const CEditParamValue&) = delete;
    CEditParamValue& operator=(const CEditParamValue&) = delete;

    // Setters set the tag too.
    void SetInt(int32_t v) { m_nType = nEPT_Int; m_nValue = v; }
    void SetFlags(int32_t v) { m_nType = nEPT_Flags; m_nValue = v; }
    void SetFloat(float v) { m_nType = nEPT_Float; m_fValue = v; }
    void SetBool(bool v) { m_nType = nEPT_Bool; m_blValue = v; }
    void SetVector2(const CGVector2& v) { m_nType = nEPT_Vector2; m_v2Value = v; }
    void SetVector3(const CGVector3& v) { m_nType = nEPT_Vector3; m_v3Value = v; }
    void SetMatrix(const CGMatrix& m) { m_nType = nEPT_Matrix; m_mtrxValue = m; }
    void SetFloatRange(float fMin, float fMax) { m_nType = nEPT_FloatRange; m_fRangeMin = fMin; m_fRangeMax = fMax; }
    void SetColorLine(const CGColorLine& line) { m_nType = nEPT_ColorLine; m_ColorLine.Assign(line); }
    void SetTriangle(const CEditTriangle& t) { m_nType = nEPT_Triangle; m_Triangle = t; }
    void SetStringList(CGStringArray* list) { m_nType = nEPT_StringList; m_pStringList = list; }
    void SetButton() { m_nType = nEPT_Button; }
    void SetString(const char16_t* text);
    void SetHelpText(const char16_t* text);
    // The filter receives byteCount / 2 units of the given bytes, NULs included.
    void SetFileName(const char16_t* text, const void* filterBytes, int byteCount);
    void SetFileName(const char16_t* text, const CEditFileFilter& filter)
    {
        SetFileName(text, filter.pUnits, filter.nBytes);
    }
    // Takes a reference to the new object before releasing the old one, so
    // setting the object already held keeps it alive.
    void SetObject(CEditParams* obj);
    // The held object with a new reference for the caller; null when none.
    CEditParams* GetObject() const;
    // The held object without a reference.
    CEditParams* PeekObject() const { return m_pObject; }
    void SetColor(const CGColor& c) { m_nType = nEPT_Color; m_Color = c; }
    void GetColor(CGColor& c) const { c = m_Color; }
    void SetRect(const CGRect& rc) { m_nType = nEPT_Rect; m_rcValue = rc; }
    void GetRect(CGRect& rc) const { rc = m_rcValue; }
    void SetIntRect(const CEditIntRect& rc) { m_nType = nEPT_IntRect; m_rcIntValue = rc; }
    void GetIntRect(CEditIntRect& rc) const { rc = m_rcIntValue; }

    EEditParamType m_nType = nEPT_None;
    bool m_blValue = false;
    int32_t m_nValue = 0;
    float m_fValue = 0.0f;
    CGColorLine m_ColorLine;
    CGColor m_Color;
    float m_fRangeMin = 0.0f;
    float m_fRangeMax = 0.0f;
    CGVector2 m_v2Value;
    CGVector3 m_v3Value;
    CGMatrix m_mtrxValue;  // all zero, not the identity
    CGRect m_rcValue;
    CGString m_strValue;
    CGString m_strFilter;
    CEditIntRect m_rcIntValue;
    CEditTriangle m_Triangle;
    CGStringArray* m_pStringList = nullptr;  // not owned

private:
    CEditParams* m_pObject = nullptr;  // counted
};

// ---------------------------------------------------------------- tables

struct CEditParamDesc;

// Accessors of one entry. The set accessor sees only values whose tag fits the
// entry's type (checked before the call).
using EditParamGetFn = bool (*)(const CEditParams* self, const CEditParamDesc& desc, CEditParamValue& out);
using EditParamSetFn = bool (*)(CEditParams* self, const CEditParamDesc& desc, const CEditParamValue& in);
// The member's own address, for controllers that write every frame.
using EditParamPtrFn = void* (*)(CEditParams* self);

// Enum entries (names and values) or flag entries (names and bit masks).
struct CEditEnumTable {
    const char16_t* const* ppNames;
    const int32_t* pValues;
    int nCount;
};

// The classes a nested object or a polymorphic array element may be.
struct CEditKindTable {
    const int32_t* pIDs;
    const char16_t* const* ppNames;
    int nCount;
    // A new object (count 1) of that kind; null for an unknown kind.
    CEditParams* (*pfnCreate)(int32_t kind);
};

// The element operations of an array parameter. Indices are checked against the
// size and element tags against the element type before these are called.
struct CEditArrayAccess {
    EEditParamType nElementType;
    int (*pfnSize)(const CEditParams* self);
    bool (*pfnGet)(const CEditParams* self, int index, CEditParamValue& out);
    bool (*pfnSet)(CEditParams* self, int index, const CEditParamValue& in);
    // Appends the value, or a default element when value is null; the new index or -1.
    int (*pfnAdd)(CEditParams* self, const CEditParamValue* value);
    bool (*pfnInsert)(CEditParams* self, int index);  // index 0..size
    bool (*pfnRemove)(CEditParams* self, int index);
    bool (*pfnClear)(CEditParams* self);
    bool (*pfnSwap)(CEditParams* self, int i, int j);
    const CEditKindTable* pKinds;
    int (*pfnAddOfKind)(CEditParams* self, int32_t kind);  // the new index or -1
};

// Entry flags.
inline constexpr uint32_t kEditParamControllable = 1u;  // controllers may drive it

// GetParamEditFlags answers the held object's class id for entries marked so.
inline constexpr int32_t kEditFlagsHeldClass = -1;

struct CEditParamDesc {
    const char16_t* pszName = nullptr;
    EEditParamType nType = nEPT_None;
    const char16_t* pszCaption = nullptr;
    EditParamGetFn pfnGet = nullptr;  // null: no value to read
    EditParamSetFn pfnSet = nullptr;  // null: read-only
    EditParamPtrFn pfnPtr = nullptr;  // null where storage differs from the presented type
    uint32_t dwFlags = 0;
    const CEditEnumTable* pEnum = nullptr;
    const CEditKindTable* pKinds = nullptr;
    const CEditArrayAccess* pArray = nullptr;
    int32_t nEditFlags = 0;  // object family's class number (type 11)
    const char16_t* pszEditHint = nullptr;
    const void* pUser = nullptr;  // accessor data: shown class name, help text, file filter

    // Options, chained on an entry in a table.
    constexpr CEditParamDesc Controllable() const { CEditParamDesc d = *this; d.dwFlags |= kEditParamControllable; return d; }
    constexpr CEditParamDesc ReadOnly() const { CEditParamDesc d = *this; d.pfnSet = nullptr; return d; }
    constexpr CEditParamDesc Hint(const char16_t* hint) const { CEditParamDesc d = *this; d.pszEditHint = hint; return d; }
    constexpr CEditParamDesc EditFlags(int32_t f) const { CEditParamDesc d = *this; d.nEditFlags = f; return d; }
    constexpr CEditParamDesc Kinds(const CEditKindTable* k) const { CEditParamDesc d = *this; d.pKinds = k; return d; }
    constexpr CEditParamDesc EnumTable(const CEditEnumTable* t) const { CEditParamDesc d = *this; d.pEnum = t; return d; }
    // A hand-written accessor in place of the generated one (a setter with follow-up work).
    constexpr CEditParamDesc WithGet(EditParamGetFn f) const { CEditParamDesc d = *this; d.pfnGet = f; return d; }
    constexpr CEditParamDesc WithSet(EditParamSetFn f) const { CEditParamDesc d = *this; d.pfnSet = f; return d; }
    constexpr CEditParamDesc User(const void* p) const { CEditParamDesc d = *this; d.pUser = p; return d; }
};

// One class's entries, chained to its base class's table (null at the root).
struct CEditParamTable {
    const CEditParamTable* pBase = nullptr;
    const CEditParamDesc* pEntries = nullptr;
    int nCount = 0;

    constexpr CEditParamTable(const CEditParamTable* base, const CEditParamDesc* entries, int count)
        : pBase(base), pEntries(entries), nCount(count) {}
    template <size_t N>
    constexpr CEditParamTable(const CEditParamTable* base, const CEditParamDesc (&entries)[N])
        : pBase(base), pEntries(entries), nCount(static_cast<int>(N)) {}

    // Entries of the whole chain.
    int GetTotalCount() const;
    // Index over the chain, base entries first; null out of range.
    const CEditParamDesc* GetEntry(int index) const;
    // Exact, case-sensitive comparison; this class's entries first, then the base's.
    const CEditParamDesc* Find(const char16_t* name) const;
};

#define QX_DECLARE_EDIT_PARAMS()                                 \
    static const ::QX20::CEditParamDesc s_arrEditParams[];       \
    static const ::QX20::CEditParamTable s_EditParams;           \
    const ::QX20::CEditParamTable* GetEditParamTable() const override { return &s_EditParams; }

#define QX_DEFINE_EDIT_PARAMS(Class, baseTable) \
    constinit const ::QX20::CEditParamTable Class::s_EditParams { baseTable, Class::s_arrEditParams }

// ---------------------------------------------------------------- the protocol

class CEditParams : public CRefCounter {
public:
    CEditParams() = default;
    ~CEditParams() override;

    // The class type number.
    virtual int GetClassID() const = 0;
    // The context handed to parameter callbacks.
    virtual CEditParams* GetThis() { return this; }
    virtual const char16_t* GetDisplayText() const { return nullptr; }
    // A new copy (count 1), or null for classes that cannot copy.
    virtual CEditParams* Clone() const { return nullptr; }
    // Group markers included.
    virtual int GetParamCount() const;
    virtual const char16_t* GetParamName(int index) const;
    virtual int GetParamEditFlags(const char16_t* name) const;
    virtual const char16_t* GetParamEditHint(const char16_t* name) const;
    virtual EEditParamType GetParamType(const char16_t* name) const;
    virtual const char16_t* GetParamCaption(const char16_t* name) const;
    // False, nothing changed, for an unknown name or a tag that does not fit the type.
    virtual bool SetParamValue(const char16_t* name, const CEditParamValue& value);
    virtual bool GetParamValue(const char16_t* name, CEditParamValue& value) const;
    virtual int GetEnumCount(const char16_t* name) const;
    virtual EEditParamType GetEnumValueType(const char16_t* name) const;
    virtual const char16_t* const* GetEnumNames(const char16_t* name) const;
    virtual const int32_t* GetEnumValues(const char16_t* name) const;
    virtual int GetFlagCount(const char16_t* name) const;
    virtual const char16_t* const* GetFlagNames(const char16_t* name) const;
    virtual const int32_t* GetFlagValues(const char16_t* name) const;
    virtual int GetObjectKindCount(const char16_t* name) const;
    virtual int GetObjectKindID(const char16_t* name, int index) const;
    virtual const char16_t* GetObjectKindName(const char16_t* name, int index) const;
    // Replaces the nested object by a new one of that kind.
    virtual bool CreateParamObject(const char16_t* name, int kind);
    // The object itself with a new reference for an accepted id; null otherwise.
    virtual CEditParams* QueryInterface(int id) { (void)id; return nullptr; }
    virtual EEditParamType GetArrayElementType(const char16_t* name) const;
    virtual int GetArraySize(const char16_t* name) const;
    virtual bool SetArrayElement(const char16_t* name, int index, const CEditParamValue& value);
    virtual bool GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const;
    virtual int AddArrayValue(const char16_t* name, const CEditParamValue& value);
    virtual int AddArrayElement(const char16_t* name);
    virtual bool InsertArrayElement(const char16_t* name, int index);
    virtual bool RemoveArrayElement(const char16_t* name, int index);
    virtual bool ClearArray(const char16_t* name);
    virtual bool SwapArrayElements(const char16_t* name, int index1, int index2);
    // Recomputes derived data after a series of edits.
    virtual void OnParamsChanged() {}
    virtual int GetArrayKindCount(const char16_t* name) const;
    virtual int GetArrayKindID(const char16_t* name, int index) const;
    virtual const char16_t* GetArrayKindName(const char16_t* name, int index) const;
    virtual bool AddArrayElementOfKind(const char16_t* name, int kind);

    // The class's parameter table; null for a class that lists nothing.
    virtual const CEditParamTable* GetEditParamTable() const { return nullptr; }
    // The entry of that name in this object's table chain; null when none.
    const CEditParamDesc* FindEditParam(const char16_t* name) const;

    // Whether a value tagged `tag` may be given to a parameter of type `type`.
    static bool IsTagAccepted(EEditParamType type, EEditParamType tag);

protected:
    CEditParams(const CEditParams&) = default;
    CEditParams& operator=(const CEditParams&) = default;

private:
    const CEditParamDesc* FindArray(const char16_t* name) const;
};

// ---------------------------------------------------------------- entry builders

namespace editparam_detail {

template <class C, class T> C* OwnerOf(T C::*);
template <class C, class T> T ValueOf(T C::*);
template <auto M> using Owner = std::remove_pointer_t<decltype(OwnerOf(M))>;
template <auto M> using Value = decltype(ValueOf(M));
template <class C> C* OwnerOfMethod(void (C::*)());

template <auto M> auto& Ref(CEditParams* self) { return static_cast<Owner<M>*>(self)->*M; }
template <auto M> const auto& Ref(const CEditParams* self) { return static_cast<const Owner<M>*>(self)->*M; }

// The one table of member types a parameter may have: the member's C++ type,
// the parameter type it presents, the value record's member that carries it,
// and whether a controller may write the member through that layout directly.
// Adding a type is one line here.
template <class T, EEditParamType Code, auto Member, bool Direct>
struct ValueType {
    using Type = T;
    static constexpr EEditParamType kType = Code;
    static constexpr auto kMember = Member;
    static constexpr bool kDirect = Direct;
};

template <class... E>
struct ValueTypeList {
    template <class T> static constexpr bool kHas = (std::is_same_v<T, typename E::Type> || ...);
    template <class T> static constexpr size_t IndexOf()
    {
        size_t i = 0;
        static_cast<void>(((std::is_same_v<T, typename E::Type> ? false : (++i, true)) && ...));
        return i;
    }
    template <class T> using Of = std::tuple_element_t<IndexOf<T>(), std::tuple<E...>>;

    // Calls f(entry) for the directly writable entry of a parameter type (enum
    // and flags members are int32 words); false when the type has none.
    template <class F> static bool VisitDirect(int32_t type, F&& f)
    {
        const int32_t t = (type == nEPT_Enum || type == nEPT_Flags) ? int32_t{nEPT_Int} : type;
        return (VisitIf<E>(t, f) || ...);
    }

private:
    template <class Entry, class F> static bool VisitIf(int32_t t, F& f)
    {
        if constexpr (Entry::kDirect) {
            if (Entry::kType == t) {
                f(Entry{});
                return true;
            }
        }
        return false;
    }
};

using ValueTypes = ValueTypeList<
    ValueType<int32_t, nEPT_Int, &CEditParamValue::m_nValue, true>,
    ValueType<uint32_t, nEPT_Int, &CEditParamValue::m_nValue, false>,  // the word's bits travel as an int
    ValueType<float, nEPT_Float, &CEditParamValue::m_fValue, true>,
    ValueType<bool, nEPT_Bool, &CEditParamValue::m_blValue, true>,
    ValueType<CGVector2, nEPT_Vector2, &CEditParamValue::m_v2Value, true>,
    ValueType<CGVector3, nEPT_Vector3, &CEditParamValue::m_v3Value, true>,
    ValueType<CGMatrix, nEPT_Matrix, &CEditParamValue::m_mtrxValue, true>,
    ValueType<CGRect, nEPT_Rect, &CEditParamValue::m_rcValue, true>,
    ValueType<CGColor, nEPT_Color, &CEditParamValue::m_Color, true>,
    ValueType<CGString, nEPT_String, &CEditParamValue::m_strValue, false>,
    ValueType<CGColorLine, nEPT_ColorLine, &CEditParamValue::m_ColorLine, false>,
    ValueType<CEditIntRect, nEPT_IntRect, &CEditParamValue::m_rcIntValue, false>,
    ValueType<CEditTriangle, nEPT_Triangle, &CEditParamValue::m_Triangle, false>>;

// Copies between a member and the value record's member; false when a string
// with text could not be copied.
template <class D, class S> bool CopyValue(D& dst, const S& src)
{
    dst = static_cast<D>(src);
    return true;
}
inline bool CopyValue(CGString& dst, const CGString& src) { return dst.Assign(src.c_str()) || !src.HasText(); }
inline bool CopyValue(CGColorLine& dst, const CGColorLine& src)
{
    dst.Assign(src);
    return true;
}

template <class T> constexpr EEditParamType TypeOf()
{
    if constexpr (ValueTypes::kHas<T>) return ValueTypes::Of<T>::kType;
    else static_assert(sizeof(T) == 0, "no parameter type for this member type");
}

// Storing a member's value into a value record (tag included), and back.
template <class T> void Store(CEditParamValue& v, const T& x)
{
    using E = ValueTypes::Of<T>;
    v.m_nType = E::kType;
    CopyValue(v.*E::kMember, x);
}
template <class T> bool Load(const CEditParamValue& v, T& x) { return CopyValue(x, v.*ValueTypes::Of<T>::kMember); }

// Storage that a controller may write directly: the value record's layout of the type.
template <class T> constexpr bool kDirectWritable = [] {
    if constexpr (ValueTypes::kHas<T>) return ValueTypes::Of<T>::kDirect;
    else return false;
}();

template <auto M> bool GetMember(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    Store(out, Ref<M>(self));
    return true;
}
template <auto M> bool SetMember(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    return Load(in, Ref<M>(self));
}
template <auto M> void* PtrMember(CEditParams* self) { return &Ref<M>(self); }

template <auto M> bool GetAngle(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetFloat(Ref<M>(self) * kRadToDeg);
    return true;
}
template <auto M> bool SetAngle(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Ref<M>(self) = in.m_fValue * kDegToRad;
    return true;
}

template <auto M> bool GetColorWord(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetColor(UnpackARGB(static_cast<uint32_t>(Ref<M>(self))));
    return true;
}
template <auto M> bool SetColorWord(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Ref<M>(self) = static_cast<Value<M>>(PackARGB(in.m_Color));
    return true;
}

template <auto M> bool GetIntMember(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetInt(static_cast<int32_t>(Ref<M>(self)));
    return true;
}
template <auto M> bool SetIntMember(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Ref<M>(self) = static_cast<Value<M>>(in.m_nValue);
    return true;
}

template <auto M> bool GetFileName(const CEditParams* self, const CEditParamDesc& d, CEditParamValue& out)
{
    const auto* f = static_cast<const CEditFileFilter*>(d.pUser);
    out.SetFileName(Ref<M>(self).c_str(), f ? f->pUnits : nullptr, f ? f->nBytes : 0);
    return true;
}
template <auto M> bool SetFileName(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    return Load(in, Ref<M>(self));
}

template <auto M> bool GetStringList(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The editor edits the owner's own list in place.
    out.SetStringList(const_cast<CGStringArray*>(&Ref<M>(self)));
    return true;
}

template <auto Min, auto Max> bool GetRange(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetFloatRange(Ref<Min>(self), Ref<Max>(self));
    return true;
}
template <auto Min, auto Max> bool SetRange(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Ref<Min>(self) = in.m_fRangeMin;
    Ref<Max>(self) = in.m_fRangeMax;
    return true;
}

// Counted pointer members to a nested CEditParams of class T.
template <auto M> bool GetObjectMember(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetObject(Ref<M>(self));
    return true;
}
template <auto M> bool SetObjectMember(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    using T = std::remove_pointer_t<Value<M>>;
    CEditParams* given = in.PeekObject();
    T* typed = given ? dynamic_cast<T*>(given) : nullptr;
    if (given && !typed)
        return false;  // an object of a foreign class would be misread later
    AssignRef(Ref<M>(self), typed);
    return true;
}

template <auto F> bool PressButton(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
{
    using C = std::remove_pointer_t<decltype(OwnerOfMethod(F))>;
    (static_cast<C*>(self)->*F)();
    return true;
}

bool GetUserText(const CEditParams* self, const CEditParamDesc& d, CEditParamValue& out);
bool GetUserHelpText(const CEditParams* self, const CEditParamDesc& d, CEditParamValue& out);

} // namespace editparam_detail

// An entry with hand-written accessors.
constexpr CEditParamDesc EditParamCustom(const char16_t* name, EEditParamType type, const char16_t* caption,
                                         EditParamGetFn get, EditParamSetFn set, const void* user = nullptr)
{
    return {.pszName = name, .nType = type, .pszCaption = caption, .pfnGet = get, .pfnSet = set, .pUser = user};
}

// An enum entry with hand-written accessors (the setter keeps derived data current).
constexpr CEditParamDesc EditParamEnumCustom(const char16_t* name, const char16_t* caption, EditParamGetFn get,
                                             EditParamSetFn set, const CEditEnumTable* table)
{
    return EditParamCustom(name, nEPT_Enum, caption, get, set).EnumTable(table);
}

// A member whose C++ type names its parameter type (int, float, bool, vectors,
// matrix, rect, CGColor, CGString, CGColorLine, CEditIntRect, CEditTriangle).
template <auto M>
constexpr CEditParamDesc EditParam(const char16_t* name, const char16_t* caption)
{
    using T = editparam_detail::Value<M>;
    CEditParamDesc d = EditParamCustom(name, editparam_detail::TypeOf<T>(), caption, &editparam_detail::GetMember<M>,
                                       &editparam_detail::SetMember<M>);
    if constexpr (editparam_detail::kDirectWritable<T>)
        d.pfnPtr = &editparam_detail::PtrMember<M>;
    return d;
}

// A float angle kept in radians and presented in degrees. A direct pointer
// writes the member in its own unit (radians).
template <auto M>
constexpr CEditParamDesc EditParamAngle(const char16_t* name, const char16_t* caption)
{
    CEditParamDesc d = EditParam<M>(name, caption);
    d.pfnGet = &editparam_detail::GetAngle<M>;
    d.pfnSet = &editparam_detail::SetAngle<M>;
    return d;
}

// An ARGB word (0xAARRGGBB) presented as a colour of four floats.
template <auto M>
constexpr CEditParamDesc EditParamColorWord(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Color, caption, &editparam_detail::GetColorWord<M>,
                           &editparam_detail::SetColorWord<M>);
}

// An integer member chosen from an enum table; travels as an int.
template <auto M>
constexpr CEditParamDesc EditParamEnum(const char16_t* name, const char16_t* caption, const CEditEnumTable* table)
{
    return EditParamCustom(name, nEPT_Enum, caption, &editparam_detail::GetIntMember<M>,
                           &editparam_detail::SetIntMember<M>)
        .EnumTable(table);
}

// An integer bit set named by a flag table; travels as an int.
template <auto M>
constexpr CEditParamDesc EditParamFlags(const char16_t* name, const char16_t* caption, const CEditEnumTable* table)
{
    CEditParamDesc d = EditParamEnum<M>(name, caption, table);
    d.nType = nEPT_Flags;
    return d;
}

// A CGString file name with its dialog filter.
template <auto M>
constexpr CEditParamDesc EditParamFileName(const char16_t* name, const char16_t* caption, const CEditFileFilter* filter)
{
    return EditParamCustom(name, nEPT_FileName, caption, &editparam_detail::GetFileName<M>,
                           &editparam_detail::SetFileName<M>, filter);
}

// The owner's own CGStringArray, edited in place.
template <auto M>
constexpr CEditParamDesc EditParamStringList(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_StringList, caption, &editparam_detail::GetStringList<M>, nullptr);
}

// Two float members presented as one range (minimum, maximum).
template <auto Min, auto Max>
constexpr CEditParamDesc EditParamRange(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_FloatRange, caption, &editparam_detail::GetRange<Min, Max>,
                           &editparam_detail::SetRange<Min, Max>);
}

// A counted pointer member (T*) to a nested object; classId is the family's class
// number that GetParamEditFlags answers (kEditFlagsHeldClass: the held object's).
template <auto M>
constexpr CEditParamDesc EditParamObject(const char16_t* name, const char16_t* caption, int32_t classId,
                                         const CEditKindTable* kinds = nullptr)
{
    return EditParamCustom(name, nEPT_Object, caption, &editparam_detail::GetObjectMember<M>,
                           &editparam_detail::SetObjectMember<M>)
        .EditFlags(classId)
        .Kinds(kinds);
}

// A counted reference to an object that another owner holds; travels as an object.
template <auto M>
constexpr CEditParamDesc EditParamObjectLink(const char16_t* name, const char16_t* caption)
{
    CEditParamDesc d = EditParamObject<M>(name, caption, 0);
    d.nType = nEPT_ObjectLink;
    return d;
}

// An editor button: setting it, whatever the value, calls the method.
template <auto F>
constexpr CEditParamDesc EditParamButton(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Button, caption, nullptr, &editparam_detail::PressButton<F>);
}

// The "m_nCLSID" entry: reads as the class's shown name; setting it is refused.
constexpr CEditParamDesc EditParamClassName(const char16_t* shownName)
{
    return EditParamCustom(u"m_nCLSID", nEPT_String, u"Class ID", &editparam_detail::GetUserText, nullptr, shownName);
}

// A read-only help text.
constexpr CEditParamDesc EditParamHelp(const char16_t* name, const char16_t* caption, const char16_t* text)
{
    return EditParamCustom(name, nEPT_HelpText, caption, &editparam_detail::GetUserHelpText, nullptr, text);
}

// A group's opening caption entry and its closing "__" entry.
constexpr CEditParamDesc EditParamGroup(const char16_t* caption)
{
    return EditParamCustom(caption, nEPT_GroupBegin, caption, nullptr, nullptr);
}
constexpr CEditParamDesc EditParamGroupEnd(const char16_t* endName, const char16_t* caption)
{
    return EditParamCustom(endName, nEPT_GroupEnd, caption, nullptr, nullptr);
}
#define QX_EDIT_GROUP_END(caption) ::QX20::EditParamGroupEnd(u"__" caption, caption)

// An array parameter reached through its element operations.
constexpr CEditParamDesc EditParamArray(const char16_t* name, const char16_t* caption, const CEditArrayAccess* access)
{
    CEditParamDesc d = EditParamCustom(name, nEPT_Array, caption, nullptr, nullptr);
    d.pArray = access;
    return d;
}

} // namespace QX20
