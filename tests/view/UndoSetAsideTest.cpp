// Undo right after an edit of most of a large drawing sets the replaced
// drawing aside and writes its redo level on another thread after the step.
// The history must be the one the usual step leaves: the same drawing and
// selection after every Undo and Redo, the same bytes in the redo level.
// Checked on random drawings (groups, area labels that point at objects),
// recorded directly or through a pending snapshot, against the same history
// with setting aside off; and the cases where it must not happen, or where
// the history moves on before the level is written.

#include "RandomDrawing.h"
#include "SnapshotBytes.h"
#include "ViewTestSupport.h"
#include "support/ScopedValue.h"
#include "support/ViewCommandRoute.h"

#include "ids/CommandIds.h"
#include "model/VQShapeArray.h"
#include "undo/UndoPatch.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMoveString = 517;
constexpr int kObjects = 300;

// Setting aside on for drawings of any size, or off.
struct SetAside : ScopedValue<std::size_t> {
    explicit SetAside(bool on)
        : ScopedValue(CUndoHistory::s_setAsideMinimum, on ? 0 : std::numeric_limits<std::size_t>::max())
    {
    }
};

// Every array keeps a spatial index, which counts the objects changed.
struct EveryArrayIndexed : ScopedValue<int> {
    EveryArrayIndexed() : ScopedValue(CVQShapeArray::s_indexMinimum, 0) {}
};

// A view over a random drawing of lines, polygons (some labelled) and
// groups, a quarter of it selected, its index built.
struct Scene {
    CSolvaneDoc doc;
    std::unique_ptr<CSolvaneView> view;

    Scene(unsigned seed, bool labels)
    {
        std::mt19937 random(seed);
        MakeMetricDrawing(doc, 2, 2);
        view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        AddRandomObjects(doc, *view, random, kObjects, labels);
        std::vector<CVQShape*> found;
        Layer().QueryRect(LongRect{0, 0, 65536, 65536}, found);
    }
    CVQShapeArray& Layer() { return doc.GetActiveLayer()->m_shapes; }

    // An edit of count objects, recorded as an action: the first ones
    // moved or given another pen colour, new lines put in front, or objects
    // spread over the layer deleted (none selected).
    enum class Edit { kMove, kPen, kPutInFront, kDelete, kPutInFrontThenPenAll };
    void EditRecorded(Edit edit, int count, bool pending)
    {
        const auto move = [&] {
            if (edit == Edit::kPutInFront || edit == Edit::kPutInFrontThenPenAll) {
                for (int i = 0; i < count; ++i)
                    doc.AddShape(MakeBoxPolygonOrLine(false, 20 + i, 30, 40, 10));
                if (edit == Edit::kPutInFront)
                    return;
                for (CVQShape* shape : Layer())
                    shape->m_pen.m_value ^= 0x00FF00;
                return;
            }
            if (edit == Edit::kDelete) {
                view->Selecting().ClearSelectionList();
                const int size = Layer().GetSize();
                for (int k = count - 1; k >= 0; --k) {
                    const int at = (2 * k + 1) * size / (2 * count);
                    CVQShape* shape = Layer()[at];
                    Layer().RemoveAt(at);
                    delete shape;
                }
                return;
            }
            for (int i = 0; i < count && i < Layer().GetSize(); ++i) {
                if (edit == Edit::kPen) {
                    Layer()[i]->m_pen.m_value ^= 0x00FF00;
                    continue;
                }
                Layer()[i]->MoveBy(LongPoint{65536, -65536});
                Layer()[i]->UpdateExtents();
            }
        };
        if (pending) {
            view->UndoHistory().BeginPendingUndo();
            move();
            view->UndoHistory().CommitPendingUndo(kMoveString);
        } else {
            view->UndoHistory().PushUndo(kMoveString);
            move();
        }
    }
};

// What a history left: the state after each step, where the selection
// stood, the redo level's own bytes, and how many steps set aside.
struct History {
    std::vector<QByteArray> snapshots;
    std::vector<std::vector<long>> selections;
    QByteArray redoLevel;
    std::size_t setAside = 0;
};

// Before, after the move of every object, then Undo, Redo, Undo, Redo.
History RunHistory(unsigned seed, bool aside, bool labels, bool pending)
{
    const SetAside setting(aside);
    const EveryArrayIndexed indexed;
    Scene scene(seed, labels);
    History history;
    const auto note = [&] {
        history.snapshots.push_back(SnapshotOf(*scene.view));
        history.selections.push_back(SelectedPlaces(*scene.view, scene.Layer()));
    };
    note();
    const std::size_t before = CUndoHistory::SetAsideCount();
    scene.EditRecorded(Scene::Edit::kMove, kObjects, pending);
    note();
    scene.view->UndoHistory().UndoAction();
    history.setAside = CUndoHistory::SetAsideCount() - before;
    note();
    const CUndoHistory::CUndoItem& redo = scene.view->UndoHistory().GetUndoItem(scene.view->UndoHistory().GetUndoCount() - 1);
    const std::unique_ptr<CMemFile> bytes = redo.Unpack();
    history.redoLevel = bytes->GetBytes().left(qsizetype(redo.SnapshotBytes()));
    scene.view->UndoHistory().RedoAction();
    note();
    scene.view->UndoHistory().UndoAction();
    note();
    scene.view->UndoHistory().RedoAction();
    note();
    return history;
}

