/*
 * Interactive tools for linear, radial and angular dimensions. Each sketcher owns a preview
 * dimension whose geometry is refilled from the tracked points as the pointer moves; Draw paints
 * from that geometry, Cancel drops the preview, and Complete releases it to the document through
 * AddDimension. The linear tool needs a second point and the angular tool a second edge before the
 * preview exists, while the radial tool builds it in Begin. Shift and Alt are sampled in the
 * constructors for use in Complete, because during tracking the same keys can mean something else.
 */
#include "tools/DimSketchers.h"

#include "dims/DimArithmetic.h"
#include "dims/VQAngularDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "model/Edge.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"
#include "tools/ToolMistakes.h"
#include "tools/ToolViewServices.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Size read-out label kinds.
constexpr int kLabelAngle = -1;   // "A° = "
constexpr int kLabelX = 1;        // "X = "
constexpr int kLabelY = 2;        // "Y = "
constexpr int kLabelAlong = 7;    // "Along = "
constexpr int kLabelPerpn = 8;    // "Perpn = "

// The datum code every new object takes: its default datum.
constexpr std::int16_t kDefaultDatum = -3;
// The pen width of a dimension drawn with Shift held at the start.
constexpr BYTE kShiftPenWidth = 129;

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

// |a - b| of two coordinates, as a 16.16 value; a distance beyond the range
// of a value keeps its largest.
Fixed AbsDistance(Fixed a, Fixed b)
{
    // The subtraction runs in 64 bits, since two 32-bit coordinates can lie further apart than a
    // Fixed can hold.
    const std::int64_t d = std::llabs(std::int64_t(a) - b);
    return d > INT32_MAX ? INT32_MAX : Fixed(d);
}

POINT ToPixels(const CMapper& mapper, const LongPoint& p)
{
    POINT out;
    mapper.LPtoDPPoint(out, p);
    return out;
}

// The target mark the line tool shows at a measured point.
void DrawTargetMark(CDC* dc, const CMapper& mapper, const LongPoint& point)
{
    const POINT p = ToPixels(mapper, point);
    // Offsets are in pixels, so the mark keeps its size at every zoom. By the GDI rule a line
    // leaves out its last pixel, so ending at 6 draws strokes from -5 to +5.
    dc->MoveTo(p.x - 5, p.y - 5);
    dc->LineTo(p.x + 6, p.y + 6);
    dc->MoveTo(p.x + 5, p.y - 5);
    dc->LineTo(p.x - 6, p.y + 6);
    dc->Ellipse(RECT{p.x - 4, p.y - 4, p.x + 5, p.y + 5});
}

void DrawSegment(CDC* dc, const CMapper& mapper, const LongPoint& a, const LongPoint& b)
{
    if (a == b)
        return;
    dc->MoveTo(ToPixels(mapper, a));
    dc->LineTo(ToPixels(mapper, b));
}

// The outline of the value text being placed.
void DrawLabelOutline(CDC* dc, IToolViewServices& view, const CVQAssocDim& dim)
{
    CVQDimStr* label = dim.GetDimStr();
    if (!label)
        return;
    CDrawContext context(dc, &view.GetMapper(), view.GetDrawingTables());
    context.m_pDimStandard = &dim.m_standard;
    label->DrawOutline(context);
}

// The last steps every dimension tool shares: the document's pen (width
// 129 with Shift held at the start), the document's fill behind the value
// text, extents, the default datum, frontmost on the active layer and
// selected.
void AddDimension(IToolViewServices& view, CVQAssocDim* dim, bool shiftAtStart, bool extendSelection)
{
    CSolvaneDoc* doc = view.GetDocument();
    PenModel pen = doc->DefaultPen();
    if (shiftAtStart)
        pen.m_widthCode = kShiftPenWidth;
    // The fill goes on the label, the pen on the dimension itself; a dimension without a label
    // simply skips this.
    if (CVQDimStr* label = dim->GetDimStr())
        label->SetFillModel(doc->DefaultFill());
    dim->SetPenModel(pen);
    dim->UpdateExtents();
    dim->SetDatumCode(kDefaultDatum);
    // From here the document holds the shape. Callers have already released it from their preview
    // pointer, and it is selected only after it has been added.
    doc->AddShape(dim, nullptr);
    view.SelectShape(dim, extendSelection, false);
}

}  // namespace

