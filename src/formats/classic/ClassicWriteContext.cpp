/*
 * Keeps the state that the records of one drawing's write share, and turns pens, fills, fonts and
 * object heads into record bytes. Colours, own bitmaps, fonts and placed bitmaps are collected
 * while records are built and answered by number, so their tables are complete only after the last
 * record. CheckPalette belongs before the records and CommitPalette after them. BeginLayerLinks
 * must come before a layer's heads, which put shape numbers into the copied links, and
 * TakeLayerLinks then hands the copies over. SetEnclosing must be in force before the head of an
 * enclosed object is built.
 */
#include "formats/classic/ClassicWriteContext.h"

#include "model/ShapeKinds.h"
#include "model/VQArea.h"
#include "formats/classic/ClassicContainer.h"
#include "document/SolvaneDoc.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "model/VQFillShape.h"
#include "model/VQGroupShape.h"
#include "model/VQText.h"
#include "model/VQShape.h"
#include "platform/BitmapTable.h"
#include "platform/File.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

// The head's flags word.
constexpr std::uint16_t kHeadLocked = 0x0008;
constexpr std::uint16_t kHeadDatumCentre = 0x0020;
constexpr std::uint16_t kHeadDatumCustom = 0x0040;
constexpr std::uint16_t kHeadCompoundPart = 0x0100;
constexpr std::uint16_t kHeadPenStyle6 = 0x0400;
constexpr std::uint16_t kHeadPenStyle7 = 0x0800;

// Property codes.
constexpr std::uint16_t kPropertyAttachedLabel = 102;
constexpr std::uint16_t kPropertyRunCharSets = 600;
// ExportNativeCommon packs four character sets into one property, so 400 of them take the codes
// 600 to 699.
constexpr std::size_t kMaxRunCharSets = 400;

// Information fields are cut to this many characters.
constexpr std::size_t kInfoFieldLimit = 30;

// Pattern numbers up to this one name the document's first patterns, which
// a reader replaces by position.
constexpr int kReplacedPatternNumbers = 71;

// A palette holds at most this many entries: the count of the pltt
// resource and the palette numbers are 16-bit.
constexpr std::size_t kMaxPaletteEntries = 0xFFFF;

// Drops peFlags, so entries that differ only in their flags count as one colour.
COLORREF RgbOf(const PALETTEENTRY& e)
{
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

// Both the head's information word and ExportNativeCommon ask this. The fields must not change
// between the two calls, or the head would announce a block that does not follow, or the reverse.
bool HasInfo(const CVQShape& shape)
{
    for (const CString& field : shape.GetInfoArray()) {
        if (!field.empty())
            return true;
    }
    return false;
}

// The colour a paint is written as: a palette index past the drawing's
// entries names nothing and is drawn black, so it is written as black.
COLORREF ColourWritten(COLORREF colour, std::size_t entries)
{
    // The low 24 bits are the index. With 16 entries, index 15 passes unchanged and index 16
    // becomes black.
    if (colour >= kPaletteIndexFlag && std::size_t(colour & 0x00FFFFFF) >= entries)
        return RGB(0, 0, 0);
    return colour;
}

// Null both for an object without a label and for one whose label is of another kind.
const CVQShape* AreaLabelOf(const CVQShape& shape)
{
    const CVQDimStr* label = shape.GetAttachedLabel();
    return label && IsShapeKind<CVQArea>(*label) ? label : nullptr;
}

} // namespace

ClassicWriteContext::ClassicWriteContext(CSolvaneDoc& doc, CFile& output) : m_doc(doc), m_pOutput(&output)
{
    const int entries = doc.Tables().m_palette.GetEntryCount();
    // A negative count is taken as an empty palette.
    m_palette.resize(size_t(std::max(entries, 0)));
    if (entries > 0)
        doc.Tables().m_palette.GetPaletteEntries(0, UINT(entries), m_palette.data());
    m_originalPaletteSize = m_palette.size();
    // Stays fixed for the whole write, while m_palette grows: the document's indexes are judged
    // against the entries it had at the start.
    m_documentEntries = m_palette.size();
    for (size_t i = 0; i < m_palette.size(); ++i)
        m_paletteIndex.Add(RgbOf(m_palette[i]), int(i));
    m_itemCount = int(doc.Tables().m_packedItems.size());
    // With 10 patterns and 90 fill items the first own number below is 91. With 10 patterns and 5
    // items it is 72, because the 71 replaced numbers then decide.
    m_documentPatterns = std::clamp(doc.Tables().m_patternCount, 0, CVersionDoc::kTableSize);
    // A fill item's number is its position + 1: own numbers follow them.
    SetFirstOwnPatternNumber(std::uint32_t(std::max({m_documentPatterns, m_itemCount, kReplacedPatternNumbers})) + 1);
}

