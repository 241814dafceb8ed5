// Whether a menu or ribbon item is offered, for each state the view may be
// in that the item's update handler must tell apart: a locked object
// selected, the datum being edited, a text being typed, an object with its
// area label shown, a smoothed outline, an alignment made or not yet. Each
// row is one handler in one state, asked as the menu asks it.

#include "tools/ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQGroupShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "support/ViewCommandRoute.h"
#include "view/SelectionOperations.h"
#include "view/commands/ViewEditor.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>
#include <ostream>

namespace {

// Puts a drawing view into a named state with real commands, asks for one command's update and
// compares the enabled flag it gets back. A row carries a state whose function receives the
// fixture itself, so the class has to be declared here, before State and Row, while the class in
// turn needs Row as its parameter type. The test runs that function first and only then asks. The
// alignment settings, the message box handler and the clipboard outlive a single test, so SetUp
// and TearDown reset them around each row.
class UpdateHandlers;

struct State {
    const char* what;
    std::function<void(UpdateHandlers&)> make;
};

struct Row {
    State state;
    UINT command;
    bool enabled;
};

// GoogleTest prints a parameter through this operator when a row fails. Without it the message
// would show the raw bytes of the struct. It has to stay in the namespace of Row, where the lookup
// by argument type finds it.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.state.what << ", command " << row.command;
}

// The corners run round the outline from the top left, so neighbours in the array share a side.
// For (100, 100, 50) they are (100, 100), (150, 100), (150, 150) and (100, 150).
CVQPolygonShape* NewSquare(double left, double top, double size)
{
    auto* poly = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
    const LongPoint corners[4] = {P(left, top), P(left + size, top), P(left + size, top + size), P(left, top + size)};
    for (int i = 0; i < 4; ++i)
        poly->SetShapePoint(i, corners[i]);
    // Comes after the last corner is set, so that the extents are taken from all four points and
    // not from a half-built outline.
    poly->UpdateExtents();
    return poly;
}

CVQRectangle* NewRect(double left, double top, double right, double bottom)
{
    auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
    const LongRect r{Pt(left), Pt(top), Pt(right), Pt(bottom)};
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, r.GetCorner(i));
    rect->UpdateExtents();
    return rect;
}

// Adds WithParamInterface to ToolFixture instead of deriving from TestWithParam, because
// ToolFixture already brings in the GoogleTest base class and a second one would make it
// ambiguous.
class UpdateHandlers : public ToolFixture, public ::testing::WithParamInterface<Row> {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        m_savedAlignment = CSolvaneView::CSelectionOperations::Alignment();
        // The settings are reached through the class and not through a view, so an alignment made
        // in one row would still be there in the next. The row with two squares expects Align
        // Again to be off and depends on this reset.
        CSolvaneView::CSelectionOperations::Alignment() = {};
        // Answers OK at once, so a command that raises a box cannot stop the run to wait for a
        // user. The handler that was installed before is kept for TearDown.
        m_oldBox = SetMessageBoxHandler([](const QString&, UINT) { return IDOK; });
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The state that types a text leaves its edit open. It is closed here while the view still
        // exists, before the base class takes the fixture down.
        if (m_view->Editor().IsEditingText())
            m_view->EndTextEdit();
        SetMessageBoxHandler(m_oldBox);
        CSolvaneView::CSelectionOperations::Alignment() = m_savedAlignment;
        QGuiApplication::clipboard()->clear();
        ToolFixture::TearDown();
    }
    template <class Shape> Shape* Add(Shape* shape)
    {
        m_doc.AddShape(shape);
        return shape;
    }
    // Clears the selection first, so the handler is asked about the listed shapes alone, whatever
    // an earlier command left selected.
    void Select(std::initializer_list<CVQShape*> shapes)
    {
        m_view->Selecting().DeselectAll();
        for (CVQShape* shape : shapes)
            m_view->Services().SelectShape(shape, true, false);
    }
    // Objects copied: the clipboard holds a list of objects.
    void CopySomething()
    {
        // The copied line is deselected again at the end, so the clipboard is the only thing this
        // helper leaves for a handler to react to besides the line in the drawing.
        CVQShape* line = Add(NewLine(400, 400, 450, 450));
        Select({line});
        SendCommand(*m_view, kCmdEditCopy);
        m_view->Selecting().DeselectAll();
    }
    // A new text being typed, started by a click of the text tool.
    void TypeAText()
    {
        SendCommand(*m_view, kToolText);
        ReleaseAt(300, 300);
        ASSERT_TRUE(Run(kToolText, 300, 300));
        // A failed ASSERT leaves only this helper. The test itself stops because it wraps the
        // whole state function in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_view->Editor().IsEditingText());
    }
    bool Enabled(UINT command)
    {
        CCmdUI ui(command);
        // The result of the routing is checked as well: if no handler took the request, the flag
        // would still hold what CCmdUI was built with, and a row could pass by accident.
        EXPECT_TRUE(m_view->OnCmdMsg(command, CCmdTarget::Code::Update, &ui)) << "no update handler";
        return ui.m_bEnabled;
    }

