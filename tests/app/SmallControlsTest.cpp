// The arrow button's press and repeat, the push button's release rule, and
// the search field's button and keys.

#include "app/ArrowButton.h"
#include "widgets/MacButton.h"
#include "widgets/SearchBox.h"
#include "platform/SystemMetrics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Qt keeps red in the high colour byte and COLORREF in the low one, so the channels are repacked
// before comparing with RGB() or GetSysColor(). Opaque red, 0xFFFF0000 in Qt, becomes 0x000000FF;
// alpha is dropped.
COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

class ArrowButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The owner is the Qt parent and deletes the button, so the fixture keeps only a plain
        // pointer.
        m_button = new CArrowButton(&m_owner);
        m_button->setGeometry(10, 10, 15, 15);
        m_owner.resize(100, 50);
        m_owner.show();
    }
    // One tick of the repeat timer, as the event loop would deliver it.
    void Tick()
    {
        // Zero means that no repeat is running, and the tick then fails the test. The event
        // carries the button's current timer id, and no real time has to pass.
        const int id = m_button->RepeatTimerId();
        ASSERT_NE(id, 0);
        QTimerEvent tick(id);
        QCoreApplication::sendEvent(m_button, &tick);
    }

    QWidget m_owner;
    CArrowButton* m_button = nullptr;
};

// The press itself clicks once and each tick once more, giving 1 and then 3. The release stops the
// timer and adds nothing.
TEST_F(ArrowButtonTest, HoldingClicksOnThePressAndOnEveryTickUntilRelease)
{
    QSignalSpy clicks(m_button, &CArrowButton::clicked);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(m_button->IsPressed());
    EXPECT_NE(m_button->RepeatTimerId(), 0);
    Tick();
    Tick();
    EXPECT_EQ(clicks.count(), 3);
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(m_button->RepeatTimerId(), 0);
    EXPECT_FALSE(m_button->IsPressed());
    EXPECT_EQ(clicks.count(), 3);
}

TEST_F(ArrowButtonTest, AHiddenButtonStopsRepeating)
{
    QSignalSpy clicks(m_button, &CArrowButton::clicked);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(7, 7));
    m_button->hide();
    // Hiding alone does not clear the timer: Tick still requires a running one. It is the next
    // tick that finds the button hidden, stops the repeat and sends no click.
    Tick();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(m_button->RepeatTimerId(), 0);
}

TEST_F(ArrowButtonTest, WithoutAutoRepeatOnlyThePressClicks)
{
    m_button->SetAutoRepeat(false);
    QSignalSpy clicks(m_button, &CArrowButton::clicked);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(clicks.count(), 1);
    // The click on the press does not depend on the timer, which is never started here.
    EXPECT_EQ(m_button->RepeatTimerId(), 0);
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(7, 7));
}

TEST_F(ArrowButtonTest, TheArrowPointsItsWay)
{
    // A 15 x 15 button: centre (7, 7), the arrow's columns 6, 7 and 8.
    const struct {
        // Direction 0 has its tall column on the right and its single dot on the left, so it
        // points left; direction 1 is the mirror image.
        int direction;
        int tallColumn;
        int dotColumn;
    } cases[] = {{0, 8, 6}, {1, 6, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        m_button->SetDirection(c.direction);
        // Painting has to be forced after the direction changes, since the back buffer holds the
        // last picture drawn.
        m_button->UpdateWindow();
        const QImage& image = m_button->BackBuffer();
        // The columns are 5, 3 and 1 pixels high, all centred on row 7. The tall one fills rows 5
        // to 9, the middle one starts at row 6 and the dot has row 7 alone, so the pixel just
        // above each of the shorter two must not be black.
        for (int y = 5; y <= 9; ++y)
            EXPECT_EQ(PixelOf(image, c.tallColumn, y), RGB(0, 0, 0)) << y;
        EXPECT_EQ(PixelOf(image, c.dotColumn, 7), RGB(0, 0, 0));
        EXPECT_NE(PixelOf(image, c.dotColumn, 6), RGB(0, 0, 0));
        EXPECT_EQ(PixelOf(image, 7, 6), RGB(0, 0, 0));
        EXPECT_NE(PixelOf(image, 7, 5), RGB(0, 0, 0));
        // The frame, not hot.
        EXPECT_EQ(PixelOf(image, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    }
}

TEST_F(ArrowButtonTest, APressedButtonTakesTheLightFace)
{
    m_button->UpdateWindow();
    // Pixel (3, 3) is inside the frame and clear of the arrow, so it shows the face colour alone.
    EXPECT_EQ(PixelOf(m_button->BackBuffer(), 3, 3), GetSysColor(COLOR_BTNFACE));
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(7, 7));
    m_button->UpdateWindow();
    EXPECT_EQ(PixelOf(m_button->BackBuffer(), 3, 3), GetSysColor(COLOR_3DLIGHT));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(7, 7));
}

// The button is 80 by 24, so its last pixel is (79, 23). Mouse points in these tests are in the
// button's own coordinates, which makes x = 120 a point outside it.
class MacButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_button = new CMacButton("Update", &m_owner);
        m_button->setGeometry(10, 10, 80, 24);
        m_owner.resize(200, 100);
        m_owner.show();
    }
    QWidget m_owner;
    CMacButton* m_button = nullptr;
};

