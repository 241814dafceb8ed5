// Cut, Copy, Paste and Clear between drawings: sizes that follow the layer
// scale, patterns reused or appended, links with fresh keys, the reference
// point on the paste point, and shape lists from elsewhere that are refused
// whole, leaving the drawing as it was.

#include "ViewTestSupport.h"

#include "document/FactoryTables.h"
#include "document/ShapeList.h"
#include "ids/CommandIds.h"
#include "kernel/Paint.h"
#include "model/LinkVertex.h"
#include "model/VQArea.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/DibSection.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/NestingLimits.h"

#include "../support/ArchiveBytes.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"
#include "view/ClipboardOperations.h"
#include "view/commands/ViewEditor.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Positions in the scale table, given to a layer as its m_scaleIndex. A length drawn at the first
// stands for half the real length it stands for at the second, and the scaled paste test rests on
// that ratio.
constexpr int kMetric1To50 = 13;
constexpr int kMetric1To100 = 14;

// Coordinates are given in points and turned into the fixed-point units of the drawing by Pt, so
// the tests can compare a result with At or Pt exactly, without a tolerance.
LongPoint At(double x, double y)
{
    return LongPoint{Pt(x), Pt(y)};
}

// A line as the line tool leaves it: extents and datum up to date.
CVQLineShape* Line(double x1, double y1, double x2, double y2)
{
    auto* line = new CVQLineShape(At(x1, y1), At(x2, y2), 0);
    line->UpdateExtents();
    line->SetDatumCode(CVQShape::kDatumDefault);
    return line;
}

// A closed polygon of four points, going round from the top left corner with y growing downwards.
// The fill is a pattern fill whose value is a position in the drawing's packed item table, not a
// pattern itself, so the same number can mean another fill in another drawing. Tests that want no
// pattern change the fill afterwards.
CVQPolygonShape* Square(double left, double top, double side, int fillItem)
{
    auto* square = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
    square->SetShapePoint(0, At(left, top));
    square->SetShapePoint(1, At(left + side, top));
    square->SetShapePoint(2, At(left + side, top + side));
    square->SetShapePoint(3, At(left, top + side));
    square->m_fill.m_kind = kPaintPattern;
    square->m_fill.m_value = fillItem;
    square->UpdateExtents();
    return square;
}

// Writes the whole drawing into memory, so that two states can be compared byte for byte with one
// ==. That catches changes to tables, links and layers that a check of the shapes alone would
// miss. The archive is closed before the bytes are taken, because an archive may hold back data
// until then.
QByteArray Saved(CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// The objects of the active layer, backmost first.
std::vector<CVQShape*> BackToFront(CSolvaneDoc& doc)
{
    // The layer's list runs from the frontmost object to the backmost, so each object is put
    // before those already collected. Objects added as A, B, C stand in the list as C, B, A and
    // come out as A, B, C.
    std::vector<CVQShape*> out;
    for (CVQShape* shape : doc.GetActiveLayer()->m_shapes)
        out.insert(out.begin(), shape);
    return out;
}

// Only the x distance from the first point to the second, in fixed-point units. It is the length
// of a horizontal line drawn from left to right; a vertical line gives 0 and one drawn from right
// to left a negative value.
Fixed LengthOf(const CVQShape* shape)
{
    return shape->GetShapePoint(1).x - shape->GetShapePoint(0).x;
}

// Stands in for a menu item and keeps the last answer an update handler gave. It starts as
// disabled and is not reset between runs, so a handler that never calls Enable leaves the former
// answer standing.
class EnableRecorder : public CCmdUI {
public:
    void Enable(bool on) override { enabled = on; }
    bool enabled = false;
};

// Each test opens the drawings it needs as local objects and moves shapes between them over the
// real application clipboard, or hands bytes straight to PasteShapes. What a paste did is then
// read from the target's layer, tables, selection and undo history. The drawings are gone before
// TearDown runs, since they live in the test body.
class Clipboard : public ::testing::Test {
protected:
    struct Drawing {
        // The document is declared before the view because the view is built on a pointer to it:
        // members are destroyed in reverse order, so the view goes first and never outlives its
        // document.
        CSolvaneDoc doc;
        std::unique_ptr<CSolvaneView> view;
        CLayer* Layer() { return doc.GetActiveLayer(); }
        // Adds the object to the active layer and selects it along.
        template <class T>
        T* Add(T* shape)
        {
            // The shape goes into the layer before it is selected. The pointer handed back is for
            // looking at or changing the shape; the tests do not delete it. Since the selection
            // grows with each call, a copy after several calls takes all the shapes added so far.
            doc.AddShape(shape);
            view->Services().SelectShape(shape, true, false);
            return shape;
        }
    };

    void SetUp() override
    {
        // One test compares the text of a message word for word, so the language is fixed here.
        // The clipboard belongs to the whole application and would otherwise carry the content of
        // one test into the next.
        SetInterfaceLanguage(UiLanguage::English);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // A drawing without a grid (so that the paste point is taken as it is)
    // at the layer scale, metric or in inches.
    void Open(Drawing& d, bool metric, int scaleIndex, bool grid = false)
    {
        if (metric)
            MakeMetricDrawing(d.doc, 2, 2);
        else
            MakeInchDrawing(d.doc, 2, 2);
        // Scale and grid are set before the view is made, so that the view finds them in place
        // from its first update on. A grid index of 0 means no grid; with grid given as true the
        // layer keeps the one the new drawing came with.
        d.Layer()->m_scaleIndex = scaleIndex;
        if (!grid)
            d.Layer()->m_gridIndex = 0;
        d.view = std::make_unique<CSolvaneView>(&d.doc);
        d.view->resize(800, 600);
        // There is no frame window here to send the first update, so it is called by hand, after
        // the view has its size.
        d.view->OnInitialUpdate();
    }

    // The page pixel of a drawing point in the drawing's view.
    static POINT PageOf(Drawing& d, const LongPoint& p)
    {
        // The result is in whole pixels, so a point between pixels loses its fraction on the way.
        // A test that starts from such a point has to go back through the mapper before it
        // compares positions.
        POINT out;
        d.view->Services().GetMapper().LPtoDPPoint(out, p);
        return out;
    }

    // The result can be null, which is why callers test it before they ask for data. It belongs to
    // the clipboard and is good only until the content changes, so it is fetched anew each time.
    const QMimeData* Mime() { return QGuiApplication::clipboard()->mimeData(); }
    QByteArray ShapeList() { return Mime() ? Mime()->data(kShapeListMimeType) : QByteArray(); }
};

// A scaled paste multiplies by the ratio of the two layer scales. The line of 10 points at 1:100
// stands for 1000 points in reality; at 1:50 that takes 1000 / 50 = 20 points.
TEST_F(Clipboard, PasteBetweenLayerScalesKeepsRealSizes)
{
    Drawing source;
    Open(source, true, kMetric1To100);
    Drawing target;
    Open(target, true, kMetric1To50);
    source.Add(Line(100, 100, 110, 100));
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));
    ASSERT_EQ(target.Layer()->m_shapes.GetSize(), 1);
    EXPECT_EQ(LengthOf(target.Layer()->m_shapes.GetAt(0)), Pt(20));

    // Unscaled: the drawing size stays.
    ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(true, nullptr));
    ASSERT_EQ(target.Layer()->m_shapes.GetSize(), 2);
    // The object pasted last lies in front, at index 0. The 20 point line of the first paste has
    // moved to index 1.
    EXPECT_EQ(LengthOf(target.Layer()->m_shapes.GetAt(0)), Pt(10));

    // Into inches the drawing unit changes too, scaled or not: 72 points to
    // the inch over 71.12 to the metric drawing's.
    Drawing inches;
    Open(inches, false, 4);
    ASSERT_TRUE(inches.view->Clipboard().PasteFromClipboard(true, nullptr));
    ASSERT_EQ(inches.Layer()->m_shapes.GetSize(), 1);
    // The 10 points become 10 * 72 / 71.12, about 10.124, although the paste is unscaled: that
    // choice leaves out the layer scales but not the change of unit. Dividing by 65536 turns the
    // fixed-point length into points, and the tolerance takes up the rounding to whole fixed-point
    // units.
    EXPECT_NEAR(double(LengthOf(inches.Layer()->m_shapes.GetAt(0))) / 65536.0, 10.0 * 72.0 / 71.12, 0.001);
}

