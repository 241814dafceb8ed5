/*
 * Runs the application's open path on fake readers and checks which of them is called, what
 * messages appear and which drawings remain. The fixture starts an application whose m_readers
 * come from FakeReaders; these note their calls in m_script and answer as it says, so a test sets
 * the script, opens a file and compares the notes. The files are really written to disk, because
 * their presence, size and first bytes matter before a reader is chosen. The path helpers are
 * tested on their own, without an application.
 */
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "document/SolvaneDoc.h"
#include "app/ShellMenuBar.h"
#include "ids/CommandIds.h"
#include "platform/DocTemplate.h"
#include "platform/WaitCursor.h"
#include "view/SolvaneView.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>

namespace {

// What the fake readers answer, and which of them ran.
struct ReaderScript {
    // False stands for a cancelled units question, which ends the import before it is noted.
    bool unitsConfirmed = true;
    // 1 opens the drawing, 0 fails with a message, and -1 stops without one, as after a cancelled
    // question.
    int importResult = 1;
    bool read = true;         // .osv, .vqd, .s55, .vq60, archives
    bool imageLoads = true;
    bool hasLayer = true;
    FileProblem problem{FileProblem::Cause::NewerVersion};   // what a refusing reader found
    std::vector<std::string> calls;
    // The calls made while the wait cursor was shown.
    std::vector<std::string> busy;
    // Width and height as given to placeBitmap, one pair a call.
    std::vector<std::pair<int, int>> placed;
};

// The cursor has to be looked at during the call, since it is gone again by the time the open
// returns.
void Note(ReaderScript& s, const char* call)
{
    s.calls.push_back(call);
    if (CWaitCursor::IsShown())
        s.busy.push_back(call);
}

// The functions keep a reference to the script, so it must outlive them. In return, a test can
// assign a new ReaderScript to the same object and the installed readers follow it.
DrawingReaders FakeReaders(ReaderScript& s)
{
    DrawingReaders r;
    r.askImportUnits = [&s](CSolvaneDoc&, double& units, bool& metric) {
        Note(s, "askImportUnits");
        units = 12.0;
        metric = false;
        return s.unitsConfirmed;
    };
    // askUnits leads back to askImportUnits, so the question is noted before "importDWG", and a
    // refused question leaves only itself in the calls. The 12.0 given there must arrive here
    // unchanged.
    r.importDWG = [&s](CSolvaneDoc&, const QString&, const DrawingReaders::UnitsQuestion& askUnits,
                       FileProblem& problem) {
        // As the import does: the units are asked once the file is read.
        double units = 0.0;
        bool metric = false;
        if (!askUnits(units, metric))
            return -1;
        Note(s, "importDWG");
        EXPECT_EQ(units, 12.0);
        // The problem is filled in for 0 only, because -1 shows no message that could use it.
        if (s.importResult == 0)
            problem = s.problem;
        return s.importResult;
    };
    auto reader = [&s](const char* name) {
        // name is copied because the outer call has ended when the reader runs; the script stays a
        // reference so that later changes to it are seen.
        return [&s, name](CSolvaneDoc&, const QString& path, FileProblem& problem) {
            EXPECT_TRUE(QFileInfo(path).isAbsolute());
            Note(s, name);
            if (!s.read)
                problem = s.problem;
            return s.read;
        };
    };
    r.readOSV = reader("readOSV");
    r.readVQD = reader("readVQD");
    r.readS55 = reader("readS55");
    r.readVQ60 = reader("readVQ60");
    // This reader has no FileProblem to fill in, so a refusal here gives the open path no cause to
    // report.
    r.openArchive = [&s](CSolvaneDoc&, const QString& path) {
        EXPECT_TRUE(QFileInfo(path).isAbsolute());
        Note(s, "openArchive");
        return s.read;
    };
    // There are no size outputs here, unlike readTIFF, so the 640 by 480 that placeBitmap receives
    // must come from the image itself. On failure the bitmap is left as it was.
    r.loadBitmap = [&s](const QString&, Dib& bitmap, FileProblem&) {
        Note(s, "loadBitmap");
        if (s.imageLoads)
            bitmap = Dib::FromImage(QImage(640, 480, QImage::Format_RGB32));
        return s.imageLoads;
    };
    r.readTIFF = [&s](const QString&, Dib& bitmap, int& width, int& height, FileProblem&) {
        Note(s, "readTIFF");
        width = 30;
        height = 20;
        if (s.imageLoads)
            bitmap = Dib::FromImage(QImage(width, height, QImage::Format_RGB32));
        return s.imageLoads;
    };
    // The layer check does not note itself; its effect shows as a missing "placeBitmap" after the
    // picture was loaded.
    r.hasActiveLayer = [&s](CSolvaneDoc&) { return s.hasLayer; };
    r.placeBitmap = [&s](CSolvaneDoc&, Dib&&, int width, int height) {
        Note(s, "placeBitmap");
        s.placed.emplace_back(width, height);
    };
    return r;
}

class OpenDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetInterfaceLanguage(UiLanguage::English);
        m_app = StartApp({}, 2, [this](CSolvaneApp& app) { app.m_readers = FakeReaders(m_script); });
        ASSERT_TRUE(m_app);
    }
    void TearDown() override { m_app.reset(); }

    // The default content is not empty, because an empty file is refused before any reader is
    // chosen.
    QString File(const QString& name, const QByteArray& bytes = "content")
    {
        return WriteFile(m_dir.filePath(name), bytes);
    }
    size_t DrawingCount() const { return m_app->GetDrawingTemplate()->GetDocuments().size(); }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    // Declared before m_app, since the application's readers refer to it and must be gone first.
    ReaderScript m_script;
    std::unique_ptr<CSolvaneApp> m_app;
};

