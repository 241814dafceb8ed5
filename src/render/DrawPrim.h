#pragma once
// The primitive drawer under the drawing context: dashed segments with their
// phase carried from segment to segment, the hairline dash walk, and the
// Bézier hit test. Coordinates are device pixels (the DC's logical units).

#include "kernel/DashStyle.h"
#include "kernel/FixedMath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CBitmap;
class CDC;
class CDrawContext;
class CMapper;
class PenModel;
struct ArcOutlineParams;
struct POINTF;
class CGDIBitmapDC;

// The lengths of a dash record in pixels, as the walk steps through them:
// entries after the last length are -1.
struct DashPattern {
    std::array<int, 16> entries;
    // The sum of the lengths: 0 when there is nothing to advance by (no
    // lengths, or only zeros), and then the pattern is drawn solid.
    std::int64_t period = 0;

    DashPattern() { entries.fill(-1); }
    bool DrawsSolid() const { return period == 0; }
    bool HasSingleLength() const { return entries[1] == -1; }
};

// The lengths of a record up to its first 0xFF, each through scale (points to
// pixels, or unchanged).
template <class Scale>
DashPattern MakeDashPattern(const DashStyle& style, Scale scale)
{
    DashPattern p;
    for (size_t i = 0; i < style.lengths.size(); ++i) {
        if (style.lengths[i] == 0xFF)
            break;
        p.entries[i] = scale(style.lengths[i]);
        p.period += p.entries[i];
    }
    return p;
}

class CDrawPrim {
public:
    CDrawPrim();
    virtual ~CDrawPrim();
    CDrawPrim(const CDrawPrim&) = delete;
    CDrawPrim& operator=(const CDrawPrim&) = delete;

    // Points at the 16 records of a dash table (not owned) and resets the phase.
    void Init(const DashStyle* table);
    void GetDashStyle(std::int16_t index, DashStyle& out) const;

    // A segment that starts exactly where the previous dashed one ended, in
    // the same style, continues its pattern; anything else restarts it.
    void SyncDashPhase(POINT start, std::int16_t style);
    void ResetDashPhase();
    void SetLastEndPoint(POINT p) { m_lastEnd = p; }

    // The hairline dash walk from the last end point to `to`: the pixels that
    // fall in dashes are stamped with the brush selected in the DC. Only the
    // part of the segment near the clip box is walked; the phase still
    // advances over the whole segment.
    void StampHairlineDashes(CDC* dc, POINT to, const DashPattern& pattern);

    // The wide dash walk from the last end point to `to` for a pen `width`
    // pixels wide: each dash is a quadrilateral centred on the segment,
    // handed to dashOut as four fractional corners. Only the part of the
    // segment near the clip box (logical) is walked; the phase still advances
    // over the whole segment.
    void WalkWideDashes(const RECT& clipBox, POINT to, const DashPattern& pattern, int width,
                        const std::function<void(const POINTF* corners)>& dashOut);

    // One straight segment of the context's pen between two device points:
    // the dash walk for a dashed pen (forceDashes shows dashes even while
    // line styles are hidden: the dash-style samples), else a plain line or
    // a band filled with the pen's paint. A plain line runs from the DC's
    // current position.
    void DrawSegment(CDrawContext& ctx, POINT from, POINT to, bool forceDashes);
    // The dash walk from the last end point to `to` with a dash record's
    // lengths (points, or pixels for width code 0).
    void DrawDashedSegment(CDrawContext& ctx, POINT to, const DashStyle& lengths, int widthCode);

    // --- end marks ------------------------------------------------------------
    // The mark of a style at the start (kMarkAtStart) or end (kMarkAtEnd) of
    // the line from start to end (drawing coordinates); kMarkReversed turns an
    // arrow around; outside puts an arrowhead beyond the line's end.
    void DrawEndMark(CDrawContext& ctx, const LongPoint& start, const LongPoint& end, std::int16_t style,
                     int endFlags, const PenModel& pen, bool outside);
    // The line shortened so that it stops at the base of its marks.
    void PullBackForEndMarks(const CMapper& mapper, const LongPoint& start, const LongPoint& end,
                             std::int16_t startStyle, std::int16_t endStyle, int endFlags, int widthKey,
                             LongPoint& newStart, LongPoint& newEnd) const;
    // The unmarked ends the flags name moved for the pen position.
    void AdjustLineEndsForPen(const CMapper& mapper, const PenModel& pen, std::int16_t startStyle,
                              std::int16_t endStyle, int endFlags, const LongPoint& start, const LongPoint& end,
                              LongPoint& newStart, LongPoint& newEnd) const;

    // --- curves ----------------------------------------------------------------
    // Drawing coordinates; direction 2 runs through decreasing angles.
    void DrawArc(CDrawContext& ctx, const LongPoint& centre, Fixed radiusX, Fixed radiusY, const LongPoint& start,
                 const LongPoint& end, Fixed rotation, int direction, int penPositionFlag);
    void DrawEllipse(CDrawContext& ctx, const LongPoint& centre, Fixed radiusX, Fixed radiusY, Fixed rotation);
    // The thin outline as a polyline (inside paths and for plain outlines).
    void DrawArcPolyline(CDrawContext& ctx, const ArcOutlineParams& params);
    // The arc as a band between two offset ellipses with its own dash walk,
    // or as a polyline for thin pens; round caps and segment joins.
    void DrawWideArc(CDrawContext& ctx, const ArcOutlineParams& params, bool penPositionFlag);
    // A half disc of half the pen width around the centre, from p to q.
    void DrawRoundCap(CDrawContext& ctx, const LongPoint& centre, POINT p, POINT q);
    // A cubic from q0 to q3 (device points) as straight pieces.
    void DrawBezier(CDrawContext& ctx, POINT q0, POINT q1, POINT q2, POINT q3);

    // True when the test point lies within the tolerance (pixels) of the
    // curve with these four device points.
    bool HitTestBezier(POINT q0, POINT q1, POINT q2, POINT q3, POINT test, int tolerance) const;

private:
    // Loads elements until one has pixels left.
    void LoadDashElement(const DashPattern& pattern);
    // Walks `steps` non-final steps of the pattern without drawing.
    void AdvanceDashPhase(const DashPattern& pattern, std::int64_t steps);
    bool InDash() const { return (m_dashIndex & 1) != 0; }

    // The dash phase: the next working entry to load and the pixels left in
    // the element being walked.
    std::uint16_t m_dashIndex = 0;
    std::int32_t m_dashRemaining = 0;
    std::int16_t m_dashStyle = 0;
    POINT m_lastEnd{};
    const DashStyle* m_dashTable = nullptr;

    // The 32 x 32 monochrome tile of the hairline walk and the memory DC that
    // holds it, made on first use and kept for the drawer's life.
    std::unique_ptr<CBitmap> m_tile;
    std::unique_ptr<CGDIBitmapDC> m_tileDC;
};

// The flattening walk of a cubic in device pixels: the same rows of the
// Bézier weight table as the hit test, each piece drawn with DrawSegment so
// that dashes, bands and joins apply.
void DrawBezierSteps(CDrawPrim& prim, CDrawContext& ctx, const POINT q[4], int steps);
