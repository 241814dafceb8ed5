#include "app/DrawingWriters.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

namespace {

// Why the temporary file beside path could not be made.
FileProblem CreateProblem(const QString& path, const QSaveFile& save)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        return FileProblem(FileProblem::Cause::BadPath);
    if (save.error() == QFileDevice::PermissionsError || save.error() == QFileDevice::OpenError)
        return FileProblem(FileProblem::Cause::AccessDenied);
    return FileProblem();
}

}  // namespace

bool WriteStationeryFile(CSolvaneDoc& document, const QString& path, FileProblem& problem)
{
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly)) {
        problem = CreateProblem(path, save);
        return false;
    }
    // Stationery keeps the colours themselves, whatever palette the drawing
    // made from it will have.
    for (CLayer* layer : document.m_layers)
        layer->ResolvePaletteColors(document);
    try {
        CFile file(&save);
        document.WriteArchiveFile(file);
        file.Flush();
    } catch (const CFileException& e) {
        save.cancelWriting();
        problem = FileProblem::FromFileException(e);
        return false;
    } catch (const CArchiveException&) {
        save.cancelWriting();
        problem = FileProblem();
        return false;
    } catch (const std::bad_alloc&) {
        save.cancelWriting();
        problem = FileProblem();
        return false;
    }
    if (!save.commit()) {
        problem = save.error() == QFileDevice::PermissionsError ? FileProblem(FileProblem::Cause::AccessDenied)
                                                                 : FileProblem();
        return false;
    }
    return true;
}

DrawingWriters DefaultDrawingWriters()
{
    DrawingWriters out;
    out.Of(SaveKind::S55) = WriteS55File;
    out.Of(SaveKind::VQ60) = WriteVQ60File;
    out.Of(SaveKind::VQD) = WriteVQDFile;
    out.Of(SaveKind::Stationery) = WriteStationeryFile;
    out.Of(SaveKind::DXF) = [](CSolvaneDoc& doc, const QString& path, FileProblem& problem) {
        return WriteDXFFile(doc, path, problem);
    };
    return out;
}
