/*
 * Checks how a document names, orders, activates, hides and deletes its layers, and what it tells
 * its views meanwhile. Most tests fill the fixture's document through Make, which leaves layer 0
 * active and the hint list empty, then run one operation and compare names, active index and
 * hints. The table-driven tests build a fresh document and view for each case, so no state passes
 * between cases. The active layer is stored as an index, so each change to the list has to settle
 * which layer that index means afterwards.
 */
#include "document/Layer.h"
#include "document/SolvaneDoc.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// EnglishInterface is a base class, so it is constructed before the document and destroyed after
// it.
class Layers : public ::testing::Test, protected EnglishInterface {
protected:
    Layers() { doc.AddView(&view); }

    // Layers named as given; the first active; hidden where a name starts with '~'.
    void Make(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            auto* layer = new CLayer;
            const bool hidden = name[0] == '~';
            // The '~' is only a mark for the test and is left out of the layer's name.
            layer->m_name = hidden ? name + 1 : name;
            layer->m_hidden = hidden;
            layer->m_scaleIndex = 4;
            doc.AppendLayer(layer);
        }
        doc.SetActiveLayerIndex(0);
        // Tests count hints from here, so those of the setup must not remain.
        view.hints.clear();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const CLayer* layer : doc.Layers())
            out.push_back(layer->m_name);
        return out;
    }

    CSolvaneDoc doc;
    RecordingView view;
};

TEST_F(Layers, NewLayersTakeTheFirstUnusedNumber)
{
    Make({"Layer-1", "Layer-3"});
    CLayer* layer = doc.AddLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_name, "Layer-4");   // the count starts at 3, which is taken
    // The new layer goes to the end of the list and becomes the active one.
    EXPECT_EQ(doc.ActiveLayerIndex(), 2);
    EXPECT_EQ(layer->m_gridIndex, 3);
    EXPECT_EQ(layer->m_scaleIndex, doc.DefaultLayerScale());
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, kHintActiveLayer);
    EXPECT_EQ(view.hints[0].object, layer);
    EXPECT_TRUE(doc.IsModified());

    // With no layers the count starts at 1, and one layer later at 2.
    CSolvaneDoc empty;
    EXPECT_EQ(empty.AddLayer()->m_name, "Layer-1");
    EXPECT_EQ(empty.AddLayer()->m_name, "Layer-2");
}

TEST_F(Layers, TakenNamesAreAskedAgain)
{
    Make({"Walls", "Doors"});
    {
        ScriptedPrompts prompts;
        // "Walls" is taken, so the user is asked with that name shown. The answer "Doors" is taken
        // too and is shown in the second prompt, and "Windows" is accepted.
        prompts.names = {"Doors", "Windows"};
        CLayer* layer = doc.AddLayer("Walls");
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->m_name, "Windows");
        EXPECT_EQ(prompts.askedLabels, (std::vector<UINT>{1160, 1160}));
        EXPECT_EQ(prompts.askedNames, (std::vector<CString>{"Walls", "Doors"}));
    }
    {
        ScriptedPrompts prompts;   // Cancel
        view.hints.clear();
        EXPECT_EQ(doc.AddLayer("Doors"), nullptr);
        // Walls, Doors and Windows remain. A cancelled prompt adds no layer and sends no hint.
        EXPECT_EQ(doc.Layers().size(), 3u);
        EXPECT_TRUE(view.hints.empty());
    }
    // A name typed in the system code page is kept as UTF-8.
    ScriptedPrompts prompts;
    // The byte E9 is an e with an acute accent in the Western code page, and the same letter takes
    // the two bytes C3 A9 in UTF-8.
    prompts.names = {CString("Caf\xE9")};
    EXPECT_EQ(doc.AddLayer("Walls")->m_name, "Caf\xC3\xA9");
    // Names are compared with their accents, so the plain spelling is still free.
    EXPECT_TRUE(doc.IsLayerNameUnused("Cafe"));
    EXPECT_FALSE(doc.IsLayerNameUnused("Caf\xC3\xA9"));
}

