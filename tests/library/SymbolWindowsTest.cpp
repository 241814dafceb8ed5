// The symbol library's window and its tool window, driven through their
// controls: the sorted list and what a selection shows, Up and Down round
// the list, Find, Rename, the datum, Cut, Copy and Paste between libraries
// and drawings, Revert, and Place into a drawing window.

#include "view/ViewTestSupport.h"

#include "document/ShapeList.h"
#include "ids/CommandIds.h"
#include "kernel/Paint.h"
#include "library/SymbolClipboard.h"
#include "library/SymbolLibraryDoc.h"
#include "library/SymbolLibraryView.h"
#include "library/SymbolScrollView.h"
#include "library/SymbolToolView.h"
#include "model/VQBitmap.h"
#include "model/VQGroupShape.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "support/ShapePoints.h"
#include "undo/UndoHistory.h"
#include "view/ClipboardOperations.h"
#include "view/commands/ViewEditor.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace {

// Units to an inch at resolution 72. Coordinates hold 65536 steps to a unit, so an inch is 72 *
// 65536 = 4718592.
constexpr std::int32_t kOne = 72;

// GetInfo hands back five texts at once through its references. The first is the symbol's name,
// the one the list shows and sorts by.
std::string NameOf(const CVQShape* shape)
{
    CString f[5];
    shape->GetInfo(f[0], f[1], f[2], f[3], f[4]);
    return f[0];
}

// Chainable appenders for a file or clipboard block. Each copies the value's bytes as the machine
// holds them, without padding, so the order of the calls is the layout of the data.
struct Bytes {
    QByteArray data;
    Bytes& i32(std::int32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Bytes& f64(double v) { data.append(reinterpret_cast<const char*>(&v), 8); return *this; }
    // One item of kind 2, which the library reads as a gradient: kind, a zero, the stop count 2,
    // then position and colour of each stop, then three doubles. That makes 12 + 12 + 12 + 24 = 60
    // bytes.
    Bytes& gradient(COLORREF first, COLORREF last)
    {
        i32(2).i32(0).i32(2).f64(0.0).i32(std::int32_t(first)).f64(1.0).i32(std::int32_t(last));
        return f64(0.0).f64(0.0).f64(0.0);
    }
};

// A line from the origin that falls half as far as it runs: a length of 10 ends at (655360,
// 327680), 10 units across and 5 down. The extents are brought up to date at the end because
// clicks in the preview are judged against them.
CVQLineShape* NamedLine(const char* name, double length)
{
    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{Fixed(length * 65536), Fixed(length * 32768)}, 0);
    line->SetInfo(name, "", "", "", "");
    line->UpdateExtents();
    return line;
}

// A square of two inches filled with the gradient at that position.
CVQRectangle* GradientSquare(std::int32_t position)
{
    // The corners go round the square in order, starting at the origin. Each side is 2 * 72 *
    // 65536 = 9437184 long.
    auto* rect = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                            {LongPoint{0, 0}, LongPoint{2 * kOne * 65536, 0}, LongPoint{2 * kOne * 65536, 2 * kOne * 65536},
                             LongPoint{0, 2 * kOne * 65536}});
    // The fill is edited as a copy, so it has no effect on the shape until SetFillModel puts it
    // back.
    FillModel fill = rect->GetFillModel();
    fill.m_kind = kPaintPattern;
    // With a pattern fill the value is a position in the packed items of the document that holds
    // the shape, counted from 0. The shape therefore means nothing on its own: position 1 needs a
    // library with at least two items.
    fill.m_value = position;
    rect->SetFillModel(fill);
    rect->SetInfo("Tile", "", "", "", "");
    rect->UpdateExtents();
    return rect;
}

// Stands in for a menu item and remembers the last Enable call. It starts out false, so a command
// that no handler answers counts as disabled.
class EnableRecorder : public CCmdUI {
public:
    explicit EnableRecorder(UINT id) : CCmdUI(id) {}
    void Enable(bool on) override { enabled = on; }
    bool enabled = false;
};

