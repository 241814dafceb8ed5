// Saving through the application's commands: Save and Save As with the
// writers the program has, the file-type table, the question on closing,
// and that no failed save touches the file that was there.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/LayerDoc.h"
#include "view/commands/ViewEditor.h"
#include "widgets/FileDialogEx.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQText.h"
#include "platform/DocTemplate.h"
#include "platform/FileProblem.h"
#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "support/InterfaceScope.h"
#include "platform/WaitCursor.h"
#include "undo/UndoHistory.h"
#include "view/SnapshotBytes.h"
#include "view/SolvaneView.h"
#include "widgets/FileDialogEx.h"
#include "widgets/ProgressDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <unistd.h>

// A kind of object the drawing formats have no record for: saving a
// drawing that holds one fails.
class UnsavableShape : public CVQShape {
    DECLARE_SERIAL(UnsavableShape)
};
IMPLEMENT_SERIAL(UnsavableShape, CVQShape, 1)

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

LongPoint P(int x, int y)
{
    return LongPoint{x * 72 * 65536, y * 72 * 65536};
}

void AddLine(CSolvaneDoc& doc, int x)
{
    auto* line = new CVQLineShape(P(x, 1), P(x + 2, 3), 0);
    line->UpdateExtents();
    doc.AddShape(line);
}

void AddTriangle(CSolvaneDoc& doc)
{
    auto* shape = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
    shape->SetShapePoint(0, P(1, 1));
    shape->SetShapePoint(1, P(5, 1));
    shape->SetShapePoint(2, P(3, 4));
    shape->UpdateExtents();
    doc.AddShape(shape);
}

// A text reading "Door" in a box at the top left.
CVQText* AddText(CSolvaneDoc& doc)
{
    auto* text = new CVQText(CVQText::kAutoResize);
    CStyledTextStyle style;
    SetFaceName(style.m_font, "Arial");
    style.m_font.lfHeight = -24;
    text->GetBody().AppendChars("Door", 4, style);
    const LongRect box{P(1, 1).x, P(1, 1).y, P(3, 2).x, P(3, 2).y};
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, box.GetCorner(i));
    text->UpdateExtents();
    doc.AddShape(text);
    return text;
}

// The characters of the first text of a drawing.
std::string FirstText(const CSolvaneDoc& doc)
{
    for (int l = 0; l < doc.GetLayerCount(); ++l)
        for (CVQShape* shape : doc.GetLayer(l)->m_shapes)
            if (const auto* text = dynamic_cast<const CVQText*>(shape))
                return std::string(text->GetBody().Chars().begin(), text->GetBody().Chars().end());
    return {};
}

// What the Save As dialog showed, and whether it was shown at all.
struct DialogSeen {
    bool shown = false;
    QString proposed;       // the file name it proposed
    QStringList types;      // the types it offered
};

class SaveDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = StartApp();
        ASSERT_NE(m_app, nullptr);
    }
    void TearDown() override
    {
        if (m_app)
            m_app->CloseAllDocuments();
        m_app.reset();
    }

    CSolvaneDoc* NewDrawingWithObjects()
    {
        CSolvaneDoc* doc = m_app->NewDrawing();
        EXPECT_NE(doc, nullptr);
        if (doc) {
            AddLine(*doc, 1);
            AddTriangle(*doc);
            doc->SetModifiedFlag(true);
        }
        return doc;
    }

    // The next Save As dialog is answered by act (null: cancelled); what it
    // showed is recorded in seen. Nothing is answered when no dialog comes.
    void AnswerSaveDialog(DialogSeen& seen, std::function<void(CFileDialogEx&)> act)
    {
        QTimer::singleShot(0, [&seen, act] {
            auto* dialog = qobject_cast<CFileDialogEx*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen.shown = true;
            seen.proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            seen.types = dialog->nameFilters();
            if (act)
                act(*dialog);
            else
                dialog->reject();
        });
    }
    // The dialog takes the name (in the test's folder) under the type given
    // by its pattern.
    static std::function<void(CFileDialogEx&)> Choose(const QString& path, const QString& pattern)
    {
        return [path, pattern](CFileDialogEx& dialog) {
            for (const QString& filter : dialog.nameFilters()) {
                if (filter.contains(pattern))
                    dialog.selectNameFilter(filter);
            }
            dialog.selectFile(path);
            dialog.accept();
        };
    }
    // Runs a command as the menu would, then lets a dialog answer that
    // never came go unused.
    void Run(UINT id)
    {
        m_app->GetRouter().Execute(id);
        QCoreApplication::processEvents();
    }
    int ShapeCount(const CSolvaneDoc& doc) const
    {
        int count = 0;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            count += doc.GetLayer(i)->m_shapes.GetSize();
        return count;
    }
    void Close(CSolvaneDoc* doc) { m_app->GetDrawingTemplate()->CloseDocument(doc); }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(SaveDrawing, TheTypeTableOffersOnlyTheWritersThereAre)
{
    std::vector<FileFormat> kinds;
    for (const CSolvaneApp::SaveAsType& t : m_app->SaveAsTypes())
        kinds.push_back(t.format);
    EXPECT_EQ(kinds, (std::vector<FileFormat>{FileFormat::S55, FileFormat::VQ60, FileFormat::VQD, FileFormat::Stationery,
                                            FileFormat::DXF, FileFormat::DWG, FileFormat::Bitmap}));
    EXPECT_EQ(m_app->SaveAsTypes()[5].name, "DWG file (*.dwg)");
    EXPECT_EQ(m_app->SaveAsTypes()[5].pattern, "*.dwg");

    // A writer that is gone is not offered; one that joins is offered in
    // its place in the table.
    m_app->m_writers.Of(FileFormat::VQD) = {};
    m_app->m_writers.Of(FileFormat::DXF) = {};
    m_app->m_writers.Of(FileFormat::DWG) = {};
    m_app->m_writers.Of(FileFormat::Bitmap) = {};
    m_app->m_writers.Of(FileFormat::VQ60) = [](CSolvaneDoc&, const QString&, FileProblem&) { return true; };
    kinds.clear();
    for (const CSolvaneApp::SaveAsType& t : m_app->SaveAsTypes())
        kinds.push_back(t.format);
    EXPECT_EQ(kinds, (std::vector<FileFormat>{FileFormat::S55, FileFormat::VQ60, FileFormat::Stationery}));
    EXPECT_EQ(m_app->SaveAsTypes()[1].pattern, "*.vq60");
    m_app->m_writers.Of(FileFormat::DWG) = [](CSolvaneDoc&, const QString&, FileProblem&) { return true; };
    kinds.clear();
    for (const CSolvaneApp::SaveAsType& t : m_app->SaveAsTypes())
        kinds.push_back(t.format);
    EXPECT_EQ(kinds, (std::vector<FileFormat>{FileFormat::S55, FileFormat::VQ60, FileFormat::Stationery, FileFormat::DWG}));
}