// ==== linear dimensions ==========================================================================

CLineDimSketcher::CLineDimSketcher(const DimStandard& standard, const DimFormat& format, int chainMode, int kind,
                                   const CEdge* edge)
    : m_standard(standard), m_format(format), m_chainMode(chainMode), m_kind(kind)
{
    // Read once here and used in Complete: Shift selects the special pen width, Alt turns the
    // witness lines off. Update reads Shift afresh for another purpose.
    m_shiftAtStart = Held(VK_SHIFT);
    m_altAtStart = Held(VK_MENU);
    if (kind == kPerpendicular && edge) {
        // The tool may outlive the pick (a chain), so it keeps its own copy.
        m_pEdge = edge->Clone();
        // The measuring direction stands at a right angle to the edge: an edge at 0 degrees gives
        // 90.
        const LongPoint v = edge->m_end - edge->m_start;
        m_angle = NormalizeFixedAngle(WrapAdd(VectorToFixedAngle(v), kAngle90));
    }
}

CLineDimSketcher::~CLineDimSketcher() = default;

void CLineDimSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_placed = false;
    m_pPreview.reset();
    // Set by an earlier Complete in a chain mode. This press is then already the second point, and
    // AddPoint places it at once. With points at x = 0 and 10 and a new press at 25, a horizontal
    // chained dimension measures 10 to 25, the other mode 0 to 25.
    if (m_continuing) {
        if (m_chainMode == kChainChained) {
            // Both values belong to the previous dimension and must be saved first: m_p2 is
            // overwritten below, and m_pd inside AddPoint.
            m_p1 = m_p2;
            m_savedPd = m_pd;
        } else {
            m_p1 = m_chainFirst;
        }
        m_p2 = start;
        AddPoint(start);
        return;
    }
    m_p1 = start;
    m_chainFirst = start;
    m_p2 = start;
    if (m_kind == kPerpendicular)
        m_pView->SetPointSnapMode(PointSnapMode::ObjectsOrGrid);
}

