// Library items dragged and dropped: the drag picture, the token that only
// a running drag of this program answers to, an item dragged from a
// library's grid into a drawing, a drawing's selection dropped on a grid and
// on a library of the tree (the node under the pointer), folders from the
// file manager dropped on the tree, and items no target takes going with
// their drag.

#include "LibraryTestSupport.h"

#include "ids/CommandIds.h"
#include "ids/LibraryIds.h"
#include "kernel/Paint.h"
#include "library/FolderFunctions.h"
#include "library/Library.h"
#include "library/LibraryDoc.h"
#include "library/LibraryDragDrop.h"
#include "library/LibraryItem.h"
#include "library/LibraryListView.h"
#include "library/LibraryTreeView.h"
#include "library/ListEditBox.h"
#include "model/LinkVertex.h"
#include "model/VQRectangle.h"
#include "model/LinkVertexList.h"
#include "platform/KeyState.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "view/ClipboardOperations.h"
#include "view/SelectionOperations.h"
#include "view/SolvaneView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using namespace librarytest;

namespace {

constexpr Fixed kPt = 65536;

// Drags run by a test: each drop goes where the test says.
class ScriptedDrags {
public:
    using Drop = std::function<bool(QWidget* source, QMimeData* data)>;
    ScriptedDrags()
    {
        m_previous = CLibraryDragDrop::SetRunner([this](QWidget* source, QMimeData* data, const QImage& picture, QPoint) {
            ++runs;
            lastPicture = picture;
            return drop ? drop(source, data) : false;
        });
    }
    ~ScriptedDrags() { CLibraryDragDrop::SetRunner(m_previous); }
    Drop drop;
    int runs = 0;
    QImage lastPicture;

private:
    CLibraryDragDrop::Runner m_previous;
};

std::unique_ptr<CLibraryItem> PictureItem(int w, int h)
{
    auto item = std::make_unique<CLibraryItem>();
    QImage thumbnail(w, h, QImage::Format_ARGB32);
    thumbnail.fill(Qt::red);
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(thumbnail));
    item->m_imageRect = RECT{0, 0, w, h};
    return item;
}

// The pixels of a row (or column) that the picture covers at all.
int Covered(const QImage& image, int index, bool row, int from)
{
    int count = 0;
    const int n = row ? image.width() : image.height();
    for (int i = from; i < n; ++i)
        count += qAlpha(row ? image.pixel(i, index) : image.pixel(index, i)) > 0 ? 1 : 0;
    return count;
}

TEST(LibraryDragPicture, ScaledToFitWithTheThumbnailInItsMiddle)
{
    const struct {
        int w, h;
        int width, height;
        int thumbWidth, thumbHeight;
    } cases[] = {{300, 145, 144, 69, 126, 60}, {20, 10, 20, 16, 17, 8}, {100, 100, 100, 100, 87, 87}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        auto item = PictureItem(c.w, c.h);
        const QImage picture = CLibraryDragDrop::DragImage(*item);
        ASSERT_EQ(picture.width(), c.width);
        ASSERT_EQ(picture.height(), c.height);
        // The badge fills the bottom-left corner.
        EXPECT_EQ(qAlpha(picture.pixel(0, c.height - 1)), 255);
        EXPECT_EQ(qAlpha(picture.pixel(c.width - 1, 0)), 0);
        if (c.height > 16 + c.thumbHeight / 2) {
            // A row above the badge and a column right of it cross the thumbnail alone.
            EXPECT_EQ(Covered(picture, c.height / 2 - 2, true, 0), c.thumbWidth);
            EXPECT_EQ(Covered(picture, c.width - 1 - (c.width - c.thumbWidth) / 2 - 2, false, 0), c.thumbHeight);
            const QRgb middle = picture.pixel(c.width / 2, c.height / 2 - 2);
            EXPECT_NEAR(qAlpha(middle), 171, 2);
        }
    }
}

