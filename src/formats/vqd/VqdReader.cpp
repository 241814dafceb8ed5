// Reading a .vqd drawing. The whole file is taken apart first, without
// touching the document: the header, every resource, and every layer's
// records, each checked against the bytes there are and turned into
// objects on layers of their own. Only a file that held together all the
// way is then given to the document, which a refused file leaves as it
// was. A classic drawing of another version or type goes to the .s55
// reader.

#include "formats/vqd/VqdFile.h"
#include "formats/vq60/VQ60File.h"

#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/classic/ClassicLabelLayout.h"
#include "formats/classic/ClassicLinks.h"
#include "formats/classic/ClassicReading.h"
#include "formats/classic/ClassicPlacement.h"
#include "formats/classic/ClassicPixMaps.h"
#include "formats/classic/ClassicReports.h"
#include "formats/classic/ClassicResources.h"
#include "formats/classic/PatternEntry.h"
#include "formats/classic/S55File.h"
#include "formats/classic/S55Header.h"
#include "formats/vqd/VqdHeader.h"
#include "formats/vqd/VqdKindRecords.h"
#include "formats/vqd/VqdRecords.h"
#include "model/LinkVertex.h"
#include "model/PatternRefs.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQFillShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/BitmapTable.h"
#include "platform/CodePage.h"
#include "platform/WholeFile.h"
#include "document/VQReport.h"
#include "document/SavedView.h"


#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::size_t kMinRecordSize = 2 + kVqdHeadSize;
constexpr int kMetricShiftAbove = 20;
constexpr std::size_t kBitmapIndexEntrySize = 12;

struct BitmapIndexEntry {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool pixMap = true;
};

// A drawing taken apart, waiting to be given to a document.
struct VqdDrawing {
    NativeFileHeader header;
    std::optional<DashTable> dashes;
    std::optional<std::vector<PALETTEENTRY>> palette;
    // The picture of each element of the file's pattern list (element 0 is
    // no pattern).
    std::vector<std::optional<Dib>> patternElements;
    // The first elements left without pictures: the document holds those
    // very patterns at their positions.
    HeldPatterns heldPatterns;
    // The patterns among the first 71 that the objects use and no fill item
    // names yet, in the order their items are to be appended.
    std::vector<int> newItems;
    std::vector<std::unique_ptr<CSavedView>> views;
    std::vector<std::unique_ptr<CVQReport>> reports;
    std::vector<std::unique_ptr<CLayer>> layers;
    int activeLayer = 0;
    std::array<CString, 4> fieldNames;
    // Texts to lay out once the document's mapper is there.
    ClassicPendingTexts texts;
    POINT scroll{};
};

class VqdParser {
public:
    VqdParser(std::span<const BYTE> file, CSolvaneDoc& doc, bool removeLinks)
        : m_file(file), m_doc(doc), m_removeLinks(removeLinks)
    {
    }

    std::unique_ptr<VqdDrawing> Parse();

private:
    struct ReadObject {
        std::unique_ptr<CVQShape> object;   // empty once a group took it, or gone
        CVQShape* shape;                    // the object, wherever it went
        std::int32_t linkNumber;
        VqdShapeHead head;
    };

    void ReadPatterns();
    void ReadBitmapIndex();
    void ReadLayer(const LayerInfoEntry& entry);
    void ReadRecord(std::size_t& pos, std::size_t end);
    std::unique_ptr<CVQShape> MakeBitmap(const VqdRecordReader::BitmapRecord& placed, const RecordImage& record);
    void ReadInfoBlock(std::size_t& pos, std::size_t end, CVQShape* object);
    void SkipBlock(std::size_t& pos, std::size_t end);
    void Finish(CVQShape& object, const VqdShapeHead& head, const RecordImage& record, bool penStyleInHead);
    static void Place(CVQShape& object, const VqdShapeHead& head);
    // Gives the compound outlines their parts' edges; the parts joined and
    // the outlines without parts are dropped.
    void JoinOutlines();
    // Gives labels and dimension lines' texts to their owners; a text whose
    // owner is not there (or cannot take it) is dropped.
    void AttachLabels();
    // Drops the groups that will take no member (their members all went, or
    // none came before them), so that no label is given to one.
    void DropEmptyGroups();
    void AssembleGroups();
    void AssembleLayer(CLayer& layer);

