#include "formats/classic/NativeRecords.h"

#include "formats/classic/ClassicLayerFiling.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicShapeRecords.h"
#include "formats/classic/ClassicWriteContext.h"
#include "formats/classic/NativeKindRecords.h"
#include "model/VQShape.h"

#include <iterator>
#include <unordered_map>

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
        m_context.ExportNativeFill(shape.GetFillModel(), record, Layout().headSize);
    }
    void SwapHead(ByteSwapCursor& cursor) override { cursor.SwapNativeShapeHeader(); }
    void Finish(const CVQShape& shape, const RecordImage& record) override
    {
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
    ClassicWriteContext& m_context;
};

template <int (*Write)(const CVQShape&, ClassicRecordOut&)>
int WriteShared(const CVQShape& shape, ClassicWriteContext& context)
{
    S55RecordOut out(context);
    return Write(shape, out);
}

struct NativeWriterRow {
    const char* className;
    int (*write)(const CVQShape& shape, ClassicWriteContext& context);
};

// Which class writes which records. The base classes stand for no object
// and write nothing.
constexpr NativeWriterRow kWriters[] = {
    {"CVQShape", &WriteNothing},
    {"CVQFillShape", &WriteNothing},
    {"CVQLineShape", &WriteShared<&ClassicShapes::WriteLine>},
    {"CVQPolygonShape", &WriteShared<&ClassicShapes::WritePolygon>},
    {"CVQBezierShape", &WriteShared<&ClassicShapes::WriteBezier>},
    {"CVQCubicShape", &WriteShared<&ClassicShapes::WriteCubicSpline>},
    {"CVQParallelPolygon", &WriteShared<&ClassicShapes::WriteParallelPolygon>},
    {"CVQParallelLine", &WriteShared<&ClassicShapes::WriteParallelLine>},
    {"CVQMetaPolyShape", &WriteShared<&ClassicShapes::WriteCompoundOutline>},
    {"CVQRectangle", &WriteShared<&ClassicShapes::WriteRectangle>},
    {"CVQRndRectangle", &WriteShared<&ClassicShapes::WriteRoundedRectangle>},
    {"CVQEllipse", &WriteShared<&ClassicShapes::WriteEllipse>},
    {"CVQCircle", &WriteShared<&ClassicShapes::WriteCircle>},
    {"CVQArcShape", &WriteShared<&ClassicShapes::WriteArc>},
    {"CVQDimStr", &WriteShared<&ClassicShapes::WriteDimensionText>},
    {"CVQArea", &WriteShared<&ClassicShapes::WriteAreaLabel>},
    {"CVQDimLine", &WriteShared<&ClassicShapes::WriteDimensionLine>},
    {"CVQGroupShape", &WriteShared<&ClassicShapes::WriteGroup>},
    {"CVQBitmap", &WriteShared<&ClassicShapes::WriteBitmap>},
    {"CVQLineDim", &WriteLinearDimension},
    {"CVQCenterDim", &WriteCentreMark},
    {"CVQRadialDim", &WriteRadialDimension},
    {"CVQAngularDim", &WriteAngularDimension},
    {"CVQText", &WriteText},
};

// Which record kinds make which objects.
constexpr ClassicReaderRow kReaders[] = {
    {NativeKind::kPolyline, &ReadShared<&ClassicShapes::ReadPolygon>},
    {NativeKind::kPolygon, &ReadShared<&ClassicShapes::ReadPolygon>},
    {NativeKind::kRectangleCentred, &ReadShared<&ClassicShapes::ReadRectangle>},
    {NativeKind::kRectangle, &ReadShared<&ClassicShapes::ReadRectangle>},
    {NativeKind::kRoundedRectangle, &ReadShared<&ClassicShapes::ReadRoundedRectangle>},
    {NativeKind::kFreeSpline, &ReadShared<&ClassicShapes::ReadSmoothedPolygon>},
    {NativeKind::kPolySpline, &ReadShared<&ClassicShapes::ReadSmoothedPolygon>},
    {NativeKind::kCircle, &ReadShared<&ClassicShapes::ReadCircle>},
    {NativeKind::kArc, &ReadShared<&ClassicShapes::ReadArc>},
    {NativeKind::kEllipticArc, &ReadShared<&ClassicShapes::ReadEllipticArc>},
    {NativeKind::kThreePointArc, &ReadShared<&ClassicShapes::ReadArc>},
    {NativeKind::kEllipse, &ReadShared<&ClassicShapes::ReadEllipse>},
    {NativeKind::kBezier, &ReadShared<&ClassicShapes::ReadBezier>},
    {NativeKind::kCubicSpline, &ReadShared<&ClassicShapes::ReadCubicSpline>},
    {NativeKind::kCompoundOutline, &ReadFiled<&FileCompoundOutline>},
    {NativeKind::kParallelPolygon, &ReadShared<&ClassicShapes::ReadParallelPolygon>},
    {NativeKind::kDimensionText, &ReadFiled<&FileLabelText>},
    {NativeKind::kLine, &ReadShared<&ClassicShapes::ReadLine>},
    {NativeKind::kAreaLabel, &ReadFiled<&FileAreaLabel>},
    {NativeKind::kParallelLine, &ReadShared<&ClassicShapes::ReadParallelLine>},
    {NativeKind::kDimensionLine, &ReadShared<&ClassicShapes::ReadDimensionLine>},
    {NativeKind::kGroup, &ReadShared<&ClassicShapes::ReadGroup>},
    {NativeKind::kBitmap, &ReadBitmap},
    {NativeKind::kLinearDimension, &ReadLinearDimension, false, false, true},
    {NativeKind::kLinearDimension + 1, &ReadLinearDimension, false, false, true},
    {NativeKind::kLinearDimension + 2, &ReadLinearDimension, false, false, true},
    {NativeKind::kLinearDimension + 3, &ReadLinearDimension, false, false, true},
    {NativeKind::kCentreMark, &ReadCentreMark, false, false, false},
    {NativeKind::kRadiusDimension, &ReadRadialDimension, false, false, true},
    {NativeKind::kDiameterDimension, &ReadRadialDimension, false, false, true},
    {NativeKind::kAngularDimension, &ReadAngularDimension, false, false, true},
    // A text keeps its vertical alignment where other kinds keep the pen
    // style.
    {NativeKind::kText, &ReadText, false, true, false, true},
};

} // namespace

int WriteNothing(const CVQShape&, ClassicWriteContext&)
{
    return 0;
}

void WriteNativeTextRecord(const CVQShape& text, ClassicWriteContext& context)
{
    S55RecordOut out(context);
    ClassicShapes::WriteTextRecord(text, out);
}

int ExportNativeRecords(const CVQShape& shape, ClassicWriteContext& context)
{
    static const std::unordered_map<const CRuntimeClass*, int (*)(const CVQShape&, ClassicWriteContext&)> writers =
        [] {
            std::unordered_map<const CRuntimeClass*, int (*)(const CVQShape&, ClassicWriteContext&)> map;
            for (const NativeWriterRow& row : kWriters) {
                if (const CRuntimeClass* cls = CRuntimeClass::FromName(row.className))
                    map.emplace(cls, row.write);
            }
            return map;
        }();
    const CRuntimeClass* cls = shape.GetRuntimeClass();
    const auto it = writers.find(cls);
    if (it == writers.end())
        throw NativeKindUnknown(cls->m_lpszClassName);
    return it->second(shape, context);
}

const ClassicReaderRow* FindNativeReader(std::uint16_t kind)
{
    return FindClassicReader(kReaders, kind);
}
