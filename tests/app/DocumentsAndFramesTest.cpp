/*
 * Starts the whole application and works its main window as a user would: by routed commands, by
 * clicks on the ribbon and tool palette, and by closing windows. The Shell fixture holds one
 * application at a time over a profile of its own, with message boxes answered from a prepared
 * list. Commands travel from the active view through its document and drawing window to the main
 * window and the application, and many tests check the result at the far end, in titles, button
 * states or the list of open drawings. Where the program would update its controls when idle, the
 * tests call the update themselves, so the order of action, update and check matters.
 */
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/CustomMiniDockFrameWnd.h"
#include "app/MoreWindowsDlg.h"
#include "app/RibbonBar.h"
#include "app/ShellMenuBar.h"
#include "app/SolvaneApp.h"
#include "app/ToolPalette.h"
#include "app/UntitledTitle.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "platform/CodePage.h"
#include "platform/ActionCmdUI.h"
#include "platform/DocTemplate.h"
#include "platform/ModalDialog.h"
#include "view/ClipboardOperations.h"
#include "view/SolvaneView.h"
#include "widgets/FileDialogEx.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

namespace {

// Start is called by each test and not from SetUp, so that a test can choose the start-up action
// or run the application twice.
class Shell : public ::testing::Test {
protected:
    // With 2 the application starts with no drawing, and with 0 it makes one, as
    // StartingWithNoFileRunsTheStartUpAction shows. The default keeps the drawing counts of the
    // other tests starting from zero.
    void Start(int windowAtStartUp = 2)
    {
        m_app = StartApp({}, windowAtStartUp);
        ASSERT_TRUE(m_app);
    }
    // Valid after Start and until m_app is reset; neither pointer is checked.
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    std::vector<CDocument*> Drawings() { return m_app->GetDrawingTemplate()->GetDocuments(); }

    // Declared before the application and so destroyed after it. It also stays when a test resets
    // m_app and starts again, which lets a second run find the settings of the first.
    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
};

// The number at the end of an untitled title.
int UntitledNumber(const QString& title)
{
    const QString prefix = LoadQString(61443) + "-";
    EXPECT_TRUE(title.startsWith(prefix)) << title.toStdString();
    bool ok = false;
    const int n = title.mid(prefix.size()).toInt(&ok);
    EXPECT_TRUE(ok) << title.toStdString();
    return n;
}

TEST(UntitledTitles, TheCounterGrowsByOneForEveryNewDocument)
{
    // The counter belongs to the process and not to an application, so its value depends on what
    // ran before; just the steps from the first number on are fixed.
    const int first = UntitledNumber(MakeUntitledTitle());
    EXPECT_GE(first, 1);
    EXPECT_EQ(UntitledNumber(MakeUntitledTitle()), first + 1);
    EXPECT_EQ(UntitledNumber(MakeUntitledTitle()), first + 2);
}

TEST_F(Shell, NewDrawingsAreNumberedInTurnAndOpenMaximised)
{
    Start();
    CSolvaneDoc* a = m_app->NewDrawing();
    CSolvaneDoc* b = m_app->NewDrawing();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(UntitledNumber(b->GetTitle()), UntitledNumber(a->GetTitle()) + 1);
    // A title taken in between (a symbol library's) is skipped.
    const int taken = UntitledNumber(MakeUntitledTitle());
    // If the title taken above was number 5, this drawing must be number 6: the counter does not
    // go back for a number that no drawing uses.
    EXPECT_EQ(UntitledNumber(m_app->NewDrawing()->GetTitle()), taken + 1);

    CChildFrame* active = Frame().MDIGetActive();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->isMaximized());
    EXPECT_EQ(active->windowTitle(), DrawingFrameTitle(*active->GetDocument()));
    EXPECT_GE(active->GetView()->minimumWidth(), CChildFrame::kMinClientWidth);
    EXPECT_GE(active->GetView()->minimumHeight(), CChildFrame::kMinClientHeight);
    // The main window names the maximised drawing window.
    EXPECT_EQ(Frame().windowTitle(), QString("%1 - [%2]").arg(LoadQString(57344), active->windowTitle()));
}

