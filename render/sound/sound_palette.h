#pragma once
// Sound palettes: named lists of sounds that windows, effects, animations and
// level objects carry in their own records and play by id, and the sound
// command lists that animation frames run against a palette.

#include <cstdint>

#include "core/edit_params.h"
#include "core/typed_array.h"
#include "core/string.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

class CGFile;
class CGRecord;

// Editor sound flags (m_dwSndFlags).
enum ESndEditorFlags : uint32_t {
    SndFlag_PlayLooping = 0x1,
    SndFlag_Static = 0x2,
    SndFlag_PlayMulti = 0x10000000,
    SndFlag_OnStopFadeOut = 0x20000000,
    SndFlag_OnPlayFadeIn = 0x40000000,
    SndFlag_AutoPlay = 0x80000000,
};

// One palette item: an id, a file name or alias, its group and editor flags.
class CGSoundCPI : public CEditParams {
public:
    static constexpr int32_t kClassID = 0x900;
    static constexpr int32_t kRecordVersion = 2;

    CGSoundCPI();
    ~CGSoundCPI() override;

    int GetClassID() const override { return kClassID; }
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;

    virtual void Clear();
    // Editor flags to the manager's play flags; the movie layer uses the same.
    virtual uint32_t GetPlayFlags(uint32_t sndFlags) const { return ConvertSndFlags(sndFlags); }
    // int32 version 2, uint32 flags, int32 type, id, file name, and from
    // version 2 on one byte telling whether the sound was playing. Reading
    // only fills the fields (the playing byte as the sound to resume); Read
    // takes a whole record over and starts the sound.
    bool Serialize(CGRecord& r);
    virtual bool Write(CGFile& file) const;
    // A damaged record changes nothing and plays nothing.
    virtual bool Read(CGFile& file, CGSndManager* manager);
    // Takes over a record read into stored, then makes the sound and plays it
    // when it was playing or plays by itself.
    void TakeRecord(const CGSoundCPI& stored, CGSndManager* manager);

    static uint32_t ConvertSndFlags(uint32_t sndFlags);

    void CreateSound();
    void Play();
    void Stop();
    void Suspend();
    void Resume();
    const char16_t* GetID() const { return m_strID.c_str(); }

    CGSndManager* GetManager() const { return m_pManager; }
    void SetManager(CGSndManager* manager);  // keeps a reference
    CGBassSound* GetSound() const { return m_pSound; }
    bool WasPlaying() const { return m_blWasPlaying; }

    CGString m_strID;
    CGString m_strFilename;
    uint32_t m_dwSndFlags = 0;
    int32_t m_dwSndType = SndType_FX;

    QX_DECLARE_EDIT_PARAMS();

private:
    void ReleaseSound();

    CGSndManager* m_pManager = nullptr;  // counted
    CGBassSound* m_pSound = nullptr;     // counted
    bool m_blWasPlaying = false;
};

class CGSoundPalette : public CEditParams {
public:
    static constexpr int32_t kClassID = 0x901;

    CGSoundPalette();
    ~CGSoundPalette() override;

    int GetClassID() const override { return kClassID; }
    int GetArraySize(const char16_t* name) const override;
    bool GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const override;

    virtual void Clear();
    // int32 version 1 (read and not checked), int32 count, the items. Reading
    // adds the items to the palette, each made with the palette's manager;
    // the items read before a damaged one stay.
    bool Serialize(CGRecord& r);
    virtual bool Write(CGFile& file) const;
    virtual bool Read(CGFile& file, CGSndManager* manager);

    // With a new reference, or null.
    CGSoundCPI* FindSound(const char16_t* id) const;
    void PlayFX(const char16_t* id);
    void PlayMusic(const char16_t* id);
    void Stop(const char16_t* id);  // null: every item
    void SuspendAll();
    void ResumeAll();

    int GetCount() const { return static_cast<int>(m_arraySounds.GetCount()); }
    CGSoundCPI* GetItem(int i) const { return m_arraySounds.ObjectAt(static_cast<uint32_t>(i)); }
    CGSndManager* GetManager() const { return m_pManager; }
    void SetManager(CGSndManager* manager);  // keeps a reference
    // Inserts the item at its sorted place with a reference of the palette's;
    // false (nothing kept) when its id is present already.
    bool AddSound(CGSoundCPI* item);
    // The editor's new element: an item "snd_" unless that id exists.
    int AddDefaultItem();
    bool RemoveItem(int index);

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct SoundPaletteAccess;

    CGSndManager* m_pManager = nullptr;  // counted
    CGRefArray<CGSoundCPI, CGSortedPtrArray> m_arraySounds;
    CGSoundCPI* m_pSearchItem = nullptr;  // owned
};

enum ESndCmd : int32_t {
    SndCmd_NOP = 0,
    SndCmd_PlayFX = 1,
    SndCmd_PlayMusic = 2,
    SndCmd_Stop = 3,
};

class CGSndCmd : public CEditParams {
public:
    static constexpr int32_t kClassID = 0x902;

    CGSndCmd() = default;
    int GetClassID() const override { return kClassID; }

    static CGSndCmd* CreateCopy(const CGSndCmd& other);
    // int32 version 1 (read and not checked), int32 command, string id.
    bool Serialize(CGRecord& r);
    static bool Write(CGFile& file, const CGSndCmd& command);
    // A damaged record leaves the command as it was.
    static bool Read(CGFile& file, CGSndCmd& command);

    CGString m_strSndID;
    int32_t m_nCmd = SndCmd_NOP;

    QX_DECLARE_EDIT_PARAMS();
};

class CGSndCmdArray : public CEditParams {
public:
    static constexpr int32_t kClassID = 0x903;

    CGSndCmdArray() = default;
    ~CGSndCmdArray() override;

    int GetClassID() const override { return kClassID; }
    int GetArraySize(const char16_t* name) const override;
    bool GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const override;

    static CGSndCmdArray* CreateCopy(const CGSndCmdArray* other);
    bool Assign(const CGSndCmdArray* other);
    // int32 version 1 (read and not checked), int32 count, the commands.
    bool Serialize(CGRecord& r);
    bool Write(CGFile& file) const;
    bool Read(CGFile& file);  // appends
    bool Execute(CGSoundPalette* palette) const;  // always false
    void Clear();

    int GetCount() const { return static_cast<int>(m_arrCmd.GetCount()); }
    CGSndCmd* GetCommand(int i) const { return m_arrCmd.ObjectAt(static_cast<uint32_t>(i)); }
    // Appends the command with a reference of the array's.
    bool AddCommand(CGSndCmd* command);
    bool RemoveCommand(int index);
    bool SwapCommands(int i, int j);

    QX_DECLARE_EDIT_PARAMS();

private:
    CGRefArray<CGSndCmd> m_arrCmd;
};

} // namespace QX20
