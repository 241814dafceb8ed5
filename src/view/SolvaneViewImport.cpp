// Pictures from outside placed in the drawing: files dropped on the view
// (read by the application, which knows the picture readers) and pictures
// the File menu imports, each a bitmap object on the active layer.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"

#include "document/ShapeList.h"
#include "document/SolvaneDoc.h"
#include "formats/FileFormats.h"
#include "ids/StringIds.h"
#include "model/VQBitmap.h"
#include "platform/BitmapTable.h"
#include "platform/DispatchGuard.h"
#include "platform/KeyState.h"
#include "view/LibraryItemExchange.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// Judges what is dragged over a drawing view and turns what is dropped into objects on the active
// layer. The three drag events test for a library item first and for picture files second. The
// view does not decode dropped files: dropEvent passes their paths to one handler shared by all
// views, while PlacePictures takes pictures that are already decoded. ChangeAsOneStep gives an
// edit, such as placing a symbol, its undo step from a snapshot.
CSolvaneView::CClipboardOperations::FileDropHandler& DropHandler()
{
    static CSolvaneView::CClipboardOperations::FileDropHandler handler;
    return handler;
}

// Whether the drop holds a picture the view places (a file whose name the
// file formats place as a picture: .bmp, .tif, .tiff); drawings dropped on
// it go on to the main window, which opens them.
bool HasPictureFiles(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls()) {
        // A web address dragged from a browser has no local path, so it cannot count as a picture.
        if (!url.isLocalFile())
            continue;
        // One picture is enough to accept the drop. dropEvent then hands over every local path, so
        // the handler also gets files that fail this test.
        if (FileKindOfName(url.toLocalFile()).Serves(kPlacedAsPicture))
            return true;
    }
    return false;
}

}  // namespace

void CSolvaneView::CClipboardOperations::SetFileDropHandler(FileDropHandler handler)
{
    // Storing an empty function turns file drops off, since the drag events test the handler
    // before they look at the files.
    DropHandler() = std::move(handler);
}

LongPoint CSolvaneView::ClientToDrawing(POINT client, bool snap)
{
    const POINT origin = GetScrollOrigin(true);
    // The mapper works on page pixels, so the scroll origin is added first: client x 10 in a view
    // scrolled by 200 is page x 210.
    const POINT page{client.x + origin.x, client.y + origin.y};
    LongPoint point;
    m_viewport.Mapper().DPtoLPPoint(point, page);
    if (snap)
        SnapToGrid(point);
    return point;
}

LongPoint CSolvaneView::CClipboardOperations::PastePointInDrawing() const
{
    LongPoint point;
    // No scroll origin is added here, unlike in ClientToDrawing, so m_pastePoint must already be a
    // page point.
    m_view.m_viewport.Mapper().DPtoLPPoint(point, m_pastePoint);
    return point;
}

bool CSolvaneView::CClipboardOperations::PlacePictures(std::vector<PictureToPlace>& pictures, const LongPoint& at, bool asStep)
{
    if (!m_view.m_pDocument || !m_view.m_impl->GetActiveLayer())
        return false;
    // The frames first, so that nothing changes when no picture fits.
    std::vector<LongRect> frames(pictures.size());
    bool any = false;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Dib& picture = pictures[i].picture;
        LongRect& frame = frames[i];
        if (picture.IsEmpty())
            continue;
        if (pictures[i].screenSize) {
            // The size the picture has on the screen at this zoom.
            Fixed width = 0, height = 0;
            m_view.m_viewport.Mapper().DPtoLPLength(width, picture.Width());
            m_view.m_viewport.Mapper().DPtoLPLength(height, picture.Height());
            // The sums are made in 64 bits so that an overflow shows instead of wrapping: x
            // 2147483000 plus width 1000 is 2147484000, above INT32_MAX (2147483647), and the
            // picture is skipped.
            const std::int64_t right = std::int64_t(at.x) + width;
            const std::int64_t bottom = std::int64_t(at.y) + height;
            if (width <= 0 || height <= 0 || right > INT32_MAX || bottom > INT32_MAX)
                continue;
            frame = LongRect{at.x, at.y, Fixed(right), Fixed(bottom)};
        } else if (!PlacedImageFrame(at, picture.Width(), picture.Height(), frame)) {
            continue;
        }
        any = true;
    }
    if (!any)
        return false;
    // The step makes the placing undoable and ends what could be redone.
    if (asStep)
        m_view.PushUndo(kUndoPaste);
    m_view.Selecting().InvalidateSelection();
    m_view.Selecting().ClearSelectionList();
    CVQBitmap* last = nullptr;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Dib& picture = pictures[i].picture;
        // This pass must skip the same pictures as the first one. It knows them by an empty
        // picture or by a frame without width.
        if (picture.IsEmpty() || frames[i].right <= frames[i].left)
            continue;
        // The size is read before the next statement, which moves the picture into the table. C++
        // does not fix the order in which constructor arguments are evaluated, so reading it there
        // could find the picture gone.
        const int width = picture.Width();
        const int height = picture.Height();
        auto* bitmap = new CVQBitmap(RECT{0, 0, width, height}, frames[i], BitmapTable::Add(std::move(picture)));
        bitmap->UpdateExtents();
        bitmap->SetDatumCode(CVQShape::kDatumDefault);
        m_view.m_pDocument->AddShape(bitmap);
        last = bitmap;
    }
    // With two pictures, both are added but only the second ends up selected.
    if (last)
        m_view.SelectShape(last, false, false);
    m_view.m_pDocument->SetModifiedFlag();
    m_view.m_pDocument->RecalcPages(true);
    return last != nullptr;
}

