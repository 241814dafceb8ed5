// The edits that refuse to take the drawing past its page grid (Move,
// Contract and Expand, Extend, Fillet, Chamfer; Resize Apply is tried with
// the size fields): they refuse when the change itself goes past an edge,
// and not because another object's pen already reaches past the left or top
// edge, as a line drawn along the edge does.

#include "CommandTestSupport.h"

#include "ids/EditToolIds.h"
#include "ids/StringIds.h"
#include "kernel/PenModel.h"
#include "platform/Resources.h"
#include "undo/UndoHistory.h"

#include <functional>

namespace {

class PageEdge : public CommandFixture {
public:
    using CommandFixture::AddLine;
    using CommandFixture::AddRect;
    using CommandFixture::Run;
    using CommandFixture::Select;
    using ViewFixture::m_doc;
    using ViewFixture::m_view;

    // A line along the left edge and one along the top edge, with a pen
    // wide enough to reach past them; never selected.
    void AddStrayLines()
    {
        for (CVQLineShape* line : {AddLine(0, 50, 0, 300), AddLine(50, 0, 300, 0)}) {
            PenModel pen = line->GetPenModel();
            pen.m_widthCode = 6;  // six whole points
            line->SetPenModel(pen);
            line->UpdateExtents();
        }
        LongRect extents;
        m_doc.GetExtents(extents, false);
        ASSERT_LT(extents.left, 0);
        ASSERT_LT(extents.top, 0);
    }
};

struct EdgeCase {
    const char* name;
    // Makes the objects and the selection, and runs the edit.
    std::function<void(PageEdge&)> edit;
    int undo;              // the step a kept edit records
    UINT refusal;          // the message a refused edit shows
    bool pastTheEdge;      // the edit itself takes something past an edge
};

void Move(PageEdge& f, double dx, double dy)
{
    f.Select({f.AddRect(100, 100, 140, 140)});
    f.m_view->Selecting().MoveSelection(LongPoint{Pt(dx), Pt(dy)}, false, f.m_doc.ActiveLayerIndex());
}

void Expand(PageEdge& f, double left)
{
    f.Select({f.AddRect(left, 100, left + 40, 140)});
    f.m_view->Selecting().ScaleSelection(4, 4, false);
}

void Extend(PageEdge& f, double x1, double x2)
{
    // A level line and a steep one whose crossing lies on the level line's
    // way to the left, at x1 - (x2 - x1) / 2.
    CVQShape* level = f.AddLine(50, 100, 100, 100);
    CVQShape* steep = f.AddLine(x1, 120, x2, 160);
    f.Select({level, steep});
    f.Run(kModeToolExtend);
}

void CornerOperation(PageEdge& f, UINT command)
{
    CVQShape* a = f.AddLine(100, 100, 200, 100);
    CVQShape* b = f.AddLine(100, 100, 100, 200);
    f.Select({a, b});
    f.Run(command);
}

const EdgeCase kCases[] = {
    {"Move", [](PageEdge& f) { Move(f, 30, 20); }, kUndoMove, kMsgCannotMoveOutside, false},
    {"MovePastTheLeftEdge", [](PageEdge& f) { Move(f, -120, 0); }, kUndoMove, kMsgCannotMoveOutside, true},
    {"MovePastTheTopEdge", [](PageEdge& f) { Move(f, 0, -120); }, kUndoMove, kMsgCannotMoveOutside, true},
    {"Expand", [](PageEdge& f) { Expand(f, 100); }, kUndoExpand, kMsgCannotResizeOutside, false},
    {"ExpandPastTheEdge", [](PageEdge& f) { Expand(f, 20); }, kUndoExpand, kMsgCannotResizeOutside, true},
    {"Extend", [](PageEdge& f) { Extend(f, 30, 40); }, kUndoExtend, kMsgCannotExtendOutside, false},
    {"ExtendPastTheEdge", [](PageEdge& f) { Extend(f, 2, 42); }, kUndoExtend, kMsgCannotExtendOutside, true},
    {"Fillet", [](PageEdge& f) { CornerOperation(f, kModeToolFillet); }, kUndoFillet, kMsgFilletOutside, false},
    {"Chamfer", [](PageEdge& f) { CornerOperation(f, kModeToolChamfer); }, kUndoChamfer, kMsgChamferOutside,
     false},
};

class PageEdgeCases : public PageEdge, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(PageEdgeCases, AnEditIsRefusedOnlyForWhatItTakesPastTheEdge)
{
    const EdgeCase& c = GetParam();
    for (const bool stray : {false, true}) {
        SCOPED_TRACE(stray ? "with stray lines past the edges" : "alone");
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        m_boxes.clear();
        if (stray)
            AddStrayLines();
        const int undos = m_view->UndoHistory().GetUndoPosition();
        const QByteArray before = DocBytes();
        c.edit(*this);
        if (c.pastTheEdge) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0], LoadQString(c.refusal));
            EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undos);
        } else {
            EXPECT_TRUE(m_boxes.empty()) << (m_boxes.empty() ? "" : m_boxes[0].toStdString());
            ASSERT_GT(m_view->UndoHistory().GetUndoPosition(), undos);
            EXPECT_EQ(LastUndoId(), c.undo);
            EXPECT_NE(DocBytes(), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, PageEdgeCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The arrow keys move the selection up to the edge of the pages and no
// further: at the edge a nudge moves what is left of its step, then nothing
// and records no step. A Move whose offset would carry the objects past the
// coordinates a drawing holds is refused, not wrapped round to the other
// side of the plane.
TEST_F(PageEdge, NudgesStopAtThePagesEdgeAndAMoveOffThePlaneIsRefused)
{
    m_view->SetGrid(ScalePair{10, 1}, LongPoint{0, 0});
    const double width = double(m_doc.PagesAcross()) * m_doc.PageWidth();
    const double height = double(m_doc.PagesDown()) * m_doc.PageHeight();
    CVQShape* rect = AddRect(width - 55, 5, width - 15, 45);
    Select({rect});
    const auto edges = [&] { return rect->GetExtents(); };
    const LongRect start = edges();
    const int steps = m_view->UndoHistory().GetUndoPosition();
    for (int i = 0; i < 4; ++i)
        m_view->OnKeyDown(VK_RIGHT, false);
    EXPECT_EQ(edges().right, Fixed(Pt(width)));
    EXPECT_EQ(edges().left - start.left, edges().right - start.right);
    // One step of 10, one of the 5 left, then none.
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps + 2);
    for (int i = 0; i < 3; ++i)
        m_view->OnKeyDown(VK_UP, false);
    EXPECT_EQ(edges().top, 0);
    // A thousand nudges down stop at the bottom of the pages.
    for (int i = 0; i < 1000 && edges().bottom < Pt(height); ++i)
        m_view->OnKeyDown(VK_DOWN, false);
    m_view->OnKeyDown(VK_DOWN, false);
    EXPECT_EQ(edges().bottom, Fixed(Pt(height)));
    EXPECT_TRUE(m_boxes.empty());

    const QByteArray before = DocBytes();
    const int undos = m_view->UndoHistory().GetUndoPosition();
    m_view->Selecting().MoveSelection(LongPoint{Pt(30000), Pt(30000)}, false, m_doc.ActiveLayerIndex());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kMsgCannotMoveOutside));
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undos);
}

}  // namespace