TEST(LibraryDragToken, OnlyTheRunningDragOfThisProgramIsAnswered)
{
    ScriptedDrags drags;
    QWidget source;
    QWidget other;
    QByteArray token;
    drags.drop = [&](QWidget* from, QMimeData* data) {
        token = data->data(kLibraryItemMimeType);
        QMimeData guessed;
        guessed.setData(kLibraryItemMimeType, QByteArray::number(token.toULongLong() + 1));
        QMimeData empty;
        const struct {
            const QMimeData* data;
            const QObject* source;
            bool own;
        } cases[] = {{data, from, true},   {data, nullptr, false}, {data, &other, false},
                     {&guessed, from, false}, {&empty, from, false}, {nullptr, from, false}};
        for (const auto& c : cases)
            EXPECT_EQ(CLibraryDragDrop::IsOwnItem(c.data, c.source), c.own);
        // Taken once only.
        EXPECT_EQ(CLibraryDragDrop::PeekItem(data, from) != nullptr, true);
        auto item = CLibraryDragDrop::TakeItem(data, from);
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(CLibraryDragDrop::TakeItem(data, from), nullptr);
        EXPECT_FALSE(CLibraryDragDrop::IsOwnItem(data, from));
        return true;
    };
    EXPECT_TRUE(CLibraryDragDrop::DragItem(&source, PictureItem(10, 10), QPoint(5, 5)));
    EXPECT_EQ(drags.runs, 1);
    // Once the drag is over the token answers to nothing.
    QMimeData late;
    late.setData(kLibraryItemMimeType, token);
    EXPECT_FALSE(CLibraryDragDrop::IsOwnItem(&late, &source));
    // A drag nobody takes ends untaken (the item goes with it).
    drags.drop = {};
    EXPECT_FALSE(CLibraryDragDrop::DragItem(&source, PictureItem(10, 10), QPoint(5, 5)));
}

class LibraryDragDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetInterfaceLanguage(UiLanguage::English);
        MakeFolder(Path("settings"));
        MakeFolder(Path("root"));
        m_doc.SetFolders(Path("settings"), Path("root"));
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDNO;
        });
        m_chairs = Path("root/Chairs.quorlibrary");
        m_tables = Path("root/Tables.quorlibrary");
        MakeItem(m_chairs, Id(1), "Chair", 40, 20, true);
        MakeFolder(m_tables + "/" + kItemsFolderName);

        m_drawing.SetPageSizeFromPrinter(0);
        m_drawing.OnNewDocument(nullptr);
        m_drawing.GetActiveLayer()->m_gridIndex = 0;
        m_view = std::make_unique<CSolvaneView>(&m_drawing);
        m_view->resize(800, 600);
        m_view->show();
        m_view->OnInitialUpdate();
    }
    void TearDown() override { SetMessageBoxHandler(m_oldBox); }
    std::string Path(const std::string& name) const { return Str(m_dir.path()) + "/" + name; }
    std::unique_ptr<CLibraryListView> Grid(const std::string& folder)
    {
        auto grid = std::make_unique<CLibraryListView>(m_doc);
        grid->resize(400, 300);
        grid->show();
        grid->SetLibrary(folder);
        EXPECT_TRUE(WaitFor([&] { return !grid->IsBusy(); }));
        grid->RecalcLayout();
        return grid;
    }
    int ItemFolders(const std::string& library) const
    {
        return int(QDir(QString::fromStdString(library + "/" + kItemsFolderName))
                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                       .size());
    }
    CVQLineShape* AddSelectedLine(const char* name)
    {
        auto* line = new CVQLineShape(LongPoint{100 * kPt, 100 * kPt}, LongPoint{160 * kPt, 130 * kPt}, 0);
        line->SetInfo(name, "", "", "", "");
        line->UpdateExtents();
        m_drawing.AddShape(line);
        m_view->Services().SelectShape(line, false, false);
        return line;
    }
    // The library's one item, read from disk.
    std::unique_ptr<CLibrary> Reload(const std::string& folder)
    {
        auto library = std::make_unique<CLibrary>();
        library->SetFolder(folder);
        library->Load(folder);
        return library;
    }

    QTemporaryDir m_dir;
    CLibraryDoc m_doc;
    std::string m_chairs;
    std::string m_tables;
    CSolvaneDoc m_drawing;
    std::unique_ptr<CSolvaneView> m_view;
    std::vector<QString> m_boxes;
    MessageBoxHandler m_oldBox;
};