    std::span<const BYTE> m_file;
    CSolvaneDoc& m_doc;   // read only: nothing of it changes while the file is taken apart
    bool m_removeLinks;
    ClassicResourceBlock m_block;
    VqdReadContext m_context;
    std::vector<BitmapIndexEntry> m_bitmaps;
    std::unique_ptr<VqdDrawing> m_drawing;

    std::vector<std::unique_ptr<CLinkVertex>> m_links;
    std::unordered_multimap<std::int32_t, std::size_t> m_linksByNumber;
    std::int32_t m_shapeNumber = 0;

    // The layer being read: its objects in file order (the last is the
    // frontmost).
    std::vector<ReadObject> m_objects;
    // What the layer's records leave for its end, and the objects that go
    // when it ends (parts joined into their outlines, texts without owner).
    NativeLayerState m_state;
    std::unordered_set<const CVQShape*> m_dropped;
    CGroupNestingCount m_nesting;
    RecordImage m_record;
};

std::unique_ptr<VqdDrawing> VqdParser::Parse()
{
    m_drawing = std::make_unique<VqdDrawing>();
    VqdDrawing& d = *m_drawing;
    if (m_file.size() < kVqdFileHeaderSize)
        throw ClassicFileDamaged(m_file.size());
    m_block.Open(m_file, kVqdFileHeaderSize);
    const std::size_t dataEnd = std::size_t(m_block.Start());

    namespace R = ClassicResourceType;
    if (const ClassicResource* fonts = m_block.Find(R::kFontNames, 1))
        ParseFontNames(*fonts, m_context.m_classic);
    d.palette = ReadClassicPalette(m_block, m_doc, m_context.m_palette);
    m_context.m_classic.m_palette = m_context.m_palette;
    ReadPatterns();
    ReadBitmapIndex();

    RecordImage header;
    header.Assign(m_file.data(), kVqdFileHeaderSize, 0);
    ByteSwapCursor(header).SwapFileHeader();
    d.header = ParseVqdFileHeader(header, m_context);
    d.scroll = d.header.scroll;
    const bool english = IsEnglishUnitCode(d.header.unitCode);

    const ClassicResource* layerList = m_block.Find(R::kLayerList, 0);
    if (!layerList)
        throw ClassicFileDamaged(m_block.Start());
    const std::vector<LayerInfoEntry> entries = ParseLayerList(*layerList);
    if (entries.empty())
        throw ClassicFileDamaged(layerList->dataOffset);

    if (const ClassicResource* dashes = m_block.Find(R::kDashes, 128))
        d.dashes = ParseDashTable(*dashes);
    if (const ClassicResource* views = m_block.Find(R::kSavedViews, 1))
        d.views = ParseSavedViews(*views);
    d.reports = ParseReports(m_block, m_context.m_classic);
    if (!m_removeLinks) {
        ReadClassicLinkResources(m_block, m_links);
        for (std::size_t i = 0; i < m_links.size(); ++i)
            m_linksByNumber.emplace(m_links[i]->m_number, i);
    }

    for (std::size_t t = 0; t < entries.size(); ++t) {
        const LayerInfoEntry& entry = entries[t];
        const ULONGLONG entryOffset = layerList->dataOffset + ClassicListHeader::kSize + t * LayerInfoEntry::kSize;
        if (std::uint64_t(entry.offset) + entry.length > dataEnd || entry.offset < kVqdFileHeaderSize)
            throw ClassicFileDamaged(entryOffset + 26);
        ReadLayer(entry);
        CLayer& layer = *d.layers.back();
        int scale = entry.scaleIndex;
        if (!english && scale > kMetricShiftAbove + 1)
            --scale;
        if (scale < 1 || scale > ScaleTableLast(english))
            throw ClassicFileDamaged(entryOffset + 18);
        layer.m_scaleIndex = scale;
        ApplyClassicLayerEntry(layer, entry);
        if (entry.flags & LayerInfoEntry::kActive)
            d.activeLayer = int(t);
    }

    // The field names follow the last layer's block.
    d.fieldNames = ReadClassicFieldNames(m_file, entries.back(), dataEnd);
    d.newItems = std::move(m_context.m_newItems);
    return std::move(m_drawing);
}

