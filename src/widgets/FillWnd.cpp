/*
 * Shows one fill as a framed sample and reports left clicks on it. The fill is the document's
 * default or the one given to SetFillModel, whichever was set last, and OnPaint takes palette
 * colours and patterns from the document's tables. Without a document, or while disabled, the
 * inside is plain button face.
 */
#include "widgets/FillWnd.h"

#include "widgets/WidgetPaint.h"
#include "document/SolvaneDoc.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

CFillWnd::CFillWnd(QWidget* parent) : CBackBufferWnd(parent) {}

CFillWnd::~CFillWnd() = default;

// A document replaces the current fill with its default, so a caller with a fill of its own calls
// SetFillModel afterwards. Null keeps the fill but stops it being shown.
void CFillWnd::SetDocument(CSolvaneDoc* doc)
{
    m_pDoc = doc;
    if (doc)
        m_fill = doc->DefaultFill();
    Invalidate();
}

void CFillWnd::SetFillModel(const FillModel& fill)
{
    m_fill = fill;
    Invalidate();
}

void CFillWnd::OnPaint(CDC& dc)
{
    // A one-pixel black border round the client area.
    const RECT window = GetClientRect();
    FrameRect(dc, window, RGB(0, 0, 0));
    const POINT oldOrigin = dc.SetViewportOrg(1, 1);
    // The border takes one pixel on each side: 20 x 16 leaves 18 x 14. Sizes below 2 are held at
    // zero instead of going negative.
    const RECT client{0, 0, std::max(0, window.Width() - 2), std::max(0, window.Height() - 2)};
    if (!m_pDoc || !isEnabled()) {
        dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        dc.SetViewportOrg(oldOrigin);
        return;
    }
    dc.FillSolidRect(client, RGB(255, 255, 255));
    switch (m_fill.m_kind) {
    case kPaintNone: {
        CGDIStockObject font(&dc, DEFAULT_GUI_FONT);
        CGDITextColor text(&dc, RGB(0, 0, 0));
        const RECT line{client.left, (client.top + client.bottom - 14) / 2, client.right, client.bottom};
        RECT clipped;
        if (IntersectRect(clipped, line, client))
            DrawTextLine(dc, line, "N", kTextCentre | kTextClip);
        break;
    }
    case kPaintColor: {
        // A palette entry by its 16-bit index; a plain colour as it is.
        const COLORREF value = COLORREF(m_fill.m_value);
        const COLORREF color = IsPaletteIndex(value) ? PALETTEINDEX(PaletteIndexOf(value)) : (value & 0xFFFFFFu);
        // PALETTEINDEX refers to the palette selected in the DC, so the document's must be in
        // place before the fill.
        const HGDIOBJ oldPalette = dc.SelectPalette(&m_pDoc->Tables().m_palette, false);
        dc.FillSolidRect(client, color);
        if (oldPalette)
            dc.SelectGdiObject(oldPalette);
        break;
    }
    case kPaintPattern:
        m_pDoc->Tables().DrawPackedItem(m_fill.m_value, &dc, client, m_fill.m_opacity);
        break;
    default:
        break;
    }
    dc.SetViewportOrg(oldOrigin);
}

void CFillWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void CFillWnd::changeEvent(QEvent* event)
{
    CBackBufferWnd::changeEvent(event);
    // OnPaint picks its look by isEnabled, so a switch needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        Invalidate();
}
