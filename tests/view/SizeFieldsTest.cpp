// The Resize palette's fields as the view serves them: which object they
// edit, what they show, typed values in the drawing's units and scale (text
// that does not read keeps the old value), Apply as one undo step or
// refused with its message, Select Pt.'s pick, and the fill opacity the
// opacity slider sets.

#include "CommandTestSupport.h"

#include "document/Layer.h"
#include "ids/StringIds.h"
#include "kernel/PenModel.h"
#include "model/LinkVertex.h"
#include "model/VQGroupShape.h"
#include "model/VQPolygonShape.h"
#include "undo/UndoHistory.h"
#include "view/AttributeOperations.h"
#include "view/commands/ViewEditor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {

constexpr int kWidth = 0;    // the rectangle's fields
constexpr int kHeight = 1;
constexpr int kLength = 0;   // the line's fields

// The palette's value fields and labels, as the update shows and hides them.
class SizeFields : public CommandFixture {
protected:
    CCmdUI Control(UINT id)
    {
        CCmdUI ui(id);
        if (id >= kCmdResizeLabelFirst && id < kCmdResizeFieldFirst)
            ui.m_pOther = &m_labels[id - kCmdResizeLabelFirst];
        else if (id >= kCmdResizeFieldFirst && id <= kCmdResizePositionY)
            ui.m_pOther = &m_fields[id - kCmdResizeFieldFirst];
        EXPECT_TRUE(m_view->OnCmdMsg(id, CCmdTarget::Code::Update, &ui)) << id;
        return ui;
    }
    // Every control updated, as one idle pass of the palette does.
    void IdleUpdate()
    {
        for (UINT id = kCmdResizeAbsolute; id <= kCmdResizeSelectPoint; ++id)
            Control(id);
    }
    QString Field(int g)
    {
        const CCmdUI ui = Control(kCmdResizeFieldFirst + UINT(g));
        return ui.m_bTextSet ? ui.m_strText : QStringLiteral("<kept>");
    }
    int ShownFields()
    {
        IdleUpdate();
        int n = 0;
        for (int g = 0; g < 6; ++g) {
            EXPECT_EQ(m_fields[size_t(g)].isHidden(), m_labels[size_t(g)].isHidden()) << g;
            n += m_fields[size_t(g)].isHidden() ? 0 : 1;
        }
        return n;
    }
    void Type(int g, const QString& text) { m_view->OnEditFieldKillFocus(kCmdResizeFieldFirst + UINT(g), text); }
    void Apply() { Run(kCmdResizeApply); }
    static Fixed Width(const CVQShape* shape)
    {
        const LongRect e = shape->GetExtents();
        return e.right - e.left;
    }

    std::array<QLineEdit, 8> m_fields;
    std::array<QLabel, 6> m_labels;
};

TEST_F(SizeFields, TheFieldsFollowTheMostRecentlySelectedObjectThatOffersThem)
{
    CVQShape* rect = AddRect(100, 100, 172, 136);
    CVQShape* line = AddLine(300, 300, 372, 300);
    EXPECT_EQ(ShownFields(), 0);
    EXPECT_EQ(Control(kCmdResizeTitle).m_strText, "");
    EXPECT_FALSE(Enabled(kCmdResizeSelectPoint));

    Select({line, rect});
    EXPECT_EQ(ShownFields(), 2);
    EXPECT_EQ(m_view->Editor().ResizeShape(), rect);
    EXPECT_EQ(Control(kCmdResizeTitle).m_strText, "Rectangle:");
    EXPECT_EQ(Control(kCmdResizeLabelFirst).m_strText, "Width");
    EXPECT_EQ(Control(kCmdResizeLabelFirst + 1).m_strText, "Height");
    EXPECT_TRUE(Enabled(kCmdResizeSelectPoint));

    Select({rect, line});
    IdleUpdate();
    EXPECT_EQ(m_view->Editor().ResizeShape(), line);
    EXPECT_EQ(Control(kCmdResizeTitle).m_strText, "Line:");
}

