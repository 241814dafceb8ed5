// Group lines, colour numbers and the shared entity writers of DXF output.

#include "formats/dxf/DxfOutput.h"

#include "kernel/PenModel.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Palette.h"
#include "platform/Win32.h"
#include "render/EndMarks.h"

#include <QSet>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// ---- keyword table: four blocks of consecutive codes ----

constexpr std::string_view kHeaderWords[] = {
    "$ACADVER", "$ANGBASE", "$ANGDIR", "$AUNITS", "$AUPREC", "$AXISMODE", "$AXISUNIT", "$CECOLOR", "$CELTYPE",
    "$CLAYER", "$DIMALT", "$DIMALTD", "$DIMALTF", "$DIMAPOST", "$DIMASO", "$DIMASZ", "$DIMBLK", "$DIMBLK1",
    "$DIMBLK2", "$DIMCEN", "$DIMCLRD", "$DIMCLRE", "$DIMCLRT", "$DIMDLE", "$DIMDLI", "$DIMEXE", "$DIMEXO",
    "$DIMGAP", "$DIMLFAC", "$DIMLIM", "$DIMPOST", "$DIMRND", "$DIMSCALE", "$DIMSE1", "$DIMSE2", "$DIMSOXD",
    "$DIMSTYLE", "$DIMTAD", "$DIMTIH", "$DIMTIX", "$DIMTOFL", "$DIMTOH", "$DIMTOL", "$DIMTVP", "$DIMTXT",
    "$DIMZIN", "$EXTMAX", "$EXTMIN", "$FASTZOOM", "$FILLMODE", "$GRIDMODE", "$GRIDUNIT", "$HANDSEED",
    "$INSBASE", "$LIMMAX", "$LIMMIN", "$LTSCALE", "$LUNITS", "$LUPREC", "$MAXACTVP", "$PEXTMAX", "$PEXTMIN",
    "$PLIMMAX", "$PLIMMIN", "$PLINEWID", "$PUCSNAME", "$PUCSORG", "$PUCSXDIR", "$PUCSYDIR", "$SNAPANG",
    "$SNAPBASE", "$SNAPMODE", "$SNAPSTYLE", "$SNAPUNIT", "$SPLINESEGS", "$TEXTSIZE", "$TEXTSTYLE", "$UCSNAME",
    "$UCSORG", "$UCSXDIR", "$UCSYDIR", "$UNITMODE", "$USERI1", "$USERI2", "$USERI3", "$USERI4", "$USERI5",
    "$USERR1", "$USERR2", "$VIEWCTR", "$VIEWDIR", "$VIEWSIZE", "$WORLDVIEW", "ENDSEC", "HEADER", "SECTION",
    "TABLES", "BLOCKS", "ENTITIES", "$ATTDIA", "$ATTMODE", "$ATTREQ", "$BLIPMODE", "$CHAMFERA", "$CHAMFERB",
    "$COORDS", "$DIMSAH", "$DIMSHO", "$DIMTM", "$DIMTP", "$DIMTSZ", "$DRAGMODE", "$ELEVATION", "$FILLETRAD",
    "$FLATLAND", "$HANDLING", "$LIMCHECK", "$MENU", "$MIRRTEXT", "$ORTHOMODE", "$OSMODE", "$PDMODE", "$PDSIZE",
    "$QTEXTMODE", "$REGENMODE", "$SKETCHINC", "$SKPOLY", "$SPLFRAME", "$SPLINETYPE", "$SURFTAB1", "$SURFTAB2",
    "$SURFTYPE", "$SURFU", "$SURFV", "$TDCREATE", "$TDINDWG", "$TDUPDATE", "$TDUSRTIMER", "$THICKNESS",
    "$TRACEWID", "$USRTIMER",
};
// GetDxfName finds a word by its position, so this block covers codes 101 to 241 and its order is
// part of the interface. The assert catches an added or dropped word, but two swapped words would
// pass it and change the meaning of both codes.
static_assert(std::size(kHeaderWords) == 141);

// Codes 501 to 513. LTYPE is fifth, code 505, and DxfLinetype builds its linetype names from it.
constexpr std::string_view kTableWords[] = {
    "APPID", "DIMSTYLE", "ENDSEC", "ENDTAB", "LTYPE", "LAYER", "SECTION",
    "STYLE", "TABLE", "TABLES", "VIEW", "UCS", "VPORT",
};
static_assert(std::size(kTableWords) == 13);

// Codes 601 to 627. The order is not strictly alphabetical (LINE stands before INSERT), and the
// entity writers below use fixed codes such as 609 for LINE and 614 for POLYLINE, so sorting the
// list would change what they write.
constexpr std::string_view kEntityWords[] = {
    "ARC", "ATTDEF", "ATTRIB", "BLOCK", "CIRCLE", "DIAMETER", "DIMENSION", "ENDBLK", "LINE",
    "INSERT", "LINEAR", "ORDINATE", "POINT", "POLYLINE", "RADIUS", "TEXT", "SOLID", "TRACE",
    "VERTEX", "VIEWPORT", "BLOCKS", "ENDSEC", "ENTITIES", "SECTION", "SEQEND", "3DLINE", "3DFACE",
};
static_assert(std::size(kEntityWords) == 27);

// Slot 0 is the solid linetype; the other fifteen are spare.
constexpr std::string_view kLinetypeWords[] = {
    "CONTINUOUS", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
    "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
};
static_assert(std::size(kLinetypeWords) == 16);

// ---- the 16-colour table and the standard colour number of each position ----

