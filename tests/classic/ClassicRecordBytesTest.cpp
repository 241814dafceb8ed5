// Drawings of every object kind, written as .s55 and as .vqd, against the
// bytes kept in tests/fixtures/classic: the records of both formats are
// written from one table per kind, and any change to a table must leave
// every byte of both formats as it was. Each kept file read back must give
// the drawing kept beside it (its layers in the archive form).
//
// SOLVANE_UPDATE_FIXTURES=1 rewrites the kept files from what the program
// writes and reads now (for a change that means to change the bytes).

#include "S55TestFile.h"
#include "support/EveryKindDrawing.h"

#include "document/Layer.h"
#include "formats/vqd/VqdFile.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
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
#include "platform/Archive.h"
#include "platform/Language.h"
#include "support/ShapePoints.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Coordinates are given in points and kept as fixed-point values of kOne to the point. P(-3.25,
// 7.5) is stored as -0x34000 and 0x78000. Quarters and sixteenths convert exactly; other fractions
// go to the nearest step, halves away from zero.
LongPoint P(double x, double y)
{
    return LongPoint{Fixed(std::lround(x * kOne)), Fixed(std::lround(y * kOne))};
}

// ---- the formats

struct ClassicFormat {
    // Ends the kept file's name and the test's name, so a change here looks for other fixtures.
    const char* extension;
    // Both formats share these two signatures, which lets one test body serve them through the
    // table.
    void (*write)(CSolvaneDoc& doc, CFile& file);
    bool (*read)(CSolvaneDoc& doc, std::span<const BYTE> bytes, bool removeLinks, FileProblem& problem);
};

// Tests pick a row by its index, and the range of indexes follows the table's size, so a new row
// is tested without further change but needs kept files of its own.
const ClassicFormat kFormats[] = {
    {"s55", &WriteS55, &ReadS55},
    {"vqd", &WriteVQD, &ReadVQD},
};

Bytes Write(const ClassicFormat& format, CSolvaneDoc& doc)
{
    return classictest::WrittenBytes(format.write, doc);
}

// The layers of a drawing in the archive form: everything a read made of
// the objects, in a form that owes nothing to the classic records.
Bytes LayersArchive(CSolvaneDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Layers go in index order with no count in front, and nothing else of the drawing is
        // stored: a change outside the layers does not show in these bytes.
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            doc.GetLayer(i)->Serialize(ar);
        // Closed before Detach takes the buffer, so that nothing the archive still holds back is
        // lost from the end of the bytes.
        ar.Close();
    }
    const QByteArray bytes = file.Detach();
    return Bytes(bytes.begin(), bytes.end());
}

// ---- the drawings

// Pen, fill and datum as a drawing tool leaves them, each object its own.
void Finish(CVQShape* shape, std::uint32_t n, CLayer* layer)
{
    // Starts from the pen the shape was built with, so the fields not set below keep what the
    // constructor gave them.
    PenModel pen = shape->GetPenModel();
    pen.m_kind = kPaintColor;
    // Each part stays within 0 to 255 because the remainder is taken before the subtraction: n = 5
    // gives RGB(185, 200, 200).
    pen.m_value = std::int32_t(RGB(n * 37 % 256, 255 - n * 11 % 256, n % 3 * 100));
    // Every third object gets code 129; the others get 2, 3, 5 or 6, since n % 6 is then 1, 2, 4
    // or 5.
    pen.m_widthCode = BYTE(n % 3 == 0 ? 129 : 1 + n % 6);
    pen.m_opacity = 255 - std::int32_t(n % 50);
    shape->CopyPenModelFrom(pen);
    // Lines and other shapes without a fill skip this; they still use up their number n.
    if (shape->IsKindOf(RUNTIME_CLASS(CVQFillShape))) {
        FillModel fill;
        // The value below is set even when the kind is none, so an unfilled object still carries a
        // colour.
        fill.m_kind = n % 4 == 0 ? kPaintNone : kPaintColor;
        // Odd n names a palette entry from 0 to 6, even n a direct colour: n = 7 gives 0x01000000,
        // n = 6 gives RGB(6, 9, 200). Unfilled objects, being multiples of 4, fall on the direct
        // side.
        fill.m_value = n % 2 ? std::int32_t(0x01000000 + n % 7) : std::int32_t(RGB(n % 256, 9, 200));
        fill.m_opacity = 255 - std::int32_t(n % 30);
        shape->SetFillModel(fill);
    }
    // Callers must have set points, radii, rotation and arc direction by now: the extents, and
    // after them the centre datum, are meant to come from the finished shape.
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumCenter);
    layer->m_shapes.Add(shape);
}

