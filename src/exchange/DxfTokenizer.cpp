/*
 * Cuts the bytes of a DXF file into pairs of group code and value. The constructor tells binary
 * from ASCII by the sentinel, and Next hands each call to NextBinary or NextAscii, which look up
 * the code's type and fill the matching field of the pair. Failures leave through Fail as an
 * ImportError, and its cause matters: DxfReadExtent runs the same tokenizer over the first bytes
 * of a binary file and takes Truncated as a call for more bytes, other causes as the end of
 * reading. The text of a pair points into the caller's bytes, which must outlive the tokenizer and
 * its pairs.
 */
#include "exchange/DxfTokenizer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The length is given because the sentinel ends in a zero byte, which a plain C string would drop.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Takes '\r' off the end only, for lines whose LF has been cut but whose CR is still there.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

namespace {

// The type of each group code by the ranges the format gives them; codes
// outside every range hold strings.
constexpr DxfValueType TypeByRange(int code)
{
    // Both ends belong to the range. The ranges do not overlap, so the order of the tests does not
    // matter.
    const auto in = [code](int first, int last) { return code >= first && code <= last; };
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
        return DxfValueType::Double;
    if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
        return DxfValueType::Int16;
    if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071)
        return DxfValueType::Int32;
    if (in(160, 169))
        return DxfValueType::Int64;
    if (in(290, 299))
        return DxfValueType::Bool;
    if (in(310, 319) || code == 1004)
        return DxfValueType::Binary;
    return DxfValueType::String;
}

// The highest code with a type of its own, and the highest that NextAscii and NextBinary accept.
constexpr int kLastCode = 1071;

// Every pair asks for its code's type: one look-up rather than a walk of
// the ranges.
constexpr std::array<DxfValueType, kLastCode + 1> kTypeOfCode = [] {
    std::array<DxfValueType, kLastCode + 1> types{};
    for (int code = 0; code <= kLastCode; ++code)
        types[std::size_t(code)] = TypeByRange(code);
    return types;
}();

} // namespace

DxfValueType DxfTypeOfCode(int code)
{
    // Codes outside the table lie outside every range too, so they come out as String.
    return code >= 0 && code <= kLastCode ? kTypeOfCode[std::size_t(code)] : TypeByRange(code);
}

