// The C library's settings the program starts again with to have its
// allocator's memory on large pages.

#include "platform/HeapPages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// What is present stays first and missing settings are appended after a colon. A top_pad already
// given keeps its value, even 0, while a hugetlb already given, 1 or 0, means no new start. That
// stops the second start from asking for a third.
TEST(HeapPages, SettingsToStartAgainWith)
{
    struct Case {
        const char* name;
        // Null and empty text give the same result, with no leading colon.
        const char* present;
        bool onRequest;
        bool canAsk;
        // Empty when the program should carry on without starting again.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"no settings", nullptr, true, true, "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608"},
        {"empty settings", "", true, true, "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608"},
        {"other settings kept first", "glibc.malloc.arena_max=2", true, true,
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608"},
        {"a heap step given stands", "glibc.malloc.top_pad=65536", true, true,
         "glibc.malloc.top_pad=65536:glibc.malloc.hugetlb=1"},
        {"a heap step given among others stands", "glibc.malloc.top_pad=0:glibc.malloc.arena_max=2", true, true,
         "glibc.malloc.top_pad=0:glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"asked already (a second start)", "glibc.malloc.hugetlb=1", true, true, std::nullopt},
        {"refused by whoever started it", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", true, true,
         std::nullopt},
        {"no large pages on request", nullptr, false, true, std::nullopt},
        {"a library that cannot ask", nullptr, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional equals only another empty one, so a returned empty string would not
        // pass for no restart.
        EXPECT_EQ(HeapPagesSettings(c.present, c.onRequest, c.canAsk), c.expected);
    }
}

}  // namespace