// Defined here because the header only declares CLinkVertex and CVQShape, and the unique_ptr
// members need the complete types to delete them.
ClassicWriteContext::~ClassicWriteContext() = default;

// Answers the slot holding rgb, or the empty slot where it would go. The table must have slots:
// with none, the mask would wrap round to all ones. Since Add keeps the table at most half full,
// the probe meets an empty slot and ends.
std::size_t ClassicWriteContext::ColourEntries::SlotOf(COLORREF rgb) const
{
    // Fibonacci hashing over a power-of-two table: neighbouring colours
    // spread apart.
    const std::size_t mask = m_slots.size() - 1;
    // The mask works as a remainder only for power-of-two sizes, which Add keeps by starting at 64
    // and doubling.
    std::size_t at = std::size_t((std::uint64_t(rgb) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (m_slots[at].entry >= 0 && m_slots[at].rgb != rgb)
        at = (at + 1) & mask;
    return at;
}

int ClassicWriteContext::ColourEntries::Find(COLORREF rgb) const
{
    if (m_slots.empty())
        return -1;
    return m_slots[SlotOf(rgb)].entry;
}

void ClassicWriteContext::ColourEntries::Add(COLORREF rgb, int entry)
{
    // Counts the colour about to be added: with 32 of 64 slots used, the next call sees 66 > 64
    // and grows the table to 128. This happens before duplicates are looked for, so a known colour
    // can also trigger it.
    if (2 * (m_used + 1) > m_slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()), Slot{0, -1});
        // After the swap m_slots is the new, empty table, so SlotOf finds each old colour its
        // place under the new mask.
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.entry >= 0)
                m_slots[SlotOf(slot.rgb)] = slot;
        }
    }
    Slot& slot = m_slots[SlotOf(rgb)];
    // The first entry given for a colour stays, so a palette with duplicates answers the lowest
    // index.
    if (slot.entry >= 0)
        return;
    slot = Slot{rgb, entry};
    ++m_used;
}

// Answers the same number for the same address throughout the write, and 0 for no object. Naming
// an object before its own record is written therefore reserves the number that record will carry.
std::uint32_t ClassicWriteContext::ShapeId(const CVQShape* shape)
{
    if (!shape)
        return 0;
    const auto [it, added] = m_ids.emplace(shape, m_nextId);
    if (added) {
        // The last number given out is 0xFFFFFFFC. Stopping at 0xFFFFFFFE keeps the counter from
        // wrapping to 0, which stands for no object.
        if (m_nextId > 0xFFFFFFFDu)
            throw ClassicWriteLimit("more objects than identifiers", ClassicLimit::kObjects);
        m_nextId += 2;
    }
    return it->second;
}

// Nested objects each keep the pair answered here and restore it in reverse order, so the context
// itself needs no stack.
std::pair<std::uint32_t, bool> ClassicWriteContext::SetEnclosing(std::uint32_t id, bool compound)
{
    const auto previous = std::make_pair(m_enclosingId, m_enclosingIsCompound);
    m_enclosingId = id;
    m_enclosingIsCompound = compound;
    return previous;
}

void ClassicWriteContext::RestoreEnclosing(std::pair<std::uint32_t, bool> previous)
{
    m_enclosingId = previous.first;
    m_enclosingIsCompound = previous.second;
}

// Works on copies, so numbering leaves the layer's own links as they were. Copies of an earlier
// layer that were not taken are deleted here.
void ClassicWriteContext::BeginLayerLinks(const CLinkVertexList& links)
{
    m_links.clear();
    m_linksOf.clear();
    for (const CLinkVertex* link : links) {
        if (!link || !link->Shape())
            continue;
        // The index holds raw pointers to the copies. They stay valid while m_links grows, because
        // only the unique_ptrs move.
        auto copy = std::make_unique<CLinkVertex>(*link);
        m_linksOf[link->Shape()].push_back(copy.get());
        m_links.push_back(std::move(copy));
    }
}

