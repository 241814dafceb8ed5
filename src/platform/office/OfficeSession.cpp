#include "platform/office/OfficeSession.h"

#include "platform/Resources.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/ConnectionSetupException.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QtGlobal>

#include <signal.h>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace office {

using namespace css;

rtl::OUString ToOUString(const QString& text)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()), sal_Int32(text.size()));
}

QString ToQString(const rtl::OUString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getStr()), qsizetype(text.getLength()));
}

CSpreadsheetException Failure(UINT id, const QString& argument)
{
    QString text = LoadQString(id);
    if (!argument.isEmpty())
        text = text.arg(argument);
    return CSpreadsheetException(text.toStdString());
}

namespace {

// This process's side of the bridge, made once from the office's own
// bootstrap files: its unorc names the type and service libraries through
// variables that fundamentalrc defines. It is kept to the end of the
// process, as the office's runtime expects.
Reference<uno::XComponentContext> LocalContext(const OfficeInstallation& office)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    static auto* context = new Reference<uno::XComponentContext>();
    if (!context->is()) {
        const QDir program(office.programDir);
        rtl::Bootstrap::set(rtl::OUString("URE_BOOTSTRAP"),
                            ToOUString(QStringLiteral("vnd.sun.star.pathname:") + program.filePath(QStringLiteral("fundamentalrc"))));
        try {
            *context = cppu::defaultBootstrap_InitialComponentContext(
                ToOUString(QUrl::fromLocalFile(program.filePath(QStringLiteral("unorc"))).toString(QUrl::FullyEncoded)));
        } catch (const uno::Exception& error) {
            qWarning("LibreOffice runtime: %s", qUtf8Printable(ToQString(error.Message)));
            throw Failure(kOfficeNoLink, ToQString(error.Message));
        }
    }
    return *context;
}

// The office's pipes are sockets in the shared temporary folders, named for
// the user. One there that another user made is not our office: nothing
// is sent to it.
void CheckPipeOwner(const std::string& pipeName)
{
    const std::string file = "OSL_PIPE_" + std::to_string(getuid()) + "_" + pipeName;
    for (const char* folder : {"/tmp/", "/var/tmp/"}) {
        const std::string path = folder + file;
        struct stat status {};
        if (lstat(path.c_str(), &status) == 0 && status.st_uid != getuid())
            throw Failure(kOfficePipeNotOurs, QString::fromStdString(path));
    }
}

// The office's runtime writes to its pipe without guarding against the
// other end having gone; the signal that would then end the whole program
// is ignored, so that the write fails and the copy ends with a message.
void IgnoreBrokenPipes()
{
    static const bool done = [] {
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

} // namespace

OfficeSession::OfficeSession(int callSeconds)
    : m_callSeconds(callSeconds > 0 ? callSeconds : 1)
{
    m_watch = std::thread([this] { Watch(); });
}

OfficeSession::~OfficeSession()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopWatch = true;
    }
    m_wake.notify_all();
    m_watch.join();
    End();
}

