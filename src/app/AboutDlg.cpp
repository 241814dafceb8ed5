/*
 * Builds the About box as one column of labels above a button row, and words the free-memory
 * figure. The constructor fills in the fixed texts and reads the memory once, so the figure does
 * not change while the box is open. Both document lines start hidden, and the box's user calls
 * SetDocumentLines to show them.
 */
#include "app/AboutDlg.h"

#include "app/SystemResources.h"
#include "app/WebPages.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kHomeDefault = 810;    // the maker's web address
}  // namespace

// The division drops the remainder: 10,239,999 bytes give 9999 with 'K', and 10,240,000 give 9
// with 'M'.
QString FormatFreeMemory(std::uint64_t bytes)
{
    const bool small = bytes < 10240000;
    const std::uint64_t value = small ? bytes / 1024 : bytes / 1048576;
    QString text = LoadQString(kBytesFree);
    text.replace(QStringLiteral("%d"), QString::number(value));
    text.replace(QStringLiteral("%c"), QString(QLatin1Char(small ? 'K' : 'M')));
    return text;
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent),
      m_pVersion(new QLabel(LoadQString(kAboutVersion), this)),
      m_pFirstLine(new QLabel(this)),
      m_pSecondLine(new QLabel(this)),
      m_pMemory(new QLabel(this))
{
    setWindowTitle(LoadQString(kAboutCaption));
    auto* name = new QLabel(LoadQString(kAppTitle), this);
    QFont font = name->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    name->setFont(font);

    SetDocumentLines(QString(), QString());
    std::uint64_t available = 0;
    std::uint64_t total = 0;
    // If the memory cannot be read, the label stays empty.
    if (ReadMemoryStatus(available, total))
        m_pMemory->setText(FormatFreeMemory(available));

    auto* home = new QPushButton(LoadQString(kHomeButton), this);
    connect(home, &QPushButton::clicked, this, &CAboutDlg::OnHomePage);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The action role keeps this button from sending accepted, so its own click handler alone
    // decides what happens.
    buttons->addButton(home, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(m_pVersion);
    layout->addSpacing(8);
    layout->addWidget(m_pFirstLine);
    layout->addWidget(m_pSecondLine);
    layout->addWidget(m_pMemory);
    layout->addSpacing(8);
    layout->addWidget(buttons);
}

void CAboutDlg::SetDocumentLines(const QString& first, const QString& second)
{
    m_pFirstLine->setText(first);
    m_pSecondLine->setText(second);
    // A hidden label takes no room in the layout, so an empty line leaves no gap.
    m_pFirstLine->setVisible(!first.isEmpty());
    m_pSecondLine->setVisible(!second.isEmpty());
}

// Closes the box with the same result as OK once the page has been asked for.
void CAboutDlg::OnHomePage()
{
    OpenWebPageOrReport(QStringLiteral("Home"), kHomeDefault);
    accept();
}
