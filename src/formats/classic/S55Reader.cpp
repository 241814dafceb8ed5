// Reading a .s55 drawing: the classic reader with the .s55 layout's row.
// What .s55 reads its own way are its paints (patterns numbered through
// the file's fill-item list, the gradients, the items themselves) and its
// texts' property blocks and bodies.

#include "formats/classic/S55File.h"

#include "document/FactoryTables.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/classic/ClassicPixMaps.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicReader.h"
#include "formats/classic/ClassicResources.h"
#include "formats/classic/NativeKindRecords.h"
#include "formats/classic/NativeRecords.h"
#include "formats/classic/S55Header.h"
#include "platform/DibSection.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kReplacedPatterns = 71;
// The word of a dimension's record that announces its label block: its
// format's, in the part all dimensions share from offset 48 on.
constexpr std::size_t kFormatLabelFlagAt = 48 + ClassicDim::kLabelFlagAt;
static_assert(kFormatLabelFlagAt == 90);

// Where the elements of the file's pattern list go in the document's
// pattern table, worked out while the file is taken apart (so that the
// paints can name the patterns' fill items) and done when it is given to
// the document: elements 1 to 71 replace the document's pattern of their
// position; every later element that gives a pattern is found among the
// patterns (the document's as replaced, and those added before it) or
// appended.
struct PatternPlan {
    // By element: the table index of its pattern, -1 for none. An element
    // that gives no pattern leaves the document's pattern of its position
    // (up to 71) where the document has one.
    std::vector<int> index;
    std::vector<bool> append;
    int count = 0;   // the document's pattern count afterwards
};

PatternPlan PlanPatterns(const std::vector<std::optional<Dib>>& elements, const CVersionDoc& doc)
{
    PatternPlan plan;
    plan.index.assign(std::max<std::size_t>(elements.size(), kReplacedPatterns + 1), -1);
    plan.append.assign(plan.index.size(), false);
    plan.count = std::clamp(doc.Tables().m_patternCount, 0, CVersionDoc::kTableSize);
    // The table entries a plan can reach: the document's in use and the
    // replaced ones, then at most one more for each element.
    const std::size_t reach = std::min<std::size_t>(
        CVersionDoc::kTableSize, std::size_t(std::max(plan.count, kReplacedPatterns)) + elements.size());
    // What each table entry will hold: a file element's picture, or (null)
    // the document's own pattern.
    std::vector<const Dib*> picture(reach, nullptr);
    std::vector<DWORD> hashes(doc.Tables().m_patternHashes.begin(), doc.Tables().m_patternHashes.begin() + std::ptrdiff_t(reach));
    for (std::size_t e = 1; e < elements.size() && e <= std::size_t(kReplacedPatterns); ++e) {
        if (!elements[e])
            continue;
        const std::size_t at = e - 1;
        picture[at] = &*elements[e];
        hashes[at] = HashBitmapPixels(*elements[e]);
        plan.index[e] = int(at);
        plan.count = std::max(plan.count, int(e));
    }
    for (std::size_t e = 1; e <= std::size_t(kReplacedPatterns); ++e) {
        if (plan.index[e] < 0 && int(e) <= plan.count)
            plan.index[e] = int(e) - 1;
    }
    for (std::size_t e = kReplacedPatterns + 1; e < elements.size(); ++e) {
        if (!elements[e])
            continue;
        const Dib& dib = *elements[e];
        const DWORD hash = HashBitmapPixels(dib);
        for (int i = 0; i < plan.count && plan.index[e] < 0; ++i) {
            if (hashes[size_t(i)] != hash)
                continue;
            Dib own;
            const Dib* other = picture[size_t(i)];
            // Unpacking reads the document's pattern; nothing of it changes.
            if (!other && const_cast<CPackedDIB&>(doc.Tables().m_patterns[size_t(i)]).Unpack(own))
                other = &own;
            if (other && CompareBitmapPixels(*other, dib) == 0)
                plan.index[e] = i;
        }
        if (plan.index[e] < 0 && plan.count < CVersionDoc::kTableSize) {
            picture[size_t(plan.count)] = &dib;
            hashes[size_t(plan.count)] = hash;
            plan.index[e] = plan.count++;
            plan.append[e] = true;
        }
    }
    return plan;
}

