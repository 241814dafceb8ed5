// Writing a classic drawing (.s55 or .vqd): the header, one shape block per
// layer (its objects from the back to the front), the field names, the
// bitmap blocks, the resources and the trailer. What the two layouts do
// differently is the layout's row (ClassicFileWriting).

#include "formats/classic/ClassicWriter.h"

#include "document/DrawingNesting.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicLinks.h"
#include "formats/classic/ClassicPixMaps.h"
#include "formats/classic/ClassicReports.h"
#include "formats/classic/ClassicResources.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/LinkVertex.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/AtomicSave.h"
#include "platform/BitmapTable.h"
#include "platform/CodePage.h"
#include "platform/File.h"

#include <algorithm>

namespace {

// Streams a drawing to an open file in one forward pass, gathering on the way the offsets and
// tables that the closing resources need. Layers go first, because writing their objects enters
// bitmaps, fonts, colours and patterns into the shared ClassicWriteContext; the bitmap blocks and
// resources that store those tables can only follow. The ClassicFileWriting row supplies the
// callbacks and switches used at each point. WriteClassicFile runs the pass inside an atomic save,
// and ClassicNamesNotKept applies the same name limits without writing anything.
constexpr std::size_t kFieldNameSlot = 32;
// Without English units, a scale index above this one is written one higher: 20 stays 20, 21
// becomes 22.
constexpr int kMetricShiftAbove = 20;
constexpr std::int16_t kBitmapListId = 0;
constexpr std::int16_t kLayerListId = 0;
constexpr std::int16_t kDashesId = 128;
constexpr std::int16_t kFontNamesId = 1;
constexpr std::int16_t kPaletteId = 128;
constexpr std::int16_t kPatternsId = 128;
constexpr std::int16_t kFirstColorPatternId = 128;
constexpr std::int16_t kGradientsId = 128;
constexpr std::int16_t kFillItemsId = 128;
constexpr std::int16_t kSavedViewsId = 1;
// Has to equal what the bitmap loop appends per entry: offset 4, length 4, a word of 2 and two
// single bytes.
constexpr std::size_t kBitmapIndexEntrySize = 12;

// A layer's name in the system code page, at most 15 bytes, never cut
// inside a double-byte character.
CString LayerFileName(const CString& utf8)
{
    const CString name = CodePage::FromUtf8(utf8);
    std::size_t end = 0;
    while (end < name.size()) {
        const std::size_t step = CodePage::IsLeadByte(BYTE(name[end])) ? 2 : 1;
        // A character goes in whole or not at all: with 14 bytes taken, a double-byte one would
        // reach 16, so the name ends at 14. The second test drops a lead byte at the very end that
        // has no second byte.
        if (end + step > 15 || end + step > name.size())
            break;
        end += step;
    }
    return name.substr(0, end);
}

// Bytes of a field name and of a report name that their slots hold.
constexpr std::size_t kFieldNameBytes = kFieldNameSlot - 2;
constexpr std::size_t kReportNameBytes = 63;

// Offsets are stored in 32 bits, so a position beyond that range throws instead of wrapping round
// to a wrong place.
std::uint32_t FilePosition(CFile& file)
{
    const ULONGLONG position = file.GetPosition();
    if (position > 0xFFFFFFFFu)
        throw ClassicWriteLimit("a drawing larger than 4 GB", ClassicLimit::kFileSize);
    return std::uint32_t(position);
}

void WriteBytes(CFile& file, const std::vector<BYTE>& bytes)
{
    if (!bytes.empty())
        file.Write(bytes.data(), UINT(bytes.size()));
}

} // namespace

// A layer name is put through the same conversion and cut as in writing, then turned back to
// UTF-8; any difference means a loss. Field and report names are only measured in bytes: a field
// name of 30 passes, one of 31 is listed.
std::vector<ClassicNameNotKept> ClassicNamesNotKept(const CSolvaneDoc& doc)
{
    std::vector<ClassicNameNotKept> out;
    for (int index = 0; index < doc.GetLayerCount(); ++index) {
        const CString& name = doc.GetLayer(index)->m_name;
        if (CodePage::ToUtf8(LayerFileName(name)) != name)
            out.push_back({ClassicNameNotKept::kLayer, QString::fromStdString(name)});
    }
    // The first field's name is the program's own; the file has no room for it.
    for (std::size_t i = 1; i < doc.FieldNames().size(); ++i) {
        const CString& name = doc.FieldNames()[i];
        if (name.size() > kFieldNameBytes)
            out.push_back({ClassicNameNotKept::kFieldName, CodePage::ToQString(name)});
    }
    for (const CVQReport* report : doc.Reports()) {
        if (report->m_name.size() > kReportNameBytes)
            out.push_back({ClassicNameNotKept::kReport, CodePage::ToQString(report->m_name)});
    }
    return out;
}

