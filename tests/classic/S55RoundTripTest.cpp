// A drawing of every object kind the program has, with non-ASCII text in
// every string the format carries, written as .s55, read back and compared;
// writing what was read gives the same bytes again.

#include "S55TestFile.h"
#include "support/EveryKindDrawing.h"
#include "support/OffCircleOutline.h"
#include "support/DrawingSettings.h"

#include "app/DrawingReaders.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/VQReport.h"
#include "formats/vqd/VqdFile.h"
#include "kernel/FixedMath.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/LinkVertex.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"
#include "platform/BitmapTable.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/Language.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"
#include "support/ShapePoints.h"
#include "support/TurnedEllipse.h"

#include <QTemporaryDir>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

// A kind of object the format has no record for.
class UnwritableShape : public CVQShape {
    DECLARE_SERIAL(UnwritableShape)
};
IMPLEMENT_SERIAL(UnwritableShape, CVQShape, 1)

// Kinds derived from kinds the formats write, with no record of their own:
// written as the kind they derive from, they would lose what they add.
class DerivedLine : public CVQLineShape {
    DECLARE_SERIAL(DerivedLine)
};
IMPLEMENT_SERIAL(DerivedLine, CVQLineShape, 1)
class DerivedText : public CVQText {
    DECLARE_SERIAL(DerivedText)
};
IMPLEMENT_SERIAL(DerivedText, CVQText, 1)

