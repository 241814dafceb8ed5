// The file fuzz targets make every input's drawing in the same document,
// reset in place rather than destroyed and constructed again. A drawing so
// reset after reading each target's seeds must be the new drawing (or the
// bare document) a fresh one is: its whole archive form, every table entry
// (older archives carry all of them) and the members no archive holds.

#include "DocumentTestSupport.h"

#include "../../fuzz/FuzzDrawing.h"

#include "document/DocumentDefaultsSection.h"
#include "document/FactoryTables.h"
#include "formats/classic/S55File.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <span>
#include <vector>

namespace {

// Constructed during static initialization, so the interface language is set before a test body
// runs.
EnglishInterface english;

// Returns a copy because a span owns nothing: the caller holds two forms at once, and the first
// must not depend on what the second call does to the bytes behind it. Vectors also bring the ==
// that spans lack.
std::vector<BYTE> ArchiveForm(CSolvaneDoc& doc)
{
    const std::span<const BYTE> form = fuzz::State(doc);
    return {form.begin(), form.end()};
}

// What the archive form leaves out: the entries past the counts, and the
// members that say how the document was made rather than what it draws.
void ExpectSameBeyondTheArchive(const CSolvaneDoc& reset, const CSolvaneDoc& fresh, const QString& label)
{
    SCOPED_TRACE(label.toStdString());
    // Differences are counted and checked once after the loop, so a table that is wrong throughout
    // gives one failure with a number instead of one for each entry.
    int patternsApart = 0;
    int gradientsApart = 0;
    for (int i = 0; i < CVersionDoc::kTableSize; ++i) {
        const auto at = size_t(i);
        // Pixels are not compared here: two filled patterns with the same hash count as equal. An
        // entry that differs in both respects still counts once.
        if (reset.Tables().m_patterns[at].IsEmpty() != fresh.Tables().m_patterns[at].IsEmpty() ||
            reset.Tables().m_patternHashes[at] != fresh.Tables().m_patternHashes[at])
            ++patternsApart;
        if (reset.Tables().m_gradients[at].IsEmpty() != fresh.Tables().m_gradients[at].IsEmpty() ||
            !reset.Tables().m_gradients[at].IsEqual(fresh.Tables().m_gradients[at]))
            ++gradientsApart;
    }
    EXPECT_EQ(patternsApart, 0);
    EXPECT_EQ(gradientsApart, 0);
    EXPECT_EQ(reset.Tables().m_packedItems.size(), fresh.Tables().m_packedItems.size());
    EXPECT_EQ(reset.Tables().m_archiveVersion, fresh.Tables().m_archiveVersion);
    EXPECT_EQ(reset.IsModified(), fresh.IsModified());
    EXPECT_EQ(reset.GetPathName(), fresh.GetPathName());
    EXPECT_EQ(reset.GetTitle(), fresh.GetTitle());
    EXPECT_EQ(reset.LayerSetupFlag(), fresh.LayerSetupFlag());
    EXPECT_EQ(reset.PrintRegistrationMarks(), fresh.PrintRegistrationMarks());
    EXPECT_EQ(reset.SlideShowDelay(), fresh.SlideShowDelay());
    EXPECT_EQ(reset.SlideShowMasterLayer(), fresh.SlideShowMasterLayer());
    EXPECT_EQ(reset.NativeFile(), fresh.NativeFile());
    EXPECT_EQ(reset.Stationery(), fresh.Stationery());
    EXPECT_EQ(reset.MaxZoomLevel(), fresh.MaxZoomLevel());
    EXPECT_EQ(reset.LayersDrawable(), fresh.LayersDrawable());
    EXPECT_EQ(reset.PageSizeFromPrinter(), fresh.PageSizeFromPrinter());
    EXPECT_EQ(reset.SnapToObject(), fresh.SnapToObject());
}

using ReadFn = std::function<bool(CSolvaneDoc&, std::span<const BYTE>)>;

// Ties a folder of the fuzz corpus to the reader its seeds are meant for and to the kind of
// document that reader starts from.
struct SeedFolder {
    const char* folder;
    // Read into a bare document (the archive form), else a new drawing.
    bool bare;
    // False means the seed was refused. That fails no test; it only leaves the seed out of the
    // count of seeds taken.
    ReadFn read;
};

// A read that throws may leave the document half filled, and the caller resets and compares it all
// the same. The file is declared outside the try block, so it outlives the archive reading from
// it, and Close stands inside it, so an exception from closing also ends as false.
bool LoadArchive(CSolvaneDoc& doc, std::span<const BYTE> bytes)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        doc.Serialize(ar);
        ar.Close();
        return true;
    } catch (const CException&) {
        return false;
    }
}

