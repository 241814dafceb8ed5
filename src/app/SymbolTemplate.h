#pragma once
// The template of symbol libraries: a symbol library document (.ssy) shown
// in a library window inside the main window, or in a small floating tool
// window; File > New Symbol Library and opening an .ssy file make one. A
// library lives while one of its windows is open; closing the last asks
// to save a modified library.

#include "platform/DocTemplate.h"

class CMainFrame;
class IApplication;
class CSymbolFrame;
class CSymbolLibraryDoc;
class CSymbolToolFrame;

class CSymbolTemplate : public CDocTemplate {
public:
    static constexpr UINT kResourceId = 131;

    explicit CSymbolTemplate(IApplication& app);

    // A further library window on the library, not shown yet; null without
    // a main window.
    CSymbolFrame* CreateLibraryFrame(CSymbolLibraryDoc& library);
    // The library window gives way to a tool window at its place.
    CSymbolToolFrame* OpenToolWindow(CSymbolFrame& frame);
    // The tool window gives way to a library window at its place.
    CSymbolFrame* OpenLibraryWindow(CSymbolToolFrame& frame);

    // Saves the library in place, or through the Save As dialog when it has
    // no file yet or with saveAs; false when cancelled or failed (the cause
    // has been shown, the file that was there is as it was).
    bool SaveLibrary(CSymbolLibraryDoc& library, bool saveAs);

protected:
    bool OnNewDocument(CDocument& document) override;
    bool OnOpenDocument(CDocument& document, const QString& path) override;
    bool SaveDocument(CDocument& document) override;

private:
    IApplication& m_app;
};
