// The drawing view's part in dimensioning: the linear dimension tools and
// their chains, and the dimension palette's commands (the end marks of
// dimensions, the chain mode list, and Dimension Format).

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/DimensionCommands.h"

#include "widgets/DimFormatDlgs.h"
#include "widgets/EndmarksMenu.h"
#include "widgets/EndmarksWnd.h"
#include "dims/VQAssocDim.h"
#include "dims/VQCenterDim.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "tools/DimSketchers.h"
#include "undo/PendingUndoScope.h"
#include "tools/ToolTable.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <vector>

namespace {

// The end-mark menu's rows of styles (three columns each).
constexpr int kEndmarkStyles = 16;

}  // namespace

// ---- linear dimension tools and their chains -----------------------------------------------

void CSolvaneView::Impl::RunLineDimensionTool(UINT toolId, const ToolTarget& target, POINT page)
{
    const SketcherFactory make = FindToolInfo(toolId).makeSketcher;
    std::unique_ptr<CSketcher> tool = make ? make(toolId, target) : nullptr;
    if (!tool)
        return;
    m_view.SetCursorHint(m_view.m_dimChainType == kChainSingle ? kHintSecondPoint : kHintNextPoint);
    const RECT clip = m_view.GetDrawingAreaRect();
    const bool done = tool->Track(&m_view, &page, &clip, 0);
    EndLineDimensionUse(std::move(tool), toolId, done);
}

void CSolvaneView::Impl::ContinueDimensionChain(POINT page)
{
    // The kept tool is the loop's own while it runs: nothing that ends the
    // mode meanwhile may delete it under the loop.
    std::unique_ptr<CSketcher> tool = std::move(m_view.m_pChainTool);
    if (!tool) {
        m_view.EndModeTool();
        return;
    }
    const RECT clip = m_view.GetDrawingAreaRect();
    const bool done = tool->Track(&m_view, &page, &clip, 0);
    EndLineDimensionUse(std::move(tool), m_view.m_currentTool, done);
}

void CSolvaneView::Impl::EndLineDimensionUse(std::unique_ptr<CSketcher> tool, UINT toolId, bool done)
{
    const bool inChain = m_view.m_modeTool == kModeToolDimensionChain;
    const auto* line = dynamic_cast<const CLineDimSketcher*>(tool.get());
    if (done && line && line->IsContinuingChain()) {
        if (!inChain)
            m_view.BeginModeTool(kModeToolDimensionChain, kHintNextPoint, PointSnapMode::ObjectsOrGrid);
        else
            m_view.SetCursorHint(kHintNextPoint);
        m_view.m_pChainTool = std::move(tool);
        m_view.m_pResizeShape = nullptr;
        return;
    }
    tool.reset();
    if (inChain)
        m_view.EndModeTool();
    if (done)
        m_view.m_pResizeShape = nullptr;
    if (toolId == kToolEdgeDimension) {
        // The next press picks an edge again.
        m_view.m_pointSnapMode = PointSnapMode::Off;
        m_view.SetCursorHint(kHintClickLineOrEdge);
    }
    // A cancelled continuation only ends the chain; the tool stays.
    if (!done && !inChain)
        RevertToArrowTool();
}

void CSolvaneView::OnDimChainTypeSelected(int type)
{
    type = std::clamp(type, int(kChainSingle), int(kChainBaseline));
    if (type == m_dimChainType)
        return;
    // Ending the chain's mode forgets its tool.
    if (m_modeTool == kModeToolDimensionChain)
        EndModeTool();
    m_dimChainType = type;
}

// ---- the end marks of dimensions --------------------------------------------------------------

void CSolvaneView::CAttributeOperations::ApplyDimEndmarkChoice(int choice)
{
    if (choice < 0 || choice >= kEndmarkStyles * 3)
        return;
    const BYTE style = BYTE(choice / 3);
    const int column = choice % 3;
    const bool start = column == 0 || column == 1;
    const bool end = column == 1 || column == 2;
    m_view.PushUndo(kUndoEndmark);
    bool changed = false;
    for (CVQShape* shape : m_view.m_selection.Items()) {
        auto* dim = ShapeAs<CVQAssocDim>(shape);
        if (!dim || dim->m_locked)
            continue;
        m_view.InvalidateShape(dim, true);
        if (start)
            dim->m_startMark = style;
        if (end)
            dim->m_endMark = style;
        dim->UpdateExtents();
        m_view.InvalidateShape(dim, true);
        changed = true;
    }
    // With no dimension to change, the marks are those of dimensions drawn later.
    if (!changed) {
        if (start) {
            std::array<BYTE, 2> endMarks = m_view.m_pDocument->DefaultDimEndMarks();
            endMarks[0] = style;
            m_view.m_pDocument->SetDefaultDimEndMarks(endMarks);
        }
        if (end) {
            std::array<BYTE, 2> endMarks = m_view.m_pDocument->DefaultDimEndMarks();
            endMarks[1] = style;
            m_view.m_pDocument->SetDefaultDimEndMarks(endMarks);
        }
    }
    m_view.m_pDocument->SetModifiedFlag();
}
