/*
 * Runs a progress dialog on the interface thread without an event loop of its own. Create disables
 * the owner and shows the dialog; DestroyWindow or the destructor undoes that. Each of the
 * position calls handles waiting events, then moves the bar, then updates the percentage.
 * Cancelling only raises m_cancelled, so the working code has to poll CheckCancelButton and stop
 * by itself.
 */
#include "widgets/ProgressDlg.h"

#include "platform/Resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr UINT kReadingDxf = 1007;

} // namespace

CProgressDlg::CProgressDlg(UINT captionId) : QDialog(nullptr), m_captionId(captionId == 0 ? kReadingDxf : captionId)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_pPercent = new QLabel(QStringLiteral("0%"), this);
    m_pPercent->setAlignment(Qt::AlignCenter);
    m_pBar = new QProgressBar(this);
    m_pBar->setTextVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_pCancel = buttons->button(QDialogButtonBox::Cancel);
    m_pCancel->setDefault(true);
    connect(m_pCancel, &QPushButton::clicked, this, &CProgressDlg::OnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPercent);
    layout->addWidget(m_pBar);
    layout->addWidget(buttons, 0, Qt::AlignHCenter);
    setMinimumWidth(280);
}

CProgressDlg::~CProgressDlg()
{
    if (m_created) {
        ReEnableParent();
        m_created = false;
    }
}

bool CProgressDlg::Create(QWidget* parent)
{
    QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
    // The active window may be this dialog when Create is called again; disabling it would block
    // its own Cancel button.
    if (owner == this)
        owner = nullptr;
    m_pOwner = owner;
    // An owner that is already disabled is left alone and not recorded, so ReEnableParent will not
    // enable a window that someone else disabled.
    if (owner && owner->isEnabled()) {
        m_pOwnerFocus = owner->focusWidget();
        owner->setEnabled(false);
        m_ownerDisabled = true;
    }
    setWindowTitle(LoadQString(m_captionId));
    m_pBar->setRange(m_lower, m_upper);
    m_position = m_lower;
    m_pBar->setValue(m_lower);
    m_pPercent->setText(PercentText(m_lower, m_upper, m_lower));
    // A cancel left over from an earlier showing must not stop the new work.
    m_cancelled = false;
    m_created = true;
    show();
    return true;
}

void CProgressDlg::DestroyWindow()
{
    // The owner is enabled before the dialog hides, because a disabled window cannot take the
    // activation back.
    ReEnableParent();
    m_created = false;
    hide();
}

void CProgressDlg::ReEnableParent()
{
    // Both pointers are QPointers and turn null if the widgets are destroyed during the work. The
    // flags cleared below make a second call harmless, as when the destructor follows
    // DestroyWindow.
    if (m_ownerDisabled && m_pOwner) {
        m_pOwner->setEnabled(true);
        // Back where it was: the window's focus, kept for when it is
        // active again if it is not now.
        if (m_pOwnerFocus && m_pOwnerFocus->window() == m_pOwner && m_pOwnerFocus->isEnabled())
            m_pOwnerFocus->setFocus(Qt::OtherFocusReason);
    }
    m_pOwnerFocus = nullptr;
    m_ownerDisabled = false;
}

void CProgressDlg::reject()
{
    OnCancel();
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    OnCancel();
    // Ignoring the event keeps the dialog open until the work notices the flag.
    event->ignore();
}

void CProgressDlg::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    m_pBar->setRange(lower, upper);
}

void CProgressDlg::SetStep(int step)
{
    m_step = step;
}

void CProgressDlg::ShowPosition(int position)
{
    // A bar stepped past its upper bound starts over from the lower one.
    int shown = position;
    if (m_upper > m_lower && (shown > m_upper || shown < m_lower)) {
        const int span = m_upper - m_lower;
        // Adding the span before the second remainder handles negative offsets: with range 0 to
        // 100, 130 shows as 30 and -10 as 90. The upper bound itself is not wrapped and shows a
        // full bar.
        shown = m_lower + ((shown - m_lower) % span + span) % span;
    }
    m_position = shown;
    m_pBar->setValue(shown);
}

int CProgressDlg::SetPos(int position)
{
    PumpMessages();
    const int previous = m_position;
    ShowPosition(position);
    UpdatePercent(position);
    return previous;
}

int CProgressDlg::OffsetPos(int delta)
{
    // Events come first because a handler may itself move the bar; the position is read only after
    // they have run.
    PumpMessages();
    const int previous = m_position;
    ShowPosition(previous + delta);
    UpdatePercent(previous + delta);
    return previous;
}

int CProgressDlg::StepIt()
{
    PumpMessages();
    const int previous = m_position;
    ShowPosition(previous + m_step);
    UpdatePercent(previous + m_step);
    return previous;
}

bool CProgressDlg::CheckCancelButton()
{
    PumpMessages();
    const bool cancelled = m_cancelled;
    // Reading clears the flag, so several cancels between two polls are reported once.
    m_cancelled = false;
    return cancelled;
}

void CProgressDlg::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString CProgressDlg::PercentText(int lower, int upper, int position)
{
    // An empty range would divide by zero.
    if (upper == lower)
        return QStringLiteral("0%");
    // The 64-bit arithmetic keeps the product with 100 from overflowing for large ranges. The
    // percentage wraps like the bar but keeps 100: in a range of 0 to 200, position 200 gives 100%
    // and 260 gives 30%.
    int percent = int((std::int64_t(position) - lower) * 100 / (std::int64_t(upper) - lower));
    if (percent != 100)
        percent %= 100;
    return QString::number(percent) + QLatin1Char('%');
}

void CProgressDlg::UpdatePercent(int position)
{
    const QString text = PercentText(m_lower, m_upper, position);
    if (m_pPercent->text() != text)
        m_pPercent->setText(text);
}
