// The archive form of a whole drawing: .slf drawings, .sls stationery and
// the undo snapshots.
//
// Files are hostile. Counts are checked against the tables they fill and
// against the bytes left before anything is allocated, indices against what
// they index, and a load is built in a document of its own that the real one
// takes over only when every field was read: a damaged archive throws and
// leaves the document as it was.

#include "document/SolvaneDoc.h"
#include "document/ArchivedViewFields.h"

#include "document/DocumentPrompts.h"
#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/ScaleTables.h"
#include "document/VQReport.h"
#include "document/ZoomCode.h"
#include "kernel/DimUnit.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/FileProblem.h"
#include "platform/Resources.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>
#include <utility>

namespace {

// Storage for the drawing a load reads aside, kept for the thread's next
// load. A drawing is some 250 KB of tables: a block that size is mapped
// afresh for every load and unmapped after it (under the address
// sanitizer with a flush of every core's address cache as well), which
// cost more than reading most archives, undo snapshots among them. A
// parked block is poisoned for the address sanitizer, so that a pointer
// left into a drawing read aside is still caught.
class StagingBlock {
public:
    StagingBlock() = default;
    StagingBlock(const StagingBlock&) = delete;
    StagingBlock& operator=(const StagingBlock&) = delete;
    ~StagingBlock()
    {
        if (m_parked) {
            ASAN_UNPOISON_MEMORY_REGION(m_parked, sizeof(CSolvaneDoc));
            ::operator delete(m_parked);
        }
    }
    // The parked block, or a new one when none is parked (a load within a
    // load).
    void* Take()
    {
        void* block = m_parked;
        if (!block)
            return ::operator new(sizeof(CSolvaneDoc));
        m_parked = nullptr;
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(CSolvaneDoc));
        return block;
    }
    void Give(void* block)
    {
        if (m_parked) {
            ::operator delete(block);
            return;
        }
        ASAN_POISON_MEMORY_REGION(block, sizeof(CSolvaneDoc));
        m_parked = block;
    }

private:
    void* m_parked = nullptr;
};

thread_local StagingBlock t_staging;

struct GiveBackStaging {
    void operator()(CSolvaneDoc* doc) const
    {
        doc->~CSolvaneDoc();
        t_staging.Give(doc);
    }
};

using StagedDrawing = std::unique_ptr<CSolvaneDoc, GiveBackStaging>;

StagedDrawing MakeStagedDrawing()
{
    static_assert(alignof(CSolvaneDoc) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* block = t_staging.Take();
    try {
        return StagedDrawing(new (block) CSolvaneDoc);
    } catch (...) {
        t_staging.Give(block);
        throw;
    }
}

// Archives of older versions hold exactly this many patterns, without a count.
constexpr int kVersion1Patterns = 71;
// The largest palette a logical palette holds.
constexpr std::int32_t kMaxPaletteEntries = 65536;

[[noreturn]] void refuse(const char* what)
{
    throw CArchiveException(CArchiveException::genericException, what);
}

BYTE flag(BYTE v)
{
    return v ? 1 : 0;
}

BYTE readFlag(CArchive& ar)
{
    BYTE b = 0;
    ar >> b;
    return b == 1 ? 1 : 0;
}

std::int32_t readInt(CArchive& ar)
{
    std::int32_t v = 0;
    ar >> v;
    return v;
}

// A table count: never negative, never beyond the table.
std::int32_t readTableCount(CArchive& ar, const char* what)
{
    const std::int32_t count = readInt(ar);
    if (count < 0 || count > CVersionDoc::kTableSize)
        refuse(what);
    return count;
}

// The lists hold objects, never null.
template <class T>
void refuseEmptyPlaces(const std::vector<T*>& items)
{
    if (std::find(items.begin(), items.end(), nullptr) != items.end())
        throw CArchiveException(CArchiveException::badClass, "empty place in a list");
}

// The archive version this program writes; later ones are refused.
constexpr std::int16_t kArchiveVersion = 2;

// What a refused archive's first bytes tell beyond the fault the reading
// met.
void RefineArchiveProblem(CFile& file, ULONGLONG start, FileProblem& problem)
{
    // A drawing begins with a unit code the program knows and an archive
    // version of 0 or more; a refused file that begins otherwise was never
    // a drawing, and one of a later version was written by a later program.
    try {
        if (file.GetLength() <= start) {
            problem = FileProblem(FileProblem::Cause::Empty);
            return;
        }
        file.Seek(LONGLONG(start), CFile::begin);
        std::int16_t head[2] = {0, 0};
        if (file.Read(head, sizeof head) != sizeof head || !CDimUnit::IsKnownCode(head[0]) || head[1] < 0) {
            problem = FileProblem(FileProblem::Cause::NotADrawing);
            return;
        }
        if (head[1] > kArchiveVersion)
            problem = FileProblem(FileProblem::Cause::NewerVersion);
    } catch (const CException&) {
        // The file cannot be looked at again: the cause found stands.
    }
}

} // namespace

