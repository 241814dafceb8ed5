// Groups nested as deeply as the program holds them: every kind of drawing
// file holding them opens, and the drawing can be cleared and the clearing
// undone; one level deeper is refused on opening with the cause named, by
// Group when it would make it, and by every writer before it writes.

#include "AppTestSupport.h"

#include "app/DrawingWriters.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "ids/CommandIds.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "platform/File.h"
#include "platform/NestingLimits.h"
#include "platform/DocTemplate.h"
#include "view/SolvaneView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// A line inside levels groups, each holding the next.
CVQShape* Nested(int levels, int x = 0)
{
    CVQShape* shape = new CVQLineShape(LongPoint{x << 16, 0}, LongPoint{(x + 10) << 16, 5 << 16}, 0);
    shape->UpdateExtents();
    for (int i = 0; i < levels; ++i) {
        auto* group = new CVQGroupShape(shape);
        group->UpdateExtents();
        group->SetDatumCode(CVQShape::kDatumDefault);
        shape = group;
    }
    return shape;
}

void Fill(CSolvaneDoc& doc, int levels)
{
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    doc.GetLayer(0)->m_shapes.Add(Nested(levels));
}

int DeepestNesting(const CSolvaneDoc& doc)
{
    int deepest = 0;
    for (const CLayer* layer : doc.Layers())
        for (const CVQShape* shape : layer->m_shapes)
            deepest = std::max(deepest, GroupNesting(*shape, kMaxGroupNesting + 10));
    return deepest;
}

// The file kinds that hold groups, written as the program writes them but
// without the check of the writers of files, so that a file too deep can
// be made.
struct FileKind {
    const char* name;
    std::function<void(CSolvaneDoc&, CFile&)> write;
};

const std::vector<FileKind>& FileKinds()
{
    static const std::vector<FileKind> kinds = {
        {"deep.s55", [](CSolvaneDoc& doc, CFile& file) { WriteS55(doc, file); }},
        {"deep.vq60", [](CSolvaneDoc& doc, CFile& file) { WriteVQ60(doc, file); }},
        {"deep.vqd", [](CSolvaneDoc& doc, CFile& file) { WriteVQD(doc, file); }},
        {"deep.slf", [](CSolvaneDoc& doc, CFile& file) { doc.WriteArchiveFile(file); }},
        {"deep.sls", [](CSolvaneDoc& doc, CFile& file) { doc.WriteArchiveFile(file); }},
    };
    return kinds;
}

class DeepGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetInterfaceLanguage(UiLanguage::English);
        m_app = StartApp();
        ASSERT_TRUE(m_app);
    }
    void TearDown() override
    {
        if (m_app)
            m_app->CloseAllDocuments();
        m_app.reset();
    }

    QString Write(const FileKind& kind, int levels)
    {
        CSolvaneDoc doc;
        Fill(doc, levels);
        CMemFile file;
        kind.write(doc, file);
        return WriteFile(m_dir.filePath(kind.name), file.Detach());
    }
    void Run(UINT command)
    {
        m_app->GetRouter().Execute(command);
        QCoreApplication::processEvents();
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<CSolvaneApp> m_app;
};

