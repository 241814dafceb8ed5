/*
 * Runs a drawing's layers as a full-screen show, from the settings dialog to the closing of the
 * window. RunSlideShow opens the dialog, whose accept writes the delay and master choice into the
 * document; the view then reads them back in OnInitialUpdate. A delay of 0 means manual mode,
 * where clicks and arrow keys go through Step, while any positive delay leaves the advance to
 * OnTimer. Both end in ShowSlide, which sets the layer index that OnPaint draws. Closing goes
 * through CloseShow, since closeEvent refuses a close it did not announce.
 */
#include "view/SlideShow.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/DC.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "render/DrawContext.h"
#include "render/FactorMapper.h"
#include "tools/FigureToolDlgs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// ---- the dialog ---------------------------------------------------------------------------------

CSlideShowDlg::CSlideShowDlg(CSolvaneDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setWindowTitle(LoadQString(kTextSlideShow));
    m_pManual = new QRadioButton(LoadQString(kTextManually), this);
    m_pAutomatic = new QRadioButton(LoadQString(kTextAutomaticallyEvery), this);
    // A stored delay of 0 stands for manual mode, so the field then offers 2 seconds as a starting
    // value.
    m_pSeconds = new QLineEdit(QString::number(doc.SlideShowDelay() != 0 ? doc.SlideShowDelay() : 2), this);
    m_pMaster = new QCheckBox(LoadQString(kTextUseLayer1AsAMaster), this);
    const bool automatic = doc.SlideShowDelay() != 0;
    m_pAutomatic->setChecked(automatic);
    m_pManual->setChecked(!automatic);
    m_pSeconds->setEnabled(automatic);
    const bool layers = doc.GetLayerCount() >= 2;
    m_pMaster->setEnabled(layers);
    m_pMaster->setChecked(layers && doc.SlideShowMasterLayer());
    connect(m_pAutomatic, &QRadioButton::toggled, m_pSeconds, &QLineEdit::setEnabled);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadQString(kTextPlay), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* every = new QHBoxLayout;
    every->addWidget(m_pAutomatic);
    every->addWidget(m_pSeconds);
    every->addWidget(new QLabel(LoadQString(kTextSeconds), this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pManual);
    layout->addLayout(every);
    layout->addWidget(m_pMaster);
    layout->addWidget(buttons);
}

void CSlideShowDlg::accept()
{
    int seconds = 0;
    // The seconds are checked in automatic mode alone. When the check fails, the dialog stays open
    // with the text selected and nothing has been stored in the document.
    if (m_pAutomatic->isChecked() && !ExchangeInteger(m_pSeconds->text(), seconds, true, 1, 999)) {
        m_pSeconds->setFocus();
        m_pSeconds->selectAll();
        return;
    }
    m_doc.SetSlideShowDelay(m_pAutomatic->isChecked() ? seconds : 0);
    m_doc.SetSlideShowMasterLayer(m_pMaster->isChecked() ? 1 : 0);
    QDialog::accept();
}

// ---- the show -----------------------------------------------------------------------------------

CSlideShowView::CSlideShowView(CSolvaneDoc& doc, QWidget* owner) : CBackBufferWnd(owner), m_doc(doc)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(LoadQString(kTextSlideShow));
    // Qt deletes the view once a close is accepted, so a pointer kept from RunSlideShow is no
    // longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_timer, &QTimer::timeout, this, &CSlideShowView::OnTimer);
}

void CSlideShowView::OnInitialUpdate()
{
    m_delay = m_doc.SlideShowDelay();
    // A master needs a second layer to lie under; with one layer FirstSlide would otherwise return
    // index 1, past the end.
    m_master = m_doc.SlideShowMasterLayer() != 0 && m_doc.GetLayerCount() >= 2;
    // FirstSlide reads m_master, so this must follow the line above.
    m_currentSlide = FirstSlide();
    if (m_delay > 0)
        m_timer.start(m_delay * 1000);
    Invalidate();
}

