#pragma once
// What the DWG and DXF import asks of the user while it runs: a progress
// meter with Cancel, the question about an object kind the import cannot
// convert, and its error messages. The application shows them in windows;
// tests answer them from a script.

#include "exchange/CadImport.h"

#include <QString>

class DwgImportHost {
public:
    // The unsupported-object dialog's three answers.
    enum class UnsupportedAnswer {
        Continue,
        ContinueWithoutReports,   // "Don't show again"
        StopReading,
    };

    virtual ~DwgImportHost() = default;
    // The import's progress meter; the host keeps it.
    virtual cad::ProgressMeter& ProgressMeter() = 0;
    // The unsupported-object dialog with its message.
    virtual UnsupportedAnswer ReportUnsupported(const QString& message) = 0;
    // A message box with an error icon and an OK button.
    virtual void ShowError(const QString& text) = 0;
};
