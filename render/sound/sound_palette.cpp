/*
 * Manages sound palette items, palettes and sound command lists. Each item turns its editor flags,
 * type and file name into a sound made by the manager, then plays, stops, suspends and resumes it.
 * A palette keeps its items sorted by id and finds them through one reusable search item. A
 * command array runs play and stop commands by id against a palette. Reading goes through
 * Serialize on a CGRecord, and the item and command Read methods load into a scratch object first.
 * Each class publishes an edit-parameter table, and the setters for file name, type and flags call
 * CreateSound so a change takes effect.
 */
#include "render/sound/sound_palette.h"

#include <new>

#include "core/file.h"
#include "core/record.h"

namespace QX20 {

namespace {

// Smallest stored records: an item (version, flags, type, two empty strings)
// and a command (version, command, empty string).
constexpr uint32_t kMinItemBytes = 20;
constexpr uint32_t kMinCommandBytes = 12;

// Ordinal order of ids; a missing item or id equals anything.
int CompareSoundIDs(const void* keySlot, const void* itemSlot) {
    // Both arguments point at array slots that hold CGSoundCPI pointers, hence the extra
    // dereference.
    const auto* a = *static_cast<const CGSoundCPI* const*>(keySlot);
    const auto* b = *static_cast<const CGSoundCPI* const*>(itemSlot);
    if (!a || !b)
        return 0;
    return a->m_strID.Compare(b->m_strID.GetBuffer());
}

} // namespace

// ---- CGSoundCPI ------------------------------------------------------------

CGSoundCPI::CGSoundCPI() : m_strID(u"snd_") {}

// Clear stops the sound and drops both counted references before the strings go.
CGSoundCPI::~CGSoundCPI() { Clear(); }

// Maps SndFlag_Static to SndPlay_Static and SndFlag_PlayLooping to SndPlay_Loop; other bits of
// sndFlags survive only where they match SndPlay_FadeIn or SndPlay_FadeOut. For example, 0x1 gives
// SndPlay_Loop alone, and AutoPlay and PlayMulti never reach the result.
uint32_t CGSoundCPI::ConvertSndFlags(uint32_t sndFlags) {
    return ((sndFlags & SndFlag_Static) ? SndPlay_Static : 0u) | ((sndFlags & SndFlag_PlayLooping) ? SndPlay_Loop : 0u) |
           (sndFlags & (SndPlay_FadeIn | SndPlay_FadeOut));
}

void CGSoundCPI::SetManager(CGSndManager* manager) { AssignRef(m_pManager, manager); }

// StopNow runs before the reference is dropped, so the sound ends before the item lets go of it.
void CGSoundCPI::ReleaseSound() {
    if (m_pSound)
        m_pSound->StopNow();
    AssignRef(m_pSound, nullptr);
}

// Resets flags, type and references but keeps m_strID and m_strFilename.
void CGSoundCPI::Clear() {
    ReleaseSound();
    AssignRef(m_pManager, nullptr);
    m_blWasPlaying = false;
    m_dwSndFlags = 0;
    m_dwSndType = SndType_FX;
}

// The old sound is released first, so every call replaces it. With no manager or an empty file
// name, the item is left with no sound, and Play, Stop and Suspend then do nothing.
void CGSoundCPI::CreateSound() {
    ReleaseSound();
    if (m_pManager && m_strFilename.HasText())
        m_pSound = m_pManager->CreateSound(m_strFilename.c_str(), GetPlayFlags(m_dwSndFlags), m_dwSndType);
}

void CGSoundCPI::Play() {
    if (!m_pSound)
        return;
    // Without SndFlag_PlayMulti, a sound that is already playing is not restarted; with it, Play
    // is issued again.
    if (m_pSound->IsPlaying() && !(m_dwSndFlags & SndFlag_PlayMulti))
        return;
    m_pSound->Play(false);
}

void CGSoundCPI::Stop() {
    if (m_pSound)
        m_pSound->Stop();
}

void CGSoundCPI::Suspend() {
    if (!m_pSound)
        return;
    // Remembers whether the sound was audible so Resume restarts only the items that were playing.
    m_blWasPlaying = m_pSound->IsPlaying();
    m_pSound->Stop();
}

void CGSoundCPI::Resume() {
    if (!m_blWasPlaying)
        return;
    // Resumed once: a later record must not restart a sound stopped since.
    m_blWasPlaying = false;
    Play();
}

bool CGSoundCPI::Serialize(CGRecord& r) {
    // On reading, version takes the stored value, so a version 1 record skips the playing byte.
    int32_t version = kRecordVersion;
    r.Int32(version);
    r.UInt32(m_dwSndFlags);
    r.Int32(m_dwSndType);
    r.String(m_strID);
    r.String(m_strFilename);
    // Version 2 adds whether the sound was playing; a read keeps it as the
    // sound to resume until TakeRecord starts it.
    if (version > 1) {
        // On writing, an item counts as playing when its sound is playing or when it was suspended
        // while playing, so a suspended palette stores its sounds as playing. On reading, the
        // false start value is overwritten by Bool8.
        bool playing = r.IsWriting() && ((m_pSound && m_pSound->IsPlaying()) || m_blWasPlaying);
        if (!r.Bool8(playing))
            return false;
        if (r.IsReading())
            m_blWasPlaying = playing;
    }
    // The Int32, UInt32 and String results above are not checked one by one; r.Ok() reports
    // whether any of them failed.
    return r.Ok();
}

void CGSoundCPI::TakeRecord(const CGSoundCPI& stored, CGSndManager* manager) {
    m_dwSndFlags = stored.m_dwSndFlags;
    m_dwSndType = stored.m_dwSndType;
    m_strID = stored.m_strID;
    m_strFilename = stored.m_strFilename;
    // The manager must be set before CreateSound, because a null manager leaves the item with no
    // sound.
    SetManager(manager);
    CreateSound();
    // stored.m_blWasPlaying is not copied into this item; it only decides whether to play now.
    if (stored.m_blWasPlaying || (m_dwSndFlags & SndFlag_AutoPlay))
        Play();
}

bool CGSoundCPI::Write(CGFile& file) const { return file.IsOpen() && WriteRecord(*this, file); }

bool CGSoundCPI::Read(CGFile& file, CGSndManager* manager) {
    if (!file.IsOpen())
        return false;
    // A damaged record changes nothing and plays nothing.
    CGSoundCPI stored;
    if (!ReadRecord(stored, file))
        return false;
    TakeRecord(stored, manager);
    return true;
}

bool CGSoundCPI::SetParamValue(const char16_t* name, const CEditParamValue& value) {
    // The file name also takes a plain string value.
    if (name && CGString(name).Equals(u"m_strFilename") && value.m_nType == nEPT_String) {
        m_strFilename.Assign(value.m_strValue.c_str());
        CreateSound();
        return true;
    }
    return CEditParams::SetParamValue(name, value);
}

// Editor callbacks. Each setter writes the field and then rebuilds the sound, because the play
// flags and type are fixed when CreateSound runs.
struct SoundCPIAccess {
    static CGSoundCPI* Item(CEditParams* p) { return static_cast<CGSoundCPI*>(p); }
    static bool SetFileName(CEditParams* p, const CEditParamDesc&, const CEditParamValue& v) {
        Item(p)->m_strFilename.Assign(v.m_strValue.c_str());
        Item(p)->CreateSound();
        return true;
    }
    static bool SetType(CEditParams* p, const CEditParamDesc&, const CEditParamValue& v) {
        Item(p)->m_dwSndType = v.m_nValue;
        Item(p)->CreateSound();
        return true;
    }
    static bool SetFlags(CEditParams* p, const CEditParamDesc&, const CEditParamValue& v) {
        Item(p)->m_dwSndFlags = static_cast<uint32_t>(v.m_nValue);
        Item(p)->CreateSound();
        return true;
    }
    // Button parameters always report true.
    static bool GetButton(const CEditParams*, const CEditParamDesc&, CEditParamValue& v) {
        v.SetBool(true);
        return true;
    }
    static bool PressPlay(CEditParams* p, const CEditParamDesc&, const CEditParamValue&) {
        Item(p)->Play();
        return true;
    }
    static bool PressStop(CEditParams* p, const CEditParamDesc&, const CEditParamValue&) {
        Item(p)->Stop();
        return true;
    }
};

namespace {
// The names and values pair up by index, and the count in the table must match both arrays.
constexpr const char16_t* kSndTypeNames[] = {u"SndType_Music", u"SndType_FX"};
constexpr int32_t kSndTypeValues[] = {SndType_Music, SndType_FX};
constexpr CEditEnumTable kSndTypeTable = {kSndTypeNames, kSndTypeValues, 2};

constexpr const char16_t* kSndFlagNames[] = {u"Static Sound",  u"AutoPlay",      u"PlayLooping",
                                             u"OnPlayFadeIn",  u"OnStopFadeOut", u"PlayMulti"};
// Each flag is cast to int32_t for the table, so the high bits such as SndFlag_AutoPlay appear as
// negative values.
constexpr int32_t kSndFlagValues[] = {static_cast<int32_t>(SndFlag_Static),        static_cast<int32_t>(SndFlag_AutoPlay),
                                      static_cast<int32_t>(SndFlag_PlayLooping),   static_cast<int32_t>(SndFlag_OnPlayFadeIn),
                                      static_cast<int32_t>(SndFlag_OnStopFadeOut), static_cast<int32_t>(SndFlag_PlayMulti)};
constexpr CEditEnumTable kSndFlagTable = {kSndFlagNames, kSndFlagValues, 6};
} // namespace

// The type and flags entries start from the standard enum and flags descriptors and then replace
// pfnSet, so edits go through SetType and SetFlags and recreate the sound.
constinit const CEditParamDesc CGSoundCPI::s_arrEditParams[] = {
    EditParamGroup(u"CGSoundCPI"),
    EditParam<&CGSoundCPI::m_strID>(u"m_strID", u"ObjectID"),
    EditParamCustom(u"m_strFilename", nEPT_FileName, u"Filename",
                    &editparam_detail::GetMember<&CGSoundCPI::m_strFilename>, &SoundCPIAccess::SetFileName),
    [] {
        CEditParamDesc d = EditParamEnum<&CGSoundCPI::m_dwSndType>(u"m_dwSndType", u"Sound Type", &kSndTypeTable);
        d.pfnSet = &SoundCPIAccess::SetType;
        return d;
    }(),
    [] {
        CEditParamDesc d = EditParamFlags<&CGSoundCPI::m_dwSndFlags>(u"m_dwSndFlags", u"Sound Flags", &kSndFlagTable);
        d.pfnSet = &SoundCPIAccess::SetFlags;
        return d;
    }(),
    EditParamCustom(u"m_btnSoundPlay", nEPT_Button, u"Play", &SoundCPIAccess::GetButton, &SoundCPIAccess::PressPlay),
    EditParamCustom(u"m_btnSoundStop", nEPT_Button, u"Stop", &SoundCPIAccess::GetButton, &SoundCPIAccess::PressStop),
    QX_EDIT_GROUP_END(u"CGSoundCPI"),
};
QX_DEFINE_EDIT_PARAMS(CGSoundCPI, nullptr);

// ---- CGSoundPalette ----------------------------------------------------------

CGSoundPalette::CGSoundPalette() : m_arraySounds(CompareSoundIDs), m_pSearchItem(new (std::nothrow) CGSoundCPI) {}

// Clear releases every item. The search item is detached before it is cleared and released, so the
// palette never holds a released pointer.
CGSoundPalette::~CGSoundPalette() {
    Clear();
    if (CGSoundCPI* search = m_pSearchItem) {
        m_pSearchItem = nullptr;
        search->Clear();
        search->Release();
    }
}

void CGSoundPalette::SetManager(CGSndManager* manager) { AssignRef(m_pManager, manager); }

void CGSoundPalette::Clear() {
    AssignRef(m_pManager, nullptr);
    m_arraySounds.ReleaseAll();
}

// Reuses the one search item as the lookup key and overwrites its id on each call; the search item
// is never placed in the array. A null id, or a search item whose allocation failed, gives null. A
// hit gets AddRef, so the caller must Release it, as PlayFX does.
CGSoundCPI* CGSoundPalette::FindSound(const char16_t* id) const {
    if (!id || !m_pSearchItem)
        return nullptr;
    m_pSearchItem->m_strID.Assign(id);
    CGSoundCPI* item = m_arraySounds.Find(m_pSearchItem);
    if (item)
        item->AddRef();
    return item;
}

void CGSoundPalette::PlayFX(const char16_t* id) {
    if (CGSoundCPI* item = FindSound(id)) {
        item->Play();
        item->Release();
    }
}

void CGSoundPalette::PlayMusic(const char16_t* id) {
    CGSoundCPI* item = FindSound(id);
    if (!item)
        return;
    // One music item per palette: the others of its type make way (fading where flagged).
    for (int i = 0; i < GetCount(); ++i) {
        CGSoundCPI* other = GetItem(i);
        // The match uses the found item's type, so an id whose item is FX stops all the other FX
        // items instead.
        if (other && other != item && other->m_dwSndType == item->m_dwSndType)
            other->Stop();
    }
    item->Play();
    item->Release();
}

void CGSoundPalette::Stop(const char16_t* id) {
    // An id that matches no item stops nothing. Only a null id reaches the loop below.
    if (id) {
        if (CGSoundCPI* item = FindSound(id)) {
            item->Stop();
            item->Release();
        }
        return;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (CGSoundCPI* item = GetItem(i))
            item->Stop();
}

// Each item records its own playing state, so ResumeAll restarts only the items that were audible
// here.
void CGSoundPalette::SuspendAll() {
    for (int i = 0; i < GetCount(); ++i)
        if (CGSoundCPI* item = GetItem(i))
            item->Suspend();
}

void CGSoundPalette::ResumeAll() {
    for (int i = 0; i < GetCount(); ++i)
        if (CGSoundCPI* item = GetItem(i))
            item->Resume();
}

bool CGSoundPalette::AddSound(CGSoundCPI* item) {
    // FindIndex compares ids, so a second item with an id already present is refused and the
    // caller keeps its only reference.
    if (!item || m_arraySounds.FindIndex(item) >= 0)
        return false;
    return m_arraySounds.InsertObject(item);
}

int CGSoundPalette::AddDefaultItem() {
    // The new item's id is the constructor's "snd_". It gets the palette's manager but no file
    // name, so it has no sound yet.
    auto* item = new (std::nothrow) CGSoundCPI;
    if (!item)
        return -1;
    item->SetManager(m_pManager);
    AddSound(item);  // an existing "snd_" keeps its place
    // Drops the creator's reference; an inserted item lives on through the palette's reference.
    item->Release();
    return 1;
}

bool CGSoundPalette::RemoveItem(int index) {
    // A negative index is refused before the cast to unsigned.
    return index >= 0 && m_arraySounds.RemoveObjectAt(static_cast<uint32_t>(index));
}

bool CGSoundPalette::Serialize(CGRecord& r) {
    int32_t version = 1;
    r.Int32(version);
    // On reading, this value is replaced by the stored count, which r.Count checks against
    // kMinItemBytes.
    int32_t count = GetCount();
    if (!r.Count(count, kMinItemBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (r.IsWriting()) {
            if (!GetItem(i)->Serialize(r))
                return false;
            continue;
        }
        // Items are not cleared first, so reading adds to the items already present. Each one
        // passes through a scratch record so that only a complete item is built and played.
        CGSoundCPI stored;
        auto* item = new (std::nothrow) CGSoundCPI;
        if (!item)
            return r.Fail();
        const bool read = stored.Serialize(r);
        if (read) {
            // Uses m_pManager, which is why Read sets the manager before ReadRecord.
            item->TakeRecord(stored, m_pManager);
            AddSound(item);  // a repeated id is dropped: the release below stops it
        }
        item->Release();
        if (!read)
            return false;
    }
    return true;
}

bool CGSoundPalette::Write(CGFile& file) const { return file.IsOpen() && WriteRecord(*this, file); }

bool CGSoundPalette::Read(CGFile& file, CGSndManager* manager) {
    if (!file.IsOpen())
        return false;
    // Must come before ReadRecord, because Serialize hands m_pManager to every item it builds.
    SetManager(manager);
    return ReadRecord(*this, file);
}

int CGSoundPalette::GetArraySize(const char16_t* name) const {
    // Any name in the edit table reports the item count; an unknown name reports -1.
    return FindEditParam(name) ? GetCount() : -1;
}

bool CGSoundPalette::GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const {
    // Past the end the value is left as it is, and that is no failure.
    if (index >= GetCount() && FindEditParam(name))
        return true;
    return CEditParams::GetArrayElement(name, index, value);
}

// Add refuses a supplied value and only makes default items. ClearAll releases the items but,
// unlike Clear, keeps the manager.
struct SoundPaletteAccess {
    static CGSoundPalette* Palette(CEditParams* p) { return static_cast<CGSoundPalette*>(p); }
    static const CGSoundPalette* Palette(const CEditParams* p) { return static_cast<const CGSoundPalette*>(p); }
    static int Size(const CEditParams* p) { return Palette(p)->GetCount(); }
    static bool Get(const CEditParams* p, int i, CEditParamValue& out) {
        out.SetObject(Palette(p)->GetItem(i));
        return true;
    }
    static int Add(CEditParams* p, const CEditParamValue* value) {
        return value ? -1 : Palette(p)->AddDefaultItem();
    }
    static bool Remove(CEditParams* p, int i) { return Palette(p)->RemoveItem(i); }
    static bool ClearAll(CEditParams* p) {
        Palette(p)->m_arraySounds.ReleaseAll();
        return true;
    }
};

namespace {
// Unlike the command array's table, the swap slot is null here, since the palette's order follows
// the id sort.
constexpr CEditArrayAccess kPaletteAccess = {
    nEPT_Object,      &SoundPaletteAccess::Size, &SoundPaletteAccess::Get, nullptr, &SoundPaletteAccess::Add,
    nullptr,          &SoundPaletteAccess::Remove, &SoundPaletteAccess::ClearAll, nullptr, nullptr,
    nullptr,
};
} // namespace

constinit const CEditParamDesc CGSoundPalette::s_arrEditParams[] = {
    EditParamArray(u"m_arraySounds", u"Sound palette", &kPaletteAccess),
};
QX_DEFINE_EDIT_PARAMS(CGSoundPalette, nullptr);

// ---- CGSndCmd ----------------------------------------------------------------

CGSndCmd* CGSndCmd::CreateCopy(const CGSndCmd& other) {
    // Copies only the id and the command. The caller owns the new object's reference, and null
    // means the allocation failed.
    auto* copy = new (std::nothrow) CGSndCmd;
    if (!copy)
        return nullptr;
    copy->m_strSndID = other.m_strSndID;
    copy->m_nCmd = other.m_nCmd;
    return copy;
}

bool CGSndCmd::Serialize(CGRecord& r) {
    int32_t version = 1;
    r.Int32(version);
    r.Int32(m_nCmd);
    return r.String(m_strSndID);
}

bool CGSndCmd::Write(CGFile& file, const CGSndCmd& command) { return file.IsOpen() && WriteRecord(command, file); }

bool CGSndCmd::Read(CGFile& file, CGSndCmd& command) {
    if (!file.IsOpen())
        return false;
    // A damaged record leaves the command as it was.
    CGSndCmd stored;
    if (!ReadRecord(stored, file))
        return false;
    command.m_nCmd = stored.m_nCmd;
    command.m_strSndID = stored.m_strSndID;
    return true;
}

namespace {
// The names and values pair up by index, with 4 entries.
constexpr const char16_t* kSndCmdNames[] = {u"NOP", u"PlayFX", u"PlayMusic", u"Stop"};
constexpr int32_t kSndCmdValues[] = {SndCmd_NOP, SndCmd_PlayFX, SndCmd_PlayMusic, SndCmd_Stop};
constexpr CEditEnumTable kSndCmdTable = {kSndCmdNames, kSndCmdValues, 4};
} // namespace

constinit const CEditParamDesc CGSndCmd::s_arrEditParams[] = {
    EditParam<&CGSndCmd::m_strSndID>(u"m_strSndID", u"Sound ID"),
    EditParamEnum<&CGSndCmd::m_nCmd>(u"m_nCmd", u"Command", &kSndCmdTable),
};
QX_DEFINE_EDIT_PARAMS(CGSndCmd, nullptr);

// ---- CGSndCmdArray -------------------------------------------------------------

CGSndCmdArray::~CGSndCmdArray() { Clear(); }

void CGSndCmdArray::Clear() { m_arrCmd.ReleaseAll(); }

CGSndCmdArray* CGSndCmdArray::CreateCopy(const CGSndCmdArray* other) {
    // A null other still gives an empty copy, because Assign clears first and then returns false.
    auto* copy = new (std::nothrow) CGSndCmdArray;
    if (copy)
        copy->Assign(other);
    return copy;
}

bool CGSndCmdArray::Assign(const CGSndCmdArray* other) {
    // Self-assignment returns before Clear, which would otherwise empty both sides.
    if (other == this)
        return true;
    Clear();
    if (!other)
        return false;
    // Null commands in other are skipped. If a copy fails to allocate, the commands copied so far
    // stay and false is returned.
    for (int i = 0; i < other->GetCount(); ++i) {
        const CGSndCmd* src = other->GetCommand(i);
        if (!src)
            continue;
        CGSndCmd* copy = CGSndCmd::CreateCopy(*src);
        if (!copy)
            return false;
        AddCommand(copy);
        copy->Release();
    }
    return true;
}

// A null command is refused.
bool CGSndCmdArray::AddCommand(CGSndCmd* command) { return command && m_arrCmd.AddObject(command); }

bool CGSndCmdArray::RemoveCommand(int index) {
    return index >= 0 && m_arrCmd.RemoveObjectAt(static_cast<uint32_t>(index));
}

bool CGSndCmdArray::SwapCommands(int i, int j) {
    // Negative indices are refused before the cast to unsigned.
    return i >= 0 && j >= 0 && m_arrCmd.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

bool CGSndCmdArray::Serialize(CGRecord& r) {
    int32_t version = 1;
    r.Int32(version);
    int32_t count = GetCount();
    // Existing commands are not cleared, so reading appends after them, as the header notes for
    // Read.
    if (!r.Count(count, kMinCommandBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (r.IsWriting()) {
            if (!GetCommand(i)->Serialize(r))
                return false;
            continue;
        }
        auto* command = new (std::nothrow) CGSndCmd;
        if (!command)
            return r.Fail();
        // A command is added only when its record was read in full. The reference from new is then
        // dropped, leaving the array's reference.
        const bool read = command->Serialize(r);
        if (read)
            AddCommand(command);
        command->Release();
        if (!read)
            return false;
    }
    return true;
}

bool CGSndCmdArray::Write(CGFile& file) const { return file.IsOpen() && WriteRecord(*this, file); }

bool CGSndCmdArray::Read(CGFile& file) { return file.IsOpen() && ReadRecord(*this, file); }

bool CGSndCmdArray::Execute(CGSoundPalette* palette) const {
    if (!palette)
        return false;
    // Commands run in stored order, so a Stop followed by a PlayMusic in the same list leaves the
    // music playing. NOP and unknown codes do nothing.
    for (int i = 0; i < GetCount(); ++i) {
        const CGSndCmd* command = GetCommand(i);
        if (!command)
            continue;
        // An id never set is no id at all: "Stop" then stops every item.
        const char16_t* id = command->m_strSndID.GetBuffer();
        switch (command->m_nCmd) {
        case SndCmd_PlayFX: palette->PlayFX(id); break;
        case SndCmd_PlayMusic: palette->PlayMusic(id); break;
        case SndCmd_Stop: palette->Stop(id); break;
        default: break;
        }
    }
    return false;
}

int CGSndCmdArray::GetArraySize(const char16_t* name) const {
    return FindEditParam(name) ? GetCount() : -1;
}

// Past the end, a known name returns true and leaves the value as it was, as the palette does.
bool CGSndCmdArray::GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const {
    if (index >= GetCount() && FindEditParam(name))
        return true;
    return CEditParams::GetArrayElement(name, index, value);
}

struct SndCmdArrayAccess {
    static CGSndCmdArray* Array(CEditParams* p) { return static_cast<CGSndCmdArray*>(p); }
    static const CGSndCmdArray* Array(const CEditParams* p) { return static_cast<const CGSndCmdArray*>(p); }
    static int Size(const CEditParams* p) { return Array(p)->GetCount(); }
    static bool Get(const CEditParams* p, int i, CEditParamValue& out) {
        out.SetObject(Array(p)->GetCommand(i));
        return true;
    }
    // Only value-less adds are accepted, and each one appends a blank NOP command.
    static int Add(CEditParams* p, const CEditParamValue* value) {
        if (value)
            return -1;
        auto* command = new (std::nothrow) CGSndCmd;
        if (!command)
            return -1;
        Array(p)->AddCommand(command);
        command->Release();
        return 1;
    }
    static bool Remove(CEditParams* p, int i) { return Array(p)->RemoveCommand(i); }
    static bool ClearAll(CEditParams* p) {
        Array(p)->Clear();
        return true;
    }
    static bool Swap(CEditParams* p, int i, int j) { return Array(p)->SwapCommands(i, j); }
};

namespace {
// The Swap slot is set here, so the editor can reorder commands, which run in array order.
constexpr CEditArrayAccess kSndCmdArrayAccess = {
    nEPT_Object, &SndCmdArrayAccess::Size,   &SndCmdArrayAccess::Get,      nullptr, &SndCmdArrayAccess::Add,
    nullptr,     &SndCmdArrayAccess::Remove, &SndCmdArrayAccess::ClearAll, &SndCmdArrayAccess::Swap, nullptr,
    nullptr,
};
} // namespace

constinit const CEditParamDesc CGSndCmdArray::s_arrEditParams[] = {
    EditParamArray(u"m_arrCmd", u"Sound Commands", &kSndCmdArrayAccess),
};
QX_DEFINE_EDIT_PARAMS(CGSndCmdArray, nullptr);

} // namespace QX20
