/*
 * Edits a colour gradient through a strip of stop markers, a preview that also places a radial
 * centre, and controls for type and rotation. The strip and the preview change the gradient the
 * dialog holds as current and then call OnGradientChanged, which redraws both and, while Preview
 * is on, the document's views. The current gradient is the private copy m_working until Preview
 * puts the edits into the caller's target, with m_backup keeping what stood there. OK and Apply
 * leave the edits in the target; Cancel restores the backup.
 */
#include "app/GradientDlg.h"

#include "app/PreferenceDlgs.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Pen.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"
#include "platform/TrackSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// These are positions in the type box, so they must match the order of the addItem calls in the
// constructor.
constexpr int kLinearItem = 0;
constexpr int kRadialItem = 1;
// The band is painted from left to right whatever the gradient's own angle.
constexpr double kBandAngle = -90.0;

// The dialog's layout in dialog units (MS Sans Serif 8: a unit is a quarter
// of the 6-pixel average character width and an eighth of its 13-pixel
// height). The strip's band lines up under the preview because both come
// from this one table.
QRect Units(int x, int y, int width, int height)
{
    // lround takes halves away from zero: 175 units are 262.5 and become 263 pixels. Position and
    // size are rounded separately.
    const auto px = [](int v) { return int(std::lround(v * 6.0 / 4.0)); };
    const auto py = [](int v) { return int(std::lround(v * 13.0 / 8.0)); };
    return QRect(px(x), py(y), px(width), py(height));
}

// A stop position as a pixel fraction: positions read from a file may lie
// anywhere (or be no number); the markers keep to the band.
double PixelFraction(double position)
{
    // The finite test has to come first: clamp hands a NaN straight through, and turning that into
    // an int pixel is undefined. 1.3 gives 1, NaN and the infinities give 0.
    return std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
}

// Complements each channel, so RGB(255, 200, 0) becomes RGB(0, 55, 255); Paint outlines a marker
// with it.
COLORREF Inverted(COLORREF colour)
{
    return RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour));
}

// Right and bottom are outside, so a point on the line where a marker and a gap touch belongs to
// just one of them.
bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The edit's text as the C library's atof reads it: its leading number, 0
// when it begins with none.
double LeadingNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes no leading plus sign, so it is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    // "45abc" gives 45. A number too large for a double also ends as 0, since from_chars then
    // reports an error.
    return r.ec == std::errc() ? value : 0.0;
}

// The whole text as a number (blanks around it allowed), as the dialog's
// data exchange reads it; false for anything else.
bool WholeNumber(const QString& text, double& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    // The end test refuses "12x", and the finite test refuses "inf" and "nan", which from_chars
    // accepts. In such cases value may have been written already, so use it only when the result
    // is true.
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

QString AngleText(double angle)
{
    // Fifteen significant digits keep a typed decimal such as 0.1 looking as typed, without binary
    // rounding noise.
    return QString::number(angle, 'g', 15);
}

}  // namespace

// ---- the stop strip -----------------------------------------------------------------------------

CGradientEditWnd::CGradientEditWnd(CGradientDlg& dialog, QWidget* parent)
    : CBackBufferWnd(parent), m_dialog(dialog), m_pClock(&SystemClock())
{
}

// Null goes back to the system clock. Only the pointer is kept, so a clock passed in must live as
// long as the strip uses it.
void CGradientEditWnd::SetClock(const TrackClock* clock)
{
    m_pClock = clock ? clock : &SystemClock();
}

int CGradientEditWnd::BandLeft() const
{
    // Both windows are children of the dialog, so the difference of their left sides is the
    // preview's left side in strip coordinates. By the dialog's layout that is 12 pixels.
    return m_dialog.GetPreview()->geometry().left() - geometry().left();
}

int CGradientEditWnd::BandRight() const
{
    return BandLeft() + m_dialog.GetPreview()->width();
}

// The space beside the band doubles as the marker size. A marker centred on either end of the band
// sticks out by half of it and so still fits in the strip.
int CGradientEditWnd::Margin() const
{
    return BandLeft();
}