CVQPolygonShape* Polygon(std::int32_t kind, bool closed, const std::vector<LongPoint>& points)
{
    auto* polygon = kind == CVQPolygonShape::kBezier ? new CVQBezierShape(int(points.size()))
                                                     : new CVQPolygonShape(kind, int(points.size()), closed);
    // The Bézier constructor takes no closed argument, so this call is what closes such a curve;
    // for the other kinds it repeats what the constructor was told.
    polygon->SetClosed(closed);
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon->SetShapePoint(int(i), points[i]);
    return polygon;
}

CVQCubicShape* Cubic(bool closed, const std::vector<LongPoint>& points)
{
    auto* spline = new CVQCubicShape(int(points.size()), closed);
    for (std::size_t i = 0; i < points.size(); ++i)
        spline->SetShapePoint(int(i), points[i]);
    return spline;
}

// A rectangle of the class given, turned by degrees about its middle.
template <class Shape>
Shape* Turned(Shape* shape, LongPoint topLeft, LongPoint bottomRight, double degrees)
{
    // Corners run round the rectangle from the top left, so 1 and 3 are opposite and their
    // midpoint is the middle: (0, 0) to (20, 10) gives (20, 0) and (0, 10), hence (10, 5).
    const LongPoint corners[4] = {topLeft, {bottomRight.x, topLeft.y}, bottomRight, {topLeft.x, bottomRight.y}};
    const LongPoint middle = MidPoint(corners[1], corners[3]);
    const Fixed turn = Fixed(std::lround(degrees * kOne));
    for (int i = 0; i < 4; ++i)
        shape->SetShapePoint(i, RotatePointAbout(corners[i], turn, middle));
    // The points already stand where the turn puts them. This records the angle beside them, and
    // both must agree.
    shape->m_rotation = turn;
    return shape;
}

LongPoint OnEllipse(LongPoint centre, double rx, double ry, double degrees)
{
    // The angle is the ellipse's parameter, not the direction seen from the centre: with radii 8
    // and 4, 45 degrees gives about (5.66, 2.83), which lies at some 27 degrees. On a circle the
    // two are the same.
    const double a = degrees * 3.14159265358979323846 / 180;
    return LongPoint{Fixed(centre.x + std::lround(rx * std::cos(a) * kOne)),
                     Fixed(centre.y + std::lround(ry * std::sin(a) * kOne))};
}

CVQArcShape* RadialArc(LongPoint centre, double r, double from, double to, bool clockwise)
{
    // The point order is centre, start, end. Two arcs fit such points, one each way round, so the
    // direction has to be set as well.
    auto* arc = WithPoints(new CVQArcShape(CVQArcShape::kRadial),
                           {centre, OnEllipse(centre, r, r, from), OnEllipse(centre, r, r, to)});
    arc->m_direction = clockwise ? CVQArcShape::kClockwise : CVQArcShape::kCounterClockwise;
    return arc;
}

CVQArcShape* ThreePointArc(LongPoint a, LongPoint b, LongPoint c)
{
    auto* arc = WithPoints(new CVQArcShape(CVQArcShape::kThreePoint), {a, b, c});
    // Here the direction is not the caller's choice: it is worked out from the order of the
    // points, so passing them reversed is how a test asks for the other way round.
    arc->m_direction = CVQArcShape::ThreePointDirection(a, b, c);
    return arc;
}

CVQArcShape* EllipticArc(LongPoint centre, double rx, double ry, double from, double to, double turn)
{
    // The fourth point carries the radii as an offset from the centre: centre (20, 20) with radii
    // 6 and 2.5 gives (26, 22.5).
    auto* arc = WithPoints(new CVQArcShape(CVQArcShape::kElliptic),
                           {centre, OnEllipse(centre, rx, ry, from), OnEllipse(centre, rx, ry, to),
                            LongPoint{centre.x + Fixed(std::lround(rx * kOne)), centre.y + Fixed(std::lround(ry * kOne))}});
    arc->m_direction = CVQArcShape::kCounterClockwise;
    // Unlike Turned, the points are left unturned and the angle alone tells of the rotation.
    arc->m_rotation = Fixed(std::lround(turn * kOne));
    return arc;
}

