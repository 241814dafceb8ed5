#pragma once
// What opening a file by its extension calls, kind by kind: the readers of
// the foreign and classic formats, the DWG/DXF import with its two
// dialogs, the image loaders and the placing of an image in a new drawing.
// An entry the program does not have is left empty; opening such a file
// then fails the way a file its reader refused fails.

#include "platform/Dib.h"

#include <QString>

#include <functional>

class CSolvaneDoc;

struct DrawingReaders {
    // .dwg and .dxf: the Document Scale & Units dialog in import mode, then
    // the DWG units dialog; false when either is cancelled. Sets the units
    // per foot (or per metre) and the metric flag.
    std::function<bool(CSolvaneDoc&, double& units, bool& metric)> askImportUnits;
    // The import: 1 done, 0 failed, -1 abandoned (nothing to report).
    std::function<int(CSolvaneDoc&, const QString& path, double units, bool metric)> importDWG;

    // The readers of .osv, .vqd, .s55 and .vq60 drawings: false when the
    // file was refused (after any message of their own).
    std::function<bool(CSolvaneDoc&, const QString& path)> readOSV;
    std::function<bool(CSolvaneDoc&, const QString& path)> readVQD;
    std::function<bool(CSolvaneDoc&, const QString& path)> readS55;
    std::function<bool(CSolvaneDoc&, const QString& path)> readVQ60;

    // The document's own open processing: an archive drawing (.slf) or
    // stationery (.sls) read into the document; false on failure, after
    // its message.
    std::function<bool(CSolvaneDoc&, const QString& path)> openArchive;

    // A Windows bitmap file; false when it cannot be loaded.
    std::function<bool(const QString& path, Dib& bitmap)> loadBitmap;
    // A TIFF file, with its size in pixels; false when it cannot be read.
    std::function<bool(const QString& path, Dib& bitmap, int& width, int& height)> readTIFF;
    // Whether the drawing has an active layer to take an image.
    std::function<bool(CSolvaneDoc&)> hasActiveLayer;
    // Places the image of width by height pixels at the drawing's origin,
    // one point per pixel, and grows the pages to hold it.
    std::function<void(CSolvaneDoc&, Dib&& bitmap, int width, int height)> placeBitmap;
};

// The readers the program has.
DrawingReaders DefaultDrawingReaders();

// Loads a .bmp file through the image reader; refuses images larger than
// a bitmap read from outside may be before reading their pixels, and says
// so in tooLarge when given.
bool LoadBitmapFile(const QString& path, Dib& bitmap, bool* tooLarge = nullptr);

// Tells the user that the picture at the path is larger than a drawing can
// hold: the readers' own message, before the open path's.
void ShowPictureTooLarge(const QString& path);

// Places the image as a bitmap object of width by height points at the
// drawing's origin, in front on the active layer, and grows the pages to
// hold it. Nothing when the drawing has no active layer or the image would
// not fit the drawing's coordinates.
void PlaceBitmapInDrawing(CSolvaneDoc& document, Dib&& bitmap, int width, int height);
