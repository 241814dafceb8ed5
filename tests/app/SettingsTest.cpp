/*
 * Checks how CSolvaneApp reads its application and document defaults from the profile, lets two
 * dialogs edit them and writes them back. A Settings test hands m_app a FakeDialogs scripted in
 * advance, calls an edit method, and compares the app's fields with the keys then found in the
 * profile. CountingSection takes the place of a section kept as archive data and counts how often
 * it is written. The app reaches FakeDialogs and CountingSection objects by pointer, so they have
 * to live until the last edit or load call of the test.
 */
#include "AppTestSupport.h"

#include "document/SolvaneDoc.h"
#include "platform/Archive.h"

#include <QSettings>

namespace {

class Settings : public ::testing::Test {
protected:
    // The keys of a section in the order they were last written.
    QStringList Keys(const QString& section)
    {
        // Opens the file directly instead of asking the application, so the result shows what was
        // written and not what m_app holds. A section that was never written gives an empty list.
        // The tests use only the number of keys and whether a key is there, not their order.
        QSettings ini(m_profile.Path(), QSettings::IniFormat);
        ini.beginGroup(section);
        return ini.childKeys();
    }

    // Declared before m_app, so it is constructed first and destroyed last.
    ScopedProfile m_profile;
    CSolvaneApp m_app;
};

// Scripted Set Defaults dialogs.
class FakeDialogs : public CDefaultsDialogs {
public:
    bool RunApplicationDefaults(ApplicationDefaults& values) override
    {
        ++applicationRuns;
        // Copied before edit runs, so seen holds what the application offered and not the scripted
        // answer.
        seen = values;
        if (edit)
            edit(values);
        // The edits are made even when ok is false, which lets a test show that a cancelled
        // dialog's values are dropped.
        return ok;
    }
    bool RunDocumentDefaults(DocumentChoice& choice, const std::function<bool()>& editApplication) override
    {
        seenChoice = choice;
        // The application dialog runs nested inside this one, before the scripted choice is made
        // and before documentOk is returned.
        if (pressApplicationButton)
            applicationButtonAnswer = editApplication();
        if (editChoice)
            editChoice(choice);
        return documentOk;
    }

