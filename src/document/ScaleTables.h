#pragma once
// The drawing scales and grids: the two built-in scale tables (English and
// metric) with their names, the lookups on them, the resolution codes that
// say how large a drawing unit is, and the four grid tables that give the
// choices of Layout > Set Grid and the step of each choice.
//
// A scale ratio reads numerator : denominator (drawing size : real size). In
// each scale table entry 0 holds {0, n}, where n is the index of the last
// entry, entries 1 .. n - 1 are scales and entry n {65535, 65535} is the
// fit-to-page entry. Layers keep an index into the table of the document's
// unit family, or -1 for the document's custom ratio.

#include "kernel/ScalePair.h"
#include "platform/Win32.h"

#include <cmath>
#include <cstdint>
#include <span>

// floor(x + 0.5): the rounding of the angle snap and of the scale and units
// dialog where they round half up.
inline double RoundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

// A table entry as the tables keep it: two 16-bit values.
struct ScaleRatio {
    WORD numerator;
    WORD denominator;
};

constexpr int kEnglishScaleLast = 26;
constexpr int kMetricScaleLast = 23;
constexpr int kEnglishDefaultScale = 4;   // 1 : 1
constexpr int kMetricDefaultScale = 6;    // 1 : 1
constexpr int kCustomScale = -1;

// Unit codes with a bit of 0x4400 are English.
constexpr bool IsEnglishUnitCode(int unitCode)
{
    return (unitCode & 0x4400) != 0;
}
// The unit code of decimal feet, which has a drawing unit of its own.
constexpr int kDecimalFeetUnitCode = 0x4002;

// Drawing units per reference length: 72 to the inch for English codes other
// than decimal feet, 86 to the tenth of a foot for decimal feet, 28 to the
// centimetre otherwise.
int ResolutionForUnitCode(int unitCode);
// Drawing units to the inch of a resolution code: 72, 71.12 for 28,
// 71.666666667 for 86; 1 for any other code.
double UnitsPerInch(int resolution);

// The index of the last entry (n) of a table.
int ScaleTableLast(bool english);
int DefaultScaleIndex(bool english);
// The entry of a table. An index outside 0 .. n, which only a damaged
// drawing holds, reads as 1 : 1.
ScalePair ScaleTableEntry(bool english, int index);
// The string id of an entry's name: 138 + index in the English table,
// 163 + index in the metric one. The English fit entry has no name in the
// English range and takes the metric fit entry's ("Automatic").
UINT ScaleNameId(bool english, int index);

// Looks the exact ratio up in the table of the unit code, entries 1 .. n;
// on failure the index is the table's default and false is returned.
bool FindScaleIndex(int& index, int unitCode, const ScalePair& ratio);
// The ratio of the index in the old unit's table (1 : 1 for an index below
// 1) looked up exactly in the new unit's table: found, the index is replaced
// and true returned; otherwise the index becomes the new table's default and
// false is returned.
bool ConvertScaleIndex(int& index, int newUnitCode, int oldUnitCode);

// ---- grids

// A grid step in inches (the inch tables), centimetres (metric) or tenths of
// a foot (decimal feet), at the drawing's scale. Step 0 of each step array
// holds {0, number of steps}.
struct GridStep {
    WORD numerator;
    WORD denominator;
};

struct GridChoice {
    BYTE label;   // label i is string label base + i - 1
    BYTE step;    // index into the table's step array
};

struct GridEntry {
    BYTE scaleIndex;   // of the English table for the inch tables, else of the metric one
    BYTE count;        // 0 .. 10
    GridChoice choices[10];
};

struct GridTable {
    UINT labelBase;
    std::span<const GridStep> steps;
    std::span<const GridEntry> entries;
};

// The grid table of a unit code: decimal inches (bit 0x4000, but not decimal
// feet), fractional inches (bit 0x400), decimal feet, or metric for all others.
const GridTable& GridTableForUnitCode(int unitCode);