// Holds what the window tests share: the forms on show, every message box text that came up, and
// the answer the boxes give. A test drives a form through its controls or its command route, then
// checks both the library and the form.
class SymbolWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare labels such as "English 1 : 1" and "&Datum" word for word, so the
        // language must be fixed first.
        SetInterfaceLanguage(UiLanguage::English);
        // The clipboard belongs to the whole process. Without clearing it here and in TearDown,
        // one test's copy could enable Paste in the next.
        QGuiApplication::clipboard()->clear();
        // The handler answers at once, where a real box would wait for a user. It holds a pointer
        // to this fixture, so TearDown must put the old handler back before the fixture goes.
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return m_answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_oldBox);
        QGuiApplication::clipboard()->clear();
    }
    // The library's form, shown.
    CSymbolLibraryView& Form(CSymbolLibraryDoc& library)
    {
        // The forms are held by pointer, so a reference returned earlier stays good when the
        // vector grows.
        m_forms.push_back(std::make_unique<CSymbolLibraryView>(library));
        CSymbolLibraryView& form = *m_forms.back();
        form.resize(320, 520);
        form.show();
        form.OnInitialUpdate();
        return form;
    }
    // The texts in row order as displayed, which need not be the order of the library's symbols.
    static QStringList Names(const CSymbolLibraryView& form)
    {
        QStringList out;
        for (int i = 0; i < form.GetList()->count(); ++i)
            out.push_back(form.GetList()->item(i)->text());
        return out;
    }
    // Asks by the same route a menu would take, with the Update code instead of Command, so the
    // command is not carried out. It works for a form as well as for a library.
    static bool Enabled(CCmdTarget& target, UINT id)
    {
        EnableRecorder ui(id);
        target.OnCmdMsg(id, CCmdTarget::Code::Update, &ui);
        return ui.enabled;
    }

    std::vector<std::unique_ptr<CSymbolLibraryView>> m_forms;
    std::vector<QString> m_boxes;
    // Read at the moment a box comes up, so a test can change it between two calls to choose
    // Cancel instead of OK.
    int m_answer = IDOK;
    MessageBoxHandler m_oldBox;
};

TEST_F(SymbolWindows, TheListIsSortedAndASelectionShowsTheSymbol)
{
    // The symbols go in unsorted, so list rows and positions in m_symbols differ: gamma is symbol
    // 0 but row 2, Alpha symbol 1 but row 0, beta symbol 2 but row 1.
    CSymbolLibraryDoc library;
    library.m_symbols.push_back(new CSymLibEntry(NamedLine("gamma", 10), 72, 4));
    library.m_symbols.push_back(new CSymLibEntry(NamedLine("Alpha", 20), 28, 6));
    library.m_symbols.push_back(new CSymLibEntry(NamedLine("beta", 30), 72, 4));
    library.m_symbols[2]->m_pObject->SetInfo("beta", "two", "three", "four", "five");
    // Set before the form is made, because the form takes its first selection from it.
    library.m_pCurrent = library.m_symbols[2];
    CSymbolLibraryView& form = Form(library);

    EXPECT_EQ(Names(form), (QStringList{"Alpha", "beta", "gamma"}));
    // The current symbol is selected and shown.
    EXPECT_EQ(form.GetList()->currentRow(), 1);
    EXPECT_EQ(form.GetSelectedSymbol(), library.m_symbols[2]);
    const char* fields[] = {"beta", "two", "three", "four", "five"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form.GetField(i)->text(), QString::fromLatin1(fields[i]));
    EXPECT_EQ(form.GetLabel()->text(), QStringLiteral("English 1 : 1"));
    EXPECT_TRUE(form.GetUnscaled()->isEnabled());
    EXPECT_EQ(form.GetPreview()->GetShownObject(), library.m_symbols[2]->m_pObject);

    // Choosing another makes it current; a metric symbol says so.
    form.GetList()->setCurrentRow(0);
    // Row 0 is Alpha, symbol 1. Its resolution is 28, where the other two have 72, and that is
    // what turns the label to metric.
    EXPECT_EQ(library.m_pCurrent, library.m_symbols[1]);
    EXPECT_TRUE(form.GetLabel()->text().startsWith(QStringLiteral("Metric ")));
    // Moving the selection changes m_pCurrent but must not count as a change to the file.
    EXPECT_FALSE(library.IsModified());
}

