// A drawing of every object kind the format carries, written as .vqd, read
// back and compared; writing what was read gives the same bytes again. The
// record length limit, the pattern numbers and the save's atomicity.

#include "VqdTestFile.h"

#include "app/DrawingReaders.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/ScaleTables.h"
#include "document/VQReport.h"
#include "model/LinkVertex.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "platform/Language.h"
#include "support/ShapePoints.h"
#include "support/TurnedEllipse.h"
#include "support/DrawingSettings.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vqdtest;

// A kind of object the format has no record for.
class VqdUnwritableShape : public CVQShape {
    DECLARE_SERIAL(VqdUnwritableShape)
};
IMPLEMENT_SERIAL(VqdUnwritableShape, CVQShape, 1)

namespace {

LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

CVQPolygonShape* Polygon(std::int32_t kind, bool closed, std::initializer_list<LongPoint> points)
{
    auto* polygon = new CVQPolygonShape(kind, int(points.size()), closed);
    return WithPoints(polygon, points);
}

Dib Checker(int side)
{
    Dib dib = Dib::Create(side, side, 32);
    for (std::size_t i = 0; i < dib.bits.size(); i += 8)
        dib.bits[i] = 0xFF;
    return dib;
}

// Every kind the format carries, a group holding two of them, each with a
// pen and fill of its own and information fields in cp1252.
void FillDrawing(CSolvaneDoc& doc)
{
    NewDrawing(doc);
    CLayer* first = doc.GetLayer(0);
    first->m_name = "W\xC3\xA4nde";
    CLayer* second = doc.AddLayer("Notes");
    second->m_hidden = 1;
    second->m_grayed = 1;
    second->m_gridIndex = 3;
    doc.SetActiveLayerIndex(0);
    doc.SetFieldName(1, "Pr\xE9" "fix \xD8");

    std::vector<CVQShape*> shapes;
    shapes.push_back(new CVQLineShape(P(0, 0), P(10, 5), 15));
    shapes.push_back(Polygon(CVQPolygonShape::kFreehand, false, {P(0, 0), P(1, 3), P(4, 4)}));
    shapes.push_back(Polygon(CVQPolygonShape::kPolygon, true, {P(0, 0), P(8, 0), P(8, 8), P(0, 9)}));
    shapes.push_back(Polygon(CVQPolygonShape::kFreeSpline, false, {P(0, 0), P(5, 5), P(10, 0), P(15, 5)}));
    shapes.push_back(Polygon(CVQPolygonShape::kPolySpline, true, {P(0, 0), P(5, 5), P(10, 0), P(7, -4)}));
    shapes.push_back(WithPoints(new CVQBezierShape(4), {P(0, 0), P(1, 4), P(5, 4), P(6, 0)}));
    shapes.push_back(WithPoints(new CVQCubicShape(4, false), {P(0, 0), P(3, 6), P(9, 6), P(12, 0)}));
    shapes.push_back(WithPoints(new CVQCubicShape(3, true), {P(0, 0), P(6, 6), P(12, 0)}));
    shapes.push_back(WithPoints(new CVQRectangle(CVQRectangle::kCentreDrawn), {P(0, 0), P(6, 0), P(6, 3), P(0, 3)}));
    shapes.push_back(WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(1, 1), P(7, 1), P(7, 9), P(1, 9)}));
    auto* rounded = WithPoints(new CVQRndRectangle(1), {P(0, 0), P(20, 0), P(20, 10), P(0, 10)});
    rounded->m_radii = P(2, 3);
    shapes.push_back(rounded);
    shapes.push_back(WithPoints(new CVQEllipse(CVQRectangle::kCornerDrawn), {P(0, 0), P(10, 0), P(10, 4), P(0, 4)}));
    shapes.push_back(WithPoints(new CVQCircle(CVQCircle::kDiameter), {P(0, 0), P(10, 0)}));
    shapes.push_back(WithPoints(new CVQCircle(CVQCircle::kCentreRadius), {P(5, 5), P(9, 5)}));
    shapes.push_back(WithPoints(new CVQCircle(CVQCircle::kThreePoint), {P(0, 0), P(4, 4), P(8, 0)}));
    auto* radial = WithPoints(new CVQArcShape(CVQArcShape::kRadial), {P(0, 0), P(10, 0), P(0, 10)});
    radial->m_direction = CVQArcShape::kClockwise;
    shapes.push_back(radial);
    auto* three = WithPoints(new CVQArcShape(CVQArcShape::kThreePoint), {P(0, 0), P(5, 5), P(10, 0)});
    three->m_direction = CVQArcShape::ThreePointDirection(P(0, 0), P(5, 5), P(10, 0));
    shapes.push_back(three);
    auto* elliptic = WithPoints(new CVQArcShape(CVQArcShape::kElliptic), {P(0, 0), P(8, 0), P(0, 4), P(8, 4)});
    elliptic->m_direction = CVQArcShape::kCounterClockwise;
    shapes.push_back(elliptic);
    ParallelAttr attr{kPaintColor};
    attr.m_width = 4 * kOne;
    attr.m_alignment = 1;
    attr.m_endCaps = 2;
    shapes.push_back(new CVQParallelLine(P(0, 0), P(20, 0), attr));
    shapes.push_back(WithPoints(new CVQParallelPolygon(3, false, attr), {P(0, 0), P(10, 0), P(10, 10)}));
    shapes.push_back(new CVQBitmap(RECT{1, 2, 6, 7}, LongRect{0, 0, 16 * kOne, 16 * kOne}, BitmapTable::Add(Checker(8))));

    for (std::size_t i = 0; i < shapes.size(); ++i) {
        CVQShape* shape = shapes[i];
        PenModel pen = shape->GetPenModel();
        pen.m_kind = kPaintColor;
        pen.m_value = std::int32_t(RGB(10 * i, 200 - 5 * i, 3));   // appended to the palette
        pen.m_widthCode = BYTE(1 + i % 5);
        pen.m_endMarks = BYTE(0x21 + i % 3);
        shape->CopyPenModelFrom(pen);
        if (shape->IsKindOf(RUNTIME_CLASS(CVQFillShape))) {
            FillModel fill;
            fill.m_kind = kPaintColor;
            fill.m_value = std::int32_t(0x01000000 + i % 7);
            shape->SetFillModel(fill);
        }
        CVQShape::InfoArray info;
        info[0] = "\xC4rger " + std::to_string(i);
        info[3] = "\xF8\xE6\xE5\xDF";
        shape->SetInfoArray(info);
        shape->UpdateExtents();
        shape->SetDatumCode(CVQShape::kDatumCenter);
        first->m_shapes.Add(shape);
    }
    first->m_shapes[0]->m_locked = 1;
    first->m_links.AddTail(new CLinkVertex(1, first->m_shapes[0], 0));
    first->m_links.AddTail(new CLinkVertex(1, first->m_shapes[2], 1));
    first->m_lastLinkKey = 1;

    // A group of a line (its head, in front) and a rectangle.
    auto* front = new CVQLineShape(P(0, 0), P(3, 3), 0);
    auto* back = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
    for (CVQShape* member : {static_cast<CVQShape*>(front), static_cast<CVQShape*>(back)}) {
        member->UpdateExtents();
        member->SetDatumCode(CVQShape::kDatumCenter);
    }
    auto* group = new CVQGroupShape(std::vector<CVQShape*>{front, back});
    second->m_shapes.Add(group);
    second->m_shapes.Add(new CVQLineShape(P(0, 0), P(3, 3), 0));
    for (int i = 0; i < second->m_shapes.GetSize(); ++i) {
        second->m_shapes[i]->UpdateExtents();
        second->m_shapes[i]->SetDatumCode(CVQShape::kDatumCenter);
    }

    auto* view = new CSavedView;
    view->m_name = "Nord \xD6st";
    doc.InsertSavedView(doc.SavedViews().size(), view);
    auto* report = new CVQReport;
    report->m_name = "T\xFCren";
    doc.AppendReport(report);
}

