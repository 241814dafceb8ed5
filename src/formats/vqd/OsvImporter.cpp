// Importing an .osv drawing (the foreign drafting product's format) into a
// new document: the page setup, five view flags, the zoom levels, the
// default fill and pen, the layers with their objects, the first four dash
// styles, the palette and the patterns.
//
// The file is little-endian and offset-based: the header names where its
// tables lie, each layer's objects form a chain linked by offsets within the
// layer's block. Every offset, count and index is checked against the bytes
// there are before it is followed, chains are followed once (a chain that
// comes back on itself is damage), and the whole file is taken apart before
// the document changes, so a refused file leaves it as it was.

#include "formats/vqd/VqdFile.h"

#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicBytes.h"
#include "formats/classic/PatternEntry.h"
#include "kernel/PackedDIB.h"
#include "model/PatternRefs.h"
#include "model/ShapeKinds.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQFillShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "platform/BitmapTable.h"
#include "platform/CodePage.h"
#include "platform/GlobalMemory.h"
#include "platform/WholeFile.h"


#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::size_t kHeaderSize = 316;
constexpr std::size_t kLayerEntrySize = 38;
constexpr std::size_t kBlockHeadSize = 18;
constexpr std::size_t kRecordCommonSize = 60;
constexpr std::size_t kBitmapEntrySize = 12;
constexpr int kReplacedPatterns = 72;
constexpr int kWhiteUpTo = 82;
constexpr int kMaxGridIndex = 10;
constexpr int kMaxPenWidth = 0x1F;

// An object kind the import cannot make yet.
class OsvKindNotReadable : public std::runtime_error {
public:
    explicit OsvKindNotReadable(const char* name) : std::runtime_error(name), m_name(name) {}
    std::string m_name;
};

// Little-endian fields of the file, each checked to lie inside it.
class OsvBytes {
public:
    explicit OsvBytes(std::span<const BYTE> file) : m_file(file) {}

    std::size_t Size() const { return m_file.size(); }
    void Require(std::uint64_t offset, std::uint64_t size) const
    {
        if (offset > m_file.size() || size > m_file.size() - offset)
            throw ClassicFileDamaged(offset);
    }
    BYTE U8(std::uint64_t at) const
    {
        Require(at, 1);
        return m_file[std::size_t(at)];
    }
    std::uint16_t U16(std::uint64_t at) const
    {
        Require(at, 2);
        return std::uint16_t(m_file[std::size_t(at)] | (unsigned(m_file[std::size_t(at) + 1]) << 8));
    }
    std::int16_t S16(std::uint64_t at) const { return std::int16_t(U16(at)); }
    std::uint32_t U32(std::uint64_t at) const { return U16(at) | (std::uint32_t(U16(at + 2)) << 16); }
    std::int32_t S32(std::uint64_t at) const { return std::int32_t(U32(at)); }
    LongPoint Point(std::uint64_t at) const { return LongPoint{S32(at), S32(at + 4)}; }
    LongRect Rect(std::uint64_t at) const { return LongRect{S32(at), S32(at + 4), S32(at + 8), S32(at + 12)}; }
    const BYTE* Data(std::uint64_t at, std::uint64_t size) const
    {
        Require(at, size);
        return m_file.data() + at;
    }

private:
    std::span<const BYTE> m_file;
};

// A Fixed value rounded to a whole number: (v + 0x7FFF) >> 16, or
// (v - 0x7FFF) >> 16 shifted arithmetically when negative (2.5 gives 2,
// 2.50002 gives 3).
std::int64_t RoundFixed(std::int64_t v)
{
    return v >= 0 ? (v + 0x7FFF) >> 16 : (v - 0x7FFF) >> 16;
}

// a x b / c rounded half away from zero; c is not 0.
std::int64_t MulDivRounded(std::int64_t a, std::int64_t b, std::int64_t c)
{
    const std::int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t n = product < 0 ? -product : product;
    const std::int64_t d = c < 0 ? -c : c;
    const std::int64_t q = (n + d / 2) / d;
    return negative ? -q : q;
}