struct Rgb {
    // Plain ints, so that the differences taken in the colour searches can go negative.
    int r, g, b;
};
// Indexed from 0 here, while NearestDXFColor hands positions back counted from 1. An entry's place
// must match its place in kStandardOfPosition.
constexpr std::array<Rgb, 16> kDxfColors{{
    {0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},   {0, 255, 255}, {0, 0, 255},
    {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {255, 0, 50}, {64, 0, 0},  {0, 128, 0},
    {0, 128, 128}, {0, 0, 128},   {255, 0, 173}, {192, 192, 192},
}};

// The standard colour numbers are 1 red, 2 yellow, 3 green, 4 cyan, 5 blue,
// 6 magenta, 7 black or white (by the background), 8 dark grey (128) and 9
// light grey (192). Positions 0 to 8 are those colours; positions 9 to 15 take
// the nearest of them (black counting as 7): 9 pinkish red -> 1, 10 dark red
// -> 7, 11 dark green -> 3, 12 dark cyan -> 8, 13 navy -> 5, 14 pink -> 6,
// 15 light grey -> 9.
constexpr std::array<int, 16> kStandardOfPosition{7, 1, 2, 3, 4, 5, 6, 7, 8, 1, 7, 3, 8, 5, 6, 9};

// ---- formatting ----

// Appends the group code as "%3d" and CR LF.
char* PutCode(char* p, int code)
{
    // Twelve characters hold any 32-bit int; the longest, -2147483648, takes eleven.
    char digits[12];
    const auto r = std::to_chars(digits, digits + sizeof digits, code);
    const int n = int(r.ptr - digits);
    // Blanks on the left bring the code to three characters: 6 becomes two blanks and 6, 62 one
    // blank and 62. A longer code is written in full.
    for (int i = n; i < 3; ++i)
        *p++ = ' ';
    std::memcpy(p, digits, size_t(n));
    p += n;
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

char* PutEnd(char* p)
{
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

// Sends a finished group as one write; callers build code, value and both line ends in a local
// buffer first.
void Emit(CFile& out, const char* begin, const char* end)
{
    out.Write(begin, UINT(end - begin));
}

// Drawing units measured from the page, in DXF units.
double MapX(const DxfContext& c, double x)
{
    // Page coordinates are 16.16 fixed point, so 65536 brings them to whole units before the
    // divisor applies. With page.left 0 and divisor 72, x = 72 * 65536 gives 1.0.
    return (x - double(c.page.left)) / 65536.0 / c.divisor;
}

double MapY(const DxfContext& c, double y)
{
    // Subtracting from the bottom edge turns the axis over: y grows downward on the page and
    // upward in the DXF.
    return (double(c.page.bottom) - y) / 65536.0 / c.divisor;
}

// Divides by two to the power zoomShift; a negative shift multiplies. 98304 (1.5 points) at shift
// 1 becomes 49152. The clamp keeps the exponent within 30 either way.
Fixed ShiftByZoom(double value, int zoomShift)
{
    return TruncateToInt(std::ldexp(value, -std::clamp(zoomShift, -30, 30)));
}

// Converting a double outside the integer's range is undefined in C++, so the value is brought to
// the 32-bit limits first.
Fixed ClampToFixed(double v)
{
    return Fixed(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Moves p by length along a direction given as 16.16 cosine and sine; sign -1 moves it the other
// way. A length of 0x20000 (2.0) with a cosine of 0x8000 (0.5) adds 0x10000 to x.
LongPoint AddScaled(const LongPoint& p, Fixed length, Fixed cosTerm, Fixed sinTerm, int sign)
{
    const std::int64_t dx = std::int64_t(MulDiv(length, cosTerm, 0x10000)) * sign;
    const std::int64_t dy = std::int64_t(MulDiv(length, sinTerm, 0x10000)) * sign;
    // The sums are made in 64 bits and cut to 32 through an unsigned type, so a result past the
    // range wraps instead of overflowing a signed addition.
    return LongPoint{Fixed(std::uint32_t(std::int64_t(p.x) + dx)), Fixed(std::uint32_t(std::int64_t(p.y) + dy))};
}

} // namespace

// The kind selects the block and the code the word within it: code 609 with kind 4 is position 8,
// LINE. An unknown kind or a code outside its block gives an empty view, which callers must be
// ready for.
std::string_view GetDxfName(int code, int kind)
{
    // The position is a 16-bit difference, as the table is indexed.
    auto pick = [&](auto& table, int first) -> std::string_view {
        const int position = std::int16_t(code - first);
        // The sign test has to come before the size_t conversion below, where a negative position
        // would turn into a huge index.
        if (position < 0 || position >= int(std::size(table)))
            return {};
        return table[size_t(position)];
    };
    switch (kind) {
    case 1: return pick(kHeaderWords, 101);
    case 2: return pick(kTableWords, 501);
    case 4: return pick(kEntityWords, 601);
    case 5: return pick(kLinetypeWords, 701);
    default: return {};
    }
}

// Control characters in the value become blanks, because a line break inside it would end the
// group early and put all following code and value lines out of step.
void DxfString(CFile& out, int code, std::string_view value)
{
    // Room for a code of up to six characters and its line end.
    char head[8];
    char* p = PutCode(head, code);
    // Short values go out with their code in one write.
    char line[256];
    // The 16 spare bytes cover the code line and the closing CR LF. A value of 240 bytes still
    // fits here; one of 241 takes the string below.
    if (value.size() + 16 <= sizeof line) {
        char* q = line;
        std::memcpy(q, head, size_t(p - head));
        q += p - head;
        for (char ch : value)
            *q++ = (static_cast<unsigned char>(ch) < 0x20) ? ' ' : ch;
        q = PutEnd(q);
        Emit(out, line, q);
        return;
    }
    std::string text;
    text.reserve(value.size() + 8);
    text.append(head, size_t(p - head));
    for (char ch : value)
        text.push_back((static_cast<unsigned char>(ch) < 0x20) ? ' ' : ch);
    text.append("\r\n");
    out.Write(text.data(), UINT(text.size()));
}

// Pads the value to three characters as PutCode does for codes, so 1 goes out as two blanks and 1;
// DxfInt writes the bare digits.
void DxfInt3(CFile& out, int code, int value)
{
    char line[40];
    char* p = PutCode(line, code);
    char digits[12];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    const int n = int(r.ptr - digits);
    for (int i = n; i < 3; ++i)
        *p++ = ' ';
    std::memcpy(p, digits, size_t(n));
    p = PutEnd(p + n);
    Emit(out, line, p);
}

void DxfInt(CFile& out, int code, int value)
{
    char line[40];
    char* p = PutCode(line, code);
    p = std::to_chars(p, line + sizeof line, value).ptr;
    p = PutEnd(p);
    Emit(out, line, p);
}

void DxfReal(CFile& out, int code, double value)
{
    // The largest double has 309 digits before the point in fixed notation; with sign, point, six
    // decimals and the code line it still fits in 400.
    char line[400];
    char* p = PutCode(line, code);
    // An infinity or a NaN would be printed as a word, which is not a number to a DXF reader, so
    // zero goes out instead.
    if (!std::isfinite(value))
        value = 0.0;
    // to_chars ignores the locale, so the decimal sign is a point on any system. The two bytes
    // held back are for the line end.
    p = std::to_chars(p, line + sizeof line - 2, value, std::chars_format::fixed, 6).ptr;
    p = PutEnd(p);
    Emit(out, line, p);
}

void DxfLinetype(CFile& out, int dashStyle)
{
    // Style 0 is a solid line and gets no linetype group; styles above 15 are treated the same
    // way.
    if (dashStyle <= 0 || dashStyle > 15)
        return;
    char line[24];
    char* p = PutCode(line, 6);
    // The name is the word LTYPE and two digits, so style 3 gives LTYPE03 and style 12 gives
    // LTYPE12.
    const std::string_view name = GetDxfName(505, 2);
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = char('0' + dashStyle / 10);
    *p++ = char('0' + dashStyle % 10);
    p = PutEnd(p);
    Emit(out, line, p);
}

// ---- colours ----

bool NearestDXFColor(const CPalette& palette, int n, int& out)
{
    // Both n and out count from 1, which leaves 0 in out to mean that no colour was found. A
    // caller must subtract 1 before using out as a table position.
    out = 0;
    if (n <= 0 || n > palette.GetEntryCount())
        return false;
    PALETTEENTRY e;
    if (palette.GetPaletteEntries(UINT(n - 1), 1, &e) != 1)
        return false;
    // An exact match ends the search here without any square roots; the table has no repeated
    // colour, so the order of entries does not matter for it.
    for (size_t i = 0; i < kDxfColors.size(); ++i) {
        if (kDxfColors[i].r == e.peRed && kDxfColors[i].g == e.peGreen && kDxfColors[i].b == e.peBlue) {
            out = int(i) + 1;
            return true;
        }
    }
    // Otherwise the smallest straight-line distance in RGB wins. For (250, 0, 40) the entry (255,
    // 0, 50) is about 11 away and pure red about 40, so out becomes 10.
    double best = 0.0;
    for (size_t i = 0; i < kDxfColors.size(); ++i) {
        const double dr = double(e.peRed) - kDxfColors[i].r;
        const double dg = double(e.peGreen) - kDxfColors[i].g;
        const double db = double(e.peBlue) - kDxfColors[i].b;
        const double d = std::sqrt(dr * dr + dg * dg + db * db);
        // The zero in out lets the first entry in whatever its distance. The strict comparison
        // keeps the earlier entry on a tie.
        if (out == 0 || d < best) {
            best = d;
            out = int(i) + 1;
        }
    }
    return out != 0;
}

// Takes a position counted from 0; one outside the table falls back to 7, black or white.
int StandardColorOfPosition(int position)
{
    return position >= 0 && position < int(kStandardOfPosition.size()) ? kStandardOfPosition[size_t(position)] : 7;
}

// A palette-based paint goes through two steps, palette entry to nearest table position and
// position to standard number. A plain RGB value skips the palette and returns from inside the
// switch.
int GetDXFColorIndex(BYTE kind, std::int32_t value, const CPalette& palette)
{
    int n = 0;
    switch (kind) {
    case kPaintNone:
        n = 1;   // palette entry 0
        break;
    case kPaintColor:
        if (COLORREF(value) & kPaletteIndexFlag) {
            // The low 16 bits are the palette index, counted from 0; NearestDXFColor wants it from
            // 1.
            n = int(COLORREF(value) & 0xFFFF) + 1;
        } else {
            // A plain RGB colour: the nearest table colour to it.
            const COLORREF rgb = COLORREF(value);
            // A COLORREF keeps red in its lowest byte, then green, then blue, so 0x0000FF is red
            // and comes out as colour 1.
            const int r = int(rgb & 0xFF), g = int((rgb >> 8) & 0xFF), b = int((rgb >> 16) & 0xFF);
            int best = 0;
            double bestDistance = 0.0;
            for (size_t i = 0; i < kDxfColors.size(); ++i) {
                const double dr = r - kDxfColors[i].r, dg = g - kDxfColors[i].g, db = b - kDxfColors[i].b;
                // The square root is left out, since comparing squared distances picks the same
                // entry.
                const double d = dr * dr + dg * dg + db * db;
                if (i == 0 || d < bestDistance) {
                    bestDistance = d;
                    best = int(i);
                }
            }
            return StandardColorOfPosition(best);
        }
        break;
    default:
        // Patterns, and bitmaps of the object's own, show as palette entry 1.
        n = 2;
        break;
    }
    int position = 0;
    // An index beyond the palette's end, or an entry that cannot be read, gives colour 7.
    if (!NearestDXFColor(palette, n, position))
        return 7;
    // Back to counting from 0: a black palette entry gives position 1, then index 0, then colour
    // 7.
    return StandardColorOfPosition(position - 1);
}

// ---- points and entities ----

int PenWidthCodeToPoints(int widthCode)
{
    if (widthCode == 129 || widthCode == 161 || widthCode == 193)
        return 1;
    // The width sits in the low five bits, so the result is 0 to 31; code 0x25 means 5 points.
    return widthCode & 0x1F;
}

// Writes x, y and z under base, base + 10 and base + 20: base 10 gives groups 10, 20 and 30, base
// 11 gives 11, 21 and 31. Z is 0, as the drawing is flat.
void WriteDXFCoordinates(const DxfContext& c, int base, const DxfPoint& p)
{
    DxfReal(c.out, base, MapX(c, p.x));
    DxfReal(c.out, base + 10, MapY(c, p.y));
    DxfReal(c.out, base + 20, 0.0);
}

// Puts the linetype group ahead of the coordinates, so an entity's linetype goes out with its
// first point.
void WriteDXFPoint(const DxfContext& c, const DxfPoint& p, int dashStyle)
{
    DxfLinetype(c.out, dashStyle);
    WriteDXFCoordinates(c, 10, p);
}

void WriteDXFLine(const DxfContext& c, const PenModel& pen, const DxfPoint& start, const DxfPoint& end)
{
    DxfString(c.out, 0, GetDxfName(609, 4));
    DxfString(c.out, 8, c.layer);
    DxfInt3(c.out, 62, GetDXFColorIndex(pen.m_kind, pen.m_value, c.palette));
    WriteDXFPoint(c, start, pen.DashStyle());
    // The end goes through WriteDXFCoordinates and not WriteDXFPoint, which would write the
    // linetype group a second time.
    WriteDXFCoordinates(c, 11, end);
}

void WriteDXFCircle(const DxfContext& c, const PenModel& pen, const DxfPoint& centre, double radius)
{
    DxfString(c.out, 0, GetDxfName(605, 4));
    DxfString(c.out, 8, c.layer);
    DxfInt3(c.out, 62, GetDXFColorIndex(pen.m_kind, pen.m_value, c.palette));
    WriteDXFPoint(c, centre, pen.DashStyle());
    // A radius is a length, so it is scaled like the coordinates but not measured from the page
    // edge or turned over.
    DxfReal(c.out, 40, radius / 65536.0 / c.divisor);
}

// Opens a polyline and leaves it open: the caller must follow with its vertices and then
// WriteDXFSeqEnd.
void WriteDXFPolylineHeader(const DxfContext& c, const PenModel& pen, bool closed)
{
    DxfString(c.out, 0, GetDxfName(614, 4));
    DxfString(c.out, 8, c.layer);
    DxfLinetype(c.out, pen.DashStyle());
    // Group 66 announces that VERTEX entities follow; group 70 with 1 marks the polyline as
    // closed.
    DxfInt3(c.out, 66, 1);
    DxfInt3(c.out, 70, closed ? 1 : 0);
    DxfInt3(c.out, 62, GetDXFColorIndex(pen.m_kind, pen.m_value, c.palette));
    // Every pen's width, one point too: readers draw the polyline as wide
    // as the pen, and our import takes the pen back from it.
    const int points = PenWidthCodeToPoints(pen.m_widthCode);
    // A width of 0 gets no width groups. Points are whole numbers here, not 16.16, so the divisor
    // alone scales them: 4 points at divisor 72 give 0.055556 as both start and end width.
    if (points >= 1) {
        DxfReal(c.out, 40, points / c.divisor);
        DxfReal(c.out, 41, points / c.divisor);
    }
}

void WriteDXFVertex(const DxfContext& c, const DxfPoint& p, int dashStyle)
{
    DxfString(c.out, 0, GetDxfName(619, 4));
    DxfString(c.out, 8, c.layer);
    WriteDXFPoint(c, p, dashStyle);
}

void WriteDXFSeqEnd(const DxfContext& c)
{
    DxfString(c.out, 0, GetDxfName(625, 4));
    DxfString(c.out, 8, c.layer);
}

void WriteDXFPointPolyline(const DxfContext& c, const PenModel& pen, const std::vector<LongPoint>& points,
                           bool closed)
{
    // An empty list writes nothing at all; the front and back calls below need at least one point.
    if (points.empty())
        return;
    const int dash = pen.DashStyle();
    // A closed outline is a closed polyline: its last point, back on the
    // first, is the closing segment's end and is not written again.
    size_t count = points.size();
    // A closed square given as five points, the fifth equal to the first, is written as four
    // vertices. A list of two equal points keeps both.
    if (closed && count > 2 && points.back() == points.front())
        --count;
    WriteDXFPolylineHeader(c, pen, closed);
    WriteDXFPoint(c, points.front(), dash);
    for (size_t i = 0; i < count; ++i)
        WriteDXFVertex(c, points[i], dash);
    WriteDXFSeqEnd(c);
}

// ---- line ends ----

void OffsetLineEnds(const LongPoint& start, const LongPoint& end, Fixed d0, Fixed d1, LongPoint& outStart,
                    LongPoint& outEnd)
{
    // The angle runs from start to end, so a positive length moves either end inward: on a level
    // line from 0 to 100, d0 = d1 = 5 gives 5 and 95. WriteDXFTreatedLine passes the same points
    // as input and output, so the angle must be worked out before either output is set.
    const Fixed theta = MarkAngle(double(end.x) - double(start.x), double(end.y) - double(start.y));
    const Fixed cosTerm = MarkCos(theta);
    const Fixed sinTerm = MarkSin(theta);
    outStart = d0 != 0 ? AddScaled(start, d0, cosTerm, sinTerm, 1) : start;
    outEnd = d1 != 0 ? AddScaled(end, d1, cosTerm, sinTerm, -1) : end;
}

namespace {

// How far a mark's end is trimmed: the line arrow by one and a half of the
// zoomed pen width, the other marks by their length and setback less their
// notch; a mark without a length trims nothing.
Fixed MarkTrim(int style, const PenModel& pen, int zoomShift)
{
    const int points = PenWidthCodeToPoints(pen.m_widthCode);
    // The table entry depends on the pen's width as well as the mark style, so one style can trim
    // differently for two pens.
    const EndMarkEntry& entry = EndMarkEntries()[size_t(FindEndmarkEntry(std::int16_t(style), points))];
    // Tested ahead of the line arrow's rule, so that a line arrow without a length trims nothing
    // either.
    if (entry.length == 0)
        return 0;
    // Four points give 6 points, or 393216 in 16.16, at zoom shift 0 and half of that at shift 1.
    if (entry.kind == kMarkLineArrow)
        return ShiftByZoom(1.5 * points * 65536.0, zoomShift);
    // A length of 10, an offset of 2 and a notch of 3 trim 9 points, so the line ends in the notch
    // of the arrow.
    return IntToFixed(entry.length + entry.offset - entry.notch);
}

} // namespace

void TrimLineEndsForEndMarks(const LongPoint& start, const LongPoint& end, const PenModel& pen, int flags,
                             int startMark, int endMark, LongPoint& outStart, LongPoint& outEnd, int zoomShift)
{
    // An end is trimmed when its flag is set and it has a mark; otherwise a length of 0 tells
    // OffsetLineEnds to leave it as it is.
    const Fixed d0 = (flags & kMarkAtStart) && startMark ? MarkTrim(startMark, pen, zoomShift) : 0;
    const Fixed d1 = (flags & kMarkAtEnd) && endMark ? MarkTrim(endMark, pen, zoomShift) : 0;
    OffsetLineEnds(start, end, d0, d1, outStart, outEnd);
}

void AdjustLineEndsForPen(const PenModel& pen, bool ownRule, int startMark, int endMark, const LongPoint& start,
                          const LongPoint& end, LongPoint& outStart, LongPoint& outEnd, int zoomShift)
{
    // The outputs are set first, so that the early returns below hand the ends back unchanged.
    outStart = start;
    outEnd = end;
    const int position = pen.Position();
    // The two rules rest on different pen positions: without ownRule a centred pen needs no
    // change, with it an inside pen needs none.
    if (!ownRule && position == kPenCentred)
        return;
    if (ownRule && position == kPenInside)
        return;
    // Marked ends are not moved here, so with a mark at both ends nothing is left to do.
    if (startMark && endMark)
        return;
    // The full pen width in 16.16 less one unit, so 4 points give 262143. With ownRule an outside
    // pen uses all of it and a centred pen half, 131071.
    double w = double(IntToFixed(PenWidthCodeToPoints(pen.m_widthCode))) - 1.0;
    if (ownRule) {
        if (position == kPenCentred)
            w = double(Fixed(w) >> 1);
    } else {
        // Without ownRule half the width is used, negative for an inside pen, which shortens the
        // line instead of lengthening it. The zoom shift then multiplies the result by a power of
        // two.
        w = double(Fixed(w) >> 1);
        if (position == kPenInside)
            w = -w;
        w = std::ldexp(w, std::clamp(zoomShift, -30, 30));
    }
    const Fixed length = ClampToFixed(w);
    // This angle runs from end to start, the reverse of OffsetLineEnds, so a positive length moves
    // each end outward.
    const Fixed theta = MarkAngle(double(start.x) - double(end.x), double(start.y) - double(end.y));
    const Fixed cosTerm = MarkCos(theta);
    const Fixed sinTerm = MarkSin(theta);
    if (!startMark)
        outStart = AddScaled(start, length, cosTerm, sinTerm, 1);
    if (!endMark)
        outEnd = AddScaled(end, length, cosTerm, sinTerm, -1);
}

void ExtendDashedLineEnds(int widthPoints, const LongPoint& start, const LongPoint& end, LongPoint& outStart,
                          LongPoint& outEnd)
{
    outStart = start;
    outEnd = end;
    // Taken in 64 bits because two 32-bit coordinates can lie further apart than 32 bits can hold.
    const std::int64_t dx = std::int64_t(end.x) - start.x;
    const std::int64_t dy = std::int64_t(end.y) - start.y;
    const std::int64_t limit = std::int64_t(widthPoints) << 16;
    const bool straight = dx == 0 || dy == 0;
    // A level or upright line is extended whatever its length. A slanted one must exceed the pen
    // width in both directions, otherwise its ends stay where they are.
    if (!straight && !(std::llabs(dx) > limit && std::llabs(dy) > limit))
        return;
    // Half of the width rounded down to even: 5 points give 2, and 1 point gives 0, which leaves
    // the line unchanged.
    const Fixed h = IntToFixed((widthPoints & ~1) / 2);
    if (h == 0)
        return;
    const Fixed angle = DirectionToFixedAngle(start - end);
    // Cosine and sine as 2.30 fractions brought to 16.16, rounded by their sign.
    auto to16 = [](std::int32_t fract) {
        const std::int64_t v = fract >= 0 ? std::int64_t(fract) + 0x7FFF : std::int64_t(fract) - 0x7FFF;
        return Fixed(v / (1 << 14));
    };
    const Fixed cosTerm = to16(FixedCosFract(angle));
    // The screen term -sin a of the direction is its y component (y grows downward).
    const Fixed sinTerm = to16(FixedSinFract(angle));
    outStart = AddScaled(start, h, cosTerm, sinTerm, 1);
    outEnd = AddScaled(end, h, cosTerm, sinTerm, -1);
}

void WriteDXFTreatedLine(const DxfContext& c, const PenModel& pen, LongPoint p0, LongPoint p1, int startMark,
                         int endMark)
{
    // The three steps build on each other: marks trim the ends, the pen's position moves the
    // unmarked ones, and the dash extension starts from the result. Changing the order would
    // change the direction and points the later steps work from.
    if (startMark || endMark)
        TrimLineEndsForEndMarks(p0, p1, pen, kMarkAtStart | kMarkAtEnd, startMark, endMark, p0, p1, c.zoomShift);
    if (pen.Position() != kPenCentred)
        AdjustLineEndsForPen(pen, false, startMark, endMark, p0, p1, p0, p1, c.zoomShift);
    if (pen.DashStyle() != 0) {
        // Separate results, because ExtendDashedLineEnds moves both ends; a marked end then keeps
        // its trimmed point and does not run into its mark.
        LongPoint a0, a1;
        ExtendDashedLineEnds(PenWidthCodeToPoints(pen.m_widthCode), p0, p1, a0, a1);
        if (!startMark)
            p0 = a0;
        if (!endMark)
            p1 = a1;
    }
    WriteDXFLine(c, pen, p0, p1);
}

namespace {

// The pen marks are drawn with: one point wide, in the line's colour (a
// colour of 2 when the line is not painted with a plain colour).
PenModel MarkPen(const PenModel& pen)
{
    PenModel mark;
    mark.m_kind = kPaintColor;
    mark.m_value = pen.m_kind == kPaintColor ? pen.m_value : 2;
    mark.m_flags = pen.m_flags;
    mark.m_widthCode = 1;
    return mark;
}

// A direction of length 1, so that lengths along it can be given in the same 16.16 units as the
// points.
struct Unit {
    double x, y;
};

Unit UnitFrom(const DxfPoint& from, const DxfPoint& to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::hypot(dx, dy);
    // Two equal points have no direction; pointing along x avoids a division by zero and still
    // lets a mark be drawn.
    if (len == 0.0)
        return {1.0, 0.0};
    return {dx / len, dy / len};
}

DxfPoint Along(const DxfPoint& p, const Unit& d, double length)
{
    return {p.x + d.x * length, p.y + d.y * length};
}

// Here d points the way the tip does. With the end at x = 100, d = (1, 0), offset 2, length 10,
// half width 4 and notch 3, the tip is at 98, the back at 88 with barbs 4 above and below, and the
// notch at 91.
void WriteArrowAt(const DxfContext& c, const PenModel& markPen, const EndMarkEntry& e, const DxfPoint& at,
                  const Unit& d)
{
    // The table's measures are in points; this brings them to the 16.16 units of the coordinates.
    const double k = 65536.0;
    const Unit n{-d.y, d.x};
    const DxfPoint tip = Along(at, d, -e.offset * k);
    const DxfPoint back = Along(tip, d, -e.length * k);
    const DxfPoint barb1 = Along(back, n, e.halfWidth * k);
    const DxfPoint barb2 = Along(back, n, -e.halfWidth * k);
    const DxfPoint notch = Along(back, d, e.notch * k);
    const int dash = markPen.DashStyle();
    if (e.kind == kMarkArrow) {
        WriteDXFPolylineHeader(c, markPen, true);
        for (const DxfPoint& p : {tip, barb1, notch, barb2, tip})
            WriteDXFVertex(c, p, dash);
        WriteDXFSeqEnd(c);
        return;
    }
    const bool closedLines = (e.flags & kMarkClosedLines) != 0;
    // A line arrow runs from one barb through the tip to the other. With the closed flag the
    // closing segment also joins the two barbs.
    WriteDXFPolylineHeader(c, markPen, closedLines);
    WriteDXFVertex(c, barb1, dash);
    WriteDXFVertex(c, tip, dash);
    WriteDXFVertex(c, barb2, dash);
    if (closedLines)
        WriteDXFVertex(c, barb2, dash);
    WriteDXFSeqEnd(c);
}

// A LINE through p at the angle (radians, y down) to the line's direction d,
// reaching half on each side.
void WriteSlash(const DxfContext& c, const PenModel& markPen, const DxfPoint& p, const Unit& d, double turn,
                double half)
{
    const double cs = std::cos(turn), sn = std::sin(turn);
    // The usual rotation of d by the turn: d = (1, 0) turned by 45 degrees gives about (0.707,
    // 0.707). The slash is twice half in length, with p at its middle.
    const Unit r{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
    WriteDXFLine(c, markPen, Along(p, r, -half), Along(p, r, half));
}

} // namespace

void WriteDXFEndMarks(const DxfContext& c, const LongPoint& start, const LongPoint& end, int style, int flag,
                      const PenModel& pen, Fixed extension)
{
    const EndMarkEntry& e =
        EndMarkEntries()[size_t(FindEndmarkEntry(std::int16_t(style), pen.m_widthCode & 0x1F))];
    const PenModel markPen = MarkPen(pen);
    const bool outside = (flag & kMarkReversed) != 0;
    DxfPoint s = start;
    DxfPoint t = end;

    // The line arrow's line stops half a pen width short of the tip.
    if (e.kind == kMarkLineArrow) {
        const int points = PenWidthCodeToPoints(pen.m_widthCode);
        const double cut = std::ldexp(std::ceil(points / 2.0) * 65536.0, -std::clamp(c.zoomShift + 1, -30, 30));
        if (flag & kMarkAtStart)
            s = Along(s, UnitFrom(s, t), cut);
        if (flag & kMarkAtEnd)
            t = Along(t, UnitFrom(t, s), cut);
    }

    // Directions from each end's point away from the other end, along the line.
    const Unit outAtStart = UnitFrom(t, s);
    const Unit outAtEnd = UnitFrom(s, t);
    if (outside && e.kind >= kMarkArrow && e.kind <= kMarkLineArrow && e.kind != 2) {
        // For reversed marks a piece of line of length extension continues beyond each marked end,
        // away from the other end.
        if (flag & kMarkAtStart)
            WriteDXFLine(c, markPen, s, Along(s, outAtStart, double(extension)));
        if (flag & kMarkAtEnd)
            WriteDXFLine(c, markPen, t, Along(t, outAtEnd, double(extension)));
    }
    const double k = 65536.0;
    switch (e.kind) {
    case kMarkArrow:
    case kMarkLineArrow: {
        // d runs from the far end to the marked one: the tip's way.
        const Unit dStart = outside ? Unit{-outAtStart.x, -outAtStart.y} : outAtStart;
        // A reversed arrow has its direction turned round, so the tip points inward and the body
        // lies outside the line.
        const Unit dEnd = outside ? Unit{-outAtEnd.x, -outAtEnd.y} : outAtEnd;
        if (flag & kMarkAtStart)
            WriteArrowAt(c, markPen, e, s, dStart);
        if (flag & kMarkAtEnd)
            WriteArrowAt(c, markPen, e, t, dEnd);
        break;
    }
    // The entry's length serves as the radius: a length of 3 draws a circle of radius 3 points
    // centred on the line's end.
    case kMarkDot:
        if (flag & kMarkAtStart)
            WriteDXFCircle(c, markPen, s, e.length * k);
        if (flag & kMarkAtEnd)
            WriteDXFCircle(c, markPen, t, e.length * k);
        break;
    case kMarkTick:
    case kMarkCross: {
        // Minus 45 degrees on the screen (y down) is a turn of +45 in these axes.
        const double quarter = std::atan(1.0);
        for (int end = 0; end < 2; ++end) {
            if (!(flag & (end == 0 ? kMarkAtStart : kMarkAtEnd)))
                continue;
            const DxfPoint& p = end == 0 ? s : t;
            // One direction serves both ends, since a slash reaches equally far both ways and the
            // sign of the direction makes no difference. A cross adds the slash turned the other
            // way.
            WriteSlash(c, markPen, p, outAtEnd, quarter, e.length * k);
            if (e.kind == kMarkCross)
                WriteSlash(c, markPen, p, outAtEnd, -quarter, e.length * k);
        }
        break;
    }
    default:
        break;
    }
}

// ---- curves ----

LongPoint EllipsePointAt(Fixed angle, const LongPoint& centre, Fixed rx, Fixed ry, const SinCosTerms& terms,
                         bool rotated)
{
    // The point is found on the unrotated ellipse around the origin, then turned and moved to the
    // centre. Rotating after adding the centre would swing the whole ellipse around the origin.
    LongPoint v{RoundHalfAway(double(rx) * FixedCos(angle)), RoundHalfAway(double(ry) * FixedSin(angle))};
    if (rotated)
        v = RotateVectorBySinCos(v, terms);
    return centre + v;
}

void ArcToPolylinePoints(std::vector<LongPoint>& points, const LongPoint& centre, Fixed rx, Fixed ry, Fixed a0,
                         Fixed a1, Fixed rotation, bool fine, const PenModel& pen)
{
    // Points are appended to what the list already holds. A negative radius appends nothing, and
    // an ellipse under two fixed units in both radii becomes its centre alone.
    if (rx < 0 || ry < 0)
        return;
    if (rx < 2 && ry < 2) {
        points.push_back(centre);
        return;
    }
    std::int64_t start = a0;
    std::int64_t stop = a1;
    // 0x1680000 is 360 degrees in 16.16. An arc from 350 to 10 degrees runs from 350 to 370, so
    // the loop below can simply count upward.
    if (stop < start)
        stop += 0x1680000;
    const Fixed h = IntToFixed(PenWidthCodeToPoints(pen.m_widthCode)) / 2;
    std::int64_t rX = rx, rY = ry;
    // The points follow the middle of the pen stroke, so an inside pen draws half its width within
    // the outline and an outside pen half its width beyond it.
    if (pen.Position() == kPenInside) {
        rX -= h;
        rY -= h;
    } else if (pen.Position() == kPenOutside) {
        rX += h;
        rY += h;
    }
    // A wide inside pen can take more than the whole radius; the clamp then leaves 0 instead of a
    // negative radius.
    const Fixed radiusX = Fixed(std::clamp<std::int64_t>(rX, 0, INT32_MAX));
    const Fixed radiusY = Fixed(std::clamp<std::int64_t>(rY, 0, INT32_MAX));
    // The smaller radius sets the step for the whole ellipse. Unless fine is set, the step is at
    // least 20 degrees, 0x140000.
    std::int64_t step = ArcStepForRadius(float(std::min(radiusX, radiusY) / 65536.0));
    if (!fine)
        step = std::max<std::int64_t>(step, 0x140000);
    const std::int64_t sweep = stop - start;
    // An arc shorter than one step is split in five: 10 degrees gives points at 0, 2, 4, 6, 8 and
    // the end, 10. A sweep under five units makes the step 0, which must not reach the loop, as it
    // would never advance.
    if (step > sweep)
        step = sweep / 5;
    const SinCosTerms terms(rotation);
    const bool rotated = rotation != 0;
    const LongPoint shift{-h, -h};
    auto add = [&](std::int64_t angle) {
        points.push_back(EllipsePointAt(Fixed(angle), centre, radiusX, radiusY, terms, rotated) + shift);
    };
    // A sweep too small to step through is its two ends.
    if (step > 0)
        for (std::int64_t a = start; a < stop; a += step)
            add(a);
    else if (stop > start)
        add(start);
    // The loop stops short of the end, so the end is added once and exactly, whatever the step: 90
    // degrees by 20 gives 0, 20, 40, 60, 80 and 90.
    add(stop);
}

void BezierSegmentPoints(std::vector<LongPoint>& points, const LongPoint& p0, const LongPoint& p1,
                         const LongPoint& p2, const LongPoint& p3, bool withStart)
{
    // Joined segments share a point; passing false for the later ones keeps it from being written
    // twice.
    if (withStart)
        points.push_back(p0);
    // Everything is measured from p0, so the curve formula's first term is zero and needs no
    // weight.
    const double c1x = (double(p1.x) - p0.x) / 65536.0, c1y = (double(p1.y) - p0.y) / 65536.0;
    const double c2x = (double(p2.x) - p0.x) / 65536.0, c2y = (double(p2.y) - p0.y) / 65536.0;
    const double ex = (double(p3.x) - p0.x) / 65536.0, ey = (double(p3.y) - p0.y) / 65536.0;
    const std::int64_t baseX = p0.x >> 16;
    const std::int64_t baseY = p0.y >> 16;
    // The parameter is d / 32, giving 31 points between the ends. The weights are left multiplied
    // by 32 cubed, 32768, and the shift by 15 below takes that out. At d = 16 they are 12288,
    // 12288 and 4096, or 3/8, 3/8 and 1/8.
    for (int d = 1; d <= 31; ++d) {
        const double u = 32 - d;
        const double w1 = 3 * u * u * d, w2 = 3 * u * d * d, w3 = double(d) * d * d;
        const std::int64_t sx = std::int64_t(w1 * c1x + w2 * c2x + w3 * ex);
        const std::int64_t sy = std::int64_t(w1 * c1y + w2 * c2y + w3 * ey);
        // Whole units, kept inside the 16.16 range.
        const std::int64_t x = std::clamp<std::int64_t>(baseX + (sx >> 15), -32768, 32767);
        const std::int64_t y = std::clamp<std::int64_t>(baseY + (sy >> 15), -32768, 32767);
        points.push_back(LongPoint{IntToFixed(std::int32_t(x)), IntToFixed(std::int32_t(y))});
    }
    // The end point keeps its fraction, unlike the inner points, which are whole units, so the
    // next segment joins it exactly.
    points.push_back(p3);
}

void WriteDXFRoundedCorners(const DxfContext& c, const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                            const LongPoint& p3, int dashStyle)
{
    // This writes vertices alone, so it belongs between WriteDXFPolylineHeader and WriteDXFSeqEnd.
    // The 33 places are the start, 31 inner points and the end.
    std::vector<LongPoint> points;
    points.reserve(33);
    BezierSegmentPoints(points, p0, p1, p2, p3, true);
    for (const LongPoint& p : points)
        WriteDXFVertex(c, p, dashStyle);
}

size_t DxfCharacterLength(std::string_view bytes, size_t pos, int codePage)
{
    if (pos >= bytes.size())
        return 0;
    // A lead byte at the very end of the text counts as one byte, so the length never reaches past
    // the text. At or beyond the end the result is 0.
    if (pos + 1 < bytes.size() && CodePage::IsLeadByte(static_cast<unsigned char>(bytes[pos]), codePage))
        return 2;
    return 1;
}

namespace {

// Whether the code page holds the character (one or two UTF-16 units) as
// itself: its bytes read back as the same character.
bool Holds(const QString& character, int codePage)
{
    // A character the page lacks comes back as a substitute or a lookalike and so fails the
    // comparison.
    return CodePage::ToQString(CodePage::FromQString(character, codePage), codePage) == character;
}

void AppendEscape(CString& out, char16_t unit)
{
    char escape[16];
    // The unit is written as four hex digits, padded with zeros: an e with an acute accent becomes
    // \U+00E9.
    std::snprintf(escape, sizeof escape, "\\U+%04X", unsigned(unit));
    out += escape;
}

} // namespace

CString DxfEncoded(const QString& text, int fileCodePage)
{
    CString out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const QChar ch = text.at(i);
        // ASCII is the same in both code pages.
        if (ch.unicode() < 0x80) {
            out += char(ch.unicode());
            ++i;
            continue;
        }
        // A surrogate pair is one character and has to be tested whole; half of it could not be
        // converted. A surrogate without its partner is taken by itself.
        const qsizetype units = ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(i, units);
        if (Holds(character, fileCodePage)) {
            out += CodePage::FromQString(character, fileCodePage);
        } else {
            // A pair goes out as two escapes: U+1F600 becomes \U+D83D\U+DE00.
            for (qsizetype k = 0; k < units; ++k)
                AppendEscape(out, char16_t(text.at(i + k).unicode()));
        }
        i += units;
    }
    return out;
}

CString DxfTextString(std::string_view bytes, int textCodePage, int fileCodePage)
{
    // Text of the file's own code page goes as it stands.
    if (textCodePage == fileCodePage)
        return CString(bytes);
    // Other text goes through Unicode, and what the file's page cannot hold becomes an escape.
    return DxfEncoded(CodePage::ToQString(bytes, textCodePage), fileCodePage);
}

void DxfCharacterNeeds::Add(const QString& text)
{
    // Both flags are just ever set, not cleared, so calls add up over many texts and the scan can
    // stop once both are true.
    for (qsizetype i = 0; i < text.size() && !(japanese && western);) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            ++i;
            continue;
        }
        const qsizetype units = ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(i, units);
        // A character counts when exactly one of the two pages holds it. One that both hold needs
        // no choice, and one that neither holds is escaped under either page.
        const bool inWestern = Holds(character, CodePage::Western);
        const bool inJapanese = Holds(character, CodePage::Japanese);
        if (inJapanese && !inWestern)
            japanese = true;
        else if (inWestern && !inJapanese)
            western = true;
        i += units;
    }
}

void DxfCharacterNeeds::Add(std::string_view bytes, int codePage)
{
    // Only text beyond ASCII can need anything.
    if (std::none_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; }))
        return;
    Add(CodePage::ToQString(bytes, codePage));
}

