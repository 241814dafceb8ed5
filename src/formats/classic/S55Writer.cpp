// Writing a .s55 drawing: the classic writer with the .s55 layout's row.

#include "formats/classic/S55File.h"

#include "formats/classic/ClassicWriter.h"
#include "formats/classic/NativeRecords.h"
#include "formats/classic/S55Header.h"

namespace {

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

bool WriteS55File(CSolvaneDoc& doc, const QString& path, FileProblem& problem)
{
    return WriteClassicFile(doc, path, kS55Writing, problem);
}
