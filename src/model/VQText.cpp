/*
 * Draws, hit-tests, transforms and drags a body of styled text inside a four-cornered frame. The
 * corners are stored already turned, so m_corners and m_rotation must agree; code that needs
 * widths, heights or sides turns the corners back, works on an upright rectangle and turns the
 * result forward again. IsAutoResizing chooses between two paths in drawing, mapping and dragging:
 * scaling the fonts with the frame, or changing the frame alone. A drag works on a copy of the
 * corners made by CreateTrackContext; TrackMove changes that copy, TrackDraw and TrackShowSize
 * read it, and TrackComplete alone carries it into the shape.
 */
#include "model/VQText.h"

#include "kernel/DrawingTables.h"
#include "kernel/ViewScale.h"
#include "model/ShapeKinds.h"
#include "model/ShapeViewServices.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/Exceptions.h"
#include "platform/Rgn.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <cmath>
#include <cstdlib>
#include <optional>

IMPLEMENT_SERIAL(CVQText, CVQFillShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelX = 1;
constexpr int kLabelY = 2;

// Minus an angle, brought into 0 .. 360 so that quarter turns stay exact.
Fixed Unturn(Fixed angle)
{
    // The subtraction is unsigned so that it cannot overflow as a signed one could; a turn of 90
    // gives 270.
    return NormalizeFixedAngle(Fixed(0u - std::uint32_t(angle)));
}

LongPoint Midway(const LongPoint& a, const LongPoint& b)
{
    // Halves the difference instead of the sum, which could pass the int range. The shift rounds
    // down, so the order of the ends does not matter: 10 and 15 give 12 either way.
    return {WrapAdd(a.x, WrapSub(b.x, a.x) >> 1), WrapAdd(a.y, WrapSub(b.y, a.y) >> 1)};
}

// The cast is unchecked: the record must be one that CVQText::CreateTrackContext made.
CTextTrackContext& TextTrack(CTrackContext& track)
{
    return static_cast<CTextTrackContext&>(track);
}

// Rebuilds the style table from the styles in use after a change of every
// character's style, so that replaced styles do not pile up in it.
void Compact(CStyledText& body)
{
    CStyledText compact;
    compact.CopyFrom(body);
    body = compact;
}

} // namespace

void CVQText::Serialize(CArchive& ar)
{
    // Fields carry no tags, so the loading half must read exactly what the storing half writes, in
    // the same order, starting with the base class.
    CVQFillShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_mode;
        for (const LongPoint& p : m_corners)
            ar << p.x << p.y;
        ar << m_textParams;
        m_body.Serialize(ar);
        return;
    }
    ar >> m_mode;
    for (LongPoint& p : m_corners)
        ar >> p.x >> p.y;
    ar >> m_textParams;
    m_body.Serialize(ar);
    DropDanglingDatumCode();
}

bool CVQText::IsClosed() const
{
    return true;
}

bool CVQText::SetPenModelMasked(const PenModel& pen, int mask)
{
    // The width bit is taken out before the base sees the mask. The result is the base's answer
    // alone; recolouring the characters does not alter it.
    const bool taken = CVQFillShape::SetPenModelMasked(pen, mask & ~PenModel::kMaskWidth);
    if ((mask & PenModel::kMaskPaint) && pen.m_kind == kPaintColor && !m_body.IsEmpty()) {
        CStyledTextStyle style;
        // Each character's style is read, given the new colour and written back, so differing
        // fonts within the text survive.
        for (int pos = 0; pos < m_body.GetLength(); ++pos) {
            m_body.GetStyleAt(pos, style);
            style.m_color = COLORREF(pen.m_value);
            m_body.SetStyleAt(pos, style);
        }
        Compact(m_body);
    }
    return taken;
}

bool CVQText::HasTextParams(int) const
{
    return true;
}

const TextParams& CVQText::GetTextParams() const
{
    return m_textParams;
}

void CVQText::SetTextParams(const TextParams& params)
{
    // Stores the settings only: unlike ApplyTextParams, it neither restyles the body nor fits the
    // frame.
    m_textParams = params;
}

