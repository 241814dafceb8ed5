/*
 * Turns the table-like resources of a classic drawing into bytes and back, with a Build and a
 * Parse function for each. Layers, fonts, palette and saved views are stored big-endian, gradients
 * and fill items little-endian, and the dash table as it lies in memory. Builders whose count has
 * 16 bits refuse larger tables with ClassicWriteLimit. Parsers hold stored sizes and counts
 * against the data before using them and report damage at its place in the file. The two functions
 * of a pair share one layout, so a change to one needs the same change in the other.
 */
#include "formats/classic/ClassicResources.h"

#include "formats/classic/ClassicEncodings.h"
#include "formats/classic/ClassicReadContext.h"
#include "platform/File.h"
#include "document/SavedView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The name slot of 30, the shortcut byte, a zero byte and three 16-bit values: 30 + 1 + 1 + 6 =
// 38.
constexpr std::size_t kSavedViewSize = 38;
constexpr std::size_t kSavedViewNameSlot = 30;
// Four 16-bit words and 8 zero bytes. The header before the entries takes the same 16 bytes.
constexpr std::size_t kPaletteEntrySize = 16;
constexpr std::size_t kLayerNameSlot = 16;
// A gradient takes at least its kind, count and three doubles.
constexpr std::size_t kMinGradientSize = 1 + 4 + 24;

// The bytes are joined as unsigned values, so a high top byte does not overflow a shift. The
// result may be negative, which is why the parsers test their counts for being below 0.
std::int32_t GetLE32(const BYTE* p)
{
    return std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
                        | (std::uint32_t(p[3]) << 24));
}

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void AppendLE32(std::vector<BYTE>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// Takes an offset within the resource's data and reports it as an offset in the file.
[[noreturn]] void Damaged(const ClassicResource& resource, std::size_t at)
{
    throw ClassicFileDamaged(resource.dataOffset + at);
}

// Replaces infinities and NaN by 0. ParseGradients needs this before it clamps, since a NaN fails
// both comparisons of std::clamp and would come through.
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

std::vector<BYTE> BuildLayerList(const std::vector<LayerInfoEntry>& layers)
{
    if (layers.size() > 0xFFFF)
        throw ClassicWriteLimit("more layers than a layer list holds", ClassicLimit::kLayers);
    std::vector<BYTE> out;
    out.reserve(ClassicListHeader::kSize + layers.size() * LayerInfoEntry::kSize);
    ClassicListHeader head;
    head.count = std::uint16_t(layers.size());
    head.elementSize = LayerInfoEntry::kSize;
    head.word22 = 16;
    head.AppendTo(out);
    for (const LayerInfoEntry& e : layers) {
        BYTE name[kLayerNameSlot] = {};
        // At most 15 characters are copied into the zeroed slot, so the name always keeps a
        // closing NUL.
        std::memcpy(name, e.name.data(), std::min(e.name.size(), kLayerNameSlot - 1));
        out.insert(out.end(), name, name + kLayerNameSlot);
        AppendBE16(out, e.flags);
        // The signed indices go out as their 16-bit patterns and are cast back on reading: -1 is
        // stored as 0xFFFF and returns as -1.
        AppendBE16(out, std::uint16_t(e.scaleIndex));
        AppendBE16(out, std::uint16_t(e.gridIndexLess1));
        AppendBE32(out, e.recordCount);
        AppendBE32(out, e.offset);
        AppendBE32(out, e.length);
    }
    return out;
}

std::vector<LayerInfoEntry> ParseLayerList(const ClassicResource& resource)
{
    const ClassicListHeader head = ClassicListHeader::Parse(resource);
    // The loop below has no bounds check of its own; it relies on this span holding head.count
    // entries of 34 bytes.
    const std::span<const BYTE> elements = ClassicListElements(resource, head, LayerInfoEntry::kSize);
    std::vector<LayerInfoEntry> out;
    out.reserve(head.count);
    for (std::size_t i = 0; i < head.count; ++i) {
        const BYTE* p = elements.data() + i * LayerInfoEntry::kSize;
        LayerInfoEntry e;
        // The length search stops at the slot's end, so a name that fills all 16 bytes without a
        // NUL is read whole and no further.
        e.name = CString(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), kLayerNameSlot));
        e.flags = GetBE16(p + 16);
        e.scaleIndex = std::int16_t(GetBE16(p + 18));
        e.gridIndexLess1 = std::int16_t(GetBE16(p + 20));
        e.recordCount = GetBE32(p + 22);
        e.offset = GetBE32(p + 26);
        e.length = GetBE32(p + 30);
        out.push_back(std::move(e));
    }
    return out;
}