// The program's windows show its own pictures, never the toolkit's: the
// main window the program's, a drawing window (in its corner when
// maximised) the drawings'.
TEST_F(Shell, TheWindowsShowTheProgramsOwnPictures)
{
    Start();
    ASSERT_NE(m_app->NewDrawing(), nullptr);
    CChildFrame* active = Frame().MDIGetActive();
    ASSERT_NE(active, nullptr);
    // Icons cannot be compared with each other, so both sides become images in one pixel format
    // and are compared pixel by pixel.
    const auto picture = [](const QIcon& icon) {
        return icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto file = [](int index) {
        return QImage(QString(":/images/shell-icon-%1.png").arg(index)).convertToFormat(QImage::Format_ARGB32);
    };
    ASSERT_FALSE(file(0).isNull());
    // If the two files were the same picture, the checks below would pass even with the icons
    // exchanged.
    ASSERT_NE(file(0), file(1));
    EXPECT_EQ(picture(Frame().windowIcon()), file(0));
    EXPECT_EQ(picture(active->windowIcon()), file(1));
}

TEST_F(Shell, TheWindowTitleNamesTheActiveLayerAndItsScale)
{
    Start();
    CSolvaneDoc* document = m_app->NewDrawing();
    CChildFrame* child = Frame().MDIGetActive();
    // A new drawing's first layer at the factory scale.
    EXPECT_EQ(child->windowTitle(), document->GetTitle() + " - Layer-1 - 1 : 100");
    // Without a layer the drawing's title stands alone.
    document->DeleteAllLayers();
    // The layers were changed on the document directly, so the test asks for the new title itself,
    // here and after each later change.
    child->OnUpdateFrameTitle(true);
    EXPECT_EQ(child->windowTitle(), document->GetTitle());

    document->AddLayer("Walls");
    document->AddLayer("Doors");
    // The second layer gets a scale index of its own, and the title is expected to name it because
    // the layer added last is the active one.
    document->GetLayer(1)->m_scaleIndex = 1;
    child->OnUpdateFrameTitle(true);
    CString expected;
    document->GetTitleWithLayerAndScale(expected);
    EXPECT_EQ(child->windowTitle(), CodePage::ToQString(expected));
    EXPECT_TRUE(child->windowTitle().startsWith(document->GetTitle() + " - Doors - "));

    const QString before = child->windowTitle();
    // The active layer changes and nothing else does, so a different title must come from the new
    // layer.
    document->SetActiveLayer(0);
    child->OnUpdateFrameTitle(true);
    EXPECT_NE(child->windowTitle(), before);
    EXPECT_TRUE(child->windowTitle().startsWith(document->GetTitle() + " - Walls - "));

    // A layer named in the other language's letters keeps every character
    // in the title, under either interface's code page.
    const int saved = CodePage::System();
    for (const char* name : {"\u30EC\u30A4\u30E4-1", "W\u00E4nde \u00B2"}) {
        for (int codePage : {CodePage::Western, CodePage::Japanese}) {
            SCOPED_TRACE(testing::Message() << name << " " << codePage);
            CodePage::SetSystem(codePage);
            document->GetLayer(0)->m_name = name;
            child->OnUpdateFrameTitle(true);
            // The title must hold the name as Unicode text. Had it passed through the code page,
            // the Japanese letters would be lost under Western. A failure here does not end the
            // test, so the code page is still restored.
            EXPECT_TRUE(child->windowTitle().startsWith(document->GetTitle() + " - " + QString::fromUtf8(name) + " - "))
                << child->windowTitle().toStdString();
        }
    }
    CodePage::SetSystem(saved);
}

TEST_F(Shell, StartingWithNoFileRunsTheStartUpAction)
{
    Start(0);
    EXPECT_EQ(Drawings().size(), 1u);
    // The first application must be gone before the second is started.
    m_app.reset();
    Start(2);
    EXPECT_TRUE(Drawings().empty());
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(Shell, CommandsGoToTheActiveViewDocumentAndFrameFirst)
{
    Start();
    // With no drawing open the route is just the main window and the application. A new drawing
    // puts its view, document and window in front, in that order, so they get a command first.
    EXPECT_EQ(m_app->GetRouter().Route(), (std::vector<CCmdTarget*>{&Frame(), m_app.get()}));
    CSolvaneDoc* document = m_app->NewDrawing();
    CChildFrame* child = Frame().MDIGetActive();
    ASSERT_TRUE(document && child);
    EXPECT_EQ(m_app->GetRouter().Route(),
              (std::vector<CCmdTarget*>{child->GetView(), document, child, &Frame(), m_app.get()}));
    EXPECT_EQ(GetActiveDrawingDoc(), document);
}

// The frame's handlers are gone before its base class destroys the drawing
// windows: the activations that the windows signal as they go must not reach
// the half-destroyed frame. (Under the sanitizers, a call into it is also
// reported as such.)
TEST_F(Shell, DestroyingTheMainWindowWithDrawingsOpenRunsNoHandlerOfIt)
{
    // Maximised and normal windows are both tried, since the active window is handed on
    // differently as the windows go.
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised);
        Start();
        ASSERT_TRUE(m_app->NewDrawing());
        ASSERT_TRUE(m_app->NewDrawing());
        ASSERT_TRUE(Frame().isVisible());
        if (!maximised)
            Frame().MDIGetActive()->showNormal();
        QMdiArea* area = Frame().MDIClient();
        // Kept as an address taken now, because Frame() can no longer be called once the reset
        // below is under way.
        const QObject* frame = &Frame();
        // Runs after the frame's own handler of the signal, where it has one.
        int activations = 0;
        int reachingTheFrame = 0;
        QObject watcher;
        QObject::connect(area, &QMdiArea::subWindowActivated, &watcher, [&] {
            ++activations;
            // Disconnecting returns true when it found a connection to the frame. Slots run in the
            // order they were connected, so the frame's own would have run just before this one,
            // and each such case adds 1.
            reachingTheFrame += QObject::disconnect(area, &QMdiArea::subWindowActivated, frame, nullptr);
        });
        m_app.reset();
        // Without an activation during the destruction, the zero below would prove nothing.
        EXPECT_GE(activations, 1) << "the path the test is for was not taken";
        EXPECT_EQ(reachingTheFrame, 0);
    }
}

