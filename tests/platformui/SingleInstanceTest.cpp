#include "platform/SingleInstance.h"
#include "support/ChildTestRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// The environment that makes a copy of this test program act as a start of
// the application (the disabled test at the end).
constexpr char kSocketVar[] = "SOLVANE_TEST_INSTANCE_SOCKET";
constexpr char kArgsVar[] = "SOLVANE_TEST_INSTANCE_ARGS";   // arguments, one per line
constexpr char kWaitVar[] = "SOLVANE_TEST_INSTANCE_WAIT";   // as the running instance, wait for one hand-over
constexpr char kTokenVar[] = "SOLVANE_TEST_ACTIVATION_TOKEN";   // the token a shown window is raised with

// Longest wait of any step below; only reached when something is broken.
constexpr int kGuardMs = 30000;

// Runs the event loop until done() holds or the guard runs out.
bool RunUntil(const std::function<bool()>& done, int guardMs = kGuardMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(guardMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// A start of the application in a process of its own.
struct Start {
    QProcess process;
    QString output;

    void Launch(const QString& socket, const QStringList& args, const QString& workingDir, bool waitForHandOver,
                const std::vector<std::pair<QString, QString>>& variables = {})
    {
        // The copy runs the one case its command line names, whatever share of
    // the tests this run has.
    QProcessEnvironment env = childtest::Environment();
        env.remove("XDG_ACTIVATION_TOKEN");
        env.remove("DESKTOP_STARTUP_ID");
        for (const auto& [name, value] : variables)
            env.insert(name, value);
        env.insert(kSocketVar, socket);
        env.insert(kArgsVar, args.join('\n'));
        env.insert(kWaitVar, waitForHandOver ? "1" : "0");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingDir);
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({"--gtest_also_run_disabled_tests", "--gtest_filter=InstanceProcess.DISABLED_Start"});
        process.start();
    }
    bool Finish()
    {
        const bool done = RunUntil([this] { return process.state() == QProcess::NotRunning; });
        output = QString::fromUtf8(process.readAllStandardOutput());
        return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // The lines the start printed under a tag.
    QStringList Lines(const QString& tag) const
    {
        QStringList out;
        for (const QString& line : output.split('\n')) {
            if (line.startsWith(tag + ":"))
                out.append(line.mid(tag.size() + 1));
        }
        return out;
    }
    QString Role() const
    {
        const QStringList roles = Lines("role");
        return roles.size() == 1 ? roles[0] : QString("?") + output;
    }
};

// A socket file no one listens on, as a crashed instance leaves it.
void MakeStaleSocket(const QString& file)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(file);
    ASSERT_LT(size_t(path.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(file));
}

class Instance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_work.isValid());
        m_socket = m_dir.filePath("solvane-instance");
    }

    QTemporaryDir m_dir;   // stands for the private runtime folder
    QTemporaryDir m_work;  // the working folder of the second start
    QString m_socket;
};

TEST_F(Instance, ASecondStartHandsItsFilesToTheRunningOne)
{
    SingleInstance first(m_socket);
    std::vector<QStringList> received;
    first.SetHandOverHandler([&](const QStringList& args) { received.push_back(args); });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);

    // Only its owner may reach the socket.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(m_socket).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);

    const QString work = m_work.path();
    Start second;
    second.Launch(m_socket, {"a.slf", "-x", "/abs/b.slf", "sub dir/c.sls", "\u65e5\u672c.s55"}, work, false);
    ASSERT_TRUE(second.Finish()) << second.output.toStdString();
    EXPECT_EQ(second.Role(), "handedover");
    EXPECT_TRUE(RunUntil([&] { return !received.empty(); }));
    ASSERT_EQ(received.size(), 1u);
    const QStringList expected = {QDir(work).filePath("a.slf"), "-x", "/abs/b.slf", QDir(work).filePath("sub dir/c.sls"),
                                  QDir(work).filePath("\u65e5\u672c.s55")};
    EXPECT_EQ(received[0], expected);

    // A start without arguments hands over an empty list.
    Start third;
    third.Launch(m_socket, {}, work, false);
    ASSERT_TRUE(third.Finish()) << third.output.toStdString();
    EXPECT_EQ(third.Role(), "handedover");
    EXPECT_TRUE(RunUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(received.back().isEmpty());
}

