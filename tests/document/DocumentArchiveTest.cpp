/*
 * Checks that a CSolvaneDoc written to its archive form and read back is the same drawing, using
 * in-memory files. The usual path is to fill a document, turn it into bytes with Save, load them
 * into a second document with Read, and then compare fields and a second save. Archives of older
 * versions and damaged ones come from BuildDocumentArchive, where a test changes single fields of
 * a sound archive. Two routes are kept apart: ReadArchiveFile and WriteArchiveFile deal with the
 * whole file, including an item list that may follow the drawing, while Serialize carries the
 * drawing without that list, as an undo snapshot does.
 */
#include "support/DrawingSettings.h"
#include "document/ArchivedViewFields.h"
#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "document/SavedView.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "platform/Archive.h"
#include "platform/DibSection.h"
#include "platform/File.h"
#include "platform/Resources.h"

#include "DocTestShape.h"
#include "DocumentArchiveBuilder.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

// The document is not const because saving can change it: one read from a version 1 archive
// reports archive version 2 after it has been saved.
QByteArray Save(CSolvaneDoc& doc)
{
    CMemFile file;
    doc.WriteArchiveFile(file);
    return file.Detach();
}

// Passes on the verdict of ReadArchiveFile. The tests hold it to a rule: on false the document
// must be as it was before the call.
bool Read(CSolvaneDoc& doc, const QByteArray& bytes)
{
    CMemFile file(bytes);
    return doc.ReadArchiveFile(file);
}

// Puts a space between the bytes, so that a failed comparison prints text in which the differing
// byte can be found.
std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

// Copies with memcpy because the offsets need not be aligned: 30 is no multiple of 4. The value is
// taken in the byte order of the machine, and the caller must keep offset + 4 within the bytes.
std::int32_t IntAt(const QByteArray& bytes, int offset)
{
    std::int32_t v;
    std::memcpy(&v, bytes.constData() + offset, 4);
    return v;
}

// Offsets of the fixed fields at the start of an archive.
constexpr int kZoomCodeOffset = 30;
// Also serves as a length: left(kDefaultScaleOffset) takes bytes 0 to 77, the fixed fields before
// the scale, which are alike in two drawings made alike.
constexpr int kDefaultScaleOffset = 78;

// The English interface matters where message text is compared, as in the causes given for damaged
// archives.
class DocumentArchive : public ::testing::Test, protected EnglishInterface {};

// A factory document with a little of everything the archive carries.
void Populate(CSolvaneDoc& doc)
{
    // The layers must exist before the lines below reach for Layers()[1], which is "Doors";
    // "Walls" at index 0 keeps its factory values.
    MakeFactoryDocument(doc, {"Walls", "Doors"});
    doc.Layers()[1]->m_hidden = 1;
    doc.Layers()[1]->m_grayed = 1;
    doc.Layers()[1]->m_scaleIndex = 12;
    doc.Layers()[1]->m_gridIndex = 2;
    doc.SetActiveLayerIndex(1);
    doc.SetActiveLayerTempShown(1);
    doc.AddReport("Doors");
    auto* view = new CSavedView;
    view->m_name = "North";
    view->m_zoom = 2;
    view->m_shortcut = 1;
    // Inserting at size() appends. The view is not deleted here, since the document holds the
    // pointer from now on.
    doc.InsertSavedView(doc.SavedViews().size(), view);
    doc.SetFieldName(0, "Name");
    doc.SetFieldName(4, "Cost");
    FillModel fill = doc.DefaultFill();
    fill.m_kind = 2;
    fill.m_value = 75;
    doc.SetDefaultFill(fill);
    doc.SetZoom(1, 1.5);
    doc.SetPreviousZoom(-2, doc.PreviousZoomFactor());
    // The snap list is changed as a copy and has no effect on the document until SetAngleSnap puts
    // it back; the fill and the printer settings work the same way. Choice 7 is expected to come
    // back as 24 divisions.
    AngleSnapList snap = doc.AngleSnap();
    snap.Select(7);
    doc.SetAngleSnap(snap);
    CPrinterSettings printer = doc.PrinterSettings();
    printer.InitPlaceholder();
    doc.SetPrinterSettings(printer);
    doc.Tables().m_dashTable[3].count = 2;
}

