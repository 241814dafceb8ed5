/*
 * Shows, moves, resizes and crops a picture held in the bitmap table. The destination rectangle
 * lies in drawing units and the source rectangle in image pixels, and the geometry, handles,
 * outline and extents come from the destination alone. A drag works on a copy: CreateTrackContext
 * makes the record, TrackMove changes its rectangle, TrackDraw shows it, and TrackComplete writes
 * it back to the shape. The image handle is owned here, so code that replaces it also deletes the
 * old table entry.
 */
#include "model/VQBitmap.h"

#include "model/ShapeViewServices.h"
#include "platform/Archive.h"
#include "platform/DibSection.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cstdint>

IMPLEMENT_SERIAL(CVQBitmap, CVQFillShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelX = 1;
constexpr int kLabelY = 2;

// Pixel counts and coordinates from a file can be anything: sums and
// negations are taken in 64 bits and brought back into the int range.
std::int32_t ClampInt(std::int64_t v)
{
    // Example: a difference of 3000000000 comes back as 2147483647 instead of wrapping to a
    // negative number.
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Adds half the difference instead of halving the sum, which could overflow. The shift rounds
// down, so the order of the points makes no difference: 3 and 8 give 3 + 2 = 5, and 8 and 3 give 8
// - 3 = 5.
LongPoint Midway(const LongPoint& a, const LongPoint& b)
{
    return {WrapAdd(a.x, WrapSub(b.x, a.x) >> 1), WrapAdd(a.y, WrapSub(b.y, a.y) >> 1)};
}

CBitmapTrackContext& BitmapTrack(CTrackContext& track)
{
    // The cast is unchecked: the record must come from this class's CreateTrackContext.
    return static_cast<CBitmapTrackContext&>(track);
}

// The view's mapper comes first, so a drag in a view follows that view's scale; the recorded one
// serves only without a view. The result can be null, and callers test it before cropping.
const CMapper* TrackMapper(const CBitmapTrackContext& track)
{
    if (track.m_pView)
        return &track.m_pView->GetMapper();
    return track.m_pMapper;
}

// A value brought between two bounds given in either order.
Fixed Between(Fixed v, std::int64_t a, std::int64_t b)
{
    // The bounds are sorted first because std::clamp is undefined when low exceeds high, and a
    // reversed rectangle delivers them that way round.
    const std::int64_t low = std::min(a, b);
    const std::int64_t high = std::max(a, b);
    return ClampInt(std::clamp<std::int64_t>(v, low, high));
}

} // namespace

CVQBitmap::CVQBitmap(const RECT& source, const LongRect& destination, DibHandle image)
    : m_destination(destination), m_source(source), m_image(image)
{
    m_fill.m_kind = kPaintColor;
    m_fill.m_value = std::int32_t(PaletteColor(0));
    // An uncompressed bitmap may leave its size of rows 0 (the image readers
    // do); the archive block carries the true size.
    if (Dib* dib = BitmapTable::Find(m_image); dib && dib->header.biSizeImage == 0 &&
                                               dib->header.biCompression == BI_RGB) {
        // The size is filled in only when it is positive and the pixel buffer really holds that
        // many bytes, so the header does not promise more data than there is.
        const std::int64_t size = dib->Stride() * dib->Height();
        if (size > 0 && size <= std::int64_t(dib->bits.size()))
            dib->header.biSizeImage = DWORD(size);
    }
}

CVQBitmap::~CVQBitmap()
{
    // The handle is owned by this object alone; a second object holding it would be left with a
    // deleted entry.
    if (m_image != kNoDib)
        BitmapTable::Delete(m_image);
}

void CVQBitmap::Serialize(CArchive& ar)
{
    // The base part comes first and both branches keep the same field order, as the archive is a
    // plain sequence of values.
    CVQFillShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_source.left << m_source.top << m_source.right << m_source.bottom;
        ar << m_destination.left << m_destination.top << m_destination.right << m_destination.bottom;
        WriteDibSection(ar, m_image);
        return;
    }
    ar >> m_source.left >> m_source.top >> m_source.right >> m_source.bottom;
    ar >> m_destination.left >> m_destination.top >> m_destination.right >> m_destination.bottom;
    // The new image is read into a local first. If reading throws, m_image still names the old
    // entry, and the destructor frees that entry once.
    DibHandle image = kNoDib;
    ReadDibSection(ar, image);
    if (m_image != kNoDib)
        BitmapTable::Delete(m_image);
    m_image = image;
}