// A start hands over its activation token (Wayland's, else the X11 startup
// id) apart from its arguments, so that the running instance may bring its
// window to the front past a window manager's focus-stealing prevention.
TEST_F(Instance, ASecondStartHandsOverItsActivationToken)
{
    SingleInstance first(m_socket);
    std::vector<std::pair<QStringList, QString>> received;
    first.SetHandOverHandler(
        [&](const QStringList& args, const QString& token) { received.emplace_back(args, token); });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);

    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> variables;
        QString token;
    } cases[] = {
        {"Wayland", {{"XDG_ACTIVATION_TOKEN", "wl-token-17"}}, "wl-token-17"},
        {"X11", {{"DESKTOP_STARTUP_ID", "launcher-4-host-solvane-0_TIME123456"}}, "launcher-4-host-solvane-0_TIME123456"},
        {"both: Wayland's", {{"XDG_ACTIVATION_TOKEN", "wl"}, {"DESKTOP_STARTUP_ID", "x_TIME1"}}, "wl"},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        received.clear();
        Start second;
        second.Launch(m_socket, {"a.slf", "-x"}, m_work.path(), false, c.variables);
        ASSERT_TRUE(second.Finish()) << c.name << second.output.toStdString();
        EXPECT_EQ(second.Role(), "handedover") << c.name;
        EXPECT_TRUE(RunUntil([&] { return !received.empty(); })) << c.name;
        ASSERT_EQ(received.size(), 1u) << c.name;
        EXPECT_EQ(received[0].first, (QStringList{QDir(m_work.path()).filePath("a.slf"), "-x"})) << c.name;
        EXPECT_EQ(received[0].second, c.token) << c.name;
    }

    // An instance that knows nothing of tokens sees a flag it passes over.
    QStringList handed = {"/a.slf", "--activation-token=t1", "-x"};
    EXPECT_EQ(SingleInstance::TakeActivationToken(&handed), "t1");
    EXPECT_EQ(handed, (QStringList{"/a.slf", "-x"}));
}

// The launch time an X11 startup id ends with, where it has one.
TEST(ActivationToken, TheStartupIdsLaunchTime)
{
    const struct {
        const char* id;
        std::uint32_t time;
    } cases[] = {{"launcher-4-host-solvane-0_TIME123456", 123456u}, {"x_TIME4294967295", 4294967295u},
                 {"x_TIME4294967296", 0u}, {"x_TIME12 ", 0u}, {"no-time", 0u}, {"", 0u}, {"_TIME7_TIMEx", 0u}};
    for (const auto& c : cases)
        EXPECT_EQ(SingleInstance::StartupTime(c.id), c.time) << c.id;
}

// On X11, the running instance raises its window with the handed-over
// start's startup id: the window carries it, the launcher is told the start
// is done, and the window manager is asked to activate the window at the
// start's launch time. The test runs an X server of its own and stands in
// for its window manager; the program's side runs in a copy of this test
// program on that server.
TEST(ActivationToken, OnX11TheWindowManagerIsAskedWithTheLaunchTime)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "no Xvfb to run an X server of the test's own (scripts/setup --desktop installs it)";
    int number = 0;
    for (int n = 180 + int(::getpid() % 500); n < 800; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
            number = n;
            break;
        }
    }
    ASSERT_NE(number, 0);
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess server;
    server.setProgram(QStandardPaths::findExecutable("Xvfb"));
    server.setArguments({display, "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start();
    struct Stop {
        QProcess& process;
        ~Stop()
        {
            process.kill();
            process.waitForFinished(kGuardMs);
        }
    } stop{server};
    xcb_connection_t* x = nullptr;
    const QByteArray name = display.toLatin1();
    ASSERT_TRUE(RunUntil([&] {
        if (x || server.state() == QProcess::NotRunning)
            return true;
        xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        x = c;
        return true;
    }));
    ASSERT_TRUE(x) << "the X server did not start";
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owned(x, xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                          | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t* refused =
        xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));
    ASSERT_EQ(refused, nullptr) << "another window manager runs";
    auto atom = [&](const char* text) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(text)), text), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW"), begin = atom("_NET_STARTUP_INFO_BEGIN"),
                     info = atom("_NET_STARTUP_INFO"), startupId = atom("_NET_STARTUP_ID");

    const QString token = QStringLiteral("launcher \"7\"-host_TIME305419896");
    QProcess program;
    // The copy runs the one case its command line names, whatever share of
    // the tests this run has.
    QProcessEnvironment env = childtest::Environment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(kTokenVar, token);
    program.setProcessEnvironment(env);
    program.setProgram(QCoreApplication::applicationFilePath());
    program.setArguments({"--gtest_also_run_disabled_tests", "--gtest_filter=InstanceProcess.DISABLED_Activate"});
    program.start();

    // What the window manager receives.
    xcb_window_t asked = 0;
    std::uint32_t source = 0, time = 0;
    QByteArray startup;
    bool startupWhole = false;
    QByteArray carried;
    const QDeadlineTimer guard(kGuardMs);
    pollfd wait{xcb_get_file_descriptor(x), POLLIN, 0};
    while (!(asked && startupWhole) && !guard.hasExpired() && program.state() != QProcess::NotRunning) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (!event) {
            ::poll(&wait, 1, 100);
            continue;
        }
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_MAP_REQUEST) {
            xcb_map_window(x, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
            xcb_flush(x);
        } else if (kind == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == active && message->format == 32) {
                asked = message->window;
                source = message->data.data32[0];
                time = message->data.data32[1];
                xcb_get_property_reply_t* property = xcb_get_property_reply(
                    x, xcb_get_property(x, 0, asked, startupId, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
                if (property)
                    carried = QByteArray(static_cast<const char*>(xcb_get_property_value(property)),
                                         xcb_get_property_value_length(property));
                std::free(property);
            } else if ((message->type == begin || message->type == info) && message->format == 8 && !startupWhole) {
                if (message->type == begin)
                    startup.clear();
                const char* bytes = reinterpret_cast<const char*>(message->data.data8);
                const size_t length = strnlen(bytes, 20);
                startup.append(bytes, qsizetype(length));
                startupWhole = length < 20;
            }
        }
        std::free(event);
    }
    program.closeWriteChannel();
    EXPECT_TRUE(program.waitForFinished(kGuardMs));
    const QString said = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(said.contains("used:1")) << said.toStdString();
    EXPECT_NE(asked, 0u);
    EXPECT_EQ(source, 1u);
    EXPECT_EQ(time, 305419896u);
    EXPECT_EQ(QString::fromUtf8(carried), token);
    EXPECT_EQ(QString::fromUtf8(startup), QStringLiteral("remove: ID=\"launcher \\\"7\\\"-host_TIME305419896\""));
}

