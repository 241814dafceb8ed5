// The DWG and DXF import as the user meets it: the progress dialog and the
// meter behind it, the DWG Units dialog, and opening .dxf and .dwg files
// (the units asked, the drawing imported with the progress dialog up, Cancel
// there closing the new drawing without a word, a .dwg refused before any
// dialog).

#include "AppTestSupport.h"

#include "app/AppSettings.h"
#include "app/BadDWGObjectDlg.h"
#include "app/DWGUnitsDlg.h"
#include "app/DrawingReaders.h"
#include "app/HostAppServicesEx.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/DwgReader.h"
#include "platform/DocTemplate.h"
#include "render/Mapper.h"
#include "support/TestPaths.h"
#include "view/SolvaneView.h"
#include "widgets/ProgressDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

TEST(ProgressDialog, PercentFollowsThePositionAndStartsOver)
{
    EXPECT_EQ(CProgressDlg::PercentText(0, 100, 150), QStringLiteral("50%"));
    EXPECT_EQ(CProgressDlg::PercentText(0, 100, 100), QStringLiteral("100%"));
    EXPECT_EQ(CProgressDlg::PercentText(0, 100, 0), QStringLiteral("0%"));
    EXPECT_EQ(CProgressDlg::PercentText(0, 200, 101), QStringLiteral("50%"));
    EXPECT_EQ(CProgressDlg::PercentText(10, 20, 15), QStringLiteral("50%"));

    SetInterfaceLanguage(UiLanguage::English);
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reading DXF File"));
    dialog.SetRange(0, 4);
    dialog.SetStep(1);
    dialog.SetPos(0);
    for (int i = 0; i < 3; ++i)
        dialog.StepIt();
    EXPECT_EQ(dialog.PercentLabel()->text(), QStringLiteral("75%"));
    EXPECT_EQ(dialog.Bar()->value(), 3);
    dialog.StepIt();
    dialog.StepIt();
    // Past the end the bar starts over.
    EXPECT_EQ(dialog.Bar()->value(), 1);
    dialog.DestroyWindow();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressDialog, CancelIsAFlagReportedOncePerPoll)
{
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.CancelButton()->click();
    dialog.CancelButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.CheckCancelButton());
    EXPECT_FALSE(dialog.CheckCancelButton());
    // Escape and the close box cancel too; Enter does not close it.
    dialog.reject();
    EXPECT_TRUE(dialog.CheckCancelButton());
    dialog.close();
    EXPECT_TRUE(dialog.CheckCancelButton());
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.CheckCancelButton());
}

TEST(ProgressDialog, TheOwnerIsDisabledWhileItIsUp)
{
    QWidget owner;
    {
        CProgressDlg dialog;
        ASSERT_TRUE(dialog.Create(&owner));
        EXPECT_FALSE(owner.isEnabled());
        dialog.DestroyWindow();
        EXPECT_TRUE(owner.isEnabled());
        ASSERT_TRUE(dialog.Create(&owner));
        EXPECT_FALSE(owner.isEnabled());
    }
    // Destroyed while up: the owner is enabled again.
    EXPECT_TRUE(owner.isEnabled());
    // An owner disabled before stays disabled.
    owner.setEnabled(false);
    {
        CProgressDlg dialog;
        ASSERT_TRUE(dialog.Create(&owner));
        dialog.DestroyWindow();
    }
    EXPECT_FALSE(owner.isEnabled());
}

TEST(ProgressMeter, LimitsStartAndCancel)
{
    CProgressMeter meter(1166);
    // Without a window, steps and stop do nothing.
    EXPECT_NO_THROW(meter.MeterProgress());
    meter.Stop();
    meter.SetLimit(0);
    EXPECT_EQ(meter.Limit(), 1);
    meter.SetLimit(40);
    EXPECT_FALSE(meter.IsWindowShown());
    meter.Start();
    EXPECT_TRUE(meter.IsWindowShown());
    EXPECT_EQ(meter.Bar()->maximum(), 40);
    meter.MeterProgress();
    EXPECT_EQ(meter.Bar()->value(), 1);
    meter.CancelButton()->click();
    EXPECT_THROW(meter.MeterProgress(), cad::UserBreak);
    meter.Stop();
    EXPECT_FALSE(meter.IsWindowShown());
    // A new run starts at once, without the old cancel.
    meter.Start();
    EXPECT_NO_THROW(meter.MeterProgress());
    meter.Stop();
}

