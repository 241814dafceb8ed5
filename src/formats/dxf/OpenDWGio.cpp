// The import engine: the flow, units and transform, the layers, the entity
// dispatch with lines, points and the filled four-point kinds, and the
// entity attributes. Arcs, ellipses, polylines and splines are in
// DwgImportCurves.cpp.

#include "formats/dxf/OpenDWGio.h"

#include "document/Layer.h"
#include "document/LayerBatch.h"
#include "document/SolvaneDoc.h"
#include "exchange/DxfReader.h"
#include "exchange/DxfTokenizer.h"
#include "formats/dxf/DwgImportHost.h"
#include "formats/dxf/DwgImportMath.h"
#include "formats/dxf/DwgReader.h"
#include "ids/StringIds.h"
#include "kernel/FillModel.h"
#include "kernel/PenModel.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/Resources.h"
#include "platform/WholeFile.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace {

// Turns a CAD database read from a DWG or DXF file into the document's layers and shapes. The file
// functions at the end supply a reader to ImportDWG, which runs Import and then fits the page grid
// to the result. Import reads, settles the units and calls ConvertDatabase, which checks the
// budgets, sets the transform, makes the layers and converts the model-space entities one by one.
// Layers enter the document as they are made, but finished shapes wait in m_targets until
// CommitTargets; a failure or cancel deletes them instead. Converters signal a stop through
// m_abort, which the entity loop checks.
constexpr COLORREF kGreyOf255 = 0xB3B3B3;

// The AutoCAD Color Index: 1 to 9 the standard colours, 10 to 249 24 hues
// in steps of 15 degrees, each at five brightnesses, full and half
// saturated, and 250 to 255 six greys. The hues are the published table's
// values (red, green, blue as 0xRRGGBB): it rounds its channels in ways no
// one formula gives.
constexpr std::uint32_t kAciHues[240] = {
    0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F, 0x4C0000, 0x4C2626, 0x260000, 0x261313,
    0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752, 0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713,
    0xFF7F00, 0xFFBF7F, 0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,
    0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226, 0x261C00, 0x262113,
    0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F, 0x4C4C00, 0x4C4C26, 0x262600, 0x262613,
    0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552, 0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613,
    0x7FFF00, 0xBFFF7F, 0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,
    0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26, 0x092600, 0x172613,
    0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F, 0x004C00, 0x264C26, 0x002600, 0x132613,
    0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567, 0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x135817,
    0x00FF7F, 0x7FFFBF, 0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13581C,
    0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42, 0x00261C, 0x135858,
    0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F, 0x004C4C, 0x264C4C, 0x002626, 0x135858,
    0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5, 0x005F7F, 0x3F6F7F, 0x00394C, 0x26427E, 0x001C26, 0x135858,
    0x007FFF, 0x7FBFFF, 0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26397E, 0x001326, 0x131C58,
    0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F7E, 0x000926, 0x131758,
    0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F, 0x00004C, 0x26267E, 0x000026, 0x131358,
    0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5, 0x1F007F, 0x4F3F7F, 0x13004C, 0x2F267E, 0x090026, 0x171358,
    0x7F00FF, 0xBF7FFF, 0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39267E, 0x130026, 0x1C1358,
    0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C, 0x1C0026, 0x581358,
    0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F, 0x4C004C, 0x4C264C, 0x260026, 0x581358,
    0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291, 0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x581358,
    0xFF007F, 0xFF7FBF, 0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x58131C,
    0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F, 0x260009, 0x581317,
};