// The first byte picks the section and the rest is its archive. The remainder keeps any byte
// within range: a first byte equal to kCount picks section 0 again.
bool LoadDefaultsSection(CSolvaneDoc& doc, std::span<const BYTE> bytes)
{
    // Without this check bytes[0] would read past the end, and size() - 1 would wrap round to a
    // huge length.
    if (bytes.empty())
        return false;
    using Section = DocumentDefaultsSection;
    CMemFile file(bytes.data() + 1, UINT(bytes.size() - 1));
    try {
        CArchive ar(&file, CArchive::load);
        Section::Serialize(Section::Kind(bytes[0] % Section::kCount), ar, doc);
        ar.Close();
        return true;
    } catch (const CException&) {
        return false;
    }
}

// The lambdas fit readers with different parameters to the one ReadFn form. Each makes its own
// FileProblem and drops it, since the test needs only the result.
const SeedFolder kSeedFolders[] = {
    {"vq60", false, [](CSolvaneDoc& doc, std::span<const BYTE> bytes) {
         FileProblem problem;
         return ReadVQ60(doc, bytes, problem);
     }},
    {"s55", false, [](CSolvaneDoc& doc, std::span<const BYTE> bytes) {
         FileProblem problem;
         return ReadS55(doc, bytes, false, problem);
     }},
    {"vqd", false, [](CSolvaneDoc& doc, std::span<const BYTE> bytes) {
         FileProblem problem;
         return ReadVQD(doc, bytes, false, problem);
     }},
    {"osv", false, [](CSolvaneDoc& doc, std::span<const BYTE> bytes) {
         FileProblem problem;
         return ReadOSV(doc, bytes, problem);
     }},
    {"defaults", false, LoadDefaultsSection},
    {"document", true, LoadArchive},
};

// A file that can't be opened gives the same empty vector as an empty file, so the reader is still
// called, with no bytes.
std::vector<BYTE> FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // QByteArray holds char, so each element is converted on the way into the vector; where char
    // is signed, -1 becomes 255.
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

CSolvaneDoc& Make(fuzz::DrawingSlot& slot, bool bare)
{
    return bare ? slot.MakeBare() : slot.MakeNew();
}

// Each pass makes a drawing, reads a seed into it, clears the slot and makes the drawing again,
// then holds the result against one from a slot that was never used.
TEST(DrawingReset, AfterEachSeedTheDrawingIsANewOnes)
{
    int seedsTaken = 0;
    for (const SeedFolder& seeds : kSeedFolders) {
        const QDir folder(FixturePath(QStringLiteral("../../fuzz/corpus/") + seeds.folder));
        const QStringList names = folder.entryList(QDir::Files, QDir::Name);
        // An absent folder lists no names, just as an empty one does. Without this stop the loop
        // below would compare nothing and the test would pass.
        ASSERT_FALSE(names.isEmpty()) << seeds.folder;
        for (const QString& name : names) {
            const QString label = QString::fromLatin1(seeds.folder) + "/" + name;
            SCOPED_TRACE(label.toStdString());
            const std::vector<BYTE> bytes = FileBytes(folder.filePath(name));
            // Both settings are tried for new drawings, while bare documents run with false only.
            // A seed that reads can therefore add two to seedsTaken, or one in the bare folder.
            for (const bool fromPrinter : {false, true}) {
                if (seeds.bare && fromPrinter)
                    continue;
                fuzz::DrawingSlot used;
                used.pageFromPrinter = fromPrinter;
                CSolvaneDoc& doc = Make(used, seeds.bare);
                // The result is only counted. The comparison goes on after a refused seed too,
                // because a read that stopped midway can also have changed the drawing.
                if (seeds.read(doc, bytes))
                    ++seedsTaken;
                used.Clear();
                CSolvaneDoc& reset = Make(used, seeds.bare);
                // The same address shows that the slot reused its object. If it built another one,
                // the comparisons below would say nothing about resetting in place.
                EXPECT_EQ(&reset, &doc);

                fuzz::DrawingSlot fresh;
                // Must match the used slot's setting, or the two drawings could differ for a
                // reason that has nothing to do with the reset.
                fresh.pageFromPrinter = fromPrinter;
                CSolvaneDoc& made = Make(fresh, seeds.bare);
                // (Writing the archive form sets the archive version: first
                // what it leaves out.)
                ExpectSameBeyondTheArchive(reset, made, label);
                EXPECT_TRUE(ArchiveForm(reset) == ArchiveForm(made)) << "printer " << fromPrinter;
            }
        }
    }
    // Seeds that read change the drawing: the comparison above has
    // something to find.
    EXPECT_GE(seedsTaken, 20);
}

