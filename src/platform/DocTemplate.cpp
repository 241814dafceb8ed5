/*
 * Keeps the open documents of one kind and the frames that show them in two lists, m_documents and
 * m_frames, the latter pairing each window with its document. OpenDocumentFile makes a document
 * and its frame, fills the document through the overridable hooks and only then has the frame
 * initialised. Documents leave by two paths: CloseDocument destroys the frames itself, while a
 * window destroyed from elsewhere reaches OnWindowDestroyed through its Qt signal. Both end in
 * RemoveDocument, which takes the document off the list before its deletion is arranged.
 */
#include "platform/DocTemplate.h"

#include "platform/Document.h"
#include "platform/FileProblem.h"
#include "platform/FrameWnd.h"
#include "platform/MessageBox.h"
#include "platform/PlatformStringIds.h"
#include "platform/RecentFileList.h"
#include "platform/Resources.h"
#include "platform/TrackingLock.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QWidget>

#include <algorithm>

// With /w as the current directory, "a/../b.txt" becomes "/w/b.txt". Nothing here needs the file
// to exist.
QString FullDocumentPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory makeDocument, FrameFactory makeFrame)
    : m_resourceId(resourceId), m_makeDocument(std::move(makeDocument)), m_makeFrame(std::move(makeFrame))
{
}

// The watch connections capture this, so the records must be gone before the template is. No
// virtual hook is called on this path, as the derived part has already been destroyed.
CDocTemplate::~CDocTemplate()
{
    CloseAllDocuments();
}

bool CDocTemplate::GetDocString(QString& out, DocStringIndex index) const
{
    const QStringList fields = LoadQString(m_resourceId).split(QLatin1Char('\n'));
    // A resource with fewer fields than the index asks for counts as an empty field.
    out = index < fields.size() ? fields[index] : QString();
    return !out.isEmpty();
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const QString& path, CDocument** match) const
{
    *match = nullptr;
    const QString full = FullDocumentPath(path);
    for (CDocument* document : m_documents) {
        // Untitled documents are passed over, so an empty path never matches one of them.
        if (!document->GetPathName().isEmpty() && document->GetPathName() == full) {
            *match = document;
            return yesAlreadyOpen;
        }
    }
    QString extension;
    if (GetDocString(extension, filterExt)) {
        const QString name = QFileInfo(full).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The dot is part of the comparison, so the resource field must carry it: "plan.old.ABC"
        // yields ".ABC", which matches ".abc" but not "abc".
        if (dot >= 0 && name.mid(dot).compare(extension, Qt::CaseInsensitive) == 0)
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

CDocument* CDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible)
{
    CFrameWnd* frame = nullptr;
    // The frame exists before the document is filled, so each failure below goes through
    // CloseDocument, which removes both.
    CDocument* document = CreateDocumentAndFrame(&frame);
    if (!document)
        return nullptr;
    if (path.isEmpty()) {
        if (!OnNewDocument(*document)) {
            CloseDocument(document);
            return nullptr;
        }
    } else {
        const QString full = FullDocumentPath(path);
        if (!OnOpenDocument(*document, full)) {
            CloseDocument(document);
            return nullptr;
        }
        document->SetPathName(full);
        document->SetTitle(QFileInfo(full).fileName());
        // Cleared after reading, so that changes made while loading do not count as the user's
        // edits.
        document->SetModifiedFlag(false);
        if (m_pRecentFiles)
            m_pRecentFiles->Add(full);
    }
    frame->InitialUpdateFrame(document, makeVisible);
    return document;
}

bool CDocTemplate::Owns(const CDocument* document) const
{
    // Compares pointers without following them, so it may be asked about a document that has been
    // deleted.
    return std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end();
}

std::vector<CFrameWnd*> CDocTemplate::GetFrames(const CDocument* document) const
{
    // Returned as a copy, which lets CloseDocument walk it while DestroyFrame erases from
    // m_frames.
    std::vector<CFrameWnd*> out;
    for (const FrameRecord& record : m_frames) {
        if (record.document == document)
            out.push_back(record.frame);
    }
    return out;
}

CFrameWnd* CDocTemplate::GetFirstFrame(const CDocument* document) const
{
    for (const FrameRecord& record : m_frames) {
        if (record.document == document)
            return record.frame;
    }
    return nullptr;
}

CDocument* CDocTemplate::GetFrameDocument(const CFrameWnd* frame) const
{
    for (const FrameRecord& record : m_frames) {
        if (record.frame == frame)
            return record.document;
    }
    return nullptr;
}

void CDocTemplate::AddFrame(CDocument* document, CFrameWnd* frame)
{
    // A second record for the same frame would make CanCloseFrame count two frames and skip the
    // question about saving.
    if (Owns(document) && frame && !GetFrameDocument(frame))
        WatchFrame(document, frame);
}

bool CDocTemplate::SaveModified(CDocument& document)
{
    if (!document.IsModified())
        return true;
    QString name = document.GetPathName().isEmpty() ? document.GetTitle()
                                                     : QFileInfo(document.GetPathName()).fileName();
    if (name.isEmpty())
        name = LoadQString(kUntitled);
    QString text = LoadQString(kAskToSave);
    text.replace(QStringLiteral("%1"), name);
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return SaveDocument(document);
    case IDNO:
        return true;
    // Any answer other than Yes or No counts as a cancel, so nothing is lost by a dismissed
    // question.
    default:
        return false;
    }
}