namespace {

using classicdrawing::P;
using classicdrawing::Polygon;

// Every kind, each with a fill or pen of its own.
void FillDrawing(CSolvaneDoc& doc)
{
    classicdrawing::FillEveryKind(doc);
}

void ExpectSameShapes(const CLayer& a, const CLayer& b)
{
    ASSERT_EQ(a.m_shapes.GetSize(), b.m_shapes.GetSize());
    for (int i = 0; i < a.m_shapes.GetSize(); ++i) {
        const CVQShape& x = *a.m_shapes[i];
        const CVQShape& y = *b.m_shapes[i];
        SCOPED_TRACE(std::string(x.GetRuntimeClass()->m_lpszClassName) + " at " + std::to_string(i));
        ASSERT_EQ(x.GetRuntimeClass(), y.GetRuntimeClass());
        ASSERT_EQ(x.GetNumShapePoints(), y.GetNumShapePoints());
        for (int k = 0; k < x.GetNumShapePoints(); ++k)
            EXPECT_EQ(x.GetShapePoint(k), y.GetShapePoint(k)) << "point " << k;
        EXPECT_EQ(x.GetInfoArray(), y.GetInfoArray());
        EXPECT_EQ(x.GetPenModel().m_widthCode, y.GetPenModel().m_widthCode);
        EXPECT_EQ(x.GetPenModel().m_opacity, y.GetPenModel().m_opacity);
        EXPECT_EQ(x.GetFillModel().m_opacity, y.GetFillModel().m_opacity);
        EXPECT_EQ(x.IsClosed(), y.IsClosed());
        EXPECT_EQ(x.GetDatum(), y.GetDatum());
        EXPECT_EQ(x.IsParallel(), y.IsParallel());
        if (x.IsParallel() && y.IsParallel()) {
            // Colours come back as palette references; the rest as it was.
            const ParallelAttr& a = x.GetParallelAttr();
            const ParallelAttr& b = y.GetParallelAttr();
            EXPECT_EQ(a.m_width, b.m_width);
            EXPECT_EQ(a.m_alignment, b.m_alignment);
            EXPECT_EQ(a.m_endCaps, b.m_endCaps);
            EXPECT_EQ(a.m_lineJoints, b.m_lineJoints);
            EXPECT_EQ(a.m_fill.m_kind, b.m_fill.m_kind);
            EXPECT_EQ(a.m_fill.m_opacity, b.m_fill.m_opacity);
        }
        const auto* group = dynamic_cast<const CVQGroupShape*>(&x);
        const auto* groupAgain = dynamic_cast<const CVQGroupShape*>(&y);
        if (group && groupAgain) {
            // The members in their order, each of its class and extents.
            ASSERT_EQ(group->GetMembers().size(), groupAgain->GetMembers().size());
            for (std::size_t k = 0; k < group->GetMembers().size(); ++k) {
                const CVQShape& m = *group->GetMembers()[k];
                const CVQShape& n = *groupAgain->GetMembers()[k];
                EXPECT_EQ(m.GetRuntimeClass(), n.GetRuntimeClass()) << "member " << k;
                EXPECT_EQ(m.GetExtents(), n.GetExtents()) << "member " << k;
                const auto* dim = dynamic_cast<const CVQAssocDim*>(&m);
                const auto* dimAgain = dynamic_cast<const CVQAssocDim*>(&n);
                if (dim && dimAgain) {
                    EXPECT_EQ(dim->m_format.m_roundOff, dimAgain->m_format.m_roundOff);
                }
            }
            EXPECT_EQ(x.GetExtents(), y.GetExtents());
        }
        const auto* bitmap = dynamic_cast<const CVQBitmap*>(&x);
        const auto* bitmapAgain = dynamic_cast<const CVQBitmap*>(&y);
        if (bitmap && bitmapAgain) {
            EXPECT_EQ(bitmap->m_destination, bitmapAgain->m_destination);
            EXPECT_EQ(bitmap->m_source.left, bitmapAgain->m_source.left);
            EXPECT_EQ(bitmap->m_source.top, bitmapAgain->m_source.top);
            EXPECT_EQ(bitmap->m_source.right, bitmapAgain->m_source.right);
            EXPECT_EQ(bitmap->m_source.bottom, bitmapAgain->m_source.bottom);
            const Dib* p = BitmapTable::Find(bitmap->GetImage());
            const Dib* q = BitmapTable::Find(bitmapAgain->GetImage());
            ASSERT_TRUE(p && q);
            ASSERT_EQ(p->Width(), q->Width());
            ASSERT_EQ(p->Height(), q->Height());
            for (int row = 0; row < p->Height(); ++row) {
                for (int col = 0; col < p->Width(); ++col) {
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(p->ScanLine(row)[4 * col + c], q->ScanLine(row)[4 * col + c]) << row << " " << col;
                }
            }
        }
        const auto* dimLine = dynamic_cast<const CVQDimLine*>(&x);
        const auto* dimLineAgain = dynamic_cast<const CVQDimLine*>(&y);
        if (dimLine && dimLineAgain) {
            EXPECT_EQ(dimLine->m_textStyle, dimLineAgain->m_textStyle);
            EXPECT_EQ(dimLine->m_angleLock, dimLineAgain->m_angleLock);
            ASSERT_NE(dimLineAgain->GetAttachedLabel(), nullptr);
            EXPECT_EQ(dimLineAgain->GetAttachedLabel()->m_value, dimLine->GetAttachedLabel()->m_value);
            EXPECT_EQ(dimLineAgain->GetAttachedLabel()->m_pOwner, dimLineAgain);
        }
        const auto* dim = dynamic_cast<const CVQAssocDim*>(&x);
        const auto* dimAgain = dynamic_cast<const CVQAssocDim*>(&y);
        if (dim && dimAgain) {
            EXPECT_EQ(dim->m_startMark, dimAgain->m_startMark);
            EXPECT_EQ(dim->m_endMark, dimAgain->m_endMark);
            EXPECT_EQ(dim->m_format.m_roundOff, dimAgain->m_format.m_roundOff);
            EXPECT_EQ(dim->m_format.m_showLabel, dimAgain->m_format.m_showLabel);
            EXPECT_EQ(dim->m_format.m_label, dimAgain->m_format.m_label);
            EXPECT_NEAR(dim->m_standard.m_leaderLength, dimAgain->m_standard.m_leaderLength, 1.0 / 65536);
            ASSERT_TRUE(dim->GetDimStr() && dimAgain->GetDimStr());
            EXPECT_EQ(dim->GetDimStr()->m_value, dimAgain->GetDimStr()->m_value);
            EXPECT_EQ(dim->GetDimStr()->m_font.lfHeight, dimAgain->GetDimStr()->m_font.lfHeight);
            EXPECT_STREQ(dim->GetDimStr()->m_font.lfFaceName, dimAgain->GetDimStr()->m_font.lfFaceName);
            EXPECT_EQ(x.GetExtents(), y.GetExtents());
            const auto* linear = dynamic_cast<const CVQLineDim*>(&x);
            const auto* linearAgain = dynamic_cast<const CVQLineDim*>(&y);
            if (linear && linearAgain) {
                EXPECT_EQ(linear->m_kind, linearAgain->m_kind);
                EXPECT_EQ(linear->m_angle, linearAgain->m_angle);
            }
            const auto* radial = dynamic_cast<const CVQRadialDim*>(&x);
            const auto* radialAgain = dynamic_cast<const CVQRadialDim*>(&y);
            if (radial && radialAgain) {
                EXPECT_EQ(radial->m_kind, radialAgain->m_kind);
                EXPECT_NEAR(radial->m_geometry.m_radius, radialAgain->m_geometry.m_radius, 2);
                EXPECT_EQ(radial->GetDimStr()->m_tolerance1, radialAgain->GetDimStr()->m_tolerance1);
            }
            const auto* angular = dynamic_cast<const CVQAngularDim*>(&x);
            const auto* angularAgain = dynamic_cast<const CVQAngularDim*>(&y);
            if (angular && angularAgain) {
                EXPECT_EQ(angular->m_smallAngle, angularAgain->m_smallAngle);
            }
            const auto* mark = dynamic_cast<const CVQCenterDim*>(&x);
            const auto* markAgain = dynamic_cast<const CVQCenterDim*>(&y);
            if (mark && markAgain) {
                EXPECT_EQ(mark->m_rx, markAgain->m_rx);
                EXPECT_EQ(mark->m_ry, markAgain->m_ry);
            }
        }
        const auto* text = dynamic_cast<const CVQText*>(&x);
        const auto* textAgain = dynamic_cast<const CVQText*>(&y);
        if (text && textAgain) {
            EXPECT_EQ(text->GetMode(), textAgain->GetMode());
            EXPECT_EQ(text->m_rotation, textAgain->m_rotation);
            EXPECT_EQ(text->GetTextParams().m_hJustify, textAgain->GetTextParams().m_hJustify);
            EXPECT_EQ(text->GetTextParams().m_vJustify, textAgain->GetTextParams().m_vJustify);
            EXPECT_TRUE(text->GetBody().IsEqual(textAgain->GetBody()));
        }
        const auto* outline = dynamic_cast<const CVQMetaPolyShape*>(&x);
        const auto* again = dynamic_cast<const CVQMetaPolyShape*>(&y);
        if (outline && again) {
            ASSERT_EQ(outline->Edges().size(), again->Edges().size());
            for (std::size_t k = 0; k < outline->Edges().size(); ++k)
                EXPECT_TRUE(outline->Edges()[k]->IsEqual(*again->Edges()[k])) << "edge " << k;
            EXPECT_EQ(x.GetExtents(), y.GetExtents());
        }
    }
}

class S55RoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

TEST_F(S55RoundTripTest, EveryKindComesBackAndWritesTheSameBytes)
{
    CSolvaneDoc original;
    FillDrawing(original);
    const Bytes first = WriteToBytes(original);

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, first, problem)) << int(problem.m_cause) << " at " << problem.m_offset.value_or(0);

    ASSERT_EQ(read.GetLayerCount(), 2);
    for (int i = 0; i < 2; ++i)
        ExpectSameShapes(*original.GetLayer(i), *read.GetLayer(i));
    EXPECT_EQ(read.GetLayer(0)->m_name, original.GetLayer(0)->m_name);
    EXPECT_EQ(read.GetLayer(1)->m_hidden, 1);
    EXPECT_EQ(read.GetLayer(1)->m_grayed, 1);
    EXPECT_EQ(read.GetLayer(1)->m_gridIndex, 3);
    EXPECT_EQ(read.FieldNames()[1], original.FieldNames()[1]);
    EXPECT_EQ(read.FieldNames()[4], original.FieldNames()[4]);
    ASSERT_EQ(read.SavedViews().size(), 1u);
    EXPECT_EQ(read.SavedViews()[0]->m_name, CString("Nord \xD6st"));
    ASSERT_EQ(read.Reports().size(), 1u);
    EXPECT_EQ(read.Reports()[0]->m_name, CString("T\xFCren"));

    // The label is on its owner again, with its value, and both links.
    const CLayer& notes = *read.GetLayer(1);
    const auto* area = dynamic_cast<const CVQArea*>(notes.m_shapes[0]);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->m_value, CString("16 m\xB2 \xD8"));
    EXPECT_EQ(area->m_pOwner, notes.m_shapes[1]);
    EXPECT_EQ(notes.m_shapes[1]->GetAttachedLabel(), area);
    EXPECT_EQ(notes.m_links.GetCount(), 2u);

    // Colours the objects used joined the palette, which came back whole.
    EXPECT_EQ(read.Tables().m_palette.GetEntryCount(), original.Tables().m_palette.GetEntryCount());

    ExpectSameBytes(WriteToBytes(read), first);
}

