#include "app/DrawingImport.h"

#include "app/DrawingReaders.h"
#include "app/Application.h"
#include "document/Layer.h"
#include "document/LayerMeasuring.h"
#include "document/SolvaneDoc.h"
#include "exchange/BitmapFileCheck.h"
#include "exchange/PictureLibrary.h"
#include "exchange/TiffReader.h"
#include "formats/FileFormats.h"
#include "ids/StringIds.h"
#include "platform/Archive.h"
#include "platform/DibSection.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/MessageBox.h"
#include "platform/WholeFile.h"
#include "render/Mapper.h"
#include "view/SolvaneView.h"
#include "view/ClipboardOperations.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <memory>

namespace {

// The kind of picture a file's name says: a Windows bitmap, a TIFF picture,
// or Unknown for a file that is no picture to place.
FileFormat PictureFormat(const QString& path)
{
    const FileKind named = FileKindOfName(path);
    return named.Serves(kPlacedAsPicture) ? named.Format() : FileFormat::Unknown;
}

// A TIFF picture, or the message that it cannot be read (naming the file
// when it is no file to read).
bool ReadTiff(const QString& path, Dib& picture)
{
    int width = 0, height = 0;
    FileProblem problem;
    if (ReadTIFFBitmap(std::string(QFile::encodeName(path).constData()), picture, width, height, &problem))
        return true;
    if (problem.m_cause == FileProblem::Cause::NotAFile)
        ShowFileFailure(FileAction::Open, path, problem);
    else
        AfxMessageBox(IDS_TIFF_NOT_COMPATIBLE, MB_OK);
    return false;
}

// A Windows bitmap; a file that is no file to read, or one cut short, is
// named in a message with its cause, any other that does not read is passed
// over.
bool ReadBitmap(const QString& path, Dib& picture)
{
    FileProblem problem;
    if (LoadBitmapFile(path, picture, nullptr, &problem))
        return true;
    using Cause = FileProblem::Cause;
    if (problem.m_cause == Cause::NotAFile || problem.m_cause == Cause::PictureCutShort
        || problem.m_cause == Cause::Truncated)
        ShowFileFailure(FileAction::Open, path, problem);
    return false;
}

// Whether a Windows bitmap (known by its first bytes, whatever its name)
// holds the rows its headers promise; false with the cause. Any other file
// passes.
bool BitmapHoldsItsRows(const QString& path, FileProblem& problem)
{
    QFile file(path);
    FileProblem unopened;
    if (!OpenRegularFile(file, unopened))
        return true;
    const QByteArray head = file.read(qint64(kBitmapHeadBytes));
    return BitmapFileWhole({reinterpret_cast<const unsigned char*>(head.constData()), std::size_t(head.size())},
                           (unsigned long long)file.size(), problem);
}

// Any picture the picture library knows, as 32-bit pixels; false with the
// cause for an unknown kind, a file it cannot read, or a picture larger
// than a bitmap object holds.
bool LoadWithPictureLibrary(const QString& path, Dib& out, FileProblem& problem)
{
    if (!BitmapHoldsItsRows(path, problem))
        return false;
    QImage image;
    std::string cause;
    switch (LoadPictureWithLibrary(path, kMaxDibSide, kMaxDibPixels, image, &cause)) {
    case PictureLoad::Loaded:
        out = Dib::FromImage(image);
        if (out.IsEmpty())
            break;
        return true;
    case PictureLoad::TooLarge:
        problem = FileProblem(FileProblem::Cause::PictureTooLarge);
        return false;
    case PictureLoad::LibraryMissing:
        problem = FileProblem(FileProblem::Cause::PictureLibraryMissing);
        problem.m_kind = cause;
        return false;
    case PictureLoad::NotAFile:
        problem = FileProblem(FileProblem::Cause::NotAFile);
        return false;
    case PictureLoad::Unknown:
    case PictureLoad::Unreadable:
        break;
    }
    problem = FileProblem(FileProblem::Cause::NotAPicture);
    return false;
}

// The layer copied through the archive form: its objects, links and
// settings.
bool CopyLayer(const CLayer& from, CSolvaneDoc& fromDoc, CLayer& to, CSolvaneDoc& toDoc)
{
    CMemFile file(0x40000);
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar.m_pDocument = &fromDoc;
        const_cast<CLayer&>(from).Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ar.m_pDocument = &toDoc;
        to.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    return true;
}

}  // namespace

bool ReadSourceDrawing(CSolvaneDoc& source, const QString& path)
{
    IApplication* app = GetApplication();
    if (!app)
        return false;
    const DrawingReaders& readers = app->Readers();
    source.SetPageSizeFromPrinter(0);
    if (FileKindOfName(path).Serves(kReadAsArchive)) {
        if (!readers.openArchive)
            return false;
        return readers.openArchive(source, path);
    }
    if (!source.OnNewDocument(nullptr))
        return false;
    FileProblem problem(FileProblem::Cause::TypeNotSupported);
    if (!readers.readVQD || !readers.readVQD(source, path, problem)) {
        ShowFileFailure(FileAction::Open, path, problem);
        return false;
    }
    return true;
}

