// Work split in parts on several threads: every part runs once, on a worker
// numbered below those asked for, and a part's failure reaches the caller
// only after every thread has stopped, with no part started after it.

#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(RunInParts, EveryPartRunsOnceOnAWorkerAsked)
{
    struct Case {
        unsigned workers;
        std::size_t parts;
    };
    for (const Case& c : {Case{1, 50}, Case{4, 1000}, Case{8, 3}, Case{0, 20}, Case{3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.parts << " parts");
        std::vector<std::atomic<int>> runs(c.parts);
        std::atomic<bool> badWorker{false};
        RunInParts(c.workers, c.parts, [&](std::size_t part, unsigned worker) {
            ++runs[part];
            if (worker >= std::max(c.workers, 1u))
                badWorker = true;
        });
        for (std::size_t i = 0; i < c.parts; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
        EXPECT_FALSE(badWorker.load());
    }
}

TEST(RunInParts, AFailureIsThrownOnceEveryThreadHasStopped)
{
    constexpr std::size_t kParts = 400;
    // On one worker the parts run in order: none after the failing one.
    for (const unsigned workers : {4u, 1u}) {
        SCOPED_TRACE(workers);
        std::atomic<int> running{0};
        std::atomic<int> ran{0};
        try {
            RunInParts(workers, kParts, [&](std::size_t part, unsigned) {
                ++running;
                ++ran;
                if (part == 5) {
                    --running;
                    throw std::runtime_error("part 5");
                }
                --running;
            });
            ADD_FAILURE() << "the failure was not thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "part 5");
        }
        EXPECT_EQ(running.load(), 0) << "a part still ran after the call returned";
        if (workers == 1) {
            EXPECT_EQ(ran.load(), 6);
        }
    }
}

// The cores counted are those the process may run on, not all the machine
// has: a process held to one core counts one.
TEST(UsableCores, FollowTheCoresTheProcessMayRunOn)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(UsableCores(), unsigned(CPU_COUNT(&all)));
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const unsigned held = UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(held, 1u);
}

}  // namespace
