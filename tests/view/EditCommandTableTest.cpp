// Every command and every gesture that edits a drawing (the menus through
// the command route; the arrow keys, drags of objects and handles, the
// Resize palette and the dialogs), on one standard drawing with a
// selection: the drawing's bytes change if and only if the drawing is
// marked modified and one undo step is recorded, Undo gives the bytes back
// and Redo the edit again. Commands that edit nothing
// mark nothing and record nothing. The same for an edit of an existing text
// in place, and for the commands inside that edit, which the editor's own
// undo takes back.

#include "tools/ToolTestSupport.h"

#include "app/SolvaneApp.h"
#include "ids/CommandIds.h"
#include "model/VQGroupShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/Archive.h"
#include "platform/CommandRouter.h"
#include "platform/DispatchGuard.h"
#include "platform/File.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/ModalDialog.h"
#include "tools/DuplicationDlgs.h"
#include "tools/MoveObjectDlg.h"
#include "undo/UndoHistory.h"
#include "view/commands/ViewEditor.h"
#include "widgets/NumberEdit.h"
#include "widgets/FontChoice.h"
#include "view/InplaceEdit.h"
#include "view/TypedText.h"
#include "support/ViewCommandRoute.h"
#include "view/SelectionOperations.h"
#include "view/ObjectInfoDlg.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusTipEvent>
#include <QTest>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The objects of the standard drawing, back to front.
enum Obj {
    kLineA,    // (100,100)-(300,100), meeting kLineB at a corner
    kLineB,    // (100,100)-(100,300)
    kRect,     // a filled rectangle (400,100)-(500,200)
    kBox,      // a closed polygon overlapping it, (450,150)-(550,250)
    kCircle,   // centre (250,450), radius 40
    kTurned,   // a rectangle turned 30 degrees
    kLocked,   // a locked rectangle
    kGroup,    // two lines grouped
    kText,     // "Door", made with the text tool
    kObjCount
};

class EditCommandTable;
using Step = std::function<void(EditCommandTable&)>;

struct Row {
    const char* name;
    // The command run through the route; 0 for a gesture, which "then" makes.
    UINT command;
    std::vector<Obj> selection;
    // Whether the command edits the drawing here.
    bool changes;
    // Run before the state the command starts from is taken.
    Step prepare = {};
    // The user's part of the command's dialog.
    std::function<int(QDialog&)> dialog = {};
    // Run after the command, as the user goes on (a press for a mode tool).
    Step then = {};
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

// Alt held through a drag (the key flags have no bit for it).
constexpr UINT kAltHeld = 0x10000;

int Accept(QDialog& dialog)
{
    dialog.accept();
    return int(QDialog::Accepted);
}

class EditCommandTable : public ToolFixture, public ::testing::WithParamInterface<Row> {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        m_app = std::make_unique<CSolvaneApp>();
        m_view->SetSettings(m_app->GetViewSettings());
        m_router.SetActiveRouteSource([this] { return ActiveRoute{m_view.get(), &m_doc, nullptr}; });
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
        m_oldFailure = SetDispatchFailureHandler([this](DispatchKind, const QString& text) {
            m_boxes.push_back(text);
        });
        m_oldFont = SetFontChoiceRunner([](LOGFONTA& font, QWidget*) {
            font.lfHeight = font.lfHeight == -40 ? -30 : -40;
            return true;
        });
        TextParams text = m_doc.DefaultText();
        SetFaceName(text.m_font, "Arial");
        text.m_font.lfCharSet = ANSI_CHARSET;
        text.m_font.lfHeight = -24;
        m_doc.SetDefaultText(text);
        MakeStandardDrawing();
    }
    void TearDown() override
    {
        if (m_view && m_view->Editor().IsEditingText())
            m_view->EndTextEdit();
        m_view.reset();
        m_app.reset();
        SetModalDialogRunner({});
        SetFontChoiceRunner(m_oldFont);
        SetDispatchFailureHandler(m_oldFailure);
        SetMessageBoxHandler(m_oldBox);
        ToolFixture::TearDown();
    }

