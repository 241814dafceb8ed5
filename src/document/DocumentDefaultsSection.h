#pragma once
// The sections of a drawing's settings that the user can save as the
// defaults of new drawings (File > Set Defaults), each in an archive form of
// its own: the same callback stores a section of a document into a storing
// archive and loads it from a loading one. The archives stand alone (no
// document attached), so attribute records take their newest form.
//
// Saved sections come from the settings file and are read as hostile as a
// drawing file: counts and indices are checked against what they fill and
// what is left, and a section is read whole before any of it is taken, so
// that a damaged one throws (CArchiveException, CFileException or
// std::bad_alloc) and leaves the document as it was.

class CArchive;
class CSolvaneDoc;

struct DocumentDefaultsSection {
    enum Kind {
        kDimEndMarks,
        kDimFormats,
        kDimStandards,
        kDrawAndPageSetup,
        kFieldNames,
        kFillPatternsColors,
        kLineSettings,
        kScaleAndLayerSetup,
        kTextSettings,
    };
    static constexpr int kCount = 9;
    // The version ScaleAndLayerSetup writes; later versions are not read.
    static constexpr short kScaleAndLayerSetupVersion = 1;

    // The start and end marks of dimensions: two bytes.
    static void DimEndMarks(CArchive& ar, CSolvaneDoc& doc);
    // The three dimension formats.
    static void DimFormats(CArchive& ar, CSolvaneDoc& doc);
    // The dimension standard; a loaded one is taken only when its unit
    // system is the document's.
    static void DimStandards(CArchive& ar, CSolvaneDoc& doc);
    // The page size, the page grid, the page order, last page first and the
    // printer settings.
    static void DrawAndPageSetup(CArchive& ar, CSolvaneDoc& doc);
    // The five field names.
    static void FieldNames(CArchive& ar, CSolvaneDoc& doc);
    // The current fill, the palette, the patterns, the gradients and the
    // item list of the fill and pen menus.
    static void FillPatternsColors(CArchive& ar, CSolvaneDoc& doc);
    // The current pen and the dash table.
    static void LineSettings(CArchive& ar, CSolvaneDoc& doc);
    // Units, angle display and snap, scales and the layers (their settings
    // without objects). A section of a later version, or one without
    // layers, is refused.
    static void ScaleAndLayerSetup(CArchive& ar, CSolvaneDoc& doc);
    // The current text attributes.
    static void TextSettings(CArchive& ar, CSolvaneDoc& doc);

    // The callback of a section.
    static void Serialize(Kind section, CArchive& ar, CSolvaneDoc& doc);
};

// Where a new drawing's defaults come from: the sections the user saved
// and the display settings of new drawings.
class DocumentDefaultsSource {
public:
    virtual ~DocumentDefaultsSource() = default;
    // Loads the saved section into the document when new drawings take it;
    // false, with the document as it was, when they do not, nothing is
    // saved or what is saved cannot be read.
    virtual bool LoadSection(DocumentDefaultsSection::Kind section, CSolvaneDoc& doc) const = 0;
    virtual bool HidePageBreaks() const = 0;
    virtual bool HideGridLines() const = 0;
    virtual bool ShowRulers() const = 0;
    virtual bool SnapToObject() const = 0;
};
