#pragma once
// The DWG and DXF import: a foreign CAD drawing, read into the CAD database
// (our DXF reader, or the DWG feed), becomes the layers and objects of a new
// drawing. COpenDWGio measures model space, chooses the scale, builds the
// transform from CAD coordinates to drawing coordinates (y flipped, the
// top-left of the drawing at the origin), makes a layer of each layer
// record and converts every model-space entity into an object with its
// colour, line weight and line type.
//
// The whole import runs in one handler: a refused file ends it with the
// cause, the user's Cancel on the progress meter or Stop Reading in the
// unsupported-object dialog abandons it (the caller closes the new drawing
// without a message), and a coordinate out of the drawing's reach abandons
// it after message 1037. Objects go into the layers only when every entity
// has been converted, so an import that ends early leaves them as they were.

#include "exchange/CadDatabase.h"
#include "model/AffineMatrix.h"
#include "kernel/FixedMath.h"
#include "platform/FileProblem.h"
#include "platform/Win32.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CLayer;
class CSolvaneDoc;
class CStyledText;
class CVQShape;
class DwgImportHost;
struct CStyledTextStyle;
struct DwgReaderSetup;
struct DwgWriterSetup;
struct LOGFONTA;

// The colour of a colour index: red in the low byte, then green and blue.
COLORREF AciToRGB(int index);
// A pen width code for a line weight at the drawing's scale (16-bit signed).
BYTE DwgLineWeightToPenWidth(int value);
// The dash style of a line type our DXF writer names ("LTYPE01" to
// "LTYPE15", in any case), or -1 for any other name: the drawing's own
// dash styles come back as they were, where the dash ratio would bucket
// several of them together.
int OwnLinetypeDashStyle(std::string_view name);
// The pen width code of a polyline's width in points when it is one our
// writer writes for a pen (a whole number of points from 1 to 31, within a
// twentieth of a point), else 0.
BYTE OwnPolylinePenWidth(double points);

// String ids of the unsupported kinds' names (message 6499 names them).
enum : UINT {
    kUnsupportedQuadraticSpline = 6500,
    kUnsupportedBezierCurve = 6501,
    kUnsupportedDimension = 6502,
    kUnsupportedTolerance = 6504,
    kUnsupportedMultiline = 6505,
    kUnsupportedImage = 6506,
    kUnsupportedRegion = 6511,
    kUnsupported3dSolid = 6514,
    kUnsupportedRay = 6515,
    kUnsupportedConstructionLine = 6516,
    kUnsupportedBody = 6517,
    kUnsupportedHatch = 6519,
    kUnsupportedPolygonMesh = 6522,
    kUnsupportedPolyfaceMesh = 6523,
    kUnsupportedFrame = 6524,
    kUnsupportedMultileader = 6525,
    kUnsupportedShape = 6526,
    kUnsupportedControlSpline = 6527,
    // Objects of paper space (the layouts): named once, before model space.
    kUnsupportedPaperSpace = 6535,
};

// The most characters one text object takes from a text, attribute or
// multiline text: what its table of character styles can name. A longer
// text is cut there, once with message 62500 in an import.
constexpr int kMaxImportedTextChars = 32767;

// How far a spline's Bézier pieces may lie from the true curve where they
// are fitted (a degree above 3, or weights), in drawing units (points of
// the paper): 0.05 points is under 0.02 mm. The message that says so
// (kSplinesApproximated) names the same figure.
constexpr double kSplineTolerance = 0.05;

class COpenDWGio {
public:
    COpenDWGio(CSolvaneDoc& doc, DwgImportHost& host);
    virtual ~COpenDWGio();
    COpenDWGio(const COpenDWGio&) = delete;
    COpenDWGio& operator=(const COpenDWGio&) = delete;

    // Reads the drawing with the reader (our DXF reader, or the DWG feed)
    // and converts it; false when it failed (problem says why, when it is
    // the file) or was abandoned (IsAborted). The reader runs inside the
    // import's handler with the progress meter started, and may step it
    // 100 times.
    using DatabaseReader = std::function<std::unique_ptr<cad::Database>(cad::ProgressMeter& meter)>;
    bool Import(const DatabaseReader& read, FileProblem& problem);

