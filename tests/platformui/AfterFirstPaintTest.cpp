// Work a start leaves until its window has been painted: done once, after
// the first paint of the window (its own or a child's) has ended, and when
// the window goes if it was never painted.

#include "platform/AfterFirstPaint.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool RunUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A widget that notes its paints in the shared log.
class Painted : public QWidget {
public:
    Painted(std::vector<std::string>& log, const char* name, QWidget* parent = nullptr)
        : QWidget(parent), m_log(log), m_name(name)
    {
    }
    bool inPaint = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        inPaint = true;
        m_log.push_back(m_name);
        QPainter(this).fillRect(rect(), Qt::white);
        // What a paint handler sets off to run next runs before the work.
        QTimer::singleShot(0, this, [this] { m_log.push_back(m_name + " after"); });
        inPaint = false;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(AfterFirstPaint, WorkRunsOnceAfterTheFirstPaint)
{
    std::vector<std::string> log;
    auto window = std::make_unique<Painted>(log, "window");
    window->resize(200, 100);
    bool paintingDuringWork = true;
    auto* after = new CAfterFirstPaint(window.get(), [&] {
        paintingDuringWork = window->inPaint;
        log.push_back("work");
    });
    // Not before the window is painted, however long the loop runs.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(after->Done());

    window->show();
    ASSERT_TRUE(RunUntil([&] { return after->Done(); }));
    EXPECT_FALSE(paintingDuringWork);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "window");
    EXPECT_EQ(log[1], "window after");
    EXPECT_EQ(log[2], "work");

    // Later paints and the window's going do not run it again.
    window->update();
    window->repaint();
    QApplication::processEvents();
    window.reset();
    EXPECT_EQ(std::count(log.begin(), log.end(), "work"), 1);
}

// A window wholly covered by a child: only the child is painted.
TEST(AfterFirstPaint, AChildsPaintCounts)
{
    std::vector<std::string> log;
    QWidget window;
    window.resize(120, 80);
    auto* child = new Painted(log, "child", &window);
    child->setAttribute(Qt::WA_OpaquePaintEvent);
    child->setGeometry(0, 0, 120, 80);
    int runs = 0;
    auto* after = new CAfterFirstPaint(&window, [&] { ++runs; });
    // A paint of another window does not count.
    std::vector<std::string> otherLog;
    Painted other(otherLog, "other");
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(RunUntil([&] { return !otherLog.empty(); }));
    QApplication::processEvents();
    EXPECT_EQ(runs, 0);

    window.show();
    ASSERT_TRUE(RunUntil([&] { return after->Done(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log.front(), "child");
}

TEST(AfterFirstPaint, AWindowNeverPaintedGetsTheWorkDoneWhenItGoes)
{
    int runs = 0;
    {
        QWidget window;
        new CAfterFirstPaint(&window, [&] { ++runs; });
        QApplication::processEvents();
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
