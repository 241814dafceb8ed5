// Nudges recorded as the move rather than as the drawing's bytes: every kind
// of object comes back byte for byte from a move and the move back, a label
// whose corners its anchor would not give is refused, and random histories
// of edits, nudges, selections, undo and redo leave after every step the
// bytes, selection and index answers the bytes-only history leaves, with
// changes no level records (a layer activated, a layer's state cycled) among
// them; a level dropped when its compression fails takes with it the moves
// that stood on it. Deletes (Clear, Cut) are recorded the same way where
// nothing else refers to the objects: the level keeps the objects themselves,
// Undo puts the same objects back in their places and Redo takes them out
// again. The outline drags (Ctrl, Ctrl and Alt) and Duplicate are recorded as
// the move or as the copies added, which Undo takes out and Redo puts back.

#include "ViewTestSupport.h"
#include "SnapshotBytes.h"
#include "support/ClassicTestFile.h"
using namespace classictest;
#include "support/EveryKindDrawing.h"
#include "support/ScopedValue.h"

#include "app/LayerDoc.h"
#include "document/LayerDisposal.h"

#include "dims/VQAssocDim.h"
#include "dims/VQLineDim.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQDimStr.h"
#include "model/VQBezierShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/ShapeIndex.h"
#include "model/VQShapeArray.h"
#include "model/VQText.h"
#include "platform/ScriptedTrackSource.h"
#include "undo/DeferredPieces.h"
#include "undo/MoveLevel.h"
#include "undo/PlaceList.h"
#include "undo/UndoHistory.h"
#include "view/ClipboardOperations.h"
#include "view/SelectionOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Every object of the layers, top-level, with its members and labels.
void EveryObject(CVQShape* shape, std::vector<CVQShape*>& all)
{
    all.push_back(shape);
    if (auto* group = dynamic_cast<CVQGroupShape*>(shape))
        for (CVQShape* member : group->GetMembers())
            EveryObject(member, all);
    if (auto* dimension = dynamic_cast<CVQAssocDim*>(shape); dimension && dimension->GetDimStr())
        all.push_back(dimension->GetDimStr());
}

TEST(MoveLevel, EveryKindComesBackFromAMoveAndTheMoveBack)
{
    // Plain offsets, the smallest step, and offsets that carry coordinates
    // past the edge of the plane and back.
    const LongPoint offsets[] = {{3 * 65536 + 32768, -7 * 65536 - 16384}, {1, -1}, {0x7FFF0000, 0x7FFF0000},
                                 {-0x7FFF0000, 0x12345678}};
    CSolvaneDoc doc;
    classicdrawing::FillEveryKind(doc);
    const QByteArray start = DrawingSnapshotBytes(doc);
    std::vector<CVQShape*> all;
    for (int l = 0; l < doc.GetLayerCount(); ++l)
        for (CVQShape* shape : doc.GetLayer(l)->m_shapes)
            EveryObject(shape, all);
    ASSERT_GT(all.size(), 30u);
    for (const LongPoint d : offsets) {
        for (CVQShape* shape : all) {
            const char* kind = shape->GetRuntimeClass()->m_lpszClassName;
            ASSERT_TRUE(movelevel::MovesBackExactly(*shape)) << kind;
            shape->MoveBy(d);
            shape->MoveBy(-d);
            ASSERT_EQ(DrawingSnapshotBytes(doc), start) << kind << " by " << d.x << ", " << d.y;
        }
    }
}

TEST(MoveLevel, ALabelWhoseCornersItsAnchorWouldNotGiveIsRefused)
{
    CSolvaneDoc doc;
    classicdrawing::FillEveryKind(doc);
    CVQDimStr* label = nullptr;
    CVQAssocDim* owner = nullptr;
    for (CVQShape* shape : doc.GetLayer(0)->m_shapes)
        if (auto* dimension = dynamic_cast<CVQAssocDim*>(shape); dimension && dimension->GetDimStr() && !owner) {
            owner = dimension;
            label = dimension->GetDimStr();
        }
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(movelevel::MovesBackExactly(*owner));
    // As a file may hold it: a corner a unit off.
    label->m_corners[2].x += 65536;
    const QByteArray before = DrawingSnapshotBytes(doc);
    EXPECT_FALSE(movelevel::MovesBackExactly(*label));
    EXPECT_FALSE(movelevel::MovesBackExactly(*owner));
    // What the refusal guards against: the move back does not give it back.
    owner->MoveBy(LongPoint{65536, 0});
    owner->MoveBy(LongPoint{-65536, 0});
    EXPECT_NE(DrawingSnapshotBytes(doc), before);
}

// The places a level keeps: runs of neighbouring places where that takes at
// most half the memory, else the places as they are; either way the same
// places in the same order, shared by copies.
TEST(MoveLevel, PlacesAreKeptAsRunsWhereThatIsSmaller)
{
    const auto from = [](int first, int last) {
        std::vector<int> places;
        for (int p = first; first <= last ? p <= last : p >= last; p += first <= last ? 1 : -1)
            places.push_back(p);
        return places;
    };
    const auto joined = [](std::vector<std::vector<int>> parts) {
        std::vector<int> places;
        for (const auto& part : parts)
            places.insert(places.end(), part.begin(), part.end());
        return places;
    };
    std::vector<int> everyOther, pairs;
    for (int p = 0; p < 400; p += 2)
        everyOther.push_back(p);
    for (int p = 0; p < 400; p += 5)
        pairs.insert(pairs.end(), {p, p + 1});
    const struct {
        const char* what;
        std::vector<int> places;
        bool inRuns;
    } cases[] = {
        {"none", {}, false},
        {"one", {7}, false},
        {"a run up", from(0, 999), true},
        {"a run down (everything, front first)", from(999, 0), true},
        {"runs up and down with a single between", joined({from(0, 499), {700}, from(800, 600), from(3, 3), from(1000, 1100)}), true},
        {"every other place", everyOther, false},
        {"runs of two", pairs, false},
        {"a run down to 1 then 0 again", joined({from(5, 1), {0, 0}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> given = c.places;
        const CPlaceList list(std::move(given));
        EXPECT_EQ(list.size(), c.places.size());
        EXPECT_EQ(list.empty(), c.places.empty());
        EXPECT_EQ(list.InRuns(), c.inRuns);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.places);
        const CPlaceList copy = list;
        EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), c.places);
    }
    EXPECT_TRUE(CPlaceList().empty());
    EXPECT_TRUE(CPlaceList().begin() == CPlaceList().end());
}

LongPoint At(int x, int y)
{
    return LongPoint{IntToFixed(x), IntToFixed(y)};
}

// Objects that refer to no other on two layers: lines, rectangles, polygons,
// a group of them and a locked line on the first, lines on the second.
void FillPlainObjects(CSolvaneDoc& doc)
{
    MakeMetricDrawing(doc);
    doc.AddLayer();
    for (int layer : {1, 0}) {
        doc.SetActiveLayerIndex(layer);
        for (int i = 0; i < (layer == 0 ? 6 : 5); ++i)
            doc.AddShape(new CVQLineShape(At(10 + 9 * i, 5 + 3 * i), At(40 + 7 * i, 30 + 5 * layer), 0));
        if (layer == 1)
            continue;
        for (int i = 0; i < 4; ++i) {
            auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
            const LongRect box{IntToFixed(5 + 11 * i), IntToFixed(2 + 4 * i), IntToFixed(30 + 11 * i),
                               IntToFixed(25 + 6 * i)};
            for (int k = 0; k < 4; ++k)
                rect->SetShapePoint(k, box.GetCorner(k));
            rect->UpdateExtents();
            doc.AddShape(rect);
            auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3 + i, true);
            for (int k = 0; k < 3 + i; ++k)
                polygon->SetShapePoint(k, At(20 + 8 * i + (k * 13) % 17, 10 + (k * 7) % 23));
            polygon->UpdateExtents();
            doc.AddShape(polygon);
        }
        auto* group = new CVQGroupShape(std::vector<CVQShape*>{
            new CVQLineShape(At(3, 40), At(50, 45), 0), new CVQLineShape(At(4, 50), At(60, 41), 0)});
        group->UpdateExtents();
        doc.AddShape(group);
        auto* locked = new CVQLineShape(At(0, 0), At(70, 70), 0);
        locked->m_locked = 1;
        doc.AddShape(locked);
    }
    doc.SetModifiedFlag(false);
}

// A view whose drags follow a script.
class DraggedView : public CSolvaneView {
public:
    using CSolvaneView::CSolvaneView;
    std::unique_ptr<TrackSource> CaptureMouse() override
    {
        auto source = std::make_unique<ScriptedTrackSource>(m_clock);
        source->SetCursorPos(m_from);
        source->Add(TrackEvent::Move(m_to.x, m_to.y, MK_LBUTTON), 10);
        source->Add(TrackEvent::Release(MK_LBUTTON, m_to.x, m_to.y), 10);
        return source;
    }
    POINT m_from{};
    POINT m_to{};

private:
    ManualTrackClock m_clock{1000};
};

// A drawing of every kind (or of plain objects) with a view over it, the
// first layer active.
struct EveryKindView {
    explicit EveryKindView(bool plain = false)
    {
        if (plain)
            FillPlainObjects(doc);
        else
            classicdrawing::FillEveryKind(doc);
        doc.SetActiveLayerIndex(0);
        view = std::make_unique<DraggedView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        view->Selecting().ClearSelectionList();
    }
    CSolvaneDoc doc;
    std::unique_ptr<DraggedView> view;
};

// The drag's window shown for its length, alone (the drop goes to the
// window under the pointer).
struct ShownForDrag {
    explicit ShownForDrag(QWidget& w) : widget(w)
    {
        widget.show();
    }
    ~ShownForDrag() { widget.hide(); }
    QWidget& widget;
};

