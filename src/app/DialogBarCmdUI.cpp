/*
 * Carries the state an update handler sets onto a real widget. UpdateDialogBarControls makes a
 * short-lived record for each control and routes it; the overrides note the state in the base
 * record, then touch the widget only where it differs.
 */
#include "app/DialogBarCmdUI.h"

#include "platform/CommandRouter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

CDialogBarCmdUI::CDialogBarCmdUI(UINT id, QWidget* control) : CCmdUI(id), m_pControl(control)
{
    m_pOther = control;
}

void CDialogBarCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    if (m_pControl && m_pControl->isEnabled() != on)
        m_pControl->setEnabled(on);
}

void CDialogBarCmdUI::SetCheck(int check)
{
    CCmdUI::SetCheck(check);
    // A control that is not a button fails the cast, and only the record keeps the check.
    if (auto* button = qobject_cast<QAbstractButton*>(m_pControl); button && button->isChecked() != (check != 0))
        button->setChecked(check != 0);
}

void CDialogBarCmdUI::SetRadio(bool on)
{
    CCmdUI::SetRadio(on);
    SetCheck(on ? 1 : 0);
}

void CDialogBarCmdUI::SetText(const QString& text)
{
    CCmdUI::SetText(text);
    if (auto* label = qobject_cast<QLabel*>(m_pControl)) {
        if (label->text() != text)
            label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(m_pControl)) {
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(m_pControl)) {
        if (button->text() != text)
            button->setText(text);
    }
}

void UpdateDialogBarControls(const DialogBarControls& controls, const CCommandRouter& router, bool disableIfNoHandler)
{
    for (const auto& [id, control] : controls) {
        // The guarded pointer turns null when its widget is destroyed, so the list may outlive its
        // controls.
        if (!control)
            continue;
        CDialogBarCmdUI ui(id, control);
        ui.DoUpdate(router, disableIfNoHandler);
    }
}
