#pragma once
// One running copy per user: the first copy holds a lock file and listens on
// a local socket, both in the per-user runtime folder and named after the
// window class. A later copy asks it, by the window title it expects, to
// restore, raise and focus its window; the answer says whether the title
// matched, so a running copy is found only while the titles agree.

namespace qxplat {

// True when a running copy holds the class and its window has this title;
// that copy has then been asked to come to the front.
bool SignalRunningInstance(const char16_t* className, const char16_t* title);
// Makes this process the copy that others find, answering for the first
// window of the class. False when another copy holds the lock or the socket
// cannot be made.
bool ClaimSingleInstance(const char16_t* className);
void ReleaseSingleInstance();

// Message pump: publishes the window title to the listener and brings the
// window to the front when another copy asked.
void ServeSingleInstanceRequests();

} // namespace qxplat