// Equal bytes alone would not show a value that both the writer and the reader leave out, so the
// fields are also compared one by one after the second save.
TEST_F(DocumentArchive, FactoryDocumentSavesTheSameBytesAgain)
{
    CSolvaneDoc doc;
    Populate(doc);
    const QByteArray first = Save(doc);

    // The copy is not set up with MakeFactoryDocument, so the test itself puts nothing into it
    // that could hide a value missing from the file.
    CSolvaneDoc copy;
    ASSERT_TRUE(Read(copy, first));
    EXPECT_EQ(Save(copy), first);

    ASSERT_EQ(copy.Layers().size(), 2u);
    EXPECT_EQ(copy.Layers()[1]->m_name, "Doors");
    EXPECT_TRUE(copy.Layers()[1]->m_hidden);
    EXPECT_TRUE(copy.Layers()[1]->m_grayed);
    EXPECT_EQ(copy.Layers()[1]->m_scaleIndex, 12);
    EXPECT_EQ(copy.Layers()[1]->m_gridIndex, 2);
    EXPECT_EQ(copy.ActiveLayerIndex(), 1);
    EXPECT_TRUE(copy.ActiveLayerTempShown());
    ASSERT_EQ(copy.Reports().size(), 1u);
    // Two documents populated alike get different report keys, so equal ids show that the key came
    // from the file and was not made anew on reading.
    EXPECT_EQ(copy.Reports()[0]->m_uniqueId, doc.Reports()[0]->m_uniqueId);
    ASSERT_EQ(copy.SavedViews().size(), 1u);
    EXPECT_EQ(copy.SavedViews()[0]->m_name, "North");
    EXPECT_EQ(copy.DefaultFill(), doc.DefaultFill());
    EXPECT_EQ(copy.FieldNames(), doc.FieldNames());
    // The zoom does not come back in the form it was set: level 1 with factor 1.5 returns as level
    // 0 with a factor near 1.5, hence the tolerance. The previous zoom, set with level -2, returns
    // as that level with factor 0.
    EXPECT_EQ(copy.ZoomLevel(), 0);
    EXPECT_NEAR(copy.ZoomFactor(), 1.5, 0.001);
    EXPECT_EQ(copy.PreviousZoomLevel(), -2);
    EXPECT_EQ(copy.PreviousZoomFactor(), 0.0);
    EXPECT_EQ(copy.AngleSnap().GetDivisions(), 24);
    // The factory tables hold 83 palette entries, 71 patterns and 8 gradients. Later tests count
    // on 71 + 8 = 79 items in the factory item list.
    EXPECT_EQ(copy.Tables().m_palette.GetEntryCount(), 83);
    EXPECT_EQ(copy.Tables().m_patternCount, 71);
    EXPECT_EQ(copy.Tables().m_gradientCount, 8);
    EXPECT_TRUE(copy.Tables().m_gradients[6].IsEqual(FactoryGradient(6)));
    EXPECT_EQ(copy.Tables().m_patternHashes[24], doc.Tables().m_patternHashes[24]);
    EXPECT_EQ(copy.Tables().m_dashTable, doc.Tables().m_dashTable);
    EXPECT_EQ(copy.PrinterSettings().GetDevModeBlock(), doc.PrinterSettings().GetDevModeBlock());
    EXPECT_EQ(copy.Tables().m_archiveVersion, 2);
    EXPECT_EQ(copy.DimUnit().m_unitKind, doc.DimUnit().m_unitKind);
}

// Pins values to byte offsets, which a round trip cannot do: a writer and a reader that moved a
// field together would still agree with each other.
TEST_F(DocumentArchive, FixedFields)
{
    CSolvaneDoc doc;
    MakeFactoryDocument(doc);
    doc.SetZoomLevel(-2);
    QByteArray bytes = Save(doc);
    EXPECT_EQ(IntAt(bytes, kZoomCodeOffset), -2);
    // A table scale writes no custom ratio: the flags follow at once.
    EXPECT_EQ(IntAt(bytes, kDefaultScaleOffset), 4);
    // With scale index 4 the byte at offset 82 already belongs to the flags. With a custom scale
    // the same place holds the denominator.
    EXPECT_EQ(bytes[kDefaultScaleOffset + 4], 0);

    // Scale index -1 marks a custom ratio, which adds two integers to the file, the denominator
    // first. For 3:7 the file holds -1 at offset 78, 7 at 82 and 3 at 86, so what follows lies 8
    // bytes further on than with a table scale.
    doc.SetDefaultLayerScale(-1);
    doc.SetCustomScale(3, 7);
    bytes = Save(doc);
    EXPECT_EQ(IntAt(bytes, kDefaultScaleOffset), -1);
    EXPECT_EQ(IntAt(bytes, kDefaultScaleOffset + 4), 7);
    EXPECT_EQ(IntAt(bytes, kDefaultScaleOffset + 8), 3);
    CSolvaneDoc copy;
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(copy.CustomScaleNumerator(), 3);
    EXPECT_EQ(copy.CustomScaleDenominator(), 7);
}

