#pragma once
// No exception leaves a command, a paint or an event handler. Every place
// the program hands control to a handler (the event delivery of
// CGuardedApplication, the command router, the idle processing) runs it
// through RunGuarded: what the handler throws is caught there, the
// participants (the drawing views) put back the state they noted before it,
// and the user is told what failed, in the interface language. The program
// goes on.
//
// Dispatches nest: a tracking loop or a modal dialog runs events inside the
// handler that started it, and each of those is guarded on its own, so a
// failure inside puts back only what that inner handler changed.

#include "platform/Win32.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QObject;

// What was running when the exception came: the first line of the message.
enum class DispatchKind {
    Command,   // a command of a menu, the ribbon, a palette or a key
    Paint,     // the drawing of a window
    Update,    // the idle updates of the controls that show command states
    Event,     // any other event: mouse, keys, timers, tracking
};

// Something a handler may change and that can put itself back: each drawing
// view, whose undo history holds the drawing before the command. Made and
// ended on the thread that runs the windows; only that thread's dispatches
// see it.
class CDispatchParticipant {
public:
    CDispatchParticipant();
    virtual ~CDispatchParticipant();
    CDispatchParticipant(const CDispatchParticipant&) = delete;
    CDispatchParticipant& operator=(const CDispatchParticipant&) = delete;

    // Notes the state a dispatch starts from. Runs before every event, so it
    // costs a few reads. Each call is matched by one EndDispatch, the
    // innermost dispatch first.
    virtual void BeginDispatch() noexcept = 0;
    // The dispatch is over; failed: its handler threw, and the participant
    // puts back the state noted by the matching BeginDispatch where it can.
    virtual void EndDispatch(bool failed) noexcept = 0;
};

// The participants' side of one dispatch: begun on construction, ended by
// Succeeded or Failed (or as failed when left otherwise).
class CDispatchScope {
public:
    CDispatchScope() noexcept;
    ~CDispatchScope();
    CDispatchScope(const CDispatchScope&) = delete;
    CDispatchScope& operator=(const CDispatchScope&) = delete;

    void End(bool failed) noexcept;

private:
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    bool m_ended = false;
};

// The text shown for a failure: the kind's first line and a second line for
// the cause the exception names (not enough memory, a stored copy that could
// not be read, a file, anything else).
QString DispatchFailureText(DispatchKind kind, const std::exception_ptr& failure);

// Tells the user what failed. A paint or an update that fails is told once
// for its source until a paint or an update of it succeeds (it would
// otherwise fail again with each repaint); a failure while a message about
// another is up is not told again. Off the window thread, the message waits
// for that thread.
void ReportDispatchFailure(DispatchKind kind, const void* source, const std::exception_ptr& failure) noexcept;
// A paint or an update of the source succeeded: its next failure is told.
void NoteDispatchSuccess(DispatchKind kind, const void* source) noexcept;

// Takes the place of the message (tests); an empty handler restores it.
// Answers the handler it replaced.
using DispatchFailureHandler = std::function<void(DispatchKind kind, const QString& text)>;
DispatchFailureHandler SetDispatchFailureHandler(DispatchFailureHandler handler);

// Runs the handler; true when it finished. When it throws, the participants
// put back their state and the failure is reported; nothing is thrown.
template <class Handler>
bool RunGuarded(DispatchKind kind, const void* source, Handler&& handler) noexcept
{
    CDispatchScope scope;
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        scope.End(true);
        ReportDispatchFailure(kind, source, failure);
        return false;
    }
    scope.End(false);
    if (kind == DispatchKind::Paint || kind == DispatchKind::Update)
        NoteDispatchSuccess(kind, source);
    return true;
}
