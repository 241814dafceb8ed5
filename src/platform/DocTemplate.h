#pragma once
// A document template: makes the documents of one kind together with their
// frames and views, keeps those that are open, and matches file names to the
// kind. Any number of its documents may be open at once, each in one or more
// frames; a document goes when its last frame goes.
//
// The template's texts come from the string resource with its id: seven
// fields separated by line breaks (window title, document name, file-new
// name, filter name, filter extension, file type id, file type name).
//
// A kind of document adds its own processing by deriving: what a new
// document gets (OnNewDocument), how a file is read into one
// (OnOpenDocument) and how one is saved (SaveDocument). Messages are shown
// with the framework's texts; a template that cannot read or save says so
// ("Failed to open document.", "Failed to save document.", with the file's
// name and that its type cannot be opened or saved yet).

#include "platform/Win32.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <vector>

class CDocument;
class CFrameWnd;
class CRecentFileList;
class QObject;

class CDocTemplate {
public:
    // How well a file suits the template, from worst to best.
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,  // any file: the template would try it
        yesAttemptNative,   // the file has the template's extension
        yesAlreadyOpen,     // a document of the template has that path
    };
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    // Makes an empty document of the kind; the template owns it.
    using DocumentFactory = std::function<CDocument*()>;
    // Makes a frame holding a view of the document, its window not shown
    // yet; null when that fails. The window is the frame's own; it
    // destroys itself when closed.
    using FrameFactory = std::function<CFrameWnd*(CDocTemplate& owner, CDocument& document)>;

    CDocTemplate(UINT resourceId, DocumentFactory makeDocument, FrameFactory makeFrame);
    // Closes every document without asking.
    virtual ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    UINT GetResourceId() const { return m_resourceId; }
    // A field of the template's text; false when it is empty.
    bool GetDocString(QString& out, DocStringIndex index) const;

    // With an already-open document of that path (compared as cleaned
    // absolute paths) that document goes to *match.
    virtual Confidence MatchDocType(const QString& path, CDocument** match) const;

    // With an empty path a new untitled document, else the file read into a
    // new document; with its frame, shown when makeVisible. Null on failure
    // (the reason has been shown). A file read adds its path to the recent
    // files.
    virtual CDocument* OpenDocumentFile(const QString& path, bool makeVisible = true);

    // ---- the open documents and their frames
    // In the order they were made.
    const std::vector<CDocument*>& GetDocuments() const { return m_documents; }
    bool HasDocuments() const { return !m_documents.empty(); }
    bool Owns(const CDocument* document) const;
    // In the order they were made.
    std::vector<CFrameWnd*> GetFrames(const CDocument* document) const;
    CFrameWnd* GetFirstFrame(const CDocument* document) const;
    // The document a frame of this template shows; null for another frame.
    CDocument* GetFrameDocument(const CFrameWnd* frame) const;

    // A further frame on a document of the template (the frame factory's
    // frames are added by the template itself).
    void AddFrame(CDocument* document, CFrameWnd* frame);

    // ---- closing
    // For a modified document, asks whether to save it ("Save changes to
    // %1?": Yes, No, Cancel). False when the user cancels or the save fails.
    virtual bool SaveModified(CDocument& document);
    // SaveModified for each document in turn, stopping at the first false.
    bool SaveAllModified();
    // A frame may close when it is not its document's last frame, or when
    // SaveModified allows it.
    virtual bool CanCloseFrame(CFrameWnd* frame);
    // Closes the document's frames and deletes it, without asking.
    void CloseDocument(CDocument* document);
    void CloseAllDocuments();

    // The recent-file list that opened files join; none by default.
    void SetRecentFileList(CRecentFileList* list) { m_pRecentFiles = list; }

protected:
    // What a new document gets before it is shown: by default its title is
    // the document name of the template's text; false refuses it.
    virtual bool OnNewDocument(CDocument& document);
    // Reads the file into the new document; false when that fails, after
    // the message. By default: "Failed to open document." and that the
    // file's type cannot be opened yet.
    virtual bool OnOpenDocument(CDocument& document, const QString& path);
    // Saves the document where it belongs (asking for a name when it has
    // none); false when that fails or is cancelled, after any message. By
    // default: "Failed to save document." and that the type cannot be saved
    // yet.
    virtual bool SaveDocument(CDocument& document);

private:
    struct FrameRecord {
        CFrameWnd* frame;
        QObject* window;
        CDocument* document;
        QMetaObject::Connection watch;
    };

    CDocument* CreateDocumentAndFrame(CFrameWnd** frame);
    void WatchFrame(CDocument* document, CFrameWnd* frame);
    void OnWindowDestroyed(QObject* window);
    void RemoveDocument(CDocument* document);
    void DestroyFrame(CFrameWnd* frame);

    UINT m_resourceId;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    std::vector<CDocument*> m_documents;
    std::vector<FrameRecord> m_frames;
    CRecentFileList* m_pRecentFiles = nullptr;
};

// The path the template compares and keeps: absolute and cleaned ("." and
// ".." resolved, no doubled separators); links are not followed.
QString FullDocumentPath(const QString& path);
