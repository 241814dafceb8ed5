/*
 * Draws a two-column grid of tool buttons and turns mouse input into commands run through the
 * router. Create has to succeed first, since it gives the buttons their commands and pictures. A
 * press on an enabled button may start the hold timer: a release before it fires runs the button's
 * command, while a timeout opens a menu and then completes the same click. m_pressedButton and
 * m_heldCommand carry the press from one handler to the next. UpdateButtons separately brings the
 * shown variants and states into line with the router's answers.
 */
#include "app/ToolPalette.h"

#include "app/ToolMenu.h"
#include "ids/CommandIds.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/Resources.h"
#include "platform/Gdi.h"
#include "platform/SystemMetrics.h"
#include "render/GDIBitmapDC.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <vector>

namespace {

constexpr UINT kMarkImage = 286;
constexpr UINT kMarkMask = 287;
constexpr int kMarkSize = 3;
// The grey that the pictures are drawn on; loading maps it to the
// desktop's button face.
constexpr COLORREF kPictureFace = RGB(192, 192, 192);

// Reads and rewrites a colour bitmap's pixels (B, G, R, x per pixel).
template <typename F>
void MapPixels(CBitmap& bitmap, F&& map)
{
    const SIZE size = bitmap.GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    std::vector<BYTE> bits(size_t(size.cx) * size_t(size.cy) * 4);
    const DWORD count = DWORD(bits.size());
    // A read that does not fill the whole buffer leaves the bitmap as it was.
    if (bitmap.GetBitmapBits(count, bits.data()) != count)
        return;
    for (size_t i = 0; i < bits.size(); i += 4) {
        COLORREF c = RGB(bits[i + 2], bits[i + 1], bits[i]);
        c = map(c);
        bits[i] = GetBValue(c);
        bits[i + 1] = GetGValue(c);
        bits[i + 2] = GetRValue(c);
    }
    bitmap.SetBitmapBits(count, bits.data());
}

// The group's strip with the picture grey mapped to the button face.
bool LoadMappedStrip(CBitmap& bitmap, UINT id)
{
    if (!bitmap.LoadBitmap(id))
        return false;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    MapPixels(bitmap, [face](COLORREF c) { return c == kPictureFace ? face : c; });
    return true;
}

}  // namespace

const std::array<CToolPalette::Group, CToolPalette::kGroupCount>& CToolPalette::Groups()
{
    // Button order, left column first in each row. The first ids are not in
    // increasing order; FindGroup depends on this order.
    static const std::array<Group, kGroupCount> groups = {{
        {kToolArrow, 155},
        {kToolRotate, 5079},
        {kToolMarquee, 5080},
        {kToolHand, 5078},
        {kToolLine, 163},
        {kToolPerpendicularLine, 167},
        {kToolRectangle, 170},
        {kToolText, 154},
        {kToolRegularPolygonFirst, 162},
        {kToolFollowingRoundRect, 169},
        {kToolDiameterCircle, 171},
        {kToolCentreArc, 161},
        {kToolClosedPolygon, 168},
        {kToolFreehand, 164},
        {kToolParallelLine, 166},
        {kToolStar, 5099},
        {kToolMarker, 215},
        {kToolApplyAttributes, 214},
        {kToolZoom, 216},
        {kCmdZoomToActualSize, 156},
    }};
    return groups;
}

// Searching from the end lets a later row win over an earlier one that also starts at or below the
// command. The match has no upper limit, so an id past the group's last variant still finds the
// group; ShowTool checks the variant count itself.
int CToolPalette::FindGroup(UINT command)
{
    const auto& groups = Groups();
    for (int i = kGroupCount - 1; i >= 0; --i) {
        if (groups[size_t(i)].firstId <= command)
            return i;
    }
    return -1;
}

CToolPalette::CToolPalette(const CCommandRouter& router, QWidget* parent) : CBackBufferWnd(parent), m_router(router)
{
    // Clicking a tool leaves the keyboard with the drawing.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Two columns of 27 and ten rows of 24 with a 1-pixel border make 56 x 242 pixels.
    setFixedSize(2 * kBorder + 2 * kButtonWidth, 2 * kBorder + (kGroupCount / 2) * kButtonHeight);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kHoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] { OnTimer(kHoldTimer); });
}

