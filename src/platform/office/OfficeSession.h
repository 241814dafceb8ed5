#pragma once
// One connection to a running office over its UNO bridge, with a time limit
// on every request: a watch thread ends the connection when a request goes
// unanswered for the limit, which makes the waiting request fail at once.
// A connection the office drops fails its requests the same way, so no
// request ever waits for longer than the limit.
//
// Every request to the office goes through Call, which turns the office's
// errors into CSpreadsheetException with a text for the user.

#include "platform/OfficeSpreadsheet.h"

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace office {

using css::uno::Reference;

// Text between the office's UTF-16 strings and ours.
rtl::OUString ToOUString(const QString& text);
QString ToQString(const rtl::OUString& text);
// A user's text of the string table, with one argument.
CSpreadsheetException Failure(UINT id, const QString& argument = {});

class OfficeSession {
public:
    // Connects to the office accepting on the pipe, bootstrapping this
    // process's side of the bridge from the office's own files the first
    // time. Answers null when nothing accepts there; throws when something
    // does but does not answer within the limit, or when the pipe is not
    // the user's own.
    //
    // While a connection to the pipe is open, it is the one answered (with
    // the new limit): the office's runtime shares its stand-ins for the
    // office's objects among all connections of the process by the
    // objects' names, so a second connection to the same office would send
    // its requests over the first and fail when the first ends.
    static std::shared_ptr<OfficeSession> Connect(const OfficeInstallation& office, const std::string& pipeName,
                                                  int callSeconds);
    // Ends the connection; the office and its documents stay as they are.
    ~OfficeSession();
    OfficeSession(const OfficeSession&) = delete;
    OfficeSession& operator=(const OfficeSession&) = delete;

    const Reference<css::uno::XComponentContext>& Context() const { return m_context; }
    const Reference<css::frame::XDesktop2>& Desktop() const { return m_desktop; }
    // True once the connection has ended (lost or given up).
    bool Ended() const { return m_ended.load(); }
    // From any thread: every later request fails with kOfficeCancelled
    // until Resume.
    void Cancel() { m_cancelled = true; }
    void Resume() { m_cancelled = false; }
    // From any thread: ends the connection; a request waiting fails at once.
    void Abandon() { End(); }

    // Runs requests to the office under the time limit. A lost or expired
    // connection throws its message; any other error of the office throws
    // `refused` (with its argument); CSpreadsheetException passes as is.
    template <class F>
    auto Call(F&& requests, UINT refused = kOfficeRequestRefused, const QString& argument = {}) -> decltype(requests())
    {
        if (m_ended.load())
            throw EndedFailure();
        if (m_cancelled.load())
            throw Failure(kOfficeCancelled);
        Deadline deadline(*this);
        try {
            return requests();
        } catch (const css::lang::DisposedException& error) {
            throw Translate(error, &error.Context, refused, argument);
        } catch (const css::uno::Exception& error) {
            throw Translate(error, nullptr, refused, argument);
        }
    }

private:
    OfficeSession(int callSeconds);
    // Arms the watch for one run of requests.
    class Deadline {
    public:
        explicit Deadline(OfficeSession& session);
        ~Deadline();

    private:
        OfficeSession& m_session;
    };
    // The failure of a request; `disposedBy` is the source an object gave
    // for being gone.
    CSpreadsheetException Translate(const css::uno::Exception& error, const Reference<css::uno::XInterface>* disposedBy,
                                    UINT refused, const QString& argument);
    CSpreadsheetException EndedFailure() const;
    void Watch();
    // Ends the connection from any thread: a request waiting on it fails.
    void End();

    std::atomic<int> m_callSeconds;
    Reference<css::connection::XConnection> m_connection;
    Reference<css::bridge::XBridge> m_bridge;
    Reference<css::uno::XComponentContext> m_context;
    Reference<css::frame::XDesktop2> m_desktop;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    int m_depth = 0;
    bool m_stopWatch = false;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_expired{false};
    std::thread m_watch;
};

} // namespace office
