// The shape base: members, information fields, datum and extents,
// attributes. Its ties to the index, the attached label and the edges, with
// the archive form and the deep copy that carry the label: VQShapeTies.cpp.

#include "model/VQShape.h"

#include "model/PenChanges.h"

#include "kernel/DrawingTables.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Gdi.h"
#include "platform/PackedFields.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <limits>
#include <utility>

IMPLEMENT_SERIAL(CVQShape, CObject, 1)

namespace {

// The records the base answers for attributes it does not have. Built on
// first use; callers only read them.
const FillModel& NoFill()
{
    // A static outlives the callers that hold the reference, and the language makes its first
    // construction safe between threads.
    static const FillModel fill;
    return fill;
}

const ParallelAttr& DefaultParallelAttr()
{
    static const ParallelAttr attr(kPaintNone);
    return attr;
}

const TextParams& DefaultTextParams()
{
    static const TextParams params;
    return params;
}

} // namespace

CVQShape::CVQShape() = default;

// ---------------------------------------------------------------------------
// Information fields

void CVQShape::GetInfo(CString& f1, CString& f2, CString& f3, CString& f4, CString& f5) const
{
    f1 = m_info[0];
    f2 = m_info[1];
    f3 = m_info[2];
    f4 = m_info[3];
    f5 = m_info[4];
}

void CVQShape::SetInfo(const CString& f1, const CString& f2, const CString& f3, const CString& f4,
                       const CString& f5)
{
    m_info = InfoFields(f1, f2, f3, f4, f5);
}

bool CVQShape::HasAreaLabel() const
{
    // An attached label alone is not enough, since a dimension's value text is attached in the
    // same way.
    return HasArea() && m_pLabel != nullptr;
}

// ---------------------------------------------------------------------------
// Datum and extents

bool CVQShape::IsClosed() const
{
    // Being open is the default: such a shape accepts end marks in SetPenModelMasked and makes
    // room for them in InflateForPenAt. A closed kind must override this.
    return false;
}

int CVQShape::GetDefaultDatumCode() const
{
    return 0;
}

LongPoint CVQShape::GetDefaultDatumPoint() const
{
    return GetShapePoint(0);
}

LongPoint CVQShape::GetCenterPoint() const
{
    const int n = GetNumShapePoints();
    // Returning here also keeps the division below from meeting a count of 0.
    if (n <= 0)
        return kZeroLongPoint;
    // Sums are kept as doubles because a few large coordinates could overflow a 32-bit Fixed.
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < n; ++i) {
        const LongPoint p = GetShapePoint(i);
        x += p.x;
        y += p.y;
    }
    const double scale = 1.0 / n;
    return {TruncateToInt(x * scale), TruncateToInt(y * scale)};
}

LongPoint CVQShape::GetDatum() const
{
    return m_datum;
}

void CVQShape::SetDatumPoint(const LongPoint& point)
{
    // The members are set directly because SetDatumCode takes -1 as a request for the default and
    // would drop the point.
    m_datumCode = kDatumCustom;
    m_datum = point;
}

// Resolves the code, then derives the point from it. On a shape of four points, code 7 is past the
// last and gives way to the default, which is point 0 unless the kind overrides it.
void CVQShape::SetDatumCode(std::int16_t code)
{
    int resolved = code;
    // -1 and -3 ask for the default, as does an index past the last point;
    // so does any other negative code, which only a damaged file holds.
    if (resolved != kDatumCenter && (resolved < 0 || resolved >= GetNumShapePoints())) {
        // When the default is itself custom, no later branch sets the datum, so its point is
        // fetched here.
        resolved = GetDefaultDatumCode();
        if (resolved == kDatumCustom)
            m_datum = GetDefaultDatumPoint();
    }
    if (resolved == kDatumCenter)
        m_datum = GetCenterPoint();
    else if (resolved != kDatumCustom)
        m_datum = GetShapePoint(resolved);
    // What is stored is the resolved code, not the requested one, so RefreshDatum later follows
    // the point actually chosen.
    m_datumCode = std::int16_t(resolved);
}

// Changes the code but not the stored point, unlike SetDatumCode, which would move the datum to
// the default. Code 9 on a shape of four points becomes -1; -1 and -2 pass unchanged.
void CVQShape::DropDanglingDatumCode()
{
    if (m_datumCode < kDatumCenter || m_datumCode >= GetNumShapePoints())
        if (m_datumCode != kDatumCenter && m_datumCode != kDatumCustom)
            m_datumCode = kDatumCustom;
}

// The custom case is tested against the cached extents, so these must be current before the call.
void CVQShape::RefreshDatum()
{
    // Passing the code through SetDatumCode again recomputes the point from the changed geometry;
    // a custom code must not go that way, or it would be replaced by the default.
    if (m_datumCode != kDatumCustom)
        SetDatumCode(m_datumCode);
    else if (!m_extents.Contains(m_datum))
        SetDatumCode(kDatumDefault);
}