bool CDocTemplate::SaveAllModified()
{
    // A copy: a save may change the list (a document saved under a new
    // name stays, but nothing here relies on the order holding).
    const std::vector<CDocument*> documents = m_documents;
    for (CDocument* document : documents) {
        // Owns comes first because a document in the copy may have been closed meanwhile; its
        // pointer must not be followed then.
        if (Owns(document) && !SaveModified(*document))
            return false;
    }
    return true;
}

bool CDocTemplate::CanCloseFrame(CFrameWnd* frame)
{
    CDocument* document = GetFrameDocument(frame);
    if (!document || GetFrames(document).size() > 1)
        return true;
    return SaveModified(*document);
}

void CDocTemplate::CloseDocument(CDocument* document)
{
    if (!Owns(document))
        return;
    for (CFrameWnd* frame : GetFrames(document))
        DestroyFrame(frame);
    RemoveDocument(document);
}

void CDocTemplate::CloseAllDocuments()
{
    while (!m_documents.empty())
        CloseDocument(m_documents.back());
}

bool CDocTemplate::OnNewDocument(CDocument& document)
{
    QString name;
    if (!GetDocString(name, docName))
        name = LoadQString(kUntitled);
    document.SetTitle(name);
    return true;
}

bool CDocTemplate::OnOpenDocument(CDocument&, const QString& path)
{
    AfxMessageBox(FileFailureText(FileAction::Open, path, FileProblem(FileProblem::Cause::TypeNotSupported)),
                  MB_OK | MB_ICONERROR);
    return false;
}

bool CDocTemplate::SaveDocument(CDocument& document)
{
    const QString name = document.GetPathName().isEmpty() ? document.GetTitle() : document.GetPathName();
    AfxMessageBox(FileFailureText(FileAction::Save, name, FileProblem(FileProblem::Cause::TypeNotSupported)),
                  MB_OK | MB_ICONERROR);
    return false;
}

CDocument* CDocTemplate::CreateDocumentAndFrame(CFrameWnd** frame)
{
    CDocument* document = m_makeDocument ? m_makeDocument() : nullptr;
    if (!document)
        return nullptr;
    // Listed before the frame factory runs, so Owns already holds for the document there; without
    // a frame it is taken off again.
    m_documents.push_back(document);
    *frame = m_makeFrame ? m_makeFrame(*this, *document) : nullptr;
    if (!*frame) {
        RemoveDocument(document);
        return nullptr;
    }
    WatchFrame(document, *frame);
    return document;
}

void CDocTemplate::WatchFrame(CDocument* document, CFrameWnd* frame)
{
    QObject* window = frame->GetWindow();
    FrameRecord record{frame, window, document, {}};
    // The record is found by window, not by frame: when destroyed is emitted the window is already
    // being torn down, so only its address is used.
    record.watch = QObject::connect(window, &QObject::destroyed, [this, window] { OnWindowDestroyed(window); });
    m_frames.push_back(record);
}

void CDocTemplate::OnWindowDestroyed(QObject* window)
{
    const auto it = std::find_if(m_frames.begin(), m_frames.end(),
                                 [window](const FrameRecord& r) { return r.window == window; });
    if (it == m_frames.end())
        return;
    // Copied out first, since the erase invalidates the iterator; the record must be gone before
    // the remaining frames are counted.
    CDocument* document = it->document;
    m_frames.erase(it);
    // The document goes with its last frame.
    if (GetFrames(document).empty())
        RemoveDocument(document);
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
    const auto it = std::find(m_documents.begin(), m_documents.end(), document);
    if (it == m_documents.end())
        return;
    m_documents.erase(it);
    DeleteWhenUnlocked(document, [document] { delete document; });
}

void CDocTemplate::DestroyFrame(CFrameWnd* frame)
{
    const auto it = std::find_if(m_frames.begin(), m_frames.end(),
                                 [frame](const FrameRecord& r) { return r.frame == frame; });
    if (it == m_frames.end())
        return;
    // Disconnected and unrecorded before the delete, so that destroying the last window does not
    // remove the document through OnWindowDestroyed while CloseDocument is still at work.
    QObject::disconnect(it->watch);
    QObject* window = it->window;
    m_frames.erase(it);
    delete window;
}
