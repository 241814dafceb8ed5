#pragma once
// The Tool Options dialogs of the figure tools: the regular polygon's side
// count (Regular Polygon Tool) and the star's point count and thickness
// (Star Tool). OK takes the typed values when they pass the checks: the
// side count 3 to 16, the point count 3 to 64, the thickness any integer.
// A value that fails keeps the dialog open with the framework's message.

#include <QDialog>

#include <functional>

class QLineEdit;

class CRegularPolyDlg : public QDialog {
public:
    explicit CRegularPolyDlg(int sides, QWidget* parent = nullptr);

    QLineEdit* SidesEdit() const { return m_pSides; }
    void accept() override;

    int m_sides;

private:
    QLineEdit* m_pSides;
};

class CStarDialog : public QDialog {
public:
    CStarDialog(int points, int thickness, QWidget* parent = nullptr);

    QLineEdit* PointsEdit() const { return m_pPoints; }
    QLineEdit* ThicknessEdit() const { return m_pThickness; }
    void accept() override;

    int m_points;
    int m_thickness;

private:
    QLineEdit* m_pPoints;
    QLineEdit* m_pThickness;
};

// Reads a whole number from the text as the framework's integer exchange
// does; false with the message shown when it is none or, with a range,
// outside it.
bool ExchangeInteger(const QString& text, int& value, bool ranged, int low = 0, int high = 0);

// Shows a Tool Options dialog modally and answers its result; tests put a
// runner of their own in place (the previous one is returned).
using ToolOptionsDialogRunner = std::function<int(QDialog& dialog)>;
ToolOptionsDialogRunner SetToolOptionsDialogRunner(ToolOptionsDialogRunner runner);
int RunToolOptionsDialog(QDialog& dialog);
