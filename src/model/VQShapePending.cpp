// Placeholders until the drawing context and the pattern tables land; this
// file goes when they do.

#include "dims/VQDimStr.h"
#include "model/VQShape.h"

// Supplies neutral results for drawing, measuring text and hit testing: drawing leaves no output,
// hit tests miss and region requests yield nothing. Only the dimension's text and font setters
// change any state.
void CVQShape::InflateForEndMarks(LongRect&) const {}
void CVQShape::DrawHandles(CDrawContext&) const {}
void CVQShape::ShowAreaLabel(bool, IShapeViewServices&) {}
void CVQShape::UpdateMeasureText(IShapeViewServices&) {}
CString CVQShape::FormatAreaText(IShapeViewServices&) const { return {}; }
bool CVQFillShape::GetFillRegion(CRgn&, CDrawContext&) const { return false; }
void CVQFillShape::DrawFill(CDrawContext&) const {}
bool CVQFillShape::HitTestFill(const POINT&, const CMapper&) const { return false; }
// The strings are stored as given, and no layout is started from here.
void CVQDimStr::SetTexts(CDrawContext&, const CString& v, const CString& t1, const CString& t2) { m_value = v; m_tolerance1 = t1; m_tolerance2 = t2; }
void CVQDimStr::Layout(CDrawContext&) {}
// Callers have to accept a null region.
std::unique_ptr<CRgn> CVQDimStr::CreateTextRegion(CDrawContext&) const { return nullptr; }
// Only bit 0 of the mask counts: 3 takes the font, 2 leaves it. The corners are updated either
// way.
void CVQDimStr::ApplyTextParams(const TextParams& p, int mask, CDrawContext*) { if (mask & 1) m_font = p.m_font; UpdateCorners(); }
void CVQDimStr::Draw(CDrawContext&) const {}
void CVQDimStr::DrawHandles(CDrawContext&) const {}
void CVQDimStr::DrawOutline(CDrawContext&) const {}
void CVQDimStr::DrawPathForFill(CDrawContext&) const {}
bool CVQDimStr::HitTestFill(const POINT&, const CMapper&) const { return false; }
void CVQDimStr::TrackDraw(CDrawContext&, const CTrackContext&) const {}
void CVQDimStr::TraceBox(CDrawContext&, const std::array<LongPoint, 4>&, int) const {}
