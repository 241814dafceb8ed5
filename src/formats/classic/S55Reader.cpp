// Reading a .s55 drawing. The whole file is taken apart first, without
// touching the document: the header, every resource, and every layer's
// records, each checked against the bytes there are and turned into
// objects on layers of their own. Only a file that held together all the
// way is then given to the document, which a refused file leaves as it
// was.

#include "formats/classic/S55File.h"

#include "model/VQArea.h"
#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"
#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicLabelLayout.h"
#include "formats/classic/ClassicLinks.h"
#include "formats/classic/ClassicReading.h"
#include "formats/classic/ClassicPlacement.h"
#include "formats/classic/ClassicPixMaps.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicReports.h"
#include "formats/classic/ClassicResources.h"
#include "formats/classic/NativeKindRecords.h"
#include "formats/classic/NativeRecords.h"
#include "formats/classic/S55Header.h"
#include "model/LinkVertex.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQFillShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/WholeFile.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"
#include "document/VQReport.h"
#include "document/SavedView.h"


#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace {

constexpr std::size_t kMinRecordSize = 2 + 42;
constexpr int kMetricShiftAbove = 20;
constexpr int kReplacedPatterns = 71;
constexpr std::size_t kBitmapIndexEntrySize = 12;
// The word of a dimension's record that announces its label block.
constexpr std::size_t kFormatLabelFlagAt = 66 + 24;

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
    plan.count = std::clamp(doc.m_patternCount, 0, CVersionDoc::kTableSize);
    // The table entries a plan can reach: the document's in use and the
    // replaced ones, then at most one more for each element.
    const std::size_t reach = std::min<std::size_t>(
        CVersionDoc::kTableSize, std::size_t(std::max(plan.count, kReplacedPatterns)) + elements.size());
    // What each table entry will hold: a file element's picture, or (null)
    // the document's own pattern.
    std::vector<const Dib*> picture(reach, nullptr);
    std::vector<DWORD> hashes(doc.m_patternHashes.begin(), doc.m_patternHashes.begin() + std::ptrdiff_t(reach));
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
            if (!other && const_cast<CPackedDIB&>(doc.m_patterns[size_t(i)]).Unpack(own))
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

// A drawing taken apart, waiting to be given to a document.
struct S55Drawing {
    NativeFileHeader header;
    std::optional<DashTable> dashes;
    std::optional<std::vector<PALETTEENTRY>> palette;
    std::vector<std::optional<Dib>> patternElements;
    // The elements left without pictures: the document holds their patterns.
    HeldPatterns heldPatterns;
    // Where each element's pattern goes in the document's table.
    PatternPlan patterns;
    std::optional<std::vector<CGradientPack>> gradients;
    std::optional<std::vector<FillItemEntry>> items;
    std::vector<std::unique_ptr<CSavedView>> views;
    std::vector<std::unique_ptr<CVQReport>> reports;
    std::vector<std::unique_ptr<CLayer>> layers;
    int activeLayer = 0;
    std::optional<std::array<CString, 4>> fieldNames;
    // Texts to lay out once the document's mapper is there.
    std::vector<std::pair<CVQDimStr*, CString>> labels;
    std::vector<NativeLayerState::PendingDimension> dimensions;
    // Every group read, a group inside another before it: their extents
    // follow their members' once the dimensions among them are laid out.
    std::vector<CVQGroupShape*> groups;
    POINT scroll{};
};

class S55Parser {
public:
    S55Parser(std::span<const BYTE> file, const CSolvaneDoc& doc, bool removeLinks)
        : m_file(file), m_doc(doc), m_removeLinks(removeLinks)
    {
    }

    std::unique_ptr<S55Drawing> Parse();

private:
    void ReadLayer(const LayerInfoEntry& entry);
    // The record at pos of a layer block ending at end; the blocks after
    // it too. Adds its object, if any, to the layer being read.
    void ReadRecord(std::size_t& pos, std::size_t end);
    void ReadInfoBlock(std::size_t& pos, std::size_t end, CVQShape* object);
    void SkipBlock(std::size_t& pos, std::size_t end);
    // The property block at pos, checked whole: the run character sets it
    // holds.
    std::vector<BYTE> ReadPropertyBlock(std::size_t& pos, std::size_t end);
    void ReadLabelBlock(std::size_t& pos, std::size_t end, CVQShape* object);
    void Finish(CVQShape& object, const NativeShapeHead& head, const RecordImage& record, bool penStyleInHead);
    void AssembleLayer(CLayer& layer);
    // Gives the compound outlines their parts' edges; the parts joined and
    // the outlines without parts are dropped.
    void JoinOutlines(std::unordered_map<const CVQShape*, bool>& dropped);
    // Puts the members into their groups; groups without members are
    // dropped.
    void AssembleGroups(std::unordered_map<const CVQShape*, bool>& dropped);

