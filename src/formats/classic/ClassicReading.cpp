/*
 * Turns parts of a classic drawing's bytes into palette, layer settings, information strings,
 * links and field names. The functions report damage by throwing, and ParseClassicFile is the
 * outer frame that turns the exception into a cause for the caller. Links take two steps:
 * ReadClassicLinkResources collects them in one vector that owns them, then AttachClassicLinks
 * moves those of one layer's objects into that layer. The lookup by number holds indices into that
 * vector, so its order must stay fixed until the last layer has its links.
 */
#include "formats/classic/ClassicReading.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicBytes.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicEncodings.h"
#include "formats/classic/ClassicLinks.h"
#include "formats/classic/ClassicResources.h"
#include "model/LinkVertex.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMaxGridIndex = 10;
constexpr std::size_t kFieldNameSlot = 32;
// Four slots of 32 bytes, each a length byte and up to 31 characters: 128 bytes.
constexpr std::size_t kFieldNameBlock = 4 * kFieldNameSlot;
static_assert(kFieldNameBlock == kClassicFieldNameBlockSize);

} // namespace

bool ParseClassicFile(const std::function<void()>& parse, FileProblem& problem)
{
    // Handlers are tried in order, so the specific ones stand before CException; only the first
    // knows the offset of the damage. Running out of memory leaves a default FileProblem, as the
    // file itself is not at fault. Exceptions of other types pass through to the caller.
    try {
        parse();
        return true;
    } catch (const ClassicFileDamaged& e) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        problem.m_offset = e.m_offset;
    } catch (const CNestingException&) {
        problem = FileProblem(FileProblem::Cause::NestedTooDeep);
    } catch (const CException&) {
        problem = FileProblem(FileProblem::Cause::Damaged);
    } catch (const std::bad_alloc&) {
        problem = FileProblem();
    }
    return false;
}

std::optional<std::vector<PALETTEENTRY>> ReadClassicPalette(const ClassicResourceBlock& block,
                                                            const CSolvaneDoc& doc,
                                                            std::vector<PALETTEENTRY>& readThrough)
{
    if (const ClassicResource* palette = block.Find(ClassicResourceType::kPalette, 128)) {
        std::vector<PALETTEENTRY> entries = ParsePalette(*palette);
        readThrough = entries;
        return entries;
    }
    // The count is held at 0 or above, as a negative one cast to size_t would ask for a huge
    // vector. The empty result tells the caller that the file brought no palette, though
    // readThrough is filled either way.
    const int entries = doc.Tables().m_palette.GetEntryCount();
    readThrough.resize(size_t(std::max(entries, 0)));
    if (entries > 0)
        doc.Tables().m_palette.GetPaletteEntries(0, UINT(entries), readThrough.data());
    return std::nullopt;
}

