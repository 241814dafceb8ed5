#pragma once
// How the drawing view takes library items dropped on it and hands its
// selection out as one, without knowing the symbol library, which stands
// above the view: a drop gives the view a drawing to place, and a selection
// dragged out leaves as a drawing with its picture. The symbol library puts
// its exchange in place when the program loads (library/LibraryDragDrop.cpp);
// without one the view takes no item and drags none.

#include "platform/Win32.h"

#include <QImage>
#include <QPoint>

#include <memory>
#include <string>

class CSolvaneDoc;
class QMimeData;
class QObject;
class QWidget;

// The selection as a drawing of its own: copies of the selected objects on
// one layer like the active one, their reference point at the origin; the
// selection as drawn, on white; and the picture's frame in the view's page
// pixels, 2 pixels larger than the picture.
struct SelectionDrawing {
    std::unique_ptr<CSolvaneDoc> drawing;
    QImage picture;
    RECT imageRect{0, 0, 0, 0};
};

class ILibraryItemExchange {
public:
    virtual ~ILibraryItemExchange() = default;
    // Whether the data is a library item of a drag of this program that is
    // running now; source is the drop's source widget.
    virtual bool IsOwnItem(const QMimeData* data, const QObject* source) = 0;
    // The drawing of such an item, now the caller's, and the item's name
    // (UTF-8); null for anything else, or when the item's drawing cannot be
    // read (the user has then been told why).
    virtual std::unique_ptr<CSolvaneDoc> TakeItemDrawing(const QMimeData* data, const QObject* source,
                                                         std::string& name) = 0;
    // Runs the drag of the selection, as a library item, out of the window
    // with the hot spot at the point in the picture; true when a target
    // took it.
    virtual bool DragSelection(QWidget* source, SelectionDrawing selection, QPoint hotSpot) = 0;
};

// The exchange in place; null when none is.
ILibraryItemExchange* LibraryItemExchange();
// Puts the exchange in place (null takes it away); it must outlive its use.
void SetLibraryItemExchange(ILibraryItemExchange* exchange);