TEST_F(LibraryDragDrop, AnItemDraggedFromAGridIntoADrawingPlacesItsObjectsNamedAfterIt)
{
    ScriptedDrags drags;
    auto grid = Grid(m_chairs);
    ASSERT_EQ(grid->GetLibrary()->GetCount(), 1);
    const RECT cell = grid->GetLibrary()->GetItem(0)->m_cellRect;
    const QPoint centre((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    POINT dropAt{0, 0};
    m_view->Services().GetMapper().LPtoDPPoint(dropAt, LongPoint{200 * kPt, 300 * kPt});
    const POINT o = m_view->Services().GetScrollOrigin(true);
    dropAt = POINT{dropAt.x - o.x, dropAt.y - o.y};
    drags.drop = [&](QWidget* source, QMimeData* data) {
        // Not back onto the grid it came from.
        EXPECT_FALSE(grid->TakesDrop(data, source));
        return m_view->Clipboard().DropLibraryItem(data, source, dropAt, false);
    };
    // A press on the item and a move away start the drag.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centre);
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(30, 0)), QPointF(grid->viewport()->mapToGlobal(centre + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre + QPoint(30, 0));
    ASSERT_EQ(drags.runs, 1);

    // The item's line, its drawing's origin on the drop point.
    CLayer* layer = m_drawing.GetActiveLayer();
    ASSERT_EQ(layer->m_shapes.GetSize(), 1);
    const CVQShape* placed = layer->m_shapes.GetAt(0);
    CString f[5];
    placed->GetInfo(f[0], f[1], f[2], f[3], f[4]);
    EXPECT_EQ(std::string(f[0]), "Chair");
    LongPoint P;
    m_view->Services().GetMapper().DPtoLPPoint(P, POINT{dropAt.x + o.x, dropAt.y + o.y});
    EXPECT_NEAR(P.x, 200 * kPt, 2 * kPt);
    EXPECT_EQ(placed->GetShapePoint(0), (LongPoint{P.x + 10 * kPt, P.y + 10 * kPt}));
    EXPECT_EQ(placed->GetShapePoint(1), (LongPoint{P.x + 50 * kPt, P.y + 20 * kPt}));
    EXPECT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_TRUE(m_drawing.IsModified());
    // The library keeps its item.
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 1);
    EXPECT_EQ(ItemFolders(m_chairs), 1);
}

// An object showing its area is carried over without the label: dimension
// texts stay behind, and the item's drawing holds nothing its layer does not own.
TEST_F(LibraryDragDrop, AnObjectsAreaLabelStaysBehindInTheItem)
{
    auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
    const LongRect box{100 * kPt, 100 * kPt, 160 * kPt, 140 * kPt};
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, box.GetCorner(i));
    rect->UpdateExtents();
    m_drawing.AddShape(rect);
    m_view->Services().SelectShape(rect, false, false);
    m_view->OnCmdMsg(kCmdShowArea, CCmdTarget::Code::Command, nullptr);
    ASSERT_NE(rect->GetAttachedLabel(), nullptr);
    ASSERT_EQ(m_drawing.GetActiveLayer()->m_shapes.GetSize(), 2);
    m_view->Selecting().ClearSelectionList();
    m_view->Services().SelectShape(rect, false, false);

    std::unique_ptr<CLibraryItem> item = CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing());
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetDrawing(), nullptr);
    const CVQShapeArray& copied = item->GetDrawing()->GetLayer(0)->m_shapes;
    ASSERT_EQ(copied.GetSize(), 1);
    EXPECT_NE(copied[0]->GetShapePoint(2), rect->GetShapePoint(2));  // moved to the item's origin
    EXPECT_EQ(copied[0]->GetAttachedLabel(), nullptr);
    // The drawing's object keeps its label.
    EXPECT_NE(rect->GetAttachedLabel(), nullptr);
    EXPECT_EQ(m_drawing.GetActiveLayer()->m_shapes.GetSize(), 2);
}

