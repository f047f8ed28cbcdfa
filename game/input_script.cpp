/*
 * Reads a line-based script of input steps and plays it against the game's main window.
 * ParseInputSteps turns the text into CInputStep records and rejects the whole script at its first
 * bad line. CInputScriptPlayer::Start takes the steps, and Turn is then called again and again
 * with the current time. Turn sends mouse, key and text input, saves shots, tests checks, and
 * holds at a wait until its time passes or its condition holds. A condition looks at the log lines
 * fed through OnLogLine, at a pixel of the back buffer, or at files in the user folder. Finish
 * settles the remaining steps once the game has ended and returns the failure text.
 */
#include "game/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/log.h"
#include "game/frame_loop.h"
#include "game/main_logic.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"

using namespace qxplat;

namespace {

// A step's point is on the screen it was written for, the game full screen on
// it. Full screen, that is the screen point itself; in a window, the same
// point of the virtual screen where the window's client area shows it, so one
// file plays both ways (as the real-window player moves its points).
POINT StepPointToClient(HWND hwnd, int x, int y) {
    // Full screen, when the client area cannot be measured, or when any size is zero or negative,
    // the point only goes through ScreenToClient.
    POINT p{x, y};
    RECT client{};
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (!GetClientRect(hwnd, &client) || (client.right == screenW && client.bottom == screenH) ||
        client.right <= 0 || client.bottom <= 0 || screenW <= 0 || screenH <= 0) {
        ScreenToClient(hwnd, &p);
        return p;
    }
    constexpr double kW = CMainLogic::kVirtualWidth, kH = CMainLogic::kVirtualHeight;
    // Each scale is the smaller fit of the virtual screen, so the bars lie on the wider side. Were
    // the virtual screen 800 by 600, a 1600 by 1200 screen would scale by 2. Screen point (400,
    // 300) would then become virtual point (200, 150), which an 800 by 600 client shows at (200,
    // 150).
    const double screenScale = std::min(screenW / kW, screenH / kH);
    const double clientScale = std::min(client.right / kW, client.bottom / kH);
    const double vx = (x - (screenW - kW * screenScale) / 2) / screenScale;
    const double vy = (y - (screenH - kH * screenScale) / 2) / screenScale;
    p.x = static_cast<LONG>(std::lround((client.right - kW * clientScale) / 2 + vx * clientScale));
    p.y = static_cast<LONG>(std::lround((client.bottom - kH * clientScale) / 2 + vy * clientScale));
    return p;
}

// The whole word must be a base-10 number from -100000 to 100000. An empty word or one with
// trailing characters, such as "12a", is refused, and the value is then left unchanged.
bool ReadIntWord(const std::string& word, int* value) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || !end || *end || v < -100000 || v > 100000)
        return false;
    *value = static_cast<int>(v);
    return true;
}

bool ReadInt(std::istringstream& in, int* value) {
    std::string word;
    return (in >> word) && ReadIntWord(word, value);
}

// Only the leading spaces and tabs are dropped; the caller has already trimmed the line's end.
std::string RestOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t first = rest.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : rest.substr(first);
}

// Carriage returns are trimmed too, so a file with CRLF line ends reads like one with LF.
std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// "log TEXT", "pixel X Y RRGGBB [TOLERANCE]", "file PATTERN" or "files COUNT PATTERN".
bool ParseCondition(const std::string& text, CInputStep* step) {
    // A "file" condition leaves fileCount as the step had it. ConditionHolds reads a negative
    // count as "at least one match". An empty pattern or log text is refused.
    std::istringstream in(text);
    std::string what;
    in >> what;
    if (what == "files") {
        if (!ReadInt(in, &step->fileCount) || step->fileCount < 0)
            return false;
        step->untilText = RestOfLine(in);
        step->until = CInputStep::Until::File;
        return !step->untilText.empty();
    }
    if (what == "log" || what == "file") {
        step->untilText = RestOfLine(in);
        step->until = what == "log" ? CInputStep::Until::Log : CInputStep::Until::File;
        return !step->untilText.empty();
    }
    if (what != "pixel")
        return false;
    std::string colour;
    // The colour must be exactly six characters and read in full as hexadecimal.
    if (!ReadInt(in, &step->pixelX) || !ReadInt(in, &step->pixelY) || !(in >> colour) || colour.size() != 6)
        return false;
    char* end = nullptr;
    step->pixelRgb = static_cast<uint32_t>(std::strtoul(colour.c_str(), &end, 16));
    if (!end || *end)
        return false;
    std::string tolerance;
    // The tolerance may be left out, and pixelTolerance then keeps the step's own value. No word
    // after the tolerance is read.
    if (in >> tolerance && !ReadIntWord(tolerance, &step->pixelTolerance))
        return false;
    step->until = CInputStep::Until::Pixel;
    return true;
}

} // namespace

