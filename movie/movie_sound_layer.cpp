/*
 * Plays a sound file as a movie layer. The layer keeps a filename, a flag word and a type. Any
 * editor change to these goes through SndLayerParams::ThenLoad, which applies the change and then
 * calls LoadSound to drop the old sound and create a new one from the movie's sound manager. Play
 * and stop requests arrive in three ways: the editor buttons, the play-word parameter in
 * SetPlayWord, and the controller callback OnSndPlay. SetParamValue turns a float sent to the
 * play-word name into a seek. Reading a layer loads its sound and starts it when AutoPlay is set.
 */
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_controller.h"
#include "movie/movie_layers.h"
#include "render/sound/snd_manager.h"
#include "render/sound/sound_palette.h"

namespace QX20 {

namespace {

// Parallel to kSndFlagValues. Index i names bit i of the flag table, and the table gives the count
// as 6.
constexpr const char16_t* kSndFlagNames[] = {u"Static Sound",  u"AutoPlay",   u"PlayLooping",
                                             u"OnPlayFadeIn", u"OnStopFadeOut", u"PlayMulti"};
constexpr int32_t kSndFlagValues[] = {
    static_cast<int32_t>(SndFlag_Static),       static_cast<int32_t>(SndFlag_AutoPlay),
    static_cast<int32_t>(SndFlag_PlayLooping),  static_cast<int32_t>(SndFlag_OnPlayFadeIn),
    static_cast<int32_t>(SndFlag_OnStopFadeOut), static_cast<int32_t>(SndFlag_PlayMulti)};
// Parallel to kSndTypeValues, with two entries each.
constexpr const char16_t* kSndTypeNames[] = {u"SndType_Music", u"SndType_FX"};
constexpr int32_t kSndTypeValues[] = {SndType_Music, SndType_FX};
// Play words: None does nothing, while Play and Stop act at once in SetPlayWord and OnSndPlay.
constexpr const char16_t* kSndPlayNames[] = {u"None", u"Play", u"Stop"};
constexpr int32_t kSndPlayValues[] = {nMSP_None, nMSP_Play, nMSP_Stop};
constexpr CEditEnumTable kSndPlayTable = {kSndPlayNames, kSndPlayValues, 3};

} // namespace

constinit const CEditEnumTable kMovieSndFlagTable = {kSndFlagNames, kSndFlagValues, 6};
constinit const CEditEnumTable kMovieSndTypeTable = {kSndTypeNames, kSndTypeValues, 2};

struct SndLayerParams {
    // Changing what makes the sound makes it again.
    template <class Set>
    static bool ThenLoad(CEditParams* self, Set set)
    {
        // The cast assumes the descriptor belongs to CGSndMovieLayer's table.
        auto* layer = static_cast<CGSndMovieLayer*>(self);
        set(*layer);
        layer->LoadSound();
        return true;
    }
    static bool SetFilename(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Copies the string's contents into the layer, then reloads the sound from the new file.
        return ThenLoad(self, [&](CGSndMovieLayer& l) { l.m_strFilename.Assign(in.m_strValue.c_str()); });
    }
    static bool SetFlags(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        return ThenLoad(self, [&](CGSndMovieLayer& l) { l.m_dwSndFlags = static_cast<uint32_t>(in.m_nValue); });
    }
    static bool SetType(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        return ThenLoad(self, [&](CGSndMovieLayer& l) { l.m_dwSndType = static_cast<uint32_t>(in.m_nValue); });
    }
    // The buttons have no state of their own; the getter always reports true.
    static bool GetButton(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(true);
        return true;
    }
    // The word is stored before it is acted on. A value of nMSP_None, or any other value, is only
    // stored.
    static bool SetPlayWord(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* layer = static_cast<CGSndMovieLayer*>(self);
        layer->m_dwSndPlay = in.m_nValue;
        if (in.m_nValue == nMSP_Play)
            layer->PlaySound();
        else if (in.m_nValue == nMSP_Stop)
            layer->StopSound();
        return true;
    }
};

constinit const CEditParamDesc CGSndMovieLayer::s_arrEditParams[] = {
    EditParamGroup(u"Sound Movie Layer"),
    EditParamFileName<&CGSndMovieLayer::m_strFilename>(u"m_strFilename", u"Filename", &kEditFilterSound)
        .WithSet(&SndLayerParams::SetFilename),
    EditParamFlags<&CGSndMovieLayer::m_dwSndFlags>(u"m_dwSndFlags", u"Sound flags", &kMovieSndFlagTable)
        .WithSet(&SndLayerParams::SetFlags),
    EditParamEnum<&CGSndMovieLayer::m_dwSndType>(u"m_dwSndType", u"Sound type", &kMovieSndTypeTable)
        .WithSet(&SndLayerParams::SetType),
    EditParamButton<&CGSndMovieLayer::PlaySound>(u"m_blPlay", u"Play").WithGet(&SndLayerParams::GetButton),
    EditParamButton<&CGSndMovieLayer::StopSound>(u"m_blStop", u"Stop").WithGet(&SndLayerParams::GetButton),
    EditParamEnum<&CGSndMovieLayer::m_dwSndPlay>(u"m_dwSndPlay", u"Play flags", &kSndPlayTable)
        .WithSet(&SndLayerParams::SetPlayWord)
        .Controllable(),
    QX_EDIT_GROUP_END(u"Sound Movie Layer"),
};
QX_DEFINE_EDIT_PARAMS(CGSndMovieLayer, &CGMovieLayer::s_EditParams);

// Stops the sound immediately instead of letting a fade-out run, then drops the reference.
CGSndMovieLayer::~CGSndMovieLayer() { ReleaseSound(); }

// StopNow comes before the release, so dropping the layer's reference does not leave the sound
// playing. The pointer is null afterwards, so a second call does nothing more.
void CGSndMovieLayer::ReleaseSound()
{
    if (m_pSound)
        m_pSound->StopNow();
    ReleaseAndNull(m_pSound);
}

// Only a float aimed at "m_dwSndPlay" is taken as a seek. Integer values under that name, and
// every other name, go to the base layer.
bool CGSndMovieLayer::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // The sound controller's seek: a position in seconds, not a play word.
    if (name && value.m_nType == nEPT_Float && CGString(u"m_dwSndPlay").Equals(name)) {
        SeekSound(value.m_fValue);
        return true;
    }
    return CGMovieLayer::SetParamValue(name, value);
}

