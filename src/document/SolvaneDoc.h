#pragma once
// The drawing document: layers, reports and saved views, the attribute
// tables, the attributes new objects get, units, scales, grids, the page grid
// and the zoom state shared by all views of one drawing.
//
// Views do not change layer or object membership themselves: they call the
// operations below, which mark the document modified and tell the views
// through update hints (UpdateHint) what changed.

#include "document/AngleSnapList.h"
#include "document/PrinterSettings.h"
#include "document/VersionDoc.h"
#include "kernel/DashStyle.h"
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/DimUnit.h"
#include "kernel/FillModel.h"
#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/ScalePair.h"
#include "kernel/TextParams.h"
#include "kernel/ViewScale.h"
#include "platform/CString.h"
#include "platform/Palette.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CArchive;
class CFile;
class CLayer;
class CSavedView;
class CVQReport;
class CVQShape;
class DocumentDefaultsSource;
class IShapeViewServices;
class QString;
struct GridEntry;
struct GridStep;

// What the views are told, with the object that comes along.
enum UpdateHint : long {
    kHintLayout = 1,             // none: recompute sizes and repaint everything
    kHintZoom = 2,               // none, or from the file readers a POINT to scroll to
    kHintAttributes = 3,         // none: attributes, layer list, grid or display settings
    kHintPageGrid = 4,           // none, or a POINT as for kHintZoom
    kHintActiveLayer = 5,        // the (new) active CLayer or null: drop selection and redo
    kHintDropSelection = 6,      // none
    kHintShape = 7,              // the CVQShape to repaint
    kHintShapeList = 8,          // a std::vector<CVQShape*> to repaint
    kHintEndTextEdit = 9,        // none: commit and end in-place text editing
    kHintReportRenamed = 20,     // none
    kHintReportRemoved = 21,     // the CVQReport going away
    kHintBeforeRestore = 50,     // none: remember reports by their unique id
    kHintAfterRestore = 51,      // none: find the reports again
    kHintApplyNewestItem = 1002, // none: fill the selection with the newest item
};

// The settings ApplyScaleAndUnits takes.
struct ScaleUnitsSettings {
    int unitCode = 0;
    BYTE hideMetric = 0;
    int angleFormat = 0;
    int lengthPrecision = 0;
    int anglePrecision = 0;
    // The default layer scale; -1 the custom ratio.
    int defaultScale = 0;
    // The dimension standard to adopt, or null for the defaults of the new
    // unit system.
    const DimStandard* standard = nullptr;
    // Shown, with the layer's name, for a layer whose scale has no
    // equivalent in the new units; 0 for none.
    UINT messageId = 0;
    // {numerator, denominator} of the custom ratio, or null to keep the
    // document's.
    const int* customRatio = nullptr;
};

// What a file reader hands over once the whole drawing has been read; every
// part it holds passes to the document (the lists are left empty).
struct ReadDrawingParts {
    // Out of line, so that readers need not know the saved view and report
    // classes.
    ReadDrawingParts();
    ~ReadDrawingParts();
    ReadDrawingParts(const ReadDrawingParts&) = delete;
    ReadDrawingParts& operator=(const ReadDrawingParts&) = delete;

    // With replaceLayers the document's layers go first; without, the read
    // layers follow those the document has.
    bool replaceLayers = false;
    std::vector<std::unique_ptr<CLayer>> layers;
    std::vector<std::unique_ptr<CSavedView>> savedViews;
    std::vector<std::unique_ptr<CVQReport>> reports;
    // The file's active layer, brought into the layer list; nothing without
    // layers.
    std::optional<int> activeLayer;
    // A hidden active layer is shown for as long as it stays active.
    bool showHiddenActiveLayer = true;
    // The four names of the information fields 1 to 4, when the file has them.
    std::optional<std::array<CString, 4>> fieldNames;
};

// How the views are told once a read drawing is in the document.
struct ReadDrawingFinish {
    // The zoom kept within what the drawing's width allows.
    bool limitZoom = true;
    // Measured texts (lengths, areas) computed again with the first drawing
    // view, whose mapper they measure in.
    bool measureTexts = true;
    // Attributes, layers and display settings shown again.
    bool refreshAttributes = true;
    // The views zoom again and scroll to this point.
    std::optional<POINT> scroll = std::nullopt;
    // The drawing counts as changed (an import into a new drawing).
    bool modified = false;
};