namespace {

// A number of the text trimmed of blanks and of one leading '+', parsed
// whole; false when anything is left over.
template <class T>
bool ParseWhole(std::string_view text, T& out)
{
    text = Trimmed(text);
    // std::from_chars takes a leading '-' but no '+'.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // The end has to be checked as well: "12abc" parses as 12 without an error and stops at the
    // 'a'.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

bool DxfParseInt(std::string_view text, std::int64_t& out)
{
    if (ParseWhole(text, out))
        return true;
    // Some programs write whole numbers with a fraction of zero.
    double real = 0.0;
    // "3.0" passes as 3 and "3.5" is refused. The bound lies just below 2^63, about 9.223e18, so
    // the cast below cannot overflow.
    if (!DxfParseReal(text, real) || real != std::trunc(real) || std::fabs(real) > 9.2e18)
        return false;
    out = std::int64_t(real);
    return true;
}

bool DxfParseReal(std::string_view text, double& out)
{
    // std::from_chars also reads "inf" and "nan"; the finite test refuses them.
    return ParseWhole(text, out) && std::isfinite(out);
}

DxfTokenizer::DxfTokenizer(std::span<const unsigned char> bytes, const cad::Limits& limits)
    : m_bytes(bytes), m_limits(limits)
{
    if (bytes.size() >= kBinarySentinel.size()
        && std::memcmp(bytes.data(), kBinarySentinel.data(), kBinarySentinel.size()) == 0) {
        m_binary = true;
        m_pos = kBinarySentinel.size();
        // The first pair is "0 SECTION": with one-byte codes its string
        // starts right after the code's zero byte.
        m_oneByteCodes = m_pos + 1 < bytes.size() && bytes[m_pos] == 0 && bytes[m_pos + 1] != 0;
    } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        m_pos = 3;   // a UTF-8 byte order mark before the first line
    }
}

// The last argument tells the error whether where counts lines or bytes.
void DxfTokenizer::Fail(cad::ImportError::Cause cause, std::uint64_t where) const
{
    throw cad::ImportError(cause, {}, where, !m_binary);
}

// Holds one pair: a second call before Next replaces the first. m_pos does not move back, so until
// the pair is read again Position() and Remaining() already lie behind it; RemainingAfter goes by
// the pair itself.
void DxfTokenizer::PushBack(const DxfPair& group)
{
    m_pushed = group;
    m_hasPushed = true;
}

bool DxfTokenizer::Next(DxfPair& out)
{
    if (m_hasPushed) {
        m_hasPushed = false;
        out = m_pushed;
        return true;
    }
    return m_binary ? NextBinary(out) : NextAscii(out);
}

// Steps past the line and its end and counts it, so that m_line is the number of the line just
// returned, starting at 1.
bool DxfTokenizer::Line(std::string_view& out)
{
    if (m_pos >= m_bytes.size())
        return false;
    const auto* start = m_bytes.data() + m_pos;
    const std::size_t left = m_bytes.size() - m_pos;
    // No line may be longer than the longest value; the search stops
    // there, so a file of one huge line is refused at once.
    const std::size_t window = std::min(left, m_limits.maxValueLength + 2);
    const auto* newline = static_cast<const unsigned char*>(std::memchr(start, '\n', window));
    std::size_t length = 0;
    if (newline) {
        length = std::size_t(newline - start);
        m_pos += length + 1;
    } else if (window < left) {
        // m_line still counts the line before, hence the 1.
        Fail(cad::ImportError::Cause::Damaged, m_line + 1);
    } else {
        length = left;   // the last line, without its line end
        m_pos = m_bytes.size();
    }
    ++m_line;
    // A line ending in CR LF still has its CR here: "10\r\n" has length 3 and becomes "10".
    if (length > 0 && start[length - 1] == '\r')
        --length;
    // The window leaves room for CR LF, so a line without a CR can be one byte too long and still
    // be found. With a limit of 10, eleven bytes and an LF fit the window of 12 and are refused
    // here.
    if (length > m_limits.maxValueLength)
        Fail(cad::ImportError::Cause::Damaged, m_line);
    out = std::string_view(reinterpret_cast<const char*>(start), length);
    return true;
}

// Returns false only when the bytes end before a code line; an end between code and value is an
// error.
bool DxfTokenizer::NextAscii(DxfPair& out)
{
    std::string_view codeLine;
    if (!Line(codeLine))
        return false;
    out.where = m_line;
    std::int64_t code = 0;
    const std::string_view trimmed = Trimmed(codeLine);
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), code);
    // The whole trimmed line must be a number from 0 to 1071. A blank line is refused too, since
    // guessing would shift codes and values against each other.
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size() || code < 0
        || code > 1071)
        Fail(cad::ImportError::Cause::Damaged, out.where);
    out.code = int(code);
    out.type = DxfTypeOfCode(out.code);
    std::string_view value;
    if (!Line(value))
        Fail(cad::ImportError::Cause::Truncated, out.where);
    out.text = value;
    out.real = 0.0;
    out.integer = 0;
    switch (out.type) {
    case DxfValueType::Double:
        // where is the line of the code, so a bad value is reported one line further down.
        if (!DxfParseReal(value, out.real))
            Fail(cad::ImportError::Cause::Damaged, out.where + 1);
        break;
    case DxfValueType::Int16:
    case DxfValueType::Int32:
    case DxfValueType::Int64:
    case DxfValueType::Bool:
        if (!DxfParseInt(value, out.integer))
            Fail(cad::ImportError::Cause::Damaged, out.where + 1);
        break;
    case DxfValueType::String:
    case DxfValueType::Binary:
        break;
    }
    out.next = m_pos;
    return true;
}