void VqdParser::ReadPatterns()
{
    m_context.m_doc = &m_doc;
    // Element n is pattern number n. Numbers the list leaves without a
    // picture and that name one of the document's first patterns take the
    // document's pattern.
    m_drawing->heldPatterns = FactoryPatternsHeld(m_doc);
    m_drawing->patternElements = ParsePatternResources(m_block, &m_drawing->heldPatterns);
    const auto& elements = m_drawing->patternElements;
    const std::size_t count = std::max<std::size_t>(elements.size(), kVqdDocumentPatternNumbers + 1);
    m_context.m_patterns.assign(count, nullptr);
    m_context.m_named.reset();
    for (std::size_t n = 1; n < count; ++n) {
        const bool documents = n <= std::size_t(kVqdDocumentPatternNumbers);
        if (n < elements.size() && elements[n]) {
            m_context.m_patterns[n] = &*elements[n];
            if (documents)
                m_context.m_named.set(n);
        } else if (documents && m_drawing->heldPatterns.Holds(n)) {
            m_context.m_named.set(n);
        } else if (documents && int(n) <= m_doc.m_patternCount) {
            Dib dib;
            if (m_doc.m_patterns[n - 1].Unpack(dib))
                m_context.m_named.set(n);
        }
    }
}

void VqdParser::ReadBitmapIndex()
{
    const ClassicResource* list = m_block.Find(ClassicResourceType::kBitmapList, 0);
    if (!list)
        return;
    const ClassicListHeader head = ClassicListHeader::Parse(*list);
    const std::span<const BYTE> elements = ClassicListElements(*list, head, kBitmapIndexEntrySize);
    m_bitmaps.reserve(head.count);
    for (std::size_t i = 0; i < head.count; ++i) {
        const BYTE* e = elements.data() + kBitmapIndexEntrySize * i;
        m_bitmaps.push_back(BitmapIndexEntry{GetBE32(e), GetBE32(e + 4), e[10] != 0});
    }
}

void VqdParser::ReadLayer(const LayerInfoEntry& entry)
{
    m_drawing->layers.push_back(std::make_unique<CLayer>());
    CLayer& layer = *m_drawing->layers.back();
    m_objects.clear();
    m_state = NativeLayerState();
    m_dropped.clear();
    if (entry.recordCount != 0) {
        if (entry.length < 4 || entry.recordCount > (entry.length - 4) / kMinRecordSize)
            throw ClassicFileDamaged(entry.offset);
        m_objects.reserve(entry.recordCount);
        std::size_t pos = std::size_t(entry.offset) + 4;
        const std::size_t end = std::size_t(entry.offset) + entry.length;
        for (std::uint32_t i = 0; i < entry.recordCount; ++i)
            ReadRecord(pos, end);
    }
    JoinOutlines();
    AttachLabels();
    for (NativeLayerState::PendingDimension& pending : m_state.dimensions) {
        if (!m_dropped.count(pending.dimension))
            m_drawing->texts.dimensions.push_back(std::move(pending));
    }
    AssembleGroups();
    AssembleLayer(layer);
}