class CSolvaneDoc : public CVersionDoc, public ViewScaleSource {
public:
    // The drawing area is capped at this many points across and down.
    static constexpr int kMaxDrawingWidth = 12846;
    static constexpr int kMaxDrawingHeight = 12854;
    // The ruler band, in pixels, by which device coordinates move while
    // rulers are shown.
    static constexpr int kRulerSize = 18;
    static constexpr int kMinZoomLevel = -3;
    // The highest zoom level, which a narrow drawing allows.
    static constexpr int kTopZoomLevel = 5;
    static constexpr int kFieldCount = 5;
    // The page when the printer gives none.
    static constexpr int kDefaultPageWidth = 558;
    static constexpr int kDefaultPageHeight = 805;
    // The decimal places the Scale and Units dialog offers.
    static constexpr int kMaxLengthPrecision = 4;
    static constexpr int kMaxAnglePrecision = 3;

    CSolvaneDoc();
    ~CSolvaneDoc() override;

    // ---- factory tables
    // The factory palette, the 71 patterns with their hashes, the 8
    // gradients, the item list of both in table order and the dash table.
    void SetFactoryTables();
    // A palette of these entries in place of the current one.
    void SetPaletteEntries(const PALETTEENTRY* entries, int count);

    // ---- a drawing read from a file
    // Readers build the drawing aside and give it to the document only once
    // all of it has been read, in these steps: the views let go of their
    // selection (and, with deleteLayers, the document of its layers) before
    // the format's own tables are taken; the read parts are taken; the views
    // are told. A file that failed to read never reaches the first step.
    void BeginReadDrawing(bool deleteLayers);
    void TakeReadDrawing(ReadDrawingParts& parts);
    void FinishReadDrawing(const ReadDrawingFinish& finish);

    // ---- the drawing views on this document
    // A drawing view signs on with its services as it attaches and off as it
    // goes, so that the document reaches the first of them without knowing
    // the view class: measured texts are computed with it, and files store
    // where it is scrolled.
    void AttachViewServices(CView* view, IShapeViewServices* services);
    void DetachViewServices(CView* view);
    // The services of the first view in the document's list that signed on,
    // or null.
    IShapeViewServices* FirstViewServices() const;
    // Where the first drawing view is scrolled, ruler margin included, as
    // files store it; 0, 0 without a drawing view.
    POINT FirstViewScroll() const;

    // ---- layers
    // Appends a new layer and makes it active. With a name, a name in use is
    // asked again through the Rename dialog (null when cancelled); without
    // one it is "Layer-<n>" with the first unused n from the layer count + 1.
    CLayer* AddLayer(const char* name = nullptr);
    // Inserts a named layer before the first layer whose name is byte-wise
    // not less; the active index keeps its number.
    CLayer* InsertLayerSorted(const char* name);
    // Callers never delete the last layer.
    void DeleteLayer(int index);
    void DeleteAllLayers();
    // False when the index is already active.
    bool SetActiveLayer(int index);
    // Before a change of what the drawing saves that no undo level records
    // (the active layer, the layers' settings): the undo levels that follow
    // the live drawing take their own bytes first, as every other level
    // holds them (unrecordedchange::Tell), and the change stamp moves.
    void BeforeUnrecordedChange();
    void SelectNextLayer();
    void SelectPreviousLayer();
    int GetFirstVisibleLayer() const;
    int GetLastVisibleLayer() const;
    int CountVisibleLayers() const;
    bool IsLayerNameUnused(const char* name) const;
    // The indices ascend; the first becomes the target of the others.
    void MergeLayers(int count, const int* indices);
    // The listed layers move, in their order, to the target position; the
    // list is rewritten with their new positions.
    void MoveLayers(std::vector<int>& indices, int target);
    void MoveLayer(int from, int to);
    // After a change of the layer list made outside these operations.
    void OnLayersChanged();
    int CountActiveLayerShapes(bool deep) const;
    CLayer* GetActiveLayer() const;
    int GetLayerCount() const { return int(m_layers.size()); }
    CLayer* GetLayer(int index) const;

