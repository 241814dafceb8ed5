#include "library/LibraryDragDrop.h"

#include "document/SolvaneDoc.h"
#include "library/LibraryError.h"
#include "library/LibraryItem.h"
#include "platform/GdiPlus.h"
#include "platform/MessageBox.h"
#include "platform/KeyState.h"

#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRandomGenerator>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDragSide = 144;
constexpr int kSmallestSide = 16;
constexpr double kThumbnailShare = 0.875;
constexpr double kOpacity = 0.67;

// The drag in progress: its token, its source window and its item until a
// drop takes it. Drags run one at a time.
struct RunningDrag {
    quint64 token = 0;
    const QObject* source = nullptr;
    std::unique_ptr<CLibraryItem> item;
    bool taken = false;
    bool scripted = false;   // run by a test's runner, not by a QDrag
};
RunningDrag* g_drag = nullptr;

CLibraryDragDrop::Runner& RunnerSlot()
{
    static CLibraryDragDrop::Runner runner;
    return runner;
}

bool RunQDrag(QWidget* source, QMimeData* data, const QImage& picture, QPoint hotSpot)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(hotSpot);
    // The drop target says whether it took the item; the action only ends the drag.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // The drag took every key event while it ran, the release of the key
    // held for Alt with the rest (the Menu key or AltGr, which start this
    // drag where the window manager keeps Alt with a press): left marked
    // down, it would turn every later click into an Alt click.
    for (const UINT standIn : kAltStandIns)
        KeyState().SetDown(standIn, false);
    return g_drag && g_drag->taken;
}

quint64 TokenOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(kLibraryItemMimeType))
        return 0;
    bool ok = false;
    const quint64 token = QString::fromLatin1(data->data(kLibraryItemMimeType)).toULongLong(&ok);
    return ok ? token : 0;
}

// The running drag the data belongs to, or null.
RunningDrag* DragOf(const QMimeData* data, const QObject* source)
{
    if (!g_drag || !source || source != g_drag->source || g_drag->taken || !g_drag->item)
        return nullptr;
    const quint64 token = TokenOf(data);
    return token != 0 && token == g_drag->token ? g_drag : nullptr;
}

QImage Badge()
{
    // A curved arrow on a white tile.
    QImage badge(kSmallestSide, kSmallestSide, QImage::Format_ARGB32_Premultiplied);
    badge.fill(Qt::white);
    QPainter p(&badge);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, kSmallestSide - 1, kSmallestSide - 1);
    QPainterPath arrow;
    arrow.moveTo(4, 12);
    arrow.quadTo(4, 5, 11, 5);
    p.drawPath(arrow);
    p.setBrush(Qt::black);
    const QPointF head[3] = {{9, 2}, {13, 5}, {9, 8}};
    p.drawPolygon(head, 3);
    return badge;
}

// The drawing view's side of library items: it takes their drawings from
// drops and drags its selection out as one.
class ViewItemExchange final : public ILibraryItemExchange {
public:
    bool IsOwnItem(const QMimeData* data, const QObject* source) override
    {
        return CLibraryDragDrop::IsOwnItem(data, source);
    }

    std::unique_ptr<CSolvaneDoc> TakeItemDrawing(const QMimeData* data, const QObject* source,
                                                 std::string& name) override
    {
        std::unique_ptr<CLibraryItem> item = CLibraryDragDrop::TakeItem(data, source);
        if (!item)
            return nullptr;
        if (!item->GetDrawing()) {
            try {
                item->LoadDocument();
            } catch (const CLibraryError& error) {
                AfxMessageBox(LibraryErrorText(error), MB_OK | MB_ICONERROR);
                return nullptr;
            }
        }
        name = item->GetName();
        return item->TakeDrawing();
    }

    bool DragSelection(QWidget* source, SelectionDrawing selection, QPoint hotSpot) override
    {
        std::unique_ptr<CLibraryItem> item = CLibraryDragDrop::ItemOf(std::move(selection));
        if (!item)
            return false;
        // The picture's frame in its own pixels, as the hot spot is.
        item->m_imageRect = RECT{0, 0, item->m_imageRect.right - item->m_imageRect.left,
                                 item->m_imageRect.bottom - item->m_imageRect.top};
        return CLibraryDragDrop::DragItem(source, std::move(item), hotSpot);
    }
};

