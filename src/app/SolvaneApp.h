#pragma once
// The application object: one per process. It keeps the user's settings and
// the copied attributes, owns the document templates, the main window, the
// command router and the single-instance endpoint, and runs the start-up,
// the opening of files (by extension), the idle processing and the
// shutdown. Its own commands are New, Open, Close All, Set Defaults, the
// preference toggles, About, the online manual and the maker's pages. Its
// windows reach it through IApplication (app/Application.h).

#include "app/AppSettings.h"
#include "app/AppState.h"
#include "app/Application.h"
#include "app/DefaultsDialogs.h"
#include "app/DrawingReaders.h"
#include "app/DrawingWriters.h"
#include "platform/CmdTarget.h"
#include "platform/CommandRouter.h"
#include "platform/RecentFileList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CAppDocumentDefaults;
class CAppViewSettings;
class IViewSettings;
class CAppPrompts;
class DocumentDefaultsSource;
class CArchive;
class DocumentPrompts;
class CCommandLineInfoEx;
class CDocTemplate;
class CDocument;
class CIdleDriver;
class CMainFrame;
class CSolvaneDoc;
class CSymbolTemplate;
class SingleInstance;
struct FileKind;

class CSolvaneApp : public CCmdTarget, public IApplication, public AppState {
public:
    CSolvaneApp();
    ~CSolvaneApp() override;

    // ---- the framework's steps
    // The start-up; arguments are those after the program's name. False
    // ends the program (the window is not shown).
    bool InitInstance(const QStringList& arguments);
    // count 0: the visible controls show their commands' states; count 1:
    // the main window's idle update. True while more idle work is due.
    bool OnIdle(int count) override;
    // Saves the recent files and lets go of the single-instance endpoint;
    // answers the exit code.
    int ExitInstance(int exitCode = 0);

    // Opens a file by its extension, or activates its window when it is open
    // already. Null when it was not opened (the reason has been shown).
    CDocument* OpenDocumentFile(const QString& path) override;

    // The endpoint of the single instance: the full socket path (set before
    // InitInstance; empty: every start runs on its own). Unset: the user's.
    std::optional<QString> m_instanceSocketPath;

    // ---- settings
    void ReadApplicationDefaults();
    void WriteApplicationDefaults() const;
    void ReadDocumentDefaultsFlags();
    // Dialog 502; true on OK (the ten values are then written).
    bool EditApplicationDefaults();
    // Dialog 501 for the drawing; OK sets the checked switches (never
    // clears one), takes the display values and writes them all.
    void EditDocumentDefaults(CSolvaneDoc& document);
    // The fourteen values, and after each section switch that is 1 the
    // section itself.
    void WriteDocumentDefaults(CSolvaneDoc& document);

    void WriteDocumentDefaultsSection(const QString& section, CSolvaneDoc& document, const DefaultsSectionIO& writer);
    // False when no value is saved for the section.
    bool LoadDocumentDefaults(const QString& section, CSolvaneDoc& document, const DefaultsSectionIO& reader) override;
    // The archive form of each section, where the program has one.
    void SetDocumentDefaultsSectionIO(DocDefault section, DefaultsSectionIO io);
    const DefaultsSectionIO* GetDocumentDefaultsSectionIO(DocDefault section) const override;

    void SetDefaultsDialogs(CDefaultsDialogs* dialogs) { m_pDefaultsDialogs = dialogs; }
    // What new drawings take from the saved defaults.
    const DocumentDefaultsSource& GetDocumentDefaults() const override;
    // A new drawing's processing: the resource check, its untitled title
    // and the defaults; false refuses the drawing.
    bool InitNewDrawing(CSolvaneDoc& document) override;
    // A drawing or stationery file in the archive form read into a new
    // drawing, after the new drawing's defaults (its title stays); false
    // when it failed (after its message).
    bool OpenArchiveDrawing(CSolvaneDoc& document, const QString& path) override;