    // ---- objects
    // Puts the object at the front of the active layer, or in the place of
    // the replaced one, which is deleted.
    void AddShape(CVQShape* shape, CVQShape* replaced = nullptr);
    void AddShapes(std::vector<CVQShape*>& shapes, CVQShape* replaced = nullptr);
    // Deletes the object when it lies on the active layer.
    void DeleteShape(CVQShape* shape);
    // DeleteShape for each object of the list in its order (a repeat counts
    // once), in one walk of the layer.
    void DeleteShapes(const std::vector<CVQShape*>& shapes);
    void GetExtents(LongRect& out, bool geometryOnly) const;
    void OffsetAllShapes(const LongPoint& delta);

    // ---- page grid
    // Without grow: whether the drawing lies inside the page grid. With
    // grow: the grid grows to hold it (true).
    bool RecalcPages(bool grow);
    // Whether RecalcPages with grow would grow the grid now.
    bool PagesWouldGrow() const;
    // Whether a change kept the drawing inside the page grid: true when the
    // drawing lies inside it now, or reaches past an edge no further than
    // it did before the change (before: GetExtents with pens, taken then).
    // A change is refused for what it takes past an edge, not for what
    // already lay there.
    bool KeptInsidePages(const LongRect& before) const;
    void ExtendPagesToFit(const LongRect& r);
    bool FitsDrawingArea(const LongPoint& size) const;
    void GetPrintablePageSize(int& width, int& height) const;

    // ---- reports and saved views
    CVQReport* AddReport(const char* name = nullptr);
    void RemoveReport(int index);
    bool IsReportNameUnique(const char* name) const;
    CVQReport* FindReportById(int id) const;
    void DeleteAllSavedViews();

    // ---- titles
    // "title - layer - scale"; empty without an active layer.
    void GetTitleWithLayerAndScale(CString& out) const;

    // ---- document life
    // Frees layers, saved views, reports and the palette.
    virtual void DeleteContents();
    // Moves the drawing into a new document that writes the same archive:
    // the layers, reports and saved views, the palette, the tables' entries
    // in use and every value the archive holds. This document keeps its
    // values but holds no drawing: what comes next must be read into it.
    std::unique_ptr<CSolvaneDoc> TakeDrawingAside();
    // The opposite: the drawing set aside comes back whole, and what this
    // document held meanwhile goes to the one it came from (which frees
    // it). For a read that failed after the drawing was set aside.
    void PutDrawingBack(CSolvaneDoc& aside);
    // Empties the document and gives it what a new drawing starts with: the
    // saved defaults of each section the source gives, the factory
    // settings of the others, and the source's display settings. With Alt
    // held, or without a source, every section is the factory's (and the
    // display settings their defaults). The title is the caller's.
    virtual bool OnNewDocument(const DocumentDefaultsSource* defaults);
    // A drawing or stationery file in the archive form read into a new
    // document: OnNewDocument first, so that what the archive does not
    // carry has its new value; then the file, whose failure has been
    // reported when the result is false. With removeLinks every link of
    // every layer goes.
    virtual bool OnOpenDocument(const QString& path, const DocumentDefaultsSource* defaults, bool removeLinks);
    // Writes or reads the archive form of the whole drawing. A load builds
    // the drawing aside and takes it only when all of it was read; a damaged
    // archive throws and leaves the document as it was.
    virtual void Serialize(CArchive& ar);
    // The archive form into a file (stationery) or from one (.slf, .sls).
    // Reading reports a failure with "Failed to open document." and leaves
    // the document as it was; after it the item list also names the
    // patterns and gradients that the file brought. A list whose order no
    // reader would rebuild (patterns and gradients added in turn) is written
    // after the drawing and read back from there, so that fills keep naming
    // the same pattern or gradient.
    bool ReadArchiveFile(CFile& file);
    void WriteArchiveFile(CFile& file);
    // Brings the drawing values that a file gave into their valid ranges,
    // for every reader to run on what it read: the zoom and the previous
    // zoom into 1/8 .. 32 (levels -3 .. 5), a resolution code other than 28,
    // 72 and 86 to the unit code's, the precisions to those the Scale and
    // Units dialog offers, a page size that is not positive to the default
    // page and one past the drawing area to its size, the page grid to 1 ..
    // what the drawing area holds, the origin into the drawing area's size
    // either side of 0, a layer or default scale index outside its table to
    // the table's 1 : 1, and a custom ratio outside 1 .. 65535 to 1 : 1.
    void BringDrawingValuesIntoRange();

