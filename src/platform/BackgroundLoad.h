#pragma once
// Shared libraries loaded on a thread of their own while the start goes on,
// so that the start's own thread finds them loaded when it first uses them.
// Loading a library with its dependencies (mapping them, relocating them,
// running their initialisers) takes a lock of the system loader only, not
// any of the program's: what uses the libraries keeps doing so on its own
// thread as before, and opening one of them there while it is still being
// loaded waits for that load to end.
//
// The first use this serves: the toolkit's print-support plugin, which the
// first drawing's page asks for (its default printer) and which brings the
// printing system's libraries (CUPS, TLS, service discovery...): tens of
// milliseconds of every start, now beside the building of the main window.

#include <QStringList>

#include <thread>

class CBackgroundLoad {
public:
    // Starts loading the files (paths), in their order. A file that cannot
    // be loaded is passed over: whoever needs it later meets the failure
    // where it is reported today.
    explicit CBackgroundLoad(const QStringList& files);
    // Waits for the loading to end.
    ~CBackgroundLoad();
    CBackgroundLoad(const CBackgroundLoad&) = delete;
    CBackgroundLoad& operator=(const CBackgroundLoad&) = delete;

    // Waits for the loading to end; then the number of files loaded.
    int Wait();

    // The print-support plugins in the toolkit's plugin folders, as its own
    // plugin loader would find them. Call with the application object made.
    static QStringList PrintSupportPlugins();

private:
    std::thread m_thread;
    int m_loaded = 0;
};
