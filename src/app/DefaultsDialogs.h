#pragma once
// The dialogs of Set Defaults as the application runs them: Application
// Defaults (on the nine values that have controls) and New Document
// Defaults. The program's own are in app/PreferenceDlgs.h; tests put
// theirs.

#include "app/AppSettings.h"

#include <array>
#include <functional>

class CDefaultsDialogs {
public:
    // What New Document Defaults shows and gives back: the four display
    // values, and which sections (and Snap To Object) were checked.
    struct DocumentChoice {
        int openAtCenter = 0;
        int hidePageBreaks = 0;
        int hideGridLines = 0;
        int showRulers = 1;
        // Indexed by DocDefault; only sections and SnapToObject are used.
        std::array<bool, kDocDefaultCount> checked{};
    };

    virtual ~CDefaultsDialogs() = default;
    // True on OK, with the values edited.
    virtual bool RunApplicationDefaults(ApplicationDefaults& values) = 0;
    // True on OK. The dialog's Application Defaults button calls
    // editApplicationDefaults, whose true answer counts as a change.
    virtual bool RunDocumentDefaults(DocumentChoice& choice, const std::function<bool()>& editApplicationDefaults) = 0;
};