// The palette references of the file's colour numbers. A number that names
// no entry of the drawing's palette (colour 0 of the file, or one past its
// colours) would be drawn black, saved as a number no reader takes, or
// turned black by another save: it names the palette's entry nearest to
// black instead, and the import says how many did.
class PaletteRefs {
public:
    // The palette the drawing ends with, entry by entry.
    void SetPalette(const std::vector<PALETTEENTRY>& palette)
    {
        m_entries = palette.size();
        std::int64_t best = -1;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const PALETTEENTRY& e = palette[i];
            const std::int64_t d = std::int64_t(e.peRed) * e.peRed + std::int64_t(e.peGreen) * e.peGreen
                                   + std::int64_t(e.peBlue) * e.peBlue;
            if (best < 0 || d < best) {
                best = d;
                m_black = i;
            }
        }
    }
    // The reference of palette index (the file's number - 1, unsigned).
    std::int32_t Of(std::uint16_t index)
    {
        if (index < m_entries)
            return std::int32_t(kPaletteIndexFlag + index);
        ++m_replaced;
        return std::int32_t(kPaletteIndexFlag + m_black);
    }
    std::size_t Replaced() const { return m_replaced; }

private:
    std::size_t m_entries = 0;
    std::size_t m_black = 0;
    std::size_t m_replaced = 0;
};

// The fill word: bits 0-1 the code, the rest the value + 1. Pattern values
// are pattern-table indices here; the import's end turns them into item
// positions.
FillModel DecodeFill(std::uint16_t word, PaletteRefs& colours)
{
    FillModel fill;
    const std::int32_t v = std::int32_t(word >> 2) - 1;
    switch (word & 3) {
    case 0:
        fill.m_kind = kPaintNone;
        fill.m_value = 0;
        break;
    case 1:
    case 3:
        fill.m_kind = kPaintColor;
        fill.m_value = colours.Of(std::uint16_t(v));
        break;
    default:
        fill.m_kind = kPaintPattern;
        fill.m_value = v;
        break;
    }
    return fill;
}

PenModel DecodePen(Fixed width, std::uint16_t word1, std::uint16_t word2, std::uint16_t colour, PaletteRefs& colours)
{
    PenModel pen;
    switch ((word1 >> 10) & 3) {
    case 0:
        pen.m_kind = kPaintNone;
        break;
    case 1:
    case 2:
        pen.m_kind = kPaintColor;
        pen.m_value = colours.Of(std::uint16_t(colour - 1));
        break;
    default:
        pen.m_kind = kPaintPattern;
        pen.m_value = std::int32_t(colour) - 1;
        break;
    }
    pen.m_flags = BYTE((pen.m_flags & 0xC0) | ((word2 >> 4) & 0x0F) | (((word1 >> 8) & 0x03) << 4));
    pen.m_endMarks = BYTE(((word1 >> 12) & 0x0F) | ((word2 & 0x0F) << 4));
    // Whole points only up to what a width code holds.
    pen.m_widthCode = (word2 & 0x0100) ? BYTE(0x81) : BYTE(std::clamp<std::int64_t>(RoundFixed(width), 0, kMaxPenWidth));
    return pen;
}

struct OsvLayer {
    std::unique_ptr<CLayer> layer;
    bool active = false;
};

struct OsvDrawing {
    std::int64_t pageWidth = 1;
    std::int64_t pageHeight = 1;
    std::int64_t pagesAcross = 1;
    std::int64_t pagesDown = 1;
    FillModel fill;
    PenModel pen;
    bool rulersShown = false;
    bool standardRulers = false;
    bool hidePageBreaks = false;
    bool hideGridLines = false;
    bool snapToObject = false;
    std::int16_t previousZoom = 0;
    std::int16_t zoom = 0;
    std::vector<OsvLayer> layers;
    int activeLayer = 0;
    std::array<BYTE, 64> dashes{};
    // The drawing's palette after the import: the file's colours, then
    // white up to entry 82, then the drawing's own, within its size.
    std::vector<PALETTEENTRY> palette;
    // How many colour numbers named no entry of it.
    std::size_t coloursReplaced = 0;
    // Patterns 0 to 71, by index (none where the file has fewer).
    std::vector<Dib> patterns;
};

class OsvParser {
public:
    // The file, and the palette of the drawing it is imported into.
    OsvParser(std::span<const BYTE> file, std::vector<PALETTEENTRY> palette)
        : m_bytes(file), m_documentPalette(std::move(palette)) {}
    std::unique_ptr<OsvDrawing> Parse();

private:
    struct ChainObject {
        std::unique_ptr<CVQShape> object;
        std::int32_t groupOffset;
        std::int32_t offset;
    };

