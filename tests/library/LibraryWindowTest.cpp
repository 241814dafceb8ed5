// The Library window through scripted mouse and keys: the grid's layout,
// selection, renaming, deleting, search and size slider, the tree, the
// footer's menu, the main view's grip, and the New and Open Library
// pickers.

#include "LibraryTestSupport.h"

#include "widgets/SearchBox.h"
#include "ids/LibraryIds.h"
#include "library/FolderFunctions.h"
#include "library/Library.h"
#include "library/LibraryDoc.h"
#include "library/LibraryFolderDlg.h"
#include "library/LibraryFooter.h"
#include "library/LibraryFrame.h"
#include "library/LibraryListView.h"
#include "library/LibraryLoader.h"
#include "library/LibraryMainView.h"
#include "library/LibrarySplitView.h"
#include "library/LibraryTreeView.h"
#include "library/ListEditBox.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QTreeView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <deque>

using namespace librarytest;

namespace {

// Message boxes answered from a script and recorded.
class Messages {
public:
    // The handler captures this object's address, so the object has to stay where it is until the
    // destructor has put the earlier handler back.
    Messages()
    {
        m_previous = SetMessageBoxHandler([this](const QString& text, UINT type) {
            texts.push_back(text);
            // Scripted answers are used front first, one a box. Once they run out, a box with just
            // an OK button gets IDOK and other boxes get IDNO, so a question the test did not
            // foresee is declined.
            if (!answers.empty()) {
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            }
            return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDNO;
        });
    }
    ~Messages() { SetMessageBoxHandler(m_previous); }
    std::vector<QString> texts;
    std::deque<int> answers;

private:
    MessageBoxHandler m_previous;
};

// Gives a test a temporary folder with "settings" and "root" in it, a document over both, and
// scripted message boxes. Members go in reverse order: the message handler is put back first, then
// the document goes, and the temporary folder is removed last.
class LibraryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the bodies can count on the
        // folders being there.
        ASSERT_TRUE(m_dir.isValid());
        MakeFolder(Path("settings"));
        MakeFolder(Path("root"));
        m_doc.SetFolders(Path("settings"), Path("root"));
    }
    std::string Path(const std::string& name) const { return Str(m_dir.path()) + "/" + name; }

    // A library of count items named "Item 00" .. in the root.
    std::string Library(int count, int thumbWidth = 300, int thumbHeight = 150)
    {
        // Item i gets Id(i + 1), so the item at position 1 has the folder Id(2). The two-digit
        // names sort in the order of their numbers up to 99. The items have no drawing file, just
        // a name and a thumbnail.
        const std::string lib = Path("root/Furniture.quorlibrary");
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Item %02d", i);
            MakeItem(lib, Id(i + 1), name, thumbWidth, thumbHeight, false);
        }
        return lib;
    }

    // A grid on its own whose viewport is width x height, showing the folder.
    std::unique_ptr<CLibraryListView> Grid(const std::string& folder, int width, int height = 400)
    {
        // The grid keeps to the fixture's m_doc, so a test must let go of it before the fixture
        // ends; a local unique_ptr does.
        auto grid = std::make_unique<CLibraryListView>(m_doc);
        // The first size is a rough one. Once the widget is shown, the difference between widget
        // and viewport is known, and the second resize adds it so that the viewport comes out at
        // exactly width x height.
        grid->resize(width + 50, height + 50);
        grid->show();
        QCoreApplication::processEvents();
        grid->resize(width + grid->width() - grid->viewport()->width(),
                     height + grid->height() - grid->viewport()->height());
        grid->SetLibrary(folder);
        // Loading ends through the event loop, so the wait has to come before the layout is
        // computed and before a test touches the items.
        EXPECT_TRUE(WaitFor([&] { return !grid->IsBusy(); }));
        grid->RecalcLayout();
        return grid;
    }

    // Cell rectangles are in the coordinates of the whole scrolled content, while mouse events and
    // grabbed pictures use the viewport's; taking off the scroll bar's value turns one into the
    // other.
    QPoint CentreOf(const CLibraryListView& grid, const RECT& r) const
    {
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 - grid.verticalScrollBar()->value());
    }
    // The position counts the items now shown, after search and deletion, and must exist. The cell
    // must also lie inside the viewport, since nothing is scrolled into view here.
    void Click(CLibraryListView& grid, int position, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, keys,
                          CentreOf(grid, grid.GetLibrary()->GetItem(position)->m_cellRect));
    }

    QTemporaryDir m_dir;
    CLibraryDoc m_doc;
    Messages m_messages;
};

