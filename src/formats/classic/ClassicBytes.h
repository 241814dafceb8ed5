#pragma once
// What every part of the classic container code shares: the error a
// damaged file raises, four-character codes, and the record image, a record
// laid out in memory order (little-endian fields at byte offsets) as it is
// before the byte-swapping cursor turns it into file order, or after it
// turned a record read from the file back.
//
// Reading never trusts an offset: a field asked for outside the image, or a
// step of the cursor that would run past it, raises the damage error with
// the byte of the file where the record ran short.

#include "kernel/FixedMath.h"
#include "platform/Exceptions.h"
#include "platform/Win32.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A classic file that cannot be what it claims: the byte of the file at
// which reading found it wanting.
class ClassicFileDamaged : public CException {
public:
    explicit ClassicFileDamaged(ULONGLONG offset)
        : CException("classic file damaged at byte " + std::to_string(offset)), m_offset(offset)
    {
    }
    ULONGLONG m_offset;
};

// The limits of the classic formats, each the string id of its words in the
// string tables: what the format cannot hold, for the save's message.
enum class ClassicLimit : unsigned {
    kColours = 62150,          // more than 65,535 different colours
    kObjectSize = 62151,       // an object too large for its record
    kTextLength = 62152,       // a text too long for its record
    kFileSize = 62153,         // a drawing file larger than 4 GB
    kLayerObjects = 62154,     // more objects on a layer than the format counts
    kObjects = 62155,          // more objects than the format numbers
    kPictures = 62156,         // more placed pictures than the format numbers
    kLinks = 62157,            // more groups of linked points than the format numbers
    kGroupMembers = 62158,     // a group of more members than the format counts
    kReports = 62159,          // more reports or report rows than the format numbers
    kPatterns = 62160,         // more patterns than the format numbers
    kFonts = 62161,            // more fonts than the format numbers
    kLayers = 62162,           // more layers than the format counts
    kSavedViews = 62163,       // more saved views than the format counts
    kPictureSize = 62164,      // a picture larger than the format holds
    kDimensionKind = 62165,    // a linear dimension of a kind the format does not have
};

// A drawing the classic formats cannot hold as it stands (a record longer
// than its 16-bit length allows, more resources than their ids can number):
// what for the trace, and the limit for the message.
class ClassicWriteLimit : public UnwritableContent {
public:
    ClassicWriteLimit(const std::string& what, ClassicLimit limit) : UnwritableContent(what, unsigned(limit)) {}
};

// A four-character code as the 32-bit number whose first byte is the code's
// first character.
constexpr DWORD FourCC(const char (&code)[5])
{
    return (DWORD(BYTE(code[0])) << 24) | (DWORD(BYTE(code[1])) << 16) | (DWORD(BYTE(code[2])) << 8)
           | DWORD(BYTE(code[3]));
}

// Big-endian values at a byte pointer (file order).
inline std::uint16_t GetBE16(const BYTE* p)
{
    return std::uint16_t((unsigned(p[0]) << 8) | p[1]);
}
inline std::uint32_t GetBE32(const BYTE* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline void PutBE16(BYTE* p, std::uint16_t v)
{
    p[0] = BYTE(v >> 8);
    p[1] = BYTE(v);
}
inline void PutBE32(BYTE* p, std::uint32_t v)
{
    p[0] = BYTE(v >> 24);
    p[1] = BYTE(v >> 16);
    p[2] = BYTE(v >> 8);
    p[3] = BYTE(v);
}
inline void AppendBE16(std::vector<BYTE>& out, std::uint16_t v)
{
    out.push_back(BYTE(v >> 8));
    out.push_back(BYTE(v));
}
inline void AppendBE32(std::vector<BYTE>& out, std::uint32_t v)
{
    out.push_back(BYTE(v >> 24));
    out.push_back(BYTE(v >> 16));
    out.push_back(BYTE(v >> 8));
    out.push_back(BYTE(v));
}

// A record in memory order. Writers zero it, put the fields and let the
// cursor convert it; readers fill it from the file, convert it and get the
// fields. fileOffset is where the image's first byte lies in the file (0
// while writing), for the damage error.
class RecordImage {
public:
    RecordImage() = default;
    explicit RecordImage(std::size_t size, ULONGLONG fileOffset = 0) { Reset(size, fileOffset); }

    // Zeroed, of that size.
    void Reset(std::size_t size, ULONGLONG fileOffset = 0);
    // A copy of the bytes (file order until the cursor converts them).
    void Assign(const BYTE* data, std::size_t size, ULONGLONG fileOffset);

    BYTE* Data() { return m_bytes.data(); }
    const BYTE* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    ULONGLONG FileOffset() const { return m_fileOffset; }

    // Raises the damage error unless size bytes from offset lie inside.
    void Require(std::size_t offset, std::size_t size) const;

    void PutByte(std::size_t offset, BYTE v);
    void Put16(std::size_t offset, std::uint16_t v);
    void Put32(std::size_t offset, std::uint32_t v);
    // A point as memory keeps it: x, then y, each a 32-bit Fixed.
    void PutPoint(std::size_t offset, const LongPoint& p);
    // Two flag bytes (0, then the flag), then the point.
    void PutFlaggedPoint(std::size_t offset, BYTE flag, const LongPoint& p);

    BYTE GetByte(std::size_t offset) const;
    std::uint16_t Get16(std::size_t offset) const;
    std::int16_t GetS16(std::size_t offset) const { return std::int16_t(Get16(offset)); }
    std::uint32_t Get32(std::size_t offset) const;
    std::int32_t GetS32(std::size_t offset) const { return std::int32_t(Get32(offset)); }
    LongPoint GetPoint(std::size_t offset) const;
    // The point of a flagged point (its two flag bytes passed over).
    LongPoint GetFlaggedPoint(std::size_t offset) const { return GetPoint(offset + 2); }

private:
    std::vector<BYTE> m_bytes;
    ULONGLONG m_fileOffset = 0;
};