TEST_F(Clipboard, ReferencePointLandsOnThePastePoint)
{
    Drawing source;
    Open(source, false, 4);
    CVQLineShape* line = source.Add(Line(50, 60, 90, 60));
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    Drawing target;
    Open(target, false, 4);
    // One object: its datum on the point.
    const LongPoint point = At(200, 300);
    // The paste point is given in page pixels and stays set. Both pastes of this test pass no
    // point of their own and so use this one, which also shows that the first paste does not move
    // it.
    target.view->Clipboard().SetPastePoint(PageOf(target, point));
    ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));
    CVQShape* pasted = target.Layer()->m_shapes.GetAt(0);
    EXPECT_EQ(pasted->GetDatum().x, point.x);
    EXPECT_EQ(pasted->GetDatum().y, point.y);
    EXPECT_EQ(LengthOf(pasted), Pt(40));

    // Several: the top-left corner of their combined extents.
    source.Add(Line(70, 20, 80, 40));
    // The first line is still selected, so the second copy holds both lines.
    ASSERT_EQ(source.view->GetSelection().size(), 2u);
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());
    ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));
    ASSERT_EQ(target.Layer()->m_shapes.GetSize(), 3);
    // Indexes 0 and 1 are the two objects just pasted; index 2 is the single line of the earlier
    // paste and must stay out of the box. In the source the left edge, 50, comes from the first
    // line and the top edge, 20, from the second, so the corner that lands on the paste point is
    // an end of neither line.
    LongRect box = kEmptyStartLongRect;
    for (int i = 0; i < 2; ++i)
        box.UnionRect(target.Layer()->m_shapes.GetAt(i)->GetExtents());
    EXPECT_EQ(box.left, point.x);
    EXPECT_EQ(box.top, point.y);
    (void)line;
}

// The three lines have lengths of 5, 10 and 30 points, so that each can be told by its length
// after the paste, when the source's pointers no longer help.
TEST_F(Clipboard, PastedObjectsKeepTheirOrderAreUnlockedAndSelected)
{
    Drawing source;
    Open(source, false, 4);
    CVQLineShape* back = source.Add(Line(0, 0, 10, 0));
    CVQLineShape* front = source.Add(Line(0, 20, 30, 20));
    back->m_locked = 1;
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    Drawing target;
    Open(target, false, 4);
    CVQLineShape* old = Line(0, 50, 5, 50);
    target.doc.AddShape(old);
    // The old line is selected first so that the test can see the paste replace the selection
    // rather than add to it. The new selection lists the pasted objects from back to front.
    target.view->Services().SelectShape(old, false, false);
    ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));

    const std::vector<CVQShape*> shapes = BackToFront(target.doc);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0], old);
    EXPECT_EQ(LengthOf(shapes[1]), Pt(10));
    EXPECT_EQ(LengthOf(shapes[2]), Pt(30));
    EXPECT_EQ(shapes[1]->m_locked, 0);
    EXPECT_EQ(target.view->GetSelection(), (std::vector<CVQShape*>{shapes[1], shapes[2]}));
    EXPECT_TRUE(target.doc.IsModified());
    (void)front;
}

// Three fills travel: a pattern and a gradient that the target does not have, and a factory
// pattern that it does. The first two must be appended by the first paste and found again by the
// second, while the third keeps its position.
TEST_F(Clipboard, PatternsAreReusedOrAppendedOnce)
{
    Drawing source;
    Open(source, false, 4);
    Drawing target;
    Open(target, false, 4);

    // A pattern and a gradient of the source's own, and factory ones.
    Dib own = FactoryPatternDib(24);
    own.ScanLine(0)[0] = 0x0F;
    // It takes two steps to bring in a pattern: AddPattern puts the pixels in the pattern table,
    // and AppendPackedItem makes the packed item that refers to them. The position of the packed
    // item is what a fill stores; the number AddPattern returns is not.
    const int ownItem = source.doc.Tables().AppendPackedItem(CPackedItem::kPattern, source.doc.Tables().AddPattern(own));
    CGradientPack gradient = FactoryGradient(2);
    gradient.m_angle = 30;
    const int gradientItem = source.doc.Tables().AppendPackedItem(CPackedItem::kGradient, source.doc.Tables().AddGradient(gradient));
    source.Add(Square(0, 0, 10, ownItem));
    source.Add(Square(20, 0, 10, gradientItem));
    source.Add(Square(40, 0, 10, 24));
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    // The counts are taken once, before both rounds. As each round is compared with the same
    // start, the second one fails if it appends a second copy of the pattern or the gradient.
    const size_t items = target.doc.Tables().m_packedItems.size();
    const int patterns = target.doc.Tables().m_patternCount;
    const int gradients = target.doc.Tables().m_gradientCount;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));
        EXPECT_EQ(target.doc.Tables().m_packedItems.size(), items + 2) << round;
        EXPECT_EQ(target.doc.Tables().m_patternCount, patterns + 1) << round;
        EXPECT_EQ(target.doc.Tables().m_gradientCount, gradients + 1) << round;
    }
    const std::vector<CVQShape*> shapes = BackToFront(target.doc);
    ASSERT_EQ(shapes.size(), 6u);
    for (size_t round = 0; round < 2; ++round) {
        // The shapes come in threes, one group for each paste, in the order in which they were
        // added to the source. For the second round the pattern is at index 3, the gradient at 4
        // and the factory pattern at 5.
        const FillModel& ownFill = shapes[round * 3]->GetFillModel();
        const FillModel& gradientFill = shapes[round * 3 + 1]->GetFillModel();
        ASSERT_EQ(ownFill.m_kind, kPaintPattern);
        // The value is looked up in the target's own table and the content compared with the
        // original. The position is not compared with the source's, because a paste is free to
        // give another one.
        const CPackedItem& ownTarget = target.doc.Tables().m_packedItems[size_t(ownFill.m_value)];
        ASSERT_EQ(ownTarget.GetKind(), CPackedItem::kPattern);
        Dib copied;
        ASSERT_TRUE(ownTarget.GetPattern()->Unpack(copied));
        EXPECT_EQ(CompareBitmapPixels(copied, own), 0);
        const CPackedItem& gradientTarget = target.doc.Tables().m_packedItems[size_t(gradientFill.m_value)];
        ASSERT_EQ(gradientTarget.GetKind(), CPackedItem::kGradient);
        EXPECT_TRUE(gradientTarget.GetGradient()->IsEqual(gradient));
        // Both drawings start with the same factory items, so position 24 means the same pattern
        // in each and needs no new entry.
        EXPECT_EQ(shapes[round * 3 + 2]->GetFillModel().m_value, 24);
    }
}

