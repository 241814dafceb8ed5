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
         [](const CSolvaneDoc& d) { return Show(d.UnitCode(), int(d.EnglishUnits()), d.Resolution()); }},
        {"length precision", {}, [](const CSolvaneDoc& d) { return Show(d.LengthPrecision()); }},
        {"angle precision", {}, [](const CSolvaneDoc& d) { return Show(d.AnglePrecision()); }},
        {"angle format", {}, [](const CSolvaneDoc& d) { return Show(d.GetAngleFormat()); }},
        {"default scale", {}, [](const CSolvaneDoc& d) { return Show(d.DefaultLayerScale()); }},
        {"custom scale",
         [](CSolvaneDoc& doc) {
             const int ratio[2] = {1, 75};
             ScaleUnitsSettings s;
             s.unitCode = doc.UnitCode();
             s.angleFormat = doc.GetAngleFormat();
             s.lengthPrecision = doc.LengthPrecision();
             s.anglePrecision = doc.AnglePrecision();
             s.defaultScale = kCustomScale;
             s.customRatio = ratio;
             ASSERT_TRUE(doc.ApplyScaleAndUnits(s));
         },
         [](const CSolvaneDoc& d) {
             return Show(d.DefaultLayerScale(), d.CustomScaleNumerator(), d.CustomScaleDenominator());
         }},
        {"origin", [](CSolvaneDoc& d) { d.SetOrigin(LongPoint{-12 * 0x10000, 30 * 0x10000 + 0x8000}); },
         [](const CSolvaneDoc& d) { return Show(d.Origin().x, d.Origin().y); }},
        {"pen",
         [](CSolvaneDoc& d) {
             PenModel pen = d.DefaultPen();
             pen.m_kind = kPaintColor;
             pen.m_value = std::int32_t(PaletteColor(5));
             pen.m_widthCode = 4;
             pen.m_endMarks = 0x21;
             d.SetDefaultPen(pen);
         },
         [](const CSolvaneDoc& d) {
             return Show(int(d.DefaultPen().m_kind), d.Tables().m_palette.ResolveColor(COLORREF(d.DefaultPen().m_value)),
                         int(d.DefaultPen().m_widthCode), int(d.DefaultPen().m_endMarks));
         }},
        {"fill",
         [](CSolvaneDoc& d) {
             FillModel fill = d.DefaultFill();
             fill.m_kind = kPaintColor;
             fill.m_value = std::int32_t(PaletteColor(7));
             d.SetDefaultFill(fill);
         },
         [](const CSolvaneDoc& d) {
             return Show(int(d.DefaultFill().m_kind), d.Tables().m_palette.ResolveColor(COLORREF(d.DefaultFill().m_value)));
         }},
        {"parallel lines",
         [](CSolvaneDoc& d) {
             ParallelAttr parallel = d.DefaultParallel();
             parallel.m_width = 3 * 0x10000;
             parallel.m_alignment = 2;
             d.SetDefaultParallel(parallel);
         },
         [](const CSolvaneDoc& d) { return Show(d.DefaultParallel().m_width, d.DefaultParallel().m_alignment); }},
        {"text",
         [](CSolvaneDoc& d) {
             TextParams text = d.DefaultText();
             text.m_font.lfHeight = -31;
             text.m_font.lfWeight = 700;
             text.m_hJustify = 2;
             d.SetDefaultText(text);
         },
         [](const CSolvaneDoc& d) {
             return Show(d.DefaultText().m_font.lfHeight, d.DefaultText().m_font.lfWeight, int(d.DefaultText().m_hJustify));
         }},
        {"dimension standard",
         [](CSolvaneDoc& d) {
             DimStandard standard = d.DefaultDimStandard();
             standard.m_leaderLength = 7.5;
             standard.m_toleranceTextScale = 80;
             d.SetDefaultDimStandard(standard);
         },
         [](const CSolvaneDoc& d) { return Show(d.DefaultDimStandard().m_leaderLength, d.DefaultDimStandard().m_toleranceTextScale); }},
        {"dimension formats",
         [](CSolvaneDoc& d) {
             std::array<DimFormat, 3> formats = d.DefaultDimFormats();
             formats[0].m_textCentered = true;
             formats[1].m_leader = DimFormat::kLeaderRight;
             formats[2].m_toleranceKind = DimFormat::kToleranceTwo;
             d.SetDefaultDimFormats(formats);
         },
         [](const CSolvaneDoc& d) {
             return Show(d.DefaultDimFormats()[0].m_textCentered, d.DefaultDimFormats()[1].m_leader, d.DefaultDimFormats()[2].m_toleranceKind);
         }},
        {"hide grid lines", [](CSolvaneDoc& d) { d.SetHideGridLines(1); },
         [](const CSolvaneDoc& d) { return Show(int(d.HideGridLines())); }},
        {"hide text", [](CSolvaneDoc& d) { d.SetHideText(1); }, [](const CSolvaneDoc& d) { return Show(int(d.HideText())); }},
        {"rulers shown", [](CSolvaneDoc& d) { d.SetRulersShown(d.RulersShown() ? 0 : 1); },
         [](const CSolvaneDoc& d) { return Show(int(d.RulersShown())); }},
        {"standard rulers", [](CSolvaneDoc& d) { d.SetStandardRulers(d.StandardRulers() ? 0 : 1); },
         [](const CSolvaneDoc& d) { return Show(int(d.StandardRulers())); }},
        {"snap to object", [](CSolvaneDoc& d) { d.SetSnapToObject(d.SnapToObject() ? 0 : 1); },
         [](const CSolvaneDoc& d) { return Show(int(d.SnapToObject())); }},
        {"hide page breaks", [](CSolvaneDoc& d) { d.SetHidePageBreaks(1); },
         [](const CSolvaneDoc& d) { return Show(int(d.HidePageBreaks())); }},
        {"previous scroll", [](CSolvaneDoc& d) { d.SetPreviousScroll(POINT{37, -45}); },
         [](const CSolvaneDoc& d) { return Show(d.PreviousScroll().x, d.PreviousScroll().y); }},
        {"page order", [](CSolvaneDoc& d) { d.SetPageNumberingOrder(d.PageNumberingOrder() ? 0 : 1); },
         [](const CSolvaneDoc& d) { return Show(d.PageNumberingOrder()); }},
        {"registration marks", [](CSolvaneDoc& d) { d.SetPrintRegistrationMarks(1); },
         [](const CSolvaneDoc& d) { return Show(d.PrintRegistrationMarks()); }},
        {"last page first", [](CSolvaneDoc& d) { d.SetPrintLastPageFirst(1); },
         [](const CSolvaneDoc& d) { return Show(d.PrintLastPageFirst()); }},
        {"zoom",
         [](CSolvaneDoc& d) {
             d.SetZoom(2, 0.0);
         },
         [](const CSolvaneDoc& d) { return Show(d.ZoomLevel(), d.ZoomFactor()); }},
        {"previous zoom",
         [](CSolvaneDoc& d) {
             d.SetPreviousZoom(-2, 0.0);
         },
         [](const CSolvaneDoc& d) { return Show(d.PreviousZoomLevel(), d.PreviousZoomFactor()); }},
        // More than 255 divisions: both bytes of the count matter.
        {"angle snap divisions", [](CSolvaneDoc& d) {
             AngleSnapList snap = d.AngleSnap();
             snap.SetDivisions(300);
             d.SetAngleSnap(snap);
         },
         [](const CSolvaneDoc& d) { return Show(d.AngleSnap().GetDivisions()); }},
        // A choice of the angle-snap list, for a file that keeps the choice
        // rather than the divisions.
        {"angle snap choice", [](CSolvaneDoc& d) {
             AngleSnapList snap = d.AngleSnap();
             ASSERT_TRUE(snap.Select(5));
             d.SetAngleSnap(snap);
         },
         [](const CSolvaneDoc& d) { return Show(d.AngleSnap().GetSelection(), d.AngleSnap().GetDivisions()); }},
        {"pages",
         [](CSolvaneDoc& d) {
             d.SetPageGrid(3, 2);
         },
         [](const CSolvaneDoc& d) { return Show(d.PagesAcross(), d.PagesDown()); }},
        {"orientation",
         [](CSolvaneDoc& d) {
             CPrinterSettings printer = d.PrinterSettings();
             printer.SetOrientation(short(printer.GetOrientation() == CPrinterSettings::kLandscape
                                              ? CPrinterSettings::kPortrait
                                              : CPrinterSettings::kLandscape));
             d.SetPrinterSettings(printer);
         },
         [](const CSolvaneDoc& d) { return Show(d.PrinterSettings().GetOrientation()); }},
        {"field names",
         [](CSolvaneDoc& d) {
             d.SetFieldName(1, "Preis");
             d.SetFieldName(4, "Gewicht");
         },
         [](const CSolvaneDoc& d) { return Show(d.FieldNames()[1], d.FieldNames()[4]); }},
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
        {"active layer", [](CSolvaneDoc& d) { d.SetActiveLayerIndex(1); },
         [](const CSolvaneDoc& d) { return Show(d.ActiveLayerIndex()); }},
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