// An outline drag (Ctrl) pressed at the middle of a line of the active
// layer (the first unlocked one from the picked place on), or with copy
// the outline copy (Ctrl and Alt, with Shift for odd picks), moved by
// some pixels and released in the window.
void OutlineDrag(EveryKindView& d, bool copy, unsigned pick)
{
    const ShownForDrag shown(*d.view);
    const CVQShapeArray& shapes = d.doc.GetActiveLayer()->m_shapes;
    const int size = shapes.GetSize();
    for (int k = 0; k < size; ++k) {
        auto* line = dynamic_cast<CVQLineShape*>(shapes.GetAt(int((pick + unsigned(k)) % unsigned(size))));
        if (!line || line->m_locked)
            continue;
        const LongPoint middle{Fixed((std::int64_t(line->m_ends[0].x) + line->m_ends[1].x) / 2),
                               Fixed((std::int64_t(line->m_ends[0].y) + line->m_ends[1].y) / 2)};
        POINT p;
        d.view->Services().GetMapper().LPtoDPPoint(p, middle);
        const POINT o = d.view->Services().GetScrollOrigin(true);
        d.view->m_from = POINT{p.x - o.x, p.y - o.y};
        d.view->m_to = POINT{p.x - o.x + 11 + int(pick % 29), p.y - o.y - 7 + int(pick % 17)};
        const bool shift = copy && (pick & 1) != 0;
        // Ctrl and Alt pressed on a selected object drag the selection out as
        // a library item instead: the copy is pressed where no selected
        // object lies.
        if (copy) {
            const std::vector<CVQShape*> selected = d.view->GetSelection();
            for (CVQShape* shape : selected)
                if (shape->HitTest(p, d.view->Services().GetMapper()))
                    d.view->Services().DeselectShape(shape, true);
        }
        KeyState().SetDown(VK_CONTROL, true);
        KeyState().SetDown(VK_MENU, copy);
        KeyState().SetDown(VK_SHIFT, shift);
        d.view->OnLButtonDown(MK_LBUTTON | MK_CONTROL | (shift ? MK_SHIFT : 0), d.view->m_from);
        for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
            KeyState().SetDown(vk, false);
        return;
    }
}

// One Undo (or Redo) on both drawings: the first records moves and deletes
// in place, the second only bytes.
template <class Drawing>
void StepBoth(Drawing& moves, Drawing& bytes, bool undo)
{
    for (Drawing* d : {&moves, &bytes}) {
        const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
        if (undo)
            d->view->UndoHistory().UndoAction();
        else
            d->view->UndoHistory().RedoAction();
    }
}

// The two drawings select the same places in the same order and carry the
// same modified mark, and their indexes answer alike for strips across the
// objects (strips 15 points wide, 30 apart from x = 60, between top and
// bottom), where the objects were and where they went.
template <class Drawing>
void ExpectSameSelectionAndIndex(Drawing& moves, Drawing& bytes, int step, int strips, int top, int bottom)
{
    ASSERT_EQ(moves.view->GetSelection().size(), bytes.view->GetSelection().size()) << step;
    for (std::size_t i = 0; i < moves.view->GetSelection().size(); ++i)
        EXPECT_EQ(moves.doc.GetActiveLayer()->m_shapes.Find(moves.view->GetSelection()[i]),
                  bytes.doc.GetActiveLayer()->m_shapes.Find(bytes.view->GetSelection()[i]))
            << step;
    EXPECT_EQ(moves.doc.IsModified(), bytes.doc.IsModified()) << step;
    const auto found = [&](CSolvaneDoc& doc) {
        const CVQShapeArray& shapes = doc.GetActiveLayer()->m_shapes;
        std::vector<int> places;
        for (int i = 0; i < strips; ++i) {
            std::vector<CVQShape*> near;
            const LongRect strip{IntToFixed(60 + 30 * i), IntToFixed(top), IntToFixed(75 + 30 * i), IntToFixed(bottom)};
            EXPECT_TRUE(shapes.QueryRect(strip, near));
            for (const CVQShape* shape : near)
                places.push_back(shapes.Find(shape));
            places.push_back(-1);
        }
        return places;
    };
    EXPECT_EQ(found(moves.doc), found(bytes.doc)) << step;
}

// Both drawings read from the first one's bytes, so that values a drawing
// made in memory holds (a text's measured layout) are alike in both.
void SameDrawing(EveryKindView& a, EveryKindView& b)
{
    const QByteArray bytes = SnapshotOf(*a.view);
    for (EveryKindView* d : {&a, &b}) {
        CMemFile file;
        file.Write(bytes.constData(), UINT(bytes.size()));
        d->view->UndoHistory().RestoreSnapshot(&file);
        d->view->Selecting().ClearSelectionList();
    }
}

// The places in the active layer of the objects the index gives for some
// rectangles.
std::vector<int> IndexPlaces(CSolvaneDoc& doc)
{
    std::vector<int> places;
    for (int l = 0; l < doc.GetLayerCount(); ++l) {
    const CVQShapeArray& shapes = doc.GetLayer(l)->m_shapes;
    for (int i = -2; i < 6; ++i) {
        const LongRect rect{IntToFixed(i * 12), IntToFixed(-10), IntToFixed(i * 12 + 20), IntToFixed(60)};
        std::vector<CVQShape*> found;
        if (!shapes.QueryRect(rect, found))
            places.push_back(-1);
        for (const CVQShape* shape : found)
            places.push_back(shapes.Find(shape));
        places.push_back(-2);
    }
    }
    return places;
}

std::vector<int> SelectionPlaces(EveryKindView& d)
{
    std::vector<int> places;
    for (const CVQShape* shape : d.view->GetSelection())
        for (int l = 0; l < d.doc.GetLayerCount(); ++l)
            if (const int at = d.doc.GetLayer(l)->m_shapes.Find(shape); at >= 0)
                places.push_back(l * 100000 + at);
    return places;
}

// One random step, the same in both drawings for the same draw.
void Step(EveryKindView& d, unsigned what, unsigned pick)
{
    CSolvaneView& view = *d.view;
    CVQShapeArray& shapes = d.doc.GetActiveLayer()->m_shapes;
    // The Layers window over the drawing: its changes record no level.
    CLayerDoc layers;
    layers.Bind(&d.doc);
    // Some objects selected, in a shuffled order.
    const auto selectSome = [&] {
        view.Selecting().ClearSelectionList();
        std::mt19937 order(pick);
        for (int i = 0; i < shapes.GetSize(); ++i)
            if (order() % 3 == 0)
                view.Services().SelectShape(shapes.GetAt(int(order() % unsigned(shapes.GetSize()))), true, false);
    };
    switch (what % 19) {
    case 0:
    case 1:
        selectSome();
        break;
    case 2:
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        break;
    case 3:
    case 4:
    case 5: {
        const UINT keys[] = {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN};
        view.OnKeyDown(keys[pick % 4], false);
        break;
    }
    case 6:
        if (pick % 3 == 0)
            view.OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr);
        else
            view.OnCmdMsg(kCmdDuplicate, CCmdTarget::Code::Command, nullptr);
        break;
    case 7:
    case 8:
    case 9:
        view.UndoHistory().UndoAction();
        break;
    case 10:
    case 11:
        view.UndoHistory().RedoAction();
        break;
    case 12:
        layers.ActivateLayer(int(pick % unsigned(d.doc.GetLayerCount())));
        break;
    case 13:
        layers.CycleLayerState(int(pick % unsigned(d.doc.GetLayerCount())));
        break;
    case 14:
    case 15:
        // Some of the objects deleted or cut.
        selectSome();
        view.OnCmdMsg(what % 19 == 14 ? kCmdEditClear : kCmdEditCut, CCmdTarget::Code::Command, nullptr);
        break;
    case 17:
    case 18:
        // The selection's outline dragged, or an object copied by it.
        OutlineDrag(d, what % 19 == 18, pick);
        break;
    default:
        // Area labels (objects that others then refer to), or what was cut
        // last pasted.
        view.OnCmdMsg(pick % 2 ? kCmdShowArea : kCmdEditPaste, CCmdTarget::Code::Command, nullptr);
        break;
    }
}

TEST(MoveLevel, RandomHistoriesLeaveWhatTheBytesOnlyHistoryLeaves)
{
    // Every array indexed, so that the index's answers after objects were
    // put back or taken out are compared too.
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    // And every move of more than one object followed by the index as a
    // move of many (the grid follows the objects by its origin).
    for (const std::size_t shiftMinimum : {CShapeIndex::s_shiftMinimum, std::size_t(2)})
    for (const bool plain : {false, true})
    for (const unsigned seed : {1u, 7u, 23u, 101u}) {
        const ScopedValue<std::size_t> shifted(CShapeIndex::s_shiftMinimum, shiftMinimum);
        SCOPED_TRACE(testing::Message() << (plain ? "plain objects" : "every kind") << ", shift from " << shiftMinimum);
        EveryKindView moves(plain);
        EveryKindView bytes(plain);
        SameDrawing(moves, bytes);
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        std::mt19937 random(seed);
        int moveLevels = 0;
        int deleteLevels = 0;
        int addLevels = 0;
        for (int step = 0; step < 300; ++step) {
            const unsigned what = unsigned(random());
            const unsigned pick = unsigned(random());
            {
                const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, true);
                ASSERT_NO_THROW(Step(moves, what, pick)) << seed << " step " << step << " " << what % 19;
            }
            {
                const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, false);
                Step(bytes, what, pick);
            }
            const CUndoHistory& history = moves.view->UndoHistory();
            for (int i = 0; i < history.GetUndoCount(); ++i) {
                moveLevels += history.GetUndoItem(i).m_moveToNext ? 1 : 0;
                deleteLevels += history.GetUndoItem(i).m_deleteToNext ? 1 : 0;
                addLevels += history.GetUndoItem(i).m_deleteToNext && history.GetUndoItem(i).m_deleteToNext->added ? 1 : 0;
            }
            ASSERT_EQ(history.GetUndoPosition(), bytes.view->UndoHistory().GetUndoPosition()) << seed << " " << step;
            ASSERT_EQ(history.GetUndoCount(), bytes.view->UndoHistory().GetUndoCount()) << seed << " " << step;
            ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view)) << seed << " step " << step << " " << what % 19;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << seed << " " << step;
            ASSERT_EQ(IndexPlaces(moves.doc), IndexPlaces(bytes.doc)) << seed << " " << step;
        }
        // The histories did record moves, and deletes where nothing refers
        // to the objects.
        EXPECT_GT(moveLevels, 20) << seed;
        if (plain) {
            EXPECT_GT(deleteLevels, 20) << seed;
            // Copies dropped by the outline drag, recorded as added.
            EXPECT_GT(addLevels, 5) << seed;
        }
    }
}