// A pattern of the file that the document holds already is not added
// again on reading, and the fill items and fills after it still name the
// patterns they were written for, not the next ones.
TEST_F(S55RoundTripTest, PatternsFoundAmongTheDocumentsLeaveLaterOnesInPlace)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    Dib same;
    ASSERT_TRUE(doc.Tables().m_patterns[0].Unpack(same));
    Dib own = Dib::Create(8, 8, 32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            std::memset(own.ScanLine(y) + 4 * x, x == y ? 0x40 : 0xFF, 3);
    }
    // Past the patterns a file replaces: the first is found among the
    // document's own when read, the second (grey, unlike any pattern of a
    // new drawing) is appended.
    const int repeated = doc.Tables().AddPattern(same);
    const int later = doc.Tables().AddPattern(own);
    ASSERT_GE(repeated, 71);
    ASSERT_EQ(later, repeated + 1);
    const int item = int(doc.Tables().m_packedItems.size());
    for (const int pattern : {repeated, later}) {
        doc.Tables().m_packedItems.emplace_back();
        doc.Tables().m_packedItems.back().SetKind(CPackedItem::kPattern);
        ASSERT_TRUE(doc.Tables().m_packedItems.back().SetTableEntry(&doc.Tables(), pattern));
    }
    auto* rect = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
    FillModel fill;
    fill.m_kind = kPaintPattern;
    fill.m_value = item + 1;
    rect->SetFillModel(fill);
    rect->UpdateExtents();
    doc.GetLayer(0)->m_shapes.Add(rect);

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, WriteToBytes(doc), problem));
    const FillModel& back = read.GetLayer(0)->m_shapes[0]->GetFillModel();
    ASSERT_EQ(back.m_kind, kPaintPattern);
    ASSERT_EQ(back.m_value, item + 1);
    ASSERT_LT(std::size_t(back.m_value), read.Tables().m_packedItems.size());
    CPackedDIB* pattern = read.Tables().m_packedItems[std::size_t(back.m_value)].GetPattern();
    ASSERT_NE(pattern, nullptr);
    Dib picture;
    ASSERT_TRUE(pattern->Unpack(picture));
    EXPECT_EQ(CompareBitmapPixels(picture, own), 0);
    EXPECT_EQ(read.Tables().m_patternCount, later);
}

// Writing the same drawing twice gives the same bytes: identifiers do not
// come from addresses.
TEST_F(S55RoundTripTest, WritingTwiceGivesTheSameBytes)
{
    CSolvaneDoc doc;
    FillDrawing(doc);
    const Bytes first = WriteToBytes(doc);
    ExpectSameBytes(WriteToBytes(doc), first);
}

// An outline's arc may start off its circle: a part whose far end lay off
// the circle, read and turned round to continue the path, leaves it so. Its
// radius is the circle's, taken from the other end; saved, read and saved
// again the arc keeps that radius and the file its bytes.
TEST_F(S55RoundTripTest, OutlineArcStartingOffItsCircleKeepsItsRadius)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    const LongPoint centre = P(10, 5);
    const Fixed radius = FixedVectorLength(P(0, 0) - centre);   // about 11.18; (10, 10) lies 5 away
    CEdgeList edges;
    edges.push_back(std::make_unique<CEdge>(P(0, 0), P(10, 0)));
    edges.push_back(std::make_unique<CBezierEdge>(P(10, 0), P(14, 4), P(13, 8), P(10, 10)));
    edges.push_back(std::make_unique<CArcEdge>(centre, LongPoint{radius, radius}, P(10, 10), P(0, 0),
                                               CArcEdge::kClockwise, 0));
    auto* shape = new CVQMetaPolyShape(std::move(edges));
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumCenter);
    doc.GetLayer(0)->m_shapes.Add(shape);
    const Bytes first = WriteToBytes(doc);

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, first, problem)) << int(problem.m_cause);
    ExpectSameShapes(*doc.GetLayer(0), *read.GetLayer(0));
    const auto* outline = dynamic_cast<const CVQMetaPolyShape*>(read.GetLayer(0)->m_shapes[0]);
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->Edges().size(), 3u);
    const auto* arc = dynamic_cast<const CArcEdge*>(outline->Edges()[2].get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_radii.x, radius);
    EXPECT_EQ(arc->m_start, P(10, 10));
    EXPECT_EQ(arc->m_end, P(0, 0));
    ExpectSameBytes(WriteToBytes(read), first);
}

// An outline headed by an arc whose far end lies off its circle runs from
// that end again after a read, a closed one the same way round, and a
// second save gives the same bytes, whichever way the arc turns.
TEST_F(S55RoundTripTest, OutlineStartingWithAnOffCircleArcKeepsItsStartAndWay)
{
    OffCircleOutline::ExpectKeptThroughSaves<Bytes>(
        [](CSolvaneDoc& doc) { return WriteToBytes(doc); },
        [](CSolvaneDoc& doc, const Bytes& bytes) {
            FileProblem problem;
            return ReadBytes(doc, bytes, problem);
        },
        true, [](CSolvaneDoc& made, CSolvaneDoc& read) { ExpectSameShapes(*made.GetLayer(0), *read.GetLayer(0)); });
}

// The drawing's own paper survives: the file carries no paper size, and a
// read keeps the printer's paper as it was rather than making it 0 x 0.
TEST_F(S55RoundTripTest, FileWithoutPaperKeepsThePrintersPaper)
{
    CSolvaneDoc doc;
    FillDrawing(doc);
    const Bytes bytes = WriteToBytes(doc);
    for (std::size_t at = 24; at < 32; ++at)
        EXPECT_EQ(bytes[at], 0) << at;
    CSolvaneDoc read;
    NewDrawing(read);
    const int code = read.PrinterSettings().GetPaperSize();
    const int width = read.PrinterSettings().GetPaperWidth();
    const int length = read.PrinterSettings().GetPaperLength();
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, bytes, problem));
    EXPECT_EQ(read.PrinterSettings().GetPaperSize(), code);
    EXPECT_EQ(read.PrinterSettings().GetPaperWidth(), width);
    EXPECT_EQ(read.PrinterSettings().GetPaperLength(), length);
    EXPECT_NE(read.PrinterSettings().GetPaperSize(), 0);
}