// Fonts are numbered by their place in the list, from 1. A first font "Serif" with character set 0
// is stored as the number 1, the length 7 and "Serif|0".
std::vector<BYTE> BuildFontNames(const std::vector<std::pair<CString, BYTE>>& fonts)
{
    std::vector<BYTE> out;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const std::string name = fonts[i].first + "|" + std::to_string(int(fonts[i].second));
        // The length has one byte, so number and name together never take more than 258 bytes.
        const std::size_t n = std::min<std::size_t>(name.size(), 255);
        AppendBE16(out, std::uint16_t(i + 1));
        out.push_back(BYTE(n));
        out.insert(out.end(), name.begin(), name.begin() + std::ptrdiff_t(n));
    }
    return out;
}

// Entries vary in length, so each can be found only by walking over those before it. An entry cut
// off by the end of the data is damage, not the end of the list.
void ParseFontNames(const ClassicResource& resource, ClassicReadContext& context)
{
    const std::span<const BYTE> data = resource.data;
    std::size_t pos = 0;
    while (pos < data.size()) {
        if (data.size() - pos < 3)
            Damaged(resource, pos);
        const std::int16_t number = std::int16_t(GetBE16(data.data() + pos));
        const std::size_t n = data[pos + 2];
        // The 3 bytes known to be there are subtracted first, so the check cannot wrap. Damage is
        // reported at the length byte.
        if (data.size() - pos - 3 < n)
            Damaged(resource, pos + 2);
        const std::string name(reinterpret_cast<const char*>(data.data() + pos + 3), n);
        pos += 3 + n;
        // Without a bar the whole text is the face name and the character set stays 0.
        const std::size_t bar = name.find('|');
        CString face = name.substr(0, bar);
        // A face name is at most 31 characters and ends at its first NUL.
        face = face.substr(0, std::min(face.find('\0'), std::size_t(31)));
        int charSet = 0;
        if (bar != std::string::npos) {
            // Reads digits up to the first other character. Capping at each step keeps a long run
            // of digits from overflowing: "300" goes 3, 30, 255.
            for (std::size_t i = bar + 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
                charSet = std::min(charSet * 10 + (name[i] - '0'), 255);
        }
        // If a number occurs twice, its last entry stands.
        context.m_faceNames[number] = face;
        context.m_charSets[number] = BYTE(charSet);
    }
}

std::vector<BYTE> BuildPalette(const std::vector<PALETTEENTRY>& palette)
{
    if (palette.size() > 0xFFFF)
        throw ClassicWriteLimit("more colours than a palette resource holds", ClassicLimit::kColours);
    // The header: the count in the first two bytes, the other 14 zero.
    std::vector<BYTE> out(kPaletteEntrySize, 0);
    out.reserve(kPaletteEntrySize * (palette.size() + 1));
    PutBE16(out.data(), std::uint16_t(palette.size()));
    for (const PALETTEENTRY& e : palette) {
        // The component goes into the high byte, so 0xAB is stored as AB 00. ParsePalette takes
        // only that first byte and drops the low one.
        AppendBE16(out, std::uint16_t(e.peRed << 8));
        AppendBE16(out, std::uint16_t(e.peGreen << 8));
        AppendBE16(out, std::uint16_t(e.peBlue << 8));
        AppendBE16(out, 2);
        out.insert(out.end(), 8, 0);
    }
    return out;
}

std::vector<PALETTEENTRY> ParsePalette(const ClassicResource& resource)
{
    // Has to come before the count check, whose subtraction would wrap for data shorter than the
    // header.
    if (resource.data.size() < kPaletteEntrySize)
        Damaged(resource, resource.data.size());
    const std::size_t count = GetBE16(resource.data.data());
    // Dividing the room left avoids multiplying an unchecked count. 48 bytes hold a header and at
    // most 2 entries.
    if (count > (resource.data.size() - kPaletteEntrySize) / kPaletteEntrySize)
        Damaged(resource, 0);
    std::vector<PALETTEENTRY> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE* p = resource.data.data() + kPaletteEntrySize * (i + 1);
        out[i].peRed = p[0];
        out[i].peGreen = p[2];
        out[i].peBlue = p[4];
        out[i].peFlags = 0;
    }
    return out;
}

