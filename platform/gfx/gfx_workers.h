#pragma once
// The device's raster threads: a small pool that runs one job over numbered
// bands of the render target. Start hands the bands out and returns at once;
// Wait takes bands itself until none is left, then returns when every band is
// done. One caller (the device's thread) starts and waits, and counts as one
// of the threads: a pool of n runs n - 1 threads of its own.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qxplat {

class GfxBandWorkers {
public:
    explicit GfxBandWorkers(int threads);
    ~GfxBandWorkers();
    GfxBandWorkers(const GfxBandWorkers&) = delete;
    GfxBandWorkers& operator=(const GfxBandWorkers&) = delete;

    int Threads() const { return static_cast<int>(m_threads.size()) + 1; }
    // Runs job(0) .. job(bands - 1), each once, on the pool. A job started before
    // must have been waited for.
    void Start(std::function<void(int band)> job, int bands);
    // Returns when the started job has run on every band (at once when none was started).
    void Wait();

private:
    void Loop();
    // Runs the job's next band with the lock held on entry and exit; false when none is left.
    bool RunNextBand(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a job was started, or the pool stops
    std::condition_variable m_done;  // the last band of a job finished
    std::function<void(int)> m_job;
    int m_bands = 0;
    int m_next = 0;      // next band to hand out
    int m_finished = 0;  // bands done
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Raster threads a new device uses: the environment's QX_GFX_THREADS when set
// (1 draws on the caller's thread alone), else the processor's cores, at most 4.
int GfxDefaultRasterThreads();

} // namespace qxplat