    void MakeStandardDrawing()
    {
        auto rect = [](double l, double t, double r, double b) {
            auto* shape = new CVQRectangle(CVQRectangle::kCornerDrawn);
            const LongRect box{Pt(l), Pt(t), Pt(r), Pt(b)};
            for (int i = 0; i < 4; ++i)
                shape->SetShapePoint(i, box.GetCorner(i));
            shape->UpdateExtents();
            shape->SetDatumCode(CVQShape::kDatumDefault);
            return shape;
        };
        auto add = [this](Obj which, CVQShape* shape) {
            shape->SetDatumCode(CVQShape::kDatumDefault);
            m_doc.AddShape(shape);
            m_objects[which] = shape;
        };
        add(kLineA, NewLine(100, 100, 300, 100));
        add(kLineB, NewLine(100, 100, 100, 300));
        CVQShape* filled = rect(400, 100, 500, 200);
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = PaletteColor(7);
        filled->SetFillModel(fill);
        add(kRect, filled);
        CVQShape* box = MakeBoxPolygonOrLine(true, 450, 150, 100, 100);
        add(kBox, box);
        add(kCircle, NewCircle(250, 450, 40));
        CVQShape* turned = rect(600, 100, 680, 160);
        turned->Rotate(0x1E0000, CVQShape::kPivotCenter, LongPoint{0, 0});
        add(kTurned, turned);
        CVQShape* locked = rect(600, 400, 650, 450);
        locked->m_locked = 1;
        add(kLocked, locked);
        auto* group = new CVQGroupShape(std::vector<CVQShape*>{NewLine(100, 550, 200, 550), NewLine(100, 600, 200, 650)});
        group->UpdateExtents();
        add(kGroup, group);
        // The text as the user makes it: a click of the text tool, typing.
        SendCommand(*m_view, kToolText);
        ReleaseAt(400, 400);
        ASSERT_TRUE(Run(kToolText, 400, 400));
        QTest::keyClicks(m_view.get(), "Door");
        m_view->EndTextEdit();
        ASSERT_EQ(m_view->GetSelection().size(), 1u);
        m_objects[kText] = m_view->GetSelection()[0];
        ASSERT_NE(dynamic_cast<CVQText*>(m_objects[kText]), nullptr);
        SendCommand(*m_view, kToolArrow);
    }

    void Select(const std::vector<Obj>& objects)
    {
        m_view->Selecting().DeselectAll();
        for (Obj o : objects)
            m_view->Services().SelectShape(m_objects[o], true, false);
    }
    bool Execute(UINT id) { return m_router.Execute(id); }
    // The drawing alone in its archive form.
    QByteArray DocBytes()
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        m_doc.Serialize(ar);
        ar.Close();
        return file.Detach();
    }
    CVQShape* Object(Obj o) const { return m_objects[o]; }

    std::unique_ptr<CSolvaneApp> m_app;
    CCommandRouter m_router;
    std::vector<QString> m_boxes;
    CVQShape* m_objects[kObjCount] = {};

private:
    MessageBoxHandler m_oldBox;
    DispatchFailureHandler m_oldFailure;
    FontChoiceRunner m_oldFont;
};

// Copies the objects to the clipboard first, for the paste commands.
Step CopyFirst(std::vector<Obj> objects)
{
    return [objects](EditCommandTable& t) {
        t.Select(objects);
        ASSERT_TRUE(t.Execute(kCmdEditCopy));
    };
}

// Copies the attributes of the object first, for Apply Attributes.
Step CopyAttributesOf(Obj source)
{
    return [source](EditCommandTable& t) {
        t.Select({source});
        ASSERT_TRUE(t.Execute(kCmdCopyAttributes));
    };
}

// The mirror axis drawn from (350,0) down to (350,300).
void DrawMirrorAxis(EditCommandTable& t)
{
    ASSERT_EQ(t.m_view->Editor().ModeTool(), kModeToolMirror);
    t.MoveTo(350, 300);
    t.ReleaseAt(350, 300);
    t.m_view->OnLButtonDown(0, t.ClientOf(350, 0));
}

// The alignment buttons wait for a click on the object to align with: the
// circle's edge.
void ClickAlignReference(EditCommandTable& t)
{
    ASSERT_EQ(t.m_view->Editor().ModeTool(), kModeToolAlignObject);
    t.m_view->OnLButtonDown(0, t.ClientOf(290, 450));
}