TEST_F(SymbolWindows, UpAndDownGoRoundTheListWhereverTheFocusIs)
{
    // The names are added already sorted, so a row number is also the position in m_symbols. The
    // last check in the loop relies on that.
    CSymbolLibraryDoc library;
    for (const char* name : {"a", "b", "c"})
        library.m_symbols.push_back(new CSymLibEntry(NamedLine(name, 10), 72, 4));
    CSymbolLibraryView& form = Form(library);
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // From the ends the selection wraps: Up from row 0 gives row 2, Down from row 2 gives row 0. A
    // start of -1 means no row is selected; Up then takes the last row and Down the first.
    const Case cases[] = {{0, Qt::Key_Up, 2}, {2, Qt::Key_Down, 0}, {1, Qt::Key_Down, 2},
                          {1, Qt::Key_Up, 0}, {-1, Qt::Key_Up, 2}, {-1, Qt::Key_Down, 0}};
    for (const Case& c : cases) {
        form.GetList()->setCurrentRow(c.from);
        // The key goes to the third text field and not to the list, so the form has to catch it
        // for its children.
        QTest::keyClick(form.GetField(2), c.key);
        EXPECT_EQ(form.GetList()->currentRow(), c.to) << c.from << " " << c.key;
        EXPECT_EQ(form.GetField(0)->text().toStdString(), NameOf(library.m_symbols[size_t(c.to)]->m_pObject));
    }
}

TEST_F(SymbolWindows, FindAndRename)
{
    CSymbolLibraryDoc library;
    for (const char* name : {"alpha", "Bravo", "beta", "charlie"})
        library.m_symbols.push_back(new CSymLibEntry(NamedLine(name, 10), 72, 4));
    CSymbolLibraryView& form = Form(library);
    // Sorting ignores case: comparing raw character codes would put "Bravo" ahead of both
    // lower-case names.
    EXPECT_EQ(Names(form), (QStringList{"alpha", "beta", "Bravo", "charlie"}));

    // Find takes the first name in list order that begins with the text, in any case.
    form.GetField(0)->setText(QStringLiteral("B"));
    ASSERT_TRUE(form.GetFindButton()->isEnabled());
    QTest::mouseClick(form.GetFindButton(), Qt::LeftButton);
    // "B" fits both Bravo and beta. Bravo comes first in m_symbols, but beta comes first in the
    // list, and the list decides.
    EXPECT_EQ(form.GetSelectedSymbol(), library.m_symbols[2]);
    form.GetField(0)->setText(QStringLiteral("br"));
    QTest::mouseClick(form.GetFindButton(), Qt::LeftButton);
    // The longer text "br" no longer fits beta, so the search reaches Bravo, symbol 1.
    EXPECT_EQ(form.GetSelectedSymbol(), library.m_symbols[1]);
    // An empty name can neither be found nor given.
    form.GetField(0)->clear();
    EXPECT_FALSE(form.GetFindButton()->isEnabled());
    EXPECT_FALSE(form.GetRenameButton()->isEnabled());

    // Rename writes the five fields and puts the name in its place.
    form.GetField(0)->setText(QStringLiteral("aardvark"));
    form.GetField(3)->setText(QStringLiteral("four"));
    QTest::mouseClick(form.GetRenameButton(), Qt::LeftButton);
    CString f[5];
    library.m_symbols[1]->m_pObject->GetInfo(f[0], f[1], f[2], f[3], f[4]);
    EXPECT_EQ(std::string(f[0]), "aardvark");
    EXPECT_EQ(std::string(f[3]), "four");
    // The old Bravo moves from row 2 to row 0. Only the list is sorted again: the entry stays
    // symbol 1 in the library, and the selection follows the symbol, not the row.
    EXPECT_EQ(Names(form), (QStringList{"aardvark", "alpha", "beta", "charlie"}));
    EXPECT_EQ(form.GetSelectedSymbol(), library.m_symbols[1]);
    EXPECT_TRUE(library.IsModified());
}

