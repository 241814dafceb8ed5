/*
 * Reads and writes the resource block that stands before the trailer at the end of a classic file,
 * and the list headers inside its resources. Reading begins at the trailer, which gives the
 * block's start; the block is then walked entry by entry and indexed by type and id for Find. The
 * checks on a file's ends and extent follow the same steps, but turn the damage error into a
 * FileProblem. Resources are views of the caller's bytes, which must outlive them. The writer adds
 * up the entries it appends, and the trailer is made from that sum, so it goes last.
 */
#include "formats/classic/ClassicContainer.h"

#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/WholeFile.h"

#include <algorithm>

namespace {

constexpr DWORD kTrailerRSRC = FourCC("RSRC");
constexpr DWORD kTrailerVersion = 0x00010000;
constexpr DWORD kTrailerRBAL = FourCC("RBAL");
// The space belongs to the code, since FourCC accepts exactly four characters.
constexpr DWORD kTrailerRPH = FourCC("RPH ");

} // namespace

// Returns the file offset at which the block starts. fileEnd may be the whole file or just its
// tail, as long as it ends where the file ends; size is always that of the whole file, so errors
// name true file positions.
ULONGLONG CheckClassicTrailer(std::span<const BYTE> fileEnd, ULONGLONG size, std::size_t dataStart)
{
    if (size < dataStart + kClassicTrailerSize || fileEnd.size() < kClassicTrailerSize)
        throw ClassicFileDamaged(size);
    const ULONGLONG trailer = size - kClassicTrailerSize;
    const BYTE* t = fileEnd.data() + fileEnd.size() - kClassicTrailerSize;
    // Word 4, the trailer's own size, is written but never checked.
    if (GetBE32(t + 8) != kTrailerRSRC)
        throw ClassicFileDamaged(trailer + 8);
    if (GetBE32(t + 12) != kTrailerVersion)
        throw ClassicFileDamaged(trailer + 12);
    if (GetBE32(t + 20) != kTrailerRBAL)
        throw ClassicFileDamaged(trailer + 20);
    if (GetBE32(t + 24) != kTrailerRPH)
        throw ClassicFileDamaged(trailer + 24);
    // The distance runs from the block's start to the end of the file, trailer included, so a
    // block of 1000 bytes has a distance of 1000 plus the trailer's size. The sum below is made in
    // 64 bits, as a length near the 32-bit limit would otherwise wrap and could match a small
    // distance.
    const std::uint32_t distance = GetBE32(t);
    const std::uint32_t length = GetBE32(t + 4);
    // The block lies between the header and the trailer and ends where the
    // trailer begins.
    if (distance < kClassicTrailerSize || distance > size - dataStart
        || std::uint64_t(length) + kClassicTrailerSize != distance)
        throw ClassicFileDamaged(trailer);
    return size - distance;
}

// Leading bytes that do not match make the file no drawing of this type; only after they match
// does a bad trailer count as damage, with its byte. The problem is written only when the answer
// is false.
bool ClassicFileEndsHold(const FileEnds& ends, std::uint16_t fileType, std::size_t headerSize, FileProblem& problem)
{
    const std::span<const BYTE> head = ends.head;
    if (head.size() < 8 || (GetBE32(head.data()) != kClassicSignature && GetBE32(head.data()) != kClassicSignatureOld)
        || GetBE16(head.data() + 4) != kClassicVersion || GetBE16(head.data() + 6) != fileType) {
        problem = FileProblem(FileProblem::Cause::NotADrawing);
        return false;
    }
    try {
        if (ends.size < headerSize)
            throw ClassicFileDamaged(ends.size);
        CheckClassicTrailer(ends.tail, ends.size, headerSize);
    } catch (const ClassicFileDamaged& e) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        problem.m_offset = e.m_offset;
        return false;
    }
    return true;
}

