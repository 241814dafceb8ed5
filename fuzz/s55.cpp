// Reads arbitrary bytes as a .s55 drawing. Whatever the bytes, the read
// must end in a drawing or a refusal, with nothing leaked or freed twice,
// and a refused file must leave the document as it was (all of it, as the
// archive form holds it). What reads must write; that file must read
// again, to as many layers and objects, and write to the very same bytes.
//
// SOLVANE_WRITE_SEEDS=<folder> writes seed drawings into that folder and
// exits (fuzz/corpus/s55/ was made so).

#include "FuzzGuiApp.h"
#include "SanitizerOptions.h"
#include "FuzzDrawing.h"
#include "FuzzFlags.h"

#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "formats/classic/S55File.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/LinkVertex.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/BitmapTable.h"
#include "platform/DC.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

QByteArray Write(CSolvaneDoc& doc)
{
    CMemFile file;
    WriteS55(doc, file);
    return file.Detach();
}

bool Read(CSolvaneDoc& doc, const BYTE* data, std::size_t size)
{
    FileProblem problem;
    return ReadS55(doc, std::span<const BYTE>(data, size), false, problem);
}

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

LongPoint P(int x, int y)
{
    return LongPoint{x * 0x10000, y * 0x10000};
}

// Texts: framed and auto-sized, turned, every alignment, several runs in
// several fonts and colours, empty lines, Japanese characters.
void AddTexts(CSolvaneDoc& doc, CLayer& layer)
{
    CStyledTextStyle plain;
    plain.m_font = doc.DefaultText().m_font;
    plain.m_color = RGB(20, 40, 60);
    CStyledTextStyle bold = plain;
    bold.m_font.lfWeight = 700;
    bold.m_font.lfHeight = -24;
    bold.m_color = 0x01000002;
    CStyledTextStyle western = plain;
    SetFaceName(western.m_font, "Arial");
    western.m_font.lfCharSet = 0;
    western.m_font.lfItalic = 1;
    const char* const bodies[] = {"Plan \xD8 12\n\n\x93\xFA\x96\x7B", "A", "one\ntwo\nthree"};
    for (int k = 0; k < 3; ++k) {
        auto* text = new CVQText(k == 1 ? CVQText::kAutoResize : CVQText::kFixedFrame);
        const LongPoint corners[4] = {P(70 + 30 * k, 10), P(95 + 30 * k, 10), P(95 + 30 * k, 30), P(70 + 30 * k, 30)};
        for (int i = 0; i < 4; ++i)
            text->SetShapePoint(i, corners[i]);
        text->m_rotation = k == 2 ? 30 * 0x10000 : 0;
        TextParams params;
        params.m_hJustify = BYTE(k);
        params.m_vJustify = BYTE(2 - k);
        params.m_lineSpacing = std::int16_t(k);
        text->SetTextParams(params);
        const std::string chars = bodies[k];
        for (std::size_t i = 0; i < chars.size(); ++i)
            text->GetBody().AppendChar(chars[i], i < 4 ? plain : i < 8 ? western : bold);
        text->UpdateExtents();
        layer.m_shapes.Add(text);
    }
}

