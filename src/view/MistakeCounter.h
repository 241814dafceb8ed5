#pragma once
// Counts wrong clicks: each one beeps, except every limit-th in a row,
// which shows its message instead, so a user who keeps missing is told why
// without a box at every miss. A successful click resets the count.

#include "platform/Win32.h"
#include "tools/ToolMistakes.h"

// The tools that pick a further object while they track count their wrong
// clicks here too.
class CMistakeCounter : public IToolMistakes {
public:
    explicit CMistakeCounter(int limit = 3) : m_limit(limit > 0 ? limit : 1) {}

    // One more wrong click, told with the message's string when the count
    // reaches a multiple of the limit.
    void CountMistake(UINT messageId) override;
    void ResetMistakes() override { m_count = 0; }
    void Reset() { m_count = 0; }
    int GetCount() const { return m_count; }

private:
    int m_count = 0;
    int m_limit;
};
