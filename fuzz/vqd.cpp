// Reads arbitrary bytes as a .vqd drawing. Whatever the bytes, the read
// must end in a drawing or a refusal, with nothing leaked or freed twice,
// and a refused file must leave the document as it was (all of it, as the
// archive form holds it). What reads must write, and that file must read
// again to as many layers and objects.
//
// SOLVANE_WRITE_SEEDS=<folder> writes seed drawings into that folder and
// exits.

#include "FuzzGuiApp.h"
#include "SanitizerOptions.h"
#include "FuzzDrawing.h"

#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "formats/classic/ClassicBytes.h"
#include "formats/vqd/VqdFile.h"
#include "formats/vqd/VqdRecords.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/BitmapTable.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Saves the drawing into a memory file that lives for this call and hands back the bytes on their
// own, so they outlast the file. Nothing is caught here: what WriteVQD throws goes on to the
// caller.
QByteArray Write(CSolvaneDoc& doc)
{
    CMemFile file;
    WriteVQD(doc, file);
    return file.Detach();
}

// The problem record is dropped on return, so callers learn whether the read succeeded but not why
// it was refused.
bool Read(CSolvaneDoc& doc, const BYTE* data, std::size_t size)
{
    FileProblem problem;
    return ReadVQD(doc, std::span<const BYTE>(data, size), false, problem);
}

// Turns whole units into coordinates with 16 fraction bits: P(10, 5) is (655360, 327680). The
// product is made in int, so arguments must stay within -32768 to 32767.
LongPoint P(int x, int y)
{
    return LongPoint{x * 0x10000, y * 0x10000};
}

// Fills one document with plain shapes, two link vertices, a hidden layer, a saved view, a report
// and a field name, so a single file takes in many kinds of content. OnNewDocument has to come
// first, as the next line relies on layer 0.
void MakeDrawing(CSolvaneDoc& doc)
{
    doc.OnNewDocument(nullptr);
    CLayer* layer = doc.GetLayer(0);
    auto* line = new CVQLineShape(P(0, 0), P(10, 5), 0);
    // The loop gives a zigzag: (0, 0), (3, 5), (6, 0), (9, 5).
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolySpline, 4, true);
    for (int i = 0; i < 4; ++i)
        polygon->SetShapePoint(i, P(i * 3, (i % 2) * 5));
    auto* cubic = new CVQCubicShape(3, false);
    for (int i = 0; i < 3; ++i)
        cubic->SetShapePoint(i, P(i * 4, i % 2));
    auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
    // The corners go round the rectangle in order, not row by row.
    const LongPoint corners[] = {P(0, 0), P(4, 0), P(4, 4), P(0, 4)};
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, corners[i]);
    // Point 0 is the centre and point 1 lies 3 units to its right, so the radius is 3.
    auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
    circle->SetShapePoint(0, P(5, 5));
    circle->SetShapePoint(1, P(8, 5));
    // Both ends lie 4 units from the centre in point 0, a quarter turn apart.
    auto* arc = new CVQArcShape(CVQArcShape::kRadial);
    arc->SetShapePoint(0, P(0, 0));
    arc->SetShapePoint(1, P(4, 0));
    arc->SetShapePoint(2, P(0, 4));
    ParallelAttr attr{kPaintColor};
    auto* parallel = new CVQParallelLine(P(0, 0), P(9, 0), attr);
    // The two lines are given to the group alone. They must not be added to the layer below as
    // well, or they would stand in two places.
    auto* group = new CVQGroupShape(std::vector<CVQShape*>{new CVQLineShape(P(1, 1), P(2, 2), 0),
                                                           new CVQLineShape(P(3, 3), P(4, 4), 0)});
    // The image is 4 by 4 pixels, while its place in the drawing is 4 by 4 units, 262144 each way.
    // The Dib is moved into the table and must not be used afterwards.
    Dib image = Dib::Create(4, 4, 8);
    auto* bitmap = new CVQBitmap(RECT{0, 0, 4, 4}, LongRect{0, 0, P(4, 4).x, P(4, 4).y}, BitmapTable::Add(std::move(image)));
    CVQShape::InfoArray info;
    // A byte above 127 puts text outside ASCII through the file. The space also ends the hex
    // escape, which would otherwise swallow the digits after it.
    info[0] = "\xD8 12";
    line->SetInfoArray(info);
    // The casts give the braced list one element type, without which the loop would not compile.
    // Extents are brought up to date before a shape joins the layer, once its points are set.
    for (CVQShape* shape : {static_cast<CVQShape*>(line), static_cast<CVQShape*>(polygon),
                            static_cast<CVQShape*>(cubic), static_cast<CVQShape*>(rect),
                            static_cast<CVQShape*>(circle), static_cast<CVQShape*>(arc),
                            static_cast<CVQShape*>(parallel), static_cast<CVQShape*>(group),
                            static_cast<CVQShape*>(bitmap)}) {
        shape->UpdateExtents();
        layer->m_shapes.Add(shape);
    }
    // The vertices go straight into the list, so the layer's last key is set by hand to the number
    // they both carry.
    layer->m_links.AddTail(new CLinkVertex(1, line, 0));
    layer->m_links.AddTail(new CLinkVertex(1, rect, 0));
    layer->m_lastLinkKey = 1;
    doc.AddLayer("Notes")->m_hidden = 1;
    auto* view = new CSavedView;
    view->m_name = "North";
    // Inserting at the current count puts the view at the end.
    doc.InsertSavedView(doc.SavedViews().size(), view);
    auto* report = new CVQReport;
    report->m_name = "Doors";
    doc.AppendReport(report);
    doc.SetFieldName(1, "Cost");
}