class DwgUnitsDialog : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
    MessageRecorder m_messages;
};

TEST_F(DwgUnitsDialog, PresetsFollowTheDrawingsUnits)
{
    CSolvaneDoc english;
    english.SetEnglishUnits(1);
    CDWGUnitsDlg a(english);
    EXPECT_EQ(a.m_pCount->text(), QStringLiteral("12"));
    EXPECT_TRUE(a.m_pPerFoot->isChecked());
    EXPECT_EQ(a.windowTitle(), QStringLiteral("DWG Units"));
    CSolvaneDoc metric;
    metric.SetEnglishUnits(0);
    CDWGUnitsDlg b(metric);
    EXPECT_EQ(b.m_pCount->text(), QStringLiteral("1000"));
    EXPECT_TRUE(b.m_pPerMetre->isChecked());
}

TEST_F(DwgUnitsDialog, SwitchingChangesOnlyThePresets)
{
    CSolvaneDoc doc;
    doc.SetEnglishUnits(1);
    CDWGUnitsDlg dialog(doc);
    dialog.m_pCount->setText(QStringLiteral("25.4"));
    dialog.m_pPerMetre->click();
    EXPECT_EQ(dialog.m_pCount->text(), QStringLiteral("25.4"));
    ASSERT_TRUE(dialog.SaveData());
    EXPECT_DOUBLE_EQ(dialog.GetUnitCount(), 25.4);
    EXPECT_TRUE(dialog.IsMetric());
    dialog.m_pCount->setText(QStringLiteral("  1000 "));
    dialog.m_pPerFoot->click();
    EXPECT_EQ(dialog.m_pCount->text(), QStringLiteral("12"));
    dialog.m_pPerMetre->click();
    EXPECT_EQ(dialog.m_pCount->text(), QStringLiteral("1000"));
    EXPECT_TRUE(m_messages.texts.empty());
}

// A unit the file declares is the dialog's proposal, and both presets count
// that unit: metres are 1 per metre and 0.3048 per foot.
TEST_F(DwgUnitsDialog, ADeclaredUnitIsProposedInBothPresets)
{
    CSolvaneDoc doc;
    doc.SetEnglishUnits(1);
    CDWGUnitsDlg metres(doc, nullptr, CDWGUnitsDlg::Preset{1.0, true});
    EXPECT_EQ(metres.m_pCount->text(), QStringLiteral("1"));
    EXPECT_TRUE(metres.m_pPerMetre->isChecked());
    metres.m_pPerFoot->click();
    EXPECT_EQ(metres.m_pCount->text(), QStringLiteral("0.3048"));
    metres.m_pPerMetre->click();
    EXPECT_EQ(metres.m_pCount->text(), QStringLiteral("1"));
    ASSERT_TRUE(metres.SaveData());
    EXPECT_DOUBLE_EQ(metres.GetUnitCount(), 1.0);
    EXPECT_TRUE(metres.IsMetric());

    CDWGUnitsDlg inches(doc, nullptr, CDWGUnitsDlg::Preset{12.0, false});
    EXPECT_EQ(inches.m_pCount->text(), QStringLiteral("12"));
    EXPECT_TRUE(inches.m_pPerFoot->isChecked());
    inches.m_pPerMetre->click();
    EXPECT_EQ(inches.m_pCount->text(), QStringLiteral("39.3700787401575"));
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(DwgUnitsDialog, RefusesWhatIsNoPositiveNumber)
{
    CSolvaneDoc doc;
    CDWGUnitsDlg dialog(doc);
    const struct {
        const char* text;
        UINT message;
    } cases[] = {{"0", 41210}, {"-5", 41210}, {"abc", 61713}, {"12 feet", 61713}, {"", 61713}};
    for (const auto& c : cases) {
        m_messages.texts.clear();
        dialog.m_pCount->setText(QString::fromLatin1(c.text));
        EXPECT_FALSE(dialog.SaveData()) << c.text;
        EXPECT_TRUE(m_messages.Shown(c.message)) << c.text;
    }
    dialog.m_pCount->setText(QStringLiteral("\t304.8 "));
    EXPECT_TRUE(dialog.SaveData());
    EXPECT_DOUBLE_EQ(dialog.GetUnitCount(), 304.8);
}

// A DXF file of n lines on two layers.
QByteArray Lines(int n)
{
    QByteArray out = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n"
                     "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        out += "0\nLINE\n8\n";
        out += (i % 2) ? "WALLS" : "0";
        out += "\n10\n0\n20\n" + QByteArray::number(i % 100) + "\n11\n50\n21\n" + QByteArray::number(i % 100) + "\n";
    }
    out += "0\nENDSEC\n0\nEOF\n";
    return out;
}

class DxfOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetInterfaceLanguage(UiLanguage::English);
        m_app = StartApp({}, 2, [this](CSolvaneApp& app) {
            app.m_readers = DefaultDrawingReaders();
            // The two dialogs answered: 1000 units to the metre.
            app.m_readers.askImportUnits = [this](CSolvaneDoc&, double& units, bool& metric) {
                ++m_asked;
                units = 1000.0;
                metric = true;
                return true;
            };
        });
        ASSERT_TRUE(m_app);
    }
    void TearDown() override { m_app.reset(); }
    size_t DrawingCount() const { return m_app->GetDrawingTemplate()->GetDocuments().size(); }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    int m_asked = 0;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(DxfOpen, ADxfFileOpensAsANewDrawing)
{
    const QString path = WriteFile(m_dir.filePath(QStringLiteral("Plan.DXF")), Lines(20));
    const size_t before = DrawingCount();
    auto* doc = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_TRUE(doc);
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(DrawingCount(), before + 1);
    EXPECT_TRUE(m_messages.texts.empty());
    ASSERT_EQ(doc->GetLayerCount(), 2);
    EXPECT_EQ(doc->GetLayer(0)->m_name, "0");
    EXPECT_EQ(doc->GetLayer(1)->m_name, "WALLS");
    EXPECT_EQ(doc->GetLayer(0)->m_shapes.GetSize(), 10);
    EXPECT_EQ(doc->GetLayer(1)->m_shapes.GetSize(), 10);
    // No progress dialog is left behind, and the main window takes input.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* progress = dynamic_cast<CProgressDlg*>(w)) {
            EXPECT_FALSE(progress->isVisible());
        }
    }
    EXPECT_TRUE(m_app->GetMainFrame()->isEnabled());
}

TEST_F(DxfOpen, CancelInTheProgressDialogClosesTheNewDrawingSilently)
{
    const QString path = WriteFile(m_dir.filePath(QStringLiteral("big.dxf")), Lines(20000));
    const size_t before = DrawingCount();
    bool pressed = false;
    // Cancel as soon as the dialog shows, as a user would.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&pressed]() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = dynamic_cast<CProgressDlg*>(w);
            if (progress && progress->isVisible() && !pressed) {
                progress->CancelButton()->click();
                pressed = true;
            }
        }
    });
    timer.start();
    EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
    timer.stop();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(DrawingCount(), before);
    EXPECT_TRUE(m_messages.texts.empty());
    EXPECT_TRUE(m_app->GetMainFrame()->isEnabled());
}

