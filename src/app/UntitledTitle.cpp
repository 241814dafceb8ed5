#include "app/UntitledTitle.h"

#include "platform/Resources.h"

namespace {
int g_untitledCount = 0;
constexpr UINT kUntitled = 61443;
}  // namespace

QString MakeUntitledTitle()
{
    ++g_untitledCount;
    return QStringLiteral("%1-%2").arg(LoadQString(kUntitled)).arg(g_untitledCount);
}
