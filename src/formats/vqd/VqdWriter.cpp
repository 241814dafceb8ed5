// Writing a .vqd drawing: the classic writer with the .vqd layout's row.
// The .vqd record writers keep a write state (the records' heads, the
// pattern numbers of the document and of the objects' own bitmaps) for the
// length of the write.

#include "formats/vqd/VqdFile.h"

#include "formats/DrawingReadBack.h"
#include "formats/classic/ClassicWriter.h"
#include "formats/vqd/VqdHeader.h"
#include "formats/vqd/VqdRecords.h"

namespace {

std::shared_ptr<void> BeginVqdWrite(ClassicWriteContext& context, const CSolvaneDoc& doc)
{
    return std::make_shared<VqdWriteState>(context, doc);
}

void BuildVqdHeader(CSolvaneDoc& doc, ClassicWriteContext& context, RecordImage& header)
{
    BuildVqdFileHeader(doc, VqdWriteState::Of(context), header);
}

const ClassicFileWriting kVqdWriting = {
    .begin = BeginVqdWrite,
    .buildHeader = BuildVqdHeader,
    .writeRecords = ExportVqdRecords,
    .customScale = VqdFileScaleIndex,
    .bitmapIndexWord20 = true,
    .limitColorPatterns = true,
    .gradientsAndFillItems = false,
};

} // namespace

void WriteVQD(CSolvaneDoc& doc, CFile& file)
{
    WriteClassic(doc, file, kVqdWriting);
}

bool VQDReadsBack(std::span<const BYTE> bytes, FileProblem& problem)
{
    return DrawingReadsBack(
        bytes, [](CSolvaneDoc& doc, std::span<const BYTE> file, FileProblem& said) { return ReadVQD(doc, file, false, said); },
        problem);
}

bool WriteVQDFile(CSolvaneDoc& doc, const QString& path, FileProblem& problem)
{
    return WriteClassicFile(doc, path, kVqdWriting, problem, VQDReadsBack);
}