// Save As a Windows bitmap writes the picture of the drawing and leaves the
// drawing's name and state as they were; a drawing without objects is no
// picture: the message says so and no file is made.
TEST_F(SaveDrawing, SaveAsBitmapWritesAPictureOnly)
{
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    const QString title = doc->GetTitle();
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(m_dir.filePath("plan"), "*.bmp"));
    Run(kCmdFileSaveAs);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(m_messages.texts.empty());
    const QByteArray bytes = ReadAll(m_dir.filePath("plan.bmp"));
    ASSERT_GT(bytes.size(), 54);
    EXPECT_TRUE(bytes.startsWith("BM"));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(bytes, "BMP"));
    EXPECT_GT(picture.width(), 100);
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->IsModified());

    CSolvaneDoc* empty = m_app->NewDrawing();
    ASSERT_NE(empty, nullptr);
    AnswerSaveDialog(seen, Choose(m_dir.filePath("empty"), "*.bmp"));
    Run(kCmdFileSaveAs);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("empty.bmp")));
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.texts.front().contains("empty.bmp")) << m_messages.texts.front().toStdString();
    EXPECT_TRUE(m_messages.texts.front().contains("no objects")) << m_messages.texts.front().toStdString();
}

TEST_F(SaveDrawing, ProposedNames)
{
    CSolvaneDoc doc;
    struct Case {
        const char* title;
        BYTE native;
        BYTE stationery;
        const char* proposed;
    };
    const Case cases[] = {
        {"Untitled-1", 1, 0, "Untitled-1.s55"}, {"plan.s55", 1, 0, "plan.s55"},
        {"plan.vqd", 1, 0, "plan.s55"},         {"plan.vq60", 1, 0, "plan.vq60"},
        {"plan.VQ60", 1, 0, "plan.vq60"},       {"plan.vq60", 1, 1, "plan.s55"},
        {"a.b.sls", 1, 1, "a.s55"},             {"a.b.osv", 0, 0, "a.s55"},
        {"plan", 0, 0, "plan.s55"},
    };
    for (const Case& c : cases) {
        doc.SetTitle(c.title);
        doc.SetNativeFile(c.native);
        doc.SetStationery(c.stationery);
        EXPECT_EQ(CSolvaneApp::ProposedSaveName(doc), c.proposed) << c.title;
    }
}

// Save of a drawing never saved asks for a name, writes the chosen type,
// and the drawing takes the file's name; reopened, it has what was saved.
// Saved again it goes to the same file in the same form, without asking.
TEST_F(SaveDrawing, SaveAndReopenRoundTripsForEachWriter)
{
    struct Case {
        const char* pattern;
        const char* file;
        bool opensUntitled;   // stationery makes a new drawing
    };
    const Case cases[] = {{"*.s55", "plan.s55", false}, {"*.vq60", "plan.vq60", false}, {"*.sls", "plan.sls", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CSolvaneDoc* doc = NewDrawingWithObjects();
        ASSERT_NE(doc, nullptr);
        const QString untitled = doc->GetTitle();
        const QString path = m_dir.filePath(c.file);

        DialogSeen seen;
        AnswerSaveDialog(seen, Choose(m_dir.filePath("plan"), c.pattern));
        Run(kCmdFileSave);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.proposed, untitled + ".s55");
        EXPECT_EQ(seen.types.size(), 7);   // .s55, .vq60, .vqd, .sls, .dxf, .dwg and .bmp
        EXPECT_TRUE(m_messages.texts.empty()) << m_messages.texts.front().toStdString();
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->GetTitle(), c.file);
        EXPECT_TRUE(m_app->GetRecentFileList().Paths().contains(path));
        CChildFrame* child = m_app->GetMainFrame()->MDIGetActive();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->windowTitle().startsWith(c.file)) << child->windowTitle().toStdString();

        // Another object, saved in place.
        AddLine(*doc, 4);
        doc->SetModifiedFlag(true);
        const QByteArray first = ReadAll(path);
        DialogSeen again;
        AnswerSaveDialog(again, {});
        Run(kCmdFileSave);
        EXPECT_FALSE(again.shown);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_NE(ReadAll(path), first);
        const int saved = ShapeCount(*doc);
        ASSERT_EQ(saved, 3);
        Close(doc);

        auto* read = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(m_messages.texts.empty());
        EXPECT_EQ(ShapeCount(*read), saved);
        EXPECT_EQ(read->GetPathName().isEmpty(), c.opensUntitled);
        Close(read);
    }
}

// A save marks the drawing unmodified and changes nothing in it: a nudge
// saved, then a change no level records (a layer's state cycled in the
// Layers window), is undone with that change, as any nudge followed by it
// is, and redone to the drawing as it was before Undo. Saving twice makes
// no difference.
TEST_F(SaveDrawing, ANudgeSavedThenALayerChangedIsUndoneWithTheChange)
{
    for (const int saves : {0, 1, 2}) {
        SCOPED_TRACE(saves);
        CSolvaneDoc* doc = NewDrawingWithObjects();
        ASSERT_NE(doc, nullptr);
        doc->AddLayer();
        doc->SetActiveLayerIndex(0);
        CSolvaneView* view = m_app->GetMainFrame()->GetActiveDrawingView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetDocument(), doc);
        view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        const QByteArray before = SnapshotOf(*view);
        view->OnKeyDown(VK_RIGHT, false);
        ASSERT_EQ(view->UndoHistory().GetUndoCount(), 1);
        for (int i = 0; i < saves; ++i) {
            DialogSeen seen;
            AnswerSaveDialog(seen, Choose(m_dir.filePath(QString("nudged%1").arg(saves)), "*.s55"));
            Run(kCmdFileSave);
            ASSERT_FALSE(doc->IsModified());
        }
        CLayerDoc layers;
        layers.Bind(doc);
        layers.CycleLayerState(1);
        const QByteArray changed = SnapshotOf(*view);
        ASSERT_NE(changed, before);
        view->UndoHistory().UndoAction();
        EXPECT_EQ(SnapshotOf(*view), before);
        view->UndoHistory().RedoAction();
        EXPECT_EQ(SnapshotOf(*view), changed);
        view->UndoHistory().UndoAction();
        EXPECT_EQ(SnapshotOf(*view), before);
        // Closed without the question whether to save.
        doc->SetModifiedFlag(false);
        Close(doc);
    }
    EXPECT_TRUE(m_messages.texts.empty());
}

