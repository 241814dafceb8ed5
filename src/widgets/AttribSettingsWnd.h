#pragma once
// A small picture beside an attribute control of the properties window:
// either an image swatch composed from a frame image, masks and a sample of
// the attribute that the drawing view paints for it, or an opacity
// percentage window that shows the percentage of the selected objects in
// its box, before the picture's own "%" mark.
//
// Composition: in direct mode the frame image with the sample copied into
// the sample rectangle; otherwise, with composite mode 1 or 2 and a sample,
// the frame image where the first or second mask is white and the sample
// where it is black; otherwise the plain image. With a background colour,
// the pixels where the plain image shows the button face take that colour.

#include "platform/BackBufferWnd.h"
#include "platform/Bitmap.h"
#include "platform/Win32.h"

#include <QPointer>
#include <QString>

class CAttribSettingsWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    // No images: a window that shows its background.
    explicit CAttribSettingsWnd(QWidget* parent = nullptr);
    // The images are bitmap resources; a background colour of 0 means the
    // button face. The window takes the frame image's size.
    CAttribSettingsWnd(UINT plainImageId, UINT frameImageId, UINT firstMaskId, UINT secondMaskId,
                       COLORREF background, bool percentMode, QWidget* parent = nullptr);
    ~CAttribSettingsWnd() override;

    // The sample goes into the sample rectangle over the frame image.
    void SetDirectMode(bool on);
    void SetSampleRect(const RECT& rect);

    // The rectangle the sample is painted for: the sample rectangle, or the
    // client rectangle while none is set.
    RECT GetSampleRect() const;
    bool HasSampleRect() const { return m_sampleRect.left != -1 || m_sampleRect.top != -1 ||
                                        m_sampleRect.right != -1 || m_sampleRect.bottom != -1; }
    // While no sample rectangle is set, the client rectangle becomes it.
    void TakeClientRectAsSample();

    // Image mode: the sample bitmap (the window takes it; empty for none)
    // and the composite mode (0 plain image, 1 first mask, 2 second mask);
    // repaints. False, and nothing changes, in percent mode.
    bool SetSample(int compositeMode, HGDIOBJ sample);
    int GetCompositeMode() const { return m_compositeMode; }
    bool HasSample() const { return m_sample.HasHandle(); }
    const CBitmap& GetSampleBitmap() const { return m_sample; }

    // Percent mode: the opacity 0 to 255 of the selected objects, negative
    // when they differ, kept as the percentage text ("" or "0" to "100").
    // False when nothing was done: in image mode, or while the companion
    // window has the keyboard focus.
    bool SetOpacity(int opacity);
    const QString& GetPercentText() const { return m_percentText; }
    // A window whose typing must not be overwritten while it has the focus.
    void SetCompanion(QWidget* companion) { m_pCompanion = companion; }

    // The images again, for changed system colours.
    void ReloadImages();

protected:
    void OnPaint(CDC& dc) override;
    void changeEvent(QEvent* event) override;

private:
    void PaintPercentText(CDC& dc, int width, int height);

    bool m_bPercentMode = false;
    QPointer<QWidget> m_pCompanion;
    QString m_percentText;
    RECT m_sampleRect{-1, -1, -1, -1};
    bool m_bDirect = false;
    COLORREF m_background = 0;
    UINT m_frameImageId = 0;
    UINT m_plainImageId = 0;
    UINT m_firstMaskId = 0;
    UINT m_secondMaskId = 0;
    int m_imageHeight = 0;
    int m_imageWidth = 0;
    int m_compositeMode = 0;
    CBitmap m_frameImage;
    CBitmap m_sample;
    CBitmap m_plainImage;
    CBitmap m_firstMask;
    CBitmap m_secondMask;
};
