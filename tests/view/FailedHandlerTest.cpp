// A command, a key or a paint whose handler throws: the program goes on,
// the user is told what failed, and the drawing is as it was before the
// command, its undo history and modified state included. An undo level
// that cannot be read back (objects nested deeper than a stored copy reads)
// leaves the drawing as it was before the Undo.

#include "CommandTestSupport.h"

#include "model/VQGroupShape.h"
#include "platform/CommandRouter.h"
#include "platform/DispatchGuard.h"
#include "platform/NestingLimits.h"
#include "platform/PlatformStringIds.h"
#include "platform/Resources.h"
#include "support/ScopedValue.h"
#include "undo/UndoHistory.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>

#include <new>
#include <stdexcept>

namespace {

// A box-shaped closed polygon with its corner at (x, y).
void MakeBox(CVQPolygonShape& polygon, double x, double y)
{
    polygon.SetShapePoint(0, LongPoint{Pt(x), Pt(y)});
    polygon.SetShapePoint(1, LongPoint{Pt(x + 40), Pt(y)});
    polygon.SetShapePoint(2, LongPoint{Pt(x + 40), Pt(y + 30)});
    polygon.SetShapePoint(3, LongPoint{Pt(x), Pt(y + 30)});
    polygon.UpdateExtents();
    polygon.SetDatumCode(CVQShape::kDatumDefault);
}

// A box that, when armed, throws from Smooth, from the turn of Rotate 90,
// from a move and from Draw: a fault planted inside an operation that has
// already changed the objects before it, and inside a paint. It is stored
// as a plain polygon, so a drawing read back has none.
class FaultyPolygon : public CVQPolygonShape {
public:
    FaultyPolygon() : CVQPolygonShape(kPolygon, 4, true) {}
    void Smooth() override
    {
        Fail();
        CVQPolygonShape::Smooth();
    }
    void Rotate(Fixed angle, std::int16_t pivotKind, const LongPoint& pivot) override
    {
        Fail();
        CVQPolygonShape::Rotate(angle, pivotKind, pivot);
    }
    void MoveBy(const LongPoint& offset) override
    {
        Fail();
        CVQPolygonShape::MoveBy(offset);
    }
    void Draw(CDrawContext& dc) const override
    {
        if (s_drawFails)
            throw std::bad_alloc();
        CVQPolygonShape::Draw(dc);
    }

    static inline bool s_fails = false;
    static inline bool s_drawFails = false;

private:
    static void Fail()
    {
        if (s_fails)
            throw std::runtime_error("a planted fault");
    }
};

class FailedHandler : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        m_router.SetActiveRouteSource([this] { return ActiveRoute{m_view.get(), &m_doc, nullptr}; });
        m_previousHandler = SetDispatchFailureHandler([this](DispatchKind, const QString& text) {
            m_failures.push_back(text);
        });
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        FaultyPolygon::s_fails = false;
        FaultyPolygon::s_drawFails = false;
        SetDispatchFailureHandler(m_previousHandler);
        CommandFixture::TearDown();
    }
    CVQPolygonShape* AddPolygon(double x, double y, bool faulty)
    {
        CVQPolygonShape* polygon =
            faulty ? new FaultyPolygon : new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
        MakeBox(*polygon, x, y);
        m_doc.AddShape(polygon);
        return polygon;
    }
    static QString Text(UINT first, UINT cause) { return LoadQString(first) + QLatin1Char('\n') + LoadQString(cause); }
    // The state a failed handler must leave: the drawing's bytes, the
    // history and the modified flag.
    struct State {
        QByteArray bytes;
        int undoCount;
        int undoPosition;
        bool modified;
        std::size_t selected;
        bool operator==(const State&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const State& s)
        {
            return out << "{" << s.bytes.size() << " bytes, " << s.undoCount << " levels, at " << s.undoPosition
                       << (s.modified ? ", modified, " : ", ") << s.selected << " selected}";
        }
    };
    State Now()
    {
        return State{DocBytes(), m_view->UndoHistory().GetUndoCount(), m_view->UndoHistory().GetUndoPosition(), m_doc.IsModified(),
                     m_view->GetSelection().size()};
    }

    CCommandRouter m_router;
    std::vector<QString> m_failures;

private:
    DispatchFailureHandler m_previousHandler;
};

TEST_F(FailedHandler, ACommandThatFailsHalfwayLeavesTheDrawingAsItWas)
{
    // Smooth records its step before it changes anything; Rotate 90 keeps
    // its snapshot pending until it is done. In both the plain polygon, first
    // in the selection, has changed when the faulty one throws.
    for (UINT command : {kCmdSmooth, kCmdRotate90}) {
        SCOPED_TRACE(command);
        m_view->Selecting().DeselectAll();
        for (CVQShape* shape : Order())
            m_doc.DeleteShape(shape);
        CVQShape* plain = AddPolygon(10, 10, false);
        CVQShape* faulty = AddPolygon(100, 10, true);
        Select({plain, faulty});
        // An earlier step, so that the history has something to lose.
        Run(kCmdBringToFront);
        m_doc.SetModifiedFlag(false);
        const State before = Now();
        m_failures.clear();

        FaultyPolygon::s_fails = true;
        EXPECT_TRUE(m_router.Execute(command));
        FaultyPolygon::s_fails = false;

        EXPECT_EQ(Now(), before);
        EXPECT_EQ(m_failures, std::vector<QString>{Text(kDispatchCommandFailed, kDispatchUnexpected)});
        // The program goes on: the same command now works, as one step.
        EXPECT_TRUE(m_router.Execute(command));
        EXPECT_NE(DocBytes(), before.bytes);
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), before.undoPosition + 1);
        Run(kCmdEditUndo);
        EXPECT_EQ(DocBytes(), before.bytes);
    }
}

