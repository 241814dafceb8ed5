// Whatever the DXF and DWG import makes of a foreign drawing (every fixture
// of tests/fixtures/dxf and, where the DWG reader is installed,
// tests/fixtures/dwg) is an object the program can read back: on every
// layer Copy and Paste, Duplicate, Undo and Redo give the drawing they
// should, and the drawing saved in every format the program writes opens
// again, without a message.

#include "AppTestSupport.h"

#include "app/DrawingReaders.h"
#include "app/DrawingWriters.h"
#include "app/HostAppServicesEx.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/DwgReader.h"
#include "formats/dxf/DwgWriter.h"
#include "formats/dxf/OpenDWGio.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQShape.h"
#include "platform/DocTemplate.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "support/TestPaths.h"
#include "view/SolvaneView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cctype>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

bool DwgReaderInstalled()
{
    static const bool ready = [] {
        const DwgReaderSetup setup = FindDwgReader();
        return !setup.node.isEmpty()
               && QFileInfo::exists(setup.folder + "/node_modules/@mlightcad/libredwg-web/package.json");
    }();
    return ready;
}

bool DwgWriterInstalled()
{
    static const bool ready = [] {
        const DwgWriterSetup setup = FindDwgWriter();
        return DwgReaderInstalled() && !setup.node.isEmpty()
               && QFileInfo::exists(setup.folder + "/node_modules/@node-projects/acad-ts/package.json");
    }();
    return ready;
}

std::vector<std::string> Fixtures()
{
    std::vector<std::string> out;
    for (const char* folder : {"dxf", "dwg"}) {
        const QDir dir(FixturePath(QString::fromLatin1(folder)));
        for (const QString& name : dir.entryList({QStringLiteral("*.dxf"), QStringLiteral("*.dwg")}, QDir::Files,
                                                 QDir::Name))
            out.push_back(std::string(folder) + "/" + name.toStdString());
    }
    return out;
}

// What each layer holds, as kinds in order: what a reopened drawing must
// hold again.
std::vector<std::vector<std::string>> Kinds(const CSolvaneDoc& doc)
{
    std::vector<std::vector<std::string>> out;
    for (const CLayer* layer : doc.Layers()) {
        std::vector<std::string>& kinds = out.emplace_back();
        for (const CVQShape* shape : layer->m_shapes)
            kinds.push_back(typeid(*shape).name());
    }
    return out;
}

int Objects(const CSolvaneDoc& doc)
{
    int n = 0;
    for (const CLayer* layer : doc.Layers())
        n += layer->m_shapes.GetSize();
    return n;
}

QByteArray ArchiveBytes(CSolvaneDoc& doc)
{
    CMemFile file;
    doc.WriteArchiveFile(file);
    return file.Detach();
}

