/*
 * Answers the Layers window's questions about rows and carries out its commands on the bound
 * drawing. A row is simply a layer's index in the drawing, so the selection must be clipped or
 * renumbered whenever layers disappear. The commands that alter layers share one order:
 * BeforeUnrecordedChange, then the change, then the notice to the drawing's views, then Changed,
 * which runs the window's own callback. Delete and Merge also raise m_bMessageBoxUp around their
 * questions so that the window leaves the rows alone meanwhile.
 */
#include "app/LayerDoc.h"

#include "widgets/DialogText.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <algorithm>

void CLayerDoc::Bind(CSolvaneDoc* drawing)
{
    // Binding the same drawing again keeps the selection; the frame does this on every refresh.
    if (drawing != m_pDrawing)
        m_selection.clear();
    m_pDrawing = drawing;
}

bool CLayerDoc::ClipSelection()
{
    const int count = GetLayerCount();
    const size_t before = m_selection.size();
    std::erase_if(m_selection, [count](int row) { return row < 0 || row >= count; });
    return m_selection.size() != before;
}

int CLayerDoc::GetLayerCount() const
{
    return m_pDrawing ? m_pDrawing->GetLayerCount() : 0;
}

namespace {

// Checks only for a missing drawing; the row itself is left to CSolvaneDoc::GetLayer.
CLayer* LayerOf(CSolvaneDoc* drawing, int row)
{
    if (!drawing)
        throw CInvalidArgException();
    return drawing->GetLayer(row);
}

}  // namespace

QString CLayerDoc::GetLayerName(int row) const
{
    return QString::fromUtf8(LayerOf(m_pDrawing, row)->m_name.c_str());
}

int CLayerDoc::GetLayerScaleIndex(int row) const
{
    return LayerOf(m_pDrawing, row)->m_scaleIndex;
}

QString CLayerDoc::GetLayerScaleName(int row) const
{
    const int index = GetLayerScaleIndex(row);
    if (index == kCustomScale)
        return QStringLiteral("%1 : %2").arg(m_pDrawing->CustomScaleNumerator()).arg(m_pDrawing->CustomScaleDenominator());
    // The same index names a different scale in English and in metric units, so the drawing's
    // units are passed along.
    return LoadQString(ScaleNameId(m_pDrawing->EnglishUnits() != 0, index));
}

QString CLayerDoc::GetLayerObjectCountText(int row) const
{
    return QString::number(LayerOf(m_pDrawing, row)->CountShapes(true));
}

QString CLayerDoc::GetLayerRowKey(int row) const
{
    const CLayer* layer = LayerOf(m_pDrawing, row);
    // Example: an active, selected, normal layer "Walls" at "1 : 50" with 12 objects of its own
    // gives the tab-separated fields Walls, 1 : 50, 12 and 0as.
    return GetLayerName(row) + QLatin1Char('\t') + GetLayerScaleName(row) + QLatin1Char('\t') +
           QString::number(layer->CountShapes(false)) + QLatin1Char('\t') + QString::number(int(GetLayerState(row))) +
           (IsInactiveLayer(row) ? QLatin1Char('i') : QLatin1Char('a')) + (IsSelected(row) ? QLatin1Char('s') : QLatin1Char('-'));
}

CLayerDoc::LayerDisplayState CLayerDoc::GetLayerState(int row) const
{
    const CLayer* layer = LayerOf(m_pDrawing, row);
    if (layer->m_hidden)
        return kHidden;
    return layer->m_grayed ? kGrayed : kNormal;
}

bool CLayerDoc::IsInactiveLayer(int row) const
{
    // Called only for its check: a bad row raises an exception here instead of passing for an
    // inactive layer.
    LayerOf(m_pDrawing, row);
    return row != m_pDrawing->ActiveLayerIndex();
}

bool CLayerDoc::IsSelected(int row) const
{
    return std::find(m_selection.begin(), m_selection.end(), row) != m_selection.end();
}

bool CLayerDoc::AddToSelection(int row)
{
    if (IsSelected(row))
        return false;
    // The row isn't checked against the drawing; ClipSelection drops it later if it lies outside.
    m_selection.push_back(row);
    return true;
}

void CLayerDoc::Changed()
{
    if (m_onChanged)
        m_onChanged();
}

void CLayerDoc::ActivateLayer(int row)
{
    // Fetched first, so that a bad row raises before the drawing is told of a change.
    CLayer* layer = LayerOf(m_pDrawing, row);
    m_pDrawing->BeforeUnrecordedChange();
    m_pDrawing->SetActiveLayer(row);
    layer->m_hidden = 0;
    layer->m_grayed = 0;
    // Shown for good now, not only while active.
    m_pDrawing->SetActiveLayerTempShown(0);
    m_pDrawing->OnLayersChanged();
    Changed();
}