// script changes a fresh ReaderScript before the open, calls lists the expected notes in order,
// and messages holds the string ids whose texts must be the first lines shown.
struct DispatchCase {
    const char* file;
    std::function<void(ReaderScript&)> script;
    std::vector<std::string> calls;
    bool opened;
    std::vector<UINT> messages;
};

TEST_F(OpenDispatch, TheExtensionChoosesTheReaderAndItsFailureMessage)
{
    const auto none = [](ReaderScript&) {};
    const std::vector<std::string> import = {"askImportUnits", "importDWG"};
    // Not every failure speaks: a result of -1, a refused units question, a missing layer and a
    // refused archive show nothing. An import result of 0 and the other refusing readers give
    // 61697, but a TIFF gives 1029. Upper-case rows show that the case of the extension does not
    // count.
    const DispatchCase cases[] = {
        {"a.dwg", none, import, true, {}},
        {"B.DWG", none, import, true, {}},
        {"c.dxf", none, import, true, {}},
        {"d.dxf", [](ReaderScript& s) { s.importResult = 0; }, import, false, {61697}},
        {"e.dwg", [](ReaderScript& s) { s.importResult = -1; }, import, false, {}},
        {"f.dwg", [](ReaderScript& s) { s.unitsConfirmed = false; }, {"askImportUnits"}, false, {}},
        {"g.osv", none, {"readOSV"}, true, {}},
        {"h.OSV", [](ReaderScript& s) { s.read = false; }, {"readOSV"}, false, {61697}},
        {"i.sls", none, {"openArchive"}, true, {}},
        // The stationery reader reports its own failure.
        {"j.sls", [](ReaderScript& s) { s.read = false; }, {"openArchive"}, false, {}},
        {"k.bmp", none, {"loadBitmap", "placeBitmap"}, true, {}},
        {"l.bmp", [](ReaderScript& s) { s.hasLayer = false; }, {"loadBitmap"}, false, {}},
        {"m.bmp", [](ReaderScript& s) { s.imageLoads = false; }, {"loadBitmap"}, false, {61697}},
        {"n.tif", none, {"readTIFF", "placeBitmap"}, true, {}},
        {"o.tif", [](ReaderScript& s) { s.imageLoads = false; }, {"readTIFF"}, false, {1029}},
        {"p.tif", [](ReaderScript& s) { s.hasLayer = false; }, {"readTIFF"}, false, {}},
        {"q.vqd", none, {"readVQD"}, true, {}},
        {"r.s55", none, {"readS55"}, true, {}},
        {"s.vq60", none, {"readVQ60"}, true, {}},
        // A refused classic file has no template to fall back on.
        {"t.vqd", [](ReaderScript& s) { s.read = false; }, {"readVQD"}, false, {61697}},
        {"u.S55", [](ReaderScript& s) { s.read = false; }, {"readS55"}, false, {61697}},
        {"v.vq60", [](ReaderScript& s) { s.read = false; }, {"readVQ60"}, false, {61697}},
        // The drawing template's own extension opens through the template.
        {"w.slf", none, {"openArchive"}, true, {}},
        {"x.SLF", [](ReaderScript& s) { s.read = false; }, {"openArchive"}, false, {}},
        // No reader and no template.
        {"y.txt", none, {}, false, {61697}},
        {"noextension", none, {}, false, {61697}},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Assigned in place, because the readers refer to this very object; it must come before
        // c.script, which changes only what the row needs.
        m_script = ReaderScript();
        c.script(m_script);
        m_messages.texts.clear();
        CDocument* document = m_app->OpenDocumentFile(File(c.file));
        EXPECT_EQ(document != nullptr, c.opened);
        EXPECT_EQ(m_script.calls, c.calls);
        std::vector<QString> expected;
        for (UINT id : c.messages)
            expected.push_back(LoadQString(id));
        EXPECT_EQ(m_messages.FirstLines(), expected);
        // Each names the file below its first line.
        for (const QString& text : m_messages.texts)
            EXPECT_TRUE(text.section('\n', 1).contains(QString("\"%1\"").arg(c.file))) << text.toStdString();
        // A failed open leaves no drawing behind.
        EXPECT_EQ(DrawingCount(), c.opened ? 1u : 0u);
        // Every reader works under the wait cursor, and it is gone when the
        // open is over; a question or a message shows the arrow.
        std::vector<std::string> readers;
        // These three are noted while the arrow is shown. All other calls must be in busy too, in
        // the same order, so a reader that runs without the wait cursor makes the lists differ.
        for (const std::string& call : m_script.calls) {
            if (call != "askImportUnits" && call != "importDWG" && call != "placeBitmap")
                readers.push_back(call);
        }
        EXPECT_EQ(m_script.busy, readers);
        EXPECT_EQ(m_messages.busy, std::vector<bool>(m_messages.texts.size(), false));
        EXPECT_FALSE(CWaitCursor::IsShown());
        // IsShown asks the program's own class, this asks Qt; an override left behind would stay
        // over the whole application.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Texts are cleared at the top of the loop and the flags here; both are needed, because
        // the comparison above expects one flag for each message of this row alone.
        m_messages.busy.clear();
        // Each row counts on starting with no drawing open, since it expects exactly one or none
        // afterwards.
        m_app->CloseAllDocuments();
    }
}