    // ---- zoom and coordinate conversion
    // Drawing coordinates are 16.16 points; device pixels are whole. The
    // magnification is 2^level while the factor is 0, else the factor. With
    // rulers shown the drawing's pixels start 18 pixels right of and below
    // the view's origin.
    // The scale the views draw at, made of the zoom, the rulers and the
    // units; the conversions below are its own.
    ViewScale GetViewScale() const override
    {
        return {m_zoomFactor, m_zoomLevel, m_rulersShown ? kRulerSize : 0, m_resolution, m_englishUnits != 0};
    }
    int DocToDeviceLength(Fixed v) const;
    void DeviceToDocLength(Fixed& out, int pixels) const;
    void DocToDevicePoint(POINT& out, const LongPoint& p) const;
    void DeviceToDocPoint(LongPoint& out, const POINT& p) const;
    void DocToDeviceRect(RECT& out, const LongRect& r) const;
    void DeviceToDocRect(LongRect& out, const RECT& r) const;
    // A 16.16 value times the magnification, and back.
    void ZoomFixed(Fixed& out, Fixed v) const;
    void UnzoomFixed(Fixed& out, Fixed v) const;
    int ZoomValue(int v) const;
    // Times 2^level; the factor is not used.
    double ScaleFloatByZoomLevel(float v) const;
    // The page, and the drawing area (capped), at the zoom.
    void GetZoomedPageSize(SIZE& out) const;
    void GetZoomedDrawingSize(SIZE& out) const;
    // The largest magnification at which the drawing fits the size.
    double GetFitFactor(const SIZE& size) const;
    // Changes the zoom by a multiplier and a level step (2.0 with +1, 0.5
    // with -1), within -3 .. the maximum level; the old zoom and the scroll
    // position become the previous ones.
    void ZoomBy(double multiplier, int levelStep, int scrollX, int scrollY);
    // The maximum level follows the drawing width.
    void LimitZoomToDrawingSize();

    // ---- scales and units
    void GetScaleRatio(int index, ScalePair& out) const;
    void GetScaleRatioFor(bool english, int index, ScalePair& out) const;
    // An active layer is required.
    void GetActiveLayerScale(ScalePair& out) const;
    // In the table of the English flag, the first index whose ratio is at
    // most numerator / denominator; -1 when none.
    int FindNearestScaleIndex(int numerator, int denominator) const;
    int GetCustomScaleIndex() const;
    // The scale at which a drawing of that size fits the drawing area.
    void ChooseScaleToFit(double size);
    // 0 when the code is the document's own, else the size of its drawing
    // unit over the document's.
    double GetResolutionRatio(int code) const;
    // Changes units and default scale over the whole document; false when a
    // layer could not follow (the new units are stored all the same).
    bool ApplyScaleAndUnits(const ScaleUnitsSettings& settings);
    // The unit formatter's view of the document's units.
    void RefreshDimUnit();

    // ---- grids
    // The grid table entry of a scale index of the document's units, with
    // the table's label base and steps; null when the scale has none.
    const GridEntry* GetGridTableEntry(int scaleIndex, UINT* labelBase = nullptr,
                                       const GridStep** steps = nullptr) const;
    // The labels of the active layer's grid choices; false without an entry.
    bool GetGridChoices(std::vector<CString>& out) const;
    // The grid step of choice 1 .. count of the active layer in drawing
    // units, as numerator / denominator; {0, 1} for no grid.
    void GetGridSpacing(int choice, ScalePair& out) const;

    // ---- angles
    int GetAngleFormat() const { return m_angleSnap.GetAngleFormat(); }
    void GetAngleSnapChoices(std::vector<CString>& out) const;
    // Snaps the direction fixed -> moving to the angle snap; toggle (a held
    // key) turns snapping on at 45 degrees when it is off, and off when on.
    void SnapToAngle(LongPoint* moving, const LongPoint* fixed, bool toggle) const;