// A failure clears every step read so far and, when error is given, stores "line N: what" in it.
// Line numbers count from 1 and include blank and comment lines.
bool ParseInputSteps(const std::string& text, std::vector<CInputStep>* steps, std::string* error) {
    steps->clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + what;
        steps->clear();
        return false;
    };
    while (std::getline(lines, raw)) {
        ++number;
        // The first '#' on a line starts its comment, so no step's text can contain one.
        const size_t hash = raw.find('#');
        const std::string body = Trimmed(raw.substr(0, hash));
        const std::string comment = hash == std::string::npos ? std::string() : Trimmed(raw.substr(hash + 1));
        CInputStep step;
        step.line = number;
        // These are prefix tests. substr(6) below drops the six characters of "until " or "check
        // ".
        const bool until = comment.rfind("until ", 0) == 0;
        const bool check = comment.rfind("check ", 0) == 0;
        // A line with only a "check" comment becomes a Check step, and other comment-only or blank
        // lines are skipped. An "until" comment is read only on a wait line; on any other step
        // line the comment is ignored.
        if (body.empty()) {
            if (!check)
                continue;
            step.kind = CInputStep::Kind::Check;
            if (!ParseCondition(comment.substr(6), &step))
                return fail("a check it cannot read: " + comment);
            steps->push_back(step);
            continue;
        }
        std::istringstream in(body);
        std::string word;
        in >> word;
        if (word == "wait") {
            std::string seconds;
            in >> seconds;
            char* end = nullptr;
            step.seconds = std::strtod(seconds.c_str(), &end);
            // The negated test also refuses NaN; a wait may last from 0 to 3600 seconds.
            if (seconds.empty() || !end || *end || !(step.seconds >= 0.0) || step.seconds > 3600.0)
                return fail("a wait without a number of seconds");
            step.kind = CInputStep::Kind::Wait;
            if (until && !ParseCondition(comment.substr(6), &step))
                return fail("a condition it cannot read: " + comment);
        } else if (word == "shot" || word == "key" || word == "type") {
            step.kind = word == "shot" ? CInputStep::Kind::Shot : word == "key" ? CInputStep::Kind::Key : CInputStep::Kind::Type;
            step.text = RestOfLine(in);
            if (step.text.empty())
                return fail(word + " without its argument");
            std::vector<uint8_t> keys;
            // Key names are read here only to refuse unknown ones. Send reads them again when it
            // plays the step.
            if (step.kind == CInputStep::Kind::Key && !ParseKeyNames(step.text, &keys))
                return fail("an unknown key: " + step.text);
            // A shot's name is joined onto the shot folder, so it may not contain a slash.
            if (step.kind == CInputStep::Kind::Shot && step.text.find_first_of("/\\") != std::string::npos)
                return fail("a shot's name is a plain file name: " + step.text);
        } else if (word == "move" || word == "click" || word == "down" || word == "up") {
            step.kind = word == "move" ? CInputStep::Kind::Move : word == "click" ? CInputStep::Kind::Click
                        : word == "down" ? CInputStep::Kind::Down : CInputStep::Kind::Up;
            if (!ReadInt(in, &step.x) || !ReadInt(in, &step.y))
                return fail(word + " without a point");
            // A button is read only if anything follows the point, after whitespace is skipped,
            // and it must then be 1 or 3.
            if (step.kind == CInputStep::Kind::Click && (in >> std::ws, !in.eof()) &&
                (!ReadInt(in, &step.button) || (step.button != 1 && step.button != 3)))
                return fail("a click's button is 1 or 3");
        } else if (word == "cpu") {
            step.kind = CInputStep::Kind::Cpu;
        } else {
            return fail("an unknown step: " + word);
        }
        steps->push_back(step);
    }
    return true;
}

