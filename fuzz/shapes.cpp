// Reads arbitrary bytes as a layer's contents in the archive form: its array
// of shapes (plain shapes, fill shapes, lines, polygons of every kind, Bézier
// curves, rectangles, ellipses, rounded rectangles, circles and arcs of every
// kind, cubic splines, compound outlines of every edge kind, parallel lines
// and parallel polygons, dimension texts and area labels, with their
// attached labels and owners shared by identity, placed bitmaps with their
// pixel blocks at several depths, and groups, nested, holding any of these)
// and then its vertex links, under a document of version 1 or 2 or none.
// Dimensions of every kind come with their own labels, and dimension lines
// with theirs. Whatever the
// bytes, loading must end in objects or an archive error, with nothing
// leaked or freed twice (own pattern bitmaps included). What was read must
// store, read and store again to the same bytes, survive its own deep copy,
// and take the transforms and measurements, its outline edges (split, merged,
// stored, crossed with straight edges, circles and ellipses), vertex editing,
// smoothing, decomposition, the tracking of each handle and the replacement
// a mapping may hand back without undefined behaviour. Each input chooses
// one of those exercises for its shapes (see Exercise below); its seeds come
// once for each.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed archives into that folder
// and exits (fuzz/corpus/shapes/ was made so; its whole-layer seeds are of
// an earlier layer, without bitmaps, groups and dimensions, which keeps them
// under 4 KB: the objects alone hold those). The target gives the fuzzer
// a default of its own (the rare-feature threshold, below); the same flag
// on the command line overrides it.

#include "SanitizerOptions.h"
#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/VersionDoc.h"
#include "model/ArcEdge.h"
#include "model/AttributeSet.h"
#include "model/BezierEdge.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/ShapeReplacements.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "model/VQFillShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQShape.h"
#include "model/VQShapeArray.h"
#include "platform/Archive.h"
#include "platform/BitmapTable.h"
#include "platform/DC.h"
#include "platform/Exceptions.h"
#include "render/DrawContext.h"
#include "render/FactorMapper.h"
#include "render/Mapper.h"

#include "FuzzFlags.h"

#include <QImage>
#include "platform/File.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The layer-like record the target reads: a byte with the document (bits
// 0-1: none, version 1, version 2), the shapes, the links.
struct Layer {
    CVQShapeArray shapes;
    CLinkVertexList links;

    ~Layer()
    {
        std::vector<CVQShape*> owned(shapes.begin(), shapes.end());
        shapes.RemoveAll();
        for (CVQShape* shape : owned)
            delete shape;
    }
    void Serialize(CArchive& ar)
    {
        shapes.Serialize(ar);
        links.Serialize(ar);
    }
};

QByteArray StoreLayer(Layer& layer, CDocument* doc, BYTE version)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = doc;
    ar << version;
    layer.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// Loads into layer; the objects that only came as references (labels and
// owners no array holds) are handed to unowned.
void LoadLayer(const uint8_t* data, size_t size, CVersionDoc& doc, Layer& layer, std::vector<CObject*>& unowned)
{
    CMemFile file(data, size);
    // A small buffer so that values straddle refills.
    CArchive ar(&file, CArchive::load, 64);
    BYTE version = 0;
    ar >> version;
    if (version & 3) {
        doc.Tables().m_archiveVersion = (version & 3) == 1 ? 1 : 2;
        ar.m_pDocument = &doc;
    }
    layer.Serialize(ar);
    ar.Close();
    unowned = ar.TakeUnownedObjects();
}

// The outline edges: each one against a fixed straight edge and the next
// one, merged, reversed, transformed and through an archive.
void ExerciseEdges(const CVQShape& shape)
{
    const int count = std::min(shape.GetNumEdges(), 64);
    volatile long double sink = 0;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CEdge> edge = shape.CreateEdge(i);
        if (!edge)
            continue;
        std::unique_ptr<CEdge> next = shape.CreateEdge((i + 1) % count);
        CEdge::ResetPendingSide();
        CEdge probe({-0x300000, 0x10000}, {0x500000, 0x20000});
        CEdgeList pieces, others;
        std::unique_ptr<CEdge> copy = edge->Clone();
        sink = sink + copy->IntersectAndSplit(probe, &pieces, &others, false);
        if (next)
            sink = sink + copy->IntersectAndSplit(*next, nullptr, nullptr, false);
        // Exact crossings with a circle, chords against an ellipse.
        for (CArcEdge arcProbe : {CArcEdge({0x10000, 0x20000}, {0x30000, 0x30000}, {0x40000, 0x20000},
                                           {0x10000, -0x10000}, 1, 0),
                                  CArcEdge({-0x10000, 0}, {0x50000, 0x20000}, {0x40000, 0}, {0x40000, 0}, 2,
                                           0x1E0000)}) {
            std::unique_ptr<CEdge> crossing = edge->Clone();
            CEdgeList mine, theirs;
            sink = sink + crossing->IntersectAndSplit(arcProbe, &mine, &theirs, false);
            sink = sink + arcProbe.IntersectAndSplit(*edge->Clone(), nullptr, nullptr, false);
        }
        sink = sink + copy->GetAreaTerm({1, 3}) + copy->ContainsPoint({0x10000, 0x10000});
        LongPoint p;
        copy->ProjectPoint({0x20000, -0x10000}, p);
        if (next)
            copy->MergeWith(*next);
        copy->Reverse();
        copy->Rotate(0x2D0000, {0x10000, 0});
        copy->Scale({2, 3}, 0.5);
        copy->MapRect({0, 0, 0x10000, 0x20000}, {0x40000, 0x40000, 0, 0});
        copy->MirrorAboutLine({0, 0}, {0x10000, 0x10000});
        copy->Flip(true, {0, 0x20000});
        LongRect bounds;
        copy->GetBounds(bounds);
        std::unique_ptr<CVQShape> made(copy->CreateShape());
        // Small buffers: an edge's record straddles refills, and no
        // archive's 4 KB (or memory file's first 1 KB) is made and filled
        // for every edge.
        CMemFile file(64);
        {
            CArchive ar(&file, CArchive::store, 64);
            ar << static_cast<const CObject*>(copy.get());
            ar.Close();
        }
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load, 64);
        std::unique_ptr<CEdge> back(ar.ReadObject<CEdge>());
        ar.Close();
        if (!back || !back->IsEqual(*copy))
            __builtin_trap();
    }
    CEdge::ResetPendingSide();
}

