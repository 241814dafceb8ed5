/*
 * Keeps one headless office process for the whole test program and gives tests helpers that read
 * and change its workbooks over a pipe connection. The first Get() finds and starts the office,
 * then retries the connection until it is accepted, the office ends or the time runs out. The
 * helpers run their work through Session().Call, and Session() makes a new connection when the old
 * one has ended. The second part relays bytes between a client and the office's socket on a thread
 * of its own, and drops or stalls the connection once the client has sent a set number of bytes.
 */
#include "TestOffice.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XCellRangeReferrer.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace office {

using namespace css;

namespace {

// Owned here: null until the first Get(), and null again after End(), so that a later Get() would
// start a fresh office.
TestOffice* g_office = nullptr;

// Ends the office after the last test.
class OfficeEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TestOffice::End(); }
};
// The initializer runs before main and registers the environment with gtest, which takes ownership
// of it and deletes it. The variable itself is not read.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

// The exit code of an office that has set up a new profile and asks its
// launcher to start it again.
constexpr int kRestartAfterNewProfile = 81;

// Limits well beyond what the office needs, so that a loaded machine does
// not fail the tests; the tests of the limits set their own.
constexpr int kStartSeconds = 240;
constexpr int kCallSeconds = 60;

} // namespace

// A sheet or workbook a test reads must be there; a missing one fails the
// test rather than the program.
static bool Present(const Reference<uno::XInterface>& object)
{
    // ADD_FAILURE records the failure but does not leave the test, so each caller has to return an
    // empty result itself when this gives false.
    if (!object.is())
        ADD_FAILURE() << "no such sheet or workbook";
    return object.is();
}

// Reads the letters as a base 26 number with A as 1, then makes column and row zero-based. "AB12"
// gives 1, then 1 * 26 + 2 = 28, so column 27 and row 11. The letters must be capitals without
// "$". The sheet is always 0, so callers that need another one set it themselves.
table::CellAddress Address(const QString& a1)
{
    int column = 0, i = 0;
    for (; i < a1.size() && a1[i].isLetter(); ++i)
        column = column * 26 + (a1[i].unicode() - u'A' + 1);
    return table::CellAddress(0, column - 1, a1.mid(i).toInt() - 1);
}

// Start() runs once per instance, even when it fails. The instance is returned either way, and a
// failed start is not tried again by later calls.
TestOffice& TestOffice::Get()
{
    if (!g_office) {
        g_office = new TestOffice;
        g_office->Start();
    }
    return *g_office;
}

void TestOffice::End()
{
    delete g_office;
    g_office = nullptr;
}

TestOffice::TestOffice() = default;