TEST_F(FailedHandler, AKeyWhoseHandlerFailsLeavesTheDrawingAsItWas)
{
    CVQShape* plain = AddPolygon(10, 10, false);
    CVQShape* faulty = AddPolygon(100, 10, true);
    Select({plain, faulty});
    m_view->setFocus();
    const State before = Now();

    FaultyPolygon::s_fails = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &press);
    FaultyPolygon::s_fails = false;

    EXPECT_EQ(Now(), before);
    EXPECT_EQ(m_failures, std::vector<QString>{Text(kDispatchEventFailed, kDispatchUnexpected)});
    // The nudge works once the fault is gone.
    QCoreApplication::sendEvent(m_view.get(), &press);
    EXPECT_NE(DocBytes(), before.bytes);
}

TEST_F(FailedHandler, APaintThatFailsIsToldOnceUntilAPaintSucceeds)
{
    AddPolygon(10, 10, true);
    m_view->Invalidate();
    const auto paint = [this] {
        m_view->Invalidate();
        QPaintEvent event(m_view->rect());
        QCoreApplication::sendEvent(m_view.get(), &event);
        // The message waits until the paint is over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    };
    FaultyPolygon::s_drawFails = true;
    paint();
    paint();
    EXPECT_EQ(m_failures, std::vector<QString>{Text(kDispatchPaintFailed, kDispatchNoMemory)});
    FaultyPolygon::s_drawFails = false;
    paint();
    EXPECT_EQ(m_failures.size(), 1u);
    FaultyPolygon::s_drawFails = true;
    paint();
    EXPECT_EQ(m_failures.size(), 2u);
    FaultyPolygon::s_drawFails = false;
    paint();
}

TEST_F(FailedHandler, AnUndoLevelThatCannotBeReadLeavesTheDrawingAsItWas)
{
    // One line inside nested groups; Select All and Clear record the drawing
    // with them. As deep as a drawing may nest, Undo reads it back; deeper
    // than a stored copy reads (a drawing the program would not make), Undo
    // cannot, and says so. Recorded by the drawing's bytes: a level that
    // keeps the deleted objects themselves puts them back at any depth.
    const ScopedValue<bool> bytesLevels(CUndoHistory::s_recordMoves, false);
    for (int depth : {kMaxGroupNesting - 1, kMaxArchiveNesting + 20}) {
        SCOPED_TRACE(depth);
        m_view->Selecting().DeselectAll();
        for (CVQShape* shape : Order())
            m_doc.DeleteShape(shape);
        m_failures.clear();
        CVQShape* inner = AddLine(10, 10, 60, 40);
        Layer()->m_shapes.RemoveAt(0);
        for (int level = 0; level < depth; ++level) {
            auto* group = new CVQGroupShape(inner);
            group->UpdateExtents();
            group->SetDatumCode(CVQShape::kDatumDefault);
            inner = group;
        }
        m_doc.AddShape(inner);
        const QByteArray drawn = DocBytes();

        EXPECT_TRUE(m_router.Execute(kCmdSelectAll));
        EXPECT_TRUE(m_router.Execute(kCmdEditClear));
        const State cleared = Now();
        if (cleared.bytes == drawn) {
            // The drawing could not be recorded, so Clear did nothing and
            // said so.
            EXPECT_GT(depth, kMaxGroupNesting);
            EXPECT_EQ(m_failures.size(), 1u);
            continue;
        }
        EXPECT_TRUE(m_failures.empty());
        EXPECT_TRUE(Order().empty());

        EXPECT_TRUE(m_router.Execute(kCmdEditUndo));
        if (depth < kMaxGroupNesting) {
            EXPECT_TRUE(m_failures.empty());
            EXPECT_EQ(DocBytes(), drawn);
            continue;
        }
        EXPECT_EQ(Now(), cleared);
        EXPECT_EQ(m_failures, std::vector<QString>{Text(kDispatchCommandFailed, kDispatchStoredCopyUnreadable)});
        // Nothing else was lost: the view goes on working.
        AddLine(0, 0, 20, 20);
        EXPECT_TRUE(m_router.Execute(kCmdSelectAll));
        EXPECT_TRUE(m_router.Execute(kCmdEditClear));
        EXPECT_TRUE(Order().empty());
        EXPECT_TRUE(m_router.Execute(kCmdEditUndo));
        EXPECT_EQ(Order().size(), 1u);
    }
}

}  // namespace
