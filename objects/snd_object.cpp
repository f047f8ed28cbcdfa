/*
 * Gives the single-sound object and the palette object their editor property tables, sound-command
 * handling and saving. The single-sound object holds a counted sound manager and a counted sound,
 * and every change of file name, type or flags goes through MakeSound, which drops the old sound
 * and asks the manager for a new one. A sound can therefore exist only after SetDevices or a read
 * has supplied the manager. Play, Stop, PauseSounds and ResumeSounds act only on that held sound.
 * The palette object creates its palette in the constructor, hands it the manager and forwards
 * play and stop commands to it by sound id; reading a record refills that palette in place.
 */
#include "objects/snd_object.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "objects/object_events.h"
#include "core/record_fields.h"
#include "render/sound/snd_manager.h"
#include "render/sound/sound_palette.h"

namespace QX20 {

// The header declares this instantiation extern, so the palette host's template code is
// instantiated here once for every file that includes it.
template class CGResourceHost<CGSoundPalette, CGLevelObject>;

namespace {

// Names and values are paired by position; the count given to the table must match both arrays'
// lengths.
constexpr const char16_t* kSndTypeNames[] = {u"SndType_Music", u"SndType_FX"};
constexpr int32_t kSndTypeValues[] = {SndType_Music, SndType_FX};
constexpr CEditEnumTable kSndTypeTable = {kSndTypeNames, kSndTypeValues, 2};

// The six flag names line up by position with the six values below, and the table's count of 6
// must follow any change.
constexpr const char16_t* kSndFlagNames[] = {u"Static Sound", u"AutoPlay", u"PlayLooping",
                                             u"OnPlayFadeIn", u"OnStopFadeOut", u"PlayMulti"};
constexpr int32_t kSndFlagValues[] = {
    static_cast<int32_t>(SndFlag_Static),       static_cast<int32_t>(SndFlag_AutoPlay),
    static_cast<int32_t>(SndFlag_PlayLooping),  static_cast<int32_t>(SndFlag_OnPlayFadeIn),
    static_cast<int32_t>(SndFlag_OnStopFadeOut), static_cast<int32_t>(SndFlag_PlayMulti)};
constexpr CEditEnumTable kSndFlagTable = {kSndFlagNames, kSndFlagValues, 6};

// Each shown label is followed by its patterns, each part ended by a NUL, as in a Windows
// file-dialog filter.
constexpr CEditFileFilter kSoundFilter = MakeEditFileFilter(u"Sounds *.ogg;*.wav\0*.ogg;*.wav\0All files *.*\0*.*\0");

// Changing what the sound is made of remakes it (silent).
bool SetFileNameValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Any other value type is refused with false, and the file name and sound stay as they were.
    if (in.m_nType != nEPT_FileName && in.m_nType != nEPT_String)
        return false;
    auto* object = static_cast<CGSndLevelObject*>(self);
    object->m_strFilename.Assign(in.m_strValue.c_str());
    object->MakeSound();
    return true;
}

bool SetTypeValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // The enum's chosen value arrives as an integer and becomes the sound's group when the sound
    // is remade.
    if (in.m_nType != nEPT_Int && in.m_nType != nEPT_Enum)
        return false;
    auto* object = static_cast<CGSndLevelObject*>(self);
    object->m_dwSndType = in.m_nValue;
    object->MakeSound();
    return true;
}

bool SetFlagsValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    if (in.m_nType != nEPT_Int && in.m_nType != nEPT_Flags)
        return false;
    auto* object = static_cast<CGSndLevelObject*>(self);
    // The cast keeps the bit pattern, so every flag bit survives even when the value arrives as a
    // negative int.
    object->m_dwSndFlags = static_cast<uint32_t>(in.m_nValue);
    object->MakeSound();
    return true;
}

// Every button reports true; the Play and Stop actions come from the member functions named in the
// table.
bool GetButton(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(true);
    return true;
}

} // namespace

// ---------------------------------------------------------------- the sound object

constinit const CEditParamDesc CGSndLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"SndLevelObject"),
    EditParamFileName<&CGSndLevelObject::m_strFilename>(u"m_strFilename", u"Filename", &kSoundFilter)
        .WithSet(&SetFileNameValue),
    EditParamEnum<&CGSndLevelObject::m_dwSndType>(u"m_dwSndType", u"Sound Type", &kSndTypeTable)
        .WithSet(&SetTypeValue),
    EditParamFlags<&CGSndLevelObject::m_dwSndFlags>(u"m_dwSndFlags", u"Sound Flags", &kSndFlagTable)
        .WithSet(&SetFlagsValue),
    EditParam<&CGSndLevelObject::m_vPos>(u"m_vPos", u"Position"),
    EditParamButton<&CGSndLevelObject::Play>(u"m_btnSoundPlay", u"Play").WithGet(&GetButton),
    EditParamButton<&CGSndLevelObject::Stop>(u"m_btnSoundStop", u"Stop").WithGet(&GetButton),
    EditParamGroupEnd(u"__Snd Level Object", u"SndLevelObject"),
};
// The table is chained to the base object's parameters, so the base properties are listed after
// this group.
QX_DEFINE_EDIT_PARAMS(CGSndLevelObject, &CGLevelObject::s_EditParams);