TEST_F(Shell, CloseAllAsksForModifiedDrawingsAndStopsOnCancel)
{
    Start();
    CSolvaneDoc* a = m_app->NewDrawing();
    m_app->NewDrawing();
    // One of the two drawings is modified, so exactly one question is expected.
    a->SetModifiedFlag();

    // Cancel keeps everything open.
    m_messages.texts.clear();
    m_messages.answers = {IDCANCEL};
    m_app->OnCloseAll();
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(61699).replace("%1", a->GetTitle()));
    EXPECT_EQ(Drawings().size(), 2u);

    // Yes with no way to save fails the save: still open.
    m_app->m_writers = DrawingWriters{};
    m_messages.texts.clear();
    m_messages.answers = {IDYES};
    m_app->OnCloseAll();
    EXPECT_TRUE(m_messages.Shown(61698));
    EXPECT_EQ(Drawings().size(), 2u);

    // No closes them all.
    m_messages.answers = {IDNO};
    m_app->OnCloseAll();
    EXPECT_TRUE(Drawings().empty());
    EXPECT_TRUE(Frame().ChildFramesInZOrder().empty());
}

TEST_F(Shell, ClosingTheLastWindowOfAModifiedDrawingAsksFirst)
{
    Start();
    CSolvaneDoc* document = m_app->NewDrawing();
    document->SetModifiedFlag();
    CChildFrame* child = Frame().MDIGetActive();
    m_messages.answers = {IDCANCEL};
    // A refused close returns false and must leave the drawing in the template's list.
    EXPECT_FALSE(child->close());
    EXPECT_EQ(Drawings().size(), 1u);

    m_messages.answers = {IDNO};
    EXPECT_TRUE(child->close());
    // The closed window is deleted later through a posted event. No event loop runs here, so the
    // event is delivered by hand before the list is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Drawings().empty());
}