// A gesture of the user's, in place of a command.
Row Gesture(const char* name, std::vector<Obj> selection, bool changes, Step act)
{
    return Row{name, 0, std::move(selection), changes, {}, {}, std::move(act)};
}

// An arrow key, with Ctrl held or not (a grid step or a pixel).
Step Nudge(UINT key, bool ctrl)
{
    return [key, ctrl](EditCommandTable& t) {
        KeyState().SetDown(VK_CONTROL, ctrl);
        t.m_view->OnKeyDown(key, false);
        KeyState().SetDown(VK_CONTROL, false);
    };
}

// A press of the arrow tool at one drawing point, dragged to another and
// released there, with the keys given held throughout.
Step Drag(double fromX, double fromY, double toX, double toY, UINT keys = 0)
{
    return [=](EditCommandTable& t) {
        const bool ctrl = (keys & MK_CONTROL) != 0;
        const bool alt = (keys & kAltHeld) != 0;
        const bool shift = (keys & MK_SHIFT) != 0;
        KeyState().SetDown(VK_CONTROL, ctrl);
        KeyState().SetDown(VK_MENU, alt);
        KeyState().SetDown(VK_SHIFT, shift);
        const UINT flags = keys & (MK_CONTROL | MK_SHIFT);
        t.MoveTo((fromX + toX) / 2, (fromY + toY) / 2, MK_LBUTTON | flags, alt);
        t.MoveTo(toX, toY, MK_LBUTTON | flags, alt);
        t.ReleaseAt(toX, toY);
        const POINT c = t.ClientOf(fromX, fromY);
        t.m_script.SetCursorPos(c);
        t.m_view->OnLButtonDown(MK_LBUTTON | flags, c);
        KeyState().SetDown(VK_CONTROL, false);
        KeyState().SetDown(VK_MENU, false);
        KeyState().SetDown(VK_SHIFT, false);
    };
}

// A width typed into the Resize palette's first field, and Apply.
Step ResizePalette(const char* typed)
{
    return [typed](EditCommandTable& t) {
        std::array<QLineEdit, 8> fields;
        std::array<QLabel, 6> labels;
        // One idle pass of the palette: the fields take the object.
        for (UINT id = kCmdResizeAbsolute; id <= kCmdResizeSelectPoint; ++id) {
            CCmdUI ui(id);
            if (id >= kCmdResizeLabelFirst && id < kCmdResizeFieldFirst)
                ui.m_pOther = &labels[id - kCmdResizeLabelFirst];
            else if (id >= kCmdResizeFieldFirst && id <= kCmdResizePositionY)
                ui.m_pOther = &fields[id - kCmdResizeFieldFirst];
            t.m_view->OnCmdMsg(id, CCmdTarget::Code::Update, &ui);
        }
        t.m_view->OnEditFieldKillFocus(kCmdResizeFieldFirst, QString::fromLatin1(typed));
        ASSERT_TRUE(t.Execute(kCmdResizeApply));
    };
}

// The object information typed into the first field of its dialog.
std::function<int(QDialog&)> TypeObjectInfo(const char* typed)
{
    return [typed](QDialog& d) {
        auto* dialog = dynamic_cast<CObjectInfoDlg*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->ValueEdit(0)->setText(QString::fromLatin1(typed));
        return Accept(d);
    };
}