std::vector<std::unique_ptr<CLinkVertex>> ClassicWriteContext::TakeLayerLinks()
{
    // The index goes first: its pointers lead to links that the caller owns from here on and may
    // delete at once.
    m_linksOf.clear();
    return std::move(m_links);
}

void ClassicWriteContext::SetShapeNumber(const CVQShape& shape, std::int32_t number)
{
    const auto it = m_linksOf.find(&shape);
    if (it == m_linksOf.end())
        return;
    for (CLinkVertex* link : it->second) {
        // A link takes the first number given and is then no longer live, so a later record of the
        // same object does not renumber it.
        if (!link->m_live)
            continue;
        link->m_number = number;
        link->m_live = false;
    }
}

// Counts the record as well, so an area label's text record uses up a shape number although no
// link receives it. Writing the pen can add a colour to the palette or a bitmap to the own list.
void ClassicWriteContext::WriteNativeHeadAs(const CVQShape& shape, RecordImage& record, std::uint16_t kind,
                                            std::uint32_t id)
{
    record.Put32(0, id);
    record.Put16(4, kind);
    record.Put32(6, m_enclosingId);
    record.Put32(10, std::uint32_t(shape.m_rotation));
    record.Put32(14, AreaLabelOf(shape) ? 1 : 0);
    // A group's record carries its own pen (the one a file gave it comes
    // back as it was), not the one its members share.
    const PenModel& pen = IsShapeKind<CVQGroupShape>(shape) ? shape.m_pen : shape.GetPenModel();
    ExportNativePen(pen, record, 18);
    record.PutPoint(28, shape.GetDatum());
    std::uint16_t flags = 0;
    if (shape.m_locked)
        flags |= kHeadLocked;
    // Any other datum code sets neither bit.
    if (shape.m_datumCode == CVQShape::kDatumCenter)
        flags |= kHeadDatumCentre;
    else if (shape.m_datumCode == CVQShape::kDatumCustom)
        flags |= kHeadDatumCustom;
    // Members of a plain group carry the enclosing identifier but not this flag.
    if (m_enclosingId != 0 && m_enclosingIsCompound)
        flags |= kHeadCompoundPart;
    // PutClassicPen stores only bits 0 to 5 of the pen's flags; bits 6 and 7 travel in the head
    // instead.
    if (pen.m_flags & 0x40)
        flags |= kHeadPenStyle6;
    if (pen.m_flags & 0x80)
        flags |= kHeadPenStyle7;
    record.Put16(36, flags);
    record.Put32(38, HasInfo(shape) ? 1 : 0);
    ++m_shapeCount;
}

void ClassicWriteContext::WriteNativeHead(const CVQShape& shape, RecordImage& record, std::uint16_t kind)
{
    // Read before WriteNativeHeadAs advances the counter, so that numbers start at 0 for the first
    // record.
    const std::int32_t number = m_shapeCount;
    WriteNativeHeadAs(shape, record, kind, ShapeId(&shape));
    SetShapeNumber(shape, number);
}