void ExpectSameShape(const CVQShape& x, const CVQShape& y)
{
    SCOPED_TRACE(x.GetRuntimeClass()->m_lpszClassName);
    ASSERT_EQ(x.GetRuntimeClass(), y.GetRuntimeClass());
    ASSERT_EQ(x.GetNumShapePoints(), y.GetNumShapePoints());
    for (int k = 0; k < x.GetNumShapePoints(); ++k)
        EXPECT_EQ(x.GetShapePoint(k), y.GetShapePoint(k)) << "point " << k;
    EXPECT_EQ(x.GetInfoArray(), y.GetInfoArray());
    EXPECT_EQ(x.GetPenModel().m_widthCode, y.GetPenModel().m_widthCode);
    EXPECT_EQ(x.GetPenModel().m_endMarks, y.GetPenModel().m_endMarks);
    EXPECT_EQ(x.GetPenModel().m_kind, y.GetPenModel().m_kind);
    EXPECT_EQ(x.GetFillModel().m_kind, y.GetFillModel().m_kind);
    EXPECT_EQ(x.IsClosed(), y.IsClosed());
    EXPECT_EQ(x.m_locked, y.m_locked);
    EXPECT_EQ(x.m_datumCode, y.m_datumCode);
}

void ExpectSameShapes(const CLayer& a, const CLayer& b)
{
    ASSERT_EQ(a.m_shapes.GetSize(), b.m_shapes.GetSize());
    for (int i = 0; i < a.m_shapes.GetSize(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        ExpectSameShape(*a.m_shapes[i], *b.m_shapes[i]);
    }
}

class VqdRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

TEST_F(VqdRoundTripTest, EveryKindComesBackAndWritesTheSameBytes)
{
    CSolvaneDoc original;
    FillDrawing(original);
    const Bytes first = WriteToBytes(original);

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, first, problem)) << int(problem.m_cause) << " at " << problem.m_offset.value_or(0);

    ASSERT_EQ(read.GetLayerCount(), 2);
    ExpectSameShapes(*original.GetLayer(0), *read.GetLayer(0));
    EXPECT_EQ(read.GetLayer(0)->m_name, original.GetLayer(0)->m_name);
    EXPECT_EQ(read.GetLayer(1)->m_hidden, 1);
    EXPECT_EQ(read.GetLayer(1)->m_grayed, 1);
    EXPECT_EQ(read.GetLayer(1)->m_gridIndex, 3);
    EXPECT_EQ(read.ActiveLayerIndex(), 0);
    EXPECT_EQ(read.FieldNames()[1], original.FieldNames()[1]);
    ASSERT_EQ(read.SavedViews().size(), 1u);
    EXPECT_EQ(read.SavedViews()[0]->m_name, CString("Nord \xD6st"));
    ASSERT_EQ(read.Reports().size(), 1u);
    EXPECT_EQ(read.Reports()[0]->m_name, CString("T\xFCren"));
    EXPECT_EQ(read.GetLayer(0)->m_links.GetCount(), 2u);

    // The group holds its members in the order it had: the line at the
    // head, then the rectangle.
    const CLayer& notes = *read.GetLayer(1);
    ASSERT_EQ(notes.m_shapes.GetSize(), 2);
    const auto* group = dynamic_cast<const CVQGroupShape*>(notes.m_shapes[0]);
    ASSERT_NE(group, nullptr);
    const auto* originalGroup = static_cast<const CVQGroupShape*>(original.GetLayer(1)->m_shapes[0]);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        ExpectSameShape(*originalGroup->GetMembers()[i], *group->GetMembers()[i]);

    // The bitmap keeps its picture and source rectangle.
    const CLayer& plan = *read.GetLayer(0);
    const auto* bitmap = dynamic_cast<const CVQBitmap*>(plan.m_shapes[plan.m_shapes.GetSize() - 1]);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->GetDib(), nullptr);
    EXPECT_EQ(bitmap->GetDib()->Width(), 8);
    EXPECT_EQ(bitmap->m_source.left, 1);
    EXPECT_EQ(bitmap->m_source.bottom, 7);

    EXPECT_EQ(read.Tables().m_palette.GetEntryCount(), original.Tables().m_palette.GetEntryCount());
    ExpectSameBytes(WriteToBytes(read), first);
}

