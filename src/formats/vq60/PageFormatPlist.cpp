/*
 * Fills a print-ticket property list from printer settings and reads the paper name, scale and
 * orientation back out of one. Both directions parse the text into an XmlDocument, take the dict
 * under plist and reach each entry through PlistFindKeyValue, which knows the nested ticket
 * layout. Writing changes values already present in the template and adds no entries, so the
 * template decides which keys the result has. Reading keeps the answers for a few recent texts in
 * a list shared by all callers under a mutex, and uses it only when the caller's values are still
 * the defaults.
 */
#include "formats/vq60/PageFormatPlist.h"

#include "formats/vq60/VQ60Buffer.h"
#include "formats/vq60/XmlDocument.h"

#include "platform/CodePage.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>

namespace {

constexpr const char* kPaperInfoKey = "com.apple.print.subTicket.paper_info_ticket";
constexpr const char* kOrientationKey = "com.apple.print.PageFormat.PMOrientation";
constexpr const char* kScalingKey = "com.apple.print.PageFormat.PMScaling";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoi: leading white space, an optional sign, decimal digits; 0 when there
// are none. Held to the int range rather than overflowing.
int ParseInt(const CString& text)
{
    // The same index runs through spaces, sign and digits, so reading ends at the first character
    // that fits none: " -12pt" gives -12.
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Capped at 2147483648, one above INT_MAX, so that the negated value can still reach
        // INT_MIN. Capping after each digit also keeps v * 10 far inside 64 bits, however long the
        // digit run is.
        if (v > std::int64_t(INT_MAX) + 1)
            v = std::int64_t(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    return int(std::max<std::int64_t>(INT_MIN, std::min<std::int64_t>(INT_MAX, v)));
}

// strtod in the C locale, whatever locale the program runs in: leading white
// space, then the longest number that parses; 0 when none does.
double ParseReal(const CString& text)
{
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p))
        ++p;
    // from_chars takes a minus sign but no plus, so a plus has to be stepped over here.
    if (p < end && *p == '+')
        ++p;
    double v = 0;
    const auto result = std::from_chars(p, end, v, std::chars_format::general);
    // A number outside the range of double also sets ec, and so gives 0.
    return result.ec == std::errc() ? v : 0.0;
}

// The number with six decimals, as "%f" writes it in the C locale.
CString FormatFixed6(double v)
{
    // 64 characters are ample for the caller's values: an int percentage times 0.01 has at most
    // eight digits before the point. A scale of 75 becomes "0.750000".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    return CString(buffer, result.ptr);
}

// In a plist dict the value is the sibling right after its key, hence index + 1. A negative index,
// meaning the key was not found, turns into null here so that callers have just one failure to
// test.
XmlNode* NextChild(const XmlNode* parent, int index)
{
    return index < 0 ? nullptr : parent->GetChild(index + 1);
}

// The value element that follows <key>key</key> directly in dict.
XmlNode* PlainValue(const XmlNode* dict, std::string_view key)
{
    return NextChild(dict, dict->FindChildIndex("key", key));
}

// Replaces only the text of the value element; its element name, and with it its type, stays as
// the template has it. A key that is absent is passed over silently.
void SetValue(const XmlNode* dict, std::string_view key, const CString& value)
{
    if (XmlNode* node = PlistFindKeyValue(dict, key))
        node->m_value = value;
}

// Items 0 to 3 of a rectangle (top, left, bottom, right) scaled from the A4
// template to the page: top and bottom by v / 842, left and right by u / 595.
void ScaleRect(const XmlNode* dict, std::string_view key, int u, int v)
{
    // The array is changed in place, so this must run on the untouched template numbers: a second
    // run over its own output would scale the rectangle twice.
    XmlNode* array = PlistFindKeyValue(dict, key);
    if (!array)
        return;
    for (int i = 0; i < 4; ++i) {
        XmlNode* item = array->GetChild(i);
        if (!item)
            continue;
        const std::int64_t value = ParseInt(item->m_value);
        // The product is formed in 64 bits because two ints can overflow 32. Division cuts toward
        // zero: with v = 805 a bottom of 842 becomes 805, and a top of -18 becomes -14490 / 842 =
        // -17.
        const std::int64_t scaled = i % 2 == 0 ? value * v / 842 : value * u / 595;
        item->m_value.Format("%d", int(std::int32_t(scaled)));
    }
}