    std::span<const BYTE> m_file;
    const CSolvaneDoc& m_doc;
    bool m_removeLinks;
    ClassicResourceBlock m_block;
    ClassicReadContext m_context;
    std::unique_ptr<S55Drawing> m_drawing;

    // The links of the whole file, still naming their objects by number.
    std::vector<std::unique_ptr<CLinkVertex>> m_links;
    // Positions in m_links by the number of the object each link names.
    std::unordered_multimap<std::int32_t, std::size_t> m_linksByNumber;
    std::int32_t m_shapeNumber = 0;

    // The layer being read: its objects in file order (the last is the
    // frontmost) with the number their links use, and what waits for the
    // layer's end.
    struct ReadObject {
        std::unique_ptr<CVQShape> object;
        std::int32_t linkNumber;
    };
    std::vector<ReadObject> m_objects;
    // Positions in m_objects of the objects that name a group, by its
    // identifier, in file order.
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> m_members;
    NativeLayerState m_state;
    RecordImage m_record;
    CGroupNestingCount m_nesting;
};

std::unique_ptr<S55Drawing> S55Parser::Parse()
{
    m_drawing = std::make_unique<S55Drawing>();
    S55Drawing& d = *m_drawing;
    if (m_file.size() < kNativeFileHeaderSize)
        throw ClassicFileDamaged(m_file.size());
    m_block.Open(m_file, kNativeFileHeaderSize);
    const std::size_t dataEnd = std::size_t(m_block.Start());

    namespace R = ClassicResourceType;
    if (const ClassicResource* fonts = m_block.Find(R::kFontNames, 1))
        ParseFontNames(*fonts, m_context);
    d.palette = ReadClassicPalette(m_block, m_doc, m_context.m_palette);
    m_context.m_heldPatterns = FactoryPatternsHeld(m_doc);
    m_context.m_patternElements = ParsePatternResources(m_block, &m_context.m_heldPatterns);
    d.patterns = PlanPatterns(m_context.m_patternElements, m_doc);
    if (const ClassicResource* gradients = m_block.Find(R::kGradients, 128))
        d.gradients = ParseGradients(*gradients);
    if (const ClassicResource* items = m_block.Find(R::kFillItems, 128))
        d.items = ParseFillItems(*items);
    if (d.items) {
        m_context.m_itemCount = int(d.items->size());
    } else {
        // The items are made anew, the patterns first in table order: a
        // pattern's item stands at its index.
        m_context.m_itemCount = -1;
        m_context.m_elementItems = d.patterns.index;
    }
    m_context.m_file = m_file;
    if (const ClassicResource* bitmaps = m_block.Find(R::kBitmapList, 0)) {
        const ClassicListHeader head = ClassicListHeader::Parse(*bitmaps);
        const std::span<const BYTE> list = ClassicListElements(*bitmaps, head, kBitmapIndexEntrySize);
        m_context.m_bitmaps.reserve(head.count);
        for (std::size_t i = 0; i < head.count; ++i) {
            const BYTE* e = list.data() + kBitmapIndexEntrySize * i;
            m_context.m_bitmaps.push_back({GetBE32(e), GetBE32(e + 4), e[10] != 0});
        }
    }

    RecordImage header;
    header.Assign(m_file.data(), kNativeFileHeaderSize, 0);
    ByteSwapCursor(header).SwapFileHeader();
    d.header = ParseNativeFileHeader(header, m_context);
    d.scroll = d.header.scroll;
    const bool english = IsEnglishUnitCode(d.header.unitCode);

    const ClassicResource* layerList = m_block.Find(R::kLayerList, 0);
    if (!layerList)
        throw ClassicFileDamaged(m_block.Start());
    const std::vector<LayerInfoEntry> entries = ParseLayerList(*layerList);
    // A drawing has a layer at least.
    if (entries.empty())
        throw ClassicFileDamaged(layerList->dataOffset);

    if (const ClassicResource* dashes = m_block.Find(R::kDashes, 128))
        d.dashes = ParseDashTable(*dashes);
    if (const ClassicResource* views = m_block.Find(R::kSavedViews, 1))
        d.views = ParseSavedViews(*views);
    d.reports = ParseReports(m_block, m_context);
    if (!m_removeLinks) {
        ReadClassicLinkResources(m_block, m_links);
    }

    for (std::size_t t = 0; t < entries.size(); ++t) {
        const LayerInfoEntry& entry = entries[t];
        const ULONGLONG entryOffset = layerList->dataOffset + ClassicListHeader::kSize + t * LayerInfoEntry::kSize;
        if (std::uint64_t(entry.offset) + entry.length > dataEnd || entry.offset < kNativeFileHeaderSize)
            throw ClassicFileDamaged(entryOffset + 26);
        ReadLayer(entry);
        CLayer& layer = *d.layers.back();
        int scale = entry.scaleIndex;
        if (!english && scale >= kMetricShiftAbove + 2)
            --scale;
        if (scale != kCustomScale && (scale < 1 || scale > ScaleTableLast(english)))
            throw ClassicFileDamaged(entryOffset + 18);
        layer.m_scaleIndex = scale;
        ApplyClassicLayerEntry(layer, entry);
        if (entry.flags & LayerInfoEntry::kActive)
            d.activeLayer = int(t);
    }

    // The field names follow the last layer's block.
    d.fieldNames = ReadClassicFieldNames(m_file, entries.back(), dataEnd);

    d.patternElements = std::move(m_context.m_patternElements);
    d.heldPatterns = m_context.m_heldPatterns;
    return std::move(m_drawing);
}

