/*
 * Keeps the one handle of a drawing object and hands out the shared stock objects. Attach takes a
 * handle over, Detach gives it away and DeleteObject drops it, so the data behind it lives until
 * its last sharer lets go. GetStockObject fills its table once, on the first call; the makers of
 * brushes, pens and the palette mark their objects as stock, which is what makes DeleteObject
 * refuse them.
 */
#include "platform/GdiObject.h"

#include "platform/GdiData.h"

#include <array>

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject || m_hObject->stock)
        return false;
    m_hObject.reset();
    return true;
}

BOOL CGdiObject::Attach(HGDIOBJ handle)
{
    // An empty handle is refused and the held one stays; any other replaces the held one, even a
    // stock object.
    if (!handle)
        return false;
    m_hObject = std::move(handle);
    return true;
}

HGDIOBJ CGdiObject::Detach()
{
    return std::exchange(m_hObject, nullptr);
}

namespace {

HGDIOBJ makeStockBrush(UINT style, COLORREF color)
{
    auto b = std::make_shared<BrushData>();
    b->style = style;
    b->color = color;
    b->stock = true;
    return b;
}

HGDIOBJ makeStockPen(DWORD style, COLORREF color)
{
    auto p = std::make_shared<PenData>();
    p->style = style;
    p->width = 1;
    p->color = color;
    // PenData::IsNull accepts either sign of a null pen, so both are kept in step here.
    p->brushStyle = style == PS_NULL ? BS_NULL : BS_SOLID;
    p->stock = true;
    return p;
}

HGDIOBJ makeDefaultPalette()
{
    // The twenty static colours of the system palette.
    static constexpr BYTE rgb[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    auto p = std::make_shared<PaletteData>();
    for (const auto& c : rgb)
        p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    p->stock = true;
    return p;
}

LOGFONTA systemLogFont()
{
    LOGFONTA font;
    // A negative height asks for an em height of 16 pixels rather than a cell height.
    font.lfHeight = -16;
    font.lfWeight = FW_BOLD;
    SetFaceName(font, "System");
    return font;
}

} // namespace

HGDIOBJ CGdiObject::GetStockObject(int id)
{
    // The position in the table is the id, so the empty slots must stay: they keep SYSTEM_FONT at
    // 13, DEFAULT_PALETTE at 15 and DEFAULT_GUI_FONT at 17.
    static const std::array<HGDIOBJ, 18> stock = {
        makeStockBrush(BS_SOLID, RGB(255, 255, 255)),   // WHITE_BRUSH
        makeStockBrush(BS_SOLID, RGB(192, 192, 192)),   // LTGRAY_BRUSH
        makeStockBrush(BS_SOLID, RGB(128, 128, 128)),   // GRAY_BRUSH
        makeStockBrush(BS_SOLID, RGB(64, 64, 64)),      // DKGRAY_BRUSH
        makeStockBrush(BS_SOLID, RGB(0, 0, 0)),         // BLACK_BRUSH
        makeStockBrush(BS_NULL, 0),                     // NULL_BRUSH
        makeStockPen(PS_SOLID, RGB(255, 255, 255)),     // WHITE_PEN
        makeStockPen(PS_SOLID, RGB(0, 0, 0)),           // BLACK_PEN
        makeStockPen(PS_NULL, 0),                       // NULL_PEN
        nullptr, nullptr, nullptr, nullptr,
        MakeStockFont(systemLogFont()),                 // SYSTEM_FONT
        nullptr,
        makeDefaultPalette(),                           // DEFAULT_PALETTE
        nullptr,
        MakeStockFont(DefaultGuiLogFont()),             // DEFAULT_GUI_FONT
    };
    if (id < 0 || id >= int(stock.size()))
        return nullptr;
    return stock[size_t(id)];
}