class ImportedDrawing : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetInterfaceLanguage(UiLanguage::English);
        m_app = StartApp({}, 2, [](CSolvaneApp& app) {
            app.m_readers = DefaultDrawingReaders();
            // Millimetres, 1000 to the metre, at a scale that fits the drawing.
            app.m_readers.askImportUnits = [](CSolvaneDoc& doc, double& units, bool& metric) {
                doc.SetUnitCode(0);
                doc.SetEnglishUnits(0);
                doc.SetActiveLayerIndex(0);
                doc.GetLayer(0)->m_scaleIndex = kMetricScaleLast;
                units = 1000.0;
                metric = true;
                return true;
            };
            // Each kind left out is passed over without a dialog.
            app.m_readers.importDxfOrDwg = [](CSolvaneDoc& document, const QString& path, FileFormat format,
                                              const DrawingReaders::UnitsQuestion& askUnits, FileProblem& problem) {
                CHostAppServicesEx host(kReadingDxf);
                host.m_answerReport = [](const QString&) { return DwgImportHost::UnsupportedAnswer::Continue; };
                if (format == FileFormat::DWG)
                    return ImportDwgFile(document, path, 0.0, false, host, problem, nullptr, askUnits);
                return ImportDxfFile(document, path, 0.0, false, host, problem, askUnits);
            };
        });
        ASSERT_TRUE(m_app);
    }
    void TearDown() override
    {
        if (m_app)
            m_app->CloseAllDocuments();
        m_app.reset();
    }
    void Run(UINT command)
    {
        m_app->GetRouter().Execute(command);
        QCoreApplication::processEvents();
    }
    void MakeActive(CSolvaneDoc& doc, int index)
    {
        doc.SetActiveLayerIndex(index);
        doc.UpdateAllViews(nullptr, kHintActiveLayer, doc.GetLayer(index));
        QCoreApplication::processEvents();
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_P(ImportedDrawing, SurvivesEditingUndoAndEverySave)
{
    const QString source = FixturePath(QString::fromStdString(GetParam()));
    if (source.endsWith(QLatin1String(".dwg")) && !DwgReaderInstalled())
        GTEST_SKIP() << "Node.js or the DWG reader (tools/dwg/node_modules) is not installed here";
    auto* doc = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(source));
    ASSERT_NE(doc, nullptr) << (m_messages.texts.empty() ? std::string() : m_messages.texts.back().toStdString());
    ASSERT_GT(Objects(*doc), 0);
    m_messages.texts.clear();

    // Every layer's objects, copied and pasted, duplicated, undone and redone.
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        const int held = doc->GetLayer(i)->m_shapes.GetSize();
        if (held == 0)
            continue;
        SCOPED_TRACE("layer " + doc->GetLayer(i)->m_name);
        MakeActive(*doc, i);
        const QByteArray before = ArchiveBytes(*doc);
        for (const UINT command : {kCmdEditPaste, kCmdDuplicate}) {
            SCOPED_TRACE(command == kCmdEditPaste ? "Copy and Paste" : "Duplicate");
            Run(kCmdSelectAll);
            ASSERT_EQ(int(m_app->GetMainFrame()->GetActiveDrawingView()->GetSelection().size()), held);
            if (command == kCmdEditPaste)
                Run(kCmdEditCopy);
            Run(command);
            EXPECT_EQ(doc->GetLayer(i)->m_shapes.GetSize(), 2 * held);
            const QByteArray made = ArchiveBytes(*doc);
            Run(kCmdEditUndo);
            EXPECT_EQ(ArchiveBytes(*doc), before);
            Run(kCmdEditRedo);
            EXPECT_EQ(ArchiveBytes(*doc), made);
            Run(kCmdEditUndo);
            EXPECT_EQ(ArchiveBytes(*doc), before);
        }
        EXPECT_EQ(m_messages.texts, std::vector<QString>{});
        m_messages.texts.clear();
    }
    MakeActive(*doc, 0);

    // Saved in every format the program writes, and opened again.
    const auto kinds = Kinds(*doc);
    const DrawingWriters writers = DefaultDrawingWriters();
    struct Save {
        const char* name;
        std::function<bool(CSolvaneDoc&, const QString&, FileProblem&)> write;
        bool keepsKinds;   // the program's own formats give the same kinds back
    };
    std::vector<Save> saves = {
        {"drawing.slf",
         [](CSolvaneDoc& d, const QString& path, FileProblem&) {
             CMemFile file;
             d.WriteArchiveFile(file);
             return !WriteFile(path, file.Detach()).isEmpty();
         },
         true},
        {"drawing.sls", writers.Of(FileFormat::Stationery), true},
        {"drawing.s55", writers.Of(FileFormat::S55), false},
        {"drawing.vqd", writers.Of(FileFormat::VQD), false},
        {"drawing.vq60", writers.Of(FileFormat::VQ60), false},
        {"drawing.dxf", writers.Of(FileFormat::DXF), false},
    };
    if (DwgWriterInstalled())
        saves.push_back({"drawing.dwg", writers.Of(FileFormat::DWG), false});
    for (const Save& save : saves) {
        SCOPED_TRACE(save.name);
        const QString path = m_dir.filePath(QString::fromLatin1(save.name));
        FileProblem problem;
        ASSERT_TRUE(save.write(*doc, path, problem)) << FileProblemText(FileAction::Save, path, problem).toStdString();
        m_messages.texts.clear();
        auto* back = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_NE(back, nullptr) << (m_messages.texts.empty() ? std::string() : m_messages.texts.back().toStdString());
        EXPECT_EQ(m_messages.texts, std::vector<QString>{});
        EXPECT_GT(Objects(*back), 0);
        if (save.keepsKinds) {
            EXPECT_EQ(Kinds(*back), kinds);
        }
        m_app->GetDrawingTemplate()->CloseDocument(back);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImportedDrawing, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 c = (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
                             return name;
                         });

} // namespace
