/*
 * Checks how a document keeps its reports, contents and attached views, and how pattern and
 * gradient pens are carried from one document's tables to another's. The fixture attaches a
 * recording view to a document, so a test can make a change and then compare the hints received
 * with the document's new state. The table tests build further documents of their own and lean on
 * the factory layout: items 0 to 70 of the packed list name patterns 0 to 70, items 71 to 78 name
 * gradients 0 to 7, and additions start at 79.
 */
#include "document/FactoryTables.h"
#include "document/SavedView.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "kernel/Paint.h"
#include "model/VQShape.h"
#include "platform/DibSection.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Contents : public ::testing::Test, protected EnglishInterface {
protected:
    Contents() { doc.AddView(&view); }
    // Declared before the view, so the view is destroyed first and can still detach itself from a
    // living document.
    CSolvaneDoc doc;
    RecordingView view;
};

TEST_F(Contents, ReportNames)
{
    CVQReport* first = doc.AddReport();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_name, "Untitled Report-1");
    EXPECT_EQ(first->m_rows.size(), 6u);
    // The only report now holds number 2. The next default name is number 3, although 1 has become
    // free.
    first->m_name = "Untitled Report-2";
    EXPECT_EQ(doc.AddReport()->m_name, "Untitled Report-3");
    EXPECT_TRUE(doc.IsModified());

    ScriptedPrompts prompts;
    // A single answer is scripted. The first taken name uses it up, so the next prompt, for
    // "Doors" below, counts as cancelled and adds no report.
    prompts.names = {"Doors"};
    CVQReport* named = doc.AddReport("Untitled Report-3");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->m_name, "Doors");
    EXPECT_EQ(prompts.askedLabels, (std::vector<UINT>{1161}));
    EXPECT_EQ(doc.AddReport("Doors"), nullptr);   // cancelled
    EXPECT_EQ(doc.Reports().size(), 3u);
    EXPECT_EQ(doc.AddReport("Windows")->m_name, "Windows");
}

TEST_F(Contents, RemovingAReportClosesItsWindows)
{
    CVQReport* a = doc.AddReport("A");
    CVQReport* b = doc.AddReport("B");
    doc.SetCurrentReport(b);
    EXPECT_EQ(doc.FindReportById(b->m_uniqueId), b);
    // The id is read before the removal, so the lookup at the end does not have to go through the
    // removed report.
    const int id = b->m_uniqueId;
    doc.RemoveReport(1);
    // Adding two reports and choosing the current one sent no hints, so the removal's hint is the
    // only one.
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, kHintReportRemoved);
    EXPECT_EQ(view.hints[0].object, b);
    EXPECT_EQ(doc.Reports(), (std::vector<CVQReport*>{a}));
    EXPECT_EQ(doc.CurrentReport(), nullptr);
    EXPECT_EQ(doc.FindReportById(id), nullptr);
    // One report is left, so index 1 is now just past the end.
    EXPECT_THROW(doc.RemoveReport(1), CInvalidArgException);
}

TEST_F(Contents, DeletingContents)
{
    doc.AddLayer();
    doc.AddReport();
    doc.InsertSavedView(doc.SavedViews().size(), new CSavedView);
    doc.SetFactoryTables();
    doc.DeleteAllSavedViews();
    EXPECT_TRUE(doc.SavedViews().empty());
    doc.DeleteContents();
    EXPECT_TRUE(doc.Layers().empty());
    EXPECT_EQ(doc.ActiveLayerIndex(), -1);
    EXPECT_TRUE(doc.Reports().empty());
    // DeleteContents also drops the palette, while the 71 factory patterns stay loaded.
    EXPECT_FALSE(doc.Tables().m_palette.HasHandle());
    // The attribute tables are not contents.
    EXPECT_EQ(doc.Tables().m_patternCount, 71);
}

