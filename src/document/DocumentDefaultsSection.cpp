/*
 * Each section is one function for both directions: a storing archive gets the document's values,
 * a loading one is read in the same order. The forms carry no field tags, so a change to one
 * branch needs the matching change in the other. Loading fills local values first, and the
 * document's setters run after the last read and check. Two small guard types clean up when a read
 * throws: one ends the layers' short form, the other frees layers the document has not taken.
 */
#include "document/DocumentDefaultsSection.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// A logical palette holds at most this many entries.
constexpr std::int32_t kMaxPaletteEntries = 65536;
// The item list names table entries; no more items than this are read.
constexpr std::int32_t kMaxPackedItems = 4 * CVersionDoc::kTableSize;

[[noreturn]] void refuse(const char* what)
{
    throw CArchiveException(CArchiveException::genericException, what);
}

std::int32_t readInt(CArchive& ar)
{
    std::int32_t v = 0;
    ar >> v;
    return v;
}

BYTE readByte(CArchive& ar)
{
    BYTE v = 0;
    ar >> v;
    return v;
}

// The layers' archive form carries their settings alone while this lives.
struct HeaderOnlyLayers {
    // The flag is static, so it affects any layer serialized meanwhile. The destructor sets false
    // rather than the former value, so two of these must not be nested: the inner one would end
    // the short form for the outer.
    HeaderOnlyLayers() { CLayer::s_headerOnly = true; }
    ~HeaderOnlyLayers() { CLayer::s_headerOnly = false; }
    HeaderOnlyLayers(const HeaderOnlyLayers&) = delete;
    HeaderOnlyLayers& operator=(const HeaderOnlyLayers&) = delete;
};

// Layers read but not yet taken by the document are freed on the way out.
struct LayersRead {
    std::vector<CLayer*> layers;
    // Runs on the refusals that follow the reading of the layers too. Null places do no harm here,
    // as delete ignores them.
    ~LayersRead()
    {
        for (CLayer* layer : layers)
            delete layer;
    }
};

}  // namespace

void DocumentDefaultsSection::DimEndMarks(CArchive& ar, CSolvaneDoc& doc)
{
    if (ar.IsStoring()) {
        ar << doc.DefaultDimEndMarks()[0] << doc.DefaultDimEndMarks()[1];
        return;
    }
    std::array<BYTE, 2> marks{};
    ar >> marks[0] >> marks[1];
    doc.SetDefaultDimEndMarks(marks);
}

void DocumentDefaultsSection::DimFormats(CArchive& ar, CSolvaneDoc& doc)
{
    if (ar.IsStoring()) {
        for (const DimFormat& format : doc.DefaultDimFormats())
            ar << format;
        return;
    }
    std::array<DimFormat, 3> formats = doc.DefaultDimFormats();
    for (DimFormat& format : formats)
        ar >> format;
    doc.SetDefaultDimFormats(formats);
}

// The load compares opposite flags: for a metric standard the left side is true, and so is the
// right side when EnglishUnits is 0, so it is taken. With EnglishUnits 1 the sides differ and the
// document keeps its own standard, without an exception.
void DocumentDefaultsSection::DimStandards(CArchive& ar, CSolvaneDoc& doc)
{
    if (ar.IsStoring()) {
        ar << doc.DefaultDimStandard();
        return;
    }
    DimStandard standard;
    ar >> standard;
    // A standard of the other unit system is read and dropped.
    if ((standard.m_metric != 0) == (doc.EnglishUnits() == 0))
        doc.SetDefaultDimStandard(standard);
}

void DocumentDefaultsSection::DrawAndPageSetup(CArchive& ar, CSolvaneDoc& doc)
{
    if (ar.IsStoring()) {
        ar << std::int32_t(doc.PageWidth()) << std::int32_t(doc.PageHeight());
        ar << std::int32_t(doc.PagesAcross()) << std::int32_t(doc.PagesDown());
        ar << std::int32_t(doc.PageNumberingOrder()) << std::int32_t(doc.PrintLastPageFirst());
        CPrinterSettings printer = doc.PrinterSettings();
        printer.Serialize(ar);
        return;
    }
    // Each read is a statement of its own because C++ does not fix the order in which function
    // arguments are evaluated: SetPageSize(readInt(ar), readInt(ar)) could swap width and height.
    const std::int32_t width = readInt(ar);
    const std::int32_t height = readInt(ar);
    const std::int32_t across = readInt(ar);
    const std::int32_t down = readInt(ar);
    const std::int32_t order = readInt(ar);
    const std::int32_t lastFirst = readInt(ar);
    CPrinterSettings printer;
    printer.Serialize(ar);
    doc.SetPageSize(width, height);
    doc.SetPageGrid(across, down);
    doc.SetPageNumberingOrder(order);
    doc.SetPrintLastPageFirst(lastFirst);
    doc.SetPrinterSettings(printer);
}