void ClassicWriteContext::WriteRecord(const RecordImage& record)
{
    // Tested before the first byte goes out, so a refused record leaves no partial output.
    if (record.Size() > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record (" + std::to_string(record.Size()) + " bytes)", ClassicLimit::kObjectSize);
    BYTE length[2];
    PutBE16(length, std::uint16_t(record.Size()));
    m_pOutput->Write(length, 2);
    m_pOutput->Write(record.Data(), UINT(record.Size()));
}

void ClassicWriteContext::ExportNativeCommon(const CVQShape& shape)
{
    if (HasInfo(shape)) {
        std::vector<BYTE> body;
        AppendBE16(body, 1);
        AppendBE16(body, 1);
        for (const CString& field : shape.GetInfoArray()) {
            // The cut also keeps the count within its one byte. The name "Pump" takes six bytes:
            // the count 4, four characters and a closing zero that the count leaves out.
            const std::size_t n = std::min(field.size(), kInfoFieldLimit);
            body.push_back(BYTE(n));
            // Through the writer's table, as every other Pascal string, so
            // that the reader's table gives the characters back.
            for (std::size_t i = 0; i < n; ++i)
                body.push_back(ClassicWriteChar(BYTE(field[i])));
            body.push_back(0);
        }
        BYTE length[2];
        PutBE16(length, std::uint16_t(body.size()));
        m_pOutput->Write(length, 2);
        m_pOutput->Write(body.data(), UINT(body.size()));
    }

    const CVQShape* areaLabel = AreaLabelOf(shape);
    // Any information block is already out at this point; only the property block is skipped.
    if (!areaLabel && m_runCharSets.empty())
        return;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> entries;
    if (areaLabel)
        entries.emplace_back(kPropertyAttachedLabel, ShapeId(areaLabel));
    // The first set of each four goes into the lowest byte: 1, 2, 3, 4 become 0x04030201 under
    // code 600. A fifth set starts code 601, whose three upper bytes stay zero.
    for (size_t i = 0; i < m_runCharSets.size(); i += 4) {
        std::uint32_t packed = 0;
        for (size_t j = 0; j < 4 && i + j < m_runCharSets.size(); ++j)
            packed |= std::uint32_t(m_runCharSets[i + j]) << (8 * j);
        entries.emplace_back(std::uint16_t(kPropertyRunCharSets + i / 4), packed);
    }
    // Cleared so that the next object does not inherit this text's character sets.
    m_runCharSets.clear();
    // At most 101 entries, the label and 100 packed groups, so the length below is at most 636 and
    // fits its 16 bits. A label with five character sets makes three entries and a length of 48.
    const std::uint32_t p = std::uint32_t(entries.size());
    std::vector<BYTE> block;
    AppendBE16(block, std::uint16_t(30 + 6 * p));
    ClassicListHeader head;
    head.count = std::uint16_t(p);
    head.elementSize = 6;
    head.word12 = 6 * p;
    head.word22 = 2;
    head.AppendTo(block);
    for (const auto& [code, value] : entries) {
        AppendBE16(block, code);
        AppendBE32(block, value);
    }
    m_pOutput->Write(block.data(), UINT(block.size()));
}

std::uint16_t ClassicWriteContext::PaletteNumber(COLORREF color)
{
    // An index past the drawing's palette names no colour, and is drawn
    // black: it is written as black, never as a number past the file's
    // palette, which no reader would take.
    color = ColourWritten(color, m_documentEntries);
    int index = 0;
    // An index still here lies below m_documentEntries. Entries are only appended during the
    // write, so it names the same colour as at the start.
    if (color >= kPaletteIndexFlag) {
        // The whole index: palettes grow past 256 entries.
        index = int(color & 0x00FFFFFF);
    } else {
        // The top byte is dropped so that the look-up compares bare RGB values, the form in which
        // the index was filled.
        const COLORREF rgb = color & 0x00FFFFFF;
        if (const int known = m_paletteIndex.Find(rgb); known >= 0) {
            index = known;
        } else if (m_palette.size() < kMaxPaletteEntries) {
            PALETTEENTRY e{};
            e.peRed = GetRValue(rgb);
            e.peGreen = GetGValue(rgb);
            e.peBlue = GetBValue(rgb);
            e.peFlags = 0;
            // Taken before the push, so it is the new entry's own position. In a palette of 16
            // entries a new colour becomes entry 16 and number 17, and later uses find it through
            // m_paletteIndex.
            index = int(m_palette.size());
            m_palette.push_back(e);
            m_paletteIndex.Add(rgb, index);
        } else {
            // A colour another would stand in for changes the drawing.
            throw ClassicWriteLimit("more colours than a palette holds", ClassicLimit::kColours);
        }
    }
    // Numbers are 16-bit: a document palette longer than a file's holds
    // no more than the file's (CheckPalette refuses it first).
    return std::uint16_t(std::min(index + 1, 0xFFFF));
}

namespace {

// The plain colours of a pen or fill that the palette must take (an index
// past the drawing's entries goes in as the black it is drawn with).
template <class Model>
void AddPlainColour(const Model& model, std::size_t entries, std::unordered_set<COLORREF>& colours)
{
    if (model.m_kind != kPaintColor)
        return;
    const COLORREF colour = ColourWritten(COLORREF(model.m_value), entries);
    // A remaining index already has its entry and needs no room. Masking gives the same key that
    // PaletteNumber looks up.
    if (colour < kPaletteIndexFlag)
        colours.insert(colour & 0x00FFFFFF);
}

// The plain colours of an object's records: its pen and fill, a parallel
// band's fill, its attached label's, a group's own pen and its members'.
// None is taken that the records do not write (a dimension's own fill, an
// empty text), so that no drawing the palette can take is refused.
void AddObjectColours(const CVQShape& shape, std::size_t entries, std::unordered_set<COLORREF>& colours)
{
    // Uses the group's own m_pen, as WriteNativeHeadAs does, and not GetPenModel. Members may be
    // groups themselves, hence the recursion.
    if (const auto* group = ShapeAs<CVQGroupShape>(&shape)) {
        AddPlainColour(group->m_pen, entries, colours);
        for (const CVQShape* member : group->GetMembers()) {
            if (member)
                AddObjectColours(*member, entries, colours);
        }
        return;
    }
    if (const auto* text = ShapeAs<CVQText>(&shape); text && text->GetBody().IsEmpty())
        return;
    AddPlainColour(shape.GetPenModel(), entries, colours);
    if (IsShapeKind<CVQFillShape>(shape) && !IsShapeKind<CVQAssocDim>(shape))
        AddPlainColour(shape.GetFillModel(), entries, colours);
    if (shape.IsParallel())
        AddPlainColour(shape.GetParallelAttr().m_fill, entries, colours);
    if (const CVQDimStr* label = shape.GetAttachedLabel()) {
        AddPlainColour(label->GetPenModel(), entries, colours);
        AddPlainColour(label->GetFillModel(), entries, colours);
    }
}

} // namespace

// A trial count that changes nothing. It has to gather the colours by the same rules as the
// records, or PaletteNumber could still run out of room halfway through the output.
void ClassicWriteContext::CheckPalette() const
{
    const std::size_t entries = m_documentEntries;
    std::unordered_set<COLORREF> colours;
    AddPlainColour(m_doc.DefaultFill(), entries, colours);
    AddPlainColour(m_doc.DefaultPen(), entries, colours);
    AddPlainColour(m_doc.DefaultParallel().m_fill, entries, colours);
    for (const CLayer* layer : m_doc.Layers()) {
        for (int i = 0; i < layer->m_shapes.GetSize(); ++i) {
            if (const CVQShape* shape = layer->m_shapes[i])
                AddObjectColours(*shape, entries, colours);
        }
    }
    // The set has removed repeats, so each missing colour counts once. A palette of 65530 entries
    // can take 5 new colours; a sixth is refused.
    std::size_t added = 0;
    for (const COLORREF colour : colours)
        added += m_paletteIndex.Contains(colour) ? 0 : 1;
    if (m_palette.size() + added > kMaxPaletteEntries)
        throw ClassicWriteLimit("more colours than a palette holds", ClassicLimit::kColours);
}

void ClassicWriteContext::CommitPalette()
{
    // The palette only grows and its old entries are not altered, so comparing sizes is enough to
    // detect a change. A second call without new colours does nothing.
    if (m_palette.size() != m_originalPaletteSize)
        m_doc.SetPaletteEntries(m_palette.data(), int(m_palette.size()));
    m_originalPaletteSize = m_palette.size();
}

// For an item the callers check the range first; position 0 becomes number 1. Any other kind is
// treated as a bitmap handle.
std::uint16_t ClassicWriteContext::PatternNumber(BYTE kind, std::int32_t value)
{
    if (kind == kPaintPattern)
        return std::uint16_t(value + 1);
    return OwnPatternNumber(DibHandle(value), 0xFFFF);
}

// Must be settled before the first own bitmap is numbered, since both OwnPatternNumber and
// PatternList count from it. A number among the document's patterns is raised: with 40 patterns,
// 10 becomes 41.
void ClassicWriteContext::SetFirstOwnPatternNumber(std::uint32_t number)
{
    m_firstOwnNumber = std::max(number, std::uint32_t(m_documentPatterns) + 1);
}

// Appends on every successful call, so a bitmap used twice gets two numbers. With a first own
// number of 72 the third bitmap is 74. The limit must not exceed 0xFFFF, as the answer has 16
// bits.
std::uint16_t ClassicWriteContext::OwnPatternNumber(DibHandle handle, std::uint32_t limit)
{
    const Dib* bitmap = BitmapTable::Find(handle);
    if (!bitmap)
        return 0;
    // Added in 64 bits so that the sum cannot wrap and slip under the limit.
    const std::uint64_t number = std::uint64_t(m_firstOwnNumber) + m_ownPatterns.size();
    if (number > limit)
        throw ClassicWriteLimit("more own patterns than pattern numbers", ClassicLimit::kPatterns);
    m_ownPatterns.push_back(*bitmap);
    return std::uint16_t(number);
}

std::vector<PatternListEntry> ClassicWriteContext::PatternList() const
{
    std::vector<PatternListEntry> list;
    // Cannot go below zero, because SetFirstOwnPatternNumber keeps the first own number past the
    // document's patterns.
    const std::size_t fillers = m_ownPatterns.empty() ? 0 : m_firstOwnNumber - 1 - std::size_t(m_documentPatterns);
    list.reserve(std::size_t(m_documentPatterns) + fillers + m_ownPatterns.size());
    for (int i = 0; i < m_documentPatterns; ++i) {
        // A factory pattern as a new drawing shares it is known by its
        // bytes, without unpacking it.
        if (HoldsFactoryPattern(m_doc, i)) {
            if (const std::optional<std::array<BYTE, 8>>& bytes = FactoryInlineBytes(i)) {
                list.push_back(PatternListEntry{std::nullopt, *bytes});
                continue;
            }
        }
        Dib dib;
        // A pattern that does not unpack still takes its element, as an empty bitmap; leaving it
        // out would shift the number of every later one.
        if (!m_doc.Tables().m_patterns[size_t(i)].Unpack(dib))
            dib = Dib();
        list.push_back(PatternListEntry{std::move(dib), std::nullopt});
    }
    // The size + 1 is the number of the next element. With 40 document patterns and a first own
    // number of 91, elements 41 to 71 are left without a pattern and 72 to 90 repeat the first own
    // bitmap.
    while (list.size() + 1 < m_firstOwnNumber && !m_ownPatterns.empty()) {
        if (list.size() + 1 <= std::size_t(kReplacedPatternNumbers))
            list.push_back(PatternListEntry{});
        else
            list.push_back(PatternListEntry{m_ownPatterns.front(), std::nullopt});
    }
    for (const Dib& own : m_ownPatterns)
        list.push_back(PatternListEntry{own, std::nullopt});
    return list;
}

void ClassicWriteContext::ExportNativeFill(const FillModel& fill, RecordImage& record, std::size_t offset)
{
    // Kind 0 with value 0 is what remains for an unknown paint or an item out of range.
    std::uint16_t kind = 0;
    std::uint16_t value = 0;
    switch (fill.m_kind) {
    case kPaintColor:
        kind = 1;
        value = PaletteNumber(COLORREF(fill.m_value));
        break;
    case kPaintPattern:
        // A position the item list does not hold paints nothing.
        if (fill.m_value >= 0 && fill.m_value < m_itemCount) {
            kind = 2;
            value = PatternNumber(fill.m_kind, fill.m_value);
        }
        break;
    case kPaintBitmap:
        value = PatternNumber(fill.m_kind, fill.m_value);
        // A handle that names no bitmap gets number 0, and the fill is then written as none.
        kind = value ? 2 : 0;
        break;
    default:
        break;
    }
    record.Put16(offset, kind);
    record.Put16(offset + 2, value);
    record.Put16(offset + 4, std::uint16_t(fill.m_opacity));
}

void ClassicWriteContext::ExportNativePen(const PenModel& pen, RecordImage& record, std::size_t offset)
{
    // Pens use kind 3 for patterns and bitmaps where fills use 2; the numbers come from the same
    // sequence.
    BYTE kind = 0;
    std::uint16_t value = 0;
    switch (pen.m_kind) {
    case kPaintColor:
        kind = 1;
        value = PaletteNumber(COLORREF(pen.m_value));
        break;
    case kPaintPattern:
        if (pen.m_value >= 0 && pen.m_value < m_itemCount) {
            kind = 3;
            value = PatternNumber(pen.m_kind, pen.m_value);
        }
        break;
    case kPaintBitmap:
        value = PatternNumber(pen.m_kind, pen.m_value);
        kind = value ? 3 : 0;
        break;
    default:
        break;
    }
    PutClassicPen(pen, kind, value, true, record, offset);
}

void ClassicWriteContext::ExportNativeParallel(const ParallelAttr& attr, RecordImage& record, std::size_t offset)
{
    ExportNativeFill(attr.m_fill, record, offset);
    // The fill takes the first 6 bytes and the band's width and flags the other 6, which makes up
    // kNativeParallelSize.
    PutClassicBandShape(attr, record, offset + 6);
}

void PutClassicPen(const PenModel& pen, BYTE kind, std::uint16_t number, bool opacity, RecordImage& record,
                   std::size_t offset)
{
    // The end marks keep their low bits, and the pen's flag bits 0 to 3 move up to bits 8 to 11.
    std::uint16_t flags = std::uint16_t(pen.m_endMarks | ((pen.m_flags & 0x0F) << 8));
    // Only the low five bits of the width code fit the width word, so the rest goes into the
    // flags. Code 0xA3 gives width 3 and adds 0x9000: 0x8000 for bit 7 and 0x1000 for bit 5.
    if (pen.m_widthCode & 0x80)
        flags |= std::uint16_t(0x8000 | ((pen.m_widthCode & 0x60) << 7));
    record.Put16(offset, std::uint16_t(pen.m_widthCode & 0x1F));
    // Bits 4 and 5 are stored counting from 1, so flags of 0x20 are written as 3.
    record.PutByte(offset + 2, BYTE(((pen.m_flags >> 4) & 0x03) + 1));
    record.PutByte(offset + 3, kind);
    record.Put16(offset + 4, flags);
    record.Put16(offset + 6, number);
    if (opacity)
        record.Put16(offset + 8, std::uint16_t(pen.m_opacity));
}

void PutClassicBandShape(const ParallelAttr& band, RecordImage& record, std::size_t at)
{
    record.Put32(at, std::uint32_t(band.m_width));
    // The alignment is stored in reverse, 0 as 3 and 3 as 0. Alignment 1 with end caps 2 and line
    // joints 1 gives 2 + 8 + 0x40 = 0x4A.
    const std::uint16_t flags = std::uint16_t(((3 - band.m_alignment) & 0x03) | ((band.m_endCaps & 0x03) << 2)
                                              | ((band.m_lineJoints & 0x01) << 6));
    record.Put16(at + 4, flags);
}

// One face in two character sets makes two entries, since both must match.
int ClassicWriteContext::AddFont(const CString& face, BYTE charSet)
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].first == face && m_fonts[i].second == charSet)
            return int(i);
    }
    // ExportTextStyle writes position + 1 as a signed 16-bit number, so the last entry allowed, at
    // 0x7FFE, becomes 0x7FFF.
    if (m_fonts.size() >= 0x7FFF)
        throw ClassicWriteLimit("more fonts than font numbers", ClassicLimit::kFonts);
    m_fonts.emplace_back(face, charSet);
    return int(m_fonts.size() - 1);
}