TEST_F(LibraryDragDrop, ASelectionDroppedOnAGridBecomesANewItemOnDisk)
{
    ScriptedDrags drags;
    AddSelectedLine("Table");
    auto grid = Grid(m_tables);
    ASSERT_TRUE(grid->TakesDroppedItems());
    auto chairs = Grid(m_chairs);
    drags.drop = [&](QWidget* source, QMimeData* data) {
        // The view it came from and a grid without a library refuse it.
        EXPECT_FALSE(m_view->Clipboard().TakesLibraryItem(data, source));
        return grid->DropItem(data, source);
    };
    std::unique_ptr<CLibraryItem> item = CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing());
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetDrawing(), nullptr);
    EXPECT_EQ(item->GetDrawing()->GetLayer(0)->m_shapes.GetSize(), 1);
    EXPECT_TRUE(CLibraryDragDrop::DragItem(m_view.get(), std::move(item), QPoint(2, 2)));
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 1);
    EXPECT_EQ(ItemFolders(m_tables), 1);

    // On disk: its name taken from the object, its picture and its drawing.
    auto library = Reload(m_tables);
    ASSERT_EQ(library->GetCount(), 1);
    CLibraryItem* saved = library->GetItem(0);
    EXPECT_EQ(saved->GetName(), "Table");
    EXPECT_GT(saved->GetThumbnailSize().cx, 0);
    saved->LoadDocument();
    ASSERT_NE(saved->GetDrawing(), nullptr);
    EXPECT_EQ(saved->GetDrawing()->GetLayer(0)->m_shapes.GetSize(), 1);
    // The drawing keeps its objects.
    EXPECT_EQ(m_drawing.GetActiveLayer()->m_shapes.GetSize(), 1);
    EXPECT_EQ(ItemFolders(m_chairs), 1);
}

TEST_F(LibraryDragDrop, TheTreeTakesAnItemIntoTheLibraryUnderThePointer)
{
    ScriptedDrags drags;
    AddSelectedLine("Desk");
    CLibraryListView grid(m_doc);
    CLibraryTreeView tree(m_doc);
    tree.SetListView(&grid);
    tree.resize(300, 400);
    tree.show();
    tree.RebuildTree();
    tree.expandAll();
    QTreeWidgetItem* chairs = tree.FindNode(m_chairs);
    QTreeWidgetItem* tables = tree.FindNode(m_tables);
    ASSERT_NE(chairs, nullptr);
    ASSERT_NE(tables, nullptr);
    // The chairs are selected; the pointer is over the tables.
    tree.setCurrentItem(chairs);
    const QPoint overTables = tree.visualItemRect(tables).center();
    const QPoint overRoot = tree.visualItemRect(tree.GetRootItem()).center();
    drags.drop = [&](QWidget* source, QMimeData* data) {
        EXPECT_FALSE(tree.TakesDrop(data, source, overRoot));
        EXPECT_FALSE(tree.DropData(data, source, overRoot));
        EXPECT_TRUE(tree.TakesDrop(data, source, overTables));
        return tree.DropData(data, source, overTables);
    };
    ASSERT_TRUE(CLibraryDragDrop::DragItem(m_view.get(), CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing()), QPoint(2, 2)));
    EXPECT_EQ(ItemFolders(m_tables), 1);
    EXPECT_EQ(ItemFolders(m_chairs), 1);
    EXPECT_EQ(tree.currentItem(), tables);
    ASSERT_TRUE(WaitFor([&] { return !grid.IsBusy() && grid.GetLibrary(); }));
    EXPECT_EQ(grid.GetLibrary()->GetFolder(), m_tables);
    EXPECT_EQ(grid.GetLibrary()->GetCount(), 1);
    EXPECT_TRUE(m_boxes.empty());
}