    bool ok = true;
    // Separate from ok, so the document dialog can be cancelled while the application dialog
    // opened from it is accepted.
    bool documentOk = true;
    bool pressApplicationButton = false;
    bool applicationButtonAnswer = false;
    int applicationRuns = 0;
    ApplicationDefaults seen;
    DocumentChoice seenChoice;
    std::function<void(ApplicationDefaults&)> edit;
    std::function<void(DocumentChoice&)> editChoice;
};

TEST_F(Settings, WithoutSettingsTheDefaultsHold)
{
    m_app.ReadApplicationDefaults();
    m_app.ReadDocumentDefaultsFlags();
    EXPECT_EQ(m_app.m_appDefaults, ApplicationDefaults());
    EXPECT_EQ(m_app.m_appDefaults.crossCursor, 1);
    EXPECT_EQ(m_app.m_appDefaults.linkedDimensions, 1);
    EXPECT_EQ(m_app.m_appDefaults.windowAtStartUp, 0);
    for (const DocDefaultEntry& e : DocumentDefaultsTable()) {
        // Only these two switches start as 1; the rest of the table has to read 0.
        const bool on = e.which == DocDefault::ShowRulers || e.which == DocDefault::SnapToObject;
        EXPECT_EQ(m_app.m_docDefaults[e.which], on ? 1 : 0) << e.key;
    }
}

TEST_F(Settings, ApplicationDefaultsGoAndComeBackUnderTheirKeys)
{
    // CrossCursor and LinkedDimensions are stored as 0 because their default is 1, and
    // WindowAtStartUp as 2 because its default is 0: a key that was not read would leave the
    // default and fail the comparison.
    const std::vector<std::pair<const char*, int>> stored = {
        {"CrossCursor", 0}, {"WindowAtStartUp", 2}, {"HideLineStyles", 1}, {"ShowCursorPosition", 1},
        {"ToolDisplay", 1}, {"ToolSaveLocation", 1}, {"ZoomLineWeights", 1}, {"LinkedDimensions", 0},
        {"RemoveLinks", 1}, {"ClickToStartPoly", 1},
    };
    for (const auto& [key, value] : stored)
        WriteProfileInt(kApplicationDefaultsSection, key, value);
    // m_app was constructed before the keys were written, so this call is what brings them in.
    m_app.ReadApplicationDefaults();
    const ApplicationDefaults& d = m_app.m_appDefaults;
    EXPECT_EQ(std::vector<int>({d.crossCursor, d.windowAtStartUp, d.hideLineStyles, d.showCursorPosition,
                                d.toolDisplay, d.toolSaveLocation, d.zoomLineWeights, d.linkedDimensions,
                                d.removeLinks, d.clickToStartPoly}),
              std::vector<int>({0, 2, 1, 1, 1, 1, 1, 0, 1, 1}));
}

TEST_F(Settings, ApplicationDefaultsDialogWritesAllTenOnlyOnOk)
{
    FakeDialogs dialogs;
    m_app.SetDefaultsDialogs(&dialogs);
    // Set to 1 so that the 0 the script later puts in this field can be told from the value the
    // application kept.
    m_app.m_appDefaults.clickToStartPoly = 1;

    dialogs.ok = false;
    dialogs.edit = [](ApplicationDefaults& v) { v.crossCursor = 0; };
    EXPECT_FALSE(m_app.EditApplicationDefaults());
    EXPECT_EQ(m_app.m_appDefaults.crossCursor, 1);
    EXPECT_TRUE(Keys(kApplicationDefaultsSection).isEmpty());

    dialogs.ok = true;
    dialogs.edit = [](ApplicationDefaults& v) {
        v.crossCursor = 0;
        v.windowAtStartUp = 1;
        v.clickToStartPoly = 0;   // the dialog has no control for it
    };
    EXPECT_TRUE(m_app.EditApplicationDefaults());
    EXPECT_EQ(m_app.m_appDefaults.crossCursor, 0);
    EXPECT_EQ(m_app.m_appDefaults.clickToStartPoly, 1);
    // Accepting writes the whole set: the script touched three fields, yet ten keys appear.
    EXPECT_EQ(Keys(kApplicationDefaultsSection).size(), 10);
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(GetProfileInt(kApplicationDefaultsSection, "WindowAtStartUp", -1), 1);
    EXPECT_EQ(GetProfileInt(kApplicationDefaultsSection, "ClickToStartPoly", -1), 1);
}

// A section whose archive form is one integer, the document's unit code
// stand-in: what it stored, and what it was given on loading.
struct CountingSection {
    int stores = 0;
    std::vector<int> loaded;
    // The returned function points back to this object, which must stay in place while the
    // function may be called. Storing writes value and counts the call; loading reads one integer,
    // appends it to loaded and does not use value.
    CSolvaneApp::DefaultsSectionIO IO(int value)
    {
        return [this, value](CSolvaneDoc&, CArchive& ar) {
            if (ar.IsStoring()) {
                ++stores;
                ar << value;
            } else {
                int v = 0;
                ar >> v;
                loaded.push_back(v);
            }
        };
    }
};

TEST_F(Settings, DocumentDefaultsWriteEveryValueButOnlyTheCheckedSections)
{
    FakeDialogs dialogs;
    m_app.SetDefaultsDialogs(&dialogs);
    CountingSection lines;
    CountingSection text;
    // 41 and 42 differ, so data kept under the wrong section would show on loading.
    m_app.SetDocumentDefaultsSectionIO(DocDefault::LineSettings, lines.IO(41));
    m_app.SetDocumentDefaultsSectionIO(DocDefault::TextSettings, text.IO(42));
    CSolvaneDoc document;

    dialogs.editChoice = [](CDefaultsDialogs::DocumentChoice& c) {
        c.checked[size_t(DocDefault::LineSettings)] = true;
        // A checked entry asks for a section to be saved, while these fields carry the value
        // itself, so showRulers can take a switch that is 1 by default down to 0.
        c.hideGridLines = 1;
        c.showRulers = 0;
    };
    m_app.EditDocumentDefaults(document);

    EXPECT_EQ(m_app.m_docDefaults[DocDefault::LineSettings], 1);
    EXPECT_EQ(m_app.m_docDefaults[DocDefault::HideGridLines], 1);
    EXPECT_EQ(m_app.m_docDefaults[DocDefault::ShowRulers], 0);
    const QStringList keys = Keys(kDocumentDefaultsSection);
    for (const DocDefaultEntry& e : DocumentDefaultsTable())
        EXPECT_TRUE(keys.contains(e.key)) << e.key;
    // One key for each switch, and one more for the data of the single checked section.
    EXPECT_EQ(keys.size(), kDocDefaultCount + 1);
    EXPECT_TRUE(keys.contains("LineSettingsData"));
    EXPECT_EQ(lines.stores, 1);
    EXPECT_EQ(text.stores, 0);

    // The saved section comes back into a new document.
    EXPECT_TRUE(m_app.LoadDocumentDefaults("LineSettings", document, lines.IO(0)));
    // The 0 given to IO plays no part in loading, so 41 can only have come from the profile.
    EXPECT_EQ(lines.loaded, std::vector<int>{41});
    // TextSettings was not checked, so no data was stored for it: the load reports false and does
    // not call the section's function.
    EXPECT_FALSE(m_app.LoadDocumentDefaults("TextSettings", document, text.IO(0)));
    EXPECT_TRUE(text.loaded.empty());
}

TEST_F(Settings, TheDocumentDefaultsDialogNeverClearsASwitch)
{
    FakeDialogs dialogs;
    m_app.SetDefaultsDialogs(&dialogs);
    m_app.m_docDefaults[DocDefault::DimFormats] = 1;
    m_app.m_docDefaults[DocDefault::OpenAtCenter] = 1;
    CSolvaneDoc document;
    dialogs.editChoice = [](CDefaultsDialogs::DocumentChoice& c) {
        c.checked[size_t(DocDefault::FieldNames)] = true;
    };
    m_app.EditDocumentDefaults(document);
    // The dialog opens with nothing checked although DimFormats is already 1, and an entry left
    // unchecked keeps its switch. openAtCenter, in contrast, is offered with its current value.
    EXPECT_TRUE(dialogs.seenChoice.checked == decltype(dialogs.seenChoice.checked){});
    EXPECT_EQ(dialogs.seenChoice.openAtCenter, 1);
    EXPECT_EQ(m_app.m_docDefaults[DocDefault::DimFormats], 1);
    EXPECT_EQ(m_app.m_docDefaults[DocDefault::FieldNames], 1);
    EXPECT_EQ(GetProfileInt(kDocumentDefaultsSection, "DimFormats", -1), 1);
    EXPECT_EQ(GetProfileInt(kDocumentDefaultsSection, "FieldNames", -1), 1);

    // Cancel changes nothing, and writes nothing.
    dialogs.documentOk = false;
    dialogs.editChoice = [](CDefaultsDialogs::DocumentChoice& c) {
        c.checked[size_t(DocDefault::TextSettings)] = true;
        c.openAtCenter = 0;
    };
    m_app.EditDocumentDefaults(document);
    EXPECT_EQ(m_app.m_docDefaults[DocDefault::TextSettings], 0);
    EXPECT_EQ(m_app.m_docDefaults[DocDefault::OpenAtCenter], 1);
    // The 0 dates from the accepted run above; a cancelled run that still wrote its choice would
    // have left 1.
    EXPECT_EQ(GetProfileInt(kDocumentDefaultsSection, "TextSettings", -1), 0);
}

TEST_F(Settings, SnapToObjectIsWrittenAsTheDrawingHasIt)
{
    FakeDialogs dialogs;
    m_app.SetDefaultsDialogs(&dialogs);
    CSolvaneDoc document;
    document.SetSnapToObject(0);
    dialogs.editChoice = [](CDefaultsDialogs::DocumentChoice& c) {
        c.checked[size_t(DocDefault::SnapToObject)] = true;
    };
    m_app.EditDocumentDefaults(document);
    // The checked entry sets the application's switch to 1, but the profile receives the
    // document's own setting, 0, so the two can differ after a write.
    EXPECT_EQ(m_app.m_docDefaults[DocDefault::SnapToObject], 1);
    EXPECT_EQ(GetProfileInt(kDocumentDefaultsSection, "SnapToObject", -1), 0);

    document.SetSnapToObject(1);
    // No dialog this time: only the document has changed, and the stored value follows it from 0
    // to 1.
    m_app.WriteDocumentDefaults(document);
    EXPECT_EQ(GetProfileInt(kDocumentDefaultsSection, "SnapToObject", -1), 1);
}

TEST_F(Settings, TheApplicationDefaultsButtonRunsTheOtherDialog)
{
    FakeDialogs dialogs;
    m_app.SetDefaultsDialogs(&dialogs);
    dialogs.pressApplicationButton = true;
    // ok keeps its initial true, so the nested application dialog is accepted and its ten keys are
    // written although the document dialog is cancelled.
    dialogs.documentOk = false;
    CSolvaneDoc document;
    m_app.EditDocumentDefaults(document);
    EXPECT_EQ(dialogs.applicationRuns, 1);
    EXPECT_TRUE(dialogs.applicationButtonAnswer);
    EXPECT_EQ(Keys(kApplicationDefaultsSection).size(), 10);
}

TEST_F(Settings, ToggledPreferencesLastOnlyForTheRun)
{
    m_app.ReadApplicationDefaults();
    // Each call flips its field in memory: the first two go from 0 to 1, crossCursor from its
    // default 1 to 0.
    m_app.OnHideLineStyles();
    m_app.OnZoomLineWeights();
    m_app.OnCrossCursor();
    EXPECT_EQ(m_app.m_appDefaults.hideLineStyles, 1);
    EXPECT_EQ(m_app.m_appDefaults.zoomLineWeights, 1);
    EXPECT_EQ(m_app.m_appDefaults.crossCursor, 0);
    // A second application object on the same profile plays the next start. It reads plain
    // defaults, which shows that the toggles stored nothing.
    CSolvaneApp next;
    next.ReadApplicationDefaults();
    EXPECT_EQ(next.m_appDefaults, ApplicationDefaults());
}

TEST(CopiedAttributes, StartAsColourFillsOfTheFirstPaletteEntry)
{
    // No defaults are read here, so the values checked are those the application is constructed
    // with.
    CSolvaneApp app;
    const AttributeSet& a = app.m_copiedAttributes;
    EXPECT_EQ(a.m_applyFill, 1);
    EXPECT_EQ(a.m_applyPen, 1);
    EXPECT_EQ(a.m_applyParallelFill, 1);
    EXPECT_EQ(a.m_applyInfo, 0);
    for (const FillModel* fill : {&a.m_fill, &a.m_parallelFill}) {
        EXPECT_EQ(fill->m_kind, 1);
        EXPECT_EQ(DWORD(fill->m_value), 0x01000000u);
        EXPECT_EQ(fill->m_opacity, 255);
    }
}

}  // namespace
