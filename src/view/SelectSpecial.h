#pragma once
// Select Special's criteria and the test of one object against them: the
// kind of object (a type and, for general shapes and dimensions, a
// subtype), its pen paint, fill paint, line weight and line style, and the
// five information fields. Field texts compare exactly, case and all, as
// stored; an empty text matches only an empty field. (The report filters
// compare without case: they have a matcher of their own.)

#include "platform/CString.h"

#include <array>

struct CRuntimeClass;
class CVQShape;

struct SelectSpecialCriteria {
    enum Type { kAll = 0, kText = 1, kGeneralShape = 2, kDimension = 3 };
    // General shapes' subtypes, after 0 "All".
    enum ShapeSubtype {
        kLines = 1, kRectangles, kRoundedRects, kCircles, kCircularArcs, kEllipticalArcs, kOvals,
        kBezierCurves, kSplineCurves, kPolygons, kPolylines, kParallelLines, kParallelPolygons,
        kParallelPolylines
    };
    // Dimensions' subtypes, after 0 "All".
    enum DimSubtype { kHorizontal = 1, kVertical, kSlope, kPerpendicular, kDiameter, kRadius, kCircleCenter, kAngular };
    // Which paint a pen or fill criterion names.
    enum By { kByColor = 0, kByPattern = 1 };

    int type = kAll;
    int subtype = -1;      // -1 while the type has no subtypes
    bool penOn = false;
    int penBy = kByColor;
    int penValue = 1;      // palette index or fill-item position; -1 none
    bool fillOn = false;
    int fillBy = kByColor;
    int fillValue = 0;
    bool weightOn = false;
    int weightValue = 1;   // pen width code
    bool styleOn = false;
    int styleValue = 0;    // dash style index
    std::array<bool, 5> fieldOn{};
    // In the system code page; where fieldNotHeld is set, the text as typed
    // in UTF-8, which the code page cannot hold: no field holds it, so it
    // matches no object (never a '?' standing for another character).
    std::array<CString, 5> fieldText{};
    std::array<bool, 5> fieldNotHeld{};
};

// The criteria, ready for a walk of a whole layer.
class SelectSpecialMatcher {
public:
    // textHidden: text objects are never matched while the drawing hides text.
    SelectSpecialMatcher(const SelectSpecialCriteria& criteria, bool textHidden);

    bool Matches(const CVQShape& shape) const;

private:
    bool IsCandidate(const CVQShape& shape) const;

    SelectSpecialCriteria m_criteria;
    bool m_textHidden;
    bool m_anyField = false;
};