// ---- the item list after the drawing ----------------------------------------------
//
// The archive form has no place for the item list, which every reader
// rebuilds: the new drawing's items, then an item for each pattern entry and
// then each gradient entry that none names. A drawing to which patterns and
// gradients were added in turn orders its list otherwise, and its fills name
// positions in that list. Files therefore carry the list after the last
// field when the rebuild would not give it back: an 8-byte tag, a count and
// per item its kind and table index (0 and -1 for an item that names no
// entry). Readers of the archive form stop before it.

namespace {

constexpr char kItemListTag[8] = {'S', 'L', 'V', 'I', 'T', 'E', 'M', 'S'};
constexpr std::int32_t kMaxStoredItems = 2 * CVersionDoc::kTableSize;

struct StoredItem {
    std::int32_t kind;
    std::int32_t index;
    bool operator==(const StoredItem&) const = default;
};

StoredItem StoredItemOf(const CVersionDoc& doc, const CPackedItem& item)
{
    const int index = item.GetTableIndex(&doc.Tables());
    const bool names = (item.GetKind() == CPackedItem::kPattern || item.GetKind() == CPackedItem::kGradient) && index >= 0;
    return names ? StoredItem{item.GetKind(), index} : StoredItem{CPackedItem::kNone, -1};
}

// Whether the list is the one a reader rebuilds from the tables: the factory
// patterns, the factory gradients, then the other patterns and the other
// gradients in use, each in table order. (Checked item by item: every save
// and every undo snapshot asks.)
bool IsRebuiltList(const CVersionDoc& doc)
{
    const DrawingTables& tables = doc.Tables();
    const int patterns = std::clamp(tables.m_patternCount, 0, CVersionDoc::kTableSize);
    const int gradients = std::clamp(tables.m_gradientCount, 0, CVersionDoc::kTableSize);
    const size_t morePatterns = size_t(std::max(patterns - kFactoryPatternCount, 0));
    const size_t moreGradients = size_t(std::max(gradients - kFactoryGradientCount, 0));
    const std::vector<CPackedItem>& items = tables.m_packedItems;
    if (items.size() != size_t(kFactoryPatternCount + kFactoryGradientCount) + morePatterns + moreGradients)
        return false;
    size_t at = 0;
    const auto follows = [&](std::int32_t kind, int first, size_t count) {
        for (size_t i = 0; i < count; ++i, ++at) {
            if (!(StoredItemOf(doc, items[at]) == StoredItem{kind, first + int(i)}))
                return false;
        }
        return true;
    };
    return follows(CPackedItem::kPattern, 0, kFactoryPatternCount) &&
           follows(CPackedItem::kGradient, 0, kFactoryGradientCount) &&
           follows(CPackedItem::kPattern, kFactoryPatternCount, morePatterns) &&
           follows(CPackedItem::kGradient, kFactoryGradientCount, moreGradients);
}

void WriteItemList(CArchive& ar, const CVersionDoc& doc)
{
    if (IsRebuiltList(doc))
        return;
    const size_t count = std::min(doc.Tables().m_packedItems.size(), size_t(kMaxStoredItems));
    ar.Write(kItemListTag, UINT(sizeof kItemListTag));
    ar << std::int32_t(count);
    for (size_t i = 0; i < count; ++i) {
        const StoredItem item = StoredItemOf(doc, doc.Tables().m_packedItems[i]);
        ar << item.kind << item.index;
    }
}

// The list after the drawing; none when the data ends there or goes on with
// something else.
std::optional<std::vector<StoredItem>> ReadItemList(CArchive& ar)
{
    if (ar.BytesLeft() < sizeof kItemListTag)
        return std::nullopt;
    char tag[sizeof kItemListTag];
    ar.ReadExact(tag, UINT(sizeof tag));
    if (std::memcmp(tag, kItemListTag, sizeof tag) != 0)
        return std::nullopt;
    const std::int32_t count = readInt(ar);
    if (count < 0 || count > kMaxStoredItems)
        refuse("item list count out of range");
    ar.CheckCount(ULONGLONG(count), 2 * sizeof(std::int32_t));
    std::vector<StoredItem> items(static_cast<size_t>(count));
    for (StoredItem& item : items) {
        item.kind = readInt(ar);
        item.index = readInt(ar);
        const bool inTable = item.index >= 0 && item.index < CVersionDoc::kTableSize;
        if (item.kind == CPackedItem::kNone)
            item.index = -1;
        else if ((item.kind != CPackedItem::kPattern && item.kind != CPackedItem::kGradient) || !inTable)
            refuse("item list names no table entry");
    }
    return items;
}

} // namespace

void CSolvaneDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreArchive(ar, false);
    else
        LoadArchive(ar, false);
}

namespace {

// Where StoreArchive puts the view's values: after the unit code and version
// (2 bytes each), the hidden-metric flag, four int32 settings and two flags
// comes the rulers' flag; after it two flags and the int32 resolution, then
// the zoom and the previous zoom (int32 codes each) and the previous scroll
// (two int32).
constexpr std::size_t kRulersShownAt = 2 + 2 + 1 + 4 * 4 + 2;
constexpr std::size_t kZoomAt = kRulersShownAt + 1 + 2 + 4;
constexpr std::size_t kPreviousZoomAt = kZoomAt + 4;
constexpr std::size_t kPreviousScrollAt = kPreviousZoomAt + 4;
constexpr std::size_t kViewFieldsEnd = kPreviousScrollAt + 8;

}  // namespace

std::size_t ArchivedViewFieldEnd(std::size_t offset)
{
    if (offset == kRulersShownAt)
        return kRulersShownAt + 1;
    if (offset >= kZoomAt && offset < kViewFieldsEnd)
        return kViewFieldsEnd;
    return 0;
}

bool TakeArchivedPreviousView(CSolvaneDoc& doc, const char* archive, std::size_t size)
{
    if (size < kViewFieldsEnd)
        return false;
    std::int32_t code = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::memcpy(&code, archive + kPreviousZoomAt, 4);
    std::memcpy(&x, archive + kPreviousScrollAt, 4);
    std::memcpy(&y, archive + kPreviousScrollAt + 4, 4);
    int level = doc.PreviousZoomLevel();
    double factor = doc.PreviousZoomFactor();
    DecodeZoomCode(std::int16_t(code), level, factor);
    doc.SetPreviousZoom(level, factor);
    doc.SetPreviousScroll(POINT{x, y});
    return true;
}

