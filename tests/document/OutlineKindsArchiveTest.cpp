// A drawing holding cubic splines, compound outlines, parallel lines and
// parallel polygons (one with an area label, linked vertices) stores, reads
// back as the same kinds and stores again to the same bytes.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/LinkVertex.h"
#include "model/VQArea.h"
#include "model/VQCubicShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "platform/File.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Coordinates are scaled by 65536, so Pt(10, 0) holds 655360 in x. The points of this test are
// whole numbers, so nothing is lost in the conversion to Fixed.
constexpr LongPoint Pt(double x, double y)
{
    return {Fixed(x * 65536), Fixed(y * 65536)};
}

TEST(OutlineKindsArchive, ADrawingOfEachKindRoundTripsByteForByte)
{
    EnglishInterface english;
    CSolvaneDoc doc;
    MakeFactoryDocument(doc);
    CLayer* layer = doc.Layers()[0];

    auto* cubic = new CVQCubicShape(4, true);
    // Gives (10, 10), (50, 10), (10, 40) and (50, 40). The four points all differ, so a lost or
    // swapped one shows when Points() is compared.
    for (int i = 0; i < 4; ++i)
        cubic->SetShapePoint(i, Pt(10 + 40 * (i % 2), 10 + 30 * (i / 2)));
    // Each edge starts where the one before it ends: a line to (160, 100), a half circle around
    // (160, 120) to (160, 140), and a curve back to (100, 100), which closes the outline.
    CEdgeList edges;
    edges.push_back(std::make_unique<CEdge>(Pt(100, 100), Pt(160, 100)));
    edges.push_back(std::make_unique<CArcEdge>(Pt(160, 120), Pt(20, 20), Pt(160, 100), Pt(160, 140),
                                               CArcEdge::kClockwise, 0));
    edges.push_back(std::make_unique<CBezierEdge>(Pt(160, 140), Pt(140, 170), Pt(110, 120), Pt(100, 100)));
    auto* outline = new CVQMetaPolyShape(std::move(edges));
    outline->m_fill.m_kind = kPaintColor;
    ParallelAttr attr(kPaintColor);
    attr.m_alignment = ParallelAttr::kAlignLeft;
    attr.m_lineJoints = 1;
    auto* line = new CVQParallelLine(Pt(200, 20), Pt(300, 60), attr);
    auto* polygon = new CVQParallelPolygon(3, false, attr);
    polygon->SetShapePoint(0, Pt(300, 60));
    polygon->SetShapePoint(1, Pt(350, 10));
    polygon->SetShapePoint(2, Pt(400, 90));
    // The order of adding fixes the indexes 0 to 3 that the casts below rely on; the area label
    // follows as index 4.
    for (CVQShape* shape : std::initializer_list<CVQShape*>{cubic, outline, line, polygon}) {
        shape->UpdateExtents();
        shape->SetDatumCode(CVQShape::kDatumDefault);
        layer->m_shapes.Add(shape);
    }
    auto* area = new CVQArea(true, outline);
    area->m_value = "12";
    layer->m_shapes.Add(area);
    // The label and its outline refer to each other, so both directions are set here.
    outline->SetAttachedLabel(area);
    // Both vertices carry key 1 and name the same place: point 1 of the line and point 0 of the
    // polygon are both (300, 60). The last key of the layer has to match the highest one in use.
    layer->m_links.AddTail(new CLinkVertex(1, line, 1));
    layer->m_links.AddTail(new CLinkVertex(1, polygon, 0));
    layer->m_lastLinkKey = 1;

    CMemFile out;
    doc.WriteArchiveFile(out);
    const QByteArray bytes = out.Detach();

    CSolvaneDoc copy;
    CMemFile in(bytes);
    ASSERT_TRUE(copy.ReadArchiveFile(in));
    CMemFile again;
    copy.WriteArchiveFile(again);
    EXPECT_EQ(again.Detach(), bytes);

    // Equal bytes alone would not show a value that is never written at all, so the shapes read
    // back are also compared with the ones built above.
    const CLayer* read = copy.Layers()[0];
    ASSERT_EQ(read->m_shapes.GetSize(), 5);
    auto* readCubic = dynamic_cast<const CVQCubicShape*>(read->m_shapes[0]);
    auto* readOutline = dynamic_cast<const CVQMetaPolyShape*>(read->m_shapes[1]);
    auto* readLine = dynamic_cast<const CVQParallelLine*>(read->m_shapes[2]);
    auto* readPolygon = dynamic_cast<const CVQParallelPolygon*>(read->m_shapes[3]);
    ASSERT_NE(readCubic, nullptr);
    ASSERT_NE(readOutline, nullptr);
    ASSERT_NE(readLine, nullptr);
    ASSERT_NE(readPolygon, nullptr);
    EXPECT_EQ(readCubic->Points(), cubic->Points());
    EXPECT_TRUE(readCubic->IsClosed());
    ASSERT_EQ(readOutline->GetNumEdges(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(readOutline->Edges()[size_t(i)]->IsEqual(*outline->Edges()[size_t(i)])) << i;
    // Compares pointers: the label must be the very object in the layer's list, not a second copy
    // of it. The same holds for the linked shapes below.
    EXPECT_EQ(readOutline->GetAttachedLabel(), read->m_shapes[4]);
    EXPECT_EQ(readLine->GetParallelAttr(), attr);
    EXPECT_EQ(readPolygon->Points(), polygon->Points());
    EXPECT_EQ(readPolygon->GetParallelAttr(), attr);
    ASSERT_EQ(read->m_links.GetCount(), 2u);
    EXPECT_EQ(read->m_links.GetAt(0)->Shape(), readLine);
    EXPECT_EQ(read->m_links.GetAt(1)->Shape(), readPolygon);
}

} // namespace