// Each kind in the forms it takes: open and closed, every construction,
// turned, and point counts at the edges of what a record counts.
void EveryKind(CSolvaneDoc& doc)
{
    CLayer* layer = doc.GetLayer(0);
    CLayer* second = doc.AddLayer("Second");
    // Numbers objects in the order they are added, and Finish derives pen and fill from it. An
    // object put in anywhere but at the end repaints all that follow, changing their kept bytes
    // too.
    std::uint32_t n = 0;
    const auto add = [&](CVQShape* shape, CLayer* to) { Finish(shape, n++, to); };
    add(new CVQLineShape(P(0, 0), P(10, 5), 15), layer);
    // Both ends are the same point: a line of no length must still keep its record.
    add(new CVQLineShape(P(-3.25, 7.5), P(-3.25, 7.5), 0), layer);
    add(Polygon(CVQPolygonShape::kFreehand, false, {P(0, 0), P(1, 3), P(4, 4.5)}), layer);
    add(Polygon(CVQPolygonShape::kFreehand, false, {P(2, 2)}), layer);
    add(Polygon(CVQPolygonShape::kPolygon, true, {P(0, 0), P(8, 0), P(8, 8), P(0, 9)}), layer);
    add(Polygon(CVQPolygonShape::kPolygon, false, {P(0, 0), P(-8, 0.5)}), layer);
    // Two states, two spline kinds and three point counts (five, one and two) make twelve objects.
    for (const bool closed : {false, true}) {
        for (const std::int32_t kind : {CVQPolygonShape::kFreeSpline, CVQPolygonShape::kPolySpline}) {
            add(Polygon(kind, closed, {P(0, 0), P(5, 5), P(10, 0), P(15, 5), P(12, -3)}), layer);
            // Too few vertices for the smoothed record: the plain one.
            add(Polygon(kind, closed, {P(1, 1)}), layer);
            add(Polygon(kind, closed, {P(1, 1), P(4, 2)}), layer);
        }
    }
    // A Bézier run of k segments takes 3k + 1 points: four here make one segment. The closed one
    // below has seven for two, its first point given again as the last.
    add(Polygon(CVQPolygonShape::kBezier, false, {P(0, 0), P(1, 4), P(5, 4), P(6, 0)}), layer);
    add(Polygon(CVQPolygonShape::kBezier, true, {P(0, 0), P(1, 4), P(5, 4), P(6, 0), P(5, -3), P(1, -3), P(0, 0)}),
        layer);
    // Points past the last whole segment are not written.
    add(Polygon(CVQPolygonShape::kBezier, false, {P(0, 0), P(1, 4), P(5, 4), P(6, 0), P(9, 9)}), layer);
    add(Cubic(false, {P(0, 0), P(4, 6), P(9, 2), P(12, 8)}), layer);
    // Three vertices closed; the two open splines after it go down to two vertices and then one.
    add(Cubic(true, {P(0, 0), P(6, 9), P(12, 1)}), layer);
    add(Cubic(false, {P(3, 3), P(5, 1)}), layer);
    add(Cubic(false, {P(3, 3)}), layer);
    add(WithPoints(new CVQRectangle(CVQRectangle::kCentreDrawn), {P(0, 0), P(6, 0), P(6, 3), P(0, 3)}), layer);
    add(WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(1, 1), P(7, 1), P(7, 9), P(1, 9)}), layer);
    // Each corner mode comes with its own turn and radii: 0, 25 and 50 degrees, and (2, 3), (3, 3)
    // and (4, 3).
    for (int mode = 0; mode < 3; ++mode) {
        auto* rounded = Turned(new CVQRndRectangle(mode), P(0, 0), P(20, 10), 25.0 * mode);
        rounded->m_radii = P(2 + mode, 3);
        add(rounded, layer);
    }
    add(Turned(new CVQEllipse(CVQRectangle::kCornerDrawn), P(0, 0), P(10, 4), 0), layer);
    add(Turned(new CVQEllipse(CVQRectangle::kCentreDrawn), P(-5, -2), P(5, 2), 33.5), layer);
    // What the points mean depends on the kind: the two ends of a diameter, then the centre and a
    // point on the circle, then three points on it (here about (4, 0) with radius 4).
    add(WithPoints(new CVQCircle(CVQCircle::kDiameter), {P(0, 0), P(10, 0)}), layer);
    add(WithPoints(new CVQCircle(CVQCircle::kCentreRadius), {P(5, 5), P(9, 5)}), layer);
    add(WithPoints(new CVQCircle(CVQCircle::kThreePoint), {P(0, 0), P(4, 4), P(8, 0)}), layer);
    add(RadialArc(P(0, 0), 10, 0, 90, true), layer);
    // The start angle may be larger than the end angle; the arc then passes through 0.
    add(RadialArc(P(3, -4), 7.5, 200, 10, false), layer);
    add(ThreePointArc(P(0, 0), P(5, 5), P(10, 0)), layer);
    add(ThreePointArc(P(10, 0), P(5, 5), P(0, 0)), layer);
    add(EllipticArc(P(0, 0), 8, 4, 0, 90, 0), layer);
    add(EllipticArc(P(20, 20), 6, 2.5, 300, 45, 30), layer);

    // Kinds each format lays out its own way, beside them.
    ParallelAttr band(kPaintColor);
    band.m_alignment = ParallelAttr::kAlignLeft;
    band.m_endCaps = ParallelAttr::kCapStart;
    // 2.75 points, as 0x10000 is one point.
    band.m_width = 0x2C000;
    band.m_fill.m_value = std::int32_t(RGB(1, 2, 250));
    add(new CVQParallelLine(P(1, 2), P(20, 9), band), second);
    // The same band is altered from object to object, so settings not touched carry over: the
    // start cap, width and fill set above apply to all the band shapes that follow.
    band.m_alignment = ParallelAttr::kAlignCentred;
    auto* bandPolygon = new CVQParallelPolygon(4, true, band);
    add(WithPoints(bandPolygon, {P(0, 0), P(10, 0), P(12, 7), P(-2, 9)}), second);
    band.m_alignment = ParallelAttr::kAlignRight;
    band.m_lineJoints = 1;
    add(WithPoints(new CVQParallelPolygon(3, false, band), {P(0, 0), P(10, 0), P(10, 10)}), second);
    // Too few vertices for the band to give side points.
    add(WithPoints(new CVQParallelPolygon(1, false, band), {P(4, -6)}), second);
    CEdgeList edges;
    // Each edge starts where the one before ends, and the last returns to (0, 0), so the outline
    // is closed. The arc's ends (10, 0) and (10, 10) both lie 5 from (10, 5).
    edges.push_back(std::make_unique<CEdge>(P(0, 0), P(10, 0)));
    edges.push_back(std::make_unique<CArcEdge>(P(10, 5), P(5, 5), P(10, 0), P(10, 10), CArcEdge::kAnticlockwise, 0));
    edges.push_back(std::make_unique<CBezierEdge>(P(10, 10), P(7, 14), P(3, 6), P(0, 10)));
    edges.push_back(std::make_unique<CEdge>(P(0, 10), P(0, 0)));
    add(new CVQMetaPolyShape(std::move(edges)), second);
    auto* group = new CVQGroupShape;
    group->AddMember(WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(30, 0), P(34, 0), P(34, 3), P(30, 3)}));
    group->AddMember(new CVQLineShape(P(30, 5), P(40, 9), 0));
    // Members do not pass through Finish, which sees only the group. They keep their constructors'
    // pens and need extents and datum set here, before the group's own extents are worked out.
    for (CVQShape* member : group->GetMembers()) {
        member->UpdateExtents();
        member->SetDatumCode(CVQShape::kDatumCenter);
    }
    add(group, second);
}