TEST_F(LibraryWindow, GridColumnsAndGaps)
{
    // The figures fit a 3 pixel margin at each side and cells 89 wide. At 400, 394 - 4 * 89 = 38
    // is shared by three gaps, 12 each rounded down. At 94 just 88 is left, too little for one
    // cell. At 800 two items make two columns, and 794 - 178 = 616 is the single gap.
    const struct {
        int width;
        int items;
        int columns;
        int gap;
    } cases[] = {{400, 6, 4, 12}, {94, 6, 0, 0}, {800, 2, 2, 616}, {100, 6, 1, 0}};
    const std::string lib = Library(6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The case with two items has a library of its own under "two", opened through the folder
        // above it. A further case with another number of items would share that folder and find
        // these items in it.
        const std::string folder = c.items == 6 ? lib : Path("two");
        if (c.items != 6) {
            for (int i = 0; i < c.items; ++i)
                MakeItem(Path("two/Two.quorlibrary"), Id(i + 50), "x", 10, 10, false);
        }
        auto grid = Grid(folder, c.width);
        EXPECT_EQ(grid->GetColumnCount(), c.columns);
        if (c.columns > 0) {
            EXPECT_EQ(grid->GetGap(), c.gap);
            // The second cell lies one cell and one gap right of the first.
            if (c.columns > 1) {
                const RECT& second = grid->GetLibrary()->GetItem(1)->m_cellRect;
                EXPECT_EQ(second.left, 3 + 89 + c.gap);
            }
        }
    }
}

TEST_F(LibraryWindow, CellScaleAndThumbnailPlace)
{
    auto grid = Grid(Library(3), 400);
    // The sizes fit a straight line from 89 x 43 to 267 x 130, rounded down: halfway, the height
    // is 43 + 87 / 2 = 86.5, which gives 86.
    const struct {
        double t;
        SIZE cell;
    } cases[] = {{0, {89, 43}}, {0.5, {178, 86}}, {1, {267, 130}}};
    for (const auto& c : cases) {
        grid->SetCellScale(c.t, true);
        EXPECT_EQ(grid->GetCellSize(), c.cell) << c.t;
    }
    // A 300 x 150 thumbnail in an 89 x 43 cell: 86 x 43, one pixel in.
    grid->SetCellScale(0, true);
    // The picture is twice as wide as high, so the cell's height of 43 limits it to a width of 86.
    // Of the 3 pixels left over, 1 goes to the left: 3 + 1 = 4, and 4 + 86 = 90. The label takes
    // the 20 pixels below the cell.
    const CLibraryItem* item = grid->GetLibrary()->GetItem(0);
    EXPECT_EQ(item->m_cellRect, (RECT{3, 3, 92, 46}));
    EXPECT_EQ(item->m_imageRect, (RECT{4, 3, 90, 46}));
    EXPECT_EQ(item->m_labelRect, (RECT{3, 46, 92, 66}));
}

TEST_F(LibraryWindow, ClicksSelectWithShiftAndCtrl)
{
    auto grid = Grid(Library(8), 400);
    // A plain click sets the anchor, and a Shift click selects from the anchor to the item
    // clicked, both ends included.
    Click(*grid, 2);
    Click(*grid, 5, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelection(), (std::vector<int>{2, 3, 4, 5}));

    // Empty space (the gap right of the last column): nothing, anchor -1.
    const QPoint empty(40, 300);   // below the two rows
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(grid->GetSelection().empty());
    EXPECT_EQ(grid->GetAnchor(), -1);
    // With no anchor a Shift click has no range to select. It leaves the selection empty but sets
    // the anchor to the item clicked.
    Click(*grid, 3, Qt::ShiftModifier);
    EXPECT_TRUE(grid->GetSelection().empty());
    EXPECT_EQ(grid->GetAnchor(), 3);

    Click(*grid, 2);
    // Shift on empty space selects from the first item up to the anchor, which the click before
    // set to 2.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, empty);
    EXPECT_EQ(grid->GetSelection(), (std::vector<int>{0, 1, 2}));

    // A Ctrl click adds the position to the end of the list and does not take it out again, so 6
    // stands there twice. Code that walks the selection has to expect a repeated position.
    Click(*grid, 6, Qt::ControlModifier);
    Click(*grid, 6, Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelection(), (std::vector<int>{0, 1, 2, 6, 6}));
    EXPECT_EQ(grid->GetSingleSelection(), -1);
    Click(*grid, 7);
    EXPECT_EQ(grid->GetSingleSelection(), 7);
}

