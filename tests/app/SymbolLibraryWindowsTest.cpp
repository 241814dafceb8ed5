// Symbol libraries in the application: New Symbol Library opens an untitled
// library window, .ssy files open (an empty one as an empty library) and
// save, the library window and its tool window take each other's place
// without losing the library, and closing the last window of a changed
// library asks first.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/MoreWindowsDlg.h"
#include "app/SolvaneApp.h"
#include "app/SymbolFrame.h"
#include "app/SymbolTemplate.h"
#include "app/SymbolToolFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "library/SymbolLibraryDoc.h"
#include "library/SymbolLibraryView.h"
#include "library/SymbolToolView.h"
#include "model/VQLineShape.h"
#include "platform/CommandRouter.h"
#include "platform/ModalDialog.h"
#include "view/SolvaneView.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class SymbolLibraryWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousRunner = SetModalDialogRunner([this](QDialog& dialog) {
            ++m_dialogs;
            return int(QDialog::Rejected);
        });
        m_app = StartApp({}, 2);
        ASSERT_TRUE(m_app);
        Frame().resize(1200, 800);
        Frame().show();
    }
    void TearDown() override
    {
        m_app.reset();
        SetModalDialogRunner(m_previousRunner);
    }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CSymbolTemplate& Template() { return *m_app->GetSymbolTemplate(); }
    void Idle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_app->GetRouter().UpdateControls();
    }
    CSymbolLibraryDoc* OnlyLibrary()
    {
        const auto& docs = Template().GetDocuments();
        return docs.size() == 1 ? static_cast<CSymbolLibraryDoc*>(docs.front()) : nullptr;
    }

    std::unique_ptr<CSolvaneApp> m_app;
    ModalDialogRunner m_previousRunner;
    int m_dialogs = 0;
    MessageRecorder m_messages;
};

TEST_F(SymbolLibraryWindows, NewSymbolLibraryOpensAnUntitledLibraryWindow)
{
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdNewSymbolLibrary));
    Idle();
    CSymbolLibraryDoc* library = OnlyLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->m_symbols.empty());
    EXPECT_TRUE(library->GetTitle().startsWith(QStringLiteral("Untitled-")));
    auto* frame = dynamic_cast<CSymbolFrame*>(Frame().MDIGetActiveFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), library->GetTitle());
    EXPECT_TRUE(frame->isVisible());
    // The commands of the library window are offered where they work.
    CCmdUI save(kCmdFileSave);
    m_app->GetRouter().RouteUpdate(save);
    EXPECT_TRUE(save.m_bEnabled);
    CCmdUI revert(kCmdRevert);
    m_app->GetRouter().RouteUpdate(revert);
    EXPECT_FALSE(revert.m_bEnabled);
    // An untitled library saves through the Save As dialog.
    EXPECT_TRUE(m_app->GetRouter().Execute(kCmdFileSave));
    EXPECT_EQ(m_dialogs, 1);
}

// A library window opens whole inside the drawing area, its title bar on
// the screen, over the drawing behind it, which keeps its state; Select
// Window lists it with the drawings.
TEST_F(SymbolLibraryWindows, ALibraryWindowOpensInsideTheAreaAndLeavesTheDrawingBehindAsItWas)
{
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdFileNew));
    Idle();
    QMdiArea* area = Frame().MDIClient();
    QMdiSubWindow* drawing = area->activeSubWindow();
    ASSERT_NE(drawing, nullptr);
    drawing->showMaximized();
    Idle();
    ASSERT_TRUE(drawing->isMaximized());
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdNewSymbolLibrary));
    Idle();
    auto* library = dynamic_cast<CSymbolFrame*>(area->activeSubWindow());
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(drawing->isMaximized());
    EXPECT_FALSE(library->isMaximized());
    // Its title bar inside the area; the whole window where it fits.
    const QRect inside = area->viewport()->rect();
    const QRect placed = library->geometry();
    EXPECT_GE(placed.top(), inside.top());
    EXPECT_GE(placed.left(), inside.left());
    if (placed.height() <= inside.height()) {
        EXPECT_LE(placed.bottom(), inside.bottom());
    }
    if (placed.width() <= inside.width()) {
        EXPECT_LE(placed.right(), inside.right());
    }

    CMoreWindowsDlg dialog(Frame().MDIClient(), &Frame());
    QListWidget* list = dialog.GetList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), library->windowTitle());
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->item(1)->text(), drawing->windowTitle());
    list->setCurrentRow(1);
    dialog.accept();
    EXPECT_EQ(area->activeSubWindow(), drawing);
    list->setCurrentRow(0);
    dialog.ActivateSelected();
    EXPECT_EQ(area->activeSubWindow(), library);
}