    // Reads the layer entry at pos; answers where the next one lies.
    std::uint64_t ReadLayer(std::uint64_t pos, std::size_t index);
    void ReadChain(std::uint64_t data, std::uint64_t length, std::int32_t first, CLayer& layer);
    std::unique_ptr<CVQShape> ReadObject(std::uint64_t at, std::uint64_t end);
    std::unique_ptr<CVQShape> ReadBitmap(std::uint64_t at, const LongRect& extents);
    void ReadPalette();
    void ReadPatterns();

    OsvBytes m_bytes;
    std::vector<PALETTEENTRY> m_documentPalette;
    PaletteRefs m_colours;
    std::unique_ptr<OsvDrawing> m_drawing;
    std::uint64_t m_bitmapTable = 0;
    // The layer entries and object blocks read so far: each layer has its
    // own, so one met again is damage, not a layer more (a table leading
    // back could otherwise make a small file read the same objects for
    // tens of thousands of layers).
    std::unordered_set<std::uint64_t> m_entriesRead;
    std::unordered_set<std::uint64_t> m_blocksRead;
};

std::unique_ptr<OsvDrawing> OsvParser::Parse()
{
    m_drawing = std::make_unique<OsvDrawing>();
    OsvDrawing& d = *m_drawing;
    const OsvBytes& b = m_bytes;
    b.Require(0, kHeaderSize);

    // Page size and page counts.
    const LongRect page = b.Rect(80);
    const LongRect drawing = b.Rect(96);
    const std::int64_t pageW = std::int64_t(page.right) - page.left;
    const std::int64_t pageH = std::int64_t(page.bottom) - page.top;
    d.pageWidth = std::clamp<std::int64_t>(RoundFixed(pageW), 1, 0x7FFF);
    d.pageHeight = std::clamp<std::int64_t>(RoundFixed(pageH), 1, 0x7FFF);
    const auto pages = [](std::int64_t length, std::int64_t pageLength) -> std::int64_t {
        if (pageLength <= 0)
            return 1;
        return std::clamp<std::int64_t>(RoundFixed(MulDivRounded(length, 65536, pageLength)), 1, 0x7FFF);
    };
    d.pagesAcross = pages(std::int64_t(drawing.right) - drawing.left, pageW);
    d.pagesDown = pages(std::int64_t(drawing.bottom) - drawing.top, pageH);

    // The palette first: the colour numbers of the objects are checked
    // against it.
    ReadPalette();
    m_colours.SetPalette(d.palette);
    d.fill = DecodeFill(b.U16(184), m_colours);
    d.pen = DecodePen(b.S32(186), b.U16(190), b.U16(192), b.U16(194), m_colours);
    d.rulersShown = b.U16(206) != 0;
    d.standardRulers = b.U16(216) != 0;
    d.hidePageBreaks = b.U16(218) != 0;
    d.hideGridLines = b.U16(220) != 0;
    d.snapToObject = b.U16(222) != 0;
    d.previousZoom = b.S16(236);
    d.zoom = b.S16(238);
    m_bitmapTable = b.U32(178);

    const std::size_t layerCount = b.U16(160);
    if (layerCount == 0)
        throw ClassicFileDamaged(160);
    std::uint64_t pos = b.U32(162);
    for (std::size_t i = 0; i < layerCount; ++i) {
        if (!m_entriesRead.insert(pos).second)
            throw ClassicFileDamaged(pos);
        pos = ReadLayer(pos, i);
    }

    std::memcpy(d.dashes.data(), b.Data(b.U32(174), d.dashes.size()), d.dashes.size());
    ReadPatterns();
    d.coloursReplaced = m_colours.Replaced();
    return std::move(m_drawing);
}