TEST_F(Shell, OnlyTheLastWindowOfADrawingAsks)
{
    Start();
    CSolvaneDoc* document = m_app->NewDrawing();
    document->SetModifiedFlag();
    CDocTemplate* drawings = m_app->GetDrawingTemplate();
    // Opens a second window on the same document by hand: made, registered with the template, then
    // given its first update. Without AddFrame the template would not count it, and closing it
    // could not be told from closing the last.
    auto* second = new CChildFrame(*drawings, *document, Frame(), *Frame().MDIClient());
    drawings->AddFrame(document, second);
    second->InitialUpdateFrame(document, true);
    ASSERT_EQ(drawings->GetFrames(document).size(), 2u);

    EXPECT_TRUE(second->close());
    // The drawing is modified, yet closing this window asks nothing, because the other one still
    // shows it.
    EXPECT_TRUE(m_messages.texts.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(drawings->GetFrames(document).size(), 1u);
    EXPECT_EQ(Drawings().size(), 1u);

    m_messages.answers = {IDCANCEL};
    // Now the remaining window is the last, so the question comes, and Cancel keeps the window
    // open.
    EXPECT_FALSE(static_cast<CChildFrame*>(drawings->GetFirstFrame(document))->close());
    EXPECT_EQ(m_messages.texts.size(), 1u);
}

TEST_F(Shell, SelectWindowListsTheWindowsTopmostFirstAndRestoresTheChosenOne)
{
    Start();
    CSolvaneDoc* a = m_app->NewDrawing();
    CSolvaneDoc* b = m_app->NewDrawing();
    CSolvaneDoc* c = m_app->NewDrawing();
    auto frameOf = [&](CSolvaneDoc* d) {
        return static_cast<CChildFrame*>(m_app->GetDrawingTemplate()->GetFirstFrame(d));
    };
    // The second drawing is minimised and the third brought to the front, so the list must start
    // with the third and choosing the second must restore it.
    frameOf(b)->showMinimized();
    Frame().MDIClient()->setActiveSubWindow(frameOf(c));

    CMoreWindowsDlg dialog(Frame().MDIClient(), &Frame());
    QListWidget* list = dialog.GetList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), frameOf(c)->windowTitle());
    EXPECT_EQ(list->currentRow(), 0);
    // The row is looked up by title, since the test fixes the place of the topmost window alone.
    // Untitled numbers make the titles distinct.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == frameOf(b)->windowTitle())
            list->setCurrentRow(i);
    }
    dialog.accept();
    EXPECT_EQ(Frame().MDIGetActive(), frameOf(b));
    EXPECT_FALSE(frameOf(b)->isMinimized());
    (void)a;
}

// The ribbon's item for a command, on its tab, laid out and updated.
const CRibbonBar::CItem* ShowRibbonItem(CSolvaneApp& app, UINT id)
{
    CMainFrame& frame = *app.GetMainFrame();
    // A window not yet shown gets a fixed size first, so the ribbon has a real width to lay its
    // items out in.
    if (!frame.isVisible()) {
        frame.resize(1200, 700);
        frame.show();
    }
    CRibbonBar& bar = *frame.GetRibbon();
    int tab, group, item;
    if (!bar.FindItem(id, tab, group, item))
        return nullptr;
    // GetItem is not told the tab and works on the selected one, so the tab is chosen first. The
    // layout then gives the item its rectangle, and the update its enabled and checked state.
    bar.SelectTab(tab);
    bar.Layout();
    app.GetRouter().UpdateControls();
    return bar.GetItem(group, item);
}

