#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QWindow>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int kHeaderBytes = 8;
constexpr char kTokenFlag[] = "--activation-token=";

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
bool PeerIsUser(int fd)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == ::geteuid();
}

// The socket address of a path; false when the path does not fit one.
bool AddressOf(const QString& path, sockaddr_un* address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address->sun_path || name.contains('\0'))
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits until the descriptor can be read (POLLIN) or written (POLLOUT), or
// the deadline passes; false then, or on an error of the connection.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(&p, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30)));
        if (ready > 0)
            return (p.revents & events) != 0;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// How a connection to the socket path ended.
enum class Reach { Connected, NotFound, Refused, Failed };

// Connects the non-blocking socket to the path, trying again while the
// listener's queue is full, until the deadline.
Reach ConnectTo(int fd, const QString& path, const QDeadlineTimer& deadline)
{
    sockaddr_un address{};
    if (!AddressOf(path, &address))
        return Reach::Failed;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return Reach::Connected;
        switch (errno) {
        case EINTR:
            continue;
        case ENOENT:
            return Reach::NotFound;
        case ECONNREFUSED:
            return Reach::Refused;
        case EAGAIN:
            // The listener's queue is full: it may take the connection soon.
            if (deadline.hasExpired())
                return Reach::Failed;
            ::usleep(1000);
            continue;
        default:
            return Reach::Failed;
        }
    }
}

// The lock of the file, held while the returned descriptor is open: the
// system releases it when the process ends, however it ends, so a crashed
// start leaves no lock behind and nothing need be written (a lock that
// writes its owner and syncs it to the disk costs milliseconds at every
// start). -1 when the lock cannot be had by the deadline. The file stays.
int LockFile(const QString& path, const QDeadlineTimer& deadline)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            break;
        ::usleep(2000);
    }
    ::close(fd);
    return -1;
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace


// One connection to the running instance: reads one hand-over (one message,
// or parts and a last message), within the bounds and the time allowed,
// answers it and closes.
class SingleInstance::Connection : public QObject {
public:
    Connection(SingleInstance* owner, int fd) : QObject(owner), m_owner(owner), m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        ++m_owner->m_connections;
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        // A peer that does not deliver in time is dropped.
        QTimer::singleShot(m_owner->m_receiveTimeoutMs, this, [this] { Close(); });
    }
    ~Connection() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
        --m_owner->m_connections;
    }

private:
    void OnReadable()
    {
        // Never more buffered than the largest message.
        const qsizetype limit = kHeaderBytes + qsizetype(kMaxMessageBytes);
        char chunk[65536];
        while (!m_closing) {
            const qsizetype room = limit - m_bytes.size();
            if (room <= 0)
                return Close();
            const ssize_t n = ::read(m_fd, chunk, size_t(std::min<qsizetype>(room, qsizetype(sizeof chunk))));
            if (n > 0) {
                m_bytes.append(chunk, qsizetype(n));
                Examine();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // The peer closed (or the connection failed) before a whole message.
            return Close();
        }
    }

    // Looks at what has arrived: a bad header or message closes the
    // connection unanswered; a whole message is answered and handed on.
    void Examine()
    {
        QStringList arguments;
        for (;;) {
            if (m_bytes.size() < kHeaderBytes)
                return;
            const std::uint32_t kind = ReadU32(m_bytes, 0);
            const std::uint32_t length = ReadU32(m_bytes, 4);
            if ((kind != kHandOverKind && kind != kHandOverPartKind) || length > kMaxMessageBytes)
                return Close();
            if (m_bytes.size() < kHeaderBytes + qsizetype(length))
                return;
            QStringList part;
            bool more = false;
            if (!DecodeHandOverPart(m_bytes.left(kHeaderBytes + qsizetype(length)), &part, &more))
                return Close();
            m_received += kHeaderBytes + std::uint64_t(length);
            if (std::uint64_t(m_gathered.size()) + std::uint64_t(part.size()) > kMaxHandOverArguments
                || m_received > kMaxHandOverBytes)
                return Close();
            m_gathered.append(part);
            m_bytes.remove(0, kHeaderBytes + qsizetype(length));
            if (!more)
                break;
        }
        arguments = std::move(m_gathered);
        m_gathered.clear();
        const QString token = TakeActivationToken(&arguments);
        QByteArray answer;
        AppendU32(answer, kHandOverKind);
        // Four bytes into a fresh connection's empty buffer.
        (void)!::send(m_fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        Close();
        // The files open from the event loop, not inside the socket's signal.
        SingleInstance* owner = m_owner;
        QMetaObject::invokeMethod(
            owner,
            [owner, arguments, token] {
                if (owner->m_handler)
                    owner->m_handler(arguments, token);
            },
            Qt::QueuedConnection);
    }

    void Close()
    {
        if (m_closing)
            return;
        m_closing = true;
        m_notifier.setEnabled(false);
        deleteLater();
    }

    SingleInstance* m_owner;
    int m_fd;
    QSocketNotifier m_notifier;
    QByteArray m_bytes;
    // The arguments of the parts read so far, and the bytes they took.
    QStringList m_gathered;
    std::uint64_t m_received = 0;
    bool m_closing = false;
};

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent) : QObject(parent), m_socketPath(socketPath)
{
}

