#pragma once
// DWG Units: DWG and DXF drawings carry no unit of length, so opening one
// asks how many of its units make a foot or a metre. The answer becomes the
// import's unit size and metric flag.

#include <QDialog>

#include <optional>

class CSolvaneDoc;
class QLineEdit;
class QRadioButton;

class CDWGUnitsDlg : public QDialog {
    Q_OBJECT
public:
    // The unit a file declares, as a count per foot or per metre.
    struct Preset {
        double count;
        bool metric;
    };
    // 12 per foot for a drawing of English units, else 1000 per metre; a
    // file's declared unit when given, each preset then its count.
    explicit CDWGUnitsDlg(const CSolvaneDoc& doc, QWidget* parent = nullptr,
                          const std::optional<Preset>& declared = std::nullopt);

    double GetUnitCount() const { return m_unitCount; }
    bool IsMetric() const { return m_choice != 0; }

    // Reads the edit: false, after the message, for text that is not a
    // number or a count of 0 or less; the dialog then stays open.
    bool SaveData();
    void accept() override;
    // The presets: 1000 becomes 12 and 12 becomes 1000 (for a declared
    // unit, its counts per metre and per foot); anything else the edit
    // holds stays.
    void OnPerFoot();
    void OnPerMetre();

    QLineEdit* m_pCount;
    QRadioButton* m_pPerFoot;
    QRadioButton* m_pPerMetre;

private:
    void Swap(double from, double to);

    double m_unitCount;
    int m_choice;
    // The counts the two presets give.
    double m_perFoot = 12.0;
    double m_perMetre = 1000.0;
};

// Parses a number the way the framework's dialog exchange does: blanks and
// tabs around it allowed, nothing else. False for anything else.
bool ParseDialogNumber(const QString& text, double& out);