const std::vector<Row> kRows = {
    // ---- the Edit menu
    {"Cut", kCmdEditCut, {kRect}, true},
    {"Clear", kCmdEditClear, {kRect, kText}, true},
    {"Paste", kCmdEditPaste, {kRect}, true, CopyFirst({kRect, kCircle})},
    {"PasteUnscaled", kCmdPasteOptions, {kRect}, true, CopyFirst({kCircle})},
    {"Duplicate", kCmdDuplicate, {kRect, kGroup}, true},
    {"LinearDuplication", kCmdLinearDuplication, {kRect}, true, {},
     [](QDialog& d) {
         auto* dialog = dynamic_cast<CLinearDupDlg*>(&d);
         if (!dialog)
             return int(QDialog::Rejected);
         // Three along x, one inch apart.
         dialog->CountEdit(0)->setText("3");
         dialog->Edit(CLinearDupDlg::kValue1A)->setText("1");
         dialog->Edit(CLinearDupDlg::kValue1B)->setText("0");
         return Accept(d);
     }},
    {"CircularDuplication", kCmdCircularDuplication, {kCircle}, true, {},
     [](QDialog& d) {
         auto* dialog = dynamic_cast<CCircleDupDlg*>(&d);
         if (!dialog)
             return int(QDialog::Rejected);
         dialog->CountEdit(CCircleDupDlg::kCopies)->setText("4");
         dialog->Edit(CCircleDupDlg::kAngle)->setText("360");
         dialog->NextClickBox()->setChecked(false);
         dialog->Edit(CCircleDupDlg::kCenterX)->setText("4");
         dialog->Edit(CCircleDupDlg::kCenterY)->setText("4");
         return Accept(d);
     }},
    {"Move", kCmdMove, {kRect}, true, {},
     [](QDialog& dialog) {
         auto* move = dynamic_cast<CMoveObjectDlg*>(&dialog);
         if (!move)
             return int(QDialog::Rejected);
         move->ModeButton(1)->click();
         move->XEdit()->setText(QStringLiteral("1"));
         return Accept(dialog);
     }},
    {"Contract", kCmdContract, {kRect}, true, {}, Accept},
    {"Expand", kCmdExpand, {kRect}, true, {}, Accept},
    {"Smooth", kCmdSmooth, {kBox}, true},
    {"Unsmooth", kCmdUnsmooth, {kBox}, true,
     [](EditCommandTable& t) {
         t.Select({kBox});
         ASSERT_TRUE(t.Execute(kCmdSmooth));
         ASSERT_EQ(t.m_view->GetSelection().size(), 1u);
         t.m_objects[kBox] = t.m_view->GetSelection()[0];
     }},
    {"ApplyAttributes", kCmdApplyAttributes, {kBox}, true, CopyAttributesOf(kRect)},
    {"ObjectInfo", kCmdEditObjectInfo, {kRect, kCircle}, true, {}, TypeObjectInfo("Oak")},
    // ---- the arrow keys: a grid step, a pixel, a selection with a locked
    // object (which stays), and a locked object alone (nothing moves)
    Gesture("NudgeRight", {kRect}, true, Nudge(VK_RIGHT, false)),
    Gesture("NudgeUpOnePixel", {kCircle, kText}, true, Nudge(VK_UP, true)),
    Gesture("NudgeLeftBesideALockedObject", {kRect, kLocked}, true, Nudge(VK_LEFT, false)),
    Gesture("NudgeDownGroup", {kGroup}, true, Nudge(VK_DOWN, false)),
    Gesture("NudgeLockedAlone", {kLocked}, false, Nudge(VK_RIGHT, false)),
    // ---- the mouse: a drag of the selection, of an object not selected
    // (selected as the press takes it), of a handle; Ctrl+Alt drags a copy;
    // a click without a move changes nothing
    Gesture("DragSelection", {kRect, kCircle}, true, Drag(420, 120, 445, 160)),
    Gesture("DragObjectNotSelected", {}, true, Drag(420, 120, 445, 160)),
    Gesture("ShiftDragAddsAndMoves", {kCircle}, true, Drag(420, 120, 445, 160, MK_SHIFT)),
    Gesture("DragHandle", {kLineA}, true, Drag(300, 100, 330, 140)),
    Gesture("CtrlAltDragCopies", {}, true, Drag(420, 120, 445, 160, MK_CONTROL | kAltHeld)),
    Gesture("DragLockedObject", {kLocked}, false, Drag(600, 420, 640, 470)),
    // ---- the Resize palette
    Gesture("ResizePaletteWidth", {kRect}, true, ResizePalette("3")),
    // ---- the Text menu
    {"FontSelect", kCmdFontSelect, {kText}, true},
    {"AlignTextCenter", kCmdAlignTextCenter, {kText}, true},
    {"AlignTextBottom", kCmdAlignTextBottom, {kText}, true},
    {"SpacingDouble", kCmdSpacingDouble, {kText}, true},
    {"TextUpper", kCmdTextUpper, {kText}, true},
    // ---- the Line and Fill menus and the attribute popups
    {"PenInside", kCmdPenInside, {kRect}, true},
    {"EndRound", kCmdEndRound, {kLineA}, true},
    {"FillColor", kCmdFillColorBase + 1 + 5, {kRect, kBox}, true},
    {"PenColor", kCmdPenColorBase + 1 + 3, {kLineA}, true},
    {"LineStyle", kCmdLineStyleFirst + 2, {kLineA}, true},
    {"LineWeight", kCmdLineWeightFirst + 6, {kLineA}, true},
    // ---- the Arrange menu
    {"BringToFront", kCmdBringToFront, {kLineA}, true},
    {"SendToBack", kCmdSendToBack, {kText}, true},
    {"MoveForward", kCmdMoveForward, {kLineA}, true},
    {"MoveBack", kCmdMoveBack, {kText}, true},
    {"Group", kCmdGroup, {kRect, kBox}, true},
    {"Ungroup", kCmdUngroup, {kGroup}, true},
    {"RotateToZero", kCmdRotateToZero, {kTurned}, true},
    {"FlipHorizontal", kCmdFlipHorizontal, {kRect}, true},
    {"FlipVertical", kCmdFlipVertical, {kText}, true},
    {"AlignLeft", kCmdAlignLeft, {kRect, kBox}, true, {}, {}, ClickAlignReference},
    {"AlignMiddleTopBottom", kCmdAlignMiddleTopBottom, {kRect, kBox}, true, {}, {}, ClickAlignReference},
    {"DistributeHorizontally", kCmdDistributeHorizontally, {kRect, kBox, kCircle}, true},
    {"DistributeDatumsVertically", kCmdDistributeDatumsVertically, {kRect, kCircle, kText}, true},
    {"Lock", kCmdLock, {kRect}, true},
    {"Unlock", kCmdUnlock, {kLocked}, true},
    // ---- the accessory palette
    {"Rotate90", kCmdRotate90, {kRect}, true},
    {"Attach", kCmdAttach, {kLineA, kLineB}, true},
    {"Separate", kCmdSeparate, {kBox}, true},
    {"Add", kCmdAdd, {kRect, kBox}, true},
    {"Subtract", kCmdSubtract, {kRect, kBox}, true},
    {"Fillet", kModeToolFillet, {kLineA, kLineB}, true},
    {"Chamfer", kModeToolChamfer, {kLineA, kLineB}, true},
    {"Mirror", kModeToolMirror, {kRect, kText}, true, {}, {}, DrawMirrorAxis},
    // ---- commands that edit nothing: no mark, no step
    {"Copy", kCmdEditCopy, {kRect}, false},
    {"SelectAll", kCmdSelectAll, {kRect}, false},
    {"CopyAttributes", kCmdCopyAttributes, {kRect}, false},
    {"SelectAllText", kCmdSelectAllText, {kRect}, false},
};

