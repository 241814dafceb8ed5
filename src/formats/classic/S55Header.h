#pragma once
// The 520-byte header of a .s55 drawing: the .vqd header's print record and
// first settings (bytes 0 to 157), then a layout of its own that carries
// the custom scale ratio and the attributes with their opacities. It is
// converted by the .vqd header's list over bytes 0 to 505, whatever lies
// there, so from offset 162 on the file holds what those steps make of this
// layout; bytes 506 to 519 stay in memory order.

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "formats/classic/ClassicEncodings.h"
#include "kernel/FillModel.h"
#include "kernel/FixedMath.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"

#include <array>
#include <cstdint>

class ClassicReadContext;
class ClassicWriteContext;
class CSolvaneDoc;
class RecordImage;

constexpr std::size_t kNativeFileHeaderSize = 520;

// The settings a header holds, as a read found them (brought into range).
struct NativeFileHeader {
    std::int16_t pageWidth = 0;
    std::int16_t pageHeight = 0;
    // rPaper: top, left, bottom, right.
    std::array<std::int16_t, 4> paper{};
    std::uint16_t printStyle = 0;   // wDev
    std::int16_t zoomCode = 0;
    POINT scroll{};
    std::int16_t pagesAcross = 1;
    std::int16_t pagesDown = 1;
    std::int16_t unitCode = 0;
    std::int16_t lengthPrecision = 0;
    int angleFormat = 0;
    std::int16_t anglePrecision = 0;
    std::int16_t defaultScale = 0;      // as the file has it (metric shift undone by the reader)
    std::int32_t customNumerator = 1;
    std::int32_t customDenominator = 1;
    DimStandard englishStandard;
    DimStandard metricStandard;
    std::array<DimFormat, 3> englishFormats;
    std::array<DimFormat, 3> metricFormats;
    LongPoint origin;
    FillModel fill;
    PenModel pen;
    // The text settings over the defaults: the vertical justification and
    // the font's other fields are not in the file.
    TextParams textParams;
    ParallelAttr parallel{1};
    BYTE gridShown = 1;
    BYTE hideText = 0;
    BYTE rulersShown = 0;
    POINT previousScroll{};
    BYTE snapToObject = 0;
    BYTE standardRulers = 0;
    BYTE hidePageBreaks = 0;
    std::uint16_t pageFlags = 0;
    std::int16_t previousZoomCode = 0;
    std::int16_t angleSnapDivisions = 0;
    Fixed filletRadius = 0;
    BYTE filletTrimMode = 0;
    BYTE filletArcChoice = 0;
    Fixed chamfer1 = 0;
    Fixed chamfer2 = 0;
    BYTE chamferTrimMode = 0;
};

// Builds and converts the header of the document; the view's scroll
// position comes from its first view when it has one.
void BuildNativeFileHeader(CSolvaneDoc& doc, ClassicWriteContext& context, RecordImage& header);

// Whether the first bytes of a file (at least 8, in file order) begin a
// classic drawing of type 55.
bool IsNativeFileHeader(const BYTE* bytes, std::size_t size);

// The settings of a converted header. Raises the damage error for values no
// drawing of this program holds (an unknown unit code, a scale index
// outside the tables, a custom ratio that is no ratio).
NativeFileHeader ParseNativeFileHeader(const RecordImage& header, const ClassicReadContext& context);

// The header's settings into the document, in the order the document takes
// them (scale and units first, then the standard and formats of the unit
// system it now has).
void ApplyNativeFileHeader(const NativeFileHeader& header, CSolvaneDoc& doc);