CToolPalette::~CToolPalette() = default;

bool CToolPalette::Create()
{
    CBitmap mark;
    CBitmap mask;
    if (!mark.LoadBitmap(kMarkImage) || !mask.LoadBitmap(kMarkMask))
        return false;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Runs over all groups, so each picture has one index in the whole palette: groups with 1 and
    // 3 variants start at 0 and 1, and the next group starts at 4.
    int nextImage = 0;
    for (int i = 0; i < kGroupCount; ++i) {
        const Group& group = Groups()[size_t(i)];
        GroupPictures& pictures = m_pictures[size_t(i)];
        if (!LoadMappedStrip(pictures.strip, group.bitmapId))
            return false;
        pictures.variants = int(pictures.strip.GetSize().cx / kImageWidth);
        if (pictures.variants > 1) {
            // A small mark in each picture's lower-right corner tells that
            // a held press offers more.
            CGDIBitmapDC dc(nullptr, &pictures.strip);
            CGDIBitmapDC markDc(nullptr, &mark);
            CGDIBitmapDC maskDc(nullptr, &mask);
            for (int k = 0; k < pictures.variants; ++k) {
                // The 3-pixel mark fills the last columns and rows of a 20 x 18 picture (17 = 20 -
                // 3, 15 = 18 - 3); for the third variant x is 57.
                const int x = 17 + kImageWidth * k;
                // The mask has to go first: AND clears the pixels where the mask is black, and OR
                // then puts the mark's colours there. In the other order the mask would cut into
                // the mark.
                dc.BitBlt(x, 15, kMarkSize, kMarkSize, &maskDc, 0, 0, SRCAND);
                dc.BitBlt(x, 15, kMarkSize, kMarkSize, &markDc, 0, 0, SRCPAINT);
            }
        }
        // Copied after the marking, so a disabled button shows the mark too. Every pixel that is
        // not the button face then turns into the shadow colour, which leaves a flat silhouette.
        pictures.greyed.CreateFromImage(pictures.strip.ToImage());
        MapPixels(pictures.greyed, [face, shadow](COLORREF c) { return c == face ? face : shadow; });
        pictures.firstImage = nextImage;
        nextImage += pictures.variants;
        m_buttons[size_t(i)] = Button{group.firstId, pictures.firstImage, true, false};
    }
    Invalidate();
    return true;
}

int CToolPalette::GetVariantCount(int button) const
{
    return m_pictures[size_t(button)].variants;
}

// Buttons count across, then down: button 5 is in column 1 of row 2, so its rectangle runs from
// (28, 49) to (55, 73).
RECT CToolPalette::GetItemRect(int button) const
{
    const int x = kBorder + (button % 2) * kButtonWidth;
    const int y = kBorder + (button / 2) * kButtonHeight;
    return RECT{x, y, x + kButtonWidth, y + kButtonHeight};
}

int CToolPalette::ButtonAt(QPoint client) const
{
    for (int i = 0; i < kGroupCount; ++i) {
        const RECT r = GetItemRect(i);
        // PtInRect leaves out the right and bottom edges, so neighbouring buttons share no pixel;
        // a point on the outer border finds none.
        if (PtInRect(r, POINT{client.x(), client.y()}))
            return i;
    }
    return -1;
}

void CToolPalette::SetButton(int button, UINT command, int image)
{
    Button& b = m_buttons[size_t(button)];
    // An unchanged button returns before the invalidation, so repeated calls cause no repainting.
    if (b.command == command && b.image == image)
        return;
    b.command = command;
    b.image = image;
    const RECT r = GetItemRect(button);
    InvalidateRect(&r);
}

void CToolPalette::ShowTool(UINT command)
{
    if (command < kVariantFirst || command > kVariantLast)
        return;
    for (const Button& b : m_buttons) {
        if (b.command == command)
            return;
    }
    const int group = FindGroup(command);
    if (group < 0)
        return;
    const UINT variant = command - Groups()[size_t(group)].firstId;
    // Variants count from 0, so in a group of 3 pictures an offset of 3 is already too high and
    // the button stays as it is.
    if (int(variant) >= m_pictures[size_t(group)].variants)
        return;
    SetButton(group, command, m_pictures[size_t(group)].firstImage + int(variant));
}

