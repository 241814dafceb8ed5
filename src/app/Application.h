#pragma once
// What the program's windows, document templates and adapters ask of the
// application: its shared state, the command route, the main window, the
// recent files and templates, and the opening, saving and closing of
// drawings. The application object (app/SolvaneApp.h) implements it; a
// window includes this header and not the application's own, so that it
// can be read without the whole application.

#include "app/AppSettings.h"
#include "platform/Win32.h"

#include <QString>

#include <functional>
#include <vector>

class CArchive;
class CCommandRouter;
class CDocTemplate;
class CDocument;
class CMainFrame;
class CRecentFileList;
class CSolvaneDoc;
class DocumentDefaultsSource;
class IViewSettings;
struct AppState;
struct DrawingReaders;

class IApplication {
public:
    virtual ~IApplication() = default;

    // Stores or loads one section of a drawing's settings through an archive.
    using DefaultsSectionIO = std::function<void(CSolvaneDoc&, CArchive&)>;

    // The preferences, copied attributes and Mirror choice.
    virtual AppState& State() = 0;

    // ---- windows and commands
    virtual CCommandRouter& GetRouter() = 0;
    // Null before the main window is made and after it is gone.
    virtual CMainFrame* GetMainFrame() const = 0;
    virtual CRecentFileList& GetRecentFileList() = 0;
    // What the drawing views ask of the program; handed to each view made.
    virtual IViewSettings* GetViewSettings() = 0;
    // The application itself has a handler for the command.
    virtual bool HandlesCommand(UINT id) const = 0;
    // count 0: the visible controls show their commands' states; count 1:
    // the main window's idle update. True while more idle work is due.
    virtual bool OnIdle(int count) = 0;

    // ---- documents
    // Every document template, in registration order.
    virtual std::vector<CDocTemplate*> GetTemplates() const = 0;
    virtual CDocTemplate* GetDrawingTemplate() const = 0;
    virtual bool IsDrawingDocumentOpen(const CDocument* document) const = 0;
    // Opens a file by its extension, or activates its window when it is open
    // already. Null when it was not opened (the reason has been shown).
    virtual CDocument* OpenDocumentFile(const QString& path) = 0;
    // Offers to save every modified document; false when one was cancelled.
    virtual bool SaveAllModified() = 0;
    virtual void CloseAllDocuments() = 0;
    // The readers opening uses.
    virtual DrawingReaders& Readers() = 0;

    // ---- drawings
    // A new drawing's processing: the resource check, its untitled title
    // and the defaults; false refuses the drawing.
    virtual bool InitNewDrawing(CSolvaneDoc& document) = 0;
    // A drawing or stationery file in the archive form read into a new
    // drawing, after the new drawing's defaults (its title stays); false
    // when it failed (after its message).
    virtual bool OpenArchiveDrawing(CSolvaneDoc& document, const QString& path) = 0;
    // Saves the drawing in place, or through the Save As dialog when it has
    // no path of its own kind or with saveAs. False when cancelled or failed
    // (the failure has been reported).
    virtual bool SaveDrawing(CSolvaneDoc& document, bool saveAs) = 0;

    // ---- document defaults
    // What new drawings take from the saved defaults.
    virtual const DocumentDefaultsSource& GetDocumentDefaults() const = 0;
    // False when no value is saved for the section.
    virtual bool LoadDocumentDefaults(const QString& section, CSolvaneDoc& document,
                                      const DefaultsSectionIO& reader) = 0;
    // The archive form of the section, where the program has one.
    virtual const DefaultsSectionIO* GetDocumentDefaultsSectionIO(DocDefault section) const = 0;
};

// The application of the process; null before it is made and after it is
// gone.
IApplication* GetApplication();

// The document of the main window's active view when it is a drawing.
CSolvaneDoc* GetActiveDrawingDoc();
