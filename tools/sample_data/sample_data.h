#pragma once
// The sample-data builder: each subsystem contributes one writer of what its
// loaders read, called in order from main with the data folder made current.

#include <string>

namespace sampledata {

// Makes a folder below the data folder (and its parents); true when it exists.
bool MakeFolder(const char16_t* relative);

// Writers, one per subsystem that loads data. Each answers false on any failure.
bool WriteCoreData();
bool WriteSoundData();
bool WritePictureData();
bool WriteFontData();
bool WriteEffectData();

} // namespace sampledata