// Dimensions (one with a label, one linked to the line it measures), a
// dimension line with its text, an area label, a compound outline and a
// text of two runs.
void MakeAnnotated(CSolvaneDoc& doc)
{
    // As in MakeDrawing, the new document must exist before layer 0 is asked for.
    doc.OnNewDocument(nullptr);
    CLayer* layer = doc.GetLayer(0);
    DimStandard standard;
    standard.Init(0);
    DimFormat format;
    format.Init(DimFormat::kLinear, 0);
    format.m_showLabel = true;
    format.m_label = "Wall";
    format.m_roundOff = 3;
    auto* measured = new CVQLineShape(P(0, 0), P(20, 0), 0);
    // The first two points are the ends of the measured line, (0, 0) and (20, 0). The third sits
    // halfway along and 4 units off it.
    auto* linear = new CVQLineDim(standard, format, 3, 9, CVQLineDim::kParallel, 0);
    linear->SetShapePoint(0, P(0, 0));
    linear->SetShapePoint(1, P(20, 0));
    linear->SetShapePoint(2, P(10, 4));
    DimFormat radial;
    radial.Init(DimFormat::kRadial, 0);
    // The centre is (40, 0) and the length 5 units, or 327680. The last point, (48, 6), is 10
    // units from the centre, so it falls outside the circle.
    auto* diameter = new CVQRadialDim(standard, radial, 2, 7, CVQRadialDim::kDiameter, P(40, 0), 5 * 0x10000, P(48, 6));
    auto* mark = new CVQCenterDim(standard, radial, P(40, 0), 4 * 0x10000, 2 * 0x10000);
    auto* dimLine = new CVQDimLine(P(0, 20), P(10, 20), CVQDimLine::kAbove);
    // Label and line refer to each other: the text gets the line in its constructor, and
    // SetAttachedLabel makes the way back. The area and its rectangle below are tied in the same
    // way.
    auto* dimText = new CVQDimStr(true, dimLine);
    dimText->m_value = "10";
    dimLine->SetAttachedLabel(dimText);
    auto* owner = new CVQRectangle(CVQRectangle::kCornerDrawn);
    const LongPoint corners[] = {P(0, 30), P(4, 30), P(4, 34), P(0, 34)};
    for (int i = 0; i < 4; ++i)
        owner->SetShapePoint(i, corners[i]);
    auto* area = new CVQArea(true, owner);
    area->m_value = "16";
    owner->SetAttachedLabel(area);
    // One edge runs out and the other back over it, a closed outline that encloses nothing. The
    // list owns its edges and is moved into the shape.
    CEdgeList edges;
    edges.push_back(std::make_unique<CEdge>(P(0, 40), P(10, 40)));
    edges.push_back(std::make_unique<CEdge>(P(10, 40), P(0, 40)));
    auto* outline = new CVQMetaPolyShape(std::move(edges));
    auto* text = new CVQText(CVQText::kFixedFrame);
    const LongPoint frame[] = {P(0, 50), P(20, 50), P(20, 60), P(0, 60)};
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, frame[i]);
    CStyledTextStyle style;
    style.m_font = TextParams().m_font;
    // These three characters, the line break included, share one style. The changed character set
    // and blue colour then make 'c' a second run.
    for (const char c : std::string("ab\n"))
        text->GetBody().AppendChar(c, style);
    style.m_font.lfCharSet = 128;
    style.m_color = RGB(0, 0, 255);
    text->GetBody().AppendChar('c', style);
    // Labels are added to the layer as shapes of their own, each ahead of the shape it belongs to.
    for (CVQShape* shape : {static_cast<CVQShape*>(measured), static_cast<CVQShape*>(linear),
                            static_cast<CVQShape*>(diameter), static_cast<CVQShape*>(mark),
                            static_cast<CVQShape*>(dimText), static_cast<CVQShape*>(dimLine),
                            static_cast<CVQShape*>(area), static_cast<CVQShape*>(owner),
                            static_cast<CVQShape*>(outline), static_cast<CVQShape*>(text)}) {
        shape->UpdateExtents();
        layer->m_shapes.Add(shape);
    }
    // The number is -1 here against 1 in MakeDrawing, so the seeds hold both signs. The line has
    // two entries, 0 and 1, and the dimension one.
    layer->m_links.AddTail(new CLinkVertex(-1, linear, 0));
    layer->m_links.AddTail(new CLinkVertex(-1, measured, 0));
    layer->m_links.AddTail(new CLinkVertex(-1, measured, 1));
    layer->m_lastLinkKey = 1;
}