const Dib* CVQBitmap::GetDib() const
{
    return BitmapTable::Find(m_image);
}

// ---------------------------------------------------------------------------
// Geometry and handles

LongPoint CVQBitmap::GetCenterPoint() const
{
    return Midway(m_destination.GetCorner(0), m_destination.GetCorner(2));
}

LongRect CVQBitmap::CalcExtents() const
{
    return m_destination;
}

bool CVQBitmap::IsFilled() const
{
    return true;
}

LongPoint CVQBitmap::GetShapePoint(int) const
{
    return m_destination.GetCorner(0);
}

int CVQBitmap::GetNumHandles() const
{
    return 8;
}

LongPoint CVQBitmap::GetHandle(int index) const
{
    // Handle 4 + k is the middle of the side from corner k to the next one. The mask closes the
    // ring: 7 gives corners 3 and 0, the left side.
    if (index >= 4 && index <= 7)
        return Midway(m_destination.GetCorner(index & 3), m_destination.GetCorner((index + 1) & 3));
    return m_destination.GetCorner(index);
}

// ---------------------------------------------------------------------------
// Drawing and hit tests

void CVQBitmap::Draw(CDrawContext& dc) const
{
    dc.SetPenModel(m_pen);
    dc.SetFillModel(m_fill);
    dc.DrawBitmap(m_source, m_destination, m_image);
}

void CVQBitmap::DrawOutline(CDrawContext& dc) const
{
    // Starting at the last corner lets four lines close the rectangle: 3 to 0, 1, 2 and back to 3.
    dc.MoveTo(m_destination.GetCorner(3));
    for (int i = 0; i < 4; ++i)
        dc.LineTo(m_destination.GetCorner(i));
}

bool CVQBitmap::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    // The test runs in device pixels, so the corners are converted once and each side is tried
    // with the pen's width and position. The fourth side joins corner 3 to corner 0 through the
    // mask.
    const auto width = std::int16_t(mapper.PenWidthPixels(m_pen.m_widthCode));
    POINT d[4];
    for (int i = 0; i < 4; ++i)
        d[i] = mapper.ToDevice(m_destination.GetCorner(i));
    for (int i = 0; i < 4; ++i) {
        const POINT& a = d[i];
        const POINT& b = d[(i + 1) & 3];
        if (HitTestSegment(point, a.x, a.y, b.x, b.y, width, m_pen.Position()))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Transforms

void CVQBitmap::MoveBy(const LongPoint& offset)
{
    CVQShape::MoveBy(offset);
    // Opposite sides get the same wrapping offset, so the width and height survive even when a
    // coordinate wraps.
    m_destination.left = WrapAdd(m_destination.left, offset.x);
    m_destination.top = WrapAdd(m_destination.top, offset.y);
    m_destination.right = WrapAdd(m_destination.right, offset.x);
    m_destination.bottom = WrapAdd(m_destination.bottom, offset.y);
}

void CVQBitmap::Scale(const ScalePair& scale, double factor)
{
    // The ratio is applied before the factor, and a factor of 0 means that there is none, not a
    // collapse to nothing. Example: 1000 with the ratio 3/2 and the factor 0.5 becomes 1500, then
    // 750.
    auto scaled = [&](Fixed v) {
        v = MulDiv(v, scale.numerator, scale.denominator);
        return factor != 0.0 ? RoundHalfAway(v * factor) : v;
    };
    m_destination = {scaled(m_destination.left), scaled(m_destination.top), scaled(m_destination.right),
                     scaled(m_destination.bottom)};
    CVQShape::Scale(scale, factor);
}

void CVQBitmap::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    const Fixed W = WrapSub(destination.right, destination.left);
    const Fixed H = WrapSub(destination.bottom, destination.top);
    const Fixed w = WrapSub(source.right, source.left);
    const Fixed h = WrapSub(source.bottom, source.top);
    // Each coordinate keeps its relative place between the two rectangles. Example: with a source
    // from 0 to 200 and a target from 100 to 500, x = 50 goes to 100 + 50 * 400 / 200 = 200. A
    // reversed target gives a negative W or H and swaps the sides, which Normalize undoes below.
    auto mapX = [&](Fixed x) { return WrapAdd(destination.left, MulDiv(WrapSub(x, source.left), W, w)); };
    auto mapY = [&](Fixed y) { return WrapAdd(destination.top, MulDiv(WrapSub(y, source.top), H, h)); };
    m_destination = {mapX(m_destination.left), mapY(m_destination.top), mapX(m_destination.right),
                     mapY(m_destination.bottom)};
    m_destination.Normalize();
    CVQShape::MapRect(source, destination, replacement);
}

