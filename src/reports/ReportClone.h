#pragma once
// Cloning a report into the spreadsheet application: the two choices the
// user makes (how to link a new copy, what to do with an existing link) and
// the flow the report editor's "Clone..." button runs.

#include <QDialog>

class CSolvaneDoc;
class CVQReport;
class QButtonGroup;
class QLabel;

// Dialog 602: how a new copy is linked. The choice is the checked radio
// button: 0 "Copy Only", 1 "Copy && Link Results", 2 "Copy && Link All",
// -1 none.
class CCloneOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCloneOptionsDlg(QWidget* parent = nullptr);

    int GetChoice() const;
    void SetChoice(int choice);
    QButtonGroup* GetGroup() const { return m_pGroup; }

private:
    QButtonGroup* m_pGroup;
};

// Dialog 606: the report is already linked. Choice 0 "Break Link and clone
// again", 1 "Retain current Link but update entire cloned document.", -1
// none; the message is shown above the buttons.
class CCloneAgainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCloneAgainDlg(QWidget* parent = nullptr);

    int GetChoice() const;
    void SetChoice(int choice);
    void SetMessage(const QString& message);
    QButtonGroup* GetGroup() const { return m_pGroup; }
    QLabel* GetMessage() const { return m_pMessage; }

private:
    QButtonGroup* m_pGroup;
    QLabel* m_pMessage;
};

// The "Clone..." button of the report editor: a linked report first asks
// whether to keep its link (and only update the copy) or to clone again;
// a new clone asks how to link. The report is evaluated for the
// spreadsheet, copied, and evaluated again for display. Nothing happens on
// Cancel or when the unit question is cancelled.
void CloneReport(CVQReport& report, CSolvaneDoc* document, QWidget* parent = nullptr);
