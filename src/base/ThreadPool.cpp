#include "base/ThreadPool.h"

#include "base/EndSignals.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>
#include <new>
#include <sched.h>
#include <system_error>
#include <unistd.h>

namespace quillon {

namespace {
constexpr unsigned kMaxThreads = 16;
}

ThreadPool::ThreadPool(unsigned threads) : started_(threads) {
    // The workers hold back the signals that end the program (a thread
    // inherits the mask of the one that starts it), so that those reach the
    // main thread, the one that can hold them back while a save creates or
    // renames its temporary file.
    const EndSignalsHeldBack held;
    // A process limit or a full address space may refuse some threads: the
    // pool works with those it got, or with none (every ForEach then runs on
    // the caller alone). Ending the program would lose the user's image.
    unsigned refused = threads;
    try {
        workers_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) {
            workers_.emplace_back([this] {
                started_.count_down();
                Work();
            });
            --refused;
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    started_.count_down(refused);
    // A thread that is still starting may hold a lock of the allocator; a
    // process that forks then (the fault tests do) would find it held for
    // ever in the child. Once every worker waits for work, none holds one.
    started_.wait();
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) {
        t.join();
    }
}

void ThreadPool::Submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void ThreadPool::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) {
                return; // stopping, and nothing left to do
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void ThreadPool::ForEach(std::size_t parts, const std::function<void(std::size_t)>& part) {
    if (parts == 0) {
        return;
    }
    // Workers and the caller take parts from one counter, so a busy worker
    // delays nothing.
    std::atomic<std::size_t> next{0};
    const auto helpers = std::min<std::size_t>(size(), parts - 1);
    std::latch done(static_cast<std::ptrdiff_t>(helpers));
    // A part that throws (out of memory) ends the parts not yet begun; the
    // first exception goes to the caller once every worker is done.
    std::mutex failedMutex;
    std::exception_ptr failed;
    const auto takeParts = [&] {
        for (std::size_t i = next++; i < parts; i = next++) {
            try {
                part(i);
            } catch (...) {
                next = parts;
                const std::lock_guard lock(failedMutex);
                if (!failed) {
                    failed = std::current_exception();
                }
            }
        }
    };
    for (std::size_t h = 0; h < helpers; ++h) {
        Submit([&] {
            takeParts();
            done.count_down();
        });
    }
    takeParts();
    done.wait();
    if (failed) {
        std::rethrow_exception(failed);
    }
}

unsigned ThreadPool::AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

ThreadPool& ThreadPool::Shared() {
    static std::mutex mutex;
    static ThreadPool* pool = nullptr;
    static pid_t owner = 0;
    std::lock_guard lock(mutex);
    if (pool == nullptr || owner != getpid()) {
        // In a forked child the old pool's threads are gone and its lock may
        // be held: it is left alone, not destroyed. Without memory for a
        // pool, the callers do their work alone.
        static ThreadPool none(0);
        pool = new (std::nothrow) ThreadPool(std::min(AvailableProcessors(), kMaxThreads));
        if (pool == nullptr) {
            pool = &none;
        }
        owner = getpid();
    }
    return *pool;
}

} // namespace quillon
