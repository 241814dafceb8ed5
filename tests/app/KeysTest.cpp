// The program's keys pressed as a user presses them, in a drawing window of
// the running program: each key runs its command (what the command does is
// checked, not only that something ran), Delete clears the selection
// without typing, and the zoom keys leave no cursor guide on the page.

#include "AppTestSupport.h"

#include "app/AccPalette.h"
#include "app/ChildFrame.h"
#include "app/CustomMiniDockFrameWnd.h"
#include "app/LayerSetupDlg.h"
#include "app/MainFrame.h"
#include "app/ShellMenuBar.h"
#include "app/SolvaneApp.h"
#include "app/SymbolFrame.h"
#include "app/SymbolTemplate.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/DocTemplate.h"
#include "platform/KeyState.h"
#include "platform/ModalDialog.h"
#include "reports/ReportEditFrame.h"
#include "reports/ReportEditView.h"
#include "support/ShapePoints.h"
#include "tools/FilletSetupDlg.h"
#include "tools/MoveObjectDlg.h"
#include "view/SelectionOperations.h"
#include "view/SolvaneView.h"
#include "view/commands/ViewEditor.h"
#include "widgets/FileDialogEx.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <typeindex>

namespace {

class KeysFixture;

LongPoint P(double x, double y)
{
    return LongPoint{Fixed(x * 65536), Fixed(y * 65536)};
}

// One key: what is set up before it, and what it must have done.
struct KeyCase {
    const char* name;
    QKeyCombination keys;
    std::function<void(KeysFixture&)> prepare;
    std::function<void(KeysFixture&)> check;
};

class KeysFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        m_previousRunner = SetModalDialogRunner([this](QDialog& dialog) {
            dialogs.insert(dialog.metaObject()->className());
            dialogTypes.insert(std::type_index(typeid(dialog)));
            return int(QDialog::Rejected);
        });
        m_app = StartApp({}, 2);
        ASSERT_TRUE(m_app);
        Frame().resize(1200, 800);
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        doc = NewDrawing();
        ASSERT_NE(doc, nullptr);
        // Three lines, the first two selected.
        for (int i = 0; i < 3; ++i) {
            auto* line = new CVQLineShape(P(100 + 40 * i, 100), P(160 + 40 * i, 180), 0);
            line->UpdateExtents();
            doc->AddShape(line);
            lines.push_back(line);
        }
        View()->Services().SelectShape(lines[0], false, false);
        View()->Services().SelectShape(lines[1], true, false);
        doc->SetModifiedFlag(false);
        Idle();
    }
    void TearDown() override
    {
        m_app.reset();
        SetModalDialogRunner(m_previousRunner);
        KeyState().Reset();
    }

    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CCommandRouter& Router() { return m_app->GetRouter(); }
    CSolvaneView* View()
    {
        CChildFrame* child = Frame().MDIGetActive();
        return child ? child->GetView() : nullptr;
    }
    CSolvaneDoc* NewDrawing()
    {
        EXPECT_TRUE(Router().Execute(kCmdFileNew));
        Idle();
        return GetActiveDrawingDoc();
    }
    size_t Drawings() { return m_app->GetDrawingTemplate()->GetDocuments().size(); }
    int Objects() { return doc->GetLayer(doc->ActiveLayerIndex())->m_shapes.GetSize(); }
    // Posted commands run, deferred deletions happen, and the idle pass
    // updates the shown controls.
    void Idle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Router().UpdateControls();
    }
    // The key as the keyboard gives it to the widget that has the focus.
    void Press(QKeyCombination keys, QWidget* target)
    {
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
        Idle();
    }
    bool Run(UINT command)
    {
        const bool ran = Router().Execute(command);
        Idle();
        return ran;
    }
    int ZoomLevel() { return doc->ZoomLevel(); }
    // The messages shown, one a line.
    std::string Prompts() const { return QStringList(m_messages.texts.begin(), m_messages.texts.end()).join('\n').toStdString(); }
    // A shape added to the drawing and selected alone.
    CVQShape* AddSelected(CVQShape* shape)
    {
        shape->UpdateExtents();
        doc->AddShape(shape);
        View()->Services().SelectShape(shape, false, false);
        added = shape;
        return shape;
    }
    CVQShape* AddSquare()
    {
        return AddSelected(WithPoints(new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true),
                                      {P(300, 300), P(360, 300), P(360, 360), P(300, 360)}));
    }

    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* doc = nullptr;
    std::vector<CVQShape*> lines;
    CVQShape* added = nullptr;
    std::set<std::string> dialogs;
    std::set<std::type_index> dialogTypes;
    // Where the key goes: the drawing window unless a case says otherwise.
    std::function<QWidget*()> target;

