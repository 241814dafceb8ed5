// The gradient editor: the stop strip's pixels, adding, moving, deleting
// and recolouring stops with the mouse, the rotation's checks, Preview and
// Cancel, the radial centre; and the drawing's New, Edit and Duplicate
// gradient commands as the running program routes them.

#include "AppTestSupport.h"

#include "app/GradientDlg.h"
#include "app/MainFrame.h"
#include "app/PreferenceDlgs.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQRectangle.h"
#include "platform/Exceptions.h"
#include "platform/ModalDialog.h"
#include "platform/SystemMetrics.h"
#include "platform/TrackSource.h"
#include "view/SolvaneView.h"
#include "undo/UndoHistory.h"
#include "support/ViewCommandRoute.h"
#include "view/SelectionOperations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <functional>

namespace {

// Drives the gradient editor with mouse points, typed text and button calls, then reads back its
// state and rendered pixels. One fixture builds the dialog directly on a gradient held by the
// test. It works with three copies of the truth: the target, the dialog's own copy from Current(),
// and the marker rectangles, which supply the coordinates for further presses. The other fixture
// starts the program and executes command numbers through its router, with a scripted function
// standing in for the user once the dialog opens. Both replace the modal dialog runner in SetUp
// and put the earlier one back in TearDown, so no test waits for input.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Positions and colours run in parallel: entry i of one belongs to entry i of the other. The angle
// of 30 is what the rotation box is later expected to show as text.
CGradientPack Linear(std::vector<double> positions, std::vector<COLORREF> colours)
{
    CGradientPack g;
    g.m_positions = std::move(positions);
    g.m_colors = std::move(colours);
    g.m_angle = 30;
    return g;
}

// QRgb and COLORREF keep red and blue at opposite ends of the word, so the channels are taken out
// and repacked. Alpha is dropped, which lets the result be compared directly with RGB() values and
// system colours. The point must lie inside the image.
COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Each channel is judged separately and the tolerance itself still passes. With a tolerance of 16,
// (120, 0, 135) counts as near (128, 0, 128), being off by 8, 0 and 7, while (100, 0, 128) fails
// on red alone, off by 28.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A dialog on a gradient of the test's own, its press times from a clock
// that moves only when told, and its colour dialogs answered by a script.
class GradientDialog : public ::testing::Test {
public:   // the table rows below act through the fixture
    void SetUp() override
    {
        m_previous = SetModalDialogRunner([this](QDialog& d) {
            // Counted before the type is looked at, so an unexpected kind of dialog also upsets a
            // test that expects none.
            ++m_colourDialogs;
            auto* colours = dynamic_cast<CChooseColorDlg*>(&d);
            // The lambda returns an int, and ASSERT_NE can only be used in a function returning
            // void. Hence EXPECT_NE, followed by a test of its own for null.
            EXPECT_NE(colours, nullptr);
            if (!colours)
                return int(QDialog::Rejected);
            // Must be read before the next line picks green, so that a test can tell which colour
            // the dialog was opened on.
            m_shownColour = colours->GetInitialColor();
            colours->setCurrentColor(QColor(0, 255, 0));
            return int(QDialog::Accepted);
        });
    }
    void Open(const CGradientPack& gradient, bool existing = false)
    {
        // The old dialog goes first because it was given a pointer to m_target, which the next
        // line overwrites.
        m_dialog.reset();
        m_target = gradient;
        m_dialog = std::make_unique<CGradientDlg>(nullptr, &m_target, existing);
        // The strip belongs to the new dialog, so the manual clock has to be set again after each
        // opening. The clock's time carries on from one opening to the next.
        Strip().SetClock(&m_clock);
    }
    void TearDown() override { SetModalDialogRunner(m_previous); }

