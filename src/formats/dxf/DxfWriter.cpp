// The DXF writer: the file around the objects' entities.

#include "formats/dxf/DxfWriter.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/DxfOutput.h"
#include "formats/dxf/DxfShapeWriter.h"
#include "formats/dxf/OpenDWGio.h"
#include "exchange/DxfReader.h"
#include "model/VQShape.h"
#include "platform/AtomicSave.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr double kMetricUnitsPerInch = 71.1047988;
constexpr double kDecimalFeetUnitsPerInch = 71.66666666666667;
constexpr double kPointsPerInch = 72.0;

// The extents every coordinate is measured from: those of the objects'
// geometry, or a point at the origin for a drawing without objects.
LongRect DrawingExtents(const CSolvaneDoc& doc)
{
    LongRect r;
    doc.GetExtents(r, true);
    if (r.right < r.left || r.bottom < r.top)
        return LongRect{0, 0, 0, 0};
    return r;
}

// The resolution handed to the objects: drawing units per inch, or per
// millimetre (one tenth of the code) without English units.
int ResolutionValue(const CSolvaneDoc& doc)
{
    const std::int64_t v = doc.EnglishUnits() ? std::int64_t(doc.Resolution()) * 65536
                                              : std::int64_t(doc.Resolution()) * 6554;
    return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

const CLayer& ActiveLayer(const CSolvaneDoc& doc)
{
    if (doc.ActiveLayerIndex() < 0 || doc.ActiveLayerIndex() >= doc.GetLayerCount() || !doc.GetLayer(doc.ActiveLayerIndex()))
        throw CInvalidArgException();
    return *doc.GetLayer(doc.ActiveLayerIndex());
}

} // namespace

double DxfUnitsPerInch(int unitCode)
{
    if (unitCode >= 0 && unitCode <= 3)
        return kMetricUnitsPerInch;
    if (unitCode == 16386)
        return kDecimalFeetUnitsPerInch;
    return kPointsPerInch;
}

std::string_view DxfCodePageName(int codePage)
{
    return codePage == CodePage::Japanese ? "ANSI_932" : "ANSI_1252";
}

void WriteDXFHeader(const CSolvaneDoc& doc, CFile& file)
{
    const CLayer& active = ActiveLayer(doc);
    const LongRect extents = DrawingExtents(doc);
    const double unitsPerInch = DxfUnitsPerInch(doc.UnitCode());
    DxfString(file, 0, GetDxfName(196, 1));
    DxfString(file, 2, GetDxfName(195, 1));
    DxfString(file, 999, "Tovrine 4.0");
    DxfString(file, 9, GetDxfName(101, 1));
    DxfString(file, 1, "AC1006");
    // The code page the strings are written in: the interface's. A drawing's
    // texts are mostly made under the interface it is exported from, so
    // they go as they stand; a text made under the other language, and
    // layer names, are converted to it and escaped (\U+XXXX) where it has
    // no form for a character. A fixed Japanese code page would send every
    // Western text's accents and signs ("m\u00b2", "\u00b0") through escapes
    // that older readers show raw.
    DxfString(file, 9, "$DWGCODEPAGE");
    DxfString(file, 3, DxfCodePageName(CodePage::System()));
    DxfString(file, 9, GetDxfName(110, 1));
    DxfString(file, 8, DxfLayerName(active.m_name));
    DxfString(file, 9, GetDxfName(148, 1));
    DxfReal(file, 10, 0.0);
    DxfReal(file, 20, 0.0);
    DxfString(file, 9, GetDxfName(147, 1));
    DxfReal(file, 10, double(std::int64_t(extents.right) - extents.left) / 65536.0 / unitsPerInch);
    DxfReal(file, 20, double(std::int64_t(extents.bottom) - extents.top) / 65536.0 / unitsPerInch);
    // The unit the drawing is written in: inches of the paper drawing, so
    // that a reader (this program's import too) takes it at its size.
    DxfString(file, 9, "$INSUNITS");
    DxfInt(file, 70, 1);   // inches
    DxfString(file, 9, "$MEASUREMENT");
    DxfInt(file, 70, 0);   // English units
    DxfString(file, 0, GetDxfName(194, 1));
}