// A click on the ribbon's item for a command, and the posted command run.
void ClickRibbonItem(CSolvaneApp& app, UINT id)
{
    const CRibbonBar::CItem* item = ShowRibbonItem(app, id);
    ASSERT_TRUE(item) << id;
    CRibbonBar& bar = *app.GetMainFrame()->GetRibbon();
    const RECT& r = item->m_rcItem;
    // The click goes to the middle of the item: from 100 to 140 across it lands at 120. The
    // rectangle is valid because ShowRibbonItem has just laid the bar out.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    // The click posts the command and does not run it, so the events are processed first and the
    // item states refreshed after that.
    QCoreApplication::processEvents();
    app.GetRouter().UpdateControls();
}

// The window's shortcut for a command, where the ribbon or the menu bar
// carries the command itself.
QKeySequence WindowShortcut(CMainFrame& frame, UINT id)
{
    for (QAction* a : frame.actions()) {
        // An action of the window without a shortcut is passed over so that the search goes on to
        // the menus, where the first match is returned even if its shortcut is empty.
        if (ActionCommandId(a) == id && !a->shortcut().isEmpty())
            return a->shortcut();
    }
    for (QAction* menu : frame.menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction* a : menu->menu()->actions()) {
            if (ActionCommandId(a) == id)
                return a->shortcut();
        }
    }
    return {};
}

TEST_F(Shell, TheRibbonAndTheMenuBarCarryTheHandledCommandsWithTheirStates)
{
    Start();
    QMenu* file = nullptr;
    for (QAction* a : Frame().menuBar()->actions()) {
        if (a->text() == LoadQString(3000))
            file = a->menu();
    }
    ASSERT_TRUE(file);
    // Looks at the menu's own actions and not into submenus, and gives null when no action carries
    // the command.
    auto find = [](QMenu* menu, UINT id) -> QAction* {
        for (QAction* a : menu->actions()) {
            if (ActionCommandId(a) == id)
                return a;
        }
        return nullptr;
    };
    // Built commands are there, New Drawing on the ribbon with its key and
    // Close All in the menu bar; one that nothing handles stays disabled.
    const CRibbonBar::CItem* newDrawing = ShowRibbonItem(*m_app, kCmdFileNew);
    ASSERT_NE(newDrawing, nullptr);
    EXPECT_EQ(newDrawing->m_strLabel, LoadQString(3005));
    EXPECT_EQ(WindowShortcut(Frame(), kCmdFileNew), QKeySequence("Ctrl+N"));
    const CRibbonBar::CItem* selectSpecial = ShowRibbonItem(*m_app, kCmdSelectSpecial);
    ASSERT_NE(selectSpecial, nullptr);
    EXPECT_FALSE(selectSpecial->m_bEnabled);
    // Export Report belongs to the report editor, which handles it.
    EXPECT_NE(ShowRibbonItem(*m_app, kCmdExportReport), nullptr);
    ASSERT_NE(find(file, kCmdCloseAll), nullptr);

    // The menu is never opened here, so its item states are brought up to date by hand, once with
    // no drawing open and once after one is made.
    UpdateMenuItems(file, m_app->GetRouter());
    EXPECT_FALSE(find(file, kCmdCloseAll)->isEnabled());
    ClickRibbonItem(*m_app, kCmdFileNew);
    EXPECT_EQ(Drawings().size(), 1u);
    UpdateMenuItems(file, m_app->GetRouter());
    EXPECT_TRUE(find(file, kCmdCloseAll)->isEnabled());

    // A preference toggle shows its state and changes it for this run only.
    const CRibbonBar::CItem* cross = ShowRibbonItem(*m_app, kCmdCrossCursor);
    ASSERT_NE(cross, nullptr);
    // The item starts checked, so a single click has to clear it, in the same item that this
    // pointer keeps referring to.
    EXPECT_TRUE(cross->m_bChecked);
    ClickRibbonItem(*m_app, kCmdCrossCursor);
    EXPECT_FALSE(cross->m_bChecked);
    EXPECT_EQ(m_app->m_appDefaults.crossCursor, 0);
    // The fallback of 7 comes back because the key was never stored; a value written by the toggle
    // would be returned in its place.
    EXPECT_EQ(GetProfileInt("ApplicationDefaults", "CrossCursor", 7), 7);
}

