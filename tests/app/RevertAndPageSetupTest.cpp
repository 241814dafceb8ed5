// Revert reads the drawing's file again after asking, and leaves the
// drawing as it is when the question is cancelled, when the file is gone or
// when it can no longer be read; Page Setup takes the page the dialog
// chose into the drawing's printer settings and page size, and a cancelled
// dialog changes nothing.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQLineShape.h"
#include "model/VQText.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/DocTemplate.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/ModalDialog.h"
#include "view/SolvaneView.h"
#include "view/commands/ViewEditor.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QTest>

namespace {

LongPoint P(int x, int y)
{
    return LongPoint{x * 65536, y * 65536};
}

void AddLine(CSolvaneDoc& doc, int x)
{
    auto* line = new CVQLineShape(P(x, 10), P(x + 40, 30), 0);
    line->UpdateExtents();
    doc.AddShape(line);
}

class DrawingFileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = StartApp();
        ASSERT_NE(m_app, nullptr);
    }
    void TearDown() override
    {
        SetModalDialogRunner(m_oldRunner);
        if (m_app)
            m_app->CloseAllDocuments();
        m_app.reset();
    }

    // A drawing of three lines written to plan.s55 and opened from there.
    CSolvaneDoc* OpenSavedDrawing()
    {
        CSolvaneDoc* made = m_app->NewDrawing();
        EXPECT_NE(made, nullptr);
        for (int x : {10, 100, 200})
            AddLine(*made, x);
        m_path = m_dir.filePath("plan.s55");
        FileProblem problem;
        EXPECT_TRUE(m_app->m_writers.Of(FileFormat::S55)(*made, m_path, problem));
        made->SetModifiedFlag(false);
        m_app->GetDrawingTemplate()->CloseDocument(made);
        auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(m_path));
        EXPECT_NE(doc, nullptr);
        if (doc)
            m_saved = Bytes(*doc);
        return doc;
    }
    static QByteArray Bytes(CSolvaneDoc& doc)
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
        return file.Detach();
    }
    static int Objects(const CSolvaneDoc& doc) { return doc.GetActiveLayer()->m_shapes.GetSize(); }
    bool Enabled(UINT id)
    {
        CCmdUI ui(id);
        m_app->GetRouter().RouteUpdate(ui);
        return ui.m_bEnabled;
    }
    void Run(UINT id)
    {
        m_app->GetRouter().Execute(id);
        QCoreApplication::processEvents();
    }
    CSolvaneView* View() { return m_app->GetMainFrame()->GetActiveDrawingView(); }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<CSolvaneApp> m_app;
    QString m_path;
    QByteArray m_saved;
    ModalDialogRunner m_oldRunner = SetModalDialogRunner({});
};

// Revert is offered for a modified drawing with a file; OK brings back the
// file's drawing whole, unmodified; Cancel leaves the edits.
TEST_F(DrawingFileCommands, RevertAsksThenReadsTheFileAgain)
{
    CSolvaneDoc* doc = OpenSavedDrawing();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Enabled(kCmdRevert)) << "nothing to revert";
    AddLine(*doc, 300);
    doc->GetActiveLayer()->m_shapes[0]->MoveBy(P(5, 5));
    doc->SetModifiedFlag();
    ASSERT_TRUE(Enabled(kCmdRevert));
    const QByteArray edited = Bytes(*doc);

    m_messages.answers = {IDCANCEL};
    Run(kCmdRevert);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    const QString question = LoadQString(kRevertQuestion);
    EXPECT_TRUE(m_messages.texts[0].startsWith(question.left(question.indexOf(QLatin1Char('"')))))
        << m_messages.texts[0].toStdString();
    EXPECT_TRUE(m_messages.texts[0].contains(doc->GetTitle()));
    EXPECT_EQ(m_messages.types[0] & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(Bytes(*doc), edited);
    EXPECT_TRUE(doc->IsModified());

    m_messages.answers = {IDOK};
    View()->Services().SelectShape(doc->GetActiveLayer()->m_shapes[1], false, false);
    Run(kCmdRevert);
    EXPECT_EQ(m_messages.texts.size(), 2u);
    EXPECT_EQ(Bytes(*doc), m_saved);
    EXPECT_EQ(Objects(*doc), 3);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(View()->GetSelection().empty()) << "the selection named objects that are gone";
    EXPECT_FALSE(Enabled(kCmdRevert));
}