// Vertex editing, smoothing, decomposition and the tracking of each handle,
// on a copy.
void ExerciseEditing(const CVQShape& shape, CDrawContext* context)
{
    std::unique_ptr<CVQShape> copy = shape.CreateCopy();
    CMapper mapper;
    const int handles = std::min(copy->GetNumHandles(), 32);
    for (int h = -2; h < handles; ++h) {
        const TrackRotation rotation{0x1E0000, std::int16_t(h & 3), {0x10000, 0x20000}};
        std::unique_ptr<CTrackContext> track = copy->CreateTrackContext(h, h == -2 ? &rotation : nullptr, mapper);
        if (!track)
            continue;
        track->m_shift = BYTE(h & 1);
        copy->TrackMove(0x30000, -0x20000, *track);
        copy->TrackShowSize(*track);
        if (context)
            copy->TrackDraw(*context, *track);
        copy->TrackComplete(*track);
    }
    CVQShape* replacement = nullptr;
    if (copy->PrepareVertexEdit(replacement)) {
        CVQShape* target = replacement ? replacement : copy.get();
        target->FindVertexInsertion({16, 16}, mapper);
        target->FindVertexInsertion({0, 0}, mapper);
    }
    delete replacement;
    replacement = nullptr;
    if (copy->CanDeleteVertex()) {
        copy->DeleteVertex(0, replacement);
        if (!replacement && copy->CanDeleteVertex())
            copy->DeleteVertex(copy->GetNumShapePoints() - 1, replacement);
    }
    delete replacement;
    if (copy->CanSmooth())
        copy->Smooth();
    copy->Smooth();
    copy->Unsmooth();
    copy->UpdateExtents();
    std::vector<UINT> hitHandles;
    std::vector<CVQShape*> hitShapes;
    copy->CollectHandleHit(hitHandles, hitShapes, {16, 16}, mapper);
    volatile int found = copy->FindHandleAt({16, 16}, mapper);
    (void)found;
    if (copy->CanDecompose()) {
        std::vector<CVQShape*> parts;
        copy->Decompose(parts);
        for (CVQShape* part : parts)
            delete part;
    }
    CVQShape::DeleteCopy(copy.release());
}

// Whether drawing the shape draws text (the font code's business, and its
// caches would read as leaks here).
bool DrawsText(const CVQShape& shape)
{
    return dynamic_cast<const CVQDimStr*>(&shape) || dynamic_cast<const CVQAssocDim*>(&shape);
}

// A dimension drawn without its label, whose text is the font code's.
void DrawDimensionLines(const CVQShape& shape, CDrawContext& context)
{
    const auto* dim = dynamic_cast<const CVQAssocDim*>(&shape);
    if (!dim)
        return;
    std::unique_ptr<CVQShape> copy = dim->CreateCopy();
    auto* bare = static_cast<CVQAssocDim*>(copy.get());
    bare->SetDimStr(nullptr);
    bare->Draw(context);
    CVQShape::DeleteCopy(copy.release());
}

// What every shape is exercised with, made once per process: two small
// images (painted white before each shape, so each starts alike) and the two
// documents of the pattern references, set back before each shape to what a
// new document holds (the shapes only append to their tables).
struct Scratch {
    QImage plain{32, 32, QImage::Format_RGB32};
    QImage zoomed{32, 32, QImage::Format_RGB32};
    CVersionDoc doc;
    CVersionDoc other;
    std::vector<int> used = std::vector<int>(CVersionDoc::kTableSize, 0);
};

