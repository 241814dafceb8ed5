#include "app/MoreWindowsDlg.h"

#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {
constexpr int kWindowRole = Qt::UserRole;
// The framework reads at most this much of a window's text.
constexpr int kMaxTitle = 255;
}  // namespace

CMoreWindowsDlg::CMoreWindowsDlg(QMdiArea* area, QWidget* parent)
    : QDialog(parent), m_pArea(area), m_pList(new QListWidget(this))
{
    setWindowTitle(LoadQString(kMoreWindowsCaption));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    if (!area)
        return;
    const QMdiSubWindow* active = area->activeSubWindow();
    // Qt lists the stacking order bottom first.
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QMdiSubWindow* window = *it;
        auto* item = new QListWidgetItem(window->windowTitle().left(kMaxTitle), m_pList);
        item->setData(kWindowRole, QVariant::fromValue(static_cast<QObject*>(window)));
        if (window == active)
            m_pList->setCurrentItem(item);
    }
}

void CMoreWindowsDlg::ActivateSelected()
{
    QListWidgetItem* item = m_pList->currentItem();
    if (!item || !item->isSelected() || !m_pArea)
        return;
    // The window may have gone while the list was shown: it is looked up
    // among those still open before it is touched.
    const QObject* chosen = item->data(kWindowRole).value<QObject*>();
    QMdiSubWindow* frame = nullptr;
    for (QMdiSubWindow* window : m_pArea->subWindowList()) {
        if (window == chosen)
            frame = window;
    }
    if (!frame)
        return;
    if (frame->isMinimized())
        frame->showNormal();
    m_pArea->setActiveSubWindow(frame);
}

void CMoreWindowsDlg::accept()
{
    ActivateSelected();
    QDialog::accept();
}
