#pragma once
// The program's top-level window: the drawing windows in an MDI area, the
// menu bar of the program's commands above them and the status bar below.
// It keeps its placement in the settings ("MainWindow", "Placement"),
// opens files dropped on it, and asks to save modified drawings before it
// closes.

#include "platform/FrameWnd.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

class CCaptionBand;
class CFrameEdgeGrips;
class CChildFrame;
class CCustomMiniDockFrameWnd;
class CLayerFrame;
class CLibraryFrame;
class CFindReplaceDlg;
class CLayerSetupDlg;
class CSolvaneView;
class CSolvaneDoc;
class CTabBar;
class CViewTemplate;
class CFrameWnd;
class IApplication;
class CReportEditFrame;
class CReportPreFrame;
class CToolPalette;
class CDimPalette;
class CAccPalette;
class CAlignPalette;
class CResizePalette;
class CRibbonBar;
class CShowSizePalette;
class QLabel;
class QMdiArea;
class QMenu;

class CMainFrame : public QMainWindow, public CFrameWnd {
    Q_OBJECT
public:
    // The show states a placement records.
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;

    explicit CMainFrame(IApplication& app);
    ~CMainFrame() override;

    // Builds the window's parts (not shown yet); false when one fails.
    bool Create();

    QMdiArea* MDIClient() const { return m_pMdiArea; }
    // The drawing window that is active (or was last, while the program is
    // in the background); null when none is open.
    CChildFrame* MDIGetActive() const;
    // The window active in the drawing area, a drawing's or a report's, as
    // the command route sees it; null when none is.
    CFrameWnd* MDIGetActiveFrame() const;
    // The drawing windows, the topmost first.
    std::vector<CChildFrame*> ChildFramesInZOrder() const;

    // The drawing windows' show states (maximised, minimised or neither)
    // and which of them is active, to be put back after a window that came
    // and went: the drawing area keeps one window maximised at a time, and
    // a new one that goes again leaves the one before it restored.
    struct ChildStates {
        QPointer<CChildFrame> active;
        std::vector<std::pair<QPointer<CChildFrame>, Qt::WindowStates>> frames;
    };
    ChildStates SaveChildStates() const;
    // Windows closed meanwhile are passed over.
    void RestoreChildStates(const ChildStates& states);

    QWidget* GetWindow() override { return this; }
    CCmdTarget* GetActiveView() const override;
    CDocument* GetActiveDocument() const override;
    // "<application> - [<drawing window>]" while the active drawing window is
    // maximised, "<drawing> - <application>" while it is not, else the
    // application's name.
    void OnUpdateFrameTitle(bool addToTitle) override;
    void InitialUpdateFrame(CDocument* document, bool makeVisible) override;
    void ActivateFrame() override;

    // The floating tool palette and its frame; null before Create.
    CToolPalette* GetToolPalette() const { return m_pToolPalette; }
    CCustomMiniDockFrameWnd* GetToolPaletteFrame() const { return m_pToolPaletteFrame; }
    // The accessory, alignment, Resize and Show Size palettes and their
    // frames; null before Create.
    CAccPalette* GetAccPalette() const { return m_pAccPalette; }
    CAlignPalette* GetAlignPalette() const { return m_pAlignPalette; }
    CResizePalette* GetResizePalette() const { return m_pResizePalette; }
    CShowSizePalette* GetShowSizePalette() const { return m_pShowSizePalette; }
    // The frame of a palette by its toggle command (40523, 40525, 40526,
    // 40527); null for another id.
    CCustomMiniDockFrameWnd* GetPaletteFrame(UINT command) const;
    // Gives the keyboard focus to the Resize palette while it is shown.
    void FocusResizePalette();
    // The caption band painted across the top of the frameless window.
    CCaptionBand* GetCaptionBand() const { return m_pCaption; }
    // The strip of document tabs below the drawing area.
    CTabBar* GetTabBar() const { return m_pTabBar; }
    // The ribbon under the caption band; null before Create.
    CRibbonBar* GetRibbon() const { return m_pRibbon; }
    // The popup of a dropdown item of the ribbon or of its help button, at
    // the cursor; the chosen command is posted to the frame. Nothing for
    // another id, or for the drawing's popups without a drawing.
    void ShowMenuPopup(UINT id);
    // The commands of a plain popup of ShowMenuPopup; empty for another id.
    static std::vector<UINT> RibbonPopupCommands(UINT id);
    // The ribbon offers the command, as an item or in one of its popups.
    bool IsOnRibbon(UINT command);
    // The items of the grid and angle-snap popups (and of the saved views'
    // lists) for the active drawing.
    static std::vector<std::pair<UINT, QString>> DrawingPopupItems(UINT submenu);

