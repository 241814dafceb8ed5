#pragma once
// The line-width sample: a bar as thick as the pen with the width's label
// over it ("H", "0.5", "0.75" or whole points; "N" in front for no pen).

#include "widgets/LineWnd.h"

class CLineWidthWnd : public CLineWnd {
    Q_OBJECT
public:
    explicit CLineWidthWnd(QWidget* parent = nullptr);
    ~CLineWidthWnd() override;

    // The pen is none, and its width code. Repaints only when either changed.
    void UpdateLineWidth(bool none, int widthCode);
    bool IsNone() const { return m_none != 0; }
    int GetWidthCode() const { return m_widthCode; }

    // The label and the bar's thickness in pixels of a width code.
    static void WidthLabel(int widthCode, bool none, QString& label, int& thickness);

protected:
    void OnPaint(CDC& dc) override;

private:
    int m_none = 0;
    int m_widthCode = 1;
};
