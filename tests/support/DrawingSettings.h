#pragma once
// The drawing's own settings a file keeps besides its objects (units and
// scale, the current pen and fill, the view and page flags, zoom, angle
// snap, pages, the active layer...), each set to a value other than a new
// drawing's, and compared after a file's round trip. Each format's test
// names the settings its file holds; a setting is compared only when the
// value set differs from a new drawing's, so that no comparison passes by
// the factory value alone.

#include "document/Layer.h"
#include "document/PrinterSettings.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "kernel/DimUnit.h"
#include "kernel/Paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace drawingsettings {

struct Setting {
    const char* name;
    // Sets the value; run in the order of the table.
    std::function<void(CSolvaneDoc&)> set;
    // What the user sees of it (a colour as its RGB value, whether the
    // file keeps it as a palette place or as the colour).
    std::function<std::string(const CSolvaneDoc&)> show;
};

template <class... T>
std::string Show(const T&... values)
{
    std::ostringstream out;
    ((out << values << ' '), ...);
    return out.str();
}

// Metric millimetres with four places for lengths and three for angles,
// angles shown in degrees and minutes, at a custom scale of 1:75 (a
// format without the custom ratio keeps the table's scale 1:50).
inline const std::vector<Setting>& Settings()
{
    static const std::vector<Setting> table = {
        {"units",
         [](CSolvaneDoc& doc) {
             ScaleUnitsSettings s;
             s.unitCode = CDimUnit::kCodeMillimeters;
             s.angleFormat = 1;
             s.lengthPrecision = 4;
             s.anglePrecision = 3;
             s.defaultScale = 9;
             ASSERT_TRUE(doc.ApplyScaleAndUnits(s));
         },
         [](const CSolvaneDoc& d) { return Show(d.m_unitCode, int(d.m_englishUnits), d.m_resolution); }},
        {"length precision", {}, [](const CSolvaneDoc& d) { return Show(d.m_lengthPrecision); }},
        {"angle precision", {}, [](const CSolvaneDoc& d) { return Show(d.m_anglePrecision); }},
        {"angle format", {}, [](const CSolvaneDoc& d) { return Show(d.GetAngleFormat()); }},
        {"default scale", {}, [](const CSolvaneDoc& d) { return Show(d.m_defaultLayerScale); }},
        {"custom scale",
         [](CSolvaneDoc& doc) {
             const int ratio[2] = {1, 75};
             ScaleUnitsSettings s;
             s.unitCode = doc.m_unitCode;
             s.angleFormat = doc.GetAngleFormat();
             s.lengthPrecision = doc.m_lengthPrecision;
             s.anglePrecision = doc.m_anglePrecision;
             s.defaultScale = kCustomScale;
             s.customRatio = ratio;
             ASSERT_TRUE(doc.ApplyScaleAndUnits(s));
         },
         [](const CSolvaneDoc& d) {
             return Show(d.m_defaultLayerScale, d.m_customScaleNumerator, d.m_customScaleDenominator);
         }},
        {"origin", [](CSolvaneDoc& d) { d.m_origin = LongPoint{-12 * 0x10000, 30 * 0x10000 + 0x8000}; },
         [](const CSolvaneDoc& d) { return Show(d.m_origin.x, d.m_origin.y); }},
        {"pen",
         [](CSolvaneDoc& d) {
             d.m_pen.m_kind = kPaintColor;
             d.m_pen.m_value = std::int32_t(PaletteColor(5));
             d.m_pen.m_widthCode = 4;
             d.m_pen.m_endMarks = 0x21;
         },
         [](const CSolvaneDoc& d) {
             return Show(int(d.m_pen.m_kind), d.m_palette.ResolveColor(COLORREF(d.m_pen.m_value)),
                         int(d.m_pen.m_widthCode), int(d.m_pen.m_endMarks));
         }},
        {"fill",
         [](CSolvaneDoc& d) {
             d.m_fill.m_kind = kPaintColor;
             d.m_fill.m_value = std::int32_t(PaletteColor(7));
         },
         [](const CSolvaneDoc& d) {
             return Show(int(d.m_fill.m_kind), d.m_palette.ResolveColor(COLORREF(d.m_fill.m_value)));
         }},
        {"parallel lines",
         [](CSolvaneDoc& d) {
             d.m_parallelAttr.m_width = 3 * 0x10000;
             d.m_parallelAttr.m_alignment = 2;
         },
         [](const CSolvaneDoc& d) { return Show(d.m_parallelAttr.m_width, d.m_parallelAttr.m_alignment); }},
        {"text",
         [](CSolvaneDoc& d) {
             d.m_textParams.m_font.lfHeight = -31;
             d.m_textParams.m_font.lfWeight = 700;
             d.m_textParams.m_hJustify = 2;
         },
         [](const CSolvaneDoc& d) {
             return Show(d.m_textParams.m_font.lfHeight, d.m_textParams.m_font.lfWeight, int(d.m_textParams.m_hJustify));
         }},
        {"dimension standard",
         [](CSolvaneDoc& d) {
             d.m_dimStandard.m_leaderLength = 7.5;
             d.m_dimStandard.m_toleranceTextScale = 80;
         },
         [](const CSolvaneDoc& d) { return Show(d.m_dimStandard.m_leaderLength, d.m_dimStandard.m_toleranceTextScale); }},
        {"dimension formats",
         [](CSolvaneDoc& d) {
             d.m_dimFormats[0].m_textCentered = true;
             d.m_dimFormats[1].m_leader = DimFormat::kLeaderRight;
             d.m_dimFormats[2].m_toleranceKind = DimFormat::kToleranceTwo;
         },
         [](const CSolvaneDoc& d) {
             return Show(d.m_dimFormats[0].m_textCentered, d.m_dimFormats[1].m_leader, d.m_dimFormats[2].m_toleranceKind);
         }},
        {"hide grid lines", [](CSolvaneDoc& d) { d.m_hideGridLines = 1; },
         [](const CSolvaneDoc& d) { return Show(int(d.m_hideGridLines)); }},
        {"hide text", [](CSolvaneDoc& d) { d.m_hideText = 1; }, [](const CSolvaneDoc& d) { return Show(int(d.m_hideText)); }},
        {"rulers shown", [](CSolvaneDoc& d) { d.m_rulersShown = d.m_rulersShown ? 0 : 1; },
         [](const CSolvaneDoc& d) { return Show(int(d.m_rulersShown)); }},
        {"standard rulers", [](CSolvaneDoc& d) { d.m_standardRulers = d.m_standardRulers ? 0 : 1; },
         [](const CSolvaneDoc& d) { return Show(int(d.m_standardRulers)); }},
        {"snap to object", [](CSolvaneDoc& d) { d.m_snapToObject = d.m_snapToObject ? 0 : 1; },
         [](const CSolvaneDoc& d) { return Show(int(d.m_snapToObject)); }},
        {"hide page breaks", [](CSolvaneDoc& d) { d.m_hidePageBreaks = 1; },
         [](const CSolvaneDoc& d) { return Show(int(d.m_hidePageBreaks)); }},
        {"previous scroll", [](CSolvaneDoc& d) { d.m_previousScroll = POINT{37, -45}; },
         [](const CSolvaneDoc& d) { return Show(d.m_previousScroll.x, d.m_previousScroll.y); }},
        {"page order", [](CSolvaneDoc& d) { d.m_pageNumberingOrder = d.m_pageNumberingOrder ? 0 : 1; },
         [](const CSolvaneDoc& d) { return Show(d.m_pageNumberingOrder); }},
        {"registration marks", [](CSolvaneDoc& d) { d.m_printRegistrationMarks = 1; },
         [](const CSolvaneDoc& d) { return Show(d.m_printRegistrationMarks); }},
        {"last page first", [](CSolvaneDoc& d) { d.m_printLastPageFirst = 1; },
         [](const CSolvaneDoc& d) { return Show(d.m_printLastPageFirst); }},
        {"zoom",
         [](CSolvaneDoc& d) {
             d.m_zoomLevel = 2;
             d.m_zoomFactor = 0.0;
         },
         [](const CSolvaneDoc& d) { return Show(d.m_zoomLevel, d.m_zoomFactor); }},
        {"previous zoom",
         [](CSolvaneDoc& d) {
             d.m_previousZoomLevel = -2;
             d.m_previousZoomFactor = 0.0;
         },
         [](const CSolvaneDoc& d) { return Show(d.m_previousZoomLevel, d.m_previousZoomFactor); }},
        // More than 255 divisions: both bytes of the count matter.
        {"angle snap divisions", [](CSolvaneDoc& d) { d.m_angleSnap.SetDivisions(300); },
         [](const CSolvaneDoc& d) { return Show(d.m_angleSnap.GetDivisions()); }},
        // A choice of the angle-snap list, for a file that keeps the choice
        // rather than the divisions.
        {"angle snap choice", [](CSolvaneDoc& d) { ASSERT_TRUE(d.m_angleSnap.Select(5)); },
         [](const CSolvaneDoc& d) { return Show(d.m_angleSnap.GetSelection(), d.m_angleSnap.GetDivisions()); }},
        {"pages",
         [](CSolvaneDoc& d) {
             d.m_pagesAcross = 3;
             d.m_pagesDown = 2;
         },
         [](const CSolvaneDoc& d) { return Show(d.m_pagesAcross, d.m_pagesDown); }},
        {"orientation",
         [](CSolvaneDoc& d) {
             d.m_printerSettings.SetOrientation(
                 short(d.m_printerSettings.GetOrientation() == CPrinterSettings::kLandscape ? CPrinterSettings::kPortrait
                                                                                           : CPrinterSettings::kLandscape));
         },
         [](const CSolvaneDoc& d) { return Show(d.m_printerSettings.GetOrientation()); }},
        {"field names",
         [](CSolvaneDoc& d) {
             d.m_fieldNames[1] = "Preis";
             d.m_fieldNames[4] = "Gewicht";
         },
         [](const CSolvaneDoc& d) { return Show(d.m_fieldNames[1], d.m_fieldNames[4]); }},
        // Three layers (names in UTF-8), the second with a scale and grid of
        // its own, the third hidden and greyed.
        {"layers",
         [](CSolvaneDoc& d) {
             CLayer* second = d.AddLayer("Notiz");
             ASSERT_NE(second, nullptr);
             second->m_gridIndex = 3;
             second->m_scaleIndex = 7;
             CLayer* third = d.AddLayer("Bema\xC3\x9F");
             ASSERT_NE(third, nullptr);
             third->m_hidden = 1;
             third->m_grayed = 1;
         },
         [](const CSolvaneDoc& d) {
             std::string out = Show(d.GetLayerCount());
             for (int i = 0; i < d.GetLayerCount(); ++i) {
                 const CLayer& layer = *d.GetLayer(i);
                 out += Show(std::string(layer.m_name), layer.m_scaleIndex, layer.m_gridIndex, int(layer.m_hidden),
                             int(layer.m_grayed));
             }
             return out;
         }},
        {"active layer", [](CSolvaneDoc& d) { d.m_activeLayer = 1; },
         [](const CSolvaneDoc& d) { return Show(d.m_activeLayer); }},
    };
    return table;
}

// Sets the settings named, in the table's order.
inline void SetSettings(CSolvaneDoc& doc, const std::set<std::string>& named)
{
    for (const Setting& s : Settings()) {
        if (s.set && named.count(s.name))
            s.set(doc);
    }
}

// Each setting named comes back as it was set, and differs from a new
// drawing's; the names must all be the table's.
inline void ExpectSettingsKept(const CSolvaneDoc& read, const CSolvaneDoc& original, const CSolvaneDoc& factory,
                               const std::set<std::string>& named)
{
    std::set<std::string> known;
    for (const Setting& s : Settings()) {
        known.insert(s.name);
        if (!named.count(s.name))
            continue;
        SCOPED_TRACE(s.name);
        EXPECT_NE(s.show(original), s.show(factory)) << "the setting is not at its factory value";
        EXPECT_EQ(s.show(read), s.show(original));
    }
    for (const std::string& name : named)
        EXPECT_TRUE(known.count(name)) << name;
}

} // namespace drawingsettings
