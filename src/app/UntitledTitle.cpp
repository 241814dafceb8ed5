/*
 * Builds each title from a loaded string and a process-wide counter incremented first.
 */
#include "app/UntitledTitle.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

namespace {
int g_untitledCount = 0;
}  // namespace

QString MakeUntitledTitle()
{
    ++g_untitledCount;
    return QStringLiteral("%1-%2").arg(LoadQString(kUntitled)).arg(g_untitledCount);
}