TEST_F(LibraryWindow, ThumbnailsArriveAndShowInTheirPlace)
{
    auto grid = Grid(Library(3, 300, 150), 400);
    const CLibraryItem* item = grid->GetLibrary()->GetItem(1);
    // The grid is painted once before the wait. FindDecodedThumbnail answers null until the
    // decoded picture is there, so the test polls it while events run.
    grid->viewport()->repaint();
    ASSERT_TRUE(WaitFor([&] { return grid->FindDecodedThumbnail(item->m_id) != nullptr; }));
    // Decoded at the size shown, not the size stored.
    EXPECT_EQ(grid->FindDecodedThumbnail(item->m_id)->size(), QSize(86, 43));
    const QImage shown = grid->viewport()->grab().toImage();
    // The point is in widget units and pixel() takes device pixels; the two agree at a device
    // pixel ratio of 1.
    const QRgb centre = shown.pixel(CentreOf(*grid, item->m_imageRect));
    // JPEG does not keep colours exactly, so the red of the thumbnail is checked by limits and not
    // by an equal value.
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qBlue(centre), 60);
    // The name below it, in the cell's strip.
    EXPECT_EQ(shown.pixel(2, 2), QColor(Qt::white).rgb());
}

TEST_F(LibraryWindow, RenameInPlaceWritesTheNameFile)
{
    auto grid = Grid(Library(3), 400);
    CLibraryItem* item = grid->GetLibrary()->GetItem(1);
    // A click on the label, not on the picture, opens the edit box over the name; it also selects
    // the item.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CentreOf(*grid, item->m_labelRect));
    CListEditBox* edit = grid->GetEditBox();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("Item 01"));
    EXPECT_EQ(grid->GetSelection(), std::vector<int>{1});
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Sofa "));
    // The letter goes in by insert() because it is not a plain key of the keyboard that keyClicks
    // imitates.
    edit->insert(QStringLiteral("\u00E9"));   // typed through an input method
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    // Names are held as UTF-8: U+00E9 becomes the two bytes C3 A9. The name file holds those same
    // bytes with no line end after them.
    EXPECT_EQ(item->GetName(), "Sofa \xC3\xA9");
    EXPECT_EQ(ReadBytes(item->NameFilePath()), QByteArray("Sofa \xC3\xA9"));

    // A click elsewhere in the grid commits too, and so does an empty name.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CentreOf(*grid, item->m_labelRect));
    ASSERT_TRUE(edit->isVisible());
    // An empty text is a valid name: the click on another item commits it, the file becomes empty
    // and no message appears.
    edit->clear();
    Click(*grid, 0);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(ReadBytes(item->NameFilePath()), QByteArray(""));
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(LibraryWindow, ARenameOfAnItemWhoseFolderWentSaysSo)
{
    auto grid = Grid(Library(2), 400);
    CLibraryItem* item = grid->GetLibrary()->GetItem(0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CentreOf(*grid, item->m_labelRect));
    // The folder goes while the edit box is open, so the commit below has a new name but no place
    // to write it.
    ASSERT_TRUE(DeleteFolderTree(item->m_folder));
    // The message is expected to name the item by this new text, not by its old name "Item 00".
    grid->GetEditBox()->setText(QStringLiteral("Lost"));
    grid->CommitRename();
    ASSERT_EQ(m_messages.texts.size(), 1u);
    // Named as the user called it.
    EXPECT_TRUE(m_messages.texts[0].startsWith(LoadQString(kStrNamedItemFolderMissing).replace("%1", "Lost")))
        << m_messages.texts[0].toStdString();
}

TEST_F(LibraryWindow, DeleteAsksAndDeletesTheSelectedItems)
{
    const std::string lib = Library(4);
    auto grid = Grid(lib, 400);
    Click(*grid, 1);
    Click(*grid, 2, Qt::ControlModifier);
    // First the question is answered with No, which must leave the four items alone; the same
    // selection is still there for the second Delete.
    m_messages.answers = {IDNO};
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(kStrDeleteItemsQuestion));
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 4);

    m_messages.answers = {IDYES};
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 2);
    EXPECT_TRUE(grid->GetSelection().empty());
    // Positions 1 and 2 were made with Id(2) and Id(3). With them gone from disk and list, "Item
    // 03" moves up from position 3 to position 1.
    EXPECT_FALSE(PathExists(lib + "/QuorLibrary_Items/" + Id(2)));
    EXPECT_FALSE(PathExists(lib + "/QuorLibrary_Items/" + Id(3)));
    EXPECT_EQ(grid->GetLibrary()->GetItem(1)->GetName(), "Item 03");
}

