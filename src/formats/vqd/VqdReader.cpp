// Reading a .vqd drawing: the classic reader with the .vqd layout's row.
// What .vqd reads its own way are its paints (pattern numbers 1 to 71 for
// the document's first patterns, the file's pattern list beyond them) and
// its texts' property blocks and bodies. A classic drawing of another
// version or type goes to the .s55 reader.

#include "formats/vqd/VqdFile.h"
#include "formats/vq60/VQ60File.h"

#include "document/FactoryTables.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/classic/ClassicPixMaps.h"
#include "formats/classic/ClassicReader.h"
#include "formats/classic/ClassicResources.h"
#include "formats/classic/PatternEntry.h"
#include "formats/classic/S55File.h"
#include "formats/classic/S55Header.h"
#include "formats/vqd/VqdHeader.h"
#include "formats/vqd/VqdKindRecords.h"
#include "formats/vqd/VqdRecords.h"
#include "model/PatternRefs.h"
#include "model/VQText.h"
#include "platform/WholeFile.h"

#include <algorithm>

namespace {

// The word of a dimension's record that announces its label block: its
// format's, in the part all dimensions share from offset 44 on.
constexpr std::size_t kLabelFlagAt = 44 + ClassicDim::kLabelFlagAt;

// The paints of a .vqd read: the picture of each element of the file's
// pattern list (element 0 is no pattern), and the patterns among the first
// 71 that the objects use and no fill item names yet.
class VqdPaints final : public ClassicPaintReading {
public:
    ClassicReadContext& Context() override { return m_context; }

    void ReadResources(const ClassicResourceBlock& block, const CSolvaneDoc& doc) override
    {
        m_context.m_doc = &doc;
        // Element n is pattern number n. Numbers the list leaves without a
        // picture and that name one of the document's first patterns take
        // the document's pattern.
        m_heldPatterns = FactoryPatternsHeld(doc);
        m_patternElements = ParsePatternResources(block, &m_heldPatterns);
        const std::size_t count = std::max<std::size_t>(m_patternElements.size(), kVqdDocumentPatternNumbers + 1);
        m_context.m_patterns.assign(count, nullptr);
        m_context.m_named.reset();
        for (std::size_t n = 1; n < count; ++n) {
            const bool documents = n <= std::size_t(kVqdDocumentPatternNumbers);
            if (n < m_patternElements.size() && m_patternElements[n]) {
                m_context.m_patterns[n] = &*m_patternElements[n];
                if (documents)
                    m_context.m_named.set(n);
            } else if (documents && m_heldPatterns.Holds(n)) {
                m_context.m_named.set(n);
            } else if (documents && int(n) <= doc.Tables().m_patternCount) {
                // Unpacking reads the document's pattern; nothing of it
                // changes.
                Dib dib;
                if (const_cast<CPackedDIB&>(doc.Tables().m_patterns[n - 1]).Unpack(dib))
                    m_context.m_named.set(n);
            }
        }
    }

    // The file's pattern list into the document: elements 1 to 71 replace
    // the document's first patterns, and those that no fill item named get
    // their items (at the positions the objects took); later elements are
    // found among the document's patterns or appended with an item of their
    // own.
    void TakeInto(CSolvaneDoc& doc) override
    {
        for (std::size_t e = 1; e < m_patternElements.size() && e <= std::size_t(kVqdDocumentPatternNumbers); ++e) {
            const int index = int(e) - 1;
            Dib held;
            const Dib* picture = PictureToTake(m_patternElements, m_heldPatterns, e, doc, held);
            if (picture && TakePatternEntry(doc, index, *picture))
                doc.Tables().m_patternCount = std::max(doc.Tables().m_patternCount, index + 1);
        }
        for (const int index : m_context.m_newItems)
            doc.Tables().AppendPackedItem(CPackedItem::kPattern, index);
        for (std::size_t e = std::size_t(kVqdDocumentPatternNumbers) + 1; e < m_patternElements.size(); ++e) {
            if (m_patternElements[e])
                FindOrAppendPattern(doc.Tables(), *m_patternElements[e]);
        }
    }

private:
    VqdReadContext m_context;
    std::vector<std::optional<Dib>> m_patternElements;
    // The first elements left without pictures: the document holds those
    // very patterns at their positions.
    HeldPatterns m_heldPatterns;
};

// A text without characters is no object (none is ever written).
bool ReadBody(std::span<const BYTE> file, std::size_t& pos, std::size_t end, const ClassicReadContext& context,
              const std::vector<BYTE>& runCharSets, CVQText* text)
{
    if (!text)
        return false;
    ReadVqdTextBody(file, pos, end, *text, runCharSets, context);
    return !text->GetBody().IsEmpty();
}

std::unique_ptr<ClassicPaintReading> BeginPaints()
{
    return std::make_unique<VqdPaints>();
}

const ClassicFileReading kVqdReading = {
    .records = kVqdLayout,
    .fileHeaderSize = kVqdFileHeaderSize,
    .swapHead = &ByteSwapCursor::SwapShapeHeader,
    .findReader = FindVqdReader,
    .parseHeader = ParseVqdFileHeader,
    .beginPaints = BeginPaints,
    .customLayerScale = false,
    .labelFlagAt = kLabelFlagAt,
    .blocksAnnouncedByOne = false,
    .readRunCharSets = ReadVqdRunCharSets,
    .readTextBody = ReadBody,
};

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

    return ReadClassic(doc, bytes, removeLinks, kVqdReading, problem);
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