// Identifiers come from counters, not addresses: two writes agree, and the
// group's record lists its members' identifiers, the back member's first.
TEST_F(VqdRoundTripTest, GroupMembersComeBackToFrontWithCountedIdentifiers)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    auto* a = new CVQLineShape(P(0, 0), P(1, 1), 0);
    auto* b = new CVQLineShape(P(2, 2), P(3, 3), 0);
    doc.GetLayer(0)->m_shapes.Add(new CVQGroupShape(std::vector<CVQShape*>{a, b}));
    const Bytes file = WriteToBytes(doc);
    ExpectSameBytes(WriteToBytes(doc), file);
    ASSERT_EQ(Layers(file).at(0).count, 3u);
    const Bytes records = LayerRecords(file, 0);
    // Records B, A, group.
    std::size_t at = 0;
    std::vector<std::uint32_t> ids;
    std::vector<unsigned> kinds;
    std::vector<std::uint32_t> enclosing;
    while (at + 2 <= records.size()) {
        const std::size_t length = BE16(records, at);
        ids.push_back(BE32(records, at + 2));
        kinds.push_back(BE16(records, at + 6));
        enclosing.push_back(BE32(records, at + 8));
        if (kinds.back() == 0x8033) {
            ASSERT_EQ(length, 42u + 8u);
            EXPECT_EQ(BE16(records, at + 2 + 40), 2u);
            EXPECT_EQ(BE32(records, at + 2 + 42), ids[0]);
            EXPECT_EQ(BE32(records, at + 2 + 46), ids[1]);
        }
        at += 2 + length;
    }
    ASSERT_EQ(kinds, (std::vector<unsigned>{0x8001, 0x8001, 0x8033}));
    EXPECT_EQ(enclosing[0], ids[2]);
    EXPECT_EQ(enclosing[1], ids[2]);
    EXPECT_EQ(enclosing[2], 0u);
    // B (the tail) first: its start point, vertical half first, is (2, 2).
    EXPECT_EQ(std::int32_t(BE32(records, 2 + 44)), 2 * kOne);
    EXPECT_EQ(std::int32_t(BE32(records, 2 + 48)), 2 * kOne);
    for (std::uint32_t id : ids)
        EXPECT_LT(id, 100u);
}