    // The preferences, the copied attributes and the Mirror choice are the
    // application's own members (AppState), for the windows through State().
    AppState& State() override { return *this; }

    // ---- documents
    CDocTemplate* GetDrawingTemplate() const override { return m_pDrawingTemplate.get(); }
    CSymbolTemplate* GetSymbolTemplate() const { return m_pSymbolTemplate.get(); }
    // Every document template, in registration order.
    std::vector<CDocTemplate*> GetTemplates() const override;
    bool IsDrawingDocumentOpen(const CDocument* document) const override;
    // A new visible drawing; null when it could not be made.
    CSolvaneDoc* NewDrawing();
    // The files on the Open dialog's list, as (name, patterns) pairs.
    std::vector<std::pair<QString, QString>> OpenDialogFilters() const;
    // Offers to save every modified document; false when one was cancelled.
    bool SaveAllModified() override;
    void CloseAllDocuments() override;
    CRecentFileList& GetRecentFileList() override { return m_recentFiles; }

    // The readers opening uses (tests put their own).
    DrawingReaders m_readers;
    DrawingReaders& Readers() override { return m_readers; }
    // The writers saving uses, the same way.
    DrawingWriters m_writers;

    // ---- saving
    // A file type the Save As dialog offers: its name and pattern as the
    // dialog lists them, and the format whose writer it chooses.
    struct SaveAsType {
        QString name;
        QString pattern;
        FileFormat format;
    };
    // The types whose writer the program has, in the dialog's order.
    std::vector<SaveAsType> SaveAsTypes() const;
    // Saves the drawing: in place when it has a path of its own kind
    // (after any in-place text edit is committed), else through the Save As
    // dialog; with saveAs always through the dialog. False when cancelled
    // or failed; a failure has been reported naming the file and the cause,
    // and the file that was there is as it was.
    bool SaveDrawing(CSolvaneDoc& document, bool saveAs) override;
    // The name the Save As dialog proposes for the drawing.
    static QString ProposedSaveName(const CSolvaneDoc& document);

    // ---- windows and commands
    CMainFrame* GetMainFrame() const override { return m_pMainFrame.get(); }
    CCommandRouter& GetRouter() override { return m_router; }
    // What the drawing views ask of the program; handed to each view made.
    IViewSettings* GetViewSettings() override;
    // Shows the window in front of the user's others (a second start's
    // hand-over).
    void BringToFront();
    // The arguments a second start handed over: each that does not begin
    // with "-" is opened, then the window comes to the front.
    void OnHandOver(const QStringList& arguments);
    // Opens the files one start names (arguments beginning with "-" are
    // flags, passed over), with one message for all that fail; opened, when
    // given, is set when one opened.
    void OpenFilesOfOneStart(const QStringList& files, bool* opened);

    // The commands this class handles.
    static const CCommandMap& CommandMap();
    bool HandlesCommand(UINT id) const override;

    // ---- commands
    void OnFileNew();
    // New Symbol Library: an untitled library in its window.
    void OnNewSymbolLibrary();
    void OnFileOpen();
    void OnOpenRecentFile(UINT id);
    void OnUpdateRecentFile(CCmdUI* ui);
    void OnCloseAll();
    void OnUpdateCloseAll(CCmdUI* ui);
    void OnSetDefaults();
    void OnUpdateSetDefaults(CCmdUI* ui);
    void OnCrossCursor();
    void OnUpdateCrossCursor(CCmdUI* ui);
    void OnHideLineStyles();
    void OnUpdateHideLineStyles(CCmdUI* ui);
    void OnZoomLineWeights();
    void OnUpdateZoomLineWeights(CCmdUI* ui);
    void OnAppAbout();
    void OnOnlineManual();
    void OnUpgradeInformation();
    void OnAppExit();
    void OnFileSave();
    void OnFileSaveAs();
    void OnUpdateFileSave(CCmdUI* ui);

