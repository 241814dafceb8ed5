// The file types made known to the desktop under a temporary user data
// folder: the files' content, a second start that changes nothing, a moved
// program, an extension another program claims, a failed write.

#include "app/ShellRegistration.h"

#include "AppTestSupport.h"
#include "app/MainFrame.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so comparing
// two results needs a separate check that they hold something. Paths that start with ":/" read Qt
// resources built into the program.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Inside a helper this leaves only the helper: the failure is recorded, but the calling test
    // goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct ToolCall {
    QString tool;
    QString folder;
};

class ShellRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // All data paths lie under the temporary folder. The system folder is only named, not
        // created, so no other program claims an extension unless a test writes a glob list there.
        // configHome is left unset, which keeps mimeapps.list out of the tests that do not ask for
        // it.
        m_place.dataHome = m_dir.path() + QStringLiteral("/data");
        m_place.dataDirs = {m_dir.path() + QStringLiteral("/system")};
        // The space in the path makes quoting in the desktop entry necessary. The program need not
        // exist, as only its path is written.
        m_place.programPath = QStringLiteral("/opt/Sol vane/bin/solvane");
    }

    // Each tool call is recorded; with the tools present (as by default),
    // each does what the desktop's tool does for this test: lists the types
    // or the desktop entries it found.
    ShellRegistrationResult Register()
    {
        return RegisterShellFileTypes(m_place, [this](const QString& tool, const QString& folder) {
            // Recorded before m_toolsPresent is looked at, so a call to a missing tool still
            // counts as an attempt.
            m_calls.push_back({tool, folder});
            if (!m_toolsPresent)
                return;
            if (tool == QStringLiteral("update-mime-database")) {
                QByteArray types;
                // The package's file name carries the type: application-x-solvane-drawing.xml
                // loses its last four characters and gets its slash back, giving the line
                // application/x-solvane-drawing.
                for (const QString& package : QDir(folder + QStringLiteral("/packages")).entryList(QDir::Files))
                    types += package.chopped(4).replace(QStringLiteral("application-"), QStringLiteral("application/")).toUtf8() + '\n';
                WriteText(folder + QStringLiteral("/types"), types);
            } else {
                // For solvane.desktop this adds the line
                // application/x-solvane-drawing=solvane.desktop; to the cache. This file and the
                // types list are what a later start finds as proof that the tools have run.
                QByteArray cache = "[MIME Cache]\n";
                for (const QString& entry : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files))
                    cache += "application/x-solvane-drawing=" + entry.toUtf8() + ";\n";
                WriteText(folder + QStringLiteral("/mimeinfo.cache"), cache);
            }
        });
    }

    QString Home(const char* relative) const { return m_place.dataHome + QLatin1Char('/') + QLatin1String(relative); }

    QTemporaryDir m_dir;
    ShellRegistrationPlace m_place;
    // Grows over all Register calls of a test, so a test that looks at one start alone clears it
    // first.
    std::vector<ToolCall> m_calls;
    bool m_toolsPresent = true;
};

// The order counts: result.mimeTypes and the MimeType line of the desktop entry are compared in
// this order, and the failed-write test picks entries by index.
const QStringList kTypes{QStringLiteral("application/x-solvane-drawing"), QStringLiteral("application/x-solvane-xdrawing"),
                         QStringLiteral("application/x-solvane-stationery"),
                         QStringLiteral("application/x-solvane-symlib")};