private:
    CSolvaneView::CSelectionOperations::AlignmentSettings m_savedAlignment;
    MessageBoxHandler m_oldBox;
};

TEST_P(UpdateHandlers, OfferTheItemOnlyWhereItCanAct)
{
    const Row& row = GetParam();
    // A fatal failure inside the state function returns from that function only. This line ends
    // the test too, so the handler is not asked in a state that was never reached.
    ASSERT_NO_FATAL_FAILURE(row.state.make(*this));
    EXPECT_EQ(Enabled(row.command), row.enabled);
}

const State kSquare{"an unlocked square selected", [](UpdateHandlers& t) { t.Select({t.Add(NewSquare(100, 100, 50))}); }};
const State kLockedSquare{"a locked square selected", [](UpdateHandlers& t) {
                              CVQShape* square = t.Add(NewSquare(100, 100, 50));
                              square->m_locked = 1;
                              t.Select({square});
                          }};
const State kEditingDatum{"the datum of a square being edited", [](UpdateHandlers& t) {
                              t.Select({t.Add(NewSquare(100, 100, 50))});
                              SendCommand(*t.m_view, kCmdEditDatum);
                              ASSERT_EQ(t.m_view->CurrentTool(), kToolDatumEdit);
                          }};
const State kTwoSquares{"two squares selected", [](UpdateHandlers& t) {
                            t.Select({t.Add(NewSquare(100, 100, 50)), t.Add(NewSquare(200, 120, 50))});
                        }};
const State kCopiedThenTyping{"objects copied, then a text typed", [](UpdateHandlers& t) {
                                  // Copying comes first, so the clipboard already holds objects
                                  // when typing starts. The open text is then the difference from
                                  // kCopied, and it alone turns Paste Unscaled off.
                                  t.CopySomething();
                                  t.TypeAText();
                              }};
const State kCopied{"objects copied, nothing typed", [](UpdateHandlers& t) { t.CopySomething(); }};
const State kSmoothed{"a smoothed square selected", [](UpdateHandlers& t) {
                          t.Select({t.Add(NewSquare(100, 100, 50))});
                          SendCommand(*t.m_view, kCmdSmooth);
                          ASSERT_TRUE(t.m_view->GetSelection().at(0)->IsSmoothed());
                      }};
const State kLockedSmoothed{"a locked smoothed square selected", [](UpdateHandlers& t) {
                                CVQShape* square = t.Add(NewSquare(100, 100, 50));
                                t.Select({square});
                                SendCommand(*t.m_view, kCmdSmooth);
                                // The smoothed object is read from the selection and not taken to
                                // be the square added above, so the state holds even if the
                                // command put another object in its place. The lock is set only
                                // afterwards and cannot influence the smoothing.
                                CVQShape* smoothed = t.m_view->GetSelection().at(0);
                                ASSERT_TRUE(smoothed->IsSmoothed());
                                smoothed->m_locked = 1;
                                t.Select({smoothed});
                            }};