TEST_F(LibraryWindow, HandlersKeepOffALibraryThatIsLoading)
{
    const std::string lib = Library(3);
    auto grid = Grid(lib, 400);
    // An item is selected before the new load starts, so Delete would have something to work on if
    // the old selection lived on.
    Click(*grid, 0);
    // The hook below refers to these three locals, which are destroyed before the grid. No load
    // may start after the last wait in this test, or the hook would use them when they are gone.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // Holds the load back until the test opens the gate. The test's own thread opens it further
    // down, so the hook has to run on another thread; on this one it would wait for ever.
    grid->GetLoader().m_beforeLoad = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return open; });
    };
    grid->SetLibrary(Path("root"));
    EXPECT_TRUE(grid->IsBusy());
    EXPECT_FALSE(grid->HasLibrary());
    // The point lies inside the first cell of a loaded grid, so the click would select an item if
    // the handlers did not hold back. The calls that follow try deleting, renaming and searching
    // in the same state.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_TRUE(grid->GetSelection().empty());
    grid->BeginRename();
    grid->OnSearchTextChanged();
    EXPECT_FALSE(grid->GetEditBox()->isVisible());
    EXPECT_TRUE(m_messages.texts.empty());
    // "Loading..." in the middle: some ink on white.
    const QImage loading = grid->viewport()->grab().toImage();
    int ink = 0;
    // Counts dark pixels in the 20 rows around the middle. The comparison adds 1 for a pixel
    // darker than half grey and 0 otherwise.
    for (int y = loading.height() / 2 - 10; y < loading.height() / 2 + 10; ++y)
        for (int x = 0; x < loading.width(); ++x)
            ink += qGray(loading.pixel(x, y)) < 128;
    EXPECT_GT(ink, 0);
    {
        // The flag changes under the mutex the hook waits with, so the wake-up cannot fall between
        // its test of the flag and its sleep. The block frees the mutex before the notify.
        std::lock_guard<std::mutex> hold(mutex);
        open = true;
    }
    changed.notify_all();
    ASSERT_TRUE(WaitFor([&] { return !grid->IsBusy(); }));
    EXPECT_EQ(grid->GetLibrary()->GetFolder(), Path("root"));
    // The folder opened is the root, one above the library; the three items are found through the
    // library inside it.
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 3);
}

// Adds the whole Library window. The frame goes before the base fixture's members, so the folders
// and the message handler are still there while it closes.
class LibraryFrameWindow : public LibraryWindow {
protected:
    // Makes the frame at the first call, so a test first creates its folders and lists its
    // libraries and then asks for the frame. The frame owns a second document over the same
    // folders: what m_doc listed earlier reaches it through the settings folder, and later changes
    // have to be checked with GetDocument().
    CLibraryFrame& Frame()
    {
        if (!m_frame) {
            auto doc = std::make_unique<CLibraryDoc>();
            doc->SetFolders(Path("settings"), Path("root"));
            m_frame = std::make_unique<CLibraryFrame>(std::move(doc));
            m_frame->ShowWindow();
            m_frame->resize(400, 600);
            EXPECT_TRUE(WaitFor([&] { return !m_frame->GetListView()->IsBusy(); }));
        }
        return *m_frame;
    }
    std::unique_ptr<CLibraryFrame> m_frame;
};

TEST_F(LibraryFrameWindow, SearchAndSliderComeFromTheFooter)
{
    Library(5);
    MakeItem(Path("root/Furniture.quorlibrary"), Id(9), "Cabinet", 40, 20, false);
    CLibraryListView* grid = Frame().GetListView();
    CLibraryFooter* footer = Frame().GetFooter();
    EXPECT_EQ(footer->GetCountLabel()->text(), QStringLiteral("6 Items"));
    Click(*grid, 0);
    // The text is matched without regard to case, so "cAb" finds "Cabinet" alone. The selection is
    // emptied, as positions in the filtered list mean other items.
    QTest::keyClicks(footer->GetSearchBox(), QStringLiteral("cAb"));
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 1);
    EXPECT_TRUE(grid->GetSelection().empty());
    EXPECT_EQ(footer->GetCountLabel()->text(), QStringLiteral("1 Items"));
    footer->GetSearchBox()->clear();
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 6);

    // Dragging the thumb sizes the cells; a click on the track does not
    // move it and sends nothing.
    QSlider* slider = footer->GetSlider();
    // Qt reports a slider as moved by the user when its position changes while the thumb is down,
    // so the drag is imitated by this flag and not by setValue. Position 50 gives the half scale,
    // 178 x 86.
    slider->setSliderDown(true);
    slider->setSliderPosition(50);
    EXPECT_EQ(grid->GetCellSize(), (SIZE{178, 86}));
    slider->setSliderPosition(100);
    slider->setSliderDown(false);
    EXPECT_EQ(grid->GetCellSize(), (SIZE{267, 130}));
    slider->setSliderDown(true);
    slider->setSliderPosition(0);
    slider->setSliderDown(false);
    // The thumb stands at the left end, so a point 4 pixels from the right edge is on the bare
    // track.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 4, slider->height() / 2));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(grid->GetCellSize(), (SIZE{89, 43}));
}

