/*
 * Plays sounds through the platform audio layer and shares them through a sorted cache.
 * CGSndManager starts the output, maps names through an optional alias table, keeps the music and
 * effect volumes, and asks CSoundCache for sounds. The cache hands out a counted reference to an
 * existing CGBassSound with the same play flags and file name, or has the manager build and load a
 * new one. Each sound reads its whole file into a buffer and plays it as a sample or as a stream
 * over that buffer. Slide-end callbacks on the mixing thread finish the volume fades, sharing the
 * sound's atomic channel and state word.
 */
#include "render/sound/snd_manager.h"

#include <cstring>
#include <new>

#include "core/file.h"
#include "core/log.h"
#include "core/math.h"
#include "platform/audio/audio.h"

namespace QX20 {

namespace {

constexpr int32_t kOutputDevice = -1;  // the default device
constexpr uint32_t kOutputRate = 44100;
// Passed to the sample loader as its playback limit, so one sample can have this many playbacks at
// once.
constexpr uint32_t kMaxPlaybacks = 8;
constexpr uint32_t kSampleFlags = qxplat::kAudioUnicode | qxplat::kAudioSampleOverPos;
constexpr uint32_t kStreamFlags = qxplat::kAudioUnicode;
// A sync with these flags fires when a volume slide on the channel ends; both fade callbacks are
// registered with it.
constexpr uint32_t kSlideEndSync = qxplat::kAudioSyncMixTime | qxplat::kAudioSyncSlide;
// Used whenever a scaled fade time comes out zero or negative, for example a fade started at
// volume 0.
constexpr float kMinFadeTime = 0.1f;

// Volumes (and so fade times) come from files: saturated, NaN giving 0.
uint32_t FadeMilliseconds(float seconds)
{
    // Example: 2.5 s gives 2500 ms, and -1 s gives 0.
    const int ms = SaturatedInt(seconds * 1000.0f);
    return ms > 0 ? static_cast<uint32_t>(ms) : 0u;
}

} // namespace

// ---- CGBassSound -----------------------------------------------------------

CGBassSound::CGBassSound(CGSndManager* manager, int32_t groupType) : m_pManager(manager), m_nGroupType(groupType) {
    if (m_pManager)
        m_pManager->AddRef();
}

CGBassSound::~CGBassSound() { Free(); }

float CGBassSound::GroupVolume() const { return m_pManager ? m_pManager->GetGroupVolume(m_nGroupType) : 1.0f; }

// A stream's channel is its handle, so clearing both leaves the sound with nothing to play until
// the next Load.
void CGBassSound::FreeHandle() {
    if (m_hHandle) {
        // Freeing a stream waits for its running callbacks and drops its syncs.
        if (IsStatic())
            qxplat::AudioSampleFree(m_hHandle);
        else
            qxplat::AudioStreamFree(m_hHandle);
    }
    m_hHandle = 0;
    m_hChannel = 0;
    // The slides died with the stream: no callback will clear their bits.
    m_dwState = 0;
    m_blFadeInSync = m_blFadeOutSync = false;
}

bool CGBassSound::Load(const char16_t* fileName) {
    const bool wasPlaying = IsPlaying();
    // The old stream decodes from m_Buffer, so it must be freed before the buffer is wiped and
    // refilled below.
    FreeHandle();
    CGFile file;
    if (fileName && CheckDataFileName(fileName))
        file.OpenWithFallback(fileName);
    if (m_Buffer.GetData())
        std::memset(m_Buffer.GetData(), 0, m_Buffer.GetCapacity());
    m_Buffer.SetSize(0);
    m_Buffer.SetReadPos(0);
    const bool read = file.ReadAll(m_Buffer);
    const bool found = file.WasFoundInSearchPath();
    file.Close();
    m_fLength = 0.0f;
    // On a failed read the handle stays 0 and the length stays 0, so a later Play returns false.
    if (!read)
        return false;
    m_blFoundInSearchPath = found;
    const double seconds = qxplat::AudioDataSeconds(m_Buffer.GetData(), m_Buffer.GetSize());
    // Negative, NaN or absurdly large results fail this test and leave the length at 0.
    if (seconds > 0.0 && seconds < 1.0e9)
        m_fLength = static_cast<float>(seconds);
    if (IsStatic()) {
        m_hHandle = qxplat::AudioSampleLoad(true, m_Buffer.GetData(), 0, m_Buffer.GetSize(), kMaxPlaybacks,
                                            kSampleFlags);
        m_Buffer.Free();  // the sample keeps its own decoded copy
    } else {
        // The stream reads from m_Buffer in place, so for streams the buffer is kept until
        // FreeHandle.
        m_hHandle = qxplat::AudioStreamCreateFile(true, m_Buffer.GetData(), 0, m_Buffer.GetSize(), kStreamFlags);
    }
    if (!AcquireChannel())
        return false;
    // A sound reloaded while it played, for example by ReloadSounds, starts again from the
    // beginning without a fade-in.
    if (wasPlaying)
        Play(false);
    return true;
}

bool CGBassSound::AcquireChannel() {
    if (!m_hHandle)
        return false;
    if (IsStatic())
        m_hChannel = qxplat::AudioSampleGetChannel(m_hHandle, false);
    else
        m_hChannel = m_hHandle;
    return m_hChannel != 0;
}

bool CGBassSound::Play(bool noFade) {
    if (!m_hChannel && m_hHandle)
        AcquireChannel();
    if (!m_hChannel)
        return false;
    const float volume = GroupVolume();
    if (IsStatic()) {
        // Each play of a sample fetches a fresh channel, so repeated plays can overlap; fade flags
        // are ignored for samples.
        m_hChannel = qxplat::AudioSampleGetChannel(m_hHandle, false);
        qxplat::AudioChannelSetAttribute(m_hChannel, qxplat::kAudioAttribVolume, volume);
    } else {
        // A new play supersedes a fade-out still running: the sound must not
        // stop when the next slide ends.
        m_dwState.fetch_and(~kStateFadingOut);
        if ((m_dwPlayFlags & SndPlay_FadeIn) && !noFade) {
            qxplat::AudioChannelSetAttribute(m_hChannel, qxplat::kAudioAttribVolume, 0.0f);
            // The fade scales with the target volume: the default 5 s at group volume 0.6 gives 3
            // s, that is 3000 ms.
            float t = m_fFadeTime * volume;
            if (t <= 0.0f)
                t = kMinFadeTime;
            qxplat::AudioChannelSlideAttribute(m_hChannel, qxplat::kAudioAttribVolume, volume, FadeMilliseconds(t));
            if (!m_blFadeInSync)
                m_blFadeInSync = qxplat::AudioChannelSetSync(m_hChannel, kSlideEndSync, 0, OnFadeInDone, this) != 0;
            m_dwState.fetch_or(kStateFadingIn);
        } else {
            qxplat::AudioChannelSetAttribute(m_hChannel, qxplat::kAudioAttribVolume, volume);
        }
    }
    // The loop flag set here stays on the channel until StopNow clears it.
    if (m_dwPlayFlags & SndPlay_Loop)
        qxplat::AudioChannelFlags(m_hChannel, qxplat::kAudioChannelLoop, qxplat::kAudioChannelLoop);
    return qxplat::AudioChannelPlay(m_hChannel, false);
}

bool CGBassSound::Stop() {
    if (!m_hChannel || !IsPlaying())
        return false;
    if (!IsStatic() && (m_dwPlayFlags & SndPlay_FadeOut)) {
        // The fade scales with the current channel volume: at 0.5 the default 5 s becomes 2.5 s.
        float t = m_fFadeTime * GetVolume();
        if (t <= 0.0f)
            t = kMinFadeTime;
        m_dwState.fetch_or(kStateFadingOut);
        if (!m_blFadeOutSync)
            m_blFadeOutSync = qxplat::AudioChannelSetSync(m_hChannel, kSlideEndSync, 0, OnFadeOutDone, this) != 0;
        qxplat::AudioChannelSlideAttribute(m_hChannel, qxplat::kAudioAttribVolume, 0.0f, FadeMilliseconds(t));
        // The sound keeps playing here; OnFadeOutDone stops it when the slide ends.
        return false;
    }
    StopNow();
    return false;
}

bool CGBassSound::StopNow() {
    // The channel is read once, because StopNow also runs from the mixing thread's callback.
    const uint32_t channel = m_hChannel;
    // Rewinding to byte 0 makes the next Play start from the beginning.
    qxplat::AudioChannelSetPosition(channel, 0, qxplat::kAudioPosByte);
    const bool stopped = qxplat::AudioChannelStop(channel);
    qxplat::AudioChannelFlags(channel, 0, qxplat::kAudioChannelLoop);
    if (IsStatic() && m_hHandle)
        m_hChannel = qxplat::AudioSampleGetChannel(m_hHandle, false);
    // Clearing both fade bits means no later slide end can stop the sound on their behalf.
    m_dwState = 0;
    return stopped;
}

bool CGBassSound::SetVolume(float volume) {
    // Example: 1.3 becomes 1 and -0.2 becomes 0.
    volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    // A new volume during a fade-out ends the sound at once instead of changing the slide.
    if (m_dwState.load() & kStateFadingOut) {
        StopNow();
        return false;
    }
    if (IsStatic())
        return qxplat::AudioChannelSetAttribute(m_hChannel, qxplat::kAudioAttribVolume, volume);
    return qxplat::AudioChannelSlideAttribute(m_hChannel, qxplat::kAudioAttribVolume, volume, 0);
}

float CGBassSound::GetVolume() const {
    float volume = 0.0f;
    // Without a channel the query fails and the volume reads as 0.
    if (!qxplat::AudioChannelGetAttribute(m_hChannel, qxplat::kAudioAttribVolume, &volume))
        return 0.0f;
    return volume;
}

float CGBassSound::GetFadeTime() const {
    // This uses m_fFadeTime2 scaled by the group volume, not the channel volume that Stop uses.
    const float t = m_fFadeTime2 * GroupVolume();
    return t <= 0.0f ? kMinFadeTime : t;
}

bool CGBassSound::SetPosition(float seconds) {
    const uint32_t channel = m_hChannel;
    if (!channel)
        return false;
    return qxplat::AudioChannelSetPosition(channel, qxplat::AudioChannelSeconds2Bytes(channel, seconds),
                                           qxplat::kAudioPosByte);
}

bool CGBassSound::IsPlaying() const {
    const uint32_t channel = m_hChannel;
    // Only the playing state counts, so a paused or stalled channel reads as not playing.
    return channel && qxplat::AudioChannelIsActive(channel) == qxplat::kAudioActivePlaying;
}

void CGBassSound::Free() {
    FreeHandle();
    m_Buffer.Free();
    m_fFadeTime = m_fFadeTime2 = kDefaultFadeTime;
    m_blFoundInSearchPath = false;
    m_fLength = 0.0f;
    m_nGroupType = 0;
    m_dwState = 0;
    m_dwPlayFlags = 0;
    // The pointer is cleared before Release, so a second Free, such as the destructor's after an
    // explicit one, releases nothing.
    if (CGSndManager* manager = m_pManager) {
        m_pManager = nullptr;
        manager->Release();
    }
}

void CGBassSound::OnFadeInDone(uint32_t, uint32_t, uint32_t, void* user) {
    static_cast<CGBassSound*>(user)->m_dwState.fetch_and(~kStateFadingIn);
}

void CGBassSound::OnFadeOutDone(uint32_t, uint32_t, uint32_t, void* user) {
    auto* sound = static_cast<CGBassSound*>(user);
    // The sync fires at the end of every slide, fade-ins included; the bit is set only while a
    // fade-out is wanted, and a later Play clears it, so this stops only a real fade-out.
    if (sound->m_dwState.load() & kStateFadingOut)
        sound->StopNow();
    sound->m_dwState.fetch_and(~kStateFadingOut);
}

// ---- CSoundCache -----------------------------------------------------------

int CompareSoundCacheEntries(const void* key, const void* item) {
    const auto* a = static_cast<const CSoundCacheEntry*>(key);
    const auto* b = static_cast<const CSoundCacheEntry*>(item);
    if (a->m_dwPlayFlags != b->m_dwPlayFlags)
        return a->m_dwPlayFlags < b->m_dwPlayFlags ? -1 : 1;
    if (!a->m_pszName || !b->m_pszName)
        return a->m_pszName == b->m_pszName ? 0 : (a->m_pszName ? 1 : -1);
    // Stops at the first differing unit or at a shared terminator; a name that is a prefix of
    // another sorts first because its terminator 0 is smaller.
    for (const char16_t *p = a->m_pszName, *q = b->m_pszName;; ++p, ++q) {
        if (*p != *q)
            return *p < *q ? -1 : 1;
        if (!*p)
            return 0;
    }
}

CSoundCache::~CSoundCache() { Free(); }

CSoundCacheEntry* CSoundCache::Find(const CSoundCacheEntry& key) const {
    if (m_nCount == 0 || !m_pEntries)
        return nullptr;
    int index = -1;
    // A result of 1 is taken as a hit, with index naming the entry.
    if (BinarySearch(&key, m_pEntries, static_cast<uint32_t>(m_nCount), sizeof(CSoundCacheEntry),
                     CompareSoundCacheEntries, &index) != 1)
        return nullptr;
    return &m_pEntries[index];
}

bool CSoundCache::Grow() {
    const int capacity = m_nCapacity + m_nGrowStep;
    // The capacity grows by m_nGrowStep entries each time, 16 by default, and the entries are
    // copied over, pointers and all.
    auto* block = new (std::nothrow) CSoundCacheEntry[capacity];
    if (!block)
        return false;
    for (int i = 0; i < m_nCount; ++i)
        block[i] = m_pEntries[i];
    delete[] m_pEntries;
    m_pEntries = block;
    m_nCapacity = capacity;
    return true;
}

int CSoundCache::Insert(const CSoundCacheEntry& entry) {
    // Room is made before searching, so the shift below always has a free slot at m_nCount.
    if (m_nCount >= m_nCapacity && !Grow())
        return -1;
    int index = -1;
    const int found = BinarySearch(&entry, m_pEntries, static_cast<uint32_t>(m_nCount), sizeof(CSoundCacheEntry),
                                   CompareSoundCacheEntries, &index);
    // An equal entry is never added twice; its index is returned and the given entry is ignored.
    if (found == 1)
        return index;
    // A result of 2 is taken as a miss, with index as the insertion point from 0 to m_nCount.
    if (found != 2 || index < 0 || index > m_nCount)
        return -1;
    for (int i = m_nCount; i > index; --i)
        m_pEntries[i] = m_pEntries[i - 1];
    m_pEntries[index] = entry;
    ++m_nCount;
    return index;
}

CGBassSound* CSoundCache::GetSound(CGSndManager* manager, const char16_t* fileName, uint32_t playFlags,
                                   int32_t groupType) {
    if (!manager)
        return nullptr;
    CSoundCacheEntry key;
    // The key only borrows the caller's name for the lookup and is never freed.
    key.m_pszName = const_cast<char16_t*>(fileName);
    key.m_dwPlayFlags = playFlags;
    if (CSoundCacheEntry* entry = Find(key); entry && entry->m_pSound) {
        entry->m_pSound->AddRef();
        // A cached sample may have had no channel since its last stop, so one is fetched before it
        // is handed out.
        entry->m_pSound->AcquireChannel();
        return entry->m_pSound;
    }
    // The cache holds names after aliasing, so one file asked for with different play flags gets
    // separate sounds.
    CGBassSound* sound = manager->NewSound(fileName, playFlags, groupType);
    if (!sound)
        return nullptr;
    CSoundCacheEntry entry;
    entry.m_pszName = DuplicateString(fileName);
    entry.m_dwPlayFlags = playFlags;
    entry.m_pSound = sound;
    if (entry.m_pszName && Insert(entry) >= 0) {
        sound->AddRef();  // the cache's own
    } else {
        delete[] entry.m_pszName;  // uncached: the caller still gets a working sound
    }
    return sound;
}

void CSoundCache::SetGroupVolume(int32_t groupType, float volume) {
    for (int i = m_nCount - 1; i >= 0; --i) {
        CGBassSound* sound = m_pEntries[i].m_pSound;
        // The group volume is applied directly; a sound fading out is stopped by SetVolume
        // instead.
        if (sound && sound->GetGroupType() == groupType)
            sound->SetVolume(volume);
    }
}

int CSoundCache::ReloadSound() {
    int count = 0;
    for (int i = m_nCount - 1; i >= 0; --i) {
        CSoundCacheEntry& e = m_pEntries[i];
        // Only sounds found through the search path are reloaded; the count covers attempts, not
        // successful loads.
        if (!e.m_pSound || !e.m_pSound->WasFoundInSearchPath() || !e.m_pszName)
            continue;
        WriteLogLine(nullptr, u"CSoundCache::ReloadSound() =>> %s", e.m_pszName);
        e.m_pSound->Load(e.m_pszName);
        ++count;
    }
    return count;
}

void CSoundCache::CleanUp() {
    // Walking from the end, each entry taken is the last one, so the shift loop moves nothing.
    for (int i = m_nCount - 1; i >= 0; --i) {
        CSoundCacheEntry e = m_pEntries[i];
        // Out of the table first, so nothing below can reach a half-removed entry.
        for (int k = i; k + 1 < m_nCount; ++k)
            m_pEntries[k] = m_pEntries[k + 1];
        --m_nCount;
        if (e.m_pSound) {
            e.m_pSound->StopNow();
            // Only the cache's reference is dropped; a positive result means other holders still
            // keep the sound.
            const int left = e.m_pSound->Release();
            if (left > 0)
                WriteLogLine(nullptr, u"CSoundCache::CleanUp() FREE sound = %s, n_refs = %d",
                             e.m_pszName ? e.m_pszName : u"", left);
        }
        delete[] e.m_pszName;
    }
}

void CSoundCache::Free() {
    CleanUp();
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_nCapacity = 0;
}

// ---- CGSndManager ----------------------------------------------------------

CGSndManager::~CGSndManager() {
    WriteLogLine(nullptr, u"CGSndManager::~CGSndManager() started");
    LogIndent();
    CleanUp();
    m_Cache.Free();
    LogUnindent();
    WriteLogLine(nullptr, u"CGSndManager::~CGSndManager() ended");
}

bool CGSndManager::Initialize(const char16_t* audioFolder, HWND window) {
    m_strAudioFolder.Assign(audioFolder);
    // The folder is stored even if the output fails to start.
    return qxplat::AudioInit(kOutputDevice, kOutputRate, 0, window, nullptr);
}

void CGSndManager::EnterAudioFolder() const {
    // Sound files are opened relative to the current folder, so it is set before every load.
    if (m_strAudioFolder.HasText())
        SetCurrentFolder(m_strAudioFolder.c_str(), true);
}

bool CGSndManager::LoadAliases() {
    if (!m_pAliases) {
        m_pAliases = new (std::nothrow) CStrLocTable;
        if (!m_pAliases)
            return false;
    }
    // Each call reloads the table into the same object.
    m_pAliases->Load(u"audio.loc", false);  // a missing table is no error
    return true;
}

CGBassSound* CGSndManager::CreateSound(const char16_t* name, uint32_t playFlags, int32_t groupType) {
    if (!name)
        return nullptr;
    EnterAudioFolder();
    const char16_t* fileName = name;
    // A name without an alias is used as the file name itself.
    if (m_pAliases)
        if (const char16_t* aliased = m_pAliases->GetValue(name))
            fileName = aliased;
    return m_Cache.GetSound(this, fileName, playFlags, groupType);
}

CGBassSound* CGSndManager::NewSound(const char16_t* fileName, uint32_t playFlags, int32_t groupType) {
    if (!fileName)
        return nullptr;
    EnterAudioFolder();
    auto* sound = new (std::nothrow) CGBassSound(this, groupType);
    if (!sound)
        return nullptr;
    sound->SetPlayFlags(playFlags);
    // A sound whose file fails to load is still returned, with no handle, so its Play returns
    // false.
    if (sound->Load(fileName))
        sound->SetVolume(GetGroupVolume(groupType));
    return sound;
}

float CGSndManager::GetGroupVolume(int32_t groupType) const {
    if (groupType == SndType_Music)
        return m_fMusicVolume;
    if (groupType == SndType_FX)
        return m_fFXVolume;
    return 0.0f;
}

bool CGSndManager::SetGroupVolume(int32_t groupType, float volume) {
    // The stored volume is what later sounds of the group start at and fade towards.
    if (groupType == SndType_Music)
        m_fMusicVolume = volume;
    else if (groupType == SndType_FX)
        m_fFXVolume = volume;
    else
        return false;
    m_Cache.SetGroupVolume(groupType, volume);
    return true;
}

int CGSndManager::ReloadSounds() {
    // The audio folder becomes the home folder again: sounds that the new
    // language lacks are found there, not wherever the caller last stood.
    EnterAudioFolder();
    return m_Cache.ReloadSound();
}

void CGSndManager::SetActive(bool active) {
    if (active)
        qxplat::AudioStart();
    else
        qxplat::AudioPause();
}

void CGSndManager::CleanUp() {
    WriteLogLine(nullptr, u"CGSndManager::CleanUp() started");
    LogIndent();
    // Sounds are stopped and released while the output still exists, before AudioFree below.
    m_Cache.CleanUp();
    if (CStrLocTable* aliases = m_pAliases) {
        // The member is cleared before Release, so nothing reached from the release sees a table
        // being torn down.
        m_pAliases = nullptr;
        aliases->Clear();
        aliases->Release();
    }
    qxplat::AudioFree();
    LogUnindent();
    WriteLogLine(nullptr, u"CGSndManager::CleanUp() ended");
}

} // namespace QX20