void CVQText::ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc)
{
    if ((mask & TextParams::kMaskFont) && !m_body.IsEmpty()) {
        CStyledTextStyle style;
        for (int pos = 0; pos < m_body.GetLength(); ++pos) {
            m_body.GetStyleAt(pos, style);
            // The character set stays: it says which code page the
            // character's bytes are in, not how it looks.
            const BYTE charSet = style.m_font.lfCharSet;
            style.m_font = params.m_font;
            style.m_font.lfCharSet = charSet;
            m_body.SetStyleAt(pos, style);
        }
        Compact(m_body);
    }
    if (mask & TextParams::kMaskCase)
        m_body.ChangeCase(params.m_case, 0, -1);
    m_textParams.CopyMasked(params, BYTE(mask));
    // Fitting comes last because both the font and the case change the measured size. Without a
    // context the frame keeps its old size.
    if (dc && IsAutoResizing())
        FitFrame(*dc);
}

void CVQText::FitFrame(CDrawContext& dc)
{
    // The size is measured in pixels and converted to drawing units before the margins are added,
    // one on each side: a width of 0xA0000 becomes 0x100000.
    RECT measured;
    dc.MeasureStyledText(&m_body, m_textParams, measured, true, 0);
    Fixed width = 0, height = 0;
    dc.GetMapper()->DPtoLPLength(width, int(measured.right - measured.left));
    dc.GetMapper()->DPtoLPLength(height, int(measured.bottom - measured.top));
    width = WrapAdd(width, 2 * kMargin);
    height = WrapAdd(height, 2 * kMargin);
    // The new frame is laid out upright from corner 0 and then turned about it. Corner 0 is its
    // own pivot and stays put, so the loop starts at 1. The extents are not updated here;
    // TrackComplete does that after fitting.
    const LongPoint c0 = m_corners[0];
    const LongRect frame{c0.x, c0.y, WrapAdd(c0.x, width), WrapAdd(c0.y, height)};
    for (int i = 1; i < 4; ++i)
        m_corners[size_t(i)] = RotatePointAbout(frame.GetCorner(i), m_rotation, c0);
}

void CVQText::FitFrameAtActualSize(IShapeViewServices& view)
{
    std::unique_ptr<CDC> dc = view.GetClientDC();
    if (!dc)
        return;
    // The view's mapper at one pixel per point: a mapper of its own over
    // the view's scale at actual size; any other mapper as it is.
    CMapper* mapper = &view.GetMapper();
    // Held in place only while fitting: a final type, so that its
    // destruction through the optional is known to be of this type.
    struct ActualSizeScale final : FixedViewScale {
        using FixedViewScale::FixedViewScale;
    };
    // Declared before the mapper and the context that point to it, so it is destroyed after them.
    std::optional<ActualSizeScale> actualScale;
    CDocMapper actualMapper;
    if (const auto* viewMapper = dynamic_cast<const CDocMapper*>(mapper)) {
        if (const ViewScaleSource* source = viewMapper->GetScaleSource()) {
            actualScale.emplace(source->GetViewScale().AtActualSize());
            actualMapper.SetScaleSource(&*actualScale);
            mapper = &actualMapper;
        }
    }
    CDrawContext context(dc.get(), mapper, view.GetDrawingTables());
    FitFrame(context);
}

int CVQText::GetNumShapePoints() const
{
    return 4;
}

LongPoint CVQText::GetShapePoint(int index) const
{
    if (index < 0 || index > 3)
        throw CInvalidArgException();
    return m_corners[size_t(index)];
}

void CVQText::SetShapePoint(int index, const LongPoint& point)
{
    if (index < 0 || index > 3)
        throw CInvalidArgException();
    m_corners[size_t(index)] = point;
}

int CVQText::GetNumHandles() const
{
    return IsAutoResizing() ? 4 : 8;
}

LongPoint CVQText::GetHandle(int index) const
{
    // Handle 4 is the middle of side 0-1, 5 of 1-2, 6 of 2-3 and 7 of 3-0, where the mask wraps 8
    // round to corner 0. Any other index goes to GetShapePoint, which throws outside 0 .. 3.
    if (index >= 4 && index <= 7)
        return Midway(m_corners[size_t(index & 3)], m_corners[size_t((index + 1) & 3)]);
    return GetShapePoint(index);
}

