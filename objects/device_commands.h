#pragma once
// The commands the code devices (lights, sequence) take: a command event,
// which skips on the skip command, and a command string, whose text the
// device reads. Both are taken (marked processed) whatever they ask.

namespace QX20 {

class CGEvent;
class CGString;

struct CGDeviceCommand {
    // A command event or a command string: the device answers it.
    bool blTaken = false;
    // The skip command.
    bool blSkip = false;
    // A command string's text; valid while the event lives.
    const CGString* pText = nullptr;
};

// What the event asks of a device; any other event (or none) is not taken.
CGDeviceCommand TakeDeviceCommand(CGEvent* event);

} // namespace QX20