// The file on disk: written through a temporary beside the target, opened
// by path; a failed write leaves the old file as it was.
TEST_F(S55RoundTripTest, FileOnDiskRoundTripsAndAFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plan.s55");
    CSolvaneDoc doc;
    FillDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(WriteS55File(doc, path, problem));
    // Opened through the reader that opening a .s55 file by its extension
    // calls (the Open dialog and the command line).
    CSolvaneDoc read;
    NewDrawing(read);
    const DrawingReaders readers = DefaultDrawingReaders();
    ASSERT_TRUE(readers.readS55);
    ASSERT_TRUE(readers.readS55(read, path, problem));
    ASSERT_EQ(read.GetLayerCount(), 2);
    EXPECT_EQ(read.GetLayer(0)->m_shapes.GetSize(), doc.GetLayer(0)->m_shapes.GetSize());
    CSolvaneDoc missing;
    NewDrawing(missing);
    EXPECT_FALSE(ReadS55File(missing, dir.filePath("none.s55"), false, problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotFound);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // A class without a record cannot be saved: the write is refused and
    // names what it could not hold.
    doc.GetLayer(0)->m_shapes.Add(new UnwritableShape);
    ASSERT_FALSE(WriteS55File(doc, path, problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
    EXPECT_NE(problem.m_kind.find("UnwritableShape"), std::string::npos);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// A paint naming an entry past the drawing's palette names no colour and is
// drawn black: both classic formats write it as black, a real entry of the
// file's palette, and the file opens (never a palette number past the
// palette, which the reader refuses as damage).
TEST_F(S55RoundTripTest, APaletteIndexPastThePaletteIsWrittenAsTheBlackItShows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        bool (*write)(CSolvaneDoc&, const QString&, FileProblem&);
        bool (*read)(CSolvaneDoc&, const QString&, bool, FileProblem&);
    };
    const Case cases[] = {{"plan.s55", WriteS55File, ReadS55File}, {"plan.vqd", WriteVQDFile, ReadVQDFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSolvaneDoc doc;
        NewDrawing(doc);
        const int entries = doc.Tables().m_palette.GetEntryCount();
        ASSERT_GT(entries, 0);
        auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
        for (int i = 0; i < 4; ++i)
            rect->SetShapePoint(i, P(i == 1 || i == 2 ? 4 : 0, i >= 2 ? 3 : 0));
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = std::int32_t(0x0100FFFF);
        rect->SetFillModel(fill);
        PenModel pen = rect->GetPenModel();
        pen.m_kind = kPaintColor;
        pen.m_value = std::int32_t(0x01000000 + entries);
        rect->CopyPenModelFrom(pen);
        rect->UpdateExtents();
        doc.AddShape(rect);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        FileProblem problem;
        ASSERT_TRUE(c.write(doc, path, problem)) << FileProblemText(FileAction::Save, path, problem).toStdString();
        CSolvaneDoc read;
        NewDrawing(read);
        ASSERT_TRUE(c.read(read, path, false, problem)) << FileProblemText(FileAction::Open, path, problem).toStdString();
        const CVQShape& again = *read.GetLayer(read.ActiveLayerIndex())->m_shapes[0];
        const CPalette& palette = read.Tables().m_palette;
        for (const std::int32_t value : {again.GetFillModel().m_value, again.GetPenModel().m_value}) {
            EXPECT_EQ(palette.ResolveColor(COLORREF(value)), RGB(0, 0, 0));
            if (COLORREF(value) >= 0x01000000) {
                EXPECT_LT(int(value & 0xFFFFFF), palette.GetEntryCount());
            }
        }
    }
}

// Turned rounded rectangles (turned by the user, at angles of every kind,
// large and small, far from the origin) through ten saves in each classic
// format: from the first reading on, their corners stay where they are,
// and each file saved from a reading is the same as the one before (the
// first file, saved from the drawing made, also stores the datum that its
// drawing kept at the centre). The first save keeps each
// corner within three units (of 1/65536 point) of where it was.
TEST_F(S55RoundTripTest, TurnedRoundedRectanglesKeepTheirCornersThroughTenSaves)
{
    struct Format {
        const char* name;
        void (*write)(CSolvaneDoc&, CFile&);
        bool (*read)(CSolvaneDoc&, std::span<const BYTE>, bool, FileProblem&);
    };
    const Format formats[] = {{"s55", WriteS55, ReadS55}, {"vqd", WriteVQD, ReadVQD}};
    const double angles[] = {30, 45, 17.3, 120.5, 359.99, 200, 0.01, 89.7};
    const auto cornersOf = [](const CSolvaneDoc& doc) {
        std::vector<LongPoint> out;
        const CLayer& layer = *doc.GetLayer(0);
        for (int i = 0; i < layer.m_shapes.GetSize(); ++i) {
            for (int k = 0; k < 4; ++k)
                out.push_back(layer.m_shapes[i]->GetShapePoint(k));
        }
        return out;
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        CSolvaneDoc doc;
        NewDrawing(doc);
        int n = 0;
        for (const double degrees : angles) {
            for (const LongPoint at : {P(1, 2), P(3000, -2500)}) {
                auto* rect = new CVQRndRectangle(n % 3);
                const LongPoint far{at.x + n * 0x10000, at.y + n * 0x8000};
                const LongPoint size = n % 2 ? P(40, 13) : LongPoint{0x23456, 0x1789A};
                rect->SetShapePoint(0, far);
                rect->SetShapePoint(1, {far.x + size.x, far.y});
                rect->SetShapePoint(2, {far.x + size.x, far.y + size.y});
                rect->SetShapePoint(3, {far.x, far.y + size.y});
                rect->m_radii = LongPoint{0x18000, 0x10000};
                rect->Rotate(Fixed(std::lround(degrees * 65536)), CVQShape::kPivotCenter, {});
                rect->UpdateExtents();
                doc.AddShape(rect);
                ++n;
            }
        }
        const std::vector<LongPoint> drawn = cornersOf(doc);
        CSolvaneDoc* current = &doc;
        std::vector<std::unique_ptr<CSolvaneDoc>> reads;
        std::vector<LongPoint> first;
        QByteArray previous;
        for (int save = 0; save < 10; ++save) {
            SCOPED_TRACE(save);
            CMemFile file;
            f.write(*current, file);
            const QByteArray bytes = file.Detach();
            if (save > 1 && bytes != previous) {
                qsizetype at = 0;
                while (at < std::min(bytes.size(), previous.size()) && bytes[at] == previous[at])
                    ++at;
                ADD_FAILURE() << "the file changed at byte " << at << " of " << bytes.size();
            }
            previous = bytes;
            auto read = std::make_unique<CSolvaneDoc>();
            NewDrawing(*read);
            FileProblem problem;
            ASSERT_TRUE(f.read(*read, std::span<const BYTE>(reinterpret_cast<const BYTE*>(bytes.constData()),
                                                             std::size_t(bytes.size())),
                               false, problem));
            const std::vector<LongPoint> corners = cornersOf(*read);
            ASSERT_EQ(corners.size(), drawn.size());
            if (save == 0) {
                first = corners;
                for (std::size_t i = 0; i < corners.size(); ++i) {
                    EXPECT_LE(std::abs(corners[i].x - drawn[i].x), 3) << i;
                    EXPECT_LE(std::abs(corners[i].y - drawn[i].y), 3) << i;
                }
            } else {
                EXPECT_EQ(corners, first);
            }
            current = read.get();
            reads.push_back(std::move(read));
        }
    }
}

// The check every save makes of its file: the reader of the format takes a
// whole file and refuses one cut short, saying why.
TEST_F(S55RoundTripTest, TheReadBackOfEachClassicFormatRefusesACutFile)
{
    CSolvaneDoc doc;
    FillDrawing(doc);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        bool (*write)(CSolvaneDoc&, const QString&, FileProblem&);
        bool (*readsBack)(std::span<const BYTE>, FileProblem&);
    };
    const Case cases[] = {{"plan.s55", WriteS55File, S55ReadsBack}, {"plan.vqd", WriteVQDFile, VQDReadsBack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        FileProblem problem;
        ASSERT_TRUE(c.write(doc, path, problem)) << FileProblemText(FileAction::Save, path, problem).toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto span = [](const QByteArray& b, qsizetype n) {
            return std::span<const BYTE>(reinterpret_cast<const BYTE*>(b.constData()), std::size_t(n));
        };
        EXPECT_TRUE(c.readsBack(span(bytes, bytes.size()), problem));
        problem = FileProblem();
        EXPECT_FALSE(c.readsBack(span(bytes, bytes.size() / 2), problem));
        EXPECT_NE(problem.m_cause, FileProblem::Cause::Unknown);
    }
}

// A kind derived from one the formats write, without a record of its own,
// is refused by both formats, whether its base is written alike by both or
// each its own way; the file on disk stays as it was.
TEST_F(S55RoundTripTest, AKindDerivedWithoutARecordOfItsOwnIsRefusedByBothFormats)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Format {
        const char* name;
        bool (*write)(CSolvaneDoc&, const QString&, FileProblem&);
    } formats[] = {
        {"plan.s55", [](CSolvaneDoc& d, const QString& p, FileProblem& f) { return WriteS55File(d, p, f); }},
        {"plan.vqd", [](CSolvaneDoc& d, const QString& p, FileProblem& f) { return WriteVQDFile(d, p, f); }},
    };
    struct Kind {
        const char* name;
        CVQShape* (*make)();
    } kinds[] = {
        {"DerivedLine", [] { return static_cast<CVQShape*>(new DerivedLine); }},
        {"DerivedText", [] { return static_cast<CVQShape*>(new DerivedText); }},
    };
    for (const Format& format : formats) {
        const QString path = dir.filePath(format.name);
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(format.name) + " " + kind.name);
            CSolvaneDoc doc;
            FillDrawing(doc);
            FileProblem problem;
            ASSERT_TRUE(format.write(doc, path, problem));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray before = file.readAll();
            file.close();
            doc.GetLayer(0)->m_shapes.Add(kind.make());
            EXPECT_FALSE(format.write(doc, path, problem));
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
            EXPECT_NE(problem.m_kind.find(kind.name), std::string::npos);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
        }
    }
}

// ---- damaged files

// The file offsets at which a written drawing's records and resources
// begin and end.
std::vector<std::size_t> Boundaries(const Bytes& file)
{
    std::vector<std::size_t> out = {0, 4, 8, 519, 520};
    for (const LayerEntry& layer : Layers(file)) {
        std::size_t at = layer.offset + 4;
        out.push_back(layer.offset);
        out.push_back(at);
        const std::size_t end = std::size_t(layer.offset) + layer.length;
        while (at + 2 <= end) {
            const std::size_t record = at;
            at += 2 + BE16(file, at);
            out.push_back(at);
            if (BE16(file, record + 2 + 4) != 40 || at > end)
                continue;
            // A text's blocks, then its body, which has no length in front:
            // its head, its characters and its runs.
            const int blocks = (BE32(file, record + 2 + 38) == 1 ? 1 : 0) + (BE32(file, record + 2 + 14) != 0 ? 1 : 0);
            for (int b = 0; b < blocks; ++b) {
                at += 2 + BE16(file, at);
                out.push_back(at);
            }
            const std::size_t chars = BE16(file, at + 16);
            at += 22;
            out.push_back(at);
            at += chars;
            out.push_back(at);
            at += 2 + 20 * std::size_t(BE16(file, at));
            out.push_back(at);
        }
    }
    for (const ResourceEntry& r : Resources(file)) {
        out.push_back(r.dataOffset - 16);
        out.push_back(r.dataOffset);
        out.push_back(r.dataOffset + r.dataSize / 2);
    }
    out.push_back(file.size() - 28);
    out.push_back(file.size() - 1);
    return out;
}

// A refused file leaves the document as it was.
void ExpectRefused(const Bytes& bytes, const std::string& what)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(0, 0), P(1, 1), 0));
    FileProblem problem;
    EXPECT_FALSE(ReadBytes(doc, bytes, problem)) << what;
    EXPECT_NE(problem.m_cause, FileProblem::Cause::Unknown) << what;
    EXPECT_EQ(doc.GetLayerCount(), 1) << what;
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1) << what;
}