void ClearTables(CVersionDoc& doc)
{
    for (int i = 0; i < std::clamp(doc.Tables().m_patternCount, 0, CVersionDoc::kTableSize); ++i) {
        doc.Tables().m_patterns[size_t(i)].Free();
        doc.Tables().m_patternHashes[size_t(i)] = 0;
    }
    for (int i = 0; i < std::clamp(doc.Tables().m_gradientCount, 0, CVersionDoc::kTableSize); ++i)
        doc.Tables().m_gradients[size_t(i)].Empty();
    doc.Tables().m_patternCount = 0;
    doc.Tables().m_gradientCount = 0;
    doc.Tables().m_packedItems.clear();
}

// What an input has its shapes put through, chosen by bits 2-7 of its first
// byte (bits 0-1 choose the document): one exercise per input, so that each
// input costs a fifth of the whole, while the fuzzer, which mutates that byte
// like any other, still takes every shape it makes through every exercise.
// Every input is read, stored, read again and compared whatever it chooses.
// The same bits, divided by the number of exercises, choose how the two
// drawing exercises draw (see Drawing below).
enum class Exercise {
    kDraw,      // drawn and hit at the identity zoom: fills, outlines, handles, edges
    kEdit,      // vertex editing, smoothing, decomposition, each handle tracked and drawn
    kZoomed,    // drawn and hit at a zoom near the ends of the device's range
    kEdges,     // the outline edges, and points snapped in a box
    kTransform, // measures, transforms, pattern references, links followed
};
constexpr int kExercises = 5;

Exercise ChosenExercise(BYTE first)
{
    return static_cast<Exercise>((first >> 2) % kExercises);
}

// How the drawing exercises draw a shape: whole, as a view paints it (most
// kinds' Draw is their fill and then their outline with their pen), or its
// fill and outline each called by itself with the shape's pen, which reaches
// the parts a kind's own Draw does not call (a Bézier curve's or a
// dimension's outline, a group's members' outlines, a straight polygon's
// fill traced as a path). Drawing both for every input would draw most
// shapes twice over.
enum class Drawing {
    kWhole,
    kParts,
};

Drawing ChosenDrawing(BYTE first)
{
    return ((first >> 2) / kExercises) % 2 ? Drawing::kParts : Drawing::kWhole;
}

// The first byte of an input of that exercise (and way of drawing) under the
// given document byte.
BYTE FirstByteFor(BYTE version, Exercise exercise, Drawing drawing = Drawing::kWhole)
{
    const int chosen = int(exercise) + (drawing == Drawing::kParts ? kExercises : 0);
    return BYTE((version & 3) | (chosen << 2));
}

// Drawn on a white picture as the mapper places it, and hit at one point:
// whole or by its parts, with the handles and the first edges too where
// asked.
void DrawAndHit(const CVQShape& shape, QImage& image, CMapper& mapper, Drawing drawing, bool handlesAndEdges)
{
    image.fill(Qt::white);
    CDC dc(image);
    CDrawContext context(&dc, &mapper, nullptr);
    if (drawing == Drawing::kWhole) {
        if (!DrawsText(shape))
            shape.Draw(context);
        DrawDimensionLines(shape, context);
    } else {
        context.SetPenModel(shape.m_pen);
        shape.DrawFill(context);
        shape.DrawOutline(context);
    }
    volatile bool hit = shape.HitTest({16, 16}, mapper);
    (void)hit;
    if (!handlesAndEdges)
        return;
    shape.DrawHandles(context);
    std::unique_ptr<CEdge> edge = shape.FindEdgeAt({16, 16}, mapper);
    CEdgeList edges;
    for (int i = 0; i < std::min(shape.GetNumEdges(), 16); ++i)
        if (std::unique_ptr<CEdge> e = shape.CreateEdge(i))
            edges.push_back(std::move(e));
    context.DrawEdgeList(edges, shape.IsClosed());
}

// On a small image at the identity zoom, wherever the shape lies.
void DrawPlain(const CVQShape& shape, Scratch& scratch, Drawing drawing)
{
    CMapper mapper;
    DrawAndHit(shape, scratch.plain, mapper, drawing, true);
}

// Edited on a copy, its tracking drawn on the small image at the identity
// zoom.
void EditPlain(const CVQShape& shape, Scratch& scratch)
{
    QImage& image = scratch.plain;
    image.fill(Qt::white);
    CDC dc(image);
    CMapper mapper;
    CDrawContext context(&dc, &mapper, nullptr);
    ExerciseEditing(shape, &context);
}

// At a zoom that takes the coordinate range near the ends of the device's:
// what is painted and hit costs by the image, not the shape.
void DrawZoomed(const CVQShape& shape, Scratch& scratch, Drawing drawing)
{
    CFactorMapper mapper(16384.0, LongPoint{});
    DrawAndHit(shape, scratch.zoomed, mapper, drawing, false);
}

void EdgesAndSnapping(const CVQShape& shape)
{
    ExerciseEdges(shape);
    LongPoint snapped;
    for (std::int16_t composites : {0, 1}) {
        volatile int point = shape.FindShapePointInRect(snapped, {0, 0, 0x40000, 0x40000}, composites);
        (void)point;
    }
}