void CSolvaneDoc::StoreArchive(CArchive& ar, bool withItemList)
{
    DrawingTables& tables = Tables();
    ar.m_pDocument = this;
    tables.m_archiveVersion = 2;
    ar << std::int16_t(m_unitCode) << std::int16_t(tables.m_archiveVersion) << flag(m_hideMetric);
    ar << std::int32_t(m_lengthPrecision) << std::int32_t(m_angleSnap.GetAngleFormat())
       << std::int32_t(m_angleSnap.GetSelection()) << std::int32_t(m_anglePrecision);
    ar << flag(m_hidePageBreaks) << flag(m_hideGridLines) << flag(m_rulersShown) << flag(m_standardRulers)
       << flag(m_englishUnits);
    ar << std::int32_t(m_resolution);
    ar << std::int32_t(EncodeZoomCode(std::int16_t(m_zoomLevel), m_zoomFactor))
       << std::int32_t(EncodeZoomCode(std::int16_t(m_previousZoomLevel), m_previousZoomFactor));
    ar << m_previousScroll.x << m_previousScroll.y;
    ar << std::int32_t(m_pageWidth) << std::int32_t(m_pageHeight);
    ar << std::int32_t(m_pagesAcross) << std::int32_t(m_pagesDown);
    ar << std::int32_t(m_pageNumberingOrder) << std::int32_t(m_printLastPageFirst);
    ar << m_origin.x << m_origin.y;
    ar << std::int32_t(m_defaultLayerScale);
    if (m_defaultLayerScale < 0)
        ar << std::int32_t(m_customScaleDenominator) << std::int32_t(m_customScaleNumerator);
    ar << flag(tables.m_hideFills) << flag(m_hideText);
    ar << std::int32_t(m_activeLayer) << flag(m_activeLayerTempShown);

    SerializeObjects(ar, m_layers);
    SerializeObjects(ar, m_reports);
    SerializeObjects(ar, m_savedViews);

    ar << m_pen << m_fill << m_parallelAttr << m_textParams;
    ar << m_dimStandard;
    for (const DimFormat& format : m_dimFormats)
        ar << format;
    ar << m_dimEndMarks[0] << m_dimEndMarks[1];
    for (const CString& name : m_fieldNames)
        ar << name;

    // The entries from the last down to the first.
    const int colors = tables.m_palette.GetEntryCount();
    ar << std::int32_t(colors);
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

    ar.Write(tables.m_dashTable.data(), UINT(sizeof tables.m_dashTable));
    m_printerSettings.Serialize(ar);
    if (withItemList)
        WriteItemList(ar, *this);
}

