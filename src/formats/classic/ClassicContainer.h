#pragma once
// The classic container shared by .vqd and .s55 drawings: a fixed header,
// the data area (the shape blocks of the layers, the field-name block and
// the bitmap blocks), a block of typed and numbered resources, and a
// 28-byte trailer that locates that block. Everything is big-endian.
//
// Reading walks a file held in memory and trusts none of it: the trailer,
// every entry's sizes and every list are checked against the bytes there
// are before anything is taken, and a file that does not hold together is
// refused with the byte where it stopped doing so.

#include "formats/classic/ClassicBytes.h"
#include "platform/Win32.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CFile;
struct FileEnds;
struct FileProblem;

// The header's signature and version words.
constexpr DWORD kClassicSignature = FourCC("VQDC");
constexpr DWORD kClassicSignatureOld = FourCC("VPAD");
constexpr std::uint16_t kClassicVersion = 0x3230;   // "20"
constexpr std::uint16_t kVqdFileType = 6;
constexpr std::uint16_t kS55FileType = 55;

constexpr std::size_t kClassicTrailerSize = 28;
constexpr std::size_t kResourceEntryHeadSize = 16;
// The data area's parts the resources place: a layer's entry in LAYI, the
// field names' block after the last layer's shape block, and a picture's
// entry in BITL.
constexpr std::size_t kLayerInfoEntrySize = 34;
constexpr std::size_t kClassicFieldNameBlockSize = 4 * 32;
constexpr std::size_t kClassicBitmapEntrySize = 12;

// The resource types the drawings carry.
namespace ClassicResourceType {
constexpr DWORD kBitmapList = FourCC("BITL");
constexpr DWORD kLayerList = FourCC("LAYI");
constexpr DWORD kLink = FourCC("Link");
constexpr DWORD kDashes = FourCC("DASH");
constexpr DWORD kFontNames = FourCC("FNUS");
constexpr DWORD kPalette = FourCC("pltt");
constexpr DWORD kPatternList = FourCC("PATL");
constexpr DWORD kColorPattern = FourCC("ppat");
constexpr DWORD kPatternElements = FourCC("PLDT");
constexpr DWORD kGradients = FourCC("GRAD");
constexpr DWORD kFillItems = FourCC("PCKI");
constexpr DWORD kSavedViews = FourCC("VIEW");
constexpr DWORD kReport = FourCC("vqrp");
constexpr DWORD kReportTextRows = FourCC("vrt#");
constexpr DWORD kReportCriteriaRows = FourCC("vrc#");
constexpr DWORD kReportFunctionRows = FourCC("vrf#");
constexpr DWORD kReportRowIndex = FourCC("vqrl");
} // namespace ClassicResourceType

// One resource found in a block: its data as it lies in the file.
struct ClassicResource {
    DWORD type = 0;
    std::int16_t id = 0;
    ULONGLONG dataOffset = 0;          // of the data's first byte in the file
    std::span<const BYTE> data;
};

// Checks the trailer of a classic file of size bytes as
// ClassicResourceBlock::Open does, from the file's last bytes alone (at
// least the trailer's 28): ClassicFileDamaged where it fails, else the
// resource block's first byte. dataStart as for Open.
ULONGLONG CheckClassicTrailer(std::span<const BYTE> fileEnd, ULONGLONG size, std::size_t dataStart);

// Whether a file whose ends are seen (platform/WholeFile.h) may be a classic
// drawing of the file type whose header is headerSize bytes long: the
// signature, version and type at its start (else "not a drawing"), and a
// trailer that places a resource block within the file (else damaged where
// it fails, as reading the whole file would find).
bool ClassicFileEndsHold(const FileEnds& ends, std::uint16_t fileType, std::size_t headerSize, FileProblem& problem);

// How much of such a file its reader reads: all of it, once its ends hold
// and, where the parts of the file can be looked at, once what its
// resources place (its layers' shape blocks, field names and pictures, and
// the resource block) leaves no wide gap unreached. Nothing refuses the
// file, with the cause in problem.
std::optional<unsigned long long> ClassicFileExtent(const FileEnds& ends, std::uint16_t fileType,
                                                    std::size_t headerSize, FileProblem& problem);

// The resource block of a file read into memory.
class ClassicResourceBlock {
public:
    // Reads the trailer at the end of the file and walks the entries.
    // dataStart is where the block may begin at the earliest (the end of the
    // header). Raises ClassicFileDamaged for a trailer whose checked words
    // are wrong, a block outside the file, an entry whose sizes do not hold
    // together or run past the block (a size of 0 among them), and a block
    // that the entries do not fill exactly.
    void Open(std::span<const BYTE> file, std::size_t dataStart);
    // The same for a block read apart from its file, whose first byte lies
    // at start in the file: its entries' offsets are the file's.
    void OpenBlock(std::span<const BYTE> block, ULONGLONG start);

    // The first entry in block order of that type whose id equals the given
    // one as a signed 16-bit value; null when there is none.
    const ClassicResource* Find(DWORD type, std::int16_t id) const;

    // The block's first byte in the file; the data area ends there.
    ULONGLONG Start() const { return m_start; }
    std::size_t Count() const { return m_entries.size(); }

private:
    std::vector<ClassicResource> m_entries;
    // Every entry's type, id and position, in that order: the first entry
    // of a type and id is found by a binary search.
    struct IndexEntry {
        DWORD type;
        std::int16_t id;
        std::size_t at;
        auto operator<=>(const IndexEntry&) const = default;
    };
    std::vector<IndexEntry> m_index;
    ULONGLONG m_start = 0;
};

// Appends resources after the data area and then the trailer.
class ClassicResourceWriter {
public:
    explicit ClassicResourceWriter(CFile& file) : m_file(file) {}

    // One entry at the file's position: its 16-byte head (entry size = data
    // size + name length + 16, data size, type, id, attribute 0, name
    // length), the name and the data.
    void Append(DWORD type, std::int16_t id, std::span<const BYTE> data, const std::string& name = {});
    // The seven words: block length + 28, block length, "RSRC", 0x00010000,
    // 28, "RBAL", "RPH ".
    void WriteTrailer();

private:
    CFile& m_file;
    std::uint32_t m_length = 0;
};

// The 30-byte head of the list resources LAYI, BITL, PATL and VIEW.
struct ClassicListHeader {
    std::int16_t id = 0;
    DWORD type = 0;
    std::uint16_t count = 0;
    std::uint32_t elementSize = 0;
    std::uint32_t word12 = 0;
    std::uint16_t word20 = 0;
    std::uint16_t word22 = 0;
    std::int16_t elementId = 0;
    DWORD elementType = 0;

    static constexpr std::size_t kSize = 30;

    // In file order.
    void AppendTo(std::vector<BYTE>& out) const;
    // From the start of a resource's data; raises the damage error when the
    // data is shorter than the head.
    static ClassicListHeader Parse(const ClassicResource& resource);
};

// The elements after a list head: count elements of elementSize bytes,
// checked to lie within the resource.
std::span<const BYTE> ClassicListElements(const ClassicResource& resource, const ClassicListHeader& header,
                                          std::size_t elementSize);
