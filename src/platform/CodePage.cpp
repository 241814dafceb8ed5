#include "platform/CodePage.h"
#include "platform/CodePageDropped.h"
#include "platform/CharSetCodePage.h"

#include "platform/Language.h"

#include <QByteArrayView>
#include <QStringView>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include <iconv.h>

namespace CodePage {
namespace {

// 0 until SetSystem chooses: then the interface language decides.
std::atomic<int> g_system{0};

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// One iconv descriptor, opened once. A descriptor keeps conversion state, so
// only one thread may use it at a time.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == iconv_t(-1))
            throw std::runtime_error(std::string("no iconv converter from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    iconv_t m_cd;
    std::mutex m_mutex;
};

int Normalised(int codePage)
{
    return codePage == Japanese ? Japanese : Western;
}

Converter& Decoder(int codePage)
{
    if (codePage == Japanese) {
        static Converter decoder(kUtf16, "CP932");
        return decoder;
    }
    static Converter decoder(kUtf16, "CP1252");
    return decoder;
}

Converter& Encoder(int codePage)
{
    if (codePage == Japanese) {
        static Converter encoder("CP932", kUtf16);
        return encoder;
    }
    static Converter encoder("CP1252", kUtf16);
    return encoder;
}

// Single bytes that Windows maps but iconv refuses, with their characters.
struct ByteMapping {
    unsigned char byte;
    char16_t unit;
};
constexpr ByteMapping kWestern[] = {
    {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
};
constexpr ByteMapping kJapanese[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

template <size_t N>
const ByteMapping* FindByte(const ByteMapping (&table)[N], unsigned char b)
{
    for (const auto& m : table)
        if (m.byte == b)
            return &m;
    return nullptr;
}

template <size_t N>
const ByteMapping* FindUnit(const ByteMapping (&table)[N], char16_t u)
{
    for (const auto& m : table)
        if (m.unit == u)
            return &m;
    return nullptr;
}

const ByteMapping* ExtraByte(unsigned char b, int codePage)
{
    return codePage == Japanese ? FindByte(kJapanese, b) : FindByte(kWestern, b);
}

const ByteMapping* ExtraUnit(char16_t u, int codePage)
{
    return codePage == Japanese ? FindUnit(kJapanese, u) : FindUnit(kWestern, u);
}

bool IsTrailByte932(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::u16string Decode(std::string_view bytes, int codePage)
{
    std::u16string out;
    if (bytes.empty())
        return out;
    // Each byte gives at most one UTF-16 unit in these code pages; the loop
    // grows the buffer anyway should a converter ever give more.
    out.resize(bytes.size() + 1);
    size_t used = 0;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();

    Converter& converter = Decoder(codePage);
    std::lock_guard lock(converter.m_mutex);
    iconv(converter.m_cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (out.size() - used < 2)
            out.resize(out.size() * 2);
        char* o = reinterpret_cast<char*>(out.data() + used);
        size_t outLeft = (out.size() - used) * sizeof(char16_t);
        const size_t result = iconv(converter.m_cd, &in, &inLeft, &o, &outLeft);
        const int error = errno;
        used = out.size() - outLeft / sizeof(char16_t);
        if (result != size_t(-1))
            break;
        if (error == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: no known character starts at `in`.
        const auto b = static_cast<unsigned char>(*in);
        size_t skip = 1;
        char16_t unit = u'?';
        if (const ByteMapping* m = ExtraByte(b, codePage))
            unit = m->unit;
        else if (IsLeadByte(b, codePage) && inLeft >= 2 && IsTrailByte932(static_cast<unsigned char>(in[1])))
            skip = 2;  // a well-formed pair with no character: one '?'
        // A lead byte before a byte that cannot follow it, or at the very
        // end, stands alone; the next byte is read as a character of its own.
        out[used++] = unit;
        in += skip;
        inLeft -= skip;
    }
    out.resize(used);
    return out;
}

// The character Windows writes in 932 for one it has no form for (its
// best fit): where the Unicode compatibility form is a single character
// with or without accents ("²" is "2", "é" is "e"), that character;
// a few signs take a look-alike. 0 when there is none.
char16_t BestFit932(char16_t unit)
{
    struct Fit {
        char16_t from;
        char16_t to;
    };
    static constexpr Fit kFits[] = {
        {0x00A1, u'!'},    {0x00A2, 0xFFE0},  {0x00A3, 0xFFE1}, {0x00A5, u'\\'}, {0x00A6, u'|'},
        {0x00A9, u'c'},    {0x00AB, 0x226A},  {0x00AC, 0xFFE2}, {0x00AD, u'-'},   {0x00AE, u'R'},
        {0x00AF, 0xFFE3},  {0x00B7, 0x30FB},  {0x00BB, 0x226B}, {0x00C6, u'A'},   {0x00D0, u'D'},
        {0x00D8, u'O'},    {0x00E6, u'a'},    {0x00F0, u'd'},   {0x00F8, u'o'},   {0x0110, u'D'},
        {0x0111, u'd'},    {0x0141, u'L'},    {0x0142, u'l'},   {0x0152, u'O'},   {0x0153, u'o'},
        {0x2010, u'-'},    {0x2013, u'-'},    {0x2022, 0x30FB}, {0x2039, u'<'},   {0x203A, u'>'},
    };
    for (const Fit& f : kFits)
        if (f.from == unit)
            return f.to;
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        return 0;
    const QString decomposed = QString(QChar(unit)).normalized(QString::NormalizationForm_KD);
    char16_t base = 0;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)
            continue;
        if (base != 0)
            return 0;   // more than one character: no fit
        base = c.unicode();
    }
    return base != unit ? base : 0;
}

std::string Encode(std::u16string_view text, int codePage, std::size_t* dropped = nullptr)
{
    std::string out;
    if (text.empty())
        return out;
    out.resize(text.size() * 2 + 1);
    size_t used = 0;
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
    size_t inLeft = text.size() * sizeof(char16_t);

    Converter& converter = Encoder(codePage);
    std::lock_guard lock(converter.m_mutex);
    iconv(converter.m_cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (out.size() - used < 2)
            out.resize(out.size() * 2);
        char* o = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t result = iconv(converter.m_cd, &in, &inLeft, &o, &outLeft);
        const int error = errno;
        used = out.size() - outLeft;
        if (result != size_t(-1))
            break;
        if (error == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: the unit at `in` has no byte form (or is half of a
        // surrogate pair cut off at the end).
        const size_t unitsLeft = inLeft / sizeof(char16_t);
        if (unitsLeft == 0)
            break;  // a stray odd byte cannot come from a u16string_view
        char16_t units[2] = {};
        std::memcpy(units, in, std::min<size_t>(unitsLeft, 2) * sizeof(char16_t));
        size_t skip = 1;
        char byte = '?';
        if (const ByteMapping* m = ExtraUnit(units[0], codePage)) {
            byte = char(m->byte);
        } else if (IsHighSurrogate(units[0]) && unitsLeft >= 2 && IsLowSurrogate(units[1])) {
            skip = 2;  // one character outside the BMP: one '?'
        } else if (char16_t fit = codePage == Japanese ? BestFit932(units[0]) : 0) {
            // The best fit in its own form, when the code page has one.
            char* fitIn = reinterpret_cast<char*>(&fit);
            size_t fitLeft = sizeof fit;
            char fitBytes[4];
            char* fitOut = fitBytes;
            size_t fitRoom = sizeof fitBytes;
            if (iconv(converter.m_cd, &fitIn, &fitLeft, &fitOut, &fitRoom) != size_t(-1) && fitLeft == 0) {
                const size_t n = size_t(fitOut - fitBytes);
                if (out.size() - used < n + 1)
                    out.resize(out.size() * 2 + n);
                std::memcpy(out.data() + used, fitBytes, n);
                used += n;
                in += sizeof(char16_t);
                inLeft -= sizeof(char16_t);
                continue;
            }
            iconv(converter.m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        if (byte == '?' && dropped)
            ++*dropped;
        out[used++] = byte;
        in += skip * sizeof(char16_t);
        inLeft -= skip * sizeof(char16_t);
    }
    out.resize(used);
    return out;
}

} // namespace

int System()
{
    const int chosen = g_system.load();
    if (chosen != 0)
        return chosen;
    return InterfaceLanguage() == UiLanguage::Japanese ? Japanese : Western;
}

void SetSystem(int codePage)
{
    g_system.store(Normalised(codePage));
}

int OfCharSet(unsigned char charSet)
{
    constexpr unsigned char kShiftJisCharSet = 128;
    constexpr unsigned char kAnsiCharSet = 0;
    if (charSet == kShiftJisCharSet)
        return Japanese;
    if (charSet == kAnsiCharSet)
        return Western;
    return System();
}

unsigned char CharSetOf(int codePage)
{
    return Normalised(codePage) == Japanese ? 128 : 0;
}

bool IsLeadByte(unsigned char b, int codePage)
{
    if (Normalised(codePage) != Japanese)
        return false;
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::u16string ToUtf16(std::string_view bytes, int codePage)
{
    return Decode(bytes, Normalised(codePage));
}

std::string FromUtf16(std::u16string_view text, int codePage)
{
    return Encode(text, Normalised(codePage));
}

QString ToQString(std::string_view bytes, int codePage)
{
    const std::u16string text = ToUtf16(bytes, codePage);
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::string FromQString(const QString& text, int codePage)
{
    return FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size())),
                     codePage);
}

std::string FromQString(const QString& text, std::size_t& dropped, int codePage)
{
    dropped = 0;
    return Encode(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size())),
                  Normalised(codePage), &dropped);
}

std::string ToUtf8(std::string_view bytes, int codePage)
{
    const std::u16string text = ToUtf16(bytes, codePage);
    const QByteArray utf8 = QStringView(text.data(), qsizetype(text.size())).toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

std::string FromUtf8(std::string_view utf8, int codePage)
{
    return FromQString(QString::fromUtf8(QByteArrayView(utf8.data(), qsizetype(utf8.size()))), codePage);
}

QString NotHeld(const QString& text, int codePage)
{
    QString notHeld;
    if (ToQString(FromQString(text, codePage), codePage) == text)
        return notHeld;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(i, units);
        i += units;
        if (ToQString(FromQString(character, codePage), codePage) != character && !notHeld.contains(character))
            notHeld += character;
    }
    return notHeld;
}

} // namespace CodePage
