// New drawings from the defaults saved in the settings, Alt ignoring them,
// a damaged saved section falling back to the factory's, and drawings and
// stationery in the archive form opened through the application.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/DocTemplate.h"
#include "platform/File.h"
#include "platform/KeyState.h"
#include "view/SolvaneView.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The application is constructed directly here, not through StartApp, so the tests hand their own
// documents to InitNewDrawing and open no drawing window.
class SavedDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key state outlives the fixture. An Alt left down would make later drawings ignore
        // the saved defaults, so it is released before the application is made and again in
        // TearDown.
        KeyState().SetDown(VK_MENU, false);
        m_app = std::make_unique<CSolvaneApp>();
    }
    void TearDown() override
    {
        KeyState().SetDown(VK_MENU, false);
        m_app.reset();
    }
    // A drawing in inches with two layers and field names of its own, saved
    // as the defaults of the scale and layers and of the field names.
    void SaveDefaults()
    {
        CSolvaneDoc doc;
        doc.SetPageSizeFromPrinter(0);
        ASSERT_TRUE(m_app->InitNewDrawing(doc));
        ScaleUnitsSettings settings;
        // A code other than the factory's, which is 1, so that a drawing reading it back must have
        // taken it from the settings.
        settings.unitCode = 0x4000;
        settings.lengthPrecision = 2;
        settings.anglePrecision = 1;
        settings.defaultScale = 4;
        doc.ApplyScaleAndUnits(settings);
        doc.GetLayer(0)->m_name = "Walls";
        doc.AddLayer("Doors");
        doc.SetFieldName(0, "Part");
        doc.SetDefaultDimEndMarks({3, 4});
        // The switches are set before WriteDocumentDefaults. The fill patterns are left off, and
        // ADamagedSavedSectionFallsBackToTheFactory relies on having no saved value for them.
        m_app->m_docDefaults[DocDefault::ScaleAndLayerSetup] = 1;
        m_app->m_docDefaults[DocDefault::FieldNames] = 1;
        m_app->m_docDefaults[DocDefault::DimEndMarks] = 1;
        m_app->m_docDefaults[DocDefault::HideGridLines] = 1;
        m_app->WriteDocumentDefaults(doc);
        // As a later start reads them.
        m_app->m_docDefaults = DocumentDefaultsFlags();
        // The switches were emptied just before, so those set after this call come from the
        // profile and not from the assignments above.
        m_app->ReadDocumentDefaultsFlags();
    }
    std::unique_ptr<CSolvaneDoc> NewDrawing()
    {
        auto doc = std::make_unique<CSolvaneDoc>();
        doc->SetPageSizeFromPrinter(0);
        // An EXPECT and not an ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(m_app->InitNewDrawing(*doc));
        return doc;
    }

    ScopedProfile m_profile;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(SavedDefaults, NewDrawingsTakeTheSectionsSaved)
{
    SaveDefaults();
    const auto doc = NewDrawing();
    ASSERT_EQ(doc->GetLayerCount(), 2);
    EXPECT_EQ(doc->GetLayer(0)->m_name, "Walls");
    EXPECT_EQ(doc->GetLayer(1)->m_name, "Doors");
    EXPECT_EQ(doc->UnitCode(), 0x4000);
    EXPECT_EQ(doc->EnglishUnits(), 1);
    EXPECT_EQ(doc->FieldNames()[0], "Part");
    // The outer parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the array type and its braces.
    EXPECT_EQ(doc->DefaultDimEndMarks(), (std::array<BYTE, 2>{3, 4}));
    EXPECT_EQ(doc->HideGridLines(), 1);
    // Sections not saved are the factory's.
    EXPECT_EQ(doc->Tables().m_palette.GetEntryCount(), 83);
    // Just the prefix is compared, because the number after it depends on how many untitled titles
    // the process has already made.
    EXPECT_TRUE(doc->GetTitle().startsWith(LoadQString(61443) + "-"));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SavedDefaults, AltHeldGivesTheFactoryDrawing)
{
    SaveDefaults();
    // Alt goes down after SaveDefaults, which makes a drawing of its own through InitNewDrawing;
    // the drawing under test is thus the one made with the key held.
    KeyState().SetDown(VK_MENU, true);
    const auto doc = NewDrawing();
    ASSERT_EQ(doc->GetLayerCount(), 1);
    EXPECT_EQ(doc->GetLayer(0)->m_name, "Layer-1");
    EXPECT_EQ(doc->UnitCode(), 1);
    EXPECT_EQ(doc->FieldNames()[0], "Name");
    EXPECT_EQ(doc->DefaultDimEndMarks(), (std::array<BYTE, 2>{6, 6}));
    EXPECT_EQ(doc->HideGridLines(), 0);
}