void CVQBitmap::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    // The centre travels twice its distance to the line. Example: a centre at x = 10 and a
    // vertical line at x = 30 give a step of 20 and a move of 40, to x = 50. Without a
    // perpendicular foot the bitmap stays where it is.
    const LongPoint centre = GetCenterPoint();
    LongPoint foot = centre;
    if (!PerpendicularFoot(centre, a, b, foot))
        return;
    const LongPoint half = foot - centre;
    MoveBy(half + half);
}

void CVQBitmap::Flip(bool vertical, const LongPoint* doubledCentre)
{
    if (const Dib* dib = BitmapTable::Find(m_image)) {
        // The mirrored copy is made and added before the old entry is deleted, because dib points
        // at the old entry's data.
        const DibHandle flipped = BitmapTable::Add(dib->Mirrored(vertical));
        BitmapTable::Delete(m_image);
        m_image = flipped;
    }
    if (!doubledCentre)
        return;
    // Flipped with other objects about a common centre: the rectangle goes
    // to its mirror place.
    const LongPoint& sum = *doubledCentre;
    // The centre arrives doubled, so a mirrored coordinate is the sum minus the old one and no
    // half unit is lost. Each side takes its opposite's mirror, which keeps their order: with
    // sum.y = 200, top 20 and bottom 60 become 140 and 180.
    LongRect& r = m_destination;
    if (vertical)
        r = {r.left, WrapSub(sum.y, r.bottom), r.right, WrapSub(sum.y, r.top)};
    else
        r = {WrapSub(sum.x, r.right), r.top, WrapSub(sum.x, r.left), r.bottom};
    // A custom datum is a free point and has to be mirrored itself; any other code is set again
    // now that the rectangle has moved.
    if (m_datumCode == kDatumCustom)
        m_datum = vertical ? LongPoint{m_datum.x, WrapSub(sum.y, m_datum.y)}
                           : LongPoint{WrapSub(sum.x, m_datum.x), m_datum.y};
    else
        SetDatumCode(m_datumCode);
}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQBitmap::CreateTrackContext(int handle, const TrackRotation* transform,
                                                             const CMapper& mapper)
{
    if (handle < CTrackContext::kRotatedShape || handle > 7)
        return nullptr;
    // The rotation of a preview is kept but not applied: a bitmap does not turn.
    return std::make_unique<CBitmapTrackContext>(handle, transform, m_destination, &mapper);
}