// A drawing of several kinds (the newer ones among them), an area label, links, a hidden layer, a
// saved view, a report and a field name.
void MakeDrawing(CSolvaneDoc& doc)
{
    doc.OnNewDocument(nullptr);
    CLayer* layer = doc.GetLayer(0);
    auto* line = new CVQLineShape(P(0, 0), P(10, 5), 0);
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolySpline, 4, true);
    for (int i = 0; i < 4; ++i)
        polygon->SetShapePoint(i, P(i * 3, (i % 2) * 5));
    auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
    const LongPoint corners[] = {P(0, 0), P(4, 0), P(4, 4), P(0, 4)};
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, corners[i]);
    auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
    circle->SetShapePoint(0, P(5, 5));
    circle->SetShapePoint(1, P(8, 5));
    auto* arc = new CVQArcShape(CVQArcShape::kRadial);
    arc->SetShapePoint(0, P(0, 0));
    arc->SetShapePoint(1, P(4, 0));
    arc->SetShapePoint(2, P(0, 4));
    CVQShape::InfoArray info;
    info[0] = "\xD8 12";
    line->SetInfoArray(info);
    for (CVQShape* shape : {static_cast<CVQShape*>(line), static_cast<CVQShape*>(polygon),
                            static_cast<CVQShape*>(rect), static_cast<CVQShape*>(circle),
                            static_cast<CVQShape*>(arc)}) {
        shape->UpdateExtents();
        layer->m_shapes.Add(shape);
    }
    // A cubic spline, a parallel line, a parallel polygon and a compound
    // outline of a line, an arc and a Bézier curve.
    auto* spline = new CVQCubicShape(4, false);
    for (int i = 0; i < 4; ++i)
        spline->SetShapePoint(i, P(i * 4, (i % 2) * 6));
    ParallelAttr band(kPaintColor);
    band.m_width = 3 * 0x10000;
    auto* parallel = new CVQParallelLine(P(0, 10), P(20, 12), band);
    auto* bandPolygon = new CVQParallelPolygon(3, true, band);
    for (int i = 0; i < 3; ++i)
        bandPolygon->SetShapePoint(i, P(i * 7, (i % 2) * 9 + 20));
    CEdgeList edges;
    edges.push_back(std::make_unique<CEdge>(P(0, 0), P(10, 0)));
    edges.push_back(std::make_unique<CArcEdge>(P(10, 5), P(5, 5), P(10, 0), P(10, 10), CArcEdge::kAnticlockwise, 0));
    edges.push_back(std::make_unique<CBezierEdge>(P(10, 10), P(7, 14), P(3, 6), P(0, 10)));
    auto* outline = new CVQMetaPolyShape(std::move(edges));
    for (CVQShape* shape : {static_cast<CVQShape*>(spline), static_cast<CVQShape*>(parallel),
                            static_cast<CVQShape*>(bandPolygon), static_cast<CVQShape*>(outline)}) {
        shape->UpdateExtents();
        layer->m_shapes.Add(shape);
    }
    // A group of a line and a group, a placed bitmap, a dimension line with
    // its text, a linear dimension showing a label and a centre mark.
    auto* inner = new CVQGroupShape;
    inner->AddMember(new CVQLineShape(P(30, 0), P(34, 3), 0));
    auto* group = new CVQGroupShape;
    group->AddMember(inner);
    group->AddMember(new CVQLineShape(P(30, 5), P(40, 9), 0));
    for (CVQShape* shape : {inner->GetMembers()[0], group->GetMembers()[0], static_cast<CVQShape*>(inner),
                            static_cast<CVQShape*>(group)})
        shape->UpdateExtents();
    layer->m_shapes.Add(group);
    Dib picture = Dib::Create(4, 3, 8);
    LongRect placed;
    placed.SetFromPoints(P(50, 0), P(58, 6));
    auto* bitmap = new CVQBitmap(RECT{0, 0, 4, 3}, placed, BitmapTable::Add(std::move(picture)));
    bitmap->UpdateExtents();
    layer->m_shapes.Add(bitmap);
    auto* dimLine = new CVQDimLine(P(0, 40), P(10, 40), CVQDimLine::kAlong);
    auto* dimText = new CVQDimStr(true, dimLine);
    dimText->m_value = "10";
    dimText->SetShapePoint(0, P(5, 41));
    dimLine->SetAttachedLabel(dimText);
    DimStandard standard;
    standard.Init(0);
    DimFormat format;
    format.Init(DimFormat::kLinear, 0);
    format.m_showLabel = true;
    format.m_label = "A\xD8";
    auto* linear = new CVQLineDim(standard, format, 3, 9, CVQLineDim::kParallel, 0x1E0000);
    linear->SetShapePoint(0, P(0, 30));
    linear->SetShapePoint(1, P(20, 40));
    linear->SetShapePoint(2, P(8, 44));
    auto* mark = new CVQCenterDim(standard, format, P(60, 30), 4 * 0x10000, 2 * 0x10000);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CDocMapper mapper(&doc);
        CDrawContext context(&dc, &mapper, &doc.Tables());
        context.m_pDimStandard = &standard;
        linear->GetDimStr()->SetTexts(context, CString("A\xD8"), CString(), CString());
        linear->ApplyDimFormat(mapper);
        mark->ApplyDimFormat(mapper);
    }
    for (CVQShape* shape : {static_cast<CVQShape*>(dimText), static_cast<CVQShape*>(dimLine),
                            static_cast<CVQShape*>(linear), static_cast<CVQShape*>(mark)}) {
        shape->UpdateExtents();
        layer->m_shapes.Add(shape);
    }
    auto* area = new CVQArea(true, rect);
    area->m_value = "16 m\xB2";
    rect->SetAttachedLabel(area);
    layer->m_shapes.Add(area);
    AddTexts(doc, *layer);
    layer->m_links.AddTail(new CLinkVertex(1, line, 0));
    layer->m_links.AddTail(new CLinkVertex(1, rect, 0));
    layer->m_lastLinkKey = 1;
    doc.AddLayer("Notes")->m_hidden = 1;
    auto* view = new CSavedView;
    view->m_name = "North";
    doc.InsertSavedView(doc.SavedViews().size(), view);
    auto* report = new CVQReport;
    report->m_name = "Doors";
    doc.AppendReport(report);
    doc.SetFieldName(1, "Cost");
}

