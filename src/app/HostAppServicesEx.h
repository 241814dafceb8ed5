#pragma once
// What the DWG and DXF import asks of the user, in windows: the progress
// meter (the progress dialog driven by the reader's and the converter's
// steps, Cancel ending the import), the unsupported-object report and the
// error boxes.

#include "formats/dxf/DwgImportHost.h"
#include "widgets/ProgressDlg.h"

#include <functional>

// The import's progress meter: the progress dialog behind the start, step,
// limit and stop calls of the foreign drawings' readers and writers. Its
// limit is 1 until set, and at least 1.
class CProgressMeter : public CProgressDlg, public cad::ProgressMeter {
    Q_OBJECT
public:
    explicit CProgressMeter(UINT captionId);

    void Start() override;
    void Stop() override;
    // One step; throws cad::UserBreak when Cancel was pressed since the
    // last step.
    void MeterProgress() override;
    void SetLimit(int maximum) override;
    // Pumps the windows while a helper program runs; throws cad::UserBreak
    // when Cancel was pressed.
    void Idle() override;
    int Limit() const { return m_limit; }

private:
    int m_limit = 1;
};

class CHostAppServicesEx : public DwgImportHost {
public:
    // The meter's caption: reading a DXF or a DWG file.
    explicit CHostAppServicesEx(UINT captionId);

    cad::ProgressMeter& ProgressMeter() override { return m_meter; }
    UnsupportedAnswer ReportUnsupported(const QString& message) override;
    void ShowError(const QString& text) override;

    CProgressMeter& Meter() { return m_meter; }
    // Answers the unsupported-object report in place of the dialog (tests).
    std::function<UnsupportedAnswer(const QString&)> m_answerReport;

private:
    CProgressMeter m_meter;
};

// What the DWG export asks of the user: its progress meter, captioned
// "Writing DWG File".
class COutHostAppServicesEx : public CHostAppServicesEx {
public:
    static constexpr UINT kCaption = 1165;
    COutHostAppServicesEx() : CHostAppServicesEx(kCaption) {}
};