TEST_F(ShellRegistrationTest, WritesEachTypeItsIconAndTheProgramEntry)
{
    const ShellRegistrationResult result = Register();
    EXPECT_EQ(result.mimeTypes, kTypes);
    EXPECT_TRUE(result.extensionsLeft.isEmpty());

    struct Expected {
        const char* package;
        const char* glob;
        const char* english;
        const char* japanese;
        const char* iconResource;
    };
    // The first two types share an icon resource, but each gets an icon file of its own, named
    // after its package. The two spaces in the second English name are part of the text compared.
    const Expected expected[] = {
        {"application-x-solvane-drawing", "*.slf", "Solvane v.4.x Drawing", "Solvane v.4.x 図面", ":/images/shell-icon-1.png"},
        {"application-x-solvane-xdrawing", "*.vqd", "Solvane/Tovrine  Drawing", "Solvane/Tovrine 図面",
         ":/images/shell-icon-1.png"},
        {"application-x-solvane-stationery", "*.sls", "Solvane Stationery", "Solvane ひな形", ":/images/shell-icon-3.png"},
        {"application-x-solvane-symlib", "*.ssy", "Solvane Symbol Library", "Solvane シンボル ライブラリ",
         ":/images/shell-icon-2.png"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.package);
        const QString package =
            QString::fromUtf8(ReadAll(Home("mime/packages/") + QLatin1String(e.package) + QStringLiteral(".xml")));
        // Package file, icon name and icon file use the type with a dash for the slash, since a
        // file name cannot hold a slash. Here the slash is put back to get the type as the XML
        // states it.
        const QString type = QString::fromLatin1(e.package).replace(QStringLiteral("application-"), QStringLiteral("application/"));
        EXPECT_TRUE(package.contains(QStringLiteral("<mime-type type=\"%1\">").arg(type))) << package.toStdString();
        EXPECT_TRUE(package.contains(QStringLiteral("<glob pattern=\"%1\"/>").arg(QLatin1String(e.glob))));
        EXPECT_TRUE(package.contains(QStringLiteral("<comment>%1</comment>").arg(QLatin1String(e.english))));
        // The Japanese column is decoded as UTF-8; the others are ASCII, for which Latin-1 gives
        // the same characters.
        EXPECT_TRUE(package.contains(QStringLiteral("<comment xml:lang=\"ja\">%1</comment>").arg(QString::fromUtf8(e.japanese))));
        EXPECT_TRUE(package.contains(QStringLiteral("<icon name=\"%1\"/>").arg(QLatin1String(e.package))));
        const QByteArray icon = ReadAll(Home("icons/hicolor/48x48/mimetypes/") + QLatin1String(e.package) + QStringLiteral(".png"));
        // Needed before the comparison below: two files that could not be read would both be empty
        // and count as equal.
        EXPECT_FALSE(icon.isEmpty());
        EXPECT_EQ(icon, ReadAll(QLatin1String(e.iconResource)));
    }

    const QString entry = QString::fromUtf8(ReadAll(Home("applications/solvane.desktop")));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nName=Solvane\n")));
    // The quotes keep a path with a space together as one argument, and %F is where the desktop
    // puts the files to open.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/Sol vane/bin/solvane\" %F\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=") + kTypes.join(QLatin1Char(';')) + QStringLiteral(";\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=solvane\n")));
    EXPECT_EQ(ReadAll(Home("icons/hicolor/48x48/apps/solvane.png")), ReadAll(QStringLiteral(":/images/shell-icon-0.png")));

    // An assertion that ends the test, because the lines below index into m_calls. Four packages
    // are written, yet each tool runs just once, the MIME tool first.
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(m_calls[0].tool, QStringLiteral("update-mime-database"));
    EXPECT_EQ(m_calls[0].folder, Home("mime"));
    EXPECT_EQ(m_calls[1].tool, QStringLiteral("update-desktop-database"));
    EXPECT_EQ(m_calls[1].folder, Home("applications"));
    // Nothing outside the user's data folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("data")});
}