void VqdParser::ReadRecord(std::size_t& pos, std::size_t end)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(m_file.data() + pos);
    pos += 2;
    if (length < kVqdHeadSize || length > end - pos)
        throw ClassicFileDamaged(pos - 2);
    m_record.Assign(m_file.data() + pos, length, pos);
    pos += length;
    ByteSwapCursor(m_record).SwapShapeHeader();
    const VqdShapeHead head = VqdShapeHead::From(m_record);
    const std::int32_t number = m_shapeNumber++;

    std::unique_ptr<CVQShape> object;
    std::int32_t linkNumber = number;
    CVQText* text = nullptr;
    const VqdReaderRow* row = FindVqdReader(head.kind);
    if (row) {
        VqdRecordReader reader(m_record, head, m_context, m_state, number);
        object = row->read(reader);
        if (reader.m_bitmap)
            object = MakeBitmap(*reader.m_bitmap, m_record);
        if (reader.m_linkNumber >= 0)
            linkNumber = reader.m_linkNumber;
        text = reader.m_text;
    }

    // A dimension's label text follows its record when the format
    // announces it.
    if (row && row->labelBlock && m_record.Get32(44 + ClassicDim::kLabelFlagAt) != 0) {
        auto* dim = dynamic_cast<CVQAssocDim*>(object.get());
        NativeLayerState::PendingDimension* pending = nullptr;
        if (dim && !m_state.dimensions.empty() && m_state.dimensions.back().dimension == dim)
            pending = &m_state.dimensions.back();
        ReadClassicDimensionLabel(m_file, pos, end, dim, pending);
    }
    if (head.infoWord != 0)
        ReadInfoBlock(pos, end, object.get());
    std::vector<BYTE> runCharSets;
    if (head.areaLabelWord != 0) {
        if (text)
            runCharSets = ReadVqdRunCharSets(m_file, pos, end);
        else
            SkipBlock(pos, end);
    }
    // A text's body follows its blocks.
    if (text) {
        ReadVqdTextBody(m_file, pos, end, *text, runCharSets, m_context);
        // A text without characters is no object (none is ever written).
        if (text->GetBody().IsEmpty())
            object.reset();
    }
    if (!object)
        return;
    Finish(*object, head, m_record, row->penStyleInHead);
    if (!IsGroupShape(*object))
        Place(*object, head);
    // A part of a compound outline waits for the layer's end to join its
    // outline; only the kinds an outline's edges make can be parts, and a
    // closed one stays an object of its own.
    VqdShapeHead kept = head;
    const bool part = row->outlinePartInHead && (head.flags & VqdHeadFlag::kCompoundPart);
    if (head.enclosingId != 0 && part && IsOutlinePartClass(*object))
        m_state.parts[head.enclosingId].push_back(object.get());
    else if (part)
        kept.enclosingId = 0;
    m_state.byId.emplace(head.id, object.get());
    CVQShape* shape = object.get();
    m_objects.push_back(ReadObject{std::move(object), shape, linkNumber, kept});
}

std::unique_ptr<CVQShape> VqdParser::MakeBitmap(const VqdRecordReader::BitmapRecord& placed,
                                                const RecordImage& record)
{
    if (placed.index >= m_bitmaps.size())
        throw ClassicFileDamaged(record.FileOffset() + 92);
    const BitmapIndexEntry& entry = m_bitmaps[placed.index];
    std::optional<Dib> image = ParseBitmapBlock(m_file, entry.offset, entry.length, entry.pixMap);
    // A picture of a depth no reader takes leaves no object.
    if (!image || image->IsEmpty())
        return nullptr;
    // The source rectangle is kept within the picture; one that holds no
    // pixel of it takes the whole picture.
    const LONG width = image->Width();
    const LONG height = image->Height();
    RECT source = placed.source;
    source.left = std::clamp<LONG>(source.left, 0, width);
    source.right = std::clamp<LONG>(source.right, 0, width);
    source.top = std::clamp<LONG>(source.top, 0, height);
    source.bottom = std::clamp<LONG>(source.bottom, 0, height);
    if (source.left >= source.right || source.top >= source.bottom)
        source = RECT{0, 0, width, height};
    return std::make_unique<CVQBitmap>(source, placed.destination, BitmapTable::Add(std::move(*image)));
}

void VqdParser::ReadInfoBlock(std::size_t& pos, std::size_t end, CVQShape* object)
{
    ReadClassicInfoBlock(m_file, pos, end, object);
}

void VqdParser::SkipBlock(std::size_t& pos, std::size_t end)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(m_file.data() + pos);
    if (length > end - pos - 2)
        throw ClassicFileDamaged(pos);
    pos += 2 + length;
}