// The drag events Qt delivers, sent through the application as it sends
// them: a widget that refuses the drag on entry gets no move or drop.
struct DragEvents {
    QWidget* target;
    const QMimeData* data;
    bool Enter(QPoint at)
    {
        QDragEnterEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    bool Move(QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    bool Drop(QPoint at)
    {
        QDropEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // Ends what a refused drop left open.
    void Leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(target, &event);
    }
};

// The usual gesture: the grid lies below the tree, so a drag upward comes
// into the tree over its empty part and only then reaches a library.
TEST_F(LibraryDragDrop, AnItemDraggedUpIntoTheTreeOverEmptySpaceDropsOnTheLibrary)
{
    ScriptedDrags drags;
    AddSelectedLine("Desk");
    CLibraryListView grid(m_doc);
    CLibraryTreeView tree(m_doc);
    tree.SetListView(&grid);
    tree.resize(300, 400);
    tree.show();
    tree.RebuildTree();
    tree.expandAll();
    QTreeWidgetItem* tables = tree.FindNode(m_tables);
    ASSERT_NE(tables, nullptr);
    const QPoint below(20, tree.viewport()->height() - 5);
    ASSERT_EQ(tree.itemAt(below), nullptr);
    const QPoint overRoot = tree.visualItemRect(tree.GetRootItem()).center();
    const QPoint overTables = tree.visualItemRect(tables).center();
    std::vector<bool> answers;
    drags.drop = [&](QWidget*, QMimeData* data) {
        DragEvents events{tree.viewport(), data};
        answers.push_back(events.Enter(below));
        answers.push_back(events.Move(below));
        answers.push_back(events.Move(overRoot));
        answers.push_back(events.Move(overTables));
        const bool dropped = events.Drop(overTables);
        answers.push_back(dropped);
        if (!dropped)
            events.Leave();
        return dropped;
    };
    EXPECT_TRUE(CLibraryDragDrop::DragItem(m_view.get(), CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing()), QPoint(2, 2)));
    // Taken on entry; refused over empty space and the root; taken over the
    // library and dropped there.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, true, true}));
    EXPECT_EQ(ItemFolders(m_tables), 1);
    EXPECT_EQ(tree.currentItem(), tables);
    EXPECT_TRUE(m_boxes.empty());
}

// The grid opens on the library folders' root, which is no library folder
// until New Library makes one: the selection dropped there is refused with
// a word on why and what to do, and nothing is written; in a library
// folder the same drop is taken without a word.
TEST_F(LibraryDragDrop, ADropOnTheRootBeforeAnyLibrarySaysToMakeOne)
{
    ScriptedDrags drags;
    AddSelectedLine("Sofa");
    auto root = Grid(Path("root"));
    ASSERT_TRUE(root->GetLibrary() && root->GetLibrary()->m_loaded);
    ASSERT_FALSE(root->TakesDroppedItems());
    const int shown = root->GetLibrary()->GetCount();
    std::vector<bool> answers;
    drags.drop = [&](QWidget*, QMimeData* data) {
        DragEvents events{root->viewport(), data};
        answers.push_back(events.Enter(QPoint(20, 20)));
        answers.push_back(events.Move(QPoint(30, 30)));
        const bool dropped = events.Drop(QPoint(30, 30));
        answers.push_back(dropped);
        if (!dropped)
            events.Leave();
        return dropped;
    };
    EXPECT_FALSE(CLibraryDragDrop::DragItem(m_view.get(), CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing()),
                                            QPoint(2, 2)));
    // The drag comes in, and the drop is refused with the reason.
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false}));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kLibraryDropNeedsFolder));
    EXPECT_EQ(root->GetLibrary()->GetCount(), shown);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("root/" + std::string(kItemsFolderName)))));

    // A library folder takes it without a word.
    m_boxes.clear();
    auto tables = Grid(m_tables);
    drags.drop = [&](QWidget*, QMimeData* data) {
        DragEvents events{tables->viewport(), data};
        return events.Enter(QPoint(20, 20)) && events.Drop(QPoint(20, 20));
    };
    EXPECT_TRUE(CLibraryDragDrop::DragItem(m_view.get(), CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing()),
                                           QPoint(2, 2)));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ItemFolders(m_tables), 1);
}