CGSndLevelObject::CGSndLevelObject()
{
    m_nCLSID = LOTID_Snd;
    // Only the enable flag is set and offered.
    m_nFlags = kFlagEnable;
    m_nAvailableFlags = kFlagEnable;
    m_nInventoryCategory = InvCat_NoArrangeableItems;
}

// Clear stops the sound at once and releases the sound and the manager.
CGSndLevelObject::~CGSndLevelObject() { CGSndLevelObject::Clear(); }

bool CGSndLevelObject::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    const CGString key(name);
    // A plain string for the file name goes straight to the table's setter, so the sound is
    // remade; other value types fall through to the base class.
    if (key.Equals(u"m_strFilename") && value.m_nType == nEPT_String)
        return SetFileNameValue(this, *FindEditParam(name), value);
    if (key.Equals(u"m_strID")) {
        if (value.m_nType != nEPT_String)
            return false;
        // Only the name changes; the sound is not remade.
        m_strID.Assign(value.m_strValue.c_str());
        return true;
    }
    return CGLevelObject::SetParamValue(name, value);
}

bool CGSndLevelObject::GetParamValue(const char16_t* name, CEditParamValue& value) const
{
    if (CGString(name).Equals(u"m_strID")) {
        value.SetString(m_strID.c_str());
        return true;
    }
    return CGLevelObject::GetParamValue(name, value);
}

uint32_t CGSndLevelObject::ConvertSndFlags(uint32_t sndFlags) { return CGSoundCPI::ConvertSndFlags(sndFlags); }

void CGSndLevelObject::SetDevices(CQXRenderer*, CGSndManager* soundManager) { AssignRef(m_pSndManager, soundManager); }

void CGSndLevelObject::MakeSound()
{
    // The old sound is stopped before its reference is dropped, so a remake never leaves it
    // sounding.
    if (m_pSound)
        m_pSound->StopNow();
    AssignRef(m_pSound, nullptr);
    // Without a manager or a name the object ends with no sound, and Play, Stop and sound events
    // then do nothing.
    if (!m_pSndManager || !m_strFilename.HasText())
        return;
    m_pSound = m_pSndManager->CreateSound(m_strFilename.c_str(), ConvertSndFlags(m_dwSndFlags), m_dwSndType);
    // The manager answers a sound object also for a file that did not load: hold none then.
    if (m_pSound && !m_pSound->GetHandle())
        AssignRef(m_pSound, nullptr);
}

void CGSndLevelObject::Play()
{
    if (!m_pSound)
        return;
    // With PlayMulti set, a new play starts even while the sound is already playing.
    if (m_pSound->IsPlaying() && !(m_dwSndFlags & SndFlag_PlayMulti))
        return;
    m_pSound->Play(false);
}

void CGSndLevelObject::Stop()
{
    if (m_pSound)
        m_pSound->Stop();
}

void CGSndLevelObject::PauseSounds()
{
    // PauseSounds records whether the sound was playing, so ResumeSounds restarts only what was
    // heard.
    m_blResume = m_pSound && m_pSound->IsPlaying();
    if (m_pSound)
        m_pSound->Stop();
}

void CGSndLevelObject::ResumeSounds()
{
    // The flag is not cleared here; it stays set until the next PauseSounds or Clear.
    if (m_blResume)
        Play();
}

void CGSndLevelObject::OnEvent(CGEvent* event)
{
    auto* sound = OwnEventKind<CGSoundEvent>(this, event, EGLEID_SoundEvent);
    // Without a sound event or a held sound, the event is left unprocessed.
    if (!sound || !m_pSound)
        return;
    switch (sound->m_nCmdID) {
    case GSound_Cmd_Play: Play(); break;
    case GSound_Cmd_Stop: Stop(); break;
    default: return;  // Pause is never taken
    }
    // Only Play and Stop mark the event processed.
    event->SetProcessed(true);
}

void CGSndLevelObject::Clear()
{
    if (m_pSound)
        m_pSound->StopNow();
    AssignRef(m_pSound, nullptr);
    // Once the manager is dropped, the sound cannot be remade until SetDevices or a read brings a
    // manager again.
    AssignRef(m_pSndManager, nullptr);
    m_vPos = {};
    m_dwSndFlags = 0;
    m_blResume = false;
    m_dwSndType = SndType_FX;
    m_nFlags = kFlagEnable;
    CGLevelObject::Clear();
}