void CLayerDoc::CycleLayerState(int row)
{
    CLayer* layer = LayerOf(m_pDrawing, row);
    m_pDrawing->BeforeUnrecordedChange();
    // The active layer doesn't cycle. Its flags are cleared instead, which also ends a display
    // that lasts only while the layer is active.
    if (!IsInactiveLayer(row)) {
        layer->m_hidden = 0;
        layer->m_grayed = 0;
        m_pDrawing->SetActiveLayerTempShown(0);
    } else {
        // As (hidden, grayed) the steps run (0,0), (0,1), (1,0) and back to (0,0); the two flags
        // are never set together here.
        switch (GetLayerState(row)) {
        case kNormal: layer->m_hidden = 0; layer->m_grayed = 1; break;
        case kGrayed: layer->m_hidden = 1; layer->m_grayed = 0; break;
        case kHidden: layer->m_hidden = 0; layer->m_grayed = 0; break;
        }
    }
    m_pDrawing->OnLayersChanged();
    Changed();
}

bool CLayerDoc::RenameLayer(int row, const QString& name)
{
    CLayer* layer = LayerOf(m_pDrawing, row);
    const QByteArray utf8 = name.toUtf8();
    // An unchanged name succeeds before the test for names in use, so a layer can't clash with
    // itself and the drawing isn't marked as changed.
    if (layer->m_name == utf8.constData())
        return true;
    if (!m_pDrawing->IsLayerNameUnused(utf8.constData())) {
        AfxMessageBox(kMsgNameTaken, MB_OK);
        return false;
    }
    m_pDrawing->BeforeUnrecordedChange();
    layer->m_name = CString(utf8.constData(), size_t(utf8.size()));
    m_pDrawing->OnLayersChanged();
    Changed();
    return true;
}

void CLayerDoc::SetLayerScale(int row, int scaleIndex)
{
    m_pDrawing->BeforeUnrecordedChange();
    LayerOf(m_pDrawing, row)->m_scaleIndex = scaleIndex;
    m_pDrawing->OnLayersChanged();
    Changed();
}

void CLayerDoc::MoveSelection(int target)
{
    if (!m_pDrawing || m_selection.empty() || target < 0 || target > GetLayerCount())
        return;
    // The selection is in the order of the user's clicks; MoveLayers is given the rows in
    // ascending order.
    std::sort(m_selection.begin(), m_selection.end());
    m_pDrawing->BeforeUnrecordedChange();
    m_pDrawing->MoveLayers(m_selection, target);
    // Unlike the other commands, this one updates the views and sets the modified flag itself
    // instead of calling OnLayersChanged.
    m_pDrawing->UpdateAllViews(nullptr, kHintActiveLayer, m_pDrawing->GetActiveLayer());
    m_pDrawing->SetModifiedFlag();
    Changed();
}

void CLayerDoc::OnNewLayer()
{
    if (!m_pDrawing)
        return;
    m_pDrawing->BeforeUnrecordedChange();
    m_pDrawing->AddLayer();
    m_pDrawing->OnLayersChanged();
    Changed();
}

bool CLayerDoc::CanDelete() const
{
    // A drawing keeps at least one layer, so deleting needs two or more.
    return !m_selection.empty() && GetLayerCount() >= 2;
}

bool CLayerDoc::CanMerge() const
{
    return m_selection.size() >= 2;
}

void CLayerDoc::OnDeleteLayers()
{
    if (!m_pDrawing)
        return;
    ClipSelection();
    if (!CanDelete()) {
        AfxMessageBox(kMsgLastLayer, MB_OK | MB_ICONERROR);
        return;
    }
    m_pDrawing->BeforeUnrecordedChange();
    m_bMessageBoxUp = true;
    // The index stays put after a deletion because the next layer slides into its place. With rows
    // 1 and 2 selected, deleting 1 turns the selected 2 into 1, which is examined next. The count
    // is read afresh on each round, so with all layers selected the last one survives.
    for (int i = 0; i < GetLayerCount() && GetLayerCount() > 1;) {
        if (!IsSelected(i)) {
            ++i;
            continue;
        }
        CLayer* layer = m_pDrawing->GetLayer(i);
        // Empty layers go without a question. Answering No, the default button, keeps this layer
        // only and the loop moves on to the next selected one.
        if (layer->CountShapes(false) > 0) {
            const QString shown = LoadFormatted(kMsgLayerHasShapes, {QString::fromUtf8(layer->m_name.c_str())});
            if (AfxMessageBox(shown, MB_YESNO | MB_DEFBUTTON2) != IDYES) {
                ++i;
                continue;
            }
        }
        m_pDrawing->DeleteLayer(i);
        // The rows after it move up by one.
        std::erase(m_selection, i);
        for (int& row : m_selection)
            if (row > i)
                --row;
    }
    m_bMessageBoxUp = false;
    // Layers the user chose to keep are deselected too.
    m_selection.clear();
    m_pDrawing->OnLayersChanged();
    Changed();
}