void S55Parser::ReadLayer(const LayerInfoEntry& entry)
{
    m_drawing->layers.push_back(std::make_unique<CLayer>());
    CLayer& layer = *m_drawing->layers.back();
    m_objects.clear();
    m_members.clear();
    m_state = NativeLayerState();
    if (entry.recordCount != 0) {
        if (entry.length < 4 || entry.recordCount > (entry.length - 4) / kMinRecordSize)
            throw ClassicFileDamaged(entry.offset);
        m_objects.reserve(entry.recordCount);
        std::size_t pos = std::size_t(entry.offset) + 4;
        const std::size_t end = std::size_t(entry.offset) + entry.length;
        for (std::uint32_t i = 0; i < entry.recordCount; ++i)
            ReadRecord(pos, end);
    }
    AssembleLayer(layer);
}

void S55Parser::ReadRecord(std::size_t& pos, std::size_t end)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(m_file.data() + pos);
    pos += 2;
    if (length < 42 || length > end - pos)
        throw ClassicFileDamaged(pos - 2);
    m_record.Assign(m_file.data() + pos, length, pos);
    pos += length;
    ByteSwapCursor(m_record).SwapNativeShapeHeader();
    const NativeShapeHead head = NativeShapeHead::From(m_record);
    const std::int32_t number = m_shapeNumber++;

    std::unique_ptr<CVQShape> object;
    const NativeReaderRow* row = FindNativeReader(head.kind);
    std::int32_t linkNumber = number;
    if (row) {
        NativeRecordReader reader(m_record, head, m_context, m_state, number);
        object = row->read(reader);
        if (reader.m_linkNumber >= 0)
            linkNumber = reader.m_linkNumber;
    }

    // A dimension's label follows its record when the format announces it.
    if (row && row->labelBlock && m_record.Get32(kFormatLabelFlagAt) == 1)
        ReadLabelBlock(pos, end, object.get());
    if (head.infoWord == 1)
        ReadInfoBlock(pos, end, object.get());
    // A text's property block holds its runs' character sets, which its
    // body, after the blocks, needs.
    const bool textBody = row && row->textBody;
    std::vector<BYTE> runCharSets;
    if (head.areaLabelWord != 0) {
        if (textBody)
            runCharSets = ReadPropertyBlock(pos, end);
        else
            SkipBlock(pos, end);
    }
    if (textBody)
        ReadTextBody(m_file, pos, end, m_context, runCharSets, dynamic_cast<CVQText*>(object.get()));
    if (!object)
        return;
    Finish(*object, head, m_record, row->penStyleInHead);
    // A part of a compound outline waits for the layer's end to join its
    // outline; only the kinds an outline's edges make can be parts, and a
    // closed one stays an object of its own.
    const bool part = row->outlinePartInHead && (head.flags & NativeHeadFlag::kCompoundPart);
    if (head.enclosingId != 0 && part && IsOutlinePartClass(*object))
        m_state.parts[head.enclosingId].push_back(object.get());
    // A member of a group comes before its group; it joins it at the
    // layer's end.
    else if (head.enclosingId != 0 && !part)
        m_members[head.enclosingId].push_back(m_objects.size());
    m_state.byId.emplace(head.id, object.get());
    m_objects.push_back(ReadObject{std::move(object), linkNumber});
}

