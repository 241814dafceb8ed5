/*
 * Shows the two trim modes as radio buttons and stores the choice in the trim context on OK;
 * Cancel leaves the context as it was.
 */
#include "tools/TrimSetupDlg.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"
#include "tools/TrimContext.h"

#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

CTrimSetupDlg::CTrimSetupDlg(CTrimContext* context, QWidget* parent) : QDialog(parent), m_pContext(context)
{
    setWindowTitle(LoadQString(kTextTrimSetup));
    // kNone and a null context also show as automatic, so OK on the unchanged dialog replaces
    // kNone with kAutomatic.
    m_nMode = context && context->m_mode == CTrimContext::kManual ? 1 : 0;
    m_pButtons[0] = new QRadioButton(LoadQString(kTextAutomaticTrimRemoveShortEnds), this);
    m_pButtons[1] = new QRadioButton(LoadQString(kTextManualTrimLeaveAllPieces), this);
    m_pButtons[m_nMode]->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so the override below runs and stores the mode.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pButtons[0]);
    layout->addWidget(m_pButtons[1]);
    layout->addWidget(buttons);
}

void CTrimSetupDlg::accept()
{
    // The button index equals the Mode value, so it is stored without conversion.
    m_nMode = m_pButtons[1]->isChecked() ? 1 : 0;
    if (m_pContext)
        m_pContext->m_mode = m_nMode;
    QDialog::accept();
}
