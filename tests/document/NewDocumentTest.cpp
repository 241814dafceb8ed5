// A new drawing's settings: the factory ones, the saved sections taken one
// by one, Alt ignoring them, each section's archive form, and damaged
// sections refused whole.

#include "DocTestShape.h"
#include "DocumentTestSupport.h"

#include "document/DocumentDefaultsSection.h"
#include "document/FactoryTables.h"
#include "kernel/Paint.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/KeyState.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <set>

namespace {

using Section = DocumentDefaultsSection;

// Runs the section's archive code in the storing direction and returns the bytes. The archive is
// closed and gone before Detach takes the buffer, so nothing written can still be waiting in the
// archive.
QByteArray StoreSection(Section::Kind section, CSolvaneDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        Section::Serialize(section, ar, doc);
        ar.Close();
    }
    return file.Detach();
}

// The counterpart of StoreSection: the same Serialize call, with the direction taken from the
// archive. Nothing is caught here, so an exception from a damaged or cut section reaches the
// caller; the refusal tests expect it and FakeDefaults turns it into false.
void LoadSection(Section::Kind section, const QByteArray& bytes, CSolvaneDoc& doc)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    Section::Serialize(section, ar, doc);
    ar.Close();
}

// The whole drawing in its archive form, to see that nothing changed.
QByteArray Snapshot(CSolvaneDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

// Saved sections and display settings of a test's choosing.
class FakeDefaults : public DocumentDefaultsSource {
public:
    bool LoadSection(Section::Kind section, CSolvaneDoc& doc) const override
    {
        // Recorded before the lookup, so a section that was asked for but not saved counts too.
        asked.insert(section);
        const auto it = sections.find(section);
        if (it == sections.end())
            return false;
        // The leading :: is needed because this member hides the free function of the same name. A
        // section that throws is reported just like one that was never saved.
        try {
            ::LoadSection(section, it->second, doc);
        } catch (const CException&) {
            return false;
        }
        return true;
    }
    bool HidePageBreaks() const override { return hidePageBreaks; }
    bool HideGridLines() const override { return hideGridLines; }
    bool ShowRulers() const override { return showRulers; }
    bool SnapToObject() const override { return snapToObject; }

    std::map<Section::Kind, QByteArray> sections;
    // Mutable because LoadSection is const yet has to note the request. As a set it ignores
    // repeats, so its size is the number of different sections asked for.
    mutable std::set<Section::Kind> asked;
    // These four start at the values a drawing has with no defaults at all, so a test sees a
    // difference only in the flags it changes.
    bool hidePageBreaks = false;
    bool hideGridLines = false;
    bool showRulers = true;
    bool snapToObject = true;
};

class NewDocument : public ::testing::Test, public EnglishInterface {
protected:
    // The key state outlives a single test, so Alt is released both before and after. TearDown
    // also runs when an ASSERT ends a test early, which keeps a held Alt from leaking into the
    // next one.
    void SetUp() override { KeyState().SetDown(VK_MENU, false); }
    void TearDown() override { KeyState().SetDown(VK_MENU, false); }

    // A drawing made new, its page not from the printer.
    void MakeNew(CSolvaneDoc& doc, const DocumentDefaultsSource* defaults)
    {
        // Has to come before OnNewDocument, which settles the page size. With 0 the page is a
        // fixed 558 by 805, so the tests don't depend on the printer at hand.
        doc.SetPageSizeFromPrinter(0);
        ASSERT_TRUE(doc.OnNewDocument(defaults));
    }
    // A drawing whose every section differs from the factory's.
    void MakeCustom(CSolvaneDoc& doc)
    {
        // Starts from the factory settings, so each value below can be compared with a known one.
        MakeNew(doc, nullptr);
        ScaleUnitsSettings settings;
        // This unit code makes the drawing English: it reads back with EnglishUnits 1 and
        // resolution 72, against 0 and 28 for a new one.
        settings.unitCode = 0x4000;
        settings.lengthPrecision = 3;
        settings.anglePrecision = 2;
        settings.defaultScale = 4;
        doc.ApplyScaleAndUnits(settings);
        AngleSnapList snap = doc.AngleSnap();
        snap.Select(3);
        doc.SetAngleSnap(snap);
        doc.GetLayer(0)->m_name = "Plan";
        // The layer already there is altered, not added, so with the two below the drawing has
        // three.
        doc.GetLayer(0)->m_scaleIndex = 4;
        CLayer* second = doc.AddLayer("Notes");
        second->m_scaleIndex = 8;
        second->m_gridIndex = 2;
        second->m_hidden = 1;
        CLayer* third = doc.AddLayer("Site");
        third->m_scaleIndex = 21;
        third->m_grayed = 1;
        // Lands on the third layer, which adding it left active. It is there to tell the two forms
        // apart: the saved section brings the layer back empty, the whole archive brings it back
        // with one shape. The active layer is therefore set to 0 only afterwards.
        doc.AddShape(new DocTestShape({P(1, 1), P(20, 20)}));
        doc.SetActiveLayer(0);
        doc.SetDefaultDimEndMarks({2, 9});
        DimStandard standard = doc.DefaultDimStandard();
        // Turns the standard to the non-metric system, in step with the English unit code above. A
        // standard that disagrees with the drawing's units is dropped on loading, and the test
        // that takes every section would then fail.
        standard.Init(0);
        standard.m_witnessExtension = 0.5;
        doc.SetDefaultDimStandard(standard);
        std::array<DimFormat, 3> formats = doc.DefaultDimFormats();
        formats[1].m_textCentered = true;
        doc.SetDefaultDimFormats(formats);
        doc.SetPageSize(700, 900);
        doc.SetPageGrid(2, 3);
        doc.SetPageNumberingOrder(1);
        doc.SetPrintLastPageFirst(1);
        doc.SetFieldName(2, "Cost");
        FillModel fill = doc.DefaultFill();
        fill.m_kind = kPaintPattern;
        fill.m_value = 4;
        doc.SetDefaultFill(fill);
        const PALETTEENTRY extra{12, 34, 56, 0};
        // The palette is set as a whole, so the present entries are read out first and one is
        // added: 83 become 84.
        std::vector<PALETTEENTRY> colors(size_t(doc.Tables().m_palette.GetEntryCount()));
        doc.Tables().m_palette.GetPaletteEntries(0, UINT(colors.size()), colors.data());
        colors.push_back(extra);
        doc.SetPaletteEntries(colors.data(), int(colors.size()));
        // Shortens only the item list, from 79 to 78; the pattern and gradient tables keep their
        // entries.
        doc.Tables().m_packedItems.pop_back();
        PenModel pen = doc.DefaultPen();
        pen.m_widthCode = 3;
        doc.SetDefaultPen(pen);
        doc.Tables().m_dashTable[1].lengths[0] = 40;
        TextParams text = doc.DefaultText();
        text.m_hJustify = 2;
        doc.SetDefaultText(text);
    }
};

TEST_F(NewDocument, FactorySettingsMakeAMetricDrawingWithOneLayer)
{
    CSolvaneDoc doc;
    MakeNew(doc, nullptr);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->m_name, "Layer-1");
    EXPECT_EQ(doc.GetLayer(0)->m_scaleIndex, 14);
    EXPECT_EQ(doc.GetLayer(0)->m_gridIndex, 3);
    EXPECT_EQ(doc.ActiveLayerIndex(), 0);
    EXPECT_EQ(doc.DefaultLayerScale(), 14);
    EXPECT_EQ(doc.UnitCode(), 1);
    EXPECT_EQ(doc.EnglishUnits(), 0);
    EXPECT_EQ(doc.Resolution(), 28);
    EXPECT_EQ(doc.HideMetric(), 1);
    EXPECT_EQ(doc.DefaultDimStandard().m_metric, 1);
    // Scale index 14, checked above on the layer, stands for the pair 1 to 100.
    ScalePair scale;
    doc.GetActiveLayerScale(scale);
    EXPECT_EQ(scale, (ScalePair{1, 100}));
    EXPECT_EQ(doc.RulersShown(), 1);
    EXPECT_EQ(doc.StandardRulers(), 0);
    EXPECT_EQ(doc.SnapToObject(), 1);
    EXPECT_EQ(doc.HideGridLines(), 0);
    EXPECT_EQ(doc.HidePageBreaks(), 0);
    EXPECT_EQ(doc.DefaultDimEndMarks(), (std::array<BYTE, 2>{6, 6}));
    EXPECT_EQ(doc.Tables().m_palette.GetEntryCount(), 83);
    EXPECT_EQ(doc.Tables().m_patternCount, 71);
    EXPECT_EQ(doc.Tables().m_gradientCount, 8);
    // One item for each fill: 71 patterns and 8 gradients make 79. Patterns come first, so index
    // 70 is the last pattern and 71 the first gradient. ASSERT, because the next two lines index
    // into the list.
    ASSERT_EQ(doc.Tables().m_packedItems.size(), 79u);
    EXPECT_EQ(doc.Tables().m_packedItems[70].GetKind(), CPackedItem::kPattern);
    EXPECT_EQ(doc.Tables().m_packedItems[71].GetKind(), CPackedItem::kGradient);
    EXPECT_EQ(doc.DefaultFill().m_kind, kPaintColor);
    EXPECT_EQ(doc.DefaultFill().m_value, std::int32_t(PaletteColor(0)));
    EXPECT_EQ(doc.DefaultFill().m_opacity, 255);
    EXPECT_TRUE(doc.Tables().m_dashTable == FactoryDashTable());
    const char* names[] = {"Name", "F2", "F3", "F4", "F5"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(doc.FieldNames()[size_t(i)], names[i]);
    EXPECT_EQ(doc.PageWidth(), 558);
    EXPECT_EQ(doc.PageHeight(), 805);
    EXPECT_EQ(doc.PagesAcross(), 1);
    EXPECT_EQ(doc.PagesDown(), 1);
    EXPECT_EQ(doc.ZoomLevel(), 0);
    EXPECT_EQ(doc.ZoomFactor(), 0.0);
    EXPECT_EQ(doc.Origin().x, 0);
    EXPECT_EQ(doc.NativeFile(), 1);
    // Filling in the settings must not leave a new drawing marked as changed.
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(NewDocument, ThePageComesFromThePrinterWhenTheDrawingSaysSo)
{
    CSolvaneDoc doc;
    doc.SetPageSizeFromPrinter(1);
    // Called directly, since MakeNew would switch the printer page off again.
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    int width = 0;
    int height = 0;
    // The size depends on the printer, so it is asked for and compared, not written as a number.
    doc.GetPrintablePageSize(width, height);
    EXPECT_EQ(doc.PageWidth(), width);
    EXPECT_EQ(doc.PageHeight(), height);
    EXPECT_TRUE(doc.PrinterSettings().HasDevMode());
}

TEST_F(NewDocument, TheDisplaySettingsComeFromTheDefaults)
{
    FakeDefaults defaults;
    // All four flags are set opposite to their usual values, so one that was not passed on would
    // show.
    defaults.hidePageBreaks = true;
    defaults.hideGridLines = true;
    defaults.showRulers = false;
    defaults.snapToObject = false;
    CSolvaneDoc doc;
    MakeNew(doc, &defaults);
    EXPECT_EQ(doc.HidePageBreaks(), 1);
    EXPECT_EQ(doc.HideGridLines(), 1);
    EXPECT_EQ(doc.RulersShown(), 0);
    EXPECT_EQ(doc.SnapToObject(), 0);
    // Every section was asked for, none was there: the factory's.
    EXPECT_EQ(defaults.asked.size(), size_t(Section::kCount));
    EXPECT_EQ(doc.GetLayer(0)->m_name, "Layer-1");
}

TEST_F(NewDocument, EverySavedSectionIsTaken)
{
    CSolvaneDoc custom;
    MakeCustom(custom);
    FakeDefaults defaults;
    for (int i = 0; i < Section::kCount; ++i)
        defaults.sections[Section::Kind(i)] = StoreSection(Section::Kind(i), custom);

    CSolvaneDoc doc;
    MakeNew(doc, &defaults);
    // Scale and layers: three layers with their settings, none of the objects.
    ASSERT_EQ(doc.GetLayerCount(), 3);
    EXPECT_EQ(doc.GetLayer(0)->m_name, "Plan");
    EXPECT_EQ(doc.GetLayer(1)->m_name, "Notes");
    EXPECT_EQ(doc.GetLayer(1)->m_scaleIndex, 8);
    EXPECT_EQ(doc.GetLayer(1)->m_gridIndex, 2);
    EXPECT_EQ(doc.GetLayer(1)->m_hidden, 1);
    EXPECT_EQ(doc.GetLayer(2)->m_grayed, 1);
    EXPECT_EQ(doc.GetLayer(2)->m_scaleIndex, 21);
    // The third layer held a shape in the custom drawing; the section carries the layer's settings
    // without it.
    EXPECT_EQ(doc.GetLayer(2)->m_shapes.GetSize(), 0);
    EXPECT_EQ(doc.ActiveLayerIndex(), 0);
    EXPECT_EQ(doc.UnitCode(), 0x4000);
    EXPECT_EQ(doc.EnglishUnits(), 1);
    EXPECT_EQ(doc.Resolution(), 72);
    EXPECT_EQ(doc.LengthPrecision(), 3);
    EXPECT_EQ(doc.AnglePrecision(), 2);
    EXPECT_EQ(doc.AngleSnap().GetSelection(), 3);
    EXPECT_EQ(doc.DefaultLayerScale(), 4);
    // The rest, section by section.
    EXPECT_EQ(doc.DefaultDimEndMarks(), custom.DefaultDimEndMarks());
    EXPECT_EQ(doc.DefaultDimStandard(), custom.DefaultDimStandard());
    EXPECT_TRUE(doc.DefaultDimFormats()[1].m_textCentered);
    EXPECT_EQ(doc.PageWidth(), 700);
    EXPECT_EQ(doc.PageHeight(), 900);
    EXPECT_EQ(doc.PagesAcross(), 2);
    EXPECT_EQ(doc.PagesDown(), 3);
    EXPECT_EQ(doc.PageNumberingOrder(), 1);
    EXPECT_EQ(doc.PrintLastPageFirst(), 1);
    EXPECT_EQ(doc.FieldNames()[2], "Cost");
    EXPECT_EQ(doc.DefaultFill(), custom.DefaultFill());
    EXPECT_EQ(doc.Tables().m_palette.GetEntryCount(), 84);
    EXPECT_EQ(doc.Tables().m_packedItems.size(), 78u);
    // The item is looked up in the new drawing's own tables, so this fails if it still referred to
    // the tables it was stored from.
    EXPECT_EQ(doc.Tables().m_packedItems[3].GetTableIndex(&doc.Tables()), 3);
    EXPECT_EQ(doc.Tables().m_patternHashes[5], custom.Tables().m_patternHashes[5]);
    EXPECT_EQ(doc.DefaultPen(), custom.DefaultPen());
    EXPECT_TRUE(doc.Tables().m_dashTable == custom.Tables().m_dashTable);
    EXPECT_EQ(doc.DefaultText().m_hJustify, 2);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(NewDocument, AltIgnoresTheSavedDefaults)
{
    CSolvaneDoc custom;
    MakeCustom(custom);
    FakeDefaults defaults;
    for (int i = 0; i < Section::kCount; ++i)
        defaults.sections[Section::Kind(i)] = StoreSection(Section::Kind(i), custom);
    // Unlike the factory's display settings, so that using any of these three would show below.
    defaults.hideGridLines = true;
    defaults.showRulers = false;
    defaults.snapToObject = false;
    // Pressed only now, but before MakeNew, because the key is looked at while the new drawing is
    // set up.
    KeyState().SetDown(VK_MENU, true);
    CSolvaneDoc doc;
    MakeNew(doc, &defaults);
    // With Alt down the source is not even asked, which is stronger than its answers being
    // ignored.
    EXPECT_TRUE(defaults.asked.empty());
    ASSERT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->m_name, "Layer-1");
    EXPECT_EQ(doc.UnitCode(), 1);
    EXPECT_EQ(doc.DefaultDimEndMarks(), (std::array<BYTE, 2>{6, 6}));
    EXPECT_EQ(doc.Tables().m_palette.GetEntryCount(), 83);
    EXPECT_EQ(doc.HideGridLines(), 0);
    EXPECT_EQ(doc.RulersShown(), 1);
    EXPECT_EQ(doc.SnapToObject(), 1);
    EXPECT_EQ(doc.FieldNames()[2], "F3");
}

TEST_F(NewDocument, AStandardOfTheOtherUnitSystemIsDropped)
{
    CSolvaneDoc custom;
    MakeCustom(custom);
    DimStandard standard = custom.DefaultDimStandard();
    // A marker value: neither the 0.5 set by MakeCustom nor the factory's, so finding it in a new
    // drawing proves that this standard was taken.
    standard.m_witnessExtension = 0.75;
    custom.SetDefaultDimStandard(standard);
    FakeDefaults defaults;
    // Saved alone, without the scale and layers, so the new drawing keeps its metric units and the
    // two disagree.
    defaults.sections[Section::kDimStandards] = StoreSection(Section::kDimStandards, custom);
    // The new drawing is metric, the standard in inches.
    CSolvaneDoc doc;
    MakeNew(doc, &defaults);
    EXPECT_EQ(doc.DefaultDimStandard().m_metric, 1);
    EXPECT_NE(doc.DefaultDimStandard().m_witnessExtension, 0.75);
    // With the English scale and layers saved too, it is taken.
    defaults.sections[Section::kScaleAndLayerSetup] = StoreSection(Section::kScaleAndLayerSetup, custom);
    CSolvaneDoc english;
    MakeNew(english, &defaults);
    EXPECT_EQ(english.DefaultDimStandard().m_witnessExtension, 0.75);
}

TEST_F(NewDocument, ATruncatedSectionChangesNothing)
{
    CSolvaneDoc custom;
    MakeCustom(custom);
    for (int i = 0; i < Section::kCount; ++i) {
        const auto section = Section::Kind(i);
        SCOPED_TRACE(i);
        const QByteArray whole = StoreSection(section, custom);
        CSolvaneDoc doc;
        MakeNew(doc, nullptr);
        const QByteArray before = Snapshot(doc);
        // Tries every cut from no bytes at all to one byte short. Even the last byte must be
        // missed, and a section read halfway must leave no trace in the drawing.
        for (int length = 0; length < whole.size(); ++length) {
            EXPECT_THROW(LoadSection(section, whole.left(length), doc), CException) << length;
            // ASSERT, because the same drawing serves for all lengths: once it has changed, the
            // later comparisons would mean nothing.
            ASSERT_EQ(Snapshot(doc), before) << length;
        }
        // The uncut bytes load into the same drawing, so the exceptions above came from the
        // cutting alone.
        EXPECT_NO_THROW(LoadSection(section, whole, doc));
    }
}

// Sections with a count or an index out of range, built field by field.
struct DamagedCase {
    const char* what;
    Section::Kind section;
    // Writes the section's bytes straight to the archive, so it can produce values that a real
    // drawing would not hold.
    std::function<void(CArchive&)> write;
};

void WriteLayerSetup(CArchive& ar, std::int16_t version, std::int32_t active, int layers)
{
    // The casts fix how many bytes each field takes. Order and widths must match what the section
    // reads, or a case would be refused for the wrong reason.
    ar << std::int16_t(1) << version << BYTE(1) << std::int32_t(2) << std::int32_t(0) << std::int32_t(-1)
       << std::int32_t(1) << BYTE(0) << std::int32_t(28) << std::int32_t(14) << active << BYTE(0);
    std::vector<CLayer*> list;
    for (int i = 0; i < layers; ++i) {
        list.push_back(new CLayer);
        list.back()->m_name = "L";
    }
    // A static flag shared by all layers, so it is up only for this one call. Left up, it would
    // also affect the layers written by later snapshots.
    CLayer::s_headerOnly = true;
    SerializeObjects(ar, list);
    CLayer::s_headerOnly = false;
    // The list holds plain pointers, so the layers made here are freed here once they are written.
    for (CLayer* layer : list)
        delete layer;
}

// Writes the counts as given but at most two patterns and two gradients after them. A count of
// 5000 is followed by two patterns, and a count of -1 by nothing, since the loop ends before its
// first pass.
void WriteFills(CArchive& ar, std::int32_t patterns, std::int32_t gradients, std::int32_t itemKind,
                std::int32_t itemIndex)
{
    ar << FillModel();
    ar << std::int32_t(1) << BYTE(1) << BYTE(2) << BYTE(3) << BYTE(0);
    ar << patterns;
    CPackedDIB pattern;
    pattern.SetFromDib(FactoryPatternDib(0));
    for (std::int32_t i = 0; i < std::min(patterns, 2); ++i)
        ar << pattern;
    ar << gradients;
    for (std::int32_t i = 0; i < std::min(gradients, 2); ++i)
        ar << FactoryGradient(i);
    // A list of one item. Kind 1 names a pattern and kind 2 a gradient; the index counts from 0
    // within that table.
    ar << std::int32_t(1) << itemKind << itemIndex;
}

TEST_F(NewDocument, DamagedSectionsAreRefusedAndTheFactoryTaken)
{
    // Each case departs from a readable section in one place. The case without layers passes -1 as
    // the active layer, so that only the layer count is wrong; with two patterns the valid indexes
    // are 0 and 1, so an item naming 2 is just past the end.
    const DamagedCase cases[] = {
        {"later layer setup", Section::kScaleAndLayerSetup, [](CArchive& ar) { WriteLayerSetup(ar, 2, 0, 1); }},
        {"no layers", Section::kScaleAndLayerSetup, [](CArchive& ar) { WriteLayerSetup(ar, 1, -1, 0); }},
        {"active layer past the end", Section::kScaleAndLayerSetup, [](CArchive& ar) { WriteLayerSetup(ar, 1, 1, 1); }},
        {"active layer below -1", Section::kScaleAndLayerSetup, [](CArchive& ar) { WriteLayerSetup(ar, 1, -2, 1); }},
        {"too many patterns", Section::kFillPatternsColors, [](CArchive& ar) { WriteFills(ar, 5000, 0, 1, 0); }},
        {"negative gradients", Section::kFillPatternsColors, [](CArchive& ar) { WriteFills(ar, 1, -1, 1, 0); }},
        {"item past the patterns", Section::kFillPatternsColors, [](CArchive& ar) { WriteFills(ar, 2, 2, 1, 2); }},
        {"item past the gradients", Section::kFillPatternsColors, [](CArchive& ar) { WriteFills(ar, 2, 2, 2, 5); }},
        {"item of another kind naming an entry", Section::kFillPatternsColors,
         [](CArchive& ar) { WriteFills(ar, 2, 2, 7, 0); }},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            c.write(ar);
            ar.Close();
        }
        const QByteArray bytes = file.Detach();
        CSolvaneDoc target;
        MakeNew(target, nullptr);
        const QByteArray before = Snapshot(target);
        // Narrower than the CException expected for cut sections: a value out of range must be
        // reported as an archive error.
        EXPECT_THROW(LoadSection(c.section, bytes, target), CArchiveException);
        EXPECT_EQ(Snapshot(target), before);

        // The same bytes once more, now by way of the saved defaults. The refusal becomes false in
        // FakeDefaults, and the drawing must still be made, with the factory's settings.
        FakeDefaults defaults;
        defaults.sections[c.section] = bytes;
        CSolvaneDoc doc;
        MakeNew(doc, &defaults);
        EXPECT_EQ(doc.GetLayerCount(), 1);
        EXPECT_EQ(doc.Tables().m_patternCount, 71);
        EXPECT_EQ(doc.Tables().m_packedItems.size(), 79u);
    }
    // The good forms of the same builders are read.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Gradient 1 of 2 is the last valid index, so this also checks that the range test does
        // not refuse one entry too many.
        WriteFills(ar, 2, 2, 2, 1);
        ar.Close();
    }
    CSolvaneDoc doc;
    MakeNew(doc, nullptr);
    LoadSection(Section::kFillPatternsColors, file.Detach(), doc);
    // The loaded tables replace the factory's instead of adding to them: 71 patterns and 8
    // gradients become 2 and 2, and 79 items become 1.
    EXPECT_EQ(doc.Tables().m_patternCount, 2);
    EXPECT_EQ(doc.Tables().m_gradientCount, 2);
    ASSERT_EQ(doc.Tables().m_packedItems.size(), 1u);
    EXPECT_EQ(doc.Tables().m_packedItems[0].GetTableIndex(&doc.Tables()), 1);
    EXPECT_EQ(doc.Tables().m_palette.GetEntryCount(), 1);
}

