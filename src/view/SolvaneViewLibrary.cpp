// The view's side of symbol libraries and library items: the place-symbol
// tool that the symbol tool window starts, library items dropped on the
// view, and the selection dragged out as a library item.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"

#include "document/Layer.h"
#include "document/ShapeList.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "ids/SymbolLibraryIds.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/GdiPlus.h"
#include "platform/MessageBox.h"
#include "view/LibraryItemExchange.h"

#include <QPainter>
#include <QWidget>

#include <cstring>
#include <unordered_set>

void CSolvaneView::CClipboardOperations::BeginPlaceSymbol(const QByteArray& shapeList, bool unscaled)
{
    if (QWidget* frame = m_view.window())
        frame->activateWindow();
    for (QWidget* w = m_view.parentWidget(); w; w = w->parentWidget()) {
        if (w->inherits("QMdiSubWindow")) {
            w->setFocus();
            break;
        }
    }
    m_view.m_impl->m_placeSymbol = shapeList;
    m_view.m_impl->m_bPlaceSymbolUnscaled = unscaled;
    m_view.m_mistakes.Reset();
    m_view.m_impl->MakeToolCurrent(kToolPlaceSymbol, true);
}

void CSolvaneView::Impl::OnPlaceSymbolPress(POINT page)
{
    if (!m_view.m_pDocument || m_placeSymbol.isEmpty() || !GetActiveLayer())
        return;
    // One step that Undo takes back; a symbol the reader refuses leaves the
    // drawing, the selection and the history as they were.
    m_view.ChangeAsOneStep(kUndoPaste, [&] {
        m_view.Selecting().DeselectAll();
        if (!m_view.Clipboard().PasteShapes(m_placeSymbol, m_bPlaceSymbolUnscaled, &page, false))
            return 0;
        if (m_view.m_pDocument->RecalcPages(true))
            RecalcScrollSizes();
        return 1;
    });
    m_view.Invalidate();
}

// ---- library items

namespace {

ILibraryItemExchange* g_libraryItemExchange = nullptr;

}  // namespace

ILibraryItemExchange* LibraryItemExchange()
{
    return g_libraryItemExchange;
}

void SetLibraryItemExchange(ILibraryItemExchange* exchange)
{
    g_libraryItemExchange = exchange;
}

bool CSolvaneView::Impl::OnLibraryItemDrop(POINT client, std::unique_ptr<CSolvaneDoc> drawing,
                                           const std::string& itemName, bool keepSize)
{
    if (!drawing || !m_view.m_pDocument || !GetActiveLayer())
        return false;
    CLayer* first = drawing->GetLayer(0);
    if (!first || first->m_shapes.GetSize() == 0)
        return false;
    // Every object but a text carries the item's name.
    const CString name(CodePage::FromQString(QString::fromStdString(itemName)));
    std::vector<CVQShape*> objects;
    for (int i = 0; i < first->m_shapes.GetSize(); ++i) {
        CVQShape* shape = first->m_shapes.GetAt(i);
        if (!IsShapeKind<CVQText>(*shape)) {
            CString f[5];
            shape->GetInfo(f[0], f[1], f[2], f[3], f[4]);
            shape->SetInfo(name, f[1], f[2], f[3], f[4]);
        }
        objects.push_back(shape);
    }
    drawing->SetActiveLayerIndex(0);
    QByteArray list;
    try {
        list = WriteShapeList(*drawing, objects, true);
    } catch (const CException&) {
        AfxMessageBox(kStrItemDropRefused, MB_OK | MB_ICONERROR);
        return false;
    }
    // The item drawing's origin lands on the drop point.
    if (list.size() < 16)
        return false;
    std::memset(list.data() + 8, 0, 8);
    const POINT o = m_view.GetScrollOrigin(true);
    const POINT page{client.x + o.x, client.y + o.y};
    if (!m_view.Clipboard().PasteShapes(list, keepSize, &page, false)) {
        AfxMessageBox(kStrItemDropRefused, MB_OK | MB_ICONERROR);
        return false;
    }
    m_view.ResetDuplicateOffset();
    if (m_view.m_pDocument->RecalcPages(true))
        RecalcScrollSizes();
    m_view.m_pDocument->SetModifiedFlag(true);
    m_view.Invalidate();
    m_view.UpdateWindow();
    m_view.setFocus();
    if (QWidget* top = m_view.window())
        top->activateWindow();
    return true;
}

