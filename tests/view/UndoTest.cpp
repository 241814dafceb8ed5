// Undo and redo of the drawing view: the history through a worked sequence
// of actions with the Edit menu's texts at each step, the selection rebuilt
// on the reloaded shapes, the pending snapshot, the redo states dropped, and
// the snapshot's bytes.

#include "ViewTestSupport.h"
#include "SnapshotBytes.h"

#include "app/ShellMenuBar.h"
#include "document/LayerDisposal.h"
#include "ids/CommandIds.h"
#include "model/VQDimStr.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/File.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "undo/UndoPatch.h"
#include "view/SelectionOperations.h"
#include "view/commands/ViewEditor.h"

#include <cstring>

namespace {

constexpr int kReselect = 504;
constexpr int kCreation = 505;
constexpr int kDelete = 506;
constexpr int kMove = 517;
constexpr int kResize = 518;
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;

QByteArray Contents(const CMemFile& file)
{
    return file.GetBytes().left(qsizetype(file.GetLength()));
}

class Undo : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        MakeMetricDrawing(m_doc);
        Show(400, 300);
    }
    CLayer* Active() { return m_doc.GetActiveLayer(); }
    CVQLineShape* AddLine(double x, double y)
    {
        auto* line = new CVQLineShape(LongPoint{Pt(x), Pt(y)}, LongPoint{Pt(x + 40), Pt(y + 20)}, 0);
        line->UpdateExtents();
        m_doc.AddShape(line);
        return line;
    }
    void MoveAll(double dx) { m_doc.OffsetAllShapes(LongPoint{Pt(dx), 0}); }
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(m_view->OnCmdMsg(id, CCmdTarget::Code::Update, &ui));
        return ui;
    }
    // The history's action ids in order.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < m_view->UndoHistory().GetUndoCount(); ++i)
            ids.push_back(m_view->UndoHistory().GetUndoItem(i).m_actionStringId);
        return ids;
    }
    void ExpectMenu(const char* undoText, bool undoEnabled, const char* redoText, bool redoEnabled)
    {
        const CCmdUI undo = Update(kUndo);
        EXPECT_EQ(undo.m_strText.toStdString(), undoText);
        EXPECT_EQ(undo.m_bEnabled, undoEnabled);
        const CCmdUI redo = Update(kRedo);
        EXPECT_EQ(redo.m_strText.toStdString(), redoText);
        EXPECT_EQ(redo.m_bEnabled, redoEnabled);
    }
};

TEST_F(Undo, AnEmptyHistoryOffersNothing)
{
    AddLine(10, 10);
    const QByteArray before = DrawingSnapshotBytes(m_doc);
    ExpectMenu("Can't Undo\tCtrl+Z", false, "Redo\tCtrl+Shift+Z", false);
    m_view->UndoHistory().UndoAction();
    m_view->UndoHistory().RedoAction();
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), before);
    EXPECT_EQ(ShellMenuItemText(ShellMenuItem{kUndo, 0}), "Undo");
    EXPECT_EQ(ShellMenuItemText(ShellMenuItem{kRedo, 0}), "Redo");
}

// Actions A (a line created) and B (everything moved), then Undo, Undo,
// Redo, Redo, and a new action C after one more Undo.
TEST_F(Undo, WorkedHistory)
{
    const QByteArray beforeA = DrawingSnapshotBytes(m_doc);
    m_view->UndoHistory().PushUndo(kCreation);
    AddLine(10, 10);
    const QByteArray beforeB = DrawingSnapshotBytes(m_doc);
    m_view->UndoHistory().PushUndo(kMove);
    MoveAll(30);
    const QByteArray afterB = DrawingSnapshotBytes(m_doc);
    EXPECT_EQ(Ids(), (std::vector<int>{kCreation, kMove}));
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 2);
    ExpectMenu("Undo Move\tCtrl+Z", true, "Redo\tCtrl+Shift+Z", false);

    struct Step {
        bool undo;
        std::vector<int> ids;
        int position;
        const QByteArray* state;
        const char* undoText;
        bool undoEnabled;
        const char* redoText;
        bool redoEnabled;
    };
    const Step steps[] = {
        {true, {kCreation, kMove, kMove}, 1, &beforeB, "Undo Creation\tCtrl+Z", true, "Redo Move\tCtrl+Shift+Z", true},
        {true, {kCreation, kMove, kMove}, 0, &beforeA, "Can't Undo\tCtrl+Z", false, "Redo Creation\tCtrl+Shift+Z", true},
        {false, {kCreation, kMove, kMove}, 1, &beforeB, "Undo Creation\tCtrl+Z", true, "Redo Move\tCtrl+Shift+Z", true},
        {false, {kCreation, kMove, kMove}, 2, &afterB, "Undo Move\tCtrl+Z", true, "Redo\tCtrl+Shift+Z", false},
        // Nothing left to redo.
        {false, {kCreation, kMove, kMove}, 2, &afterB, "Undo Move\tCtrl+Z", true, "Redo\tCtrl+Shift+Z", false},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        if (step.undo)
            m_view->UndoHistory().UndoAction();
        else
            m_view->UndoHistory().RedoAction();
        EXPECT_EQ(Ids(), step.ids);
        EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), step.position);
        EXPECT_EQ(DrawingSnapshotBytes(m_doc), *step.state);
        ExpectMenu(step.undoText, step.undoEnabled, step.redoText, step.redoEnabled);
    }

    // Back to the state before B, then C: the redo states go.
    m_view->UndoHistory().UndoAction();
    ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);
    m_view->UndoHistory().PushUndo(kResize);
    EXPECT_EQ(Ids(), (std::vector<int>{kCreation, kResize}));
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 2);
    ExpectMenu("Undo Resize\tCtrl+Z", true, "Redo\tCtrl+Shift+Z", false);
    m_view->UndoHistory().RedoAction();
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), beforeB);
    // The entry of C holds the state it was taken in.
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), beforeB);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), beforeA);
}

