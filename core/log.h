#pragma once
// The diagnostic log: UTF-16 text files with a byte-order mark, one formatted
// line per call, each call opening and closing the file so that the log is
// complete up to its last line whatever happens to the program.

namespace QX20 {

// Keeps a copy of the folder and makes it the current and home folder.
void SetLogFolder(const char16_t* path);
// Starts the file afresh (byte-order mark only). With makeDefault and a name,
// the name becomes the default log. Answers whether the file could be created.
bool ResetLogFile(const char16_t* name, bool makeDefault);
// Appends one line: a TAB per indent level, the text formatted like wide
// printf (%s takes a char16_t*), and CR LF when the text is not empty. The
// file is the name given, else the default log, else "log.txt", in the log
// folder when one is set. The current and home folders are left alone.
void WriteLogLine(const char16_t* name, const char16_t* format, ...);
void LogIndent();
void LogUnindent();
int GetLogIndent();

// Receives (the name argument of the call, the line without its indent).
using LogLineObserver = void (*)(const char16_t* name, const char16_t* line);
void SetLogLineObserver(LogLineObserver observer);

// Off: lines reach the observer only and no file is made or written, for a
// program that has no folder of its own to log in (on again at shutdown).
void SetLogFilesEnabled(bool enabled);

// Frees the folder and default name and removes the observer.
void ShutdownLog();

} // namespace QX20
