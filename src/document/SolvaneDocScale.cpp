// The document's scales and units, its grid choices and angle snapping.

#include "document/SolvaneDoc.h"

#include "document/DocumentPrompts.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/Resources.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

// Used on table entries only. The custom ratio may have a denominator of 0, which its users test
// for themselves.
double ratioOf(const ScalePair& r)
{
    return double(r.numerator) / double(r.denominator);
}

} // namespace

// ---- scales -------------------------------------------------------------------

void CSolvaneDoc::GetScaleRatio(int index, ScalePair& out) const
{
    GetScaleRatioFor(m_englishUnits != 0, index, out);
}

// The custom index reads the document's own pair, whichever unit system is asked for.
void CSolvaneDoc::GetScaleRatioFor(bool english, int index, ScalePair& out) const
{
    if (index == kCustomScale)
        out = ScalePair{m_customScaleNumerator, m_customScaleDenominator};
    else
        out = ScaleTableEntry(english, index);
}

void CSolvaneDoc::GetActiveLayerScale(ScalePair& out) const
{
    const CLayer* layer = GetActiveLayer();
    GetScaleRatio(layer ? layer->m_scaleIndex : m_defaultLayerScale, out);
}

// Returns the first table entry whose ratio is not above the given one, or -1 if all are greater.
// That is the nearest one only as long as the table's ratios fall as the index rises. A
// denominator of 0 counts as a ratio of 1.
int CSolvaneDoc::FindNearestScaleIndex(int numerator, int denominator) const
{
    const double r = denominator == 0 ? 1.0 : double(numerator) / double(denominator);
    const bool english = m_englishUnits != 0;
    const int last = ScaleTableLast(english);
    for (int i = 1; i <= last; ++i) {
        if (ratioOf(ScaleTableEntry(english, i)) <= r)
            return i;
    }
    return -1;
}

int CSolvaneDoc::GetCustomScaleIndex() const
{
    return FindNearestScaleIndex(m_customScaleNumerator, m_customScaleDenominator);
}

// Looks for the scale that draws the size largest within 4095. With ratios 1, 1/2 and 1/4, a size
// of 8000 gives 8000, 4000 and 2000, and 1/2 is chosen. The table's last entry is not tried, and
// the default stays if nothing fits. Only scale indices are set; no object is rescaled.
void CSolvaneDoc::ChooseScaleToFit(double size)
{
    const bool english = IsEnglishUnitCode(m_unitCode);
    int chosen = DefaultScaleIndex(english);
    double best = -1.0;
    const int last = ScaleTableLast(english);
    for (int i = 1; i < last; ++i) {
        const double c = size * ratioOf(ScaleTableEntry(english, i));
        if (c <= 4095.0 && c > best) {
            best = c;
            chosen = i;
        }
    }
    m_defaultLayerScale = chosen;
    if (CLayer* layer = GetActiveLayer())
        layer->m_scaleIndex = chosen;
    m_dimUnit.m_scaleIndex = chosen;
}

// A result of 0.0 means that the resolution stays the same and is not a factor to multiply by.
// ApplyScaleAndUnits passes 0.0 to RescaleShapes in that sense.
double CSolvaneDoc::GetResolutionRatio(int code) const
{
    if (code == m_resolution)
        return 0.0;
    return UnitsPerInch(code) / UnitsPerInch(m_resolution);
}

// Copies the document's settings into the dimension unit, so it must follow a change to them. The
// scale index is not among them and is set separately.
void CSolvaneDoc::RefreshDimUnit()
{
    m_dimUnit.SetUnits(short(m_unitCode), m_hideMetric != 0, short(m_lengthPrecision), m_resolution,
                       short(m_angleSnap.GetAngleFormat()), short(m_anglePrecision));
}

