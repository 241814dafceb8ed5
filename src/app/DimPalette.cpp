/*
 * Builds the dimension tools and the foldable controls below them, and ties both to the command
 * router. Clicks leave through Execute, except a choice in the list, which calls the active view
 * directly. States come back when UpdateControls sends a CCmdUI for each control along the route;
 * it skips the lower controls while they are folded away. Inside a CCustomMiniDockFrameWnd,
 * folding also makes the frame refit itself.
 */
#include "app/DimPalette.h"

#include "app/CustomMiniDockFrameWnd.h"
#include "ids/StringIds.h"
#include "widgets/EndmarksWnd.h"
#include "ids/CommandIds.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/Resources.h"
#include "platform/ResourcePicture.h"
#include "view/SolvaneView.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kControlsWidth = 56;

// A button picture: the pictures are drawn on the button-face grey, which
// becomes transparent so that the button's own face shows.
QIcon ButtonIcon(UINT bitmapId)
{
    QImage image = ReadResourcePng(QStringLiteral(":/bitmaps/%1.png").arg(bitmapId));
    // A picture that cannot be read leaves the button without an icon.
    if (image.isNull())
        return {};
    // This format has four bytes to a pixel, which the QRgb row pointer below relies on, and an
    // alpha channel to clear.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb grey = qRgb(192, 192, 192);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked out and the match is exact: a grey of 193, 192, 192 stays opaque.
            // The value 0 is fully transparent.
            if ((row[x] & 0xFFFFFF) == (grey & 0xFFFFFF))
                row[x] = 0;
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

const std::array<CDimPalette::Button, CDimPalette::kToolCount>& CDimPalette::Buttons()
{
    // The position in this table is the index shared by m_pButtons, the grid and UpdateControls.
    // Keep it in step with kToolCount: missing entries would become zero commands without an
    // error.
    static const std::array<Button, kToolCount> buttons = {{
        {kToolLineDimensionFirst, 226},
        {kToolLineDimensionFirst + 1, 227},
        {kToolLineDimensionLast, 228},
        {kToolEdgeDimension, 229},
        {kToolDiameterDimension, 65008},
        {kToolRadiusDimension, 231},
        {kToolCentreMark, 232},
        {kToolAngleDimension, 233},
    }};
    return buttons;
}

CDimPalette::CDimPalette(const CCommandRouter& router, QWidget* parent) : QWidget(parent), m_router(router)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    for (int i = 0; i < kToolCount; ++i) {
        const Button& b = Buttons()[size_t(i)];
        auto* button = new QToolButton(this);
        button->setFixedSize(kButtonWidth, kButtonHeight);
        button->setIcon(ButtonIcon(b.bitmapId));
        button->setIconSize(QSize(20, 18));
        button->setCheckable(true);
        button->setToolTip(LoadQString(b.command));
        button->setAutoRaise(true);
        const UINT command = b.command;
        // A checkable button flips itself when clicked, so the update after the command puts back
        // the check that the command's handler reports.
        connect(button, &QToolButton::clicked, this, [this, command] {
            m_router.Execute(command);
            UpdateControls();
        });
        // Every second button ends a row: the tools stand in two columns.
        grid->addWidget(button, i / 2, i % 2);
        m_pButtons[size_t(i)] = button;
    }
    column->addLayout(grid);
    // The controls start unfolded, and this call creates them, so the getters for the preview,
    // list and format button return real widgets once construction ends.
    ShowPopupControls();
}

CDimPalette::~CDimPalette() = default;

