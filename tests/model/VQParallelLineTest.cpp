// Parallel lines: the two lines by alignment, extents, breakdown by end
// caps, the edges under a point and matching edges, scaling the width, the
// hand-over to a parallel polygon, hits that follow the band's width at
// every zoom, a picture of the band, the band fill's palette colours and
// pattern references (for both parallel kinds), and the archive form.

#include "document/SolvaneDoc.h"
#include "kernel/KernelPrinters.h"
#include "model/BezierEdge.h"
#include "model/ParallelBand.h"
#include "model/TestShapes.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "render/Canvas.h"
#include "render/FactorMapper.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

ParallelAttr Attr(std::int16_t alignment, std::int16_t caps, double width, std::int16_t joints = 0)
{
    ParallelAttr attr(kPaintColor);
    attr.m_alignment = alignment;
    attr.m_endCaps = caps;
    attr.m_width = F(width);
    attr.m_lineJoints = joints;
    return attr;
}

// Extents are worked out right after construction because several tests read GetExtents without a
// further update. The caller owns the band.
std::unique_ptr<CVQParallelLine> Band(LongPoint a, LongPoint b, const ParallelAttr& attr)
{
    auto line = std::make_unique<CVQParallelLine>(a, b, attr);
    line->UpdateExtents();
    line->SetDatumCode(CVQShape::kDatumDefault);
    return line;
}

