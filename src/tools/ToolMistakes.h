#pragma once
// The view's count of wrong clicks, as the tools that pick further objects
// themselves report to it: a wrong click beeps, and every third shows the
// tool's message; a good pick starts the count again.

#include "platform/Win32.h"

class IToolMistakes {
public:
    virtual ~IToolMistakes() = default;
    // Counts a wrong click; messageId is the message shown on every third.
    virtual void CountMistake(UINT messageId) = 0;
    // A good pick: the count starts again from 0.
    virtual void ResetMistakes() = 0;
};
