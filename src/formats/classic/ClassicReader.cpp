// Reading a classic drawing (.s55 or .vqd). The whole file is taken apart
// first, without touching the document: the header, every resource, and
// every layer's records, each checked against the bytes there are and
// turned into objects on layers of their own. Only a file that held
// together all the way is then given to the document, which a refused file
// leaves as it was. What the two layouts do differently is the layout's
// row (ClassicFileReading).

#include "formats/classic/ClassicReader.h"

#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/classic/ClassicLabelLayout.h"
#include "formats/classic/ClassicPlacement.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicReading.h"
#include "formats/classic/ClassicRecordReader.h"
#include "formats/classic/ClassicReports.h"
#include "formats/classic/ClassicResources.h"
#include "formats/classic/ClassicShapeRecords.h"
#include "model/LinkVertex.h"
#include "model/ShapeKinds.h"
#include "model/VQDimStr.h"
#include "model/VQFillShape.h"
#include "model/VQGroupShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/Exceptions.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int kMetricShiftAbove = 20;
constexpr std::size_t kBitmapIndexEntrySize = 12;

// A drawing taken apart, waiting to be given to a document.
struct ClassicDrawing {
    ClassicFileHeader header;
    std::optional<DashTable> dashes;
    std::optional<std::vector<PALETTEENTRY>> palette;
    // The paints, in the layout's numbering, and what they become in the
    // document.
    std::unique_ptr<ClassicPaintReading> paints;
    std::vector<std::unique_ptr<CSavedView>> views;
    std::vector<std::unique_ptr<CVQReport>> reports;
    std::vector<std::unique_ptr<CLayer>> layers;
    int activeLayer = 0;
    std::array<CString, 4> fieldNames;
    // Records passed over whose kind word no writer writes: damage.
    std::size_t damagedKinds = 0;
    // Texts to lay out once the document's mapper is there.
    ClassicPendingTexts texts;
    POINT scroll{};
};

class ClassicParser {
public:
    ClassicParser(std::span<const BYTE> file, const CSolvaneDoc& doc, bool removeLinks, const ClassicFileReading& layout)
        : m_file(file), m_doc(doc), m_removeLinks(removeLinks), m_layout(layout)
    {
    }

    std::unique_ptr<ClassicDrawing> Parse();

private:
    struct ReadObject {
        std::unique_ptr<CVQShape> object;   // empty once a group took it, or gone
        CVQShape* shape;                    // the object, wherever it went
        std::int32_t linkNumber;
        ClassicShapeHead head;
    };

    void ReadBitmapIndex();
    void ReadLayer(const LayerInfoEntry& entry);
    // The record at pos of a layer block ending at end; the blocks after
    // it too. Adds its object, if any, to the layer being read.
    void ReadRecord(std::size_t& pos, std::size_t end);
    void SkipBlock(std::size_t& pos, std::size_t end);
    void Finish(CVQShape& object, const ClassicShapeHead& head, const RecordImage& record, bool penStyleInHead);
    static void Place(CVQShape& object, const ClassicShapeHead& head);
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
    const CSolvaneDoc& m_doc;   // read only: nothing of it changes while the file is taken apart
    bool m_removeLinks;
    const ClassicFileReading& m_layout;
    ClassicResourceBlock m_block;
    ClassicReadContext* m_context = nullptr;   // the paints'
    std::unique_ptr<ClassicDrawing> m_drawing;