void CVQText::Draw(CDrawContext& dc) const
{
    DrawFill(dc);
    // The fill is already drawn by now; a pen without paint suppresses only the text.
    if (m_pen.m_kind == kPaintNone || (m_pen.m_kind != kPaintBitmap && m_pen.m_value < 0))
        return;
    CRgn region;
    if (!GetFillRegion(region, dc))
        return;

    // Alignment moves this copy, never the frame itself. Top alignment and auto-resizing frames
    // use the corners as they are.
    std::array<LongPoint, 4> block = m_corners;
    const BYTE vertical = m_textParams.m_vJustify;
    if (!IsAutoResizing() && (vertical == TextParams::kJustifyMiddle || vertical == TextParams::kJustifyBottom)) {
        // Upright, the frame's width lies along x and its height along y, which the measuring
        // below relies on. The same pivot serves for turning back, even though block[0] has moved
        // by then.
        const LongPoint pivot = m_corners[0];
        const Fixed unturn = Unturn(m_rotation);
        if (m_rotation != 0)
            for (LongPoint& p : block)
                p = RotatePointAbout(p, unturn, pivot);
        const CMapper& mapper = *dc.GetMapper();
        // Lines wrap to the frame's width less both margins, given in pixels as the measuring
        // expects.
        const int wrapWidth = mapper.LPtoDPLength(WrapSub(WrapSub(block[1].x, block[0].x), 2 * kMargin));
        RECT measured;
        dc.MeasureStyledText(&m_body, m_textParams, measured, false, wrapWidth);
        LongRect text;
        mapper.DPtoLPRect(text, measured);
        const Fixed needed = WrapAdd(WrapSub(text.bottom, text.top), 2 * kMargin);
        Fixed top = block[0].y;
        const Fixed bottom = block[2].y;
        // In a frame from 0 to 100 with 40 needed, middle gives 30 .. 70 and bottom gives 60 ..
        // 100. Text taller than the frame spills over: with 140 needed, middle gives -20 .. 120
        // and bottom -40 .. 100.
        if (vertical == TextParams::kJustifyMiddle)
            top = WrapAdd(top, WrapSub(WrapSub(bottom, top), needed) >> 1);
        else
            top = WrapSub(bottom, needed);
        const Fixed newBottom = WrapAdd(top, needed);
        block[0].y = block[1].y = top;
        block[2].y = block[3].y = newBottom;
        if (m_rotation != 0)
            for (LongPoint& p : block)
                p = RotatePointAbout(p, m_rotation, pivot);
    }
    dc.SetPenModel(m_pen);
    dc.SetTextParams(m_textParams);
    dc.DrawStyledText(m_pen.m_opacity, &m_body, block.data(), IsAutoResizing(), &region, -1, -1);
}

void CVQText::DrawHandles(CDrawContext& dc) const
{
    CVQFillShape::DrawHandles(dc);
    if (IsAutoResizing())
        return;
    // DrawOutline selects no pen of its own, so the dotted one set here is what it draws with.
    dc.SetDottedPen();
    DrawOutline(dc);
}

void CVQText::DrawOutline(CDrawContext& dc) const
{
    // Starting from the last corner lets the four lines close the frame: 3-0, 0-1, 1-2, 2-3.
    dc.MoveTo(m_corners[3]);
    for (const LongPoint& p : m_corners)
        dc.LineTo(p);
}

bool CVQText::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    const LongPoint at = mapper.ToDrawing(point);
    const POINT p{at.x, at.y};
    POINT c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = POINT{m_corners[size_t(i)].x, m_corners[size_t(i)].y};
    // The three calls belong together and must keep this order; only the last one's answer is
    // used.
    PointInPolygonStep(kPolygonStepStart, p, c[0], c[1]);
    PointInPolygonStep(kPolygonStepEdge, p, c[1], c[2]);
    return PointInPolygonStep(kPolygonStepLast, p, c[2], c[3]);
}

// ---------------------------------------------------------------------------
// Transforms