TEST_F(LibraryFrameWindow, TreeShowsTheRootAndTheListedLibraries)
{
    MakeFolder(Path("root/Sets/Tables.quorlibrary/QuorLibrary_Items"));
    MakeItem(Path("Chairs.quorlibrary"), Id(1), "Chair", 10, 10, false);
    MakeFolder(Path("Collection/Lamps.quorlibrary/QuorLibrary_Items"));
    MakeFolder(Path("Collection/Deeper/Inner"));
    // Both are listed before the first call of Frame(), which reads the list when it makes its
    // document.
    m_doc.AddLibrary(Path("Chairs.quorlibrary"));
    m_doc.AddLibrary(Path("Collection"));

    CLibraryTreeView* tree = Frame().GetTreeView();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), LoadQString(kStrLibraryRootNode));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* sets = root->child(0);
    EXPECT_EQ(sets->text(0), QStringLiteral("Sets"));
    sets->setExpanded(true);
    ASSERT_EQ(sets->childCount(), 1);
    // The tree leaves the .quorlibrary ending off the name it shows.
    EXPECT_EQ(sets->child(0)->text(0), QStringLiteral("Tables"));

    QTreeWidgetItem* chairs = tree->topLevelItem(1);
    EXPECT_EQ(chairs->text(0), QStringLiteral("Chairs"));
    // The items folder inside a library gets no node, so a library is a leaf of the tree.
    EXPECT_EQ(chairs->childCount(), 0);
    QTreeWidgetItem* collection = tree->topLevelItem(2);
    ASSERT_EQ(collection->childCount(), 2);
    EXPECT_EQ(collection->child(0)->text(0), QStringLiteral("Deeper"));
    EXPECT_EQ(collection->child(1)->text(0), QStringLiteral("Lamps"));
    EXPECT_EQ(collection->child(1)->childCount(), 0);

    // A click on a node shows its folder in the grid.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(chairs).center());
    EXPECT_EQ(tree->currentItem(), chairs);
    // The requested folder is set as soon as the node is clicked, ahead of the load, so it can be
    // checked before the wait.
    EXPECT_EQ(Frame().GetListView()->GetRequestedFolder(), Path("Chairs.quorlibrary"));
    // The index counts the listed libraries without the root node: top-level node 1 is library 0.
    EXPECT_EQ(Frame().GetDocument().GetSelectedIndex(), 0);
    ASSERT_TRUE(WaitFor([&] { return !Frame().GetListView()->IsBusy(); }));
    EXPECT_EQ(Frame().GetListView()->GetLibrary()->GetCount(), 1);
}

TEST_F(LibraryFrameWindow, DeleteTakesAListedLibraryOffTheListOnly)
{
    MakeFolder(Path("root/Sub"));
    MakeFolder(Path("Chairs.quorlibrary/QuorLibrary_Items"));
    m_doc.AddLibrary(Path("Chairs.quorlibrary"));
    CLibraryTreeView* tree = Frame().GetTreeView();
    // The root node and a sub-folder's node are not affected.
    for (QTreeWidgetItem* node : {tree->topLevelItem(0), tree->topLevelItem(0)->child(0)}) {
        // Two top-level nodes, the root and Chairs, must remain after Delete on the root and on
        // its sub-folder.
        tree->setCurrentItem(node);
        QTest::keyClick(tree, Qt::Key_Delete);
        EXPECT_EQ(tree->topLevelItemCount(), 2);
    }
    tree->setCurrentItem(tree->topLevelItem(1));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(Frame().GetDocument().GetLibraryCount(), 0);
    // Taking the library off the list rewrites the settings file, here to nothing, but leaves the
    // folder on disk. The grid goes back to the root because the folder it would show is no longer
    // listed.
    EXPECT_TRUE(ReadBytes(Path("settings/Library.txt")).isEmpty());
    EXPECT_TRUE(IsDirectory(Path("Chairs.quorlibrary")));
    EXPECT_EQ(Frame().GetListView()->GetRequestedFolder(), Path("root"));
}