// A file deleted or damaged since: the drawing stays as it is, with a
// message naming the cause.
TEST_F(DrawingFileCommands, RevertWithoutAReadableFileKeepsTheDrawing)
{
    CSolvaneDoc* doc = OpenSavedDrawing();
    ASSERT_NE(doc, nullptr);
    AddLine(*doc, 300);
    doc->SetModifiedFlag();
    const QByteArray edited = Bytes(*doc);

    // Damaged: cut short after its header.
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(300));
    file.close();
    m_messages.answers = {IDOK};
    Run(kCmdRevert);
    ASSERT_EQ(m_messages.texts.size(), 2u);
    EXPECT_TRUE(m_messages.texts[1].startsWith(LoadQString(kFailedToOpen))) << m_messages.texts[1].toStdString();
    EXPECT_EQ(Bytes(*doc), edited);
    EXPECT_TRUE(doc->IsModified());

    // Gone: said before any question.
    ASSERT_TRUE(QFile::remove(m_path));
    m_messages.texts.clear();
    Run(kCmdRevert);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    const QString notFound = LoadQString(kRevertNotFound);
    EXPECT_TRUE(m_messages.texts[0].startsWith(notFound.left(notFound.indexOf(QLatin1Char('%')))))
        << m_messages.texts[0].toStdString();
    EXPECT_EQ(Bytes(*doc), edited);
}

// A file of each kind damaged since it was opened: Revert says so once,
// naming the cause as opening the file says it (damaged at its byte), and
// the drawing stays as it is.
TEST_F(DrawingFileCommands, RevertOfAFileDamagedSinceSaysItsCauseOnce)
{
    const struct {
        const char* name;
        FileFormat writer;
    } cases[] = {{"plan.s55", FileFormat::S55}, {"plan.vq60", FileFormat::VQ60}, {"plan.slf", FileFormat::Stationery}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QString::fromLatin1(c.name));
        CSolvaneDoc* made = m_app->NewDrawing();
        ASSERT_NE(made, nullptr);
        for (int x : {10, 100, 200})
            AddLine(*made, x);
        FileProblem problem;
        ASSERT_TRUE(m_app->m_writers.Of(c.writer)(*made, path, problem));
        made->SetModifiedFlag(false);
        m_app->GetDrawingTemplate()->CloseDocument(made);
        auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(doc, nullptr);
        AddLine(*doc, 300);
        doc->SetModifiedFlag();
        const QByteArray edited = Bytes(*doc);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
        file.close();
        // What opening the damaged file says.
        ASSERT_TRUE(QFile::copy(path, m_dir.filePath(QStringLiteral("copy-") + c.name)));
        m_messages.texts.clear();
        EXPECT_EQ(m_app->OpenDocumentFile(m_dir.filePath(QStringLiteral("copy-") + c.name)), nullptr);
        ASSERT_EQ(m_messages.texts.size(), 1u);
        const QString opening = m_messages.texts[0];
        EXPECT_TRUE(opening.contains(QStringLiteral("damaged"))) << opening.toStdString();

        m_messages.texts.clear();
        m_messages.answers = {IDOK};
        Run(kCmdRevert);
        ASSERT_EQ(m_messages.texts.size(), 2u);
        QString said = opening;
        said.replace(QStringLiteral("copy-"), QString());
        EXPECT_EQ(m_messages.texts[1], said);
        EXPECT_EQ(Bytes(*doc), edited);
        EXPECT_TRUE(doc->IsModified());
        doc->SetModifiedFlag(false);
        m_app->GetDrawingTemplate()->CloseDocument(doc);
    }
}

