#pragma once
// The header of a classic drawing, .s55 (520 bytes) or .vqd (506 bytes):
// the print record and the first settings, the same in both, then the
// dimension standards and formats of both unit systems, the origin, the
// current attributes and the view settings, which each layout places its
// own way (ClassicHeaderLayout). A read fills one settings record, which
// goes into the document the same way for both.

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/FillModel.h"
#include "kernel/FixedMath.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "platform/Win32.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class ClassicReadContext;
class ClassicWriteContext;
class CSolvaneDoc;
class RecordImage;

// The settings a header holds, as a read found them (brought into range).
struct ClassicFileHeader {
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

// Where a layout's header keeps what the two layouts place differently.
struct ClassicHeaderLayout {
    std::size_t size;
    std::uint16_t fileType;
    // The custom scale's ratio (numerator and denominator, 32 bits each),
    // which lets the default scale be the custom one; 0 for a layout
    // without one.
    std::size_t customRatioAt;
    // The English standard, then the metric one (42 bytes each), then the
    // three English formats and the three metric ones (28 bytes each).
    std::size_t standardsAt;
    std::size_t originAt;
    // The current fill, pen, text style and parallel band.
    std::size_t fillAt;
    std::size_t penAt;
    std::size_t textAt;
    std::size_t parallelAt;
    // The view settings: the grid byte, and after it, at the same distances
    // in both layouts, the rest of them up to the chamfer's trim mode.
    std::size_t settingsAt;
};

// The layout's way of putting the document's current paints.
struct ClassicHeaderPaints {
    std::function<void(const FillModel& fill, RecordImage& header, std::size_t at)> fill;
    std::function<void(const PenModel& pen, RecordImage& header, std::size_t at)> pen;
    std::function<void(const ParallelAttr& band, RecordImage& header, std::size_t at)> band;
};

// Builds and converts the header of the document in the layout; the
// default scale goes out as the index given, the view's scroll position
// from the document's first view when it has one.
void BuildClassicFileHeader(CSolvaneDoc& doc, ClassicWriteContext& context, const ClassicHeaderLayout& layout,
                            int defaultScale, const ClassicHeaderPaints& paints, RecordImage& header);

// The settings of a converted header in the layout, its paints read through
// the context. Raises the damage error for values no drawing holds (an
// unknown unit code, a scale index outside the tables, a custom ratio that
// is no ratio).
ClassicFileHeader ParseClassicFileHeader(const RecordImage& header, const ClassicReadContext& context,
                                         const ClassicHeaderLayout& layout);

// The header's settings into the document, in the order the document takes
// them (scale and units first, then the standard and formats of the unit
// system it now has).
void ApplyClassicFileHeader(const ClassicFileHeader& header, CSolvaneDoc& doc);
