/*
 * Formats a printf-style line and passes it to the installed sink, or writes it to stderr with a
 * newline when no sink is set.
 */
#include "platform/platform_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace qxplat {

namespace {
std::atomic<PlatformLogSink> g_sink{nullptr};
}

void SetPlatformLogSink(PlatformLogSink sink) { g_sink.store(sink); }

void PlatformLog(const char* format, ...) {
    // vsnprintf cuts longer lines to 2047 characters plus the terminator.
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (PlatformLogSink sink = g_sink.load())
        sink(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

} // namespace qxplat
