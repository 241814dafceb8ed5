// A walk over the kinds of drawing objects, for code that treats each kind
// its own way without the kinds knowing of it (the file writers, say).
//
// A shape's Accept calls the Visit of its own kind. A Visit that answers
// false passes the shape on to the Visit of the kind it derives from, and
// so on down to VisitShape: a visitor handles a kind and everything derived
// from it that it does not handle itself, as a virtual function would.

#pragma once

class CVQAngularDim;
class CVQArcShape;
class CVQArea;
class CVQAssocDim;
class CVQBezierShape;
class CVQBitmap;
class CVQCenterDim;
class CVQCircle;
class CVQCubicShape;
class CVQDimLine;
class CVQDimStr;
class CVQEllipse;
class CVQFillShape;
class CVQGroupShape;
class CVQLineDim;
class CVQLineShape;
class CVQMetaPolyShape;
class CVQParallelLine;
class CVQParallelPolygon;
class CVQPolygonShape;
class CVQRadialDim;
class CVQRectangle;
class CVQRndRectangle;
class CVQShape;
class CVQText;

class ShapeVisitor {
public:
    virtual ~ShapeVisitor() = default;

    // Every kind ends here, whatever the Visits above it answered.
    virtual void VisitShape(const CVQShape&) {}

    virtual bool VisitFillShape(const CVQFillShape&) { return false; }
    virtual bool VisitLine(const CVQLineShape&) { return false; }
    virtual bool VisitParallelLine(const CVQParallelLine&) { return false; }
    virtual bool VisitPolygon(const CVQPolygonShape&) { return false; }
    virtual bool VisitBezier(const CVQBezierShape&) { return false; }
    virtual bool VisitCubic(const CVQCubicShape&) { return false; }
    virtual bool VisitParallelPolygon(const CVQParallelPolygon&) { return false; }
    virtual bool VisitRectangle(const CVQRectangle&) { return false; }
    virtual bool VisitRndRectangle(const CVQRndRectangle&) { return false; }
    virtual bool VisitEllipse(const CVQEllipse&) { return false; }
    virtual bool VisitCircle(const CVQCircle&) { return false; }
    virtual bool VisitArc(const CVQArcShape&) { return false; }
    virtual bool VisitMetaPoly(const CVQMetaPolyShape&) { return false; }
    virtual bool VisitBitmap(const CVQBitmap&) { return false; }
    virtual bool VisitText(const CVQText&) { return false; }
    virtual bool VisitGroup(const CVQGroupShape&) { return false; }

    // Dimensions and their labels.
    virtual bool VisitDimStr(const CVQDimStr&) { return false; }
    virtual bool VisitArea(const CVQArea&) { return false; }
    virtual bool VisitDimLine(const CVQDimLine&) { return false; }
    virtual bool VisitAssocDim(const CVQAssocDim&) { return false; }
    virtual bool VisitLineDim(const CVQLineDim&) { return false; }
    virtual bool VisitRadialDim(const CVQRadialDim&) { return false; }
    virtual bool VisitAngularDim(const CVQAngularDim&) { return false; }
    virtual bool VisitCenterDim(const CVQCenterDim&) { return false; }
};