TEST_F(Instance, WithNoRunningInstanceTheStartOpensItsOwnFiles)
{
    Start only;
    only.Launch(m_socket, {"a.slf", "-p"}, m_work.path(), false);
    ASSERT_TRUE(only.Finish()) << only.output.toStdString();
    EXPECT_EQ(only.Role(), "primary");
    EXPECT_EQ(only.Lines("own"), (QStringList{QDir(m_work.path()).filePath("a.slf"), "-p"}));
    // It took its socket away when it ended.
    EXPECT_FALSE(QFile::exists(m_socket));
}

TEST_F(Instance, AStaleSocketIsRemovedAndTheStartBecomesTheRunningInstance)
{
    MakeStaleSocket(m_socket);

    SingleInstance first(m_socket);
    QStringList received;
    first.SetHandOverHandler([&](const QStringList& args) { received = args; });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);

    Start second;
    second.Launch(m_socket, {"/d/x.vqd"}, m_work.path(), false);
    ASSERT_TRUE(second.Finish()) << second.output.toStdString();
    EXPECT_EQ(second.Role(), "handedover");
    EXPECT_TRUE(RunUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{"/d/x.vqd"});
}

TEST_F(Instance, WithoutTheLockAStaleSocketIsLeftAlone)
{
    MakeStaleSocket(m_socket);
    // Another start is setting up and holds the lock.
    QLockFile other(m_socket + ".lock");
    ASSERT_TRUE(other.tryLock(0));

    SingleInstance start(m_socket);
    start.m_lockTimeoutMs = 0;
    EXPECT_EQ(start.Start({"a.slf"}), SingleInstance::Role::Standalone);
    EXPECT_TRUE(QFile::exists(m_socket));

    other.unlock();
    SingleInstance later(m_socket);
    EXPECT_EQ(later.Start({}), SingleInstance::Role::Primary);
}

// A lock file left behind by a start that ended (however it ended) holds no
// lock: the next start takes it at once and becomes the running instance.
TEST_F(Instance, ALockFileLeftBehindHoldsNoLock)
{
    QFile left(m_socket + ".lock");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("12345\nsolvane\nsomewhere\n");
    left.close();
    MakeStaleSocket(m_socket);

    SingleInstance start(m_socket);
    start.m_lockTimeoutMs = 0;
    EXPECT_EQ(start.Start({}), SingleInstance::Role::Primary);
}

TEST_F(Instance, AnInstanceThatDoesNotAnswerLeavesTheFilesToTheStart)
{
    // Listens but never reads: the connection is made, no answer comes.
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(m_socket));
    SingleInstance start(m_socket);
    start.m_answerTimeoutMs = 50;
    EXPECT_EQ(start.Start({"a.slf"}), SingleInstance::Role::Standalone);
}

TEST_F(Instance, TwoSimultaneousStartsMakeOneRunningInstance)
{
    Start a;
    Start b;
    a.Launch(m_socket, {"/files/a.slf"}, m_work.path(), true);
    b.Launch(m_socket, {"/files/b.slf"}, m_work.path(), true);
    ASSERT_TRUE(a.Finish()) << a.output.toStdString();
    ASSERT_TRUE(b.Finish()) << b.output.toStdString();
    const QStringList roles = {a.Role(), b.Role()};
    ASSERT_TRUE(roles == QStringList({"primary", "handedover"}) || roles == QStringList({"handedover", "primary"}))
        << a.output.toStdString() << b.output.toStdString();
    const Start& primary = a.Role() == "primary" ? a : b;
    const QString handed = a.Role() == "primary" ? "/files/b.slf" : "/files/a.slf";
    EXPECT_EQ(primary.Lines("received"), QStringList{handed});
}

