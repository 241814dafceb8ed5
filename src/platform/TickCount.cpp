/*
 * Steady-clock milliseconds cut to a DWORD, which wraps after about 49.7 days.
 */
#include "platform/TickCount.h"

#include <chrono>

DWORD GetTickCount()
{
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
