// Writing a .vq60 drawing: the header, the placeholders of the sections the
// program does not write, the page format, the field names, the palette,
// the dash table, the patterns, one object block per layer with the layer
// table, the bitmaps of bitmap objects and the font table.

#include "formats/vq60/VQ60File.h"

#include "document/DrawingNesting.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "formats/DrawingReadBack.h"
#include "formats/vq60/DocumentRecords.h"
#include "formats/vq60/PageFormatPlist.h"
#include "formats/vq60/VQ60Archive.h"
#include "formats/vq60/VQ60Conversions.h"
#include "formats/vq60/VQ60Header.h"
#include "formats/vq60/VQ60PatternTable.h"
#include "kernel/DashStyle.h"
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/PackedItem.h"
#include "kernel/ScalePair.h"
#include "model/VQBitmap.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/AtomicSave.h"
#include "platform/BitmapTable.h"
#include "platform/File.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

using namespace formatVQ60;

VQ60WriteState::~VQ60WriteState()
{
    for (CVQShape* shape : temporaries)
        delete shape;
}

namespace {

// The placeholders: sections the program keeps empty.
constexpr int kPlaceholders[] = {976, 1000, 1024, 1032, 1048, 1056, 1064, 1072, 1080,
                                 1088, 1096, 1104, 1112, 1120, 1128, 1136, 1144, 1152};

// The pattern table's first allocation: a new drawing's table (71 patterns
// of 8 x 8 pixels and 8 gradients) takes about 21 KB.
constexpr UINT kPatternTableStep = 32 * 1024;
// The layer blocks' first allocation: a few dozen objects.
constexpr UINT kLayerBlocksStep = 16 * 1024;
// The most memory a save keeps for the next one on its thread.
constexpr qsizetype kMostKeptBytes = qsizetype(4) << 20;

// The memory of a save's working files (its sections and its layer blocks),
// kept for the next save on the same thread: saving again, or a save after a
// read, takes memory written before at once, where fresh memory costs a page
// fault for every page (and, under the address sanitizer, its filling). A
// save within a save (none today) would take fresh memory.
class KeptBuffer {
public:
    // The file starts empty, with the kept memory, if any, as its room.
    KeptBuffer(QByteArray& kept, CMemFile& file) : m_kept(kept), m_file(file)
    {
        if (m_kept.capacity() > 0) {
            m_file.Attach(std::exchange(m_kept, QByteArray()));
            m_file.SetLength(0);
        }
    }
    ~KeptBuffer()
    {
        QByteArray bytes = m_file.Detach();
        if (bytes.capacity() <= kMostKeptBytes && bytes.capacity() > m_kept.capacity() && bytes.isDetached())
            m_kept = std::move(bytes);
    }
    KeptBuffer(const KeptBuffer&) = delete;
    KeptBuffer& operator=(const KeptBuffer&) = delete;

private:
    QByteArray& m_kept;
    CMemFile& m_file;
};

QByteArray& KeptSections()
{
    thread_local QByteArray kept;
    return kept;
}

QByteArray& KeptLayerBlocks()
{
    thread_local QByteArray kept;
    return kept;
}

std::uint32_t Offset32(ULONGLONG position)
{
    if (position > 0xFFFFFFFFu)
        throw CInvalidArgException("a drawing larger than 4 GB");
    return std::uint32_t(position);
}

// Writes the descriptor of a slot without moving the file's position.
void PutDescriptor(CFile& file, int slot, ULONGLONG offset, ULONGLONG length)
{
    const ULONGLONG here = file.GetPosition();
    BYTE bytes[8];
    const std::uint32_t o = Offset32(offset);
    const std::uint32_t l = Offset32(length);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = BYTE(o >> (24 - 8 * i));
        bytes[4 + i] = BYTE(l >> (24 - 8 * i));
    }
    file.Seek(slot, CFile::begin);
    file.Write(bytes, 8);
    file.Seek(LONGLONG(here), CFile::begin);
}

// The page-format text of the settings. Made from the template the first
// time the settings are met and kept: saving the same drawing again, or
// drawings of one printer, takes it as it stands (shared, not copied).
std::shared_ptr<const CString> PageFormatTextFor(const PageFormatSettings& settings)
{
    using Key = std::array<int, 7>;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<const CString>> made;
    const Key key{settings.orientation, settings.paperSize, settings.scale,   settings.width,
                  settings.height,      settings.width100,  settings.height100};
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (const auto it = made.find(key); it != made.end())
            return it->second;
    }
    auto text = std::make_shared<const CString>(MakePageFormatText(LoadPageFormatTemplate(), settings));
    const std::lock_guard<std::mutex> hold(lock);
    // A few printers and paper sizes at most; the kept texts are bounded
    // all the same.
    if (made.size() >= 64)
        made.clear();
    made.emplace(key, text);
    return text;
}