TEST_F(SymbolWindows, TheDatumMovesToACentreAPointOrAClickedSpot)
{
    CSymbolLibraryDoc library;
    library.m_symbols.push_back(new CSymLibEntry(NamedLine("a", 100), 72, 4));
    library.m_symbols.push_back(new CSymLibEntry(NamedLine("b", 50), 72, 4));
    CSymbolLibraryView& form = Form(library);
    // Nothing here sets m_pCurrent, so this counts on the form selecting a symbol by itself when
    // it opens.
    CVQShape* line = form.GetSelectedSymbol()->m_pObject;
    CSymbolScrollView* preview = form.GetPreview();

    // Clicks do nothing until the datum is edited.
    EXPECT_FALSE(preview->ClickAt(POINT{6, 6}));
    QTest::mouseClick(form.GetDatumButton(), Qt::LeftButton);
    EXPECT_TRUE(form.IsEditingDatum());
    EXPECT_EQ(form.GetDatumButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(form.GetCenterButton()->isEnabled());

    // The shown line starts at pixel (5, 5): its first point.
    POINT start;
    // The mapper works straight on the shape's own points, so the preview's margin of 5 pixels is
    // already part of the shown object's coordinates.
    CMapper().LPtoDPPoint(start, line->GetShapePoint(0));
    EXPECT_EQ(start.x, 5);
    EXPECT_EQ(start.y, 5);
    // ClickAt takes pixels of the visible part, while the mapped points count from the start of
    // the whole picture. The scroll offsets make up the difference.
    const QPoint offset(preview->horizontalScrollBar()->value(), preview->verticalScrollBar()->value());
    POINT end;
    CMapper().LPtoDPPoint(end, line->GetShapePoint(1));
    // One pixel left of the end point, not exactly on it: a click near a point must still take
    // that point.
    ASSERT_TRUE(preview->ClickAt(POINT{end.x - offset.x() - 1, end.y - offset.y()}));
    // For a datum on a point, the code is the point's index; here the line's second point.
    EXPECT_EQ(line->m_datumCode, 1);
    EXPECT_EQ(line->GetDatum(), line->GetShapePoint(1));
    EXPECT_TRUE(library.IsModified());
    // Cleared so that the next check shows whether the missed click alone marks the library as
    // changed.
    library.SetModifiedFlag(false);

    // Outside the line's extents nothing changes.
    EXPECT_FALSE(preview->ClickAt(POINT{end.x - offset.x() + 40, end.y - offset.y() + 40}));
    EXPECT_FALSE(library.IsModified());
    // A spot inside the extents away from the points is a free datum.
    ASSERT_TRUE(preview->ClickAt(POINT{start.x + 20 - offset.x(), start.y + 30 - offset.y()}));
    EXPECT_EQ(line->m_datumCode, CVQShape::kDatumCustom);

    QTest::mouseClick(form.GetCenterButton(), Qt::LeftButton);
    EXPECT_EQ(line->m_datumCode, CVQShape::kDatumCenter);

    // Another symbol ends the editing.
    form.MoveSelection(1);
    EXPECT_FALSE(form.IsEditingDatum());
    EXPECT_EQ(form.GetDatumButton()->text(), QStringLiteral("&Datum"));
    EXPECT_FALSE(form.GetCenterButton()->isEnabled());
}

TEST_F(SymbolWindows, CutOfTheLastSymbolLeavesAnEmptyForm)
{
    CSymbolLibraryDoc library;
    library.m_symbols.push_back(new CSymLibEntry(NamedLine("only", 10), 72, 4));
    CSymbolLibraryView& form = Form(library);
    ASSERT_TRUE(Enabled(form, kCmdEditCut));
    // Sent as a command and not called directly, so the form's routing is tested along with the
    // cut.
    form.OnCmdMsg(kCmdEditCut, CCmdTarget::Code::Command, nullptr);

    EXPECT_TRUE(library.m_symbols.empty());
    // The entry has left the library, so a current pointer that still named it would point at
    // nothing the library holds.
    EXPECT_EQ(library.m_pCurrent, nullptr);
    EXPECT_TRUE(library.IsModified());
    EXPECT_EQ(form.GetList()->count(), 0);
    EXPECT_TRUE(form.GetLabel()->text().isEmpty());
    EXPECT_FALSE(form.GetUnscaled()->isEnabled());
    EXPECT_FALSE(form.GetDatumButton()->isEnabled());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(form.GetField(i)->isEnabled());
        EXPECT_TRUE(form.GetField(i)->text().isEmpty());
    }
    EXPECT_EQ(form.GetPreview()->GetShownObject(), nullptr);
    // These three act on a selected symbol and must go grey with the list empty. Paste needs only
    // something usable on the clipboard, which the cut has just put there.
    for (UINT id : {kCmdEditCut, kCmdEditCopy, kCmdEditClear})
        EXPECT_FALSE(Enabled(form, id)) << id;

    // What was cut is on the clipboard and pastes back.
    ASSERT_TRUE(Enabled(form, kCmdEditPaste));
    form.OnCmdMsg(kCmdEditPaste, CCmdTarget::Code::Command, nullptr);
    ASSERT_EQ(library.m_symbols.size(), 1u);
    EXPECT_EQ(NameOf(library.m_symbols[0]->m_pObject), "only");
    EXPECT_EQ(form.GetSelectedSymbol(), library.m_symbols[0]);
    EXPECT_TRUE(form.GetField(0)->isEnabled());
}