TestOffice::~TestOffice()
{
    if (m_running) {
        try {
            // The office may close the connection before it has answered this call, so an
            // exception here counts as a normal end.
            Session().Call([&] { Session().Desktop()->terminate(); });
        } catch (const CSpreadsheetException&) {
            // It went while answering.
        }
        m_session.reset();
    }
    // Also reached when the office was started but never accepted a connection. Nothing has asked
    // that process to end, so it is killed once the ten seconds are over.
    if (m_process.state() != QProcess::NotRunning) {
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

// Ends in one of two states: m_running is set and the session is connected, or m_problem says why
// not. It blocks the caller for up to kStartSeconds.
void TestOffice::Start()
{
    std::optional<OfficeInstallation> office = FindOffice();
    if (!office) {
        m_problem = "no LibreOffice on PATH (scripts/setup installs libreoffice-calc-nogui)";
        return;
    }
    m_office = *office;
    // The process id and a random number keep test programs that run at the same time from meeting
    // on one pipe.
    m_pipe = "solvane_test_" + std::to_string(QCoreApplication::applicationPid()) + "_"
             + std::to_string(QRandomGenerator::global()->generate());
    // Kept as a member because ResetSettings() hands the same arguments to the code under test.
    // The arguments added below, such as the one that opens the pipe, are for this process only.
    m_arguments = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profile.path()).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore")};
    m_process.setProgram(QDir(m_office.programDir).filePath(QStringLiteral("soffice.bin")));
    m_process.setArguments(m_arguments
                           + QStringList{QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
                                         QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext")
                                             .arg(QString::fromStdString(m_pipe))});
    // The office goes with the test program, however that ends.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Both streams go to one log, opened for appending so that a second start after a new profile
    // keeps the output of the first.
    m_process.setStandardOutputFile(m_profile.filePath(QStringLiteral("office.log")), QIODevice::Append);
    m_process.setStandardErrorFile(m_profile.filePath(QStringLiteral("office.log")), QIODevice::Append);

    // A first start sets up the profile; on a busy machine it can take a
    // minute or more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    m_process.start();
    // Each turn tries to connect, then looks at whether the process still runs, then pauses. An
    // empty session means the office is not accepting yet and is tried again, while an exception
    // ends the start at once.
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            m_session = OfficeSession::Connect(m_office, m_pipe, kCallSeconds);
        } catch (const CSpreadsheetException& error) {
            m_problem = error.what();
            return;
        }
        if (m_session) {
            m_running = true;
            ResetSettings();
            return;
        }
        if (m_process.state() == QProcess::NotRunning) {
            // Only a normal exit with the restart code leads to another start; a crash or any
            // other code is final. Restarts are not counted, so the deadline alone bounds them.
            if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != kRestartAfterNewProfile) {
                m_problem = "the office ended with " + std::to_string(m_process.exitCode());
                return;
            }
            m_process.start();
        }
        // Serves as the pause between attempts, and returns early if the office exits, so that a
        // requested restart follows without delay.
        m_process.waitForFinished(100);
    }
    m_problem = "the office did not accept within " + std::to_string(kStartSeconds) + " seconds";
}

// Reconnects only if the office was once reached; after a failed start it goes straight to the
// exception. A failed reconnection also ends there, because m_session is still empty, so callers
// can rely on a returned session.
OfficeSession& TestOffice::Session()
{
    if (m_running && (!m_session || m_session->Ended())) {
        // Its stand-ins for the office's objects go before a new connection
        // would take them up.
        m_session.reset();
        try {
            m_session = OfficeSession::Connect(m_office, m_pipe, kCallSeconds);
        } catch (const CSpreadsheetException& error) {
            ADD_FAILURE() << error.what();
        }
    }
    if (!m_session)
        throw CSpreadsheetException("the test's office is not reachable");
    return *m_session;
}

// Overwrites the settings object that OfficeSpreadsheetSettings() returns by reference. It is set
// to its defaults first, so that nothing an earlier test changed remains, and is then pointed at
// this office's pipe.
void TestOffice::ResetSettings() const
{
    OfficeSettings& settings = OfficeSpreadsheetSettings();
    settings = OfficeSettings();
    settings.pipeName = m_pipe;
    settings.startArguments = m_arguments;
    settings.showsWindows = false;
    settings.callSeconds = kCallSeconds;
    settings.startSeconds = kCallSeconds;
}

std::vector<Reference<sheet::XSpreadsheetDocument>> TestOffice::Workbooks()
{
    return Session().Call([&] {
        std::vector<Reference<sheet::XSpreadsheetDocument>> found;
        Reference<container::XEnumeration> all = Session().Desktop()->getComponents()->createEnumeration();
        while (all->hasMoreElements()) {
            // UNO_QUERY gives an empty reference for a component that is not a spreadsheet
            // document, and the check below skips it.
            Reference<sheet::XSpreadsheetDocument> book(all->nextElement(), uno::UNO_QUERY);
            if (book.is())
                found.push_back(book);
        }
        return found;
    });
}