int CGradientEditWnd::MarkerCentre(int index) const
{
    const int left = BandLeft();
    const double position = PixelFraction(m_dialog.Current().m_positions[size_t(index)]);
    // Rounds to the nearest pixel, the reverse of the division in MoveStopTo. With the band from
    // 12 to 251, position 0.5 gives 12 + floor(120.0) = 132.
    return left + int(std::floor((BandRight() - left) * position + 0.5));
}

RECT CGradientEditWnd::GetMarkerRect(int index) const
{
    // A bad index throws rather than giving an empty rectangle, so callers check theirs against
    // StopCount first.
    if (index < 0 || index >= m_dialog.Current().StopCount())
        throw CInvalidArgException();
    const int m = Margin();
    const int left = MarkerCentre(index) - m / 2;
    const int bottom = height();
    return RECT{left, bottom - m, left + m, bottom};
}

int CGradientEditWnd::HitTestMarker(POINT p) const
{
    const int n = m_dialog.Current().StopCount();
    for (int i = 0; i < n; ++i) {
        if (Contains(GetMarkerRect(i), p))
            return i;
    }
    return -1;
}

// Gap k is the free part of the marker row before stop k, and gap n the part after the last stop.
// With stops at 0 and 1 on a band from 12 to 251, gap 1 runs from 18 to 245, while gaps 0 and 2
// come out with right below left and so contain no point.
RECT CGradientEditWnd::GetGapRect(int gap) const
{
    const int n = m_dialog.Current().StopCount();
    if (gap < 0 || gap > n)
        throw CInvalidArgException();
    const int bottom = height();
    const int left = gap == 0 ? BandLeft() : int(GetMarkerRect(gap - 1).right);
    const int right = gap == n ? BandRight() : int(GetMarkerRect(gap).left);
    return RECT{left, bottom - Margin(), right, bottom};
}

int CGradientEditWnd::HitTestGap(POINT p) const
{
    const int n = m_dialog.Current().StopCount();
    for (int k = 0; k <= n; ++k) {
        const RECT gap = GetGapRect(k);
        // A gap narrower than a marker has no room for another stop, so it counts as a miss.
        if (Contains(gap, p))
            return gap.right - gap.left < Margin() ? -1 : k;
    }
    return -1;
}

void CGradientEditWnd::MoveStopTo(int x)
{
    CGradientPack& gradient = m_dialog.Current();
    if (m_dragIndex < 0 || m_dragIndex >= gradient.StopCount())
        return;
    // Neighbours closer than two marker widths leave no room, and the stop stays put. std::clamp
    // also requires its lower limit not to exceed the upper.
    if (m_leftLimit > m_rightLimit)
        return;
    const int clamped = std::clamp(x, m_leftLimit, m_rightLimit);
    const int left = BandLeft();
    const int span = BandRight() - left;
    if (span <= 0)
        return;
    gradient.m_positions[size_t(m_dragIndex)] = double(clamped - left) / span;
    m_dialog.OnGradientChanged();
}

