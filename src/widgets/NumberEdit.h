#pragma once
// An edit field for numbers, angles and lengths: the numeric fields of the
// editing and dimension dialogs and palettes. It refuses typed letters,
// writes its value back formatted when it loses the focus or Enter is
// pressed, and keeps the value within a range when one is set.
//
// Kinds: a plain number (its text is the value; a range of reals), an angle
// or a length (held as a 16.16 value, shown and typed in the document's
// units through its unit formatter and the active layer's scale; a range of
// 16.16 values). Each kind obeys only its own range.

// moc cannot read the standard headers these bring in.
#ifndef Q_MOC_RUN
#include "kernel/FixedMath.h"
#endif
#include "platform/Win32.h"

#include <QLineEdit>

#include <string_view>

class CSolvaneDoc;

class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    enum Kind { kNumber = 1, kAngle = 3, kLength = 4 };

    explicit CNumberEdit(QWidget* parent = nullptr);
    ~CNumberEdit() override;

    // The document whose units and active layer angles and lengths use;
    // not owned.
    void SetDocument(CSolvaneDoc* doc) { m_pDoc = doc; }
    int GetKind() const { return m_kind; }

    // A plain number, kept within the range when one is set and shown with
    // the precision.
    void SetValue(double value);
    // A whole number: precision 0.
    void SetIntValue(int value);
    // The text read as a number: its leading number, 0 when it has none.
    double GetValue() const;
    int GetIntValue() const;
    // An angle (kAngle, 16.16 degrees) or a length (kLength, 16.16 drawing
    // units), shown in the document's units.
    void SetUnitValue(int kind, Fixed value);
    // The held angle or length, brought up to date by focus loss and Enter.
    Fixed GetUnitValue() const { return m_unitValue; }
    void SetPrecision(int precision) { m_precision = precision; }
    int GetPrecision() const { return m_precision; }
    // The range of plain numbers, and of angles and lengths (16.16).
    void SetRange(double minimum, double maximum);
    void SetIntRange(int minimum, int maximum);

    // Writes a number with the precision, keeping the selection.
    void FormatValue(double value);
    // Writes the held angle or length in the document's units.
    void ShowUnitValue();
    // The field's own handling of the end of an entry: read, kept in range,
    // written back.
    void OnKillFocus();

    // The leading number or whole number of a text, 0 when it has none; a
    // number too large for its type gives the type's limit of its sign.
    static double LeadingNumber(std::string_view text);
    static int LeadingInteger(std::string_view text);
    // Whether a typed character goes to the field: not a letter, not past 127.
    static bool AcceptsCharacter(char32_t c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void SetTextIfChanged(const QString& text, bool keepSelection);

    int m_kind = kNumber;
    CSolvaneDoc* m_pDoc = nullptr;
    Fixed m_unitValue = 0;
    int m_precision = 2;
    bool m_bClampReal = false;
    bool m_bClampInt = false;
    double m_minimum = 0;
    double m_maximum = 0;
    int m_intMinimum = 0;
    int m_intMaximum = 0;
};
