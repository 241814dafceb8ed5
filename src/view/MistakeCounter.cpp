/*
 * Raises the count before testing it, so with a limit of 3 clicks 3, 6 and 9 show the message.
 */
#include "view/MistakeCounter.h"

#include "platform/MessageBox.h"

#include <climits>

void CMistakeCounter::CountMistake(UINT messageId)
{
    if (m_count == INT_MAX)
        m_count = 0;
    ++m_count;
    if (m_count % m_limit == 0)
        AfxMessageBox(messageId, MB_OK | MB_ICONERROR);
    else
        MessageBeep(MB_ICONERROR);
}
