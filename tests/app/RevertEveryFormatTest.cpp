// Revert reads the drawing again from its file by the reader of the file's
// own format: a .vq60 drawing comes back as its file holds it, as a .s55
// drawing does, edits gone, unmodified.

#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/DocTemplate.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/ModalDialog.h"

#include <QCoreApplication>

namespace {

// Builds a point in 16.16 fixed point from whole units, so P(10, 10) holds 655360 in each
// coordinate. Whole units must stay within -32768 to 32767 or the product overflows a 32-bit int.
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

// Serialises the drawing into memory so that two states can be compared byte for byte. The archive
// is closed before the bytes are detached, so that the array holds the whole drawing.
QByteArray Bytes(CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// Lists the points of the active layer's shapes in layer order, so a changed order shows up as
// well as a moved point.
std::vector<LongPoint> Ends(const CSolvaneDoc& doc)
{
    std::vector<LongPoint> ends;
    for (const CVQShape* shape : doc.GetActiveLayer()->m_shapes)
        for (int i = 0; i < shape->GetNumShapePoints(); ++i)
            ends.push_back(shape->GetShapePoint(i));
    return ends;
}

class RevertEveryFormat : public ::testing::Test {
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
        // TearDown runs even when an assertion in SetUp failed, so the program may be null here.
        if (m_app)
            m_app->CloseAllDocuments();
        m_app.reset();
    }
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

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<CSolvaneApp> m_app;
    // Being a member initialiser, this swaps the dialog runner before SetUp starts the program and
    // keeps the earlier one for TearDown.
    ModalDialogRunner m_oldRunner = SetModalDialogRunner({});
};

TEST_F(RevertEveryFormat, TheDrawingComesBackAsItsFileHoldsIt)
{
    struct Case {
        FileFormat format;
        const char* name;
    };
    for (const Case& c : {Case{FileFormat::VQ60, "plan.vq60"}, Case{FileFormat::S55, "plan.s55"}}) {
        SCOPED_TRACE(c.name);
        CSolvaneDoc* made = m_app->NewDrawing();
        ASSERT_NE(made, nullptr);
        for (int x : {10, 100, 200})
            AddLine(*made, x);
        const QString path = m_dir.filePath(QString::fromLatin1(c.name));
        FileProblem problem;
        ASSERT_TRUE(m_app->m_writers.Of(c.format)(*made, path, problem));
        made->SetModifiedFlag(false);
        m_app->GetDrawingTemplate()->CloseDocument(made);
        auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(doc, nullptr);
        // The reference is the reopened drawing, not the one written, so anything the format
        // itself changes on saving does not count against Revert.
        const QByteArray opened = Bytes(*doc);
        const std::vector<LongPoint> ends = Ends(*doc);
        // Three lines with two ends each.
        ASSERT_EQ(ends.size(), 6u);

        AddLine(*doc, 300);
        // Moving an old line as well as adding one means that dropping the new shape alone would
        // not pass.
        doc->GetActiveLayer()->m_shapes[0]->MoveBy(P(5, 5));
        doc->SetModifiedFlag();
        ASSERT_TRUE(Enabled(kCmdRevert));
        // The recorder is shared by both passes, so the count starts afresh for each format.
        m_messages.texts.clear();
        m_messages.answers = {IDOK};
        Run(kCmdRevert);
        EXPECT_EQ(m_messages.texts.size(), 1u) << "only the question";
        EXPECT_EQ(Ends(*doc), ends);
        EXPECT_EQ(Bytes(*doc), opened);
        EXPECT_FALSE(doc->IsModified());
        m_app->GetDrawingTemplate()->CloseDocument(doc);
    }
}

} // namespace
