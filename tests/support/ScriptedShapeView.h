/*
 * Answers the requests shapes make of a drawing view either from public members that a test sets
 * beforehand or by noting the request in public members that the test reads afterwards. Added
 * shapes belong to this object and stand in both m_added and m_layer until DeleteShape or the
 * destructor frees them. During a drag the loop takes its events from a wrapper round the test's
 * source, draws on m_feedback and may move m_scroll through AutoScroll, which GetScrollOrigin then
 * reports. The counters and the records of calls are not cleared here, so they add up over several
 * drags.
 */
#pragma once
// A drawing view for shape tests: it records what shapes ask of it
// (invalidations, selection, shapes added to and deleted from the
// document, size read-outs, cursors, scrolling) and answers with a mapper,
// a unit formatter, text settings, a scale, a drawing area, a grid and a
// tracking source that the test sets. Feedback goes into a white image
// that a test can look at once a drag is over.

#include "document/SolvaneDoc.h"
#include "kernel/DimUnit.h"
#include "kernel/TextParams.h"
#include "model/LinkVertexList.h"
#include "model/ShapeViewServices.h"
#include "model/VQShape.h"
#include "model/VQShapeArray.h"
#include "platform/DC.h"
#include "platform/TrackSource.h"
#include "render/Mapper.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// Hands a test's source to a loop as if it were the view's own.
class ForwardingTrackSource : public TrackSource {
public:
    // Holds a reference only, so the source must outlive this wrapper. CaptureMouse has to give
    // its caller an object to own, and destroying the wrapper leaves the test's source as it was.
    explicit ForwardingTrackSource(TrackSource& source) : m_source(source) {}
    TrackEvent Next() override { return m_source.Next(); }
    void Post(const TrackEvent& event) override { m_source.Post(event); }
    void StartTimer(UINT ms) override { m_source.StartTimer(ms); }
    void StopTimer() override { m_source.StopTimer(); }
    POINT CursorPos() const override { return m_source.CursorPos(); }
    const TrackClock& Clock() const override { return m_source.Clock(); }

private:
    TrackSource& m_source;
};

class ScriptedShapeView : public IShapeViewServices {
public:
    ScriptedShapeView() : m_feedback(240, 240, QImage::Format_RGB32), m_image(64, 64, QImage::Format_RGB32)
    {
        m_units.SetUnits(CDimUnit::kCodeDecimalInches, false, 2, 72, 0, 0);
        // A new QImage has undefined pixels, and FeedbackErased takes white as the untouched
        // state.
        m_feedback.fill(Qt::white);
    }
    ~ScriptedShapeView() override
    {
        // The layer drops its pointers first, because it is itself destroyed after this body and
        // would otherwise still hold shapes already deleted.
        m_layer.RemoveAll();
        for (CVQShape* shape : m_added)
            delete shape;
    }