std::uint64_t OsvParser::ReadLayer(std::uint64_t pos, std::size_t index)
{
    const OsvBytes& b = m_bytes;
    b.Require(pos, kLayerEntrySize);
    OsvLayer read;
    read.layer = std::make_unique<CLayer>();
    CLayer& layer = *read.layer;
    const BYTE* name = b.Data(pos, 16);
    layer.m_name = CodePage::ToUtf8(CString(reinterpret_cast<const char*>(name), strnlen(reinterpret_cast<const char*>(name), 15)));
    const std::uint16_t flags = b.U16(pos + 16);
    layer.m_hidden = (flags & 0x02) ? 0 : 1;
    layer.m_grayed = (flags & 0x10) ? 0 : 1;
    read.active = (flags & 0x01) != 0;
    // The import's drawing is in the new document's units, English.
    const int scale = b.S16(pos + 18) + 1;
    layer.m_scaleIndex = scale >= 1 && scale <= ScaleTableLast(true) ? scale : DefaultScaleIndex(true);
    layer.m_gridIndex = std::clamp<int>(b.S16(pos + 20), 0, kMaxGridIndex);
    const std::uint32_t count = b.U32(pos + 22);
    std::uint64_t next = pos + kLayerEntrySize;
    if (count != 0) {
        const std::uint64_t block = b.U32(pos + 26);
        if (!m_blocksRead.insert(block).second)
            throw ClassicFileDamaged(pos + 26);
        const std::int32_t first = b.S32(pos + 30);
        const std::uint64_t length = b.U32(block);
        const std::uint64_t data = block + kBlockHeadSize;
        b.Require(data, length);
        ReadChain(data, length, first, layer);
        // The two lists after the block, passed over.
        std::uint64_t after = data + length;
        after += 2 + 8 * std::uint64_t(b.U16(after)) + 6;
        after += 2 + 4 * std::uint64_t(b.U16(after));
        b.Require(after, 0);
        next = after;
    }
    if (read.active)
        m_drawing->activeLayer = int(index);
    m_drawing->layers.push_back(std::move(read));
    return next;
}

void OsvParser::ReadChain(std::uint64_t data, std::uint64_t length, std::int32_t first, CLayer& layer)
{
    std::vector<ChainObject> chain;
    std::unordered_map<std::int32_t, std::size_t> byOffset;
    std::unordered_set<std::int32_t> visited;
    for (std::int32_t offset = first; offset != -1;) {
        if (offset < 0 || std::uint64_t(offset) + kRecordCommonSize > length || !visited.insert(offset).second)
            throw ClassicFileDamaged(data + std::uint64_t(std::uint32_t(offset)));
        const std::uint64_t at = data + std::uint64_t(offset);
        std::unique_ptr<CVQShape> object = ReadObject(at, data + length);
        const std::int32_t next = m_bytes.S32(at);
        if (object) {
            byOffset.emplace(offset, chain.size());
            chain.push_back(ChainObject{std::move(object), m_bytes.S32(at + 8), offset});
        }
        offset = next;
    }

    // Groups take the objects that name them, in chain order, each at the
    // head of the list. An object goes into a group only when that puts no
    // group inside itself; a group left without members goes.
    std::vector<std::ptrdiff_t> parent(chain.size(), -1);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].groupOffset == -1)
            continue;
        const auto g = byOffset.find(chain[i].groupOffset);
        if (g != byOffset.end() && g->second != i && IsGroupShape(*chain[g->second].object))
            parent[i] = std::ptrdiff_t(g->second);
    }
    BreakGroupCycles(parent);
    // A group stays when a member of it stays.
    std::vector<signed char> alive(chain.size(), -1);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (!IsGroupShape(*chain[i].object)) {
            alive[i] = 1;
            for (std::ptrdiff_t up = parent[i]; up >= 0 && alive[std::size_t(up)] != 1; up = parent[std::size_t(up)])
                alive[std::size_t(up)] = 1;
        }
    }
    std::vector<CVQShape*> shapes(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i)
        shapes[i] = chain[i].object.get();
    std::unordered_map<std::size_t, std::vector<CVQShape*>> members;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (alive[i] == 1 && parent[i] >= 0)
            members[std::size_t(parent[i])].push_back(chain[i].object.release());
    }
    for (auto& [group, list] : members)
        static_cast<CVQGroupShape*>(shapes[group])->AddMembers(list);
    // The last record of the chain ends topmost.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::size_t i = std::size_t(chain.rend() - it - 1);
        if (it->object && alive[i] == 1) {
            CheckGroupNesting(*it->object);
            layer.m_shapes.Add(it->object.release());
        }
    }
}

