// Opening files: the dispatch by extension, the Open dialog's filters and
// the steps shared by the foreign formats.

#include "app/SolvaneApp.h"

#include "app/ChildFrame.h"
#include "app/DrawingImport.h"
#include "app/MainFrame.h"
#include "document/SolvaneDoc.h"
#include "formats/FileFormats.h"
#include "ids/StringIds.h"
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
        return FileProblem(FileProblem::Cause::NotAFile);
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

FileFormat OpenedFormat(const FileKind& kind)
{
    return kind.Serves(kOpenedByReader) ? kind.Format() : FileFormat::Unknown;
}

std::vector<std::pair<QString, QString>> CSolvaneApp::OpenDialogFilters() const
{
    // The formats' own names, formats of one name (the program's own
    // drawings) under one entry; the templates' types follow the first.
    std::vector<std::pair<QString, QString>> out;
    unsigned lastName = 0;
    for (const FileType& type : FileTypes()) {
        if (!type.openNameId)
            continue;
        if (type.openNameId == lastName) {
            out.back().second += QStringLiteral("; ") + type.Pattern();
            continue;
        }
        out.emplace_back(type.OpenName(), type.Pattern());
        lastName = type.openNameId;
    }
    std::vector<std::pair<QString, QString>> templates;
    for (CDocTemplate* t : GetTemplates()) {
        QString name;
        QString extension;
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(extension, CDocTemplate::filterExt))
            templates.emplace_back(name, QStringLiteral("*") + extension);
    }
    out.insert(out.begin() + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(out.size())), templates.begin(),
               templates.end());
    out.emplace_back(LoadQString(61442), QStringLiteral("*.*"));
    return out;
}

CDocument* CSolvaneApp::OpenDocumentFile(const QString& path)
{
    // The path is taken out of any quotes before anything is read from it,
    // and kept whole however long it is.
    const QString fullPath = NormalizeOpenPath(path);
    const QFileInfo info(fullPath);
    // What the file is, asked once: the readers, and the failure messages,
    // go by it.
    const FileKind kind = FileKindOfFile(fullPath);
    // An empty symbol library is a library without symbols; any other empty
    // file holds nothing to open.
    const bool emptyLibrary = info.size() == 0 && kind.Format() == FileFormat::SymbolLibrary;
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
    CDocument* document = OpenByKind(fullPath, kind, best);
    if (!document && before)
        m_pMainFrame->RestoreChildStates(*before);
    return document;
}

CDocument* CSolvaneApp::OpenByKind(const QString& fullPath, const FileKind& kind, CDocTemplate* bestTemplate)
{
    const FileFormat format = OpenedFormat(kind);
    const DrawingReaders& r = m_readers;
    // Why the file was not read, for the message when no template takes it
    // either: an extension that nothing here knows is no drawing, a type
    // whose reader this version lacks cannot be opened yet, and a refusing
    // reader says what it found.
    FileProblem problem(FileProblem::Cause::NotADrawing);
    switch (format) {
    case FileFormat::DXF:
    case FileFormat::DWG: {
        if (r.importsFile && !r.importsFile(fullPath)) {
            ShowOpenFailure(fullPath, FileProblem(FileProblem::Cause::TypeNotSupported));
            return nullptr;
        }
        if (r.checkImport && !r.checkImport(fullPath, format, problem)) {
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
        if (r.askImportUnits && r.importDxfOrDwg) {
            problem = FileProblem();
            const auto ask = [&](double& units, bool& metric) { return r.askImportUnits(*document, units, metric); };
            result = r.importDxfOrDwg(*document, fullPath, format, ask, problem);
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
    case FileFormat::OSV: {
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
    case FileFormat::Stationery: {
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
    case FileFormat::Bitmap:
        return OpenImage(fullPath, false);
    case FileFormat::TIFF:
        return OpenImage(fullPath, true);
    case FileFormat::VQD:
    case FileFormat::S55:
    case FileFormat::VQ60: {
        const auto& read = format == FileFormat::VQD ? r.readVQD : format == FileFormat::S55 ? r.readS55 : r.readVQ60;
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
    default:
        break;   // a template of its extension may take it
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