LongRect CVQShape::CalcExtents() const
{
    LongRect r = kEmptyStartLongRect;
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        r.UnionPoint(GetShapePoint(i));
    return r;
}

void CVQShape::InflateForPen(LongRect& rect) const
{
    InflateForPenAt(rect, m_pen.Position());
}

// The position is a parameter so that a kind can ask for the growth of a position other than its
// pen's own.
void CVQShape::InflateForPenAt(LongRect& rect, PenPosition position) const
{
    Fixed d = 0;
    const BYTE code = m_pen.m_widthCode;
    // A pen lying inside the outline paints nothing beyond it, and the quarter code adds nothing
    // at any position.
    if (position != kPenInside && code != PenModel::kWidthQuarter) {
        // Kept as the program has always had them: the hairline code grows by
        // three quarters of a point and the three-quarter code by half.
        if (code == PenModel::kWidthHairline)
            d = 0xC000;
        else if (code == PenModel::kWidthThreeQuarter)
            d = 0x8000;
        else
            d = IntToFixed(code & 0x1F);
        // A centred pen has half its width outside the outline: a plain code whose low five bits
        // give 4 grows each side by 2 points.
        if (position == kPenCentred)
            d >>= 1;
    }
    rect.left = WrapSub(rect.left, d);
    rect.top = WrapSub(rect.top, d);
    rect.right = WrapAdd(rect.right, d);
    rect.bottom = WrapAdd(rect.bottom, d);
    if (IsClosed())
        return;
    InflateForEndMarks(rect);
}

void CVQShape::UpdateExtents()
{
    // The new extents are stored before the notification, so whatever it leads to finds them in
    // place.
    m_extents = CalcExtents();
    NoteGeometryChanged();
}

LongRect CVQShape::GetExtents() const
{
    return m_extents;
}

void CVQShape::SetExtents(const LongRect& rect)
{
    m_extents = rect;
    NoteGeometryChanged();
}

LongPoint CVQShape::GetExtentsCenter() const
{
    // Adding half the difference to the near edge avoids the overflow that left + right could
    // cause for far-off coordinates. Edges at 10 and 21 give 10 + 5 = 15, the shift rounding down.
    return {WrapAdd(m_extents.left, WrapSub(m_extents.right, m_extents.left) >> 1),
            WrapAdd(m_extents.top, WrapSub(m_extents.bottom, m_extents.top) >> 1)};
}

// ---------------------------------------------------------------------------
// Attributes

const PenModel& CVQShape::GetPenModel() const
{
    return m_pen;
}

void CVQShape::SetPenModel(const PenModel& pen)
{
    // The full mask still goes through the end mark check, so a closed shape keeps its own marks;
    // the refusal is not reported from here.
    SetPenModelMasked(pen, 0xFF);
}

bool CVQShape::SetPenModelMasked(const PenModel& pen, int mask)
{
    bool result = true;
    constexpr int kMarks = PenModel::kMaskStartMark | PenModel::kMaskEndMark;
    // Only the mark bits are dropped. With mask 0xFF on a closed shape the rest of the pen is
    // copied and the answer is still false.
    if ((mask & kMarks)
        && (IsClosed() || IsRadial() || IsParallel() || IsAssociativeDimension())) {
        mask &= ~kMarks;
        result = false;
    }
    // When marks were all that was asked for and they were refused, nothing is left to copy, so
    // neither the change count nor the extents are touched.
    if (mask & 0xFF) {
        m_pen.CopyMasked(pen, BYTE(mask));
        NotePenChange();
        UpdateExtents();
    }
    return result;
}

void CVQShape::CopyPenModelFrom(const PenModel& pen)
{
    // This path copies end marks even onto a closed shape, so the caller answers for their suiting
    // it.
    m_pen = pen;
    NotePenChange();
}

namespace {

// One count serves all shapes. Comparing two readings tells whether a change was noted in between,
// but not which shape it belonged to.
std::atomic<std::uint64_t> g_penChanges{0};

}  // namespace

std::uint64_t PenChangeCount()
{
    // Acquire pairs with the release in NotePenChange: a thread that sees a new count also sees
    // what was written before it was raised.
    return g_penChanges.load(std::memory_order_acquire);
}

void NotePenChange()
{
    // The increment is atomic, so changes noted at the same moment are all counted. Callers change
    // the pen first and then call this.
    g_penChanges.fetch_add(1, std::memory_order_acq_rel);
}

bool CVQShape::IsFilled() const
{
    return false;
}

const FillModel& CVQShape::GetFillModel() const
{
    return NoFill();
}

void CVQShape::SetFillModel(const FillModel&) {}

bool CVQShape::GetFillRegion(CRgn&, CDrawContext&) const
{
    return false;
}

void CVQShape::SetFillModelMasked(const FillModel& fill, int mask)
{
    // The change is made on a copy, since GetFillModel may return the shared record of no fill. A
    // kind that overrides the getter and the setter gets masked changes from here without more
    // code.
    FillModel local = GetFillModel();
    local.CopyMasked(fill, BYTE(mask));
    SetFillModel(local);
}