// Every read is checked against the bytes left before m_pos moves, so m_pos never passes the end.
// Errors give the offset of the pair's code, not of its value.
bool DxfTokenizer::NextBinary(DxfPair& out)
{
    const std::size_t size = m_bytes.size();
    if (m_pos >= size)
        return false;
    out.where = m_pos;
    const auto need = [&](std::size_t n) {
        // Written as a subtraction because m_pos + n could wrap for a large n; m_pos is never
        // above size.
        if (n > size - m_pos)
            Fail(cad::ImportError::Cause::Truncated, out.where);
    };
    const auto readLittle = [&](std::size_t n) {
        need(n);
        std::uint64_t v = 0;
        // Built byte by byte, lowest first, so the result does not depend on the byte order of the
        // machine: 2C 01 gives 0x012C, that is 300.
        for (std::size_t i = 0; i < n; ++i)
            v |= std::uint64_t(m_bytes[m_pos + i]) << (8 * i);
        m_pos += n;
        return v;
    };
    int code = 0;
    if (m_oneByteCodes) {
        code = int(readLittle(1));
        // 255 is no code but announces a two-byte one: FF E8 03 reads as 1000.
        if (code == 255)
            code = int(readLittle(2));
    } else {
        code = int(readLittle(2));
    }
    // The code comes from unsigned bytes and cannot be negative, so the upper bound is enough.
    if (code > 1071)
        Fail(cad::ImportError::Cause::Damaged, out.where);
    out.code = code;
    out.type = DxfTypeOfCode(code);
    out.text = {};
    out.real = 0.0;
    out.integer = 0;
    switch (out.type) {
    case DxfValueType::String: {
        const auto* start = m_bytes.data() + m_pos;
        // One byte more than the longest value, for the closing zero.
        const std::size_t window = std::min(size - m_pos, m_limits.maxValueLength + 1);
        const auto* zero = static_cast<const unsigned char*>(std::memchr(start, 0, window));
        // Without a zero in the window, the string is too long if bytes remain beyond it, and cut
        // off if the window reached the end. DxfReadExtent depends on this difference.
        if (!zero)
            Fail(window < size - m_pos ? cad::ImportError::Cause::Damaged : cad::ImportError::Cause::Truncated,
                 out.where);
        out.text = std::string_view(reinterpret_cast<const char*>(start), std::size_t(zero - start));
        m_pos += out.text.size() + 1;
        break;
    }
    case DxfValueType::Binary: {
        // The length is a single byte, so a chunk holds at most 255 bytes.
        const std::size_t length = std::size_t(readLittle(1));
        need(length);
        out.text = std::string_view(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
        m_pos += length;
        break;
    }
    case DxfValueType::Double: {
        const std::uint64_t bits = readLittle(8);
        std::memcpy(&out.real, &bits, sizeof out.real);
        // Eight bytes can also spell an infinity or a NaN, which are refused as in ASCII.
        if (!std::isfinite(out.real))
            Fail(cad::ImportError::Cause::Damaged, out.where);
        break;
    }
    case DxfValueType::Int16:
        // The signed cast keeps negative values: FF FF becomes -1 rather than 65535.
        out.integer = std::int16_t(std::uint16_t(readLittle(2)));
        break;
    case DxfValueType::Int32:
        out.integer = std::int32_t(std::uint32_t(readLittle(4)));
        break;
    case DxfValueType::Int64:
        out.integer = std::int64_t(readLittle(8));
        break;
    case DxfValueType::Bool:
        out.integer = std::int64_t(readLittle(1));
        break;
    }
    out.next = m_pos;
    return true;
}

// Follows the limits and line rules of the tokenizer. If one of them changes, the other has to
// change with it, or the extent may end before the place where the reader stops.
std::optional<std::size_t> DxfReadExtent(std::span<const unsigned char> seen, bool whole, const cad::Limits& limits)
{
    const std::size_t size = seen.size();
    // Too few bytes to tell a binary file from a text one.
    if (!whole && size < kBinarySentinel.size())
        return std::nullopt;
    // What was seen is all there is to take: the whole file, or bytes in
    // which the reader stops.
    const std::optional<std::size_t> asSeen = size;
    // Running out of bytes asks for more, unless the whole file has been seen; then the extent is
    // all of it.
    const std::optional<std::size_t> goesOn = whole ? asSeen : std::nullopt;
    const bool binary =
        size >= kBinarySentinel.size() && std::memcmp(seen.data(), kBinarySentinel.data(), kBinarySentinel.size()) == 0;
    if (binary) {
        DxfTokenizer tokenizer(seen, limits);
        DxfPair pair;
        try {
            while (tokenizer.Next(pair)) {
                // next is the offset just after the pair, so the extent includes "EOF" and its
                // closing zero.
                if (pair.code == 0 && pair.text == "EOF")
                    return pair.next;
            }
        } catch (const cad::ImportError& e) {
            // A pair cut off where the bytes seen end goes on in the rest.
            return e.m_cause == cad::ImportError::Cause::Truncated ? goesOn : asSeen;
        }
        return goesOn;
    }
    // Text: pairs of lines, looked through without parsing their values
    // (the reader does that), as far as the "0 EOF" pair.
    std::size_t pos = size >= 3 && seen[0] == 0xEF && seen[1] == 0xBB && seen[2] == 0xBF ? 3 : 0;
    // The same window as in DxfTokenizer::Line, so a line counts as too long at the same place.
    const std::size_t window = limits.maxValueLength + 2;
    enum class Got { Line, End, TooLong };
    const auto line = [&](std::string_view& out) {
        const std::size_t left = size - pos;
        const std::size_t reach = std::min(left, window);
        const auto* start = seen.data() + pos;
        const auto* newline = static_cast<const unsigned char*>(std::memchr(start, '\n', reach));
        if (!newline) {
            if (reach < left)
                return Got::TooLong;
            // A line without its end may go on in bytes not yet seen; only in a whole file is it
            // the last line.
            if (!whole || left == 0)
                return Got::End;
            newline = start + left;   // the last line, without its line end
        }
        out = std::string_view(reinterpret_cast<const char*>(start), std::size_t(newline - start));
        // For a last line without an LF, newline stands at the end of the bytes, and one further
        // would be past size.
        pos = std::min(size, std::size_t(newline - seen.data()) + 1);
        return Got::Line;
    };
    for (;;) {
        std::string_view code;
        std::string_view value;
        Got got = line(code);
        // The value is looked for only after a complete code line; a failure in either leads to
        // the same two exits below.
        if (got == Got::Line)
            got = line(value);
        if (got == Got::TooLong)
            return asSeen;
        if (got == Got::End)
            return goesOn;
        code = Trimmed(code);
        // Any run of zeros counts as code 0, such as "  0" or "000", because the tokenizer parses
        // it as a number. The value is trimmed, which also removes the CR that this line lambda
        // leaves.
        if (!code.empty() && code.find_first_not_of('0') == std::string_view::npos && Trimmed(value) == "EOF")
            return pos;
    }
}