// The repro of a drawing whose groups nest as deeply as a reader takes:
// Select All, Clear and Undo give the drawing back, from every kind of
// file. One level more is refused with the cause.
TEST_F(DeepGroups, TheDeepestGroupsOpenAndUndoAndOneLevelMoreIsRefused)
{
    for (const FileKind& kind : FileKinds()) {
        SCOPED_TRACE(kind.name);
        m_messages.texts.clear();
        auto* doc = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(Write(kind, kMaxGroupNesting)));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(m_messages.texts.empty());
        EXPECT_EQ(DeepestNesting(*doc), kMaxGroupNesting);
        Run(kCmdSelectAll);
        Run(kCmdEditClear);
        EXPECT_EQ(doc->GetLayer(0)->m_shapes.GetSize(), 0);
        Run(kCmdEditUndo);
        ASSERT_EQ(doc->GetLayer(0)->m_shapes.GetSize(), 1);
        EXPECT_EQ(DeepestNesting(*doc), kMaxGroupNesting);
        EXPECT_TRUE(m_messages.texts.empty());
        m_app->CloseAllDocuments();

        EXPECT_EQ(m_app->OpenDocumentFile(Write(kind, kMaxGroupNesting + 1)), nullptr);
        EXPECT_EQ(m_messages.texts,
                  std::vector<QString>{QString("Failed to open document.\n\"%1\" holds groups nested more than %2 deep, "
                                               "deeper than Solvane can hold.")
                                           .arg(kind.name)
                                           .arg(kMaxGroupNesting)});
        EXPECT_EQ(m_app->GetDrawingTemplate()->GetDocuments().size(), 0u);
    }
}

// No writer writes a drawing no reader would take back: the save says why
// and leaves the file that was there alone; one level less is written and
// opens again.
TEST_F(DeepGroups, NoWriterWritesGroupsNestedTooDeep)
{
    const DrawingWriters writers = DefaultDrawingWriters();
    struct Case {
        SaveKind kind;
        const char* name;
    };
    for (const Case c : {Case{SaveKind::S55, "plan.s55"}, Case{SaveKind::VQ60, "plan.vq60"},
                         Case{SaveKind::VQD, "plan.vqd"}, Case{SaveKind::Stationery, "plan.sls"}}) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(m_dir.filePath(c.name), "what was there");
        CSolvaneDoc tooDeep;
        Fill(tooDeep, kMaxGroupNesting + 1);
        FileProblem problem;
        EXPECT_FALSE(writers.Of(c.kind)(tooDeep, path, problem));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::NestedTooDeep);
        EXPECT_EQ(FileProblemText(FileAction::Save, path, problem),
                  QString("\"%1\" was not written: the drawing holds groups nested more than %2 deep, and Solvane "
                          "could not open it again.")
                      .arg(c.name)
                      .arg(kMaxGroupNesting));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("what was there"));
        kept.close();
        EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files).size(), 1);

        CSolvaneDoc deepest;
        Fill(deepest, kMaxGroupNesting);
        EXPECT_TRUE(writers.Of(c.kind)(deepest, path, problem));
        m_messages.texts.clear();
        auto* back = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(DeepestNesting(*back), kMaxGroupNesting);
        m_app->CloseAllDocuments();
        QFile::remove(path);
    }
}

// Group refuses to put the deepest groups into one more, and says why; a
// group as deep as the limit is made.
TEST_F(DeepGroups, GroupMakesNoGroupDeeperThanTheLimit)
{
    CSolvaneDoc* doc = m_app->NewDrawing();
    ASSERT_NE(doc, nullptr);
    doc->AddShape(Nested(kMaxGroupNesting, 0));
    doc->AddShape(Nested(3, 20));
    doc->SetModifiedFlag(false);
    Run(kCmdSelectAll);
    m_messages.texts.clear();
    Run(kCmdGroup);
    EXPECT_EQ(m_messages.texts,
              std::vector<QString>{
                  QString("The objects cannot be grouped: groups nest at most %1 deep.").arg(kMaxGroupNesting)});
    EXPECT_EQ(doc->GetLayer(0)->m_shapes.GetSize(), 2);
    EXPECT_FALSE(doc->IsModified());

    CSolvaneDoc* other = m_app->NewDrawing();
    ASSERT_NE(other, nullptr);
    other->AddShape(Nested(kMaxGroupNesting - 1, 0));
    other->AddShape(Nested(3, 20));
    Run(kCmdSelectAll);
    m_messages.texts.clear();
    Run(kCmdGroup);
    EXPECT_TRUE(m_messages.texts.empty());
    ASSERT_EQ(other->GetLayer(0)->m_shapes.GetSize(), 1);
    EXPECT_EQ(DeepestNesting(*other), kMaxGroupNesting);
}

} // namespace