TEST_F(OpenDispatch, AnEmptyOrMissingFileFailsWhateverItsExtension)
{
    for (const char* name : {"a.slf", "b.vqd", "c.dwg", "d.bmp", "e.txt"}) {
        SCOPED_TRACE(name);
        m_messages.texts.clear();
        m_script.calls.clear();
        // Writes a file of no bytes. The call list stays empty for both opens, so size and
        // presence are checked before the extension picks a reader, and a .dwg does not even ask
        // for units.
        EXPECT_EQ(m_app->OpenDocumentFile(File(name, QByteArray())), nullptr);
        EXPECT_EQ(m_app->OpenDocumentFile(m_dir.filePath(QString("missing-") + name)), nullptr);
        EXPECT_EQ(m_messages.texts,
                  (std::vector<QString>{
                      LoadQString(61697) + QString("\n\"%1\" is empty.").arg(name),
                      LoadQString(61697) + QString("\n\"missing-%1\" was not found.").arg(name)}));
        EXPECT_TRUE(m_script.calls.empty());
        EXPECT_EQ(DrawingCount(), 0u);
    }
}

TEST_F(OpenDispatch, AForeignDrawingTakesItsPathAndJoinsTheRecentFiles)
{
    const QString path = File("plan.vqd");
    auto* document = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(document->GetTitle(), "plan.vqd");
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->NativeFile(), 1);
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(m_app->GetRecentFileList().Paths().value(0), document->GetPathName());
    // The window shows the drawing's title, and so does the view's own
    // field beside the scroll bar.
    CChildFrame* frame = m_app->GetMainFrame()->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), DrawingFrameTitle(*document));
    EXPECT_EQ(frame->GetView()->GetTitleFieldText().toStdString(), "plan.vqd");
}

