#pragma once
// What most puzzles share as level objects: a name, a position m_vPos and a
// game rectangle m_rcGame relative to it (the puzzle frame), the hit test and
// bounds that frame gives, the base-update gate, a drawing scope, the solved
// signal, and the step that sorts command events into the puzzle's actions.
//
// A puzzle that is not a CGMiniGameObject (the scanner is a container) uses
// the free functions, which say the same rules for any level object.

#include <cstddef>
#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGEvent;
class CGRecord;
class CQXRenderer;

// ---- the puzzle frame, for any level object

// The game rectangle moved by pos hit at (x, y), edges included; the depth
// (rect z + pos z) goes to outZ when it is not null.
bool MiniGameHitTest(const CGVector3& pos, const CGRect& game, float x, float y, float* outZ);
// The game rectangle moved by a position (its z added too).
CGRect MiniGameRectAt(const CGRect& game, const CGVector3& by);
// Sets kSolvedStateBits within the available flags and reports the bits newly
// set; answers the new flags.
uint32_t SignalSolved(CGLevelObject* object);
// Takes the solved bits back, reporting the bits newly cleared.
uint32_t ClearSolved(CGLevelObject* object);
// The colour with its alpha scaled by the object's world alpha.
uint32_t MiniGameColor(const CGLevelObject* object, uint32_t argb);

// The axes of a puzzle's drawing that the object's pulse scale stretches.
enum class EGDrawPulse {
    None,
    X,
    XY,
};

// What the draw scopes share: a world pushed by the scope's constructor (when
// there is a renderer), popped with the transforms applied again when it ends.
class CGPushedWorldScope {
public:
    CGPushedWorldScope(const CGPushedWorldScope&) = delete;
    CGPushedWorldScope& operator=(const CGPushedWorldScope&) = delete;

protected:
    explicit CGPushedWorldScope(CQXRenderer* renderer) : m_pRenderer(renderer) {}
    ~CGPushedWorldScope();

    CQXRenderer* m_pRenderer;
};

// Pushes the world matrix, multiplies in a translation (moved by a fresh
// random offset below one unit on x and y while the object vibrates, its x or
// x and y scaled by the object's pulse scale where asked), applies the
// transforms for immediate drawing; pops and applies again when it ends.
// Does nothing without a renderer.
class CGMiniGameDrawScope : public CGPushedWorldScope {
public:
    CGMiniGameDrawScope(CQXRenderer* renderer, const CGLevelObject* object, const CGVector3& translation,
                        EGDrawPulse pulse = EGDrawPulse::None);
};

// Pushes the world matrix and sets the identity, for pictures placed in level
// coordinates, and applies the transforms; pops and applies again when it
// ends. Does nothing without a renderer.
class CGLevelSpaceDrawScope : public CGPushedWorldScope {
public:
    explicit CGLevelSpaceDrawScope(CQXRenderer* renderer);
};

// ---- the record's opening

// How a puzzle's record takes its version word; it is written as the current
// version either way.
enum class EGVersionWord {
    // A reader takes whatever word is stored.
    Any,
    // A reader refuses a word outside 1..current (the record fails).
    Checked,
};

// Whether the devices the record carries reach the puzzle (SetDevices) on
// read right after the base object's record, or later, where the puzzle's
// own reader asks for them.
enum class EGHeadDevices {
    Later,
    First,
};

// The opening most puzzle records share: the base object's record, on read
// the record's devices (when asked first), the version word and the name.
// False once the record has failed; version, when given, gets the word.
bool SerializePuzzleHead(CGRecord& r, CGLevelObject& object, CGString& name, int32_t current, EGVersionWord word,
                         EGHeadDevices devices, int32_t* version = nullptr);
// The position as one 12-byte block, then the game rectangle as one 20-byte
// block; false once the record has failed.
bool SerializePuzzleFrame(CGRecord& r, CGVector3& pos, CGRect& game);
// A board's rows, then its columns, as two int32 words; a read of a board
// larger than a record may hold (IsGridSizeAllowed) fails the record and
// answers false.
bool SerializeBoardSize(CGRecord& r, int32_t& rows, int32_t& columns);
// The same for a record that stores the columns first.
bool SerializeBoardColumnsRows(CGRecord& r, int32_t& columns, int32_t& rows);