// The object the fields edit, deleted (Clear, Cut): the fields edit nothing
// from then on, before the palette's next update as after it, and what is
// typed and applied then changes nothing; Undo brings the object back as it
// was.
TEST_F(SizeFields, ADeletedObjectIsNoLongerEdited)
{
    for (const UINT command : {kCmdEditClear, kCmdEditCut}) {
        SCOPED_TRACE(command);
        CVQShape* rect = AddRect(100, 100, 172, 136);
        const Fixed width = Width(rect);
        Select({rect});
        IdleUpdate();
        ASSERT_EQ(m_view->Editor().ResizeShape(), rect);
        Run(command);
        ASSERT_EQ(m_doc.GetActiveLayer()->m_shapes.Find(rect), -1);
        EXPECT_EQ(m_view->Editor().ResizeShape(), nullptr);
        Type(kWidth, "5");
        Apply();
        m_view->UndoHistory().UndoAction();
        ASSERT_EQ(m_doc.GetActiveLayer()->m_shapes.Find(rect), 0);
        EXPECT_EQ(Width(rect), width);
        m_view->Selecting().ClearSelectionList();
    }
}

TEST_F(SizeFields, TabTakesTheKeysToThePaletteWhileItEditsAnObject)
{
    int focused = 0;
    CSolvaneView::SetResizePaletteFocus([&focused] { ++focused; });
    CVQShape* rect = AddRect(100, 100, 172, 136);
    m_view->OnKeyDown(VK_TAB, false);
    EXPECT_EQ(focused, 0);
    Select({rect});
    IdleUpdate();
    m_view->OnKeyDown(VK_TAB, false);
    EXPECT_EQ(focused, 1);
    CSolvaneView::SetResizePaletteFocus(nullptr);
}

TEST_F(SizeFields, NothingIsEditedForALockedObjectOrInFilletMode)
{
    CVQShape* rect = AddRect(100, 100, 172, 136);
    Select({rect});
    ASSERT_EQ(ShownFields(), 2);

    rect->m_locked = 1;
    EXPECT_EQ(ShownFields(), 0);
    EXPECT_EQ(m_view->Editor().ResizeShape(), nullptr);
    EXPECT_FALSE(Enabled(kCmdResizeSelectPoint));
    rect->m_locked = 0;
    ASSERT_EQ(ShownFields(), 2);

    m_view->Editor().BeginModeTool(kModeToolFillet, 0, PointSnapMode::ObjectsOrGrid);
    EXPECT_EQ(ShownFields(), 0);
    EXPECT_EQ(Control(kCmdResizeTitle).m_strText, "");
    m_view->Editor().EndModeTool();
}