// Members no seed reaches, and the tables far past the factory entries, set
// by hand: the reset puts each back.
TEST(DrawingReset, MembersNoFileSetsGoBackToTheNewDrawings)
{
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare" : "new drawing");
        fuzz::DrawingSlot used;
        used.pageFromPrinter = false;
        CSolvaneDoc& doc = Make(used, bare);
        doc.SetPathName(QStringLiteral("/tmp/a.vq60"));
        doc.SetTitle(QStringLiteral("a"));
        doc.SetModifiedFlag();
        doc.Tables().m_archiveVersion = 1;
        doc.SetLayerSetupFlag(1);
        doc.SetPrintRegistrationMarks(1);
        doc.SetSlideShowDelay(5);
        doc.SetSlideShowMasterLayer(2);
        doc.SetNativeFile(0);
        doc.SetStationery(1);
        doc.SetMaxZoomLevel(2);
        doc.SetLayersDrawable(0);
        doc.SetSnapToObject(0);
        doc.SetResolution(86);
        doc.SetEnglishUnits(0);
        doc.SetCustomScale(7, doc.CustomScaleDenominator());
        PenModel pen = doc.DefaultPen();
        pen.m_widthCode = 9;
        doc.SetDefaultPen(pen);
        // The formats are copied out, changed and set back as a whole. Negating the flag makes it
        // differ from the default whatever that default is.
        std::array<DimFormat, 3> formats = doc.DefaultDimFormats();
        formats[1].m_textFramed = !formats[1].m_textFramed;
        formats[2].m_leader = DimFormat::kLeaderRight;
        doc.SetDefaultDimFormats(formats);
        // Pattern 0 may have no block in this document, in which case the factory's own packed
        // block is the source.
        doc.Tables().m_patterns[2000].CopyFrom(doc.Tables().m_patterns[0].GetBlock() ? doc.Tables().m_patterns[0].GetBlock()
                                                                     : FactoryPatterns()[0].packed.GetBlock());
        doc.Tables().m_patternHashes[2000] = 5;
        doc.Tables().m_gradients[2047] = FactoryGradient(1);
        // Entry 3 lies among the eight factory gradients, so in a new drawing the reset has to
        // restore an entry as well as clear those beyond.
        doc.Tables().m_gradients[3].m_bRadial = true;
        // The counts are moved below the entries filled above: pattern 2000 lies past a count of
        // 3, and gradient 2047 past one of 2040. A reset that cleared only as far as the counts
        // would leave both behind.
        doc.Tables().m_patternCount = 3;
        doc.Tables().m_gradientCount = 2040;
        used.Clear();
        CSolvaneDoc& reset = Make(used, bare);

        fuzz::DrawingSlot fresh;
        fresh.pageFromPrinter = false;
        CSolvaneDoc& made = Make(fresh, bare);
        ExpectSameBeyondTheArchive(reset, made, QString());
        EXPECT_TRUE(ArchiveForm(reset) == ArchiveForm(made));

        // Asked for the other kind while its drawing is in use, the slot
        // gives that kind.
        reset.SetResolution(86);
        // No Clear comes before this call, and the resolution was just changed, so the slot has to
        // deal with a drawing still in use. The reference named reset is not read after this
        // point.
        CSolvaneDoc& other = Make(used, !bare);
        fuzz::DrawingSlot freshOther;
        freshOther.pageFromPrinter = false;
        CSolvaneDoc& madeOther = Make(freshOther, !bare);
        ExpectSameBeyondTheArchive(other, madeOther, QStringLiteral("other kind"));
        EXPECT_TRUE(ArchiveForm(other) == ArchiveForm(madeOther));
    }
}

} // namespace