// Lower case in the system code page: the second byte of a double-byte
// character is left as it is.
CString Lowered(const CString& s)
{
    CString out = s;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        // A trail byte may have the value of an ASCII capital, as in code page 932, and changing
        // it would turn the character into another one. A lead byte at the very end moves i past
        // the size, which simply ends the loop.
        if (CodePage::IsLeadByte(c))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = char(c - 'A' + 'a');
    }
    return out;
}

} // namespace

// Searches for key twice: first for the ticket dict that follows it in dict, then inside the first
// dict of that ticket's first array, where the same key stands before the real value. Any missing
// level gives null. The node found belongs to the document and may be modified through the
// pointer, which is how SetValue and ScaleRect write.
XmlNode* PlistFindKeyValue(const XmlNode* dict, std::string_view key)
{
    if (!dict)
        return nullptr;
    const XmlNode* ticket = PlainValue(dict, key);
    if (!ticket || ticket->m_name != "dict")
        return nullptr;
    const XmlNode* array = ticket->FindChild("array");
    const XmlNode* item = array ? array->FindChild("dict") : nullptr;
    if (!item)
        return nullptr;
    return PlainValue(item, key);
}

bool PlistGetInteger(const XmlNode* dict, std::string_view key, int& value)
{
    const XmlNode* node = PlistFindKeyValue(dict, key);
    // The element name must match exactly: <real>1</real> is not accepted as an integer.
    // PlistGetReal and PlistGetString test their own names in the same way.
    if (!node || node->m_name != "integer")
        return false;
    value = ParseInt(node->m_value);
    return true;
}

bool PlistGetReal(const XmlNode* dict, std::string_view key, double& value)
{
    const XmlNode* node = PlistFindKeyValue(dict, key);
    if (!node || node->m_name != "real")
        return false;
    value = ParseReal(node->m_value);
    return true;
}

bool PlistGetString(const XmlNode* dict, std::string_view key, CString& value)
{
    const XmlNode* node = PlistFindKeyValue(dict, key);
    if (!node || node->m_name != "string")
        return false;
    value = node->m_value;
    return true;
}

// Each code listed here comes back from PaperCodeFromName under either of its two names, so a new
// paper size needs an entry in both functions. The names are string literals and stay valid for
// the whole run.
PaperNames PaperNamesForCode(int paperSize)
{
    switch (paperSize) {
    case 1: return {"letter", "letter"};
    case 3: return {"Tabloid", "tabloid"};
    case 5: return {"legal", "legal"};
    case 8: return {"a3", "iso-a3"};
    case 9: return {"a4", "iso-a4"};
    case 11: return {"a5", "iso-a5"};
    case 13: return {"b5", "b5"};
    case 20: return {"env10", "env10"};
    case 27: return {"envdl", "envdl"};
    case 34: return {"isob5", "isob5"};
    case 52: return {"archb", "archb"};
    case 58: return {"13x19", "13x19"};
    case 65: return {"roc16k", "roc16k"};
    case 73: return {"envchou3", "envchou3"};
    default: return {"Letter", "letter"};
    }
}

int PaperCodeFromName(const CString& name)
{
    const CString n = Lowered(name);
    if (n == "archb") return 52;
    if (n == "legal") return 5;
    if (n == "letter") return 1;
    if (n == "roc16k") return 65;
    // The one name matched by substring, so a longer name containing "tabloid" also gives 3. The
    // others must match whole; otherwise "b5" would also catch "isob5", which is 34.
    if (n.find("tabloid") != CString::npos) return 3;
    if (n == "envchou3") return 73;
    if (n == "13x19") return 58;
    if (n == "envdl") return 27;
    if (n == "b5") return 13;
    if (n == "isob5") return 34;
    if (n == "iso-a5" || n == "a5") return 11;
    if (n == "iso-a4" || n == "a4") return 9;
    if (n == "iso-a3" || n == "a3" || n == "a3jis") return 8;
    if (n == "env10") return 20;
    return 1;
}

