// The import's dimensions and leaders. Aligned and rotated dimensions become
// linear dimensions, radial and diametric ones radial dimensions, three-point
// and two-line angular ones angular dimensions: each measures and draws
// itself from its defining points, so the CAD dimension's own block and text
// are not used. Other dimension classes are reported. A leader becomes a
// curve, or a chain of lines, with an arrowhead at its start.

#include "formats/dxf/OpenDWGio.h"

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "dims/VQAngularDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/SolvaneDoc.h"
#include "model/ShapeViewServices.h"
#include "model/VQCubicShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "render/DocMapper.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr BYTE kArrowMark = 6;

// The side of x relative to the line through l1 and l2 (its sign), and how
// far (its size).
double Side(const cad::Point3& l1, const cad::Point3& l2, const cad::Point3& x)
{
    return (l1.y - l2.y) * x.x - (l1.x - l2.x) * x.y + l1.x * l2.y - l1.y * l2.x;
}

LongPoint Half(const LongPoint& from, const LongPoint& to)
{
    // from + (to - from) / 2, halving by an arithmetic shift.
    return LongPoint{Fixed(std::int64_t(from.x) + ((std::int64_t(to.x) - from.x) >> 1)),
                     Fixed(std::int64_t(from.y) + ((std::int64_t(to.y) - from.y) >> 1))};
}

LongPoint Difference(const LongPoint& a, const LongPoint& b)
{
    const auto clamp = [](std::int64_t v) { return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    return LongPoint{clamp(std::int64_t(a.x) - b.x), clamp(std::int64_t(a.y) - b.y)};
}

// Where a dimension's text goes when its file leaves the text point out
// (drawings of R12 and before need not keep it): a linear dimension's at
// the middle of its dimension line, a radial one's at the chord point, an
// angular one's at its arc point, as a CAD program places a text nobody
// moved.
cad::Point3 TextPoint(const cad::Dimension& e)
{
    using K = cad::Dimension::Kind;
    if (e.Given(11))
        return e.TextPosition();
    switch (e.kind) {
    case K::Rotated:
    case K::Aligned: {
        // The dimension line runs through the dimension-line point along
        // the rotation (rotated) or the measured points (aligned); the text
        // sits midway between the feet of the two extension lines.
        const cad::Point3& d = e.DimLinePoint();
        const cad::Point3& p0 = e.XLine1Point();
        const cad::Point3& p1 = e.XLine2Point();
        double ux = std::cos(e.rotation);
        double uy = std::sin(e.rotation);
        if (e.kind == K::Aligned) {
            const double length = std::hypot(p1.x - p0.x, p1.y - p0.y);
            if (length > 0.0 && std::isfinite(length)) {
                ux = (p1.x - p0.x) / length;
                uy = (p1.y - p0.y) / length;
            } else {
                ux = 1.0;
                uy = 0.0;
            }
        }
        const double along = ((p0.x - d.x) * ux + (p0.y - d.y) * uy + (p1.x - d.x) * ux + (p1.y - d.y) * uy) / 2.0;
        if (!std::isfinite(along))
            return d;
        return {d.x + along * ux, d.y + along * uy, d.z};
    }
    case K::Diametric:
    case K::Radial:
        return e.ChordPoint();
    case K::Angular3Point:
    case K::Angular2Line:
        return e.ArcPoint();
    case K::Ordinate:
    case K::Other:
        break;
    }
    return e.DimLinePoint();
}

void SetEndMarks(CVQShape& shape, BYTE marks)
{
    PenModel pen = shape.GetPenModel();
    pen.m_endMarks = marks;
    shape.SetPenModel(pen);
}

} // namespace

LongPoint COpenDWGio::DimAngularEndPoint(const cad::Point3& a, const cad::Point3& l1, const cad::Point3& l2,
                                         const cad::Point3& p, const cad::Point3& q)
{
    const double sa = Side(l1, l2, a);
    const double sp = Side(l1, l2, p);
    const double sq = Side(l1, l2, q);
    const bool takeP = sp * sa > 0.0 && (sq * sa <= 0.0 || std::fabs(sp) > std::fabs(sq));
    return ToLongPoint(takeP ? p : q, true);
}