// Only "m_dwSndPlay" has a controller callback; every other name, and a null name, gets nullptr.
ControlParamCallback CGSndMovieLayer::GetControllableParamCallback(const char16_t* name)
{
    return name && CGString(u"m_dwSndPlay").Equals(name) ? &CGSndMovieLayer::OnSndPlay : nullptr;
}

// Returns the layer to its defaults: no sound, FX type, no flags and play word None. The base
// Clear runs last.
void CGSndMovieLayer::Clear()
{
    ReleaseSound();
    m_dwSndType = SndType_FX;
    m_dwSndFlags = 0;
    m_dwSndPlay = nMSP_None;
    CGMovieLayer::Clear();
}

// The copy shares the same sound object rather than loading its own, so Play or Stop through
// either layer acts on one sound.
CGSndMovieLayer* CGSndMovieLayer::Clone() const
{
    auto* copy = NewMovieLayerClone<CGSndMovieLayer>(*this);
    if (!copy)
        return nullptr;
    AssignRef(copy->m_pSound, m_pSound);
    copy->m_strFilename.Assign(m_strFilename.c_str());
    copy->m_dwSndFlags = m_dwSndFlags;
    copy->m_dwSndType = m_dwSndType;
    copy->m_dwSndPlay = m_dwSndPlay;
    return copy;
}

// The stored order is base layer, version word, filename, flags, then type. The play word is not
// stored.
bool CGSndMovieLayer::Serialize(CGRecord& r)
{
    if (!CGMovieLayer::Serialize(r) || !AnyVersionWord(r, 1) || !r.String(m_strFilename) || !r.UInt32(m_dwSndFlags) ||
        !r.UInt32(m_dwSndType))
        return false;
    if (r.IsReading()) {
        // The reader gave the layer its chunk first, so the movie's sound manager is reachable.
        LoadSound();
        // AutoPlay starts the sound only when a layer is read, not when the flags are edited.
        if (m_dwSndFlags & SndFlag_AutoPlay)
            PlaySound();
    }
    return true;
}

uint32_t CGSndMovieLayer::ConvertSndFlags(uint32_t flags) const { return CGSoundCPI::ConvertSndFlags(flags); }

// Always releases first. With no sound manager, or an empty filename, the layer is left with no
// sound at all.
void CGSndMovieLayer::LoadSound()
{
    ReleaseSound();
    const CRefPtr<CGSndManager> manager = CRefPtr<CGSndManager>::Adopt(GetMovieSoundManager());
    if (manager && m_strFilename.HasText())
        m_pSound = manager->CreateSound(m_strFilename.c_str(), ConvertSndFlags(m_dwSndFlags),
                                        static_cast<int32_t>(m_dwSndType));
}

void CGSndMovieLayer::PlaySound()
{
    // A sound that is already playing is started again only when PlayMulti is set. For example,
    // flags of AutoPlay|PlayLooping during playback make this a no-op.
    if (!m_pSound || (m_pSound->IsPlaying() && !(m_dwSndFlags & SndFlag_PlayMulti)))
        return;
    m_pSound->Play(false);
}

void CGSndMovieLayer::StopSound()
{
    if (m_pSound)
        m_pSound->Stop();
}

void CGSndMovieLayer::SeekSound(float seconds)
{
    if (m_pSound)
        m_pSound->SetPosition(seconds);
}

// The callback receives a generic self, hence the dynamic_cast. Value is read as an int32 play
// word, and only Play and Stop act.
void CGSndMovieLayer::OnSndPlay(CEditParams* self, const void* value)
{
    auto* layer = dynamic_cast<CGSndMovieLayer*>(self);
    if (!layer || !value)
        return;
    const int32_t play = *static_cast<const int32_t*>(value);
    if (play == nMSP_Play)
        layer->PlaySound();
    else if (play == nMSP_Stop)
        layer->StopSound();
}

} // namespace QX20