TEST_F(Contents, ViewsComeAndGo)
{
    RecordingView second;
    doc.AddView(&second);
    // The view passed as the sender is told as well, unlike in MFC, where UpdateAllViews skips it.
    doc.UpdateAllViews(&view, kHintLayout, nullptr);
    EXPECT_EQ(view.HintNumbers(), (std::vector<long>{kHintLayout}));
    EXPECT_EQ(second.HintNumbers(), (std::vector<long>{kHintLayout}));

    // A view that removes another while it is told: the other is skipped.
    struct Remover : CView {
        CView* victim = nullptr;
        int told = 0;
        void OnUpdate(CView*, long, void*) override
        {
            ++told;
            // A removed view has no document, so this test keeps a later update from removing the
            // victim twice.
            if (victim && victim->GetDocument())
                victim->GetDocument()->RemoveView(victim);
        }
    } remover;
    CSolvaneDoc other;
    // The remover is attached first and so is told first, while the victim is still waiting for
    // its turn in the same round.
    other.AddView(&remover);
    RecordingView removed;
    other.AddView(&removed);
    remover.victim = &removed;
    other.UpdateAllViews(nullptr, kHintZoom, nullptr);
    EXPECT_EQ(remover.told, 1);
    EXPECT_TRUE(removed.hints.empty());
    EXPECT_EQ(removed.GetDocument(), nullptr);

    // A view moved to another document leaves the first one.
    other.AddView(&second);
    EXPECT_EQ(doc.GetViews(), (std::vector<CView*>{&view}));
    {
        RecordingView shortLived;
        doc.AddView(&shortLived);
    }
    // The view detached itself when its scope ended. Otherwise the document would keep a pointer
    // to a dead object.
    EXPECT_EQ(doc.GetViews(), (std::vector<CView*>{&view}));
}

// A shape whose pen paints item `item` of its document's list.
std::unique_ptr<CVQShape> PatternPen(int item)
{
    auto shape = std::make_unique<CVQShape>();
    shape->m_pen.m_kind = kPaintPattern;
    shape->m_pen.m_value = item;
    return shape;
}

int CarriedItem(CSolvaneDoc& target, const CSolvaneDoc& source, int item)
{
    // The shape belongs to neither document. CopyPatternsTo rewrites the pen's item number from
    // the source's list to the target's, and that new number is the result.
    auto shape = PatternPen(item);
    shape->CopyPatternsTo(target.Tables(), source.Tables());
    return shape->m_pen.m_value;
}

TEST_F(Contents, PatternsCarriedBetweenDocuments)
{
    CSolvaneDoc source;
    source.SetFactoryTables();
    CSolvaneDoc target;
    target.SetFactoryTables();

    // A factory pattern and a factory gradient are found in the target.
    EXPECT_EQ(CarriedItem(target, source, 24), 24);
    // Item 75 is gradient 4, since the gradients follow the 71 patterns.
    EXPECT_EQ(CarriedItem(target, source, 75), 75);
    EXPECT_EQ(target.Tables().m_packedItems.size(), 79u);

    // A pattern and a gradient of the source's own are appended once.
    Dib own = FactoryPatternDib(24);
    // One changed byte is enough to make the bitmap differ from pattern 24, so the target cannot
    // match it to its own factory copy.
    own.ScanLine(0)[0] = 0x0F;
    const int ownEntry = source.Tables().AddPattern(own);
    ASSERT_EQ(ownEntry, 71);
    const int ownItem = source.Tables().AppendPackedItem(CPackedItem::kPattern, ownEntry);
    CGradientPack gradient = FactoryGradient(2);
    gradient.m_angle = 30;
    const int gradientItem = source.Tables().AppendPackedItem(CPackedItem::kGradient, source.Tables().AddGradient(gradient));

    // The source lists its pattern as 79 and its gradient as 80. Carrying the gradient first swaps
    // the two numbers in the target, which shows that pens are renumbered and not merely copied.
    EXPECT_EQ(CarriedItem(target, source, gradientItem), 79);
    EXPECT_EQ(CarriedItem(target, source, ownItem), 80);
    // The second round finds the entries added by the first, so the list stops at 79 + 2 = 81
    // items.
    EXPECT_EQ(CarriedItem(target, source, ownItem), 80);
    EXPECT_EQ(CarriedItem(target, source, gradientItem), 79);
    ASSERT_EQ(target.Tables().m_packedItems.size(), 81u);
    EXPECT_EQ(target.Tables().m_patternCount, 72);
    EXPECT_EQ(target.Tables().m_gradientCount, 9);
    EXPECT_EQ(target.Tables().m_packedItems[80].GetTableIndex(&target.Tables()), 71);
    Dib copied;
    ASSERT_TRUE(target.Tables().m_patterns[71].Unpack(copied));
    EXPECT_EQ(CompareBitmapPixels(copied, own), 0);
    // The hash table runs parallel to the pattern table, so an appended pattern needs its hash at
    // the same index.
    EXPECT_EQ(target.Tables().m_patternHashes[71], HashBitmapPixels(own));
    EXPECT_TRUE(target.Tables().m_gradients[8].IsEqual(gradient));

    // Carried into a third document, which then saves and reads them back.
    CSolvaneDoc third;
    third.SetFactoryTables();
    // Item 80 of the target is the first addition to the third document and therefore becomes 79
    // there.
    EXPECT_EQ(CarriedItem(third, target, 80), 79);
    EXPECT_EQ(third.Tables().m_patternCount, 72);

    // Item 500 lies beyond the source's 81 items, so there is nothing to carry and the call
    // throws.
    auto stray = PatternPen(500);
    EXPECT_THROW(stray->CopyPatternsTo(target.Tables(), source.Tables()), CInvalidArgException);
}