TEST_F(LibraryDragDrop, OneFolderDroppedOnTheTreeShowsInIt)
{
    CLibraryTreeView tree(m_doc);
    m_doc.AddView(&tree);
    tree.resize(300, 400);
    tree.show();
    tree.RebuildTree();
    MakeFolder(Path("elsewhere/Doors.quorlibrary/QuorLibrary_Items"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("elsewhere/Doors.quorlibrary")))});
    DragEvents events{tree.viewport(), &data};
    const QPoint below(20, tree.viewport()->height() - 5);
    EXPECT_TRUE(events.Enter(below));
    EXPECT_TRUE(events.Move(below));
    EXPECT_TRUE(events.Drop(below));
    ASSERT_EQ(m_doc.GetLibraryCount(), 1);
    QTreeWidgetItem* node = tree.FindNode(Path("elsewhere/Doors.quorlibrary"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Doors"));
    EXPECT_EQ(tree.indexOfTopLevelItem(node), 1);
}

// The item a selection makes: its objects moved so that the reference
// point (the corner of their extents) is the drawing's origin, where a drop
// puts them; the links among them tied to the copies; palette colours as
// the colours they show.
TEST_F(LibraryDragDrop, ASelectionsItemHoldsItsObjectsAtTheOriginWithTheirLinksAndColours)
{
    CVQLineShape* a = AddSelectedLine("A");
    auto* b = new CVQLineShape(LongPoint{160 * kPt, 130 * kPt}, LongPoint{220 * kPt, 90 * kPt}, 0);
    b->UpdateExtents();
    m_drawing.AddShape(b);
    m_view->Services().SelectShape(b, true, false);
    PenModel pen = a->GetPenModel();
    pen.m_kind = kPaintColor;
    pen.m_value = std::int32_t(PaletteColor(5));
    a->CopyPenModelFrom(pen);
    CLayer* layer = m_drawing.GetActiveLayer();
    layer->m_links.AddTail(new CLinkVertex(1, a, 1));
    layer->m_links.AddTail(new CLinkVertex(1, b, 0));
    LongRect extents = kEmptyStartLongRect;
    extents.UnionRect(a->GetExtents());
    extents.UnionRect(b->GetExtents());
    const LongPoint reference = extents.GetCorner(0);
    const auto minus = [&](LongPoint p) { return LongPoint{p.x - reference.x, p.y - reference.y}; };

    std::unique_ptr<CLibraryItem> item = CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing());
    ASSERT_NE(item, nullptr);
    const CLayer* copied = item->GetDrawing()->GetLayer(0);
    ASSERT_EQ(copied->m_shapes.GetSize(), 2);
    const CVQShape* copyA = nullptr;
    const CVQShape* copyB = nullptr;
    for (const CVQShape* shape : copied->m_shapes)
        (shape->GetShapePoint(0) == minus(a->GetShapePoint(0)) ? copyA : copyB) = shape;
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyB, nullptr);
    EXPECT_EQ(copyA->GetShapePoint(1), minus(a->GetShapePoint(1)));
    EXPECT_EQ(copyB->GetShapePoint(0), minus(b->GetShapePoint(0)));
    EXPECT_EQ(copyB->GetShapePoint(1), minus(b->GetShapePoint(1)));
    EXPECT_EQ(COLORREF(copyA->GetPenModel().m_value), m_drawing.Tables().m_palette.ResolveColor(PaletteColor(5)));
    std::vector<std::pair<const CVQShape*, int>> links;
    for (const CLinkVertex* link : copied->m_links)
        links.emplace_back(link->Shape(), link->m_vertex);
    EXPECT_EQ(links, (std::vector<std::pair<const CVQShape*, int>>{{copyA, 1}, {copyB, 0}}));
    // The drawing keeps its own.
    EXPECT_EQ(layer->m_links.GetCount(), 2u);
    EXPECT_EQ(a->GetPenModel().m_value, std::int32_t(PaletteColor(5)));
}

