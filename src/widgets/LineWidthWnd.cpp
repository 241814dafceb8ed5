/*
 * Paints a pen width as a centred bar with its label over it. UpdateLineWidth stores the state and
 * asks for a repaint; OnPaint gets the label and thickness from WidthLabel and draws inside the
 * frame supplied by the base class. Disabled, it uses the system's grey colours for line and text.
 */
#include "widgets/LineWidthWnd.h"

#include "kernel/PenModel.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"
#include "widgets/WidgetPaint.h"

#include <QString>

CLineWidthWnd::CLineWidthWnd(QWidget* parent) : CLineWnd(parent) {}

CLineWidthWnd::~CLineWidthWnd() = default;

void CLineWidthWnd::UpdateLineWidth(bool none, int widthCode)
{
    const int flag = none ? 1 : 0;
    if (flag == m_none && widthCode == m_widthCode)
        return;
    m_none = flag;
    m_widthCode = widthCode;
    Invalidate();
}

void CLineWidthWnd::WidthLabel(int widthCode, bool none, QString& label, int& thickness)
{
    // The three fractional codes share a one-pixel bar and differ only in the label; any other
    // code is its own thickness, so 4 gives "4" and 4 pixels.
    switch (widthCode) {
    case PenModel::kWidthQuarter:
        label = QStringLiteral("H");
        thickness = 1;
        break;
    case PenModel::kWidthHairline:
        label = QStringLiteral("0.5");
        thickness = 1;
        break;
    case PenModel::kWidthThreeQuarter:
        label = QStringLiteral("0.75");
        thickness = 1;
        break;
    default:
        label = QString::number(widthCode);
        thickness = widthCode;
        break;
    }
    if (none)
        label.prepend(QLatin1Char('N'));
}

void CLineWidthWnd::OnPaint(CDC& dc)
{
    const bool enabled = isEnabled();
    const COLORREF line = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW);
    const COLORREF text = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    const RECT area = DrawFramedSample(dc, GetClientRect(), line);
    QString label;
    int thickness = 0;
    WidthLabel(m_widthCode, m_none != 0, label, thickness);
    // Code 0 leaves the bar out but still shows its label.
    if (thickness > 0) {
        // In an area 20 high, a bar of 3 starts (20 - 3) / 2 = 8 pixels down.
        const int top = area.top + (area.Height() - thickness) / 2;
        dc.FillSolidRect(RECT{area.left, top, area.right, top + thickness}, line);
    }
    LOGFONTA logFont;
    // 8 points at 96 pixels to the inch are 10.67, rounded by MulDiv to 11.
    logFont.lfHeight = -MulDiv(8, 96, 72);
    logFont.lfWeight = FW_NORMAL;
    SetFaceName(logFont, "Arial");
    CFont font;
    font.CreateFontIndirect(&logFont);
    CGDIObject<CFont> selectFont(&dc, &font);
    CGDITextColor textColor(&dc, text);
    CGDIBackColor backColor(&dc, RGB(255, 255, 255));
    DrawTextLine(dc, area, CodePage::FromQString(label), kTextCentre | kTextMiddle | kTextOpaqueCell);
}