TEST_F(SymbolWindows, CopyAndPasteBetweenALibraryAndADrawingGiveTheSameObjects)
{
    // Two objects of a drawing copied become one symbol, a group.
    CSolvaneDoc drawing;
    MakeInchDrawing(drawing, 2, 2);
    drawing.GetActiveLayer()->m_gridIndex = 0;
    CSolvaneView view(&drawing);
    view.resize(800, 600);
    view.OnInitialUpdate();
    auto* line = new CVQLineShape(LongPoint{Pt(100), Pt(100)}, LongPoint{Pt(200), Pt(150)}, 0);
    line->UpdateExtents();
    auto* box = static_cast<CVQPolygonShape*>(MakeBoxPolygonOrLine(true, 120, 80, 50, 40));
    drawing.AddShape(line);
    drawing.AddShape(box);
    // The first call starts a new selection and the second, with true, adds to it. Both objects
    // must be selected for the paste to make a group of two.
    view.Services().SelectShape(line, false, false);
    view.Services().SelectShape(box, true, false);
    ASSERT_TRUE(view.Clipboard().CopySelectionToClipboard());

    CSymbolLibraryDoc library;
    CSymbolLibraryView& form = Form(library);
    ASSERT_TRUE(Enabled(form, kCmdEditPaste));
    form.OnPaste();
    ASSERT_EQ(library.m_symbols.size(), 1u);
    auto* group = dynamic_cast<CVQGroupShape*>(library.m_symbols[0]->m_pObject);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMembers().size(), 2u);
    // The number follows the count of symbols, the new one included: 1 in this empty library, and
    // 2 where the library already holds one.
    EXPECT_EQ(NameOf(group), "NewSymbol-0001");
    // Objects from a drawing bring their resolution with them; foreign text gets 72.
    EXPECT_EQ(library.m_symbols[0]->m_resolution, drawing.Resolution());
    EXPECT_EQ(Names(form), QStringList{"NewSymbol-0001"});

    // Copied back into an empty drawing it gives the same objects, in the
    // same places relative to each other.
    ASSERT_TRUE(form.CopySelectedSymbol());
    CSolvaneDoc target;
    MakeInchDrawing(target, 2, 2);
    target.GetActiveLayer()->m_gridIndex = 0;
    CSolvaneView targetView(&target);
    targetView.resize(800, 600);
    targetView.OnInitialUpdate();
    const POINT at{300, 300};
    ASSERT_TRUE(targetView.Clipboard().PasteFromClipboard(false, &at));
    std::vector<CVQShape*> pasted = targetView.GetSelection();
    ASSERT_EQ(pasted.size(), 1u);
    auto* back = dynamic_cast<CVQGroupShape*>(pasted[0]);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetMembers().size(), 2u);
    std::vector<const CVQShape*> members(back->GetMembers().begin(), back->GetMembers().end());
    const CVQShape* pastedLine = nullptr;
    const CVQShape* pastedBox = nullptr;
    // The members are told apart by class, so the test does not depend on their order in the
    // group.
    for (const CVQShape* m : members)
        (dynamic_cast<const CVQLineShape*>(m) ? pastedLine : pastedBox) = m;
    ASSERT_NE(pastedLine, nullptr);
    ASSERT_NE(pastedBox, nullptr);
    // The paste may put the group anywhere, so only relative places are compared. The shift of the
    // line's first point is the measure, and every corner of the box must have moved by exactly as
    // much.
    const LongPoint shift{pastedLine->GetShapePoint(0).x - line->GetShapePoint(0).x,
                          pastedLine->GetShapePoint(0).y - line->GetShapePoint(0).y};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pastedBox->GetShapePoint(i).x - box->GetShapePoint(i).x, shift.x) << i;
        EXPECT_EQ(pastedBox->GetShapePoint(i).y - box->GetShapePoint(i).y, shift.y) << i;
    }
    EXPECT_EQ(pastedLine->GetShapePoint(1).x - line->GetShapePoint(1).x, shift.x);
}

