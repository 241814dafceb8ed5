/*
 * Starts the application, changes its main window or palettes, and starts it again on the same
 * settings to see what comes back. The first run lives in an inner scope, so it is gone before the
 * second one reads the profile; some tests write the profile by hand instead and start once per
 * setting. State passes between runs only through those settings, stored by SavePlacement or by
 * closing the main window. The palette tests reach frames by their commands and watch show events
 * to check the order in which windows appear.
 */
#include "AppTestSupport.h"

#include "app/CustomMiniDockFrameWnd.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/ToolPalette.h"
#include "ids/CommandIds.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QtEndian>

#include <algorithm>

namespace {

// The frame of the palette a command shows.
CCustomMiniDockFrameWnd* PaletteOf(CMainFrame& frame, UINT command)
{
    // The tool and dimension palettes have getters of their own; other commands go through
    // GetPaletteFrame.
    if (command == kCmdToolPalette)
        return frame.GetToolPaletteFrame();
    if (command == kCmdDimensionPalette)
        return frame.GetDimPaletteFrame();
    return frame.GetPaletteFrame(command);
}

// Counts the palettes that show, and those that show before their main
// window does.
class PaletteShowWatch : public QObject {
public:
    // A filter on the application object sees events for its widgets before they are delivered, so
    // palettes that do not exist yet are covered too. The QApplication must already exist.
    PaletteShowWatch() { qApp->installEventFilter(this); }
    ~PaletteShowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* palette = qobject_cast<CCustomMiniDockFrameWnd*>(object)) {
                ++shown;
                QWidget* owner = palette->parentWidget();
                // A palette without a parent counts as early as well, since no main window can
                // then be on screen for it.
                if (!owner || !owner->isVisible())
                    ++beforeItsWindow;
            }
        // False lets the event go on to its widget; the watch only counts.
        return false;
    }
    int shown = 0;
    int beforeItsWindow = 0;
};

class Placement : public ::testing::Test {
protected:
    // Held by the fixture so that it outlives both runs; the second start reads what the first one
    // wrote.
    ScopedProfile m_profile;
    MessageRecorder m_messages;
};

TEST_F(Placement, ARestartShowsTheWindowWhereItWasLeft)
{
    const QRect where(60, 40, 640, 420);
    {
        auto app = StartApp();
        ASSERT_TRUE(app);
        CMainFrame* frame = app->GetMainFrame();
        // Without a saved placement the window opens maximised, so it is made normal before it is
        // given a geometry of its own.
        frame->showNormal();
        frame->setGeometry(where);
        // If the desktop refuses this geometry, the comparison after the restart would mean
        // nothing, so the test stops here.
        ASSERT_EQ(frame->geometry(), where);
        frame->SavePlacement();
        app->ExitInstance();
    }
    auto app = StartApp();
    ASSERT_TRUE(app);
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), where);
}

TEST_F(Placement, AMaximisedWindowComesBackMaximised)
{
    {
        auto app = StartApp();
        ASSERT_TRUE(app);
        app->GetMainFrame()->showMaximized();
        app->GetMainFrame()->SavePlacement();
    }
    auto app = StartApp();
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->GetMainFrame()->isMaximized());
}

TEST_F(Placement, AMinimisedMissingOrDamagedPlacementOpensMaximised)
{
    QByteArray minimised;
    {
        auto app = StartApp();
        ASSERT_TRUE(app);
        app->GetMainFrame()->showNormal();
        app->GetMainFrame()->setGeometry(10, 10, 300, 200);
        minimised = app->GetMainFrame()->GetPlacement();
        // The record begins with the show state as a little-endian 32-bit number. Overwriting just
        // that gives a record that is sound except that it says minimised.
        qToLittleEndian<qint32>(CMainFrame::kShowMinimized, minimised.data());
    }
    // Nothing at all, a minimised window, a state followed by 7 bytes of junk, and 2 bytes that
    // cannot even hold the state. The lengths are given because the data contains zero bytes, at
    // which a plain string would end.
    const QByteArray records[] = {QByteArray(), minimised, QByteArray("\x01\x00\x00\x00garbage", 11),
                                  QByteArray("\x01\x00", 2)};
    for (const QByteArray& record : records) {
        WriteProfileBinary("MainWindow", "Placement", record);
        auto app = StartApp();
        ASSERT_TRUE(app);
        EXPECT_TRUE(app->GetMainFrame()->isMaximized()) << record.toHex().toStdString();
    }
}

}  // namespace

