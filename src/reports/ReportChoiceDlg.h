#pragma once
// The small modal choices of the spreadsheet copy: a title, an optional
// text, one group of radio buttons and OK / Cancel. The choice is the
// position of the checked button in the group, -1 when none is checked.

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QLabel;
class QPushButton;

class CReportChoiceDlg : public QDialog {
    Q_OBJECT
public:
    // Button texts are written as the user reads them but for "&&", which
    // stands for one "&".
    CReportChoiceDlg(const QString& title, const QString& text, const QStringList& choices, const QString& okText,
                     const QString& cancelText, int initialChoice, QWidget* parent = nullptr);

    int GetChoice() const;
    // -1 unchecks every button.
    void SetChoice(int choice);
    void SetMessage(const QString& text);

    QButtonGroup* GetGroup() const { return m_pGroup; }
    QLabel* GetMessage() const { return m_pMessage; }

private:
    QButtonGroup* m_pGroup;
    QLabel* m_pMessage;
    QPushButton* m_pOk;
};

// Dialog 604: a drawing in fractional inches is cloned. Choice 0 "Use
// Fractional Units for Clone", 1 "Use Decimal Units for Clone".
class CCloneUnitsDlg : public CReportChoiceDlg {
    Q_OBJECT
public:
    explicit CCloneUnitsDlg(QWidget* parent = nullptr);
};

// Dialog 605: a drawing in feet and fractional inches is cloned. Choice 0
// "Use Fractional Feet-Inch Units", 1 "Use Decimal Inch Units", 2 "Use
// Decimal Feet Units".
class CCloneFtInUnitDlg : public CReportChoiceDlg {
    Q_OBJECT
public:
    explicit CCloneFtInUnitDlg(QWidget* parent = nullptr);
};

// Dialog 602: how a new copy is linked. Choice 0 "Copy Only", 1 "Copy &&
// Link Results", 2 "Copy && Link All"; none checked at construction.
class CCloneOptionsDlg : public CReportChoiceDlg {
    Q_OBJECT
public:
    explicit CCloneOptionsDlg(QWidget* parent = nullptr);
};

// Dialog 606: the report is already linked. Choice 0 "Break Link and clone
// again", 1 "Retain current Link but update entire cloned document."; none
// checked at construction; the message is shown above the buttons.
class CCloneAgainDlg : public CReportChoiceDlg {
    Q_OBJECT
public:
    explicit CCloneAgainDlg(QWidget* parent = nullptr);
};
