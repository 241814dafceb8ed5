// The DXF writer: the file around the objects' entities.

#include "formats/dxf/DxfWriter.h"

#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "exchange/DxfReader.h"
#include "formats/dxf/DxfOutput.h"
#include "formats/dxf/DxfShapeWriter.h"
#include "formats/dxf/OpenDWGio.h"
#include "model/ShapeVisitor.h"
#include "model/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/AtomicSave.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Writes a document out as a DXF text file. WriteDXF first works out the file's form (code page
// and layer names) in one pass over the layers and shapes, then writes the header, tables, blocks
// and entities in that order and closes with EOF. The sections share that form, so a layer has the
// same name in the header, the layer table and the entities. Shapes write themselves through a
// visitor that is given the file, layer name, extents and units. Saving to a path goes through an
// atomic save that reads the result back with the importer's DXF reader.
constexpr double kMetricUnitsPerInch = 71.1047988;
constexpr double kDecimalFeetUnitsPerInch = 71.66666666666667;
constexpr double kPointsPerInch = 72.0;

// The extents every coordinate is measured from: those of the objects'
// geometry, or a point at the origin for a drawing without objects.
LongRect DrawingExtents(const CSolvaneDoc& doc)
{
    LongRect r;
    doc.GetExtents(r, true);
    // An inverted rectangle is how an empty drawing shows itself here; without this the header
    // would write a negative size.
    if (r.right < r.left || r.bottom < r.top)
        return LongRect{0, 0, 0, 0};
    return r;
}

// The resolution handed to the objects: drawing units per inch, or per
// millimetre (one tenth of the code) without English units.
int ResolutionValue(const CSolvaneDoc& doc)
{
    // Worked in 64 bits and then clamped, since the product can pass the int range. 6554 is 65536
    // / 10 rounded up: a resolution code of 100 gives 6553600 with English units and 655400, about
    // 10.0 in 16.16, without.
    const std::int64_t v = doc.EnglishUnits() ? std::int64_t(doc.Resolution()) * 65536
                                              : std::int64_t(doc.Resolution()) * 6554;
    return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// What the drawing's texts need of the file's code page: the characters of
// every text, and of every dimension's label, groups' members included.
class TextNeeds final : public ShapeVisitor {
public:
    // Keeps a reference, so the needs must outlive the visitor; what each visited shape adds piles
    // up in the same object.
    explicit TextNeeds(DxfCharacterNeeds& needs) : m_needs(needs) {}

    bool VisitGroup(const CVQGroupShape& group) override
    {
        // Members are visited with this same visitor, so groups inside groups are covered by
        // recursion.
        for (const CVQShape* member : group.GetMembers())
            member->Accept(*this);
        return true;
    }
    bool VisitText(const CVQText& text) override
    {
        CString run;
        CStyledTextStyle style;
        bool lineBreak = false;
        // GetStyleRun moves pos on to the next run and sets it to -1 after the last. The loop also
        // ends as soon as both kinds of characters have been met, as later runs could add nothing.
        for (int pos = text.GetBody().FirstCharIndex(); pos != -1 && !(m_needs.japanese && m_needs.western);) {
            text.GetBody().GetStyleRun(pos, run, style, lineBreak);
            m_needs.Add(run, CodePage::OfCharSet(style.m_font.lfCharSet));
        }
        return true;
    }
    bool VisitDimStr(const CVQDimStr& label) override
    {
        // Made and drawn in the system code page.
        const int codePage = CodePage::System();
        m_needs.Add(label.m_value, codePage);
        m_needs.Add(label.m_tolerance1, codePage);
        m_needs.Add(label.m_tolerance2, codePage);
        return true;
    }
    bool VisitAssocDim(const CVQAssocDim& dim) override
    {
        // A dimension may have no label; it then adds nothing.
        if (dim.GetDimStr())
            dim.GetDimStr()->Accept(*this);
        return true;
    }

private:
    DxfCharacterNeeds& m_needs;
};

const CLayer& ActiveLayer(const CSolvaneDoc& doc)
{
    // Refuses a negative index, one past the last layer and an empty slot, so the reference
    // returned is to a real layer.
    if (doc.ActiveLayerIndex() < 0 || doc.ActiveLayerIndex() >= doc.GetLayerCount() || !doc.GetLayer(doc.ActiveLayerIndex()))
        throw CInvalidArgException();
    return *doc.GetLayer(doc.ActiveLayerIndex());
}

} // namespace

