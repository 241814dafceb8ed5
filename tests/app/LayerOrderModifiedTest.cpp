// A layer moved in Layer Setup changes the drawing as any edit does: the
// drawing is marked modified, so that closing it asks before the new order
// is lost. An arrangement that moves nothing marks nothing.

#include "AppTestSupport.h"

#include "app/LayerSetupDlg.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"

#include <QListWidget>

namespace {

std::vector<std::string> Names(const CSolvaneDoc& drawing)
{
    std::vector<std::string> names;
    for (int i = 0; i < drawing.GetLayerCount(); ++i)
        names.push_back(drawing.GetLayer(i)->m_name.c_str());
    return names;
}

TEST(LayerOrder, AnArrangementInLayerSetupMarksTheDrawingModified)
{
    MessageRecorder messages;
    struct Case {
        const char* what;
        int caret;
        int choice;  // 0 to the front, 1 to the back, 2 forward one, 3 back one
        bool moves;
    };
    for (const Case& c : {Case{"to the front", 1, 0, true}, Case{"to the back", 2, 1, true},
                          Case{"forward one", 1, 2, true}, Case{"back one", 2, 3, true},
                          Case{"the front layer forward", 3, 2, false},
                          Case{"the back layer back", 0, 3, false}}) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc drawing;
        ASSERT_TRUE(drawing.OnNewDocument(nullptr));
        while (drawing.GetLayerCount() < 4)
            drawing.AddLayer();
        drawing.SetActiveLayer(0);
        drawing.SetModifiedFlag(false);
        CSolvaneDoc* bound = &drawing;
        CLayerSetupDlg dialog([&bound] { return bound; }, [](CSolvaneDoc*) { return true; });
        dialog.Refresh();
        dialog.GetList()->clearSelection();
        dialog.GetList()->setCurrentRow(c.caret, QItemSelectionModel::Select);
        dialog.UpdateControls();
        const std::vector<std::string> before = Names(drawing);
        dialog.OnArrange(c.choice);
        EXPECT_EQ(Names(drawing) != before, c.moves);
        EXPECT_EQ(drawing.IsModified(), c.moves);
    }
}

// The drawing's own move of a layer marks it, whoever asks for the move
// (the dialog marks it again when it tells the windows the layers changed;
// a move made without that must not go unmarked).
TEST(LayerOrder, TheDrawingsOwnMoveOfALayerMarksItModified)
{
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "several layers" : "one layer");
        CSolvaneDoc drawing;
        ASSERT_TRUE(drawing.OnNewDocument(nullptr));
        while (drawing.GetLayerCount() < 4)
            drawing.AddLayer();
        drawing.SetModifiedFlag(false);
        const std::vector<std::string> before = Names(drawing);
        if (several) {
            std::vector<int> indices{0, 1};
            drawing.MoveLayers(indices, 4);
        } else {
            drawing.MoveLayer(0, 3);
        }
        EXPECT_NE(Names(drawing), before);
        EXPECT_TRUE(drawing.IsModified());
    }
}

} // namespace