void TestOffice::CloseAll()
{
    Session().Call([&] {
        Reference<container::XEnumeration> all = Session().Desktop()->getComponents()->createEnumeration();
        // All components are collected before the first is closed, since closing changes the set
        // that is being enumerated.
        std::vector<Reference<util::XCloseable>> open;
        while (all->hasMoreElements())
            open.emplace_back(all->nextElement(), uno::UNO_QUERY_THROW);
        for (const auto& document : open)
            document->close(true);
    });
}

// Gives an empty reference for an unknown name without failing the test. Passing that result to
// another helper is what reports it, through Present().
Reference<sheet::XSpreadsheet> TestOffice::Sheet(const Reference<sheet::XSpreadsheetDocument>& book,
                                                 const QString& name)
{
    if (!Present(book))
        return nullptr;
    return Session().Call([&] {
        Reference<sheet::XSpreadsheets> sheets = book->getSheets();
        if (!sheets->hasByName(ToOUString(name)))
            return Reference<sheet::XSpreadsheet>();
        return Reference<sheet::XSpreadsheet>(sheets->getByName(ToOUString(name)), uno::UNO_QUERY_THROW);
    });
}

std::vector<QString> TestOffice::SheetNames(const Reference<sheet::XSpreadsheetDocument>& book)
{
    if (!Present(book))
        return {};
    return Session().Call([&] {
        std::vector<QString> names;
        for (const rtl::OUString& name : book->getSheets()->getElementNames())
            names.push_back(ToQString(name));
        return names;
    });
}

// Gives a value only for a cell that holds plain text. Empty cells, numbers and formulas, even
// those with a text result, give nullopt.
std::optional<QString> TestOffice::Text(const Reference<sheet::XSpreadsheet>& sheet, const QString& address)
{
    if (!Present(sheet))
        return std::nullopt;
    return Session().Call([&]() -> std::optional<QString> {
        const table::CellAddress at = Address(address);
        Reference<table::XCell> cell = sheet->getCellByPosition(at.Column, at.Row);
        if (cell->getType() != table::CellContentType_TEXT)
            return std::nullopt;
        return ToQString(Reference<text::XTextRange>(cell, uno::UNO_QUERY_THROW)->getString());
    });
}

bool TestOffice::TextFormat(const Reference<sheet::XSpreadsheetDocument>& book,
                            const Reference<sheet::XSpreadsheet>& sheet, const QString& address)
{
    if (!Present(book) || !Present(sheet))
        return false;
    return Session().Call([&] {
        const table::CellAddress at = Address(address);
        sal_Int32 key = -1;
        Reference<beans::XPropertySet>(sheet->getCellByPosition(at.Column, at.Row), uno::UNO_QUERY_THROW)
                ->getPropertyValue(rtl::OUString("NumberFormat")) >>= key;
        Reference<util::XNumberFormats> formats =
            Reference<util::XNumberFormatsSupplier>(book, uno::UNO_QUERY_THROW)->getNumberFormats();
        // queryKey gives -1 when the workbook has no such format. Without the check of key, a cell
        // whose property could not be read would still hold -1 and would match it.
        return key >= 0 && key == formats->queryKey(rtl::OUString("@"), lang::Locale(), false);
    });
}

// An empty sheet is allowed and selects the workbook's own names; otherwise the names local to
// that sheet are searched. The result is the zero-based sheet, column and row of the top left
// cell, so C5 on the first sheet gives {0, 2, 4}.
std::optional<std::array<int, 3>> TestOffice::Named(const Reference<sheet::XSpreadsheetDocument>& book,
                                                    const Reference<sheet::XSpreadsheet>& sheet, const QString& name)
{
    if (!Present(book))
        return std::nullopt;
    return Session().Call([&]() -> std::optional<std::array<int, 3>> {
        Reference<beans::XPropertySet> owner(sheet.is() ? Reference<uno::XInterface>(sheet) : Reference<uno::XInterface>(book),
                                             uno::UNO_QUERY_THROW);
        Reference<sheet::XNamedRanges> names(owner->getPropertyValue(rtl::OUString("NamedRanges")), uno::UNO_QUERY_THROW);
        if (!names->hasByName(ToOUString(name)))
            return std::nullopt;
        // A name can also stand for a constant or an expression. It then has no referred cells,
        // and UNO_QUERY_THROW raises an exception instead of giving nullopt.
        Reference<sheet::XCellRangeReferrer> referrer(names->getByName(ToOUString(name)), uno::UNO_QUERY_THROW);
        const table::CellRangeAddress at =
            Reference<sheet::XCellRangeAddressable>(referrer->getReferredCells(), uno::UNO_QUERY_THROW)->getRangeAddress();
        return std::array<int, 3>{at.Sheet, at.StartColumn, at.StartRow};
    });
}

