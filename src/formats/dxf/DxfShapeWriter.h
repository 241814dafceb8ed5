#pragma once
// The DXF entities of the drawing objects: a visitor over the shape kinds
// that hands each object to the entity writer of its kind. A kind without
// a writer of its own is written as the kind it derives from (a dimension
// line as a line, a centre mark as its label); a bitmap, and the shape
// base, write nothing.

#include "model/ShapeVisitor.h"

struct DxfContext;

class DxfShapeWriter final : public ShapeVisitor {
public:
    explicit DxfShapeWriter(const DxfContext& context) : m_context(context) {}

    bool VisitLine(const CVQLineShape& line) override;
    bool VisitParallelLine(const CVQParallelLine& parallel) override;
    bool VisitPolygon(const CVQPolygonShape& polygon) override;
    bool VisitParallelPolygon(const CVQParallelPolygon& parallel) override;
    bool VisitRectangle(const CVQRectangle& rectangle) override;
    bool VisitRndRectangle(const CVQRndRectangle& rounded) override;
    bool VisitEllipse(const CVQEllipse& ellipse) override;
    bool VisitCircle(const CVQCircle& circle) override;
    bool VisitArc(const CVQArcShape& arc) override;
    bool VisitMetaPoly(const CVQMetaPolyShape& compound) override;
    bool VisitText(const CVQText& text) override;
    bool VisitGroup(const CVQGroupShape& group) override;
    bool VisitDimStr(const CVQDimStr& label) override;
    bool VisitAssocDim(const CVQAssocDim& dim) override;
    bool VisitLineDim(const CVQLineDim& dim) override;
    bool VisitRadialDim(const CVQRadialDim& dim) override;
    bool VisitAngularDim(const CVQAngularDim& dim) override;

private:
    const DxfContext& m_context;
};

// The entities of one object, of whatever kind.
void WriteDXFShape(const DxfContext& c, const CVQShape& shape);

// The entity writers of the kinds (DxfShapes.cpp, DxfText.cpp,
// DxfDimensions.cpp).
void WriteDXFObject(const DxfContext& c, const CVQLineShape& line);
void WriteDXFObject(const DxfContext& c, const CVQParallelLine& parallel);
void WriteDXFObject(const DxfContext& c, const CVQPolygonShape& polygon);
void WriteDXFObject(const DxfContext& c, const CVQParallelPolygon& parallel);
void WriteDXFObject(const DxfContext& c, const CVQRectangle& rectangle);
void WriteDXFObject(const DxfContext& c, const CVQRndRectangle& rounded);
void WriteDXFObject(const DxfContext& c, const CVQEllipse& ellipse);
void WriteDXFObject(const DxfContext& c, const CVQCircle& circle);
void WriteDXFObject(const DxfContext& c, const CVQArcShape& arc);
void WriteDXFObject(const DxfContext& c, const CVQMetaPolyShape& compound);
// One TEXT entity per part of a line in one style (runs that differ only
// in their character set are one part): a run too wide for the frame goes
// on in pieces on the lines below, each cut between two characters (never
// inside a double-byte one).
void WriteDXFObject(const DxfContext& c, const CVQText& text);
void WriteDXFObject(const DxfContext& c, const CVQDimStr& label);
// A dimension's label, framed when its format frames it.
void WriteDXFObject(const DxfContext& c, const CVQAssocDim& dim);
void WriteDXFObject(const DxfContext& c, const CVQLineDim& dim);
void WriteDXFObject(const DxfContext& c, const CVQRadialDim& dim);
void WriteDXFObject(const DxfContext& c, const CVQAngularDim& dim);
