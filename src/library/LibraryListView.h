#pragma once
// The lower pane of the Library window: a scrolling grid of thumbnails
// with their names for the folder chosen in the tree. The folder is loaded
// on the grid's worker thread (LibraryLoader.h) while the grid shows
// "Loading..."; once the items are there the grid is laid out at once and
// each thumbnail appears when the worker has decoded it, those in view
// first, so that a library of thousands of items scrolls without waiting.
//
// A click selects an item (Ctrl adds, Shift adds the range from the last
// click); a click on a name renames the item in place; Delete deletes the
// selected items after asking. The footer's search text filters the items
// and its slider scales the cells between 89 x 43 and 267 x 130 pixels.
//
// Every handler keeps off the library while a load runs (the busy flag)
// and when there is none; failures of the library are shown and leave the
// grid as it was.

#include "platform/View.h"
#include "platform/Win32.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CLibrary;
class CLibraryDoc;
class CLibraryFooter;
class CLibraryItem;
class CLibraryLoader;
class CListEditBox;
class QMimeData;

class CLibraryListView : public QAbstractScrollArea, public CView {
    Q_OBJECT
public:
    static constexpr int kMinCellWidth = 89;
    static constexpr int kMinCellHeight = 43;
    static constexpr int kMaxCellWidth = 267;
    static constexpr int kMaxCellHeight = 130;
    static constexpr int kLabelHeight = 20;
    static constexpr int kMargin = 3;
    static constexpr int kMaxNameLength = 1023;
    // Decoded thumbnails kept for painting, at most this many bytes; those
    // longest out of view go first.
    static constexpr qint64 kThumbnailBudget = 64 * 1024 * 1024;

    explicit CLibraryListView(CLibraryDoc& doc, QWidget* parent = nullptr);
    ~CLibraryListView() override;

    // ---- the folder shown
    // Switches to the folder (UTF-8) and loads it on the worker thread;
    // nothing happens when it is shown or being loaded already. A load
    // still running for another folder is cancelled.
    void SetLibrary(const std::string& folder);
    bool HasLibrary() const { return m_pLibrary != nullptr; }
    // A load has been asked for and has not arrived yet.
    bool IsBusy() const { return m_bBusy; }
    CLibrary* GetLibrary() const { return m_pLibrary.get(); }
    const std::string& GetRequestedFolder() const { return m_requestedFolder; }
    CLibraryLoader& GetLoader() { return *m_pLoader; }

    // ---- layout
    // Places every displayed item in rows, sets the scroll range and the
    // footer's item count.
    void RecalcLayout();
    // Cell size = minimum + (maximum - minimum) x t, t from 0 to 1.
    void SetCellScale(double t, bool relayout);
    SIZE GetCellSize() const { return m_cellSize; }
    int GetColumnCount() const { return m_columns; }
    int GetGap() const { return m_gap; }
    // The displayed position whose cell (or, with label, whose name strip)
    // holds the point in scrolled pixels; -1 for none.
    int PositionAt(POINT scrolled, bool* label = nullptr) const;

    // ---- selection: displayed positions in the order they were added
    const std::vector<int>& GetSelection() const { return m_selection; }
    bool IsSelected(int position) const;
    int GetSingleSelection() const;
    int GetAnchor() const { return m_anchor; }

    // ---- renaming in place
    void BeginRename();
    void CommitRename();
    CListEditBox* GetEditBox() const { return m_pEdit; }

    // ---- the footer's notifications
    void OnSearchTextChanged();
    void OnCellScaleChanged(int position);
    void SetFooter(CLibraryFooter* footer) { m_pFooter = footer; }

    // The decoded thumbnail kept for an item; null when there is none.
    const QImage* FindDecodedThumbnail(const std::string& id) const;
    qint64 GetDecodedThumbnailBytes() const { return m_thumbnailBytes; }

    // ---- drag and drop of items
    // A copy of the first selected item, with its name, drawing and
    // thumbnail, to drag out; null when nothing is selected or the item's
    // drawing cannot be read (after saying why).
    std::unique_ptr<CLibraryItem> DetachSelectedForDrag();
    // Whether a dropped item would go into the library shown: a library
    // folder, loaded.
    bool TakesDroppedItems() const;
    // Appends a dropped item to the library shown and writes it; false
    // (after saying why) when it could not be kept.
    bool AddDroppedItem(std::unique_ptr<CLibraryItem> item);
    // Whether the drag data is an item this grid takes: one of this
    // program's running drag (source is the drop's source widget), not out
    // of this grid, with a library folder shown.
    bool TakesDrop(const QMimeData* data, const QObject* source) const;
    // Takes such an item; false when it is not one or was not kept.
    bool DropItem(const QMimeData* data, const QObject* source);
    // An item of ours brought onto a library that has no library folder yet
    // (the library folders' root, shown before any New Library): the drag
    // comes in so that the drop can say why it is refused and what to do.
    bool RefusesForWantOfFolder(const QMimeData* data, const QObject* source) const;

    // ---- CView
    void OnUpdate(CView* sender, long hint, void* object) override {}

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DecodedEntry {
        QImage image;
        QSize fit;
        std::uint64_t lastUse = 0;
    };

    bool CanUseLibrary() const;
    bool IsLaidOut() const;
    int ScrollY() const;
    void SetSelection(std::vector<int> positions);
    void ClearDecodedThumbnails();
    void OnLibraryLoaded(class CLibraryLoadedEvent& loaded);
    void OnThumbnailsDecoded(class CThumbnailsDecodedEvent& decoded);
    // What a visible item's thumbnail is drawn from, and whether a better
    // one should be decoded.
    const QImage* ThumbnailFor(CLibraryItem& item, bool& wanted);
    void AskForThumbnails(int firstRow, int lastRow);
    void DeleteSelectedItems();
    void EvictThumbnails();

    CLibraryDoc& m_doc;
    std::unique_ptr<CLibraryLoader> m_pLoader;
    std::unique_ptr<CLibrary> m_pLibrary;
    std::string m_requestedFolder;
    std::uint64_t m_request = 0;
    bool m_bBusy = false;

    SIZE m_cellSize{kMinCellWidth, kMinCellHeight};
    int m_columns = 0;
    int m_gap = 0;
    int m_totalHeight = 0;
    bool m_bLaidOut = false;

    std::vector<int> m_selection;
    std::unordered_set<int> m_selected;
    int m_anchor = -1;
    int m_renamed = -1;   // the position the editor renames
    // A press on an item that a move may turn into a drag: where, in
    // scrolled pixels.
    bool m_bDragArmed = false;
    QPoint m_dragStart;

    CListEditBox* m_pEdit = nullptr;
    CLibraryFooter* m_pFooter = nullptr;

    std::unordered_map<std::string, DecodedEntry> m_decoded;
    qint64 m_thumbnailBytes = 0;
    std::uint64_t m_paintCount = 0;
    std::vector<std::string> m_lastAsked;   // identifiers and sizes, as last asked
};