TEST_F(MacButtonTest, AReleaseOutsideSendsNothing)
{
    QSignalSpy clicks(m_button, &CMacButton::clicked);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_TRUE(m_button->IsPressed());
    QTest::mouseMove(m_button, QPoint(120, 12));
    // The pressed look follows the pointer: leaving the button lifts it, although the mouse button
    // is still held.
    EXPECT_FALSE(m_button->IsPressed());
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(120, 12));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(MacButtonTest, MovingBackInsideBeforeTheReleaseSends)
{
    QSignalSpy clicks(m_button, &CMacButton::clicked);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(40, 12));
    QTest::mouseMove(m_button, QPoint(120, 12));
    QTest::mouseMove(m_button, QPoint(30, 10));
    // The press is remembered while the pointer is outside, so coming back pushes the button in
    // again and the release counts.
    EXPECT_TRUE(m_button->IsPressed());
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(m_button->IsPressed());
}

TEST_F(MacButtonTest, PressedAndDisabledLooks)
{
    m_button->UpdateWindow();
    // Raised: light top-left edge, dark bottom-right edge.
    EXPECT_EQ(PixelOf(m_button->BackBuffer(), 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(m_button->BackBuffer(), 79, 23), GetSysColor(COLOR_3DDKSHADOW));
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(40, 12));
    m_button->UpdateWindow();
    // Pressing swaps the edge: the top-left corner goes from highlight to shadow.
    EXPECT_EQ(PixelOf(m_button->BackBuffer(), 0, 0), GetSysColor(COLOR_BTNSHADOW));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(40, 12));

    // The caption: dark text when enabled, grey text when not.
    auto darkest = [this] {
        m_button->UpdateWindow();
        int best = 255;
        const QImage& image = m_button->BackBuffer();
        // The scan stays three pixels inside the button, so the dark edge is not mistaken for the
        // caption.
        for (int y = 3; y < 21; ++y)
            for (int x = 3; x < 77; ++x)
                best = std::min(best, qGray(image.pixel(x, y)));
        return best;
    };
    EXPECT_LT(darkest(), 60);
    m_button->setEnabled(false);
    // The limits of 60 and 80 leave a gap, so the two looks must differ clearly and not just by a
    // shade.
    EXPECT_GT(darkest(), 80);
}

// A search field whose button click is counted.
class CountingSearchBox : public CSearchBox {
public:
    using CSearchBox::CSearchBox;
    // Keys and mouse both end in this virtual call, so one counter serves for both. The base is
    // still called, which keeps the field's own behaviour.
    void OnButtonClick() override
    {
        ++clicks;
        CSearchBox::OnButtonClick();
    }
    int clicks = 0;
};

// A window that counts the arrow keys that reach it.
class KeyRecorder : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Qt passes a key that the focused child ignores on to its parent. A count of zero thus
        // shows that the field kept the key.
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right)
            ++keys;
    }
};

class SearchBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_box = new CountingSearchBox(&m_owner);
        m_other = new QLineEdit(&m_owner);
        m_box->setGeometry(5, 5, 150, 22);
        m_other->setGeometry(5, 40, 150, 22);
        m_owner.resize(200, 80);
        m_owner.show();
        // The fields can report focus only in the active window.
        QApplication::setActiveWindow(&m_owner);
    }
    // Finds the button by position, 5 pixels in from the right edge at half height: (145, 11) for
    // a field of 150 by 22. The result is null when no visible child is there, so callers check
    // it.
    QWidget* Button() const { return m_box->childAt(m_box->width() - 5, 11); }

    KeyRecorder m_owner;
    CountingSearchBox* m_box = nullptr;
    QLineEdit* m_other = nullptr;
};

