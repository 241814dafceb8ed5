#include "app/SolvaneApp.h"

#include "platform/ModalDialog.h"
#include "ids/StringIds.h"
#include "platform/Language.h"
#include "platform/QtTranslations.h"

#include "app/AboutDlg.h"
#include "app/AppDocumentDefaults.h"
#include "app/AppPrompts.h"
#include "app/AppViewSettings.h"
#include "app/ChildFrame.h"
#include "app/CommandLineInfoEx.h"
#include "app/DrawingTemplate.h"
#include "app/MainFrame.h"
#include "app/PreferenceDlgs.h"
#include "app/ShellMenuBar.h"
#include "app/ShellRegistration.h"
#include "app/SymbolTemplate.h"
#include "app/SystemResources.h"
#include "app/WebPages.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "kernel/Paint.h"
#include "platform/AfterFirstPaint.h"
#include "platform/BackgroundLoad.h"
#include "platform/CodePage.h"
#include "platform/IdleDriver.h"
#include "platform/FileNoteStringIds.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/SingleInstance.h"
#include "render/DrawingPreferences.h"
#include "view/SolvaneView.h"
#include "widgets/FileDialogEx.h"
#include "widgets/MenuCells.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

namespace {

CSolvaneApp* g_app = nullptr;
// The application whose preferences the drawing code follows; they go back
// to their defaults with it.
const CSolvaneApp* g_drawingPreferencesOwner = nullptr;

// Where the Open dialog was last left.
const QString kOpenSettings = QStringLiteral("Settings");
const QString kOpenFolder = QStringLiteral("OpenFolder");
constexpr UINT kUpgradeDefault = 812;     // the maker's upgrade page

QString FormatId(UINT id, const QString& value)
{
    QString text = LoadQString(id);
    text.replace(QStringLiteral("%s"), value);
    return text;
}

QString FormatCount(UINT id, int count)
{
    QString text = LoadQString(id);
    text.replace(QStringLiteral("%d"), QString::number(count));
    return text;
}

}  // namespace

CSolvaneApp* GetSolvaneApp()
{
    return g_app;
}

IApplication* GetApplication()
{
    return g_app;
}

CSolvaneDoc* GetActiveDrawingDoc()
{
    CSolvaneApp* app = GetSolvaneApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    CChildFrame* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? child->GetDocument() : nullptr;
}

namespace {
// The screen the popup menus fit themselves on: the main window's.
const QScreen* MainWindowScreen()
{
    const CSolvaneApp* app = GetSolvaneApp();
    const CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    return main ? main->screen() : nullptr;
}
}

CSolvaneApp::CSolvaneApp() : m_readers(DefaultDrawingReaders()), m_writers(DefaultDrawingWriters())
{
    g_app = this;
    SetMenuScreenSource(&MainWindowScreen);
    // Each document-defaults section in its archive form.
    for (int i = 0; i < DocumentDefaultsSection::kCount; ++i) {
        const auto section = DocumentDefaultsSection::Kind(i);
        SetDocumentDefaultsSectionIO(DocDefaultOfSection(section), [section](CSolvaneDoc& document, CArchive& ar) {
            DocumentDefaultsSection::Serialize(section, ar, document);
        });
    }
    m_pDocumentDefaults = std::make_unique<CAppDocumentDefaults>(*this);
    m_pViewSettings = std::make_unique<CAppViewSettings>(*this);
    // The copied attributes start as a colour fill of the palette's first
    // entry for both fills, and the default pen.
    m_copiedAttributes.m_fill.m_kind = kPaintColor;
    m_copiedAttributes.m_fill.m_value = std::int32_t(PaletteColor(0));
    m_copiedAttributes.m_fill.m_opacity = 255;
    m_copiedAttributes.m_parallelFill.m_kind = kPaintColor;
    m_copiedAttributes.m_parallelFill.m_value = std::int32_t(PaletteColor(0));
    m_copiedAttributes.m_parallelFill.m_opacity = 255;
}

bool CSolvaneApp::HandlesCommand(UINT id) const
{
    return CommandMap().Find(id, false) != nullptr;
}

IViewSettings* CSolvaneApp::GetViewSettings()
{
    return m_pViewSettings.get();
}