// Lengths in drawing units are divided by this. With a unit code outside the special ones, 144
// points come out as 2.0 in the file.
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

// Must run before any section is written, because the names and the code page both depend on the
// whole drawing. The names are converted only after the code page has been chosen.
DxfFileForm DxfFormOf(const CSolvaneDoc& doc)
{
    std::vector<CString> names;
    names.reserve(size_t(std::max(doc.GetLayerCount(), 0)));
    DxfCharacterNeeds nameNeeds;
    DxfCharacterNeeds textNeeds;
    TextNeeds probe(textNeeds);
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const CLayer* layer = doc.GetLayer(i);
        // An empty slot still gets a name, an empty one, so that layerNames keeps the same indexes
        // as the document's layers.
        names.push_back(layer ? layer->m_name : CString());
        if (layer) {
            nameNeeds.Add(QString::fromUtf8(layer->m_name.data(), qsizetype(layer->m_name.size())));
            for (const CVQShape* shape : layer->m_shapes) {
                // Leaves the shape loop alone: once a text needs Japanese no more shapes are
                // probed, but the names of the remaining layers are still gathered.
                if (textNeeds.japanese)
                    break;
                shape->Accept(probe);
            }
        }
    }
    DxfFileForm form;
    form.codePage = DxfChooseCodePage(nameNeeds, textNeeds);
    form.layerNames = DxfLayerNames(names, form.codePage);
    return form;
}

void WriteDXFHeader(const CSolvaneDoc& doc, const DxfFileForm& form, CFile& file)
{
    // Called for its check alone: a bad active layer throws here, before a byte of the header is
    // written.
    ActiveLayer(doc);
    const LongRect extents = DrawingExtents(doc);
    const double unitsPerInch = DxfUnitsPerInch(doc.UnitCode());
    DxfString(file, 0, GetDxfName(196, 1));
    DxfString(file, 2, GetDxfName(195, 1));
    DxfString(file, 999, "Tovrine 4.0");
    DxfString(file, 9, GetDxfName(101, 1));
    DxfString(file, 1, "AC1006");
    // The code page the strings are written in: the one the drawing's
    // layer names and texts need (DxfFormOf), whatever the interface, so
    // that a Japanese drawing exported under English keeps its characters
    // as themselves (an escape takes seven bytes, and readers take a
    // string of a limited length) and a Western one its accents and signs.
    DxfString(file, 9, "$DWGCODEPAGE");
    DxfString(file, 3, DxfCodePageName(form.codePage));
    DxfString(file, 9, GetDxfName(110, 1));
    DxfString(file, 8, form.layerNames.at(size_t(doc.ActiveLayerIndex())));
    DxfString(file, 9, GetDxfName(148, 1));
    DxfReal(file, 10, 0.0);
    DxfReal(file, 20, 0.0);
    DxfString(file, 9, GetDxfName(147, 1));
    // Widened before subtracting, as the difference of two 32-bit edges can overflow. An extent of
    // 0x480000 is 72.0 points, which at 72 units per inch is written as 1.0.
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

// One record for each dash style, numbered by its place in the dash table. The import finds the
// style again from the two digits at the end of the name, so the numbering here and
// OwnLinetypeDashStyle must agree.
void WriteDXFLinetypeTable(const CSolvaneDoc& doc, CFile& file)
{
    const std::string_view ltype = GetDxfName(505, 2);
    DxfString(file, 0, GetDxfName(509, 2));
    DxfString(file, 2, ltype);
    DxfInt(file, 70, 16);
    for (int i = 0; i < kDashStyleCount; ++i) {
        const DashStyle& style = doc.Tables().m_dashTable[size_t(i)];
        // The stored count is held to the array's size, so a larger count cannot read past the
        // lengths.
        const int n = std::min<int>(style.count, int(style.lengths.size()));
        int total = 0;
        for (int j = 0; j < n; ++j)
            total += style.lengths[size_t(j)];
        DxfString(file, 0, ltype);
        if (i == 0) {
            DxfString(file, 2, GetDxfName(701, 5));
        } else {
            // Two digits with a leading zero: style 7 ends in 07 and style 12 in 12. Style 0, the
            // solid line, takes the fixed name above, which the layer table uses too.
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
            // Dash lengths are divided by 72 whatever the document's unit code. Lengths 6 and 3
            // become 0.0833 for the dash and -0.0417 for the gap, while the total written above
            // stays the plain sum, 0.125.
            const double length = style.lengths[size_t(j)] / kPointsPerInch;
            DxfReal(file, 49, j % 2 == 0 ? length : -length);
        }
    }
    DxfString(file, 0, GetDxfName(504, 2));
}

void WriteDXFLayerTable(const CSolvaneDoc& doc, const DxfFileForm& form, CFile& file)
{
    DxfString(file, 0, GetDxfName(509, 2));
    DxfString(file, 2, GetDxfName(506, 2));
    DxfInt(file, 70, doc.GetLayerCount());
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        DxfString(file, 0, GetDxfName(506, 2));
        // The names come from the form and not from the layers, so they match the ones the
        // entities carry; at() throws if the form was made for fewer layers.
        DxfString(file, 2, form.layerNames.at(size_t(i)));
        DxfInt(file, 70, 0);
        DxfInt(file, 62, 7);
        DxfString(file, 6, GetDxfName(701, 5));
    }
    DxfString(file, 0, GetDxfName(504, 2));
}

