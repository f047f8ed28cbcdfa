/*
 * Keeps one running copy per user by pairing an exclusive flock on a lock file with a Unix stream
 * socket, both named after the window class. TakeSingleInstance takes the lock, removes any stale
 * socket, binds, and starts a listener thread. That thread answers one newline-terminated title
 * per connection with "1" or "0". ServeSingleInstanceRequests runs on the main loop: it refreshes
 * the title the thread compares against and performs the raise that the thread only flags.
 * SignalRunningInstance is the client side: it probes the lock without keeping it, then connects
 * with retries. ReleaseSingleInstance wakes the thread through a pipe, joins it and closes every
 * descriptor.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/folders.h"
#include "platform/platform_log.h"
#include "platform/text_convert.h"
#include "platform/window.h"

namespace qxplat {

namespace {

// ReadLine checks this only after appending each chunk of up to 256 bytes, so a line that ends in
// the last chunk can run about 256 bytes past this before being refused.
constexpr size_t kMaxRequest = 4096;
// Applies to each wait for data in ReadLine, not to the whole line, so a peer that keeps sending
// bytes keeps the read going.
constexpr int kAnswerTimeoutMs = 3000;
// 40 tries 50 ms apart give a holder that is still starting about 2 seconds to begin listening.
constexpr int kConnectAttempts = 40;
constexpr useconds_t kConnectPauseUs = 50000;

// State shared by the main thread and the listener thread. Descriptors and the path are set before
// the thread starts and closed only after it is joined. The title and hasWindow cross threads
// under the mutex. raiseRequested is the one flag the thread sets for the main thread to consume.
struct Listener {
    std::u16string className;
    int lockFd = -1;
    int listenFd = -1;
    // A byte written to stopPipe[1] wakes the poll in Listen, which watches the read end alongside
    // listenFd.
    int stopPipe[2] = {-1, -1};
    std::string socketPath;
    std::thread thread;
    std::mutex mutex;
    std::string publishedTitle;  // UTF-8, under mutex
    bool hasWindow = false;      // under mutex
    std::atomic<bool> raiseRequested{false};
};

// The process's single claim: non-null from a successful TakeSingleInstance until
// ReleaseSingleInstance, and its presence makes a second claim return Unavailable.
Listener* g_listener = nullptr;

// Class names become file names: keep them tame.
std::string BaseName(const char16_t* className) {
    std::string name = Utf16ToUtf8(className);
    for (char& ch : name)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-'))
            ch = '_';
    // Example: class u"My App" for uid 1000 gives "<runtime folder>/My_App-1000"; the uid suffix
    // keeps two users' names apart within one folder.
    return Utf16ToUtf8(GetRuntimeFolder()) + "/" + name + "-" + std::to_string(getuid());
}

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a path exactly sizeof sun_path bytes long
    // is refused.
    if (path.size() >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a peer that has hung up give EPIPE here instead of raising SIGPIPE in
        // the process.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes sent counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads up to a newline; false on timeout, close or an overlong line.
bool ReadLine(int fd, std::string* line) {
    line->clear();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, kAnswerTimeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        // Zero means the wait timed out with no data.
        if (r <= 0)
            return false;
        char buffer[256];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        line->append(buffer, static_cast<size_t>(n));
        const size_t nl = line->find('\n');
        if (nl != std::string::npos) {
            // Anything after the newline is discarded; each connection carries one line.
            line->resize(nl);
            return true;
        }
        if (line->size() > kMaxRequest)
            return false;
    }
}

// Serves one connection. It reads the title and compares it, under the mutex, with what the main
// thread last published. On a match it flags a raise, then replies "1\n" or "0\n". A failed read
// closes without any reply, which the client reads as not found.
void Answer(Listener* l, int client) {
    std::string title;
    if (!ReadLine(client, &title))
        return;
    bool match = false;
    {
        std::lock_guard<std::mutex> lock(l->mutex);
        match = l->hasWindow && title == l->publishedTitle;
    }
    if (match)
        l->raiseRequested.store(true);
    // The flag is set before the reply, so a client that sees "1" knows the raise is already
    // pending for the next ServeSingleInstanceRequests.
    WriteAll(client, match ? "1\n" : "0\n", 2);
}

// Clients are served one at a time on this thread, so a slow client delays the next by up to
// kAnswerTimeoutMs per read.
void Listen(Listener* l) {
    for (;;) {
        pollfd fds[2] = {{l->listenFd, POLLIN, 0}, {l->stopPipe[0], POLLIN, 0}};
        int r = poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        // A poll error, or any activity on the stop pipe (a byte or a closed write end), ends the
        // thread.
        if (r < 0 || (fds[1].revents & (POLLIN | POLLHUP)))
            return;
        if (fds[0].revents & POLLIN) {
            int client = accept4(l->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Answer(l, client);
                close(client);
            }
        }
    }
}

// Leaves -1 behind, so a second CloseFd on the same field does nothing.
void CloseFd(int* fd) {
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

// Looks up the first window of the class; with none, hasWindow is false and every request gets "0"
// whatever its title.
void Publish(Listener* l) {
    HWND w = FindWindow(l->className.c_str(), nullptr);
    std::string title = w ? Utf16ToUtf8(GetWindowText(w)) : std::string();
    std::lock_guard<std::mutex> lock(l->mutex);
    l->hasWindow = w != nullptr;
    l->publishedTitle = std::move(title);
}

} // namespace

bool SignalRunningInstance(const char16_t* className, const char16_t* title) {
    if (!className || !className[0])
        return false;
    const std::string base = BaseName(className);
    // Nobody holds the lock: no copy runs (a socket left by a crash is stale).
    int lockFd = open((base + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    // Without the file, no copy has ever claimed this name here, so none can be running.
    if (lockFd < 0)
        return false;
    // Winning the lock means no process holds it; closing drops it at once, since this process is
    // only asking.
    const bool free = flock(lockFd, LOCK_EX | LOCK_NB) == 0;
    close(lockFd);
    if (free)
        return false;
    sockaddr_un addr;
    if (!MakeAddress(base + ".sock", &addr))
        return false;
    // The holder takes its lock before it listens: a copy started with it
    // may find the lock taken and nobody answering yet.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // The connect fails while the holder has the lock but has not yet bound and listened,
        // which is the gap the retries wait out.
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const std::string request = Utf16ToUtf8(title ? title : u"") + "\n";
            std::string answer;
            // Anything but exactly "1" counts as not found: a mismatch, a timeout or a closed
            // connection.
            const bool found = WriteAll(fd, request.data(), request.size()) && ReadLine(fd, &answer) && answer == "1";
            close(fd);
            return found;
        }
        close(fd);
        usleep(kConnectPauseUs);
    }
    return false;
}

InstanceClaim TakeSingleInstance(const char16_t* className) {
    if (g_listener || !className || !className[0])
        return InstanceClaim::Unavailable;
    auto* l = new Listener;
    l->className = className;
    const std::string base = BaseName(className);
    l->socketPath = base + ".sock";
    // Opening (or making) the file and locking it is one step that only one
    // process can win; whoever checked before without locking could lose it.
    l->lockFd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (l->lockFd < 0) {
        PlatformLog("ClaimSingleInstance: the lock file cannot be opened (%s.lock): %s", base.c_str(), std::strerror(errno));
        delete l;
        return InstanceClaim::Unavailable;
    }
    if (flock(l->lockFd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK is the only error that means another process holds the lock; any other error
        // means locking cannot work here.
        const bool held = errno == EWOULDBLOCK;
        if (!held)
            PlatformLog("ClaimSingleInstance: the lock cannot be taken (%s.lock): %s", base.c_str(), std::strerror(errno));
        CloseFd(&l->lockFd);
        delete l;
        return held ? InstanceClaim::Running : InstanceClaim::Unavailable;
    }
    // We hold the lock, so a socket file there is a crashed copy's. A socket
    // that cannot listen leaves the lock held: later copies still stop, they
    // only cannot raise this one.
    unlink(l->socketPath.c_str());
    sockaddr_un addr;
    const char* failure = nullptr;
    if (!MakeAddress(l->socketPath, &addr)) {
        failure = "the socket path is too long";
    } else {
        l->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (l->listenFd < 0 || bind(l->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(l->listenFd, 4) != 0 || pipe2(l->stopPipe, O_CLOEXEC) != 0)
            failure = "the socket cannot listen";
    }
    if (failure) {
        PlatformLog("ClaimSingleInstance: %s (%s): %s", failure, l->socketPath.c_str(), std::strerror(errno));
        CloseFd(&l->listenFd);
        CloseFd(&l->stopPipe[0]);
        CloseFd(&l->stopPipe[1]);
    } else {
        // The title is published before the thread starts, so the first request is compared with
        // the current window state.
        Publish(l);
        l->thread = std::thread(Listen, l);
    }
    // Set on both paths, so the lock stays held and ReleaseSingleInstance later frees it even
    // without a listener.
    g_listener = l;
    return InstanceClaim::Claimed;
}

bool ClaimSingleInstance(const char16_t* className) { return TakeSingleInstance(className) == InstanceClaim::Claimed; }

void ReleaseSingleInstance() {
    Listener* l = g_listener;
    if (!l)
        return;
    g_listener = nullptr;
    // A joinable thread marks a working listener. The stop byte must be written before join, or
    // join would wait forever in poll.
    if (l->thread.joinable()) {
        const char stop = 1;
        if (write(l->stopPipe[1], &stop, 1) < 0)
            PlatformLog("ReleaseSingleInstance: could not stop the listener");
        l->thread.join();
        // The socket file is removed before the lock is closed at the end, so a new copy can only
        // claim once the old socket is gone.
        unlink(l->socketPath.c_str());
    }
    CloseFd(&l->listenFd);
    CloseFd(&l->stopPipe[0]);
    CloseFd(&l->stopPipe[1]);
    CloseFd(&l->lockFd);
    delete l;
}

// Called from the main loop. It republishes the title on every call, so a newly created or renamed
// window starts matching. The exchange clears the flag, so several requests between calls cause
// one raise.
void ServeSingleInstanceRequests() {
    Listener* l = g_listener;
    if (!l)
        return;
    Publish(l);
    if (l->raiseRequested.exchange(false))
        if (HWND w = FindWindow(l->className.c_str(), nullptr))
            SetForegroundWindow(w);
}

} // namespace qxplat
