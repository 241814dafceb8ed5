#include "formats/classic/ClassicRecordReader.h"

#include "formats/classic/ClassicReadContext.h"

ClassicShapeHead ClassicShapeHead::From(const RecordImage& record, const ClassicLayout& layout)
{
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

const ClassicReaderRow* FindClassicReader(std::span<const ClassicReaderRow> rows, std::uint16_t kind)
{
    for (const ClassicReaderRow& row : rows) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

ClassicRecordIn SharedRecordIn(ClassicRecordReader& reader)
{
    const ClassicReadContext& context = reader.Context();
    return ClassicRecordIn{reader.Layout(), reader.Record(), reader.Cursor(), reader.Head().kind, reader.Head().rotation,
                           [&context](const RecordImage& record, std::size_t at, ParallelAttr& band) {
                               context.ImportParallel(record, at, band);
                           },
                           &context};
}
