#pragma once
// A framed sample that shows a bitmap handed to it: the drawing view's dash
// sample and the Layer Setup dialog's previews.

#include "widgets/LineWnd.h"
#include "platform/Bitmap.h"

class CShowBmpWnd : public CLineWnd {
    Q_OBJECT
public:
    // Placements of the bitmap: at the framed area's top-left corner, centred
    // in it; any other value puts it at the window's top-left corner.
    static constexpr int kTopLeft = 0;
    static constexpr int kCentred = 1;

    // The window starts with placement + 1.
    explicit CShowBmpWnd(int placement, QWidget* parent = nullptr);
    ~CShowBmpWnd() override;

    // The window takes the bitmap (empty for none) and the placement;
    // repaints.
    void UpdateBitmap(int placement, HGDIOBJ bitmap);
    int GetPlacement() const { return m_placement; }
    bool HasBitmap() const { return m_bitmap.HasHandle(); }

protected:
    void OnPaint(CDC& dc) override;

private:
    int m_placement;
    CBitmap m_bitmap;
};
