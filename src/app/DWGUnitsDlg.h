#pragma once
// DWG Units: DWG and DXF drawings carry no unit of length, so opening one
// asks how many of its units make a foot or a metre. The answer becomes the
// import's unit size and metric flag.

#include <QDialog>

class CSolvaneDoc;
class QLineEdit;
class QRadioButton;

class CDWGUnitsDlg : public QDialog {
    Q_OBJECT
public:
    // 12 per foot for a drawing of English units, else 1000 per metre.
    explicit CDWGUnitsDlg(const CSolvaneDoc& doc, QWidget* parent = nullptr);

    double GetUnitCount() const { return m_unitCount; }
    bool IsMetric() const { return m_choice != 0; }

    // Reads the edit: false, after the message, for text that is not a
    // number or a count of 0 or less; the dialog then stays open.
    bool SaveData();
    void accept() override;
    // The presets: 1000 becomes 12 and 12 becomes 1000; anything else the
    // edit holds stays.
    void OnPerFoot();
    void OnPerMetre();

    QLineEdit* m_pCount;
    QRadioButton* m_pPerFoot;
    QRadioButton* m_pPerMetre;

private:
    void Swap(double from, double to);

    double m_unitCount;
    int m_choice;
};

// Parses a number the way the framework's dialog exchange does: blanks and
// tabs around it allowed, nothing else. False for anything else.
bool ParseDialogNumber(const QString& text, double& out);