TEST_F(Layers, SortedInsertionKeepsTheActiveNumber)
{
    Make({"B", "D"});
    doc.SetActiveLayer(1);
    view.hints.clear();
    CLayer* layer = doc.InsertLayerSorted("C");
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(doc.ActiveLayerIndex(), 1);   // now "C"
    // The active number is 1 before and after, but it now means another layer, so the views have
    // to be told.
    EXPECT_EQ(view.hints[0].object, layer);
    doc.InsertLayerSorted("E");
    doc.InsertLayerSorted("A");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(Layers, HiddenLayersAreShownWhileActive)
{
    Make({"A", "~B", "C", "~D"});
    EXPECT_TRUE(doc.SetActiveLayer(1));
    EXPECT_FALSE(doc.Layers()[1]->m_hidden);
    EXPECT_TRUE(doc.ActiveLayerTempShown());
    // Choosing the layer that is already active returns false and sends no hint, which is why only
    // two hints are counted below.
    EXPECT_FALSE(doc.SetActiveLayer(1));
    EXPECT_TRUE(doc.SetActiveLayer(2));
    // Leaving a temporarily shown layer hides it again.
    EXPECT_TRUE(doc.Layers()[1]->m_hidden);
    EXPECT_FALSE(doc.ActiveLayerTempShown());
    EXPECT_EQ(view.HintNumbers(), (std::vector<long>{kHintActiveLayer, kHintActiveLayer}));
    EXPECT_EQ(view.hints[1].object, doc.Layers()[2]);

    // A new layer hides the temporarily shown one again.
    doc.SetActiveLayer(3);
    doc.AddLayer();
    EXPECT_TRUE(doc.Layers()[3]->m_hidden);
    EXPECT_FALSE(doc.ActiveLayerTempShown());
}

TEST_F(Layers, DeletingLayers)
{
    // Deleting below the active layer lowers its index by one, and deleting above leaves it alone.
    // When the active layer itself goes, the next one takes over its index, or the one below if it
    // was last.
    const struct {
        std::initializer_list<const char*> names;
        int active;
        int deleted;
        int newActive;
        bool tempShown;       // after the deletion
        bool activeHintSent;
    } cases[] = {
        {{"A", "B", "C"}, 2, 0, 1, false, false},
        {{"A", "B", "C"}, 0, 2, 0, false, false},
        {{"A", "~B", "C"}, 0, 0, 0, true, true},    // B becomes active and is shown
        {{"A", "B", "C"}, 1, 1, 1, false, true},
        {{"A", "B", "~C"}, 2, 2, 1, false, true},   // the last layer: one down
        {{"A", "~B"}, 1, 1, 0, false, true},        // a temporarily shown layer goes
    };
    for (const auto& c : cases) {
        CSolvaneDoc d;
        RecordingView v;
        d.AddView(&v);
        for (const char* name : c.names) {
            auto* layer = new CLayer;
            layer->m_hidden = name[0] == '~';
            d.AppendLayer(layer);
        }
        // SetActiveLayer also shows a hidden layer temporarily, which the last two cases need as
        // their starting state.
        d.SetActiveLayer(c.active);
        v.hints.clear();
        d.DeleteLayer(c.deleted);
        EXPECT_EQ(d.ActiveLayerIndex(), c.newActive) << c.deleted;
        EXPECT_EQ(bool(d.ActiveLayerTempShown()), c.tempShown) << c.deleted;
        EXPECT_FALSE(d.GetActiveLayer()->m_hidden);
        // The end of text editing is announced on every deletion. The active layer hint follows
        // only if another layer becomes active: in the first case the index drops from 2 to 1 but
        // the layer is the same, so none is sent.
        std::vector<long> expected{kHintEndTextEdit};
        if (c.activeHintSent)
            expected.push_back(kHintActiveLayer);
        EXPECT_EQ(v.HintNumbers(), expected) << c.deleted;
        EXPECT_TRUE(d.IsModified());
    }
}

TEST_F(Layers, StepsSkipHiddenLayers)
{
    Make({"~A", "B", "~C", "D", "~E"});
    doc.SetActiveLayer(1);
    // From B the step passes over the hidden C and lands on D at index 3. Steps stop at the
    // outermost visible layers and do not wrap round.
    doc.SelectNextLayer();
    EXPECT_EQ(doc.ActiveLayerIndex(), 3);
    doc.SelectNextLayer();   // the last visible layer
    EXPECT_EQ(doc.ActiveLayerIndex(), 3);
    doc.SelectPreviousLayer();
    EXPECT_EQ(doc.ActiveLayerIndex(), 1);
    doc.SelectPreviousLayer();
    EXPECT_EQ(doc.ActiveLayerIndex(), 1);
    EXPECT_EQ(doc.GetFirstVisibleLayer(), 1);
    EXPECT_EQ(doc.GetLastVisibleLayer(), 3);
    EXPECT_EQ(doc.CountVisibleLayers(), 2);

    // Every layer hidden: the temporarily shown active layer counts.
    CSolvaneDoc hidden;
    for (int i = 0; i < 2; ++i) {
        auto* layer = new CLayer;
        layer->m_hidden = 1;
        hidden.AppendLayer(layer);
    }
    EXPECT_EQ(hidden.GetFirstVisibleLayer(), -1);
    hidden.SetActiveLayer(1);
    // Activating the layer cleared its flag. Setting it again by hand shows that the layer is
    // found through its temporary showing and not through the flag.
    hidden.Layers()[1]->m_hidden = 1;
    EXPECT_EQ(hidden.GetFirstVisibleLayer(), 1);
    EXPECT_EQ(hidden.GetLastVisibleLayer(), 1);
}

// The destination is the index the layer has after the move. Moving 0 to 3 gives 1 2 3 0 4, so
// active layer "2" drops from index 2 to 1, and moving 4 to 1 gives 0 4 1 2 3, which raises it to
// 3.
TEST_F(Layers, MovingOneLayer)
{
    const struct {
        int active;
        int from;
        int to;
        int newActive;
    } cases[] = {
        {2, 2, 0, 0}, {2, 0, 3, 1}, {2, 0, 2, 1}, {2, 4, 1, 3}, {2, 4, 2, 3}, {2, 0, 1, 2}, {2, 3, 4, 2},
    };
    for (const auto& c : cases) {
        CSolvaneDoc d;
        RecordingView v;
        d.AddView(&v);
        for (const char* name : {"0", "1", "2", "3", "4"}) {
            d.AppendLayer(new CLayer);
            d.Layers().back()->m_name = name;
        }
        d.SetActiveLayerIndex(c.active);
        CLayer* active = d.GetActiveLayer();
        CLayer* moved = d.Layers()[size_t(c.from)];
        d.MoveLayer(c.from, c.to);
        EXPECT_EQ(d.Layers()[size_t(c.to)], moved);
        EXPECT_EQ(d.ActiveLayerIndex(), c.newActive) << c.from << " to " << c.to;
        EXPECT_EQ(d.GetActiveLayer(), active);
        // Here the hint depends on the index: it is sent when the number changes, even though the
        // same layer stays active.
        EXPECT_EQ(v.hints.size(), c.newActive != c.active ? 1u : 0u) << c.from << " to " << c.to;
    }
}

TEST_F(Layers, MovingSeveralLayers)
{
    Make({"0", "1", "2", "3", "4", "5"});
    doc.SetActiveLayer(2);
    view.hints.clear();
    std::vector<int> indices{1, 2};
    // Unlike in MoveLayer, the destination is a place in the list before the move. The two layers
    // go in front of old index 5, and as both came from below it they land at 5 - 2 = 3 and 4.
    doc.MoveLayers(indices, 5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "3", "4", "1", "2", "5"}));
    // The caller's indices are rewritten to the new places, so the same layers can be moved on.
    EXPECT_EQ(indices, (std::vector<int>{3, 4}));
    EXPECT_EQ(doc.ActiveLayerIndex(), 4);
    EXPECT_EQ(view.HintNumbers(), (std::vector<long>{kHintActiveLayer}));

    indices = {4, 5};
    doc.MoveLayers(indices, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"2", "5", "0", "3", "4", "1"}));
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    EXPECT_EQ(doc.ActiveLayerIndex(), 0);
}