TEST_F(ShellRegistrationTest, SecondStartChangesNothingAndAMovedProgramRewritesItsEntry)
{
    Register();
    const QString package = Home("mime/packages/application-x-solvane-drawing.xml");
    const QString entry = Home("applications/solvane.desktop");
    // The times are compared besides filesWritten, so a file rewritten with the same content could
    // show even if it was not counted.
    const QDateTime packageTime = QFileInfo(package).lastModified();
    const QDateTime entryTime = QFileInfo(entry).lastModified();
    m_calls.clear();

    const ShellRegistrationResult again = Register();
    EXPECT_EQ(again.filesWritten, 0);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(QFileInfo(package).lastModified(), packageTime);
    EXPECT_EQ(QFileInfo(entry).lastModified(), entryTime);

    // Of the files written, only the desktop entry holds the program's path. One file changes, and
    // only the tool for its folder runs; the MIME packages stay as they are.
    m_place.programPath = QStringLiteral("/home/u/apps/solvane");
    const ShellRegistrationResult moved = Register();
    EXPECT_EQ(moved.filesWritten, 1);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].tool, QStringLiteral("update-desktop-database"));
    EXPECT_TRUE(ReadAll(entry).contains("\nExec=\"/home/u/apps/solvane\" %F\n"));
}

TEST_F(ShellRegistrationTest, AnExtensionAnotherProgramClaimsIsLeftAlone)
{
    // Another program's type holds "*.vqd" in the system's glob list.
    WriteText(m_dir.path() + QStringLiteral("/system/mime/globs2"),
              "# glob list\n50:application/x-other-vqd:*.vqd\n50:text/plain:*.txt\n");
    // A globs2 line has the form weight:type:pattern. The *.vqd line names a type that is not the
    // program's own, so that extension counts as taken; the text/plain line touches none of the
    // program's extensions.
    const ShellRegistrationResult result = Register();
    EXPECT_EQ(result.extensionsLeft, QStringList{QStringLiteral(".vqd")});
    // The type itself is still defined and opened by the program.
    EXPECT_EQ(result.mimeTypes, kTypes);
    const QByteArray vqd = ReadAll(Home("mime/packages/application-x-solvane-xdrawing.xml"));
    EXPECT_TRUE(vqd.contains("<mime-type type=\"application/x-solvane-xdrawing\">"));
    // Only the glob is dropped from the package. The other types keep theirs, as the check on
    // *.slf shows.
    EXPECT_FALSE(vqd.contains("<glob"));
    EXPECT_TRUE(ReadAll(Home("mime/packages/application-x-solvane-drawing.xml")).contains("<glob pattern=\"*.slf\"/>"));

    // Our own earlier claim of an extension is no other program's.
    WriteText(Home("mime/globs2"), "50:application/x-solvane-drawing:*.slf\n");
    // The system list still claims *.vqd, so extensionsLeft need not be empty here; the check asks
    // only that .slf is not in it.
    EXPECT_FALSE(Register().extensionsLeft.contains(QStringLiteral(".slf")));
}

TEST_F(ShellRegistrationTest, AFailedWriteEndsThatTypeAloneQuietly)
{
    // A folder where the stationery package would go: its write fails.
    ASSERT_TRUE(QDir().mkpath(Home("mime/packages/application-x-solvane-stationery.xml")));
    // A folder cannot be opened for writing as a file, so the failure does not depend on the
    // rights the test runs with.
    const ShellRegistrationResult result = Register();
    // Index 2, the stationery type, is missing, while the symlib type after it is there:
    // registration goes on past the failure.
    EXPECT_EQ(result.mimeTypes,
              (QStringList{kTypes[0], kTypes[1], kTypes[3]}));
    const QByteArray entry = ReadAll(Home("applications/solvane.desktop"));
    // The desktop entry offers just the types whose package could be written.
    EXPECT_FALSE(entry.contains("stationery"));
    EXPECT_TRUE(entry.contains("application/x-solvane-symlib;"));
}