// The sign of what change returns decides the outcome: above 0 keeps the change and records the
// snapshot as its undo step, 0 records nothing and restores nothing, below 0 puts the snapshot
// back. Only the first case returns true.
bool CSolvaneView::ChangeAsOneStep(int actionStringId, const std::function<int()>& change)
{
    if (!m_pDocument)
        return false;
    // The snapshot must be taken before change runs, because undo and the restore below both need
    // the earlier state.
    auto before = std::make_unique<CMemFile>(CUndoHistory::kSnapshotGrowBytes);
    m_impl->TakeSnapshot(before.get());
    const int result = change();
    if (result > 0) {
        // The history takes over the memory file here; in the other cases the unique_ptr frees it.
        PushUndo(actionStringId, before.release());
        return true;
    }
    if (result < 0) {
        m_impl->RestoreSnapshot(before.get());
        m_pDocument->UpdateAllViews(nullptr, kHintLayout);
    }
    return false;
}

bool CSolvaneView::CClipboardOperations::TakesLibraryItem(const QMimeData* data, const QObject* source)
{
    // Never back onto the view it was dragged out of.
    ILibraryItemExchange* exchange = LibraryItemExchange();
    return source != &m_view && m_view.m_pDocument && m_view.m_impl->GetActiveLayer() && exchange
        && exchange->IsOwnItem(data, source);
}

bool CSolvaneView::CClipboardOperations::DropLibraryItem(const QMimeData* data, const QObject* source, POINT client, bool keepSize)
{
    // The test is repeated here because the next call uses the exchange without a null check.
    if (!TakesLibraryItem(data, source))
        return false;
    std::string name;
    std::unique_ptr<CSolvaneDoc> drawing = LibraryItemExchange()->TakeItemDrawing(data, source, name);
    // A null drawing needs no test here, since OnLibraryItemDrop returns false for it.
    return m_view.m_impl->OnLibraryItemDrop(client, std::move(drawing), name, keepSize);
}

void CSolvaneView::dragEnterEvent(QDragEnterEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        if (Clipboard().TakesLibraryItem(event->mimeData(), event->source()))
            event->acceptProposedAction();
        else if (DropHandler() && m_pDocument && HasPictureFiles(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    });
}

void CSolvaneView::dragMoveEvent(QDragMoveEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        // Keep these tests the same as in dragEnterEvent and dropEvent, or the cursor would
        // promise a drop that is then refused.
        if (Clipboard().TakesLibraryItem(event->mimeData(), event->source()))
            event->acceptProposedAction();
        else if (DropHandler() && m_pDocument && HasPictureFiles(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    });
}

void CSolvaneView::dropEvent(QDropEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        if (Clipboard().TakesLibraryItem(event->mimeData(), event->source())) {
            event->acceptProposedAction();
            const QPoint at = event->position().toPoint();
            // Alt asks for the item's own size. It counts if either the event or the tracked key
            // state reports it.
            Clipboard().DropLibraryItem(event->mimeData(), event->source(), POINT{at.x(), at.y()},
                                        event->modifiers().testFlag(Qt::AltModifier) || KeyState().IsDown(VK_MENU));
            return;
        }
        if (!DropHandler() || !m_pDocument || !HasPictureFiles(event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        QStringList paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile());
        const QPoint at = event->position().toPoint();
        // A copy: the handler may be replaced while it runs.
        const CClipboardOperations::FileDropHandler handler = DropHandler();
        // The point is still in client pixels, without the scroll origin, so a handler that needs
        // a drawing position must convert it with ClientToDrawing.
        handler(*this, POINT{at.x(), at.y()}, paths);
    });
}
