#pragma once
// One running copy per user: the first copy holds a lock file and listens on
// a local socket, both in the per-user runtime folder and named after the
// window class. A later copy asks it, by the window title it expects, to
// restore, raise and focus its window; the answer says whether the title
// matched, so a running copy is found only while the titles agree.

namespace qxplat {

// True when a running copy holds the class and its window has this title;
// that copy has then been asked to come to the front. A copy that holds the
// lock but does not answer yet (it is still starting) is given a moment.
bool SignalRunningInstance(const char16_t* className, const char16_t* title);

enum class InstanceClaim {
    Claimed,      // this process is the one copy
    Running,      // another copy holds the lock
    Unavailable,  // no lock can be made here: nothing guards against a second copy
};
// Takes the lock in one step, before the program touches anything of the
// player's: of copies started together exactly one gets it. The holder then
// answers for the first window of the class (none yet: it answers "not
// found" until the window is there). One claim per process.
InstanceClaim TakeSingleInstance(const char16_t* className);
// TakeSingleInstance, answering whether it was claimed.
bool ClaimSingleInstance(const char16_t* className);
void ReleaseSingleInstance();

// Message pump: publishes the window title to the listener and brings the
// window to the front when another copy asked.
void ServeSingleInstanceRequests();

} // namespace qxplat