void DropFilesOnView(CSolvaneView& view, POINT client, const QStringList& paths)
{
    view.window()->activateWindow();
    if (!view.rect().contains(QPoint(client.x, client.y)))
        return;
    const LongPoint at = view.ClientToDrawing(client, true);
    std::vector<CSolvaneView::CClipboardOperations::PictureToPlace> pictures;
    for (const QString& path : paths) {
        const FileFormat format = PictureFormat(path);
        CSolvaneView::CClipboardOperations::PictureToPlace picture;
        if (format == FileFormat::Bitmap) {
            if (!ReadBitmap(path, picture.picture))
                continue;
            picture.screenSize = true;
        } else if (format == FileFormat::TIFF) {
            if (!ReadTiff(path, picture.picture))
                continue;
        } else {
            continue;
        }
        pictures.push_back(std::move(picture));
    }
    if (!pictures.empty())
        view.Clipboard().PlacePictures(pictures, at);
}

bool ImportPictureFile(CSolvaneView& view, const QString& path)
{
    std::vector<CSolvaneView::CClipboardOperations::PictureToPlace> pictures(1);
    FileProblem problem;
    if (!LoadWithPictureLibrary(path, pictures[0].picture, problem)) {
        ShowFileFailure(FileAction::Open, path, problem);
        return false;
    }
    if (!view.Clipboard().PlacePictures(pictures, view.Clipboard().PastePointInDrawing())) {
        ShowFileFailure(FileAction::Open, path, FileProblem(FileProblem::Cause::PictureTooLarge));
        return false;
    }
    return true;
}

bool LoadLayerFromFile(CSolvaneView& view, const QString& path, const LayerChooser& choose)
{
    CSolvaneDoc* doc = view.GetDocument();
    if (!doc)
        return false;
    const FileFormat picture = PictureFormat(path);
    const QString title = QFileInfo(path).completeBaseName();
    if (picture != FileFormat::Unknown) {
        std::vector<CSolvaneView::CClipboardOperations::PictureToPlace> pictures(1);
        if (picture == FileFormat::Bitmap) {
            if (!ReadBitmap(path, pictures[0].picture))
                return false;
            pictures[0].screenSize = true;
        } else if (!ReadTiff(path, pictures[0].picture)) {
            return false;
        }
        // The layer and the picture are one step: undone together.
        return view.ChangeAsOneStep(kUndoPaste, [&] {
            if (!doc->AddLayer(title.toUtf8().constData()))
                return 0;
            if (!view.Clipboard().PlacePictures(pictures, LongPoint{0, 0}, false))
                return -1;
            doc->OnLayersChanged();
            return 1;
        });
    }

    CSolvaneDoc source;
    if (!ReadSourceDrawing(source, path))
        return false;
    source.SetPathName(path);
    const int chosen = choose ? choose(source) : -1;
    if (chosen < 0 || chosen >= source.GetLayerCount())
        return false;
    ScaleUnitsSettings settings;
    settings.unitCode = doc->UnitCode();
    settings.hideMetric = doc->HideMetric();
    settings.angleFormat = doc->AngleSnap().GetAngleFormat();
    settings.lengthPrecision = doc->LengthPrecision();
    settings.anglePrecision = doc->AnglePrecision();
    settings.defaultScale = doc->DefaultLayerScale();
    settings.messageId = kUnitsNotConvertible;
    const int ratio[2] = {doc->CustomScaleNumerator(), doc->CustomScaleDenominator()};
    settings.customRatio = ratio;
    if (!source.ApplyScaleAndUnits(settings))
        return false;
    CLayer* from = source.GetLayer(chosen);
    return view.ChangeAsOneStep(kUndoPaste, [&] {
        CLayer* layer = doc->AddLayer(from->m_name.c_str());
        if (!layer)
            return 0;
        if (!CopyLayer(*from, source, *layer, *doc))
            return -1;
        // Drawn greyed whenever another layer is active.
        layer->m_hidden = 0;
        layer->m_grayed = 1;
        MeasureLayerAgain(*doc, *layer, view);
        doc->OnLayersChanged();
        doc->RecalcPages(true);
        return 1;
    });
}

void FinishDrawingImport(CSolvaneDoc& document)
{
    // The layer to draw on: "0" when it holds objects, else the first that
    // does ("0" or the first layer when none does).
    int chosen = -1;
    int zero = -1;
    for (int i = 0; i < document.GetLayerCount(); ++i) {
        const CLayer* layer = document.GetLayer(i);
        const bool drawnOn = layer->m_shapes.GetSize() > 0;
        if (layer->m_name == "0") {
            zero = i;
            if (drawnOn) {
                chosen = i;
                break;
            }
        }
        if (drawnOn && chosen < 0)
            chosen = i;
    }
    if (chosen < 0)
        chosen = zero;
    if (chosen >= 0 && chosen != document.ActiveLayerIndex())
        document.SetActiveLayer(chosen);

    LongRect extents;
    document.GetExtents(extents, false);
    for (CView* each : document.GetViews()) {
        if (auto* view = dynamic_cast<CSolvaneView*>(each))
            view->ZoomToFit(extents);
    }
}