    CGradientEditWnd& Strip() { return *m_dialog->GetStrip(); }
    const CGradientPack& Current() { return m_dialog->Current(); }
    // The middle of a stop's marker.
    POINT OnMarker(int stop)
    {
        const RECT r = Strip().GetMarkerRect(stop);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Half a margin above the bottom edge: the height used both for dragging along the markers and
    // for pressing on the free row between them.
    int RowY() { return Strip().height() - Strip().Margin() / 2; }
    // Turns a position from 0 to 1 into the nearest pixel column of the band. On a band from 20 to
    // 220, position 0.25 gives 20 + int(50.5) = 70. The rounding costs up to half a pixel, so
    // positions read back after a press are compared with a tolerance.
    int XAt(double position)
    {
        return Strip().BandLeft() + int((Strip().BandRight() - Strip().BandLeft()) * position + 0.5);
    }

    // The dialog works on this object through a pointer. Declared before m_dialog, it is destroyed
    // after it.
    CGradientPack m_target;
    std::unique_ptr<CGradientDlg> m_dialog;
    ManualTrackClock m_clock{1000};
    ModalDialogRunner m_previous;
    // Open does not reset this; it counts over the whole test, across the rows of a table as well.
    int m_colourDialogs = 0;
    COLORREF m_shownColour = 0;
};

TEST_F(GradientDialog, StripShowsTheBandLeftToRightOverMarkersOfInvertedFrames)
{
    for (const bool radial : {false, true}) {
        SCOPED_TRACE(radial ? "radial" : "linear");
        CGradientPack g = Linear({0.0, 1.0}, {kRed, kBlue});
        g.m_bRadial = radial;
        Open(g);
        CGradientEditWnd& strip = Strip();
        // The buffer read next holds what Render painted, so rendering comes first.
        strip.Render();
        const QImage& image = strip.GetBuffer();
        const int l = strip.BandLeft();
        const int r = strip.BandRight();
        const int m = strip.Margin();
        // The samples below need room. With a margin above 4, the middle of a marker lies at least
        // two pixels in from either side, and with a band wider than 100 pixels the colours at its
        // ends stay well apart.
        ASSERT_GT(m, 4);
        ASSERT_GT(r - l, 100);
        // The band: stop 0 at the left end, the last stop at the right end,
        // whatever the gradient's own angle and kind.
        EXPECT_TRUE(Near(PixelAt(image, l + m, 2), kRed, 24));
        // Sampled a margin in from the end, where the blend has already begun, hence the
        // tolerance. On a band 200 wide with a margin of 10, the colour is 5 percent on its way to
        // red, about 13 of 255 per channel, within the 24 allowed.
        EXPECT_TRUE(Near(PixelAt(image, r - m - 1, 2), kBlue, 24));
        EXPECT_TRUE(Near(PixelAt(image, (l + r) / 2, 2), RGB(128, 0, 128), 16));
        // Outside the band, the button face.
        EXPECT_EQ(PixelAt(image, l / 2, 2), GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(PixelAt(image, (l + r) / 2, image.height() - 2), GetSysColor(COLOR_BTNFACE));
        // The markers: the stop's colour inside a frame of its inverse; the
        // upper half covers the bottom of the band.
        const RECT first = strip.GetMarkerRect(0);
        const RECT last = strip.GetMarkerRect(1);
        EXPECT_EQ(first.right - first.left, m);
        EXPECT_EQ(first.bottom, image.height());
        EXPECT_EQ(PixelAt(image, (first.left + first.right) / 2, first.top + 2), kRed);
        // The left column belongs to the frame: red (255, 0, 0) inverts to (0, 255, 255). The last
        // marker is sampled at right - 1, since a RECT's right edge lies just outside it, and blue
        // inverts to (255, 255, 0).
        EXPECT_EQ(PixelAt(image, first.left, first.top + m / 2), RGB(0, 255, 255));
        EXPECT_EQ(PixelAt(image, (last.left + last.right) / 2, last.bottom - 3), kBlue);
        EXPECT_EQ(PixelAt(image, last.right - 1, last.top + 1), RGB(255, 255, 0));
    }
}

TEST_F(GradientDialog, PressesAndDragsOnTheStrip)
{
    struct Row {
        const char* name;
        std::vector<double> positions;
        // Acts on the strip; the fixture gives the points.
        std::function<void(GradientDialog&)> act;
        // An empty list marks the row about the neighbouring marker, whose expected place the loop
        // works out from that marker's rectangle instead.
        std::vector<double> expected;   // the positions afterwards
    };
    const Row rows[] = {
        {"two stops: pulled up out of the row, a marker moves and stays", {0.0, 1.0},
         [](GradientDialog& t) {
             const POINT p = t.OnMarker(1);
             t.Strip().OnLButtonDown(p);
             t.Strip().OnMouseMove(POINT{t.XAt(0.5), 2});
             // Time has to pass before the release. Let go too early, the press would count as a
             // click and open the colour dialog, and the loop expects none.
             t.m_clock.Advance(600);
             t.Strip().OnLButtonUp(POINT{t.XAt(0.5), 2});
         },
         {0.0, 0.5}},
        {"three stops: pulled straight up, the stop goes", {0.0, 0.5, 1.0},
         [](GradientDialog& t) {
             const POINT p = t.OnMarker(1);
             t.Strip().OnLButtonDown(p);
             // With x unchanged this is a pull straight up, which deletes a stop as long as more
             // than two exist. Coming back into the row at 0.9 must not revive it, and although
             // the clock stands still, the release must not open the colour dialog.
             t.Strip().OnMouseMove(POINT{p.x, 2});
             t.Strip().OnMouseMove(POINT{t.XAt(0.9), t.RowY()});
             t.Strip().OnLButtonUp(POINT{t.XAt(0.9), t.RowY()});
         },
         {0.0, 1.0}},
        {"three stops: sideways first, then up, the stop only moves", {0.0, 0.5, 1.0},
         [](GradientDialog& t) {
             t.Strip().OnLButtonDown(t.OnMarker(1));
             // The sideways move comes first and settles the gesture as a drag. Leaving the row
             // afterwards then keeps the stop at 0.25 instead of deleting it.
             t.Strip().OnMouseMove(POINT{t.XAt(0.25), t.RowY()});
             t.Strip().OnMouseMove(POINT{t.XAt(0.25), 2});
             t.m_clock.Advance(500);
             t.Strip().OnLButtonUp(POINT{t.XAt(0.25), 2});
         },
         {0.0, 0.25, 1.0}},
        {"the ends are reached, never passed", {0.2, 0.8},
         [](GradientDialog& t) {
             t.Strip().OnLButtonDown(t.OnMarker(0));
             // Far left of the band, so the position is held at 0 rather than going negative. The
             // second drag does the same at the right end with x = 5000.
             t.Strip().OnMouseMove(POINT{-50, t.RowY()});
             t.m_clock.Advance(700);
             t.Strip().OnLButtonUp(POINT{-50, t.RowY()});
             t.Strip().OnLButtonDown(t.OnMarker(1));
             t.Strip().OnMouseMove(POINT{5000, t.RowY()});
             t.m_clock.Advance(700);
             t.Strip().OnLButtonUp(POINT{5000, t.RowY()});
         },
         {0.0, 1.0}},
        {"a stop stops a marker width short of its neighbour", {0.0, 0.5, 1.0},
         [](GradientDialog& t) {
             t.Strip().OnLButtonDown(t.OnMarker(1));
             // Beside the last marker, not on it.
             const int x = int(t.Strip().GetMarkerRect(2).left) - 1;
             t.Strip().OnMouseMove(POINT{x, t.RowY()});
             t.m_clock.Advance(700);
             t.Strip().OnLButtonUp(POINT{x, t.RowY()});
         },
         {}},
        {"a press in the band above the markers does nothing", {0.0, 1.0},
         [](GradientDialog& t) {
             // Height 2 is in the band, above the row of markers. A press at the same x lower
             // down, in the row, would add a stop.
             t.Strip().OnLButtonDown(POINT{t.XAt(0.5), 2});
             t.Strip().OnLButtonUp(POINT{t.XAt(0.5), 2});
         },
         {0.0, 1.0}},
        {"a press between markers less than a marker apart does nothing", {0.0, 0.49, 0.565, 1.0},
         [](GradientDialog& t) {
             // The gap must be open but narrower than a marker, or the row would test something
             // else. On a band from 20 to 220 with a margin of 10, the stops sit at 118 and 133,
             // their markers span 113 to 123 and 128 to 138, and the gap is 5.
             const RECT a = t.Strip().GetMarkerRect(1);
             const RECT b = t.Strip().GetMarkerRect(2);
             EXPECT_GT(b.left - a.right, 0);
             EXPECT_LT(b.left - a.right, t.Strip().Margin());
             t.Strip().OnLButtonDown(POINT{int(a.right) + 1, t.RowY()});
         },
         {0.0, 0.49, 0.565, 1.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One colour per position, all red, since these rows look at positions alone.
        Open(Linear(row.positions, std::vector<COLORREF>(row.positions.size(), kRed)));
        row.act(*this);
        EXPECT_EQ(m_colourDialogs, 0);
        EXPECT_EQ(Strip().GetDragIndex(), -1);
        ASSERT_EQ(Current().m_positions.size(), Current().m_colors.size());
        // Take a band from 20 to 220 and a margin of 10. The last marker starts at 215, so the
        // limit is (215 - 5 - 20) / 200 = 0.95, where the two markers touch without overlapping.
        if (row.expected.empty()) {
            // The middle stop ended a marker width and a half short of the end.
            const double limit = double(Strip().GetMarkerRect(2).left - Strip().Margin() / 2 - Strip().BandLeft())
                / (Strip().BandRight() - Strip().BandLeft());
            ASSERT_EQ(Current().m_positions.size(), 3u);
            EXPECT_NEAR(Current().m_positions[1], limit, 1e-9);
            EXPECT_LT(Current().m_positions[1], 0.97);
            continue;
        }
        ASSERT_EQ(Current().m_positions.size(), row.expected.size());
        // XAt is off by half a pixel at most, which is under 0.005 of a band wider than 100
        // pixels.
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_NEAR(Current().m_positions[i], row.expected[i], 0.005) << i;
        // Edits go to the dialog's copy, never to the target.
        EXPECT_EQ(m_target.m_positions, row.positions);
    }
}

TEST_F(GradientDialog, NewStopTakesTheBandsColourAndFitsItsGap)
{
    Open(Linear({0.0, 1.0}, {kRed, kBlue}));
    Strip().Render();
    const int x = XAt(0.5);
    // Read before the press, because the press puts a marker at this very column. The new stop
    // must match this painted pixel exactly, while the purple computed by hand only has to be
    // near.
    const COLORREF band = PixelAt(Strip().GetBuffer(), x, Strip().height() / 2);
    Strip().OnLButtonDown(POINT{x, RowY()});
    ASSERT_EQ(Current().StopCount(), 3);
    EXPECT_NEAR(Current().m_positions[1], 0.5, 0.005);
    EXPECT_EQ(Current().m_colors[1], band);
    EXPECT_TRUE(Near(band, RGB(128, 0, 128), 16));
    // No release was sent, yet no drag is under way: adding a stop does not pick it up.
    EXPECT_EQ(Strip().GetDragIndex(), -1);

    // Beside the first marker the new one starts where that one ends.
    Open(Linear({0.0, 1.0}, {kRed, kBlue}));
    const RECT first = Strip().GetMarkerRect(0);
    // One pixel past the first marker there is no room to centre a new one. With a margin of 10
    // and the first marker from 15 to 25, a press at 26 would give 21 to 31; the new marker is
    // pushed right to 25 to 35 instead.
    Strip().OnLButtonDown(POINT{int(first.right) + 1, RowY()});
    ASSERT_EQ(Current().StopCount(), 3);
    EXPECT_EQ(Strip().GetMarkerRect(1).left, first.right);
}

TEST_F(GradientDialog, AQuickReleaseRecoloursTheStopASlowOneDoesNot)
{
    // The middle colour is red with its top byte set as well. The dialog is expected to open on
    // plain kRed, so that byte must be dropped on the way.
    Open(Linear({0.0, 0.5, 1.0}, {kRed, 0xFF0000FF, kBlue}));
    // Dragged meanwhile, but released within the click time: the colour
    // dialog, on the stop's colour.
    Strip().OnLButtonDown(OnMarker(1));
    Strip().OnMouseMove(POINT{XAt(0.4), RowY()});
    // The last moment that still counts as a click; kClickTime itself, used further down, is
    // already too late. Time alone decides here, for the mouse has moved as well.
    m_clock.Advance(CGradientEditWnd::kClickTime - 1);
    Strip().OnLButtonUp(POINT{XAt(0.4), RowY()});
    EXPECT_EQ(m_colourDialogs, 1);
    EXPECT_EQ(m_shownColour, kRed);
    EXPECT_EQ(Current().m_colors[1], kGreen);

    Strip().OnLButtonDown(OnMarker(0));
    m_clock.Advance(CGradientEditWnd::kClickTime);
    Strip().OnLButtonUp(OnMarker(0));
    EXPECT_EQ(m_colourDialogs, 1);
    EXPECT_EQ(Current().m_colors[0], kRed);
}

TEST_F(GradientDialog, RotationOutOfRangeOrNoNumberIsRefusedWithItsMessage)
{
    struct Row {
        const char* text;
        const char* message;   // null: accepted
        double angle;
    };
    const Row rows[] = {
        {"45", nullptr, 45},
        {" -10000 ", nullptr, -10000},
        {"10000", nullptr, 10000},
        {"10000.5", "Enter a number between -10000 and 10000.", 0},
        {"-20000", "Enter a number between -10000 and 10000.", 0},
        {"12abc", "Enter a number.", 0},
        {"", "Enter a number.", 0},
        {"nan", "Enter a number.", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // A fresh recorder for each row, so the count of one message below refers to this row
        // alone.
        MessageRecorder messages;
        const CGradientPack before = Linear({0.0, 1.0}, {kRed, kBlue});
        Open(before);
        m_dialog->m_pRotation->setText(QString::fromLatin1(row.text));
        m_dialog->accept();
        if (row.message) {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0], QString::fromLatin1(row.message));
            // A dialog's result is Rejected until something sets it, so an accept that was refused
            // leaves it so.
            EXPECT_EQ(m_dialog->result(), int(QDialog::Rejected));   // still open
            EXPECT_TRUE(m_target.IsEqual(before));
        } else {
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_EQ(m_dialog->result(), int(QDialog::Accepted));
            EXPECT_EQ(m_target.m_angle, row.angle);
        }
    }
}

TEST_F(GradientDialog, TypingTheAngleReadsItsLeadingNumber)
{
    Open(Linear({0.0, 1.0}, {kRed, kBlue}));
    EXPECT_EQ(m_dialog->m_pRotation->text(), QStringLiteral("30"));
    // Setting the text is enough to change the dialog's copy, without accept. While typing, the
    // leading number is used and text without one gives 0; accept is stricter and refuses text
    // such as "12abc".
    m_dialog->m_pRotation->setText(QStringLiteral("12.5deg"));
    EXPECT_EQ(Current().m_angle, 12.5);
    m_dialog->m_pRotation->setText(QStringLiteral("x"));
    EXPECT_EQ(Current().m_angle, 0);
}

TEST_F(GradientDialog, PreviewWritesTheTargetLiveAndCancelPutsItBack)
{
    const CGradientPack original = Linear({0.0, 1.0}, {kRed, kBlue});
    struct Row {
        const char* name;
        bool previewOffAgain;
        bool ok;
    };
    const Row rows[] = {
        {"preview, then cancel", false, false},
        {"preview on and off, then cancel", true, false},
        {"preview, then OK", false, true},
        {"preview on and off, then OK", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(original, true);
        // isHidden tells whether the widget itself was hidden. isVisible would also depend on the
        // dialog being on screen.
        EXPECT_FALSE(m_dialog->m_pPreviewBox->isHidden());
        EXPECT_TRUE(m_dialog->m_pApply->isHidden());
        m_dialog->m_pType->setCurrentIndex(1);   // radial, before Preview: in the copy
        EXPECT_TRUE(m_target.IsEqual(original));
        // Switching Preview on hands the target the edits made so far, here the radial type, and
        // later edits follow at once, such as the stop added below.
        m_dialog->m_pPreviewBox->setChecked(true);
        EXPECT_TRUE(m_target.m_bRadial);   // live
        Strip().OnLButtonDown(POINT{XAt(0.5), RowY()});   // a stop added while previewing
        EXPECT_EQ(m_target.StopCount(), 3);
        if (row.previewOffAgain) {
            // Switching it off restores the target but keeps the edits, so a later accept still
            // delivers them and a later reject has nothing left to undo.
            m_dialog->m_pPreviewBox->setChecked(false);
            EXPECT_TRUE(m_target.IsEqual(original));
            EXPECT_EQ(Current().StopCount(), 3);   // the edits stay in the copy
        }
        if (row.ok)
            m_dialog->accept();
        else
            m_dialog->reject();
        if (row.ok) {
            EXPECT_TRUE(m_target.m_bRadial);
            EXPECT_EQ(m_target.StopCount(), 3);
        } else {
            EXPECT_TRUE(m_target.IsEqual(original));
        }
    }
}

TEST_F(GradientDialog, RadialShowsTheCentreHintAndThePreviewMovesTheCentre)
{
    Open(Linear({0.0, 1.0}, {kRed, kBlue}));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("New Gradient"));
    EXPECT_FALSE(m_dialog->m_pApply->isHidden());
    EXPECT_TRUE(m_dialog->m_pPreviewBox->isHidden());
    CGradientPreviewWnd& preview = *m_dialog->GetPreview();
    EXPECT_FALSE(m_dialog->m_pRotation->isHidden());
    EXPECT_TRUE(m_dialog->m_pCentreHint->isHidden());
    preview.OnLButtonDown(POINT{0, 0});   // linear: the mouse is ignored
    EXPECT_EQ(Current().m_centerX, 0);

    m_dialog->m_pType->setCurrentIndex(1);
    EXPECT_TRUE(Current().m_bRadial);
    EXPECT_TRUE(m_dialog->m_pRotation->isHidden());
    EXPECT_TRUE(m_dialog->m_pRotationLabel->isHidden());
    EXPECT_FALSE(m_dialog->m_pCentreHint->isHidden());
    const int w = preview.width();
    const int h = preview.height();
    // The centre is measured from the middle of the preview in units of its size: x = 0 gives
    // -0.5, w / 2 gives 0 and w * 2 gives 1.5. It is not held inside the window while the mouse is
    // captured.
    preview.OnLButtonDown(POINT{0, 0});
    EXPECT_NEAR(Current().m_centerX, -0.5, 0.01);
    EXPECT_NEAR(Current().m_centerY, -0.5, 0.01);
    preview.OnMouseMove(POINT{w * 2, h / 2});   // captured: beyond the window too
    EXPECT_GT(Current().m_centerX, 1.0);
    // The release point counts too: it brings the centre back to the middle without a move before
    // it.
    preview.OnLButtonUp(POINT{w / 2, h / 2});
    EXPECT_EQ(Current().m_centerX, 0);
    EXPECT_EQ(Current().m_centerY, 0);
    preview.OnMouseMove(POINT{0, 0});   // released: no longer follows
    EXPECT_EQ(Current().m_centerX, 0);

    // The preview paints the radial gradient: the last stop at the centre.
    const QImage picture = preview.Render();
    EXPECT_TRUE(Near(PixelAt(picture, w / 2, h / 2), kBlue, 24));
}

TEST_F(GradientDialog, GradientsFromFilesWithStrayValuesAreShownWithinTheBand)
{
    // Positions outside 0 .. 1, not a number, and more colours than positions.
    CGradientPack g;
    // One position below the range, one that is no number and one far above it. The first and last
    // are expected to be held at the ends of the band.
    g.m_positions = {-5.0, std::nan(""), 1e300};
    g.m_colors = {kRed, kBlue, kRed, kBlue};
    Open(g);
    Strip().Render();
    // A marker is centred on its stop, so at either end it reaches half a margin beyond the band.
    EXPECT_EQ(Strip().GetMarkerRect(0).left, Strip().BandLeft() - Strip().Margin() / 2);
    EXPECT_EQ(Strip().GetMarkerRect(2).right, Strip().BandRight() + Strip().Margin() / 2);
    // Index 3 has a colour but no position. Markers go by the positions, so it is out of range.
    EXPECT_THROW(Strip().GetMarkerRect(3), CInvalidArgException);
}

// ---- the drawing's commands ---------------------------------------------------------------------

class GradientCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_view = m_app->GetMainFrame()->GetActiveDrawingView();
        ASSERT_NE(m_view, nullptr);
        m_previous = SetModalDialogRunner({});
    }
    void TearDown() override { SetModalDialogRunner(m_previous); }
    // Sets the script for the dialogs that follow. The function is copied into the runner, because
    // it is called only after Answer has returned. What it returns becomes the dialog's result.
    void Answer(std::function<int(CGradientDlg&)> act)
    {
        SetModalDialogRunner([this, act](QDialog& d) {
            ++m_dialogs;
            auto* dialog = dynamic_cast<CGradientDlg*>(&d);
            EXPECT_NE(dialog, nullptr);
            return dialog ? act(*dialog) : int(QDialog::Rejected);
        });
    }
    CVQShape* AddSelectedRect()
    {
        auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
        // Coordinates carry 16 fraction bits, so 100 << 16 means 100, and the rectangle is 100
        // wide and 60 high.
        const LongRect r{100 << 16, 100 << 16, 200 << 16, 160 << 16};
        for (int i = 0; i < 4; ++i)
            rect->SetShapePoint(i, r.GetCorner(i));
        // The extents are worked out from the corner points, so this comes after those are set and
        // before the drawing receives the shape.
        rect->UpdateExtents();
        m_doc->AddShape(rect);
        m_view->Services().SelectShape(rect, false, false);
        return rect;
    }
    // The only shape of the first layer, looked up again (Undo puts back
    // new objects).
    CVQShape* OnlyShape() { return m_doc->GetLayer(0)->m_shapes.GetAt(0); }

    // The profile and the recorder are declared before m_app and so outlive it. The document and
    // view pointers are borrowed from the program and must not be used once it is gone.
    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CSolvaneView* m_view = nullptr;
    ModalDialogRunner m_previous;
    int m_dialogs = 0;
};

// The command's item of factory gradient g (after the 71 patterns).
UINT GradientItem(UINT base, int g)
{
    // The patterns take base + 1 to base + 71, so gradient 0 is base + 72 and gradient 3 is base +
    // 75.
    return base + 1 + 71 + UINT(g);
}

TEST_F(GradientCommands, NewAndDuplicateAddOnOkOrApplyAndApplyFillsTheSelection)
{
    struct Row {
        const char* name;
        UINT command;
        std::function<int(CGradientDlg&)> act;
        bool added;
        bool applied;   // the selection takes it, one undo step
    };
    const auto cancel = [](CGradientDlg& d) {
        // An edit is made before cancelling, so the row shows that a changed copy is thrown away
        // too.
        d.GetStrip()->OnLButtonDown(POINT{d.GetStrip()->BandLeft() + 60, d.GetStrip()->height() - 2});
        d.reject();
        return d.result();
    };
    const auto ok = [](CGradientDlg& d) {
        d.m_pRotation->setText(QStringLiteral("15"));
        d.accept();
        return d.result();
    };
    const auto apply = [](CGradientDlg& d) {
        d.m_pRotation->setText(QStringLiteral("15"));
        d.m_pApply->click();
        return d.result();
    };
    const auto refused = [](CGradientDlg& d) {
        d.m_pRotation->setText(QStringLiteral("99999"));
        d.m_pApply->click();   // refused: the dialog stays, then is cancelled
        d.reject();
        return d.result();
    };
    const Row rows[] = {
        {"new, cancelled", kCmdNewGradient, cancel, false, false},
        {"new, OK", kCmdNewGradient, ok, true, false},
        {"new, apply", kCmdNewGradient, apply, true, true},
        {"new, out of range then cancelled", kCmdNewGradient, refused, false, false},
        {"duplicate, cancelled", GradientItem(kCmdDuplicatePattern, 3), cancel, false, false},
        {"duplicate, OK", GradientItem(kCmdDuplicatePattern, 3), ok, true, false},
        {"duplicate, apply", GradientItem(kCmdDuplicatePattern, 3), apply, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The selection is emptied before the shapes it refers to are deleted.
        m_view->Selecting().ClearSelectionList();
        m_doc->GetLayer(0)->DeleteAllShapes();
        AddSelectedRect();
        const int undoBefore = m_view->UndoHistory().GetUndoPosition();
        const FillModel fillBefore = OnlyShape()->GetFillModel();
        // Gradients added by earlier rows stay in the table, so the counts are taken afresh for
        // each row and only the difference is checked.
        const int gradients = m_doc->Tables().m_gradientCount;
        const size_t items = m_doc->Tables().m_packedItems.size();
        // A copy, not a reference: it has to keep the old values for comparison after the command.
        const CGradientPack source = m_doc->Tables().m_gradients[3];
        // Cleared after the rectangle is added, so that the flag tells of the command alone.
        m_doc->SetModifiedFlag(false);
        m_dialogs = 0;
        Answer(row.act);
        ASSERT_TRUE(m_app->GetRouter().Execute(row.command));
        EXPECT_EQ(m_dialogs, 1);
        EXPECT_EQ(m_doc->Tables().m_gradientCount, gradients + (row.added ? 1 : 0));
        // Fatal on failure, because back() below relies on the new item being there.
        ASSERT_EQ(m_doc->Tables().m_packedItems.size(), items + (row.added ? 1 : 0));
        EXPECT_EQ(m_doc->IsModified(), row.added);
        EXPECT_TRUE(m_doc->Tables().m_gradients[3].IsEqual(source));   // a duplicate leaves its source
        if (row.added) {
            const CPackedItem& item = m_doc->Tables().m_packedItems.back();
            EXPECT_EQ(item.GetKind(), CPackedItem::kGradient);
            // Table indexes start at 0, so the count before the command is the index of the new
            // gradient.
            EXPECT_EQ(item.GetTableIndex(&m_doc->Tables()), gradients);
            const CGradientPack& added = m_doc->Tables().m_gradients[size_t(gradients)];
            EXPECT_EQ(added.m_angle, 15);
            if (row.command == kCmdNewGradient) {
                // White to black.
                EXPECT_EQ(added.m_positions, (std::vector<double>{0.0, 1.0}));
                EXPECT_EQ(added.m_colors, (std::vector<COLORREF>{0x00FFFFFF, 0x00000000}));
            } else {
                EXPECT_EQ(added.m_positions, source.m_positions);
                EXPECT_EQ(added.m_colors, source.m_colors);
            }
        }
        const FillModel& fill = OnlyShape()->GetFillModel();
        if (row.applied) {
            EXPECT_EQ(fill.m_kind, kPaintPattern);
            // A pattern fill stores the index of its item in the packed list, here the one just
            // appended.
            EXPECT_EQ(fill.m_value, std::int32_t(m_doc->Tables().m_packedItems.size()) - 1);
            ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), undoBefore + 1);
            EXPECT_EQ(m_view->UndoHistory().GetUndoItem(undoBefore).m_actionStringId, kUndoFillChange);
            SendCommand(*m_view, kCmdEditUndo);
            // The shape is looked up again; the reference fill may belong to an object that Undo
            // has replaced.
            EXPECT_TRUE(OnlyShape()->GetFillModel() == fillBefore);
        } else {
            EXPECT_TRUE(fill == fillBefore);
            EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undoBefore);
        }
    }
}