// A plain copy of memory without byte-order conversion, so the layout of DashTable is itself the
// file layout: changing its members changes the format.
std::vector<BYTE> BuildDashTable(const DashTable& table)
{
    std::vector<BYTE> out(sizeof table);
    std::memcpy(out.data(), table.data(), sizeof table);
    return out;
}

DashTable ParseDashTable(const ClassicResource& resource)
{
    DashTable table{};
    // Only data too short is refused; bytes beyond the table are ignored.
    if (resource.data.size() < sizeof table)
        Damaged(resource, resource.data.size());
    std::memcpy(table.data(), resource.data.data(), sizeof table);
    return table;
}

std::vector<BYTE> BuildSavedViews(const std::vector<CSavedView*>& views)
{
    if (views.size() > 0xFFFF)
        throw ClassicWriteLimit("more saved views than a view list holds", ClassicLimit::kSavedViews);
    std::vector<BYTE> out;
    ClassicListHeader head;
    head.count = std::uint16_t(views.size());
    head.elementSize = kSavedViewSize;
    head.word22 = 30;
    head.AppendTo(out);
    for (const CSavedView* view : views) {
        BYTE name[kSavedViewNameSlot];
        PutPascalString(name, sizeof name, view->m_name);
        out.insert(out.end(), name, name + sizeof name);
        // A shortcut outside 1 to kMaxShortcut is stored as 0, which reads back as none.
        const bool shortcut = view->m_shortcut >= 1 && view->m_shortcut <= CSavedView::kMaxShortcut;
        out.push_back(shortcut ? BYTE(0x30 + view->m_shortcut + 4) : 0);
        out.push_back(0);
        // The y coordinate goes before x, here and in ParseSavedViews.
        AppendBE16(out, std::uint16_t(view->m_y));
        AppendBE16(out, std::uint16_t(view->m_x));
        AppendBE16(out, std::uint16_t(view->m_zoom));
    }
    return out;
}

std::vector<std::unique_ptr<CSavedView>> ParseSavedViews(const ClassicResource& resource)
{
    const ClassicListHeader head = ClassicListHeader::Parse(resource);
    const std::span<const BYTE> elements = ClassicListElements(resource, head, kSavedViewSize);
    std::vector<std::unique_ptr<CSavedView>> out;
    for (std::size_t i = 0; i < head.count; ++i) {
        RecordImage entry;
        // The entry is given its own file offset, so that damage found in it points to this view
        // and not to the start of the list.
        entry.Assign(elements.data() + i * kSavedViewSize, kSavedViewSize,
                     resource.dataOffset + ClassicListHeader::kSize + i * kSavedViewSize);
        auto view = std::make_unique<CSavedView>();
        view->m_name = GetPascalString(entry, 0, kSavedViewNameSlot);
        // Shortcut 1 is stored as 0x30 + 1 + 4 = 0x35, and taking 0x34 away gives 1 again. Bytes
        // that lead outside the valid range give no shortcut.
        const int shortcut = entry.GetByte(30) ? entry.GetByte(30) - 0x34 : 0;
        view->m_shortcut = shortcut >= 1 && shortcut <= CSavedView::kMaxShortcut ? shortcut : 0;
        view->m_y = std::int16_t(GetBE16(entry.Data() + 32));
        view->m_x = std::int16_t(GetBE16(entry.Data() + 34));
        view->m_zoom = std::int16_t(GetBE16(entry.Data() + 36));
        out.push_back(std::move(view));
    }
    return out;
}

