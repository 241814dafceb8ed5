/*
 * Builds one drawing in memory that takes in a wide range of object types and attribute values, as
 * material for tests that write and read it. FillEveryKind starts the document afresh, collects
 * the plain shapes in a vector, and runs them through one loop that derives pen, fill and info
 * texts from the shape's index. Groups, the bitmap and the dimensions are then built one by one on
 * the first layer, and the area label, its rectangle and the links on the second. Labels are tied
 * to their owners before either goes into a layer, and extents are updated before the datum code
 * is set.
 */
#pragma once
// A drawing of every object kind the classic formats write, each with a pen
// or fill of its own: texts, groups within groups, a placed bitmap, a
// dimension line with its text, associative dimensions laid out as the
// program lays them out, an area label, links, a saved view and a report.
// The info fields and the area label hold cp1252 letters from 0x80 up.

#include "ClassicTestFile.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/VQReport.h"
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
#include "render/DocMapper.h"
#include "render/DrawContext.h"
#include "support/ShapePoints.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace classicdrawing {

using namespace classictest;

// Takes whole drawing units, negative ones too, and scales them by kOne. The pair also serves for
// radii, not just for positions.
inline LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

// Makes a polygon-family shape sized from the list, so the loop fills exactly the points it has
// room for. The caller gets a bare pointer and hands it on to a layer.
inline CVQPolygonShape* Polygon(std::int32_t kind, bool closed, std::initializer_list<LongPoint> points)
{
    auto* polygon = kind == CVQPolygonShape::kBezier ? new CVQBezierShape(int(points.size()))
                                                     : new CVQPolygonShape(kind, int(points.size()), closed);
    // The Bézier constructor takes only a point count, so closedness has to be set here; for the
    // other kinds this repeats what the constructor was given.
    polygon->SetClosed(closed);
    int i = 0;
    for (const LongPoint& p : points)
        polygon->SetShapePoint(i++, p);
    return polygon;
}

