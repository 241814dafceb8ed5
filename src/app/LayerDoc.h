#pragma once
// The Layers window's document: the bridge between the window and the
// drawing whose layers it shows. It keeps the selected rows and runs the
// layer commands of the window's buttons and menu on the bound drawing; the
// layers themselves stay the drawing's.

#include "platform/CmdTarget.h"

#include <QString>

#include <vector>

class CSolvaneDoc;

class CLayerDoc : public CCmdTarget {
public:
    // How a layer shows: hidden wins over grayed.
    enum LayerDisplayState { kNormal = 0, kGrayed = 1, kHidden = 2 };

    // Binds the drawing (null for none). Another drawing starts with no
    // selected rows, so that no row of the old one is read in the new one.
    void Bind(CSolvaneDoc* drawing);
    CSolvaneDoc* GetDrawing() const { return m_pDrawing; }
    // Drops selected rows that the drawing no longer has (layers deleted
    // elsewhere); true when the selection changed.
    bool ClipSelection();

    // ---- rows (each raises CInvalidArgException for a row outside the drawing)
    int GetLayerCount() const;
    QString GetLayerName(int row) const;
    int GetLayerScaleIndex(int row) const;
    // The scale's name, or "n : d" of the drawing's custom ratio.
    QString GetLayerScaleName(int row) const;
    QString GetLayerObjectCountText(int row) const;
    // What the row shows, in one text that differs when the row's picture
    // does: name, scale, state, whether it is active or selected, and the
    // layer's own count of objects (the count shown adds the objects inside
    // groups, which takes a walk of the layer; grouping and ungrouping
    // change the layer's own count too).
    QString GetLayerRowKey(int row) const;
    LayerDisplayState GetLayerState(int row) const;
    bool IsInactiveLayer(int row) const;

    // ---- selection: rows in the order they were added, each once
    const std::vector<int>& GetSelection() const { return m_selection; }
    bool IsSelected(int row) const;
    // False when the row was selected already.
    bool AddToSelection(int row);
    void ClearSelection() { m_selection.clear(); }
    // Rewrites the whole selection (the rows moved by a drag).
    void SetSelection(std::vector<int> rows) { m_selection = std::move(rows); }

    // ---- what the rows' marks do
    // Makes the row's layer active and shows it normally.
    void ActivateLayer(int row);
    // Normal, grayed, hidden and round again; the active layer stays normal.
    void CycleLayerState(int row);
    // The typed name (UTF-8 in the drawing); false when another layer has it
    // (after the message).
    bool RenameLayer(int row, const QString& name);
    // A scale index of the drawing's table; the objects are not rescaled.
    void SetLayerScale(int row, int scaleIndex);
    // Moves the selected layers before the target row (the count: to the
    // end); the selection follows them.
    void MoveSelection(int target);

    // ---- commands
    void OnNewLayer();
    void OnDeleteLayers();
    void OnMergeLayers();
    void OnShowLayers();
    void OnHideLayers();
    void OnGrayLayers();
    bool CanDelete() const;
    bool CanMerge() const;
    bool CanShow() const { return AnySelectedInactiveNotIn(kNormal); }
    bool CanHide() const { return AnySelectedInactiveNotIn(kHidden); }
    bool CanGray() const { return AnySelectedInactiveNotIn(kGrayed); }

    static const CCommandMap& CommandMap();

    // Set while a message box of Delete or Merge is up: the window is not
    // refreshed by its activation meanwhile.
    bool m_bMessageBoxUp = false;
    // Run after every change the window must show.
    std::function<void()> m_onChanged;

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    void OnUpdateDelete(CCmdUI* ui);
    void OnUpdateMerge(CCmdUI* ui);
    void OnUpdateShow(CCmdUI* ui);
    void OnUpdateHide(CCmdUI* ui);
    void OnUpdateGray(CCmdUI* ui);
    bool AnySelectedInactiveNotIn(LayerDisplayState state) const;
    void SetSelectedState(BYTE hidden, BYTE grayed, bool includeActive);
    void Changed();

    CSolvaneDoc* m_pDrawing = nullptr;
    std::vector<int> m_selection;
};
