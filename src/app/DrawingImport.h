#pragma once
// Material from outside entering a drawing window: picture files dropped
// on it, a picture imported from the File menu, a layer loaded from a
// picture or from another drawing. Each change is one undo step.

#include "platform/Win32.h"

#include <QString>
#include <QStringList>

#include <functional>

class CSolvaneDoc;
class CSolvaneView;

// Files dropped at a window pixel of the view: .bmp pictures at their size
// on the screen, .tif and .tiff at one point per pixel, all at the
// grid-snapped drop point; other files are passed over, and a TIFF that
// cannot be read says so.
void DropFilesOnView(CSolvaneView& view, POINT client, const QStringList& paths);

// A picture file of any kind the picture library reads, placed at the paste
// point at one point per pixel; false when it cannot be read or placed
// (after a message naming the file).
bool ImportPictureFile(CSolvaneView& view, const QString& path);

// Reads a drawing that is not shown, for its layers or reports: .slf and
// .sls through the document's own open processing, any other file through
// the classic reader (which also knows .s55 and .vq60 content). The printer
// is left alone. False when it could not be read, after a message naming
// the file.
bool ReadSourceDrawing(CSolvaneDoc& source, const QString& path);

// Which layer of a drawing read from a file to load: its index, or -1 for
// none (the Load Layer dialog).
using LayerChooser = std::function<int(const CSolvaneDoc& source)>;

// File > Load Layer of a file: a .bmp or TIFF picture as a new layer named
// after the file, the picture at the drawing's origin; a drawing's chosen
// layer, brought into this drawing's units, as a new layer of the same
// name, greyed while another layer is active. False when nothing was added.
bool LoadLayerFromFile(CSolvaneView& view, const QString& path, const LayerChooser& choose);

// After a DWG or DXF drawing was imported into a new drawing: the active
// layer is one its author drew on ("0" when it has objects, else the first
// layer that has), and each window of the drawing shows the drawing, scrolled
// to it at a zoom that takes it in.
void FinishDrawingImport(CSolvaneDoc& document);
