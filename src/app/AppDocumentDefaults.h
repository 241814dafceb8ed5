#pragma once
// The application's document defaults as new drawings take them: a section
// comes from the settings when its switch is 1 and its saved value reads
// whole; the display settings are the application's switches.

#include "app/AppSettings.h"
#include "document/DocumentDefaultsSection.h"

class IApplication;

// The switch of a section.
DocDefault DocDefaultOfSection(DocumentDefaultsSection::Kind section);

class CAppDocumentDefaults : public DocumentDefaultsSource {
public:
    explicit CAppDocumentDefaults(IApplication& app) : m_app(app) {}

    bool LoadSection(DocumentDefaultsSection::Kind section, CSolvaneDoc& doc) const override;
    bool HidePageBreaks() const override;
    bool HideGridLines() const override;
    bool ShowRulers() const override;
    bool SnapToObject() const override;

private:
    IApplication& m_app;
};
