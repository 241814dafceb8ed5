#pragma once
// CReportEditView: the grid in which one report of a drawing is edited. Six
// columns under a band of column headers, a label column with a button per
// row on the left, and a corner button that clones the report into a
// spreadsheet. The headers resize and select columns, the row buttons set a
// row's style, the cells of criteria rows set column codes, and the other
// cells are selected and edited in place.
//
// Coordinates: logical pixels are the grid's own, before scrolling; the
// client point is the logical one less the scroll position.
//
// The mouse loops (button presses, column resizing, selecting) take their
// input from a tracking source. In the program that source runs a nested
// event loop, so everything else that arrives meanwhile (timers, posted
// work, quitting) is delivered as usual; tests hand in a script.

#include "model/VQReportRow.h"
#include "platform/BackBufferWnd.h"
#include "platform/CString.h"
#include "platform/CmdTarget.h"
#include "platform/Font.h"
#include "platform/TrackSource.h"
#include "platform/View.h"
#include "view/ShapeSelectedNotify.h"

#include <QPointer>

#include <functional>
#include <utility>
#include <memory>

class CSolvaneDoc;
class CVQReport;
class QLineEdit;
class QScrollBar;

class CReportEditView : public CBackBufferWnd, public CCmdTarget, public CView, public IShapeSelectedNotify {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 100;    // the label column and the corner
    static constexpr int kHeaderHeight = 16;
    static constexpr int kRowButtonWidth = 18;
    // How near a column boundary the header resizes (the double-click width).
    static constexpr int kBoundarySlop = 4;
    static constexpr UINT kEditControlId = 108;

    explicit CReportEditView(CSolvaneDoc* document, QWidget* parent = nullptr);
    ~CReportEditView() override;

    CSolvaneDoc* GetDocument() const;
    CVQReport* GetReport() const { return m_pReport; }

    // The frame's scroll bars serve as the view's.
    void SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    void ScrollTo(POINT logical);
    SIZE GetScrollSize() const { return m_scrollSize; }

    // Where the mouse loops get their input; by default the window's own.
    using TrackSourceFactory = std::function<std::unique_ptr<TrackSource>()>;
    void SetTrackSourceFactory(TrackSourceFactory factory) { m_trackFactory = std::move(factory); }

    // Tells the frame of the report's name and closes it; set by the frame.
    std::function<void(const QString&)> m_setTitle;
    std::function<void()> m_closeFrame;

    // ---- the view's life
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint, void* object) override;
    void OnActivateView(bool activate);

    // ---- geometry and painting
    int GetRowHeight() const { return m_rowHeight; }
    void UpdateGeometry();
    void DrawGrid(CDC& dc, bool highlightAll);
    void OnDraw(CDC& dc);
    RECT CellRect(int r, int c) const;   // logical
    RECT ColumnHeaderRect(int c) const;  // logical

    // ---- mouse
    void OnLButtonDown(POINT client, UINT keyFlags);
    bool TrackButtonClick(const RECT& logical, POINT& point);
    bool IsOverColumnBoundary(POINT client) const;

    // ---- rows and codes
    bool SetRowStyle(int r, ReportRowKind kind, ReportFunction function);
    bool SetColumnCode(int r, int c, ReportColumnCode code);
    CString GetFunctionLabel(int function) const;
    CString GetColumnCodeLabel(int code) const;

    // ---- selection and editing
    int m_firstRow = -1, m_lastRow = -1;
    int m_firstColumn = -1, m_lastColumn = -1;
    int m_editRow = 0, m_editColumn = 0;
    bool IsRowSelected(int r) const { return m_firstRow >= 0 && r >= m_firstRow && r <= m_lastRow; }
    bool IsColumnSelected(int c) const { return m_firstColumn >= 0 && c >= m_firstColumn && c <= m_lastColumn; }
    bool IsEditable(int r, int c) const;
    QLineEdit* GetEditControl() const { return m_pEdit; }
    bool IsEditing() const { return m_pEdit != nullptr; }
    void BeginCellEdit();
    // Sets the cell's text into the new control, shows and focuses it.
    void StartCellEdit();
    void EndCellEdit();
    // Gives the edit control back the selection a menu took from it.
    void RestoreEditSelection();
    void MoveToNextEditableCell();
    void OnCellTextChanged(const QString& text);
    // Tab and Enter without Ctrl, Alt or Shift move the editor; true when
    // the key was taken.
    bool PreTranslateKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // ---- commands
    void OnExportReport();
    void OnInsertRow();
    void OnDeleteRow();
    void OnUpdateDeleteRow(CCmdUI* ui);
    void OnReportFont();
    void SetJustification(ReportCellJustification j);
    void OnJustification(UINT id);
    void OnUpdateJustification(CCmdUI* ui);
    // The justification shared by the cells a change would cover; -1 when
    // they differ or there are none.
    int CommonJustification() const;
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void OnUpdateEditCopy(CCmdUI* ui);
    void OnUpdateEditPaste(CCmdUI* ui);
    void OnUpdateEditUndo(CCmdUI* ui);
    void OnUpdateDisabled(CCmdUI* ui);
    void OnClose();
    void OnShapeSelected(CVQShape* shape) override;

    static const CCommandMap& CommandMap();
    // Nothing is handled once the drawing has gone: the report went with it.
    bool OnCmdMsg(UINT id, Code code, CCmdUI* ui) override;

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Tab moves the cell editor, not the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    std::unique_ptr<TrackSource> CaptureMouse();
    void InvalidateLogical(const RECT& logical);
    void MakeCellFont();
    int RowAt(int y) const;      // logical y, -1 outside the rows
    int ColumnAt(int x) const;   // logical x, -1 outside the columns
    void TrackColumnResize(int c, POINT logical);
    void TrackColumnSelect(int c, POINT logical, bool shift, int previousFirst, int previousLast);
    void TrackRowSelect(int r, bool shift, int previousFirst);
    void TrackSpan(TrackSource& source, int anchor, int& first, int& last, const std::function<int(POINT)>& under);
    void TrackCellSelect(int r, int c, bool shift, int previousFirstRow, int previousFirstColumn);
    void RowStyleMenu(int r, POINT logical);
    void CriteriaMenu(int r, int c);
    void SetModified();
    void RecreateEdit(const QString& text);

    CVQReport* m_pReport = nullptr;
    int m_reportId = 0;
    int m_rowHeight = 16;
    LOGFONTA m_cellLogFont{};
    LOGFONTA m_headerLogFont{};
    POINT m_scroll{0, 0};
    SIZE m_scrollSize{0, 0};
    QPointer<QScrollBar> m_pHorizontal;
    QPointer<QScrollBar> m_pVertical;
    QLineEdit* m_pEdit = nullptr;
    // The edit control's selection (start, length) when the focus left it.
    std::pair<int, int> m_keptSelection{0, 0};
    bool m_bSuspendRowSelection = false;
    TrackSourceFactory m_trackFactory;
};
