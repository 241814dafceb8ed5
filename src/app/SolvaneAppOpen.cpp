// Opening files: the dispatch by extension, the Open dialog's filters and
// the steps shared by the foreign formats.

#include "app/SolvaneApp.h"

#include "app/ChildFrame.h"
#include "app/DrawingImport.h"
#include "app/MainFrame.h"
#include "document/SolvaneDoc.h"
#include "formats/FileFormats.h"
#include "platform/DocTemplate.h"
#include "platform/FileProblem.h"
#include "platform/Resources.h"
#include "platform/View.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>

namespace {

constexpr UINT kTiffNotCompatible = 1029;

// "Failed to open document." with the file's name and the cause.
void ShowOpenFailure(const QString& path, const FileProblem& problem)
{
    ShowFileFailure(FileAction::Open, path, problem);
}

// Why a path that is not a readable file with something in it cannot be
// opened.
FileProblem StatusProblem(const QFileInfo& info)
{
    if (!info.exists())
        return FileProblem(info.dir().exists() ? FileProblem::Cause::NotFound : FileProblem::Cause::BadPath);
    if (!info.isFile())
        return FileProblem(FileProblem::Cause::NotADrawing);
    if (!info.isReadable())
        return FileProblem(FileProblem::Cause::AccessDenied);
    return FileProblem(FileProblem::Cause::Empty);
}

// A reader at work holds the interface's thread: the wait cursor shows it
// is busy until the reader is done, whatever it answers.
template <typename Read>
bool ReadBusy(Read&& read)
{
    const CWaitCursor busy;
    return read();
}

}  // namespace

QString NormalizeOpenPath(const QString& path)
{
    QString text = path;
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    const qsizetype quote = text.lastIndexOf(QLatin1Char('"'));
    if (quote >= 0)
        text.truncate(quote);
    return FullDocumentPath(text);
}

namespace {

OpenKind OpenKindOfFormat(FileFormat format)
{
    switch (format) {
    case FileFormat::DWG:
    case FileFormat::DXF:
        return OpenKind::DWG;
    case FileFormat::OSV:
        return OpenKind::OSV;
    case FileFormat::Stationery:
        return OpenKind::Stationery;
    case FileFormat::Bitmap:
        return OpenKind::Bitmap;
    case FileFormat::TIFF:
        return OpenKind::TIFF;
    case FileFormat::VQD:
        return OpenKind::VQD;
    case FileFormat::S55:
        return OpenKind::S55;
    case FileFormat::VQ60:
        return OpenKind::VQ60;
    case FileFormat::Unknown:
    case FileFormat::Archive:
    case FileFormat::SymbolLibrary:
        break;
    }
    return OpenKind::Template;
}

}  // namespace

OpenKind OpenKindOf(const FileFormatRow* named)
{
    if (!named || !named->Serves(kOpenedByReader))
        return OpenKind::Template;
    return OpenKindOfFormat(named->format);
}

OpenKind OpenKindForPath(const QString& fullPath)
{
    return OpenKindOf(FileFormatRowOfPath(fullPath));
}

OpenKind OpenKindOfFile(const QString& fullPath)
{
    // A drawing saved under a name of another kind (or renamed since) is
    // read by the reader of what it holds.
    const FileFormat held = FileFormatOfFile(fullPath);
    return held != FileFormat::Unknown ? OpenKindOfFormat(held) : OpenKindForPath(fullPath);
}

std::vector<std::pair<QString, QString>> CSolvaneApp::OpenDialogFilters() const
{
    std::vector<std::pair<QString, QString>> out;
    out.emplace_back(LoadQString(1052), QStringLiteral("*.s55; *.vqd; *.vq60"));
    for (CDocTemplate* t : GetTemplates()) {
        QString name;
        QString extension;
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(extension, CDocTemplate::filterExt))
            out.emplace_back(name, QStringLiteral("*") + extension);
    }
    out.emplace_back(LoadQString(1051), QStringLiteral("*.sls"));
    out.emplace_back(LoadQString(1053), QStringLiteral("*.osv"));
    out.emplace_back(LoadQString(1054), QStringLiteral("*.dxf"));
    out.emplace_back(LoadQString(1055), QStringLiteral("*.dwg"));
    out.emplace_back(LoadQString(1056), QStringLiteral("*.bmp"));
    out.emplace_back(LoadQString(61442), QStringLiteral("*.*"));
    return out;
}

