#pragma once
// The sound manager: output start-up, the music and effect group volumes,
// sound aliases from "audio.loc" and the cache of shared sounds keyed by
// (play flags, file name). A sound reads its whole file through the file
// layer and plays it as a sample (effects, overlapping playbacks) or as a
// stream decoded from its memory copy (music, voices), with optional looping
// and volume fades.

#include <atomic>
#include <cstdint>

#include "core/mem_buffer.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "core/string.h"
#include "platform/win_types.h"

namespace QX20 {

// Group of a sound; any other value is a valid type whose group volume is 0.
enum ESndType : int32_t {
    SndType_Music = 1,
    SndType_FX = 2,
};

enum ESndPlayFlags : uint32_t {
    SndPlay_Static = 0x1,           // a sample: decoded once, a new playback per play
    SndPlay_FadeOut = 0x20000000,   // Stop slides to silence first (streams)
    SndPlay_FadeIn = 0x40000000,    // Play starts silent and slides up (streams)
    SndPlay_Loop = 0x80000000,
};

class CGSndManager;

class CGBassSound : public CRefCounter {
public:
    // State word bits.
    static constexpr uint32_t kStateFadingIn = 0x40000000;
    static constexpr uint32_t kStateFadingOut = 0x20000000;
    static constexpr float kDefaultFadeTime = 5.0f;

    CGBassSound(CGSndManager* manager, int32_t groupType);
    ~CGBassSound() override;

    bool Load(const char16_t* fileName);
    bool AcquireChannel();
    bool Play(bool noFade);
    bool Stop();  // always false; fades out where flagged
    bool StopNow();
    bool SetVolume(float volume);
    float GetVolume() const;
    float GetFadeTime() const;
    bool SetPosition(float seconds);
    bool IsPlaying() const;
    void Free();
    // The length in seconds that the loaded file states, known also when
    // there is no output to play it on; 0 when nothing loaded.
    float GetLength() const { return m_fLength; }

    uint32_t GetPlayFlags() const { return m_dwPlayFlags; }
    void SetPlayFlags(uint32_t flags) { m_dwPlayFlags = flags; }
    int32_t GetGroupType() const { return m_nGroupType; }
    bool WasFoundInSearchPath() const { return m_blFoundInSearchPath; }
    uint32_t GetHandle() const { return m_hHandle; }
    uint32_t GetChannel() const { return m_hChannel.load(); }
    uint32_t GetState() const { return m_dwState.load(); }
    CGSndManager* GetManager() const { return m_pManager; }

    // Slide-end callbacks, run on the mixing thread with the sound as user data.
    static void OnFadeInDone(uint32_t sync, uint32_t channel, uint32_t data, void* user);
    static void OnFadeOutDone(uint32_t sync, uint32_t channel, uint32_t data, void* user);

private:
    bool IsStatic() const { return (m_dwPlayFlags & SndPlay_Static) != 0; }
    float GroupVolume() const;
    void FreeHandle();

    uint32_t m_hHandle = 0;
    // Shared with the mixing thread's callbacks, hence atomic.
    std::atomic<uint32_t> m_hChannel{0};
    std::atomic<uint32_t> m_dwState{0};
    uint32_t m_dwPlayFlags = 0;
    float m_fFadeTime = kDefaultFadeTime;
    float m_fFadeTime2 = kDefaultFadeTime;
    CGSndManager* m_pManager = nullptr;  // counted
    CGMemBuffer m_Buffer;
    bool m_blFoundInSearchPath = false;
    float m_fLength = 0.0f;
    int32_t m_nGroupType = 0;
    // Each slide-end callback is registered once per stream: they act on their
    // own state bit only, so one registration answers every later slide.
    bool m_blFadeInSync = false;
    bool m_blFadeOutSync = false;
};

// One cache entry: owned name copy, play flags, one counted reference.
struct CSoundCacheEntry {
    char16_t* m_pszName = nullptr;
    uint32_t m_dwPlayFlags = 0;
    CGBassSound* m_pSound = nullptr;
};

// Orders by play flags (unsigned), then name by UTF-16 units; a null name first.
int CompareSoundCacheEntries(const void* key, const void* item);

class CSoundCache {
public:
    static constexpr int kGrowStep = 16;

    CSoundCache() = default;
    ~CSoundCache();
    CSoundCache(const CSoundCache&) = delete;
    CSoundCache& operator=(const CSoundCache&) = delete;

    CGBassSound* GetSound(CGSndManager* manager, const char16_t* fileName, uint32_t playFlags, int32_t groupType);
    CSoundCacheEntry* Find(const CSoundCacheEntry& key) const;
    int Insert(const CSoundCacheEntry& entry);
    bool Grow();
    void SetGroupVolume(int32_t groupType, float volume);
    int ReloadSound();
    void CleanUp();
    void Free();  // CleanUp and the block

    int GetCount() const { return m_nCount; }
    const CSoundCacheEntry* GetEntry(int i) const { return i >= 0 && i < m_nCount ? &m_pEntries[i] : nullptr; }

private:
    int m_nGrowStep = kGrowStep;
    int m_nCapacity = 0;
    int m_nCount = 0;
    CSoundCacheEntry* m_pEntries = nullptr;
};

class CGSndManager : public CRefCounter {
public:
    CGSndManager() = default;
    ~CGSndManager() override;

    bool Initialize(const char16_t* audioFolder, HWND window);
    bool LoadAliases();
    CGBassSound* CreateSound(const char16_t* name, uint32_t playFlags, int32_t groupType);
    CGBassSound* NewSound(const char16_t* fileName, uint32_t playFlags, int32_t groupType);
    float GetGroupVolume(int32_t groupType) const;
    bool SetGroupVolume(int32_t groupType, float volume);
    int ReloadSounds();
    void SetActive(bool active);
    void CleanUp();

    const CGString& GetAudioFolder() const { return m_strAudioFolder; }
    CStrLocTable* GetAliasTable() const { return m_pAliases; }
    const CSoundCache& GetCache() const { return m_Cache; }

private:
    void EnterAudioFolder() const;

    float m_fFXVolume = 1.0f;
    float m_fMusicVolume = 1.0f;
    CSoundCache m_Cache;
    CStrLocTable* m_pAliases = nullptr;  // counted
    CGString m_strAudioFolder;
};

} // namespace QX20
