/*
 * Spreads numbered parts of work over the calling thread and some helpers, which all draw the next
 * part from one atomic counter until it reaches the end.
 */
#include "platform/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void RunInParts(unsigned workers, std::size_t parts, const std::function<void(std::size_t, unsigned)>& work)
{
    // Between one worker and one per part: 8 workers for 3 parts become 3, and 0 workers become 1.
    workers = unsigned(std::min<std::size_t>(std::max(workers, 1u), std::max<std::size_t>(parts, 1)));
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&](unsigned worker) {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < parts;)
                work(i, worker);
        } catch (...) {
            // Several parts may fail at once; the lock lets the first one in keep its exception.
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next.store(parts);   // the others stop at their next part
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(workers - 1);
    for (unsigned w = 1; w < workers; ++w) {
        try {
            helpers.emplace_back(run, w);
        } catch (const std::system_error&) {
            break;   // fewer helpers: this thread takes what is left
        }
    }
    run(0);
    // The helpers use this function's locals by reference, so all are joined before it returns or
    // rethrows.
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