void CVQBitmap::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    // For a whole-shape move x and y are an offset, added to the copy on every call, so each call
    // must pass only the step since the last one. For a handle they are the pointer's position.
    CBitmapTrackContext& t = BitmapTrack(track);
    LongRect& r = t.m_rect;
    const int h = track.m_handle;
    if (h == CTrackContext::kWholeShape) {
        r = {WrapAdd(r.left, x), WrapAdd(r.top, y), WrapAdd(r.right, x), WrapAdd(r.bottom, y)};
        return;
    }
    if (h < 0 || h > 7)
        return;

    // Decided afresh on each handle move, so the keys held at the last move determine whether
    // TrackComplete crops.
    t.m_crop = track.m_shift && track.m_alt ? 1 : 0;
    const Dib* dib = GetDib();
    const CMapper* mapper = TrackMapper(t);
    if (t.m_crop && dib && mapper) {
        // The point may not pass the edges of the whole image as it is shown
        // now: the shown part's offset in the image and the image's size,
        // from pixels of the image to drawing units of the rectangle.
        RECT shown;
        mapper->LPtoDPRect(shown, m_destination);
        const int dw = ClampInt(std::int64_t(shown.right) - shown.left);
        const int dh = ClampInt(std::int64_t(shown.bottom) - shown.top);
        const int sw = ClampInt(std::int64_t(m_source.right) - m_source.left);
        const int sh = ClampInt(std::int64_t(m_source.bottom) - m_source.top);
        Fixed a = 0, b = 0, width = 0, height = 0;
        // These are the edges of the whole image relative to the left-top of the shown part.
        // Example: with source.left = 20, a source width of 100 and an image width of 150, they
        // lie at -20 and 130 pixels; shown 200 pixels wide, the factor dw / sw = 2 makes them -40
        // and 260.
        mapper->DPtoLPLength(a, ClampInt(-std::int64_t(m_source.left)));
        mapper->DPtoLPLength(b, ClampInt(-std::int64_t(m_source.top)));
        mapper->DPtoLPLength(width, dib->Width());
        mapper->DPtoLPLength(height, dib->Height());
        Fixed c = ClampInt(std::int64_t(a) + width);
        Fixed d = ClampInt(std::int64_t(b) + height);
        if (sw != 0 && sh != 0) {
            a = MulDiv(a, dw, sw);
            c = MulDiv(c, dw, sw);
            b = MulDiv(b, dh, sh);
            d = MulDiv(d, dh, sh);
        }
        // The limits hang on the shape's own rectangle, not the dragged copy, because m_source
        // still describes that rectangle until the drag completes.
        x = Between(x, std::int64_t(m_destination.left) + a, std::int64_t(m_destination.left) + c);
        y = Between(y, std::int64_t(m_destination.top) + b, std::int64_t(m_destination.top) + d);
    }

    // The proportions kept are those of the copy before this move.
    const Fixed W = WrapSub(r.right, r.left);
    const Fixed H = WrapSub(r.bottom, r.top);
    // A handle may be dragged past the opposite side, leaving the copy reversed; it stays so until
    // TrackComplete puts it in order.
    switch (h) {
    case 0: r.left = x, r.top = y; break;
    case 1: r.right = x, r.top = y; break;
    case 2: r.right = x, r.bottom = y; break;
    case 3: r.left = x, r.bottom = y; break;
    case 4: r.top = y; break;
    case 5: r.right = x; break;
    case 6: r.bottom = y; break;
    default: r.left = x; break;
    }
    // A zero side has no proportion to keep and would be the divisor below.
    if (!(track.m_shift || t.m_crop) || W == 0 || H == 0)
        return;
    const Fixed sx = MulDiv(WrapSub(r.right, r.left), kFixedOne, W);
    const Fixed sy = MulDiv(WrapSub(r.bottom, r.top), kFixedOne, H);
    if (h <= 3) {
        // The smaller ratio wins for both sides, and the corner opposite the handle stays fixed.
        // Example: 200 by 100 dragged to 300 by 120 gives the ratios 1.5 and 1.2, so the result is
        // 240 by 120.
        const Fixed s = std::min(sx, sy);
        const Fixed w = MulDiv(W, s, kFixedOne);
        const Fixed hh = MulDiv(H, s, kFixedOne);
        switch (h) {
        case 0: r.left = WrapSub(r.right, w), r.top = WrapSub(r.bottom, hh); break;
        case 1: r.right = WrapAdd(r.left, w), r.top = WrapSub(r.bottom, hh); break;
        case 2: r.right = WrapAdd(r.left, w), r.bottom = WrapAdd(r.top, hh); break;
        default: r.left = WrapSub(r.right, w), r.bottom = WrapAdd(r.top, hh); break;
        }
        return;
    }
    // A side grows the other way by half its change on each side.
    if (h == 4 || h == 6) {
        // Example: a 200 by 100 copy dragged to a height of 150 has sy = 1.5, so g = 0.5 * 0.5 *
        // 200 = 50 and the width becomes 300 about the same middle.
        const Fixed g = RoundHalfAway((sy / 65536.0 - 1.0) * 0.5 * W);
        r.left = WrapSub(r.left, g);
        r.right = WrapAdd(r.right, g);
    } else {
        const Fixed g = RoundHalfAway((sx / 65536.0 - 1.0) * 0.5 * H);
        r.top = WrapSub(r.top, g);
        r.bottom = WrapAdd(r.bottom, g);
    }
}