// ---- command events

// Actions a command can ask for; a puzzle numbers its own from kMiniGameOwnAction.
enum : int32_t {
    kMiniGameNoAction = -1,
    kMiniGameSkip = 0,
    kMiniGameReset = 1,
    kMiniGameOwnAction = 16,
};

// One command string a puzzle knows.
struct CGMiniGameWord {
    const char16_t* pszWord = nullptr;
    int32_t nAction = kMiniGameNoAction;
    bool blCaseless = false;
};

// How a puzzle takes command events (kind 0) and command strings (kind 4).
// The defaults are what most puzzles do: command 13 skips, both kinds are
// marked processed whether known or not, other kinds go to the base.
struct CGMiniGameEventRules {
    const CGMiniGameWord* pWords = nullptr;
    int nWords = 0;
    // Command 13 asks for kMiniGameSkip.
    bool blSkipOnCommand = true;
    // Command events are left to the base, unmarked.
    bool blCommandsToBase = false;
    // Command strings the table does not know are marked processed too.
    bool blMarkUnknownWords = true;
    // Every event also reaches the base, after the puzzle's own step.
    bool blEveryEventToBase = false;
};

template <size_t N>
constexpr CGMiniGameEventRules MiniGameRules(const CGMiniGameWord (&words)[N])
{
    CGMiniGameEventRules rules;
    rules.pWords = words;
    rules.nWords = static_cast<int>(N);
    return rules;
}

// The command tables most puzzles take.
// "skip_btn" (exact) and command 13 skip: the base's default.
inline constexpr CGMiniGameWord kSkipWords[] = {{u"skip_btn", kMiniGameSkip, false}};
inline constexpr CGMiniGameEventRules kSkipRules = MiniGameRules(kSkipWords);
// "skip_btn" skips, "reset" restarts, both exact; "btn_skip", "reset_btn"
// and "btn_reset" are taken and do nothing.
inline constexpr CGMiniGameWord kSkipResetWords[] = {{u"skip_btn", kMiniGameSkip, false},
                                                     {u"reset", kMiniGameReset, false}};
inline constexpr CGMiniGameEventRules kSkipResetRules = MiniGameRules(kSkipResetWords);
// "skip_btn" and "btn_skip" skip, "reset" and "btn_reset" restart, in any case.
inline constexpr CGMiniGameWord kSkipResetCaselessWords[] = {{u"skip_btn", kMiniGameSkip, true},
                                                             {u"btn_skip", kMiniGameSkip, true},
                                                             {u"reset", kMiniGameReset, true},
                                                             {u"btn_reset", kMiniGameReset, true}};
inline constexpr CGMiniGameEventRules kSkipResetCaselessRules = MiniGameRules(kSkipResetCaselessWords);
// "skip_btn" and "btn_skip" skip, "reset_btn" and "btn_reset" restart, exact.
inline constexpr CGMiniGameWord kSkipResetButtonWords[] = {{u"skip_btn", kMiniGameSkip, false},
                                                           {u"btn_skip", kMiniGameSkip, false},
                                                           {u"reset_btn", kMiniGameReset, false},
                                                           {u"btn_reset", kMiniGameReset, false}};
inline constexpr CGMiniGameEventRules kSkipResetButtonRules = MiniGameRules(kSkipResetButtonWords);

// What one event asks of the puzzle.
struct CGMiniGameEventStep {
    int32_t nAction = kMiniGameNoAction;
    // The base's handling should follow.
    bool blToBase = false;
};

// Whether a command string names the word, by the engine's string comparison
// (exact, or in any case): a string that never held text equals every word,
// so it takes the first word a puzzle tests. One that was emptied does not.
bool MiniGameWordMatches(const CGString& text, const char16_t* word, bool caseless);

// Sorts one event by the rules, marking it processed where they say; the
// first word of the table that matches wins.
CGMiniGameEventStep StepMiniGameEvent(CGEvent* event, const CGMiniGameEventRules& rules);

// ---- the base of most puzzles

