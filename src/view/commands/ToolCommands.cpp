// The tool commands of a drawing view: choosing a tool, the free-rotate
// tool, Link, Unlink and Unlink All, and Tool Options.

#include "view/commands/ToolCommands.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/CursorIds.h"
#include "ids/StringIds.h"
#include "kernel/Paint.h"
#include "model/AttributeSet.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/PointSnap.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/DispatchGuard.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "platform/TrackSource.h"
#include "render/Mapper.h"
#include "tools/ExtrudeBreakUpDlg.h"
#include "tools/FigureToolDlgs.h"
#include "tools/ParallelLineDlg.h"
#include "tools/Sketcher.h"
#include "tools/ToolTable.h"
#include "tools/ToolViewServices.h"
#include "tools/ViewingSketchers.h"
#include "view/MistakeCounter.h"
#include "view/MultiUnlinkDlg.h"
#include "view/SelectionOperations.h"
#include "view/ShapeSelectedNotify.h"
#include "view/ViewSelection.h"
#include "view/ViewSettings.h"
#include "view/commands/ViewEditor.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

bool AltHeld()
{
    return KeyState().IsDown(VK_MENU);
}

}  // namespace

void CToolCommands::OnLinkTool()
{
    m_editor.BeginModeTool(kModeToolLink, 0, PointSnapMode::Off);
}

void CToolCommands::OnUnlinkTool()
{
    m_editor.BeginModeTool(kModeToolUnlink, 0, PointSnapMode::Off);
}

// The selected objects lose their links in the active layer. Holding Alt skips the question; a
// refusal returns before anything is touched.
void CToolCommands::OnMultiUnlink()
{
    MessageBeep(MB_ICONERROR);
    if (!Held(VK_MENU) && !ConfirmMultipleUnlink(m_editor.Window()))
        return;
    // The ties go for good: no undo step, and what could be redone no
    // longer follows from the drawing.
    m_editor.Document()->BeforeUnrecordedChange();
    m_editor.PushUndo(0);
    m_editor.EndModeTool();
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer)
        return;
    // RemoveLinks is not asked for a result, so the number of links before and after tells whether
    // anything was untied: 12 then 9 marks the drawing as modified, 12 then 12 does not.
    const size_t before = layer->m_links.GetCount();
    for (CVQShape* shape : m_editor.Selection().Items())
        shape->RemoveLinks(layer->m_links);
    if (layer->m_links.GetCount() != before)
        m_editor.Document()->SetModifiedFlag();
}

// The current tool decides which dialog opens. Polygon and star settings are kept in this object
// and change only when the dialog is accepted; the parallel tools go on to OnParallelToolOptions,
// and a tool that matches no case does nothing.
void CToolCommands::OnToolOptions()
{
    const UINT tool = m_editor.CurrentTool();
    if (tool >= kToolRegularPolygonFirst && tool <= kToolRegularPolygonLast) {
        CRegularPolyDlg dialog(m_polygonSides, m_editor.Window());
        if (RunToolOptionsDialog(dialog) == QDialog::Accepted)
            m_polygonSides = dialog.m_sides;
        return;
    }
    if (tool == kToolStar || tool == kToolStarSecond) {
        CStarDialog dialog(m_starPoints, m_starSecond, m_editor.Window());
        if (RunToolOptionsDialog(dialog) == QDialog::Accepted) {
            m_starPoints = dialog.m_points;
            m_starSecond = dialog.m_thickness;
        }
        return;
    }
    if (tool >= kToolParallelLine && tool <= kToolClosedExtrude) {
        OnParallelToolOptions();
        return;
    }
    if (tool == kToolApplyAttributes)
        m_editor.SendCommand(kCmdAttributeOptions);
}

void CToolCommands::OnParallelToolOptions()
{
    std::vector<CVQShape*> targets;
    // Locked objects and those that are not parallel are passed over, so a selection made up only
    // of these edits the drawing's defaults, as an empty one does.
    for (CVQShape* shape : m_editor.Selection())
        if (!shape->m_locked && shape->IsParallel())
            targets.push_back(shape);
    if (targets.empty()) {
        // The dialog sets up the next parallel tool: the drawing's current
        // band settings, which are saved with it.
        m_editor.Document()->BeforeUnrecordedChange();
        m_editor.PushUndo(0);
        const ParallelAttr before = m_editor.Document()->DefaultParallel();
        // The dialog changes the settings it is given as it goes.
        ParallelAttr edited = before;
        CParallelLineDlg dialog(&edited, m_editor.Document(), m_editor.Window());
        const bool accepted = RunToolOptionsDialog(dialog) == QDialog::Accepted;
        m_editor.Document()->SetDefaultParallel(edited);
        // Accepting the dialog with every value as it was does not mark the drawing as modified.
        if (accepted && !(edited == before))
            m_editor.Document()->SetModifiedFlag();
        return;
    }
    std::vector<const ParallelAttr*> records;
    records.reserve(targets.size());
    for (const CVQShape* shape : targets)
        records.push_back(&shape->GetParallelAttr());
    // The dialog starts from one record merged from all the targets. The pointers lead into the
    // objects themselves and are used only here, before any object is changed.
    ParallelAttr chosen = MergeParallelAttrs(records);
    CParallelLineDlg dialog(&chosen, m_editor.Document(), m_editor.Window());
    if (RunToolOptionsDialog(dialog) != QDialog::Accepted)
        return;
    m_editor.PushUndo(kUndoParallelAttributes);
    // Each object is invalidated before the change for the area it covers now, and again once its
    // extents are updated for the area it covers then. Without the first call, parts of a wider
    // old band could stay on the screen.
    for (CVQShape* shape : targets) {
        m_editor.Services().InvalidateShape(shape, true);
        // The new record is built from the object's own settings and the chosen ones, so that
        // objects that differed need not all end up with one identical record.
        shape->SetParallelAttr(TakeChosenParallelSettings(shape->GetParallelAttr(), chosen));
        shape->UpdateExtents();
        m_editor.Services().InvalidateShape(shape, true);
    }
    m_editor.Document()->SetModifiedFlag();
}