TEST_F(SymbolWindows, TextsAndPicturesOfOtherProgramsBecomeNumberedSymbols)
{
    CSymbolLibraryDoc library;
    // A metric symbol is already there, so the 72 and 4 checked below cannot have been taken over
    // from the library's existing entry.
    library.m_symbols.push_back(new CSymLibEntry(NamedLine("kept", 10), 28, 6));
    CSymbolLibraryView& form = Form(library);

    // A tab and a line break are included because text copied from other programs often holds
    // them.
    QGuiApplication::clipboard()->setText(QStringLiteral("Door\tleft\r\nsecond line"));
    ASSERT_TRUE(Enabled(form, kCmdEditPaste));
    form.OnPaste();
    ASSERT_EQ(library.m_symbols.size(), 2u);
    auto* text = dynamic_cast<CVQText*>(library.m_symbols[1]->m_pObject);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(NameOf(text), "NewSymbol-0002");
    EXPECT_EQ(library.m_symbols[1]->m_resolution, 72);
    EXPECT_EQ(library.m_symbols[1]->m_scaleIndex, 4);
    EXPECT_EQ(form.GetLabel()->text(), QStringLiteral("English 1 : 1"));
    const LongRect frame = text->GetExtents();
    // Only a lower bound of 6 units each way, since the true size depends on the font. It is
    // enough to show that the extents were worked out and are not empty.
    EXPECT_GT(frame.right - frame.left, 6 * 65536);
    EXPECT_GT(frame.bottom - frame.top, 6 * 65536);

    // The sides differ, so width and height swapped on the way would show up below.
    QImage picture(7, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    form.OnPaste();
    ASSERT_EQ(library.m_symbols.size(), 3u);
    auto* bitmap = dynamic_cast<CVQBitmap*>(library.m_symbols[2]->m_pObject);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(NameOf(bitmap), "NewSymbol-0003");
    const LongRect r = bitmap->GetExtents();
    // One pixel becomes one unit of 65536: 7 pixels give 458752 across and 3 give 196608 down.
    EXPECT_EQ(r.right - r.left, 7 * 65536);
    EXPECT_EQ(r.bottom - r.top, 3 * 65536);
    EXPECT_EQ(form.GetSelectedSymbol(), library.m_symbols[2]);
}

TEST_F(SymbolWindows, RefusedOrEmptyClipboardsAddNothing)
{
    CSymbolLibraryDoc library;
    CSymbolLibraryView& form = Form(library);
    // Only a dimension line, a damaged list, and nothing.
    Bytes damaged;
    // Only six numbers, 24 bytes in all, under the program's own list format. Paste has to look
    // inside to find out that the block is no good.
    damaged.i32(72).i32(4).i32(0).i32(0).i32(1).i32(9999);
    auto* mime = new QMimeData;
    mime->setData(kShapeListMimeType, damaged.data);
    QGuiApplication::clipboard()->setMimeData(mime);
    form.OnPaste();
    EXPECT_TRUE(library.m_symbols.empty());
    EXPECT_FALSE(library.IsModified());
    // The refusal is told to the user exactly once.
    EXPECT_EQ(m_boxes.size(), 1u);

    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled(form, kCmdEditPaste));
    // Called directly although the command is disabled, since the handler must also cope with an
    // empty clipboard by itself.
    form.OnPaste();
    EXPECT_TRUE(library.m_symbols.empty());
}