CSolvaneApp::~CSolvaneApp()
{
    m_pIdleDriver.reset();
    m_pMainFrame.reset();
    m_pDrawingTemplate.reset();
    m_pSymbolTemplate.reset();
    m_pInstance.reset();
    if (m_pPrompts)
        DocumentPrompts::Install(m_pPreviousPrompts);
    if (g_app == this) {
        g_app = nullptr;
        SetMenuScreenSource(nullptr);
    }
    if (g_drawingPreferencesOwner == this) {
        SetHideLineStyles(false);
        SetZoomLineWeights(false);
        g_drawingPreferencesOwner = nullptr;
    }
}

bool CSolvaneApp::InitInstance(const QStringList& arguments)
{
    KeyState().Install();
    // Qt's standard dialogs and buttons speak the interface language.
    InstallQtTranslations(InterfaceLanguage());

    CCommandLineInfoEx info;
    ParseCommandLine(arguments, info);

    if (!CheckSystemResources())
        return false;

    // "--register-types" registers the file types and ends the start, with
    // no window and whatever instance runs.
    if (info.m_nShellCommand == CCommandLineInfo::AppRegister) {
        RegisterShellFileTypes(ShellRegistrationPlace::FromEnvironment());
        return false;
    }

    // One instance per user and display: a later start on this display
    // hands its files to this one.
    m_strAppName = LoadQString(kAppName);
    m_pInstance = std::make_unique<SingleInstance>(m_instanceSocketPath ? *m_instanceSocketPath
                                                                        : InstanceSocketPath(m_strAppName));
    m_pInstance->SetHandOverHandler([this](const QStringList& handed, const QString& token) {
        // The window comes to the front with the handed-over start's own
        // permission to raise it.
        if (m_bStarted && m_pMainFrame)
            SingleInstance::UseActivationToken(token, m_pMainFrame->windowHandle());
        OnHandOver(handed);
    });
    if (m_pInstance->Start(arguments, SingleInstance::ActivationToken()) == SingleInstance::Role::HandedOver)
        return false;

    // The printing system's code, which the first drawing's page asks for
    // (its default printer), loads beside the building of the main window.
    // The start waits for it before it returns, whatever the way. A library
    // this thread loads meanwhile waits for that load to end: the text
    // converters of the code page, modules that the C library loads when
    // first opened, are opened first.
    CodePage::ToQString(std::string_view("A"), CodePage::System());
    CBackgroundLoad printing(CBackgroundLoad::PrintSupportPlugins());

    // Document operations ask their questions in message boxes.
    m_pPrompts = std::make_unique<CAppPrompts>();
    m_pPreviousPrompts = DocumentPrompts::Install(m_pPrompts.get());

    m_recentFiles.ReadList();
    ReadApplicationDefaults();
    ReadDocumentDefaultsFlags();

    RegisterTemplates();

    // The program's picture for every window the desktop or a drawing
    // window's corner shows, in place of the toolkit's own.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/shell-icon-0.png")));
    m_pMainFrame = std::make_unique<CMainFrame>(*this);
    m_router.SetApplication(this);
    m_router.SetMainFrame(m_pMainFrame.get());
    m_router.SetActiveRouteSource([this] {
        ActiveRoute route;
        // A drawing window or a report window.
        if (CFrameWnd* child = m_pMainFrame ? m_pMainFrame->MDIGetActiveFrame() : nullptr) {
            route.view = child->GetActiveView();
            route.document = child->GetActiveDocument();
            route.frame = child;
        }
        return route;
    });
    if (!m_pMainFrame->Create())
        return false;
    if (!m_pDefaultsDialogs) {
        m_pOwnDefaultsDialogs = std::make_unique<CAppDefaultsDialogs>(m_pMainFrame.get());
        m_pDefaultsDialogs = m_pOwnDefaultsDialogs.get();
    }

    // Every start makes the file types known to the desktop again, so that
    // a moved program is found; only what differs is written. That waits
    // until the main window has been painted: the window is what the user
    // waits for.
    new CAfterFirstPaint(m_pMainFrame.get(),
                         [place = ShellRegistrationPlace::FromEnvironment()] { RegisterShellFileTypes(place); });

    if (!DispatchCommandLine(info))
        return false;

    RestoreMainWindowPlacement();

    if (info.m_nShellCommand == CCommandLineInfo::FileNothing) {
        switch (m_appDefaults.windowAtStartUp) {
        case 0: OnFileNew(); break;
        case 1: OnFileOpen(); break;
        default: break;
        }
    }

    m_pIdleDriver = std::make_unique<CIdleDriver>([this](int count) { return OnIdle(count); });
    m_bStarted = true;
    // Files handed over while the start was still under way.
    const std::vector<QStringList> pending = std::move(m_pendingHandOvers);
    m_pendingHandOvers.clear();
    for (const QStringList& handed : pending)
        OnHandOver(handed);
    return true;
}