TEST_F(DxfOpen, RefusedAndDwgFilesSayWhy)
{
    // A DWG protected by a password: refused before any dialog, saying so.
    QByteArray head(128, '\0');
    head.replace(0, 6, "AC1032");
    head[0x18] = 1;
    const QString dwg = WriteFile(m_dir.filePath(QStringLiteral("a.dwg")), head);
    const size_t drawings = DrawingCount();
    EXPECT_EQ(m_app->OpenDocumentFile(dwg), nullptr);
    EXPECT_EQ(m_asked, 0);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0],
              QStringLiteral("Failed to open document.\n\"a.dwg\" is protected by a password. Protected DWG drawings "
                             "cannot be read: save it without a password in the program that made it."));
    // Without Node.js: refused before any dialog, naming what to install.
    m_messages.texts.clear();
    head[0x18] = 0;
    const QString plain = WriteFile(m_dir.filePath(QStringLiteral("b.dwg")), head);
    qputenv("SOLVANE_NODE", m_dir.filePath(QStringLiteral("no-node")).toUtf8());
    EXPECT_EQ(m_app->OpenDocumentFile(plain), nullptr);
    qunsetenv("SOLVANE_NODE");
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(DrawingCount(), drawings);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.texts[0].startsWith(
        QStringLiteral("Failed to open document.\n\"b.dwg\" cannot be opened: DWG drawings are read by Node.js")))
        << m_messages.texts[0].toStdString();
    EXPECT_TRUE(m_messages.texts[0].contains(QStringLiteral("scripts/setup")));
    // A DXF file cut short.
    m_messages.texts.clear();
    QByteArray cut = Lines(10);
    cut.chop(20);
    const QString broken = WriteFile(m_dir.filePath(QStringLiteral("cut.dxf")), cut);
    const size_t before = DrawingCount();
    EXPECT_EQ(m_app->OpenDocumentFile(broken), nullptr);
    EXPECT_EQ(DrawingCount(), before);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0],
              QStringLiteral("Failed to open document.\n\"cut.dxf\" ends before its end: the file was cut short."));
}

TEST_F(DxfOpen, ADwgFileOpensAsANewDrawing)
{
    const DwgReaderSetup setup = FindDwgReader();
    if (setup.node.isEmpty()
        || !QFileInfo::exists(setup.folder + "/node_modules/@mlightcad/libredwg-web/package.json"))
        GTEST_SKIP() << "Node.js or the DWG reader (tools/dwg/node_modules) is not installed here; scripts/setup "
                        "installs them";
    const size_t before = DrawingCount();
    // A kind the import does not convert is reported: Continue.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, []() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* report = dynamic_cast<CBadDWGObjectDlg*>(w); report && report->isVisible())
                report->accept();
        }
    });
    timer.start();
    auto* doc = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(FixturePath(QStringLiteral("dwg/sample_2000.dwg"))));
    timer.stop();
    ASSERT_TRUE(doc);
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(DrawingCount(), before + 1);
    ASSERT_EQ(doc->GetLayerCount(), 2);
    EXPECT_EQ(doc->GetLayer(0)->m_name, "0");
    EXPECT_EQ(doc->GetLayer(1)->m_name, "Tavolo 1");
    // The circle, the outline and a line on the second layer; two lines on
    // the first. The text is named in a report or made, as the import does.
    EXPECT_GE(doc->GetLayer(1)->m_shapes.GetSize(), 3);
    EXPECT_EQ(doc->GetLayer(0)->m_shapes.GetSize(), 2);
    EXPECT_TRUE(m_app->GetMainFrame()->isEnabled());
}

// A DXF file of lines (to x = length) on the layers named, each line on the
// layer given by its index; the header declares $INSUNITS when units >= 0.
QByteArray Drawing(int units, const std::vector<std::string>& layers, const std::vector<int>& lineLayers,
                   int length = 50)
{
    QByteArray out;
    if (units >= 0)
        out += "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n" + QByteArray::number(units)
               + "\n0\nENDSEC\n";
    out += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (const std::string& name : layers)
        out += "0\nLAYER\n2\n" + QByteArray::fromStdString(name) + "\n70\n0\n62\n1\n";
    out += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    int y = 0;
    for (const int layer : lineLayers) {
        out += "0\nLINE\n8\n" + QByteArray::fromStdString(layers[size_t(layer)]) + "\n10\n0\n20\n"
               + QByteArray::number(y) + "\n11\n" + QByteArray::number(length) + "\n21\n" + QByteArray::number(y)
               + "\n";
        y += 10;
    }
    out += "0\nENDSEC\n0\nEOF\n";
    return out;
}