TEST_F(SavedDefaults, ADamagedSavedSectionFallsBackToTheFactory)
{
    SaveDefaults();
    const QByteArray good = GetProfileBinary("DocumentDefaults", "ScaleAndLayerSetupData");
    ASSERT_FALSE(good.isEmpty());
    // Three kinds of damage: valid data that stops halfway, three bytes of FF, and 200 bytes of
    // 7F, which is wrong in content and not merely short.
    const QByteArray damaged[] = {good.left(good.size() / 2), QByteArray(3, '\xFF'), QByteArray(200, '\x7F')};
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        WriteProfileBinary("DocumentDefaults", "ScaleAndLayerSetupData", bytes);
        // NewDrawing also expects InitNewDrawing to succeed, so damaged settings must not keep a
        // drawing from being made.
        const auto doc = NewDrawing();
        ASSERT_EQ(doc->GetLayerCount(), 1);
        EXPECT_EQ(doc->GetLayer(0)->m_name, "Layer-1");
        EXPECT_EQ(doc->UnitCode(), 1);
        // The other sections still come from the settings.
        EXPECT_EQ(doc->FieldNames()[0], "Part");
    }
    // A switch without its value counts as nothing saved.
    m_app->m_docDefaults[DocDefault::FillPatternsColors] = 1;
    // The switch was set in memory with no WriteDocumentDefaults after it, so the profile has no
    // data behind it and the factory's 71 patterns are expected.
    const auto doc = NewDrawing();
    EXPECT_EQ(doc->Tables().m_patternCount, 71);
}

// Opening by path needs the main window and the drawing template, so this fixture starts the whole
// application through StartApp.
class ArchiveOpening : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyState().SetDown(VK_MENU, false);
        ASSERT_TRUE(m_dir.isValid());
        m_app = StartApp();
        ASSERT_TRUE(m_app);
    }
    void TearDown() override { m_app.reset(); }

    // A drawing of two layers written in the archive form.
    QString WriteDrawing(const QString& name)
    {
        CSolvaneDoc doc;
        doc.SetPageSizeFromPrinter(0);
        doc.OnNewDocument(nullptr);
        doc.AddLayer("Second");
        // Three pages across mark the file's contents: the tests look for this 3 in the opened
        // drawing and in the extent of its view.
        doc.SetPageGrid(3, doc.PagesDown());
        const QString path = m_dir.filePath(name);
        CFile file;
        EXPECT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        doc.WriteArchiveFile(file);
        return path;
    }
    // Nothing is checked for null on the way, so a drawing window must be open and active when
    // this is called.
    CSolvaneView* ActiveView() { return m_app->GetMainFrame()->MDIGetActive()->GetView(); }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(ArchiveOpening, ADrawingOpensUnderItsNameWithItsViewStarted)
{
    const QString path = WriteDrawing("plan.slf");
    auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetLayerCount(), 2);
    EXPECT_EQ(doc->PagesAcross(), 3);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("plan.slf"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(ActiveView()->IsDrawingEnabled());
    // The view must be laid out for the grid read from the file: three page widths across.
    EXPECT_EQ(ActiveView()->Viewport().Extent().cx, 3 * doc->PageWidth());
    EXPECT_TRUE(m_messages.texts.empty());
}

TEST_F(ArchiveOpening, StationeryOpensUntitledWithItsContents)
{
    const QString path = WriteDrawing("form.sls");
    // The drawing keeps the untitled name it was made with: the next new
    // drawing is numbered after it.
    const QString next = m_app->NewDrawing()->GetTitle();
    auto* doc = static_cast<CSolvaneDoc*>(m_app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetLayerCount(), 2);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    const QString prefix = LoadQString(61443) + "-";
    ASSERT_TRUE(doc->GetTitle().startsWith(prefix));
    // Opening stationery uses up exactly one number. If next ended in 7, the stationery ends in 8
    // and the drawing made after it in 9.
    EXPECT_EQ(doc->GetTitle().mid(prefix.size()).toInt(), next.mid(prefix.size()).toInt() + 1);
    // The view started again on what the stationery brought.
    EXPECT_EQ(ActiveView()->Viewport().Extent().cx, 3 * doc->PageWidth());
    EXPECT_EQ(m_app->NewDrawing()->GetTitle().mid(prefix.size()).toInt(), next.mid(prefix.size()).toInt() + 2);
}

TEST_F(ArchiveOpening, ADamagedDrawingSaysSoOnceAndOpensNothing)
{
    // The length is given because the data contains zero bytes; taken as a C string it would end
    // after the first byte.
    const QString path = WriteFile(m_dir.filePath("broken.slf"), QByteArray("\x01\x00\x05\x00junk", 8));
    EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
    // The failed document must not stay behind in the template's list.
    EXPECT_TRUE(m_app->GetDrawingTemplate()->GetDocuments().empty());
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.Shown(61697));
}

}  // namespace