TEST_F(GradientCommands, EditChangesTheGradientInPlace)
{
    const int gradients = m_doc->Tables().m_gradientCount;
    const size_t items = m_doc->Tables().m_packedItems.size();
    const CGradientPack original = m_doc->Tables().m_gradients[1];
    const UINT command = GradientItem(kCmdEditPatterns, 1);

    // Previewed, then cancelled: as it was, and not modified.
    Answer([this, original](CGradientDlg& d) {
        EXPECT_TRUE(d.IsExisting());
        d.m_pPreviewBox->setChecked(true);
        d.m_pType->setCurrentIndex(1);
        EXPECT_TRUE(m_doc->Tables().m_gradients[1].m_bRadial);   // the drawing shows it live
        d.reject();
        return d.result();
    });
    m_doc->SetModifiedFlag(false);
    ASSERT_TRUE(m_app->GetRouter().Execute(command));
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_TRUE(m_doc->Tables().m_gradients[1].IsEqual(original));
    EXPECT_FALSE(m_doc->IsModified());

    // This time Preview stays off, so the change reaches the table through accept alone.
    Answer([](CGradientDlg& d) {
        d.m_pType->setCurrentIndex(1);
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(m_app->GetRouter().Execute(command));
    EXPECT_TRUE(m_doc->Tables().m_gradients[1].m_bRadial);
    // Both counts stay put: the entry is overwritten where it is, and fills that refer to its item
    // by index go on finding it.
    EXPECT_EQ(m_doc->Tables().m_gradientCount, gradients);
    EXPECT_EQ(m_doc->Tables().m_packedItems.size(), items);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(GradientCommands, RefusalsAndAFullTable)
{
    Answer([](CGradientDlg& d) { return d.result(); });
    // Item 2 lies among the patterns, not the gradients. The router still reports the command as
    // carried out; the refusal shows as a message, with no dialog opened.
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdDuplicatePattern + 2));
    EXPECT_TRUE(m_messages.Shown(kMsgMayNotModifyFill));
    EXPECT_EQ(m_dialogs, 0);

    // The table holds no more: nothing opens and nothing is written past it.
    m_doc->Tables().m_gradientCount = CVersionDoc::kTableSize;
    const size_t items = m_doc->Tables().m_packedItems.size();
    ASSERT_TRUE(m_app->GetRouter().Execute(kCmdNewGradient));
    ASSERT_TRUE(m_app->GetRouter().Execute(GradientItem(kCmdDuplicatePattern, 0)));
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_EQ(m_doc->Tables().m_gradientCount, CVersionDoc::kTableSize);
    EXPECT_EQ(m_doc->Tables().m_packedItems.size(), items);
}

}  // namespace