// Entries with the same key form one tie. A paste keeps a tie only if all its objects were copied,
// gives it the next number after the target's last key and keeps the sign of the old key, so that
// pasted ties never join those already in the layer.
TEST_F(Clipboard, LinksAmongTheCopiedObjectsGetFreshKeys)
{
    Drawing source;
    Open(source, false, 4);
    CVQLineShape* a = source.Add(Line(0, 0, 10, 0));
    CVQLineShape* b = source.Add(Line(10, 0, 10, 10));
    CVQLineShape* c = source.Add(Line(10, 10, 0, 10));
    // This line is added without being selected, so it is not copied. The tie with key 9 thereby
    // loses one of its two ends and must not arrive at all.
    CVQLineShape* outside = Line(0, 10, 0, 0);
    source.doc.AddShape(outside);
    CLinkVertexList& links = source.Layer()->m_links;
    // a-b tied at a corner, a dimension-like group over all three, and c
    // tied to an object that stays behind.
    links.AddTail(new CLinkVertex(5, a, 1));
    links.AddTail(new CLinkVertex(5, b, 0));
    links.AddTail(new CLinkVertex(-7, c, 0));
    links.AddTail(new CLinkVertex(-7, a, 0));
    links.AddTail(new CLinkVertex(-7, b, 1));
    links.AddTail(new CLinkVertex(9, c, 1));
    links.AddTail(new CLinkVertex(9, outside, 0));
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    Drawing target;
    Open(target, false, 4);
    // With 40 as the last key used, the first paste turns 5 into 41 and -7 into -42, and the
    // second gives 43 and -44. Positive and negative keys share one count, and the dropped tie
    // with key 9 uses up no number.
    target.Layer()->m_lastLinkKey = 40;
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));

    const std::vector<CVQShape*> shapes = BackToFront(target.doc);
    ASSERT_EQ(shapes.size(), 6u);
    struct Expected {
        std::int32_t key;
        size_t shape;
        std::int32_t vertex;
    };
    // Each row holds the key, the index of the shape from back to front, and the vertex. Shapes 0
    // to 2 are the first paste's copies of a, b and c, and 3 to 5 the second's. The rows follow
    // the order of the source's list, so the order of the entries is checked as well.
    const Expected expected[] = {
        {41, 0, 1}, {41, 1, 0}, {-42, 2, 0}, {-42, 0, 0}, {-42, 1, 1},
        {43, 3, 1}, {43, 4, 0}, {-44, 5, 0}, {-44, 3, 0}, {-44, 4, 1},
    };
    const CLinkVertexList& pasted = target.Layer()->m_links;
    ASSERT_EQ(pasted.GetCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CLinkVertex& link = *pasted.GetAt(i);
        EXPECT_EQ(link.m_key, expected[i].key) << i;
        EXPECT_EQ(link.Shape(), shapes[expected[i].shape]) << i;
        EXPECT_EQ(link.m_vertex, expected[i].vertex) << i;
    }
    EXPECT_EQ(target.Layer()->m_lastLinkKey, 44);
}

TEST_F(Clipboard, AreaLabelTravelsInsideItsObject)
{
    Drawing source;
    Open(source, false, 4);
    CVQPolygonShape* square = source.Add(Square(0, 0, 72, 0));
    square->m_fill.m_kind = kPaintNone;
    square->ShowAreaLabel(true, *source.view);
    CVQShape* label = square->GetAttachedLabel();
    ASSERT_NE(label, nullptr);
    // Showing the label of a selected object selects the label too. The copy therefore meets it
    // twice, once in the selection and once through its object, and has to write it only once.
    ASSERT_TRUE(source.view->Selecting().IsShapeSelected(label));
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    Drawing target;
    Open(target, false, 4);
    ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));
    // The object and its label, each once, the label in front and attached.
    const std::vector<CVQShape*> shapes = BackToFront(target.doc);
    ASSERT_EQ(shapes.size(), 2u);
    ASSERT_TRUE(shapes[1]->IsKindOf(RUNTIME_CLASS(CVQArea)));
    // Object and label point at each other. Both directions are checked, since a paste that set
    // only one of them would leave a label that its object does not know, or the reverse.
    EXPECT_EQ(shapes[0]->GetAttachedLabel(), shapes[1]);
    EXPECT_EQ(static_cast<CVQArea*>(shapes[1])->m_pOwner, shapes[0]);
    EXPECT_TRUE(target.view->Selecting().IsShapeSelected(shapes[0]));
    EXPECT_TRUE(target.view->Selecting().IsShapeSelected(shapes[1]));
    // Saved and read back, the layer holds together.
    const QByteArray bytes = Saved(target.doc);
    CSolvaneDoc reread;
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_NO_THROW(reread.Serialize(ar));
}

// Several labelled objects with an unlabelled one among them: each label
// comes back once, attached to its own object's copy, and nothing is freed
// twice or left unowned (the checking build sees either).
TEST_F(Clipboard, EachAreaLabelStaysWithItsOwnObject)
{
    Drawing source;
    Open(source, false, 4);
    for (int i = 0; i < 4; ++i) {
        CVQPolygonShape* square = source.Add(Square(100 * i, 0, 72, 0));
        square->m_fill.m_kind = kPaintNone;
        if (i != 2)
            square->ShowAreaLabel(true, *source.view);
    }
    // The command selects everything on the layer, labels included, whatever selection the loop
    // above left. Four squares and three labels make the seven shapes expected after the paste.
    SendCommand(*source.view, kCmdSelectAll);
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    Drawing target;
    Open(target, false, 4);
    ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));
    const std::vector<CVQShape*> shapes = BackToFront(target.doc);
    ASSERT_EQ(shapes.size(), 7u);
    // The pairs are counted from both sides: labels that name an owner in the layer, and objects
    // that name a label in the layer. Only if both counts are 3, and each owner names its label
    // back, has no object taken the label of another.
    std::set<const CVQShape*> labels;
    int labelled = 0;
    for (CVQShape* shape : shapes) {
        EXPECT_TRUE(target.view->Selecting().IsShapeSelected(shape));
        if (shape->IsKindOf(RUNTIME_CLASS(CVQArea))) {
            const CVQShape* owner = static_cast<CVQArea*>(shape)->m_pOwner;
            ASSERT_NE(owner, nullptr);
            EXPECT_EQ(owner->GetAttachedLabel(), shape);
            EXPECT_NE(std::find(shapes.begin(), shapes.end(), owner), shapes.end());
            labels.insert(shape);
        } else if (const CVQShape* label = shape->GetAttachedLabel()) {
            ++labelled;
            EXPECT_NE(std::find(shapes.begin(), shapes.end(), label), shapes.end());
        }
    }
    EXPECT_EQ(labels.size(), 3u);
    EXPECT_EQ(labelled, 3);
}