TEST_F(Instance, ARunningInstanceIgnoresWhatIsNotAHandOverAndStaysUsable)
{
    SingleInstance first(m_socket);
    std::vector<QStringList> received;
    first.SetHandOverHandler([&](const QStringList& args) { received.push_back(args); });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);

    // Sends raw bytes from this process and reports whether the running
    // instance answered before closing the connection.
    auto send = [&](const QByteArray& bytes) {
        QLocalSocket peer;
        peer.connectToServer(m_socket);
        EXPECT_TRUE(peer.waitForConnected(kGuardMs));
        peer.write(bytes);
        peer.flush();
        bool closed = false;
        QObject::connect(&peer, &QLocalSocket::disconnected, [&] { closed = true; });
        EXPECT_TRUE(RunUntil([&] { return closed || peer.state() == QLocalSocket::UnconnectedState; }));
        return peer.readAll();
    };
    auto header = [](std::uint32_t kind, std::uint32_t length) {
        QByteArray h(8, '\0');
        qToLittleEndian(kind, h.data());
        qToLittleEndian(length, h.data() + 4);
        return h;
    };

    // A length far beyond the bound is refused at the header.
    EXPECT_TRUE(send(header(1000, 0xFFFFFFFFu) + QByteArray(64, 'x')).isEmpty());
    // Another kind of message.
    EXPECT_TRUE(send(header(999, 4) + QByteArray(4, '\0')).isEmpty());
    // A count that the bytes do not hold.
    EXPECT_TRUE(send(header(1000, 4) + QByteArray("\x05\0\0\0", 4)).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());

    // A well-formed message is answered with the kind and handed on.
    const QByteArray answer = send(SingleInstance::EncodeHandOver({"/a/b.slf"}));
    ASSERT_EQ(answer.size(), 4);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(answer.constData()), 1000u);
    EXPECT_TRUE(RunUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, (std::vector<QStringList>{{"/a/b.slf"}}));
}

// A running instance drops a peer that sends nothing in time, and one over
// the number of connections it keeps at once; either way it stays usable.
TEST_F(Instance, SilentAndSurplusPeersAreDroppedAndTheInstanceStaysUsable)
{
    SingleInstance first(m_socket);
    first.m_receiveTimeoutMs = kGuardMs;
    std::vector<QStringList> received;
    first.SetHandOverHandler([&](const QStringList& args) { received.push_back(args); });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);
    const auto closed = [](const QLocalSocket& peer) { return peer.state() == QLocalSocket::UnconnectedState; };

    // One over the number kept at once is closed; the others are kept.
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (int i = 0; i <= SingleInstance::kMaxConnections; ++i) {
        peers.push_back(std::make_unique<QLocalSocket>());
        peers.back()->connectToServer(m_socket);
        ASSERT_TRUE(peers.back()->waitForConnected(kGuardMs));
    }
    EXPECT_TRUE(RunUntil([&] { return closed(*peers.back()); }));
    QCoreApplication::processEvents();
    for (size_t i = 0; i + 1 < peers.size(); ++i)
        EXPECT_FALSE(closed(*peers[i])) << i;
    peers.clear();

    // A peer that sends nothing is dropped when its time is out.
    first.m_receiveTimeoutMs = 100;
    QLocalSocket silent;
    silent.connectToServer(m_socket);
    ASSERT_TRUE(silent.waitForConnected(kGuardMs));
    EXPECT_TRUE(RunUntil([&] { return closed(silent); }));
    EXPECT_TRUE(received.empty());

    Start second;
    second.Launch(m_socket, {"/a/b.slf"}, m_work.path(), false);
    ASSERT_TRUE(second.Finish()) << second.output.toStdString();
    EXPECT_EQ(second.Role(), "handedover");
    EXPECT_TRUE(RunUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, (std::vector<QStringList>{{"/a/b.slf"}}));
}

// A running instance that ends while peers are still connected (some with a
// part of a message sent, some with nothing) closes every one of them and
// takes its socket away; the next start becomes the running instance.
TEST_F(Instance, AnInstanceEndingWithPeersConnectedClosesThemAll)
{
    const auto closed = [](const QLocalSocket& peer) { return peer.state() == QLocalSocket::UnconnectedState; };
    for (const int count : {1, 3, SingleInstance::kMaxConnections - 1}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<QLocalSocket>> peers;
        {
            SingleInstance first(m_socket);
            first.m_receiveTimeoutMs = kGuardMs;
            std::vector<QStringList> received;
            first.SetHandOverHandler([&](const QStringList& args) { received.push_back(args); });
            ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);
            for (int i = 0; i < count; ++i) {
                peers.push_back(std::make_unique<QLocalSocket>());
                peers.back()->connectToServer(m_socket);
                ASSERT_TRUE(peers.back()->waitForConnected(kGuardMs));
                if (i % 2 == 1) {
                    peers.back()->write(SingleInstance::EncodeHandOver({"/a/b.slf"}).left(6));
                    peers.back()->flush();
                }
            }
            // A peer after them hands over: once that is received, the
            // instance has taken in every connection made before it.
            QLocalSocket last;
            last.connectToServer(m_socket);
            ASSERT_TRUE(last.waitForConnected(kGuardMs));
            last.write(SingleInstance::EncodeHandOver({"/c/d.slf"}));
            last.flush();
            ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
            EXPECT_EQ(received, (std::vector<QStringList>{{"/c/d.slf"}}));
            for (const auto& peer : peers)
                EXPECT_FALSE(closed(*peer));
        }
        EXPECT_FALSE(QFile::exists(m_socket));
        for (size_t i = 0; i < peers.size(); ++i)
            EXPECT_TRUE(RunUntil([&] { return closed(*peers[i]); })) << i;
        SingleInstance next(m_socket);
        EXPECT_EQ(next.Start({}), SingleInstance::Role::Primary);
    }
}

