#pragma once
// Library items travelling by drag and drop: out of the item grid or out of
// a drawing window's selection, into a drawing window, into the grid of a
// library or onto a library in the library tree.
//
// The item itself never leaves this process: a drag carries only a random
// token of its own type, and the item waits under that token until a drop
// takes it. A drop accepts the token only from a drag of this program (the
// drop event names its source widget) that is still running, so another
// program offering the same type is refused and never reaches an object.
// Whatever is not taken by a drop is deleted when the drag ends.

#include "view/LibraryItemExchange.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class CLibraryItem;
class QDropEvent;
class QImage;
class QMimeData;
class QObject;
class QWidget;

// The drag and drop type of a library item.
inline const QString kLibraryItemMimeType = QStringLiteral("application/x-solvane-library-item");

class CLibraryDragDrop {
public:
    // Runs the drag of the item from the window, hot spot at the point in
    // the window, until it is dropped or cancelled; true when a target took
    // the item. The item belongs to the drag: taken or deleted at its end.
    static bool DragItem(QWidget* source, std::unique_ptr<CLibraryItem> item, QPoint hotSpot);

    // Whether the data is a library item of a drag of this program that is
    // running now; source is the drop event's source (null for a drag of
    // another program).
    static bool IsOwnItem(const QMimeData* data, const QObject* source);
    // The source widget a drag event names. A drag run by a test's runner
    // has no Qt drag behind it, so its events name none: the running drag's
    // source stands in for them then.
    static const QObject* SourceOf(const QDropEvent& event);
    // The item of such a drag, now the caller's; null for anything else.
    static std::unique_ptr<CLibraryItem> TakeItem(const QMimeData* data, const QObject* source);
    // The item of such a drag, still the drag's; null for anything else.
    static CLibraryItem* PeekItem(const QMimeData* data, const QObject* source);

    // The picture shown under the pointer: the thumbnail at most 144 pixels
    // a side (never enlarged), at 7/8 of that in its middle, two-thirds
    // opaque, with the copy badge in the bottom-left corner; at least 16 x 16.
    static QImage DragImage(CLibraryItem& item);
    // A library item made of a drawing view's selection: its picture and
    // its drawing; null when the selection gave no drawing.
    static std::unique_ptr<CLibraryItem> ItemOf(SelectionDrawing selection);

    // How a drag runs: the data, the picture, its hot spot and the source;
    // answers whether the drop took it (the program's own runs a QDrag;
    // tests put one that drops the data where they choose).
    using Runner = std::function<bool(QWidget* source, QMimeData* data, const QImage& picture, QPoint hotSpot)>;
    static Runner SetRunner(Runner runner);
};
