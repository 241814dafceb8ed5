// The walk over the shape kinds: each kind's Accept reaches the Visit of
// its own kind first and, while the Visits answer false, those of the kinds
// it derives from in order, down to the shape base; a Visit that answers
// true ends the walk there.

#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "model/ShapeVisitor.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQDimStr.h"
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

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes every Visit it is handed; answers true at the kind named stop.
class RecordingVisitor final : public ShapeVisitor {
public:
    // When no name is given, m_stop matches none of the names passed to Note, so the walk runs
    // through to the shape base.
    explicit RecordingVisitor(std::string stop = {}) : m_stop(std::move(stop)) {}

    // Kept in the order of the calls and compared as a whole, so a missing, extra or misplaced
    // visit fails the test.
    std::vector<std::string> visits;

    // The base visit returns nothing because no further kind follows it. It records its name
    // directly, and a stop name of Shape would have no effect.
    void VisitShape(const CVQShape&) override { visits.push_back("Shape"); }
    // The names recorded by these overrides must match those in the Kinds table letter for letter,
    // as both the chains and the stop name are compared as text.
    bool VisitFillShape(const CVQFillShape&) override { return Note("FillShape"); }
    bool VisitLine(const CVQLineShape&) override { return Note("Line"); }
    bool VisitParallelLine(const CVQParallelLine&) override { return Note("ParallelLine"); }
    bool VisitPolygon(const CVQPolygonShape&) override { return Note("Polygon"); }
    bool VisitBezier(const CVQBezierShape&) override { return Note("Bezier"); }
    bool VisitCubic(const CVQCubicShape&) override { return Note("Cubic"); }
    bool VisitParallelPolygon(const CVQParallelPolygon&) override { return Note("ParallelPolygon"); }
    bool VisitRectangle(const CVQRectangle&) override { return Note("Rectangle"); }
    bool VisitRndRectangle(const CVQRndRectangle&) override { return Note("RndRectangle"); }
    bool VisitEllipse(const CVQEllipse&) override { return Note("Ellipse"); }
    bool VisitCircle(const CVQCircle&) override { return Note("Circle"); }
    bool VisitArc(const CVQArcShape&) override { return Note("Arc"); }
    bool VisitMetaPoly(const CVQMetaPolyShape&) override { return Note("MetaPoly"); }
    bool VisitBitmap(const CVQBitmap&) override { return Note("Bitmap"); }
    bool VisitText(const CVQText&) override { return Note("Text"); }
    bool VisitGroup(const CVQGroupShape&) override { return Note("Group"); }
    bool VisitDimStr(const CVQDimStr&) override { return Note("DimStr"); }
    bool VisitArea(const CVQArea&) override { return Note("Area"); }
    bool VisitDimLine(const CVQDimLine&) override { return Note("DimLine"); }
    bool VisitAssocDim(const CVQAssocDim&) override { return Note("AssocDim"); }
    bool VisitLineDim(const CVQLineDim&) override { return Note("LineDim"); }
    bool VisitRadialDim(const CVQRadialDim&) override { return Note("RadialDim"); }
    bool VisitAngularDim(const CVQAngularDim&) override { return Note("AngularDim"); }
    bool VisitCenterDim(const CVQCenterDim&) override { return Note("CenterDim"); }

private:
    // Records the kind before comparing it, so the kind that ends the walk is itself in the list.
    // With the stop at Polygon, a Bezier shape records Bezier and answers false, then records
    // Polygon and answers true.
    bool Note(const char* kind)
    {
        visits.push_back(kind);
        // m_stop is a std::string, so this compares the characters and not the pointers.
        return kind == m_stop;
    }

    std::string m_stop;
};

struct KindCase {
    // Lets the tests create the object from its runtime class, so one loop can serve all the rows
    // without naming the types.
    const CRuntimeClass* cls;
    std::vector<std::string> chain;   // from the kind itself down to the shape base
};

