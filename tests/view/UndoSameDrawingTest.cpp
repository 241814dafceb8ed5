// Undo and Redo of a level whose drawing is the live one (a step that only
// changed the selection, or one that changed nothing) keep the live objects
// and read only the level's selection; a level that differs from the live
// drawing in a few objects that stand alone replaces only those. Whatever
// path a step takes, it must leave what a full rebuild from the level's
// bytes leaves: the same bytes, the same selection in the same order, and
// spatial indexes that answer the same queries. Checked over random
// histories against a second drawing rebuilt from every level, on the
// selections that a selection-only read cannot answer (an object selected
// but not in the drawing), and on the changes that replacing objects must
// refuse.

#include "ViewTestSupport.h"
#include "SnapshotBytes.h"
#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"
#include "support/ScopedValue.h"

#include "document/ArchivedViewFields.h"
#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQShapeArray.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "undo/UndoHistory.h"
#include "undo/UndoPatch.h"
#include "view/SelectionOperations.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMoveString = 517;

// A snapshot with the view's values (which a step keeps or takes from the
// level) blanked.
QByteArray WithoutViewValues(QByteArray bytes)
{
    for (std::size_t i = 0; i < 64 && i < std::size_t(bytes.size()); ++i)
        if (ArchivedViewFieldEnd(i) != 0)
            bytes[qsizetype(i)] = 0;
    return bytes;
}

// Every array indexed while it lives, so that the index is built before a
// step and has to be right after it.
struct EveryArrayIndexed : ScopedValue<int> {
    EveryArrayIndexed() : ScopedValue(CVQShapeArray::s_indexMinimum, 0) {}
};

// A drawing of lines and polygons (some with their area label, which points
// back at its polygon) and a view over it; the same seed makes the same one.
struct Drawing {
    Drawing(unsigned seed, int objects) : random(seed)
    {
        MakeMetricDrawing(doc, 2, 2);
        view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        for (int i = 0; i < objects; ++i)
            AddShape(random() % 3 == 0);
        view->Selecting().ClearSelectionList();
    }
    double Coordinate(double limit) { return std::uniform_real_distribution<double>(10, limit)(random); }
    CVQShape* MakeShape(bool polygon)
    {
        const double x = Coordinate(1100);
        const double y = Coordinate(1400);
        const double w = Coordinate(80);
        const double h = Coordinate(60);
        return MakeBoxPolygonOrLine(polygon, x, y, w, h);
    }
    CVQShape* AddShape(bool polygon)
    {
        CVQShape* shape = MakeShape(polygon);
        doc.AddShape(shape);
        if (polygon && random() % 2 == 0)
            shape->ShowAreaLabel(true, *view);
        return shape;
    }
    CLayer& Layer() { return *doc.GetActiveLayer(); }
    std::vector<CVQShape*> Shapes() { return {Layer().m_shapes.begin(), Layer().m_shapes.end()}; }
    // Every layer's objects, in order: the same pointers after a step means
    // the step kept the live objects.
    std::vector<const CVQShape*> AllObjects()
    {
        std::vector<const CVQShape*> all;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            for (const CVQShape* shape : doc.GetLayer(i)->m_shapes)
                all.push_back(shape);
        return all;
    }
    void SelectSome()
    {
        std::vector<CVQShape*> shapes = Shapes();
        std::shuffle(shapes.begin(), shapes.end(), random);
        const size_t count = std::uniform_int_distribution<size_t>(0, shapes.size() / 3)(random);
        view->Selecting().ClearSelectionList();
        for (size_t i = 0; i < count; ++i)
            view->Services().SelectShape(shapes[i], true, random() % 2 == 0);
    }
    CVQShape* AnyShape()
    {
        const std::vector<CVQShape*> shapes = Shapes();
        return shapes.empty() ? nullptr : shapes[random() % shapes.size()];
    }

    std::mt19937 random;
    CSolvaneDoc doc;
    std::unique_ptr<CSolvaneView> view;
};

// Where an object is: its layer and its place there (nested and stray
// objects have none).
std::pair<int, int> PlaceOf(CSolvaneDoc& doc, const CVQShape* shape)
{
    for (int l = 0; l < doc.GetLayerCount(); ++l)
        if (const int at = doc.GetLayer(l)->m_shapes.Find(shape); at >= 0)
            return {l, at};
    return {-1, -1};
}

// The objects of each layer that the index gives for some rectangles, as
// places in the layer: comparable between two drawings.
std::vector<std::vector<int>> IndexAnswers(CSolvaneDoc& doc)
{
    std::vector<std::vector<int>> answers;
    const LongRect rects[] = {
        {Pt(0), Pt(0), Pt(300), Pt(300)},
        {Pt(250), Pt(400), Pt(700), Pt(900)},
        {Pt(900), Pt(1000), Pt(1200), Pt(1500)},
        {Pt(500), Pt(500), Pt(520), Pt(520)},
    };
    for (int l = 0; l < doc.GetLayerCount(); ++l) {
        const CVQShapeArray& shapes = doc.GetLayer(l)->m_shapes;
        for (const LongRect& rect : rects) {
            std::vector<CVQShape*> found;
            std::vector<int> places;
            if (!shapes.QueryRect(rect, found))
                places.push_back(-1);
            for (const CVQShape* shape : found)
                places.push_back(shapes.Find(shape));
            answers.push_back(std::move(places));
        }
    }
    return answers;
}