TEST_F(SearchBoxTest, AltDownAndAltRightClickTheButtonAndAreKept)
{
    m_box->setFocus();
    QTest::keyClick(m_box, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(m_box, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(m_box->clicks, 2);
    // A key that clicked the button but was not accepted would have reached the owner and been
    // counted.
    EXPECT_EQ(m_owner.keys, 0);
    EXPECT_TRUE(m_box->hasFocus());
    // Without Alt the key is the field's as usual.
    QTest::keyClick(m_box, Qt::Key_Down);
    EXPECT_EQ(m_box->clicks, 2);
    // Other keys type as usual.
    QTest::keyClicks(m_box, "ab");
    EXPECT_EQ(m_box->text(), "ab");
}

TEST_F(SearchBoxTest, AClickOnTheButtonKeepsTheFocusInTheField)
{
    QWidget* button = Button();
    ASSERT_NE(button, nullptr);
    // Focus starts in the other field, so the press has to bring it to the search field and not
    // merely leave it there.
    m_other->setFocus();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(m_box->IsButtonPressed());
    EXPECT_TRUE(m_box->hasFocus());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_box->clicks, 1);
    EXPECT_FALSE(m_box->IsButtonPressed());

    // A release away from the button clicks nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer is dragged 40 pixels left of the button while it is held, out over the text.
    QTest::mouseMove(button, QPoint(-40, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-40, 5));
    EXPECT_EQ(m_box->clicks, 1);

    // Right clicks do nothing there.
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_box->clicks, 1);
}

TEST_F(SearchBoxTest, APressCutShortLeavesNoStateBehind)
{
    // The field hidden, or disabled, while the button is held: the release
    // never comes, so a later release over the button clicks nothing.
    const struct {
        const char* name;
        std::function<void(CSearchBox&)> cut;
        std::function<void(CSearchBox&)> back;
    } cases[] = {
        {"hidden", [](CSearchBox& box) { box.hide(); }, [](CSearchBox& box) { box.show(); }},
        {"disabled", [](CSearchBox& box) { box.setEnabled(false); }, [](CSearchBox& box) { box.setEnabled(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* button = Button();
        ASSERT_NE(button, nullptr);
        QTest::mouseMove(button, QPoint(5, 5));
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(m_box->IsButtonPressed());
        // The field is restored at once, so the pressed state must be cleared by the interruption
        // itself and not come back with the field.
        c.cut(*m_box);
        c.back(*m_box);
        EXPECT_FALSE(m_box->IsButtonPressed());
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        // The counter is not reset between the cases, so zero holds for both.
        EXPECT_EQ(m_box->clicks, 0);
    }
}

TEST_F(SearchBoxTest, TheButtonGrowsWithItsIconAndKeepsTheTextClear)
{
    EXPECT_EQ(m_box->GetButtonWidth(), 20);
    const RECT r = m_box->GetButtonRect();
    // The button's rectangle stays one pixel inside the field's right edge: 131 to 149 in a field
    // 150 wide. The text margin takes the full 20, so typed text ends before the button.
    EXPECT_EQ(r.left, 150 - 20 + 1);
    EXPECT_EQ(r.right, 149);
    EXPECT_EQ(m_box->textMargins().right(), 20);

    QImage icon(24, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(200, 0, 0, 255));
    m_box->SetSearchIcon(icon);
    // The icon's width plus 8 gives the button's width: 24 + 8 = 32. The text margin has to grow
    // with it.
    EXPECT_EQ(m_box->GetButtonWidth(), 32);
    EXPECT_EQ(m_box->textMargins().right(), 32);

    // The icon is drawn in the middle of the button, on the window colour.
    auto* button = static_cast<CBackBufferWnd*>(Button());
    ASSERT_NE(button, nullptr);
    button->UpdateWindow();
    const QImage& image = button->BackBuffer();
    EXPECT_EQ(PixelOf(image, image.width() / 2, image.height() / 2), RGB(200, 0, 0));
    EXPECT_EQ(PixelOf(image, 0, 0), GetSysColor(COLOR_WINDOW));

    // A null image takes the icon away and brings back the default width.
    m_box->SetSearchIcon(QImage());
    EXPECT_EQ(m_box->GetButtonWidth(), 20);
}

}  // namespace