void Transforms(const CVQShape& shape, Scratch& scratch)
{
    volatile long double sink = 0;
    const ScalePair scale{1, 100};
    sink = sink + shape.GetWidthMeasure(scale) + shape.GetHeightMeasure(scale) + shape.GetTotalArea(scale);
    LongRect painted = shape.CalcExtents();
    shape.InflateForPen(painted);
    std::unique_ptr<CVQShape> copy = shape.CreateCopy();
    copy->SetDatumCode(copy->m_datumCode);
    copy->RefreshDatum();
    copy->MoveBy({0x12345, -0x54321});
    copy->Rotate(0x2D0000, CVQShape::kPivotCenter, {});
    copy->Rotate(0x5A0000, CVQShape::kPivotDatum, {});
    copy->MirrorAboutLine({0, 0}, {0x10000, 0x20000});
    copy->Flip(true, nullptr);
    copy->Flip(false, nullptr);
    copy->Scale({3, 7}, 1.5);
    // Dimensions rebuild their geometry from their defining points.
    copy->ApplyDimFormat(CMapper());
    CVQShape* replacement = nullptr;
    copy->MapRect({0, 0, 0x10000, 0x10000}, {0x50000, 0x50000, -0x20000, 0x30000}, replacement);
    // A shape that cannot keep its kind hands back another, with its label.
    CVQShape::DeleteCopy(replacement);
    CLinkVertexList noLinks;
    CommitShapeReplacements(noLinks);
    copy->UpdateExtents();
    ResizeInfo info;
    int handle = 0;
    copy->GetResizeInfo(info, handle);
    copy->ApplyResizeInfo(info, handle);
    CVQShape::DeleteCopy(copy.release());

    // Pattern references against a document with one pattern and one
    // gradient, whatever positions the shape holds.
    AttributeSet attributes;
    attributes.CopyFromShape(shape);
    std::unique_ptr<CVQShape> travelling = shape.CreateCopy();
    CVersionDoc& doc = scratch.doc;
    ClearTables(doc);
    doc.Tables().m_patterns[0].SetFromDib(Dib::Create(8, 8, 1));
    doc.Tables().m_patternCount = 1;
    doc.Tables().m_gradientCount = 1;
    for (int kind : {CPackedItem::kPattern, CPackedItem::kGradient}) {
        CPackedItem item;
        item.SetKind(kind);
        item.SetTableEntry(&doc.Tables(), 0);
        doc.Tables().m_packedItems.push_back(std::move(item));
    }
    std::vector<int>& used = scratch.used;
    std::fill(used.begin(), used.end(), 0);
    travelling->MarkUsedPatterns(doc.Tables(), used);
    const std::vector<int> map{1, 0, 7};
    travelling->DetachPatterns(doc.Tables().m_packedItems, map);
    travelling->RemapPatterns(doc.Tables(), map);
    std::vector<CPackedItem> library;
    std::vector<int> attached(3, -1);
    travelling->AttachPatterns(library, doc.Tables(), attached);
    CVersionDoc& other = scratch.other;
    ClearTables(other);
    try {
        travelling->CopyPatternsTo(other.Tables(), doc.Tables());
    } catch (const CInvalidArgException&) {
    }
    CVQShape::DeleteCopy(travelling.release());
}

void PutThrough(const CVQShape& shape, Scratch& scratch, Exercise exercise, Drawing drawing)
{
    switch (exercise) {
    case Exercise::kDraw:
        DrawPlain(shape, scratch, drawing);
        break;
    case Exercise::kEdit:
        EditPlain(shape, scratch);
        break;
    case Exercise::kZoomed:
        DrawZoomed(shape, scratch, drawing);
        break;
    case Exercise::kEdges:
        EdgesAndSnapping(shape);
        break;
    case Exercise::kTransform:
        Transforms(shape, scratch);
        break;
    }
}

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

// The seed once for each exercise, named after it, and for the drawing
// exercises once more drawn by parts.
void WriteSeedForEach(const std::string& folder, const std::string& name, const QByteArray& bytes)
{
    static const char* const kNames[kExercises] = {"draw", "edit", "zoomed", "edges", "transform"};
    for (int i = 0; i < kExercises; ++i) {
        QByteArray chosen = bytes;
        chosen[0] = char(FirstByteFor(BYTE(bytes[0]), Exercise(i)));
        WriteSeed(folder, (name + "-" + kNames[i]).c_str(), chosen);
        if (Exercise(i) == Exercise::kDraw || Exercise(i) == Exercise::kZoomed) {
            chosen[0] = char(FirstByteFor(BYTE(bytes[0]), Exercise(i), Drawing::kParts));
            WriteSeed(folder, (name + "-" + kNames[i] + "-parts").c_str(), chosen);
        }
    }
}