// Answers the file's size, or nothing with the problem filled in when the file is refused. Without
// a read function only the ends are judged.
std::optional<unsigned long long> ClassicFileExtent(const FileEnds& ends, std::uint16_t fileType,
                                                    std::size_t headerSize, FileProblem& problem)
{
    if (!ClassicFileEndsHold(ends, fileType, headerSize, problem))
        return std::nullopt;
    if (!ends.read)
        return ends.size;
    // The ends hold: the trailer places the block.
    const ULONGLONG start = CheckClassicTrailer(ends.tail, ends.size, headerSize);
    const ULONGLONG trailer = ends.size - kClassicTrailerSize;
    const std::span<const BYTE> bytes = ends.read(start, std::size_t(trailer - start));
    if (bytes.size() != trailer - start)
        return ends.size;   // the read that follows says why
    // Pairs of offset and length. The second part reaches to the end of the file and so takes in
    // the trailer too.
    FileParts parts{{0, headerSize}, {start, ends.size - start}};
    ClassicResourceBlock block;
    try {
        // As the reader opens it, with the same answer for a block that
        // does not hold together.
        block.OpenBlock(bytes, start);
    } catch (const ClassicFileDamaged& e) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        problem.m_offset = e.m_offset;
        return std::nullopt;
    }
    // The layers' shape blocks with the field names after the last, and the
    // pictures. A list that does not read is the reader's to refuse.
    namespace R = ClassicResourceType;
    try {
        // A block without this list adds no parts and is no error.
        if (const ClassicResource* layers = block.Find(R::kLayerList, 0)) {
            const ClassicListHeader head = ClassicListHeader::Parse(*layers);
            const std::span<const BYTE> list = ClassicListElements(*layers, head, kLayerInfoEntrySize);
            for (std::size_t i = 0; i < head.count; ++i) {
                const BYTE* e = list.data() + i * kLayerInfoEntrySize;
                parts.emplace_back(GetBE32(e + 26), GetBE32(e + 30));
            }
            // The field names have no offset of their own here: they start where the last listed
            // layer's shapes end. Without layers, the last part would be the resource block
            // itself, hence the test on the count.
            if (head.count > 0)
                parts.emplace_back(parts.back().first + parts.back().second, kClassicFieldNameBlockSize);
        }
        if (const ClassicResource* bitmaps = block.Find(R::kBitmapList, 0)) {
            const ClassicListHeader head = ClassicListHeader::Parse(*bitmaps);
            const std::span<const BYTE> list = ClassicListElements(*bitmaps, head, kClassicBitmapEntrySize);
            for (std::size_t i = 0; i < head.count; ++i) {
                const BYTE* e = list.data() + i * kClassicBitmapEntrySize;
                parts.emplace_back(GetBE32(e), GetBE32(e + 4));
            }
        }
    } catch (const ClassicFileDamaged&) {
        // The parts gathered so far are dropped unjudged.
        return ends.size;
    }
    if (!PartsHoldTogether(std::move(parts), ends.size, problem))
        return std::nullopt;
    return ends.size;
}

void ClassicResourceBlock::Open(std::span<const BYTE> file, std::size_t dataStart)
{
    m_entries.clear();
    m_index.clear();
    const std::size_t size = file.size();
    // The min keeps a file shorter than a trailer from wrapping the subtraction; the offset
    // becomes 0 and the trailer check then raises the error.
    const std::size_t trailer = size - std::min(size, kClassicTrailerSize);
    const ULONGLONG start = CheckClassicTrailer(file.subspan(trailer), size, dataStart);
    OpenBlock(file.subspan(std::size_t(start), trailer - std::size_t(start)), start);
}

// Each entry is a head, the name, then the data. The entry's size may exceed their sum, and the
// bytes left over are skipped. When an entry is damaged the index is still empty, so Find answers
// null even for the entries read before it.
void ClassicResourceBlock::OpenBlock(std::span<const BYTE> block, ULONGLONG start)
{
    m_entries.clear();
    m_index.clear();
    m_start = start;
    std::size_t pos = 0;
    const std::size_t end = block.size();
    while (pos < end) {
        if (end - pos < kResourceEntryHeadSize)
            throw ClassicFileDamaged(start + pos);
        const BYTE* h = block.data() + pos;
        const std::uint32_t entrySize = GetBE32(h);
        const std::uint32_t dataSize = GetBE32(h + 4);
        const BYTE nameLength = h[15];
        // The lower bound also guarantees that the walk advances; an entry size of 0 would
        // otherwise loop forever.
        if (entrySize < kResourceEntryHeadSize || entrySize > end - pos)
            throw ClassicFileDamaged(start + pos);
        if (std::uint64_t(dataSize) + nameLength + kResourceEntryHeadSize > entrySize)
            throw ClassicFileDamaged(start + pos + 4);
        ClassicResource r;
        r.type = GetBE32(h + 8);
        r.id = std::int16_t(GetBE16(h + 12));
        r.dataOffset = start + pos + kResourceEntryHeadSize + nameLength;
        r.data = block.subspan(pos + kResourceEntryHeadSize + nameLength, dataSize);
        m_entries.push_back(r);
        pos += entrySize;
    }
    m_index.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index.push_back(IndexEntry{m_entries[i].type, m_entries[i].id, i});
    std::sort(m_index.begin(), m_index.end());
}

