#pragma once
// The memory allocator's own memory on large pages. A large drawing's
// objects are a hundred megabytes or more taken at once (when it is opened,
// or rebuilt by its first undo), and on some machines every 4 KiB page costs
// over ten microseconds the first time it is touched: a second and more for
// such a step, against a few tens of milliseconds in 2 MiB pages. The C
// library takes that choice only from its environment when the program
// starts, so the program is started through a small launcher without Qt
// (solvane-launcher) that sets it; a program started directly starts itself
// again once with it, which costs a second load of everything it links.

#include <optional>
#include <string>

// Starts the program again, once, at its very beginning, with the C library
// told to ask for large pages for the allocator's memory, when the system
// gives large pages on request and the library knows how to ask. Returns
// (changing nothing) when it is already so, when it cannot be done, or when
// starting again fails. Call it first thing in main, before any thread or
// window exists. argv: main's, null-terminated.
void RestartWithLargeHeapPages(char** argv);

// The settings this process should run with, from its environment and what
// the system and the library offer: what the launcher sets and the restart
// above starts again with; nothing when they are right as they are.
std::optional<std::string> LargeHeapPagesSettings();
// Puts those settings into this process's environment, for the program it
// executes next; false when there was nothing to set or it could not be set.
bool SetLargeHeapPagesSettings();

// The library's settings to start again with, given the present ones (null
// when there are none), or nothing when the program should go on as it is:
// the large pages already asked for or refused by whoever started it, not
// given on request by the system, or not asked for by this library.
std::optional<std::string> HeapPagesSettings(const char* present, bool pagesOnRequest, bool libraryCanAsk);
