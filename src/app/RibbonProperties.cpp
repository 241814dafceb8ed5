/*
 * Fills a panel inside the ribbon with sample windows, edit fields, radio buttons and push
 * buttons, and carries their input to the rest of the program. CreateInRibbon does the setup, and
 * until it has run the lookups find no control: it makes the controls, records them with their
 * ids, places them from a table in dialog units, then connects them. Clicks leave through Forward
 * as commands on the router, while a field that loses focus hands its text to the active view. In
 * the other direction, UpdateControls refreshes a chosen subset of the controls through the
 * router.
 */
#include "app/RibbonProperties.h"
#include "ids/StringIds.h"
#include "platform/FontQt.h"

#include "widgets/AttribSettingsWnd.h"
#include "widgets/EndmarksWnd.h"
#include "widgets/LineWidthWnd.h"
#include "app/RibbonBar.h"
#include "app/ShowBmpWnd.h"
#include "ids/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Font.h"
#include "platform/Resources.h"
#include "view/SolvaneView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Goes both into the panel's palette and to the attribute samples, so that they are given the same
// colour as the panel behind them.
constexpr COLORREF kBackground = RGB(250, 250, 250);
// The extent in pixels that the reference control's rectangle stands for.
constexpr int kReferenceWidth = 116;
constexpr int kReferenceHeight = 89;

// The row icons, the attribute swatches and the opacity percentages, in the
// order they are attached.
constexpr UINT kRowIcons[] = {1223, 1224, 1225};
constexpr UINT kSwatches[] = {1217, 1218, 1219};
constexpr UINT kPercentages[] = {41123, 41127, 41131};
// CreateInRibbon tests this id and the next two as one range, so they have to stay consecutive.
constexpr UINT kLineWidthSample = 41132;
constexpr UINT kLineStyleSample = 41133;
constexpr UINT kEndmarksSample = 41134;
// Shared by both separator rows of the table. Separators are never recorded in m_all, so
// GetControl cannot find one by this id.
constexpr UINT kSeparator = UINT(-1);

int MulDiv32(int a, int b, int c)
{
    // The product is formed in 64 bits so that it cannot overflow before the division, which then
    // drops the fraction.
    return c == 0 ? 0 : int((long long)a * b / c);
}

// Rounded as the framework maps dialog units.
int MapDlu(int value, int base, int divisor)
{
    // Half the divisor is added away from zero, so halves round outwards: 38 units at base 7 and
    // divisor 4 give 266, then 268 / 4 = 67.
    const long long product = (long long)value * base;
    return int((product + (product >= 0 ? divisor / 2 : -(divisor / 2))) / divisor);
}

}  // namespace

// Each row holds id, x, y, width and height in dialog units, then whether the control starts
// visible. ScaledRects returns its rectangles in this same order, and CreateInRibbon pairs the two
// by index.
const std::vector<CRibbonProperties::ControlDef>& CRibbonProperties::Layout()
{
    static const std::vector<ControlDef> layout = {
        {1223, 14, 10, 11, 10, true},    {1217, 38, 8, 35, 14, true},     {41123, 77, 8, 35, 14, true},
        {1224, 14, 28, 12, 11, true},    {1218, 38, 27, 35, 14, true},    {41127, 77, 27, 35, 14, true},
        {1225, 14, 46, 11, 14, true},    {1219, 38, 46, 35, 14, true},    {41131, 77, 46, 35, 14, true},
        {41132, 121, 10, 37, 11, true},  {41133, 121, 29, 37, 11, true},  {41134, 121, 48, 37, 11, true},
        {kSeparator, 167, 6, 1, 55, true},
        {41174, 178, 16, 52, 14, true},  {41175, 178, 36, 54, 14, true},
        {kSeparator, 235, 6, 1, 55, true},
        {41177, 238, 9, 42, 11, true},   {41183, 287, 7, 60, 15, true},
        {41178, 239, 28, 41, 11, true},  {41184, 287, 26, 60, 15, true},
        {41179, 240, 47, 40, 11, false}, {41185, 287, 45, 60, 15, false},
        {41180, 358, 9, 24, 11, false},  {41186, 389, 7, 60, 15, false},
        {41181, 358, 28, 24, 11, false}, {41187, 389, 26, 60, 15, false},
        {41182, 358, 47, 24, 11, false}, {41188, 389, 45, 60, 15, false},
        {1164, 459, 9, 24, 11, true},    {41189, 491, 7, 60, 15, true},
        {1165, 459, 27, 24, 11, true},   {41190, 491, 26, 60, 15, true},
        {41191, 574, 9, 60, 18, true},   {41192, 574, 33, 60, 18, true},
        {kResizerId, 557, 6, 77, 55, false},
    };
    return layout;
}