void WriteSeeds(const std::string& folder)
{
    for (BYTE version = 0; version <= 2; ++version) {
        Layer layer;
        auto* plain = new CVQShape;
        plain->m_rotation = 0x1E0000;
        plain->SetInfo("Door", "12", "", "", "x");
        auto* filled = new CVQFillShape;
        filled->m_fill.m_kind = kPaintColor;
        filled->m_fill.m_value = 0x01000003;
        filled->m_locked = 1;
        auto* area = new CVQArea(true, filled);
        area->m_value = "12.00 in\xB2";
        area->m_size = {0x140000, 0xA0000};
        area->SetShapePoint(0, {0x500000, 0x300000});
        area->UpdateExtents();
        filled->SetAttachedLabel(area);
        auto* text = new CVQDimStr(false, plain);
        text->m_value = "3'-4\"";
        text->m_tolerance1 = "+1";
        text->m_tolerance2 = "-1";
        text->m_alignment = CVQDimStr::kAlignBelow;
        text->m_rotation = 0x5A0000;
        text->m_pen.SetOwnBitmap(BitmapTable::Add(Dib::Create(8, 8, 1)));
        plain->SetAttachedLabel(text);
        auto* line = new CVQLineShape({0x10000, 0x20000}, {0x90000, 0x40000}, 1);
        line->UpdateExtents();
        auto* spline = new CVQPolygonShape(CVQPolygonShape::kFreeSpline, 4, true);
        auto* corners = new CVQPolygonShape(CVQPolygonShape::kPolySpline, 3, false);
        auto* curve = new CVQBezierShape(7);
        for (int i = 0; i < 7; ++i) {
            const LongPoint p{Fixed(i * 0x30000), Fixed((i % 3) * 0x50000)};
            if (i < 4)
                spline->SetShapePoint(i, p);
            if (i < 3)
                corners->SetShapePoint(i, p);
            curve->SetShapePoint(i, p);
        }
        spline->m_fill.m_kind = kPaintColor;
        auto* rectangle = new CVQRectangle(CVQRectangle::kCentreDrawn);
        auto* ellipse = new CVQEllipse(CVQRectangle::kCornerDrawn);
        auto* rounded = new CVQRndRectangle(CVQRndRectangle::kFollowing);
        for (int i = 0; i < 4; ++i) {
            const LongPoint p = RotatePointAbout(LongRect{0x10000, 0x20000, 0x90000, 0x60000}.GetCorner(i),
                                                 0x1E0000, {0x10000, 0x20000});
            rectangle->SetShapePoint(i, p);
            ellipse->SetShapePoint(i, p);
            rounded->SetShapePoint(i, p);
        }
        rectangle->m_rotation = ellipse->m_rotation = rounded->m_rotation = 0x1E0000;
        rounded->m_radii = {0x18000, 0x18000};
        ellipse->m_fill.m_kind = kPaintColor;
        // The other kind of each, unturned.
        auto* box = new CVQRectangle(CVQRectangle::kCornerDrawn);
        auto* oval = new CVQEllipse(CVQRectangle::kCentreDrawn);
        auto* elliptical = new CVQRndRectangle(CVQRndRectangle::kElliptical);
        auto* circular = new CVQRndRectangle(CVQRndRectangle::kCircular);
        for (int i = 0; i < 4; ++i) {
            const LongPoint p = LongRect{0x20000, 0x10000, 0xA0000, 0x50000}.GetCorner(i);
            box->SetShapePoint(i, p);
            oval->SetShapePoint(i, p);
            elliptical->SetShapePoint(i, p);
            circular->SetShapePoint(i, p);
        }
        elliptical->m_radii = {0x20000, 0x10000};
        circular->m_radii = {0x10000, 0x30000};
        oval->m_fill.m_kind = kPaintColor;
        auto* diameter = new CVQCircle(CVQCircle::kDiameter);
        diameter->SetShapePoint(0, {0x20000, 0x60000});
        diameter->SetShapePoint(1, {0x20000, 0x10000});
        auto* disc = new CVQCircle(CVQCircle::kCentreRadius);
        disc->SetShapePoint(0, {0x50000, 0x50000});
        disc->SetShapePoint(1, {0x80000, 0x50000});
        auto* ring = new CVQCircle(CVQCircle::kThreePoint);
        ring->SetShapePoint(0, {0x10000, 0x10000});
        ring->SetShapePoint(1, {0x50000, 0x20000});
        ring->SetShapePoint(2, {0x30000, 0x70000});
        auto* radial = new CVQArcShape(CVQArcShape::kRadial);
        radial->SetShapePoint(0, {0x40000, 0x40000});
        radial->SetShapePoint(1, {0x70000, 0x40000});
        radial->SetShapePoint(2, {0x40000, 0x10000});
        radial->m_direction = CVQArcShape::kCounterClockwise;
        radial->m_fill.m_kind = kPaintColor;
        auto* elliptic = new CVQArcShape(CVQArcShape::kElliptic);
        elliptic->SetShapePoint(0, {0x40000, 0x40000});
        elliptic->SetShapePoint(1, {0x80000, 0x40000});
        elliptic->SetShapePoint(2, {0x40000, 0x20000});
        elliptic->SetShapePoint(3, {0x80000, 0x60000});
        elliptic->m_direction = CVQArcShape::kClockwise;
        auto* threePoint = new CVQArcShape(CVQArcShape::kThreePoint);
        threePoint->SetShapePoint(0, {0x10000, 0x40000});
        threePoint->SetShapePoint(1, {0x40000, 0x10000});
        threePoint->SetShapePoint(2, {0x70000, 0x40000});
        threePoint->m_direction = CVQArcShape::kCounterClockwise;
        auto* cubic = new CVQCubicShape(4, true);
        auto* openCubic = new CVQCubicShape(3, false);
        for (int i = 0; i < 4; ++i) {
            const LongPoint p{Fixed(0x10000 + (i % 2) * 0x60000), Fixed(0x10000 + (i / 2) * 0x50000)};
            cubic->SetShapePoint(i, p);
            if (i < 3)
                openCubic->SetShapePoint(i, p);
        }
        cubic->m_fill.m_kind = kPaintColor;
        CEdgeList edges;
        edges.push_back(std::make_unique<CEdge>(LongPoint{0x10000, 0x10000}, LongPoint{0x70000, 0x10000}));
        edges.push_back(std::make_unique<CArcEdge>(LongPoint{0x70000, 0x30000}, LongPoint{0x20000, 0x20000},
                                                   LongPoint{0x70000, 0x10000}, LongPoint{0x70000, 0x50000},
                                                   CArcEdge::kClockwise, 0));
        edges.push_back(std::make_unique<CBezierEdge>(LongPoint{0x70000, 0x50000}, LongPoint{0x50000, 0x70000},
                                                      LongPoint{0x30000, 0x30000}, LongPoint{0x10000, 0x50000}));
        edges.push_back(std::make_unique<CArcEdge>(LongPoint{0x10000, 0x30000}, LongPoint{0x10000, 0x20000},
                                                   LongPoint{0x10000, 0x50000}, LongPoint{0x10000, 0x10000},
                                                   CArcEdge::kAnticlockwise, 0x1E0000));
        auto* outline = new CVQMetaPolyShape(std::move(edges));
        outline->m_fill.m_kind = kPaintColor;
        ParallelAttr band(kPaintColor);
        band.m_alignment = ParallelAttr::kAlignRight;
        band.m_lineJoints = 1;
        band.m_width = 0x18000;
        auto* doubleLine = new CVQParallelLine({0x10000, 0x60000}, {0x80000, 0x20000}, band);
        band.m_alignment = ParallelAttr::kAlignLeft;
        band.m_endCaps = ParallelAttr::kCapEnd;
        band.m_fill.m_kind = kPaintPattern;
        band.m_fill.m_value = 0;
        auto* doublePath = new CVQParallelPolygon(4, false, band);
        auto* doubleLoop = new CVQParallelPolygon(3, true, band);
        for (int i = 0; i < 4; ++i) {
            const LongPoint p{Fixed(0x10000 + i * 0x20000), Fixed(0x10000 + (i % 2) * 0x40000)};
            doublePath->SetShapePoint(i, p);
            if (i < 3)
                doubleLoop->SetShapePoint(i, p);
        }
        doubleLoop->m_fill.m_kind = kPaintColor;
        for (CVQShape* shape : std::initializer_list<CVQShape*>{spline, corners, curve, rectangle, ellipse, rounded,
                                                                box, oval, elliptical, circular, diameter, disc,
                                                                ring, radial, elliptic, threePoint, cubic, openCubic,
                                                                outline, doubleLine, doublePath, doubleLoop}) {
            shape->UpdateExtents();
            shape->SetDatumCode(CVQShape::kDatumDefault);
        }
        layer.shapes.Add(line);
        layer.shapes.Add(spline);
        layer.shapes.Add(corners);
        layer.shapes.Add(curve);
        for (CVQShape* shape : std::initializer_list<CVQShape*>{rectangle, ellipse, rounded, box, oval, elliptical,
                                                                circular, diameter, disc, ring, radial, elliptic,
                                                                threePoint})
            layer.shapes.Add(shape);
        for (CVQShape* shape : std::initializer_list<CVQShape*>{cubic, openCubic, outline, doubleLine, doublePath,
                                                                doubleLoop})
            layer.shapes.Add(shape);
        // The area label stands in the layer; the dimension text only on its shape.
        layer.shapes.Add(plain);
        layer.shapes.Add(area);
        layer.shapes.Add(filled);
        layer.links.AddTail(new CLinkVertex(1, plain, 0));
        layer.links.AddTail(new CLinkVertex(1, filled, 2));
        layer.links.AddTail(new CLinkVertex(-2, text, 0));
        layer.links.AddTail(new CLinkVertex(-2, filled, 0));
        layer.links.AddTail(new CLinkVertex(-2, filled, 1));
        layer.links.AddTail(new CLinkVertex(3, rectangle, 2));
        layer.links.AddTail(new CLinkVertex(3, disc, 0));
        layer.links.AddTail(new CLinkVertex(3, radial, 0));
        layer.links.AddTail(new CLinkVertex(4, box, 1));
        layer.links.AddTail(new CLinkVertex(4, circular, 3));
        layer.links.AddTail(new CLinkVertex(5, cubic, 1));
        layer.links.AddTail(new CLinkVertex(5, doublePath, 3));
        layer.links.AddTail(new CLinkVertex(5, doubleLine, 0));

        // Placed bitmaps: a palette one cropped and turned, one of bit
        // fields, and one of 1 bit whose header counts no colours.
        Dib palette = Dib::Create(5, 3, 8);
        palette.colors.resize(6);
        palette.header.biClrUsed = 6;
        for (int i = 0; i < 15; ++i)
            palette.bits[size_t(i / 5 * 8 + i % 5)] = BYTE(i % 6);
        auto* cropped = new CVQBitmap(RECT{1, 0, 4, 3}, {0x20000, 0x30000, 0x80000, 0x90000},
                                      BitmapTable::Add(std::move(palette)));
        cropped->m_rotation = 0x5A0000;
        Dib fields = Dib::Create(2, 2, 16);
        fields.header.biCompression = BI_BITFIELDS;
        fields.masks = {0xF800, 0x07E0, 0x001F};
        auto* masked = new CVQBitmap(RECT{0, 0, 2, 2}, {0x10000, 0x10000, 0x50000, 0x30000},
                                     BitmapTable::Add(std::move(fields)));
        Dib mono = Dib::Create(9, 2, 1);
        mono.header.biClrUsed = 0;
        auto* bilevel = new CVQBitmap(RECT{0, 0, 9, 2}, {0x40000, 0x10000, 0xD0000, 0x30000},
                                      BitmapTable::Add(std::move(mono)));
        // A group of a line, a circle and a subgroup of a turned rectangle
        // and a bitmap; a link reaches into the subgroup.
        auto* member = new CVQLineShape({0x10000, 0x10000}, {0x60000, 0x10000}, 0);
        auto* round = new CVQCircle(CVQCircle::kCentreRadius);
        round->SetShapePoint(0, {0x30000, 0x50000});
        round->SetShapePoint(1, {0x50000, 0x50000});
        auto* inner = new CVQRectangle(CVQRectangle::kCornerDrawn);
        for (int i = 0; i < 4; ++i)
            inner->SetShapePoint(i, RotatePointAbout(LongRect{0x70000, 0x10000, 0xA0000, 0x30000}.GetCorner(i),
                                                     0x1E0000, {0x70000, 0x10000}));
        inner->m_rotation = 0x1E0000;
        inner->m_fill.m_kind = kPaintColor;
        for (CVQShape* shape : std::initializer_list<CVQShape*>{cropped, masked, bilevel, member, round, inner}) {
            shape->UpdateExtents();
            shape->SetDatumCode(CVQShape::kDatumDefault);
        }
        auto* subgroup = new CVQGroupShape(std::vector<CVQShape*>{inner, bilevel});
        auto* group = new CVQGroupShape(std::vector<CVQShape*>{member, round, subgroup});
        for (CVQGroupShape* g : {subgroup, group}) {
            g->UpdateExtents();
            g->SetDatumCode(CVQShape::kDatumDefault);
        }
        layer.shapes.Add(cropped);
        layer.shapes.Add(masked);
        layer.shapes.Add(group);
        layer.links.AddTail(new CLinkVertex(5, inner, 0));
        layer.links.AddTail(new CLinkVertex(5, line, 1));

        // A dimension of every kind: a linear one tied to the line's ends, a
        // diameter and a centre mark tied to whole objects, an angular one
        // tied to an edge, and a dimension line with its label.
        DimStandard standard;
        DimFormat format;
        format.Init(DimFormat::kLinear, 0);
        CMapper mapper;
        auto* linear = new CVQLineDim(standard, format, 6, 2, CVQLineDim::kHorizontal, 0);
        linear->m_geometry.m_p0 = {0x10000, 0x20000};
        linear->m_geometry.m_anchor2 = {0x90000, 0x40000};
        linear->m_geometry.m_location = {0x50000, -0x30000};
        auto* perpendicular = new CVQLineDim(standard, format, 6, 6, CVQLineDim::kPerpendicular, 0x5A0000);
        perpendicular->m_geometry.m_p0 = {0x10000, 0x20000};
        perpendicular->m_geometry.m_anchor2 = {0x30000, 0x60000};
        perpendicular->m_geometry.m_location = {-0x90000, 0x40000};
        format.m_arrowsInside = false;
        format.m_leader = DimFormat::kLeaderLeft;
        auto* across = new CVQRadialDim(standard, format, 6, 6, CVQRadialDim::kDiameter, {0x50000, 0x50000},
                                          0x30000, {0xC0000, 0x50000});
        format.m_textCentered = true;
        format.m_toleranceKind = DimFormat::kToleranceTwo;
        auto* angular = new CVQAngularDim(standard, format, 6, 6, false);
        angular->m_geometry.m_vertex = {0x10000, 0x40000};
        angular->m_geometry.m_p0 = {0x80000, 0x40000};
        angular->m_geometry.m_point2 = {0x10000, -0x30000};
        angular->m_geometry.m_location = {0x40000, 0x10000};
        auto* mark = new CVQCenterDim(standard, format, {0x40000, 0x40000}, 0x40000, 0x20000);
        mark->m_rotation = 0x1E0000;
        for (CVQAssocDim* dim : std::initializer_list<CVQAssocDim*>{linear, perpendicular, across, angular, mark}) {
            dim->ApplyDimFormat(mapper);
            dim->UpdateExtents();
            dim->SetDatumCode(CVQShape::kDatumDefault);
            layer.shapes.Add(dim);
        }
        auto* dimLine = new CVQDimLine({0x10000, 0x10000}, {0x60000, 0x50000}, CVQDimLine::kAbove);
        auto* dimText = new CVQDimStr(true, dimLine);
        dimText->m_value = "1.00\"";
        dimText->m_size = {0x100000, 0x80000};
        dimText->m_alignment = CVQDimStr::kAlignAbove;
        dimText->m_rotation = dimLine->UprightAngle();
        dimText->SetShapePoint(0, {0x30000, 0x30000});
        dimText->UpdateExtents();
        dimLine->SetAttachedLabel(dimText);
        dimLine->UpdateExtents();
        layer.shapes.Add(dimText);
        layer.shapes.Add(dimLine);
        layer.links.AddTail(new CLinkVertex(5, linear, 0));
        layer.links.AddTail(new CLinkVertex(5, line, 0));
        layer.links.AddTail(new CLinkVertex(6, disc, kWholeObjectVertex));
        layer.links.AddTail(new CLinkVertex(6, across, kWholeObjectVertex));
        layer.links.AddTail(new CLinkVertex(7, oval, kWholeObjectVertex));
        layer.links.AddTail(new CLinkVertex(7, mark, kWholeObjectVertex));
        layer.links.AddTail(new CLinkVertex(-8, perpendicular, 0));
        layer.links.AddTail(new CLinkVertex(-8, line, 0));
        layer.links.AddTail(new CLinkVertex(-8, line, 1));
        layer.links.AddTail(new CLinkVertex(-9, angular, 1));
        layer.links.AddTail(new CLinkVertex(-9, spline, 1));
        layer.links.AddTail(new CLinkVertex(-9, spline, 2));

        CVersionDoc doc;
        doc.Tables().m_archiveVersion = version ? version : 2;
        const QByteArray bytes = StoreLayer(layer, version ? &doc : nullptr, version);
        // And each object alone with its label, unlinked: an input of one
        // object runs many times faster than the whole layer, so the
        // search of one kind's records goes that much further.
        if (version == 2) {
            for (int i = 0; i < layer.shapes.GetSize(); ++i) {
                Layer alone;
                alone.shapes.Add(layer.shapes[i]);
                const QByteArray one = StoreLayer(alone, &doc, version);
                alone.shapes.RemoveAll();
                char name[96];
                std::snprintf(name, sizeof name, "alone-%02d-%s", i,
                              layer.shapes[i]->GetRuntimeClass()->m_lpszClassName);
                WriteSeedForEach(folder, name, one);
            }
        }
        plain->DeleteAttachedLabel();
        const std::string name = "layer-" + std::string(version ? "version" + std::to_string(version) : "no-document");
        WriteSeedForEach(folder, name, bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    // Every input touches tens of thousands of coverage features: a rarity
    // threshold of 16 ran about 2.5 times as many inputs a second and
    // reached more coverage in equal time.
    fuzz::UseRarityThreshold(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The documents live outside the stack, made once: a document's tables
    // take some 200 KB, and with frames that deep every exception thrown (a
    // refused input throws several) has the sanitizer clear the shadow of
    // the whole stack by remapping it. The document an input is read under
    // gives the records only its archive version, set from the input's
    // first byte whenever the document is used.
    static CVersionDoc doc;
    static Scratch scratch;
    const size_t bitmaps = BitmapTable::Count();
    {
        std::vector<CObject*> unowned;
        {
            Layer layer;
            bool loaded = false;
            try {
                LoadLayer(data, size, doc, layer, unowned);
                loaded = true;
            } catch (const CArchiveException&) {
            } catch (const CFileException&) {
            }
            if (loaded) {
                const BYTE version = size ? BYTE(data[0]) : 0;
                CDocument* context = (version & 3) ? &doc : nullptr;
                const QByteArray once = StoreLayer(layer, context, version);
                Layer again;
                std::vector<CObject*> againUnowned;
                LoadLayer(reinterpret_cast<const uint8_t*>(once.constData()), size_t(once.size()), doc, again,
                          againUnowned);
                if (StoreLayer(again, context, version) != once)
                    __builtin_trap();
                const Exercise exercise = ChosenExercise(version);
                const Drawing drawing = ChosenDrawing(version);
                for (CVQShape* shape : layer.shapes)
                    if (shape)
                        PutThrough(*shape, scratch, exercise, drawing);
                // Each shape moved passes it on through the links, as far
                // as that goes without a view.
                for (CVQShape* shape : layer.shapes) {
                    if (!shape || exercise != Exercise::kTransform)
                        continue;
                    CLinkVertexContext context(&layer.links, nullptr);
                    shape->CollectShapes(context.m_shapes);
                    try {
                        shape->PropagateLinks(context);
                    } catch (const CUserException&) {
                    }
                }
                for (CObject* object : againUnowned)
                    delete object;
            }
        }
        for (CObject* object : unowned)
            delete object;
    }
    if (BitmapTable::Count() != bitmaps)
        __builtin_trap();
    return 0;
}
