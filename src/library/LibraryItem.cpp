/*
 * Keeps one item folder and its object in step: the name, thumbnail and drawing are read from
 * their files, and Save writes back what the disk lacks. LoadName fetches the name, while
 * LoadDocument and GetThumbnail read on first request and then hold the result. Save relies on
 * m_bNameWritten for the name and on the absence of a file for the other two. SetName, RestoreName
 * and LoadName share that flag, so a change in one of them alters what the next Save does.
 */
#include "library/LibraryItem.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/vq60/VQ60File.h"
#include "library/FolderFunctions.h"
#include "library/LibraryError.h"
#include "library/LibraryStorage.h"
#include "model/VQShape.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <optional>

namespace {

// A name file longer than this is read only this far: the names the
// program writes are far shorter.
constexpr qint64 kMaxNameBytes = 64 * 1024;
// A thumbnail file larger than this is not read at all.
constexpr qint64 kMaxThumbnailBytes = 32 * 1024 * 1024;

// Why the file at path could not be written. The file says no more than
// that it could not be opened for any cause, so the folder it goes in is
// asked: missing, or closed to the user.
FileProblem ProblemOf(const QFileDevice& file, const std::string& path)
{
    if (file.error() == QFileDevice::PermissionsError)
        return FileProblem(FileProblem::Cause::AccessDenied);
    const std::size_t slash = path.rfind('/');
    // The folder is the part before the last slash, so "a/b/name" asks about "a/b"; a bare file
    // name stands for the current folder.
    return WhyFolderRefusesWrites(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

// Writes the bytes as the file's whole content, replacing it only once
// all of it is written.
std::optional<FileProblem> WriteWholeFile(const std::string& path, const QByteArray& bytes)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return ProblemOf(file, path);
    if (file.write(bytes) != bytes.size()) {
        // The cause is worked out while the file still reports the failed write; cancelling then
        // drops the new bytes and leaves the former content in place.
        FileProblem problem = ProblemOf(file, path);
        file.cancelWriting();
        return problem;
    }
    if (!file.commit())
        return ProblemOf(file, path);
    return std::nullopt;
}

}  // namespace

// Defined here, where CSolvaneDoc is a complete type: the header merely declares it, and
// unique_ptr needs the full type to destroy one.
CLibraryItem::CLibraryItem() = default;

CLibraryItem::~CLibraryItem()
{
    m_pThumbnail.reset();
    if (m_pDrawing) {
        // An exception leaving a destructor would end the program, so what DeleteContents throws
        // stops here and the drawing is still released.
        try {
            m_pDrawing->DeleteContents();
        } catch (...) {
        }
        m_pDrawing.reset();
    }
}

std::string CLibraryItem::NameFilePath() const
{
    return TrimSeparators(m_folder) + '/' + kItemNameFile;
}

std::string CLibraryItem::ThumbnailFilePath() const
{
    return TrimSeparators(m_folder) + '/' + kItemThumbnailFile;
}

std::string CLibraryItem::DrawingFilePath() const
{
    return TrimSeparators(m_folder) + '/' + kItemDrawingFile;
}

void CLibraryItem::SetName(std::string name)
{
    // Setting the same name again keeps the flag, so a rename that changes nothing causes no write
    // while the name file exists.
    if (name != m_name)
        m_bNameWritten = false;
    m_name = std::move(name);
}

void CLibraryItem::RestoreName(std::string name)
{
    m_name = std::move(name);
    // The file already holds this name, so the next Save must not count it as new.
    m_bNameWritten = true;
}

void CLibraryItem::SetDrawing(std::unique_ptr<CSolvaneDoc> drawing)
{
    m_pDrawing = std::move(drawing);
}

std::unique_ptr<CSolvaneDoc> CLibraryItem::TakeDrawing()
{
    return std::move(m_pDrawing);
}

void CLibraryItem::LoadName()
{
    if (!IsDirectory(m_folder))
        throw CLibraryError(CLibraryError::Kind::InvalidPath, m_folder);
    std::string name;
    if (ReadFirstLine(NameFilePath(), kMaxNameBytes, name)) {
        m_name = std::move(name);
        m_bNameWritten = true;
    }
}

void CLibraryItem::Save()
{
    if (!IsDirectory(m_folder))
        throw CLibraryError(CLibraryError::Kind::InvalidPath, m_folder).ForItem(m_name);
    // Holds the first failure; later ones are dropped. It is thrown at the very end, so one file
    // that cannot be written does not stop the attempts at the others.
    std::optional<CLibraryError> failure;
    auto fail = [&failure](const std::string& path, const FileProblem& problem) {
        if (!failure)
            failure.emplace(CLibraryError::Kind::NotWritten, path, problem);
    };

    // Must come before the test below: a name taken from the drawing clears m_bNameWritten through
    // SetName and so gets written in this same call.
    NameFromDrawing();
    if (!m_bNameWritten || !PathExists(NameFilePath())) {
        if (auto problem = WriteWholeFile(NameFilePath(), QByteArray::fromStdString(m_name)))
            fail(NameFilePath(), *problem);
        else
            m_bNameWritten = true;
    }

    const std::string thumbnailPath = ThumbnailFilePath();
    if (m_pThumbnail && m_pThumbnail->IsOk() && !PathExists(thumbnailPath)) {
        QByteArray format;
        if (GetEncoderClsid(QStringLiteral("image/jpeg"), format) < 0) {
            fail(thumbnailPath, FileProblem(FileProblem::Cause::TypeNotSupported));
        } else {
            // The picture is encoded in memory first, so an encoder that fails halfway leaves no
            // partial thumbnail file, which later saves would take for a finished one.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format);
            writer.setQuality(100);
            if (!writer.write(m_pThumbnail->Image()))
                fail(thumbnailPath, FileProblem());
            else if (auto problem = WriteWholeFile(thumbnailPath, bytes))
                fail(thumbnailPath, *problem);
        }
    }

    const std::string drawingPath = DrawingFilePath();
    if (m_pDrawing && !PathExists(drawingPath)) {
        FileProblem problem;
        if (!WriteVQ60File(*m_pDrawing, QString::fromStdString(drawingPath), problem))
            fail(drawingPath, problem);
    }
    if (failure) {
        failure->m_item = m_name;
        throw *failure;
    }
}

void CLibraryItem::NameFromDrawing()
{
    if (m_name.empty() && m_pDrawing && m_pDrawing->GetLayerCount() > 0) {
        const CLayer* first = m_pDrawing->GetLayer(0);
        if (first && !first->m_shapes.IsEmpty()) {
            CString f1, f2, f3, f4, f5;
            first->m_shapes.GetAt(0)->GetInfo(f1, f2, f3, f4, f5);
            SetName(AnsiToUtf8(f1));
        }
    }
}

void CLibraryItem::LoadDocument()
{
    if (m_pDrawing)
        return;
    // Filled as a local and handed to m_pDrawing as the last step, so a throw on the way leaves
    // the item without a drawing and the early return above does not block a retry.
    auto drawing = std::make_unique<CSolvaneDoc>();
    // An item's drawing keeps its own page: the printer is not asked.
    drawing->SetPageSizeFromPrinter(0);
    drawing->OnNewDocument(nullptr);
    const std::string path = DrawingFilePath();
    FileProblem problem;
    if (!PathExists(path))
        throw CLibraryError(CLibraryError::Kind::InvalidFile, path, FileProblem(FileProblem::Cause::NotFound))
            .ForItem(m_name);
    if (!ReadVQ60File(*drawing, QString::fromStdString(path), problem))
        throw CLibraryError(CLibraryError::Kind::InvalidFile, path, problem).ForItem(m_name);
    drawing->SetModifiedFlag(false);
    if (drawing->GetLayerCount() == 0)
        throw CLibraryError(CLibraryError::Kind::InvalidFile, path, FileProblem(FileProblem::Cause::Empty))
            .ForItem(m_name);
    m_pDrawing = std::move(drawing);
}

Gdiplus::Bitmap* CLibraryItem::GetThumbnail()
{
    if (!m_pThumbnail) {
        QImage image;
        const QByteArray bytes = ReadFileBytes(ThumbnailFilePath(), kMaxThumbnailBytes);
        if (!bytes.isEmpty()) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            image = reader.read();
            if (!image.isNull())
                image = image.convertToFormat(QImage::Format_ARGB32);
        }
        // Made even when the image is null. The empty bitmap records that the file was tried, so
        // it is not read again at each call.
        m_pThumbnail = std::make_unique<Gdiplus::Bitmap>(std::move(image));
    }
    return m_pThumbnail.get();
}

SIZE CLibraryItem::GetThumbnailSize()
{
    if (m_thumbWidth >= 0 && m_thumbHeight >= 0)
        return SIZE{m_thumbWidth, m_thumbHeight};
    if (m_pThumbnail) {
        m_thumbWidth = m_pThumbnail->GetWidth();
        m_thumbHeight = m_pThumbnail->GetHeight();
    } else if (!m_bSizeRead) {
        // Set before the file is opened: a missing or unreadable header is looked for once, and
        // later calls return -1 x -1 without touching the disk.
        m_bSizeRead = true;
        ScopedFile file(ThumbnailFilePath(), "rb");
        int width = -1;
        int height = -1;
        // Read into locals first, so a header that gives no size cannot leave half a size in the
        // cache.
        if (file && ReadJpegSize(file.Get(), width, height)) {
            m_thumbWidth = width;
            m_thumbHeight = height;
        }
    }
    return SIZE{m_thumbWidth, m_thumbHeight};
}
