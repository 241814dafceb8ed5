#include "platform/DispatchGuard.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/PlatformStringIds.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <new>
#include <set>
#include <vector>

namespace {

// The participants of this thread, and those begun by the dispatches under
// way, outermost first (a participant gone meanwhile leaves a null).
thread_local std::vector<CDispatchParticipant*> t_participants;
thread_local std::vector<CDispatchParticipant*> t_begun;

// The window thread's reporting state.
DispatchFailureHandler g_handler;
bool g_reporting = false;
// Paints and updates whose failure has been told and that have not
// succeeded since.
std::set<const void*> g_quietSources;

bool OnWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Show(DispatchKind kind, const QString& text)
{
    if (g_reporting)
        return;
    g_reporting = true;
    struct Reset {
        ~Reset() { g_reporting = false; }
    } reset;
    try {
        if (g_handler)
            g_handler(kind, text);
        else
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
    } catch (...) {
        // A message that cannot be shown is lost; the program goes on.
    }
}

// The exception's own words, for the log: never shown to the user.
QByteArray Describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QByteArray(e.what());
    } catch (...) {
        return QByteArrayLiteral("an exception of unknown kind");
    }
}

bool IsUserAbandon(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CUserException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// ---- participants -------------------------------------------------------------------------

CDispatchParticipant::CDispatchParticipant()
{
    t_participants.push_back(this);
}

CDispatchParticipant::~CDispatchParticipant()
{
    std::erase(t_participants, this);
    std::replace(t_begun.begin(), t_begun.end(), this, static_cast<CDispatchParticipant*>(nullptr));
}

CDispatchScope::CDispatchScope() noexcept
{
    m_first = t_begun.size();
    try {
        t_begun.reserve(m_first + t_participants.size());
    } catch (...) {
        // No room to note them: this dispatch puts nothing back.
        return;
    }
    // A participant made while another begins is begun from the next
    // dispatch on.
    const std::size_t count = t_participants.size();
    for (std::size_t i = 0; i < count; ++i)
        t_begun.push_back(t_participants[i]);
    m_count = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (CDispatchParticipant* p = t_begun[m_first + i])
            p->BeginDispatch();
    }
}

CDispatchScope::~CDispatchScope()
{
    End(true);
}

void CDispatchScope::End(bool failed) noexcept
{
    if (m_ended)
        return;
    m_ended = true;
    // Innermost state first, as each participant keeps its own nesting.
    for (std::size_t i = m_count; i-- > 0;) {
        if (m_first + i < t_begun.size())
            if (CDispatchParticipant* p = t_begun[m_first + i])
                p->EndDispatch(failed);
    }
    if (t_begun.size() > m_first)
        t_begun.resize(m_first);
}

// ---- the message ---------------------------------------------------------------------------

QString DispatchFailureText(DispatchKind kind, const std::exception_ptr& failure)
{
    UINT first = kDispatchEventFailed;
    switch (kind) {
    case DispatchKind::Command: first = kDispatchCommandFailed; break;
    case DispatchKind::Paint: first = kDispatchPaintFailed; break;
    case DispatchKind::Update: first = kDispatchUpdateFailed; break;
    case DispatchKind::Event: first = kDispatchEventFailed; break;
    }
    UINT cause = kDispatchUnexpected;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        cause = kDispatchNoMemory;
    } catch (const CMemoryException&) {
        cause = kDispatchNoMemory;
    } catch (const CArchiveException&) {
        cause = kDispatchStoredCopyUnreadable;
    } catch (const CFileException&) {
        cause = kDispatchFileFailed;
    } catch (...) {
        cause = kDispatchUnexpected;
    }
    return LoadQString(first) + QLatin1Char('\n') + LoadQString(cause);
}

void ReportDispatchFailure(DispatchKind kind, const void* source, const std::exception_ptr& failure) noexcept
{
    try {
        qWarning("A handler failed: %s", Describe(failure).constData());
        // Abandoned after telling the user already.
        if (IsUserAbandon(failure))
            return;
        const QString text = DispatchFailureText(kind, failure);
        const bool repeats = kind == DispatchKind::Paint || kind == DispatchKind::Update;
        if (OnWindowThread() && !repeats) {
            Show(kind, text);
            return;
        }
        if (repeats && OnWindowThread() && !g_quietSources.insert(source).second)
            return;
        // Not inside a paint, and on the window thread.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [kind, text] { Show(kind, text); }, Qt::QueuedConnection);
    } catch (...) {
        // Nothing more can be done about it.
    }
}

void NoteDispatchSuccess(DispatchKind, const void* source) noexcept
{
    if (!g_quietSources.empty() && OnWindowThread())
        g_quietSources.erase(source);
}

DispatchFailureHandler SetDispatchFailureHandler(DispatchFailureHandler handler)
{
    DispatchFailureHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}