namespace {

// The most failures one message lists by name; the rest are counted.
constexpr int kMostFailuresNamed = 20;

// The messages of the files one start names, gathered while they open and
// shown as one when all have been tried: a start that names thousands of
// missing files says so once, not once a file. Questions still ask as they
// come.
class OneMessageForTheStart {
public:
    OneMessageForTheStart()
    {
        m_previous = SetMessageBoxHandler([this](const QString& text, UINT type) {
            if ((type & MB_TYPEMASK) != MB_OK)
                return Ask(text, type);
            m_texts.push_back(text);
            return IDOK;
        });
    }
    ~OneMessageForTheStart()
    {
        SetMessageBoxHandler(m_previous);
        if (m_texts.empty())
            return;
        // Texts of one first line ("Failed to open document.") share it;
        // each then gives its second line, the file's name with the cause.
        QString text;
        QString shared;
        int named = 0;
        for (const QString& t : m_texts) {
            const qsizetype cut = t.indexOf(QLatin1Char('\n'));
            const QString first = cut < 0 ? QString() : t.left(cut);
            const QString rest = t.mid(cut + 1);
            if (named == kMostFailuresNamed)
                break;
            if (first.isEmpty() || first != shared) {
                if (!text.isEmpty())
                    text += QLatin1Char('\n');
                text += t;
                shared = first;
            } else {
                text += QLatin1Char('\n') + rest;
            }
            ++named;
        }
        if (std::size_t(named) < m_texts.size())
            text += QLatin1Char('\n') + LoadQString(kMoreFilesNotOpened).arg(m_texts.size() - std::size_t(named));
        Ask(text, MB_OK);
    }
    OneMessageForTheStart(const OneMessageForTheStart&) = delete;
    OneMessageForTheStart& operator=(const OneMessageForTheStart&) = delete;

private:
    int Ask(const QString& text, UINT type)
    {
        // Shown as every other box is: through the handler there was.
        const MessageBoxHandler mine = SetMessageBoxHandler(m_previous);
        const int answer = AfxMessageBox(text, type);
        SetMessageBoxHandler(mine);
        return answer;
    }

    MessageBoxHandler m_previous;
    std::vector<QString> m_texts;
};

}  // namespace

void CSolvaneApp::OpenFilesOfOneStart(const QStringList& files, bool* opened)
{
    const OneMessageForTheStart gathered;
    for (const QString& file : files) {
        if (file.isEmpty() || file.startsWith(QLatin1Char('-')))
            continue;
        if (OpenDocumentFile(file) && opened)
            *opened = true;
    }
}

bool CSolvaneApp::DispatchCommandLine(CCommandLineInfoEx& info)
{
    if (info.m_nShellCommand == CCommandLineInfo::FileNew) {
        info.m_nShellCommand = CCommandLineInfo::FileNothing;
        return true;
    }
    if (!info.m_files.isEmpty()) {
        bool opened = false;
        OpenFilesOfOneStart(info.m_files, &opened);
        return opened;
    }
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNothing:
        return true;
    default:
        // Printing from the command line and the registration of the file
        // types end the start once done; neither is done by this start.
        return false;
    }
}

void CSolvaneApp::RestoreMainWindowPlacement()
{
    m_pMainFrame->ShowWithSavedPlacement();
}

void CSolvaneApp::RegisterTemplates()
{
    m_pDrawingTemplate = std::make_unique<CDrawingTemplate>(*this);
    m_pDrawingTemplate->SetRecentFileList(&m_recentFiles);
    m_pSymbolTemplate = std::make_unique<CSymbolTemplate>(*this);
    m_pSymbolTemplate->SetRecentFileList(&m_recentFiles);
}

bool CSolvaneApp::OnIdle(int count)
{
    if (count == 1 && m_pMainFrame)
        m_pMainFrame->IdleUpdate();
    if (count <= 0)
        m_router.UpdateControls();
    return count < 1;
}

int CSolvaneApp::ExitInstance(int exitCode)
{
    m_recentFiles.WriteList();
    m_pIdleDriver.reset();
    m_pInstance.reset();
    return exitCode;
}

void CSolvaneApp::OnHandOver(const QStringList& arguments)
{
    if (!m_bStarted) {
        m_pendingHandOvers.push_back(arguments);
        return;
    }
    BringToFront();
    OpenFilesOfOneStart(arguments, nullptr);
}