void CSolvaneDoc::LoadArchive(CArchive& ar, bool withItemList)
{
    DrawingTables& tables = Tables();
    // The drawing is read aside; the settings a load compares with or leaves
    // alone start as this document's own.
    const StagedDrawing loaded = MakeStagedDrawing();
    CSolvaneDoc& doc = *loaded;
    DrawingTables& loadedTables = doc.Tables();
    doc.m_angleSnap = m_angleSnap;
    // The archive names the document read aside while it is read, and this
    // one again afterwards, whatever happens.
    struct ArchiveDocument {
        CArchive& ar;
        CDocument* after;
        ~ArchiveDocument() { ar.m_pDocument = after; }
    } restore{ar, this};
    ar.m_pDocument = &doc;

    std::int16_t unitCode = 0;
    std::int16_t version = 0;
    ar >> unitCode >> version;
    if (version > kArchiveVersion)
        refuse("Serialize");
    doc.m_unitCode = unitCode;
    loadedTables.m_archiveVersion = version;
    if (version < 2) {
        // Older archives leave the gradients and the pattern count as they
        // were, and the patterns past the ones they hold.
        for (int i = 0; i < kTableSize; ++i) {
            loadedTables.m_patterns[size_t(i)].CopyFrom(tables.m_patterns[size_t(i)].GetBlock());
            loadedTables.m_patternHashes[size_t(i)] = tables.m_patternHashes[size_t(i)];
            loadedTables.m_gradients[size_t(i)] = tables.m_gradients[size_t(i)];
        }
        loadedTables.m_patternCount = tables.m_patternCount;
        loadedTables.m_gradientCount = tables.m_gradientCount;
    }

    doc.m_hideMetric = readFlag(ar);
    doc.m_lengthPrecision = readInt(ar);
    const std::int32_t angleFormat = readInt(ar);
    if (angleFormat != doc.m_angleSnap.GetAngleFormat())
        doc.m_angleSnap.SetAngleFormat(angleFormat);
    // A choice the list does not hold clears the choice (snap off); the
    // rest of the drawing is sound.
    if (version >= 1 && !doc.m_angleSnap.Select(readInt(ar)))
        doc.m_angleSnap.Select(-1);
    doc.m_anglePrecision = readInt(ar);
    doc.m_hidePageBreaks = readFlag(ar);
    doc.m_hideGridLines = readFlag(ar);
    doc.m_rulersShown = readFlag(ar);
    doc.m_standardRulers = readFlag(ar);
    doc.m_englishUnits = readFlag(ar);
    doc.m_resolution = readInt(ar);
    DecodeZoomCode(std::int16_t(readInt(ar)), doc.m_zoomLevel, doc.m_zoomFactor);
    DecodeZoomCode(std::int16_t(readInt(ar)), doc.m_previousZoomLevel, doc.m_previousZoomFactor);
    ar >> doc.m_previousScroll.x >> doc.m_previousScroll.y;
    doc.m_pageWidth = readInt(ar);
    doc.m_pageHeight = readInt(ar);
    doc.m_pagesAcross = readInt(ar);
    doc.m_pagesDown = readInt(ar);
    doc.m_pageNumberingOrder = readInt(ar);
    doc.m_printLastPageFirst = readInt(ar);
    ar >> doc.m_origin.x >> doc.m_origin.y;
    doc.m_defaultLayerScale = readInt(ar);
    if (doc.m_defaultLayerScale < 0) {
        doc.m_customScaleDenominator = readInt(ar);
        doc.m_customScaleNumerator = readInt(ar);
    } else {
        doc.m_customScaleNumerator = m_customScaleNumerator;
        doc.m_customScaleDenominator = m_customScaleDenominator;
    }
    loadedTables.m_hideFills = readFlag(ar);
    doc.m_hideText = readFlag(ar);
    doc.m_activeLayer = readInt(ar);
    doc.m_activeLayerTempShown = readFlag(ar);

    SerializeObjects(ar, doc.m_layers);
    if (doc.m_activeLayer < -1 || doc.m_activeLayer >= int(doc.m_layers.size()))
        refuse("active layer out of range");
    SerializeObjects(ar, doc.m_reports);
    SerializeObjects(ar, doc.m_savedViews);
    refuseEmptyPlaces(doc.m_layers);
    refuseEmptyPlaces(doc.m_reports);
    refuseEmptyPlaces(doc.m_savedViews);

    ar >> doc.m_pen >> doc.m_fill >> doc.m_parallelAttr >> doc.m_textParams;
    ar >> doc.m_dimStandard;
    for (DimFormat& format : doc.m_dimFormats)
        ar >> format;
    ar >> doc.m_dimEndMarks[0] >> doc.m_dimEndMarks[1];
    for (CString& name : doc.m_fieldNames)
        ar >> name;

    const std::int32_t colors = readInt(ar);
    if (colors < 0 || colors > kMaxPaletteEntries)
        refuse("palette size out of range");
    ar.CheckCount(ULONGLONG(colors), sizeof(PALETTEENTRY));
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(colors));
    for (std::int32_t i = colors - 1; i >= 0; --i) {
        PALETTEENTRY& e = entries[size_t(i)];
        ar >> e.peRed >> e.peGreen >> e.peBlue >> e.peFlags;
    }
    doc.SetPaletteEntries(entries.data(), colors);

    int patternsRead = kVersion1Patterns;
    if (version >= 2) {
        patternsRead = readTableCount(ar, "pattern count out of range");
        loadedTables.m_patternCount = patternsRead;
    }
    // Each pattern takes at least its block size.
    ar.CheckCount(ULONGLONG(patternsRead), sizeof(std::int32_t));
    for (int i = 0; i < patternsRead; ++i) {
        ar >> loadedTables.m_patterns[size_t(i)];
        loadedTables.RehashPattern(i);
    }
    int gradientsRead = 0;
    if (version >= 2) {
        gradientsRead = readTableCount(ar, "gradient count out of range");
        ar.CheckCount(ULONGLONG(gradientsRead), 2 * sizeof(std::int32_t));
        for (int i = 0; i < gradientsRead; ++i)
            ar >> loadedTables.m_gradients[size_t(i)];
        loadedTables.m_gradientCount = gradientsRead;
    }

    ar.ReadExact(loadedTables.m_dashTable.data(), UINT(sizeof loadedTables.m_dashTable));
    doc.m_printerSettings.Serialize(ar);
    std::optional<std::vector<StoredItem>> items;
    if (withItemList)
        items = ReadItemList(ar);
    // Every object belongs to a layer, a report or a saved view; one that is
    // only pointed at (a label, a linked object) belongs to nothing.
    if (!ar.UnownedObjects().empty())
        refuse("object outside the drawing");

    doc.BringDrawingValuesIntoRange();
    TakeArchivedMembers(doc);
    // The unused entries past what an archive holds keep what they had.
    for (int i = 0; i < std::max(patternsRead, version < 2 ? kTableSize : 0); ++i) {
        tables.m_patterns[size_t(i)].CopyFrom(loadedTables.m_patterns[size_t(i)].GetBlock());
        tables.m_patternHashes[size_t(i)] = loadedTables.m_patternHashes[size_t(i)];
    }
    for (int i = 0; i < std::max(gradientsRead, version < 2 ? kTableSize : 0); ++i)
        tables.m_gradients[size_t(i)] = loadedTables.m_gradients[size_t(i)];
    if (items) {
        tables.m_packedItems.clear();
        for (const StoredItem& item : *items) {
            if (item.kind == CPackedItem::kNone)
                tables.m_packedItems.emplace_back();
            else
                tables.AppendPackedItem(item.kind, item.index);
        }
    }
    RefreshDimUnit();
}