TEST_F(Clipboard, RepeatedPastePutsACopyAtEachClick)
{
    Drawing source;
    Open(source, false, 4);
    source.Add(Line(10, 10, 40, 10));
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    Drawing target;
    Open(target, false, 4, true);
    SendCommand(*target.view, kCmdRepeatedPaste);
    // The tool is only checked to be current; the clicks are then given straight to the paste as
    // page pixels instead of through the mouse.
    EXPECT_EQ(target.view->CurrentTool(), kToolRepeatedPaste);
    // Clicks off the grid paste at the grid point nearest.
    const LongPoint clicks[] = {At(100.3, 200.2), At(300.1, 150.4), At(300.1, 150.4)};
    for (const LongPoint& click : clicks) {
        POINT page = PageOf(target, click);
        ASSERT_TRUE(target.view->Clipboard().PasteFromClipboard(false, &page));
    }
    const std::vector<CVQShape*> shapes = BackToFront(target.doc);
    ASSERT_EQ(shapes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        LongPoint expected;
        const POINT page = PageOf(target, clicks[i]);
        // The expected point takes the way a click takes: from the pixel back to a drawing point,
        // then to the grid. Snapping the original 100.3, 200.2 directly could differ, because the
        // pixel has already dropped the fraction.
        target.view->Services().GetMapper().DPtoLPPoint(expected, page);
        target.view->Editor().SnapToGrid(expected);
        EXPECT_EQ(shapes[i]->GetDatum().x, expected.x) << i;
        EXPECT_EQ(shapes[i]->GetDatum().y, expected.y) << i;
        EXPECT_EQ(LengthOf(shapes[i]), Pt(30));
    }
    // The last two clicks at one point: two copies in one place.
    EXPECT_EQ(shapes[1]->GetExtents(), shapes[2]->GetExtents());
    EXPECT_NE(shapes[0]->GetExtents(), shapes[1]->GetExtents());
    // Each paste selects only its own copy, so after three clicks just the last one is selected.
    EXPECT_EQ(target.view->GetSelection(), std::vector<CVQShape*>{shapes[2]});
}

TEST_F(Clipboard, CutAndClearRemoveTheUnlockedSelection)
{
    Drawing d;
    Open(d, false, 4);
    CVQLineShape* kept = d.Add(Line(0, 0, 10, 0));
    d.Add(Line(0, 10, 10, 10));
    kept->m_locked = 1;
    CVQPolygonShape* square = d.Add(Square(20, 20, 72, 0));
    square->m_fill.m_kind = kPaintNone;
    square->ShowAreaLabel(true, *d.view);
    ASSERT_EQ(d.Layer()->m_shapes.GetSize(), 4);

    EnableRecorder ui;
    // Cut is enabled as soon as one selected object is unlocked, even with a locked one beside it.
    // After the cut nothing is selected and the same handler must answer no.
    RunUpdate(*d.view, kCmdEditCut, ui);
    EXPECT_TRUE(ui.enabled);
    d.view->OnCmdMsg(kCmdEditCut, CCmdTarget::Code::Command, nullptr);
    // The locked line stays and leaves the selection; the others went,
    // the square's label with it, and are on the clipboard.
    ASSERT_EQ(d.Layer()->m_shapes.GetSize(), 1);
    EXPECT_EQ(d.Layer()->m_shapes.GetAt(0), kept);
    EXPECT_TRUE(d.view->GetSelection().empty());
    RunUpdate(*d.view, kCmdEditCut, ui);
    EXPECT_FALSE(ui.enabled);

    // Locked objects were copied too.
    ASSERT_TRUE(d.view->Clipboard().PasteFromClipboard(false, nullptr));
    EXPECT_EQ(d.Layer()->m_shapes.GetSize(), 5);
    // Four objects come back beside the locked line that stayed: copies of both lines, the square
    // and its label. That makes five on the layer, four of them selected.
    EXPECT_EQ(d.view->GetSelection().size(), 4u);

    // Clear: an area label alone goes, and its object forgets it.
    CVQShape* pastedSquare = nullptr;
    // The cut took the first square away, so the only object with a label now is the pasted one.
    for (CVQShape* shape : d.Layer()->m_shapes)
        if (shape->GetAttachedLabel())
            pastedSquare = shape;
    ASSERT_NE(pastedSquare, nullptr);
    CVQShape* label = pastedSquare->GetAttachedLabel();
    d.view->Selecting().InvalidateSelection();
    d.view->Selecting().ClearSelectionList();
    d.view->Services().SelectShape(label, false, true);
    d.view->OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr);
    EXPECT_EQ(pastedSquare->GetAttachedLabel(), nullptr);
    EXPECT_EQ(d.Layer()->m_shapes.GetSize(), 4);
    // A negative index means that the list does not hold the label. The count falls from 5 to 4,
    // so the square itself has stayed.
    EXPECT_LT(d.Layer()->m_shapes.Find(label), 0);
}

TEST_F(Clipboard, CutPasteAndClearAreUndoSteps)
{
    Drawing d;
    Open(d, false, 4);
    d.Add(Line(0, 0, 10, 0));
    d.Add(Line(0, 10, 20, 10));
    // The layer is asked for anew at each call, so no pointer to a layer or shape is held over an
    // undo, which may put other objects in their place.
    auto count = [&] { return d.Layer()->m_shapes.GetSize(); };
    const QByteArray start = Saved(d.doc);

    d.view->OnCmdMsg(kCmdEditCut, CCmdTarget::Code::Command, nullptr);
    ASSERT_EQ(count(), 0);
    const QByteArray afterCut = Saved(d.doc);
    d.view->OnCmdMsg(kCmdEditPaste, CCmdTarget::Code::Command, nullptr);
    ASSERT_EQ(count(), 2);
    const QByteArray afterPaste = Saved(d.doc);
    d.view->OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr);
    ASSERT_EQ(count(), 0);

    // Only the three commands count as steps. The two lines were put into the document directly,
    // which records nothing, so the count starts from 0.
    ASSERT_EQ(d.view->UndoHistory().GetUndoCount(), 3);
    EXPECT_EQ(d.view->UndoHistory().GetUndoItem(0).m_actionStringId, 512);
    EXPECT_EQ(d.view->UndoHistory().GetUndoItem(1).m_actionStringId, 514);
    EXPECT_EQ(d.view->UndoHistory().GetUndoItem(2).m_actionStringId, 506);
    // Each undo brings back the drawing as the step found it.
    d.view->UndoHistory().UndoAction();
    EXPECT_EQ(Saved(d.doc), afterPaste);
    d.view->UndoHistory().UndoAction();
    EXPECT_EQ(Saved(d.doc), afterCut);
    d.view->UndoHistory().UndoAction();
    EXPECT_EQ(Saved(d.doc), start);
    EXPECT_EQ(count(), 2);
}

