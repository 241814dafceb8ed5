#pragma once
// The value conversions between the .vq60 format's terms and the system's:
// its length unit, float colour components, pen widths and dash patterns,
// the band settings of parallel lines, text-format codes, palette entries
// and text-run colours. The conversions of whole attribute records build on
// these.

#include "formats/vq60/DocumentRecords.h"
#include "formats/vq60/VQ60SubRecords.h"

#include "kernel/FixedMath.h"
#include "platform/Gdi.h"
#include "platform/Win32.h"

#include <array>
#include <cstdint>

class CPalette;

namespace formatVQ60 {

// A length in a record is in the .vq60 unit; 0.28 of them make a point.
constexpr double kUnitInPoints = 0.28;
constexpr double kFixedToUnit = 5.449567522321428e-05;   // 1 / (0.28 * 65536)

// A record length as 16.16 points: value * 0.28 * 65536, rounded half away
// from zero (so negative values keep their size across a round trip) and
// held to the 32-bit range; not-a-number gives 0.
Fixed FixedFromUnits(double value);
// A 16.16 length as a record value.
double UnitsFromFixed(Fixed fixed);
// Degrees as a 16.16 angle, rounded the same way.
Fixed FixedAngleFromDegrees(double degrees);
// The direction of a bearing in degrees, as the reader turns points by a
// record's rotation: (sin a, cos a), exact at the quarter turns.
struct AngleDirection {
    double sin = 0;
    double cos = 1;
    friend bool operator==(const AngleDirection&, const AngleDirection&) = default;
};
AngleDirection DirectionFromDegrees(double degrees);
// Dimension settings, kept in points as doubles: read to the nearest 1/65536
// point, written divided by 0.28.
double DimLengthFromUnits(double value);
double UnitsFromDimLength(double points);

// Colour components are 0 to 1.
float ComponentFromByte(BYTE b);
// Component * 255, held to 0..255 and truncated.
BYTE ByteFromComponent(float c);
// Opacity 0..255 as alpha, and back.
float AlphaFromOpacity(int opacity);
// The RGB of a colour record's components (red in the low byte).
COLORREF ColorFromComponents(const PhColor& color);
// The components of a colour: an RGB value's low three bytes, or for a
// palette colour (0x01000000 + i) those of the palette's entry i.
void SetComponents(PhColor& color, COLORREF value, const CPalette* palette);

// A pen's dash pattern in a record: a row of the built-in dash table of the
// drawing primitives, 16 bytes (a count n, n dash and gap lengths in points,
// 0xFF to the end of the row). Row 0 is solid.
using DashRow = std::array<std::uint8_t, 16>;
// The row of a dash style (0 to 15; other values give row 0).
DashRow DashRowForStyle(int style);
// The first row equal to the pattern, 0 (solid) when none is.
int DashStyleFromRow(const DashRow& pattern);

// Pen width codes: 129, 161 and 193 are 0.24, 0.5 and 0.75 points, any
// other code is that many points.
double PenWidthFromCode(BYTE code);
// 129 for 0.2 < w < 0.25, 161 for 0.41 < w < 0.59, 193 for 0.66 < w < 0.84,
// otherwise w truncated (held to 0..255).
BYTE PenWidthCodeFromWidth(double width);

// The three settings of a parallel band: the record's first byte is
// (alignment + 1) mod 3, its second the second setting & 3, its third the
// third setting & 1, its fourth 0; read back the alignment is
// (byte + 2) mod 3.
std::array<std::uint8_t, 4> ParallelSettingsToRecord(int alignment, int second, int third);
std::array<int, 3> ParallelSettingsFromRecord(const std::array<std::uint8_t, 4>& settings);

// Text-format codes. Justification 0, 1, 2 (left, centre, right) is stored
// 0, 1, -1; line spacing 0, 1, 2 is stored -3, -2, -1; the second 16-bit
// text setting -1, 0, 1, 2 is stored 1, 2, 3, 4. Reading maps the stored
// values back, anything else to 0; a setting outside its range is stored 0.
std::int16_t JustificationToRecord(int justification);
int JustificationFromRecord(std::int16_t stored);
std::int32_t LineSpacingToRecord(int spacing);
int LineSpacingFromRecord(std::int32_t stored);
std::uint32_t TextSettingToRecord(int setting);
// Style bits of a font: 1 bold (weight exactly 700), 2 italic, 4 underline.
std::uint8_t StyleBitsFromFont(int weight, bool italic, bool underline);
// Font sizes in points and font heights in pixels are converted at the
// screen's resolution, which is taken as 96 pixels per inch everywhere so
// that files do not depend on the monitor.
constexpr int kScreenPixelsPerInch = 96;
// A font as records carry it: an id in the file's font table, a size in
// points and style bits.
struct TextStyle {
    std::uint16_t fontId = 0;
    std::uint16_t size = 0;
    std::uint8_t style = 0;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};
// A font size in points from a LOGFONT height at dpi pixels per inch
// (negative heights are character heights), and the height of a size.
int FontSizeFromHeight(int height, int dpi);
int HeightFromFontSize(int size, int dpi);

// Palette entries keep each 8-bit component c as c * 257; reading takes the
// high byte of each.
PhPaletteEntry MakePaletteEntry(const PALETTEENTRY& entry);
PALETTEENTRY PaletteEntryFromRecord(const PhPaletteEntry& entry);
// Text-run colours keep each component as the byte * 256.
PhRGB RunColorFromRGB(COLORREF rgb);
COLORREF RGBFromRunColor(const PhRGB& color);

} // namespace formatVQ60