// A library of two gradients and a square filled with the second.
void MakeGradientLibrary(CSymbolLibraryDoc& library)
{
    Bytes file;
    // Version 2, then two zero bytes: the 16-bit symbol count, here 0. The item count and two
    // items of 60 bytes follow, 130 bytes altogether.
    file.i32(2).data.append(2, '\0');
    file.i32(2).gradient(RGB(1, 1, 1), RGB(2, 2, 2)).gradient(RGB(255, 0, 0), RGB(0, 0, 255));
    FileProblem problem;
    // A failed ASSERT leaves only this helper, and the macro needs a function that returns void,
    // which is why the library comes in by reference.
    ASSERT_TRUE(library.OpenBytes(file.data, problem));
    // Added after OpenBytes, because opening drops whatever symbols the library held. Position 1
    // is the red to blue gradient.
    library.m_symbols.push_back(new CSymLibEntry(GradientSquare(1), 72, 4));
}

TEST_F(SymbolWindows, RevertReadsTheFileAgainWithoutGrowingTheTables)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.ssy"));
    CSymbolLibraryDoc library;
    MakeGradientLibrary(library);
    FileProblem problem;
    ASSERT_TRUE(library.SaveFile(path, problem));
    // Untitled or unmodified: nothing to revert to.
    EXPECT_FALSE(Enabled(library, kCmdRevert));
    library.SetPathName(path);
    library.SetTitle(QStringLiteral("parts.ssy"));
    // Now there is a file, but no change to take back. Revert needs both.
    EXPECT_FALSE(Enabled(library, kCmdRevert));
    CSymbolLibraryView& form = Form(library);

    // Several rounds, because a table that is added to and not replaced would grow each time: 4
    // gradients after the first round, 6 after the second, 8 after the third.
    for (int round = 0; round < 3; ++round) {
        form.GetField(0)->setText(QStringLiteral("changed"));
        form.OnRename();
        ASSERT_TRUE(Enabled(library, kCmdRevert));
        library.OnCmdMsg(kCmdRevert, CCmdTarget::Code::Command, nullptr);
        ASSERT_EQ(library.m_symbols.size(), 1u);
        EXPECT_EQ(NameOf(library.m_symbols[0]->m_pObject), "Tile");
        EXPECT_EQ(library.Tables().m_gradientCount, 2);
        EXPECT_EQ(library.Tables().m_packedItems.size(), 2u);
        EXPECT_FALSE(library.IsModified());
        EXPECT_EQ(Names(form), QStringList{"Tile"});
        // Reading again replaces the entries, so the form must select the new one and not hold on
        // to the pointer it had.
        EXPECT_EQ(form.GetSelectedSymbol(), library.m_symbols[0]);
    }
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_TRUE(m_boxes.front().contains(QStringLiteral("parts.ssy")));

    // Cancel keeps the change; a file gone leaves the library as it was.
    form.GetField(0)->setText(QStringLiteral("changed"));
    form.OnRename();
    m_answer = IDCANCEL;
    library.OnFileRevert();
    EXPECT_EQ(NameOf(library.m_symbols[0]->m_pObject), "changed");
    m_answer = IDOK;
    // OpenFile on a missing file leaves its library empty. Revert must do better and keep the
    // present symbols when the file cannot be read.
    QFile::remove(path);
    library.OnFileRevert();
    ASSERT_EQ(library.m_symbols.size(), 1u);
    EXPECT_EQ(NameOf(library.m_symbols[0]->m_pObject), "changed");
    // The rename is still unsaved, so the flag has to stay set after the failed attempt.
    EXPECT_TRUE(library.IsModified());
}