// A typed length in each unit system, at the active layer's scale; texts
// that do not read leave the width as it was.
TEST_F(SizeFields, TypedLengthsReadInTheDrawingsUnitsAndScale)
{
    struct Case {
        const char* what;
        int unitCode;
        int precision;
        bool metric;
        int scale;        // the layer's scale index
        const char* typed;
        double points;    // the width it gives
        const char* shown;
    } cases[] = {
        {"inches 1:1", 0x4000, 2, false, 4, "2", 144, "2.00\""},
        {"inches 1:1, no decimals", 0x4000, 0, false, 4, "1.5", 108, "2\""},
        {"inches 1:2", 0x4000, 1, false, 5, "4", 144, "4.0\""},
        {"centimetres 1:100", 1, 2, true, 14, "250", 70, "250.00 cm"},
        {"millimetres 1:1", 0, 1, true, 6, "10", 28, "10.0 mm"},
        {"letters", 0x4000, 2, false, 4, "abc", 72, "1.00\""},
        {"nothing", 0x4000, 2, false, 4, "", 72, "1.00\""},
        {"two points", 0x4000, 2, false, 4, "1..2", 72, "1.00\""},
        {"centimetres, letters", 1, 2, true, 14, "12x", 72, "257.14 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_view->Selecting().DeselectAll();
        m_view->ClearResizeShape();
        if (c.metric)
            MakeMetricDrawing(m_doc);
        else
            MakeInchDrawing(m_doc);
        ScaleUnitsSettings settings;
        settings.unitCode = c.unitCode;
        settings.lengthPrecision = c.precision;
        settings.anglePrecision = 1;
        settings.defaultScale = c.scale;
        m_doc.ApplyScaleAndUnits(settings);
        m_doc.GetActiveLayer()->m_scaleIndex = c.scale;
        m_doc.RefreshDimUnit();
        CVQShape* rect = AddRect(100, 100, 172, 136);
        Select({rect});
        IdleUpdate();
        Type(kWidth, QString::fromUtf8(c.typed));
        Apply();
        EXPECT_EQ(Width(rect), Pt(c.points));
        IdleUpdate();
        EXPECT_EQ(Field(kWidth), QString::fromUtf8(c.shown));
    }
}

// A bare number in feet-and-inches units means feet at small scales: the
// layer's own scale decides, even where the units were last applied under
// another layer's.
TEST_F(SizeFields, ABareNumberIsReadByTheActiveLayersScale)
{
    ScaleUnitsSettings settings;
    settings.unitCode = 0x404;   // feet and fractional inches
    settings.lengthPrecision = 1;
    settings.defaultScale = 4;
    m_doc.ApplyScaleAndUnits(settings);
    m_doc.RefreshDimUnit();
    m_doc.GetActiveLayer()->m_scaleIndex = 12;   // 1:48
    ASSERT_EQ(m_doc.DimUnit().m_scaleIndex, 4);
    CVQShape* rect = AddRect(100, 100, 172, 136);
    Select({rect});
    IdleUpdate();
    Type(kWidth, "6");
    Apply();
    // Six feet at 1:48 are an inch and a half on paper.
    EXPECT_EQ(Width(rect), Pt(108));
}

// A group's percentage is an integer: a text that is no whole number in
// range keeps the 100 it had, so the group is not squashed to nothing.
TEST_F(SizeFields, APercentageThatDoesNotReadKeepsItsValue)
{
    struct Case {
        const char* typed;
        double width;   // the group's width after Apply
    } cases[] = {
        {"50", 36}, {" +200 ", 144}, {"abc", 72}, {"", 72}, {"50%", 72}, {"12.5", 72}, {"99999999999", 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_view->Selecting().DeselectAll();
        m_view->ClearResizeShape();
        MakeInchDrawing(m_doc);
        auto* member = new CVQRectangle(CVQRectangle::kCornerDrawn);
        const LongRect r{Pt(100), Pt(100), Pt(172), Pt(136)};
        for (int i = 0; i < 4; ++i)
            member->SetShapePoint(i, r.GetCorner(i));
        member->UpdateExtents();
        auto* group = new CVQGroupShape(member);
        group->UpdateExtents();
        m_doc.AddShape(group);
        Select({group});
        ASSERT_EQ(ShownFields(), 3);
        EXPECT_EQ(Field(0), "100");
        Type(0, QString::fromUtf8(c.typed));
        Apply();
        const LongRect members = group->GetMembersExtents();
        EXPECT_EQ(members.right - members.left, Pt(c.width));
    }
}

TEST_F(SizeFields, ApplyIsOneResizeStepThatUndoGivesBack)
{
    CVQShape* rect = AddRect(100, 100, 172, 136);
    Select({rect});
    const QByteArray before = DocBytes();
    m_doc.SetModifiedFlag(false);
    IdleUpdate();
    Type(kWidth, "3");
    Type(kHeight, "0.75");
    // Nothing happens to the object until Apply.
    EXPECT_EQ(Width(rect), Pt(72));
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    Apply();
    EXPECT_EQ(rect->GetExtents(), (LongRect{Pt(100), Pt(100), Pt(316), Pt(154)}));
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    EXPECT_EQ(LastUndoId(), kUndoResize);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_boxes.empty());

    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(SizeFields, RelativeValuesAddToTheCurrentOnesAndShowZeroAfterApply)
{
    CVQShape* rect = AddRect(100, 100, 172, 136);
    Select({rect});
    Run(kCmdResizeRelative);
    EXPECT_TRUE(Checked(kCmdResizeRelative));
    EXPECT_FALSE(Checked(kCmdResizeAbsolute));
    EXPECT_EQ(Field(kWidth), "0.00\"");
    Type(kWidth, "2");
    EXPECT_EQ(Field(kWidth), "2.00\"");
    Apply();
    EXPECT_EQ(Width(rect), Pt(72 + 144));
    EXPECT_EQ(Field(kWidth), "0.00\"");
    Run(kCmdResizeAbsolute);
    EXPECT_EQ(Field(kWidth), "3.00\"");
}

// Apply that would move a locked linked object or push the object off the
// drawing restores it, records nothing and says why.
TEST_F(SizeFields, RefusedApplyRestoresTheDrawingAndSaysWhy)
{
    struct Case {
        const char* what;
        bool lockedPartner;
        const char* typed;
        const char* message;
    } cases[] = {
        {"beyond the drawing", false, "100", "Cannot resize shape beyond the document boundaries."},
        {"locked partner", true, "2", "Unable to complete action as object is tied to an object which is locked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_view->Selecting().DeselectAll();
        m_view->ClearResizeShape();
        MakeInchDrawing(m_doc);
        CVQLineShape* line = AddLine(100, 100, 172, 100);
        CVQLineShape* partner = AddLine(172, 100, 172, 200);
        Layer()->m_links.AddTail(new CLinkVertex(1, line, 1));
        Layer()->m_links.AddTail(new CLinkVertex(1, partner, 0));
        partner->m_locked = c.lockedPartner ? 1 : 0;
        Select({line});
        const QByteArray before = DocBytes();
        const int steps = m_view->UndoHistory().GetUndoCount();
        m_boxes.clear();
        IdleUpdate();
        Type(kLength, c.typed);
        Apply();
        EXPECT_EQ(DocBytes(), before);
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), steps);
        EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], c.message);
    }
}

