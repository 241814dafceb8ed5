#pragma once
// The pixels of a GDI region, for the platform's own sources only. A region
// is kept in the form it was made in: a set of whole pixels, an outline
// (polygons and paths, curves flattened) under a fill rule, or the
// combination of two regions. An outline or a combination is turned into
// pixels only within the window an operation needs (the visible part of a
// device, the bounds of a combination's result), so that no operation costs
// in proportion to a region's extent: a far-reaching outline made at a high
// zoom is as cheap to hit test, move and fill as a small one.
//
// The pixel rule of an outline is GDI's rule for polygon regions: pixel
// (x, y) is inside when the point (x, y) is, with a point on a left or top
// edge counted in and one on a right or bottom edge counted out.

#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class RegionShape {
public:
    // Whole pixels from left, top up to (not including) right, bottom.
    struct Box {
        std::int64_t left = 0;
        std::int64_t top = 0;
        std::int64_t right = 0;
        std::int64_t bottom = 0;
        bool IsEmpty() const { return right <= left || bottom <= top; }
        Box Intersected(const Box& other) const;
        Box United(const Box& other) const;
        friend bool operator==(const Box&, const Box&) = default;
    };
    static Box BoxOf(const QRect& r);
    // The box as a rectangle, when it lies within the coordinates a pixel
    // region takes.
    static std::optional<QRect> RectOf(const Box& box);

    // No pixels.
    RegionShape();
    explicit RegionShape(QRegion pixels);
    // The inside of the outline's figures (each closed) under its fill rule.
    static RegionShape FromOutline(const QPainterPath& outline);
    // The inside of one polygon under the alternate rule, or the winding
    // rule with winding.
    static RegionShape FromPolygon(const QPolygonF& polygon, bool winding);
    // a (RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF) b. As pixels when the result
    // can be made cheaply within its bounds, as the combination otherwise.
    static RegionShape Combined(const RegionShape& a, const RegionShape& b, int mode);

    // The pixel set, for a region kept as pixels (null otherwise).
    const QRegion* Pixels() const;
    // The outline to paint, for a region kept as an outline (null otherwise).
    const QPainterPath* Outline() const;
    // The polygon of a region made from one, with its rule (null for any
    // other): the same outline as Outline, filled faster.
    const QPolygonF* OutlinePolygon(Qt::FillRule& rule) const;

    bool Contains(std::int64_t x, std::int64_t y) const;
    // The pixels of an outline within the window as runs, row by row, the
    // same pixels as PixelsIn without making a region: the runs of row
    // window.top() + r are [runs[k], runs[k + 1]) for even k from
    // rowStarts[r] up to rowStarts[r + 1]. False, with nothing made, for a
    // region that is not an outline. The vectors are the caller's, so that
    // thousands of small outlines a paint reuse them.
    bool OutlineRowRuns(const QRect& window, std::vector<int>& runs, std::vector<int>& rowStarts) const;
    // The pixels that lie within the window.
    QRegion PixelsIn(const QRect& window) const;
    // A box that holds every pixel: exact for pixel sets, the outline's
    // bounds for outlines.
    Box OuterBounds() const;
    // The whole pixel set, when it can be made cheaply.
    std::optional<QRegion> AllPixels() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION, told without making the
    // pixels: exact for pixel sets and for outlines that are rectangles or
    // have no area; any other outline or combination is complex.
    int Complexity() const;
    void Translate(int dx, int dy);
    // The same outline (or combination of the same regions); pixel sets
    // are compared by their pixels.
    bool SameAs(const RegionShape& other) const;

    struct OutlineData;
    struct CombinationData;

private:
    // The work of making the pixels within the window, in edge rows.
    std::int64_t WorkWithin(const Box& window) const;
    bool CheapWithin(const Box& window) const;
    QRegion PixelsWithin(const Box& window) const;

    QRegion m_pixels;
    std::shared_ptr<const OutlineData> m_outline;
    std::shared_ptr<const CombinationData> m_combination;
};