// The paints of a .s55 read: the pattern elements, the gradients and the
// file's own fill-item list, through which the records number their
// patterns.
class S55Paints final : public ClassicPaintReading {
public:
    ClassicReadContext& Context() override { return m_context; }

    void ReadResources(const ClassicResourceBlock& block, const CSolvaneDoc& doc) override
    {
        namespace R = ClassicResourceType;
        m_context.m_heldPatterns = FactoryPatternsHeld(doc);
        m_context.m_patternElements = ParsePatternResources(block, &m_context.m_heldPatterns);
        m_plan = PlanPatterns(m_context.m_patternElements, doc);
        if (const ClassicResource* gradients = block.Find(R::kGradients, 128))
            m_gradients = ParseGradients(*gradients);
        if (const ClassicResource* items = block.Find(R::kFillItems, 128))
            m_items = ParseFillItems(*items);
        if (m_items) {
            m_context.m_itemCount = int(m_items->size());
        } else {
            // The items are made anew, the patterns first in table order: a
            // pattern's item stands at its index.
            m_context.m_itemCount = -1;
            m_context.m_elementItems = m_plan.index;
        }
    }

    void TakeInto(CSolvaneDoc& doc) override
    {
        TakePatterns(doc);
        if (m_gradients) {
            for (std::size_t i = 0; i < m_gradients->size(); ++i)
                doc.Tables().m_gradients[i] = (*m_gradients)[i];
            doc.Tables().m_gradientCount = int(m_gradients->size());
        }
        TakeItems(doc);
    }

private:
    // The file's pattern elements into the document's pattern table, as the
    // plan says.
    void TakePatterns(CSolvaneDoc& doc);
    // The fill items: the file's own list, its pattern items naming the
    // entries their patterns took; without one, an item for every pattern of
    // the table in order and then for every gradient.
    void TakeItems(CSolvaneDoc& doc);

    // Fonts, palette and bitmaps as the reader gives them; the pattern
    // elements, and the elements left without pictures (the document holds
    // their patterns).
    ClassicReadContext m_context;
    // Where each element's pattern goes in the document's table.
    PatternPlan m_plan;
    std::optional<std::vector<CGradientPack>> m_gradients;
    std::optional<std::vector<FillItemEntry>> m_items;
};

void S55Paints::TakePatterns(CSolvaneDoc& doc)
{
    const PatternPlan& plan = m_plan;
    for (std::size_t e = 1; e < m_context.m_patternElements.size(); ++e) {
        Dib held;
        const Dib* picture = PictureToTake(m_context.m_patternElements, m_context.m_heldPatterns, e, doc, held);
        if (!picture)
            continue;
        const int index = plan.index[e];
        if (e <= std::size_t(kReplacedPatterns)) {
            if (doc.Tables().m_patterns[size_t(index)].SetFromDib(*picture))
                doc.Tables().RehashPattern(index);
            doc.Tables().m_patternCount = std::max(doc.Tables().m_patternCount, index + 1);
            continue;
        }
        if (!plan.append[e])
            continue;
        // A picture that cannot be packed still takes its entry, so that the
        // entries after it stay where the paints expect them.
        if (doc.Tables().AddPattern(*picture) != index) {
            doc.Tables().m_patterns[size_t(index)].Free();
            doc.Tables().m_patternHashes[size_t(index)] = 0;
        }
        doc.Tables().m_patternCount = index + 1;
    }
    doc.Tables().m_patternCount = std::max(doc.Tables().m_patternCount, plan.count);
}