// The folder does not let a file be made in it: the save fails naming the
// file and why, and the file there keeps every byte.
TEST_F(SaveDrawing, ASaveIntoAReadOnlyFolderLeavesTheOldFileAsItWas)
{
    QDir(m_dir.path()).mkdir("locked");
    const QString folder = m_dir.filePath("locked");
    const QString path = QDir(folder).filePath("plan.s55");
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(path, "*.s55"));
    Run(kCmdFileSaveAs);
    ASSERT_TRUE(seen.shown);
    const QByteArray before = ReadAll(path);
    ASSERT_FALSE(before.isEmpty());

    AddLine(*doc, 5);
    doc->SetModifiedFlag(true);
    // Only the owner could write there; a test run by the superuser runs
    // the save as another user, as the superuser may write anywhere.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                        | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    Run(kCmdFileSave);
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.s55"});
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.FirstLines()[0], LoadQString(61698));
    EXPECT_TRUE(m_messages.texts[0].contains("plan.s55"));
}

// A stand-in for the DWG writer's helper and the reader that reads its DWG
// back, found where the program looks for them (SOLVANE_NODE,
// SOLVANE_DWG_READER) for the length of a test: a folder with the scripts'
// names and the packages' manifests, and a "node" that is a shell script of
// the test's ($4 is the DWG it writes; what it hands over, as the writer
// reading its DWG back or as the reader, is a drawing without objects).
class FakeDwgWriter {
public:
    explicit FakeDwgWriter(const QByteArray& body)
        : m_node(qgetenv("SOLVANE_NODE")), m_folder(qgetenv("SOLVANE_DWG_READER"))
    {
        QDir dir(m_dir.path());
        dir.mkpath("tools/node_modules/@node-projects/acad-ts");
        dir.mkpath("tools/node_modules/@mlightcad/libredwg-web");
        WriteFile(dir.filePath("tools/dxf2dwg.mjs"), "// stands in for the script\n");
        WriteFile(dir.filePath("tools/dwg2dxf.mjs"), "// stands in for the script\n");
        WriteFile(dir.filePath("tools/node_modules/@node-projects/acad-ts/package.json"), "{}\n");
        WriteFile(dir.filePath("tools/node_modules/@mlightcad/libredwg-web/package.json"), "{}\n");
        const QString node = dir.filePath("node");
        // The writer reads its DWG back in the same run and hands that over
        // as the reader would.
        const QByteArray empty = "printf '0\\nSECTION\\n2\\nENTITIES\\n0\\nENDSEC\\n0\\nEOF\\n'\n";
        WriteFile(node, "#!/bin/sh\ncase \"$2\" in\n*dwg2dxf.mjs)\n" + empty + ";;\n*)\necho $$ > \""
                            + dir.filePath("pid").toUtf8() + "\"\n" + body + "\n" + empty + ";;\nesac\n");
        QFile::setPermissions(node, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("SOLVANE_NODE", node.toUtf8());
        qputenv("SOLVANE_DWG_READER", dir.filePath("tools").toUtf8());
    }
    ~FakeDwgWriter()
    {
        Restore("SOLVANE_NODE", m_node);
        Restore("SOLVANE_DWG_READER", m_folder);
    }
    FakeDwgWriter(const FakeDwgWriter&) = delete;
    FakeDwgWriter& operator=(const FakeDwgWriter&) = delete;

    // Whether the helper has started.
    bool Started() const { return !ReadAll(QDir(m_dir.path()).filePath("pid")).trimmed().isEmpty(); }
    // Whether the helper ran and has ended, reaped.
    bool RanAndGone() const
    {
        const pid_t pid = pid_t(ReadAll(QDir(m_dir.path()).filePath("pid")).trimmed().toLongLong());
        return pid > 0 && kill(pid, 0) == -1 && errno == ESRCH;
    }

private:
    static void Restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QTemporaryDir m_dir;
    QByteArray m_node;
    QByteArray m_folder;
};

// Save As DWG writes the file through the helper, ".dwg" added to a name
// without any '.', and a name that holds one kept as it is; the drawing
// keeps its name, its title and its modified mark, and joins no recent
// files.
TEST_F(SaveDrawing, SaveAsDwgWritesTheFileAndLeavesTheDrawingAsItWas)
{
    const FakeDwgWriter fake("printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"");
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    const QString title = doc->GetTitle();
    for (const char* name : {"plan", "plan.b"}) {
        SCOPED_TRACE(name);
        DialogSeen seen;
        AnswerSaveDialog(seen, Choose(m_dir.filePath(name), "*.dwg"));
        Run(kCmdFileSaveAs);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.types.filter("DWG file (*.dwg)").size(), 1) << seen.types.join(", ").toStdString();
        EXPECT_TRUE(m_messages.texts.empty()) << m_messages.texts.front().toStdString();
        EXPECT_TRUE(fake.RanAndGone());
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_TRUE(doc->GetPathName().isEmpty());
        EXPECT_TRUE(doc->IsModified());
    }
    EXPECT_EQ(ReadAll(m_dir.filePath("plan.dwg")), "AC1027" + QByteArray(200, '\0'));
    EXPECT_EQ(ReadAll(m_dir.filePath("plan.b")), "AC1027" + QByteArray(200, '\0'));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"plan.b", "plan.dwg"}));
    EXPECT_FALSE(m_app->GetRecentFileList().Paths().contains(m_dir.filePath("plan.dwg")));
}