CString LoadPageFormatTemplate()
{
    VQ60Buffer buffer;
    if (!buffer.LoadResource(341, "XML"))
        return {};
    return CString(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
}

CString MakePageFormatText(const CString& templateText, const PageFormatSettings& settings)
{
    // Each CR LF pair becomes its CR alone; the text runs between carriage
    // returns are copied whole.
    CString text;
    const std::size_t size = templateText.size();
    text.reserve(size);
    for (std::size_t from = 0; from < size;) {
        const char* start = templateText.data() + from;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', size - from));
        // The end lies just past the CR, so the CR is copied with its run and only a directly
        // following LF is skipped: "A", CR, LF, "B" is appended as "A" with CR, then "B". An LF
        // without a CR before it stays.
        const std::size_t end = cr ? std::size_t(cr - templateText.data()) + 1 : size;
        text.append(start, end - from);
        from = end;
        if (cr && from < size && templateText[from] == '\n')
            ++from;
    }

    XmlDocument doc;
    if (!doc.Load(text.c_str()))
        return text;
    const XmlNode* plist = doc.FindChild("plist");
    const XmlNode* top = plist ? plist->FindChild("dict") : nullptr;
    if (top) {
        SetValue(top, kOrientationKey, settings.orientation == 2 ? "2" : "1");

        const PaperNames names = PaperNamesForCode(settings.paperSize);
        const CString ppd = names.ppd;
        const CString tioga = names.tioga;
        // The paper ticket's dict follows its key directly, without the inner array, so PlainValue
        // is used here rather than PlistFindKeyValue.
        const XmlNode* paper = PlainValue(top, kPaperInfoKey);
        if (paper) {
            SetValue(paper, "PMPPDPaperCodeName", ppd);
            SetValue(paper, "PMPPDTranslationStringPaperName", ppd);
            SetValue(paper, "PMTiogaPaperName", tioga);
            SetValue(paper, "com.apple.print.PaperInfo.PMPaperName", tioga);
            SetValue(paper, "com.apple.print.PaperInfo.ppd.PMPaperName", ppd);
            // The adjusted rectangles follow the page size at the printer's scale, the unadjusted
            // ones the size at 100 percent; the two pairs of settings must not be swapped.
            ScaleRect(paper, "com.apple.print.PageFormat.PMAdjustedPageRect", settings.width, settings.height);
            ScaleRect(paper, "com.apple.print.PageFormat.PMAdjustedPaperRect", settings.width, settings.height);
            ScaleRect(paper, "com.apple.print.PaperInfo.PMUnadjustedPageRect", settings.width100, settings.height100);
            ScaleRect(paper, "com.apple.print.PaperInfo.PMUnadjustedPaperRect", settings.width100, settings.height100);
        }
        // A zero or negative scale leaves the template's own scaling in place.
        if (settings.scale > 0)
            SetValue(top, kScalingKey, FormatFixed6(settings.scale * 0.01));
    }
    return doc.Write();
}

namespace {

// Overwrites only what the text supplies, so fields it does not mention keep what the caller
// passed in. Both failure returns come before the first write to values.
bool ParsePageFormatText(const char* text, PageFormatValues& values)
{
    XmlDocument doc;
    if (!doc.Load(text))
        return false;
    const XmlNode* plist = doc.FindChild("plist");
    const XmlNode* top = plist ? plist->FindChild("dict") : nullptr;
    if (!top)
        return false;

    const XmlNode* paper = PlainValue(top, kPaperInfoKey);
    if (paper && paper->m_name == "dict") {
        // The PPD code name comes first; the paper name stands in when the former is missing, not
        // a string, or empty.
        if (!PlistGetString(paper, "PMPPDPaperCodeName", values.paperName) || values.paperName.empty())
            PlistGetString(paper, "com.apple.print.PaperInfo.PMPaperName", values.paperName);
    }
    double scaling = 0;
    if (PlistGetReal(top, kScalingKey, scaling)) {
        // To the nearest whole percent: 0.29 * 100 is a hair below 29.
        const double percent = std::round(scaling * 100.0);
        // from_chars accepts "inf" and "nan", and a huge scaling overflows when multiplied by 100;
        // such values leave the scale as it was. The clamp comes before the cast because
        // converting an out-of-range double to int is undefined.
        if (std::isfinite(percent))
            values.scale = int(std::max<double>(INT_MIN, std::min<double>(INT_MAX, percent)));
    }
    // Only a name that is still empty is looked for at the top level, so a name the caller passed
    // in also stops this search.
    if (values.paperName.empty()) {
        if (!PlistGetString(top, "com.apple.print.PaperInfo.PMCodeName", values.paperName))
            PlistGetString(top, "com.apple.print.PaperInfo.PMPaperName", values.paperName);
    }
    int orientation = 0;
    if (PlistGetInteger(top, kOrientationKey, orientation))
        values.orientation = orientation;
    return true;
}

// The texts read last, with what they gave from the default values: drawings
// saved alike carry the same text, and each read would parse it again.
struct ReadPageFormat {
    CString text;
    // Failures are kept too, so a text that does not parse is not tried again while it is in the
    // list.
    bool parsed = false;
    PageFormatValues values;
};

// A kept answer was worked out from default values, so it holds only for a caller who starts from
// them; other starting values could survive in fields the text leaves out. A field added to
// PageFormatValues must be compared here as well.
bool IsDefault(const PageFormatValues& values)
{
    const PageFormatValues defaults;
    return values.paperName == defaults.paperName && values.scale == defaults.scale &&
           values.orientation == defaults.orientation;
}

} // namespace

bool ReadPageFormatText(const char* text, PageFormatValues& values)
{
    // A string_view cannot be built from a null pointer, since its length is found by reading
    // through it, so null goes straight to the parser.
    if (!text)
        return ParsePageFormatText(text, values);
    return ReadPageFormatText(std::string_view(text), values);
}

bool ReadPageFormatText(std::string_view text, PageFormatValues& values)
{
    // Cut at the first NUL so that the text compared with the kept ones is exactly what the parser
    // sees through c_str().
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        text = text.substr(0, std::size_t(static_cast<const char*>(nul) - text.data()));
    if (!IsDefault(values)) {
        const CString copy(text.data(), text.size());
        return ParsePageFormatText(copy.c_str(), values);
    }
    constexpr std::size_t kKept = 4;
    static std::mutex mutex;
    static std::deque<ReadPageFormat> kept;
    const std::string_view wanted = text;
    {
        // The lock is held for the search and released before parsing, so a long parse does not
        // hold up other threads. Two threads may then parse the same new text and both add it,
        // which costs a slot but gives equal answers.
        const std::lock_guard lock(mutex);
        for (const ReadPageFormat& read : kept) {
            if (read.text == wanted) {
                if (read.parsed)
                    values = read.values;
                return read.parsed;
            }
        }
    }
    ReadPageFormat read;
    read.text.assign(wanted.data(), wanted.size());
    read.parsed = ParsePageFormatText(read.text.c_str(), read.values);
    // The result and the values are taken out before read is moved into the list, after which its
    // strings can no longer be relied on.
    const bool parsed = read.parsed;
    if (parsed)
        values = read.values;
    const std::lock_guard lock(mutex);
    kept.push_front(std::move(read));
    // The entry added first leaves first; a hit does not move an entry forward. After texts A, B,
    // C and D, a fifth text pushes out A even if A was just asked for.
    if (kept.size() > kKept)
        kept.pop_back();
    return parsed;
}
