/*
 * Lays out a fixed set of controls from dialog-unit coordinates and passes what the user does with
 * them to the command router and the active drawing view. Create registers each control under its
 * id in m_all, which the later lookups, the event filter and the label fitting search. Button
 * clicks run the command of the same id, while a field's text goes to the view when the field
 * loses the focus or Enter is pressed. Create has to run before the other methods, since they use
 * the controls it makes.
 */
#include "app/ResizePalette.h"

#include "app/CustomMiniDockFrameWnd.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/CommandRouter.h"
#include "platform/Resources.h"
#include "view/SolvaneView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// Dialog units at the palettes' 6 x 13 base units: 1.5 pixels across and
// 1.625 down.
int DluX(int x)
{
    // Integer division drops the fraction: 76 units give 114 pixels, 9 units give 13.
    return x * 6 / 4;
}
int DluY(int y)
{
    return y * 13 / 8;
}

constexpr int kTemplateWidth = 76;
constexpr int kTemplateHeight = 128;
constexpr int kBorder = 1;
constexpr int kValueFields = 6;

}  // namespace

CResizePalette::CResizePalette(const CCommandRouter& router, QWidget* parent) : QWidget(parent), m_router(router)
{
}

CResizePalette::~CResizePalette() = default;

// Positions a control inside the one-pixel border and records it in m_all under its id. A control
// that skips this step is not found by GetControl and gets no click or focus handling.
QWidget* CResizePalette::Place(QWidget* control, UINT id, int x, int y, int w, int h)
{
    control->setGeometry(kBorder + DluX(x), kBorder + DluY(y), DluX(w), DluY(h));
    m_all.emplace_back(id, control);
    return control;
}

bool CResizePalette::Create()
{
    m_pAbsolute = new QRadioButton(LoadQString(kTextAbs), this);
    m_pRelative = new QRadioButton(LoadQString(kTextRel), this);
    Place(m_pAbsolute, kCmdResizeAbsolute, 9, 2, 28, 8);
    Place(m_pRelative, kCmdResizeRelative, 38, 2, 27, 8);
    auto* title = new QLabel(LoadQString(kTextEditCoordinates), this);
    Place(title, kCmdResizeTitle, 2, 12, 72, 8);
    // The names of the first fields until an object gives its own: Radius,
    // Height and Length.
    static const UINT kLabels[kValueFields] = {618, 610, 603, 0, 0, 0};
    // Six rows, ten units apart, each a label and a field that start hidden. The field sits one
    // unit higher than its label and is one unit taller, so row 2 has its label at 43 and its
    // field at 42.
    for (int k = 0; k < kValueFields; ++k) {
        auto* label = new QLabel(kLabels[k] ? LoadQString(kLabels[k]) : QString::number(k + 1), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->hide();
        Place(label, kCmdResizeLabelFirst + UINT(k), 2, 23 + 10 * k, 24, 8);
        auto* field = new QLineEdit(this);
        field->hide();
        Place(field, kCmdResizeFieldFirst + UINT(k), 28, 22 + 10 * k, 46, 9);
        m_fields[size_t(k)] = field;
    }
    auto* position = new QLabel(LoadQString(kTextResizePalettePosition), this);
    Place(position, kPositionLabel, 2, 82, 31, 8);
    auto* x = new QLabel(QStringLiteral("X"), this);
    x->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(x, kXLabel, 2, 93, 24, 8);
    // Slots 0 to 5 hold the value fields; 6 and 7 hold X and Y of the position block.
    m_fields[6] = new QLineEdit(this);
    Place(m_fields[6], kCmdResizePositionX, 28, 92, 46, 9);
    auto* y = new QLabel(QStringLiteral("Y"), this);
    y->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(y, kYLabel, 2, 103, 24, 8);
    m_fields[7] = new QLineEdit(this);
    Place(m_fields[7], kCmdResizePositionY, 28, 102, 46, 9);
    m_pSelectPoint = new QPushButton(LoadQString(kTextSelectPt), this);
    Place(m_pSelectPoint, kCmdResizeSelectPoint, 2, 114, 40, 12);
    m_pApply = new QPushButton(LoadQString(kTextResizePaletteApply), this);
    m_pApply->setDefault(true);
    Place(m_pApply, kCmdResizeApply, 44, 114, 30, 12);

    // m_controls is the part of m_all that UpdateControls passes on for updating; controls with
    // ids outside this range stay out of it.
    for (const auto& [id, control] : m_all) {
        if (id >= kCmdResizeAbsolute && id <= kCmdResizeApply)
            m_controls.emplace_back(id, control);
    }
    // The buttons' tooltips are the strings named by their ids.
    for (QWidget* button : {static_cast<QWidget*>(m_pAbsolute), static_cast<QWidget*>(m_pRelative),
                            static_cast<QWidget*>(m_pSelectPoint), static_cast<QWidget*>(m_pApply)}) {
        for (const auto& [id, control] : m_all)
            if (control == button)
                button->setToolTip(LoadQString(id));
    }
    for (const auto& [id, control] : m_all) {
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, id = id] { m_router.Execute(id); });
    }
    // The filter sees the fields' focus changes and keys. The palette filters itself as well, so
    // that Enter also works when no field has the focus.
    for (QLineEdit* field : m_fields)
        field->installEventFilter(this);
    installEventFilter(this);

    // Set before ToggleLayout, which changes it by the offset: 128 units give 208 pixels, 210 with
    // the borders, and 160 once collapsed.
    m_height = DluY(kTemplateHeight) + 2 * kBorder;
    hide();
    ToggleLayout();
    return true;
}

