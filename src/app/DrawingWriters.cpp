#include "app/DrawingWriters.h"

#include "app/DrawingPictures.h"
#include "app/HostAppServicesEx.h"
#include "document/DrawingNesting.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/dxf/OpenDWGio.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "platform/AtomicSave.h"

bool WriteStationeryFile(CSolvaneDoc& document, const QString& path, FileProblem& problem)
{
    // Nothing the archive would not read back, and the drawing as it was
    // when it is refused.
    if (!DrawingNestingFits(document, problem))
        return false;
    return SaveFileAtomically(path, problem, [&](CFile& file) {
        // Stationery keeps the colours themselves, whatever palette the
        // drawing made from it will have.
        for (CLayer* layer : document.Layers())
            layer->ResolvePaletteColors(document);
        document.WriteArchiveFile(file);
    });
}

DrawingWriters DefaultDrawingWriters()
{
    DrawingWriters out;
    out.Of(FileFormat::S55) = WriteS55File;
    out.Of(FileFormat::VQ60) = WriteVQ60File;
    out.Of(FileFormat::VQD) = WriteVQDFile;
    out.Of(FileFormat::Stationery) = WriteStationeryFile;
    out.Of(FileFormat::DXF) = [](CSolvaneDoc& doc, const QString& path, FileProblem& problem) {
        return WriteDXFFile(doc, path, problem);
    };
    // DWG through our DXF writer and the DWG writer's helper, with the
    // progress dialog "Writing DWG File".
    out.Of(FileFormat::DWG) = [](CSolvaneDoc& doc, const QString& path, FileProblem& problem) {
        COutHostAppServicesEx host;
        return ExportDWG(doc, path, host, problem);
    };
    out.Of(FileFormat::Bitmap) = SaveDrawingAsBitmap;
    return out;
}