SketchEvent CLineDimSketcher::ClassifyEvent()
{
    // Points come from presses alone, so dragging and releasing gives nothing. The second press of
    // a double click arrives as WM_LBUTTONDBLCLK and is ignored, so it cannot also place the
    // dimension.
    switch (m_msg.message) {
    case WM_MOUSEMOVE:
        return SketchEvent::Update;
    case WM_LBUTTONDOWN:
        return m_placed ? SketchEvent::Complete : SketchEvent::AddPoint;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return SketchEvent::Ignore;
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CLineDimSketcher::Update(const LongPoint& point)
{
    // Two phases share this method: until AddPoint sets m_placed the pointer moves the second
    // measured point, afterwards it moves the dimension line.
    if (!m_placed) {
        m_p2 = point;
        switch (m_kind) {
        case kHorizontal:
            m_pView->SetSizeField(0, kLabelX, AbsDistance(m_p2.x, m_p1.x));
            break;
        case kVertical:
            m_pView->SetSizeField(0, kLabelY, AbsDistance(m_p2.y, m_p1.y));
            break;
        case kAligned:
            m_pView->SetSizeField(0, kLabelAlong, FixedVectorLength(m_p2 - m_p1));
            m_angle = FixedAngleBetweenPoints(m_p1, m_p2);
            m_pView->SetSizeField(1, kLabelAngle, m_angle);
            break;
        default:
            m_pView->SetSizeField(0, kLabelPerpn, AbsDistance(RotatePointAbout(m_p2, m_angle, m_p1).x, m_p1.x));
            m_pView->SetSizeField(1, kLabelAngle, m_angle);
            break;
        }
        return;
    }
    m_pd = point;
    // Chained dimensions in a row: Shift keeps the previous dimension line.
    if (m_continuing && m_chainMode == kChainChained && Held(VK_SHIFT)) {
        // A horizontal dimension line is held by its y and a vertical one by its x; the other
        // kinds follow the pointer even with Shift.
        if (m_kind == kHorizontal)
            m_pd.y = m_savedPd.y;
        else if (m_kind == kVertical)
            m_pd.x = m_savedPd.x;
    }
    PlacePreview();
    switch (m_kind) {
    case kHorizontal:
        m_pView->SetSizeField(1, kLabelY, AbsDistance(m_pd.y, m_p1.y));
        break;
    case kVertical:
        m_pView->SetSizeField(1, kLabelX, AbsDistance(m_pd.x, m_p1.x));
        break;
    case kAligned:
        m_pView->SetSizeField(0, kLabelPerpn, AbsDistance(RotatePointAbout(m_pd, m_angle, m_p1).x, m_p1.x));
        break;
    default:
        break;
    }
}

// Ends the first phase, either on the second press or straight from Begin when a chain goes on. It
// builds the preview that PlacePreview, Draw and Complete depend on; without it they do nothing or
// give up.
void CLineDimSketcher::AddPoint(const LongPoint& point)
{
    m_placed = true;
    m_pView->SetCursorHint(kHintAnchor);
    m_p2 = point;
    // The dimension line starts on the second point until the first move.
    m_pd = point;
    if (m_kind == kAligned)
        m_angle = VectorToFixedAngle(m_p2 - m_p1);
    const CSolvaneDoc* doc = m_pView->GetDocument();
    m_pPreview = std::make_unique<CVQLineDim>(m_standard, m_format, doc->DefaultDimEndMarks()[0], doc->DefaultDimEndMarks()[1],
                                              m_kind, m_kind == kAligned || m_kind == kPerpendicular ? m_angle : 0);
    LineDimGeometry& g = m_pPreview->m_geometry;
    g.m_p0 = m_p1;
    g.m_anchor2 = m_p2;
    g.m_location = m_pd;
    // The value is fixed from here on: the length of the dimension line.
    m_pPreview->CalcPoints(m_pView->GetMapper());
    // Must follow CalcPoints, which supplies the dimension line being measured. PlacePreview later
    // moves the line without coming back here.
    m_pPreview->UpdateMeasureText(*m_pView);
}

void CLineDimSketcher::PlacePreview()
{
    if (!m_pPreview)
        return;
    // Only the location changes while placing; the measured points stay as AddPoint set them.
    m_pPreview->m_geometry.m_location = m_pd;
    m_pPreview->ApplyDimFormat(m_pView->GetMapper());
}

void CLineDimSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    DrawTargetMark(dc, mapper, m_p1);
    if (!m_placed || !m_pPreview)
        return;
    DrawTargetMark(dc, mapper, m_p2);
    const LineDimGeometry& g = m_pPreview->m_geometry;
    DrawSegment(dc, mapper, g.m_witness1Start, g.m_witness1End);
    DrawSegment(dc, mapper, g.m_witness2Start, g.m_witness2End);
    POINT line[4];
    int count = 0;
    line[count++] = ToPixels(mapper, g.m_dimStart);
    line[count++] = ToPixels(mapper, g.m_dimEnd);
    // The polyline has two to four points. The extension is added when it leaves the end of the
    // dimension line, and the leader only when there is an extension for it to continue.
    if (!(g.m_extensionEnd == g.m_dimEnd)) {
        line[count++] = ToPixels(mapper, g.m_extensionEnd);
        if (!(g.m_leaderEnd == g.m_extensionEnd))
            line[count++] = ToPixels(mapper, g.m_leaderEnd);
    }
    dc->Polyline(line, count);
    DrawLabelOutline(dc, *m_pView, *m_pPreview);
}

void CLineDimSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    CSketcher::Cancel(dc, point);
    m_pPreview.reset();
    m_pView->SetCursorHint(kHintFirstPoint);
}