// Rescales the layers first, while the old units, resolution and default scale are still in place,
// and stores the new settings afterwards. False means that some layer could not follow; the
// settings are stored all the same.
bool CSolvaneDoc::ApplyScaleAndUnits(const ScaleUnitsSettings& settings)
{
    bool ok = true;
    bool refusalShown = false;
    // However many layers refuse, the message is shown once.
    const auto refused = [&] {
        if (!refusalShown)
            DocumentPrompts::Current().ShowMessage(LoadString(kMsgMaxDrawingSize));
        refusalShown = true;
        ok = false;
    };

    const bool english = IsEnglishUnitCode(settings.unitCode);
    const int resolution = ResolutionForUnitCode(settings.unitCode);
    const int newDefault = settings.defaultScale;

    ScalePair oldDefaultRatio;
    // Must be read before the custom ratio is overwritten below, since the old default may itself
    // be the custom scale.
    GetScaleRatio(m_defaultLayerScale, oldDefaultRatio);
    ScalePair newDefaultRatio;
    if (newDefault == kCustomScale) {
        // Without a ratio in the settings the document keeps its present custom one.
        if (settings.customRatio) {
            m_customScaleNumerator = settings.customRatio[0];
            m_customScaleDenominator = settings.customRatio[1];
        }
        newDefaultRatio = ScalePair{m_customScaleNumerator, m_customScaleDenominator};
    } else {
        newDefaultRatio = ScaleTableEntry(english, newDefault);
    }

    if (resolution == m_resolution) {
        if (newDefault >= kCustomScale && !(oldDefaultRatio == newDefaultRatio)) {
            for (CLayer* layer : m_layers) {
                // Only layers on the old default scale follow the new one. m_defaultLayerScale
                // still holds the old value here, as it is replaced after the loops.
                if (layer->m_scaleIndex != m_defaultLayerScale)
                    continue;
                bool done;
                // A custom scale on either side has no pair of table entries to go between, so
                // both ratios are passed outright.
                if (layer->m_scaleIndex == kCustomScale || newDefault == kCustomScale)
                    done = layer->RescaleShapes(newDefault, *this, oldDefaultRatio, newDefaultRatio, 0.0);
                else
                    done = layer->ChangeScale(newDefault, *this);
                if (!done)
                    refused();
            }
        }
    } else {
        // Measured from the old resolution, so it is worked out before m_resolution changes. In
        // this branch the objects of all layers have to be converted, not just those on the
        // default scale.
        const double factor = GetResolutionRatio(resolution);
        for (CLayer* layer : m_layers) {
            ScalePair oldRatio;
            GetScaleRatio(layer->m_scaleIndex, oldRatio);
            int converted = layer->m_scaleIndex;
            // Turns the index into one of the new unit's table. A layer for which there is none is
            // left as it is.
            if (ConvertScaleIndex(converted, settings.unitCode, m_unitCode)) {
                const bool takesDefault = newDefault >= 0 && layer->m_scaleIndex == m_defaultLayerScale;
                const int index = takesDefault ? newDefault : converted;
                const ScalePair newRatio = takesDefault ? newDefaultRatio : ScaleTableEntry(english, index);
                if (!layer->RescaleShapes(index, *this, oldRatio, newRatio, factor))
                    refused();
            } else if (ok) {
                // Reached only while nothing has failed yet, so just the first such layer is
                // named, and none after a refusal.
                ok = false;
                if (settings.messageId != 0) {
                    CString text;
                    text.Format(LoadString(settings.messageId).c_str(), CodePage::FromUtf8(layer->m_name).c_str());
                    DocumentPrompts::Current().ShowMessage(text);
                }
            }
        }
        m_resolution = resolution;
    }

    // Stored only now because GetScaleRatio above reads m_englishUnits to find the old ratios.
    m_englishUnits = english;
    m_unitCode = settings.unitCode;
    m_hideMetric = settings.hideMetric;
    m_lengthPrecision = settings.lengthPrecision;
    m_angleSnap.SetAngleFormat(settings.angleFormat);
    m_anglePrecision = settings.anglePrecision;
    m_defaultLayerScale = newDefault;
    if (settings.standard)
        m_dimStandard = *settings.standard;
    else
        m_dimStandard.Init(english ? 0 : 1);

    const CLayer* active = GetActiveLayer();
    // Taken after the layers were rescaled, so that it is the active layer's new index.
    m_dimUnit.m_scaleIndex = active ? active->m_scaleIndex : m_defaultLayerScale;
    RefreshDimUnit();
    // The formats depend on the standard's metric setting, so they come after the standard is in
    // place.
    for (short type = 0; type < 3; ++type)
        m_dimFormats[size_t(type)].Init(type, m_dimStandard.m_metric);
    SetModifiedFlag();
    return ok;
}

// ---- grids --------------------------------------------------------------------

const GridEntry* CSolvaneDoc::GetGridTableEntry(int scaleIndex, UINT* labelBase, const GridStep** steps) const
{
    // The label base and the steps are handed out even when no entry is found and null is
    // returned.
    const GridTable& table = GridTableForUnitCode(m_unitCode);
    if (labelBase)
        *labelBase = table.labelBase;
    if (steps)
        *steps = table.steps.data();
    if (scaleIndex == kCustomScale) {
        // The entry of the nearest table scale at or above the custom ratio.
        const double r = m_customScaleDenominator == 0
                             ? 1.0
                             : double(m_customScaleNumerator) / double(m_customScaleDenominator);
        const bool english = m_englishUnits != 0;
        const int last = ScaleTableLast(english);
        // Stands when no table ratio is below the custom one.
        scaleIndex = int(table.entries.size()) - 1;
        for (int i = 1; i <= last; ++i) {
            if (ratioOf(ScaleTableEntry(english, i)) < r) {
                // With ratios 1, 1/2 and 1/4, a custom 1/3 stops at the third and steps back to
                // 1/2. A custom ratio above the first entry stays at 1.
                scaleIndex = i == 1 ? i : i - 1;
                break;
            }
        }
    }
    for (const GridEntry& entry : table.entries) {
        if (entry.scaleIndex == scaleIndex)
            return &entry;
    }
    return nullptr;
}

