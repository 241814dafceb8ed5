/*
 * Answers a new drawing's questions about defaults from the application's state, looked up afresh
 * at each call. The application is held by reference and must outlive this object.
 */
#include "app/AppDocumentDefaults.h"

#include "app/AppState.h"
#include "app/Application.h"

DocDefault DocDefaultOfSection(DocumentDefaultsSection::Kind section)
{
    using S = DocumentDefaultsSection;
    switch (section) {
    case S::kDimEndMarks: return DocDefault::DimEndMarks;
    case S::kDimFormats: return DocDefault::DimFormats;
    case S::kDimStandards: return DocDefault::DimStandards;
    case S::kDrawAndPageSetup: return DocDefault::DrawAndPageSetup;
    case S::kFieldNames: return DocDefault::FieldNames;
    case S::kFillPatternsColors: return DocDefault::FillPatternsColors;
    case S::kLineSettings: return DocDefault::LineSettings;
    case S::kScaleAndLayerSetup: return DocDefault::ScaleAndLayerSetup;
    case S::kTextSettings: return DocDefault::TextSettings;
    }
    // Reached only by a value outside the cases above.
    return DocDefault::TextSettings;
}

bool CAppDocumentDefaults::LoadSection(DocumentDefaultsSection::Kind section, CSolvaneDoc& doc) const
{
    const DocDefault which = DocDefaultOfSection(section);
    // Only exactly 1 turns a section on, and otherwise the document is not touched.
    if (m_app.State().m_docDefaults[which] != 1)
        return false;
    // The switch's value is the index, so the table must keep the order of DocDefault.
    const DocDefaultEntry& entry = DocumentDefaultsTable()[size_t(which)];
    const IApplication::DefaultsSectionIO* io = m_app.GetDocumentDefaultsSectionIO(which);
    // A section without a reader counts as not loaded.
    return io && m_app.LoadDocumentDefaults(QString::fromLatin1(entry.key), doc, *io);
}

// Here and in the three below, any nonzero value counts as on: a 2 would hide page breaks, yet
// would not load a section.
bool CAppDocumentDefaults::HidePageBreaks() const
{
    return m_app.State().m_docDefaults[DocDefault::HidePageBreaks] != 0;
}

bool CAppDocumentDefaults::HideGridLines() const
{
    return m_app.State().m_docDefaults[DocDefault::HideGridLines] != 0;
}

bool CAppDocumentDefaults::ShowRulers() const
{
    return m_app.State().m_docDefaults[DocDefault::ShowRulers] != 0;
}

bool CAppDocumentDefaults::SnapToObject() const
{
    return m_app.State().m_docDefaults[DocDefault::SnapToObject] != 0;
}