void CVQBitmap::TrackShowSize(CTrackContext& track)
{
    if (!track.m_pView)
        return;
    const LongRect& r = BitmapTrack(track).m_rect;
    // The differences keep their sign, so a copy dragged past its opposite side reads negative.
    track.m_pView->SetSizeField(0, kLabelX, WrapSub(r.right, r.left));
    track.m_pView->SetSizeField(1, kLabelY, WrapSub(r.bottom, r.top));
}

void CVQBitmap::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const LongRect& r = static_cast<const CBitmapTrackContext&>(track).m_rect;
    dc.MoveTo(r.GetCorner(3));
    for (int i = 0; i < 4; ++i)
        dc.LineTo(r.GetCorner(i));
}

void CVQBitmap::TrackComplete(CTrackContext& track)
{
    CBitmapTrackContext& t = BitmapTrack(track);
    // A normalised copy is used, so both the stored rectangle and the cropped source are worked
    // out from ordered sides.
    LongRect r = t.m_rect;
    r.Normalize();
    const CMapper* mapper = TrackMapper(t);
    if (t.m_crop && mapper) {
        // The same pixels stay at the same scale: the new sides, measured
        // from the old rectangle's corner in pixels of the view, in pixels
        // of the image.
        RECT shown;
        mapper->LPtoDPRect(shown, m_destination);
        const int dw = ClampInt(std::int64_t(shown.right) - shown.left);
        const int dh = ClampInt(std::int64_t(shown.bottom) - shown.top);
        const int sw = ClampInt(std::int64_t(m_source.right) - m_source.left);
        const int sh = ClampInt(std::int64_t(m_source.bottom) - m_source.top);
        if (dw != 0 && dh != 0) {
            // Turns a side's distance from the old corner into image pixels. Example: 100 source
            // pixels shown over 200 view pixels, with source.left = 20: a left side moved 50 view
            // pixels inward gives 50 * 100 / 200 = 25, so the source now starts at 45.
            auto along = [&](Fixed side, Fixed origin, LONG start, int pixels, int shownPixels) {
                const int offset = MulDiv(mapper->LPtoDPLength(WrapSub(side, origin)), pixels, shownPixels);
                return ClampInt(std::int64_t(start) + offset);
            };
            m_source = {along(r.left, m_destination.left, m_source.left, sw, dw),
                        along(r.top, m_destination.top, m_source.top, sh, dh),
                        along(r.right, m_destination.left, m_source.left, sw, dw),
                        along(r.bottom, m_destination.top, m_source.top, sh, dh)};
        }
    }
    // Must follow the crop, which measures from the old rectangle, and precede UpdateExtents,
    // since CalcExtents returns this member.
    m_destination = r;
    UpdateExtents();
}

// ---------------------------------------------------------------------------
// Measurements and links

long double CVQBitmap::GetWidthMeasure(const ScalePair& scale) const
{
    return GetExtentWidth(scale);
}

long double CVQBitmap::GetHeightMeasure(const ScalePair& scale) const
{
    return GetExtentHeight(scale);
}

void CVQBitmap::CollectHandleHit(std::vector<UINT>&, std::vector<CVQShape*>&, const POINT&, const CMapper&) {}