void CResizePalette::ToggleLayout()
{
    // The offset is chosen from the state being left: minus 50 when collapsing, plus 50 when
    // expanding, so two calls restore the layout.
    const int offset = m_bExpanded ? -kCollapseOffset : kCollapseOffset;
    m_bExpanded = !m_bExpanded;
    for (QWidget* button : {static_cast<QWidget*>(m_pSelectPoint), static_cast<QWidget*>(m_pApply)})
        button->move(button->x(), button->y() + offset);
    m_height += offset;
    for (UINT id : {kPositionLabel, kXLabel, kYLabel, kCmdResizePositionX, kCmdResizePositionY}) {
        if (QWidget* control = GetControl(id))
            control->setVisible(m_bExpanded);
    }
    setFixedSize(sizeHint());
    updateGeometry();
}

QSize CResizePalette::sizeHint() const
{
    return QSize(DluX(kTemplateWidth) + 2 * kBorder + m_labelsWider, m_height);
}

QWidget* CResizePalette::GetControl(UINT id) const
{
    for (const auto& [controlId, control] : m_all)
        if (controlId == id)
            return control;
    return nullptr;
}

void CResizePalette::UpdateControls()
{
    UpdateDialogBarControls(m_controls, m_router, true);
    FitLabels();
}

void CResizePalette::FitLabels()
{
    std::vector<QLabel*> labels;
    for (const auto& [id, control] : m_all) {
        const bool fieldLabel = (id >= kCmdResizeLabelFirst && id < kCmdResizeLabelFirst + UINT(kValueFields))
                                || id == kXLabel || id == kYLabel;
        if (auto* label = qobject_cast<QLabel*>(control); label && fieldLabel)
            labels.push_back(label);
    }
    // The widest shortfall among the labels on show decides the growth for the whole column.
    // isHidden is true only for labels hidden themselves, so the measure also works while the
    // palette is not on the screen.
    int lacking = 0;
    for (QLabel* label : labels) {
        if (!label->isHidden())
            lacking = std::max(lacking, label->sizeHint().width() - label->width());
    }
    if (lacking <= 0)
        return;
    m_labelsWider += lacking;
    // Hidden labels are widened too, which keeps the column even when they appear later. After
    // this the shortfall is zero, and further calls return early until a longer text comes.
    for (QLabel* label : labels)
        label->resize(label->width() + lacking, label->height());
    for (QLineEdit* field : m_fields)
        field->move(field->x() + lacking, field->y());
    setFixedSize(sizeHint());
    updateGeometry();
    // The floating frame around the palette grows with it.
    if (auto* frame = qobject_cast<CCustomMiniDockFrameWnd*>(parentWidget()))
        frame->RecalcLayout();
}

void CResizePalette::OnFieldLeft(UINT id)
{
    const auto* field = qobject_cast<const QLineEdit*>(GetControl(id));
    if (!field)
        return;
    // A reader, when set, takes the text in place of the view.
    if (m_reader) {
        m_reader(id, field->text());
        return;
    }
    if (auto* view = dynamic_cast<CSolvaneView*>(m_router.GetActiveRoute().view))
        view->OnEditFieldKillFocus(id, field->text());
}

bool CResizePalette::OnEnter(QWidget* focus)
{
    if (!m_pApply->isEnabled())
        return false;
    // While this is set, the event filter ignores the focus loss caused below; otherwise the field
    // would be read a second time.
    m_bEntering = true;
    // Moving the focus to Apply leaves the field, which reads it.
    for (const auto& [id, control] : m_all) {
        if (control == focus && qobject_cast<QLineEdit*>(control))
            OnFieldLeft(id);
    }
    if (focus)
        focus->clearFocus();
    // The field has been read by now, so the command works with the text just typed.
    m_router.Execute(kCmdResizeApply);
    // Every state the values touch is brought up to date, the field that
    // had the focus included.
    UpdateControls();
    if (focus)
        focus->setFocus();
    m_bEntering = false;
    return true;
}

bool CResizePalette::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_bEntering) {
        for (const auto& [id, control] : m_all) {
            if (control == watched && qobject_cast<QLineEdit*>(control))
                OnFieldLeft(id);
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_bEntering) {
            // With the palette itself as the source there is no field to read or to give the focus
            // back to. When Apply is disabled, OnEnter returns false and the key goes on to its
            // normal handling.
            QWidget* target = qobject_cast<QWidget*>(watched);
            if (OnEnter(target == this ? nullptr : target))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