void CDimPalette::ShowPopupControls()
{
    // Built once; later calls only show the same widgets, so the list keeps its selection through
    // a fold.
    if (!m_pControls) {
        m_pControls = new QWidget(this);
        auto* controls = new QVBoxLayout(m_pControls);
        controls->setContentsMargins(0, 2, 0, 2);
        controls->setSpacing(2);
        m_pPreview = new CEndmarksWnd(m_pControls);
        m_pPreview->setFixedSize(CEndmarksWnd::kWidth, CEndmarksWnd::kHeight);
        m_pPreview->setToolTip(LoadQString(kCmdDimEndmarks));
        m_pPreview->installEventFilter(this);
        m_pChainList = new QComboBox(m_pControls);
        // The three names must have consecutive string ids. The row index is what
        // OnChainListChosen later hands to the view as the mode.
        for (UINT i = 0; i < 3; ++i)
            m_pChainList->addItem(LoadQString(kChainModeNames + i));
        m_pChainList->setCurrentIndex(0);
        m_pChainList->setToolTip(LoadQString(kCmdDimChainType));
        // As wide as its longest choice needs, so that none is cut short.
        m_pChainList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_pChainList->setFixedWidth(std::max(kControlsWidth, m_pChainList->sizeHint().width()));
        // activated fires only for a user's choice, so an update that sets the list's index does
        // not come back as a command.
        connect(m_pChainList, &QComboBox::activated, this, &CDimPalette::OnChainListChosen);
        m_pFormat = new QPushButton(LoadQString(kFormatText), m_pControls);
        m_pFormat->setToolTip(LoadQString(kCmdDimFormat));
        m_pFormat->setFixedWidth(kControlsWidth);
        connect(m_pFormat, &QPushButton::clicked, this, [this] { m_router.Execute(kCmdDimFormat); });
        controls->addWidget(m_pPreview, 0, Qt::AlignHCenter);
        controls->addWidget(m_pChainList, 0, Qt::AlignHCenter);
        controls->addWidget(m_pFormat, 0, Qt::AlignHCenter);
        // The cast relies on the constructor having installed a QVBoxLayout as the palette's own
        // layout.
        static_cast<QVBoxLayout*>(layout())->addWidget(m_pControls);
    }
    m_pControls->show();
    m_bControlsShown = true;
    adjustSize();
}

void CDimPalette::HidePopupControls()
{
    if (m_pControls)
        m_pControls->hide();
    // The fold state has its own flag because Qt's visibility would also be false while the whole
    // palette is hidden.
    m_bControlsShown = false;
    adjustSize();
}

void CDimPalette::OnMaximizeClick()
{
    // Null when the palette's parent is not such a frame; folding then still works, without the
    // frame's steps.
    auto* frame = qobject_cast<CCustomMiniDockFrameWnd*>(parentWidget());
    if (frame)
        frame->ToggleMaximized();
    if (m_bControlsShown)
        HidePopupControls();
    else
        ShowPopupControls();
    // This must come last: the frame measures the palette's size hint, which has to reflect the
    // controls just hidden or shown.
    if (frame)
        frame->RecalcLayout();
}

bool CDimPalette::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the preview opens the end-mark menu.
    if (watched == m_pPreview && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_router.Execute(kCmdDimEndmarks);
        UpdateControls();
        // Consuming the press keeps it from the preview's own mouse handling.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CDimPalette::OnChainListChosen(int index)
{
    // Null when the route has no view or one of another class; the choice then reaches no view.
    auto* view = dynamic_cast<CSolvaneView*>(m_router.GetActiveRoute().view);
    if (view)
        view->OnDimChainTypeSelected(index);
    UpdateControls();
}

void CDimPalette::UpdateControls()
{
    for (int i = 0; i < kToolCount; ++i) {
        // A plain CCmdUI only records what the handler sets, so the enabled and checked states are
        // copied to the button afterwards. The true argument disables a command that nobody
        // handles.
        CCmdUI ui(Buttons()[size_t(i)].command);
        ui.m_pOther = m_pButtons[size_t(i)];
        ui.DoUpdate(m_router, true);
        m_pButtons[size_t(i)]->setEnabled(ui.m_bEnabled);
        m_pButtons[size_t(i)]->setChecked(ui.m_nCheck != 0);
    }
    if (!m_bControlsShown)
        return;
    CCmdUI marks(kCmdDimEndmarks);
    // Only the enabled state is copied for these three controls; a handler that wants to change
    // anything else on the widget reaches it through m_pOther.
    marks.m_pOther = m_pPreview;
    marks.DoUpdate(m_router, true);
    m_pPreview->setEnabled(marks.m_bEnabled);
    CCmdUI chain(kCmdDimChainType);
    chain.m_pOther = m_pChainList;
    chain.DoUpdate(m_router, true);
    m_pChainList->setEnabled(chain.m_bEnabled);
    CCmdUI format(kCmdDimFormat);
    format.m_pOther = m_pFormat;
    format.DoUpdate(m_router, true);
    m_pFormat->setEnabled(format.m_bEnabled);
}