// Peers within the number kept at once that send nothing, or only a part
// of a message, are closed when their time is out; one that hands over in
// time is answered.
TEST_F(Instance, PeersThatDoNotDeliverInTimeAreClosed)
{
    SingleInstance first(m_socket);
    first.m_receiveTimeoutMs = 1500;
    std::vector<QStringList> received;
    first.SetHandOverHandler([&](const QStringList& args) { received.push_back(args); });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);
    const auto closed = [](const QLocalSocket& peer) { return peer.state() == QLocalSocket::UnconnectedState; };
    const QByteArray message = SingleInstance::EncodeHandOver({"/a/b.slf"});
    QLocalSocket silent, partial, prompt;
    for (QLocalSocket* peer : {&silent, &partial, &prompt}) {
        peer->connectToServer(m_socket);
        ASSERT_TRUE(peer->waitForConnected(kGuardMs));
    }
    partial.write(message.left(message.size() - 1));
    partial.flush();
    prompt.write(message);
    prompt.flush();
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    EXPECT_TRUE(RunUntil([&] { return closed(silent) && closed(partial); }));
    ASSERT_TRUE(RunUntil([&] { return prompt.bytesAvailable() >= 4; }));
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(prompt.read(4).constData()), 1000u);
    EXPECT_EQ(received, (std::vector<QStringList>{{"/a/b.slf"}}));
}

// An instance that closes the connection without answering leaves the
// files to the start.
TEST_F(Instance, AnInstanceThatClosesWithoutAnAnswerLeavesTheFilesToTheStart)
{
    QLocalServer closing;
    ASSERT_TRUE(closing.listen(m_socket));
    QObject::connect(&closing, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* peer = closing.nextPendingConnection())
            peer->abort();
    });
    // The start waits in a thread of its own while this one runs the server.
    SingleInstance::Role role = SingleInstance::Role::None;
    std::thread start([&] {
        SingleInstance instance(m_socket);
        role = instance.Start({"a.slf"});
    });
    std::atomic<bool> done{false};
    std::thread watch([&] {
        start.join();
        done = true;
    });
    EXPECT_TRUE(RunUntil([&] { return done.load(); }));
    watch.join();
    EXPECT_EQ(role, SingleInstance::Role::Standalone);
}

// Where the socket cannot be made (its path taken by a folder, or too long
// for a socket address) every start runs on its own and touches nothing.
TEST_F(Instance, WhereNoSocketCanBeMadeTheStartRunsAlone)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("solvane-instance"));
    SingleInstance blocked(m_socket);
    EXPECT_EQ(blocked.Start({"a.slf"}), SingleInstance::Role::Standalone);
    EXPECT_TRUE(QFileInfo(m_socket).isDir());

    const QString deep = m_dir.filePath(QString(120, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    SingleInstance tooLong(deep + "/solvane-instance");
    EXPECT_EQ(tooLong.Start({}), SingleInstance::Role::Standalone);
    EXPECT_FALSE(QFile::exists(deep + "/solvane-instance"));
}

// A socket address holds a path of up to 107 bytes and its terminating
// zero: a path that fills it to the last byte makes no socket, and the
// start runs alone without making a file there.
TEST_F(Instance, ASocketPathFillingTheWholeAddressIsRefused)
{
    const QString dir = m_dir.path() + "/";
    ASSERT_LT(dir.size(), 90);
    for (const int length : {100, 107, 108, 140}) {
        SCOPED_TRACE(length);
        const QString path = dir + QString(length - int(dir.size()), QLatin1Char('s'));
        ASSERT_EQ(QFile::encodeName(path).size(), length);
        SingleInstance instance(path);
        instance.m_lockTimeoutMs = 0;
        const bool fits = length <= 107;
        EXPECT_EQ(instance.Start({}), fits ? SingleInstance::Role::Primary : SingleInstance::Role::Standalone);
        EXPECT_EQ(QFileInfo::exists(path), fits);
    }
}

// The lock beside the socket is a file of the user's alone, and a symbolic
// link standing at its name is not followed: nothing is made where it points
// and the start runs alone.
TEST_F(Instance, TheLockIsTheUsersAloneAndALinkInItsPlaceIsNotFollowed)
{
    {
        SingleInstance first(m_socket);
        ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(m_socket + ".lock").constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    ASSERT_TRUE(QFile::remove(m_socket + ".lock"));
    const QString target = m_work.filePath("elsewhere");
    ASSERT_TRUE(QFile::link(target, m_socket + ".lock"));
    SingleInstance start(m_socket);
    start.m_lockTimeoutMs = 0;
    EXPECT_EQ(start.Start({"a.slf"}), SingleInstance::Role::Standalone);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(m_socket));
}

// A running instance whose queue of connections is full (it takes none)
// leaves the start waiting only as long as it is allowed to connect.
TEST_F(Instance, AFullQueueOfConnectionsIsWaitedForOnlyUntilTheConnectionTimeOut)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_socket);
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // Connections nobody takes, until the queue refuses more.
    std::vector<int> waiting;
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        waiting.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ASSERT_EQ(errno, EAGAIN);
            break;
        }
    }
    ASSERT_LT(waiting.size(), 64u);

    // The start runs in a thread of its own, left behind should it never end.
    auto role = std::make_shared<std::atomic<int>>(-1);
    const QString socket = m_socket;
    std::thread([role, socket] {
        SingleInstance start(socket);
        start.m_connectTimeoutMs = 100;
        *role = int(start.Start({"a.slf"}));
    }).detach();
    EXPECT_TRUE(RunUntil([&] { return *role >= 0; }));
    EXPECT_EQ(*role, int(SingleInstance::Role::Standalone));
    // The socket of the instance that is there is left alone.
    EXPECT_TRUE(QFileInfo::exists(m_socket));
    for (const int fd : waiting)
        ::close(fd);
    ::close(listener);
}