TEST_P(EditCommandTable, TheDrawingChangesOnlyWithTheModifiedMarkAndOneUndoStep)
{
    const Row& row = GetParam();
    if (row.prepare)
        row.prepare(*this);
    Select(row.selection);
    m_doc.SetModifiedFlag(false);
    m_boxes.clear();
    const QByteArray before = DocBytes();
    const int steps = m_view->UndoHistory().GetUndoPosition();
    const int levels = m_view->UndoHistory().GetUndoCount();
    ASSERT_EQ(steps, levels);

    if (row.dialog)
        SetModalDialogRunner(row.dialog);
    if (row.command != 0) {
        ASSERT_TRUE(Execute(row.command)) << "the command is enabled and has a handler";
    }
    if (row.then)
        row.then(*this);
    SetModalDialogRunner({});
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().toStdString();
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u) << "the command is over";

    const QByteArray after = DocBytes();
    const bool changed = after != before;
    EXPECT_EQ(changed, row.changes);
    EXPECT_EQ(m_doc.IsModified(), changed) << "the drawing is marked modified when, and only when, it changed";
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps + int(changed)) << "one undo step when it changed, none when not";
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), levels + int(changed));
    if (!changed)
        return;

    ASSERT_TRUE(Execute(kCmdEditUndo));
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
    ASSERT_TRUE(Execute(kCmdEditRedo));
    EXPECT_EQ(DocBytes(), after);
    EXPECT_TRUE(m_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryEdit, EditCommandTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// An existing text edited in place: one step, the drawing marked, Undo
// gives the text back; an edit that changes nothing marks nothing.
class TextInPlace : public EditCommandTable {
protected:
    // Found afresh: Undo gives back copies of the objects.
    CVQText* Text()
    {
        for (CVQShape* shape : Layer().m_shapes)
            if (auto* text = dynamic_cast<CVQText*>(shape))
                return text;
        return nullptr;
    }
    std::string Chars() { return std::string(m_view->Editor().InplaceEdit().GetText().Chars().begin(), m_view->Editor().InplaceEdit().GetText().Chars().end()); }
};

TEST_F(TextInPlace, EditingAnExistingTextIsOneStepAndMarksTheDrawing)
{
    for (bool typing : {true, false}) {
        SCOPED_TRACE(typing);
        m_doc.SetModifiedFlag(false);
        const QByteArray before = DocBytes();
        const int steps = m_view->UndoHistory().GetUndoPosition();
        m_view->Services().BeginTextEdit(Text());
        ASSERT_TRUE(m_view->Editor().IsEditingText());
        if (typing)
            QTest::keyClicks(m_view.get(), "s");
        else
            QTest::keyClick(m_view.get(), Qt::Key_Left);
        m_view->EndTextEdit();
        EXPECT_EQ(DocBytes() != before, typing);
        EXPECT_EQ(m_doc.IsModified(), typing);
        EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps + int(typing));
        if (typing) {
            ASSERT_TRUE(Execute(kCmdEditUndo));
            EXPECT_EQ(DocBytes(), before);
        }
    }
}

