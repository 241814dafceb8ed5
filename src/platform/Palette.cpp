/*
 * Keeps a palette's colours in a shared PaletteData behind the GDI handle and looks colours up in
 * it. Each method fetches that data through paletteOf first and answers 0, -1, false or black when
 * there is none. Stock palettes can be read but not changed.
 */
#include "platform/Palette.h"

#include "platform/GdiData.h"

#include <limits>

namespace {

PaletteData* paletteOf(const HGDIOBJ& h)
{
    return DataOf<PaletteData>(h, GdiObjectData::Kind::Palette);
}

// The largest palette a logical palette record can describe.
constexpr int kMaxEntries = 65536;

} // namespace

BOOL CPalette::CreatePalette(const PALETTEENTRY* entries, int count)
{
    // A count of 0 may come with null entries and gives an empty palette; on failure the current
    // handle stays.
    if (count < 0 || count > kMaxEntries || (count > 0 && !entries))
        return false;
    auto data = std::make_shared<PaletteData>();
    data->entries.assign(entries, entries + count);
    m_hObject = std::move(data);
    return true;
}

int CPalette::GetEntryCount() const
{
    auto* p = paletteOf(m_hObject);
    return p ? int(p->entries.size()) : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const
{
    auto* p = paletteOf(m_hObject);
    if (!p || !out || start >= p->entries.size())
        return 0;
    // start is below the size by now, so the subtraction cannot wrap: with 16 entries, start 14
    // and count 5 copy 2.
    const UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
    std::copy_n(p->entries.begin() + start, n, out);
    return n;
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries)
{
    auto* p = paletteOf(m_hObject);
    if (!p || !entries || start >= p->entries.size() || p->stock)
        return 0;
    const UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
    std::copy_n(entries, n, p->entries.begin() + start);
    return n;
}

BOOL CPalette::ResizePalette(UINT count)
{
    auto* p = paletteOf(m_hObject);
    if (!p || p->stock || count > UINT(kMaxEntries))
        return false;
    p->entries.resize(count);
    return true;
}

int CPalette::GetNearestPaletteIndex(COLORREF color) const
{
    auto* p = paletteOf(m_hObject);
    if (!p || p->entries.empty())
        return -1;
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const auto& e = p->entries[i];
        const long dr = long(e.peRed) - GetRValue(color);
        const long dg = long(e.peGreen) - GetGValue(color);
        const long db = long(e.peBlue) - GetBValue(color);
        // At most 3 * 255 * 255 = 195075, so the sum fits a long and the first entry replaces the
        // starting maximum.
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

COLORREF CPalette::ResolveColor(COLORREF color) const
{
    if (!IsPaletteIndex(color))
        return color & 0x00FFFFFF;
    // Left unset until the call below copies exactly one entry, so it is read only after that
    // check.
    PALETTEENTRY e;
    if (GetPaletteEntries(PaletteIndexOf(color), 1, &e) != 1)
        return RGB(0, 0, 0);
    return RGB(e.peRed, e.peGreen, e.peBlue);
}
