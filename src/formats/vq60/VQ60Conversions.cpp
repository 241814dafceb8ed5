/*
 * Converts lengths, angles, colours, pen widths, dashes and text settings between the program's
 * values and the forms held in .vq60 records. The functions keep no state, and most come in pairs,
 * so a change to one direction must be mirrored in the other. Rounding, truncation and default
 * codes mean that some values change on their way through a record.
 */
#include "formats/vq60/VQ60Conversions.h"

#include "kernel/DashStyle.h"
#include "platform/Palette.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace formatVQ60 {


Fixed FixedFromUnits(double value)
{
    return RoundHalfAway(value * kUnitInPoints * 65536.0);
}

double UnitsFromFixed(Fixed fixed)
{
    return fixed * kFixedToUnit;
}

Fixed FixedAngleFromDegrees(double degrees)
{
    return DoubleToFixed(degrees);
}

AngleDirection DirectionFromDegrees(double degrees)
{
    // Right angles are matched exactly because pi is rounded: the cosine for 90 would come out
    // near 6e-17 instead of 0. The order is {sin, cos}.
    if (degrees == 0)
        return {0, 1};
    if (degrees == 90)
        return {1, 0};
    if (degrees == 180)
        return {0, -1};
    if (degrees == 270)
        return {-1, 0};
    const double radians = degrees * std::numbers::pi / 180;
    return {std::sin(radians), std::cos(radians)};
}

double DimLengthFromUnits(double value)
{
    return FixedFromUnits(value) / 65536.0;
}

double UnitsFromDimLength(double points)
{
    return points / kUnitInPoints;
}

float ComponentFromByte(BYTE b)
{
    return float(b) * 0.003921569f;
}

BYTE ByteFromComponent(float c)
{
    const float v = c * 255.0f;
    // The negated test also catches NaN, whose conversion to BYTE would be undefined. The last
    // cast truncates: 0.5 gives 127.5, then 127.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return BYTE(v);
}

float AlphaFromOpacity(int opacity)
{
    return float(opacity) / 255.0f;
}

COLORREF ColorFromComponents(const PhColor& color)
{
    return RGB(ByteFromComponent(color.red), ByteFromComponent(color.green), ByteFromComponent(color.blue));
}

void SetComponents(PhColor& color, COLORREF value, const CPalette* palette)
{
    // An index is resolved only when a palette is given; otherwise the value's low three bytes are
    // taken as they are.
    const COLORREF rgb = palette && IsPaletteIndex(value) ? palette->ResolveColor(value) : value;
    color.red = ComponentFromByte(GetRValue(rgb));
    color.green = ComponentFromByte(GetGValue(rgb));
    color.blue = ComponentFromByte(GetBValue(rgb));
}

DashRow DashRowForStyle(int style)
{
    const DashStyle& dash = BuiltInDashTable()[style >= 0 && style < kDashStyleCount ? std::size_t(style) : 0];
    DashRow row;
    // The row is the leading raw bytes of DashStyle, so reordering or resizing its members changes
    // what DashStyleFromRow matches.
    std::memcpy(row.data(), &dash, row.size());
    return row;
}

int DashStyleFromRow(const DashRow& pattern)
{
    for (int i = 0; i < kDashStyleCount; ++i) {
        if (DashRowForStyle(i) == pattern)
            return i;
    }
    return 0;
}

double PenWidthFromCode(BYTE code)
{
    switch (code) {
    case 129: return 0.24;
    case 161: return 0.5;
    case 193: return 0.75;
    default: return code;
    }
}

BYTE PenWidthCodeFromWidth(double w)
{
    // Bands around 0.24, 0.5 and 0.75 absorb small deviations; widths outside them are truncated,
    // 2.7 to 2.
    if (w > 0.2 && w < 0.25)
        return 129;
    if (w > 0.41 && w < 0.59)
        return 161;
    if (w > 0.66 && w < 0.84)
        return 193;
    if (!(w > 0))
        return 0;
    if (w >= 255)
        return 255;
    return BYTE(w);
}

// Alignment is stored rotated by one, so 0, 1, 2 become 1, 2, 0; the loader adds 2 modulo 3 to
// undo it.
std::array<std::uint8_t, 4> ParallelSettingsToRecord(int alignment, int second, int third)
{
    // The alignment is a small setting (0 to 2); the modulo keeps the byte
    // in range for any value.
    const int first = ((alignment + 1) % 3 + 3) % 3;
    return {std::uint8_t(first), std::uint8_t(second & 3), std::uint8_t(third & 1), 0};
}

std::array<int, 3> ParallelSettingsFromRecord(const std::array<std::uint8_t, 4>& settings)
{
    return {(settings[0] + 2) % 3, settings[1], settings[2]};
}

std::int16_t JustificationToRecord(int justification)
{
    switch (justification) {
    case 1: return 1;
    case 2: return -1;
    default: return 0;
    }
}

int JustificationFromRecord(std::int16_t stored)
{
    switch (stored) {
    case 1: return 1;
    case -1: return 2;
    default: return 0;
    }
}

std::int32_t LineSpacingToRecord(int spacing)
{
    switch (spacing) {
    case 0: return -3;
    case 1: return -2;
    case 2: return -1;
    default: return 0;
    }
}

int LineSpacingFromRecord(std::int32_t stored)
{
    // A stored -3 reaches 0 through the default, as does any unknown value.
    switch (stored) {
    case -2: return 1;
    case -1: return 2;
    default: return 0;
    }
}

std::uint32_t TextSettingToRecord(int setting)
{
    switch (setting) {
    case -1: return 1;
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    default: return 0;
    }
}

std::uint8_t StyleBitsFromFont(int weight, bool italic, bool underline)
{
    // Only a weight of exactly 700 sets bit 1; 600 leaves it clear.
    return std::uint8_t((weight == 700 ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0));
}

int FontSizeFromHeight(int height, int dpi)
{
    // MulDiv rounds half away from zero, so negating its result equals
    // negating the height first, and the most negative height cannot
    // overflow.
    return height < 0 ? -MulDiv(height, 72, dpi) : height;
}

int HeightFromFontSize(int size, int dpi)
{
    // A negative height means character height in GDI: 12 points at 96 dpi give -16, which
    // FontSizeFromHeight turns back into 12.
    return -MulDiv(size, dpi, 72);
}

PhPaletteEntry MakePaletteEntry(const PALETTEENTRY& colour)
{
    PhPaletteEntry entry;
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and the high byte
    // alone restores it.
    entry.m_color.red = std::uint16_t(colour.peRed * 257);
    entry.m_color.green = std::uint16_t(colour.peGreen * 257);
    entry.m_color.blue = std::uint16_t(colour.peBlue * 257);
    entry.m_value6 = 2;
    return entry;
}

PALETTEENTRY PaletteEntryFromRecord(const PhPaletteEntry& entry)
{
    return {BYTE(entry.m_color.red >> 8), BYTE(entry.m_color.green >> 8), BYTE(entry.m_color.blue >> 8), 0};
}

PhRGB RunColorFromRGB(COLORREF rgb)
{
    // The low byte stays 0 here, so 255 becomes 65280, not the 65535 of a palette entry.
    return {std::uint16_t(GetRValue(rgb) << 8), std::uint16_t(GetGValue(rgb) << 8), std::uint16_t(GetBValue(rgb) << 8)};
}

COLORREF RGBFromRunColor(const PhRGB& color)
{
    return RGB(BYTE(color.red >> 8), BYTE(color.green >> 8), BYTE(color.blue >> 8));
}

} // namespace formatVQ60