private:
    ScopedProfile m_profile;
    MessageRecorder m_messages;
    ModalDialogRunner m_previousRunner;
};

class Keys : public KeysFixture, public ::testing::WithParamInterface<KeyCase> {};

// A saved view at zoom level 2 under the shortcut (Ctrl+4+shortcut).
void AddSavedView(KeysFixture& k, int shortcut)
{
    auto* view = new CSavedView;
    view->m_name = CString("kept");
    view->m_shortcut = shortcut;
    view->m_zoom = 2;  // the code of level 2
    k.doc->InsertSavedView(k.doc->SavedViews().size(), view);
}

KeyCase SavedViewKey(const char* name, int shortcut)
{
    return {name, QKeyCombination(Qt::CTRL, Qt::Key(Qt::Key_4 + shortcut)),
            [shortcut](KeysFixture& k) { AddSavedView(k, shortcut); },
            [](KeysFixture& k) { EXPECT_EQ(k.ZoomLevel(), 2); }};
}

void ExpectSelectionCleared(KeysFixture& k)
{
    // The two selected lines went; nothing was typed in their place.
    EXPECT_EQ(k.Objects(), 1);
    for (CVQShape* shape : k.doc->GetLayer(k.doc->ActiveLayerIndex())->m_shapes)
        EXPECT_EQ(dynamic_cast<CVQText*>(shape), nullptr);
    EXPECT_FALSE(k.View()->Editor().IsEditingText());
}

// A click in the drawing window once the key's tracking has started.
void ClickWhileTracking(KeysFixture& k)
{
    QTimer::singleShot(0, k.View(), [&k] { QTest::mouseClick(k.View(), Qt::LeftButton, {}, QPoint(300, 250)); });
}

bool ClipboardHoldsObjects()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QStringLiteral("application/x-solvane-shape-list"));
}