void CToolPalette::UpdateButtons()
{
    for (int i = 0; i < kGroupCount; ++i) {
        Button& b = m_buttons[size_t(i)];
        const int variants = m_pictures[size_t(i)].variants;
        // The current tool may be another variant of the group, chosen by
        // other means (ribbon, keys, menus): the button follows it.
        if (variants > 1) {
            const UINT first = Groups()[size_t(i)].firstId;
            for (int k = 0; k < variants; ++k) {
                CCmdUI variant(first + UINT(k));
                variant.DoUpdate(m_router, true);
                // The first checked variant wins; when none is checked, the button keeps the
                // variant it last showed.
                if (variant.m_nCheck == 1) {
                    ShowTool(first + UINT(k));
                    break;
                }
            }
        }
        // b refers to the array entry that ShowTool may just have changed, so the state asked for
        // here belongs to the variant now shown.
        CCmdUI ui(b.command);
        ui.m_nIndex = UINT(i);
        ui.m_nIndexMax = kGroupCount;
        ui.m_pOther = this;
        ui.DoUpdate(m_router, true);
        const bool checked = ui.m_nCheck == 1;
        if (b.enabled != ui.m_bEnabled || b.checked != checked) {
            b.enabled = ui.m_bEnabled;
            b.checked = checked;
            const RECT r = GetItemRect(i);
            InvalidateRect(&r);
        }
    }
    // Also covers rectangles that SetButton marked during the loop.
    if (HasInvalidArea())
        update();
}

void CToolPalette::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CBackBufferWnd::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    m_lastMouse = at;
    const int button = ButtonAt(at);
    // A button shown disabled does nothing, whatever the route would say
    // now: it neither picks its tool nor offers its variants.
    const bool enabled = button >= 0 && m_buttons[size_t(button)].enabled;
    // Command 0 lies outside the variant range, so a press on a disabled button or between buttons
    // starts no timer and clears any remembered command.
    const UINT command = enabled ? m_buttons[size_t(button)].command : 0;
    if (command >= kVariantFirst && command <= kVariantLast) {
        m_heldCommand = command;
        // Kept apart from m_lastMouse, which follows the pointer: OnTimer ends the click at the
        // place of the press.
        m_heldPoint = at;
        m_holdTimer.start();
    } else {
        m_heldCommand = 0;
    }
    // The toolbar's own press: a pushed look on an enabled button.
    if (enabled) {
        m_pressedButton = button;
        m_pressedInside = true;
        const RECT r = GetItemRect(button);
        InvalidateRect(&r);
        update();
    }
}

QString CToolPalette::TooltipAt(QPoint client) const
{
    const int button = ButtonAt(client);
    if (button < 0)
        return {};
    // Tooltip texts are kept to what the tooltip control holds.
    constexpr int kMaxTooltip = 511;
    return LoadQString(GetButtonCommand(button)).left(kMaxTooltip);
}

bool CToolPalette::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return CBackBufferWnd::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = TooltipAt(help->pos());
    if (text.isEmpty()) {
        // Takes down a tip left over from another button. Both branches report the event as
        // handled, so the base class does not see it.
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this, QRect(), -1);
    }
    return true;
}

void CToolPalette::mouseMoveEvent(QMouseEvent* event)
{
    // Recorded before the early return because OnTimer uses this position to decide whether the
    // pointer is still on the held button.
    m_lastMouse = event->position().toPoint();
    if (m_pressedButton < 0)
        return;
    // Leaving the button lifts the pushed look and coming back restores it, while the press itself
    // stays pending.
    const bool inside = ButtonAt(m_lastMouse) == m_pressedButton;
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        const RECT r = GetItemRect(m_pressedButton);
        InvalidateRect(&r);
        update();
    }
}

void CToolPalette::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CBackBufferWnd::mouseReleaseEvent(event);
        return;
    }
    // Stops the timer so that a quick click cannot open the menu afterwards. If the hold has
    // already completed the click, m_pressedButton is -1 and the call below does nothing.
    if (m_heldCommand != 0) {
        m_holdTimer.stop();
        m_heldCommand = 0;
    }
    CompleteClick(event->position().toPoint());
}