// The view's move asks the same: a nudge of such a dimension is recorded
// by the drawing's bytes, so that Undo gives the label back as it was;
// wherever the dimension stands in the selection: alone, after a plain
// object, after plain objects of more kinds than a walk remembers, before
// them.
TEST(MoveLevel, MoveThenUndoGivesBackADimensionWhoseLabelItsAnchorWouldNotGive)
{
    enum Place { kAlone, kAfterOne, kAfterManyKinds, kFirst };
    for (const Place place : {kAlone, kAfterOne, kAfterManyKinds, kFirst}) {
        SCOPED_TRACE(int(place));
        EveryKindView d;
        CVQAssocDim* owner = nullptr;
        std::vector<CVQShape*> plain;
        std::vector<const CRuntimeClass*> kinds;
        for (CVQShape* shape : d.doc.GetLayer(0)->m_shapes) {
            if (auto* dimension = dynamic_cast<CVQAssocDim*>(shape); dimension && dimension->GetDimStr() && !owner)
                owner = dimension;
            else if (!shape->IsKindOf(RUNTIME_CLASS(CVQDimStr)) && !shape->IsKindOf(RUNTIME_CLASS(CVQAssocDim))
                     && !shape->IsKindOf(RUNTIME_CLASS(CVQGroupShape)) && !shape->m_locked
                     && std::find(kinds.begin(), kinds.end(), shape->GetRuntimeClass()) == kinds.end()) {
                kinds.push_back(shape->GetRuntimeClass());
                plain.push_back(shape);
            }
        }
        ASSERT_NE(owner, nullptr);
        ASSERT_GE(plain.size(), 5u);
        owner->GetDimStr()->m_corners[2].x += 65536;
        const QByteArray before = DrawingSnapshotBytes(d.doc);
        std::vector<CVQShape*> selection;
        if (place == kAfterOne)
            selection = {plain[0]};
        else if (place == kAfterManyKinds)
            selection.assign(plain.begin(), plain.begin() + 5);
        selection.push_back(owner);
        if (place == kFirst)
            selection.insert(selection.end(), plain.begin(), plain.begin() + 5);
        for (CVQShape* shape : selection)
            d.view->Services().SelectShape(shape, true, false);
        ASSERT_EQ(d.view->GetSelection(), selection);
        EXPECT_FALSE(movelevel::AllMoveBackExactly(selection));
        d.view->OnKeyDown(VK_RIGHT, false);
        ASSERT_EQ(d.view->UndoHistory().GetUndoCount(), 1);
        EXPECT_FALSE(d.view->UndoHistory().GetUndoItem(0).m_moveToNext);
        ASSERT_NE(DrawingSnapshotBytes(d.doc), before);
        d.view->UndoHistory().UndoAction();
        EXPECT_EQ(DrawingSnapshotBytes(d.doc), before);
    }
}

TEST(MoveLevel, AChangeNoLevelRecordsIsUndoneWithTheMoveAsByBytes)
{
    // A nudge, then the active layer changed or a layer's state cycled from
    // the Layers window: Undo brings back the drawing before both, as the
    // bytes of the level would, and Redo the drawing after the nudge.
    for (const bool activate : {true, false}) {
        EveryKindView moves;
        EveryKindView bytes;
        SameDrawing(moves, bytes);
        for (EveryKindView* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            d->view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
            d->view->OnKeyDown(VK_RIGHT, false);
            d->view->OnKeyDown(VK_DOWN, false);
            CLayerDoc layers;
            layers.Bind(&d->doc);
            if (activate)
                layers.ActivateLayer(1);
            else
                layers.CycleLayerState(1);
        }
        // Recorded as moves, whose bytes the change had them write.
        ASSERT_EQ(moves.view->UndoHistory().GetUndoCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(moves.view->UndoHistory().GetUndoItem(i).m_moveToNext) << i;
            EXPECT_TRUE(moves.view->UndoHistory().GetUndoItem(i).HasBytes()) << i;
        }
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        for (int step = 0; step < 5; ++step) {
            StepBoth(moves, bytes, step < 2 || step == 4);
            ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view)) << activate << " step " << step;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << activate << " step " << step;
        }
    }
}

// The same after Select None: its level keeps the selection as places
// until the change; then Undo and Redo over it, and over the nudges below,
// bring back what the bytes-only history brings back, the selection too.
TEST(MoveLevel, AChangeNoLevelRecordsAfterSelectNoneIsUndoneAsByBytes)
{
    for (const bool activate : {true, false}) {
        SCOPED_TRACE(activate);
        EveryKindView moves;
        EveryKindView bytes;
        SameDrawing(moves, bytes);
        for (EveryKindView* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            d->view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
            d->view->OnKeyDown(VK_RIGHT, false);
            d->view->OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
            CLayerDoc layers;
            layers.Bind(&d->doc);
            if (activate)
                layers.ActivateLayer(1);
            else
                layers.CycleLayerState(1);
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        ASSERT_EQ(history.GetUndoCount(), 2);
        EXPECT_TRUE(history.GetUndoItem(0).m_moveToNext);
        EXPECT_TRUE(history.GetUndoItem(1).m_reselectToNext);
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        // Back twice, forward twice, back twice, forward once.
        const bool undo[] = {true, true, false, false, true, true, false};
        for (std::size_t step = 0; step < std::size(undo); ++step) {
            StepBoth(moves, bytes, undo[step]);
            ASSERT_EQ(history.GetUndoPosition(), bytes.view->UndoHistory().GetUndoPosition()) << step;
            ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view)) << step;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << step;
        }
    }
}

TEST(MoveLevel, ALevelDroppedForAFailedCompressionTakesTheMovesStandingOnIt)
{
    // Every recorded level compressed on other threads; the one the Delete
    // records fails. The nudge's level below it followed from the state that
    // level held: it goes too, unless it holds bytes of its own (written when
    // a change no level records came between), which then bring it back.
    const ScopedValue<std::size_t> aside(CUndoHistory::s_setAsideMinimum, 0);
    for (const bool withBytes : {false, true}) {
        EveryKindView moves;
        EveryKindView bytes;
        SameDrawing(moves, bytes);
        const QByteArray start = SnapshotOf(*moves.view);
        for (EveryKindView* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            d->view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
            d->view->OnKeyDown(VK_RIGHT, false);
            if (withBytes)
                d->doc.BeforeUnrecordedChange();
            // The levels recorded so far are compressed: the failure is the
            // Delete's.
            (void)d->view->UndoHistory().GetSnapshotCacheBytes();
            CDeferredPieces::s_failures = 1;
            d->view->OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr);
            // The failure is told, and the level goes, at the next step.
            EXPECT_THROW(d->view->UndoHistory().UndoAction(), std::bad_alloc);
            EXPECT_EQ(CDeferredPieces::s_failures, 0);
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        for (int i = 0; i < history.GetUndoCount(); ++i)
            EXPECT_TRUE(history.GetUndoItem(i).HasBytes()) << i;
        const QByteArray deleted = SnapshotOf(*bytes.view);
        ASSERT_EQ(SnapshotOf(*moves.view), deleted);
        if (withBytes) {
            ASSERT_EQ(history.GetUndoCount(), bytes.view->UndoHistory().GetUndoCount());
            StepBoth(moves, bytes, true);
            EXPECT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
            EXPECT_NE(SnapshotOf(*moves.view), deleted);
        } else {
            // Nothing left to undo: the drawing stays as the Delete left it.
            EXPECT_EQ(history.GetUndoPosition(), 0);
            moves.view->UndoHistory().UndoAction();
            EXPECT_EQ(SnapshotOf(*moves.view), deleted);
        }
    }
}

// A delete of objects nothing else refers to keeps the objects: Undo puts
// the same objects back in their places with the selection, Redo takes them
// out again; the level counts the memory of the objects it holds while they
// are out. Objects others refer to (a link on the layer, an area label) are
// recorded by bytes. Each case is compared with the bytes-only history.
TEST(MoveLevel, ADeleteKeepsTheObjectsAndPutsTheSameOnesBack)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    struct Case {
        const char* name;
        bool everything;
        bool cut;
        bool linked;
        bool label;
        bool kept;
    };
    for (const Case c : {Case{"everything", true, false, false, false, true},
                         Case{"some, with the locked one", false, false, false, false, true},
                         Case{"cut", false, true, false, false, true},
                         Case{"linked layer", true, false, true, false, false},
                         Case{"with an area label", true, false, false, true, false}}) {
        SCOPED_TRACE(c.name);
        EveryKindView moves(true);
        EveryKindView bytes(true);
        for (EveryKindView* d : {&moves, &bytes}) {
            CLayer& layer = *d->doc.GetActiveLayer();
            if (c.linked) {
                layer.m_links.AddTail(new CLinkVertex(1, layer.m_shapes.GetAt(3), 0));
                layer.m_links.AddTail(new CLinkVertex(1, layer.m_shapes.GetAt(5), 0));
            }
            if (c.label)
                layer.m_shapes.GetAt(4)->ShowAreaLabel(true, *d->view);
        }
        SameDrawing(moves, bytes);
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        // The drawing with the objects selected, before the delete.
        QByteArray start;
        const CVQShapeArray& shapes = moves.doc.GetActiveLayer()->m_shapes;
        const std::vector<CVQShape*> objects = shapes.Objects();
        for (EveryKindView* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            CSolvaneView& view = *d->view;
            if (c.everything) {
                view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
            } else {
                // Every other object from the back, the locked line (the
                // front) among them.
                const CVQShapeArray& own = d->doc.GetActiveLayer()->m_shapes;
                for (int i = own.GetSize() - 1; i >= 0; i -= 2)
                    view.Services().SelectShape(own.GetAt(i), true, false);
                view.Services().SelectShape(own.GetAt(0), true, false);
            }
            if (d == &moves)
                start = SnapshotOf(view);
            view.OnCmdMsg(c.cut ? kCmdEditCut : kCmdEditClear, CCmdTarget::Code::Command, nullptr);
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        ASSERT_EQ(history.GetUndoCount(), 1);
        const CUndoHistory::CUndoItem& level = history.GetUndoItem(0);
        EXPECT_EQ(level.m_deleteToNext != nullptr, c.kept);
        EXPECT_EQ(!level.HasBytes(), c.kept);
        const QByteArray deleted = SnapshotOf(*moves.view);
        ASSERT_EQ(deleted, SnapshotOf(*bytes.view));
        ASSERT_NE(deleted, start);
        if (c.kept) {
            const std::size_t held = level.m_deleteToNext->kept.size();
            EXPECT_EQ(int(held), int(objects.size()) - shapes.GetSize());
            EXPECT_GE(level.PackedBytes(), held * sizeof(CVQShape));
        }
        for (int step = 0; step < 5; ++step) {
            StepBoth(moves, bytes, step % 2 == 0);
            const QByteArray now = SnapshotOf(*moves.view);
            ASSERT_EQ(now, SnapshotOf(*bytes.view)) << step;
            ASSERT_EQ(now, step % 2 == 0 ? start : deleted) << step;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << step;
            ASSERT_EQ(IndexPlaces(moves.doc), IndexPlaces(bytes.doc)) << step;
            if (c.kept && step % 2 == 0) {
                // The very objects, in their places, and the level holds
                // none of them.
                EXPECT_EQ(shapes.Objects(), objects) << step;
                EXPECT_TRUE(history.GetUndoItem(0).m_deleteToNext->kept.empty()) << step;
                EXPECT_LT(history.GetUndoItem(0).PackedBytes(), objects.size() * sizeof(CVQShape)) << step;
            }
        }
    }
}

