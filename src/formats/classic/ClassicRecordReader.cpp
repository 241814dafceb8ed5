/*
 * Finds the function that makes an object from its record, and prepares what that function reads.
 * A layout looks up the record's kind with FindClassicReader and calls the row's read with a
 * ClassicRecordReader. For the shared kinds that call goes through ReadShared or ReadFiled, which
 * build their input with SharedRecordIn; ReadFiled also passes the reader on, so that the object
 * can wait in the layer's state.
 */
#include "formats/classic/ClassicRecordReader.h"

#include "formats/classic/ClassicLayerFiling.h"
#include "formats/classic/ClassicReadContext.h"

namespace {

// The kinds both layouts read alike: their fields stand alike after the
// head and fill (ClassicShapeRecords.h).
constexpr ClassicReaderRow kSharedReaders[] = {
    {ClassicKind::kLine, &ReadShared<&ClassicShapes::ReadLine>},
    {ClassicKind::kPolyline, &ReadShared<&ClassicShapes::ReadPolygon>},
    {ClassicKind::kPolygon, &ReadShared<&ClassicShapes::ReadPolygon>},
    {ClassicKind::kRectangleCentred, &ReadShared<&ClassicShapes::ReadRectangle>},
    {ClassicKind::kRectangle, &ReadShared<&ClassicShapes::ReadRectangle>},
    {ClassicKind::kRoundedRectangle, &ReadShared<&ClassicShapes::ReadRoundedRectangle>},
    {ClassicKind::kFreeSpline, &ReadShared<&ClassicShapes::ReadSmoothedPolygon>},
    {ClassicKind::kPolySpline, &ReadShared<&ClassicShapes::ReadSmoothedPolygon>},
    {ClassicKind::kCircle, &ReadShared<&ClassicShapes::ReadCircle>},
    {ClassicKind::kArc, &ReadShared<&ClassicShapes::ReadArc>},
    {ClassicKind::kEllipticArc, &ReadShared<&ClassicShapes::ReadEllipticArc>},
    {ClassicKind::kThreePointArc, &ReadShared<&ClassicShapes::ReadArc>},
    {ClassicKind::kEllipse, &ReadShared<&ClassicShapes::ReadEllipse>},
    {ClassicKind::kBezier, &ReadShared<&ClassicShapes::ReadBezier>},
    {ClassicKind::kCubicSpline, &ReadShared<&ClassicShapes::ReadCubicSpline>},
    {ClassicKind::kParallelLine, &ReadShared<&ClassicShapes::ReadParallelLine>},
    {ClassicKind::kParallelPolygon, &ReadShared<&ClassicShapes::ReadParallelPolygon>},
    // A group is made empty: its members join it when the layer has been
    // read.
    {ClassicKind::kGroup, &ReadShared<&ClassicShapes::ReadGroup>},
    {ClassicKind::kCompoundOutline, &ReadFiled<&FileCompoundOutline>},
    {ClassicKind::kDimensionText, &ReadFiled<&FileLabelText>},
    {ClassicKind::kAreaLabel, &ReadFiled<&FileAreaLabel>},
    {ClassicKind::kDimensionLine, &ReadShared<&ClassicShapes::ReadDimensionLine>},
};

// The result points into rows, so the table must outlive every use of it.
const ClassicReaderRow* Find(std::span<const ClassicReaderRow> rows, std::uint16_t kind)
{
    for (const ClassicReaderRow& row : rows) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

} // namespace

ClassicShapeHead ClassicShapeHead::From(const RecordImage& record, const ClassicLayout& layout)
{
    // The record must already be in native byte order up to the end of the information word.
    // Fields up to offset 17 are fixed; the rest are placed from headFlagsAt. Were that 30, the
    // datum would take bytes 22 to 29, the flags 30 and 31, and the information word 32 to 35.
    ClassicShapeHead head;
    head.id = record.Get32(0);
    head.kind = record.Get16(4);
    head.enclosingId = record.Get32(6);
    head.rotation = record.GetS32(10);
    head.areaLabelWord = record.Get32(14);
    head.datum = record.GetPoint(layout.headFlagsAt - 8);
    head.flags = record.Get16(layout.headFlagsAt);
    head.infoWord = record.Get32(layout.headFlagsAt + 2);
    return head;
}

const ClassicReaderRow* FindClassicReader(std::span<const ClassicReaderRow> ownRows, std::uint16_t kind)
{
    // Shared rows win: a layout's own row for a kind listed above would never be reached.
    if (const ClassicReaderRow* row = Find(kSharedReaders, kind))
        return row;
    return Find(ownRows, kind);
}

ClassicRecordIn SharedRecordIn(ClassicRecordReader& reader)
{
    // The kind goes along because several kinds share a function, such as kPolyline and kPolygon
    // with ReadPolygon, which could not tell them apart otherwise.
    return ClassicRecordIn{reader.Layout(), reader.Record(), reader.Cursor(), reader.Head().kind,
                           reader.Head().rotation, reader.Context()};
}