TEST_F(Shell, TheToolPaletteChoosesTheDrawingToolsThatExistAndFollowsTheView)
{
    Start();
    // The interim Tools menu is gone: the palette carries the tools.
    for (QAction* a : Frame().menuBar()->actions()) {
        if (!a->menu())
            continue;
        for (QAction* item : a->menu()->actions())
            EXPECT_NE(ActionCommandId(item), UINT(kToolLine)) << a->text().toStdString();
    }
    CToolPalette* palette = Frame().GetToolPalette();
    ASSERT_NE(palette, nullptr);
    // Positions of the two buttons on the palette, not command identifiers.
    constexpr int kLineButton = 4;
    constexpr int kCircleButton = 10;
    auto click = [palette](int button) {
        // The rectangle is asked for at each click, so the middle is right for the button as it is
        // laid out then.
        const RECT r = palette->GetItemRect(button);
        QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    // Without a drawing no tool can be chosen.
    palette->UpdateButtons();
    EXPECT_FALSE(palette->IsButtonEnabled(kLineButton));

    ClickRibbonItem(*m_app, kCmdFileNew);
    ASSERT_EQ(Drawings().size(), 1u);
    palette->UpdateButtons();
    // Stops the test here if the button is still disabled, since a click on it could not choose a
    // tool.
    ASSERT_TRUE(palette->IsButtonEnabled(kLineButton));
    click(kLineButton);
    CSolvaneView* view = Frame().MDIGetActive()->GetView();
    EXPECT_EQ(view->CurrentTool(), 41004u);
    palette->UpdateButtons();
    EXPECT_TRUE(palette->IsButtonChecked(kLineButton));
    EXPECT_FALSE(palette->IsButtonChecked(kCircleButton));
    click(kCircleButton);
    EXPECT_EQ(view->CurrentTool(), 41026u);

    // A tool chosen by other means shows on its group's button.
    ASSERT_TRUE(m_app->GetRouter().Execute(kToolCentreCircle));
    palette->UpdateButtons();
    // One button stands for a group of tools: after the command the circle button carries the tool
    // chosen last, and a later click would choose that one.
    EXPECT_EQ(palette->GetButtonCommand(kCircleButton), UINT(kToolCentreCircle));
    EXPECT_TRUE(palette->IsButtonChecked(kCircleButton));
    EXPECT_FALSE(palette->IsButtonChecked(kLineButton));

    // The palette's own menu item hides and shows it.
    ASSERT_NE(Frame().GetToolPaletteFrame(), nullptr);
    // Compared with the state before, so the test holds whether or not the palette starts visible.
    const bool shown = Frame().GetToolPaletteFrame()->isVisible();
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdToolPalette));
    EXPECT_NE(Frame().GetToolPaletteFrame()->isVisible(), shown);
}

TEST_F(Shell, PlacingASymbolShowsRepeatedPasteOnItsButtonAtOnce)
{
    Start();
    CToolPalette* palette = Frame().GetToolPalette();
    ASSERT_NE(palette, nullptr);
    ClickRibbonItem(*m_app, kCmdFileNew);
    ASSERT_EQ(Drawings().size(), 1u);
    CSolvaneView* view = Frame().MDIGetActive()->GetView();
    const int button = CToolPalette::FindGroup(kToolRepeatedPaste);
    ASSERT_GE(button, 0);
    // The button must show another tool of its group at first, or the last check would pass
    // without any change.
    ASSERT_NE(palette->GetButtonCommand(button), UINT(kToolRepeatedPaste));
    // No idle update runs between: the view tells the palette itself.
    view->Clipboard().BeginPlaceSymbol(QByteArray("symbol"), false);
    // The view's tool is the placing of a symbol, while the button shows repeated paste: the
    // palette has to match one identifier to the other.
    EXPECT_EQ(view->CurrentTool(), UINT(kToolPlaceSymbol));
    EXPECT_EQ(palette->GetButtonCommand(button), UINT(kToolRepeatedPaste));
}