void VqdParser::Finish(CVQShape& object, const VqdShapeHead& head, const RecordImage& record, bool penStyleInHead)
{
    PenModel pen;
    m_context.ImportPen(record, 18, pen);
    pen.m_flags = BYTE(pen.m_flags & 0x3F);
    if (penStyleInHead && (head.flags & VqdHeadFlag::kPenStyle6))
        pen.m_flags |= 0x40;
    if (penStyleInHead && (head.flags & VqdHeadFlag::kPenStyle7))
        pen.m_flags |= 0x80;
    object.CopyPenModelFrom(pen);
    if (object.IsKindOf(RUNTIME_CLASS(CVQFillShape))) {
        FillModel fill;
        m_context.ImportFill(record, 40, fill);
        object.SetFillModel(fill);
    }
    object.m_locked = (head.flags & VqdHeadFlag::kLocked) ? 1 : 0;
    object.m_rotation = NormalizeFixedAngle(head.rotation);
}

void VqdParser::Place(CVQShape& object, const VqdShapeHead& head)
{
    // A group's members are in place already, its groups among them.
    if (IsGroupShape(object))
        static_cast<CVQGroupShape&>(object).UpdateExtentsFromMembers();
    else
        object.UpdateExtents();
    RestoreWrittenDatum(object, (head.flags & VqdHeadFlag::kDatumCentre) != 0, (head.flags & VqdHeadFlag::kDatumCustom) != 0,
                        head.datum);
}

void VqdParser::JoinOutlines()
{
    for (const NativeLayerState::Outline& entry : m_state.outlines) {
        const auto list = m_state.parts.find(entry.id);
        if (list == m_state.parts.end() || list->second.empty()) {
            // An outline of no parts is no object.
            m_dropped.insert(entry.outline);
            continue;
        }
        // A part that never continues the path stays an object of its own.
        const CEdge* lead = entry.outline->JoinParts(list->second, [&](CVQShape* part) { m_dropped.insert(part); });
        // An outline that took no edge would draw nothing and write nothing.
        if (entry.outline->Edges().empty()) {
            m_dropped.insert(entry.outline);
            continue;
        }
        entry.outline->RunFrom(entry.start, lead);
        entry.outline->UpdateExtents();
        // A datum at the centre is the centre of the edges now there.
        if (entry.flags & VqdHeadFlag::kDatumCentre)
            entry.outline->SetDatumCode(CVQShape::kDatumCenter);
    }
    // What went is no owner for a label.
    if (!m_dropped.empty())
        std::erase_if(m_state.byId, [&](const auto& item) { return m_dropped.count(item.second) != 0; });
}

void VqdParser::DropEmptyGroups()
{
    // The same claims as AssembleGroups makes: a member goes to the first
    // group of its enclosing identifier, when that group's record follows.
    std::unordered_map<std::uint32_t, std::size_t> groups;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (IsGroupShape(*m_objects[i].object))
            groups.emplace(m_objects[i].head.id, i);
    }
    if (groups.empty())
        return;
    std::vector<bool> filled(m_objects.size(), false);
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const ReadObject& read = m_objects[i];
        CVQShape* object = read.object.get();
        if (IsGroupShape(*object) && !filled[i])
            m_dropped.insert(object);
        if (m_dropped.count(object) || read.head.enclosingId == 0)
            continue;
        const auto group = groups.find(read.head.enclosingId);
        if (group != groups.end() && group->second > i)
            filled[group->second] = true;
    }
    std::erase_if(m_state.byId, [&](const auto& item) { return m_dropped.count(item.second) != 0; });
}

void VqdParser::AttachLabels()
{
    // Now that every object of the layer is there. A label whose owner is
    // missing or gone, is a label itself, has a label already or was taken
    // by an earlier label goes. A label that goes may leave its group
    // without members, and a group that goes is no owner: so the choice is
    // made again until nothing more goes, before any label is given.
    std::vector<CVQShape*> owners(m_state.labels.size(), nullptr);
    bool changed = true;
    while (changed) {
        changed = false;
        DropEmptyGroups();
        std::unordered_set<const CVQShape*> taken;
        for (std::size_t i = 0; i < m_state.labels.size(); ++i) {
            const NativeLayerState::PendingLabel& pending = m_state.labels[i];
            owners[i] = nullptr;
            if (!pending.label || m_dropped.count(pending.label))
                continue;
            const auto owner = m_state.byId.find(pending.ownerId);
            CVQShape* target = owner == m_state.byId.end() ? nullptr : owner->second;
            const bool fits = target && !m_dropped.count(target) && target != pending.label
                              && !target->IsKindOf(RUNTIME_CLASS(CVQDimStr)) && !target->GetAttachedLabel()
                              && !taken.count(target) && (pending.area || IsShapeOfClass(*target, "CVQDimLine"));
            if (!fits) {
                m_dropped.insert(pending.label);
                changed = true;
                continue;
            }
            taken.insert(target);
            owners[i] = target;
        }
    }
    for (std::size_t i = 0; i < m_state.labels.size(); ++i) {
        if (!owners[i])
            continue;
        const NativeLayerState::PendingLabel& pending = m_state.labels[i];
        owners[i]->SetAttachedLabel(pending.label);
        m_drawing->texts.labels.emplace_back(pending.label, pending.value);
    }
}

