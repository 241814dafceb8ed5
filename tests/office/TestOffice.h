#pragma once
// The private office of the test program: one headless LibreOffice started
// once for all its tests, with a fresh profile in a temporary folder and a
// pipe of a unique name, and ended after the last test. The link's settings
// point at it, so the program's own connector reaches it; the tests read
// the office back through a connection of their own.

#include "platform/OfficeSpreadsheet.h"
#include "platform/office/OfficeSession.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Texts in the tests' messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace office {

class TestOffice {
public:
    // Starts the office on first use; a failure to start it fails every test
    // that needs it, with the reason.
    static TestOffice& Get();
    // Ends the office (at the end of the test program).
    static void End();

    bool Running() const { return m_running; }
    const std::string& Problem() const { return m_problem; }
    // The test's connection to the office; a new one when the last ended
    // (a test of the time limit ends it) or was dropped.
    OfficeSession& Session();
    // Lets go of the test's connection before the program connects over
    // another pipe: the office's runtime shares its stand-ins for the
    // office's objects among the connections of a process, so the
    // program's would otherwise run over the test's, or leave the test's
    // with stand-ins of its own that end with it.
    void Drop() { m_session.reset(); }
    qint64 Pid() const { return m_process.processId(); }
    const std::string& Pipe() const { return m_pipe; }
    const QStringList& StartArguments() const { return m_arguments; }
    const OfficeInstallation& Installation() const { return m_office; }

    // The link's settings as the tests start them: this office, no windows.
    void ResetSettings() const;
    // Closes every document the office holds.
    void CloseAll();

    // ---- reading back
    std::vector<Reference<css::sheet::XSpreadsheetDocument>> Workbooks();
    Reference<css::sheet::XSpreadsheet> Sheet(const Reference<css::sheet::XSpreadsheetDocument>& book,
                                              const QString& name);
    std::vector<QString> SheetNames(const Reference<css::sheet::XSpreadsheetDocument>& book);
    // A cell's text, or nothing when it holds no text (empty or a number).
    std::optional<QString> Text(const Reference<css::sheet::XSpreadsheet>& sheet, const QString& address);
    // Whether the cell has the text number format "@".
    bool TextFormat(const Reference<css::sheet::XSpreadsheetDocument>& book,
                    const Reference<css::sheet::XSpreadsheet>& sheet, const QString& address);
    // The cell a name of the sheet (or, with a null sheet, of the workbook)
    // points to: {sheet position, column, row}; nothing when not named.
    std::optional<std::array<int, 3>> Named(const Reference<css::sheet::XSpreadsheetDocument>& book,
                                            const Reference<css::sheet::XSpreadsheet>& sheet, const QString& name);
    // The cells a name of the sheet points to: {sheet position, first
    // column, first row, last column, last row}; nothing when not named.
    std::optional<std::array<int, 5>> NamedArea(const Reference<css::sheet::XSpreadsheet>& sheet, const QString& name);
    // The sheet's own names, sorted.
    std::vector<QString> Names(const Reference<css::sheet::XSpreadsheet>& sheet);
    // Moves one cell, or a rectangle ("A2:F2"), with its names, as a cut
    // and paste by the user does.
    void Move(const Reference<css::sheet::XSpreadsheet>& sheet, const QString& from, const QString& to);
    // Writes a text into a cell as the user would.
    void Put(const Reference<css::sheet::XSpreadsheet>& sheet, const QString& address, const QString& text);

private:
    TestOffice();
    ~TestOffice();
    void Start();

    OfficeInstallation m_office;
    QTemporaryDir m_profile;
    std::string m_pipe;
    QStringList m_arguments;
    QProcess m_process;
    std::shared_ptr<OfficeSession> m_session;
    bool m_running = false;
    std::string m_problem;
};

// A pipe of its own name that passes everything to the test office's pipe,
// until the bytes sent towards the office reach a limit: then it drops the
// connection (the office went away) or stops passing anything on (the
// office hangs). Serves one connection at a time, on a thread of its own.
class PipeProxy {
public:
    enum class AtLimit { Drop, Stall };
    PipeProxy(const std::string& officePipe, long limit, AtLimit atLimit);
    ~PipeProxy();
    const std::string& Pipe() const { return m_pipe; }
    // The bytes sent towards the office so far.
    long Sent() const { return m_sent.load(); }

private:
    void Serve();

    std::string m_pipe;
    std::string m_path, m_officePath;
    long m_limit;
    AtLimit m_atLimit;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<long> m_sent{0};
    std::thread m_thread;
};

// The column and row (from 0) of an A1 address.
css::table::CellAddress Address(const QString& a1);

} // namespace office
