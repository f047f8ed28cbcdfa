#pragma once
// Names of the files the game makes in the per-user folder.

#include "core/string.h"

// `head` + `tail` when no such file is there yet, else `head` + "_" + n +
// `tail` for the first n up to 1000 that is free: two files made within one
// millisecond of each other get the same time suffix, and the second must not
// replace the first. False when every one is taken; `name` then holds the last
// one tried.
bool MakeFreeFileName(const QX20::CGString& head, const char16_t* tail, QX20::CGString* name);