void DocumentDefaultsSection::FieldNames(CArchive& ar, CSolvaneDoc& doc)
{
    if (ar.IsStoring()) {
        for (const CString& name : doc.FieldNames())
            ar << name;
        return;
    }
    // No count is stored: the load takes exactly kFieldCount strings, so changing that constant
    // changes the saved form.
    std::array<CString, CSolvaneDoc::kFieldCount> names;
    for (CString& name : names)
        ar >> name;
    doc.SetFieldNames(names);
}

void DocumentDefaultsSection::FillPatternsColors(CArchive& ar, CSolvaneDoc& doc)
{
    DrawingTables& tables = doc.Tables();
    constexpr int kTableSize = CVersionDoc::kTableSize;
    if (ar.IsStoring()) {
        ar << doc.DefaultFill();
        const int colors = tables.m_palette.GetEntryCount();
        ar << std::int32_t(colors);
        // Entries go out last first, and the load fills them in the same direction: with 3 colours
        // the order is 2, 1, 0.
        for (int i = colors - 1; i >= 0; --i) {
            PALETTEENTRY e{};
            tables.m_palette.GetPaletteEntries(UINT(i), 1, &e);
            ar << e.peRed << e.peGreen << e.peBlue << e.peFlags;
        }
        const int patterns = std::clamp(tables.m_patternCount, 0, kTableSize);
        ar << std::int32_t(patterns);
        for (int i = 0; i < patterns; ++i)
            ar << tables.m_patterns[size_t(i)];
        const int gradients = std::clamp(tables.m_gradientCount, 0, kTableSize);
        ar << std::int32_t(gradients);
        for (int i = 0; i < gradients; ++i)
            ar << tables.m_gradients[size_t(i)];
        ar << std::int32_t(tables.m_packedItems.size());
        for (const CPackedItem& item : tables.m_packedItems) {
            const int kind = item.GetKind();
            // Only patterns and gradients have a table index. Items of another kind are stored
            // with -1, the one index the load accepts for them.
            const bool table = kind == CPackedItem::kPattern || kind == CPackedItem::kGradient;
            ar << std::int32_t(kind) << std::int32_t(table ? item.GetTableIndex(&tables) : -1);
        }
        return;
    }

    FillModel fill;
    ar >> fill;

    const std::int32_t colors = readInt(ar);
    if (colors < 0 || colors > kMaxPaletteEntries)
        refuse("palette size out of range");
    // The range check above bounds the count; this one holds it against what is left in the
    // archive before memory is set aside: 1000 colours at 4 bytes each need 4000 bytes.
    ar.CheckCount(ULONGLONG(colors), sizeof(PALETTEENTRY));
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(colors));
    for (std::int32_t i = colors - 1; i >= 0; --i) {
        PALETTEENTRY& e = entries[size_t(i)];
        ar >> e.peRed >> e.peGreen >> e.peBlue >> e.peFlags;
    }

    const std::int32_t patternCount = readInt(ar);
    if (patternCount < 0 || patternCount > kTableSize)
        refuse("pattern count out of range");
    ar.CheckCount(ULONGLONG(patternCount), sizeof(std::int32_t));
    std::vector<std::unique_ptr<CPackedDIB>> patterns;
    for (std::int32_t i = 0; i < patternCount; ++i) {
        patterns.push_back(std::make_unique<CPackedDIB>());
        ar >> *patterns.back();
    }

    const std::int32_t gradientCount = readInt(ar);
    if (gradientCount < 0 || gradientCount > kTableSize)
        refuse("gradient count out of range");
    ar.CheckCount(ULONGLONG(gradientCount), 2 * sizeof(std::int32_t));
    std::vector<CGradientPack> gradients(static_cast<size_t>(gradientCount));
    for (CGradientPack& gradient : gradients)
        ar >> gradient;

    const std::int32_t itemCount = readInt(ar);
    if (itemCount < 0 || itemCount > kMaxPackedItems)
        refuse("item count out of range");
    ar.CheckCount(ULONGLONG(itemCount), 2 * sizeof(std::int32_t));
    std::vector<std::pair<std::int32_t, std::int32_t>> items;
    items.reserve(size_t(itemCount));
    for (std::int32_t i = 0; i < itemCount; ++i) {
        const std::int32_t kind = readInt(ar);
        const std::int32_t index = readInt(ar);
        // Indices are checked against the counts just read, not the document's present tables:
        // with 5 patterns read, index 4 passes and 5 is refused.
        const bool inTable = (kind == CPackedItem::kPattern && index >= 0 && index < patternCount)
                             || (kind == CPackedItem::kGradient && index >= 0 && index < gradientCount);
        const bool otherKind = kind != CPackedItem::kPattern && kind != CPackedItem::kGradient && index == -1;
        if (!inTable && !otherKind)
            refuse("item names no table entry");
        items.emplace_back(kind, index);
    }

    // All of it was read: the document takes it.
    doc.SetDefaultFill(fill);
    doc.SetPaletteEntries(entries.data(), colors);
    // Every slot is emptied, not just those about to be filled, so a shorter table leaves no old
    // pattern, hash or gradient behind its end.
    for (int i = 0; i < kTableSize; ++i) {
        tables.m_patterns[size_t(i)].Free();
        tables.m_patternHashes[size_t(i)] = 0;
        tables.m_gradients[size_t(i)].Empty();
    }
    for (int i = 0; i < patternCount; ++i) {
        tables.m_patterns[size_t(i)].CopyFrom(patterns[size_t(i)]->GetBlock());
        tables.RehashPattern(i);
    }
    for (int i = 0; i < gradientCount; ++i)
        tables.m_gradients[size_t(i)] = gradients[size_t(i)];
    tables.m_patternCount = patternCount;
    tables.m_gradientCount = gradientCount;
    // Items name entries by index, so they are rebuilt once the tables and their counts are in
    // place.
    tables.m_packedItems.clear();
    for (const auto& [kind, index] : items)
        tables.AppendPackedItem(kind, index);
}