void CLayerDoc::OnMergeLayers()
{
    if (!m_pDrawing)
        return;
    ClipSelection();
    if (!CanMerge())
        return;
    // A sorted copy, so that cancelling leaves the selection in its own order. The topmost
    // selected layer supplies the scale the others must match.
    std::vector<int> rows = m_selection;
    std::sort(rows.begin(), rows.end());
    const int scale = m_pDrawing->GetLayer(rows.front())->m_scaleIndex;
    m_bMessageBoxUp = true;
    const bool sameScale = std::all_of(rows.begin(), rows.end(),
                                       [&](int row) { return m_pDrawing->GetLayer(row)->m_scaleIndex == scale; });
    if (!sameScale) {
        AfxMessageBox(kMsgMergeScales, MB_OK | MB_ICONWARNING);
        m_bMessageBoxUp = false;
        return;
    }
    const bool confirmed = AfxMessageBox(kMsgNotUndoable, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING) == IDOK;
    // Lowered on both ways out of the questions; left set, it would stop the window from
    // refreshing on activation.
    m_bMessageBoxUp = false;
    if (!confirmed)
        return;
    m_pDrawing->BeforeUnrecordedChange();
    m_pDrawing->MergeLayers(int(rows.size()), rows.data());
    m_pDrawing->OnLayersChanged();
    // Emptied before Changed, whose refresh would otherwise mark rows by their numbers from before
    // the merge.
    m_selection.clear();
    Changed();
}

bool CLayerDoc::AnySelectedInactiveNotIn(LayerDisplayState state) const
{
    const int count = GetLayerCount();
    return std::any_of(m_selection.begin(), m_selection.end(), [&](int row) {
        // The range test must come first: this runs for button states without ClipSelection, and a
        // stale row would raise an exception in IsInactiveLayer. The active layer never counts, so
        // selecting it alone enables none of Show, Hide and Gray.
        return row >= 0 && row < count && IsInactiveLayer(row) && GetLayerState(row) != state;
    });
}

void CLayerDoc::SetSelectedState(BYTE hidden, BYTE grayed, bool includeActive)
{
    if (!m_pDrawing)
        return;
    ClipSelection();
    m_pDrawing->BeforeUnrecordedChange();
    for (int row : m_selection) {
        // Hide and Gray pass over the active layer even when it is selected; Show includes it.
        if (!includeActive && !IsInactiveLayer(row))
            continue;
        CLayer* layer = m_pDrawing->GetLayer(row);
        layer->m_hidden = hidden;
        layer->m_grayed = grayed;
    }
    // The display state is saved with the drawing: the views show it and
    // the drawing counts as changed.
    m_pDrawing->OnLayersChanged();
    Changed();
}

void CLayerDoc::OnShowLayers()
{
    SetSelectedState(0, 0, true);
}

void CLayerDoc::OnHideLayers()
{
    SetSelectedState(1, 0, false);
}

void CLayerDoc::OnGrayLayers()
{
    SetSelectedState(0, 1, false);
}

void CLayerDoc::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(CanDelete());
}

void CLayerDoc::OnUpdateMerge(CCmdUI* ui)
{
    ui->Enable(CanMerge());
}

void CLayerDoc::OnUpdateShow(CCmdUI* ui)
{
    ui->Enable(CanShow());
}

void CLayerDoc::OnUpdateHide(CCmdUI* ui)
{
    ui->Enable(CanHide());
}

void CLayerDoc::OnUpdateGray(CCmdUI* ui)
{
    ui->Enable(CanGray());
}

// Built once, on first use, and shared by all instances. New has no update handler, and Rename is
// absent because the frame handles it in place.
const CCommandMap& CLayerDoc::CommandMap()
{
    using D = CLayerDoc;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdNewLayer, &D::OnNewLayer)
        .Command(kCmdDeleteLayer, &D::OnDeleteLayers)
        .Update(kCmdDeleteLayer, &D::OnUpdateDelete)
        .Command(kCmdMergeLayers, &D::OnMergeLayers)
        .Update(kCmdMergeLayers, &D::OnUpdateMerge)
        .Command(kCmdShowLayer, &D::OnShowLayers)
        .Update(kCmdShowLayer, &D::OnUpdateShow)
        .Command(kCmdHideLayer, &D::OnHideLayers)
        .Update(kCmdHideLayer, &D::OnUpdateHide)
        .Command(kCmdGrayLayer, &D::OnGrayLayers)
        .Update(kCmdGrayLayer, &D::OnUpdateGray);
    return map;
}
