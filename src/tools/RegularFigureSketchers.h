#pragma once
// The regular-polygon tools (41019 to 41022) and the star tools (41047,
// 41048): a press, a drag and a release span a regular figure, made as one
// closed polygon wrapped in a group of its own. The side count and the
// star's point count and thickness are the view's settings.
//
// Regular polygon modes, from the pressed point A to the pointer Q:
//   0: A the middle of a side, Q the opposite vertex or side middle;
//   1: A the centre, Q the middle of a side;
//   2: A a vertex, Q the opposite side middle or vertex;
//   3: A the centre, Q a vertex.
// Star modes: 0 A and Q across the star; 1 A the centre.

#include "tools/Sketcher.h"

#include <vector>

class CVQPolygonShape;

// What both figures share: the pressed point A, the pointer Q, the vertex
// array, their feedback and their creation.
class CRegularFigureSketcher : public CSketcher {
public:
    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    int m_mode;
    LongPoint m_anchor{0, 0};    // A
    LongPoint m_current{0, 0};   // Q
    std::vector<LongPoint> m_vertices;

protected:
    CRegularFigureSketcher(int mode, size_t vertexCount) : m_mode(mode), m_vertices(vertexCount) {}
    // Fills the vertex array from A and Q.
    virtual void PlaceVertices() = 0;
    // Whether A is the figure's centre (the read-out then shows a radius).
    virtual bool CentreMode() const = 0;
};

class CRegPolySketcher : public CRegularFigureSketcher {
public:
    // The side count is kept within 3 to 16.
    CRegPolySketcher(int mode, int sides);

    int m_sides;

protected:
    void PlaceVertices() override;
    bool CentreMode() const override { return m_mode == 1 || m_mode == 3; }
};

class CStarSketcher : public CRegularFigureSketcher {
public:
    // The point count is kept within 3 to 64.
    CStarSketcher(int mode, int points, int thickness);

    int m_points;
    int m_thickness;   // percent: 100 puts the inner points on the regular polygon's sides

protected:
    void PlaceVertices() override;
    bool CentreMode() const override { return m_mode == 1; }
};