void CVQShape::SetFillOpacity(int) {}

bool CVQShape::GetFillOpacity(int&) const
{
    return false;
}

bool CVQShape::IsParallel() const
{
    return false;
}

const ParallelAttr& CVQShape::GetParallelAttr() const
{
    return DefaultParallelAttr();
}

void CVQShape::SetParallelAttr(const ParallelAttr&) {}

bool CVQShape::HasTextParams(int) const
{
    return false;
}

const TextParams& CVQShape::GetTextParams() const
{
    return DefaultTextParams();
}

void CVQShape::SetTextParams(const TextParams&) {}

void CVQShape::ApplyTextParams(const TextParams&, int, CDrawContext*) {}

// Rewrites the value in place, and only for a colour paint that holds a palette index; plain RGB
// values and other paint kinds stay as they are.
void CVQShape::ResolvePaletteColor(const DrawingTables& doc, BYTE kind, std::int32_t& value)
{
    if (kind == kPaintColor && IsPaletteIndex(COLORREF(value)))
        value = std::int32_t(doc.m_palette.ResolveColor(COLORREF(value)));
}

void CVQShape::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    // Only the pen is resolved here, so a kind with a fill has to resolve that colour in its own
    // override.
    ResolvePaletteColor(doc, m_pen.m_kind, m_pen.m_value);
    if (convertPatterns)
        ConvertPenPattern(doc);
}

// ---------------------------------------------------------------------------
// Shape points, handles and edges

bool CVQShape::IsRadial() const
{
    // A kind that answers true should also supply the centre and the radii, which are (0, 0) here.
    // The answer also makes SetPenModelMasked refuse end marks.
    return false;
}

LongPoint CVQShape::GetRadialCenter() const
{
    return kZeroLongPoint;
}

LongPoint CVQShape::GetRadii() const
{
    return kZeroLongPoint;
}

int CVQShape::GetNumShapePoints() const
{
    // With no points, the searches return -1, the centre is (0, 0) and no handles are offered.
    return 0;
}

LongPoint CVQShape::GetShapePoint(int) const
{
    return kZeroLongPoint;
}

void CVQShape::SetShapePoint(int, const LongPoint&) {}

int CVQShape::FindShapePoint(const LongPoint& point) const
{
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i)
        if (IsNearPoint(GetShapePoint(i), point))
            return i;
    return -1;
}

LongPoint CVQShape::GetFirstShapePoint() const
{
    return GetShapePoint(0);
}

LongPoint CVQShape::GetLastShapePoint() const
{
    // Without any points the index passed is -1, which the base GetShapePoint answers with (0, 0).
    return GetShapePoint(GetNumShapePoints() - 1);
}

int CVQShape::GetNumHandles() const
{
    // A kind with handles beyond its shape points overrides this and GetHandle together, as the
    // rounded rectangle does for its radius handle.
    return GetNumShapePoints();
}

LongPoint CVQShape::GetHandle(int index) const
{
    return GetShapePoint(index);
}

int CVQShape::GetNumEdges() const
{
    return 0;
}

// The output point is written only on a hit, so after -1 the caller's value is unchanged. The last
// argument plays no part in the base.
int CVQShape::FindShapePointInRect(LongPoint& out, const LongRect& rect, std::int16_t) const
{
    const int n = GetNumShapePoints();
    for (int i = 0; i < n; ++i) {
        const LongPoint p = GetShapePoint(i);
        if (rect.Contains(p)) {
            out = p;
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Hooks that only some kinds fill in

void CVQShape::ApplyDimFormat(const CMapper&) {}

bool CVQShape::CanSmooth() const
{
    return false;
}

void CVQShape::Smooth() {}

bool CVQShape::IsSmoothed() const
{
    return false;
}

void CVQShape::Unsmooth() {}

bool CVQShape::CanDecompose() const
{
    return false;
}

void CVQShape::Decompose(std::vector<CVQShape*>&) const {}

bool CVQShape::PrepareVertexEdit(CVQShape*&)
{
    return false;
}

int CVQShape::FindVertexInsertion(const POINT&, const CMapper&)
{
    return -1;
}

bool CVQShape::CanDeleteVertex() const
{
    return false;
}

void CVQShape::DeleteVertex(int, CVQShape*&) {}

std::unique_ptr<CTrackContext> CVQShape::CreateTrackContext(int, const TrackRotation*, const CMapper&)
{
    // With no record there is nothing to track, which is why the tracking methods below can be
    // empty.
    return nullptr;
}

void CVQShape::TrackMove(Fixed, Fixed, CTrackContext&) {}

void CVQShape::TrackShowSize(CTrackContext&) {}

void CVQShape::TrackDraw(CDrawContext&, const CTrackContext&) const {}

void CVQShape::TrackComplete(CTrackContext&) {}

int CVQShape::CountShapes() const
{
    return 1;
}