void CVQText::Scale(const ScalePair& scale, double)
{
    // Leaves before anything is touched, so a zero denominator never reaches the divisions below.
    if (scale.numerator == scale.denominator || scale.denominator == 0)
        return;
    m_body.ScaleFontHeights(scale, 0.0);
    // The product is formed in double so that it cannot overflow an integer. A font height of 0
    // would ask Windows for its default size, so a height that truncates to 0 becomes 1: 10 at
    // 1/20 is 0.5, then 0, then 1.
    const double height = double(scale.numerator) * m_textParams.m_font.lfHeight / double(scale.denominator);
    LONG scaled = TruncateToInt(height);
    if (scaled == 0)
        scaled = 1;
    m_textParams.m_font.lfHeight = scaled;
    // A factor of 0 makes ScalePoint use the ratio alone.
    CVQFillShape::Scale(scale, 0.0);
}

void CVQText::MapRect(const LongRect& source, const LongRect& destination, CVQShape*&)
{
    const Fixed Aw = WrapSub(source.right, source.left);
    const Fixed Ah = WrapSub(source.bottom, source.top);
    const Fixed Bw = WrapSub(destination.right, destination.left);
    const Fixed Bh = WrapSub(destination.bottom, destination.top);
    // Both ratios are brought to fixed point so that they can be compared as integers; ratios that
    // differ by less than its precision can count as even.
    const Fixed scaleY = MulDiv(kFixedOne, Bh, Ah);
    const Fixed scaleX = MulDiv(kFixedOne, Bw, Aw);
    // An even mapping scales the text about its place; an inverted one
    // (a negative ratio) would turn the frame inside out and the fonts'
    // heights over, so it takes the moving and flipping path below.
    if (IsAutoResizing() && scaleX == scaleY && scaleY > 0) {
        const LongPoint centreA = Midway({source.left, source.top}, {source.right, source.bottom});
        const LongPoint centreB = Midway({destination.left, destination.top}, {destination.right, destination.bottom});
        // Scaling works about the drawing's origin, so the source's centre is brought there first
        // and then sent to the destination's centre. For 0 .. 100 onto 200 .. 400, x 75 goes to
        // 25, 50 and at last 350.
        MoveBy(-centreA);
        Scale(ScalePair{Bh, Ah}, 0.0);
        MoveBy(centreB);
        return;
    }
    // On this path only the centre is mapped; the frame keeps its size, and an inverted width
    // causes no flip.
    const LongPoint c = Midway(m_corners[0], m_corners[2]);
    const LongPoint moved{WrapAdd(destination.left, MulDiv(WrapSub(c.x, source.left), Bw, Aw)),
                          WrapAdd(destination.top, MulDiv(WrapSub(c.y, source.top), Bh, Ah))};
    MoveBy(moved - c);
    if (Bh < 0) {
        // Without a given centre the flip is about the middle of the extents, which MoveBy has
        // just shifted, so the text stays in its new place.
        Flip(true, nullptr);
        UpdateExtents();
    }
}

void CVQText::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    LongRect box = kEmptyStartLongRect;
    for (const LongPoint& p : m_corners)
        box.UnionPoint(p);
    // The centre is that of the box round the turned corners. With the centre at x 10 and a line
    // at x 30 the half step is 20 and the text moves by 40, to 50; its rotation stays. Without a
    // foot it does not move at all.
    const LongPoint centre = Midway({box.left, box.top}, {box.right, box.bottom});
    LongPoint foot;
    if (!PerpendicularFoot(centre, a, b, foot))
        return;
    const LongPoint half = foot - centre;
    MoveBy(half + half);
}

void CVQText::Flip(bool vertical, const LongPoint* doubledCentre)
{
    // The base leaves the corners in mirrored order and has already set the new rotation. Putting
    // them back in order uses that rotation, so it must come second.
    CVQFillShape::Flip(vertical, doubledCentre);
    NormalizeRotatedCorners(m_corners);
}

void CVQText::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    CVQFillShape::ResolvePaletteColors(doc, convertPatterns);
    m_body.ResolvePaletteColors(doc.m_palette);
}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQText::CreateTrackContext(int handle, const TrackRotation* transform,
                                                           const CMapper&)
{
    // The upper limit follows the mode: side handles 4 to 7 are refused for an auto-resizing text.
    if (handle < CTrackContext::kRotatedShape || handle >= GetNumHandles())
        return nullptr;
    auto track = std::make_unique<CTextTrackContext>(handle, transform, m_corners);
    // A rotating drag starts from an already turned copy; the shape's own corners and rotation are
    // left alone.
    if (handle == CTrackContext::kRotatedShape && transform) {
        const LongPoint pivot = GetTrackRotationPivot(*transform);
        for (LongPoint& p : track->m_corners)
            p = RotatePointAbout(p, transform->angle, pivot);
    }
    return track;
}