// Names are joined by '+'. For example, "ctrl+s" gives VK_CONTROL then 'S'. An empty name refuses
// the whole string, whether it comes from an empty string, a doubled '+' or a trailing '+'. Named
// keys must match case exactly; single letters may be either case.
bool ParseKeyNames(const std::string& names, std::vector<uint8_t>* keys) {
    static const struct {
        const char* name;
        uint8_t vk;
    } kNamed[] = {
        {"alt", VK_MENU},      {"ctrl", VK_CONTROL}, {"control", VK_CONTROL}, {"shift", VK_SHIFT},
        {"Escape", VK_ESCAPE}, {"Return", VK_RETURN}, {"KP_Enter", VK_RETURN}, {"BackSpace", VK_BACK},
        {"Tab", VK_TAB},       {"space", VK_SPACE},   {"Up", VK_UP},           {"Down", VK_DOWN},
        {"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Home", VK_HOME},       {"End", VK_END},
        {"Delete", VK_DELETE}, {"Prior", VK_PRIOR},   {"Next", VK_NEXT},       {"Page_Up", VK_PRIOR},
        {"Page_Down", VK_NEXT},
    };
    keys->clear();
    size_t at = 0;
    // The `<=` bound also reads the segment after the last '+', even when it is empty.
    while (at <= names.size()) {
        size_t plus = names.find('+', at);
        if (plus == std::string::npos)
            plus = names.size();
        const std::string name = names.substr(at, plus - at);
        uint8_t vk = 0;
        for (const auto& k : kNamed)
            if (name == k.name)
                vk = k.vk;
        if (!vk && name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
            vk = static_cast<uint8_t>(name[0] & ~0x20);
        if (!vk && name.size() == 1 && name[0] >= '0' && name[0] <= '9')
            vk = static_cast<uint8_t>(name[0]);
        // Only F1 to F12 are accepted. "F0" and "F13" fail.
        if (!vk && name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
            int n = 0;
            if (ReadIntWord(name.substr(1), &n) && n >= 1 && n <= 12)
                vk = static_cast<uint8_t>(VK_F1 + n - 1);
        }
        if (!vk)
            return false;
        keys->push_back(vk);
        at = plus + 1;
    }
    return !keys->empty();
}

// '*' matches any run of characters, including none, and '?' matches exactly one. Every other
// character must match exactly, case included, so "save*.dat" matches "save12.dat" and "save.dat".
bool MatchFilePattern(const char16_t* pattern, const char16_t* name) {
    // Goes back only to the last star: linear for the patterns a script uses.
    const char16_t* star = nullptr;
    const char16_t* resume = nullptr;
    while (*name) {
        if (*pattern == u'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == u'?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest of the name.
    while (*pattern == u'*')
        ++pattern;
    return *pattern == 0;
}

// Any earlier script, its log lines, wait and failure are all replaced.
void CInputScriptPlayer::Start(std::vector<CInputStep> steps, std::u16string shotFolder, std::u16string userFolder) {
    m_arrSteps = std::move(steps);
    m_strShotFolder = std::move(shotFolder);
    m_strUserFolder = std::move(userFolder);
    m_nNext = 0;
    m_blWaiting = false;
    m_arrLogLines.clear();
    m_nWaitLogStart = 0;
    m_strFailure.clear();
}

void CInputScriptPlayer::OnLogLine(const char16_t* line) {
    // A bound on what a long run keeps: the oldest half goes.
    if (m_arrLogLines.size() >= kLogLinesKept) {
        const size_t drop = m_arrLogLines.size() / 2;
        m_arrLogLines.erase(m_arrLogLines.begin(), m_arrLogLines.begin() + static_cast<std::ptrdiff_t>(drop));
        m_nWaitLogStart = m_nWaitLogStart > drop ? m_nWaitLogStart - drop : 0;
    }
    if (line)
        m_arrLogLines.emplace_back(line);
}

void CInputScriptPlayer::Fail(const CInputStep& step, const std::string& what) {
    // Only the latest failure is kept.
    m_strFailure = "line " + std::to_string(step.line) + ": " + what;
    QX20::WriteLogLine(nullptr, u"Input script: %s", Utf8ToUtf16(m_strFailure.c_str(), m_strFailure.size()).c_str());
}

bool CInputScriptPlayer::ConditionHolds(const CInputStep& step) {
    CMainLogic* logic = static_cast<CMainLogic*>(g_pMainLogic);
    switch (step.until) {
    case CInputStep::Until::None:
        return true;
    case CInputStep::Until::Log: {
        // A wait looks at the lines written since it began, a check at all.
        const std::u16string wanted = Utf8ToUtf16(step.untilText.c_str(), step.untilText.size());
        // Only the lines still kept are searched.
        const size_t from = step.kind == CInputStep::Kind::Wait ? m_nWaitLogStart : 0;
        for (size_t i = from; i < m_arrLogLines.size(); ++i)
            if (m_arrLogLines[i].find(wanted) != std::u16string::npos)
                return true;
        return false;
    }
    case CInputStep::Until::Pixel: {
        if (!logic || !logic->PeekRenderer())
            return false;
        const POINT p = StepPointToClient(logic->GetMainWindow(), step.pixelX, step.pixelY);
        uint32_t rgb = 0;
        if (!logic->PeekRenderer()->ReadBackBufferPixel(p.x, p.y, &rgb))
            return false;
        // Each of the three colour bytes must lie within the tolerance. With 0x808080 wanted and a
        // tolerance of 4, 0x848080 holds but 0x858080 does not.
        for (int shift = 0; shift < 24; shift += 8) {
            const int have = static_cast<int>((rgb >> shift) & 0xFF);
            const int want = static_cast<int>((step.pixelRgb >> shift) & 0xFF);
            if (std::abs(have - want) > step.pixelTolerance)
                return false;
        }
        return true;
    }
    case CInputStep::Until::File: {
        const std::u16string pattern = Utf8ToUtf16(step.untilText.c_str(), step.untilText.size());
        FindData found;
        FindHandle search = FindFirstFile((m_strUserFolder + u"/*").c_str(), &found);
        // With no file found at all, the condition holds only when a count of 0 is wanted.
        if (search == INVALID_FIND_HANDLE)
            return step.fileCount == 0;
        // Without a count one match is enough; with one, every name is looked at.
        int matches = 0;
        do {
            matches += MatchFilePattern(pattern.c_str(), found.cFileName) ? 1 : 0;
        } while ((step.fileCount >= 0 || matches == 0) && FindNextFile(search, &found));
        FindClose(search);
        return step.fileCount < 0 ? matches > 0 : matches == step.fileCount;
    }
    }
    return false;
}

void CInputScriptPlayer::Send(const CInputStep& step) {
    CMainLogic* logic = static_cast<CMainLogic*>(g_pMainLogic);
    HWND hwnd = logic ? logic->GetMainWindow() : nullptr;
    // Without a main window no input is sent.
    if (!hwnd)
        return;
    const POINT p = StepPointToClient(hwnd, step.x, step.y);
    switch (step.kind) {
    case CInputStep::Kind::Move:
        SendMouseInput(hwnd, MOUSEEVENTF_MOVE, p.x, p.y);
        break;
    case CInputStep::Kind::Click:
        SendMouseInput(hwnd,
                       step.button == 3 ? MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP
                                        : MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP,
                       p.x, p.y);
        break;
    case CInputStep::Kind::Down:
        SendMouseInput(hwnd, MOUSEEVENTF_LEFTDOWN, p.x, p.y);
        break;
    case CInputStep::Kind::Up:
        SendMouseInput(hwnd, MOUSEEVENTF_LEFTUP, p.x, p.y);
        break;
    case CInputStep::Kind::Key: {
        std::vector<uint8_t> keys;
        // Keys go down in order and come up in reverse. "ctrl+s" presses ctrl, presses S, releases
        // S and releases ctrl.
        ParseKeyNames(step.text, &keys);
        for (uint8_t vk : keys)
            keybd_event(vk, 0, 0, 0);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            keybd_event(*it, 0, KEYEVENTF_KEYUP, 0);
        break;
    }
    case CInputStep::Kind::Type:
        SendTextInput(hwnd, step.text.c_str());
        break;
    case CInputStep::Kind::Shot: {
        const std::u16string name = Utf8ToUtf16(step.text.c_str(), step.text.size());
        const std::u16string path = m_strShotFolder + u"/" + name + u".bmp";
        // A shot is saved as folder/name.bmp. If it cannot be saved the script fails, though the
        // step still counts as done.
        if (!logic->PeekRenderer() || !logic->PeekRenderer()->SaveScreenshot(path.c_str()))
            Fail(step, "the frame could not be saved as " + step.text);
        break;
    }
    case CInputStep::Kind::Wait:
    case CInputStep::Kind::Check:
    case CInputStep::Kind::Cpu:
        break;
    }
}

// All steps up to the next wait run within the same call. The return is true while a wait is
// pending and the script has not failed, and false once every step has run or the script has
// failed.
bool CInputScriptPlayer::Turn(double now) {
    while (!Failed() && m_nNext < m_arrSteps.size()) {
        const CInputStep& step = m_arrSteps[m_nNext];
        if (step.kind == CInputStep::Kind::Check) {
            if (!ConditionHolds(step))
                Fail(step, "the check does not hold");
            ++m_nNext;
            continue;
        }
        if (step.kind != CInputStep::Kind::Wait) {
            Send(step);
            ++m_nNext;
            continue;
        }
        // The first turn that meets a wait only records its start and returns, so even a
        // zero-second wait lets the game run one turn.
        if (!m_blWaiting) {
            m_blWaiting = true;
            m_dWaitStart = now;
            // A wait gives the game at least this turn.
            return true;
        }
        const double waited = now - m_dWaitStart;
        // A condition wait ends only when its condition holds, and its seconds are not used. A
        // wait without a condition ends by time alone.
        const bool done = step.until == CInputStep::Until::None ? waited >= step.seconds : ConditionHolds(step);
        if (!done) {
            if (step.until != CInputStep::Until::None && waited > kUntilLimit)
                Fail(step, "waited in vain for its condition");
            return !Failed();
        }
        m_blWaiting = false;
        // Later log waits look only at lines written after this point.
        if (step.until == CInputStep::Until::Log)
            m_nWaitLogStart = m_arrLogLines.size();
        ++m_nNext;
    }
    return false;
}

std::string CInputScriptPlayer::Finish() {
    for (; !Failed() && m_nNext < m_arrSteps.size(); ++m_nNext) {
        const CInputStep& step = m_arrSteps[m_nNext];
        // Finish is called once the game has ended. Plain waits are skipped. Log and file waits,
        // and checks, are tested once and must hold now. Pixel conditions and steps that send
        // input fail.
        if (step.kind == CInputStep::Kind::Wait && step.until == CInputStep::Until::None)
            continue;
        // What the game leaves behind can still be looked at: a wait for the
        // log or a file, such as the line of the game's own exit, holds now
        // or never will.
        const bool waits = step.kind == CInputStep::Kind::Wait;
        const bool afterwards =
            (waits || step.kind == CInputStep::Kind::Check) && step.until != CInputStep::Until::Pixel;
        if (!afterwards)
            Fail(step, "the game ended before this step");
        else if (!ConditionHolds(step))
            Fail(step, waits ? "the game ended before its condition held" : "the check does not hold");
        else if (waits && step.until == CInputStep::Until::Log)
            m_nWaitLogStart = m_arrLogLines.size();
    }
    // The text is empty unless some step failed since Start.
    return m_strFailure;
}
