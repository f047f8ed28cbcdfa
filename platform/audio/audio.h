#pragma once
// The audio output the sound manager plays through: one global mixer with
// samples (decoded once, several overlapping playbacks), streams (decoded
// incrementally from memory the caller keeps), channels with volume slides and
// slide-end syncs, and global pause / resume. Output goes to the default SDL
// audio device at the rate given to AudioInit; AudioInitNoDevice runs the same
// mixer without a device so that tests pull mixed frames with AudioRender.
//
// Handles are non-zero 32-bit values; 0 means failure. Every call is safe from
// any thread. Sync callbacks run on the mixing thread (or on the thread that
// calls AudioRender; a zero-length slide's on its caller's) with no mixer lock
// held, so a callback may call any function here except AudioFree.

#include <cstdint>

#include "platform/win_types.h"

namespace qxplat {

using AudioHandle = uint32_t;

// AudioSampleLoad flags.
constexpr uint32_t kAudioSampleLoop = 0x4;          // new playbacks loop
constexpr uint32_t kAudioSampleOverVol = 0x10000;   // all busy: take over the quietest playback
constexpr uint32_t kAudioSampleOverPos = 0x20000;   // all busy: take over the longest-playing one
constexpr uint32_t kAudioUnicode = 0x80000000;      // file names are UTF-16 (no effect from memory)

// AudioChannelFlags bits.
constexpr uint32_t kAudioChannelLoop = 0x4;

// Channel attributes.
constexpr uint32_t kAudioAttribVolume = 2;

// AudioChannelSetPosition / GetPosition modes.
constexpr uint32_t kAudioPosByte = 0;

// AudioChannelIsActive answers.
constexpr uint32_t kAudioActiveStopped = 0;
constexpr uint32_t kAudioActivePlaying = 1;
constexpr uint32_t kAudioActiveStalled = 2;
constexpr uint32_t kAudioActivePaused = 3;

// Sync types; kAudioSyncMixTime may be or-ed in and changes nothing here,
// since every sync is called from the mixing side anyway.
constexpr uint32_t kAudioSyncEnd = 2;           // a non-looping channel played to its end
constexpr uint32_t kAudioSyncSlide = 5;         // an attribute slide ended
constexpr uint32_t kAudioSyncMixTime = 0x40000000;

// Error codes of AudioErrorGetCode.
enum AudioError : int32_t {
    kAudioOk = 0,
    kAudioErrInit,      // not initialised
    kAudioErrAlready,   // already initialised
    kAudioErrDevice,    // no output device
    kAudioErrHandle,    // invalid handle
    kAudioErrIllParam,  // bad argument
    kAudioErrFormat,    // unsupported or damaged data
    kAudioErrPosition,  // position out of range
    kAudioErrNoChan,    // no free channel for a sample playback
    kAudioErrMem,       // out of memory
    kAudioErrNotAvail,  // not available (e.g. file input)
};

using AudioSyncProc = void (*)(uint32_t sync, AudioHandle channel, uint32_t data, void* user);

// The most a sample may take once decoded (stereo floats, 8 bytes a frame:
// some three minutes at 44100 Hz); a longer sound fails with kAudioErrMem and
// belongs in a stream.
constexpr uint64_t kAudioMaxSampleBytes = uint64_t{64} << 20;

// Output. AudioInit opens the default device (device -1) with stereo output at
// `freq` Hz; false when there is no device (the program then runs silent).
bool AudioInit(int32_t device, uint32_t freq, uint32_t flags, HWND window, const void* classId);
// A mixer without a device; frames are produced only by AudioRender.
bool AudioInitNoDevice(uint32_t freq);
// Mixes `frames` stereo frames (interleaved floats) and then calls the syncs
// that became due. Only with AudioInitNoDevice.
bool AudioRender(float* out, uint32_t frames);
bool AudioFree();    // frees every sample and stream and closes the device
bool AudioStart();   // resumes the whole output
bool AudioPause();   // pauses the whole output; channels keep their state
bool AudioIsPaused();  // the whole output is paused (false when not initialised)
int32_t AudioErrorGetCode();  // of the calling thread's last call

// Test switch: the next AudioInit calls fail as if there were no device.
void AudioSetFailInit(bool fail);

// The length in seconds of a sound file held in memory, as its data states
// it; needs no output, so a program that runs silent still knows how long
// its sounds last. Negative when the data is none this layer reads.
double AudioDataSeconds(const void* data, uint64_t length);

// Samples: the data is decoded at once and not referenced afterwards.
AudioHandle AudioSampleLoad(bool memory, const void* data, uint64_t offset, uint32_t length,
                            uint32_t maxPlaybacks, uint32_t flags);
bool AudioSampleFree(AudioHandle sample);   // also frees its channels
// A channel for a new playback: an existing idle one (reset), a new one while
// fewer than the maximum exist, or one taken over per the sample's flags.
AudioHandle AudioSampleGetChannel(AudioHandle sample, bool onlyNew);

// Streams: decoded while playing from `data`, which must outlive the stream.
AudioHandle AudioStreamCreateFile(bool memory, const void* data, uint64_t offset, uint64_t length,
                                  uint32_t flags);
bool AudioStreamFree(AudioHandle stream);

// Channels (a sample channel or a stream).
bool AudioChannelPlay(AudioHandle channel, bool restart);
bool AudioChannelStop(AudioHandle channel);
bool AudioChannelPause(AudioHandle channel);
bool AudioChannelSetPosition(AudioHandle channel, uint64_t pos, uint32_t mode);
uint64_t AudioChannelGetPosition(AudioHandle channel, uint32_t mode);  // UINT64_MAX on error
uint64_t AudioChannelGetLength(AudioHandle channel, uint32_t mode);    // UINT64_MAX on error
// Positions count bytes of 16-bit PCM at the source's own rate and channel count.
uint64_t AudioChannelSeconds2Bytes(AudioHandle channel, double seconds);
double AudioChannelBytes2Seconds(AudioHandle channel, uint64_t bytes);  // negative on error
// Sets the bits of `mask` to those of `flags`; answers the new flags, or
// 0xFFFFFFFF for a bad handle.
uint32_t AudioChannelFlags(AudioHandle channel, uint32_t flags, uint32_t mask);
uint32_t AudioChannelIsActive(AudioHandle channel);
// Volume is 0..1; setting it ends a running slide without its syncs.
bool AudioChannelSetAttribute(AudioHandle channel, uint32_t attrib, float value);
bool AudioChannelGetAttribute(AudioHandle channel, uint32_t attrib, float* value);
// Slides while the channel plays, and the channel's slide syncs fire once when
// the slide ends. 0 ms sets the value at once and calls the slide syncs on the
// calling thread before returning.
bool AudioChannelSlideAttribute(AudioHandle channel, uint32_t attrib, float value, uint32_t milliseconds);
uint32_t AudioChannelSetSync(AudioHandle channel, uint32_t type, uint64_t param, AudioSyncProc proc,
                             void* user);
bool AudioChannelRemoveSync(AudioHandle channel, uint32_t sync);

} // namespace qxplat
