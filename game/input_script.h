#pragma once
// A developer run's input script: the step files of the screen tool
// (scripts/screen/*.steps), played inside the program so that one file drives
// a headless run and a real window alike. Coordinates are screen pixels, as
// the screen tool's; the program maps them onto its window.
//
//   wait SECONDS            let the game run (on the run's clock)
//   shot NAME               the drawn frame saved as NAME.bmp in the run's folder
//   move X Y                the pointer to screen pixel X Y
//   click X Y [BUTTON]      move there and click (1 left, 3 right)
//   down X Y / up X Y       press / release the left button there
//   key KEYS                key names joined by '+', e.g. Escape, alt+Return, F12
//   type TEXT               the text, as typed
//   cpu                     (the screen tool's; nothing here)
//
// A '#' starts a comment, which the screen tool ignores whole; here a wait
// may carry a condition in it, and then waits for the condition instead of
// its time (the time stays what the screen tool waits):
//   wait 5   #until log TEXT          a log line holding TEXT was written
//                                     since the last log wait ended (or the
//                                     start): a line the steps before it
//                                     brought is not missed on a slow machine
//                                     (a check: was written since the start)
//   wait 5   #until pixel X Y RRGGBB [TOLERANCE]
//                                     the drawn screen pixel has that colour
//   wait 5   #until file PATTERN      a file matching PATTERN ('*' and '?')
//                                     stands in the per-user folder
//   wait 5   #until files N PATTERN   exactly N files match it there (a
//                                     check that a file was added or went
//                                     where others match too)
// A condition not met within kUntilLimit seconds of the run's clock fails
// the run; so does a "#check ..." comment (same forms) on a line of its own
// whose condition does not hold when it is reached. Once the game has ended
// only plain waits and the waits and checks of files and the log may be left,
// the last looked at as they then stand (so a step file may wait for the log
// line of the game's exit).

#include <cstdint>
#include <string>
#include <vector>

struct CInputStep {
    enum class Kind { Wait, Shot, Move, Click, Down, Up, Key, Type, Cpu, Check };
    enum class Until { None, Log, Pixel, File };

    Kind kind = Kind::Wait;
    int line = 0;          // in the file, for messages
    double seconds = 0.0;  // Wait
    int x = 0, y = 0;      // Move, Click, Down, Up
    int button = 1;        // Click: 1 left, 3 right
    std::string text;      // Shot (name), Key (names), Type (text)

    Until until = Until::None;  // Wait, Check
    std::string untilText;      // Log: the text; File: the pattern
    int fileCount = -1;         // File: how many must match; -1 at least one
    int pixelX = 0, pixelY = 0;
    uint32_t pixelRgb = 0;
    int pixelTolerance = 0;  // per channel
};

// Parses a step file; false with a message naming the line for a step or a
// condition it cannot read (an unknown step too: a typo must not pass).
bool ParseInputSteps(const std::string& text, std::vector<CInputStep>* steps, std::string* error);

// A key step's names as virtual keys, modifiers first; false for a name it
// does not know.
bool ParseKeyNames(const std::string& names, std::vector<uint8_t>* keys);

// Whether a name matches a pattern of '*' (any run) and '?' (one character).
bool MatchFilePattern(const char16_t* pattern, const char16_t* name);

// Plays a parsed script turn by turn on the program's window.
class CInputScriptPlayer {
public:
    static constexpr double kUntilLimit = 120.0;
    static constexpr size_t kLogLinesKept = 200000;

    // `shotFolder`: where shots go; `userFolder`: where "#until file" looks.
    void Start(std::vector<CInputStep> steps, std::u16string shotFolder, std::u16string userFolder);
    // One loop turn at the run's time `now`: sends the inputs that are due.
    // Answers false once the script has ended (`Failed` says how).
    bool Turn(double now);
    bool Failed() const { return !m_strFailure.empty(); }
    const std::string& Failure() const { return m_strFailure; }
    // After the game has ended: the checks left that need no game (files,
    // the log) are made; a step left that needs it fails. The failure, or empty.
    std::string Finish();
    // The log's lines reach the player through this (a log observer).
    void OnLogLine(const char16_t* line);

private:
    bool ConditionHolds(const CInputStep& step);
    void Send(const CInputStep& step);
    void Fail(const CInputStep& step, const std::string& what);

    std::vector<CInputStep> m_arrSteps;
    std::u16string m_strShotFolder;
    std::u16string m_strUserFolder;
    size_t m_nNext = 0;
    bool m_blWaiting = false;
    double m_dWaitStart = 0.0;
    std::vector<std::u16string> m_arrLogLines;  // the main log's, since the start
    size_t m_nWaitLogStart = 0;                 // the first line a log wait looks at
    std::string m_strFailure;
};