// Cancel in the progress dialog "Writing DWG File" while the helper writes:
// the helper is stopped, nothing is said or written, and the drawing stays
// open as it was.
TEST_F(SaveDrawing, CancelWhileWritingDwgLeavesTheDrawingOpenAndUnchanged)
{
    const FakeDwgWriter fake("printf 'AC1027 half' > \"$4\"\nexec sleep 30");
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    const int shapes = ShapeCount(*doc);
    QStringList captions;
    QTimer cancel;
    // Once the helper writes.
    QObject::connect(&cancel, &QTimer::timeout, [&captions, &fake] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<CProgressDlg*>(w);
            if (progress && progress->isVisible() && fake.Started()) {
                captions << progress->windowTitle();
                progress->CancelButton()->click();
            }
        }
    });
    cancel.start(20);
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(m_dir.filePath("plan"), "*.dwg"));
    Run(kCmdFileSaveAs);
    cancel.stop();
    ASSERT_TRUE(seen.shown);
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_EQ(captions.front(), "Writing DWG File");
    EXPECT_TRUE(m_messages.texts.empty()) << m_messages.texts.front().toStdString();
    EXPECT_TRUE(fake.RanAndGone());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    const std::vector<CDocument*>& open = m_app->GetDrawingTemplate()->GetDocuments();
    EXPECT_NE(std::find(open.begin(), open.end(), doc), open.end());
    EXPECT_EQ(ShapeCount(*doc), shapes);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().isEmpty());
}

// A failed DWG export says why, in the writer's own words, and leaves the
// file the user chose to replace as it was.
TEST_F(SaveDrawing, AFailedDwgExportSaysWhyAndKeepsTheFile)
{
    const FakeDwgWriter fake("echo 'the DWG writer failed on the drawing: Entry ISO-25 not found' >&2\nexit 2");
    const QString path = WriteFile(m_dir.filePath("plan.dwg"), QByteArray("the older drawing"));
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    DialogSeen seen;
    m_messages.answers = {IDYES};   // replace plan.dwg
    AnswerSaveDialog(seen, Choose(path, "*.dwg"));
    Run(kCmdFileSaveAs);
    ASSERT_TRUE(seen.shown);
    ASSERT_EQ(m_messages.texts.size(), 2u);
    EXPECT_EQ(m_messages.texts[1], "Failed to save document.\nThe DWG writer failed on \"plan.dwg\": the DWG writer "
                                   "failed on the drawing: Entry ISO-25 not found");
    EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.dwg"});
    EXPECT_TRUE(doc->IsModified());
}

// Writing fails midway (text, which the .s55 format cannot hold): Save As
// over a file the user chose to replace leaves that file whole, and no
// half-written file is left beside it.
TEST_F(SaveDrawing, AFailedSaveAsKeepsTheChosenFile)
{
    const QString path = WriteFile(m_dir.filePath("old.s55"), QByteArray("the older drawing", 17));
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    doc->GetActiveLayer()->m_shapes.Add(new UnsavableShape());
    const QString title = doc->GetTitle();

    DialogSeen seen;
    m_messages.answers = {IDYES};   // replace old.s55
    AnswerSaveDialog(seen, Choose(path, "*.s55"));
    Run(kCmdFileSaveAs);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.s55"});
    ASSERT_EQ(m_messages.texts.size(), 2u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(248).replace("%s", QDir::toNativeSeparators(path)));
    EXPECT_EQ(m_messages.FirstLines()[1], LoadQString(61698));
    EXPECT_TRUE(m_messages.texts[1].contains("old.s55"));
    EXPECT_TRUE(m_messages.texts[1].contains("UnsavableShape"));
    // The drawing is as it was: still untitled and modified.
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(doc->IsModified());
}

// A drawing is written under the wait cursor; the message of a failed save
// shows the arrow, and no wait cursor is left behind either way.
TEST_F(SaveDrawing, WritingShowsTheWaitCursorUntilItEnds)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "refused" : "written");
        CSolvaneDoc* doc = NewDrawingWithObjects();
        ASSERT_NE(doc, nullptr);
        if (fails)
            doc->GetActiveLayer()->m_shapes.Add(new UnsavableShape());
        std::vector<bool> busy;
        DrawingWriters::Writer& writer = m_app->m_writers.Of(FileFormat::S55);
        const DrawingWriters::Writer real = writer;
        writer = [&busy, real](CSolvaneDoc& d, const QString& path, FileProblem& problem) {
            busy.push_back(CWaitCursor::IsShown());
            return real(d, path, problem);
        };
        m_messages.texts.clear();
        m_messages.busy.clear();
        DialogSeen seen;
        AnswerSaveDialog(seen, Choose(m_dir.filePath(fails ? "refused.s55" : "written.s55"), "*.s55"));
        Run(kCmdFileSaveAs);
        writer = real;
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(busy, std::vector<bool>{true});
        EXPECT_EQ(m_messages.texts.size(), fails ? 1u : 0u);
        EXPECT_EQ(m_messages.busy, std::vector<bool>(m_messages.texts.size(), false));
        EXPECT_FALSE(CWaitCursor::IsShown());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        doc->SetModifiedFlag(false);
        Close(doc);
    }
}

// Opened stationery is stationery from the start: Save asks for a name and
// never writes into the stationery file. A drawing saved from it under a
// drawing's name is then saved in place as a drawing.
TEST_F(SaveDrawing, OpenedStationerySavesThroughSaveAs)
{
    CSolvaneDoc made;
    made.OnNewDocument(nullptr);
    AddLine(made, 1);
    const QString stationery = m_dir.filePath("letterhead.sls");
    FileProblem problem;
    ASSERT_TRUE(WriteStationeryFile(made, stationery, problem));
    const QByteArray before = ReadAll(stationery);

    auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(stationery));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Stationery(), 1);
    AddTriangle(*doc);
    doc->SetModifiedFlag(true);

    DialogSeen cancelled;
    AnswerSaveDialog(cancelled, {});
    Run(kCmdFileSave);
    ASSERT_TRUE(cancelled.shown);
    EXPECT_EQ(cancelled.proposed, doc->GetTitle() + ".s55");
    EXPECT_EQ(ReadAll(stationery), before);
    EXPECT_TRUE(doc->IsModified());

    const QString drawing = m_dir.filePath("memo.s55");
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(drawing, "*.s55"));
    Run(kCmdFileSave);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(ReadAll(stationery), before);
    AddLine(*doc, 6);
    doc->SetModifiedFlag(true);
    DialogSeen none;
    AnswerSaveDialog(none, {});
    Run(kCmdFileSave);
    EXPECT_FALSE(none.shown);
    const int saved = ShapeCount(*doc);
    Close(doc);
    // The file is a drawing the .s55 reader takes.
    auto* read = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(drawing));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ShapeCount(*read), saved);
    EXPECT_TRUE(m_messages.texts.empty());
}

