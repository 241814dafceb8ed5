#pragma once
// One running instance per user and display. The first start listens on a
// local socket that only the user can reach; a later start on the same
// display hands its arguments to it and quits, and the running instance
// opens them. A start on another display (another X server, another Wayland
// session) runs an instance of its own there: its windows would otherwise
// open where its user cannot see them.
//
// The socket is a full path: $XDG_RUNTIME_DIR/solvane-instance-<display> when that
// folder is the user's own and closed to others, else
// /tmp/solvane-<uid>/solvane-instance-<display> in a folder of ours made private
// (mode 0700); a folder that exists but is not ours and private is not used,
// and then every start runs on its own. The socket itself is readable by the
// user alone, and a connecting peer of another user is dropped.
//
// Two starts at the same moment are serialised by a lock file beside the
// socket: under the lock a start either reaches the running instance or,
// finding none, removes a stale socket file (left by a crashed instance) and
// listens itself. The lock is held only for that.
//
// Hand-over message (unsigned 32-bit integers, little-endian):
//     kind (1000), length of the rest in bytes,
//     number of arguments, then per argument: its length in bytes, its
//     UTF-8 bytes.
// The running instance answers with the kind (1000, 4 bytes) once the whole
// message has arrived and is well formed, then closes the connection.
// Arguments that do not begin with "-" are sent as absolute paths, made
// against the sender's working folder. The start's activation token (the
// desktop's permission to bring a window to the front for this start, which
// a window manager that prevents focus stealing asks for) travels as a last
// argument "--activation-token=<token>": an instance that knows nothing of
// it takes it for a flag and passes it over. Sizes are bounded (kMax* below): a
// message over them is dropped unread, so a peer cannot make the running
// instance allocate without limit.
//
// The sockets are the system's own local stream sockets, used directly: the
// toolkit's network module (with the libraries it brings) would otherwise
// load at every start for this alone.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QSocketNotifier;
class QWindow;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint32_t kHandOverKind = 1000;
    // A part of a hand-over too long for one message: the arguments go on
    // in the next message of the same connection, whose last is of kind
    // 1000. The running instance gathers the parts and hands the whole list
    // on at once, so that a start naming ten thousand files is one start.
    static constexpr std::uint32_t kHandOverPartKind = 1001;
    // The most arguments, and message bytes, one hand-over gathers.
    static constexpr std::uint32_t kMaxHandOverArguments = 1u << 20;
    static constexpr std::uint64_t kMaxHandOverBytes = std::uint64_t(64) << 20;
    static constexpr std::uint32_t kMaxMessageBytes = 1u << 20;
    static constexpr std::uint32_t kMaxArguments = 4096;
    static constexpr std::uint32_t kMaxArgumentBytes = 32768;
    static constexpr int kMaxConnections = 16;

    enum class Role {
        None,        // Start has not run
        Primary,     // this is the running instance; it opens its own files
        HandedOver,  // the running instance took the arguments; quit
        Standalone,  // no instance answered and none could be set up: open the files here
    };

    // socketPath: the socket's full path (DefaultSocketPath in the program;
    // a private one in tests). Empty: every start is standalone.
    explicit SingleInstance(const QString& socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Receives the arguments of each later start (absolute paths and flags,
    // in their order) and its activation token (empty when it had none),
    // from the event loop. Set it before Start.
    using HandOverHandler = std::function<void(const QStringList& arguments, const QString& activationToken)>;
    void SetHandOverHandler(HandOverHandler handler) { m_handler = std::move(handler); }
    void SetHandOverHandler(std::function<void(const QStringList&)> handler)
    {
        m_handler = [handler = std::move(handler)](const QStringList& arguments, const QString&) { handler(arguments); };
    }

    // Becomes the running instance or hands the arguments (those after the
    // program's name) and the activation token to it. Waits for the
    // running instance's answer.
    Role Start(const QStringList& arguments, const QString& activationToken = QString());

    // This start's activation token: Wayland's XDG_ACTIVATION_TOKEN, else
    // the X11 startup id (DESKTOP_STARTUP_ID, or the one the toolkit took
    // from it at its start); empty when the desktop gave none.
    static QString ActivationToken();
    // Called just before the window is brought to the front for a start
    // that was handed over, with that start's activation token. On Wayland
    // the toolkit's next activation of a window hands the token to the
    // compositor (as XDG_ACTIVATION_TOKEN). On X11 the window takes the
    // startup id (_NET_STARTUP_ID), the launcher is told the start is done
    // (a startup notification "remove"), and the window manager is asked to
    // activate the window at the time the start was launched (the id's
    // "_TIME<time>"), which a manager that prevents focus stealing honours.
    // Answers whether the token was used.
    static bool UseActivationToken(const QString& activationToken, QWindow* window = nullptr);
    // The launch time an X11 startup id carries ("..._TIME<time>"), or 0.
    static std::uint32_t StartupTime(const QString& startupId);
    // Takes the activation token out of handed-over arguments.
    static QString TakeActivationToken(QStringList* arguments);

    // How long a start waits: for the lock, to connect, for the answer; and
    // how long a connection may take to deliver its message.
    int m_lockTimeoutMs = 10000;
    int m_connectTimeoutMs = 2000;
    int m_answerTimeoutMs = 10000;
    int m_receiveTimeoutMs = 5000;

    // The socket path of the user for the application name and the display
    // (DisplayKey); empty when no private folder is available.
    static QString DefaultSocketPath(const QString& appName, const QString& displayKey);
    // The same, with the runtime folder (normally $XDG_RUNTIME_DIR) and the
    // folder for the fallback (normally /tmp) given.
    static QString SocketPathIn(const QString& runtimeDir, const QString& tempDir, const QString& appName,
                                const QString& displayKey = QString());

    // The display a process shows its windows on, as a part of a file name:
    // for the X11 platform the X display without its screen number (":1.0"
    // and ":1" are one display: "x11-1"; "host:10.0": "x11-host-10"); for
    // Wayland the compositor's socket; for any other platform its name
    // alone. Characters other than letters, digits, '.' and '-' become '-';
    // a long name is cut down to a hash of it.
    static QString DisplayKey(const QString& platformName, const QString& x11Display, const QString& waylandDisplay);

    // Each argument that does not begin with "-" made absolute against the
    // folder.
    static QStringList AbsoluteArguments(const QStringList& arguments, const QString& workingDir);

    // The message for a list of arguments; empty when the list exceeds the
    // bounds.
    static QByteArray EncodeHandOver(const QStringList& arguments);
    // The messages for a list of arguments of any length: parts of kind
    // 1001 and a last of kind 1000, each within the bounds (one message of
    // kind 1000 for a list that fits). Empty when an argument alone exceeds
    // kMaxArgumentBytes or the list the hand-over bounds.
    static std::vector<QByteArray> EncodeHandOverParts(const QStringList& arguments);
    // Reads a whole message (header included). False, with *arguments left
    // empty, for anything but one well-formed message within the bounds.
    static bool DecodeHandOver(const QByteArray& message, QStringList* arguments);
    // The same for a message of either kind; *more tells a part (1001).
    static bool DecodeHandOverPart(const QByteArray& message, QStringList* arguments, bool* more);

private:
    class Connection;

    Role Listen();
    Role SendTo(int fd, const QStringList& arguments);
    // The message of one part, kind given.
    static QByteArray EncodePart(const QStringList& arguments, std::uint32_t kind);
    void OnNewConnection();

    QString m_socketPath;
    int m_serverFd = -1;                         // listening, when primary
    QSocketNotifier* m_pServerNotifier = nullptr;
    HandOverHandler m_handler;
    Role m_role = Role::None;
    int m_connections = 0;
};