// A text being typed in place when the drawing is reverted: the edit does
// not outlive the text it was typing into.
TEST_F(DrawingFileCommands, RevertWhileTypingEndsTheEdit)
{
    CSolvaneDoc* doc = OpenSavedDrawing();
    ASSERT_NE(doc, nullptr);
    auto* text = new CVQText(CVQText::kAutoResize);
    CStyledTextStyle style;
    SetFaceName(style.m_font, "Arial");
    style.m_font.lfHeight = -24;
    text->GetBody().AppendChars("Door", 4, style);
    const LongRect box{P(50, 200).x, P(50, 200).y, P(150, 230).x, P(150, 230).y};
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, box.GetCorner(i));
    text->UpdateExtents();
    doc->AddShape(text);
    doc->SetModifiedFlag();
    View()->Services().BeginTextEdit(text);
    QTest::keyClicks(View(), "way");
    ASSERT_TRUE(View()->Editor().IsEditingText());

    m_messages.answers = {IDOK};
    Run(kCmdRevert);
    EXPECT_FALSE(View()->Editor().IsEditingText());
    EXPECT_EQ(Bytes(*doc), m_saved);
    // The view goes on: typing now reaches no text.
    QTest::keyClicks(View(), "x");
    EXPECT_EQ(Bytes(*doc), m_saved);
}

// Page Setup: the chosen page becomes the drawing's printer settings and
// page size, marked modified; cancelled, nothing changes.
TEST_F(DrawingFileCommands, PageSetupTakesTheChosenPage)
{
    CSolvaneDoc* doc = m_app->NewDrawing();
    ASSERT_NE(doc, nullptr);
    AddLine(*doc, 10);
    ASSERT_TRUE(Enabled(kCmdPageSetup));
    doc->SetModifiedFlag(false);
    const QByteArray before = Bytes(*doc);

    int shown = 0;
    bool accept = false;
    SetModalDialogRunner([&](QDialog& dialog) {
        auto* setup = dynamic_cast<QPageSetupDialog*>(&dialog);
        if (!setup)
            return int(QDialog::Rejected);
        ++shown;
        setup->printer()->setPageSize(QPageSize(QPageSize::Letter));
        setup->printer()->setPageOrientation(QPageLayout::Landscape);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    Run(kCmdPageSetup);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Bytes(*doc), before);
    EXPECT_FALSE(doc->IsModified());

    accept = true;
    Run(kCmdPageSetup);
    EXPECT_EQ(shown, 2);
    const CPrinterSettings& settings = doc->PrinterSettings();
    EXPECT_EQ(settings.GetOrientation(), CPrinterSettings::kLandscape);
    EXPECT_EQ(settings.GetPaperWidth(), 2159);
    EXPECT_EQ(settings.GetPaperLength(), 2794);
    int width = 0;
    int height = 0;
    doc->GetPrintablePageSize(width, height);
    EXPECT_EQ(doc->PageWidth(), width);
    EXPECT_EQ(doc->PageHeight(), height);
    EXPECT_GT(doc->PageWidth(), doc->PageHeight()) << "a landscape page";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Objects(*doc), 1);

    // The next setup opens on what was chosen.
    QPageLayout::Orientation seen = QPageLayout::Portrait;
    SetModalDialogRunner([&](QDialog& dialog) {
        if (auto* setup = dynamic_cast<QPageSetupDialog*>(&dialog))
            seen = setup->printer()->pageLayout().orientation();
        return int(QDialog::Rejected);
    });
    Run(kCmdPageSetup);
    EXPECT_EQ(seen, QPageLayout::Landscape);

    // Without a drawing there is nothing to set up.
    m_app->CloseAllDocuments();
    EXPECT_FALSE(Enabled(kCmdPageSetup));
}

}  // namespace