void WriteSeeds(const std::string& folder)
{
    CSolvaneDoc empty;
    empty.OnNewDocument(nullptr);
    WriteSeed(folder, "empty", Write(empty));
    CSolvaneDoc doc;
    MakeDrawing(doc);
    WriteSeed(folder, "objects", Write(doc));
    CSolvaneDoc texts;
    texts.OnNewDocument(nullptr);
    AddTexts(texts, *texts.GetLayer(0));
    WriteSeed(folder, "texts", Write(texts));
    // Turned ellipses, kept as their centre, radii and turn: a read makes
    // the corners, a save takes the centre and radii back from them.
    CSolvaneDoc ellipses;
    ellipses.OnNewDocument(nullptr);
    for (int k = 0; k < 4; ++k) {
        const Fixed rotation = (7 + 41 * k) * 0x10000;
        const LongPoint centre = P(50 + 10 * k, 40);
        const LongPoint flat[4] = {P(10, 20), P(90 + k, 20), P(90 + k, 61), P(10, 61)};
        auto* ellipse = new CVQEllipse(k % 2 ? CVQRectangle::kCornerDrawn : CVQRectangle::kCentreDrawn);
        for (int i = 0; i < 4; ++i)
            ellipse->SetShapePoint(i, RotatePointAbout(flat[i], rotation, centre));
        ellipse->m_rotation = rotation;
        ellipse->UpdateExtents();
        ellipses.GetLayer(0)->m_shapes.Add(ellipse);
    }
    WriteSeed(folder, "turned-ellipses", Write(ellipses));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A rarity threshold of 16 ran about a fifth more inputs a second here
    // and reached as much coverage.
    fuzz::UseRarityThreshold(argc, argv);
    fuzz::StartGuiApp(argc, argv);
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    // One drawing read before the inputs: the font library's first use
    // keeps memory the leak check would otherwise lay at an input's door.
    CSolvaneDoc doc;
    MakeDrawing(doc);
    const QByteArray bytes = Write(doc);
    CSolvaneDoc read;
    read.OnNewDocument(nullptr);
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

    CSolvaneDoc* const took = fuzz::ReadIntoNewDrawing(read, [&](CSolvaneDoc& doc) { return Read(doc, data, size); });
    if (!took)
        return 0;
    CSolvaneDoc& doc = *took;
    const fuzz::ClearWhenDone done{read};

    // What was read writes, reads again to as many layers and objects, and
    // writes to the same bytes.
    static CMemFile firstFile;
    static CMemFile againFile;
    const std::span<const BYTE> first = fuzz::Written(firstFile, [&](CFile& out) { WriteS55(doc, out); });
    CSolvaneDoc& again = readAgain.MakeNew();
    const fuzz::ClearWhenDone doneAgain{readAgain};
    if (!Read(again, first.data(), first.size()))
        std::abort();
    if (!SameLayersAndObjects(doc, again) ||
        !fuzz::Same(fuzz::Written(againFile, [&](CFile& out) { WriteS55(again, out); }), first))
        std::abort();
    return 0;
}