    // The drawings and symbol libraries repaint with the new settings.
    void UpdateAllDrawingViews();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    // Hands the two preferences that drawing obeys (HideLineStyles,
    // ZoomLineWeights) to the drawing code, which reads them at every use.
    void ApplyDrawingPreferences();
    bool DispatchCommandLine(CCommandLineInfoEx& info);
    void RestoreMainWindowPlacement();
    void RegisterTemplates();
    // Opens the file with the reader of its kind; a file no reader of ours
    // takes goes to the template whose extension it has.
    CDocument* OpenByKind(const QString& fullPath, const FileKind& kind, CDocTemplate* bestTemplate);
    void FinishForeignOpen(CSolvaneDoc& document, const QString& fullPath);
    CSolvaneDoc* OpenImage(const QString& fullPath, bool tiff);
    void UpdateActiveChildTitle();
    // Writes the drawing with the writer of the format to path, reporting
    // a failure; then what a save in that format changes in the document.
    bool WriteDrawing(CSolvaneDoc& document, FileFormat format, const QString& path);
    // asVq60: the dialog proposes a .vq60 drawing of the drawing's name.
    bool SaveDrawingAs(CSolvaneDoc& document, bool asVq60 = false);
    // The titles of every window of the drawing.
    void UpdateDrawingTitles(CSolvaneDoc& document);
    // The file a document was read from or written to, as it was on disk
    // then: a window whose file was replaced since is not brought forward
    // in place of the file.
    struct FileStamp {
        QString path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0;   // nanoseconds
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> StampOf(const QString& path);
    void NoteFileOnDisk(const CDocument& document);
    // Whether the file at the document's path is no longer the one it was
    // read from or last saved to.
    bool FileChangedOnDisk(const CDocument& document) const;
    // The other drawing that has the path open, if any.
    CSolvaneDoc* DrawingWithPath(const QString& path, const CSolvaneDoc* except) const;

    QString m_strAppName;
    std::unique_ptr<SingleInstance> m_pInstance;
    // Hand-overs that arrive before the window exists wait here.
    std::vector<QStringList> m_pendingHandOvers;
    bool m_bStarted = false;

    CRecentFileList m_recentFiles{4};
    std::map<const CDocument*, FileStamp> m_fileStamps;
    std::unique_ptr<CDocTemplate> m_pDrawingTemplate;
    std::unique_ptr<CSymbolTemplate> m_pSymbolTemplate;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    CCommandRouter m_router;
    std::unique_ptr<CIdleDriver> m_pIdleDriver;

    CDefaultsDialogs* m_pDefaultsDialogs = nullptr;
    // The program's own Set Defaults dialogs, installed at start-up unless
    // others were set before.
    std::unique_ptr<CDefaultsDialogs> m_pOwnDefaultsDialogs;
    std::unique_ptr<CAppPrompts> m_pPrompts;
    DocumentPrompts* m_pPreviousPrompts = nullptr;
    std::array<DefaultsSectionIO, kDocDefaultCount> m_sectionIO;
    std::unique_ptr<CAppDocumentDefaults> m_pDocumentDefaults;
    std::unique_ptr<CAppViewSettings> m_pViewSettings;
};

// The application object of the process; null before it is made and after
// it is gone.
CSolvaneApp* GetSolvaneApp();

// The folder a file dialog starts in: the preferred one when it is there,
// else the folder of the last file opened or saved through a dialog, else
// the user's documents folder, else the home folder.
QString FileDialogFolder(const QString& preferred = QString());
// Remembers the folder of a file chosen in a dialog.
void KeepFileDialogFolder(const QString& chosenPath);

// The single-instance socket of this user on the display the program
// shows its windows on (platform/SingleInstance.h).
QString InstanceSocketPath(const QString& appName);

// The path that opening takes from what was given: one leading double
// quote dropped, the text cut at its last double quote, made absolute and
// cleaned.
QString NormalizeOpenPath(const QString& path);

// The format whose reader File Open reads a file of this kind with;
// Unknown for a file that only a document template may open.
FileFormat OpenedFormat(const FileKind& kind);