    // ---- page layout
    // One page in points, and the page grid that makes the drawing area.
    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    void SetPageSize(int width, int height)
    {
        m_pageWidth = width;
        m_pageHeight = height;
    }
    int PagesAcross() const { return m_pagesAcross; }
    int PagesDown() const { return m_pagesDown; }
    void SetPageGrid(int across, int down)
    {
        m_pagesAcross = across;
        m_pagesDown = down;
    }
    // The page comes from the printer's paper rather than from the drawing.
    BYTE PageSizeFromPrinter() const { return m_pageSizeFromPrinter; }
    void SetPageSizeFromPrinter(BYTE fromPrinter) { m_pageSizeFromPrinter = fromPrinter; }
    // 0 down the columns first, 1 across the rows first.
    int PageNumberingOrder() const { return m_pageNumberingOrder; }
    void SetPageNumberingOrder(int order) { m_pageNumberingOrder = order; }
    int PrintLastPageFirst() const { return m_printLastPageFirst; }
    void SetPrintLastPageFirst(int lastFirst) { m_printLastPageFirst = lastFirst; }
    int PrintRegistrationMarks() const { return m_printRegistrationMarks; }
    void SetPrintRegistrationMarks(int marks) { m_printRegistrationMarks = marks; }
    const CPrinterSettings& PrinterSettings() const { return m_printerSettings; }
    void SetPrinterSettings(const CPrinterSettings& settings) { m_printerSettings = settings; }

    // ---- scale and units (ApplyScaleAndUnits changes them together)
    int UnitCode() const { return m_unitCode; }
    BYTE HideMetric() const { return m_hideMetric; }
    int LengthPrecision() const { return m_lengthPrecision; }
    int AnglePrecision() const { return m_anglePrecision; }
    BYTE EnglishUnits() const { return m_englishUnits; }
    // Drawing units per reference length: 72 English, 28 metric, 86 decimal feet.
    int Resolution() const { return m_resolution; }
    // The units as a file or a saved default holds them, one by one: the
    // caller brings them into range and refreshes the unit formatter
    // (BringDrawingValuesIntoRange, RefreshDimUnit). A change the user
    // makes goes through ApplyScaleAndUnits, which carries the layers and
    // the derived values along.
    void SetUnitCode(int code) { m_unitCode = code; }
    void SetHideMetric(BYTE hide) { m_hideMetric = hide; }
    void SetLengthPrecision(int precision) { m_lengthPrecision = precision; }
    void SetAnglePrecision(int precision) { m_anglePrecision = precision; }
    void SetEnglishUnits(BYTE english) { m_englishUnits = english; }
    void SetResolution(int resolution) { m_resolution = resolution; }
    void SetDefaultLayerScale(int index) { m_defaultLayerScale = index; }
    // The unit formatter, refreshed from the units by RefreshDimUnit.
    const CDimUnit& DimUnit() const { return m_dimUnit; }
    // Given to new layers; -1 the custom ratio.
    int DefaultLayerScale() const { return m_defaultLayerScale; }
    int CustomScaleNumerator() const { return m_customScaleNumerator; }
    int CustomScaleDenominator() const { return m_customScaleDenominator; }
    void SetCustomScale(int numerator, int denominator)
    {
        m_customScaleNumerator = numerator;
        m_customScaleDenominator = denominator;
    }

    // ---- the attributes new objects get
    const PenModel& DefaultPen() const { return m_pen; }
    void SetDefaultPen(const PenModel& pen) { m_pen = pen; }
    const FillModel& DefaultFill() const { return m_fill; }
    void SetDefaultFill(const FillModel& fill) { m_fill = fill; }
    const ParallelAttr& DefaultParallel() const { return m_parallelAttr; }
    void SetDefaultParallel(const ParallelAttr& parallel) { m_parallelAttr = parallel; }
    const TextParams& DefaultText() const { return m_textParams; }
    void SetDefaultText(const TextParams& text) { m_textParams = text; }
    const DimStandard& DefaultDimStandard() const { return m_dimStandard; }
    void SetDefaultDimStandard(const DimStandard& standard) { m_dimStandard = standard; }
    // The dimension formats of lengths, angles and radii.
    const std::array<DimFormat, 3>& DefaultDimFormats() const { return m_dimFormats; }
    void SetDefaultDimFormat(std::size_t which, const DimFormat& format) { m_dimFormats.at(which) = format; }
    void SetDefaultDimFormats(const std::array<DimFormat, 3>& formats) { m_dimFormats = formats; }
    // The end marks of new dimension lines, at their start and their end.
    const std::array<BYTE, 2>& DefaultDimEndMarks() const { return m_dimEndMarks; }
    void SetDefaultDimEndMarks(const std::array<BYTE, 2>& marks) { m_dimEndMarks = marks; }
    // The names of the information fields.
    const std::array<CString, kFieldCount>& FieldNames() const { return m_fieldNames; }
    const CString& FieldName(std::size_t index) const { return m_fieldNames.at(index); }
    void SetFieldName(std::size_t index, const CString& name) { m_fieldNames.at(index) = name; }
    void SetFieldNames(const std::array<CString, kFieldCount>& names) { m_fieldNames = names; }

