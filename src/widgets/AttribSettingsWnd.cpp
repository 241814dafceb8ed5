/*
 * Paints a small picture for an attribute, either composed from bitmap resources and a sample
 * handed in from outside, or as a box with a percentage in it. The mode is fixed at construction,
 * and SetSample and SetOpacity each refuse to work in the other's mode. The setters store state
 * and ask for a repaint, and OnPaint builds the whole picture from that state each time. The frame
 * and plain images have system colours baked in, so they are loaded again when the application
 * palette changes.
 */
#include "widgets/AttribSettingsWnd.h"

#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"
#include "render/GDIBitmapDC.h"

#include <QApplication>
#include <QEvent>
#include <QImage>

#include <cmath>

namespace {

// The right part of the opacity picture that its "%" mark and the box's
// edge take.
constexpr int kPercentMarkWidth = 17;

// dest AND NOT source: the sample where the mask is black.
constexpr DWORD kMaskOutSource = 0x00220326;

// A bitmap resource with the classic greys of its pictures mapped to the
// system's 3-D colours: 128 the button shadow, 192 the button face, 223 the
// 3-D light.
bool LoadMapped3DColors(UINT id, CBitmap& out)
{
    // Emptied first, so that a missing id or a failed load leaves no bitmap instead of the
    // previous picture.
    out.DeleteObject();
    CBitmap loaded;
    if (!id || !loaded.LoadBitmap(id))
        return false;
    QImage image = loaded.ToImage().convertToFormat(QImage::Format_RGB32);
    // GetSysColor returns a COLORREF with red in the lowest byte, while QRgb has blue there, so
    // each colour is taken apart and packed anew.
    const QRgb shadow = qRgb(GetRValue(GetSysColor(COLOR_BTNSHADOW)), GetGValue(GetSysColor(COLOR_BTNSHADOW)),
                             GetBValue(GetSysColor(COLOR_BTNSHADOW)));
    const QRgb face = qRgb(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                           GetBValue(GetSysColor(COLOR_BTNFACE)));
    const QRgb light = qRgb(GetRValue(GetSysColor(COLOR_3DLIGHT)), GetGValue(GetSysColor(COLOR_3DLIGHT)),
                            GetBValue(GetSysColor(COLOR_3DLIGHT)));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, which RGB32 pixels carry as 0xFF. Each pixel is
            // tested once against its original value, so a grey that has just been replaced is not
            // mapped again, even if the shadow colour happens to be 0xC0C0C0.
            switch (row[x] & 0xFFFFFFu) {
            case 0x808080u: row[x] = shadow; break;
            case 0xC0C0C0u: row[x] = face; break;
            case 0xDFDFDFu: row[x] = light; break;
            default: break;
            }
        }
    }
    return out.CreateFromImage(image);
}

}  // namespace

CAttribSettingsWnd::CAttribSettingsWnd(QWidget* parent) : CBackBufferWnd(parent) {}

CAttribSettingsWnd::CAttribSettingsWnd(UINT plainImageId, UINT frameImageId, UINT firstMaskId, UINT secondMaskId,
                                       COLORREF background, bool percentMode, QWidget* parent)
    : CBackBufferWnd(parent),
      m_bPercentMode(percentMode),
      m_background(background),
      m_frameImageId(frameImageId),
      m_plainImageId(plainImageId),
      m_firstMaskId(firstMaskId),
      m_secondMaskId(secondMaskId)
{
    ReloadImages();
    // The masks are loaded as they are, without colour mapping, because the raster operations in
    // OnPaint need their pure black and white. For the same reason ReloadImages leaves them alone.
    m_firstMask.LoadBitmap(firstMaskId);
    m_secondMask.LoadBitmap(secondMaskId);
    if (m_imageWidth > 0 && m_imageHeight > 0)
        resize(m_imageWidth, m_imageHeight);
}

CAttribSettingsWnd::~CAttribSettingsWnd() = default;