TEST_F(S55RoundTripTest, FileCutAtEveryBoundaryIsRefused)
{
    CSolvaneDoc doc;
    FillDrawing(doc);
    const Bytes file = WriteToBytes(doc);
    for (std::size_t cut : Boundaries(file)) {
        if (cut >= file.size())
            continue;
        ExpectRefused(Bytes(file.begin(), file.begin() + std::ptrdiff_t(cut)), "cut at " + std::to_string(cut));
    }
}

// A layer that claims more records than its block holds, or one record
// fewer, is damaged wherever its block ends.
TEST_F(S55RoundTripTest, LayerCountsThatDisagreeWithTheBlockAreRefused)
{
    CSolvaneDoc doc;
    FillDrawing(doc);
    const Bytes file = WriteToBytes(doc);
    const LayerEntry layer = Layers(file)[0];
    const std::size_t list = FindResource(Resources(file), Code("LAYI"), 0)->dataOffset + 30;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    } const cases[] = {
        {"one record more", list + 22, layer.count + 1},
        {"huge record count", list + 22, 0xFFFFFFFFu},
        {"block longer than the data", list + 30, 0x7FFFFFFFu},
        {"block past the file", list + 26, 0xFFFFFF00u},
        {"block inside the header", list + 26, 100},
    };
    for (const Case& c : cases) {
        Bytes damaged = file;
        for (int k = 0; k < 4; ++k)
            damaged[c.at + std::size_t(k)] = std::uint8_t(c.value >> (24 - 8 * k));
        ExpectRefused(damaged, c.name);
    }
}

