/*
 * Supplies the constant tables that pair each settings key with the value it sets and its default,
 * so that code can walk a table instead of naming every preference. The application table points
 * at struct members; the document table carries an enum value that is also the index into
 * DocumentDefaultsFlags. Both are built on the first call and handed out by reference.
 */
#include "app/AppSettings.h"

const std::array<ApplicationDefaultsEntry, 10>& ApplicationDefaultsTable()
{
    using A = ApplicationDefaults;
    // These defaults repeat the member initialisers of ApplicationDefaults, so a change to one
    // belongs in the other as well.
    static const std::array<ApplicationDefaultsEntry, 10> table = {{
        {"CrossCursor", &A::crossCursor, 1},
        {"WindowAtStartUp", &A::windowAtStartUp, 0},
        {"HideLineStyles", &A::hideLineStyles, 0},
        {"ShowCursorPosition", &A::showCursorPosition, 0},
        {"ToolDisplay", &A::toolDisplay, 0},
        {"ToolSaveLocation", &A::toolSaveLocation, 0},
        {"ZoomLineWeights", &A::zoomLineWeights, 0},
        {"LinkedDimensions", &A::linkedDimensions, 1},
        {"RemoveLinks", &A::removeLinks, 0},
        {"ClickToStartPoly", &A::clickToStartPoly, 0},
    }};
    return table;
}

const std::array<DocDefaultEntry, kDocDefaultCount>& DocumentDefaultsTable()
{
    using D = DocDefault;
    using K = DocDefaultKind;
    static const std::array<DocDefaultEntry, kDocDefaultCount> table = {{
        {D::DimEndMarks, "DimEndMarks", K::Section, 0},
        {D::DimFormats, "DimFormats", K::Section, 0},
        {D::DimStandards, "DimStandards", K::Section, 0},
        {D::DrawAndPageSetup, "DrawAndPageSetup", K::Section, 0},
        {D::FieldNames, "FieldNames", K::Section, 0},
        {D::FillPatternsColors, "FillPatternsColors", K::Section, 0},
        {D::HideGridLines, "HideGridLines", K::Display, 0},
        {D::HidePageBreaks, "HidePageBreaks", K::Display, 0},
        {D::LineSettings, "LineSettings", K::Section, 0},
        {D::OpenAtCenter, "OpenAtCenter", K::Display, 0},
        {D::ScaleAndLayerSetup, "ScaleAndLayerSetup", K::Section, 0},
        {D::ShowRulers, "ShowRulers", K::Display, 1},
        {D::SnapToObject, "SnapToObject", K::SnapToObject, 1},
        {D::TextSettings, "TextSettings", K::Section, 0},
    }};
    return table;
}

DocumentDefaultsFlags::DocumentDefaultsFlags()
{
    // Stores by e.which and not by position, so the table's order may differ from the enum's.
    // ShowRulers and SnapToObject start at 1, the rest at 0.
    for (const DocDefaultEntry& e : DocumentDefaultsTable())
        values[size_t(e.which)] = e.defaultValue;
}

QString DocumentDefaultsDataKey(const QString& sectionKey)
{
    // "LineSettings" gives "LineSettingsData".
    return sectionKey + QStringLiteral("Data");
}
