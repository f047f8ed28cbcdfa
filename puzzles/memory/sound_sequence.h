#pragma once
// The sound sequence: an invisible puzzle that plays a melody of the
// designer's sounds on "replay" and then takes the player's answers as
// command strings holding sound numbers. A right number plays its sound and
// moves on, the right last one solves; a wrong one plays the wrong sound,
// sends the error events and, with automatic replay, plays the melody again
// after a delay. Each sound sends its start events when it starts and its
// stop events when it has ended; the puzzle polls the mixer in its update.
// Without a sound output a sound cannot play, yet the melody still steps:
// such a sound counts as playing for the length its file states, on the
// puzzle's own clock, so its events light the scene as they would with sound.

#include <cstdint>
#include <vector>

#include "core/edit_params.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level_object.h"
#include "level/ref_list.h"

namespace QX20 {

class CGBassSound;
class CGSndManager;

// One sound of the melody with the events that show it in the scene.
class CGSndDescriptor : public CEditParams {
public:
    static constexpr int kClassID = 1094;
    static constexpr int32_t kVersion = 1;

    CGSndDescriptor() = default;
    ~CGSndDescriptor() override;
    CGSndDescriptor(const CGSndDescriptor&) = delete;
    CGSndDescriptor& operator=(const CGSndDescriptor&) = delete;

    int GetClassID() const override { return kClassID; }
    // int32 version, the file name, then the start and the stop events, each
    // list a count and per entry a presence word and an event record.
    bool Serialize(CGRecord& r);
    // A new descriptor (count 1) with the file name and clones of the events.
    CGSndDescriptor* CloneDescriptor() const;

    QX_DECLARE_EDIT_PARAMS();

    CGEventList m_arrStartEvents;
    CGEventList m_arrStopEvents;
    CGString m_strSndFilename;
};

class CGGameSoundLevelObject : public CGLevelObject {
public:
    static constexpr int kClassID = 1095;
    static constexpr int32_t kVersion = 5;
    static constexpr uint32_t kFlags = 0x60000006u;
    static constexpr uint32_t kAvailableFlags = 0x600000C7u;
    enum : int32_t { kIdle = 0, kPlaying = 1, kWaitingToReplay = 2 };

    CGGameSoundLevelObject();
    ~CGGameSoundLevelObject() override;

    int GetClassID() const override { return kClassID; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void OnEvent(CGEvent* event) override;
    void Clear() override;
    // Name + "_clone", the settings, deep copies of the sounds and events; idle.
    CGLevelObject* Clone() const override;
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void Reset() override;
    int Update(int32_t stamp, float dt) override;
    bool Serialize(CGRecord& r) override;

    // Makes one sound per descriptor (an empty entry where it cannot be
    // made) and the wrong-answer sound anew.
    void LoadSounds();
    // From the first place: the start-of-play events and the first sound.
    void StartAutoPlay();
    // Stops every sound and owes no more stop events, except for number e.
    void StopSounds(int32_t except);
    bool PlaySequenceEntry(int32_t place);
    bool PlaySoundAt(int32_t number);
    // Sends the stop events of sounds that have ended since they started.
    void WatchPlaying();

    // The melody as text: numbers joined by "," (reading skips pieces that
    // do not start with a number).
    CGString GetSequenceText() const;
    void SetSequenceText(const char16_t* text);

    int32_t GetState() const { return m_nState; }
    int32_t GetPlace() const { return m_nPosition; }
    int32_t GetPendingChoice() const { return m_nPendingChoice; }
    float GetReplayTimer() const { return m_fReplayTimer; }
    // The sound of a number; null when it has none.
    CGBassSound* PeekSound(int32_t number) const;
    CGBassSound* PeekWrongSound() const { return m_pWrongSound; }
    bool IsMarkedPlaying(int32_t number) const;
    // Whether the sound of a number plays, heard or counted silently.
    bool IsSoundPlaying(int32_t number) const;

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strName;
    CGRefList<CGSndDescriptor> m_arrSndStates;
    std::vector<int32_t> m_arrSequence;
    CGEventList m_arrOnErrorEvents;
    CGEventList m_arrOnStartAutoPlayEvents;
    CGEventList m_arrOnStopAutoPlayEvents;
    float m_fDelayBeforeReplay = 0.0f;
    bool m_blAutoReplay = true;
    CGString m_strWrongSndFilename;

private:
    bool IsSoundNumber(int32_t n) const { return n >= 0 && n < m_arrSndStates.GetCount(); }
    void SendStartEvents(int32_t number);
    void SendStopEvents(int32_t number);
    void ReleaseSounds();
    void Answer(int32_t number);
    void StepPlaying();
    // Plays a sound; one without output starts its silent count instead.
    static bool StartSound(CGBassSound* sound, float& silentLeft);
    static void StopSound(CGBassSound* sound, float& silentLeft);
    static bool SoundPlays(const CGBassSound* sound, float silentLeft);
    bool WrongSoundPlays() const;

    CGSndManager* m_pSndManager = nullptr;  // counted
    float m_fReplayTimer = 0.0f;
    int32_t m_nPosition = 0;
    std::vector<CGBassSound*> m_arrSounds;  // counted entries, null where none
    std::vector<uint8_t> m_arrPlaying;  // 1 while a sound's end is awaited
    // Seconds left of each sound that plays without output (not stored: a
    // resumed game counts it as ended).
    std::vector<float> m_arrSilentLeft;
    int32_t m_nState = kIdle;
    CGBassSound* m_pWrongSound = nullptr;  // counted
    float m_fWrongSilentLeft = 0.0f;
    int32_t m_nPendingChoice = -1;
};

} // namespace QX20
