#include "base/ThreadPool.h"

#include "image/SharedState.h"
#include "support/ForkedChild.h"
#include "support/Sanitized.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quillon::test {
namespace {

TEST(ThreadPool, ForEachRunsEveryPartOnce) {
    for (const std::size_t parts :
         {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
        std::vector<std::atomic<int>> seen(parts);
        ThreadPool::Shared().ForEach(parts, [&](std::size_t i) { ++seen[i]; });
        for (std::size_t i = 0; i < parts; ++i) {
            ASSERT_EQ(seen[i].load(), 1) << i << " of " << parts;
        }
    }
}

TEST(ThreadPool, ForkedChildGetsAPoolOfItsOwn) {
    ThreadPool::Shared().ForEach(4, [](std::size_t) {}); // the parent's pool exists
    const ChildReport r = RunInChild([] {
        std::atomic<int> sum{0};
        ThreadPool::Shared().ForEach(100, [&](std::size_t i) { sum += static_cast<int>(i); });
        return std::to_string(sum.load());
    });
    ASSERT_EQ(r.end, ChildReport::End::Returned);
    EXPECT_EQ(r.text, "4950");
}

// A part that throws (out of memory in a worker) must not end the program:
// the parts not yet begun are left out and the caller gets the exception.
TEST(ThreadPool, APartThatThrowsReachesTheCaller) {
    EXPECT_THROW(ThreadPool::Shared().ForEach(1000,
                                              [](std::size_t i) {
                                                  if (i == 10) {
                                                      throw std::bad_alloc();
                                                  }
                                              }),
                 std::bad_alloc);
    // And the pool goes on working.
    std::atomic<int> sum{0};
    ThreadPool::Shared().ForEach(100, [&](std::size_t i) { sum += static_cast<int>(i); });
    EXPECT_EQ(sum.load(), 4950);
}

// "threads N sum S" of a pool of 64 made after limit() and a ForEach over it.
// (A forked child reuses the stacks of its parent's threads without mapping
// them anew: more threads than the parent has are asked for.)
std::string PoolUnder(const std::function<bool()>& limit) {
    if (!limit()) {
        return "cannot set the limit";
    }
    ThreadPool pool(64);
    std::atomic<int> sum{0};
    pool.ForEach(100, [&](std::size_t i) { sum += static_cast<int>(i); });
    return "threads " + std::to_string(pool.size()) + " sum " + std::to_string(sum.load());
}

// No thread may be started (a process limit): the pool has none and its work
// runs on the caller. An image large enough for the shared pool starts it
// under that limit too.
TEST(ThreadPool, WithoutThreadsRunsOnTheCaller) {
    const ChildReport r = RunInChild(
        [] {
            std::string out = PoolUnder([] {
                const rlimit none{1, 1};
                return setrlimit(RLIMIT_NPROC, &none) == 0;
            });
            SharedState state;
            out += state.NewImage(0, 0x1FFFFFF) && *state.Buffer.At(0x1FFFFFF) == kBlankByte
                       ? " | image"
                       : " | no image";
            return out;
        },
        true);
    if (r.end == ChildReport::End::CannotDropPrivileges) {
        GTEST_SKIP() << "root is not held to a process limit, and cannot become nobody here";
    }
    ASSERT_EQ(r.end, ChildReport::End::Returned) << "signal " << r.signal;
    EXPECT_EQ(r.text, "threads 0 sum 4950 | image");
}

// Room for a few thread stacks only: the pool works with the threads it got.
TEST(ThreadPool, WithSomeThreadsWorksWithThose) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers' allocator cannot run under an address space limit";
    }
    const ChildReport r = RunInChild([] {
        return PoolUnder([] {
            const rlimit room{AddressSpaceBytes() + (rlim_t{40} << 20), RLIM_INFINITY};
            return setrlimit(RLIMIT_AS, &room) == 0;
        });
    });
    ASSERT_EQ(r.end, ChildReport::End::Returned) << "signal " << r.signal;
    const std::string prefix = "threads ";
    ASSERT_EQ(r.text.rfind(prefix, 0), 0U) << r.text;
    const int threads = std::stoi(r.text.substr(prefix.size()));
    EXPECT_GT(threads, 0) << r.text;
    EXPECT_LT(threads, 64) << r.text;
    EXPECT_NE(r.text.find(" sum 4950"), std::string::npos) << r.text;
}

} // namespace
} // namespace quillon::test