TEST(ParallelLine, TheTwoLinesByAlignment)
{
    struct Case {
        const char* name;
        LongPoint from, to;
        std::int16_t alignment;
        LongPoint a0, a1, b0, b1;
        LongRect extents;
    };
    // The y axis points down, so the right of a line running to the right is +y. With width 10,
    // alignment 0 puts line A at y = 10 and leaves line B on the path, alignment 2 puts line A at
    // y = -10, and alignment 1 splits the width into +5 and -5. Turning the path turns the offset
    // with it: going down the screen, right is -x.
    const Case cases[] = {
        {"right of a line to the right", P(0, 0), P(100, 0), 0, P(0, 10), P(100, 10), P(0, 0), P(100, 0),
         {0, 0, F(100), F(10)}},
        {"left of a line to the right", P(0, 0), P(100, 0), 2, P(0, -10), P(100, -10), P(0, 0), P(100, 0),
         {0, F(-10), F(100), 0}},
        {"centred", P(0, 0), P(100, 0), 1, P(0, 5), P(100, 5), P(0, -5), P(100, -5), {0, F(-5), F(100), F(5)}},
        {"right of a line down the screen", P(0, 0), P(0, 100), 0, P(-10, 0), P(-10, 100), P(0, 0), P(0, 100),
         {F(-10), 0, 0, F(100)}},
        {"right of a line to the left", P(100, 0), P(0, 0), 0, P(100, -10), P(0, -10), P(100, 0), P(0, 0),
         {0, F(-10), F(100), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParallelAttr attr = Attr(c.alignment, 3, 10);
        // The free function is checked next to the shape, so a wrong extent can be told apart from
        // wrong line positions.
        const BandSides s = BandSidesOf(c.from, c.to, attr);
        EXPECT_EQ(s.a0, c.a0);
        EXPECT_EQ(s.a1, c.a1);
        EXPECT_EQ(s.b0, c.b0);
        EXPECT_EQ(s.b1, c.b1);
        auto line = Band(c.from, c.to, attr);
        EXPECT_EQ(line->GetExtents(), c.extents);
        EXPECT_TRUE(line->IsParallel());
        // A band reports no numbered edges, although FindEdgeAt and FindMatchingEdge do find its
        // two lines.
        EXPECT_EQ(line->GetNumEdges(), 0);
        // The shape's own points stay its two ends.
        EXPECT_EQ(line->GetShapePoint(0), c.from);
        EXPECT_EQ(line->GetNumHandles(), 2);
    }
}

TEST(ParallelLine, BreakdownByEndCapsKeepsTheMarksOnLineAOnly)
{
    // Alignment 0 and width 10 on the path (0, 0)-(100, 0) put line A at y = 10 and line B on the
    // path itself.
    const LongPoint A0 = P(0, 10), A1 = P(100, 10), B0 = P(0, 0), B1 = P(100, 0);
    struct Case {
        std::int16_t caps;
        std::vector<std::pair<LongPoint, LongPoint>> pieces;
    };
    // The cap code is a pair of bits: 1 adds the start cap B0-A0 and 2 adds the end cap A1-B1. The
    // pieces run round the outline, line A forwards and line B backwards, so with code 3 each
    // piece starts where the one before it ended.
    const Case cases[] = {
        {0, {{A0, A1}, {B1, B0}}},
        {1, {{A0, A1}, {B1, B0}, {B0, A0}}},
        {2, {{A0, A1}, {A1, B1}, {B1, B0}}},
        {3, {{A0, A1}, {A1, B1}, {B1, B0}, {B0, A0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        auto line = Band(P(0, 0), P(100, 0), Attr(0, c.caps, 10));
        PenModel pen = ColorPen(RGB(0, 0, 255), 3);
        pen.m_endMarks = 0x20;   // an arrow at the end
        line->CopyPenModelFrom(pen);
        line->SetFillModel(ColorFill(kRedColor));   // a line shape has none to pass on
        ASSERT_TRUE(line->CanDecompose());
        std::vector<CVQShape*> parts;
        line->Decompose(parts);
        // Decompose hands over raw pointers that the caller must delete. They get owners before
        // the first assertion, because a failing ASSERT returns from the test at once and would
        // leak them.
        std::vector<std::unique_ptr<CVQShape>> owned(parts.begin(), parts.end());
        ASSERT_EQ(parts.size(), c.pieces.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            // A parallel line also passes as a CVQLineShape, so the cast alone would not prove
            // that the piece is a plain line; the IsParallel check settles it.
            auto* piece = dynamic_cast<CVQLineShape*>(parts[i]);
            ASSERT_NE(piece, nullptr);
            EXPECT_FALSE(piece->IsParallel());
            EXPECT_EQ(piece->GetShapePoint(0), c.pieces[i].first) << i;
            EXPECT_EQ(piece->GetShapePoint(1), c.pieces[i].second) << i;
            // The end marks go to the first piece, line A. The other pieces get none, while pen
            // width and colour carry over to all of them.
            EXPECT_EQ(piece->m_pen.m_endMarks, i == 0 ? 0x20 : 0) << i;
            EXPECT_EQ(piece->m_pen.m_widthCode, 3);
            EXPECT_EQ(piece->m_pen.m_value, std::int32_t(RGB(0, 0, 255)));
            // Each piece must come back with its extents already worked out, since nothing here
            // calls UpdateExtents on it.
            EXPECT_EQ(piece->GetExtents(), piece->CalcExtents());
        }
    }
}

TEST(ParallelLine, EdgesUnderAPointAndMatchingEdges)
{
    auto line = Band(P(0, 0), P(100, 0), Attr(0, 3, 10));
    CMapper mapper;
    std::unique_ptr<CEdge> a = line->FindEdgeAt({50, 10}, mapper);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsEqual(CEdge(P(0, 10), P(100, 10))));
    // One pixel off line B still finds it, while y = 5, five pixels from both lines, finds
    // nothing. The reach of the search therefore lies between those two distances.
    std::unique_ptr<CEdge> b = line->FindEdgeAt({50, 1}, mapper);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsEqual(CEdge(P(0, 0), P(100, 0))));
    EXPECT_EQ(line->FindEdgeAt({50, 5}, mapper), nullptr);   // inside the band, on neither line

    // The value -7 stands for "not written". A match sets the two end indexes to 0 and 1, and a
    // miss must leave both variables alone, which the last two checks confirm.
    int s = -7, e = -7;
    EXPECT_EQ(line->FindMatchingEdge(CEdge(P(0, 10), P(100, 10)), s, e), line.get());
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 1);
    s = e = -7;
    EXPECT_EQ(line->FindMatchingEdge(CEdge(P(0, 0), P(100, 0)), s, e), line.get());
    EXPECT_EQ(s, 0);
    s = e = -7;
    EXPECT_EQ(line->FindMatchingEdge(CEdge(P(100, 0), P(0, 0)), s, e), nullptr);   // line B reversed
    // This curve has its control points on its ends and so traces the same path as line B, yet it
    // does not match: the kind of edge counts as well as its points.
    EXPECT_EQ(line->FindMatchingEdge(CBezierEdge(P(0, 0), P(0, 0), P(100, 0), P(100, 0)), s, e), nullptr);
    EXPECT_EQ(s, -7);
    EXPECT_EQ(e, -7);
}

TEST(ParallelLine, ScalingTakesTheFactorThenTheRatioForTheWidth)
{
    struct Case {
        ScalePair ratio;
        double factor;
        Fixed width;
        Fixed expected;
    };
    // A factor of 0 means that no factor applies, so the first case uses the ratio alone: 10 times
    // 1/2 is 5. Otherwise the width is multiplied by the factor first and by the ratio after it,
    // and the order shows in the rounded result.
    const Case cases[] = {
        {{1, 2}, 0.0, F(10), F(5)},
        {{1, 1}, 2.0, F(10), F(20)},
        // 3 units times 1.5 is 4.5, then a third is exactly 1.5 units; the
        // ratio first would have left 1 unit times 1.5.
        {{1, 3}, 1.5, F(3), F(1.5)},
        // A 16.16 unit: factor 1.5 rounds 1.5 away from zero, to 2.
        {{1, 1}, 1.5, 1, 2},
    };
    for (const Case& c : cases) {
        ParallelAttr attr = Attr(0, 3, 0);
        // The width is stored directly, not through Attr, because the last case needs the raw
        // fixed-point value 1, which F would scale up.
        attr.m_width = c.width;
        auto line = Band(P(10, 0), P(20, 0), attr);
        line->Scale(c.ratio, c.factor);
        EXPECT_EQ(line->GetParallelAttr().m_width, c.expected) << c.factor;
    }
    auto line = Band(P(10, 4), P(20, 4), Attr(0, 3, 10));
    // The ratio applies to points and width alike: the path becomes (5, 2)-(10, 2) and the width
    // 5, so the extents reach from y = 2 to y = 7. Scale has to refresh them itself.
    line->Scale({1, 2}, 0);
    EXPECT_EQ(line->GetShapePoint(1), P(10, 2));
    EXPECT_EQ(line->GetExtents(), (LongRect{F(5), F(2), F(10), F(7)}));
}

TEST(ParallelLine, AddingAVertexHandsBackATwoPointParallelPolygon)
{
    // Alignment 2, caps 1 and width 7 all differ from the defaults of 1, 3 and 9 listed in the
    // archive test, so an attribute lost in the hand-over would show up.
    auto line = Band(P(0, 0), P(100, 20), Attr(2, 1, 7, 1));
    line->m_pen = ColorPen(RGB(9, 9, 9), 4);
    CVQShape* replacement = nullptr;
    ASSERT_TRUE(line->PrepareVertexEdit(replacement));
    // The replacement is a new object owned by the caller. The line itself stays alive and is
    // compared with it below.
    std::unique_ptr<CVQShape> owned(replacement);
    auto* polygon = dynamic_cast<CVQParallelPolygon*>(replacement);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetKind(), CVQPolygonShape::kParallel);
    EXPECT_FALSE(polygon->IsClosed());
    EXPECT_EQ(polygon->Points(), (std::vector<LongPoint>{P(0, 0), P(100, 20)}));
    EXPECT_EQ(polygon->GetParallelAttr(), line->GetParallelAttr());
    EXPECT_EQ(polygon->m_pen, line->m_pen);
    EXPECT_EQ(polygon->GetExtents(), line->GetExtents());   // the same band
    EXPECT_EQ(polygon->m_datumCode, 0);
}

TEST(ParallelLine, HitsCoverTheBandAsDrawnAtEveryZoom)
{
    // A band 10 units wide along (0, 0)-(100, 0); pixel points at each zoom.
    struct Case {
        const char* name;
        double zoom;
        std::int16_t alignment;
        POINT point;
        bool hit;
    };
    // Points are in pixels, so the band's reach across grows with the zoom. At 4x the 10 units
    // cover 40 pixels: 39 is a hit and 46 is not. Centred, they cover 20 pixels on each side, so
    // 15 hits and 26 misses. At quarter size the band is only 2.5 pixels wide, so 8 pixels away
    // must miss.
    const Case cases[] = {
        {"actual size, inside", 1, 0, {50, 8}, true},
        {"actual size, beyond the band", 1, 0, {50, 14}, false},
        {"actual size, the other side", 1, 0, {50, -4}, false},
        {"4x, deep in the band", 4, 0, {200, 30}, true},
        {"4x, just inside its far line", 4, 0, {200, 39}, true},
        {"4x, beyond it", 4, 0, {200, 46}, false},
        {"4x, left alignment above", 4, 2, {200, -30}, true},
        {"4x, left alignment below", 4, 2, {200, 30}, false},
        {"4x, centred above", 4, 1, {200, -15}, true},
        {"4x, centred below", 4, 1, {200, 15}, true},
        {"4x, centred too far", 4, 1, {200, 26}, false},
        // An alignment only a damaged file holds is drawn on the right: hit there.
        {"4x, unknown alignment on the right", 4, 5, {200, 30}, true},
        {"4x, unknown alignment not on the left", 4, 5, {200, -30}, false},
        {"quarter size, on the path", 0.25, 0, {12, 1}, true},
        {"quarter size, where ten pixels would reach", 0.25, 0, {12, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a zero origin, a pixel position is simply the unit position times the zoom.
        CFactorMapper mapper(c.zoom, LongPoint{});
        auto line = Band(P(0, 0), P(100, 0), Attr(c.alignment, 0, 10));
        EXPECT_EQ(line->HitTestOutline(c.point, mapper), c.hit);
        // The hit follows the drawing: a band turned a quarter does the same
        // across its own direction.
        auto down = Band(P(0, 0), P(0, -100), Attr(c.alignment, 0, 10));
        // The turn takes (x, y) to (y, -x), which sends the path's end (100, 0) to (0, -100). The
        // test point gets the same turn, for example (50, 8) becomes (8, -50), so the expected
        // answer stays the same.
        EXPECT_EQ(down->HitTestOutline({c.point.y, -c.point.x}, mapper), c.hit);
    }
}

// Ink at a pixel that is neither white nor the band's red.
bool IsLineInk(QRgb pixel)
{
    // Accepting whatever is neither white nor red also counts pixels blended from the black line
    // and its surroundings. A mix of red and white would count too, so the points tested lie on a
    // line or well away from the band's edges.
    return pixel != kWhitePixel && pixel != kRedPixel;
}

TEST(ParallelLine, PictureOfTheBandUnderItsLinesAndCaps)
{
    for (std::int16_t caps : {0, 3}) {
        SCOPED_TRACE(caps);
        Canvas canvas{120, 60};
        // Width 20 on a path at y = 20 puts line B at y = 20 and line A at y = 40, with the fill
        // between them.
        ParallelAttr attr = Attr(0, caps, 20);
        attr.m_fill = ColorFill(kRedColor);
        auto line = Band(P(10, 20), P(110, 20), attr);
        line->m_pen = ColorPen(RGB(0, 0, 0));
        {
            CDrawContext ctx(canvas.dc.get(), &canvas.mapper, &canvas.doc.Tables());
            line->Draw(ctx);
        }
        SavePicture(canvas.image, QString("parallel-line-caps-%1").arg(caps));
        EXPECT_EQ(canvas.At(60, 30), kRedPixel);      // the band
        EXPECT_TRUE(IsLineInk(canvas.At(60, 20)));    // line B on the path
        EXPECT_TRUE(IsLineInk(canvas.At(60, 40)));    // line A
        EXPECT_EQ(canvas.At(60, 45), kWhitePixel);
        EXPECT_EQ(canvas.At(60, 15), kWhitePixel);
        // The pixel (10, 30) lies on the band's open start. Without caps it may be red or white,
        // and neither counts as ink; with caps 3 the start cap runs through it.
        EXPECT_EQ(IsLineInk(canvas.At(10, 30)), caps != 0);   // the start cap
        EXPECT_EQ(canvas.At(60, 30), kRedPixel);
    }
    // Without a band fill nothing lies between the lines.
    Canvas canvas{120, 60};
    ParallelAttr attr = Attr(0, 3, 20);
    // The default fill replaces the colour fill that Attr leaves in place. The middle must then
    // stay white while line A is still drawn.
    attr.m_fill = FillModel();
    auto line = Band(P(10, 20), P(110, 20), attr);
    line->m_pen = ColorPen(RGB(0, 0, 0));
    line->Draw(*canvas.ctx);
    EXPECT_EQ(canvas.At(60, 30), kWhitePixel);
    EXPECT_TRUE(IsLineInk(canvas.At(60, 40)));
}

// ---- the band fill's references, for both parallel kinds

Dib Pattern(BYTE firstRow)
{
    // At one bit per pixel, a byte holds a whole row of eight pixels. The argument goes into the
    // first stored row, so different arguments give patterns that compare as different.
    Dib dib = Dib::Create(8, 8, 1);
    dib.colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    dib.bits[0] = firstRow;
    return dib;
}

// Returns the position in the packed item list, which is what a fill's value refers to, and not
// the entry in the pattern table. The two numbers drift apart as soon as gradients share the list.
// Bitmap and hash are stored under the same entry and must stay in step.
int AddPattern(CVersionDoc& doc, const Dib& dib)
{
    const int entry = doc.Tables().m_patternCount++;
    doc.Tables().m_patterns[size_t(entry)].SetFromDib(dib);
    doc.Tables().m_patternHashes[size_t(entry)] = HashBitmapPixels(dib);
    CPackedItem item;
    item.SetKind(CPackedItem::kPattern);
    item.SetTableEntry(&doc.Tables(), entry);
    doc.Tables().m_packedItems.push_back(std::move(item));
    return int(doc.Tables().m_packedItems.size() - 1);
}

// Gradients have their own table and count but share the packed item list with patterns. Added
// after two patterns, the first gradient has entry 0 in its table and position 2 in the list.
int AddGradient(CVersionDoc& doc, COLORREF from, COLORREF to)
{
    CGradientPack g;
    g.m_positions = {0.0, 1.0};
    g.m_colors = {from, to};
    const int entry = doc.Tables().m_gradientCount++;
    doc.Tables().m_gradients[size_t(entry)] = g;
    CPackedItem item;
    item.SetKind(CPackedItem::kGradient);
    item.SetTableEntry(&doc.Tables(), entry);
    doc.Tables().m_packedItems.push_back(std::move(item));
    return int(doc.Tables().m_packedItems.size() - 1);
}

Dib ItemBitmap(const CVersionDoc& doc, int position)
{
    Dib out;
    // A reference outside the list makes at() throw instead of reading stray memory.
    doc.Tables().m_packedItems.at(size_t(position)).GetPattern()->Unpack(out);
    return out;
}

// The two parallel kinds with a band fill of the given paint.
std::vector<std::unique_ptr<CVQShape>> BandShapes(BYTE kind, std::int32_t value)
{
    ParallelAttr attr = Attr(0, 3, 10);
    // Kind and value are stored unchecked, so the same helper serves colours, patterns and
    // gradients; for a pattern or gradient the value is a position in the packed item list.
    attr.m_fill.m_kind = kind;
    attr.m_fill.m_value = value;
    std::vector<std::unique_ptr<CVQShape>> shapes;
    shapes.push_back(Band(P(0, 0), P(10, 0), attr));
    // Point 0 is left as the constructor sets it; only points 1 and 2 are placed, giving a path
    // with a corner.
    auto polygon = std::make_unique<CVQParallelPolygon>(3, false, attr);
    polygon->SetShapePoint(1, P(10, 0));
    polygon->SetShapePoint(2, P(10, 10));
    shapes.push_back(std::move(polygon));
    return shapes;
}

const FillModel& BandFill(const CVQShape& shape)
{
    // The reference points into the shape, so it must not be kept beyond the shape's life.
    return shape.GetParallelAttr().m_fill;
}

TEST(ParallelBandFill, PatternReferencesTravelWithTheShape)
{
    CVersionDoc source;
    AddPattern(source, Pattern(0x11));
    // The wanted pattern comes second, at position 1, so a reference that wrongly fell back to 0
    // would be noticed.
    const int wanted = AddPattern(source, Pattern(0x81));
    const int gradient = AddGradient(source, RGB(1, 2, 3), RGB(4, 5, 6));
    for (auto& shape : BandShapes(kPaintPattern, wanted)) {
        SCOPED_TRACE(shape->GetRuntimeClass()->m_lpszClassName);
        // The list is indexed by packed item position, with room for a full table.
        std::vector<int> used(CVersionDoc::kTableSize, 0);
        shape->MarkUsedPatterns(source.Tables(), used);
        EXPECT_EQ(used[size_t(wanted)], 1);

        // Copied into a document that has the same pattern elsewhere: the
        // band names it there.
        CVersionDoc target;
        AddPattern(target, Pattern(0x42));
        AddPattern(target, Pattern(0x24));
        // The equal pattern sits at position 2 here but at 1 in the source, so the copy's value
        // has to change. The match goes by pixels, not by position.
        const int equal = AddPattern(target, Pattern(0x81));
        std::unique_ptr<CVQShape> copy = shape->CreateCopy();
        copy->CopyPatternsTo(target.Tables(), source.Tables());
        EXPECT_EQ(BandFill(*copy).m_value, equal);

        // Detached into an own bitmap and remapped into another document.
        std::unique_ptr<CVQShape> travelling = shape->CreateCopy();
        // The map has one slot for each of the three source items, and -1 marks an item without a
        // new place. With nothing mapped, the fill must carry the pixels along as its own bitmap.
        travelling->DetachPatterns(source.Tables().m_packedItems, std::vector<int>(3, -1));
        ASSERT_EQ(BandFill(*travelling).m_kind, kPaintBitmap);
        CVersionDoc other;
        // The remapping sees only the new document's tables, so the pattern has to come from the
        // bitmap the shape carries. The position it lands on is not fixed, and the pixels are
        // compared instead.
        travelling->RemapPatterns(other.Tables(), std::vector<int>(3, -1));
        ASSERT_EQ(BandFill(*travelling).m_kind, kPaintPattern);
        EXPECT_EQ(CompareBitmapPixels(ItemBitmap(other, BandFill(*travelling).m_value), Pattern(0x81)), 0);
    }
    // A gradient is named through kPaintPattern as well; the kind of the packed item tells the two
    // apart.
    for (auto& shape : BandShapes(kPaintPattern, gradient)) {
        SCOPED_TRACE(shape->GetRuntimeClass()->m_lpszClassName);
        // Attached to a symbol library's list: the item goes there once.
        std::vector<CPackedItem> library;
        std::vector<int> map(3, -1);
        // The map is filled in along the way: source position 2 becomes library position 0, and
        // the fill is renumbered to match. Library and map start afresh for each shape, so both
        // kinds must add the item themselves.
        shape->AttachPatterns(library, source.Tables(), map);
        ASSERT_EQ(library.size(), 1u);
        EXPECT_EQ(library[0].GetKind(), CPackedItem::kGradient);
        EXPECT_EQ(BandFill(*shape).m_value, 0);
        EXPECT_EQ(map[size_t(gradient)], 0);
    }
}

TEST(ParallelBandFill, PaletteColoursAndStationeryPatterns)
{
    CSolvaneDoc doc;
    std::vector<PALETTEENTRY> entries(300);
    // Index 258 does not fit in a byte. Cut to eight bits it would be 2, whose entry is all zeros,
    // and the resolved colour would be black instead of (1, 2, 3).
    entries[258] = {1, 2, 3, 0};
    doc.Tables().m_palette.CreatePalette(entries.data(), int(entries.size()));
    for (auto& shape : BandShapes(kPaintColor, std::int32_t(PaletteColor(258)))) {
        // Palette colours are resolved even with the flag off; the flag decides only whether
        // pattern references become bitmaps.
        shape->ResolvePaletteColors(doc.Tables(), false);
        EXPECT_EQ(BandFill(*shape).m_value, std::int32_t(RGB(1, 2, 3)));
    }
    // Counted from an empty list, these take positions 0 to 70, so the next pattern lands on 71,
    // the first beyond the position tested at the end.
    for (int i = 0; i < 71; ++i)
        AddPattern(doc, Pattern(BYTE(i)));
    const int pattern = AddPattern(doc, Pattern(0xC3));
    // Shapes are built anew for each flag value, because resolving changes the fill in place.
    for (bool convert : {false, true})
        for (auto& shape : BandShapes(kPaintPattern, pattern)) {
            shape->ResolvePaletteColors(doc.Tables(), convert);
            ASSERT_EQ(BandFill(*shape).m_kind, convert ? kPaintBitmap : kPaintPattern);
            if (convert) {
                EXPECT_EQ(CompareBitmapPixels(*BitmapTable::Find(BandFill(*shape).OwnBitmap()), Pattern(0xC3)), 0);
            }
        }
    for (auto& shape : BandShapes(kPaintPattern, 70)) {
        shape->ResolvePaletteColors(doc.Tables(), true);
        EXPECT_EQ(BandFill(*shape).m_kind, kPaintPattern);   // a factory pattern stays
    }
}

// ---- archive

// The common members of a shape at their defaults with the given datum and
// extents, as an archive holds them.
void CommonMembers(Bytes& b, LongPoint datum, const LongRect& extents)
{
    // The calls follow the archive's byte order, so moving one changes the expected form. Datum
    // and extents are signed and are cast to DWORD, which keeps the bit pattern of negative
    // values.
    b.b(kPaintColor).b(0x10).b(0).b(1).d(PaletteColor(1)).d(255);
    b.d(0).w(WORD(-1)).d(DWORD(datum.x)).d(DWORD(datum.y));
    b.d(DWORD(extents.left)).d(DWORD(extents.top)).d(DWORD(extents.right)).d(DWORD(extents.bottom)).b(0);
    b.b(0).b(0).b(0).b(0).b(0).w(0);
}

TEST(ParallelLine, ArchiveForm)
{
    ParallelAttr attr = Attr(2, 1, 7.5, 1);
    attr.m_fill = ColorFill(RGB(4, 5, 6), 77);
    auto line = Band(P(1, 2), P(3, 4), attr);
    line->m_angleLock = 1;
    // These raw values replace the extents that Band worked out, so the expected bytes do not
    // depend on the band's geometry.
    line->SetExtents({1, 2, 3, 4});
    line->SetDatumPoint({5, 6});
    Bytes expected = Bytes().newClass("CVQParallelLine");
    CommonMembers(expected, {5, 6}, {1, 2, 3, 4});
    expected.d(DWORD(F(1))).d(DWORD(F(2))).d(DWORD(F(3))).d(DWORD(F(4))).d(1);
    // Alignment comes first, then end caps and joints, then the fill as kind, colour and second
    // value. The width closes the record; 7.5 has a fraction, so a width stored as a whole number
    // would fail.
    expected.w(2).w(1).w(1).b(kPaintColor).d(RGB(4, 5, 6)).d(77).d(DWORD(F(7.5)));
    // Going through a CObject pointer stores the object with its class record, which is why the
    // expected bytes open with newClass.
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(line.get()); });
    EXPECT_EQ(bytes, expected.data);
    Load(bytes, [&](CArchive& ar) {
        // The object is read as the base class, and the class name in the archive decides what is
        // built; the cast below checks that it is the parallel line.
        std::unique_ptr<CVQLineShape> back(ar.ReadObject<CVQLineShape>());
        auto* b = dynamic_cast<CVQParallelLine*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetParallelAttr(), attr);
        EXPECT_EQ(b->m_ends, line->m_ends);
        EXPECT_EQ(b->m_angleLock, 1);
    });
    // The default attributes of an object an archive makes.
    CVQParallelLine fresh;
    EXPECT_EQ(fresh.GetParallelAttr(), ParallelAttr(kPaintColor));
    EXPECT_EQ(fresh.GetParallelAttr().m_width, F(9));
    EXPECT_EQ(fresh.GetParallelAttr().m_alignment, 1);
    EXPECT_EQ(fresh.GetParallelAttr().m_endCaps, 3);
    // Cut short in the attributes: refused.
    QByteArray cut = bytes;
    // The width is the last four bytes, so dropping three leaves one byte of it and the read runs
    // out in the middle of the value.
    cut.chop(3);
    // The delete frees the object should the read succeed after all.
    EXPECT_EQ(LoadError(cut, [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }), CArchiveException::endOfFile);
}

} // namespace