bool CSolvaneDoc::GetGridChoices(std::vector<CString>& out) const
{
    const CLayer* layer = GetActiveLayer();
    if (!layer)
        return false;
    UINT labelBase = 0;
    const GridEntry* entry = GetGridTableEntry(layer->m_scaleIndex, &labelBase);
    if (!entry)
        return false;
    // Labels count from 1, so label 1 is the string at labelBase itself. The texts are added to
    // out, which is not cleared.
    for (int i = 0; i < entry->count; ++i)
        out.push_back(LoadString(labelBase + entry->choices[i].label - 1));
    return true;
}

void CSolvaneDoc::GetGridSpacing(int choice, ScalePair& out) const
{
    // The answer when there is no layer, no grid entry or no such choice. Choices count from 1.
    out = ScalePair{0, 1};
    const CLayer* layer = GetActiveLayer();
    if (!layer)
        return;
    const GridStep* steps = nullptr;
    const GridEntry* entry = GetGridTableEntry(layer->m_scaleIndex, nullptr, &steps);
    if (!entry || choice < 1 || choice > entry->count)
        return;
    const GridStep step = steps[entry->choices[choice - 1].step];
    // Wide, so that a custom ratio of any size cannot overflow; the result
    // is kept in 32 bits as the callers take it.
    std::int64_t numerator = std::int64_t(step.numerator) * m_resolution;
    std::int64_t denominator = step.denominator;
    if (layer->m_scaleIndex == kCustomScale) {
        // The grid of the nearest table scale, moved to the custom ratio.
        const ScalePair table = ScaleTableEntry(IsEnglishUnitCode(m_unitCode), entry->scaleIndex);
        // Multiplies by custom over table ratio: from 1/2 to a custom 1/3 the spacing becomes 2/3
        // of what it was.
        numerator *= std::int64_t(table.denominator) * m_customScaleNumerator;
        denominator *= std::int64_t(table.numerator) * m_customScaleDenominator;
    }
    if (numerator != 0 || denominator != 0) {
        // Reducing, say 6/8 to 3/4, keeps the parts small before they are cut to 32 bits. The test
        // above makes sure that the divisor is not 0.
        const std::int64_t divisor = std::gcd(numerator, denominator);
        if (divisor > 1) {
            numerator /= divisor;
            denominator /= divisor;
        }
    }
    out = ScalePair{std::int32_t(numerator), std::int32_t(denominator)};
}

// ---- angles -------------------------------------------------------------------

void CSolvaneDoc::GetAngleSnapChoices(std::vector<CString>& out) const
{
    const auto& choices = m_angleSnap.GetChoices();
    // Adds to the list and leaves what the caller already had in it.
    out.insert(out.end(), choices.begin(), choices.end());
}

// Moves the point so that its direction from the fixed one falls on a whole division of the
// circle. The toggle reverses the setting: with snapping off it snaps to 8 divisions, 45 degrees
// each, and with snapping on it leaves the point alone.
void CSolvaneDoc::SnapToAngle(LongPoint* moving, const LongPoint* fixed, bool toggle) const
{
    int d = m_angleSnap.GetDivisions();
    if (d == 0) {
        if (!toggle)
            return;
        d = 8;
    } else if (toggle) {
        return;
    }
    const Fixed a = VectorToFixedAngle(*moving - *fixed);
    // Angles are 16.16 degrees. With 12 divisions, 40 degrees gives 1.33, rounded to 1, so m is 30
    // degrees.
    const double k = RoundHalfUp(a / 65536.0 * d / 360.0);
    const Fixed m = TruncateToInt(k * 360.0 / d * 65536.0 + 0.5);
    if (m % kAngle45 == 0) {
        // Levelled first, so that the chosen direction holds: with 4 divisions a point at 30
        // degrees rounds to 0, although 45 is the nearer multiple of 45.
        if (m % kAngle180 == 0)
            moving->y = fixed->y;
        else if (m % kAngle90 == 0)
            moving->x = fixed->x;
        *moving = ConstrainTo45Degrees(*moving, *fixed);
        return;
    }
    // Multiples of 90 degrees have returned above, so the cosine is not 0 here. The point keeps
    // its x, and y is set on the line through the fixed point: with slope 0.5 and x 10 to the
    // right, y is the fixed y plus 5.
    const double t = FixedSin(m) / FixedCos(m);
    moving->y = TruncateToInt(moving->x * t + fixed->y - t * fixed->x);
}
