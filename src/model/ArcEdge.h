#pragma once
// The outline edge of a piece of a circle or of an ellipse turned about its
// centre. Circles, ellipses, arcs and the corners of rounded rectangles hand
// out their outlines as arc edges; the outline operations intersect and
// split them against straight edges and other arcs.
//
// Points: 0 start, 1 end, 2 centre. Equal radii make a circular arc, and
// then the rotation means nothing; different radii an elliptic one turned
// by the rotation. Angles are 16.16 degrees counterclockwise on the screen.
// For a circle the angle of a point is its polar angle seen from the
// centre; for an ellipse it is the parametric angle, the angle on the
// circle the unrotated ellipse is a squeezed copy of.

#include "model/Edge.h"

#include <cstdint>

// The roots of a x^2 + b x + c = 0, (-b + sqrt(D)) / 2a first; false when
// the discriminant D is negative.
bool SolveQuadratic(double a, double b, double c, double& x1, double& x2);

class CArcEdge : public CEdge {
    DECLARE_SERIAL(CArcEdge)
public:
    // Clockwise on the screen from start to end; any other value runs
    // anticlockwise.
    static constexpr std::int32_t kClockwise = 2;
    static constexpr std::int32_t kAnticlockwise = 1;

    // Every point, radius, direction and rotation 0.
    CArcEdge() : CEdge(kArc) {}
    CArcEdge(const LongPoint& centre, const LongPoint& radii, const LongPoint& start, const LongPoint& end,
             std::int32_t direction, Fixed rotation)
        : CEdge(start, end, kArc), m_centre(centre), m_radii(radii), m_direction(direction), m_rotation(rotation)
    {
    }
    ~CArcEdge() override = default;

    // The edge's form, then centre, radii, direction and rotation (int32 each).
    void Serialize(CArchive& ar) override;

    // The two radii to the ends and the sector between them, the sector
    // signed by the arc's turning sense.
    long double GetAreaTerm(const ScalePair& scale) const override;
    void Draw(CDrawContext& dc) const override;
    // On the circle or ellipse within twice the point-coincidence tolerance,
    // and within the sweep.
    bool ContainsPoint(const LongPoint& p) const override;
    bool HitTest(const POINT& point, const CMapper& mapper) const override;
    // The point of the circle through the start in the direction of p;
    // always set, always true.
    bool ProjectPoint(const LongPoint& p, LongPoint& out) const override;
    // Half-way along the sweep.
    LongPoint& GetMidPoint(LongPoint& out) const override;
    // An arc shape: circular (kind 0) for equal radii, else elliptic (kind 1).
    CVQShape* CreateShape() const override;
    std::unique_ptr<CEdge> Clone() const override;
    // Exchanges the ends and the direction.
    void Reverse() override;
    LongRect& GetBounds(LongRect& out) const override;
    // The straight test and equal centre and radii; direction and rotation
    // are not compared.
    bool IsEqual(const CEdge& other) const override;
    // Crossings with a straight edge (computed exactly) or another arc (two
    // circles exactly, anything elliptic through chords of this arc); 0
    // against a Bézier edge. The answer counts, for every crossing, each
    // edge on which it is not an end point; it is never negative.
    int IntersectAndSplit(CEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther,
                          bool fromStraightEdge) override;
    // Extends this arc over the next one on the same circle, same direction.
    bool MergeWith(const CEdge& next) override;
    void Rotate(Fixed angle, const LongPoint& pivot) override;
    void Scale(const ScalePair& ratio, double factor) override;
    void MapRect(const LongRect& from, const LongRect& to) override;
    void MirrorAboutLine(const LongPoint& a, const LongPoint& b) override;
    void Flip(bool vertical, const LongPoint& s) override;
    // The centre when it lies in rect, else the start, else the end.
    bool FindEndPointInRect(LongPoint& out, const LongRect& rect, std::int16_t unused) const override;
    int GetNumPoints() const override;
    LongPoint& GetPoint(int i) override;
    void SetPoint(int i, const LongPoint& p) override;

    bool IsCircular() const { return m_radii.x == m_radii.y; }
    // The point at a (parametric) angle.
    LongPoint PointAtAngle(Fixed angle) const;
    // Whether the polar angle of p lies within the sweep (both ends
    // included); every point is on the sweep of a whole circle or ellipse.
    bool IsOnSweep(const LongPoint& p) const;
    // The angle of a point as the sweep of this edge measures it: polar for
    // a circle, parametric for an ellipse.
    Fixed SweepAngleOf(const LongPoint& p) const;

    LongPoint m_centre;
    LongPoint m_radii;              // x radius, y radius
    std::int32_t m_direction = 0;   // 2 clockwise, else anticlockwise
    Fixed m_rotation = 0;

private:
    // The sweep's angles with the end brought past the start in the
    // direction of travel: aS < aE anticlockwise, aS > aE clockwise.
    void SweepAngles(std::int64_t& start, std::int64_t& end) const;
    // The samples of the chord approximation (the start excluded, no sample
    // at the end); the callback answers false to stop.
    template <class F>
    void ForEachSample(F&& f) const;

    int IntersectCircles(CArcEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther);
    int IntersectLine(CEdge& line, CEdgeList* piecesOfThis, CEdgeList* piecesOfLine, bool fromStraightEdge);
    int IntersectByChords(CArcEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther);
    // A square about the centre outside which no point counts as on the
    // arc. Only where coordinates stay well inside the range, so that no
    // difference the crossing tests take can wrap; elsewhere it misses
    // nothing.
    struct OuterSquare {
        static constexpr std::int64_t kPlainRange = std::int64_t(1) << 28;
        bool valid = false;
        LongPoint centre{};
        std::int64_t radius = 0;
        // Whether no point near the segment a-b can lie within the square.
        bool Misses(const LongPoint& a, const LongPoint& b) const;
    };
    OuterSquare CrossingReach() const;
    // Ends this arc at p, handing the rest (with the given rotation) to the list.
    void SplitAt(const LongPoint& p, CEdgeList& pieces, Fixed pieceRotation);
};