CVQShape* COpenDWGio::ConvertDimension(const cad::Dimension& e)
{
    using K = cad::Dimension::Kind;
    const short metric = (m_pDoc->UnitCode() & 0x4400) == 0 ? 1 : 0;
    DimStandard standard;
    standard.Init(metric);
    DimFormat format;
    std::unique_ptr<CVQShape> made;
    switch (e.kind) {
    case K::Aligned:
    case K::Rotated: {
        const LongPoint p0 = ToLongPoint(e.XLine1Point(), true);
        const LongPoint p1 = ToLongPoint(e.XLine2Point(), true);
        const LongPoint d = ToLongPoint(e.DimLinePoint(), true);
        LongPoint t = ToLongPoint(TextPoint(e), true);
        std::int32_t kind = CVQLineDim::kParallel;
        if (e.kind == K::Aligned) {
            if (t.y == d.y)
                kind = CVQLineDim::kHorizontal;
            else if (t.x == d.x)
                kind = CVQLineDim::kVertical;
        } else {
            const double r = e.rotation;
            constexpr double pi = std::numbers::pi;
            if (std::fabs(r) < 1e-9 || std::fabs(r - pi) < 1e-9) {
                kind = CVQLineDim::kHorizontal;
                t.y = d.y;
            } else if (std::fabs(r - pi / 2.0) < 1e-9 || std::fabs(r - 4.71238898038469) < 1e-9) {
                kind = CVQLineDim::kVertical;
                t.x = d.x;
            } else {
                kind = CVQLineDim::kPerpendicular;
            }
        }
        const Fixed angle = kind >= CVQLineDim::kParallel ? FixedAngleBetweenPoints(p0, p1) : 0;
        format.Init(DimFormat::kLinear, metric);
        auto dim = std::make_unique<CVQLineDim>(standard, format, kArrowMark, kArrowMark, kind, angle);
        dim->SetShapePoint(0, p0);
        dim->SetShapePoint(1, p1);
        dim->SetShapePoint(2, t);
        made = std::move(dim);
        break;
    }
    case K::Diametric:
    case K::Radial: {
        const LongPoint chord = ToLongPoint(e.ChordPoint(), false);
        LongPoint centre;
        BYTE kind = CVQRadialDim::kRadius;
        if (e.kind == K::Diametric) {
            centre = Half(ToLongPoint(e.FarChordPoint(), false), chord);
            kind = CVQRadialDim::kDiameter;
        } else {
            centre = ToLongPoint(e.Centre(), false);
        }
        const Fixed radius = FixedVectorLength(Difference(centre, chord));
        const LongPoint t = ToLongPoint(TextPoint(e), true);
        format.Init(DimFormat::kRadial, metric);
        made = std::make_unique<CVQRadialDim>(standard, format, kArrowMark, kArrowMark, kind, centre, radius, t);
        break;
    }
    case K::Angular3Point:
    case K::Angular2Line: {
        const bool threePoint = e.kind == K::Angular3Point;
        const cad::Point3 arm1[2] = {threePoint ? e.XLine1Point() : e.Line1Start(),
                                     threePoint ? e.AngularVertex() : e.Line1End()};
        const cad::Point3 arm2[2] = {threePoint ? e.AngularVertex() : e.Line2Start(),
                                     threePoint ? e.XLine2Point() : e.Line2End()};
        const cad::Point3& a = e.ArcPoint();
        const LongPoint a1[2] = {ToLongPoint(arm1[0], true), ToLongPoint(arm1[1], !threePoint)};
        const LongPoint a2[2] = {ToLongPoint(arm2[0], !threePoint), ToLongPoint(arm2[1], true)};
        LongPoint q;
        LongPoint end0;
        LongPoint end1;
        if (IntersectLines(a1[0], a1[1], a2[0], a2[1], q)) {
            end0 = DimAngularEndPoint(a, arm1[0], arm1[1], arm2[0], arm2[1]);
            end1 = DimAngularEndPoint(a, arm2[0], arm2[1], arm1[0], arm1[1]);
        } else {
            // Parallel arms: the far ends, the vertex midway between them.
            const auto farther = [](const LongPoint (&arm)[2], Fixed from) {
                const std::int64_t d0 = std::llabs(std::int64_t(arm[0].x) - from);
                const std::int64_t d1 = std::llabs(std::int64_t(arm[1].x) - from);
                return d1 > d0 ? arm[1] : arm[0];
            };
            end0 = farther(a1, a2[0].x);
            end1 = farther(a2, end0.x);
            q = Half(end0, end1);
        }
        format.Init(DimFormat::kAngular, metric);
        auto dim = std::make_unique<CVQAngularDim>(standard, format, kArrowMark, kArrowMark, true);
        dim->SetShapePoint(0, end0);
        dim->SetShapePoint(1, end1);
        dim->SetShapePoint(2, ToLongPoint(TextPoint(e), true));
        dim->SetShapePoint(12, q);
        made = std::move(dim);
        break;
    }
    case K::Ordinate:
    case K::Other:
        ReportUnsupportedObject(kUnsupportedDimension);
        return nullptr;
    }
    CDocMapper mapper(m_pDoc);
    made->ApplyDimFormat(mapper);
    if (IShapeViewServices* view = m_pDoc->FirstViewServices())
        made->UpdateMeasureText(*view);
    return made.release();
}