void S55Parser::ReadInfoBlock(std::size_t& pos, std::size_t end, CVQShape* object)
{
    ReadClassicInfoBlock(m_file, pos, end, object);
}

void S55Parser::ReadLabelBlock(std::size_t& pos, std::size_t end, CVQShape* object)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(m_file.data() + pos);
    const std::size_t start = pos + 2;
    if (length < 1 || length > end - start || std::size_t(m_file[start]) + 1 > length)
        throw ClassicFileDamaged(pos);
    CString label;
    label.resize(m_file[start]);
    for (std::size_t i = 0; i < label.size(); ++i)
        label[i] = char(ClassicReadChar(m_file[start + 1 + i]));
    pos = start + length;
    auto* dim = dynamic_cast<CVQAssocDim*>(object);
    if (!dim)
        return;
    dim->m_format.m_label = label;
    // The label is the text the dimension shows.
    if (!m_state.dimensions.empty() && m_state.dimensions.back().dimension == dim) {
        NativeLayerState::PendingDimension& pending = m_state.dimensions.back();
        pending.value = label;
        pending.tolerance1.clear();
        pending.tolerance2.clear();
    }
}

void S55Parser::SkipBlock(std::size_t& pos, std::size_t end)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(m_file.data() + pos);
    if (length > end - pos - 2)
        throw ClassicFileDamaged(pos);
    pos += 2 + length;
}

std::vector<BYTE> S55Parser::ReadPropertyBlock(std::size_t& pos, std::size_t end)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(m_file.data() + pos);
    if (length > end - pos - 2)
        throw ClassicFileDamaged(pos);
    std::vector<BYTE> sets = ReadRunCharSets(m_file.subspan(pos + 2, length), pos + 2);
    pos += 2 + length;
    return sets;
}

void S55Parser::Finish(CVQShape& object, const NativeShapeHead& head, const RecordImage& record, bool penStyleInHead)
{
    PenModel pen;
    m_context.ImportNativePen(record, 18, pen);
    pen.m_flags = BYTE(pen.m_flags & 0x3F);
    if (penStyleInHead) {
        if (head.flags & NativeHeadFlag::kPenStyle6)
            pen.m_flags |= 0x40;
        if (head.flags & NativeHeadFlag::kPenStyle7)
            pen.m_flags |= 0x80;
    }
    object.CopyPenModelFrom(pen);
    if (object.IsKindOf(RUNTIME_CLASS(CVQFillShape))) {
        FillModel fill;
        m_context.ImportNativeFill(record, 42, fill);
        object.SetFillModel(fill);
    }
    object.m_locked = (head.flags & NativeHeadFlag::kLocked) ? 1 : 0;
    object.m_rotation = NormalizeFixedAngle(head.rotation);
    object.UpdateExtents();
    RestoreWrittenDatum(object, (head.flags & NativeHeadFlag::kDatumCentre) != 0, (head.flags & NativeHeadFlag::kDatumCustom) != 0,
                        head.datum);
}