// Resource blocks that do not hold together: a zero entry size (which
// would never move on), an entry running past the block, sizes that do not
// add up, a trailer that is not one, huge list counts.
TEST_F(S55RoundTripTest, DamagedResourcesAreRefused)
{
    const Bytes line = Framed([] {
        ByteWriter r;
        r.bytes(Head(2, 0x8001, ColorPen(1, 2), 0, 0, 0x40));
        r.be16(0).fpt(0x81, 0, 0).fpt(0x81, kOne, kOne);
        return r.b;
    }());
    const Bytes good = BuildDrawing({LayerBlock{line, 1}}, {{Code("XTRA"), 1, Bytes(8, 0)}});
    {
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, good, problem));
    }
    const std::size_t block = good.size() - 28 - BE32(good, good.size() - 24);
    const std::size_t dash = FindResource(Resources(good), Code("XTRA"), 1)->dataOffset - 16;
    const std::size_t layi = FindResource(Resources(good), Code("LAYI"), 0)->dataOffset;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        int width;
    } const cases[] = {
        {"zero entry size", block, 0, 4},
        {"zero size of the second entry", dash, 0, 4},
        {"entry size past the block", dash, 0x1000, 4},
        {"data size past the entry", dash + 4, 0x1000, 4},
        {"entry and data sizes disagree", dash, 8 + 16 + 1, 4},
        {"block length past the file", good.size() - 24, 0x7FFFFFF0u, 4},
        {"block start past the file", good.size() - 28, 0xFFFFFFF0u, 4},
        {"trailer signature", good.size() - 20, Code("RSRX"), 4},
        {"trailer version", good.size() - 16, 0x00020000, 4},
        {"trailer RBAL", good.size() - 8, Code("RBAX"), 4},
        {"huge layer count", layi + 6, 0xFFFF, 2},
        {"signature", 0, Code("ABCD"), 4},
    };
    for (const Case& c : cases) {
        Bytes damaged = good;
        for (int k = 0; k < c.width; ++k)
            damaged[c.at + std::size_t(k)] = std::uint8_t(c.value >> (8 * (c.width - 1 - k)));
        ExpectRefused(damaged, c.name);
    }
}

// Counts and lengths inside records that promise more than the record has.
TEST_F(S55RoundTripTest, RecordsPromisingMoreThanTheyHoldAreRefused)
{
    auto polygon = [](unsigned count, std::size_t points) {
        ByteWriter r;
        r.bytes(Head(2, 4, ColorPen(1, 2), 0, 0, 0x40));
        r.be16(0).be16(0).be16(255).u8(1).u8(0).be16(count);
        for (std::size_t i = 0; i < points; ++i)
            r.fpt(0x81, std::int32_t(i) * kOne, 0);
        return Framed(r.b);
    };
    auto withInfo = [](unsigned length) {
        ByteWriter r;
        r.bytes(Head(2, 0x8001, ColorPen(1, 2), 0, 0, 0x40, 0, 0, 1));
        r.be16(0).fpt(0x81, 0, 0).fpt(0x81, kOne, kOne);
        ByteWriter out;
        out.bytes(Framed(r.b)).be16(length).be16(1).be16(1).u8(200).u8('a');
        return out.b;
    };
    struct Case {
        const char* name;
        Bytes records;
    } const cases[] = {
        {"point count past the record", polygon(0xFFFF, 3)},
        {"point count one past", polygon(4, 3)},
        {"record length past the block", [] {
             Bytes b = Framed(Bytes(64, 0));
             b[0] = 0xFF;
             return b;
         }()},
        {"record shorter than a head", Framed(Bytes(20, 0))},
        {"information block past the block", withInfo(0x4000)},
        {"information string past its block", withInfo(6)},
    };
    for (const Case& c : cases)
        ExpectRefused(BuildDrawing({LayerBlock{c.records, 1}}), c.name);
}

} // namespace

namespace {

// A vertex link read from a file names a vertex its object has: links to the
// last one come back; links one past it are left out (and with them the
// group they leave alone), so that nothing later asks the object for a
// vertex it lacks.
TEST_F(S55RoundTripTest, LinksComeBackOnlyToVerticesTheirObjectsHave)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    CLayer& layer = *doc.GetLayer(0);
    auto* a = new CVQLineShape(P(0, 0), P(10, 0), 0);
    auto* b = new CVQLineShape(P(10, 0), P(10, 8), 0);
    for (CVQShape* line : {a, b}) {
        line->UpdateExtents();
        layer.m_shapes.Add(line);
    }
    layer.m_links.AddTail(new CLinkVertex(1, a, 1));
    layer.m_links.AddTail(new CLinkVertex(1, b, 0));
    layer.m_lastLinkKey = 1;
    const Bytes written = WriteToBytes(doc);
    const auto resources = Resources(written);
    const ResourceEntry* link = FindResource(resources, Code("Link"), 256);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->dataSize, 24u + 2 * 12u);
    const int vertices = std::max(a->GetNumShapePoints(), a->GetNumHandles());

    for (const int vertex : {vertices - 1, vertices}) {
        SCOPED_TRACE(vertex);
        Bytes file = written;
        for (std::size_t item = 0; item < 2; ++item) {
            const std::size_t at = link->dataOffset + 24 + 12 * item + 4;
            for (std::size_t k = 0; k < 4; ++k)
                file[at + k] = std::uint8_t(std::uint32_t(vertex) >> (24 - 8 * k));
        }
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(read, file, problem));
        const CLinkVertexList& links = read.GetLayer(0)->m_links;
        if (vertex < vertices) {
            ASSERT_EQ(links.GetCount(), 2u);
            for (const CLinkVertex* l : links)
                EXPECT_EQ(l->m_vertex, vertex);
        } else {
            EXPECT_EQ(links.GetCount(), 0u);
        }
    }
}

} // namespace

