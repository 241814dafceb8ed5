#pragma once
// The Layers window's list: one row per layer of the bound drawing, in
// layer order, with the active mark, the display state, the name, the
// scale and the object count. Clicks on the first two columns make a layer
// active or cycle its state; clicks elsewhere select rows (Ctrl adds, Shift
// adds a range); a press on a selected row drags the selection to another
// place, or, released at once over the name or the scale, edits it in
// place.

#include "platform/BackBufferWnd.h"
#include "platform/Win32.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

class CLayerDoc;
class CLayerListView;
class QComboBox;
class QLineEdit;

// The list's viewport: its picture rendered by the list through a device
// context.
class CLayerListViewport : public CBackBufferWnd {
public:
    explicit CLayerListViewport(CLayerListView& list);

protected:
    void OnPaint(CDC& dc) override;

private:
    CLayerListView& m_list;
};

class CLayerListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kImageSize = 21;
    static constexpr int kRowHeight = kImageSize + 2;
    static constexpr int kMarkColumn = kImageSize + 4;
    static constexpr int kScaleColumn = 80;
    static constexpr int kCountColumn = 45;
    // A release this soon after a press on a selected row edits in place.
    static constexpr qint64 kClickMilliseconds = 200;

    explicit CLayerListView(CLayerDoc& doc, QWidget* parent = nullptr);

    // Recomputes the scroll range when the layer count changed, and repaints
    // the rows when what they show changed (the idle refresh calls it again
    // and again: a repaint for nothing would wake the idle refresh once
    // more, for ever).
    void RefreshRows();
    void UpdateScrollSizes();

    // The row band under a point of the viewport (0 .. count, count the
    // place after the last row), -1 for none.
    int BandAt(int viewportY) const;
    int NameColumnWidth() const;

    void BeginRename(int row);
    void CommitRename();
    void BeginScaleEdit(int row);
    void CommitScaleEdit();
    QLineEdit* GetEditBox() const { return m_pEdit; }
    int GetDropTarget() const { return m_dropTarget; }
    CLayerListViewport* GetViewport() const { return m_pViewport; }

    // Paints the viewport's client area (viewport pixels).
    void OnDraw(CDC& dc);

    // Run after a click changed the selection (the header's buttons follow).
    std::function<void()> m_onSelectionChanged;

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DragTo(const QPoint& viewportPoint);
    void OnScrollTick();
    int ScrollY() const;

    void Repaint();

    CLayerDoc& m_doc;
    CLayerListViewport* m_pViewport = nullptr;
    int m_lastCount = -1;
    QStringList m_shownRows;
    int m_anchor = -1;
    int m_clickedRow = -1;
    int m_dropTarget = -1;
    bool m_bDragPending = false;
    QElapsedTimer m_pressTime;
    QElapsedTimer m_lastScroll;
    QTimer m_scrollTimer;
    QLineEdit* m_pEdit = nullptr;
    QComboBox* m_pCombo = nullptr;
    int m_renameRow = -1;
    int m_scaleRow = -1;
};
