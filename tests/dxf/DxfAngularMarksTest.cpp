// The marks at both ends of an angular dimension as ezdxf reads the DXF:
// they lie along the dimension's arc, on the side of the angle it
// measures. Skipped where python3-ezdxf is missing (scripts/setup installs
// it).

#include "EzdxfReading.h"

#include "formats/dxf/DxfWriter.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Language.h"
#include "support/EveryKindDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

std::string DxfBytes(const CSolvaneDoc& doc)
{
    CMemFile file;
    WriteDXF(doc, file);
    const QByteArray bytes = file.Detach();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

class AngularMarksAsEzdxfReadsThem : public EzdxfUnderEnglish {};

// The angular dimension of the drawing of every kind: its marks at both
// ends as ezdxf reads them. Each entity that touches an end of the
// dimension's arc (the marks) reaches from there back over the arc, toward
// its middle: a mark turned the wrong way along the tangent would point
// away from the angle it measures.
TEST_F(AngularMarksAsEzdxfReadsThem, AnAngularDimensionsMarksLieAlongItsArcInsideTheAngle)
{
    CSolvaneDoc doc;
    classicdrawing::FillEveryKind(doc);
    doc.SetActiveLayerIndex(0);
    const CVQAngularDim* dim = nullptr;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        for (const CVQShape* shape : doc.GetLayer(i)->m_shapes.Objects())
            if (const auto* angular = dynamic_cast<const CVQAngularDim*>(shape))
                dim = angular;
    ASSERT_NE(dim, nullptr);
    ASSERT_NE(dim->m_startMark, 0);
    ASSERT_NE(dim->m_endMark, 0);
    // Drawing points as the file places them (from the extents, in inches).
    LongRect extents;
    doc.GetExtents(extents, true);
    const double perInch = DxfUnitsPerInch(doc.UnitCode()) * 65536.0;
    const auto inFile = [&](const LongPoint& p) {
        return std::pair<double, double>{(double(p.x) - extents.left) / perInch, (double(extents.bottom) - p.y) / perInch};
    };
    const AngularDimGeometry& g = dim->m_geometry;
    const auto vertex = inFile(g.m_vertex);
    const auto near = [](std::pair<double, double> a, double x, double y) {
        return std::hypot(a.first - x, a.second - y) < 2e-5;
    };
    const QJsonArray entities = EzdxfEntities(DxfBytes(doc));

    // The dimension's arc: about its vertex, from one end to the other.
    double middle = 0;
    bool found = false;
    const auto angleOf = [&](double x, double y) {
        return std::atan2(y - vertex.second, x - vertex.first) * 180.0 / M_PI;
    };
    for (const QJsonValue& v : entities) {
        const QJsonObject e = v.toObject();
        if (e["kind"].toString() != QLatin1String("ARC"))
            continue;
        const QJsonArray c = e["points"].toArray()[0].toArray();
        if (!near(vertex, c[0].toDouble(), c[1].toDouble()))
            continue;
        const double start = e["angles"].toArray()[0].toDouble();
        const double end = e["angles"].toArray()[1].toDouble();
        const double radius = e["radius"].toDouble();
        const auto at = [&](double degrees) {
            return std::pair<double, double>{vertex.first + radius * std::cos(degrees * M_PI / 180.0),
                                             vertex.second + radius * std::sin(degrees * M_PI / 180.0)};
        };
        const auto a = inFile(g.m_dimStart);
        const auto b = inFile(g.m_dimEnd);
        const auto s0 = at(start);
        const auto e0 = at(end);
        if ((near(a, s0.first, s0.second) && near(b, e0.first, e0.second))
            || (near(b, s0.first, s0.second) && near(a, e0.first, e0.second))) {
            // Counter-clockwise from start to end, as DXF arcs run.
            middle = start + std::fmod(end - start + 720.0, 360.0) / 2.0;
            found = true;
        }
    }
    ASSERT_TRUE(found) << "no arc from one end of the dimension to the other";
    const auto fromMiddle = [&](double x, double y) {
        return std::abs(std::remainder(angleOf(x, y) - middle, 360.0));
    };

    for (const LongPoint& endPoint : {g.m_dimStart, g.m_dimEnd}) {
        const auto tip = inFile(endPoint);
        const double tipFromMiddle = fromMiddle(tip.first, tip.second);
        int marks = 0;
        for (const QJsonValue& v : entities) {
            const QJsonObject e = v.toObject();
            if (e["kind"].toString() == QLatin1String("ARC"))
                continue;
            const QJsonArray points = e["points"].toArray();
            bool touches = false;
            for (const QJsonValue& p : points)
                touches = touches || near(tip, p.toArray()[0].toDouble(), p.toArray()[1].toDouble());
            if (!touches)
                continue;
            ++marks;
            for (const QJsonValue& p : points) {
                const double x = p.toArray()[0].toDouble();
                const double y = p.toArray()[1].toDouble();
                if (!near(tip, x, y)) {
                    EXPECT_LT(fromMiddle(x, y), tipFromMiddle)
                        << "a mark at (" << tip.first << ", " << tip.second << ") reaches to (" << x << ", " << y
                        << "), away from the angle";
                }
            }
        }
        EXPECT_GT(marks, 0) << "no mark at (" << tip.first << ", " << tip.second << ")";
    }
}

} // namespace