// Where the desktop's tools are missing, a later start runs them again
// until what they make lists the program's types.
TEST_F(ShellRegistrationTest, ToolsMissingAtFirstRunAtALaterStart)
{
    m_toolsPresent = false;
    Register();
    // These are attempts, not successes: the callback records both calls but writes neither list.
    ASSERT_EQ(m_calls.size(), 2u);
    m_calls.clear();
    const ShellRegistrationResult again = Register();
    // No file had to be written, yet both tools are called again, because the lists they should
    // have made are not there.
    EXPECT_EQ(again.filesWritten, 0);
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(m_calls[0].tool, QStringLiteral("update-mime-database"));
    EXPECT_EQ(m_calls[1].tool, QStringLiteral("update-desktop-database"));
    // Installed since: they run once more, and then no more.
    m_toolsPresent = true;
    m_calls.clear();
    Register();
    // This run leaves the types list and mimeinfo.cache behind; the next start finds the program
    // in them and calls nothing.
    EXPECT_EQ(m_calls.size(), 2u);
    m_calls.clear();
    Register();
    EXPECT_TRUE(m_calls.empty());
}

// The program is named the types' application in the user's mimeapps.list,
// which the desktop reads without update-desktop-database; the user's own
// choices and other lines stay.
TEST_F(ShellRegistrationTest, TheUsersMimeAppsListNamesTheProgramForTheTypes)
{
    // With the tools doing nothing, whatever appears in mimeapps.list was put there by the
    // registration itself.
    m_toolsPresent = false;
    m_place.configHome = m_dir.path() + QStringLiteral("/config");
    const QString list = m_place.configHome + QStringLiteral("/mimeapps.list");
    // The lines set up one case each: the drawing type already has a default, symlib has an added
    // association but no default, xdrawing and stationery have neither, and the text and image
    // lines must survive untouched.
    WriteText(list, "[Default Applications]\n"
                    "text/plain=editor.desktop;\n"
                    "application/x-solvane-drawing=other.desktop;\n"
                    "\n"
                    "[Added Associations]\n"
                    "application/x-solvane-symlib=other.desktop;\n"
                    "[Removed Associations]\n"
                    "image/png=viewer.desktop;\n");
    Register();
    const QString text = QString::fromUtf8(ReadAll(list));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The sections that hold the line, in order.
    const auto sectionOf = [&](const QString& line) {
        QString section;
        QStringList found;
        for (const QString& l : lines) {
            if (l.startsWith(QLatin1Char('[')))
                section = l;
            // Whole lines are compared, so a line with one more program in its list is no match. A
            // line held by two sections gives both headers with a space between them, and a line
            // found nowhere gives an empty string.
            if (l == line)
                found.append(section);
        }
        return found.join(QLatin1Char(' '));
    };
    const QString defaults = QStringLiteral("[Default Applications]");
    const QString added = QStringLiteral("[Added Associations]");
    EXPECT_EQ(sectionOf(QStringLiteral("text/plain=editor.desktop;")), defaults);
    // The user's choice of another program stays the default.
    EXPECT_EQ(sectionOf(QStringLiteral("application/x-solvane-drawing=other.desktop;")), defaults);
    // The default is taken by other.desktop, so the program only joins as a further association.
    EXPECT_EQ(sectionOf(QStringLiteral("application/x-solvane-drawing=solvane.desktop;")), added);
    // Nothing was set for these two types, so the program becomes their default and an added
    // association.
    for (const char* type : {"application/x-solvane-xdrawing", "application/x-solvane-stationery"})
        EXPECT_EQ(sectionOf(QLatin1String(type) + QStringLiteral("=solvane.desktop;")), defaults + QLatin1Char(' ') + added)
            << type;
    // symlib had no default, so it gets one. Its existing association keeps first place and
    // solvane.desktop is appended after it.
    EXPECT_EQ(sectionOf(QStringLiteral("application/x-solvane-symlib=solvane.desktop;")), defaults);
    EXPECT_EQ(sectionOf(QStringLiteral("application/x-solvane-symlib=other.desktop;solvane.desktop;")), added);
    EXPECT_EQ(sectionOf(QStringLiteral("image/png=viewer.desktop;")), QStringLiteral("[Removed Associations]"));

    // A second start writes nothing more.
    const QByteArray before = ReadAll(list);
    // This start has to recognise its own earlier entries; otherwise the symlib line, for one,
    // would gain a second solvane.desktop.
    Register();
    EXPECT_EQ(ReadAll(list), before);
    // Without a configuration folder given, none is written.
    m_place.configHome.clear();
    // Removed first, so that finding the file afterwards could only mean that this start wrote it.
    QFile::remove(list);
    Register();
    EXPECT_FALSE(QFile::exists(list));
}