void COpenDWGio::ConvertLeader(const cad::Leader& e, CLayer* layer)
{
    const std::size_t n = e.vertices.size();
    if (n == 0)
        return;
    if (e.splined && n >= 2) {
        auto curve = std::make_unique<CVQCubicShape>(int(n), false);
        for (std::size_t i = 0; i < n; ++i)
            curve->SetShapePoint(int(i), ToLongPoint(e.vertices[i], false));
        ApplyEntityAttributes(*curve, e, false, false);
        SetEndMarks(*curve, e.hasArrowhead ? kArrowMark : 0);
        curve->UpdateExtents();
        AddShapeToTarget(layer, curve.release());
        return;
    }
    // Lines in the order made, each in front of the one before.
    std::vector<std::unique_ptr<CVQShape>> lines;
    const auto addLine = [&](const cad::Point3& from, const cad::Point3& to, bool first) {
        auto line = std::make_unique<CVQLineShape>(ToLongPoint(from, true), ToLongPoint(to, true), 0);
        ApplyEntityAttributes(*line, e, false, false);
        SetEndMarks(*line, first && e.hasArrowhead ? kArrowMark : 0);
        line->UpdateExtents();
        lines.push_back(std::move(line));
    };
    for (std::size_t i = 1; i < n; ++i)
        addLine(e.vertices[i - 1], e.vertices[i], i == 1);
    // The hook toward the annotation: along the leader's horizontal
    // direction, or against it, by the annotation's width and a little.
    const cad::Point3& last = e.vertices.back();
    cad::Point3 end = last;
    if (e.hasHookLine) {
        const double length = e.annotationWidth + 4.0;
        const double sign = e.hookLineOnXDirection ? 1.0 : -1.0;
        end = {last.x + sign * e.annotationDirection.x * length, last.y + sign * e.annotationDirection.y * length,
               last.z + sign * e.annotationDirection.z * length};
    }
    addLine(last, end, n == 1);
    std::vector<CVQShape*> headFirst;
    headFirst.reserve(lines.size());
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        headFirst.push_back(it->release());
    auto group = std::make_unique<CVQGroupShape>(headFirst);
    group->UpdateExtents();
    AddShapeToTarget(layer, group.release());
}