SingleInstance::~SingleInstance()
{
    // The connections go first (they count themselves out). Each one gone
    // leaves the list of children, so the walk is over a copy of it.
    const QObjectList children = this->children();
    for (QObject* child : children) {
        if (auto* c = dynamic_cast<Connection*>(child))
            delete c;
    }
    // The listening socket's file goes with it, so the next start finds no
    // stale one.
    if (m_serverFd >= 0) {
        delete m_pServerNotifier;
        ::close(m_serverFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
}

QString SingleInstance::DefaultSocketPath(const QString& appName, const QString& displayKey)
{
    return SocketPathIn(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"), appName, displayKey);
}

QString SingleInstance::DisplayKey(const QString& platformName, const QString& x11Display, const QString& waylandDisplay)
{
    QString key;
    if (platformName == QLatin1String("xcb")) {
        // host:display.screen; the screens of one display are one desktop.
        QString display = x11Display.trimmed();
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        key = QStringLiteral("x11-") + display;
    } else if (platformName.startsWith(QLatin1String("wayland"))) {
        key = QStringLiteral("wayland-")
              + (waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay.trimmed());
    } else {
        key = platformName.isEmpty() ? QStringLiteral("none") : platformName;
    }
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
        out.append(plain ? c : QLatin1Char('-'));
    }
    // "x11-:1" reads "x11--1": one dash is enough.
    while (out.contains(QStringLiteral("--")))
        out.replace(QStringLiteral("--"), QStringLiteral("-"));
    // The socket's whole path must fit a socket address (108 bytes).
    constexpr qsizetype kLongest = 40;
    if (out.size() > kLongest) {
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        out = out.left(8) + QLatin1Char('-') + QString::fromLatin1(hash);
    }
    return out;
}

QString SingleInstance::SocketPathIn(const QString& runtimeDir, const QString& tempDir, const QString& appName,
                                     const QString& displayKey)
{
    const QString name = appName.toLower();
    QString file = name + QStringLiteral("-instance");
    if (!displayKey.isEmpty())
        file += QLatin1Char('-') + displayKey;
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
    return EncodePart(arguments, kHandOverKind);
}

std::vector<QByteArray> SingleInstance::EncodeHandOverParts(const QStringList& arguments)
{
    if (std::uint64_t(arguments.size()) > kMaxHandOverArguments)
        return {};
    std::vector<QByteArray> parts;
    QStringList part;
    std::uint64_t partBytes = 4;
    std::uint64_t total = 0;
    for (const QString& a : arguments) {
        const std::uint64_t n = std::uint64_t(a.toUtf8().size());
        if (n > kMaxArgumentBytes)
            return {};
        if (!part.isEmpty() && (std::uint32_t(part.size()) == kMaxArguments || partBytes + 4 + n > kMaxMessageBytes)) {
            parts.push_back(EncodePart(part, kHandOverPartKind));
            total += std::uint64_t(parts.back().size());
            part.clear();
            partBytes = 4;
        }
        part.append(a);
        partBytes += 4 + n;
    }
    parts.push_back(EncodePart(part, kHandOverKind));
    total += std::uint64_t(parts.back().size());
    for (const QByteArray& message : parts) {
        if (message.isEmpty())
            return {};
    }
    if (total > kMaxHandOverBytes)
        return {};
    return parts;
}

QByteArray SingleInstance::EncodePart(const QStringList& arguments, std::uint32_t kind)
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
    AppendU32(message, kind);
    AppendU32(message, std::uint32_t(body.size()));
    message.append(body);
    return message;
}

bool SingleInstance::DecodeHandOver(const QByteArray& message, QStringList* arguments)
{
    bool more = false;
    if (!DecodeHandOverPart(message, arguments, &more))
        return false;
    if (more) {
        arguments->clear();
        return false;
    }
    return true;
}

bool SingleInstance::DecodeHandOverPart(const QByteArray& message, QStringList* arguments, bool* more)
{
    arguments->clear();
    *more = false;
    if (message.size() < kHeaderBytes + 4)
        return false;
    const std::uint32_t kind = ReadU32(message, 0);
    const std::uint32_t length = ReadU32(message, 4);
    if ((kind != kHandOverKind && kind != kHandOverPartKind) || length > kMaxMessageBytes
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
    *more = kind == kHandOverPartKind;
    return true;
}

SingleInstance::Role SingleInstance::Start(const QStringList& arguments, const QString& activationToken)
{
    if (m_role != Role::None)
        return m_role;
    if (m_socketPath.isEmpty())
        return m_role = Role::Standalone;
    QStringList absolute = AbsoluteArguments(arguments, QDir::currentPath());
    if (!activationToken.isEmpty())
        absolute.append(QLatin1String(kTokenFlag) + activationToken);

    // Held until this start has either handed over or is listening.
    const Descriptor lock(LockFile(m_socketPath + QStringLiteral(".lock"), QDeadlineTimer(m_lockTimeoutMs)));
    const bool locked = lock.Get() >= 0;

    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0)
        return m_role = Role::Standalone;
    const Reach reach = ConnectTo(socket.Get(), m_socketPath, QDeadlineTimer(m_connectTimeoutMs));
    if (reach == Reach::Connected)
        return m_role = SendTo(socket.Get(), absolute);
    // Without the lock another start may be setting up right now: touch
    // nothing and run alone.
    if (!locked)
        return m_role = Role::Standalone;
    if (reach == Reach::Refused)
        ::unlink(QFile::encodeName(m_socketPath).constData());  // no one listens on it: left by a crash
    else if (reach != Reach::NotFound)
        return m_role = Role::Standalone;
    return m_role = Listen();
}

SingleInstance::Role SingleInstance::Listen()
{
    sockaddr_un address{};
    if (!AddressOf(m_socketPath, &address))
        return Role::Standalone;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Role::Standalone;
    // The folder is the user's own and closed to others; the socket file
    // is made readable and writable by the user alone as well.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return Role::Standalone;
    }
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, kMaxConnections) != 0) {
        ::close(fd);
        ::unlink(address.sun_path);
        return Role::Standalone;
    }
    m_serverFd = fd;
    m_pServerNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_pServerNotifier, &QSocketNotifier::activated, this, [this] { OnNewConnection(); });
    return Role::Primary;
}

