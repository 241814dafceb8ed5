// Handlers run guarded: an exception never leaves a command, an event or
// an idle update; the participants put back what the failed handler (and
// only it) changed; the user is told once what failed, in the interface's
// words, and an abandoned operation is not told again.

#include "platform/CmdTarget.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/DispatchGuard.h"
#include "platform/Exceptions.h"
#include "platform/Language.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keeps a value whose state each dispatch notes and a failed one puts back.
class Counter : public CDispatchParticipant {
public:
    void BeginDispatch() noexcept override
    {
        marks.push_back(value);
        log += "b";
    }
    void EndDispatch(bool failed) noexcept override
    {
        const int mark = marks.back();
        marks.pop_back();
        log += failed ? "F" : "e";
        if (failed)
            value = mark;
    }
    int value = 0;
    std::vector<int> marks;
    std::string log;
};

class DispatchGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        m_previous = SetDispatchFailureHandler([this](DispatchKind kind, const QString& text) {
            kinds.push_back(kind);
            texts.push_back(text);
        });
    }
    void TearDown() override
    {
        // Messages still waiting to be shown are this test's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        SetDispatchFailureHandler(m_previous);
    }
    static QString Text(UINT first, UINT cause) { return LoadQString(first) + "\n" + LoadQString(cause); }

    std::vector<DispatchKind> kinds;
    std::vector<QString> texts;

private:
    DispatchFailureHandler m_previous;
};

TEST_F(DispatchGuard, AFailedHandlerIsPutBackAndToldWithoutThrowing)
{
    struct Case {
        DispatchKind kind;
        std::function<void()> fail;
        UINT first;
        UINT cause;
    };
    const Case cases[] = {
        {DispatchKind::Command, [] { throw std::bad_alloc(); }, 62470, 62474},
        {DispatchKind::Event, [] { throw CArchiveException(CArchiveException::badIndex); }, 62473, 62475},
        {DispatchKind::Command, [] { throw CFileException(CFileException::accessDenied, "x"); }, 62470, 62476},
        {DispatchKind::Event, [] { throw std::logic_error("x"); }, 62473, 62477},
        {DispatchKind::Command, [] { throw 7; }, 62470, 62477},
    };
    for (const Case& c : cases) {
        Counter counter;
        texts.clear();
        const bool finished = RunGuarded(c.kind, nullptr, [&] {
            counter.value = 5;
            c.fail();
        });
        EXPECT_FALSE(finished);
        EXPECT_EQ(counter.value, 0);
        EXPECT_EQ(counter.log, "bF");
        EXPECT_EQ(texts, std::vector<QString>{Text(c.first, c.cause)});
    }
}

// A dispatch inside another (a tracking loop's events, a modal dialog's)
// that fails puts back what it changed alone; the outer one goes on.
TEST_F(DispatchGuard, AnInnerFailurePutsBackOnlyTheInnerChange)
{
    Counter counter;
    bool outerGoesOn = false;
    EXPECT_TRUE(RunGuarded(DispatchKind::Event, nullptr, [&] {
        counter.value = 1;
        RunGuarded(DispatchKind::Event, nullptr, [&] {
            counter.value = 2;
            throw std::runtime_error("inner");
        });
        outerGoesOn = counter.value == 1;
        counter.value = 3;
    }));
    EXPECT_TRUE(outerGoesOn);
    EXPECT_EQ(counter.value, 3);
    EXPECT_EQ(counter.log, "bbFe");
    EXPECT_EQ(texts.size(), 1u);
}

// A participant made during a dispatch takes part from the next one; one
// gone during a dispatch is not called at its end.
TEST_F(DispatchGuard, ParticipantsComingAndGoingDuringADispatch)
{
    auto leaving = std::make_unique<Counter>();
    std::unique_ptr<Counter> coming;
    RunGuarded(DispatchKind::Event, nullptr, [&] {
        coming = std::make_unique<Counter>();
        leaving.reset();
        throw std::runtime_error("x");
    });
    EXPECT_EQ(coming->log, "");
    RunGuarded(DispatchKind::Event, nullptr, [] {});
    EXPECT_EQ(coming->log, "be");
}

// An operation abandoned after telling the user is put back but not told.
TEST_F(DispatchGuard, AnAbandonedOperationIsNotToldAgain)
{
    Counter counter;
    RunGuarded(DispatchKind::Command, nullptr, [&] {
        counter.value = 4;
        throw CUserException();
    });
    EXPECT_EQ(counter.value, 0);
    EXPECT_TRUE(texts.empty());
}

// A paint or an update that fails again and again is told once, after the
// paint, until one of it succeeds.
TEST_F(DispatchGuard, RepeatedPaintFailuresAreToldOnceUntilOneSucceeds)
{
    int source = 0;
    int other = 0;
    const auto paint = [&](const void* what, bool fails) {
        RunGuarded(DispatchKind::Paint, what, [fails] {
            if (fails)
                throw std::bad_alloc();
        });
    };
    paint(&source, true);
    EXPECT_TRUE(texts.empty()) << "not inside the paint";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(texts, std::vector<QString>{Text(62471, 62474)});
    paint(&source, true);
    paint(&other, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(texts.size(), 2u) << "the same source again is not told; another is";
    paint(&source, false);
    paint(&source, true);
    paint(&other, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(texts.size(), 3u);
}

// Events reach their handlers through the application's delivery, which
// guards them.
TEST_F(DispatchGuard, AnEventHandlerThatThrowsDoesNotLeaveTheDelivery)
{
    class Throwing : public QObject {
    public:
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                throw std::runtime_error("handler");
            return QObject::event(e);
        }
    } receiver;
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&receiver, &event));
    EXPECT_EQ(texts, std::vector<QString>{Text(62473, 62477)});
}

// The router's commands and the idle updates of controls are guarded on
// their own: a failing command counts as run, and one failing control
// leaves the others updated.
TEST_F(DispatchGuard, CommandsAndControlUpdatesAreGuarded)
{
    class Target : public CCmdTarget {
    public:
        void OnFails() { throw std::runtime_error("command"); }
        void OnWorks() { ++worked; }
        const CCommandMap* GetCommandMap() const override
        {
            static const CCommandMap map =
                CCommandMap(CCmdTarget::GetCommandMap()).Command(1, &Target::OnFails).Command(2, &Target::OnWorks);
            return &map;
        }
        int worked = 0;
    } target;
    CCommandRouter router;
    router.SetApplication(&target);
    EXPECT_TRUE(router.Execute(1));
    EXPECT_EQ(texts, std::vector<QString>{Text(62470, 62477)});
    EXPECT_TRUE(router.Execute(2));
    EXPECT_EQ(target.worked, 1);

    QWidget first;
    QWidget second;
    first.show();
    second.show();
    int updated = 0;
    router.AddControl(&first, [](const CCommandRouter&) { throw std::runtime_error("update"); });
    router.AddControl(&second, [&updated](const CCommandRouter&) { ++updated; });
    router.UpdateControls();
    EXPECT_EQ(updated, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(texts.back(), Text(62472, 62477));
}

}  // namespace
