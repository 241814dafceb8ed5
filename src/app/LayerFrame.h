#pragma once
// The floating Layers window: a mini frame owned by the main window with
// the header (New Layer, Delete Layer and Merge Selection buttons and the
// menu button), the layer list and a strip with the size grip. It shows the
// layers of the active drawing and follows it: each activation of the
// window and each idle pass while it is shown and not active rebind it.
// Closing only hides it.

#include "widgets/CustomMiniFrameWnd.h"
#include "app/LayerDoc.h"

class CLayerListView;
class QMenu;
class QToolButton;

class CLayerFrame : public CCustomMiniFrameWnd {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 160;
    static constexpr int kMinHeight = 300;

    // The active drawing comes from the source at each refresh.
    CLayerFrame(std::function<CSolvaneDoc*()> activeDrawing, std::function<bool(CSolvaneDoc*)> isOpen,
                QWidget* owner = nullptr);

    // Binds the active drawing (or keeps the bound one while it is open)
    // and shows its layers.
    void Refresh();
    void RefreshUnlessActive();
    // Shows the window, the first time at its first place and size.
    void ShowWindow();

    CLayerDoc& GetLayerDoc() { return m_doc; }
    CLayerListView* GetListView() const { return m_pList; }
    QToolButton* GetButton(UINT command) const;
    // The menu button's popup, its items' states brought up to date.
    QMenu* GetMenu();
    // The header's buttons follow the selection.
    void UpdateButtons();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void RunCommand(UINT command);

    CLayerDoc m_doc;
    std::function<CSolvaneDoc*()> m_activeDrawing;
    std::function<bool(CSolvaneDoc*)> m_isOpen;
    CLayerListView* m_pList = nullptr;
    QToolButton* m_pNew = nullptr;
    QToolButton* m_pDelete = nullptr;
    QToolButton* m_pMerge = nullptr;
    QToolButton* m_pMenuButton = nullptr;
    QMenu* m_pMenu = nullptr;
    bool m_bPlaced = false;
};