std::unique_ptr<CVQShape> OsvParser::ReadObject(std::uint64_t at, std::uint64_t end)
{
    const OsvBytes& b = m_bytes;
    const std::uint16_t typeWord = b.U16(at + 50);
    const bool closed = (typeWord & 0x2000) != 0;
    const auto point = [&](std::uint64_t offset) {
        if (at + offset + 8 > end)
            throw ClassicFileDamaged(at + offset);
        return b.Point(at + offset);
    };
    const auto field16 = [&](std::uint64_t offset) {
        if (at + offset + 2 > end)
            throw ClassicFileDamaged(at + offset);
        return b.U16(at + offset);
    };
    const auto field32 = [&](std::uint64_t offset) {
        if (at + offset + 4 > end)
            throw ClassicFileDamaged(at + offset);
        return b.S32(at + offset);
    };
    const LongRect extents = b.Rect(at + 18);

    std::unique_ptr<CVQShape> object;
    switch (typeWord & 0xFF) {
    case 1: {
        const LongPoint centre = point(68);
        switch (field16(62)) {
        case 0: {
            auto circle = std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
            circle->SetShapePoint(0, centre);
            circle->SetShapePoint(1, point(76));
            object = std::move(circle);
            break;
        }
        case 1: {
            auto circle = std::make_unique<CVQCircle>(CVQCircle::kDiameter);
            circle->SetShapePoint(0, point(76));
            circle->SetShapePoint(1, point(84));
            object = std::move(circle);
            break;
        }
        case 2: {
            auto circle = std::make_unique<CVQCircle>(CVQCircle::kThreePoint);
            for (int i = 0; i < 3; ++i)
                circle->SetShapePoint(i, point(76 + 8 * std::uint64_t(i)));
            object = std::move(circle);
            break;
        }
        default:
            // No settled circle: passed over.
            return nullptr;
        }
        break;
    }
    case 2: {
        const std::int64_t rx = field32(64);
        const std::int64_t ry = field32(68);
        const LongPoint c = point(72);
        const auto at32 = [](std::int64_t v) { return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
        auto ellipse = std::make_unique<CVQEllipse>(CVQRectangle::kCentreDrawn);
        ellipse->SetShapePoint(0, LongPoint{at32(c.x - rx), at32(c.y - ry)});
        ellipse->SetShapePoint(1, LongPoint{at32(c.x + rx), at32(c.y - ry)});
        ellipse->SetShapePoint(2, LongPoint{at32(c.x + rx), at32(c.y + ry)});
        ellipse->SetShapePoint(3, LongPoint{at32(c.x - rx), at32(c.y + ry)});
        object = std::move(ellipse);
        break;
    }
    case 3:
    case 4:
    case 5: {
        const LongPoint c = point(72);
        switch (field16(62)) {
        case 0: {
            auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kRadial);
            arc->SetShapePoint(0, c);
            arc->SetShapePoint(1, point(80));
            arc->SetShapePoint(2, point(88));
            object = std::move(arc);
            break;
        }
        case 2: {
            auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kThreePoint);
            arc->SetShapePoint(0, point(80));
            arc->SetShapePoint(1, point(88));
            arc->SetShapePoint(2, point(96));
            object = std::move(arc);
            break;
        }
        case 3: {
            const std::int64_t rx = field32(64);
            const std::int64_t ry = field32(68);
            auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kElliptic);
            arc->SetShapePoint(0, c);
            arc->SetShapePoint(1, point(80));
            arc->SetShapePoint(2, point(88));
            arc->SetShapePoint(3, LongPoint{Fixed(std::clamp<std::int64_t>(c.x + rx, INT32_MIN, INT32_MAX)),
                                            Fixed(std::clamp<std::int64_t>(c.y + ry, INT32_MIN, INT32_MAX))});
            object = std::move(arc);
            break;
        }
        default:
            return nullptr;
        }
        break;
    }
    case 6: {
        auto rect = std::make_unique<CVQRectangle>(CVQRectangle::kCornerDrawn);
        for (int i = 0; i < 4; ++i)
            rect->SetShapePoint(i, point(62 + 8 * std::uint64_t(i)));
        object = std::move(rect);
        break;
    }
    case 7: {
        const std::uint16_t code = field16(62);
        if (code < 1 || code > 3)
            return nullptr;
        auto rect = std::make_unique<CVQRndRectangle>(3 - int(code));
        for (int i = 0; i < 4; ++i)
            rect->SetShapePoint(i, point(72 + 8 * std::uint64_t(i)));
        rect->m_radii = LongPoint{field32(64) >> 1, field32(68) >> 1};
        object = std::move(rect);
        break;
    }
    case 8:
        // Text objects are not in the program yet; a drawing holding one is
        // refused rather than opened without its texts.
        throw OsvKindNotReadable("text");
    case 9:
        object = ReadBitmap(at, extents);
        if (!object)
            return nullptr;
        break;
    case 33:
    case 162:
        // Dimension lines and their texts are not imported yet; a drawing
        // holding one is refused rather than opened without them.
        throw OsvKindNotReadable("dimension");
    case 67:
    case 68: {
        const std::size_t n = field16(62);
        if (at + 64 + 8 * std::uint64_t(n) > end)
            throw ClassicFileDamaged(at + 62);
        auto polygon = std::make_unique<CVQPolygonShape>(
            (typeWord & 0xFF) == 67 ? CVQPolygonShape::kFreehand : CVQPolygonShape::kPolygon, int(n), closed);
        for (std::size_t i = 0; i < n; ++i)
            polygon->SetShapePoint(int(i), b.Point(at + 64 + 8 * i));
        object = std::move(polygon);
        break;
    }
    case 69:
    case 70: {
        const bool free = (typeWord & 0xFF) == 69;
        const std::size_t m = field16(62);
        std::size_t n = m == 0 ? 0 : (m - 1) / 3;
        if (!closed)
            n += free ? 1 : 2;
        const std::uint64_t vertices = at + 64 + 8 * std::uint64_t(m);
        if (vertices + 8 * std::uint64_t(n) > end)
            throw ClassicFileDamaged(at + 62);
        auto polygon = std::make_unique<CVQPolygonShape>(
            free ? CVQPolygonShape::kFreeSpline : CVQPolygonShape::kPolySpline, int(n), closed);
        for (std::size_t i = 0; i < n; ++i)
            polygon->SetShapePoint(int(i), b.Point(vertices + 8 * i));
        object = std::move(polygon);
        break;
    }
    case 71: {
        const std::size_t n = field16(62);
        if (n == 0 || at + 64 + 8 * std::uint64_t(n) > end)
            throw ClassicFileDamaged(at + 62);
        auto curve = std::make_unique<CVQBezierShape>(int(n));
        curve->SetClosed(closed);
        // A closed curve's last point is its first again.
        const std::size_t taken = closed ? n - 1 : n;
        for (std::size_t i = 0; i < taken; ++i)
            curve->SetShapePoint(int(i), b.Point(at + 64 + 8 * i));
        if (closed)
            curve->SetShapePoint(int(n - 1), b.Point(at + 64));
        object = std::move(curve);
        break;
    }
    case 72: {
        const std::size_t n = field16(62);
        if (at + 64 + 8 * std::uint64_t(n) > end)
            throw ClassicFileDamaged(at + 62);
        // A closed spline's last stored point repeats its first: it is left
        // out, not kept as a point of its own.
        const std::size_t taken = closed && n > 0 ? n - 1 : n;
        auto cubic = std::make_unique<CVQCubicShape>(int(taken), closed);
        for (std::size_t i = 0; i < taken; ++i)
            cubic->SetShapePoint(int(i), b.Point(at + 64 + 8 * i));
        object = std::move(cubic);
        break;
    }
    case 129:
        object = std::make_unique<CVQLineShape>(point(60), point(68), 0);
        break;
    case 130:
        object = std::make_unique<CVQGroupShape>();
        break;
    default:
        return nullptr;
    }

    if (IsShapeKind<CVQFillShape>(*object))
        object->SetFillModel(DecodeFill(b.U16(at + 60), m_colours));
    object->CopyPenModelFrom(DecodePen(b.S32(at + 38), b.U16(at + 42), b.U16(at + 44), b.U16(at + 46), m_colours));
    object->m_locked = (typeWord & 0x1000) ? 1 : 0;
    object->m_rotation = NormalizeFixedAngle(b.S32(at + 34));
    object->SetDatumPoint(b.Point(at + 52));
    object->SetExtents(extents);
    return object;
}