// Closing a modified drawing asks; Yes saves it for real, and a Save As
// cancelled keeps the window open.
TEST_F(SaveDrawing, TheCloseQuestionSaves)
{
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = m_app->GetMainFrame()->MDIGetActive();
    ASSERT_NE(child, nullptr);

    const QString title = doc->GetTitle();
    m_messages.answers = {IDYES};
    DialogSeen cancelled;
    AnswerSaveDialog(cancelled, {});
    EXPECT_FALSE(child->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelled.shown);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(61699).replace("%1", title));
    EXPECT_TRUE(m_app->IsDrawingDocumentOpen(doc));

    const QString path = m_dir.filePath("kept.s55");
    m_messages.answers = {IDYES};
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(path, "*.s55"));
    EXPECT_TRUE(child->close());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(m_app->IsDrawingDocumentOpen(doc));
    auto* read = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ShapeCount(*read), 2);
}

// Save As .vqd writes the drawing in the older format and the window then
// names that file, as when a drawing is opened from one: its next Save asks
// for a name, proposing a .s55 drawing. The file opens with what was saved.
TEST_F(SaveDrawing, SaveAsVqdNamesTheDrawingAfterTheFile)
{
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    const QString path = m_dir.filePath("copy.vqd");
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(m_dir.filePath("copy"), "*.vqd"));
    Run(kCmdFileSaveAs);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(m_messages.texts.empty());
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(doc->GetTitle(), "copy.vqd");
    EXPECT_EQ(doc->GetPathName(), FullDocumentPath(path));
    EXPECT_FALSE(doc->IsModified());
    auto* frame = static_cast<CChildFrame*>(m_app->GetDrawingTemplate()->GetFirstFrame(doc));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->windowTitle().startsWith("copy.vqd"));
    EXPECT_EQ(frame->GetView()->GetTitleFieldText().toStdString(), "copy.vqd");
    // Save asks for a name, proposing a .s55 drawing.
    doc->SetModifiedFlag(true);
    DialogSeen again;
    AnswerSaveDialog(again, {});
    Run(kCmdFileSave);
    ASSERT_TRUE(again.shown);
    EXPECT_EQ(again.proposed, "copy.s55");
    doc->SetModifiedFlag(false);
    m_app->CloseAllDocuments();
    auto* read = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ShapeCount(*read), 2);
}

// An export to DXF writes the file and leaves the drawing as it was.
TEST_F(SaveDrawing, SaveAsDxfExportsAndKeepsTheDrawing)
{
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    const QString title = doc->GetTitle();
    const QString path = m_dir.filePath("plan.dxf");
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(m_dir.filePath("plan"), "*.dxf"));
    Run(kCmdFileSaveAs);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(m_messages.texts.empty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("  0\r\nSECTION\r\n")) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.endsWith("EOF\r\n"));
    EXPECT_EQ(bytes.count("\r\nLINE\r\n") + bytes.count("\r\nPOLYLINE\r\n") + bytes.count("\r\nCIRCLE\r\n"), 2);
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->IsModified());
}

// Quitting asks for every modified drawing; Yes saves each for real.
TEST_F(SaveDrawing, TheQuitQuestionSaves)
{
    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    const QString path = m_dir.filePath("last.s55");
    m_messages.answers = {IDYES};
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(path, "*.s55"));
    m_app->GetMainFrame()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(m_app->GetDrawingTemplate()->GetDocuments().empty());
    CSolvaneDoc read;
    read.OnNewDocument(nullptr);
    FileProblem problem;
    ASSERT_TRUE(m_app->m_readers.readS55(read, path, problem));
    EXPECT_EQ(ShapeCount(read), 2);
}

// A text being typed in place belongs to what is saved and to what closing
// and quitting ask about: the edit ends first, as a click outside ends it,
// marking the drawing modified and recording its undo step.
TEST_F(SaveDrawing, TextTypedInPlaceIsSavedAndAskedAbout)
{
    CSolvaneDoc* doc = m_app->NewDrawing();
    ASSERT_NE(doc, nullptr);
    CVQText* text = AddText(*doc);
    const QString path = m_dir.filePath("typed.s55");
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(path, "*.s55"));
    Run(kCmdFileSave);
    ASSERT_TRUE(seen.shown);
    ASSERT_FALSE(doc->IsModified());
    CSolvaneView* view = m_app->GetMainFrame()->GetActiveDrawingView();
    ASSERT_NE(view, nullptr);
    const auto type = [&](const char* keys) {
        view->Services().BeginTextEdit(text);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, keys);
        ASSERT_TRUE(view->Editor().IsEditingText());
    };

    // Saved in place while typing: the typed text is in the file.
    type(" 12");
    const int steps = view->UndoHistory().GetUndoPosition();
    Run(kCmdFileSave);
    EXPECT_FALSE(view->Editor().IsEditingText());
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(view->UndoHistory().GetUndoPosition(), steps + 1);
    EXPECT_EQ(view->UndoHistory().GetUndoItem(steps).m_actionStringId, kUndoTyping);
    CSolvaneDoc read;
    read.OnNewDocument(nullptr);
    FileProblem problem;
    ASSERT_TRUE(m_app->m_readers.readS55(read, path, problem));
    EXPECT_EQ(FirstText(read), "Door 12");

    // Quitting while typing asks; Cancel keeps the drawing, typing ended.
    type(" and more");
    EXPECT_FALSE(doc->IsModified()) << "the drawing changes when the edit ends";
    m_messages.answers = {IDCANCEL};
    EXPECT_FALSE(m_app->GetMainFrame()->close());
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(61699).replace("%1", "typed.s55"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(FirstText(*doc), "Door 12 and more");

    // Closing the window while typing asks too; No leaves the file as saved.
    type("!");
    m_messages.texts.clear();
    m_messages.answers = {IDNO};
    CChildFrame* child = m_app->GetMainFrame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->close());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], LoadQString(61699).replace("%1", "typed.s55"));
    CSolvaneDoc again;
    again.OnNewDocument(nullptr);
    ASSERT_TRUE(m_app->m_readers.readS55(again, path, problem));
    EXPECT_EQ(FirstText(again), "Door 12");
}

}  // namespace

