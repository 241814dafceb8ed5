#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHeaderBytes = 8;

void AppendU32(QByteArray& out, std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

std::uint32_t ReadU32(const QByteArray& in, qsizetype pos)
{
    return qFromLittleEndian<std::uint32_t>(in.constData() + pos);
}

// A folder of this user's, not a symbolic link, that no one else may enter.
bool IsPrivateDirectory(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The peer process runs as this user.
bool PeerIsUser(const QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == ::geteuid();
}

}  // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent) : QObject(parent), m_socketPath(socketPath)
{
}

SingleInstance::~SingleInstance()
{
    // Closing the server removes its socket file, so the next start finds
    // no stale one.
    if (m_pServer)
        m_pServer->close();
}

QString SingleInstance::DefaultSocketPath(const QString& appName)
{
    return SocketPathIn(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"), appName);
}

QString SingleInstance::SocketPathIn(const QString& runtimeDir, const QString& tempDir, const QString& appName)
{
    const QString name = appName.toLower();
    const QString file = name + QStringLiteral("-instance");
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && IsPrivateDirectory(runtimeDir))
        return QDir(runtimeDir).filePath(file);
    if (tempDir.isEmpty() || !QDir::isAbsolutePath(tempDir))
        return {};
    const QString dir = QDir(tempDir).filePath(name + QLatin1Char('-') + QString::number(::geteuid()));
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // An existing folder of that name is used only when it is ours and
    // private: someone else may have made it first.
    if (!IsPrivateDirectory(dir))
        return {};
    return QDir(dir).filePath(file);
}

QStringList SingleInstance::AbsoluteArguments(const QStringList& arguments, const QString& workingDir)
{
    const QDir dir(workingDir);
    QStringList out;
    out.reserve(arguments.size());
    for (const QString& a : arguments)
        out.append(a.isEmpty() || a.startsWith(QLatin1Char('-')) ? a : dir.absoluteFilePath(a));
    return out;
}

QByteArray SingleInstance::EncodeHandOver(const QStringList& arguments)
{
    if (std::uint32_t(arguments.size()) > kMaxArguments)
        return {};
    QByteArray body;
    AppendU32(body, std::uint32_t(arguments.size()));
    for (const QString& a : arguments) {
        const QByteArray utf8 = a.toUtf8();
        if (std::uint32_t(utf8.size()) > kMaxArgumentBytes)
            return {};
        AppendU32(body, std::uint32_t(utf8.size()));
        body.append(utf8);
    }
    if (std::uint32_t(body.size()) > kMaxMessageBytes)
        return {};
    QByteArray message;
    AppendU32(message, kHandOverKind);
    AppendU32(message, std::uint32_t(body.size()));
    message.append(body);
    return message;
}

bool SingleInstance::DecodeHandOver(const QByteArray& message, QStringList* arguments)
{
    arguments->clear();
    if (message.size() < kHeaderBytes + 4)
        return false;
    const std::uint32_t length = ReadU32(message, 4);
    if (ReadU32(message, 0) != kHandOverKind || length > kMaxMessageBytes
        || qsizetype(length) != message.size() - kHeaderBytes)
        return false;
    qsizetype pos = kHeaderBytes;
    const std::uint32_t count = ReadU32(message, pos);
    pos += 4;
    if (count > kMaxArguments)
        return false;
    QStringList out;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (message.size() - pos < 4)
            return false;
        const std::uint32_t n = ReadU32(message, pos);
        pos += 4;
        if (n > kMaxArgumentBytes || qsizetype(n) > message.size() - pos)
            return false;
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decode(QByteArrayView(message.constData() + pos, n));
        if (decode.hasError() || text.contains(QChar(0)))
            return false;
        out.append(text);
        pos += n;
    }
    if (pos != message.size())
        return false;
    *arguments = out;
    return true;
}

SingleInstance::Role SingleInstance::Start(const QStringList& arguments)
{
    if (m_role != Role::None)
        return m_role;
    if (m_socketPath.isEmpty())
        return m_role = Role::Standalone;
    const QStringList absolute = AbsoluteArguments(arguments, QDir::currentPath());

    // Held until this start has either handed over or is listening.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(m_lockTimeoutMs);

    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(m_connectTimeoutMs))
        return m_role = SendTo(socket, absolute);
    const QLocalSocket::LocalSocketError error = socket.error();
    // Without the lock another start may be setting up right now: touch
    // nothing and run alone.
    if (!locked)
        return m_role = Role::Standalone;
    if (error == QLocalSocket::ConnectionRefusedError)
        QLocalServer::removeServer(m_socketPath);  // no one listens on it: left by a crash
    else if (error != QLocalSocket::ServerNotFoundError)
        return m_role = Role::Standalone;
    return m_role = Listen();
}

SingleInstance::Role SingleInstance::Listen()
{
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(kMaxConnections);
    if (!server->listen(m_socketPath)) {
        delete server;
        return Role::Standalone;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    m_pServer = server;
    return Role::Primary;
}

SingleInstance::Role SingleInstance::SendTo(QLocalSocket& socket, const QStringList& arguments)
{
    const QByteArray message = EncodeHandOver(arguments);
    if (message.isEmpty())
        return Role::Standalone;
    QDeadlineTimer deadline(m_answerTimeoutMs);
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return Role::Standalone;
    }
    while (socket.bytesAvailable() < 4) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return Role::Standalone;
    }
    const QByteArray answer = socket.read(4);
    return ReadU32(answer, 0) == kHandOverKind ? Role::HandedOver : Role::Standalone;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        if (m_connections >= kMaxConnections || !PeerIsUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        // Never more buffered than the largest message.
        socket->setReadBufferSize(kHeaderBytes + kMaxMessageBytes);
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A peer that does not deliver in time is dropped.
        QTimer::singleShot(m_receiveTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket)
{
    if (socket->property("handedOver").toBool())
        return;
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    const QByteArray header = socket->peek(kHeaderBytes);
    const std::uint32_t length = ReadU32(header, 4);
    if (ReadU32(header, 0) != kHandOverKind || length > kMaxMessageBytes) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + qint64(length))
        return;
    QStringList arguments;
    if (!DecodeHandOver(socket->read(kHeaderBytes + qint64(length)), &arguments)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setProperty("handedOver", true);
    QByteArray answer;
    AppendU32(answer, kHandOverKind);
    socket->write(answer);
    socket->disconnectFromServer();  // after the answer has been written
    // The files open from the event loop, not inside the socket's signal.
    QMetaObject::invokeMethod(
        this, [this, arguments] {
            if (m_handler)
                m_handler(arguments);
        },
        Qt::QueuedConnection);
}