TEST_F(Shell, TheClipboardCommandsStandOnTheRibbonAndKeepTheirKeys)
{
    Start();
    const struct {
        UINT command;
        const char* name;
        const char* keys;
    } expected[] = {{kCmdEditCut, "Cut", "Ctrl+X"}, {kCmdEditCopy, "Copy", "Ctrl+C"}, {kCmdEditPaste, "Paste", "Ctrl+V"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        // A picture without a label on the ribbon, named in its tip.
        const CRibbonBar::CItem* item = ShowRibbonItem(*m_app, e.command);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->m_strLabel.isEmpty());
        EXPECT_EQ(ShellMenuItemText(ShellMenuItem{e.command, 0}), QString::fromLatin1(e.name));
        // The key is looked for on the window, as the ribbon items themselves carry none in this
        // check.
        EXPECT_EQ(WindowShortcut(Frame(), e.command), QKeySequence(QString::fromLatin1(e.keys)));
    }
}

TEST_F(Shell, IdleTimeUpdatesTheVisibleControlsOnce)
{
    Start();
    // The first idle call does the update and asks to be called again; the false from the next
    // lets the program rest until new events come.
    EXPECT_TRUE(m_app->OnIdle(0));
    EXPECT_FALSE(m_app->OnIdle(1));
    EXPECT_FALSE(m_app->OnIdle(2));
}

TEST_F(Shell, TheOpenDialogListsTheDrawingFormatsFirstAndAllFilesLast)
{
    Start();
    const auto DrawingFilterName = [this] {
        QString name;
        m_app->GetDrawingTemplate()->GetDocString(name, CDocTemplate::filterName);
        return name;
    };
    // The template's string holds several parts separated by line breaks, and the filter name is
    // the fourth, index 3.
    EXPECT_EQ(DrawingFilterName(), LoadQString(129).split('\n').value(3));
    const auto filters = m_app->OpenDialogFilters();
    // Names and order are both compared, because the dialog lists the filters in the order of this
    // list.
    const std::vector<std::pair<QString, QString>> expected = {
        {LoadQString(1052), "*.s55; *.vqd; *.vq60"},
        {DrawingFilterName(), "*.slf"},
        {LoadQString(131).split(QLatin1Char('\n')).value(3), "*.ssy"},
        {LoadQString(1051), "*.sls"},
        {LoadQString(1053), "*.osv"},
        {LoadQString(1054), "*.dxf"},
        {LoadQString(1055), "*.dwg"},
        {LoadQString(1056), "*.bmp"},
        {LoadQString(61442), "*.*"},
    };
    EXPECT_EQ(filters, expected);
    // Qt separates patterns by spaces and expects them in parentheses after the name, so "*.s55;
    // *.vqd" becomes "(*.s55 *.vqd)" and "*.*" becomes "(*)".
    EXPECT_EQ(QtNameFilter(LoadQString(1052), "*.s55; *.vqd; *.vq60"),
              LoadQString(1052) + " (*.s55 *.vqd *.vq60)");
    EXPECT_EQ(QtNameFilter(LoadQString(61442), "*.*"), LoadQString(61442) + " (*)");
}

