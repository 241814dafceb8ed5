#pragma once
// What saving calls, format by format: the writers of the Save As dialog's
// file types (formats/FileFormats.h says which and in what order). A writer the program does
// not have yet is left empty, and its type is then not offered, so that no
// choice is shown that cannot work.
//
// Every writer writes to a temporary file beside the target and puts it in
// the target's place only when all of it was written and the program's own
// reader of the format takes it (platform/AtomicSave.h): a failed save
// leaves the file that was there as it was.

#include "formats/FileFormats.h"
#include "platform/FileProblem.h"

#include <QString>

#include <array>
#include <functional>

class CSolvaneDoc;

struct DrawingWriters {
    // Writes the drawing to path; false with the cause in problem.
    using Writer = std::function<bool(CSolvaneDoc&, const QString& path, FileProblem& problem)>;
    // Indexed by format; empty for a format not written.
    std::array<Writer, kFileFormatCount> writers;

    const Writer& Of(FileFormat format) const { return writers[size_t(format)]; }
    Writer& Of(FileFormat format) { return writers[size_t(format)]; }
};

// The writers the program has: .s55, .vq60 and .vqd drawings, .sls stationery, DXF, DWG
// and the Windows bitmap of the drawing.
DrawingWriters DefaultDrawingWriters();

// Stationery: the drawing's palette-index colours made plain colours, then
// the archive form of the whole drawing, read back through the archive
// before the file takes its name.
bool WriteStationeryFile(CSolvaneDoc& document, const QString& path, FileProblem& problem);