// Switches the tool between BeginToolChange and EndToolChange. Modifier keys change the meaning:
// Alt with the arrow only redraws, Shift with the arrow gives the zoom tool, and Alt with a tool
// that has an altCommand also runs that command.
void CToolCommands::OnToolCommand(UINT id)
{
    m_editor.Mistakes().Reset();
    const bool alt = AltHeld();
    if (id == kToolArrow && alt) {
        m_editor.InvalidateAll();
        return;
    }
    m_editor.BeginToolChange(id != kToolText);
    // Tested before SetCurrentTool, while CurrentTool still names the tool being left; entering
    // and leaving the datum tool both forget its object.
    if (m_editor.CurrentTool() == kToolDatumEdit || id == kToolDatumEdit)
        m_editor.ForgetDatumEditShape();
    m_editor.EndModeTool();
    m_editor.SetCurrentTool(id);
    // The default snapping, which stays for the zoom tool and for the Alt case; otherwise the
    // tool's own mode from the table replaces it below.
    m_editor.Services().SetPointSnapMode(PointSnapMode::ObjectsOrGrid);
    UINT hint = 0;
    UINT command = 0;
    if (id == kToolArrow && KeyState().IsDown(VK_SHIFT)) {
        m_editor.SetCurrentTool(kToolZoom);
    } else {
        const ToolInfo& info = FindToolInfo(id);
        if (info.altCommand != 0 && alt) {
            command = info.altCommand;
        } else {
            m_editor.Services().SetPointSnapMode(info.snapMode);
            hint = info.hint;
        }
    }
    m_editor.Services().SetCursorHint(hint);
    m_editor.EndToolChange();
    // The status bar says what the tool chosen is for, in place of the help
    // of whatever was pointed at before.
    QStatusTipEvent prompt(LoadQString(m_editor.CurrentTool()).section(QLatin1Char('\n'), 0, 0));
    QCoreApplication::sendEvent(m_editor.Window(), &prompt);
    // Run last, when the tool change is complete, so the command finds the new tool in place.
    if (command != 0)
        m_editor.RunCommand(command);
}

// The rotate tool is greyed while a datum is being edited. Repeated Paste shows as chosen while
// kToolPlaceSymbol is current, although the two ids differ.
void CToolCommands::OnUpdateToolCommand(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    ui->Enable(m_editor.IsToolAvailable(id) && !(id == kToolRotate && m_editor.CurrentTool() == kToolDatumEdit));
    ui->SetRadio(id == m_editor.CurrentTool() || (id == kToolRepeatedPaste && m_editor.CurrentTool() == kToolPlaceSymbol));
}

void CToolCommands::OnRotateTool()
{
    if (AltHeld()) {
        m_editor.RunCommand(kCmdRotateOptions);
        return;
    }
    ChooseRotateTool();
}

// This state update also acts: when the rotate tool is current and nothing movable is selected any
// more, it goes back to the arrow. The radio mark is set afterwards, so it already follows that
// switch.
void CToolCommands::OnUpdateRotateTool(CCmdUI* ui)
{
    const bool movable = m_editor.Selecting().HasMovableSelection();
    if (m_editor.CurrentTool() == kToolRotate && !movable)
        m_editor.SelectArrowTool();
    ui->Enable(movable && m_editor.CurrentTool() != kToolDatumEdit && m_editor.IsToolAvailable(kToolRotate));
    ui->SetRadio(m_editor.CurrentTool() == kToolRotate);
}

const CCommandMap& CToolCommands::CommandMap()
{
    using C = CToolCommands;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdToolOptions, &C::OnToolOptions)
        .Command(kModeToolLink, &C::OnLinkTool)
        .Command(kModeToolUnlink, &C::OnUnlinkTool)
        .Command(kCmdUnlinkAll, &C::OnMultiUnlink)
        .Command(kToolRotate, &C::OnRotateTool)
        .Update(kToolRotate, &C::OnUpdateRotateTool)
        .CommandRange(kToolFirst, kToolLast, &C::OnToolCommand)
        .UpdateRange(kToolFirst, kToolLast, &C::OnUpdateToolCommand);
    return map;
}