TEST_F(ShellRegistrationTest, TheDesktopsOwnToolReadsThePackages)
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    // No callback is passed, so the function starts the tools in its own way. The results are read
    // straight afterwards, which relies on the tool having finished when the call returns.
    RegisterShellFileTypes(m_place);
    const QByteArray globs = ReadAll(Home("mime/globs2"));
    // The weight that begins each globs2 line is left out of the text searched for, so the check
    // does not depend on it.
    for (const char* line : {"application/x-solvane-drawing:*.slf", "application/x-solvane-xdrawing:*.vqd",
                             "application/x-solvane-stationery:*.sls", "application/x-solvane-symlib:*.ssy"})
        EXPECT_TRUE(globs.contains(line)) << line;
    EXPECT_TRUE(ReadAll(Home("mime/icons")).contains("application/x-solvane-symlib:application-x-solvane-symlib"));
}

// A start makes the file types known once its main window has been painted,
// not before: the window is what the user waits for.
TEST(ShellRegistrationAtStart, TheFileTypesAreWrittenAfterTheMainWindowsFirstPaint)
{
    ScopedProfile profile;
    MessageRecorder messages;
    // This folder comes from the environment and is not a temporary one made by the test. An entry
    // may be left from an earlier run, and it would end the wait below at once, so it is removed
    // first.
    const QString entry = ShellRegistrationPlace::FromEnvironment().dataHome + QStringLiteral("/applications/solvane.desktop");
    QFile::remove(entry);
    ASSERT_FALSE(QFile::exists(entry));

    std::unique_ptr<CSolvaneApp> app = StartApp({}, 2);
    ASSERT_TRUE(app);
    // Starting alone must not write the entry; it may appear only once the frame is shown and its
    // events are handled below.
    EXPECT_FALSE(QFile::exists(entry));
    app->GetMainFrame()->resize(800, 600);
    app->GetMainFrame()->show();
    // Limits the wait, so a registration that does not happen fails the check after 30 seconds
    // instead of hanging the test.
    QDeadlineTimer guard(30000);
    // The test has to run the event loop itself, or the window would not be painted. Each pass
    // handles events for up to 20 ms and then looks for the file again.
    while (!QFile::exists(entry) && !guard.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(ReadAll(entry).contains("MimeType="));
    app->ExitInstance();
}

TEST(ShellRegistrationPlaceTest, TakesTheUsersDataFolderFromTheEnvironment)
{
    QTemporaryDir dir;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    // qgetenv gives an empty array for an unset variable and for an empty one alike, so these
    // flags are needed to put back the exact state.
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const bool hadDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    // Qt's test mode would give its own folders in place of those the environment names. It is off
    // only while places are looked up, and nothing is written in that time.
    QStandardPaths::setTestModeEnabled(false);
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    // The relative entry has to be dropped, which leaves /srv/share as the only data folder.
    qputenv("XDG_DATA_DIRS", "relative/ignored:/srv/share");
    const ShellRegistrationPlace place = ShellRegistrationPlace::FromEnvironment();
    // A relative data home counts as no setting and gives .local/share under the home folder, just
    // as the unset XDG_DATA_DIRS gives the two standard system folders.
    qputenv("XDG_DATA_HOME", "relative");
    qunsetenv("XDG_DATA_DIRS");
    const ShellRegistrationPlace fallback = ShellRegistrationPlace::FromEnvironment();
    // Back on for the tests that follow. scratch is looked up in this mode, so it must differ from
    // the folder the user really has.
    QStandardPaths::setTestModeEnabled(true);
    const ShellRegistrationPlace scratch = ShellRegistrationPlace::FromEnvironment();
    hadHome ? qputenv("XDG_DATA_HOME", oldHome) : qunsetenv("XDG_DATA_HOME");
    hadDirs ? qputenv("XDG_DATA_DIRS", oldDirs) : qunsetenv("XDG_DATA_DIRS");

    EXPECT_EQ(place.dataHome, dir.path());
    EXPECT_EQ(place.dataDirs, QStringList{QStringLiteral("/srv/share")});
    EXPECT_EQ(fallback.dataHome, QDir::homePath() + QStringLiteral("/.local/share"));
    EXPECT_EQ(fallback.dataDirs, (QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}));
    // Tests never write the user's own folder.
    EXPECT_EQ(scratch.dataHome, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    EXPECT_NE(scratch.dataHome, fallback.dataHome);
}

TEST(ShellRegistrationExecTest, QuotesTheProgramPathAsTheDesktopEntryFormAsks)
{
    // Two rules apply in turn. Inside the quotes a backslash goes before a double quote, backtick,
    // dollar sign or backslash; then, as in any string of a desktop entry, each backslash is
    // doubled. So $HOME becomes \$HOME and then \\$HOME, and a single backslash ends up as four. A
    // percent sign is doubled because a single one starts a field code such as %F. The exec column
    // uses raw strings and reads as written to the file; the path column has C++ escapes.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/solvane", R"("/usr/bin/solvane" %F)"},
        {"/opt/my apps/solvane", R"("/opt/my apps/solvane" %F)"},
        {"/opt/100%/solvane", R"("/opt/100%%/solvane" %F)"},
        {"/opt/$HOME/solvane", R"("/opt/\\$HOME/solvane" %F)"},
        {"/opt/a\"b/solvane", R"("/opt/a\\"b/solvane" %F)"},
        {"/opt/a\\b/solvane", R"("/opt/a\\\\b/solvane" %F)"},
        {"/opt/`x`/solvane", R"("/opt/\\`x\\`/solvane" %F)"},
    };
    // The left side is a std::string, so the comparison is by content and not by pointer.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecForProgram(QString::fromUtf8(c.path)).toStdString(), c.exec) << c.path;
}