void CVQText::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    CTextTrackContext& t = TextTrack(track);
    const int h = track.m_handle;
    // For a drag of the whole shape, x and y are a step added to the copy on every call; for a
    // handle they are the pointer's position.
    LongPoint pointer{x, y};
    if (h == CTrackContext::kWholeShape) {
        for (LongPoint& p : t.m_corners)
            p += pointer;
        return;
    }
    if (h < 0 || h > 7 || (IsAutoResizing() && h > 3))
        return;

    std::array<LongPoint, 4> c = t.m_corners;
    const bool turned = m_rotation != 0;
    const Fixed unturn = Unturn(m_rotation);
    if (turned) {
        // These turns are about the origin, not corner 0. That works because the pointer gets the
        // same turn and the result is turned back about the origin too.
        for (LongPoint& p : c)
            p = RotateVector(p, unturn);
        pointer = RotateVector(pointer, unturn);
    }

    if (IsAutoResizing()) {
        // Proportional resize about the opposite corner: the smaller
        // relative change wins.
        const LongPoint own0 = turned ? RotateVector(m_corners[0], unturn) : m_corners[0];
        const LongPoint own2 = turned ? RotateVector(m_corners[2], unturn) : m_corners[2];
        const LongRect R{own0.x, own0.y, own2.x, own2.y};
        const double W = double(R.right) - R.left;
        const double H = double(R.bottom) - R.top;
        // Flipping bit 1 gives the opposite corner: 0 and 2 swap, as do 1 and 3.
        const LongPoint fixed = R.GetCorner(h ^ 2);
        double dx = std::fabs(double(pointer.x) - fixed.x);
        double dy = std::fabs(double(pointer.y) - fixed.y);
        // In a 100 by 50 frame with the pointer 80 across and 20 down from the fixed corner, the
        // shares are 0.8 and 0.4, so the height wins and the new size is 40 by 20. A frame with a
        // zero side skips this, as it would divide by zero.
        if (W != 0 && H != 0) {
            if (dy / H > dx / W)
                dy = RoundHalfAway(dx * H / W);
            else
                dx = RoundHalfAway(dy * W / H);
        }
        // The distances were made positive above, so the signs come from the handle alone; a
        // pointer dragged past the fixed corner cannot turn the frame over.
        if (h == 0)
            dx = -dx, dy = -dy;
        else if (h == 1)
            dy = -dy;
        else if (h == 3)
            dx = -dx;
        const Fixed ix = RoundHalfAway(dx);
        const Fixed iy = RoundHalfAway(dy);
        switch (h) {
        case 0:
            c[0].x = c[3].x = WrapAdd(R.right, ix);
            c[0].y = c[1].y = WrapAdd(R.bottom, iy);
            break;
        case 1:
            c[1].x = c[2].x = WrapAdd(R.left, ix);
            c[0].y = c[1].y = WrapAdd(R.bottom, iy);
            break;
        case 2:
            c[1].x = c[2].x = WrapAdd(R.left, ix);
            c[2].y = c[3].y = WrapAdd(R.top, iy);
            break;
        default:
            c[0].x = c[3].x = WrapAdd(R.right, ix);
            c[2].y = c[3].y = WrapAdd(R.top, iy);
            break;
        }
    } else {
        // A side handle is measured from the corner its side starts at, and only the component
        // across the side is used: handle 5 takes the x distance from corner 1.
        const LongPoint d = pointer - c[size_t(h & 3)];
        switch (h) {
        case 0: c[0] += d; break;
        case 1:
            c[0].y = WrapAdd(c[0].y, d.y);
            c[2].x = WrapAdd(c[2].x, d.x);
            break;
        case 2: c[2] += d; break;
        case 3:
            c[0].x = WrapAdd(c[0].x, d.x);
            c[2].y = WrapAdd(c[2].y, d.y);
            break;
        case 4: c[0].y = WrapAdd(c[0].y, d.y); break;
        case 5: c[2].x = WrapAdd(c[2].x, d.x); break;
        case 6: c[2].y = WrapAdd(c[2].y, d.y); break;
        default: c[0].x = WrapAdd(c[0].x, d.x); break;
        }
        // The switch moves only corners 0 and 2, which hold all four sides, so the other two must
        // be rebuilt after it. A side dragged past its opposite stays crossed until TrackComplete
        // sorts it.
        c[1] = {c[2].x, c[0].y};
        c[3] = {c[0].x, c[2].y};
    }
    if (turned)
        for (LongPoint& p : c)
            p = RotateVector(p, m_rotation);
    t.m_corners = c;
}