// Appends a memory file's bytes at the output's position and enters them
// in the slot.
void StoreSection(CFile& file, int slot, CMemFile& body)
{
    const ULONGLONG at = file.GetPosition();
    const ULONGLONG length = body.GetLength();
    if (length > 0)
        file.Write(body.GetData(), UINT(length));
    PutDescriptor(file, slot, at, length);
}

// Pixel records of a bitmap: every depth goes out as 32 bits per pixel, top
// row first, the four bytes of each pixel reversed, with bounds that hold
// exactly the picture's width and height; so the colours and the size come
// back as they were.
Dib As32Bits(const Dib& dib)
{
    if (dib.BitCount() == 32 && dib.header.biCompression == BI_RGB)
        return dib;
    return Dib::FromImage(dib.ToImage());
}

void WriteBitmapItem(VQ60Archive& ar, const Dib& source)
{
    const Dib dib = As32Bits(source);
    const int width = dib.Width();
    const int height = dib.Height();
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        throw CInvalidArgException("a bitmap larger than the format's bounds");
    const std::uint32_t rowBytes = std::uint32_t(width) * 4;
    if (rowBytes > 0x3FFF)
        throw CInvalidArgException("a bitmap wider than the format's rows");
    std::int32_t imageSize = std::int32_t(rowBytes * std::uint32_t(height));
    std::uint16_t rowWord = std::uint16_t(rowBytes | 0x8000);
    PhShortRect bounds{0, 0, std::int16_t(height), std::int16_t(width)};
    std::uint16_t zero16 = 0;
    std::int32_t zero32 = 0;
    std::int32_t resolution = 0x480000;
    std::uint16_t pixelType = 16, bits = 32, components = 3, componentSize = 8;
    ar.SerializeLong(imageSize);
    ar.SerializeShort(rowWord);
    ar.SerializeShortRect(bounds);
    ar.SerializeShort(zero16);
    ar.SerializeShort(zero16);
    ar.SerializeLong(zero32);
    ar.SerializeLong(resolution);
    ar.SerializeLong(resolution);
    ar.SerializeShort(pixelType);
    ar.SerializeShort(bits);
    ar.SerializeShort(components);
    ar.SerializeShort(componentSize);
    ar.SerializeLong(zero32);
    ar.SerializeLong(zero32);
    ar.SerializeLong(zero32);
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < height; ++y) {
        const BYTE* line = dib.ScanLine(y);
        for (std::uint32_t i = 0; i < rowBytes; i += 4) {
            row[i] = line[i + 3];
            row[i + 1] = line[i + 2];
            row[i + 2] = line[i + 1];
            row[i + 3] = line[i];
        }
        ar.SerializeBytes(row.data(), row.size());
    }
}