void DocumentDefaultsSection::LineSettings(CArchive& ar, CSolvaneDoc& doc)
{
    if (ar.IsStoring()) {
        ar << doc.DefaultPen();
        // The table goes out as raw memory without a length, so its size and element layout are
        // part of the saved form.
        ar.Write(doc.Tables().m_dashTable.data(), UINT(sizeof doc.Tables().m_dashTable));
        return;
    }
    PenModel pen;
    ar >> pen;
    DashTable dashes;
    ar.ReadExact(dashes.data(), UINT(sizeof dashes));
    doc.SetDefaultPen(pen);
    doc.Tables().m_dashTable = dashes;
}

void DocumentDefaultsSection::ScaleAndLayerSetup(CArchive& ar, CSolvaneDoc& doc)
{
    if (ar.IsStoring()) {
        ar << std::int16_t(doc.UnitCode()) << std::int16_t(kScaleAndLayerSetupVersion)
           << BYTE(doc.HideMetric() ? 1 : 0);
        ar << std::int32_t(doc.LengthPrecision()) << std::int32_t(doc.AngleSnap().GetAngleFormat())
           << std::int32_t(doc.AngleSnap().GetSelection()) << std::int32_t(doc.AnglePrecision());
        ar << BYTE(doc.EnglishUnits() ? 1 : 0) << std::int32_t(doc.Resolution())
           << std::int32_t(doc.DefaultLayerScale()) << std::int32_t(doc.ActiveLayerIndex())
           << BYTE(doc.ActiveLayerTempShown() ? 1 : 0);
        // Lives to the end of this branch, so the layers are written without their objects. The
        // vector below copies only the pointers; the document keeps owning the layers.
        HeaderOnlyLayers headers;
        std::vector<CLayer*> layers = doc.Layers();
        SerializeObjects(ar, layers);
        return;
    }
    std::int16_t unitCode = 0;
    std::int16_t version = 0;
    ar >> unitCode >> version;
    // A later form is not understood; new drawings then start from the
    // factory setup rather than from no layers at all.
    if (version > kScaleAndLayerSetupVersion)
        refuse("unknown scale and layer setup");
    const BYTE hideMetric = readByte(ar);
    const std::int32_t lengthPrecision = readInt(ar);
    const std::int32_t angleFormat = readInt(ar);
    // Changes are tried on a copy, so a refused choice leaves the document's snap as it was. The
    // format must come first, because a new one rebuilds the choices that the stored index refers
    // to.
    AngleSnapList angleSnap = doc.AngleSnap();
    if (angleFormat != angleSnap.GetAngleFormat())
        angleSnap.SetAngleFormat(angleFormat);
    // Version 0 stores no choice, and the && keeps readInt from running for it, which would
    // swallow the angle precision. Such a section keeps the document's snap when the angle format
    // is equal and otherwise leaves snapping off. From version 1 on, -1 is accepted and turns
    // snapping off.
    if (version >= 1 && !angleSnap.Select(readInt(ar)))
        refuse("angle snap choice out of range");
    const std::int32_t anglePrecision = readInt(ar);
    const BYTE english = readByte(ar);
    const std::int32_t resolution = readInt(ar);
    const std::int32_t defaultScale = readInt(ar);
    const std::int32_t activeLayer = readInt(ar);
    const BYTE tempShown = readByte(ar);
    LayersRead read;
    {
        // The inner block ends the short form as soon as the layers are read, before the document
        // is touched.
        HeaderOnlyLayers headers;
        SerializeObjects(ar, read.layers);
    }
    if (std::find(read.layers.begin(), read.layers.end(), nullptr) != read.layers.end())
        refuse("empty place among the layers");
    // A drawing always has a layer to work on.
    if (read.layers.empty())
        refuse("no layers");
    // Besides real positions -1 is allowed: with 3 layers, -1 to 2 pass and 3 is refused.
    if (activeLayer < -1 || activeLayer >= std::int32_t(read.layers.size()))
        refuse("active layer out of range");

    doc.SetUnitCode(unitCode);
    // Only a stored 1 switches the flag on; any other byte counts as off. The two flags below
    // follow the same rule.
    doc.SetHideMetric(hideMetric == 1 ? 1 : 0);
    doc.SetLengthPrecision(lengthPrecision);
    doc.SetAngleSnap(angleSnap);
    doc.SetAnglePrecision(anglePrecision);
    doc.SetEnglishUnits(english == 1 ? 1 : 0);
    doc.SetResolution(resolution);
    doc.SetDefaultLayerScale(defaultScale);
    // The index is cleared before the old layers go and set again after the new ones are in, so it
    // does not name a deleted layer in between.
    doc.SetActiveLayerIndex(-1);
    doc.DeleteAllLayers();
    for (CLayer* layer : read.layers)
        doc.AppendLayer(layer);
    // The document owns the layers now; without this the destructor of read would delete them.
    read.layers.clear();
    doc.SetActiveLayerIndex(activeLayer);
    doc.SetActiveLayerTempShown(tempShown == 1 ? 1 : 0);
}

void DocumentDefaultsSection::TextSettings(CArchive& ar, CSolvaneDoc& doc)
{
    if (ar.IsStoring()) {
        ar << doc.DefaultText();
        return;
    }
    TextParams params;
    ar >> params;
    doc.SetDefaultText(params);
}

// There is no default case: a value outside the enum leaves both archive and document untouched,
// and a new Kind needs its own line here.
void DocumentDefaultsSection::Serialize(Kind section, CArchive& ar, CSolvaneDoc& doc)
{
    switch (section) {
    case kDimEndMarks: DimEndMarks(ar, doc); break;
    case kDimFormats: DimFormats(ar, doc); break;
    case kDimStandards: DimStandards(ar, doc); break;
    case kDrawAndPageSetup: DrawAndPageSetup(ar, doc); break;
    case kFieldNames: FieldNames(ar, doc); break;
    case kFillPatternsColors: FillPatternsColors(ar, doc); break;
    case kLineSettings: LineSettings(ar, doc); break;
    case kScaleAndLayerSetup: ScaleAndLayerSetup(ar, doc); break;
    case kTextSettings: TextSettings(ar, doc); break;
    }
}