    // Asked once the drawing is read and before anything of it is made, with
    // the unit its header declares proposed (units 0 when it declares none
    // that converts); sets the unit size and the metric flag, false
    // abandons the import. Empty: m_unitSize and m_bMetric stand.
    using UnitsQuestion = std::function<bool(double& units, bool& metric)>;
    UnitsQuestion m_askUnits;

    // Writes the drawing as a DWG file of the 2013 form at path: our DXF
    // writer writes it into a temporary file, the DWG writer's helper
    // (setup) makes the DWG of it in a temporary file beside path, which
    // then takes path's place whole. The drawing is not changed and no
    // temporary file is left, whatever the end. False when it was not
    // written: problem says why, Cancelled when the user stopped it from
    // the progress meter (IsAborted).
    bool Export(CSolvaneDoc& doc, const QString& path, const DwgWriterSetup& setup, FileProblem& problem);

    // Units, layers, entities.
    void ConvertDatabase(const cad::Database& db);
    void SetupUnits(const cad::Database& db);
    void ConvertLayerRecord(const cad::Layer& record, int index);
    // The layer of exactly that name (byte-wise), else the first layer.
    CLayer* FindLayer(const std::string& name) const;
    // Through the transform (z is ignored) to 16.16, rounded; with check,
    // a point beyond the drawing's reach sets the out-of-range and abort
    // flags.
    LongPoint ToLongPoint(const cad::Point3& p, bool check);

    void ConvertEntity(const cad::Entity& entity);
    void AddShapeToTarget(CLayer* layer, CVQShape* shape);
    void AddQuadPolygon(const cad::Entity& entity, CLayer* layer, const cad::Point3 (&corners)[4]);
    void ApplyEntityAttributes(CVQShape& shape, const cad::Entity& entity, bool keepFill, bool filled);
    std::int16_t ResolveColorIndex(std::int16_t colour, bool onLayerZero);
    // The colour of its own (0xRRGGBB) the entity shows, through ByLayer
    // and ByBlock as the index is resolved; -1 when it shows an index.
    std::int32_t ResolveTrueColour(const cad::Entity& entity, bool onLayerZero) const;
    void ReportUnsupportedObject(UINT id);
    // A kind the database has no class for, by its name in the file: the
    // kinds of the table above by their string, any other by that name.
    void ReportUnsupportedKind(const std::string& name);

    CVQShape* ConvertLine(const cad::Line& e);
    CVQShape* ConvertPoint(const cad::PointEntity& e);
    CVQShape* ConvertCircle(const cad::Circle& e);
    CVQShape* ConvertEllipse(const cad::Ellipse& e);
    CVQShape* ConvertArc(const cad::Arc& e);
    CVQShape* ConvertSpline(const cad::Spline& e);
    // ownWidths clear: the pens keep the widths of the line weights (a 2D
    // polyline's arcs, whose widths are not used).
    CVQShape* ConvertPolyline(const cad::LwPolyline& e, CLayer* layer, bool ownWidths = true);
    // A simple 2D polyline with arcs becomes the group of lines and arcs a
    // lightweight polyline of its outline makes, inserted by the converter.
    CVQShape* Convert2dPolyline(const cad::Polyline2d& e, CLayer* layer);
    CVQShape* Convert3dPolyline(const cad::Polyline3d& e);

    // Blocks: a reference becomes a group of its block's objects, inserted
    // behind its layer's objects; a multiple insert one group of every
    // cell, inserted in front. An empty block leaves nothing.
    void ConvertBlockReference(const cad::BlockReference& e, CLayer* layer);
    void ConvertMInsertBlock(const cad::MInsertBlock& e, CLayer* layer);