TEST_F(LibraryDragDrop, ADropThatCannotBeSavedLeavesTheGridAsTheDiskHasIt)
{
    ScriptedDrags drags;
    AddSelectedLine("Table");
    auto grid = Grid(m_tables);
    ASSERT_TRUE(grid->TakesDroppedItems());
    // The items folder is no folder any more: no item can be written.
    ASSERT_TRUE(DeleteFolderTree(m_tables + "/" + kItemsFolderName));
    WriteBytes(m_tables + "/" + kItemsFolderName, "in the way");
    bool dropped = true;
    drags.drop = [&](QWidget* source, QMimeData* data) {
        dropped = grid->DropItem(data, source);
        return dropped;
    };
    CLibraryDragDrop::DragItem(m_view.get(), CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing()), QPoint(2, 2));
    EXPECT_FALSE(dropped);
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].startsWith(LoadQString(kStrLibraryFolderNotMade))) << m_boxes[0].toStdString();
}

// A drop the user may not write into the library says so and names the
// item dropped, not the id its folder would have had; nothing of it is
// left. Run as a user other than root, whom no permission stops.
TEST_F(LibraryDragDrop, ADropRefusedByPermissionNamesTheItemAndWhy)
{
    ScriptedDrags drags;
    AddSelectedLine("Table");
    auto grid = Grid(m_tables);
    ASSERT_TRUE(grid->TakesDroppedItems());
    const std::string items = m_tables + "/" + kItemsFolderName;
    // Others may walk to the library, as a user's home lets them; the items
    // folder is closed to writing.
    for (const std::string& folder : {Str(m_dir.path()), Path("root"), m_tables})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(items.c_str(), 0555), 0);
    bool dropped = true;
    drags.drop = [&](QWidget* source, QMimeData* data) {
        dropped = grid->DropItem(data, source);
        return dropped;
    };
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    CLibraryDragDrop::DragItem(m_view.get(), CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing()), QPoint(2, 2));
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ::chmod(items.c_str(), 0755);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 0);
    EXPECT_EQ(ItemFolders(m_tables), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    const QStringList lines = m_boxes[0].split('\n');
    ASSERT_EQ(lines.size(), 2) << m_boxes[0].toStdString();
    EXPECT_EQ(lines[0], LoadQString(kStrNamedItemNotSaved).replace("%1", "Table"));
    EXPECT_EQ(lines[1], LoadQString(62103).replace("%1", kItemsFolderName));
}

TEST_F(LibraryDragDrop, AFailedRenameShowsTheOldNameAndADropAfterItSavesAlone)
{
    ScriptedDrags drags;
    AddSelectedLine("Stool");
    auto grid = Grid(m_chairs);
    CLibraryItem* chair = grid->GetLibrary()->GetItem(0);
    // The name file cannot be replaced: a folder stands in its place.
    const std::string nameFile = chair->NameFilePath();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(nameFile)));
    MakeFolder(nameFile);
    const RECT& label = chair->m_labelRect;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint((label.left + label.right) / 2, (label.top + label.bottom) / 2));
    ASSERT_TRUE(grid->GetEditBox()->isVisible());
    grid->GetEditBox()->setText(QStringLiteral("Armchair"));
    grid->CommitRename();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].contains(QString::fromStdString(nameFile).section(QLatin1Char('/'), -1)))
        << m_boxes[0].toStdString();
    EXPECT_EQ(chair->GetName(), "Chair");

    // A drop into the same library writes its own item and says nothing of
    // the rename.
    drags.drop = [&](QWidget* source, QMimeData* data) { return grid->DropItem(data, source); };
    EXPECT_TRUE(CLibraryDragDrop::DragItem(m_view.get(), CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing()), QPoint(2, 2)));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(grid->GetLibrary()->GetCount(), 2);
    EXPECT_EQ(ItemFolders(m_chairs), 2);
}