// Undo of a delete of everything gives the layer back as it was, its
// spatial index and its contents mark with it (what was known of those
// contents, the pens' reach say, holds again), and Redo and Undo again do
// the same; the index answers as one built afresh does. The level freed
// while it holds the objects frees them and their index (the sanitizers see
// any dangling pointer).
TEST(MoveLevel, UndoOfADeleteOfEverythingGivesBackTheLayersIndexAndMark)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    // A few lines, and enough that the level frees them on another thread.
    for (const int count : {12, int(LayerDisposal::kAsideMinimum) + 8}) {
        SCOPED_TRACE(count);
        CSolvaneDoc doc;
        MakeMetricDrawing(doc);
        for (int i = 0; i < count; ++i)
            doc.AddShape(new CVQLineShape(At(i % 97, i % 89), At(i % 97 + 5, i % 89 + 3), 0));
        doc.SetActiveLayerIndex(0);
        auto view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        const CVQShapeArray& shapes = doc.GetActiveLayer()->m_shapes;
        // The objects the index gives for a few rectangles, as places.
        const auto indexAnswers = [&] {
            std::unordered_map<const CVQShape*, int> places;
            for (int i = 0; i < shapes.GetSize(); ++i)
                places.emplace(shapes.GetAt(i), i);
            std::vector<int> answers;
            for (int i = 0; i < 8; ++i) {
                const LongRect rect{IntToFixed(i * 12), IntToFixed(i * 9), IntToFixed(i * 12 + 20), IntToFixed(i * 9 + 14)};
                std::vector<CVQShape*> found;
                answers.push_back(shapes.QueryRect(rect, found) ? -2 : -1);
                for (const CVQShape* shape : found)
                    answers.push_back(places.at(shape));
            }
            return answers;
        };
        const std::vector<int> answers = indexAnswers();
        const std::vector<CVQShape*> objects = shapes.Objects();
        const CVQShapeArray::ContentsMark before = shapes.GetContentsMark();
        const Fixed reach = doc.GetActiveLayer()->GetPenReach();
        view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        view->OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr);
        ASSERT_TRUE(view->UndoHistory().GetUndoItem(0).m_deleteToNext);
        ASSERT_TRUE(shapes.IsEmpty());
        EXPECT_EQ(doc.GetActiveLayer()->GetPenReach(), 0);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            view->UndoHistory().UndoAction();
            ASSERT_EQ(shapes.Objects(), objects);
            EXPECT_EQ(shapes.GetContentsMark(), before);
            bool filed = true;
            for (const CVQShape* shape : objects)
                filed = filed && shapes.IndexFiles(shape);
            EXPECT_TRUE(filed);
            EXPECT_EQ(view->GetSelection().size(), objects.size());
            EXPECT_EQ(doc.GetActiveLayer()->GetPenReach(), reach);
            EXPECT_EQ(indexAnswers(), answers);
            view->UndoHistory().RedoAction();
            EXPECT_TRUE(shapes.IsEmpty());
        }
        // The history goes while the delete's level holds the objects.
        view.reset();
        LayerDisposal::Wait();
    }
}

// A level dropped because its compression failed, above a delete that kept
// its objects: the delete's level goes with it unless it holds bytes of its
// own (written when a change no level records came between), and then brings
// back the drawing before the delete by them; the objects it held are freed
// either way (the sanitizers see a leak or a double free).
TEST(MoveLevel, ALevelDroppedForAFailedCompressionTakesTheDeleteStandingOnIt)
{
    const ScopedValue<std::size_t> aside(CUndoHistory::s_setAsideMinimum, 0);
    for (const bool withBytes : {false, true}) {
        SCOPED_TRACE(withBytes);
        EveryKindView moves(true);
        EveryKindView bytes(true);
        SameDrawing(moves, bytes);
        for (EveryKindView* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            const CVQShapeArray& shapes = d->doc.GetActiveLayer()->m_shapes;
            for (int i = 1; i < shapes.GetSize(); i += 3)
                d->view->Services().SelectShape(shapes.GetAt(i), true, false);
            d->view->OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr);
            if (withBytes)
                d->doc.BeforeUnrecordedChange();
            d->view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
            (void)d->view->UndoHistory().GetSnapshotCacheBytes();
            CDeferredPieces::s_failures = 1;
            {
                // A step recorded by the drawing's bytes, whose compression fails.
                const ScopedValue<bool> bytesOnly(CUndoHistory::s_recordMoves, false);
                d->view->OnCmdMsg(kCmdDuplicate, CCmdTarget::Code::Command, nullptr);
            }
            EXPECT_THROW(d->view->UndoHistory().UndoAction(), std::bad_alloc);
            EXPECT_EQ(CDeferredPieces::s_failures, 0);
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        ASSERT_EQ(history.GetUndoCount(), withBytes ? 1 : 0);
        if (withBytes) {
            EXPECT_TRUE(history.GetUndoItem(0).HasBytes());
            EXPECT_FALSE(history.GetUndoItem(0).m_deleteToNext);
        }
        const QByteArray duplicated = SnapshotOf(*bytes.view);
        ASSERT_EQ(SnapshotOf(*moves.view), duplicated);
        if (!withBytes) {
            moves.view->UndoHistory().UndoAction();
            EXPECT_EQ(SnapshotOf(*moves.view), duplicated);
            continue;
        }
        ASSERT_EQ(history.GetUndoCount(), bytes.view->UndoHistory().GetUndoCount());
        StepBoth(moves, bytes, true);
        EXPECT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        EXPECT_NE(SnapshotOf(*moves.view), duplicated);
    }
}

// A change no level records between two recorded steps (a layer's state
// cycled, area labels shown or hidden), each step a nudge or a delete that
// keeps its objects: Undo and Redo through both steps leave after each step
// the drawing and selection the bytes-only history leaves. The level below
// the second step holds bytes of its own from the change, and must be
// stepped to by them: its move or delete no longer leads to the state the
// second step was recorded from.
TEST(MoveLevel, AChangeNoLevelRecordsBetweenTwoStepsIsUndoneAsByBytes)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    enum class Act { Nudge, Clear, Cut };
    enum class Change { CycleLayer, ShowArea, HideArea };
    const auto act = [](EveryKindView& d, Act what) {
        CSolvaneView& view = *d.view;
        if (view.GetSelection().empty()) {
            // Every other object from the back.
            const CVQShapeArray& shapes = d.doc.GetActiveLayer()->m_shapes;
            for (int i = shapes.GetSize() - 2; i >= 0; i -= 2)
                view.Services().SelectShape(shapes.GetAt(i), true, false);
        }
        switch (what) {
        case Act::Nudge: view.OnKeyDown(VK_RIGHT, false); break;
        case Act::Clear: view.OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr); break;
        case Act::Cut: view.OnCmdMsg(kCmdEditCut, CCmdTarget::Code::Command, nullptr); break;
        }
    };
    const auto change = [](EveryKindView& d, Change what) {
        if (what == Change::CycleLayer) {
            CLayerDoc layers;
            layers.Bind(&d.doc);
            layers.CycleLayerState(1);
            return;
        }
        d.view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        d.view->OnCmdMsg(what == Change::ShowArea ? kCmdShowArea : kCmdHideArea, CCmdTarget::Code::Command, nullptr);
        d.view->Selecting().ClearSelectionList();
    };
    struct Case {
        const char* name;
        Act first;
        Change between;
        Act second;
    };
    for (const Case c : {Case{"nudge, layer, clear", Act::Nudge, Change::CycleLayer, Act::Clear},
                         Case{"nudge, layer, cut", Act::Nudge, Change::CycleLayer, Act::Cut},
                         Case{"nudge, layer, nudge", Act::Nudge, Change::CycleLayer, Act::Nudge},
                         Case{"clear, layer, clear", Act::Clear, Change::CycleLayer, Act::Clear},
                         Case{"clear, layer, nudge", Act::Clear, Change::CycleLayer, Act::Nudge},
                         Case{"nudge, show area, nudge", Act::Nudge, Change::ShowArea, Act::Nudge},
                         Case{"clear, show area, nudge", Act::Clear, Change::ShowArea, Act::Nudge},
                         Case{"nudge, hide area, clear", Act::Nudge, Change::HideArea, Act::Clear},
                         Case{"nudge, hide area, cut", Act::Nudge, Change::HideArea, Act::Cut}}) {
        SCOPED_TRACE(c.name);
        EveryKindView moves(true);
        EveryKindView bytes(true);
        if (c.between == Change::HideArea) {
            // Labels to hide: on every object with an area, before the
            // history starts.
            for (EveryKindView* d : {&moves, &bytes})
                for (CVQShape* shape : std::vector<CVQShape*>(d->doc.GetActiveLayer()->m_shapes.Objects()))
                    if (shape->HasArea())
                        shape->ShowAreaLabel(true, *d->view);
        }
        SameDrawing(moves, bytes);
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        QByteArray last;
        for (EveryKindView* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            act(*d, c.first);
            const QByteArray afterFirst = SnapshotOf(*d->view);
            change(*d, c.between);
            ASSERT_NE(SnapshotOf(*d->view), afterFirst);
            d->view->Selecting().ClearSelectionList();
            act(*d, c.second);
            if (d == &moves)
                last = SnapshotOf(*d->view);
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        ASSERT_EQ(history.GetUndoCount(), 2);
        ASSERT_EQ(bytes.view->UndoHistory().GetUndoCount(), 2);
        // The first step was recorded in place.
        EXPECT_TRUE(history.GetUndoItem(0).HasBytes());
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        // Back to the state before the first step, forward to the last one,
        // back to the first.
        const bool undo[] = {true, true, false, false, true, true};
        for (int step = 0; step < 6; ++step) {
            StepBoth(moves, bytes, undo[step]);
            const QByteArray now = SnapshotOf(*moves.view);
            ASSERT_EQ(now, SnapshotOf(*bytes.view)) << step;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << step;
            ASSERT_EQ(IndexPlaces(moves.doc), IndexPlaces(bytes.doc)) << step;
            if (step == 3) {
                EXPECT_EQ(now, last);
            }
        }
    }
}