class CGMiniGameObject : public CGLevelObject {
public:
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    // Sorts the event by the puzzle's command rules, runs the action through
    // OnGameAction and hands the base what the rules leave to it.
    void OnEvent(CGEvent* event) override;
    // The level's reset restarts the puzzle.
    void Reset() override { ResetGame(); }
    // The parent's world position plus m_vPos.
    CGVector3 GetWorldPos() const override;
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    // m_rcGame's depth plus m_vPos.z; m_vPos.z alone for a puzzle at its
    // position's depth.
    float GetRealZ() const override { return m_blDepthAtPosition ? m_vPos.z : m_rcGame.z + m_vPos.z; }
    // m_rcGame moved by m_vPos (not the world position), edges included; a
    // hit's depth is the base's GetRealZ.
    bool HitTest(float x, float y, float* outZ) override;
    // m_rcGame moved by the world position, or by m_vPos.
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    // The centre of m_rcGame moved by m_vPos, at m_vPos.z: where the puzzles
    // drawn round their middle put their frame.
    CGVector3 GameCentre() const;
    // m_rcGame's left and top moved by m_vPos, shaken below one unit on each
    // axis while the object vibrates.
    CGVector2 VibratingGameCorner() const;

    // The devices reach what the puzzle registered with m_Resources: the
    // renderer its kept slots, the sound manager its sounds.
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    // Device events reach what the puzzle registered with m_Resources.
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;

    // The puzzle's skip: the solution on the board and the solved signal.
    virtual void SkipGame() {}
    // The puzzle's restart, for the level's reset and a reset command.
    virtual void ResetGame() {}

    // Every sound the puzzle registered made again from its name (after a
    // name changed, or on read); whether every one is held.
    bool LoadSounds() { return m_Resources.RemakeSounds(); }
    // Every texture it registered loaded again through its kept renderer;
    // whether every one is held.
    bool LoadTextures() { return m_Resources.LoadTextures(); }
    // The editor's follow-ups after a file name changed.
    void ReloadSounds() { LoadSounds(); }
    void ReloadTextures() { LoadTextures(); }

    // The board's left/top corner: m_rcGame's moved by m_vPos.
    CGVector2 GameCorner() const { return {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top}; }
    uint32_t SignalSolved() { return QX20::SignalSolved(this); }
    uint32_t ClearSolved() { return QX20::ClearSolved(this); }
    uint32_t WorldColor(uint32_t argb) const { return MiniGameColor(this, argb); }

    CGString m_strName;
    CGVector3 m_vPos;
    CGRect m_rcGame;

protected:
    // name: the class's preset name ("game15_"); position: its preset m_vPos;
    // rules: the commands it knows (a table that lives as long as the program).
    CGMiniGameObject(const char16_t* name, const CGVector3& position, const CGMiniGameEventRules& rules = kSkipRules)
        : m_strName(name), m_vPos(position), m_pEventRules(&rules) {}

    // The opening of the puzzle's record: the base object's record, the
    // devices when asked first, the version word and m_strName.
    bool SerializeHead(CGRecord& r, int32_t current, EGVersionWord word,
                       EGHeadDevices devices = EGHeadDevices::Later, int32_t* version = nullptr)
    {
        return SerializePuzzleHead(r, *this, m_strName, current, word, devices, version);
    }
    // m_vPos, then m_rcGame.
    bool SerializeFrame(CGRecord& r) { return SerializePuzzleFrame(r, m_vPos, m_rcGame); }

    // The end of a skip that lays every piece right: the sound, the solved
    // signal, no piece left wrong.
    void EndSkip(CGSoundHolder& sound, int32_t& left)
    {
        sound.Play();
        SignalSolved();
        left = 0;
    }

    // The puzzle lies at its position's depth: the game rectangle's depth
    // does not count (GetRealZ, HitTest).
    void TakeDepthFromPosition() { m_blDepthAtPosition = true; }

    // The base update; true when the puzzle's own per-frame work may run
    // (the object was not already updated under this stamp).
    bool RunBaseUpdate(int32_t stamp, float dt) { return CGLevelObject::Update(stamp, dt) == 0; }

    // What the devices and their events reach, registered by the puzzle's
    // constructor.
    CGDeviceResourceSet m_Resources;

    // Runs one action the rules found; by default kMiniGameSkip runs SkipGame
    // and kMiniGameReset ResetGame.
    virtual void OnGameAction(int32_t action);

private:
    const CGMiniGameEventRules* m_pEventRules;
    bool m_blDepthAtPosition = false;
};

} // namespace QX20