void CToolPalette::CompleteClick(QPoint client)
{
    // The press is cleared before the command runs, so a click is completed only once, whether the
    // release or the timer gets here first.
    const int button = m_pressedButton;
    m_pressedButton = -1;
    m_pressedInside = false;
    if (button < 0)
        return;
    const RECT r = GetItemRect(button);
    InvalidateRect(&r);
    update();
    // Releasing the mouse away from the pressed button cancels the click.
    if (ButtonAt(client) != button)
        return;
    m_router.Execute(m_buttons[size_t(button)].command);
}

void CToolPalette::OnTimer(UINT id)
{
    if (id != kHoldTimer)
        return;
    m_holdTimer.stop();
    const UINT held = m_heldCommand;
    const int button = ButtonAt(m_lastMouse);
    // Needs the pointer on a button that still shows the held command. Otherwise no menu opens,
    // and the press stays pending until the release.
    if (held == 0 || button < 0 || m_buttons[size_t(button)].command != held)
        return;
    if (held != kToolText) {
        const int group = FindGroup(held);
        // Declared ahead of the menu, which only points to the strip, so the strip is destroyed
        // after it.
        CBitmap strip;
        // The menu shows the pictures without the mark.
        if (group >= 0 && LoadMappedStrip(strip, Groups()[size_t(group)].bitmapId)) {
            CToolMenu menu(&strip);
            const int chosen = menu.ChooseAt(mapToGlobal(m_lastMouse), this);
            // A closed menu without a choice gives a negative number: the button keeps its tool,
            // and the click below still completes with it.
            if (chosen >= 0 && chosen < m_pictures[size_t(group)].variants)
                SetButton(group, Groups()[size_t(group)].firstId + UINT(chosen),
                          m_pictures[size_t(group)].firstImage + chosen);
        }
    }
    // A held text button pops up the drawing window's Text menu; the text
    // tool becomes current when it closes.
    if (held == kToolText && m_showTextMenu)
        m_showTextMenu(mapToGlobal(m_lastMouse));
    // Cleared before the command runs. The click then ends at the press point, so pointer movement
    // while a menu was open does not cancel it.
    m_heldCommand = 0;
    // The pending click completes on the button's (possibly new) tool.
    CompleteClick(m_heldPoint);
}

void CToolPalette::OnPaint(CDC& dc)
{
    const RECT all = GetClientRect();
    dc.FillSolidRect(all, GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < kGroupCount; ++i)
        DrawButton(dc, i);
}

void CToolPalette::DrawButton(CDC& dc, int button)
{
    const Button& b = m_buttons[size_t(button)];
    const GroupPictures& pictures = m_pictures[size_t(button)];
    const RECT r = GetItemRect(button);
    // The pushed look comes from a checked command or from a press with the pointer still on the
    // button.
    const bool pushed = b.checked || (m_pressedButton == button && m_pressedInside);
    if (b.checked && b.enabled)
        dc.FillSolidRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_3DLIGHT));
    if (pushed) {
        const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
        dc.FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, dark);
        dc.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, dark);
        dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, light);
        dc.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, light);
    }
    // Turns the palette-wide index back into a place in this strip: image 6 in a group that starts
    // at 4 is variant 2, copied from x = 40. Before Create the variant count is 0, so no picture
    // is drawn.
    const int variant = b.image - pictures.firstImage;
    if (variant < 0 || variant >= pictures.variants)
        return;
    CBitmap& strip = const_cast<CBitmap&>(b.enabled ? pictures.strip : pictures.greyed);
    CGDIBitmapDC source(&dc, &strip);
    const int shift = pushed ? 1 : 0;
    // Centres the picture with a margin of (27 - 20) / 2 = 3 across and (24 - 18) / 2 = 3 down; a
    // pushed button uses 4 for both.
    const int x = r.left + (kButtonWidth - kImageWidth) / 2 + shift;
    const int y = r.top + (kButtonHeight - kImageHeight) / 2 + shift;
    dc.BitBlt(x, y, kImageWidth, kImageHeight, &source, kImageWidth * variant, 0, SRCCOPY);
}
