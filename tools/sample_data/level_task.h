#pragma once
// What a sample level that is not a puzzle showcase says to the player: its
// task on the in-game frame's message bar as it starts, and captions that
// name what stands on the screen. The playing area keeps clear of the frame
// (the rectangles of puzzle_showcase.h hold for these levels too).

#include <cstdint>

namespace QX20 {
class CGLevelFrame;
} // namespace QX20

namespace sampledata {

// The level says "<level>_task" of "strings.loc" (given here in both
// languages) on the message bar as it starts, as a puzzle showcase says its
// task (AddTaskRule). False when the texts cannot be written.
bool AddLevelTask(QX20::CGLevelFrame* scene, const char16_t* level, const char16_t* english,
                  const char16_t* french);

// A caption of the language's strings (its name is its text id), centred on
// x, its top at y, width wide; drawn, never clicked.
void AddCaption(QX20::CGLevelFrame* scene, const char16_t* textId, float x, float y, uint32_t argb,
                float width = 240.0f);

// The captions' colour: a light grey that no object of the samples uses.
inline constexpr uint32_t kCaptionColor = 0xFFC8C8D0u;

} // namespace sampledata