std::unique_ptr<CVQShape> OsvParser::ReadBitmap(std::uint64_t at, const LongRect& extents)
{
    const OsvBytes& b = m_bytes;
    const std::int16_t index = b.S16(at + 62);
    const std::uint64_t table = m_bitmapTable;
    const std::size_t count = b.U16(table);
    if (index < 0 || std::size_t(index) >= count)
        return nullptr;
    const std::uint64_t entry = table + 2 + kBitmapEntrySize * std::uint64_t(index);
    const std::uint32_t length = b.U32(entry + 2);
    if (b.U16(entry + 6) == 0 || length == 0)
        return nullptr;
    const BYTE* data = b.Data(b.U32(entry + 8), length);
    // The packed bitmap goes through the one reader of packed bitmaps,
    // which checks its header, colour table and rows against its size.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
    if (!block)
        return nullptr;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, data, length);
        GlobalUnlock(block);
    }
    CPackedDIB packed(block, true);
    Dib dib;
    if (!packed.Unpack(dib) || dib.IsEmpty())
        return nullptr;
    const LONG width = dib.Width();
    const LONG height = dib.Height();
    RECT source{std::clamp<LONG>(b.S16(at + 64), 0, width), std::clamp<LONG>(b.S16(at + 66), 0, height),
                std::clamp<LONG>(b.S16(at + 68), 0, width), std::clamp<LONG>(b.S16(at + 70), 0, height)};
    if (source.left >= source.right || source.top >= source.bottom)
        source = RECT{0, 0, width, height};
    return std::make_unique<CVQBitmap>(source, extents, BitmapTable::Add(std::move(dib)));
}