// A repeatable run of numbers (the same on every machine and library). Each
// number is taken in a statement of its own: the order in which a call's
// arguments are worked out differs between compilers, and the drawing must
// be the same whichever built the test.
class Numbers {
public:
    explicit Numbers(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Next()
    {
        // Unsigned arithmetic wraps at 32 bits by definition, which makes the run the same
        // everywhere. Changing either constant changes all the generated drawings and so their
        // kept files.
        m_state = m_state * 1664525u + 1013904223u;
        // The lowest bits of such a sequence repeat quickly (the last one just alternates), so
        // they are dropped. Results run from 0 to 2^24 - 1.
        return m_state >> 8;
    }
    // n must be above 0; the result is 0 to n - 1.
    int Below(int n) { return int(Next() % std::uint32_t(n)); }
    // Sixteenths of a point between -range and range.
    double Coordinate(double range) { return (int(Next() % std::uint32_t(32 * range + 1)) - 16 * range) / 16.0; }
    LongPoint Point(double range)
    {
        const double x = Coordinate(range);
        const double y = Coordinate(range);
        return P(x, y);
    }

private:
    std::uint32_t m_state;
};

// Objects of the kinds both formats lay out alike, made from the seed.
void Generated(CSolvaneDoc& doc, std::uint32_t seed)
{
    Numbers r(seed);
    CLayer* layer = doc.GetLayer(0);
    // Seed 3 tries large coordinates: 20000 points is 1310720000 in fixed point, still within a
    // signed 32-bit value.
    const double range = seed == 3 ? 20000 : 500;
    // Four rounds of the twelve cases; polygons and radial arcs take two cases each.
    for (std::uint32_t n = 0; n < 48; ++n) {
        // Point and size are drawn for every object, even in cases that use neither. Adding,
        // dropping or reordering a draw anywhere shifts every number after it.
        const LongPoint a = r.Point(range);
        const double size = 1 + r.Below(200);
        CVQShape* shape = nullptr;
        switch (n % 12) {
        case 0: {
            const LongPoint b = r.Point(range);
            shape = new CVQLineShape(a, b, r.Below(360));
            break;
        }
        case 1:
        case 2: {
            static const std::int32_t kinds[] = {CVQPolygonShape::kFreehand, CVQPolygonShape::kPolygon,
                                                 CVQPolygonShape::kFreeSpline, CVQPolygonShape::kPolySpline,
                                                 CVQPolygonShape::kBezier};
            const std::int32_t kind = kinds[r.Below(5)];
            // Up to 13 points for a Bézier curve, which is four whole segments, and up to 9
            // otherwise. Counts that leave points past the last whole segment, or too few for one,
            // are meant to occur.
            std::vector<LongPoint> points(std::size_t(1 + r.Below(kind == CVQPolygonShape::kBezier ? 13 : 9)));
            for (LongPoint& p : points)
                p = r.Point(range);
            shape = Polygon(kind, r.Below(2) == 1, points);
            break;
        }
        case 3: {
            std::vector<LongPoint> points(std::size_t(1 + r.Below(7)));
            for (LongPoint& p : points)
                p = r.Point(range);
            // The draw stands first so that && cannot skip it: the run of numbers stays the same
            // however many points there are. Fewer than three vertices are never closed.
            shape = Cubic(r.Below(2) == 1 && points.size() > 2, points);
            break;
        }
        case 4:
            shape = Turned(new CVQRectangle(r.Below(2) ? CVQRectangle::kCornerDrawn : CVQRectangle::kCentreDrawn), a,
                           a + P(size, size / 2), 0);
            break;
        case 5: {
            const int corners = r.Below(3);
            const int turn = r.Below(360);
            auto* rounded = Turned(new CVQRndRectangle(corners), a, a + P(size, size * 0.7), turn);
            // Quarters of a point from 0 to 4.75, so square corners can turn up.
            const double radiusX = r.Below(20) / 4.0;
            const double radiusY = r.Below(20) / 4.0;
            rounded->m_radii = P(radiusX, radiusY);
            shape = rounded;
            break;
        }
        case 6: {
            const std::int32_t drawn = r.Below(2) ? CVQRectangle::kCornerDrawn : CVQRectangle::kCentreDrawn;
            shape = Turned(new CVQEllipse(drawn), a, a + P(size, size / 3), r.Below(360));
            break;
        }
        case 7: {
            static const std::int32_t kinds[] = {CVQCircle::kCentreRadius, CVQCircle::kDiameter, CVQCircle::kThreePoint};
            const std::int32_t kind = kinds[r.Below(3)];
            // For three points, a lies on the circle itself along with points at 0 and 100 degrees
            // about it; for the other kinds it is the centre or one end of the diameter.
            shape = kind == CVQCircle::kThreePoint ? WithPoints(new CVQCircle(kind), {a, OnEllipse(a, size, size, 0),
                                                                                      OnEllipse(a, size, size, 100)})
                                                   : WithPoints(new CVQCircle(kind), {a, a + P(size, 0)});
            break;
        }
        case 8:
        case 9: {
            const int from = r.Below(360);
            const int to = r.Below(360);
            shape = RadialArc(a, size, from, to, r.Below(2) == 1);
            break;
        }
        case 10: {
            // The three angles come from separate thirds of the circle (0 to 119, 120 to 239, 240
            // to 359), so the points never coincide and always follow one another by rising angle.
            const LongPoint first = OnEllipse(a, size, size, r.Below(120));
            const LongPoint second = OnEllipse(a, size, size, 120 + r.Below(120));
            shape = ThreePointArc(first, second, OnEllipse(a, size, size, 240 + r.Below(120)));
            break;
        }
        default: {
            // The second radius is the whole, half, third or quarter of the first.
            const double radiusY = size / (1 + r.Below(4));
            const int from = r.Below(360);
            const int to = r.Below(360);
            shape = EllipticArc(a, size, radiusY, from, to, r.Below(360));
            break;
        }
        }
        // Keeps the paint numbers of the seeds apart: 100 to 147, 200 to 247 and 300 to 347.
        Finish(shape, n + 100 * seed, layer);
    }
}

struct KeptDrawing {
    const char* name;
    std::function<void(CSolvaneDoc&)> fill;
};

const KeptDrawing kDrawings[] = {
    {"every-kind", &EveryKind},
    {"generated-1", [](CSolvaneDoc& doc) { Generated(doc, 1); }},
    {"generated-2", [](CSolvaneDoc& doc) { Generated(doc, 2); }},
    {"generated-3", [](CSolvaneDoc& doc) { Generated(doc, 3); }},
    // Texts, dimensions, area labels, bitmaps and nested groups beside the
    // rest, with links, a saved view and a report.
    {"full-drawing", &classicdrawing::FillEveryKind},
};

bool Updating()
{
    // An unset variable or one that is not a number reads as 0, which leaves the kept files alone.
    return qEnvironmentVariableIntValue("SOLVANE_UPDATE_FIXTURES") == 1;
}

QString KeptPath(const std::string& name)
{
    return FixturePath(QString::fromStdString("classic/" + name));
}

Bytes Kept(const std::string& name)
{
    QFile file(KeptPath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // Marks the test failed but lets it go on with no bytes, so the caller's own checks decide
        // where it stops.
        ADD_FAILURE() << "no kept file " << KeptPath(name).toStdString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

void Keep(const std::string& name, const Bytes& bytes)
{
    QDir().mkpath(FixturePath("classic"));
    QFile file(KeptPath(name));
    // A failure here leaves Keep alone, not the test that called it, which goes on to its next
    // file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

class ClassicRecordBytesTest : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    // The language is fixed so that the one set before cannot affect the bytes.
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

TEST_P(ClassicRecordBytesTest, WritesTheKeptBytesAndReadsTheKeptDrawing)
{
    const KeptDrawing& drawing = kDrawings[std::get<0>(GetParam())];
    const ClassicFormat& format = kFormats[std::get<1>(GetParam())];
    // For instance every-kind.s55, with every-kind.s55.layers beside it: each format keeps layers
    // of its own, as the two need not read back alike.
    const std::string file = std::string(drawing.name) + "." + format.extension;
    const std::string layers = file + ".layers";

    CSolvaneDoc doc;
    NewDrawing(doc);
    drawing.fill(doc);
    const Bytes written = Write(format, doc);

    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    // What was just written must read back before anything is kept, so an update never replaces
    // fixtures with a file the reader refuses.
    ASSERT_TRUE(format.read(read, std::span<const BYTE>(written.data(), written.size()), false, problem));
    const Bytes readLayers = LayersArchive(read);
    if (Updating()) {
        Keep(file, written);
        Keep(layers, readLayers);
        return;
    }

    {
        SCOPED_TRACE("writing " + file);
        ExpectSameBytes(written, Kept(file));
    }
    // Reading is tested on the kept bytes, not on those just written, so a change in the writer
    // does not hide or cause a fault in the reader.
    const Bytes kept = Kept(file);
    CSolvaneDoc again;
    NewDrawing(again);
    ASSERT_TRUE(format.read(again, std::span<const BYTE>(kept.data(), kept.size()), false, problem));
    {
        SCOPED_TRACE("reading " + file);
        ExpectSameBytes(LayersArchive(again), Kept(layers));
    }
}

std::string ParamName(const ::testing::TestParamInfo<std::tuple<int, int>>& info)
{
    std::string name = std::string(kDrawings[std::get<0>(info.param)].name) + "_" +
                       kFormats[std::get<1>(info.param)].extension;
    // Test names may hold only letters, digits and underscores: generated-1 as vqd becomes
    // generated_1_vqd.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Every drawing is paired with every format: five by two gives ten tests.
INSTANTIATE_TEST_SUITE_P(KeptDrawings, ClassicRecordBytesTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kDrawings))),
                                            ::testing::Range(0, int(std::size(kFormats)))),
                         ParamName);

} // namespace
