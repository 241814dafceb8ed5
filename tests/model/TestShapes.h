#pragma once
// A shape for the base's tests: its geometry is a list of points, its
// edges run from point to point (and back to the first when closed), a
// handle drag moves one point, and a closed one has the area of its polygon.

#include "model/Edge.h"
#include "model/VQShape.h"

#include <initializer_list>
#include <vector>

class TestPolyShape : public CVQShape {
    DECLARE_SERIAL(TestPolyShape)
public:
    TestPolyShape() = default;
    TestPolyShape(std::initializer_list<LongPoint> points, bool closed = false);

    void Serialize(CArchive& ar) override;
    bool IsClosed() const override { return m_closed; }
    bool IsRadial() const override { return m_radial; }
    bool IsParallel() const override { return m_parallel; }
    const ParallelAttr& GetParallelAttr() const override { return m_parallelAttr; }
    int GetDefaultDatumCode() const override { return m_defaultDatum; }
    int GetNumShapePoints() const override { return int(m_points.size()); }
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumEdges() const override;
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    std::unique_ptr<CTrackContext> CreateTrackContext(int handle, const TrackRotation* transform,
                                                      const CMapper& mapper) override;
    void TrackMove(Fixed x, Fixed y, CTrackContext& track) override;
    void TrackComplete(CTrackContext& track) override;
    bool HasArea() const override { return m_closed; }
    long double GetArea(const ScalePair& scale) const override;

    std::vector<LongPoint> m_points;
    bool m_closed = false;
    bool m_radial = false;
    bool m_parallel = false;
    ParallelAttr m_parallelAttr{kPaintColor};
    int m_defaultDatum = 0;
    int m_completedDrags = 0;
};

// Whole units as Fixed.
constexpr Fixed F(double units)
{
    return Fixed(units * 65536.0);
}
constexpr LongPoint P(double x, double y)
{
    return {F(x), F(y)};
}