TEST_F(Clipboard, UpdateHandlersFollowSelectionAndClipboard)
{
    Drawing d;
    Open(d, false, 4);
    EnableRecorder copy;
    EnableRecorder paste;
    EnableRecorder unscaled;
    RunUpdate(*d.view, kCmdEditCopy, copy);
    RunUpdate(*d.view, kCmdEditPaste, paste);
    RunUpdate(*d.view, kCmdPasteOptions, unscaled);
    EXPECT_FALSE(copy.enabled);
    EXPECT_FALSE(paste.enabled);
    EXPECT_FALSE(unscaled.enabled);

    // A locked object is enough to enable Copy, unlike Cut, because copying leaves the drawing
    // unchanged.
    CVQLineShape* line = d.Add(Line(0, 0, 10, 0));
    line->m_locked = 1;
    RunUpdate(*d.view, kCmdEditCopy, copy);
    EXPECT_TRUE(copy.enabled);   // locked objects are copied too
    d.view->OnCmdMsg(kCmdEditCopy, CCmdTarget::Code::Command, nullptr);
    RunUpdate(*d.view, kCmdEditPaste, paste);
    RunUpdate(*d.view, kCmdPasteOptions, unscaled);
    EXPECT_TRUE(paste.enabled);
    EXPECT_TRUE(unscaled.enabled);
    // A mode tool takes the presses: nothing is pasted meanwhile.
    d.view->Editor().BeginModeTool(kModeToolFillet, 0, PointSnapMode::Off);
    RunUpdate(*d.view, kCmdEditPaste, paste);
    RunUpdate(*d.view, kCmdEditCopy, copy);
    // Both recorders said yes before the mode tool began, so a no here has to come from the
    // handlers themselves and not from the recorder's starting value.
    EXPECT_FALSE(paste.enabled);
    EXPECT_FALSE(copy.enabled);
    EXPECT_FALSE(d.view->Selecting().HasMovableSelection());
}

TEST_F(Clipboard, CopyOffersPicturesForOtherPrograms)
{
    Drawing d;
    Open(d, false, 4);
    // The default fill replaces the pattern fill that Square sets, so the picture shows a plain
    // outline.
    d.Add(Square(10, 10, 20, 0))->m_fill = FillModel{};
    ASSERT_TRUE(d.view->Clipboard().CopySelectionToClipboard());
    ASSERT_NE(Mime(), nullptr);
    EXPECT_TRUE(Mime()->data(QStringLiteral("image/svg+xml")).contains("<svg"));
    QImage png;
    ASSERT_TRUE(png.loadFromData(Mime()->data(QStringLiteral("image/png")), "PNG"));
    // 20 points at one pixel per point, the pen and a pixel round it.
    EXPECT_GE(png.width(), 22);
    EXPECT_LE(png.width(), 26);
    EXPECT_EQ(png.pixel(0, 0), qRgb(255, 255, 255));
}

// ---- shape lists from elsewhere ------------------------------------------------------------

// A shape list written piece by piece.
QByteArray List(const std::function<void(CArchive&)>& body)
{
    // The body writes the parts in the order in which they are read: the header, the number of
    // patterns with a position before each item, the number of objects and the objects, then the
    // number of links and the links. The cases below break off or falsify one of these parts.
    return Store([&](CArchive& ar) { body(ar); });
}

// The defaults describe a valid list from an inch drawing at the scale the other tests use, so a
// case that leaves them alone fails only for what it changes itself. The values are written as
// 32-bit integers, whatever type a caller passes.
void Header(CArchive& ar, std::int32_t resolution = 72, std::int32_t scale = 4)
{
    ar << resolution << scale << std::int32_t(0) << std::int32_t(0);
}

// The number of links goes through WriteCount, unlike the numbers of patterns and objects, which
// are plain integers. Most cases end with an empty link list so that a missing end is not what
// gets them refused.
void NoLinks(CArchive& ar)
{
    ar.WriteCount(0);
}

// The bytes are built when the function is called, not when the table is made, so each case has
// its own archive and objects.
struct RefusedCase {
    const char* name;
    std::function<QByteArray()> bytes;
};