// Short scripts of steps on plain objects, changes no level records among
// them, compared after every step with the bytes-only history: n nudges
// (every other object when none is selected), c clears, x cuts, u undoes,
// r redoes, L cycles a layer's state from the Layers window, m drags the
// selection's outline (every other object when none is selected), k copies
// a line by the outline drag, K copies the selection with it. A Redo that
// goes by bytes (the drawing changed since) over a delete kept in place, or
// over copies added, leaves that level stepped to by its bytes from then on.
TEST(MoveLevel, ScriptsOfStepsAndChangesLeaveWhatTheBytesOnlyHistoryLeaves)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    const auto run = [](EveryKindView& d, char op) {
        CSolvaneView& view = *d.view;
        const auto selectSome = [&] {
            if (!view.GetSelection().empty())
                return;
            const CVQShapeArray& shapes = d.doc.GetActiveLayer()->m_shapes;
            for (int i = shapes.GetSize() - 2; i >= 0; i -= 2)
                view.Services().SelectShape(shapes.GetAt(i), true, false);
        };
        switch (op) {
        case 'n': selectSome(); view.OnKeyDown(VK_RIGHT, false); break;
        case 'c': selectSome(); view.OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr); break;
        case 'x': selectSome(); view.OnCmdMsg(kCmdEditCut, CCmdTarget::Code::Command, nullptr); break;
        case 'u': view.UndoHistory().UndoAction(); break;
        case 'r': view.UndoHistory().RedoAction(); break;
        case 'm': selectSome(); OutlineDrag(d, false, 1); break;
        case 'k': OutlineDrag(d, true, 2); break;
        case 'K': selectSome(); OutlineDrag(d, true, 3); break;
        case 'L': {
            CLayerDoc layers;
            layers.Bind(&d.doc);
            layers.CycleLayerState(1);
            break;
        }
        default: FAIL() << op;
        }
    };
    for (const char* script : {"cuLrur", "xuLrur", "nuLrur", "cnuuLrrur", "ncuuLrrur", "cuLruLrur", "nLcuuLrr", "muLrur",
                               "kuLrur", "KuLrur", "kLur", "KmuuLrrur", "mKuuLrru", "kcuuLrrur", "kKuurrLuu"}) {
        SCOPED_TRACE(script);
        EveryKindView moves(true);
        EveryKindView bytes(true);
        SameDrawing(moves, bytes);
        for (int step = 0; script[step]; ++step) {
            for (EveryKindView* d : {&moves, &bytes}) {
                const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
                ASSERT_NO_THROW(run(*d, script[step])) << step;
            }
            ASSERT_EQ(moves.view->UndoHistory().GetUndoPosition(), bytes.view->UndoHistory().GetUndoPosition()) << step;
            ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view)) << step;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << step;
            ASSERT_EQ(IndexPlaces(moves.doc), IndexPlaces(bytes.doc)) << step;
        }
    }
}

