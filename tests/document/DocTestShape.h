#pragma once
// A drawing object for the document tests: a list of points, hit wherever
// its extents lie, that notes where it is drawn and destroyed, and that can
// count as several objects (as a group does).

#include "model/VQShape.h"

#include <initializer_list>
#include <vector>

class DocTestShape : public CVQShape {
    DECLARE_SERIAL(DocTestShape)
public:
    DocTestShape() = default;
    DocTestShape(std::initializer_list<LongPoint> points);
    ~DocTestShape() override;

    // Count byte, then the points.
    void Serialize(CArchive& ar) override;
    int GetNumShapePoints() const override { return int(m_points.size()); }
    LongPoint GetShapePoint(int index) const override;
    void SetShapePoint(int index, const LongPoint& point) override;
    int GetNumEdges() const override;
    std::unique_ptr<CEdge> CreateEdge(int index) const override;
    void Draw(CDrawContext& dc) const override;
    bool HitTestOutline(const POINT& point, const CMapper& mapper) const override;
    int CountShapes() const override { return m_count; }

    std::vector<LongPoint> m_points;
    int m_count = 1;

    struct Drawn {
        const DocTestShape* shape;
        bool greyed;
    };
    // What Draw was called on, in order, and how many shapes were destroyed.
    static std::vector<Drawn> s_drawn;
    static int s_destroyed;
};

constexpr Fixed F(double units)
{
    return Fixed(units * 65536.0);
}
constexpr LongPoint P(double x, double y)
{
    return {F(x), F(y)};
}