void WriteDXFTables(const CSolvaneDoc& doc, const DxfFileForm& form, CFile& file)
{
    DxfString(file, 0, GetDxfName(507, 2));
    DxfString(file, 2, GetDxfName(510, 2));
    WriteDXFLinetypeTable(doc, file);
    WriteDXFLayerTable(doc, form, file);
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
    // One less than the array's size, so the string's closing null byte stays out of the file.
    file.Write(kStyleTable, UINT(sizeof kStyleTable - 1));
    DxfString(file, 0, GetDxfName(503, 2));
}

void WriteDXFBlocks(const CSolvaneDoc&, CFile& file)
{
    // The section is opened and closed with nothing between.
    DxfString(file, 0, GetDxfName(624, 4));
    DxfString(file, 2, GetDxfName(621, 4));
    DxfString(file, 0, GetDxfName(622, 4));
}

void WriteDXFEntities(const CSolvaneDoc& doc, const DxfFileForm& form, CFile& file)
{
    DxfString(file, 0, GetDxfName(624, 4));
    DxfString(file, 2, GetDxfName(623, 4));
    const double unitsPerInch = DxfUnitsPerInch(doc.UnitCode());
    const LongRect extents = DrawingExtents(doc);
    const int resolution = ResolutionValue(doc);
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const CLayer* layer = doc.GetLayer(i);
        // Skipped layers still count in i, which keeps the index into layerNames right.
        if (!layer || layer->m_shapes.GetSize() == 0)
            continue;
        const CString& name = form.layerNames.at(size_t(i));
        const DxfContext context{file,       name, extents, unitsPerInch, doc.ZoomLevel(), resolution,
                                 doc.Tables().m_palette, form.codePage};
        // One writer per layer, because the context it is built on carries the layer's name.
        DxfShapeWriter writer(context);
        for (const CVQShape* shape : layer->m_shapes)
            shape->Accept(writer);
    }
    DxfString(file, 0, GetDxfName(622, 4));
}

void WriteDXF(const CSolvaneDoc& doc, CFile& file)
{
    // Checked before the form is worked out, so a document without a valid active layer fails
    // before its shapes are walked.
    ActiveLayer(doc);
    const DxfFileForm form = DxfFormOf(doc);
    WriteDXFHeader(doc, form, file);
    WriteDXFTables(doc, form, file);
    WriteDXFBlocks(doc, file);
    WriteDXFEntities(doc, form, file);
    DxfString(file, 0, "EOF");
}

// An import error is turned into the same problem an import would report, and a reader that
// returns nothing gives a problem without a named cause. Other exceptions are not caught here.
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
    // The lambda fills the temporary file and DXFReadsBack judges the bytes written; both get the
    // problem's cause out through the same FileProblem type.
    return SaveFileAtomically(path, problem, [&](CFile& file) { WriteDXF(doc, file); }, DXFReadsBack);
}