TEST_F(Layers, OutOfRangeIndicesAreRefused)
{
    Make({"A"});
    // With one layer, 0 is the only valid index. The destination of a move is held to the same
    // range as its source.
    EXPECT_THROW(doc.SetActiveLayer(1), CInvalidArgException);
    EXPECT_THROW(doc.DeleteLayer(-1), CInvalidArgException);
    EXPECT_THROW(doc.MoveLayer(0, 1), CInvalidArgException);
    EXPECT_EQ(doc.Layers().size(), 1u);
}

TEST_F(Layers, TitleWithLayerAndScale)
{
    doc.SetTitle("Plan");
    CString title;
    doc.GetTitleWithLayerAndScale(title);
    // Without an active layer the title comes out empty, even though the document has a name.
    EXPECT_EQ(title, "");
    doc.AddLayer("Walls");
    doc.GetTitleWithLayerAndScale(title);
    EXPECT_EQ(title, "Plan - Walls - 1 : 1");
    doc.GetActiveLayer()->m_scaleIndex = 14;
    doc.GetTitleWithLayerAndScale(title);
    EXPECT_EQ(title, "Plan - Walls - 1/8\" = 1'");
    // The layer keeps index 14, but the index is now looked up among the metric scales and so
    // reads 1 : 100.
    doc.SetEnglishUnits(0);
    doc.GetTitleWithLayerAndScale(title);
    EXPECT_EQ(title, "Plan - Walls - 1 : 100");
    // Index -1 stands for the document's custom ratio.
    doc.GetActiveLayer()->m_scaleIndex = -1;
    doc.SetCustomScale(3, 7);
    doc.GetTitleWithLayerAndScale(title);
    EXPECT_EQ(title, "Plan - Walls - 3 : 7");
}

TEST_F(Layers, ChangedLayerListsRepaint)
{
    doc.SetPageGrid(2, doc.PagesDown());
    doc.SetPageSize(612, doc.PageHeight());
    // Two pages of 612 points across allow level 4 at most, so level 5 is over the limit. The
    // hints are not cleared before OnLayersChanged, so the expected pair covers these setters too.
    doc.SetZoomLevel(5);
    doc.OnLayersChanged();
    EXPECT_EQ(doc.MaxZoomLevel(), 4);
    EXPECT_EQ(view.HintNumbers(), (std::vector<long>{kHintZoom, kHintAttributes}));
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