void ReadClassicInfoBlock(std::span<const BYTE> file, std::size_t& pos, std::size_t end, CVQShape* object)
{
    // Both positions are unsigned, so pos must not be past end, or the difference wraps and the
    // check passes.
    if (end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(file.data() + pos);
    const std::size_t start = pos + 2;
    // The length counts from behind its own word and takes in the four bytes skipped before the
    // first field, hence the minimum of 4.
    if (length > end - start || length < 4)
        throw ClassicFileDamaged(pos);
    const std::size_t blockEnd = start + length;
    std::size_t at = start + 4;
    CVQShape::InfoArray info;
    for (CString& field : info) {
        if (blockEnd - at < 2)
            throw ClassicFileDamaged(at);
        // A field takes n + 2 bytes: the length byte, n characters and one byte that is passed
        // over. With n = 3 at 10, the characters are at 11 to 13 and the next field starts at 15.
        const std::size_t n = file[at];
        if (n + 2 > blockEnd - at)
            throw ClassicFileDamaged(at);
        // Through the reader's table: the fields were written through the
        // writer's, as every other text of the record.
        field.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            field[i] = char(ClassicReadChar(file[at + 1 + i]));
        at += n + 2;
    }
    // Set only after every field has been read, so a damaged block leaves the object's strings
    // alone.
    if (object)
        object->SetInfoArray(info);
    // The stated length decides, not where the last field ended, so bytes left over in the block
    // are skipped.
    pos = blockEnd;
}

void ApplyClassicLayerEntry(CLayer& layer, const LayerInfoEntry& entry)
{
    // The entry stores the index less one: 3 becomes 4, while 10 becomes 11 and is held at 10.
    layer.m_gridIndex = std::clamp(entry.gridIndexLess1 + 1, 0, kMaxGridIndex);
    layer.m_name = CodePage::ToUtf8(entry.name);
    layer.m_grayed = (entry.flags & LayerInfoEntry::kNotGreyed) ? 0 : 1;
    layer.m_hidden = (entry.flags & LayerInfoEntry::kShown) ? 0 : 1;
}

void ReadClassicLinkResources(const ClassicResourceBlock& block, std::vector<std::unique_ptr<CLinkVertex>>& links)
{
    // The upper bound keeps the identifier within a positive int16_t.
    for (int id = kFirstLinkResourceId; id <= 0x7FFF; ++id) {
        const ClassicResource* link = block.Find(ClassicResourceType::kLink, std::int16_t(id));
        if (!link)
            break;
        ParseLinkRecord(*link, links);
    }
}

void AttachClassicLinks(CLayer& layer, std::vector<std::unique_ptr<CLinkVertex>>& links,
                        const std::unordered_multimap<std::int32_t, std::size_t>& linksByNumber,
                        const std::unordered_map<std::int32_t, CVQShape*>& byNumber)
{
    std::vector<std::size_t> taken;
    for (const auto& [number, shape] : byNumber) {
        const auto [first, last] = linksByNumber.equal_range(number);
        for (auto it = first; it != last; ++it)
            taken.push_back(it->second);
    }
    // The unordered map yields objects in no fixed order; sorting the indices restores file order.
    std::sort(taken.begin(), taken.end());
    std::int32_t lastKey = 0;
    for (const std::size_t index : taken) {
        std::unique_ptr<CLinkVertex>& link = links[index];
        // A slot is empty once its link was dropped or handed to a layer.
        if (!link || link->m_live)
            continue;
        // Throws std::out_of_range unless the number a link was looked up by is its own m_number.
        CVQShape* shape = byNumber.at(link->m_number);
        // With 4 points and 8 handles, vertices 0 to 7 are accepted; -3 passes without a range
        // check.
        const int vertices = std::max(shape->GetNumShapePoints(), shape->GetNumHandles());
        if (link->m_vertex != -3 && (link->m_vertex < 0 || link->m_vertex >= vertices)) {
            link.reset();
            continue;
        }
        link->m_pShape = shape;
        link->m_live = true;
        // Keys count by magnitude, so -7 and 5 give 7. INT32_MIN has no positive counterpart, and
        // std::abs of it would overflow.
        lastKey = std::max(lastKey, link->m_key == INT32_MIN ? INT32_MAX : std::abs(link->m_key));
        layer.m_links.AddTail(link.release());
    }
    layer.m_links.RemoveOrphans();
    layer.m_lastLinkKey = lastKey;
}

std::array<CString, 4> ReadClassicFieldNames(std::span<const BYTE> file, const LayerInfoEntry& last,
                                             std::size_t dataEnd)
{
    // Added in 64 bits so that a large offset and length cannot wrap past the check below. dataEnd
    // must lie within the file.
    const std::uint64_t names = std::uint64_t(last.offset) + last.length;
    if (names + kFieldNameBlock > dataEnd)
        throw ClassicFileDamaged(names);
    RecordImage block;
    block.Assign(file.data() + names, kFieldNameBlock, names);
    std::array<CString, 4> fieldNames;
    for (std::size_t i = 0; i < 4; ++i)
        fieldNames[i] = GetPascalString(block, kFieldNameSlot * i, kFieldNameSlot - 1);
    return fieldNames;
}