void WriteDXFLinetypeTable(const CSolvaneDoc& doc, CFile& file)
{
    const std::string_view ltype = GetDxfName(505, 2);
    DxfString(file, 0, GetDxfName(509, 2));
    DxfString(file, 2, ltype);
    DxfInt(file, 70, 16);
    for (int i = 0; i < kDashStyleCount; ++i) {
        const DashStyle& style = doc.Tables().m_dashTable[size_t(i)];
        const int n = std::min<int>(style.count, int(style.lengths.size()));
        int total = 0;
        for (int j = 0; j < n; ++j)
            total += style.lengths[size_t(j)];
        DxfString(file, 0, ltype);
        if (i == 0) {
            DxfString(file, 2, GetDxfName(701, 5));
        } else {
            CString name(ltype);
            name += char('0' + i / 10);
            name += char('0' + i % 10);
            DxfString(file, 2, name);
        }
        DxfInt(file, 70, 64);
        DxfString(file, 3, i == 0 ? "Solid Line" : "CUSTOM");
        DxfInt(file, 72, 65);
        DxfInt(file, 73, n);
        DxfReal(file, 40, total / kPointsPerInch);
        // Dashes positive, gaps negative.
        for (int j = 0; j < n; ++j) {
            const double length = style.lengths[size_t(j)] / kPointsPerInch;
            DxfReal(file, 49, j % 2 == 0 ? length : -length);
        }
    }
    DxfString(file, 0, GetDxfName(504, 2));
}

void WriteDXFLayerTable(const CSolvaneDoc& doc, CFile& file)
{
    DxfString(file, 0, GetDxfName(509, 2));
    DxfString(file, 2, GetDxfName(506, 2));
    DxfInt(file, 70, doc.GetLayerCount());
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const CLayer* layer = doc.GetLayer(i);
        DxfString(file, 0, GetDxfName(506, 2));
        DxfString(file, 2, layer ? DxfLayerName(layer->m_name) : CString());
        DxfInt(file, 70, 0);
        DxfInt(file, 62, 7);
        DxfString(file, 6, GetDxfName(701, 5));
    }
    DxfString(file, 0, GetDxfName(504, 2));
}

void WriteDXFTables(const CSolvaneDoc& doc, CFile& file)
{
    DxfString(file, 0, GetDxfName(507, 2));
    DxfString(file, 2, GetDxfName(510, 2));
    WriteDXFLinetypeTable(doc, file);
    WriteDXFLayerTable(doc, file);
    // The one text style, as fixed text.
    static constexpr char kStyleTable[] =
        "  0\r\nTABLE\r\n"
        "  2\r\nSTYLE\r\n"
        "  5\r\n17F09\r\n"
        "100\r\nAcDbSymbolTable\r\n"
        " 70\r\n     1\r\n"
        "  0\r\nSTYLE\r\n"
        "  5\r\n17F17\r\n"
        "100\r\nAcDbSymbolTableRecord\r\n"
        "100\r\nAcDbTextStyleTableRecord\r\n"
        "  2\r\nSTANDARD\r\n"
        " 70\r\n     0\r\n"
        " 40\r\n0.0\r\n"
        " 41\r\n1.0\r\n"
        " 50\r\n0.0\r\n"
        " 71\r\n     0\r\n"
        " 42\r\n8.0\r\n"
        "  3\r\ntxt\r\n"
        "  4\r\nBIGFONT\r\n"
        "  0\r\nENDTAB\r\n";
    file.Write(kStyleTable, UINT(sizeof kStyleTable - 1));
    DxfString(file, 0, GetDxfName(503, 2));
}

void WriteDXFBlocks(const CSolvaneDoc&, CFile& file)
{
    DxfString(file, 0, GetDxfName(624, 4));
    DxfString(file, 2, GetDxfName(621, 4));
    DxfString(file, 0, GetDxfName(622, 4));
}

void WriteDXFEntities(const CSolvaneDoc& doc, CFile& file)
{
    DxfString(file, 0, GetDxfName(624, 4));
    DxfString(file, 2, GetDxfName(623, 4));
    const double unitsPerInch = DxfUnitsPerInch(doc.UnitCode());
    const LongRect extents = DrawingExtents(doc);
    const int resolution = ResolutionValue(doc);
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const CLayer* layer = doc.GetLayer(i);
        if (!layer || layer->m_shapes.GetSize() == 0)
            continue;
        const CString name = DxfLayerName(layer->m_name);
        const DxfContext context{file, name, extents, unitsPerInch, doc.ZoomLevel(), resolution, doc.Tables().m_palette};
        DxfShapeWriter writer(context);
        for (const CVQShape* shape : layer->m_shapes)
            shape->Accept(writer);
    }
    DxfString(file, 0, GetDxfName(622, 4));
}

void WriteDXF(const CSolvaneDoc& doc, CFile& file)
{
    WriteDXFHeader(doc, file);
    WriteDXFTables(doc, file);
    WriteDXFBlocks(doc, file);
    WriteDXFEntities(doc, file);
    DxfString(file, 0, "EOF");
}

bool DXFReadsBack(std::span<const unsigned char> bytes, FileProblem& problem)
{
    try {
        if (ReadDxf(bytes))
            return true;
        problem = FileProblem();
    } catch (const cad::ImportError& e) {
        problem = FileProblemOfImport(e);
    }
    return false;
}

bool WriteDXFFile(const CSolvaneDoc& doc, const QString& path, FileProblem& problem)
{
    return SaveFileAtomically(path, problem, [&](CFile& file) { WriteDXF(doc, file); }, DXFReadsBack);
}