// The file must have nothing beyond the current position, since each layer's count is patched by
// seeking back and then on to the end of the file. A limit met midway throws with part of the
// drawing already written, so the caller has to discard the file.
void WriteClassic(CSolvaneDoc& doc, CFile& file, const ClassicFileWriting& layout)
{
    const CGroupQueryScope groupQueries;
    ClassicWriteContext context(doc, file);
    // What the format cannot hold is refused before the first byte.
    context.CheckPalette();
    // Held in a local so that what begin made lives until the last record is written; nothing here
    // reads it.
    const std::shared_ptr<void> layoutState = layout.begin ? layout.begin(context, doc) : nullptr;

    RecordImage header;
    layout.buildHeader(doc, context, header);
    // The header is not revisited later, so everything in it must be known before the layers are
    // written.
    file.Write(header.Data(), UINT(header.Size()));

    // A custom scale is written as the table scale the header names.
    const int fileScale = layout.customScale ? layout.customScale(doc) : -1;

    // The layers' shape blocks, each object from the back to the front.
    std::vector<LayerInfoEntry> entries;
    // Kept across all layers, because the link resources are numbered in one run over the whole
    // drawing.
    std::vector<std::vector<BYTE>> linkRecords;
    for (int index = 0; index < doc.GetLayerCount(); ++index) {
        const CLayer& layer = *doc.GetLayer(index);
        LayerInfoEntry entry;
        entry.name = LayerFileName(layer.m_name);
        entry.flags = LayerInfoEntry::kAlways;
        if (index == doc.ActiveLayerIndex())
            entry.flags |= LayerInfoEntry::kActive;
        if (!layer.m_grayed)
            entry.flags |= LayerInfoEntry::kNotGreyed;
        if (!layer.m_hidden)
            entry.flags |= LayerInfoEntry::kShown;
        // A negative index stands for a custom scale. With a customScale callback it becomes
        // fileScale and skips the metric shift; without one it goes out unchanged.
        int scale = layer.m_scaleIndex;
        if (scale < 0 && layout.customScale)
            scale = fileScale;
        else if (!doc.EnglishUnits() && scale > kMetricShiftAbove)
            ++scale;
        entry.scaleIndex = std::int16_t(scale);
        entry.gridIndexLess1 = std::int16_t(layer.m_gridIndex - 1);

        context.BeginLayerLinks(layer.m_links);
        // Taken before the count is written, so the layer's offset points at its count and its
        // length includes those 4 bytes.
        entry.offset = FilePosition(file);
        const BYTE zero[4] = {};
        // Holds the place of the record count, which is known only after the objects are written.
        // A layer without records keeps this zero.
        file.Write(zero, sizeof zero);
        std::uint64_t count = 0;
        // GetPrev itself moves position down, which is what ends the loop. The sum is of records,
        // not objects: a group adds its members' records to its own, and an object that writes
        // nothing adds 0.
        for (int position = layer.m_shapes.GetSize(); position > 0;)
            count += std::uint64_t(layout.writeRecords(*layer.m_shapes.GetPrev(position), context));
        // Read before the seek back to the count, while the position is still the end of the
        // block. A block from 1000 to 1500 gets length 500, an empty one 4.
        const std::uint32_t end = FilePosition(file);
        if (count > 0xFFFFFFFFu)
            throw ClassicWriteLimit("more objects than a layer block counts", ClassicLimit::kLayerObjects);
        if (count != 0) {
            BYTE counted[4];
            PutBE32(counted, std::uint32_t(count));
            file.Seek(entry.offset, CFile::begin);
            file.Write(counted, sizeof counted);
            // Without this return to the end, the next layer would overwrite the records just
            // written.
            file.Seek(0, CFile::end);
        }
        entry.recordCount = std::uint32_t(count);
        entry.length = end - entry.offset;
        entries.push_back(std::move(entry));

        for (std::vector<BYTE>& record : BuildLinkRecords(context.TakeLayerLinks()))
            linkRecords.push_back(std::move(record));
    }
    context.DeleteParts();

    // Names of information fields 2 to 5, at most 30 characters each.
    BYTE fieldNames[4 * kFieldNameSlot] = {};
    // Index i + 1 passes over the program's own first field, so FieldNames() must have at least
    // five entries.
    for (std::size_t i = 0; i < 4; ++i)
        PutPascalString(fieldNames + kFieldNameSlot * i, kFieldNameSlot - 1, doc.FieldNames()[i + 1]);
    file.Write(fieldNames, sizeof fieldNames);

    // The placed bitmaps, one block each, and their index.
    std::vector<BYTE> bitmapList;
    if (!context.Bitmaps().empty()) {
        if (context.Bitmaps().size() > 0xFFFF)
            throw ClassicWriteLimit("more bitmaps than a bitmap list holds", ClassicLimit::kPictures);
        ClassicListHeader head;
        head.count = std::uint16_t(context.Bitmaps().size());
        head.elementSize = kBitmapIndexEntrySize;
        if (layout.bitmapIndexWord20)
            head.word20 = kBitmapIndexEntrySize;
        head.word12 = std::uint32_t(kBitmapIndexEntrySize * context.Bitmaps().size());
        head.word22 = 4;
        head.AppendTo(bitmapList);
        // Entries keep the order of context.Bitmaps(), because object records refer to a bitmap by
        // its number.
        for (DibHandle handle : context.Bitmaps()) {
            const Dib* bitmap = BitmapTable::Find(handle);
            // A handle with no bitmap behind it still gets a 1 by 1 block, so the numbers of the
            // later bitmaps do not shift.
            const std::vector<BYTE> block = BuildBitmapBlock(bitmap ? *bitmap : Dib::Create(1, 1, 32));
            // The position must be taken before WriteBytes moves it past the block.
            AppendBE32(bitmapList, FilePosition(file));
            AppendBE32(bitmapList, std::uint32_t(block.size()));
            AppendBE16(bitmapList, 1);
            bitmapList.push_back(0x01);
            bitmapList.push_back(0x00);
            WriteBytes(file, block);
        }
    }

    // Fonts the reports use are entered before the font names are written.
    for (const CVQReport* report : doc.Reports()) {
        TextParams params;
        params.m_font = report->m_font;
        context.ExportTextParams(params);
    }
    // Has to come after the objects and report fonts have passed through the context, and before
    // BuildPalette reads the palette.
    context.CommitPalette();

    ClassicResourceWriter resources(file);
    if (!bitmapList.empty())
        resources.Append(ClassicResourceType::kBitmapList, kBitmapListId, bitmapList);
    resources.Append(ClassicResourceType::kLayerList, kLayerListId, BuildLayerList(entries));
    for (std::size_t i = 0; i < linkRecords.size(); ++i) {
        // Worked out in size_t and checked first, as the cast to a signed 16-bit id would turn
        // 0x8000 negative.
        const std::size_t id = std::size_t(kFirstLinkResourceId) + i;
        if (id > 0x7FFF)
            throw ClassicWriteLimit("more link groups than link resources can number", ClassicLimit::kLinks);
        resources.Append(ClassicResourceType::kLink, std::int16_t(id), linkRecords[i]);
    }
    resources.Append(ClassicResourceType::kDashes, kDashesId, BuildDashTable(doc.Tables().m_dashTable));
    // The font names whenever the font table holds a font, which in a .s55
    // drawing it always does: the header's text style names one.
    if (!context.Fonts().empty())
        resources.Append(ClassicResourceType::kFontNames, kFontNamesId, BuildFontNames(context.Fonts()));
    resources.Append(ClassicResourceType::kPalette, kPaletteId, BuildPalette(context.Palette()));

    // The document's patterns, then the own pattern bitmaps of the objects.
    const PatternResources patternResources = BuildPatternResources(context.PatternList());
    // Ids start at 128, which lets 32639 patterns through. A layout without the flag skips the
    // check.
    if (layout.limitColorPatterns
        && patternResources.colorPatterns.size() > std::size_t(0x7FFF - kFirstColorPatternId))
        throw ClassicWriteLimit("more colour patterns than their resources can number", ClassicLimit::kPatterns);
    resources.Append(ClassicResourceType::kPatternList, kPatternsId, patternResources.list);
    for (std::size_t i = 0; i < patternResources.colorPatterns.size(); ++i)
        resources.Append(ClassicResourceType::kColorPattern, std::int16_t(kFirstColorPatternId + i),
                         patternResources.colorPatterns[i]);
    resources.Append(ClassicResourceType::kPatternElements, kPatternsId, patternResources.elements);

    if (layout.gradientsAndFillItems) {
        // The clamp keeps the count within the table, whatever the document holds; a negative
        // count writes no gradients.
        resources.Append(
            ClassicResourceType::kGradients, kGradientsId,
            BuildGradients(doc.Tables().m_gradients.data(), std::clamp(doc.Tables().m_gradientCount, 0, CVersionDoc::kTableSize)));
        std::vector<FillItemEntry> items;
        items.reserve(doc.Tables().m_packedItems.size());
        for (const CPackedItem& item : doc.Tables().m_packedItems)
            items.push_back(FillItemEntry{item.GetKind(), item.GetTableIndex(&doc.Tables())});
        resources.Append(ClassicResourceType::kFillItems, kFillItemsId, BuildFillItems(items));
    }

    // Left out when empty, like the bitmap list and font names, whereas the layer list, dashes,
    // palette and pattern lists are always appended.
    if (!doc.SavedViews().empty())
        resources.Append(ClassicResourceType::kSavedViews, kSavedViewsId, BuildSavedViews(doc.SavedViews()));
    // The font names and palette are already in the file, so a font first entered here would be
    // missing from them; the loop over the reports before CommitPalette prevents that.
    AppendReportResources(resources, context, doc.Reports(), doc.FieldNames());
    resources.WriteTrailer();
}

// The nesting check comes before the save begins, so a drawing it refuses leaves the target path
// untouched.
bool WriteClassicFile(CSolvaneDoc& doc, const QString& path, const ClassicFileWriting& layout, FileProblem& problem,
                      const WrittenFileCheck& readBack)
{
    if (!DrawingNestingFits(doc, problem))
        return false;
    return SaveFileAtomically(path, problem, [&](CFile& file) { WriteClassic(doc, file, layout); }, readBack);
}