const KeyCase kCases[] = {
    {"Save", Qt::CTRL | Qt::Key_S,
     [](KeysFixture& k) {
         static QTemporaryDir dir;
         k.doc->SetPathName(dir.filePath(QStringLiteral("keys.s55")));
         QFile::remove(k.doc->GetPathName());
         k.doc->SetModifiedFlag(true);
     },
     [](KeysFixture& k) {
         EXPECT_TRUE(QFileInfo::exists(k.doc->GetPathName()));
         EXPECT_FALSE(k.doc->IsModified());
     }},
    {"SaveAsForANewDrawing", Qt::CTRL | Qt::Key_S, {},
     [](KeysFixture& k) { EXPECT_TRUE(k.dialogTypes.count(typeid(CFileDialogEx))); }},
    // Save As asks for a name even for a drawing that has a file.
    {"SaveAs", Qt::CTRL | Qt::SHIFT | Qt::Key_S,
     [](KeysFixture& k) {
         static QTemporaryDir dir;
         k.doc->SetPathName(dir.filePath(QStringLiteral("named.s55")));
     },
     [](KeysFixture& k) { EXPECT_TRUE(k.dialogTypes.count(typeid(CFileDialogEx))); }},
    // Quit: the unmodified drawing closes without a question, and the
    // program's window with it.
    {"Quit", Qt::CTRL | Qt::Key_Q, {},
     [](KeysFixture& k) {
         EXPECT_EQ(k.Drawings(), 0u) << k.Prompts();
         EXPECT_FALSE(k.Frame().isVisible());
     }},
    {"SelectAll", Qt::CTRL | Qt::Key_A, {}, [](KeysFixture& k) { EXPECT_EQ(k.View()->GetSelection().size(), 3u); }},
    {"Print", Qt::CTRL | Qt::Key_P, {}, [](KeysFixture& k) { EXPECT_TRUE(k.dialogs.count("QPrintDialog")); }},
    {"Close", Qt::CTRL | Qt::Key_W, {}, [](KeysFixture& k) { EXPECT_EQ(k.Drawings(), 0u) << k.Prompts(); }},
    {"CloseByF4", Qt::CTRL | Qt::Key_F4, {}, [](KeysFixture& k) { EXPECT_EQ(k.Drawings(), 0u) << k.Prompts(); }},
    {"CloseAll", Qt::CTRL | Qt::ALT | Qt::Key_W,
     [](KeysFixture& k) {
         k.NewDrawing();
         k.Frame().MDIClient()->activatePreviousSubWindow();
         k.Idle();
     },
     [](KeysFixture& k) { EXPECT_EQ(k.Drawings(), 0u); }},
    {"New", Qt::CTRL | Qt::Key_N, {}, [](KeysFixture& k) { EXPECT_EQ(k.Drawings(), 2u); }},
    {"NewSymbolLibrary", Qt::CTRL | Qt::SHIFT | Qt::Key_N, {},
     [](KeysFixture& k) {
         EXPECT_EQ(k.Drawings(), 1u);
         ASSERT_EQ(k.m_app->GetSymbolTemplate()->GetDocuments().size(), 1u);
         EXPECT_NE(dynamic_cast<CSymbolFrame*>(k.Frame().MDIGetActiveFrame()), nullptr);
     }},
    {"Open", Qt::CTRL | Qt::Key_O, {}, [](KeysFixture& k) { EXPECT_TRUE(k.dialogs.count("QFileDialog")); }},
    {"LayerSetup", Qt::CTRL | Qt::Key_Y, {},
     [](KeysFixture& k) {
         ASSERT_NE(k.Frame().GetLayerSetupDlg(), nullptr);
         EXPECT_TRUE(k.Frame().GetLayerSetupDlg()->isVisible());
     }},
    {"Move", Qt::CTRL | Qt::Key_M, {}, [](KeysFixture& k) { EXPECT_TRUE(k.dialogTypes.count(typeid(CMoveObjectDlg))); }},
    {"EditDatum", Qt::CTRL | Qt::Key_E,
     [](KeysFixture& k) { k.View()->Services().SelectShape(k.lines[2], false, false); },
     [](KeysFixture& k) { EXPECT_EQ(k.View()->CurrentTool(), UINT(kToolDatumEdit)); }},
    // The zoom-in box follows the pointer until a click.
    {"ZoomIn4X", Qt::CTRL | Qt::Key_1, ClickWhileTracking, [](KeysFixture& k) { EXPECT_EQ(k.ZoomLevel(), 2); }},
    {"ZoomIn2X", Qt::CTRL | Qt::Key_2, ClickWhileTracking, [](KeysFixture& k) { EXPECT_EQ(k.ZoomLevel(), 1); }},
    {"ZoomOut2X", Qt::CTRL | Qt::Key_3, {}, [](KeysFixture& k) { EXPECT_EQ(k.ZoomLevel(), -1); }},
    {"ZoomOut4X", Qt::CTRL | Qt::Key_4, {}, [](KeysFixture& k) { EXPECT_EQ(k.ZoomLevel(), -2); }},
    {"RestorePreviousZoom", Qt::CTRL | Qt::Key_BracketLeft,
     [](KeysFixture& k) {
         ClickWhileTracking(k);
         ASSERT_TRUE(k.Run(kCmdZoomIn4X));
         ASSERT_EQ(k.ZoomLevel(), 2);
     },
     [](KeysFixture& k) { EXPECT_EQ(k.ZoomLevel(), 0); }},
    {"HomeView", Qt::CTRL | Qt::Key_H,
     [](KeysFixture& k) {
         ClickWhileTracking(k);
         ASSERT_TRUE(k.Run(kCmdZoomIn4X));
         k.View()->ScrollTo(300, 200);
     },
     [](KeysFixture& k) {
         // The drawing at actual size, its top-left corner at the window's.
         EXPECT_EQ(k.ZoomLevel(), 0);
         const POINT origin = k.View()->Services().GetScrollOrigin(true);
         EXPECT_LE(origin.x, 0);
         EXPECT_EQ(origin.y, 0);
     }},
    SavedViewKey("SavedView5", 1),
    SavedViewKey("SavedView6", 2),
    SavedViewKey("SavedView7", 3),
    SavedViewKey("SavedView8", 4),
    SavedViewKey("SavedView9", 5),
    {"Undo", Qt::CTRL | Qt::Key_Z, [](KeysFixture& k) { ASSERT_TRUE(k.Run(kCmdEditClear)); },
     [](KeysFixture& k) { EXPECT_EQ(k.Objects(), 3); }},
    {"Redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
     [](KeysFixture& k) {
         ASSERT_TRUE(k.Run(kCmdEditClear));
         ASSERT_TRUE(k.Run(kCmdEditUndo));
         ASSERT_EQ(k.Objects(), 3);
     },
     [](KeysFixture& k) { EXPECT_EQ(k.Objects(), 1); }},
    {"Cut", Qt::CTRL | Qt::Key_X, [](KeysFixture&) { QGuiApplication::clipboard()->clear(); },
     [](KeysFixture& k) {
         EXPECT_EQ(k.Objects(), 1);
         EXPECT_TRUE(ClipboardHoldsObjects());
     }},
    {"CutByShiftDelete", Qt::SHIFT | Qt::Key_Delete, [](KeysFixture&) { QGuiApplication::clipboard()->clear(); },
     [](KeysFixture& k) {
         EXPECT_EQ(k.Objects(), 1);
         EXPECT_TRUE(ClipboardHoldsObjects());
     }},
    {"Copy", Qt::CTRL | Qt::Key_C, [](KeysFixture&) { QGuiApplication::clipboard()->clear(); },
     [](KeysFixture& k) {
         EXPECT_EQ(k.Objects(), 3);
         EXPECT_TRUE(ClipboardHoldsObjects());
     }},
    {"CopyByCtrlInsert", Qt::CTRL | Qt::Key_Insert, [](KeysFixture&) { QGuiApplication::clipboard()->clear(); },
     [](KeysFixture& k) { EXPECT_TRUE(ClipboardHoldsObjects()); }},
    {"Paste", Qt::CTRL | Qt::Key_V, [](KeysFixture& k) { ASSERT_TRUE(k.Run(kCmdEditCopy)); },
     [](KeysFixture& k) { EXPECT_EQ(k.Objects(), 5); }},
    {"PasteByShiftInsert", Qt::SHIFT | Qt::Key_Insert, [](KeysFixture& k) { ASSERT_TRUE(k.Run(kCmdEditCopy)); },
     [](KeysFixture& k) { EXPECT_EQ(k.Objects(), 5); }},
    {"Delete", QKeyCombination(Qt::Key_Delete), {}, ExpectSelectionCleared},
    {"Backspace", QKeyCombination(Qt::Key_Backspace), {}, ExpectSelectionCleared},
    {"Duplicate", Qt::CTRL | Qt::Key_D, {}, [](KeysFixture& k) { EXPECT_EQ(k.Objects(), 5); }},
    {"Group", Qt::CTRL | Qt::Key_G, {},
     [](KeysFixture& k) {
         EXPECT_EQ(k.Objects(), 2);
         ASSERT_EQ(k.View()->GetSelection().size(), 1u);
         EXPECT_NE(dynamic_cast<CVQGroupShape*>(k.View()->GetSelection().front()), nullptr);
     }},
    {"Ungroup", Qt::CTRL | Qt::Key_U, [](KeysFixture& k) { ASSERT_TRUE(k.Run(kCmdGroup)); },
     [](KeysFixture& k) { EXPECT_EQ(k.Objects(), 3); }},
    {"BringToFront", Qt::CTRL | Qt::Key_F, [](KeysFixture& k) { k.View()->Services().SelectShape(k.lines[0], false, false); },
     [](KeysFixture& k) { EXPECT_EQ(k.doc->GetLayer(k.doc->ActiveLayerIndex())->m_shapes.Find(k.lines[0]), 0); }},
    {"SendToBack", Qt::CTRL | Qt::Key_B, [](KeysFixture& k) { k.View()->Services().SelectShape(k.lines[2], false, false); },
     [](KeysFixture& k) { EXPECT_EQ(k.doc->GetLayer(k.doc->ActiveLayerIndex())->m_shapes.Find(k.lines[2]), 2); }},
    {"MoveForward", Qt::CTRL | Qt::SHIFT | Qt::Key_F,
     [](KeysFixture& k) { k.View()->Services().SelectShape(k.lines[1], false, false); },
     [](KeysFixture& k) { EXPECT_EQ(k.doc->GetLayer(k.doc->ActiveLayerIndex())->m_shapes.Find(k.lines[1]), 0); }},
    {"MoveBack", Qt::CTRL | Qt::SHIFT | Qt::Key_B,
     [](KeysFixture& k) { k.View()->Services().SelectShape(k.lines[1], false, false); },
     [](KeysFixture& k) { EXPECT_EQ(k.doc->GetLayer(k.doc->ActiveLayerIndex())->m_shapes.Find(k.lines[1]), 2); }},
    {"Lock", Qt::CTRL | Qt::Key_L, {},
     [](KeysFixture& k) {
         EXPECT_TRUE(k.lines[0]->m_locked);
         EXPECT_TRUE(k.lines[1]->m_locked);
     }},
    {"Unlock", Qt::CTRL | Qt::SHIFT | Qt::Key_L, [](KeysFixture& k) { ASSERT_TRUE(k.Run(kCmdLock)); },
     [](KeysFixture& k) { EXPECT_FALSE(k.lines[0]->m_locked); }},
    {"RotateTool", Qt::CTRL | Qt::Key_R, {}, [](KeysFixture& k) { EXPECT_EQ(k.View()->CurrentTool(), UINT(kToolRotate)); }},
    {"RotateToZero", Qt::CTRL | Qt::SHIFT | Qt::Key_R,
     [](KeysFixture& k) {
         k.AddSelected(WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                                  {P(300, 300), P(360, 300), P(360, 340), P(300, 340)}));
         ASSERT_TRUE(k.View()->Selecting().RotateSelection(Fixed(30 * 65536), 0, nullptr));
         ASSERT_NE(k.added->m_rotation, 0);
     },
     [](KeysFixture& k) { EXPECT_EQ(k.added->m_rotation, 0); }},
    {"AlignAgain", Qt::CTRL | Qt::Key_T, [](KeysFixture&) { CSolvaneView::CSelectionOperations::Alignment().mode = 1; },
     [](KeysFixture& k) {
         EXPECT_EQ(k.View()->Editor().ModeTool(), UINT(kModeToolAlignObject));
         CSolvaneView::CSelectionOperations::Alignment().mode = 0;
     }},
    {"Smooth", Qt::CTRL | Qt::Key_Minus, [](KeysFixture& k) { k.AddSquare(); },
     [](KeysFixture& k) { EXPECT_TRUE(k.added->IsSmoothed()); }},
    {"Unsmooth", Qt::CTRL | Qt::SHIFT | Qt::Key_Minus,
     [](KeysFixture& k) {
         k.AddSquare();
         ASSERT_TRUE(k.Run(kCmdSmooth));
         ASSERT_TRUE(k.added->IsSmoothed());
     },
     [](KeysFixture& k) { EXPECT_FALSE(k.added->IsSmoothed()); }},
    {"HideAllPalettes", QKeyCombination(Qt::Key_F12),
     [](KeysFixture& k) {
         // With some palette hidden the key shows them all: all shown, it
         // hides them.
         if (!k.Frame().GetPaletteFrame(kCmdAccessoryPalette)->isVisible()) {
             ASSERT_TRUE(k.Run(kCmdHideAllPalettes));
         }
         ASSERT_TRUE(k.Frame().GetToolPaletteFrame()->isVisible());
         ASSERT_TRUE(k.Frame().GetPaletteFrame(kCmdAccessoryPalette)->isVisible());
     },
     [](KeysFixture& k) { EXPECT_FALSE(k.Frame().GetToolPaletteFrame()->isVisible()); }},
    {"InsertRowInAReportWindow", Qt::CTRL | Qt::Key_I,
     [](KeysFixture& k) {
         k.doc->AddReport("Doors");
         CReportEditFrame* editor = k.Frame().OpenReportEditor(*k.doc, 0);
         ASSERT_NE(editor, nullptr);
         k.Frame().MDIClient()->setActiveSubWindow(editor);
         k.Idle();
         k.target = [editor] { return editor->focusWidget() ? editor->focusWidget() : editor->widget(); };
     },
     [](KeysFixture& k) { EXPECT_EQ(k.doc->Reports()[0]->m_rows.size(), 7u); }},
    {"DeleteRowInAReportWindow", Qt::CTRL | Qt::Key_K,
     [](KeysFixture& k) {
         k.doc->AddReport("Doors");
         CReportEditFrame* editor = k.Frame().OpenReportEditor(*k.doc, 0);
         ASSERT_NE(editor, nullptr);
         k.Frame().MDIClient()->setActiveSubWindow(editor);
         editor->GetView()->m_firstRow = editor->GetView()->m_lastRow = 2;
         k.Idle();
         k.target = [editor] { return editor->focusWidget() ? editor->focusWidget() : editor->widget(); };
     },
     [](KeysFixture& k) { EXPECT_EQ(k.doc->Reports()[0]->m_rows.size(), 5u); }},
};

