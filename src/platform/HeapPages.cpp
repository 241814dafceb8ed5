#include "platform/HeapPages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) && defined(__GLIBC__)
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* kSettings = "GLIBC_TUNABLES";
constexpr const char* kHeapPages = "glibc.malloc.hugetlb";
// The allocator asks for large pages only for a growth of its heap of one
// large page or more; grown by its usual 128 KiB at a time, most of a start's
// allocations would come in small pages, a thousand faults more (over ten
// microseconds each on some machines). Grown by 8 MiB at least, the whole
// heap is asked for on large pages; what is never touched costs nothing.
constexpr const char* kHeapStep = "glibc.malloc.top_pad";
constexpr const char* kHeapStepValue = "8388608";

#if defined(__linux__) && defined(__GLIBC__)

// Whether the system gives large pages to memory that asks for them, and
// only to that: with "always" the allocator's memory has them already.
// Read with the system's calls alone: the launcher links no stream library,
// whose set-up would cost more than all the rest of what it does.
bool LargePagesOnRequest()
{
    const int file = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[256];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0)
        return false;
    text[length] = '\0';
    return std::strstr(text, "[madvise]") != nullptr;
}

// The allocator asks for large pages from version 2.35 of the library on.
bool LibraryCanAsk()
{
    int major = 0;
    int minor = 0;
    return std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) == 2
           && (major > 2 || (major == 2 && minor >= 35));
}

#endif

}  // namespace

std::optional<std::string> HeapPagesSettings(const char* present, bool pagesOnRequest, bool libraryCanAsk)
{
    // Asked already (by the first start, or by whoever started the program,
    // whose choice stands either way).
    if (present && std::strstr(present, kHeapPages))
        return std::nullopt;
    if (!pagesOnRequest || !libraryCanAsk)
        return std::nullopt;
    std::string settings = present && *present ? std::string(present) + ":" : std::string();
    settings += kHeapPages;
    settings += "=1";
    // A step given by whoever started the program stands.
    if (!present || !std::strstr(present, kHeapStep)) {
        settings += ":";
        settings += kHeapStep;
        settings += "=";
        settings += kHeapStepValue;
    }
    return settings;
}

std::optional<std::string> LargeHeapPagesSettings()
{
#if defined(__linux__) && defined(__GLIBC__)
    return HeapPagesSettings(std::getenv(kSettings), LargePagesOnRequest(), LibraryCanAsk());
#else
    return std::nullopt;
#endif
}

bool SetLargeHeapPagesSettings()
{
    const std::optional<std::string> settings = LargeHeapPagesSettings();
    return settings && setenv(kSettings, settings->c_str(), 1) == 0;
}

void RestartWithLargeHeapPages(char** argv)
{
#if defined(__linux__) && defined(__GLIBC__)
    if (!argv || !argv[0])
        return;
    const char* found = std::getenv(kSettings);
    const std::optional<std::string> present = found ? std::optional<std::string>(found) : std::nullopt;
    if (!SetLargeHeapPagesSettings())
        return;
    // By the program's own path, so that it keeps its name among the
    // system's processes (the link's name would be "exe").
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // A path that fills the buffer may be cut short: not started again.
    if (length > 0 && length < ssize_t(sizeof path - 1)) {
        path[length] = '\0';
        execv(path, argv);
    }
    // Not started again: go on as before, with the settings as they were.
    if (present)
        setenv(kSettings, present->c_str(), 1);
    else
        unsetenv(kSettings);
#else
    (void)argv;
#endif
}