std::unique_ptr<CSolvaneDoc> CSolvaneDoc::TakeDrawingAside()
{
    const DrawingTables& tables = Tables();
    auto aside = std::make_unique<CSolvaneDoc>();
    aside->TakeArchivedMembers(*this);
    DrawingTables& asideTables = aside->Tables();
    // Its reports went with the drawing.
    m_pCurrentReport = nullptr;
    // The entries in use, which the archive writes and a load takes over
    // apart from the other members.
    for (int i = 0; i < std::clamp(tables.m_patternCount, 0, kTableSize); ++i) {
        asideTables.m_patterns[size_t(i)].CopyFrom(tables.m_patterns[size_t(i)].GetBlock());
        asideTables.m_patternHashes[size_t(i)] = tables.m_patternHashes[size_t(i)];
    }
    for (int i = 0; i < std::clamp(tables.m_gradientCount, 0, kTableSize); ++i)
        asideTables.m_gradients[size_t(i)] = tables.m_gradients[size_t(i)];
    return aside;
}

void CSolvaneDoc::PutDrawingBack(CSolvaneDoc& aside)
{
    DrawingTables& tables = Tables();
    const DrawingTables& asideTables = aside.Tables();
    CVQReport* const current = m_pCurrentReport;
    TakeArchivedMembers(aside);
    for (int i = 0; i < std::clamp(tables.m_patternCount, 0, kTableSize); ++i) {
        tables.m_patterns[size_t(i)].CopyFrom(asideTables.m_patterns[size_t(i)].GetBlock());
        tables.m_patternHashes[size_t(i)] = asideTables.m_patternHashes[size_t(i)];
    }
    for (int i = 0; i < std::clamp(tables.m_gradientCount, 0, kTableSize); ++i)
        tables.m_gradients[size_t(i)] = asideTables.m_gradients[size_t(i)];
    if (std::find(m_reports.begin(), m_reports.end(), current) != m_reports.end())
        m_pCurrentReport = current;
    RefreshDimUnit();
}

