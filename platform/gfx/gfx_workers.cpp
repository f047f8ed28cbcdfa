#include "platform/gfx/gfx_workers.h"
#include "platform/time.h"

#include <algorithm>
#include <cstdlib>

namespace qxplat {

namespace {

// More threads than this gain nothing on the scenes drawn here: the bands get
// too thin for their share of the per-primitive set-up.
constexpr int kMaxDefaultThreads = 4;
constexpr int kMaxThreads = 16;

} // namespace

GfxBandWorkers::GfxBandWorkers(int threads) {
    threads = std::clamp(threads, 1, kMaxThreads);
    for (int i = 1; i < threads; ++i) m_threads.emplace_back([this] {
        qxplat::EnterProcessAffinity();  // not the pinned main thread's one processor
        Loop();
    });
}

GfxBandWorkers::~GfxBandWorkers() {
    Wait();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
}

void GfxBandWorkers::Start(std::function<void(int)> job, int bands) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = std::move(job);
        m_bands = std::max(bands, 0);
        m_next = 0;
        m_finished = 0;
    }
    // The caller takes a band itself in Wait: wake one thread for each band
    // beyond that, so a job of one band wakes none.
    const int wake = std::min(std::max(bands, 0) - 1, static_cast<int>(m_threads.size()));
    for (int i = 0; i < wake; ++i) m_wake.notify_one();
}

void GfxBandWorkers::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (RunNextBand(lock)) {
    }
    m_done.wait(lock, [this] { return m_finished == m_bands; });
    m_job = nullptr;
}

bool GfxBandWorkers::RunNextBand(std::unique_lock<std::mutex>& lock) {
    if (m_next >= m_bands) return false;
    int band = m_next++;
    const std::function<void(int)>& job = m_job;  // stays put until every band is done
    lock.unlock();
    job(band);
    lock.lock();
    if (++m_finished == m_bands) m_done.notify_all();
    return true;
}

void GfxBandWorkers::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_next < m_bands; });
        if (m_stop) return;
        RunNextBand(lock);
    }
}

int GfxDefaultRasterThreads() {
    if (const char* env = std::getenv("QX_GFX_THREADS")) {
        int n = std::atoi(env);
        if (n >= 1) return std::min(n, kMaxThreads);
    }
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, kMaxDefaultThreads);
}

} // namespace qxplat