bool CLineDimSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    // No second point was given, so there is nothing to add and no undo step is recorded.
    if (!m_pPreview)
        return false;
    m_pView->RecordUndoStep(kUndoCreation);
    // Ownership leaves the sketcher here; m_pPreview is empty afterwards, and the raw pointer goes
    // on to AddDimension.
    CVQLineDim* dim = m_pPreview.release();
    if (m_altAtStart)
        dim->m_format.m_witnessLines = false;
    // Laid out again so that the witness line setting changed just above takes effect.
    dim->ApplyDimFormat(m_pView->GetMapper());
    // m_continuing is still false for the first dimension of a chain, so the later ones are passed
    // on as extending the selection.
    AddDimension(*m_pView, dim, m_shiftAtStart, m_continuing);
    if (m_pView->LinksNewDimensions()) {
        const CMapper& mapper = m_pView->GetMapper();
        if (m_kind == kPerpendicular) {
            // A chained dimension starts at the previous one's second point,
            // which does not lie on the picked edge.
            if (m_pEdge && !(m_continuing && m_chainMode == kChainChained))
                m_pView->LinkDimensionToEdge(dim, 0, m_pEdge.get(), false);
        } else {
            // The other kinds link by position: whatever vertices lie at the pixels of the two
            // measured points.
            m_pView->LinkVerticesAt(ToPixels(mapper, m_p1), true, false);
            m_pView->LinkVerticesAt(ToPixels(mapper, m_p2), true, false);
        }
    }
    // Set only now, because AddDimension and the edge link above must know whether this dimension
    // itself continued a chain. The next Begin reads it.
    if (m_chainMode != kChainSingle)
        m_continuing = true;
    m_pView->SetCursorHint(kHintFirstPoint);
    return true;
}

// ==== radius and diameter ========================================================================

CRadialDimSketcher::CRadialDimSketcher(const DimStandard& standard, const DimFormat& format, CVQShape* shape,
                                       bool diameter)
    : m_standard(standard), m_format(format), m_diameter(diameter), m_pShape(shape)
{
    // Sampled before tracking starts; during the sketch Shift constrains the pointer in
    // ConstrainPoint instead. The shape passed in is used again up to Complete, so it must stay
    // alive until then.
    m_shiftAtStart = Held(VK_SHIFT);
    m_altAtStart = Held(VK_MENU);
}

CRadialDimSketcher::~CRadialDimSketcher() = default;

LongPoint CRadialDimSketcher::ConstrainPoint(const LongPoint& point)
{
    // The 45-degree steps are counted from the centre of the circle, not from the point pressed.
    if (m_pShape && Held(VK_SHIFT))
        return ConstrainTo45Degrees(point, m_pShape->GetRadialCenter());
    return point;
}

void CRadialDimSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_pView->SetCursorHint(kHintAnchor);
    if (!m_pShape)
        return;
    // A first value only: for an ellipse, Update replaces it when the pointer lies nearer the
    // other axis.
    m_radius = m_pShape->GetRadii().x;
    CSolvaneDoc* doc = m_pView->GetDocument();
    m_pPreview = std::make_unique<CVQRadialDim>(m_standard, m_format, doc->DefaultDimEndMarks()[0], doc->DefaultDimEndMarks()[1],
                                                m_diameter ? CVQRadialDim::kDiameter : CVQRadialDim::kRadius,
                                                m_pShape->GetRadialCenter(), m_radius, start);
    if (CVQDimStr* label = m_pPreview->GetDimStr())
        label->ApplyTextParams(doc->DefaultText(), 1, nullptr);
    // Forces the value text to be written once. The preview must already exist, since Relayout,
    // reached through Update, returns early without it.
    m_textStale = true;
    Update(start);
}

