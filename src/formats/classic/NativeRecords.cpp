#include "formats/classic/NativeRecords.h"

#include "formats/classic/NativeKindRecords.h"
#include "model/VQShape.h"

#include <iterator>
#include <unordered_map>

namespace {

struct NativeWriterRow {
    const char* className;
    int (*write)(const CVQShape& shape, ClassicWriteContext& context);
};

// Which class writes which records. The base classes stand for no object
// and write nothing.
constexpr NativeWriterRow kWriters[] = {
    {"CVQShape", &WriteNothing},
    {"CVQFillShape", &WriteNothing},
    {"CVQLineShape", &WriteLine},
    {"CVQPolygonShape", &WritePolygon},
    {"CVQBezierShape", &WriteBezier},
    {"CVQCubicShape", &WriteCubicSpline},
    {"CVQParallelPolygon", &WriteParallelPolygon},
    {"CVQParallelLine", &WriteParallelLine},
    {"CVQMetaPolyShape", &WriteCompoundOutline},
    {"CVQRectangle", &WriteRectangle},
    {"CVQRndRectangle", &WriteRoundedRectangle},
    {"CVQEllipse", &WriteEllipse},
    {"CVQCircle", &WriteCircle},
    {"CVQArcShape", &WriteArc},
    {"CVQDimStr", &WriteDimensionText},
    {"CVQArea", &WriteAreaLabel},
    {"CVQDimLine", &WriteDimensionLine},
    {"CVQGroupShape", &WriteGroup},
    {"CVQBitmap", &WriteBitmap},
    {"CVQLineDim", &WriteLinearDimension},
    {"CVQCenterDim", &WriteCentreMark},
    {"CVQRadialDim", &WriteRadialDimension},
    {"CVQAngularDim", &WriteAngularDimension},
    {"CVQText", &WriteText},
};

// Which record kinds make which objects.
constexpr NativeReaderRow kReaders[] = {
    {NativeKind::kPolyline, &ReadPolygon},
    {NativeKind::kPolygon, &ReadPolygon},
    {NativeKind::kRectangleCentred, &ReadRectangle},
    {NativeKind::kRectangle, &ReadRectangle},
    {NativeKind::kRoundedRectangle, &ReadRoundedRectangle},
    {NativeKind::kFreeSpline, &ReadSmoothedPolygon},
    {NativeKind::kPolySpline, &ReadSmoothedPolygon},
    {NativeKind::kCircle, &ReadCircle},
    {NativeKind::kArc, &ReadArc},
    {NativeKind::kEllipticArc, &ReadEllipticArc},
    {NativeKind::kThreePointArc, &ReadArc},
    {NativeKind::kEllipse, &ReadEllipse},
    {NativeKind::kBezier, &ReadBezier},
    {NativeKind::kCubicSpline, &ReadCubicSpline},
    {NativeKind::kCompoundOutline, &ReadCompoundOutline},
    {NativeKind::kParallelPolygon, &ReadParallelPolygon},
    {NativeKind::kDimensionText, &ReadDimensionText},
    {NativeKind::kLine, &ReadLine},
    {NativeKind::kAreaLabel, &ReadAreaLabel},
    {NativeKind::kParallelLine, &ReadParallelLine},
    {NativeKind::kDimensionLine, &ReadDimensionLine},
    {NativeKind::kGroup, &ReadGroup},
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

NativeShapeHead NativeShapeHead::From(const RecordImage& record)
{
    NativeShapeHead head;
    head.id = record.Get32(0);
    head.kind = record.Get16(4);
    head.enclosingId = record.Get32(6);
    head.rotation = record.GetS32(10);
    head.areaLabelWord = record.Get32(14);
    head.datum = record.GetPoint(28);
    head.flags = record.Get16(36);
    head.infoWord = record.Get32(38);
    return head;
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

int CVQShape::ExportNative(ClassicWriteContext& context) const
{
    // Each class's records are a row of the classic files' record tables.
    return ExportNativeRecords(*this, context);
}

const NativeReaderRow* FindNativeReader(std::uint16_t kind)
{
    for (const NativeReaderRow& row : kReaders) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}
