#pragma once
// The group code and value pairs of a DXF file, ASCII or binary, read from
// the file's bytes in memory.
//
// ASCII: a line with the group code, then a line with the value (LF or CR LF).
// Binary: the 22-byte sentinel "AutoCAD Binary DXF\r\n\x1a\0", then group
// codes of one byte (255 followed by two bytes for codes above 254) in R12
// files or of two bytes later, each followed by its value in the type its
// code's range gives: strings ending in a zero byte, little-endian 16-, 32-
// and 64-bit integers, doubles, one-byte booleans, and binary chunks led by
// their length.
//
// Numbers are parsed with std::from_chars, never by the locale. Every value
// of a numeric code is parsed as it is read, so a value that does not parse,
// a value that is not finite, an overlong line and a file that ends inside a
// pair are refused with an ImportError that says where.

#include "exchange/CadImport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The type a group code's value has.
enum class DxfValueType : std::uint8_t { String, Double, Int16, Int32, Int64, Bool, Binary };
DxfValueType DxfTypeOfCode(int code);

struct DxfPair {
    int code = 0;
    DxfValueType type = DxfValueType::String;
    std::string_view text;   // strings and handles; a binary chunk's bytes (or, in ASCII, its hex)
    double real = 0.0;
    std::int64_t integer = 0;
    std::uint64_t where = 0;   // line of the group code (ASCII) or byte offset (binary)
    std::size_t next = 0;      // the byte offset just after the pair
};

class DxfTokenizer {
public:
    DxfTokenizer(std::span<const unsigned char> bytes, const cad::Limits& limits);

    // The next pair; false at the end of the bytes. Throws ImportError for
    // a pair that does not read.
    bool Next(DxfPair& out);
    // Reads the next pair back once more at the next call.
    void PushBack(const DxfPair& group);

    // How far through the file, in bytes.
    std::size_t Position() const { return m_pos; }
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Remaining() const { return m_bytes.size() - m_pos; }
    // What is left of the file after the pair.
    std::size_t RemainingAfter(const DxfPair& g) const { return m_bytes.size() - std::min(g.next, m_bytes.size()); }
    bool WhereIsLine() const { return !m_binary; }
    // The smallest number of bytes one more pair takes.
    std::size_t MinPairSize() const { return m_binary ? 3 : 4; }

    [[noreturn]] void Fail(cad::ImportError::Cause cause, std::uint64_t where) const;

private:
    bool NextAscii(DxfPair& out);
    bool NextBinary(DxfPair& out);
    // The next line, without its line end; false at the end of the bytes.
    bool Line(std::string_view& out);

    std::span<const unsigned char> m_bytes;
    cad::Limits m_limits;
    std::size_t m_pos = 0;
    std::uint64_t m_line = 0;
    bool m_binary = false;
    bool m_oneByteCodes = false;
    bool m_hasPushed = false;
    DxfPair m_pushed;
};

// How much of a DXF file its reader takes, judged from the bytes seen so
// far (the file's first bytes, or all of it when whole), so that the file is
// read only as far as it goes: through its "0 EOF" pair when the bytes hold
// it (what follows is never read). Empty when more must be seen first: the
// bytes end before that pair and the file goes on. Otherwise the bytes
// seen: a line longer than any value, or a pair that does not read, lies in
// them, and the reader refuses the file there without more being read.
std::optional<std::size_t> DxfReadExtent(std::span<const unsigned char> seen, bool whole, const cad::Limits& limits);

// Parses a whole number or a real from text trimmed of blanks, as the file
// writes it; false when it is not one (or not finite).
bool DxfParseInt(std::string_view text, std::int64_t& out);
bool DxfParseReal(std::string_view text, double& out);