SingleInstance::Role SingleInstance::SendTo(int fd, const QStringList& arguments)
{
    const std::vector<QByteArray> parts = EncodeHandOverParts(arguments);
    if (parts.empty())
        return Role::Standalone;
    QByteArray message;
    for (const QByteArray& part : parts)
        message.append(part);
    QDeadlineTimer deadline(m_answerTimeoutMs);
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
            continue;
        return Role::Standalone;
    }
    char answer[4];
    size_t got = 0;
    while (got < sizeof answer) {
        const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
        if (n > 0) {
            got += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, deadline))
            continue;
        // Closed without an answer, or none in time.
        return Role::Standalone;
    }
    return qFromLittleEndian<std::uint32_t>(answer) == kHandOverKind ? Role::HandedOver : Role::Standalone;
}

void SingleInstance::OnNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_serverFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // none left (EAGAIN), or nothing to take now
        }
        if (m_connections >= kMaxConnections || !PeerIsUser(fd)) {
            ::close(fd);
            continue;
        }
        new Connection(this, fd);
    }
}

QString SingleInstance::TakeActivationToken(QStringList* arguments)
{
    QString token;
    for (qsizetype i = arguments->size(); i-- > 0;) {
        if (arguments->at(i).startsWith(QLatin1String(kTokenFlag))) {
            if (token.isEmpty())
                token = arguments->at(i).mid(qsizetype(sizeof kTokenFlag) - 1);
            arguments->removeAt(i);
        }
    }
    return token;
}

