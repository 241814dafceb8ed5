// Nudges recorded as the move rather than as the drawing's bytes: every kind
// of object comes back byte for byte from a move and the move back, a label
// whose corners its anchor would not give is refused, and random histories
// of edits, nudges, selections, undo and redo leave after every step the
// bytes, selection and index answers the bytes-only history leaves.

#include "ViewTestSupport.h"
#include "SnapshotBytes.h"
#include "support/ClassicTestFile.h"
using namespace classictest;
#include "support/EveryKindDrawing.h"
#include "support/ScopedValue.h"

#include "dims/VQAssocDim.h"
#include "dims/VQDimStr.h"
#include "ids/CommandIds.h"
#include "model/VQGroupShape.h"
#include "model/VQShapeArray.h"
#include "undo/MoveLevel.h"
#include "undo/UndoHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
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

// A drawing of every kind with a view over it, the first layer active.
struct EveryKindView {
    EveryKindView()
    {
        classicdrawing::FillEveryKind(doc);
        doc.m_activeLayer = 0;
        view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        view->ClearSelectionList();
    }
    CSolvaneDoc doc;
    std::unique_ptr<CSolvaneView> view;
};

// Both drawings read from the first one's bytes, so that values a drawing
// made in memory holds (a text's measured layout) are alike in both.
void SameDrawing(EveryKindView& a, EveryKindView& b)
{
    const QByteArray bytes = SnapshotOf(*a.view);
    for (EveryKindView* d : {&a, &b}) {
        CMemFile file;
        file.Write(bytes.constData(), UINT(bytes.size()));
        d->view->UndoHistory().RestoreSnapshot(&file);
        d->view->ClearSelectionList();
    }
}

// The places in the active layer of the objects the index gives for some
// rectangles.
std::vector<int> IndexPlaces(CSolvaneDoc& doc)
{
    std::vector<int> places;
    const CVQShapeArray& shapes = doc.GetLayer(0)->m_shapes;
    for (int i = -2; i < 6; ++i) {
        const LongRect rect{IntToFixed(i * 12), IntToFixed(-10), IntToFixed(i * 12 + 20), IntToFixed(60)};
        std::vector<CVQShape*> found;
        if (!shapes.QueryRect(rect, found))
            places.push_back(-1);
        for (const CVQShape* shape : found)
            places.push_back(shapes.Find(shape));
        places.push_back(-2);
    }
    return places;
}

std::vector<int> SelectionPlaces(EveryKindView& d)
{
    std::vector<int> places;
    for (const CVQShape* shape : d.view->GetSelection())
        places.push_back(d.doc.GetLayer(0)->m_shapes.Find(shape));
    return places;
}

// One random step, the same in both drawings for the same draw.
void Step(EveryKindView& d, unsigned what, unsigned pick)
{
    CSolvaneView& view = *d.view;
    CVQShapeArray& shapes = d.doc.GetLayer(0)->m_shapes;
    switch (what % 12) {
    case 0:
    case 1: {
        // Some objects selected, in a shuffled order.
        view.ClearSelectionList();
        std::mt19937 order(pick);
        for (int i = 0; i < shapes.GetSize(); ++i)
            if (order() % 3 == 0)
                view.SelectShape(shapes.GetAt(int(order() % unsigned(shapes.GetSize()))), true, false);
        break;
    }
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
        view.UndoAction();
        break;
    default:
        view.RedoAction();
        break;
    }
}

TEST(MoveLevel, RandomHistoriesLeaveWhatTheBytesOnlyHistoryLeaves)
{
    for (const unsigned seed : {1u, 7u, 23u, 101u}) {
        EveryKindView moves;
        EveryKindView bytes;
        SameDrawing(moves, bytes);
        ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view));
        std::mt19937 random(seed);
        int moveLevels = 0;
        for (int step = 0; step < 300; ++step) {
            const unsigned what = unsigned(random());
            const unsigned pick = unsigned(random());
            {
                const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, true);
                Step(moves, what, pick);
            }
            {
                const ScopedValue<bool> recordMoves(CUndoHistory::s_recordMoves, false);
                Step(bytes, what, pick);
            }
            const CUndoHistory& history = moves.view->UndoHistory();
            for (int i = 0; i < history.GetUndoCount(); ++i)
                moveLevels += !history.GetUndoItem(i).HasBytes() ? 1 : 0;
            ASSERT_EQ(history.GetUndoPosition(), bytes.view->UndoHistory().GetUndoPosition()) << seed << " " << step;
            ASSERT_EQ(history.GetUndoCount(), bytes.view->UndoHistory().GetUndoCount()) << seed << " " << step;
            ASSERT_EQ(SnapshotOf(*moves.view), SnapshotOf(*bytes.view)) << seed << " step " << step << " " << what % 12;
            ASSERT_EQ(SelectionPlaces(moves), SelectionPlaces(bytes)) << seed << " " << step;
            ASSERT_EQ(IndexPlaces(moves.doc), IndexPlaces(bytes.doc)) << seed << " " << step;
        }
        // The histories did record moves.
        EXPECT_GT(moveLevels, 20) << seed;
    }
}

}  // namespace