std::vector<BYTE> BuildGradients(const CGradientPack* gradients, int count)
{
    CMemFile file;
    // A negative count is written as 0, and the array is then not touched.
    const std::uint32_t n = std::uint32_t(std::max(count, 0));
    std::vector<BYTE> head;
    AppendLE32(head, n);
    file.Write(head.data(), UINT(head.size()));
    for (std::uint32_t i = 0; i < n; ++i)
        gradients[i].WriteTo(file);
    const QByteArray& bytes = file.GetBytes();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

std::vector<CGradientPack> ParseGradients(const ClassicResource& resource)
{
    if (resource.data.size() < 4)
        Damaged(resource, resource.data.size());
    const std::int32_t count = GetLE32(resource.data.data());
    // Checked before the vector is made, so a false count cannot ask for a huge one. With the
    // least size of 29 bytes, a resource of 33 bytes can hold one gradient.
    if (count < 0 || count > 2048 || std::size_t(count) > (resource.data.size() - 4) / kMinGradientSize)
        Damaged(resource, 0);
    CMemFile file(resource.data.data(), resource.data.size());
    file.Seek(4, CFile::begin);
    std::vector<CGradientPack> out(static_cast<std::size_t>(count));
    for (CGradientPack& gradient : out) {
        // Kept from before the read, since a failed read may already have moved the position; the
        // error then names the gradient's start.
        const ULONGLONG at = file.GetPosition();
        if (!gradient.ReadFrom(file))
            Damaged(resource, std::size_t(at));
        // Values no gradient can paint with come back as the nearest ones
        // that it can.
        for (double& position : gradient.m_positions)
            position = std::clamp(Finite(position), 0.0, 1.0);
        // The angle and centre are only made finite, not limited to a range as the positions are.
        gradient.m_angle = Finite(gradient.m_angle);
        gradient.m_centerX = Finite(gradient.m_centerX);
        gradient.m_centerY = Finite(gradient.m_centerY);
    }
    return out;
}

std::vector<BYTE> BuildFillItems(const std::vector<FillItemEntry>& items)
{
    std::vector<BYTE> out;
    out.reserve(4 + 8 * items.size());
    AppendLE32(out, std::uint32_t(items.size()));
    for (const FillItemEntry& item : items) {
        AppendLE32(out, std::uint32_t(item.kind));
        AppendLE32(out, std::uint32_t(item.tableIndex));
    }
    return out;
}

// Each item takes 8 bytes after the count, so 20 bytes hold at most 2. Kinds and table indices are
// passed on as stored, -1 included; whoever looks them up has to check their range.
std::vector<FillItemEntry> ParseFillItems(const ClassicResource& resource)
{
    if (resource.data.size() < 4)
        Damaged(resource, resource.data.size());
    const std::int32_t count = GetLE32(resource.data.data());
    if (count < 0 || std::size_t(count) > (resource.data.size() - 4) / 8)
        Damaged(resource, 0);
    std::vector<FillItemEntry> out(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].kind = GetLE32(resource.data.data() + 4 + 8 * i);
        out[i].tableIndex = GetLE32(resource.data.data() + 8 + 8 * i);
    }
    return out;
}