const ClassicResource* ClassicResourceBlock::Find(DWORD type, std::int16_t id) const
{
    // The search lands on the first index entry not below the key, which may belong to another
    // resource, so type and id are compared again. The pointer returned is good until the block is
    // opened again.
    const auto it = std::lower_bound(m_index.begin(), m_index.end(), IndexEntry{type, id, 0});
    return it == m_index.end() || it->type != type || it->id != id ? nullptr : &m_entries[it->at];
}

// The head keeps the name's length in one byte, so a name of 300 bytes is cut to 255.
void ClassicResourceWriter::Append(DWORD type, std::int16_t id, std::span<const BYTE> data, const std::string& name)
{
    const std::size_t nameLength = std::min<std::size_t>(name.size(), 255);
    const std::uint64_t entrySize = kResourceEntryHeadSize + nameLength + data.size();
    // Tested before anything is written, with room kept for the trailer, so that the distance
    // WriteTrailer stores still fits in 32 bits.
    if (entrySize + m_length + kClassicTrailerSize > 0xFFFFFFFFu)
        throw ClassicWriteLimit("resource block beyond 4 GB", ClassicLimit::kFileSize);
    BYTE head[kResourceEntryHeadSize] = {};
    PutBE32(head, std::uint32_t(entrySize));
    PutBE32(head + 4, std::uint32_t(data.size()));
    PutBE32(head + 8, type);
    PutBE16(head + 12, std::uint16_t(id));
    head[14] = 0;
    head[15] = BYTE(nameLength);
    m_file.Write(head, sizeof head);
    if (nameLength)
        m_file.Write(name.data(), UINT(nameLength));
    if (!data.empty())
        m_file.Write(data.data(), UINT(data.size()));
    m_length += std::uint32_t(entrySize);
}

// Must directly follow the last entry, because readers find the block by counting back from the
// end of the file.
void ClassicResourceWriter::WriteTrailer()
{
    BYTE t[kClassicTrailerSize];
    PutBE32(t, m_length + std::uint32_t(kClassicTrailerSize));
    PutBE32(t + 4, m_length);
    PutBE32(t + 8, kTrailerRSRC);
    PutBE32(t + 12, kTrailerVersion);
    PutBE32(t + 16, std::uint32_t(kClassicTrailerSize));
    PutBE32(t + 20, kTrailerRBAL);
    PutBE32(t + 24, kTrailerRPH);
    m_file.Write(t, sizeof t);
}

// Appends 30 bytes. The element size goes out twice, at bytes 8 and 16; Parse takes the first and
// ignores the second.
void ClassicListHeader::AppendTo(std::vector<BYTE>& out) const
{
    if (out.empty())
        out.reserve(kSize);
    AppendBE16(out, std::uint16_t(id));
    AppendBE32(out, type);
    AppendBE16(out, count);
    AppendBE32(out, elementSize);
    AppendBE32(out, word12);
    AppendBE32(out, elementSize);
    AppendBE16(out, word20);
    AppendBE16(out, word22);
    AppendBE16(out, std::uint16_t(elementId));
    AppendBE32(out, elementType);
}

ClassicListHeader ClassicListHeader::Parse(const ClassicResource& resource)
{
    if (resource.data.size() < kSize)
        throw ClassicFileDamaged(resource.dataOffset + resource.data.size());
    const BYTE* p = resource.data.data();
    ClassicListHeader h;
    h.id = std::int16_t(GetBE16(p));
    h.type = GetBE32(p + 2);
    h.count = GetBE16(p + 6);
    h.elementSize = GetBE32(p + 8);
    h.word12 = GetBE32(p + 12);
    h.word20 = GetBE16(p + 20);
    h.word22 = GetBE16(p + 22);
    h.elementId = std::int16_t(GetBE16(p + 24));
    h.elementType = GetBE32(p + 26);
    return h;
}

// The element size is the caller's, not the one in the header, so entries can be read at fixed
// offsets whatever the file claims. Three elements of 40 bytes need 120 bytes after the header;
// data beyond them is allowed and left out of the result.
std::span<const BYTE> ClassicListElements(const ClassicResource& resource, const ClassicListHeader& header,
                                          std::size_t elementSize)
{
    const std::uint64_t needed = ClassicListHeader::kSize + std::uint64_t(header.count) * elementSize;
    if (needed > resource.data.size())
        throw ClassicFileDamaged(resource.dataOffset + resource.data.size());
    return resource.data.subspan(ClassicListHeader::kSize, std::size_t(header.count) * elementSize);
}