bool CGSndLevelObject::Serialize(CGRecord& r)
{
    // A read sound is made on the record's sound manager.
    if (r.IsReading())
        AssignRef(m_pSndManager, r.SoundManager());
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kVersion;
    // On reading, version receives the stored number, and the later fields depend on it.
    if (!r.Version(version, kVersion))
        return false;
    // The field order is the file layout; reordering it breaks existing records.
    Vector3As12ByteBlock(r, m_vPos);
    r.UInt32(m_dwSndFlags);
    r.Int32(m_dwSndType);
    r.String(m_strID);
    r.String(m_strFilename);
    uint32_t playing = 0;
    // Only music that is playing, or was playing when the level paused its sounds, is saved as
    // playing. Effects are always saved with 0.
    if (r.IsWriting() && m_dwSndType == SndType_Music && ((m_pSound && m_pSound->IsPlaying()) || m_blResume))
        playing = kPlayingWord;
    // Version 1 records have no such word, so playing stays 0 for them.
    if (version >= 2)
        r.UInt32(playing);
    // Errors from all the field reads above are checked at once here.
    if (!r.Ok())
        return false;
    if (r.IsReading()) {
        MakeSound();
        // Any nonzero word counts as playing, so music that was playing when saved plays again
        // even without AutoPlay.
        if ((m_dwSndFlags & SndFlag_AutoPlay) || playing != 0)
            Play();
    }
    return true;
}

// ---------------------------------------------------------------- the palette object

constinit const CEditParamDesc CGSndPaletteLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"SndPalette Level Object"),
    EditParam<&CGSndPaletteLevelObject::m_blMusicContent>(u"m_blMusicContent", u"Music"),
    EditParamObject<&CGSndPaletteLevelObject::m_pSndPalette>(u"m_pSndPalette", u"Snd Palette", 0).ReadOnly(),
    EditParamGroupEnd(u"__SndPaletteLevelObject", u"SndPalette Level Object"),
};
// The palette object's parameters are also chained after the base object's.
QX_DEFINE_EDIT_PARAMS(CGSndPaletteLevelObject, &CGLevelObject::s_EditParams);

CGSndPaletteLevelObject::CGSndPaletteLevelObject()
{
    m_nCLSID = LOTID_SndPalette;
    m_nFlags = kFlagEnable;
    m_nAvailableFlags = kFlagEnable;
    m_nInventoryCategory = InvCat_NoArrangeableItems;
    // GetPalette stays non-null from here until Clear.
    m_pSndPalette = new CGSoundPalette();
}

CGSndPaletteLevelObject::~CGSndPaletteLevelObject() { CGSndPaletteLevelObject::Clear(); }

void CGSndPaletteLevelObject::SetDevices(CQXRenderer*, CGSndManager* soundManager)
{
    if (m_pSndPalette)
        m_pSndPalette->SetManager(soundManager);
}

void CGSndPaletteLevelObject::OnEvent(CGEvent* event)
{
    auto* sound = OwnEventKind<CGSoundEvent>(this, event, EGLEID_SoundEvent);
    if (!sound || !m_pSndPalette)
        return;
    switch (sound->m_nCmdID) {
    case GSound_Cmd_Play:
        // The same command plays the id as music or as an effect, depending on m_blMusicContent.
        if (m_blMusicContent)
            m_pSndPalette->PlayMusic(sound->m_strSoundID.c_str());
        else
            m_pSndPalette->PlayFX(sound->m_strSoundID.c_str());
        break;
    case GSound_Cmd_Stop:
        // An empty id is passed as null rather than as an empty string.
        m_pSndPalette->Stop(sound->m_strSoundID.HasText() ? sound->m_strSoundID.c_str() : nullptr);
        break;
    default: return;
    }
    event->SetProcessed(true);
}

void CGSndPaletteLevelObject::Clear()
{
    if (m_pSndPalette)
        m_pSndPalette->Clear();
    // After Clear the pointer is null; only a read that finds a palette creates one again.
    AssignRef(m_pSndPalette, nullptr);
    CGLevelObject::Clear();
}

bool CGSndPaletteLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    r.String(m_strID);
    r.Bool8(m_blMusicContent);
    // The presence flag is written as true exactly when a palette is held.
    bool present = m_pSndPalette != nullptr;
    if (!r.Bool32(present))
        return false;
    // Reading an absent palette leaves whatever palette is already held untouched.
    if (!present)
        return true;
    if (r.IsWriting())
        return m_pSndPalette->Serialize(r) || r.Fail();
    // An existing palette is cleared and reused; one is created only if Clear has removed it.
    if (m_pSndPalette)
        m_pSndPalette->Clear();
    else
        m_pSndPalette = new CGSoundPalette();
    // The palette's sounds are made on the record's sound manager. A damaged
    // palette leaves the rest of the file unreadable: the object fails with it.
    m_pSndPalette->SetManager(r.SoundManager());
    return m_pSndPalette->Serialize(r) || r.Fail();
}

} // namespace QX20