TEST_F(OpenDispatch, StationeryOpensUntitled)
{
    // Stationery serves as a pattern: the new drawing gets its content but neither its path nor a
    // place among the recent files, and its title is made from string 61443 and a dash.
    auto* document = m_app->OpenDocumentFile(File("letterhead.sls"));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->GetPathName().isEmpty());
    EXPECT_TRUE(document->GetTitle().startsWith(LoadQString(61443) + "-"));
    EXPECT_TRUE(m_app->GetRecentFileList().Paths().isEmpty());
}

TEST_F(OpenDispatch, ABitmapIsPlacedAtItsSizeInPixels)
{
    ASSERT_NE(m_app->OpenDocumentFile(File("photo.bmp")), nullptr);
    EXPECT_EQ(m_script.placed, (std::vector<std::pair<int, int>>{{640, 480}}));
}

TEST_F(OpenDispatch, AnOpenFileIsActivatedNotOpenedTwiceAlsoWhenQuoted)
{
    const QString first = File("one.slf");
    const QString second = File("two.slf");
    CDocument* one = m_app->OpenDocumentFile(first);
    CDocument* two = m_app->OpenDocumentFile(second);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // The second drawing has to be in front first, or activating the first one below would prove
    // nothing.
    ASSERT_EQ(m_app->GetMainFrame()->MDIGetActive()->GetActiveDocument(), two);
    // Cleared so that an empty list at the end shows that no spelling of the path read the file
    // again.
    m_script.calls.clear();

    const QString relative = QDir::current().relativeFilePath(first);
    // The sub folder is not created, so that path matches only if the dots are worked out on the
    // text, without asking the disk for each part.
    for (const QString& given : {"\"" + first + "\"", first, m_dir.path() + "/./sub/../one.slf", relative}) {
        SCOPED_TRACE(given.toStdString());
        EXPECT_EQ(m_app->OpenDocumentFile(given), one);
        EXPECT_EQ(m_app->GetMainFrame()->MDIGetActive()->GetActiveDocument(), one);
        m_app->GetMainFrame()->MDIClient()->setActiveSubWindow(m_app->GetMainFrame()->ChildFramesInZOrder().back());
    }
    EXPECT_TRUE(m_script.calls.empty());
    EXPECT_EQ(DrawingCount(), 2u);
}

TEST_F(OpenDispatch, ReadersThatDoNotExistFailSayingTheTypeCannotBeOpenedYet)
{
    // A default DrawingReaders has no functions in it, so the open path must test each one before
    // calling it.
    m_app->m_readers = DrawingReaders();
    struct Case {
        const char* file;
        UINT firstLine;
    };
    // A TIFF that cannot be read keeps its own first line.
    const Case cases[] = {
        {"a.dwg", 61697}, {"a.osv", 61697}, {"a.sls", 61697}, {"a.vqd", 61697}, {"a.s55", 61697},
        {"a.vq60", 61697}, {"a.slf", 61697}, {"a.bmp", 61697}, {"a.tif", 1029},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_messages.texts.clear();
        EXPECT_EQ(m_app->OpenDocumentFile(File(c.file)), nullptr);
        const QString expected =
            LoadQString(c.firstLine) + QString("\n\"%1\" is of a type that Solvane cannot open yet.").arg(c.file);
        EXPECT_EQ(m_messages.texts, std::vector<QString>{expected});
        EXPECT_EQ(DrawingCount(), 0u);
    }
}