// The Edit menu inside the edit acts on the text, and its Undo takes back
// each of these.
TEST_F(TextInPlace, EachEditInsideTheTextIsTakenBackByUndo)
{
    struct Case {
        const char* name;
        std::function<void(TextInPlace&)> act;
        std::string edited;
    };
    const std::vector<Case> cases = {
        {"Cut", [](TextInPlace& t) { ASSERT_TRUE(t.Execute(kCmdEditCut)); }, "D"},
        {"Clear", [](TextInPlace& t) { ASSERT_TRUE(t.Execute(kCmdEditClear)); }, "D"},
        {"Paste",
         [](TextInPlace& t) {
             QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
             ASSERT_TRUE(t.Execute(kCmdEditPaste));
         },
         "Dxy"},
        {"Typing", [](TextInPlace& t) { QTest::keyClicks(t.m_view.get(), "k"); }, "Dk"},
        {"Backspace", [](TextInPlace& t) { QTest::keyClick(t.m_view.get(), Qt::Key_Backspace); }, "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->Services().BeginTextEdit(Text());
        ASSERT_TRUE(m_view->Editor().IsEditingText());
        ASSERT_EQ(Chars(), "Door");
        // "oor" selected.
        m_view->Editor().InplaceEdit().SetSelection(1, 4, 4);
        c.act(*this);
        EXPECT_EQ(Chars(), c.edited);
        ASSERT_TRUE(Execute(kCmdEditUndo));
        EXPECT_EQ(Chars(), "Door");
        m_view->EndTextEdit();
    }
}

}  // namespace

