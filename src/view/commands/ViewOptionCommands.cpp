// The Layout menu's display switches of a drawing view: the rulers and
// their scale, snapping to objects, grid lines, page breaks, the grid of the
// active layer and the angle snap.

#include "view/commands/ViewOptionCommands.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "kernel/DimUnit.h"
#include "model/ShapeSlotMap.h"
#include "model/VQBezierShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/Palette.h"
#include "platform/Parallel.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"
#include "platform/SystemMetrics.h"
#include "render/DrawContext.h"
#include "render/HandleSquares.h"
#include "view/DragPictureBands.h"
#include "view/commands/ViewEditor.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

// A setting counts as on for any nonzero byte, so 0 becomes 1 and anything else becomes 0. The new
// value is stored before the views are told, so a view that reads it while updating already finds
// the new state. The getter and the setter must belong to the same setting, which nothing here
// checks.
void CViewOptionCommands::ToggleLayoutSetting(BYTE (CSolvaneDoc::*get)() const, void (CSolvaneDoc::*set)(BYTE),
                                              long hint)
{
    CSolvaneDoc& doc = *m_editor.Document();
    (doc.*set)((doc.*get)() ? 0 : 1);
    m_editor.Document()->SetModifiedFlag();
    m_editor.Document()->UpdateAllViews(nullptr, hint);
}

void CViewOptionCommands::OnShowRulers()
{
    // The rulers go out with kHintLayout, as both ruler kinds below do, while the other three
    // switches send kHintAttributes.
    ToggleLayoutSetting(&CSolvaneDoc::RulersShown, &CSolvaneDoc::SetRulersShown, kHintLayout);
}

void CViewOptionCommands::OnUpdateShowRulers(CCmdUI* ui)
{
    ui->SetCheck(m_editor.Document()->RulersShown() ? 1 : 0);
}

void CViewOptionCommands::OnScaleRulers()
{
    // This sets a fixed value instead of toggling, because the scale and standard rulers are two
    // choices of one setting. OnStandardRulers writes 1 to the same setting.
    m_editor.Document()->SetStandardRulers(0);
    m_editor.Document()->SetModifiedFlag();
    m_editor.Document()->UpdateAllViews(nullptr, kHintLayout);
}

void CViewOptionCommands::OnUpdateScaleRulers(CCmdUI* ui)
{
    ui->SetRadio(m_editor.Document()->StandardRulers() == 0);
}

void CViewOptionCommands::OnStandardRulers()
{
    m_editor.Document()->SetStandardRulers(1);
    m_editor.Document()->SetModifiedFlag();
    m_editor.Document()->UpdateAllViews(nullptr, kHintLayout);
}

void CViewOptionCommands::OnUpdateStandardRulers(CCmdUI* ui)
{
    // Tests for nonzero where OnUpdateScaleRulers tests for 0, so exactly one of the two radio
    // items is marked for whatever value is stored.
    ui->SetRadio(m_editor.Document()->StandardRulers() != 0);
}

void CViewOptionCommands::OnSnapToObject()
{
    ToggleLayoutSetting(&CSolvaneDoc::SnapToObject, &CSolvaneDoc::SetSnapToObject, kHintAttributes);
}

void CViewOptionCommands::OnUpdateSnapToObject(CCmdUI* ui)
{
    ui->SetCheck(m_editor.Document()->SnapToObject() ? 1 : 0);
}

void CViewOptionCommands::OnHideGridLines()
{
    ToggleLayoutSetting(&CSolvaneDoc::HideGridLines, &CSolvaneDoc::SetHideGridLines, kHintAttributes);
}

void CViewOptionCommands::OnUpdateHideGridLines(CCmdUI* ui)
{
    ui->SetCheck(m_editor.Document()->HideGridLines() ? 1 : 0);
}

void CViewOptionCommands::OnHidePageBreaks()
{
    ToggleLayoutSetting(&CSolvaneDoc::HidePageBreaks, &CSolvaneDoc::SetHidePageBreaks, kHintAttributes);
}