// In place from the program's start, so that every drawing view takes and
// gives library items.
struct ViewItemExchangeInPlace {
    ViewItemExchange exchange;
    ViewItemExchangeInPlace() { SetLibraryItemExchange(&exchange); }
} g_viewItemExchange;

} // namespace

CLibraryDragDrop::Runner CLibraryDragDrop::SetRunner(Runner runner)
{
    Runner previous = std::move(RunnerSlot());
    RunnerSlot() = std::move(runner);
    return previous;
}

QImage CLibraryDragDrop::DragImage(CLibraryItem& item)
{
    const RECT& r = item.m_imageRect;
    const int w = std::max<long>(1, r.right - r.left);
    const int h = std::max<long>(1, r.bottom - r.top);
    double s = std::min(double(kDragSide) / w, double(kDragSide) / h);
    if (s > 1)
        s = 1;
    const int width = std::max(kSmallestSide, int(w * s));
    const int height = std::max(kSmallestSide, int(h * s));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double f = s * kThumbnailShare;
    const int dw = int(w * f);
    const int dh = int(h * f);
    if (const Gdiplus::Bitmap* thumbnail = item.GetThumbnail(); thumbnail && thumbnail->IsOk()) {
        painter.setOpacity(kOpacity);
        painter.drawImage(QRect((width - dw) / 2, (height - dh) / 2, dw, dh), thumbnail->Image());
        painter.setOpacity(1.0);
    }
    painter.drawImage(QPoint(0, height - kSmallestSide), Badge());
    return image;
}

std::unique_ptr<CLibraryItem> CLibraryDragDrop::ItemOf(SelectionDrawing selection)
{
    if (!selection.drawing)
        return nullptr;
    auto item = std::make_unique<CLibraryItem>();
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(std::move(selection.picture)));
    item->m_imageRect = selection.imageRect;
    item->SetDrawing(std::move(selection.drawing));
    return item;
}

bool CLibraryDragDrop::DragItem(QWidget* source, std::unique_ptr<CLibraryItem> item, QPoint hotSpot)
{
    if (!source || !item || g_drag)
        return false;
    RunningDrag drag;
    // A token no other process can know, and never 0.
    do
        drag.token = QRandomGenerator::system()->generate64();
    while (drag.token == 0);
    drag.source = source;
    drag.item = std::move(item);
    const QImage picture = DragImage(*drag.item);
    // The hot spot keeps its place on the picture, scaled like it.
    const RECT& r = drag.item->m_imageRect;
    const double w = std::max<long>(1, r.right - r.left);
    const double h = std::max<long>(1, r.bottom - r.top);
    const double s = std::min({double(kDragSide) / w, double(kDragSide) / h, 1.0});
    const QPoint spot(std::clamp(int(picture.width() / 2 + (hotSpot.x() - (r.left + r.right) / 2) * s), 0,
                                 picture.width() - 1),
                      std::clamp(int(picture.height() / 2 + (hotSpot.y() - (r.top + r.bottom) / 2) * s), 0,
                                 picture.height() - 1));
    auto* data = new QMimeData;
    data->setData(kLibraryItemMimeType, QByteArray::number(drag.token));
    g_drag = &drag;
    bool taken = false;
    try {
        const Runner& runner = RunnerSlot();
        drag.scripted = bool(runner);
        if (runner) {
            runner(source, data, picture, spot);
            delete data;
        } else {
            RunQDrag(source, data, picture, spot);
        }
        taken = drag.taken;
    } catch (...) {
        taken = drag.taken;
    }
    g_drag = nullptr;
    // The item not taken goes with the drag.
    return taken;
}

const QObject* CLibraryDragDrop::SourceOf(const QDropEvent& event)
{
    if (const QObject* source = event.source())
        return source;
    return g_drag && g_drag->scripted ? g_drag->source : nullptr;
}

bool CLibraryDragDrop::IsOwnItem(const QMimeData* data, const QObject* source)
{
    return DragOf(data, source) != nullptr;
}

CLibraryItem* CLibraryDragDrop::PeekItem(const QMimeData* data, const QObject* source)
{
    RunningDrag* drag = DragOf(data, source);
    return drag ? drag->item.get() : nullptr;
}

std::unique_ptr<CLibraryItem> CLibraryDragDrop::TakeItem(const QMimeData* data, const QObject* source)
{
    RunningDrag* drag = DragOf(data, source);
    if (!drag)
        return nullptr;
    drag->taken = true;
    return std::move(drag->item);
}