// 48 + 10 n bytes: 6548 points fit the 16-bit length, 6549 do not, and such
// a drawing is refused with the cause instead of written short.
TEST_F(VqdRoundTripTest, PolygonJustUnderAndJustOverTheRecordLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("big.vqd");
    for (const int n : {6548, 6549}) {
        SCOPED_TRACE(n);
        CSolvaneDoc doc;
        NewDrawing(doc);
        auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, n, false);
        for (int i = 0; i < n; ++i)
            polygon->SetShapePoint(i, P(i % 100, i / 100));
        polygon->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(polygon);
        FileProblem problem;
        const bool written = WriteVQDFile(doc, path, problem);
        if (n == 6548) {
            ASSERT_TRUE(written);
            CSolvaneDoc read;
            NewDrawing(read);
            ASSERT_TRUE(ReadVQDFile(read, path, false, problem));
            ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
            EXPECT_EQ(read.GetLayer(0)->m_shapes[0]->GetNumShapePoints(), n);
            EXPECT_EQ(read.GetLayer(0)->m_shapes[0]->GetShapePoint(n - 1), P((n - 1) % 100, (n - 1) / 100));
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
            EXPECT_NE(problem.m_kind.find("65538"), std::string::npos) << problem.m_kind;
            // The file of the earlier save is still there, whole.
            CSolvaneDoc read;
            NewDrawing(read);
            ASSERT_TRUE(ReadVQDFile(read, path, false, problem));
            EXPECT_EQ(read.GetLayer(0)->m_shapes[0]->GetNumShapePoints(), 6548);
        }
    }
}