// Save As onto a file that another window has open asks first (after the
// question about replacing the file). No leaves the file and both windows
// as they were; Yes writes the file and closes the window that showed what
// it held before, so that opening the file brings up what was saved.
TEST_F(SaveDrawing, SaveAsOntoAFileOpenInAnotherWindowAsksAndClosesThatWindow)
{
    const QString path = m_dir.filePath("A.s55");
    {
        CSolvaneDoc* first = NewDrawingWithObjects();
        ASSERT_NE(first, nullptr);
        FileProblem problem;
        ASSERT_TRUE(m_app->m_writers.Of(FileFormat::S55)(*first, path, problem));
        Close(first);
    }
    const QByteArray before = ReadAll(path);
    auto* x = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(x, nullptr);
    CSolvaneDoc* y = m_app->NewDrawing();
    ASSERT_NE(y, nullptr);
    AddText(*y);
    y->SetModifiedFlag(true);
    const QString question = LoadQString(62610).replace("%s", QDir::toNativeSeparators(path));

    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        m_messages.texts.clear();
        m_messages.answers = {IDYES, answer};   // replace the file?  the open window's?
        DialogSeen seen;
        AnswerSaveDialog(seen, Choose(path, "*.s55"));
        ASSERT_TRUE(m_app->SaveDrawing(*y, true) == (answer == IDYES));
        ASSERT_TRUE(seen.shown);
        ASSERT_EQ(m_messages.texts.size(), 2u);
        EXPECT_EQ(m_messages.texts[1], question);
        EXPECT_EQ(m_messages.types[1], UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
        const std::vector<CDocument*>& open = m_app->GetDrawingTemplate()->GetDocuments();
        if (answer == IDNO) {
            EXPECT_EQ(ReadAll(path), before);
            EXPECT_NE(std::find(open.begin(), open.end(), x), open.end());
            EXPECT_TRUE(y->GetPathName().isEmpty());
            EXPECT_TRUE(y->IsModified());
        } else {
            EXPECT_EQ(open.size(), 1u);
            EXPECT_EQ(open.front(), y);
            EXPECT_EQ(y->GetPathName(), path);
        }
    }
    m_messages.texts.clear();
    auto* reopened = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    EXPECT_EQ(reopened, y);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(FirstText(*reopened), "Door");
    EXPECT_TRUE(m_messages.texts.empty());
}

// Opening a file that a window shows brings that window forward while the
// file is the one the window read; a file replaced since is read again in
// place of an unchanged window. A window with changes of its own is kept
// and brought forward.
TEST_F(SaveDrawing, OpeningAFileReplacedSinceItsWindowReadItReadsItAgain)
{
    const QString path = m_dir.filePath("A.s55");
    const auto write = [&](bool withText) {
        CSolvaneDoc source;
        source.OnNewDocument(nullptr);
        AddLine(source, 1);
        if (withText)
            AddText(source);
        FileProblem problem;
        ASSERT_TRUE(m_app->m_writers.Of(FileFormat::S55)(source, path, problem));
    };
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "changed window" : "unchanged window");
        write(false);
        auto* x = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(m_app->OpenDocumentFile(path), x);
        if (modified)
            x->SetModifiedFlag(true);
        write(true);
        auto* again = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(again, nullptr);
        const std::vector<CDocument*>& open = m_app->GetDrawingTemplate()->GetDocuments();
        EXPECT_EQ(open.size(), 1u);
        if (modified) {
            EXPECT_EQ(again, x);
            EXPECT_EQ(FirstText(*again), "");
        } else {
            EXPECT_EQ(FirstText(*again), "Door");
            EXPECT_EQ(m_app->OpenDocumentFile(path), again);
        }
        m_app->CloseAllDocuments();
    }
    EXPECT_TRUE(m_messages.texts.empty());
}

// Save As of a drawing opened from a .vq60 file proposes the same name and
// type again, the type selected in the dialog.
TEST_F(SaveDrawing, SaveAsOfAVq60DrawingProposesAVq60File)
{
    const QString path = m_dir.filePath("plan.vq60");
    {
        CSolvaneDoc* first = NewDrawingWithObjects();
        ASSERT_NE(first, nullptr);
        FileProblem problem;
        ASSERT_TRUE(m_app->m_writers.Of(FileFormat::VQ60)(*first, path, problem));
        Close(first);
    }
    auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    QString proposed;
    QString extension;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CFileDialogEx*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        extension = dialog->SelectedExtension();
        dialog->reject();
    });
    EXPECT_FALSE(m_app->SaveDrawing(*doc, true));
    EXPECT_EQ(proposed, "plan.vq60");
    EXPECT_EQ(extension, ".vq60");
}

namespace {

// The first bytes that tell the file types apart: the classic container's
// signature, version "20" and file type 55 of a .s55 drawing; the .vq60
// drawing's magic "VQ60"; the DWG version word.
const QByteArray kS55Start = QByteArray("VQDC20") + QByteArray("\x00\x37", 2);
const QByteArray kVQ60Start = "VQ60";
const QByteArray kDwgStart = "AC10";

// The Save As dialog as a user works it, in the folder it opens in: the
// type picked with the arrow keys in the "Files of type" box, then the name
// typed over the one proposed and Return pressed.
std::function<void(CFileDialogEx&)> PickTypeAndType(int typeIndex, const QString& name)
{
    return [=](CFileDialogEx& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (!types || !edit) {
            ADD_FAILURE() << "the dialog's type box or name field is missing";
            dialog.reject();
            return;
        }
        while (types->currentIndex() < typeIndex)
            QTest::keyClick(types, Qt::Key_Down);
        // The keys go to the name field of the dialog in front, as the
        // user's would.
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog.isVisible())
            dialog.reject();
    };
}

}  // namespace