// Looks only at names local to the sheet and gives both corners, column before row: B2:D5 on the
// first sheet is {0, 1, 1, 3, 4}.
std::optional<std::array<int, 5>> TestOffice::NamedArea(const Reference<sheet::XSpreadsheet>& sheet, const QString& name)
{
    if (!Present(sheet))
        return std::nullopt;
    return Session().Call([&]() -> std::optional<std::array<int, 5>> {
        Reference<sheet::XNamedRanges> names(
            Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)->getPropertyValue(rtl::OUString("NamedRanges")),
            uno::UNO_QUERY_THROW);
        if (!names->hasByName(ToOUString(name)))
            return std::nullopt;
        Reference<sheet::XCellRangeReferrer> referrer(names->getByName(ToOUString(name)), uno::UNO_QUERY_THROW);
        const table::CellRangeAddress at =
            Reference<sheet::XCellRangeAddressable>(referrer->getReferredCells(), uno::UNO_QUERY_THROW)->getRangeAddress();
        return std::array<int, 5>{at.Sheet, at.StartColumn, at.StartRow, at.EndColumn, at.EndRow};
    });
}

std::vector<QString> TestOffice::Names(const Reference<sheet::XSpreadsheet>& sheet)
{
    if (!Present(sheet))
        return {};
    return Session().Call([&] {
        Reference<sheet::XNamedRanges> names(
            Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)->getPropertyValue(rtl::OUString("NamedRanges")),
            uno::UNO_QUERY_THROW);
        std::vector<QString> all;
        for (const rtl::OUString& name : names->getElementNames())
            all.push_back(ToQString(name));
        // Sorting makes the result independent of the order in which the office lists the names.
        std::sort(all.begin(), all.end());
        return all;
    });
}

void TestOffice::Move(const Reference<sheet::XSpreadsheet>& sheet, const QString& from, const QString& to)
{
    if (!Present(sheet))
        return;
    Session().Call([&] {
        const qsizetype colon = from.indexOf(QLatin1Char(':'));
        // Without a colon the index is -1, for which left() returns the whole string, so "B2" is
        // read as a range of one cell.
        const table::CellAddress source = Address(from.left(colon));
        const table::CellAddress last = colon < 0 ? source : Address(from.mid(colon + 1));
        table::CellAddress target = Address(to);
        // Address() leaves the sheet at 0, so the real index has to go into both the target and
        // the source range. Otherwise a move on a later sheet would name cells of the first one.
        const sal_Int16 index = Reference<sheet::XCellRangeAddressable>(sheet, uno::UNO_QUERY_THROW)->getRangeAddress().Sheet;
        target.Sheet = index;
        Reference<sheet::XCellRangeMovement>(sheet, uno::UNO_QUERY_THROW)
            ->moveRange(target, table::CellRangeAddress(index, source.Column, source.Row, last.Column, last.Row));
    });
}

// setString stores the characters as text, so "12" does not become a number nor "=A1" a formula,
// and Text() can read them back.
void TestOffice::Put(const Reference<sheet::XSpreadsheet>& sheet, const QString& address, const QString& text)
{
    if (!Present(sheet))
        return;
    Session().Call([&] {
        const table::CellAddress at = Address(address);
        Reference<text::XTextRange>(sheet->getCellByPosition(at.Column, at.Row), uno::UNO_QUERY_THROW)
            ->setString(ToOUString(text));
    });
}

} // namespace office