// Where the window manager keeps Alt with a press, the Menu key or AltGr
// held stands for it: a press on the selection drags it out as an item.
// The drag takes every key while it runs, the stand-in's release with them:
// afterwards the stand-in no longer counts as held.
TEST_F(LibraryDragDrop, TheAltStandInsDragTheSelectionOutAsAnItem)
{
    CVQLineShape* line = AddSelectedLine("Bench");
    POINT at{0, 0};
    m_view->Services().GetMapper().LPtoDPPoint(at, line->GetShapePoint(0));
    const POINT o = m_view->Services().GetScrollOrigin(true);
    const QPoint press(at.x - o.x + 15, at.y - o.y + 7);   // on the line, a quarter along
    for (const Qt::Key standIn : {Qt::Key_Menu, Qt::Key_AltGr}) {
        SCOPED_TRACE(int(standIn));
        ScriptedDrags drags;
        QKeyEvent down(QEvent::KeyPress, standIn, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &down);
        ASSERT_TRUE(KeyState().IsDown(VK_MENU));
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, press);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, press);
        QKeyEvent up(QEvent::KeyRelease, standIn, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &up);
        EXPECT_EQ(drags.runs, 1);
        EXPECT_EQ(m_drawing.GetActiveLayer()->m_shapes.GetSize(), 1);
    }
    // A drag of the program's own (the platform's, not a test's) that ends
    // with the key still marked down leaves it up.
    KeyState().SetDown(VK_APPS, true);
    EXPECT_FALSE(CLibraryDragDrop::DragItem(m_view.get(), CLibraryDragDrop::ItemOf(m_view->Selecting().MakeSelectionDrawing()), QPoint(2, 2)));
    EXPECT_FALSE(KeyState().IsDown(VK_MENU));
    KeyState().Reset();
}

TEST_F(LibraryDragDrop, FoldersDroppedOnTheTreeJoinTheList)
{
    CLibraryTreeView tree(m_doc);
    m_doc.AddView(&tree);
    tree.resize(300, 400);
    tree.show();
    tree.RebuildTree();
    MakeFolder(Path("elsewhere/Doors.quorlibrary"));
    MakeFolder(Path("plain"));
    WriteBytes(Path("note.txt"), "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("elsewhere/Doors.quorlibrary"))),
                  QUrl::fromLocalFile(QString::fromStdString(Path("note.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(Path("plain")))});
    const int before = m_doc.GetLibraryCount();
    ASSERT_TRUE(tree.TakesDrop(&data, nullptr, QPoint(5, 5)));
    EXPECT_TRUE(tree.DropData(&data, nullptr, QPoint(5, 5)));
    ASSERT_EQ(m_doc.GetLibraryCount(), before + 2);
    EXPECT_EQ(m_doc.GetLibraryPath(before), Path("elsewhere/Doors.quorlibrary"));
    EXPECT_EQ(m_doc.GetLibraryPath(before + 1), Path("plain"));
    EXPECT_NE(tree.FindNode(Path("plain")), nullptr);
    // A library item offered by another program is no folder and no item.
    QMimeData foreign;
    foreign.setData(kLibraryItemMimeType, "12345");
    EXPECT_FALSE(tree.TakesDrop(&foreign, nullptr, QPoint(5, 5)));
}

} // namespace