// The X11 startup id as the process found it: the toolkit takes it out of
// the environment when it starts.
const std::string g_startupId = [] {
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    return std::string(id ? id : "");
}();

QString SingleInstance::ActivationToken()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!wayland.isEmpty())
        return wayland;
    const QString x11 = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    return x11.isEmpty() ? QString::fromStdString(g_startupId) : x11;
}

namespace {

// The X11 side of UseActivationToken, over the toolkit's own connection.
bool UseStartupId(const QString& startupId, QWindow* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window || startupId.isEmpty())
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    const char* names[] = {"_NET_STARTUP_ID", "UTF8_STRING", "_NET_ACTIVE_WINDOW", "_NET_STARTUP_INFO_BEGIN",
                           "_NET_STARTUP_INFO"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[std::size(names)] = {};
    for (size_t i = 0; i < std::size(names); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree)
        return false;
    const xcb_window_t root = tree->root;
    std::free(tree);
    if (std::find(std::begin(atoms), std::end(atoms), xcb_atom_t(XCB_ATOM_NONE)) != std::end(atoms))
        return false;

    const QByteArray utf8 = startupId.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[0], atoms[1], 8, uint32_t(utf8.size()),
                        utf8.constData());

    // The launcher's busy feedback for the start ends: "remove: ID=<id>",
    // the value quoted, in pieces of 20 bytes with its closing zero.
    QByteArray quoted = utf8;
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    const QByteArray message = "remove: ID=\"" + quoted + "\"" + QByteArray(1, '\0');
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t piece{};
        piece.response_type = XCB_CLIENT_MESSAGE;
        piece.format = 8;
        piece.window = id;
        piece.type = at == 0 ? atoms[3] : atoms[4];
        std::memcpy(piece.data.data8, message.constData() + at, size_t(std::min<qsizetype>(20, message.size() - at)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&piece));
    }

    // Activation asked for by an application (source 1) at the launch time.
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = id;
    activate.type = atoms[2];
    activate.data.data32[0] = 1;
    activate.data.data32[1] = SingleInstance::StartupTime(startupId);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&activate));
    xcb_flush(connection);
    return true;
}

}  // namespace

std::uint32_t SingleInstance::StartupTime(const QString& startupId)
{
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]{1,10})$"));
    const QRegularExpressionMatch match = time.match(startupId);
    const qulonglong value = match.hasMatch() ? match.captured(1).toULongLong() : 0;
    return value <= 0xffffffffULL ? std::uint32_t(value) : 0;
}

bool SingleInstance::UseActivationToken(const QString& activationToken, QWindow* window)
{
    if (activationToken.isEmpty())
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return UseStartupId(activationToken, window);
    // The toolkit's Wayland activation takes the token out of the
    // environment again once it has used it.
    if (!platform.startsWith(QLatin1String("wayland")))
        return false;
    qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    return true;
}
