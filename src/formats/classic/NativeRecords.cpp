/*
 * Chooses, for each .s55 object, the code that writes or makes it. On writing, FindClassicWriter
 * answers either a shared writer, which runs here against an S55RecordOut supplying the .s55 head,
 * fill and end of record, or one of this layout's own functions, which gets the write context
 * directly. A shared writer that meets a member object hands it back through ExportNativeRecords,
 * so nested objects go through the same choice. Reading stops at the table row: the lookup answers
 * it, and calling its function is left to the caller.
 */
#include "formats/classic/NativeRecords.h"

#include "formats/classic/ClassicLayerFiling.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicShapeRecords.h"
#include "formats/classic/ClassicWriteContext.h"
#include "formats/classic/NativeKindRecords.h"
#include "model/VQShape.h"

#include <iterator>

namespace {

// The records .s55 lays out as .vqd does, written through .s55's head and
// fill.
class S55RecordOut final : public ClassicRecordOut {
public:
    explicit S55RecordOut(ClassicWriteContext& context) : ClassicRecordOut(kS55Layout), m_context(context) {}

    void PutHead(const CVQShape& shape, RecordImage& record, std::uint16_t kind) override
    {
        m_context.WriteNativeHead(shape, record, kind);
    }
    void PutHeadAs(const CVQShape& shape, RecordImage& record, std::uint16_t kind, std::uint32_t id) override
    {
        m_context.WriteNativeHeadAs(shape, record, kind, id);
    }
    void PutFill(const CVQShape& shape, RecordImage& record) override
    {
        // The fill stands directly behind the head, so its offset is the layout's head size and
        // moves with it.
        m_context.ExportNativeFill(shape.GetFillModel(), record, Layout().headSize);
    }
    void SwapHead(ByteSwapCursor& cursor) override { cursor.SwapNativeShapeHeader(); }
    void Finish(const CVQShape& shape, const RecordImage& record) override
    {
        // The record has to go out first: the blocks that belong to a shape follow its record in
        // the file.
        m_context.WriteRecord(record);
        m_context.ExportNativeCommon(shape);
    }
    void PutBand(const ParallelAttr& band, RecordImage& record, std::size_t at) override
    {
        m_context.ExportNativeParallel(band, record, at);
    }
    int WriteMember(const CVQShape& member) override { return ExportNativeRecords(member, m_context); }
    ClassicWriteContext& Context() override { return m_context; }

private:
    // Borrowed, not owned: the context must outlive this object, which the functions below make on
    // the stack for a single call.
    ClassicWriteContext& m_context;
};

// The kinds written this layout's own way, beside the kinds both layouts
// write alike.
constexpr ClassicOwnWriters kOwnWriters{
    &WriteText,
    &WriteLinearDimension,
    &WriteRadialDimension,
    &WriteAngularDimension,
    &WriteCentreMark,
};

// Which record kinds make which objects, beside the kinds both layouts
// read alike.
constexpr ClassicReaderRow kReaders[] = {
    {ClassicKind::kBitmap, &ReadBitmap},
    {ClassicKind::kLinearDimension, &ReadLinearDimension, false, false, true},
    {ClassicKind::kLinearDimension + 1, &ReadLinearDimension, false, false, true},
    {ClassicKind::kLinearDimension + 2, &ReadLinearDimension, false, false, true},
    {ClassicKind::kLinearDimension + 3, &ReadLinearDimension, false, false, true},
    {ClassicKind::kCentreMark, &ReadCentreMark, false, false, false},
    {ClassicKind::kRadiusDimension, &ReadRadialDimension, false, false, true},
    {ClassicKind::kDiameterDimension, &ReadRadialDimension, false, false, true},
    {ClassicKind::kAngularDimension, &ReadAngularDimension, false, false, true},
    // A text keeps its vertical alignment where other kinds keep the pen
    // style.
    {ClassicKind::kText, &ReadText, false, true, false, true},
};

} // namespace

void WriteNativeTextRecord(const CVQShape& text, ClassicWriteContext& context)
{
    S55RecordOut out(context);
    ClassicShapes::WriteTextRecord(text, out);
}

int ExportNativeRecords(const CVQShape& shape, ClassicWriteContext& context)
{
    const ClassicShapeWriter writer = FindClassicWriter(shape, kOwnWriters);
    if (writer.shared) {
        S55RecordOut out(context);
        return writer.shared(shape, out);
    }
    if (writer.own)
        return writer.own(shape, context);
    // Neither sort of writer was found. Answering 0 here would look like an object with nothing to
    // write, and the save would go on without it.
    throw NativeKindUnknown(shape.GetRuntimeClass()->m_lpszClassName);
}

const ClassicReaderRow* FindNativeReader(std::uint16_t kind)
{
    return FindClassicReader(kReaders, kind);
}