    // ---- display settings
    BYTE SnapToObject() const { return m_snapToObject; }
    void SetSnapToObject(BYTE snap) { m_snapToObject = snap; }
    BYTE HidePageBreaks() const { return m_hidePageBreaks; }
    void SetHidePageBreaks(BYTE hide) { m_hidePageBreaks = hide; }
    BYTE HideGridLines() const { return m_hideGridLines; }
    void SetHideGridLines(BYTE hide) { m_hideGridLines = hide; }
    BYTE HideText() const { return m_hideText; }
    void SetHideText(BYTE hide) { m_hideText = hide; }
    BYTE RulersShown() const { return m_rulersShown; }
    void SetRulersShown(BYTE shown) { m_rulersShown = shown; }
    BYTE StandardRulers() const { return m_standardRulers; }
    void SetStandardRulers(BYTE standard) { m_standardRulers = standard; }
    // A display flag of the .vq60 header; kept so that a drawing read from
    // it is written back with it.
    BYTE LayerSetupFlag() const { return m_layerSetupFlag; }
    void SetLayerSetupFlag(BYTE flag) { m_layerSetupFlag = flag; }
    BYTE LayersDrawable() const { return m_layersDrawable; }
    void SetLayersDrawable(BYTE drawable) { m_layersDrawable = drawable; }
    // Where the rulers count from, in drawing coordinates.
    const LongPoint& Origin() const { return m_origin; }
    void SetOrigin(const LongPoint& origin) { m_origin = origin; }
    const AngleSnapList& AngleSnap() const { return m_angleSnap; }
    void SetAngleSnap(const AngleSnapList& snap) { m_angleSnap = snap; }
    int SlideShowDelay() const { return m_slideShowDelay; }
    void SetSlideShowDelay(int delay) { m_slideShowDelay = delay; }
    BYTE SlideShowMasterLayer() const { return m_slideShowMasterLayer; }
    void SetSlideShowMasterLayer(BYTE master) { m_slideShowMasterLayer = master; }

    // ---- the zoom shared by the views
    int ZoomLevel() const { return m_zoomLevel; }
    double ZoomFactor() const { return m_zoomFactor; }
    // The magnification is 2^level while the factor is 0, else the factor.
    void SetZoom(int level, double factor)
    {
        m_zoomLevel = level;
        m_zoomFactor = factor;
    }
    void SetZoomLevel(int level) { m_zoomLevel = level; }
    void SetZoomFactor(double factor) { m_zoomFactor = factor; }
    // The zoom and scroll position that Previous Zoom goes back to.
    int PreviousZoomLevel() const { return m_previousZoomLevel; }
    double PreviousZoomFactor() const { return m_previousZoomFactor; }
    void SetPreviousZoom(int level, double factor)
    {
        m_previousZoomLevel = level;
        m_previousZoomFactor = factor;
    }
    const POINT& PreviousScroll() const { return m_previousScroll; }
    void SetPreviousScroll(const POINT& scroll) { m_previousScroll = scroll; }
    // The highest level the drawing's width allows (LimitZoomToDrawingSize).
    int MaxZoomLevel() const { return m_maxZoomLevel; }
    void SetMaxZoomLevel(int level) { m_maxZoomLevel = level; }