void VqdParser::AssembleGroups()
{
    // Each member names its group; a group takes the members whose records
    // came before its own (so no group can end up inside itself), in file
    // order, each at the head of its list: the writer wrote them from the
    // list's tail to its head.
    std::unordered_map<std::uint32_t, std::size_t> groups;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (IsGroupShape(*m_objects[i].object))
            groups.emplace(m_objects[i].head.id, i);
    }
    // What went at the layer's end is no member.
    for (ReadObject& read : m_objects) {
        if (read.object && m_dropped.count(read.object.get())) {
            read.object.reset();
            read.shape = nullptr;
        }
    }
    if (groups.empty())
        return;
    std::unordered_map<std::size_t, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const std::uint32_t enclosing = m_objects[i].head.enclosingId;
        if (enclosing == 0)
            continue;
        const auto group = groups.find(enclosing);
        if (group != groups.end() && group->second > i)
            members[group->second].push_back(i);
    }
    for (std::size_t g = 0; g < m_objects.size(); ++g) {
        ReadObject& read = m_objects[g];
        if (!read.object || !IsGroupShape(*read.object))
            continue;
        auto& group = static_cast<CVQGroupShape&>(*read.object);
        if (const auto list = members.find(g); list != members.end()) {
            std::vector<CVQShape*> taken;
            for (const std::size_t m : list->second) {
                // A member an earlier group took, or an empty group that
                // went, is not there to take.
                if (m_objects[m].object)
                    taken.push_back(m_objects[m].object.release());
            }
            group.AddMembers(taken);
        }
        if (group.GetMembers().empty()) {
            read.object.reset();
            read.shape = nullptr;
            continue;
        }
        m_nesting.Add(group);
        Place(group, read.head);
        m_drawing->texts.groups.push_back(&group);
    }
}

void VqdParser::AssembleLayer(CLayer& layer)
{
    // The links of the layer's objects, by the numbers their records had;
    // members of groups are among them. (A file without links has none to
    // look for.)
    std::unordered_map<std::int32_t, CVQShape*> byNumber;
    if (!m_linksByNumber.empty()) {
        std::unordered_map<const CVQShape*, std::int32_t> numberOf;
        for (const ReadObject& read : m_objects) {
            if (read.shape)
                numberOf.emplace(read.shape, read.linkNumber);
        }
        const auto collect = [&](auto&& self, CVQShape* shape) -> void {
            if (const auto it = numberOf.find(shape); it != numberOf.end())
                byNumber.emplace(it->second, shape);
            if (IsGroupShape(*shape)) {
                for (CVQShape* member : static_cast<CVQGroupShape*>(shape)->GetMembers())
                    self(self, member);
            }
        };
        for (const ReadObject& read : m_objects) {
            if (read.object)
                collect(collect, read.object.get());
        }
    }
    AttachClassicLinks(layer, m_links, m_linksByNumber, byNumber);

    // The last record read is the frontmost object.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if (it->object)
            layer.m_shapes.Add(it->object.release());
    }
    m_objects.clear();
}

// ---- giving the drawing to the document