// A name typed with the extension of a type the dialog offers is written
// as that type, whatever type is selected, and reopens with what was
// saved; a name whose extension no type has is written as the type
// selected, and opens by what it holds.
TEST_F(SaveDrawing, ATypedExtensionOfAnOfferedTypeChoosesTheWriter)
{
    const FakeDwgWriter fake("printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"");
    struct Case {
        int selected;        // 0 .s55, 1 .vq60 (the dialog's order)
        const char* typed;
        QByteArray start;    // the file's first bytes
        bool named;          // the drawing takes the file's name
    };
    // The dialog opens where the last file was saved.
    KeepFileDialogFolder(m_dir.filePath("last.s55"));
    const Case cases[] = {
        {0, "flat.vq60", kVQ60Start, true},
        {1, "typed.dwg", kDwgStart, false},
        {1, "plan.S55", kS55Start, true},
        {1, "odd.b", kVQ60Start, true},
        {0, "other.txt", kS55Start, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_messages.texts.clear();
        CSolvaneDoc* doc = NewDrawingWithObjects();
        ASSERT_NE(doc, nullptr);
        const QString untitled = doc->GetTitle();
        const QString path = m_dir.filePath(c.typed);
        DialogSeen seen;
        AnswerSaveDialog(seen, PickTypeAndType(c.selected, c.typed));
        Run(kCmdFileSaveAs);
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(m_messages.texts.empty()) << m_messages.texts.front().toStdString();
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(ReadAll(path).startsWith(c.start)) << ReadAll(path).left(8).toHex().toStdString();
        EXPECT_EQ(doc->GetTitle(), c.named ? QString(c.typed) : untitled);
        EXPECT_EQ(doc->IsModified(), !c.named);
        doc->SetModifiedFlag(false);
        Close(doc);
        if (!c.named)
            continue;
        // What was saved opens again, by what the file holds.
        auto* read = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(m_messages.texts.empty()) << m_messages.texts.front().toStdString();
        EXPECT_EQ(ShapeCount(*read), 2);
        EXPECT_EQ(read->GetPathName(), path);
        EXPECT_FALSE(read->IsModified());
        // Saved in place it stays what it is.
        AddLine(*read, 4);
        read->SetModifiedFlag(true);
        DialogSeen again;
        AnswerSaveDialog(again, {});
        Run(kCmdFileSave);
        EXPECT_FALSE(again.shown);
        EXPECT_TRUE(ReadAll(path).startsWith(c.start));
        Close(read);
        read = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(ShapeCount(*read), 3);
        Close(read);
    }
    EXPECT_TRUE(fake.RanAndGone());
}

// Save As onto the file the drawing itself was read from asks only whether
// to replace the file: the drawing being saved is no other window, and it
// stays open with its new content.
TEST_F(SaveDrawing, SaveAsOntoTheDrawingsOwnFileAsksNothingMoreAndKeepsIt)
{
    const QString path = m_dir.filePath("A.s55");
    {
        CSolvaneDoc* first = NewDrawingWithObjects();
        ASSERT_NE(first, nullptr);
        FileProblem problem;
        ASSERT_TRUE(m_app->m_writers.Of(FileFormat::S55)(*first, path, problem));
        first->SetModifiedFlag(false);
        Close(first);
    }
    auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    AddText(*doc);
    doc->SetModifiedFlag(true);
    m_messages.answers = {IDYES, IDYES};
    DialogSeen seen;
    AnswerSaveDialog(seen, Choose(path, "*.s55"));
    EXPECT_TRUE(m_app->SaveDrawing(*doc, true));
    ASSERT_TRUE(seen.shown);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.FirstLines()[0], LoadQString(248).section('\n', 0, 0).replace("%s", QDir::toNativeSeparators(path)));
    const std::vector<CDocument*>& open = m_app->GetDrawingTemplate()->GetDocuments();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front(), doc);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    Close(doc);
    auto* read = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(FirstText(*read), "Door");
}

// A drawing saved, in place or under a new name, is what its file holds:
// opening that file again brings the same window forward, with its undo
// history, rather than reading the file anew.
TEST_F(SaveDrawing, OpeningTheFileJustSavedKeepsTheWindowAndItsUndo)
{
    const QString path = m_dir.filePath("A.s55");
    {
        CSolvaneDoc* first = NewDrawingWithObjects();
        ASSERT_NE(first, nullptr);
        FileProblem problem;
        ASSERT_TRUE(m_app->m_writers.Of(FileFormat::S55)(*first, path, problem));
        first->SetModifiedFlag(false);
        Close(first);
    }
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Save As" : "Save");
        auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(doc, nullptr);
        CSolvaneView* view = m_app->GetMainFrame()->GetActiveDrawingView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetDocument(), doc);
        view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        view->OnKeyDown(VK_RIGHT, false);
        ASSERT_EQ(view->UndoHistory().GetUndoCount(), 1);
        const QString target = saveAs ? m_dir.filePath("B.s55") : path;
        DialogSeen seen;
        AnswerSaveDialog(seen, Choose(target, "*.s55"));
        Run(saveAs ? kCmdFileSaveAs : kCmdFileSave);
        ASSERT_EQ(seen.shown, saveAs);
        ASSERT_FALSE(doc->IsModified());
        ASSERT_EQ(doc->GetPathName(), target);
        EXPECT_EQ(m_app->OpenDocumentFile(target), doc);
        EXPECT_EQ(m_app->GetDrawingTemplate()->GetDocuments().size(), 1u);
        EXPECT_EQ(m_app->GetMainFrame()->GetActiveDrawingView(), view);
        EXPECT_EQ(view->UndoHistory().GetUndoCount(), 1);
        Close(doc);
    }
    EXPECT_TRUE(m_messages.texts.empty());
}