const State kSquareWithLabel{"a square with its area label shown", [](UpdateHandlers& t) {
                                 CVQShape* square = t.Add(NewSquare(100, 100, 50));
                                 t.Select({square});
                                 SendCommand(*t.m_view, kCmdShowArea);
                                 ASSERT_TRUE(square->HasAreaLabel());
                                 // Selects the square again, so the question is about the square
                                 // itself and not about whatever the label command left selected.
                                 t.Select({square});
                             }};
const State kLine{"a line selected", [](UpdateHandlers& t) { t.Select({t.Add(NewLine(100, 100, 200, 150))}); }};
const State kRect{"a rectangle selected", [](UpdateHandlers& t) { t.Select({t.Add(NewRect(100, 100, 200, 150))}); }};
const State kRectWithLabel{"a rectangle with its area label shown", [](UpdateHandlers& t) {
                               CVQShape* rect = t.Add(NewRect(100, 100, 200, 150));
                               t.Select({rect});
                               SendCommand(*t.m_view, kCmdShowArea);
                               ASSERT_TRUE(rect->HasAreaLabel());
                               t.Select({rect});
                           }};
const State kLockedRect{"a locked rectangle selected", [](UpdateHandlers& t) {
                            CVQShape* rect = t.Add(NewRect(100, 100, 200, 150));
                            rect->m_locked = 1;
                            t.Select({rect});
                        }};
const State kAligned{"two squares aligned left", [](UpdateHandlers& t) {
                         t.Select({t.Add(NewSquare(100, 100, 50)), t.Add(NewSquare(200, 120, 50))});
                         SendCommand(*t.m_view, kCmdAlignLeft);
                     }};
const State kAlignedThenLocked{"an alignment made, then a locked square alone selected", [](UpdateHandlers& t) {
                                   t.Select({t.Add(NewSquare(100, 100, 50)), t.Add(NewSquare(200, 120, 50))});
                                   SendCommand(*t.m_view, kCmdAlignLeft);
                                   // The alignment stays remembered while the selection changes to
                                   // one locked square. The answer must therefore come from the
                                   // selection and not from the memory of an alignment alone.
                                   CVQShape* locked = t.Add(NewSquare(300, 300, 20));
                                   locked->m_locked = 1;
                                   t.Select({locked});
                               }};

// Every command has at least one row that expects true and one that expects false, so a handler
// that gave a constant answer would fail. Some states serve several commands with different
// answers: while the datum is edited, Edit Datum stays on but Cut is off.
INSTANTIATE_TEST_SUITE_P(
    EachStateOfEachItem, UpdateHandlers,
    ::testing::Values(
        // Edit Datum: one object, not locked, not an area label.
        Row{kSquare, kCmdEditDatum, true}, Row{kLockedSquare, kCmdEditDatum, false},
        Row{kTwoSquares, kCmdEditDatum, false}, Row{kEditingDatum, kCmdEditDatum, true},
        // Cut: not while the datum is edited, not a locked object alone.
        Row{kSquare, kCmdEditCut, true}, Row{kEditingDatum, kCmdEditCut, false},
        Row{kLockedSquare, kCmdEditCut, false},
        // Paste Unscaled: objects copied, and no text being typed.
        Row{kCopied, kCmdPasteOptions, true}, Row{kCopiedThenTyping, kCmdPasteOptions, false},
        // Unsmooth: a smoothed object that is not locked.
        Row{kSmoothed, kCmdUnsmooth, true}, Row{kLockedSmoothed, kCmdUnsmooth, false},
        Row{kSquare, kCmdUnsmooth, false},
        // Toggle Area: an object with an area, its label shown or not.
        Row{kSquare, kCmdToggleArea, true}, Row{kSquareWithLabel, kCmdToggleArea, true},
        Row{kLine, kCmdToggleArea, false},
        // Separate: an object that comes apart, not locked, without a label.
        Row{kRect, kCmdSeparate, true}, Row{kRectWithLabel, kCmdSeparate, false}, Row{kLockedRect, kCmdSeparate, false},
        // Align Again: only once an alignment was made, on what may move.
        Row{kTwoSquares, kCmdAlignAgain, false}, Row{kAligned, kCmdAlignAgain, true},
        Row{kAlignedThenLocked, kCmdAlignAgain, false}));

} // namespace