// The desktop entry starts the launcher beside the program when it can run:
// a file there that cannot (not executable, a folder) leaves the program.
TEST(ShellRegistrationExecTest, StartsTheLauncherBesideTheProgramWhenItCanRun)
{
    enum class Beside { Nothing, Launcher, NotExecutable, Folder };
    const struct {
        const char* name;
        Beside beside;
        bool launcherStarts;
    } cases[] = {
        {"no launcher", Beside::Nothing, false},
        {"the launcher", Beside::Launcher, true},
        {"a launcher that may not run", Beside::NotExecutable, false},
        {"a folder of that name", Beside::Folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no launcher is left over from the case before.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString program = dir.path() + QStringLiteral("/bin/solvane");
        const QString launcher = dir.path() + QStringLiteral("/bin/solvane-launcher");
        WriteText(program, "program");
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A launcher in another folder is never the one.
        WriteText(dir.path() + QStringLiteral("/solvane-launcher"), "elsewhere");
        // Made executable as well, so that its place in the parent folder is the only thing that
        // rules it out.
        QFile(dir.path() + QStringLiteral("/solvane-launcher")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        switch (c.beside) {
        case Beside::Nothing:
            break;
        case Beside::Launcher:
        case Beside::NotExecutable:
            WriteText(launcher, "launcher");
            // Both cases write the same file; only the owner's execute permission differs.
            QFile(launcher).setPermissions(c.beside == Beside::Launcher
                                               ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner);
            break;
        case Beside::Folder:
            // Folders usually carry execute permission too, so a test of the permission alone
            // would take this one for a launcher.
            ASSERT_TRUE(QDir().mkpath(launcher));
            break;
        }
        // Without a usable launcher the result is the program's own path unchanged, not an empty
        // string.
        EXPECT_EQ(ProgramToStart(program), c.launcherStarts ? launcher : program);
    }
}

} // namespace
