#pragma once
// The platform layers sit below the engine's log, so they report through a
// sink that the engine installs once its log is up. Until then lines go to stderr.

namespace qxplat {

using PlatformLogSink = void (*)(const char* utf8Line);

void SetPlatformLogSink(PlatformLogSink sink);  // null restores stderr
void PlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace qxplat