    // The drawing view's current tool changed: the palette shows it.
    void ShowToolInPalette(UINT toolId);

    // Run once per idle period.
    void IdleUpdate();

    // The placement record: the show state (4 bytes, little-endian) and
    // the window's geometry.
    QByteArray GetPlacement() const;
    // Writes it to the settings.
    void SavePlacement() const;
    // The palettes' places and whether each shows, when the application
    // defaults ask for places to be remembered; otherwise which palettes
    // show, in the summary (none when the display state is not kept).
    void SavePaletteState() const;
    // Shows the window as the saved placement says: where it was, unless
    // it is missing, unreadable or was minimised, when the window opens
    // maximised. False when the default was taken.
    bool ShowWithSavedPlacement();
    // The drawing area's rectangle on the screen, for the window as shown
    // (maximised to the screen's work area).
    QRect DrawingAreaOnScreen();
    // Once, when the main window first shows: the palettes go beside its
    // drawing area or where they were left, and those meant to show show
    // over it.
    void ShowPalettesAtStart();

    // The commands this class handles.
    static const CCommandMap& CommandMap();

    void OnMoreWindows();
    void OnWindowCascade();
    void OnWindowTile();
    void OnWindowArrange();
    // Shows or hides the tool palette.
    void OnViewToolPalette();
    // Status Bar: shows or hides the status bar, checked while it shows.
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI* ui);
    void OnUpdateViewToolPalette(CCmdUI* ui);
    // Shows or hides the dimension palette.
    void OnViewDimPalette();
    void OnUpdateViewDimPalette(CCmdUI* ui);
    CDimPalette* GetDimPalette() const { return m_pDimPalette; }
    CCustomMiniDockFrameWnd* GetDimPaletteFrame() const { return m_pDimPaletteFrame; }
    // The tool, accessory, show-size and alignment palettes: all hidden
    // when all are shown, else all shown; the Resize palette stays as it is.
    void OnShowHideAllPalettes();
    // Shows or hides the palette of the toggle command; checked while shown.
    void OnViewPalette(UINT id);
    void OnUpdateViewPalette(CCmdUI* ui);

    // ---- the drawing's dialogs and the Layers window (MainFrameDialogs.cpp)
    // The floating Layers window, made hidden with the frame.
    CLayerFrame* GetLayerFrame() const { return m_pLayerFrame; }
    // The modeless Layer Setup dialog while it exists.
    CLayerSetupDlg* GetLayerSetupDlg() const;
    // The view of the active drawing window; null without one.
    CSolvaneView* GetActiveDrawingView() const;
    void OnLayerSetup();
    void OnUpdateLayerSetup(CCmdUI* ui);
    void OnViewLayers();
    void OnUpdateViewLayers(CCmdUI* ui);
    void OnViewLibrary();
    void OnUpdateViewLibrary(CCmdUI* ui);
    void OnSetScaleUnits();
    void OnDrawingSize();
    void OnPosition();
    void OnUpdatePosition(CCmdUI* ui);
    void OnEditFieldNames();
    void OnEditDashStyle(UINT id);
    void OnNewColor();
    void OnEditColors();
    void OnEditColor(UINT id);
    void OnPageSetup();
    void OnRevert();
    void OnNewPattern();
    void OnNewGradient();
    void OnEditPattern(UINT id);
    void OnDuplicatePattern(UINT id);
    void OnUpdateRevert(CCmdUI* ui);
    // Enabled while a drawing window is active.
    void OnUpdateDrawingCommand(CCmdUI* ui);
    static void AddDocumentDialogCommands(CCommandMap& map);

    // ---- the drawing's reports (MainFrameReports.cpp)
    // Opens the report windows of the drawings.
    CViewTemplate& GetViewTemplate();
    // The drawing whose window (a drawing's or a report's) is active.
    CSolvaneDoc* GetRouteDocument() const;
    // Makes report index the current report and shows its editor: the
    // window it already has, else a new one. Null for an index out of range.
    CReportEditFrame* OpenReportEditor(CSolvaneDoc& doc, int index);
    // Makes report index current and opens its preview: shown, or hidden
    // for printing it. Null for an index out of range.
    CReportPreFrame* OpenReportPreview(CSolvaneDoc& doc, int index, bool makeVisible);
    void OnReportFormats();
    void OnReportPopup(UINT id);
    void OnPrintReportItem(UINT id);
    void OnUpdateLinkItem(UINT id);
    void OnBreakLinkItem(UINT id);
    void OnUpdateReportCommand(CCmdUI* ui);
    static void AddReportCommands(CCommandMap& map);

    // ---- the Find/Replace window (MainFrameFindReplace.cpp)
    // The modeless window while it exists; Find/Replace makes and shows it.
    CFindReplaceDlg* GetFindReplaceDlg() const;
    void OnFindReplace();
    void OnUpdateFindReplace(CCmdUI* ui);
    static void AddFindReplaceCommands(CCommandMap& map);

    // ---- pictures and layers in and out (MainFrameImport.cpp)
    void OnImportImage();
    void OnLoadLayer();
    void OnExportFile();
    static void AddPictureCommands(CCommandMap& map);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Presses on the sizing borders, wherever a child covers them, resize
    // the window through the desktop.