    CMapper& GetMapper() override { return m_mapper ? *m_mapper : m_identity; }
    CSolvaneDoc* GetDocument() override { return m_document; }
    DrawingTables* GetDrawingTables() override { return TablesOf(m_document); }
    // Draws on an image apart from m_feedback, so nothing drawn through this context counts in
    // FeedbackErased.
    std::unique_ptr<CDC> GetClientDC() override { return std::make_unique<CDC>(m_image); }
    void InvalidateShape(CVQShape* shape, bool) override { m_invalidated.push_back(shape); }
    // Without extend the new selection replaces the old one. The shown area label follows its
    // shape unless withoutLabel is set, and nothing is entered twice: selecting A with label L
    // gives {A, L}, and selecting A again with extend still gives {A, L}.
    void SelectShape(CVQShape* shape, bool extend, bool withoutLabel) override
    {
        if (!extend)
            m_selection.clear();
        if (!IsSelected(shape))
            m_selection.push_back(shape);
        if (!withoutLabel)
            if (CVQShape* label = shape->GetShownAreaLabel(); label && !IsSelected(label))
                m_selection.push_back(label);
    }
    bool DeselectShape(CVQShape* shape, bool withLabel) override
    {
        // Taken before the erasing, and about the shape alone: a label that was selected does not
        // change the answer.
        const bool was = IsSelected(shape);
        std::erase(m_selection, shape);
        if (withLabel)
            if (CVQShape* label = shape->GetShownAreaLabel())
                std::erase(m_selection, label);
        return was;
    }
    ScalePair GetActiveLayerScale() override { return m_scale; }
    const CDimUnit& GetDimUnit() override { return m_units; }
    // No document gives nullopt, which a caller can tell from a document whose units are not
    // English (false).
    std::optional<bool> GetEnglishUnits() override
    {
        if (!m_document)
            return std::nullopt;
        return m_document->EnglishUnits() != 0;
    }
    bool GetGridSpacing(int choice, ScalePair& out) override
    {
        if (!m_document)
            return false;
        m_document->GetGridSpacing(choice, out);
        return true;
    }
    const TextParams& GetCurrentTextParams() override { return m_textParams; }
    void AddShape(CVQShape* shape) override
    {
        m_added.push_back(shape);
        m_layer.Add(shape);
    }
    // Takes the shape out of both holders before destroying it, since the destructor would
    // otherwise delete it a second time. The address kept in m_deleted may be compared but not
    // followed.
    void DeleteShape(CVQShape* shape) override
    {
        m_deleted.push_back(shape);
        std::erase(m_added, shape);
        if (const int at = m_layer.Find(shape); at >= 0)
            m_layer.RemoveAt(at);
        delete shape;
    }

    std::unique_ptr<TrackSource> CaptureMouse() override
    {
        ++m_captures;
        // Without a source the answer is null, as for a capture that failed, but the attempt has
        // already been counted.
        return m_pSource ? std::make_unique<ForwardingTrackSource>(*m_pSource) : nullptr;
    }
    std::unique_ptr<CDC> GetFeedbackDC() override { return std::make_unique<CDC>(m_feedback); }
    void FlushFeedback() override { ++m_flushes; }
    POINT GetScrollOrigin(bool) override { return m_scroll; }
    POINT GetRulerOffset() override { return {0, 0}; }
    POINT GetViewportSize() override { return m_viewport; }
    bool AutoScroll(int x, int y, bool) override
    {
        // The viewport runs from 0 up to but not including its size. With a width of 200 and a
        // step of 16, x = 199 scrolls nothing, x = 200 scrolls by 16 and x = -1 by -16; each axis
        // is decided on its own.
        POINT step{x < 0 ? -m_scrollStep : x >= m_viewport.x ? m_scrollStep : 0,
                   y < 0 ? -m_scrollStep : y >= m_viewport.y ? m_scrollStep : 0};
        if (step.x == 0 && step.y == 0)
            return false;
        m_scroll.x += step.x;
        m_scroll.y += step.y;
        ++m_scrolls;
        return true;
    }
    bool ClampToDrawing(LongPoint& p) override
    {
        const LongPoint before = p;
        p.x = std::clamp(p.x, m_drawing.left, m_drawing.right);
        p.y = std::clamp(p.y, m_drawing.top, m_drawing.bottom);
        // True only when the point had to be moved. The limits themselves are allowed, so a point
        // on the right edge stays and gives false.
        return !(p == before);
    }
    bool IsInDrawing(const LongPoint& p) override { return m_drawing.Contains(p); }
    void SnapPoint(LongPoint& p, bool) override
    {
        // Counts requests, including those made while no grid is set.
        ++m_snaps;
        if (m_grid > 0) {
            auto snap = [&](Fixed v) {
                // Adding a half before rounding down takes the nearest grid line, with halves
                // going up: on a grid of 10, 14 becomes 10, 15 becomes 20 and -15 becomes -10.
                const double steps = std::floor(double(v) / m_grid + 0.5);
                return Fixed(steps * m_grid);
            };
            p = {snap(p.x), snap(p.y)};
        }
    }
    // Rounds as SnapPoint does but leaves m_snaps alone. With no grid it answers false and does
    // not touch the value.
    bool SnapValueToGrid(Fixed& value) override
    {
        if (m_grid <= 0)
            return false;
        value = Fixed(std::floor(double(value) / m_grid + 0.5) * m_grid);
        return true;
    }
    struct SizeField {
        int line;
        int kind;
        Fixed value;
        // Lets a test compare a recorded read-out, or the whole m_sizeFields list, with the
        // expected one in a single check.
        friend bool operator==(const SizeField&, const SizeField&) = default;
    };
    void SetSizeField(int line, int kind, Fixed value) override { m_sizeFields.push_back({line, kind, value}); }
    void ClearSizeFields() override { ++m_sizeClears; }
    bool IsSizeReadoutVisible() override { return m_sizeReadoutVisible; }
    void SetHandleTracking(bool tracking) override
    {
        m_handleTracking = tracking;
        // The flag alone would show only the last state; the list also shows that tracking was
        // switched on and then off again.
        m_trackingFlagChanges.push_back(tracking);
    }
    void SetTrackingCursor(UINT id) override { m_cursors.push_back(id); }
    // A balance of shows less hides: 0 means every show was matched by a hide, and a negative
    // value means too many hides.
    void ShowCursorHint(bool show) override { m_hintShown += show ? 1 : -1; }
    void ShowCursorHintNoLock(bool) override {}
    void SetCursorHint(UINT id) override { m_hint = id; }
    void ShowCursorGuides(bool show, bool) override { m_guidesShown += show ? 1 : -1; }
    void UpdateCursorFeedback(const POINT&, bool) override { ++m_cursorUpdates; }
    void EndCursorFeedback(bool) override { ++m_feedbackEnds; }
    CLinkVertexList* GetActiveLinkList() override { return &m_links; }

