/*
 * Implements the lights-puzzle device and its two item kinds. OnEvent turns a skip command into
 * SkipGame and any other command text into an input number for ApplyInput. ApplyInput flips each
 * light that input names, sends that light's ON or OFF events, and sets AutoLogic when every
 * flipped light matches its wanted value. Lights and inputs live in reference lists. They load
 * after the base level object's record as counted, presence-flagged sub-records. The editor
 * reaches them through one-kind tables whose factories make default items, with light indexes
 * edited as comma-separated text through the number-list helpers.
 */
#include "objects/lights_trigger.h"

#include <new>
#include <string>

#include "core/crt.h"
#include "core/file.h"
#include "core/record.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "objects/device_commands.h"
#include "objects/button_object.h"

namespace QX20 {

// ---------------------------------------------------------------- number lists

void ParseNumberList(const char16_t* text, char16_t separator, CGIntList& out)
{
    // The list is emptied even when text is null, so a null text reads as no numbers.
    out.Free();
    if (!text)
        return;
    std::u16string piece;
    // The loop goes one step past the last character so the NUL ends the final piece like a
    // separator. Example: "2, 7,,x" gives the pieces "2", " 7", "" and "x", and adds only 2 and 7.
    for (const char16_t* p = text;; ++p) {
        if (*p == separator || *p == 0) {
            // Each piece on its own, so a number never reads past its separator.
            int value = 0;
            if (ScanInt(piece.c_str(), &value))
                out.Add(value);
            piece.clear();
            if (*p == 0)
                break;
        } else {
            piece.push_back(*p);
        }
    }
}

CGString FormatNumberList(const CGIntList& list, char16_t separator)
{
    CGString text;
    const char16_t sep[2] = {separator, 0};
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        // The separator goes before every number but the first: {3, 12} gives "3,12".
        if (i > 0)
            text.Append(sep);
        text.AppendInt(*list.GetAt(i));
    }
    return text;
}

// ---------------------------------------------------------------- input

bool CGLeverInput::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    int32_t count = static_cast<int32_t>(m_arrIndexes.GetCount());
    if (!r.Count(count, 4))
        return false;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        int32_t value = r.IsWriting() ? *m_arrIndexes.GetAt(static_cast<uint32_t>(i)) : 0;
        // A failed Add fails the whole record, not just this entry.
        if (r.Int32(value) && r.IsReading() && !m_arrIndexes.Add(value))
            return r.Fail();
    }
    return r.Ok();
}

// ---------------------------------------------------------------- light

void CGLightStateObject::Clear()
{
    m_blLightOn = false;
    m_arrONEvents.Clear();
    m_arrOFFEvents.Clear();
}

bool CGLightStateObject::Serialize(CGRecord& r)
{
    int32_t version = 1;
    if (!r.Version(version, kVersion))
        return false;
    r.Bool8(m_blLightOn);
    // The true-light flag exists only in records of version 2 and later; a version-1 record leaves
    // it at its default of true.
    if (version >= 2)
        r.Bool8(m_blTrueLightValue);
    // The ON list comes before the OFF list in the record.
    SerializeEventList(r, m_arrONEvents, true);
    SerializeEventList(r, m_arrOFFEvents, true);
    return r.Ok();
}

// ---------------------------------------------------------------- device

namespace {

// A counted list of sub-records, each after an int32 presence word; entries
// with presence 0 are skipped.
template <class T>
bool SerializeSubRecords(CGRecord& r, CGRefList<T>& list)
{
    int32_t count = list.GetCount();
    if (!r.Count(count, 4))
        return false;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        int32_t present = 1;
        // Writing always emits presence 1. A zero read skips the entry; a failed Int32 also skips
        // it, and r.Ok() then ends the loop.
        if (!r.Int32(present) || present == 0)
            continue;
        if (r.IsWriting()) {
            list.GetAt(i)->Serialize(r);
            continue;
        }
        // Reading builds a fresh item and adds it only when its own Serialize succeeds. An item
        // that fails without failing the record is dropped, and the next entry is read.
        auto item = CRefPtr<T>::Adopt(new (std::nothrow) T());
        if (!item)
            return r.Fail();
        if (item->Serialize(r))
            list.Add(item.Get());
    }
    return r.Ok();
}

} // namespace

