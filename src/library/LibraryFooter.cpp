/*
 * Lays out the controls below the grid and passes their input on. Slider and search changes go
 * straight to the target view, while menu choices go as command ids through OnCmdMsg to the
 * command target; either target may be null, and then nothing is sent. The menu button is a label
 * whose mouse presses arrive through the event filter, which leads to OnMenuButton and the modal
 * menu. Layout places the children by hand and runs again when the footer is resized or the count
 * text changes.
 */
#include "library/LibraryFooter.h"

#include "widgets/SearchBox.h"
#include "ids/LibraryIds.h"
#include "library/LibraryListView.h"
#include "platform/ActionCmdUI.h"
#include "platform/CmdTarget.h"
#include "platform/Resources.h"
#include "platform/ResourcePicture.h"
#include "platform/TickCount.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include <algorithm>

namespace {

constexpr UINT kSmallPicture = 64000;
constexpr UINT kLargePicture = 64001;
constexpr UINT kMenuPicture = 64002;
constexpr UINT kMenuPressedPicture = 64003;
constexpr UINT kSearchIcon = 354;

// Reads the picture from the resources at each call; nothing is cached here.
QPixmap Picture(UINT id)
{
    return QPixmap::fromImage(ReadResourcePng(QStringLiteral(":/bitmaps/%1.png").arg(id)));
}

// The footer's menu, in its order (0: a separator).
struct MenuItem {
    UINT command;
    UINT text;
};
constexpr MenuItem kMenuItems[] = {
    {kCmdNewLibrary, kStrMenuNewLibrary}, {kCmdOpenLibrary, kStrMenuOpenLibrary}, {0, 0},
    {kCmdRenameItem, kStrMenuRenameItem},
};

}  // namespace

CLibraryFooter::CLibraryFooter(QWidget* parent) : QWidget(parent)
{
    m_pSmall = new QLabel(this);
    m_pSmall->setObjectName(QStringLiteral("1211"));
    m_pSmall->setPixmap(Picture(kSmallPicture));
    m_pSmall->adjustSize();
    m_pLarge = new QLabel(this);
    m_pLarge->setObjectName(QStringLiteral("1212"));
    m_pLarge->setPixmap(Picture(kLargePicture));
    m_pLarge->adjustSize();

    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setObjectName(QStringLiteral("1203"));
    m_pSlider->setRange(0, 100);
    m_pSlider->setValue(0);
    m_pSlider->setTickPosition(QSlider::NoTicks);
    m_pSlider->setFocusPolicy(Qt::NoFocus);
    m_pSlider->setPageStep(0);
    // sliderMoved comes only from dragging the thumb, so a setValue from code does not reach the
    // view.
    connect(m_pSlider, &QSlider::sliderMoved, this, [this](int position) {
        if (m_pTarget)
            m_pTarget->OnCellScaleChanged(position);
    });
    // Sends the final value once more when the thumb is let go.
    connect(m_pSlider, &QSlider::sliderReleased, this, [this] {
        if (m_pTarget)
            m_pTarget->OnCellScaleChanged(m_pSlider->value());
    });

    // The menu button keeps its dialog place: 6, 22 and 29 x 12 dialog
    // units of the footer's font.
    m_pMenuButton = new QLabel(this);
    m_pMenuButton->setObjectName(QStringLiteral("1213"));
    m_pMenuButton->setPixmap(Picture(kMenuPicture));
    m_pMenuButton->setGeometry(9, 36, 44, 20);
    // A QLabel has no clicked signal, so eventFilter watches for its presses.
    m_pMenuButton->installEventFilter(this);

    m_pSearch = new CSearchBox(this);
    m_pSearch->setObjectName(QStringLiteral("1187"));
    m_pSearch->SetSearchIcon(ReadResourcePng(QStringLiteral(":/images/%1.png").arg(kSearchIcon)));
    connect(m_pSearch, &QLineEdit::textChanged, this, [this] {
        if (m_pTarget)
            m_pTarget->OnSearchTextChanged();
    });

    m_pCount = new QLabel(this);
    m_pCount->setObjectName(QStringLiteral("1215"));
    m_pCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Calls Layout, which uses all the children, so it must follow the creation of the last one.
    SetItemCount(0);
    Layout();
}

QString CLibraryFooter::GetSearchText() const
{
    return m_pSearch->text();
}

void CLibraryFooter::SetItemCount(int count)
{
    QString text = LoadQString(kStrLibraryItemCount);
    text.replace(QStringLiteral("%d"), QString::number(count));
    m_pCount->setText(text);
    Layout();
}

void CLibraryFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// QRect::right() is the last pixel inside, hence the + 1 at each use. At width 360 with a small
// picture 16 wide and a large one 20 wide, the slider starts at 23 + 1 + 8 = 32 and is 332 - 8 -
// 32 = 292 wide; the search box starts at 24 + 45 = 69 and is 180 wide.
void CLibraryFooter::Layout()
{
    const int width = this->width();
    const QRect small(8, 12, m_pSmall->width(), m_pSmall->height());
    m_pSmall->setGeometry(small);
    // Centres the large picture on the small one's middle line.
    const int largeTop = small.center().y() - m_pLarge->height() / 2;
    const QRect large(width - 8 - m_pLarge->width(), largeTop, m_pLarge->width(), m_pLarge->height());
    m_pLarge->setGeometry(large);
    const int sliderLeft = small.right() + 1 + 8;
    // A narrow footer gives a width of 0, not a negative one.
    m_pSlider->setGeometry(sliderLeft, 8, std::max(0, large.left() - 8 - sliderLeft), 20);
    m_pSearch->setGeometry(small.right() + 1 + 45, 36, width / 2, 20);
    // At least the usual 60 pixels, and as wide as the count's text: a
    // large count is never cut.
    const int countWidth = std::max(60, m_pCount->fontMetrics().horizontalAdvance(m_pCount->text()) + 4);
    // The right edge stays 8 pixels from the footer's; a longer text grows to the left.
    m_pCount->setGeometry(width - 8 - countWidth, 38, countWidth, 20);
}

void CLibraryFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
}

bool CLibraryFooter::eventFilter(QObject* watched, QEvent* event)
{
    // The left press is consumed here; other events take their normal way.
    if (watched == m_pMenuButton && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnMenuButton();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CLibraryFooter::ShowPressed(bool pressed)
{
    m_bPressed = pressed;
    m_pMenuButton->setPixmap(Picture(pressed ? kMenuPressedPicture : kMenuPicture));
}

// The actions are created once, but their enabled state is worked out anew at each call, so call
// this right before showing the menu.
QMenu* CLibraryFooter::GetMenu()
{
    if (!m_pMenu) {
        m_pMenu = new QMenu(this);
        for (const MenuItem& item : kMenuItems) {
            if (!item.command) {
                m_pMenu->addSeparator();
                continue;
            }
            QAction* action = m_pMenu->addAction(LoadQString(item.text));
            SetActionCommandId(action, item.command);
            const UINT command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        }
    }
    for (QAction* action : m_pMenu->actions()) {
        const UINT command = ActionCommandId(action);
        if (!command)
            continue;
        CActionCmdUI ui(action);
        ui.m_nID = command;
        // An update handler decides the state if the target has one, as for Rename Item in
        // CLibraryFrame. New Library has none there, so it is enabled because a command handler
        // exists. Without a target, all commands are disabled.
        if (!m_pCommands || !m_pCommands->OnCmdMsg(command, CCmdTarget::Code::Update, &ui))
            action->setEnabled(m_pCommands && m_pCommands->OnCmdMsg(command, CCmdTarget::Code::HasHandler, nullptr));
    }
    return m_pMenu;
}

void CLibraryFooter::RunCommand(UINT command)
{
    if (m_pCommands)
        m_pCommands->OnCmdMsg(command, CCmdTarget::Code::Command, nullptr);
}

void CLibraryFooter::OnMenuButton()
{
    // The press that dismisses the open menu can also arrive here right after, and would open it
    // again. 299 ms after closing is too soon, 300 is not. The subtraction is unsigned, so it also
    // holds when the tick count wraps to 0. The flag keeps the initial 0 in m_menuClosed from
    // counting as a closing time.
    const bool recentlyClosed = m_bMenuClosedOnce && GetTickCount() - m_menuClosed < kMenuReopenMs;
    if (m_bPressed || recentlyClosed) {
        ShowPressed(false);
        return;
    }
    ShowPressed(true);
    QMenu* menu = GetMenu();
    const QRect button = m_pMenuButton->geometry();
    // Blocks until the menu closes. The chosen command has its own way through the triggered
    // connection, so the returned action is not needed.
    QAction* chosen = menu->exec(mapToGlobal(QPoint(button.left(), button.bottom() + 1 + 9)));
    ShowPressed(false);
    // Taken after exec returns, since the reopen delay counts from the closing.
    m_menuClosed = GetTickCount();
    m_bMenuClosedOnce = true;
    Q_UNUSED(chosen);
}