    // ---- what the drawing holds
    // Owned by the document; index 0 drawn first (bottom).
    const std::vector<CLayer*>& Layers() const { return m_layers; }
    // Takes the layer, appended last; the active layer stays.
    void AppendLayer(CLayer* layer) { m_layers.push_back(layer); }
    // Hands every layer to the caller, who then owns them; the active index
    // is left as it was.
    std::vector<CLayer*> TakeLayers() { return std::exchange(m_layers, {}); }
    // -1 when there is none.
    int ActiveLayerIndex() const { return m_activeLayer; }
    // The active index alone, for a reader filling a document that no view
    // shows yet (SetActiveLayer tells the views).
    void SetActiveLayerIndex(int index) { m_activeLayer = index; }
    // The active layer is hidden by the user and shown only while active.
    BYTE ActiveLayerTempShown() const { return m_activeLayerTempShown; }
    void SetActiveLayerTempShown(BYTE shown) { m_activeLayerTempShown = shown; }
    // Owned by the document.
    const std::vector<CVQReport*>& Reports() const { return m_reports; }
    // Takes the report, appended last.
    void AppendReport(CVQReport* report) { m_reports.push_back(report); }
    CVQReport* CurrentReport() const { return m_pCurrentReport; }
    void SetCurrentReport(CVQReport* report) { m_pCurrentReport = report; }
    const std::vector<CSavedView*>& SavedViews() const { return m_savedViews; }
    // Takes the view into the list before that position (the end past it).
    void InsertSavedView(std::size_t at, CSavedView* view);
    // Deletes the view at that position; nothing past the end.
    void DeleteSavedView(std::size_t index);
    // Whether the drawing came from this program's own file, and whether
    // it is stationery.
    BYTE NativeFile() const { return m_nativeFile; }
    void SetNativeFile(BYTE native) { m_nativeFile = native; }
    BYTE Stationery() const { return m_stationery; }
    void SetStationery(BYTE stationery) { m_stationery = stationery; }

private:
    // ---- members, in the order the document keeps them
    int m_unitCode = 0x4404;
    int m_lengthPrecision = 2;
    int m_anglePrecision = 1;
    CDimUnit m_dimUnit;
    BYTE m_snapToObject = 0;
    BYTE m_hidePageBreaks = 0;
    BYTE m_hideGridLines = 0;
    BYTE m_rulersShown = 0;
    BYTE m_standardRulers = 0;
    LongPoint m_origin{0, 0};
    BYTE m_englishUnits = 1;
    // Drawing units per reference length: 72 English, 28 metric, 86 decimal feet.
    int m_resolution = 72;
    int m_zoomLevel = 0;
    int m_previousZoomLevel = 0;
    double m_zoomFactor = 0.0;
    double m_previousZoomFactor = 0.0;
    POINT m_previousScroll{0, 0};
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_pagesAcross = 0;
    int m_pagesDown = 0;
    // 0 down the columns first, 1 across the rows first.
    int m_pageNumberingOrder = 0;
    int m_printLastPageFirst = 0;
    // -1 when there is none.
    int m_activeLayer = -1;
    // Owned; index 0 drawn first (bottom).
    std::vector<CLayer*> m_layers;
    std::vector<CVQReport*> m_reports;          // owned
    std::vector<CSavedView*> m_savedViews;      // owned
    // Given to new layers; -1 the custom ratio.
    int m_defaultLayerScale = 4;
    BYTE m_hideText = 0;
    PenModel m_pen;
    FillModel m_fill;
    ParallelAttr m_parallelAttr{1};
    TextParams m_textParams;
    DimStandard m_dimStandard;
    std::array<DimFormat, 3> m_dimFormats;
    std::array<CString, kFieldCount> m_fieldNames;
    // The fill switch (m_hideFills), the palette and the dash table are kept
    // with the other resource tables (DrawingTables).
    CPrinterSettings m_printerSettings;
    int m_customScaleNumerator = 1;
    int m_customScaleDenominator = 1;
    AngleSnapList m_angleSnap;
    int m_slideShowDelay = 0;
    BYTE m_slideShowMasterLayer = 0;
    int m_maxZoomLevel = 5;
    BYTE m_layersDrawable = 1;
    BYTE m_pageSizeFromPrinter = 1;

    BYTE m_hideMetric = 0;
    // A display flag of the .vq60 header; kept so that a drawing read
    // from it is written back with it.
    BYTE m_layerSetupFlag = 0;
    // The active layer is hidden by the user and shown only while active.
    BYTE m_activeLayerTempShown = 0;
    CVQReport* m_pCurrentReport = nullptr;
    std::array<BYTE, 2> m_dimEndMarks{0, 0};
    int m_printRegistrationMarks = 0;
    BYTE m_nativeFile = 0;
    BYTE m_stationery = 0;

    // With the item list, files keep the order of the fill menus' patterns
    // and gradients after the drawing (undo snapshots do without).
    void StoreArchive(CArchive& ar, bool withItemList);
    void LoadArchive(CArchive& ar, bool withItemList);
    // Takes every member the archive carries from a document that was read.
    void TakeArchivedMembers(CSolvaneDoc& loaded);
    void HideTempShownActiveLayer();
    // The drawing views signed on with their services; not owned.
    std::vector<std::pair<CView*, IShapeViewServices*>> m_viewServices;
    CString UnusedLayerName(int counter) const;
    void FreeLayer(CLayer* layer);
};
