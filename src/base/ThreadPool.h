#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

// A fixed set of worker threads that run submitted tasks in the order given.
// Loads, saves and image creation share one (Shared()), created on first use
// and kept for the life of the process, so that no operation pays for
// starting threads.
class ThreadPool {
  public:
    // Up to threads workers: as many as the system lets it start.
    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(workers_.size()); }

    // Runs task on a worker. Tasks must not throw.
    void Submit(std::function<void()> task);

    // Runs part(0) .. part(parts - 1) spread over the workers and the calling
    // thread, and returns when all are done. When a part throws, the parts
    // not yet begun are left out and the first exception is rethrown here.
    void ForEach(std::size_t parts, const std::function<void(std::size_t)>& part);

    // min(processors this process may run on, 16) threads. A forked child
    // gets a pool of its own (the parent's threads do not exist in it).
    static ThreadPool& Shared();

    // Processors this process may run on.
    static unsigned AvailableProcessors();

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::latch started_;
    std::vector<std::thread> workers_;
};

} // namespace quillon