TEST_F(Undo, TheEditCommandsMoveTheHistory)
{
    m_view->UndoHistory().PushUndo(kCreation);
    AddLine(10, 10);
    ASSERT_TRUE(m_view->OnCmdMsg(kUndo, CCmdTarget::Code::Command, nullptr));
    EXPECT_EQ(Active()->m_shapes.GetSize(), 0);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
    ASSERT_TRUE(m_view->OnCmdMsg(kRedo, CCmdTarget::Code::Command, nullptr));
    EXPECT_EQ(Active()->m_shapes.GetSize(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);
}

TEST_F(Undo, ReselectHasNoPrefix)
{
    m_view->UndoHistory().PushUndo(kReselect);
    ExpectMenu("Reselect\tCtrl+Z", true, "Redo\tCtrl+Shift+Z", false);
    m_view->UndoHistory().UndoAction();
    ExpectMenu("Can't Undo\tCtrl+Z", false, "Reselect\tCtrl+Shift+Z", true);
}

TEST_F(Undo, TheFilletPickModeDisablesBoth)
{
    m_view->UndoHistory().PushUndo(kCreation);
    m_view->UndoHistory().PushUndo(kMove);
    m_view->UndoHistory().UndoAction();
    m_view->Editor().BeginModeTool(kModeToolFillet, 0, PointSnapMode::Off);
    ExpectMenu("Can't Undo\tCtrl+Z", false, "Redo\tCtrl+Shift+Z", false);
    m_view->Editor().EndModeTool();
    ExpectMenu("Undo Creation\tCtrl+Z", true, "Redo Move\tCtrl+Shift+Z", true);
}

TEST_F(Undo, TheJapaneseMenuTextsComeFromTheirTable)
{
    SetInterfaceLanguage(UiLanguage::Japanese);
    m_view->UndoHistory().PushUndo(kMove);
    const CCmdUI undo = Update(kUndo);
    SetInterfaceLanguage(UiLanguage::English);
    EXPECT_EQ(undo.m_strText.toStdString(), "元に戻す 移動\tCtrl+Z");
}

// Zoom, rulers and hide-fills are the user's way of looking: a restore
// leaves them as they are now.
TEST_F(Undo, ViewPreferencesStayAcrossUndoAndRedo)
{
    m_doc.SetZoom(0, 0.0);
    m_doc.SetRulersShown(1);
    m_doc.Tables().m_hideFills = 0;
    m_view->UndoHistory().PushUndo(kCreation);
    AddLine(10, 10);
    m_doc.SetZoom(2, 1.5);
    m_doc.SetRulersShown(0);
    m_doc.Tables().m_hideFills = 1;
    for (bool undo : {true, false}) {
        if (undo)
            m_view->UndoHistory().UndoAction();
        else
            m_view->UndoHistory().RedoAction();
        EXPECT_EQ(Active()->m_shapes.GetSize(), undo ? 0 : 1);
        EXPECT_EQ(m_doc.ZoomLevel(), 2);
        EXPECT_EQ(m_doc.ZoomFactor(), 1.5);
        EXPECT_EQ(m_doc.RulersShown(), 0);
        EXPECT_EQ(m_doc.Tables().m_hideFills, 1);
    }
}

// The selection comes back as it was, on the shapes just reloaded,
// including a selected area label.
TEST_F(Undo, RestoreRebuildsTheSelectionOnTheReloadedShapes)
{
    CVQLineShape* first = AddLine(10, 10);
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
    polygon->SetShapePoint(0, LongPoint{Pt(100), Pt(100)});
    polygon->SetShapePoint(1, LongPoint{Pt(200), Pt(100)});
    polygon->SetShapePoint(2, LongPoint{Pt(150), Pt(180)});
    polygon->UpdateExtents();
    m_doc.AddShape(polygon);
    auto* label = new CVQDimStr(true, nullptr);
    label->m_value = "42";
    Active()->m_shapes.Add(label);
    polygon->SetAttachedLabel(label);
    AddLine(300, 300);

    m_view->Services().SelectShape(polygon, false, false);
    m_view->Services().SelectShape(first, true, false);
    ASSERT_EQ(m_view->GetSelection(), (std::vector<CVQShape*>{polygon, label, first}));
    std::vector<int> indices;
    for (CVQShape* shape : m_view->GetSelection())
        indices.push_back(Active()->m_shapes.Find(shape));
    const QByteArray before = DrawingSnapshotBytes(m_doc);

    m_view->UndoHistory().PushUndo(kMove);
    MoveAll(25);
    m_view->Services().SelectShape(Active()->m_shapes[0], false, true);

    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), before);
    const std::vector<CVQShape*>& selection = m_view->GetSelection();
    ASSERT_EQ(selection.size(), 3u);
    for (size_t i = 0; i < selection.size(); ++i)
        EXPECT_EQ(Active()->m_shapes.Find(selection[i]), indices[i]) << i;
    const auto* reloadedLabel = dynamic_cast<const CVQDimStr*>(selection[1]);
    ASSERT_NE(reloadedLabel, nullptr);
    EXPECT_EQ(reloadedLabel->m_value, "42");
    EXPECT_EQ(reloadedLabel->m_pOwner, selection[0]);
    EXPECT_EQ(selection[0]->GetAttachedLabel(), reloadedLabel);
    EXPECT_EQ(selection[2]->GetShapePoint(0), (LongPoint{Pt(10), Pt(10)}));

    // Redo brings back the selection made after the move.
    m_view->UndoHistory().RedoAction();
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], Active()->m_shapes[0]);
}