SketchEvent CRadialDimSketcher::ClassifyEvent()
{
    // The dimension is already being placed when tracking begins, so the next press finishes it
    // and a release means nothing.
    switch (m_msg.message) {
    case WM_LBUTTONDOWN:
        return SketchEvent::Complete;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return SketchEvent::Ignore;
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CRadialDimSketcher::Update(const LongPoint& point)
{
    m_pd = point;
    if (!m_pShape)
        return;
    const LongPoint radii = m_pShape->GetRadii();
    if (radii.x != radii.y) {
        // An ellipse is measured along one of its axes: the one whose
        // 45-degree sectors hold the pointer, in the ellipse's own frame.
        const LongPoint c = m_pShape->GetRadialCenter();
        const Fixed r = m_pShape->m_rotation;
        // Turned back by the ellipse's rotation, so its axes lie along x and y. Negating through
        // unsigned avoids signed overflow.
        LongPoint q = RotatePointAbout(point, NormalizeFixedAngle(Fixed(0u - std::uint32_t(r))), c);
        const Fixed a = VectorToFixedAngle(q - c);
        // The sector limits fall to the horizontal axis on one side: exactly 45 degrees is
        // horizontal, 46 to 135 vertical, 136 to 225 horizontal again. An ellipse turned by 30
        // degrees with the pointer at 80 gives 50 in its own frame, so the y radius is measured.
        const bool vertical = (a > 45 * kFixedOne && a <= 135 * kFixedOne)
                              || (a > 225 * kFixedOne && a <= 315 * kFixedOne);
        const Fixed radius = vertical ? radii.y : radii.x;
        // Drops the pointer onto the chosen axis, so the dimension line runs along it through the
        // centre.
        if (vertical)
            q.x = c.x;
        else
            q.y = c.y;
        // The text depends on the radius, not on the pointer, so it is rewritten only when the
        // axis changes the value.
        if (radius != m_radius) {
            m_radius = radius;
            m_textStale = true;
        }
        // Back from the ellipse's frame to the document's.
        m_pd = RotatePointAbout(q, r, c);
    }
    Relayout();
}

void CRadialDimSketcher::Relayout()
{
    if (!m_pPreview)
        return;
    m_pPreview->m_geometry.m_radius = m_radius;
    m_pPreview->m_geometry.m_location = m_pd;
    // The layout follows every move; the text below waits for m_textStale, which is set in Begin
    // and on a change of axis.
    m_pPreview->ApplyDimFormat(m_pView->GetMapper());
    if (m_textStale) {
        m_pPreview->UpdateMeasureText(*m_pView);
        m_textStale = false;
    }
}

void CRadialDimSketcher::Draw(CDC* dc)
{
    if (!m_pPreview)
        return;
    const CMapper& mapper = m_pView->GetMapper();
    const RadialDimGeometry& g = m_pPreview->m_geometry;
    const LongPoint points[] = {g.m_dimStart, g.m_dimEnd, g.m_extensionEnd, g.m_leaderEnd};
    POINT line[4];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        // Skips a point equal to the one before it, so absent parts leave no zero-length pieces.
        // If all four coincide, count stays at 1 and no line is drawn.
        if (i > 0 && points[i] == points[i - 1])
            continue;
        line[count++] = ToPixels(mapper, points[i]);
    }
    if (count > 1)
        dc->Polyline(line, count);
    DrawLabelOutline(dc, *m_pView, *m_pPreview);
}

void CRadialDimSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    CSketcher::Cancel(dc, point);
    m_pPreview.reset();
    m_pView->SetCursorHint(kHintClickCircleOrArc);
}

bool CRadialDimSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    // Set before the preview test, so the hint returns to picking even when nothing is made.
    m_pView->SetCursorHint(kHintClickCircleOrArc);
    if (!m_pPreview)
        return false;
    m_pView->RecordUndoStep(kUndoCreation);
    CVQRadialDim* dim = m_pPreview.release();
    if (m_altAtStart)
        dim->m_format.m_witnessLines = false;
    dim->ApplyDimFormat(m_pView->GetMapper());
    AddDimension(*m_pView, dim, m_shiftAtStart, false);
    // Linked last, once the dimension is in the document.
    if (m_pView->LinksNewDimensions())
        m_pView->LinkDimensionToShape(m_pShape, dim);
    return true;
}

