/*
 * Puts the question with two plain push buttons that end the dialog with their own ids, and
 * reduces the result to a yes or no for the caller. Enter cancels, because Cancel is the default
 * button.
 */
#include "tools/ExtrudeBreakUpDlg.h"

#include "platform/ModalDialog.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CExtrudeBreakUpDlg::CExtrudeBreakUpDlg(QWidget* parent)
    : QDialog(parent),
      m_pBreakUp(new QPushButton(LoadQString(kTextBreakUp), this)),
      m_pCancel(new QPushButton(LoadQString(kTextExtrudeBreakUpCancel), this))
{
    auto* text = new QLabel(LoadQString(kTextYouAreTryingToDrawOff), this);
    text->setWordWrap(true);
    m_pCancel->setDefault(true);
    connect(m_pBreakUp, &QPushButton::clicked, this, [this] { done(kBreakUp); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(kCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pBreakUp);
    buttons->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
}

bool AskToBreakUpParallel(QWidget* parent)
{
    CExtrudeBreakUpDlg dialog(parent);
    // Escape rejects the dialog with result 0, which is neither id, so it counts as a refusal too.
    return RunModalDialog(dialog) == CExtrudeBreakUpDlg::kBreakUp;
}