TEST_F(VqdRoundTripTest, OpeningByExtensionAndRefusingWhatCannotBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plan.vqd");
    CSolvaneDoc doc;
    FillDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(WriteVQDFile(doc, path, problem));
    const DrawingReaders readers = DefaultDrawingReaders();
    ASSERT_TRUE(readers.readVQD);
    CSolvaneDoc read;
    NewDrawing(read);
    ASSERT_TRUE(readers.readVQD(read, path, problem));
    EXPECT_EQ(read.GetLayer(0)->m_shapes.GetSize(), doc.GetLayer(0)->m_shapes.GetSize());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    doc.GetLayer(0)->m_shapes.Add(new VqdUnwritableShape);
    ASSERT_FALSE(WriteVQDFile(doc, path, problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
    EXPECT_NE(problem.m_kind.find("VqdUnwritableShape"), std::string::npos);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Patterns: a document pattern up to the 71st is its number; one beyond it
// is written as the solid colour the format falls back on, never as its
// index taken modulo 256. Read back, a pattern fill names the position of
// the item that shows the pattern.
TEST_F(VqdRoundTripTest, PatternFillsTakeItemPositionsAndFallBackPastTheDocumentNumbers)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    ASSERT_GT(doc.Tables().m_patternCount, 10);
    // The item of pattern 3 in the factory item list, whose positions need
    // not be pattern indices.
    int itemOfPattern3 = -1;
    for (std::size_t p = 0; p < doc.Tables().m_packedItems.size(); ++p) {
        if (doc.Tables().m_packedItems[p].GetKind() == CPackedItem::kPattern && doc.Tables().m_packedItems[p].GetTableIndex(&doc.Tables()) == 3)
            itemOfPattern3 = int(p);
    }
    ASSERT_GE(itemOfPattern3, 0);
    Dib wide = Checker(8);
    wide.bits[4] = 0x55;
    while (doc.Tables().m_patternCount <= 75)
        doc.Tables().AddPattern(Checker(8));
    const int farIndex = doc.Tables().AddPattern(Dib(wide));
    const int farItem = doc.Tables().AppendPackedItem(CPackedItem::kPattern, farIndex);
    ASSERT_GT(farIndex, 71);

    auto* near = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
    FillModel fill;
    fill.m_kind = kPaintPattern;
    fill.m_value = itemOfPattern3;
    near->SetFillModel(fill);
    auto* far = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
    fill.m_value = farItem;
    far->SetFillModel(fill);
    doc.GetLayer(0)->m_shapes.Add(near);
    doc.GetLayer(0)->m_shapes.Add(far);

    const Bytes file = WriteToBytes(doc);
    const Bytes records = LayerRecords(file, 0);
    // far is written first (the back object): a colour fill of number 1.
    EXPECT_EQ(BE16(records, 2 + 40), 1u);
    EXPECT_EQ(BE16(records, 2 + 42), 1u);
    const std::size_t second = 2 + BE16(records, 0);
    EXPECT_EQ(BE16(records, second + 2 + 40), 2u);
    EXPECT_EQ(BE16(records, second + 2 + 42), 4u);

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, file, problem));
    const FillModel& back = read.GetLayer(0)->m_shapes[0]->GetFillModel();
    ASSERT_EQ(back.m_kind, kPaintPattern);
    ASSERT_GE(back.m_value, 0);
    ASSERT_LT(std::size_t(back.m_value), read.Tables().m_packedItems.size());
    const CPackedItem& item = read.Tables().m_packedItems[std::size_t(back.m_value)];
    EXPECT_EQ(item.GetKind(), CPackedItem::kPattern);
    EXPECT_EQ(item.GetTableIndex(&read.Tables()), 3);
    EXPECT_EQ(read.GetLayer(0)->m_shapes[1]->GetFillModel().m_kind, kPaintColor);
}