// How many objects a step changed: the larger of those it brought in and
// those it took out (an object replaced is one of each).
int CountChanged(std::vector<const CVQShape*> before, std::vector<const CVQShape*> after)
{
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::vector<const CVQShape*> in;
    std::vector<const CVQShape*> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(in));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(out));
    return int(std::max(in.size(), out.size()));
}

// The drawing after a step against a second one rebuilt from the level's
// bytes by the full load: the same bytes, the selection in the same order
// (as places in the layers) and indexes that answer alike.
void ExpectAsRebuiltFrom(CMemFile& level, Drawing& d, Drawing& rebuilt)
{
    // A restore keeps the way the user looks: the drawing's own.
    rebuilt.doc.SetZoomLevel(d.doc.ZoomLevel());
    rebuilt.doc.SetZoomFactor(d.doc.ZoomFactor());
    rebuilt.doc.SetRulersShown(d.doc.RulersShown());
    rebuilt.doc.Tables().m_hideFills = d.doc.Tables().m_hideFills;
    rebuilt.view->UndoHistory().RestoreSnapshot(&level);
    ASSERT_EQ(SnapshotOf(*d.view), SnapshotOf(*rebuilt.view));
    const std::vector<CVQShape*> selected = d.view->GetSelection();
    const std::vector<CVQShape*> expected = rebuilt.view->GetSelection();
    ASSERT_EQ(selected.size(), expected.size());
    for (std::size_t i = 0; i < selected.size(); ++i)
        EXPECT_EQ(PlaceOf(d.doc, selected[i]), PlaceOf(rebuilt.doc, expected[i])) << i;
    EXPECT_EQ(IndexAnswers(d.doc), IndexAnswers(rebuilt.doc));
}

// What zooming in changes of the drawing's values.
void Zoom(Drawing& d)
{
    d.doc.SetPreviousZoom(d.doc.ZoomLevel(), d.doc.ZoomFactor());
    d.doc.SetPreviousScroll(POINT{120, -45});
    d.doc.SetZoomLevel(d.doc.ZoomLevel() + 2);
    d.doc.SetRulersShown(d.doc.RulersShown() ? 0 : 1);
}

struct Step {
    const char* what;
    std::function<void(Drawing&)> edit;
};

// Selection-only steps come often, so that many levels share the drawing of
// their neighbours; the others change it in every way a level can.
const std::vector<Step>& Steps()
{
    static const std::vector<Step> steps = {
        {"select some", [](Drawing& d) { d.SelectSome(); }},
        {"select some more", [](Drawing& d) { d.SelectSome(); }},
        {"select all", [](Drawing& d) { SendCommand(*d.view, kCmdSelectAll); }},
        {"select none", [](Drawing& d) { d.view->Selecting().ClearSelectionList(); }},
        {"nothing", [](Drawing&) {}},
        {"delete the selection", [](Drawing& d) { d.view->Selecting().DeleteSelection(); }},
        {"move everything", [](Drawing& d) { d.doc.OffsetAllShapes(LongPoint{Pt(3), Pt(-2)}); }},
        {"move one object",
         [](Drawing& d) {
             if (CVQShape* shape = d.AnyShape()) {
                 shape->MoveBy(LongPoint{Pt(40), Pt(-25)});
             }
         }},
        {"add objects",
         [](Drawing& d) {
             for (int i = 0; i < 4; ++i)
                 d.AddShape(d.random() % 2 == 0);
         }},
        {"lock one", [](Drawing& d) {
             if (CVQShape* shape = d.AnyShape())
                 shape->m_locked = shape->m_locked ? 0 : 1;
         }},
        {"to the front",
         [](Drawing& d) {
             if (CVQShape* shape = d.AnyShape()) {
                 CVQShapeArray& shapes = d.Layer().m_shapes;
                 shapes.RemoveAt(shapes.Find(shape));
                 shapes.InsertAt(0, shape);
             }
         }},
        // Objects grouped with their labels: a label is not parted from its
        // object by a group.
        {"group some",
         [](Drawing& d) {
             std::vector<CVQShape*> shapes = d.Shapes();
             std::shuffle(shapes.begin(), shapes.end(), d.random);
             d.view->Selecting().ClearSelectionList();
             for (std::size_t i = 0; i < shapes.size() && i < 6; ++i)
                 if (!shapes[i]->IsKindOf(RUNTIME_CLASS(CVQDimStr)))
                     d.view->Services().SelectShape(shapes[i], true, false);
             SendCommand(*d.view, kCmdGroup);
         }},
        {"ungroup the selection", [](Drawing& d) { SendCommand(*d.view, kCmdUngroup); }},
        {"a new layer with objects",
         [](Drawing& d) {
             d.doc.AddLayer();
             d.doc.SetActiveLayer(d.doc.GetLayerCount() - 1);
             for (int i = 0; i < 3; ++i)
                 d.AddShape(d.random() % 2 == 0);
         }},
        {"back to the first layer", [](Drawing& d) { d.doc.SetActiveLayer(0); }},
    };
    return steps;
}

class UndoSameDrawing : public ViewFixture, public ::testing::WithParamInterface<unsigned> {};