TEST_P(Keys, RunItsCommandFromADrawingWindow)
{
    const KeyCase& c = GetParam();
    if (c.prepare)
        c.prepare(*this);
    if (HasFatalFailure())
        return;
    QWidget* to = target ? target() : View();
    ASSERT_NE(to, nullptr);
    to->setFocus();
    Press(c.keys, to);
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Table, Keys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// What each key runs, stated here rather than read from the table under
// test: the program's table holds exactly these keys with these commands.
struct KeyCommand {
    QKeyCombination keys;
    UINT command;
};
const KeyCommand kKeyCommands[] = {
    {Qt::CTRL | Qt::Key_N, kCmdFileNew},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_N, kCmdNewSymbolLibrary},
    {Qt::CTRL | Qt::Key_O, kCmdFileOpen},
    {Qt::CTRL | Qt::Key_S, kCmdFileSave},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_S, kCmdFileSaveAs},
    {Qt::CTRL | Qt::Key_Q, kCmdAppExit},
    {Qt::CTRL | Qt::Key_P, kCmdPrint},
    {Qt::CTRL | Qt::Key_W, kCmdWindowClose},
    {Qt::CTRL | Qt::Key_F4, kCmdWindowClose},
    {Qt::CTRL | Qt::ALT | Qt::Key_W, kCmdCloseAll},
    {Qt::CTRL | Qt::Key_Y, kCmdLayerSetup},
    {QKeyCombination(Qt::Key_F12), kCmdHideAllPalettes},
    {Qt::CTRL | Qt::Key_1, kCmdZoomIn4X},
    {Qt::CTRL | Qt::Key_2, kCmdZoomIn2X},
    {Qt::CTRL | Qt::Key_3, kCmdZoomOut2X},
    {Qt::CTRL | Qt::Key_4, kCmdZoomOut4X},
    {Qt::CTRL | Qt::Key_BracketLeft, kCmdRestorePreviousZoom},
    {Qt::CTRL | Qt::Key_H, kCmdHomeView},
    {Qt::CTRL | Qt::Key_Z, kCmdEditUndo},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, kCmdEditRedo},
    {Qt::CTRL | Qt::Key_X, kCmdEditCut},
    {Qt::SHIFT | Qt::Key_Delete, kCmdEditCut},
    {Qt::CTRL | Qt::Key_C, kCmdEditCopy},
    {Qt::CTRL | Qt::Key_Insert, kCmdEditCopy},
    {Qt::CTRL | Qt::Key_V, kCmdEditPaste},
    {Qt::SHIFT | Qt::Key_Insert, kCmdEditPaste},
    {Qt::CTRL | Qt::Key_A, kCmdSelectAll},
    {Qt::CTRL | Qt::Key_M, kCmdMove},
    {Qt::CTRL | Qt::Key_E, kCmdEditDatum},
    {Qt::CTRL | Qt::Key_5, kCmdSavedViewKeyFirst},
    {Qt::CTRL | Qt::Key_6, kCmdSavedViewKeyFirst + 1},
    {Qt::CTRL | Qt::Key_7, kCmdSavedViewKeyFirst + 2},
    {Qt::CTRL | Qt::Key_8, kCmdSavedViewKeyFirst + 3},
    {Qt::CTRL | Qt::Key_9, kCmdSavedViewKeyFirst + 4},
    {Qt::CTRL | Qt::Key_D, kCmdDuplicate},
    {Qt::CTRL | Qt::Key_Minus, kCmdSmooth},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Minus, kCmdUnsmooth},
    {Qt::CTRL | Qt::Key_F, kCmdBringToFront},
    {Qt::CTRL | Qt::Key_B, kCmdSendToBack},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_F, kCmdMoveForward},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_B, kCmdMoveBack},
    {Qt::CTRL | Qt::Key_G, kCmdGroup},
    {Qt::CTRL | Qt::Key_U, kCmdUngroup},
    {Qt::CTRL | Qt::Key_R, kCmdRotate},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_R, kCmdRotateToZero},
    {Qt::CTRL | Qt::Key_T, kCmdAlignAgain},
    {Qt::CTRL | Qt::Key_L, kCmdLock},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_L, kCmdUnlock},
};