    // True when every pixel of the feedback image is white again.
    bool FeedbackErased() const
    {
        // The mask leaves the alpha byte out, so only the red, green and blue of each pixel are
        // compared.
        for (int y = 0; y < m_feedback.height(); ++y)
            for (int x = 0; x < m_feedback.width(); ++x)
                if ((m_feedback.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return false;
        return true;
    }

    bool IsSelected(const CVQShape* shape) const
    {
        return std::find(m_selection.begin(), m_selection.end(), shape) != m_selection.end();
    }
    int InvalidationsOf(const CVQShape* shape) const
    {
        // One entry is kept for each InvalidateShape call, so this is the number of requests and
        // not merely whether there was one.
        return int(std::count(m_invalidated.begin(), m_invalidated.end(), shape));
    }

    CMapper* m_mapper = nullptr;           // the identity mapper when null
    CSolvaneDoc* m_document = nullptr;
    ScalePair m_scale;
    CDimUnit m_units;
    TextParams m_textParams;
    std::vector<CVQShape*> m_selection;
    std::vector<CVQShape*> m_invalidated;
    std::vector<CVQShape*> m_added;         // owned, as the document owns them
    CVQShapeArray m_layer;                  // the added shapes, held as a layer holds them
    std::vector<const CVQShape*> m_deleted; // addresses only: already destroyed

    // Borrowed from the test; it must live as long as the wrappers made from it.
    TrackSource* m_pSource = nullptr;       // what CaptureMouse hands out
    int m_captures = 0;
    int m_flushes = 0;
    QImage m_feedback;
    POINT m_scroll{0, 0};
    POINT m_viewport{200, 200};
    int m_scrollStep = 16;
    int m_scrolls = 0;
    LongRect m_drawing{-0x27100000, -0x27100000, 0x27100000, 0x27100000};  // 10000 units each way
    Fixed m_grid = 0;                       // no grid snapping when 0
    int m_snaps = 0;
    std::vector<SizeField> m_sizeFields;
    int m_sizeClears = 0;
    bool m_sizeReadoutVisible = false;
    bool m_handleTracking = false;
    std::vector<bool> m_trackingFlagChanges;
    std::vector<UINT> m_cursors;
    int m_hintShown = 0;
    UINT m_hint = 0;
    int m_guidesShown = 0;
    int m_cursorUpdates = 0;
    int m_feedbackEnds = 0;
    CLinkVertexList m_links;

private:
    CMapper m_identity;
    QImage m_image;
};