// Works in two passes, because the reference row stands last in the table and its pixel size is
// known only after all rows are mapped. With base units 6 and 13 it spans 836 to 951, 115 pixels
// wide, so a left edge of 737 becomes 737 * 116 / 115 = 743.
std::vector<std::pair<UINT, RECT>> CRibbonProperties::ScaledRects(int baseUnitX, int baseUnitY)
{
    std::vector<std::pair<UINT, RECT>> out;
    RECT reference{};
    for (const ControlDef& c : Layout()) {
        // Both edges are mapped, not the width, so the same width in units can differ by a pixel
        // depending on where the control stands.
        const RECT r{MapDlu(c.x, baseUnitX, 4), MapDlu(c.y, baseUnitY, 8), MapDlu(c.x + c.width, baseUnitX, 4),
                     MapDlu(c.y + c.height, baseUnitY, 8)};
        if (c.id == kResizerId)
            reference = r;
        out.emplace_back(c.id, r);
    }
    const int w0 = reference.right - reference.left;
    const int h0 = reference.bottom - reference.top;
    // Without a reference extent nothing can be rescaled.
    if (w0 <= 0 || h0 <= 0)
        return out;
    for (auto& [id, r] : out) {
        // The reference keeps its unscaled rectangle; only the other controls are fitted to it.
        if (id == kResizerId)
            continue;
        r = RECT{MulDiv32(r.left, kReferenceWidth, w0), MulDiv32(r.top, kReferenceHeight, h0),
                 MulDiv32(r.right, kReferenceWidth, w0), MulDiv32(r.bottom, kReferenceHeight, h0)};
    }
    return out;
}

CRibbonProperties::CRibbonProperties(CRibbonBar& owner, CCommandRouter& router)
    : QWidget(&owner), m_owner(owner), m_router(router)
{
    // Without this Qt would not fill the panel with the palette's Window colour set below.
    setAutoFillBackground(true);
    QPalette colours = palette();
    const QColor background(GetRValue(kBackground), GetGValue(kBackground), GetBValue(kBackground));
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Button, background);
    setPalette(colours);
}

CRibbonProperties::~CRibbonProperties() = default;