TEST(KeyTable, EachKeyRunsTheCommandStatedHere)
{
    const std::vector<ShellShortcut>& table = ShellShortcutTable();
    EXPECT_EQ(table.size(), std::size(kKeyCommands));
    for (const KeyCommand& k : kKeyCommands) {
        const std::string name = QKeySequence(k.keys).toString().toStdString();
        const auto rows = std::count_if(table.begin(), table.end(), [&](const ShellShortcut& s) { return s.keys == k.keys; });
        EXPECT_EQ(rows, 1) << name;
        const auto row = std::find_if(table.begin(), table.end(), [&](const ShellShortcut& s) { return s.keys == k.keys; });
        if (row != table.end()) {
            EXPECT_EQ(row->command, k.command) << name;
        }
        // And the key's behaviour is tried above.
        EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases), [&](const KeyCase& c) { return c.keys == k.keys; }))
            << name;
    }
}

// Every key of the program's table has a case above, so that a key added to
// the table is tried too.
TEST(KeyTable, EveryKeyOfTheTableIsTried)
{
    for (const ShellShortcut& s : ShellShortcutTable()) {
        const bool tried = std::any_of(std::begin(kCases), std::end(kCases),
                                       [&](const KeyCase& c) { return c.keys == s.keys; });
        EXPECT_TRUE(tried) << QKeySequence(s.keys).toString().toStdString();
    }
}