// The view's values lie where undo looks for them: a change to the rulers,
// the zoom or the previous zoom and scroll changes only bytes that
// ArchivedViewFieldEnd names, a change to the drawing's own values none of
// them; and the previous zoom and scroll taken from a drawing's bytes make
// another drawing write the same bytes.
TEST_F(DocumentArchive, ViewValuesLieWhereUndoLooksForThem)
{
    // The view flag says on which side the changed bytes must fall: true if they belong to the
    // fields that ArchivedViewFieldEnd knows, false if they belong to the drawing.
    struct Case {
        const char* what;
        std::function<void(CSolvaneDoc&)> change;
        bool view;
    };
    // The changes toggle a flag, add to a size or set a value unlike that of Populate, such as -4
    // against its previous zoom of -2. A change that left the bytes alike would test nothing.
    const Case cases[] = {
        {"rulers", [](CSolvaneDoc& d) { d.SetRulersShown(d.RulersShown() ? 0 : 1); }, true},
        {"zoom", [](CSolvaneDoc& d) {
             d.SetZoom(3, 0);
         }, true},
        {"previous zoom", [](CSolvaneDoc& d) { d.SetPreviousZoom(-4, d.PreviousZoomFactor()); }, true},
        {"previous scroll", [](CSolvaneDoc& d) { d.SetPreviousScroll(POINT{-70000, 90000}); }, true},
        {"standard rulers", [](CSolvaneDoc& d) { d.SetStandardRulers(d.StandardRulers() ? 0 : 1); }, false},
        {"grid lines", [](CSolvaneDoc& d) { d.SetHideGridLines(d.HideGridLines() ? 0 : 1); }, false},
        {"resolution", [](CSolvaneDoc& d) { d.SetResolution(300); }, false},
        {"page width", [](CSolvaneDoc& d) { d.SetPageSize(d.PageWidth() + (100), d.PageHeight()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc doc;
        // Both saves of a case come from one document, because two populated documents would also
        // differ in their reports' keys and those bytes would count as changes.
        Populate(doc);
        const QByteArray before = Save(doc);
        c.change(doc);
        const QByteArray after = Save(doc);
        // The offsets can be compared only while nothing has moved. None of the changes may
        // therefore alter the length of the archive, as switching to a custom scale would.
        ASSERT_EQ(before.size(), after.size());
        int differing = 0;
        for (int i = 0; i < before.size(); ++i) {
            if (before[i] == after[i])
                continue;
            ++differing;
            // The result is 0 for a byte outside the view's fields, and otherwise the offset just
            // past the field holding that byte. It must therefore be greater than i, or a caller
            // stepping from field to field would not advance.
            const std::size_t end = ArchivedViewFieldEnd(std::size_t(i));
            EXPECT_EQ(end != 0, c.view) << "offset " << i;
            if (end != 0) {
                EXPECT_GT(end, std::size_t(i));
            }
        }
        // Without this a change that never reached the file would pass, since the checks in the
        // loop run only for differing bytes.
        EXPECT_GT(differing, 0);
    }

    CSolvaneDoc from;
    Populate(from);
    from.SetPreviousZoom(5, from.PreviousZoomFactor());
    from.SetPreviousScroll(POINT{1234, -5678});
    CSolvaneDoc into;
    Populate(into);
    const QByteArray bytes = Save(from);
    // Twenty bytes end before the zoom code at offset 30, so the call must refuse them. The next
    // check shows that the two drawings still differ, which also proves that the successful call
    // after it has something to do.
    EXPECT_FALSE(TakeArchivedPreviousView(into, bytes.constData(), 20));
    EXPECT_NE(Hex(Save(into).left(kDefaultScaleOffset)), Hex(bytes.left(kDefaultScaleOffset)));
    EXPECT_TRUE(TakeArchivedPreviousView(into, bytes.constData(), std::size_t(bytes.size())));
    // The fixed fields (two drawings made alike differ later, in their
    // reports' keys).
    EXPECT_EQ(Hex(Save(into).left(kDefaultScaleOffset)), Hex(bytes.left(kDefaultScaleOffset)));
}

// The order in the file is the reverse of the order in memory, so a reader or writer that changed
// its direction alone would give a palette turned end for end.
TEST_F(DocumentArchive, PaletteIsWrittenFromTheLastEntry)
{
    CSolvaneDoc doc;
    MakeFactoryDocument(doc);
    const QByteArray bytes = Save(doc);
    // The count, entry 82 (00FFFF) first, entry 0 (white) last, then the
    // pattern count.
    const QByteArray start("\x53\0\0\0\x00\xFF\xFF\x00", 8);
    // The first four bytes are the count, 0x53 = 83, and the next four are entry 82. The length 8
    // is passed because the text contains zero bytes, at which a plain string would end.
    const qsizetype at = bytes.indexOf(start);
    ASSERT_GE(at, 0);
    // Past the 4 bytes of the count, 82 entries of 4 bytes lead to entry 0, at 4 + 328 = 332 bytes
    // from the start. The 8 bytes taken there are that entry and the pattern count, 0x47 = 71.
    const QByteArray end = bytes.mid(at + 4 + 82 * 4, 8);
    EXPECT_EQ(end, QByteArray("\xFF\xFF\xFF\x00\x47\0\0\0", 8));
    CSolvaneDoc copy;
    ASSERT_TRUE(Read(copy, bytes));
    // After reading, index i must be factory entry i again, so the reader undoes the reversal.
    for (int i = 0; i < 83; ++i) {
        PALETTEENTRY e;
        copy.Tables().m_palette.GetPaletteEntries(UINT(i), 1, &e);
        EXPECT_EQ(e, FactoryPalette()[size_t(i)]) << i;
    }
}

TEST_F(DocumentArchive, VersionOneArchives)
{
    DocumentArchiveFields fields;
    fields.version = 1;
    fields.angleFormat = -256;
    fields.angleChoice = 2;
    fields.patternOffset = 1;   // the file's pattern i is factory pattern i + 1

    CSolvaneDoc doc;
    MakeFactoryDocument(doc);
    // Makes the tables longer than the factory ones, 9 gradients and 73 patterns, to show what a
    // version 1 file leaves alone. The two added patterns land at indexes 71 and 72.
    doc.Tables().AddGradient(FactoryGradient(3));
    doc.Tables().AddPattern(FactoryPatternDib(9));
    doc.Tables().AddPattern(FactoryPatternDib(10));
    ASSERT_TRUE(Read(doc, BuildDocumentArchive(fields)));
    EXPECT_EQ(doc.Tables().m_archiveVersion, 1);
    // 71 patterns without a count; the count and the rest stay.
    EXPECT_EQ(doc.Tables().m_patternCount, 73);
    Dib dib;
    // Index 0 now holds factory pattern 1, as the offset of 1 asks, so the file's patterns did
    // replace the first 71. Index 72, checked below, is past them and still holds the second
    // pattern added above.
    ASSERT_TRUE(doc.Tables().m_patterns[0].Unpack(dib));
    EXPECT_EQ(CompareBitmapPixels(dib, FactoryPatternDib(1)), 0);
    // The stored hash has to follow the replaced pattern; a hash left from the factory table would
    // describe pattern 0.
    EXPECT_EQ(doc.Tables().m_patternHashes[0], HashBitmapPixels(FactoryPatternDib(1)));
    ASSERT_TRUE(doc.Tables().m_patterns[72].Unpack(dib));
    EXPECT_EQ(CompareBitmapPixels(dib, FactoryPatternDib(10)), 0);
    // No gradients: the table stays as it was.
    EXPECT_EQ(doc.Tables().m_gradientCount, 9);
    EXPECT_TRUE(doc.Tables().m_gradients[8].IsEqual(FactoryGradient(3)));
    // The choice applies to the file's angle format.
    EXPECT_EQ(doc.AngleSnap().GetAngleFormat(), -256);
    // The number of divisions depends on format and choice together: under format -256, choice 2
    // gives 32 divisions and choice 1 gives 16, as the version 0 test shows.
    EXPECT_EQ(doc.AngleSnap().GetDivisions(), 32);
    // The palette is replaced as a whole, not merged: the 83 factory entries give way to the 2 in
    // the built file.
    EXPECT_EQ(doc.Tables().m_palette.GetEntryCount(), 2);
    EXPECT_EQ(doc.FieldNames()[4], "Cost");
    EXPECT_EQ(doc.DefaultFill().m_opacity, 255);
    // Saving writes version 2 again.
    const QByteArray saved = Save(doc);
    // The version is seen here in the byte at offset 2 of the archive.
    EXPECT_EQ(saved[2], 2);
    EXPECT_EQ(doc.Tables().m_archiveVersion, 2);
}

TEST_F(DocumentArchive, VersionZeroHasNoAngleChoice)
{
    DocumentArchiveFields fields;
    fields.version = 0;
    fields.angleFormat = -256;
    CSolvaneDoc doc;
    MakeFactoryDocument(doc);
    AngleSnapList snap = doc.AngleSnap();
    // The format is set before the choice, since a choice has a meaning only under a format. It is
    // the format the file carries, so reading has no reason to drop the selection.
    snap.SetAngleFormat(-256);
    snap.Select(1);
    doc.SetAngleSnap(snap);
    ASSERT_TRUE(Read(doc, BuildDocumentArchive(fields)));
    EXPECT_EQ(doc.Tables().m_archiveVersion, 0);
    // The same format: the selection stays.
    EXPECT_EQ(doc.AngleSnap().GetSelection(), 1);
    EXPECT_EQ(doc.AngleSnap().GetDivisions(), 16);
    EXPECT_EQ(doc.Tables().m_palette.GetEntryCount(), 2);
}

TEST_F(DocumentArchive, DamagedArchivesLeaveTheDocumentAsItWas)
{
    // Gives a writer for a list of count new layers. The layers are needed only while the archive
    // is written, so the writer deletes them itself once SerializeObjects has stored them.
    const auto layers = [](int count) {
        return [count](CArchive& ar) {
            std::vector<CLayer*> list;
            for (int i = 0; i < count; ++i)
                list.push_back(new CLayer);
            SerializeObjects(ar, list);
            for (CLayer* layer : list)
                delete layer;
        };
    };
    struct Case {
        const char* what;
        DocumentArchiveFields fields;
    };
    std::vector<Case> cases;
    // Starts from the default fields, which make a sound archive, and applies one change, so that
    // a refusal can be put down to that change alone.
    const auto add = [&](const char* what, auto change) {
        DocumentArchiveFields fields;
        change(fields);
        cases.push_back({what, fields});
    };
    // Version 3 is one above the version that saving writes, and the only case below whose message
    // speaks of a newer version instead of damage.
    add("version 3", [](auto& s) { s.version = 3; });
    add("negative pattern count", [](auto& s) { s.patternCount = -1; s.patternsWritten = 0; });
    add("pattern count past the table", [](auto& s) { s.patternCount = 2049; s.patternsWritten = 0; });
    add("huge pattern count", [](auto& s) { s.patternCount = 0x7FFFFFFF; s.patternsWritten = 0; });
    // The count and the number of entries written are set apart, so a file can claim more than it
    // holds: here 2000 patterns with only 3 present, which shows only when the data run out.
    add("patterns missing", [](auto& s) { s.patternCount = 2000; s.patternsWritten = 3; });
    add("negative gradient count", [](auto& s) { s.gradientCount = -5; s.gradientsWritten = 0; });
    add("gradient count past the table", [](auto& s) { s.gradientCount = 4096; s.gradientsWritten = 0; });
    add("negative palette", [](auto& s) { s.paletteCount = -1; s.paletteEntriesWritten = 0; });
    add("palette past the data", [](auto& s) { s.paletteCount = 1000; s.paletteEntriesWritten = 3; });
    add("palette past any palette", [](auto& s) { s.paletteCount = 70000; s.paletteEntriesWritten = 0; });
    add("block past the data", [](auto& s) { s.lastPatternBlockSize = 100000; });
    add("negative block", [](auto& s) { s.lastPatternBlockSize = -4; });
    // Two layers have the indexes 0 and 1, so 2 is the first value too high. The case after it
    // takes -2, the first value below -1.
    add("active layer past the layers", [&](auto& s) { s.layers = layers(2); s.activeLayer = 2; });
    add("active layer below -1", [&](auto& s) { s.layers = layers(2); s.activeLayer = -2; });
    // The count promises one layer and a null object follows. The reader must refuse this, as code
    // that walks the layers uses their pointers without a test.
    add("an empty place among the layers", [](auto& s) {
        s.layers = [](CArchive& ar) {
            ar.WriteCount(1);
            ar.WriteObject(nullptr);
        };
    });
    add("an empty place among the saved views", [](auto& s) {
        s.savedViews = [](CArchive& ar) {
            ar.WriteCount(1);
            ar.WriteObject(nullptr);
        };
    });
    // Leaving out the printer settings ends the archive early, with the fields before them intact.
    // The reader must still not keep what it had read by then.
    add("short file", [](auto& s) { s.printerSettings = false; });

    CSolvaneDoc doc;
    Populate(doc);
    const QByteArray before = Save(doc);
    // Kept to compare the pointer later: a document that was emptied and built again from a backup
    // would save the same bytes but hold other layer objects.
    const CLayer* firstLayer = doc.Layers()[0];
    // One document goes through the whole list, so a trace left by one refused file would also
    // show in the cases after it.
    for (const Case& c : cases) {
        // Made anew for each case, so that the count of one file message below covers this read
        // alone.
        ScriptedPrompts prompts;
        EXPECT_FALSE(Read(doc, BuildDocumentArchive(c.fields))) << c.what;
        // "Failed to open document." over the cause: a later version, or
        // damage at the byte where the reading stopped.
        EXPECT_TRUE(prompts.messages.empty()) << c.what;
        ASSERT_EQ(prompts.fileMessages.size(), 1u) << c.what;
        const QStringList lines = prompts.fileMessages[0].split('\n');
        ASSERT_EQ(lines.size(), 2) << c.what;
        EXPECT_EQ(lines[0], LoadQString(61697)) << c.what;
        // Only the start of the damage message is compared, because the byte offset after it
        // differs from case to case.
        const char* cause = std::string(c.what) == "version 3" ? "was made by a newer version of Solvane."
                                                               : "is damaged at byte ";
        EXPECT_TRUE(lines[1].contains(cause)) << c.what << ": " << lines[1].toStdString();
        EXPECT_EQ(Save(doc), before) << c.what;
        EXPECT_EQ(doc.Layers()[0], firstLayer) << c.what;
    }

    // The builder's sound archive reads.
    DocumentArchiveFields sound;
    // Uses the same layer writer as the refused cases, with the highest index that two layers
    // allow. It shows that those refusals came from the index and not from the way the builder
    // writes layers.
    sound.layers = layers(2);
    sound.activeLayer = 1;
    EXPECT_TRUE(Read(doc, BuildDocumentArchive(sound)));
    EXPECT_EQ(doc.Layers().size(), 2u);
}

TEST_F(DocumentArchive, OpeningAddsItemsForTheFilesOwnPatterns)
{
    // A drawing whose tables grew: two patterns, then a gradient.
    CSolvaneDoc author;
    MakeFactoryDocument(author);
    Dib own = FactoryPatternDib(2);
    // Changing one pixel byte makes a pattern that differs from the factory ones. The second
    // change below is made on top of this one, so the two own patterns also differ from each
    // other.
    own.ScanLine(0)[0] = 0x12;
    // AddPattern must run first, since it returns the table index that the new item refers to. The
    // own patterns get the table indexes 71 and 72 and the items 79 and 80; the gradient gets
    // table index 8 and item 81.
    author.Tables().AppendPackedItem(CPackedItem::kPattern, author.Tables().AddPattern(own));
    own.ScanLine(1)[0] = 0x34;
    author.Tables().AppendPackedItem(CPackedItem::kPattern, author.Tables().AddPattern(own));
    CGradientPack gradient = FactoryGradient(0);
    gradient.m_angle = 12;
    author.Tables().AppendPackedItem(CPackedItem::kGradient, author.Tables().AddGradient(gradient));
    FillModel fill = author.DefaultFill();
    // Under kind 2 the value is a place in the item list, not an index into the gradient table, so
    // it names the right entry only while the list keeps its order.
    fill.m_kind = 2;
    fill.m_value = 81;   // the gradient
    author.SetDefaultFill(fill);
    const QByteArray bytes = Save(author);

    // Opened into a new drawing whose list is the factory one.
    CSolvaneDoc opened;
    MakeFactoryDocument(opened);
    ASSERT_TRUE(Read(opened, bytes));
    // The 79 factory items and the 3 own ones. The reader had to add the last three, as the
    // receiving document started with the factory list.
    ASSERT_EQ(opened.Tables().m_packedItems.size(), 82u);
    for (size_t i = 0; i < 82; ++i) {
        // Items are compared by kind and table index, each resolved against its own document's
        // tables, because the two documents hold separate entries.
        EXPECT_EQ(opened.Tables().m_packedItems[i].GetKind(), author.Tables().m_packedItems[i].GetKind()) << i;
        EXPECT_EQ(opened.Tables().m_packedItems[i].GetTableIndex(&opened.Tables()), author.Tables().m_packedItems[i].GetTableIndex(&author.Tables())) << i;
    }
    const CGradientPack* filled = opened.Tables().m_packedItems[size_t(opened.DefaultFill().m_value)].GetGradient();
    ASSERT_NE(filled, nullptr);
    EXPECT_TRUE(filled->IsEqual(gradient));
    // The file's bytes do not change.
    EXPECT_EQ(Save(opened), bytes);

    // A restore through the archive alone (undo) leaves the list alone.
    CSolvaneDoc restored;
    MakeFactoryDocument(restored);
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // Serialize brings the tables, so the pattern count rises to 71 + 2 = 73, but it does not
    // touch the item list, which stays at 79.
    restored.Serialize(ar);
    ar.Close();
    EXPECT_EQ(restored.Tables().m_packedItems.size(), 79u);
    EXPECT_EQ(restored.Tables().m_patternCount, 73);
}

// Patterns and gradients added in turn give an item list that no reader
// rebuilds from the tables alone (which would put all patterns first): the
// file keeps the drawing's own list, so that every fill names what it named.
TEST_F(DocumentArchive, OpeningKeepsTheDrawingsOwnItemOrder)
{
    CSolvaneDoc author;
    MakeFactoryDocument(author);
    CGradientPack gradient = FactoryGradient(1);
    gradient.m_angle = 33;
    Dib own = FactoryPatternDib(9);
    own.ScanLine(2)[0] = 0x21;
    CGradientPack second = FactoryGradient(5);
    second.m_angle = 77;
    // The order of these three calls is the point of the test. A list rebuilt from the tables
    // would put the own pattern at 79 and the gradients at 80 and 81, so the fill naming 79 would
    // turn from a gradient into a pattern, and the pen naming 80 from a pattern into a gradient.
    const int gradientItem = author.Tables().AppendPackedItem(CPackedItem::kGradient, author.Tables().AddGradient(gradient));
    const int patternItem = author.Tables().AppendPackedItem(CPackedItem::kPattern, author.Tables().AddPattern(own));
    const int secondItem = author.Tables().AppendPackedItem(CPackedItem::kGradient, author.Tables().AddGradient(second));
    ASSERT_EQ(gradientItem, 79);
    ASSERT_EQ(patternItem, 80);
    ASSERT_EQ(secondItem, 81);
    FillModel fill = author.DefaultFill();
    fill.m_kind = 2;
    fill.m_value = gradientItem;
    author.SetDefaultFill(fill);
    PenModel pen = author.DefaultPen();
    pen.m_kind = 2;
    pen.m_value = patternItem;
    author.SetDefaultPen(pen);
    const QByteArray bytes = Save(author);

    // Into a drawing made from the factory settings, and into one whose
    // list came from other defaults: the author's list either way.
    CSolvaneDoc factory;
    MakeFactoryDocument(factory);
    CSolvaneDoc otherDefaults;
    MakeFactoryDocument(otherDefaults);
    // Gives a list of the right length in the wrong order, so a reader that kept the receiver's
    // list and only added to it would be caught.
    std::reverse(otherDefaults.Tables().m_packedItems.begin(), otherDefaults.Tables().m_packedItems.end());
    for (CSolvaneDoc* opened : {&factory, &otherDefaults}) {
        ASSERT_TRUE(Read(*opened, bytes));
        ASSERT_EQ(opened->Tables().m_packedItems.size(), author.Tables().m_packedItems.size());
        for (size_t i = 0; i < author.Tables().m_packedItems.size(); ++i) {
            EXPECT_EQ(opened->Tables().m_packedItems[i].GetKind(), author.Tables().m_packedItems[i].GetKind()) << i;
            EXPECT_EQ(opened->Tables().m_packedItems[i].GetTableIndex(&opened->Tables()), author.Tables().m_packedItems[i].GetTableIndex(&author.Tables()))
                << i;
        }
        // Follows the fill through the item list to the gradient itself, as matching indexes alone
        // would not show that the entry behind them is the right one.
        const CGradientPack* filled = opened->Tables().m_packedItems[size_t(opened->DefaultFill().m_value)].GetGradient();
        ASSERT_NE(filled, nullptr);
        EXPECT_TRUE(filled->IsEqual(gradient));
        Dib penPattern;
        CPackedDIB* pen = opened->Tables().m_packedItems[size_t(opened->DefaultPen().m_value)].GetPattern();
        ASSERT_NE(pen, nullptr);
        ASSERT_TRUE(pen->Unpack(penPattern));
        EXPECT_EQ(CompareBitmapPixels(penPattern, own), 0);
        EXPECT_EQ(Save(*opened), bytes);
    }

    // What follows the drawing is the list only under its tag; other bytes
    // there are no part of the drawing, and a damaged list refuses the file.
    const QByteArray drawing = BuildDocumentArchive(DocumentArchiveFields{});
    // Builds the list as it lies in the file: an 8-byte tag, a 32-bit count, then a kind and a
    // table index for each item. With kind 1 for a pattern and 2 for a gradient, {2, 3, 1, 4}
    // means gradient 3, then pattern 4. The count is separate from the values so that the two can
    // disagree.
    const auto list = [](std::int32_t count, std::vector<std::int32_t> values) {
        QByteArray out("SLVITEMS", 8);
        out.append(reinterpret_cast<const char*>(&count), 4);
        for (std::int32_t v : values)
            out.append(reinterpret_cast<const char*>(&v), 4);
        return out;
    };
    struct Case {
        const char* what;
        QByteArray after;
        bool reads;
    };
    // Without the full tag the bytes are passed over and the drawing reads. With it they are held
    // to be a list, and a fault in them refuses the whole file: a count of 3 with one item
    // present, kind 7, or index 2048. Kind 0 with index -1 is allowed and stands for an item
    // naming nothing.
    const Case cases[] = {
        {"nothing", QByteArray(), true},
        {"other bytes", QByteArray("something else"), true},
        {"a short tag", QByteArray("SLVI"), true},
        {"a list", list(2, {2, 3, 1, 4}), true},
        {"a list with an item naming nothing", list(1, {0, -1}), true},
        {"a negative count", list(-1, {}), false},
        {"a count past any list", list(5000, {}), false},
        {"a count past the data", list(3, {1, 1}), false},
        {"an unknown kind", list(1, {7, 1}), false},
        {"an index past the tables", list(1, {1, 2048}), false},
        {"a negative index", list(1, {2, -1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc opened;
        MakeFactoryDocument(opened, {"Before"});
        ScriptedPrompts prompts;
        EXPECT_EQ(Read(opened, drawing + c.after), c.reads);
        if (!c.reads) {
            // The refusal comes from data after a complete drawing, so this shows that the drawing
            // is not put into the document before the list has been accepted.
            EXPECT_EQ(opened.Layers().size(), 1u);
            EXPECT_EQ(opened.Tables().m_packedItems.size(), 79u);
        }
    }
    CSolvaneDoc listed;
    MakeFactoryDocument(listed);
    ASSERT_TRUE(Read(listed, drawing + list(2, {2, 3, 1, 4})));
    // The two listed items, then those that the list leaves out.
    ASSERT_GE(listed.Tables().m_packedItems.size(), 2u);
    EXPECT_EQ(listed.Tables().m_packedItems[0].GetKind(), CPackedItem::kGradient);
    EXPECT_EQ(listed.Tables().m_packedItems[0].GetTableIndex(&listed.Tables()), 3);
    EXPECT_EQ(listed.Tables().m_packedItems[1].GetKind(), CPackedItem::kPattern);
    EXPECT_EQ(listed.Tables().m_packedItems[1].GetTableIndex(&listed.Tables()), 4);
    // Entries named by the list are not added a second time: 2 listed items, then the other 70
    // patterns and 7 gradients, make 79 again.
    EXPECT_EQ(listed.Tables().m_packedItems.size(), 2u + 71 - 1 + 8 - 1);
}

// The list is written exactly when a reader would not rebuild it from the
// tables: the factory patterns and gradients, then the others of each table
// in order.
TEST_F(DocumentArchive, TheItemListIsWrittenWhenNoReaderWouldRebuildIt)
{
    struct Case {
        const char* what;
        std::function<void(CSolvaneDoc&)> change;
        bool written;
    };
    // Adding factory pattern 9 again still makes a new table entry, so this counts as an own
    // pattern although its pixels equal a factory one.
    const auto addPattern = [](CSolvaneDoc& doc) {
        doc.Tables().AppendPackedItem(CPackedItem::kPattern, doc.Tables().AddPattern(FactoryPatternDib(9)));
    };
    const auto addGradient = [](CSolvaneDoc& doc) {
        CGradientPack gradient = FactoryGradient(2);
        gradient.m_angle = 40;
        doc.Tables().AppendPackedItem(CPackedItem::kGradient, doc.Tables().AddGradient(gradient));
    };
    // The test is always whether a rebuilt list would equal the drawing's. Own pattern then own
    // gradient is the order of a rebuild, so no list is needed; the reverse order needs one. A
    // table entry without an item needs one too, because a rebuild would give it an item that the
    // drawing lacks.
    const Case cases[] = {
        {"the factory list", [](CSolvaneDoc&) {}, false},
        {"own pattern then own gradient", [&](CSolvaneDoc& doc) { addPattern(doc); addGradient(doc); }, false},
        {"own gradient then own pattern", [&](CSolvaneDoc& doc) { addGradient(doc); addPattern(doc); }, true},
        {"two own patterns", [&](CSolvaneDoc& doc) { addPattern(doc); addPattern(doc); }, false},
        {"the last item gone", [](CSolvaneDoc& doc) { doc.Tables().m_packedItems.pop_back(); }, true},
        {"two factory items swapped",
         [](CSolvaneDoc& doc) { std::swap(doc.Tables().m_packedItems[3], doc.Tables().m_packedItems[4]); }, true},
        {"an item naming nothing", [](CSolvaneDoc& doc) { doc.Tables().m_packedItems[71] = CPackedItem(); }, true},
        {"a pattern without its item", [](CSolvaneDoc& doc) { doc.Tables().AddPattern(FactoryPatternDib(9)); }, true},
        {"a gradient in use without its item",
         [](CSolvaneDoc& doc) { doc.Tables().AddGradient(FactoryGradient(3)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc doc;
        MakeFactoryDocument(doc);
        c.change(doc);
        const QByteArray bytes = Save(doc);
        EXPECT_EQ(bytes.contains("SLVITEMS"), c.written);
        // Read back, the drawing's list comes first again either way (a
        // reader adds the entries a list leaves out after it).
        CSolvaneDoc opened;
        MakeFactoryDocument(opened);
        ASSERT_TRUE(Read(opened, bytes));
        // The list read back may be longer but not shorter. With the last item gone the drawing
        // has 78 items, and the reader adds the one left out as the 79th.
        ASSERT_GE(opened.Tables().m_packedItems.size(), doc.Tables().m_packedItems.size());
        for (size_t i = 0; i < doc.Tables().m_packedItems.size(); ++i) {
            EXPECT_EQ(opened.Tables().m_packedItems[i].GetKind(), doc.Tables().m_packedItems[i].GetKind()) << i;
            EXPECT_EQ(opened.Tables().m_packedItems[i].GetTableIndex(&opened.Tables()), doc.Tables().m_packedItems[i].GetTableIndex(&doc.Tables())) << i;
        }
        // Where the reader had to add items, the opened drawing has another list than the saved
        // one, so its bytes need not match.
        if (opened.Tables().m_packedItems.size() == doc.Tables().m_packedItems.size()) {
            EXPECT_EQ(Save(opened), bytes);
        }
    }
}

TEST_F(DocumentArchive, LoadingReplacesTheContents)
{
    CSolvaneDoc doc;
    Populate(doc);
    // Points the document at a report that the load below removes. The current report must then be
    // null, or it would still refer to an object that is gone.
    doc.SetCurrentReport(doc.Reports()[0]);
    CSolvaneDoc empty;
    MakeFactoryDocument(empty, {"Only"});
    const QByteArray bytes = Save(empty);
    ASSERT_TRUE(Read(doc, bytes));
    ASSERT_EQ(doc.Layers().size(), 1u);
    EXPECT_EQ(doc.Layers()[0]->m_name, "Only");
    EXPECT_TRUE(doc.Reports().empty());
    EXPECT_TRUE(doc.SavedViews().empty());
    EXPECT_EQ(doc.CurrentReport(), nullptr);
    EXPECT_EQ(Save(doc), bytes);
}

// The archive an undo snapshot holds: the document without its item list.
QByteArray SnapshotForm(CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    // The archive is closed before the bytes are taken, so that the writing is complete. The
    // result is cut to the length of the file, since the buffer may be larger than what was
    // written.
    ar.Close();
    return file.GetBytes().left(qsizetype(file.GetLength()));
}

TEST_F(DocumentArchive, DrawingTakenAsideWritesTheSameArchive)
{
    CSolvaneDoc doc;
    Populate(doc);
    doc.SetDefaultLayerScale(-1);
    doc.SetCustomScale(3, 7);
    doc.Tables().m_hideFills = 1;
    doc.SetHideText(1);
    doc.SetOrigin(LongPoint{65536 * 5, -65536 * 2});
    doc.SetPreviousScroll(POINT{40, -25});
    doc.SetLengthPrecision(3);
    doc.SetUnitCode(4);
    // Table entries unlike a new document's, which only a copy carries.
    doc.Tables().m_patterns[5].CopyFrom(doc.Tables().m_patterns[9].GetBlock());
    doc.Tables().m_patternHashes[5] = doc.Tables().m_patternHashes[9];
    doc.Tables().m_gradients[2] = doc.Tables().m_gradients[6];
    PALETTEENTRY red{255, 0, 0, 0};
    doc.Tables().m_palette.SetPaletteEntries(3, 1, &red);
    // The layer takes the shape over. The pointer is kept only to see later that this same object
    // moved to the other document.
    auto* first = new DocTestShape{{0, 0}, {65536, 65536}};
    doc.Layers()[0]->m_shapes.Add(first);
    doc.Layers()[1]->m_shapes.Add(new DocTestShape{{65536 * 3, 0}, {65536 * 4, 65536 * 2}, {0, 65536}});
    doc.SetCurrentReport(doc.Reports()[0]);
    // Taken without the item list, as is the form of the document set aside, so the comparison
    // covers the drawing's own archive alone.
    const QByteArray before = SnapshotForm(doc);
    const CVQReport* report = doc.Reports()[0];

    // The caller owns the returned document, which now holds the layers, reports and saved views.
    // The old one keeps none of them and no current report, so the objects have a single owner.
    const std::unique_ptr<CSolvaneDoc> aside = doc.TakeDrawingAside();
    EXPECT_EQ(SnapshotForm(*aside), before);
    // The very objects moved, none left behind or pointing back.
    ASSERT_EQ(aside->Layers().size(), 2u);
    EXPECT_EQ(aside->Layers()[0]->m_shapes[0], first);
    ASSERT_EQ(aside->Reports().size(), 1u);
    EXPECT_EQ(aside->Reports()[0], report);
    EXPECT_TRUE(doc.Layers().empty());
    EXPECT_TRUE(doc.Reports().empty());
    EXPECT_TRUE(doc.SavedViews().empty());
    EXPECT_EQ(doc.CurrentReport(), nullptr);

    // What stays reads a drawing into it as before.
    ASSERT_TRUE(Read(doc, Save(*aside)));
    EXPECT_EQ(SnapshotForm(doc), before);
}

// Every setting of the drawing comes back from its own file, each at a
// value other than a new drawing's (the file keeps the angle-snap choice,
// not the divisions, and no registration marks, which the classic files
// alone keep).
TEST_F(DocumentArchive, EveryDrawingSettingComesBack)
{
    // Starts from the names of the whole settings table, so a setting added there later is tested
    // without a change here. Only the two that the archive does not keep are taken out.
    std::set<std::string> settings;
    for (const drawingsettings::Setting& s : drawingsettings::Settings())
        settings.insert(s.name);
    settings.erase("angle snap divisions");
    settings.erase("registration marks");
    // Stands for an untouched new drawing, against which the check can tell a value that was read
    // from one that was merely the default.
    CSolvaneDoc factory;
    ASSERT_TRUE(factory.OnNewDocument(nullptr));
    CSolvaneDoc original;
    ASSERT_TRUE(original.OnNewDocument(nullptr));
    drawingsettings::SetSettings(original, settings);
    // Not made with OnNewDocument like the other two, so the settings compared below have to come
    // from the file.
    CSolvaneDoc read;
    ASSERT_TRUE(Read(read, Save(original)));
    drawingsettings::ExpectSettingsKept(read, original, factory, settings);
}

} // namespace
