#pragma once
// The dimension tools: a linear dimension between two points (horizontal,
// vertical, aligned, or perpendicular to a picked edge), the radius or
// diameter of a circle, ellipse or circular arc, and the angle between two
// straight edges. Each builds the new dimension while it tracks, so that
// the value text shown under the pointer is the one the dimension keeps;
// completion records the undo step "Creation", adds the dimension to the
// active layer, selects it and, with the LinkedDimensions setting on, ties
// it to what it measures.
//
// A linear tool can be kept by the view between presses to chain
// dimensions: in the Chained mode each new dimension starts at the
// previous one's second point, in the Baseline mode at the chain's first
// point; the press that continues the chain places the new second point.

#include "kernel/DimFormat.h"
#include "kernel/DimGeometry.h"
#include "kernel/DimStandard.h"
#include "tools/Sketcher.h"

#include <memory>

class CEdge;
class CVQAngularDim;
class CVQLineDim;
class CVQRadialDim;
class CVQShape;
class IToolMistakes;

// How linear dimensions follow each other (the dimension palette's list).
enum DimChainMode : int { kChainSingle = 0, kChainChained = 1, kChainBaseline = 2 };

class CLineDimSketcher : public CSketcher {
public:
    enum Kind : int { kHorizontal = 0, kVertical = 1, kAligned = 2, kPerpendicular = 3 };

    // edge: the picked straight edge of the perpendicular kind (copied;
    // null for the others).
    CLineDimSketcher(const DimStandard& standard, const DimFormat& format, int chainMode, int kind,
                     const CEdge* edge);
    ~CLineDimSketcher() override;

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void AddPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    // Whether the next use continues a chain (set by a completion in the
    // Chained or Baseline mode).
    bool IsContinuingChain() const { return m_continuing; }

    DimStandard m_standard;
    DimFormat m_format;
    int m_chainMode = kChainSingle;
    int m_kind = kHorizontal;
    bool m_continuing = false;
    bool m_placed = false;          // the second point is placed
    LongPoint m_p1{0, 0};
    LongPoint m_p2{0, 0};
    LongPoint m_pd{0, 0};           // the dimension line's point
    LongPoint m_chainFirst{0, 0};   // the chain's first point (Baseline)
    LongPoint m_savedPd{0, 0};      // the previous dimension line's point (Chained)
    Fixed m_angle = 0;              // the direction of the measurement
    bool m_shiftAtStart = false;
    bool m_altAtStart = false;
    std::unique_ptr<CEdge> m_pEdge;
    // The dimension being made, with its value text; null until the second
    // point is placed.
    std::unique_ptr<CVQLineDim> m_pPreview;

private:
    void PlacePreview();
};

class CRadialDimSketcher : public CSketcher {
public:
    CRadialDimSketcher(const DimStandard& standard, const DimFormat& format, CVQShape* shape, bool diameter);
    ~CRadialDimSketcher() override;

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    LongPoint ConstrainPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    DimStandard m_standard;
    DimFormat m_format;
    bool m_diameter = false;
    bool m_textStale = false;
    Fixed m_radius = 0;
    CVQShape* m_pShape = nullptr;   // the measured object; not owned
    LongPoint m_pd{0, 0};
    bool m_shiftAtStart = false;
    bool m_altAtStart = false;
    std::unique_ptr<CVQRadialDim> m_pPreview;

private:
    void Relayout();
};

class CAngularDimSketcher : public CSketcher {
public:
    // mistakes (may be null: wrong clicks then only beep) is the view's
    // count of wrong clicks.
    CAngularDimSketcher(const DimStandard& standard, const DimFormat& format, const CEdge& firstEdge,
                        IToolMistakes* mistakes);
    ~CAngularDimSketcher() override;

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void AddPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    // The end of an edge from s to e that lies farthest beyond (or before)
    // the vertex along the edge, starting from the foot f; takenEnd tells
    // whether e was taken.
    static LongPoint FarPoint(const LongPoint& s, const LongPoint& e, const LongPoint& f, const LongPoint& v,
                              bool& takenEnd);

    DimStandard m_standard;
    DimFormat m_format;
    bool m_picked = false;
    bool m_smallAngle = true;
    LongPoint m_pd{0, 0};
    LongPoint m_vertex{0, 0};
    LongPoint m_p1{0, 0};
    LongPoint m_p2{0, 0};
    std::unique_ptr<CEdge> m_pFirstEdge;
    std::unique_ptr<CEdge> m_pSecondEdge;
    bool m_shiftAtStart = false;
    bool m_altAtStart = false;
    bool m_firstEnd = false;    // P1 is the first edge's end point
    bool m_secondEnd = false;   // P2 is the second edge's end point
    IToolMistakes* m_pMistakes = nullptr;
    std::unique_ptr<CVQAngularDim> m_pPreview;

private:
    void Relayout();
};