// Each file dialog starts where the user works, never in the folder the
// program happened to be started from: Open, Save As and Load Layer in
// the folder of the last file opened or saved (the user's documents
// folder before any), Save As of a saved drawing in its own folder,
// Export File in the ImageExportFolder setting (by default the pictures
// folder), else where the user last worked.
TEST_F(SaveDrawing, FileDialogsStartWhereTheUserWorksNotInTheWorkingFolder)
{
    QTemporaryDir started;
    QTemporaryDir home;
    ASSERT_TRUE(started.isValid() && home.isValid());
    const QString cwd = QDir::currentPath();
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    QDir(home.path()).mkdir("Documents");
    const QString documents = home.filePath("Documents");
    const QString work = m_dir.filePath("work");
    const QString exports = m_dir.filePath("exports");
    QDir(m_dir.path()).mkdir("work");
    QDir(m_dir.path()).mkdir("exports");

    // The folder the next dialog shows; it is cancelled, or given the
    // file to take.
    const auto startFolder = [&](UINT command, const QString& take = QString()) {
        QString folder = "(no dialog)";
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            folder = dialog->directory().absolutePath();
            if (take.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(take);
            static_cast<QDialog*>(dialog)->accept();
        });
        Run(command);
        return folder;
    };

    CSolvaneDoc* doc = NewDrawingWithObjects();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(startFolder(kCmdFileOpen), documents);
    EXPECT_EQ(startFolder(kCmdLoadLayer), documents);
    // No pictures folder: where the user works.
    EXPECT_EQ(startFolder(kCmdExportFile), documents);
    EXPECT_EQ(startFolder(kCmdFileSaveAs, work + "/plan.s55"), documents);
    ASSERT_EQ(doc->GetPathName(), work + "/plan.s55");
    EXPECT_EQ(startFolder(kCmdFileOpen), work);
    EXPECT_EQ(startFolder(kCmdLoadLayer), work);
    EXPECT_EQ(startFolder(kCmdExportFile), work);
    QDir(home.path()).mkdir("Pictures");
    EXPECT_EQ(startFolder(kCmdExportFile), home.filePath("Pictures"));
    WriteProfileString("Settings", "ImageExportFolder", exports);
    EXPECT_EQ(startFolder(kCmdExportFile), exports);
    // A saved drawing's Save As starts in its own folder; a new one where
    // the user last worked.
    CSolvaneDoc* other = NewDrawingWithObjects();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(startFolder(kCmdFileSaveAs, m_dir.filePath("top.s55")), work);
    EXPECT_EQ(startFolder(kCmdFileOpen), m_dir.path());
    m_app->GetDrawingTemplate()->GetFirstFrame(doc)->ActivateFrame();
    ASSERT_EQ(GetActiveDrawingDoc(), doc);
    EXPECT_EQ(startFolder(kCmdFileSaveAs), work);

    ASSERT_TRUE(QDir::setCurrent(cwd));
    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_TRUE(m_messages.texts.empty()) << m_messages.texts.front().toStdString();
}

// A .s55 or .vqd file keeps names in the system code page and in slots of
// their own: before such a save the names that would lose characters are
// named and a .vq60 save is offered. Cancel writes nothing, No writes as
// asked.
TEST_F(SaveDrawing, ASaveThatWouldLoseCharactersOfNamesSaysWhichAndOffersVq60)
{
    const struct {
        UiLanguage language;
        int codePage;
        const char* lost;   // a layer name the code page does not hold
        const char* kept;   // one it holds
    } cases[] = {
        {UiLanguage::English, CodePage::Western, "Walls \u58C1", "W\u00E4nde \u00D8"},
    };
    for (const auto& c : cases) {
        const InterfaceScope scope(c.language, c.codePage);
        SCOPED_TRACE(c.lost);
        CSolvaneDoc* doc = NewDrawingWithObjects();
        ASSERT_NE(doc, nullptr);
        doc->GetLayer(0)->m_name = c.lost;
        doc->AddLayer(c.kept);
        // Cut to the room the file has: a field's name over 30 bytes, a
        // report's over 63.
        const std::string longField = "Finish, supplier and order code";
        doc->SetFieldName(2, CString(longField));
        doc->SetFieldName(3, CString("Finish"));
        const std::string longReport(64, 'R');
        doc->AddReport(longReport.c_str());
        doc->AddReport("Rooms");
        for (const char* extension : {"s55", "vqd"}) {
            SCOPED_TRACE(extension);
            const QString base = m_dir.filePath(QStringLiteral("plan-%1").arg(extension));
            const QString path = base + QLatin1Char('.') + QLatin1String(extension);
            const QString pattern = QStringLiteral("*.") + QLatin1String(extension);

            // Cancel: the question names the three, and nothing is written.
            m_messages.texts.clear();
            m_messages.answers = {IDCANCEL};
            DialogSeen seen;
            AnswerSaveDialog(seen, Choose(base, pattern));
            Run(kCmdFileSaveAs);
            ASSERT_TRUE(seen.shown);
            ASSERT_EQ(m_messages.texts.size(), 1u);
            const QString asked = m_messages.texts.front();
            EXPECT_TRUE(asked.contains(LoadQString(kNotKeptLayerName).arg(QString::fromUtf8(c.lost))))
                << asked.toStdString();
            EXPECT_FALSE(asked.contains(QString::fromUtf8(c.kept))) << asked.toStdString();
            EXPECT_TRUE(asked.contains(LoadQString(kNotKeptFieldName).arg(QString::fromStdString(longField))));
            EXPECT_FALSE(asked.contains(LoadQString(kNotKeptFieldName).arg(QStringLiteral("Finish\n"))));
            EXPECT_TRUE(asked.contains(LoadQString(kNotKeptReportName).arg(QString::fromStdString(longReport))));
            EXPECT_FALSE(asked.contains(QStringLiteral("Rooms")));
            EXPECT_TRUE(asked.contains(QStringLiteral(".") + QLatin1String(extension)));
            EXPECT_FALSE(QFileInfo::exists(path));

            // No: written as asked, with what the file keeps of each name.
            m_messages.texts.clear();
            m_messages.answers = {IDNO};
            AnswerSaveDialog(seen, Choose(base, pattern));
            Run(kCmdFileSaveAs);
            EXPECT_EQ(m_messages.texts.size(), 1u);
            ASSERT_TRUE(QFileInfo::exists(path));
            EXPECT_EQ(doc->GetPathName(), FullDocumentPath(path));
        }
        doc->SetModifiedFlag(false);
    }
}