std::vector<RefusedCase> RefusedCases()
{
    // These two are static because the functions in the table use them after this function has
    // returned. Being static, they also need no capture.
    static CVQLineShape line(At(0, 0), At(10, 0), 0);
    static CVQLineShape other(At(0, 0), At(10, 0), 0);
    return {
        {"unknown resolution", [] { return List([](CArchive& ar) { Header(ar, 99); ar << 0 << 0; NoLinks(ar); }); }},
        {"scale index 0", [] { return List([](CArchive& ar) { Header(ar, 72, 0); ar << 0 << 0; NoLinks(ar); }); }},
        {"scale index past the table", [] { return List([](CArchive& ar) { Header(ar, 28, 24); ar << 0 << 0; NoLinks(ar); }); }},
        {"negative pattern count", [] { return List([](CArchive& ar) { Header(ar); ar << -1 << 0; NoLinks(ar); }); }},
        {"pattern count past the table", [] { return List([](CArchive& ar) { Header(ar); ar << 2049; }); }},
        {"pattern count past the data", [] { return List([](CArchive& ar) { Header(ar); ar << 100 << 0; }); }},
        {"pattern position past the table", [] {
             return List([](CArchive& ar) {
                 Header(ar);
                 CPackedItem item;
                 item.SetOwned(new CGradientPack(FactoryGradient(1)));
                 // One pattern, at position 2048, then no objects. The position is the first one
                 // past a table of 2048 entries, where 2047 is the last. The item itself is a
                 // proper gradient, so nothing but its position is wrong.
                 ar << 1 << 2048 << item << 0;
                 NoLinks(ar);
             });
         }},
        {"negative pattern position", [] {
             return List([](CArchive& ar) {
                 Header(ar);
                 CPackedItem item;
                 item.SetOwned(new CGradientPack(FactoryGradient(1)));
                 ar << 1 << -1 << item << 0;
                 NoLinks(ar);
             });
         }},
        {"object count past the data", [] { return List([](CArchive& ar) { Header(ar); ar << 0 << 0x7FFFFFFF; ar.WriteObject(&line); }); }},
        {"negative object count", [] { return List([](CArchive& ar) { Header(ar); ar << 0 << -2; }); }},
        {"objects cut short", [] { return List([](CArchive& ar) { Header(ar); ar << 0 << 2; ar.WriteObject(&line); }); }},
        {"not a drawing object", [] {
             return List([](CArchive& ar) {
                 Header(ar);
                 // A link is a class the archive can read, so reading the object succeeds. Only a
                 // check that the result is a drawing object can refuse it.
                 CLinkVertex link(1, nullptr, 0);
                 ar << 0 << 1;
                 ar.WriteObject(&link);
                 NoLinks(ar);
             });
         }},
        {"no object", [] { return List([](CArchive& ar) { Header(ar); ar << 0 << 1; ar.WriteObject(nullptr); NoLinks(ar); }); }},
        {"a label on its own", [] {
             return List([](CArchive& ar) {
                 Header(ar);
                 CVQArea label;
                 ar << 0 << 1;
                 ar.WriteObject(&label);
                 NoLinks(ar);
             });
         }},
        {"the same object twice", [] {
             // The archive writes an object once and then only refers back to it, so both entries
             // read as one and the same object. A list that took both would own it twice.
             return List([](CArchive& ar) { Header(ar); ar << 0 << 2; ar.WriteObject(&line); ar.WriteObject(&line); NoLinks(ar); });
         }},
        {"link to an object outside the list", [] {
             return List([](CArchive& ar) {
                 Header(ar);
                 ar << 0 << 1;
                 ar.WriteObject(&line);
                 CLinkVertex a(1, &line, 0);
                 // The second link belongs to the same tie but names a line that is not among the
                 // objects written above, so the link would point at something the paste never
                 // puts on the layer.
                 CLinkVertex b(1, &other, 1);
                 ar.WriteCount(2);
                 ar.WriteObject(&a);
                 ar.WriteObject(&b);
             });
         }},
        {"link vertex out of range", [] {
             return List([](CArchive& ar) {
                 Header(ar);
                 ar << 0 << 2;
                 ar.WriteObject(&line);
                 ar.WriteObject(&other);
                 CLinkVertex a(1, &line, 0);
                 // A line has the two points 0 and 1, so vertex 2 is the first that does not
                 // exist.
                 CLinkVertex b(1, &other, 2);
                 ar.WriteCount(2);
                 ar.WriteObject(&a);
                 ar.WriteObject(&b);
             });
         }},
        {"link list of the wrong class", [] {
             return List([](CArchive& ar) {
                 Header(ar);
                 ar << 0 << 1;
                 ar.WriteObject(&line);
                 ar.WriteCount(1);
                 // A line stands where a link is expected: it is a valid object of the archive,
                 // but of the wrong class for this list.
                 ar.WriteObject(&other);
             });
         }},
    };
}

TEST_F(Clipboard, ListsFromElsewhereAreRefusedWholeAndTheDrawingStays)
{
    Drawing d;
    Open(d, false, 4);
    CVQLineShape* existing = d.Add(Line(5, 5, 15, 5));
    // The layer gets an object and a link of its own, and the modified flag is cleared, so that
    // anything a refused list adds, drops or marks as changed shows in the comparison with the
    // saved bytes.
    d.Layer()->m_links.AddTail(new CLinkVertex(1, existing, 0));
    d.doc.SetModifiedFlag(false);
    const QByteArray before = Saved(d.doc);

    for (const RefusedCase& refused : RefusedCases()) {
        const QByteArray bytes = refused.bytes();
        ShapeListData list;
        // The reader reports a bad list by an exception, while PasteShapes catches it and returns
        // false. Both are tried with the same bytes, so each case also shows that no exception
        // leaves the paste.
        EXPECT_THROW(ReadShapeList(bytes, &d.doc, list), CArchiveException) << refused.name;
        const POINT at{100, 100};
        EXPECT_FALSE(d.view->Clipboard().PasteShapes(bytes, false, &at, false)) << refused.name;
        EXPECT_EQ(Saved(d.doc), before) << refused.name;
        EXPECT_FALSE(d.doc.IsModified()) << refused.name;
    }
}

// Objects whose groups nest deeper than the program holds are not pasted,
// and the paste says why; as deep as it holds, they are.
TEST_F(Clipboard, GroupsNestedTooDeepAreNotPastedAndThePasteSaysWhy)
{
    std::vector<QString> messages;
    // The handler takes the place of the message box, which would wait for an answer, and collects
    // the texts. It refers to a local variable, so the former handler has to be back before the
    // test ends. The checks in between are EXPECT and not ASSERT, because a failed ASSERT would
    // return before that.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    Drawing d;
    Open(d, false, 4);
    d.doc.SetModifiedFlag(false);
    const POINT at{100, 100};
    // The refused depth comes first, so the layer must still be empty after it and hold exactly
    // one object after the second. The other order would break both counts.
    for (const int levels : {kMaxGroupNesting + 1, kMaxGroupNesting}) {
        SCOPED_TRACE(levels);
        CVQShape* shape = Line(0, 0, 10, 0);
        for (int i = 0; i < levels; ++i) {
            // Each pass wraps what there is so far in one more group, so after the loop there are
            // as many groups as levels, with the line in the innermost. The extents are updated
            // from the inside out, and the outermost group is then held by a single pointer that
            // frees the whole nest.
            auto* group = new CVQGroupShape(shape);
            group->UpdateExtents();
            shape = group;
        }
        const std::unique_ptr<CVQShape> deep(shape);
        const QByteArray bytes = List([&](CArchive& ar) {
            Header(ar);
            ar << 0 << 1;
            ar.WriteObject(deep.get());
            NoLinks(ar);
        });
        messages.clear();
        const bool pasted = d.view->Clipboard().PasteShapes(bytes, false, &at, false);
        if (levels > kMaxGroupNesting) {
            EXPECT_FALSE(pasted);
            EXPECT_EQ(messages, std::vector<QString>{QString("The objects on the Clipboard cannot be pasted: their "
                                                             "groups nest more than %1 deep.")
                                                         .arg(kMaxGroupNesting)});
            EXPECT_EQ(d.Layer()->m_shapes.GetSize(), 0);
        } else {
            EXPECT_TRUE(pasted);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(d.Layer()->m_shapes.GetSize(), 1);
        }
    }
    SetMessageBoxHandler(previous);
}