SelectionDrawing CSolvaneView::CSelectionOperations::MakeSelectionDrawing()
{
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!m_view.m_pDocument || !layer || m_view.m_selection.Empty())
        return {};
    RECT rect;
    QImage picture = RenderSelectionImage(rect, 1.0, 0);
    if (picture.isNull())
        return {};
    auto drawing = std::make_unique<CSolvaneDoc>();
    drawing->SetPageSizeFromPrinter(0);
    drawing->OnNewDocument(nullptr);
    drawing->SetUnitCode(m_view.m_pDocument->UnitCode());
    drawing->SetResolution(m_view.m_pDocument->Resolution());
    CLayer* target = drawing->GetLayer(0);
    if (!target)
        return {};
    target->m_scaleIndex = layer->m_scaleIndex;
    target->m_gridIndex = layer->m_gridIndex;
    target->m_name = layer->m_name;
    std::vector<CVQShape*> ordered = m_view.m_selection.Items();
    // The reference point comes to the item drawing's origin, which a drop
    // puts at the drop point: the datum of one object, else the top-left
    // corner of the objects' extents.
    LongPoint reference{0, 0};
    if (ordered.size() == 1) {
        reference = ordered.front()->GetDatum();
    } else {
        LongRect extents = kEmptyStartLongRect;
        for (const CVQShape* shape : ordered)
            extents.UnionRect(shape->GetExtents());
        reference = extents.GetCorner(0);
    }
    const LongPoint back{Fixed(-std::int64_t(reference.x)), Fixed(-std::int64_t(reference.y))};
    // The layer's links among the objects that go (themselves or inside a
    // selected group), to be tied to their copies.
    CLinkVertexList links;
    {
        std::vector<CVQShape*> all;
        for (CVQShape* shape : ordered)
            shape->CollectShapes(all);
        const std::unordered_set<const CVQShape*> going(all.begin(), all.end());
        for (const CLinkVertex* link : layer->m_links)
            if (link->Shape() && going.contains(link->Shape()))
                links.AddTail(new CLinkVertex(*link));
        links.RemoveOrphans();
    }
    layer->SortByStackingOrder(ordered, false);
    // Backmost first, as the layer holds them.
    std::vector<CVQShape*> copies;
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        if (IsShapeKind<CVQDimStr>(**it))
            continue;
        std::unique_ptr<CVQShape> copy = (*it)->CreateCopy();
        if (!copy)
            continue;
        // Dimension texts stay behind, an object's own label with them: the
        // copy brought one along that no layer would own.
        if (copy->GetAttachedLabel())
            copy->DeleteAttachedLabel();
        copy->MoveBy(back);
        copy->ReplaceInLinks(links, *it);
        copy->ResolvePaletteColors(m_view.m_pDocument->Tables(), false);
        copy->CopyPatternsTo(drawing->Tables(), m_view.m_pDocument->Tables());
        copy->UpdateExtents();
        copies.push_back(copy.get());
        drawing->AddShape(copy.release());
    }
    // The links whose objects have copies go with them; the rest are
    // dropped, with the groups they leave without partners.
    {
        std::vector<CVQShape*> all;
        for (CVQShape* copy : copies)
            copy->CollectShapes(all);
        const std::unordered_set<const CVQShape*> copied(all.begin(), all.end());
        for (const CLinkVertex* link : links)
            if (link->Shape() && copied.contains(link->Shape()))
                target->m_links.AddTail(new CLinkVertex(*link));
        target->m_links.RemoveOrphans();
        links.DeleteAll();
    }
    if (target->m_shapes.GetSize() == 0)
        return {};
    // The picture is the selection as drawn; its frame 2 pixels larger.
    const int w = picture.width();
    const int h = picture.height();
    QImage opaque(w, h, QImage::Format_ARGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
    }
    SelectionDrawing selection;
    selection.picture = std::move(opaque);
    selection.imageRect = RECT{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
    selection.drawing = std::move(drawing);
    return selection;
}

bool CSolvaneView::Impl::CreateSelectionLibraryItem(POINT page)
{
    ILibraryItemExchange* exchange = LibraryItemExchange();
    if (!exchange)
        return false;
    SelectionDrawing selection = m_view.Selecting().MakeSelectionDrawing();
    if (!selection.drawing)
        return false;
    // The hot spot in the picture's own pixels.
    const QPoint spot(page.x - selection.imageRect.left, page.y - selection.imageRect.top);
    exchange->DragSelection(&m_view, std::move(selection), spot);
    return true;
}
