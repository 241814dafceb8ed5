#pragma once
// What the report tests share: an object whose measures are given, a
// drawing holding such objects on layers of different scales, rows made in
// one call, and dialogs answered from a script.

#include "document/DocumentTestSupport.h"
#include "document/VQReport.h"
#include "model/VQShape.h"
#include "platform/ModalDialog.h"
#include "reports/ReportChoiceDlg.h"

#include <QDialog>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// An object whose measures at 1 : 1 are given in drawing units (the area in
// square units), by function: area, height, length, perimeter, width,
// extent width, extent height. Other scales multiply lengths by
// denominator / numerator and areas by its square.
class MeasuredShape : public CVQShape {
public:
    MeasuredShape(std::array<double, 7> measures, const char* name, const char* field2 = "",
                  const char* field5 = "")
        : m_measures(measures)
    {
        SetInfo(name, field2, "", "", field5);
    }
    long double GetTotalArea(const ScalePair& s) const override { return Scaled(0, s) * Ratio(s); }
    long double GetHeightMeasure(const ScalePair& s) const override { return Scaled(1, s); }
    long double GetMaxSizeMeasure(const ScalePair& s) const override { return Scaled(2, s); }
    long double GetLengthMeasure(const ScalePair& s) const override { return Scaled(3, s); }
    long double GetWidthMeasure(const ScalePair& s) const override { return Scaled(4, s); }
    long double GetExtentWidth(const ScalePair& s) const override { return Scaled(5, s); }
    long double GetExtentHeight(const ScalePair& s) const override { return Scaled(6, s); }

private:
    static long double Ratio(const ScalePair& s) { return (long double)(s.denominator) / s.numerator; }
    long double Scaled(int i, const ScalePair& s) const { return m_measures[size_t(i)] * Ratio(s); }
    std::array<double, 7> m_measures;
};

inline CVQReportRow* MakeCriteriaRow(std::array<ReportColumnCode, 6> codes)
{
    auto* row = new CVQReportRow;
    row->m_kind = ReportRowKind::Criteria;
    row->m_columnCodes = codes;
    return row;
}

inline CVQReportRow* MakeRow(ReportRowKind kind, ReportFunction function, std::array<const char*, 6> cells)
{
    auto* row = new CVQReportRow;
    row->m_kind = kind;
    row->m_function = function;
    for (size_t i = 0; i < cells.size(); ++i)
        row->m_cells[i] = cells[i];
    return row;
}

// Every modal dialog is answered by the script: the class of each dialog
// shown is recorded, with the choice it was shown with; each answer sets
// the choice (unless negative) and ends the dialog accepted or not.
class ScriptedDialogs {
public:
    struct Answer {
        bool accept;
        int choice;
    };
    ScriptedDialogs()
    {
        m_previous = SetModalDialogRunner([this](QDialog& dialog) {
            shown.push_back(dialog.metaObject()->className());
            auto* choice = dynamic_cast<CReportChoiceDlg*>(&dialog);
            shownChoices.push_back(choice ? choice->GetChoice() : -2);
            if (onShow)
                onShow(dialog);
            if (answers.empty())
                return int(QDialog::Rejected);
            const Answer answer = answers.front();
            answers.pop_front();
            if (choice && answer.choice >= 0)
                choice->SetChoice(answer.choice);
            return int(answer.accept ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    ~ScriptedDialogs() { SetModalDialogRunner(m_previous); }

    std::deque<Answer> answers;
    std::vector<std::string> shown;
    std::vector<int> shownChoices;
    std::function<void(QDialog&)> onShow;

private:
    ModalDialogRunner m_previous;
};

// The drawing's units, with the unit formatter following them.
inline void SetDrawingUnits(CSolvaneDoc& doc, int code, bool hideMetric, int lengthPrecision, int resolution)
{
    doc.SetUnitCode(code);
    doc.SetHideMetric(hideMetric ? 1 : 0);
    doc.SetLengthPrecision(lengthPrecision);
    doc.SetResolution(resolution);
    doc.SetAnglePrecision(0);
    doc.RefreshDimUnit();
}