std::shared_ptr<OfficeSession> OfficeSession::Connect(const OfficeInstallation& office, const std::string& pipeName,
                                                      int callSeconds)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    if (!plain.match(QString::fromStdString(pipeName)).hasMatch())
        throw Failure(kOfficeBadPipe, QString::fromStdString(pipeName));
    const Reference<uno::XComponentContext> local = LocalContext(office);
    CheckPipeOwner(pipeName);
    IgnoreBrokenPipes();

    // The open connections by pipe. Copies run one at a time, each on a
    // thread of its own; the tests reach the office from their own thread
    // between copies.
    static std::mutex openMutex;
    static std::map<std::string, std::weak_ptr<OfficeSession>> open;
    std::lock_guard openLock(openMutex);
    if (std::shared_ptr<OfficeSession> session = open[pipeName].lock(); session && !session->Ended()) {
        session->m_callSeconds = callSeconds > 0 ? callSeconds : 1;
        return session;
    }

    Reference<connection::XConnection> connection;
    try {
        connection = connection::Connector::create(local)->connect(
            ToOUString(QStringLiteral("pipe,name=") + QString::fromStdString(pipeName)));
    } catch (const connection::NoConnectException&) {
        return nullptr;
    } catch (const connection::ConnectionSetupException&) {
        return nullptr;
    } catch (const uno::Exception& error) {
        throw Failure(kOfficeNoLink, ToQString(error.Message));
    }

    std::shared_ptr<OfficeSession> session(new OfficeSession(callSeconds));
    {
        std::lock_guard lock(session->m_mutex);
        session->m_connection = connection;
    }
    session->Call([&] {
        Reference<bridge::XBridge> bridge = bridge::BridgeFactory::create(local)->createBridge(
            rtl::OUString(), rtl::OUString("urp"), connection, nullptr);
        {
            std::lock_guard lock(session->m_mutex);
            session->m_bridge = bridge;
        }
        session->m_context.set(bridge->getInstance(rtl::OUString("StarOffice.ComponentContext")), uno::UNO_QUERY_THROW);
        session->m_desktop = frame::Desktop::create(session->m_context);
    });
    open[pipeName] = session;
    return session;
}

OfficeSession::Deadline::Deadline(OfficeSession& session)
    : m_session(session)
{
    {
        std::lock_guard lock(m_session.m_mutex);
        // Requests made inside a run of requests share its limit.
        if (m_session.m_depth++ > 0)
            return;
        m_session.m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_session.m_callSeconds.load());
    }
    m_session.m_wake.notify_all();
}

OfficeSession::Deadline::~Deadline()
{
    std::lock_guard lock(m_session.m_mutex);
    if (--m_session.m_depth == 0)
        m_session.m_deadline.reset();
}

void OfficeSession::Watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopWatch) {
        if (!m_deadline) {
            m_wake.wait(lock);
            continue;
        }
        const auto deadline = *m_deadline;
        m_wake.wait_until(lock, deadline);
        if (m_deadline && *m_deadline == deadline && std::chrono::steady_clock::now() >= deadline) {
            m_deadline.reset();
            m_expired = true;
            lock.unlock();
            End();
            lock.lock();
        }
    }
}

void OfficeSession::End()
{
    if (m_ended.exchange(true))
        return;
    Reference<bridge::XBridge> bridge;
    Reference<connection::XConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        bridge = m_bridge;
        connection = m_connection;
    }
    // Ending the bridge makes a request waiting on it fail at once; before
    // there is one, closing the connection does the same for the handshake.
    try {
        if (bridge.is())
            Reference<lang::XComponent>(bridge, uno::UNO_QUERY_THROW)->dispose();
        else if (connection.is())
            connection->close();
    } catch (const uno::Exception&) {
        // Already ended by the other side.
    }
}

CSpreadsheetException OfficeSession::EndedFailure() const
{
    if (!m_expired.load())
        return Failure(kOfficeLost);
    // An office that does not answer keeps not answering (a dialog of its
    // own waits for the user, or it is stuck): the user is told what to do.
    return CSpreadsheetException(
        (LoadQString(kOfficeNoAnswer).arg(m_callSeconds.load()) + QLatin1Char('\n') + LoadQString(kOfficeUnansweredAdvice))
            .toStdString());
}

CSpreadsheetException OfficeSession::Translate(const uno::Exception& error,
                                               const Reference<uno::XInterface>* disposedBy, UINT refused,
                                               const QString& argument)
{
    if (m_expired.load() || m_ended.load())
        return EndedFailure();
    // The bridge names itself as the source of the failure of a request it
    // could not deliver or whose answer never came: the office is gone.
    if (disposedBy) {
        Reference<bridge::XBridge> bridge;
        {
            std::lock_guard lock(m_mutex);
            bridge = m_bridge;
        }
        if (!bridge.is() || *disposedBy == Reference<uno::XInterface>(bridge, uno::UNO_QUERY)) {
            End();
            return EndedFailure();
        }
    }
    qWarning("LibreOffice: %s", qUtf8Printable(ToQString(error.Message)));
    return Failure(refused, argument);
}

} // namespace office
