#pragma once
// The drawing view's exchange of objects with the clipboard and with drags:
// copying the selection as a shape list and pictures, pasting shape lists,
// plain text and pictures, symbols and library items dropped on the view.
// The view owns one and hands it out through CSolvaneView::Clipboard().

#include "kernel/LongRect.h"
#include "platform/Dib.h"
#include "platform/Win32.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CMemFile;
class CSolvaneView;
class QMimeData;
class QObject;

class CClipboardOperations {
public:
    explicit CClipboardOperations(CSolvaneView& view) : m_view(view) {}
    CClipboardOperations(const CClipboardOperations&) = delete;
    CClipboardOperations& operator=(const CClipboardOperations&) = delete;

    // Plain text of another program as a new text object at the paste
    // point; before is the drawing before, the undo step "Paste".
    bool PasteTextAt(const QString& plain, POINT at, std::unique_ptr<CMemFile> before);
    // ---- symbols and library items
    // Keeps a symbol (a shape list) for the place-symbol tool, which the
    // view then takes: each press places a copy of it there (keeping its
    // drawing size with unscaled).
    void BeginPlaceSymbol(const QByteArray& shapeList, bool unscaled);
    // Whether the drag data is a library item this view takes: one of this
    // program's running drag (source is the drop's source widget), not out
    // of this view.
    bool TakesLibraryItem(const QMimeData* data, const QObject* source);
    // Takes such an item dropped at a client point; false when it is not
    // one or nothing was placed.
    bool DropLibraryItem(const QMimeData* data, const QObject* source, POINT client, bool keepSize);
    // ---- clipboard
    // The shape list and the pictures of the selection on the clipboard;
    // false when there was nothing to put there or the list could not be made.
    bool CopySelectionToClipboard();
    // The shape list of the selection (ShapeList.h); with extentsCorner the
    // reference point is the corner of the extents even for one object.
    QByteArray BuildShapeList(bool extentsCorner);
    // The selection drawn at one pixel per drawing unit, as SVG and as a
    // picture of pixels, on white: what other programs paste.
    struct SelectionPicture {
        QByteArray svg;
        QImage image;
    };
    // Pastes what the clipboard holds at a page-pixel position (null: the
    // paste point); unscaled keeps the drawing size of a shape list. The
    // undo step "Paste" is recorded only when something was pasted. False
    // when there is no clipboard to read.
    bool PasteFromClipboard(bool unscaled, const POINT* at);
    // ---- pictures from outside (SolvaneViewImport.cpp)
    // A picture to place: one point per pixel, or the size it has on the
    // screen at the view's zoom.
    struct PictureToPlace {
        Dib picture;
        bool screenSize = false;
    };
    // Places the pictures as bitmap objects whose top left is the drawing
    // point, in front on the active layer, the last selected alone, as one
    // undo step "Paste"; the pages grow to hold them. A picture that would
    // not fit the drawing's coordinates is left out. False when none was
    // placed (nothing then changes).
    // asStep false: the caller's step holds it.
    bool PlacePictures(std::vector<PictureToPlace>& pictures, const LongPoint& at, bool asStep = true);
    // Where Paste puts the clipboard, in page pixels: the snapped cursor
    // point of the last press in the drawing.
    POINT PastePoint() const { return m_pastePoint; }
    void SetPastePoint(POINT page) { m_pastePoint = page; }
    // The drawing point under the paste point.
    LongPoint PastePointInDrawing() const;
    // What files dropped on a view do: set by the application, which knows
    // the picture readers. Without one the view takes no drops.
    using FileDropHandler = std::function<void(CSolvaneView& view, POINT client, const QStringList& paths)>;
    static void SetFileDropHandler(FileDropHandler handler);
    // Puts a shape list into the active layer and selects what came in
    // place of the selection. at is null for no displacement, a page-pixel
    // position for the reference point, or with atIsOffset a displacement
    // in pixels. False when nothing was pasted: a list that is refused or
    // holds no object leaves the drawing and the selection as they were.
    bool PasteShapes(const QByteArray& data, bool unscaled, const POINT* at, bool atIsOffset);

private:
    CSolvaneView& m_view;
    POINT m_pastePoint{0, 0};
};