void OsvParser::ReadPalette()
{
    const std::size_t count = m_bytes.U16(166);
    const BYTE* colours = m_bytes.Data(m_bytes.U32(304), 3 * std::uint64_t(count));
    // The file's colours, then white up to entry 82, within the palette's
    // size; entries past both keep the drawing's own.
    std::vector<PALETTEENTRY>& palette = m_drawing->palette;
    palette = m_documentPalette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        PALETTEENTRY& e = palette[i];
        if (i < count) {
            e.peBlue = colours[3 * i];
            e.peGreen = colours[3 * i + 1];
            e.peRed = colours[3 * i + 2];
            e.peFlags = 0;
        } else if (i <= std::size_t(kWhiteUpTo)) {
            e = PALETTEENTRY{255, 255, 255, 0};
        }
    }
}

void OsvParser::ReadPatterns()
{
    const OsvBytes& b = m_bytes;
    const std::size_t count = b.U16(168);
    std::uint64_t pos = b.U32(308);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t kind = b.U16(pos);
        pos += 2;
        Dib dib;
        if (kind == 0) {
            // Eight 16-bit rows, the bottom row first; a set bit is white.
            dib = Dib::Create(8, 8, 1);
            dib.colors[0] = RGBQUAD{0, 0, 0, 0};
            dib.colors[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
            const std::size_t stride = std::size_t(dib.Stride());
            for (std::size_t row = 0; row < 8; ++row)
                dib.bits[row * stride] = b.U8(pos + 2 * row);
            pos += 16;
        } else {
            // Index bytes, the bottom row first, then the colours; an index
            // past the colours is black.
            const std::size_t colours = b.U16(pos);
            const BYTE* index = b.Data(pos + 2, 64);
            const BYTE* rgb = b.Data(pos + 66, 3 * std::uint64_t(colours));
            dib = Dib::Create(8, 8, 32);
            const std::size_t stride = std::size_t(dib.Stride());
            for (std::size_t row = 0; row < 8; ++row) {
                for (std::size_t x = 0; x < 8; ++x) {
                    const std::size_t c = index[8 * row + x];
                    BYTE* px = dib.bits.data() + row * stride + 4 * x;
                    if (c < colours) {
                        px[0] = rgb[3 * c + 2];
                        px[1] = rgb[3 * c + 1];
                        px[2] = rgb[3 * c];
                    }
                }
            }
            pos += 66 + 3 * std::uint64_t(colours);
        }
        // Patterns past the document's first 72 are read and dropped.
        if (i < std::size_t(kReplacedPatterns))
            m_drawing->patterns.push_back(std::move(dib));
    }
}