// The unit a DXF file declares ($INSUNITS) is what the units question
// proposes: metres as 1 per metre, millimetres as 1000, inches as 12 per
// foot. A file that declares none, or none that converts, proposes nothing.
TEST_F(DxfOpen, TheUnitsQuestionProposesTheUnitTheFileDeclares)
{
    struct Case {
        int declared;
        double units;
        bool metric;
    };
    const Case cases[] = {{6, 1.0, true}, {4, 1000.0, true}, {5, 100.0, true}, {1, 12.0, false},
                          {2, 1.0, false}, {0, 0.0, false}, {-1, 0.0, false}, {99, 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        double proposed = -1.0;
        bool proposedMetric = !c.metric;
        m_app->m_readers.askImportUnits = [&](CSolvaneDoc&, double& units, bool& metric) {
            proposed = units;
            proposedMetric = metric;
            units = 1000.0;
            metric = true;
            return true;
        };
        const QString path = WriteFile(m_dir.filePath(QStringLiteral("units.dxf")), Drawing(c.declared, {"0"}, {0}));
        auto* doc = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_TRUE(doc);
        EXPECT_DOUBLE_EQ(proposed, c.units);
        EXPECT_EQ(proposedMetric, c.metric);
        m_app->GetDrawingTemplate()->CloseDocument(doc);
    }
    EXPECT_TRUE(m_messages.texts.empty());
}

// After the import the active layer is one drawn on: "0" when it has
// objects, else the first layer that has, never an empty system layer that
// comes first.
TEST_F(DxfOpen, TheActiveLayerIsOneDrawnOn)
{
    struct Case {
        std::vector<std::string> layers;
        std::vector<int> lines;
        std::string active;
    };
    const Case cases[] = {
        {{"*ADSK_SYSTEM_LIGHTS", "0", "WALLS"}, {1, 2, 2}, "0"},
        {{"*ADSK_SYSTEM_LIGHTS", "0", "WALLS"}, {2, 2}, "WALLS"},
        {{"DOORS", "WALLS"}, {1}, "WALLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        const QString path = WriteFile(m_dir.filePath(QStringLiteral("layers.dxf")), Drawing(6, c.layers, c.lines));
        auto* doc = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_TRUE(doc);
        ASSERT_NE(doc->GetActiveLayer(), nullptr);
        EXPECT_EQ(doc->GetActiveLayer()->m_name, c.active);
        m_app->GetDrawingTemplate()->CloseDocument(doc);
    }
}

// The window of an imported drawing shows the drawing: scrolled to it, at
// a zoom that takes it in whole, also when new drawings open at the centre
// of their area.
TEST_F(DxfOpen, TheImportedDrawingIsInView)
{
    m_app->m_docDefaults[DocDefault::OpenAtCenter] = 1;
    m_app->GetMainFrame()->resize(1200, 900);
    m_app->GetMainFrame()->show();
    for (const int length : {50, 5000}) {
        SCOPED_TRACE(length);
        const QString path = WriteFile(m_dir.filePath(QStringLiteral("far.dxf")),
                                       Drawing(-1, {"0"}, {0, 0, 0, 0, 0}, length));
        auto* doc = dynamic_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
        ASSERT_TRUE(doc);
        QCoreApplication::processEvents();
        CSolvaneView* view = m_app->GetMainFrame()->GetActiveDrawingView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetDocument(), doc);
        LongRect extents;
        doc->GetExtents(extents, false);
        RECT pixels;
        view->Services().GetMapper().LPtoDPRect(pixels, extents);
        const POINT origin = view->Services().GetScrollOrigin(true);
        const POINT room = view->Services().GetViewportSize();
        EXPECT_GE(pixels.left, origin.x);
        EXPECT_GE(pixels.top, origin.y);
        EXPECT_LE(pixels.right, origin.x + room.x);
        EXPECT_LE(pixels.bottom, origin.y + room.y);
        m_app->GetDrawingTemplate()->CloseDocument(doc);
    }
}

} // namespace