TEST(UndoSetAsideTest, StepsLeaveWhatTheUsualStepLeaves)
{
    for (const bool labels : {false, true}) {
        for (const bool pending : {false, true}) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE("labels " + std::to_string(labels) + " pending " + std::to_string(pending) + " seed "
                             + std::to_string(seed));
                const History aside = RunHistory(seed, true, labels, pending);
                const History usual = RunHistory(seed, false, labels, pending);
                // Only the Undo right after the edit sets aside.
                EXPECT_EQ(aside.setAside, 1u);
                EXPECT_EQ(usual.setAside, 0u);
                EXPECT_EQ(aside.redoLevel, usual.redoLevel);
                EXPECT_EQ(aside.redoLevel, aside.snapshots[1]);
                ASSERT_EQ(aside.snapshots.size(), usual.snapshots.size());
                for (size_t i = 0; i < aside.snapshots.size(); ++i) {
                    EXPECT_EQ(aside.snapshots[i], usual.snapshots[i]) << "step " << i;
                    EXPECT_EQ(aside.selections[i], usual.selections[i]) << "step " << i;
                    EXPECT_FALSE(aside.selections[i].empty());
                }
                // Undo gives back the state before the move, Redo the one after.
                EXPECT_EQ(aside.snapshots[2], aside.snapshots[0]);
                EXPECT_EQ(aside.snapshots[3], aside.snapshots[1]);
                EXPECT_EQ(aside.snapshots[4], aside.snapshots[0]);
                EXPECT_NE(aside.snapshots[0], aside.snapshots[1]);
            }
        }
    }
}

// Fewer objects changed than an undo step can replace in place, or a
// drawing too small: the usual step, which keeps every other object.
TEST(UndoSetAsideTest, AFewObjectsOrASmallDrawingTakeTheUsualStep)
{
    const EveryArrayIndexed indexed;
    using Edit = Scene::Edit;
    struct Case {
        // Pens change only what the spatial index never hears of.
        Edit edit;
        int count;
        bool on;
        // Every object moved in a step recorded before: not counted again.
        bool movedBefore;
        // The step recorded through a pending snapshot.
        bool pending;
        bool setsAside;
    };
    const int share = int(CSnapshotLayout::kMaxReplacedShare);
    const Case cases[] = {
        {Edit::kMove, 3, true, false, false, false},
        {Edit::kMove, 3, true, true, false, false},
        {Edit::kMove, 3, true, true, true, false},
        {Edit::kMove, (kObjects - 1) / share, true, false, false, false},
        {Edit::kMove, (kObjects + share - 1) / share, true, false, false, true},
        {Edit::kMove, (kObjects + share - 1) / share, true, false, true, true},
        {Edit::kMove, kObjects, true, true, false, true},
        {Edit::kMove, kObjects, false, false, false, false},
        {Edit::kPen, 3, true, false, false, false},
        {Edit::kPen, 3, true, true, true, false},
        {Edit::kPen, kObjects, true, false, false, true},
        {Edit::kPen, kObjects, true, true, true, true},
        {Edit::kPen, kObjects / 2, true, false, true, true},
        // Objects put in or taken out move the others a little.
        {Edit::kPutInFront, 1, true, false, false, false},
        {Edit::kPutInFront, 40, true, true, true, false},
        {Edit::kDelete, 10, true, false, false, false},
        {Edit::kDelete, 40, true, false, true, false},
        {Edit::kPutInFrontThenPenAll, 1, true, false, false, true},
        {Edit::kPutInFrontThenPenAll, 40, true, false, true, true},
        // So many put in that the objects sampled are lost: the usual step
        // tells.
        {Edit::kPutInFront, kObjects, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("edit " + std::to_string(int(c.edit)) + " of " + std::to_string(c.count) + " on "
                     + std::to_string(c.on) + " before " + std::to_string(c.movedBefore) + " pending "
                     + std::to_string(c.pending));
        const SetAside setting(c.on);
        Scene scene(5, false);
        if (c.movedBefore)
            scene.EditRecorded(Edit::kMove, kObjects, false);
        const QByteArray start = SnapshotOf(*scene.view);
        scene.EditRecorded(c.edit, c.count, c.pending);
        const std::size_t before = CUndoHistory::SetAsideCount();
        scene.view->UndoHistory().UndoAction();
        EXPECT_EQ(CUndoHistory::SetAsideCount() - before, c.setsAside ? 1u : 0u);
        EXPECT_EQ(SnapshotOf(*scene.view), start);
    }
}

// The history moves on before the level set aside is written: a new
// action drops it, another Undo and Redo wait for it, and a view closed
// right after the step lets it finish.
TEST(UndoSetAsideTest, TheHistoryWaitsForTheLevelSetAside)
{
    const EveryArrayIndexed indexed;
    const SetAside setting(true);
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        Scene scene(9, true);
        const QByteArray start = SnapshotOf(*scene.view);
        scene.EditRecorded(Scene::Edit::kMove, kObjects, pending);
        const QByteArray moved = SnapshotOf(*scene.view);
        scene.view->UndoHistory().UndoAction();
        // A new action at once: the level being written goes.
        scene.EditRecorded(Scene::Edit::kMove, kObjects, pending);
        scene.EditRecorded(Scene::Edit::kMove, kObjects, pending);
        const QByteArray twice = SnapshotOf(*scene.view);
        ASSERT_EQ(scene.view->UndoHistory().GetUndoCount(), 2);
        const std::size_t before = CUndoHistory::SetAsideCount();
        scene.view->UndoHistory().UndoAction();
        EXPECT_EQ(CUndoHistory::SetAsideCount() - before, 1u);
        EXPECT_EQ(SnapshotOf(*scene.view), moved);
        scene.view->UndoHistory().UndoAction();
        EXPECT_EQ(SnapshotOf(*scene.view), start);
        scene.view->UndoHistory().RedoAction();
        scene.view->UndoHistory().RedoAction();
        EXPECT_EQ(SnapshotOf(*scene.view), twice);
        // Closed right after a step that set aside.
        scene.view->UndoHistory().UndoAction();
        scene.view->UndoHistory().UndoAction();
        scene.EditRecorded(Scene::Edit::kMove, kObjects, pending);
        scene.view->UndoHistory().UndoAction();
        EXPECT_EQ(SnapshotOf(*scene.view), start);
        scene.view.reset();
    }
}