// The moves and deletes planned in place take only objects the layer holds
// at its top, each once, in whatever order the selection lists them: a
// group's member, another layer's object or an object listed twice has the
// step recorded by bytes (no plan). The places planned are the objects' own.
TEST(MoveLevel, PlansTakeOnlyObjectsAtTheLayersTopEachOnce)
{
    EveryKindView d(true);
    CUndoHistory& history = d.view->UndoHistory();
    const std::vector<CVQShape*> top = d.doc.GetLayer(0)->m_shapes.Objects();
    ASSERT_GT(top.size(), 10u);
    CVQShape* member = nullptr;
    for (CVQShape* shape : top)
        if (auto* group = dynamic_cast<CVQGroupShape*>(shape))
            member = group->GetMembers().front();
    ASSERT_NE(member, nullptr);
    CVQShape* elsewhere = d.doc.GetLayer(1)->m_shapes.GetAt(2);
    const auto at = [&](std::vector<int> places) {
        std::vector<CVQShape*> objects;
        for (const int p : places)
            objects.push_back(top[std::size_t(p)]);
        return objects;
    };
    const int last = int(top.size()) - 1;
    const struct {
        const char* name;
        std::vector<CVQShape*> objects;
        bool planned;
    } cases[] = {
        {"in order", at({1, 2, 5, 9}), true},
        {"front first", at({last, 9, 5, 2}), true},
        {"shuffled", at({5, 1, 9, 2}), true},
        {"shuffled, with a group's member", [&] { auto o = at({5, 1, 9}); o.insert(o.begin() + 1, member); return o; }(), false},
        {"in order, with another layer's object", [&] { auto o = at({1, 2, 5}); o.push_back(elsewhere); return o; }(), false},
        {"shuffled, with another layer's object", [&] { auto o = at({9, 1, 5}); o.insert(o.begin() + 1, elsewhere); return o; }(), false},
        {"front first, with another layer's object", [&] { auto o = at({last, 5, 2}); o.push_back(elsewhere); return o; }(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> own;
        for (const CVQShape* shape : c.objects)
            own.push_back(d.doc.GetLayer(0)->m_shapes.Find(shape));
        const auto move = history.PlanMove(0, c.objects, c.objects);
        ASSERT_EQ(move != nullptr, c.planned);
        if (move) {
            EXPECT_EQ(std::vector<int>(move->m_moveToNext->moved.begin(), move->m_moveToNext->moved.end()), own);
        }
        const auto deletion = history.PlanDelete(0, c.objects, c.objects);
        ASSERT_EQ(deletion != nullptr, c.planned);
        if (deletion) {
            std::sort(own.begin(), own.end());
            EXPECT_EQ(deletion->m_deleteToNext->places, own);
        }
    }
    // Listed twice: moved once would do, deleted twice cannot be.
    const std::vector<CVQShape*> twice = {top[3], top[7], top[3]};
    EXPECT_EQ(history.PlanDelete(0, twice, twice), nullptr);
    // Nothing planned was recorded.
    EXPECT_EQ(history.GetUndoCount(), 0);
    EXPECT_EQ(d.doc.GetLayer(0)->m_shapes.Objects(), top);
}

// Clear and Cut recorded in place repaint where the objects were, and
// Undo and Redo where they come back and go again: at the middle of each
// line taken out, the window shows after each step what a full repaint
// shows there (the line, or the page under it).
TEST(MoveLevel, DeletesKeptInPlaceRepaintWhereTheObjectsWere)
{
    for (const UINT command : {kCmdEditClear, kCmdEditCut}) {
        SCOPED_TRACE(command == kCmdEditClear ? "clear" : "cut");
        EveryKindView d(true);
        CSolvaneView& view = *d.view;
        view.show();
        const auto full = [&] {
            view.Invalidate();
            view.UpdateWindow();
            return view.BackBuffer().copy();
        };
        const auto updated = [&] {
            view.UpdateWindow();
            return view.BackBuffer().copy();
        };
        const CVQShapeArray& shapes = d.doc.GetActiveLayer()->m_shapes;
        std::vector<CVQShape*> lines;
        for (int i = 1; i < shapes.GetSize(); i += 2) {
            view.Services().SelectShape(shapes.GetAt(i), true, false);
            if (dynamic_cast<CVQLineShape*>(shapes.GetAt(i)))
                lines.push_back(shapes.GetAt(i));
        }
        ASSERT_GE(lines.size(), 3u);
        // The window pixels at the middle of each line.
        std::vector<POINT> middles;
        const POINT o = view.Services().GetScrollOrigin(true);
        for (const CVQShape* line : lines) {
            const LongPoint a = line->GetShapePoint(0), b = line->GetShapePoint(1);
            POINT p;
            view.Services().GetMapper().LPtoDPPoint(p, LongPoint{Fixed((std::int64_t(a.x) + b.x) / 2),
                                                                  Fixed((std::int64_t(a.y) + b.y) / 2)});
            middles.push_back(POINT{p.x - o.x, p.y - o.y});
        }
        const auto atMiddles = [&](const QImage& picture) {
            std::vector<QRgb> pixels;
            for (const POINT& p : middles)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        pixels.push_back(picture.pixel(p.x + dx, p.y + dy));
            return pixels;
        };
        const std::vector<QRgb> drawn = atMiddles(full());
        view.OnCmdMsg(command, CCmdTarget::Code::Command, nullptr);
        ASSERT_TRUE(view.UndoHistory().GetUndoItem(0).m_deleteToNext);
        const std::vector<QRgb> gone = atMiddles(updated());
        EXPECT_EQ(gone, atMiddles(full()));
        EXPECT_NE(gone, drawn);
        view.UndoHistory().UndoAction();
        EXPECT_EQ(atMiddles(updated()), atMiddles(full()));
        view.UndoHistory().RedoAction();
        EXPECT_EQ(atMiddles(updated()), gone);
    }
}

// Lines across a page, the selection dragged by one of them: the drop is
// recorded as the move when nothing ties the objects (a level without bytes),
// also beside a locked object of the selection (which stays), and steps back
// and again as the bytes-only history does, the drawing, its selection, its
// modified mark and the index's answers alike; with a link on the layer it
// is recorded by bytes. Moves of more than one object are followed by the
// index as moves of many.
TEST(MoveLevel, ADroppedDragIsRecordedAsTheMove)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    const ScopedValue<std::size_t> shifted(CShapeIndex::s_shiftMinimum, 2);
    struct Case {
        const char* name;
        bool selectAll;
        bool linked;
        bool locked;
    };
    for (const Case c : {Case{"everything", true, false, false}, Case{"one of them", false, false, false},
                         Case{"linked", true, true, false}, Case{"beside a locked object", true, false, true}}) {
        SCOPED_TRACE(c.name);
        struct Scene {
            CSolvaneDoc doc;
            std::unique_ptr<DraggedView> view;
        };
        Scene moves;
        Scene bytes;
        for (Scene* d : {&moves, &bytes}) {
            MakeMetricDrawing(d->doc);
            for (int i = 0; i < 6; ++i)
                d->doc.AddShape(new CVQLineShape(LongPoint{IntToFixed(100), IntToFixed(100 + 20 * i)},
                                                 LongPoint{IntToFixed(300), IntToFixed(110 + 20 * i)}, 0));
            d->view = std::make_unique<DraggedView>(&d->doc);
            d->view->resize(800, 600);
            d->view->show();
            d->view->OnInitialUpdate();
            d->view->UpdateWindow();
            if (c.linked) {
                CLayer& layer = *d->doc.GetActiveLayer();
                layer.m_links.AddTail(new CLinkVertex(1, layer.m_shapes.GetAt(0), 0));
                layer.m_links.AddTail(new CLinkVertex(1, layer.m_shapes.GetAt(1), 0));
            }
            if (c.locked)
                d->doc.GetActiveLayer()->m_shapes.GetAt(4)->m_locked = 1;
            d->doc.SetModifiedFlag(false);
        }
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        for (Scene* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            CVQShape* grabbed = d->doc.GetActiveLayer()->m_shapes.GetAt(2);
            if (c.selectAll)
                d->view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
            else
                d->view->Services().SelectShape(grabbed, false, false);
            // On the line, away from its ends and their handles.
            LongPoint on = grabbed->GetShapePoint(0);
            on.x += IntToFixed(100);
            on.y += IntToFixed(5);
            POINT p;
            d->view->Services().GetMapper().LPtoDPPoint(p, on);
            const POINT o = d->view->Services().GetScrollOrigin(true);
            d->view->m_from = POINT{p.x - o.x, p.y - o.y};
            d->view->m_to = POINT{p.x - o.x + 37, p.y - o.y + 23};
            d->view->OnLButtonDown(MK_LBUTTON, d->view->m_from);
            ASSERT_EQ(d->view->UndoHistory().GetUndoCount(), 1);
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        EXPECT_EQ(!history.GetUndoItem(0).HasBytes(), !c.linked);
        const QByteArray dropped = SnapshotOf(*moves.view);
        ASSERT_EQ(dropped, SnapshotOf(*bytes.view));
        if (c.locked) {
            // The locked line stayed where it was, the others moved.
            const CVQShapeArray& moved = moves.doc.GetActiveLayer()->m_shapes;
            const CVQShapeArray& before = bytes.doc.GetActiveLayer()->m_shapes;
            EXPECT_EQ(moved.GetAt(4)->GetShapePoint(0).x, IntToFixed(100));
            EXPECT_NE(moved.GetAt(3)->GetShapePoint(0).x, IntToFixed(100));
            EXPECT_EQ(moved.GetAt(3)->GetShapePoint(0).x, before.GetAt(3)->GetShapePoint(0).x);
        }
        const auto same = [&](int step) { ExpectSameSelectionAndIndex(moves, bytes, step, 10, 80, 260); };
        same(-1);
        EXPECT_TRUE(moves.doc.IsModified());
        for (int step = 0; step < 4; ++step) {
            StepBoth(moves, bytes, step % 2 == 0);
            const QByteArray now = SnapshotOf(*moves.view);
            ASSERT_EQ(now, SnapshotOf(*bytes.view)) << step;
            EXPECT_EQ(now == dropped, step % 2 == 1) << step;
            same(step);
        }
    }
}


// The outline drags: with Ctrl the selection's outline is dragged and the
// selection moved where it is released; with Ctrl and Alt, pressed on an
// object not selected, the object (with Shift, the selection it joins) is
// copied there. Each takes no snapshot of the drawing where it can be
// recorded by what it changes: the move as the move, the copy as the
// objects added (a level without bytes). Objects that other objects refer
// to (a dimension tied to a line) go by bytes. Either way the drop, Undo,
// Redo, Undo, Redo leave the bytes, the selection (its order), the
// modified mark and the index's answers the bytes-only history leaves.
TEST(MoveLevel, AnOutlineDragIsRecordedAsTheMoveOrTheObjectsAdded)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    const ScopedValue<std::size_t> shifted(CShapeIndex::s_shiftMinimum, 2);
    enum class Picked { Everything, OneLine, Group, EverythingButTheLine };
    struct Case {
        const char* name;
        bool copy;
        Picked picked;
        bool locked;
        bool tiedDimension;
        bool byBytes;
    };
    const Case cases[] = {
        {"move everything", false, Picked::Everything, false, false, false},
        {"move one line", false, Picked::OneLine, false, false, false},
        {"move beside a locked line", false, Picked::Everything, true, false, false},
        {"move a group", false, Picked::Group, false, false, false},
        {"move with a dimension tied to a moved line", false, Picked::Everything, false, true, true},
        {"copy one line", true, Picked::OneLine, false, false, false},
        {"copy everything", true, Picked::EverythingButTheLine, false, false, false},
        {"copy beside a locked line", true, Picked::EverythingButTheLine, true, false, false},
        {"copy a group", true, Picked::Group, false, false, false},
        {"copy with a dimension tied to a line", true, Picked::EverythingButTheLine, false, true, true},
    };
    struct Keys {
        ~Keys()
        {
            for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
                KeyState().SetDown(vk, false);
        }
    } keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Scene {
            CSolvaneDoc doc;
            std::unique_ptr<DraggedView> view;
            CVQShape* grabbed = nullptr;
            CVQShape* group = nullptr;
        };
        Scene moves;
        Scene bytes;
        for (Scene* d : {&moves, &bytes}) {
            MakeMetricDrawing(d->doc);
            CLayer& layer = *d->doc.GetActiveLayer();
            for (int i = 0; i < 6; ++i)
                d->doc.AddShape(new CVQLineShape(LongPoint{IntToFixed(100), IntToFixed(100 + 20 * i)},
                                                 LongPoint{IntToFixed(300), IntToFixed(110 + 20 * i)}, 0));
            d->grabbed = layer.m_shapes.GetAt(3);
            auto* group = new CVQGroupShape(std::vector<CVQShape*>{
                new CVQLineShape(At(400, 300), At(600, 300), 0), new CVQLineShape(At(400, 340), At(600, 360), 0)});
            group->UpdateExtents();
            d->doc.AddShape(group);
            d->group = group;
            d->view = std::make_unique<DraggedView>(&d->doc);
            d->view->resize(800, 600);
            d->view->OnInitialUpdate();
            if (c.tiedDimension) {
                auto* line = static_cast<CVQLineShape*>(layer.m_shapes.GetAt(5));
                auto* dim = new CVQLineDim(d->doc.DefaultDimStandard(), d->doc.DefaultDimFormats()[0], 6, 6, CVQLineDim::kHorizontal, 0);
                dim->m_geometry.m_p0 = line->m_ends[0];
                dim->m_geometry.m_anchor2 = line->m_ends[1];
                dim->m_geometry.m_location = At(200, 60);
                dim->ApplyDimFormat(d->view->Services().GetMapper());
                dim->UpdateMeasureText(*d->view);
                dim->SetDatumCode(CVQShape::kDatumDefault);
                d->doc.AddShape(dim);
                for (int end = 0; end < 2; ++end) {
                    const std::int32_t key = ++layer.m_lastLinkKey;
                    layer.m_links.AddTail(new CLinkVertex(key, dim, end));
                    layer.m_links.AddTail(new CLinkVertex(key, line, end));
                }
            }
            if (c.locked)
                layer.m_shapes.GetAt(layer.m_shapes.Find(d->grabbed) + 1)->m_locked = 1;
            d->doc.SetModifiedFlag(false);
        }
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        // The objects as they were (Undo gives them back, with the selection
        // the press began from).
        const QByteArray original = DrawingSnapshotBytes(moves.doc);
        for (Scene* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            CVQShape* pressed = c.picked == Picked::Group ? d->group : d->grabbed;
            switch (c.picked) {
            case Picked::Everything:
                d->view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
                break;
            case Picked::EverythingButTheLine:
                d->view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
                d->view->Services().DeselectShape(pressed, true);
                break;
            case Picked::OneLine:
            case Picked::Group:
                // A copy is pressed on an object not selected, which the
                // press selects; a move on the object selected.
                if (!c.copy)
                    d->view->Services().SelectShape(pressed, false, false);
                break;
            }
            // On the line (the group's first), away from its ends and from
            // the handles (the group's at its corners and the middles of its
            // sides).
            const LongPoint a = c.picked == Picked::Group ? At(400, 300) : pressed->GetShapePoint(0);
            const LongPoint on{a.x + IntToFixed(c.picked == Picked::Group ? 50 : 100),
                               a.y + IntToFixed(c.picked == Picked::Group ? 0 : 5)};
            POINT p;
            d->view->Services().GetMapper().LPtoDPPoint(p, on);
            const POINT o = d->view->Services().GetScrollOrigin(true);
            d->view->m_from = POINT{p.x - o.x, p.y - o.y};
            d->view->m_to = POINT{p.x - o.x + 37, p.y - o.y + 23};
            const bool shift = c.picked == Picked::EverythingButTheLine;
            const ShownForDrag shown(*d->view);
            KeyState().SetDown(VK_CONTROL, true);
            KeyState().SetDown(VK_MENU, c.copy);
            KeyState().SetDown(VK_SHIFT, shift);
            d->view->OnLButtonDown(MK_LBUTTON | MK_CONTROL | (shift ? MK_SHIFT : 0), d->view->m_from);
            for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
                KeyState().SetDown(vk, false);
            ASSERT_EQ(d->view->UndoHistory().GetUndoCount(), 1);
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        EXPECT_EQ(history.GetUndoItem(0).HasBytes(), c.byBytes);
        if (!c.byBytes) {
            EXPECT_EQ(bool(history.GetUndoItem(0).m_moveToNext), !c.copy);
            EXPECT_EQ(bool(history.GetUndoItem(0).m_deleteToNext), c.copy);
        }
        const QByteArray dropped = SnapshotOf(*moves.view);
        ASSERT_EQ(dropped, SnapshotOf(*bytes.view));
        ASSERT_NE(DrawingSnapshotBytes(moves.doc), original);
        const int before = 6 + 1 + (c.tiedDimension ? 1 : 0);
        const std::size_t copied = c.picked == Picked::EverythingButTheLine ? std::size_t(before)
                                   : c.copy                                 ? 1u
                                                                            : 0u;
        EXPECT_EQ(moves.doc.GetActiveLayer()->m_shapes.GetSize(), before + int(copied));
        if (c.copy) {
            EXPECT_EQ(moves.view->GetSelection().size(), copied);
        }
        const auto same = [&](int step) { ExpectSameSelectionAndIndex(moves, bytes, step, 22, 40, 420); };
        same(-1);
        EXPECT_TRUE(moves.doc.IsModified());
        for (int step = 0; step < 4; ++step) {
            StepBoth(moves, bytes, step % 2 == 0);
            const QByteArray now = SnapshotOf(*moves.view);
            ASSERT_EQ(now, SnapshotOf(*bytes.view)) << step;
            if (step % 2 == 0) {
                EXPECT_EQ(DrawingSnapshotBytes(moves.doc), original) << step;
            } else {
                EXPECT_EQ(now, dropped) << step;
            }
            same(step);
        }
    }
}


// Duplicate (Ctrl+D, with Alt leaving the locked objects behind, with Shift
// in place) of lines, curves, texts and groups is recorded as the copies
// added; an object with its area label, a layer with links and copies that
// grow the pages by bytes. Each against the bytes-only history: the same
// drawing, selection, modified mark and index answers after the command and
// each Undo and Redo, Undo giving back the drawing before and Redo the one
// after.
TEST(MoveLevel, DuplicateIsRecordedAsTheObjectsAddedWhereTheyComeOutExactly)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    const ScopedValue<std::size_t> shifted(CShapeIndex::s_shiftMinimum, 2);
    enum class Extra { None, AreaLabel, Link, AtThePageEdge };
    struct Case {
        const char* name;
        bool everything;
        bool alt;
        bool shift;
        Extra extra;
        bool byBytes;
    };
    const Case cases[] = {
        {"everything", true, false, false, Extra::None, false},
        {"a curve, a text and the group", false, false, false, Extra::None, false},
        {"everything, with Alt beside a locked line", true, true, false, Extra::None, false},
        {"everything in place", true, false, true, Extra::None, false},
        {"everything with an area label", true, false, false, Extra::AreaLabel, true},
        {"everything on a layer with links", true, false, false, Extra::Link, true},
        {"copies beyond the pages", true, false, false, Extra::AtThePageEdge, true},
    };
    struct Keys {
        ~Keys()
        {
            for (UINT vk : {VK_SHIFT, VK_MENU})
                KeyState().SetDown(vk, false);
        }
    } keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Scene {
            CSolvaneDoc doc;
            std::unique_ptr<DraggedView> view;
            std::vector<CVQShape*> picked;
        };
        Scene moves;
        Scene bytes;
        for (Scene* d : {&moves, &bytes}) {
            MakeMetricDrawing(d->doc);
            CLayer& layer = *d->doc.GetActiveLayer();
            for (int i = 0; i < 4; ++i)
                d->doc.AddShape(new CVQLineShape(At(100, 100 + 20 * i), At(300, 110 + 20 * i), 0));
            auto* curve = new CVQBezierShape(7);
            for (int k = 0; k < 7; ++k)
                curve->SetShapePoint(k, At(120 + 25 * k, 200 + (k % 3) * 30));
            curve->m_locked = c.alt ? 0 : 1;
            curve->UpdateExtents();
            d->doc.AddShape(curve);
            auto* text = new CVQText(CVQText::kFixedFrame);
            const LongPoint corners[4] = {At(320, 100), At(420, 100), At(420, 140), At(320, 140)};
            for (int k = 0; k < 4; ++k)
                text->SetShapePoint(k, corners[k]);
            text->UpdateExtents();
            d->doc.AddShape(text);
            auto* group = new CVQGroupShape(std::vector<CVQShape*>{
                new CVQLineShape(At(400, 300), At(600, 300), 0), new CVQLineShape(At(400, 340), At(600, 360), 0)});
            group->UpdateExtents();
            d->doc.AddShape(group);
            auto* locked = new CVQLineShape(At(50, 50), At(80, 90), 0);
            locked->m_locked = 1;
            d->doc.AddShape(locked);
            d->view = std::make_unique<DraggedView>(&d->doc);
            d->view->resize(800, 600);
            d->view->OnInitialUpdate();
            if (c.extra == Extra::AreaLabel) {
                auto* square = new CVQRectangle(CVQRectangle::kCornerDrawn);
                const LongRect box{IntToFixed(450), IntToFixed(150), IntToFixed(520), IntToFixed(220)};
                for (int k = 0; k < 4; ++k)
                    square->SetShapePoint(k, box.GetCorner(k));
                square->UpdateExtents();
                d->doc.AddShape(square);
                square->ShowAreaLabel(true, *d->view);
            }
            if (c.extra == Extra::Link) {
                const std::int32_t key = ++layer.m_lastLinkKey;
                layer.m_links.AddTail(new CLinkVertex(key, layer.m_shapes.GetAt(layer.m_shapes.GetSize() - 1), 1));
                layer.m_links.AddTail(new CLinkVertex(key, layer.m_shapes.GetAt(layer.m_shapes.GetSize() - 2), 0));
            }
            if (c.extra == Extra::AtThePageEdge) {
                const int right = d->doc.PagesAcross() * d->doc.PageWidth();
                d->doc.AddShape(new CVQLineShape(At(right - 60, 30), At(right - 1, 40), 0));
            }
            if (c.everything) {
                d->view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
            } else {
                d->view->Selecting().ClearSelectionList();
                for (CVQShape* shape : {static_cast<CVQShape*>(text), static_cast<CVQShape*>(curve),
                                        static_cast<CVQShape*>(group)})
                    d->view->Services().SelectShape(shape, true, false);
            }
            d->picked = d->view->GetSelection();
            d->doc.SetModifiedFlag(false);
        }
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        const QByteArray original = DrawingSnapshotBytes(moves.doc);
        const int pagesBefore = moves.doc.PagesAcross();
        const int before = moves.doc.GetActiveLayer()->m_shapes.GetSize();
        for (Scene* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            KeyState().SetDown(VK_MENU, c.alt);
            KeyState().SetDown(VK_SHIFT, c.shift);
            d->view->OnCmdMsg(kCmdDuplicate, CCmdTarget::Code::Command, nullptr);
            for (UINT vk : {VK_SHIFT, VK_MENU})
                KeyState().SetDown(vk, false);
            ASSERT_EQ(d->view->UndoHistory().GetUndoCount(), 1);
            EXPECT_EQ(d->view->UndoHistory().ActionOfLevel(0), kUndoDuplicate);
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        EXPECT_EQ(history.GetUndoItem(0).HasBytes(), c.byBytes);
        if (!c.byBytes) {
            EXPECT_TRUE(bool(history.GetUndoItem(0).m_deleteToNext));
        }
        const QByteArray duplicated = SnapshotOf(*moves.view);
        ASSERT_EQ(duplicated, SnapshotOf(*bytes.view));
        // Every object picked copied, but the locked ones with Alt; the
        // copies selected and unlocked.
        std::size_t copied = moves.picked.size();
        if (c.alt)
            copied -= std::size_t(std::count_if(moves.picked.begin(), moves.picked.end(),
                                                [](const CVQShape* shape) { return shape->m_locked != 0; }));
        EXPECT_EQ(moves.doc.GetActiveLayer()->m_shapes.GetSize(), before + int(copied));
        EXPECT_EQ(moves.view->GetSelection().size(), copied);
        for (const CVQShape* shape : moves.view->GetSelection())
            EXPECT_EQ(shape->m_locked, 0);
        EXPECT_EQ(moves.doc.PagesAcross() > pagesBefore, c.extra == Extra::AtThePageEdge);
        const auto same = [&](int step) { ExpectSameSelectionAndIndex(moves, bytes, step, 22, 40, 420); };
        same(-1);
        EXPECT_TRUE(moves.doc.IsModified());
        for (int step = 0; step < 4; ++step) {
            StepBoth(moves, bytes, step % 2 == 0);
            const QByteArray now = SnapshotOf(*moves.view);
            ASSERT_EQ(now, SnapshotOf(*bytes.view)) << step;
            if (step % 2 == 0) {
                EXPECT_EQ(DrawingSnapshotBytes(moves.doc), original) << step;
                EXPECT_EQ(moves.doc.PagesAcross(), pagesBefore) << step;
            } else {
                EXPECT_EQ(now, duplicated) << step;
            }
            same(step);
        }
    }
}