void S55Parser::JoinOutlines(std::unordered_map<const CVQShape*, bool>& dropped)
{
    for (const NativeLayerState::Outline& entry : m_state.outlines) {
        const auto list = m_state.parts.find(entry.id);
        if (list == m_state.parts.end() || list->second.empty()) {
            // An outline of no parts is no object.
            dropped[entry.outline] = true;
            continue;
        }
        // A part that never continues the path stays an object of its own.
        const CEdge* lead = entry.outline->JoinParts(list->second, [&](CVQShape* part) { dropped[part] = true; });
        // An outline that took no edge would draw nothing and write nothing.
        if (entry.outline->Edges().empty()) {
            dropped[entry.outline] = true;
            continue;
        }
        entry.outline->RunFrom(entry.start, lead);
        entry.outline->UpdateExtents();
        // A datum at the centre is the centre of the edges now there.
        if (entry.flags & NativeHeadFlag::kDatumCentre)
            entry.outline->SetDatumCode(CVQShape::kDatumCenter);
    }
    // What went is no owner for a label.
    if (!dropped.empty())
        std::erase_if(m_state.byId, [&](const auto& item) { return dropped.count(item.second) != 0; });
}

void S55Parser::AssembleGroups(std::unordered_map<const CVQShape*, bool>& dropped)
{
    if (m_state.groups.empty())
        return;
    std::unordered_map<const CVQShape*, std::size_t> positions;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        positions.emplace(m_objects[i].object.get(), i);
    // In file order, so that a group inside another is complete before the
    // outer one takes it. A group takes only objects whose records came
    // before its own, as the writer puts them: no group can end up inside
    // itself, however the identifiers of a damaged file run.
    for (const NativeLayerState::Group& entry : m_state.groups) {
        const std::size_t at = positions.at(entry.group);
        const auto list = m_members.find(entry.id);
        std::vector<CVQShape*> taken;
        if (list != m_members.end()) {
            for (const std::size_t member : list->second) {
                ReadObject& read = m_objects[member];
                if (member >= at || !read.object || dropped.count(read.object.get()))
                    continue;
                taken.push_back(read.object.release());
            }
        }
        // Each goes to the head: the first written (the last member) ends
        // at the tail, as it was.
        entry.group->AddMembers(taken);
        if (taken.empty()) {
            dropped[entry.group] = true;
            continue;
        }
        m_nesting.Add(*entry.group);
        entry.group->UpdateExtentsFromMembers();
        if (entry.group->m_datumCode == CVQShape::kDatumCenter)
            entry.group->SetDatumCode(CVQShape::kDatumCenter);
        m_drawing->groups.push_back(entry.group);
    }
}

void S55Parser::AssembleLayer(CLayer& layer)
{
    // Owners of labels and dimension texts, now that every object of the
    // layer is there. A label whose owner is missing, is a label itself or
    // has a label already goes.
    std::unordered_map<const CVQShape*, bool> dropped;
    JoinOutlines(dropped);
    for (const NativeLayerState::PendingLabel& pending : m_state.labels) {
        if (!pending.label)
            continue;
        const auto owner = m_state.byId.find(pending.ownerId);
        CVQShape* target = owner == m_state.byId.end() ? nullptr : owner->second;
        const bool fits = target && target != pending.label && !target->IsKindOf(RUNTIME_CLASS(CVQDimStr))
                          && !target->GetAttachedLabel()
                          && (pending.area || IsShapeOfClass(*target, "CVQDimLine"));
        if (!fits) {
            dropped[pending.label] = true;
            continue;
        }
        target->SetAttachedLabel(pending.label);
        m_drawing->labels.emplace_back(pending.label, pending.value);
    }

    // The links of the layer's objects, by the numbers their records had.
    std::unordered_map<std::int32_t, CVQShape*> byNumber;
    for (const ReadObject& read : m_objects) {
        if (!dropped.count(read.object.get()))
            byNumber.emplace(read.linkNumber, read.object.get());
    }
    // Each link is looked up by its object's number, so a layer costs its
    // own objects and links whatever the rest of the file holds; the links
    // keep their file order.
    if (m_linksByNumber.empty() && !m_links.empty()) {
        for (std::size_t i = 0; i < m_links.size(); ++i)
            m_linksByNumber.emplace(m_links[i]->m_number, i);
    }
    AttachClassicLinks(layer, m_links, m_linksByNumber, byNumber);

    AssembleGroups(dropped);
    for (NativeLayerState::PendingDimension& pending : m_state.dimensions) {
        if (!dropped.count(pending.dimension))
            m_drawing->dimensions.push_back(std::move(pending));
    }

    // The last record read is the frontmost object.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if (!it->object || dropped.count(it->object.get()))
            continue;
        layer.m_shapes.Add(it->object.release());
    }
    m_objects.clear();
}