// Running out of data is forgiven only once all objects are read; a link that can be read but is
// wrong still refuses the list. The links are then dropped together, even those read in full,
// since one end of a tie alone would be of no use.
TEST_F(Clipboard, ListsThatEndBeforeTheirLinksAreTakenWithoutLinks)
{
    CVQLineShape line(At(0, 0), At(10, 0), 0);
    CVQLineShape other(At(10, 0), At(10, 10), 0);
    CLinkVertex a(1, &line, 1);
    CLinkVertex b(1, &other, 0);
    const QByteArray whole = List([&](CArchive& ar) {
        Header(ar);
        ar << 0 << 2;
        ar.WriteObject(&line);
        ar.WriteObject(&other);
        ar.WriteCount(2);
        ar.WriteObject(&a);
        ar.WriteObject(&b);
    });
    ShapeListData full;
    ReadShapeList(whole, nullptr, full);
    ASSERT_EQ(full.m_shapes.size(), 2u);
    ASSERT_EQ(full.m_links.size(), 2u);
    // The links of the list read must point at the shapes read with them, not at the local lines
    // they were written from.
    EXPECT_EQ(full.m_links[1]->Shape(), full.m_shapes[1]);

    // Cut inside the last link, at the start of the links, or before them.
    const QByteArray noLinks = List([&](CArchive& ar) {
        // Writes the same bytes as the whole list up to the end of the objects. Its size is
        // therefore the place where the number of links begins.
        Header(ar);
        ar << 0 << 2;
        ar.WriteObject(&line);
        ar.WriteObject(&other);
    });
    for (const qsizetype length : {whole.size() - 3, noLinks.size() + 1, noLinks.size()}) {
        ShapeListData cut;
        ReadShapeList(whole.left(length), nullptr, cut);
        EXPECT_EQ(cut.m_shapes.size(), 2u) << length;
        EXPECT_TRUE(cut.m_links.empty()) << length;
    }
}

// A paste and a placed copy (CVQShape::CopyPatternsTo) bring patterns and
// gradients in by one rule: each finds what the other appended, and a
// pattern whose hash equals another's but whose pixels differ is a pattern
// of its own for both.
TEST_F(Clipboard, PasteAndPlacedCopiesShareOneFindOrAppend)
{
    Drawing source;
    Open(source, false, 4);
    Dib own = FactoryPatternDib(24);
    own.ScanLine(0)[0] = 0x80;
    Dib twin = own;
    twin.ScanLine(0)[0] = 0x40;
    // The test makes sense only if the two patterns share a hash and still differ in their pixels,
    // so both are asserted first. A search that trusted the hash alone would give the twin the
    // position of the first pattern.
    ASSERT_EQ(HashBitmapPixels(own), HashBitmapPixels(twin));
    ASSERT_NE(CompareBitmapPixels(own, twin), 0);
    CGradientPack gradient = FactoryGradient(3);
    gradient.m_angle = 60;
    const int items[] = {
        source.doc.Tables().AppendPackedItem(CPackedItem::kPattern, source.doc.Tables().AddPattern(own)),
        source.doc.Tables().AppendPackedItem(CPackedItem::kPattern, source.doc.Tables().AddPattern(twin)),
        source.doc.Tables().AppendPackedItem(CPackedItem::kGradient, source.doc.Tables().AddGradient(gradient)),
    };
    std::vector<CVQShape*> squares;
    for (int i = 0; i < 3; ++i)
        squares.push_back(source.Add(Square(20.0 * i, 0, 10, items[i])));
    ASSERT_TRUE(source.view->Clipboard().CopySelectionToClipboard());

    // The fill positions each way gives in the target, in the squares' order.
    const auto placed = [&](CSolvaneDoc& target) {
        std::vector<std::int32_t> out;
        for (const CVQShape* square : squares) {
            std::unique_ptr<CVQShape> copy = square->CreateCopy();
            copy->CopyPatternsTo(target.Tables(), source.doc.Tables());
            out.push_back(copy->GetFillModel().m_value);
        }
        return out;
    };
    const auto pasted = [&](Drawing& target) {
        EXPECT_TRUE(target.view->Clipboard().PasteFromClipboard(false, nullptr));
        std::vector<std::int32_t> out;
        // The three pasted shapes are the first in the list, frontmost first, so the positions are
        // reversed to match the order of the squares. The paste is checked with EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        for (int i = 0; i < 3; ++i)
            out.push_back(target.Layer()->m_shapes.GetAt(i)->GetFillModel().m_value);
        std::reverse(out.begin(), out.end());
        return out;
    };

    // Each way goes first once, in a new drawing. The first one must append three items in a row
    // at the end of the table, and the second must find those and append nothing, whichever of the
    // two it is.
    for (bool pasteFirst : {true, false}) {
        SCOPED_TRACE(pasteFirst ? "paste first" : "placed first");
        Drawing target;
        Open(target, false, 4);
        const size_t before = target.doc.Tables().m_packedItems.size();
        const std::vector<std::int32_t> first = pasteFirst ? pasted(target) : placed(target.doc);
        EXPECT_EQ(first, (std::vector<std::int32_t>{std::int32_t(before), std::int32_t(before + 1),
                                                     std::int32_t(before + 2)}));
        const std::vector<std::int32_t> second = pasteFirst ? placed(target.doc) : pasted(target);
        EXPECT_EQ(second, first);
        EXPECT_EQ(target.doc.Tables().m_packedItems.size(), before + 3);
        // Two patterns and one gradient are new, so a drawing that starts with 71 patterns and 8
        // gradients ends with 73 and 9, after both ways together.
        EXPECT_EQ(target.doc.Tables().m_patternCount, 73);
        EXPECT_EQ(target.doc.Tables().m_gradientCount, 9);
    }
}

TEST_F(Clipboard, PatternsThatDoNotFitRefuseThePasteAndLeaveTheTables)
{
    Drawing source;
    Open(source, false, 4);
    // The gradient comes first in the list, so that it is appended before
    // the pattern finds its table full.
    CGradientPack gradient = FactoryGradient(4);
    gradient.m_angle = 15;
    const int gradientItem = source.doc.Tables().AppendPackedItem(CPackedItem::kGradient, source.doc.Tables().AddGradient(gradient));
    Dib own = FactoryPatternDib(5);
    own.ScanLine(3)[0] = 0x5A;
    const int ownItem = source.doc.Tables().AppendPackedItem(CPackedItem::kPattern, source.doc.Tables().AddPattern(own));
    // The order of the list follows the positions in the source's table and not the order of the
    // squares, the first of which carries the pattern. If the gradient came second, nothing would
    // have been appended when the paste fails and the test would prove nothing.
    ASSERT_LT(gradientItem, ownItem);
    source.Add(Square(0, 0, 10, ownItem));
    source.Add(Square(20, 0, 10, gradientItem));
    const QByteArray bytes = source.view->Clipboard().BuildShapeList(false);

    Drawing target;
    Open(target, false, 4);
    // Raising the count is enough to make the table pass for full. It is done before the drawing
    // is saved, so both saved states hold the same count.
    target.doc.Tables().m_patternCount = CVersionDoc::kTableSize;
    target.doc.SetModifiedFlag(false);
    const QByteArray before = Saved(target.doc);
    const size_t items = target.doc.Tables().m_packedItems.size();
    const int gradients = target.doc.Tables().m_gradientCount;
    const POINT at{0, 0};
    EXPECT_FALSE(target.view->Clipboard().PasteShapes(bytes, false, &at, false));
    // The gradient had already gone in when the pattern found no room, so equal counts mean that
    // the paste took it out again.
    EXPECT_EQ(target.doc.Tables().m_packedItems.size(), items);
    EXPECT_EQ(target.doc.Tables().m_gradientCount, gradients);
    EXPECT_EQ(Saved(target.doc), before);
    EXPECT_EQ(target.Layer()->m_shapes.GetSize(), 0);
}