// Copies held for a pending step (as a copy dropped by the outline drag
// holds them): taking the snapshot after all takes the drawing and the
// selection as they were before the copies, which stay in the drawing and
// selected; discarding with restore takes them out and gives back the
// selection before; committing records them as added. Each then undoes and
// redoes to the bytes before and after.
TEST(MoveLevel, CopiesHeldForAPendingStepComeOutExactly)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    enum class End { Snapshot, Discard, Commit };
    for (const End end : {End::Snapshot, End::Discard, End::Commit}) {
        SCOPED_TRACE(int(end));
        EveryKindView d(true);
        CSolvaneView& view = *d.view;
        CUndoHistory& history = view.UndoHistory();
        const CVQShapeArray& shapes = d.doc.GetActiveLayer()->m_shapes;
        // Every third object but the locked one, newest last.
        for (int i = shapes.GetSize() - 1; i >= 0; i -= 3)
            if (!shapes.GetAt(i)->m_locked)
                view.Services().SelectShape(shapes.GetAt(i), true, false);
        ASSERT_GT(view.GetSelection().size(), 2u);
        const QByteArray before = SnapshotOf(view);
        const int count = shapes.GetSize();
        history.BeginDeferredPendingUndo();
        std::unique_ptr<CUndoHistory::CUndoItem> level = history.PlanAdd(0, view.GetSelection());
        ASSERT_TRUE(level);
        const QByteArray list = view.Clipboard().BuildShapeList(false);
        view.Selecting().DeselectAll();
        const POINT offset{7, 5};
        ASSERT_TRUE(view.Clipboard().PasteShapes(list, false, &offset, true));
        ASSERT_TRUE(history.NoteAdded(*level, view.GetSelection()));
        history.HoldPendingAdd(std::move(level));
        const QByteArray after = SnapshotOf(view);
        ASSERT_NE(after, before);
        switch (end) {
        case End::Snapshot:
            history.TakeDeferredPendingSnapshot();
            EXPECT_EQ(SnapshotOf(view), after);
            history.CommitPendingUndo(kUndoDuplicate);
            ASSERT_EQ(history.GetUndoCount(), 1);
            EXPECT_TRUE(history.GetUndoItem(0).HasBytes());
            break;
        case End::Discard:
            history.DiscardPendingUndo(true);
            EXPECT_EQ(SnapshotOf(view), before);
            EXPECT_EQ(shapes.GetSize(), count);
            EXPECT_EQ(history.GetUndoCount(), 0);
            continue;
        case End::Commit:
            history.CommitPendingUndo(kUndoDuplicate);
            ASSERT_EQ(history.GetUndoCount(), 1);
            EXPECT_FALSE(history.GetUndoItem(0).HasBytes());
            break;
        }
        for (int step = 0; step < 4; ++step) {
            if (step % 2 == 0)
                history.UndoAction();
            else
                history.RedoAction();
            EXPECT_EQ(SnapshotOf(view), step % 2 == 0 ? before : after) << step;
            EXPECT_EQ(shapes.GetSize(), step % 2 == 0 ? count : count + int(view.GetSelection().size())) << step;
        }
    }
}