    // Texts, attributes, constant attribute definitions and multiline
    // texts: inserted by the converters themselves.
    void ConvertText(const cad::Text& e, CLayer* layer);
    void ConvertMText(const cad::MText& e, CLayer* layer);
    // Appends the string (bytes of the system code page, with its
    // formatting codes) to the styled text from the initial style; the
    // characters appended, line breaks not counted. Codes left open are
    // taken as plain text. At most kMaxImportedTextChars characters are
    // appended; truncated tells whether the string held more.
    static int BuildStyledText(const std::string& s, CStyledText& t, const CStyledTextStyle& initial,
                               bool* truncated = nullptr);

    // Dimensions become associative dimensions; leaders a curve or a group
    // of lines with an arrowhead, inserted by the converter.
    CVQShape* ConvertDimension(const cad::Dimension& e);
    LongPoint DimAngularEndPoint(const cad::Point3& a, const cad::Point3& l1, const cad::Point3& l2,
                                 const cad::Point3& p, const cad::Point3& q);
    void ConvertLeader(const cad::Leader& e, CLayer* layer);

    // The ellipse a circle of radius r becomes under the transform's linear
    // part, and the one two conjugate semi-axes span: semi-axes a, b and
    // the angle theta; false for a singular transform or degenerate axes.
    bool EllipseOfCircle(double r, double& a, double& b, double& theta) const;
    bool EllipseOfConjugates(const cad::Vector3& u, const cad::Vector3& v, double& a, double& b, double& theta) const;

    bool IsAborted() const { return m_abort; }
    bool IsOutOfRange() const { return m_outOfRange; }

    // ==== members ====
    BYTE m_bShowUnsupported = 1;
    std::vector<UINT> m_reportedIds;
    std::vector<std::string> m_reportedNames;
    CSolvaneDoc* m_pDoc;
    AffineMatrix m_xform;
    // The members of the group being made, in the order they were added
    // (each in front of the one before); null: the entity's layer.
    std::vector<CVQShape*>* m_pGroup = nullptr;
    double m_unitSize = 1000.0;
    BYTE m_bMetric = 1;
    double m_scale = 1.0;
    double m_penScale = 1.0;
    std::int16_t m_byBlockColor = 0;
    // The colour of its own that ByBlock colours take, -1 none (the index
    // then holds).
    std::int32_t m_byBlockTrueColour = -1;
    const cad::Layer* m_pLayerRecord = nullptr;
    const cad::Layer* m_pLayerZeroTarget = nullptr;
    const cad::BlockReference* m_pBlockRef = nullptr;

private:
    // The layer's objects of this import: in front of what the layer holds
    // (in the order added, each in front of the one before) and behind it.
    struct LayerTarget {
        std::vector<CVQShape*> front;
        std::vector<CVQShape*> back;
    };
    // Hands the converted objects to their layers.
    void CommitTargets();
    void DiscardTargets();
    const cad::Linetype* EntityLinetype(const cad::Entity& entity) const;
    const cad::Linetype* LayerLinetype(const cad::Layer* layer) const;
    const cad::Layer* LayerZeroOrRecord(bool onLayerZero) const;
    bool IsOnLayerZero(const cad::Entity& entity) const;
    // Kind 0 or 1 arc or the ellipse corner, shared by arcs and bulges.
    void FinishArc(CVQShape& arc, int kind, double radius, const cad::Vector3& normal);
    // The font of a text of that height and text style, and its size in
    // drawing units.
    LOGFONTA TextFont(double height, std::int32_t style, double& size) const;
    // The colour a text's characters start with: its entity colour.
    COLORREF TextColour(const cad::Entity& entity);
    // The transform of a block's contents placed at p (world), about the
    // block's base point, with the reference's rotation, scale and normal.
    AffineMatrix BlockTransform(const cad::BlockReference& e, const cad::Point3& p) const;
    // Converts the block's entities into the current group; refuses a block
    // that is open already (a cycle) or one nested beyond the budget.
    void ConvertBlockContents(std::int32_t block);
    // A text cut to what a text object holds: said once in an import.
    void ReportTextCut();
    // A text's characters in the system code page, or in the other
    // language's where only that holds them all (codePage says which);
    // characters neither holds become '?' and a text that lost any is
    // counted, the count said once when the import is done.
    std::string SystemText(const std::string& utf8, int& codePage);
    // The unsupported-object dialog with the kind's name.
    void ReportUnsupported(const QString& kind);
    // The device context texts are measured on, made when first needed.
    struct TextMeasure;
    static void DeleteTextMeasure(TextMeasure* measure);
    TextMeasure& Measure();