TEST_F(SymbolLibraryWindows, LibraryFilesOpenAndSave)
{
    QTemporaryDir dir;
    // An empty file is a library without symbols.
    const QString empty = WriteFile(dir.filePath(QStringLiteral("empty.ssy")), QByteArray());
    ASSERT_NE(m_app->OpenDocumentFile(empty), nullptr);
    Idle();
    ASSERT_NE(OnlyLibrary(), nullptr);
    EXPECT_EQ(OnlyLibrary()->GetTitle(), QStringLiteral("empty.ssy"));
    Template().CloseAllDocuments();

    CSymbolLibraryDoc source;
    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{100 << 16, 50 << 16}, 0);
    line->SetInfo("Wall", "", "", "", "");
    line->UpdateExtents();
    source.m_symbols.push_back(new CSymLibEntry(line, 72, 4));
    const QString path = WriteFile(dir.filePath(QStringLiteral("walls.ssy")), source.SaveBytes());
    CSymbolLibraryDoc* library = static_cast<CSymbolLibraryDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(library, nullptr);
    Idle();
    auto* frame = dynamic_cast<CSymbolFrame*>(Frame().MDIGetActiveFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetView()->GetList()->count(), 1);
    EXPECT_EQ(frame->GetView()->GetList()->item(0)->text(), QStringLiteral("Wall"));
    // Opening it again brings the same library forward.
    EXPECT_EQ(m_app->OpenDocumentFile(path), library);

    // Renamed and saved in place with Save.
    frame->GetView()->GetField(0)->setText(QStringLiteral("Door"));
    frame->GetView()->OnRename();
    ASSERT_TRUE(library->IsModified());
    EXPECT_TRUE(m_app->GetRouter().Execute(kCmdFileSave));
    EXPECT_FALSE(library->IsModified());
    CSymbolLibraryDoc reread;
    FileProblem problem;
    ASSERT_TRUE(reread.OpenFile(path, problem));
    CString f[5];
    reread.m_symbols.at(0)->m_pObject->GetInfo(f[0], f[1], f[2], f[3], f[4]);
    EXPECT_EQ(std::string(f[0]), "Door");

    // A damaged file is refused with its message and opens nothing.
    const QString damaged = WriteFile(dir.filePath(QStringLiteral("damaged.ssy")), QByteArray("\x02\0\0\0\x05\0", 6));
    const size_t shown = m_messages.texts.size();
    EXPECT_EQ(m_app->OpenDocumentFile(damaged), nullptr);
    EXPECT_EQ(m_messages.texts.size(), shown + 1);
    EXPECT_EQ(Template().GetDocuments().size(), 1u);
}

TEST_F(SymbolLibraryWindows, TheToolWindowAndTheLibraryWindowTakeEachOthersPlace)
{
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdFileNew));
    Idle();
    CSolvaneView* drawingView = Frame().MDIGetActive()->GetView();
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdNewSymbolLibrary));
    Idle();
    CSymbolLibraryDoc* library = OnlyLibrary();
    ASSERT_NE(library, nullptr);
    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{100 << 16, 50 << 16}, 0);
    line->UpdateExtents();
    library->m_symbols.push_back(new CSymLibEntry(line, 72, 4));
    library->SetModifiedFlag(true);
    auto* frame = dynamic_cast<CSymbolFrame*>(Frame().MDIGetActiveFrame());
    ASSERT_NE(frame, nullptr);
    frame->GetView()->RefreshSymbolList(true);

    QTest::mouseClick(frame->GetView()->GetToolWindowButton(), Qt::LeftButton);
    Idle();
    std::vector<CFrameWnd*> frames = Template().GetFrames(library);
    ASSERT_EQ(frames.size(), 1u);
    auto* tool = dynamic_cast<CSymbolToolFrame*>(frames[0]);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->windowTitle(), library->GetTitle());
    EXPECT_EQ(tool->GetView()->GetCombo()->count(), 1);
    EXPECT_EQ(m_messages.texts.size(), 0u);   // the library was not closed

    // Place goes to the drawing window that is active.
    ASSERT_TRUE(tool->GetView()->OnPlace());
    EXPECT_EQ(drawingView->CurrentTool(), UINT(kToolPlaceSymbol));

    QTest::mouseClick(tool->GetView()->GetLibraryWindowButton(), Qt::LeftButton);
    Idle();
    frames = Template().GetFrames(library);
    ASSERT_EQ(frames.size(), 1u);
    frame = dynamic_cast<CSymbolFrame*>(frames[0]);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetView()->GetList()->count(), 1);

    // Closing the last window of the changed library asks; Cancel keeps it.
    m_messages.answers.push_back(IDCANCEL);
    frame->close();
    Idle();
    EXPECT_EQ(m_messages.texts.size(), 1u);
    ASSERT_EQ(OnlyLibrary(), library);
    m_messages.answers.push_back(IDNO);
    frame->close();
    Idle();
    EXPECT_TRUE(Template().GetDocuments().empty());
}

} // namespace