// ---- the proxy

namespace office {

namespace {

// Has to match the path under which the office's system layer creates a named pipe, user id
// included: pipe "x" of user 1000 is /tmp/OSL_PIPE_1000_x.
std::string PipePath(const std::string& pipe)
{
    return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe;
}

sockaddr_un SocketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

} // namespace

PipeProxy::PipeProxy(const std::string& officePipe, long limit, AtLimit atLimit)
    : m_pipe(officePipe + "_proxy"), m_path(PipePath(m_pipe)), m_officePath(PipePath(officePipe)), m_limit(limit),
      m_atLimit(atLimit)
{
    // bind fails if the path already exists, for example as a socket file left by an earlier run.
    unlink(m_path.c_str());
    m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = SocketAddress(m_path);
    if (bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 4) != 0)
        ADD_FAILURE() << "cannot listen on " << m_path;
    if (pipe(m_wake) != 0)
        ADD_FAILURE() << "no pipe";
    // Started last, because Serve() uses the listener and the wake pipe from its first step.
    // Clients that connect before it runs wait in the listen queue.
    m_thread = std::thread([this] { Serve(); });
}

PipeProxy::~PipeProxy()
{
    const char stop = 1;
    // Serve() polls the read end in both of its loops and does not read the byte, so it stays
    // visible to whichever poll comes next. The join must come before the closes, as the thread
    // still uses these descriptors.
    [[maybe_unused]] ssize_t written = write(m_wake[1], &stop, 1);
    m_thread.join();
    close(m_listener);
    close(m_wake[0]);
    close(m_wake[1]);
    unlink(m_path.c_str());
}

// Handles one client at a time; further ones wait in the listen queue until the current connection
// ends. m_sent carries on from one connection to the next, so once the limit is reached, the first
// data of a later client triggers it again.
void PipeProxy::Serve()
{
    for (;;) {
        pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(waiting, 2, -1) < 0 || (waiting[1].revents & POLLIN))
            return;
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const int office = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = SocketAddress(m_officePath);
        // If the office cannot be reached, the relay loop is skipped and the client is closed at
        // once.
        bool open = connect(office, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        bool stalled = false;
        char buffer[65536];
        while (open) {
            // When stalled, no data is asked for and both connections stay open. poll still
            // reports hang-ups and errors, so a side that goes away is noticed, and the wake pipe
            // still ends the thread.
            pollfd fds[3] = {{client, short(stalled ? 0 : POLLIN), 0}, {office, short(stalled ? 0 : POLLIN), 0},
                             {m_wake[0], POLLIN, 0}};
            if (poll(fds, 3, -1) < 0 || (fds[2].revents & POLLIN)) {
                close(client);
                close(office);
                return;
            }
            for (int from = 0; from < 2 && open; ++from) {
                // A hang-up is handled by reading too: read then gives 0 once the remaining data
                // is used up, which ends the connection.
                if (!(fds[from].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = read(fds[from].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false;
                    break;
                }
                if (from == 0) {
                    const long before = m_sent.fetch_add(n);
                    // Only bytes from the client count. The block that reaches the limit is
                    // withheld whole: with a limit of 1000 and 900 bytes passed on, a block of 150
                    // makes 1050 and none of it is sent.
                    if (before + n >= m_limit) {
                        if (m_atLimit == AtLimit::Drop) {
                            open = false;
                            break;
                        }
                        stalled = true;
                        break;
                    }
                }
                // send may take only part of the block, so it repeats until all of it has gone to
                // the other side. MSG_NOSIGNAL turns a closed peer into an error result, where
                // SIGPIPE would by default end the test program.
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = send(fds[1 - from].fd, buffer + done, size_t(n - done), MSG_NOSIGNAL);
                    if (w <= 0) {
                        open = false;
                        break;
                    }
                    done += w;
                }
            }
        }
        close(client);
        close(office);
    }
}

} // namespace office
