// The tool table names the view's part in every press: a row the view
// handles names its handler, and a tracking tool's row asks the view only
// for the steps the view keeps around such tools.

#include "ids/CommandIds.h"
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