ClassicTextStyle ClassicWriteContext::ExportTextStyle(const LOGFONTA& font)
{
    ClassicTextStyle style;
    // A face name that fills the whole array has no closing zero, so the length is bounded by the
    // array.
    const CString face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
    style.fontNumber = std::int16_t(AddFont(face, font.lfCharSet) + 1);
    style.size = ClassicPointSize(font.lfHeight);
    style.style = ClassicStyleBits(font);
    return style;
}

ClassicTextStyle ClassicWriteContext::ExportTextParams(const TextParams& params)
{
    ClassicTextStyle style = ExportTextStyle(params.m_font);
    style.justification = ClassicJustification(params.m_hJustify);
    style.lineSpacing = ClassicLineSpacing(params.m_lineSpacing);
    style.textCase = ClassicCase(params.m_case);
    return style;
}

// To be called before the text's ExportNativeCommon, which writes the sets and empties the list.
// Sets past the limit are dropped without ending the write.
void ClassicWriteContext::AddRunCharSet(BYTE charSet)
{
    if (m_runCharSets.size() < kMaxRunCharSets)
        m_runCharSets.push_back(charSet);
}

// Answers a 0-based position and does not look for repeats: the same handle added twice takes two
// places.
int ClassicWriteContext::AddBitmap(DibHandle bitmap)
{
    m_bitmaps.push_back(bitmap);
    return int(m_bitmaps.size() - 1);
}

// Parts stay alive because m_ids is keyed by address: if one were freed during the write, a new
// object at the same address would receive its identifier.
void ClassicWriteContext::KeepPart(std::unique_ptr<CVQShape> part)
{
    m_parts.push_back(std::move(part));
}

// The identifiers of the deleted parts remain in m_ids, so this belongs after the last record that
// asks for one.
void ClassicWriteContext::DeleteParts()
{
    m_parts.clear();
}
