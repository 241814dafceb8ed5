// Report evaluation: the results of the function rows, computed from the
// drawing's objects at their own layers' scales.

#include "document/VQReport.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "kernel/DimUnit.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/ModalDialog.h"
#include "reports/ReportChoiceDlg.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace {

// The copy of the units to write with, asked about fractional units when
// the texts go to a spreadsheet; false when that question was cancelled.
bool ChooseUnits(CDimUnit& units, bool forExport)
{
    if (!forExport)
        return true;
    if (units.m_unitKind == CDimUnit::kFractionalInches) {
        CCloneUnitsDlg dialog;
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return false;
        if (dialog.GetChoice() == 1)
            units.ChangeUnits(CDimUnit::kCodeDecimalInches, 72);
    } else if (units.m_unitKind == CDimUnit::kFeetFractionalInches) {
        CCloneFtInUnitDlg dialog;
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return false;
        if (dialog.GetChoice() == 1)
            units.ChangeUnits(CDimUnit::kCodeDecimalInches, 72);
        else if (dialog.GetChoice() == 2)
            units.ChangeUnits(CDimUnit::kCodeDecimalFeet, 72);
    }
    return true;
}

// A filter text and an object's field the same but for letter case: "door"
// matches "DOOR", an accented capital of the system code page its small
// letter, a full-width capital its small one. Texts of plain ASCII are
// folded byte by byte; others through Unicode.
bool SameIgnoringCase(const CString& filter, const CString& field)
{
    if (filter == field)
        return true;
    const auto ascii = [](const CString& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)(c) < 0x80; });
    };
    if (ascii(filter) && ascii(field)) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return filter.size() == field.size()
               && std::equal(filter.begin(), filter.end(), field.begin(),
                             [&lower](char a, char b) { return lower(a) == lower(b); });
    }
    return CodePage::ToQString(filter).compare(CodePage::ToQString(field), Qt::CaseInsensitive) == 0;
}

// Whether the object passes the function row's filters: for each column
// the criteria row codes as an information field (1 to 5), a filter text
// that is not empty must equal the object's field but for letter case.
// (The objects' own matching, and Select Special's, compare exactly.)
bool PassesFilters(const CVQShape& shape, const CVQReportRow& criteria, const CVQReportRow& row)
{
    constexpr std::int16_t kFirstInfo = std::int16_t(ReportColumnCode::Info1);
    constexpr std::int16_t kLastInfo = std::int16_t(ReportColumnCode::Info5);
    const CVQShape::InfoArray& info = shape.GetInfoArray();
    for (std::size_t i = 0; i < std::size_t(CVQReportRow::kColumns); ++i) {
        const auto code = std::int16_t(criteria.m_columnCodes[i]);
        if (code < kFirstInfo || code > kLastInfo)
            continue;
        const CString& filter = row.m_cells[i];
        if (!filter.empty() && !SameIgnoringCase(filter, info[std::size_t(code - kFirstInfo)]))
            return false;
    }
    return true;
}

struct Match {
    const CVQShape* shape;
    int layer;
};

double Measure(const CVQShape& shape, ReportFunction function, const ScalePair& ratio)
{
    switch (function) {
    case ReportFunction::Area: return double(shape.GetTotalArea(ratio));
    case ReportFunction::Height: return double(shape.GetHeightMeasure(ratio));
    case ReportFunction::Length: return double(shape.GetMaxSizeMeasure(ratio));
    case ReportFunction::Perimeter: return double(shape.GetLengthMeasure(ratio));
    case ReportFunction::Width: return double(shape.GetWidthMeasure(ratio));
    case ReportFunction::XDim: return double(shape.GetExtentWidth(ratio));
    case ReportFunction::YDim: return double(shape.GetExtentHeight(ratio));
    default: return 0.0;
    }
}

CString ResultText(const CSolvaneDoc& document, const CDimUnit& units, ReportFunction function,
                   const std::vector<Match>& matches, bool forExport)
{
    CString text;
    const auto code = std::int16_t(function);
    if (function == ReportFunction::Count) {
        text.Format("%d", int(matches.size()));
    } else if (code >= std::int16_t(ReportFunction::InfoTotal1) && code <= std::int16_t(ReportFunction::InfoTotal5)) {
        // A 32-bit total that wraps as the counting always has, without the
        // undefined overflow of signed addition.
        std::uint32_t total = 0;
        for (const Match& m : matches)
            total += std::uint32_t(m.shape->GetInfoFieldNumber(code));
        text.Format("%d", int(std::int32_t(total)));
    } else if (code == std::int16_t(ReportFunction::Area)
               || (code >= std::int16_t(ReportFunction::Height) && code <= std::int16_t(ReportFunction::YDim))) {
        double sum = 0.0;
        // From the last match to the first.
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            ScalePair ratio;
            document.GetScaleRatio(document.GetLayer(it->layer)->m_scaleIndex, ratio);
            sum += Measure(*it->shape, function, ratio);
        }
        if (function == ReportFunction::Area) {
            text = units.FormatArea(sum);
            // A spreadsheet takes the number without the unit name after
            // the last blank.
            if (forExport) {
                const size_t blank = text.rfind(' ');
                if (blank != CString::npos)
                    text.resize(blank);
            }
        } else {
            text = units.FormatLength(sum, forExport);
        }
    }
    return text;
}

} // namespace

bool CVQReport::Evaluate(CSolvaneDoc* document, bool forExport)
{
    if (!document)
        return true;
    // A copy: metric symbols show even where the drawing hides them, and an
    // export may switch the copy to decimal units.
    CDimUnit units = document->DimUnit();
    units.m_hideMetricSymbols = false;
    if (!ChooseUnits(units, forExport))
        return false;

    const CVQReportRow* criteria = nullptr;
    std::vector<Match> matches;
    for (CVQReportRow* row : m_rows) {
        if (row->m_kind == ReportRowKind::Criteria) {
            criteria = row;
            continue;
        }
        if (row->m_kind != ReportRowKind::Function || !criteria)
            continue;
        // Every layer, hidden and greyed ones too; a group counts as one.
        matches.clear();
        for (int l = 0; l < document->GetLayerCount(); ++l) {
            const CLayer* layer = document->GetLayer(l);
            for (int i = 0; i < layer->m_shapes.GetSize(); ++i) {
                const CVQShape* shape = layer->m_shapes[i];
                if (PassesFilters(*shape, *criteria, *row))
                    matches.push_back({shape, l});
            }
        }
        const CString text = ResultText(*document, units, row->m_function, matches, forExport);
        for (int c = 0; c < kColumns; ++c) {
            if (criteria->m_columnCodes[size_t(c)] == ReportColumnCode::Results)
                row->m_cells[size_t(c)] = text;
        }
    }
    return true;
}