VQ60Header BuildHeader(CSolvaneDoc& doc, VQ60Archive& tables)
{
    VQ60Header h;
    h.magic = VQ60Header::kMagic;
    h.version = VQ60Header::kVersion;
    h.fileType = VQ60Header::kFileType;
    h.creator = VQ60Header::kCreator;
    h.pageRect = PhShortRect{0, 0, std::int16_t(doc.PageHeight()), std::int16_t(doc.PageWidth())};
    h.pagesDown = std::int16_t(doc.PagesDown());
    h.pagesAcross = std::int16_t(doc.PagesAcross());
    h.unitCode = std::uint16_t(doc.UnitCode());
    h.lengthPrecision = std::int16_t(doc.LengthPrecision());
    h.angleCode = VQ60Header::EncodeAngleCode(doc.GetAngleFormat());
    h.anglePrecision = std::int16_t(doc.AnglePrecision());
    h.resolutionWritten = std::int16_t(doc.Resolution());
    h.resolution = std::int16_t(doc.Resolution());
    const bool english = doc.EnglishUnits() != 0;
    h.scaleIndex = VQ60Header::EncodeScaleIndex(doc.DefaultLayerScale(), english);
    h.constant38 = 4;

    DimStandard otherStandard;
    otherStandard.Init(english ? 1 : 0);
    std::array<DimFormat, 3> otherFormats;
    for (int i = 0; i < 3; ++i)
        otherFormats[std::size_t(i)].Init(short(i), english ? 1 : 0);
    const PhDimStandard own = tables.StoreDimStandard(doc.DefaultDimStandard());
    const PhDimStandard other = tables.StoreDimStandard(otherStandard);
    h.englishStandard = english ? own : other;
    h.metricStandard = english ? other : own;
    for (std::size_t i = 0; i < 3; ++i) {
        const PhDimFormat ownFormat = tables.StoreDimFormat(doc.DefaultDimFormats()[i]);
        const PhDimFormat otherFormat = tables.StoreDimFormat(otherFormats[i]);
        h.englishFormats[i] = english ? ownFormat : otherFormat;
        h.metricFormats[i] = english ? otherFormat : ownFormat;
    }

    // The origin and the page options are written where the reader takes
    // them, so that neither is lost on a save.
    h.origin.y = UnitsFromFixed(doc.Origin().y);
    h.origin.x = UnitsFromFixed(doc.Origin().x);
    h.fill = tables.StoreFill(doc.DefaultFill());
    h.pen = tables.StorePen(doc.DefaultPen());
    h.textFormat = tables.StoreTextFormat(doc.DefaultText());
    h.parallel = tables.StoreParallelAttr(doc.DefaultParallel());
    h.viewPositionV = std::int16_t(doc.PreviousScroll().y);
    h.viewPositionH = std::int16_t(doc.PreviousScroll().x);
    std::uint16_t options = 0;
    if (doc.PageNumberingOrder() != 0)
        options |= 0x1;
    if (doc.PrintRegistrationMarks() != 0)
        options |= 0x2;
    if (doc.PrintLastPageFirst() != 0)
        options |= 0x4;
    h.pageOptions = options;
    h.gridShown = doc.HideGridLines() ? 0 : 1;
    h.rulersShown = doc.RulersShown();
    h.snapToObject = doc.SnapToObject();
    h.flagC = doc.LayerSetupFlag();
    h.flagD = doc.StandardRulers();
    h.pageBreaksHidden = doc.HidePageBreaks();
    h.previousZoom = BYTE(EncodeZoomCode(std::int16_t(doc.PreviousZoomLevel()), doc.PreviousZoomFactor()) & 0xFF);
    h.zoomFactor = ResolveZoomFactor(std::int16_t(doc.ZoomLevel()), doc.ZoomFactor());
    return h;
}

} // namespace