void CAttribSettingsWnd::ReloadImages()
{
    LoadMapped3DColors(m_frameImageId, m_frameImage);
    LoadMapped3DColors(m_plainImageId, m_plainImage);
    // The frame image sets the size in which OnPaint composes. The window itself is resized only
    // in the constructor.
    const SIZE size = m_frameImage.GetSize();
    m_imageWidth = size.cx;
    m_imageHeight = size.cy;
    Invalidate();
}

void CAttribSettingsWnd::SetDirectMode(bool on)
{
    m_bDirect = on;
    Invalidate();
}

void CAttribSettingsWnd::SetSampleRect(const RECT& rect)
{
    // A rectangle with -1 on all four sides counts as unset, so passing that returns the window to
    // using its client rectangle.
    m_sampleRect = rect;
    Invalidate();
}

RECT CAttribSettingsWnd::GetSampleRect() const
{
    return HasSampleRect() ? m_sampleRect : GetClientRect();
}

void CAttribSettingsWnd::TakeClientRectAsSample()
{
    // Fixes the present client rectangle as the sample rectangle, so later resizing no longer
    // changes it. A rectangle that is already set stays.
    if (!HasSampleRect())
        m_sampleRect = GetClientRect();
}

bool CAttribSettingsWnd::SetSample(int compositeMode, HGDIOBJ sample)
{
    if (m_bPercentMode)
        return false;
    // Only a bitmap is kept.
    CBitmap incoming;
    // A handle that attaches but has no width is dropped here and then counts as no sample.
    if (sample && incoming.Attach(std::move(sample)) && incoming.GetSize().cx <= 0)
        incoming.DeleteObject();
    // The idle updates send the same sample again and again: repainting for
    // it would wake the idle updates once more, for ever.
    const bool same = compositeMode == m_compositeMode && incoming.HasHandle() == m_sample.HasHandle() &&
                      (!incoming.HasHandle() || incoming.ToImage() == m_sample.ToImage());
    // The new bitmap replaces the old one even when they look alike, so the window owns the handle
    // it was given and frees the earlier one. Only the repaint depends on the comparison.
    m_sample.DeleteObject();
    if (incoming.HasHandle())
        m_sample.Attach(incoming.Detach());
    m_compositeMode = compositeMode;
    if (!same)
        Invalidate();
    return true;
}

bool CAttribSettingsWnd::SetOpacity(int opacity)
{
    if (!m_bPercentMode)
        return false;
    // Typing in the companion is not overwritten.
    if (m_pCompanion && m_pCompanion->hasFocus())
        return false;
    // Rounds to the nearest percent: 128 gives 50.2 and so "50", and 255 gives "100". As 127 also
    // gives "50", a change between those two causes no repaint.
    const QString text = opacity < 0 ? QString()
                                     : QString::number(int(std::floor(double(opacity) * 100.0 / 255.0 + 0.5)));
    if (text != m_percentText) {
        m_percentText = text;
        Invalidate();
    }
    return true;
}

void CAttribSettingsWnd::changeEvent(QEvent* event)
{
    CBackBufferWnd::changeEvent(event);
    // The mapped greys were fixed at loading, so a repaint alone would still show the old system
    // colours.
    if (event->type() == QEvent::ApplicationPaletteChange)
        ReloadImages();
}