// The file's pattern list into the document: elements 1 to 71 replace the
// document's first patterns, and those that no fill item named get their
// items (at the positions the objects took); later elements are found
// among the document's patterns or appended with an item of their own.
void TakePatterns(VqdDrawing& d, CSolvaneDoc& doc)
{
    for (std::size_t e = 1; e < d.patternElements.size() && e <= std::size_t(kVqdDocumentPatternNumbers); ++e) {
        const int index = int(e) - 1;
        Dib held;
        const Dib* picture = PictureToTake(d.patternElements, d.heldPatterns, e, doc, held);
        if (picture && TakePatternEntry(doc, index, *picture))
            doc.m_patternCount = std::max(doc.m_patternCount, index + 1);
    }
    for (const int index : d.newItems)
        doc.AppendPackedItem(CPackedItem::kPattern, index);
    for (std::size_t e = std::size_t(kVqdDocumentPatternNumbers) + 1; e < d.patternElements.size(); ++e) {
        if (d.patternElements[e])
            FindOrAppendPattern(doc, *d.patternElements[e]);
    }
}

void Apply(VqdDrawing& d, CSolvaneDoc& doc)
{
    doc.BeginReadDrawing(true);
    ApplyNativeFileHeader(d.header, doc);
    if (d.dashes)
        doc.m_dashTable = *d.dashes;
    if (d.palette)
        doc.SetPaletteEntries(d.palette->data(), int(d.palette->size()));
    TakePatterns(d, doc);
    ReadDrawingParts parts;
    parts.savedViews = std::move(d.views);
    parts.reports = std::move(d.reports);
    parts.layers = std::move(d.layers);
    parts.activeLayer = d.activeLayer;
    parts.fieldNames = d.fieldNames;
    doc.TakeReadDrawing(parts);
    LayOutClassicTexts(d.texts, doc);

    doc.FinishReadDrawing(ReadDrawingFinish{.scroll = d.scroll});
}

bool StartsWith(std::span<const BYTE> bytes, const char (&text)[5])
{
    return bytes.size() >= 4 && std::equal(text, text + 4, bytes.begin());
}

} // namespace

bool ReadVQD(CSolvaneDoc& doc, std::span<const BYTE> bytes, bool removeLinks, FileProblem& problem)
{
    if (bytes.empty()) {
        problem = FileProblem(FileProblem::Cause::Empty);
        return false;
    }
    if (StartsWith(bytes, "VQ60"))
        return ReadVQ60(doc, bytes, problem);
    if (bytes.size() < 8 || (GetBE32(bytes.data()) != kClassicSignature && GetBE32(bytes.data()) != kClassicSignatureOld)) {
        problem = FileProblem(FileProblem::Cause::NotADrawing);
        return false;
    }
    if (GetBE16(bytes.data() + 4) != kClassicVersion || GetBE16(bytes.data() + 6) != kVqdFileType)
        return ReadS55(doc, bytes, removeLinks, problem);

    std::unique_ptr<VqdDrawing> drawing;
    if (!ParseClassicFile([&] { drawing = VqdParser(bytes, doc, removeLinks).Parse(); }, problem))
        return false;
    try {
        Apply(*drawing, doc);
    } catch (const CException&) {
        // A pattern table too full to take the file's patterns: what is in
        // the document stays, the refusal says the file could not be taken.
        problem = FileProblem(FileProblem::Cause::Damaged);
        return false;
    }
    return true;
}

bool ReadVQDFile(CSolvaneDoc& doc, const QString& path, bool removeLinks, FileProblem& problem)
{
    QByteArray bytes;
    // The .vq60 and .s55 drawings this reader passes on are looked at as
    // their own readers look at them.
    const auto check = [](const FileEnds& ends, FileProblem& refusal) -> std::optional<unsigned long long> {
        if (IsVQ60FileStart(ends.head))
            return VQ60FileExtent(ends, refusal);
        const bool s55 = ends.head.size() >= 8 && GetBE16(ends.head.data() + 6) == kS55FileType;
        return s55 ? ClassicFileExtent(ends, kS55FileType, kNativeFileHeaderSize, refusal)
                   : ClassicFileExtent(ends, kVqdFileType, kVqdFileHeaderSize, refusal);
    };
    if (!ReadWholeFile(path, bytes, problem, check))
        return false;
    return ReadVQD(doc, FileBytes(bytes), removeLinks, problem);
}