    DwgImportHost& m_host;
    const cad::Database* m_pDb = nullptr;
    bool m_abort = false;
    bool m_outOfRange = false;
    // Document layers by the record they came from.
    std::vector<CLayer*> m_layerOfRecord;
    std::unordered_map<CLayer*, LayerTarget> m_targets;
    // The last colour index mapped and its result.
    std::int16_t m_cachedColour = -1000;
    std::int16_t m_cachedIndex = 0;
    // Blocks whose contents are being converted, outermost first.
    std::vector<std::int32_t> m_openBlocks;
    bool m_textCutReported = false;
    // References to blocks the drawing does not hold: how many, and their
    // names in the order first met (said once when the import is done).
    void NoteMissingBlock(const cad::BlockReference& e);
    int m_missingReferences = 0;
    std::vector<std::string> m_missingBlocks;
    std::unordered_set<std::string> m_missingBlockSet;
    // The damage the reader read past (cad::Database::damage).
    std::string m_damage;
    int m_textsLosingChars = 0;
    // Splines whose pieces were fitted, not converted exactly (said once
    // when the import is done).
    int m_approximatedSplines = 0;
    std::unique_ptr<TextMeasure, void (*)(TextMeasure*)> m_measure{nullptr, &DeleteTextMeasure};
};

// Imports the DWG file at path into the new document with the unit size
// (CAD units per foot, or per metre when metric). 1 when the drawing was
// imported; 0 when it failed (problem says why, as far as known; any
// message of the import has been shown); -1 when it was abandoned (by the
// user, or after message 1037). The caller closes the document unless 1.
// The file is read by the helper program that dwgReader describes (by
// default the one FindDwgReader finds).
// With askUnits, the unit size and metric flag given are not used: the
// question is asked once the file is read (see COpenDWGio::m_askUnits).
int ImportDwgFile(CSolvaneDoc& doc, const QString& path, double unitSize, bool metric, DwgImportHost& host,
                  FileProblem& problem, const DwgReaderSetup* dwgReader = nullptr,
                  const COpenDWGio::UnitsQuestion& askUnits = {});
// The same for the DXF file at path, read by our own reader.
int ImportDxfFile(CSolvaneDoc& doc, const QString& path, double unitSize, bool metric, DwgImportHost& host,
                  FileProblem& problem, const COpenDWGio::UnitsQuestion& askUnits = {});
// The same from a reader of the caller's (see COpenDWGio::Import).
int ImportDWG(CSolvaneDoc& doc, const COpenDWGio::DatabaseReader& read, double unitSize, bool metric,
              DwgImportHost& host, FileProblem& problem, const COpenDWGio::UnitsQuestion& askUnits = {});

// Saves the drawing as a DWG file at path through COpenDWGio::Export, with
// the host's progress meter; the helper is the one that setup describes (by
// default the one FindDwgWriter finds). True when the file was written.
bool ExportDWG(CSolvaneDoc& doc, const QString& path, DwgImportHost& host, FileProblem& problem,
               const DwgWriterSetup* setup = nullptr);

// The unit of length a drawing's header declares ($INSUNITS), as the DWG
// Units dialog counts it: drawing units per foot for the English units, per
// metre for the metric ones. False when it declares none, or one that does
// not convert.
bool DeclaredUnitSize(int insUnits, double& units, bool& metric);

// The cause of a refused file as a file problem.
FileProblem FileProblemOfImport(const cad::ImportError& error);