int CSlideShowView::LastSlide() const
{
    // The layer count is read afresh here. Five layers with a master give slides 1 to 4; with no
    // layers the result is 0 rather than -1.
    return std::max(FirstSlide(), m_doc.GetLayerCount() - 1);
}

void CSlideShowView::ShowSlide(int slide)
{
    m_currentSlide = slide;
    Invalidate();
    update();
}

void CSlideShowView::OnTimer()
{
    ShowSlide(m_currentSlide >= LastSlide() ? FirstSlide() : m_currentSlide + 1);
}

void CSlideShowView::Step(int by)
{
    const int next = m_currentSlide + by;
    // In manual mode the show does not wrap: a step back from the first slide closes it, just as a
    // step past the last does.
    if (next < FirstSlide() || next > LastSlide()) {
        CloseShow();
        return;
    }
    ShowSlide(next);
}

void CSlideShowView::CloseShow()
{
    m_timer.stop();
    // Must be set before close(), or closeEvent would ignore the request and the window would stay
    // open.
    m_bClosing = true;
    close();
}

void CSlideShowView::OnPaint(CDC& dc)
{
    const RECT client = GetClientRect();
    dc.FillSolidRect(client, RGB(255, 255, 255));
    // A slide is never enlarged.
    const double factor = std::min(1.0, m_doc.GetFitFactor(SIZE{client.right, client.bottom}));
    CFactorMapper mapper(factor, LongPoint{0, 0});
    CDrawContext context(&dc, &mapper, &m_doc.Tables());
    auto draw = [&](int index) {
        if (index >= 0 && index < m_doc.GetLayerCount() && m_doc.GetLayer(index))
            m_doc.GetLayer(index)->Draw(&context, true, false, nullptr);
    };
    // The master goes first so that the slide's own objects lie over it.
    if (m_master)
        draw(0);
    draw(m_currentSlide);
}

bool CSlideShowView::event(QEvent* event)
{
    // No keystroke reaches the program's shortcuts while the show runs.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which
        // keyPressEvent then handles.
        event->accept();
        return true;
    }
    return CBackBufferWnd::event(event);
}

void CSlideShowView::mousePressEvent(QMouseEvent* event)
{
    // The right button ends the show in both modes; the left one steps only when no timer is
    // running the slides.
    if (event->button() == Qt::RightButton)
        CloseShow();
    else if (event->button() == Qt::LeftButton && m_delay == 0)
        Step(1);
    event->accept();
}

void CSlideShowView::keyPressEvent(QKeyEvent* event)
{
    // Accepted before the switch, so keys with no meaning here do not travel on to the parent
    // widget either.
    event->accept();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Cancel:
        CloseShow();
        return;
    case Qt::Key_Pause:
        if (ctrl)
            CloseShow();
        return;
    case Qt::Key_Right:
        if (m_delay == 0)
            Step(1);
        return;
    case Qt::Key_Left:
        if (m_delay == 0)
            Step(-1);
        return;
    default:
        return;
    }
}

void CSlideShowView::closeEvent(QCloseEvent* event)
{
    // Only the show's own keys and clicks end it; a close from the desktop
    // (Alt+F4) is swallowed like every other system key.
    if (!m_bClosing) {
        event->ignore();
        return;
    }
    m_timer.stop();
    CBackBufferWnd::closeEvent(event);
}

CSlideShowView* RunSlideShow(CSolvaneDoc& doc, QWidget* parent)
{
    CSlideShowDlg dialog(doc, parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return nullptr;
    auto* show = new CSlideShowView(doc, parent ? parent->window() : nullptr);
    // Comes before the window is shown, so that the first paint already has the right slide and
    // master.
    show->OnInitialUpdate();
    show->showFullScreen();
    show->activateWindow();
    show->setFocus();
    return show;
}
