// Writing a .s55 drawing: the classic writer with the .s55 layout's row.

#include "formats/classic/S55File.h"

#include "formats/classic/ClassicWriter.h"
#include "formats/classic/NativeRecords.h"
#include "formats/classic/S55Header.h"
#include "formats/DrawingReadBack.h"

namespace {

// Both savers pass this one table to the classic writer, one with an open CFile, the other with a
// path and a read-back check, so a change here alters both outputs.
const ClassicFileWriting kS55Writing = {
    .begin = nullptr,
    .buildHeader = BuildNativeFileHeader,
    .writeRecords = ExportNativeRecords,
    .customScale = nullptr,
    .bitmapIndexWord20 = false,
    .limitColorPatterns = false,
    .gradientsAndFillItems = true,
};

} // namespace

void WriteS55(CSolvaneDoc& doc, CFile& file)
{
    WriteClassic(doc, file, kS55Writing);
}

bool S55ReadsBack(std::span<const BYTE> bytes, FileProblem& problem)
{
    // The lambda is needed to fix ReadS55's extra flag at false, which the callback's three
    // arguments have no place for.
    return DrawingReadsBack(
        bytes, [](CSolvaneDoc& doc, std::span<const BYTE> file, FileProblem& said) { return ReadS55(doc, file, false, said); },
        problem);
}

bool WriteS55File(CSolvaneDoc& doc, const QString& path, FileProblem& problem)
{
    return WriteClassicFile(doc, path, kS55Writing, problem, S55ReadsBack);
}
