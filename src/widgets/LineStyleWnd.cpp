/*
 * Keeps a copy of a pen and paints it as a line with its width label on top. SetDocument supplies
 * the first pen and the mapper's scale, and SetPenModel later swaps the pen only when the picture
 * would change. OnPaint draws an adjusted copy through a drawing context but labels the stored
 * pen. Without a document, or while disabled, the inside is plain button colour.
 */
#include "widgets/LineStyleWnd.h"

#include "widgets/WidgetPaint.h"
#include "document/SolvaneDoc.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/SystemMetrics.h"
#include "render/DrawContext.h"
#include "render/DrawingPreferences.h"
#include "render/GDI.h"

#include <QEvent>
#include <QMouseEvent>

namespace {

// A pen that draws nothing: no paint, or a colour or pattern that names none.
bool DrawsNothing(const PenModel& pen)
{
    // The sign of m_value counts only for colours and patterns; for other kinds a negative value
    // does not mean none.
    return pen.m_kind == kPaintNone ||
           ((pen.m_kind == kPaintColor || pen.m_kind == kPaintPattern) && pen.m_value < 0);
}

// The sample shows the pen's own width, whatever the zoom preference.
class NominalPenWidths {
public:
    // The preference is global, so the destructor must put the saved value back or other drawing
    // would change too.
    NominalPenWidths() : m_saved(GetZoomLineWeights()) { SetZoomLineWeights(false); }
    ~NominalPenWidths() { SetZoomLineWeights(m_saved); }
    NominalPenWidths(const NominalPenWidths&) = delete;
    NominalPenWidths& operator=(const NominalPenWidths&) = delete;

private:
    bool m_saved;
};

}  // namespace

CLineStyleWnd::CLineStyleWnd(QWidget* parent) : CBackBufferWnd(parent) {}

CLineStyleWnd::~CLineStyleWnd() = default;

void CLineStyleWnd::SetDocument(CSolvaneDoc* doc)
{
    m_pDoc = doc;
    // Detaching with null keeps the last pen, though nothing of it is painted until a document is
    // set again.
    if (doc)
        m_pen = doc->DefaultPen();
    m_mapper.SetScaleSource(doc);
    Invalidate();
}

bool CLineStyleWnd::SetPenModel(const PenModel& pen)
{
    // Value and opacity are compared only for patterns and bitmaps, since colour pens are painted
    // black and opaque. Going from red to blue therefore returns false, and m_pen still holds red.
    const bool patterned = pen.m_kind == kPaintPattern || pen.m_kind == kPaintBitmap;
    const bool differs = pen.m_kind != m_pen.m_kind || pen.m_widthCode != m_pen.m_widthCode ||
                         pen.DashStyle() != m_pen.DashStyle() || DrawsNothing(pen) != DrawsNothing(m_pen) ||
                         (patterned && (pen.m_value != m_pen.m_value || pen.m_opacity != m_pen.m_opacity));
    if (!differs)
        return false;
    m_pen = pen;
    Invalidate();
    return true;
}

QString CLineStyleWnd::PenLabel(const PenModel& pen)
{
    const int code = pen.m_widthCode;
    QString width;
    // Bit 7 marks a fractional width and bits 5 and 6 choose it: 0x80 gives "H", 0xA0 ".5" and
    // 0xC0 ".75". 0xE0 has no fraction and is printed as a number, as is a plain code such as 3.
    if ((code & 0x80) && ((code >> 5) & 0x03) < 3) {
        static const char* const kFractions[] = {"H", ".5", ".75"};
        width = QString::fromLatin1(kFractions[(code >> 5) & 0x03]);
    } else {
        width = QString::number(code);
    }
    return (DrawsNothing(pen) ? QStringLiteral(" N") : QStringLiteral(" ")) + width + QLatin1Char(' ');
}

void CLineStyleWnd::OnPaint(CDC& dc)
{
    // A one-pixel black border round the client area.
    const RECT window = GetClientRect();
    FrameRect(dc, window, RGB(0, 0, 0));
    // Moves the origin inside the border, so client starts at 0,0; both ways out of the method
    // must restore it.
    const POINT oldOrigin = dc.SetViewportOrg(1, 1);
    const RECT client{0, 0, std::max(0, window.Width() - 2), std::max(0, window.Height() - 2)};
    if (!m_pDoc || !isEnabled()) {
        dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        dc.SetViewportOrg(oldOrigin);
        return;
    }
    dc.FillSolidRect(client, RGB(255, 255, 255));

    // The pen drawn: colour pens in black; a pen that draws nothing as a
    // thin black line.
    PenModel sample = m_pen;
    // Only the flags carry over from the stored pen; the width becomes 1 so that the line stays
    // thin whatever the stored width.
    if (DrawsNothing(sample)) {
        sample = PenModel();
        sample.m_flags = m_pen.m_flags;
        sample.m_widthCode = 1;
        sample.m_value = std::int32_t(RGB(0, 0, 0));
    } else if (sample.m_kind == kPaintColor) {
        sample.m_value = std::int32_t(RGB(0, 0, 0));
        sample.m_opacity = kOpaque;
    }
    {
        // The block limits the width override to drawing the line.
        NominalPenWidths nominal;
        const HGDIOBJ oldPalette = dc.SelectPalette(&m_pDoc->Tables().m_palette, false);
        CDrawContext ctx(&dc, &m_mapper, TablesOf(m_pDoc));
        // The context must have the sample before it is asked for the GDI pen and brush selected
        // below.
        ctx.SetPenModel(sample);
        CGDIObject<CPen> pen(&dc, ctx.GetGdiPen());
        CGDIObject<CBrush> brush(&dc, ctx.GetPenBrush());
        const int y = (client.top + client.bottom) / 2;
        const POINT from{client.left, y};
        const POINT to{client.right, y};
        dc.MoveTo(from);
        ctx.GetPrim().DrawSegment(ctx, from, to, true);
        if (oldPalette)
            dc.SelectGdiObject(oldPalette);
    }

    CGDIStockObject font(&dc, DEFAULT_GUI_FONT);
    CGDITextColor text(&dc, RGB(0, 0, 0));
    CGDIBackColor back(&dc, RGB(255, 255, 255));
    // The label uses m_pen, not the sample: a none pen of width 3 reads " N3 " over a one-pixel
    // line.
    DrawTextLine(dc, client, CodePage::FromQString(PenLabel(m_pen)), kTextCentre | kTextMiddle | kTextOpaqueCell);
    dc.SetViewportOrg(oldOrigin);
}

void CLineStyleWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void CLineStyleWnd::changeEvent(QEvent* event)
{
    CBackBufferWnd::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Invalidate();
}