// A press on a marker only records the drag; a move or the release decides what becomes of it. A
// press in a wide enough gap adds a stop at once.
void CGradientEditWnd::OnLButtonDown(POINT p)
{
    CGradientPack& gradient = m_dialog.Current();
    const int n = gradient.StopCount();
    const int m = Margin();
    m_dragIndex = HitTestMarker(p);
    if (m_dragIndex >= 0) {
        const int i = m_dragIndex;
        // The limits are for the marker's centre and let it touch its neighbours but not cover
        // them, which keeps the positions in order. With markers 12 wide and neighbours centred on
        // 100 and 200, the centre may go from 112 to 188.
        m_leftLimit = i == 0 ? BandLeft() : int(GetMarkerRect(i - 1).right) + m / 2;
        m_rightLimit = i == n - 1 ? BandRight() : int(GetMarkerRect(i + 1).left) - m / 2;
        m_bMoving = false;
        m_pressTime = m_pClock->Now();
        return;
    }
    const int k = HitTestGap(p);
    if (k < 0)
        return;
    const RECT gap = GetGapRect(k);
    // The new marker is centred on the pointer, then pushed inside the gap. In a gap from 18 to
    // 245, a press at 20 gives 14 to 26, moved to 18 to 30, so the centre is 24.
    int left = p.x - m / 2;
    int right = p.x + m / 2;
    if (left < gap.left) {
        left = gap.left;
        right = left + m;
    }
    if (right > gap.right) {
        right = gap.right;
        left = right - m;
    }
    if (left < gap.left)
        return;
    const int c = (left + right) / 2;
    const int bandLeft = BandLeft();
    const int span = BandRight() - bandLeft;
    if (span <= 0)
        return;
    // The band's colour at the new stop, so that adding a stop leaves the
    // gradient looking as it did.
    if (m_buffer.size() != size())
        Render();
    // The middle row lies in the band and above the markers, whose outlines and fills would give a
    // wrong colour. The pixel has to be read before the insertion, because OnGradientChanged draws
    // the buffer anew.
    const int y = std::clamp(height() / 2, 0, m_buffer.height() - 1);
    const QRgb pixel = m_buffer.pixel(std::clamp(c, 0, m_buffer.width() - 1), y);
    const COLORREF colour = RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
    // Gap k lies just before stop k, so inserting at k keeps the positions in order. Positions and
    // colours are parallel arrays and must change together.
    gradient.m_positions.insert(gradient.m_positions.begin() + k, double(c - bandLeft) / span);
    gradient.m_colors.insert(gradient.m_colors.begin() + k, colour);
    // The new stop is not picked up: later moves and the release of this press find no drag and do
    // nothing.
    m_dragIndex = -1;
    m_dialog.OnGradientChanged();
}

void CGradientEditWnd::OnMouseMove(POINT p)
{
    CGradientPack& gradient = m_dialog.Current();
    if (m_dragIndex < 0 || m_dragIndex >= gradient.StopCount())
        return;
    // Until the drag has become a move, it can still turn into a removal. After that, leaving the
    // marker row no longer removes the stop.
    if (!m_bMoving) {
        const int bottom = height();
        if (gradient.StopCount() < 3) {
            m_bMoving = true;
        } else if (p.y >= bottom || p.y <= bottom - Margin()) {
            // Pulled out of the marker row before any sideways move: the
            // stop goes. Two always stay.
            gradient.m_positions.erase(gradient.m_positions.begin() + m_dragIndex);
            gradient.m_colors.erase(gradient.m_colors.begin() + m_dragIndex);
            m_dragIndex = -1;
            m_dialog.OnGradientChanged();
            return;
        } else if (HitTestMarker(p) < 0) {
            // Moves within the marker are ignored, so a slightly shaky click does not shift the
            // stop.
            m_bMoving = true;
        }
    }
    if (m_bMoving)
        MoveStopTo(p.x);
}

void CGradientEditWnd::OnLButtonUp(POINT p)
{
    if (m_dragIndex < 0)
        return;
    // The time the button was held, not the distance, separates a drag from a click, and a click
    // opens the colour chooser.
    if (m_pClock->Now() - m_pressTime >= kClickTime) {
        MoveStopTo(p.x);
    } else if (m_dragIndex < m_dialog.Current().StopCount()) {
        const size_t i = size_t(m_dragIndex);
        CChooseColorDlg colours(m_dialog.Current().m_colors[i] & 0x00FFFFFF, &m_dialog);
        if (RunModalDialog(colours) == QDialog::Accepted) {
            m_dialog.Current().m_colors[i] = colours.GetColor();
            m_dialog.OnGradientChanged();
        }
    }
    m_bMoving = false;
    // Cleared last, whichever way the release went, so that moves without a button do not go on
    // dragging the stop.
    m_dragIndex = -1;
}

// Keeps an off-screen copy of the strip from which OnLButtonDown reads the colour for a new stop.
// The size is at least 1 by 1 because a QImage without pixels cannot be painted on.
void CGradientEditWnd::Render()
{
    if (m_buffer.size() != size())
        m_buffer = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    CDC dc(m_buffer);
    Paint(dc, RECT{0, 0, m_buffer.width(), m_buffer.height()});
}