// The snapshot is the drawing's archive form followed by the selection list:
// its count and one back-reference for each selected shape. Taken again after
// an undo or a redo it has the same bytes as before.
TEST_F(Undo, SnapshotsAfterUndoAndRedoHaveTheExpectedBytes)
{
    CVQLineShape* first = AddLine(10, 10);
    CVQLineShape* second = AddLine(60, 60);
    m_view->Services().SelectShape(second, false, true);
    m_view->Services().SelectShape(first, true, true);

    CMemFile before(CUndoHistory::kSnapshotGrowBytes);
    m_view->UndoHistory().TakeSnapshot(&before);
    EXPECT_EQ(before.GetPosition(), before.GetLength());
    const QByteArray beforeBytes = Contents(before);
    const QByteArray drawing = DrawingSnapshotBytes(m_doc);
    ASSERT_EQ(beforeBytes.size(), drawing.size() + 6);
    EXPECT_TRUE(beforeBytes.startsWith(drawing));
    WORD tail[3];
    std::memcpy(tail, beforeBytes.constData() + drawing.size(), sizeof tail);
    EXPECT_EQ(tail[0], 2);
    for (WORD reference : {tail[1], tail[2]}) {
        // An object stored before: neither a new class, nor a class index,
        // nor the escape to a long index.
        EXPECT_EQ(reference & 0x8000, 0);
        EXPECT_LT(reference, 0x7FFF);
        EXPECT_GT(reference, 0);
    }
    EXPECT_NE(tail[1], tail[2]);

    m_view->UndoHistory().PushUndo(kDelete);
    m_doc.DeleteShape(second);
    m_view->Selecting().ClearSelectionList();
    CMemFile after;
    m_view->UndoHistory().TakeSnapshot(&after);
    const QByteArray afterBytes = Contents(after);

    m_view->UndoHistory().UndoAction();
    CMemFile undone;
    m_view->UndoHistory().TakeSnapshot(&undone);
    EXPECT_EQ(Contents(undone), beforeBytes);
    EXPECT_EQ(Contents(*m_view->UndoHistory().GetUndoItem(0).Unpack()), beforeBytes);
    EXPECT_EQ(Contents(*m_view->UndoHistory().GetUndoItem(1).Unpack()), afterBytes);

    m_view->UndoHistory().RedoAction();
    CMemFile redone;
    m_view->UndoHistory().TakeSnapshot(&redone);
    EXPECT_EQ(Contents(redone), afterBytes);
}