void CSolvaneDoc::TakeArchivedMembers(CSolvaneDoc& loaded)
{
    DrawingTables& tables = Tables();
    DrawingTables& from = loaded.Tables();
    m_unitCode = loaded.m_unitCode;
    tables.m_archiveVersion = from.m_archiveVersion;
    m_hideMetric = loaded.m_hideMetric;
    m_lengthPrecision = loaded.m_lengthPrecision;
    m_angleSnap = loaded.m_angleSnap;
    m_anglePrecision = loaded.m_anglePrecision;
    m_hidePageBreaks = loaded.m_hidePageBreaks;
    m_hideGridLines = loaded.m_hideGridLines;
    m_rulersShown = loaded.m_rulersShown;
    m_standardRulers = loaded.m_standardRulers;
    m_englishUnits = loaded.m_englishUnits;
    m_resolution = loaded.m_resolution;
    m_zoomLevel = loaded.m_zoomLevel;
    m_zoomFactor = loaded.m_zoomFactor;
    m_previousZoomLevel = loaded.m_previousZoomLevel;
    m_previousZoomFactor = loaded.m_previousZoomFactor;
    m_previousScroll = loaded.m_previousScroll;
    m_pageWidth = loaded.m_pageWidth;
    m_pageHeight = loaded.m_pageHeight;
    m_pagesAcross = loaded.m_pagesAcross;
    m_pagesDown = loaded.m_pagesDown;
    m_pageNumberingOrder = loaded.m_pageNumberingOrder;
    m_printLastPageFirst = loaded.m_printLastPageFirst;
    m_origin = loaded.m_origin;
    m_defaultLayerScale = loaded.m_defaultLayerScale;
    m_customScaleNumerator = loaded.m_customScaleNumerator;
    m_customScaleDenominator = loaded.m_customScaleDenominator;
    tables.m_hideFills = from.m_hideFills;
    m_hideText = loaded.m_hideText;
    m_activeLayer = loaded.m_activeLayer;
    m_activeLayerTempShown = loaded.m_activeLayerTempShown;

    // What this document held goes with the loaded one, which frees it.
    std::swap(m_layers, loaded.m_layers);
    std::swap(m_reports, loaded.m_reports);
    std::swap(m_savedViews, loaded.m_savedViews);
    if (std::find(m_reports.begin(), m_reports.end(), m_pCurrentReport) == m_reports.end())
        m_pCurrentReport = nullptr;

    m_pen = loaded.m_pen;
    m_fill = loaded.m_fill;
    m_parallelAttr = loaded.m_parallelAttr;
    m_textParams = loaded.m_textParams;
    m_dimStandard = loaded.m_dimStandard;
    m_dimFormats = loaded.m_dimFormats;
    m_dimEndMarks = loaded.m_dimEndMarks;
    m_fieldNames = loaded.m_fieldNames;
    tables.m_palette.DeleteObject();
    tables.m_palette.Attach(from.m_palette.Detach());
    tables.m_patternCount = from.m_patternCount;
    tables.m_gradientCount = from.m_gradientCount;
    tables.m_dashTable = from.m_dashTable;
    m_printerSettings = loaded.m_printerSettings;
}

// ---- values read from files -----------------------------------------------------

namespace {

// A zoom as a magnification within what the view shows (1/8 .. 32), given
// back as a level and a factor that is 0 when the level alone gives it.
void ZoomIntoRange(int& level, double& factor)
{
    double magnification = factor != 0.0 ? factor : std::ldexp(1.0, std::clamp(level, -64, 64));
    if (!std::isfinite(magnification) || !(magnification > 0.0))
        magnification = 1.0;
    magnification = std::clamp(magnification, std::ldexp(1.0, CSolvaneDoc::kMinZoomLevel),
                               std::ldexp(1.0, CSolvaneDoc::kTopZoomLevel));
    SplitZoomFactor(magnification, level, factor);
}

// A drawing coordinate within the drawing area's size either side of 0.
Fixed WithinDrawingArea(Fixed v, int points)
{
    const Fixed limit = Fixed(points) << 16;
    return std::clamp(v, Fixed(-limit), limit);
}

} // namespace