void CAttribSettingsWnd::OnPaint(CDC& dc)
{
    const COLORREF background = m_background ? m_background : GetSysColor(COLOR_BTNFACE);
    const int width = m_imageWidth > 0 ? m_imageWidth : QWidget::width();
    const int height = m_imageHeight > 0 ? m_imageHeight : QWidget::height();
    dc.FillSolidRect(GetClientRect(), background);
    if (width <= 0 || height <= 0)
        return;

    // The picture is put together off screen, so the intermediate steps of masking never show in
    // the window.
    CBitmap offscreen;
    offscreen.CreateCompatibleBitmap(&dc, width, height);
    CGDIBitmapDC off(&dc, &offscreen);
    off.FillSolidRect(RECT{0, 0, width, height}, background);
    CGDIBitmapDC frame(&dc, &m_frameImage);
    if (m_bDirect) {
        off.BitBlt(0, 0, width, height, &frame, 0, 0, SRCCOPY);
        if (m_sample.HasHandle()) {
            const RECT r = GetSampleRect();
            CGDIBitmapDC sample(&dc, &m_sample);
            // The sample is copied from its top left corner without scaling, so it should have
            // been painted for the size that GetSampleRect reports.
            off.BitBlt(r.left, r.top, r.Width(), r.Height(), &sample, 0, 0, SRCCOPY);
        }
    } else if ((m_compositeMode == 1 || m_compositeMode == 2) && m_sample.HasHandle()) {
        CBitmap& mask = m_compositeMode == 1 ? m_firstMask : m_secondMask;
        CGDIBitmapDC maskDC(&dc, &mask);
        // The sample where the mask is black ...
        CBitmap cut;
        cut.CreateCompatibleBitmap(&dc, width, height);
        CGDIBitmapDC cutDC(&dc, &cut);
        CGDIBitmapDC sample(&dc, &m_sample);
        cutDC.BitBlt(0, 0, width, height, &sample, 0, 0, SRCCOPY);
        // White mask bits clear the sample to black and black bits keep it. The frame below gets
        // the opposite cut through SRCAND, so at every pixel one of the two is black and SRCPAINT
        // can join them with OR. Under black mask, a sample pixel 0x3366CC meets a frame pixel of
        // 0 and comes out unchanged.
        cutDC.BitBlt(0, 0, width, height, &maskDC, 0, 0, kMaskOutSource);
        // ... over the frame where it is white.
        off.BitBlt(0, 0, width, height, &frame, 0, 0, SRCCOPY);
        off.BitBlt(0, 0, width, height, &maskDC, 0, 0, SRCAND);
        off.BitBlt(0, 0, width, height, &cutDC, 0, 0, SRCPAINT);
    } else {
        // Also reached in modes 1 and 2 while there is no sample.
        CGDIBitmapDC plain(&dc, &m_plainImage);
        off.BitBlt(0, 0, width, height, &plain, 0, 0, SRCCOPY);
    }

    if (m_background && m_plainImage.HasHandle()) {
        // The plain image decides which places take the background colour, not the composed
        // picture. A sample pixel of 0xF0F0F0 therefore survives where the plain image has another
        // colour.
        const QImage plain = m_plainImage.ToImage().convertToFormat(QImage::Format_RGB32);
        QImage picture = offscreen.ToImage().convertToFormat(QImage::Format_RGB32);
        const QRgb replaced = qRgb(GetRValue(m_background), GetGValue(m_background), GetBValue(m_background));
        // The composition has the frame image's size and the plain image may differ, so only the
        // area they share is scanned.
        const int h = std::min(picture.height(), plain.height());
        const int w = std::min(picture.width(), plain.width());
        for (int y = 0; y < h; ++y) {
            const auto* p = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
            auto* q = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < w; ++x) {
                if ((p[x] & 0xFFFFFFu) == 0xF0F0F0u)
                    q[x] = replaced;
            }
        }
        CBitmap result;
        result.CreateFromImage(picture);
        CGDIBitmapDC resultDC(&dc, &result);
        dc.BitBlt(0, 0, width, height, &resultDC, 0, 0, SRCCOPY);
    } else {
        dc.BitBlt(0, 0, width, height, &off, 0, 0, SRCCOPY);
    }
    // The number is drawn last and straight to the window, over the finished picture and out of
    // reach of the colour replacement.
    if (m_bPercentMode)
        PaintPercentText(dc, width, height);
}

void CAttribSettingsWnd::PaintPercentText(CDC& dc, int width, int height)
{
    if (m_percentText.isEmpty())
        return;
    // The box of the opacity picture ends in its own "%" mark: the number
    // stands right-aligned just before it, centred on the box's height.
    const int right = std::max(0, width - kPercentMarkWidth);
    CGDIStockObject font(&dc, DEFAULT_GUI_FONT);
    const QByteArray text = m_percentText.toLatin1();
    const SIZE extent = dc.GetTextExtent(text.constData(), int(text.size()));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(right - extent.cx, (height - extent.cy) / 2, text.constData(), int(text.size()));
}