    // The links of the whole file, still naming their objects by number,
    // and their positions by the number of the object each link names.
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

std::unique_ptr<ClassicDrawing> ClassicParser::Parse()
{
    m_drawing = std::make_unique<ClassicDrawing>();
    ClassicDrawing& d = *m_drawing;
    d.paints = m_layout.beginPaints();
    m_context = &d.paints->Context();
    const std::size_t headerSize = m_layout.fileHeaderSize;
    if (m_file.size() < headerSize)
        throw ClassicFileDamaged(m_file.size());
    m_block.Open(m_file, headerSize);
    const std::size_t dataEnd = std::size_t(m_block.Start());

    namespace R = ClassicResourceType;
    if (const ClassicResource* fonts = m_block.Find(R::kFontNames, 1))
        ParseFontNames(*fonts, *m_context);
    d.palette = ReadClassicPalette(m_block, m_doc, m_context->m_palette);
    d.paints->ReadResources(m_block, m_doc);
    m_context->m_file = m_file;
    ReadBitmapIndex();

    RecordImage header;
    header.Assign(m_file.data(), headerSize, 0);
    ByteSwapCursor(header).SwapFileHeader();
    d.header = m_layout.parseHeader(header, *m_context);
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
    d.reports = ParseReports(m_block, *m_context);
    if (!m_removeLinks) {
        ReadClassicLinkResources(m_block, m_links);
        for (std::size_t i = 0; i < m_links.size(); ++i)
            m_linksByNumber.emplace(m_links[i]->m_number, i);
    }

    for (std::size_t t = 0; t < entries.size(); ++t) {
        const LayerInfoEntry& entry = entries[t];
        const ULONGLONG entryOffset = layerList->dataOffset + ClassicListHeader::kSize + t * LayerInfoEntry::kSize;
        if (std::uint64_t(entry.offset) + entry.length > dataEnd || entry.offset < headerSize)
            throw ClassicFileDamaged(entryOffset + 26);
        ReadLayer(entry);
        CLayer& layer = *d.layers.back();
        int scale = entry.scaleIndex;
        if (!english && scale > kMetricShiftAbove + 1)
            --scale;
        const bool custom = m_layout.customLayerScale && scale == kCustomScale;
        if (!custom && (scale < 1 || scale > ScaleTableLast(english)))
            throw ClassicFileDamaged(entryOffset + 18);
        layer.m_scaleIndex = scale;
        ApplyClassicLayerEntry(layer, entry);
        if (entry.flags & LayerInfoEntry::kActive)
            d.activeLayer = int(t);
    }

    // The field names follow the last layer's block.
    d.fieldNames = ReadClassicFieldNames(m_file, entries.back(), dataEnd);
    return std::move(m_drawing);
}

void ClassicParser::ReadBitmapIndex()
{
    const ClassicResource* list = m_block.Find(ClassicResourceType::kBitmapList, 0);
    if (!list)
        return;
    const ClassicListHeader head = ClassicListHeader::Parse(*list);
    const std::span<const BYTE> elements = ClassicListElements(*list, head, kBitmapIndexEntrySize);
    m_context->m_bitmaps.reserve(head.count);
    for (std::size_t i = 0; i < head.count; ++i) {
        const BYTE* e = elements.data() + kBitmapIndexEntrySize * i;
        m_context->m_bitmaps.push_back({GetBE32(e), GetBE32(e + 4), e[10] != 0});
    }
}

void ClassicParser::ReadLayer(const LayerInfoEntry& entry)
{
    m_drawing->layers.push_back(std::make_unique<CLayer>());
    CLayer& layer = *m_drawing->layers.back();
    m_objects.clear();
    m_state = NativeLayerState();
    m_dropped.clear();
    if (entry.recordCount != 0) {
        const std::size_t minRecordSize = 2 + m_layout.records.headSize;
        if (entry.length < 4 || entry.recordCount > (entry.length - 4) / minRecordSize)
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

void ClassicParser::ReadRecord(std::size_t& pos, std::size_t end)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(m_file.data() + pos);
    pos += 2;
    if (length < m_layout.records.headSize || length > end - pos)
        throw ClassicFileDamaged(pos - 2);
    m_record.Assign(m_file.data() + pos, length, pos);
    pos += length;
    (ByteSwapCursor(m_record).*m_layout.swapHead)();
    const ClassicShapeHead head = ClassicShapeHead::From(m_record, m_layout.records);
    const std::int32_t number = m_shapeNumber++;
    const auto announced = [&](std::uint32_t word) { return m_layout.blocksAnnouncedByOne ? word == 1 : word != 0; };

    std::unique_ptr<CVQShape> object;
    std::int32_t linkNumber = number;
    const ClassicReaderRow* row = m_layout.findReader(head.kind);
    // A kind this version does not know is passed over; one outside the
    // numbers any version gives its kinds is damage, counted to be told.
    if (!row && !IsClassicKindNumber(head.kind))
        ++m_drawing->damagedKinds;
    if (row) {
        ClassicRecordReader reader(m_record, head, m_layout.records, *m_context, m_state, number);
        object = row->read(reader);
        if (reader.m_linkNumber >= 0)
            linkNumber = reader.m_linkNumber;
    }

    // A dimension's label text follows its record when the format
    // announces it.
    if (row && row->labelBlock && announced(m_record.Get32(m_layout.labelFlagAt))) {
        auto* dim = ShapeAs<CVQAssocDim>(object.get());
        NativeLayerState::PendingDimension* pending = nullptr;
        if (dim && !m_state.dimensions.empty() && m_state.dimensions.back().dimension == dim)
            pending = &m_state.dimensions.back();
        ReadClassicDimensionLabel(m_file, pos, end, dim, pending);
    }
    if (announced(head.infoWord))
        ReadClassicInfoBlock(m_file, pos, end, object.get());
    // A text's property block holds its runs' character sets, which its
    // body, after the blocks, needs.
    const bool textBody = row && row->textBody;
    std::vector<BYTE> runCharSets;
    if (head.areaLabelWord != 0) {
        if (textBody)
            runCharSets = m_layout.readRunCharSets(m_file, pos, end);
        else
            SkipBlock(pos, end);
    }
    if (textBody) {
        auto* text = ShapeAs<CVQText>(object.get());
        if (!m_layout.readTextBody(m_file, pos, end, *m_context, runCharSets, text))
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
    ClassicShapeHead kept = head;
    const bool part = row->outlinePartInHead && (head.flags & ClassicHeadFlag::kCompoundPart);
    if (head.enclosingId != 0 && part && IsOutlinePartClass(*object))
        m_state.parts[head.enclosingId].push_back(object.get());
    else if (part)
        kept.enclosingId = 0;
    m_state.byId.emplace(head.id, object.get());
    CVQShape* shape = object.get();
    m_objects.push_back(ReadObject{std::move(object), shape, linkNumber, kept});
}

void ClassicParser::SkipBlock(std::size_t& pos, std::size_t end)
{
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(m_file.data() + pos);
    if (length > end - pos - 2)
        throw ClassicFileDamaged(pos);
    pos += 2 + length;
}

void ClassicParser::Finish(CVQShape& object, const ClassicShapeHead& head, const RecordImage& record,
                           bool penStyleInHead)
{
    PenModel pen;
    m_context->ImportPen(record, 18, pen);
    pen.m_flags = BYTE(pen.m_flags & 0x3F);
    if (penStyleInHead && (head.flags & ClassicHeadFlag::kPenStyle6))
        pen.m_flags |= 0x40;
    if (penStyleInHead && (head.flags & ClassicHeadFlag::kPenStyle7))
        pen.m_flags |= 0x80;
    object.CopyPenModelFrom(pen);
    if (IsShapeKind<CVQFillShape>(object)) {
        FillModel fill;
        m_context->ImportFill(record, m_layout.records.headSize, fill);
        object.SetFillModel(fill);
    }
    object.m_locked = (head.flags & ClassicHeadFlag::kLocked) ? 1 : 0;
    object.m_rotation = NormalizeFixedAngle(head.rotation);
}

void ClassicParser::Place(CVQShape& object, const ClassicShapeHead& head)
{
    // A group's members are in place already, its groups among them.
    if (IsGroupShape(object))
        static_cast<CVQGroupShape&>(object).UpdateExtentsFromMembers();
    else
        object.UpdateExtents();
    RestoreWrittenDatum(object, (head.flags & ClassicHeadFlag::kDatumCentre) != 0,
                        (head.flags & ClassicHeadFlag::kDatumCustom) != 0, head.datum);
}

void ClassicParser::JoinOutlines()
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
        if (entry.flags & ClassicHeadFlag::kDatumCentre)
            entry.outline->SetDatumCode(CVQShape::kDatumCenter);
    }
    // What went is no owner for a label.
    if (!m_dropped.empty())
        std::erase_if(m_state.byId, [&](const auto& item) { return m_dropped.count(item.second) != 0; });
}

void ClassicParser::DropEmptyGroups()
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

void ClassicParser::AttachLabels()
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
                              && !IsShapeKind<CVQDimStr>(*target) && !target->GetAttachedLabel()
                              && !taken.count(target) && (pending.area || IsShapeKind<CVQDimLine>(*target));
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

void ClassicParser::AssembleGroups()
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

void ClassicParser::AssembleLayer(CLayer& layer)
{
    // The links of the layer's objects, by the numbers their records had;
    // members of groups are among them. (A file without links has none to
    // look for.) Each link is looked up by its object's number, so a layer
    // costs its own objects and links whatever the rest of the file holds;
    // the links keep their file order.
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

void Apply(ClassicDrawing& d, CSolvaneDoc& doc)
{
    doc.BeginReadDrawing(true);
    ApplyClassicFileHeader(d.header, doc);
    if (d.dashes)
        doc.Tables().m_dashTable = *d.dashes;
    if (d.palette)
        doc.SetPaletteEntries(d.palette->data(), int(d.palette->size()));
    d.paints->TakeInto(doc);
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

} // namespace

bool ReadClassic(CSolvaneDoc& doc, std::span<const BYTE> bytes, bool removeLinks, const ClassicFileReading& layout,
                 FileProblem& problem)
{
    std::unique_ptr<ClassicDrawing> drawing;
    if (!ParseClassicFile([&] { drawing = ClassicParser(bytes, doc, removeLinks, layout).Parse(); }, problem))
        return false;
    try {
        Apply(*drawing, doc);
    } catch (const CException&) {
        // A pattern table too full to take the file's patterns: what is in
        // the document stays, the refusal says the file could not be taken.
        problem = FileProblem(FileProblem::Cause::Damaged);
        return false;
    }
    if (drawing->damagedKinds > 0) {
        problem = FileProblem(FileProblem::Cause::RecordsPassedOver);
        problem.m_kind = std::to_string(drawing->damagedKinds);
    }
    return true;
}