void CSolvaneDoc::BringDrawingValuesIntoRange()
{
    ZoomIntoRange(m_zoomLevel, m_zoomFactor);
    ZoomIntoRange(m_previousZoomLevel, m_previousZoomFactor);

    if (m_resolution != 28 && m_resolution != 72 && m_resolution != 86)
        m_resolution = ResolutionForUnitCode(m_unitCode);
    m_lengthPrecision = std::clamp(m_lengthPrecision, 0, kMaxLengthPrecision);
    m_anglePrecision = std::clamp(m_anglePrecision, 0, kMaxAnglePrecision);

    m_pageWidth = m_pageWidth <= 0 ? kDefaultPageWidth : std::min(m_pageWidth, kMaxDrawingWidth);
    m_pageHeight = m_pageHeight <= 0 ? kDefaultPageHeight : std::min(m_pageHeight, kMaxDrawingHeight);
    // As many pages as growing to the largest drawing gives.
    m_pagesAcross = std::clamp(m_pagesAcross, 1, kMaxDrawingWidth / m_pageWidth + 1);
    m_pagesDown = std::clamp(m_pagesDown, 1, kMaxDrawingHeight / m_pageHeight + 1);
    m_origin = LongPoint{WithinDrawingArea(m_origin.x, kMaxDrawingWidth),
                         WithinDrawingArea(m_origin.y, kMaxDrawingHeight)};

    const bool english = m_englishUnits != 0;
    const auto scaleIndex = [english](int index) {
        const bool inTable = index >= 1 && index <= ScaleTableLast(english);
        return index == kCustomScale || inTable ? index : DefaultScaleIndex(english);
    };
    m_defaultLayerScale = scaleIndex(m_defaultLayerScale);
    for (CLayer* layer : m_layers) {
        if (layer)
            layer->m_scaleIndex = scaleIndex(layer->m_scaleIndex);
    }
    constexpr int kMaxRatioTerm = 65535;
    if (m_customScaleNumerator < 1 || m_customScaleNumerator > kMaxRatioTerm || m_customScaleDenominator < 1
        || m_customScaleDenominator > kMaxRatioTerm) {
        m_customScaleNumerator = 1;
        m_customScaleDenominator = 1;
    }
}

bool CSolvaneDoc::ReadArchiveFile(CFile& file)
{
    const ULONGLONG start = file.GetPosition();
    std::optional<FileProblem> problem;
    {
        CArchive ar(&file, CArchive::load);
        // How far the reading came: where the file was found wanting.
        auto offset = [&] {
            const ULONGLONG length = file.GetLength();
            const ULONGLONG left = std::min(ar.BytesLeft(), length);
            return length - left > start ? length - left - start : 0;
        };
        try {
            ar.m_pDocument = this;
            LoadArchive(ar, true);
            ar.Close();
        } catch (const CArchiveException& e) {
            problem = FileProblem::FromArchiveException(e, offset());
        } catch (const CFileException& e) {
            problem = FileProblem::FromFileException(e);
        } catch (const CException&) {
            problem = FileProblem(FileProblem::Cause::Damaged);
            problem->m_offset = offset();
        } catch (const std::bad_alloc&) {
            problem = FileProblem();
        }
    }
    if (problem) {
        RefineArchiveProblem(file, start, *problem);
        const QString name = !file.GetFilePath().isEmpty() ? file.GetFilePath()
                             : !GetPathName().isEmpty()   ? GetPathName()
                                                          : GetTitle();
        DocumentPrompts::Current().ShowFileMessage(FileFailureText(FileAction::Open, name, *problem));
        return false;
    }
    // The item list of the menus is not stored: entries the file brought
    // that no item names yet join the end of the list.
    Tables().AppendMissingPackedItems();
    return true;
}

void CSolvaneDoc::WriteArchiveFile(CFile& file)
{
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = this;
    StoreArchive(ar, true);
    ar.Close();
}
