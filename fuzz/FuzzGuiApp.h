#pragma once
// For the targets whose inputs make new drawings or lay out text: both need
// the application object (a new drawing asks the printer for its page, text
// is laid out with fonts). Included by the one source file of a target, as
// it defines the leak check's suppressions for the whole program.

#include "platform/Language.h"

#include <QGuiApplication>

#include <cstdlib>

// The font library keeps its configuration for the life of the process,
// out of the leak checker's sight; that is not this program's memory.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace fuzz {

// An offscreen application for the life of the process, the interface in
// English.
inline void StartGuiApp(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* const app = new QGuiApplication(*argc, *argv);
    static_cast<void>(app);
    SetInterfaceLanguage(UiLanguage::English);
}

} // namespace fuzz