TEST(OpenPaths, QuotesAreDroppedAndThePathMadeWholeAndAbsolute)
{
    const QString cwd = QDir::currentPath();
    // Longer than the 255 characters common file systems allow for one name; the path is handled
    // as text and must not be cut.
    const QString longName = QString(300, QChar('n')) + ".slf";
    struct Case {
        QString given;
        QString expected;
    };
    // A quote at the start is dropped and the path then runs to the next quote or to the end, so a
    // trailing " extra" is lost while a missing closing quote does no harm. Doubled slashes and
    // dot parts are folded, and a bare name is taken from the current folder.
    const Case cases[] = {
        {"/d/a.slf", "/d/a.slf"},
        {"\"/d/a.slf\"", "/d/a.slf"},
        {"\"/d/a.slf", "/d/a.slf"},
        {"/d/a.slf\" extra", "/d/a.slf"},
        {"/d/./x/../a.slf", "/d/a.slf"},
        {"//d//a.slf", "/d/a.slf"},
        {"a.slf", cwd + "/a.slf"},
        {"/d/" + longName + "/" + longName, "/d/" + longName + "/" + longName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeOpenPath(c.given), c.expected) << c.given.toStdString();
}

TEST(OpenPaths, TheKindIsReadFromTheLastDotInAnyCase)
{
    struct Case {
        const char* path;
        OpenKind kind;
    };
    // Template is the answer for whatever is not matched: "a.vqd.bak" counts as bak, ".tiff" is
    // not ".tif", and a dot in a folder name, as in "/d.x/plain", is not an extension.
    const Case cases[] = {
        {"/d/a.dwg", OpenKind::DWG},       {"/d/a.DxF", OpenKind::DWG},    {"/d/a.osv", OpenKind::OSV},
        {"/d/a.sls", OpenKind::Stationery}, {"/d/a.BMP", OpenKind::Bitmap}, {"/d/a.tif", OpenKind::TIFF},
        {"/d/a.tiff", OpenKind::Template}, {"/d/a.vqd", OpenKind::VQD},    {"/d/a.s55", OpenKind::S55},
        {"/d/a.vq60", OpenKind::VQ60},     {"/d/a.slf", OpenKind::Template}, {"/d/a.vqd.bak", OpenKind::Template},
        {"/d.x/plain", OpenKind::Template}, {"/d/plain", OpenKind::Template},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenKindForPath(c.path), c.kind) << c.path;
}

}  // namespace

namespace {

TEST_F(OpenDispatch, TheFourNewestFilesAreRememberedAcrossARestart)
{
    QStringList paths;
    for (const char* name : {"1.vqd", "2.vqd", "3.slf", "4.vqd", "5.vqd"}) {
        paths.append(QFileInfo(File(name)).absoluteFilePath());
        ASSERT_NE(m_app->OpenDocumentFile(paths.back()), nullptr);
    }
    // A file opened again comes first.
    m_app->CloseAllDocuments();
    ASSERT_NE(m_app->OpenDocumentFile(paths[2]), nullptr);
    // Opening 1 to 5 leaves 5, 4, 3, 2. Opening 3 again moves its entry up instead of adding a
    // second one, which gives 3, 5, 4, 2.
    const QStringList expected = {paths[2], paths[4], paths[3], paths[1]};
    EXPECT_EQ(m_app->GetRecentFileList().Paths(), expected);

    // A recent file that no longer opens leaves the list.
    QFile::remove(paths[3]);
    // The commands count from zero, so + 2 is the third entry, 4.vqd, which has just been deleted.
    m_app->OnOpenRecentFile(kCmdOpenRecent + 2);
    EXPECT_EQ(m_app->GetRecentFileList().Paths(), (QStringList{paths[2], paths[4], paths[1]}));

    m_app->ExitInstance();
    m_app.reset();
    // m_profile is still the same one, so the list shown by this second application must have been
    // stored by the first.
    m_app = StartApp({}, 2, [this](CSolvaneApp& app) { app.m_readers = FakeReaders(m_script); });
    ASSERT_TRUE(m_app);
    EXPECT_EQ(m_app->GetRecentFileList().Paths(), (QStringList{paths[2], paths[4], paths[1]}));
}

}  // namespace