namespace {

// The characters the edited text shows: each run read in the code page of
// its own character set.
QString Shown(const CStyledText& text)
{
    QString shown;
    CString run;
    CStyledTextStyle style;
    for (int pos = text.FirstCharIndex(); pos != -1;) {
        bool lineBreak = false;
        text.GetStyleRun(pos, run, style, lineBreak);
        const bool japanese = style.m_font.lfCharSet == SHIFTJIS_CHARSET;
        shown += CodePage::ToQString(run, japanese ? CodePage::Japanese : CodePage::Western);
        // The step over a line break; the text's end says one too.
        if (lineBreak && pos != -1)
            shown += QLatin1Char('\n');
    }
    return shown;
}

// The status bar's messages the view sends up while the test types.
class StatusTips : public QObject {
public:
    explicit StatusTips(QWidget* view) { view->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StatusTip)
            m_tips.push_back(static_cast<QStatusTipEvent*>(event)->tip());
        return false;
    }
    // Those that say a character was not kept.
    std::vector<QString> NotKept() const
    {
        const QString lead = LoadQString(13040).section(QStringLiteral("%1"), 0, 0);
        std::vector<QString> out;
        for (const QString& tip : m_tips)
            if (tip.startsWith(lead))
                out.push_back(tip);
        return out;
    }
    std::vector<QString> m_tips;
};

// Types the characters as a keyboard sends them: a key press and release
// for each, with the character as the key's text (the key code of a Latin
// letter, digit or blank; none for the others, as for a key of another
// script's layout).
void TypeKeys(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        int key = 0;
        const char16_t u = ch.toUpper().unicode();
        if (u >= 'A' && u <= 'Z')
            key = Qt::Key_A + (u - 'A');
        else if (u >= '0' && u <= '9')
            key = Qt::Key_0 + (u - '0');
        else if (u == ' ')
            key = Qt::Key_Space;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// No key the user types is lost, under either interface: a character of
// the other language is kept in its own character set, and one that neither
// holds stands as "?" while the keys after it go on; nothing stops the
// typing (no message box), and the status bar names what was not kept.
// Typed as key events and as what an input method commits.
TEST_F(TextInPlace, EveryTypedKeyIsKeptAndWhatCannotBeIsSaidBesideTheTyping)
{
    struct Step {
        bool inputMethod;
        const char* utf8;
    };
    struct Case {
        const char* name;
        int typedUnder;
        std::vector<Step> steps;
        const char* shown;     // the text the editor then shows
        const char* notKept;   // named on the status bar, or empty
    };
    const Case cases[] = {
        {"Japanese keys under English", CodePage::Western, {{false, "A\u5C45BCD"}}, "DoorA\u5C45BCD", ""},
        {"an input method under English",
         CodePage::Western,
         {{false, "A"}, {true, "\u5C45\u9593"}, {false, "BC"}},
         "DoorA\u5C45\u9593BC",
         ""},
        {"Western signs under Japanese", CodePage::Japanese, {{false, " m\u00B2\u00BD"}}, "Door m\u00B2\u00BD", ""},
        {"a character neither holds, keys",
         CodePage::Western,
         {{false, "x\uD55Cyz"}},
         "Doorx?yz",
         "\uD55C"},
        {"a character neither holds, input method",
         CodePage::Japanese,
         {{true, "\uD55C\u56FD"}, {false, "k"}},
         "Door?\u56FDk",
         "\uD55C"},
    };
    const int saved = CodePage::System();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodePage::SetSystem(c.typedUnder);
        m_boxes.clear();
        StatusTips tips(m_view.get());
        m_view->Services().BeginTextEdit(Text());
        ASSERT_TRUE(m_view->Editor().IsEditingText());
        m_view->Editor().InplaceEdit().SetSelection(4, 4, 4);
        for (const Step& step : c.steps) {
            if (step.inputMethod) {
                QInputMethodEvent commit;
                commit.setCommitString(QString::fromUtf8(step.utf8));
                QCoreApplication::sendEvent(m_view.get(), &commit);
            } else {
                TypeKeys(m_view.get(), QString::fromUtf8(step.utf8));
            }
        }
        const QString shown = Shown(m_view->Editor().InplaceEdit().GetText());
        m_view->EndTextEdit();
        // The drawing keeps what was typed.
        EXPECT_EQ(Shown(Text()->GetBody()).toStdString(), c.shown);
        ASSERT_TRUE(Execute(kCmdEditUndo));
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().toStdString();
        const std::vector<QString> told = tips.NotKept();
        if (*c.notKept) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], LoadQString(13040).arg(QString::fromUtf8(c.notKept)));
        } else {
            EXPECT_TRUE(told.empty()) << told.front().toStdString();
        }
    }
    CodePage::SetSystem(saved);
}

}  // namespace