// ==== angles =====================================================================================

CAngularDimSketcher::CAngularDimSketcher(const DimStandard& standard, const DimFormat& format,
                                         const CEdge& firstEdge, IToolMistakes* mistakes)
    : m_standard(standard), m_format(format), m_pFirstEdge(firstEdge.Clone()), m_pMistakes(mistakes)
{
    m_shiftAtStart = Held(VK_SHIFT);
    m_altAtStart = Held(VK_MENU);
}

CAngularDimSketcher::~CAngularDimSketcher() = default;

void CAngularDimSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    // Where the first edge was clicked. AddPoint needs it to tell which side of the vertex is
    // meant, then replaces it with a point on the edge.
    m_p1 = start;
    m_pView->SetCursorHint(kHintSecondLineOrEdge);
}

SketchEvent CAngularDimSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_MOUSEMOVE:
        // Nothing follows the pointer until the second edge is picked.
        return m_picked ? SketchEvent::Update : SketchEvent::Ignore;
    case WM_LBUTTONDOWN: {
        if (m_picked)
            return SketchEvent::Complete;
        CSolvaneDoc* doc = m_pView->GetDocument();
        CLayer* layer = doc ? doc->GetActiveLayer() : nullptr;
        const POINT origin = m_pView->GetScrollOrigin(true);
        // The message position is relative to the window; adding the scroll origin gives the page
        // pixels that the searches take.
        const POINT page{m_msg.pt.x + origin.x, m_msg.pt.y + origin.y};
        const CMapper& mapper = m_pView->GetMapper();
        CVQShape* shape = layer ? layer->FindShapeAt(page, mapper, true, true, nullptr) : nullptr;
        std::unique_ptr<CEdge> edge = shape ? shape->FindEdgeAt(page, mapper) : nullptr;
        // A miss and a curved edge are treated alike: the error is counted, or a beep sounds
        // without a counter, and the tool keeps waiting for a straight edge.
        if (!edge || edge->m_kind != CEdge::kStraight) {
            if (m_pMistakes)
                m_pMistakes->CountMistake(kMsgSelectEdge);
            else
                MessageBeep(MB_ICONERROR);
            return SketchEvent::Ignore;
        }
        // An edge makes no angle with itself, so picking the first one again ends the sketch.
        if (m_pFirstEdge && edge->IsEqual(*m_pFirstEdge))
            return SketchEvent::Cancel;
        if (m_pMistakes)
            m_pMistakes->ResetMistakes();
        // The dimension's point snaps from now on.
        m_nFlags &= ~TrackFlags::NoSnap;
        // Stored before the event is returned, because AddPoint does nothing useful without both
        // edges.
        m_pSecondEdge = std::move(edge);
        return SketchEvent::AddPoint;
    }
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return SketchEvent::Ignore;
    default:
        return CSketcher::ClassifyEvent();
    }
}

// Chooses, among the foot f and the edge's two ends, the point farthest from the vertex v on the
// side where f lies. On an edge from x = 0 to 100 with v at 20, a foot at 50 gives the end at 100
// and a foot at 10 gives the start at 0. takenEnd is true only when e is chosen; it stays false
// for s and for f itself.
LongPoint CAngularDimSketcher::FarPoint(const LongPoint& s, const LongPoint& e, const LongPoint& f,
                                        const LongPoint& v, bool& takenEnd)
{
    // Compares along the edge's longer extent, since on a vertical edge the x values would not
    // tell the points apart.
    const bool alongX = std::llabs(std::int64_t(s.x) - e.x) > std::llabs(std::int64_t(s.y) - e.y);
    auto at = [alongX](const LongPoint& p) { return alongX ? p.x : p.y; };
    LongPoint result = f;
    takenEnd = false;
    const bool beyond = at(f) > at(v);
    auto further = [&](const LongPoint& p) {
        return beyond ? at(p) > at(v) && at(p) > at(result) : at(p) < at(v) && at(p) < at(result);
    };
    if (further(s))
        result = s;
    if (further(e)) {
        result = e;
        takenEnd = true;
    }
    return result;
}

