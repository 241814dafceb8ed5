/*
 * Sends each beep to the installed handler, or to the toolkit's one beep when none is set.
 */
#include "platform/Beep.h"

#include <QApplication>

namespace {

BeepHandler g_beepHandler;

}  // namespace

void MessageBeep(UINT type)
{
    if (g_beepHandler) {
        g_beepHandler(type);
        return;
    }
    QApplication::beep();
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    // Moved out before the new one goes in, so a caller can put it back afterwards.
    BeepHandler old = std::move(g_beepHandler);
    g_beepHandler = std::move(handler);
    return old;
}