// Apply refuses only what it takes past the page grid: a line whose pen
// already reaches past the left edge does not stop a resize inside it.
TEST_F(SizeFields, ApplyIsRefusedOnlyForWhatItTakesPastTheEdge)
{
    CVQLineShape* edge = AddLine(0, 50, 0, 300);
    PenModel pen = edge->GetPenModel();
    pen.m_widthCode = 6;  // six whole points, half of them past the edge
    edge->SetPenModel(pen);
    edge->UpdateExtents();
    CVQShape* rect = AddRect(100, 100, 172, 136);
    Select({rect});
    IdleUpdate();
    Type(kWidth, "3");
    Apply();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Width(rect), Pt(216));
    EXPECT_EQ(LastUndoId(), kUndoResize);
    // Past the right edge it is still refused.
    const QByteArray before = DocBytes();
    IdleUpdate();
    Type(kWidth, "100");
    Apply();
    EXPECT_EQ(DocBytes(), before);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Cannot resize shape beyond the document boundaries.");
}

TEST_F(SizeFields, AFieldWithTheFocusKeepsWhatIsBeingTyped)
{
    CVQShape* rect = AddRect(100, 100, 172, 136);
    Select({rect});
    QWidget host;
    for (QLineEdit& field : m_fields)
        field.setParent(&host);
    host.show();
    QApplication::setActiveWindow(&host);
    m_fields[0].setText("2.5");
    m_fields[0].setFocus();
    ASSERT_TRUE(m_fields[0].hasFocus());
    EXPECT_EQ(Field(kWidth), "<kept>");
    EXPECT_EQ(Field(kHeight), "0.50\"");
    m_fields[0].clearFocus();
    EXPECT_EQ(Field(kWidth), "1.00\"");
    for (QLineEdit& field : m_fields)
        field.setParent(nullptr);
}