// Select None, and a click on empty space, change the selection and nothing
// else: the level keeps the selection before them as places, not the
// drawing's bytes, and Undo and Redo give back exactly the selection (its
// order too) the bytes-only history gives, before and after a nudge and a
// delete kept in place. A selection with an object of another layer is
// recorded by bytes.
TEST(MoveLevel, SelectNoneKeepsTheSelectionAndStepsAsByBytes)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    enum class Before { Nothing, All, Shuffled, OtherLayer, AfterNudge, AfterClear };
    struct Case {
        const char* name;
        Before before;
        bool kept;
    };
    for (const Case c : {Case{"nothing selected", Before::Nothing, true}, Case{"Select All", Before::All, true},
                         Case{"some, shuffled", Before::Shuffled, true},
                         Case{"with another layer's object", Before::OtherLayer, false},
                         Case{"after a nudge", Before::AfterNudge, true},
                         Case{"after a delete", Before::AfterClear, true}}) {
        SCOPED_TRACE(c.name);
        EveryKindView moves(true);
        EveryKindView bytes(true);
        SameDrawing(moves, bytes);
        for (EveryKindView* d : {&moves, &bytes}) {
            const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
            CSolvaneView& view = *d->view;
            const CVQShapeArray& shapes = d->doc.GetActiveLayer()->m_shapes;
            const auto shuffled = [&] {
                for (const int i : {5, 1, 8, 3, 11, 0})
                    view.Services().SelectShape(shapes.GetAt(i), true, false);
            };
            switch (c.before) {
            case Before::Nothing: break;
            case Before::All: view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr); break;
            case Before::Shuffled: shuffled(); break;
            case Before::OtherLayer:
                shuffled();
                view.Services().SelectShape(d->doc.GetLayer(1)->m_shapes.GetAt(2), true, false);
                break;
            case Before::AfterNudge:
                shuffled();
                view.OnKeyDown(VK_RIGHT, false);
                break;
            case Before::AfterClear:
                shuffled();
                view.OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr);
                for (const int i : {4, 0, 2})
                    view.Services().SelectShape(shapes.GetAt(i), true, false);
                break;
            }
            view.OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
            ASSERT_TRUE(view.GetSelection().empty());
        }
        const CUndoHistory& history = moves.view->UndoHistory();
        const int levels = history.GetUndoCount();
        ASSERT_EQ(levels, bytes.view->UndoHistory().GetUndoCount());
        ASSERT_GE(levels, 1);
        const CUndoHistory::CUndoItem& level = history.GetUndoItem(levels - 1);
        EXPECT_EQ(level.m_reselectToNext, c.kept);
        EXPECT_EQ(!level.HasBytes(), c.kept);
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        // Back over every level, forward over all of them, back to the first.
        std::vector<bool> undo;
        for (int i = 0; i < levels; ++i)
            undo.push_back(true);
        for (int i = 0; i < levels; ++i)
            undo.push_back(false);
        for (int i = 0; i < levels; ++i)
            undo.push_back(true);
        for (std::size_t step = 0; step < undo.size(); ++step) {
            StepBoth(moves, bytes, undo[step]);
            ASSERT_EQ(history.GetUndoPosition(), bytes.view->UndoHistory().GetUndoPosition()) << step;
            ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view)) << step;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << step;
            ASSERT_EQ(IndexPlaces(moves.doc), IndexPlaces(bytes.doc)) << step;
        }
        if (c.before != Before::Nothing) {
            EXPECT_FALSE(moves.view->GetSelection().empty());
        }
    }
}

// Select None after Select All records the layer's every place as one run
// without a look at the objects, but only while the selection is still the
// whole layer front first: a change of the selection's order, of the
// layer's order or contents, a selection taken back or a selection that
// left texts out goes the way of any other. Undo gives back exactly the
// selection Select None emptied, in its order.
TEST(MoveLevel, SelectNoneAfterSelectAllIsOneRunOnlyWhileTheSelectionIsTheWholeLayer)
{
    enum class Then { Nothing, FrontReselected, LayerReordered, ObjectAdded, ObjectAppended, TakenBack,
                      TakenBackThenReordered, TextsHidden };
    struct Case {
        const char* name;
        Then then;
        bool whole;
    };
    for (const Case c : {Case{"nothing", Then::Nothing, true},
                         Case{"the front object deselected and selected again", Then::FrontReselected, false},
                         Case{"two objects of the layer swapped", Then::LayerReordered, false},
                         Case{"an object added to the layer and selected", Then::ObjectAdded, true},
                         Case{"an object put at the layer's end and selected", Then::ObjectAppended, false},
                         Case{"Select None undone", Then::TakenBack, true},
                         Case{"Select None undone, then the layer reordered", Then::TakenBackThenReordered, false},
                         Case{"texts hidden", Then::TextsHidden, false}}) {
        SCOPED_TRACE(c.name);
        EveryKindView d(false);
        CSolvaneView& view = *d.view;
        CVQShapeArray& shapes = d.doc.GetActiveLayer()->m_shapes;
        ASSERT_GT(shapes.GetSize(), 3);
        ASSERT_GT(shapes.GetTextCount(), 0);
        const auto swapTwo = [&] {
            CVQShape* a = shapes.GetAt(1);
            CVQShape* b = shapes.GetAt(2);
            shapes.SetAt(1, b);
            shapes.SetAt(2, a);
        };
        if (c.then == Then::TextsHidden)
            d.doc.SetHideText(1);
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        switch (c.then) {
        case Then::Nothing:
        case Then::TextsHidden: break;
        case Then::FrontReselected: {
            CVQShape* front = view.GetSelection().front();
            ASSERT_TRUE(view.Services().DeselectShape(front, false));
            view.Services().SelectShape(front, true, true);
            break;
        }
        case Then::LayerReordered: swapTwo(); break;
        case Then::ObjectAdded:
        case Then::ObjectAppended: {
            auto* line = new CVQLineShape(LongPoint{IntToFixed(3), IntToFixed(4)}, LongPoint{IntToFixed(30), IntToFixed(9)}, 0);
            if (c.then == Then::ObjectAdded)
                d.doc.AddShape(line);
            else
                shapes.Add(line);
            view.Services().SelectShape(line, true, false);
            break;
        }
        case Then::TakenBack:
        case Then::TakenBackThenReordered:
            view.OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
            view.UndoHistory().UndoAction();
            if (c.then == Then::TakenBackThenReordered)
                swapTwo();
            break;
        }
        const std::vector<CVQShape*> before = view.GetSelection();
        ASSERT_FALSE(before.empty());
        std::vector<int> places;
        for (const CVQShape* shape : before)
            places.push_back(shapes.Find(shape));
        std::vector<int> wholeFrontFirst;
        for (int i = shapes.GetSize() - 1; i >= 0; --i)
            wholeFrontFirst.push_back(i);
        EXPECT_EQ(places == wholeFrontFirst, c.whole);

        view.OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
        ASSERT_TRUE(view.GetSelection().empty());
        const CUndoHistory& history = view.UndoHistory();
        const CUndoHistory::CUndoItem& level = history.GetUndoItem(history.GetUndoPosition() - 1);
        ASSERT_TRUE(level.m_reselectToNext);
        EXPECT_EQ(std::vector<int>(level.m_selection.begin(), level.m_selection.end()), places);
        view.UndoHistory().UndoAction();
        EXPECT_EQ(view.GetSelection(), before);
        view.UndoHistory().RedoAction();
        EXPECT_TRUE(view.GetSelection().empty());
        view.UndoHistory().UndoAction();
        EXPECT_EQ(view.GetSelection(), before);
    }
}

// Random histories as above with Select None among the steps (after a
// selection or none): after every step the bytes, selection and index
// answers of the bytes-only history.
TEST(MoveLevel, RandomHistoriesWithSelectNoneLeaveWhatTheBytesOnlyHistoryLeaves)
{
    const ScopedValue<int> indexed(CVQShapeArray::s_indexMinimum, 0);
    for (const bool plain : {false, true})
    for (const unsigned seed : {5u, 17u, 61u}) {
        SCOPED_TRACE(plain ? "plain objects" : "every kind");
        EveryKindView moves(plain);
        EveryKindView bytes(plain);
        SameDrawing(moves, bytes);
        std::mt19937 random(seed);
        int reselectLevels = 0;
        for (int step = 0; step < 200; ++step) {
            const unsigned what = unsigned(random());
            const unsigned pick = unsigned(random());
            const bool selectNone = what % 4 == 0;
            for (EveryKindView* d : {&moves, &bytes}) {
                const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, d == &moves);
                if (selectNone)
                    ASSERT_NO_THROW(d->view->OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr));
                else
                    ASSERT_NO_THROW(Step(*d, what / 4, pick)) << seed << " step " << step;
            }
            const CUndoHistory& history = moves.view->UndoHistory();
            for (int i = 0; i < history.GetUndoCount(); ++i)
                reselectLevels += history.GetUndoItem(i).m_reselectToNext ? 1 : 0;
            ASSERT_EQ(history.GetUndoPosition(), bytes.view->UndoHistory().GetUndoPosition()) << seed << " " << step;
            ASSERT_EQ(history.GetUndoCount(), bytes.view->UndoHistory().GetUndoCount()) << seed << " " << step;
            ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view)) << seed << " step " << step;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << seed << " " << step;
            ASSERT_EQ(IndexPlaces(moves.doc), IndexPlaces(bytes.doc)) << seed << " " << step;
        }
        EXPECT_GT(reselectLevels, 20) << seed;
    }
}

}  // namespace