namespace {

// The layer blocks go to the file as they are written, through this much
// memory: a drawing's objects are never all held in memory at once.
constexpr ULONGLONG kSpoolBytes = ULONGLONG(1) << 20;

// The layer blocks on their way to the file: written into a window of
// memory that goes to the file whenever it holds kSpoolBytes, so that the
// file is written in large pieces and the memory stays the window's.
class BlockSpool {
public:
    explicit BlockSpool(CFile& file) : m_file(file), m_window(kLayerBlocksStep), m_kept(KeptLayerBlocks(), m_window)
    {
        m_base = file.GetPosition();
    }
    CMemFile& Window() { return m_window; }
    // Where the next byte lands in the file.
    ULONGLONG Position() const { return m_base + m_window.GetPosition(); }
    void FlushWhenFull()
    {
        if (m_window.GetLength() >= kSpoolBytes)
            Flush();
    }
    void Flush()
    {
        const ULONGLONG length = m_window.GetLength();
        if (length > 0)
            m_file.Write(m_window.GetData(), UINT(length));
        m_base += length;
        m_window.SetLength(0);
        m_window.Seek(0, CFile::begin);
    }
    // Writes a value at a place before the position through the archive
    // (which then writes into the window again).
    template <class Write>
    void Patch(VQ60Archive& ar, ULONGLONG at, Write&& write)
    {
        if (at >= m_base) {
            m_window.Seek(LONGLONG(at - m_base), CFile::begin);
            write();
            m_window.Seek(0, CFile::end);
            return;
        }
        Flush();
        ar.SetFile(&m_file);
        m_file.Seek(LONGLONG(at), CFile::begin);
        write();
        m_file.Seek(LONGLONG(m_base), CFile::begin);
        ar.SetFile(&m_window);
    }

private:
    CFile& m_file;
    ULONGLONG m_base = 0;
    CMemFile m_window;
    const KeptBuffer m_kept;
};

// Writes the drawing. The pattern table comes before the layer blocks, and
// lists the own pattern bitmaps the objects use, which only writing the
// objects finds: it is written with those in ownPatterns. False when the
// objects used others (the file is then to be written again with those).
bool WriteVQ60Once(CSolvaneDoc& doc, CFile& file, std::vector<std::uint32_t>& ownPatterns)
{
    const CGroupQueryScope groupQueries;
    VQ60Archive objects(&file);
    VQ60WriteState state;
    objects.m_pWriteState = &state;
    objects.m_pPalette = &doc.Tables().m_palette;
    objects.m_pDocument = &doc;
    // Own pattern bitmaps are numbered after every entry of the item list,
    // which the pattern table holds whole.
    objects.m_patternBase = std::int32_t(doc.Tables().m_packedItems.size());

    // The header's place; it is written once the objects have named the
    // fonts and patterns its values take.
    VQ60Archive out(&file);
    file.Seek(0, CFile::begin);
    VQ60Header unset{};
    out.SerializeHeader(unset);
    const ULONGLONG headerEnd = file.GetPosition();
    VQ60Directory directory;
    out.SerializeDirectory(directory);

    file.Seek(VQ60Directory::kDataStart, CFile::begin);
    for (int slot : kPlaceholders) {
        const BYTE zero[8] = {};
        const ULONGLONG at = file.GetPosition();
        file.Write(zero, 8);
        PutDescriptor(file, slot, at, 0);
    }

    // A section is built in memory, then appended. One memory file serves
    // every section in turn: its first allocation holds a new drawing's
    // largest (the pattern table), so that it seldom grows.
    CMemFile body(kPatternTableStep);
    const KeptBuffer keptSections(KeptSections(), body);
    auto section = [&](int slot, auto&& build) {
        body.SetLength(0);
        body.Seek(0, CFile::begin);
        VQ60Archive ar(&body);
        ar.SetOwner(&objects);
        build(ar, body);
        StoreSection(file, slot, body);
    };

    // Page format.
    section(VQ60Directory::PageFormat, [&](VQ60Archive& ar, CMemFile&) {
        PageFormatSettings settings;
        settings.orientation = doc.PrinterSettings().GetOrientation();
        settings.paperSize = doc.PrinterSettings().GetPaperSize();
        int scale = doc.PrinterSettings().GetScale();
        if (scale <= 0)
            scale = 100;
        settings.scale = scale;
        int w = 0, h = 0;
        doc.GetPrintablePageSize(w, h);
        settings.width = w;
        settings.height = h;
        settings.width100 = int(std::int64_t(scale) * w / 100);
        settings.height100 = int(std::int64_t(scale) * h / 100);
        const std::shared_ptr<const CString> text = PageFormatTextFor(settings);
        std::uint32_t length = std::uint32_t(text->size());
        ar.SerializeLong(length);
        ar.PutString(*text);
    });
    // Field names 2 to 5 over the placeholder's descriptor.
    section(VQ60Directory::FieldNames, [&](VQ60Archive& ar, CMemFile&) {
        for (std::size_t i = 1; i <= 4; ++i) {
            CString name = doc.FieldNames()[i];
            ar.SerializeString(name);
        }
    });
    // Palette.
    section(VQ60Directory::Palette, [&](VQ60Archive& ar, CMemFile& body) {
        const int n = std::min(doc.Tables().m_palette.GetEntryCount(), 0xFFFF);
        std::uint64_t count = std::uint64_t(std::max(n, 0));
        ar.SerializeInt64(count);
        if (n <= 0)
            return;
        std::uint16_t n16 = std::uint16_t(n);
        ar.SerializeShort(n16);
        std::uint16_t zeros[7] = {};
        ar.SerializeShorts(zeros, 7);
        std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(n));
        doc.Tables().m_palette.GetPaletteEntries(0, UINT(n), entries.data());
        for (const PALETTEENTRY& e : entries) {
            PhPaletteEntry record = MakePaletteEntry(e);
            record.serialize(ar);
        }
        std::uint64_t length = body.GetLength() - 8;
        body.Seek(0, CFile::begin);
        ar.SerializeInt64(length);
        body.Seek(0, CFile::end);
    });
    // Dash table.
    section(VQ60Directory::DashTable, [&](VQ60Archive& ar, CMemFile&) {
        for (int row = 0; row < 16; ++row) {
            DashRow bytes = DashRowForStyle(row);
            ar.SerializeBytes(bytes.data(), bytes.size());
        }
    });
    // Patterns: the item list, then the own pattern bitmaps the objects use.
    section(VQ60Directory::PatternTable, [&](VQ60Archive& ar, CMemFile&) {
        std::uint64_t count = std::uint64_t(doc.Tables().m_packedItems.size() + ownPatterns.size()) + 1;
        std::uint64_t size = 24;
        std::uint64_t marker = kPatternListMarker;
        std::uint64_t value = kPatternMarkerValue;
        ar.SerializeInt64(count);
        ar.SerializeInt64(size);
        ar.SerializeInt64(marker);
        ar.SerializeInt64(value);
        for (const CPackedItem& item : doc.Tables().m_packedItems)
            ar.WritePattern(item);
        for (std::uint32_t handle : ownPatterns) {
            const Dib* own = BitmapTable::Find(DibHandle(handle));
            const Dib fallback = Dib::Create(8, 8, 32);
            const Dib pattern = own && (own->BitCount() == 1 || own->BitCount() == 32) ? *own
                                : own ? As32Bits(*own) : fallback;
            ar.WritePatternElement(kPatternBitmap, [&](VQ60Archive& a) { a.WriteBitmapPattern(pattern); });
        }
    });
    // The layer blocks, one after another, each as it is written; then the
    // layer table.
    struct Block {
        ULONGLONG start = 0;
        ULONGLONG length = 0;
        LayerStruct record;
    };
    std::vector<Block> blocks;
    blocks.reserve(std::size_t(std::max(doc.GetLayerCount(), 0)));
    const ULONGLONG first = file.GetPosition();
    {
        BlockSpool spool(file);
        objects.SetFile(&spool.Window());
        for (int index = 0; index < doc.GetLayerCount(); ++index) {
            const CLayer& layer = *doc.GetLayer(index);
            Block& block = blocks.emplace_back();
            LayerStruct& r = block.record;
            r.m_active = index == doc.ActiveLayerIndex() ? 1 : 0;
            r.m_value56 = 6;
            ScalePair ratio;
            doc.GetScaleRatio(layer.m_scaleIndex, ratio);
            if (ratio.numerator == 0 || ratio.denominator == 0)
                ratio = ScalePair{};
            r.m_scale = {std::uint32_t(ratio.numerator), std::uint32_t(ratio.denominator)};
            r.m_grid = std::uint32_t(layer.m_gridIndex - 1);
            r.m_flags = LayerStruct::kBaseFlags;
            if (!layer.m_grayed)
                r.m_flags |= LayerStruct::kNotGreyed;
            if (!layer.m_hidden)
                r.m_flags |= LayerStruct::kShown;
            r.m_name = layer.m_name;

            objects.SetScale(ratio.numerator, ratio.denominator);
            block.start = spool.Position();
            Offset32(block.start);
            std::uint64_t total = 0;
            objects.SerializeInt64(total);
            for (int position = layer.m_shapes.GetSize(); position > 0;) {
                total += std::uint64_t(std::max(0, ExportVQ60Records(*layer.m_shapes.GetPrev(position), objects)));
                spool.FlushWhenFull();
            }
            spool.Patch(objects, block.start, [&] { objects.SerializeInt64(total); });
            block.length = spool.Position() - block.start;
            r.m_recordCount = total;
            r.m_blockOffset = block.start;
            r.m_blockLength = block.length;
            Offset32(spool.Position());
        }
        spool.Flush();
        objects.SetFile(&file);
        objects.SetScale(1, 1);
    }
    {
        body.SetLength(0);
        body.Seek(0, CFile::begin);
        VQ60Archive ar(&body);
        std::uint32_t count = std::uint32_t(blocks.size());
        ar.SerializeLong(count);
        for (Block& block : blocks)
            block.record.serialize(ar);
        const ULONGLONG last = file.GetPosition();
        StoreSection(file, VQ60Directory::LayerTable, body);
        PutDescriptor(file, VQ60Directory::LayerBlocks, first, last - first);
    }
    // The header's values, once the objects have named their fonts and
    // patterns (the font table below holds the header's too).
    VQ60Header header = BuildHeader(doc, objects);
    // Bitmaps of bitmap objects.
    {
        body.SetLength(0);
        body.Seek(0, CFile::begin);
        VQ60Archive ar(&body);
        if (!state.bitmaps.empty()) {
            std::uint32_t count = std::uint32_t(state.bitmaps.size());
            ar.SerializeLong(count);
            // One memory file holds each item's pixels in turn.
            CMemFile pixels;
            for (const CVQShape* shape : state.bitmaps) {
                const Dib* dib = static_cast<const CVQBitmap*>(shape)->GetDib();
                const Dib fallback = Dib::Create(1, 1, 32);
                pixels.SetLength(0);
                pixels.Seek(0, CFile::begin);
                VQ60Archive pa(&pixels);
                WriteBitmapItem(pa, dib && !dib->IsEmpty() ? *dib : fallback);
                std::uint32_t at = Offset32(file.GetPosition());
                std::uint32_t length = Offset32(pixels.GetLength());
                file.Write(pixels.GetData(), UINT(pixels.GetLength()));
                std::uint16_t one = 1;
                std::uint8_t kind = 1, zero = 0;
                ar.SerializeLong(at);
                ar.SerializeLong(length);
                ar.SerializeShort(one);
                ar.SerializeByte(kind);
                ar.SerializeByte(zero);
            }
        }
        StoreSection(file, VQ60Directory::BitmapTable, body);
    }
    // Fonts.
    section(VQ60Directory::FontTable, [&](VQ60Archive& ar, CMemFile&) {
        const std::vector<CString>& faces = objects.FontFaces();
        if (faces.empty())
            return;
        std::uint32_t count = std::uint32_t(faces.size());
        ar.SerializeLong(count);
        for (std::size_t i = 0; i < faces.size(); ++i) {
            std::uint16_t id = std::uint16_t(i);
            ar.SerializeShort(id);
            CString name = faces[i].substr(0, 255);
            std::uint8_t length = std::uint8_t(name.size());
            ar.SerializeByte(length);
            ar.SerializeBytes(reinterpret_cast<std::uint8_t*>(name.data()), name.size());
        }
    });
    // Each font's character set, for this program's reader (the text's
    // bytes are read in the code page they were written in), in a slot the
    // format's readers pass over.
    section(VQ60Directory::FontCharSets, [&](VQ60Archive& ar, CMemFile&) {
        const std::vector<std::uint8_t>& charSets = objects.FontCharSets();
        if (charSets.empty())
            return;
        std::uint32_t tag = VQ60Archive::kFontCharSetsTag;
        std::uint32_t sets = std::uint32_t(charSets.size());
        ar.SerializeLong(tag);
        ar.SerializeLong(sets);
        std::vector<std::uint8_t> bytes(charSets);
        ar.SerializeBytes(bytes.data(), bytes.size());
    });