void CVQText::TrackShowSize(CTrackContext& track)
{
    if (!track.m_pView)
        return;
    const auto& c = TextTrack(track).m_corners;
    // Lengths of edges, not differences of coordinates, so the read-out holds for a turned frame
    // too.
    track.m_pView->SetSizeField(0, kLabelX, FixedVectorLength(c[1] - c[0]));
    track.m_pView->SetSizeField(1, kLabelY, FixedVectorLength(c[2] - c[1]));
}

void CVQText::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& c = static_cast<const CTextTrackContext&>(track).m_corners;
    dc.MoveTo(c[3]);
    for (const LongPoint& p : c)
        dc.LineTo(p);
}

void CVQText::TrackComplete(CTrackContext& track)
{
    const std::array<LongPoint, 4> copy = TextTrack(track).m_corners;
    const Fixed unturn = Unturn(m_rotation);
    auto unturned = [&](const LongPoint& p) { return m_rotation != 0 ? RotateVector(p, unturn) : p; };
    if (!IsAutoResizing() || track.m_handle < 0) {
        // A moved text, or a fixed frame: the copy in its canonical order.
        LongRect r{unturned(copy[0]).x, unturned(copy[0]).y, unturned(copy[2]).x, unturned(copy[2]).y};
        // Sorts sides that were dragged across each other, so that corner 0 is the upright frame's
        // left-top again.
        r.Normalize();
        for (int i = 0; i < 4; ++i)
            m_corners[size_t(i)] = RotateVector(r.GetCorner(i), m_rotation);
        UpdateExtents();
        return;
    }
    const Fixed newWidth = WrapSub(unturned(copy[2]).x, unturned(copy[0]).x);
    const Fixed oldWidth = WrapSub(unturned(m_corners[2]).x, unturned(m_corners[0]).x);
    // The ratio of the upright widths scales fonts and corners together: 150 over 100 makes the
    // text half as large again. A width that is not positive skips the scaling.
    if (newWidth > 0 && oldWidth > 0)
        Scale(ScalePair{newWidth, oldWidth}, 0.0);
    // Font heights are cut to whole units, so the scaled corners may not match the text exactly;
    // the frame is measured afresh.
    if (track.m_pView)
        FitFrameAtActualSize(*track.m_pView);
    // Scaling about the origin has shifted corner 0, so the text is moved to where the drag left
    // it. This follows the fitting, which changes the other corners directly and leaves the
    // extents to the update below.
    MoveBy(copy[0] - m_corners[0]);
    UpdateExtents();
}

// ---------------------------------------------------------------------------
// Measurements and links

long double CVQText::GetWidthMeasure(const ScalePair&) const
{
    return 0.0L;
}

long double CVQText::GetHeightMeasure(const ScalePair&) const
{
    return 0.0L;
}

long double CVQText::GetMaxSizeMeasure(const ScalePair&) const
{
    return 0.0L;
}

long double CVQText::GetLengthMeasure(const ScalePair&) const
{
    return 0.0L;
}

long double CVQText::GetExtentWidth(const ScalePair&) const
{
    return 0.0L;
}

long double CVQText::GetExtentHeight(const ScalePair&) const
{
    return 0.0L;
}

void CVQText::FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex)
{
    // The turn is copied before the base handles the link; other kinds of shape, or none, leave
    // the rotation as it was.
    if (other && IsShapeKind<CVQRectangle>(*other))
        m_rotation = other->m_rotation;
    CVQFillShape::FollowLinkedVertex(view, vertex, other, otherVertex);
}

void CVQText::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                               const CMapper& mapper)
{
    if (IsAutoResizing())
        return;
    CVQFillShape::CollectHandleHit(handles, shapes, point, mapper);
}