namespace {

// With places remembered, the tool palette comes back where it was left when
// the window closed; without, nothing is written and it starts at its
// usual place. It is shown at start either way.
TEST_F(Placement, TheToolPaletteComesBackWhereItWasLeftWhenPlacesAreRemembered)
{
    const QString section = QStringLiteral("PalleteState-Bar%1").arg(CToolPalette::kBarId);
    for (const int remembered : {1, 0}) {
        SCOPED_TRACE(remembered);
        // A fresh profile for each pass, hiding the fixture's one. Without it the position stored
        // with places remembered would still be there in the second pass, which expects -1.
        ScopedProfile profile;
        WriteProfileInt("ApplicationDefaults", "ToolSaveLocation", remembered);
        QPoint start;
        QPoint moved;
        {
            auto app = StartApp();
            ASSERT_TRUE(app);
            CCustomMiniDockFrameWnd* palette = app->GetMainFrame()->GetToolPaletteFrame();
            ASSERT_NE(palette, nullptr);
            EXPECT_TRUE(palette->isVisible());
            start = palette->pos();
            moved = start + QPoint(120, 80);
            palette->move(moved);
            // Hidden on purpose before the close: the next start has to show the tool palette all
            // the same, at the remembered place or the usual one.
            palette->hide();
            // The close is what writes the position; the test makes no save call itself.
            EXPECT_TRUE(app->GetMainFrame()->close());
            app->ExitInstance();
        }
        EXPECT_EQ(GetProfileInt(section, "XPos", -1), remembered ? moved.x() : -1);
        EXPECT_EQ(GetProfileInt(section, "YPos", -1), remembered ? moved.y() : -1);
        auto app = StartApp();
        ASSERT_TRUE(app);
        CCustomMiniDockFrameWnd* palette = app->GetMainFrame()->GetToolPaletteFrame();
        EXPECT_EQ(palette->pos(), remembered ? moved : start);
        EXPECT_TRUE(palette->isVisible());
    }
}

// The palettes stay hidden until the main window is on screen; then they
// show as its transients (the desktop keeps them above it), each inside the
// drawing area: none covers the ribbon or the caption.
TEST_F(Placement, PalettesOpenOverTheDrawingAreaOnceTheWindowShows)
{
    WriteProfileInt("ApplicationDefaults", "ToolDisplay", 1);
    // 31 is 1 + 2 + 4 + 8 + 16, five flags for five palettes. With the tool palette that makes the
    // six expected below.
    WriteProfileInt("PalleteState-Summary", "Display", 31);
    // Each palette, as it shows, finds its main window on screen already.
    PaletteShowWatch watch;
    // The watch is already in place, so it also counts palettes shown while the application is
    // still starting.
    auto app = StartApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(watch.shown, 6);
    EXPECT_EQ(watch.beforeItsWindow, 0);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(frame->isVisible());
    const QRect area = frame->DrawingAreaOnScreen();
    ASSERT_FALSE(area.isEmpty());
    // The ribbon's rectangle is moved to screen coordinates, as the palettes' frame geometry is
    // given in those.
    const QRect ribbon(frame->GetRibbon()->mapToGlobal(QPoint(0, 0)), frame->GetRibbon()->size());
    int shown = 0;
    for (UINT command : {kCmdToolPalette, kCmdAccessoryPalette, kCmdDimensionPalette, kCmdResizePalette,
                         kCmdShowSizePalette, kCmdAlignmentPalette}) {
        SCOPED_TRACE(command);
        CCustomMiniDockFrameWnd* palette = PaletteOf(*frame, command);
        ASSERT_NE(palette, nullptr);
        EXPECT_TRUE(palette->isVisible());
        shown += palette->isVisible();
        // A widget has a window handle only once its native window exists, so this is checked
        // before the handle is used.
        ASSERT_NE(palette->windowHandle(), nullptr);
        EXPECT_EQ(palette->windowHandle()->transientParent(), frame->windowHandle());
        EXPECT_TRUE(palette->windowFlags() & Qt::Tool);
        const QRect place = palette->frameGeometry();
        // Only the top left corner must be in the drawing area, so a palette may reach past its
        // right or bottom edge. The ribbon check below uses the whole frame.
        EXPECT_TRUE(area.contains(place.topLeft())) << place.x() << "," << place.y();
        EXPECT_FALSE(place.intersects(ribbon));
    }
    EXPECT_EQ(shown, 6);
}

// Which palettes show at start, as the application defaults say: with places
// remembered, each as it was left; otherwise as the summary of the last run
// says; without the display state kept, the tool palette alone. The close
// writes what the next start reads.
TEST_F(Placement, PalettesShowAsTheyWereLeft)
{
    // The tool palette is left out because it shows at the start in each case below.
    const UINT others[] = {kCmdAccessoryPalette, kCmdDimensionPalette, kCmdResizePalette, kCmdShowSizePalette,
                           kCmdAlignmentPalette};
    // With places not remembered, the close writes a summary: 2 | 16 = 18 for the dimension and
    // alignment palettes, or 0 when the display state is not kept, even though two were showing.
    // With places remembered no summary is written, and -1 is the default read back.
    const struct Case {
        int saveLocation, display;
        std::vector<UINT> left;       // shown when the window closed
        int summary;                  // the summary written, -1 none
        std::vector<UINT> nextStart;  // shown at the next start
    } cases[] = {
        {0, 1, {kCmdDimensionPalette, kCmdAlignmentPalette}, 2 | 16, {kCmdDimensionPalette, kCmdAlignmentPalette}},
        {0, 0, {kCmdDimensionPalette, kCmdAlignmentPalette}, 0, {}},
        {1, 1, {kCmdAccessoryPalette, kCmdShowSizePalette}, -1, {kCmdAccessoryPalette, kCmdShowSizePalette}},
        {1, 0, {kCmdAccessoryPalette}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saveLocation << " " << c.display);
        ScopedProfile profile;
        WriteProfileInt("ApplicationDefaults", "ToolSaveLocation", c.saveLocation);
        WriteProfileInt("ApplicationDefaults", "ToolDisplay", c.display);
        QPoint moved;
        {
            auto app = StartApp();
            ASSERT_TRUE(app);
            CMainFrame* frame = app->GetMainFrame();
            for (UINT command : others) {
                CCustomMiniDockFrameWnd* palette = PaletteOf(*frame, command);
                ASSERT_NE(palette, nullptr);
                // Set both ways, so that what a palette did at this start has no bearing on the
                // state being saved.
                palette->setVisible(std::find(c.left.begin(), c.left.end(), command) != c.left.end());
            }
            CCustomMiniDockFrameWnd* accessory = PaletteOf(*frame, kCmdAccessoryPalette);
            moved = accessory->pos() + QPoint(-30, -20);
            accessory->move(moved);
            EXPECT_TRUE(frame->close());
            app->ExitInstance();
        }
        // Read before the second start, so the value can only come from the close.
        EXPECT_EQ(GetProfileInt("PalleteState-Summary", "Display", -1), c.summary);
        auto app = StartApp();
        ASSERT_TRUE(app);
        CMainFrame* frame = app->GetMainFrame();
        EXPECT_TRUE(frame->GetToolPaletteFrame()->isVisible());
        for (UINT command : others) {
            SCOPED_TRACE(command);
            const bool expected = std::find(c.nextStart.begin(), c.nextStart.end(), command) != c.nextStart.end();
            EXPECT_EQ(PaletteOf(*frame, command)->isVisible(), expected);
        }
        // The place is compared only if places are remembered. It holds with the display state not
        // kept too: the accessory palette then stays hidden but is still at the moved position.
        if (c.saveLocation == 1) {
            EXPECT_EQ(PaletteOf(*frame, kCmdAccessoryPalette)->pos(), moved);
        }
    }
}

} // namespace
