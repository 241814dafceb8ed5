#pragma once
// Questions of an object's kind, answered through its Accept (the walk of
// ShapeVisitor.h): the one way the program tells the kinds apart where
// a question is not one of an object's behaviour.
//
//     if (const CVQText* text = ShapeAs<CVQText>(shape)) ...   // a text, or a kind derived from it
//     IsShapeKind<CVQArea>(*shape)                             // the same, as a yes or no
//     IsExactShapeKind<CVQRectangle>(*shape)                   // a rectangle, not a rounded one
//
// Kind is one of the classes the visitor names. A class that does not give
// its own Accept answers as the kind it derives from.

#include "model/ShapeVisitor.h"
#include "model/VQShape.h"

#include <type_traits>

namespace shapekinds {

// Walks the Visits of an object's kinds, most derived first, and hands each
// to Take; Take answers true to end the walk.
template <class Derived>
class KindWalk : public ShapeVisitor {
public:
    void VisitShape(const CVQShape& s) override { Self().Take(s); }
    bool VisitFillShape(const CVQFillShape& s) override { return Self().Take(s); }
    bool VisitLine(const CVQLineShape& s) override { return Self().Take(s); }
    bool VisitParallelLine(const CVQParallelLine& s) override { return Self().Take(s); }
    bool VisitPolygon(const CVQPolygonShape& s) override { return Self().Take(s); }
    bool VisitBezier(const CVQBezierShape& s) override { return Self().Take(s); }
    bool VisitCubic(const CVQCubicShape& s) override { return Self().Take(s); }
    bool VisitParallelPolygon(const CVQParallelPolygon& s) override { return Self().Take(s); }
    bool VisitRectangle(const CVQRectangle& s) override { return Self().Take(s); }
    bool VisitRndRectangle(const CVQRndRectangle& s) override { return Self().Take(s); }
    bool VisitEllipse(const CVQEllipse& s) override { return Self().Take(s); }
    bool VisitCircle(const CVQCircle& s) override { return Self().Take(s); }
    bool VisitArc(const CVQArcShape& s) override { return Self().Take(s); }
    bool VisitMetaPoly(const CVQMetaPolyShape& s) override { return Self().Take(s); }
    bool VisitBitmap(const CVQBitmap& s) override { return Self().Take(s); }
    bool VisitText(const CVQText& s) override { return Self().Take(s); }
    bool VisitGroup(const CVQGroupShape& s) override { return Self().Take(s); }
    bool VisitDimStr(const CVQDimStr& s) override { return Self().Take(s); }
    bool VisitArea(const CVQArea& s) override { return Self().Take(s); }
    bool VisitDimLine(const CVQDimLine& s) override { return Self().Take(s); }
    bool VisitAssocDim(const CVQAssocDim& s) override { return Self().Take(s); }
    bool VisitLineDim(const CVQLineDim& s) override { return Self().Take(s); }
    bool VisitRadialDim(const CVQRadialDim& s) override { return Self().Take(s); }
    bool VisitAngularDim(const CVQAngularDim& s) override { return Self().Take(s); }
    bool VisitCenterDim(const CVQCenterDim& s) override { return Self().Take(s); }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// Finds the Visit of Kind on the walk: the object as a Kind, or null.
template <class Kind>
class KindCast final : public KindWalk<KindCast<Kind>> {
public:
    const Kind* found = nullptr;

    template <class Visited>
    bool Take(const Visited& shape)
    {
        if constexpr (std::is_same_v<Visited, Kind>) {
            found = &shape;
            return true;
        }
        return false;
    }
};

// Notes whether the first Visit, the object's own kind, is Kind's.
template <class Kind>
class ExactKind final : public KindWalk<ExactKind<Kind>> {
public:
    bool exact = false;

    template <class Visited>
    bool Take(const Visited&)
    {
        exact = std::is_same_v<Visited, Kind>;
        return true;
    }
};

} // namespace shapekinds

// The object as a Kind (its own kind or one derived from it); null when it
// is none, or for a null object.
template <class Kind>
const Kind* ShapeAs(const CVQShape* shape)
{
    if (!shape)
        return nullptr;
    shapekinds::KindCast<Kind> cast;
    shape->Accept(cast);
    return cast.found;
}

template <class Kind>
Kind* ShapeAs(CVQShape* shape)
{
    return const_cast<Kind*>(ShapeAs<Kind>(static_cast<const CVQShape*>(shape)));
}

template <class Kind>
bool IsShapeKind(const CVQShape& shape)
{
    return ShapeAs<Kind>(&shape) != nullptr;
}

// The object is of Kind itself, not of a kind derived from it.
template <class Kind>
bool IsExactShapeKind(const CVQShape& shape)
{
    shapekinds::ExactKind<Kind> exact;
    shape.Accept(exact);
    return exact.exact;
}