// A row spells out the inheritance of its kind by hand, so a change of base class has to be
// repeated here. Not every chain follows the everyday notion: an ellipse passes through Rectangle,
// a circle goes straight to FillShape. The shape base, the fill shape and CVQAssocDim have no rows
// of their own and appear only as steps in the chains of others.
std::vector<KindCase> Kinds()
{
    return {
        {RUNTIME_CLASS(CVQLineShape), {"Line", "Shape"}},
        {RUNTIME_CLASS(CVQParallelLine), {"ParallelLine", "Line", "Shape"}},
        {RUNTIME_CLASS(CVQPolygonShape), {"Polygon", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQBezierShape), {"Bezier", "Polygon", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQCubicShape), {"Cubic", "Polygon", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQParallelPolygon), {"ParallelPolygon", "Polygon", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQRectangle), {"Rectangle", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQRndRectangle), {"RndRectangle", "Rectangle", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQEllipse), {"Ellipse", "Rectangle", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQCircle), {"Circle", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQArcShape), {"Arc", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQMetaPolyShape), {"MetaPoly", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQBitmap), {"Bitmap", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQText), {"Text", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQGroupShape), {"Group", "Shape"}},
        {RUNTIME_CLASS(CVQDimStr), {"DimStr", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQArea), {"Area", "DimStr", "FillShape", "Shape"}},
        {RUNTIME_CLASS(CVQDimLine), {"DimLine", "Line", "Shape"}},
        {RUNTIME_CLASS(CVQLineDim), {"LineDim", "AssocDim", "Shape"}},
        {RUNTIME_CLASS(CVQRadialDim), {"RadialDim", "AssocDim", "Shape"}},
        {RUNTIME_CLASS(CVQAngularDim), {"AngularDim", "AssocDim", "Shape"}},
        {RUNTIME_CLASS(CVQCenterDim), {"CenterDim", "AssocDim", "Shape"}},
    };
}

// The caller receives ownership of the new object. The result is null if nothing was created or if
// the object is not a CVQShape, so the tests assert on it before use.
std::unique_ptr<CVQShape> Create(const CRuntimeClass* cls)
{
    return std::unique_ptr<CVQShape>(dynamic_cast<CVQShape*>(cls->CreateObject()));
}

TEST(ShapeVisitorTest, EachKindWalksFromItsOwnVisitDownToTheShapeBase)
{
    for (const KindCase& c : Kinds()) {
        const std::unique_ptr<CVQShape> shape = Create(c.cls);
        ASSERT_TRUE(shape) << c.cls->m_lpszClassName;
        // Visits accumulate in the visitor, so each kind needs a fresh one.
        RecordingVisitor visitor;
        shape->Accept(visitor);
        EXPECT_EQ(visitor.visits, c.chain) << c.cls->m_lpszClassName;
    }
}

// Runs one walk for each possible stop. A chain of four names such as Bezier's is walked three
// times, stopping at Bezier, Polygon and FillShape. The base is left out because its visit cannot
// answer true.
TEST(ShapeVisitorTest, AVisitThatAnswersTrueEndsTheWalkAtItsKind)
{
    for (const KindCase& c : Kinds()) {
        const std::unique_ptr<CVQShape> shape = Create(c.cls);
        ASSERT_TRUE(shape) << c.cls->m_lpszClassName;
        // Stopping at each kind of the chain but the base: the walk ends
        // there, whatever the kinds below it would have said.
        for (std::size_t stop = 0; stop + 1 < c.chain.size(); ++stop) {
            RecordingVisitor visitor(c.chain[stop]);
            shape->Accept(visitor);
            // The end of the range is exclusive, hence the added 1: a stop at index 1 expects the
            // first two names of the chain, including the stop itself.
            const std::vector<std::string> expected(c.chain.begin(), c.chain.begin() + std::ptrdiff_t(stop) + 1);
            // The message gives both the class and the stop, since many walks share this one
            // check.
            EXPECT_EQ(visitor.visits, expected) << c.cls->m_lpszClassName << " stopped at " << c.chain[stop];
        }
    }
}

} // namespace