void Apply(OsvDrawing& d, CSolvaneDoc& doc)
{
    doc.BeginReadDrawing(false);
    doc.SetPageSize(int(d.pageWidth), int(d.pageHeight));
    doc.SetPageGrid(int(d.pagesAcross), int(d.pagesDown));
    doc.UpdateAllViews(nullptr, kHintPageGrid, nullptr);
    doc.SetRulersShown(d.rulersShown ? 1 : 0);
    doc.SetStandardRulers(d.standardRulers ? 1 : 0);
    doc.SetHidePageBreaks(d.hidePageBreaks ? 1 : 0);
    doc.SetHideGridLines(d.hideGridLines ? 1 : 0);
    doc.SetSnapToObject(d.snapToObject ? 1 : 0);
    doc.SetPreviousZoom(std::max<int>(d.previousZoom, CSolvaneDoc::kMinZoomLevel), doc.PreviousZoomFactor());
    doc.SetZoomLevel(std::max<int>(d.zoom, CSolvaneDoc::kMinZoomLevel));

    // The first four dash styles.
    static_assert(std::is_trivially_copyable_v<DashStyle> && 4 * sizeof(DashStyle) == 64);
    std::memcpy(doc.Tables().m_dashTable.data(), d.dashes.data(), d.dashes.size());

    // The palette as the parser made it from the file's and the drawing's.
    if (!d.palette.empty())
        doc.SetPaletteEntries(d.palette.data(), int(d.palette.size()));

    // Patterns 0 to 71 replace the document's own; their hashes follow, so
    // that finding a pattern by its pixels keeps working.
    for (std::size_t i = 0; i < d.patterns.size(); ++i) {
        if (TakePatternEntry(doc, int(i), d.patterns[i]))
            doc.Tables().m_patternCount = std::max(doc.Tables().m_patternCount, int(i) + 1);
    }

    // Pattern paints name pattern-table indices in the file: they take the
    // positions of the items that show those patterns.
    std::vector<int> map(std::size_t(std::max(doc.Tables().m_patternCount, 0)), -1);
    for (std::size_t p = 0; p < doc.Tables().m_packedItems.size(); ++p) {
        const CPackedItem& item = doc.Tables().m_packedItems[p];
        if (item.GetKind() != CPackedItem::kPattern)
            continue;
        const int index = item.GetTableIndex(&doc.Tables());
        if (index >= 0 && std::size_t(index) < map.size() && map[std::size_t(index)] < 0)
            map[std::size_t(index)] = int(p);
    }
    FillModel fill = d.fill;
    PenModel pen = d.pen;
    RemapPattern(PaintRef{fill.m_kind, fill.m_value}, doc.Tables(), map);
    RemapPattern(PaintRef{pen.m_kind, pen.m_value}, doc.Tables(), map);
    doc.SetDefaultFill(fill);
    doc.SetDefaultPen(pen);

    ReadDrawingParts parts;
    parts.replaceLayers = true;
    for (OsvLayer& read : d.layers) {
        for (int i = 0; i < read.layer->m_shapes.GetSize(); ++i)
            read.layer->m_shapes[i]->RemapPatterns(doc.Tables(), map);
        parts.layers.push_back(std::move(read.layer));
    }
    parts.activeLayer = d.activeLayer;
    // A hidden active layer stays hidden: the importer shows what the file says.
    parts.showHiddenActiveLayer = false;
    doc.TakeReadDrawing(parts);
    // An imported drawing has no file of its own yet: it counts as changed.
    doc.FinishReadDrawing(ReadDrawingFinish{.limitZoom = false, .measureTexts = false, .modified = true});
}

} // namespace

bool ReadOSV(CSolvaneDoc& doc, std::span<const BYTE> bytes, FileProblem& problem)
{
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "VQDCVQFT", 8) != 0) {
        problem = FileProblem(bytes.empty() ? FileProblem::Cause::Empty : FileProblem::Cause::NotADrawing);
        return false;
    }
    std::unique_ptr<OsvDrawing> drawing;
    const int entries = std::max(doc.Tables().m_palette.GetEntryCount(), 0);
    std::vector<PALETTEENTRY> palette(static_cast<std::size_t>(entries));
    if (entries > 0)
        doc.Tables().m_palette.GetPaletteEntries(0, UINT(entries), palette.data());
    try {
        drawing = OsvParser(bytes, std::move(palette)).Parse();
    } catch (const ClassicFileDamaged& e) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        problem.m_offset = e.m_offset;
        return false;
    } catch (const CNestingException&) {
        problem = FileProblem(FileProblem::Cause::NestedTooDeep);
        return false;
    } catch (const OsvKindNotReadable& e) {
        problem = FileProblem(FileProblem::Cause::KindNotSupported);
        problem.m_kind = e.m_name;
        return false;
    } catch (const CException&) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        return false;
    } catch (const std::bad_alloc&) {
        problem = FileProblem();
        return false;
    }
    try {
        Apply(*drawing, doc);
    } catch (const CException&) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        return false;
    }
    // Opened, with a word on the colours that named no palette entry.
    if (drawing->coloursReplaced > 0) {
        problem = FileProblem(FileProblem::Cause::ColoursReplaced);
        problem.m_kind = std::to_string(drawing->coloursReplaced);
    }
    return true;
}

bool ReadOSVFile(CSolvaneDoc& doc, const QString& path, FileProblem& problem)
{
    QByteArray bytes;
    const auto check = [](const FileEnds& ends, FileProblem& refusal) -> std::optional<unsigned long long> {
        if (ends.head.size() >= 8 && std::memcmp(ends.head.data(), "VQDCVQFT", 8) == 0)
            return ends.size;
        refusal = FileProblem(FileProblem::Cause::NotADrawing);
        return std::nullopt;
    };
    if (!ReadWholeFile(path, bytes, problem, check))
        return false;
    return ReadOSV(doc, FileBytes(bytes), problem);
}
