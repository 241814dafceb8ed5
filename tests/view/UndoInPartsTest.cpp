// Undo and Redo that rebuild a large drawing read its long arrays in parts
// on several threads. Whatever was read apart, a step must leave what the
// serial read leaves: the same bytes, the same selection. Checked on random
// drawings of more than one part's worth of objects (parts made small here),
// with groups, with area labels (read by the calling thread only, and
// referring to objects across parts) and without, against the same history
// with parts off.

#include "RandomDrawing.h"
#include "SnapshotBytes.h"
#include "ViewTestSupport.h"
#include "support/ScopedValue.h"

#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "undo/UndoHistory.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMoveString = 517;

// The parts a snapshot notes, for the time of a test.
struct ElementsPerPart : ScopedValue<DWORD> {
    explicit ElementsPerPart(DWORD elements) : ScopedValue(CUndoHistory::s_snapshotElementsPerPart, elements) {}
};

// What a history left after each step, and how many levels noted parts.
struct History {
    std::vector<QByteArray> snapshots;
    // Where the selected objects are in the layer.
    std::vector<std::vector<long>> selections;
    size_t levelsWithParts = 0;
};

// A drawing of lines, polygons (some labelled) and groups, with some of it
// selected; an edit recorded (through a pending snapshot or not), every
// object moved, then Undo, Redo and Undo again.
History RunHistory(unsigned seed, DWORD elementsPerPart, bool labels, bool pending)
{
    const ElementsPerPart step(elementsPerPart);
    std::mt19937 random(seed);
    CSolvaneDoc doc;
    MakeMetricDrawing(doc, 2, 2);
    auto view = std::make_unique<CSolvaneView>(&doc);
    view->resize(800, 600);
    view->OnInitialUpdate();
    AddRandomObjects(doc, *view, random, 300, labels);

    if (pending) {
        view->UndoHistory().BeginPendingUndo();
        doc.OffsetAllShapes(LongPoint{65536, -65536});
        view->UndoHistory().CommitPendingUndo(kMoveString);
    } else {
        view->UndoHistory().PushUndo(kMoveString);
        doc.OffsetAllShapes(LongPoint{65536, -65536});
    }
    History history;
    const auto note = [&] {
        history.snapshots.push_back(SnapshotOf(*view));
        history.selections.push_back(SelectedPlaces(*view, doc.GetActiveLayer()->m_shapes));
    };
    view->UndoHistory().UndoAction();
    note();
    view->UndoHistory().RedoAction();
    note();
    view->UndoHistory().UndoAction();
    note();
    for (int i = 0; i < view->UndoHistory().GetUndoCount(); ++i)
        history.levelsWithParts += view->UndoHistory().GetUndoItem(i).Parts().empty() ? 0 : 1;
    return history;
}

TEST(UndoInPartsTest, StepsReadInPartsLeaveWhatTheSerialReadLeaves)
{
    for (const bool labels : {false, true}) {
        for (const bool pending : {false, true}) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE("labels " + std::to_string(labels) + " pending " + std::to_string(pending) + " seed "
                             + std::to_string(seed));
                const History apart = RunHistory(seed, 16, labels, pending);
                const History serial = RunHistory(seed, CArchiveArrayParts::kElementsPerPart, labels, pending);
                // Both levels (the edit's and the one kept for Redo) note
                // where their parts lie; with the usual step, none does here.
                EXPECT_EQ(apart.levelsWithParts, 2u);
                EXPECT_EQ(serial.levelsWithParts, 0u);
                ASSERT_EQ(apart.snapshots.size(), serial.snapshots.size());
                for (size_t i = 0; i < apart.snapshots.size(); ++i) {
                    EXPECT_EQ(apart.snapshots[i], serial.snapshots[i]) << "step " << i;
                    EXPECT_EQ(apart.selections[i], serial.selections[i]) << "step " << i;
                    EXPECT_FALSE(apart.selections[i].empty());
                }
            }
        }
    }
}

} // namespace