CGLightsTriggerLevelObject::CGLightsTriggerLevelObject()
{
    m_nCLSID = LOTID_LightsTrigger;
    // The current and the available flags both get the UI, TU, enable and visible bits.
    m_nFlags = m_nAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
}

CGLightsTriggerLevelObject::~CGLightsTriggerLevelObject()
{
    m_arrLeverInput.Clear();
    m_arrLightStates.Clear();
}

void CGLightsTriggerLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    const CGDeviceCommand cmd = TakeDeviceCommand(event);
    // Commands the device does not take go to the base level object unchanged.
    if (!cmd.blTaken) {
        CGLevelObject::OnEvent(event);
        return;
    }
    // A skip comes either as the command's own skip flag or as the text "skip_btn".
    if (cmd.blSkip || (cmd.pText && IsCommandText(*cmd.pText, u"skip_btn"))) {
        SkipGame();
        return;
    }
    // A taken command with no text and no skip does nothing.
    if (!cmd.pText)
        return;
    int index = -1;
    // Text that does not start with an integer becomes -1, which goes to ApplyInput like any other
    // number.
    if (!ScanInt(cmd.pText->c_str(), &index))
        index = -1;
    ApplyInput(index);
}

void CGLightsTriggerLevelObject::Clear()
{
    m_strName.Clear();
    m_arrLeverInput.Clear();
    m_arrLightStates.Clear();
    CGLevelObject::Clear();
}

bool CGLightsTriggerLevelObject::FireEvents(CGEventArray* events)
{
    return events && SendEventsAsStored(this, events->m_arrEvents);
}

void CGLightsTriggerLevelObject::SendLightEvents(const CGLightStateObject* light)
{
    SendEventsAsStored(this, light->m_blLightOn ? light->m_arrONEvents : light->m_arrOFFEvents);
}

bool CGLightsTriggerLevelObject::ApplyInput(int32_t index)
{
    // Kept alive while its lights' events run: a receiver may edit the device.
    CRefPtr<CGLeverInput> input = CRefPtr<CGLeverInput>::Share(GetInput(index));
    if (!input)
        return false;
    bool right = true;
    for (uint32_t k = 0; k < input->m_arrIndexes.GetCount(); ++k) {
        const int32_t* entry = input->m_arrIndexes.GetAt(k);
        if (!entry)
            break;
        // The index is read unsigned, so a negative one (-1 becomes 0xFFFFFFFF) fails the bound
        // check below and is skipped along with out-of-range ones.
        const auto i = static_cast<uint32_t>(*entry);
        if (i >= static_cast<uint32_t>(GetLightCount()))
            continue;
        CGLightStateObject* light = GetLight(static_cast<int>(i));
        if (!light)
            continue;
        // Holds the light during its events for the same reason as the input.
        CRefPtr<CGLightStateObject> hold = CRefPtr<CGLightStateObject>::Share(light);
        // The light flips before its events are chosen, so a light just turned on sends its ON
        // list.
        light->m_blLightOn = !light->m_blLightOn;
        SendLightEvents(light);
        // Only the lights this input toggled are compared, as stored levels expect.
        right = right && light->m_blLightOn == light->m_blTrueLightValue;
    }
    // right starts true, so an input with no entries, or whose entries are all skipped, also sets
    // AutoLogic.
    if (right)
        SetAutoLogic();
    return false;
}

void CGLightsTriggerLevelObject::SkipGame()
{
    // Each light is held while its events run, as in ApplyInput.
    for (int i = 0; i < GetLightCount(); ++i) {
        CRefPtr<CGLightStateObject> light = CRefPtr<CGLightStateObject>::Share(GetLight(i));
        if (!light)
            continue;
        light->m_blLightOn = light->m_blTrueLightValue;
        SendLightEvents(light.Get());
    }
    // AutoLogic is set even when there are no lights.
    SetAutoLogic();
}

bool CGLightsTriggerLevelObject::Serialize(CGRecord& r)
{
    // The base object's record comes first, then the device's version, name, inputs and lights in
    // that order. The two list results are not checked here; the result comes from r.Ok() at the
    // end.
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = 1;
    if (!r.Version(version, kVersion))
        return false;
    r.String(m_strName);
    SerializeSubRecords(r, m_arrLeverInput);
    SerializeSubRecords(r, m_arrLightStates);
    return r.Ok();
}

// ---------------------------------------------------------------- editor tables