// A selection of many shapes, past the indices that take a short tag and in
// the orders a view makes (Select All's, with shapes deselected, in the
// order of clicks): the snapshot holds exactly the drawing followed by the
// count and each selected shape written alone.
TEST_F(Undo, LargeSelectionSnapshotsWriteEachReferenceAsAlone)
{
    constexpr int kShapes = 40000;
    for (int i = 0; i < kShapes; ++i)
        AddLine(10 + i % 200, 10 + i / 200);
    const auto plain = [this] {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar.DeclareClasses(SnapshotClasses());
        m_doc.Serialize(ar);
        const std::vector<CVQShape*>& selected = m_view->GetSelection();
        ar.WriteCount(DWORD(selected.size()));
        for (const CVQShape* shape : selected)
            ar.WriteObject(shape);
        ar.Close();
        return file.Detach();
    };
    const auto snapshot = [this] {
        CMemFile file(CUndoHistory::kSnapshotGrowBytes);
        m_view->UndoHistory().TakeSnapshot(&file);
        return Contents(file);
    };
    const auto& shapes = Active()->m_shapes;
    SendCommand(*m_view, kCmdSelectAll);
    ASSERT_EQ(m_view->GetSelection().size(), size_t(kShapes));
    EXPECT_TRUE(snapshot() == plain());
    for (int i = 0; i < kShapes; i += 7)
        m_view->Services().DeselectShape(shapes[i], false);
    EXPECT_TRUE(snapshot() == plain());
    m_view->Selecting().ClearSelectionList();
    for (int i = 0; i < kShapes; ++i)
        m_view->Services().SelectShape(shapes[int((std::int64_t(i) * 7919) % kShapes)], true, true);
    ASSERT_EQ(m_view->GetSelection().size(), size_t(kShapes));
    EXPECT_TRUE(snapshot() == plain());
}

class PendingUndo : public Undo {
protected:
    void SetUp() override
    {
        Undo::SetUp();
        AddLine(10, 10);
        m_view->Services().SelectShape(Active()->m_shapes[0], false, true);
        m_before = DrawingSnapshotBytes(m_doc);
        m_view->UndoHistory().BeginPendingUndo();
        MoveAll(20);
        m_changed = DrawingSnapshotBytes(m_doc);
    }
    QByteArray m_before;
    QByteArray m_changed;
};

TEST_F(PendingUndo, CommitFilesTheStateBeforeTheOperation)
{
    ASSERT_TRUE(m_view->UndoHistory().HasPendingUndo());
    // A second opening keeps the first snapshot.
    m_view->UndoHistory().BeginPendingUndo();
    m_view->UndoHistory().CommitPendingUndo(kMove);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    EXPECT_EQ(Ids(), (std::vector<int>{kMove}));
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), m_changed);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), m_before);
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], Active()->m_shapes[0]);
}

TEST_F(PendingUndo, DiscardingWithoutRestoreKeepsTheChange)
{
    m_view->UndoHistory().DiscardPendingUndo(false);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), m_changed);
    EXPECT_EQ(m_view->GetSelection().size(), 1u);
    // Nothing pending: nothing happens.
    m_view->UndoHistory().DiscardPendingUndo(true);
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), m_changed);
    // A new opening takes the state as it is now.
    m_view->UndoHistory().BeginPendingUndo();
    MoveAll(5);
    m_view->UndoHistory().DiscardPendingUndo(true);
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), m_changed);
}

TEST_F(PendingUndo, DiscardAndRestoreBringsBackTheStateBeforeTheOperation)
{
    m_view->UndoHistory().DiscardPendingUndo(true);
    EXPECT_EQ(DrawingSnapshotBytes(m_doc), m_before);
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], Active()->m_shapes[0]);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
}

TEST_F(Undo, RecordingNothingDropsTheRedoStates)
{
    m_view->UndoHistory().PushUndo(kCreation);
    AddLine(10, 10);
    m_view->UndoHistory().PushUndo(kMove);
    MoveAll(10);
    m_view->UndoHistory().UndoAction();
    m_view->UndoHistory().UndoAction();
    ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), 3);
    m_view->UndoHistory().RedoAction();
    ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);

    m_view->UndoHistory().PushUndo(0);
    EXPECT_EQ(Ids(), (std::vector<int>{kCreation}));
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);
    ExpectMenu("Undo Creation\tCtrl+Z", true, "Redo\tCtrl+Shift+Z", false);
    m_view->UndoHistory().RedoAction();
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);
    EXPECT_EQ(Active()->m_shapes.GetSize(), 1);

    // With nothing undone, recording nothing changes nothing.
    m_view->UndoHistory().PushUndo(0);
    EXPECT_EQ(Ids(), (std::vector<int>{kCreation}));
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(Active()->m_shapes.GetSize(), 0);
}

