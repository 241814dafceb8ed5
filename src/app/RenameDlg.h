#pragma once
// Rename: asks for another name when a layer or report being added has a
// name the drawing already uses.

#include "platform/Win32.h"

#include <QDialog>

class QLabel;
class QLineEdit;

class CRenameDlg : public QDialog {
    Q_OBJECT
public:
    // The used name and the string id of the kind of item ("Layer" or
    // "Report").
    CRenameDlg(const QString& name, UINT kindId, QWidget* parent = nullptr);

    QString GetName() const;
    QLineEdit* GetEdit() const { return m_pEdit; }
    QLabel* GetLabel() const { return m_pLabel; }
    QLabel* GetMessage() const { return m_pMessage; }

private:
    QLabel* m_pMessage;
    QLabel* m_pLabel;
    QLineEdit* m_pEdit;
};