private:
    void CreateStatusBar();
    bool CreateRibbon(QWidget* parent);
    void PostFrameCommand(UINT id);
    void CreateMenuBar();
    bool CreateToolPalette();
    void CreateDimPalette();
    // The accessory, Resize, Show Size and alignment palettes, hidden, each
    // floating in its frame at its place on the work area.
    bool CreateFloatingPalettes();
    CCustomMiniDockFrameWnd* FloatPalette(QWidget* palette, UINT barId);
    // A palette's frame, where it stands by default and its bit in the
    // saved summary of the palettes shown (0 for the tool palette).
    struct PalettePlace {
        CCustomMiniDockFrameWnd* frame;
        int dx, dy;
        bool fromRight, fromBottom;
        int bit;
    };
    std::vector<PalettePlace> PalettePlaces() const;
    void CreateLayerFrame();

    IApplication& m_app;
    QMdiArea* m_pMdiArea = nullptr;
    QLabel* m_pMessagePane = nullptr;
    CCaptionBand* m_pCaption = nullptr;
    std::unique_ptr<CFrameEdgeGrips> m_pEdgeGrips;
    CTabBar* m_pTabBar = nullptr;
    CRibbonBar* m_pRibbon = nullptr;
    // The Text menu the tool palette's held text button offers.
    QMenu* m_pTextMenu = nullptr;
    CToolPalette* m_pToolPalette = nullptr;
    // A child of this window, deleted with it.
    CCustomMiniDockFrameWnd* m_pToolPaletteFrame = nullptr;
    CDimPalette* m_pDimPalette = nullptr;
    CCustomMiniDockFrameWnd* m_pDimPaletteFrame = nullptr;
    CAccPalette* m_pAccPalette = nullptr;
    CAlignPalette* m_pAlignPalette = nullptr;
    CResizePalette* m_pResizePalette = nullptr;
    CShowSizePalette* m_pShowSizePalette = nullptr;
    CCustomMiniDockFrameWnd* m_pAccFrame = nullptr;
    CCustomMiniDockFrameWnd* m_pAlignFrame = nullptr;
    CCustomMiniDockFrameWnd* m_pResizeFrame = nullptr;
    CCustomMiniDockFrameWnd* m_pShowSizeFrame = nullptr;
    bool m_bPalettesShown = false;
    // Children of this window, deleted with it.
    CLayerFrame* m_pLayerFrame = nullptr;
    CLibraryFrame* m_pLibraryFrame = nullptr;
    QPointer<CLayerSetupDlg> m_pLayerSetup;
    QPointer<CFindReplaceDlg> m_pFindReplace;
    std::unique_ptr<CViewTemplate> m_pViewTemplate;
};