void CGradientEditWnd::OnPaint(CDC& dc)
{
    Paint(dc, GetClientRect());
}

void CGradientEditWnd::Paint(CDC& dc, const RECT& client) const
{
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    const int m = Margin();
    const CGradientPack& gradient = m_dialog.Current();
    // The band ends half a marker above the bottom, so the markers overlap its lower edge. In a
    // strip 62 high with 12-pixel markers, the band fills 0 to 56 and the markers 50 to 62.
    gradient.FillLinearOnDC(&dc, RECT{BandLeft(), client.top, BandRight(), client.bottom - m / 2}, kBandAngle, 255);
    for (int i = 0; i < gradient.StopCount(); ++i) {
        const COLORREF colour = gradient.m_colors[size_t(i)] & 0x00FFFFFF;
        CBrush brush(colour);
        CPen pen(PS_SOLID, 1, Inverted(colour));
        const HGDIOBJ oldBrush = dc.SelectObject(&brush);
        const HGDIOBJ oldPen = dc.SelectObject(&pen);
        dc.Rectangle(GetMarkerRect(i));
        // The old pen and brush go back in before the local ones are destroyed at the end of this
        // pass, so the DC is not left holding a dead object.
        dc.SelectGdiObject(oldPen);
        dc.SelectGdiObject(oldBrush);
    }
}

void CGradientEditWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
}

void CGradientEditWnd::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are passed on whatever the buttons; OnMouseMove ignores them unless a marker was
    // pressed.
    OnMouseMove(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
}

void CGradientEditWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
}

// ---- the preview --------------------------------------------------------------------------------

CGradientPreviewWnd::CGradientPreviewWnd(CGradientDlg& dialog, QWidget* parent) : CBackBufferWnd(parent), m_dialog(dialog)
{
}

// Stores the centre as an offset from the middle, in fractions of the size: in a preview 239 wide,
// x = 179 gives (179 - 119) / 239, about 0.25. Nothing is clamped, so a drag beyond the window
// puts the centre outside the rectangle. Linear gradients are left alone.
void CGradientPreviewWnd::SetCentreFromPoint(int x, int y)
{
    CGradientPack& gradient = m_dialog.Current();
    if (!gradient.m_bRadial || width() <= 0 || height() <= 0)
        return;
    const int l = 0;
    const int t = 0;
    const int r = width();
    const int b = height();
    gradient.m_centerX = double(x - (l + r) / 2) / (r - l);
    gradient.m_centerY = double(y - (t + b) / 2) / (b - t);
    m_dialog.OnGradientChanged();
}

void CGradientPreviewWnd::OnLButtonDown(POINT p)
{
    if (!m_dialog.Current().m_bRadial)
        return;
    SetCentreFromPoint(p.x, p.y);
    // Set only for a radial gradient, this lets the moves and the release that follow carry the
    // centre along.
    m_bCapture = true;
}

void CGradientPreviewWnd::OnMouseMove(POINT p)
{
    if (m_bCapture)
        SetCentreFromPoint(p.x, p.y);
}

void CGradientPreviewWnd::OnLButtonUp(POINT p)
{
    if (!m_bCapture)
        return;
    SetCentreFromPoint(p.x, p.y);
    m_bCapture = false;
}

QImage CGradientPreviewWnd::Render() const
{
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    CDC dc(image);
    Paint(dc, RECT{0, 0, image.width(), image.height()});
    return image;
}

void CGradientPreviewWnd::OnPaint(CDC& dc)
{
    Paint(dc, GetClientRect());
}

void CGradientPreviewWnd::Paint(CDC& dc, const RECT& client) const
{
    dc.FillSolidRect(client, RGB(255, 255, 255));
    m_dialog.Current().FillRectOnDC(&dc, client, 255);
}

void CGradientPreviewWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
}

void CGradientPreviewWnd::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
}

void CGradientPreviewWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
}