// An arc keeps its direction where its ends lie on almost one ray from the
// centre (the end off the circle, or a sweep of next to nothing): the file
// keeps only the ends' angles, and both lie within the tolerance of the
// start angle it stores. Wide arcs for comparison.
TEST_F(S55RoundTripTest, ArcsWhoseEndsLieOnAlmostOneRayKeepTheirDirection)
{
    constexpr Fixed kOne = 0x10000;
    struct Case {
        const char* name;
        LongPoint first, second;
    };
    const Case cases[] = {
        {"end further out on almost the same ray", {0, 100 * kOne}, {300, 110 * kOne}},
        {"end nearer in on almost the same ray", {300, 110 * kOne}, {0, 100 * kOne}},
        {"ends a hair apart on the circle", {0, 100 * kOne}, {-200, 100 * kOne}},
        {"a quarter turn", {0, 100 * kOne}, {100 * kOne, 0}},
    };
    for (const Case& c : cases) {
        for (const std::int32_t direction : {CVQArcShape::kClockwise, CVQArcShape::kCounterClockwise}) {
            SCOPED_TRACE(std::string(c.name) + (direction == CVQArcShape::kClockwise ? ", clockwise" : ", anticlockwise"));
            CSolvaneDoc doc;
            NewDrawing(doc);
            auto* arc = new CVQArcShape(CVQArcShape::kRadial);
            arc->SetShapePoint(0, LongPoint{0, 0});
            arc->SetShapePoint(1, c.first);
            arc->SetShapePoint(2, c.second);
            arc->m_direction = direction;
            arc->UpdateExtents();
            doc.GetLayer(0)->m_shapes.Add(arc);

            CSolvaneDoc read;
            NewDrawing(read);
            FileProblem problem;
            ASSERT_TRUE(ReadBytes(read, WriteToBytes(doc), problem));
            ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
            const auto* back = dynamic_cast<const CVQArcShape*>(read.GetLayer(0)->m_shapes[0]);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->m_direction, direction);
            EXPECT_EQ(back->GetShapePoint(1), c.first);
            EXPECT_EQ(back->GetShapePoint(2), c.second);
        }
    }
}

// A turned ellipse keeps its centre, radii and turn however often it is
// saved and read: the corners a read makes give them back exactly.
TEST_F(S55RoundTripTest, ATurnedEllipseKeepsItsSizeThroughSaves)
{
    TurnedEllipse::ExpectKeptThroughSaves<Bytes>([](CSolvaneDoc& doc) { return WriteToBytes(doc); },
                                                 [](CSolvaneDoc& doc, const Bytes& bytes) {
                                                     FileProblem problem;
                                                     return ReadBytes(doc, bytes, problem);
                                                 });
}