// Only the shapes gathered in the vector get the index-derived pens, fills and info texts. What is
// built after that loop keeps the pen and fill its constructor gave it, unless it is set there.
inline void FillEveryKind(CSolvaneDoc& doc)
{
    NewDrawing(doc);
    CLayer* first = doc.GetLayer(0);
    first->m_name = "W\xC3\xA4nde \xC3\x98";   // "Wände Ø" in UTF-8
    CLayer* second = doc.AddLayer("Notes");
    second->m_hidden = 1;
    second->m_grayed = 1;
    second->m_gridIndex = 3;
    // Set outright, so the first layer is the active one whatever adding the second did.
    doc.SetActiveLayerIndex(0);
    // The literal is split because f is a hexadecimal digit: unsplit, the escape would run on as
    // \xE9f and no longer fit a char. The same split recurs in the dimension labels below.
    doc.SetFieldName(1, "Pr\xE9" "fix \xD8");
    // Takes the first and last bytes of the upper half, and 0x9F, the end of the range where
    // cp1252 and Latin-1 differ.
    doc.SetFieldName(4, "\x80\x9F\xFF");

    std::vector<CVQShape*> shapes;
    shapes.push_back(new CVQLineShape(P(0, 0), P(10, 5), 15));
    shapes.push_back(Polygon(CVQPolygonShape::kFreehand, false, {P(0, 0), P(1, 3), P(4, 4)}));
    shapes.push_back(Polygon(CVQPolygonShape::kPolygon, true, {P(0, 0), P(8, 0), P(8, 8), P(0, 9)}));
    shapes.push_back(Polygon(CVQPolygonShape::kFreeSpline, false, {P(0, 0), P(5, 5), P(10, 0), P(15, 5)}));
    shapes.push_back(Polygon(CVQPolygonShape::kPolySpline, true, {P(0, 0), P(5, 5), P(10, 0), P(7, -4)}));
    shapes.push_back(Polygon(CVQPolygonShape::kBezier, false, {P(0, 0), P(1, 4), P(5, 4), P(6, 0)}));
    // Closed by repeating the first point as the last: seven points are two cubic pieces, 3 * 2 +
    // 1, as the four points of the open one above are 3 * 1 + 1.
    shapes.push_back(Polygon(CVQPolygonShape::kBezier, true,
                             {P(0, 0), P(1, 4), P(5, 4), P(6, 0), P(5, -3), P(1, -3), P(0, 0)}));
    shapes.push_back(WithPoints(new CVQRectangle(CVQRectangle::kCentreDrawn), {P(0, 0), P(6, 0), P(6, 3), P(0, 3)}));
    shapes.push_back(WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(1, 1), P(7, 1), P(7, 9), P(1, 9)}));
    auto* rounded = WithPoints(new CVQRndRectangle(1), {P(0, 0), P(20, 0), P(20, 10), P(0, 10)});
    // The two radii differ, so a reader or writer that swaps them is noticed.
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
    // Worked out from the same three points the arc is given, so change both together or direction
    // and points will disagree.
    three->m_direction = CVQArcShape::ThreePointDirection(P(0, 0), P(5, 5), P(10, 0));
    shapes.push_back(three);
    auto* elliptic = WithPoints(new CVQArcShape(CVQArcShape::kElliptic), {P(0, 0), P(8, 0), P(0, 4), P(8, 4)});
    elliptic->m_direction = CVQArcShape::kCounterClockwise;
    shapes.push_back(elliptic);

    auto* openSpline = new CVQCubicShape(4, false);
    shapes.push_back(WithPoints(openSpline, {P(0, 0), P(4, 6), P(9, 2), P(12, 8)}));
    auto* closedSpline = new CVQCubicShape(3, true);
    shapes.push_back(WithPoints(closedSpline, {P(0, 0), P(6, 9), P(12, 1)}));
    // One attribute set serves three shapes and is altered between them. What isn't reassigned
    // carries over: the open polygon still has the line's start cap, joints, width and fill.
    ParallelAttr band(kPaintColor);
    band.m_alignment = ParallelAttr::kAlignLeft;
    band.m_endCaps = ParallelAttr::kCapStart;
    band.m_lineJoints = 1;
    // 2.75 units in 16.16, a width with a fraction: 0x2C000 / 0x10000.
    band.m_width = 0x2C000;
    band.m_fill.m_value = std::int32_t(RGB(1, 2, 250));   // appended to the palette
    band.m_fill.m_opacity = 60;
    shapes.push_back(new CVQParallelLine(P(1, 2), P(20, 9), band));
    band.m_alignment = ParallelAttr::kAlignRight;
    auto* openBand = new CVQParallelPolygon(3, false, band);
    shapes.push_back(WithPoints(openBand, {P(0, 0), P(10, 0), P(10, 10)}));
    band.m_alignment = ParallelAttr::kAlignCentred;
    // A closed band has no ends to cap, so the start cap carried over from the open ones is
    // cleared.
    band.m_endCaps = 0;
    auto* closedBand = new CVQParallelPolygon(4, true, band);
    shapes.push_back(WithPoints(closedBand, {P(0, 0), P(10, 0), P(12, 7), P(-2, 9)}));
    // A closed outline of a line, an arc, a Bézier curve and a line back.
    CEdgeList edges;
    // Each edge starts where the one before ends, and the last returns to (0, 0). The arc's ends
    // (10, 0) and (10, 10) both lie 5 from its centre (10, 5), matching its radii, so keep the
    // three in step when moving any.
    edges.push_back(std::make_unique<CEdge>(P(0, 0), P(10, 0)));
    edges.push_back(std::make_unique<CArcEdge>(P(10, 5), P(5, 5), P(10, 0), P(10, 10), CArcEdge::kAnticlockwise, 0));
    edges.push_back(std::make_unique<CBezierEdge>(P(10, 10), P(7, 14), P(3, 6), P(0, 10)));
    edges.push_back(std::make_unique<CEdge>(P(0, 10), P(0, 0)));
    shapes.push_back(new CVQMetaPolyShape(std::move(edges)));
    // A turned, framed text of two runs, bottom-aligned; an auto-sized one.
    auto* framed = WithPoints(new CVQText(CVQText::kFixedFrame), {P(0, 0), P(30, 0), P(30, 12), P(0, 12)});
    framed->m_rotation = 15 * kOne;
    TextParams bottom;
    bottom.m_vJustify = TextParams::kJustifyBottom;
    bottom.m_hJustify = TextParams::kJustifyCenter;
    framed->SetTextParams(bottom);
    CStyledTextStyle plain;
    plain.m_font = TextParams().m_font;
    plain.m_color = RGB(1, 2, 3);
    // Copied from plain and changed only in weight and colour, so the run boundary rests on those
    // two.
    CStyledTextStyle bold = plain;
    bold.m_font.lfWeight = 700;
    bold.m_color = RGB(200, 0, 0);
    for (const char c : std::string("Fen\xEAtre\n"))
        framed->GetBody().AppendChar(c, plain);
    // Goes in byte by byte, four calls for two characters. The second bytes, 0x65 and 0x4C, are
    // the ASCII letters e and L, so code that splits a pair would show them as letters.
    for (const char c : std::string("\x83\x65\x83\x4C"))   // two double-byte characters
        framed->GetBody().AppendChar(c, bold);
    shapes.push_back(framed);
    auto* grown = WithPoints(new CVQText(CVQText::kAutoResize), {P(3, 4), P(9, 4), P(9, 8), P(3, 8)});
    grown->GetBody().AppendChar('A', plain);
    shapes.push_back(grown);

    // At i = 9, the rounded rectangle, the pen is RGB(90, 155, 3), width code 1 + 4 = 5, opacity
    // 109. There are 25 shapes, so i ends at 24 and red at 240; from i = 26 red would pass 255.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        CVQShape* shape = shapes[i];
        // Starts from the shape's own pen, so the fields not set here keep their values.
        PenModel pen = shape->GetPenModel();
        pen.m_kind = kPaintColor;
        pen.m_value = std::int32_t(RGB(10 * i, 200 - 5 * i, 3));   // appended to the palette
        pen.m_widthCode = BYTE(1 + i % 5);
        pen.m_opacity = 100 + std::int32_t(i);
        shape->CopyPenModelFrom(pen);
        if (shape->IsKindOf(RUNTIME_CLASS(CVQFillShape))) {
            FillModel fill;
            fill.m_kind = kPaintColor;
            // Top byte 1 and a low part running from 0 to 6, unlike the plain RGB value of the
            // pen, so fills take the other form of colour value and repeat after seven shapes.
            fill.m_value = std::int32_t(0x01000000 + i % 7);
            fill.m_opacity = 255 - std::int32_t(i);
            shape->SetFillModel(fill);
        }
        CVQShape::InfoArray info;
        // The index in the text tells which shape a mismatch belongs to.
        info[0] = "\xC4rger " + std::to_string(i);
        info[3] = "\xF8\xE6\xE5\xDF";
        shape->SetInfoArray(info);
        shape->UpdateExtents();
        // As a drawing tool leaves it: the datum at the centre.
        shape->SetDatumCode(CVQShape::kDatumCenter);
        first->m_shapes.Add(shape);
    }

    // A group of a line in front of a group of a rectangle, a placed
    // bitmap, and a dimension line with its text.
    auto* inner = new CVQGroupShape;
    inner->AddMember(WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(30, 0), P(34, 0), P(34, 3), P(30, 3)}));
    auto* group = new CVQGroupShape;
    group->AddMember(inner);
    group->AddMember(new CVQLineShape(P(30, 5), P(40, 9), 0));
    // The rectangle comes before its group, and the inner group before the outer, so a group is
    // updated after what it holds. The casts give the braced list the single element type it
    // needs.
    for (CVQShape* shape : {inner->GetMembers()[0], group->GetMembers()[0], static_cast<CVQShape*>(inner),
                            static_cast<CVQShape*>(group)}) {
        shape->UpdateExtents();
        shape->SetDatumCode(CVQShape::kDatumCenter);
    }
    first->m_shapes.Add(group);
    Dib picture = Dib::Create(3, 2, 32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            BYTE* px = picture.ScanLine(y) + 4 * x;
            // The first byte grows with x alone and the second with y alone, so all six pixels
            // differ and a flipped row or shifted column shows. The pixel at (2, 1) is 80, 100,
            // 10.
            px[0] = BYTE(40 * x);
            px[1] = BYTE(100 * y);
            px[2] = BYTE(7 + x + y);
        }
    }
    LongRect placed;
    placed.SetFromPoints(P(50, 0), P(56, 4));
    // The source rectangle leaves out the picture's first column: 2 by 2 of its 3 by 2 pixels fill
    // an area of 6 by 4 units. The picture is moved into the table, so it must not be used after
    // this.
    auto* bitmap = new CVQBitmap(RECT{1, 0, 3, 2}, placed, BitmapTable::Add(std::move(picture)));
    bitmap->UpdateExtents();
    bitmap->SetDatumCode(CVQShape::kDatumCenter);
    first->m_shapes.Add(bitmap);
    auto* dimLine = new CVQDimLine(P(0, 20), P(10, 20), CVQDimLine::kAbove);
    dimLine->m_angleLock = 30;
    // Text and line point at each other: the text is given its line here, the line its text
    // through SetAttachedLabel. Both still go into the layer as entries of their own, the text
    // first.
    auto* dimText = new CVQDimStr(true, dimLine);
    dimText->m_value = "10\xB0 \xD8";
    dimText->SetShapePoint(0, P(5, 21));
    dimLine->SetAttachedLabel(dimText);
    for (CVQShape* shape : {static_cast<CVQShape*>(dimText), static_cast<CVQShape*>(dimLine)}) {
        shape->UpdateExtents();
        shape->SetDatumCode(CVQShape::kDatumCenter);
        first->m_shapes.Add(shape);
    }

    // An aligned linear dimension whose format shows a label of its own,
    // with a round-off the head keeps, and a centre mark; laid out as the
    // program lays them out.
    DimStandard standard;
    standard.Init(0);
    DimFormat format;
    format.Init(DimFormat::kLinear, 0);
    format.m_showLabel = true;
    // 49 bytes long: nine for the words and spaces, then forty x.
    format.m_label = "Stra\xDF" "e \xD8 " + std::string(40, 'x');
    format.m_roundOff = 5;
    auto* linear = new CVQLineDim(standard, format, 3, 9, CVQLineDim::kParallel, 0x1E0000);
    linear->SetShapePoint(0, P(0, 30));
    linear->SetShapePoint(1, P(20, 40));
    linear->SetShapePoint(2, P(8, 44));
    DimFormat centred;
    centred.Init(DimFormat::kLinear, 0);
    // Its head's bit 0x0100 is set by the round-off, inside a group.
    centred.m_roundOff = 1;
    auto* mark = new CVQCenterDim(standard, centred, P(60, 30), 4 * 0x10000, 2 * 0x10000);
    // A diameter, and an angular dimension measuring the larger angle.
    DimFormat radialFormat;
    radialFormat.Init(DimFormat::kRadial, 0);
    // The 5 is half of the 10 that this dimension's text shows further down.
    auto* diameter = new CVQRadialDim(standard, radialFormat, 2, 7, CVQRadialDim::kDiameter, P(80, 30),
                                      5 * 0x10000, P(90, 36));
    DimFormat angularFormat;
    angularFormat.Init(DimFormat::kAngular, 0);
    auto* angular = new CVQAngularDim(standard, angularFormat, 6, 6, false);
    angular->SetShapePoint(0, P(110, 30));
    angular->SetShapePoint(1, P(100, 40));
    angular->SetShapePoint(2, P(112, 38));
    // Seen from (100, 30), the points (110, 30) and (100, 40) stand at a right angle, so the
    // larger angle is 360 - 90 = 270, the number set as its text below.
    angular->SetShapePoint(12, P(100, 30));
    {
        // A memory device context, so no window is needed. The block ends the drawing context
        // before the mapper and device context it points to, and all three before the dimensions
        // join the layer.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CDocMapper mapper(&doc);
        CDrawContext context(&dc, &mapper, &doc.Tables());
        context.m_pDimStandard = &standard;
        linear->GetDimStr()->SetTexts(context, CString(format.m_label), CString(), CString());
        mark->GetDimStr()->SetTexts(context, CString(), CString(), CString());
        diameter->GetDimStr()->SetTexts(context, CString("\xD8" "10"), CString("+0.1"), CString("-0.1"));
        angular->GetDimStr()->SetTexts(context, CString("270\xB0"), CString(), CString());
        for (CVQAssocDim* dim : {static_cast<CVQAssocDim*>(linear), static_cast<CVQAssocDim*>(mark),
                                 static_cast<CVQAssocDim*>(diameter), static_cast<CVQAssocDim*>(angular)}) {
            dim->ApplyDimFormat(mapper);
            // As a read leaves it: the text placed from the points as they
            // stand, which keep their place.
            std::vector<LongPoint> points;
            for (int i = 0; i < dim->GetNumShapePoints(); ++i)
                points.push_back(dim->GetShapePoint(i));
            // The first call lays the points out and they are noted; this second one starts from
            // them and may move them again, so they are then put back.
            dim->ApplyDimFormat(mapper);
            for (int i = 0; i < int(points.size()); ++i) {
                // Point 7 is the exception: it keeps what the second layout gave it.
                if (i != 7)
                    dim->SetShapePoint(i, points[std::size_t(i)]);
            }
            dim->UpdateExtents();
            dim->SetDatumCode(CVQShape::kDatumCenter);
        }
    }
    first->m_shapes.Add(linear);
    first->m_shapes.Add(diameter);
    first->m_shapes.Add(angular);
    // The centre mark reaches the layer only as this group's member, which is why it is missing
    // from the additions above.
    auto* marked = new CVQGroupShape;
    marked->AddMember(mark);
    marked->UpdateExtents();
    marked->SetDatumCode(CVQShape::kDatumCenter);
    first->m_shapes.Add(marked);

    // An area label in front of its rectangle, with a value in cp1252.
    auto* owner = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
    owner->UpdateExtents();
    owner->SetDatumCode(CVQShape::kDatumCenter);
    auto* area = new CVQArea(true, owner);
    // Agrees with the rectangle, 4 by 4 units, and the label's point (2, 2) is its middle.
    area->m_value = "16 m\xB2 \xD8";
    area->SetShapePoint(0, P(2, 2));
    owner->SetAttachedLabel(area);
    second->m_shapes.Add(area);
    second->m_shapes.Add(owner);
    // Must stay the third shape added, since the first link below finds it as m_shapes[2].
    second->m_shapes.Add(new CVQLineShape(P(0, 0), P(3, 3), 0));
    for (int i = 0; i < second->m_shapes.GetSize(); ++i) {
        second->m_shapes[i]->UpdateExtents();
        second->m_shapes[i]->SetDatumCode(CVQShape::kDatumCenter);
    }
    // Both vertices carry key 1, which makes them one link; the line and the rectangle each have
    // their first point at (0, 0).
    second->m_links.AddTail(new CLinkVertex(1, second->m_shapes[2], 0));
    second->m_links.AddTail(new CLinkVertex(1, owner, 0));
    // The links went straight into the list, so the last key used is recorded by hand and must
    // follow if more keys are added.
    second->m_lastLinkKey = 1;

    auto* view = new CSavedView;
    view->m_name = "Nord \xD6st";
    // Inserting at the current size puts the view at the end.
    doc.InsertSavedView(doc.SavedViews().size(), view);
    auto* report = new CVQReport;
    report->m_name = "T\xFCren";
    doc.AppendReport(report);
}

} // namespace classicdrawing