// The Delete command on a large drawing records its level and leaves the
// level's new pieces to other threads: the level, its memory and every
// state after Undo and Redo are those of the level compressed at once, also
// when the history moves on at once or the view closes first.
TEST(UndoSetAsideTest, LevelsCompressedAsideAreThoseCompressedAtOnce)
{
    const EveryArrayIndexed indexed;
    struct Outcome {
        std::vector<QByteArray> snapshots;
        QByteArray level;
        std::size_t levelMemory = 0;
    };
    const auto run = [](bool aside, bool closeAtOnce) {
        const SetAside setting(aside);
        Scene scene(13, true);
        Outcome out;
        SendCommand(*scene.view, kCmdSelectAll);
        out.snapshots.push_back(SnapshotOf(*scene.view));
        SendCommand(*scene.view, kCmdEditClear);
        if (closeAtOnce) {
            scene.view.reset();
            return out;
        }
        // Straight on: the history is read and stepped before anything waits.
        out.snapshots.push_back(SnapshotOf(*scene.view));
        scene.view->UndoHistory().UndoAction();
        out.snapshots.push_back(SnapshotOf(*scene.view));
        scene.view->UndoHistory().RedoAction();
        out.snapshots.push_back(SnapshotOf(*scene.view));
        scene.view->UndoHistory().UndoAction();
        out.snapshots.push_back(SnapshotOf(*scene.view));
        const CUndoHistory::CUndoItem& level = scene.view->UndoHistory().GetUndoItem(0);
        out.levelMemory = level.PackedBytes();
        out.level = level.Unpack()->GetBytes().left(qsizetype(level.SnapshotBytes()));
        return out;
    };
    const Outcome aside = run(true, false);
    const Outcome usual = run(false, false);
    ASSERT_EQ(aside.snapshots.size(), 5u);
    EXPECT_EQ(aside.snapshots, usual.snapshots);
    EXPECT_EQ(aside.level, usual.level);
    EXPECT_EQ(aside.levelMemory, usual.levelMemory);
    EXPECT_GT(aside.levelMemory, 0u);
    // Deleted, then back.
    EXPECT_NE(aside.snapshots[1], aside.snapshots[0]);
    EXPECT_EQ(aside.snapshots[2], aside.snapshots[0]);
    EXPECT_EQ(aside.snapshots[3], aside.snapshots[1]);
    EXPECT_EQ(aside.snapshots[4], aside.snapshots[0]);
    run(true, true);
}

} // namespace
