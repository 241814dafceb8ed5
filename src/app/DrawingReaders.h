#pragma once
// What opening a file by its extension calls, kind by kind: the readers of
// the foreign and classic formats, the DWG/DXF import with its two
// dialogs, the image loaders and the placing of an image in a new drawing.
// An entry the program does not have is left empty; opening such a file
// then fails, saying that files of its type cannot be opened yet.

#include "formats/FileFormats.h"
#include "platform/Dib.h"
#include "platform/FileProblem.h"

#include <QString>

#include <functional>

class CSolvaneDoc;

struct DrawingReaders {
    // .dwg and .dxf: the Document Scale & Units dialog in import mode, then
    // the DWG units dialog; false when either is cancelled. Sets the units
    // per foot (or per metre) and the metric flag; a count above 0 given
    // on the way in is the unit the file declares, which the dialog proposes.
    std::function<bool(CSolvaneDoc&, double& units, bool& metric)> askImportUnits;
    // The import of a file of the format (DXF or DWG): 1 done, 0 failed
    // (with the cause in problem, as far as it is known), -1 abandoned
    // (nothing to report). It asks the units with askUnits once the file is
    // read, proposing the unit the file declares (a count of 0 when it
    // declares none); false there abandons it.
    using UnitsQuestion = std::function<bool(double& units, bool& metric)>;
    std::function<int(CSolvaneDoc&, const QString& path, FileFormat format, const UnitsQuestion& askUnits,
                      FileProblem& problem)>
        importDxfOrDwg;
    // Whether the import reads a file of this name; a file it does not read
    // fails before any dialog, saying its type cannot be opened yet. Empty:
    // it reads every .dwg and .dxf file.
    std::function<bool(const QString& path)> importsFile;
    // Whether a file of the format that the import reads can be read here
    // at all, before any dialog: false with the cause (a DWG that is
    // protected, or whose reader is not installed). Empty: every file is
    // tried.
    std::function<bool(const QString& path, FileFormat format, FileProblem& problem)> checkImport;

    // The readers of .osv, .vqd, .s55 and .vq60 drawings: false when the
    // file was refused (after any message of their own), with the cause in
    // problem as far as it is known.
    using Reader = std::function<bool(CSolvaneDoc&, const QString& path, FileProblem& problem)>;
    Reader readOSV;
    Reader readVQD;
    Reader readS55;
    Reader readVQ60;

    // The document's own open processing: an archive drawing (.slf) or
    // stationery (.sls) read into the document; false on failure, after
    // its message.
    std::function<bool(CSolvaneDoc&, const QString& path)> openArchive;

    // A Windows bitmap file; false when it cannot be loaded, with the cause
    // in problem when the reader knows better than the caller.
    std::function<bool(const QString& path, Dib& bitmap, FileProblem& problem)> loadBitmap;
    // A TIFF file, with its size in pixels; false when it cannot be read,
    // the same way.
    std::function<bool(const QString& path, Dib& bitmap, int& width, int& height, FileProblem& problem)> readTIFF;
    // Whether the drawing has an active layer to take an image.
    std::function<bool(CSolvaneDoc&)> hasActiveLayer;
    // Places the image of width by height pixels at the drawing's origin,
    // one point per pixel, and grows the pages to hold it. Without it a
    // picture opened says that pictures cannot be placed yet.
    std::function<void(CSolvaneDoc&, Dib&& bitmap, int width, int height)> placeBitmap;
};

// The readers the program has.
DrawingReaders DefaultDrawingReaders();

// The Document Scale & Units dialog in import mode, then the DWG units
// dialog, over the active window: false when either is cancelled.
bool AskImportUnits(CSolvaneDoc& document, double& units, bool& metric);

// Loads a .bmp file through the image reader; refuses images larger than
// a bitmap read from outside may be before reading their pixels, and says
// so in tooLarge when given. What is not a regular file is refused without
// being read, with the cause in problem when given.
bool LoadBitmapFile(const QString& path, Dib& bitmap, bool* tooLarge = nullptr, FileProblem* problem = nullptr);

// Places the image as a bitmap object of width by height points at the
// drawing's origin, in front on the active layer, and grows the pages to
// hold it. Nothing when the drawing has no active layer or the image would
// not fit the drawing's coordinates.
void PlaceBitmapInDrawing(CSolvaneDoc& document, Dib&& bitmap, int width, int height);