// The folder must exist already, as fopen does not make one. Binary mode keeps newline bytes from
// being changed on Windows. A file that cannot be opened is passed over.
void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

} // namespace

// Runs once before the inputs. The drawing is built and written in either mode: it becomes a seed,
// or it is read back as a first check of writer and reader.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartGuiApp(argc, argv);
    CSolvaneDoc doc;
    MakeDrawing(doc);
    const QByteArray bytes = Write(doc);
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        CSolvaneDoc empty;
        // The empty seed needs this call itself, while MakeDrawing and MakeAnnotated make their
        // own.
        empty.OnNewDocument(nullptr);
        WriteSeed(folder, "empty", Write(empty));
        WriteSeed(folder, "objects", bytes);
        CSolvaneDoc annotated;
        MakeAnnotated(annotated);
        WriteSeed(folder, "annotated", Write(annotated));
        // Leaves before libFuzzer starts on its inputs.
        std::exit(0);
    }
    CSolvaneDoc read;
    read.OnNewDocument(nullptr);
    // If even this known drawing is refused, the run stops here, before an input could be blamed.
    if (!Read(read, reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size())))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The drawing read and the drawing its file is read back into. (Kept
    // past the end of the process, as the tables a document refers to are.)
    static auto* const drawings = new fuzz::DrawingSlot[2];
    fuzz::DrawingSlot& read = drawings[0];
    fuzz::DrawingSlot& readAgain = drawings[1];

    // Null means the bytes were refused, an accepted outcome that leaves nothing to write.
    CSolvaneDoc* const took = fuzz::ReadIntoNewDrawing(read, [&](CSolvaneDoc& doc) { return Read(doc, data, size); });
    if (!took)
        return 0;
    CSolvaneDoc& doc = *took;
    // From here on, each return runs this guard, the early ones in the handlers too. The second
    // guard is declared later and so goes first.
    const fuzz::ClearWhenDone done{read};

    // What was read writes and reads again (a .s55 file the .vqd reader
    // handed on is written as .vqd too).
    static CMemFile firstFile;
    // The span does not own its bytes, so the file behind it is static and must not be written
    // again until the second read is over.
    std::span<const BYTE> first;
    try {
        // These two exceptions are the writer declining a drawing it cannot store, which is no
        // failure. Other exceptions are not caught here.
        first = fuzz::Written(firstFile, [&](CFile& out) { WriteVQD(doc, out); });
    } catch (const ClassicWriteLimit&) {
        return 0;
    } catch (const VqdKindUnknown&) {
        return 0;
    }
    CSolvaneDoc& again = readAgain.MakeNew();
    const fuzz::ClearWhenDone doneAgain{readAgain};
    // What the writer produced must be readable, so a refusal here is a failure, unlike one of the
    // input bytes.
    if (!Read(again, first.data(), first.size()))
        std::abort();
    if (!SameLayersAndObjects(doc, again))
        std::abort();
    return 0;
}