// Meant to run once: a second call would append every control to m_all again. A table row without
// a control makes the result false, but the remaining rows are still placed and connected.
bool CRibbonProperties::CreateInRibbon()
{
    // The dialog font, "Segoe UI" at 13 pixels, is given to every control.
    LOGFONTA lf;
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    SetFaceName(lf, "Segoe UI");
    const QFont font = QFontForLogFont(lf);
    // The template's own font gives the dialog units.
    const QFontMetrics metrics(QFontForLogFont(DefaultGuiLogFont()));
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average character width, rounded: 52 letters divided by 26 give twice the average, and
    // adding 1 before halving rounds up. An advance of 338 gives 13, then 14 / 2 = 7.
    const int baseX = std::max(1, (metrics.horizontalAdvance(sample) / 26 + 1) / 2);
    const int baseY = std::max(1, metrics.height());

    // Records the control for GetControl and the loops below. The pointer does not own it; the
    // control belongs to this panel as its Qt parent.
    const auto add = [this](UINT id, QWidget* control) {
        m_all.emplace_back(id, control);
        return control;
    };
    bool ok = true;
    // The sample windows, attached in this order.
    const UINT rowImages[3][4] = {{248, 248, 5095, 5095}, {315, 315, 5096, 5096}, {247, 247, 5097, 5098}};
    for (int k = 0; k < 3; ++k)
        add(kRowIcons[k], new CAttribSettingsWnd(rowImages[k][0], rowImages[k][1], rowImages[k][2], rowImages[k][3],
                                                 kBackground, false, this));
    for (UINT id : kSwatches) {
        auto* swatch = new CAttribSettingsWnd(5100, 5100, 5101, 5101, kBackground, false, this);
        swatch->SetDirectMode(true);
        swatch->SetSampleRect(kSwatchSample);
        add(id, swatch);
    }
    for (UINT id : kPercentages)
        add(id, new CAttribSettingsWnd(5103, 5103, 5102, 5102, kBackground, true, this));
    add(kLineWidthSample, new CLineWidthWnd(this));
    add(kLineStyleSample, new CShowBmpWnd(CShowBmpWnd::kCentred, this));
    add(kEndmarksSample, new CEndmarksWnd(this));
    for (const auto& [id, control] : m_all)
        ok = ok && control != nullptr;

    const auto label = [this, &add](UINT id, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return add(id, l);
    };
    add(41174, new QRadioButton(LoadQString(kTextRibbonPropertiesAbsolute), this));
    add(41175, new QRadioButton(LoadQString(kTextRibbonPropertiesRelative), this));
    label(41177, LoadQString(kTextWidth));
    label(41178, LoadQString(kTextHeight));
    label(41179, LoadQString(kTextRibbonPropertiesLength));
    label(41180, QStringLiteral("4"));
    label(41181, QStringLiteral("5"));
    label(41182, QStringLiteral("6"));
    for (UINT id = kCmdResizeFieldFirst; id <= kCmdResizePositionY; ++id) {
        auto* field = new QLineEdit(this);
        // The filter is how losing focus reaches OnFieldLeft.
        field->installEventFilter(this);
        add(id, field);
    }
    label(1164, QStringLiteral("X"));
    label(1165, QStringLiteral("Y"));
    add(kCmdResizeSelectPoint, new QPushButton(LoadQString(kTextSelectPoint), this));
    add(kCmdResizeApply, new QPushButton(LoadQString(kTextRibbonPropertiesApply), this));
    add(kResizerId, new QWidget(this));

    // Place every control; the separators are etched lines.
    const std::vector<std::pair<UINT, RECT>> rects = ScaledRects(baseX, baseY);
    size_t separators = 0;
    for (size_t k = 0; k < Layout().size(); ++k) {
        const ControlDef& def = Layout()[k];
        // Taken by index and not by id, since the separators share one id.
        const RECT& r = rects[k].second;
        QWidget* control = nullptr;
        if (def.id == kSeparator) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            control = line;
            ++separators;
        } else {
            control = GetControl(def.id);
        }
        if (!control) {
            ok = false;
            continue;
        }
        // Rounding can shrink a one-unit separator to nothing, so each side is kept at one pixel
        // or more.
        control->setGeometry(r.left, r.top, std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 1));
        if (def.id != kResizerId)
            control->setFont(font);
        control->setVisible(def.visible);
    }
    setFont(font);
    // The clicks and the fields' notifications go through the route.
    for (const auto& [id, control] : m_all) {
        // QAbstractButton covers the radio buttons as well as the push buttons. The id is copied
        // into each lambda because the loop variable is gone by the time a click arrives.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::clicked, this, [this, id = id] { Forward(id); });
        else if (auto* sample = qobject_cast<CLineWnd*>(control))
            connect(sample, &CLineWnd::clicked, this, [this, id = id] { Forward(id); });
    }
    // The swatches and percentages report a press through eventFilter; the row icons get no filter
    // here.
    for (UINT id : kSwatches)
        GetControl(id)->installEventFilter(this);
    for (UINT id : kPercentages)
        GetControl(id)->installEventFilter(this);
    // m_controls is the subset that UpdateControls refreshes. The row icons and the X and Y
    // labels, for example, are not picked by the sample test below.
    for (const auto& [id, control] : m_all) {
        if (id >= kCmdResizeAbsolute && id <= kCmdResizeApply)
            m_controls.emplace_back(id, control);
        if (id == 1217 || id == 1218 || id == 1219 || id == 41123 || id == 41127 || id == 41131 ||
            (id >= kLineWidthSample && id <= kEndmarksSample))
            m_controls.emplace_back(id, control);
    }
    return ok;
}

// Returns the first control recorded under the id, or null when there is none.
QWidget* CRibbonProperties::GetControl(UINT id) const
{
    for (const auto& [controlId, control] : m_all)
        if (controlId == id)
            return control;
    return nullptr;
}

// Null also when the id belongs to a control of another type.
CAttribSettingsWnd* CRibbonProperties::GetSample(UINT id) const
{
    return qobject_cast<CAttribSettingsWnd*>(GetControl(id));
}

void CRibbonProperties::UpdateControls()
{
    // In Qt a widget under a hidden parent is not visible either, so nothing is updated while the
    // ribbon itself is hidden.
    if (!isVisible())
        return;
    UpdateDialogBarControls(m_controls, m_router, true);
}

void CRibbonProperties::Forward(UINT id)
{
    m_router.Execute(id);
}

void CRibbonProperties::OnFieldLeft(UINT id)
{
    const auto* field = qobject_cast<const QLineEdit*>(GetControl(id));
    if (!field)
        return;
    // With no active view, or one of another class, the cast gives null and the text goes nowhere.
    if (auto* view = dynamic_cast<CSolvaneView*>(m_router.GetActiveRoute().view))
        view->OnEditFieldKillFocus(id, field->text());
}

// Only watches: the event still goes on to the control, so a field handles its focus loss and a
// sample its press as usual. The search through m_all turns the watched object back into its
// command id.
bool CRibbonProperties::eventFilter(QObject* watched, QEvent* event)
{
    for (const auto& [id, control] : m_all) {
        if (control != watched)
            continue;
        if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(control))
            OnFieldLeft(id);
        else if (event->type() == QEvent::MouseButtonPress && qobject_cast<CAttribSettingsWnd*>(control) &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Forward(id);
        break;
    }
    return QWidget::eventFilter(watched, event);
}