void CAngularDimSketcher::AddPoint(const LongPoint& point)
{
    m_p2 = point;
    if (!m_pFirstEdge || !m_pSecondEdge)
        return;
    const LongPoint s1 = m_pFirstEdge->m_start;
    const LongPoint e1 = m_pFirstEdge->m_end;
    const LongPoint s2 = m_pSecondEdge->m_start;
    const LongPoint e2 = m_pSecondEdge->m_end;
    // Each click is dropped onto its edge first, so that FarPoint compares points lying on the
    // same line.
    LongPoint f1 = m_p1;
    LongPoint f2 = m_p2;
    PerpendicularFoot(m_p1, s1, e1, f1);
    PerpendicularFoot(m_p2, s2, e2, f2);
    LongPoint v;
    if (IntersectLines(s1, e1, s2, e2, v)) {
        m_vertex = v;
        m_p1 = FarPoint(s1, e1, f1, v, m_firstEnd);
        m_p2 = FarPoint(s2, e2, f2, v, m_secondEnd);
    } else {
        // Parallel edges: the ends farthest apart, the vertex between them.
        auto dx = [](Fixed a, Fixed b) { return std::llabs(std::int64_t(a) - b); };
        // Distances are compared in x, and a tie keeps the start. The second choice uses the
        // first, so the order matters. With edges from x = 0 to 100 and 10 to 90 and a click at
        // 80, the first gives 0, the second 90, and the vertex lies at 45.
        m_p1 = s1;
        m_firstEnd = dx(e1.x, m_p2.x) > dx(s1.x, m_p2.x);
        if (m_firstEnd)
            m_p1 = e1;
        m_p2 = s2;
        m_secondEnd = dx(e2.x, m_p1.x) > dx(s2.x, m_p1.x);
        if (m_secondEnd)
            m_p2 = e2;
        auto middle = [](Fixed a, Fixed b) { return Fixed(std::int64_t(a) + ((std::int64_t(b) - a) >> 1)); };
        m_vertex = LongPoint{middle(m_p1.x, m_p2.x), middle(m_p1.y, m_p2.y)};
    }
    m_pd = point;
    // From here moves reach Update and the next press completes.
    m_picked = true;
    m_pView->SetCursorHint(kHintAnchor);
    CSolvaneDoc* doc = m_pView->GetDocument();
    m_pPreview = std::make_unique<CVQAngularDim>(m_standard, m_format, doc->DefaultDimEndMarks()[0], doc->DefaultDimEndMarks()[1],
                                                 m_smallAngle);
    if (CVQDimStr* label = m_pPreview->GetDimStr())
        label->ApplyTextParams(doc->DefaultText(), 1, nullptr);
    // Fills the new preview's geometry from the points chosen above, so Draw has something to show
    // before the first move.
    Relayout();
}

void CAngularDimSketcher::Update(const LongPoint& point)
{
    m_pd = point;
    // Alt is read live here and switches between the two angles while moving; its state at the
    // start, kept in m_altAtStart, controls the witness lines instead.
    m_smallAngle = !Held(VK_MENU);
    Relayout();
}

void CAngularDimSketcher::Relayout()
{
    if (!m_pPreview)
        return;
    AngularDimGeometry& g = m_pPreview->m_geometry;
    g.m_p0 = m_p1;
    g.m_point2 = m_p2;
    g.m_location = m_pd;
    g.m_vertex = m_vertex;
    m_pPreview->m_smallAngle = m_smallAngle ? 1 : 0;
    m_pPreview->ApplyDimFormat(m_pView->GetMapper());
    // Rewritten on every layout, unlike the linear and radial tools, because switching the angle
    // changes the value during placement.
    m_pPreview->UpdateMeasureText(*m_pView);
}