TEST_F(Clipboard, PicturesFromOtherProgramsAreCheckedAgainstTheirData)
{
    auto pngOf = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    const QByteArray png = pngOf(image);

    QMimeData mime;
    mime.setData(QStringLiteral("image/png"), png);
    Dib dib;
    ASSERT_TRUE(ReadClipboardImage(mime, dib));
    EXPECT_EQ(dib.Width(), 7);
    EXPECT_EQ(dib.Height(), 5);

    // A header that claims more than the data holds, a size past what a
    // bitmap may have, and no data at all.
    QByteArray huge = png;
    const std::uint32_t big = 40000;
    // In a PNG the width stands in the four bytes from offset 16, highest byte first, after 8
    // bytes of signature and 4 each for the length and the type of the first chunk. The shifts 24,
    // 16, 8 and 0 write 40000 as 00 00 9C 40.
    for (int i = 0; i < 4; ++i)
        huge[16 + i] = char(BYTE(big >> (24 - 8 * i)));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case bad[] = {
        {"cut short", png.left(png.size() / 2)},
        {"too wide", huge},
        {"empty", QByteArray()},
    };
    for (const Case& c : bad) {
        QMimeData other;
        other.setData(QStringLiteral("image/png"), c.bytes);
        Dib none;
        EXPECT_FALSE(ReadClipboardImage(other, none)) << c.name;
    }

    LongRect frame;
    EXPECT_TRUE(PlacedImageFrame(At(10, 20), 7, 5, frame));
    // One pixel becomes one point: 10 + 7 = 17 on the right and 20 + 5 = 25 at the bottom.
    EXPECT_EQ(frame, (LongRect{Pt(10), Pt(20), Pt(17), Pt(25)}));
    // The right edge would be 32765 + 7 = 32772, past the 32767 whole points that a signed 16.16
    // coordinate can hold. The next line does the same for the bottom edge, and the last one
    // refuses a picture without width.
    EXPECT_FALSE(PlacedImageFrame(At(32765, 0), 7, 5, frame));
    EXPECT_FALSE(PlacedImageFrame(At(0, 32765), 5, 7, frame));
    EXPECT_FALSE(PlacedImageFrame(At(0, 0), 0, 5, frame));
}

// Paste, Paste Unscaled and a Repeated Paste click that paste nothing record
// no step "Paste", keep the redo states and leave the selection and the
// drawing as they were.
TEST_F(Clipboard, APasteThatPastesNothingIsNoUndoStepAndKeepsTheSelection)
{
    // Each case pairs a way to fill the clipboard with a command that pastes, and all run through
    // the same steps and checks below.
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> clipboard;
        std::function<void(Drawing&)> paste;
    };
    auto shapeList = [](const QByteArray& bytes) {
        // The bytes are captured by value, so the function returned keeps its own copy and can be
        // called after this one is done.
        return [bytes](QMimeData& mime) { mime.setData(kShapeListMimeType, bytes); };
    };
    // This list is valid and merely holds no objects, while the next has a negative number of
    // objects and is refused. Both must leave the same traces in the drawing: none.
    const QByteArray empty = List([](CArchive& ar) { Header(ar); ar << 0 << 0; NoLinks(ar); });
    const QByteArray refused = List([](CArchive& ar) { Header(ar); ar << 0 << -2; });
    auto pasteCommand = [](Drawing& d) { d.view->OnCmdMsg(kCmdEditPaste, CCmdTarget::Code::Command, nullptr); };
    auto unscaledCommand = [](Drawing& d) { d.view->OnCmdMsg(kCmdPasteOptions, CCmdTarget::Code::Command, nullptr); };
    auto repeatedClick = [](Drawing& d) {
        SendCommand(*d.view, kCmdRepeatedPaste);
        // A failed ASSERT here leaves only this function, not the test; the click is then not
        // sent, and the test fails all the same.
        ASSERT_EQ(d.view->CurrentTool(), kToolRepeatedPaste);
        d.view->OnLButtonDown(MK_LBUTTON, POINT{300, 250});
    };
    const Case cases[] = {
        // Text that holds nothing (text that holds something becomes a new
        // text object: TextEditTest).
        {"empty text, Repeated Paste click", [](QMimeData& mime) { mime.setText(""); }, repeatedClick},
        {"empty text, Paste", [](QMimeData& mime) { mime.setText(""); }, pasteCommand},
        {"empty list, Paste", shapeList(empty), pasteCommand},
        {"empty list, Repeated Paste click", shapeList(empty), repeatedClick},
        {"refused list, Paste Unscaled", shapeList(refused), unscaledCommand},
        {"refused list, Repeated Paste click", shapeList(refused), repeatedClick},
        {"nothing on the clipboard, Paste", [](QMimeData&) {}, pasteCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        Open(d, false, 4);
        // Two steps, the second undone: a redo state that a new step would drop.
        d.Add(Line(0, 0, 10, 0));
        d.view->UndoHistory().PushUndo(505);
        CVQLineShape* selected = d.Add(Line(0, 20, 10, 20));
        d.view->UndoHistory().PushUndo(505);
        d.Add(Line(0, 40, 10, 40));
        // Each PushUndo records the drawing before the line that follows it. The undo takes away
        // the third line, so two are left, with one step still to undo and one to redo.
        d.view->UndoHistory().UndoAction();
        // The undo may have replaced the objects, so the pointer from before is not used again.
        // Index 0 is the frontmost line, the second one added.
        selected = static_cast<CVQLineShape*>(d.Layer()->m_shapes.GetAt(0));
        d.view->Selecting().InvalidateSelection();
        d.view->Selecting().ClearSelectionList();
        d.view->Services().SelectShape(selected, false, false);
        d.doc.SetModifiedFlag(false);
        const int count = d.view->UndoHistory().GetUndoCount();
        const int position = d.view->UndoHistory().GetUndoPosition();
        // Makes sure that there is a redo state to lose. Without one, the checks of count and
        // position could not show that a paste had dropped it.
        ASSERT_LT(position, count - 1);
        const QByteArray before = Saved(d.doc);

        auto* mime = new QMimeData;
        c.clipboard(*mime);
        // The clipboard takes over the object, so it is made with new and not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        c.paste(d);

        EXPECT_EQ(d.view->UndoHistory().GetUndoCount(), count);
        EXPECT_EQ(d.view->UndoHistory().GetUndoPosition(), position);
        // Compares pointers, so the same object must still be selected. A paste that removed the
        // line and put an equal one in its place would fail here even though the saved bytes
        // agree.
        EXPECT_EQ(d.view->GetSelection(), std::vector<CVQShape*>{selected});
        EXPECT_EQ(Saved(d.doc), before);
        EXPECT_FALSE(d.doc.IsModified());
    }
}

} // namespace