// The colours by index, as COLORREFs, whose red is in the low byte while kAciHues has it in the
// high one. Index 12 takes kAciHues[2], 0xA50000, and is stored as 0x0000A5.
struct AciTable {
    std::array<COLORREF, 256> rgb{};
    AciTable()
    {
        const auto make = [](int r, int g, int b) { return COLORREF(r | (g << 8) | (b << 16)); };
        const int standard[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                                     {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
        for (int i = 0; i < 10; ++i)
            rgb[std::size_t(i)] = make(standard[i][0], standard[i][1], standard[i][2]);
        for (int i = 10; i < 250; ++i) {
            const std::uint32_t v = kAciHues[i - 10];
            rgb[std::size_t(i)] = make(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
        }
        const int greys[6] = {51, 80, 105, 130, 190, 255};
        for (int i = 0; i < 6; ++i)
            rgb[std::size_t(250 + i)] = make(greys[i], greys[i], greys[i]);
    }
};

bool IsLayerZero(const std::string& name)
{
    return name == "0";
}

} // namespace

COLORREF AciToRGB(int index)
{
    // Built on the first call and shared by later ones.
    static const AciTable table;
    // An index outside the table gives black, the same as index 0.
    if (index < 0 || index > 255)
        return 0;
    return table.rgb[std::size_t(index)];
}

// Rounds a width up to the next pen the import uses: 4 becomes 5, 6 becomes 7, 10 becomes 11, and
// 12 or more becomes 13. Zero and negative widths give the thinnest pen.
BYTE DwgLineWeightToPenWidth(int value)
{
    // The value is cut to 16 bits, so callers clamp it to that range first; 65536 would otherwise
    // turn into 0 and give the thinnest pen.
    const auto v = std::int16_t(value);
    if (v <= 1)
        return 1;
    if (v <= 2)
        return 2;
    if (v <= 3)
        return 3;
    if (v <= 5)
        return 5;
    if (v <= 7)
        return 7;
    if (v <= 9)
        return 9;
    if (v < 12)
        return 11;
    return 13;
}

// The dash style number in a name of the form LTYPEnn, or -1. The letters may be in either case:
// "ltype07" gives 7. "LTYPE00", "LTYPE16" and "LTYPE7" give -1, so a foreign linetype with a
// similar name is judged by its dashes.
int OwnLinetypeDashStyle(std::string_view name)
{
    constexpr std::string_view kPrefix = "LTYPE";
    if (name.size() != kPrefix.size() + 2)
        return -1;
    for (size_t i = 0; i < kPrefix.size(); ++i) {
        // The cast matters: toupper is undefined for negative values other than EOF, which a plain
        // char above 127 can be.
        if (std::toupper(static_cast<unsigned char>(name[i])) != kPrefix[i])
            return -1;
    }
    const char tens = name[kPrefix.size()];
    const char units = name[kPrefix.size() + 1];
    if (tens < '0' || tens > '9' || units < '0' || units > '9')
        return -1;
    const int style = (tens - '0') * 10 + (units - '0');
    return style >= 1 && style <= 15 ? style : -1;
}

// The whole pen width a scaled polyline width stands for, or 0 when it is none of ours. The
// tolerance absorbs rounding in the file: 5.03 gives 5, while 5.2, 0.4 and 32 give 0.
BYTE OwnPolylinePenWidth(double points)
{
    if (!std::isfinite(points))
        return 0;
    const double whole = std::round(points);
    if (whole < 1.0 || whole > 31.0 || std::fabs(points - whole) > 0.05)
        return 0;
    return BYTE(whole);
}

// Maps each import cause listed to the problem shown to the user. A cause without a case leaves
// the problem's default cause in place, so a new reader cause needs a line here.
FileProblem FileProblemOfImport(const cad::ImportError& error)
{
    using Cause = cad::ImportError::Cause;
    FileProblem problem;
    switch (error.m_cause) {
    case Cause::NotDxf:
        problem.m_cause = FileProblem::Cause::NotADrawing;
        break;
    case Cause::Damaged:
        problem.m_cause = FileProblem::Cause::Damaged;
        break;
    case Cause::Truncated:
        problem.m_cause = FileProblem::Cause::Truncated;
        break;
    case Cause::CountTooLarge:
        problem.m_cause = FileProblem::Cause::CountTooLarge;
        break;
    case Cause::TooDeep:
        problem.m_cause = FileProblem::Cause::BlocksNestedTooDeep;
        break;
    case Cause::SelfContaining:
        problem.m_cause = FileProblem::Cause::SelfContainingBlock;
        break;
    case Cause::InsertTooLarge:
        problem.m_cause = FileProblem::Cause::InsertTooLarge;
        break;
    case Cause::TooManyEntities:
        problem.m_cause = FileProblem::Cause::TooManyObjects;
        break;
    case Cause::DwgNodeMissing:
        problem.m_cause = FileProblem::Cause::DwgNodeMissing;
        break;
    case Cause::DwgReaderMissing:
        problem.m_cause = FileProblem::Cause::DwgReaderMissing;
        break;
    case Cause::DwgProtected:
        problem.m_cause = FileProblem::Cause::DwgProtected;
        break;
    case Cause::DwgUnknownVersion:
        problem.m_cause = FileProblem::Cause::DwgUnknownVersion;
        break;
    case Cause::DwgRefused:
        problem.m_cause = FileProblem::Cause::DwgRefused;
        break;
    case Cause::DwgTimedOut:
        problem.m_cause = FileProblem::Cause::DwgTimedOut;
        break;
    case Cause::DwgReaderFailed:
        problem.m_cause = FileProblem::Cause::DwgReaderFailed;
        break;
    case Cause::DwgBadOutput:
        problem.m_cause = FileProblem::Cause::DwgBadOutput;
        break;
    case Cause::DwgTooOld:
        problem.m_cause = FileProblem::Cause::DwgTooOld;
        break;
    case Cause::DwgOutputTooLarge:
        problem.m_cause = FileProblem::Cause::DwgOutputTooLarge;
        break;
    }
    // The detail text goes along whatever the cause, but a position is passed on only for damage
    // and oversized counts, and only when it is above zero.
    problem.m_kind = error.m_detail;
    if (error.m_where > 0 && (error.m_cause == Cause::Damaged || error.m_cause == Cause::CountTooLarge)) {
        problem.m_offset = error.m_where;
        problem.m_offsetIsLine = error.m_whereIsLine;
    }
    return problem;
}

// Keeps the document and the host without owning them; both must outlive the importer.
COpenDWGio::COpenDWGio(CSolvaneDoc& doc, DwgImportHost& host) : m_pDoc(&doc), m_host(host) {}

COpenDWGio::~COpenDWGio()
{
    // Frees shapes still waiting when the importer goes. After a commit the map is empty, so
    // shapes the document has taken are not touched.
    DiscardTargets();
}

// True only when the shapes were put into the document. On false, either problem holds the cause
// or m_abort is set because the import was stopped; ImportDWG tells the two apart by IsAborted.
bool COpenDWGio::Import(const DatabaseReader& read, FileProblem& problem)
{
    bool read_ = false;
    try {
        cad::ProgressMeter& meter = m_host.ProgressMeter();
        std::unique_ptr<cad::Database> db;
        if (!m_askUnits) {
            // Reading steps the meter 100 times, converting another 100.
            meter.SetLimit(200);
            cad::MeterRun run(meter);
            db = read(meter);
            read_ = db != nullptr;
            if (db)
                ConvertDatabase(*db);
        } else {
            // The units are asked between reading and converting, each with
            // a meter of its own, so that no question stands over a meter.
            {
                // The inner block ends the reading run before the question is asked.
                meter.SetLimit(100);
                cad::MeterRun run(meter);
                db = read(meter);
            }
            read_ = db != nullptr;
            if (db) {
                double units = 0.0;
                bool metric = false;
                // Without a declared unit the question starts from 0.0, which SetupUnits later
                // takes as 1 unit if it is left so.
                if (!DeclaredUnitSize(db->insUnits, units, metric)) {
                    units = 0.0;
                    metric = false;
                }
                // What units and metric hold after the question replaces the values the importer
                // was given. A refusal counts as a cancel, and nothing is converted.
                if (!m_askUnits(units, metric)) {
                    m_abort = true;
                } else {
                    m_unitSize = units;
                    m_bMetric = metric ? 1 : 0;
                    meter.SetLimit(100);
                    cad::MeterRun run(meter);
                    ConvertDatabase(*db);
                }
            }
        }
    } catch (const cad::ImportError& e) {
        // The problem is filled and false returned at once, so none of the messages further down
        // are shown for a file that could not be read.
        problem = FileProblemOfImport(e);
        DiscardTargets();
        return false;
    } catch (const cad::UserBreak&) {
        // A cancel is not an error: problem stays as it was, and the check of m_abort below
        // discards the shapes.
        m_abort = true;
    } catch (const std::bad_alloc&) {
        // More than memory holds: as a drawing beyond the object budget.
        problem = FileProblem(FileProblem::Cause::TooManyObjects);
        problem.m_kind = std::to_string(cad::Limits{}.maxEntities);
        DiscardTargets();
        return false;
    } catch (...) {
        // Anything else: the file could not be read, for no cause we can name.
        problem = FileProblem();
        DiscardTargets();
        return false;
    }
    if (m_outOfRange && !m_damage.empty()) {
        // Objects beyond any scale's reach in a drawing the reader found
        // damaged are the damage, not the scale: refused with its words.
        problem = FileProblem(FileProblem::Cause::DwgRefused);
        problem.m_kind = LoadQString(kDamagedBeyondReach).arg(QString::fromStdString(m_damage)).toStdString();
        // An out-of-range point has also set m_abort. It is cleared so that the caller sees a
        // failure with a cause and not a cancel.
        m_abort = false;
        DiscardTargets();
        return false;
    }
    // Here the drawing itself was sound, so the scale is named. ToLongPoint set m_abort together
    // with m_outOfRange, so the import still ends in the next check.
    if (m_outOfRange)
        m_host.ShowError(LoadQString(kScaleTooBig));
    if (!read_ || m_abort) {
        DiscardTargets();
        return false;
    }
    // From here the document owns the shapes. The messages that follow only tell what was lost or
    // changed and cannot undo the import.
    CommitTargets();
    if (!m_damage.empty())
        m_host.ShowError(LoadQString(kDamagedDrawingOpened).arg(QString::fromStdString(m_damage)));
    if (m_missingReferences > 0) {
        // The names, at most a few of them.
        constexpr std::size_t kNamesShown = 10;
        QStringList names;
        for (std::size_t i = 0; i < m_missingBlocks.size() && i < kNamesShown; ++i) {
            const std::string& name = m_missingBlocks[i];
            names << (name.empty() ? LoadQString(kBlockWithoutName)
                                   : QStringLiteral("\"%1\"").arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
        }
        // With 12 missing blocks the message lists 10 names and then dots. The number beside them
        // counts references, so it can be larger than the number of names.
        if (m_missingBlocks.size() > kNamesShown)
            names << QStringLiteral("...");
        m_host.ShowError(LoadQString(kMissingBlocks).arg(m_missingReferences).arg(names.join(QStringLiteral(", "))));
    }
    if (m_textsLosingChars > 0)
        m_host.ShowError(LoadQString(kTextsLosingChars).arg(m_textsLosingChars));
    if (m_approximatedSplines > 0)
        m_host.ShowError(LoadQString(kSplinesApproximated).arg(m_approximatedSplines));
    return true;
}

void COpenDWGio::ConvertDatabase(const cad::Database& db)
{
    // The converters look up layers and linetypes through this pointer, so they may run only while
    // the caller's database is alive.
    m_pDb = &db;
    m_damage = db.damage;
    // Whatever filled the database, it is held to the budgets before any
    // block is copied: nesting, blocks that contain themselves, the copies
    // of multiple inserts and the objects the whole drawing becomes.
    db.CheckBudgets(cad::Limits{});
    // Must come before any entity is converted, because the transform and the pen scale are set
    // there.
    SetupUnits(db);

    // A hundred steps over the layers and the entities together; Cancel
    // there ends the import.
    cad::ProgressMeter& meter = m_host.ProgressMeter();
    const std::size_t work = db.layers.size() + db.modelSpace.size();
    std::size_t done = 0;
    std::size_t step = 1;
    const auto advance = [&] {
        ++done;
        // Spreads 100 meter steps over the work without dividing. With 250 items the first step
        // comes at item 3 (300 >= 250); with 40 items the first item already gives two steps (100
        // >= 80).
        while (step <= 100 && done * 100 >= step * work) {
            ++step;
            meter.MeterProgress();
        }
    };

    // The first record names the document's first layer; the others become
    // layers in one go (one by one, each would look through all before it).
    m_layerOfRecord.assign(db.layers.size(), nullptr);
    if (!db.layers.empty() && m_pDoc->GetLayerCount() > 0) {
        ConvertLayerRecord(db.layers[0], 0);
        advance();
        std::vector<std::string> names;
        names.reserve(db.layers.size() - 1);
        for (std::size_t i = 1; i < db.layers.size(); ++i)
            names.push_back(db.layers[i].name);
        const std::vector<CLayer*> made = InsertLayersSorted(*m_pDoc, names, advance);
        for (std::size_t i = 1; i < db.layers.size(); ++i) {
            // The name list starts at record 1, so record i finds its layer at i - 1.
            CLayer* layer = made[i - 1];
            if (!layer)
                continue;
            const cad::Layer& record = db.layers[i];
            // A frozen layer is both hidden and grayed; one that is merely off is hidden but not
            // grayed.
            layer->m_hidden = (record.off || record.frozen) ? 1 : 0;
            layer->m_grayed = record.frozen ? 1 : 0;
            m_layerOfRecord[i] = layer;
        }
    }
    if (m_pDoc->GetLayerCount() > 0) {
        // The first layer becomes the active one, shown if it was hidden.
        m_pDoc->SetActiveLayerIndex(0);
        CLayer* first = m_pDoc->GetLayer(0);
        if (first->m_hidden) {
            first->m_hidden = 0;
            m_pDoc->SetActiveLayerTempShown(1);
        }
    }
    // Clears the block context: an entity directly in model space has no reference or insertion
    // layer to inherit from.
    m_pLayerZeroTarget = nullptr;
    m_pBlockRef = nullptr;
    m_pLayerRecord = nullptr;

    if (db.paperSpaceObjects > 0)
        ReportUnsupportedObject(kUnsupportedPaperSpace);
    for (const auto& entity : db.modelSpace) {
        // Catches a stop that came before the loop, when the paper-space report was answered by
        // stopping. The second check keeps the entity that caused a stop from being counted as
        // done.
        if (m_abort)
            break;
        ConvertEntity(*entity);
        if (m_abort)
            break;
        advance();
    }
}

// Sets m_scale, m_penScale and m_xform from the extents, the units and the layer's scale. The
// extents are needed first, since an automatic scale is chosen from their size and the transform
// moves their corner to the origin.
void COpenDWGio::SetupUnits(const cad::Database& db)
{
    // The extents of model space, from the entities that have them.
    double minX = -100.0;
    double minY = -100.0;
    double maxX = 700.0;
    double maxY = 500.0;
    bool first = true;
    for (const auto& e : db.modelSpace) {
        cad::Extents box;
        if (!e->GetGeomExtents(db, box))
            continue;
        // One infinite or NaN corner would spoil the extents of the whole drawing, so such a box
        // is left out.
        if (!std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x)
            || !std::isfinite(box.max.y))
            continue;
        if (first) {
            minX = box.min.x;
            minY = box.min.y;
            maxX = box.max.x;
            maxY = box.max.y;
            first = false;
        } else {
            minX = std::min(minX, box.min.x);
            minY = std::min(minY, box.min.y);
            maxX = std::max(maxX, box.max.x);
            maxY = std::max(maxY, box.max.y);
        }
    }

    // Drawing units of the document's unit system per metre or per foot.
    const int u = m_pDoc->UnitCode();
    double perMetre = 2834.6456692913384;
    if (u <= 1026)
        perMetre = 2800.0;
    else if (u == 16386)
        perMetre = 2821.522309711286;
    // m_unitSize counts file units per metre or per foot. At 72 points per inch a foot is
    // 2834.6457 * 0.3048 = 864; with 12 inches to the foot, a ratio of 1:1 and m_scale at 1
    // beforehand, one file unit becomes 864 / 12 = 72 drawing units.
    const double factor = m_scale * (m_bMetric ? perMetre : perMetre * 0.3048);

    const double unitSize = m_unitSize > 0.0 ? m_unitSize : 1.0;
    const CLayer* active = m_pDoc->GetActiveLayer();
    const int scaleIndex = active ? active->m_scaleIndex : m_pDoc->DefaultLayerScale();
    ScalePair ratio;
    m_pDoc->GetScaleRatio(scaleIndex, ratio);
    // 0xFFFF is not a real denominator but the mark of the automatic scale. ChooseScaleToFit picks
    // a scale for the larger side, and the ratio is then read again, because the mark must not
    // reach the division below.
    if (ratio.denominator == 0xFFFF) {
        // Automatic: the scale at which the drawing fits.
        const double width = std::fabs(maxX - minX);
        const double height = std::fabs(maxY - minY);
        const double size = height > width ? height : width;
        m_pDoc->ChooseScaleToFit(size * factor / unitSize);
        const CLayer* chosen = m_pDoc->GetActiveLayer();
        m_pDoc->GetScaleRatio(chosen ? chosen->m_scaleIndex : m_pDoc->DefaultLayerScale(), ratio);
    }
    // A zero denominator counts as 1 to keep the division defined.
    const double d = ratio.denominator != 0 ? double(ratio.denominator) : 1.0;
    m_scale = double(ratio.numerator) / (d * unitSize) * factor;
    m_penScale = m_scale * 72.0 * 0.0003937007874015748;

    // Top-left of the extents to the origin, y downward.
    AffineMatrix translation;
    translation.SetTranslation(-minX, -maxY);
    AffineMatrix scale;
    scale.SetScale(m_scale, -m_scale);
    // The shift is applied before the scaling, so it is in file units. With x from 10 to 50, y
    // from 0 to 20 and a scale of 2, the point (10, 20) goes to (0, 0) and (50, 0) to (80, 40).
    m_xform = AffineMatrix::Multiply(translation, scale);
    // When the extents have no width or no height the shift is dropped and the points are just
    // scaled and flipped.
    if (maxX <= minX || maxY <= minY) {
        m_xform.tx = 0.0;
        m_xform.ty = 0.0;
    }
}

// The first record takes over the layer the document already has, renaming it unless the record's
// name is empty; its off and frozen flags are not applied. Records with other indexes are inserted
// as new layers. m_layerOfRecord must already be sized to the records.
void COpenDWGio::ConvertLayerRecord(const cad::Layer& record, int index)
{
    if (m_pDoc->GetLayerCount() == 0)
        return;
    if (index == 0) {
        CLayer* first = m_pDoc->GetLayer(0);
        if (!record.name.empty())
            first->m_name = record.name;
        m_layerOfRecord[0] = first;
        return;
    }
    CLayer* layer = m_pDoc->InsertLayerSorted(record.name.c_str());
    if (!layer)
        return;
    layer->m_hidden = (record.off || record.frozen) ? 1 : 0;
    layer->m_grayed = record.frozen ? 1 : 0;
    m_layerOfRecord[std::size_t(index)] = layer;
}

// The first layer whose name matches exactly, else the first layer, so an entity with an unknown
// layer name still has somewhere to go. Null only in a document without layers.
CLayer* COpenDWGio::FindLayer(const std::string& name) const
{
    for (int i = 0; i < m_pDoc->GetLayerCount(); ++i) {
        if (m_pDoc->GetLayer(i)->m_name == name)
            return m_pDoc->GetLayer(i);
    }
    return m_pDoc->GetLayerCount() > 0 ? m_pDoc->GetLayer(0) : nullptr;
}

// A checked point outside the range stops the import but still returns a clamped value, so the
// converter under way can finish its shape; that shape is discarded with the others.
LongPoint COpenDWGio::ToLongPoint(const cad::Point3& p, bool check)
{
    double x = 0.0;
    double y = 0.0;
    m_xform.TransformPoint(p.x, p.y, x, y);
    // Written as a negated test so that NaN, for which every comparison is false, counts as out of
    // range too.
    if (check && !(x > -32767.0 && x < 32767.0 && y > -32767.0 && y < 32767.0)) {
        m_outOfRange = true;
        m_abort = true;
    }
    return LongPoint{ImportFixed(x), ImportFixed(y)};
}

// Finds the entity's layer and sends it to the converter for its type. Some converters return a
// shape, which gets its attributes and is added at the end; the others add what they make
// themselves and leave shape null.
void COpenDWGio::ConvertEntity(const cad::Entity& entity)
{
    const cad::Database& db = *m_pDb;
    // A layer index beyond the records falls back to record 0.
    const std::size_t record = entity.layer < db.layers.size() ? entity.layer : 0;
    // Set before any converter runs, because colour, linetype and weight given by layer are looked
    // up through it.
    m_pLayerRecord = record < db.layers.size() ? &db.layers[record] : nullptr;
    CLayer* layer = record < m_layerOfRecord.size() ? m_layerOfRecord[record] : nullptr;
    if (!layer && m_pLayerRecord)
        layer = FindLayer(m_pLayerRecord->name);
    if (!layer)
        return;

    std::unique_ptr<CVQShape> shape;
    using T = cad::EntityType;
    switch (entity.Type()) {
    case T::Arc:
        shape.reset(ConvertArc(static_cast<const cad::Arc&>(entity)));
        break;
    case T::Circle:
        shape.reset(ConvertCircle(static_cast<const cad::Circle&>(entity)));
        break;
    case T::Ellipse:
        shape.reset(ConvertEllipse(static_cast<const cad::Ellipse&>(entity)));
        break;
    case T::Spline:
        shape.reset(ConvertSpline(static_cast<const cad::Spline&>(entity)));
        break;
    case T::LwPolyline:
        shape.reset(ConvertPolyline(static_cast<const cad::LwPolyline&>(entity), layer));
        break;
    case T::Polyline2d:
        shape.reset(Convert2dPolyline(static_cast<const cad::Polyline2d&>(entity), layer));
        break;
    case T::Line:
        shape.reset(ConvertLine(static_cast<const cad::Line&>(entity)));
        break;
    case T::Point:
        shape.reset(ConvertPoint(static_cast<const cad::PointEntity&>(entity)));
        break;
    case T::MInsertBlock:
        ConvertMInsertBlock(static_cast<const cad::MInsertBlock&>(entity), layer);
        break;
    case T::BlockReference:
        ConvertBlockReference(static_cast<const cad::BlockReference&>(entity), layer);
        break;
    case T::Text:
    case T::Attribute:
    case T::AttributeDefinition:
        ConvertText(static_cast<const cad::Text&>(entity), layer);
        break;
    case T::MText:
        ConvertMText(static_cast<const cad::MText&>(entity), layer);
        break;
    case T::Dimension:
        shape.reset(ConvertDimension(static_cast<const cad::Dimension&>(entity)));
        break;
    case T::Leader:
        ConvertLeader(static_cast<const cad::Leader&>(entity), layer);
        break;
    case T::Trace:
    case T::Solid: {
        const auto& quad = static_cast<const cad::QuadEntity&>(entity);
        const cad::Point3 corners[4] = {quad.corners[0], quad.corners[1], quad.corners[2], quad.corners[3]};
        AddQuadPolygon(entity, layer, corners);
        break;
    }
    case T::Face: {
        // A face's corners run round its outline as they stand (only solids
        // and traces store theirs crosswise): given as a solid's would be,
        // so that the polygon takes them in their own order.
        const auto& quad = static_cast<const cad::QuadEntity&>(entity);
        const cad::Point3 corners[4] = {quad.corners[0], quad.corners[1], quad.corners[3], quad.corners[2]};
        AddQuadPolygon(entity, layer, corners);
        break;
    }
    case T::Polyline3d:
        shape.reset(Convert3dPolyline(static_cast<const cad::Polyline3d&>(entity)));
        break;
    case T::Ray:
        ReportUnsupportedObject(kUnsupportedRay);
        break;
    case T::Xline:
        ReportUnsupportedObject(kUnsupportedConstructionLine);
        break;
    case T::Region:
        ReportUnsupportedObject(kUnsupportedRegion);
        break;
    case T::Hatch:
        ReportUnsupportedObject(kUnsupportedHatch);
        break;
    case T::Image:
        ReportUnsupportedObject(kUnsupportedImage);
        break;
    case T::PolygonMesh:
        ReportUnsupportedObject(kUnsupportedPolygonMesh);
        break;
    case T::PolyFaceMesh:
        ReportUnsupportedObject(kUnsupportedPolyfaceMesh);
        break;
    case T::Tolerance:
        ReportUnsupportedObject(kUnsupportedTolerance);
        break;
    case T::Solid3d:
        ReportUnsupportedObject(kUnsupported3dSolid);
        break;
    case T::OleFrame:
        ReportUnsupportedObject(kUnsupportedFrame);
        break;
    case T::Body:
        ReportUnsupportedObject(kUnsupportedBody);
        break;
    case T::Mline:
        ReportUnsupportedObject(kUnsupportedMultiline);
        break;
    case T::Viewport:
        break;   // a view of the drawing, nothing drawn: skipped without a report
    case T::Other:
        ReportUnsupportedKind(static_cast<const cad::OtherEntity&>(entity).name);
        break;
    }
    // Null is normal here: the converter added its own shapes, made none, or the kind was only
    // reported.
    if (!shape)
        return;
    shape->UpdateExtents();
    ApplyEntityAttributes(*shape, entity, false, false);
    // release hands the shape over; until then the unique_ptr frees it if something throws.
    AddShapeToTarget(layer, shape.release());
}

// Takes ownership of the shape. While a group is being gathered the shape goes into it and the
// layer is not used; otherwise it waits in m_targets for the commit or the discard.
void COpenDWGio::AddShapeToTarget(CLayer* layer, CVQShape* shape)
{
    shape->SetDatumCode(CVQShape::kDatumDefault);
    if (m_pGroup)
        m_pGroup->push_back(shape);
    else
        m_targets[layer].front.push_back(shape);
}

void COpenDWGio::CommitTargets()
{
    for (auto& [layer, target] : m_targets) {
        // The last added is frontmost.
        std::vector<std::pair<int, CVQShape*>> changes;
        changes.reserve(target.front.size());
        // Shapes added as A, B, C are handed over as C, B, A. The shapes in back are appended to
        // the layer afterwards, in their own order.
        for (auto it = target.front.rbegin(); it != target.front.rend(); ++it)
            changes.emplace_back(0, *it);
        layer->m_shapes.Splice(changes);
        // The layer owns the shapes now. The list is emptied so that DiscardTargets cannot delete
        // them a second time.
        target.front.clear();
        for (CVQShape* shape : target.back)
            layer->m_shapes.Add(shape);
        target.back.clear();
    }
    m_targets.clear();
}

// Deletes the waiting shapes and empties the map, so a second call, as from the destructor after a
// failed import, finds nothing. It does not take back layers already inserted in the document.
void COpenDWGio::DiscardTargets()
{
    for (auto& [layer, target] : m_targets) {
        for (CVQShape* shape : target.front)
            delete shape;
        for (CVQShape* shape : target.back)
            delete shape;
    }
    m_targets.clear();
}

CVQShape* COpenDWGio::ConvertLine(const cad::Line& e)
{
    const LongPoint start = ToLongPoint(e.start, true);
    const LongPoint end = ToLongPoint(e.end, true);
    return new CVQLineShape(start, end, 0);
}

// A point becomes a line of no length, with both ends at the same place.
CVQShape* COpenDWGio::ConvertPoint(const cad::PointEntity& e)
{
    const LongPoint p = ToLongPoint(e.position, true);
    return new CVQLineShape(p, p, 0);
}

void COpenDWGio::AddQuadPolygon(const cad::Entity& entity, CLayer* layer, const cad::Point3 (&corners)[4])
{
    auto polygon = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, 4, true);
    // The corners of a solid or trace run 0, 1, 3, 2 round the outline.
    static constexpr int kOrder[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i)
        polygon->SetShapePoint(kOrder[i], ToLongPoint(corners[i], true));
    polygon->UpdateExtents();
    // Unlike the shapes that ConvertEntity finishes, these are filled with the entity's colour.
    ApplyEntityAttributes(*polygon, entity, false, true);
    AddShapeToTarget(layer, polygon.release());
}

// Goes by the entity's own layer index and not by m_pLayerRecord; an index beyond the records
// counts as not on layer 0.
bool COpenDWGio::IsOnLayerZero(const cad::Entity& entity) const
{
    return entity.layer < m_pDb->layers.size() && IsLayerZero(m_pDb->layers[entity.layer].name);
}

const cad::Layer* COpenDWGio::LayerZeroOrRecord(bool onLayerZero) const
{
    // Entities on layer 0 take the attributes of m_pLayerZeroTarget when one is set; in model
    // space it is null and the entity's own record is used.
    if (onLayerZero && m_pLayerZeroTarget)
        return m_pLayerZeroTarget;
    return m_pLayerRecord;
}

// Reduces a colour to an index for AciToRGB. By-block takes the stored block colour as it stands;
// by-layer takes the layer's, or 7 when there is no layer.
std::int16_t COpenDWGio::ResolveColorIndex(std::int16_t colour, bool onLayerZero)
{
    if (colour == cad::kColourByBlock)
        return m_byBlockColor;
    if (colour == cad::kColourByLayer) {
        const cad::Layer* layer = LayerZeroOrRecord(onLayerZero);
        colour = layer ? layer->colour : 7;
    }
    // Index 7 is white in the table but is drawn in black here, by way of index 0. A by-layer
    // entity on a layer of colour 7 ends up the same way.
    if (colour == 7)
        return 0;
    return colour;
}

// The full colour as 0xRRGGBB, or -1 for none. It follows the same by-block and by-layer paths as
// ResolveColorIndex. An entity with a plain index of its own gets -1, so its layer's full colour
// does not override that index.
std::int32_t COpenDWGio::ResolveTrueColour(const cad::Entity& entity, bool onLayerZero) const
{
    if (entity.trueColour >= 0)
        return entity.trueColour;
    if (entity.colour == cad::kColourByBlock)
        return m_byBlockTrueColour;
    if (entity.colour == cad::kColourByLayer) {
        const cad::Layer* layer = LayerZeroOrRecord(onLayerZero);
        return layer ? layer->trueColour : -1;
    }
    return -1;
}

const cad::Linetype* COpenDWGio::LayerLinetype(const cad::Layer* layer) const
{
    // A negative or too large index gives null, and the caller then leaves the dash style as it
    // is.
    if (!layer || layer->linetype < 0 || std::size_t(layer->linetype) >= m_pDb->linetypes.size())
        return nullptr;
    return &m_pDb->linetypes[std::size_t(layer->linetype)];
}

const cad::Linetype* COpenDWGio::EntityLinetype(const cad::Entity& entity) const
{
    const bool onLayerZero = IsOnLayerZero(entity);
    if (entity.linetype == cad::kLinetypeByLayer)
        return LayerLinetype(LayerZeroOrRecord(onLayerZero));
    if (entity.linetype == cad::kLinetypeByBlock) {
        // By-block outside a block has no reference to ask, so the layer's linetype is used.
        if (!m_pBlockRef)
            return LayerLinetype(m_pLayerRecord);
        // The reference itself says by-layer: the layer is then m_pLayerZeroTarget, with the
        // entity's record as the fallback.
        if (m_pBlockRef->linetype == cad::kLinetypeByLayer)
            return LayerLinetype(m_pLayerZeroTarget ? m_pLayerZeroTarget : m_pLayerRecord);
        if (m_pBlockRef->linetype >= 0 && std::size_t(m_pBlockRef->linetype) < m_pDb->linetypes.size())
            return &m_pDb->linetypes[std::size_t(m_pBlockRef->linetype)];
        return nullptr;
    }
    if (entity.linetype >= 0 && std::size_t(entity.linetype) < m_pDb->linetypes.size())
        return &m_pDb->linetypes[std::size_t(entity.linetype)];
    return nullptr;
}

// Sets pen and fill from the entity. With keepFill the shape's fill is left alone, and with filled
// it takes the pen's colour. It reads m_pLayerRecord, m_pBlockRef and m_pLayerZeroTarget, so these
// must describe the entity when it is called.
void COpenDWGio::ApplyEntityAttributes(CVQShape& shape, const cad::Entity& entity, bool keepFill, bool filled)
{
    const bool onLayerZero = IsOnLayerZero(entity);
    const std::int16_t index = ResolveColorIndex(entity.colour, onLayerZero);
    PenModel pen = shape.GetPenModel();

    // Line weight, and whether it came from a layer or the default.
    int w = entity.lineweight;
    bool mark = false;
    const auto layerWeight = [](const cad::Layer* layer) { return layer ? int(layer->lineweight) : -3; };
    if (w == cad::kWeightDefault) {
        mark = true;
    } else if (w == cad::kWeightByBlock && m_pBlockRef) {
        // A weight set on the reference itself is used unmarked. If the weight is still negative
        // after the layer has been asked, it becomes 0 and is marked.
        w = m_pBlockRef->lineweight;
        if (w == cad::kWeightByLayer)
            w = layerWeight(m_pLayerZeroTarget ? m_pLayerZeroTarget : m_pLayerRecord);
        if (w < 0) {
            mark = true;
            w = 0;
        }
    } else if (w == cad::kWeightByLayer || w == cad::kWeightByBlock) {
        w = layerWeight(LayerZeroOrRecord(onLayerZero));
        mark = true;
        if (w < 0)
            w = 0;
    }
    const double scaled = double(w) * m_penScale * 0.01;
    // Clamped to 16 bits because DwgLineWeightToPenWidth cuts its argument to that size; a value
    // that is not finite becomes 0 and so the thinnest pen.
    const int weight = std::isfinite(scaled) ? int(std::clamp(scaled, -32768.0, 32767.0)) : 0;
    // The top bit carries the mark beside the width: a width of 5 taken from the layer is stored
    // as 0x85.
    pen.m_widthCode = BYTE(DwgLineWeightToPenWidth(weight) + (mark ? 0x80 : 0));
    // A 2D polyline of one width throughout draws with the pen of that
    // width, as a lightweight polyline does (in place of the line weight's,
    // which our files leave to the default): a width our writer gives a pen
    // as that pen, any other as the lightweight polyline's width gives it.
    if (entity.Type() == cad::EntityType::Polyline2d) {
        const auto& polyline = static_cast<const cad::Polyline2d&>(entity);
        const double width = polyline.vertices.empty() ? 0.0 : polyline.vertices.front().startWidth;
        const bool constant = std::all_of(polyline.vertices.begin(), polyline.vertices.end(), [&](const auto& v) {
            return v.startWidth == width && v.endWidth == width;
        });
        // A polyline without vertices passes the test for one width, but its width of 0 keeps the
        // pen set above.
        if (constant && width > 0.0) {
            const double w = width * m_scale + 0.5;
            const BYTE own = OwnPolylinePenWidth(width * m_scale);
            // A scaled width of 3.98 is within the tolerance and gives pen 4. One of 4.2 is not:
            // 4.7 is cut to 4, which the width steps turn into pen 5. The code is replaced whole,
            // so the mark bit is gone.
            pen.m_widthCode =
                own ? own : DwgLineWeightToPenWidth(std::isfinite(w) ? int(std::clamp(w, -32768.0, 32767.0)) : 0);
        }
    }

    // Dash style from the line type: a dash style of our own by its name,
    // any other from its dashes.
    if (const cad::Linetype* linetype = EntityLinetype(entity); linetype && OwnLinetypeDashStyle(linetype->name) >= 0) {
        // The dash style is in the low four bits of the flags; the high four are kept.
        pen.m_flags = BYTE((pen.m_flags & 0xF0) | OwnLinetypeDashStyle(linetype->name));
    } else if (linetype) {
        const int n = linetype->DashCount();
        const double length = linetype->patternLength;
        const double first = (length > 0.0 && n > 0) ? linetype->dashes.front() : 0.0;
        const double r = length > 0.0 ? first / length : 0.0;
        // The column is the first dash's share of the pattern. A dash of 6 in a pattern of 8 gives
        // 0.75, so column 1, and with two dashes that is style 2. A pattern without length counts
        // as share 0.
        const int column = r < 0.7 ? 0 : r < 0.8 ? 1 : r < 0.9 ? 2 : 3;
        int style = -1;   // unchanged
        if (n == 0)
            style = 0;
        else if (n == 2 || n == 3)
            style = 1 + column;
        else if (n == 4 || n == 5)
            style = 5 + column;
        else if (n == 6 || n == 7)
            style = 9 + column;
        else if (n == 8)
            style = column < 3 ? 13 + column : -1;
        else if (n > 8)
            style = 15;
        // Patterns that fit no style, such as a single dash or eight with a share of 0.9 or more,
        // leave the pen's dash style unchanged.
        if (style >= 0)
            pen.m_flags = BYTE((pen.m_flags & 0xF0) | style);
    }

    // A colour of the entity's own (or its layer's, or its reference's)
    // wins over the index that stands beside it for readers without them.
    const std::int32_t own = ResolveTrueColour(entity, onLayerZero);
    // Red and blue change places on the way from 0xRRGGBB to a COLORREF: 0x112233 becomes
    // 0x332211. Index 255 gets its own grey here, in place of the white the table has for it.
    const COLORREF rgb = own >= 0 ? COLORREF(((own >> 16) & 0xFF) | (own & 0xFF00) | ((own & 0xFF) << 16))
                         : index == 255 ? kGreyOf255
                                        : AciToRGB(index);
    FillModel fill;
    pen.m_kind = kPaintColor;
    pen.m_value = std::int32_t(rgb);
    if (filled) {
        fill.m_kind = kPaintColor;
        fill.m_value = std::int32_t(rgb);
    } else {
        fill.m_kind = kPaintNone;
        fill.m_value = std::int32_t(kPaletteIndexFlag);
    }
    // Comes after the fill is chosen so that it overrides it. The shape is still added to the
    // drawing, with neither pen nor fill; with keepFill its former fill stays.
    if (entity.invisible) {
        fill.m_kind = kPaintNone;
        pen.m_kind = kPaintNone;
        pen.m_value = 0;
    }
    shape.SetPenModel(pen);
    if (!keepFill)
        shape.SetFillModel(fill);
}

// Reports each kind once per import. The id is noted before the host is asked, so later entities
// of the kind pass silently.
void COpenDWGio::ReportUnsupportedObject(UINT id)
{
    if (!m_bShowUnsupported)
        return;
    if (std::find(m_reportedIds.begin(), m_reportedIds.end(), id) != m_reportedIds.end())
        return;
    m_reportedIds.push_back(id);
    ReportUnsupported(LoadQString(id));
}

void COpenDWGio::ReportUnsupportedKind(const std::string& name)
{
    // Both spellings share one id, so a drawing that holds both gets a single report. Kinds
    // without an id are remembered by name instead.
    if (name == "MULTILEADER" || name == "MLEADER") {
        ReportUnsupportedObject(kUnsupportedMultileader);
        return;
    }
    if (name == "SHAPE") {
        ReportUnsupportedObject(kUnsupportedShape);
        return;
    }
    if (!m_bShowUnsupported)
        return;
    if (std::find(m_reportedNames.begin(), m_reportedNames.end(), name) != m_reportedNames.end())
        return;
    m_reportedNames.push_back(name);
    ReportUnsupported(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

void COpenDWGio::ReportUnsupported(const QString& kind)
{
    const QString message = LoadQString(kUnsupportedMessage).replace(QLatin1String("%s"), kind);
    switch (m_host.ReportUnsupported(message)) {
    case DwgImportHost::UnsupportedAnswer::Continue:
        break;
    case DwgImportHost::UnsupportedAnswer::ContinueWithoutReports:
        // Ends the reports for the rest of this import, while the conversion goes on.
        m_bShowUnsupported = 0;
        break;
    case DwgImportHost::UnsupportedAnswer::StopReading:
        // Stopping works like a cancel: the entity loop ends and Import discards the shapes
        // gathered so far.
        m_abort = true;
        break;
    }
}

// Gives how many of the file's units make a foot, or a metre when metric is set: code 1 gives 12
// per foot and code 4 gives 1000 per metre. An unlisted code returns false and leaves both outputs
// untouched, so the caller must set them itself.
bool DeclaredUnitSize(int insUnits, double& units, bool& metric)
{
    struct Unit {
        int code;
        double count;
        bool metric;
    };
    static constexpr Unit kUnits[] = {
        {1, 12.0, false},    {2, 1.0, false},       {3, 1.0 / 5280.0, false}, {8, 12e6, false},
        {9, 12000.0, false}, {10, 1.0 / 3.0, false}, {4, 1000.0, true},        {5, 100.0, true},
        {6, 1.0, true},      {7, 0.001, true},      {11, 1e10, true},         {12, 1e9, true},
        {13, 1e6, true},     {14, 10.0, true},      {15, 0.1, true},          {16, 0.01, true},
    };
    for (const Unit& u : kUnits) {
        if (u.code == insUnits) {
            units = u.count;
            metric = u.metric;
            return true;
        }
    }
    return false;
}

namespace {

// The first step of a DXF file read: a megabyte, doubled at each step after.
constexpr unsigned long long kDxfFirstStep = 1ull << 20;

} // namespace

// Returns 1 when the drawing was imported, 0 on failure and -1 when it was stopped, as ImportDWG
// does.
int ImportDwgFile(CSolvaneDoc& doc, const QString& path, double unitSize, bool metric, DwgImportHost& host,
                  FileProblem& problem, const DwgReaderSetup* dwgReader, const COpenDWGio::UnitsQuestion& askUnits)
{
    // The first bytes say whether it is a DWG the reader can take; the
    // helper reads the file itself.
    QByteArray head;
    const auto first = [](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        // A file shorter than the head is read whole.
        return std::min<unsigned long long>(ends.size, kDwgHeadSize);
    };
    if (!ReadWholeFile(path, head, problem, first, kDwgHeadSize, 0))
        return 0;
    const DwgReaderSetup setup = dwgReader ? *dwgReader : FindDwgReader();
    // The lambda holds references to locals, which is fine as ImportDWG calls it before it
    // returns.
    return ImportDWG(
        doc, [&](cad::ProgressMeter& meter) { return ReadDwg(path, FileBytes(head), setup, cad::Limits{}, &meter); },
        unitSize, metric, host, problem, askUnits);
}

int ImportDxfFile(CSolvaneDoc& doc, const QString& path, double unitSize, bool metric, DwgImportHost& host,
                  FileProblem& problem, const COpenDWGio::UnitsQuestion& askUnits)
{
    QByteArray bytes;
    // A DXF file is read as far as its end marker, in steps that double what
    // was seen: nothing after the marker is read, and a line longer than any
    // value stops the reading where it is met.
    const auto toItsEnd = [](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        // Tells DxfReadExtent whether more bytes could still follow what it sees.
        const bool whole = ends.head.size() >= ends.size;
        if (const std::optional<std::size_t> extent = DxfReadExtent(ends.head, whole, cad::Limits{}))
            return *extent;
        // A file of 5 MB whose end is not met is read to 1, 2, 4 and then 5 MB. The lower bound
        // gives the first step a size while the head is still empty.
        return std::min<unsigned long long>(ends.size,
                                            std::max<unsigned long long>(2 * ends.head.size(), kDxfFirstStep));
    };
    if (!ReadWholeFile(path, bytes, problem, toItsEnd, kDxfFirstStep, 0))
        return 0;
    return ImportDWG(
        doc, [&bytes](cad::ProgressMeter& meter) { return ReadDxf(FileBytes(bytes), cad::Limits{}, &meter); },
        unitSize, metric, host, problem, askUnits);
}

// Common end of both imports: runs the importer, moves the shapes to the origin and sizes the page
// grid. The units given here are replaced by the answer if askUnits is set.
int ImportDWG(CSolvaneDoc& doc, const COpenDWGio::DatabaseReader& read, double unitSize, bool metric,
              DwgImportHost& host, FileProblem& problem, const COpenDWGio::UnitsQuestion& askUnits)
{
    COpenDWGio io(doc, host);
    io.m_unitSize = unitSize;
    io.m_bMetric = metric ? 1 : 0;
    io.m_askUnits = askUnits;
    if (!io.Import(read, problem))
        return io.IsAborted() ? -1 : 0;

    // The drawing's extents, clamped: nothing is moved by more than a unit
    // leftward or upward, and the page count stops at 4096 units.
    LongRect r;
    doc.GetExtents(r, false);
    // To whole units of the 16.16 format. For positive values an exact half goes down: 0x18000
    // (1.5) gives 1 and 0x18001 gives 2.
    const auto rounded = [](std::int64_t v) {
        const std::int64_t x = v >= 0 ? v + 0x7FFF : v - 0x7FFF;
        return x & ~std::int64_t(0xFFFF);
    };
    std::int64_t left = r.left;
    std::int64_t top = r.top;
    std::int64_t right = r.right;
    std::int64_t bottom = r.bottom;
    if (rounded(left) < -0x10000)
        left = -0x10000;
    if (rounded(top) < -0x10000)
        top = -0x10000;
    if (rounded(right) > 0x10000000)
        right = 0x10000000;
    if (rounded(bottom) > 0x10000000)
        bottom = 0x10000000;
    if (right >= left || bottom >= top) {
        // The limits above matter here too: the lowest 32-bit value has no positive counterpart in
        // a Fixed, but left and top are no lower than -0x10000 by now.
        doc.OffsetAllShapes(LongPoint{Fixed(-left), Fixed(-top)});
        const auto whole = [&rounded](std::int64_t v) { return rounded(v) >> 16; };
        // At least 1, to keep a page size of zero out of the divisions below.
        const std::int64_t width = std::max(doc.PageWidth(), 1);
        const std::int64_t height = std::max(doc.PageHeight(), 1);
        // Never more pages than the drawing area holds.
        const std::int64_t across = (whole(right) - whole(left)) / width + 1;
        const std::int64_t down = (whole(bottom) - whole(top)) / height + 1;
        doc.SetPageGrid(int(std::clamp<std::int64_t>(across, 1, CSolvaneDoc::kMaxDrawingWidth / width + 1)), int(std::clamp<std::int64_t>(down, 1, CSolvaneDoc::kMaxDrawingHeight / height + 1)));
    }
    // Reached only when the import succeeded; a failed or stopped one returned above without
    // marking the document as modified.
    doc.UpdateAllViews(nullptr, kHintPageGrid, nullptr);
    doc.LimitZoomToDrawingSize();
    doc.SetLayersDrawable(1);
    doc.UpdateAllViews(nullptr, kHintAttributes, nullptr);
    doc.SetModifiedFlag();
    return 1;
}

// A drawing length in 16.16 with a half added for rounding: 1.0 gives 65536. NaN gives 0, and
// values beyond the range stop at its ends, so 40000 gives 2147483647; converting them unclamped
// would be undefined.
Fixed ImportFixed(double v)
{
    const double f = v * 65536.0 + 0.5;
    if (!(f == f))
        return 0;
    return Fixed(std::clamp(f, -2147483648.0, 2147483647.0));
}