// ---- the dialog ---------------------------------------------------------------------------------

CGradientDlg::CGradientDlg(CSolvaneDoc* doc, CGradientPack* target, bool existing, QWidget* parent)
    : QDialog(parent), m_pDoc(doc), m_backup(*target), m_working(*target), m_pTarget(target),
      m_pCurrent(&m_working), m_bExisting(existing)
{
    setWindowTitle(existing ? LoadQString(kTextEditGradient) : LoadQString(kNewGradientTitle));
    setFixedSize(Units(0, 0, 175, 291).size());

    auto* ok = new QPushButton(LoadQString(kTextOK), this);
    ok->setGeometry(Units(8, 269, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CGradientDlg::accept);
    auto* cancel = new QPushButton(LoadQString(kTextCancel), this);
    cancel->setGeometry(Units(117, 269, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &CGradientDlg::reject);

    auto* typeLabel = new QLabel(LoadQString(kTextType), this);
    typeLabel->setGeometry(Units(8, 4, 60, 10));
    m_pType = new QComboBox(this);
    m_pType->setGeometry(Units(78, 4, 89, 14));
    m_pType->addItem(LoadQString(kLinearText));
    m_pType->addItem(LoadQString(kRadialText));
    m_pType->setCurrentIndex(m_pCurrent->m_bRadial ? kRadialItem : kLinearItem);
    // Connected only after the items and the selection are in place: those emit the signal too,
    // and OnTypeChanged needs controls that do not exist yet.
    connect(m_pType, &QComboBox::currentIndexChanged, this, &CGradientDlg::OnTypeChanged);

    // The preview is created and placed before the strip, which takes the ends of its band from
    // the preview's geometry.
    m_pPreview = new CGradientPreviewWnd(*this, this);
    m_pPreview->setGeometry(Units(8, 25, 159, 137));
    m_pStrip = new CGradientEditWnd(*this, this);
    m_pStrip->setGeometry(Units(0, 174, 175, 38));

    // Preview or Apply to selected, whichever fits, in the one place.
    const QPoint place = Units(8, 242, 41, 12).topLeft();
    m_pApply = new QPushButton(LoadQString(kTextApplyToSelected), this);
    // Never narrower than its text in the dialog's font, which may run wider
    // than the font the layout was made for; the rotation field stays clear.
    QSize applySize = Units(8, 213, 68, 14).size();
    // With this layout the button is at least 102 pixels wide and at most 169: the rotation field
    // starts at 185, less the button's left of 12 and 4 pixels between them.
    applySize.setWidth(std::min(std::max(applySize.width(), m_pApply->sizeHint().width()),
                                Units(123, 242, 44, 14).left() - place.x() - 4));
    m_pApply->setGeometry(QRect(place, applySize));
    m_pApply->setVisible(!existing);
    connect(m_pApply, &QPushButton::clicked, this, &CGradientDlg::OnApplyToSelected);
    m_pPreviewBox = new QCheckBox(LoadQString(kTextPreview), this);
    m_pPreviewBox->setGeometry(QRect(place, Units(111, 212, 41, 10).size()));
    m_pPreviewBox->setVisible(existing);
    connect(m_pPreviewBox, &QCheckBox::toggled, this, &CGradientDlg::OnPreview);

    m_pRotationLabel = new QLabel(LoadQString(kTextRotation), this);
    m_pRotationLabel->setGeometry(Units(125, 231, 40, 8));
    m_pRotation = new QLineEdit(AngleText(m_pCurrent->m_angle), this);
    m_pRotation->setGeometry(Units(123, 242, 44, 14));
    connect(m_pRotation, &QLineEdit::textChanged, this, &CGradientDlg::OnRotationChanged);
    m_pCentreHint = new QLabel(LoadQString(kTextToMoveCentreClickInThe), this);
    m_pCentreHint->setGeometry(Units(8, 216, 159, 22));
    m_pCentreHint->setWordWrap(true);

    // Comes last because it shows or hides the controls made above and draws the strip for the
    // first time.
    UpdateTypeControls();
}

void CGradientDlg::OnGradientChanged()
{
    // The strip's buffer is refreshed on each change, not just its screen image, so that the next
    // added stop takes its colour from the present gradient.
    m_pStrip->Render();
    m_pStrip->Invalidate();
    m_pPreview->Invalidate();
    // Without Preview the edits are in m_working, which the document's views do not show.
    if (m_bPreviewing && m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
}

void CGradientDlg::UpdateTypeControls()
{
    const bool radial = m_pCurrent->m_bRadial;
    m_pRotationLabel->setVisible(!radial);
    m_pRotation->setVisible(!radial);
    m_pCentreHint->setVisible(radial);
    OnGradientChanged();
}

void CGradientDlg::OnPreview(bool on)
{
    // Turning Preview on twice would overwrite the backup with the edits and lose the original.
    if (on == m_bPreviewing)
        return;
    if (on) {
        // The target is saved before it is overwritten. With target A and edits B, the backup
        // becomes A and the target B; from here on the edits change the target itself.
        m_backup = *m_pTarget;
        *m_pTarget = m_working;
        m_bPreviewing = true;
        m_pCurrent = m_pTarget;
    } else {
        // The edits are taken out before the original returns: if B has become C meanwhile,
        // m_working gets C and the target is A again.
        m_working = *m_pTarget;
        *m_pTarget = m_backup;
        m_pCurrent = &m_working;
        m_bPreviewing = false;
    }
    // OnGradientChanged would not do here: once Preview is off it skips the document, whose views
    // must still go back to the original.
    m_pStrip->Render();
    m_pStrip->Invalidate();
    m_pPreview->Invalidate();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
}

void CGradientDlg::OnTypeChanged(int index)
{
    // Only the flag changes. Angle and centre are kept, so switching back brings the earlier
    // gradient back.
    m_pCurrent->m_bRadial = index == kRadialItem;
    UpdateTypeControls();
}

void CGradientDlg::OnRotationChanged(const QString& text)
{
    // Reads leniently because it runs on each keystroke: a lone "-" counts as 0 for the moment.
    // SaveData makes the strict check.
    m_pCurrent->m_angle = LeadingNumber(text);
    OnGradientChanged();
}

// Checks the rotation text strictly before the dialog may close: "45abc", shown as 45 while
// typing, is refused here. Both limits are allowed values. On false the callers return at once, so
// the dialog stays open with the text selected for retyping.
bool CGradientDlg::SaveData()
{
    double angle = 0;
    QString message;
    if (!WholeNumber(m_pRotation->text(), angle))
        message = LoadQString(kTextEnterANumber);
    else if (angle < kMinAngle || angle > kMaxAngle)
        message = LoadQString(kTextEnterANumberBetween1And).arg(kMinAngle).arg(kMaxAngle);
    if (!message.isEmpty()) {
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        m_pRotation->setFocus();
        m_pRotation->selectAll();
        return false;
    }
    m_pCurrent->m_angle = angle;
    return true;
}

void CGradientDlg::accept()
{
    if (!SaveData())
        return;
    // While Preview is on the edits are in the target already.
    if (!m_bPreviewing)
        *m_pTarget = m_working;
    QDialog::accept();
}

// Escape and the window's close button also end up here. It works with or without Preview: when
// Preview is off the backup equals the target, so restoring it changes nothing.
void CGradientDlg::reject()
{
    m_working = *m_pTarget;
    *m_pTarget = m_backup;
    // Must come before Render, which draws whatever gradient is current.
    m_pCurrent = &m_working;
    m_bPreviewing = false;
    m_pStrip->Render();
    m_pStrip->Invalidate();
    m_pPreview->Invalidate();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, kHintAttributes, nullptr);
    QDialog::reject();
}

// Copies m_working without asking about Preview: this button is shown only when the Preview box is
// hidden, so the edits are still in the private copy. The caller learns of the choice from the
// dialog's result code.
void CGradientDlg::OnApplyToSelected()
{
    if (!SaveData())
        return;
    *m_pTarget = m_working;
    done(kApplyToSelected);
}
