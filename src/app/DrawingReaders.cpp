#include "app/DrawingReaders.h"

#include "app/DWGUnitsDlg.h"
#include "app/HostAppServicesEx.h"
#include "app/ScaleUnitsDlg.h"
#include "app/AppState.h"
#include "app/Application.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"

#include "document/ShapeList.h"
#include "exchange/BitmapFileCheck.h"
#include "exchange/TiffReader.h"
#include "formats/classic/S55File.h"
#include "formats/dxf/DwgReader.h"
#include "formats/dxf/OpenDWGio.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "model/VQBitmap.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "platform/MessageBox.h"
#include "platform/WholeFile.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

// A drawing that opened although damaged records in it were passed over,
// or colours in it named no palette entry, says how many, naming the file.
bool SayWhatWasPassedOver(const QString& path, bool read, FileProblem& problem)
{
    if (read
        && (problem.m_cause == FileProblem::Cause::RecordsPassedOver
            || problem.m_cause == FileProblem::Cause::ColoursReplaced)) {
        AfxMessageBox(FileProblemText(FileAction::Open, path, problem), MB_OK | MB_ICONWARNING);
        problem = FileProblem();
    }
    return read;
}

} // namespace

bool LoadBitmapFile(const QString& path, Dib& bitmap, bool* tooLarge, FileProblem* problem)
{
    if (tooLarge)
        *tooLarge = false;
    // Opened as every reader opens a file: what is not a regular file (a
    // pipe, a device) is refused at once, never waited on.
    QFile file(path);
    FileProblem refused;
    if (!OpenRegularFile(file, refused)) {
        if (problem)
            *problem = refused;
        return false;
    }
    // A file cut short is refused, saying how many rows are missing: the
    // image reader would show the rows it lacks as blank, without a word.
    FileProblem cut;
    if (!BitmapFileWhole(FileBytes(file.peek(qint64(kBitmapHeadBytes))), (unsigned long long)file.size(), cut)) {
        if (problem)
            *problem = cut;
        return false;
    }
    QImageReader reader(&file, "bmp");
    const QSize size = reader.size();
    if (!size.isValid())
        return false;
    if (size.width() > kMaxDibSide || size.height() > kMaxDibSide
        || std::int64_t(size.width()) * size.height() > kMaxDibPixels) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    bitmap = Dib::FromImage(image);
    return !bitmap.IsEmpty();
}

void PlaceBitmapInDrawing(CSolvaneDoc& document, Dib&& bitmap, int width, int height)
{
    LongRect frame;
    if (!document.GetActiveLayer() || !PlacedImageFrame(LongPoint{0, 0}, width, height, frame))
        return;
    auto* shape = new CVQBitmap(RECT{0, 0, width, height}, frame, BitmapTable::Add(std::move(bitmap)));
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumDefault);
    document.AddShape(shape);
    document.OnLayersChanged();
    document.RecalcPages(true);
}

bool AskImportUnits(CSolvaneDoc& document, double& units, bool& metric)
{
    QWidget* parent = QApplication::activeWindow();
    // A count given on the way in is the unit the file declares: the DWG
    // Units dialog proposes it.
    std::optional<CDWGUnitsDlg::Preset> declared;
    if (units > 0.0)
        declared = CDWGUnitsDlg::Preset{units, metric};
    CScaleUnitsDlg scale(document, true, parent);
    if (scale.exec() != QDialog::Accepted)
        return false;
    CDWGUnitsDlg dwgUnits(document, parent, declared);
    if (dwgUnits.exec() != QDialog::Accepted)
        return false;
    units = dwgUnits.GetUnitCount();
    metric = dwgUnits.IsMetric();
    return true;
}

DrawingReaders DefaultDrawingReaders()
{
    DrawingReaders readers;
    // DXF drawings through our reader, DWG drawings through the DWG
    // reader's helper and then our DXF reader: every .dxf and .dwg file.
    readers.checkImport = [](const QString& path, FileFormat format, FileProblem& problem) {
        if (format != FileFormat::DWG)
            return true;
        return CheckDwgReadable(path, FindDwgReader(), problem);
    };
    readers.askImportUnits = AskImportUnits;
    readers.importDxfOrDwg = [](CSolvaneDoc& document, const QString& path, FileFormat format,
                                const DrawingReaders::UnitsQuestion& askUnits, FileProblem& problem) {
        if (format == FileFormat::DWG) {
            CHostAppServicesEx host(kReadingDwg);
            return ImportDwgFile(document, path, 0.0, false, host, problem, nullptr, askUnits);
        }
        CHostAppServicesEx host(kReadingDxf);
        return ImportDxfFile(document, path, 0.0, false, host, problem, askUnits);
    };
    // The document's own open processing, with the application's defaults
    // when there is an application.
    readers.openArchive = [](CSolvaneDoc& document, const QString& path) {
        if (IApplication* app = GetApplication())
            return app->OpenArchiveDrawing(document, path);
        return document.OnOpenDocument(path, nullptr, false);
    };
    // The program's own drawings; the application default RemoveLinks
    // keeps their vertex links from being read.
    readers.readS55 = [](CSolvaneDoc& document, const QString& path, FileProblem& problem) {
        IApplication* app = GetApplication();
        const bool dropLinks = app && app->State().m_appDefaults.removeLinks != 0;
        return SayWhatWasPassedOver(path, ReadS55File(document, path, dropLinks, problem), problem);
    };
    // Tovrine's classic .vqd drawings (a .s55 or .vq60 drawing given under
    // that name goes to its own reader).
    readers.readVQD = [](CSolvaneDoc& document, const QString& path, FileProblem& problem) {
        IApplication* app = GetApplication();
        const bool dropLinks = app && app->State().m_appDefaults.removeLinks != 0;
        return SayWhatWasPassedOver(path, ReadVQDFile(document, path, dropLinks, problem), problem);
    };
    // Tovrine's current .vq60 drawings.
    readers.readVQ60 = [](CSolvaneDoc& document, const QString& path, FileProblem& problem) {
        return ReadVQ60File(document, path, problem);
    };
    readers.readOSV = [](CSolvaneDoc& document, const QString& path, FileProblem& problem) {
        return SayWhatWasPassedOver(path, ReadOSVFile(document, path, problem), problem);
    };
    readers.loadBitmap = [](const QString& path, Dib& bitmap, FileProblem& problem) {
        bool tooLarge = false;
        const bool loaded = LoadBitmapFile(path, bitmap, &tooLarge, &problem);
        if (tooLarge)
            problem = FileProblem(FileProblem::Cause::PictureTooLarge);
        return loaded;
    };
    readers.hasActiveLayer = [](CSolvaneDoc& document) { return document.GetActiveLayer() != nullptr; };
    readers.placeBitmap = PlaceBitmapInDrawing;
    readers.readTIFF = [](const QString& path, Dib& bitmap, int& width, int& height, FileProblem& problem) {
        // Only what a bitmap object can hold is read.
        TiffReadCounts counts;
        const bool read = ReadTIFFBitmap(std::string(QFile::encodeName(path).constData()), bitmap, width, height,
                                         TiffSizeLimit{kMaxDibSide, std::uint64_t(kMaxDibPixels)}, &counts, &problem);
        if (!read && counts.imagesOverLimit > 0)
            problem = FileProblem(FileProblem::Cause::PictureTooLarge);
        return read;
    };
    return readers;
}