// ---- giving the drawing to the document

// The file's pattern elements into the document's pattern table, as the
// plan says.
void TakePatterns(S55Drawing& d, CSolvaneDoc& doc)
{
    const PatternPlan& plan = d.patterns;
    for (std::size_t e = 1; e < d.patternElements.size(); ++e) {
        Dib held;
        const Dib* picture = PictureToTake(d.patternElements, d.heldPatterns, e, doc, held);
        if (!picture)
            continue;
        const int index = plan.index[e];
        if (e <= std::size_t(kReplacedPatterns)) {
            if (doc.m_patterns[size_t(index)].SetFromDib(*picture))
                doc.RehashPattern(index);
            doc.m_patternCount = std::max(doc.m_patternCount, index + 1);
            continue;
        }
        if (!plan.append[e])
            continue;
        // A picture that cannot be packed still takes its entry, so that the
        // entries after it stay where the paints expect them.
        if (doc.AddPattern(*picture) != index) {
            doc.m_patterns[size_t(index)].Free();
            doc.m_patternHashes[size_t(index)] = 0;
        }
        doc.m_patternCount = index + 1;
    }
    doc.m_patternCount = std::max(doc.m_patternCount, plan.count);
}

// The fill items: the file's own list, its pattern items naming the entries
// their patterns took; without one, an item for every pattern of the table
// in order and then for every gradient.
void TakeItems(S55Drawing& d, CSolvaneDoc& doc)
{
    doc.m_packedItems.clear();
    if (!d.items) {
        doc.m_packedItems.reserve(size_t(doc.m_patternCount + doc.m_gradientCount));
        for (int i = 0; i < doc.m_patternCount; ++i)
            doc.AppendPackedItem(CPackedItem::kPattern, i);
        for (int i = 0; i < doc.m_gradientCount; ++i)
            doc.AppendPackedItem(CPackedItem::kGradient, i);
        return;
    }
    doc.m_packedItems.resize(d.items->size());
    for (std::size_t i = 0; i < d.items->size(); ++i) {
        const FillItemEntry& entry = (*d.items)[i];
        CPackedItem& item = doc.m_packedItems[i];
        item.SetKind(entry.kind);
        int index = -1;
        const std::size_t element = std::size_t(entry.tableIndex) + 1;
        if (entry.kind == CPackedItem::kPattern && entry.tableIndex >= 0 && element < d.patterns.index.size())
            index = d.patterns.index[element];
        else if (entry.kind == CPackedItem::kGradient && entry.tableIndex >= 0 && entry.tableIndex < doc.m_gradientCount)
            index = entry.tableIndex;
        item.SetTableEntry(&doc, index);
    }
}

void LayOutLabels(S55Drawing& d, CSolvaneDoc& doc)
{
    ClassicPendingTexts texts{std::move(d.labels), std::move(d.dimensions), std::move(d.groups)};
    LayOutClassicTexts(texts, doc);
}

void Apply(S55Drawing& d, CSolvaneDoc& doc)
{
    doc.BeginReadDrawing(true);
    ApplyNativeFileHeader(d.header, doc);
    if (d.dashes)
        doc.m_dashTable = *d.dashes;
    if (d.palette)
        doc.SetPaletteEntries(d.palette->data(), int(d.palette->size()));

    TakePatterns(d, doc);
    if (d.gradients) {
        for (std::size_t i = 0; i < d.gradients->size(); ++i)
            doc.m_gradients[i] = (*d.gradients)[i];
        doc.m_gradientCount = int(d.gradients->size());
    }
    TakeItems(d, doc);
    ReadDrawingParts parts;
    parts.savedViews = std::move(d.views);
    parts.reports = std::move(d.reports);
    parts.layers = std::move(d.layers);
    parts.activeLayer = d.activeLayer;
    parts.fieldNames = d.fieldNames;
    doc.TakeReadDrawing(parts);
    LayOutLabels(d, doc);

    doc.FinishReadDrawing(ReadDrawingFinish{.scroll = d.scroll});
}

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
    std::unique_ptr<S55Drawing> drawing;
    if (!ParseClassicFile([&] { drawing = S55Parser(bytes, doc, removeLinks).Parse(); }, problem))
        return false;
    Apply(*drawing, doc);
    return true;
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