    // The header, over its place.
    const ULONGLONG end = file.GetPosition();
    file.Seek(0, CFile::begin);
    out.SerializeHeader(header);
    if (file.GetPosition() != headerEnd)
        throw CInvalidArgException("a header of another size");
    file.Seek(LONGLONG(end), CFile::begin);
    if (objects.m_ownPatterns == ownPatterns)
        return true;
    ownPatterns = objects.m_ownPatterns;
    return false;
}

}  // namespace

void WriteVQ60(CSolvaneDoc& doc, CFile& file)
{
    // Mostly no object has a bitmap of its own for a paint, and the file is
    // written once; otherwise once more, with the bitmaps the first time
    // found in the pattern table.
    std::vector<std::uint32_t> ownPatterns;
    if (WriteVQ60Once(doc, file, ownPatterns))
        return;
    file.SetLength(0);
    if (!WriteVQ60Once(doc, file, ownPatterns))
        throw CInvalidArgException("own patterns that changed between two writes");
}

bool VQ60ReadsBack(std::span<const BYTE> bytes, FileProblem& problem)
{
    return DrawingReadsBack(bytes, ReadVQ60, problem);
}

bool WriteVQ60File(CSolvaneDoc& doc, const QString& path, FileProblem& problem)
{
    if (!DrawingNestingFits(doc, problem))
        return false;
    return SaveFileAtomically(path, problem, [&](CFile& file) {
        try {
            WriteVQ60(doc, file);
        } catch (const CFileException&) {
            throw;
        } catch (const CException& e) {
            // A value the format cannot hold (a bitmap past its bounds, a
            // pattern of a depth it has no element for).
            throw UnwritableContent(e.what(), e.what());
        }
    }, VQ60ReadsBack);
}
