#include "tools/ExtrudeBreakUpDlg.h"

#include "platform/ModalDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CExtrudeBreakUpDlg::CExtrudeBreakUpDlg(QWidget* parent)
    : QDialog(parent),
      m_pBreakUp(new QPushButton(QStringLiteral("Break Up"), this)),
      m_pCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    auto* text = new QLabel(QStringLiteral("You are trying to draw off of a parallel line object. This cannot be done "
                                           "directly, but you can break the object into two single polyline objects "
                                           "and extrude off of one of them."),
                            this);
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
    return RunModalDialog(dialog) == CExtrudeBreakUpDlg::kBreakUp;
}