void S55Paints::TakeItems(CSolvaneDoc& doc)
{
    doc.Tables().m_packedItems.clear();
    if (!m_items) {
        doc.Tables().m_packedItems.reserve(size_t(doc.Tables().m_patternCount + doc.Tables().m_gradientCount));
        for (int i = 0; i < doc.Tables().m_patternCount; ++i)
            doc.Tables().AppendPackedItem(CPackedItem::kPattern, i);
        for (int i = 0; i < doc.Tables().m_gradientCount; ++i)
            doc.Tables().AppendPackedItem(CPackedItem::kGradient, i);
        return;
    }
    doc.Tables().m_packedItems.resize(m_items->size());
    for (std::size_t i = 0; i < m_items->size(); ++i) {
        const FillItemEntry& entry = (*m_items)[i];
        CPackedItem& item = doc.Tables().m_packedItems[i];
        item.SetKind(entry.kind);
        int index = -1;
        const std::size_t element = std::size_t(entry.tableIndex) + 1;
        if (entry.kind == CPackedItem::kPattern && entry.tableIndex >= 0 && element < m_plan.index.size())
            index = m_plan.index[element];
        else if (entry.kind == CPackedItem::kGradient && entry.tableIndex >= 0 && entry.tableIndex < doc.Tables().m_gradientCount)
            index = entry.tableIndex;
        item.SetTableEntry(&doc.Tables(), index);
    }
}

// The property block at pos, checked whole: the run character sets it
// holds.
std::vector<BYTE> ReadPropertyBlock(std::span<const BYTE> file, std::size_t& pos, std::size_t end)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(file.data() + pos);
    if (length > end - pos - 2)
        throw ClassicFileDamaged(pos);
    std::vector<BYTE> sets = ReadRunCharSets(file.subspan(pos + 2, length), pos + 2);
    pos += 2 + length;
    return sets;
}

// A text stays whatever its body holds.
bool ReadBody(std::span<const BYTE> file, std::size_t& pos, std::size_t end, const ClassicReadContext& context,
              const std::vector<BYTE>& runCharSets, CVQText* text)
{
    ReadTextBody(file, pos, end, context, runCharSets, text);
    return true;
}

std::unique_ptr<ClassicPaintReading> BeginPaints()
{
    return std::make_unique<S55Paints>();
}

const ClassicFileReading kS55Reading = {
    .records = kS55Layout,
    .fileHeaderSize = kNativeFileHeaderSize,
    .swapHead = &ByteSwapCursor::SwapNativeShapeHeader,
    .findReader = FindNativeReader,
    .parseHeader = ParseNativeFileHeader,
    .beginPaints = BeginPaints,
    .customLayerScale = true,
    .labelFlagAt = kFormatLabelFlagAt,
    .blocksAnnouncedByOne = true,
    .readRunCharSets = ReadPropertyBlock,
    .readTextBody = ReadBody,
};

} // namespace

bool ReadS55(CSolvaneDoc& doc, std::span<const BYTE> bytes, bool removeLinks, FileProblem& problem)
{
    if (bytes.empty()) {
        problem = FileProblem(FileProblem::Cause::Empty);
        return false;
    }
    if (!IsNativeFileHeader(bytes.data(), bytes.size())) {
        problem = FileProblem(FileProblem::Cause::NotADrawing);
        return false;
    }
    return ReadClassic(doc, bytes, removeLinks, kS55Reading, problem);
}

bool ReadS55File(CSolvaneDoc& doc, const QString& path, bool removeLinks, FileProblem& problem)
{
    QByteArray bytes;
    // The whole file, once its start and its end are those of a drawing and
    // its parts hold together.
    const auto check = [](const FileEnds& ends, FileProblem& refusal) {
        return ClassicFileExtent(ends, kS55FileType, kNativeFileHeaderSize, refusal);
    };
    if (!ReadWholeFile(path, bytes, problem, check))
        return false;
    return ReadS55(doc, FileBytes(bytes), removeLinks, problem);
}