TEST_F(Undo, ANewActiveLayerDropsTheRedoStates)
{
    m_view->UndoHistory().PushUndo(kCreation);
    AddLine(10, 10);
    m_view->UndoHistory().UndoAction();
    ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), 2);
    m_doc.AddLayer();
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
}

// Another view of the same drawing loses its selection when this one
// restores: the shapes it pointed at are gone.
TEST_F(Undo, OtherViewsOfTheDrawingDropTheirSelection)
{
    CVQLineShape* line = AddLine(10, 10);
    CSolvaneView other(&m_doc);
    other.OnInitialUpdate();
    other.Services().SelectShape(line, false, true);
    m_view->Services().SelectShape(line, false, true);
    m_view->UndoHistory().PushUndo(kMove);
    MoveAll(10);
    m_view->UndoHistory().UndoAction();
    EXPECT_TRUE(other.GetSelection().empty());
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], Active()->m_shapes[0]);
}

// A damaged snapshot fails the restore and leaves the drawing as it was,
// its selection too: the view keeps no pointer into what was read, and the
// user's zoom stays.
TEST_F(Undo, ADamagedSnapshotFailsCleanly)
{
    AddLine(10, 10);
    m_view->Services().SelectShape(Active()->m_shapes[0], false, true);
    CMemFile snapshot;
    m_view->UndoHistory().TakeSnapshot(&snapshot);
    // The damage is met after the drawing was read (in the selection) and
    // inside it.
    for (qsizetype cut : {qsizetype(3), qsizetype(snapshot.GetLength() / 2)}) {
        SCOPED_TRACE(cut);
        CMemFile damaged(Contents(snapshot).left(qsizetype(snapshot.GetLength()) - cut));
        MoveAll(5);
        CVQShape* const line = Active()->m_shapes[0];
        m_doc.SetZoomLevel(1);
        const QByteArray before = DrawingSnapshotBytes(m_doc);
        EXPECT_THROW(m_view->UndoHistory().RestoreSnapshot(&damaged), CArchiveException);
        EXPECT_EQ(DrawingSnapshotBytes(m_doc), before);
        ASSERT_EQ(Active()->m_shapes.GetSize(), 1);
        EXPECT_EQ(Active()->m_shapes[0], line);
        EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{line});
        EXPECT_EQ(m_doc.ZoomLevel(), 1);
    }
}

}  // namespace

// A drawing large enough that the objects an undo step replaces are freed on
// another thread: the steps give the bytes they gave before, with an index
// built on the layers replaced, and every object replaced is freed in the end.
TEST_F(Undo, ALargeDrawingReplacedByAStepComesBackWhole)
{
    CLayer* layer = Active();
    const int count = int(LayerDisposal::kAsideMinimum) + 100;
    for (int i = 0; i < count; ++i) {
        auto* line = new CVQLineShape(LongPoint{Pt(i % 500), Pt(i / 500)}, LongPoint{Pt(i % 500 + 3), Pt(i / 500 + 2)}, 0);
        line->UpdateExtents();
        layer->m_shapes.Add(line);
    }
    m_view->Services().SelectShape(layer->m_shapes[7], false, true);
    const QByteArray before = DrawingSnapshotBytes(m_doc);
    std::vector<CVQShape*> found;
    ASSERT_TRUE(layer->m_shapes.QueryRect(LongRect{Pt(0), Pt(0), Pt(10), Pt(10)}, found));

    m_view->UndoHistory().PushUndo(kMove);
    MoveAll(5);
    const QByteArray moved = DrawingSnapshotBytes(m_doc);
    ASSERT_NE(moved, before);

    for (int round = 0; round < 2; ++round) {
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DrawingSnapshotBytes(m_doc), before);
        ASSERT_EQ(m_view->GetSelection().size(), 1u);
        EXPECT_EQ(m_view->GetSelection()[0], Active()->m_shapes[7]);
        found.clear();
        ASSERT_TRUE(Active()->m_shapes.QueryRect(LongRect{Pt(0), Pt(0), Pt(10), Pt(10)}, found));
        EXPECT_FALSE(found.empty());
        m_view->UndoHistory().RedoAction();
        EXPECT_EQ(DrawingSnapshotBytes(m_doc), moved);
    }
    LayerDisposal::Wait();
}