// Where the window manager keeps Alt with a click for itself, the Menu key
// held stands for it: the accessory palette's Fillet then opens its options.
TEST_F(KeysFixture, TheMenuKeyHeldStandsForAltOnAPaletteClick)
{
    if (!Frame().GetPaletteFrame(kCmdAccessoryPalette)->isVisible()) {
        ASSERT_TRUE(Run(kCmdAccessoryPalette));
    }
    Idle();
    CAccPalette* palette = Frame().GetAccPalette();
    int fillet = -1;
    for (int i = 0; i < palette->GetButtonCount(); ++i)
        if (palette->GetButtonCommand(i) == UINT(kModeToolFillet))
            fillet = i;
    ASSERT_GE(fillet, 0);
    QToolButton* button = palette->GetButton(fillet);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    Idle();
    EXPECT_FALSE(dialogTypes.count(typeid(CFilletSetupDlg)));
    // Sent as the keyboard sends it: QTest types only keys with a character.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    QCoreApplication::sendEvent(View(), &press);
    QTest::mouseClick(button, Qt::LeftButton);
    Idle();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    QCoreApplication::sendEvent(View(), &release);
    EXPECT_TRUE(dialogTypes.count(typeid(CFilletSetupDlg)));
    EXPECT_FALSE(KeyState().IsDown(VK_MENU));
}

}  // namespace