int DxfChooseCodePage(const DxfCharacterNeeds& names, const DxfCharacterNeeds& texts)
{
    // Names outrank texts, and Japanese outranks Western among the names. Western names with
    // Japanese texts give the Western page; with no needs at all the result is Western too.
    if (names.japanese)
        return CodePage::Japanese;
    if (names.western)
        return CodePage::Western;
    return texts.japanese ? CodePage::Japanese : CodePage::Western;
}

namespace {

// The characters AutoCAD and ezdxf refuse in a table name.
bool RefusedInName(QChar ch)
{
    static constexpr std::u16string_view kRefused = u"<>/\\\":;?*=`|,";
    // Control characters and DEL are refused along with the listed signs.
    return ch.unicode() < 0x20 || ch.unicode() == 0x7F || kRefused.find(char16_t(ch.unicode())) != std::u16string_view::npos;
}

// The name in the file's code page, cut between characters (never inside
// one or its escape) to at most limit bytes.
CString EncodedWithin(const QString& name, int fileCodePage, size_t limit)
{
    CString out;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype units =
            name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate() ? 2 : 1;
        const CString piece = DxfEncoded(name.mid(i, units), fileCodePage);
        // The limit counts encoded bytes, so a two-byte character or a seven-byte escape that does
        // not fit whole is left out. The name ends there; shorter characters further on are not
        // pulled forward.
        if (out.size() + piece.size() > limit)
            break;
        out += piece;
        i += units;
    }
    // A cut never leaves a blank at the end.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The case-blind key of a written name.
QString NameKey(const CString& encoded, int fileCodePage)
{
    // The key is made from the encoded bytes, so two long names that became equal by being cut
    // also count as equal.
    return CodePage::ToQString(encoded, fileCodePage).toCaseFolded();
}

} // namespace