class PlaceSymbol : public ViewFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below work on the drawing and window it
        // provides.
        ViewFixture::SetUp();
        m_oldBox = SetMessageBoxHandler([](const QString&, UINT) { return IDNO; });
        MakeInchDrawing(m_doc, 2, 2);
        m_doc.GetActiveLayer()->m_gridIndex = 0;
        Show();
    }
    void TearDown() override { SetMessageBoxHandler(m_oldBox); }
    MessageBoxHandler m_oldBox;
};

TEST_F(PlaceSymbol, PlaceHandsTheSymbolWithItsGradientToTheDrawing)
{
    CSymbolLibraryDoc library;
    MakeGradientLibrary(library);
    CSymbolToolView tool(library);
    tool.OnInitialUpdate();
    EXPECT_EQ(tool.GetCombo()->count(), 1);
    EXPECT_TRUE(tool.GetPlaceButton()->isEnabled());
    EXPECT_EQ(tool.GetLabel()->text(), QStringLiteral("English 1 : 1"));

    // Without a drawing window Place does nothing.
    EXPECT_FALSE(tool.OnPlace());
    // Asked for the drawing window when Place is pressed, so the tool window need not keep a
    // pointer that could go stale.
    tool.m_activeDrawingView = [this] { return m_view.get(); };
    ASSERT_TRUE(tool.OnPlace());
    EXPECT_EQ(m_view->CurrentTool(), UINT(kToolPlaceSymbol));
    EXPECT_TRUE(m_view->Editor().IsToolAvailable(kToolPlaceSymbol));

    // Each press places a copy, one step of the history each.
    const int before = m_doc.GetActiveLayer()->m_shapes.GetSize();
    // The presses land at 100 and 300 across, clear of each other. The second works without
    // another Place, so the tool must stay active after the first.
    for (int i = 0; i < 2; ++i) {
        m_view->OnLButtonDown(MK_LBUTTON, ClientOf(100 + 200 * i, 100));
    }
    ASSERT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), before + 2);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 2);
    // Only the latest copy is selected, so element 0 below is the second one placed.
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    const CVQShape* placed = m_view->GetSelection()[0];
    EXPECT_EQ(NameOf(placed), "Tile");
    // Its fill names a gradient of the drawing equal to the library's.
    const FillModel fill = placed->GetFillModel();
    ASSERT_EQ(fill.m_kind, kPaintPattern);
    // The drawing has its own item table, so the position need not be 1 as in the library. It only
    // has to lie inside the table; the gradient itself is compared by content.
    ASSERT_GE(fill.m_value, 0);
    ASSERT_LT(size_t(fill.m_value), m_doc.Tables().m_packedItems.size());
    const CGradientPack* gradient = m_doc.Tables().m_packedItems[size_t(fill.m_value)].GetGradient();
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(gradient->IsEqual(*library.Tables().m_packedItems[1].GetGradient()));
    // The symbol keeps its size in a drawing of the same scale.
    const LongRect r = placed->GetExtents();
    EXPECT_EQ(r.right - r.left, 2 * kOne * 65536);

    // One undo takes away one copy and leaves the first, so the two presses were not merged into a
    // single step.
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), before + 1);
}

} // namespace
