#pragma once
// CReportOutputDlg: "Print Report To": the report goes to the printer
// (choice 0, the default) or to a preview window on the screen (choice 1).

#include <QDialog>

class QRadioButton;

class CReportOutputDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPrinter = 0;
    static constexpr int kScreen = 1;

    explicit CReportOutputDlg(QWidget* parent = nullptr);

    // The choice shown when the dialog opens, and read when it closes.
    int m_choice = kPrinter;
    void SetChoice(int choice);

    void accept() override;

    QRadioButton* PrinterButton() const { return m_pPrinter; }
    QRadioButton* ScreenButton() const { return m_pScreen; }

private:
    QRadioButton* m_pPrinter;
    QRadioButton* m_pScreen;
};