TEST_F(SizeFields, APointIsEditedOnceSelectPointPicksIt)
{
    auto* triangle = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
    triangle->SetShapePoint(0, LongPoint{Pt(100), Pt(100)});
    triangle->SetShapePoint(1, LongPoint{Pt(200), Pt(100)});
    triangle->SetShapePoint(2, LongPoint{Pt(150), Pt(180)});
    triangle->UpdateExtents();
    m_doc.AddShape(triangle);
    Select({triangle});
    EXPECT_EQ(ShownFields(), 2);
    EXPECT_EQ(Control(kCmdResizeTitle).m_strText, "Edit Coordinates:");
    EXPECT_EQ(Field(0), "");
    EXPECT_EQ(Field(1), "");

    Run(kCmdResizeSelectPoint);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolVertexPick);
    m_view->OnLButtonDown(0, ClientOf(200, 100));
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_EQ(m_view->CurrentTool(), kToolArrow);
    EXPECT_EQ(m_view->Editor().PickedPoint(), 1);
    EXPECT_EQ(Field(0), "2.78\"");
    EXPECT_EQ(Field(1), "1.39\"");

    Type(0, "3");
    Apply();
    EXPECT_EQ(triangle->GetShapePoint(1), (LongPoint{Pt(216), Pt(100)}));
    EXPECT_EQ(triangle->GetShapePoint(0), (LongPoint{Pt(100), Pt(100)}));
    EXPECT_EQ(LastUndoId(), kUndoResize);
}

TEST_F(SizeFields, FillOpacityGoesToTheSelectionOrTheDrawingWithItsStep)
{
    struct Case {
        bool parallel;
        int undoName;
    } cases[] = {{false, kUndoFillChange}, {true, kUndoParallelFill}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parallel);
        m_view->Selecting().DeselectAll();
        m_view->ClearResizeShape();
        MakeInchDrawing(m_doc);
        CVQShape* rect = AddRect(100, 100, 172, 136);
        CVQShape* locked = AddRect(200, 100, 272, 136);
        locked->m_locked = 1;
        const int steps = m_view->UndoHistory().GetUndoPosition();
        int lockedBefore = 0;
        locked->GetFillOpacity(lockedBefore);

        // Nothing selected: the drawing's own fill takes it.
        m_view->Attributes().ApplyFillOpacity(100, c.parallel, true);
        EXPECT_EQ(c.parallel ? m_doc.DefaultParallel().m_fill.m_opacity : m_doc.DefaultFill().m_opacity, 100);
        EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps + 1);
        EXPECT_EQ(LastUndoId(), c.undoName);

        Select({rect, locked});
        const int docBefore = c.parallel ? m_doc.DefaultParallel().m_fill.m_opacity : m_doc.DefaultFill().m_opacity;
        m_view->Attributes().ApplyFillOpacity(40, c.parallel, true);
        m_view->Attributes().ApplyFillOpacity(30, c.parallel, false);
        EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps + 2);
        int opacity = -1;
        locked->GetFillOpacity(opacity);
        EXPECT_EQ(opacity, lockedBefore);
        if (!c.parallel) {
            rect->GetFillOpacity(opacity);
            EXPECT_EQ(opacity, 30);
            EXPECT_EQ(m_doc.DefaultFill().m_opacity, docBefore);
        } else {
            // Rectangles draw no parallel bands: the drawing's bands take it.
            EXPECT_EQ(m_doc.DefaultParallel().m_fill.m_opacity, 30);
        }
        m_view->UndoHistory().UndoAction();
        rect = Layer()->m_shapes[1];
        rect->GetFillOpacity(opacity);
        EXPECT_NE(opacity, 30);
    }
}

}  // namespace
