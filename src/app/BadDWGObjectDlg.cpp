/*
 * Builds the report and returns the choice in two parts: the dialog result says whether to go on,
 * the flag whether to keep reporting. Continue and "Don't show" both accept, so a caller has to
 * read DontShowAgain() to tell them apart.
 */
#include "app/BadDWGObjectDlg.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CBadDWGObjectDlg::CBadDWGObjectDlg(const QString& message, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kBadDWGObjectTitle));
    m_pMessage = new QLabel(message, this);
    m_pMessage->setWordWrap(true);
    m_pContinue = new QPushButton(LoadQString(kContinue), this);
    m_pStop = new QPushButton(LoadQString(kStopReading), this);
    m_pDontShow = new QPushButton(LoadQString(kDontShow), this);
    m_pContinue->setDefault(true);
    connect(m_pContinue, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pStop, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pDontShow, &QPushButton::clicked, this, &CBadDWGObjectDlg::OnDontShow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pContinue);
    buttons->addWidget(m_pStop);
    buttons->addWidget(m_pDontShow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pMessage);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void CBadDWGObjectDlg::OnDontShow()
{
    // Set before accept(), which emits the dialog's signals, so that a connected slot already
    // finds the flag.
    m_dontShow = true;
    accept();
}