std::vector<CString> DxfLayerNames(const std::vector<CString>& utf8Names, int fileCodePage)
{
    // The result has one name for each input, in the same order, so a layer's index stays valid
    // for its name.
    std::vector<QString> acceptable;
    acceptable.reserve(utf8Names.size());
    QSet<QString> taken;
    for (const CString& utf8 : utf8Names) {
        QString name = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        for (QChar& ch : name) {
            if (RefusedInName(ch))
                ch = QLatin1Char('_');
        }
        acceptable.push_back(name.trimmed());
    }
    // First every name as it stands is taken, so that a numbered name never
    // takes one a later layer has of its own.
    for (const QString& name : acceptable)
        taken.insert(NameKey(EncodedWithin(name, fileCodePage, kDxfStringLimit), fileCodePage));
    std::vector<CString> out;
    out.reserve(acceptable.size());
    QSet<QString> used;
    for (const QString& name : acceptable) {
        CString encoded = EncodedWithin(name, fileCodePage, kDxfStringLimit);
        QString key = NameKey(encoded, fileCodePage);
        // An empty name is passed on empty and never numbered, so several layers may come out with
        // empty names.
        if (!encoded.empty() && used.contains(key)) {
            // Wall, wall and Wall 2 become Wall, wall 3 and Wall 2: the second name clashes with
            // the first, and its number 2 is already held by the third.
            for (int n = 2;; ++n) {
                const CString suffix = " " + std::to_string(n);
                // The suffix's length is taken off the limit first, so a long name loses
                // characters at its end and the number is kept whole.
                CString numbered = EncodedWithin(name, fileCodePage, kDxfStringLimit - suffix.size()) + suffix;
                const QString numberedKey = NameKey(numbered, fileCodePage);
                if (!taken.contains(numberedKey) && !used.contains(numberedKey)) {
                    encoded = std::move(numbered);
                    key = numberedKey;
                    break;
                }
            }
        }
        // The key of the name finally given is recorded, so later layers also avoid the numbered
        // names.
        used.insert(key);
        out.push_back(std::move(encoded));
    }
    return out;
}