// A turned elliptic arc keeps its radii however often it is saved and read:
// the corner a read makes gives the stored radii back exactly, so that a
// drawing read and saved again saves to the same bytes each time.
TEST_F(S55RoundTripTest, ATurnedEllipticArcKeepsItsRadiiThroughSaves)
{
    constexpr Fixed kOne = 0x10000;
    struct Case {
        Fixed rotation;
        LongPoint radii;
    };
    const Case cases[] = {
        {30 * kOne, {5 * kOne + 19661, 2 * kOne + 6554}},  {117 * kOne, {40 * kOne + 3, 9 * kOne + 77}},
        {7 * kOne + 1234, {123457, 98765}},                {250 * kOne, {3 * kOne + 1, 11 * kOne + 5}},
        {333 * kOne + 40000, {1000 * kOne + 7, 1 * kOne}}, {45 * kOne, {8 * kOne + 31, 8 * kOne + 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("turn " + std::to_string(c.rotation) + ", radii " + std::to_string(c.radii.x) + " and " +
                     std::to_string(c.radii.y));
        CSolvaneDoc doc;
        NewDrawing(doc);
        const LongPoint centre{50 * kOne + 321, 60 * kOne + 123};
        auto* arc = new CVQArcShape(CVQArcShape::kElliptic);
        arc->m_rotation = c.rotation;
        arc->SetShapePoint(0, centre);
        arc->SetShapePoint(1, centre + RotateVector(LongPoint{c.radii.x, 0}, c.rotation));
        arc->SetShapePoint(2, centre + RotateVector(LongPoint{0, c.radii.y}, c.rotation));
        arc->SetShapePoint(3, centre + RotateVector(c.radii, c.rotation));
        arc->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(arc);

        // Saved, read, saved and read again: both reads give the radii the
        // first save stored, and the read drawings save to the same bytes.
        const Bytes first = WriteToBytes(doc);
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(read, first, problem));
        const Bytes second = WriteToBytes(read);
        CSolvaneDoc again;
        NewDrawing(again);
        ASSERT_TRUE(ReadBytes(again, second, problem));
        ASSERT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
        ASSERT_EQ(again.GetLayer(0)->m_shapes.GetSize(), 1);
        const auto* back = dynamic_cast<const CVQArcShape*>(read.GetLayer(0)->m_shapes[0]);
        const auto* backAgain = dynamic_cast<const CVQArcShape*>(again.GetLayer(0)->m_shapes[0]);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(backAgain, nullptr);
        EXPECT_EQ(back->GetRadii(), arc->GetRadii());
        EXPECT_EQ(backAgain->GetRadii(), arc->GetRadii());
        EXPECT_EQ(backAgain->GetShapePoint(3), back->GetShapePoint(3));
        EXPECT_TRUE(WriteToBytes(again) == second);
    }
}

// A pen colour number from 500 on names an entry of the palette; one past
// the palette names no colour and is refused as damage at the number, not
// read as black. Numbers below 500 stay references to the palette.
TEST_F(S55RoundTripTest, AColourNumberPastThePaletteIsRefused)
{
    CSolvaneDoc factory;
    NewDrawing(factory);
    const unsigned entries = unsigned(factory.Tables().m_palette.GetEntryCount());
    ASSERT_LT(entries, 0xFFFFu - 500);
    const auto drawing = [](unsigned number) {
        const Bytes line = Framed([&] {
            ByteWriter r;
            r.bytes(Head(2, 0x8001, ColorPen(1, number), 0, 0, 0x40));
            r.be16(0).fpt(0x81, 0, 0).fpt(0x81, kOne, kOne);
            return r.b;
        }());
        return BuildDrawing({LayerBlock{line, 1}});
    };
    struct Case {
        unsigned number;
        bool read;
    };
    std::vector<Case> cases = {{2, true}, {499, true}, {std::max(500u, entries + 1), false}, {0xFFFF, false}};
    if (entries >= 500)
        cases.push_back({entries, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const Bytes bytes = drawing(c.number);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        EXPECT_EQ(ReadBytes(doc, bytes, problem), c.read);
        if (c.read)
            continue;
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
        // The number lies in the pen of the first record's head.
        EXPECT_EQ(problem.m_offset, std::optional<ULONGLONG>(Layers(bytes)[0].offset + 4 + 2 + 18 + 6));
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 0);
    }
}

// An ellipse's radii lie between nothing and more than any drawing is
// wide; a file whose ellipse has a radius past those is damaged, as no
// corners about its centre could give it back.
TEST_F(S55RoundTripTest, AnEllipseOfRadiiNoDrawingHoldsIsRefused)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(TurnedEllipse::Make(0));
    const Bytes whole = WriteToBytes(doc);
    // The radii, 40 and 20 units, one after the other in the record.
    const Bytes radii = ByteWriter().be32(40 * kOne).be32(20 * kOne).b;
    const auto at = std::search(whole.begin(), whole.end(), radii.begin(), radii.end());
    ASSERT_NE(at, whole.end());
    const std::size_t offset = std::size_t(at - whole.begin());
    const struct {
        std::uint32_t x;
        std::uint32_t y;
        bool read;
    } cases[] = {
        {0, 0, true},
        {(1u << 29) - 1, 20 * kOne, true},
        {1u << 29, 20 * kOne, false},
        {40 * kOne, 0xFFFFFFFFu, false},
        {0x80000000u, 20 * kOne, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Bytes bytes = whole;
        const Bytes patched = ByteWriter().be32(c.x).be32(c.y).b;
        std::copy(patched.begin(), patched.end(), bytes.begin() + std::ptrdiff_t(offset));
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        EXPECT_EQ(ReadBytes(read, bytes, problem), c.read);
        if (c.read)
            EXPECT_EQ(static_cast<const CVQEllipse*>(read.GetLayer(0)->m_shapes[0])->GetRadii(),
                      (LongPoint{Fixed(c.x), Fixed(c.y)}));
        else
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
    }
}

// Every setting the .s55 header holds comes back from the file, each at a
// value other than a new drawing's: metric units at a custom 1:75, the view
// and print flags, zoom and the previous zoom, more than 255 angle-snap
// divisions, the second of three layers active.
TEST_F(S55RoundTripTest, EveryDrawingSettingComesBack)
{
    const std::set<std::string> settings = {"units", "length precision", "angle precision", "angle format",
        "default scale", "custom scale", "origin", "pen", "fill", "parallel lines", "text", "dimension standard",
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

namespace {

// Layer blocks and header values that do not hold together, each in a file
// of two layers whose second layer, field names and header are whole, so
// that only the fault shown can refuse it: a first layer whose block lies
// inside the header, a block shorter than its own count, a record shorter
// than its head, a custom ratio of nothing or below it.
TEST_F(S55RoundTripTest, LayerBlocksAndScalesThatDoNotHoldAreRefused)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(0, 0), P(10, 5), 0));
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(3, 0), P(1, 5), 0));
    CLayer* second = doc.AddLayer("Zweite");
    ASSERT_NE(second, nullptr);
    second->m_shapes.Add(new CVQLineShape(P(0, 7), P(4, 5), 0));
    const Bytes file = WriteToBytes(doc);
    {
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(read, file, problem));
        ASSERT_EQ(read.GetLayerCount(), 2);
    }
    const std::vector<LayerEntry> layers = Layers(file);
    ASSERT_EQ(layers.size(), 2u);
    const std::size_t entry = FindResource(Resources(file), Code("LAYI"), 0)->dataOffset + 30;
    const auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + std::size_t(k)] = std::uint8_t(v >> (24 - 8 * k));
    };
    // The custom ratio's words lie across the header's byte order steps
    // from 162 on (one of 2 bytes, then 4 bytes each): the file bytes of
    // the numerator (0) or denominator (1), each set to the byte given.
    const auto ratioWord = [](Bytes& b, int word, std::uint8_t value) {
        const std::size_t numerator[] = {162, 163, 166, 167};
        const std::size_t denominator[] = {164, 165, 170, 171};
        for (const std::size_t at : word == 0 ? numerator : denominator)
            b[at] = value;
    };
    const auto firstRecordLength = std::size_t(BE16(file, layers[0].offset + 4));
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const std::vector<Case> cases = {
        // An empty first layer placed in the header's bytes.
        {"an empty block inside the header",
         [&](Bytes& b) {
             put32(b, entry + 22, 0);
             put32(b, entry + 26, 100);
             put32(b, entry + 30, 4);
         }},
        // The records are where they were; the block says it ends before
        // its own count does.
        {"a block of 3 bytes", [&](Bytes& b) { put32(b, entry + 30, 3); }},
        {"a block of no bytes", [&](Bytes& b) { put32(b, entry + 30, 0); }},
        // The first record's length cut below its head; the second record
        // then starts in the first's bytes.
        {"a record shorter than its head",
         [&](Bytes& b) {
             const std::size_t cut = 20;
             ASSERT_GT(firstRecordLength, cut);
             b[layers[0].offset + 4] = std::uint8_t(cut >> 8);
             b[layers[0].offset + 5] = std::uint8_t(cut);
         }},
        {"a custom ratio of no numerator", [&](Bytes& b) { ratioWord(b, 0, 0x00); }},
        {"a custom ratio of no denominator", [&](Bytes& b) { ratioWord(b, 1, 0x00); }},
        {"a negative custom ratio", [&](Bytes& b) { ratioWord(b, 1, 0xFF); }},
    };
    for (const Case& c : cases) {
        Bytes damaged = file;
        c.damage(damaged);
        ExpectRefused(damaged, c.name);
    }
}

} // namespace
