// The tool table names the view's part in every press: a row the view
// handles names its handler, and a tracking tool's row asks the view only
// for the steps the view keeps around such tools.

#include "ids/CommandIds.h"
#include "tools/RotateSketcher.h"
#include "tools/ToolSketchers.h"
#include "tools/ToolTable.h"

#include <gtest/gtest.h>

TEST(ToolTable, EveryRowTheViewHandlesNamesItsHandler)
{
    int viewRows = 0;
    for (UINT id = kToolFirst; id <= kToolLast; ++id) {
        const ToolInfo& row = FindToolInfo(id);
        SCOPED_TRACE(id);
        switch (row.kind) {
        case ToolKind::View:
            ++viewRows;
            // A press the view takes whole: no handler would leave the tool dead.
            EXPECT_NE(row.press, ViewPress::None);
            EXPECT_NE(row.press, ViewPress::Text);
            EXPECT_NE(row.press, ViewPress::DimensionChain);
            break;
        case ToolKind::Sketcher:
            EXPECT_TRUE(row.press == ViewPress::None || row.press == ViewPress::Text
                        || row.press == ViewPress::DimensionChain);
            break;
        case ToolKind::None:
            EXPECT_EQ(row.press, ViewPress::None);
            break;
        }
    }
    EXPECT_GT(viewRows, 0);
}

TEST(ToolTable, TheLinearDimensionToolsKeepTheirChainThroughTheView)
{
    for (UINT id = kToolLineDimensionFirst; id <= kToolEdgeDimension; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(FindToolInfo(id).kind, ToolKind::Sketcher);
        EXPECT_EQ(FindToolInfo(id).press, ViewPress::DimensionChain);
    }
    EXPECT_NE(FindToolInfo(kToolDiameterDimension).press, ViewPress::DimensionChain);
}

namespace {

// A selection that records nothing: the factory only keeps it.
class IdleRotateSelection : public IRotateSelectionServices {
public:
    void DrawSelectionTrack(CDC*, const TrackRotation*) override {}
    void BeginPendingUndo() override {}
    void CommitPendingUndo(int) override {}
    void DiscardPendingUndo(bool) override {}
    bool RotateSelection(Fixed, int, const LongPoint*) override { return true; }
    void ClearResizeShape() override {}
};

}  // namespace

// The rotate tool is one row: its sketcher is built from what the view gave
// in the target, the row's pick asks the view for its selection, and
// nothing is built when nothing movable was selected.
TEST(ToolTable, TheRotateToolIsBuiltFromTheSelectionTheViewGives)
{
    const ToolInfo& row = FindToolInfo(kToolRotate);
    EXPECT_EQ(row.kind, ToolKind::Sketcher);
    EXPECT_EQ(row.pick, ToolPick::Selection);
    EXPECT_EQ(row.press, ViewPress::None);
    ASSERT_NE(row.makeSketcher, nullptr);
    EXPECT_TRUE(IsSketcherTool(kToolRotate));

    ToolTarget target;
    EXPECT_EQ(row.makeSketcher(kToolRotate, target), nullptr);

    IdleRotateSelection selection;
    struct Case {
        bool pivotBehind;
        bool aboutCentre;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.aboutCentre);
        target.rotate.selection = &selection;
        target.rotate.initialAngle = Fixed(30 << 16);
        target.rotate.pivotBehind = c.pivotBehind;
        target.rotate.aboutCentre = c.aboutCentre;
        target.rotate.centre = LongPoint{Fixed(5 << 16), Fixed(7 << 16)};
        const std::unique_ptr<CSketcher> made = row.makeSketcher(kToolRotate, target);
        const auto* rotate = dynamic_cast<const CRotateSketcher*>(made.get());
        ASSERT_NE(rotate, nullptr);
        EXPECT_EQ(rotate->m_initialAngle, Fixed(30 << 16));
        EXPECT_EQ(rotate->m_degrees, 30);
        EXPECT_EQ(rotate->m_bPivotBehind, c.pivotBehind ? 1 : 0);
        EXPECT_EQ(rotate->m_pRefPoint, c.aboutCentre ? &target.rotate.centre : nullptr);
    }
}