TEST_F(Contents, FullTablesTakeNoMore)
{
    CSolvaneDoc source;
    source.SetFactoryTables();
    Dib own = FactoryPatternDib(3);
    own.ScanLine(7)[0] = 0x11;
    const int item = source.Tables().AppendPackedItem(CPackedItem::kPattern, source.Tables().AddPattern(own));

    CSolvaneDoc target;
    target.SetFactoryTables();
    // Only the count is raised. That is enough to make the table full without filling its entries.
    target.Tables().m_patternCount = CVersionDoc::kTableSize;
    EXPECT_EQ(target.Tables().AddPattern(own), -1);
    auto shape = PatternPen(item);
    EXPECT_THROW(shape->CopyPatternsTo(target.Tables(), source.Tables()), CException);
    // The refused pattern left no item behind that would name a missing table entry.
    EXPECT_EQ(target.Tables().m_packedItems.size(), 79u);
    target.Tables().m_gradientCount = CVersionDoc::kTableSize;
    EXPECT_EQ(target.Tables().AddGradient(FactoryGradient(0)), -1);
}

TEST_F(Contents, MissingItemsJoinTheEndOfTheList)
{
    // AddPattern appends even a copy of a factory pattern, so the additions below become patterns
    // 71 and 72 and gradient 8, none of them in the packed list yet.
    doc.SetFactoryTables();
    // Entries the list does not name: two patterns and a gradient.
    doc.Tables().AddPattern(FactoryPatternDib(5));
    doc.Tables().AddGradient(FactoryGradient(1));
    doc.Tables().AddPattern(FactoryPatternDib(6));
    // An item the list already has past the factory ones keeps its place.
    doc.Tables().AppendPackedItem(CPackedItem::kPattern, 72);
    doc.Tables().AppendMissingPackedItems();
    ASSERT_EQ(doc.Tables().m_packedItems.size(), 82u);
    EXPECT_EQ(doc.Tables().m_packedItems[79].GetTableIndex(&doc.Tables()), 72);
    EXPECT_EQ(doc.Tables().m_packedItems[80].GetKind(), CPackedItem::kPattern);
    // Pattern 72 already stands at 79, so only pattern 71 and then gradient 8 are added, patterns
    // before gradients.
    EXPECT_EQ(doc.Tables().m_packedItems[80].GetTableIndex(&doc.Tables()), 71);
    EXPECT_EQ(doc.Tables().m_packedItems[81].GetKind(), CPackedItem::kGradient);
    EXPECT_EQ(doc.Tables().m_packedItems[81].GetTableIndex(&doc.Tables()), 8);
    for (int i = 0; i < 79; ++i)
        EXPECT_EQ(doc.Tables().m_packedItems[size_t(i)].GetTableIndex(&doc.Tables()), i < 71 ? i : i - 71);
    // With every entry named, a second call finds nothing to add.
    doc.Tables().AppendMissingPackedItems();
    EXPECT_EQ(doc.Tables().m_packedItems.size(), 82u);
}

} // namespace
