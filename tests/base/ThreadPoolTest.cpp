#include "base/ThreadPool.h"

#include "support/ForkedChild.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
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

} // namespace
} // namespace quillon::test
