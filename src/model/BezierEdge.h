#pragma once
// The outline edge of one cubic Bézier segment: drawn, hit, transformed and
// stored as the curve, but intersected, split, projected and tested for
// points as its chord, the straight segment from start to end. Points: 0
// start, 1 end, 2 control 1 (beside the start), 3 control 2 (beside the end).

#include "model/Edge.h"

class CBezierEdge : public CEdge {
    DECLARE_SERIAL(CBezierEdge)
public:
    // All points (0, 0).
    CBezierEdge() : CEdge(kBezier) {}
    CBezierEdge(const LongPoint& start, const LongPoint& control1, const LongPoint& control2, const LongPoint& end)
        : CEdge(start, end, kBezier), m_control1(control1), m_control2(control2) {}
    ~CBezierEdge() override = default;

    // The edge's form, then control 1 and control 2.
    void Serialize(CArchive& ar) override;

    // The chord's trapezoid term plus the area between curve and chord.
    long double GetAreaTerm(const ScalePair& scale) const override;
    void Draw(CDrawContext& dc) const override;
    bool HitTest(const POINT& point, const CMapper& mapper) const override;
    // A four-point Bézier curve shape.
    CVQShape* CreateShape() const override;
    std::unique_ptr<CEdge> Clone() const override;
    void Reverse() override;
    // The box of the control polygon.
    LongRect& GetBounds(LongRect& out) const override;
    bool IsEqual(const CEdge& other) const override;
    // Only a straight partner meets the chord; the piece split off is a
    // straight edge and the controls stay where they are.
    int IntersectAndSplit(CEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther,
                          bool fromStraightEdge) override;
    bool MergeWith(const CEdge& next) override;
    int GetNumPoints() const override;
    LongPoint& GetPoint(int i) override;
    void SetPoint(int i, const LongPoint& p) override;

    LongPoint m_control1;
    LongPoint m_control2;
};