// The largest hand-over the bounds allow (a body of exactly the most bytes)
// goes from a start to the running instance whole, in as many pieces as the
// sockets take it; a message one byte longer is refused at its header.
TEST_F(Instance, TheLargestHandOverArrivesWholeAndOneByteMoreIsRefused)
{
    SingleInstance first(m_socket);
    std::vector<QStringList> received;
    first.SetHandOverHandler([&](const QStringList& args) { received.push_back(args); });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);

    // 4 + 36 x (4 + 29,123) bytes: the bound exactly.
    QStringList largest;
    for (int i = 0; i < 36; ++i)
        largest.append("/" + QString(29122, QLatin1Char('a' + i % 26)));
    const QByteArray message = SingleInstance::EncodeHandOver(largest);
    ASSERT_EQ(message.size(), 8 + qsizetype(SingleInstance::kMaxMessageBytes));

    // The start waits in a thread of its own while this one runs the instance.
    std::atomic<int> role{-1};
    std::thread start([&] {
        SingleInstance second(m_socket);
        role = int(second.Start(largest));
    });
    EXPECT_TRUE(RunUntil([&] { return role >= 0; }));
    start.join();
    EXPECT_EQ(role, int(SingleInstance::Role::HandedOver));
    EXPECT_TRUE(RunUntil([&] { return !received.empty(); }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0] == largest);

    QByteArray over = message + "x";
    qToLittleEndian(std::uint32_t(SingleInstance::kMaxMessageBytes + 1), over.data() + 4);
    QLocalSocket peer;
    peer.connectToServer(m_socket);
    ASSERT_TRUE(peer.waitForConnected(kGuardMs));
    peer.write(over);
    EXPECT_TRUE(RunUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(peer.readAll().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1u);
}

