#pragma once
// The end-mark preview: a short line with the chosen start mark at its left
// and end mark at its right, copied from the end-mark strip.

#include "widgets/LineWnd.h"
#include "platform/Bitmap.h"

class CEndmarksWnd : public CLineWnd {
    Q_OBJECT
public:
    // The preview's size when it makes its own window.
    static constexpr int kWidth = 53;
    static constexpr int kHeight = 14;

    explicit CEndmarksWnd(QWidget* parent = nullptr);
    ~CEndmarksWnd() override;

    // The start style in the low 16 bits, the end style in the high 16 bits;
    // the low byte of each is kept. Repaints.
    void SetCaps(DWORD caps);
    int GetStartStyle() const { return m_start; }
    int GetEndStyle() const { return m_end; }

protected:
    void OnPaint(CDC& dc) override;

private:
    BYTE m_start = 0;
    BYTE m_end = 0;
    CBitmap m_strip;
};