namespace {

// The first bytes of the program's own drawings, as their formats begin
// them (big-endian): the classic container's signature (either), version
// "20" and file type (6 .vqd, 55 .s55); the .vq60 magic, version and type.
QByteArray ClassicStart(const char* signature, int type)
{
    QByteArray head(signature);
    head += "20";
    // High byte first: type 55 becomes 00 37 in hex, at offset 6 behind the four signature letters
    // and the version. The zeros that follow are filler after the part being tested.
    head += char(type >> 8);
    head += char(type & 0xFF);
    return head + QByteArray(40, '\0');
}
// The length 8 must be given, because the text holds a zero byte at which a plain string
// constructor would stop.
QByteArray Vq60Start()
{
    // The magic "VQ60", version "20" and file type 7.
    return QByteArray("VQ6020\x00\x07", 8) + QByteArray(40, '\0');
}

// A file of the program's own opens with the reader of what it holds,
// whatever its name says, and takes the name it has; a file whose first
// bytes are none of them goes by its name as before.
TEST_F(OpenDispatch, TheProgramsOwnDrawingsOpenByWhatTheyHoldWhateverTheirName)
{
    struct Case {
        const char* file;
        QByteArray bytes;
        std::vector<std::string> calls;
    };
    // Contents win over the name, even for a .slf, which would otherwise go to openArchive. The
    // last four rows miss by one detail or have another format: type 7 is neither 6 nor 55,
    // version "21" is not "20", and "VQD" is shorter than a signature, so a short file must not be
    // read past its end.
    const Case cases[] = {
        {"flat.vq60", ClassicStart("VQDC", 55), {"readS55"}},
        {"typed.dwg", Vq60Start(), {"readVQ60"}},
        {"plan.b", ClassicStart("VPAD", 55), {"readS55"}},
        {"noextension", ClassicStart("VQDC", 6), {"readVQD"}},
        {"old.s55", ClassicStart("VPAD", 6), {"readVQD"}},
        {"picture.bmp", Vq60Start(), {"readVQ60"}},
        {"a.slf", Vq60Start(), {"readVQ60"}},
        // Not one of them: the name decides.
        {"b.s55", ClassicStart("VQDC", 7), {"readS55"}},
        {"c.vq60", QByteArray("VQ6021\x00\x07", 8), {"readVQ60"}},
        {"d.dwg", QByteArray("AC1027") + QByteArray(40, '\0'), {"askImportUnits", "importDWG"}},
        {"e.s55", QByteArray("VQD"), {"readS55"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_script = ReaderScript();
        m_messages.texts.clear();
        const QString path = QFileInfo(File(c.file, c.bytes)).absoluteFilePath();
        CDocument* document = m_app->OpenDocumentFile(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(m_script.calls, c.calls);
        EXPECT_TRUE(m_messages.texts.empty());
        // True when the name starts with "read". This leaves out the row that is imported, whose
        // first call is the units question.
        if (c.calls.front().rfind("read", 0) == 0) {
            EXPECT_EQ(document->GetPathName(), path);
        }
        m_app->CloseAllDocuments();
    }
}

}  // namespace