TEST_F(NewDocument, OpeningAnArchiveReadsItOverTheNewSettings)
{
    CSolvaneDoc saved;
    MakeCustom(saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.slf");
    {
        // The inner block ends the file's life before the same path is opened for reading.
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        saved.WriteArchiveFile(file);
    }
    CSolvaneDoc doc;
    doc.SetPageSizeFromPrinter(0);
    ASSERT_TRUE(doc.OnOpenDocument(path, nullptr, false));
    EXPECT_EQ(doc.GetLayerCount(), 3);
    // The whole archive keeps the shape that the saved layer section leaves out.
    EXPECT_EQ(doc.GetLayer(2)->m_shapes.GetSize(), 1);
    EXPECT_EQ(doc.UnitCode(), 0x4000);
    EXPECT_EQ(doc.FieldNames()[2], "Cost");

    // Has to exist before the failing open, so that the message is collected here.
    ScriptedPrompts prompts;
    CSolvaneDoc missing;
    missing.SetPageSizeFromPrinter(0);
    EXPECT_FALSE(missing.OnOpenDocument(dir.filePath("none.slf"), nullptr, false));
    // The failure is reported once, as a file message, and not through the ordinary ones as well.
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(prompts.fileMessages, std::vector<QString>{"Failed to open document.\n\"none.slf\" was not found."});
}

}  // namespace