// A random history walked back and forth at random, new steps cutting off
// the redo states now and then. After every Undo and Redo the drawing is
// compared with a second one rebuilt from the level's bytes by the full
// load; a step to a level with the live drawing must also have kept the
// live objects.
TEST_P(UndoSameDrawing, EveryStepLeavesWhatAFullRebuildLeaves)
{
    const unsigned seed = GetParam();
    EveryArrayIndexed indexed;
    Drawing d(seed, 160);
    Drawing rebuilt(seed, 0);
    int sameDrawingSteps = 0;
    int patchedSteps = 0;
    int rebuiltSteps = 0;

    auto record = [&d]() {
        const Step& step = Steps()[d.random() % Steps().size()];
        d.view->UndoHistory().PushUndo(kMoveString);
        step.edit(d);
        return std::string(step.what);
    };
    std::vector<std::string> done;
    for (int i = 0; i < 12; ++i)
        done.push_back(record());

    for (int move = 0; move < 60; ++move) {
        const int position = d.view->UndoHistory().GetUndoPosition();
        const int count = d.view->UndoHistory().GetUndoCount();
        const bool canUndo = position > 0;
        const bool canRedo = position < count - 1;
        const unsigned roll = d.random() % 10;
        if (roll == 0) {
            done.push_back(record());
            continue;
        }
        const bool undo = canUndo && (!canRedo || roll < 6);
        if (!undo && !canRedo)
            continue;
        // Whether the level holds the live drawing: then the step keeps the
        // live objects.
        IndexAnswers(d.doc);   // the indexes exist before the step
        const QByteArray liveDrawing = DrawingSnapshotBytes(d.doc);
        const std::vector<const CVQShape*> before = d.AllObjects();
        const std::size_t appliedBefore = CSnapshotLayout::AppliedCount();
        const int target = undo ? position - 1 : position + 1;
        if (undo)
            d.view->UndoHistory().UndoAction();
        else
            d.view->UndoHistory().RedoAction();
        SCOPED_TRACE(std::string(undo ? "undo" : "redo") + " at move " + std::to_string(move));
        ASSERT_EQ(d.view->UndoHistory().GetUndoPosition(), target);

        const std::unique_ptr<CMemFile> level = d.view->UndoHistory().GetUndoItem(target).Unpack();
        const QByteArray levelBytes = level->GetBytes().left(qsizetype(level->GetLength()));
        if (levelBytes.startsWith(liveDrawing)) {
            ++sameDrawingSteps;
            EXPECT_EQ(d.AllObjects(), before) << "the live objects were rebuilt";
        } else if (CSnapshotLayout::AppliedCount() > appliedBefore) {
            // Objects replaced, added or removed in place: the others stay.
            // None changed when only the view's values differ.
            ++patchedSteps;
            if (CountChanged(before, d.AllObjects()) == 0) {
                EXPECT_EQ(WithoutViewValues(levelBytes.left(liveDrawing.size())), WithoutViewValues(liveDrawing));
            }
        } else {
            ++rebuiltSteps;
        }
        ExpectAsRebuiltFrom(*level, d, rebuilt);
    }
    // Every path was taken, so every one was compared.
    EXPECT_GT(sameDrawingSteps, 0);
    EXPECT_GT(patchedSteps, 0);
    EXPECT_GT(rebuiltSteps, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoSameDrawing, ::testing::Values(1u, 5u, 29u, 404u, 2026u));

// A selected object that is not in the drawing when a level is recorded:
// the level's selection holds the object itself, not a back-reference. A
// full load brings it back belonging to nothing and drops it from the
// selection; so must the step that keeps the live drawing, whether the
// object's class is one the drawing holds (named by the index the drawing
// gave it) or first written in the selection.
struct StrayCase {
    const char* what;
    bool polygonDrawing;   // the drawing's objects: polygons, else lines
    bool strayPolygon;     // the stray's class
};

class UndoSameDrawingStray : public ViewFixture, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(UndoSameDrawingStray, ASelectedObjectOutsideTheDrawingLeavesTheSelection)
{
    const StrayCase c = GetParam();
    Drawing d(11, 0);
    Drawing rebuilt(11, 0);
    for (int i = 0; i < 20; ++i)
        d.doc.AddShape(d.MakeShape(c.polygonDrawing));
    CVQShape* kept = d.Shapes()[3];
    std::unique_ptr<CVQShape> stray(d.MakeShape(c.strayPolygon));
    d.view->Services().SelectShape(kept, true, false);
    d.view->Services().SelectShape(stray.get(), true, false);
    ASSERT_EQ(d.view->GetSelection().size(), 2u);
    d.view->UndoHistory().PushUndo(kUndoReselect);
    d.view->Selecting().ClearSelectionList();
    stray.reset();
    const std::vector<const CVQShape*> before = d.AllObjects();

    d.view->UndoHistory().UndoAction();

    EXPECT_EQ(d.AllObjects(), before) << "the drawing did not change and need not be rebuilt";
    rebuilt.view->UndoHistory().RestoreSnapshot(d.view->UndoHistory().GetUndoItem(0).Unpack().get());
    EXPECT_EQ(SnapshotOf(*d.view), SnapshotOf(*rebuilt.view));
    ASSERT_EQ(d.view->GetSelection().size(), 1u);
    EXPECT_EQ(d.Layer().m_shapes.Find(d.view->GetSelection()[0]), 3);

    const std::vector<const CVQShape*> undone = d.AllObjects();
    d.view->UndoHistory().RedoAction();
    EXPECT_TRUE(d.view->GetSelection().empty());
    EXPECT_EQ(d.AllObjects(), undone);
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoSameDrawingStray,
                         ::testing::Values(StrayCase{"a line among lines", false, false},
                                           StrayCase{"a polygon among lines: its class first met", false, true},
                                           StrayCase{"a polygon among polygons", true, true}),
                         [](const auto& info) { return std::string(info.param.polygonDrawing ? "Polygons" : "Lines")
                                                    + (info.param.strayPolygon ? "StrayPolygon" : "StrayLine"); });

// An undo right after a step that changed nothing (Select All, then Undo):
// the level is the present snapshot byte for byte. Its selection is the live
// one when it names only objects of the drawing; with an object outside the
// drawing selected it is not, and the object must leave the selection as a
// full load leaves it. Either way the live objects stay.
struct UnchangedCase {
    const char* name;
    int selectedFromBack;   // objects selected, the last first
    bool strayLine;         // a line outside the drawing selected too
    bool strayRectangle;    // an object of a class the drawing lacks
};

class UndoUnchangedStep : public ViewFixture, public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(UndoUnchangedStep, TheLevelsSelectionComesBackAsALoadGivesIt)
{
    const UnchangedCase c = GetParam();
    Drawing d(37, 30);
    Drawing rebuilt(37, 0);
    const std::vector<CVQShape*> shapes = d.Shapes();
    const int selected = std::min<int>(c.selectedFromBack, int(shapes.size()));
    for (int i = 0; i < selected; ++i)
        d.view->Services().SelectShape(shapes[shapes.size() - 1 - size_t(i)], true, false);
    std::unique_ptr<CVQShape> strayLine(c.strayLine ? d.MakeShape(false) : nullptr);
    std::unique_ptr<CVQShape> strayRectangle(
        c.strayRectangle ? new CVQRectangle(CVQRectangle::kCornerDrawn) : nullptr);
    for (CVQShape* stray : {strayLine.get(), strayRectangle.get()})
        if (stray)
            d.view->Services().SelectShape(stray, true, false);
    // What a load leaves: the selection in its order, without the objects
    // outside the drawing.
    std::vector<CVQShape*> expected;
    for (CVQShape* shape : d.view->GetSelection())
        if (shape != strayLine.get() && shape != strayRectangle.get())
            expected.push_back(shape);
    const std::vector<const CVQShape*> before = d.AllObjects();
    d.view->UndoHistory().PushUndo(kMoveString);

    d.view->UndoHistory().UndoAction();

    EXPECT_EQ(d.AllObjects(), before) << "nothing changed: the live objects stay";
    EXPECT_EQ(d.view->GetSelection(), expected);
    const std::unique_ptr<CMemFile> level = d.view->UndoHistory().GetUndoItem(0).Unpack();
    rebuilt.view->UndoHistory().RestoreSnapshot(level.get());
    EXPECT_EQ(SnapshotOf(*d.view), SnapshotOf(*rebuilt.view));

    d.view->UndoHistory().RedoAction();
    EXPECT_EQ(d.AllObjects(), before);
    EXPECT_EQ(d.view->GetSelection(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoUnchangedStep,
                         ::testing::Values(UnchangedCase{"NothingSelected", 0, false, false},
                                           UnchangedCase{"SomeSelected", 7, false, false},
                                           UnchangedCase{"AllSelected", 1000, false, false},
                                           UnchangedCase{"AllAndAStrayLine", 1000, true, false},
                                           UnchangedCase{"SomeAndAStrayOfANewClass", 4, false, true},
                                           UnchangedCase{"OnlyAStray", 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Levels whose drawing differs from the live one only where a step changed
// it must be rebuilt, not read as a selection over the live objects: an
// object deleted before the others (every later archive index moves), a
// change of one object's attribute near the end, a change of the drawing's
// own settings at its start. The step leaves the level's bytes and the
// selection on the rebuilt objects.
struct DifferCase {
    const char* name;
    std::function<void(Drawing&)> edit;
};

class UndoSameDrawingDiffers : public ViewFixture, public ::testing::WithParamInterface<DifferCase> {};

TEST_P(UndoSameDrawingDiffers, ALevelWithAnotherDrawingIsRebuilt)
{
    Drawing d(23, 40);
    SendCommand(*d.view, kCmdSelectAll);
    const QByteArray recorded = SnapshotOf(*d.view);
    const std::size_t recordedSelection = d.view->GetSelection().size();
    d.view->UndoHistory().PushUndo(kMoveString);
    GetParam().edit(d);
    const QByteArray edited = SnapshotOf(*d.view);
    ASSERT_NE(edited, recorded);

    d.view->UndoHistory().UndoAction();

    EXPECT_EQ(SnapshotOf(*d.view), recorded);
    const std::vector<const CVQShape*> after = d.AllObjects();
    ASSERT_EQ(d.view->GetSelection().size(), recordedSelection);
    for (const CVQShape* shape : d.view->GetSelection())
        EXPECT_NE(std::find(after.begin(), after.end(), shape), after.end());
    d.view->UndoHistory().RedoAction();
    EXPECT_EQ(SnapshotOf(*d.view), edited);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoSameDrawingDiffers,
    ::testing::Values(DifferCase{"FirstObjectDeleted",
                                 [](Drawing& d) {
                                     d.view->Services().SelectShape(d.Layer().m_shapes[0], false, false);
                                     d.view->Selecting().DeleteSelection();
                                 }},
                      DifferCase{"LastObjectLocked", [](Drawing& d) { d.Shapes().back()->m_locked = 1; }},
                      DifferCase{"PageCountChanged", [](Drawing& d) { d.doc.SetPageGrid(3, d.doc.PagesDown()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels that differ from the live drawing in some objects' records. Only
// objects standing alone in the archive are replaced (replaced gives how
// many); anything that another object points at or holds, a difference
// outside the objects, a count of objects changed, a class met first in
// another object, or too many objects changed, rebuilds the drawing
// (replaced -1). Undo and Redo both leave the level's bytes, its selection
// on the objects of the drawing, and an index that answers as a rebuilt one.
struct InPlaceCase {
    const char* name;
    int objects;
    std::function<void(Drawing&)> edit;
    int replaced;
    // Done before the level is recorded.
    std::function<void(Drawing&)> prepare = nullptr;
};

class UndoInPlace : public ViewFixture, public ::testing::WithParamInterface<InPlaceCase> {};

// The first line of the active layer that is not labelled, from the end.
CVQShape* PlainLine(Drawing& d, int skip = 0)
{
    const std::vector<CVQShape*> shapes = d.Shapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        if ((*it)->IsKindOf(RUNTIME_CLASS(CVQLineShape)) && !(*it)->GetAttachedLabel() && skip-- == 0)
            return *it;
    return nullptr;
}

// A rectangle or an ellipse (which is stored as a rectangle is, under its
// own class) over a box.
CVQShape* MakeBox(bool ellipse, double x)
{
    CVQRectangle* box = ellipse ? new CVQEllipse(CVQRectangle::kCornerDrawn) : new CVQRectangle(CVQRectangle::kCornerDrawn);
    box->SetShapePoint(0, LongPoint{Pt(x), Pt(20)});
    box->SetShapePoint(1, LongPoint{Pt(x + 30), Pt(20)});
    box->SetShapePoint(2, LongPoint{Pt(x + 30), Pt(50)});
    box->SetShapePoint(3, LongPoint{Pt(x), Pt(50)});
    box->UpdateExtents();
    return box;
}

// The object of the other class in the place of the one there, with the
// same record after its tag.
void SwapBoxClass(CVQShapeArray& shapes, int place)
{
    CVQShape* old = shapes[place];
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        old->Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CVQShape* other = old->IsKindOf(RUNTIME_CLASS(CVQEllipse)) ? MakeBox(false, 0) : MakeBox(true, 0);
    CArchive ar(&file, CArchive::load);
    other->Serialize(ar);
    ar.Close();
    shapes.SetAt(place, other);
    delete old;
}

void AddLines(Drawing& d, int count)
{
    for (int i = 0; i < count; ++i)
        d.doc.AddShape(d.MakeShape(false));
}


CVQShape* LabelledPolygon(Drawing& d)
{
    for (CVQShape* shape : d.Shapes())
        if (shape->GetAttachedLabel())
            return shape;
    return nullptr;
}

TEST_P(UndoInPlace, OnlyStandaloneObjectsAreReplaced)
{
    const InPlaceCase& c = GetParam();
    EveryArrayIndexed indexed;
    Drawing d(31, c.objects);
    Drawing rebuilt(31, 0);
    if (c.prepare)
        c.prepare(d);
    d.SelectSome();
    d.view->UndoHistory().PushUndo(kMoveString);
    const QByteArray recorded = SnapshotOf(*d.view);
    const std::vector<const CVQShape*> recordedObjects = d.AllObjects();
    c.edit(d);
    const QByteArray edited = SnapshotOf(*d.view);
    ASSERT_NE(edited, recorded);
    IndexAnswers(d.doc);

    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        const std::vector<const CVQShape*> before = d.AllObjects();
        const std::size_t appliedBefore = CSnapshotLayout::AppliedCount();
        if (undo)
            d.view->UndoHistory().UndoAction();
        else
            d.view->UndoHistory().RedoAction();
        EXPECT_EQ(WithoutViewValues(SnapshotOf(*d.view)), WithoutViewValues(undo ? recorded : edited));
        const std::vector<const CVQShape*> after = d.AllObjects();
        if (c.replaced < 0) {
            EXPECT_EQ(CSnapshotLayout::AppliedCount(), appliedBefore) << "the drawing should have been rebuilt";
        } else {
            ASSERT_EQ(CSnapshotLayout::AppliedCount(), appliedBefore + 1) << "the drawing was rebuilt";
            EXPECT_EQ(CountChanged(before, after), c.replaced);
            // Everything else kept its place.
            std::vector<const CVQShape*> kept;
            std::copy_if(before.begin(), before.end(), std::back_inserter(kept), [&after](const CVQShape* s) {
                return std::find(after.begin(), after.end(), s) != after.end();
            });
            std::vector<const CVQShape*> stayed;
            std::copy_if(after.begin(), after.end(), std::back_inserter(stayed), [&before](const CVQShape* s) {
                return std::find(before.begin(), before.end(), s) != before.end();
            });
            EXPECT_EQ(kept, stayed);
        }
        ExpectAsRebuiltFrom(*d.view->UndoHistory().GetUndoItem(d.view->UndoHistory().GetUndoPosition()).Unpack(), d, rebuilt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoInPlace,
    ::testing::Values(
        InPlaceCase{"OneLineMoved", 60, [](Drawing& d) { PlainLine(d)->MoveBy(LongPoint{Pt(7), Pt(9)}); }, 1},
        InPlaceCase{"ThreeLinesChanged", 60,
                    [](Drawing& d) {
                        PlainLine(d, 0)->MoveBy(LongPoint{Pt(-5), Pt(2)});
                        PlainLine(d, 4)->m_locked = 1;
                        PenModel pen = PlainLine(d, 9)->m_pen;
                        pen.m_widthCode = BYTE(pen.m_widthCode == 4 ? 5 : 4);
                        PlainLine(d, 9)->SetPenModel(pen);
                    },
                    3},
        InPlaceCase{"LineMadeLonger", 60,
                    [](Drawing& d) {
                        CVQShape* line = PlainLine(d, 2);
                        line->SetInfo("a name", "", "", "", "a longer record");
                    },
                    1},
        InPlaceCase{"LabelledPolygonMoved", 60,
                    [](Drawing& d) { LabelledPolygon(d)->MoveBy(LongPoint{Pt(7), Pt(9)}); }, -1},
        InPlaceCase{"GroupMoved", 60,
                    [](Drawing& d) {
                        for (CVQShape* shape : d.Shapes())
                            if (IsGroupShape(*shape))
                                shape->MoveBy(LongPoint{Pt(3), Pt(3)});
                    },
                    -1,
                    [](Drawing& d) {
                        d.view->Selecting().ClearSelectionList();
                        d.view->Services().SelectShape(PlainLine(d, 0), true, false);
                        d.view->Services().SelectShape(PlainLine(d, 1), true, false);
                        SendCommand(*d.view, kCmdGroup);
                    }},
        // Snapshots declare every class first: a record names its class
        // by the same index wherever the class is first met.
        InPlaceCase{"FirstObjectOfItsClassReplaced", 60,
                    [](Drawing& d) {
                        CVQShapeArray& shapes = d.Layer().m_shapes;
                        CVQShape* first = shapes[0];
                        d.view->Selecting().ClearSelectionList();
                        shapes.SetAt(0, MakeBoxPolygonOrLine(true, 20, 20, 30, 30));
                        delete first;
                    },
                    1,
                    // The drawing's first object a line, the first of its
                    // class; polygons come later.
                    [](Drawing& d) { d.Layer().m_shapes.InsertAt(0, MakeBoxPolygonOrLine(false, 20, 20, 30, 30)); }},
        // A rectangle, an ellipse and an ellipse, first in the drawing, made
        // an ellipse, a rectangle and a rectangle with the same records after
        // their tags: the tags alone tell them apart.
        InPlaceCase{"ClassesMetFirstSwapped", 60,
                    [](Drawing& d) {
                        d.view->Selecting().ClearSelectionList();
                        for (int place = 0; place < 3; ++place)
                            SwapBoxClass(d.Layer().m_shapes, place);
                    },
                    3,
                    [](Drawing& d) {
                        CVQShapeArray& shapes = d.Layer().m_shapes;
                        shapes.InsertAt(0, MakeBox(false, 20));
                        shapes.InsertAt(1, MakeBox(true, 60));
                        shapes.InsertAt(2, MakeBox(true, 100));
                    }},
        // A link names the object: replacing it would leave the link on
        // the object freed.
        InPlaceCase{"LinkedLineMoved", 60, [](Drawing& d) { PlainLine(d, 3)->MoveBy(LongPoint{Pt(7), Pt(9)}); }, -1,
                    [](Drawing& d) {
                        d.Layer().m_links.AddTail(new CLinkVertex(1, PlainLine(d, 3), 0));
                        d.Layer().m_links.AddTail(new CLinkVertex(1, PlainLine(d, 5), 1));
                    }},
        // Labels after the new object name their polygons by archive
        // index, which the object moves on by one: the same polygons.
        InPlaceCase{"ObjectAddedBeforeLabels", 60, [](Drawing& d) { d.AddShape(false); }, 1},
        InPlaceCase{"LineAdded", 0, [](Drawing& d) { d.AddShape(false); }, 1, [](Drawing& d) { AddLines(d, 60); }},
        InPlaceCase{"TwentyLinesAdded", 0, [](Drawing& d) { AddLines(d, 20); }, 20,
                    [](Drawing& d) { AddLines(d, 60); }},
        InPlaceCase{"LineAddedAndAnotherMoved", 0,
                    [](Drawing& d) {
                        d.AddShape(false);
                        d.Shapes()[30]->MoveBy(LongPoint{Pt(4), Pt(4)});
                    },
                    2, [](Drawing& d) { AddLines(d, 60); }},
        // The first, two side by side, one alone and the last.
        InPlaceCase{"ScatteredLinesDeleted", 0,
                    [](Drawing& d) {
                        d.view->Selecting().ClearSelectionList();
                        const std::vector<CVQShape*> shapes = d.Shapes();
                        for (const int place : {0, 10, 11, 30, 59})
                            d.view->Services().SelectShape(shapes[std::size_t(place)], true, false);
                        d.view->Selecting().DeleteSelection();
                    },
                    5, [](Drawing& d) { AddLines(d, 60); }},
        InPlaceCase{"FortyLinesInARowDeleted", 0,
                    [](Drawing& d) {
                        d.view->Selecting().ClearSelectionList();
                        const std::vector<CVQShape*> shapes = d.Shapes();
                        for (int place = 100; place < 140; ++place)
                            d.view->Services().SelectShape(shapes[std::size_t(place)], true, false);
                        d.view->Selecting().DeleteSelection();
                    },
                    40, [](Drawing& d) { AddLines(d, 200); }},
        InPlaceCase{"LabelledPolygonAfterTheNewLine", 0, [](Drawing& d) { d.AddShape(false); }, 1,
                    [](Drawing& d) {
                        CVQShape* polygon = MakeBoxPolygonOrLine(true, 40, 40, 30, 30);
                        d.doc.AddShape(polygon);
                        polygon->ShowAreaLabel(true, *d.view);
                        AddLines(d, 60);
                    }},
        // The link names its line by archive index, which the new line
        // moves on by one; a link that names another line is another
        // drawing.
        InPlaceCase{"LineAddedBeforeALink", 0, [](Drawing& d) { d.AddShape(false); }, 1,
                    [](Drawing& d) {
                        AddLines(d, 60);
                        d.Layer().m_links.AddTail(new CLinkVertex(1, d.Shapes()[20], 0));
                    }},
        InPlaceCase{"LinkMovedToAnotherLine", 0,
                    [](Drawing& d) {
                        d.Layer().m_links.GetAt(0)->m_pShape = d.Shapes()[21];
                    },
                    -1,
                    [](Drawing& d) {
                        AddLines(d, 60);
                        d.Layer().m_links.AddTail(new CLinkVertex(1, d.Shapes()[20], 0));
                    }},
        // Each layer's count and objects in turn.
        InPlaceCase{"LinesAddedToTwoLayers", 0,
                    [](Drawing& d) {
                        d.AddShape(false);
                        d.doc.SetActiveLayer(1);
                        d.AddShape(false);
                        d.AddShape(false);
                        d.doc.SetActiveLayer(0);
                    },
                    3,
                    [](Drawing& d) {
                        AddLines(d, 60);
                        d.doc.AddLayer();
                        d.doc.SetActiveLayer(1);
                        AddLines(d, 30);
                        d.doc.SetActiveLayer(0);
                    }},
        // An array without elements tells no place for its count.
        InPlaceCase{"LineAddedToAnEmptyLayer", 0,
                    [](Drawing& d) {
                        d.doc.SetActiveLayer(1);
                        d.AddShape(false);
                    },
                    -1,
                    [](Drawing& d) {
                        AddLines(d, 60);
                        d.doc.AddLayer();
                        d.doc.SetActiveLayer(0);
                    }},
        // The last plain line: no label after it moves.
        InPlaceCase{"ObjectDeleted", 60,
                    [](Drawing& d) {
                        d.view->Selecting().ClearSelectionList();
                        d.view->Services().SelectShape(PlainLine(d), true, false);
                        d.view->Selecting().DeleteSelection();
                    },
                    1},
        // The view's values change with a zoom; the level brings back the
        // previous zoom and scroll and keeps the zoom and the rulers.
        InPlaceCase{"Zoomed", 60, [](Drawing& d) { Zoom(d); }, 0},
        InPlaceCase{"ZoomedAndOneLineMoved", 60,
                    [](Drawing& d) {
                        Zoom(d);
                        PlainLine(d)->MoveBy(LongPoint{Pt(7), Pt(9)});
                    },
                    1},
        InPlaceCase{"ZoomedAndLineAdded", 0,
                    [](Drawing& d) {
                        Zoom(d);
                        d.AddShape(false);
                    },
                    1, [](Drawing& d) { AddLines(d, 60); }},
        // A value of the drawing between the view's values.
        InPlaceCase{"GridLinesHidden", 60, [](Drawing& d) { d.doc.SetHideGridLines(d.doc.HideGridLines() ? 0 : 1); },
                    -1},
        InPlaceCase{"LayerRenamed", 60, [](Drawing& d) { d.Layer().m_name = "renamed"; }, -1},
        // Past one object in sixteen, rebuilding costs less: 1200 lines, of
        // which 60 may be replaced, but not all.
        InPlaceCase{"SixtyOf1200LinesMoved", 0,
                    [](Drawing& d) {
                        const std::vector<CVQShape*> shapes = d.Shapes();
                        for (std::size_t i = 0; i < shapes.size(); i += 20)
                            shapes[i]->MoveBy(LongPoint{Pt(1), Pt(1)});
                    },
                    60, [](Drawing& d) { AddLines(d, 1200); }},
        InPlaceCase{"Every1200LinesMoved", 0,
                    [](Drawing& d) { d.doc.OffsetAllShapes(LongPoint{Pt(1), Pt(1)}); }, -1,
                    [](Drawing& d) { AddLines(d, 1200); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The layout taken while the drawing is written knows the object (or the
// class) behind every index, as the archive does, in drawings with groups,
// labels and links, one layout after another on the tables the last one
// gave back.
TEST_F(ViewFixture, ALayoutKnowsWhatEveryIndexNames)
{
    const std::vector<const CRuntimeClass*> none;
    for (const bool declared : {false, true}) {
        for (const int objects : {120, 40, 300}) {
            Drawing d(unsigned(objects), objects);
            d.view->Selecting().ClearSelectionList();
            d.view->Services().SelectShape(PlainLine(d, 0), true, false);
            d.view->Services().SelectShape(PlainLine(d, 1), true, false);
            SendCommand(*d.view, kCmdGroup);
            d.Layer().m_links.AddTail(new CLinkVertex(1, PlainLine(d, 2), 0));
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            if (declared)
                ar.DeclareClasses(SnapshotClasses());
            CSnapshotLayout layout(d.doc, declared ? SnapshotClasses() : none);
            ar.SetStoreWatcher(&layout);
            d.doc.Serialize(ar);
            ar.SetStoreWatcher(nullptr);
            EXPECT_TRUE(layout.Finish(d.doc)) << objects;
            EXPECT_EQ(layout.Stored(), ar.StoredObjects()) << objects;
        }
    }
}

// The archive's side of reading a selection alone: a storing archive names
// the object behind each index it gave (none for a class), and a loading
// archive that goes on from those reads back-references to the same objects
// without owning them; a class or an index it was not given is refused.
TEST_F(ViewFixture, AnArchiveGoesOnFromTheObjectsAnotherWrote)
{
    CVQLineShape first(LongPoint{Pt(1), Pt(2)}, LongPoint{Pt(3), Pt(4)}, 0);
    CVQLineShape second(LongPoint{Pt(5), Pt(6)}, LongPoint{Pt(7), Pt(8)}, 0);
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
    std::unique_ptr<CVQShape> owned(polygon);
    CMemFile file;
    CArchive store(&file, CArchive::store);
    store << static_cast<const CObject*>(&first) << static_cast<const CObject*>(&second);
    const std::vector<CObject*> stored = store.StoredObjects();
    ASSERT_EQ(stored.size(), 3u);   // the class, then each line
    EXPECT_EQ(stored[0], nullptr);
    EXPECT_EQ(stored[1], &first);
    EXPECT_EQ(stored[2], &second);
    store.Flush();
    const ULONGLONG start = file.GetPosition();
    // Back-references to both lines, in another order, then null.
    store << static_cast<const CObject*>(&second) << static_cast<const CObject*>(&first)
          << static_cast<const CObject*>(nullptr);
    store.Close();
    const QByteArray after = file.GetBytes().mid(qsizetype(start), qsizetype(file.GetLength() - start));
    {
        CMemFile rest(after);
        CArchive load(&rest, CArchive::load);
        load.ContinueFrom(stored);
        EXPECT_EQ(load.ReadReference<CVQShape>(), &second);
        EXPECT_EQ(load.ReadReference<CVQShape>(), &first);
        EXPECT_EQ(load.ReadReference<CVQShape>(), nullptr);
        load.Close();
        EXPECT_TRUE(load.TakeUnownedObjects().empty());
    }
    {
        // The objects are someone else's: an owning read of one is refused.
        CMemFile rest(after);
        CArchive load(&rest, CArchive::load);
        load.ContinueFrom(stored);
        EXPECT_THROW(load.ReadObject<CVQShape>(), CArchiveException);
    }
    {
        // A class first written after the objects given comes with its
        // object, which is read and left unowned; a class written before
        // them cannot be named.
        CMemFile other;
        CArchive more(&other, CArchive::store);
        more << static_cast<const CObject*>(&first);
        const std::vector<CObject*> line = more.StoredObjects();
        more.Flush();
        const ULONGLONG from = other.GetPosition();
        more << static_cast<const CObject*>(polygon);
        more.Close();
        const QByteArray bytes = other.GetBytes().mid(qsizetype(from), qsizetype(other.GetLength() - from));
        CMemFile rest(bytes);
        CArchive load(&rest, CArchive::load);
        load.ContinueFrom(line);
        CVQShape* read = load.ReadReference<CVQShape>();
        ASSERT_NE(read, nullptr);
        EXPECT_NE(read, polygon);
        load.Close();
        const std::vector<CObject*> unowned = load.TakeUnownedObjects();
        ASSERT_EQ(unowned.size(), 1u);
        EXPECT_EQ(unowned[0], read);
        delete read;

        CMemFile again;
        CArchive twice(&again, CArchive::store);
        twice << static_cast<const CObject*>(&first);
        const std::vector<CObject*> known = twice.StoredObjects();
        twice.Flush();
        const ULONGLONG at = again.GetPosition();
        twice << static_cast<const CObject*>(&second);   // its class by index
        twice.Close();
        CMemFile tail(again.GetBytes().mid(qsizetype(at), qsizetype(again.GetLength() - at)));
        CArchive refused(&tail, CArchive::load);
        refused.ContinueFrom(known);
        EXPECT_THROW(refused.ReadReference<CVQShape>(), CArchiveException);
    }
}

}  // namespace