QString FileDialogFolder(const QString& preferred)
{
    // Never the process's working folder, which is wherever the program
    // happened to be started from.
    for (const QString& folder : {preferred, GetProfileString(kOpenSettings, kOpenFolder, QString()),
                                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void KeepFileDialogFolder(const QString& chosenPath)
{
    if (!chosenPath.isEmpty())
        WriteProfileString(kOpenSettings, kOpenFolder, QFileInfo(chosenPath).absolutePath());
}

QString InstanceSocketPath(const QString& appName)
{
    return SingleInstance::DefaultSocketPath(
        appName, SingleInstance::DisplayKey(QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
                                            qEnvironmentVariable("WAYLAND_DISPLAY")));
}

void CSolvaneApp::BringToFront()
{
    if (m_pMainFrame)
        m_pMainFrame->ActivateFrame();
}

std::vector<CDocTemplate*> CSolvaneApp::GetTemplates() const
{
    std::vector<CDocTemplate*> out;
    if (m_pDrawingTemplate)
        out.push_back(m_pDrawingTemplate.get());
    if (m_pSymbolTemplate)
        out.push_back(m_pSymbolTemplate.get());
    return out;
}

bool CSolvaneApp::IsDrawingDocumentOpen(const CDocument* document) const
{
    return m_pDrawingTemplate && m_pDrawingTemplate->Owns(document);
}

CSolvaneDoc* CSolvaneApp::NewDrawing()
{
    if (!m_pDrawingTemplate)
        return nullptr;
    return static_cast<CSolvaneDoc*>(m_pDrawingTemplate->OpenDocumentFile(QString(), true));
}

bool CSolvaneApp::SaveAllModified()
{
    for (CDocTemplate* t : GetTemplates()) {
        if (!t->SaveAllModified())
            return false;
    }
    return true;
}

void CSolvaneApp::CloseAllDocuments()
{
    for (CDocTemplate* t : GetTemplates())
        t->CloseAllDocuments();
}

void CSolvaneApp::UpdateAllDrawingViews()
{
    if (!m_pDrawingTemplate)
        return;
    for (CDocument* document : m_pDrawingTemplate->GetDocuments())
        document->UpdateAllViews(nullptr, kHintAttributes);
}

// ---- commands

const CCommandMap& CSolvaneApp::CommandMap()
{
    using A = CSolvaneApp;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdFileNew, &A::OnFileNew)
        .Command(kCmdNewSymbolLibrary, &A::OnNewSymbolLibrary)
        .Command(kCmdFileOpen, &A::OnFileOpen)
        .CommandRange(kCmdOpenRecent, kCmdOpenRecent + 3, &A::OnOpenRecentFile)
        .UpdateRange(kCmdOpenRecent, kCmdOpenRecent + 3, &A::OnUpdateRecentFile)
        .Command(kCmdCloseAll, &A::OnCloseAll)
        .Update(kCmdCloseAll, &A::OnUpdateCloseAll)
        .Command(kCmdSetDefaults, &A::OnSetDefaults)
        .Update(kCmdSetDefaults, &A::OnUpdateSetDefaults)
        .Command(kCmdCrossCursor, &A::OnCrossCursor)
        .Update(kCmdCrossCursor, &A::OnUpdateCrossCursor)
        .Command(kCmdHideLineStyles, &A::OnHideLineStyles)
        .Update(kCmdHideLineStyles, &A::OnUpdateHideLineStyles)
        .Command(kCmdZoomLineWeights, &A::OnZoomLineWeights)
        .Update(kCmdZoomLineWeights, &A::OnUpdateZoomLineWeights)
        .Command(kCmdAppAbout, &A::OnAppAbout)
        .Command(kCmdOnlineManual, &A::OnOnlineManual)
        .Command(kCmdUpgradeInformation, &A::OnUpgradeInformation)
        .Command(kCmdAppExit, &A::OnAppExit)
        .Command(kCmdFileSave, &A::OnFileSave)
        .Update(kCmdFileSave, &A::OnUpdateFileSave)
        .Command(kCmdFileSaveAs, &A::OnFileSaveAs)
        .Update(kCmdFileSaveAs, &A::OnUpdateFileSave);
    return map;
}

void CSolvaneApp::OnFileNew()
{
    NewDrawing();
}

void CSolvaneApp::OnNewSymbolLibrary()
{
    if (m_pSymbolTemplate)
        m_pSymbolTemplate->OpenDocumentFile(QString(), true);
}

void CSolvaneApp::OnFileOpen()
{
    QFileDialog dialog(m_pMainFrame.get(), LoadQString(kOpenTitle));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDefaultSuffix(QStringLiteral("s55"));
    QStringList filters;
    for (const auto& [name, pattern] : OpenDialogFilters())
        filters.append(QtNameFilter(name, pattern));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
    // The dialog starts in the folder of the last file opened or saved.
    dialog.setDirectory(FileDialogFolder());
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().front();
    KeepFileDialogFolder(chosen);
    OpenDocumentFile(chosen);
}

void CSolvaneApp::OnOpenRecentFile(UINT id)
{
    const int index = int(id - kCmdOpenRecent);
    if (index < 0 || index >= m_recentFiles.Paths().size())
        return;
    const QString path = m_recentFiles.Paths()[index];
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile(path))
        m_recentFiles.Remove(int(m_recentFiles.Paths().indexOf(path)));
}

void CSolvaneApp::OnUpdateRecentFile(CCmdUI* ui)
{
    ui->Enable(int(ui->m_nID - kCmdOpenRecent) < m_recentFiles.Paths().size());
}

void CSolvaneApp::OnCloseAll()
{
    if (SaveAllModified())
        CloseAllDocuments();
}

void CSolvaneApp::OnUpdateCloseAll(CCmdUI* ui)
{
    bool any = false;
    for (CDocTemplate* t : GetTemplates())
        any = any || t->HasDocuments();
    ui->Enable(any);
}

void CSolvaneApp::OnSetDefaults()
{
    // New Document Defaults on the active drawing; Application Defaults
    // when no drawing window is active.
    if (CSolvaneDoc* document = GetActiveDrawingDoc())
        EditDocumentDefaults(*document);
    else
        EditApplicationDefaults();
}

void CSolvaneApp::OnUpdateSetDefaults(CCmdUI* ui)
{
    ui->Enable(m_pDefaultsDialogs != nullptr);
}

void CSolvaneApp::OnCrossCursor()
{
    m_appDefaults.crossCursor = m_appDefaults.crossCursor ? 0 : 1;
}

void CSolvaneApp::OnUpdateCrossCursor(CCmdUI* ui)
{
    ui->SetCheck(m_appDefaults.crossCursor ? 1 : 0);
}

void CSolvaneApp::OnHideLineStyles()
{
    m_appDefaults.hideLineStyles = m_appDefaults.hideLineStyles ? 0 : 1;
    ApplyDrawingPreferences();
    UpdateAllDrawingViews();
}

void CSolvaneApp::OnUpdateHideLineStyles(CCmdUI* ui)
{
    ui->SetCheck(m_appDefaults.hideLineStyles ? 1 : 0);
}

void CSolvaneApp::OnZoomLineWeights()
{
    m_appDefaults.zoomLineWeights = m_appDefaults.zoomLineWeights ? 0 : 1;
    ApplyDrawingPreferences();
    UpdateAllDrawingViews();
}

void CSolvaneApp::OnUpdateZoomLineWeights(CCmdUI* ui)
{
    ui->SetCheck(m_appDefaults.zoomLineWeights ? 1 : 0);
}

void CSolvaneApp::ApplyDrawingPreferences()
{
    SetHideLineStyles(m_appDefaults.hideLineStyles != 0);
    SetZoomLineWeights(m_appDefaults.zoomLineWeights != 0);
    g_drawingPreferencesOwner = this;
}

void CSolvaneApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainFrame.get());
    if (const CSolvaneDoc* document = GetActiveDrawingDoc()) {
        dialog.SetDocumentLines(FormatCount(kObjectsInLayer, document->CountActiveLayerShapes(true)),
                                FormatCount(kSelectableInLayer, document->CountActiveLayerShapes(false)));
    }
    dialog.exec();
}

void CSolvaneApp::OnOnlineManual()
{
    const QString name = LoadQString(kManualName);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (!QFileInfo(path).isFile()) {
        AfxMessageBox(FormatId(kManualMissing, name), MB_OK);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        AfxMessageBox(FormatId(kManualNotOpened, name), MB_OK);
}

void CSolvaneApp::OnUpgradeInformation()
{
    OpenWebPageOrReport(QStringLiteral("Upgrade"), kUpgradeDefault);
}

void CSolvaneApp::OnAppExit()
{
    if (m_pMainFrame)
        m_pMainFrame->close();
}