// A pen and a fill with bitmaps of their own keep them through save after
// save: each is written past the numbers of the document's first patterns
// (also when the document has fewer), never as a solid colour, and reads
// back as the object's own bitmap.
TEST_F(VqdRoundTripTest, OwnPatternBitmapsStayTheirOwnThroughRepeatedSaves)
{
    for (const int documentPatterns : {71, 10}) {
        SCOPED_TRACE(documentPatterns);
        Dib fillPicture = Checker(8);
        fillPicture.bits[8] = 0x40;
        Dib penPicture = Checker(8);
        penPicture.bits[12] = 0x33;
        CSolvaneDoc doc;
        NewDrawing(doc);
        doc.Tables().m_patternCount = documentPatterns;
        auto* rect = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
        FillModel fill;
        fill.SetOwnBitmap(BitmapTable::Add(Dib(fillPicture)));
        rect->SetFillModel(fill);
        PenModel pen;
        pen.SetOwnBitmap(BitmapTable::Add(Dib(penPicture)));
        rect->CopyPenModelFrom(pen);
        rect->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(rect);

        std::unique_ptr<CSolvaneDoc> current;
        Bytes file = WriteToBytes(doc);
        for (int save = 1; save <= 3; ++save) {
            SCOPED_TRACE(save);
            const Bytes records = LayerRecords(file, 0);
            // Pen kind 3 and fill kind 2, each with a number past 71.
            EXPECT_EQ(records.at(2 + 18 + 3), 3u);
            EXPECT_GT(BE16(records, 2 + 18 + 6), 71u);
            EXPECT_EQ(BE16(records, 2 + 40), 2u);
            EXPECT_GT(BE16(records, 2 + 42), 71u);

            current = std::make_unique<CSolvaneDoc>();
            NewDrawing(*current);
            FileProblem problem;
            ASSERT_TRUE(ReadBytes(*current, file, problem));
            const CVQShape& back = *current->GetLayer(0)->m_shapes[0];
            ASSERT_EQ(back.GetFillModel().m_kind, kPaintBitmap);
            ASSERT_EQ(back.GetPenModel().m_kind, kPaintBitmap);
            const Dib* backFill = BitmapTable::Find(back.GetFillModel().OwnBitmap());
            const Dib* backPen = BitmapTable::Find(DibHandle(back.GetPenModel().m_value));
            ASSERT_TRUE(backFill && backPen);
            EXPECT_EQ(CompareBitmapPixels(*backFill, fillPicture), 0);
            EXPECT_EQ(CompareBitmapPixels(*backPen, penPicture), 0);
            file = WriteToBytes(*current);
        }
    }
}

// In a metric drawing the layer scales from 21 on are stored one higher (no
// layer is stored as 21) and read one lower; a 21 stored elsewhere reads as
// itself.
TEST_F(VqdRoundTripTest, MetricLayerScalesAboveTwentyAreStoredOneHigher)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    ScaleUnitsSettings settings;
    settings.unitCode = 1;
    settings.defaultScale = 4;
    ASSERT_TRUE(doc.ApplyScaleAndUnits(settings));
    ASSERT_FALSE(doc.EnglishUnits());
    const int scales[] = {20, 21, 22};
    doc.GetLayer(0)->m_scaleIndex = scales[0];
    doc.AddLayer("B")->m_scaleIndex = scales[1];
    doc.AddLayer("C")->m_scaleIndex = scales[2];
    Bytes file = WriteToBytes(doc);
    const std::vector<LayerEntry> entries = Layers(file);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].scale, 20);
    EXPECT_EQ(entries[1].scale, 22);
    EXPECT_EQ(entries[2].scale, 23);
    {
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(read, file, problem));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read.GetLayer(i)->m_scaleIndex, scales[i]) << i;
    }
    // The second entry's scale stored as 21.
    const auto resources = Resources(file);
    const ResourceEntry* list = FindResource(resources, Code("LAYI"), 0);
    ASSERT_NE(list, nullptr);
    const std::size_t at = list->dataOffset + 30 + 34 + 18;
    ASSERT_EQ(BE16(file, at), 22u);
    file[at + 1] = 21;
    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, file, problem));
    EXPECT_EQ(read.GetLayer(1)->m_scaleIndex, 21);
}