// A start naming more files than one message holds (10,000 names, and
// more bytes than the largest message) hands them all over in parts of one
// connection: the running instance gets them whole, in order, as one
// hand-over, and the start ends handed over.
TEST_F(Instance, AStartNamingTenThousandFilesHandsThemAllOverAsOne)
{
    SingleInstance first(m_socket);
    std::vector<QStringList> received;
    first.SetHandOverHandler([&](const QStringList& args) { received.push_back(args); });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);

    for (const int count : {10000, 40}) {
        SCOPED_TRACE(count);
        QStringList names;
        // Long names when few, so that they pass the bytes of one message.
        const int length = count > 1000 ? 40 : 30000;
        for (int i = 0; i < count; ++i)
            names.append(QString("/plans/%1-").arg(i) + QString(length, QLatin1Char('a' + i % 26)));
        names.append("--activation-token=abc");
        ASSERT_GT(SingleInstance::EncodeHandOverParts(names).size(), 1u);
        ASSERT_TRUE(SingleInstance::EncodeHandOver(names).isEmpty());
        received.clear();
        std::atomic<int> role{-1};
        std::thread start([&] {
            SingleInstance second(m_socket);
            role = int(second.Start(names));
        });
        EXPECT_TRUE(RunUntil([&] { return role >= 0; }));
        start.join();
        EXPECT_EQ(role, int(SingleInstance::Role::HandedOver));
        EXPECT_TRUE(RunUntil([&] { return !received.empty(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(received.size(), 1u);
        names.removeLast();
        EXPECT_TRUE(received[0] == names);
    }
}

// Starts one after another, many more than the connections kept at once,
// each sending its message in two pieces: every one is answered and handed
// on, in order.
TEST_F(Instance, ManyStartsOneAfterAnotherAreEachAnswered)
{
    SingleInstance first(m_socket);
    std::vector<QStringList> received;
    first.SetHandOverHandler([&](const QStringList& args) { received.push_back(args); });
    ASSERT_EQ(first.Start({}), SingleInstance::Role::Primary);
    const int starts = 3 * SingleInstance::kMaxConnections;
    for (int i = 0; i < starts; ++i) {
        SCOPED_TRACE(i);
        const QByteArray message = SingleInstance::EncodeHandOver({QString("/f/%1.slf").arg(i)});
        QLocalSocket peer;
        peer.connectToServer(m_socket);
        ASSERT_TRUE(peer.waitForConnected(kGuardMs));
        peer.write(message.left(5));
        ASSERT_TRUE(peer.waitForBytesWritten(kGuardMs));
        // The instance reads the first piece before the rest is sent.
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        peer.write(message.mid(5));
        ASSERT_TRUE(peer.waitForBytesWritten(kGuardMs));
        ASSERT_TRUE(RunUntil([&] { return peer.bytesAvailable() >= 4 || peer.state() == QLocalSocket::UnconnectedState; }));
        const QByteArray answer = peer.readAll();
        ASSERT_EQ(answer.size(), 4);
        EXPECT_EQ(qFromLittleEndian<std::uint32_t>(answer.constData()), 1000u);
    }
    EXPECT_TRUE(RunUntil([&] { return int(received.size()) == starts; }));
    ASSERT_EQ(int(received.size()), starts);
    for (int i = 0; i < starts; ++i)
        EXPECT_EQ(received[size_t(i)], QStringList{QString("/f/%1.slf").arg(i)});
}

TEST(HandOverMessage, RoundTripsAndRefusesAnythingMalformed)
{
    const QStringList args = {"/home/u/a b.slf", "-flag", "", "/tmp/\u00e9\u65e5.sls"};
    const QByteArray message = SingleInstance::EncodeHandOver(args);
    QStringList back;
    ASSERT_TRUE(SingleInstance::DecodeHandOver(message, &back));
    EXPECT_EQ(back, args);

    auto u32 = [](std::uint32_t v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto withBody = [&](const QByteArray& body, std::uint32_t kind = 1000) { return u32(kind) + u32(std::uint32_t(body.size())) + body; };

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case bad[] = {
        {"empty", {}},
        {"header only", u32(1000) + u32(0)},
        {"wrong kind", withBody(u32(0), 1001)},
        {"length longer than the bytes", u32(1000) + u32(8) + u32(0)},
        {"length shorter than the bytes", u32(1000) + u32(4) + u32(0) + u32(0)},
        {"count beyond the bound", withBody(u32(SingleInstance::kMaxArguments + 1))},
        {"count beyond the bytes", withBody(u32(2) + u32(1) + "a")},
        {"argument past the end", withBody(u32(1) + u32(5) + "abc")},
        {"argument beyond the bound", withBody(u32(1) + u32(SingleInstance::kMaxArgumentBytes + 1))},
        {"trailing bytes", withBody(u32(1) + u32(1) + "ab")},
        {"not UTF-8", withBody(u32(1) + u32(2) + "\xC3\x28")},
        {"a NUL in a path", withBody(u32(1) + u32(3) + QByteArray("a\0b", 3))},
    };
    for (const Case& c : bad) {
        QStringList out = {"stale"};
        EXPECT_FALSE(SingleInstance::DecodeHandOver(c.bytes, &out)) << c.what;
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }

    // Lists over the bounds are not encoded at all.
    EXPECT_TRUE(SingleInstance::EncodeHandOver(QStringList(SingleInstance::kMaxArguments + 1, "a")).isEmpty());
    EXPECT_TRUE(SingleInstance::EncodeHandOver({QString(SingleInstance::kMaxArgumentBytes + 1, 'a')}).isEmpty());
    EXPECT_FALSE(SingleInstance::EncodeHandOver(QStringList(SingleInstance::kMaxArguments, "a")).isEmpty());
}

TEST(HandOverMessage, OnlyPathsAreMadeAbsolute)
{
    EXPECT_EQ(SingleInstance::AbsoluteArguments({"a.slf", "-x", "/r/b.slf", "../c.sls", ""}, "/home/u/work"),
              (QStringList{"/home/u/work/a.slf", "-x", "/r/b.slf", "/home/u/work/../c.sls", ""}));
}

TEST(InstanceSocketPath, PrivateRuntimeFolderElseAPrivateFolderOfOursUnderTemp)
{
    QTemporaryDir runtime;
    QTemporaryDir temp;
    ASSERT_TRUE(runtime.isValid() && temp.isValid());
    const QString uid = QString::number(::geteuid());

    // The runtime folder as the session makes it: ours, mode 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    EXPECT_EQ(SingleInstance::SocketPathIn(runtime.path(), temp.path(), "Solvane"), runtime.filePath("solvane-instance"));

    // A runtime folder others may enter, or none: our own folder under temp.
    const QString fallback = temp.filePath("solvane-" + uid);
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    EXPECT_EQ(SingleInstance::SocketPathIn(runtime.path(), temp.path(), "Solvane"), fallback + "/solvane-instance");
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(SingleInstance::SocketPathIn({}, temp.path(), "Solvane"), fallback + "/solvane-instance");
    EXPECT_EQ(SingleInstance::SocketPathIn("relative/run", temp.path(), "Solvane"), fallback + "/solvane-instance");

    // A folder of that name that others may enter, or a link someone put
    // there, is not used.
    ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::SocketPathIn({}, temp.path(), "Solvane"), QString());
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(runtime.path()).constData(), QFile::encodeName(fallback).constData()), 0);
    EXPECT_EQ(SingleInstance::SocketPathIn({}, temp.path(), "Solvane"), QString());
    EXPECT_EQ(SingleInstance::SocketPathIn({}, {}, "Solvane"), QString());
}

// Each display has its instance: the screens of one X display share it,
// another X display, a Wayland session or a platform without a display has
// its own; what the name takes from the environment stays a plain, short
// file name.
TEST(InstanceSocketPath, EachDisplayHasItsOwnInstance)
{
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        const char* key;
    };
    const Case cases[] = {
        {"xcb", ":1", "", "x11-1"},
        {"xcb", ":1.0", "", "x11-1"},
        {"xcb", ":1.1", "", "x11-1"},
        {"xcb", ":2", "", "x11-2"},
        {"xcb", "localhost:10.0", "", "x11-localhost-10"},
        {"xcb", "host.example:0", "", "x11-host.example-0"},
        {"xcb", "/tmp/.X11-unix/X3", "", "x11-tmp-.X11-unix-X3"},
        {"wayland", ":1", "wayland-0", "wayland-wayland-0"},
        {"wayland-egl", "", "wayland-1", "wayland-wayland-1"},
        {"offscreen", ":1", "", "offscreen"},
        {"", "", "", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleInstance::DisplayKey(c.platform, c.display, c.wayland), c.key) << c.platform << " " << c.display;

    // A long or strange display name becomes a short one, still one per
    // display.
    const QString longA = SingleInstance::DisplayKey("xcb", QString(200, 'a') + ":0", "");
    const QString longB = SingleInstance::DisplayKey("xcb", QString(200, 'a') + ":1", "");
    EXPECT_LE(longA.size(), 40);
    EXPECT_NE(longA, longB);
    for (const QString& key : {longA, SingleInstance::DisplayKey("wayland", "", "../\u65e5 x")})
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9.-]+$").match(key).hasMatch()) << key.toStdString();

    // The sockets of two displays are two, and each start on a display of
    // its own becomes the running instance there.
    QTemporaryDir runtime;
    QTemporaryDir temp;
    ASSERT_TRUE(runtime.isValid() && temp.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    const QString one = SingleInstance::SocketPathIn(runtime.path(), temp.path(), "Solvane", "x11-1");
    const QString two = SingleInstance::SocketPathIn(runtime.path(), temp.path(), "Solvane", "x11-2");
    EXPECT_EQ(one, runtime.filePath("solvane-instance-x11-1"));
    EXPECT_EQ(two, runtime.filePath("solvane-instance-x11-2"));
    SingleInstance first(one);
    SingleInstance second(two);
    EXPECT_EQ(first.Start({}), SingleInstance::Role::Primary);
    EXPECT_EQ(second.Start({}), SingleInstance::Role::Primary);
}

TEST(InstanceSocketPath, WithoutAPrivateFolderEveryStartIsStandalone)
{
    SingleInstance instance(QString{});
    EXPECT_EQ(instance.Start({"a.slf"}), SingleInstance::Role::Standalone);
}

// Not a test: the body of the starts that the tests above run as processes
// of their own. It prints what the start did for the test to read.
TEST(InstanceProcess, DISABLED_Start)
{
    const QString socket = qEnvironmentVariable(kSocketVar);
    ASSERT_FALSE(socket.isEmpty());
    const QStringList args = qEnvironmentVariable(kArgsVar).split('\n', Qt::SkipEmptyParts);
    const bool wait = qEnvironmentVariable(kWaitVar) == "1";

    SingleInstance instance(socket);
    QStringList received;
    bool gotOne = false;
    instance.SetHandOverHandler([&](const QStringList& a) {
        received = a;
        gotOne = true;
    });
    const SingleInstance::Role role = instance.Start(args, SingleInstance::ActivationToken());
    const char* names[] = {"none", "primary", "handedover", "standalone"};
    std::printf("role:%s\n", names[int(role)]);
    if (role != SingleInstance::Role::HandedOver) {
        for (const QString& a : SingleInstance::AbsoluteArguments(args, QDir::currentPath()))
            std::printf("own:%s\n", a.toUtf8().constData());
    }
    if (role == SingleInstance::Role::Primary && wait) {
        RunUntil([&] { return gotOne; });
        for (const QString& a : received)
            std::printf("received:%s\n", a.toUtf8().constData());
    }
    std::fflush(stdout);
}

// The program's side of the X11 activation: a window shown, then raised
// with the token; waits until its input closes, so that the window manager
// can look at the window.
TEST(InstanceProcess, DISABLED_Activate)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();
    const bool used = SingleInstance::UseActivationToken(qEnvironmentVariable(kTokenVar), window.windowHandle());
    std::printf("used:%d\n", used ? 1 : 0);
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
}

}  // namespace