namespace {

// The lists of one kind: a new default element for that kind's id (or its
// place in the list, 0); nothing for any other kind.
template <class T, int32_t ID>
T* NewItem()
{
    return new (std::nothrow) T();
}
template <class T, int32_t ID>
T* NewItemOfKind(int32_t kind)
{
    // Example: for the input list, kind 1085 or 0 gives a new CGLeverInput, while kind 1086 gives
    // null.
    return (kind == ID || kind == 0) ? NewItem<T, ID>() : nullptr;
}
template <class T, int32_t ID>
CEditParams* CreateItemParam(int32_t kind)
{
    // Only converts the item pointer to CEditParams*, so every kind table can hold the same
    // factory type.
    return NewItemOfKind<T, ID>(kind);
}

constexpr int32_t kLeverInputID = 1085;
constexpr int32_t kLightStateID = 1086;
constexpr int32_t kLeverInputKindIDs[] = {kLeverInputID};
constexpr const char16_t* kLeverInputKindNames[] = {u"Lever Input"};
// A one-entry table: the id, name and factory for the single kind this list offers.
constexpr CEditKindTable kLeverInputKinds = {kLeverInputKindIDs, kLeverInputKindNames, 1,
                                             &CreateItemParam<CGLeverInput, kLeverInputID>};
constexpr int32_t kLightStateKindIDs[] = {kLightStateID};
constexpr const char16_t* kLightStateKindNames[] = {u"Light State"};
constexpr CEditKindTable kLightStateKinds = {kLightStateKindIDs, kLightStateKindNames, 1,
                                             &CreateItemParam<CGLightStateObject, kLightStateID>};

bool GetLightIndexesParam(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The editor sees the indexes as text, formatted afresh on each read.
    out.SetString(static_cast<const CGLeverInput*>(self)->GetLightIndexes().c_str());
    return true;
}
bool SetLightIndexesParam(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Setting replaces the whole list with the numbers parsed from the text; pieces that do not
    // scan are dropped.
    static_cast<CGLeverInput*>(self)->SetLightIndexes(in.m_strValue.c_str());
    return true;
}

} // namespace

constinit const CEditParamDesc CGLeverInput::s_arrEditParams[] = {
    EditParamGroup(u"Lever Input Object"),
    EditParamCustom(u"m_strLightIndexes", nEPT_String, u"Light Indexes", &GetLightIndexesParam,
                    &SetLightIndexesParam),
    QX_EDIT_GROUP_END(u"Lever Input Object"),
};
QX_DEFINE_EDIT_PARAMS(CGLeverInput, nullptr);

constinit const CEditParamDesc CGLightStateObject::s_arrEditParams[] = {
    EditParamGroup(u"Light State Object"),
    EditParam<&CGLightStateObject::m_blLightOn>(u"m_blLightOn", u"Light ON"),
    EditParam<&CGLightStateObject::m_blTrueLightValue>(u"m_blTrueLightValue", u"True Light"),
    EditParamArray(u"m_arrONEvents", u"ON Events", &kEventListAccess<&CGLightStateObject::m_arrONEvents>),
    EditParamArray(u"m_arrOFFEvents", u"OFF Events", &kEventListAccess<&CGLightStateObject::m_arrOFFEvents>),
    QX_EDIT_GROUP_END(u"Light State Object"),
};
QX_DEFINE_EDIT_PARAMS(CGLightStateObject, nullptr);

constinit const CEditParamDesc CGLightsTriggerLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"LightsTrigger Level Object"),
    EditParamArray(u"m_arrLeverInput", u"Lever Input",
                   &kRefListAccess<&CGLightsTriggerLevelObject::m_arrLeverInput, &NewItem<CGLeverInput, kLeverInputID>,
                                   &NewItemOfKind<CGLeverInput, kLeverInputID>, &kLeverInputKinds>),
    EditParamArray(u"m_arrLightStates", u"Light States",
                   &kRefListAccess<&CGLightsTriggerLevelObject::m_arrLightStates,
                                   &NewItem<CGLightStateObject, kLightStateID>,
                                   &NewItemOfKind<CGLightStateObject, kLightStateID>, &kLightStateKinds>),
    QX_EDIT_GROUP_END(u"LightsTrigger Level Object"),
};
// Unlike the two item tables, which pass null, this table passes the level object's table.
QX_DEFINE_EDIT_PARAMS(CGLightsTriggerLevelObject, &CGLevelObject::s_EditParams);

} // namespace QX20
