#include "core/log.h"

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/file.h"
#include "core/string.h"
#include "platform/file_api.h"
#include "platform/platform_log.h"
#include "platform/text_convert.h"

namespace QX20 {

namespace {

constexpr int kIndentUnits = 512;
constexpr int kLineUnits = 4096;
const uint8_t kByteOrderMark[2] = {0xFF, 0xFE};

// Platform layers may report from their own threads; the log state is shared.
std::recursive_mutex g_logMutex;
thread_local bool t_writing = false;

char16_t* g_pLogFolder = nullptr;
char16_t* g_pDefaultLog = nullptr;
int g_nIndent = 0;
LogLineObserver g_pObserver = nullptr;
bool g_blFilesEnabled = true;
char16_t g_szIndent[kIndentUnits];
char16_t g_szLine[kLineUnits];

// A line written again and again in a row to one file (a failing call
// retried every frame) is kept once: the repeats are only counted, and a count
// line follows when another line comes to that file, the file is reset or the
// log shuts down, and at least every kRepeatFlush repeats so that a run that
// never ends still shows it.
constexpr int kRepeatFlush = 10000;
struct LastLine {
    std::u16string path;  // the file it went to
    std::u16string text;  // its indent and text, as written
    int indent = 0;
    int repeats = 0;
};
// One per log file written since the last reset; a program keeps a few.
std::vector<LastLine> g_LastLines;

LastLine& LastLineOf(const char16_t* path) {
    for (LastLine& last : g_LastLines)
        if (last.path == path)
            return last;
    g_LastLines.push_back(LastLine{path, {}, 0, 0});
    return g_LastLines.back();
}

bool IsFullPath(const char16_t* name) {
    return name[0] == u'/' || name[0] == u'\\' || (name[0] && name[1] == u':');
}

// The file by its full path in the log folder, so that logging never moves the
// current or home folder under a load that is about to happen. Without a log
// folder the name is made full against the current folder now: a repeat count
// written later belongs in the file its lines went to, wherever is current then.
CGString LogPath(const char16_t* name) {
    CGString path;
    if (IsFullPath(name)) {
        path.Assign(name);
    } else if (g_pLogFolder && *g_pLogFolder) {
        path.Assign(g_pLogFolder);
        path.AppendChar(u'\\');
        path.Append(name);
    } else {
        path.Assign(qxplat::GetFullPathName(name).c_str());
    }
    return path;
}

bool CreateWithMark(CGFile& file, const char16_t* path) {
    if (!file.Create(path))
        return false;
    file.Seek(0, 0);
    file.Truncate();
    file.Write(2, kByteOrderMark);
    return true;
}

void AppendToLog(const char16_t* path, const char16_t* units, size_t count) {
    if (!g_blFilesEnabled)
        return;
    CGFile file(qxplat::FILE_SHARE_WRITE);
    if (file.OpenNoSearch(path, qxplat::GENERIC_WRITE) || CreateWithMark(file, path)) {
        file.Seek(2, 0);
        if (count > 0)
            file.Write(static_cast<uint32_t>(count * 2), units);
        file.Close();
    }
}

// Writes the count of the repeats held back, if any.
void FlushRepeats(LastLine& last) {
    if (last.repeats == 0)
        return;
    char16_t line[64];
    FormatString(line, 64, u"\u2026 repeated %d times\r\n", last.repeats);
    last.repeats = 0;
    std::u16string text(static_cast<size_t>(last.indent), u'\t');
    text += line;
    AppendToLog(last.path.c_str(), text.data(), text.size());
}

void FlushAllRepeats() {
    for (LastLine& last : g_LastLines)
        FlushRepeats(last);
    g_LastLines.clear();
}

void PlatformLineToLog(const char* utf8Line) {
    if (t_writing)
        return;  // a platform report from inside a log write would recurse
    const std::u16string line = qxplat::Utf8ToUtf16(utf8Line ? utf8Line : "");
    WriteLogLine(nullptr, u"%s", line.c_str());
}

} // namespace

void SetLogFolder(const char16_t* path) {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    delete[] g_pLogFolder;
    g_pLogFolder = nullptr;
    if (path) {
        // Kept as a full path, so later lines land there whatever folder is current.
        const std::u16string full = qxplat::GetFullPathName(path);
        g_pLogFolder = DuplicateString(full.c_str());
        SetCurrentFolder(path, true);
    }
}

bool ResetLogFile(const char16_t* name, bool makeDefault) {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    const char16_t* chosen = name ? name : u"log.txt";
    if (makeDefault && name) {
        char16_t* copy = DuplicateString(name);
        if (copy) {
            delete[] g_pDefaultLog;
            g_pDefaultLog = copy;
        }
    }
    CGFile file(0);
    const CGString path = LogPath(chosen);
    // What was held back belongs to the file being started afresh, or to another.
    FlushAllRepeats();
    if (!g_blFilesEnabled || !CreateWithMark(file, path.c_str()))
        return false;
    file.Close();
    // From the main log on, the platform layers report here too.
    if (makeDefault && name)
        qxplat::SetPlatformLogSink(PlatformLineToLog);
    return true;
}

void WriteLogLine(const char16_t* name, const char16_t* format, ...) {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    if (t_writing || !format)
        return;
    t_writing = true;

    int indent = g_nIndent > 0 ? g_nIndent : 0;
    if (indent > kIndentUnits - 1)
        indent = kIndentUnits - 1;
    for (int i = 0; i < indent; ++i)
        g_szIndent[i] = u'\t';
    g_szIndent[indent] = 0;

    // Room is kept for CR LF and the terminator; a longer text is cut.
    va_list args;
    va_start(args, format);
    FormatStringV(g_szLine, kLineUnits - 2, format, args);
    va_end(args);
    g_szLine[kLineUnits - 3] = 0;
    int length = static_cast<int>(StrLen16(g_szLine));
    if (length > 0) {
        g_szLine[length++] = u'\r';
        g_szLine[length++] = u'\n';
        g_szLine[length] = 0;
    }

    if (g_pObserver)
        g_pObserver(name, g_szLine);

    const char16_t* chosen = name ? name : (g_pDefaultLog ? g_pDefaultLog : u"log.txt");
    const CGString path = LogPath(chosen);
    std::u16string text(g_szIndent, static_cast<size_t>(indent));
    text.append(g_szLine, static_cast<size_t>(length));
    LastLine& last = LastLineOf(path.c_str());
    // Only whole lines: a text-less call leaves an indent for the next line to continue.
    if (length > 0 && last.text == text) {
        if (++last.repeats >= kRepeatFlush)
            FlushRepeats(last);
    } else {
        FlushRepeats(last);
        AppendToLog(path.c_str(), text.data(), text.size());
        last.text = std::move(text);
        last.indent = indent;
    }
    t_writing = false;
}

void LogIndent() {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    ++g_nIndent;
}

void LogUnindent() {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    --g_nIndent;
}

int GetLogIndent() {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    return g_nIndent;
}

void SetLogLineObserver(LogLineObserver observer) {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    g_pObserver = observer;
}

void ShutdownLog() {
    qxplat::SetPlatformLogSink(nullptr);
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    FlushAllRepeats();
    delete[] g_pLogFolder;
    g_pLogFolder = nullptr;
    delete[] g_pDefaultLog;
    g_pDefaultLog = nullptr;
    g_pObserver = nullptr;
    g_blFilesEnabled = true;
}

void SetLogFilesEnabled(bool enabled) {
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    g_blFilesEnabled = enabled;
}

} // namespace QX20