CDocument* CSolvaneApp::OpenDocumentFile(const QString& path)
{
    // The path is taken out of any quotes before anything is read from it,
    // and kept whole however long it is.
    const QString fullPath = NormalizeOpenPath(path);
    const QFileInfo info(fullPath);
    const FileFormatRow* named = FileFormatRowOfPath(fullPath);
    // An empty symbol library is a library without symbols; any other empty
    // file holds nothing to open.
    const bool emptyLibrary = info.size() == 0 && named && named->format == FileFormat::SymbolLibrary;
    if (fullPath.isEmpty() || !info.isFile() || !info.isReadable() || (info.size() == 0 && !emptyLibrary)) {
        ShowOpenFailure(fullPath.isEmpty() ? path : fullPath, StatusProblem(info));
        return nullptr;
    }

    // A template whose own extension the file has, or the document that has
    // the file open already.
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::yesAttemptForeign;
    for (CDocTemplate* t : GetTemplates()) {
        CDocument* open = nullptr;
        CDocTemplate::Confidence match = t->MatchDocType(fullPath, &open);
        if (match == CDocTemplate::yesAlreadyOpen && !open->IsModified() && FileChangedOnDisk(*open)) {
            // The window shows a file that has been replaced since: the
            // file is read again in place of the stale window, which holds
            // no change of its own.
            t->CloseDocument(open);
            match = t->MatchDocType(fullPath, &open);
        }
        if (match == CDocTemplate::yesAlreadyOpen) {
            if (CFrameWnd* frame = t->GetFirstFrame(open)) {
                frame->ActivateFrame();
                if (m_pMainFrame && frame != m_pMainFrame.get())
                    m_pMainFrame->ActivateFrame();
            }
            return open;
        }
        if (match > bestMatch) {
            bestMatch = match;
            best = t;
        }
    }
    // The new drawing window of a failed open comes and goes: the windows
    // that were there are left as they were, the one in front still in front
    // and still maximised.
    std::optional<CMainFrame::ChildStates> before;
    if (m_pMainFrame)
        before = m_pMainFrame->SaveChildStates();
    CDocument* document = OpenByExtension(fullPath, OpenKindOfFile(fullPath), best);
    if (!document && before)
        m_pMainFrame->RestoreChildStates(*before);
    return document;
}

CDocument* CSolvaneApp::OpenByExtension(const QString& fullPath, OpenKind kind, CDocTemplate* bestTemplate)
{
    const DrawingReaders& r = m_readers;
    // Why the file was not read, for the message when no template takes it
    // either: an extension that nothing here knows is no drawing, a type
    // whose reader this version lacks cannot be opened yet, and a refusing
    // reader says what it found.
    FileProblem problem(FileProblem::Cause::NotADrawing);
    switch (kind) {
    case OpenKind::DWG: {
        if (r.importsFile && !r.importsFile(fullPath)) {
            ShowOpenFailure(fullPath, FileProblem(FileProblem::Cause::TypeNotSupported));
            return nullptr;
        }
        if (r.checkImport && !r.checkImport(fullPath, problem)) {
            ShowOpenFailure(fullPath, problem);
            return nullptr;
        }
        CSolvaneDoc* document = NewDrawing();
        if (!document)
            return nullptr;
        // Without the import the file fails: its type cannot be opened yet.
        // The units dialog comes once the file is read, proposing the unit
        // its header declares.
        int result = 0;
        problem = FileProblem(FileProblem::Cause::TypeNotSupported);
        if (r.askImportUnits && r.importDWG) {
            problem = FileProblem();
            const auto ask = [&](double& units, bool& metric) { return r.askImportUnits(*document, units, metric); };
            result = r.importDWG(*document, fullPath, ask, problem);
        }
        if (result == 1) {
            FinishDrawingImport(*document);
            return document;
        }
        if (result == 0)
            ShowOpenFailure(fullPath, problem);
        m_pDrawingTemplate->CloseDocument(document);
        return nullptr;
    }
    case OpenKind::OSV: {
        CSolvaneDoc* document = NewDrawing();
        if (!document)
            return nullptr;
        problem = FileProblem(FileProblem::Cause::TypeNotSupported);
        if (r.readOSV) {
            problem = FileProblem();
            if (ReadBusy([&] { return r.readOSV(*document, fullPath, problem); }))
                return document;
        }
        m_pDrawingTemplate->CloseDocument(document);
        ShowOpenFailure(fullPath, problem);
        return nullptr;
    }
    case OpenKind::Stationery: {
        CSolvaneDoc* document = NewDrawing();
        if (!document)
            return nullptr;
        bool read = false;
        if (r.openArchive)
            read = ReadBusy([&] { return r.openArchive(*document, fullPath); });
        else
            ShowOpenFailure(fullPath, FileProblem(FileProblem::Cause::TypeNotSupported));
        if (!read) {
            m_pDrawingTemplate->CloseDocument(document);
            return nullptr;
        }
        // Stationery from the moment it is open: it opens untitled, so that
        // saving asks for a name and never writes over the stationery.
        document->SetStationery(1);
        // The views start again on what the stationery brought.
        const std::vector<CView*> views = document->GetViews();
        for (CView* view : views)
            view->OnInitialUpdate();
        UpdateActiveChildTitle();
        return document;
    }
    case OpenKind::Bitmap:
        return OpenImage(fullPath, false);
    case OpenKind::TIFF:
        return OpenImage(fullPath, true);
    case OpenKind::VQD:
    case OpenKind::S55:
    case OpenKind::VQ60: {
        const auto& read = kind == OpenKind::VQD ? r.readVQD : kind == OpenKind::S55 ? r.readS55 : r.readVQ60;
        CSolvaneDoc* document = NewDrawing();
        if (!document)
            return nullptr;
        problem = FileProblem(FileProblem::Cause::TypeNotSupported);
        if (read) {
            problem = FileProblem();
            if (ReadBusy([&] { return read(*document, fullPath, problem); })) {
                FinishForeignOpen(*document, fullPath);
                return document;
            }
        }
        m_pDrawingTemplate->CloseDocument(document);
        break;   // a template of that extension may still take it
    }
    case OpenKind::Template:
        break;
    }
    if (bestTemplate) {
        CDocument* document = bestTemplate->OpenDocumentFile(fullPath, true);
        if (document)
            NoteFileOnDisk(*document);
        return document;
    }
    ShowOpenFailure(fullPath, problem);
    return nullptr;
}