void CViewOptionCommands::OnUpdateHidePageBreaks(CCmdUI* ui)
{
    ui->SetCheck(m_editor.Document()->HidePageBreaks() ? 1 : 0);
}

void CViewOptionCommands::OnSetGrid(UINT id)
{
    // The grid belongs to the active layer, not to the drawing, so without an active layer there
    // is nothing to set.
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer)
        return;
    // The command ids run on from kCmdGridNone, which gives index 0; the id two above it gives
    // index 2. OnUpdateSetGrid subtracts the same base, so the two must change together.
    layer->m_gridIndex = int(id) - int(kCmdGridNone);
    // The layer keeps the index, and the editor is handed the same index so that both agree on the
    // grid.
    m_editor.SetGridForLayer(layer->m_gridIndex);
    m_editor.ResetDuplicateOffset();
    m_editor.Document()->SetModifiedFlag();
}

void CViewOptionCommands::OnUpdateSetGrid(CCmdUI* ui)
{
    const CLayer* layer = m_editor.ActiveLayer();
    ui->Enable(layer != nullptr);
    // The layer is tested before its index is read, so without an active layer the items are
    // disabled and unchecked.
    ui->SetCheck(layer && layer->m_gridIndex == int(ui->m_nID) - int(kCmdGridNone) ? 1 : 0);
}

void CViewOptionCommands::OnSetAngleSnap(UINT id)
{
    CSolvaneDoc& doc = *m_editor.Document();
    // The selection is changed in a local copy, and the drawing sees it only when SetAngleSnap
    // stores the copy.
    AngleSnapList snap = doc.AngleSnap();
    // The base is one above kCmdAngleSnapNone, so the None command selects -1, the id after it
    // selects 0 and the next one 1.
    snap.Select(int(id) - int(kCmdAngleSnapNone + 1));
    doc.SetAngleSnap(snap);
}

void CViewOptionCommands::OnUpdateSetAngleSnap(CCmdUI* ui)
{
    // The reverse of the mapping in OnSetAngleSnap: a selection of -1 checks the None item, and a
    // selection of 0 checks the item after it.
    ui->SetCheck(int(ui->m_nID) == m_editor.Document()->AngleSnap().GetSelection() + int(kCmdAngleSnapNone + 1) ? 1 : 0);
}

const CCommandMap& CViewOptionCommands::CommandMap()
{
    using C = CViewOptionCommands;
    // Built on the first call and shared by all objects of the class. The grid and angle snap
    // choices are registered as ranges, so one handler serves many ids and works out the choice
    // from the id it receives. That arithmetic relies on the ids in each range staying consecutive
    // and starting with the None command.
    static const CCommandMap map = CCommandMap()
        .Command(kCmdShowRulers, &C::OnShowRulers)
        .Update(kCmdShowRulers, &C::OnUpdateShowRulers)
        .Command(kCmdScaleRulers, &C::OnScaleRulers)
        .Update(kCmdScaleRulers, &C::OnUpdateScaleRulers)
        .Command(kCmdStandardRulers, &C::OnStandardRulers)
        .Update(kCmdStandardRulers, &C::OnUpdateStandardRulers)
        .Command(kCmdSnapToObject, &C::OnSnapToObject)
        .Update(kCmdSnapToObject, &C::OnUpdateSnapToObject)
        .Command(kCmdHideGridLines, &C::OnHideGridLines)
        .Update(kCmdHideGridLines, &C::OnUpdateHideGridLines)
        .Command(kCmdHidePageBreaks, &C::OnHidePageBreaks)
        .Update(kCmdHidePageBreaks, &C::OnUpdateHidePageBreaks)
        .CommandRange(kCmdGridNone, kCmdGridLast, &C::OnSetGrid)
        .UpdateRange(kCmdGridNone, kCmdGridLast, &C::OnUpdateSetGrid)
        .CommandRange(kCmdAngleSnapNone, kCmdAngleSnapLast, &C::OnSetAngleSnap)
        .UpdateRange(kCmdAngleSnapNone, kCmdAngleSnapLast, &C::OnUpdateSetAngleSnap);
    return map;
}