void CAngularDimSketcher::Draw(CDC* dc)
{
    if (!m_picked || !m_pPreview)
        return;
    const CMapper& mapper = m_pView->GetMapper();
    const AngularDimGeometry& g = m_pPreview->m_geometry;
    DrawSegment(dc, mapper, g.m_witness1Start, g.m_witness1End);
    DrawSegment(dc, mapper, g.m_witness2Start, g.m_witness2End);
    // The arc is centred on the vertex and passes through the start of the dimension line, so its
    // bounding square reaches that distance to each side.
    const Fixed radius = FixedVectorLength(g.m_dimStart - g.m_vertex);
    const LongRect box{WrapSub(g.m_vertex.x, radius), WrapSub(g.m_vertex.y, radius),
                       WrapAdd(g.m_vertex.x, radius), WrapAdd(g.m_vertex.y, radius)};
    RECT square;
    mapper.LPtoDPRect(square, box);
    // The order of the end points below assumes counterclockwise drawing. The previous direction
    // is put back afterwards, so later drawing on this DC is unaffected.
    const int oldDirection = dc->SetArcDirection(AD_COUNTERCLOCKWISE);
    const POINT a1 = ToPixels(mapper, g.m_dimStart);
    const POINT a2 = ToPixels(mapper, g.m_dimEnd);
    const bool forward = g.m_direction == 1;
    // GDI's Arc draws a whole ellipse when both ends are the same pixel, so a tiny angle is left
    // out. When m_direction is not 1 the ends are swapped to sweep the same side counterclockwise.
    if (a1.x != a2.x || a1.y != a2.y)
        dc->Arc(square, forward ? a1 : a2, forward ? a2 : a1);
    if (!IsNearPoint(g.m_extensionEnd, g.m_dimEnd)) {
        const POINT x = ToPixels(mapper, g.m_extensionEnd);
        // The extension carries on past the end of the arc in the same sense, hence the same swap.
        dc->Arc(square, forward ? a2 : x, forward ? x : a2);
    }
    dc->SetArcDirection(oldDirection);
    DrawLabelOutline(dc, *m_pView, *m_pPreview);
}

void CAngularDimSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    CSketcher::Cancel(dc, point);
    m_pPreview.reset();
    m_pView->SetCursorHint(kHintFirstLineOrEdge);
}

bool CAngularDimSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    m_pView->SetCursorHint(kHintFirstLineOrEdge);
    if (!m_pPreview)
        return false;
    m_pView->RecordUndoStep(kUndoCreation);
    CVQAngularDim* dim = m_pPreview.release();
    AngularDimGeometry& g = dim->m_geometry;
    // The comparisons below read m_dimStart and m_dimEnd, so the points are calculated first. With
    // the arc at distance 50 from the vertex and a defining point at 80, that point moves in to
    // the arc; one at 30 stays where it is.
    dim->CalcPoints(m_pView->GetMapper());
    // The defining points lie on the arc when the arc runs inside them.
    if (FixedVectorLength(g.m_dimStart - g.m_vertex) < FixedVectorLength(g.m_p0 - g.m_vertex))
        g.m_p0 = g.m_dimStart;
    if (FixedVectorLength(g.m_dimEnd - g.m_vertex) < FixedVectorLength(g.m_point2 - g.m_vertex))
        g.m_point2 = g.m_dimEnd;
    if (m_altAtStart)
        dim->m_format.m_witnessLines = false;
    // The defining points and the witness line setting may both have changed since the last
    // layout.
    dim->ApplyDimFormat(m_pView->GetMapper());
    AddDimension(*m_pView, dim, m_shiftAtStart, false);
    if (m_pView->LinksNewDimensions()) {
        // The end flags come from AddPoint and say whether each defining point was taken from its
        // edge's m_end.
        m_pView->LinkDimensionToEdge(dim, 0, m_pFirstEdge.get(), m_firstEnd);
        m_pView->LinkDimensionToEdge(dim, 1, m_pSecondEdge.get(), m_secondEnd);
    }
    return true;
}