// A layer scale past the table is damaged: the custom scale (stored as -1),
// which .vqd has no ratio for, 0 and one past the last entry; the file is
// refused and the document left as it was. The last entry reads.
TEST_F(VqdRoundTripTest, LayerScalesPastTheTableAreRefused)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(LongPoint{0, 0}, LongPoint{10 * 0x10000, 0}, 0));
    const Bytes file = WriteToBytes(doc);
    const auto resources = Resources(file);
    const ResourceEntry* list = FindResource(resources, Code("LAYI"), 0);
    ASSERT_NE(list, nullptr);
    const std::size_t at = list->dataOffset + 30 + 18;
    // The last entry of the drawing's units, as the file stores it (a
    // metric index above 20 one higher).
    const bool english = doc.EnglishUnits() != 0;
    const int last = ScaleTableLast(english);
    const int lastStored = english || last <= 20 ? last : last + 1;
    const struct {
        int scale;
        bool read;
    } cases[] = {{kCustomScale, false}, {0, false}, {lastStored + 1, false}, {lastStored, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Bytes damaged = file;
        damaged[at] = std::uint8_t(std::uint16_t(c.scale) >> 8);
        damaged[at + 1] = std::uint8_t(c.scale);
        CSolvaneDoc read;
        NewDrawing(read);
        read.GetLayer(0)->m_name = "Kept";
        FileProblem problem;
        EXPECT_EQ(ReadBytes(read, damaged, problem), c.read)
            << int(problem.m_cause) << " at " << problem.m_offset.value_or(0) << " (scale at " << at << ")";
        if (c.read) {
            EXPECT_EQ(read.GetLayer(0)->m_scaleIndex, last);
            continue;
        }
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
        ASSERT_EQ(read.GetLayerCount(), 1);
        EXPECT_EQ(read.GetLayer(0)->m_name, "Kept");
        EXPECT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 0);
    }
}

// A custom scale the format cannot hold is written as the first table scale
// not above it, and the document keeps its own.
TEST_F(VqdRoundTripTest, CustomScaleIsWrittenAsATableScale)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.SetDefaultLayerScale(kCustomScale);
    doc.SetCustomScale(1, 75);
    doc.GetLayer(0)->m_scaleIndex = kCustomScale;
    const Bytes file = WriteToBytes(doc);
    const int index = std::int16_t(BE16(file, 158));
    ASSERT_GE(index, 2);
    const ScalePair entry = ScaleTableEntry(true, index);
    EXPECT_LE(double(entry.numerator) / entry.denominator, 1.0 / 75);
    for (int i = 2; i < index; ++i) {
        const ScalePair before = ScaleTableEntry(true, i);
        EXPECT_GT(double(before.numerator) / before.denominator, 1.0 / 75);
    }
    EXPECT_EQ(Layers(file).at(0).scale, index);
    EXPECT_EQ(doc.DefaultLayerScale(), kCustomScale);
}

// A turned ellipse keeps its centre, radii and turn however often it is
// saved and read: the corners a read makes give them back exactly.
TEST_F(VqdRoundTripTest, ATurnedEllipseKeepsItsSizeThroughSaves)
{
    TurnedEllipse::ExpectKeptThroughSaves<Bytes>([](CSolvaneDoc& doc) { return WriteToBytes(doc); },
                                                 [](CSolvaneDoc& doc, const Bytes& bytes) {
                                                     FileProblem problem;
                                                     return ReadBytes(doc, bytes, problem);
                                                 });
}

// Every setting the .vqd header holds comes back from the file, each at a
// value other than a new drawing's (the format has no custom ratio: the
// table's scale 1:50).
TEST_F(VqdRoundTripTest, EveryDrawingSettingComesBack)
{
    const std::set<std::string> settings = {"units", "length precision", "angle precision", "angle format",
        "default scale", "origin", "pen", "fill", "parallel lines", "text", "dimension standard",
        "dimension formats", "hide grid lines", "hide text", "rulers shown", "standard rulers", "snap to object",
        "hide page breaks", "previous scroll", "page order", "registration marks", "last page first", "zoom",
        "previous zoom", "angle snap divisions", "pages", "orientation", "field names", "layers", "active layer"};
    CSolvaneDoc factory;
    NewDrawing(factory);
    CSolvaneDoc original;
    NewDrawing(original);
    drawingsettings::SetSettings(original, settings);
    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, WriteToBytes(original), problem)) << int(problem.m_cause);
    drawingsettings::ExpectSettingsKept(read, original, factory, settings);
}

} // namespace