CSolvaneDoc* CSolvaneApp::OpenImage(const QString& fullPath, bool tiff)
{
    const DrawingReaders& r = m_readers;
    CSolvaneDoc* document = NewDrawing();
    if (!document)
        return nullptr;
    Dib bitmap;
    int width = 0;
    int height = 0;
    bool loaded = false;
    // Without its reader a picture's type cannot be opened yet.
    FileProblem problem(FileProblem::Cause::TypeNotSupported);
    if (tiff) {
        if (r.readTIFF) {
            problem = FileProblem();
            loaded = ReadBusy([&] { return r.readTIFF(fullPath, bitmap, width, height, problem); });
        }
        if (!loaded) {
            ShowFileFailure(kTiffNotCompatible, FileAction::Open, fullPath, problem);
            m_pDrawingTemplate->CloseDocument(document);
            return nullptr;
        }
    } else {
        if (r.loadBitmap) {
            problem = FileProblem(FileProblem::Cause::NotAPicture);
            loaded = ReadBusy([&] { return r.loadBitmap(fullPath, bitmap, problem); });
        }
        width = bitmap.Width();
        height = bitmap.Height();
        if (!loaded) {
            m_pDrawingTemplate->CloseDocument(document);
            ShowOpenFailure(fullPath, problem);
            return nullptr;
        }
    }
    if (!r.placeBitmap) {
        m_pDrawingTemplate->CloseDocument(document);
        ShowOpenFailure(fullPath, FileProblem(FileProblem::Cause::PicturesNotPlaced));
        return nullptr;
    }
    // A drawing without an active layer has nowhere to put it.
    if (!r.hasActiveLayer || !r.hasActiveLayer(*document)) {
        m_pDrawingTemplate->CloseDocument(document);
        return nullptr;
    }
    r.placeBitmap(*document, std::move(bitmap), width, height);
    return document;
}

void CSolvaneApp::FinishForeignOpen(CSolvaneDoc& document, const QString& fullPath)
{
    document.SetModifiedFlag(false);
    document.SetPathName(fullPath);
    document.SetTitle(QFileInfo(fullPath).fileName());
    m_recentFiles.Add(fullPath);
    NoteFileOnDisk(document);
    // Save writes the same format to the same path.
    document.SetNativeFile(1);
    UpdateActiveChildTitle();
}

void CSolvaneApp::UpdateActiveChildTitle()
{
    if (CChildFrame* child = m_pMainFrame ? m_pMainFrame->MDIGetActive() : nullptr)
        child->OnUpdateFrameTitle(true);
}

std::optional<CSolvaneApp::FileStamp> CSolvaneApp::StampOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    FileStamp stamp;
    stamp.path = path;
    stamp.device = std::uint64_t(st.st_dev);
    stamp.inode = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

void CSolvaneApp::NoteFileOnDisk(const CDocument& document)
{
    if (const std::optional<FileStamp> stamp = StampOf(document.GetPathName()))
        m_fileStamps[&document] = *stamp;
    else
        m_fileStamps.erase(&document);
}

bool CSolvaneApp::FileChangedOnDisk(const CDocument& document) const
{
    const auto found = m_fileStamps.find(&document);
    // Only a stamp taken of this document's own file tells: another
    // document may have been made where a closed one was.
    if (found == m_fileStamps.end() || found->second.path != document.GetPathName())
        return false;
    const std::optional<FileStamp> now = StampOf(document.GetPathName());
    return !now || !(*now == found->second);
}

CSolvaneDoc* CSolvaneApp::DrawingWithPath(const QString& path, const CSolvaneDoc* except) const
{
    if (!m_pDrawingTemplate || path.isEmpty())
        return nullptr;
    const QString full = FullDocumentPath(path);
    for (CDocument* document : m_pDrawingTemplate->GetDocuments()) {
        if (document != except && document->GetPathName() == full)
            return dynamic_cast<CSolvaneDoc*>(document);
    }
    return nullptr;
}
