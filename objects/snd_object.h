#pragma once
// Two invisible scene objects that play sounds on the rules' sound commands:
// one sound made from a file name or alias, and a whole sound palette played
// by item id as effects or as music. Both stop their sounds while the level
// pauses its sounds, restart what was playing when it resumes them, and are
// saved with the level (playing music plays again after loading).

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"
#include "objects/resource_host.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

class CGBassSound;
class CGSoundPalette;

class CGSndLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kClassID = 1046;
    static constexpr int32_t kVersion = 2;
    // The playing word of a record whose music was playing.
    static constexpr uint32_t kPlayingWord = 0xFFFF0000u;

    CGSndLevelObject();
    ~CGSndLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // The file name takes a plain string too; "m_strID" ("ObjectID") is
    // answered by name although the table does not list it.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    bool GetParamValue(const char16_t* name, CEditParamValue& value) const override;
    const char16_t* GetName() const override { return m_strID.c_str(); }
    void SetName(const char16_t* name) override { m_strID.Assign(name); }
    void OnEvent(CGEvent* event) override;
    void Clear() override;
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    // Keeps the manager; the sound is remade only by a read or a property change.
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void PauseSounds() override;
    void ResumeSounds() override;
    bool Serialize(CGRecord& r) override;

    // Editor sound flags to the manager's play flags (the movie's sound layers use the same).
    static uint32_t ConvertSndFlags(uint32_t sndFlags);

    // Stops and drops the held sound, then makes a new one from the file
    // name, flags and group (none without a manager or a name, or when the
    // file does not load).
    void MakeSound();
    // Nothing without a sound, or while it plays unless PlayMulti is set.
    void Play();
    void Stop();
    // Without a new reference.
    CGBassSound* GetSound() const { return m_pSound; }
    bool GetResumeFlag() const { return m_blResume; }

    CGVector3 m_vPos;
    CGString m_strID{u"snd_"};
    CGString m_strFilename;
    uint32_t m_dwSndFlags = 0;
    int32_t m_dwSndType = SndType_FX;

    QX_DECLARE_EDIT_PARAMS();

private:
    CGSndManager* m_pSndManager = nullptr;  // counted
    bool m_blResume = false;
    CGBassSound* m_pSound = nullptr;  // counted
};

extern template class CGResourceHost<CGSoundPalette, CGLevelObject>;

class CGSndPaletteLevelObject : public CGResourceHost<CGSoundPalette, CGLevelObject> {
public:
    static constexpr int32_t kClassID = 1128;
    static constexpr int32_t kVersion = 1;

    CGSndPaletteLevelObject();
    ~CGSndPaletteLevelObject() override;

    int GetClassID() const override { return kClassID; }
    const char16_t* GetName() const override { return m_strID.c_str(); }
    void SetName(const char16_t* name) override { m_strID.Assign(name); }
    void OnEvent(CGEvent* event) override;
    void Clear() override;
    // Gives the palette the manager (nothing without a palette).
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;

    // Without a new reference; null after Clear until a record brings one.
    CGSoundPalette* GetPalette() const { return m_pSndPalette; }

    CGString m_strID{u"sndpalette_"};
    bool m_blMusicContent = true;

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGSoundPalette* GetHostedResource() const override { return m_pSndPalette; }

private:
    CGSoundPalette* m_pSndPalette = nullptr;  // counted
};

} // namespace QX20
