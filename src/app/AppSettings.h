#pragma once
// The user's preferences as the application keeps them: the ten application
// defaults (section "ApplicationDefaults") and the fourteen switches of the
// document defaults (section "DocumentDefaults"), each a settings integer
// read and written in table order with its default.

#include <QString>

#include <array>

struct ApplicationDefaults {
    int crossCursor = 1;          // the drawing view's cross-hair cursor
    int windowAtStartUp = 0;      // 0 new drawing, 1 Open dialog, 2 nothing
    int hideLineStyles = 0;       // dashed pens drawn solid
    int showCursorPosition = 0;
    int toolDisplay = 0;          // the palettes shown are remembered
    int toolSaveLocation = 0;     // the palettes' places are remembered
    int zoomLineWeights = 0;      // pen widths follow the zoom
    int linkedDimensions = 1;     // new dimensions are tied to what they measure
    int removeLinks = 0;          // opening a drawing drops its vertex links
    int clickToStartPoly = 0;     // a click starts a line, polygon or curve

    bool operator==(const ApplicationDefaults&) const = default;
};

struct ApplicationDefaultsEntry {
    const char* key;
    int ApplicationDefaults::*member;
    int defaultValue;
};
// The values in the order they are read and written.
const std::array<ApplicationDefaultsEntry, 10>& ApplicationDefaultsTable();

// The document-defaults values, in the order they are read and written.
enum class DocDefault {
    DimEndMarks,
    DimFormats,
    DimStandards,
    DrawAndPageSetup,
    FieldNames,
    FillPatternsColors,
    HideGridLines,
    HidePageBreaks,
    LineSettings,
    OpenAtCenter,
    ScaleAndLayerSetup,
    ShowRulers,
    SnapToObject,
    TextSettings,
};
constexpr int kDocDefaultCount = 14;

enum class DocDefaultKind {
    Section,       // 1: new drawings take the section saved beside it ("<key>Data")
    Display,       // the display setting of new drawings itself
    SnapToObject,  // the snap-to-object setting of new drawings
};

struct DocDefaultEntry {
    DocDefault which;
    const char* key;
    DocDefaultKind kind;
    int defaultValue;
};
const std::array<DocDefaultEntry, kDocDefaultCount>& DocumentDefaultsTable();

struct DocumentDefaultsFlags {
    std::array<int, kDocDefaultCount> values{};

    DocumentDefaultsFlags();
    int& operator[](DocDefault d) { return values[size_t(d)]; }
    int operator[](DocDefault d) const { return values[size_t(d)]; }
    bool operator==(const DocumentDefaultsFlags&) const = default;
};

// The settings sections.
inline const QString kApplicationDefaultsSection = QStringLiteral("ApplicationDefaults");
inline const QString kDocumentDefaultsSection = QStringLiteral("DocumentDefaults");

// The binary value beside a section switch: the key followed by "Data".
QString DocumentDefaultsDataKey(const QString& sectionKey);
