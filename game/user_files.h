#pragma once
// Names of the files the game makes in the per-user folder.

#include <functional>

#include "core/string.h"

// `head` + `tail` when no such file is there yet, else `head` + "_" + n +
// `tail` for the first n up to 1000 that is free: two files made within one
// millisecond of each other get the same time suffix, and the second must not
// replace the first. False when every one is taken; `name` then holds the last
// one tried.
bool MakeFreeFileName(const QX20::CGString& head, const char16_t* tail, QX20::CGString* name);

// A unit of a name that stands for a file of the per-user folder itself: no
// separator, drive colon or control character, which would take the name to
// another place or none.
bool IsBareNameUnit(char16_t c);
// A non-empty name of bare-name units only.
bool IsBareFileName(const char16_t* name);

// Makes the per-user folder current and hands `visit` the name of every file
// there that matches `pattern` (folders of a matching name are passed over).
// Only bare names are handed on: the file calls would take any other name to
// a place outside the folder. False, visiting nothing, when there is no
// per-user folder to enter. The names are listed before the first visit, so a
// visit may delete its file.
bool ForEachUserFile(const char16_t* pattern, const std::function<void(const char16_t* name)>& visit);