// The Open dialog starts in the folder of the last file chosen in it, the
// next time and in the next run of the program alike.
TEST_F(Shell, TheOpenDialogStartsInTheFolderLastChosen)
{
    Start();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("plans"));
    const QString folder = QDir(dir.path()).filePath("plans");
    const QString path = WriteFile(QDir(folder).filePath("empty.s55"), QByteArray());
    QStringList started;
    SetModalDialogRunner([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        // The runner is asked about other modal dialogs too; those are cancelled and leave no
        // entry in the list.
        if (!files)
            return int(QDialog::Rejected);
        // The folder is noted before a file is selected, since selecting one can move the dialog
        // there. The canonical form removes symbolic links, which the path of a temporary folder
        // may contain.
        started.append(QFileInfo(files->directory().absolutePath()).canonicalFilePath());
        files->selectFile(path);
        return int(QDialog::Accepted);
    });
    m_app->GetRouter().Execute(kCmdFileOpen);   // an empty file: a message
    m_app->GetRouter().Execute(kCmdFileOpen);
    // The application is ended and started again over the same profile, so the third dialog can
    // know the folder just from the saved settings.
    m_app.reset();
    Start();
    m_app->GetRouter().Execute(kCmdFileOpen);
    // The runner refers to local variables of this test, so it is removed before they go out of
    // scope.
    SetModalDialogRunner({});
    const QString expected = QFileInfo(folder).canonicalFilePath();
    ASSERT_EQ(started.size(), 3);
    // The first entry is not checked, because no file had been chosen before it.
    EXPECT_EQ(started[1], expected);
    EXPECT_EQ(started[2], expected);
}

// Window > Cascade stacks the drawing windows a title bar apart, each
// keeping most of the drawing area; the window in front stays in front.
TEST_F(Shell, CascadeStacksTheDrawingWindowsLarge)
{
    Start();
    // The windows need a real area to be arranged in, so the main window is sized and shown before
    // the drawings are made.
    Frame().resize(1400, 1000);
    Frame().show();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(m_app->NewDrawing(), nullptr);
    QCoreApplication::processEvents();
    QMdiArea* area = Frame().MDIClient();
    // New drawings open maximised; the one in front now must still be active and on top after the
    // cascade.
    QMdiSubWindow* front = area->activeSubWindow();
    ASSERT_NE(front, nullptr);
    m_app->GetRouter().Execute(kCmdWindowCascade);
    QCoreApplication::processEvents();
    const QSize room = area->viewport()->size();
    // Stacking order runs from the bottom window to the topmost, so the corners collected below
    // should move right from one to the next and the last window should be the front one.
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
    ASSERT_GE(windows.size(), 3);
    std::vector<QPoint> corners;
    for (const QMdiSubWindow* window : windows) {
        EXPECT_FALSE(window->isMaximized());
        // Two thirds of the area at least: in an area 1200 wide, a window must be 800 or wider.
        EXPECT_GE(window->width(), room.width() * 2 / 3);
        EXPECT_GE(window->height(), room.height() * 2 / 3);
        EXPECT_LE(window->geometry().right(), room.width());
        EXPECT_LE(window->geometry().bottom(), room.height());
        corners.push_back(window->pos());
    }
    for (size_t i = 1; i < corners.size(); ++i)
        EXPECT_GT(corners[i].x(), corners[i - 1].x());
    EXPECT_EQ(area->activeSubWindow(), front);
    EXPECT_EQ(windows.back(), front);
}

// Choosing a drawing tool puts its own prompt in the status bar, in place
// of the help of whatever was pointed at before.
TEST_F(Shell, ChoosingAToolShowsItsPromptInTheStatusBar)
{
    Start();
    ASSERT_NE(m_app->NewDrawing(), nullptr);
    QCoreApplication::processEvents();
    for (const UINT tool : {kToolParallelLine, kToolParallelPolygon, kToolCentreArc, kToolThreePointArc}) {
        SCOPED_TRACE(tool);
        // An old message is set before each tool, so a prompt left there by the tool before cannot
        // pass for a new one.
        Frame().statusBar()->showMessage(QStringLiteral("Saves the drawing."));
        ASSERT_TRUE(m_app->GetRouter().Execute(tool));
        // The tool's string has the prompt before its first line break; what follows is not part
        // of the status text.
        const QString prompt = LoadQString(tool).section('\n', 0, 0);
        // An empty prompt would equal a cleared status bar, so the text must exist before the two
        // are compared.
        EXPECT_FALSE(prompt.isEmpty());
        EXPECT_EQ(Frame().statusBar()->currentMessage(), prompt);
    }
}

}  // namespace