TEST_F(LibraryFrameWindow, FooterMenuRunsTheFramesCommands)
{
    Library(2);
    QMenu* menu = Frame().GetFooter()->GetMenu();
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), LoadQString(kStrMenuNewLibrary));
    EXPECT_TRUE(actions[2]->isSeparator());
    // Rename Item needs one selected item.
    EXPECT_FALSE(actions[3]->isEnabled());
    Click(*Frame().GetListView(), 1);
    // GetMenu() brings the enabled states up to date for the current selection. It keeps the same
    // actions, so the list fetched earlier still holds.
    menu = Frame().GetFooter()->GetMenu();
    ASSERT_TRUE(actions[3]->isEnabled());
    actions[3]->trigger();
    EXPECT_TRUE(Frame().GetListView()->GetEditBox()->isVisible());
    EXPECT_EQ(Frame().GetListView()->GetEditBox()->text(), QStringLiteral("Item 01"));

    // A click soon after the menu closed does not open it again.
    int shown = 0;
    // The menu runs its own event loop while it is open. The timer closes it from inside that
    // loop; without it OnMenuButton would not return.
    QObject::connect(menu, &QMenu::aboutToShow, [&] {
        ++shown;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    Frame().GetFooter()->OnMenuButton();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(Frame().GetFooter()->IsMenuButtonPressed());
    // This call has to follow the closing at once, since the guard against opening again depends
    // on the time passed.
    Frame().GetFooter()->OnMenuButton();
    EXPECT_EQ(shown, 1);
}

TEST_F(LibraryFrameWindow, FrameLayoutGripAndSize)
{
    CLibraryFrame& frame = Frame();
    EXPECT_EQ(frame.minimumSize(), QSize(320, 450));
    frame.resize(100, 100);
    EXPECT_EQ(frame.size(), QSize(320, 450));
    // Closing hides the frame and does not destroy it, so the reference stays good and ShowWindow
    // brings the same window back.
    frame.close();
    EXPECT_FALSE(frame.isVisible());
    frame.ShowWindow();

    CLibraryMainView* main = frame.GetMainView();
    // The main view is sized by hand for round numbers: the grip takes a strip of 12 at the
    // bottom, so 300 - 12 = 288 is left for the split view.
    main->resize(200, 300);
    EXPECT_EQ(main->GetSplitView()->geometry(), QRect(0, 0, 200, 288));
    EXPECT_EQ(main->GripRect(), QRect(188, 288, 12, 12));
    // The footer fills the bottom, the splitter ends 8 pixels above it.
    CLibrarySplitView* split = main->GetSplitView();
    EXPECT_EQ(CLibrarySplitView::FooterHeightFor(144), 90);
    // The footer's height depends on the screen's dpi, so the places below are worked out from it.
    // The footer keeps 8 pixels free at each side: 200 - 16 = 184.
    const int footer = CLibrarySplitView::FooterHeightFor(split->logicalDpiY());
    EXPECT_EQ(split->GetFooter()->geometry(), QRect(8, 288 - footer, 184, footer));
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added to get the edge.
    EXPECT_EQ(split->GetSplitter()->geometry().bottom() + 1, 288 - footer - 8);

    // A grip drag: intermediate sizes at most one per 50 ms, the last always.
    std::vector<QSize> asked;
    DWORD now = 100000;
    // The two hooks replace the resize and the clock: wanted sizes are recorded, and time moves
    // when the test says so.
    main->m_postResize = [&](int w, int h) { asked.emplace_back(w, h); };
    main->m_clock = [&] { return now; };
    frame.resize(350, 460);
    const QSize start = frame.size();
    // Read after the frame's resize, which lays out the main view again and moves the grip.
    const QPoint grip = main->GripRect().center();
    QTest::mousePress(main, Qt::LeftButton, {}, grip);
    // The move at 0 is sent, 10 and 40 fall within its 50 ms, 60 is sent, and 70 comes just 10 ms
    // after that.
    for (DWORD t : {0, 10, 40, 60, 70}) {
        now = 100000 + t;
        QTest::mouseMove(main, grip + QPoint(int(t) / 10, int(t) / 10));
    }
    EXPECT_EQ(asked.size(), 2u);   // at 0 and at 60
    // The release comes 15 ms after the last size sent, inside the interval, and still sends one.
    // That size is the starting size plus the whole way from the press, 30 x 20.
    now += 5;
    QTest::mouseRelease(main, Qt::LeftButton, {}, grip + QPoint(30, 20));
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.back(), start + QSize(30, 20));
    EXPECT_FALSE(main->IsGripDragging());
    // Outside the grip a press does nothing.
    asked.clear();
    QTest::mousePress(main, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(main, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_TRUE(asked.empty());
}

TEST_F(LibraryWindow, NewLibraryNamesAreChecked)
{
    MakeFolder(Path("F/Taken.quorlibrary"));
    // A plain file with the library's name takes the name just as a folder does.
    WriteBytes(Path("F/File.quorlibrary"), "x");
    // An ending typed exactly as .quorlibrary is not added twice, but the comparison minds the
    // case: "N.QuorLibrary" gets a second ending. The slash after "F/" is not doubled.
    const struct {
        const char* folder;
        const char* typed;
        bool passes;
        const char* candidate;
    } cases[] = {
        {"F", "N", true, "F/N.quorlibrary"},
        {"F/", "N.quorlibrary", true, "F/N.quorlibrary"},
        {"F", "N.QuorLibrary", true, "F/N.QuorLibrary.quorlibrary"},
        {"F", "Taken", false, ""},
        {"F", "Taken.quorlibrary", false, ""},
        {"F", "File", false, ""},
        // A name is one folder's name: the library goes into the folder picked.
        {"F", "../escape", false, ""},
        {"F", "..", false, ""},
        {"F", ".", false, ""},
        {"F", "a/b", false, ""},
        {"F", "/abs", false, ""},
    };
    for (const auto& c : cases) {
        std::string candidate;
        EXPECT_EQ(CLibraryFolderDlg::ValidateNewLibraryName(Path(c.folder), c.typed, candidate), c.passes) << c.typed;
        // The candidate path matters for names that pass; the empty ones in the refused rows are
        // not compared.
        if (c.passes) {
            EXPECT_EQ(candidate, Path(c.candidate)) << c.typed;
        }
    }
}

// The pickers open on the folder given, selected, the folders above it
// open.
TEST_F(LibraryWindow, ThePickersShowTheFolderTheyStartAt)
{
    MakeFolder(Path("root/Sets/Chairs.quorlibrary/QuorLibrary_Items"));
    MakeFolder(Path("root/Other"));
    for (const auto mode : {CLibraryFolderDlg::Mode::NewLibrary, CLibraryFolderDlg::Mode::OpenLibrary}) {
        SCOPED_TRACE(int(mode));
        CLibraryFolderDlg picker(mode, Path("root"));
        picker.show();
        QTreeView* tree = picker.GetTree();
        // The file system model fills in while events run, so the state is polled. The current row
        // must be the start folder and the rows above it open; whether the folder itself is open
        // is not asked.
        const auto shown = [&] {
            const QModelIndex current = tree->currentIndex();
            if (!current.isValid() || current.data(QFileSystemModel::FilePathRole).toString() != QString::fromStdString(Path("root")))
                return false;
            for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
                if (!tree->isExpanded(above))
                    return false;
            return true;
        };
        EXPECT_TRUE(WaitFor(shown));
        EXPECT_EQ(picker.GetSelectedFolder(), Path("root"));
    }
}

TEST_F(LibraryWindow, OpenLibraryOffersFoldersWithSubfoldersOutsideLibraries)
{
    MakeFolder(Path("A/Chairs.quorlibrary/QuorLibrary_Items/x"));
    MakeFolder(Path("Leaf"));
    // The items folder is held back although it has the sub-folder "x", and Leaf because it has
    // none. A library is shown, its items folder counting as a sub-folder.
    const struct {
        const char* folder;
        bool shown;
    } cases[] = {{"A", true}, {"A/Chairs.quorlibrary", true}, {"A/Chairs.quorlibrary/QuorLibrary_Items", false},
                 {"Leaf", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CLibraryFolderDlg::ShouldShow(Path(c.folder)), c.shown) << c.folder;
}

TEST_F(LibraryFrameWindow, NewLibraryMakesListsAndRefusesATakenName)
{
    MakeFolder(Path("F"));
    int runs = 0;
    std::vector<bool> stayedOpen;
    // Stands in for running the dialog: it fills the picker in, accepts it and hands back the
    // result. A refused accept() leaves the result other than Accepted, which is how the test sees
    // that the picker stayed open.
    const ModalDialogRunner previous = SetModalDialogRunner([&](QDialog& dialog) {
        auto& picker = static_cast<CLibraryFolderDlg&>(dialog);
        picker.SetSelectedFolder(Path("F"));
        // The first two runs type "N", the third types nothing.
        if (picker.GetNameEdit())
            picker.GetNameEdit()->setText(runs < 2 ? QStringLiteral("N") : QString());
        ++runs;
        picker.accept();
        stayedOpen.push_back(picker.result() != QDialog::Accepted);
        return picker.result();
    });
    Frame().OnNewLibrary();
    EXPECT_TRUE(IsDirectory(Path("F/N.quorlibrary/QuorLibrary_Items")));
    ASSERT_EQ(Frame().GetDocument().GetLibraryCount(), 1);
    EXPECT_EQ(Frame().GetTreeView()->topLevelItem(1)->text(0), QStringLiteral("N"));

    // The same name again: the message names it and the picker stays open.
    Frame().OnNewLibrary();
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(kStrLibraryExists).arg(QStringLiteral("N")));
    EXPECT_TRUE(stayedOpen[1]);
    EXPECT_EQ(Frame().GetDocument().GetLibraryCount(), 1);

    // No name: the picked folder itself becomes a library beside it.
    Frame().OnNewLibrary();
    // With an empty name the library is made from the picked folder's own path, F.quorlibrary next
    // to F, and is listed second after N.
    EXPECT_EQ(Frame().GetDocument().GetLibraryPath(1), Path("F.quorlibrary"));
    SetModalDialogRunner(previous);
}

TEST_F(LibraryFrameWindow, NewLibraryRefusesANameThatLeavesThePickedFolder)
{
    MakeFolder(Path("F"));
    bool stayedOpen = false;
    const ModalDialogRunner previous = SetModalDialogRunner([&](QDialog& dialog) {
        auto& picker = static_cast<CLibraryFolderDlg&>(dialog);
        picker.SetSelectedFolder(Path("F"));
        picker.GetNameEdit()->setText(QStringLiteral("../escape"));
        picker.accept();
        stayedOpen = picker.result() != QDialog::Accepted;
        return picker.result();
    });
    Frame().OnNewLibrary();
    // The runner refers to locals of this test, so it is put back before they go.
    SetModalDialogRunner(previous);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(kStrLibraryNameNotSingle));
    // From F, "../escape" would lead to this path in the folder above, so nothing may be there.
    EXPECT_FALSE(PathExists(Path("escape.quorlibrary")));
    EXPECT_EQ(Frame().GetDocument().GetLibraryCount(), 0);
}

TEST_F(LibraryFrameWindow, TheItemCountIsNeverCut)
{
    CLibraryFooter* footer = Frame().GetFooter();
    QLabel* count = footer->GetCountLabel();
    // From one digit to nine: the label has to widen with the text, yet stay inside the footer
    // with the 8 pixels at its right free.
    for (const int n : {3, 2004, 123456789}) {
        footer->SetItemCount(n);
        EXPECT_EQ(count->text(), QString::number(n) + QStringLiteral(" Items"));
        EXPECT_GE(count->width(), count->fontMetrics().horizontalAdvance(count->text())) << n;
        EXPECT_LE(count->geometry().right(), footer->width() - 8) << n;
        EXPECT_GE(count->x(), 0) << n;
    }
}

TEST_F(LibraryFrameWindow, OpenLibraryListsAFolderButNotTheRoot)
{
    MakeFolder(Path("Shared/Lamps.quorlibrary/QuorLibrary_Items"));
    // The runner holds this by reference, so the next run picks whatever it is set to by then.
    std::string pick = Path("root");
    const ModalDialogRunner previous = SetModalDialogRunner([&](QDialog& dialog) {
        auto& picker = static_cast<CLibraryFolderDlg&>(dialog);
        EXPECT_EQ(picker.GetNameEdit(), nullptr);
        picker.SetSelectedFolder(pick);
        picker.accept();
        return picker.result();
    });
    Frame().OnOpenLibrary();
    // The root has its own node in the tree already, so picking it adds nothing to the list.
    EXPECT_EQ(Frame().GetDocument().GetLibraryCount(), 0);
    pick = Path("Shared");
    Frame().OnOpenLibrary();
    ASSERT_EQ(Frame().GetDocument().GetLibraryCount(), 1);
    EXPECT_EQ(Frame().GetTreeView()->topLevelItem(1)->childCount(), 1);
    SetModalDialogRunner(previous);
}

TEST(ListControls, FocusLossTellsTheOwnerOnce)
{
    QWidget window;
    // The window owns both controls and deletes them when it goes out of scope.
    auto* edit = new CListEditBox(&window);
    auto* other = new QLineEdit(&window);
    int done = 0;
    QObject::connect(edit, &CListEditBox::editDone, [&](QWidget* control) {
        EXPECT_EQ(control, edit);
        ++done;
    });
    window.show();
    // Focus events reach the controls of the active window, so it is made active before the focus
    // is set. Events are run after each change, and moving the focus away must then give one
    // signal, not two.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QCoreApplication::processEvents();
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
}

}  // namespace
