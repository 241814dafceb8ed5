#pragma once
// The dialogs of the saved views: Save View (a name and the offer of a free
// Ctrl shortcut) and Select View (a list of the drawing's views).

#include <QDialog>

class CSolvaneDoc;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CSaveViewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveViewDlg(const CSolvaneDoc& doc, QWidget* parent = nullptr);

    // The lowest shortcut number 1 to 5 no view of the drawing uses; 0 when
    // all are taken (no shortcut is offered).
    static int FreeShortcut(const CSolvaneDoc& doc);

    QString GetName() const;
    // The offered shortcut when its box is checked, else 0.
    int GetShortcut() const;

    QLineEdit* m_pName;
    QCheckBox* m_pUseShortcut;
    QPushButton* m_pOk;

private:
    int m_offered;
};

class CSelectViewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelectViewDlg(const CSolvaneDoc& doc, QWidget* parent = nullptr);
    // The chosen view's index; -1 for none.
    int GetSelected() const;

    QListWidget* m_pList;
    QPushButton* m_pOk;
};
